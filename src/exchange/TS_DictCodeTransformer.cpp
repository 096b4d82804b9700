/*
 * Maps codes from one field to another through nested lists: transformers hold dictionaries,
 * dictionaries hold items, and an item pairs an input code with an output code and, if wanted, an
 * alternative field and a flag. Lookups walk these lists from the front and stop at the first
 * match, so list order decides between duplicates. Codes are compared exactly, table names through
 * SameText. Collections hand out entries by index and may yield null, which the loops skip. The
 * classes are registered once by the function at the end.
 */
#include "exchange/TS_DictCodeTransformer.h"

#include <algorithm>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"

namespace stavix {

using namespace Ext_Str;

namespace {
// Gives every typed Item() below the same contract: null for an index out of range, for an empty
// slot, and for an object that As<T>() does not yield as a T. That is why the loops test each
// result even though they stay below Count().
template <class T>
T* ItemAt(const TS_Stavix& list, int index) {
  // Tested before ObjectAt is called, so -1 and Count() itself both give null.
  if (index < 0 || index >= list.Count()) return nullptr;
  TS_Stavix* item = list.ObjectAt(index);
  return item ? item->As<T>() : nullptr;
}
}  // namespace

// Shared by the four collection classes. They call the inherited version first and this
// afterwards, so the values set here win. Only the address of itemClass is stored, so it has to
// outlive the options; the callers pass static class infos.
void SetTransformCollectionOptions(TCollectionOptions& options, const TS_ClassInfo& itemClass) {
  options.CollectionClass = &itemClass;
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

// ------------------------------------------------------------------ item

STAVIX_IMPLEMENT_CLASS(TSClass_DictCodeTransformItem, TS_Stavix)

void TSClass_DictCodeTransformItem::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyByte>(4);
}

// Shown as "A --> B" for input A and output B. Without an input code the message text is shown,
// even if an output code is set.
String TSClass_DictCodeTransformItem::GetUserClassName() const {
  if (InputCode().empty()) return GetMessage(1778);
  return InputCode() + u" --> " + OutputCode();
}

// ------------------------------------------------------------------ items

STAVIX_IMPLEMENT_CLASS(TSClass_DictCodeTransformItems, TS_Stavix)

void TSClass_DictCodeTransformItems::InitProperties() {
  inherited::InitProperties();
  // The item type here has to agree with the class info given in GetCollectionClassInfo and with
  // the casts in Item and AddItem.
  LoadClassCollection<TSClass_DictCodeTransformItem>();
}

void TSClass_DictCodeTransformItems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetTransformCollectionOptions(options, TSClass_DictCodeTransformItem::StaticClassInfo());
}

String TSClass_DictCodeTransformItems::GetUserClassName() const { return GetMessage(3998); }

TSClass_DictCodeTransformItem* TSClass_DictCodeTransformItems::Item(int index) const {
  return ItemAt<TSClass_DictCodeTransformItem>(*this, index);
}

// The static_cast has no check at run time: it relies on the class info passed in the call, so
// both types must be changed together.
TSClass_DictCodeTransformItem* TSClass_DictCodeTransformItems::AddItem() {
  return static_cast<TSClass_DictCodeTransformItem*>(
      AddClassToCollection(TSClass_DictCodeTransformItem::StaticClassInfo()));
}

// Appends to the present items without clearing them or looking for duplicates. A line repeating
// an input code does add an item, but the lookups keep finding the earlier one. An empty line also
// adds an item, with empty codes.
void TSClass_DictCodeTransformItems::AddFromCsv(const StringList& csvList) {
  for (const String& line : csvList) {
    StringList fields;
    SplitByChar(line, u';', fields, false, false);
    // Short lines are padded so that the four accesses below are valid: "A;B" gets an empty third
    // and fourth field. The max keeps longer lines from being cut; their extra fields are not
    // read.
    fields.resize(std::max<size_t>(fields.size(), 4));
    TSClass_DictCodeTransformItem* item = AddItem();
    // Input codes are matched exactly later, so blanks around them would prevent a hit. The output
    // code is taken as split.
    item->SetInputCode(Trim(fields[0]));
    item->SetOutputCode(fields[1]);
    item->SetAlternativField(fields[2]);
    // The flag is read only along with an alternative field; otherwise the item keeps its initial
    // flag. Just the exact text "1" sets it, other texts clear it.
    if (!fields[2].empty()) item->SetUseDescriptionTag(fields[3] == u"1");
  }
}

