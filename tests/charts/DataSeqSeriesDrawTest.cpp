// The series drawing of a data-sequence column: the page walk with its
// interpolated boundary points, the point table of each draw type, the texts
// of table values, and curves, bars, tables, peak marks and symbol links
// drawn on the recording device from small hand-made series.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../graphics/OnePageTestDocument.h"
#include "charts/TS_Charts.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DataSeqSeriesDraw.h"
#include "charts/TS_ValueAxis.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

// A picture: its bottom depth, value (none: not valid), text and second value.
struct Pic {
  double LG = 0;
  double Wert = 0;
  bool OK = true;
  const char16_t* Text = u"";
  double Sec = 0;
  bool SecOK = false;
  bool Calculated = false;
};

// The values above a page of the pictures.
TSVO_DataSeqRangeInfo Before(const TSVO_DataSeqPics& pics, double pageStart) {
  TDataSequenceObjectData od;
  od.SONPics = pics;
  TSVO_DataSeqRangeInfo info;
  info.Reset();
  od.GetBeforePageRangeInfo(pageStart, info);
  return info;
}

TSVO_DataSeqPics Pictures(const std::vector<Pic>& pics) {
  TSVO_DataSeqPics out;
  double top = 0;
  for (const Pic& p : pics) {
    TSVO_DataSeqPic& q = out.Add(TSVO_DataSeqPic(top, p.LG, p.Wert, p.OK, p.Text, 0));
    q.SecWert = p.Sec;
    q.SecWertOK = p.SecOK;
    q.LGCalculated = p.Calculated;
    top = p.LG;
  }
  return out;
}

// "depth value" per point; "-" for a point without value; "*" marks a boundary point.
std::vector<std::string> Walk(const std::vector<Pic>& pics, TDataSeqDrawType type, double tBeg, double tEnd) {
  const TSVO_DataSeqPics p = Pictures(pics);
  std::vector<std::string> out;
  for (const TDataSeqPagePoint& q : DataSeqPagePoints(p, Before(p, tBeg), type, tBeg, tEnd)) {
    std::ostringstream s;
    s << q.Depth << ' ';
    if (q.WertOK)
      s << q.Wert;
    else
      s << '-';
    if (q.Boundary) s << '*';
    out.push_back(s.str());
  }
  return out;
}

TEST(DataSeqPageWalk, BoundaryPointsPerDrawType) {
  struct Case {
    const char* Name;
    std::vector<Pic> Pics;
    TDataSeqDrawType Type;
    double TBeg, TEnd;
    std::vector<std::string> Want;
  };
  const std::vector<Pic> three{{1, 10}, {3, 20}, {5, 30}};
  const Case cases[] = {
      {"a curve starts and ends with values interpolated in depth",
       three,
       TDataSeqDrawType::dsqdt_Curve,
       2,
       4,
       {"2 15*", "3 20", "4 25*"}},
      {"a table starts the same way and has no end point", three, TDataSeqDrawType::dsqdt_table, 2, 4,
       {"2 15*", "3 20"}},
      {"symbols have no boundary points", three, TDataSeqDrawType::dsqdt_symbols, 2, 4, {"3 20"}},
      {"bars start with the first picture's value and end with the next one's", three, TDataSeqDrawType::dsqdt_bar,
       2, 4, {"2 20*", "3 20", "4 30*"}},
      {"a curve from the top of the data: no picture above, no start point", three, TDataSeqDrawType::dsqdt_Curve, 0,
       3, {"1 10", "3 20"}},
      {"a picture at the page start gives the start point; one at the end ends the walk", three,
       TDataSeqDrawType::dsqdt_Curve, 1, 3, {"1 10*", "3 20"}},
      {"equal depths interpolate to the mean",
       {{1, 10}, {1, 20}, {3, 40}},
       TDataSeqDrawType::dsqdt_Curve,
       2,
       2.5,
       {"2 30*", "2.5 35*"}},
      {"a missing value above the page leaves the start point without a value",
       {{1, 0, false}, {3, 20}},
       TDataSeqDrawType::dsqdt_Curve,
       2,
       4,
       {"2 -*", "3 20"}},
      {"table-like types skip pictures whose depth was calculated",
       {{1, 10}, {3, 20, true, u"", 0, false, true}, {4, 25}},
       TDataSeqDrawType::dsqdt_symbols,
       0,
       5,
       {"1 10", "4 25"}},
      {"every picture lies above the page: nothing", three, TDataSeqDrawType::dsqdt_Curve, 6, 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Walk(c.Pics, c.Type, c.TBeg, c.TEnd), c.Want);
  }
}

