// A registration with a small set of loaded dictionaries for the code
// cutting, translation and syntax tests: a soil dictionary with quantity
// digits and translation words, one without words, one with a main
// delimiter, one of concatenated codes, and a SEP layer dictionary with its
// stratigraphy, petrography and colour field dictionaries (the genesis one
// is not loaded).
#pragma once

#include <functional>

#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "dictionary_fixture.h"

namespace stavix::test {

// One dictionary parameter. Content and Norm are two forms of the same thing, such as " to " and "
// - " for $TRMINUS, and both go into the default definition.
struct ParamRow {
  String Name, Content, Norm;
};

class CodeFixture : public DictionaryFixture {
 protected:
  // Static, so that lambdas without a capture can hand it out as the current registration.
  static inline TSClass_DictionaryRegistration* current_ = nullptr;

  void SetUp() override {
    DictionaryFixture::SetUp();
    registration_ = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    current_ = registration_.get();
    // The global access is in place before BuildSet, so a lookup made while the dictionaries are
    // built already finds this registration.
    SetGlobalDictionaryRegistration([]() { return current_; });
    BuildSet();
  }
  void TearDown() override {
    // The global access goes first and the registration after it, so nobody can be handed a
    // registration that is already freed. The dictionary pointers are invalid from the reset on.
    SetGlobalDictionaryRegistration(nullptr);
    current_ = nullptr;
    registration_.reset();
    DictionaryFixture::TearDown();
  }

  // The parameter is created inside the dictionary's own collection. CheckDefaultItem has to run
  // before DefaultParamDef is used.
  static TSClass_DictionaryParam* AddParam(TSClass_Dictionary& d, const ParamRow& p) {
    auto* param = static_cast<TSClass_DictionaryParam*>(
        d.GetParams()->AddClassToCollection(TSClass_DictionaryParam::StaticClassInfo()));
    param->SetParamName(p.Name);
    param->ParamDefs()->CheckDefaultItem();
    param->ParamDefs()->DefaultParamDef()->SetContent(p.Content);
    param->ParamDefs()->DefaultParamDef()->SetNorm(p.Norm);
    return param;
  }

  // Builds a dictionary from its rows and moves it into the registration, so the returned pointer
  // is only borrowed and d must not be used afterwards.
  TSClass_Dictionary* AddDictionary(const String& descriptor, const String& delimiters, const std::vector<CodeRow>& rows,
                                    const std::vector<ParamRow>& params = {},
                                    const std::function<void(TSClass_Dictionary&)>& tune = {}) {
    auto d = MakeDictionary(descriptor, rows);
    d->GetDescription()->SetDelimiters(delimiters);
    for (const auto& p : params) AddParam(*d, p);
    if (tune) tune(*d);
    // These three steps come after the delimiters, parameters and tune, so that they work on the
    // final settings. The digit range, for one, rests on the $TRNUMB parameters: SOIL has 1 to 5,
    // so S3 is cut into S and 3 while S6 stays whole.
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    d->PrepareZahlRange();
    return registration_->AddLoadedDictionary(std::move(d));
  }

  // Callers use the result without a check, so ask only for codes that the dictionary's rows
  // contain.
  static TSClass_DictionaryCode* Code(TSClass_Dictionary& d, StringView code) {
    return d.GetCodes()->SEARCH_SearchCode(code, false);
  }

