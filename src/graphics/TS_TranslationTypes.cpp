/*
 * Answers which sign library, symbol library, language and drawing option belong to a table set
 * id. A constant table fills the list object, lookups search that list by id, and an unknown id
 * gives a fallback instead of an error. RegisterTranslationTypeSteps hooks the creation of the
 * list into the start-up steps and gives the dictionaries and the model lambdas that query it. The
 * libraries themselves are loaded through two functions that the registries put into
 * TableSetLibraryServices().
 */
#include "graphics/TS_TranslationTypes.h"

#include <array>
#include <mutex>

#include "core/EStavixError.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/DictionaryServices.h"
#include "model/ModelServices.h"
#include "model/TS_ObjectTypeInstallation.h"
#include "service/TS_StavixService.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TranslationTypes, TS_Stavix)

namespace {

using L = TResourceLanguage;
using O = TDrawBoreholeOption;

// One row of the built-in table. An empty table name means the set names no library of that kind;
// the lookups pass it on as an empty descriptor, and GetSignSymbTables replaces it.
struct TTableSetDef {
  uint16_t ID;
  const char16_t* Name;
  L Language;
  O Option;
  const char16_t* SignTable;
  const char16_t* SymbTable;
};

// The table sets of the program, in list order.
constexpr std::array<TTableSetDef, 39> kTableSets{{
    {1, u"DIN (deutsch)", L::sstr_german, O::tdbopt_Din, u"DIN4023", u"SLAYSYMB"},
    {2, u"NEN (nederlands)", L::sstr_dutch, O::tdbopt_Nen, u"NENNORM", u""},
    {3, u"UIS (deutsch)", L::sstr_german, O::tdbopt_Din, u"UISNORM", u""},
    {4, u"\u00d6NORM (\u00f6sterreichisch)", L::sstr_german, O::tdbopt_Din, u"OENORM", u"OENORM"},
    {5, u"INT (english)", L::sstr_english, O::tdbopt_Din, u"INTENG", u""},
    {6, u"FRE (french)", L::sstr_france, O::tdbopt_Din, u"INTFRE", u""},
    {7, u"PL (polish)", L::sstr_polish, O::tdbopt_Din, u"POLISH", u""},
    {8, u"P (portugu\u00eas)", L::sstr_portugese, O::tdbopt_Din, u"PORTSGN", u""},
    {9, u"Geotechnical (english)", L::sstr_english, O::tdbopt_Nen, u"GEOT1ENG", u""},
    {10, u"MORVY LIMITED (english)", L::sstr_english, O::tdbopt_Din, u"MORVYLIM", u""},
    {11, u"Botswana (Dep. Geological Survey)", L::sstr_english, O::tdbopt_Din, u"BOTSWANA", u""},
    {12, u"DORA (deutsch)", L::sstr_german, O::tdbopt_Din, u"DORA_SGN", u"DORA_SYM"},
    {13, u"KA Boden (deutsch)", L::sstr_german, O::tdbopt_Din, u"KAB", u""},
    {14, u"BIS Bayern (deutsch)", L::sstr_german, O::tdbopt_Din, u"ZORIDO", u""},
    {15, u"Zambia (Dept. of Water Affairs)", L::sstr_english, O::tdbopt_Din, u"ZAMBIA", u""},
    {16, u"MORVY Laboratory (english)", L::sstr_english, O::tdbopt_Din, u"MORVYLAB", u""},
    {17, u"USER 1", L::sstr_german, O::tdbopt_Din, u"USERSGN1", u""},
    {18, u"USER 2", L::sstr_german, O::tdbopt_Din, u"USERSGN2", u""},
    {19, u"USER 3", L::sstr_german, O::tdbopt_Din, u"USERSGN3", u""},
    {20, u"USER 4", L::sstr_german, O::tdbopt_Din, u"USERSGN4", u""},
    {21, u"BBT (deutsch / italiano)", L::sstr_german, O::tdbopt_Din, u"BBTSGN", u""},
    {22, u"RU (russisch)", L::sstr_russian, O::tdbopt_Din, u"RUSIGN", u"RUSYMB"},
    {23, u"Jordan", L::sstr_english, O::tdbopt_Din, u"JORDSIGN", u""},
    {24, u"Schweiz", L::sstr_german, O::tdbopt_Din, u"SCHWEIZ", u"SCHWEIZ"},
    {25, u"DIN EN ISO (deutsch)", L::sstr_german, O::tdbopt_Din, u"DINENISO", u"DINENISO"},
    {26, u"LGB Rheinland-Pfalz (deutsch)", L::sstr_german, O::tdbopt_Din, u"RLP_SGN", u"RLP_SYM"},
    {27, u"Indian standards", L::sstr_english, O::tdbopt_Din, u"ISSIGN", u""},
    {28, u"Jemen", L::sstr_english, O::tdbopt_Din, u"JEMEN", u"JEMEN"},
    {29, u"Stadt N\u00fcrnberg (deutsch)", L::sstr_german, O::tdbopt_Din, u"NUESIGN", u""},
    {30, u"AGS (english)", L::sstr_english, O::tdbopt_Din, u"AGS", u"AGS"},
    {31, u"Espa\u00f1ol", L::sstr_spanish, O::tdbopt_Din, u"ESPSIGN", u""},
    {32, u"British Standard MORVY", L::sstr_english, O::tdbopt_Din, u"BSMORVY", u""},
    {33, u"US Standard MORVY", L::sstr_english, O::tdbopt_Din, u"USMORVY", u""},
    {34, u"Imported data (english)", L::sstr_english, O::tdbopt_Din, u"IMPSIGN", u""},
    {35, u"Water resources", L::sstr_english, O::tdbopt_Din, u"IWRM", u""},
    {36, u"Swedish Standards (swedish)", L::sstr_swedish, O::tdbopt_Din, u"SESIGNTB", u"SESYMBTB"},
    {37, u"Swedish Geotechnical Society (swedish)", L::sstr_swedish, O::tdbopt_Din, u"SESIGNTB", u"SESYMBTB"},
    {38, u"Geological Survey of Sweden (swedish)", L::sstr_swedish, O::tdbopt_Din, u"SESIGNTB", u"SESYMBTB"},
    {39, u"Nigerian Geological Survey Agency", L::sstr_english, O::tdbopt_Din, u"NGASIGN", u"NGASYMB"},
}};

// Stands in for a library that a set does not name, for signs and symbols alike.
constexpr const char16_t* kDefaultLibrary = u"STAVDEF";

// Owns the list. TranslationTypes() hands out the raw pointer, which ends with
// FreeTranslationTypes or with another CreateTranslationTypes.
StavixPtr<TSClass_TranslationTypes> gTranslationTypes;

// Loads one library through a registry loader; without a loader it cannot be loaded.
void LoadTableSetLibrary(const std::function<void(const String&)>& loader, const String& descriptor) {
  // Set 2 names NENNORM for its signs and nothing for its symbols, so its symbol request ends
  // here, before a missing loader could raise an error.
  if (descriptor.empty()) return;
  // An absent loader raises the same message number as a library that cannot be loaded, so callers
  // have one case to handle.
  if (!loader) throw EStavixError::CreateResFmt(1614, {descriptor});
  loader(descriptor);
}

}  // namespace

