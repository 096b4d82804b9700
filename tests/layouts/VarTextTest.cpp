// The variable text element inside layouts: its clickable area in the
// document's link map and image map, and its placeholders filled from the
// location of its single-object frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "FrameTestSupport.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "graphics/GfxMeasure.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_MObjectFrame.h"
#include "layouts/TS_SObjectFrame.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix::frametest {
namespace {

namespace fs = std::filesystem;

// Checks the variable text element along two paths. For links, a layout is saved, loaded into a
// new document and handed to TGraphicPortal, whose link map and HTML are compared. For
// placeholders, locations are stored in the database, the frame runs its master query for the
// requested object ids, and the element then calculates its output text. The query has to come
// first, because the text is filled from the object that the frame holds. SetUp registers the
// classes, once per process, ahead of the base fixture's own SetUp.
void RegisterVarTextTestClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    AddObjectsClasses();
    AddQueryTableAndResultClasses();
    RegisterQueryResultServices();
    AddQuerySingleQueryClasses();
    AddQueryObjectQueryClasses();
    RegisterQueryObjectQueryServices();
  });
}

// A portal-enabled A4 layout with a single-object frame holding one variable
// text that links to the portal page of Target.
StavixPtr<TSClass_Graphic> VarTextLayout(const String& text, const String& target) {
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  layout->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
  layout->GraphicLayers()->LayerNeeded(u"Frame", true, false);
  // Switched on for each layout built here; the test for missing areas turns it off again to show
  // that the link map then stays empty.
  layout->GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(true);
  auto* frame = AddTestElement<TSClass_SObjectFrame>(*layout->GraphicObjects(), SLOT_SObjectFrame, u"S", 1);
  frame->SetElementPosition(50, 50, 2000, 1000);
  // The element goes into the frame's own list and not into the layout's, which is why VarTextOf
  // searches through the frames.
  auto* element = static_cast<TSClass_DrawVarText*>(
      frame->GroupObjects()->AddClassToCollection(TSClass_DrawVarText::StaticClassInfo()));
  element->Basic()->SetLayer(1);
  element->SetText(text);
  // These are page coordinates and not relative to the frame at 50, 50: the link map test expects
  // the area to start at 100, 100, not at 150, 150.
  element->SetElementPosition(100, 100, 500, 60);
  if (!target.empty()) element->AddPortalPageLink(target);
  return layout;
}

// Looks only at the first child of the first single-object frame that has children. The result is
// null when there is no such frame or when that child is not a variable text. The element stays
// owned by the document, so the pointer must not be used after the document is gone.
TSClass_DrawVarText* VarTextOf(const TSClass_Graphic& doc) {
  const TSClass_GraphicObjects* objects = doc.GraphicObjects();
  for (int i = 0; i < objects->Count(); ++i)
    if (auto* frame = objects->Element(i)->As<TSClass_SObjectFrame>())
      if (frame->GroupObjects()->Count() > 0) return frame->GroupObjects()->Element(0)->As<TSClass_DrawVarText>();
  return nullptr;
}

class VarTextLayoutTest : public FrameRegistryFixture {
 protected:
  void SetUp() override {
    RegisterVarTextTestClasses();
    FrameRegistryFixture::SetUp();
  }
  // Sends the layout through a file, so the checks see only what survives saving and loading. The
  // callers pass different names and so write separate files in the folder.
  StavixPtr<TSClass_Graphic> SavedAndLoaded(TSClass_Graphic& layout, const std::string& name) {
    const String file = FromUtf8(folder_ + "/" + name + ".slo");
    layout.SaveToFile(file);
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->LoadFromFileExt(file);
    doc->SetGRLPagesC();
    return doc;
  }
};

