/*
 * Keeps translations of codes as input and output pairs and applies them to single codes or to
 * whole texts. A transformer owns dictionaries, a dictionary owns an item list, and each item
 * holds one pair; GetDictionary picks the dictionary, whose methods then work on its items.
 * Searches walk the list in order and stop at the first match, so item order is part of the data.
 * The alternative translations are derived: SetDefaults works them out from items that share an
 * input, and ConvertCode hands out what is stored.
 */
#include "exchange/TS_SvzCodeTransformer.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/EXT_RegExSearch.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "exchange/TS_DictCodeTransformer.h"

namespace stavix {

using namespace Ext_Str;

namespace {
// An index outside 0 to Count() - 1 and an empty slot both give null. The Item methods pass this
// on, which is why the loops below test each item before using it.
template <class T>
T* SvzItemAt(const TS_Stavix& list, int index) {
  if (index < 0 || index >= list.Count()) return nullptr;
  TS_Stavix* item = list.ObjectAt(index);
  return item ? item->As<T>() : nullptr;
}

// The text without one pair of enclosing quote characters.
String WithoutEnclosing(const String& text, char16_t quote) {
  // A single quote character is its own front and back, so the length test keeps it as it is. The
  // text 'abc' gives abc, and '' gives the empty text.
  if (text.size() >= 2 && text.front() == quote && text.back() == quote) return text.substr(1, text.size() - 2);
  return text;
}
}  // namespace

// ------------------------------------------------------------------ item

STAVIX_IMPLEMENT_CLASS(TSClass_SvzCodeTransformItem, TS_Stavix)

void TSClass_SvzCodeTransformItem::InitProperties() {
  inherited::InitProperties();
  // The accessors address the values by these numbers, so a slot and its accessor must change
  // together.
  for (uint8_t i = 1; i <= 5; ++i) InitProperty<TS_PropertyString>(i);
}

String TSClass_SvzCodeTransformItem::GetUserClassName() const {
  if (InputCode().empty()) return GetMessage(1778);
  return InputCode() + u" --> " + OutputCode();
}

// ------------------------------------------------------------------ items

STAVIX_IMPLEMENT_CLASS(TSClass_SvzCodeTransformItems, TS_Stavix)

void TSClass_SvzCodeTransformItems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SvzCodeTransformItem>();
}

void TSClass_SvzCodeTransformItems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetTransformCollectionOptions(options, TSClass_SvzCodeTransformItem::StaticClassInfo());
}

String TSClass_SvzCodeTransformItems::GetUserClassName() const { return GetMessage(3998); }

TSClass_SvzCodeTransformItem* TSClass_SvzCodeTransformItems::Item(int index) const {
  return SvzItemAt<TSClass_SvzCodeTransformItem>(*this, index);
}

// Appends without looking for an equal input. Duplicates are allowed: lookups return the first
// one, and SetDefaults lists the outputs of the others as its alternatives. The cast relies on the
// class info passed in the same statement.
TSClass_SvzCodeTransformItem* TSClass_SvzCodeTransformItems::AddItem(const String& inputCode,
                                                                     const String& outputCode) {
  auto* item = static_cast<TSClass_SvzCodeTransformItem*>(
      AddClassToCollection(TSClass_SvzCodeTransformItem::StaticClassInfo()));
  item->SetInputCode(inputCode);
  item->SetOutputCode(outputCode);
  return item;
}

// Appends to the items already present, whereas SetToCsv clears its target list first.
// Alternatives are not derived here; that takes a SetDefaults of the dictionary.
void TSClass_SvzCodeTransformItems::AddFromCsv(const StringList& csvList, bool firstItemQuota) {
  for (const String& line : csvList) {
    if (line.find(u'§') == String::npos) continue;
    StringList fields;
    SplitByChar(line, u'§', fields, false, false);
    // Makes indexes 0 to 2 valid whatever the split returned: "A§B" gets an empty third field, the
    // remarks. Fields after the third are kept by the max but not read.
    fields.resize(std::max<size_t>(fields.size(), 3));
    const String input = Trim(fields[0]);
    // Compared before the apostrophes are added, so "abc§abc" is skipped with firstItemQuota too.
    // An empty input does not skip the line.
    if (fields[1].empty() || input == fields[1]) continue;
    String code = input;
    // abc becomes 'abc', while a code that begins with an apostrophe stays as it is, whatever its
    // end. The empty test has to come first, because front() on an empty string is undefined; an
    // empty code becomes ''.
    if (firstItemQuota && (code.empty() || code.front() != u'\'')) code = u"'" + code + u"'";
    AddItem(code, fields[1])->SetRemarks(fields[2]);
  }
}

