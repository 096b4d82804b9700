// Syntax checks of coded contents, entries by input type and dictionary edits.
#include "code_fixture.h"
#include "model/TS_FieldDef.h"

namespace stavix::test {
namespace {

using CodeSyntax = CodeFixture;

// Runs coded contents, single entries and edited dictionary items through the validity checks and
// compares the reported errors with the expected ones. Results travel in a TTS_ValidInfo: the
// caller sets limits, dictionary name and restrictions in it, and the check returns a bool and
// leaves the error number, position or message there. Contents go either straight to a dictionary
// of the fixture or to registration_, which finds the dictionary by name and chooses the check by
// input type. Some tests change the dictionary between checks, so the order of their steps
// matters.
TEST_F(CodeSyntax, FieldContents) {
  struct Case {
    // A pointer to a fixture member, not to a dictionary: the row names the member and the loop
    // resolves it on the running test with this->*c.Dic.
    TSClass_Dictionary* CodeFixture::*Dic;
    const char16_t* Content;
    bool Sep;
    // Error 0 stands for an accepted content. Start counts from 0: in "G,QQ?,S" the unknown code
    // begins at 2 and has length 2, because its mark ? is not counted.
    int32_t Error, Start, Length;
    char16_t ErrorChar = 0;
    // The one row that sets a limit of its own gives 4 to "G,S,T"; its 5 characters come back as
    // the error length, with start 0.
    int32_t MaxLen = 254;
  } cases[] = {
      {&CodeFixture::soil_, u"", false, 0, 0, 0},
      {&CodeFixture::soil_, u"G,S;T", false, 0, 0, 0},
      {&CodeFixture::soil_, u"(G),-S", false, 0, 0, 0},
      {&CodeFixture::soil_, u"12.5,G3", false, 0, 0, 0},
      {&CodeFixture::soil_, u",G", false, 1853, 0, 0},
      {&CodeFixture::soil_, u"G,", false, 1853, 1, 0},
      {&CodeFixture::soil_, u"G=", false, 0, 0, 0},
      {&CodeFixture::soil_, u"G,S,T", false, 8894, 0, 5, 0, 4},
      // Codes: unknown ones, with their mark, numbers in place of codes.
      {&CodeFixture::soil_, u"Q", false, 1857, 0, 1},
      {&CodeFixture::soil_, u"G,QQ?,S", false, 1857, 2, 2},
      {&CodeFixture::soil_, u"G?,S!", false, 0, 0, 0},
      // Parentheses.
      {&CodeFixture::soil_, u"G(S", false, 1851, 1, 0},
      {&CodeFixture::soil_, u"G(S(T),U", false, 1851, 3, 0},
      {&CodeFixture::soil_, u"G(S))", false, 1850, 4, 0},
      {&CodeFixture::soil_, u"G)", false, 1850, 0, 0},
      // A code that demands a number after ":".
      {&CodeFixture::soil_, u"D:2.5,G", false, 0, 0, 0},
      {&CodeFixture::soil_, u"D:2,5", false, 0, 0, 0},
      {&CodeFixture::soil_, u"D:x,G", false, 1849, 2, 1},
      {&CodeFixture::soil_, u"D,G", false, 1849, 0, 1},
      {&CodeFixture::soil_, u"D:", false, 1849, 2, 0},
      // A code that demands a depth in parentheses.
      {&CodeFixture::soil_, u"B(1.5),G", false, 0, 0, 0},
      {&CodeFixture::soil_, u"B(1.5;wet),G", false, 0, 0, 0},
      {&CodeFixture::soil_, u"B(x)", false, 1856, 0, 1},
      {&CodeFixture::soil_, u"G,B", false, 1856, 2, 1},
      {&CodeFixture::soil_, u"G,B(1.5", false, 1851, 3, 0},
      // Plain texts.
      {&CodeFixture::soil_, u"'wet',G", false, 0, 0, 0},
      {&CodeFixture::soil_, u"G,'wet'", false, 0, 0, 0},
      {&CodeFixture::soil_, u"G,'wet", false, 1847, 2, 0},
      {&CodeFixture::soil_, u"'abc'G", false, 1848, 5, 0},
      // Characters the code tree and conditions use as markers.
      {&CodeFixture::soil_, u"G,S\u00A5", false, 1857, 3, 1},
      {&CodeFixture::soil_, u"'a~b'", false, 1857, 2, 1},
      {&CodeFixture::soil_, u"G\u00C4", false, 1857, 1, 1},
      // The main delimiter: once, and allowed at the end.
      {&CodeFixture::main_, u"A;B", false, 0, 0, 0},
      {&CodeFixture::main_, u"A,B;", false, 0, 0, 0},
      {&CodeFixture::main_, u"A;B;", false, 1855, 3, 0, u';'},
      {&CodeFixture::main_, u"A;B,A;B", false, 1855, 5, 0, u';'},
      {&CodeFixture::main_, u"A,", false, 1853, 1, 0},
      // Concatenated codes split into the shortest codes from the left.
      {&CodeFixture::concat_, u"fS,mfS,12", false, 0, 0, 0},
      {&CodeFixture::concat_, u"mq", false, 1857, 0, 2},
      // SEP layer fields: each part against its field dictionary, the
      // prefix counted in the error length; unloaded fields are not checked.
      {&CodeFixture::sep_, u"S:q,P:G-S,F:br", true, 0, 0, 0},
      {&CodeFixture::sep_, u"G:zz,S", true, 0, 0, 0},
      {&CodeFixture::sep_, u"S,P:Q", true, 1857, 2, 3},
      {&CodeFixture::sep_, u"zz", true, 1857, 0, 2},
      {&CodeFixture::sep_, u"G(S;U)", true, 1854, 3, 0},
      {&CodeFixture::soil_, u"G(S;U)", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TTS_ValidInfo info;
    info.InFieldMaxLen = c.MaxLen;
    info.InFieldLayerSEP1 = c.Sep;
    // Compared below for accepted contents too, so it needs a defined start value.
    info.ErrorChar = 0;
    const bool ok = (this->*c.Dic)->SYNTAX_CheckField(c.Content, info);
    EXPECT_EQ(ok, c.Error == 0) << ToUtf8(c.Content);
    EXPECT_EQ(info.ErrorNumber, c.Error) << ToUtf8(c.Content);
    EXPECT_EQ(info.ErrorStart, c.Start) << ToUtf8(c.Content);
    EXPECT_EQ(info.ErrorLength, c.Length) << ToUtf8(c.Content);
    EXPECT_EQ(info.ErrorChar, c.ErrorChar) << ToUtf8(c.Content);
  }
}

TEST_F(CodeSyntax, MessagesOfFieldErrors) {
  TTS_ValidInfo info;
  info.InFieldMaxLen = 254;
  ASSERT_FALSE(main_->SYNTAX_CheckField(u"A;B;", info));
  // The divider in the text is the ErrorChar that the check reports for the second ; of "A;B;".
  EXPECT_EQ(info.ValidMessageByErrorNumber(), u"The divider ; may only be used once in this field!");
  ASSERT_FALSE(soil_->SYNTAX_CheckField(u"G(S", info));
  EXPECT_EQ(info.ValidMessageByErrorNumber(), u"Too many open brackets!");
  // "G,S" has 3 characters, so a limit of 2 makes otherwise correct codes fail, and the message
  // quotes the limit.
  info.InFieldMaxLen = 2;
  ASSERT_FALSE(soil_->SYNTAX_CheckField(u"G,S", info));
  EXPECT_EQ(info.ValidMessageByErrorNumber(), u"The length of the data field exceeds the maximum length of 2 characters.");
}

TEST_F(CodeSyntax, SimpleNumbersAndLongTexts) {
  // Point and comma both serve as decimal sign. An empty text is no number, and 1e999 is refused
  // because it lies beyond the range of a double.
  const std::vector<std::pair<const char16_t*, bool>> numbers = {
      {u"1.5", true}, {u"1,5", true}, {u"-3", true}, {u"", false}, {u"1e999", false}, {u"1.5.2", false}, {u"50%", false}};
  for (auto [text, ok] : numbers)
    EXPECT_EQ(soil_->SYNTAX_CheckSimpleNumber(text), ok) << ToUtf8(text);
  TTS_ValidInfo info;
  info.InFieldMaxLen = 20;
  EXPECT_TRUE(soil_->SYNTAX_CheckLong(u"Gravel", false, info));
  // With the second argument true a text that is not in the dictionary passes; with false it must
  // be one of the dictionary's long texts.
  EXPECT_TRUE(soil_->SYNTAX_CheckLong(u"anything", true, info));
  // The beginning of "Gravel" is not enough: the whole text has to match, and the error covers all
  // 4 characters.
  EXPECT_FALSE(soil_->SYNTAX_CheckLong(u"Grav", false, info));
  EXPECT_EQ(info.ErrorNumber, 1866);
  EXPECT_EQ(info.ErrorLength, 4);
  // The text has 25 characters against a limit of 20, and the length error is reported rather than
  // 1866 for an unlisted text.
  EXPECT_FALSE(soil_->SYNTAX_CheckLong(u"a text longer than twenty", false, info));
  EXPECT_EQ(info.ErrorNumber, 8894);
}

TEST_F(CodeSyntax, SpellMarks) {
  TStavixEditSpellChecker spell;
  // The depth in B(1.5) and the quoted text must not be taken for unknown codes, and P:T yields a
  // mark for P alone.
  spell.FContent = u"G,QQ,B(1.5),P:T,'x y'";
  TTS_ValidInfo info;
  soil_->SYNTAX_CodeSpell(spell, info);
  // Stops the test on a wrong count, since the lines below index both elements.
  ASSERT_EQ(spell.FSpellElements.size(), 2u);
  EXPECT_EQ(spell.FSpellElements[0]->ErrorPosition, 2);
  EXPECT_EQ(spell.FSpellElements[0]->ErrorString, u"QQ");
  EXPECT_EQ(spell.FSpellElements[0]->ErrorType, 0);
  EXPECT_EQ(spell.FSpellElements[1]->ErrorString, u"P");
}

TEST_F(CodeSyntax, SpellMarksWarnOfCodesOutsideTheInputCategory) {
  // G belongs to two categories and S to one that differs from the input category, while T is
  // given none here and stays unmarked.
  Code(*soil_, u"G")->SetCodeCategories(u"field,lab");
  Code(*soil_, u"S")->SetCodeCategories(u"lab");
  TStavixEditSpellChecker spell;
  spell.FContent = u"G,S,T";
  TTS_ValidInfo info;
  // Written in capitals on purpose of the comparison: "field" in the list of G still matches, so
  // case does not count.
  info.InFieldDictionaryRestriction.InputCategory = u"FIELD";
  soil_->SYNTAX_CodeSpell(spell, info);
  ASSERT_EQ(spell.FSpellElements.size(), 1u);
  EXPECT_EQ(spell.FSpellElements[0]->ErrorPosition, 2);
  // Type 1 marks a known code outside the category, type 0 in the test above an unknown code.
  EXPECT_EQ(spell.FSpellElements[0]->ErrorType, 1);
  // The field check accepts the code and leaves the warning of the last part.
  info.InFieldMaxLen = 20;
  EXPECT_TRUE(soil_->SYNTAX_CheckField(u"G,S", info));
  // The warning comes back inside the restriction although the check returned true, so a caller
  // has to read it separately from the result.
  EXPECT_TRUE(info.InFieldDictionaryRestriction.InputCategoryWarning);
}

TEST_F(CodeSyntax, EntriesByInputType) {
  TTS_ValidInfo info;
  info.InFieldDictionary = u"SOIL";
  info.InFieldMaxLen = 254;
  EXPECT_TRUE(registration_->ValidateDictionary(TVAL_InpFldType::TVQK_Single, u"Gravel", info));
  EXPECT_TRUE(registration_->ValidateDictionary(TVAL_InpFldType::TVQK_Single, u"", info));
  // Norm entries need a full match as well: a mere beginning gives the not-in-list message.
  EXPECT_FALSE(registration_->ValidateDictionary(TVAL_InpFldType::TVQK_SingleNorm, u"Grav", info));
  EXPECT_EQ(info.ErrorMessage, Ext_Str::GetNotInListMessage(true));
  EXPECT_TRUE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Single, u"G?", info));
  EXPECT_FALSE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Single, u"Q", info));
  EXPECT_EQ(info.ErrorMessage, u"The entry cannot be found in the dictionary SOIL!");
  // Several codes go through the field syntax, so the unknown Q gives the message of 1857 instead
  // of the one naming the dictionary.
  EXPECT_FALSE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Multi, u"G,Q", info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(1857));
  EXPECT_EQ(info.InLayerValidType, TTS_ValidLayerType::rt_standard);
  // A class selection that holds no code.
  info.InFieldDictionaryRestriction.ClassNodes = u"NOCLASS";
  // The same entry passed above without the class selection, so the refusal comes from the
  // selection and its message names the dictionary.
  EXPECT_FALSE(registration_->ValidateDictionary(TVAL_InpFldType::TVQK_Single, u"Gravel", info));
  EXPECT_EQ(info.ErrorMessage, GetMessageFmt(2803, {String(u"SOIL")}));
  EXPECT_FALSE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Single, u"G", info));
  EXPECT_EQ(info.ErrorMessage, GetMessageFmt(2803, {String(u"SOIL")}));
  // Unknown dictionaries: a long text is refused, codes are not checked.
  info.InFieldDictionaryRestriction.Clear();
  // The restriction has just been cleared, so the results below depend on the unknown name and not
  // on NOCLASS.
  info.InFieldDictionary = u"NONE";
  EXPECT_FALSE(registration_->ValidateDictionary(TVAL_InpFldType::TVQK_Single, u"Gravel", info));
  EXPECT_TRUE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Multi, u"G,Q", info));

  // Preset to show that a successful check empties the message of an earlier one.
  String message = u"old";
  EXPECT_TRUE(registration_->ValidateMultiCode(u"G,S", u"SOIL", message));
  EXPECT_EQ(message, u"");
  EXPECT_FALSE(registration_->ValidateMultiCode(u"G(S", u"SOIL", message));
  EXPECT_EQ(message, u"Too many open brackets!");
}

