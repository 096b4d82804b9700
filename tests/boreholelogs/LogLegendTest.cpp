// The legend items of the borehole log element: its layer signs (main and
// sub legend signs by the merge type), filters, and the items its neighbour
// columns hand over, compacted and joined in their fixed order.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "BoreholeLogTestSetUp.h"
#include "OnePageTestDocument.h"
#include "TestElementGroup.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LegendItems.h"
#include "boreholelogs/TS_LogSettings.h"
#include "boreholelogs/TS_LogSubLayers.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {

// A neighbour column that records the kind sets it is asked for and answers
// one item of each asked kind, named after itself.
class LegendNeighbourColumn : public TSClass_GraphicElementar {
  STAVIX_CLASS(LegendNeighbourColumn, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  // Bit k of the set stands for the item type with value k: a request of 8 is bit 3 and adds
  // "water-3" for a column named water. The request is recorded before the destination is checked,
  // so it is kept even when no list is passed.
  void LEGEND_AddItems(uint32_t ItemTypes, TS_Stavix* DestinationItems) override {
    Asked->push_back({Name, ItemTypes});
    auto* items = DestinationItems ? DestinationItems->As<TSClass_LegendItems>() : nullptr;
    if (!items) return;
    for (uint32_t k = 0; k < 8; ++k)
      if (ItemTypes & (1u << k)) {
        TLegendSign sign;
        // Different symbols keep the items apart when the list is compacted. The bases lie 100
        // apart and k stays below 8, so symbols of two neighbours cannot coincide.
        sign.SignIndex1 = SymbolBase + int32_t(k);  // a symbol of its own
        items->AddSignOutLineItem(Name + u"-" + IntToStr(int64_t(k)), TLegendItemType(k), u"SGN", sign);
      }
  }
  String Name;
  int32_t SymbolBase = 100;
  // Points to the fixture's record and is used without a null check, so it must be set before the
  // column is asked for items. AddNeighbour does that.
  std::vector<std::pair<String, uint32_t>>* Asked = nullptr;
};
STAVIX_IMPLEMENT_CLASS(LegendNeighbourColumn, TSClass_GraphicElementar)

// A group whose members are listed in order.
class LegendTestGroup : public TestElementGroup {
  STAVIX_CLASS(LegendTestGroup, TestElementGroup)
 public:
  int32_t GroupMemberCount() const override { return int32_t(Members.size()); }
  TSClass_GraphicElementar* GroupMember(int32_t Index) const override { return Members[size_t(Index)]; }
  // Plain pointers whose owners are in the fixture. The order of this list is the group order that
  // the log follows when it asks its neighbours.
  std::vector<TSClass_GraphicElementar*> Members;
};
STAVIX_IMPLEMENT_CLASS(LegendTestGroup, TestElementGroup)

// A document whose layer 1 may be the section-object layer.
class LegendTestDocument : public OnePageTestDocument {
  STAVIX_CLASS(LegendTestDocument, OnePageTestDocument)
 public:
  const TSClass_Layers* GraphicLayerList() const override { return Layers.get(); }
  StavixPtr<TSClass_Layers> Layers;
};
STAVIX_IMPLEMENT_CLASS(LegendTestDocument, OnePageTestDocument)

namespace {

TLegendSign Legend(int32_t index, const char16_t* text) {
  TLegendSign s;
  s.SignIndex1 = index;
  s.LegendText = text;
  return s;
}

// A picture with main legend signs and sub legend signs.
std::unique_ptr<TSVO_LayerPic> Picture(double hg, double lg, std::vector<TLegendSign> main,
                                       std::vector<TLegendSign> sub = {}) {
  // Each sign array comes with a counter of its filled entries. Both have to be set, as the legend
  // depends on the count and not on empty entries.
  TLayerSign sign;
  for (size_t i = 0; i < main.size(); ++i) sign.MainLegendSigns[i] = main[i];
  sign.MainLegendSignsC = int32_t(main.size());
  for (size_t i = 0; i < sub.size(); ++i) sign.SubLegendSigns[i] = sub[i];
  sign.SubLegendSignsC = int32_t(sub.size());
  return std::make_unique<TSVO_LayerPic>(hg, lg, sign, TConsistencyRefs{});
}

struct Item {
  std::string Text;
  TLegendItemType Type;
};

// A missing list gives an empty result and empty positions are skipped, so the result can be
// shorter than the list's Count.
std::vector<Item> ItemsOf(const TSClass_LegendItems* items) {
  std::vector<Item> r;
  for (int i = 0; items && i < items->Count(); ++i)
    if (const TSClass_LegendItem* it = items->Item(i)) r.push_back({ToUtf8(it->Text()), it->ItemType()});
  return r;
}

// Each text is closed by a semicolon, so one comparison checks content, order and number of items;
// an empty string means no items.
std::string Texts(const std::vector<Item>& items) {
  std::string s;
  for (const Item& i : items) s += i.Text + ";";
  return s;
}

// Builds a document with layers 1 and 2, a group in it and the log under test in layer 2. The
// members are declared from document to log, so destruction runs from the children to their
// parents. Tests fill the log's picture lists directly and read the result through Collect.
class LogLegendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareBoreholeLogTests();
    // The translation types are global and outlast a single test, so they are created just once.
    if (!TranslationTypes()) CreateTranslationTypes();
    doc_ = TS_Stavix::CreateRoot<LegendTestDocument>();
    doc_->Layers = TS_Stavix::CreateRoot<TSClass_Layers>();
    // Layers the collection may already hold are removed first, so that exactly the two numbered
    // below exist. The visibility table is built after both have their numbers.
    doc_->Layers->FreeAll();
    for (int n : {1, 2}) {
      auto* l = static_cast<TSClass_Layer*>(doc_->Layers->AddClassToCollection(TSClass_Layer::StaticClassInfo()));
      l->SetNumber(uint8_t(n));
    }
    doc_->Layers->CreateVisTab();
    group_ = TS_Stavix::CreateRuntime<LegendTestGroup>(doc_.get());
    group_->HasParams = true;
    log_ = TS_Stavix::CreateRuntime<TSClass_DrawLog>(group_.get());
    log_->SetDefaults();
    log_->Basic()->SetLayer(2);
    log_->FLayerPics = std::make_unique<TSVO_LayerPics>();
  }

