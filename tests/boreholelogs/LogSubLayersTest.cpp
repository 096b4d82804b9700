// Sub-layer schemes of the borehole log: defaults of every scheme, the
// scheme of an object type, the selectors of the active scheme, the
// editor's scheme list, and what survives the binary stream and class XML.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "SettingsRoundTrip.h"
#include "boreholelogs/TS_LogSubLayers.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {
namespace {

using T = TSubLayerConfigType;

// Checks the sub-layer schemes of the borehole log by building a TSClass_SubLayers root in nearly
// every test and reading it back through its public accessors. The root holds one object per
// scheme and a config type that selects which of them the selectors, the editor list and the tree
// view use. Tests therefore set the config type first and then compare values or node pointers
// with what the matching scheme object holds. The last two tests send the root through the
// round-trip helpers and compare the copy with the original's settings or with the defaults. The
// fixture has no members of its own, so the tests share only the process-wide language and class
// registration made in SetUp.
class LogSubLayersTest : public ::testing::Test {
 protected:
  // gtest runs this before each test, so these calls repeat within one process. The language has
  // to be English because several tests compare user class names such as "Show areas" literally.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddLogSubLayersClasses();
  }
};

// Looks each id up in the registry and compares addresses, so a class registered under a
// neighbour's id fails even if the two classes look alike. The ids are written out as literals on
// purpose: a changed id in the class code shows up here instead of being followed silently.
TEST_F(LogSubLayersTest, ClassesAreRegisteredUnderTheirIds) {
  const struct {
    uint16_t id;
    // Held by reference because the check below takes its address; a copied class info would have
    // an address of its own and never match the registered one.
    const TS_ClassInfo& cls;
  } rows[] = {
      {184, TSClass_LayerBorders::StaticClassInfo()},
      {186, TSClass_LayerSignLevel::StaticClassInfo()},
      {193, TSClass_SubLayers::StaticClassInfo()},
      {233, TSClass_SubLayersDORA::StaticClassInfo()},
      {234, TSClass_SubLayersDORALayers::StaticClassInfo()},
      {235, TSClass_SubLayersDORASymbols::StaticClassInfo()},
      {237, TSClass_SubLayersZORIDOParams::StaticClassInfo()},
      {238, TSClass_SubLayersZORIDOLines::StaticClassInfo()},
      {239, TSClass_SubLayersZORIDO::StaticClassInfo()},
      {273, TSClass_SubLayersG1Layers::StaticClassInfo()},
      {274, TSClass_SubLayersG1::StaticClassInfo()},
      {591, TSClass_SubLayersG3::StaticClassInfo()},
      {592, TSClass_SubLayersG3Layers::StaticClassInfo()},
      {605, TSClass_SubLayersG1Interbedding::StaticClassInfo()},
      {606, TSClass_SubLayersG1InterbeddingParams::StaticClassInfo()},
      {607, TSClass_SubLayersG1InterbeddingLines::StaticClassInfo()},
      {608, TSClass_SubLayersR1::StaticClassInfo()},
      {609, TSClass_SubLayersR1Layers::StaticClassInfo()},
      {627, TSClass_SubLayersZ1Symbols::StaticClassInfo()},
      {628, TSClass_SubLayersZ1Layers::StaticClassInfo()},
      {629, TSClass_SubLayersZ1::StaticClassInfo()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(GetStavixClass(r.id), &r.cls);
  }
}

// Reads a fresh root without setting anything, so each expected value is a default. The
// missing-items test further down relies on two of the same values, 80 for the DORA symbol offset
// and 1 for the Z1 boundary style.
TEST_F(LogSubLayersTest, NewSchemesHaveTheirDefaults) {
  auto s = TS_Stavix::CreateRoot<TSClass_SubLayers>();
  EXPECT_FALSE(s->DrawSubLayers());
  EXPECT_EQ(s->ConfigType(), T::slcft_empty);
  EXPECT_EQ(s->GetUserClassName(), u"Interbedding / Components");

  // Symbols: 40 by 40, DORA 80 right of the middle, Z1 in the middle, first
  // main sign 1 with transparent colours.
  for (TSClass_SubLayerSymbolSettings* sym :
       {static_cast<TSClass_SubLayerSymbolSettings*>(s->SubLayersDORA()->SubLayersDORASymbols()),
        static_cast<TSClass_SubLayerSymbolSettings*>(s->SubLayersZ1()->SubLayersZ1Symbols())}) {
    // The two symbol classes are different types, so the list above casts both to their common
    // base; only what they share is checked in the loop, and the differing offsets follow after
    // it.
    EXPECT_TRUE(sym->DrawSymbols());
    EXPECT_EQ(sym->XWide(), 40);
    EXPECT_EQ(sym->YWide(), 40);
    EXPECT_EQ(sym->GetUserClassName(), u"Show symbols");
    TSClass_GraphicSign* sign = sym->SymbolSignOutLine()->Sign();
    // An assertion that ends the test here, since the next lines dereference the sign.
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->SignDefs()->MainSign(1)->Index(), 1);
    EXPECT_TRUE(sign->Colors()->Transparent());
  }
  EXPECT_EQ(s->SubLayersDORA()->SubLayersDORASymbols()->XOffset(), 80);
  EXPECT_EQ(s->SubLayersZ1()->SubLayersZ1Symbols()->XOffset(), 0);

  // Areas: drawn, no offset, border styles per scheme.
  const struct {
    // A base class pointer lets one loop check the areas of all five schemes that have one; ZORIDO
    // has none and is checked separately below.
    TSClass_SubLayerAreaSettings* area;
    // Expected line styles. They differ by scheme: G1 draws the sides (1) and not the boundaries
    // (0), DORA and Z1 the reverse, G3 and R1 neither.
    uint8_t sides, boundaries;
  } areas[] = {
      {s->SubLayersDORA()->SubLayersDORALayers(), 0, 1},
      {s->SubLayersG1()->SubLayersG1Layers(), 1, 0},
      {s->SubLayersG3()->SubLayersG3Layers(), 0, 0},
      {s->SubLayersR1()->SubLayersR1Layers(), 0, 0},
      {s->SubLayersZ1()->SubLayersZ1Layers(), 0, 1},
  };
  for (const auto& a : areas) {
    SCOPED_TRACE(ToUtf8(a.area->ClassName()));
    EXPECT_TRUE(a.area->DrawLayers());
    EXPECT_EQ(a.area->XOffset(), 0);
    EXPECT_EQ(a.area->LayerBorders()->Sides()->Style(), a.sides);
    EXPECT_EQ(a.area->LayerBorders()->Boundaries()->Style(), a.boundaries);
    EXPECT_EQ(a.area->LayerSignLevel()->LevelType(), TSignLevelType::dlogsl_unique);
    EXPECT_EQ(a.area->GetUserClassName(), u"Show areas");
  }

  // Interbedding parameters and lines.
  const TSClass_SubLayersZORIDO* z = s->SubLayersZORIDO();
  EXPECT_EQ(z->SubLayersZORIDOParams()->MaxAnzahl(), 3);
  EXPECT_EQ(z->SubLayersZORIDOParams()->MinProzent(), 10);
  EXPECT_EQ(z->SubLayersZORIDOParams()->MinBlockHeight(), 200);
  EXPECT_EQ(z->SubLayersZORIDOLines()->Wechselfolge()->Style(), 3);
  EXPECT_EQ(z->SubLayersZORIDOLines()->Abfolge()->Style(), 0);
  EXPECT_EQ(z->SubLayersZORIDOLines()->Mischgestein()->Style(), 3);
  EXPECT_EQ(z->GetUserClassName(), u"Configuration");
  const TSClass_SubLayersG1Interbedding* g1 = s->SubLayersG1()->SubLayersG1Interbedding();
  EXPECT_EQ(g1->SubLayersG1InterbeddingParams()->MaxAnzahl(), 3);
  EXPECT_EQ(g1->SubLayersG1InterbeddingParams()->MinBlockHeight(), 200);
  EXPECT_EQ(g1->SubLayersG1InterbeddingLines()->Wechselfolge()->Style(), 3);
  EXPECT_EQ(g1->GetUserClassName(), u"Interbedding");
  EXPECT_EQ(g1->SubLayersG1InterbeddingLines()->GetUserClassName(), u"Line types");

  // A layer border on its own draws both lines solid.
  auto borders = TS_Stavix::CreateRoot<TSClass_LayerBorders>();
  // None of the five areas above has both styles at 1, so the schemes set their own border
  // defaults over those of the class. A change to the class default must not leak into them.
  EXPECT_EQ(borders->Boundaries()->Style(), 1);
  EXPECT_EQ(borders->Sides()->Style(), 1);
  EXPECT_EQ(borders->GetUserClassName(), u"Outline");
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_LayerSignLevel>()->GetUserClassName(), u"Fill calculation");
}