TEST_F(CodeSyntax, SEP3ContentsGoToTheCodeTree) {
  soil_->GetDescription()->SetIsSEP3(true);
  TTS_ValidInfo info;
  info.InFieldDictionary = u"SOIL";
  info.InFieldMaxLen = 10;
  // In the plain code syntax an unknown Q and an open parenthesis are errors. With the SEP3 flag
  // set the content is accepted here and handed on unchanged in InLayerFieldData, together with
  // the layer type that tells the caller how to go on.
  EXPECT_TRUE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Multi, u"G,(Q", info));
  EXPECT_EQ(info.InLayerValidType, TTS_ValidLayerType::rt_sep3);
  EXPECT_EQ(info.InLayerFieldData, u"G,(Q");
  // Some checks still apply before the content is handed on: the character at position 3 is
  // refused.
  EXPECT_FALSE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Multi, u"G,S\u009C", info));
  EXPECT_EQ(info.ErrorStart, 3);
  // The length limit holds too: 11 characters against 10.
  EXPECT_FALSE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Multi, u"G,S,T,U,D,E", info));
  EXPECT_EQ(info.ErrorNumber, 8894);
  // Both flags are set now, and KA4 takes precedence over SEP3.
  soil_->GetDescription()->SetIsKA4(true);
  EXPECT_TRUE(registration_->ValidateDictionary(TVAL_InpFldType::TVQC_Multi, u"G", info));
  EXPECT_EQ(info.InLayerValidType, TTS_ValidLayerType::rt_ka4);
}

