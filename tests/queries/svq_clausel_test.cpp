// Clause matching against the code tree of a coded layer description: the
// search codes, the tree level, transitions and enumerations with their
// partner codes, attributes, quantity levels, and the single-clause run over
// a record.
#include "../dictionaries/sep3_fixture.h"
#include "core/StavixMessages.h"
#include <thread>

#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "objects/TS_UGLConfig.h"
#include "core/StavixMsg.h"
#include "core/TS_ClassRegistry.h"
#include <filesystem>
#include <unistd.h>
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "queries/TS_SVQ_Clausels.h"
#include "queries/TS_SVQ_Clausel.h"
#include "svq_fixture.h"

namespace stavix::test {
namespace {

using PT = TSVQ_CodePosTree;
using PM = TSVQ_CodePosMain;
using PA = TSVQ_CodePosAttr;
using OE = TSVQ_CodePosOnlyExcl;

// Adds the classes of the layer query definitions to the dictionaries of the base fixture, whose
// SetUp runs first.
class SvqClausel : public Sep3Fixture {
 protected:
  void SetUp() override {
    Sep3Fixture::SetUp();
    AddLayerQueryDefinitionClasses();
  }
};

// One row of the matching table. The defaults switch each additional rule off, so a row names just
// what it tests. The order of the members matters: designated initializers must follow it, and the
// last two rows of the table are filled by position.
struct ClauselCase {
  const char* Name;
  const char16_t* Content;
  const char16_t* Def;
  bool Expected;
  // Where the code may stand: anywhere, as a main code, or as an attribute directly on a main
  // code. In G(fS(u)) the u is an attribute of an attribute, so the last choice does not find it.
  PT Tree = PT::qcpt_egal;
  // How the code may be joined to others. "allein" needs it to stand alone, "must" needs a
  // partner, and "can" accepts both.
  PM Main = PM::qcpm_egal;
  // The kinds of link that "must" and "can" accept. A link of a kind not allowed makes the clause
  // fail; it is not ignored: with transitions only, fS in "fS,mS-gS" fails because of the
  // enumeration.
  bool AllowTransition = false, AllowSequence = false;
  // A code that has to be among the partners. The matched code is not its own partner, so T in
  // "T-U" does not fulfil a required T.
  const char16_t* MainMust = u"";
  // A list checked against the partners, read according to MainMode. Empty means no restriction,
  // even in the "only" mode; otherwise no transition could match by default.
  const char16_t* MainOE = u"";
  // "only" demands that each partner is in the list, "excl" that none is. For T in "T-U-S" the
  // list "U" fails in the first mode because of S, and the list "G" passes in the second.
  OE MainMode = OE::qcp_only;
  // "ohne" needs a code without attributes, "must" at least one attribute, and "can" accepts both.
  PA Attr = PA::qcpa_egal;
  // An attribute the code has to carry. One set on a whole enumeration counts for its members, as
  // u does for fS in "(fS,mS)(u)"; an attribute of an attribute does not count.
  const char16_t* AttrMust = u"";
  const char16_t* AttrOE = u"";
  OE AttrMode = OE::qcp_only;
  // The accepted quantity levels. Empty leaves the level open. A code written without a digit
  // counts as level 3, so u matches "3" while u2 needs "2".
  const char16_t* Quant = u"";
};

// Petrography codes of the fixture: G, S with fS, mS, gS below it in the
// code tree, T, U, attribute codes u, t, fs, ms; "-" joins a transition,
// "," an enumeration, brackets hold attributes.
const ClauselCase kCases[] = {
    // search codes
    {.Name = "plain code", .Content = u"G", .Def = u"G", .Expected = true},
    {.Name = "other code", .Content = u"G", .Def = u"T", .Expected = false},
    {.Name = "letter case counts", .Content = u"G", .Def = u"g", .Expected = false},
    {.Name = "attribute code is another code", .Content = u"fS", .Def = u"fs", .Expected = false},
    {.Name = "pattern with letter case", .Content = u"fs", .Def = u"f_", .Expected = true},
    {.Name = "one of several", .Content = u"T,G", .Def = u"U, G", .Expected = true},
    {.Name = "pattern any run", .Content = u"gS", .Def = u"%S", .Expected = true},
    {.Name = "pattern one character", .Content = u"S", .Def = u"_S", .Expected = false},
    {.Name = "code in the dictionary tree", .Content = u"gS", .Def = u"INTREE(S)", .Expected = true},
    {.Name = "code outside the dictionary tree", .Content = u"G", .Def = u"INTREE(S)", .Expected = false},
    {.Name = "tree group beside plain codes", .Content = u"T", .Def = u"INTREE(S), T", .Expected = true},
    {.Name = "no search codes", .Content = u"G", .Def = u"", .Expected = false},
    {.Name = "empty content, no search codes", .Content = u"", .Def = u"", .Expected = true},
    {.Name = "empty content", .Content = u"", .Def = u"G", .Expected = false},
    {.Name = "blank content", .Content = u"   ", .Def = u"G", .Expected = false},
    {.Name = "blank content, no search codes", .Content = u"  ", .Def = u"", .Expected = true},
    // quantity levels
    {.Name = "quantity level listed", .Content = u"fS(u2)", .Def = u"u", .Expected = true, .Quant = u"2"},
    {.Name = "quantity level not listed", .Content = u"fS(u2)", .Def = u"u", .Expected = false, .Quant = u"3"},
    {.Name = "no level counts as 3", .Content = u"fS(u)", .Def = u"u", .Expected = true, .Quant = u"3"},
    // tree level
    {.Name = "attribute anywhere", .Content = u"G(fs,ms)", .Def = u"fs", .Expected = true},
    {.Name = "attribute is no main code", .Content = u"G(fs,ms)", .Def = u"fs", .Expected = false, .Tree = PT::qcpt_main},
    {.Name = "main code", .Content = u"G(fs,ms)", .Def = u"G", .Expected = true, .Tree = PT::qcpt_main},
    {.Name = "attribute level one", .Content = u"G(fs,ms)", .Def = u"ms", .Expected = true, .Tree = PT::qcpt_attr},
    {.Name = "main code is no attribute", .Content = u"G(fs,ms)", .Def = u"G", .Expected = false, .Tree = PT::qcpt_attr},
    {.Name = "attribute of an attribute", .Content = u"G(fS(u))", .Def = u"u", .Expected = false, .Tree = PT::qcpt_attr},
    // transitions and enumerations
    {.Name = "alone", .Content = u"fS", .Def = u"fS", .Expected = true, .Main = PM::qcpm_allein},
    {.Name = "in a transition is not alone", .Content = u"T-U-S", .Def = u"U", .Expected = false, .Main = PM::qcpm_allein},
    {.Name = "in an enumeration is not alone", .Content = u"fS,mS", .Def = u"mS", .Expected = false, .Main = PM::qcpm_allein},
    {.Name = "must: transition allowed", .Content = u"T-U-S", .Def = u"U", .Expected = true, .Main = PM::qcpm_must, .AllowTransition = true},
    {.Name = "must: only enumerations allowed", .Content = u"T-U-S", .Def = u"U", .Expected = false, .Main = PM::qcpm_must, .AllowSequence = true},
    {.Name = "must: enumeration allowed", .Content = u"fS,mS", .Def = u"mS", .Expected = true, .Main = PM::qcpm_must, .AllowSequence = true},
    {.Name = "must: only transitions allowed", .Content = u"fS,mS", .Def = u"mS", .Expected = false, .Main = PM::qcpm_must, .AllowTransition = true},
    {.Name = "must: nothing allowed", .Content = u"T-U", .Def = u"U", .Expected = false, .Main = PM::qcpm_must},
    {.Name = "must: alone fails", .Content = u"fS", .Def = u"fS", .Expected = false, .Main = PM::qcpm_must, .AllowTransition = true, .AllowSequence = true},
    {.Name = "can: nothing allowed, alone", .Content = u"fS", .Def = u"fS", .Expected = true, .Main = PM::qcpm_can},
    {.Name = "can: nothing allowed, in a transition", .Content = u"T-U", .Def = u"U", .Expected = false, .Main = PM::qcpm_can},
    {.Name = "can: transition allowed", .Content = u"T-U", .Def = u"U", .Expected = true, .Main = PM::qcpm_can, .AllowTransition = true},
    {.Name = "can: enumeration not allowed", .Content = u"fS,mS-gS", .Def = u"fS", .Expected = false, .Main = PM::qcpm_can, .AllowTransition = true},
    {.Name = "can: alone with transitions allowed", .Content = u"G", .Def = u"G", .Expected = true, .Main = PM::qcpm_can, .AllowTransition = true},
    // partner codes
    {.Name = "partner must held", .Content = u"T-U-S", .Def = u"T", .Expected = true, .Main = PM::qcpm_must, .AllowTransition = true, .MainMust = u"S"},
    {.Name = "partner must missing", .Content = u"T-U-S", .Def = u"T", .Expected = false, .Main = PM::qcpm_must, .AllowTransition = true, .MainMust = u"G"},
    {.Name = "partner must is not the code itself", .Content = u"T-U", .Def = u"T", .Expected = false, .Main = PM::qcpm_must, .AllowTransition = true, .MainMust = u"T"},
    {.Name = "partners only listed", .Content = u"T-U-S", .Def = u"T", .Expected = true, .Main = PM::qcpm_must, .AllowTransition = true, .MainOE = u"U,S"},
    {.Name = "a partner not listed", .Content = u"T-U-S", .Def = u"T", .Expected = false, .Main = PM::qcpm_must, .AllowTransition = true, .MainOE = u"U"},
    {.Name = "partners exclude others", .Content = u"T-U-S", .Def = u"T", .Expected = true, .Main = PM::qcpm_must, .AllowTransition = true, .MainOE = u"G", .MainMode = OE::qcp_excl},
    {.Name = "a partner excluded", .Content = u"T-U-S", .Def = u"T", .Expected = false, .Main = PM::qcpm_must, .AllowTransition = true, .MainOE = u"S", .MainMode = OE::qcp_excl},
    {.Name = "partner attributes are not partners", .Content = u"fS,mS(u2,t)", .Def = u"fS", .Expected = true, .Main = PM::qcpm_must, .AllowSequence = true, .MainOE = u"mS"},
    {.Name = "partner by dictionary tree", .Content = u"G-gS", .Def = u"G", .Expected = true, .Main = PM::qcpm_can, .AllowTransition = true, .MainMust = u"INTREE(S)"},
    // attributes
    {.Name = "without attribute", .Content = u"G(fs,ms)", .Def = u"G", .Expected = false, .Attr = PA::qcpa_ohne},
    {.Name = "without attribute, none", .Content = u"G", .Def = u"G", .Expected = true, .Attr = PA::qcpa_ohne},
    {.Name = "attribute required, none", .Content = u"G", .Def = u"G", .Expected = false, .Attr = PA::qcpa_must},
    {.Name = "attribute possible, none", .Content = u"G", .Def = u"G", .Expected = true, .Attr = PA::qcpa_can},
    {.Name = "attribute required", .Content = u"G(fs,ms)", .Def = u"G", .Expected = true, .Attr = PA::qcpa_must},
    {.Name = "attribute must held", .Content = u"G(fs,ms)", .Def = u"G", .Expected = true, .Attr = PA::qcpa_must, .AttrMust = u"fs"},
    {.Name = "attribute must missing", .Content = u"G(fs,ms)", .Def = u"G", .Expected = false, .Attr = PA::qcpa_must, .AttrMust = u"u"},
    {.Name = "attributes only listed", .Content = u"G(fs,ms)", .Def = u"G", .Expected = true, .Attr = PA::qcpa_can, .AttrOE = u"fs,ms"},
    {.Name = "an attribute not listed", .Content = u"G(fs,ms)", .Def = u"G", .Expected = false, .Attr = PA::qcpa_can, .AttrOE = u"fs"},
    {.Name = "an attribute excluded", .Content = u"G(fs,ms)", .Def = u"G", .Expected = false, .Attr = PA::qcpa_must, .AttrOE = u"ms", .AttrMode = OE::qcp_excl},
    {.Name = "attributes exclude others", .Content = u"G(fs,ms)", .Def = u"G", .Expected = true, .Attr = PA::qcpa_must, .AttrOE = u"u", .AttrMode = OE::qcp_excl},
    {.Name = "attribute of the enumeration", .Content = u"(fS,mS)(u)", .Def = u"fS", .Expected = true, .Attr = PA::qcpa_must, .AttrMust = u"u"},
    {.Name = "attribute's own attribute not counted", .Content = u"G(fS(u))", .Def = u"G", .Expected = false, .Attr = PA::qcpa_must, .AttrMust = u"u"},
    // all rules at once: a main code in an allowed transition with an attribute
    {"rules together", u"T-U(t)", u"U", true, PT::qcpt_main, PM::qcpm_must, true, false, u"T", u"", OE::qcp_only,
     PA::qcpa_must, u"t"},
    {"rules together, one fails", u"T-U(t)", u"U", false, PT::qcpt_main, PM::qcpm_must, true, false, u"T", u"",
     OE::qcp_only, PA::qcpa_ohne},
};

// Builds a clause from the rule members of a row. Content and Expected are not read here; the
// caller passes the content to ClauselTrue and compares the result.
StavixPtr<TSClass_SVQ_Clausel> MakeClausel(const ClauselCase& c) {
  auto clausel = TS_Stavix::CreateRoot<TSClass_SVQ_Clausel>();
  clausel->ClauselDef()->SetSingleDef(c.Def);
  clausel->ClauselDef()->SetSingleQuant(c.Quant);
  clausel->ClauselTreePos()->SetClauselTreePosition(c.Tree);
  // The transition and attribute parts belong to the clause, so these pointers are not freed here
  // and end with it.
  TSClass_SVQ_ClauselTransition* t = clausel->ClauselTransition();
  t->SetClauselTransition(c.Main);
  t->SetAllowTransition(c.AllowTransition);
  t->SetAllowSequence(c.AllowSequence);
  t->ClauselMainMust()->SetSingleDef(c.MainMust);
  t->ClauselMainOEDef()->SetSingleDef(c.MainOE);
  t->SetClauselMainOE(c.MainMode);
  TSClass_SVQ_ClauselAttributes* a = clausel->ClauselAttributes();
  a->SetClauselAttributes(c.Attr);
  a->ClauselAttrMust()->SetSingleDef(c.AttrMust);
  a->ClauselAttrOEDef()->SetSingleDef(c.AttrOE);
  a->SetClauselAttrOE(c.AttrMode);
  // Comes last, when all definitions are set, so that it works on their final state. After it the
  // clause is ready for evaluation.
  clausel->Prepare();
  return clausel;
}

// All rows share one tree. The last argument true has it built again from the content of the row,
// so nothing remains from the row before. The name of the row is printed on failure, because the
// whole table is one test.
TEST_F(SvqClausel, MatchingRules) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  for (const auto& c : kCases) {
    auto clausel = MakeClausel(c);
    EXPECT_EQ(clausel->ClauselTrue(*tree, u"S3PETRO", c.Content, true), c.Expected) << c.Name;
  }
}

// The last argument of ClauselTrue tells whether the content is parsed into the tree or the tree
// of the previous call is used. Several clauses on one field can thus share one parse, but the
// caller must pass true as soon as the content changes.
TEST_F(SvqClausel, TreeIsBuiltOnceForTheField) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  auto gravel = MakeClausel({.Name = "", .Content = u"", .Def = u"G", .Expected = true});
  // This clause matches the fS of the first content, since fS lies below S in the dictionary. The
  // text passed with false could not give that result.
  auto sand = MakeClausel({.Name = "", .Content = u"", .Def = u"INTREE(S)", .Expected = true});
  EXPECT_TRUE(gravel->ClauselTrue(*tree, u"S3PETRO", u"G,fS", true));
  // The second clause reads the tree of the first call: its content is not parsed again.
  EXPECT_TRUE(sand->ClauselTrue(*tree, u"S3PETRO", u"not parsed", false));
  // With true the tree is replaced: T is not below S, and the fS from before no longer counts.
  EXPECT_FALSE(sand->ClauselTrue(*tree, u"S3PETRO", u"T", true));
  // A field without a registered dictionary matches nothing.
  EXPECT_FALSE(gravel->ClauselTrue(*tree, u"S3GENES", u"G", true));
}