// GetConfigTypeByDesc does two things, and both are checked: it returns the scheme for an object
// type and also stores it as the active one.
TEST_F(LogSubLayersTest, ObjectTypeSelectsTheScheme) {
  const struct {
    // The whole name has to match: "ABDBHLUGX" merely starts with a known name and gives
    // slcft_empty. Letter case does not count, as "abdbsep3" here and "ABDBSEP3" in the scheme
    // list test lead to the same scheme.
    const char16_t* desc;
    T config;
  } cases[] = {
      {u"ABDBHLUG", T::slcft_dora},   {u"adivovu", T::slcft_dora},    {u"BOZORIDO", T::slcft_zorido},
      {u"G1BORLOG", T::slcft_g1},     {u"G3BORLOG", T::slcft_g3},     {u"MEBORLOG", T::slcft_me},
      {u"R1BORLOG", T::slcft_r1},     {u"Z1BORLOG", T::slcft_z1},     {u"YEMENOBJ", T::slcft_jemen},
      {u"ENISOBOR", T::slcft_ENISO},  {u"OENB4400", T::slcft_OENB4400}, {u"abdbsep3", T::slcft_sep3},
      {u"GSANHA", T::slcft_sep3},     {u"", T::slcft_empty},          {u"BOHRUNG", T::slcft_empty},
      {u"ABDBHLUGX", T::slcft_empty},
  };
  auto s = TS_Stavix::CreateRoot<TSClass_SubLayers>();
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.desc));
    // Starts each case from a scheme that is not empty, so an unknown name is seen to reset the
    // active scheme to slcft_empty rather than leave the old one standing.
    s->SetConfigType(T::slcft_g1);
    EXPECT_EQ(s->GetConfigTypeByDesc(c.desc), c.config);
    EXPECT_EQ(s->ConfigType(), c.config);
  }
}