// ----------------------------------------------------------------------------- the list

void TSClass_TranslationTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_TranslationType>();
}

void TSClass_TranslationTypes::SetDefaults() {
  inherited::SetDefaults();
  if (Count() == 0) PrepareStavixTranslationTypes();
}

// Appends without looking for ids that are already there. On a filled list this would give
// duplicates, of which GetTranslationType finds the first; SetDefaults therefore checks for an
// empty list before the call.
void TSClass_TranslationTypes::PrepareStavixTranslationTypes() {
  for (const TTableSetDef& d : kTableSets) {
    auto* t = static_cast<TSClass_TranslationType*>(AddClassToCollection(TSClass_TranslationType::StaticClassInfo()));
    t->SetTranslationID(d.ID);
    t->SetTranslationName(d.Name);
    t->SetTranslationSignTable(d.SignTable);
    t->SetTranslationSymbTable(d.SymbTable);
    t->SetDrawBoreholeOption(d.Option);
    t->SetLanguage(d.Language);
  }
}

// An index outside 0 to Count() - 1 or an empty slot gives nullptr, which is why the loops below
// test each result before using it.
TSClass_TranslationType* TSClass_TranslationTypes::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_TranslationType>() : nullptr;
}

// Searches by id, not by position. In the built-in table set 5 stands at index 4, but a list
// filled in another way need not keep that relation. Id 0 belongs to no built-in set and ends in
// nullptr.
TSClass_TranslationType* TSClass_TranslationTypes::GetTranslationType(uint16_t id) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_TranslationType* t = Item(i);
    if (t && t->TranslationID() == id) return t;
  }
  return nullptr;
}

