// Checks of coded layer descriptions: separators, brackets, codes,
// transitions, attributes, enumerations and layer types; the messages and
// lists of fitting codes; the field check of the dictionaries through them.
#include "model/TS_FieldDef.h"
#include "sep3_fixture.h"

namespace stavix::test {
namespace {

// Runs one text through a newly built tree per call and hands back plain values, so the table of
// cases can compare errors without touching nodes.
class Sep3Check : public Sep3Fixture {
 protected:
  struct Result {
    int32_t Error = 0, Error2 = 0;
    String Node, Related, ExtInfo;
  };
  // Returns copies of the node texts, because the nodes belong to the local tree and must not be
  // used after the call. The depth range and the sub-layer flag go in through the same info object
  // that brings the error back.
  Result Check(const String& text, const String& field = u"S3PETRO", double top = 0, double bottom = 0,
               bool sub = false) {
    auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    TTS_ValidInfo info;
    info.InLayerTop = top;
    info.InLayerBottom = bottom;
    info.InLayerSubLayer = sub;
    TSClass_StavixTreeNode* node = tree->CheckSyntax(field, false, text, info);
    // A null node means that no error was found and becomes "(none)", which the passing cases
    // expect. An error at the whole text gives the root, whose text is the one-character root
    // marker.
    Result r{info.ErrorNumber, info.ErrorNumber2, node ? node->Text() : String(u"(none)"), String(), info.ErrorExtInfo};
    if (info.ErrorRelNode) r.Related = static_cast<TSClass_StavixTreeNode*>(info.ErrorRelNode)->Text();
    // the marks of the checks are turned back
    for (auto* n = tree->Root(); n; n = n->GetNext()) {
      // Runs for failing texts too, so a check that stops early at an error must also have put its
      // working marks back.
      EXPECT_NE(n->Text(), String(1, kSep3AttributeWork)) << ToUtf8(text);
      EXPECT_NE(n->Text(), String(1, kSep3TransitionWork)) << ToUtf8(text);
    }
    return r;
  }
};

// Codes and their type ids come from the fixture. For example, fS and mS both list transition 20,
// so "fS-mS" passes, while T lists only 21: "fS-T" gives 4018 and 4019 at T, with fS as the
// related node. The depth 10.5 passes in a layer from 10 to 11, whereas 12.5 gives 4038 there.
TEST_F(Sep3Check, Cases) {
  const String root(1, kSep3Root);
  // Rows are filled by position, so a row that sets Top, Bottom or Sub must spell out Related and
  // Field before them.
  struct Case {
    const char16_t* Text;
    int32_t Error, Error2;
    const char16_t* Node;  // nullptr: the root
    const char16_t* Related = u"";
    const char16_t* Field = u"S3PETRO";
    double Top = 0, Bottom = 0;
    bool Sub = false;
  } cases[] = {
      // passing descriptions
      {u"fS,mS", 0, 0, u"(none)"},
      {u"G(fs,ms)", 0, 0, u"(none)"},
      {u"fS-mS,G(u2)", 0, 0, u"(none)"},
      {u"T-T", 0, 0, u"(none)"},  // equal codes: no transition types looked at
      {u"fS(10.20-10.30)", 0, 0, u"(none)"},
      {u"fS(10.5)", 0, 0, u"(none)", u"", u"S3PETRO", 10, 11},
      {u"fS(nf),mS(nf)", 0, 0, u"(none)"},
      {u"gr(10YR7.4)", 0, 0, u"(none)", u"", u"S3FARBE"},
      {u"Sch", 0, 0, u"(none)", u"", u"S3SART"},
      // separators
      {u"fS,", 1853, 4008, nullptr},
      {u",fS", 1853, 4009, nullptr},
      {u"fS,,mS", 1853, 4010, nullptr},
      {u"fS mS", 1853, 4010, nullptr},
      {u"fS(u)mS", 4011, 0, nullptr},
      {u"fS,-mS", 1853, 4012, nullptr},
      {u"T-,U", 1853, 4013, nullptr},
      {u"fS+-mS", 1853, 4010, nullptr},  // "+" counts as the transition it builds
      {u"fS(u", 2650, 0, nullptr},
      // brackets and codes
      {u"fS()", 1857, 0, u"\u009F"},
      {u"xyz", 1857, 0, u"xyz"},
      {u"t2", 4022, 0, u"t2"},
      {u"5", 4080, 0, u"5"},
      {u"G(5.123456)", 4015, 0, u"5.123456"},
      {u"G(5.5%)", 4014, 0, u"5.5%"},
      {u"S:", 4016, 0, u"S:"},
      {u"10YR7.4", 4040, 0, u"10YR7.4", u"", u"S3FARBE"},
      // transitions
      {u"fS-T", 4018, 4019, u"T", u"fS"},
      {u"U-fS", 4036, 0, u"U"},
      // attributes
      {u"G(T)", 4025, 4026, u"T", u"G"},
      {u"(fS,mS)(nf)", 4047, 0, u"nf"},
      {u"fS(5.123)", 4039, 0, u"5.123"},
      {u"fS(12.5)", 4038, 0, u"12.5", u"", u"S3PETRO", 10, 11},
      {u"fS(10.30-10.20)", 4052, 0, u"10.20"},
      {u"fS(10.20-10.20)", 4052, 0, u"10.20"},
      {u"fS(1-2-3)", 4050, 0, u"3"},
      {u"G(1,2)", 4053, 0, u"G"},
      {u"G(1-2-3)", 4053, 0, u"G"},
      {u"fS(Sch)", 4029, 4030, u"Sch", u"fS"},
      {u"fS(Sch)", 4051, 0, u"Sch", u"fS", u"S3PETRO", 0, 0, true},
      // enumerations of main components; the layer-type field
      {u"u,fS", 4031, 4032, u"u", u"u"},
      {u"fS,u", 4027, 4032, u"u", u"u"},
      {u"Xx", 4033, 4452, u"Xx", u"Xx", u"S3SART"},
      {u"Sch,Xx", 4453, 4452, u"Xx", u"Xx", u"S3SART"},
      // marker characters in the text are syntax errors of their position
      {u"fS\u00B6mS", 1857, 0, nullptr},
      {u"fS~", 1857, 0, nullptr},
      // a dictionary that is not registered: nothing to check
      {u"x,,y", 0, 0, u"(none)", u"", u"S3GENES"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    const Result r = Check(c.Text, c.Field, c.Top, c.Bottom, c.Sub);
    EXPECT_EQ(r.Error, c.Error);
    EXPECT_EQ(r.Error2, c.Error2);
    // Compares texts, not node identity; a null Node in the row stands for the root marker.
    EXPECT_EQ(r.Node, c.Node ? String(c.Node) : root);
    EXPECT_EQ(r.Related, c.Related);
  }
  // The extra information holds the transition group of the left code: fS is in 20, T in 21.
  EXPECT_EQ(Check(u"fS-T").ExtInfo, u"20");
}

TEST_F(Sep3Check, RefusedCharacterPositionAndDeepNesting) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  TTS_ValidInfo info;
  ASSERT_TRUE(tree->CheckSyntax(u"S3PETRO", false, u"fS,m\u00AES", info));
  EXPECT_EQ(info.ErrorNumber, 1857);
  // The position counts from zero: in "fS,m" the characters take 0 to 3, so the refused one is at
  // 4.
  EXPECT_EQ(info.ErrorStart, 4);
  EXPECT_EQ(info.ErrorLength, 1);
  String deep;
  for (int i = 0; i < 2000; ++i) deep += u"G(";
  // Closes all 2000 brackets, so the text is balanced and the error can come only from the nesting
  // depth.
  deep += u"fS" + String(2000, u')');
  // Clears the 1857 of the first check, so the values read below belong to the deep text.
  info = TTS_ValidInfo();
  ASSERT_TRUE(tree->CheckSyntax(u"S3PETRO", false, deep, info));
  EXPECT_EQ(info.ErrorNumber, 1853);
  EXPECT_TRUE(tree->TooDeep());
}

TEST_F(Sep3Check, SkippingTheSeparatorCheck) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  TTS_ValidInfo info;
  // Building and checking are called separately here, because the option to skip separators is an
  // argument of the check. With separators checked, the same text gives 1853 and 4009 at the root.
  tree->CreateTreeSEP3(u"S3PETRO", u",fS", 0, 0, false);
  TSClass_StavixTreeNode* n = tree->CheckSyntaxSEP3(info, cop_NoTrennzeichen);
  ASSERT_TRUE(n);
  EXPECT_EQ(info.ErrorNumber, 4002);  // an empty code before the comma
  EXPECT_TRUE(n->Text().empty());
  // unequal brackets: the first node naming a bracket, or none
  auto* d = AddSep3(u"S3ZUSAT", u",-", {{1, u"A", 2}}, {{u"a", u"A", u"", {1}, {}, {}}});
  ASSERT_TRUE(d);
  // This dictionary has only "," and "-" as delimiters, so the bracket does not split the text and
  // "b(" stays one node, which the error can then name.
  tree->CreateTreeSEP3(u"S3ZUSAT", u"a,b(", 0, 0, false);
  n = tree->CheckSyntaxSEP3(info, cop_NoTrennzeichen);
  ASSERT_TRUE(n);
  EXPECT_EQ(info.ErrorNumber, 2650);
  EXPECT_EQ(n->Text(), u"b(");
}

TEST_F(Sep3Check, MessagesAndFittingCodes) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  TTS_ValidInfo info;
  ASSERT_TRUE(tree->CheckSyntax(u"S3PETRO", false, u"fS-T", info));
  // The full message joins the texts of both error numbers with two carriage returns; the KAB form
  // below gives the first text alone.
  EXPECT_EQ(TStavixTreeSEP3::GetErrorMsg(info), GetMessageFmt(4018, {String(u"fS")}) + u"\r\r" + GetMessage(4019));
  EXPECT_EQ(TStavixTreeSEP3::GetErrorMsgKAB(info), GetMessageFmt(4018, {String(u"fS")}));
  std::vector<String> list;
  EXPECT_TRUE(tree->FillErrorShowList(info, list));
  // the codes that may follow in transition group 20
  EXPECT_NE(std::find(list.begin(), list.end(), u"Grobsand (gS)"), list.end());
  // Entries read "long text (code)". Ton is missing because T is in transition group 21, not 20.
  EXPECT_EQ(std::find(list.begin(), list.end(), u"Ton (T)"), list.end());

