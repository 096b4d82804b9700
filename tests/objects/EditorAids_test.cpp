// The head-data mask chosen by a head value, site-plan symbols of head
// fields, field lists of inventory tables, depth selectors of pre-selections
// and the parameter tree of a macro editor.
#include <tuple>

#include "LayerFixture.h"
#include "core/TS_StavixTree.h"

namespace stavix::laytest {
namespace {

class EditorAids : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    saved_ = StavixObjectServices();
    MakeObject();
    // head fields for the symbol and mask cases; the head table is made anew
    // from the extended structure
    TSClass_FieldDefs* head = object_->ObjectTypeDefinitions()->TableStructureByDescriptorExt(u"LTHEAD")->FieldDefs();
    head->AddField(u"SYMBOL", u"C", 10, 0, u"Symbol")->SetField_Dic(u"LSOIL");
    head->AddField(u"SYMNUM", u"C", 10, 0, u"Symbol number");
    head->RenumberFieldCnt();
    object_->TABLES_DeleteTable(u"LTHEAD");
  }
  void TearDown() override {
    StavixObjectServices() = saved_;
    LayerFixture::TearDown();
  }
  TStavixObjectServices saved_;
};

// ---------------------------------------------------------------- site-plan symbols

TEST_F(EditorAids, SitePlanSymbolOfAHeadField) {
  // code "k" draws symbol 55; its graphic gives the draw order
  TSClass_Dictionary* d = UsableDictionary(GlobalDictionaryRegistration(), u"LSOIL");
  ASSERT_NE(d, nullptr);
  String follow;
  d->SEARCH_CODEExt(u"k", follow, nullptr)->CodeDefs()->DefaultCodeDef()->Graphic()->SetPVByte(4, 3);
  struct Case {
    const char16_t* field;
    const char16_t* value;  // nullptr: left empty
    int32_t symbol;
    const char16_t* description;
    int32_t order;
  };
  const Case cases[] = {
      {u"NOFIELD", nullptr, 0, u"", 0},          // no such head field
      {u"SYMNUM", nullptr, 0, u"", 0},           // empty content
      {u"SYMNUM", u"17", 17, u"", 0},            // no dictionary: the number itself
      {u"SYMNUM", u"x7", 0, u"", 0},             // no dictionary, no number
      {u"SYMBOL", u"k", 55, u"karst", 3},        // code with a symbol
      {u"SYMBOL", u"S", 0, u"Sand", 0},          // code without symbol
      {u"SYMBOL", u"NOPE", 0, u"", 0},           // unknown code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.field) + u"=" + (c.value ? c.value : u"<empty>")));
    object_->GENDATA_SetFieldContent(u"SYMNUM", String(), true, false);
    object_->GENDATA_SetFieldContent(u"SYMBOL", String(), true, false);
    if (c.value) object_->GENDATA_SetFieldContent(c.field, c.value, true, false);
    String description = u"stale";
    int32_t order = -1;
    EXPECT_EQ(object_->GENDATA_GetSitePlanSymbol(c.field, description, order), c.symbol);
    EXPECT_EQ(description, c.description);
    EXPECT_EQ(order, c.order);
  }
}

// ---------------------------------------------------------------- head-data masks

TEST_F(EditorAids, HeadValueChoosesTheInputMask) {
  TSClass_ObjectTypeVars* vars = object_->ObjectTypeDefinitions()->FindObjectTypeVars(u"LAYTEST");
  ASSERT_NE(vars, nullptr);
  vars->AddVar(u"MASKA", u"SYMNUM", 17, u"1");
  vars->AddVar(u"MASKB", u"SYMNUM", 17, u"2");
  vars->AddVar(u"MASKC", u"SYMNUM", 16, u"3");  // not a mask variable

  // interim: no mask was used before, none loads
  object_->GENDATA_SetFieldContent(u"SYMNUM", u"2", true, false);
  EXPECT_TRUE(object_->GENDATA_SetMaskFromLocVars());

  String lastUsed;
  std::vector<String> loads, primaries;
  bool loadSucceeds = true;
  TStavixObjectServices& s = StavixObjectServices();
  s.LastUsedMask = [&] { return lastUsed; };
  s.SetLastUsedMask = [&](const String& m) { lastUsed = m; };
  s.TryLoadHeadDataMask = [&](const String& m) {
    loads.push_back(m);
    return loadSucceeds;
  };
  s.PreparePrimaryMask = [&](const String& o) { primaries.push_back(o); };

  EXPECT_TRUE(object_->GENDATA_SetMaskFromLocVars());
  EXPECT_EQ(lastUsed, u"MASKB");
  EXPECT_EQ(loads, std::vector<String>{u"MASKB"});
  EXPECT_TRUE(primaries.empty());

  // the same mask again, in other letter case: no change; a failed load
  // falls back to the primary mask of the object type
  lastUsed = u"maskb";
  loadSucceeds = false;
  EXPECT_FALSE(object_->GENDATA_SetMaskFromLocVars());
  EXPECT_EQ(primaries, std::vector<String>{u"LAYTEST"});

  // no variable matches: nothing is loaded
  loads.clear();
  for (const char16_t* value : {u"3", u"", u"02"}) {
    object_->GENDATA_SetFieldContent(u"SYMNUM", value, true, false);
    EXPECT_FALSE(object_->GENDATA_SetMaskFromLocVars()) << ToUtf8(value);
  }
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(lastUsed, u"MASKB");
}

