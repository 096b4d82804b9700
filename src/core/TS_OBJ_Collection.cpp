// Collection operations of persistent objects: declaring and loading items,
// adding, copying and moving them, unique names and ids, and lookups.
#include <algorithm>
#include <set>

#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_OBJ.h"
#include "core/TS_StavixLoaded.h"

namespace stavix {

// Manages the ordered list items_, which may hold child objects and plain properties side by side;
// much of the code therefore tests IsObject before casting. The default declaration here describes
// no collection at all, and the helpers that ask for the item class see null until a class
// declares one. Items are appended first and then moved into place, with SortID following the
// 1-based position, and removals end by renumbering. Lookups scan linearly from the front and
// return the first match, with -1 or null for none. Copies are re-parented by the method that
// takes them in, while moves hand over the pointers themselves.
void TS_Stavix::GetCollectionClassInfo(TCollectionOptions& options) const {
  options.CollectionFrameOption.clear();
  options.CollectionClass = nullptr;
  options.PropsMsg = 0;
  options.HintRes = 0;
  options.MinItemCount = 0;
  options.MaxItemCount = 0;
}

void TS_Stavix::LoadClassCollection(const TS_ClassInfo& itemClass) {
  // Stored entries are reachable only while RebuildFromLoaded has set loaded_; at other times
  // there is nothing to load and the collection stays as it is.
  if (!loaded_) return;
  // Passing the TS_Stavix root class accepts every registered class. Any other class must match
  // exactly, so entries of a derived class are skipped.
  const bool any = &itemClass == &TS_Stavix::StaticClassInfo();
  int32_t sortId = 0;
  for (size_t i = 0; i < loaded_->EntryCount(); ++i) {
    const auto& e = loaded_->EntryAt(i);
    if (e.Tag != kTagObject) continue;
    TS_StavixLoaded* stored = loaded_->ChildOf(e);
    const TS_ClassInfo* cls = GetStavixClass(stored->LoadedStavixClassID);
    if (!cls || (!any && cls != &itemClass)) continue;
    TS_Stavix* c = CreateFromLoaded(*cls, stored, this).release();
    c->FIdent = 0;
    // Numbers count the items accepted, not the entries read, so skipped entries leave no gap: a
    // known, an unknown and a known class give SortID 1 and 2.
    c->SortID = ++sortId;
    AppendItem(c);
  }
}

void TS_Stavix::InitPropertyCollection(TS_PropertyClass cls) {
  if (!loaded_) return;
  for (size_t i = 0; i < loaded_->EntryCount(); ++i) {
    const auto& e = loaded_->EntryAt(i);
    if (e.Tag == cls) AppendItem(loaded_->MakeProperty(e).release());
  }
}

const TS_ClassInfo* TS_Stavix::CollectionClassType() const {
  TCollectionOptions o;
  GetCollectionClassInfo(o);
  return o.CollectionClass;
}

TS_PropertyClass TS_Stavix::CollectionPropertyClass() const {
  TCollectionOptions o;
  GetCollectionClassInfo(o);
  return o.PropertyClass;
}

bool TS_Stavix::CollectionOrderImportant() const {
  TCollectionOptions o;
  GetCollectionClassInfo(o);
  return o.OrderImportant;
}

String TS_Stavix::CollectionClassUserClassName() const {
  const TS_ClassInfo* cls = CollectionClassType();
  if (!cls) return String();
  // The name comes from an instance, not from the class info, so an item is created just to be
  // asked.
  return Create(*cls)->GetClipboardName();
}

TS_Stavix* TS_Stavix::AddClassToCollection(const TS_ClassInfo& cls) {
  // InitStavixClass has to append at the end, since the next line takes items_.back() as the new
  // item. The AfterAddCollectionItem hook runs before a caller such as AddClassCopyToCollection
  // has assigned any content.
  InitStavixClass(cls, 0, Count() + 1);
  auto* item = static_cast<TS_Stavix*>(items_.back());
  item->AfterAddCollectionItem();
  return item;
}

TS_Stavix* TS_Stavix::InsertClassToCollection(int index, const TS_ClassInfo& cls) {
  TS_Stavix* item = AddClassToCollection(cls);
  // The item is appended and then moved: inserting at index 1 into three items creates it at index
  // 3 and shifts it forward. Renumbering must come last, because the move leaves the SortIDs in
  // creation order.
  MoveItem(Count() - 1, index);
  SetSortIDsByOrder();
  return item;
}

TS_Stavix* TS_Stavix::AddClassCopyToCollection(const TS_Stavix& source) {
  TS_Stavix* item = AddClassToCollection(source.ClassInfo());
  int32_t sortId = item->SortID;
  item->AssignClass(&source);
  // AssignClass may bring over the source's identity, so the ident is cleared and the SortID
  // received on appending is restored.
  item->FIdent = 0;
  item->SortID = sortId;
  return item;
}

TS_Stavix* TS_Stavix::InsertClassCopyToCollection(int index, const TS_Stavix& source) {
  TS_Stavix* item = AddClassCopyToCollection(source);
  MoveItem(Count() - 1, index);
  SetSortIDsByOrder();
  return item;
}

// A copy appended to a collection takes the sort id of its new position,
// not that of its source, so that the ids stay equal to the positions.
void TS_Stavix::AddCollectionClassItems(const TS_Stavix& other) {
  items_.reserve(items_.size() + other.items_.size());
  for (TS_Object* o : other.items_) {
    if (o->IsObject()) {
      TS_Stavix* c = static_cast<TS_Stavix*>(o)->CreateCopy().release();
      // CreateCopy leaves the copy pointing at the source's parent, so it has to be re-parented
      // here. SortID is read from Count after the append and so includes the new item: the first
      // copy added to two items gets 3.
      c->ParentStavix = this;
      AppendItem(c);
      c->SortID = Count();
    } else {
      AppendItem(static_cast<TS_Property*>(o)->Clone().release());
    }
  }
}

void TS_Stavix::AddCollectionClassItemsNoDuplicateByProperty(const TS_Stavix& other, uint8_t ident) {
  for (TS_Object* o : other.items_) {
    if (!o->IsObject()) continue;
    auto* src = static_cast<TS_Stavix*>(o);
    // The test runs against this collection as it grows, so repeats within other collapse as well:
    // source values 5, 5 and 8 add two items when neither value was present before.
    if (CollectionClassItemIndexByValue(ident, src->GetPropertyValueOrZero(ident)) >= 0) continue;
    TS_Stavix* c = src->CreateCopy().release();
    c->ParentStavix = this;
    AppendItem(c);
    c->SortID = Count();
  }
}

void TS_Stavix::InsertCollectionClassItems(const TS_Stavix& other) {
  for (TS_Object* o : other.items_) AppendItem(o);
}

void TS_Stavix::MoveCollectionClassItems(TS_Stavix& other) {
  items_.clear();
  for (TS_Object* o : other.items_) AppendItem(o);
  other.items_.clear();
}

void TS_Stavix::MoveCollectionItems(TS_Stavix& source) {
  // Source must be a different collection, because FreeAll would destroy the very items about to
  // be moved. The pointers change hands without copying, and source's list is then cleared, not
  // freed, so that each item keeps a single owner.
  FreeAll();
  for (TS_Object* o : source.items_) {
    if (o->IsObject()) static_cast<TS_Stavix*>(o)->ParentStavix = this;
    AppendItem(o);
  }
  source.items_.clear();
}

void TS_Stavix::MoveCollectionItemFrom(TS_Stavix& source, TS_Object* item) {
  int i = source.IndexOf(item);
  if (i < 0) return;
  MoveCollectionItemFrom(source, i);
}

void TS_Stavix::MoveCollectionItemFrom(TS_Stavix& source, int index) {
  // AtDelete detaches the item without freeing it. The index must be valid in source, as the
  // returned pointer is used unchecked.
  TS_Object* o = source.AtDelete(index);
  if (o->IsObject()) static_cast<TS_Stavix*>(o)->ParentStavix = this;
  AppendItem(o);
}

void TS_Stavix::RemoveFromCollection() {
  // The parent is kept in a local because FreeI disposes of this object; no member may be touched
  // after that call.
  TS_Stavix* parent = ParentStavix;
  if (!parent) return;
  parent->FreeI(this);
  parent->SetSortIDsByOrder();
}

void TS_Stavix::FreeCollectionItem(TS_Object* item) {
  FreeI(item);
  SetSortIDsByOrder();
}

void TS_Stavix::RemoveCollectionClassItemByValue(uint8_t ident, const Variant& value) {
  // Running backwards keeps the indexes still to be visited stable while AtFree closes gaps. An
  // item lacking the property is kept even if value is zero, because GetProperty is tested first.
  for (int i = Count() - 1; i >= 0; --i) {
    TS_Stavix* o = ObjectAt(i);
    if (o && o->GetProperty(ident) && o->GetPropertyValueVariant(ident) == value) AtFree(i);
  }
  SetSortIDsByOrder();
}

void TS_Stavix::RemoveDuplicateCollectionItems() {
  // The index advances only when an item stays; after AtFree the next item has slid into the same
  // slot and must be examined there.
  for (int i = 0; i < Count();) {
    TS_Stavix* o = ObjectAt(i);
    if (o && o->IsDuplicateCollectionItem())
      AtFree(i);
    else
      ++i;
  }
  SetSortIDsByOrder();
}

// Builds a bare object and gives it parent, runtime fields and ids before AssignClass copies the
// content. The copy names the original's parent but is not in that parent's list, so its
// CollectionIndex is -1 until a collection takes it in.
StavixPtr<TS_Stavix> TS_Stavix::CreateCopy() const {
  StavixPtr<TS_Stavix> c(NewBare(*classInfo_));
  c->ParentStavix = ParentStavix;
  c->InitRuntimeFields();
  c->FIdent = FIdent;
  c->SortID = SortID;
  c->AssignClass(this);
  return c;
}

// Returns the item itself, not its class, and null for an index outside 0 to Count() - 1.
TS_Object* TS_Stavix::CollectionItemClass(int index) const {
  return index >= 0 && index < Count() ? items_[size_t(index)] : nullptr;
}

TS_Object* TS_Stavix::GetLastCollectionItem() const { return items_.empty() ? nullptr : items_.back(); }

int TS_Stavix::CollectionIndex() const { return ParentStavix ? ParentStavix->IndexOf(this) : -1; }

bool TS_Stavix::IsLastCollectionItem() const { return ParentStavix && ParentStavix->GetLastCollectionItem() == this; }

TS_Object* TS_Stavix::NextElement() const {
  if (!ParentStavix) return nullptr;
  int i = ParentStavix->IndexOf(this);
  return i >= 0 && i + 1 < ParentStavix->Count() ? ParentStavix->At(i + 1) : nullptr;
}

String TS_Stavix::CollectionItemName(int index) const {
  TS_Object* o = CollectionItemClass(index);
  return o && o->IsObject() ? static_cast<TS_Stavix*>(o)->GetUserClassName() : String();
}

int TS_Stavix::CountChildClasses(const TS_ClassInfo& cls) const {
  int n = 0;
  // Only direct items are counted, not those nested deeper; objects of classes derived from cls
  // are included.
  for (TS_Object* o : items_)
    if (o->IsObject() && static_cast<TS_Stavix*>(o)->InheritsFrom(cls)) ++n;
  return n;
}

void TS_Stavix::GetCollectionItemNames(std::vector<std::pair<String, TS_Stavix*>>& list) const {
  for (TS_Object* o : items_)
    if (o->IsObject()) list.emplace_back(static_cast<TS_Stavix*>(o)->GetUserClassName(), static_cast<TS_Stavix*>(o));
}

void TS_Stavix::GetCollectionItemNamesAndObjects(std::vector<std::pair<String, TS_Stavix*>>& list, int descIdent,
                                                 int checkBit, int checkIdent) const {
  for (TS_Object* o : items_) {
    if (!o->IsObject()) continue;
    auto* item = static_cast<TS_Stavix*>(o);
    // A negative checkIdent switches the filter off. With checkIdent 7 and checkBit 3, only items
    // whose property 7 has the bit of value 8 set are listed.
    if (checkIdent >= 0 && !item->GetItemOption(uint8_t(checkIdent), checkBit)) continue;
    list.emplace_back(descIdent >= 0 ? item->UserClassNameWithDesc(uint8_t(descIdent)) : item->GetUserClassName(), item);
  }
}

void TS_Stavix::GetCollectionItemIDList(uint8_t ident, std::vector<String>& list) const {
  for (TS_Object* o : items_) {
    if (!o->IsObject()) continue;
    auto* item = static_cast<TS_Stavix*>(o);
    list.push_back(item->GetUserClassName() + u" [" + IntToStr(item->GetPVInt32(ident)) + u"]");
  }
}

void TS_Stavix::GetCollectionPropertyNames(uint8_t ident, std::vector<std::pair<String, TS_Stavix*>>& list,
                                           bool withObjects) const {
  for (TS_Object* o : items_) {
    if (!o->IsObject()) continue;
    auto* item = static_cast<TS_Stavix*>(o);
    list.emplace_back(item->GetPVString(ident), withObjects ? item : nullptr);
  }
}

String TS_Stavix::UserClassNameWithDesc(uint8_t ident) const {
  TS_Property* p = GetProperty(ident);
  // String properties are shown as text and everything else through its integer value, so an item
  // called Pump with the value 12 reads "Pump [12]".
  String v = p && p->Tag() == kTagString ? static_cast<TS_PropertyString*>(p)->Value : IntToStr(GetPVInt32(ident));
  return GetUserClassName() + u" [" + v + u"]";
}

bool TS_Stavix::GetItemOption(uint8_t ident, int bit) const {
  // The range is tested before the shift, since shifting a 32-bit value by 32 or more is
  // undefined. For the value 5, bits 0 and 2 are on and bit 1 is off.
  return bit >= 0 && bit < 32 && ((uint32_t(GetPVInt32(ident)) >> bit) & 1u);
}

void TS_Stavix::SetItemOption(uint8_t ident, int bit, bool on) {
  if (bit < 0 || bit > 31) return;
  uint32_t v = uint32_t(GetPVInt32(ident));
  v = on ? (v | (1u << bit)) : (v & ~(1u << bit));
  // The value goes back through int32_t so that it stays within the signed range: setting bit 31
  // on 0 stores -2147483648, not 2147483648.
  SetPropertyValue(ident, Variant::FromInt64(int32_t(v)));
}

// ---------------------------------------------------------------- lookups

static bool NameMatches(const String& a, StringView b, bool ignoreCase) {
  return ignoreCase ? SameText(a, b) : a == b;
}

int TS_Stavix::CollectionItemIndexByName(StringView name, bool ignoreCase) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->IsObject() && NameMatches(static_cast<TS_Stavix*>(items_[i])->GetUserClassName(), name, ignoreCase))
      return int(i);
  return -1;
}

