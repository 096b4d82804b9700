// The variable picture element showing a GIS map document: the map
// information it hands over, what it draws over the map, the image-map links
// of map objects, scaling and binding to map documents.
#include <gtest/gtest.h>

#include <mutex>

#include "LayoutTestElements.h"
#include "MapsTestSupport.h"
#include "OnePageTestDocument.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicDocumentList.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_SLConditionLinks.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "graphics/TS_SitePlanFrame.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "graphics/TS_GraphicPage.h"
#include "maps/TS_DrawVarPicture.h"
#include "maps/TS_EGISMapFurniture.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGIS_Map.h"
#include "projectstore/PJO_Database.h"
#include "maps/TS_Picture.h"
#include "maps/TS_PictureDataSource.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "core/TS_StringList.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ProjectStoreClasses.h"
#include "model/TS_TableStructure.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"

namespace stavix {

// A one-page document with portal output.
class MapPictureTestDocument : public OnePageTestDocument {
  STAVIX_CLASS(MapPictureTestDocument, OnePageTestDocument)
 public:
  bool GraphPortalEnabled() const override { return Portal; }
  // The switch is read on each call, so a test can turn portal output off halfway through.
  bool Portal = true;
};
STAVIX_IMPLEMENT_CLASS(MapPictureTestDocument, OnePageTestDocument)

// An object frame whose bound object a test sets.
class MapPictureBoundFrame : public TestLayoutGroup {
  STAVIX_CLASS(MapPictureBoundFrame, TestLayoutGroup)
 public:
  TSClass_StavixObject* GetFirstFrameObject() override { return Object; }
  // The frame only points to the object; the test that sets it keeps the ownership. Null stands
  // for a frame without a bound object.
  TSClass_StavixObject* Object = nullptr;
};
STAVIX_IMPLEMENT_CLASS(MapPictureBoundFrame, TestLayoutGroup)

namespace {

// The fixture holds a picture element inside a one-page document and a map document, map_, which
// is not yet connected to the element. Tests that need a shown map call ShowMap first.
class MapPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mapstest::EnsureMapClasses();
    // The class is registered for the whole process while SetUp runs once per test, so the flag
    // keeps it from being added again.
    static std::once_flag once;
    std::call_once(once, [] { AddImplementedClass(MapPictureTestDocument::StaticClassInfo()); });
    element_ = TS_Stavix::CreateRuntime<TSClass_DrawVarPicture>(doc_.get());
    element_->Basic()->SetLayer(1);
    element_->SetElementPosition(100, 100, 400, 300);
    element_->CalcDrawDC();
    // With rounding left on, the start step of 1000 would turn the map's y range of 0 to 500 into
    // 0 to 1000 and change all expected positions.
    Layout().Extent()->SetRoundMapLimits(false);
    map_.ADC_ID = 42;
    // The type decides whether the document counts as a map: this one gets map information when
    // prepared, while a PNG gets none.
    map_.ADC_TYPE = u"SGM";
    map_.ADC_NAME = u"Site map";
  }

  // The map document becomes the element's current document with a map
  // information over the map extent 0..1000 x 0..500.
  TADC_EGISMapInfo& ShowMap() {
    // The document must be set before BeforeADCPrepare, which creates the map information that is
    // filled in below. The returned reference belongs to map_. Layout settings changed afterwards
    // reach it through EGIS_RefreshMapInfo.
    Source().SetPictureType(gpt_adc);
    Source().SetVarPictureSource(gvps_adc);
    Source().CurrentADCObject = &map_;
    element_->BeforeADCPrepare();
    TADC_EGISMapInfo* info = map_.ADC_EGISMapInfo.get();
    info->MapExtentXMax = 1000;
    info->MapExtentYMax = 500;
    info->MapUnits = u"m";
    return *info;
  }

  TSClass_PictureDataSource& Source() { return *element_->DataSource(); }
  TSClass_EGIS_MapLayout& Layout() { return *element_->GetEGISMapLayout(); }

  // The document is declared before the element, which is created as its child, so it is still
  // alive when the element is destroyed.
  StavixPtr<MapPictureTestDocument> doc_ = TS_Stavix::CreateRoot<MapPictureTestDocument>();
  StavixPtr<TSClass_DrawVarPicture> element_;
  TADCObject map_;
  // The page has the size of the recording devices used below, 2100 by 2970, so page units and
  // device units are equal.
  TWO_System page_ = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions options_;
};

// A caller holding any element reaches the picture's map layout through the
// element base.
TEST_F(MapPictureTest, TheElementBaseAnswersTheMapLayout) {
  const TSClass_GraphicElementar& base = *element_;
  ASSERT_NE(base.GetEGISMapLayout(), nullptr);
  EXPECT_EQ(base.GetEGISMapLayout(), &Layout());
}