// Writes the inputs as stored, including apostrophes added by AddFromCsv. The alternative field
// and translation are left out.
void TSClass_SvzCodeTransformItems::SetToCsv(StringList& csvList) const {
  csvList.clear();
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SvzCodeTransformItem* item = Item(i))
      csvList.push_back(item->InputCode() + u"§" + item->OutputCode() + u"§" + item->Remarks());
}

// Collects by the beginning of the output, case-sensitive: "K" finds outputs "K" and "KF". An
// empty destClass matches every item. An input occurs once per matching item, in list order.
void TSClass_SvzCodeTransformItems::GetListForDestinationClass(const String& destClass, StringList& list) const {
  list.clear();
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SvzCodeTransformItem* item = Item(i); item && item->OutputCode().starts_with(destClass))
      list.push_back(item->InputCode());
}

// Linear search with an exact, case-sensitive comparison. With A to X before A to Y, the item for
// X is returned.
TSClass_SvzCodeTransformItem* TSClass_SvzCodeTransformItems::FindTransformItem(const String& code) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SvzCodeTransformItem* item = Item(i); item && item->InputCode() == code) return item;
  return nullptr;
}

// An empty result may also come from an item whose output is empty; HasTransformation tells the
// two cases apart.
String TSClass_SvzCodeTransformItems::ConvertCode(const String& code, String& alternative) const {
  const TSClass_SvzCodeTransformItem* item = FindTransformItem(code);
  if (!item) return String();
  alternative = item->AlternativTranslation();
  return item->OutputCode();
}

// ------------------------------------------------------------------ dictionary

STAVIX_IMPLEMENT_CLASS(TSClass_SvzCodeTransformDictionary, TS_Stavix)

void TSClass_SvzCodeTransformDictionary::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_SvzCodeTransformItems>(3, 1);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyString>(5);
}

// With the items A to X, A to Y and A to Z, the first gets "Y,Z", the second "X,Z" and the third
// "X,Y". Run it again after items were added or changed, since the adding methods do not.
void TSClass_SvzCodeTransformDictionary::SetDefaults() {
  inherited::SetDefaults();
  TSClass_SvzCodeTransformItems* items = SvzCodeTransformItems();
  if (!items) return;
  // The other outputs of the same input code. Items are grouped by input
  // first, so that a long list costs one pass per group, not per pair.
  std::unordered_map<String, std::vector<TSClass_SvzCodeTransformItem*>> byInput;
  // The groups keep list order, which fixes the order of the alternatives. The pointers are
  // borrowed and hold because no item is added or removed in this method.
  for (int i = 0; i < items->Count(); ++i)
    if (TSClass_SvzCodeTransformItem* item = items->Item(i)) byInput[item->InputCode()].push_back(item);
  for (int i = 0; i < items->Count(); ++i) {
    TSClass_SvzCodeTransformItem* item = items->Item(i);
    if (!item) continue;
    String alternatives;
    const String output = item->OutputCode();
    // The first pass entered every input, so this lookup finds a group that exists and holds at
    // least the item itself.
    for (const TSClass_SvzCodeTransformItem* other : byInput[item->InputCode()]) {
      if (other == item || other->OutputCode() == output) continue;
      if (!alternatives.empty()) alternatives += u',';
      alternatives += other->OutputCode();
    }
    // Written also when empty, so that an alternative from an earlier run disappears once its item
    // is gone.
    item->SetAlternativTranslation(alternatives);
  }
}

String TSClass_SvzCodeTransformDictionary::GetUserClassName() const {
  if (InputFieldName().empty()) return GetMessage(5832);
  return DictionaryName() + u" : " + InputFieldName();
}

// Without an item list the result is empty and alternative keeps its value, the same as for an
// unknown code.
String TSClass_SvzCodeTransformDictionary::ConvertCode(const String& code, String& alternative) const {
  const TSClass_SvzCodeTransformItems* items = SvzCodeTransformItems();
  return items ? items->ConvertCode(code, alternative) : String();
}

TSClass_SvzCodeTransformItem* TSClass_SvzCodeTransformDictionary::FindTransformItem(const String& code) const {
  const TSClass_SvzCodeTransformItems* items = SvzCodeTransformItems();
  return items ? items->FindTransformItem(code) : nullptr;
}