TS_Stavix* TS_Stavix::CollectionClassItemByName(StringView name, bool ignoreCase) const {
  int i = CollectionItemIndexByName(name, ignoreCase);
  return i < 0 ? nullptr : static_cast<TS_Stavix*>(items_[size_t(i)]);
}

int TS_Stavix::CollectionItemCountByName(StringView name, bool ignoreCase) const {
  int n = 0;
  for (TS_Object* o : items_)
    if (o->IsObject() && NameMatches(static_cast<TS_Stavix*>(o)->GetUserClassName(), name, ignoreCase)) ++n;
  return n;
}

// Counts the single-character insertions, deletions and replacements between two texts, keeping
// just two rows of the table. Row i holds the distances from the first i characters of a to each
// prefix of b; the swap leaves the finished row in prev, which also gives b.size() for an empty a.
// For "PUMP" and "LAMP" the result is 2.
static size_t Levenshtein(StringView a, StringView b) {
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

TS_Stavix* TS_Stavix::CollectionClassItemBestMatch(StringView searchText, bool ignoreCase) const {
  TS_Stavix* best = nullptr;
  double bestDist = 2147483647.0;
  const String search = ignoreCase ? Ext_Str::UpperCaseLocale(searchText) : String(searchText);
  for (TS_Object* o : items_) {
    if (!o->IsObject()) continue;
    auto* item = static_cast<TS_Stavix*>(o);
    String name = item->GetUserClassName();
    if (ignoreCase) name = Ext_Str::UpperCaseLocale(name);
    // The first name containing the text wins at once, even over a closer name already seen. An
    // empty search text is contained in every name and thus yields the first object.
    if (name.find(search) != String::npos) return item;
    // An empty name that does not contain the text ranks last.
    double dist = name.empty() ? 2147483647.0 : double(Levenshtein(search, name)) / double(name.size());
    // Distance is relative to the name's length: for PUMP, PUMA scores 1/4 and beats LAMP with
    // 2/4. On a tie the earlier item stays, and the test for no best yet lets an empty name win
    // when nothing else is there, so null means that no objects exist.
    if (dist < bestDist || !best) {
      best = item;
      bestDist = dist;
    }
  }
  return best;
}

int TS_Stavix::CollectionClassItemIndexByValue(uint8_t ident, const Variant& value) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]->IsObject()) continue;
    auto* item = static_cast<TS_Stavix*>(items_[i]);
    if (item->GetPropertyValueOrZero(ident) == value) return int(i);
  }
  return -1;
}