// ---------------------------------------------------------------- inventory tables

TEST_F(EditorAids, FieldNamesOfInventoryTables) {
  auto has = [](const std::vector<TFieldNameEntry>& list, const char16_t* name) {
    for (const TFieldNameEntry& e : list)
      if (e.Text.find(String(u"[") + name + u"]") != String::npos) return true;
    return false;
  };
  std::vector<TFieldNameEntry> list;
  // samples: the fields from the start field on, the name of the sign field
  const int soil = object_->ObjectTypeDefinitions()->TableStructureByDescriptorExt(u"LTSAMPLE")->FieldDefs()->FindFieldIndex(u"SOIL");
  EXPECT_EQ(object_->TABLES_GetINVTabFieldNames(9, list, 0, soil), u"Soil");
  EXPECT_TRUE(has(list, u"SOIL"));
  EXPECT_TRUE(has(list, u"DOMFRACT"));
  EXPECT_FALSE(has(list, u"LOCID"));

  list.clear();
  EXPECT_EQ(object_->TABLES_GetINVTabFieldNames(1, list, 0, 0), u"");
  EXPECT_TRUE(has(list, u"ZCOORDE"));
  EXPECT_TRUE(has(list, u"SYMBOL"));

  for (int type : {8, 2, 0}) {  // no structure of type 8; other types add nothing
    list.clear();
    EXPECT_EQ(object_->TABLES_GetINVTabFieldNames(type, list, 0, 0), u"") << type;
    EXPECT_TRUE(list.empty()) << type;
  }
}

// ---------------------------------------------------------------- depth selectors

class DepthSelectors : public EditorAids {
 protected:
  void SetUp() override {
    EditorAids::SetUp();
    PlainLayers({{u"3", u"S"}, {u"5", u"G"}});
    // a selector's expression is "FIELD=VALUE" in these cases
    StavixObjectServices().ExpressionHolds = [](const TDepthSelectorInfo& sel, const TSClass_TableStructure& ts,
                                                const TSClass_Record& r) {
      const size_t eq = sel.Expression.find(u'=');
      const int f = ts.FieldDefs()->FindFieldIndex(sel.Expression.substr(0, eq));
      return f >= 0 && r.GetValue(f) == sel.Expression.substr(eq + 1);
    };
  }
  void UseSelectors(std::vector<TDepthSelectorInfo> selectors) {
    StavixObjectServices().Selectors = [selectors](const TS_Stavix&) { return selectors; };
  }
  // any object stands for the pre-selection: its selectors come from the service
  const TS_Stavix* PreSelection() const { return otd_.get(); }
};

