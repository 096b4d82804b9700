/*
 * Checks how a graphic collection turns high-level requests (lines, rectangles, text, symbols,
 * north arrows, a scale bar, a site-plan frame) into concrete elements. Tests call an adding
 * method on the collection of a fresh document, then read position, layer, style and copied
 * attributes back from the elements. Since the results are compared as ordered lists, the order in
 * which a method inserts its elements is part of what is tested. The frame tests share one frame
 * object whose options carry over from step to step, so a step has to reset whatever it does not
 * want drawn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LayoutTestElements.h"
#include "core/StavixMessages.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SitePlanFrame.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {
namespace {

// A rectangle of an element: position and size.
struct Placed {
  int32_t x, y, w, h;
  // Memberwise equality lets EXPECT_EQ compare whole rectangles, and vectors of them, in one
  // assertion.
  bool operator==(const Placed&) const = default;
};

Placed PlaceOf(const TSClass_GraphicElementar* e) {
  const TSClass_GraphicBasic* b = e->Basic();
  return Placed{b->XPos(), b->YPos(), b->XWide(), b->YWide()};
}

bool IsFixed(const TSClass_GraphicElementar* e) { return (e->Basic()->Style() & gsb_Fixed) != 0; }

// Keeps collection order and skips null slots and objects of other kinds, so the position in the
// result tells which element of that kind was inserted first. Only the collection itself is
// searched, not the members of groups.
template <class T>
std::vector<T*> ElementsOf(const TSClass_GraphicObjects& objects) {
  std::vector<T*> r;
  for (int i = 0; i < objects.Count(); ++i)
    if (TS_Stavix* o = objects.ObjectAt(i))
      if (T* e = o->As<T>()) r.push_back(e);
  return r;
}

class GraphicObjectsConstructTest : public ::testing::Test {
 protected:
  // The document owns the collection, so objects_ is a plain pointer that is valid only while doc_
  // lives. Every test gets a new document and therefore starts with an empty collection.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    doc_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    objects_ = doc_->GraphicObjects();
  }
  StavixPtr<TSClass_Graphic> doc_;
  TSClass_GraphicObjects* objects_ = nullptr;
};

// ----------------------------------------------------------------------------- run-time elements

TEST_F(GraphicObjectsConstructTest, AddedElementsAreFixedCopiesOnTop) {
  // Occupies index 0 before anything else is added, so the four new elements must land at 1 to 4.
  // It also serves as the contrast for the style check: being added directly, it does not carry
  // the fixed flag.
  AddTestElement(*objects_, SLOT_ESCText, u"below", 1);
  auto line = TS_Stavix::CreateRoot<TSClass_Line>();
  line->SetColor(0x00FF00);
  line->SetWidthHMM(35);
  TSClass_DrawLine* l1 = objects_->AddLine(10, 20, 300, 0, 3, *line);
  line->SetColor(0);  // the caller's object stays the caller's
  TSClass_DrawLine* l2 = objects_->AddLine(5, 6, 0, 70, 4, 0x0000FF, 50);

  auto pair = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  pair->OutLine()->SetColor(0x123456);
  TSClass_DrawRectangle* rect = objects_->AddRect(1, 2, 30, 40, 5, *pair);

  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  font->SetTextAlign(0);
  // The alignment 14 is passed beside a font whose own alignment is 0. The element's copy must
  // take 14 while the caller's font keeps 0.
  TSClass_DrawText* text = objects_->AddText(400, 500, 6, u"North", *font, 14, nullptr);

  ASSERT_EQ(objects_->Count(), 5);
  EXPECT_EQ(objects_->Element(1), l1);
  EXPECT_EQ(objects_->Element(4), text);
  EXPECT_EQ(PlaceOf(l1), (Placed{10, 20, 300, 0}));
  EXPECT_EQ(l1->Layer(), 3);
  EXPECT_EQ(l1->GetOutLine()->Color(), 0x00FF00);
  EXPECT_EQ(l1->GetOutLine()->WidthHMM(), 35);
  EXPECT_EQ(PlaceOf(l2), (Placed{5, 6, 0, 70}));
  EXPECT_EQ(l2->GetOutLine()->Color(), 0x0000FF);
  EXPECT_EQ(l2->GetOutLine()->WidthHMM(), 50);
  EXPECT_EQ(PlaceOf(rect), (Placed{1, 2, 30, 40}));
  EXPECT_EQ(rect->SignOutLine()->OutLine()->Color(), 0x123456);
  // Equal colours alone would also hold for a shared object, so the pointers are compared to show
  // that the rectangle has its own outline pair.
  EXPECT_NE(rect->SignOutLine(), pair.get());

  EXPECT_EQ(text->TextParams()->Text(), u"North");
  EXPECT_EQ(text->GetFont()->TextAlign(), 14);
  EXPECT_EQ(font->TextAlign(), 0);
  EXPECT_EQ(text->Layer(), 6);
  // Calculated: a centre-bottom text is placed by the centre of its bottom edge.
  const Placed t = PlaceOf(text);
  EXPECT_GT(t.w, 0);
  // The width is halved as an integer, so an odd width can move the computed centre by half a
  // unit; hence the tolerance of 1.
  EXPECT_NEAR(t.x + t.w / 2, 400, 1);
  EXPECT_NEAR(t.y + t.h, 500, 1);
  for (const TSClass_GraphicElementar* e : {static_cast<TSClass_GraphicElementar*>(l1), static_cast<TSClass_GraphicElementar*>(l2),
                                            static_cast<TSClass_GraphicElementar*>(rect), static_cast<TSClass_GraphicElementar*>(text)}) {
    EXPECT_TRUE(IsFixed(e));
  }
  EXPECT_FALSE(IsFixed(objects_->Element(0)));
}

TEST_F(GraphicObjectsConstructTest, SymbolsAndNorthArrows) {
  auto symbol = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
  symbol->SymbolDefs()->SetIndex(17);
  symbol->SymbolDefs()->SetSymbolAngle(450);
  TSClass_DrawSymbol* added = objects_->AddSymbol(10, 20, 30, 40, 2, *symbol);
  EXPECT_EQ(PlaceOf(added), (Placed{10, 20, 30, 40}));
  EXPECT_EQ(added->Layer(), 2);
  EXPECT_TRUE(IsFixed(added));
  EXPECT_EQ(added->Symbol()->SymbolDefs()->Index(), 17);
  EXPECT_EQ(added->Symbol()->SymbolDefs()->SymbolAngle(), 450);
  EXPECT_NE(added->Symbol(), symbol.get());

  struct Case {
    double angle;
    uint16_t symbolAngle;
  };
  // The symbol angle runs the other way in tenths of a degree: 3600 - 10 * angle, rounded. 12.34
  // gives 3600 - 123.4 = 3476.6, so 3477. Only results outside 0 to 3600 are wrapped: 400 gives
  // -400, then 3200, and -30 gives 3900, then 300. That is why angle 0 yields 3600 and angle 360
  // yields 0, although both point the same way.
  for (const Case& c : {Case{0, 3600}, Case{90, 2700}, Case{12.34, 3477}, Case{360, 0}, Case{400, 3200},
                        Case{-30, 300}}) {
    TSClass_DrawSymbol* arrow = objects_->EGIS_AddNorthArrow(3, 500, 600, 80, 120, c.angle);
    EXPECT_EQ(objects_->Element(objects_->Count() - 1), arrow);
    EXPECT_EQ(arrow->Symbol()->SymbolDefs()->Index(), 129);
    EXPECT_EQ(arrow->Symbol()->SymbolDefs()->SymbolAngle(), c.symbolAngle) << c.angle;
    EXPECT_EQ(arrow->Layer(), 3);
    // Unlike a symbol added through AddSymbol, the arrow stays without the fixed flag.
    EXPECT_FALSE(IsFixed(arrow));
  }
}

// ----------------------------------------------------------------------------- scale bar

TEST_F(GraphicObjectsConstructTest, ScaleBarShowsANormalisedDistance) {
  auto first = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  first->OutLine()->SetColor(1);
  auto second = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  second->OutLine()->SetColor(2);
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  struct Case {
    TScaleBarAlignment align;
    std::vector<int32_t> barX;
    int32_t labelX;
  };
  // a = 2500 / 1000 = 2.5; 300 page units show 750 map units, 187.5 per
  // division, normalised to 100: D = 400, B = Round(160) div 4 = 40.
  for (const Case& c : {Case{TScaleBarAlignment::LeftJustify, {1000, 1040, 1080, 1120}, 1080},
                        Case{TScaleBarAlignment::RightJustify, {960, 920, 880, 840}, 920},
                        Case{TScaleBarAlignment::Center, {920, 960, 1000, 1040}, 1000}}) {
    // Four bars of 40 make a scale bar 160 wide, anchored at x = 1000. Left-justified it covers
    // 1000 to 1160, centred 920 to 1080, and right-justified 840 to 1000, where the bars are
    // inserted from right to left. The label sits at the middle of the whole bar: 1080, 1000 and
    // 920.
    objects_->FreeAll();
    objects_->EGIS_AddHorizontalScaleBar(7, 500, 3000, 1000, 300, 3, 1000, 200, 30, c.align, *first, *second, *font,
                                         u"m");
    std::vector<TSClass_DrawRectangle*> bars = ElementsOf<TSClass_DrawRectangle>(*objects_);
    ASSERT_EQ(bars.size(), 4u);
    for (size_t i = 0; i < bars.size(); ++i) {
      EXPECT_EQ(PlaceOf(bars[i]), (Placed{c.barX[i], 200, 40, 30})) << i;
      // The two outline pairs alternate in insertion order, so with right justification the first
      // pair belongs to the rightmost bar.
      EXPECT_EQ(bars[i]->SignOutLine()->OutLine()->Color(), i % 2 == 0 ? 1 : 2);
      EXPECT_EQ(bars[i]->Layer(), 7);
    }
    std::vector<TSClass_DrawText*> labels = ElementsOf<TSClass_DrawText>(*objects_);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->TextParams()->Text(), u"400 m");
    const Placed label = PlaceOf(labels[0]);  // centre-top
    EXPECT_NEAR(label.x + label.w / 2, c.labelX, 1);
    // The bars end at 200 + 30 = 230, and the label starts 5 units below them.
    EXPECT_EQ(label.y, 235);
    EXPECT_EQ(labels[0]->GetFont()->TextAlign(), 6);
    EXPECT_EQ(objects_->Count(), 5);
  }
  // No map width or no map extent: nothing to show, nothing divided by zero.
  objects_->FreeAll();
  // The map width is 0 here; the next call has a width but an extent of 500 - 500 = 0. Either one
  // leaves the collection empty.
  objects_->EGIS_AddHorizontalScaleBar(7, 500, 3000, 0, 300, 3, 1000, 200, 30, TScaleBarAlignment::LeftJustify,
                                       *first, *second, *font, u"m");
  objects_->EGIS_AddHorizontalScaleBar(7, 500, 500, 1000, 300, 3, 1000, 200, 30, TScaleBarAlignment::LeftJustify,
                                       *first, *second, *font, u"m");
  EXPECT_EQ(objects_->Count(), 0);
}

// ----------------------------------------------------------------------------- site-plan frame

class SitePlanFrameTest : public GraphicObjectsConstructTest {
 protected:
  void SetUp() override {
    GraphicObjectsConstructTest::SetUp();
    frame_ = TS_Stavix::CreateRoot<TSClass_SitePlanFrame>();
    // Each case names what it draws.
    TSClass_SitePlanGridText* text = frame_->GridText();
    // Grid text brings tick lines as well as labels, so all four sides are switched off here to
    // leave just the borders as the common baseline.
    text->SetTopGridText(false);
    text->SetBottomGridText(false);
    text->SetLeftGridText(false);
    text->SetRightGridText(false);
    frame_->Grid()->SetDrawHorizontalGrid(false);
    frame_->Grid()->SetDrawVerticalGrid(false);
  }
  // The frame of a 1000 x 1000 map at (100, 100) showing 0..1000 map units
  // each way at one page unit per map unit.
  void AddFrame(bool southern = false) {
    // The closing pair of 50s sets the distance between map and border: the map spans 100 to 1100,
    // the border 50 to 1150.
    objects_->AddSitePlanFrame(*frame_, 9, 0, 1000, 0, 1000, 10000, 1, southern, 100, 100, 1000, 1000, 50, 50);
  }
  // Borders, grid lines and ticks are all line elements and appear here together, in the order
  // they were inserted.
  std::vector<Placed> Lines() const {
    std::vector<Placed> r;
    for (TSClass_DrawLine* l : ElementsOf<TSClass_DrawLine>(*objects_)) r.push_back(PlaceOf(l));
    return r;
  }
  std::vector<std::pair<String, uint16_t>> Labels() const {
    std::vector<std::pair<String, uint16_t>> r;
    for (TSClass_DrawText* t : ElementsOf<TSClass_DrawText>(*objects_))
      r.emplace_back(t->TextParams()->Text(), t->GetFont()->TextAlign());
    return r;
  }
  StavixPtr<TSClass_SitePlanFrame> frame_;
};

// Top, bottom, left and right, in insertion order. Each is 1000 + 2 * 50 = 1100 long, and a zero
// width or height marks a vertical or horizontal line.
const std::vector<Placed> kFrameBorders{{50, 50, 1100, 0}, {50, 1150, 1100, 0}, {50, 50, 0, 1100}, {1150, 50, 0, 1100}};

TEST_F(SitePlanFrameTest, GridLinesLieInsideTheMap) {
  frame_->Grid()->SetGridStep(250);
  frame_->Grid()->SetDrawHorizontalGrid(true);
  AddFrame();
  // Page y grows downwards while northings grow upwards, so northing 250 lies at 1100 - 250 = 850
  // and the expected values fall from 850 to 350.
  std::vector<Placed> expected = kFrameBorders;
  // Northings 250, 500, 750 (0 and 1000 are the map's edges).
  for (int32_t y : {850, 600, 350}) expected.push_back(Placed{100, y, 1000, 0});
  EXPECT_EQ(Lines(), expected);
  EXPECT_TRUE(Labels().empty());
  for (TSClass_GraphicElementar* e : objects_->AllElements()) {
    EXPECT_EQ(e->Layer(), 9);
  }
}

TEST_F(SitePlanFrameTest, LabelsAndTicksOnEverySide) {
  frame_->Grid()->SetGridStep(500);
  TSClass_SitePlanGridText* text = frame_->GridText();
  text->SetLeftGridText(true);
  text->SetBottomGridText(true);
  text->SetBottomGridTextRotate(true);
  text->SetTextDecimals(1);
  AddFrame();
  std::vector<Placed> expected = kFrameBorders;
  // Ticks start at the border and point away from the map: from x = 50 out to 30 on the left, from
  // y = 1150 down to 1170 at the bottom. Unlike grid lines, they also appear at the map's edges, 0
  // and 1000.
  for (int32_t y : {1100, 600, 100}) expected.push_back(Placed{30, y, 20, 0});    // left ticks
  for (int32_t x : {100, 600, 1100}) expected.push_back(Placed{x, 1150, 0, 20});  // bottom ticks
  EXPECT_EQ(Lines(), expected);
  using L = std::pair<String, uint16_t>;
  // The left side comes first, then the bottom. On the left only the first label has alignment 10
  // and the later ones have 2; the rotated bottom labels all have 10.
  EXPECT_EQ(Labels(), (std::vector<L>{{u"0.0", 10}, {u"500.0", 2}, {u"1000.0", 2},
                                       {u"0.0", 10}, {u"500.0", 10}, {u"1000.0", 10}}));
  // The frame's font keeps the last angle set.
  EXPECT_EQ(text->Font()->As<TSClass_Font>()->FontAngle(), 900);

  // South of the equator the northings count down from the top.
  objects_->FreeAll();
  text->SetBottomGridText(false);
  AddFrame(true);
  // The numbers are reversed but the alignments still run 10, 2, 2, so the alignment follows the
  // place in the sequence and not the value shown.
  EXPECT_EQ(Labels(), (std::vector<L>{{u"1000.0", 10}, {u"500.0", 2}, {u"0.0", 2}}));
}

TEST_F(SitePlanFrameTest, TooDenseAGridDrawsBordersOnly) {
  struct Case {
    double step;
    bool useCount;
    int16_t count;
  };
  // 1000 / 2 gives 500 lines; a step count of 0 gives no step.
  for (const Case& c : {Case{2, false, 5}, Case{0, false, 5}, Case{250, true, 0}}) {
    objects_->FreeAll();
    // Step and count are both set in each case, but the flag decides which one is used. In the
    // third case a step of 250 would give a valid grid, so borders alone prove that the count of 0
    // was taken instead.
    frame_->Grid()->SetGridStep(c.step);
    frame_->Grid()->SetUseStepCount(c.useCount);
    frame_->Grid()->SetStepCount(c.count);
    frame_->Grid()->SetDrawHorizontalGrid(true);
    frame_->Grid()->SetDrawVerticalGrid(true);
    frame_->GridText()->SetLeftGridText(true);
    frame_->GridText()->SetTopGridText(true);
    AddFrame();
    EXPECT_EQ(Lines(), kFrameBorders) << c.step;
    EXPECT_TRUE(Labels().empty());
  }
  // 499 steps still make a grid: every line inside the map.
  objects_->FreeAll();
  // Ticks would be counted as lines too, so the side texts go off before the grid lines are
  // counted.
  frame_->GridText()->SetLeftGridText(false);
  frame_->GridText()->SetTopGridText(false);
  frame_->Grid()->SetUseStepCount(false);
  frame_->Grid()->SetGridStep(2.004);
  AddFrame();
  EXPECT_EQ(Lines().size(), kFrameBorders.size() + 2 * 499);
  // A step count of 4 gives a step of 250: three grid lines each way.
  objects_->FreeAll();
  frame_->Grid()->SetUseStepCount(true);
  // The step of 2.004 is still set, so getting six lines also shows that the count takes
  // precedence.
  frame_->Grid()->SetStepCount(4);
  AddFrame();
  EXPECT_EQ(Lines().size(), kFrameBorders.size() + 6);
  // A map without a scale gets nothing.
  objects_->FreeAll();
  // Same call as AddFrame except that the scale is 0 instead of 10000; here even the borders are
  // left out.
  objects_->AddSitePlanFrame(*frame_, 9, 0, 1000, 0, 1000, 0, 1, false, 100, 100, 1000, 1000, 50, 50);
  EXPECT_EQ(objects_->Count(), 0);
}

}  // namespace
}  // namespace stavix
