// One dictionary: its file form, the run-time indexes and the lookups.
#include <algorithm>

#include "TreeViewTestSupport.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionary_fixture.h"

namespace stavix::test {
namespace {

using DictionaryModel = DictionaryFixture;

// Exercises a single dictionary from its stored bytes to its searches, tree selections and text
// lists. Most tests build their data with MakeDictionary, which leaves the codes sorted and
// indexed, and then change codes, definitions or parameters through the dictionary's own objects.
// The CodesOf helpers reduce results to code strings, so that order is compared along with
// content. The DictionaryTree tests add a class tree in which some codes occur twice, which
// separates tree order from code order. Two tests set a global service hook and clear it again
// before they compare.
std::vector<String> CodesOf(const TSClass_Dictionary& d) {
  std::vector<String> r;
  for (int i = 0; i < d.GetCodes()->Count(); ++i) r.push_back(d.GetCodes()->CodeAt(i)->Code());
  return r;
}

// Keeps the order of the selection, which the tree tests rely on.
std::vector<String> CodesOf(const std::vector<TSClass_DictionaryCode*>& l) {
  std::vector<String> r;
  for (auto* c : l) r.push_back(c->Code());
  return r;
}

TEST_F(DictionaryModel, FileHasItsHeaderAndReadsBackWithSortedCodes) {
  WriteDictionaryFile(u"SOIL", {{u"b", u"lower b"}, {u"B", u"upper B"}, {u"a", u"lower a"}, {u"A1", u"A one"}});
  auto bytes = ReadBytes(syslib_ + u"SOIL.SSD");
  const std::string id = "Stavix20-DICSTM";
  // The checks below read up to index 20 (5 plus the 15 characters of the id), so a shorter file
  // has to stop the test here.
  ASSERT_GT(bytes.size(), 6 + id.size());
  // Numbers in the header are stored low byte first: two bytes for this value, two for the length
  // of the id, then the id itself without a terminator.
  EXPECT_EQ(bytes[0] | (bytes[1] << 8), 2049);
  EXPECT_EQ(size_t(bytes[2] | (bytes[3] << 8)), id.size());
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 4 + long(id.size())), id);
  EXPECT_EQ(bytes[4 + id.size()], 2);
  EXPECT_EQ(bytes[5 + id.size()], 2);

  auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  d->LoadStavixClassFromFile(ToUtf8(syslib_ + u"SOIL.SSD"));
  // The rows were written as b, B, a, A1. The order is by character value, so capitals come before
  // small letters.
  EXPECT_EQ(CodesOf(*d), (std::vector<String>{u"A1", u"B", u"a", u"b"}));
  EXPECT_EQ(d->SEARCH_DefaultLong(u"B", false), u"upper B");
  // SortID counts from 1 while the index counts from 0.
  for (int i = 0; i < d->GetCodes()->Count(); ++i) EXPECT_EQ(d->GetCodes()->CodeAt(i)->SortID, i + 1);
}

TEST_F(DictionaryModel, LongReferencesKeepTheFirstCodeInCodeOrder) {
  auto d = MakeDictionary(u"X", {{u"Z", u"Sand"}, {u"M", u"Sand"}, {u"K", u"Clay"}});
  EXPECT_EQ(d->GetCodes()->SEARCH_CodeByDefaultLong(u"Sand")->Code(), u"M");
  // Three codes but two entries, because "Sand" is held once, for M. Z was added first, yet M
  // precedes it in code order.
  EXPECT_EQ(d->GetCodes()->LongReferences().size(), 2u);
  String code;
  EXPECT_TRUE(d->SEARCH_CodeStringByDefaultLong(u"Clay", code));
  EXPECT_EQ(code, u"K");
  EXPECT_EQ(d->GetCodes()->SEARCH_CodeIndexByDefaultLong(u""), -1);
  // The flag true ignores case; with false "sand" does not match "Sand" and the result is empty.
  EXPECT_EQ(d->SEARCH_CodeStringByDefaultLong(u"sand", true), u"M");
  EXPECT_EQ(d->SEARCH_CodeStringByDefaultLong(u"sand", false), u"");
  // Deleting the owner hands the text to the next code.
  d->GetCodes()->CODE_DeleteCode(u"M");
  EXPECT_EQ(d->GetCodes()->SEARCH_CodeByDefaultLong(u"Sand")->Code(), u"Z");
}

