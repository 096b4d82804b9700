// The data tables the demo's borehole log offers in the property editor once
// it is bound to a borehole: every table of the listed table kinds that the
// borehole's object type has, not only the first of each kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DemoCoreFixture.h"
#include "boreholelogs/TS_DrawLog.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_StavixTree.h"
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

  // The demo's log bound to borehole 1.
  static StavixPtr<TSClass_Graphic> BoundLog() {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TGraphicPortal portal(*doc);
    const std::string command = "[Params]\r\nEXECUTE=ProducePortalImage\r\nLAYOUT=" +
                                (Demo() / "web" / "Log.slo").string() +
                                "\r\n\r\n[Database]\r\nName=Demo\r\n\r\n[Objects]\r\nObjectID1=DEMO010001???000\r\n\r\n"
                                "[Image]\r\nImageType=41\r\n";
    portal.PORTAL_PrepareLayout(FromUtf8(command), true, false, nullptr);
    return doc;
  }

  // A further table of the kind for the location's object type.
  static void AddTable(TSClass_StavixObject& location, const char16_t* desc, int kind) {
    TSClass_ObjectTypeDefinitions* defs = location.ObjectTypeDefinitions();
    auto* table = static_cast<TSClass_TableStructure*>(
        defs->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    table->Description()->SetTab_Desc(desc);
    table->Description()->SetDisplayNameCLDefault(desc);
    table->Description()->SetTab_Type(uint16_t(kind));
    table->ObjectTypeStructureChecked = true;  // as the library check leaves a sound table
    defs->ObjectTypes()->ObjectTypeByDescriptor(location.ObjectDescriptor())->TableNames()->AddString(desc);
  }
};

TEST_F(DemoLogTableListTest, EveryTableOfAListedKindIsOffered) {
  StavixPtr<TSClass_Graphic> doc = BoundLog();
  auto* log = FindElement<TSClass_DrawLog>(*doc);
  ASSERT_NE(log, nullptr);
  TSClass_StavixObject* location = log->GetLoadedFrameObject();
  ASSERT_NE(location, nullptr);
  // a second table of the kind of the borehole sections
  AddTable(*location, u"BHBORE2", 4);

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

// An image log names its documents by the fields of every head table.
TEST_F(DemoLogTableListTest, AnImageLogOffersTheFieldsOfEveryHeadTable) {
  StavixPtr<TSClass_Graphic> doc = BoundLog();
  auto* log = FindElement<TSClass_DrawLog>(*doc);
  ASSERT_NE(log, nullptr);
  TSClass_StavixObject* location = log->GetLoadedFrameObject();
  ASSERT_NE(location, nullptr);
  AddTable(*location, u"BHHEAD2", 1);
  log->LogParams()->LogDataSource()->SetDataSource(u">DOC");
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  EXPECT_TRUE(log->BuildParameterTree(nullptr, 1, hint, *tree));
  EXPECT_EQ(hint, GetMessage(2715));
  const auto has = [&](const char16_t* desc) {
    for (int i = 0; i < tree->GetItems()->Count(); ++i)
      if (tree->GetItems()->Node(i)->Text().ends_with(u"[" + String(desc) + u"]")) return true;
    return false;
  };
  EXPECT_TRUE(has(u"BHHEAD"));
  EXPECT_TRUE(has(u"BHHEAD2"));
}

}  // namespace
}  // namespace stavix
