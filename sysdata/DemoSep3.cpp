/*
 * Turns constant tables into dictionary files and writes a separate list of code conversions. The
 * dictionaries are described once as plain structures; a single loop builds a dictionary object
 * from each, saves it to the system library and registers it. The conversion list is built on its
 * own from small tables of input and output pairs, whose outputs are codes of the petrography and
 * lime dictionaries, so a code renamed in one place must be renamed in the other.
 */
#include "DemoSep3.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "DemoSigns.h"
#include "core/TS_IDList.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "exchange/TS_DictCodeTransformer.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_ObjectConvertConfig.h"

namespace stavix {

namespace {

// The three values go into parameters 1, 2 and 3 of a dictionary type, in this order.
struct TSep3Type {
  uint32_t Id;
  const char16_t* Name;
  uint32_t Option;
};

// The three lists hold type ids declared under Types of the same dictionary. Code "G" is of type
// 29, has 29 as transition and 2 and 73 as attributes; "Lc" has an empty transition list, so none
// is added for it.
struct TSep3Code {
  const char16_t *Code, *Long;
  std::vector<uint32_t> Types, Transitions, Attributes;
};

struct TSep3Dictionary {
  const char16_t *Descriptor, *Name;
  std::vector<TSep3Type> Types;
  std::vector<TSep3Code> Codes;
};

// Type 29 is a main rock (its option 2 makes it a main component); the
// type names are those the layer-text conversion reads. The petrography
// holds the main soils of the standard (gravel, sand and their fractions,
// silt, clay, stones, boulders, peat, mud, fill) and their secondary
// components, each main soil taking any secondary component as attribute.
const std::vector<TSep3Dictionary>& DemoSep3Dictionaries() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<TSep3Dictionary> dictionaries = {
      {u"S3PETRO",
       u"SEP3 petrography",
       {{29, u"PetH_", 2}, {2, u"PetN_", 0}, {72, u"Tiefe", 4}, {73, u"Zahl", 4}, {74, u"Prozent", 5}},
       {{u"G", u"Kies", {29}, {29}, {2, 73}},
        {u"fG", u"Feinkies", {29}, {29}, {2}},
        {u"mG", u"Mittelkies", {29}, {29}, {2}},
        {u"gG", u"Grobkies", {29}, {29}, {2}},
        {u"S", u"Sand", {29}, {29}, {2}},
        {u"fS", u"Feinsand", {29}, {29}, {2, 72, 73}},
        {u"mS", u"Mittelsand", {29}, {29}, {2}},
        {u"gS", u"Grobsand", {29}, {29}, {2}},
        {u"T", u"Ton", {29}, {29}, {2}},
        {u"U", u"Schluff", {29}, {29}, {2}},
        {u"X", u"Steine", {29}, {29}, {2}},
        {u"Y", u"Bl\u00F6cke", {29}, {29}, {2}},
        {u"H", u"Torf", {29}, {29}, {2}},
        {u"F", u"Mudde", {29}, {29}, {2}},
        {u"A", u"Auff\u00FCllung", {29}, {29}, {2}},
        {u"Lc", u"Mutterboden", {29}, {}, {2}},
        {u"g", u"kiesig", {2}, {2}, {}},
        {u"fg", u"feinkiesig", {2}, {2}, {}},
        {u"mg", u"mittelkiesig", {2}, {2}, {}},
        {u"gg", u"grobkiesig", {2}, {2}, {}},
        {u"s", u"sandig", {2}, {2}, {}},
        {u"fs", u"feinsandig", {2}, {2}, {}},
        {u"ms", u"mittelsandig", {2}, {2}, {}},
        {u"gs", u"grobsandig", {2}, {2}, {}},
        {u"u", u"schluffig", {2}, {2}, {73}},
        {u"t", u"tonig", {2}, {2}, {}},
        {u"x", u"steinig", {2}, {2}, {}},
        {u"y", u"mit Bl\u00F6cken", {2}, {2}, {}},
        {u"h", u"humos", {2}, {}, {}},
        {u"o", u"organisch", {2}, {2}, {}}}},
      {u"S3GENES",
       u"SEP3 genesis",
       {{60, u"Genese_", 0}, {61, u"Genese_PG", 0}},
       {{u"bo", u"Boden", {60}, {60}, {}}, {u"fl", u"fluviatil", {60}, {60}, {}}, {u"Tf", u"Torf", {60, 61}, {60}, {}}}},
      {u"S3STRAT",
       u"SEP3 stratigraphy",
       {{40, u"Stufe", 0}},
       {{u"q", u"Quartaer", {40}, {40}, {}}, {u"qh", u"Holozaen", {40}, {40}, {}}}},
      {u"S3SART",
       u"SEP3 layer kinds",
       {{86, u"Schichtart", 0}, {87, u"Sart_A", 0}},
       {{u"lag", u"Lage", {86}, {}, {}}, {u"lg", u"Lage mit Tiefe", {86, 87}, {}, {}}, {u"c", u"Konkretion", {86}, {}, {}}}},
      {u"S3FARBE",
       u"SEP3 colours",
       {{30, u"Farbe_", 0}, {31, u"Munsell", 6}},
       {{u"gr", u"grau", {30}, {30}, {31}}, {u"br", u"braun", {30}, {30}, {31}}}},
      {u"S3KALK",
       u"SEP3 lime content",
       {{50, u"Grad_Kalk", 0}},
       {{u"k0", u"kalkfrei", {50}, {50}, {}}, {u"k1", u"kalkarm", {50}, {50}, {}}, {u"k2", u"kalkhaltig", {50}, {50}, {}}}},
  };
  return dictionaries;
}

}  // namespace