// ExecuteSingleClausel tries the definitions in order and returns the index of the first one that
// matches the record, or -1. It changes the clause while it runs, unlike ClauselTrue.
TEST_F(SvqClausel, ExecuteSingleClauselFindsTheFirstMatchingDefinition) {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs* fields = table->FieldDefs();
  fields->AddField(u"DEPTH", u"N", 8, 2);
  fields->AddField(u"PETRO", u"C", 80, 0, 0, 0, u"Petrography", u"S3PETRO", u"", u"", u"", u"");
  fields->AddField(u"ROCK", u"C", 80, 0, 0, 0, u"Rock", u"S3FARBE", u"", u"", u"", u"");
  TSClass_Record* record = table->AppendRecord();
  // SetValue counts fields from 0 in the order they were added, so 1 is PETRO and 2 is ROCK. For
  // PETRO the list G, U, T stops at U with index 1; T would match too but is not reached.
  record->SetValue(1, u"T-U(t)");
  record->SetValue(2, u"G");
  struct Case {
    const char* Name;
    const char16_t* StoredField;
    const char16_t* Field;
    std::vector<String> Defs;
    int Expected;
  } cases[] = {
      {"first match wins", u"PETRO", u"PETRO", {u"G", u"U", u"T"}, 1},
      {"nothing matches", u"PETRO", u"PETRO", {u"G", u"S"}, -1},
      {"no definitions", u"PETRO", u"PETRO", {}, -1},
      // the colour dictionary of ROCK knows no "G"; a stored ROCKNAME reads petrography
      {"field's own dictionary", u"PETRO", u"ROCK", {u"G"}, -1},
      {"ROCKNAME reads petrography", u"ROCKNAME", u"ROCK", {u"T", u"G"}, 1},
  };
  for (const auto& c : cases) {
    // A new clause for each row, because the call overwrites the field and the definition of the
    // clause.
    auto clausel = TS_Stavix::CreateRoot<TSClass_SVQ_Clausel>();
    clausel->SetClauselField(c.StoredField);
    // The stored field and the field passed in have separate roles: the second names the value to
    // read, while a stored ROCKNAME switches the dictionary to petrography. With it the "G" in
    // ROCK is found by the second definition, index 1.
    EXPECT_EQ(clausel->ExecuteSingleClausel(*record, *table->TableStructure(), c.Field, c.Defs), c.Expected)
        << c.Name;
    // The stored field is replaced by the one passed in, so a stored ROCKNAME is gone after the
    // call.
    EXPECT_EQ(clausel->ClauselField(), c.Field) << c.Name;
    // The clause keeps the last definition it tried.
    if (!c.Defs.empty()) {
      // On a match that is the matching definition, otherwise the last of the list: G, S without a
      // match leaves S. An empty list has no last element, hence the condition around this check.
      EXPECT_EQ(clausel->ClauselDef()->SingleDef(), c.Expected >= 0 ? c.Defs[size_t(c.Expected)] : c.Defs.back());
    }
  }
}

