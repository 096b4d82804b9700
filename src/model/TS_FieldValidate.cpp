/*
 * Sets up the typed properties of a field's validation settings and translates between the long
 * text and the code of a dictionary entry. Both translations read one list of text and code pairs,
 * which SetDictionaryLongItems fills and which stays sorted by text. The list is not one of the
 * numbered properties, so copying and resetting treat it separately.
 */
#include "model/TS_FieldValidate.h"

#include <algorithm>

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FieldValidate, TS_Stavix)

void TSClass_FieldValidate::InitProperties() {
  inherited::InitProperties();
  // Numbers 1 to 18 each get one type: 2, 3 and 10 are integers, 14 is a string and the rest are
  // bytes.
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyInt32>(3);
  for (uint8_t i = 4; i <= 9; ++i) InitProperty<TS_PropertyByte>(i);
  InitProperty<TS_PropertyInt32>(10);
  for (uint8_t i = 11; i <= 13; ++i) InitProperty<TS_PropertyByte>(i);
  InitProperty<TS_PropertyString>(14);
  for (uint8_t i = 15; i <= 18; ++i) InitProperty<TS_PropertyByte>(i);
}

void TSClass_FieldValidate::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // A source of another class leaves the present list untouched.
  if (auto* s = dynamic_cast<const TSClass_FieldValidate*>(source)) DictionaryLongItems = s->DictionaryLongItems;
}

void TSClass_FieldValidate::ResetSettings() {
  ResetProperties();
  DictionaryLongItems.Clear();
}

bool TSClass_FieldValidate::IsCxDateValidation() const {
  const TVAL_VType t = ValidateType();
  return t == TVAL_VType::VPxDate || t == TVAL_VType::VPxDateTime || t == TVAL_VType::VPxTime;
}

String TSClass_FieldValidate::ValidateMask() const {
  const String picture = ValidatePicture();
  // Without a semicolon find returns npos and substr keeps the whole text; "00.00;1;_" gives
  // "00.00".
  return picture.substr(0, picture.find(u';'));
}

void TSClass_FieldValidate::SetDictionaryLongItems(const std::vector<std::pair<String, TS_Stavix*>>& items) {
  DictionaryLongItems.Clear();
  for (const auto& [text, code] : items) DictionaryLongItems.Add(text, code);
}

namespace {

// Registry id of the dictionary code class (the dictionaries area builds it).
constexpr uint16_t kDictionaryCodeClassId = 736;

bool IsDictionaryCodeObject(const TS_Stavix* o) { return o && o->IsClassType(kDictionaryCodeClassId); }

}  // namespace

String TSClass_FieldValidate::GetDictionaryCodeString(const String& longString) const {
  const int i = DictionaryLongItems.IndexOf(longString);
  // An unknown text, or an entry without a dictionary code object, comes back unchanged.
  if (i < 0 || !IsDictionaryCodeObject(DictionaryLongItems[i].Code)) return longString;
  return DictionaryLongItems[i].Code->GetPVString(1);
}

String TSClass_FieldValidate::GetDictionaryLongString(const String& codeString) const {
  // The list is sorted by text, not by code, so this has to scan; the first match in text order
  // wins.
  for (const auto& item : DictionaryLongItems)
    if (IsDictionaryCodeObject(item.Code) && SameText(item.Code->GetPVString(1), codeString)) return item.Text;
  return codeString;
}

// ----------------------------------------------------------------------------- long texts

void TDictionaryLongItems::Add(const String& text, TS_Stavix* code) {
  auto it = std::lower_bound(items_.begin(), items_.end(), text,
                             [](const Item& item, const String& t) { return item.Text < t; });
  // A text already present keeps its first code. Otherwise the insert position preserves the order
  // that the binary search in IndexOf relies on: "B" goes between "A" and "C".
  if (it != items_.end() && it->Text == text) return;
  items_.insert(it, Item{text, code});
}

int TDictionaryLongItems::IndexOf(StringView text) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), text,
                             [](const Item& item, StringView t) { return StringView(item.Text) < t; });
  // lower_bound may stop at a greater text, hence the equality test.
  return it != items_.end() && it->Text == text ? int(it - items_.begin()) : -1;
}

std::vector<String> TDictionaryLongItems::Texts() const {
  std::vector<String> texts;
  texts.reserve(items_.size());
  for (const Item& item : items_) texts.push_back(item.Text);
  return texts;
}

}  // namespace stavix
