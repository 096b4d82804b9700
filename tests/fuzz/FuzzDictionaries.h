// A small set of loaded dictionaries for the fuzz targets of coded contents
// and layer-description trees: a soil dictionary with quantity digits,
// translation words and code options, one with a main delimiter, one of
// concatenated codes, a layer dictionary with its stratigraphy, petrography
// and colour field dictionaries, and layer-description dictionaries with
// code types, transitions, attributes and a code tree.
#pragma once

#include <filesystem>
#include <fstream>

#include "FuzzInput.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "service/TS_StavixConfig.h"

namespace stavix::fuzz {

// Builds its dictionaries once, in the constructor, and makes them reachable through the global
// registration lookup. The constructor first writes a small configuration, then creates the
// registration, and Build passes table rows to Add, which fills, prepares and registers one
// dictionary per call. The registration takes over each dictionary, while `all` keeps plain
// pointers in the order of the Add calls. The lookup reads a static pointer, so the object must
// live as long as anything uses the lookup, and a second object would redirect it to its own
// registration.
class FuzzDictionaries {
 public:
  // Rows may stop early: {u"A", u"Alpha"} leaves Norm and the lists empty. The ids refer to the
  // Type rows of the same Add call, and Add reads them and NumberType only if that call has Type
  // rows.
  struct Code {
    String Name, Long, Norm;
    std::vector<uint32_t> Types, Transitions, Attributes;
    TDictCodeTranslateNumberType NumberType = TDictCodeTranslateNumberType::dctnu_Empty;
  };
  struct Param {
    String Name, Content, Norm;
  };
  struct Type {
    uint32_t Id;
    String Name;
    uint32_t Option;
  };

  FuzzDictionaries() {
    AddDictionaryClasses();
    const auto dir = ScratchFolder() / "dic";
    std::filesystem::create_directories(dir / "SYSLIB");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before CreateStavixConfig is given the folder.
    std::ofstream(dir / "STAVIX.INI", std::ios::binary) << "[System]\nSysPath=" << (dir / "SYSLIB").string() << "\n";
    CreateStavixConfig(FromUtf8(dir.string() + "/"));
    registration_ = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    current_ = registration_.get();
    // The lambda captures nothing and reads current_ at every call, which is why current_ is
    // static and is set before this line.
    SetGlobalDictionaryRegistration([]() { return current_; });
    RegisterDictionaryCodeTreeServices();
    Build();
  }

  static inline TSClass_DictionaryRegistration* current_ = nullptr;
  StavixPtr<TSClass_DictionaryRegistration> registration_;
  // Index 0 is SOIL, 1 is MAIN, and so on in Build's order; inserting an Add call in the middle
  // shifts the later indexes.
  std::vector<TSClass_Dictionary*> all;

 private:
  // Callers use the result without a null check, so the code must already have been added to that
  // dictionary.
  static TSClass_DictionaryCode* Find(TSClass_Dictionary& d, StringView code) {
    return d.GetCodes()->SEARCH_SearchCode(code, false);
  }

