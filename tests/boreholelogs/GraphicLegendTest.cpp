// The legend element: it copies the items of the element it names, measures
// them with the fixed-advance measuring context, grows to the width the
// placement needs and aligns its block, and breaks into plain elements.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "boreholelogs/TS_DrawGraphicLegend.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LegendItems.h"
#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_PenBrushStyles.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {
namespace {

// A layout element that keeps a legend item list of its own.
class FakeLegendSource : public TSClass_DrawRectangle {
  // Stands in for an element with legend items. HasItems separates two states the legend must cope
  // with: false returns null, meaning no list at all, while true with nothing added returns an
  // empty list.
  STAVIX_CLASS(FakeLegendSource, TSClass_DrawRectangle)
 public:
  void InitRuntimeFields() override {
    inherited::InitRuntimeFields();
    Items = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  }
  // Returns a bare pointer; Items keeps the ownership, so the list lives as long as this element
  // does.
  TS_Stavix* LEGEND_GetItems() const override { return HasItems ? Items.get() : nullptr; }
  StavixPtr<TSClass_LegendItems> Items;
  bool HasItems = true;
};
STAVIX_IMPLEMENT_CLASS(FakeLegendSource, TSClass_DrawRectangle)

class GraphicLegendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddLayoutClasses();
    AddBoreholeLogClasses();
    CreateStylePalettes();
    static std::once_flag once;
    // SetUp runs before each test, but the class table outlives the fixture, so the fake class is
    // added once per process.
    std::call_once(once, [] { AddImplementedClass(FakeLegendSource::StaticClassInfo()); });
    doc_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    auto* group = static_cast<TSClass_GraphicGroup*>(
        doc_->GraphicObjects()->AddClassToCollection(TSClass_GraphicGroup::StaticClassInfo()));
    members_ = group->GroupObjects();
    // Source and legend sit in the same group, where the legend looks its source up by name. The
    // cast is sound because the collection is asked for exactly this class.
    source_ = static_cast<FakeLegendSource*>(members_->AddClassToCollection(FakeLegendSource::StaticClassInfo()));
    source_->Basic()->SetElementName(u"Chart A");
    legend_ = static_cast<TSClass_DrawGraphicLegend*>(
        members_->AddClassToCollection(TSClass_DrawGraphicLegend::StaticClassInfo()));
    // Left 100, top 200, width 1000, height 400. The expected positions in the tests are worked
    // out from these numbers.
    legend_->SetElementPosition(100, 200, 1000, 400);
    legend_->Basic()->SetLayer(1);
    // Written in lower case although the element is called "Chart A", so each test that finds its
    // source also relies on the lookup ignoring case.
    Options().SetSourceElementName(u"chart a");
  }
  void TearDown() override { FreeStylePalettes(); }

  TSClass_LegendOptions& Options() const { return *legend_->GraphicLegend()->LegendOptions(); }
  TSClass_LegendItemStructure& Structure() const { return *legend_->GraphicLegend()->LegendItemStructure(); }
  // The returned reference belongs to source_->Items and dies with FreeAll on that list. Each item
  // also gets one sign-outline symbol, which adds a box to the broken-off parts; a test that wants
  // another symbol must clear this one first.
  TSClass_LegendItem& AddItem(const String& text) {
    auto* item = static_cast<TSClass_LegendItem*>(
        source_->Items->AddClassToCollection(TSClass_LegendItem::StaticClassInfo()));
    item->SetText(text);
    auto* outline = static_cast<TSClass_SignOutLine*>(
        item->LegendSymbols()->AddClassToCollection(TSClass_SignOutLine::StaticClassInfo()));
    (void)outline;
    return *item;
  }
  // The measuring context lives only for this call; the results stay in the legend's own fields.
  // Tests that change an option call this again before they read those fields or break the legend
  // into parts.
  void Calculate() {
    gfx::MeasureDC dc(gfx::TextMeasure::FixedAdvance);
    legend_->CalcDraw(&dc);
  }
  // The legend broken into a fresh element collection on layer 7.
  StavixPtr<TSClass_GraphicObjects> Parts() {
    // The caller owns the collection and must keep it while using pointers to its elements. A
    // failed break-off is recorded but still returns the collection, so callers check the count
    // before indexing.
    auto parts = TS_Stavix::CreateRoot<TSClass_GraphicObjects>();
    EXPECT_TRUE(legend_->BreakOff(parts.get(), 7));
    return parts;
  }
  // Returns a copy, so it can be used on a temporary such as *Parts() that is gone at the end of
  // the expression.
  static TElementRectangle RectOf(const TSClass_GraphicObjects& parts, int i) {
    return parts.Element(i)->ElementRectangle();
  }

  StavixPtr<TSClass_Graphic> doc_;
  TSClass_GraphicObjects* members_ = nullptr;
  FakeLegendSource* source_ = nullptr;
  TSClass_DrawGraphicLegend* legend_ = nullptr;
};

