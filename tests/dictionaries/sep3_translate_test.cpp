// What the code tree gives besides checks: translations, the separator
// before each code, soil proportions with consistency marks, and matching.
#include "sep3_fixture.h"

namespace stavix::test {
namespace {

using Sep3Translate = Sep3Fixture;

TEST_F(Sep3Translate, Translations) {
  const auto K = TWB_WhatText::Klartext, N = TWB_WhatText::DIN;
  struct Case {
    const char16_t* Field;
    const char16_t* Text;
    TWB_WhatText What;
    bool Blanks;
    const char16_t* Expected;
  } cases[] = {
      {u"S3PETRO", u"G(5)", K, false, u"Kies 5m"},  // the brackets around the number vanish
      {u"S3PETRO", u"G(.5)", K, false, u"Kies 0.5m"},
      {u"S3PETRO", u"G(5),fS", K, true, u"Kies 5m, Feinsand"},
      {u"S3PETRO", u"fS,mS", K, true, u"Feinsand, Mittelsand"},
      {u"S3PETRO", u"fS,mS", K, false, u"Feinsand,Mittelsand"},
      {u"S3PETRO", u"T-U", K, false, u"Ton bis Schluff"},   // the dictionary's minus word
      {u"S3PETRO", u"fS+mS", K, false, u"Feinsand+Mittelsand"},  // no plus word
      {u"S3FARBE", u"gr-br", K, false, u"grau-braun"},      // no minus word
      {u"S3PETRO", u"fS(u)", K, false, u"Feinsand (schluffig)"},
      {u"S3PETRO", u"u2", K, false, u"wenig schluffig"},
      {u"S3PETRO", u"fS?", K, false, u"Feinsand?"},
      {u"S3PETRO", u"G(fS-mS)", K, false, u"Kies (Feinsand bis Mittelsand)"},
      {u"S3PETRO", u"(fS-mS)", K, false, u"Feinsand bis Mittelsand"},  // a leading range loses its brackets
      {u"S3PETRO", u"ef(30)", K, false, u"Einfallen 30\u00B0"},  // angles after codes with angle attributes
      {u"S3PETRO", u"kgr(2)", K, false, u"Korngroesse 2"},
      {u"S3PETRO", u"xyz", K, false, u"xyz"},
      {u"S3PETRO", u"fS,S:q", K, false, u"Feinsand,Quartaer"},
      {u"S3PETRO", u"fS,u2", N, false, u"fS,u''"},  // norm texts with the norm extension
      {u"S3GENES", u"fS,mS", K, false, u"fS,mS"},   // no dictionary: the text as it is
      {u"S3PETRO", u"fS\u00B6mS", K, false, u"fS\u00B6mS"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TranslateCodeText(c.Text, c.Field, false, 0, c.What, false, c.Blanks), c.Expected) << ToUtf8(c.Text);
}

TEST_F(Sep3Translate, LayerTypeComesLast) {
  // the text after the first layer-type code, then that code, without brackets
  EXPECT_EQ(TranslateCodeText(u"Sch(fS)", u"S3SART", false, 0, TWB_WhatText::Klartext, false, false), u"fS Schicht");
}

TEST_F(Sep3Translate, DisplayTextsOfMarkers) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  tree->Translate(u"S3PETRO", false, u"fS,mS-gS(u)", 0, TWB_WhatText::Klartext, true, false);
  String names;
  for (auto* n = tree->Root(); n; n = n->GetNext()) names += n->Text() + u"|";
  EXPECT_EQ(names, GetMessage(4041) + u"|" + GetMessage(4042) + u"|fS|" + GetMessage(4043) + u"|mS|gS|" +
                       GetMessage(4044) + u"|u|");
  // the attribute group is still one by its display text
  TSClass_StavixTreeNode* group = nullptr;
  EXPECT_TRUE(TStavixTreeSEP3::HasDirectAttribut(FindSep3Node(*tree, u"gS"), group));
}

TEST_F(Sep3Translate, DelimiterKinds) {
  struct Case {
    const char16_t* Text;
    std::vector<int32_t> Kinds;
  } cases[] = {
      {u"fS,mS-gS", {4, 1, 2}},
      {u"fS+mS", {4, 3}},
      {u"fS(u),mS", {4, 4, 4}},  // "(" and ")," are no single separators
      {u"G(fs,ms)", {4, 4, 1}},
  };
  for (const auto& c : cases) {
    auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    tree->CreateTreeSEP3(u"S3PETRO", c.Text, 0, 0, false);
    tree->GenerateDelimiterInfo();
    std::vector<int32_t> kinds;
    for (auto* n = tree->Root(); n; n = n->GetNext())
      if (!TStavixTreeSEP3::IsMarkerNode(n)) kinds.push_back(n->StateIndex);
    EXPECT_EQ(kinds, c.Kinds) << ToUtf8(c.Text);
  }
}

TEST_F(Sep3Translate, Proportions) {
  struct Case {
    const char16_t* Text;
    std::vector<std::pair<String, int>> Parts;  // code, quantity
  } cases[] = {
      {u"fS,mS(u2)", {{u"fS", 4}, {u"mS", 4}, {u"u", 2}}},
      {u"G(fs,ms)", {{u"G", 3}, {u"fs", 2}, {u"ms", 2}}},
      {u"(fS,mS)(u)", {{u"fS", 4}, {u"mS", 4}, {u"u", 2}}},  // the group of the enumeration
      {u"fS(org),G", {{u"G", 3}}},                          // "org" is no proportion of its own
      {u"G(5)", {{u"G", 3}}},
  };
  for (const auto& c : cases) {
    TWBO_GAnteile anteile;
    TConsistencyRefs konsistenz;
    GetCodeTextGAnteile(c.Text, u"S3PETRO", false, 0, anteile, konsistenz);
    std::vector<std::pair<String, int>> parts;
    for (const auto& a : anteile.Anteile()) parts.emplace_back(a.SignCode, a.OriZahl);
    EXPECT_EQ(parts, c.Parts) << ToUtf8(c.Text);
    EXPECT_EQ(konsistenz[0].DrType, 0);
  }
  // percentages and norm extensions by quantity; the sign of the definition
  TWBO_GAnteile anteile;
  TConsistencyRefs konsistenz;
  GetCodeTextGAnteile(u"fS(u2)", u"S3PETRO", false, 0, anteile, konsistenz);
  ASSERT_EQ(anteile.Count(), 2);
  const TWBO_GA& fS = anteile.Anteile()[0];
  EXPECT_EQ(fS.SignProz, 40);
  EXPECT_EQ(fS.SignDExt, u"*");
  EXPECT_EQ(fS.SignLong, u"Feinsand");
  EXPECT_EQ(fS.SignRepl, u"fS");
  EXPECT_EQ(fS.SignNo1, 2 * 10 + (u'f' % 10));
  const TWBO_GA& u = anteile.Anteile()[1];
  EXPECT_EQ(u.SignProz, 15);
  EXPECT_EQ(u.SignDExt, u"''");
  // an intensity of 10 to 25 gives ten times itself as percentage, without norm extension
  Code(*s3petro_, u"G")->CodeDefs()->DefaultCodeDef()->Sign()->SetPVByte(1, 12);
  TWBO_GAnteile large;
  GetCodeTextGAnteile(u"G", u"S3PETRO", false, 0, large, konsistenz);
  ASSERT_EQ(large.Count(), 1);
  EXPECT_EQ(large.Anteile()[0].OriZahl, 12);
  EXPECT_EQ(large.Anteile()[0].SignProz, 120);
  EXPECT_EQ(large.Anteile()[0].SignDExt, u"");
}

TEST_F(Sep3Translate, ConsistencyMarks) {
  TWBO_GAnteile anteile;
  TConsistencyRefs konsistenz;
  GetCodeTextGAnteile(u"fS(wei),mS(stf),gS(hfe)", u"S3PETRO", false, 0, anteile, konsistenz);
  EXPECT_EQ(konsistenz[0].LegendText, u"weich");
  EXPECT_EQ(konsistenz[0].DrType, 2);
  EXPECT_EQ(konsistenz[0].SymbolNr, 7);
  EXPECT_EQ(konsistenz[1].LegendText, u"steif");  // the third one is ignored
  EXPECT_EQ(konsistenz[1].SymbolNr, 8);
  EXPECT_EQ(anteile.Count(), 3);  // consistency codes are no proportions
}

TEST_F(Sep3Translate, Matching) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  tree->CreateTreeSEP3(u"S3PETRO", u"G,fS2,mS?,G(5)", 0, 0, false);
  auto info = [&](const char16_t* name) {
    auto i = std::make_unique<TSEP3_NodeCodeInfo>();
    EXPECT_TRUE(tree->GetNodeCodeInfo(FindSep3Node(*tree, name), *i));
    return i;
  };
  const std::vector<String> none, two{u"2"}, three{u"3"}, question{u"?"}, blank{u" "};
  struct Case {
    const char16_t* Node;
    const char16_t* Search;
    const std::vector<String>& Quantities;
    const std::vector<String>& Marks;
    bool Expected;
  } cases[] = {
      {u"fS2", u"INTREES", none, none, true},
      {u"mS?", u"intreeS", none, none, true},  // the keyword in any case
      {u"G", u"INTREES", none, none, false},
      {u"G", u"INTREEX", none, none, false},  // no such code in the tree
      {u"G", u"G%", none, none, true},
      {u"fS2", u"%s", none, none, true},
      {u"fS2", u"_S", none, none, true},
      {u"fS2", u"S", none, none, false},
      {u"G", u"G", two, none, false},  // without a digit the quantity counts 3
      {u"G", u"G", three, none, true},
      {u"fS2", u"fS", two, none, true},
      {u"5", u"5", two, none, true},  // numbers have no quantity
      {u"mS?", u"mS", none, question, true},
      {u"fS2", u"fS", none, question, false},
      {u"fS2", u"fS", none, blank, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TStavixTreeSEP3::CodeMatching(*info(c.Node), *s3petro_, c.Search, c.Quantities, c.Marks), c.Expected)
        << ToUtf8(c.Node) << " " << ToUtf8(c.Search);
  TSEP3_NodeCodeInfos list;
  tree->GetSubCodeList(tree->Root(), nullptr, list);
  EXPECT_TRUE(TStavixTreeSEP3::CodeMatchingInList(list, *s3petro_, u"mS", none, none));
  EXPECT_FALSE(TStavixTreeSEP3::CodeMatchingInList(list, *s3petro_, u"T", none, none));
  EXPECT_TRUE(TStavixTreeSEP3::NodeCodeMatchingInList(*info(u"G"), *s3petro_, {u"T", u"G"}, none, none));
  EXPECT_FALSE(TStavixTreeSEP3::NodeCodeMatchingInList(*info(u"G"), *s3petro_, {u"T", u"U"}, none, none));
}

TEST_F(Sep3Translate, ThroughTheDictionaryTranslation) {
  const TDictionaryCodeTreeServices before = DictionaryCodeTreeServices();
  RegisterDictionaryCodeTreeServices();
  EXPECT_EQ(s3petro_->TRANSLATE_Content(u"G(5),fS", TWB_WhatText::Klartext, TransOpt(to_AppendBlanks)),
            u"Kies 5m, Feinsand");
  DictionaryCodeTreeServices() = before;
}

}  // namespace
}  // namespace stavix::test