TEST(DataSeqPageWalk, BeforeRangeValuesOfAClippedRange) {
  // The pictures of a range 2..4 that does not follow the data: the value
  // above the range comes from the range information.
  TSVO_DataSeqPics p = Pictures({{3, 20}, {4, 25}});
  p.RangeInfo.AutoRange = false;
  p.RangeInfo.BeforeRangeDepth = 1;
  p.RangeInfo.BeforeRangeValue = 10;
  p.RangeInfo.BeforeRangeFnd = true;
  const TSVO_DataSeqRangeInfo info = Before(p, 2);
  EXPECT_EQ(info.BeforeBegPicture, -1);
  EXPECT_EQ(info.BeforeRangeDepth, 1);
  const auto pts = DataSeqPagePoints(p, info, TDataSeqDrawType::dsqdt_Curve, 2, 4);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_DOUBLE_EQ(pts[0].Depth, 2);
  EXPECT_DOUBLE_EQ(pts[0].Wert, 15);
}

// The records of a walk: "x,y" per record (with ",x2 link diff" for links, "gap" for pen state 1).
std::vector<std::string> Records(const std::vector<Pic>& pics, TDataSeqDrawType type, double tBeg, double tEnd,
                                 const TDataSeqValueScale& scale) {
  const TSVO_DataSeqPics p = Pictures(pics);
  TDataSeqGraphPoints points;
  bool hasPrev = false;
  int32_t prevY = 0;
  for (const TDataSeqPagePoint& q : DataSeqPagePoints(p, Before(p, tBeg), type, tBeg, tEnd))
    DataSeqAddGraphPoint(points, type, scale, DataSeqDepthToY(q.Depth, tBeg, 0.01, 0), q, hasPrev, prevY);
  std::vector<std::string> out;
  for (const TDataSeqGraphPoint& r : points) {
    std::ostringstream s;
    s << r.X << ',' << r.Y;
    if (r.Link) s << " link " << r.X2 << ' ' << r.Diff;
    if (r.Pen) s << " gap";
    out.push_back(s.str());
  }
  return out;
}

TEST(DataSeqPointTable, RecordsPerDrawType) {
  TDataSeqValueScale scale;  // x = value
  // Pictures at 1 m (5) and 3 m (7) on a page 0..4 m: x5 and x7 at the
  // depths 0, 1 and 3 m (y 0, 100, 300); no end point without a picture below 3 m.
  EXPECT_EQ(Records({{1, 5}, {3, 7}}, TDataSeqDrawType::dsqdt_bar, 0, 4, scale),
            (std::vector<std::string>{"5,0", "5,0", "5,100", "7,100", "7,300"}));
  EXPECT_EQ(Records({{1, 5}, {2, 0, false}, {3, 7}}, TDataSeqDrawType::dsqdt_Curve, 0, 4, scale),
            (std::vector<std::string>{"5,100", "0,200 gap", "7,300"}));
  // Symbols: linked with the difference, a value alone, nothing without a value.
  EXPECT_EQ(Records({{1, 5, true, u"", 8, true}, {2, 6}, {3, 0, false}}, TDataSeqDrawType::dsqdt_symbols, 0, 4,
                    scale),
            (std::vector<std::string>{"5,100 link 8 3", "6,200"}));
  EXPECT_TRUE(Records({{1, 5}}, TDataSeqDrawType::dsqdt_CurveSymbols, 0, 4, scale).empty());
}

TEST(DataSeqPointTable, ValueToX) {
  struct Case {
    const char* Name;
    TDataSeqValueScale Scale;
    double V;
    bool Present;
    int32_t Want;
  };
  const Case cases[] = {
      {"linear", {10, 0.5, false, 1, 100, false}, 20, true, 120},
      {"halves to even", {0, 2, false, 1, 0, false}, 5, true, 2},
      {"a hidden null value sits at -0.1", {0, 0.05, false, 1, 100, true}, 0, true, 98},
      {"a missing 0 is not moved", {0, 0.05, false, 1, 100, true}, 0, false, 100},
      {"logarithmic: one decade per 100 units", {1, 0.01, true, 1, 100, false}, 100, true, 300},
      {"logarithmic with a multiplier", {0.01, 0.01, true, 100, 100, false}, 1, true, 300},
      {"logarithmic below the start", {1, 0.01, true, 1, 100, false}, 0.5, true, -1},
      {"limited to the coordinate range", {0, 1e-9, false, 1, 0, false}, 1e9, true, 1073741823},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Scale.ValueToX(c.V, c.Present), c.Want);
  }
  EXPECT_EQ(DataSeqDepthToY(2.5, 2, 0.01, 50), 100);
}