String TSClass_TranslationTypes::GetTypeName(uint16_t id) const {
  const TSClass_TranslationType* t = GetTranslationType(id);
  return t ? t->TranslationName() : String();
}

String TSClass_TranslationTypes::GetSignTable(uint16_t id) const {
  const TSClass_TranslationType* t = GetTranslationType(id);
  return t ? t->TranslationSignTable() : String();
}

String TSClass_TranslationTypes::GetSymbTable(uint16_t id) const {
  const TSClass_TranslationType* t = GetTranslationType(id);
  return t ? t->TranslationSymbTable() : String();
}

void TSClass_TranslationTypes::GetSignSymbTables(uint16_t id, String& signDesc, String& symbDesc) const {
  signDesc = GetSignTable(id);
  symbDesc = GetSymbTable(id);
  // The two fallbacks are independent: set 2 gives NENNORM and STAVDEF, set 1 gives DIN4023 and
  // SLAYSYMB, and an unknown id gives STAVDEF twice.
  if (signDesc.empty()) signDesc = kDefaultLibrary;
  if (symbDesc.empty()) symbDesc = kDefaultLibrary;
}

// The sign library comes first, and an exception from it ends the call before the symbol library
// is asked for. An unknown id yields two empty descriptors and so loads nothing.
void TSClass_TranslationTypes::LoadSignSymbTables(uint16_t id) const {
  const TTableSetLibraryServices& s = TableSetLibraryServices();
  LoadTableSetLibrary(s.LoadSignLib, GetSignTable(id));
  LoadTableSetLibrary(s.LoadSymbolLib, GetSymbTable(id));
}

// The Din fallback also settles the three methods below for an unknown id: merged signs, a width
// of 100 and alignment 3.
TDrawBoreholeOption TSClass_TranslationTypes::GetBoreholeOption(uint16_t id) const {
  const TSClass_TranslationType* t = GetTranslationType(id);
  return t ? t->DrawBoreholeOption() : TDrawBoreholeOption::tdbopt_Din;
}

// In the built-in table sets 2 and 9 carry the Nen option, so these two get dlogst_nen and the
// other sets dlogst_merge.
TLayerSignType TSClass_TranslationTypes::GetSignMergeType(uint16_t id) const {
  return GetBoreholeOption(id) == TDrawBoreholeOption::tdbopt_Nen ? TLayerSignType::dlogst_nen
                                                                   : TLayerSignType::dlogst_merge;
}

// Follows the drawing option, not the language: set 9 is English and gives 200, while set 5, also
// English, gives 100.
int32_t TSClass_TranslationTypes::GetBoreholeLogWide(uint16_t id) const {
  return GetBoreholeOption(id) == TDrawBoreholeOption::tdbopt_Nen ? 200 : 100;
}

int32_t TSClass_TranslationTypes::GetBoreholeTextAlign(uint16_t id) const {
  return GetBoreholeOption(id) == TDrawBoreholeOption::tdbopt_Nen ? 1 : 3;
}

TResourceLanguage TSClass_TranslationTypes::GetTranslationTypeResourceLanguage(uint16_t id) const {
  const TSClass_TranslationType* t = GetTranslationType(id);
  return t ? t->Language() : TResourceLanguage::sstr_german;
}

