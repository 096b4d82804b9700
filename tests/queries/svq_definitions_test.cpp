// The layer-query definitions: preparing search definitions, ids of new
// items, validation with and without an owning query, formula parameters,
// packet limits and the stored form.
#include <functional>

#include "TreeViewTestSupport.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TSE_ViewHandlers.h"
#include "queries/TS_SVQ_Clausels.h"
#include "queries/TS_SVQ_Folge.h"
#include "queries/TS_SVQ_Layer.h"
#include "svq_fixture.h"

namespace stavix::test {
namespace {

// Exercises the definition objects of a layer query in three surroundings: as roots without an
// owner, as children of a FakeLayerQuery that answers their questions, and as copies or objects
// read back from a stream. The tests fill objects through their setters, trigger a step such as
// Prepare, ClassIsValid or CalculateFormel and compare the outcome with expected values. The class
// registration in SetUp comes first, since objects are created and looked up by class. Add and
// Invalid carry two recurring steps, adding a typed child and turning a validation into a message
// that can be compared.
class SvqDefinitions : public ::testing::Test {
 protected:
  void SetUp() override { AddLayerQueryDefinitionClasses(); }

  // The cast holds because the collection is asked for exactly the class of T. The collection
  // keeps the new object, so the plain pointer must not be used once the item or the collection is
  // freed.
  template <class T>
  static T* Add(TS_Stavix& collection) {
    return static_cast<T*>(collection.AddClassToCollection(T::StaticClassInfo()));
  }
  // The message a validation leaves, empty when the object is valid.
  template <class T>
  static String Invalid(const T& object) {
    TTS_ValidInfo info;
    const bool valid = object.ClassIsValid(info);
    // Result and message have to agree. An object refused without a message would otherwise come
    // back as an empty string and pass for a valid one.
    EXPECT_EQ(valid, info.ErrorMessage.empty());
    return valid ? String() : info.ErrorMessage;
  }
};

TEST_F(SvqDefinitions, ClassesAreStoredUnderTheirClassIds) {
  struct Case {
    const TS_ClassInfo& Cls;
    uint16_t Id;
  } cases[] = {
      {TSClass_SVQ_SearchDef::StaticClassInfo(), 747},       {TSClass_SVQ_Clausel::StaticClassInfo(), 748},
      {TSClass_SVQ_ClauselTreePos::StaticClassInfo(), 753},  {TSClass_SVQ_ClauselTransition::StaticClassInfo(), 754},
      {TSClass_SVQ_ClauselAttributes::StaticClassInfo(), 755}, {TSClass_SVQ_Clausels::StaticClassInfo(), 756},
      {TSClass_SVQ_Layer::StaticClassInfo(), 757},           {TSClass_SVQ_LayerSearch::StaticClassInfo(), 758},
      {TSClass_SVQ_GroundWater::StaticClassInfo(), 759},     {TSClass_SVQ_ResultParams::StaticClassInfo(), 760},
      {TSClass_SVQ_Paket::StaticClassInfo(), 762},           {TSClass_SVQ_PaketThickness::StaticClassInfo(), 763},
      {TSClass_SVQ_PaketGeneral::StaticClassInfo(), 764},    {TSClass_SVQ_Stockwerk::StaticClassInfo(), 765},
      {TSClass_SVQ_FolgeDepth::StaticClassInfo(), 767},      {TSClass_SVQ_Folge::StaticClassInfo(), 768},
  };
  // Both directions are checked: a fresh object has to report the number, and the number has to
  // lead back to the same class info, compared by address.
  for (const auto& c : cases) {
    EXPECT_EQ(TS_Stavix::CreateRoot(c.Cls)->StavixClassRegGUID(), c.Id) << ToUtf8(c.Cls.Name);
    EXPECT_EQ(GetStavixClass(c.Id), &c.Cls) << ToUtf8(c.Cls.Name);
  }
}

TEST_F(SvqDefinitions, PrepareSplitsTheSearchDefinition) {
  // Codes in an INTREE group are expected one by one with INTREE in capitals in front, ahead of
  // all plain codes whatever their place in the text. So "A, INTREE(B, C), D" gives INTREEB and
  // INTREEC first, then A and D. Blanks around entries and empty entries drop out, while the case
  // of the codes themselves stays.
  struct Case {
    const char16_t* Text;
    std::vector<String> Expected;
  } cases[] = {
      {u"A, INTREE(B, C), D", {u"INTREEB", u"INTREEC", u"A", u"D"}},
      {u"intree(x),y", {u"INTREEx", u"y"}},
      {u"INTREE(a), b, InTree(c ,, d)", {u"INTREEa", u"INTREEc", u"INTREEd", u"b"}},
      {u"A, INTREE(B", {u"A", u"INTREE(B"}},  // no ")": stays in the text
      {u"INTREE B, C", {u"INTREE B", u"C"}},   // no "(": the same
      {u" fS , ,%S_ ", {u"fS", u"%S_"}},
      {u"", {}},
  };
  // One object serves every case, so Prepare has to replace the former list: the last, empty text
  // must leave nothing of fS and %S_ behind.
  auto def = TS_Stavix::CreateRoot<TSClass_SVQ_SearchDef>();
  for (const auto& c : cases) {
    def->SetSingleDef(c.Text);
    def->Prepare();
    EXPECT_EQ(def->ListDef(), c.Expected) << ToUtf8(c.Text);
  }
  def->SetSingleQuant(u"2, ,4");
  def->SetSingleFZ(u"?,*");
  def->Prepare();
  EXPECT_EQ(def->ListQuant(), (std::vector<String>{u"2", u"4"}));
  EXPECT_EQ(def->ListFZ(), (std::vector<String>{u"?", u"*"}));
  EXPECT_TRUE(def->ListDef().empty());
  // The definition text is still the empty one of the last case. DefIsEmpty therefore has to go by
  // the definition alone, as the two other lists are filled by now.
  EXPECT_TRUE(def->DefIsEmpty());
}

TEST_F(SvqDefinitions, NewItemsTakeTheSmallestFreeId) {
  struct Kind {
    const TS_ClassInfo* Cls;
  } kinds[] = {{&TSClass_SVQ_Layer::StaticClassInfo()},
               {&TSClass_SVQ_Paket::StaticClassInfo()},
               {&TSClass_SVQ_Folge::StaticClassInfo()},
               {&TSClass_SVQ_Clausel::StaticClassInfo()}};
  for (const auto& k : kinds) {
    auto collection = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
    for (int i = 0; i < 4; ++i) collection->AddClassToCollection(*k.Cls);
    std::vector<uint16_t> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(collection->ObjectAt(i)->GetPVWord16(1));
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 2, 3, 4})) << ToUtf8(k.Cls->Name);
    // AtFree takes a position counted from 0, so position 2 is the third item, the one with id 3.
    collection->AtFree(2);  // ids 1, 2, 4 remain
    // The gap is filled first: three items are left with 4 as the highest id, so counting them
    // would give 4 and going past the highest 5, but 3 is expected. Only then does 5 follow.
    EXPECT_EQ(collection->AddClassToCollection(*k.Cls)->GetPVWord16(1), 3) << ToUtf8(k.Cls->Name);
    EXPECT_EQ(collection->AddClassToCollection(*k.Cls)->GetPVWord16(1), 5) << ToUtf8(k.Cls->Name);
  }
  // A new object outside a collection keeps id 0.
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_SVQ_Layer>()->LayerID(), 0);
}

