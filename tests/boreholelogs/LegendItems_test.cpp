// Legend items: the typed additions of the contributing elements, the
// compaction of equal items, the column layout, the stored legend settings,
// the symbols prepared from marks and readings and their drawing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boreholelogs/TS_LegendItems.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {
namespace {

// GoogleTest builds a new fixture object for each test, so changes a test makes to the items, the
// legend settings or the line do not reach the next one. What the registration calls and the
// language setters change is process-wide and does outlive a test.
class LegendItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These three calls run again before each test, in the derived fixture too, so they have to
    // tolerate being repeated within one process.
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddLegendItemClasses();
    items_ = TS_Stavix::CreateRoot<TSClass_LegendItems>();
    legend_ = TS_Stavix::CreateRoot<TSClass_GraphicLegend>();
    line_ = TS_Stavix::CreateRoot<TSClass_Line>();
  }

  // Adds an item whose text size is set by hand. CalculatePositions takes no drawing context, so
  // the layout tests can work with round numbers instead of measured fonts.
  TSClass_LegendItem* AddSized(const String& text, int32_t w, int32_t h) {
    // The static_cast is unchecked. It holds because the class info passed is that of the very
    // type cast to, so the two must be changed together.
    auto* item = static_cast<TSClass_LegendItem*>(items_->AddClassToCollection(TSClass_LegendItem::StaticClassInfo()));
    item->SetText(text);
    item->TextSizeX = w;
    item->TextSizeY = h;
    return item;
  }

  // Returns the texts in collection order, so that one comparison covers the number of items,
  // their wording and their order.
  std::vector<String> Texts() const {
    std::vector<String> r;
    for (int i = 0; i < items_->Count(); ++i) r.push_back(items_->Item(i)->Text());
    return r;
  }

  StavixPtr<TSClass_LegendItems> items_;
  StavixPtr<TSClass_GraphicLegend> legend_;
  StavixPtr<TSClass_Line> line_;
};

// Checks the defaults on an untouched legend first, then writes the settings and afterwards the
// items to streams and reads them into new roots. The defaults have to be read before the setters
// below change the same legend.
TEST_F(LegendItemsTest, SettingsHaveTheirDefaultsAndRoundTrip) {
  const TSClass_LegendOptions& o = *legend_->LegendOptions();
  EXPECT_EQ(o.ElementSpaceX(), 50);
  EXPECT_EQ(o.ElementSpaceY(), 50);
  EXPECT_EQ(o.Align(), 1);
  EXPECT_EQ(o.BorderSpaceX(), 30);
  EXPECT_EQ(o.BorderSpaceY(), 20);
  EXPECT_FALSE(o.UseFixedWidth());
  EXPECT_EQ(o.FixedWidth(), 500);
  EXPECT_EQ(legend_->LegendItemStructure()->TextAlign(), 1);
  EXPECT_EQ(legend_->LegendItemStructure()->SymbolWidth(), 100);
  EXPECT_EQ(legend_->LegendItemStructure()->SymbolHeight(), 50);
  EXPECT_EQ(legend_->LegendStartOffsetX(), -200);
  EXPECT_EQ(legend_->LegendEndOffsetX(), 200);
  EXPECT_EQ(legend_->GetUserClassName(), u"Properties");

  // A stored value wins over the default; items and symbols come back.
  legend_->LegendItemStructure()->SetSymbolWidth(0);
  legend_->LegendOptions()->SetSourceElementName(u"Log 1");
  TStavixStream s;
  legend_->SaveStavixClassToStream(s);
  // Writing leaves the position behind the data, so the stream has to be rewound before the load
  // reads from it.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_GraphicLegend>();
  back->LoadStavixClassFromStream(s);
  // Zero is the telling value here: a reader that took 0 for "nothing stored" would bring back the
  // default of 100.
  EXPECT_EQ(back->LegendItemStructure()->SymbolWidth(), 0);
  EXPECT_EQ(back->LegendOptions()->SourceElementName(), u"Log 1");

  TSClass_LegendItem* item = AddSized(u"sand", 0, 0);
  item->AddLineLegendSymbol(*line_);
  // Inserting at index 0 moves the line, which was added first, to index 1. The checks after the
  // load expect the text symbol at 0 and the line at 1, so they cover the stored order as well as
  // the types.
  auto* text = static_cast<TSClass_SymbolText*>(
      item->LegendSymbols()->InsertClassToCollection(0, TSClass_SymbolText::StaticClassInfo()));
  text->SetSymbolString(u"GW");
  TSVO_SamplePic sample;
  sample.LegendText = u"core";
  items_->AddSampleLegendSymbol(sample, u"STAVDEF", u"STAVSYM", *line_);
  TStavixStream t;
  items_->SaveStavixClassToStream(t);
  t.SetPosition(0);
  auto items = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  items->LoadStavixClassFromStream(t);
  ASSERT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Item(0)->Text(), u"sand");
  EXPECT_EQ(items->Item(1)->ItemType(), TLegendItemType::legit_Samples);
  // The symbols of one item can be of different classes, so the wanted class is asked for with As
  // and tested for null before its members are read.
  const auto* symbol = items->Item(1)->LegendSymbols()->ObjectAt(0)->As<TSClass_DataSeqSymbol>();
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->XWide(), 30);
  EXPECT_EQ(symbol->YWide(), -1);
  ASSERT_NE(symbol->Symbol(), nullptr);
  EXPECT_EQ(symbol->Symbol()->SymbolDefs()->SymbTab(), u"$Sampletypes");
  ASSERT_EQ(items->Item(0)->LegendSymbols()->Count(), 2);
  EXPECT_TRUE(items->HasTextSymbol());
  EXPECT_TRUE(items->Item(0)->LegendSymbols()->ObjectAt(1)->Is<TSClass_Line>());
  EXPECT_EQ(items->Item(0)->LegendSymbols()->ObjectAt(0)->As<TSClass_SymbolText>()->SymbolString(), u"GW");
}

