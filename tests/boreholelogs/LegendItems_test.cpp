// Legend items: the typed additions of the contributing elements, the
// compaction of equal items, the column layout and the stored legend settings.
#include <gtest/gtest.h>

#include <vector>

#include "boreholelogs/TS_LegendItems.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {
namespace {

class LegendItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddLegendItemClasses();
    items_ = TS_Stavix::CreateRoot<TSClass_LegendItems>();
    legend_ = TS_Stavix::CreateRoot<TSClass_GraphicLegend>();
    line_ = TS_Stavix::CreateRoot<TSClass_Line>();
  }

  TSClass_LegendItem* AddSized(const String& text, int32_t w, int32_t h) {
    auto* item = static_cast<TSClass_LegendItem*>(items_->AddClassToCollection(TSClass_LegendItem::StaticClassInfo()));
    item->SetText(text);
    item->TextSizeX = w;
    item->TextSizeY = h;
    return item;
  }

  std::vector<String> Texts() const {
    std::vector<String> r;
    for (int i = 0; i < items_->Count(); ++i) r.push_back(items_->Item(i)->Text());
    return r;
  }

  StavixPtr<TSClass_LegendItems> items_;
  StavixPtr<TSClass_GraphicLegend> legend_;
  StavixPtr<TSClass_Line> line_;
};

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
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_GraphicLegend>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->LegendItemStructure()->SymbolWidth(), 0);
  EXPECT_EQ(back->LegendOptions()->SourceElementName(), u"Log 1");

  TSClass_LegendItem* item = AddSized(u"sand", 0, 0);
  item->AddLineLegendSymbol(*line_);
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
  const auto* symbol = items->Item(1)->LegendSymbols()->ObjectAt(0)->As<TSClass_DataSeqSymbol>();
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->XWide(), 30);
  EXPECT_EQ(symbol->YWide(), -1);
  EXPECT_NE(symbol->Symbol(), nullptr);  // the symbol definition is kept as stored
  ASSERT_EQ(items->Item(0)->LegendSymbols()->Count(), 2);
  EXPECT_TRUE(items->HasTextSymbol());
  EXPECT_TRUE(items->Item(0)->LegendSymbols()->ObjectAt(1)->Is<TSClass_Line>());
  EXPECT_EQ(items->Item(0)->LegendSymbols()->ObjectAt(0)->As<TSClass_SymbolText>()->SymbolString(), u"GW");
}

TEST_F(LegendItemsTest, ColumnLayoutPlacesItemsInRowsAndColumns) {
  struct Case {
    uint8_t Mode;
    int32_t Width;
    int Items;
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
    items_->FreeAll();
    legend_->LegendItemStructure()->SetTextAlign(c.Mode);
    for (int i = 0; i < c.Items; ++i) AddSized(u"item", 200, 40);
    int32_t sizeX = c.Width, sizeY = 0;
    items_->CalculatePositions(*legend_, sizeX, sizeY, 200, 40);
    EXPECT_EQ(sizeX, c.SizeX) << "mode " << int(c.Mode) << ", width " << c.Width;
    EXPECT_EQ(sizeY, c.SizeY) << "mode " << int(c.Mode) << ", width " << c.Width;
    if (c.Items == 0) continue;
    const TSClass_LegendItem& last = *items_->Item(c.Items - 1);
    const TRectI& s = last.SymbolRect;
    const TRectI& t = last.TextRect;
    EXPECT_EQ((std::vector<int32_t>{s.Left, s.Top, s.Right, s.Bottom}),
              (std::vector<int32_t>{c.Symbol.Left, c.Symbol.Top, c.Symbol.Right, c.Symbol.Bottom}))
        << "mode " << int(c.Mode) << ", width " << c.Width;
    EXPECT_EQ((std::vector<int32_t>{t.Left, t.Top, t.Right, t.Bottom}),
              (std::vector<int32_t>{c.Text.Left, c.Text.Top, c.Text.Right, c.Text.Bottom}))
        << "mode " << int(c.Mode) << ", width " << c.Width;
  }
}

TEST_F(LegendItemsTest, TextSymbolsSetTheSymbolSize) {
  TSClass_LegendItem* item = AddSized(u"level", 200, 40);
  item->LegendSymbols()->AddClassToCollection(TSClass_SymbolText::StaticClassInfo());
  items_->TextSymbolX = 60;
  items_->TextSymbolY = 30;
  int32_t sizeX = 1000, sizeY = 0;
  items_->CalculatePositions(*legend_, sizeX, sizeY, 200, 40);
  EXPECT_EQ(sizeX, 60 + 200 + 2 * 50 + 2 * 30);
  EXPECT_EQ(item->SymbolRect.Right - item->SymbolRect.Left, 60);
  EXPECT_EQ(item->SymbolRect.Top, 20 + 20 - 15);
}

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
  items_->Compact(u"\r\n");
  EXPECT_EQ(Texts(), (std::vector<String>{u"Clay", u"Sand, lower\r\nSand, upper"}));
  EXPECT_EQ(items_->Item(0)->ItemType(), TLegendItemType::legit_LayerMainSign);
  ASSERT_EQ(items_->Item(1)->LegendSymbols()->Count(), 1);
  const auto* outline = items_->Item(1)->LegendSymbols()->ObjectAt(0)->As<TSClass_SignOutLine>();
  ASSERT_NE(outline, nullptr);
  EXPECT_FALSE(outline->Sign()->IsEmptySign());
}

TEST_F(LegendItemsTest, ConsistencySamplesFiltersAndComponentsAddSizedSymbols) {
  TConsistencyRefs marks;
  marks[0].DrType = uint8_t('*');
  marks[0].LegendText = u"skipped";
  marks[1].DrType = uint8_t('K');
  marks[1].LegendText = u"stiff";
  items_->AddConsistencyLegendSymbol(marks, u"STAVDEF", *line_);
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
  EXPECT_FALSE(items_->HasTextSymbol());
}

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
  SetUserLanguageValue(TResourceLanguage::sstr_german);
  struct Case {
    uint8_t Type;
    int Items;
    const char16_t* Text;
  };
  const Case cases[] = {
      {9, 0, u""},  {8, 0, u""},  {5, 1, u"-"},       {1, 1, u"Groundwater level"},
      {18, 1, u"Groundwater fallen"}, {14, 1, u"Cleft water"}, {19, 1, u""},
  };
  for (const Case& c : cases) {
    items_->FreeAll();
    TSVO_GWaterPic reading;
    reading.GWType = c.Type;
    items_->AddGroundwaterLegendSymbol(reading, english[0], *line_, false);
    ASSERT_EQ(items_->Count(), c.Items) << int(c.Type);
    if (c.Items == 0) continue;
    EXPECT_EQ(items_->Item(0)->Text(), c.Text) << int(c.Type);
    EXPECT_EQ(items_->Item(0)->ItemType(), TLegendItemType::legit_Groundwater);
  }
  // The lookup leaves the process-wide language alone.
  EXPECT_EQ(UserLanguage(), TResourceLanguage::sstr_german);
  SetUserLanguageValue(saved);
}

}  // namespace
}  // namespace stavix