  ASSERT_TRUE(tree->CheckSyntax(u"S3PETRO", false, u"fS,u", info));
  // Entries left from the transition error could otherwise satisfy or break the expectations
  // below.
  list.clear();
  EXPECT_TRUE(tree->FillErrorShowList(info, list));
  EXPECT_NE(std::find(list.begin(), list.end(), u"Kies (G)"), list.end());
  // A main component is wanted here: G has type 1, whose option is 2, but u has only type 2.
  EXPECT_EQ(std::find(list.begin(), list.end(), u"schluffig (u)"), list.end());
  EXPECT_EQ(TStavixTreeSEP3::GetErrorMsg(info), GetMessage(4027) + u"\r\r" + GetMessage(4032));

  ASSERT_TRUE(tree->CheckSyntax(u"S3PETRO", false, u"xyz", info));
  // An unknown code offers no list of fitting codes, and with no second error number the message
  // is a single text.
  EXPECT_FALSE(tree->FillErrorShowList(info, list));
  EXPECT_EQ(TStavixTreeSEP3::GetErrorMsg(info), GetMessage(1857));
  info = TTS_ValidInfo();
  // A message already in the info is returned as it is, here without an error number being set.
  info.ErrorMessage = u"own";
  EXPECT_EQ(TStavixTreeSEP3::GetErrorMsg(info), u"own");
}