  void BuildSet() {
    soil_ = AddDictionary(
        u"SOIL", u",;()-+=",
        {{u"G", u"Gravel", u"G"}, {u"S", u"Sand", u"S"}, {u"U", u"Silt [fine]", u"U"}, {u"T", u"Clay", u"T"},
         {u"X1", u"Fill one", u"X1"}, {u"D", u"Dip", u"D"}, {u"B", u"Boulder layer", u"B"},
         {u"E", u"", u"' '"}, {u"GW", u"Groundwater", u"GW"}, {u"R", u"Rock", u"R"}},
        {{u"$TRNUMB1", u"10", u"'"}, {u"$TRNUMB2", u"20", u"''"}, {u"$TRNUMB3", u"30", u"'''"},
         {u"$TRNUMB4", u"40", u"%MACRON"}, {u"$TRNUMB5", u"50", u"*"}, {u"$TRNUMBP", u"", u""},
         {u"$TRMINUS", u" to ", u" - "}, {u"$TRPLUS", u" and ", u" + "}, {u"$TRCODE3A", u"much", u""},
         {u"$TRCODE3B", u"some", u""}},
        [](TSClass_Dictionary& d) {
          // tune runs before AddDictionary returns, when soil_ is still null, so the codes must be
          // reached through d.
          d.GetDescription()->SetUseExtIntCodes(true);
          Code(d, u"S")->SetTranslateNumberType(TDictCodeTranslateNumberType::dctnu_Menge1);
          Code(d, u"T")->SetTranslateNumberType(TDictCodeTranslateNumberType::dctnu_Anteil1);
          Code(d, u"D")->SetSyntaxOptionColon(true);
          Code(d, u"B")->SetSyntaxOptionParenthesis(true);
          Code(d, u"R")->SetTranslateOptionRemoveSeparator(true);
          auto* gw = Code(d, u"GW");
          gw->SetSymbolLogGroup(2);
          auto* def = gw->CodeDefs()->DefaultCodeDef();
          def->Graphic()->SetPVWord16(1, 7);       // GraphicType
          def->Sign()->SetPVWord32(5, 0x0000FF);  // BackColor
        });
    // Has no $TRNUMB parameters, so A3 stays one code here. C has no text.
    plain_ = AddDictionary(u"PLAIN", u",;-+()", {{u"A", u"Alpha"}, {u"B", u"Beta"}, {u"C", u""}});
    main_ = AddDictionary(u"MAIN", u";,()", {{u"A", u"Alpha"}, {u"B", u"Beta"}},
                          {}, [](TSClass_Dictionary& d) { d.GetDescription()->SetUseMainAndDefDelimiter(true); });
    // Holds fS as well as f and S, so the same letters can be read as one code or as two.
    concat_ = AddDictionary(u"CONC", u",;-=()",
                            {{u"f", u"fine"}, {u"m", u"medium"}, {u"S", u"sand"}, {u"fS", u"fine sand"}, {u"h", u"hot"}},
                            {}, [](TSClass_Dictionary& d) { d.GetDescription()->SetAllowConcatCode(true); });
    // The field dictionaries below are found by their descriptors, as SEPFieldDictionaryDescriptor
    // builds them from this one's name. Renaming one of them would leave its parts with SGBESCH.
    sep_ = AddDictionary(u"SGBESCH", u",;-+=()", {{u"x", u"own x"}});
    strat_ = AddDictionary(u"SGSTRAT", u",;-+=()", {{u"q", u"Quaternary"}, {u"j", u"Jurassic"}});
    petro_ = AddDictionary(u"SGPETRO", u",;-+=()", {{u"G", u"gravel"}, {u"S", u"sand"}, {u"U", u"silt"}},
                           {{u"$TRMINUS", u" to ", u""}});
    farbe_ = AddDictionary(u"SGFARBE", u",;-+=()", {{u"br", u"brown"}, {u"gr", u"grey"}});
  }

  // Owns the loaded dictionaries, and with them what the pointers below refer to.
  StavixPtr<TSClass_DictionaryRegistration> registration_;

 public:  // case tables name the dictionaries by member pointer
  TSClass_Dictionary *soil_ = nullptr, *plain_ = nullptr, *main_ = nullptr, *concat_ = nullptr, *sep_ = nullptr,
                     *strat_ = nullptr, *petro_ = nullptr, *farbe_ = nullptr;
};

}  // namespace stavix::test
