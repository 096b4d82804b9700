// The rules of the KA soil dictionaries on the code tree.
#include "sep3_fixture.h"

namespace stavix::test {
namespace {

class Sep3KA : public Sep3Fixture {
 protected:
  void SetUp() override {
    Sep3Fixture::SetUp();
    // one code set for every KA dictionary, each code with its types; every
    // code may follow and describe every other one
    const std::vector<std::pair<const char16_t*, std::vector<uint32_t>>> codes = {
        {u"h", {17, 18}}, {u"lag", {6}}, {u"vf", {7}},  {u"gr", {20}}, {u"g", {30}}, {u"fo", {27}},
        {u"la", {28}},    {u"fv", {2, 61}}, {u"A", {2}}, {u"B", {2}},  {u"C", {2}},  {u"f", {56}},
        {u"Fo", {59}},    {u"Ba", {44}},  {u"Bb", {43}}, {u"Al", {45}}, {u"H", {16}}, {u"s", {3}},
        {u"t", {4}},      {u"Bu-Ei", {44}}, {u"B,C", {2}}};
    std::vector<uint32_t> all;
    std::vector<Sep3TypeRow> types;
    for (const auto& [code, ids] : codes)
      for (uint32_t id : ids)
        if (std::find(all.begin(), all.end(), id) == all.end()) {
          all.push_back(id);
          types.push_back({id, u"T" + IntToStr(id), 0});
        }
    std::vector<Sep3CodeRow> rows;
    for (const auto& [code, ids] : codes)
      rows.push_back({code, code, code, ids, all, all, 1, 0, TDictCodeTranslateNumberType::dctnu_Menge1});
    for (const char16_t* d : {u"KABHYDRO", u"KABGAENG", u"KABGEFOR", u"KABHORIZ", u"KABSFEUC", u"KABVEGET",
                              u"KABHUMUS", u"KABBOTYP", u"KABBODSO"})
      AddSep3(d, u",-()", types, rows)->GetDescription()->SetIsKA4(true);
  }