TEST_F(DictionaryModel, LongWithoutCommentCutsTheLastBracketedComment) {
  struct Case {
    const char16_t* Long;
    const char16_t* Expected;
  };
  // Only a bracket at the end counts as a comment, and just the last one goes, together with the
  // blanks before it: "Sand [a] [b]" keeps "[a]". No blank is needed in front, as "Sand[x]" shows.
  const Case cases[] = {
      {u"Sand [fine]", u"Sand"},        {u"Sand    [fine]", u"Sand"}, {u"[fine] Sand", u"[fine] Sand"},
      {u"Sand [a] [b]", u"Sand [a]"},   {u"Sand", u"Sand"},           {u"Sand[x]", u"Sand"},
  };
  auto d = MakeDictionary(u"X", {{u"A", u""}});
  auto* def = d->GetCodes()->CodeAt(0)->CodeDefs()->DefaultCodeDef();
  for (const auto& c : cases) {
    def->SetLong(c.Long);
    EXPECT_EQ(def->LongWithoutComment(), c.Expected) << ToUtf8(c.Long);
  }
}

TEST_F(DictionaryModel, CodeOptionsPackAndGroupTypes) {
  auto d = MakeDictionary(u"X", {{u"A", u"a"}});
  auto* c = d->GetCodes()->CodeAt(0);
  c->SetCodeGroupOptionType(3);
  // Type 3 is stored as the single bit 4 and read back as 3.
  EXPECT_EQ(c->CodeGroupOptions(), 4u);
  EXPECT_EQ(c->CodeGroupOptionType(), 3);
  // 7 is not taken as a type: it clears the bit set before instead of leaving the old type in
  // force.
  c->SetCodeGroupOptionType(7);
  EXPECT_EQ(c->CodeGroupOptions(), 0u);
  EXPECT_EQ(c->CodeGroupOptionType(), 0);
  // Number type bits: 3 wins over 2.
  c->SetObjectCodeOpt((1u << 2) | (1u << 3) | (1u << 5));
  EXPECT_EQ(c->TranslateNumberType(), TDictCodeTranslateNumberType::dctnu_Anteil1);
  EXPECT_TRUE(c->SyntaxOptionColon());
  // The value set was 4 + 8 + 32 = 44. Bit 2 lost against bit 3 and is not written back, which
  // leaves 8 + 32 = 40.
  EXPECT_EQ(c->GetObjectCodeOpt(), (1u << 3) | (1u << 5));
  // The list is split at commas, with the blank after one dropped and case ignored, so " hyd"
  // answers to "HYD". An empty category matches as well.
  c->SetCodeCategories(u"GEO, hyd");
  EXPECT_TRUE(c->HasInputCategory(u"HYD"));
  EXPECT_TRUE(c->HasInputCategory(u""));
  EXPECT_FALSE(c->HasInputCategory(u"LAB"));
}

using treetest::ShownBelow;

// A dictionary shows its codes and its code tree's root; a code and a code
// definition show the sign; a tree node shows its child nodes.
TEST_F(DictionaryModel, TheTreeShowsCodesSignsAndTreeNodes) {
  auto d = MakeDictionary(u"X", {{u"Z", u"Sand"}});
  TSClass_DictionaryTreeNode* root = d->GetDictionaryTree()->RootNode();
  EXPECT_EQ(ShownBelow(*d), (std::vector<TS_Stavix*>{d->GetCodes(), root}));
  TSClass_DictionaryCode* code = d->GetCodes()->CodeAt(0);
  TSClass_DictionaryCodeDef* def = code->CodeDefs()->DefaultCodeDef();
  ASSERT_NE(def, nullptr);
  // The code shows the very sign object of its default definition, the same one the definition
  // shows in the next check.
  EXPECT_EQ(ShownBelow(*code), std::vector<TS_Stavix*>{def->Sign()});
  EXPECT_EQ(ShownBelow(*def), std::vector<TS_Stavix*>{def->Sign()});
  TS_Stavix* a = root->ChildNodes()->AddClassToCollection(TSClass_DictionaryTreeNode::StaticClassInfo());
  TS_Stavix* b = root->ChildNodes()->AddClassToCollection(TSClass_DictionaryTreeNode::StaticClassInfo());
  EXPECT_EQ(ShownBelow(*root), (std::vector<TS_Stavix*>{a, b}));

  // A code without a definition of the default language gets one first.
  auto codes = TS_Stavix::CreateRoot<TSClass_DictionaryCodes>();
  TSClass_DictionaryCode* bare = codes->AddCode(u"A");
  // Strips the definitions the new code may already have, so that the one found afterwards must
  // come from showing the code.
  bare->CodeDefs()->FreeAll();
  EXPECT_EQ(ShownBelow(*bare).size(), 1u);
  EXPECT_NE(bare->CodeDefs()->DefaultCodeDef(), nullptr);
}