// The objects are roots here, so no query can be asked and only rules that an object can decide
// from its own fields apply. Whether ids exist or the layer condition parses is covered by the
// test with an owner.
TEST_F(SvqDefinitions, ValidationWithoutQuery) {
  using PM = TSVQ_CodePosMain;
  using PA = TSVQ_CodePosAttr;
  struct Case {
    const char* Name;
    std::function<String()> Check;
    uint16_t Expected;  // 0: valid
  };
  auto transition = [](PM kind, bool t, bool s, const char16_t* must, const char16_t* oe) {
    auto o = TS_Stavix::CreateRoot<TSClass_SVQ_ClauselTransition>();
    o->SetClauselTransition(kind);
    o->SetAllowTransition(t);
    o->SetAllowSequence(s);
    o->ClauselMainMust()->SetSingleDef(must);
    o->ClauselMainOEDef()->SetSingleDef(oe);
    return Invalid(*o);
  };
  auto attributes = [](PA kind, const char16_t* must, const char16_t* oe) {
    auto o = TS_Stavix::CreateRoot<TSClass_SVQ_ClauselAttributes>();
    o->SetClauselAttributes(kind);
    o->ClauselAttrMust()->SetSingleDef(must);
    o->ClauselAttrOEDef()->SetSingleDef(oe);
    return Invalid(*o);
  };
  auto thickness = [](bool fixed, double min, double max) {
    auto o = TS_Stavix::CreateRoot<TSClass_SVQ_PaketThickness>();
    o->SetLegeMaechtFest(fixed);
    o->SetMinMaecht(min);
    o->SetMaxMaecht(max);
    return Invalid(*o);
  };
  // The argument which picks the one rule to switch on together with its value; the other two keep
  // their defaults.
  auto general = [](int which, double value) {
    auto o = TS_Stavix::CreateRoot<TSClass_SVQ_PaketGeneral>();
    if (which == 1) o->SetUseMaechtEinzel(true), o->SetMaechtEinzel(value);
    if (which == 2) o->SetUseMaechtSumme(true), o->SetMaechtSumme(value);
    if (which == 3) o->SetUseAnzahlEinzel(true), o->SetAnzahlEinzel(int16_t(value));
    return Invalid(*o);
  };
  auto depth = [](bool check, double min, double max) {
    auto o = TS_Stavix::CreateRoot<TSClass_SVQ_FolgeDepth>();
    o->SetTiefenCheck(check);
    o->SetTiefeMin(min);
    o->SetTiefeMax(max);
    return Invalid(*o);
  };
  auto layer = [](const char16_t* name, const char16_t* def) {
    auto o = TS_Stavix::CreateRoot<TSClass_SVQ_Layer>();
    o->SetLayerName(name);
    o->SetLayerDef(def);
    return Invalid(*o);
  };
  auto paket = [](const char16_t* name, const char16_t* layers) {
    auto o = TS_Stavix::CreateRoot<TSClass_SVQ_Paket>();
    o->SetPaketName(name);
    o->LayerList()->SetSeparatedIDs(layers, u',', false, false);
    return Invalid(*o);
  };
  // The text lists packet ids in order, with 0 standing for a gap. A gap needs a packet on both
  // sides, so 3,0,5 passes while 0,3 and 3,0 are refused, and a single id is no sequence.
  auto folge = [](const char16_t* name, const char16_t* pakete) {
    auto o = TS_Stavix::CreateRoot<TSClass_SVQ_Folge>();
    o->SetFolgeName(name);
    o->PaketList()->SetSeparatedIDs(pakete, u',', false, false);
    return Invalid(*o);
  };
  // The kind decides how missing codes count: can needs at least one code, must is content
  // without. A colon in a code is refused even for the kind egal. Limits are inclusive, so a
  // minimum equal to the maximum passes.
  const Case cases[] = {
      {"transition can without kinds", [&] { return transition(PM::qcpm_can, false, false, u"", u""); }, 4118},
      {"transition must without kinds", [&] { return transition(PM::qcpm_must, false, false, u"", u""); }, 4118},
      {"transition can, both, no codes", [&] { return transition(PM::qcpm_can, true, true, u"", u""); }, 4447},
      {"transition can, both, a code", [&] { return transition(PM::qcpm_can, true, true, u"", u"G"); }, 0},
      {"transition must, both, no codes", [&] { return transition(PM::qcpm_must, true, true, u"", u""); }, 0},
      {"transition punctuation", [&] { return transition(PM::qcpm_egal, false, false, u"P:G", u""); }, 4449},
      {"transition punctuation in OE", [&] { return transition(PM::qcpm_must, true, false, u"", u"S:q"); }, 4449},
      {"attributes can without codes", [&] { return attributes(PA::qcpa_can, u"", u""); }, 4448},
      {"attributes must without codes", [&] { return attributes(PA::qcpa_must, u"", u""); }, 0},
      {"attributes punctuation", [&] { return attributes(PA::qcpa_egal, u"", u"F:gr"); }, 4449},
      {"thickness upside down", [&] { return thickness(true, 5, 2); }, 4492},
      {"thickness limits off", [&] { return thickness(false, 5, 2); }, 0},
      {"thickness equal", [&] { return thickness(true, 2, 2); }, 0},
      {"one enclosed layer of 0", [&] { return general(1, 0); }, 4498},
      {"summed thickness of 0", [&] { return general(2, 0); }, 4498},
      {"no enclosed layers", [&] { return general(3, 0); }, 4498},
      {"summed thickness 1.5", [&] { return general(2, 1.5); }, 0},
      {"depth upside down", [&] { return depth(true, 10, 5); }, 4511},
      {"depth unchecked", [&] { return depth(false, 10, 5); }, 0},
      {"layer without name", [&] { return layer(u"", u"#1#"); }, 1643},
      {"layer without condition", [&] { return layer(u"Sand", u""); }, 4109},
      {"layer", [&] { return layer(u"Sand", u"#1#"); }, 0},
      {"packet without name", [&] { return paket(u"", u"1"); }, 1643},
      {"packet without layers", [&] { return paket(u"P", u""); }, 4463},
      {"sequence without name", [&] { return folge(u"", u"1,2"); }, 1643},
      {"sequence of one", [&] { return folge(u"F", u"3"); }, 4513},
      {"sequence starting with a gap", [&] { return folge(u"F", u"0,3"); }, 4514},
      {"sequence ending with a gap", [&] { return folge(u"F", u"3,0"); }, 4514},
      {"indirect sequence", [&] { return folge(u"F", u"3,0,5"); }, 0},
  };
  // An expected 0 becomes an empty string, the value Invalid returns for a valid object, so
  // message number 0 is never looked up.
  for (const auto& c : cases)
    EXPECT_EQ(c.Check(), c.Expected ? GetMessage(c.Expected) : String()) << c.Name;
}

