// Translation of coded contents into long and norm texts.
#include <thread>

#include "code_fixture.h"
#include "dictionaries/DictionaryServices.h"
#include "model/ModelServices.h"

namespace stavix::test {
namespace {

using CodeTranslation = CodeFixture;

// Translates coded contents into long or norm texts and checks the result by each way in: the
// dictionary itself, the registration that finds it by name, and the model hook that takes a
// request. The options defined here steer separators and the choice of parts. The data input
// language, the search order of languages and the model hooks are shared beyond a single test, so
// a test that sets them puts them back at its end. Parameters of the dictionary and the
// groundwater codes, which are read through a cutter, are checked directly.
constexpr TSVO_TransOpts kNone = 0;
// Puts a blank after the separators: "G,S;T" becomes "Gravel, Sand; Clay".
constexpr TSVO_TransOpts kBlanks = TransOpt(to_AppendBlanks);
// Keeps the quoted texts and drops the codes: "'a',G,'b'" becomes "a,b", and "G,S" becomes empty.
constexpr TSVO_TransOpts kOnlyTexts = TransOpt(to_OnlyKlarTexte);

TEST_F(CodeTranslation, ContentsToTexts) {
  // K asks for long texts and N for norm texts. The digit in "S3" shows the difference: K puts the
  // quantity word in front, "much Sand", while N appends the extension, "S'''".
  const auto K = TWB_WhatText::Klartext, N = TWB_WhatText::DIN;
  struct Case {
    TSClass_Dictionary* CodeFixture::*Dic;
    const char16_t* Content;
    TWB_WhatText What;
    TSVO_TransOpts Opts;
    const char16_t* Expected;
  } cases[] = {
      {&CodeFixture::soil_, u"G,S", K, kNone, u"Gravel,Sand"},
      {&CodeFixture::soil_, u"G,S;T", K, kBlanks, u"Gravel, Sand; Clay"},
      {&CodeFixture::soil_, u"  \t", K, kNone, u""},
      {&CodeFixture::soil_, u"U", K, kNone, u"Silt"},  // the comment is left out
      // Plus and minus by the dictionary's words, or the signs themselves.
      {&CodeFixture::soil_, u"G-S", K, kNone, u"Gravel to Sand"},
      {&CodeFixture::soil_, u"G+S", K, kNone, u"Gravel and Sand"},
      {&CodeFixture::soil_, u"G-S", N, kNone, u"G - S"},
      {&CodeFixture::plain_, u"A-B", K, kNone, u"Alpha-Beta"},
      {&CodeFixture::plain_, u"A+B", K, kNone, u"Alpha+Beta"},
      // Never two commas in a row.
      {&CodeFixture::soil_, u"G,,S", K, kNone, u"Gravel,Sand"},
      {&CodeFixture::soil_, u"G,,,S", K, kBlanks, u"Gravel, Sand"},
      // A code without text, an unknown code (with its digit), marks.
      {&CodeFixture::plain_, u"C,A", K, kNone, u"C,Alpha"},
      {&CodeFixture::soil_, u"Q3,G", K, kNone, u"Q3,Gravel"},
      {&CodeFixture::soil_, u"G?,S!", K, kNone, u"Gravel?,Sand!"},
      // Quantity words before long texts, norm extensions after norm texts.
      {&CodeFixture::soil_, u"S3,T3,G3", K, kNone, u"much Sand,some Clay,Gravel"},
      {&CodeFixture::soil_, u"S3,T2", N, kNone, u"S''',T''"},
      {&CodeFixture::soil_, u"G4", N, kNone, u"G\u0304"},
      {&CodeFixture::soil_, u"E", N, kNone, u" "},
      {&CodeFixture::soil_, u"E", K, kNone, u"E"},
      // Parentheses and codes that drop the separator after them.
      {&CodeFixture::soil_, u"G(S)", K, kNone, u"Gravel (Sand)"},
      {&CodeFixture::soil_, u"R,G", K, kNone, u"Rock Gravel"},
      {&CodeFixture::soil_, u"R(G),S", K, kNone, u"Rock (Gravel),Sand"},
      // Plain texts.
      {&CodeFixture::soil_, u"'wet',G", K, kNone, u"wet,Gravel"},
      {&CodeFixture::soil_, u"'a',G,'b'", K, kOnlyTexts, u"a,b"},
      {&CodeFixture::soil_, u"G,'a',S", K, kOnlyTexts, u"a"},
      {&CodeFixture::soil_, u"G,S", K, kOnlyTexts, u""},
      {&CodeFixture::soil_, u"G,'open", K, kNone, u"Gravel,"},
      // Concatenated codes: whole codes, the shortest codes from the left,
      // the adjective form before "=".
      {&CodeFixture::concat_, u"fS,mS", K, kNone, u"fine sand,mediumsand"},
      {&CodeFixture::concat_, u"h=S", K, kNone, u"hötlichsand"},
      {&CodeFixture::concat_, u"mh=S", K, kNone, u"mediumhötlichsand"},
      {&CodeFixture::concat_, u"mq,xy", K, kNone, u"mediumq,xy"},
  };
  // Unknown codes come back as written instead of failing, so "mq" gives the text of m followed by
  // q.
  for (const auto& c : cases)
    EXPECT_EQ((this->*c.Dic)->TRANSLATE_Content(c.Content, c.What, c.Opts), c.Expected) << ToUtf8(c.Content);
}

TEST_F(CodeTranslation, LanguagesAndSEPFields) {
  // Language 5 joins the pieces of a concatenated code by "-".
  concat_->GetDescription()->SetLanguageID(5);
  // Both pieces need a text in language 5, as "mS" is put together from m and S.
  for (auto* c : {Code(*concat_, u"m"), Code(*concat_, u"S")}) {
    auto* def = c->CodeDefs()->LanguageCodeDefNeeded(5);
    def->SetLong(c->Code() == u"m" ? u"mid" : u"sa");
  }
  EXPECT_EQ(concat_->TRANSLATE_Content(u"mS", 5, TWB_WhatText::Klartext, kNone, false, 0), u"mid-sa");
  // A language without definition gives the codes.
  EXPECT_EQ(soil_->TRANSLATE_Content(u"G,S", 9, TWB_WhatText::Klartext, kNone, false, 0), u"G,S");
  // SEP layer fields: each part by its field dictionary and its words.
  EXPECT_EQ(sep_->TRANSLATE_Content(u"S:q,P:G-S,F:br", 0, TWB_WhatText::Klartext, kBlanks, true, 2),
            u"Quaternary, gravel to sand, brown");
  // Column 0 and no prefix: x gets the text that sep_ holds for it, and G comes back as the code.
  EXPECT_EQ(sep_->TRANSLATE_Content(u"x,G", 0, TWB_WhatText::Klartext, kNone, true, 0), u"own x,G");
}

TEST_F(CodeTranslation, LongTextsInTheDataInputLanguage) {
  auto& sets = DictionaryTableSetServices();
  // Sets the order in which language definitions are tried. G gets a text for 7 but none for 8
  // here, so the search has to move on to the second entry.
  sets.PrepareSearchIDs = [](TResourceLanguage language, std::vector<uint16_t>& ids) {
    if (language == TResourceLanguage::sstr_english) ids = {8, 7};
  };
  // Kept for the end of the test, because the input language is not part of the fixture's
  // dictionaries.
  const TResourceLanguage before = DataInputLanguage();
  SetDataInputLanguage(TResourceLanguage::sstr_english);
  Code(*soil_, u"G")->CodeDefs()->LanguageCodeDefNeeded(7)->SetLong(u"Kies [alt]");
  // The remark in square brackets is cut from "Kies [alt]", with the blank before it.
  EXPECT_EQ(Code(*soil_, u"G")->FindTranslationLongForInputLanguage(), u"Kies");
  // S has no text in the searched languages; this lookup falls back to the default long text,
  // while the content translation below leaves the code S.
  EXPECT_EQ(Code(*soil_, u"S")->TranslationInputLong(), u"Sand");
  EXPECT_EQ(soil_->TRANSLATE_Content(u"G,S", TWB_WhatText::Klartext, TransOpt(to_UseInputLanguage)), u"Kies,S");
  // Reached even when a check above fails, since EXPECT does not leave the test.
  SetDataInputLanguage(before);
  sets.PrepareSearchIDs = nullptr;
}

TEST_F(CodeTranslation, RegistrationAndModelHook) {
  EXPECT_EQ(registration_->TRANSLATE_Content(u"SOIL", u"G,S", TWB_WhatText::Klartext, kNone), u"Gravel,Sand");
  // A name the registration does not know returns the content unchanged instead of raising an
  // error.
  EXPECT_EQ(registration_->TRANSLATE_Content(u"NONE", u"G,S", TWB_WhatText::Klartext, kNone), u"G,S");
  RegisterDictionaryCutServices([]() { return current_; });
  TFieldTranslateRequest q;
  q.Content = u"P:G,S";
  q.DictionaryDesc = u"SGBESCH";
  // With SEP on, the prefix P: selects the field dictionary, so the texts are "gravel" and "sand"
  // and not those of SOIL, and the prefix itself disappears.
  q.SEPCompatible = true;
  q.SEPColumn = 2;
  q.TransOpts = kBlanks;
  EXPECT_EQ(ModelTranslateContent(q), u"gravel, sand");
  q.DictionaryDesc = u"NONE";
  EXPECT_EQ(ModelTranslateContent(q), u"P:G,S");
  // The hooks outlive the test; emptied, they cannot lead a later one to this fixture's
  // registration.
  ModelServices().TranslateContent = nullptr;
  ModelServices().DictionaryHasCodeType = nullptr;
}

TEST_F(CodeTranslation, ModelHookLoadsARegisteredDictionaryOnceForParallelRequests) {
  auto file = MakeDictionary(u"ROCK", {{u"G", u"Granite"}, {u"B", u"Basalt"}});
  file->GetDescription()->SetDelimiters(u",;-");
  // The dictionary exists as a file and as a registration entry but is not loaded yet, so the
  // first request has to load it.
  file->SaveStavixClassToFile(ToUtf8(syslib_ + u"ROCK.SSD"));
  registration_->AddRegistrationItem(u"ROCK", u"Rocks", u",;-", 0, 1, u"");
  RegisterDictionaryCutServices([]() { return current_; });
  const int before = registration_->LoadedDictionaryCount();
  // Sized before the threads start: each thread writes its own element, and the vector never moves
  // while they run.
  std::vector<String> results(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&results, i] {
      TFieldTranslateRequest q;
      // Two different contents take turns, so a result that ended up with the wrong request would
      // show.
      q.Content = i % 2 ? u"G,B" : u"B-G";
      q.DictionaryDesc = u"ROCK";
      results[i] = ModelTranslateContent(q);
    });
  // The results, the count and the hooks may be touched again only after the last thread has
  // ended.
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], i % 2 ? u"Granite,Basalt" : u"Basalt-Granite");
  // Eight requests at once raise the count by one: they share a single loaded dictionary.
  EXPECT_EQ(registration_->LoadedDictionaryCount(), before + 1);
  ModelServices().TranslateContent = nullptr;
  ModelServices().DictionaryHasCodeType = nullptr;
}

