// The data-sequence element: its class, the no-data cases and their
// placeholders and problem reports, the widths of its placement, the depth
// range of a page, the marks and labels of its depth and value axes, the
// frame drawn on the recording device, and the elevation settings a
// multi-object frame stored without them takes from its members.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "OnePageTestDocument.h"
#include "TestElementGroup.h"
#include "charts/TS_Charts.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DrawDataSequence.h"
#include "charts/TS_ValueAxis.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_MObjectFrame.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

// A depth group whose frame object tests switch on and off.
class FrameObjectGroup : public TestElementGroup {
  STAVIX_CLASS(FrameObjectGroup, TestElementGroup)
 public:
  TSClass_StavixObject* GetFirstFrameObject() override { return Location; }
  TSClass_StavixObject* Location = nullptr;
};
STAVIX_IMPLEMENT_CLASS(FrameObjectGroup, TestElementGroup)

class DrawDataSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddScaleParamsClasses();
    AddChartClasses();
    // the document gives the labels their page
    document_ = TS_Stavix::CreateRoot<OnePageTestDocument>();
    group_ = TS_Stavix::CreateRuntime<TestElementGroup>(document_.get());
    group_->Extent = TRect{0, 0, 2100, 2970};
    group_->HasParams = true;
    group_->HasPages = true;
    element_ = TS_Stavix::CreateRuntime<TSClass_DrawDataSequence>(group_.get());
    element_->SetDefaults();
    element_->SetElementPosition(100, 100, 1000, 2000);
  }

  TSClass_DataSeq& Settings() { return *element_->SOParams(); }
  TSClass_DataSeqSeriesOptions& Options() { return *Settings().DrawSeries()->SeriesOptions(); }
  // Gives the first series one picture from 0 to lg.
  void AddPicture(double lg, double value) {
    TDataSequenceObjectData& od = element_->Series()->Serie(0)->SeriesData()->AddObjectData(u"X", 0);
    od.SONPics.Add(TSVO_DataSeqPic(0, lg, value, true, u"5", 0));
  }

  StavixPtr<OnePageTestDocument> document_;
  StavixPtr<TestElementGroup> group_;
  StavixPtr<TSClass_DrawDataSequence> element_;
};

TEST_F(DrawDataSequenceTest, ElementClassChildrenAndStream) {
  EXPECT_EQ(GetStavixClass(138), &TSClass_DrawDataSequence::StaticClassInfo());
  auto created = TS_Stavix::CreateRoot<TSClass_DrawDataSequence>();
  ASSERT_NE(created->Basic(), nullptr);
  ASSERT_NE(created->SOParams(), nullptr);
  EXPECT_EQ(created->Basic()->Ident(), SLOT_ESondi);
  EXPECT_EQ(created->GetUserClassName(), u"Data sequence");
  EXPECT_EQ(created->GetDefaultBasePX(), 150);
  EXPECT_EQ(created->CaptionPlaceHigh, 20);
  EXPECT_FALSE(created->HasPict());
  EXPECT_EQ(created->PictLG(-1), 0);
  EXPECT_EQ(created->PictLG(0), 0);

  created->Basic()->SetElementName(u"pH");
  created->SOParams()->Serien()->Serie(0)->ParamDef()->SetParamName(u"-}  W01$PH");
  created->SOParams()->TiefenAchse()->Skala()->SetStep(2.5);
  TStavixStream s;
  created->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_DrawDataSequence>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->GetUserClassName(), u"pH");
  EXPECT_EQ(back->SOParams()->Serien()->Serie(0)->ParamDef()->ParamName(), u"-}  W01$PH");
  EXPECT_EQ(back->SOParams()->TiefenAchse()->Skala()->Step(), 2.5);
}