TEST_F(SvqDefinitions, ValidationInsideQuery) {
  auto query = TS_Stavix::CreateRoot<FakeLayerQuery>();
  // Each layer has its part to play: 1 is plain, 2 looks at main layers only, 3 is not limited
  // that way but names 4 as a sub-layer. Any other id is unknown to the query.
  query->Layers = {{1, {u"Sand", false, {}}}, {2, {u"Fill", true, {}}}, {3, {u"Clay", false, {4}}}};
  query->AddPaket(7);
  auto* layer = Add<TSClass_SVQ_Layer>(*query);
  layer->SetLayerName(u"Main");
  layer->SetLayerDef(u"#1#");
  TSClass_SVQ_LayerSearch* search = layer->LayerSearch();
  search->SetLayerSub(TSVQ_LayerSub::qsu_can);
  search->LayerSubMust()->SetSeparatedIDs(u"1,9", u',', false, false);
  EXPECT_EQ(Invalid(*search), GetMessage(4395));
  search->LayerSubMust()->SetSeparatedIDs(u"1", u',', false, false);
  // Layer 2 looks at main layers only and so cannot serve as a sub-layer. The message carries the
  // text the query filled in for it, id and name.
  search->LayerSubOEDef()->SetSeparatedIDs(u"2", u',', false, false);
  EXPECT_EQ(Invalid(*search), GetMessageFmt(4410, {u"ID: 2 - Fill"}));
  search->LayerSubOEDef()->SetSeparatedIDs(u"3", u',', false, false);
  EXPECT_EQ(Invalid(*search), String());
  // Sub-layer rules without "can" or "must" are not checked.
  search->LayerSubMust()->SetSeparatedIDs(u"9", u',', false, false);
  search->SetLayerSub(TSVQ_LayerSub::qsu_ohne);
  EXPECT_EQ(Invalid(*search), String());
  // Main layers only, while classification 3 confines sub-layers with this one's id.
  layer->SetLayerID(4);
  search->SetLayerSearch(TSVQ_LayerSearch::qls_mainonly);
  EXPECT_EQ(Invalid(*search), GetMessageFmt(4409, {u"ID: 3 - Clay"}));
  // No classification names 5 as a sub-layer, so the same main-only setting is now allowed. The
  // conflict hangs on the layer's id, which other classifications may refer to.
  layer->SetLayerID(5);
  EXPECT_EQ(Invalid(*search), String());

  EXPECT_EQ(Invalid(*layer), String());
  // The fake returns this text for whatever condition is passed, so the layer has to hand on the
  // query's message unchanged.
  query->SyntaxMessage = u"Missing bracket";
  EXPECT_EQ(Invalid(*layer), u"Missing bracket");

  auto* paket = Add<TSClass_SVQ_Paket>(*query);
  paket->SetPaketName(u"P");
  paket->LayerList()->SetSeparatedIDs(u"1,8", u',', false, false);
  EXPECT_EQ(Invalid(*paket), GetMessage(4395));
  paket->LayerList()->SetSeparatedIDs(u"1,3", u',', false, false);
  EXPECT_EQ(Invalid(*paket), String());

  auto* folge = Add<TSClass_SVQ_Folge>(*query);
  folge->SetFolgeName(u"F");
  // 7 exists and 0 is a gap that is not looked up, so 6 is the first unknown packet and the one
  // named. 8 is unknown as well but goes unmentioned.
  folge->PaketList()->SetSeparatedIDs(u"7,0,6,8", u',', false, false);
  EXPECT_EQ(Invalid(*folge), GetMessageFmt(4515, {6}));
  folge->PaketList()->SetSeparatedIDs(u"7,0,7", u',', false, false);
  EXPECT_EQ(Invalid(*folge), String());
}