TEST_F(MapPictureTest, OnlyAMapDocumentGivesMapInformation) {
  EXPECT_EQ(element_->EGIS_MapInfo(), nullptr);
  TADCObject photo;
  photo.ADC_TYPE = u"PNG";
  Source().CurrentADCObject = &photo;
  // The picture goes through the same preparation as a map, but no map information may be created
  // for it, neither in the element nor in the document.
  element_->BeforeADCPrepare();
  EXPECT_EQ(element_->EGIS_MapInfo(), nullptr);
  EXPECT_EQ(photo.ADC_EGISMapInfo, nullptr);

  TADC_EGISMapInfo& info = ShowMap();
  EXPECT_EQ(element_->EGIS_MapInfo(), &info);
  // The map information points back to the layout and does not hold a copy of it, so this compares
  // addresses.
  EXPECT_EQ(info.FEGIS_MapLayout, &Layout());
  EXPECT_TRUE(element_->Picture()->IsEGISMap());
  // The layout finds the element as its host and reads the map through it.
  EXPECT_EQ(Layout().Host(), static_cast<IEGISMapLayoutHost*>(element_.get()));
  const std::vector<TS_Stavix*> nodes = element_->Picture()->TreeViewChildNodes();
  ASSERT_GE(nodes.size(), 2u);
  EXPECT_EQ(nodes[1], static_cast<TS_Stavix*>(&Layout()));
}

TEST_F(MapPictureTest, TheLayoutsSettingsReachTheMapInformation) {
  TADC_EGISMapInfo& info = ShowMap();
  Layout().Legend()->SetDrawLegend(true);
  Layout().Legend()->SetXOffset(10);
  Layout().Legend()->SetYOffset(20);
  Layout().ScaleBar()->SetDrawScaleBar(true);
  Layout().ScaleBar()->SetX1(5);
  Layout().ScaleBar()->SetY1(7);
  Layout().ScaleBar()->SetScaleBarWidthPercent(25);
  Layout().NorthArrow()->SetDrawNorthArrow(true);
  Layout().Extent()->SetUserExtent(true);
  Layout().Extent()->SetExtentXMin(0);
  Layout().Extent()->SetExtentXMax(800);
  Layout().Extent()->SetExtentYMin(0);
  Layout().Extent()->SetExtentYMax(200);
  // The settings above change only the layout. This call works out the map's place and hands the
  // values over.
  element_->EGIS_RefreshMapInfo();
  // 800 x 200 centred in 400 x 300: 400 x 100 at (100, 200).
  EXPECT_TRUE(info.UserExtent);
  EXPECT_EQ(info.DisplayExtentXMax(), 800);
  EXPECT_EQ(info.MapXPos, 100);
  EXPECT_EQ(info.MapYPos, 200);
  EXPECT_EQ(info.MapWidth, 400);
  EXPECT_EQ(info.MapHeight, 100);
  EXPECT_TRUE(info.DrawLegend);
  // The offsets count from the corner of the centred map at (100, 200), not of the element at
  // (100, 100): 100 + 10 = 110 and 200 + 20 = 220.
  EXPECT_EQ(info.LegendXPos, 110);
  EXPECT_EQ(info.LegendYPos, 220);
  EXPECT_TRUE(info.DrawScalebar);
  EXPECT_EQ(info.ScalebarX1Pos, 105);
  EXPECT_EQ(info.ScalebarY1Pos, 207);
  // The width is a share of the map's width in page units: 25 % of 400 is 100.
  EXPECT_EQ(info.ScalebarWidth, 100);
  EXPECT_TRUE(info.DrawNorthArrow);

  // Drawing hands the device positions over, also when the map cannot draw.
  info.UseScreenBuffer = false;
  gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
  element_->DrawToDevice(&dc, nullptr, page_, options_, {});
  // The flag was cleared just before, so only DrawToDevice can have set it again.
  EXPECT_TRUE(info.UseScreenBuffer);
  EXPECT_EQ(info.LegendOutX, 110);
  EXPECT_EQ(info.LegendOutWide, 10000);
}

TEST_F(MapPictureTest, OverlaysAreDrawnOnlyOverADrawnMap) {
  TADC_EGISMapInfo& info = ShowMap();
  (void)info;
  // The frame is there so that something is still drawn after the scale bar and the arrow are
  // switched off.
  element_->EGIS_AddSingleFrame();
  Layout().ScaleBar()->SetDrawScaleBar(true);
  Layout().ScaleBar()->SetScaleBarWidthPercent(50);
  Layout().NorthArrow()->SetDrawNorthArrow(true);
  Layout().NorthArrow()->SetWidth(100);
  Layout().NorthArrow()->SetHeight(100);
  element_->EGIS_RefreshMapInfo();

  // The result of the map drawing is set by hand and the overlays are drawn alone on a new device,
  // so the number of records counts nothing but overlays.
  auto drawn = [&](bool drewMap) {
    gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
    element_->LastDrawOK = drewMap;
    element_->DrawEGISFeatures(&dc, nullptr, page_, options_, {});
    return dc.Recording().Records.size();
  };
  EXPECT_EQ(drawn(false), 0u);
  const size_t all = drawn(true);
  EXPECT_GT(all, 0u);
  Layout().ScaleBar()->SetDrawScaleBar(false);
  Layout().NorthArrow()->SetDrawNorthArrow(false);
  // The switches above act only on the layout; the refresh carries them to the map information
  // before the next drawing.
  element_->EGIS_RefreshMapInfo();
  const size_t framesOnly = drawn(true);
  EXPECT_GT(framesOnly, 0u);
  EXPECT_LT(framesOnly, all);

  // A map that cannot draw gets no overlays through the element's drawing.
  Layout().ScaleBar()->SetDrawScaleBar(true);
  gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
  // With this option off, an element whose map fails to draw leaves the recording empty, so
  // overlays drawn by mistake would be seen.
  options_.NoDataScreen = false;
  element_->DrawToDevice(&dc, nullptr, page_, options_, {});
  // The flag was still true from the last call of drawn, so DrawToDevice must have cleared it
  // itself.
  EXPECT_FALSE(element_->LastDrawOK);
  EXPECT_TRUE(dc.Recording().Records.empty());
}