// Without values and without DrawWithOutData the element is not calculated,
// draws nothing unless placeholders are asked for, and reports 1306.
TEST_F(DrawDataSequenceTest, WithoutDataNothingIsDrawnAndTheProblemIsReported) {
  auto group = TS_Stavix::CreateRoot<FrameObjectGroup>();
  group->HasParams = true;
  group->HasPages = true;
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  group->Location = location.get();
  auto element = TS_Stavix::CreateRuntime<TSClass_DrawDataSequence>(group.get());
  element->SetDefaults();
  element->SetElementPosition(100, 100, 1000, 2000);
  ASSERT_FALSE(element->SOParams()->Layout()->Gitter()->DrawWithOutData());
  gfx::MeasureDC measure;
  element->CalcDraw(&measure);
  EXPECT_FALSE(element->CalcOK);
  EXPECT_FALSE(element->CheckDrawWithOutData());

  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  TSL_RenderSettings render;
  for (bool marks : {false, true}) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    opt.NoDataOther = marks;
    element->DrawToDevice(&dc, nullptr, World, opt, render);
    EXPECT_EQ(dc.Recording().Records.empty(), !marks);
  }
  TSL_ProblemInfo info;
  element->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 1306);
  EXPECT_EQ(info.TheProblemStr, u"This object contains no data sequence information.");

  // With DrawWithOutData a follower without pictures draws its empty frame.
  element->SOParams()->Layout()->Gitter()->SetDrawWithOutData(true);
  EXPECT_TRUE(element->CheckDrawWithOutData());
  element->IsMaster = true;
  EXPECT_FALSE(element->CheckDrawWithOutData());
}

TEST_F(DrawDataSequenceTest, PlaceholderColoursTellTheCause) {
  auto group = TS_Stavix::CreateRoot<FrameObjectGroup>();
  group->HasParams = true;
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  auto element = TS_Stavix::CreateRuntime<TSClass_DrawDataSequence>(group.get());
  element->SetDefaults();
  gfx::TColor color = 0;
  // no frame object: blue
  ASSERT_TRUE(element->NoDataPlaceholderColor(color));
  EXPECT_EQ(color, 16711680u);
  // a frame object but no pictures: magenta
  group->Location = location.get();
  ASSERT_TRUE(element->NoDataPlaceholderColor(color));
  EXPECT_EQ(color, 16711935u);
  // pictures and a calculation error: red; with "no series drawn" magenta again
  element->Series()->Serie(0)->SeriesData()->AddObjectData(u"X", 0).SONPics.Add(
      TSVO_DataSeqPic(0, 3, 7, true, u"7", 0));
  ASSERT_TRUE(element->HasPict());
  element->CalcError = 9;
  ASSERT_TRUE(element->NoDataPlaceholderColor(color));
  EXPECT_EQ(color, 255u);
  element->CalcError = 12;
  ASSERT_TRUE(element->NoDataPlaceholderColor(color));
  EXPECT_EQ(color, 16711935u);
  // the problem of a too wide element
  element->CalcError = 9;
  TSL_ProblemInfo info;
  element->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 1310);
  EXPECT_EQ(info.TheLoesung, 1311);
}

TEST_F(DrawDataSequenceTest, WidthsOfThePlacement) {
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  TSClass_GraphicBasic& b = *element_->Basic();
  // Three series side by side in 1000 units: columns of 333.
  element_->Series()->AddSerie();
  element_->Series()->AddSerie();
  ASSERT_EQ(element_->Series()->Count(), 3);
  Options().SetArangeHorizontal(true);
  // the first preparation takes over the room of the depth labels
  EXPECT_EQ(element_->PrepareCalculation(World), 0);
  EXPECT_GT(b.BasePX(), 0);
  b.SetXWide(1000);
  EXPECT_EQ(element_->PrepareCalculation(World), 0);
  EXPECT_EQ(element_->UsedArangedSeriesCount, 3);
  EXPECT_EQ(b.XWide(), 1000);
  EXPECT_EQ(element_->ArangedColumnWide(), 333);

  // A user column width gives the element its width ...
  Options().SetAutoHorizontalWide(false);
  Options().SetUserHorizontalWide(400);
  EXPECT_EQ(element_->PrepareCalculation(World), 0);
  EXPECT_EQ(b.XWide(), 1200);
  EXPECT_EQ(element_->ArangedColumnWide(), 400);
  // ... up to 10000 units: 10001 is problem 9 and the width stays.
  while (element_->Series()->Count() > 1) element_->Series()->AtFree(element_->Series()->Count() - 1);
  Options().SetUserHorizontalWide(10001);
  const int32_t before = b.XWide();
  EXPECT_EQ(element_->PrepareCalculation(World), 9);
  EXPECT_EQ(b.XWide(), before);
  Options().SetUserHorizontalWide(10000);
  EXPECT_EQ(element_->PrepareCalculation(World), 0);
  EXPECT_EQ(b.XWide(), 10000);

  // Side by side but every series empty and not drawn: problem 12.
  Options().SetDrawEmptySeries(false);
  EXPECT_EQ(element_->PrepareCalculation(World), 12);

  int32_t wide = 0;
  double from = 0, to = 0;
  EXPECT_FALSE(element_->GetMinElWide(-1, wide, from, to));
  EXPECT_EQ(wide, 500);
  EXPECT_FALSE(element_->GetMinElWide(20, wide, from, to));
  EXPECT_EQ(wide, 50);
}

