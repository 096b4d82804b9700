/*
 * Keeps 32-bit ids as property items of a persistent object and converts them to and from text.
 * The adding methods wrap each id in a new property that the list then owns, and reads go through
 * one helper that also accepts other property types. Searches and text output skip items that are
 * not properties. Both loading methods share one parsing rule but treat bad input differently.
 */
#include "core/TS_IDList.h"

#include <algorithm>

#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_IDList, TS_Stavix)

void TSClass_IDList::InitProperties() {
  inherited::InitProperties();
  InitPropertyCollection(kTagWord32);
}

void TSClass_IDList::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.PropertyClass = kTagWord32;
}

// Passes the request to the enclosing object found for 213, or for 214 when there is none; without
// either, the container stays as it is.
void TSClass_IDList::ListViewUI_AddClasses(std::vector<TS_Object*>& container) const {
  const TS_Stavix* owner = GetParentClass(uint16_t(213));
  if (!owner) owner = GetParentClass(uint16_t(214));
  if (owner) owner->ListViewUI_AddClasses(container);
}

static TS_PropertyWord32* NewIDProperty(uint32_t id) {
  auto* p = new TS_PropertyWord32();
  p->FIdent = 0;
  p->Value = id;
  return p;
}

// The item must be a property, which callers check first. Another property type is read as a
// 64-bit value and cut to 32 bits.
static uint32_t IDOf(const TS_Object* item) {
  return item->Tag() == kTagWord32 ? static_cast<const TS_PropertyWord32*>(item)->Value
                                   : uint32_t(static_cast<const TS_Property*>(item)->GetVariantValue().AsInt64());
}

void TSClass_IDList::AddID(uint32_t id) { Insert(NewIDProperty(id)); }

void TSClass_IDList::AtInsertID(int index, uint32_t id) {
  if (index == -1) {
    AddID(id);
    return;
  }
  // The pointer keeps the new property until the insertion has succeeded, so it is freed if
  // AtInsert raises.
  std::unique_ptr<TS_PropertyWord32> p(NewIDProperty(id));
  AtInsert(index, p.get());  // raises for an index outside the list
  p.release();
}

bool TSClass_IDList::AddNotExistingID(uint32_t id) {
  if (HasID(id)) return false;
  AddID(id);
  return true;
}

// Removes only the first occurrence; a list may hold the same id more than once.
bool TSClass_IDList::DeleteID(uint32_t id) {
  int i = IndexOfID(id);
  if (i < 0) return false;
  AtFree(i);
  return true;
}

int TSClass_IDList::IndexOfID(uint32_t id) const {
  for (int i = 0; i < Count(); ++i)
    if (At(i)->IsProperty() && IDOf(At(i)) == id) return i;
  return -1;
}

uint32_t TSClass_IDList::GetID(int index) const {
  TS_Object* item = At(index);  // raises for an invalid index
  return item->IsProperty() ? IDOf(item) : 0;
}

// Unlike GetID, a bad index returns false here instead of raising.
bool TSClass_IDList::SetIDValueAt(int index, uint32_t value) {
  if (index < 0 || index >= Count() || !At(index)->IsProperty()) return false;
  static_cast<TS_Property*>(At(index))->SetVariantValue(Variant::FromWord32(value));
  return true;
}

String TSClass_IDList::GetSeparatedIDs(char16_t separator) const {
  String out;
  bool first = true;
  for (TS_Object* item : Items()) {
    if (!item->IsProperty()) continue;
    if (!first) out += separator;
    first = false;
    out += IntToStr(IDOf(item));
  }
  return out;
}

static StringView IdTextTrimmed(StringView s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

// Accepts -2147483648 to 4294967295, so signed and unsigned spellings both fit: -1 and 4294967295
// give the same id. On failure the output is left untouched.
bool TryStrToID(StringView text, uint32_t& id) {
  StringView t = IdTextTrimmed(text);
  if (t.empty()) return false;
  // Decimal digits only (with an optional sign): no exponent, no decimal separator.
  size_t start = (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
  if (start == t.size()) return false;
  for (size_t i = start; i < t.size(); ++i)
    if (t[i] < u'0' || t[i] > u'9') return false;
  int64_t v;
  if (!TryStrToInt64(t, v) || v < INT32_MIN || v > int64_t(UINT32_MAX)) return false;
  id = uint32_t(v);
  return true;
}

void TSClass_IDList::SetSeparatedIDs(StringView text, char16_t separator, bool sorted, bool tolerant) {
  // Read everything first, so that an invalid part leaves the list as it was.
  std::vector<uint32_t> ids;
  size_t start = 0;
  // The bound includes the text size, so the pass after a trailing separator sees an empty part,
  // which is skipped.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == StringView::npos) end = text.size();
    StringView part = IdTextTrimmed(text.substr(start, end - start));
    start = end + 1;
    if (part.empty()) continue;
    uint32_t id;
    if (TryStrToID(part, id))
      ids.push_back(id);
    else if (!tolerant)
      throw EVariantError("'" + ToUtf8(part) + "' is not a valid integer value");
  }
  // Ids are ordered as signed numbers: 4294967295 counts as -1 and comes before 5.
  if (sorted)
    std::stable_sort(ids.begin(), ids.end(), [](uint32_t a, uint32_t b) { return int32_t(a) < int32_t(b); });
  FreeAll();
  ReserveItems(ids.size());
  for (uint32_t id : ids) AddID(id);
}

// Clears the list first and silently skips lines that are not ids.
void TSClass_IDList::SetIDsFromList(const std::vector<String>& lines) {
  FreeAll();
  for (const String& line : lines) {
    uint32_t id;
    if (TryStrToID(line, id)) AddID(id);
  }
}

void TSClass_IDList::GetIDsToList(std::vector<String>& lines) const {
  lines.clear();
  for (TS_Object* item : Items())
    if (item->IsProperty()) lines.push_back(IntToStr(IDOf(item)));
}

}  // namespace stavix