TEST_F(SvqDefinitions, EditorTreeLeavesOutHiddenRules) {
  auto query = TS_Stavix::CreateRoot<FakeLayerQuery>();
  auto* layer = Add<TSClass_SVQ_Layer>(*query);
  auto* clausel = Add<TSClass_SVQ_Clausel>(*query);
  // Reused for each call, so EditorChildNodes has to empty the list before filling it: four nodes
  // of the layer are followed by three of the clause, not seven.
  std::vector<TS_Stavix*> nodes;
  layer->EditorChildNodes(nodes);
  EXPECT_EQ(nodes, (std::vector<TS_Stavix*>{layer->LayerSearch(), layer->LayerGroundWater(), layer->LayerSign(),
                                            layer->LayerResult()}));
  clausel->EditorChildNodes(nodes);
  EXPECT_EQ(nodes.size(), 3u);
  query->VOZE = true;
  layer->EditorChildNodes(nodes);
  // The search rules led the list before; with VOZE set they are left out and the ground water
  // rules move to the front.
  EXPECT_EQ(nodes.front(), layer->LayerGroundWater());
  clausel->EditorChildNodes(nodes);
  EXPECT_TRUE(nodes.empty());
  // Switched back first, so that the count below shows the effect of DORA alone.
  query->VOZE = false;
  query->DORA = true;  // hides the clause rules only
  layer->EditorChildNodes(nodes);
  EXPECT_EQ(nodes.size(), 4u);
}

