// The export methods and their settings are registered under the class ids
// by which the method list creates them, and read back from a stream.
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "exchange/PUB_ExportGMS.h"
#include "exchange/PUB_ExportKAB.h"
#include "exchange/PUB_ExportMES.h"
#include "exchange/PUB_ExportSEP.h"
#include "exchange/PUB_ExportSHP.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_InterpolationExport.h"

namespace stavix {
namespace {

// Each row pairs an id with the class info of one class. The check compares addresses, so two
// classes registered under each other's ids, say 1243 and 1244 swapped, fail although both are in
// the registry.
TEST(ExportMethodClassesTest, RegisteredUnderTheirClassIds) {
  RegisterAllClassTables();
  AddExchangeClasses();
  struct Case {
    uint16_t Id;
    // A reference, so that &c.Class is the address of the class info itself and not of a copy in
    // the table.
    const TS_ClassInfo& Class;
  } cases[] = {{1188, TSClass_PublicationMethodExportSEP::StaticClassInfo()},
               {1243, TSClass_PublicationMethodExportSHP::StaticClassInfo()},
               {1274, TSClass_PublicationMethodExportGMS::StaticClassInfo()},
               {1249, TSClass_PublicationMethodExportMES::StaticClassInfo()},
               {1244, TSClass_PublicationMethodExportKAB::StaticClassInfo()},
               {1250, TSClass_ExportOptions_Excel::StaticClassInfo()},
               {1341, TSClass_ExportOptions_Access::StaticClassInfo()},
               {1344, TSClass_ExportOptions_CSV::StaticClassInfo()},
               {1345, TSClass_ExportOptions_GMS::StaticClassInfo()},
               {958, TSClass_SurferScriptContainer::StaticClassInfo()},
               {959, TSClass_InterpolationExport::StaticClassInfo()}};
  for (const Case& c : cases) EXPECT_EQ(GetStavixClass(c.Id), &c.Class) << c.Id;
}

TEST(ExportMethodClassesTest, StoredSettingsReadBackWithTheirDefaults) {
  EnsureMessageTablesLoaded();
  RegisterAllClassTables();
  AddExchangeClasses();
  auto mes = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportMES>();
  EXPECT_EQ(mes->OutputFormat(), meff_Excel);
  EXPECT_TRUE(TS_Stavix::CreateRoot<TSClass_ExportOptions_Excel>()->StartExcel());
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_ExportOptions_CSV>()->HeaderType(), meh_Shortname);
  // The values set here differ from the defaults checked above (meff_Excel, meh_Shortname), so an
  // object that skipped its stored data would still show the defaults and fail below. Two of the
  // three sit in nested option objects, which shows that the stream carries these along with the
  // method.
  mes->SetOutputFormat(meff_GMS);
  mes->ExportOptions_Access()->SetTablename(u"T1");
  mes->ExportOptions_CSV()->SetHeaderType(meh_LongWithUnit);
  TStavixStream s;
  mes->SaveStavixClassToStream(s);
  // Saving leaves the position behind the written data; loading has to start at the first byte.
  s.SetPosition(0);
  // A second, new object is loaded, so what it returns can't be left over from the setters called
  // on the first.
  auto back = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportMES>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->OutputFormat(), meff_GMS);
  EXPECT_EQ(back->ExportOptions_Access()->Tablename(), u"T1");
  EXPECT_EQ(back->ExportOptions_CSV()->HeaderType(), meh_LongWithUnit);

  auto sep = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportSEP>();
  EXPECT_EQ(sep->ExportType(), texpst_SingleFiles);
  EXPECT_EQ(sep->GetUserClassName(), u"SEP export");
  EXPECT_EQ(sep->HelpClassID(), 2901);
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_PublicationMethodExportSHP>()->HelpClassID(), 7849);
  EXPECT_TRUE(TS_Stavix::CreateRoot<TSClass_PublicationMethodExportSHP>()->CloseMethodAfterExecute());
}

}  // namespace
}  // namespace stavix