TEST_F(MapPictureTest, TheMapDrawsThroughItsDocumentAndTheOverlaysFollow) {
  // The services are shared by the whole process, so they are saved here and put back at the end.
  // The function set below refers to local variables of this test and must not outlive it. Only
  // EXPECT checks are used, because a failed ASSERT would return before the services are put back.
  const TPJO_DocumentDisplayServices saved = PJO_DocumentDisplayServices();
  int mapDraws = 0;
  bool mapDraws_ok = true;
  TRect drawnInto;
  PJO_DocumentDisplayServices().DrawEGISMap = [&](TS_Stavix&, gfx::DeviceContext& dc, TRect& target, const TRect&,
                                                  int32_t, TADC_EGISMapInfo&) {
    ++mapDraws;
    drawnInto = target;
    dc.Rectangle(target);
    return mapDraws_ok;
  };
  ShowMap();
  // The document needs a prepared map before the element calls the drawing service.
  map_.ADC_PRDATA = std::make_unique<TADCPreparedObject>(TS_Stavix::CreateRoot<TSClass_EGIS_Map>());
  element_->EGIS_AddSingleFrame();
  options_.NoDataScreen = false;

  gfx::RecordingDC dc{TRect{0, 0, 2100, 2970}};
  element_->DrawToDevice(&dc, nullptr, page_, options_, {});
  EXPECT_EQ(mapDraws, 1);
  EXPECT_TRUE(element_->LastDrawOK);
  // The service is given the whole element, 100 + 400 wide and 100 + 300 high, and not the smaller
  // rectangle that a map of 1000 by 500 would fill in it.
  EXPECT_EQ(drawnInto, (TRect{100, 100, 500, 400}));
  const size_t withFrame = dc.Recording().Records.size();
  EXPECT_GT(withFrame, 1u);  // the map's rectangle and the frame over it

  mapDraws_ok = false;
  gfx::RecordingDC failed{TRect{0, 0, 2100, 2970}};
  // The map's own rectangle is recorded before the failure is known and so it stays; the frame,
  // which comes after the map, must be missing.
  element_->DrawToDevice(&failed, nullptr, page_, options_, {});
  EXPECT_EQ(mapDraws, 2);
  EXPECT_FALSE(element_->LastDrawOK);
  int rectangles = 0;
  for (const gfx::TRecord& r : failed.Recording().Records) rectangles += r.Kind == gfx::RecordKind::Rectangle;
  EXPECT_EQ(rectangles, 1);  // only what the map itself drew
  EXPECT_LT(failed.Recording().Records.size(), withFrame);
  PJO_DocumentDisplayServices() = saved;
}

TEST_F(MapPictureTest, AHandedOverMapIsCopiedOrUsedAsItIs) {
  ShowMap();
  auto handed = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  // The last argument chooses between a copy and the object itself. With false the document gets
  // its own map, so the prepared object must differ from the one handed over.
  EXPECT_TRUE(element_->EGIS_RefreshMap(*handed, 42, false));
  EXPECT_FALSE(map_.ADC_ForeignPRDATA);
  EXPECT_TRUE(map_.IsPreparedEGISMap());
  EXPECT_NE(map_.PreparedObject(), handed.get());
  // The object itself is used now and marked as foreign, so it still belongs to this test.
  EXPECT_TRUE(element_->EGIS_RefreshMap(*handed, 42, true));
  EXPECT_TRUE(map_.ADC_ForeignPRDATA);
  EXPECT_EQ(map_.PreparedObject(), handed.get());
  // The document must let go of the foreign map while that map still exists; it is a local of this
  // test and dies before map_.
  map_.UnPrepareData();
}

TEST_F(MapPictureTest, ASingleFrameHasNoGridAndNoGridTexts) {
  element_->EGIS_AddSingleFrame();
  ASSERT_EQ(Layout().Frames()->Count(), 1);
  const TSClass_SitePlanFrame* frame = Layout().Frames()->Frame(0);
  // The frame is looked up by position and checked for null before its grid settings are read.
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->Grid()->DrawHorizontalGrid());
  EXPECT_FALSE(frame->Grid()->DrawVerticalGrid());
  EXPECT_FALSE(frame->GridText()->TopGridText());
  EXPECT_FALSE(frame->GridText()->BottomGridText());
  EXPECT_FALSE(frame->GridText()->LeftGridText());
  EXPECT_FALSE(frame->GridText()->RightGridText());
}

