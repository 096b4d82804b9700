/*
 * Keeps the selectors that narrow a query's records and lets callers list, change and loop over
 * them. A missing selector list is treated like an empty one. A loop run takes two steps:
 * GetLOOPSelection expands the first selector's value list into text entries, and SetLOOPSelection
 * loads one entry back into that selector. Collect the entries before setting the first, because
 * setting replaces the selector's macro and parameter.
 */
#include "queries/TS_PreSelection.h"

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StringList.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_PreSelection, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PreSelections, TS_Stavix)

namespace {

constexpr StringView kPreSelLoopKeyword = u"HASLOOP";
constexpr uint16_t kPreSelectionOwnerQueryId = 416;

// One entry of a bracketed loop list: the text between its last apostrophe
// and the apostrophe before it, or the start of the entry when there is
// none; empty without apostrophes.
String PreSelLoopEntryValue(StringView entry) {
  const size_t close = entry.rfind(u'\'');
  if (close == StringView::npos) return String();
  // An apostrophe at position 0 has nothing before it, and close - 1 would wrap round and search
  // the whole entry again. So "'A'" gives A, "A'" also gives A, and "'A" gives an empty text.
  const size_t open = close == 0 ? StringView::npos : entry.rfind(u'\'', close - 1);
  const size_t start = open == StringView::npos ? 0 : open + 1;
  return String(entry.substr(start, close - start));
}

}  // namespace

std::vector<String> ReadLoopValues(StringView expression, size_t from) {
  std::vector<String> values;
  size_t p = from;
  while (p < expression.size() && expression[p] == u' ') ++p;
  if (p >= expression.size()) return values;
  Ext_Str::StringList parts;
  if (expression[p] == u'(') {
    const size_t close = expression.find(u')', p + 1);
    if (close == StringView::npos) return values;
    const StringView inner = expression.substr(p + 1, close - p - 1);
    // A single quoted value may contain commas, so it must not be split: ('Sand, fine') stays one
    // value, while ('A','B') has four apostrophes and is split into A and B.
    if (Ext_Str::CountChar(inner, u'\'') == 2) {
      values.push_back(PreSelLoopEntryValue(inner));
      return values;
    }
    Ext_Str::SplitByChar(inner, u',', parts, true, true);
    // An entry without apostrophes is not skipped but adds an empty value, so the loop still gets
    // a pass for it.
    for (const String& part : parts) values.push_back(PreSelLoopEntryValue(part));
  } else if (expression[p] == u'\'') {
    const size_t close = expression.find(u'\'', p + 1);
    if (close == StringView::npos) return values;
    // Here one pair of apostrophes encloses the whole list, so the parts are taken as they are:
    // 'A,B' gives A and B.
    Ext_Str::SplitByChar(expression.substr(p + 1, close - p - 1), u',', parts, true, true);
    values.assign(parts.begin(), parts.end());
  }
  return values;
}

// ---------------------------------------------------------------- pre-selection

void TSClass_PreSelection::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Selectors>(1, 1);
  InitProperty<TS_PropertyString>(2);
}

String TSClass_PreSelection::GetUserClassName() const {
  const TS_Stavix* owner = ParentStavix;
  // Stepping over the collection lets a pre-selection held in a list and one held directly be
  // judged by the same owner.
  if (owner && owner->Is<TSClass_PreSelections>()) owner = owner->ParentStavix;
  if (!owner || owner->StavixClassRegGUID() != kPreSelectionOwnerQueryId) return GetMessage(3320);
  const String name = SelectionName();
  return name.empty() ? GetMessageInAngles(1042) : name;
}

bool TSClass_PreSelection::HasQVSelectors(TQVSelectorList* list) const {
  const TSClass_Selectors* selectors = Selectors();
  if (!selectors) return false;
  bool found = false;
  for (int i = 0; i < selectors->Count(); ++i) {
    TSClass_Selector* s = selectors->Selector(i);
    if (!s->AllowQuickConfig()) continue;
    found = true;
    if (!list) break;
    list->emplace_back(s->SelectorName(), s);
  }
  return found;
}