// With one item, mode 1 and the default gaps a fixed text width of 341
// needs a block of 100 + 341 + 2 x 50 + 2 x 30 = 601.
TEST_F(GraphicLegendTest, CentredBlockOfTheNeededWidthInsideAWiderElement) {
  AddItem(u"Sand");
  Options().SetUseFixedWidth(true);
  Options().SetFixedWidth(341);
  Options().SetAlign(1);
  Calculate();
  ASSERT_TRUE(legend_->CalcOK);
  EXPECT_EQ(legend_->Basic()->XWide(), 1000) << "a wider element keeps its width";
  // The spare room is 1000 - 601 = 399, and half of it in whole units is 199.
  EXPECT_EQ(legend_->m_XDiff1, 199);
  // m_Rahmen keeps the unshifted block, 100 to 100 + 601 = 701. The alignment shift is held apart
  // in m_XDiff1 and shows up only in the broken-off parts, whose frame starts at 299.
  EXPECT_EQ(legend_->m_Rahmen, (TRect{100, 200, 701, legend_->m_Rahmen.Bottom}));
  auto parts = Parts();
  ASSERT_GE(parts->Count(), 1);
  const TElementRectangle frame = RectOf(*parts, 0);
  EXPECT_EQ(frame.XPos, 100 + 199);
  EXPECT_EQ(frame.XPos + frame.XWide, 100 + 800) << "the frame spans 199 to 800, 601 wide";
  EXPECT_EQ(parts->Element(0)->Basic()->Layer(), 7);

  Options().SetAlign(2);
  Calculate();
  // Right alignment puts all the spare room on the left: 1000 - 601 = 399, so the frame ends at
  // 100 + 399 + 601 = 1100, the element's right edge.
  EXPECT_EQ(legend_->m_XDiff1, 399);
  EXPECT_EQ(RectOf(*Parts(), 0).XPos + RectOf(*Parts(), 0).XWide, 1100) << "right-aligned";
  Options().SetAlign(0);
  Calculate();
  EXPECT_EQ(legend_->m_XDiff1, 0);
  EXPECT_EQ(RectOf(*Parts(), 0).XWide, 601);
}