// Several config types share a scheme object: slcft_me reads G3, while jemen, ENISO, sep3 and
// OENB4400 read Z1. DrawSubLayers stays at its default false throughout, so the selectors do not
// depend on that switch.
TEST_F(LogSubLayersTest, SelectorsReadTheActiveScheme) {
  auto s = TS_Stavix::CreateRoot<TSClass_SubLayers>();
  // Distinct values per scheme show which one a selector reads.
  s->SubLayersDORA()->SubLayersDORALayers()->SetXOffset(11);
  s->SubLayersG1()->SubLayersG1Layers()->SetXOffset(12);
  s->SubLayersG3()->SubLayersG3Layers()->SetXOffset(13);
  s->SubLayersR1()->SubLayersR1Layers()->SetXOffset(14);
  s->SubLayersZ1()->SubLayersZ1Layers()->SetXOffset(15);
  s->SubLayersZ1()->SubLayersZ1Symbols()->SetXWide(25);
  // Switches only the drawing off. R1 must then report false for DrawAreaComponents but still give
  // its offset 14 and its borders.
  s->SubLayersR1()->SubLayersR1Layers()->SetDrawLayers(false);
  const struct {
    T config;
    // Expected drawing flag, which is not the same as having an area: R1 has one that is not
    // drawn.
    bool area;
    int32_t areaX;
    bool symbols;
    int32_t symX, symW;
  } cases[] = {
      {T::slcft_empty, false, 0, false, 0, 0},  {T::slcft_zorido, false, 0, false, 0, 0},
      {T::slcft_dora, true, 11, true, 80, 40},  {T::slcft_g1, true, 12, false, 0, 0},
      {T::slcft_g3, true, 13, false, 0, 0},     {T::slcft_me, true, 13, false, 0, 0},
      {T::slcft_r1, false, 14, false, 0, 0},    {T::slcft_z1, true, 15, true, 0, 25},
      {T::slcft_jemen, true, 15, true, 0, 25},  {T::slcft_ENISO, true, 15, true, 0, 25},
      {T::slcft_sep3, true, 15, true, 0, 25},   {T::slcft_OENB4400, true, 15, true, 0, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.config));
    s->SetConfigType(c.config);
    // Derived from the config type and not from c.area, because R1 still returns its borders with
    // drawing switched off. Only the empty and ZORIDO types have no area and return null.
    const bool hasArea = c.config != T::slcft_empty && c.config != T::slcft_zorido;
    EXPECT_EQ(s->DrawAreaComponents(), c.area);
    EXPECT_EQ(s->AreaXOffset(), c.areaX);
    EXPECT_EQ(s->AreaLayerBorders() != nullptr, hasArea);
    EXPECT_EQ(s->DrawSymbolComponents(), c.symbols);
    EXPECT_EQ(s->SymbolSignOutLine() != nullptr, c.symbols);
    EXPECT_EQ(s->SymbolXOffset(), c.symX);
    EXPECT_EQ(s->SymbolXWide(), c.symW);
    // Only the width of the Z1 symbols was changed, to 25, so the height stays at the default 40
    // for DORA and Z1 alike. A scheme without symbols gives 0.
    EXPECT_EQ(s->SymbolYWide(), c.symbols ? 40 : 0);
  }
}