bool TSClass_PreSelection::HasChangedQVSelectors(const String& selectorName, const String& value) {
  const TSClass_Selectors* selectors = Selectors();
  if (!selectors) return false;
  // Every value is made first, so that a refused one changes nothing.
  std::vector<std::pair<TSClass_Selector*, String>> changes;
  for (int i = 0; i < selectors->Count(); ++i) {
    TSClass_Selector* s = selectors->Selector(i);
    if (!s->AllowQuickConfig() || !SameText(s->SelectorName(), selectorName) || !s->HasParam()) continue;
    changes.emplace_back(s, TSClass_Selector::RequestParamText(s->ParamType(), value));
  }
  // The conversions that may raise an error are finished by now, so this pass only stores texts
  // already made.
  for (auto& [s, text] : changes) s->SetSelectorDefaultParam(text);
  return !changes.empty();
}

void TSClass_PreSelection::AddSelectorsToList(std::vector<String>& list) const {
  const TSClass_Selectors* selectors = Selectors();
  if (!selectors) return;
  for (int i = 0; i < selectors->Count(); ++i) {
    String e = selectors->Selector(i)->Expression();
    if (!e.empty()) list.push_back(std::move(e));
  }
}

TSClass_Selector* TSClass_PreSelection::GetLOOPSelection(TSClass_StringList& loopList) const {
  const TSClass_Selectors* selectors = Selectors();
  if (!selectors || selectors->Count() == 0) return nullptr;
  TSClass_Selector* first = selectors->Selector(0);
  const String expression = first->Expression();
  // The upper-cased copy serves only to find the keyword in any letter case. Its position is then
  // applied to the original text, which relies on both having the same length; stem and values
  // keep their own case.
  const String upper = Ext_Str::UpperCaseLocale(expression);
  const size_t at = upper.find(kPreSelLoopKeyword);
  if (at == String::npos) return nullptr;
  // The character before the keyword, normally a blank, is cut off because the entry adds its own.
  // "TYPE HASLOOP ('A','B')" has the keyword at 5, so the stem is "TYPE" and the first entry is
  // "TYPE HAS %STRINGPARAM", a tab and A.
  const String stem = expression.substr(0, at > 0 ? at - 1 : 0);
  for (const String& value : ReadLoopValues(expression, at + kPreSelLoopKeyword.size()))
    loopList.AddString(stem + u" HAS %STRINGPARAM\t" + value);
  // The selector is returned even when the list gave no values, so a result other than null does
  // not mean that entries were added.
  return first;
}

void TSClass_PreSelection::SetLOOPSelection(const String& entry) {
  TSClass_Selectors* selectors = Selectors();
  if (!selectors || selectors->Count() == 0) return;
  TSClass_Selector* first = selectors->Selector(0);
  // Only the first tab separates, so a value that itself contains tabs comes back whole.
  const size_t tab = entry.find(u'\t');
  first->SetExpressionMacro(tab == String::npos ? String() : entry.substr(0, tab));
  first->SetSelectorDefaultParam(tab == String::npos ? String() : entry.substr(tab + 1));
}

bool TSClass_PreSelection::HasRelatedSelection(StringView relation) const {
  const TSClass_Selectors* selectors = Selectors();
  if (!selectors) return false;
  for (int i = 0; i < selectors->Count(); ++i) {
    const TSClass_Selector* s = selectors->Selector(i);
    if (s->UndefinedObject() || SameText(s->SelectionObject(), relation)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- collection

void TSClass_PreSelections::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_PreSelection>();
}

String TSClass_PreSelections::GetUserClassName() const { return GetMessage(3322); }

void TSClass_PreSelections::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // PreSelection casts items to this class without a check, so the collection's item class and
  // that cast must change together.
  options.CollectionClass = &TSClass_PreSelection::StaticClassInfo();
}

TSClass_PreSelection* TSClass_PreSelections::AddPreSelection() {
  return static_cast<TSClass_PreSelection*>(AddClassToCollection(TSClass_PreSelection::StaticClassInfo()));
}

}  // namespace stavix
