// Single- and multi-object frames: what a layout stores of them, their names
// and moved links, and their binding to a SQLite project through the
// database registry (request objects, portal requests, common elevation,
// distribution of a query result, one location in a layout).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "FrameTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/GfxMeasure.h"
#include "graphics/TS_GraphicPage.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "graphics/GfxCairo.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_DrawRectangle.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_MObjectFrame.h"
#include "layouts/TS_ObjectFrame.h"
#include "layouts/TS_SObjectFrame.h"
#include "projectstore/ADC_OBJ.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix::frametest {

// The elevation settings of a multi-object frame as the frame reads them,
// for a program whose scale settings are not registered.
class TSClass_MObjectFrameElevation : public TS_Stavix {
  STAVIX_CLASS(TSClass_MObjectFrameElevation, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    // The elevation test addresses these slots by number: 1 switches the common elevation on, 2
    // selects the user's start elevation, and 3 holds that elevation as a real. If a slot is
    // renumbered, the SetPVBoolean and SetPVReal calls in TheCommonElevationShiftsLowerObjects
    // have to follow.
    InitProperty<TS_PropertyByte>(1);
    InitProperty<TS_PropertyByte>(2);
    InitProperty<TS_PropertyReal>(3);
  }
};
STAVIX_IMPLEMENT_CLASS(TSClass_MObjectFrameElevation, TS_Stavix)

// A member that shows the listed object numbers of its multi-object frame.
class FrameTestMember : public TestLayoutElement {
  STAVIX_CLASS(FrameTestMember, TestLayoutElement)
 public:
  // Appends to Items without clearing it. The numbers follow the frame's object list from 1
  // upwards, and 0 stands for the whole list, so {2} means the second object and {0} means both
  // objects of a two-object frame.
  void MFrameGetUsedObjects(std::vector<String>& Items) override {
    for (int32_t n : Used) Items.push_back(IntToStr(n));
  }
  // As a picture element answers a change of the documents it shows.
  bool DOCUMENTS_ADCDataChanged(TPJO_Database*) override {
    // Counts before answering, so a test can tell a member that was not asked (count 0) from one
    // that was asked and reported no change (count 1, answer false).
    ++DocumentChecks;
    return DocumentsChanged;
  }
  // As a map picture answers a map handed to it.
  bool EGIS_AssignMap(const TADCObject&, TADC_TreeEntryType) override {
    ++MapOffers;
    return TakesMap;
  }
  void CalcDraw(gfx::DeviceContext* CalcDC) override {
    // Throws before the inherited calculation, so a failing member has done no calculation of its
    // own when the exception leaves the frame's pass over its members.
    if (FailCalc) throw std::runtime_error("member failed");
    inherited::CalcDraw(CalcDC);
  }
  bool FailCalc = false;
  // May hold numbers beyond the frame's object list. With two objects bound, {3, 7} selects
  // nothing, and the frame then has no common elevation.
  std::vector<int32_t> Used;
  bool DocumentsChanged = false;
  int DocumentChecks = 0;
  bool TakesMap = false;
  int MapOffers = 0;
};
STAVIX_IMPLEMENT_CLASS(FrameTestMember, TestLayoutElement)

inline void RegisterFrameTestClasses() {
  // The fixtures call this from SetUp, that is, before each test, while the registrations are
  // meant to run once per process. RegisterLayoutTestClasses has a once_flag of its own, so
  // calling it inside this call_once does not block on the same flag.
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    // what the service registers at start-up for queries and their results
    AddObjectsClasses();
    AddQueryTableAndResultClasses();
    RegisterQueryResultServices();
    AddQuerySingleQueryClasses();
    AddQueryObjectQueryClasses();
    RegisterQueryObjectQueryServices();
    // The elevation test writes properties 1 to 3 on the object that FrameElevation() returns, so
    // it depends on the class declared above standing in the registry in place of the generic one.
    ClassRegistry().ReplaceGenericClass(TSClass_MObjectFrameElevation::StaticClassInfo());
    // The number must differ from 62601 and 62602, which RegisterLayoutTestClasses gives to the
    // test element and the test group. That call also comes earlier, so the base class
    // TestLayoutElement is registered before the class derived from it.
    RegisterStavixClass(FrameTestMember::StaticClassInfo(), 62631);
  });
}

// Builds an empty document, either a layout or a free graphic, with a page of 2100 by 2970. The
// image sizes expected in PortalFrameObjectIdsAndImageSize are worked out from this ratio, so a
// change of the page size changes them too.
StavixPtr<TSClass_Graphic> NewDocument(bool layout) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->SetIsLayout(layout);
  doc->GetGraphicPageClass()->PageParams()->SetPageSizeX(2100);
  doc->GetGraphicPageClass()->PageParams()->SetPageSizeY(2970);
  return doc;
}

// Appends on layer 1, so the order of the calls is the order of the frames in the document.
// Several tests rely on that order, for the first multi-object frame as well as for the
// distribution of a result. The document owns the frame; the returned pointer is valid only as
// long as the document keeps it.
template <class T>
T* AddFrame(TSClass_Graphic& doc, uint16_t kind, const String& name) {
  return AddTestElement<T>(*doc.GraphicObjects(), kind, name, 1);
}

// The document written into the binary object stream and read back.
StavixPtr<TSClass_Graphic> StoredAndReloaded(TSClass_Graphic& doc) {
  TMemoryStream stream;
  doc.SaveStavixClassToStream(stream);
  // Writing leaves the position at the end of the stream, so it has to go back to 0 before the
  // second document can read what the first one wrote.
  stream.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadStavixClassFromStream(stream);
  return back;
}

template <class T>
T* FirstFrameOf(const TSClass_Graphic& doc) {
  // Looks only at the top level of the document, in collection order, and does not descend into
  // groups. The result belongs to the document and is null when there is no element of type T, so
  // callers either check it or know that the frame is there.
  const TSClass_GraphicObjects* objects = doc.GraphicObjects();
  for (int i = 0; i < objects->Count(); ++i)
    if (auto* f = objects->Element(i)->As<T>()) return f;
  return nullptr;
}

// Binds a single-object frame by its settings alone (no object is loaded).
void LinkSettings(TSClass_SObjectFrame& frame, const String& prjID, int16_t location, const String& invID) {
  // Sets the parameters directly, without asking a database, so the project and the location need
  // not exist. An empty invID is a valid link too: the location number alone then names the
  // object.
  TSClass_SObjectFrameParams* p = frame.FrameParams();
  p->SetConnectionType(SLSCon_Link);
  p->ProjectParams()->SetPrjID(prjID);
  p->ProjectParams()->SetPrjDatabaseName(u"Demo");
  p->SetLocationID(location);
  p->SetINVID(invID);
}

void AddResultObjects(TSClass_SQResult& result, const String& prjID, int count) {
  // The project is entered in the result before its objects, so the result can be searched by
  // project as well, which the test of moved links does with FindProjectParams. Numbering restarts
  // at 1 in each call: calls for two projects with count 1 give two objects that are both location
  // 1.
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(prjID);
  params->SetPrjDatabaseName(u"Demo");
  result.CheckAddProject(*params);
  for (int i = 1; i <= count; ++i)
    result.GetObjects()->AddLocationObject(prjID, i, u"Location " + IntToStr(i));
}

// Tests on this fixture need registered classes but no database: their bindings are written into
// the frame parameters or results by hand. Tests that load real objects use ObjectFrameBinding
// further down.
class ObjectFrameStore : public ::testing::Test {
 protected:
  void SetUp() override { RegisterFrameTestClasses(); }
};

// The same two bound frames are stored once from a layout and once from a free graphic. The layout
// reads back as SLSCon_Empty with no result objects and no project, yet location 12 is still in
// the parameters: it is the connection type that says whether the frame is bound. The free graphic
// returns the link, the five objects and DEMO01.
TEST_F(ObjectFrameStore, ALayoutStoresNoBindingWhileMemoryKeepsIt) {
  struct Case {
    bool layout;
    TSL_SFrameConType storedSingle;
    int storedObjects;
  } cases[] = {{true, SLSCon_Empty, 0}, {false, SLSCon_Link, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout ? "layout" : "free graphic");
    auto doc = NewDocument(c.layout);
    auto* single = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
    LinkSettings(*single, u"DEMO01", 12, String());
    auto* multi = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, u"M");
    AddResultObjects(*multi->FrameElements(), u"DEMO01", 5);
    multi->FrameParams()->ProjectParams()->SetPrjID(u"DEMO01");

    auto back = StoredAndReloaded(*doc);
    auto* singleBack = FirstFrameOf<TSClass_SObjectFrame>(*back);
    auto* multiBack = FirstFrameOf<TSClass_MObjectFrame>(*back);
    ASSERT_NE(singleBack, nullptr);
    ASSERT_NE(multiBack, nullptr);
    EXPECT_EQ(singleBack->ConnectionType(), c.storedSingle);
    EXPECT_EQ(singleBack->FrameParams()->LocationID(), 12);
    EXPECT_EQ(multiBack->GetMFrameObjectCount(), c.storedObjects);
    EXPECT_EQ(multiBack->FrameParams()->ProjectParams()->PrjID(), c.layout ? u"" : u"DEMO01");
    EXPECT_EQ(multiBack->Basic()->Ident(), SLOT_MObjectFrame);

    // the frames in memory are unchanged by the store
    EXPECT_EQ(single->ConnectionType(), SLSCon_Link);
    EXPECT_EQ(multi->GetMFrameObjectCount(), 5);
    EXPECT_EQ(multi->FrameParams()->ProjectParams()->PrjID(), u"DEMO01");
    // and a second store writes the same again
    EXPECT_EQ(FirstFrameOf<TSClass_MObjectFrame>(*StoredAndReloaded(*doc))->GetMFrameObjectCount(), c.storedObjects);
  }
}