  // Ownership goes to neighbours_, while the group lists the column in the order of the calls. The
  // log is not listed by itself; a test that needs it among the members adds it at the wanted
  // place.
  LegendNeighbourColumn* AddNeighbour(const char16_t* name, uint8_t kind) {
    auto n = TS_Stavix::CreateRuntime<LegendNeighbourColumn>(group_.get());
    n->Basic()->SetIdent(kind);
    n->Name = name;
    n->SymbolBase = 100 * int32_t(neighbours_.size() + 1);
    n->Asked = &asked_;
    group_->Members.push_back(n.get());
    neighbours_.push_back(std::move(n));
    return neighbours_.back().get();
  }
  // Each call calculates the legend anew and then reads it. Tests call it repeatedly after
  // changing settings, and their expected lists show that items do not pile up between calls.
  std::vector<Item> Collect() {
    log_->LEGEND_FinalCalculation();
    return ItemsOf(log_->LEGEND_GetItems());
  }

  StavixPtr<LegendTestDocument> doc_;
  StavixPtr<LegendTestGroup> group_;
  StavixPtr<TSClass_DrawLog> log_;
  std::vector<StavixPtr<LegendNeighbourColumn>> neighbours_;
  std::vector<std::pair<String, uint32_t>> asked_;
};

TEST_F(LogLegendTest, SignsUsedByManyLayersAppearOnce) {
  log_->FLayerPics->Add(Picture(0, 1, {Legend(5, u"Sand")}));
  log_->FLayerPics->Add(Picture(1, 2, {Legend(6, u"Clay")}));
  log_->FLayerPics->Add(Picture(2, 3, {Legend(5, u"Sand")}));
  const auto items = Collect();
  // Symbol 5 is used by the first and third layer but listed once. The order is by text, not by
  // depth: Clay lies below the first Sand layer and still comes first.
  EXPECT_EQ(Texts(items), "Clay;Sand;");
  for (const Item& i : items) EXPECT_EQ(i.Type, TLegendItemType::legit_LayerMainSign);
  // the base hands the list out as the generic object
  const TSClass_GraphicElementar& asBase = *log_;
  // The same list object must be returned through the base class, not a copy of it.
  EXPECT_EQ(asBase.LEGEND_GetItems(), log_->FLegendItems.get());
}

