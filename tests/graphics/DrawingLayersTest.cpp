/*
 * Checks layer lists: numbering, naming, sorting, visibility tables, page visibility, DXF names
 * and the store-and-load path. A list built by ListWith gets its numbers directly, so gaps and a
 * full list can be set up, while AddNewLayer is tested as the route that picks the number itself.
 * RoundTrip writes a TSClass_GraphicLayers to a memory stream and reads it into a fresh object, so
 * the tests compare loaded values and not leftovers. The three lookup tables are filled by
 * CreateVisTab, which has to run again after a layer's flags are changed directly.
 */
#include <gtest/gtest.h>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicLayers.h"

namespace stavix {
namespace {

class DrawingLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddGraphicLayerClasses();
  }

  // A layer list holding exactly the given numbers, named "L<number>".
  static StavixPtr<TSClass_Layers> ListWith(std::initializer_list<int> numbers) {
    auto layers = TS_Stavix::CreateRoot<TSClass_Layers>();
    // Clears whatever a new list starts with, so that the count equals the size of the given
    // numbers. ListWith({}) therefore gives a truly empty list.
    layers->FreeAll();
    for (int n : numbers) {
      // Goes around AddNewLayer, which would choose the first free number itself; only this way
      // can a list such as {1, 2, 4} have a gap.
      auto* l = static_cast<TSClass_Layer*>(layers->AddClassToCollection(TSClass_Layer::StaticClassInfo()));
      l->SetNumber(uint8_t(n));
      l->SetName(u"L" + IntToStr(n));
    }
    layers->CreateVisTab();
    return layers;
  }

  static StavixPtr<TSClass_GraphicLayers> RoundTrip(TSClass_GraphicLayers& g) {
    TStavixStream s;
    g.SaveStavixClassToStream(s);
    // Saving leaves the stream position behind the written data, so loading has to start again
    // from 0.
    s.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_GraphicLayers>();
    back->LoadStavixClassFromStream(s);
    return back;
  }
};

TEST_F(DrawingLayersTest, ClassIdsNameTheImplementations) {
  EXPECT_EQ(GetStavixClass(156), &TSClass_Layer::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(157), &TSClass_Layers::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(158), &TSClass_GraphicLayers::StaticClassInfo());
}

TEST_F(DrawingLayersTest, EmptyStoredListGivesOneVisibleFirstLayer) {
  auto g = TS_Stavix::CreateRoot<TSClass_GraphicLayers>();
  EXPECT_EQ(g->ActLayer(), 1);
  EXPECT_FALSE(g->UseAllLayers());
  EXPECT_EQ(g->GetUserClassName(), GetMessage(1083));
  // An empty list is stored on purpose: the loaded side must then supply layer 1 with the default
  // name, visible and shown on all pages.
  g->Layers()->FreeAll();
  auto back = RoundTrip(*g);
  TSClass_Layers* layers = back->Layers();
  ASSERT_EQ(layers->Count(), 1);
  const TSClass_Layer* l = layers->Layer(0);
  EXPECT_EQ(l->Number(), 1);
  EXPECT_EQ(l->Name(), GetMessage(1079));
  EXPECT_TRUE(l->Visible());
  EXPECT_EQ(l->PageVisibility(), TLayerPageVisibility::sslpvi_AllPages);
  EXPECT_TRUE(layers->LayerVisTab[1]);
}

TEST_F(DrawingLayersTest, StoredLayersKeepTheirValues) {
  auto g = TS_Stavix::CreateRoot<TSClass_GraphicLayers>();
  TSClass_Layer* hidden = g->Layers()->AddNewLayer(u"Hidden");
  // Zero clears every option bit, including the visible one, so the loaded layer must come back
  // hidden. Its number is 2 because a new TSClass_GraphicLayers already holds layer 1.
  hidden->SetOptions(0);
  hidden->SetPageVisibility(TLayerPageVisibility::sslpvi_LastPageOnly);
  g->SetActLayer(hidden->Number());
  g->SetUseAllLayers(true);
  auto back = RoundTrip(*g);
  ASSERT_EQ(back->Layers()->Count(), 2);
  const TSClass_Layer* l = back->Layers()->FindLayer(u"Hidden");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Number(), 2);
  EXPECT_FALSE(l->Visible());
  EXPECT_EQ(l->PageVisibility(), TLayerPageVisibility::sslpvi_LastPageOnly);
  EXPECT_EQ(back->ActLayer(), 2);
  EXPECT_TRUE(back->UseAllLayers());
  EXPECT_FALSE(back->Layers()->LayerVisTab[2]);
}

