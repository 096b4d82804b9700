// The layer-description splitter and the layer statistics.
#include <gtest/gtest.h>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "exchange/SV_LayerDescriptionSplitter.h"
#include "exchange/SV_LayerStatistics.h"

namespace stavix {

using namespace Ext_Str;
namespace {

// Gives texts to the splitter, runs one operation on them and compares the text rebuilt by GetText
// with the expected one. The splitter keeps codes and delimiters in two parallel lists, and a
// non-empty text has one code more than delimiters, so an empty place at either end is held as an
// empty code. Table cases each use a new splitter, so no state passes between them. The last test
// needs no fixture: it fills the statistics by hand and looks at what Reset leaves.
class SplitterTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMessageTablesLoaded(); }
};

TEST_F(SplitterTest, SetTextSplitsIntoCodesAndDelimiters) {
  struct Case {
    const char16_t* Text;
    bool Brackets;
    StringList Codes, Delimiters;
    // Index into Delimiters of the last ";", or -1 without one: G;fS,u-t;T has semicolons at 0 and
    // 3 and expects 3.
    int Semikolon;
  };
  const Case cases[] = {
      {u";A", true, {u"", u"A"}, {u";"}, 0},
      {u"A;", true, {u"A", u""}, {u";"}, 0},
      {u"A(B)", false, {u"A(B)"}, {}, -1},
      {u"A(B)", true, {u"A", u"B", u""}, {u"(", u")"}, -1},
      {u"G;fS,u-t;T", true, {u"G", u"fS", u"u", u"t", u"T"}, {u";", u",", u"-", u";"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    TLayerDescriptionSplitter s;
    // Has to be set before SetText, which does the splitting: A(B) is one code without brackets,
    // but A, B and an empty code behind ")" with them.
    s.m_UseBrackets = c.Brackets;
    s.SetText(c.Text);
    EXPECT_EQ(s.m_Codes, c.Codes);
    EXPECT_EQ(s.m_Delimiters, c.Delimiters);
    EXPECT_EQ(s.m_Semikolon, c.Semikolon);
    EXPECT_EQ(s.GetText(), c.Text);
  }
  TLayerDescriptionSplitter s;
  s.SetText(u"A;B");
  s.SetText(u"");
  EXPECT_TRUE(s.m_Codes.empty());
  EXPECT_EQ(s.GetText(), u"");
  EXPECT_EQ(s.m_Semikolon, 0);  // an empty text leaves it
}

TEST_F(SplitterTest, CheckUebergangRewritesRangesAndTransitions) {
  struct Case {
    const char16_t *Text, *Result;
    bool Changed;
  };
  // A bare number behind "-" takes the letters of the code before it and is padded to the same
  // number of digits: ms10-2 becomes ms10-ms02. In gs2-13 the second number is the longer one and
  // the text stays. Likewise ma in G:fl-ma takes over the prefix G:, but not behind a comma.
  const Case cases[] = {
      {u"gs2-3", u"gs2-gs3", true},       {u"ms10-2", u"ms10-ms02", true}, {u"gs2-13", u"gs2-13", false},
      {u"Z:l:-x", u"duh(x)", true},       {u"Z:l:a-x", u"du(a-x)", true},  {u"Z:l:a", u"du(a)", true},
      {u"Z:FL:a-b", u"Z:FL(a-b)", true},  {u"Z:Fl:a", u"Z:Fl(a)", true},   {u"G:fl-ma", u"G:fl-G:ma", true},
      {u"G:fl-G:ma", u"G:fl-G:ma", false}, {u"G:fl,ma", u"G:fl,ma", false}, {u"fS,u", u"fS,u", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    TLayerDescriptionSplitter s;
    s.SetText(c.Text);
    StringList actions;
    EXPECT_EQ(s.CheckUebergang(actions), c.Changed);
    EXPECT_EQ(s.GetText(), c.Result);
    // These rewrites add no action lines; the return value alone tells that the text changed.
    EXPECT_TRUE(actions.empty());
  }
}

TEST_F(SplitterTest, CheckMainRock) {
  struct Case {
    const char16_t *Text, *Result;
    int Lines;
  };
  // In the third case s and g before the ";" become S and G, two lines; behind it S and G become s
  // and g, two more. T is in neither list and ends the second pass, so the last S stays.
  const Case cases[] = {
      {u"s,G", u"S,G", 1},          // without ";" the first code only
      {u"G,s", u"G,s", 0},
      {u"s,g;S,G,T,S", u"S,G;s,g,T,S", 4},  // 9122 twice, 9271 up to the first other code
      {u"T;S", u"T;s", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    TLayerDescriptionSplitter s;
    // The partners stand at the same position in both lists, S with s and G with g.
    s.m_Uppers = {u"S", u"G"};
    s.m_Lowers = {u"s", u"g"};
    s.SetText(c.Text);
    StringList actions;
    EXPECT_EQ(s.CheckMainRock(actions), c.Lines > 0);
    EXPECT_EQ(s.GetText(), c.Result);
    EXPECT_EQ(int(actions.size()), c.Lines);
  }
  TLayerDescriptionSplitter s;
  s.m_Uppers = {u"S"};
  s.m_Lowers = {u"s"};
  s.SetText(u"s;S");
  StringList actions;
  s.CheckMainRock(actions);
  EXPECT_EQ(actions, (StringList{u"Der Schlüssel 's' wurde zum Hauptgestein 'S' deklariert.",
                                 u"Der Schlüssel 'S' wurde zum Nebengestein 's' deklariert."}));
}

// An empty result has several meanings: the code is the first one, stands behind "-", or is not in
// the text.
TEST_F(SplitterTest, FindPreviousAndChangeCode) {
  TLayerDescriptionSplitter s;
  s.SetText(u"fS,u,voe,lag-G");
  EXPECT_EQ(s.FindPreviousInAufz(u"u"), u"fS");
  EXPECT_EQ(s.FindPreviousInAufz(u"lag"), u"u");  // steps over "voe"
  EXPECT_EQ(s.FindPreviousInAufz(u"fS"), u"");
  EXPECT_EQ(s.FindPreviousInAufz(u"G"), u"");      // after "-"
  EXPECT_EQ(s.FindPreviousInAufz(u"x"), u"");
  s.ChangeCode(u"u", u"U");
  EXPECT_EQ(s.GetText(), u"fS,U,voe,lag-G");
}

TEST_F(SplitterTest, DeleteRange) {
  struct Case {
    // Second is the code at which deleting stops and which itself stays, so B to D in A,B,C,D
    // leaves A,D. An empty Second deletes to the end, and ldsDelOnlyOne removes First alone.
    const char16_t *Text, *First, *Second, *Result;
  };
  // Brackets go once nothing is left in them: A(B),C without B is A,C, while A(B,C) without B
  // keeps them as A(C).
  const Case cases[] = {
      {u"A,B,C", u"B", u"ldsDelOnlyOne", u"A,C"},
      {u"A,B,C", u"A", u"ldsDelOnlyOne", u"B,C"},
      {u"A(B),C", u"B", u"ldsDelOnlyOne", u"A,C"},
      {u"A(B,C)", u"B", u"ldsDelOnlyOne", u"A(C)"},
      {u"A(B,C)", u"C", u"ldsDelOnlyOne", u"A(B)"},
      {u"(A),B", u"A", u"ldsDelOnlyOne", u"B"},
      {u"A,B,C", u"X", u"ldsDelOnlyOne", u"A,B,C"},
      {u"A,B,C,D", u"B", u"D", u"A,D"},
      {u"A,B,C,D", u"B", u"", u"A"},
      {u"A(B,C),D", u"B", u"D", u"A,D"},
      {u"A,B,C", u"A", u"C", u"C"},
      {u"A", u"A", u"", u""},
      {u"X,(A),B", u"A", u"ldsDelOnlyOne", u"X,B"},
      {u"X(A)", u"A", u"ldsDelOnlyOne", u"X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Text) + u" - " + c.First));
    TLayerDescriptionSplitter s;
    // m_UseBrackets keeps its default here, and B is still found in A(B),C, so brackets split
    // unless switched off.
    s.SetText(c.Text);
    s.DeleteRange(c.First, c.Second);
    EXPECT_EQ(s.GetText(), c.Result);
    // Holds even when the only code is deleted: one empty code remains, not an empty list.
    EXPECT_EQ(s.m_Codes.size(), s.m_Delimiters.size() + 1);
  }
}

// Reset clears the counts, the error code and the start value, but FPethHCount survives along with
// the codes and the main rock; code that reuses the object for other data has to set these three
// itself.
TEST(LayerStatisticTest, ResetKeepsListsAndMainRock) {
  TLayerStatistic st;
  EXPECT_FALSE(st.HasHauptError());
  st.FLayerCnt = st.FErrSubLayerCnt = st.FObjectCount = 3;
  st.FHSErrCode = 1857;
  st.FPrjStart = 1.5;
  st.FPetCodes = {u"G"};
  st.FMainRock = u"G";
  st.FPethHCount = 1;
  EXPECT_TRUE(st.HasHauptError());
  st.Reset();
  EXPECT_EQ(st.FLayerCnt + st.FErrSubLayerCnt + st.FObjectCount + st.FHSErrCode, 0);
  EXPECT_EQ(st.FPrjStart, 0);
  EXPECT_EQ(st.FPetCodes, StringList{u"G"});
  EXPECT_EQ(st.FMainRock, u"G");
  EXPECT_EQ(st.FPethHCount, 1);
}

}  // namespace
}  // namespace stavix