TEST_F(DictionaryModel, CodeOutsideADictionaryUsesLanguageZero) {
  auto codes = TS_Stavix::CreateRoot<TSClass_DictionaryCodes>();
  auto* c = codes->AddCode(u"A");
  EXPECT_EQ(c->CodeDefs()->DefaultLanguageID(), 0);
  ASSERT_NE(c->CodeDefs()->DefaultCodeDef(), nullptr);
  EXPECT_EQ(c->CodeDefs()->DefaultCodeDef()->LanguageID(), 0);
}

TEST_F(DictionaryModel, SearchWithMarks) {
  auto d = MakeDictionary(u"X", {{u"U", u"plain"}, {u"U?", u"questioned"}, {u"G", u"gravel"}});
  struct Case {
    const char16_t* Code;
    const char16_t* Mark;
    const char16_t* Found;
    const char16_t* MarkAfter;
  };
  // Code and mark are first tried together: U with "?" finds the code "U?", and the mark becomes a
  // blank because it is used up. G has no such variant, so plain G is found and the mark stays for
  // the caller. When neither form exists, as for Q, the mark is left as it was.
  const Case cases[] = {
      {u"U", u"?", u"U?", u" "}, {u"G", u"?", u"G", u"?"}, {u"G", u"!", u"G", u"!"}, {u"U", u"", u"U", u""},
      {u"Q", u"?", nullptr, u"?"},
  };
  for (const auto& c : cases) {
    // Passed by reference and possibly changed by the search, so each case needs a fresh copy.
    String fz = c.Mark;
    auto* r = d->SEARCH_CODEExt(c.Code, fz, nullptr);
    if (c.Found) {
      ASSERT_TRUE(r) << ToUtf8(c.Code);
    } else {
      EXPECT_FALSE(r);
    }
    if (r) {
      EXPECT_EQ(r->Code(), c.Found);
    }
    EXPECT_EQ(fz, c.MarkAfter);
  }
  // With no database code set, the code comes back as passed, U and not "U?". Once G has one, that
  // is returned instead.
  EXPECT_EQ(d->SEARCH_GetRecodeDB(u"U", u"?"), u"U");
  d->GetCodes()->SEARCH_SearchCode(u"G", false)->SetCodeDB(u"GR");
  EXPECT_EQ(d->SEARCH_GetRecodeDB(u"G", u""), u"GR");
  TDictionaryQueryRestriction r;
  r.CodeStartsWith = u"G";
  String fz;
  EXPECT_FALSE(d->SEARCH_CODEExt(u"U", fz, &r));
  EXPECT_TRUE(d->SEARCH_CODEExt(u"G", fz, &r));
}