TEST(DataSeqPointTable, ObjectDrawOrder) {
  const std::vector<String> ids{u"BH1-0000000001", u"bh2-0000000002", u"BH2-0000000002x"};
  int sel = 0;
  EXPECT_EQ(DataSeqObjectDrawOrder(ids, false, u"BH2-0000000002", sel), std::vector<int>{0});
  EXPECT_EQ(sel, -1);
  // the first match on 10 characters, case ignored, comes last
  EXPECT_EQ(DataSeqObjectDrawOrder(ids, true, u"BH2-000000zzz", sel), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(sel, 2);
  EXPECT_EQ(DataSeqObjectDrawOrder(ids, true, u"", sel), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(sel, -1);
  EXPECT_TRUE(DataSeqObjectDrawOrder({}, true, u"BH1", sel).empty());
}

class DataSeqTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
  }
};

TEST_F(DataSeqTextTest, TableValues) {
  struct Case {
    const char* Name;
    TDataSeqTextFormat Format;
    bool OK;
    double Wert;
    const char16_t* Text;
    const char16_t* Want;
  };
  const TDataSeqTextFormat plain{};
  const TDataSeqTextFormat interpret{true, true, true, 2};
  const Case cases[] = {
      {"-88 is not tested", interpret, true, -88, u"-88", u"n.t."},
      {"-99 is not found", interpret, true, -99, u"-99", u"n.f."},
      {"0 with null values shown is not identified", interpret, true, 0, u"0", u"n.i."},
      {"a negative value reads as below the limit", interpret, true, -0.5, u"-0.5", u"<0.50"},
      {"a hidden null value has no text", {false, true, true, 2}, true, 0, u"0", u""},
      {"without a value the text stays", interpret, false, 0, u"trace", u"trace"},
      {"without interpretation a minus stays", {false, false, true, 1}, true, -0.5, u"-0.5", u"-0.5"},
      {"without decimals the text stays", plain, true, 7.25, u"7.25", u"7.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DataSeqTableText(c.Format, c.OK, c.Wert, c.Text), String(c.Want));
  }
}

TEST_F(DataSeqTextTest, TextRowsAndPeakMarks) {
  // below the previous row, at the row, in the middle; limited to Top + h .. Bottom
  EXPECT_EQ(DataSeqTableTextY(1, 300, 200, 20, false, 0, 1000), 220);
  EXPECT_EQ(DataSeqTableTextY(1, 300, 200, 20, true, 0, 1000), 225);
  EXPECT_EQ(DataSeqTableTextY(2, 300, 200, 20, false, 0, 1000), 300);
  EXPECT_EQ(DataSeqTableTextY(0, 301, 200, 21, false, 0, 1000), 301 + 10 - 50);
  EXPECT_EQ(DataSeqTableTextY(2, 5, 0, 20, false, 0, 1000), 20);
  EXPECT_EQ(DataSeqTableTextY(2, 2000, 0, 20, false, 0, 1000), 1000);
  // two peaks 3 apart get marks hp apart
  EXPECT_EQ(DataSeqPeakMarkY(100, false, 0, 12), 100);
  EXPECT_EQ(DataSeqPeakMarkY(103, true, 100, 12), 112);
  EXPECT_EQ(DataSeqPeakMarkY(130, true, 100, 12), 130);
}

// ------------------------------------------------------------------ drawing

class DataSeqSeriesDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddGraphicElementClasses();
    AddChartClasses();
    CreateStylePalettes();
    ds = TS_Stavix::CreateRoot<TSClass_DataSeq>();
    ds->SetDefaults();
    ASSERT_NE(ds->ParameterAchse(), nullptr);
    // A master scale 0..100 over the graph 100..300: x = 100 + 2 * value.
    TSClass_ValueAxisParams* skala = ds->ParameterAchse()->Skala();
    skala->SetUserRange(true);
    skala->SetUserVon(0);
    skala->SetUserBis(100);
    ds->Serien()->ParamAxisChange(*skala);
    ds->Serien()->MinSonValue = 0;
    ds->Serien()->MaxSonValue = 100;
    serie = ds->Serien()->Serie(0);
    TSClass_DataSeqCurve* curve = serie->Graphic()->Curve();
    curve->SignOutLine()->SetSolidSingleColor(0x00FF00);
    curve->SignOutLine()->OutLine()->SetColor(0x0000FF);
    // Texts find their page through the element's document.
    doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
    element = TS_Stavix::CreateRuntime<TSClass_DrawText>(doc.get());
    ctx.Element = element.get();
    ctx.World = &page;
    ctx.DrawOpt = &opt;
    ctx.Settings = ds.get();
    ctx.DestIRect = TRect{100, 50, 300, 450};
    ctx.BottomEnd = 450;
    ctx.ElementBottom = 500;
    ctx.Layer = 1;
    ctx.OutScale = 0.01;
  }
  void TearDown() override { FreeStylePalettes(); }

  void SetPictures(const std::vector<Pic>& pics) {
    TDataSequenceObjectData& od = serie->SeriesData()->AddObjectData(u"BH1", 0);
    od.SONPics = Pictures(pics);
  }
  std::string Draw(TDataSeqDrawType type, double tBeg, double tEnd) {
    serie->Graphic()->SetDrawType(type);
    ctx.TBeg = tBeg;
    ctx.TEnd = tEnd;
    gfx::RecordingDC dc(TRect{0, 0, 1000, 1000});
    ctx.DC = &dc;
    DrawDataSeqSeries(ctx, nullptr, kDataSeqDrawAll);
    ctx.DC = nullptr;
    return dc.Recording().Dump();
  }
  // The drawing commands of a recording (no state changes).
  static std::vector<std::string> Shapes(const std::string& dump) {
    std::vector<std::string> out;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line))
      for (const char* k : {"PolyPolygon ", "Polyline ", "MoveTo ", "LineTo ", "TextOut "})
        if (line.rfind(k, 0) == 0) out.push_back(line);
    return out;
  }

  StavixPtr<OnePageTestDocument> doc;
  StavixPtr<TSClass_DrawText> element;
  StavixPtr<TSClass_DataSeq> ds;
  TSClass_DataSeqSerie* serie = nullptr;
  TWO_System page = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions opt;
  TDataSeqDrawContext ctx;
};