TEST_F(MapPictureTest, LinkSquaresOnlyStrictlyInsideTheExtent) {
  // 1000 map units over 400 page units give 0.4 page units per map unit in both directions.
  const TEGISExtent extent{0, 1000, 0, 500};
  const TRect element{100, 100, 500, 300};  // the same aspect: the map fills it
  std::vector<std::unique_ptr<TSimpleLink>> links;
  auto add = [&](double x, double y, const char16_t* url) {
    auto l = std::make_unique<TSimpleLink>();
    l->x = x;
    l->y = y;
    l->URL = url;
    l->HREF = u"href";
    l->WebAction = u"GetPortalPage";
    links.push_back(std::move(l));
  };
  // The first four links lie exactly on one edge each and must be dropped, so the comparison with
  // the extent is strict on all sides.
  add(0, 250, u"left edge");
  add(1000, 250, u"right edge");
  add(500, 500, u"top edge");
  add(500, 0, u"bottom edge");
  // The point lies at 100 + 500 × 0.4 = 300 across and 300 - 250 × 0.4 = 200 down. Its square
  // reaches 10 units to each side, from 290 to 310 and from 190 to 210.
  add(500, 250, u"centre");
  // The point decides alone whether a link is kept. Its square is not cut at the element, so here
  // it starts at 90, left of the element's edge at 100.
  add(1, 1, u"just inside");
  auto items = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  EGIS_AddMapLinkItems(extent, element, page_, links, *items);
  ASSERT_EQ(items->Count(), 2);
  TRect r;
  items->Item(0)->GetRectangle(r);
  EXPECT_EQ(r, (TRect{290, 190, 310, 210}));
  EXPECT_EQ(items->Item(0)->URLParams(), u"centre");
  EXPECT_EQ(items->Item(0)->HREFMacro(), u"href");
  EXPECT_EQ(items->Item(0)->StavixServiceAction(), u"GetPortalPage");
  items->Item(1)->GetRectangle(r);
  EXPECT_EQ(r.Right - r.Left, 20);
  EXPECT_EQ(r.Bottom - r.Top, 20);
  EXPECT_EQ(r.Left + 10, 100);   // x 1 of 1000 over 400 page units
  EXPECT_EQ(r.Top + 10, 300);    // y 1 of 500 at the bottom of the element
  EXPECT_EQ(items->Item(1)->URLParams(), u"just inside");
}

// A tall element narrows the map in height and centres it; the extent's top
// lies above its bottom.
TEST_F(MapPictureTest, LinkSquaresOfATallElementLieOnTheCentredMap) {
  const TEGISExtent extent{0, 1000, 0, 500};
  const TRect element{100, 100, 300, 500};  // the map: 200 x 100 at (100, 250)
  std::vector<std::unique_ptr<TSimpleLink>> links;
  for (auto [x, y] : {std::pair{500.0, 250.0}, {900.0, 400.0}, {100.0, 50.0}}) {
    auto l = std::make_unique<TSimpleLink>();
    l->x = x;
    l->y = y;
    links.push_back(std::move(l));
  }
  auto items = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  EGIS_AddMapLinkItems(extent, element, page_, links, *items);
  ASSERT_EQ(items->Count(), 3);
  // The scale is 200 / 1000 = 0.2, and y counts down from the top of the map at 250. The second
  // link gives 100 + 900 × 0.2 = 280 and 250 + (500 - 400) × 0.2 = 270, and its square reaches 10
  // to each side.
  const TRect expected[] = {{190, 290, 210, 310}, {270, 260, 290, 280}, {110, 330, 130, 350}};
  for (int i = 0; i < 3; ++i) {
    TRect r;
    items->Item(i)->GetRectangle(r);
    EXPECT_EQ(r, expected[i]) << i;
  }
}

TEST_F(MapPictureTest, ThePortalLinkMapOfAMapComesFromItsObjectLinks) {
  ShowMap();
  // The element takes the map's aspect of two to one, so the map fills it without empty strips.
  element_->SetElementPosition(100, 100, 400, 200);
  element_->EGIS_RefreshMapInfo();
  auto link = std::make_unique<TSimpleLink>();
  link->x = 500;
  link->y = 250;
  link->URL = u"LOCATION=1";
  // The layout takes over the link. It stays in the list to the end, so the empty result after the
  // portal switch cannot come from a missing link.
  Layout().MapRuntimeInformation()->FSimpleLinks.push_back(std::move(link));
  auto items = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  element_->PORTAL_GetLinkMap(page_, *items);
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(items->Item(0)->URLParams(), u"LOCATION=1");
  // Not portal-enabled: nothing.
  doc_->Portal = false;
  auto none = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  element_->PORTAL_GetLinkMap(page_, *none);
  EXPECT_EQ(none->Count(), 0);
}