// With symbol and text side by side an item is 100 + 50 + 200 = 350 wide. One column gives 350 +
// 50 + 2 * 30 = 460, two give 2 * 350 + 50 + 2 * 30 = 810. Rows are 50 high and 50 apart, so the
// second starts at 20 + 50 + 50 = 120 and two rows need 190.
TEST_F(LegendItemsTest, ColumnLayoutPlacesItemsInRowsAndColumns) {
  // Mode is the text alignment: 0 puts the text left of the symbol, 1 right of it, 2 above it and
  // 3 below it. In the stacked modes the narrower symbol is centred on the text, 30 + (200 - 100)
  // / 2 = 80, and the height is 20 + 40 + 50 + 50 + 20 = 180.
  struct Case {
    uint8_t Mode;
    int32_t Width;
    int Items;
    // The size handed back, not the one offered. With no items it is still the margins plus the
    // height of one symbol row: 2 * 30 = 60 by 20 + 50 + 20 = 90.
    int32_t SizeX, SizeY;
    TRectI Symbol, Text;  // of the last item
  };
  // Defaults: symbol 100 x 50, gaps 50, margins 30 and 20, texts 200 x 40.
  const Case cases[] = {
      {1, 1000, 1, 460, 90, {30, 20, 130, 70}, {180, 25, 380, 65}},
      {1, 900, 3, 810, 190, {30, 120, 130, 170}, {180, 125, 380, 165}},  // two columns, third item in row 1
      {1, 100, 2, 460, 190, {30, 120, 130, 170}, {180, 125, 380, 165}},  // too narrow: one column, no gap taken
      {1, 1000, 0, 60, 90, {}, {}},
      {0, 1000, 1, 460, 90, {280, 20, 380, 70}, {30, 25, 230, 65}},
      {2, 1000, 1, 310, 180, {80, 110, 180, 160}, {30, 20, 230, 60}},
      {3, 1000, 1, 310, 180, {80, 20, 180, 70}, {30, 120, 230, 160}},
  };
  for (const Case& c : cases) {
    // The collection is shared by all cases, so it is emptied first; leftover items would change
    // the number of rows and columns.
    items_->FreeAll();
    legend_->LegendItemStructure()->SetTextAlign(c.Mode);
    for (int i = 0; i < c.Items; ++i) AddSized(u"item", 200, 40);
    // sizeX works both ways: it carries the offered width in and the used width out. Offering 900
    // for three items returns 810, and offering 100 returns 460, more than was offered, because
    // one column is the least the layout uses.
    int32_t sizeX = c.Width, sizeY = 0;
    // The last two arguments repeat the text size given to AddSized. The expected rectangles hold
    // for this pair of numbers only.
    items_->CalculatePositions(*legend_, sizeX, sizeY, 200, 40);
    EXPECT_EQ(sizeX, c.SizeX) << "mode " << int(c.Mode) << ", width " << c.Width;
    EXPECT_EQ(sizeY, c.SizeY) << "mode " << int(c.Mode) << ", width " << c.Width;
    // Without items there is no last item, and the index below would be -1.
    if (c.Items == 0) continue;
    // The last item shows the fill order. Of three items in two columns, the third lands at left
    // 30 and top 120, so items run across a row before the next row starts.
    const TSClass_LegendItem& last = *items_->Item(c.Items - 1);
    const TRectI& s = last.SymbolRect;
    const TRectI& t = last.TextRect;
    // Comparing the edges as vectors makes a failure print all four numbers of both rectangles.
    EXPECT_EQ((std::vector<int32_t>{s.Left, s.Top, s.Right, s.Bottom}),
              (std::vector<int32_t>{c.Symbol.Left, c.Symbol.Top, c.Symbol.Right, c.Symbol.Bottom}))
        << "mode " << int(c.Mode) << ", width " << c.Width;
    EXPECT_EQ((std::vector<int32_t>{t.Left, t.Top, t.Right, t.Bottom}),
              (std::vector<int32_t>{c.Text.Left, c.Text.Top, c.Text.Right, c.Text.Bottom}))
        << "mode " << int(c.Mode) << ", width " << c.Width;
  }
}