// Even a free graphic, which does store links, drops SLSCon_Data here, because no object was
// loaded that could go into the file with it. With an object loaded the binding survives; see
// AFreeGraphicCarriesTheObjectOfAFrameBoundToData.
TEST_F(ObjectFrameStore, AFrameBoundToDataWithoutObjectStoresNoBinding) {
  auto doc = NewDocument(false);
  auto* single = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  single->FrameParams()->SetConnectionType(SLSCon_Data);
  auto back = StoredAndReloaded(*doc);
  EXPECT_EQ(FirstFrameOf<TSClass_SObjectFrame>(*back)->ConnectionType(), SLSCon_Empty);
  EXPECT_EQ(single->ConnectionType(), SLSCon_Data);
}

TEST_F(ObjectFrameStore, ReadingANewLocationCalculatesTheFrameAndPassesAFailureOn) {
  auto doc = NewDocument(false);
  auto* single = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  // The failing member sits inside the frame's own group, so its CalcDraw is reached only if
  // ReadANewLoc calculates the members. The expected exception therefore shows two things: the
  // calculation ran, and the error was not swallowed on the way out.
  AddTestElement<FrameTestMember>(*single->GroupObjects(), SLOT_ESCText, u"T", 1)->FailCalc = true;
  gfx::MeasureDC dc;
  EXPECT_THROW(single->ReadANewLoc(&dc), std::runtime_error);
}

TEST_F(ObjectFrameStore, NamesOfFramesAndTheirObjects) {
  auto doc = NewDocument(true);
  auto* multi = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, String());
  AddResultObjects(*multi->FrameElements(), u"DEMO01", 2);
  // Index 0 names the whole list and the objects count from 1. With two objects, index 3 and index
  // -1 both lie outside and give the same substitute text instead of an error. The hint is the
  // same name behind a fixed prefix.
  struct Case {
    int32_t index;
    String name;
  } cases[] = {{0, GetMessage(3317)}, {1, u"Location 1"}, {2, u"Location 2"}, {3, GetMessage(1059)},
               {-1, GetMessage(1059)}};
  for (const Case& c : cases) {
    EXPECT_EQ(multi->GetMFrameObjectName(c.index), c.name) << c.index;
    EXPECT_EQ(multi->GetMFrameObjectNameHint(c.index), GetMessage(3134) + u": " + c.name) << c.index;
  }
  // Ties one message to its actual wording. The other comparisons take their expected text from
  // GetMessage as well, so they alone would not notice if both sides were wrong in the same way.
  EXPECT_EQ(GetMessage(3317), u"All objects");
  EXPECT_EQ(multi->GetUserClassName(), GetMessage(2998));

  auto* single = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, String());
  EXPECT_EQ(single->GetObjName(), GetMessage(1032));
  LinkSettings(*single, u"DEMO01", 1, String());
  EXPECT_EQ(single->GetObjName(), GetMessage(1032) + u" DEMO01");
  // The frame counts one object from its link settings alone; nothing has been loaded from a
  // project at this point.
  EXPECT_EQ(single->GetGroupObjectCount(), 1);
}

TEST_F(ObjectFrameStore, MovedLocationsRewriteTheLinksOfFrames) {
  auto doc = NewDocument(false);
  auto change = TS_Stavix::CreateRoot<TSClass_DocumentLinksChangeInfo>();
  change->SetDestinationDatabase(u"Other");
  change->SetSourceLocationID(12);
  change->SetDestinationLocationID(40);
  change->SourceProjectID = u"OLDPRJ";
  change->DestinationProjectID = u"NEWPRJ";
  // Row 1 changes both parts of the identifier: OLDPRJ becomes NEWPRJ and the four digits 0012
  // become 0040, while BH1001 stays. In row 2 location 13 is not the one that moves, so only the
  // project changes. Row 3 has no identifier, and none is made up for it. Row 4 belongs to another
  // project and row 5 is not a link, so both keep their values.
  struct Case {
    const char16_t* prjID;
    int16_t location;
    const char16_t* invID;
    TSL_SFrameConType type;
    const char16_t* wantPrj;
    int16_t wantLocation;
    const char16_t* wantINVID;
  } cases[] = {
      {u"OLDPRJ", 12, u"OLDPRJ0012BH1001", SLSCon_Link, u"NEWPRJ", 40, u"NEWPRJ0040BH1001"},
      {u"OLDPRJ", 13, u"OLDPRJ0013BH1001", SLSCon_Link, u"NEWPRJ", 13, u"NEWPRJ0013BH1001"},
      {u"OLDPRJ", 12, u"", SLSCon_Link, u"NEWPRJ", 40, u""},
      {u"OTHERP", 12, u"OTHERP0012BH1001", SLSCon_Link, u"OTHERP", 12, u"OTHERP0012BH1001"},
      {u"OLDPRJ", 12, u"OLDPRJ0012BH1001", SLSCon_Data, u"OLDPRJ", 12, u"OLDPRJ0012BH1001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.invID)) + " " + std::to_string(c.location));
    auto* frame = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, String());
    LinkSettings(*frame, c.prjID, c.location, c.invID);
    // LinkSettings has just set SLSCon_Link; the type of the row replaces it. Only the last row
    // differs, and it must do so before the change is applied.
    frame->FrameParams()->SetConnectionType(c.type);
    frame->ChangeInternalDocumentLinks(*change);
    const TSClass_SObjectFrameParams* p = frame->FrameParams();
    EXPECT_EQ(p->ProjectParams()->PrjID(), c.wantPrj);
    EXPECT_EQ(p->LocationID(), c.wantLocation);
    EXPECT_EQ(p->INVID(), c.wantINVID);
  }

  // a change without projects only names the new database
  auto databaseOnly = TS_Stavix::CreateRoot<TSClass_DocumentLinksChangeInfo>();
  // With no source or destination project given, the database name is replaced and the identifier
  // is left as it was.
  databaseOnly->SetDestinationDatabase(u"Other");
  auto* frame = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, String());
  LinkSettings(*frame, u"OLDPRJ", 12, u"OLDPRJ0012BH1001");
  frame->ChangeInternalDocumentLinks(*databaseOnly);
  EXPECT_EQ(frame->FrameParams()->ProjectParams()->PrjDatabaseName(), u"Other");
  EXPECT_EQ(frame->FrameParams()->INVID(), u"OLDPRJ0012BH1001");

  // a multi-object frame moves the objects of the project
  auto* multi = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, String());
  AddResultObjects(*multi->FrameElements(), u"OLDPRJ", 1);
  AddResultObjects(*multi->FrameElements(), u"OTHERP", 1);
  multi->ChangeInternalDocumentLinks(*change);
  std::vector<String> ids;
  multi->GetGroupObjectIDs(ids);
  // Both objects are location 1, while the change moves location 12, so the digits 0001 stay and
  // only the project part of the first id is rewritten. The object of OTHERP keeps its id and its
  // place. The result's project list must follow the objects, which the next two checks cover.
  EXPECT_EQ(ids, (std::vector<String>{u"NEWPRJ0001???000", u"OTHERP0001???000"}));
  EXPECT_NE(multi->FrameElements()->GetProjects()->FindProjectParams(u"NEWPRJ"), nullptr);
  EXPECT_EQ(multi->FrameElements()->GetProjects()->FindProjectParams(u"OLDPRJ"), nullptr);
}

// The portal takes the result objects of the first multi-object frame (not
// those of a later one) after the ids it holds, and sizes the page image by
// the web configuration's resolution.
TEST_F(ObjectFrameStore, PortalFrameObjectIdsAndImageSize) {
  auto doc = NewDocument(true);
  TGraphicPortal portal(*doc);
  // Starts with an entry so that the calls can be seen to append. The same vector is used for both
  // calls: the first adds nothing, the second adds two ids behind FIRST.
  std::vector<String> ids{u"FIRST"};
  portal.PORTAL_GetMFrameObjectIDs(ids);
  EXPECT_EQ(ids, std::vector<String>{u"FIRST"});  // no multi-object frame
  AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  auto* first = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, u"M1");
  AddResultObjects(*first->FrameElements(), u"DEMO01", 2);
  auto* second = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, u"M2");
  AddResultObjects(*second->FrameElements(), u"OTHERP", 1);
  portal.PORTAL_GetMFrameObjectIDs(ids);
  EXPECT_EQ(ids, (std::vector<String>{u"FIRST", u"DEMO010001???000", u"DEMO010002???000"}));

  // The longer page side takes the resolution, 800 if none is configured, and the other side
  // follows the ratio 2100 to 2970, rounded. 2100 * 800 / 2970 = 565.7 gives 566, 2100 * 1000 /
  // 2970 = 707.1 gives 707, and 2100 * 500 / 2970 = 353.5 gives 354.
  const struct {
    int16_t Resolution;  // 0: no web configuration
    int32_t W, H;
  } cases[] = {{0, 566, 800}, {1000, 707, 1000}, {500, 354, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Resolution);
    // The resolution stays in the document from one row to the next, so the row without a
    // configuration has to be the first.
    if (c.Resolution > 0) doc->GetChild<TSClass_GraphicExtConfig>(11)->WebConfig()->SetResolution(c.Resolution);
    int32_t w = 0, h = 0;
    portal.PORTAL_GetPageSizeForPortalResolution(w, h);
    EXPECT_EQ(w, c.W);
    EXPECT_EQ(h, c.H);
  }
}