// Runs the whole matching table in two threads over the same clauses and expects the results of a
// single run from both.
TEST_F(SvqClausel, OneClauselIsEvaluatedByTwoRunsAtOnce) {
  // A shared clause is only read: each run brings its own tree.
  std::vector<StavixPtr<TSClass_SVQ_Clausel>> clausels;
  std::vector<bool> expected;
  for (const auto& c : kCases) {
    // MakeClausel has already called Prepare, so that step is finished for all clauses before a
    // thread starts.
    clausels.push_back(MakeClausel(c));
    expected.push_back(c.Expected);
  }
  // The tree is local to the run, since ClauselTrue rebuilds it for each content. Sharing it would
  // let one thread replace the codes that the other is reading.
  auto run = [&](std::vector<bool>& results) {
    auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    for (size_t i = 0; i < clausels.size(); ++i)
      results.push_back(clausels[i]->ClauselTrue(*tree, u"S3PETRO", kCases[i].Content, true));
  };
  // Each thread writes to its own vector. Elements of vector<bool> share storage, so even writes
  // to different places of a common one would collide.
  std::vector<bool> first, second;
  std::thread a([&] { run(first); }), b([&] { run(second); });
  // Both threads are joined before the results are read, and before the vectors they refer to go
  // out of scope.
  a.join();
  b.join();
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
}