TEST_F(CodeTranslation, ParametersOfTheDictionary) {
  EXPECT_EQ(soil_->PARAMS_GetNumberTranslation(3, 0, TDictCodeTranslateNumberType::dctnu_Menge1), u"much");
  EXPECT_EQ(soil_->PARAMS_GetNumberTranslation(3, 0, TDictCodeTranslateNumberType::dctnu_Empty), u"");
  // A number without a quantity word gives an empty text, not an error.
  EXPECT_EQ(soil_->PARAMS_GetNumberTranslation(13, 0, TDictCodeTranslateNumberType::dctnu_Menge1), u"");
  EXPECT_EQ(soil_->PARAMS_GetNormExtension(2, 0), u"''");
  EXPECT_EQ(soil_->PARAMS_GetNormExtension(0, 0), u"");
  EXPECT_EQ(soil_->PARAMS_GetProzent(3), 30);
  EXPECT_EQ(soil_->PARAMS_GetProzent(9), 0);
  EXPECT_EQ(soil_->PARAMS_GetProzent(10), 0);
  EXPECT_EQ(soil_->PARAMS_GetBreakProzent(), 60);
  // The next call already returns 75, so the edited content is read without reloading the
  // dictionary.
  soil_->GetParams()->FindParam(u"$TRNUMBP")->SetDefaultContent(u"75");
  EXPECT_EQ(soil_->PARAMS_GetBreakProzent(), 75);
  EXPECT_EQ(soil_->PARAMS_GetPlusTranslation(0, TWB_WhatText::DIN), u" + ");
  EXPECT_EQ(soil_->PARAMS_GetMinusTranslation(0, TWB_WhatText::Klartext), u" to ");
  EXPECT_EQ(soil_->FDic_MinZahl, 1);
  EXPECT_EQ(soil_->FDic_MaxZahl, 5);
}