// A rectangle inserted goes to the end of the elements on the active layer;
// the print frame's bitmap leaves the frame's own elements out, scales the
// longer side to the frame resolution and puts the elements back.
TEST_F(ObjectFrameStore, InsertedRectanglesAndThePrintFrameBitmap) {
  auto doc = NewDocument(true);
  doc->GraphicLayers()->LayerNeeded(u"Frame", true, true);
  const uint8_t frameLayer = uint8_t(doc->GraphicLayers()->LayerNeeded(u"system print frame", true, false)->Number());
  AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  auto* shown = doc->Insert_DrawRectangle(TElementRectangle{100, 100, 600, 300});
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(doc->GraphicObjects()->Element(doc->GraphicObjects()->Count() - 1), shown);
  EXPECT_EQ(shown->Basic()->Ident(), SLOT_Rectangle);
  EXPECT_EQ(shown->Layer(), doc->ActLayer());
  EXPECT_EQ(shown->Basic()->ElementRectangle(), (TElementRectangle{100, 100, 600, 300}));
  // SetColor takes the colour with blue in the high byte, so 0xFF0000 is blue here, while the
  // pixels counted below have red in the high byte. The same blue is therefore searched for as
  // 0x0000FF.
  shown->As<TSClass_DrawRectangle>()->SignOutLine()->OutLine()->SetColor(0xFF0000);  // blue
  shown->As<TSClass_DrawRectangle>()->SignOutLine()->OutLine()->SetWidthHMM(100);
  auto* frame = doc->Insert_DrawRectangle(TElementRectangle{1000, 1000, 800, 800});
  // Insert_DrawRectangle puts a new element on the active layer, so the print frame receives its
  // name and its own layer afterwards. Its red outline makes it distinguishable from the blue
  // rectangle that has to stay visible.
  frame->Basic()->SetElementName(u"system print frame");
  frame->Basic()->SetLayer(frameLayer);
  frame->As<TSClass_DrawRectangle>()->SignOutLine()->OutLine()->SetColor(0x0000FF);  // red
  frame->As<TSClass_DrawRectangle>()->SignOutLine()->OutLine()->SetWidthHMM(100);

  // Counts the pixels of exactly one colour; the mask drops the top byte, which is not part of the
  // colour. Blended pixels at the edge of a line do not match, which is why the tests ask for more
  // than 100 pixels rather than an exact number.
  const auto countColour = [](const gfx::TBitmap& bmp, uint32_t rgb) {
    int n = 0;
    for (int32_t y = 0; y < bmp.Height; ++y)
      for (int32_t x = 0; x < bmp.Width; ++x) n += (bmp.At(x, y) & 0xFFFFFF) == rgb;
    return n;
  };
  doc->PrintFrameResolution = 500;
  // A square range, so both sides reach the resolution: 2100 by 2100 becomes 500 by 500. It covers
  // both rectangles, hence a missing red frame cannot be explained by the frame lying outside.
  const TRect all{0, 0, 2100, 2100};
  const gfx::TBitmap without = CreateSystemPrintFrameBitmap(*doc, all)->ToBitmap();
  EXPECT_EQ(without.Width, 500);
  EXPECT_EQ(without.Height, 500);
  EXPECT_GT(countColour(without, 0x0000FF), 100);  // the blue rectangle
  EXPECT_EQ(countColour(without, 0xFF0000), 0);    // no red frame
  EXPECT_EQ(frame->Layer(), frameLayer);
  // drawn as a page would be, the frame is there
  TGraphicDocumentOutput page(*doc);
  // The counter-check to the zero above: the same range at the same size, drawn by the ordinary
  // output, does contain red. So the frame can be drawn, and it was the print frame bitmap that
  // left it out.
  const gfx::TBitmap with = TSClass_GraphicOutput(page).CreateBitmap(all, 500, 500, 4, 1, false, SLDT_Printer)->ToBitmap();
  EXPECT_GT(countColour(with, 0xFF0000), 100);
  // a small range keeps its size
  doc->PrintFrameResolution = 1000;
  const auto small = CreateSystemPrintFrameBitmap(*doc, TRect{0, 0, 400, 300})->ToBitmap();
  EXPECT_EQ(small.Width, 400);
  EXPECT_EQ(small.Height, 300);
}

// ----------------------------------------------------------------------------- bound to a project

class ObjectFrameBinding : public FrameRegistryFixture {
 protected:
  void SetUp() override {
    RegisterFrameTestClasses();
    FrameRegistryFixture::SetUp();
    // The elevations are used in TheCommonElevationShiftsLowerObjects: 102.5 is the highest, and
    // the second borehole lies 4.5 below it. Their long names also fix the order in the object
    // tree. SaveLocation writes to the project that the base SetUp provides, so it comes after it.
    SaveLocation(1, u"102.5", u"Borehole one");
    SaveLocation(2, u"98.0", u"Borehole two");
  }
  // The objects of the ids as a query result of the Demo database.
  StavixPtr<TSClass_SQResult> Result(const std::vector<String>& ids) {
    // Hands ownership to the caller. Some tests pass Result(...).get() straight into a call; the
    // temporary then lives until the end of that statement, so whatever the frame answers
    // afterwards has to come from its own data.
    auto result = TS_Stavix::CreateRoot<TSClass_SQResult>();
    result->MakeResultFromObjectIDs(u"Demo", ids);
    return result;
  }
};

TEST_F(ObjectFrameBinding, TheMasterFrameQueryBindsTheRequestedObjects) {
  auto doc = NewDocument(true);
  auto* single = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  auto* multi = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, u"M");
  TSO_PortalData request;
  // Location 2 is named first on purpose: the single-object frame must take the first requested
  // id, not the lowest number, and the multi-object frame must keep the order of the request.
  request.ObjectIDs = {u"DEMO010002???000", u"DEMO010001???000"};
  single->DATA_ExecuteMasterFrameQuery(db_, &request);
  multi->DATA_ExecuteMasterFrameQuery(db_, &request);

  EXPECT_EQ(single->ConnectionType(), SLSCon_Link);
  EXPECT_EQ(single->FrameParams()->LocationID(), 2);
  EXPECT_EQ(single->FrameParams()->INVID(), u"");
  ASSERT_NE(single->GetFirstFrameObject(), nullptr);
  EXPECT_EQ(single->GetFirstFrameObject()->ObjectID(), 2);
  EXPECT_EQ(single->GetGroupProject(), project_);
  EXPECT_EQ(single->GetGroupDataBase(), db_);

  EXPECT_EQ(multi->GetMFrameObjectCount(), 2);
  ASSERT_NE(multi->CheckLoadFrameObject(1), nullptr);
  // CheckLoadFrameObject counts from 0, unlike GetMFrameObjectName, where 0 means all objects.
  // Index 1 is thus the second requested id, DEMO010001, and index 2 is past the end and gives
  // null.
  EXPECT_EQ(multi->CheckLoadFrameObject(1)->ObjectID(), 1);
  EXPECT_EQ(multi->CheckLoadFrameObject(2), nullptr);

  // without objects and frame queries the frames take the database
  TSO_PortalData none;
  single->DATA_ExecuteMasterFrameQuery(db_, &none);
  EXPECT_EQ(single->ConnectionType(), SLSCon_Database);
  EXPECT_EQ(single->FrameParams()->ProjectParams()->PrjDatabaseName(), u"Demo");
  EXPECT_TRUE(single->HasData());

  // a malformed object id is refused
  TSO_PortalData bad;
  // The apostrophe makes the id malformed. The frame must answer with an exception and not treat
  // the request like the empty one before it, which binds the database.
  bad.ObjectIDs = {u"DEMO01'1"};
  EXPECT_THROW(single->DATA_ExecuteMasterFrameQuery(db_, &bad), EStavixError);
}