  // Returns a pointer that the caller does not own. The tune callback sees the dictionary with its
  // codes, parameters and types filled in, but not yet registered.
  TSClass_Dictionary* Add(const String& descriptor, const String& delimiters, const std::vector<Code>& codes,
                          const std::vector<Param>& params = {}, const std::vector<Type>& types = {},
                          const std::function<void(TSClass_Dictionary&)>& tune = {}) {
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(descriptor);
    d->GetDescription()->SetDisplayName(descriptor + u" name");
    d->GetDescription()->SetLanguageID(1);
    for (const auto& r : codes) {
      auto* c = d->GetCodes()->AddCode(r.Name);
      c->CodeDefs()->CheckDefaultItem();
      c->SetDefaultLong(r.Long);
      c->SetDefaultNormText(r.Norm);
    }
    d->GetCodes()->PrepareRuntimes();
    d->GetDescription()->SetDelimiters(delimiters);
    for (const auto& p : params) {
      auto* param = static_cast<TSClass_DictionaryParam*>(
          d->GetParams()->AddClassToCollection(TSClass_DictionaryParam::StaticClassInfo()));
      param->SetParamName(p.Name);
      param->ParamDefs()->CheckDefaultItem();
      param->ParamDefs()->DefaultParamDef()->SetContent(p.Content);
      param->ParamDefs()->DefaultParamDef()->SetNorm(p.Norm);
    }
    // Type rows alone decide whether a dictionary becomes SEP3. Without them the loop over r.Types
    // and r.NumberType is skipped, so SOIL has to set its number types in its tune callback.
    if (!types.empty()) {
      d->GetDescription()->SetIsSEP3(true);
      for (const auto& t : types) {
        auto* p = static_cast<TSClass_DictionaryTypeParam*>(
            d->GetTypeParams()->AddClassToCollection(TSClass_DictionaryTypeParam::StaticClassInfo()));
        p->SetPVWord32(1, t.Id);
        p->SetPVString(2, t.Name);
        p->SetPVWord32(3, t.Option);
      }
      // A second pass over the codes, after the type parameters exist, so the ids attached here
      // have their definitions in place.
      for (const auto& r : codes) {
        auto* c = Find(*d, r.Name);
        for (uint32_t id : r.Types) c->CodeTypes()->Types()->AddID(id);
        for (uint32_t id : r.Transitions) c->CodeTypes()->Transitions()->AddID(id);
        for (uint32_t id : r.Attributes) c->CodeTypes()->Attributes()->AddID(id);
        c->SetTranslateNumberType(r.NumberType);
      }
    }
    // Runs before the three preparing calls, so that options set by the callback, such as the main
    // delimiter or concatenated codes, are in place when these work on the dictionary.
    if (tune) tune(*d);
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    d->PrepareZahlRange();
    // d is empty after the move, so the pointer to return comes from `all`.
    all.push_back(registration_->AddLoadedDictionary(std::move(d)));
    return all.back();
  }