TEST_F(GraphicLegendTest, NarrowerElementGrowsAndTheHeightAlwaysFollows) {
  AddItem(u"Sand");
  AddItem(u"Gravel");
  Options().SetUseFixedWidth(true);
  Options().SetFixedWidth(341);
  // Width 300 is below the 601 needed and height 5000 far above it, so one run shows the width
  // growing and the height shrinking.
  legend_->SetElementPosition(100, 200, 300, 5000);
  Calculate();
  ASSERT_TRUE(legend_->CalcOK);
  EXPECT_EQ(legend_->Basic()->XWide(), 601) << "one column of the needed width";
  // Sizes are read from the runtime items, the copies the legend measures, not from the items of
  // the source.
  const TSClass_LegendItem& first = *legend_->m_RuntimeLegendItems->Item(0);
  const int32_t cellHeight = std::max(50, first.TextSizeY) + 50;
  EXPECT_GT(first.TextSizeY, 0) << "the text was measured";
  // Each row carries a gap of 50, but the last one needs none, so one gap is taken off after
  // adding the margins of 20 above and below. With a text 40 high a row is 50 + 50 = 100 and the
  // legend 2 x 100 + 40 - 50 = 190.
  EXPECT_EQ(legend_->Basic()->YWide(), 2 * cellHeight + 2 * 20 - 50);
  EXPECT_EQ(legend_->m_XDiff1, 0) << "no spare room to centre in";
}

TEST_F(GraphicLegendTest, FixedWidthWrapsEveryTextAtItsTextRectangle) {
  AddItem(u"A rather long description of a layer that cannot stand on one line");
  AddItem(u"Clay");
  Options().SetUseFixedWidth(true);
  Options().SetFixedWidth(500);
  Calculate();
  ASSERT_TRUE(legend_->CalcOK);
  std::vector<TSClass_DrawText*> texts;
  auto parts = Parts();
  for (int i = 0; i < parts->Count(); ++i)
    if (auto* t = dynamic_cast<TSClass_DrawText*>(parts->Element(i))) texts.push_back(t);
  // Stops the test here on a wrong count, because texts[0] and texts[1] are used below. The parts
  // follow item order, so the first is the long text.
  ASSERT_EQ(texts.size(), 2u);
  for (TSClass_DrawText* t : texts) {
    EXPECT_TRUE(t->TextParams()->WordBreak());
    // The short "Clay" gets the full 500 as well: the fixed width is not cut down to the text.
    EXPECT_EQ(t->Basic()->XWide(), 500);
  }
  EXPECT_GT(texts[0]->Basic()->YWide(), texts[1]->Basic()->YWide()) << "the long text wraps onto more lines";
  for (int i = 0; i < 2; ++i) {
    const TSClass_LegendItem& item = *legend_->m_RuntimeLegendItems->Item(i);
    EXPECT_EQ(item.TextRect.Right - item.TextRect.Left, 500);
  }
}

TEST_F(GraphicLegendTest, DataSequenceSymbolOfUnsetWidthTakesTheCellWidth) {
  TSClass_LegendItem& item = AddItem(u"Well");
  // Removes the sign outline that AddItem attached, leaving the data sequence symbol as the item's
  // only one.
  item.LegendSymbols()->FreeAll();
  auto symbol = TS_Stavix::CreateRoot<TSClass_DataSeqSymbol>();
  // A width of -1 counts as unset and is replaced by the cell width of 100. The height of 20 is
  // set, so it stays although the cell is 40 high.
  symbol->SetXWide(-1);
  symbol->SetYWide(20);
  item.AddSymbolLegendSymbol(*symbol);
  Structure().SetSymbolWidth(100);
  Structure().SetSymbolHeight(40);
  Calculate();
  ASSERT_TRUE(legend_->CalcOK);
  const TSClass_LegendItem& placed = *legend_->m_RuntimeLegendItems->Item(0);
  auto parts = Parts();
  const TSClass_DrawSymbol* drawn = nullptr;
  for (int i = 0; i < parts->Count() && !drawn; ++i) drawn = dynamic_cast<TSClass_DrawSymbol*>(parts->Element(i));
  ASSERT_NE(drawn, nullptr);
  const TElementRectangle r = drawn->ElementRectangle();
  EXPECT_EQ(r.XWide, 100);
  EXPECT_EQ(r.YWide, 20);
  // Item rectangles are relative to the legend's corner, so the element position and the alignment
  // shift must be added to get page positions.
  const int32_t x0 = 100 + legend_->m_XDiff1, y0 = 200;
  // The added 50 and 20 are half of the 100 x 40 cell: the symbol is positioned by its centre. Its
  // top-left corner would lie at offsets 0 and 10 instead.
  EXPECT_EQ(r.XPos, x0 + placed.SymbolRect.Left + 50);
  EXPECT_EQ(r.YPos, y0 + placed.SymbolRect.Top + 20);
  EXPECT_FALSE(drawn->Symbol()->SymbolDefs()->ScaleRotatedSymbol());
}

