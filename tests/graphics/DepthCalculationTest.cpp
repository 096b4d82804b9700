// The depth calculation of the element base: page breaks of the master in
// its three modes, members following the master, automatic scaling, layer
// positions and text placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "TestElementGroup.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_ScaleParams.h"

namespace stavix {

// A depth column with fixed pictures (top and bottom depth) that records its
// places; with a text height each picture gets a top-aligned text.
class DepthTestElement : public TSClass_GraphicElementar {
  STAVIX_CLASS(DepthTestElement, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  bool HasPict() const override { return !Pictures.empty(); }
  int32_t PictCount() const override { return int32_t(Pictures.size()); }
  // at() throws on an index past the last picture, so a calculation that asks for one picture too
  // many ends the test instead of reading beyond the vector.
  double PictHG(int32_t i) const override { return Pictures.at(size_t(i)).first; }
  double PictLG(int32_t i) const override { return Pictures.at(size_t(i)).second; }
  double GetMaxTiefe() const override {
    double m = 0;
    for (const auto& p : Pictures) m = std::max(m, p.second);
    return m;
  }
  void GetSumAndMae(double& SumM, double& Maecht) const override {
    SumM = Sum;
    Maecht = Mae;
  }
  bool UseAngleTiefenText() const override { return AngleTexts; }
  bool UseAbsoluteTiefenText() const override { return AbsoluteTexts; }
  int32_t CalculateBasePY(const TWO_System&) override { return BaseY; }
  uint8_t PrepareCalculation(const TWO_System&) override { return PrepareError; }
  // Counts the releases to show that they stay paired with the preparation: one after a
  // calculation by the master, failed or not, and none when the calculation stops before
  // preparing.
  void ReleaseCalculation() override { ++Released; }
  // The place is recorded before the result is given, so a failed place is on record too.
  // CheckTextAlign is called for its side effect: it moves ScreenActTextBegin on past the text,
  // where the next picture's text may start.
  bool CalculatePlace(gfx::DeviceContext*, const TWO_System&, int32_t nr, double high, String&) override {
    Places.push_back({nr, high});
    if (TextHigh > 0) {
      int32_t top = 0;
      CheckTextAlign(1, false, TextHigh, TextHigh, top);
    }
    return !FailPlace;
  }

  std::vector<std::pair<double, double>> Pictures;
  double Sum = 0, Mae = 0;
  bool AngleTexts = false, AbsoluteTexts = false;
  int32_t BaseY = 0;
  int32_t TextHigh = 0;
  uint8_t PrepareError = 0;
  bool FailPlace = false;
  int Released = 0;
  std::vector<std::pair<int32_t, double>> Places;
};
STAVIX_IMPLEMENT_CLASS(DepthTestElement, TSClass_GraphicElementar)

namespace {

using Depths = std::vector<std::pair<double, double>>;

class DepthCalculationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddScaleParamsClasses();
    AddGraphicElementClasses();
    group_ = TestElementGroup::WithDepthLayout();
  }
  // A column at (100, y) of height h in the group.
  StavixPtr<DepthTestElement> Column(int32_t y, int32_t h, Depths pictures) {
    auto e = TS_Stavix::CreateRuntime<DepthTestElement>(group_.get());
    e->SetElementPosition(100, y, 300, h);
    e->Pictures = std::move(pictures);
    return e;
  }
  // The depth range of each page of the element.
  static Depths PageRanges(const TSClass_GraphicElementar& e, int32_t pages) {
    Depths r;
    for (int32_t p = 1; p <= pages; ++p) r.emplace_back(e.GetPageBeg(p), e.GetPageEnd(p));
    return r;
  }
  // Looked up through group_ at each call, because two tests put a new group in its place; a
  // reference kept from before would belong to the old one.
  TSClass_ScaleParams& Params() { return *group_->Params; }