TEST_F(Sep3Check, FieldCheckOfTheDictionaries) {
  // Copies the services shared by the whole process before they are replaced.
  const TDictionaryCodeTreeServices before = DictionaryCodeTreeServices();
  RegisterDictionaryCodeTreeServices();
  // Puts the saved services back in its destructor, so later tests see the old state however this
  // test is left.
  struct Restore {
    TDictionaryCodeTreeServices Saved;
    ~Restore() { DictionaryCodeTreeServices() = Saved; }
  } restore{before};
  TTS_ValidInfo info;
  info.InFieldMaxLen = 254;
  EXPECT_TRUE(s3petro_->SYNTAX_CheckSEP3KA4(u"fS,mS(u)", info));
  EXPECT_FALSE(s3petro_->SYNTAX_CheckSEP3KA4(u"fS-T", info));
  EXPECT_EQ(info.ErrorNumber, 4018);
  EXPECT_EQ(info.ErrorMessage, GetMessageFmt(4018, {String(u"fS")}) + u"\r\r" + GetMessage(4019));
  EXPECT_FALSE(info.ErrorRelNode);  // the tree is gone: no node is handed out

  // through the registration's entry check, which keeps the tree's message
  info = TTS_ValidInfo();
  info.InFieldDictionary = u"S3PETRO";
  info.InFieldMaxLen = 254;
  EXPECT_FALSE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Multi, u"fS,u", info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(4027) + u"\r\r" + GetMessage(4032));
  EXPECT_EQ(info.InLayerValidType, TTS_ValidLayerType::rt_sep3);
  info = TTS_ValidInfo();
  info.InFieldDictionary = u"S3PETRO";
  info.InFieldMaxLen = 254;
  EXPECT_TRUE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Multi, u"G(fs,ms)", info));
}

}  // namespace
}  // namespace stavix::test
