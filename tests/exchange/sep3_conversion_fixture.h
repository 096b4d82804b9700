// The SEP3 dictionaries of the layer-text conversion tests, built on the
// dictionaries tests' SEP3 fixture: petrography with main rocks (type 29,
// "PetH_"), secondary components and numbers; genesis, lime content,
// colour, stratigraphy, sub-layer formers and additional information, each
// with the type names the conversion reads; and a conversion whose
// layer-description transformer holds the tables the cases use.
#pragma once

#include "../dictionaries/sep3_fixture.h"
#include "exchange/SepStavixTreeConverter.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "exchange/TS_SvzCodeTransformer.h"

namespace stavix::test {

// Prepares, before each test, a small set of SEP3 dictionaries and one conversion with its own
// code tables, so that derived tests can convert field texts against known codes. SetUp runs the
// general code fixture first, registers the exchange classes, fills the dictionaries and only then
// creates the configuration and the tables of its conversion. The tables refer to dictionary codes
// by their text, so a code and the table entries that produce it have to change together. Tests
// pass conversion_ to the converter and may adjust it through Options().
class Sep3ConversionFixture : public Sep3Fixture {
 protected:
  void SetUp() override {
    // The SEP3 dictionaries of this conversion replace the dictionaries tests' own.
    CodeFixture::SetUp();
    AddExchangeClasses();
    using N = TDictCodeTranslateNumberType;
    // The brace lists of a code hold type numbers declared in the list before the codes. The third
    // list of T names 2, 3, 7 and 11: u and t are of type 2, fe and sr of type 3, wd of type 7 and
    // sw of type 11. A number used here needs its declaration above.
    AddSep3(u"S3PETRO", u",-()",
            {{29, u"PetH_", 2}, {2, u"PetN_", 0}, {3, u"Attri_", 0}, {72, u"Tiefe", 4}, {73, u"Zahl", 4},
             {74, u"Prozent", 5}, {5, u"Art_M", 0}, {89, u"NurAttribut", 0}, {6, u"Attri_int", 0},
             {7, u"Attri_W", 0}, {9, u"Art_B", 0}, {10, u"Attri_A", 0}, {11, u"PetN_dif", 0}},
            {{u"G", u"Kies", u"G", {29}, {29}, {2, 73}, 3},
             {u"gb", u"gebankt", u"gb", {5, 89}, {}, {}},
             {u"S", u"Sand", u"S", {29}, {29}, {2}, 4},
             {u"fS", u"Feinsand", u"fS", {29}, {29}, {2, 9, 72, 73}, 4},
             {u"mS", u"Mittelsand", u"mS", {29}, {29}, {2}, 4},
             {u"T", u"Ton", u"T", {29}, {29}, {2, 3, 7, 11}, 5},
             {u"U", u"Schluff", u"U", {29}, {29}, {2, 3}, 5},
             {u"Lc", u"Mutterboden", u"Lc", {29}, {}, {2}, 5},
             {u"u", u"schluffig", u"u", {2}, {2}, {11, 73}, 2, 0, N::dctnu_Menge1},
             {u"sw", u"schwach", u"sw", {11, 89}, {}, {}, 0},
             {u"t", u"tonig", u"t", {2}, {2}, {}, 2},
             {u"h", u"humos", u"h", {2}, {}, {}, 2},
             {u"fs", u"feinsandig", u"fs", {2}, {2}, {}, 2},
             {u"fe", u"fest", u"fe", {3, 89}, {}, {}, 0},
             {u"sr", u"sehr", u"sr", {3, 6, 89}, {}, {}, 0},
             {u"wd", u"Wandstaerke", u"wd", {7, 89}, {}, {73}, 0},
             {u"bk", u"bankig", u"bk", {2}, {}, {5}, 2},
             {u"sl", u"schlierig", u"sl", {2}, {}, {2}, 2},
             {u"wl", u"wellig", u"wl", {9, 89}, {}, {}, 0},
             {u"bnd", u"Band", u"bnd", {10, 89}, {}, {}, 0}});
    // ht has only type 62, the one that fl names in its third list; Tf is the one code here with
    // two types, 60 and 61.
    AddSep3(u"S3GENES", u",-()", {{60, u"Genese_", 0}, {61, u"Genese_PG", 0}, {62, u"Zeit", 0}},
            {{u"bo", u"Boden", u"bo", {60}, {60}, {}},
             {u"fl", u"fluviatil", u"fl", {60}, {60}, {62}},
             {u"ht", u"holozaen", u"ht", {62}, {}, {}},
             {u"ma", u"marin", u"ma", {60}, {60}, {}},
             {u"Tf", u"Torf", u"Tf", {60, 61}, {60}, {}}});
    AddSep3(u"S3KALK", u",-()", {{50, u"Grad_Kalk", 0}},
            {{u"k0", u"kalkfrei", u"k0", {50}, {50}, {}}, {u"k1", u"kalkarm", u"k1", {50}, {50}, {}},
             {u"k2", u"kalkhaltig", u"k2", {50}, {50}, {}}});
    // smgr is a code of its own, although its text is also sm followed by gr; it has type 89
    // alone, neither 30 nor 32.
    AddSep3(u"S3FARBE", u",-()", {{30, u"Farbe_", 0}, {31, u"Munsell", 6}, {32, u"Art_", 0}, {33, u"Muster", 0}, {89, u"NurAttribut", 0}},
            {{u"gr", u"grau", u"gr", {30}, {30}, {31, 32}}, {u"br", u"braun", u"br", {30}, {30}, {31, 32}},
             {u"dk", u"dunkel", u"dk", {32, 89}, {}, {}}, {u"sm", u"schmutzig", u"sm", {32, 89}, {}, {}},
             {u"smgr", u"schmutziggrau", u"smgr", {89}, {}, {}}, {u"fl", u"fleckig", u"fl", {33}, {33}, {}}});
    AddSep3(u"S3STRAT", u",-()", {{40, u"Stufe", 0}, {41, u"System", 0}},
            {{u"q", u"Quartaer", u"q", {40}, {40}, {}}, {u"qh", u"Holozaen", u"qh", {40}, {40}, {}},
             {u"t", u"Tertiaer", u"t", {41}, {41}, {}}});
    // Code texts repeat across dictionaries: sr and bnd are also in S3PETRO with other types, so a
    // code is known only together with its field.
    AddSep3(u"S3SART", u",-()", {{86, u"Schichtart", 0}, {87, u"Sart_A", 0}, {88, u"Sart_Form", 0}},
            {{u"lag", u"Lage", u"lag", {86}, {}, {88}},
             {u"bnd", u"Band", u"bnd", {86, 88}, {}, {}},
             {u"lg", u"Lage mit Tiefe", u"lg", {86, 87}, {}, {}},
             {u"c", u"Konkretion", u"c", {86}, {}, {}},
             {u"sr", u"sehr", u"sr", {88}, {}, {}}});
    AddSep3(u"S3ZUSAT", u",-()", {{70, u"Spezu_", 0}},
            {{u"et", u"entnommen", u"et", {70}, {}, {}}, {u"wf", u"wasserfuehrend", u"wf", {70}, {}, {}}});

    config_ = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
    conversion_ = config_->ObjectConversions()->AddConversion();
    auto* dicts = conversion_->SvzCodeTransformer()->SvzCodeTransformDictionaries();
    // Each call adds a new dictionary to the transformer, so S3PETRO ends up with four, told apart
    // by their in and out names.
    auto table = [&](const char16_t* field, const char16_t* in, const char16_t* out,
                     std::initializer_list<std::pair<const char16_t*, const char16_t*>> items) {
      auto* d = dicts->AddDictionary(field, in, out);
      for (const auto& [a, b] : items) d->SvzCodeTransformItems()->AddItem(a, b);
    };
    table(u"S3PETRO", u"CODE", u"CODE", {{u"Ton", u"T"}, {u"Schl", u"U"}, {u"gs", u"G"}, {u"ho", u"h"}});
    table(u"S3KALK", u"CODE", u"CODE", {{u"ka1", u"k1"}, {u"ka2", u"k2"}});
    // The single quotes are part of the key. The results are not limited to plain codes: 'kiesig'
    // yields G(u), a code with another one in brackets.
    table(u"S3PETRO", u"KLAR", u"CODE", {{u"'steinig'", u"G"}, {u"'Meinung'", u"I:Meinung"}, {u"'kiesig'", u"G(u)"},
                                         {u"'tonige Lage'", u"E:&T"}, {u"'weich'", u"[TYP=T]fe|U"}});
    table(u"S3PETRO", u"PHRASE", u"CODE", {{u"Kies", u"G"}});
    // Both sides of each pair are S3PETRO codes: T and U have type 29, t and u type 2.
    table(u"S3PETRO", u"UPPER", u"LOWER", {{u"T", u"t"}, {u"U", u"u"}});
  }

  TSClass_ObjectConvertOptions* Options() { return conversion_->ObjectConvertOptions(); }

  StavixPtr<TSClass_ObjectConvertConfig> config_;
  // Taken from config_ and null until SetUp has run; use it only while config_ holds the
  // configuration.
  TSClass_ObjectConversion* conversion_ = nullptr;
};

}  // namespace stavix::test