// The numbers are ids from kTableSets, so the two must be changed together. A language can have
// several sets: 5 is the default for English although 9, 10 and 11 are English as well.
uint16_t TSClass_TranslationTypes::GetResourceLanguageTranslationType(TResourceLanguage language) {
  // Resolved before the switch, which has no case for automatic. A user language without a case
  // still ends in 0.
  if (language == TResourceLanguage::sstr_automatic) language = UserLanguage();
  switch (language) {
    case TResourceLanguage::sstr_german: return 1;
    case TResourceLanguage::sstr_english: return 5;
    case TResourceLanguage::sstr_dutch: return 2;
    case TResourceLanguage::sstr_france: return 6;
    case TResourceLanguage::sstr_russian: return 22;
    case TResourceLanguage::sstr_portugese: return 8;
    case TResourceLanguage::sstr_spanish: return 31;
    case TResourceLanguage::sstr_polish: return 7;
    case TResourceLanguage::sstr_swedish: return 36;
    default: return 0;
  }
}

// Goes from language to id to library: Dutch gives id 2 and then NENNORM. Id 0 is tested first
// because it stands for a language without a default set and not for a set in the list.
String TSClass_TranslationTypes::GetCurrentUILanguageSignTable() const {
  const uint16_t id = GetResourceLanguageTranslationType(UserLanguage());
  return id == 0 ? String(kDefaultLibrary) : GetSignTable(id);
}

// Appends without clearing, which lets GetTypeNamesAuto put its own line in front. Set 2 becomes
// "NEN (nederlands) [2]"; the id keeps lines apart when names are equal. The object pointers still
// belong to this list.
void TSClass_TranslationTypes::GetTypeNames(std::vector<std::pair<String, TS_Stavix*>>& list) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_TranslationType* t = Item(i);
    if (t) list.emplace_back(t->TranslationName() + u" [" + IntToStr(t->TranslationID()) + u"]", t);
  }
}

void TSClass_TranslationTypes::GetTypeNamesAuto(std::vector<std::pair<String, TS_Stavix*>>& list) const {
  // The null object is what tells this line from the real sets.
  list.emplace_back(GetAutomaticText(), nullptr);
  GetTypeNames(list);
}

// An empty descriptor names no library, so it matches no set (not the first set without one).
int32_t TSClass_TranslationTypes::TryFindSignLibLanguage(StringView descriptor) const {
  if (descriptor.empty()) return -1;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_TranslationType* t = Item(i);
    // Several sets can share a library: SESIGNTB belongs to 36, 37 and 38, and the search stops at
    // 36.
    if (t && SameText(t->TranslationSignTable(), descriptor)) return t->TranslationID();
  }
  return -1;
}

// In the built-in table the first set without a symbol library is 2, which is what an empty
// descriptor would find without the check. The signed 32-bit result leaves room for -1 beside the
// whole range of 16-bit ids.
int32_t TSClass_TranslationTypes::TryFindSymbolLibLanguage(StringView descriptor) const {
  if (descriptor.empty()) return -1;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_TranslationType* t = Item(i);
    if (t && SameText(t->TranslationSymbTable(), descriptor)) return t->TranslationID();
  }
  return -1;
}

// Swedish adds 36, 37 and 38, Polish adds 7. Ids already in searchIDs stay, so a caller can
// collect several languages in order of preference.
void TSClass_TranslationTypes::PrepareSearchIDs(TResourceLanguage language, std::vector<uint16_t>& searchIDs) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_TranslationType* t = Item(i);
    if (t && t->Language() == language) searchIDs.push_back(t->TranslationID());
  }
}

// ----------------------------------------------------------------------------- process-wide list

TTableSetLibraryServices& TableSetLibraryServices() {
  // A function-local static is built on first use, so a loader can be registered whatever the
  // initialization order of the source files.
  static TTableSetLibraryServices s;
  return s;
}

TSClass_TranslationTypes* TranslationTypes() { return gTranslationTypes.get(); }

void TryLoadSignSymbTables(uint16_t id) {
  const TSClass_TranslationTypes* sets = TranslationTypes();
  // Id 0 is also what GetResourceLanguageTranslationType gives for a language without a default
  // set, so its result can be passed on unchecked.
  if (id == 0 || !sets) return;
  try {
    sets->LoadSignSymbTables(id);
  } catch (...) {
    // a library that cannot be loaded draws with what is there
  }
}