TS_Stavix* TS_Stavix::CollectionClassItemByValue(uint8_t ident, const Variant& value) const {
  int i = CollectionClassItemIndexByValue(ident, value);
  return i < 0 ? nullptr : static_cast<TS_Stavix*>(items_[size_t(i)]);
}

String TS_Stavix::CollectionClassItemUserClassnameByValue(uint8_t ident, const Variant& value) const {
  TS_Stavix* o = CollectionClassItemByValue(ident, value);
  return o ? o->GetUserClassName() : String();
}

int TS_Stavix::CollectionClassItemIndexByStringValue(uint8_t ident, StringView text, TStringSearchType t) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]->IsObject()) continue;
    String v = static_cast<TS_Stavix*>(items_[i])->GetPVString(ident);
    // Any search type other than case-sensitive falls to the SameText comparison.
    if (t == TStringSearchType::stst_CaseSensitive ? v == text : SameText(v, text)) return int(i);
  }
  return -1;
}

TS_Stavix* TS_Stavix::CollectionClassItemByStringValue(uint8_t ident, StringView text, TStringSearchType t) const {
  int i = CollectionClassItemIndexByStringValue(ident, text, t);
  return i < 0 ? nullptr : static_cast<TS_Stavix*>(items_[size_t(i)]);
}