// A text symbol takes its size from TextSymbolX and TextSymbolY on the collection, not from the
// 100 x 50 of the legend settings. Both are set before the layout runs, since CalculatePositions
// reads them.
TEST_F(LegendItemsTest, TextSymbolsSetTheSymbolSize) {
  TSClass_LegendItem* item = AddSized(u"level", 200, 40);
  item->LegendSymbols()->AddClassToCollection(TSClass_SymbolText::StaticClassInfo());
  items_->TextSymbolX = 60;
  items_->TextSymbolY = 30;
  int32_t sizeX = 1000, sizeY = 0;
  items_->CalculatePositions(*legend_, sizeX, sizeY, 200, 40);
  // This comes to 420, against 460 with the default symbol width of 100.
  EXPECT_EQ(sizeX, 60 + 200 + 2 * 50 + 2 * 30);
  EXPECT_EQ(item->SymbolRect.Right - item->SymbolRect.Left, 60);
  // The symbol is now lower than the text, so the text height of 40 sets the row. The symbol is
  // centred in it: its middle is at 20 + 20 = 40 and its top half of 15 higher, at 25.
  EXPECT_EQ(item->SymbolRect.Top, 20 + 20 - 15);
}

// The four items become two. The repeated "Clay" is dropped, and the two sand items, whose texts
// differ but whose signs are equal, are merged into one.
TEST_F(LegendItemsTest, CompactDropsDuplicatesSortsAndJoinsEqualSymbols) {
  TLegendSign clay;
  clay.SignIndex1 = 7;
  clay.LegendText = u"clay";
  TLegendSign sand;
  sand.SignIndex1 = 3;
  items_->AddSignOutLineItem(u"Sand, upper", TLegendItemType::legit_LayerMainSign, u"STAVDEF", sand);
  items_->AddSignOutLineItem(u"Clay", TLegendItemType::legit_LayerMainSign, u"STAVDEF", clay);
  items_->AddSignOutLineItem(u"Sand, lower", TLegendItemType::legit_LayerMainSign, u"STAVDEF", sand);
  items_->AddSignOutLineItem(u"Clay", TLegendItemType::legit_LayerMainSign, u"STAVDEF", clay);
  ASSERT_EQ(items_->Count(), 4);
  // The argument is put between the texts of merged items. "Sand, upper" was added first but comes
  // second in the joined text, so the texts are in sorted order when they are joined.
  items_->Compact(u"\r\n");
  EXPECT_EQ(Texts(), (std::vector<String>{u"Clay", u"Sand, lower\r\nSand, upper"}));
  EXPECT_EQ(items_->Item(0)->ItemType(), TLegendItemType::legit_LayerMainSign);
  // Merging joins the texts but not the symbols: the equal outlines of the two sand items leave a
  // single one.
  ASSERT_EQ(items_->Item(1)->LegendSymbols()->Count(), 1);
  const auto* outline = items_->Item(1)->LegendSymbols()->ObjectAt(0)->As<TSClass_SignOutLine>();
  ASSERT_NE(outline, nullptr);
  EXPECT_FALSE(outline->Sign()->IsEmptySign());
}