TEST_F(GraphicLegendTest, LinksIgnoreCaseAndNeverMatchAnEmptyName) {
  EXPECT_TRUE(legend_->Link_IsLinkedTo(u"CHART A"));
  EXPECT_FALSE(legend_->Link_IsLinkedTo(u"Chart B"));
  EXPECT_FALSE(legend_->Link_IsLinkedTo(u""));
  Options().SetSourceElementName(u"");
  // Both names are empty here, so a plain comparison would call them equal; an empty name must
  // still not count as a link.
  EXPECT_FALSE(legend_->Link_IsLinkedTo(u""));
  EXPECT_FALSE(legend_->Link_IsLinkedTo(u"Chart A"));
}

TEST_F(GraphicLegendTest, BreakOffOnlyIntoAnElementCollection) {
  AddItem(u"Sand");
  Calculate();
  // This is a collection too, but one of legend items rather than elements. The break-off must
  // refuse it and leave it empty.
  auto notACollection = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  EXPECT_FALSE(legend_->BreakOff(notACollection.get(), 1));
  EXPECT_EQ(notACollection->Count(), 0);
  EXPECT_FALSE(legend_->BreakOff(nullptr, 1));
  auto parts = Parts();
  // the frame, the item's text and its sign-outline box
  ASSERT_EQ(parts->Count(), 3);
  EXPECT_TRUE(parts->Element(1)->Is<TSClass_DrawText>());
  EXPECT_TRUE(parts->Element(2)->Is<TSClass_DrawRectangle>());
  // SortID counts from 1 in the order the parts were added, one ahead of the index.
  for (int i = 0; i < parts->Count(); ++i) EXPECT_EQ(parts->Element(i)->SortID, i + 1);
}

TEST_F(GraphicLegendTest, ProblemsNameAMissingSourceAndAnEmptyOne) {
  struct Case {
    const char16_t* SourceName;
    bool HasItems;
    bool AddOne;
    uint16_t Problem, Solution;
  };
  // An unset name has its own problem and solution pair, 3868 and 3869. The other three share 3870
  // and 3871: a name nobody bears, an element that returns no list, and one whose list is empty.
  const Case cases[] = {
      {u"", true, true, 3868, 3869},
      {u"Nobody", true, true, 3870, 3871},
      {u"Chart A", false, true, 3870, 3871},
      {u"Chart A", true, false, 3870, 3871},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so the items, the flag, the name and the size are all set anew.
    // The size matters because a calculation over an empty list changes the height, which would
    // spoil a later check against 400.
    source_->Items->FreeAll();
    if (c.AddOne) AddItem(u"Sand");
    // In the third case an item has been added, yet the null list hides it, so the result must be
    // the same as for a missing source.
    source_->HasItems = c.HasItems;
    Options().SetSourceElementName(c.SourceName);
    legend_->SetElementPosition(100, 200, 1000, 400);
    Calculate();
    // Sizing and success are separate: the empty list changes the height and still leaves CalcOK
    // false.
    EXPECT_FALSE(legend_->CalcOK);
    TSL_ProblemInfo info;
    legend_->GetProblemInfo(info);
    EXPECT_EQ(info.TheProblem, c.Problem) << ToUtf8(c.SourceName);
    EXPECT_EQ(info.TheLoesung, c.Solution);
    EXPECT_EQ(info.TheProblemStr, GetMessage(c.Problem));
    // without a source the size stays as it was; an empty source still sizes the legend
    if (c.HasItems && c.AddOne)
      EXPECT_EQ(legend_->Basic()->YWide(), 400);
    else if (c.HasItems)
      EXPECT_NE(legend_->Basic()->YWide(), 400);
  }
}