TS_Stavix* TS_Stavix::CollectionClassItemByClassType(const TS_ClassInfo& cls) const {
  for (TS_Object* o : items_)
    if (o->IsObject() && static_cast<TS_Stavix*>(o)->InheritsFrom(cls)) return static_cast<TS_Stavix*>(o);
  return nullptr;
}

TS_Stavix* TS_Stavix::CollectionClassItemByClassGUID(uint16_t classId) const {
  const TS_ClassInfo* cls = GetStavixClass(classId);
  return cls ? CollectionClassItemByClassType(*cls) : nullptr;
}

void TS_Stavix::CollectionGetCollectionByValue(uint8_t ident, const Variant& value, std::vector<TS_Stavix*>& list) const {
  list.clear();
  for (TS_Object* o : items_)
    if (o->IsObject() && static_cast<TS_Stavix*>(o)->GetPropertyValueOrZero(ident) == value)
      list.push_back(static_cast<TS_Stavix*>(o));
}

void TS_Stavix::CollectionGetCollectionByValue(uint8_t ident, const Variant& value, TS_Stavix& collection) const {
  // The target must not be this collection, since freeing it would empty the list about to be
  // searched. Unlike the list overload, which hands out pointers to the existing items, this one
  // fills the target with copies.
  collection.FreeAll();
  for (TS_Object* o : items_)
    if (o->IsObject() && static_cast<TS_Stavix*>(o)->GetPropertyValueOrZero(ident) == value) {
      TS_Stavix* c = static_cast<TS_Stavix*>(o)->CreateCopy().release();
      c->ParentStavix = &collection;
      collection.AppendItem(c);
      c->SortID = collection.Count();
    }
}