void AddTranslationTypeClasses() {
  static std::once_flag once;
  // Both the registration of the steps and each creation of the list come through here; the flag
  // keeps the class from being added twice.
  std::call_once(once, [] { AddImplementedClass(TSClass_TranslationTypes::StaticClassInfo()); });
}

void CreateTranslationTypes() {
  AddTranslationTypeClasses();
  // The assignment releases an earlier list, so pointers taken from TranslationTypes() before it
  // must not be used afterwards.
  gTranslationTypes = TS_Stavix::CreateGlobal<TSClass_TranslationTypes>();
}

void FreeTranslationTypes() { gTranslationTypes.reset(); }

void RegisterTranslationTypeSteps() {
  AddTranslationTypeClasses();
  AddCoreSingletonStep(TCoreSingleton::TranslationTypes, u"Sign and symbol table sets", CreateTranslationTypes,
                       FreeTranslationTypes);

  // Each lambda below fetches the list when it is called, not now. Registration can therefore run
  // before the list exists, and after the list is freed the answers fall back to German or an
  // empty string.
  TDictionaryTableSetServices& dict = DictionaryTableSetServices();
  dict.ResourceLanguage = [](uint16_t id) {
    const TSClass_TranslationTypes* sets = TranslationTypes();
    return sets ? sets->GetTranslationTypeResourceLanguage(id) : TResourceLanguage::sstr_german;
  };
  dict.TypeName = [](uint16_t id) {
    const TSClass_TranslationTypes* sets = TranslationTypes();
    return sets ? sets->GetTypeName(id) : String();
  };
  dict.PrepareSearchIDs = [](TResourceLanguage language, std::vector<uint16_t>& ids) {
    if (const TSClass_TranslationTypes* sets = TranslationTypes()) sets->PrepareSearchIDs(language, ids);
  };
  DictionarySignServices().SignTable = [](uint16_t id) {
    const TSClass_TranslationTypes* sets = TranslationTypes();
    return sets ? sets->GetSignTable(id) : String();
  };
  // This hook takes a 32-bit id. The range test must come before the cast, because 65537 would
  // otherwise turn into id 1 and answer for the wrong set.
  ObjectModelHooks().TableSetResourceLanguage = [](int32_t id) {
    const TSClass_TranslationTypes* sets = TranslationTypes();
    return sets && id >= 0 && id <= 0xFFFF ? sets->GetTranslationTypeResourceLanguage(uint16_t(id))
                                           : TResourceLanguage::sstr_german;
  };
  ModelServices().TableSetResourceLanguage = [](uint16_t id) {
    const TSClass_TranslationTypes* sets = TranslationTypes();
    return sets ? sets->GetTranslationTypeResourceLanguage(id) : TResourceLanguage::sstr_german;
  };
  // the libraries an object type's tables draw with
  TObjectTypeInstallServices& install = ObjectTypeInstallServices();
  // The same range test turns away -1, the result of a failed TryFindSignLibLanguage, which the
  // cast would make 65535.
  install.SignLibraryName = [](int32_t id) {
    const TSClass_TranslationTypes* sets = TranslationTypes();
    return sets && id >= 0 && id <= 0xFFFF ? sets->GetSignTable(uint16_t(id)) : String();
  };
  install.SymbolLibraryName = [](int32_t id) {
    const TSClass_TranslationTypes* sets = TranslationTypes();
    return sets && id >= 0 && id <= 0xFFFF ? sets->GetSymbTable(uint16_t(id)) : String();
  };
  // Unlike LoadTableSetLibrary, an absent loader is passed over without an error. The loader is
  // looked up at the call, so the sign registry may register it later; an exception from the
  // loader itself still reaches the caller.
  install.LoadSignLibrary = [](const String& name) {
    if (const auto& load = TableSetLibraryServices().LoadSignLib) load(name);
  };
  install.LoadSymbolLibrary = [](const String& name) {
    if (const auto& load = TableSetLibraryServices().LoadSymbolLib) load(name);
  };
}

}  // namespace stavix