TEST_F(MapPictureTest, CentreCoordinatesReadCommaAndPoint) {
  struct Case {
    const char16_t* text;
    bool ok;
    double value;
  };
  const Case cases[] = {{u"12,5", true, 12.5}, {u" 12.5 ", true, 12.5}, {u"-3", true, -3},
                        {u"", false, 7},       {u"abc", false, 7},      {u"12,5m", false, 7}};
  for (const Case& c : cases) {
    // A text that is no number must leave the variable alone, so 7 is expected back. That holds
    // for a number followed by a letter too.
    double v = 7;
    EXPECT_EQ(EGIS_CoordinateFromText(c.text, v), c.ok) << ToUtf8(c.text);
    EXPECT_EQ(v, c.value) << ToUtf8(c.text);
  }
  // Without a bound object the centre stays.
  Layout().Extent()->SetUserCenter(true);
  // The macro is a number that could be used as it stands, but without a bound object it must not
  // move the centre.
  Layout().Extent()->SetXCoordMacro(u"12,5");
  Layout().Extent()->SetCenterExtent(TEGISExtent{0, 10, 0, 10});
  element_->EGIS_CheckUserCenterCoordinates();
  EXPECT_EQ(Layout().Extent()->CenterExtentXMax(), 10);
}

// The centre macros are translated with the bound object's data; a number
// (point or comma) moves the centre, other texts leave it. Calculating again
// keeps the centre where the data put it.
TEST_F(MapPictureTest, TheBoundObjectsDataCentresTheMap) {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterLayoutTestClasses();
    AddImplementedClass(MapPictureBoundFrame::StaticClassInfo());
    AddProjectStoreClasses();
    AddObjectsClasses();
  });
  // The system structures must exist before the field definitions of LOCHEAD are copied from them
  // below.
  CreateSystemStructures();
  auto otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* type = otd->ObjectTypes()->AddObjectType(u"TESTOBJ", u"Test", 0);
  auto* head = static_cast<TSClass_TableStructure*>(
      otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  // The copied definitions may already hold some of the three fields, so the loop adds only those
  // that are not found, and the fields are renumbered once after it.
  head->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
  for (const char16_t* f : {u"XCOORD", u"YCOORD", u"REMARK"})
    if (!head->FieldDefs()->FindFieldDef(f)) head->FieldDefs()->AddField(f, u"C", 20, 0);
  head->FieldDefs()->RenumberFieldCnt();
  head->Description()->SetTab_Desc(u"HEAD1");
  head->Description()->SetTab_Type(1);
  head->Description()->SetFlag(0, true);
  // The object type refers to its table by name, so this must equal the name set in the
  // description. CheckObjectTypeStructures runs once both sides are complete.
  type->TableNames()->AddString(u"HEAD1");
  otd->CheckObjectTypeStructures();
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  location->RUNTIME_Initialisation(u"ABC123", 7, *otd, u"TESTOBJ");
  // The comma is on purpose: a coordinate entered this way must be read as 612.5.
  location->GENDATA_SetFieldContent(u"XCOORD", u"612,5", true, false);
  location->GENDATA_SetFieldContent(u"YCOORD", u"240", true, false);
  location->GENDATA_SetFieldContent(u"REMARK", u"north", true, false);

  auto frame = TS_Stavix::CreateRuntime<MapPictureBoundFrame>(doc_.get());
  frame->Object = location.get();
  // The element is created below the frame, because the bound object is reached through the frame
  // that holds the picture.
  auto element = TS_Stavix::CreateRuntime<TSClass_DrawVarPicture>(frame.get());
  element->SetElementPosition(100, 100, 400, 200);
  TSClass_EGIS_MapLayoutExtent& extent = *element->GetEGISMapLayout()->Extent();
  element->DataSource()->SetPictureType(gpt_adc);
  element->DataSource()->SetVarPictureSource(gvps_adc);
  element->DataSource()->CurrentADCObject = &map_;
  element->BeforeADCPrepare();
  map_.ADC_EGISMapInfo->MapExtentXMax = 1000;
  map_.ADC_EGISMapInfo->MapExtentYMax = 500;
  extent.SetUserCenter(true);
  // The centre is (500, 250), and 200 by 100 has the aspect of the element, 400 by 200, so only
  // the macros can change the numbers.
  extent.SetCenterExtent(TEGISExtent{400, 600, 200, 300});
  extent.SetXCoordMacro(u"$XCOORD$");
  extent.SetYCoordMacro(u"$REMARK$");

  gfx::MeasureDC calc;
  // The second round must give the same numbers: the centre is moved to the coordinate and not by
  // it, so repeated calculation does not drift.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    element->CalcDraw(&calc);
    // x: centre 500 moved to 612.5; y: "north" is no number
    EXPECT_DOUBLE_EQ(extent.CenterExtentXMin(), 512.5);
    EXPECT_DOUBLE_EQ(extent.CenterExtentXMax(), 712.5);
    EXPECT_DOUBLE_EQ(extent.CenterExtentYMin(), 200);
    EXPECT_DOUBLE_EQ(extent.CenterExtentYMax(), 300);
  }
  extent.SetYCoordMacro(u"$YCOORD$");
  // With a readable y the centre moves from 250 to 240, which shifts 200 to 300 by -10.
  element->CalcDraw(&calc);
  EXPECT_DOUBLE_EQ(extent.CenterExtentYMin(), 190);
  EXPECT_DOUBLE_EQ(extent.CenterExtentYMax(), 290);
  // Without the switch the data leave the centre alone.
  extent.SetUserCenter(false);
  // A coordinate of 0 would move the extent far away if the switch were ignored, so the unchanged
  // 512.5 shows that the data were not used.
  location->GENDATA_SetFieldContent(u"XCOORD", u"0", true, false);
  element->CalcDraw(&calc);
  EXPECT_DOUBLE_EQ(extent.CenterExtentXMin(), 512.5);
  element->DataSource()->CurrentADCObject = nullptr;
}