TEST_F(SvqDefinitions, TheTreeViewShowsTheEditorChildren) {
  auto query = TS_Stavix::CreateRoot<FakeLayerQuery>();
  auto* layer = Add<TSClass_SVQ_Layer>(*query);
  auto* clausel = Add<TSClass_SVQ_Clausel>(*query);
  std::vector<TS_Stavix*> nodes;
  // VOZE ends as true, and the two checks after the loop rely on that last value.
  for (bool voze : {false, true}) {
    SCOPED_TRACE(voze);
    query->VOZE = voze;
    // The expected nodes come from EditorChildNodes itself, whose content the test before this one
    // pins down. Here only the agreement with the tree is at stake, order included.
    layer->EditorChildNodes(nodes);
    EXPECT_EQ(treetest::ShownBelow(*layer), nodes);
    clausel->EditorChildNodes(nodes);
    EXPECT_EQ(treetest::ShownBelow(*clausel), nodes);
  }
  // The rules hidden for such a query are not in the tree either.
  EXPECT_TRUE(treetest::ShownBelow(*clausel).empty());
  EXPECT_EQ(treetest::ShownBelow(*layer).front(), layer->LayerGroundWater());
}

TEST_F(SvqDefinitions, CalculateFormelPutsInParameters) {
  // Stands for the parameters an operation adds to those of the layer. It knows only $P$ and
  // leaves other text alone.
  struct OperationParams : TSVQ_FormelParams {
    String ReplaceFormelParams(const String& formula) const override {
      return Ext_Str::ReplaceAllText(formula, u"$P$", u"4");
    }
  } operation;
  // Parameters stand one per line as name=value and replace $name$ whatever the letter case, with
  // a comma accepted as decimal sign: k=0,5 turns 2*$K$ into 2 times 0.5, which is 1. In
  // $a$+$B$*10 the product comes first, 1+2*10 = 21. A formula that cannot be evaluated gives 0
  // and sets the error flag.
  struct Case {
    const char16_t* Params;
    const char16_t* Formula;
    bool WithOperation;
    double Value;
    bool Error;
  } cases[] = {
      {u"k=0,5", u"2*$K$", false, 1.0, false},
      {u"a=1\r\nb=2", u"$a$+$B$*10", false, 21, false},
      {u"noequals", u"3$$", false, 3, false},  // a line without "=" replaces "$$"
      {u"k=2", u"$k$*$P$", true, 8, false},
      {u"k=2", u"$k$*$P$", false, 0, true},  // "$P$" stays: no formula
      {u"", u"1/", false, 0, true},
  };
  auto layer = TS_Stavix::CreateRoot<TSClass_SVQ_Layer>();
  for (const auto& c : cases) {
    layer->LayerResult()->SetResultParams(c.Params);
    bool error = false;
    const double v = layer->CalculateFormel(c.Formula, c.WithOperation ? &operation : nullptr, error);
    EXPECT_DOUBLE_EQ(v, c.Value) << ToUtf8(c.Formula);
    EXPECT_EQ(error, c.Error) << ToUtf8(c.Formula);
  }
}