// Counterpart of AddFromCsv, with four fields per item, such as "A;B;F;1" or "A;B;;0". Fields are
// joined without quoting, so they must not contain a semicolon themselves. Unlike the import, this
// replaces the content of the list.
void TSClass_DictCodeTransformItems::SetToCsv(StringList& csvList) const {
  csvList.clear();
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_DictCodeTransformItem* item = Item(i))
      csvList.push_back(item->InputCode() + u";" + item->OutputCode() + u";" + item->AlternativField() + u";" +
                        (item->UseDescriptionTag() ? u"1" : u"0"));
}

// ------------------------------------------------------------------ dictionary

STAVIX_IMPLEMENT_CLASS(TSClass_DictCodeTransformDictionary, TS_Stavix)

void TSClass_DictCodeTransformDictionary::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  // The nested item list read by the lookups; they treat a missing list like an empty one.
  InitStavixClass<TSClass_DictCodeTransformItems>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyString>(7);
  InitProperty<TS_PropertyByte>(8);
  InitProperty<TS_PropertyString>(9);
}

String TSClass_DictCodeTransformDictionary::GetUserClassName() const {
  return InputFieldName().empty() ? GetMessage(5832) : InputFieldName();
}

// An empty result means no match, but also a match whose output code is empty; the caller cannot
// tell them apart. TranformCode differs here: it passes an unmatched code through unchanged.
String TSClass_DictCodeTransformDictionary::ConvertCode(const String& code) const {
  const TSClass_DictCodeTransformItems* items = DictCodeTransformItems();
  for (int i = 0; items && i < items->Count(); ++i)
    if (const TSClass_DictCodeTransformItem* item = items->Item(i); item && item->InputCode() == code)
      return item->OutputCode();
  return String();
}

// Applies just one item, the first whose input code occurs anywhere in the text, but to all its
// occurrences. With items a to x and b to y, "a b a" becomes "x b x". A longer code therefore has
// to stand before a shorter one it contains. Without a hit the result is empty, not the text.
String TSClass_DictCodeTransformDictionary::ConvertCodeParts(const String& text) const {
  const TSClass_DictCodeTransformItems* items = DictCodeTransformItems();
  for (int i = 0; items && i < items->Count(); ++i) {
    const TSClass_DictCodeTransformItem* item = items->Item(i);
    if (!item) continue;
    const String input = item->InputCode();
    // An empty input code would be found in every text and end the search there, so it is passed
    // over.
    if (!input.empty() && text.find(input) != String::npos) return ReplaceAll(text, input, item->OutputCode());
  }
  return String();
}

// Both lists run in parallel: the same index in each belongs to the same item. Empty slots are
// skipped in both, so an index here need not equal the index in the collection.
void TSClass_DictCodeTransformDictionary::GetLists(StringList& sourceList, StringList& destList) const {
  sourceList.clear();
  destList.clear();
  const TSClass_DictCodeTransformItems* items = DictCodeTransformItems();
  for (int i = 0; items && i < items->Count(); ++i)
    if (const TSClass_DictCodeTransformItem* item = items->Item(i)) {
      sourceList.push_back(item->InputCode());
      destList.push_back(item->OutputCode());
    }
}

// Does not check for an existing inputCode; a second item with the same one stays hidden behind
// the first in the lookups. Alternative field and flag keep their initial values.
TSClass_DictCodeTransformItem* TSClass_DictCodeTransformDictionary::AddSimpleTransformItem(const String& inputCode,
                                                                                          const String& outputCode) {
  TSClass_DictCodeTransformItem* item = DictCodeTransformItems()->AddItem();
  item->SetInputCode(inputCode);
  item->SetOutputCode(outputCode);
  return item;
}

// ------------------------------------------------------------------ dictionaries