TEST_F(MapPictureTest, AssigningAMapNeedsADocumentNamedMap) {
  struct Case {
    const char16_t* macro;
    TGraphPictureType type;
    TADC_TreeEntryType kind;
    bool bound;
    TGraphPictureADCLink link;
  };
  // Binding needs the macro to read "map" in any case and the picture type to be gpt_adc. The last
  // two cases break one condition each and must leave the macro and the link as they were.
  const Case cases[] = {
      {u"map", gpt_adc, TADC_TreeEntryType::AdcTet_Project, true, gpadcl_project},
      {u"MAP", gpt_adc, TADC_TreeEntryType::AdcTet_Location, true, gpadcl_location},
      {u"Map", gpt_adc, TADC_TreeEntryType::AdcTet_InvId, true, gpadcl_invid},
      {u"Map", gpt_adc, TADC_TreeEntryType::AdcTet_Database, true, gpadcl_database},
      {u"Site", gpt_adc, TADC_TreeEntryType::AdcTet_Project, false, gpadcl_location},
      {u"Map", gpt_mcm, TADC_TreeEntryType::AdcTet_Project, false, gpadcl_location},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.macro));
    Source().SetVarPictureSource(gvps_adc);
    Source().SetPictureType(c.type);
    // A successful binding replaces the macro with the document's name, so it has to be written
    // again for each case. The link starts as location so that a change to another kind shows.
    Source().SetPictureSourceMacro(c.macro);
    Source().SetPictureADCLink(gpadcl_location);
    EXPECT_EQ(element_->EGIS_AssignMap(map_, c.kind), c.bound);
    EXPECT_EQ(Source().PictureADCLink(), c.link);
    EXPECT_EQ(Source().PictureSourceMacro(), c.bound ? String(u"Site map") : String(c.macro));
  }
}

TEST_F(MapPictureTest, ScalingAMap) {
  const int32_t wide = element_->Basic()->XWide();
  // Without a shown map there is nothing to scale: the answer is 1 and the element keeps its size.
  EXPECT_EQ(element_->EGIS_ScaleMap(500), 1);
  EXPECT_EQ(element_->Basic()->XWide(), wide);

  TADC_EGISMapInfo& info = ShowMap();
  element_->EGIS_RefreshMapInfo();
  // 1000 x 500 map units at 1:1000 are 1 m x 0.5 m: 10000 x 5000 page units.
  const double scale = element_->EGIS_ScaleMap(1000);
  EXPECT_EQ(element_->Basic()->XWide(), 10000);
  EXPECT_EQ(element_->Basic()->YWide(), 5000);
  EXPECT_EQ(info.MapWidth, 10000);
  // The result is the scale the map information reports after the resize, not the argument
  // returned unchanged.
  EXPECT_EQ(scale, info.MapScale());
  EXPECT_GT(scale, 0);
}

TEST_F(MapPictureTest, TheParameterTreeOffersThePortalLinkParameters) {
  const TS_Stavix& asObject = *element_;
  auto link = TS_Stavix::CreateRoot<TSClass_SLConditionLink>();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  // The link belongs to no layout here. The answer comes from the element, which offers the
  // calculated parameters under a common node.
  EXPECT_TRUE(asObject.BuildParameterTree(link.get(), 1, hint, *tree));
  TSClass_StavixTreeNode* node = tree->GetItems()->GetFirstNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Text(), GetMessage(3308) + u"   [CALCPARS]");
  ASSERT_NE(node->GetFirstChild(), nullptr);
  EXPECT_EQ(node->GetFirstChild()->Text(), GetMessage(3439) + u"   [%CELLTEXT]");
  // a record condition takes the fields of the data source, which the picture has not
  link->SetConditionLinkType(tcl_recordcondition);
  auto empty = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // True says that the request was handled, not that there is anything to choose: the tree stays
  // empty all the same.
  EXPECT_TRUE(asObject.BuildParameterTree(link.get(), 1, hint, *empty));
  EXPECT_EQ(empty->GetItems()->GetFirstNode(), nullptr);
}