TEST_F(SvqDefinitions, PacketLimits) {
  auto paket = TS_Stavix::CreateRoot<TSClass_SVQ_Paket>();
  TSClass_SVQ_PaketThickness* t = paket->PaketThickness();
  EXPECT_TRUE(t->MaechtIncZw());
  t->SetMinMaecht(2);
  t->SetMaxMaecht(5);
  EXPECT_TRUE(paket->IsPaketMinMaechtOK(1));  // limits off
  EXPECT_TRUE(paket->IsPaketMaxMaechtOK(9));
  t->SetLegeMaechtFest(true);
  // Both limits belong to the permitted range: 2 and 5 pass. Outside it only one check fails, 1.99
  // the minimum and 5.01 the maximum, as each method looks at its own limit.
  struct Case {
    double Thickness;
    bool MinOK, MaxOK;
  } cases[] = {{1.99, false, true}, {2, true, true}, {5, true, true}, {5.01, true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(paket->IsPaketMinMaechtOK(c.Thickness), c.MinOK) << c.Thickness;
    EXPECT_EQ(paket->IsPaketMaxMaechtOK(c.Thickness), c.MaxOK) << c.Thickness;
  }
  EXPECT_FALSE(paket->AllowEinSchalt());
  paket->PaketGeneral()->SetUseAnzahlEinzel(true);
  EXPECT_TRUE(paket->AllowEinSchalt());
  TSClass_SVQ_Stockwerk* levels = paket->PaketStockwerk();
  // An empty list sets no restriction, so the occurrence is kept. Once 1 and 3 are listed, 3 stays
  // and 2 is dropped.
  EXPECT_TRUE(levels->KeepsOccurrence(3));
  levels->StockwerkList()->SetSeparatedIDs(u"1,3", u',', false, false);
  EXPECT_TRUE(levels->KeepsOccurrence(3));
  EXPECT_FALSE(levels->KeepsOccurrence(2));
}

TEST_F(SvqDefinitions, ClauselDeletionAsksTheQuery) {
  auto query = TS_Stavix::CreateRoot<FakeLayerQuery>();
  auto* clausels = Add<TSClass_SVQ_Clausels>(*query);
  auto* used = Add<TSClass_SVQ_Clausel>(*clausels);
  auto* free = Add<TSClass_SVQ_Clausel>(*clausels);
  // Only the first clause is referenced. Both ids come from the numbering on adding, so they
  // differ and the second clause stays free to go.
  query->ClauselRefs = {used->ClauselID()};
  EXPECT_FALSE(clausels->BeforeUserDeleteCollectionItem(used));
  EXPECT_TRUE(clausels->BeforeUserDeleteCollectionItem(free));
  // Without an owner nobody can report a reference, and the deletion is allowed.
  auto alone = TS_Stavix::CreateRoot<TSClass_SVQ_Clausels>();
  EXPECT_TRUE(alone->BeforeUserDeleteCollectionItem(Add<TSClass_SVQ_Clausel>(*alone)));
}

TEST_F(SvqDefinitions, StoredFormKeepsEveryDefinition) {
  auto clausels = TS_Stavix::CreateRoot<TSClass_SVQ_Clausels>();
  auto* c = Add<TSClass_SVQ_Clausel>(*clausels);
  c->SetClauselName(u"Sand");
  c->SetClauselField(u"PETRO");
  // Prepare is not called on the original in this test; the lists checked further down have to
  // come from reading and copying.
  c->ClauselDef()->SetSingleDef(u"G, INTREE(S)");
  c->ClauselDef()->SetSingleQuant(u"2,3");
  c->ClauselTreePos()->SetClauselTreePosition(TSVQ_CodePosTree::qcpt_attr);
  c->ClauselTransition()->SetClauselTransition(TSVQ_CodePosMain::qcpm_must);
  c->ClauselTransition()->SetAllowSequence(true);
  c->ClauselTransition()->SetClauselMainOE(TSVQ_CodePosOnlyExcl::qcp_excl);
  c->ClauselTransition()->ClauselMainOEDef()->SetSingleDef(u"T");
  c->ClauselAttributes()->SetClauselAttributes(TSVQ_CodePosAttr::qcpa_must);
  c->ClauselAttributes()->ClauselAttrMust()->SetSingleDef(u"u");
  auto backClausels = StreamRoundTrip(*clausels);
  EXPECT_TRUE(backClausels->Compare_ClassIdenticalWith(clausels.get()));
  ASSERT_EQ(backClausels->Count(), 1);
  TSClass_SVQ_Clausel* back = backClausels->Clausel(0);
  EXPECT_EQ(back->ClauselID(), 1);
  EXPECT_EQ(back->ClauselTransition()->ClauselMainOE(), TSVQ_CodePosOnlyExcl::qcp_excl);
  // What was read is prepared.
  EXPECT_EQ(back->ClauselDef()->ListDef(), (std::vector<String>{u"INTREES", u"G"}));
  EXPECT_EQ(back->ClauselDef()->ListQuant(), (std::vector<String>{u"2", u"3"}));
  EXPECT_EQ(back->ClauselAttributes()->ClauselAttrMust()->ListDef(), (std::vector<String>{u"u"}));
  // So is a copy.
  auto copy = clausels->CreateCopy();
  auto* copied = static_cast<TSClass_SVQ_Clausels*>(copy.get())->Clausel(0);
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->ClauselDef()->ListDef(), (std::vector<String>{u"INTREES", u"G"}));
  EXPECT_EQ(copied->ClauselTransition()->ClauselMainOEDef()->ListDef(), (std::vector<String>{u"T"}));

  auto layer = TS_Stavix::CreateRoot<TSClass_SVQ_Layer>();
  layer->SetLayerID(12);
  layer->SetLayerName(u"Gravel");
  layer->SetLayerDef(u"#1# and not #2#");
  layer->LayerSearch()->SetLayerSearch(TSVQ_LayerSearch::qls_mainonly);
  layer->LayerSearch()->SetLayerSub(TSVQ_LayerSub::qsu_must);
  layer->LayerSearch()->LayerSubOEDef()->SetSeparatedIDs(u"3,4", u',', false, false);
  layer->LayerGroundWater()->SetGroundWater(TSVQ_GrundWasser::qlw_zwischen);
  layer->LayerResult()->SetResultGUID(77);
  layer->LayerResult()->SetResultParams(u"k=1");
  auto backLayer = StreamRoundTrip(*layer);
  EXPECT_TRUE(backLayer->Compare_ClassIdenticalWith(layer.get()));
  EXPECT_EQ(backLayer->LayerSearch()->LayerSubOEDef()->GetSeparatedIDs(u','), u"3,4");
  EXPECT_EQ(backLayer->LayerGroundWater()->GroundWater(), TSVQ_GrundWasser::qlw_zwischen);
  EXPECT_TRUE(backLayer->LayerSign());

  auto paket = TS_Stavix::CreateRoot<TSClass_SVQ_Paket>();
  paket->SetPaketName(u"P");
  paket->LayerList()->SetSeparatedIDs(u"1,2", u',', false, false);
  paket->PaketThickness()->SetMaxMaecht(2.5);
  // The default is true, so only false proves that the flag went through the stream.
  paket->PaketThickness()->SetMaechtIncZw(false);
  paket->PaketGeneral()->SetAnzahlEinzel(3);
  auto backPaket = StreamRoundTrip(*paket);
  EXPECT_TRUE(backPaket->Compare_ClassIdenticalWith(paket.get()));
  EXPECT_DOUBLE_EQ(backPaket->PaketThickness()->MaxMaecht(), 2.5);
  EXPECT_FALSE(backPaket->PaketThickness()->MaechtIncZw());

  auto folge = TS_Stavix::CreateRoot<TSClass_SVQ_Folge>();
  folge->SetFolgeName(u"F");
  // The 0 has to survive in its place, since a sequence is defined by the order of its packets and
  // gaps.
  folge->PaketList()->SetSeparatedIDs(u"3,0,5", u',', false, false);
  folge->FolgeDepth()->SetTiefenBereich(TSVQ_FolgenTiefe::qlf_end);
  // No direct check follows for this list; it rests on the comparison with the original.
  folge->FolgeStockwerk()->StockwerkList()->AddID(2);
  auto backFolge = StreamRoundTrip(*folge);
  EXPECT_TRUE(backFolge->Compare_ClassIdenticalWith(folge.get()));
  EXPECT_EQ(backFolge->PaketList()->GetSeparatedIDs(u','), u"3,0,5");
  EXPECT_EQ(backFolge->FolgeDepth()->TiefenBereich(), TSVQ_FolgenTiefe::qlf_end);
}

}  // namespace
}  // namespace stavix::test