TEST_F(VarTextLayoutTest, APortalPageLinkAddsOneAreaToTheLinkMapAndTheImageMap) {
  auto layout = VarTextLayout(u"To the start page", u"Start");
  auto doc = SavedAndLoaded(*layout, "Probe");
  TSClass_DrawVarText* element = VarTextOf(*doc);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetConditionLinks()->Count(), 1);

  TGraphicPortal portal(*doc);
  // A reference into the portal, so Service and EncodeURL set further down also act on the page
  // body that the portal writes.
  TSClass_LinkMapItems& map = portal.LinkMapItems();
  ASSERT_EQ(map.Count(), 1);
  EXPECT_EQ(map.Item(0)->FullURL(), u"/getportalpage?LAYOUT=Start");
  EXPECT_EQ(map.Item(0)->HintText(), u"To the start page");
  TRect r;
  map.Item(0)->GetRectangle(r);
  EXPECT_EQ(r.Left, 100);
  EXPECT_EQ(r.Top, 100);

  // Set after the item checks and before the HTML is written. The link in the body is then /svc
  // followed by the item's own URL, extended by PORTAL=0, with the ampersand escaped for the
  // attribute.
  map.Service = u"/svc";
  map.EncodeURL = false;
  const String body = portal.PORTAL_GetPortalPageBody(2100, 2970);
  // The pattern ends after the left and top edges, 100 and 100, and leaves the right and bottom
  // ones open.
  EXPECT_TRUE(Ext_Str::ContainsText(u"<AREA SHAPE=RECT COORDS=\"100,100,", body)) << ToUtf8(body);
  EXPECT_TRUE(Ext_Str::ContainsText(u"HREF=\"/svc/getportalpage?LAYOUT=Start&amp;PORTAL=0\">", body)) << ToUtf8(body);
  const String html = map.GetHTML(nullptr, false);
  EXPECT_TRUE(Ext_Str::ContainsText(u"<AREA SHAPE=RECT", html)) << ToUtf8(html);
  EXPECT_TRUE(Ext_Str::ContainsText(u"LAYOUT=Start&amp;PORTAL=0", html)) << ToUtf8(html);
}

TEST_F(VarTextLayoutTest, WithoutPortalFunctionsOrLinkThereIsNoArea) {
  // The first half has portal functions but no link, the second has the link but no portal
  // functions; either lack alone empties the map.
  auto noLink = VarTextLayout(u"Plain", String());
  auto doc = SavedAndLoaded(*noLink, "Plain");
  EXPECT_EQ(TGraphicPortal(*doc).LinkMapItems().Count(), 0);

  auto disabled = VarTextLayout(u"Link", u"Start");
  // Changed before saving, so the setting has to travel through the file to take effect.
  disabled->GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(false);
  auto doc2 = SavedAndLoaded(*disabled, "Disabled");
  EXPECT_EQ(TGraphicPortal(*doc2).LinkMapItems().Count(), 0);
}