TEST_F(DictionaryModel, SearchIgnoringCaseFindsEveryCode) {
  // Sorted ordinally: "B", "C", "a"; a case-insensitive binary search over
  // this order would miss "a".
  auto d = MakeDictionary(u"X", {{u"a", u"1"}, {u"B", u"2"}, {u"C", u"3"}, {u"Ab", u"4"}, {u"aB", u"5"}});
  auto* codes = d->GetCodes();
  ASSERT_NE(codes->SEARCH_SearchCode(u"A", true), nullptr);
  // The codes are sorted as Ab, B, C, a, aB. The whole code has to match, so "Ab" at the front is
  // no answer to "A".
  EXPECT_EQ(codes->SEARCH_SearchCode(u"A", true)->Code(), u"a");
  EXPECT_EQ(codes->SEARCH_SearchCode(u"b", true)->Code(), u"B");
  EXPECT_EQ(codes->SEARCH_SearchCode(u"aB", true)->Code(), u"aB");  // the exact one first
  EXPECT_EQ(codes->SEARCH_SearchCode(u"AB", true)->Code(), u"Ab");  // else the first in code order
  EXPECT_EQ(codes->SEARCH_SearchCode(u"A", false), nullptr);
  EXPECT_EQ(codes->SEARCH_SearchCode(u"D", true), nullptr);
}

// Adds a class tree to four codes. Below the root, class ka holds z, x, y and a name without a
// code; class kb holds w and the subclass kb2 with y and z. So y and z occur in both branches, x
// only in ka and w only in kb.
class DictionaryTree : public DictionaryFixture {
 protected:
  void SetUp() override {
    DictionaryFixture::SetUp();
    d_ = MakeDictionary(u"X", {{u"x", u"X"}, {u"y", u"Y"}, {u"z", u"Z"}, {u"w", u"W"}});
    auto* root = d_->GetDictionaryTree()->RootNode();
    auto* a = root->AddChildNode(TDictTreeNodeType::dicttn_class, u"A", u"ka");
    for (auto* c : {u"z", u"x", u"y", u"missing"}) a->AddChildNode(TDictTreeNodeType::dicttn_code, c);
    auto* b = root->AddChildNode(TDictTreeNodeType::dicttn_class, u"B", u"kb");
    b->AddChildNode(TDictTreeNodeType::dicttn_code, u"w");
    auto* b2 = b->AddChildNode(TDictTreeNodeType::dicttn_class, u"B2", u"kb2");
    b2->AddChildNode(TDictTreeNodeType::dicttn_code, u"y");
    b2->AddChildNode(TDictTreeNodeType::dicttn_code, u"z");
  }
  std::vector<String> Select(const String& classData) {
    std::vector<TSClass_DictionaryCode*> l;
    d_->TREE_GetCodesForClassData(classData, l);
    return CodesOf(l);
  }
  StavixPtr<TSClass_Dictionary> d_;
};

TEST_F(DictionaryTree, ClassNodeSelections) {
  using V = std::vector<String>;
  // ka gives z, x, y; kb adds w and, through its subclass, y and z, which are already there and
  // not repeated. The node "missing" contributes nothing.
  EXPECT_EQ(Select(u"U\tka\tkb"), (V{u"z", u"x", u"y", u"w"}));
  // ka has z, x, y and kb has w, y, z. Common are y and z, and z comes first as it does in ka.
  EXPECT_EQ(Select(u"I\tka\tkb"), (V{u"z", u"y"}));  // in the order of the first node
  EXPECT_EQ(Select(u"I\tka\tnone"), (V{u"z", u"x", u"y"}));  // an unknown key takes no part
  EXPECT_EQ(Select(u"U"), V{});
  EXPECT_EQ(Select(u"I"), V{});
  EXPECT_EQ(Select(u"u\tkb2"), (V{u"y", u"z"}));
}

TEST_F(DictionaryTree, RestrictionByClassNodes) {
  TDictionaryQueryRestriction r;
  r.ClassNodes = u"U\tnone";
  String fz;
  EXPECT_FALSE(d_->SEARCH_CODEExt(u"x", fz, &r));
  // Tells the caller that the class selection itself holds no codes. With kb the flag goes back to
  // false although x is still refused, because kb has codes and x is just not one of them.
  EXPECT_TRUE(r.EmptyClass);
  r.ClassNodes = u"U\tkb";
  EXPECT_FALSE(d_->SEARCH_CODEExt(u"x", fz, &r));
  EXPECT_FALSE(r.EmptyClass);
  EXPECT_TRUE(d_->SEARCH_CODEExt(u"w", fz, &r));
  String code;
  bool empty = false;
  EXPECT_FALSE(d_->SEARCH_CodeStringByDefaultLong(u"X", u"U\tkb", code, empty));
  EXPECT_TRUE(d_->SEARCH_CodeStringByDefaultLong(u"W", u"U\tkb", code, empty));
  EXPECT_EQ(code, u"w");
  EXPECT_FALSE(d_->SEARCH_CodeStringByDefaultLong(u"W", u"U\tnone", code, empty));
  // W exists, but the unknown class leaves no code to search, and this overload reports that
  // through its last argument.
  EXPECT_TRUE(empty);
}