  int32_t Check(const String& dictionary, const String& text, String& node) {
    auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    TTS_ValidInfo info;
    TSClass_StavixTreeNode* n = tree->CheckSyntax(dictionary, true, text, info);
    node = n ? (n == tree->Root() ? String(u"(root)") : n->Text()) : String();
    return info.ErrorNumber;
  }
};

TEST_F(Sep3KA, Rules) {
  struct Case {
    const char16_t* Dictionary;
    const char16_t* Text;
    int32_t Error;
    const char16_t* Node;
  } cases[] = {
      // water codes: type 17, a digit, then optionally a distribution and a size
      {u"KABHYDRO", u"h2", 0, u""},
      {u"KABHYDRO", u"h", 9260, u"h"},
      {u"KABHYDRO", u"A2", 9268, u"A2"},
      {u"KABHYDRO", u"h2,vf,gr", 0, u""},
      {u"KABHYDRO", u"h2,gr,vf", 9268, u"vf"},
      {u"KABHYDRO", u"lag(h2)", 0, u""},   // the attribute relation is turned round first
      {u"KABHYDRO", u"h2(lag)", 9268, u"lag"},
      {u"KABHYDRO", u"h2;h", 9268, u"h"},  // the second part needs an attribute
      {u"KABHYDRO", u"A2;h", 9268, u"A2"},  // an error in the first part ends the check
      // passages and structure forms: the sequence of types
      {u"KABGAENG", u"g", 0, u""},
      {u"KABGAENG", u"g,gr", 0, u""},
      {u"KABGAENG", u"gr", 9257, u"(root)"},
      {u"KABGAENG", u"g,A", 9257, u"(root)"},
      {u"KABGAENG", u"g,gr,gr", 9264, u"gr"},
      {u"KABGEFOR", u"fo,la,gr", 0, u""},
      {u"KABGEFOR", u"la", 9256, u"(root)"},
      // horizons: "+" lists, relic or fossil codes first
      {u"KABHORIZ", u"fv+A", 0, u""},
      {u"KABHORIZ", u"A+fv", 9248, u"A"},
      {u"KABHORIZ", u"fv-A", 9250, u"fv"},
      {u"KABHORIZ", u"A-B", 0, u""},
      {u"KABHORIZ", u"A(B(C))", 9249, u"C"},
      // moisture: at most two codes of type 56 ("/" is the transition)
      {u"KABSFEUC", u"f/f", 0, u""},
      {u"KABSFEUC", u"f/f/f", 9262, u"f"},
      // forest codes
      {u"KABVEGET", u"Fo+Ba+Al", 0, u""},
      {u"KABVEGET", u"Ba+Fo", 9247, u"Fo"},
      {u"KABVEGET", u"Al", 9252, u"Al"},
      {u"KABVEGET", u"Fo,Ba,Al", 0, u""},
      {u"KABVEGET", u"Fo,Al", 9247, u"Fo"},
      {u"KABVEGET", u"Fo,Ba,Al,Ba", 9263, u"Ba"},
      // humus levels
      {u"KABHUMUS", u"H,lag(H)", 0, u""},
      {u"KABHUMUS", u"H,H(lag)", 9269, u"lag"},
      // soil types: quantity digits
      {u"KABBOTYP", u"A2", 0, u""},
      {u"KABBOTYP", u"A", 9260, u"A"},
      {u"KABBOTYP", u"A2//B", 0, u""},
      {u"KABBOTYP", u"A2//B2", 9261, u"B2"},
      {u"KABBOTYP", u"A2/B2", 0, u""},
      {u"KABBOTYP", u"A/B2", 9260, u"A"},
      {u"KABBOTYP", u"A2-B-C-A", 9254, u"A2"},  // at most three codes in a transition
      {u"KABBOTYP", u"A//B-C-A-B", 9260, u"A"},  // the enumeration comes before its transition
      // distribution forms: a code of type 3 or 4 carries the attribute
      {u"KABBODSO", u"lag(s)", 0, u""},
      {u"KABBODSO", u"s(lag)", 9255, u"(root)"},
      {u"KABBODSO", u"A", 9255, u"(root)"},
      // appearance codes: never alone in a second water part, never for several codes
      {u"KABHYDRO", u"h2;lag", 9253, u"lag"},
      {u"KABHUMUS", u"(H,H)(lag)", 9258, u"lag"},
      // no code after attributed ones
      {u"KABHUMUS", u"H(lag),H", 9259, u"H"},
      // distribution forms and positions are not mixed
      {u"KABBODSO", u"(s-t)(lag)", 9246, u"t"},
      {u"KABBODSO", u"(s-s)(lag)", 0, u""},
      // soil types: one overlay, one underlay, two transitions
      {u"KABBOTYP", u"A2/B2\\C2", 9265, u"A2"},
      {u"KABBOTYP", u"A2//B2//C2", 9266, u"C2"},
      {u"KABBOTYP", u"A2//B/C//B", 9266, u"\u00B6"},
      {u"KABBOTYP", u"A-B//C-A//B-C", 9267, u"\u00B6"},
      // the common steps come first
      {u"KABGAENG", u"g,", 1853, u"(root)"},
      {u"KABGAENG", u"x", 1857, u"x"},
  };
  for (const auto& c : cases) {
    String node;
    EXPECT_EQ(Check(c.Dictionary, c.Text, node), c.Error) << ToUtf8(c.Dictionary) << " " << ToUtf8(c.Text);
    EXPECT_EQ(node, c.Node) << ToUtf8(c.Dictionary) << " " << ToUtf8(c.Text);
  }
}

// Codes that hold a character the field reads otherwise ("-" of a forest
// code, "," of a horizon) are translated as they are written, and so are
// attributes that the checks turn round.
TEST_F(Sep3KA, TranslationOfCodesWithSeparatorCharacters) {
  const auto K = TWB_WhatText::Klartext;
  EXPECT_EQ(TranslateCodeText(u"Fo+Bu-Ei", u"KABVEGET", true, 0, K, false, false), u"Fo-Bu-Ei");
  EXPECT_EQ(TranslateCodeText(u"fv+B,C", u"KABHORIZ", true, 0, K, false, true), u"fv, B,C");
  // the fields whose checks turn the attribute relation round are translated in the order written
  EXPECT_EQ(TranslateCodeText(u"lag(s),t", u"KABBODSO", true, 0, K, false, true), u"lag (s), t");
  EXPECT_EQ(TranslateCodeText(u"h2(lag)", u"KABHYDRO", true, 0, K, false, false), u"h (lag)");
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  tree->CreateTree(u"KABVEGET", true, u"Fo+Bu-Ei", 0, 0, false, 0);
  tree->GenerateDelimiterInfo();
  std::vector<int32_t> kinds;
  for (auto* n = tree->Root(); n; n = n->GetNext())
    if (!TStavixTreeSEP3::IsMarkerNode(n)) kinds.push_back(n->StateIndex);
  EXPECT_EQ(kinds, (std::vector<int32_t>{4, 2}));
}

}  // namespace
}  // namespace stavix::test