TEST_F(DrawDataSequenceTest, DepthRangeOfAPage) {
  struct Case {
    double beg, end, maxDepth;
    bool bisEndtiefe;
    int32_t height;
    double outScale;
    bool draws;
    double wantBeg, wantEnd;
  } cases[] = {
      {-2, 5, 8, false, 2000, 0.01, true, 0, 5},    // a negative start is drawn from 0
      {2, 12, 8, false, 2000, 0.01, true, 2, 8},    // the page ends at the deepest value
      {0, 12, 8, true, 1000, 0.01, true, 0, 10},    // the grid reaches the bottom of the element
      {0, 9, 8, true, 2000, 0.01, true, 0, 9},      // the page ends above the bottom of the element
      {0, 6, 8, true, 100, 0.01, true, 0, 6},       // the data reach below the page
      {9, 12, 8, false, 2000, 0.01, false, 9, 8},   // nothing of the data on the page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.beg) + ".." + std::to_string(c.end));
    double beg = c.beg, end = c.end;
    EXPECT_EQ(DataSeqPageRange(beg, end, c.maxDepth, c.bisEndtiefe, c.height, c.outScale), c.draws);
    EXPECT_DOUBLE_EQ(beg, c.wantBeg);
    EXPECT_DOUBLE_EQ(end, c.wantEnd);
  }
}

std::vector<TDataSeqAxisMark> Inside(const std::vector<TDataSeqAxisMark>& marks, int32_t length, bool main) {
  std::vector<TDataSeqAxisMark> r;
  for (const TDataSeqAxisMark& m : marks)
    if (m.Main == main && m.Offset >= 0 && m.Offset <= length) r.push_back(m);
  return r;
}

TEST_F(DrawDataSequenceTest, DepthAxisMarks) {
  TDataSeqDepthAxisInput in;
  in.Step = 1;
  in.AnzahlTeil = 1;
  in.TBeg = 0;
  in.TEnd = 3;
  in.OutScale = 0.01;  // 1 m is 100 units
  in.Decimals = 1;
  std::vector<TDataSeqAxisMark> main = Inside(DataSeqDepthAxisMarks(in), 300, true);
  ASSERT_EQ(main.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(main[i].Offset, 100 * i);
    EXPECT_EQ(main[i].Label, FromUtf8(std::to_string(i) + ".0"));
  }
  std::vector<TDataSeqAxisMark> help = Inside(DataSeqDepthAxisMarks(in), 300, false);
  ASSERT_EQ(help.size(), 3u);
  EXPECT_EQ(help[0].Offset, 50);
  EXPECT_EQ(help[2].Offset, 250);

  // A page starting at 2.5 m: the 3 m mark is 50 units below the top.
  in.TBeg = 2.5;
  in.TEnd = 4;
  main = Inside(DataSeqDepthAxisMarks(in), 150, true);
  ASSERT_EQ(main.size(), 2u);
  EXPECT_EQ(main[0].Offset, 50);
  EXPECT_EQ(main[0].Label, u"3.0");

  // Elevations: 100.5 m at the top of the page, labels every metre below.
  in.TBeg = 0;
  in.AbsTiefe = true;
  in.Elevation = 100.5;
  main = Inside(DataSeqDepthAxisMarks(in), 300, true);
  ASSERT_GE(main.size(), 2u);
  EXPECT_EQ(main[0].Offset, 50);
  EXPECT_EQ(main[0].Label, u"100.0");
  EXPECT_EQ(main[1].Offset, 150);
  EXPECT_EQ(main[1].Label, u"99.0");

  // A step of 0 makes no marks at all.
  in.AbsTiefe = false;
  in.Step = 0;
  EXPECT_TRUE(DataSeqDepthAxisMarks(in).empty());
}

