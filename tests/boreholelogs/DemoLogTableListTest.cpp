// The data tables the demo's borehole log offers in the property editor once
// it is bound to a borehole: every table of the listed table kinds that the
// borehole's object type has, not only the first of each kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DemoCoreFixture.h"
#include "boreholelogs/TS_DrawLog.h"
#include "core/StavixTypes.h"
#include "core/TS_StringList.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicPortal.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

class DemoLogTableListTest : public DemoCoreFixture {
 protected:
  static void SetUpTestSuite() { StartDemoCore("log_tablist"); }
  static void TearDownTestSuite() { StopDemoCore(); }
};

TEST_F(DemoLogTableListTest, EveryTableOfAListedKindIsOffered) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TGraphicPortal portal(*doc);
  const std::string command = "[Params]\r\nEXECUTE=ProducePortalImage\r\nLAYOUT=" + (Demo() / "web" / "Log.slo").string() +
                              "\r\n\r\n[Database]\r\nName=Demo\r\n\r\n[Objects]\r\nObjectID1=DEMO010001???000\r\n\r\n"
                              "[Image]\r\nImageType=41\r\n";
  portal.PORTAL_PrepareLayout(FromUtf8(command), true, false, nullptr);
  auto* log = FindElement<TSClass_DrawLog>(*doc);
  ASSERT_NE(log, nullptr);
  TSClass_StavixObject* location = log->GetLoadedFrameObject();
  ASSERT_NE(location, nullptr);
  TSClass_ObjectTypeDefinitions* defs = location->ObjectTypeDefinitions();
  ASSERT_NE(defs, nullptr);
  // a second table of the kind of the borehole sections
  auto* second = static_cast<TSClass_TableStructure*>(
      defs->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  second->Description()->SetTab_Desc(u"BHBORE2");
  second->Description()->SetDisplayNameCLDefault(u"Casing sections");
  second->Description()->SetTab_Type(4);
  second->ObjectTypeStructureChecked = true;  // as the library check leaves a sound table
  defs->ObjectTypes()->ObjectTypeByDescriptor(location->ObjectDescriptor())->TableNames()->AddString(u"BHBORE2");

  std::vector<String> list;
  log->TabList_AddListItems(nullptr, 1, list);
  const auto offered = [&](const char16_t* desc) {
    return std::any_of(list.begin(), list.end(), [&](const String& line) {
      return line.find(u"[" + String(desc) + u"]") != String::npos;
    });
  };
  EXPECT_TRUE(offered(u"BHBORE"));
  EXPECT_TRUE(offered(u"BHBORE2"));
  EXPECT_TRUE(offered(u"BHFILTER"));
  // a table of another object type is not offered
  EXPECT_FALSE(offered(u"WLFILTERS"));
  EXPECT_TRUE(offered(u">DOC"));
}

}  // namespace
}  // namespace stavix