TEST_F(ObjectFrameBinding, APortalRequestBindsTheFramesOfALayout) {
  struct Case {
    const char* name;
    std::vector<String> ids;
    bool multiBound;
    TSL_SFrameConType single;
    int multiObjects;
  } cases[] = {
      {"objects", {u"DEMO010001???000", u"DEMO010002???000"}, true, SLSCon_Link, 2},
      {"no objects", {}, false, SLSCon_Database, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = NewDocument(true);
    auto* single = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
    auto* multi = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, u"M");
    TGraphicPortal portal(*doc);
    TSO_PortalData request;
    request.DataBase = u"Demo";
    request.ObjectIDs = c.ids;
    // The return value says whether the multi-object frame was bound to objects, not whether the
    // call succeeded. In the second row it is false, yet the single-object frame has been bound to
    // the database.
    EXPECT_EQ(portal.PORTAL_DataToLayout(request), c.multiBound);
    EXPECT_EQ(single->ConnectionType(), c.single);
    EXPECT_EQ(multi->GetMFrameObjectCount(), c.multiObjects);
  }
}

TEST_F(ObjectFrameBinding, AnUnknownDatabaseFailsWithoutShowingTheLogin) {
  auto doc = NewDocument(true);
  AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  TGraphicPortal portal(*doc);
  TSO_PortalData request;
  request.DataBase = u"Nowhere";
  request.UserName = u"frameuser";
  request.Password = u"s3cret-word";
  request.ObjectIDs = {u"DEMO010001???000"};
  // Both kinds of call are tried because they take different paths when a database is not found: a
  // client call gives up at once, the other one refreshes the configuration and tries again. Each
  // must end in the same kind of error.
  for (bool client : {false, true}) {
    request.ClientCall = client;
    try {
      portal.PORTAL_DataToLayout(request);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      // Joins the lines of the error before searching, so the password would be found in whichever
      // line it appeared. The database name, in contrast, has to be there.
      std::string text;
      for (const String& line : e.Errors()) text += ToUtf8(line) + "\n";
      EXPECT_NE(text.find("Nowhere"), std::string::npos) << text;
      EXPECT_EQ(text.find("s3cret-word"), std::string::npos) << text;
    }
  }
}

TEST_F(ObjectFrameBinding, TheCommonElevationShiftsLowerObjects) {
  // The common elevation is the highest among the objects the members use: max(102.5, 98.0) =
  // 102.5 for both, 98.0 when only the second is used. A user start elevation replaces it with
  // 110.0. Without a usable number, or with alignment off, the frame answers false and its maximum
  // stays 0.
  struct Case {
    const char* name;
    bool align, userStart;
    std::vector<int32_t> used;
    bool answer;
    double elevation;
  } cases[] = {
      {"both used", true, false, {1, 2}, true, 102.5},
      {"all objects", true, false, {0}, true, 102.5},
      {"only the second", true, false, {2}, true, 98.0},
      {"user start elevation", true, true, {1, 2}, true, 110.0},
      {"numbers beyond the list", true, false, {3, 7}, false, 0.0},
      {"not aligned", false, false, {1, 2}, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = NewDocument(false);
    auto* multi = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, u"M");
    TS_Stavix* elevation = multi->FrameProperties()->FrameElevation();
    ASSERT_NE(elevation, nullptr);
    elevation->SetPVBoolean(1, c.align);
    elevation->SetPVBoolean(2, c.userStart);
    elevation->SetPVReal(3, 110.0);
    auto* member = AddTestElement<FrameTestMember>(*multi->GroupObjects(), 14, u"Log", 1);
    member->Used = c.used;
    auto result = Result({u"DEMO010001???000", u"DEMO010002???000"});
    multi->DATA_DataFromSQResult(result.get(), nullptr, nullptr, 0, false);
    double common = -1;
    EXPECT_EQ(multi->MFrameElevation(common), c.answer);
    if (c.answer) {
      EXPECT_DOUBLE_EQ(common, c.elevation);
    }
    // With a user start elevation the answer comes from property 3, so MaxElevation is left
    // unchecked in that row; in the others it has to agree with the expected value.
    if (!c.userStart) {
      EXPECT_DOUBLE_EQ(multi->MaxElevation, c.elevation);
    }
  }

  // the shift of a member showing the second object
  auto doc = NewDocument(false);
  auto* multi = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, u"M");
  multi->FrameProperties()->FrameElevation()->SetPVBoolean(1, true);
  AddTestElement<FrameTestMember>(*multi->GroupObjects(), 14, u"Log", 1)->Used = {1, 2};
  multi->DATA_DataFromSQResult(Result({u"DEMO010001???000", u"DEMO010002???000"}).get(), nullptr, nullptr, 0, false);
  double common = 0;
  ASSERT_TRUE(multi->MFrameElevation(common));
  // Index 1 is the second object, at 98.0, and the common elevation is 102.5, which leaves a shift
  // of 4.5.
  EXPECT_DOUBLE_EQ(common - multi->CheckLoadFrameObject(1)->Elevation(), 4.5);
}

TEST_F(ObjectFrameBinding, AppendingReplacesTheListAndKeepsTheBinding) {
  auto doc = NewDocument(false);
  auto* multi = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, u"M");
  multi->DATA_DataFromSQResult(Result({u"DEMO010001???000"}).get(), nullptr, nullptr, 0, false);
  // Called for its effect as well: it loads borehole one and so fills the cache that the last
  // check looks into after the list has been replaced.
  ASSERT_NE(multi->CheckLoadFrameObject(0), nullptr);
  // The fourth argument is 1 here and 0 above; 1 asks for appending. The list holds borehole one
  // and the new result holds two and one, so a count of 2 instead of 3 shows that borehole one is
  // not listed twice.
  multi->DATA_DataFromSQResult(Result({u"DEMO010002???000", u"DEMO010001???000"}).get(), nullptr, nullptr, 1, false);
  EXPECT_EQ(multi->GetMFrameObjectCount(), 2);
  // the object loaded before is still cached
  EXPECT_EQ(multi->LoadedSVs()->FindLStavixObject(u"DEMO010001")->ObjectID(), 1);
}

TEST_F(ObjectFrameBinding, AQueryResultIsDistributedOverTheSingleObjectFrames) {
  for (int32_t i = 3; i <= 7; ++i) SaveLocation(i, u"100", u"Borehole " + IntToStr(i));
  auto doc = NewDocument(true);
  std::vector<TSClass_SObjectFrame*> frames;
  for (int i = 0; i < 3; ++i) frames.push_back(AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, String()));
  auto result = TS_Stavix::CreateRoot<TSClass_SQResult>();
  std::vector<String> ids;
  for (int32_t i = 1; i <= 7; ++i) ids.push_back(LocationINVID(i).substr(0, 10) + u"???000");
  result->MakeResultFromObjectIDs(u"Demo", ids);
  for (int i = 0; i < 7; ++i) result->GetObjects()->Object(i)->SetVisName(u"B" + IntToStr(i + 1));
  TLayoutQueryResult objects(*result);

  // The number 3 is the zero-based index of the first object to show. Three frames take objects 3,
  // 4 and 5, which are named B4 to B6. Seven objects on three frames need 3 pages, and index 3
  // begins the second of them.
  EXPECT_EQ(doc->AssignSOMObjects(nullptr, objects, nullptr, 3, false), u"+B4+B5+B6");
  const TSL_PageInformation& info = doc->GetGraphicPageClass()->PageInformation;
  EXPECT_EQ(info.Tiled_MaxPageCount, 3);
  EXPECT_EQ(info.Tiled_CurrentPage, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[size_t(i)]->ConnectionType(), SLSCon_Link);
    EXPECT_EQ(frames[size_t(i)]->FrameParams()->LocationID(), 4 + i);
  }
  // the last page leaves the frames without an object empty
  EXPECT_EQ(doc->AssignSOMObjects(nullptr, objects, nullptr, 6, false), u"+B7");
  EXPECT_EQ(frames[1]->ConnectionType(), SLSCon_Empty);
  EXPECT_EQ(frames[2]->GetGroupObjectCount(), 0);
}

TEST_F(ObjectFrameBinding, OneLocationInALayout) {
  const String withFrame = FromUtf8(folder_ + "/frame.SLO");
  const String withoutFrame = FromUtf8(folder_ + "/plain.SLO");
  {
    auto doc = NewDocument(true);
    // Two layout files are written, identical except that the second has no single-object frame.
    // The block ends the life of the first document before its file is loaded into another one.
    AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
    doc->SaveToFile(withFrame);
    NewDocument(true)->SaveToFile(withoutFrame);
  }
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  int32_t pages = 0;
  const Bytes png = GetImage(*doc, *project_, 2, u"V1", withFrame, String(), 11, 200, 70, 0, 1, pages);
  EXPECT_EQ(pages, 1);
  // The PNG signature is 8 bytes long and carries the letters PNG from index 1. The size check
  // comes first and is an ASSERT, so the index below cannot run past an empty result.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  auto* frame = FirstFrameOf<TSClass_SObjectFrame>(*doc);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ConnectionType(), SLSCon_Link);
  EXPECT_EQ(frame->GetFirstFrameObject()->ObjectID(), 2);
  EXPECT_EQ(doc->COM_SVVersionName(), u"V1");

  auto plain = TS_Stavix::CreateRoot<TSClass_Graphic>();
  try {
    // The layout has no frame that could take the location, so the call has to fail with exactly
    // this error number instead of returning a page without data.
    GetImageGraph(*plain, *project_, 2, String(), withoutFrame, 0);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 2546);
  }
}

}  // namespace stavix::frametest