TEST_F(DrawDataSequenceTest, ValueAxisMarks) {
  // Linear 0..100 in steps of 20 over 600 units.
  TDataSeqValueAxisInput lin;
  lin.From = 0;
  lin.To = 100;
  lin.UsedStep = 20;
  lin.AnzahlTeil = 1;
  lin.Scale = 100.0 / 600;
  lin.Decimals = 0;
  std::vector<TDataSeqAxisMark> main = Inside(DataSeqValueAxisMarks(lin), 600, true);
  ASSERT_EQ(main.size(), 6u);
  EXPECT_EQ(main[0].Label, u"0");
  EXPECT_EQ(main[5].Label, u"100");
  EXPECT_EQ(main[5].Offset, 600);
  EXPECT_EQ(Inside(DataSeqValueAxisMarks(lin), 600, false).front().Offset, 60);

  // Logarithmic 2..1000: the left edge carries 2; the decade 10 is left out
  // (its predecessor 1 lies below 2); 100 and 1000 follow.
  TDataSeqValueAxisInput log;
  log.From = 2;
  log.To = 1000;
  log.LogScale = true;
  log.LogMulti = 1;
  log.AnzahlTeil = 1;
  log.Scale = (3 - std::log10(2.0)) / 600;
  log.Decimals = 0;
  main = Inside(DataSeqValueAxisMarks(log), 600, true);
  std::vector<String> labels;
  for (const TDataSeqAxisMark& m : main) labels.push_back(m.Label);
  EXPECT_EQ(labels, (std::vector<String>{u"2", u"100", u"1000"}));
  EXPECT_EQ(main[0].Offset, 0);
  EXPECT_EQ(main[2].Offset, 600);
  EXPECT_EQ(main[1].Offset, int32_t(std::lround((2 - std::log10(2.0)) / log.Scale)));

  // Labels: trailing zeros cut, exponent form.
  EXPECT_EQ(DataSeqValueLabel(7.5, 2, false, false), u"7.50");
  EXPECT_EQ(DataSeqValueLabel(7.5, 2, true, false), u"7.5");
  EXPECT_EQ(DataSeqValueLabel(7, 2, true, false), u"7");
  EXPECT_NE(DataSeqValueLabel(1500, 0, false, true).find(u'E'), String::npos);

  // A step of 0 or a degenerate scale makes no marks.
  lin.UsedStep = 0;
  EXPECT_TRUE(DataSeqValueAxisMarks(lin).empty());
}

// The frame drawn on the recording device: a depth axis with step 0 draws no
// ticks, with step 1 one main tick per metre of the page.
TEST_F(DrawDataSequenceTest, DepthTicksOnTheRecordingDevice) {
  group_->Params->SetAutoScale(false);
  group_->Params->SetScale(100);
  TSClass_DepthAxis& depth = *Settings().TiefenAchse();
  depth.Skala()->SetAnzahlTeil(0);
  depth.Beschriftung()->SetDrawText(false);
  TSClass_TickLine* tick = depth.Darstellung()->TopLeft()->MainTick();
  tick->SetTickLength(30);
  tick->Line()->SetStyle(1);
  tick->Line()->SetColor(0x123456);
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_Printer;
  TSL_RenderSettings render;
  const auto ticksDrawn = [&](double step) {
    depth.Skala()->SetStep(step);
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    TSClass_DrawDataSequence::TFrameContext c;
    c.DC = &dc;
    c.World = &World;
    c.DrawOpt = &opt;
    c.Render = &render;
    c.Dest = TRect{500, 300, 1100, 600};
    c.Skala = Settings().ParameterAchse()->Skala();
    c.TBeg = 0;
    c.TEnd = 3;
    element_->DrawRahmen(c, DataSeqFramePart(dsfrpt_DepthAxis) | DataSeqFramePart(dsfrpt_AxisTicks));
    // the horizontal lines of the tick pen
    int ticks = 0;
    bool tickPen = false;
    for (const gfx::TRecord& r : dc.Recording().Records) {
      if (r.Kind == gfx::RecordKind::SelectPen) tickPen = r.PenObj && r.PenObj->Color == 0x123456;
      if (tickPen && (r.Kind == gfx::RecordKind::LineTo || r.Kind == gfx::RecordKind::Polyline)) ++ticks;
    }
    return ticks;
  };
  EXPECT_EQ(ticksDrawn(0), 0);
  EXPECT_EQ(ticksDrawn(1), 4);  // 0, 1, 2 and 3 m
}