// Cleared here as well, because without an item list the call below does not happen and the
// caller's old entries would stay.
void TSClass_SvzCodeTransformDictionary::GetListForDestinationClass(const String& destClass, StringList& list) const {
  list.clear();
  if (const TSClass_SvzCodeTransformItems* items = SvzCodeTransformItems())
    items->GetListForDestinationClass(destClass, list);
}

// Only the first item found is applied: with a to x before b to y, "aba" gives "xbx". A short
// input placed before a longer one that contains it therefore wins.
String TSClass_SvzCodeTransformDictionary::ConvertCodeParts(const String& code) const {
  const TSClass_SvzCodeTransformItems* items = SvzCodeTransformItems();
  for (int i = 0; items && i < items->Count(); ++i) {
    const TSClass_SvzCodeTransformItem* item = items->Item(i);
    if (!item) continue;
    const String input = item->InputCode();
    // An empty input has to be excluded, because find reports it at position 0 of every text and
    // the search would end at that item.
    if (!input.empty() && code.find(input) != String::npos) return ReplaceAll(code, input, item->OutputCode());
  }
  return String();
}

// The two lists run in parallel: an entry of srcList belongs to the entry of dstList at the same
// index. Both are filled in the same branch, so a skipped empty slot cannot shift them.
void TSClass_SvzCodeTransformDictionary::GetLists(StringList& srcList, StringList& dstList) const {
  srcList.clear();
  dstList.clear();
  const TSClass_SvzCodeTransformItems* items = SvzCodeTransformItems();
  for (int i = 0; items && i < items->Count(); ++i)
    if (const TSClass_SvzCodeTransformItem* item = items->Item(i)) {
      srcList.push_back(item->InputCode());
      dstList.push_back(item->OutputCode());
    }
}

// Each item works on the text the items before it left: with a to b followed by b to c, "a" ends
// as "c". actionList is not cleared, so one list can collect the actions of several calls.
String TSClass_SvzCodeTransformDictionary::ReplacePhrase(const String& inpString, StringList& actionList) const {
  String text = inpString;
  const TSClass_SvzCodeTransformItems* items = SvzCodeTransformItems();
  for (int i = 0; items && i < items->Count(); ++i) {
    const TSClass_SvzCodeTransformItem* item = items->Item(i);
    if (!item) continue;
    const String input = item->InputCode();
    const String output = item->OutputCode();
    // The prefix is three characters long, and substr(3) leaves the bare expression. Such an item
    // never reaches the plain and quoted steps below.
    if (input.starts_with(u"RE:")) {
      std::vector<TRegExReplacement> done;
      try {
        text = ReplaceAllMatches(text, input.substr(3), output, &done);
      } catch (const ERegularExpressionError& e) {
        // Raised again with the same type, so that handlers still match while the text names the
        // item at fault. Entries of earlier items remain in actionList.
        throw ERegularExpressionError("The phrase item \"" + ToUtf8(input) + "\" failed: " + e.what());
      }
      for (const TRegExReplacement& r : done)
        actionList.push_back(r.Matched + u"|" + r.Replacement + u" (" + input + u")");
      continue;
    }
    // An empty phrase would be found in every text.
    if (input.empty()) continue;
    if (text.find(input) != String::npos) {
      // Deleting a phrase leaves separators behind, which are tidied in the whole text. The order
      // counts: "a,(x),b" without x is "a,(),b", then "a,,b" once the brackets are gone, then
      // "a,b".
      if (output == u"->") {
        text = ReplaceAll(text, input, u"");
        text = ReplaceAll(text, u"()", u"");
        text = ReplaceAll(text, u",,", u",");
        text = ReplaceAll(text, u";,", u",");
        text = ReplaceAll(text, u"(,", u",");
      } else {
        text = ReplaceAll(text, input, output);
      }
      // One entry covers all occurrences of a plain phrase, while an expression adds one for each
      // recorded match.
      actionList.push_back(input + u"|" + output);
    }
    // Apostrophes are taken off first, then double quotes, so the input 'abc' also searches for
    // '(abc)'. The plain step cannot find that form, because there the brackets stand between the
    // apostrophes and the word.
    const String quoted = u"'(" + WithoutEnclosing(WithoutEnclosing(input, u'\''), u'"') + u")'";
    if (text.find(quoted) != String::npos) {
      text = ReplaceAll(text, quoted, output);
      actionList.push_back(quoted + u"|" + output);
    }
  }
  return text;
}

// ------------------------------------------------------------------ dictionaries

STAVIX_IMPLEMENT_CLASS(TSClass_SvzCodeTransformDictionaries, TS_Stavix)