namespace stavix::frametest {

TEST_F(ObjectFrameBinding, ADatabaseConfiguredAfterStartIsFoundOnTheRetry) {
  const std::string late = folder_ + "/late.db";
  // Creates the database file and releases the returned object at once, so the file is not held
  // open when the registry later connects to it under the name Late.
  prjtest::NewProjectDatabase(late).reset();
  // The file is overwritten as a whole, so the Demo entry is written again next to the new one.
  // The stream is a temporary: it is flushed and closed at the end of the statement, before the
  // request reads the configuration.
  std::ofstream(folder_ + "/STAVIX.INI") << "[SystemDataBases]\n1=Demo\n2=Late\n"
                                         << "[Demo]\nFireDACConnection=DriverID=SQLite;Database=" << folder_
                                         << "/demo.db\n"
                                         << "[Late]\nFireDACConnection=DriverID=SQLite;Database=" << late << "\n";
  auto doc = NewDocument(true);
  auto* single = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  TGraphicPortal portal(*doc);
  TSO_PortalData request;
  request.DataBase = u"Late";
  request.ClientCall = true;  // a client call neither refreshes nor retries
  EXPECT_THROW(portal.PORTAL_DataToLayout(request), EStavixError);
  request.ClientCall = false;
  // False only says that no multi-object frame was bound, since the request names no objects. That
  // the database was found on the retry is shown by the absence of an exception and by the two
  // checks that follow.
  EXPECT_FALSE(portal.PORTAL_DataToLayout(request));
  EXPECT_EQ(single->ConnectionType(), SLSCon_Database);
  EXPECT_EQ(single->FrameParams()->ProjectParams()->PrjDatabaseName(), u"Late");
}

}  // namespace stavix::frametest

namespace stavix::frametest {

TEST_F(ObjectFrameBinding, AFreeGraphicCarriesTheObjectOfAFrameBoundToData) {
  auto doc = NewDocument(false);
  auto* single = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  // Unlike LinkSettings, this loads the object of location 2 into the frame. That loaded object is
  // what the free graphic can write into the stream, so it has to be there before the document is
  // stored.
  single->SetNewSV(SLSCon_Data, project_, 2, nullptr, nullptr, String(), false, true);
  ASSERT_NE(single->GetFirstFrameObject(), nullptr);
  auto back = StoredAndReloaded(*doc);
  // the database is gone: the object comes from the file
  FreeStavixApplication();
  auto* frame = FirstFrameOf<TSClass_SObjectFrame>(*back);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ConnectionType(), SLSCon_Data);
  ASSERT_NE(frame->GetFirstFrameObject(), nullptr);
  EXPECT_EQ(frame->GetFirstFrameObject()->ObjectID(), 2);
  EXPECT_EQ(frame->GetFirstFrameObject()->GENDATA_GetFieldContent(u"LONGNAME"), u"Borehole two");
  // a layout never stores the object
  doc->SetIsLayout(true);
  // The reloaded document is a temporary that lives until the end of this statement, so the frame
  // may be used only inside it. The frame in memory still has its object; only the stored copy
  // comes back without one.
  EXPECT_EQ(FirstFrameOf<TSClass_SObjectFrame>(*StoredAndReloaded(*doc))->GetFirstFrameObject(), nullptr);
}

TEST_F(ObjectFrameBinding, TheFramesOfALayoutGiveItsDatabaseQueriesAndLinkCheck) {
  auto doc = NewDocument(true);
  doc->GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(true);
  TGraphicPortal portal(*doc);
  TPortalDatabaseLogin login;
  String protocol;
  // A plain group has no database: the layout has none and the check stops.
  AddTestElement<TSClass_GraphicGroup>(*doc->GraphicObjects(), SLOT_EGroup, u"G", 1);
  EXPECT_FALSE(portal.PORTAL_ClientGetDBFromLayout(login));
  portal.PORTAL_CheckGraphic(protocol);
  EXPECT_EQ(protocol, u"- " + GetMessage(1582));

  // A multi-object frame without binding, then a single-object frame with
  // two frame queries, bound to the database: the first frame with a
  // database answers the login.
  auto* multi = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, u"M");
  // This frame stands before the single-object frame in the document but is not bound, so the
  // login has to come from the later one. Its query Wells must not turn up among the frame query
  // names either.
  multi->FrameQueries()->AddQuery()->SetName(u"Wells");
  auto* single = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  single->FrameQueries()->AddQuery()->SetName(u"Master");
  single->FrameQueries()->AddQuery()->SetName(u"Unused");
  // The login is set on the database object itself, so finding the same values in the login and in
  // the link request proves that they were taken from there.
  db_->SetUserName(u"reader");
  db_->SetPassword(u"pw-of-reader");
  TSO_PortalData none;
  single->DATA_ExecuteMasterFrameQuery(db_, &none);
  ASSERT_TRUE(portal.PORTAL_ClientGetDBFromLayout(login));
  EXPECT_EQ(login.Name, u"Demo");
  EXPECT_EQ(login.UserName, u"reader");
  EXPECT_EQ(login.Password, u"pw-of-reader");

  // The single-object frame's queries come first.
  std::vector<String> names;
  portal.PORTAL_GetFrameQueryNames(names);
  EXPECT_EQ(names, (std::vector<String>{u"Master", u"Unused"}));

  // The check asks every top-level frame: the unused second query is reported.
  protocol.clear();
  portal.PORTAL_CheckGraphic(protocol);
  // Each finding is a line that ends in CR LF, while the message for a layout without a database,
  // checked earlier, has no line end. The first query, Master, is the one the frame works with and
  // is not reported.
  EXPECT_EQ(protocol, u"- " + GetMessageFmt(1567, {String(u"-> Unused")}) + u"\r\n");

  // A prepared link request of the layout carries the login of its database.
  TSClass_LinkMapItem* item = portal.LinkMapItems().AddItem(0, 0, 1, 1);
  item->SetStavixServiceAction(u"/showdocument?");
  item->SetURLParams(u"DOCUMENT=a.pdf");
  TSO_LinkJumpItem jump;
  portal.PORTAL_ClientPrepareRequest(*item, jump);
  // Compares whole lines and ignores their position, so further parameters or another order in the
  // request do not disturb the checks.
  const auto has = [&jump](const String& line) {
    return std::find(jump.RequestParams.begin(), jump.RequestParams.end(), line) != jump.RequestParams.end();
  };
  EXPECT_TRUE(has(u"Name=Demo"));
  EXPECT_TRUE(has(u"Username=reader"));
  EXPECT_TRUE(has(u"Password=pw-of-reader"));
}

}  // namespace stavix::frametest

// ----------------------------------------------------------------------------- object-manager nodes

#include "core/TSE_ViewHandlers.h"
#include "objecttree/TSOMDB_MesNodes.h"
#include "objecttree/TSOMDB_ObjectNodes.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TS_DataEditNodeInfo.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/PJO_PrjDefs.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQSystemQueries.h"

namespace stavix::frametest {

// A database node and a project node as the database area builds them: the
// object nodes below them ask only for the database and the project.
class FrameTestDatabaseNode : public TSOM_Elementar {
  STAVIX_CLASS(FrameTestDatabaseNode, TSOM_Elementar)
 public:
  // Borrowed from the registry and set by the fixture before a node is expanded. The node does not
  // delete it, so the nodes must be gone before the registry is.
  TPJO_Database* Db = nullptr;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Database; }
  TPJO_Database* NodeSDODatabase() const override { return Db; }
  String GetUserClassName() const override { return u"Demo"; }
  // removes the object nodes of the deleted object, as the database node does
  void NodeObjectWasDeleted(const String& prjId, int32_t locId) override { Remove(*this, prjId, locId); }
  static void Remove(TS_Stavix& node, const String& prjId, int32_t locId) {
    // Runs backwards, because removing a child moves the later ones down by one; a forward loop
    // would skip the sibling behind a removed node.
    for (int i = node.Count() - 1; i >= 0; --i) {
      TS_Stavix* child = node.ObjectAt(i);
      if (!child || !child->Is<TSOM_Elementar>()) continue;
      auto* element = static_cast<TSOM_Elementar*>(child);
      // A matching node goes together with what hangs below it and must not be touched again
      // afterwards. Only nodes that do not match are searched further, so the object is found
      // below each query that lists it.
      if (element->NodeKind() == TSOMNodeKind::Object && element->PRJ_ID() == prjId && element->LOC_ID() == locId)
        node.TreeViewUI_RemoveChildNode(element);
      else
        Remove(*element, prjId, locId);
    }
  }
};
STAVIX_IMPLEMENT_CLASS(FrameTestDatabaseNode, TSOM_Elementar)