TEST_F(VarTextLayoutTest, PlaceholdersAreFilledFromTheLocationOfTheFrame) {
  // Location 2 gets a name of blanks for the last case, which asks for DEMO010002; the other cases
  // ask for DEMO010001 and so read location 1.
  SaveLocation(1, u"102.5", u"Borehole one");
  SaveLocation(2, u"98.0", u"  ");
  // The coordinate stored as 102.5 is printed with two decimals, as 102.50, and a placeholder that
  // matches no field stays in the text as typed.
  struct Case {
    const char16_t* Object;
    const char16_t* Text;
    const char* Output;
    bool ScreenOnly;
  } cases[] = {
      {u"DEMO010001???000", u"$LONGNAME$ at $ZCOORDB$ m", "Borehole one at 102.50 m", false},
      {u"DEMO010001???000", u"Plain text", "Plain text", false},
      {u"DEMO010001???000", u"$UNKNOWNFIELD$", "$UNKNOWNFIELD$", false},
      // data of blanks only: shown on the screen as "?", never printed
      {u"DEMO010002???000", u"$LONGNAME$", "?", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    auto doc = VarTextLayout(c.Text, String());
    auto* frame = doc->GraphicObjects()->Element(0)->As<TSClass_SObjectFrame>();
    TSO_PortalData request;
    request.ObjectIDs = {c.Object};
    frame->DATA_ExecuteMasterFrameQuery(db_, &request);
    ASSERT_NE(frame->GetFirstFrameObject(), nullptr);
    TSClass_DrawVarText* element = VarTextOf(*doc);
    element->GetOutPutText(false);
    EXPECT_EQ(ToUtf8(element->OutPutText), c.Output);
    EXPECT_EQ(element->OutScreenOnly, c.ScreenOnly);
  }
}

TEST_F(VarTextLayoutTest, TextsWithOutputTimeVariablesAreCalculatedAtEveryOutput) {
  SaveLocation(1, u"102.5", u"Borehole one");
  // The variables are added to the object type of the locations. A text names them as $%NAME$,
  // while $NAME$ is a field. The first case writes PRINTTIME in lower case, so the lookup has to
  // ignore case.
  TSClass_ObjectTypeVars* vars = db_->DatabaseOTD()->FindObjectTypeVars(kLocType);
  ASSERT_NE(vars, nullptr);
  vars->AddVar(u"PRINTTIME", u"Print time", 3, u"7");
  vars->AddVar(u"SCALETEXT", u"Scale", 3, u"3");
  struct Case {
    const char16_t* Text;
    bool Recalculated;
  } cases[] = {
      {u"$LONGNAME$ $%printtime$", true},
      {u"$LONGNAME$ $%SCALETEXT$", false},  // calculated once per calculation pass
      {u"$LONGNAME$", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    auto doc = VarTextLayout(c.Text, String());
    auto* frame = doc->GraphicObjects()->Element(0)->As<TSClass_SObjectFrame>();
    TSO_PortalData request;
    request.ObjectIDs = {u"DEMO010001???000"};
    frame->DATA_ExecuteMasterFrameQuery(db_, &request);
    TSClass_DrawVarText* element = VarTextOf(*doc);
    // A marker that no calculation here yields; finding it afterwards means that the call left the
    // text alone.
    element->OutPutText = u"stale";
    // With true the text is calculated again only when it holds an output-time variable, so the
    // other two cases keep the marker. The tests that pass false expect a calculated text.
    element->GetOutPutText(true);
    EXPECT_EQ(element->OutPutText != u"stale", c.Recalculated);
  }
}

TEST_F(VarTextLayoutTest, ScaleVariablesComeFromTheFrame) {
  SaveLocation(1, u"102.5", u"Borehole one");
  TSClass_ObjectTypeVars* vars = db_->DatabaseOTD()->FindObjectTypeVars(kLocType);
  ASSERT_NE(vars, nullptr);
  vars->AddVar(u"SCALETEXT", u"Scale", 3, u"3");
  vars->AddVar(u"RANGEFROM", u"From", 3, u"9");
  vars->AddVar(u"RANGETO", u"To", 3, u"10");
  auto doc = VarTextLayout(u"$%SCALETEXT$ from $%RANGEFROM$ to $%RANGETO$", String());
  auto* frame = doc->GraphicObjects()->Element(0)->As<TSClass_SObjectFrame>();
  TSClass_ScaleParams* scale = frame->GroupScaleParams();
  ASSERT_NE(scale, nullptr);
  scale->SetScale(500);
  // Automatic range is off so that the ends set here, 2 and 25.5, are the ones reported.
  scale->SetAutoRange(false);
  scale->SetRangeFrom(2);
  scale->SetRangeTo(25.5);
  TSO_PortalData request;
  request.ObjectIDs = {u"DEMO010001???000"};
  frame->DATA_ExecuteMasterFrameQuery(db_, &request);
  TSClass_DrawVarText* element = VarTextOf(*doc);
  element->GetOutPutText(false);
  EXPECT_EQ(ToUtf8(element->OutPutText), "1:500 from 2.00 to 25.50");
  // with a scale factor the range end is the one the group draws to
  scale->SetScaleFactor(2);
  // The end is divided by the factor, 25.5 / 2 = 12.75, and the start stays 2.00. Halving the span
  // from the start would give 2 + 23.5 / 2 = 13.75 instead. The query is not run again, so the
  // scale values are read at each calculation.
  element->GetOutPutText(false);
  EXPECT_EQ(ToUtf8(element->OutPutText), "1:500 from 2.00 to 12.75");
}

TEST_F(VarTextLayoutTest, InAMultiObjectFrameTheTextShowsItsObject) {
  SaveLocation(1, u"102.5", u"Borehole one");
  SaveLocation(2, u"98.0", u"Borehole two");
  // Index counts from 1 in the order of the requested ids. An index past the last object gives the
  // same screen-only question mark as a blank field.
  struct Case {
    uint16_t Index;
    const char* Output;
    bool ScreenOnly;
  } cases[] = {
      {1, "Borehole one", false},
      {2, "Borehole two", false},
      {3, "?", true},  // the frame has no third object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->SetIsLayout(true);
    auto* multi = AddTestElement<TSClass_MObjectFrame>(*doc->GraphicObjects(), SLOT_MObjectFrame, u"M", 1);
    auto* element = static_cast<TSClass_DrawVarText*>(
        multi->GroupObjects()->AddClassToCollection(TSClass_DrawVarText::StaticClassInfo()));
    element->SetText(u"$LONGNAME$");
    element->GetGraphicObjectLink()->SetMFrameObjIndex(c.Index);
    TSO_PortalData request;
    request.ObjectIDs = {u"DEMO010001???000", u"DEMO010002???000"};
    multi->DATA_ExecuteMasterFrameQuery(db_, &request);
    // The third case rests on this: only with exactly two objects loaded is index 3 past the end.
    ASSERT_EQ(multi->GetMFrameObjectCount(), 2);
    element->GetOutPutText(false);
    EXPECT_EQ(ToUtf8(element->OutPutText), c.Output);
    EXPECT_EQ(element->OutScreenOnly, c.ScreenOnly);
  }
}

}  // namespace
}  // namespace stavix::frametest