TEST_F(LogLegendTest, SubLegendSignsByTheMergeType) {
  log_->FLayerPics->Add(Picture(0, 1, {Legend(5, u"Sand")}, {Legend(20, u"silty")}));
  log_->FLayerPics->Add(Picture(1, 2, {Legend(6, u"Clay")}, {Legend(21, u"Peaty")}));
  log_->FLayerPics->Add(Picture(2, 3, {Legend(7, u"Silt")}));

  // as main signs in the first part, sorted with them
  log_->FSignMergeTRC = TLayerSignType::dlogst_nen;
  auto items = Collect();
  // The two sub signs are mixed into the alphabetical order and carry the main sign type, so their
  // origin can no longer be seen in the list.
  EXPECT_EQ(Texts(items), "Clay;Peaty;Sand;Silt;silty;");
  for (const Item& i : items) EXPECT_EQ(i.Type, TLegendItemType::legit_LayerMainSign);

  // after all main signs as vector sub-sign items of the sign table
  log_->FSignMergeTRC = TLayerSignType::dlogst_merge;
  items = Collect();
  // Here the sub signs form a block of their own behind the three main signs, sorted by text
  // within it.
  EXPECT_EQ(Texts(items), "Clay;Sand;Silt;Peaty;silty;");
  ASSERT_EQ(items.size(), 5u);
  const TSClass_LegendItems* list = log_->LEGEND_GetItems();
  // Positions 3 and 4 are the sub signs. Sorted by text, Peaty with index 21 precedes silty with
  // index 20, so the expected indices fall.
  for (int i = 3; i < 5; ++i) {
    EXPECT_EQ(items[size_t(i)].Type, TLegendItemType::legit_LayerSubSign);
    const auto* outline = list->Item(i)->LegendSymbols()->ObjectAt(0)->As<TSClass_SignOutLine>();
    ASSERT_NE(outline, nullptr);
    const TSClass_MergedSign* defs = outline->Sign()->SignDefs();
    EXPECT_EQ(defs->SignType(), FTSL_Vector);
    EXPECT_EQ(defs->HelpSign()->Index(), i == 3 ? 21 : 20);
  }

  // other merge types leave the sub signs out
  log_->FSignMergeTRC = TLayerSignType::dlogst_maincols;
  EXPECT_EQ(Texts(Collect()), "Clay;Sand;Silt;");
}

TEST_F(LogLegendTest, NeighboursAreAskedInGroupOrderAndJoinedAfterTheFilters) {
  log_->FLayerPics->Add(Picture(0, 1, {Legend(5, u"Sand")}));
  log_->LogParams()->LogGraphic()->LogSpecialElements()->LogFilters()->SetDrawFilters(true);
  log_->FWellPics = std::make_unique<TSVO_WellPics>();
  TSVO_WellPic filter(0, 0.2, 0.6, 100, 0, 0, TDrawSign(), 0, 0, 0, 0);
  filter.LegendText = u"filter";
  log_->FWellPics->Add(filter);
  AddNeighbour(u"water", SLOT_EGrundW);
  // The log itself is placed between its neighbours, which shows that the columns before and after
  // it are both asked.
  group_->Members.push_back(log_.get());
  AddNeighbour(u"text", SLOT_EText);
  AddNeighbour(u"samples", SLOT_EProben);
  AddNeighbour(u"special", SLOT_ESonder);
  const auto items = Collect();
  // Each neighbour gets three separate requests, one bit each: 8, 16 and 32 are the types 3, 4 and
  // 5. One neighbour is finished before the next is asked, and the text column receives no
  // request.
  const std::vector<std::pair<String, uint32_t>> want = {
      {u"water", 8},   {u"water", 16},   {u"water", 32},   {u"samples", 8}, {u"samples", 16},
      {u"samples", 32}, {u"special", 8}, {u"special", 16}, {u"special", 32}};
  EXPECT_EQ(asked_, want);
  // main signs, then consistency, filter, groundwater and sample items
  EXPECT_EQ(Texts(items),
            "Sand;samples-3;special-3;water-3;filter;samples-5;special-5;water-5;samples-4;special-4;water-4;");
}