class FrameTestProjectNode : public TSOM_Elementar {
  STAVIX_CLASS(FrameTestProjectNode, TSOM_Elementar)
 public:
  // Null until the fixture fills it. The getters below allow for that: they return null or an
  // empty string until then.
  StavixPtr<TSClass_ProjectParams> Params;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Project; }
  TSClass_ProjectParams* GetProjectParams() const override { return Params.get(); }
  String GetQueryTemplateObjectID() const override { return Params ? Params->PrjID() : String(); }
  String GetUserClassName() const override { return Params ? Params->PrjID() : String(); }
};
STAVIX_IMPLEMENT_CLASS(FrameTestProjectNode, TSOM_Elementar)

class ObjectFrameNodes : public ObjectFrameBinding {
 protected:
  void SetUp() override {
    // the project's default queries as the service builds them
    RegisterQuerySystemQueryServices();
    // Runs after the default-query services are registered and before any node is built, because
    // the nodes take db_ and project_ from it.
    ObjectFrameBinding::SetUp();
    AddObjectTreeClasses();
    SaveLocation(3, u"99.0", u"Borehole three");
    root_ = TS_Stavix::CreateRoot<FrameTestDatabaseNode>();
    root_->Db = db_;
    root_->TreeViewUI_AddRootClassNode(&view_);
    // Each level is built in two steps: the collection takes the new node and owns it, then the
    // tree view is told about it below its parent. The parent has to be in the view first, which
    // is why the root is added before everything else.
    project_node_ = static_cast<FrameTestProjectNode*>(
        root_->AddClassToCollection(FrameTestProjectNode::StaticClassInfo()));
    project_node_->Params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    // Copies the project's parameters into an object of the node's own, so the node does not share
    // the one that the project holds.
    project_node_->Params->AssignClass(project_->ProjectParams());
    root_->TreeViewUI_AddChildNode(project_node_, root_.get());
    objects_ = static_cast<TSOMDB_Objects*>(project_node_->AddClassToCollection(TSOMDB_Objects::StaticClassInfo()));
    project_node_->TreeViewUI_AddChildNode(objects_, project_node_);
  }

  // The all-objects query node of DEMO01, expanded.
  TSOM_Elementar* AllObjects() {
    // Expanding the objects node creates the query nodes, so it must come before the search. The
    // empty descriptor finds the query over all objects. The checks are EXPECTs because an ASSERT
    // cannot leave a function that returns a value; callers test the returned pointer themselves.
    EXPECT_TRUE(objects_->ExpandNode());
    TSOM_Elementar* node = objects_->GetDescLocQuery(String());
    EXPECT_NE(node, nullptr);
    if (node) EXPECT_TRUE(node->ExpandNode());
    return node;
  }

  // The nodes go before the registry whose project definitions they hold.
  void TearDown() override {
    root_.reset();
    ObjectFrameBinding::TearDown();
  }

  static std::vector<TSOM_Elementar*> ChildrenOf(const TS_Stavix& node) {
    std::vector<TSOM_Elementar*> list;
    // Returns direct children only, in collection order. Items can also hold entries that are not
    // objects or not tree nodes; IsObject is asked first because the cast to TS_Stavix is valid
    // only after it.
    for (TS_Object* item : node.Items())
      if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<TSOM_Elementar>())
        list.push_back(static_cast<TSOM_Elementar*>(item));
    return list;
  }

  // Declared before root_, so it is destroyed after it: the nodes refer to this view while they
  // exist.
  TSE_MemoryTreeViewHandler view_;
  StavixPtr<FrameTestDatabaseNode> root_;
  // Owned by the collections below root_, as is objects_; both pointers are invalid once TearDown
  // has reset root_.
  FrameTestProjectNode* project_node_ = nullptr;
  TSOMDB_Objects* objects_ = nullptr;
};

TEST_F(ObjectFrameNodes, TheAllObjectsQueryListsTheBoreholesInTheTreeView) {
  TSOM_Elementar* all = AllObjects();
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(objects_->GetUserClassName(), GetMessage(2330));
  EXPECT_EQ(all->GetClassImageIndex(), 222);  // a default query of the project, not configured
  EXPECT_EQ(all->GetHint(), u"3 " + GetMessage(2330));
  const std::vector<TSOM_Elementar*> objects = ChildrenOf(*all);
  ASSERT_EQ(objects.size(), 3u);
  // the tree view shows the same captions in the same order
  TSE_TreeNode* shown = all->TreeViewUI_TreeNode();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->Children.size(), 3u);
  // in the query's order: by name
  const int expectedLocations[] = {1, 3, 2};
  // By long name, "Borehole one" comes before "Borehole three" and that before "Borehole two",
  // which gives the locations 1, 3, 2. Other tests pick their borehole by this position: at(1) is
  // borehole three.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(objects[i]->LOC_ID(), expectedLocations[i]);
    EXPECT_EQ(objects[i]->PRJ_ID(), u"DEMO01");
    EXPECT_EQ(shown->Children[i]->Caption, objects[i]->GetUserClassName());
    EXPECT_FALSE(objects[i]->GetUserClassName().empty());
  }
  EXPECT_EQ(objects[0]->INV_ID(), LocationINVID(1));
  EXPECT_EQ(objects[0]->INV_TYPE(), u"LOC");
  auto* query = static_cast<TSOMDB_ObjectQuery*>(all);
  EXPECT_EQ(query->GetLocationNode(u"DEMO01", 2), objects[2]);
  // The project id is compared with its case, so the lower-case form finds no node.
  EXPECT_EQ(query->GetLocationNode(u"demo01", 2), nullptr);
}

TEST_F(ObjectFrameNodes, TheSingleFrameBindsToTheNodeOfABorehole) {
  TSOM_Elementar* all = AllObjects();
  ASSERT_NE(all, nullptr);
  auto doc = NewDocument(true);
  auto* single = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  // The qualified name picks the group's function and turns off virtual dispatch for this call, so
  // the test enters through the group and not through a function of the same name in the frame
  // class.
  single->TSClass_GraphicGroup::DATA_DataFromSOM(ChildrenOf(*all).at(0), 0);
  EXPECT_EQ(single->ConnectionType(), SLSCon_Link);
  EXPECT_EQ(single->FrameParams()->LocationID(), 1);
  EXPECT_EQ(single->FrameParams()->INVID(), u"");
  EXPECT_EQ(single->GetGroupProject(), project_);
  ASSERT_NE(single->GetFirstFrameObject(), nullptr);
  EXPECT_EQ(single->GetFirstFrameObject()->ObjectID(), 1);

  // a project node binds only a frame that links projects
  single->FrameParams()->ObjectFrameLinkOptions()->SetLinkProject(false);
  single->TSClass_GraphicGroup::DATA_DataFromSOM(project_node_, 0);
  EXPECT_EQ(single->ConnectionType(), SLSCon_Empty);
  single->FrameParams()->ObjectFrameLinkOptions()->SetLinkProject(true);
  single->TSClass_GraphicGroup::DATA_DataFromSOM(project_node_, 0);
  EXPECT_EQ(single->ConnectionType(), SLSCon_Project);
  EXPECT_EQ(single->FrameParams()->ProjectParams()->PrjID(), u"DEMO01");
  EXPECT_EQ(single->FrameParams()->ProjectParams()->PrjDatabaseName(), u"Demo");

  // joining moves the frame to the node's borehole and drops the portal's service query
  doc->LinkMapItems().ServiceQuery = u"LOCQ";
  single->JoinedObjectFromSOM(ChildrenOf(*all).at(1));  // borehole three
  EXPECT_EQ(single->ConnectionType(), SLSCon_Link);
  EXPECT_EQ(single->FrameParams()->LocationID(), 3);
  EXPECT_TRUE(single->HasJoinedLoc(u"DEMO01", 3));
  EXPECT_EQ(doc->LinkMapItems().ServiceQuery, u"");
  doc->LinkMapItems().ServiceQuery = u"LOCQ";
  single->JoinedObjectFromSOM(project_node_);  // an accepted project node
  EXPECT_EQ(single->ConnectionType(), SLSCon_Project);
  EXPECT_EQ(doc->LinkMapItems().ServiceQuery, u"");
}

TEST_F(ObjectFrameNodes, TheDocumentReloadsTheFramesJoinedToANode) {
  TSOM_Elementar* all = AllObjects();
  ASSERT_NE(all, nullptr);
  const std::vector<TSOM_Elementar*> nodes = ChildrenOf(*all);  // boreholes 1, 3, 2
  auto doc = NewDocument(true);
  auto* first = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S1");
  auto* second = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S2");
  auto* other = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S3");
  first->JoinedObjectFromSOM(nodes.at(0));
  second->JoinedObjectFromSOM(nodes.at(0));
  // Index 2 in the list is borehole two, so boreholes 1 and 2 are joined while 3 is not, as the
  // checks below expect.
  other->JoinedObjectFromSOM(nodes.at(2));
  EXPECT_TRUE(doc->HasJoinedLoc(u"DEMO01", 1));
  EXPECT_TRUE(doc->HasJoinedLoc(u"DEMO01", 2));
  EXPECT_FALSE(doc->HasJoinedLoc(u"DEMO01", 3));
  EXPECT_FALSE(doc->HasJoinedLoc(u"OTHER1", 1));

  // in-memory changes of the loaded objects
  for (TSClass_SObjectFrame* f : {first, second, other})
    f->GetFirstFrameObject()->GENDATA_SetFieldContent(u"LONGNAME", u"changed", true, false);
  doc->UpdateJoinedObjectFromSOM(project_node_);  // not a location: nothing
  EXPECT_EQ(first->GetFirstFrameObject()->GENDATA_GetLongName(), u"changed");
  doc->UpdateJoinedObjectFromSOM(nodes.at(0));
  EXPECT_EQ(first->GetFirstFrameObject()->GENDATA_GetLongName(), u"Borehole one");
  EXPECT_EQ(second->GetFirstFrameObject()->GENDATA_GetLongName(), u"Borehole one");
  // This frame shows borehole two, so reloading for the node of borehole one must not discard its
  // changed name.
  EXPECT_EQ(other->GetFirstFrameObject()->GENDATA_GetLongName(), u"changed");
}