TEST_F(DrawingLayersTest, FirstFreeNumber) {
  struct Case {
    std::initializer_list<int> numbers;
    int32_t want;
  };
  // The search starts at 1 and takes the lowest gap, whatever the highest number is: {2, 3} gives
  // 1, {1, 2, 3} gives 4 and {255} gives 1.
  const Case cases[] = {{{1, 2, 4}, 3}, {{}, 1}, {{2, 3}, 1}, {{1, 2, 3}, 4}, {{255}, 1}};
  for (const Case& c : cases) EXPECT_EQ(ListWith(c.numbers)->GetFirstFree(), c.want);
  auto full = ListWith({});
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. With
  // 1 to 255 all taken the answer is 0, which is no layer number.
  for (int n = 1; n <= 255; ++n) {
    auto* l = static_cast<TSClass_Layer*>(full->AddClassToCollection(TSClass_Layer::StaticClassInfo()));
    l->SetNumber(uint8_t(n));
  }
  EXPECT_EQ(full->GetFirstFree(), 0);
}

TEST_F(DrawingLayersTest, AddNewLayerTakesTheFirstFreeNumberAndRefusesWhenNoneIsLeft) {
  auto layers = ListWith({1, 2, 4});
  TSClass_Layer* added = layers->AddNewLayer(u"A new one");
  EXPECT_EQ(added->Number(), 3);
  EXPECT_TRUE(added->Visible());
  EXPECT_TRUE(layers->LayerVisTab[3]);
  EXPECT_EQ(layers->Layer(0), added);  // sorted by name: "A new one" before "L1"

  // Four layers exist here (1, 2, 3, 4), and the 251 added ones take 5 to 255, which gives the 255
  // checked next.
  for (int n = 5; n <= 255; ++n) layers->AddNewLayer(u"N" + IntToStr(n));
  ASSERT_EQ(layers->Count(), 255);
  try {
    layers->AddNewLayer(u"One too many");
    FAIL() << "a 256th layer was added";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 60970);
    EXPECT_EQ(e.Message(), GetMessage(60970));
  }
  // The refused call must leave the list as it was, without a half-added layer under the new name.
  EXPECT_EQ(layers->Count(), 255);
  EXPECT_EQ(layers->FindLayer(u"One too many"), nullptr);
  // LayerNeeded of an existing name still answers it.
  EXPECT_EQ(layers->LayerNeeded(u"n7")->Number(), 7);
}

TEST_F(DrawingLayersTest, NamesAreFoundWithoutCaseButSortedWithCase) {
  auto layers = ListWith({});
  // Numbers follow the order of adding (beta 1, alpha 2, Alpha 3), while list positions follow the
  // names. Capital letters sort before small ones, so "Alpha" comes first, and SortID counts those
  // positions from 1.
  for (const char16_t* name : {u"beta", u"alpha", u"Alpha"}) layers->AddNewLayer(name);
  ASSERT_EQ(layers->Count(), 3);
  EXPECT_EQ(layers->Layer(0)->Name(), u"Alpha");
  EXPECT_EQ(layers->Layer(1)->Name(), u"alpha");
  EXPECT_EQ(layers->Layer(2)->Name(), u"beta");
  EXPECT_EQ(layers->Layer(0)->SortID, 1);
  EXPECT_EQ(layers->Layer(2)->SortID, 3);
  EXPECT_EQ(layers->NumberByName(u"ALPHA"), 3);  // the first in list order: "Alpha"
  EXPECT_EQ(layers->NumberByName(u"BETA"), 1);
  EXPECT_EQ(layers->NumberByName(u"gamma"), -1);
  // The 99 shows that the overload with an output argument leaves it untouched when the name is
  // missing.
  int32_t n = 99;
  EXPECT_FALSE(layers->NumberByName(u"gamma", n));
  EXPECT_EQ(n, 99);
  EXPECT_EQ(layers->NameByNumber(2), u"alpha");
  EXPECT_EQ(layers->NameByNumber(4), u"");
  EXPECT_EQ(layers->IdxByNumber(4), -1);
  EXPECT_EQ(layers->ByNumber(0), nullptr);
}

