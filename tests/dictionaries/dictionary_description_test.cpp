// A dictionary's description (delimiters, option accessors, blanks in codes),
// the empty dictionary and removing a language.
#include "dictionary_fixture.h"

namespace stavix::test {
namespace {

// Checks how a dictionary description turns its inputs into run-time state and what an empty
// dictionary starts with. The first test sets delimiters, options and descriptors on one
// description object in turn, so later steps have to replace the state left by earlier ones. The
// second follows a prepared dictionary through its codes, language list and tree, then adds a
// language and removes it again.
class DictionaryDescription : public DictionaryFixture {};

TEST_F(DictionaryDescription, DelimitersFollowTheMainAndDefinitionBit) {
  auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  TSClass_DictionaryDescription* desc = d->GetDescription();
  struct Case {
    const char16_t* delimiters;
    bool mainAndDef;
    char16_t main, def;
  };
  // With the bit off, ",;" gives no main delimiter and its first character ',' separates
  // definitions. With it on, the first character is main and the second is for definitions, so a
  // lone "," leaves the latter 0.
  for (const Case& c : {Case{u",;", false, 0, u','}, Case{u",;", true, u',', u';'}, Case{u",", true, u',', 0},
                        Case{u"", false, 0, 0}}) {
    desc->SetDelimiters(c.delimiters);
    desc->SetUseMainAndDefDelimiter(c.mainAndDef);
    desc->PrepareDelimiters();
    EXPECT_EQ(desc->Dic_CutMain, c.main) << ToUtf8(c.delimiters) << c.mainAndDef;
    EXPECT_EQ(desc->Dic_CutDef, c.def) << ToUtf8(c.delimiters) << c.mainAndDef;
    EXPECT_EQ(desc->Dic_CutChar.size(), String(c.delimiters).size());
  }
  // bits 3 and 9 forbid, their accessors allow
  desc->SetOptions(0);
  EXPECT_TRUE(desc->AllowCodeChange());
  EXPECT_TRUE(desc->AllowKlartext());
  desc->SetAllowCodeChange(false);
  desc->SetAllowKlartext(false);
  // Both permissions are stored inverted: denying them sets 8 and 512, so the options read 520,
  // while 0 allows both.
  EXPECT_EQ(desc->Options(), (1u << 3) | (1u << 9));

  desc->SetDescriptor(u"shdgk5");
  // This descriptor admits a blank inside a code but still none at either end; SOIL below rejects
  // the inner one too.
  EXPECT_TRUE(desc->CheckSpaces(u"A B"));
  EXPECT_FALSE(desc->CheckSpaces(u" AB"));
  EXPECT_FALSE(desc->CheckSpaces(u"AB\t"));
  desc->SetDescriptor(u"SOIL");
  EXPECT_FALSE(desc->CheckSpaces(u"A B"));
  EXPECT_TRUE(desc->CheckSpaces(u"AB"));
}

TEST_F(DictionaryDescription, AnEmptyDictionaryHoldsADummyCodeAndLanguagesCanBeRemoved) {
  auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  d->PrepareEmptyDictionary(u"NEW", u"New codes", u",", 0, 3);
  EXPECT_EQ(d->GetDescription()->Descriptor(), u"NEW");
  EXPECT_EQ(d->GetDescription()->LanguageID(), 3);
  ASSERT_EQ(d->GetCodes()->Count(), 1);
  TSClass_DictionaryCode* code = d->GetCodes()->CodeAt(0);
  EXPECT_EQ(code->Code(), u"D");
  EXPECT_EQ(code->DefaultLong(), u"Dummy");
  ASSERT_EQ(d->GetCodes()->LongReferences().size(), 1u);
  EXPECT_TRUE(d->GetCodes()->Languages()->HasID(3));
  TSClass_DictionaryTreeNode* root = d->GetDictionaryTree()->RootNode();
  EXPECT_EQ(root->NodeType(), TDictTreeNodeType::dicttn_class);
  EXPECT_EQ(root->NodeName(), u"New codes");

  code->CodeDefs()->LanguageCodeDefNeeded(7)->SetLong(u"Attrappe");
  // Rebuilds the list from the definitions, so that the later HasID(7) check proves a removal.
  d->GetCodes()->PrepareLanguageList();
  EXPECT_TRUE(d->GetCodes()->Languages()->HasID(7));
  d->RemoveLanguage(7);
  EXPECT_EQ(code->CodeDefs()->FindCodeDef(7), nullptr);
  EXPECT_NE(code->CodeDefs()->FindCodeDef(3), nullptr);
  EXPECT_FALSE(d->GetCodes()->Languages()->HasID(7));
}

}  // namespace
}  // namespace stavix::test