TEST_F(DepthSelectors, WhichSelectorsTestDepths) {
  struct Case {
    TDepthSelectorInfo selector;
    const char16_t* table;  // nullptr: no depth selector
  };
  const Case cases[] = {
      {{u"LTLAYER", u"SOIL=S"}, u"LTLAYER"},
      {{u"LTCOMP", u"SOIL=S"}, u"LTCOMP"},
      {{u"G1SRCLAS", u"SOIL=S"}, u"G1SRCLAS"},  // no ground description: stays
      {{u"LTLAYER", u""}, nullptr},
      {{u"LTLAYER", u"SOIL=S", true}, nullptr},         // data-type selection
      {{u"LTLAYER", u"SOIL=S", false, true}, nullptr},  // HAS %ANY
      {{u"LTHEAD", u"ZCOORDE=1"}, nullptr},             // not a layer table
      {{u"LTSAMPLE", u"SOIL=S"}, nullptr},
      {{u"NOTABLE", u"SOIL=S"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.selector.Relation + u" " + c.selector.Expression));
    String used;
    TSClass_TableStructure* ts = object_->LAYERS_IsDepthSelector(c.selector, used);
    if (!c.table) {
      EXPECT_EQ(ts, nullptr);
      continue;
    }
    ASSERT_NE(ts, nullptr);
    EXPECT_EQ(ts->Description()->Tab_Desc(), c.table);
    EXPECT_EQ(used, c.table);
  }
}

TEST_F(DepthSelectors, DepthsPassEveryDepthSelector) {
  // interim: no selectors, no selection, every depth passes
  EXPECT_FALSE(object_->LAYERS_HasDepthSelection(PreSelection()));
  EXPECT_TRUE(object_->LAYERS_CheckDepthSelection(PreSelection(), 4));

  UseSelectors({{u"LTLAYER", u"SOIL=S"}, {u"LTHEAD", u"ZCOORDE=1"}});
  EXPECT_FALSE(object_->LAYERS_HasDepthSelection(nullptr));
  EXPECT_TRUE(object_->LAYERS_CheckDepthSelection(nullptr, 4));
  EXPECT_TRUE(object_->LAYERS_HasDepthSelection(PreSelection()));
  const std::pair<double, bool> depths[] = {
      {0, true},   // the first layer begins at 0
      {2, true},   // sand
      {3, true},   // the base belongs to the layer
      {4, false},  // gravel
      {7, false},  // below the last layer: no record
  };
  for (const auto& [depth, passes] : depths)
    EXPECT_EQ(object_->LAYERS_CheckDepthSelection(PreSelection(), depth), passes) << depth;

  // only non-depth selectors: no selection, everything passes
  UseSelectors({{u"LTHEAD", u"ZCOORDE=1"}, {u"LTLAYER", u""}});
  EXPECT_FALSE(object_->LAYERS_HasDepthSelection(PreSelection()));
  EXPECT_TRUE(object_->LAYERS_CheckDepthSelection(PreSelection(), 7));
}

// ---------------------------------------------------------------- macro parameters

TEST_F(EditorAids, MacroParameterTreeByTableType) {
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // interim: the table's fields, no variables
  object_->TRANSLATE_BuildParameters(u"LTLAYER", *tree, nullptr, true);
  ASSERT_NE(tree->GetItems(), nullptr);
  EXPECT_GT(tree->GetItems()->Count(), 0);

  using Call = std::tuple<TObjectTypeParamsKind, int, int, String>;
  std::vector<Call> calls;
  StavixObjectServices().BuildObjectTypeParameters =
      [&](TSClass_StavixTree&, TSClass_StavixTreeNode*, TObjectTypeParamsKind kind, uint8_t t1, uint8_t t2,
          const String& table, const String& objectType) {
        EXPECT_EQ(objectType, u"LAYTEST");
        calls.emplace_back(kind, t1, t2, table);
      };
  struct Case {
    const char16_t* table;
    bool locVars;
    std::vector<Call> expected;
  };
  const auto single = [](const char16_t* t) { return Call{TObjectTypeParamsKind::SingleTable, 255, 255, t}; };
  const auto vars = [](const char16_t* t, int a, int b) { return Call{TObjectTypeParamsKind::LocVars, a, b, t}; };
  const Case cases[] = {
      {u"LTLAYER", true, {single(u"LTLAYER"), vars(u"LTLAYER", 2, 1)}},
      {u"LTSAMPLE", true, {single(u"LTSAMPLE"), vars(u"LTSAMPLE", 4, 255)}},
      {u"LTHEAD", true, {single(u"LTHEAD"), vars(u"LTHEAD", 255, 255)}},
      {u"LTLAYER", false, {single(u"LTLAYER")}},
      {u"NOTABLE", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.table));
    calls.clear();
    object_->TRANSLATE_BuildParameters(c.table, *tree, nullptr, c.locVars);
    EXPECT_EQ(calls, c.expected);
  }
}

}  // namespace
}  // namespace stavix::laytest