TEST_F(DrawingLayersTest, VisibilityTables) {
  auto layers = ListWith({1, 2, 3, 4});
  layers->ByNumber(2)->SetVisible(false);
  layers->ByNumber(3)->SetNoScreen(true);
  layers->ByNumber(4)->SetNoPrinter(true);
  // The setters above change only the layers; the tables are rebuilt here before they are read.
  layers->CreateVisTab();
  struct Case {
    int n;
    bool vis, screen, printer;
  };
  // Numbers without a layer (0, 5, 255) are not visible, yet the screen and printer tables say
  // true for them. The tables are independent: hidden layer 2 keeps true in both others, and layer
  // 3 loses only the screen.
  const Case cases[] = {{0, false, true, true},  {1, true, true, true},   {2, false, true, true},
                        {3, true, false, true},  {4, true, true, false},  {5, false, true, true},
                        {255, false, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(layers->LayerVisTab[size_t(c.n)], c.vis) << c.n;
    EXPECT_EQ(layers->LayerScreenTab[size_t(c.n)], c.screen) << c.n;
    EXPECT_EQ(layers->LayerPrinterTab[size_t(c.n)], c.printer) << c.n;
  }
}

TEST_F(DrawingLayersTest, MarksAndQuickSettings) {
  auto layers = ListWith({1, 2, 3});
  layers->ByNumber(1)->SetSectionObjectLayer(true);
  layers->ByNumber(2)->SetSitePlanLayer(true);
  layers->ByNumber(2)->SetQuickSetting(true);
  layers->ByNumber(3)->SetEmbeddedLayoutLayer(true);
  layers->ByNumber(3)->SetQuickSetting(true);
  EXPECT_TRUE(layers->IsSectionObjectLayer(1));
  EXPECT_FALSE(layers->IsSectionObjectLayer(2));
  EXPECT_TRUE(layers->IsSitePlanLayer(2));
  EXPECT_TRUE(layers->IsEmbeddedLayoutLayer(3));
  EXPECT_FALSE(layers->IsEmbeddedLayoutLayer(9));
  EXPECT_TRUE(layers->IsSpecialLayer(2, lo_QuickSetting));
  EXPECT_TRUE(layers->IsSpecialLayer(1, lo_Visible));
  EXPECT_FALSE(layers->IsSpecialLayer(1, 40));
  EXPECT_EQ(layers->CountQVCLayers(), 2);
  EXPECT_TRUE(layers->HasQVCLayers());
  // The value is 49: bit 0 for visible, which ListWith's layers have from the start, plus bits 4
  // and 5 from the two marks set on layer 2.
  EXPECT_EQ(layers->ByNumber(2)->Options(), 1 | (1 << 4) | (1 << 5));
}

TEST_F(DrawingLayersTest, PageVisibility) {
  using V = TLayerPageVisibility;
  struct Case {
    V v;
    int page, count;
    bool shows;
  };
  const Case cases[] = {
      {V::sslpvi_AllPages, 1, 1, true},
      {V::sslpvi_ExceptFirstLastPage, 1, 1, false},  // a one-page print hides it
      {V::sslpvi_ExceptFirstLastPage, 2, 3, true},
      {V::sslpvi_ExceptFirstLastPage, 3, 3, false},
      {V::sslpvi_ExceptFirstPage, 1, 3, false},
      {V::sslpvi_ExceptFirstPage, 3, 3, true},
      {V::sslpvi_ExceptLastPage, 3, 3, false},
      {V::sslpvi_ExceptLastPage, 1, 3, true},
      {V::sslpvi_FirstPageOnly, 1, 3, true},
      {V::sslpvi_FirstPageOnly, 2, 3, false},
      {V::sslpvi_LastPageOnly, 3, 3, true},
      {V::sslpvi_LastPageOnly, 1, 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LayerShowsOnPage(c.v, c.page, c.count), c.shows) << int(c.v) << " " << c.page << "/" << c.count;
}

TEST_F(DrawingLayersTest, DXFNames) {
  // The name has 40 characters and the result 30: the "_12" ending is kept and the front is cut to
  // 27. A long name without such an ending, like the 40 times "y", is simply cut to 30.
  const String longName = String(37, u'x') + u"_12";
  struct Case {
    String name, want;
  };
  const Case cases[] = {
      {u"Layer 1/a", u"Layer_1_a"},
      {u"B\u00C4ume", u"B\u00C4ume"},
      {u"a.b-c", u"a_b_c"},
      {longName, String(27, u'x') + u"_12"},
      {String(40, u'y'), String(30, u'y')},
  };
  auto layers = ListWith({1});
  for (const Case& c : cases) {
    layers->ByNumber(1)->SetName(c.name);
    EXPECT_EQ(layers->ByNumber(1)->DXFName(), c.want) << ToUtf8(c.name);
  }
}

TEST_F(DrawingLayersTest, GraphicLayersLayerNeeded) {
  auto g = TS_Stavix::CreateRoot<TSClass_GraphicLayers>();
  // The second argument is the visibility and the third asks for activation. The missing layer is
  // created with number 2, hidden, and becomes the active one although it is not visible.
  TSClass_Layer* frame = g->LayerNeeded(u"system print frame", false, true);
  EXPECT_EQ(frame->Number(), 2);
  EXPECT_FALSE(frame->Visible());
  EXPECT_FALSE(g->Layers()->LayerVisTab[2]);
  EXPECT_EQ(g->ActLayer(), 2);
  // Found again (letter case ignored), made visible, not activated.
  g->SetActLayer(1);
  EXPECT_EQ(g->LayerNeeded(u"SYSTEM PRINT FRAME", true, false), frame);
  EXPECT_TRUE(g->Layers()->LayerVisTab[2]);
  EXPECT_EQ(g->ActLayer(), 1);
  EXPECT_EQ(g->Layers()->Count(), 2);
}

}  // namespace
}  // namespace stavix