// ---------------------------------------------------------------- unique names and ids

bool TS_Stavix::CollectionItemNameDuplicate(uint8_t ident, String& duplicate, bool ignoreCase) const {
  if (!ParentStavix) return false;
  String mine = GetPVString(ident);
  for (TS_Object* o : ParentStavix->items_) {
    // The item is skipped when it meets itself, as it would otherwise always match. On a hit,
    // duplicate receives the sibling's spelling, which may differ in case from this item's own.
    if (o == this || !o->IsObject()) continue;
    String other = static_cast<TS_Stavix*>(o)->GetPVString(ident);
    if (NameMatches(other, mine, ignoreCase)) {
      duplicate = other;
      return true;
    }
  }
  return false;
}

bool TS_Stavix::CollectionItemsHasDuplicateName(uint8_t ident, String& name, bool ignoreCase) const {
  std::vector<String> seen;
  for (TS_Object* o : items_) {
    if (!o->IsObject()) continue;
    String v = static_cast<TS_Stavix*>(o)->GetPVString(ident);
    // Empty strings take part like any other value, so two items without a name count as
    // duplicates.
    for (const auto& s : seen)
      if (NameMatches(s, v, ignoreCase)) {
        name = v;
        return true;
      }
    seen.push_back(v);
  }
  return false;
}

