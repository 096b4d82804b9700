// Map furniture: the north arrow's settings and rotation point, the legend
// position, and the scale bar and north arrow drawn over a map on the
// recording device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MapsTestSupport.h"
#include "core/StavixMessages.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "maps/TS_EGISMapFurniture.h"
#include "maps/TS_EGISMapLayout.h"

namespace stavix {
namespace {

using mapstest::EnsureMapClasses;

// The lines of the recording that make the bars and the label: brushes,
// rectangles and texts.
std::vector<std::string> BarCommands(const gfx::TRecording& rec) {
  // The search is bound to position 0, so it acts as a test for the start of the line. Other
  // records, such as those of pens, drop out, and the rest keep their drawing order.
  std::vector<std::string> out;
  std::istringstream in(rec.Dump());
  for (std::string line; std::getline(in, line);)
    if (line.rfind("SelectBrush", 0) == 0 || line.rfind("Rectangle", 0) == 0 || line.rfind("TextOut", 0) == 0)
      out.push_back(line);
  return out;
}

// The fixture keeps one layout and one collection of graphic objects. doc_ owns the collection;
// objects_ is a plain pointer into it and is valid only as long as doc_ lives.
class MapFurnitureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMapClasses();
    doc_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    objects_ = doc_->GraphicObjects();
    layout_ = TS_Stavix::CreateRoot<TSClass_EGIS_MapLayout>();
    CreateStylePalettes();
  }
  void TearDown() override {
    // dir_ is set only by UseArrowSymbolTable, so the registry is freed and the directory removed
    // only in tests that made them.
    if (!dir_.empty()) {
      FreeSymbolRegistry();
      std::filesystem::remove_all(dir_);
    }
    FreeStylePalettes();
  }
  // A default symbol table whose north arrow (129) is one line from the
  // bottom centre to the top centre of its box.
  void UseArrowSymbolTable() {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("stavix-furniture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
    int32_t line = 0;
    lib->CreateFromASCII({u"[North#129]", u"Line=50,0,50,100"}, line);
    lib->SetDescriptor(u"STAVDEF");
    // The table must be on disk before the registry is created for this directory, whose path is
    // handed over with a closing slash.
    lib->SaveStavixClassToFile((dir_ / "STAVDEF.SYM").string());
    CreateSymbolRegistry(FromUtf8(dir_.string() + "/"));
  }
  std::filesystem::path dir_;
  // Adds the layout's furniture to an empty collection and draws it.
  gfx::TRecording Draw(const TEGISFurniturePlacement& placement) {
    // Emptying the collection first keeps a second Draw from adding to the furniture of the first.
    // The new elements stay afterwards for the test to inspect, but pointers taken after one Draw
    // must not be used after the next.
    objects_->FreeAll();
    EGIS_AddMapFurniture(*objects_, 0, *layout_, placement);
    // The device has the size of page_, 4000 by 3000, so recorded coordinates equal page units and
    // the expected numbers can be read directly.
    gfx::RecordingDC dc(TRect{0, 0, 4000, 3000});
    TSL_DrawOptions opt;
    for (int i = 0; i < objects_->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects_->Element(i)) e->DrawToDevice(&dc, nullptr, page_, opt, TSL_RenderSettings{});
    return dc.Recording();
  }
  TWO_System page_ = TWO_System::CreatePage(4000, 3000);
  StavixPtr<TSClass_Graphic> doc_;
  TSClass_GraphicObjects* objects_ = nullptr;
  StavixPtr<TSClass_EGIS_MapLayout> layout_;
};

TEST_F(MapFurnitureTest, ANewLayoutDrawsNoFurniture) {
  const TSClass_EGIS_MapNorthArrow* arrow = layout_->NorthArrow();
  EXPECT_FALSE(arrow->DrawNorthArrow());
  EXPECT_EQ(arrow->X1(), 50);
  EXPECT_EQ(arrow->Y1(), 50);
  EXPECT_EQ(arrow->Width(), 70);
  EXPECT_EQ(arrow->Height(), 70);
  EXPECT_EQ(arrow->RotationType(), TRotationPointType::rpt_CurrentViewCenter);
  EXPECT_FALSE(layout_->Legend()->DrawLegend());
  EXPECT_EQ(layout_->Legend()->XOffset(), -500);
  const TSClass_EGIS_MapScaleBar* bar = layout_->ScaleBar();
  EXPECT_FALSE(bar->DrawScaleBar());
  EXPECT_EQ(bar->ScaleBarHeight(), 20);
  EXPECT_EQ(bar->ScaleBarWidthPercent(), 20);
  EXPECT_EQ(bar->ScaleBarParams()->ScaleBar()->Dividers(), 4);
  EXPECT_EQ(bar->ScaleBarParams()->ScaleBar()->MapUnits(), u"m");
  EXPECT_EQ(bar->ScaleBarParams()->ScaleBar()->Alignment(), TAlignment::taLeftJustify);
  EXPECT_EQ(bar->TreeViewChildNodes().size(), 4u);
  EXPECT_EQ(arrow->GetUserClassName(), GetMessage(10095));
  EXPECT_EQ(bar->GetUserClassName(), GetMessage(8144));
  EXPECT_EQ(objects_->Count(), 0);
  // The map and the extent are both usable here, so an empty recording can only come from the
  // switches that are off in a new layout.
  const gfx::TRecording rec = Draw({{0, 0, 3000, 2000}, {100, 100, 2100, 1100}, {0, 5000, 0, 2500}, u"m"});
  EXPECT_TRUE(rec.Records.empty()) << rec.Dump();
}

TEST_F(MapFurnitureTest, NewBarsAreBlackAndWhiteLoadedOnesKeepTheirColours) {
  TSClass_ScaleBarParams* params = layout_->ScaleBar()->ScaleBarParams();
  // Both flags are true in a new object and false after loading. That is what separates the black
  // and white start colours from colours that were stored.
  EXPECT_TRUE(params->InitFirstBar);
  EXPECT_TRUE(params->InitSecondBar);
  EXPECT_EQ(params->FirstBar()->SignColor(), gfx::TColor(0x000000));
  EXPECT_EQ(params->SecondBar()->SignColor(), gfx::TColor(0xFFFFFF));
  EXPECT_EQ(params->FirstBar()->OutLine()->Color(), 0);
  EXPECT_EQ(params->SecondBar()->OutLine()->Color(), 0);

  // Both colours differ from black and white, so a load that fell back to the start colours would
  // be noticed.
  params->FirstBar()->SetSolidSingleColor(0x0000FF);
  params->SecondBar()->SetSolidSingleColor(0x00FF00);
  auto loaded = TS_Stavix::CreateRoot<TSClass_EGIS_MapLayout>();
  loaded->LoadFromClassXMLString(layout_->SaveToClassXMLString());
  const TSClass_ScaleBarParams* back = loaded->ScaleBar()->ScaleBarParams();
  EXPECT_FALSE(back->InitFirstBar);
  EXPECT_FALSE(back->InitSecondBar);
  EXPECT_EQ(back->FirstBar()->SignColor(), gfx::TColor(0x0000FF));
  EXPECT_EQ(back->SecondBar()->SignColor(), gfx::TColor(0x00FF00));
  // The outline of a new second bar is black. SetSolidSingleColor gives it the fill colour as
  // well, and that must come back from the stored form.
  EXPECT_EQ(back->SecondBar()->OutLine()->Color(), 0x00FF00);
}

TEST_F(MapFurnitureTest, TheMapTurnsAboutTheViewCentreOrTheUserPoint) {
  struct Case {
    const char* name;
    uint8_t type;
    double ux, uy, x, y;
  };
  const Case cases[] = {
      {"view centre", 0, 7, 8, 2000, -50},
      {"user point", 1, 7, 8, 7, 8},
      {"user point at the origin", 1, 0, 0, 0, 0},
      {"unknown kind: view centre", 9, 7, 8, 2000, -50},
  };
  TSClass_EGIS_MapNorthArrow* arrow = layout_->NorthArrow();
  for (const Case& c : cases) {
    // The kind is written as a raw byte through property 7, which lets the table try 9, a value
    // that must fall back to the view centre.
    arrow->SetPVByte(7, c.type);
    arrow->SetUserRotationPointX(c.ux);
    arrow->SetUserRotationPointY(c.uy);
    // Both start at -1 so that the user point at the origin can be told from outputs that were
    // never written.
    double x = -1, y = -1;
    // The view centre is the middle of both ranges: (1000 + 3000) / 2 = 2000 and (-100 + 0) / 2 =
    // -50.
    arrow->GetRotationPoint({1000, 3000, -100, 0}, x, y);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
  }
}

TEST_F(MapFurnitureTest, TheLegendSitsAtTheMapCornerPlusItsOffset) {
  // The offset still has its start value of -500 here, so the corner at 1000 gives 500.
  EXPECT_EQ(EGIS_LegendPosition(*layout_->Legend(), {1000, 300}).X, 500);
  layout_->Legend()->SetXOffset(20);
  layout_->Legend()->SetYOffset(-30);
  const TPoint p = EGIS_LegendPosition(*layout_->Legend(), {1000, 300});
  EXPECT_EQ(p.X, 1020);
  EXPECT_EQ(p.Y, 270);
}

TEST_F(MapFurnitureTest, ScaleBarsOnTheRecordingDevice) {
  // Three lines stand for one segment: its brush, its rectangle and the brush put back afterwards.
  // The brush put back is white, so a white segment shows white twice.
  const std::string black = "SelectBrush style=0 color=000000";
  const std::string white = "SelectBrush style=0 color=FFFFFF";
  struct Case {
    const char* name;
    uint8_t dividers;
    TAlignment align;
    int16_t percent;
    TRect map;
    TEGISExtent shown;
    std::vector<std::string> expected;  // the bars and the label; empty: nothing drawn
  };
  // The map 2000 page units wide shows 5000 map units (2.5 per page unit).
  const TRect map{1000, 500, 3000, 1500};
  const TEGISExtent shown{0, 5000, 0, 2500};
  // The length of a segment in map units is cut to its leading digit: 1500 gives 1000, 750 gives
  // 700, and 200 stays. Rectangles end one unit past the bar, so 80 units from 1100 end at 1181
  // and a height of 20 from 550 ends at 571. The label is centred under the bar: 1300 is the
  // middle of 1100 to 1500.
  const Case cases[] = {
      // 20 % = 400 page units for 1000 map units, 200 per segment: 5 × 80.
      {"five segments",
       4,
       TAlignment::taLeftJustify,
       20,
       map,
       shown,
       {black, "Rectangle 1100 550 1181 571", white, white, "Rectangle 1180 550 1261 571", white, black,
        "Rectangle 1260 550 1341 571", white, white, "Rectangle 1340 550 1421 571", white, black,
        "Rectangle 1420 550 1501 571", white, "TextOut 1300 575 \"1000 m\""}},
      // 30 % = 600 page units for 1500 map units: one segment of 1000.
      {"one segment", 0, TAlignment::taLeftJustify, 30, map, shown,
       {black, "Rectangle 1100 550 1501 571", white, "TextOut 1300 575 \"1000 m\""}},
      // 2 segments of 700 map units (1500 / 2 cut to 700) run left of X1.
      {"right-justified", 1, TAlignment::taRightJustify, 30, map, shown,
       {black, "Rectangle 820 550 1101 571", white, white, "Rectangle 540 550 821 571", white,
        "TextOut 820 575 \"1400 m\""}},
      {"no map width", 4, TAlignment::taLeftJustify, 20, {1000, 500, 1000, 1500}, shown, {}},
      {"no bar length", 4, TAlignment::taLeftJustify, 0, map, shown, {}},
      {"flat extent", 4, TAlignment::taLeftJustify, 20, map, {5000, 5000, 0, 2500}, {}},
  };
  TSClass_EGIS_MapScaleBar* bar = layout_->ScaleBar();
  // The bar is switched on for all cases, so an empty result comes from the missing width, length
  // or extent and not from the switch.
  bar->SetDrawScaleBar(true);
  bar->SetX1(100);
  bar->SetY1(50);
  for (const Case& c : cases) {
    bar->ScaleBarParams()->ScaleBar()->SetDividers(c.dividers);
    bar->ScaleBarParams()->ScaleBar()->SetAlignment(c.align);
    bar->SetScaleBarWidthPercent(c.percent);
    // The bar is placed from the corner of the map, not of the element: 1000 + 100 = 1100 and 500
    // + 50 = 550, while the element starts at 0, 0.
    const gfx::TRecording rec = Draw({{0, 0, 3500, 2000}, c.map, c.shown, u"m"});
    EXPECT_EQ(BarCommands(rec), c.expected) << c.name << "\n" << rec.Dump();
  }
}

// The MoveTo and LineTo points of a recording.
std::vector<TPoint> LinePoints(const gfx::TRecording& rec) {
  // A single straight line gives two points, the MoveTo first and the LineTo second, so the order
  // also shows the direction of the line.
  std::vector<TPoint> out;
  for (const gfx::TRecord& r : rec.Records)
    if (r.Kind == gfx::RecordKind::MoveTo || r.Kind == gfx::RecordKind::LineTo) out.push_back({r.I[0], r.I[1]});
  return out;
}

TEST_F(MapFurnitureTest, TheNorthArrowIsTurnedAgainstTheMap) {
  // The symbol table must be in place before the first Draw, because the arrow is drawn as symbol
  // 129 of that table.
  UseArrowSymbolTable();
  TSClass_EGIS_MapNorthArrow* arrow = layout_->NorthArrow();
  arrow->SetDrawNorthArrow(true);
  arrow->SetX1(100);
  arrow->SetY1(200);
  arrow->SetWidth(80);
  arrow->SetHeight(120);
  // The arrow's place counts from the corner of the element, not of the map: 400 + 100 = 500 and
  // 300 + 200 = 500.
  const TEGISFurniturePlacement placement{{400, 300, 3000, 2000}, {500, 500, 2500, 1500}, {0, 1, 0, 1}, u"m"};
  const gfx::TRecording upright = Draw(placement);
  ASSERT_EQ(objects_->Count(), 1);
  const auto* symbol = objects_->Element(0)->As<TSClass_DrawSymbol>();
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->Basic()->XPos(), 500);
  EXPECT_EQ(symbol->Basic()->YPos(), 500);
  EXPECT_EQ(symbol->Basic()->XWide(), 80);
  EXPECT_EQ(symbol->Basic()->YWide(), 120);
  EXPECT_EQ(symbol->Symbol()->SymbolDefs()->Index(), 129);
  // The symbol angle is in tenths of a degree and runs against the map's angle: 3600 - 10 × 0 =
  // 3600 here, and 3600 - 10 × 90 = 2700 after the turn below.
  EXPECT_EQ(symbol->Symbol()->SymbolDefs()->SymbolAngle(), 3600);
  // Upright, the arrow's line runs straight up through the symbol's centre
  // (500, 500) over its height of 120.
  const std::vector<TPoint> up = LinePoints(upright);
  ASSERT_EQ(up.size(), 2u) << upright.Dump();
  EXPECT_EQ(up[0].X, 500) << upright.Dump();
  EXPECT_EQ(up[1].X, 500) << upright.Dump();
  // Half the height of 120 lies on either side of the centre: 500 - 60 = 440 and 500 + 60 = 560.
  EXPECT_EQ(up[0].Y, 440) << upright.Dump();
  EXPECT_EQ(up[1].Y, 560) << upright.Dump();

  arrow->SetAngle(90);
  const gfx::TRecording turned = Draw(placement);
  EXPECT_EQ(objects_->Element(0)->As<TSClass_DrawSymbol>()->Symbol()->SymbolDefs()->SymbolAngle(), 2700);
  // A map turned by 90 degrees has its north to the side: the line lies flat
  // through the same centre, over the box's width.
  const std::vector<TPoint> side = LinePoints(turned);
  ASSERT_EQ(side.size(), 2u) << turned.Dump();
  // The turned line is as long as the box is wide, 80, not 120: 500 - 40 = 460 and 500 + 40 = 540.
  EXPECT_EQ(side[0].X, 460) << turned.Dump();
  EXPECT_EQ(side[1].X, 540) << turned.Dump();
  EXPECT_EQ(side[0].Y, 500) << turned.Dump();
  EXPECT_EQ(side[1].Y, 500) << turned.Dump();
}

}  // namespace
}  // namespace stavix