// The value labels drawn on the recording device, left to right: a
// logarithmic axis from 2 to 1000 labels 2 at the left edge, leaves out 10
// and labels 100 and 1000; a mirrored linear axis puts 0 at the right edge.
TEST_F(DrawDataSequenceTest, ValueLabelsOnTheRecordingDevice) {
  group_->Params->SetAutoScale(false);
  group_->Params->SetScale(100);
  TSClass_ValueAxis& valueAxis = *Settings().ParameterAchse();
  valueAxis.Beschriftung()->SetAnzKomma(0);
  TSClass_ValueAxisParams& skala = *valueAxis.Skala();
  skala.SetUserRange(true);
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_Printer;
  TSL_RenderSettings render;
  const TRect dest{500, 300, 1100, 600};
  // The labels and the x of the centre of each (the text's box on the device).
  const auto labels = [&] {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    TSClass_DrawDataSequence::TFrameContext c;
    c.DC = &dc;
    c.World = &World;
    c.DrawOpt = &opt;
    c.Render = &render;
    c.Dest = dest;
    c.Skala = &skala;
    c.MinValue = skala.UserVon();
    c.MaxValue = skala.UserBis();
    c.TBeg = 0;
    c.TEnd = 3;
    skala.CalcGraphicParams(c.MinValue, c.MaxValue);
    element_->DrawRahmen(c, DataSeqFramePart(dsfrpt_ValueAxis) | DataSeqFramePart(dsfrpt_AxisTicks));
    std::vector<String> texts;
    for (const gfx::TRecord& r : dc.Recording().Records)
      if (r.Kind == gfx::RecordKind::TextOut) texts.push_back(r.Text);
    return texts;
  };
  skala.SetLogScale(true);
  skala.SetStep(1);
  skala.SetUserVon(2);
  skala.SetUserBis(1000);
  EXPECT_EQ(labels(), (std::vector<String>{u"2", u"100", u"1000"}));

  skala.SetLogScale(false);
  skala.SetStep(50);
  skala.SetUserVon(0);
  skala.SetUserBis(100);
  EXPECT_EQ(labels(), (std::vector<String>{u"0", u"50", u"100"}));
  // mirrored the same labels are drawn from the right edge: the recording
  // order stays 0, 50, 100
  skala.SetSpiegel(true);
  EXPECT_EQ(labels(), (std::vector<String>{u"0", u"50", u"100"}));
}

// A master element with a hand-made curve drawn on the recording device:
// each value at the bottom of its interval, a metre 100 units down from the
// graph's top at 1:100, the values on a fixed 400-unit axis from 0 to 40.
TEST_F(DrawDataSequenceTest, ACurveOnThePageOfTheMaster) {
  TSClass_ScaleParams& sp = *group_->Params;
  sp.SetAutoScale(false);
  sp.SetScale(100);
  sp.SetAutoRange(true);
  sp.SetUserBreak(true);
  sp.SetUserBreakBy(5);
  group_->Master = element_.get();
  element_->IsMaster = true;
  TSClass_DataSeqSerie& serie = *element_->Series()->Serie(0);
  serie.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_Curve);
  serie.Graphic()->Curve()->SetCloseToAxis(false);
  TSClass_ValueAxisParams& skala = *Settings().ParameterAchse()->Skala();
  skala.SetUserRange(true);
  skala.SetUserVon(0);
  skala.SetUserBis(40);
  skala.SetStep(10);
  skala.SetUserAbstCMM(100);
  element_->Series()->ParamAxisChange(skala);
  TDataSequenceObjectData& od = serie.SeriesData()->AddObjectData(u"X", 0);
  const double pictures[][3] = {{0, 1, 10}, {1, 3, 20}, {3, 5, 30}};
  for (const auto& p : pictures) od.SONPics.Add(TSVO_DataSeqPic(p[0], p[1], p[2], true, u"", 0));
  element_->Series()->CalcMinMaxValues();
  gfx::MeasureDC measure;
  element_->CalcDraw(&measure);
  ASSERT_TRUE(element_->CalcOK) << int(element_->CalcError);
  const TSClass_GraphicBasic& b = *element_->Basic();
  const int32_t left = b.XPos() + b.BasePX(), top = b.YPos() + b.BasePY();
  EXPECT_EQ(b.XPos() + element_->InnerRight - left, 400);

  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_Printer;
  TSL_RenderSettings render;
  element_->DrawToDevice(&dc, nullptr, World, opt, render);
  // the curve's points
  std::vector<TPoint> expected;
  for (const auto& p : pictures) expected.push_back(TPoint{left + int32_t(p[2] * 10), top + int32_t(p[1] * 100)});
  bool found = false;
  for (const gfx::TRecord& r : dc.Recording().Records) {
    if (r.Kind != gfx::RecordKind::Polyline && r.Kind != gfx::RecordKind::PolyPolygon) continue;
    int hits = 0;
    for (const TPoint& e : expected)
      for (const TPoint& q : r.Pts) hits += std::abs(q.X - e.X) <= 1 && std::abs(q.Y - e.Y) <= 1;
    found = found || hits == int(expected.size());
  }
  EXPECT_TRUE(found) << dc.Recording().Dump().substr(0, 4000);
  // and the labels of both axes
  std::vector<String> texts;
  for (const gfx::TRecord& r : dc.Recording().Records)
    if (r.Kind == gfx::RecordKind::TextOut) texts.push_back(r.Text);
  for (const char16_t* label : {u"0.0", u"10.0", u"40.0", u"1.0", u"5.0"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), String(label)), texts.end()) << ToUtf8(label);
}