void TSClass_SvzCodeTransformDictionaries::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SvzCodeTransformDictionary>();
}

void TSClass_SvzCodeTransformDictionaries::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetTransformCollectionOptions(options, TSClass_SvzCodeTransformDictionary::StaticClassInfo());
}

String TSClass_SvzCodeTransformDictionaries::GetUserClassName() const { return GetMessage(1119); }

TSClass_SvzCodeTransformDictionary* TSClass_SvzCodeTransformDictionaries::Item(int index) const {
  return SvzItemAt<TSClass_SvzCodeTransformDictionary>(*this, index);
}

// The name comes first here but last in GetDictionary; all three are strings, so the compiler does
// not notice a mix-up. Equal dictionaries are not merged.
TSClass_SvzCodeTransformDictionary* TSClass_SvzCodeTransformDictionaries::AddDictionary(const String& dictName,
                                                                                        const String& typeIn,
                                                                                        const String& typeOut) {
  auto* d = static_cast<TSClass_SvzCodeTransformDictionary*>(
      AddClassToCollection(TSClass_SvzCodeTransformDictionary::StaticClassInfo()));
  d->SetDictionaryName(dictName);
  d->SetInputFieldName(typeIn);
  d->SetOutputFieldName(typeOut);
  return d;
}

// ------------------------------------------------------------------ transformer

STAVIX_IMPLEMENT_CLASS(TSClass_SvzCodeTransformer, TS_Stavix)

void TSClass_SvzCodeTransformer::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SvzCodeTransformDictionaries>(1, 1);
}

String TSClass_SvzCodeTransformer::GetUserClassName() const { return GetMessage(6094); }

// The first dictionary that matches in all three is returned, so a later one with the same names
// is not reached through this method.
TSClass_SvzCodeTransformDictionary* TSClass_SvzCodeTransformer::GetDictionary(const String& typeIn,
                                                                              const String& typeOut,
                                                                              const String& tabName) const {
  const TSClass_SvzCodeTransformDictionaries* dicts = SvzCodeTransformDictionaries();
  for (int i = 0; dicts && i < dicts->Count(); ++i)
    if (TSClass_SvzCodeTransformDictionary* d = dicts->Item(i);
        d && SameText(d->DictionaryName(), tabName) && SameText(d->InputFieldName(), typeIn) &&
        SameText(d->OutputFieldName(), typeOut))
      return d;
  return nullptr;
}

// The file is read into a temporary root that ends with this method, and its contents are copied
// over. The source's input table name becomes the dictionary name. Importing the same file twice
// adds its dictionaries twice.
void TSClass_SvzCodeTransformer::ImportDictCodeTransformer(const String& fileName) {
  StavixPtr<TSClass_DictCodeTransformer> source = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
  // Reading comes before any copying, so a load that raises leaves this transformer unchanged.
  source->LoadStavixClassFromFile(ToUtf8(fileName), true);
  const TSClass_DictCodeTransformDictionaries* from = source->DictCodeTransformDictionaries();
  TSClass_SvzCodeTransformDictionaries* to = SvzCodeTransformDictionaries();
  for (int i = 0; from && to && i < from->Count(); ++i) {
    const TSClass_DictCodeTransformDictionary* src = from->Item(i);
    if (!src) continue;
    TSClass_SvzCodeTransformDictionary* dst =
        to->AddDictionary(src->InputTableName(), src->InputFieldName(), src->OutputFieldName());
    dst->SetRemarks(src->Remarks());
    const TSClass_DictCodeTransformItems* items = src->DictCodeTransformItems();
    // The two codes go over; the alternatives are left to SetDefaults of the new dictionary.
    for (int k = 0; items && k < items->Count(); ++k)
      if (const TSClass_DictCodeTransformItem* item = items->Item(k))
        dst->SvzCodeTransformItems()->AddItem(item->InputCode(), item->OutputCode());
  }
}

void AddSvzCodeTransformerClasses() {
  static std::once_flag once;
  // Registers once even when several threads call at the same time; the others wait until the
  // first has finished.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_SvzCodeTransformItem::StaticClassInfo());
    AddImplementedClass(TSClass_SvzCodeTransformItems::StaticClassInfo());
    AddImplementedClass(TSClass_SvzCodeTransformDictionary::StaticClassInfo());
    AddImplementedClass(TSClass_SvzCodeTransformDictionaries::StaticClassInfo());
    AddImplementedClass(TSClass_SvzCodeTransformer::StaticClassInfo());
  });
}

}  // namespace stavix
