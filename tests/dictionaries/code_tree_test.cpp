// The code tree of a dictionary: display tree, restrictions, lookups, reset
// and the tree of valid keys.
#include "core/TS_StavixTree.h"
#include "petrography_fixture.h"

namespace stavix::test {
namespace {

using CodeTree = PetrographyFixture;

// The display tree as indented lines ("  " per level).
std::vector<String> Lines(const TSClass_StavixTree& tree) {
  std::vector<String> r;
  for (TSClass_StavixTreeNode* n = tree.RootNode(); n; n = n->GetNext())
    r.push_back(String(size_t(n->Level()) * 2, u' ') + n->Text());
  return r;
}

TEST_F(CodeTree, DisplayTreeWithAndWithoutRestriction) {
  auto d = MakePetrography();
  struct Case {
    const char* What;
    const char16_t* Prefix;
    const char16_t* Category;
    std::vector<String> Expected;
    int MaxCodeLen;
  };
  const Case cases[] = {
      {"no restriction", u"", u"",
       {u"PETRO name", u"  Gravel", u"    G   [Gravel]", u"      fG   [fine gravel]", u"      mG   [medium gravel]",
        u"    ", u"      gG", u"  Sand", u"    S   [Sand]", u"      fS   [fine sand]", u"    G   [Gravel]",
        u"  Empty"},
       2},
      // the code node of a missing code stays with its subtree; empty class nodes go
      {"prefix S", u"S", u"", {u"PETRO name", u"  Gravel", u"    ", u"  Sand", u"    S   [Sand]"}, 2},
      {"category", u"", u"coarse", {u"PETRO name", u"  Gravel", u"    "}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TDictionaryQueryRestriction r;
    r.CodeStartsWith = c.Prefix;
    r.InputCategory = c.Category;
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    d->TREE_GenTree(*tree, r);
    EXPECT_EQ(Lines(*tree), c.Expected);
    EXPECT_EQ(d->FMaxCodeLen, c.MaxCodeLen);
    // every shown node carries the dictionary node it shows
    for (TSClass_StavixTreeNode* n = tree->RootNode(); n; n = n->GetNext()) EXPECT_NE(n->Data, nullptr);
  }
}

TEST_F(CodeTree, Lookups) {
  auto d = MakePetrography();
  EXPECT_TRUE(d->TREE_HasTree());
  auto* g = d->TREE_GetTreeNodeByCode(u"G");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->NodeData(), u"");  // the first in pre-order, not "second G"
  EXPECT_EQ(d->TREE_GetTreeNodeByCode(u"g"), nullptr);
  EXPECT_EQ(d->TREE_GetTreeNodeByCode(u"X"), nullptr);  // no such code
  EXPECT_EQ(d->TREE_GetTreeNodeByNodeData(u"second G")->NodeName(), u"G");
  EXPECT_EQ(d->TREE_GetTreeNodeByNodeData(u"SA")->NodeName(), u"Sand");
  EXPECT_EQ(d->TREE_GetTreeNodeCode(g)->Code(), u"G");
  EXPECT_EQ(d->TREE_GetTreeNodeCode(d->TREE_GetTreeNodeByNodeData(u"GR")), nullptr);
  EXPECT_EQ(d->GetDictionaryTree()->GetTreeClassEntryByClassData(u"EM")->NodeName(), u"Empty");
  EXPECT_EQ(d->GetDictionaryTree()->GetTreeClassEntryByClassData(u"second G"), nullptr);  // a code node
  TSClass_DictionaryCode* code = nullptr;
  EXPECT_EQ(d->TREE_GetTreeNodeName(d->TREE_GetTreeNodeByCode(u"gG"), code), u"gG");
  EXPECT_EQ(code->Code(), u"gG");
  d->TREE_ClearNodeData();
  EXPECT_EQ(d->TREE_GetTreeNodeByNodeData(u"SA"), nullptr);
}

TEST_F(CodeTree, ResetAndValidKeys) {
  auto d = MakePetrography();
  d->TREE_Reset();
  EXPECT_FALSE(d->TREE_HasTree());
  auto* root = d->GetDictionaryTree()->RootNode();
  EXPECT_EQ(root->NodeName(), u"PETRO name");
  EXPECT_EQ(root->NodeType(), TDictTreeNodeType::dicttn_class);

  EXPECT_EQ(d->TREE_BuildValidKeysTree({u"S", u"fG"}), u"");
  EXPECT_EQ(root->NodeData(), u"%ValidKeys");
  ASSERT_EQ(root->ChildNodes()->Count(), 2);
  EXPECT_EQ(root->ChildNodes()->NodeAt(1)->NodeName(), u"fG");
  EXPECT_EQ(d->TREE_BuildValidKeysTree({u"Q", u"S", u"Z"}), GetMessageFmt(8539, {String(u"Z")}));
  EXPECT_EQ(root->ChildNodes()->Count(), 1);
}

}  // namespace
}  // namespace stavix::test