TEST_F(LegendItemsTest, ConsistencySamplesFiltersAndComponentsAddSizedSymbols) {
  // An entry adds an item according to its DrType: '*' adds none even though it has a text, and
  // entries left at their defaults add none either. Only the 'K' entry counts here.
  TConsistencyRefs marks;
  marks[0].DrType = uint8_t('*');
  marks[0].LegendText = u"skipped";
  marks[1].DrType = uint8_t('K');
  marks[1].LegendText = u"stiff";
  items_->AddConsistencyLegendSymbol(marks, u"STAVDEF", *line_);
  // A set with nothing filled in is passed to show that it adds no item; the count of 4 below
  // depends on that.
  TConsistencyRefs none;
  items_->AddConsistencyLegendSymbol(none, u"STAVDEF", *line_);

  TSVO_SamplePic sample;
  sample.LegendText = u"disturbed sample";
  items_->AddSampleLegendSymbol(sample, u"STAVDEF", u"STAVSYM", *line_);
  TSVO_WellPic filter;
  filter.LegendText = u"filter";
  items_->AddFilterLegendSymbol(filter, u"STAVDEF");
  auto outline = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  items_->AddComponentLegendSymbol(u"STAVSYM", u"gravel lens", 4, 40, 25, *outline);

  struct Expected {
    const char16_t* Text;
    TLegendItemType Type;
    int16_t XWide, YWide;
  };
  // The order is that of the calls above. A width of -1 stands for the full extent of the cell.
  // Samples and filters fix only the width, at 30 and 35, while the component passes on the 40 and
  // 25 given by its caller.
  const Expected expected[] = {
      {u"stiff", TLegendItemType::legit_Consistency, -1, -1},
      {u"disturbed sample", TLegendItemType::legit_Samples, 30, -1},
      {u"filter", TLegendItemType::legit_MeasurementPoint, 35, -1},
      {u"gravel lens", TLegendItemType::legit_LayerComponent, 40, 25},
  };
  ASSERT_EQ(items_->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const TSClass_LegendItem& item = *items_->Item(i);
    EXPECT_EQ(item.Text(), expected[i].Text);
    EXPECT_EQ(item.ItemType(), expected[i].Type) << i;
    ASSERT_EQ(item.LegendSymbols()->Count(), 1);
    const auto* symbol = item.LegendSymbols()->ObjectAt(0)->As<TSClass_DataSeqSymbol>();
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->XWide(), expected[i].XWide) << i;
    EXPECT_EQ(symbol->YWide(), expected[i].YWide) << i;
    EXPECT_EQ(symbol->GetUserClassName(), u"Symbols");
  }
  // Symbols taken from a symbol table do not count as text symbols, though each of these items has
  // a text of its own.
  EXPECT_FALSE(items_->HasTextSymbol());
}

// The choice is made at the time of the call. The same outline is passed twice: with an empty sign
// it adds a line, and after the sign is filled it adds an outline, while the line added earlier
// stays as it was.
TEST_F(LegendItemsTest, CurveSymbolsAreTheLineForAnEmptyFill) {
  auto outline = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  TSClass_LegendItem* item = AddSized(u"curve", 0, 0);
  item->AddCurveLegendSymbol(*outline);
  TLegendSign filled;
  filled.SignIndex1 = 5;
  outline->Sign()->BuildFromLegendSign(u"STAVDEF", filled);
  item->AddCurveLegendSymbol(*outline);
  ASSERT_EQ(item->LegendSymbols()->Count(), 2);
  EXPECT_TRUE(item->LegendSymbols()->ObjectAt(0)->Is<TSClass_Line>());
  EXPECT_TRUE(item->LegendSymbols()->ObjectAt(1)->Is<TSClass_SignOutLine>());
}