TEST_F(DictionaryTree, TreeNodeValidity) {
  auto* a = d_->GetDictionaryTree()->RootNode()->ChildNodes()->NodeAt(0);
  TTS_ValidInfo ok;
  EXPECT_TRUE(a->ChildNodes()->NodeAt(0)->ClassIsValid(ok));
  TTS_ValidInfo bad;
  // Node 3 is "missing", which names no code of the dictionary. The message gives the offending
  // name.
  EXPECT_FALSE(a->ChildNodes()->NodeAt(3)->ClassIsValid(bad));
  EXPECT_EQ(bad.ErrorMessage, GetMessageColon(1857) + u" missing");
  auto* empty = a->AddChildNode(TDictTreeNodeType::dicttn_code, u"");
  TTS_ValidInfo v;
  EXPECT_TRUE(empty->ClassIsValid(v));
  std::vector<String> names;
  empty->GetParentNodeNameList(names);
  // The list runs from the class down to the node itself, whose name is empty here, and leaves out
  // the root.
  EXPECT_EQ(names, (std::vector<String>{u"A", u""}));
}

TEST_F(DictionaryTree, LongListsAndQueryHelper) {
  TDictionaryLongList list;
  d_->GetDefaultLongs(list, dicblo_AddEmptyEntry, nullptr, TResourceLanguage::sstr_automatic);
  std::vector<String> texts;
  for (auto& e : list) texts.push_back(e.first);
  EXPECT_EQ(texts, (std::vector<String>{u"", u"W", u"X", u"Y", u"Z"}));
  TDictionaryQueryRestriction r;
  r.CodeStartsWith = u"w";
  d_->GetDefaultLongs(list, dicblo_OrderByTreeStructure, &r, TResourceLanguage::sstr_automatic);
  texts.clear();
  for (auto& e : list) texts.push_back(e.first);
  // Each tree position gives an entry, so Y and Z appear twice. The five earlier entries are gone,
  // as the call refills the list.
  EXPECT_EQ(texts, (std::vector<String>{u"Z", u"X", u"Y", u"W", u"Y", u"Z"}));  // tree order, restriction ignored

  // Giving x and y the same normalised text makes the texts ambiguous across the dictionary, while
  // z and w have none.
  d_->GetCodes()->SEARCH_SearchCode(u"x", false)->SetDefaultNormText(u"N");
  d_->GetCodes()->SEARCH_SearchCode(u"y", false)->SetDefaultNormText(u"N");
  bool dinEmpty = true;
  EXPECT_FALSE(d_->SEARCH_UniqueDinCodes(dinEmpty));
  EXPECT_FALSE(dinEmpty);
  TDictionaryQueryHelper h;
  h.Restriction.ClassNodes = u"U\tkb";
  d_->SEARCH_FillQueryHelper(h);
  EXPECT_EQ(h.ShortCodes.size(), 3u);
  // The restriction to kb leaves w, y and z. Of the two codes sharing "N" only y is among them, so
  // there is no duplicate within the helper.
  EXPECT_FALSE(h.DuplDinCodes);
  h.GetVisibleList(u"w", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].second->Code(), u"w");
}