void TS_Stavix::NeedUniqueCollectionItemNames() {
  struct CaseLess {
    bool operator()(const String& a, const String& b) const { return CompareText(a, b) < 0; }
  };
  std::set<String, CaseLess> names;
  for (TS_Object* o : items_) {
    if (!o->IsObject()) continue;
    auto* item = static_cast<TS_Stavix*>(o);
    // The original name is kept as the base for every attempt, so suffixes do not pile up within
    // one item: three items named Pump become Pump, Pump (1) and Pump (2). An item originally
    // called Pump (1) that comes after them collides in turn and becomes Pump (1) (1).
    const String first = item->GetUniqueCollectionItemName();
    if (names.insert(first).second) continue;
    // Items whose class ignores the setter keep their name.
    for (int n = 1; n < 100000; ++n) {
      item->SetUniqueCollectionItemName(first + u" (" + IntToStr(n) + u")");
      // The name is read back because the item may store something other than what was set; what
      // enters the set is the name it really has.
      String back = item->GetUniqueCollectionItemName();
      if (back == first) break;
      if (names.insert(back).second) break;
    }
  }
}

// The id is not reserved. A caller that needs two must store the first in an item before asking
// again.
int32_t TS_Stavix::NeedUniqueCollectionItemID(uint8_t ident) const {
  TStavixIntegerCollection ids;
  for (TS_Object* o : items_)
    if (o->IsObject()) ids.Add(static_cast<TS_Stavix*>(o)->GetPVInt32(ident));
  return ids.GetFirstFreeValue();
}

int32_t TS_Stavix::NeedNextFreeCollectionItemID(uint8_t ident) const {
  TStavixIntegerCollection ids;
  for (TS_Object* o : items_)
    if (o->IsObject()) ids.Add(static_cast<TS_Stavix*>(o)->GetPVInt32(ident));
  return ids.GetNextFreeValue();
}

bool TS_Stavix::CheckCollectionItemIDs(uint8_t ident, StringView idsText) const {
  size_t start = 0;
  // The comparison includes the end so that a trailing empty part is still visited; comma + 1 then
  // passes the size and ends the loop. For "3, 7" the parts are "3" and " 7", and start goes 0, 2,
  // 5.
  while (start <= idsText.size()) {
    size_t comma = idsText.find(u',', start);
    if (comma == StringView::npos) comma = idsText.size();
    StringView part = idsText.substr(start, comma - start);
    while (!part.empty() && part.front() <= u' ') part.remove_prefix(1);
    while (!part.empty() && part.back() <= u' ') part.remove_suffix(1);
    if (!part.empty()) {
      int64_t id;
      // Text that is no number, or one outside 32 bits, is looked up as -1. Blank parts are
      // skipped beforehand, so an empty list passes.
      if (!TryStrToInt64(part, id) || id < INT32_MIN || id > INT32_MAX) id = -1;
      bool found = false;
      for (TS_Object* o : items_)
        if (o->IsObject() && static_cast<TS_Stavix*>(o)->GetPVInt32(ident) == id) {
          found = true;
          break;
        }
      if (!found) return false;
    }
    start = comma + 1;
  }
  return true;
}

String TS_Stavix::CheckUniqueStringProperty(uint8_t ident) const {
  String out;
  std::vector<String> seen;
  for (TS_Object* o : items_) {
    if (!o->IsObject()) continue;
    auto* item = static_cast<TS_Stavix*>(o);
    String v = item->GetPVString(ident);
    bool dup = std::any_of(seen.begin(), seen.end(), [&](const String& s) { return SameText(s, v); });
    // Only the later occurrences are reported, one line each; an empty result means that all
    // values differ.
    if (dup) out += item->GetUserClassName() + u": " + v + u"\r\n";
    seen.push_back(v);
  }
  return out;
}

void TS_Stavix::AfterNewUserCollectionItem() {
  AfterUserAddCollectionItem();
  // The whole subtree is notified, each object before its own items.
  for (TS_Object* o : items_)
    if (o->IsObject()) static_cast<TS_Stavix*>(o)->AfterNewUserCollectionItem();
}

}  // namespace stavix