TEST_F(DataSeqSeriesDrawTest, CurveCutToThePage) {
  SetPictures({{1, 10}, {3, 20}, {5, 30}});
  // 2 m with 15 at the top, 3 m with 20, 4 m with 25 at the bottom of the page.
  EXPECT_EQ(Draw(TDataSeqDrawType::dsqdt_Curve, 2, 4),
            "SelectPen style=5 cosmetic width=0 color=000000\n"
            "TextColor 65280\n"
            "SelectBrush style=0 color=00FF00\n"
            "PolyPolygon [5] 100,50 130,50 140,150 150,250 100,250\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n"
            "TextColor 0\n"
            "SelectPen style=0 geometric width=1 color=0000FF\n"
            "SelectBrush style=1 color=FFFFFF\n"
            "Polyline 100,50 130,50 140,150 150,250 100,250\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n");
}

TEST_F(DataSeqSeriesDrawTest, BarsAreSteps) {
  SetPictures({{1, 5}, {3, 7}});
  // From 0 m to 1 m at 5, from 1 m to 3 m at 7 (y 50, 150, 350); the
  // outline closes the area to the axis, or follows the steps only.
  EXPECT_EQ(Shapes(Draw(TDataSeqDrawType::dsqdt_bar, 0, 4)),
            (std::vector<std::string>{"PolyPolygon [6] 100,50 110,50 110,150 114,150 114,350 100,350",
                                      "Polyline 100,50 110,50 110,150 114,150 114,350 100,350"}));
  serie->Graphic()->Curve()->SetCloseToAxis(false);
  EXPECT_EQ(Shapes(Draw(TDataSeqDrawType::dsqdt_bar, 0, 4)),
            (std::vector<std::string>{"PolyPolygon [6] 100,50 110,50 110,150 114,150 114,350 100,350",
                                      "Polyline 110,50 110,150 114,150 114,350"}));
}