TEST_F(DictionaryModel, TranslationNumberRangeAndParameters) {
  auto d = MakeDictionary(u"X", {{u"A", u"a"}});
  auto* params = d->GetParams();
  for (const char16_t* n : {u"$trnumb3", u"$TRNUMB7", u"$TRPLUS"}) {
    // The class info passed in decides which class is created, which is what makes the cast hold.
    auto* p = static_cast<TSClass_DictionaryParam*>(params->AddClassToCollection(TSClass_DictionaryParam::StaticClassInfo()));
    p->SetParamName(n);
    p->SetDefaultContent(String(n) + u" word");
  }
  // Has to follow the adding of the parameters, since the range comes from their names. 3 and 7
  // are taken from the numbered ones whatever their case; "$TRPLUS" has no number and does not
  // count.
  d->PrepareZahlRange();
  EXPECT_EQ(d->FDic_MinZahl, 3);
  EXPECT_EQ(d->FDic_MaxZahl, 7);
  EXPECT_EQ(params->GetParamContent(u"$trplus", 0), u"$TRPLUS word");
  // Nothing was set for 9, and the default content is not used in its place.
  EXPECT_EQ(params->GetParamContent(u"$TRPLUS", 9), u"");
  EXPECT_TRUE(params->FindParam(u"$TRNUMB7")->IsTRNUMBVar());
}

// A list in another language than the dictionary's shows the translated
// long texts as translations show them, without their bracketed comments; a
// text repeated ignoring case names its code.
TEST_F(DictionaryModel, TranslatedListTextsLeaveOutTheirComments) {
  auto d = MakeDictionary(u"X", {{u"U1", u"Schluff [fein]"}, {u"U2", u"Schluff [grob]"}, {u"T", u"Ton"}});
  const std::pair<const char16_t*, const char16_t*> translated[] = {
      {u"U1", u"Silt [fine]"}, {u"U2", u"silt [coarse]"}, {u"T", u"Clay"}};
  for (const auto& [code, text] : translated)
    d->GetCodes()->SEARCH_SearchCode(code, false)->CodeDefs()->LanguageCodeDefNeeded(8)->SetLong(text);
  auto& sets = DictionaryTableSetServices();
  // Stands in for the service that maps a list language to language ids, here to the 8 under which
  // the translations were stored.
  sets.PrepareSearchIDs = [](TResourceLanguage language, std::vector<uint16_t>& ids) {
    if (language == TResourceLanguage::sstr_english) ids = {8};
  };
  TDictionaryLongList list;
  d->GetDefaultLongs(list, dicblo_DefineListLanguage, nullptr, TResourceLanguage::sstr_english);
  // The services are global, so the hook is cleared before the checks and does not reach later
  // tests.
  sets.PrepareSearchIDs = nullptr;
  std::vector<String> texts;
  for (auto& e : list) texts.push_back(e.first + u"=" + e.second->Code());
  // Without comments U1 and U2 become "Silt" and "silt", which are equal ignoring case. The first
  // in code order keeps its plain text and the second gets its code in brackets.
  EXPECT_EQ(texts, (std::vector<String>{u"Clay=T", u"Silt=U1", u"silt [U2]=U2"}));
}

// The list drops texts equal ignoring the case of any letter, so a translated
// text repeated in another case of an umlaut names its code instead of
// vanishing from the list.
TEST_F(DictionaryModel, TranslatedListTextsRepeatedInAnotherCaseOfAnUmlautStay) {
  auto d = MakeDictionary(u"X", {{u"A", u"a"}, {u"B", u"b"}});
  d->GetCodes()->SEARCH_SearchCode(u"A", false)->CodeDefs()->LanguageCodeDefNeeded(8)->SetLong(u"\u00D6l");
  d->GetCodes()->SEARCH_SearchCode(u"B", false)->CodeDefs()->LanguageCodeDefNeeded(8)->SetLong(u"\u00F6l");
  auto& sets = DictionaryTableSetServices();
  sets.PrepareSearchIDs = [](TResourceLanguage, std::vector<uint16_t>& ids) { ids = {8}; };
  TDictionaryLongList list;
  d->GetDefaultLongs(list, dicblo_DefineListLanguage, nullptr, TResourceLanguage::sstr_english);
  sets.PrepareSearchIDs = nullptr;
  std::vector<String> texts;
  for (auto& e : list) texts.push_back(e.first);
  // The texts differ only in capital and small O umlaut. Folding just the letters A to Z would
  // take them for different and leave B without its code.
  EXPECT_EQ(texts, (std::vector<String>{u"\u00D6l", u"\u00F6l [B]"}));
}

}  // namespace
}  // namespace stavix::test