void AddDemoSep3Dictionaries(TSClass_DictionaryRegistration& registration, const String& syslib) {
  for (const TSep3Dictionary& dic : DemoSep3Dictionaries()) {
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(dic.Descriptor);
    d->GetDescription()->SetDisplayName(dic.Name);
    d->GetDescription()->SetLanguageID(kDemoTableSet);
    d->GetDescription()->SetDelimiters(u",-()");
    d->GetDescription()->SetIsSEP3(true);
    for (const TSep3Type& t : dic.Types) {
      // The cast fits because the class info passed in belongs to the same type; change both
      // together.
      auto* p = static_cast<TSClass_DictionaryTypeParam*>(
          d->GetTypeParams()->AddClassToCollection(TSClass_DictionaryTypeParam::StaticClassInfo()));
      p->SetPVWord32(1, t.Id);
      p->SetPVString(2, t.Name);
      p->SetPVWord32(3, t.Option);
    }
    for (const TSep3Code& c : dic.Codes) {
      TSClass_DictionaryCode* code = d->GetCodes()->AddCode(c.Code);
      code->CodeDefs()->CheckDefaultItem();
      code->SetDefaultLong(c.Long);
      for (uint32_t id : c.Types) code->CodeTypes()->Types()->AddID(id);
      for (uint32_t id : c.Transitions) code->CodeTypes()->Transitions()->AddID(id);
      for (uint32_t id : c.Attributes) code->CodeTypes()->Attributes()->AddID(id);
    }
    // Runs once all codes and their type lists are in, and before the dictionary is saved.
    d->GetCodes()->PrepareRuntimes();
    // The descriptor also serves as the file name, as in S3PETRO.SSD. No separator is added here,
    // so syslib must end with one.
    d->SaveStavixClassToFile(ToUtf8(syslib + dic.Descriptor + u".SSD"));
    // The delimiters are written out a second time here and equal those in the dictionary's
    // description; change both together.
    registration.AddRegistrationItem(dic.Descriptor, dic.Name, u",-()", d->GetDescription()->GetPVWord32(3),
                                     kDemoTableSet, String());
  }
}

void WriteDemoSep3CodeList(const String& configFolder) {
  AddExchangeClasses();
  std::filesystem::create_directories(ToUtf8(configFolder));
  auto t = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
  t->SetName(u"SEP to SEP3");
  // Each call adds one conversion table to the transformer. In a pair the first text is the input
  // and the second the output, so {"Ton", "T"} turns "Ton" into "T".
  auto table = [&](const char16_t* field, const char16_t* in, const char16_t* out,
                   std::initializer_list<std::pair<const char16_t*, const char16_t*>> items) {
    TSClass_DictCodeTransformDictionary* d = t->DictCodeTransformDictionaries()->AddDictionary();
    d->SetInputTableName(field);
    d->SetInputFieldName(in);
    d->SetOutputFieldName(out);
    for (const auto& [a, b] : items) d->AddSimpleTransformItem(a, b);
  };
  // No input code of the CODE table occurs in "xq9": the part-wise
  // conversion would rewrite it.
  table(u"S3PETRO", u"CODE", u"CODE", {{u"Ton", u"T"}, {u"Schl", u"U"}});
  table(u"S3PETRO", u"PHRASE", u"CODE", {{u"Kies", u"G"}});
  // Leads from a main soil to its secondary component: "T" (Ton) becomes "t" (tonig), "U"
  // (Schluff) becomes "u" (schluffig). The three S3PETRO tables differ in their input field.
  table(u"S3PETRO", u"UPPER", u"LOWER", {{u"T", u"t"}, {u"U", u"u"}});
  table(u"S3KALK", u"CODE", u"CODE", {{u"ka1", u"k1"}, {u"ka2", u"k2"}});
  t->SaveStavixClassToFile(ToUtf8(configFolder + kSep3CodeListFile));
}

}  // namespace stavix