TEST_F(LogLegendTest, ALogInTheSectionObjectLayerAsksNoNeighbour) {
  // SetUp put the log into layer 2, so marking that layer is enough. The assertion below confirms
  // that the log sees it, otherwise the empty request list would prove nothing.
  doc_->Layers->ByNumber(2)->SetSectionObjectLayer(true);
  ASSERT_TRUE(log_->ElementInSectionObjectLayer());
  log_->FLayerPics->Add(Picture(0, 1, {Legend(5, u"Sand")}));
  log_->FLayerPics->Add(Picture(1, 2, {Legend(5, u"Sand")}));
  AddNeighbour(u"water", SLOT_EGrundW);
  const auto items = Collect();
  EXPECT_TRUE(asked_.empty());
  // duplicates are removed without compaction
  EXPECT_EQ(Texts(items), "Sand;");
}

TEST_F(LogLegendTest, NoLayerPicturesGiveAnEmptyList) {
  log_->FLayerPics->Add(Picture(0, 1, {Legend(5, u"Sand")}));
  // The first run leaves an item in the list, so the empty results below also show that old items
  // are dropped.
  EXPECT_EQ(Collect().size(), 1u);
  log_->FLayerPics = std::make_unique<TSVO_LayerPics>();
  // Filters are switched on and present, and a neighbour is available. Without layer pictures
  // neither adds anything, and the neighbour is not even asked.
  log_->LogParams()->LogGraphic()->LogSpecialElements()->LogFilters()->SetDrawFilters(true);
  log_->FWellPics = std::make_unique<TSVO_WellPics>();
  log_->FWellPics->Add(TSVO_WellPic(0, 0.2, 0.6, 100, 0, 0, TDrawSign(), 0, 0, 0, 0));
  AddNeighbour(u"water", SLOT_EGrundW);
  EXPECT_TRUE(Collect().empty());
  EXPECT_TRUE(asked_.empty());
  // A missing picture list has to behave like an empty one.
  log_->FLayerPics.reset();
  EXPECT_TRUE(Collect().empty());
}

// Plasticity marks come after the main signs when drawn and shown in the
// legend; the first main legend sign of each component of a picture joins
// the main signs while sub-layers are drawn.
TEST_F(LogLegendTest, PlasticityMarksAndComponentSignsOfThePictures) {
  // The marks are entered as stiff, then soft, while the expected texts have soft first: they are
  // sorted by text, not by their position in the picture.
  TConsistencyRefs marks{};
  marks[0].DrType = 3;
  marks[0].LegendText = u"stiff";
  marks[1].DrType = 5;
  marks[1].LegendText = u"soft";
  auto pic = Picture(0, 1, {Legend(5, u"Sand")});
  pic->Konsistenz = marks;
  TSVO_ComponentPic component;
  component.FillSign.MainLegendSigns[0] = Legend(9, u"Peat");
  component.FillSign.MainLegendSignsC = 1;
  pic->SubPicsNeeded().Add(component);
  // A component without a legend sign must add nothing, not an item with an empty text.
  TSVO_ComponentPic unsigned_;
  pic->SubPicsNeeded().Add(unsigned_);
  // The picture is handed over here, so everything that goes through pic has to be set before this
  // line.
  log_->FLayerPics->Add(std::move(pic));

  TSClass_LogPlasticity* plasticity = log_->LogParams()->LogGraphic()->LogSpecialElements()->LogPlasticity();
  TSClass_SubLayers* subLayers = log_->LogParams()->LogLayers()->SubLayers();
  struct Case {
    bool draw, inLegend, subLayers;
    const char* want;
  };
  // Marks need both switches: drawn but not shown in the legend, or shown but not drawn, leaves
  // just Sand. In the last row the component's Peat is sorted in front of Sand, among the main
  // signs.
  const Case cases[] = {
      {true, true, false, "Sand;soft;stiff;"},
      {true, false, false, "Sand;"},
      {false, true, false, "Sand;"},
      {true, true, true, "Peat;Sand;soft;stiff;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // All three switches are written for each row, so a row does not depend on the one before it.
    plasticity->SetDrawPlasticity(c.draw);
    plasticity->SetShowInLegend(c.inLegend);
    subLayers->SetDrawSubLayers(c.subLayers);
    const auto items = Collect();
    EXPECT_EQ(Texts(items), c.want);
    // Soft and stiff are the texts of the marks and need the consistency type. Everything else,
    // including Peat from the component, has to be a main sign.
    for (const Item& i : items)
      EXPECT_EQ(i.Type, i.Text == "soft" || i.Text == "stiff" ? TLegendItemType::legit_Consistency
                                                                : TLegendItemType::legit_LayerMainSign);
  }
}

}  // namespace
}  // namespace stavix