// Vectors of pointers are compared, so both the identity and the order of the child nodes count:
// symbols come before layers.
TEST_F(LogSubLayersTest, EditorShowsTheChildrenOfTheActiveScheme) {
  auto s = TS_Stavix::CreateRoot<TSClass_SubLayers>();
  s->SetConfigType(T::slcft_g1);
  // DrawSubLayers is still false here. The G1 interbedding is listed regardless, while the areas
  // and symbols of a scheme appear only once the switch is on, as the DORA steps show.
  EXPECT_EQ(s->EditorChildNodes(),
            std::vector<TS_Stavix*>{s->SubLayersG1()->SubLayersG1Interbedding()});
  s->SetConfigType(T::slcft_dora);
  EXPECT_TRUE(s->EditorChildNodes().empty());
  s->SetDrawSubLayers(true);
  EXPECT_EQ(s->EditorChildNodes(), (std::vector<TS_Stavix*>{s->SubLayersDORA()->SubLayersDORASymbols(),
                                                             s->SubLayersDORA()->SubLayersDORALayers()}));
  s->SetConfigType(T::slcft_zorido);
  EXPECT_EQ(s->EditorChildNodes(), std::vector<TS_Stavix*>{s->SubLayersZORIDO()});
  s->SetConfigType(T::slcft_g1);
  EXPECT_EQ(s->EditorChildNodes(), (std::vector<TS_Stavix*>{s->SubLayersG1()->SubLayersG1Interbedding(),
                                                             s->SubLayersG1()->SubLayersG1Layers()}));
  TSClass_SubLayersZ1Symbols* symbols = s->SubLayersZ1()->SubLayersZ1Symbols();
  EXPECT_EQ(symbols->EditorChildNodes(), std::vector<TS_Stavix*>{symbols->SymbolSignOutLine()});
}