TEST_F(LegendItemsTest, GroundwaterTextsComeFromTheTableSetLanguage) {
  CreateTranslationTypes();
  std::vector<uint16_t> english;
  TranslationTypes()->PrepareSearchIDs(TResourceLanguage::sstr_english, english);
  ASSERT_FALSE(english.empty());
  const TResourceLanguage saved = UserLanguage();
  // The user language is set to differ from that of the table set. The English texts expected
  // below can then only come from the set's language.
  SetUserLanguageValue(TResourceLanguage::sstr_german);
  struct Case {
    uint8_t Type;
    int Items;
    const char16_t* Text;
  };
  // Types 9 and 8 add no item at all, whereas type 19 adds an item with an empty text. The Items
  // column keeps these two outcomes apart.
  const Case cases[] = {
      {9, 0, u""},  {8, 0, u""},  {5, 1, u"-"},       {0, 1, u"Groundwater level"},
      // a level struck while drilling is named as struck
      {1, 1, u"Groundwater struck"}, {16, 1, u"Groundwater struck"},
      {18, 1, u"Groundwater fallen"}, {14, 1, u"Cleft water"}, {19, 1, u""},
  };
  for (const Case& c : cases) {
    items_->FreeAll();
    TSVO_GWaterPic reading;
    reading.GWType = c.Type;
    // The ID of the table set is what selects the language; english[0] is the first ID found for
    // English.
    items_->AddGroundwaterLegendSymbol(reading, english[0], *line_, false);
    ASSERT_EQ(items_->Count(), c.Items) << int(c.Type);
    if (c.Items == 0) continue;
    EXPECT_EQ(items_->Item(0)->Text(), c.Text) << int(c.Type);
    EXPECT_EQ(items_->Item(0)->ItemType(), TLegendItemType::legit_Groundwater);
  }
  // A set of a language the catalogue has no text in (the German set; the
  // groundwater texts are English only) still names the reading.
  std::vector<uint16_t> german;
  TranslationTypes()->PrepareSearchIDs(TResourceLanguage::sstr_german, german);
  ASSERT_FALSE(german.empty());
  // Guards the premise of the next check: if the catalogue gained a German text here, the English
  // fallback would no longer be what is tested.
  ASSERT_TRUE(GetMessageInLanguage(2702, TResourceLanguage::sstr_german).empty());
  items_->FreeAll();
  TSVO_GWaterPic risen;
  risen.GWType = 3;
  items_->AddGroundwaterLegendSymbol(risen, german[0], *line_, false);
  ASSERT_EQ(items_->Count(), 1);
  EXPECT_EQ(items_->Item(0)->Text(), u"Groundwater risen");
  // The lookup leaves the process-wide language alone.
  EXPECT_EQ(UserLanguage(), TResourceLanguage::sstr_german);
  SetUserLanguageValue(saved);
}

// ----------------------------------------------------------------------------- symbols

// The definition of the first symbol of an item.
const TSClass_GraphicSymbol& FirstSymbol(const TSClass_LegendItem& item) {
  // The item's first symbol has to be a TSClass_DataSeqSymbol, because the result of As is
  // dereferenced at once. The reference points into the item and is good only as long as the item
  // is.
  return *item.LegendSymbols()->ObjectAt(0)->As<TSClass_DataSeqSymbol>()->Symbol();
}

// Follows the table name, index, fill and line colour from each input into the prepared symbol.
// The values are distinct markers, so a mix-up between sources would show.
TEST_F(LegendItemsTest, MarksReadingsFiltersAndComponentsPrepareTheirSymbols) {
  // The line is the colour source for the marks and the groundwater reading. The filter call is
  // given no line and keeps colour 0, and the component takes the 0x00FF00 of its outline.
  line_->SetColor(0x123456);
  TDrawSign fill;
  fill.MainSign[0] = {7, 1};
  fill.MainSignC = 1;
  TConsistencyRefs marks;
  marks[0].DrType = 43;
  marks[0].FillSign = fill;
  marks[0].LegendText = u"soft";
  // This entry has neither text nor fill, yet it still gets an item: the type alone decides.
  marks[1].DrType = uint8_t('K');
  items_->AddConsistencyLegendSymbol(marks, u"NEN", *line_);
  TSVO_WellPic filter;
  filter.FillSign = fill;
  items_->AddFilterLegendSymbol(filter, u"FILTERS");
  auto outline = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  outline->OutLine()->SetColor(0x00FF00);
  items_->AddComponentLegendSymbol(u"STAVSYM", u"gravel lens", 4, 40, 25, *outline);
  TSVO_GWaterPic reading;
  reading.GWType = 1;
  items_->AddGroundwaterLegendSymbol(reading, 0, *line_, false);

  struct Expected {
    const char16_t* Tab;
    uint16_t Index;
    const char16_t* SignTab;  // nullptr: not checked
    uint16_t MainSign;
    int32_t LineColor;
  };
  // For marks the DrType itself becomes the symbol index, 43 or the code of 'K'. The groundwater
  // index is looked up instead, so type 1 gives 2.
  const Expected expected[] = {
      {u"$Consistency", 43, u"NEN", 7, 0x123456},
      {u"$Consistency", uint16_t('K'), nullptr, 0, 0x123456},
      {u"$Sampletypes", 0, u"FILTERS", 7, 0},
      {u"STAVSYM", 4, nullptr, 0, 0x00FF00},
      {u"$Groundwater", 2, nullptr, 0, 0x123456},  // row of (standard 0, type 1)
  };
  ASSERT_EQ(items_->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const TSClass_GraphicSymbol& s = FirstSymbol(*items_->Item(i));
    const Expected& e = expected[i];
    EXPECT_EQ(s.SymbolDefs()->SymbTab(), e.Tab) << i;
    EXPECT_EQ(s.SymbolDefs()->Index(), e.Index) << i;
    EXPECT_EQ(s.SignOutLine()->OutLine()->Color(), e.LineColor) << i;
    if (e.SignTab) {
      EXPECT_EQ(s.SignOutLine()->Sign()->SignDefs()->SignTab(), e.SignTab) << i;
      // MainSign counts from 1 here, so MainSign(1) is the entry filled through MainSign[0] above.
      EXPECT_EQ(s.SignOutLine()->Sign()->SignDefs()->MainSign(1)->Index(), e.MainSign) << i;
    }
  }
  EXPECT_EQ(items_->Item(0)->Text(), u"soft");
}

