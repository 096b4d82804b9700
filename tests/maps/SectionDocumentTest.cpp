// What a graphic document asks of its real sections and site plans: fitting
// the page to their drawings, loading layer polylines into the master
// section, and the questions over master and further sections.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "SectionTestSupport.h"
#include "core/ExtIniFile.h"
#include "core/StavixMessages.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_PolyPoints.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "maps/TS_Section.h"
#include "maps/TS_SitePlan.h"
#include "maps/TS_SitePlanScenes.h"

namespace stavix {
namespace {

using P = std::vector<std::pair<int32_t, int32_t>>;

// The points are flattened into x/y pairs in their stored order, so one comparison checks count,
// order and coordinates together.
P PointsOf(const TSClass_PolyPoints& p) {
  P out;
  for (int i = 0; i < p.Count(); ++i) out.emplace_back(p.PointAt(i)->X(), p.PointAt(i)->Y());
  return out;
}

// The page starts at 1480 by 2100, A5 in tenths of a millimetre. Neither A4 result has that size,
// so a fitted page can be told from one left alone.
StavixPtr<TSClass_Graphic> A5Graphic() {
  auto g = sectiontest::NewGraphicWithSection();
  TSClass_PageParams* params = g->GetGraphicPageClass()->PageParams();
  params->SetPageSizeX(1480);
  params->SetPageSizeY(2100);
  return g;
}

// L and H are the extent the drawing needs on the page; width and height are the page size
// expected after the call. When fitted is false they repeat the A5 start size.
struct FitCase {
  const char* name;
  bool konfigure;
  int32_t L, H;
  bool fitted;
  int32_t width, height;
};
// 2000 by 2900 goes into 2100 by 2970 upright, and with the sides swapped it needs the page
// turned. The last row repeats the extent of the first with the parameter off, so the flag alone
// explains why the page stays.
const FitCase kFitCases[] = {
    {"A4 portrait", true, 2000, 2900, true, 2100, 2970},
    {"A4 landscape", true, 2900, 2000, true, 2970, 2100},
    {"no format holds it", true, 120000, 10, false, 1480, 2100},
    {"the parameters do not ask", false, 2000, 2900, false, 1480, 2100},
};

TEST(SectionDocument, TheMasterSectionFitsThePage) {
  EnsureMessageTablesLoaded();
  for (const FitCase& c : kFitCases) {
    SCOPED_TRACE(c.name);
    // A new graphic for every row, because a page fitted by one row would be the start size of the
    // next.
    auto g = A5Graphic();
    TSClass_Section* s = sectiontest::MasterSection(*g);
    ASSERT_NE(s, nullptr);
    s->SectionParams()->SetKonfigurePage(c.konfigure);
    s->SchnittLCMM = c.L;
    s->SchnittHCMM = c.H;
    EXPECT_EQ(g->PrepareSectionPage(), c.fitted);
    EXPECT_EQ(g->GetPageSizeX(), c.width);
    EXPECT_EQ(g->GetPageSizeY(), c.height);
    // The result tells whether the page was changed, not whether the drawing fits: a second call
    // with the same extent finds nothing to do and returns false.
    if (c.fitted) EXPECT_FALSE(g->PrepareSectionPage()) << "the page has that size already";
  }
}

TEST(SectionDocument, TheMasterSitePlanFitsThePageWithItsOffset) {
  EnsureMessageTablesLoaded();
  for (const FitCase& c : kFitCases) {
    SCOPED_TRACE(c.name);
    auto g = A5Graphic();
    auto* plan = g->GetChild<TSClass_SitePlan>(9);
    ASSERT_NE(plan, nullptr);
    TSClass_SitePlanParams* params = plan->SitePlanParams();
    params->SetKonfigurePage(c.konfigure);
    // the drawing reaches from the page origin to position + size
    params->SetXPosition(100);
    params->SetYPosition(200);
    // The position is taken off the size so that position plus size gives the extent of the shared
    // table: 100 + 1900 = 2000 and 200 + 2700 = 2900. In the row that no format holds, the height
    // becomes 10 - 200 = -190, which still ends at 10.
    plan->PlanLCMM = c.L - 100;
    plan->PlanHCMM = c.H - 200;
    EXPECT_EQ(g->PrepareSitePlanPage(), c.fitted);
    EXPECT_EQ(g->GetPageSizeX(), c.width);
    EXPECT_EQ(g->GetPageSizeY(), c.height);
  }
}

TEST(SectionDocument, LoadLayersCountsOnlyProjectedLayerSections) {
  EnsureMessageTablesLoaded();
  auto g = sectiontest::NewGraphicWithSection();
  TSClass_Section* s = sectiontest::MasterSection(*g);
  ASSERT_NE(s, nullptr);
  // The rows are world x, world y and elevation. The rows under [Header] are numbers as well, so
  // that section is passed over for its name and not for its content.
  const String data =
      u"[Header]\r\n1 1 1\r\n2 2 2\r\n"
      u"[LAYER_Sand]\r\n50 -5 45\r\n150 0 1\r\n25 10 40\r\n"  // the middle foot lies beyond the line
      u"[LAYER_Beyond]\r\n150 0 1\r\n200 0 1\r\n"             // nothing projects
      u"[LAYER_One]\r\n50 0 1\r\n"                            // a single line
      u"[layer_lower]\r\n50 0 1\r\n60 0 1\r\n"                // the prefix is case-sensitive
      u"[LAYER_Words]\r\nsand clay silt\r\ngravel rock peat\r\n";
  // This has to run before the line is loaded: the same text gives one layer further down, once
  // there is a line to project on.
  EXPECT_EQ(g->LoadLayers(data, nullptr), 0) << "a section without points loads nothing";

  // The line runs along the world x axis from 0 to 100, so the foot of a point is simply its x,
  // and an x of 150 lies beyond the end.
  s->LoadSLine({{{0, 0}, {100, 0}}});
  s->SectionParams()->SetHorizontalScale(1000);
  TSClass_ProjectionParams* projection = g->GetGraphicPageClass()->ProjectionParams();
  ASSERT_NE(projection, nullptr);
  projection->SetPaperPosX(100);
  projection->SetPaperPosY(200);
  projection->SetWorldPosY(5000);
  projection->SetScaleY(10);
  const int before = g->GraphicObjects()->Count();
  // There are six entries, as many as the bracketed sections in the text; index 1 is the place of
  // [LAYER_Sand], right after [Header].
  std::vector<TSClass_Graphic::TSectionLayerInfo> infos(6);
  infos[1].SectionLayername = u"Sand";
  EXPECT_EQ(g->LoadLayers(data, &infos), 1);
  const TSClass_GraphicObjects* objects = g->GraphicObjects();
  ASSERT_EQ(objects->Count(), before + 1);
  // New elements are appended, so the count taken before the call is the index of the new one.
  auto* sand = objects->Element(before)->As<TSClass_DrawPolyLine>();
  ASSERT_NE(sand, nullptr);
  EXPECT_EQ(sand->Basic()->ElementName(), u"Sand");
  EXPECT_TRUE(sand->IsFixed());
  // Page x is 100 plus the distance at 1:1000 in tenths of a millimetre: 50 m gives 100 + 500 =
  // 600, 25 m gives 350. Page y is 200 + (5000 - 100 * elevation) / 10: 45 gives 250 and 40 gives
  // 300. The points keep the order of the text and are not sorted along the line.
  EXPECT_EQ(PointsOf(*sand->PolyPoints()), (P{{600, 250}, {350, 300}}));

  // a point whose height lies kilometres off the page is left out; the rest
  // of the layer stays
  const int count = objects->Count();
  // By the same formula the middle height would give a page y of about 10^16, far outside the
  // 32-bit page coordinates. No layer infos are passed here, which the call accepts.
  EXPECT_EQ(g->LoadLayers(u"[LAYER_Far]\r\n50 -5 45\r\n50 -5 -1000000000000000\r\n25 10 40\r\n", nullptr), 1);
  ASSERT_EQ(objects->Count(), count + 1);
  EXPECT_EQ(PointsOf(*objects->Element(count)->As<TSClass_DrawPolyLine>()->PolyPoints()),
            (P{{600, 250}, {350, 300}}));
}

TEST(SectionDocument, QuestionsOverTheMasterAndFurtherSections) {
  EnsureMessageTablesLoaded();
  auto g = sectiontest::NewGraphicWithSection();
  TSClass_Section* master = sectiontest::MasterSection(*g);
  auto* subs = g->GetChild<TSClass_Sections>(13);
  ASSERT_TRUE(master && subs);
  // The state before any object is positioned: no question is answered with yes, and finishing
  // succeeds although nothing is in work mode.
  EXPECT_FALSE(g->SectionRunning());
  EXPECT_FALSE(g->HasUseFullSubSections());
  EXPECT_FALSE(g->MustShowFinishSectionDialog());
  EXPECT_TRUE(g->FinishSections());
  EXPECT_EQ(g->FindSectionByLayer(7), nullptr);

  TSClass_SectionObject* own = sectiontest::AddObjectAt(*master, 1, 0, 0);
  own->SetPositionType(spt_direct);
  own->SetGraphicLayerID(7);
  // The object of the further section gets its layer first and its position later, so the checks
  // in between show that the layer number alone is not enough to find the section.
  auto* sub = static_cast<TSClass_Section*>(subs->AddClassToCollection(TSClass_Section::StaticClassInfo()));
  TSClass_SectionObject* loose = sectiontest::AddObjectAt(*sub, 2, 0, 0);
  loose->SetGraphicLayerID(9);
  EXPECT_FALSE(g->HasUseFullSubSections()) << "the further section has no positioned object";
  EXPECT_EQ(g->FindSectionByLayer(9), nullptr) << "a layer of an unpositioned object";
  loose->SetPositionType(spt_projection);
  EXPECT_TRUE(g->HasUseFullSubSections());

  // Layer 8 belongs to no object, and 70000 is larger than a 16-bit layer number can hold; both
  // must find no section.
  struct LayerCase {
    int32_t layer;
    TS_Stavix* section;
  } const layers[] = {{7, master}, {9, sub}, {8, nullptr}, {70000, nullptr}};
  for (const LayerCase& c : layers) EXPECT_EQ(g->FindSectionByLayer(c.layer), c.section) << c.layer;

  // a further section in work mode whose scene needs the objects linked
  sub->SectionScenes()->AddScene(u"Report", SLOT_ELTable);
  // Work mode is switched on in the further section alone, so the answers below show that the
  // graphic asks more than its master section.
  sub->WorkStarted = true;
  EXPECT_TRUE(g->SectionRunning());
  EXPECT_TRUE(g->MustShowFinishSectionDialog());
  // Finishing changes the state: it links the further section to its objects, and that is why the
  // dialog is no longer needed afterwards. The question before it must therefore come first.
  EXPECT_TRUE(g->FinishSections());
  EXPECT_TRUE(sub->SectionParams()->LinkToObjects());
  EXPECT_FALSE(g->MustShowFinishSectionDialog());
}

TEST(SectionDocument, ElementsOnSectionLayersTakeTheSceneName) {
  EnsureMessageTablesLoaded();
  auto g = sectiontest::NewGraphicWithSection();
  TSClass_Section* s = sectiontest::MasterSection(*g);
  ASSERT_NE(s, nullptr);
  sectiontest::AddObjectAt(*s, 1, 0, 0);
  sectiontest::AddObjectAt(*s, 2, 100, 0);
  s->LoadSLine({{{0, 0}, {100, 0}}});
  s->SectionObjectsChanged(socfl_RecalcAllObjects);
  // The layer is read after the rebuild, which is what gives positioned objects their layers. A
  // layer of 0 means none, and with it the first case would contradict the third.
  const int16_t layer = s->SectionObjects()->Object(0)->GraphicLayerID();
  ASSERT_GT(s->SectionScenes()->SceneCount(), 0);
  const TSClass_SectionScene* scene = s->SectionScenes()->Scene(0);
  ASSERT_FALSE(scene->SceneName().empty());

  struct Case {
    const char* name;
    int32_t layer, sceneID;
    String expected;
  } const cases[] = {
      {"a section layer and a known scene", layer, scene->ID(), scene->SceneName()},
      {"an unknown scene", layer, 250, u"kept"},
      {"not a section layer", 0, scene->ID(), u"kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name goes in and comes out through the same argument. It is set again for every case, so
    // a call that finds no scene is seen to leave it as it was.
    String name = u"kept";
    g->CheckElementInSectionSceneName(c.layer, c.sceneID, name);
    EXPECT_EQ(name, c.expected);
  }
}

// The three-dimensional ungenerate export: the drawn lines of the page turned
// into 3D objects over the master section's line (along the line from the
// page x, the elevation from the page y), the counts, the files and their
// protocol.
TEST(SectionDocument, TheThreeDimensionalExportWritesTheDrawnLinesOverTheMasterSection) {
  EnsureMessageTablesLoaded();
  auto g = sectiontest::NewGraphicWithSection();
  TSClass_Section* s = sectiontest::MasterSection(*g);
  ASSERT_NE(s, nullptr);
  s->LoadSLine({{{0, 0}, {100, 0}}});
  auto* poly = static_cast<TSClass_DrawPolyLine*>(
      g->GraphicObjects()->AddClassToCollection(TSClass_DrawPolyLine::StaticClassInfo()));
  // The elevations come from the last two numbers of the points, in hundredths: -200 becomes
  // -2.00000 and -400 becomes -4.00000. The page y is 100 for both points and could not give two
  // different heights.
  poly->Basic()->SetLayer(1);
  poly->PolyPoints()->AddPoint(100, 100, 1000, -200, false);
  poly->PolyPoints()->AddPoint(300, 100, 3000, -400, false);
  TSClass_DrawLine* line = g->GraphicObjects()->AddLine(500, 0, 100, -50, 1, 0, 10);
  // The wide values are extents, not end points: the elevation starts at 100 / 100 = 1.0 and ends
  // at (100 - 50) / 100 = 0.5, and x runs from 50 to 60.
  line->Basic()->SetRXPos(5000);
  line->Basic()->SetRYPos(100);
  line->Basic()->SetRXWide(1000);
  line->Basic()->SetRYWide(-50);
  TSL_DrawOptions options;
  SL_TC::InitDrawOptions(1, options);
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("stavix_ung3d_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string base = (dir / "cut").string();
  // Carriage returns are cut off, so the expected lines need no line ends. A file that is missing
  // gives an empty list, which differs from the single END of an empty export.
  auto lines = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l.substr(0, l.find('\r')));
    return out;
  };
  // The 2 stands for the poly line and the line added above, the same two that appear as numbered
  // blocks in the .LIC file.
  const String counts = GetMessageFmt(2775, {0, 2, 0, 0});

  // the counts alone write nothing
  EXPECT_EQ(Ungenerate(*g, options, nullptr, false, true, FromUtf8(base + ".ung")), counts);
  // This must be checked before the real export below, which creates that file. The .ung of the
  // given name is replaced by the extension of each file.
  EXPECT_FALSE(std::filesystem::exists(base + ".LIC"));

  std::vector<String> protocol;
  EXPECT_EQ(Ungenerate(*g, options, &protocol, true, false, FromUtf8(base + ".ung")), counts);
  // Every block is a number, its points and END, and one more END closes the file. The middle
  // coordinate is 0 because the section line lies on y = 0.
  EXPECT_EQ(lines(base + ".LIC"),
            (std::vector<std::string>{"1", "10.00000 0.00000 -2.00000", "30.00000 0.00000 -4.00000", "END", "2",
                                      "50.00000 0.00000 1.00000", "60.00000 0.00000 0.50000", "END", "END"}));
  EXPECT_EQ(lines(base + ".PLC"), std::vector<std::string>{"END"});
  // The two entries carry the x and y of the nodes of the section line, (0, 0) and (100, 0).
  EXPECT_EQ(lines(base + ".PNT"),
            (std::vector<std::string>{"1 0.00000 0.00000 0.00000", "2 100.00000 0.00000 10000.00000", "END"}));
  EXPECT_FALSE(std::filesystem::exists(base + ".LIA")) << "the document has no attribute structures";
  ASSERT_FALSE(protocol.empty());
  EXPECT_EQ(protocol[0], counts);
  std::vector<std::string> expectedLog;
  for (const String& l : protocol) expectedLog.push_back(ToUtf8(l));
  // The .LOG file holds the same lines as the protocol handed back to the caller, starting with
  // the counts.
  EXPECT_EQ(lines(base + ".LOG"), expectedLog);
  for (const char* extension : {".LIC", ".PLC", ".PNT"})
    EXPECT_NE(std::find(protocol.begin(), protocol.end(), FromUtf8(base + extension)), protocol.end()) << extension;

  // in a folder that does not exist not even the protocol can be written:
  // that is an error, not a silent success
  const std::string missing = (dir / "no-such-folder" / "cut").string();
  EXPECT_ANY_THROW(Ungenerate(*g, options, nullptr, true, false, FromUtf8(missing + ".ung")));
  std::filesystem::remove_all(dir);
}

// The automation method "ZoomCrossSection" places the print frame over the
// range of the master section between two world points: from the paper x of
// the first to that of the second (the page's edges for points beside the
// line), between the frame's top and bottom lines or the page's edges.
TEST(SectionDocument, ThePrintFrameCoversTheRangeOfTheMasterSection) {
  EnsureMessageTablesLoaded();
  struct Case {
    const char* name;
    std::vector<String> method;  // the lines of the section Method
    bool markers;                // the layout has the frame, its top and bottom lines
    TElementRectangle expected;
    int32_t resolution;
  } const cases[] = {
      {"a new frame over the page's height",
       {u"Name=zoomcrosssection", u"X1=25", u"Y1=10", u"X2=75,5", u"Y2=-5"}, false, {350, 0, 505, 2970}, 1000},
      {"the frame between its lines; points beside the line take the page's edges",
       {u"Name=ZoomCrossSection", u"X1=-30", u"Y1=0", u"X2=250", u"Y2=0", u"Resolution=500"}, true,
       {0, 400, 2100, 1000}, 500},
      {"missing and unreadable points are the world origin",
       {u"Name=ZoomCrossSection", u"X1=x", u"X2=40"}, true, {100, 400, 400, 1000}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = sectiontest::NewGraphicWithSection();
    g->GetGraphicPageClass()->PageParams()->SetPageSizeX(2100);
    g->GetGraphicPageClass()->PageParams()->SetPageSizeY(2970);
    TSClass_Section* s = sectiontest::MasterSection(*g);
    ASSERT_NE(s, nullptr);
    s->LoadSLine({{{0, 0}, {100, 0}}});
    s->SectionParams()->SetHorizontalScale(1000);
    g->GetGraphicPageClass()->ProjectionParams()->SetPaperPosX(100);
    TSClass_GraphicObjects* objects = g->GraphicObjects();
    TSClass_GraphicElementar* stored = nullptr;
    if (c.markers) {
      TSClass_Layer* layer = g->GraphicLayers()->LayerNeeded(u"system print frame", false, false);
      // The frame and its two lines are given both their name and the print frame layer, as a
      // stored layout would have them.
      const auto onFrameLayer = [&](TSClass_GraphicElementar* e, const String& name) {
        e->Basic()->SetElementName(name);
        e->Basic()->SetLayer(uint8_t(layer->Number()));
      };
      // The lines at y 400 and 1400 give the expected top of 400 and height of 1000.
      onFrameLayer(objects->AddLine(0, 400, 2100, 0, 1, 0, 10), u"system print frame Top");
      onFrameLayer(objects->AddLine(0, 1400, 2100, 0, 1, 0, 10), u"system print frame Bottom");
      // The start rectangle equals none of the expected ones, so a frame that was not moved would
      // be noticed.
      stored = g->Insert_DrawRectangle(TElementRectangle{1, 2, 3, 4});
      onFrameLayer(stored, u"system print frame");
      // Green differs from the red of a newly made frame, so the colour shows whether the stored
      // outline was kept.
      stored->As<TSClass_DrawRectangle>()->SignOutLine()->OutLine()->SetColor(0x00FF00);
    }
    // Counted after the markers are added, so any difference later comes from the call alone.
    const int count = objects->Count();
    TMemIniFile params;
    std::vector<String> lines{u"[Method]"};
    lines.insert(lines.end(), c.method.begin(), c.method.end());
    params.SetStrings(lines);

    TSClass_GraphicElementar* frame = COM_OpenGraphicFile(*g, params);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Basic()->ElementRectangle(), c.expected);
    EXPECT_EQ(g->PrintFrameResolution, c.resolution);
    const TSClass_Layer* layer = g->GraphicLayers()->Layers()->FindLayer(u"system print frame");
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->Visible());
    // The frame has to be the one selected element, both by its own flag and in the graphic's
    // record of the selection.
    EXPECT_TRUE(frame->Basic()->Selected());
    EXPECT_EQ(g->Q4_SelectedElement, frame);
    EXPECT_EQ(g->Q4_CountSelected, 1);
    const TSClass_Line* outline = frame->As<TSClass_DrawRectangle>()->SignOutLine()->OutLine();
    if (c.markers) {
      EXPECT_EQ(frame, stored) << "the layout's frame is moved";
      EXPECT_EQ(objects->Count(), count);
      EXPECT_EQ(outline->Color(), 0x00FF00);
    } else {
      // Without a stored frame exactly one element is added, at the end of the list, and it takes
      // the print frame's name itself.
      EXPECT_EQ(objects->Count(), count + 1);
      EXPECT_EQ(objects->Element(count), frame);
      EXPECT_EQ(frame->Basic()->ElementName(), u"system print frame");
      EXPECT_EQ(frame->Layer(), g->ActLayer());
      EXPECT_EQ(outline->Color(), 255) << "red";
      EXPECT_EQ(outline->WidthHMM(), 100);
    }
  }
}

// Any other method places nothing.
TEST(SectionDocument, OnlyZoomCrossSectionPlacesAPrintFrame) {
  EnsureMessageTablesLoaded();
  auto g = sectiontest::NewGraphicWithSection();
  // Another method name, the right name under another section, and no lines at all: the name
  // counts only inside [Method].
  for (const std::vector<String>& lines : {std::vector<String>{u"[Method]", u"Name=ZoomIn", u"X1=1"},
                                           std::vector<String>{u"[Other]", u"Name=ZoomCrossSection"},
                                           std::vector<String>{}}) {
    TMemIniFile params;
    params.SetStrings(lines);
    EXPECT_EQ(COM_OpenGraphicFile(*g, params), nullptr);
  }
  // All three calls worked on the same graphic, so one check after the loop covers them: neither
  // an element nor the print frame layer is left behind by a method that does not apply.
  EXPECT_EQ(g->GraphicObjects()->Count(), 0);
  EXPECT_EQ(g->GraphicLayers()->Layers()->FindLayer(u"system print frame"), nullptr);
}

}  // namespace
}  // namespace stavix