  void Build() {
    using N = TDictCodeTranslateNumberType;
    // Code E has an empty long text and a quoted blank as its norm text, and $TRNUMBP has empty
    // content, which gives the readers empty translations to cope with.
    Add(u"SOIL", u",;()-+=",
        {{u"G", u"Gravel", u"G"}, {u"S", u"Sand", u"S"}, {u"U", u"Silt [fine]", u"U"}, {u"T", u"Clay", u"T"},
         {u"X1", u"Fill one", u"X1"}, {u"D", u"Dip", u"D"}, {u"B", u"Boulder layer", u"B"},
         {u"E", u"", u"' '"}, {u"GW", u"Groundwater", u"GW"}, {u"R", u"Rock", u"R"}},
        {{u"$TRNUMB1", u"10", u"'"}, {u"$TRNUMB2", u"20", u"''"}, {u"$TRNUMB3", u"30", u"'''"},
         {u"$TRNUMB4", u"40", u"%MACRON"}, {u"$TRNUMB5", u"50", u"*"}, {u"$TRNUMBP", u"", u""},
         {u"$TRMINUS", u" to ", u" - "}, {u"$TRPLUS", u" and ", u" + "}, {u"$TRCODE3A", u"much", u""}},
        {}, [](TSClass_Dictionary& d) {
          d.GetDescription()->SetUseExtIntCodes(true);
          Find(d, u"S")->SetTranslateNumberType(N::dctnu_Menge1);
          Find(d, u"T")->SetTranslateNumberType(N::dctnu_Anteil1);
          Find(d, u"D")->SetSyntaxOptionColon(true);
          Find(d, u"B")->SetSyntaxOptionParenthesis(true);
          Find(d, u"R")->SetTranslateOptionRemoveSeparator(true);
          Find(d, u"GW")->SetSymbolLogGroup(2);
        });
    Add(u"MAIN", u";,()", {{u"A", u"Alpha"}, {u"B", u"Beta"}}, {}, {},
        [](TSClass_Dictionary& d) { d.GetDescription()->SetUseMainAndDefDelimiter(true); });
    // fS is a code of its own and also f followed by S, so its text can be split in two ways; mS
    // has no entry and can only be m plus S.
    Add(u"CONC", u",;-=()", {{u"f", u"fine"}, {u"m", u"medium"}, {u"S", u"sand"}, {u"fS", u"fine sand"}}, {}, {},
        [](TSClass_Dictionary& d) { d.GetDescription()->SetAllowConcatCode(true); });
    Add(u"SGBESCH", u",;-+=()", {{u"x", u"own x"}});
    Add(u"SGSTRAT", u",;-+=()", {{u"q", u"Quaternary"}, {u"j", u"Jurassic"}});
    Add(u"SGPETRO", u",;-+=()", {{u"G", u"gravel"}, {u"S", u"sand"}, {u"U", u"silt"}}, {{u"$TRMINUS", u" to ", u""}});
    Add(u"SGFARBE", u",;-+=()", {{u"br", u"brown"}, {u"gr", u"grey"}});
    // The three id lists of a row are types, transitions and attributes. For example, fS has types
    // 1 and 2, transition 20 and five attributes, while u has type 2, no transition and attribute
    // 73. Every id used in a row needs an entry in the last table.
    auto* petro = Add(u"S3PETRO", u",-+()",
                      {{u"G", u"Kies", u"G", {1}, {20}, {2, 73, 74}},
                       {u"fS", u"Feinsand", u"fS", {1, 2}, {20}, {2, 72, 73, 89, 90}, N::dctnu_Menge1},
                       {u"mS", u"Mittelsand", u"mS", {1, 2}, {20}, {2, 72, 73}},
                       {u"S", u"Sand", u"S", {1}, {20}, {2}},
                       {u"u", u"schluffig", u"u", {2}, {}, {73}, N::dctnu_Menge1},
                       {u"t", u"tonig", u"t'", {2}, {}, {}},
                       {u"T", u"Ton", u"T", {1}, {21}, {2}},
                       {u"k", u"kalkhaltig", u"k", {89}, {}, {}},
                       {u"org", u"organisch", u"o", {2, 90}, {}, {}},
                       {u"ef", u"Einfallen", u"ef", {1}, {}, {24, 73}},
                       {u"Sch", u"Schicht", u"Sch", {2, 92}, {}, {}}},
                      {{u"$TRNUMB1", u"5", u"'"}, {u"$TRNUMB2", u"15", u"''"}, {u"$TRMINUS", u" bis ", u" - "}},
                      {{1, u"Hauptanteil", 2}, {2, u"Nebenanteil", 0}, {20, u"Sandkies", 0}, {21, u"Tonschluff", 0},
                       {24, u"Winkel", 0}, {72, u"Tiefe", 4}, {73, u"Zahl", 4}, {74, u"Prozent", 5},
                       {89, u"NurAttribut", 0}, {90, u"KeinAnteil", 8}, {91, u"Schichttyp", 7}, {92, u"Attri_A", 0}});
    // The tree is added after registration, through the pointer Add returned. It runs from the
    // root to class Sand, then code S, with fS and mS below S; the code nodes name codes from the
    // table above.
    auto* root = petro->GetDictionaryTree()->RootNode();
    root->SetNodeName(u"S3PETRO");
    auto* s = root->AddChildNode(TDictTreeNodeType::dicttn_class, u"Sand", u"SA")
                  ->AddChildNode(TDictTreeNodeType::dicttn_code, u"S");
    for (const char16_t* c : {u"fS", u"mS"}) s->AddChildNode(TDictTreeNodeType::dicttn_code, c);
    // Id 30 is both type and transition of gr and br, so each colour names its own type as a
    // transition; 31 occurs only as an attribute.
    Add(u"S3FARBE", u",-()", {{u"gr", u"grau", u"gr", {30}, {30}, {31}}, {u"br", u"braun", u"br", {30}, {30}, {31}}},
        {}, {{30, u"Farbe", 0}, {31, u"Munsell", 6}});
    Add(u"S3STRAT", u",-()", {{u"q", u"Quartaer", u"q", {40}, {40}, {}}}, {}, {{40, u"Stufe", 0}});
  }
};

}  // namespace stavix::fuzz