  StavixPtr<TestElementGroup> group_;
  gfx::MeasureDC dc_;
};

TEST_F(DepthCalculationTest, MasterBreaksPagesInEachMode) {
  // Two flags select the mode: SetUserBreak for UserBreaks and SetAutoBreak for DepthMode.
  // PictureMode is what remains with both off.
  enum Mode { UserBreaks, DepthMode, PictureMode };
  struct Case {
    const char* name;
    Mode mode;
    // Page length in depth units. The first page starts at a multiple of it, so a range from 12
    // starts at 10, and the last page keeps its full length: a depth of 25 ends at 30.
    double breakBy;   // user breaks
    bool autoRange;
    double rangeFrom, rangeTo;
    bool autoScale;
    double mae;       // thickness for automatic scaling
    // Two texts of 600 take 1200 of the 1000 high column, so the page ends at 4 although the
    // pictures down to 5 take just 500.
    int32_t textHigh;
    Depths pictures;
    uint8_t error;
    int32_t pages;
    uint32_t scale;   // after the calculation
    Depths ranges;    // of the pages, when calculated
  };
  // At scale 100 a depth unit takes 100 of the column's 1000, so a page holds 10. Depth mode from
  // 3.7 could reach 13.7 and breaks at the whole 13. A picture edge at 9.5 fills 95 per cent of
  // the page and becomes the break; an edge at 8.5 does not, and the page runs on to 10, through
  // the second picture. In picture mode the edge at 12 is too far, so the page ends at 8.
  const Case cases[] = {
      {"user breaks 25 by 10", UserBreaks, 10, true, 0, 0, false, 0, 0, {{0, 25}}, 0, 3, 100,
       {{0, 10}, {10, 20}, {20, 30}}},
      {"user breaks 30 by 10", UserBreaks, 10, true, 0, 0, false, 0, 0, {{0, 30}}, 0, 3, 100,
       {{0, 10}, {10, 20}, {20, 30}}},
      {"user breaks 10001 by 10", UserBreaks, 10, true, 0, 0, false, 0, 0, {{0, 10001}}, 4, 1001, 100, {}},
      {"user breaks over a fixed range from 12", UserBreaks, 10, false, 12, 45, false, 0, 0, {{0, 5}}, 0, 4, 100,
       {{10, 20}, {20, 30}, {30, 40}, {40, 50}}},
      {"depth mode breaks at a round depth", DepthMode, 0, true, 0, 0, false, 0, 0, {{3.7, 5}, {5, 20}}, 0, 2, 100,
       {{3.7, 13}, {13, 20}}},
      {"depth mode, page ninety per cent full", DepthMode, 0, true, 0, 0, false, 0, 0, {{0, 9.5}, {9.5, 15}}, 0, 2,
       100, {{0, 9.5}, {9.5, 15}}},
      {"depth mode, page less than ninety per cent full", DepthMode, 0, true, 0, 0, false, 0, 0,
       {{0, 8.5}, {8.5, 15}}, 0, 2, 100, {{0, 10}, {10, 15}}},
      {"depth mode, a text that does not fit", DepthMode, 0, true, 0, 0, false, 0, 600, {{0, 2}, {2, 4}, {4, 5}}, 0,
       2, 100, {{0, 4}, {4, 5}}},
      {"picture mode", PictureMode, 0, true, 0, 0, false, 0, 0, {{0, 4}, {4, 8}, {8, 12}}, 0, 2, 100,
       {{0, 8}, {8, 12}}},
      {"picture mode, a picture taller than the element", PictureMode, 0, true, 0, 0, false, 0, 0, {{0, 20}}, 4,
       1000, 100, {}},
      {"picture mode, scale too small", PictureMode, 0, true, 0, 0, false, 20, 0, {{0, 20}}, 2, 1, 100, {}},
      {"picture mode, automatic scale", PictureMode, 0, true, 0, 0, true, 20, 0, {{0, 20}}, 0, 1, 250, {{0, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new group for each case, since a calculation changes shared state: the page count and,
    // with automatic scaling, the scale would otherwise reach the next case.
    group_ = TestElementGroup::WithDepthLayout();
    TSClass_ScaleParams& p = Params();
    p.SetUserBreak(c.mode == UserBreaks);
    p.SetUserBreakBy(c.breakBy);
    p.SetAutoBreak(c.mode == DepthMode);
    p.SetAutoRange(c.autoRange);
    p.SetRangeFrom(c.rangeFrom);
    p.SetRangeTo(c.rangeTo);
    p.SetAutoScale(c.autoScale);
    auto e = Column(200, 1000, c.pictures);
    // At scale 100 a thickness of 20 needs 2000 of the 1000 available. Automatic scaling goes to
    // 250, where it takes 800; without it the calculation ends with error 2.
    e->Mae = e->Sum = c.mae;
    e->TextHigh = c.textHigh;
    e->IsMaster = true;
    group_->Master = e.get();
    e->DoCalculation(&dc_, false);
    EXPECT_EQ(e->CalcError, c.error);
    EXPECT_EQ(e->CalcOK, c.error == 0);
    EXPECT_EQ(group_->Pages.PageCount, c.pages);
    EXPECT_EQ(e->GetPageC(), c.pages);
    EXPECT_EQ(p.Scale(), c.scale);
    EXPECT_EQ(e->Released, 1);
    if (c.error == 0) {
      EXPECT_EQ(PageRanges(*e, c.pages), c.ranges);
      EXPECT_EQ(e->Basic()->YPos(), 200);
      EXPECT_EQ(e->InnerBottom, 1000);
    }
  }
}

TEST_F(DepthCalculationTest, PagesAfterTheFirstDoNotMoveTheOrigin) {
  Params().SetAutoScale(false);
  Params().SetMoveNullBase(true);
  group_->MaxBasePY = 50;
  auto e = Column(0, 1000, {{0, 4}, {4, 8}, {8, 9.7}});
  e->IsMaster = true;
  group_->Master = e.get();
  e->DoCalculation(&dc_, false);
  ASSERT_TRUE(e->CalcOK);
  // Picture 2 (800 to 970) fits, but not with the origin moved by 50 on page 1.
  EXPECT_EQ(group_->Pages.PageCount, 2);
  // The shift comes from the group's MaxBasePY; the master's own base stays 0, as its BaseY is 0.
  EXPECT_EQ(e->Basic()->BasePY(), 0);
  EXPECT_EQ(PageRanges(*e, 2), (Depths{{0, 8}, {8, 9.7}}));
  Params().SetMoveNullBase(false);
  e->DoCalculation(&dc_, false);
  EXPECT_EQ(group_->Pages.PageCount, 1);
}

TEST_F(DepthCalculationTest, MembersFollowTheMastersPages) {
  Params().SetAutoScale(false);
  auto master = Column(200, 1000, {{0, 4}, {4, 8}, {8, 12}});
  master->IsMaster = true;
  group_->Master = master.get();
  master->DoCalculation(&dc_, false);
  ASSERT_TRUE(master->CalcOK);

  auto member = Column(150, 500, {{0, 3}, {3, 10}, {10, 12}});
  member->BaseY = 20;
  member->DoCalculation(&dc_, true);
  EXPECT_EQ(member->CalcError, 0);
  EXPECT_TRUE(member->CalcOK);
  // Same inner height as the master, below its own offset.
  EXPECT_EQ(member->Basic()->BasePY(), 20);
  // 150 - 20 = 130 and 1000 + 20 = 1020: the member's height of 500 gives way to the master's
  // inner height, while its own zero line stays at 150.
  EXPECT_EQ(member->Basic()->YPos(), 130);
  EXPECT_EQ(member->Basic()->YWide(), 1020);
  // Page 1 is 0 to 8, page 2 is 8 to 12; the last picture gets its closing place.
  const std::vector<std::pair<int32_t, double>> places{{0, 3}, {1, 5}, {1, 2}, {2, 2}, {3, 0}};
  // Picture 1, from 3 to 10, is cut at 8 into parts of 5 and 2. The closing entry carries number
  // 3, one past the last picture, with height 0, so code that looks up the picture of a place must
  // expect that number.
  EXPECT_EQ(member->Places, places);
  EXPECT_EQ(PageRanges(*member, 2), (Depths{{0, 8}, {8, 12}}));
  // This is the line of the master at YPos 200, not the member's own zero line at 130 + 20 = 150.
  EXPECT_EQ(member->GetNullBaseLine(), 200);
}

TEST_F(DepthCalculationTest, FailuresLeaveAPlainFrame) {
  struct Case {
    const char* name;
    bool params, master, masterCalculated;
    uint8_t prepareError;
    uint8_t error;
    // True when the base offset is taken back out of the frame: 300 + 40 = 340 and 600 - 40 = 560,
    // which keeps the bottom edge at 900. Without scale parameters frame and base stay untouched.
    bool fallback;
  };
  // Without scale parameters CalcError stays 0 even though nothing was calculated, so success has
  // to be read from CalcOK.
  const Case cases[] = {
      {"no scale parameters", false, true, true, 0, 0, false},
      {"no master", true, false, false, 0, 7, true},
      {"master not calculated", true, true, false, 0, 1, true},
      {"pictures not prepared", true, true, true, 5, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    group_ = TestElementGroup::WithDepthLayout();
    group_->HasParams = c.params;
    auto m = Column(0, 1000, {{0, 5}});
    m->CalcOK = c.masterCalculated;
    if (c.master) group_->Master = m.get();
    auto e = Column(300, 600, {{0, 5}});
    e->Basic()->SetBasePY(40);
    // Equal to the stored base, so correcting the offset moves nothing and the changes checked
    // below come from the fallback alone.
    e->BaseY = 40;
    e->PrepareError = c.prepareError;
    e->DoCalculation(&dc_, false);
    EXPECT_FALSE(e->CalcOK);
    EXPECT_EQ(e->CalcError, c.error);
    EXPECT_EQ(e->Basic()->YPos(), c.fallback ? 340 : 300);
    EXPECT_EQ(e->Basic()->YWide(), c.fallback ? 560 : 600);
    EXPECT_EQ(e->Basic()->BasePY(), c.fallback ? 0 : 40);
    EXPECT_EQ(e->GetPageBeg(1), 0);
    EXPECT_EQ(e->GetPageEnd(1), 0);
  }
}

// The rows round up or stay, because a smaller scale number would make the drawing larger than the
// space it was computed for. The steps widen with the number: 201 becomes 250, 1001 becomes 1500
// and 10001 becomes 11000.
TEST_F(DepthCalculationTest, NiceScaleNumbers) {
  const std::pair<uint32_t, uint32_t> cases[] = {{1, 5},       {19, 20},       {20, 20},      {137, 150},
                                                 {201, 250},   {499, 500},     {1000, 1000},  {1001, 1500},
                                                 {9999, 10000}, {10000, 10000}, {10001, 11000}, {70001, 71000}};
  for (const auto& [c, nice] : cases) EXPECT_EQ(TSClass_GraphicElementar::NiceScaleNumber(c), nice) << c;
}

TEST_F(DepthCalculationTest, AutomaticScalingUses32BitScales) {
  struct Case {
    const char* name;
    bool fitToPage, autoScale;
    uint32_t scale;
    int32_t height;
    double sum, mae;
    uint32_t newScale;
    bool fits;
  };
  // Exactly full still fits: 10 at scale 100 takes 1000 of 1000. Sum can raise the scale on its
  // own, as 600 does with a Mae of just 1. Automatic scaling keeps a larger scale, whereas fit to
  // page also lowers it, from 5000 to 150. In 16 bits 101000 would wrap to 35464.
  const Case cases[] = {
      {"fixed scale that fits", false, false, 100, 1000, 10, 10, 100, true},
      {"fixed scale too small", false, false, 100, 1000, 20, 20, 100, false},
      {"automatic, raised", false, true, 100, 1000, 10, 100, 1500, true},
      {"automatic, never lowered", false, true, 5000, 1000, 1, 1, 5000, true},
      {"automatic, long total length", false, true, 100, 1000, 600, 1, 250, true},
      {"automatic above 65535", false, true, 100, 1000, 10000, 10000, 101000, true},
      {"fit to page", true, false, 5000, 1150, 13.65, 13.65, 150, true},
      {"fit to page, no height left: scale kept", true, false, 5000, 100, 13.6, 13.6, 5000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params().SetFitToPage(c.fitToPage);
    Params().SetAutoScale(c.autoScale);
    Params().SetScale(c.scale);
    auto e = Column(0, c.height, {{0, 1}});
    e->Sum = c.sum;
    e->Mae = c.mae;
    EXPECT_EQ(e->CheckAutoScaling(), c.fits);
    EXPECT_EQ(Params().Scale(), c.newScale);
  }
  group_->HasParams = false;
  EXPECT_FALSE(Column(0, 1000, {})->CheckAutoScaling());
}

TEST_F(DepthCalculationTest, LayerPositionsOnAPage) {
  struct Case {
    double start, end;
    // A layer that only touches the page, ending at 10 or starting at 20, is not on it, yet one
    // without thickness at 10 is.
    bool overlaps;
    double newStart, newEnd;
    // Counted from depth 0 and not from the start of the page: 12 gives 100 + 12 / 0.01 = 1300.
    int32_t top, bottom;
  };
  // Page 10 to 20 at scale 100; the element is not calculated, so its base line is its YPos 100.
  const Case cases[] = {
      {5, 10, false, 0, 0, 0, 0},        {20, 25, false, 0, 0, 0, 0},      {10, 10, true, 10, 10, 1100, 1100},
      {5, 25, true, 10, 20, 1100, 2100}, {12, 15, true, 12, 15, 1300, 1600}, {15, 30, true, 15, 20, 1600, 2100},
  };
  auto e = Column(100, 1000, {{0, 1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start * 100 + c.end);
    double s = -1, n = -1;
    TRect r{7, 0, 9, 0};
    EXPECT_EQ(e->CalculateLayerY(10, 20, c.start, c.end, 0.01, s, n, r), c.overlaps);
    if (c.overlaps) {
      EXPECT_EQ(s, c.newStart);
      EXPECT_EQ(n, c.newEnd);
      EXPECT_EQ(r.Top, c.top);
      EXPECT_EQ(r.Bottom, c.bottom);
      EXPECT_EQ(r.Left, 7);  // left and right are not touched
      EXPECT_EQ(r.Right, 9);
    }
  }
  int32_t top = 0, bottom = 0;
  EXPECT_FALSE(e->CalculateLayerY(10, 10, 5, 25, 0.01, top, bottom, true));  // an empty page
  // A fixed range starts at RangeFrom; the group's MaxBasePY with MoveNullBase.
  Params().SetAutoRange(false);
  Params().SetRangeFrom(8);
  Params().SetMoveNullBase(true);
  group_->MaxBasePY = 50;
  ASSERT_TRUE(e->CalculateLayerY(10, 20, 12, 15, 0.01, top, bottom, true));
  // With the fixed range, depths count from 8: (12 - 8) / 0.01 = 400 and (15 - 8) / 0.01 = 700,
  // below the base line at 100 and the shift of 50.
  EXPECT_EQ(top, 100 + 50 + 400);
  EXPECT_EQ(bottom, 100 + 50 + 700);
  // The call with true leaves both positions in fields that CheckTextAlign reads, so a layer's
  // position has to be calculated before its text is placed.
  EXPECT_EQ(e->ScreenRealPictureBegin, top);
  EXPECT_EQ(e->ScreenActTextEnd, bottom);
  ASSERT_TRUE(e->CalculateLayerY(10, 20, 12, 0.01, top));
  EXPECT_EQ(top, 550);
  group_->HasParams = false;
  EXPECT_FALSE(e->CalculateLayerY(10, 20, 12, 15, 0.01, top, bottom));
}

TEST_F(DepthCalculationTest, TextAlignment) {
  struct Case {
    const char* name;
    uint8_t align;
    bool holes;
    // The first three go into the screen fields, N and B into the call. The row with N 40 and B 30
    // tells these apart: a text of height B is centred in a room of N, so top is 100 + (40 - 30) /
    // 2 = 105.
    int32_t T, P, E, N, B;
    int32_t top, newT;
  };
  // The next begin is the later of the picture's end and the end of the text room: 200, or 100 +
  // 40 = 140 where the picture ends at 120. With holes allowed the text moves up instead, to 120 -
  // 40 = 80.
  const Case cases[] = {
      {"centre in the picture", 2, false, 100, 100, 200, 40, 40, 130, 200},
      {"centre, text taller than the picture", 2, false, 100, 100, 120, 40, 30, 105, 140},
      {"top, text moved down to the picture", 1, false, 50, 100, 200, 40, 40, 100, 200},
      {"top, text longer than the picture", 1, false, 100, 100, 120, 40, 40, 100, 140},
      {"bottom", 3, false, 100, 100, 200, 40, 30, 170, 200},
      {"holes allowed: text kept up to its room", 1, true, 50, 100, 120, 40, 40, 80, 120},
      {"unknown alignment: only the start", 9, false, 50, 100, 200, 40, 40, -1, 100},
  };
  auto e = Column(0, 1000, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e->ScreenActTextBegin = c.T;
    e->ScreenRealPictureBegin = c.P;
    e->ScreenActTextEnd = c.E;
    int32_t top = -1;
    e->CheckTextAlign(c.align, c.holes, c.N, c.B, top);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(e->ScreenActTextBegin, c.newT);
  }
}

TEST_F(DepthCalculationTest, ValuesWithoutGroupOrDocument) {
  auto lone = TS_Stavix::CreateRoot<DepthTestElement>();
  lone->SetElementPosition(0, 100, 100, 500);
  lone->Basic()->SetBasePY(30);
  lone->Pictures = {{0, 5}};
  // A4 in tenths of a millimetre stands in when no document gives a page size.
  EXPECT_EQ(lone->GetGraphPageFX(), 2100);
  EXPECT_EQ(lone->GetGraphPageFY(), 2970);
  EXPECT_EQ(lone->GetGraphActPage(), 1);
  EXPECT_EQ(lone->GetGraphMaxPage(), 1);
  EXPECT_EQ(lone->GetOutScaleFromFrame(), 1);
  EXPECT_EQ(lone->GetAngleFactorFromFrame(), 1);
  EXPECT_EQ(lone->GetDepthFactorFromFrame(), 1);
  EXPECT_FALSE(lone->UseAngleInGraphic());
  EXPECT_FALSE(lone->UseDepthFactorInGraphic());
  EXPECT_EQ(lone->GetPageMeter(), 0);
  EXPECT_EQ(lone->GetDrawVonUserBreakD(), 0);
  EXPECT_EQ(lone->GetPageC(), 1);
  // Never calculated outside a group with scale parameters, and no fallback either.
  lone->DoCalculation(&dc_, false);
  EXPECT_FALSE(lone->CalcOK);
  EXPECT_EQ(lone->Basic()->YPos(), 100);
  EXPECT_EQ(lone->Basic()->BasePY(), 30);
  EXPECT_EQ(lone->Released, 0);
}

TEST_F(DepthCalculationTest, UserBreakDepthsAndPageMeter) {
  Params().SetUserBreak(true);
  Params().SetUserBreakBy(10);
  // Rounded down to 20, a multiple of the break length; page 3 then starts at 20 + 2 × 10 = 40.
  Params().SetRangeFrom(27);
  auto e = Column(0, 1000, {{0, 1}});
  EXPECT_EQ(e->GetDrawVonUserBreakD(), 20);
  EXPECT_EQ(e->GetDrawVonUserBreak(1), 20);
  EXPECT_EQ(e->GetDrawBisUserBreak(1), 30);
  EXPECT_EQ(e->GetDrawVonUserBreak(3), 40);
  EXPECT_EQ(e->GetPageMeter(), 10);
  Params().SetUserBreak(false);
  e->Basic()->SetBasePY(200);
  EXPECT_DOUBLE_EQ(e->GetPageMeter(), 8);  // (1000 - 200) × 0.01
}

TEST_F(DepthCalculationTest, BaseOffsetKeepsOriginAndBottomEdge) {
  auto e = Column(100, 500, {{0, 1}});
  e->BaseY = 30;
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  e->CorrectBasePY(world);
  // The frame grows upward by the new base: 100 - 30 = 70 and 500 + 30 = 530. The bottom edge
  // stays at 600 and the origin at 100.
  EXPECT_EQ(e->Basic()->YPos(), 70);
  EXPECT_EQ(e->Basic()->YWide(), 530);
  EXPECT_EQ(e->Basic()->BasePY(), 30);
  EXPECT_EQ(e->InnerBottom, 530);
  e->CorrectBasePX(world);  // no horizontal offset wanted: nothing moves
  EXPECT_EQ(e->Basic()->XPos(), 100);
  EXPECT_EQ(e->InnerRight, 300);
}

// A stored base of any value moves the column without overflowing: position
// and height stop at the ends of their range.
TEST_F(DepthCalculationTest, AStoredBaseAtTheEndOfItsRangeSaturates) {
  auto e = Column(100, 500, {{0, 1}});
  e->BaseY = 30;
  e->Basic()->SetBasePY(std::numeric_limits<int32_t>::min());
  e->CorrectBasePY(TWO_System::CreatePage(2100, 2970));
  // The old base minus the new one leaves the 32-bit range on its own, although the full sum, min
  // + 100 - 30, is back inside it. The height, 500 + 30 + 2147483648, is not, and stops at the
  // maximum.
  EXPECT_EQ(e->Basic()->YPos(), std::numeric_limits<int32_t>::min() + 70);
  EXPECT_EQ(e->Basic()->YWide(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(e->Basic()->BasePY(), 30);
}

TEST_F(DepthCalculationTest, DepthTexts) {
  struct Case {
    bool angleTexts, inGraphic, absolute;
    const char16_t* text;
  };
  // The plain depth is 10 - 2 = 8, the inclined one 8 × 0.5 = 4 and the elevation 100 - 4 = 96. A
  // graphic drawn along the inclination leaves the factor out, or it would count twice.
  const Case cases[] = {
      {false, false, false, u"8.00"},
      {true, false, false, u"4.00"},   // inclined depth: factor 0.5
      {true, true, false, u"8.00"},    // drawn along the inclination already
      {true, false, true, u"96.00"},   // elevation 100 minus the inclined depth
  };
  Params().AngleFactor = 0.5;
  auto e = Column(0, 1000, {{0, 1}});
  for (const Case& c : cases) {
    e->AngleTexts = c.angleTexts;
    e->AbsoluteTexts = c.absolute;
    Params().SetUseAngleInGraphic(c.inGraphic);
    EXPECT_EQ(e->GetAngleTiefenText(10, 100, 2, 2), c.text);
  }
}

}  // namespace
}  // namespace stavix
