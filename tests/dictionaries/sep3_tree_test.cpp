// The code tree of coded layer descriptions: its shape, the information of
// its code nodes, the navigation and what it refuses to build.
#include "sep3_fixture.h"

namespace stavix::test {
namespace {

// Build returns a smart pointer while the nodes are handed out as raw pointers, so a test that
// looks at nodes keeps the tree in a local variable for as long as it uses them.
class Sep3Tree : public Sep3Fixture {
 protected:
  // The field picks the dictionary and with it the delimiters and codes. The two zeros are the
  // depth bounds and the final false is the sub-layer flag, so a test of these calls
  // CreateTreeSEP3 itself. A tree comes back even when nothing could be built; for an unknown
  // dictionary its Root is null.
  StavixPtr<TStavixTreeSEP3> Build(const String& text, const String& field = u"S3PETRO") {
    auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    tree->CreateTreeSEP3(field, text, 0, 0, false);
    return tree;
  }
  String Dump(const String& text, const String& field = u"S3PETRO") {
    auto tree = Build(text, field);
    // The root is checked first, so a text that builds nothing shows up as a readable mismatch
    // instead of a null pointer passed to the dump.
    return tree->Root() ? DumpSep3Node(tree->Root()) : String(u"(none)");
  }
};

// In the expected shapes @ is the root, & an enumeration, ~ a range or transition, # an attribute
// group and _ an empty attribute; square brackets hold the children. "-" binds tighter than ",",
// so fS,mS-gS becomes &[fS,~[mS,gS]]. Attributes of a whole bracketed list are the last child of
// the list node, as in (fS,mS)(u), while those of a single code hang below that code.
TEST_F(Sep3Tree, Shapes) {
  struct Case {
    const char16_t* Text;
    const char16_t* Expected;
  } cases[] = {
      {u"fS", u"@[fS]"},
      {u"fS,mS", u"@[&[fS,mS]]"},
      {u"a,b,c", u"@[&[a,b,c]]"},
      {u"T-U-S", u"@[~[T,U,S]]"},
      {u"fS,mS-gS", u"@[&[fS,~[mS,gS]]]"},
      {u"G(fs,ms)", u"@[G[#[&[fs,ms]]]]"},
      {u"(fs)", u"@[fs]"},
      {u"fS,mS(u2,t)", u"@[&[fS,mS[#[&[u2,t]]]]]"},
      {u"G(fS(u))", u"@[G[#[fS[#[u]]]]]"},
      {u"(fS,mS)(u)", u"@[&[fS,mS,#[u]]]"},
      // a bracketed list inside a list of its kind joins that list, unless
      // it carries attributes of its own
      {u"fS,(mS,gS)", u"@[&[fS,mS,gS]]"},
      {u"(fS,(mS,gS))", u"@[&[fS,mS,gS]]"},
      {u"T-(U-S)", u"@[~[T,U,S]]"},
      {u"T-(U-S),fS", u"@[&[~[T,U,S],fS]]"},
      {u"fS,(mS,gS)(u)", u"@[&[fS,&[mS,gS,#[u]]]]"},
      {u"T-(U-S)(u)", u"@[~[T,~[U,S,#[u]]]]"},
      {u"G(fs,(ms,gs))", u"@[G[#[&[fs,ms,gs]]]]"},
      {u"fS()", u"@[fS[#[_]]]"},
      {u"fS+mS", u"@[~[fS,mS]]"},  // "+" is a delimiter of S3PETRO: a transition
      {u"S:q,fS", u"@[&[S:q,fS]]"},
      {u"fS  \t", u"@[fS]"},
      {u"G(10.20-10.30)", u"@[G[#[~[10.20,10.30]]]]"},
      // "(" ")" "," "-" that are no delimiters of S3SART stay in the code
      {u"gr(10YR7.4)", u"@[gr[#[10YR7.4]]]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dump(c.Text), c.Expected) << ToUtf8(c.Text);
  // In a dictionary without "(" and "," as delimiters they are part of the code.
  auto* d = AddSep3(u"S3ZUSAT", u"-", {}, {{u"a(b),c", u"x", u"", {1}, {}, {}}});
  ASSERT_TRUE(d);
  EXPECT_EQ(Dump(u"a(b),c", u"S3ZUSAT"), u"@[a(b),c]");
  // "-" is the only delimiter of this dictionary, so the text splits there and nowhere else.
  // Neither a(b) nor c is defined in it: the nodes follow from the delimiters, whether or not a
  // piece has a code.
  EXPECT_EQ(Dump(u"a(b)-c", u"S3ZUSAT"), u"@[~[a(b),c]]");
}

TEST_F(Sep3Tree, FieldsOfTheTree) {
  auto tree = Build(u"fS+mS  ");
  EXPECT_EQ(tree->StavixType, StavixFormulaType::SEP3Syntax);
  EXPECT_EQ(tree->OriExpression, u"fS+mS");  // keeps the "+"
  EXPECT_EQ(tree->Dictionary(), u"S3PETRO");
  // The same tree is filled again, which replaces the former content and sets the layer bounds.
  // Both bounds belong to the layer: 10 and 12 are inside, 12.01 is not.
  tree->CreateTreeSEP3(u"S3PETRO", u"G", 10, 12, true);
  EXPECT_TRUE(tree->IsSubLayer);
  EXPECT_TRUE(tree->IsDepthInLayerBounds(10));
  EXPECT_TRUE(tree->IsDepthInLayerBounds(12));
  EXPECT_FALSE(tree->IsDepthInLayerBounds(12.01));
  // An empty text or an unknown dictionary leaves the tree as it was.
  tree->CreateTreeSEP3(u"S3PETRO", u"  ", 0, 0, false);
  EXPECT_EQ(DumpSep3Node(tree->Root()), u"@[G]");
  tree->CreateTreeSEP3(u"S3GENES", u"fS", 0, 0, false);
  EXPECT_EQ(DumpSep3Node(tree->Root()), u"@[G]");
  EXPECT_EQ(tree->OriExpression, u"G");
  // On a fresh tree there is no former content to keep, so the unknown dictionary leaves Root
  // null.
  EXPECT_FALSE(Build(u"fS", u"S3GENES")->Root());
}

TEST_F(Sep3Tree, MarkerCharactersAreNeverTakenForMarkers) {
  for (const char16_t* text : {u"fS\u00B6mS", u"fS~mS", u"fS\u00AEmS", u"fS\u009CmS", u"fS\u00C3mS", u"fS\u00CCmS",
                               u"fS\u00A5mS", u"fS\u009FmS", u"fS\u00C4mS"}) {
    auto tree = Build(text);
    ASSERT_TRUE(tree->Root()) << ToUtf8(text);
    EXPECT_FALSE(tree->Root()->HasChildren()) << ToUtf8(text);
    EXPECT_EQ(tree->RefusedPosition(), 2u) << ToUtf8(text);
  }
  EXPECT_EQ(Build(u"fS,mS")->RefusedPosition(), String::npos);
}

TEST_F(Sep3Tree, DeepNestingIsCappedNotRecursedInto) {
  const int depth = TStavix_FormelTree::kMaxNestingDepth + 100;
  String text;
  for (int i = 0; i < depth; ++i) text += u"G(";
  text += u"fS";
  // As many brackets are closed as were opened, so the text is well formed and only its depth can
  // be the reason for the refusal.
  text += String(size_t(depth), u')');
  auto tree = Build(text);
  EXPECT_TRUE(tree->TooDeep());
  ASSERT_TRUE(tree->Root());
  EXPECT_FALSE(tree->Root()->HasChildren());
  // within the cap the nesting is built
  String ok = u"G(G(G(fS)))";
  EXPECT_EQ(Dump(ok), u"@[G[#[G[#[G[#[fS]]]]]]]");
}

// Several codes appear twice, alone and as an attribute, because the place decides whether they
// are valid: k alone gives 4055 but is accepted in fS(k), and 5 alone gives 4080 but is a number
// in G(5).
TEST_F(Sep3Tree, NodeCodeInformation) {
  using T = TSEP3_CodeType;
  struct Case {
    const char16_t* Text;
    // This is the text of the node as it stands in the tree, with quantity and marks still
    // attached, such as u2 or fS?. TheCode is what remains after they are split off.
    const char16_t* Node;
    const char16_t* Field;
    // An error does not empty the other values. For xyz3 the quantity 3 is still cut off although
    // the code is unknown (1857), whereas t2 with 4022 keeps its digit in TheCode and has quantity
    // 0.
    int32_t Err;
    const char16_t* TheCode;
    T Type;
    int32_t Zahl;
    // FZ is the mark behind the code or number, such as "?" or "%", and GGZ the sign before it,
    // such as ">". A blank means that there is none.
    char16_t FZ, GGZ;
    const char16_t* Klar;
  } cases[] = {
      {u"fS", u"fS", u"S3PETRO", 0, u"fS", T::sct_Code, 0, u' ', u' ', u"Feinsand"},
      {u"u2", u"u2", u"S3PETRO", 0, u"u", T::sct_Code, 2, u' ', u' ', u"wenig schluffig"},
      {u"t2", u"t2", u"S3PETRO", 4022, u"t2", T::sct_Code, 0, u' ', u' ', u"tonig"},
      {u"fS?", u"fS?", u"S3PETRO", 0, u"fS", T::sct_Code, 0, u'?', u' ', u"Feinsand?"},
      {u"S:q", u"S:q", u"S3PETRO", 0, u"q", T::sct_Code, 0, u' ', u' ', u"Quartaer"},
      {u"S:", u"S:", u"S3PETRO", 4016, u"", T::sct_Unknown, 0, u' ', u' ', u""},
      {u"G:x", u"G:x", u"S3PETRO", 1861, u"x", T::sct_Unknown, 0, u' ', u' ', u""},
      {u"xyz3", u"xyz3", u"S3PETRO", 1857, u"xyz", T::sct_Unknown, 3, u' ', u' ', u"xyz3"},
      {u"Gr", u"Gr", u"S3PETRO", 4017, u"Gr", T::sct_Code, 0, u' ', u' ', u"ohne Typen"},
      {u"k", u"k", u"S3PETRO", 4055, u"k", T::sct_Code, 0, u' ', u' ', u"kalkhaltig"},
      {u"fS(k)", u"k", u"S3PETRO", 0, u"k", T::sct_Code, 0, u' ', u' ', u"kalkhaltig"},
      {u"5", u"5", u"S3PETRO", 4080, u"5", T::sct_Unknown, 0, u' ', u' ', u""},
      {u"G(5)", u"5", u"S3PETRO", 0, u"5", T::sct_Zahl, 0, u' ', u' ', u"5m"},
      {u"G(2.5)", u"2.5", u"S3PETRO", 0, u"2.5", T::sct_Zahl, 0, u' ', u' ', u"2.5m"},
      {u"G(>3)", u">3", u"S3PETRO", 0, u"3", T::sct_Zahl, 0, u' ', u'>', u">3m"},
      {u"G(5.12345)", u"5.12345", u"S3PETRO", 0, u"5.12345", T::sct_Zahl, 0, u' ', u' ', u"5.12345m"},
      {u"G(5.123456)", u"5.123456", u"S3PETRO", 4015, u"5.123456", T::sct_Unknown, 0, u' ', u' ', u""},
      {u"G(20%)", u"20%", u"S3PETRO", 0, u"20", T::sct_ProzentZahl, 0, u'%', u' ', u"20%"},
      {u"G(5.5%)", u"5.5%", u"S3PETRO", 4014, u"5.5", T::sct_Unknown, 0, u'%', u' ', u""},
      {u"gr(10YR7.4)", u"10YR7.4", u"S3FARBE", 0, u"10YR7.4", T::sct_Munsell, 0, u' ', u' ', u"10YR7.4"},
      {u"10YR7.4", u"10YR7.4", u"S3FARBE", 4040, u"10YR7.4", T::sct_Unknown, 0, u' ', u' ', u""},
      {u"gr(10YR7)", u"10YR7", u"S3FARBE", 4037, u"10YR7", T::sct_Unknown, 0, u' ', u' ', u"10YR7"},
      // no colour notation outside S3FARBE: the last digit is taken for a quantity
      {u"10YR7.4", u"10YR7.4", u"S3PETRO", 1857, u"10YR7.", T::sct_Unknown, 4, u' ', u' ', u"10YR7.4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    auto tree = Build(c.Text, c.Field);
    TSClass_StavixTreeNode* node = FindSep3Node(*tree, c.Node);
    ASSERT_TRUE(node);
    TSEP3_NodeCodeInfo info;
    ASSERT_TRUE(tree->GetNodeCodeInfo(node, info));
    EXPECT_EQ(info.Err, c.Err);
    EXPECT_EQ(info.TheCode, c.TheCode);
    EXPECT_EQ(info.TheType, c.Type);
    EXPECT_EQ(info.Zahl, c.Zahl);
    EXPECT_EQ(info.FZ, c.FZ);
    EXPECT_EQ(info.GGZ, c.GGZ);
    // An empty expected text in a case with an error means that Klar is not checked. A case
    // without error is compared in full.
    if (c.Err == 0 || *c.Klar) {
      EXPECT_EQ(info.Klar, c.Klar);
    }
  }
  // Marker nodes have no code information.
  auto tree = Build(u"fS,mS(u)");
  TSEP3_NodeCodeInfo info;
  EXPECT_FALSE(tree->GetNodeCodeInfo(tree->Root(), info));
  EXPECT_FALSE(tree->GetNodeCodeInfo(tree->Root()->GetFirstChild(), info));
  // numbers in degrees and without unit
  tree->CreateTreeSEP3(u"S3PETRO", u"G(30)", 0, 0, false);
  // The unit takes effect when the node information is read, so it can be set after the tree is
  // built. The cases above, which leave it alone, get "m".
  tree->CurrentNumberUnit = TCurrentNumberUnit::NumberUnitGrad;
  ASSERT_TRUE(tree->GetNodeCodeInfo(FindSep3Node(*tree, u"30"), info));
  EXPECT_EQ(info.TheType, TSEP3_CodeType::sct_GradZahl);
  EXPECT_EQ(info.Klar, u"30\u00B0");
  EXPECT_TRUE(info.HasType(72) && info.HasType(73) && info.AllowsAttribute(73));
}

TEST_F(Sep3Tree, ConcatenatedCodes) {
  auto* d = AddSep3(u"S3GENES", u",-()", {{50, u"Genese", 0}},
                    {{u"f", u"fluviatil", u"f", {50}, {}, {}}, {u"g", u"glazial", u"g", {50}, {}, {}},
                     {u"fg", u"fluvioglazial", u"fg", {50}, {}, {}}});
  d->GetDescription()->SetAllowConcatCode(true);
  struct Case {
    const char16_t* Text;
    int32_t Err;
    const char16_t* CodeLong;
  } cases[] = {
      {u"fg", 0, u"fluvioglazial"},      // the whole code first
      {u"gf", 0, u"glazialfluviatil"},   // else cut into codes
      {u"g=f", 0, u"gl\u00E4zi\u00E4llichfluviatil"},  // an adjective part (language 1)
      {u"gx", 1857, u""},                // a rest without code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    auto tree = Build(c.Text, u"S3GENES");
    TSEP3_NodeCodeInfo info;
    ASSERT_TRUE(tree->GetNodeCodeInfo(FindSep3Node(*tree, c.Text), 1, TWB_WhatText::Klartext, info));
    EXPECT_EQ(info.Err, c.Err);
    if (c.Err == 0) {
      EXPECT_EQ(info.CodeLong, c.CodeLong);
    }
  }
}

// The text nests one attribute group in another: u and t belong to mS, and k belongs to t. That is
// why k counts two attribute parents, and why the walk that skips attributes passes over u, t and
// k.
TEST_F(Sep3Tree, Navigation) {
  auto tree = Build(u"fS,mS(u,t(k)),S:q");
  TSClass_StavixTreeNode* u = FindSep3Node(*tree, u"u");
  TSClass_StavixTreeNode* k = FindSep3Node(*tree, u"k");
  TSClass_StavixTreeNode* fS = FindSep3Node(*tree, u"fS");
  TSClass_StavixTreeNode* mS = FindSep3Node(*tree, u"mS");
  ASSERT_TRUE(u && k && fS && mS);
  EXPECT_TRUE(TStavixTreeSEP3::IsAttribut(u));
  EXPECT_FALSE(TStavixTreeSEP3::IsAttribut(fS));
  EXPECT_EQ(TStavixTreeSEP3::CountParentAtt(k), 2);
  TSClass_StavixTreeNode* group = nullptr;
  EXPECT_TRUE(TStavixTreeSEP3::HasDirectAttribut(mS, group));
  EXPECT_TRUE(TStavixTreeSEP3::NodeIsAttributChar(group));
  EXPECT_FALSE(TStavixTreeSEP3::HasAttribut(fS, group));
  // the codes outside attribute groups, in order
  String walk;
  // The walk begins behind the root, so its first text is that of the enumeration node and not of
  // the root.
  for (auto* n = TStavixTreeSEP3::DoNextSkipAtt(tree->Root()); n; n = TStavixTreeSEP3::DoNextSkipAtt(n))
    walk += n->Text() + u"|";
  EXPECT_EQ(walk, u"\u00B6|fS|mS|S:q|");
  TSEP3_NodeCodeInfos list;
  // The node given as second argument is left out, so of the three codes at the top only fS and
  // S:q remain. The prefix "S:" moves the second one to another dictionary.
  tree->GetSubCodeList(tree->Root(), mS, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->TheCode, u"fS");
  EXPECT_EQ(list[1]->DicDesc, u"S3STRAT");
  EXPECT_TRUE(tree->CheckTyp(tree->Root(), String(1, kSep3Root)));
  EXPECT_TRUE(tree->CheckTyp(tree->Root()->GetFirstChild(), String(1, kSep3Enumeration)));
  EXPECT_TRUE(tree->CheckTyp(fS, u"1"));
  EXPECT_FALSE(tree->CheckTyp(u, u"1"));
  EXPECT_FALSE(tree->CheckTyp(nullptr, u"1"));
  // a layer-type code that may start a sub-layer
  auto sub = Build(u"Sch,fS");
  EXPECT_TRUE(sub->IsSubLayerNode(FindSep3Node(*sub, u"Sch")));
  EXPECT_FALSE(sub->IsSubLayerNode(FindSep3Node(*sub, u"fS")));
}

TEST_F(Sep3Tree, KAForms) {
  // All five dictionaries get the same codes, so the differences below come from the field alone:
  // "+" makes a transition in KABVEGET but an enumeration in KABHORIZ. In KABBOTYP "," separates
  // nothing, and @[a,b] is a root with the single node "a,b"; two nodes would read @[&[a,b]].
  for (const char16_t* desc : {u"KABVEGET", u"KABBOTYP", u"KABHORIZ", u"KABBODSO", u"KABHYDRO"})
    AddSep3(desc, u",-()", {{1, u"A", 0}},
            {{u"a", u"A", u"", {1}, {1}, {1}}, {u"b", u"B", u"", {1}, {1}, {1}}, {u"c", u"C", u"", {1}, {1}, {1}},
             {u"a-b", u"AB", u"", {1}, {1}, {1}}});
  struct Case {
    const char16_t* Desc;
    const char16_t* Text;
    const char16_t* Expected;
  } cases[] = {
      {u"KABVEGET", u"a-b+c", u"@[~[a-b,c]]"},       // "-" belongs to the code, "+" is the transition
      {u"KABBOTYP", u"a//b", u"@[&[a,b]]"},
      {u"KABBOTYP", u"a/b", u"@[a[#[b]]]"},
      {u"KABBOTYP", u"a,b", u"@[a,b]"},
      {u"KABHORIZ", u"a+b", u"@[&[a,b]]"},
      {u"KABBODSO", u"a(b)", u"@[b[#[a]]]"},         // the attribute relation turned round
      {u"KABBODSO", u"dsm:xx(a)", u"@[a[#[dsm]]]"},  // the piece after the prefix is dropped
      {u"KABHYDRO", u"a;b", u"@[&[a,b]]"},
  };
  for (const auto& c : cases) {
    auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    tree->CreateTree(c.Desc, true, c.Text, 0, 0, false, 0);
    ASSERT_TRUE(tree->Root()) << ToUtf8(c.Text);
    EXPECT_EQ(DumpSep3Node(tree->Root()), c.Expected) << ToUtf8(c.Desc) << " " << ToUtf8(c.Text);
  }
  // the KA substitutes are refused in what was entered
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  tree->CreateTree(u"KABVEGET", true, u"a\u00C9b", 0, 0, false, 0);
  EXPECT_EQ(tree->RefusedPosition(), 1u);
}

}  // namespace
}  // namespace stavix::test