// A frame whose picture took the map, and every frame after it, reload their
// data from the node with all link kinds allowed; frames before it keep theirs.
TEST_F(ObjectFrameNodes, FramesFromTheFirstThatTookAMapReloadFromTheNode) {
  auto doc = NewDocument(true);
  std::vector<TSClass_SObjectFrame*> frames;
  std::vector<FrameTestMember*> pictures;
  for (const char16_t* name : {u"S1", u"S2", u"S3"}) {
    auto* frame = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, name);
    frame->FrameParams()->ObjectFrameLinkOptions()->SetLinkProject(false);  // a project node binds nothing
    frames.push_back(frame);
    // What decides whether a member is offered the map is its kind, SLOT_EVarPict, not its class:
    // the text member below is of the same class and is passed over.
    pictures.push_back(AddTestElement<FrameTestMember>(*frame->GroupObjects(), SLOT_EVarPict, u"P", 1));
  }
  auto* notAPicture = AddTestElement<FrameTestMember>(*frames[0]->GroupObjects(), SLOT_ESCText, u"T", 1);
  notAPicture->TakesMap = true;  // never offered the map

  TADCObject map;
  map.ADC_ID = 42;
  map.ADC_NAME = u"Survey";
  EXPECT_FALSE(doc->EGIS_AssignMap(project_node_, map, TADC_TreeEntryType::AdcTet_Project));
  for (TSClass_SObjectFrame* f : frames) EXPECT_EQ(f->ConnectionType(), SLSCon_Empty);
  EXPECT_EQ(notAPicture->MapOffers, 0);

  pictures[1]->TakesMap = true;
  EXPECT_TRUE(doc->EGIS_AssignMap(project_node_, map, TADC_TreeEntryType::AdcTet_Project));
  // Two calls, two offers for each picture: the pictures behind the first one that takes the map
  // are still asked, and so is the one before it.
  for (FrameTestMember* p : pictures) EXPECT_EQ(p->MapOffers, 2);
  EXPECT_EQ(frames[0]->ConnectionType(), SLSCon_Empty);
  // Their options still forbid project links, and yet they are bound to the project, because the
  // reload after a taken map allows all link kinds. Frame S3 is included although its own picture
  // refused the map.
  for (TSClass_SObjectFrame* f : {frames[1], frames[2]}) {
    EXPECT_EQ(f->ConnectionType(), SLSCon_Project) << ToUtf8(f->Basic()->ElementName());
    EXPECT_EQ(f->FrameParams()->ProjectParams()->PrjID(), u"DEMO01");
  }
}

TEST_F(ObjectFrameBinding, ChangedDocumentsRecalculateTheDocumentOnlyWhenAFrameShowsThem) {
  auto doc = NewDocument(true);
  auto* frame = AddFrame<TSClass_SObjectFrame>(*doc, SLOT_SObjectFrame, u"S");
  auto* picture = AddTestElement<FrameTestMember>(*frame->GroupObjects(), SLOT_EVarPict, u"P", 1);
  auto* text = AddTestElement<FrameTestMember>(*frame->GroupObjects(), SLOT_ESCText, u"T", 1);
  text->DocumentsChanged = true;  // not a picture: never asked
  struct Editor : IGraphicEditorNotify {
    void EditorMessage(const TGraphicEditorMessage&) override {}
    void EditorShowMessage(const String&, const String&) override {}
  } editor;
  // The stub ignores what it receives; the test reads the messages the document has posted. It is
  // a local object that is destroyed before doc, so it has to be detached again at the end.
  doc->AttachEditor(&editor);
  EXPECT_FALSE(doc->ADCDataChanged(db_));
  EXPECT_EQ(picture->DocumentChecks, 1);
  EXPECT_EQ(text->DocumentChecks, 0);
  EXPECT_TRUE(doc->PostedEditorMessages.empty());
  picture->DocumentsChanged = true;
  EXPECT_TRUE(doc->ADCDataChanged(db_));
  ASSERT_FALSE(doc->PostedEditorMessages.empty());
  EXPECT_EQ(doc->PostedEditorMessages.back(), (TGraphicEditorMessage{gec_SignPreview, 1}));
  doc->AttachEditor(nullptr);
}

TEST_F(ObjectFrameNodes, TheMultiFrameTakesTheObjectsOfAQueryNode) {
  TSOM_Elementar* all = AllObjects();
  ASSERT_NE(all, nullptr);
  auto doc = NewDocument(true);
  auto* multi = AddFrame<TSClass_MObjectFrame>(*doc, SLOT_MObjectFrame, u"M");
  // The qualified call enters through the group's function, as in the single-frame test. The last
  // argument 0 replaces the list and 1 appends to it.
  multi->TSClass_GraphicGroup::DATA_DataFromSOM(all, 0);
  EXPECT_EQ(multi->GetMFrameObjectCount(), 3);
  EXPECT_EQ(multi->ConnectionType(), SLMCon_ResultObjects);
  // appending one object node of those keeps three
  multi->TSClass_GraphicGroup::DATA_DataFromSOM(ChildrenOf(*all).at(1), 1);
  EXPECT_EQ(multi->GetMFrameObjectCount(), 3);
  // a single object node replaces the list
  multi->TSClass_GraphicGroup::DATA_DataFromSOM(ChildrenOf(*all).at(1), 0);
  EXPECT_EQ(multi->GetMFrameObjectCount(), 1);
  // the project node binds a frame that links projects and adds no objects
  multi->FrameParams()->ObjectFrameLinkOptions()->SetLinkProject(true);
  // Binding the project also empties the object list, so the one object taken from the node before
  // does not stay behind under the new connection type.
  multi->TSClass_GraphicGroup::DATA_DataFromSOM(project_node_, 0);
  EXPECT_EQ(multi->ConnectionType(), SLMCon_Project);
  EXPECT_EQ(multi->GetMFrameObjectCount(), 0);
}

TEST_F(ObjectFrameNodes, ObjectNodesKnowTheirDocumentIdentifiersAndListSelection) {
  TSOM_Elementar* all = AllObjects();
  ASSERT_NE(all, nullptr);
  auto* object = static_cast<TSOMDB_Object*>(ChildrenOf(*all).at(0));
  struct Case {
    const char16_t* invid;
    bool expected;
  };
  // Project, location and type have to match including their case. Of the three endings tried, 000
  // and the letters ABC are accepted, while the number 001 is refused.
  for (const Case& c : std::vector<Case>{{u"DEMO010001BOR000", true},
                                         {u"DEMO010001BORABC", true},
                                         {u"DEMO010001BOR001", false},
                                         {u"DEMO010002BOR000", false},
                                         {u"demo010001BOR000", false}})
    EXPECT_EQ(object->IsADCINVID(c.invid), c.expected) << ToUtf8(c.invid);

  std::vector<std::pair<String, TSClass_SQResultObject*>> items;
  auto* query = static_cast<TSOMDB_ObjectQuery*>(all);
  // The return value is the position in the list to preselect. The query's order is 1, 3, 2, so
  // location 2 is at index 2; a location that is not listed gives -1.
  EXPECT_EQ(query->FillListBox(items, u"DEMO01", 2), 2);
  EXPECT_EQ(items.size(), 3u);
  items.clear();
  EXPECT_EQ(query->FillListBox(items, u"DEMO01", 9), -1);
}