// A match needs both the table and the number. Index 4 is stored under "StavSym", so it is found
// as "STAVSYM" and "stavsym" but not under "OTHER", and index 5 is not found under the right
// table.
TEST_F(LegendItemsTest, HasSymbolComparesTableIgnoringCaseAndNumber) {
  auto outline = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  TLegendSign sand;
  sand.SignIndex1 = 3;
  items_->AddSignOutLineItem(u"sand", TLegendItemType::legit_LayerMainSign, u"STAVDEF", sand);  // skipped
  items_->AddComponentLegendSymbol(u"StavSym", u"lens", 4, 40, 25, *outline);
  items_->AddComponentLegendSymbol(u"", u"no table", 9, 40, 25, *outline);
  TConsistencyRefs marks;
  marks[0].DrType = uint8_t('K');
  items_->AddConsistencyLegendSymbol(marks, u"NEN", *line_);
  struct Case {
    const char16_t* Tab;
    uint16_t Index;
    bool Found;
  };
  const Case cases[] = {
      {u"STAVSYM", 4, true}, {u"stavsym", 4, true}, {u"STAVSYM", 5, false}, {u"OTHER", 4, false},
      {u"", 9, true},        {u"", 4, false},       {u"$consistency", uint16_t('K'), true},
  };
  // One search object serves all cases, so both fields are set each time round; otherwise a value
  // of the previous case would remain.
  auto search = TS_Stavix::CreateRoot<TSClass_SingleSymbol>();
  for (const Case& c : cases) {
    search->SetSymbTab(c.Tab);
    search->SetIndex(c.Index);
    EXPECT_EQ(items_->HasSymbol(*search), c.Found) << ToUtf8(c.Tab) << " " << c.Index;
  }
  // The search still holds the last case, which the whole collection does contain. Item 0 has only
  // an outline, so its own list does not match.
  EXPECT_FALSE(items_->Item(0)->LegendSymbols()->HasSymbol(*search));
}