// A clause finds its field list and dictionaries through the query it belongs to, which leads to a
// table of the global object type definitions.
TEST_F(SvqClausel, FieldsAndDictionaryOfTheQueryLayerTable) {
  TSClass_ObjectTypeDefinitions* definitions = CreateGlobalObjectTypeDefinitions();
  auto* structure = static_cast<TSClass_TableStructure*>(
      definitions->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  structure->Description()->SetTab_Desc(u"SCHICHT");
  // The 7 stored here is the number that GetFldDictionary hands back through tabTRC for PETRO
  // further down.
  structure->Description()->SetPVWord16(5, 7);
  structure->FieldDefs()->AddField(u"DEPTH", u"N", 8, 2);
  structure->FieldDefs()->AddField(u"PETRO", u"C", 80, 0, 0, 0, u"Petrography", u"S3PETRO", u"", u"", u"", u"");
  structure->FieldDefs()->AddField(u"FARBE", u"C", 80, 0, 0, 0, u"Colour", u"S3FARBE", u"", u"", u"", u"");
  auto query = TS_Stavix::CreateRoot<FakeLayerQuery>();
  // The clause is built inside the query and not as a root, because it reaches the table through
  // its owners.
  auto* clausels = static_cast<TSClass_SVQ_Clausels*>(query->AddClassToCollection(TSClass_SVQ_Clausels::StaticClassInfo()));
  auto* clausel = static_cast<TSClass_SVQ_Clausel*>(clausels->AddClassToCollection(TSClass_SVQ_Clausel::StaticClassInfo()));
  std::vector<String> names;
  clausel->SetupClauselFieldNames(names);
  // Two of the three fields: DEPTH has no dictionary and is not offered.
  EXPECT_EQ(names.size(), 2u);
  uint16_t tabTRC = 0;
  // Written in lower case on purpose: the field PETRO is found regardless of letter case.
  clausel->SetClauselField(u"petro");
  EXPECT_EQ(clausel->GetFldDictionary(tabTRC), s3petro_);
  EXPECT_EQ(tabTRC, 7);
  clausel->SetClauselField(u"DEPTH");
  EXPECT_EQ(clausel->GetFldDictionary(tabTRC), nullptr);
  // The output is set even when there is no dictionary: it becomes 1 and does not keep the 7 of
  // the call before.
  EXPECT_EQ(tabTRC, 1);
  // Outside a query there is no table.
  auto alone = TS_Stavix::CreateRoot<TSClass_SVQ_Clausel>();
  alone->SetClauselField(u"PETRO");
  // The list still holds two names here, so the call has to empty it and not merely add nothing.
  alone->SetupClauselFieldNames(names);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(alone->GetFldDictionary(), nullptr);
  // The definitions are global, so they are removed before the next test.
  FreeGlobalObjectTypeDefinitions();
}

// The list is ordered by field number, so that clauses on the same field follow one another. Among
// equal numbers the one added later comes first: a with 4, b with 2 and c with 4 give b, c, a.
TEST_F(SvqClausel, RunListsClauselsByField) {
  auto a = TS_Stavix::CreateRoot<TSClass_SVQ_Clausel>(), b = TS_Stavix::CreateRoot<TSClass_SVQ_Clausel>(),
       c = TS_Stavix::CreateRoot<TSClass_SVQ_Clausel>();
  TSVQ_ClauselRunState sa, sb, sc;
  sa.FieldNr = 4;
  sb.FieldNr = 2;
  sc.FieldNr = 4;
  TSVQ_FieldSortedClausels sorted;
  sorted.Add(*a, sa);
  sorted.Add(*b, sb);
  sorted.Add(*c, sc);
  std::vector<const TSClass_SVQ_Clausel*> order;
  for (const TSVQ_FieldSortedClausel* e : sorted) order.push_back(e->Clausel);
  EXPECT_EQ(order, (std::vector<const TSClass_SVQ_Clausel*>{b.get(), c.get(), a.get()}));
}

// Each failing row has a single fault: no name, no field, or a definition that cannot be accepted.
// The order of the checks is therefore not fixed by this test.
TEST_F(SvqClausel, Validation) {
  struct Case {
    const char16_t* Name;
    const char16_t* Field;
    const char16_t* Def;
    uint16_t Expected;
  } cases[] = {
      {u"", u"PETRO", u"G", 1643},
      {u"Gravel", u"", u"G", 4090},
      {u"Gravel", u"PETRO", u"P:G", 4449},
      {u"Gravel", u"PETRO", u"G, INTREE(S)", 0},
  };
  for (const auto& c : cases) {
    auto clausel = TS_Stavix::CreateRoot<TSClass_SVQ_Clausel>();
    clausel->SetClauselName(c.Name);
    clausel->SetClauselField(c.Field);
    clausel->ClauselDef()->SetSingleDef(c.Def);
    TTS_ValidInfo info;
    EXPECT_EQ(clausel->ClassIsValid(info), c.Expected == 0) << ToUtf8(c.Def);
    // The expected number selects the message text; 0 stands for a valid clause, which must leave
    // the message empty.
    EXPECT_EQ(info.ErrorMessage, c.Expected ? GetMessage(c.Expected) : String()) << ToUtf8(c.Def);
  }
  // A clause without a name falls back to a message text as its display name.
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_SVQ_Clausel>()->GetUserClassName(), GetMessage(3469));
}

}  // namespace
}  // namespace stavix::test