TEST_F(CodeSyntax, DictionaryEdits) {
  struct Case {
    // Each check gets a fresh info from the loop and may edit the dictionary before it validates.
    std::function<bool(TTS_ValidInfo&)> Check;
    const char16_t* Message;  // empty: valid
  };
  auto* g = Code(*soil_, u"G");
  // Starts without a code and without a long text, which gives the two "missing entry" rows their
  // input.
  auto* fresh = soil_->GetCodes()->AddCode(u"");
  fresh->CodeDefs()->CheckDefaultItem();
  auto* param = soil_->GetParams()->FindParam(u"$TRPLUS");
  // Differs from the existing parameter in case alone and still counts as a duplicate, whereas the
  // codes "G" and "g" may stand side by side.
  auto* copy = AddParam(*soil_, {u"$trplus", u"", u""});
  // The lambdas run in the loop below, in row order, and build on each other: once copy has lost
  // its name, param is valid again, so the last row must stay after the rename.
  std::vector<Case> cases = {
      {[&](TTS_ValidInfo& i) { return soil_->VALID_IsValidCode(*g, i); }, u""},
      {[&](TTS_ValidInfo& i) { return soil_->VALID_IsValidCode(*fresh, i); }, u"Enter code"},
      {[&](TTS_ValidInfo& i) { fresh->SetCode(u"A B"); return soil_->VALID_IsValidCode(*fresh, i); },
       u"The code / DB-code cannot contain empty spaces."},
      {[&](TTS_ValidInfo& i) { fresh->SetCode(u"G"); return soil_->VALID_IsValidCode(*fresh, i); },
       u"This code is already assigned. Please choose another one."},
      {[&](TTS_ValidInfo& i) { fresh->SetCode(u"g"); return soil_->VALID_IsValidCode(*fresh, i); }, u""},
      {[&](TTS_ValidInfo& i) { return soil_->VALID_IsValidDefaultLong(*fresh, i); }, u"Text entry required"},
      {[&](TTS_ValidInfo& i) { fresh->SetDefaultLong(u"Sand"); return soil_->VALID_IsValidDefaultLong(*fresh, i); },
       u"The text is already assigned. Please choose another one."},
      {[&](TTS_ValidInfo& i) { fresh->SetDefaultLong(u"sand"); return soil_->VALID_IsValidDefaultLong(*fresh, i); }, u""},
      {[&](TTS_ValidInfo& i) { return soil_->VALID_IsValidParam(*param, i); },
       u"This code is already assigned. Please choose another one."},
      {[&](TTS_ValidInfo& i) { copy->SetParamName(u""); return soil_->VALID_IsValidParam(*copy, i); }, u"Enter code"},
      {[&](TTS_ValidInfo& i) { return soil_->VALID_IsValidParam(*param, i); }, u""},
  };
  for (size_t n = 0; n < cases.size(); ++n) {
    TTS_ValidInfo info;
    const bool ok = cases[n].Check(info);
    EXPECT_EQ(ok, String(cases[n].Message).empty()) << n;
    // The return value, IsValid and an empty message have to tell the same result.
    EXPECT_EQ(info.IsValid, ok) << n;
    EXPECT_EQ(info.ErrorMessage, cases[n].Message) << n;
  }
  auto addType = [&](uint32_t id) {
    // The collection builds the object from the class info passed in, so the cast names that same
    // class.
    auto* t = static_cast<TSClass_DictionaryTypeParam*>(
        soil_->GetTypeParams()->AddClassToCollection(TSClass_DictionaryTypeParam::StaticClassInfo()));
    t->SetPVWord32(1, id);
    return t;
  };
  auto* t1 = addType(1);
  TTS_ValidInfo info;
  EXPECT_TRUE(soil_->VALID_IsValidTypeParam(*t1, info));
  // A second entry with id 1 makes the first one invalid as well: the check compares t1 with its
  // siblings at the time of the call.
  addType(1);
  EXPECT_FALSE(soil_->VALID_IsValidTypeParam(*t1, info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(1771));
}

}  // namespace
}  // namespace stavix::test