TEST_F(CodeTranslation, GroundwaterCodes) {
  struct Case {
    const char16_t* Content;
    bool Ok;
    // A plus sign turns the depth negative, so "+1.5" gives -1.5; "2,5" without a sign stays
    // positive and "-3" stays -3.
    double Alg;
    // Whole is the part of the content that was read, and Extra the text after the semicolon, with
    // "/" turned into a carriage return.
    const char16_t *Whole, *Extra;
  } cases[] = {
      {u"GW(+1.5;rising/fast),G", true, -1.5, u"GW(+1.5;rising/fast)", u"rising\rfast"},
      {u"GW(2,5)", true, 2.5, u"GW(2,5)", u""},
      {u"GW(-3)", true, -3, u"GW(-3)", u""},
      {u"GW(abc)", false, 0, u"GW(abc)", u""},
      {u"GW(1.5", false, 0, u"GW", u""},
      {u"GW", false, 0, u"GW", u""},
      {u"G(1)", false, 0, u"", u""},
  };
  for (const auto& c : cases) {
    TDictionaryParseHelper cutter(c.Content);
    // The cutter has to stand on the first part before the translation reads it.
    cutter.NextCut(u"SOIL", false, 0);
    double alg = 0;
    int32_t type = 0, colour = 0;
    String text, extra, whole;
    EXPECT_EQ(soil_->TRANSLATE_GroundWater(1, cutter, alg, type, colour, text, extra, whole), c.Ok) << ToUtf8(c.Content);
    EXPECT_EQ(whole, c.Whole);
    EXPECT_EQ(extra, c.Extra);
    // After a failure Whole and Extra are still compared, but the numbers and the text are not.
    if (!c.Ok) continue;
    EXPECT_DOUBLE_EQ(alg, c.Alg);
    EXPECT_EQ(type, 7);
    EXPECT_EQ(colour, 0xFF);
    EXPECT_EQ(text, u"Groundwater");
  }
  // The walk goes on after the parenthesised depth.
  TDictionaryParseHelper cutter(u"GW(1),G");
  cutter.NextCut(u"SOIL", false, 0);
  // Left without values: the ASSERT ends the test if the call fails, and none of them is read
  // later.
  double alg;
  int32_t type, colour;
  String a, b, c;
  ASSERT_TRUE(soil_->TRANSLATE_GroundWater(1, cutter, alg, type, colour, a, b, c));
  // The parenthesis has been used up by the translation, so this cut is the comma and the one
  // after it is G.
  cutter.NextCut(u"SOIL", false, 0);
  EXPECT_EQ(cutter.CutCode, 13);
  cutter.NextCut(u"SOIL", false, 0);
  EXPECT_EQ(cutter.CutTeil, u"G");
}

}  // namespace
}  // namespace stavix::test