// The tree view of the sub-layer schemes shows the active scheme's parts,
// and a symbol scheme its fill and outline.
TEST_F(LogSubLayersTest, TheTreeViewShowsTheActiveSchemeAndTheSymbolOutline) {
  using Nodes = std::vector<TS_Stavix*>;
  struct Case {
    T type;
    bool draw;
    // A function rather than a finished list, because each case builds its own root and the
    // expected node pointers exist only after that.
    std::function<Nodes(TSClass_SubLayers&)> shown;
  };
  const Case cases[] = {
      {T::slcft_empty, true, [](TSClass_SubLayers&) { return Nodes{}; }},
      {T::slcft_dora, false, [](TSClass_SubLayers&) { return Nodes{}; }},
      {T::slcft_dora, true,
       [](TSClass_SubLayers& s) {
         return Nodes{s.SubLayersDORA()->SubLayersDORASymbols(), s.SubLayersDORA()->SubLayersDORALayers()};
       }},
      {T::slcft_zorido, true, [](TSClass_SubLayers& s) { return Nodes{s.SubLayersZORIDO()}; }},
      {T::slcft_g1, false, [](TSClass_SubLayers& s) { return Nodes{s.SubLayersG1()->SubLayersG1Interbedding()}; }},
      {T::slcft_me, true, [](TSClass_SubLayers& s) { return Nodes{s.SubLayersG3()->SubLayersG3Layers()}; }},
      {T::slcft_r1, true, [](TSClass_SubLayers& s) { return Nodes{s.SubLayersR1()->SubLayersR1Layers()}; }},
      {T::slcft_sep3, true,
       [](TSClass_SubLayers& s) {
         return Nodes{s.SubLayersZ1()->SubLayersZ1Symbols(), s.SubLayersZ1()->SubLayersZ1Layers()};
       }},
  };
  for (const Case& c : cases) {
    // Packs both inputs into one number for the failure message: the last digit is the draw flag,
    // the digits before it the config type. A type with value 3 and drawing on would read 31.
    SCOPED_TRACE(int(c.type) * 10 + int(c.draw));
    auto s = TS_Stavix::CreateRoot<TSClass_SubLayers>();
    s->SetConfigType(c.type);
    s->SetDrawSubLayers(c.draw);
    TSE_MemoryTreeViewHandler view;
    s->TreeViewUI_AddRootClassTree(&view);
    // The root object itself must be the single top node; its children, read below through
    // FirstChild, are the parts under test.
    ASSERT_EQ(view.Root.Children.size(), 1u);
    Nodes shown;
    // Collects the objects behind the nodes in display order, so the comparison also fails when
    // parts are swapped.
    for (const auto& child : view.Root.FirstChild()->Children) shown.push_back(child->Data);
    EXPECT_EQ(shown, c.shown(*s));
  }
  // each symbol scheme shows only its fill and outline
  auto s = TS_Stavix::CreateRoot<TSClass_SubLayers>();
  for (TSClass_SubLayerSymbolSettings* symbols : {static_cast<TSClass_SubLayerSymbolSettings*>(
                                                      s->SubLayersDORA()->SubLayersDORASymbols()),
                                                  static_cast<TSClass_SubLayerSymbolSettings*>(
                                                      s->SubLayersZ1()->SubLayersZ1Symbols())}) {
    // A new view for each symbol scheme, so that the count of one top node is not upset by the
    // tree added before.
    TSE_MemoryTreeViewHandler view;
    symbols->TreeViewUI_AddRootClassTree(&view);
    ASSERT_EQ(view.Root.Children.size(), 1u);
    const TSE_TreeNode* node = view.Root.FirstChild();
    ASSERT_EQ(node->Children.size(), 1u);
    EXPECT_EQ(node->Children[0]->Data, symbols->SymbolSignOutLine());
  }
}

TEST_F(LogSubLayersTest, SchemeListNamesTheObjectTypesOfTheLibrary) {
  auto s = TS_Stavix::CreateRoot<TSClass_SubLayers>();
  std::vector<String> list;
  EXPECT_EQ(s->GetConfigTypeList(list, nullptr), 0);
  EXPECT_EQ(list, std::vector<String>{String()});

  auto defs = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  // Emptied before each further call, so the expected sizes and indices count only the lines of
  // that call.
  list.clear();
  EXPECT_EQ(s->GetConfigTypeList(list, defs.get()), 0);
  EXPECT_EQ(list.size(), 1u);

  for (const char16_t* d : {u"BOHRUNG", u"MEBORLOG", u"GSANHA", u"ABDBSEP3"})
    defs->ObjectTypes()->AddObjectType(d, String(u"Type ") + d, 0);
  s->SetConfigType(T::slcft_me);
  list.clear();
  EXPECT_EQ(s->GetConfigTypeList(list, defs.get()), 1);
  EXPECT_EQ(list, (std::vector<String>{u"", u"Type MEBORLOG [MEBORLOG]", u"Type GSANHA [GSANHA]",
                                       u"Type ABDBSEP3 [ABDBSEP3]"}));
  // Two listed types share the scheme: the later line is returned.
  s->SetConfigType(T::slcft_sep3);
  list.clear();
  EXPECT_EQ(s->GetConfigTypeList(list, defs.get()), 3);
}

