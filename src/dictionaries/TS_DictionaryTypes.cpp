// Code types of a dictionary (type parameters and the type lists of codes),
// the fill sign of a code's sign definition.
#include <algorithm>

#include "core/StavixMessages.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"

namespace stavix {

namespace {

// Type options with a built-in meaning.
constexpr uint32_t kTypeOptionNumber = 4, kTypeOptionPercent = 5, kTypeOptionSoilColour = 6;

// Returns the first match in list order, so with several matching parameters the earlier one
// decides. A dictionary without a parameter list gives null.
template <class F>
const TSClass_DictionaryTypeParam* FirstTypeParam(const TSClass_Dictionary& d, F&& pred) {
  auto* params = d.GetTypeParams();
  for (int i = 0; params && i < params->Count(); ++i) {
    TS_Stavix* o = params->ObjectAt(i);
    // The class check must precede the cast, as the list is read through its general element type.
    if (o && o->Is<TSClass_DictionaryTypeParam>()) {
      auto* p = static_cast<const TSClass_DictionaryTypeParam*>(o);
      if (pred(*p)) return p;
    }
  }
  return nullptr;
}

// The list of a code's types by number: 0 types, 1 transitions, else attributes.
TSClass_IDList* CodeTypeList(const TSClass_DictionaryCode& c, int listNr) {
  auto* t = c.CodeTypes();
  if (!t) return nullptr;
  return listNr == 0 ? t->Types() : listNr == 1 ? t->Transitions() : t->Attributes();
}

// A null list gives an empty vector, so callers can loop over the result without a check of their
// own.
std::vector<uint32_t> IdsOf(const TSClass_IDList* l) {
  std::vector<uint32_t> r;
  for (int i = 0; l && i < l->Count(); ++i) r.push_back(l->GetID(i));
  return r;
}

}  // namespace

// Returns 0 when no parameter has this option; TYPES_GetTypeOptionOfType and TYPES_GetTypeID use 0
// for "not found" in the same way.
uint32_t TSClass_Dictionary::TYPES_GetTypeIDByTypeOption(uint32_t typeOption) const {
  auto* p = FirstTypeParam(*this, [&](const auto& t) { return t.TypeOption() == typeOption; });
  return p ? p->TypeID() : 0;
}

uint32_t TSClass_Dictionary::TYPES_GetTypeOptionOfType(uint32_t typeId) const {
  auto* p = FirstTypeParam(*this, [&](const auto& t) { return t.TypeID() == typeId; });
  return p ? p->TypeOption() : 0;
}

String TSClass_Dictionary::TYPES_GetCodeTypeName(uint32_t typeId) const {
  auto* p = FirstTypeParam(*this, [&](const auto& t) { return t.TypeID() == typeId; });
  return p ? p->TypeName() : String();
}

String TSClass_Dictionary::TYPES_GetTypeNames(const TSClass_IDList* types) const {
  String r;
  for (uint32_t id : IdsOf(types)) {
    // The comma depends on text being there already, not on the position, so an unknown type at
    // the front leaves no leading comma.
    if (!r.empty()) r.push_back(u',');
    r += TYPES_GetCodeTypeName(id);
  }
  return r;
}

uint32_t TSClass_Dictionary::TYPES_GetTypeID(StringView typeName) const {
  auto* p = FirstTypeParam(*this, [&](const auto& t) { return SameText(t.TypeName(), typeName); });
  return p ? p->TypeID() : 0;
}

// Null covers an empty code, an unknown code and a code without types, so callers have to check,
// as TYPES_GetSampleTypeNumber does.
TSClass_IDList* TSClass_Dictionary::TYPES_GetCodeTypes(StringView code) const {
  if (code.empty()) return nullptr;
  auto* c = GetCodes()->SEARCH_SearchCode(code, false);
  return c ? CodeTypeList(*c, 0) : nullptr;
}

bool TSClass_Dictionary::TYPES_CodeHasTypeNameInList(StringView code, StringView typeName, int typeListNr) const {
  auto* c = code.empty() ? nullptr : GetCodes()->SEARCH_SearchCode(code, false);
  if (!c) return false;
  auto* p = FirstTypeParam(*this, [&](const auto& t) { return SameText(t.TypeName(), typeName); });
  auto* l = CodeTypeList(*c, typeListNr);
  // The name is first turned into a type ID through the parameters, because the code's lists hold
  // IDs only. An unknown name or a missing list counts as "no".
  return p && l && l->HasID(p->TypeID());
}

int32_t TSClass_Dictionary::TYPES_GetSampleTypeNumber(StringView testType) const {
  TSClass_IDList* l = TYPES_GetCodeTypes(testType);
  if (!l) return -1;
  // The smallest ID from 1 to 20 wins whatever the order of the list: the types 25, 7 and 3 give
  // 3, while 25 alone gives -1.
  for (uint32_t id = 1; id <= 20; ++id)
    if (l->HasID(id)) return int32_t(id);
  return -1;
}

bool TSClass_Dictionary::TYPES_HasTypeWithTypeOption(const TSClass_IDList* typeList, uint32_t typeOption) const {
  // ID and option are tested on the same parameter, so a later parameter with the same ID can
  // still match, where TYPES_GetTypeOptionOfType would look at the first one only.
  for (uint32_t id : IdsOf(typeList))
    if (FirstTypeParam(*this, [&](const auto& t) { return t.TypeID() == id && t.TypeOption() == typeOption; }))
      return true;
  return false;
}

// Appends to the list without clearing it. The lines for options with a built-in meaning come
// first, then the codes in code list order.
void TSClass_Dictionary::TYPES_GetCodesByTypeList(int compareList, const std::vector<String>& types,
                                                  std::vector<String>& list, bool onlyCodes) const {
  std::vector<uint32_t> ids;
  for (const String& t : types) {
    uint32_t id = 0;
    // Entries that are not valid IDs are dropped without a message.
    if (TryStrToID(t, id)) ids.push_back(id);
  }
  auto addOnce = [&](const String& line) {
    // Two wanted types may share an option; its line is still added only once. These lines appear
    // even with onlyCodes set.
    if (std::find(list.begin(), list.end(), line) == list.end()) list.push_back(line);
  };
  for (uint32_t id : ids) {
    const uint32_t option = TYPES_GetTypeOptionOfType(id);
    if (option == kTypeOptionNumber) addOnce(GetMessage(4007));
    if (option == kTypeOptionPercent) addOnce(GetMessage(4020));
    if (option == kTypeOptionSoilColour) addOnce(GetMessage(4021));
  }
  auto* codes = GetCodes();
  for (int i = 0; i < codes->Count(); ++i) {
    auto* c = codes->CodeAt(i);
    TSClass_IDList* l = c ? CodeTypeList(*c, compareList) : nullptr;
    if (!l) continue;
    for (uint32_t id : ids)
      if (l->HasID(id)) {
        // Without onlyCodes, code "S" with long text "Sand" gives "Sand (S)". The break after it
        // keeps a code that has several of the wanted types from being listed more than once.
        list.push_back(onlyCodes ? c->Code() : c->DefaultLong() + u" (" + c->Code() + u")");
        break;
      }
  }
}

void TSClass_Dictionary::TYPES_GetTypeList(const TSClass_IDList* types, std::vector<String>& list,
                                           bool withDescNumb) const {
  for (uint32_t id : IdsOf(types)) {
    auto* p = FirstTypeParam(*this, [&](const auto& t) { return t.TypeID() == id; });
    // A type without a parameter is shown by its number, so an unknown 7 gives "7", or "7", a tab
    // and "[7]" with withDescNumb.
    String line = p ? p->TypeName() : IntToStr(id);
    if (withDescNumb) line += u"\t[" + IntToStr(id) + u"]";
    list.push_back(line);
  }
}

// Walks all parameters instead of using FirstTypeParam, since more than one type may carry the
// number option. Each such type is added to whichever of the three lists exist.
void TSClass_Dictionary::TYPES_DefineNumberType(TSClass_DictionaryCodeTypes& types) const {
  auto* params = GetTypeParams();
  for (int i = 0; params && i < params->Count(); ++i) {
    TS_Stavix* o = params->ObjectAt(i);
    if (!o || !o->Is<TSClass_DictionaryTypeParam>()) continue;
    auto* p = static_cast<const TSClass_DictionaryTypeParam*>(o);
    if (p->TypeOption() != kTypeOptionNumber) continue;
    for (TSClass_IDList* l : {types.Types(), types.Transitions(), types.Attributes()})
      if (l) l->AddNotExistingID(p->TypeID());
  }
}

// ---------------------------------------------------------------- signs

TDrawSign TSClass_DictionaryCodeSign::GetDrawSign() const {
  TDrawSign s;
  // A Sign2 of 0 means there is no second sign. MainSignC must equal the number of entries filled:
  // a Sign1 of 65 alone gives the entry {65, 1} and a count of 1, and with a Sign2 both entries
  // carry 3 instead.
  if (Sign2() != 0) {
    s.MainSign[0] = {Sign1(), 3};
    s.MainSign[1] = {Sign2(), 3};
    s.MainSignC = 2;
  } else {
    s.MainSign[0] = {Sign1(), 1};
    s.MainSignC = 1;
  }
  s.BackColor = BackColor();
  s.SignColor = SignColor();
  s.Transparent = Transparent();
  return s;
}

String TSClass_DictionaryCodeSign::SignTableNeeded() const {
  // The language that selects the sign table comes from the enclosing code definition; a sign
  // outside one has no table.
  auto* def = static_cast<const TSClass_DictionaryCodeDef*>(GetParentClass(TSClass_DictionaryCodeDef::StaticClassInfo()));
  if (!def) return String();
  auto& s = DictionarySignServices();
  String table = s.SignTable ? s.SignTable(def->LanguageID()) : String();
  // Both services are optional callbacks, so each is tested before its call. The table name is
  // returned even when there is no loader.
  if (!table.empty() && s.LoadSignLib) s.LoadSignLib(table);
  return table;
}

TSClass_DictionaryCodeDef* TSClass_DictionaryRegistration::SIGN_CalculateSingleSign(StringView code,
                                                                                   StringView dictionaryDesc,
                                                                                   uint16_t languageId,
                                                                                   TDrawSign& createdSign,
                                                                                   bool& topDepthOnly) const {
  // Both outputs are set before the first early return, so a failed search leaves a blank sign and
  // false instead of the caller's old values.
  createdSign = TDrawSign();
  topDepthOnly = false;
  if (code.empty()) return nullptr;
  TSClass_Dictionary* d = GetDictionaryByDescriptor(dictionaryDesc);
  auto* c = d ? d->GetCodes()->SEARCH_SearchCode(code, false) : nullptr;
  if (!c) return nullptr;
  topDepthOnly = c->TranslateOptionTopDepthOnly();
  // A languageId of 0 selects the dictionary's own language. d cannot be null here, because c was
  // found through it.
  const uint16_t language = languageId != 0 ? languageId : d->GetDescription()->LanguageID();
  TSClass_DictionaryCodeDef* def = c->CodeDefs()->FindCodeDef(language);
  // A definition may have no sign, so a non-null result can come with a blank createdSign.
  if (def && def->Sign()) createdSign = def->Sign()->GetDrawSign();
  return def;
}

}  // namespace stavix