TEST_F(DataSeqSeriesDrawTest, TableOfInterpretedValues) {
  TSClass_DataSeqTable* tab = serie->Graphic()->Tabelle();
  tab->SetDrawValues(true);
  tab->SetInterpretValues(true);
  tab->SetUseNullValues(true);
  tab->SetUseDecimals(true);
  tab->SetDecimals(2);
  tab->SetVerticalTextAlign(2);
  tab->Zwischenlinie()->SetColor(0x808080);
  SetPictures({{1, -88, true, u"-88"}, {2, -0.5, true, u"-0.5"}, {3, 0, true, u"0"}, {3.5, 0, false, u"gone"}});
  const std::vector<std::string> shapes = Shapes(Draw(TDataSeqDrawType::dsqdt_table, 0, 4));
  // The texts centred in the column at their rows, then the row lines.
  const std::vector<std::string> want{
      "TextOut 200 150 \"n.t.\"", "TextOut 200 250 \"<0.50\"", "TextOut 200 350 \"n.i.\"",
      "TextOut 200 400 \"gone\"",  "MoveTo 100 150",            "LineTo 300 150",
      "MoveTo 100 250",            "LineTo 300 250",            "MoveTo 100 350",
      "LineTo 300 350",            "MoveTo 100 400",            "LineTo 300 400"};
  EXPECT_EQ(shapes, want);
}

TEST_F(DataSeqSeriesDrawTest, MiniTableAndPeakBeyondTheRightEdge) {
  TSClass_DataSeqTable* tab = serie->Graphic()->Tabelle();
  tab->SetDrawValues(true);
  tab->SetVerticalTextAlign(2);
  TSClass_DataSeqPeakValues* peaks = serie->Graphic()->Ausreisser();
  peaks->SetDrawValues(true);
  ctx.MiniTabWide = 60;
  // 250 lies beyond the range 0..100: its mark leaves the right edge at its depth.
  SetPictures({{1, 10, true, u"10"}, {2, 250, true, u"250"}});
  const std::vector<std::string> shapes = Shapes(Draw(TDataSeqDrawType::dsqdt_Curve, 0, 3));
  const std::vector<std::string> want{
      // the mini table's row line from Left - 60 to Left, the value right-aligned 10 left of the graph
      "MoveTo 40 150", "LineTo 100 150", "TextOut 90 150 \"10\"",
      // the peak mark out of the right edge (the depth axis' right ticks are 0 long), its text behind it
      "MoveTo 300 250", "LineTo 310 250", "LineTo 330 250", "LineTo 340 250", "TextOut 350 250 \"250\"",
      "MoveTo 40 250", "LineTo 100 250", "TextOut 90 250 \"250\"",
      // the curve, cut at the right edge
      "PolyPolygon [5] 100,150 120,150 300,188 300,250 100,250", "Polyline 100,150 120,150 300,188",
      "Polyline 300,250 100,250"};
  EXPECT_EQ(shapes, want);
}

TEST_F(DataSeqSeriesDrawTest, SymbolLinksWithDifferences) {
  TSClass_DataSeqLink* link = serie->Graphic()->Link();
  link->SetUseLink(true);
  link->SetAnzahlKomma(1);
  // A mirrored axis: the value 10 lies at 280, the second value 40 at 220.
  ds->ParameterAchse()->Skala()->SetSpiegel(true);
  ds->Serien()->ParamAxisChange(*ds->ParameterAchse()->Skala());
  SetPictures({{1, 10, true, u"10", 40, true}, {2, 30}});
  const std::vector<std::string> shapes = Shapes(Draw(TDataSeqDrawType::dsqdt_symbols, 0, 4));
  const std::vector<std::string> want{"MoveTo 280 150", "LineTo 220 150", "TextOut 250 150 \"30.0\""};
  EXPECT_EQ(shapes, want);
}

TEST_F(DataSeqSeriesDrawTest, ExportedIntoAGroupNamedAfterTheSeries) {
  serie->ParamDef()->SetParamName(u"PH");
  serie->Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_Curve);
  SetPictures({{1, 10}, {3, 20}, {5, 30}});
  TGrfExpRecorder exp;
  ctx.ExpGroup = &exp;
  ctx.TBeg = 2;
  ctx.TEnd = 4;
  DrawDataSeqSeries(ctx, nullptr, kDataSeqDrawCurve);
  ASSERT_EQ(exp.Groups.size(), 1u);
  const TGrfExpRecorder& g = *exp.Groups[0];
  // the element's base information, then the fill and the outline of the
  // curve from 2 m (15) to 4 m (25)
  EXPECT_EQ(g.Items, (std::vector<std::string>{"Base L0 0 0 0 0 PH",
                                                "PolylineHatch L1 100 50 130 50 140 150 150 250 100 250",
                                                "Polyline L1 s1 c255 w10 100 50 130 50 140 150 150 250 100 250"}));
  // a draw type whose flag is not set draws nothing
  TGrfExpRecorder none;
  ctx.ExpGroup = &none;
  DrawDataSeqSeries(ctx, nullptr, kDataSeqDrawBar | kDataSeqDrawTable);
  ASSERT_EQ(none.Groups.size(), 1u);
  EXPECT_EQ(none.Groups[0]->Items.size(), 1u);  // its base information only
}