// The values with a default checked above are set to something else, so a lost item cannot pass as
// a kept one. Z1 is the active scheme, yet settings of DORA, G1 and ZORIDO are changed too:
// inactive schemes have to be stored as well.
TEST_F(LogSubLayersTest, SchemesSurviveStreamAndClassXml) {
  auto s = TS_Stavix::CreateRoot<TSClass_SubLayers>();
  s->SetDrawSubLayers(true);
  s->SetConfigType(T::slcft_z1);
  s->SubLayersDORA()->SubLayersDORASymbols()->SetXOffset(-20);
  s->SubLayersZ1()->SubLayersZ1Layers()->LayerSignLevel()->SetLevelType(TSignLevelType::dlogsl_merge);
  s->SubLayersZ1()->SubLayersZ1Layers()->LayerSignLevel()->SetSignLevel(2);
  s->SubLayersZ1()->SubLayersZ1Layers()->LayerBorders()->Boundaries()->SetStyle(0);
  s->SubLayersG1()->SubLayersG1Layers()->LayerBorders()->Sides()->SetStyle(4);
  // Zero against a default of 200: like the boundary style 0 above, it must be told apart from an
  // item that is absent.
  s->SubLayersZORIDO()->SubLayersZORIDOParams()->SetMinBlockHeight(0);
  s->SubLayersZORIDO()->SubLayersZORIDOLines()->Abfolge()->SetStyle(2);
  s->SubLayersG1()->SubLayersG1Interbedding()->SubLayersG1InterbeddingParams()->SetMaxAnzahl(5);

  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "stream" : "class XML");
    // Both helpers return a new root, so the same expectations serve the binary stream and the
    // class XML.
    auto back = way == 0 ? StreamRoundTrip(*s) : XmlRoundTrip(*s);
    EXPECT_TRUE(back->DrawSubLayers());
    EXPECT_EQ(back->ConfigType(), T::slcft_z1);
    EXPECT_EQ(back->SubLayersDORA()->SubLayersDORASymbols()->XOffset(), -20);
    EXPECT_EQ(back->SubLayersZ1()->SubLayersZ1Layers()->LayerSignLevel()->LevelType(), TSignLevelType::dlogsl_merge);
    EXPECT_EQ(back->SubLayersZ1()->SubLayersZ1Layers()->LayerSignLevel()->SignLevel(), 2);
    // A stored style 0 stays 0 instead of taking the default of a new line.
    EXPECT_EQ(back->SubLayersZ1()->SubLayersZ1Layers()->LayerBorders()->Boundaries()->Style(), 0);
    EXPECT_EQ(back->SubLayersG1()->SubLayersG1Layers()->LayerBorders()->Sides()->Style(), 4);
    EXPECT_EQ(back->SubLayersZORIDO()->SubLayersZORIDOParams()->MinBlockHeight(), 0);
    EXPECT_EQ(back->SubLayersZORIDO()->SubLayersZORIDOLines()->Abfolge()->Style(), 2);
    EXPECT_EQ(back->SubLayersG1()->SubLayersG1Interbedding()->SubLayersG1InterbeddingParams()->MaxAnzahl(), 5);
    // Reads through the selector, which ties the restored config type to the restored scheme: had
    // the type come back as slcft_empty, this would be 0 and not 40.
    EXPECT_EQ(back->SymbolXWide(), 40);
  }
}

// The counterpart to the stored zeros above: an item that is absent from the data takes its
// scheme's default, not zero.
TEST_F(LogSubLayersTest, ItemsMissingFromAStoredSchemeReadAsDefaults) {
  auto s = TS_Stavix::CreateRoot<TSClass_SubLayers>();
  // An older file without the Z1 scheme and without the DORA symbol offset.
  s->FreeObject(8);
  s->SubLayersDORA()->SubLayersDORASymbols()->FreeObject(5);
  auto back = StreamRoundTrip(*s);
  // The dropped scheme must exist again as an object after loading, not merely be tolerated as
  // null; the next line dereferences it.
  ASSERT_NE(back->SubLayersZ1(), nullptr);
  EXPECT_EQ(back->SubLayersZ1()->SubLayersZ1Layers()->LayerBorders()->Boundaries()->Style(), 1);
  // The DORA symbols themselves were stored, only their offset was not, so defaults are filled in
  // for single items within a stored object too.
  EXPECT_EQ(back->SubLayersDORA()->SubLayersDORASymbols()->XOffset(), 80);
}

}  // namespace
}  // namespace stavix