TEST_F(GraphicLegendTest, DrawsItsPartsWhenCalculatedAndTheNoDataMarkOtherwise) {
  AddItem(u"Sandstone");
  Calculate();
  ASSERT_TRUE(legend_->CalcOK);
  TSL_DrawOptions opt;
  opt.ClipRect = TRect{0, 0, 2100, 2970};
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  {
    // This recorder ends with its block, so the second dump holds only what the legend draws after
    // the failed calculation.
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    legend_->DrawToDevice(&dc, nullptr, page, opt, TSL_RenderSettings{});
    const std::string dump = dc.Recording().Dump();
    EXPECT_NE(dump.find("Sandstone"), std::string::npos) << dump;
  }
  // The earlier calculation succeeded, so the missing "Sandstone" below also shows that its result
  // is not drawn again once the source cannot be found.
  Options().SetSourceElementName(u"Nobody");
  Calculate();
  ASSERT_FALSE(legend_->CalcOK);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  legend_->DrawToDevice(&dc, nullptr, page, opt, TSL_RenderSettings{});
  const std::string mark = dc.Recording().Dump();
  EXPECT_EQ(mark.find("Sandstone"), std::string::npos);
  EXPECT_FALSE(mark.empty()) << "the no-data mark";
}

TEST_F(GraphicLegendTest, TextSymbolsDrawAsTextsInTheItemFont) {
  auto items = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  auto* item = static_cast<TSClass_LegendItem*>(items->AddClassToCollection(TSClass_LegendItem::StaticClassInfo()));
  auto* symbolText = static_cast<TSClass_SymbolText*>(
      item->LegendSymbols()->AddClassToCollection(TSClass_SymbolText::StaticClassInfo()));
  symbolText->SetSymbolString(u"GW");
  // The item is drawn directly, without a legend to calculate its place, so the symbol rectangle
  // is set by hand: 100 wide and 50 high.
  item->SymbolRect = TRectI{30, 20, 130, 70};
  ASSERT_TRUE(item->HasTextSymbol());
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    DrawLegendItemSymbols(&dc, nullptr, page, 1, *item, 100, 200);
    EXPECT_EQ(dc.Recording().Dump().find("GW"), std::string::npos) << "no font: no text";
  }
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  // The same call with a font as last argument. Together the two runs show that the text depends
  // on the font alone.
  DrawLegendItemSymbols(&dc, nullptr, page, 1, *item, 100, 200, font.get());
  EXPECT_NE(dc.Recording().Dump().find("GW"), std::string::npos) << dc.Recording().Dump();
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

TEST_F(GraphicLegendTest, EditorOpensOnTheOptionsAndOffersNoClipboardFormat) {
  // Any object offers to be copied unless its class says otherwise.
  TTS_ClipboardInfo info;
  // Starts with the copy option set, so the zero afterwards shows that the legend clears it and
  // not that it was never there.
  info.ClipboardInfo = ClipOption(tclpo_CopyClass);
  legend_->GetClipboardInfo(&TSClass_DrawGraphicLegend::StaticClassInfo(), info);
  EXPECT_EQ(info.ClipboardInfo, 0);
  EXPECT_EQ(info.ClassChangeMsg, 0);
  // A tree view bound to the legend selects its options first.
  TSE_MemoryTreeViewHandler view;
  // The pointers themselves are compared: the view must start on the legend's own options object,
  // not on an equal one.
  EXPECT_EQ(legend_->TreeViewUI_AddRootClassTree(&view), legend_->GraphicLegend()->LegendOptions());
}

}  // namespace
}  // namespace stavix