// Symbols drawn with a symbol registry whose standard library is a filled square.
class LegendSymbolDrawTest : public LegendItemsTest {
 protected:
  // The base SetUp runs first because it registers the classes and creates the items. The library
  // file is written before the symbol registry is created on its directory.
  void SetUp() override {
    LegendItemsTest::SetUp();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    CreateStylePalettes();
    // The process ID and the test name keep the directories apart when tests run in parallel.
    dir_ = std::filesystem::temp_directory_path() / ("stavix-legend-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
    int32_t row = 0;
    lib->CreateFromASCII({u"[Square#1]", u"FullRectangle=0,0,100,100"}, row);
    lib->SetDescriptor(kStandardSymbolLib);
    lib->SaveStavixClassToFile((dir_ / "STAVDEF.SYM").string());
    CreateSymbolRegistry(FromUtf8(dir_.string() + "/"));
  }
  // Undoes SetUp in reverse order, and the directory goes last, after the registry that was
  // created on it.
  void TearDown() override {
    FreeSymbolRegistry();
    FreeStylePalettes();
    std::filesystem::remove_all(dir_);
  }
  // The item's symbols drawn for a legend block at (100, 200).
  static std::string DrawItem(const TSClass_LegendItem& item) {
    // The recording turns the drawing calls into text, so two ways of drawing can be compared as
    // strings without any pixels.
    gfx::RecordingDC dc(TRect{0, 0, 6000, 6000});
    DrawLegendItemSymbols(&dc, nullptr, page_, 1, item, 100, 200);
    return dc.Recording().Dump();
  }

  std::filesystem::path dir_;
  // Static because DrawItem is static and needs it without a fixture object.
  static inline const TWO_System page_ = TWO_System::CreatePage(2100, 2970);
};

TEST_F(LegendSymbolDrawTest, PreparedGroundwaterSymbolDrawsCentredInItsCell) {
  TSVO_GWaterPic reading;
  reading.GWType = 1;
  items_->AddGroundwaterLegendSymbol(reading, 0, *line_, false);
  TSClass_LegendItem& item = *items_->Item(0);
  // The cell is normally the result of the layout; setting it by hand keeps this test independent
  // of CalculatePositions.
  item.SymbolRect = TRectI{30, 20, 130, 70};
  const std::string drawn = DrawItem(item);
  // Without this check the comparison below would also pass if both recordings were empty.
  EXPECT_FALSE(drawn.empty());

  // The same as the symbol drawn by itself over the whole cell (size -1).
  auto direct = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
  direct->AssignClass(&FirstSymbol(item));
  gfx::RecordingDC dc(TRect{0, 0, 6000, 6000});
  // The cell is relative to the legend block: 100 + 30 = 130 and 200 + 20 = 220. Its size is 130 -
  // 30 = 100 by 70 - 20 = 50.
  direct->DrawSymbolToWorld(&dc, nullptr, page_, 1, 130, 220, 100, 50);
  EXPECT_EQ(drawn, dc.Recording().Dump());

  // Drawing leaves the item as it is.
  auto before = TS_Stavix::CreateRoot<TSClass_LegendItem>();
  // The copy is taken before the item is drawn again, so any change the drawing made to the item
  // would show up in the comparison.
  before->AssignClass(&item);
  DrawItem(item);
  EXPECT_TRUE(item.Compare_ClassIdenticalWith(before.get()));
}

TEST_F(LegendSymbolDrawTest, SizedSymbolsOutlinesAndLinesDrawInTheCell) {
  auto outline = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  items_->AddComponentLegendSymbol(kStandardSymbolLib, u"square", 1, 40, 20, *outline);
  TSClass_LegendItem& item = *items_->Item(0);
  item.SymbolRect = TRectI{30, 20, 130, 70};
  auto direct = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
  direct->AssignClass(&FirstSymbol(item));
  gfx::RecordingDC dc(TRect{0, 0, 6000, 6000});
  // The middle of the cell is at 100 + 80 = 180 and 200 + 45 = 245. A 40 x 20 symbol centred there
  // starts at 180 - 20 = 160 and 245 - 10 = 235.
  direct->DrawSymbolToWorld(&dc, nullptr, page_, 1, 160, 235, 40, 20);  // centre (180, 245)
  EXPECT_FALSE(dc.Recording().Dump().empty());
  EXPECT_EQ(DrawItem(item), dc.Recording().Dump());

  // A line runs through the middle of the cell; a text symbol draws nothing here.
  auto lines = TS_Stavix::CreateRoot<TSClass_LegendItem>();
  lines->AddLineLegendSymbol(*line_);
  lines->LegendSymbols()->AddClassToCollection(TSClass_SymbolText::StaticClassInfo());
  lines->SymbolRect = TRectI{30, 20, 130, 70};
  gfx::RecordingDC lineDc(TRect{0, 0, 6000, 6000});
  // The line spans the cell from 100 + 30 = 130 to 100 + 130 = 230 at the middle height of 245.
  // Because the recordings must be equal, anything drawn for the text symbol would make the test
  // fail.
  line_->DrawWorld(&lineDc, nullptr, page_, 1, 130, 245, 230, 245);
  EXPECT_EQ(DrawItem(*lines), lineDc.Recording().Dump());
}

}  // namespace
}  // namespace stavix