TEST_F(MapPictureTest, RefreshingAMapOnlyForTheShownDocument) {
  ShowMap();
  auto other = TS_Stavix::CreateRoot<TSClass_Picture>();  // any persistent object stands for the map here
  // Another document's id is refused, so the object is not attached to the shown map.
  EXPECT_FALSE(element_->EGIS_RefreshMap(*other, 7, true));
  EXPECT_FALSE(element_->EGIS_ContainsMap(7));
  EXPECT_TRUE(element_->EGIS_ContainsMap(42));
  EXPECT_TRUE(element_->EGIS_RefreshMap(*other, 42, true));
  EXPECT_TRUE(map_.ADC_ForeignPRDATA);
  EXPECT_EQ(map_.PreparedObject(), other.get());
  map_.UnPrepareData();
  // Reading from the object after the document has let go of it shows that it still exists and
  // belongs to the test.
  EXPECT_NE(other->PictureDataSource(), nullptr);  // the foreign map is not freed
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

TEST(MapPrintLayout, AnEmptyDocumentBecomesAMapPrintLayout) {
  mapstest::EnsureMapClasses();
  auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
  // The values are x minimum, x maximum, y minimum and y maximum. Since a view is given, the
  // layout must switch on the user extent and take it over.
  const TEGISExtent view{1000, 2000, 5000, 5500};
  EGIS_PrepareFormatLayout(*graphic, 2970, 2100, true, u"A4 Landscape", &view);
  EXPECT_EQ(graphic->Description(), u"A4 Landscape");
  EXPECT_EQ(graphic->GetGraphicPageClass()->PageParams()->PageSizeX(), 2970);
  EXPECT_EQ(graphic->GetGraphicPageClass()->PageParams()->PageSizeY(), 2100);
  TSClass_GraphicObjects* objects = graphic->GraphicObjects();
  ASSERT_EQ(objects->Count(), 1);
  // The picture is not placed directly in the document but inside an object frame as wide as the
  // page.
  auto* frame = dynamic_cast<TSClass_SObjectFrame*>(objects->Element(0));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Basic()->XWide(), 2970);
  ASSERT_EQ(frame->GroupObjects()->Count(), 1);
  auto* element = dynamic_cast<TSClass_DrawVarPicture*>(frame->GroupObjects()->Element(0));
  ASSERT_NE(element, nullptr);
  // A margin of 200 is left on all sides: 2970 - 2 × 200 = 2570 and 2100 - 2 × 200 = 1700.
  EXPECT_EQ(element->Basic()->ElementRectangle(), (TElementRectangle{200, 200, 2570, 1700}));
  EXPECT_EQ(element->DataSource()->PictureType(), gpt_adc);
  EXPECT_EQ(element->DataSource()->VarPictureSource(), gvps_adc);
  EXPECT_EQ(element->DataSource()->PictureSourceMacro(), u"Map");
  const TSClass_EGIS_MapLayoutExtent* extent = element->GetEGISMapLayout()->Extent();
  EXPECT_TRUE(extent->UserExtent());
  EXPECT_EQ(extent->ExtentXMin(), 1000);
  EXPECT_EQ(extent->ExtentYMax(), 5500);
  EXPECT_EQ(element->GetEGISMapLayout()->Frames()->Count(), 1);
  // Such a layout binds to the map document handed to it.
  TADCObject map;
  map.ADC_NAME = u"Survey";
  EXPECT_TRUE(element->EGIS_AssignMap(map, TADC_TreeEntryType::AdcTet_Project));
  EXPECT_EQ(element->DataSource()->PictureSourceMacro(), u"Survey");
}