STAVIX_IMPLEMENT_CLASS(TSClass_DictCodeTransformDictionaries, TS_Stavix)

void TSClass_DictCodeTransformDictionaries::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DictCodeTransformDictionary>();
}

void TSClass_DictCodeTransformDictionaries::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetTransformCollectionOptions(options, TSClass_DictCodeTransformDictionary::StaticClassInfo());
}

String TSClass_DictCodeTransformDictionaries::GetUserClassName() const { return GetMessage(1119); }

TSClass_DictCodeTransformDictionary* TSClass_DictCodeTransformDictionaries::Item(int index) const {
  return ItemAt<TSClass_DictCodeTransformDictionary>(*this, index);
}

TSClass_DictCodeTransformDictionary* TSClass_DictCodeTransformDictionaries::AddDictionary() {
  return static_cast<TSClass_DictCodeTransformDictionary*>(
      AddClassToCollection(TSClass_DictCodeTransformDictionary::StaticClassInfo()));
}

// The name is compared with the input table name of the dictionaries, as in
// DestinationSrcFieldList.
bool TSClass_DictCodeTransformDictionaries::HasDestination(const String& name) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_DictCodeTransformDictionary* d = Item(i); d && SameText(d->InputTableName(), name)) return true;
  return false;
}

// Keeps collection order and repeats a field that occurs in several matching dictionaries.
void TSClass_DictCodeTransformDictionaries::DestinationSrcFieldList(const String& name, StringList& list) const {
  list.clear();
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_DictCodeTransformDictionary* d = Item(i); d && SameText(d->InputTableName(), name))
      list.push_back(d->InputFieldName());
}

// Builds "source|table" pairs from the part of the field name before its first dot: field "T1.F"
// with table "T2" gives "T1|T2". Fields without a dot name no source table and are left out.
void TSClass_DictCodeTransformDictionaries::GetSourceTabList(StringList& list) const {
  list.clear();
  for (int i = 0; i < Count(); ++i) {
    const TSClass_DictCodeTransformDictionary* d = Item(i);
    if (!d) continue;
    const String field = d->InputFieldName();
    const size_t dot = field.find(u'.');
    if (dot == String::npos) continue;
    const String line = field.substr(0, dot) + u"|" + d->InputTableName();
    // A linear search instead of a sorted set keeps the order of first appearance. The comparison
    // is exact, so spellings differing in case stay separate lines.
    if (std::find(list.begin(), list.end(), line) == list.end()) list.push_back(line);
  }
}

// ------------------------------------------------------------------ transformer

STAVIX_IMPLEMENT_CLASS(TSClass_DictCodeTransformer, TS_Stavix)

void TSClass_DictCodeTransformer::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DictCodeTransformDictionaries>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
}

String TSClass_DictCodeTransformer::GetUserClassName() const {
  return Name().empty() ? GetMessage(3997) : Name();
}

// Starts from the input code as result, so a code without a match comes back unchanged. For an
// empty inputCode only outputCode is written; alternativField and useTag keep what the caller had
// in them.
void TSClass_DictCodeTransformer::TranformCode(const String& dictName, const String& inputCode, bool& useTag,
                                               String& alternativField, String& outputCode) const {
  outputCode = inputCode;
  if (inputCode.empty()) return;
  alternativField.clear();
  useTag = false;
  const TSClass_DictCodeTransformDictionaries* dicts = DictCodeTransformDictionaries();
  for (int d = 0; dicts && d < dicts->Count(); ++d) {
    const TSClass_DictCodeTransformDictionary* dict = dicts->Item(d);
    // The field name must match exactly here, while GetDictionary uses SameText, and the table
    // name plays no part. If several dictionaries share the field name, a miss in one leads on to
    // the next.
    if (!dict || dict->InputFieldName() != dictName) continue;
    const TSClass_DictCodeTransformItems* items = dict->DictCodeTransformItems();
    for (int i = 0; items && i < items->Count(); ++i) {
      const TSClass_DictCodeTransformItem* item = items->Item(i);
      if (!item || item->InputCode() != inputCode) continue;
      outputCode = item->OutputCode();
      // useTag qualifies the alternative field, so an item without such a field reports false
      // whatever its own flag says.
      if (!item->AlternativField().empty()) {
        alternativField = item->AlternativField();
        useTag = item->UseDescriptionTag();
      }
      return;
    }
  }
}