namespace stavix::test {
namespace {

// With a ground description the names offered come from a loaded configuration and not from the
// fields of a table, so no table structure is set up here.
TEST_F(SvqClausel, AGroundDescriptionQueryOffersTheVariablesOfItsConfiguration) {
  RegisterAllClassTables();
  AddUGLConfigClasses();
  CreateSystemStructures();
  // The process number keeps test processes that run at the same time out of each other's
  // directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stavix_svqugl_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
  // The numbers return in the variable name: standard 2 and property 4 give UGL_0002_0004, each
  // padded to four digits.
  auto* standard = conf->UGL_Conf_Standards()->AddStandard(2, u"Std");
  standard->UGL_Conf_Properties()->AddProperty(4, u"Soil", u"SOIL");
  // Added without a third argument, unlike the property before it, and not among the names offered
  // below.
  standard->UGL_Conf_Properties()->AddProperty(5, u"Remark");
  conf->SaveStavixClassToFile(dir.string() + "/SCHICHT.UGL");
  TUGLConfigs* configs = CreateUGLConfigs();
  // The configuration is found by its name in the directory, so the name must match the file saved
  // above without its extension. The directory is passed with its closing slash.
  configs->CheckLoadUGL(FromUtf8(dir.string() + "/"), u"SCHICHT");
  ASSERT_EQ(configs->Count(), 1);

  auto query = TS_Stavix::CreateRoot<FakeLayerQuery>();
  // Set before the names are requested, since it decides which source the clause asks.
  query->GroundDescription = true;
  auto* clausels = static_cast<TSClass_SVQ_Clausels*>(query->AddClassToCollection(TSClass_SVQ_Clausels::StaticClassInfo()));
  auto* clausel = static_cast<TSClass_SVQ_Clausel*>(clausels->AddClassToCollection(TSClass_SVQ_Clausel::StaticClassInfo()));
  std::vector<String> names;
  clausel->SetupClauselFieldNames(names);
  EXPECT_EQ(names, (std::vector<String>{u"Std - Soil [UGL_0002_0004]"}));

  // Without the configuration the query offers nothing and says so.
  int dialogs = 0;
  // Counts the dialogs through the log hook. The function refers to a local variable, so the hook
  // is cleared again before the test ends.
  MessageDialogHooks().Log = [&](const TStavixMessageDialog&, int) { ++dialogs; };
  // The query stays as it was and only the configuration goes, so the next call must also empty
  // the list filled before.
  configs->DeleteUGL(u"SCHICHT");
  clausel->SetupClauselFieldNames(names);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(dialogs, 1);
  MessageDialogHooks().Log = nullptr;
  // The global objects are freed in the reverse order of their creation, and the directory is
  // removed last.
  FreeUGLConfigs();
  FreeSystemStructures();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace stavix::test