// The document reaches the picture elements of its frames through the
// elements' own slots: a loop over elements of the base class binds and
// refreshes the map.
TEST(MapPrintLayout, TheDocumentHandsMapsToThePicturesOfItsFrames) {
  mapstest::EnsureMapClasses();
  auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
  // No view is handed over this time; the picture is still created with the macro "Map", which the
  // binding below needs.
  EGIS_PrepareFormatLayout(*graphic, 2100, 2970, false, u"A4", nullptr);
  auto* frame = dynamic_cast<TSClass_SObjectFrame*>(graphic->GraphicObjects()->Element(0));
  ASSERT_NE(frame, nullptr);
  auto* element = dynamic_cast<TSClass_DrawVarPicture*>(frame->GroupObjects()->Element(0));
  ASSERT_NE(element, nullptr);
  TSClass_GraphicElementar* asElement = element;

  TADCObject map;
  map.ADC_ID = 42;
  map.ADC_TYPE = u"SGM";
  map.ADC_NAME = u"Survey";
  EXPECT_TRUE(asElement->EGIS_AssignMap(map, TADC_TreeEntryType::AdcTet_Location));
  // The direct binding above has already changed the macro to "Survey". It is set back so that the
  // document finds the picture free to be bound.
  element->DataSource()->SetPictureSourceMacro(u"Map");
  EXPECT_TRUE(graphic->EGIS_AssignMap(nullptr, map, TADC_TreeEntryType::AdcTet_Project));
  EXPECT_EQ(element->DataSource()->PictureSourceMacro(), u"Survey");
  // The first binding set the link to location, so project shows that the second one went through.
  EXPECT_EQ(element->DataSource()->PictureADCLink(), gpadcl_project);
  // Bound once, the element no longer names "Map".
  EXPECT_FALSE(graphic->EGIS_AssignMap(nullptr, map, TADC_TreeEntryType::AdcTet_Project));

  // The binding only sets names. A refresh looks for the document currently shown, so it is set by
  // hand here.
  element->DataSource()->CurrentADCObject = &map;
  auto handed = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  EXPECT_FALSE(graphic->EGIS_RefreshMap(*handed, 7, true));
  EXPECT_TRUE(graphic->EGIS_RefreshMap(*handed, 42, true));
  EXPECT_EQ(map.PreparedObject(), handed.get());
  // Both the handed map and the document are destroyed before the graphic. The map is let go and
  // the element's pointer cleared while everything still exists.
  map.UnPrepareData();
  element->DataSource()->CurrentADCObject = nullptr;

  // A picture outside any frame is not reached.
  auto loose = graphic->GraphicObjects()->AddClassToCollection(TSClass_DrawVarPicture::StaticClassInfo());
  // The loose picture meets all conditions for binding except for its place, and the one in the
  // frame now names "Survey", so the refusal can only come from the missing frame.
  static_cast<TSClass_DrawVarPicture*>(loose)->DataSource()->SetPictureType(gpt_adc);
  static_cast<TSClass_DrawVarPicture*>(loose)->DataSource()->SetVarPictureSource(gvps_adc);
  static_cast<TSClass_DrawVarPicture*>(loose)->DataSource()->SetPictureSourceMacro(u"Map");
  EXPECT_FALSE(graphic->EGIS_AssignMap(nullptr, map, TADC_TreeEntryType::AdcTet_Project));
}

TEST_F(MapPictureTest, TheEditorOpensThePicturesDataSourceFirst) {
  ASSERT_NE(element_->DataSource(), nullptr);
  // The default node is the data source object itself and not one of the picture's other children,
  // so the addresses are compared.
  EXPECT_EQ(element_->TreeViewUI_DefaultClass(), element_->DataSource());
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

TEST_F(MapPictureTest, TheDataSourceListOffersAutomaticTheObjectManagersQueryAndNothingElseWithoutAFrame) {
  const TS_Stavix& asObject = *element_;
  EXPECT_EQ(asObject.TabList_GetInfoHint(10), GetMessage(2715));
  std::vector<String> list;
  asObject.TabList_AddListItems(&Source(), 10, list);
  // An entry is the stored value, a tab and the shown text: -1 stands for the automatic choice and
  // 125 for the query.
  EXPECT_EQ(list, (std::vector<String>{u"-1\t(" + GetMessage(1038) + u")",
                                       u"125\t" + GetMessage(5884) + u" [->UTQREP]"}));
  std::vector<String> other;
  asObject.TabList_AddListItems(Layout().Extent(), 1, other);
  EXPECT_TRUE(other.empty()) << "only the data source has a choice list";
}

TEST_F(MapPictureTest, BelowAMapObjectLinkTheParameterTreeOffersTheFieldsOfTheLinksTable) {
  const TS_Stavix& asObject = *element_;
  // The link is added to the layout of the element, because the element offers fields only for
  // links and their children that it is asked about.
  auto* link = static_cast<TSClass_EGIS_MapObjectLink*>(
      Layout().MapObjectLinks()->AddClassToCollection(TSClass_EGIS_MapObjectLink::StaticClassInfo()));
  auto table = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  table->FieldDefs()->AddField(u"INVID", u"C", 16, 0);
  table->FieldDefs()->AddField(u"DEPTH", u"N", 8, 2);
  table->FieldDefs()->RenumberFieldCnt();
  // The link takes over the table, so the local pointer must not be used after this line.
  link->SetSourceLayerTabStruct(std::move(table));
  // Builds a new tree for the given object and collects the texts of its top level only, so an
  // unexpected node above the fields would show up as a difference.
  const auto texts = [&](TS_Stavix* prop) {
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    String hint;
    EXPECT_TRUE(asObject.BuildParameterTree(prop, 1, hint, *tree));
    std::vector<String> out;
    for (TSClass_StavixTreeNode* n = tree->GetItems()->GetFirstNode(); n; n = n->GetNextSibling())
      out.push_back(n->Text());
    return out;
  };
  // INVID was added before DEPTH, so this order shows that the tree sorts the fields and does not
  // follow the table.
  const std::vector<String> fields{u"DEPTH", u"INVID"};  // in name order
  EXPECT_EQ(texts(link), fields) << "the link itself (its object ids)";
  // The conditional links have no table of their own, so the fields must come from the link above
  // them.
  EXPECT_EQ(texts(link->SLConditionLinks()), fields) << "its conditional links";
  // Null takes the table away again. The request is still answered with true, as checked in texts,
  // but the tree stays empty.
  link->SetSourceLayerTabStruct(nullptr);
  EXPECT_TRUE(texts(link).empty()) << "a link without a table offers nothing";
}

}  // namespace
}  // namespace stavix