// For callers needing only the code: an alternative field of the matched item is dropped without
// notice.
String TSClass_DictCodeTransformer::TranformCode(const String& dictName, const String& inputCode) const {
  bool tag = false;
  String alternative, output;
  TranformCode(dictName, inputCode, tag, alternative, output);
  return output;
}

// All three names have to match. The result is the entry in the collection itself, not a copy, so
// changes to it alter the transformer; null means there is none.
TSClass_DictCodeTransformDictionary* TSClass_DictCodeTransformer::GetDictionary(const String& inputField,
                                                                                const String& outputField,
                                                                                const String& tableName) const {
  const TSClass_DictCodeTransformDictionaries* dicts = DictCodeTransformDictionaries();
  for (int d = 0; dicts && d < dicts->Count(); ++d)
    if (TSClass_DictCodeTransformDictionary* dict = dicts->Item(d);
        dict && SameText(dict->InputTableName(), tableName) && SameText(dict->InputFieldName(), inputField) &&
        SameText(dict->OutputFieldName(), outputField))
      return dict;
  return nullptr;
}

// ------------------------------------------------------------------ transformers

STAVIX_IMPLEMENT_CLASS(TSClass_DictCodeTransformers, TS_Stavix)

void TSClass_DictCodeTransformers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DictCodeTransformer>();
}

void TSClass_DictCodeTransformers::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetTransformCollectionOptions(options, TSClass_DictCodeTransformer::StaticClassInfo());
}

String TSClass_DictCodeTransformers::GetUserClassName() const { return GetMessage(6111); }

TSClass_DictCodeTransformer* TSClass_DictCodeTransformers::Item(int index) const {
  return ItemAt<TSClass_DictCodeTransformer>(*this, index);
}

TSClass_DictCodeTransformer* TSClass_DictCodeTransformers::AddTransformer() {
  return static_cast<TSClass_DictCodeTransformer*>(AddClassToCollection(TSClass_DictCodeTransformer::StaticClassInfo()));
}

// With several transformers for one destination table the first in the list is returned, and null
// if there is none.
TSClass_DictCodeTransformer* TSClass_DictCodeTransformers::GetDictTransformer(const String& destTable) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_DictCodeTransformer* t = Item(i); t && SameText(t->DstTabName(), destTable)) return t;
  return nullptr;
}

// ------------------------------------------------------------------ plain entries

STAVIX_IMPLEMENT_CLASS(TSClass_DictSimpleEntry, TS_Stavix)

void TSClass_DictSimpleEntry::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 3; ++i) InitProperty<TS_PropertyString>(i);
}

STAVIX_IMPLEMENT_CLASS(TSClass_DictSimpleEntrys, TS_Stavix)

void TSClass_DictSimpleEntrys::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DictSimpleEntry>();
}

void TSClass_DictSimpleEntrys::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetTransformCollectionOptions(options, TSClass_DictSimpleEntry::StaticClassInfo());
}

// May be called repeatedly and from several threads: call_once registers the classes a single time
// and lets concurrent callers wait until that is done. If a registration throws, the next call
// tries again from the start. A class added to this unit needs its own line here.
void AddDictCodeTransformerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_DictCodeTransformItem::StaticClassInfo());
    AddImplementedClass(TSClass_DictCodeTransformItems::StaticClassInfo());
    AddImplementedClass(TSClass_DictCodeTransformDictionary::StaticClassInfo());
    AddImplementedClass(TSClass_DictCodeTransformDictionaries::StaticClassInfo());
    AddImplementedClass(TSClass_DictCodeTransformer::StaticClassInfo());
    AddImplementedClass(TSClass_DictCodeTransformers::StaticClassInfo());
    AddImplementedClass(TSClass_DictSimpleEntry::StaticClassInfo());
    AddImplementedClass(TSClass_DictSimpleEntrys::StaticClassInfo());
  });
}

}  // namespace stavix