// Separate value axes stacked above the graph widen the area to refresh by
// the most negative offset; offsets below the top change nothing.
TEST_F(DrawDataSequenceTest, SeparateAxesRaiseTheRefreshArea) {
  element_->Series()->AddSerie();
  element_->Series()->AddSerie();
  const TRect plain = element_->CalculateScreenRefreshRectangle();
  Options().SetParameterAxisEachSerie(true);
  const int16_t offsets[] = {0, -40, -80};
  for (int i = 0; i < 3; ++i) {
    element_->Series()->Serie(i)->Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_Curve);
    element_->Series()->Serie(i)->ParamAxisSerie()->SetYDrawOffset(offsets[i]);
  }
  TRect r = element_->CalculateScreenRefreshRectangle();
  EXPECT_EQ(r.Top, plain.Top - 80);
  EXPECT_EQ(r.Bottom, plain.Bottom);
  EXPECT_EQ(element_->ScreenRefreshRectangle.Top, r.Top);
  for (int i = 0; i < 3; ++i) element_->Series()->Serie(i)->ParamAxisSerie()->SetYDrawOffset(int16_t(30 * i));
  r = element_->CalculateScreenRefreshRectangle();
  EXPECT_EQ(r.Top, plain.Top);
}

// A multi-object frame written before its elevation settings existed takes
// them, when read back, from its first data-sequence member that aligns by
// elevation; a frame that stored them keeps its own.
TEST_F(DrawDataSequenceTest, AnOldMultiObjectFrameTakesTheElevationOfItsDataSequence) {
  AddLayoutClasses();
  const auto makeFrame = [](bool dropElevation) {
    auto frame = TS_Stavix::CreateRoot<TSClass_MObjectFrame>();
    TSClass_GraphicObjects& members = *frame->GroupObjects();
    // the first data sequence does not align, the second does, the third would too
    const struct {
      bool align;
      double start;
    } sequences[] = {{false, 10}, {true, 123.5}, {true, 77}};
    for (const auto& s : sequences) {
      auto* e = static_cast<TSClass_DrawDataSequence*>(
          members.AddClassToCollection(TSClass_DrawDataSequence::StaticClassInfo()));
      TSClass_DepthAxis* axis = e->SOParams()->TiefenAchse();
      axis->SetAlignElevation(s.align);
      axis->SetUserStartElevation(true);
      axis->SetStartElevation(s.start);
    }
    if (dropElevation) DetachChildByIdent(*frame->FrameProperties(), 4);
    TStavixStream stream;
    frame->SaveStavixClassToStream(stream);
    stream.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_MObjectFrame>();
    back->LoadStavixClassFromStream(stream);
    return back;
  };
  auto old = makeFrame(true);
  ASSERT_EQ(old->GroupObjects()->Count(), 3);
  EXPECT_TRUE(old->FrameProperties()->CheckGetOldElevation);
  EXPECT_TRUE(old->FrameProperties()->AlignElevation());
  EXPECT_TRUE(old->FrameProperties()->UserStartElevation());
  EXPECT_DOUBLE_EQ(old->FrameProperties()->StartElevation(), 123.5);

  auto current = makeFrame(false);
  EXPECT_FALSE(current->FrameProperties()->CheckGetOldElevation);
  EXPECT_FALSE(current->FrameProperties()->AlignElevation());
  EXPECT_DOUBLE_EQ(current->FrameProperties()->StartElevation(), 0);
}

}  // namespace
}  // namespace stavix