TEST_F(ObjectFrameNodes, AMeasurementQueryListsItsPreSelectionsAfterItsPoints) {
  // a measurement group (never executed as SQL) with two pre-selections
  auto* def = new TPJO_PrjDefObj();  // owned by the query node
  def->Obj_Free = true;
  def->Obj_Ident = 5;
  def->Obj_Name = u"Wells";
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->SetQueryName(u"Wells");
  query->SetQueryResultType(TSQ_QueryResultType::sqqrt_mes);
  query->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  query->QuerySelections()->AddPreSelection()->SetSelectionName(u"Winter");
  query->QuerySelections()->AddPreSelection()->SetSelectionName(u"Summer");
  // After the move the local pointer is empty, so the name, the types and both selections have to
  // be set before this line.
  def->Obj_TSData = std::move(query);
  auto* points = static_cast<TSOMDB_MesPoints*>(
      project_node_->AddClassToCollection(TSOMDB_MesPoints::StaticClassInfo()));
  project_node_->TreeViewUI_AddChildNode(points, project_node_);
  // The query node takes over def here. The raw pointer may still be compared at the end of the
  // test because the node, and with it the definition, lives until TearDown.
  TSOM_Elementar* node = points->AddMesQueryKnoten(def, -1);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetClassImageIndex(), 193);  // a stored group
  // an empty descriptor finds the query without descriptor
  EXPECT_EQ(points->GetDescMesQuery(String()), node);
  EXPECT_EQ(points->GetDescMesQuery(u"GWM"), nullptr);
  EXPECT_TRUE(node->ExpandNode());
  const std::vector<TSOM_Elementar*> children = ChildrenOf(*node);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0]->GetUserClassName(), u"Winter");
  EXPECT_EQ(children[1]->GetUserClassName(), u"Summer");
  ASSERT_EQ(node->TreeViewUI_TreeNode()->Children.size(), 2u);
  EXPECT_EQ(node->TreeViewUI_TreeNode()->Children[1]->Caption, u"Summer");
  // The hint counts measuring points, not child nodes: it says 0 although the two pre-selections
  // hang below the node.
  EXPECT_EQ(node->GetHint(), u"0 " + GetMessage(2379));
  // the selections answer with their query node's definition
  EXPECT_EQ(children[0]->GetObjectPrjDef(), def);
}

// Progress reports of a query node's expansion.
struct RecordingProgress : TSOM_Progress {
  void Start(const String& caption, int64_t maximum, bool allowCancel) override {
    Started = true;
    Caption = caption;
    Maximum = maximum;
    AllowCancel = allowCancel;
  }
  void Step(const String& text) override { Steps.push_back(text); }
  // A negative CancelAfter means no cancelling. With 10, the answer turns true once an eleventh
  // step has been reported, since 11 > 10. Steps.size() is cast so that the comparison is signed.
  bool Cancelled() const override { return CancelAfter >= 0 && int(Steps.size()) > CancelAfter; }
  bool Started = false, AllowCancel = false;
  String Caption;
  int64_t Maximum = 0;
  int CancelAfter = -1;
  std::vector<String> Steps;
};

TEST_F(ObjectFrameNodes, ProgressFromAThousandObjectsOnAndCancelKeepsTheNodesAdded) {
  // Together with the three boreholes of the fixture this makes 999 objects, one below the number
  // at which progress is reported.
  for (int32_t id = 4; id <= 999; ++id) {
    TPJO_LocRegObjectData reg;
    reg.ProjectID = u"DEMO01";
    reg.LocationID = id;
    reg.ObjectType = kLocType;
    reg.InvID = LocationINVID(id);
    reg.LongName = u"B" + IntToStr(id);
    project_->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, reg);
  }
  RecordingProgress progress;
  // The setter returns the reporter that was active before. It is put back in the last line,
  // because progress is a local object and must not stay registered after the test.
  TSOM_Progress* previous = SetSOMProgress(&progress);
  ASSERT_TRUE(objects_->ExpandNode());
  TSOM_Elementar* all = objects_->GetDescLocQuery(String());
  ASSERT_NE(all, nullptr);
  // no detail checks: only the record count asks for progress
  TSClass_SQQuery* query = all->ObjectQueryNeeded();
  ASSERT_NE(query, nullptr);
  query->QueryConfig()->ConfigSOM()->SetDetailsForChildsNodes(false);
  ASSERT_TRUE(all->ExpandNode());
  EXPECT_EQ(ChildrenOf(*all).size(), 999u);
  EXPECT_FALSE(progress.Started);

  TPJO_LocRegObjectData reg;
  reg.ProjectID = u"DEMO01";
  reg.LocationID = 1000;
  reg.ObjectType = kLocType;
  reg.InvID = LocationINVID(1000);
  reg.LongName = u"B1000";
  project_->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, reg);
  progress.CancelAfter = 10;
  // Cancelled() goes by the number of recorded steps, so the list has to be empty for the limit of
  // ten to count from the start of this refresh.
  progress.Steps.clear();
  all->Refresh(true, false);
  EXPECT_TRUE(progress.Started);
  // One more than the 1000 records; the caption names the record count itself.
  EXPECT_EQ(progress.Maximum, 1001);
  EXPECT_TRUE(progress.AllowCancel);
  EXPECT_EQ(progress.Caption, GetMessage(2372) + u" ( " + GetMessage(4133) + u": 1000 )");
  // cancelled at the eleventh object: the ten before stay
  EXPECT_EQ(ChildrenOf(*all).size(), 10u);
  SetSOMProgress(previous);
}

TEST_F(ObjectFrameNodes, DeletingAllObjectsLeavesAnObjectWithoutProjectAndCountsIt) {
  TSOM_Elementar* all = AllObjects();
  ASSERT_NE(all, nullptr);
  // the first node (borehole one) names a project the query result does not know
  auto* orphan = static_cast<TSOMDB_Object*>(ChildrenOf(*all).at(0));
  // Changes only the node's result object in memory; the stored borehole keeps its id. Its project
  // cannot be resolved any more, so DeleteAllObjects cannot remove it, and the returned 1 is the
  // number of objects left over.
  orphan->PSQ_TSObject->SetObjectIdent(u"XYZ0010001LOC000");
  auto* query = static_cast<TSOMDB_ObjectQuery*>(all);
  EXPECT_EQ(query->DeleteAllObjects(), 1);
  const std::vector<TSOM_Elementar*> left = ChildrenOf(*all);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], orphan);
  // the project keeps only borehole one
  all->Refresh(true, false);
  const std::vector<TSOM_Elementar*> after = ChildrenOf(*all);
  // The refresh reads the project again. Borehole one is still stored there because its deletion
  // was never carried out, and it appears once more under its real location.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]->LOC_ID(), 1);
}

TEST_F(ObjectFrameNodes, TheMethodsOfAnObjectFollowTheRightsOfItsDatabase) {
  TSOM_Elementar* all = AllObjects();
  ASSERT_NE(all, nullptr);
  TSOM_Elementar* object = ChildrenOf(*all).at(0);
  auto methods = [&] {
    // The node adds its methods to the host that is current inside the scope. A new host for each
    // call keeps the lists of the two cases apart.
    TSOM_MethodHost host;
    TSOM_MethodHostScope scope(&host);
    object->GetMethodList();
    std::vector<std::pair<TMethodIdent, String>> list;
    for (const auto& m : host.MethodList) list.emplace_back(m->MethodIdent, m->MethodName);
    return list;
  };
  const bool documents = db_->DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Location));
  struct Case {
    bool readOnly;
    uint16_t baseName, mesName;
  };
  // The read-only case has to come last: SetReadOnly is not taken back within this test, and the
  // writable case needs the rights as they were.
  for (const Case& c : {Case{false, 2314, 6210}, Case{true, 2142, 2441}}) {
    if (c.readOnly) db_->SetReadOnly();
    // The vectors are compared element by element, so the position of each emplace_back matters:
    // the optional entries have to be added exactly where the node lists them. Read-only access
    // changes the names of the two editors and drops duplicating and deleting.
    std::vector<std::pair<TMethodIdent, String>> expected = {
        {CWT_BASEditor, GetMessage(c.baseName)}, {CWT_MESEditor, GetMessage(c.mesName)},
        {CWT_GrfMain, GetMessage(3606)}, {CWT_GoogleMapDisplay, GetMessage(4905)}};
    if (documents) expected.emplace_back(CWT_ADCManager, GetMessage(2843));
    if (!c.readOnly && static_cast<TSOMDB_Object*>(object)->CanDuplicateLoc())
      expected.emplace_back(CWT_DuplicateLocDlg, GetMessage(2447));
    expected.emplace_back(CWT_Publication, GetMessage(2277));
    if (!c.readOnly) expected.emplace_back(CWT_DeleteLoc, GetMessage(2331));
    if (documents) expected.emplace_back(CWT_CheckImportValues, GetMessage(8566));
    expected.emplace_back(CWT_Refresh, GetMessage(2378));
    expected.emplace_back(CWT_Func_CloseQueryNode, GetMessage(5867));
    expected.emplace_back(CWT_LocViewProp, GetMessage(2416) + u"...");
    EXPECT_EQ(methods(), expected) << "read-only " << c.readOnly;
  }
}

TEST_F(ObjectFrameNodes, DataEntryInformationOfAnObjectNode) {
  TSOM_Elementar* all = AllObjects();
  ASSERT_NE(all, nullptr);
  auto info = TS_Stavix::CreateRoot<TSClass_DataEditNodeInfo>();
  // The object node is asked first; the query node further down must then give the same object
  // type, although it is not an object itself.
  ChildrenOf(*all).at(0)->DataEdit_GetNodeInfo(*info, nullptr);
  EXPECT_EQ(info->ObjectTypeDesc(), kLocType);
  EXPECT_FALSE(info->NodeReadOnly());
  // the query node takes the first object's information
  auto fromQuery = TS_Stavix::CreateRoot<TSClass_DataEditNodeInfo>();
  all->DataEdit_GetNodeInfo(*fromQuery, nullptr);
  EXPECT_EQ(fromQuery->ObjectTypeDesc(), kLocType);
}

}  // namespace stavix::frametest
