// Cutting coded contents into parts, recoding, code types and signs.
#include "code_fixture.h"
#include "model/ModelServices.h"

namespace stavix::test {
namespace {

using CodeCut = CodeFixture;

// One part as "kind:code", then "#digit", the mark, "/delimiter" and, in SEP
// mode, "@dictionary" and the position.
String Describe(const TDictionaryParseHelper& c, bool sep) {
  // The digit, mark and delimiter are written only when they differ from their empty values 0,
  // blank and 0, so a bare code reads "3:G". For "S3?," the result is "3:S#3?/,": kind 3, code S,
  // digit 3, mark "?" and delimiter ",".
  String r = IntToStr(c.CutCode) + u":" + c.CutTeil;
  if (c.Zahl != 0) r += u"#" + IntToStr(c.Zahl);
  if (c.FZ != u' ') r.push_back(c.FZ);
  if (c.CutChar != 0) r += u"/" + String(1, c.CutChar);
  if (sep) r += u"@" + c.SEPWB;
  return r;
}

// Calls NextCut on one helper until the content is used up. The helper keeps its place between
// calls, so each call must get the same desc, sep and defWB. An entry of positions belongs to the
// part with the same index.
std::vector<String> Walk(const String& desc, const String& content, bool sep = false, int defWB = 0,
                         std::vector<int32_t>* positions = nullptr) {
  std::vector<String> parts;
  TDictionaryParseHelper c(content);
  // The guard ends the loop if a cut never reports an end. It also means that a content of more
  // than 100 parts comes back shortened, without an error.
  for (int guard = 0; guard < 100; ++guard) {
    c.NextCut(desc, sep, defWB);
    // Kind 0 says that nothing was left to cut, so it is dropped. Kind 1, an unclosed text, has
    // taken the whole rest, so it is recorded first and then ends the walk.
    if (c.CutCode == 0) break;
    parts.push_back(Describe(c, sep));
    if (positions) positions->push_back(c.ActCutPos);
    if (c.CutCode == 1) break;
  }
  return parts;
}

// In the expected parts, kind 1 is a text without its closing quote, 2 a closed text without
// quotes and outer blanks, 3 a code and 13 an empty part in front of a delimiter. DefWB picks the
// field of a code without a prefix: in "P:S-U,G" with 1, U continues the petrography behind "-",
// but G after the comma falls back to SGSTRAT. With 0 or 255 the code stays with the layer
// dictionary.
TEST_F(CodeCut, PartsOfAContent) {
  struct Case {
    const char16_t *Desc, *Content;
    bool Sep;
    int DefWB;
    std::vector<String> Parts;
  } cases[] = {
      {u"SOIL", u",G", false, 0, {u"13:/,", u"3:G"}},
      {u"SOIL", u"'abc", false, 0, {u"1:'abc"}},
      {u"SOIL", u"G,'no end", false, 0, {u"3:G/,", u"1:'no end"}},
      {u"SOIL", u"' a b ',G", false, 0, {u"2:a b/,", u"3:G"}},
      {u"SOIL", u"'a'G", false, 0, {u"2:a", u"3:G"}},
      {u"SOIL", u"D:2.5,G", false, 0, {u"3:D/:", u"3:2.5/,", u"3:G"}},
      {u"SOIL", u"S:G", false, 0, {u"3:S/:", u"3:G"}},
      // Quantity digits: in the $TRNUMB range 1..5, not after a digit, "." or
      // ":", not for codes of the external/internal list, marks split first.
      {u"SOIL", u"S3,G33,G.3,X1,S6,S3?,T1!!", false, 0,
       {u"3:S#3/,", u"3:G33/,", u"3:G.3/,", u"3:X1/,", u"3:S6/,", u"3:S#3?/,", u"3:T#1!"}},
      {u"SOIL", u"3", false, 0, {u"3:3"}},
      {u"PLAIN", u"A3", false, 0, {u"3:A3"}},
      {u"SOIL", u" G , S ", false, 0, {u"3:G/,", u"3:S"}},
      {u"SOIL", u"G,,S", false, 0, {u"3:G/,", u"13:/,", u"3:S"}},
      {u"NONE", u"G,S", false, 0, {}},
      // SEP mode: field prefixes, the stratigraphic text in parentheses, a
      // code after "-" (after "=" in the colour field) continuing its field.
      {u"SGBESCH", u"S:(q Jura: x),G", true, 2, {u"4:(q Jura: x)/,@SGSTRAT", u"5:G@SGPETRO"}},
      {u"SGBESCH", u"S:(q", true, 2, {u"4:(q@SGSTRAT"}},
      {u"SGBESCH", u"P:S-U,G", true, 1, {u"5:S/-@SGPETRO", u"5:U/,@SGPETRO", u"4:G@SGSTRAT"}},
      {u"SGBESCH", u"P:S=U", true, 1, {u"5:S/=@SGPETRO", u"4:U@SGSTRAT"}},
      {u"SGBESCH", u"F:br=gr,x", true, 2, {u"7:br/=@SGFARBE", u"7:gr/,@SGFARBE", u"5:x@SGPETRO"}},
      {u"SGBESCH", u"P:G-F:br,x", true, 1, {u"5:G/-@SGPETRO", u"7:br/,@SGFARBE", u"4:x@SGSTRAT"}},
      {u"SGBESCH", u"G2,S7", true, 2, {u"5:G#2/,@SGPETRO", u"5:S7@SGPETRO"}},
      // A field dictionary that is not loaded leaves the part with the field's own.
      {u"SGBESCH", u"G:x", true, 2, {u"6:x@SGBESCH"}},
      {u"SGBESCH", u"x", true, 0, {u"3:x@SGBESCH"}},
      {u"SGBESCH", u"x", true, 255, {u"3:x@SGBESCH"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Walk(c.Desc, c.Content, c.Sep, c.DefWB), c.Parts) << ToUtf8(c.Content);
}

// A position counts from 0 and includes the field prefix: "P:S" starts at 0, the empty part at its
// comma 4, the text at its opening quote 5 and G at 9. LenKorr is the length of the prefix, 2 for
// "P:".
TEST_F(CodeCut, PositionsAndPrefixLength) {
  std::vector<int32_t> pos;
  Walk(u"SGBESCH", u"P:S,,'t',G", true, 2, &pos);
  EXPECT_EQ(pos, (std::vector<int32_t>{0, 4, 5, 9}));
  TDictionaryParseHelper c(u"P:S,G");
  c.NextCut(u"SGBESCH", true, 2);
  EXPECT_EQ(c.SatzCode, 5);
  EXPECT_EQ(c.LenKorr, 2);
  c.NextCut(u"SGBESCH", true, 2);
  // The second part has no prefix, so both values must be back at 0. Values left from the first
  // cut would shift or misplace G.
  EXPECT_EQ(c.SatzCode, 0);
  EXPECT_EQ(c.LenKorr, 0);
}

// Kind has the numbers that Walk shows as part kinds in SEP mode, such as 4 for SGSTRAT and 5 for
// SGPETRO. The start of the field name picks the family, in either case of letters. SABX with 9
// and LFWB1 with 11 lead to dictionaries of the SG family instead, and kind 3 has no field
// dictionary.
TEST_F(CodeCut, FieldDictionaryDescriptors) {
  struct Case {
    const char16_t* Field;
    int Kind;
    const char16_t* Expected;
  } cases[] = {
      {u"SGBESCH", 4, u"SGSTRAT"}, {u"S3BESCH", 5, u"S3PETRO"}, {u"LBX", 12, u"LBKALK"},   {u"SABX", 7, u"SABFARB"},
      {u"SABX", 9, u"SGBSBG"},     {u"GSAX", 8, u"GSAZUSA"},    {u"LFWB1", 6, u"LFWBG"}, {u"LFWB1", 11, u"SGBOGRP"},
      {u"sgx", 4, u"SGSTRAT"},     {u"S3X", 3, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(SEPFieldDictionaryDescriptor(c.Field, c.Kind), c.Expected);
}

// The helper still holds its first part, G2?, with digit, mark and delimiter, and all four calls
// work from it. A comma is put between the old text and the new code only if the text is not empty
// and does not end in one of the given delimiters. A non-empty last argument replaces the code but
// keeps its extensions, so GG becomes "GG2?,".
TEST_F(CodeCut, AppendCodeAddsTheExtensions) {
  TDictionaryParseHelper c(u"G2?,S");
  c.NextCut(u"SOIL", false, 0);
  EXPECT_EQ(c.AppendCodeExtensions(u"x"), u"x2?,");
  EXPECT_EQ(c.AppendCode(u"S", u",;", u""), u"S,G2?,");
  EXPECT_EQ(c.AppendCode(u"S;", u",;", u""), u"S;G2?,");
  EXPECT_EQ(c.AppendCode(u"", u",;", u"GG"), u"GG2?,");
}

// SetCodeDB gives the code that recoding writes. Quoted texts, the number 2.5 and T, which gets no
// new code here, come out unchanged. In the SEP case the G behind "P:" takes its new code from the
// petrography, so G2 becomes Gx2 and not GR2.
TEST_F(CodeCut, RecodingKeepsDelimitersMarksAndDigits) {
  Code(*soil_, u"G")->SetCodeDB(u"GR");
  Code(*soil_, u"S")->SetCodeDB(u"SA");
  Code(*petro_, u"G")->SetCodeDB(u"Gx");
  struct Case {
    TSClass_Dictionary* Dic;
    const char16_t* Content;
    bool Sep;
    const char16_t* Expected;
  } cases[] = {
      {soil_, u"G2,S?;'t x',-T", false, u"GR2,SA?;'t x',-T"},
      {soil_, u"G,'open", false, u"GR,'open"},
      {soil_, u"G,'txt'", false, u"GR,'txt'"},
      {soil_, u"D:2.5,(S)", false, u"D:2.5,(SA)"},
      {soil_, u"", false, u""},
      {sep_, u"S:(q),P:G2", true, u"S:(q),P:Gx2"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Dic->EDIT_RecodeCodes(c.Content, c.Sep, 2), c.Expected) << ToUtf8(c.Content);
}

// Reserving the full length first keeps the thousands of appends from moving the string again and
// again.
String Repeat(StringView piece, size_t times) {
  String r;
  r.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) r += piece;
  return r;
}

// Long and hostile contents: every cut takes only its own part, so a content
// of many short parts is walked once, and translation and recoding refuse a
// content above their bound with the length message.
TEST_F(CodeCut, LongContentsAreWalkedOnceAndBounded) {
  Code(*soil_, u"G")->SetCodeDB(u"GR");
  // The longest content has 50000 characters. Raising n must keep it within
  // kMaxCodedContentLength, or recoding and translation would refuse it.
  const size_t n = 25000;
  struct Case {
    String Content, Recoded, Translated;
    // Recoding and translation still answer for contents that the syntax check rejects. For the
    // content ending in a comma the error start is 2 * 25000 - 1 = 49999, one less than its
    // length.
    int32_t SyntaxError, SyntaxStart;  // 0: the content is valid
  } cases[] = {
      {Repeat(u"G:", n), Repeat(u"GR:", n), Repeat(u"Gravel:", n), 0, 0},
      {Repeat(u"G,", n), Repeat(u"GR,", n), Repeat(u"Gravel,", n), 1853, int32_t(2 * n - 1)},
      {u"S:(q" + Repeat(u"G", n), u"SA:(q" + Repeat(u"G", n), u"Sand:(q" + Repeat(u"G", n), 1857, 3},
  };
  Code(*soil_, u"S")->SetCodeDB(u"SA");
  for (const auto& c : cases) {
    // Only the first 8 characters name the case, as a failure would otherwise print the whole
    // content.
    SCOPED_TRACE(ToUtf8(c.Content.substr(0, 8)));
    EXPECT_EQ(soil_->EDIT_RecodeCodes(c.Content, false, 0), c.Recoded);
    EXPECT_EQ(soil_->TRANSLATE_Content(c.Content, TWB_WhatText::Klartext, 0), c.Translated);
    TTS_ValidInfo info;
    // The field is made exactly as long as the content, so its length cannot be the reason for an
    // error.
    info.InFieldMaxLen = int32_t(c.Content.size());
    EXPECT_EQ(soil_->SYNTAX_CheckField(c.Content, info), c.SyntaxError == 0);
    EXPECT_EQ(info.ErrorNumber, c.SyntaxError);
    if (c.SyntaxError) EXPECT_EQ(info.ErrorStart, c.SyntaxStart);
  }
  // Above the bound, translation and recoding refuse with the length message.
  const String tooLong(kMaxCodedContentLength + 1, u'G');
  for (int which = 0; which < 2; ++which) {
    try {
      if (which == 0)
        soil_->EDIT_RecodeCodes(tooLong, false, 0);
      else
        soil_->TRANSLATE_Content(tooLong, TWB_WhatText::Klartext, 0);
      // Reached only when the call did not throw, for either of the two functions.
      ADD_FAILURE() << "an over-long content was taken";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 8894);
    }
  }
  // Each part is found where it stands, also behind a colon.
  std::vector<int32_t> pos;
  // Forty parts stay below the limit of 100 in Walk. The size is asserted before the loop because
  // pos is read with the index of parts.
  const auto parts = Walk(u"SOIL", Repeat(u"G:", 40), false, 0, &pos);
  ASSERT_EQ(parts.size(), 40u);
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i], u"3:G/:");
    EXPECT_EQ(pos[i], int32_t(2 * i));
  }
}

// ---------------------------------------------------------------- types and signs

class CodeTypes : public CodeFixture {
 protected:
  // The base set-up must come first, since it creates soil_ and its codes.
  void SetUp() override {
    CodeFixture::SetUp();
    // Slots 1, 2 and 3 of a type hold its id, name and option.
    auto addType = [&](uint32_t id, const String& name, uint32_t option) {
      auto* t = static_cast<TSClass_DictionaryTypeParam*>(
          soil_->GetTypeParams()->AddClassToCollection(TSClass_DictionaryTypeParam::StaticClassInfo()));
      t->SetPVWord32(1, id);
      t->SetPVString(2, name);
      t->SetPVWord32(3, option);
    };
    addType(1, u"Sand type", 0);
    addType(2, u"Number", 4);
    addType(3, u"Percent", 5);
    addType(25, u"Big", 0);
    // The order matters: 25 stands before 2, so the tests see that names come in list order and
    // that the sample type search goes past 25 to find 2.
    for (uint32_t id : {25u, 2u}) Code(*soil_, u"G")->CodeTypes()->Types()->AddID(id);
    Code(*soil_, u"G")->CodeTypes()->Transitions()->AddID(1);
    Code(*soil_, u"S")->CodeTypes()->Types()->AddID(1);
    Code(*soil_, u"T")->CodeTypes()->Types()->AddID(25);
  }
};

// Id and option differ on purpose, such as id 2 with option 4, so a mix-up shows. An unknown id,
// name or option answers 0, which is also the option of types 1 and 25. Type names ignore case,
// codes do not: "NUMBER" is found, "g" is not.
TEST_F(CodeTypes, TypeQueries) {
  EXPECT_EQ(soil_->TYPES_GetTypeIDByTypeOption(4), 2u);
  EXPECT_EQ(soil_->TYPES_GetTypeIDByTypeOption(7), 0u);
  EXPECT_EQ(soil_->TYPES_GetTypeOptionOfType(3), 5u);
  EXPECT_EQ(soil_->TYPES_GetTypeOptionOfType(9), 0u);
  EXPECT_EQ(soil_->TYPES_GetCodeTypeName(1), u"Sand type");
  EXPECT_EQ(soil_->TYPES_GetTypeID(u"NUMBER"), 2u);
  EXPECT_EQ(soil_->TYPES_GetTypeID(u"none"), 0u);
  EXPECT_EQ(soil_->TYPES_GetTypeNames(Code(*soil_, u"G")->CodeTypes()->Types()), u"Big,Number");
  ASSERT_NE(soil_->TYPES_GetCodeTypes(u"G"), nullptr);
  EXPECT_EQ(soil_->TYPES_GetCodeTypes(u"G")->Count(), 2);
  EXPECT_EQ(soil_->TYPES_GetCodeTypes(u"g"), nullptr);
  EXPECT_EQ(soil_->TYPES_GetCodeTypes(u""), nullptr);
  // The last argument picks the list of the code. G has type 1 only among its transitions, so 1
  // finds it while 0 and 2 do not.
  EXPECT_TRUE(soil_->TYPES_CodeHasTypeNameInList(u"G", u"sand TYPE", 1));
  EXPECT_FALSE(soil_->TYPES_CodeHasTypeNameInList(u"G", u"Sand type", 0));
  EXPECT_FALSE(soil_->TYPES_CodeHasTypeNameInList(u"G", u"Sand type", 2));
  EXPECT_FALSE(soil_->TYPES_CodeHasTypeNameInList(u"Q", u"Sand type", 1));
  // Ids above 20 are no sample types.
  EXPECT_EQ(soil_->TYPES_GetSampleTypeNumber(u"G"), 2);
  EXPECT_EQ(soil_->TYPES_GetSampleTypeNumber(u"T"), -1);
  EXPECT_EQ(soil_->TYPES_GetSampleTypeNumber(u"Q"), -1);
  EXPECT_TRUE(soil_->TYPES_HasTypeWithTypeOption(Code(*soil_, u"G")->CodeTypes()->Types(), 4));
  EXPECT_FALSE(soil_->TYPES_HasTypeWithTypeOption(Code(*soil_, u"S")->CodeTypes()->Types(), 4));
}

TEST_F(CodeTypes, ListsByType) {
  std::vector<String> list;
  // Types 2 and 3 bring a message line each, G comes in through type 2 and S through type 1, and
  // "x" adds nothing.
  soil_->TYPES_GetCodesByTypeList(0, {u"2", u"3", u"1", u"x"}, list, false);
  EXPECT_EQ(list, (std::vector<String>{GetMessage(4007), GetMessage(4020), u"Gravel (G)", u"Sand (S)"}));
  soil_->TYPES_GetCodesByTypeList(0, {u"3"}, list, true);  // the message line is not added twice
  EXPECT_EQ(list.size(), 4u);
  // The calls add to the list they are given, so it is cleared before each new expectation.
  list.clear();
  // With true the bare code is listed instead of "Gravel (G)".
  soil_->TYPES_GetCodesByTypeList(1, {u"1"}, list, true);
  EXPECT_EQ(list, (std::vector<String>{u"G"}));

  auto ids = TS_Stavix::CreateRoot<TSClass_IDList>();
  ids->AddID(1);
  // No type has the id 99, so the number itself stands in for the name.
  ids->AddID(99);
  list.clear();
  soil_->TYPES_GetTypeList(ids.get(), list, true);
  EXPECT_EQ(list, (std::vector<String>{u"Sand type\t[1]", u"99\t[99]"}));
  list.clear();
  soil_->TYPES_GetTypeList(ids.get(), list, false);
  EXPECT_EQ(list, (std::vector<String>{u"Sand type", u"99"}));

  auto* types = Code(*soil_, u"S")->CodeTypes();
  soil_->TYPES_DefineNumberType(*types);
  // The second call must change nothing: id 2 is in each of the three lists once.
  soil_->TYPES_DefineNumberType(*types);
  EXPECT_EQ(types->Types()->GetSeparatedIDs(u','), u"1,2");
  EXPECT_EQ(types->Transitions()->GetSeparatedIDs(u','), u"2");
  EXPECT_EQ(types->Attributes()->GetSeparatedIDs(u','), u"2");
}

TEST_F(CodeTypes, ModelAsksForACodeTypeOfAContent) {
  RegisterDictionaryCutServices([]() { return current_; });
  EXPECT_TRUE(ModelDictionaryHasCodeType(u"SOIL", u"G", 25));
  // G has type 1 as a transition only, which does not count here.
  EXPECT_FALSE(ModelDictionaryHasCodeType(u"SOIL", u"G", 1));
  EXPECT_FALSE(ModelDictionaryHasCodeType(u"SOIL", u"Q", 25));
  EXPECT_FALSE(ModelDictionaryHasCodeType(u"NONE", u"G", 25));
  // The hooks are cleared so that they do not outlive the registration of this test.
  ModelServices().DictionaryHasCodeType = nullptr;
  ModelServices().TranslateContent = nullptr;
}

// Slots 2 and 3 hold the two signs, 4 the colour and 8 the transparency. One sign alone gets
// quantity 1, and with a second one both get 3. The background is never set and comes out white.
TEST_F(CodeTypes, FillSignOfASignDefinition) {
  auto* sign = Code(*soil_, u"G")->CodeDefs()->DefaultCodeDef()->Sign();
  sign->SetPVWord16(2, 101);
  sign->SetPVWord32(4, 0x112233);
  sign->SetPVBoolean(8, true);
  TDrawSign s = sign->GetDrawSign();
  EXPECT_EQ(s.MainSignC, 1);
  EXPECT_EQ(s.MainSign[0].Sign, 101);
  EXPECT_EQ(s.MainSign[0].Quantity, 1);
  EXPECT_EQ(s.SignColor, 0x112233u);
  EXPECT_EQ(s.BackColor, 0xFFFFFFu);
  EXPECT_TRUE(s.Transparent);
  sign->SetPVWord16(3, 202);
  // GetDrawSign is asked again because s is a copy from before the second sign was set.
  s = sign->GetDrawSign();
  EXPECT_EQ(s.MainSignC, 2);
  EXPECT_EQ(s.MainSign[0].Sign, 101);
  EXPECT_EQ(s.MainSign[0].Quantity, 3);
  EXPECT_EQ(s.MainSign[1].Sign, 202);
  EXPECT_EQ(s.MainSign[1].Quantity, 3);
  EXPECT_EQ(sign->SignTableNeeded(), u"");  // no table set names a sign library yet
}

TEST_F(CodeTypes, SignOfACode) {
  Code(*soil_, u"G")->SetTranslateOptionTopDepthOnly(true);
  Code(*soil_, u"G")->CodeDefs()->DefaultCodeDef()->Sign()->SetPVWord16(2, 55);
  TDrawSign s;
  bool top = false;
  auto* def = registration_->SIGN_CalculateSingleSign(u"G", u"SOIL", 0, s, top);
  ASSERT_NE(def, nullptr);
  EXPECT_TRUE(top);
  EXPECT_EQ(s.MainSign[0].Sign, 55);
  // No definition in the language: none, but the top-depth option is reported.
  def = registration_->SIGN_CalculateSingleSign(u"G", u"SOIL", 7, s, top);
  EXPECT_EQ(def, nullptr);
  EXPECT_TRUE(top);
  EXPECT_EQ(s.MainSignC, 0);
  // An unknown code, an empty code and an unknown dictionary. The first of them starts with top
  // still true, so the call must reset it.
  for (auto [code, desc] : {std::pair{u"Q", u"SOIL"}, std::pair{u"", u"SOIL"}, std::pair{u"G", u"NONE"}}) {
    EXPECT_EQ(registration_->SIGN_CalculateSingleSign(code, desc, 0, s, top), nullptr);
    EXPECT_FALSE(top);
  }
}

// S3 goes ahead of G2, and U2 behind it. The second G raises the entry to 5/50, the second S with
// 1/10 leaves 3/30 alone, and X and Y are not taken in, which leaves three entries.
TEST(SignParts, ComponentsMergeAndKeepQuantityOrder) {
  TWBO_GAnteile a;
  a.AddAnteil(u"G", u"", u"", u"Gravel", 12, false, 2, 20, 0, 0, 1, 0, 0, 0xFFFFFF);
  a.AddAnteil(u"S", u"", u"", u"Sand", 12, false, 3, 30, 0, 0, 2, 0, 0, 0xFFFFFF);
  a.AddAnteil(u"U", u"", u"", u"Silt", 5, false, 2, 25, 0, 0, 3, 0, 0, 0xFFFFFF);
  a.AddAnteil(u"G", u"", u"", u"Gravel", 12, false, 5, 50, 0, 0, 1, 0, 0, 0xFFFFFF);   // merged, larger
  a.AddAnteil(u"S", u"", u"", u"Sand", 12, false, 1, 10, 0, 0, 2, 0, 0, 0xFFFFFF);     // merged, smaller
  a.AddAnteil(u"X", u"", u"", u"", 0, false, 9, 90, 0, 0, 4, 0, 0, 0xFFFFFF);          // intensity 0
  a.AddAnteil(u"Y", u"", u"", u"", 10, false, 9, 90, 0, 0, 0, 0, 0, 0xFFFFFF);         // nothing to draw
  ASSERT_EQ(a.Count(), 3);
  std::vector<String> order;
  for (const auto& g : a.Anteile()) order.push_back(g.SignCode + IntToStr(g.OriZahl) + u"/" + IntToStr(g.SignProz));
  // The merged G keeps its place: the list is ordered as items were inserted.
  EXPECT_EQ(order, (std::vector<String>{u"S3/30", u"G5/50", u"U2/25"}));
}

// An unknown gender gets the masculine ending, which is not the same as the base ending.
TEST_F(CodeTypes, RussianEndingsByGender) {
  TSClass_DictionaryRegistration::PrepareRussianGrammatik();
  EXPECT_EQ(RussianGrammarEnding(uint8_t(TCWB_GrammatikType::gcgrat_unknown)), u"ый");
  EXPECT_EQ(RussianGrammarEnding(uint8_t(TCWB_GrammatikType::gcgrat_frau)), u"ая");
  EXPECT_EQ(RussianGrammarEnding(uint8_t(TCWB_GrammatikType::gcgrat_mehrzahl)), u"ые");
  EXPECT_EQ(RussianGrammarBaseEnding(), u"ий");
}

}  // namespace
}  // namespace stavix::test