TEST_F(DataSeqSeriesDrawTest, BandAgainstTheLinkedCurveAndColourLegend) {
  serie->Graphic()->Link()->SetUseLink(true);
  // second values 30 and 40 at 1 and 2 m: the band runs between both curves
  SetPictures({{1, 10, true, u"", 30, true}, {2, 20, true, u"", 40, true}});
  std::vector<std::string> shapes = Shapes(Draw(TDataSeqDrawType::dsqdt_Curve, 0, 3));
  EXPECT_EQ(shapes, (std::vector<std::string>{"PolyPolygon [4] 140,250 120,150 160,150 180,250",
                                              "Polyline 100,150 120,150 140,250 100,250"}));

  // With a colour legend the pictures' colours fill the area, and neither
  // the band nor the curve's own fill is drawn.
  TSClass_DataSeqCurveLegend* legend = serie->Graphic()->Curve()->CurveLegend();
  legend->SetUseLegend(true);
  legend->SetColorLegendType(TColorLegendType::tclt_serie);
  legend->SetDataSequenceParam(u"COLOURS");
  serie->SeriesData()->ObjectData[0]->SONPics[0].PicColor = 0x0000FF;
  serie->SeriesData()->ObjectData[0]->SONPics[1].PicColor = 0x00FF00;
  const std::string dump = Draw(TDataSeqDrawType::dsqdt_Curve, 0, 3);
  shapes = Shapes(dump);
  EXPECT_EQ(shapes, (std::vector<std::string>{"PolyPolygon [4] 100,150 120,150 130,200 100,200",
                                              "PolyPolygon [4] 100,200 130,200 140,250 100,250",
                                              "Polyline 100,150 120,150 140,250 100,250"}));
  EXPECT_NE(dump.find("color=0000FF"), std::string::npos);
  EXPECT_NE(dump.find("color=00FF00"), std::string::npos);
}

TEST_F(DataSeqSeriesDrawTest, TheSelectedObjectIsOutlinedInRedForItsDrawingOnly) {
  TSClass_Line* outline = serie->Graphic()->Curve()->SignOutLine()->OutLine();
  outline->SetColor(0x00FF00);
  const TDataSeqGraphPoints points{{110, 50}, {120, 150}};
  gfx::RecordingDC dc(TRect{0, 0, 1000, 1000});
  ctx.DC = &dc;
  DrawFinalCurve(ctx, *serie, TDataSeqDrawType::dsqdt_Curve, points, true);
  EXPECT_NE(dc.Recording().Dump().find("SelectPen style=0 geometric width=1 color=0000FF\nSelectBrush style=1"),
            std::string::npos);
  EXPECT_EQ(outline->Color(), 0x00FF00);
}

TEST_F(DataSeqSeriesDrawTest, CurveWithSymbolsDrawsItsPeakOnceAndNoTableTexts) {
  serie->Graphic()->Tabelle()->SetDrawValues(true);
  serie->Graphic()->Ausreisser()->SetDrawValues(true);
  serie->Graphic()->Curve()->SignOutLine()->OutLine()->SetStyle(0);
  serie->Graphic()->Curve()->SignOutLine()->SetSolidSingleColor(0xFFFFFF);
  ctx.MiniTabWide = 60;
  SetPictures({{1, 10, true, u"10"}, {2, 250, true, u"250"}});
  std::vector<std::string> shapes = Shapes(Draw(TDataSeqDrawType::dsqdt_CurveSymbols, 0, 3));
  // The curve pass marks the peak; the symbols pass writes the value at the
  // symbol inside the graph (half the height of "8" below it) and neither
  // pass writes the mini table.
  std::vector<std::string> marks, texts;
  for (const std::string& l : shapes) {
    if (l.rfind("TextOut ", 0) == 0) texts.push_back(l);
    if (l.rfind("LineTo 340 ", 0) == 0) marks.push_back(l);
  }
  EXPECT_EQ(marks, std::vector<std::string>{"LineTo 340 250"});
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "TextOut 350 250 \"250\"");
  EXPECT_EQ(texts[1].rfind("TextOut 120 ", 0), 0u) << texts[1];
  EXPECT_NE(texts[1].find("\"10\""), std::string::npos) << texts[1];
}

}  // namespace
}  // namespace stavix
