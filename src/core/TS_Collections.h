// General-purpose lists beside the persistent objects: an owning list of
// objects, a sorted variant with binary search, key/object items, and lists
// of integers and reals with the numeric helpers the domain code needs.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

// An ordered list of objects; destroying it frees the objects still in it.
template <class T>
class TStavixObjectCollection {
 public:
  TStavixObjectCollection() = default;
  virtual ~TStavixObjectCollection() { FreeAll(); }
  // A copy would hold the same pointers, and both destructors would free them.
  TStavixObjectCollection(const TStavixObjectCollection&) = delete;
  TStavixObjectCollection& operator=(const TStavixObjectCollection&) = delete;

  int Count() const { return int(items_.size()); }
  T* At(int index) const { return items_.at(size_t(index)); }
  // Compares pointers, not contents. DeleteItem and FreeItem go through this virtual call, so in a
  // sorted list they use the key search instead.
  virtual int IndexOf(const T* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == item) return int(i);
    return -1;
  }
  // Takes ownership.
  virtual void Insert(T* item) { items_.push_back(item); }
  // An index equal to the count is valid and appends.
  void AtInsert(int index, T* item) {
    if (index < 0 || size_t(index) > items_.size()) throw std::out_of_range("List index out of bounds");
    items_.insert(items_.begin() + index, item);
  }
  // Unlinks the item without freeing it; the caller owns the returned pointer. The checked at()
  // comes first, so a bad index raises before erase is reached.
  T* AtDelete(int index) {
    T* o = items_.at(size_t(index));
    items_.erase(items_.begin() + index);
    return o;
  }
  void DeleteItem(T* item) {
    int i = IndexOf(item);
    if (i >= 0) AtDelete(i);
  }
  // Forgets the items without freeing them, for lists whose objects belong to someone else.
  void DeleteAll() { items_.clear(); }
  void AtFree(int index) { delete AtDelete(index); }
  void FreeItem(T* item) {
    int i = IndexOf(item);
    if (i >= 0) AtFree(i);
  }
  // The items are swapped out before the first delete, so a destructor that looks at this list
  // finds it empty rather than holding freed pointers.
  void FreeAll() {
    std::vector<T*> old;
    old.swap(items_);
    for (T* o : old) delete o;
  }
  void Exchange(int i1, int i2) { std::swap(items_.at(size_t(i1)), items_.at(size_t(i2))); }
  // Both indexes are checked before the item is unlinked, so a bad one raises
  // and the list keeps every item.
  void Move(int cur, int dest) {
    if (cur == dest) return;
    if (cur < 0 || size_t(cur) >= items_.size() || dest < 0 || size_t(dest) >= items_.size())
      throw std::out_of_range("List index out of bounds");
    // The destination counts positions after the removal: moving 0 to 2 in A, B, C gives B, C, A.
    T* o = AtDelete(cur);
    AtInsert(dest, o);
  }
  // Frees from the end; a negative count empties the list.
  void Truncate(int newCount) {
    while (Count() > newCount && Count() > 0) AtFree(Count() - 1);
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  std::vector<T*> items_;
};

// Kept in ascending key order; with duplicates a new item stands before the
// items with an equal key, without them an item with a taken key is freed.
template <class T, class K>
class TStavixSortedObjectCollection : public TStavixObjectCollection<T> {
 public:
  explicit TStavixSortedObjectCollection(bool duplicates) : duplicates_(duplicates) {}
  // The key must not change while the item is in the list, because its position is chosen only at
  // insertion.
  virtual K KeyOf(const T* item) const = 0;
  virtual int Compare(const K& a, const K& b) const { return a < b ? -1 : (b < a ? 1 : 0); }
  bool Duplicates() const { return duplicates_; }

  // Binary search that needs the items in Compare order; AtInsert, Exchange and Move do not
  // maintain that order. The index is the first item whose key is not below the searched one. For
  // keys 10, 20, 20, 30 with duplicates allowed, 20 gives index 1 and true, while 25 gives index 3
  // and false, the place to insert it.
  bool Search(const K& key, int& index) const {
    int lo = 0, hi = this->Count() - 1;
    bool found = false;
    while (hi >= lo) {
      int mid = (lo + hi) / 2;
      int c = Compare(KeyOf(this->items_[size_t(mid)]), key);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (c == 0) {
          found = true;
          // Keys are unique here, so lo = mid with hi = mid - 1 ends the loop at the match. With
          // duplicates the search goes on to the left for the first equal key.
          if (!duplicates_) lo = mid;
        }
      }
    }
    index = lo;
    return found;
  }
  // Takes ownership in both cases. When the key is taken the new item is already freed on return,
  // so the caller must not use the pointer afterwards.
  void Insert(T* item) override {
    int i;
    if (Search(KeyOf(item), i) && !duplicates_) {
      delete item;
      return;
    }
    this->items_.insert(this->items_.begin() + i, item);
  }
  // Without duplicates the key alone decides and the pointer is not compared. With duplicates the
  // scan starts at the first equal key and looks for the pointer itself.
  int IndexOf(const T* item) const override {
    int i;
    if (!Search(KeyOf(item), i)) return -1;
    if (!duplicates_) return i;
    for (; i < this->Count(); ++i)
      if (this->items_[size_t(i)] == item) return i;
    return -1;
  }

 private:
  bool duplicates_;
};

// Pairs a sort value with an untyped pointer. The pointer is not owned: freeing the item leaves
// the object behind it alone.
struct TStavixRealObjectItem {
  TStavixRealObjectItem(double value, void* object) : ObjectItem(object), Value(value) {}
  void* ObjectItem;
  double Value;
};

class TStavixSortedRealObjectItems : public TStavixSortedObjectCollection<TStavixRealObjectItem, double> {
 public:
  explicit TStavixSortedRealObjectItems(bool duplicates = true) : TStavixSortedObjectCollection(duplicates) {}
  double KeyOf(const TStavixRealObjectItem* item) const override { return item->Value; }
};

struct TStavixIDIndexItem {
  TStavixIDIndexItem(int32_t id, int32_t index) : ID(id), Index(index) {}
  int32_t ID;
  int32_t Index;
};

// Looks up an index by ID. By default the first item inserted for an ID stays and later ones with
// that ID are freed.
class TStavixSortedIDIndexCollection : public TStavixSortedObjectCollection<TStavixIDIndexItem, int32_t> {
 public:
  explicit TStavixSortedIDIndexCollection(bool duplicates = false) : TStavixSortedObjectCollection(duplicates) {}
  int32_t KeyOf(const TStavixIDIndexItem* item) const override { return item->ID; }
};

class TStavixIntegerCollection {
 public:
  explicit TStavixIntegerCollection(bool duplicates = true) : duplicates_(duplicates) {}
  // Returns false and leaves the list unchanged when duplicates are off and the value is present.
  // The check is a linear scan, since the list is in insertion order until a method sorts it.
  bool Add(int32_t v) {
    if (!duplicates_ && std::find(values_.begin(), values_.end(), v) != values_.end()) return false;
    values_.push_back(v);
    return true;
  }
  int Count() const { return int(values_.size()); }
  int32_t operator[](int i) const { return values_.at(size_t(i)); }
  // Direct access to the storage: values changed through it bypass the duplicate check in Add.
  std::vector<int32_t>& Values() { return values_; }
  // Lowest value missing from 1, 2, 3 ... (sorts the list).
  int32_t GetFirstFreeValue();
  // Largest value + 1, 1 for an empty list (sorts the list).
  int32_t GetNextFreeValue();
  String GetAsString(char16_t delimiter) const;

 private:
  bool duplicates_;
  std::vector<int32_t> values_;
};

class TStavixRealCollection {
 public:
  explicit TStavixRealCollection(bool duplicates = true) : duplicates_(duplicates) {}
  bool Add(double v) {
    if (!duplicates_ && std::find(values_.begin(), values_.end(), v) != values_.end()) return false;
    values_.push_back(v);
    return true;
  }
  int Count() const { return int(values_.size()); }
  double operator[](int i) const { return values_.at(size_t(i)); }
  std::vector<double>& Values() { return values_; }
  // Sorts the list; an even count averages the two middle values, so 1, 2, 3, 4 gives 2.5.
  double Median();
  double Percentile(double percent);

 private:
  bool duplicates_;
  std::vector<double> values_;
};

// ---- descriptions the collection operations read (validation record types)

enum class TCollectionFrameOption : uint8_t {
  tcfb_allbuttons, tcfb_onlymovedeletebuttons, tcfb_hidebuttons, tcfb_hideworkbutton, tcfb_selectnewclass,
  tcfb_addnewclassinstance, tcfb_SpecialButtonSet, tcfb_DisableMultiSelect, tcfb_DisableDeleteFirstItem,
  tcfb_HideNameInput, tcfb_AddNewClassesUserDialog, tcfb_SearchPanel
};
enum class TCollectionFrameButton : uint8_t {
  tcfbtn_Add, tcfbtn_Insert, tcfbtn_Duplicate, tcfbtn_Delete, tcfbtn_Up, tcfbtn_Down, tcfbtn_Work,
  tcfbtn_Import, tcfbtn_Export, tcfbtn_ImportCol, tcfbtn_ExportCol
};

// Starts with neutral defaults that GetCollectionClassInfo overrides adjust after calling the
// inherited version.
class TCollectionOptions {
 public:
  std::set<TCollectionFrameOption> CollectionFrameOption;
  std::set<TCollectionFrameButton> CollectionFrameButton;
  const TS_ClassInfo* CollectionClass = nullptr;
  TS_PropertyClass PropertyClass = 0;
  uint16_t PropsMsg = 0, HintRes = 0, MinItemCount = 0, MaxItemCount = 0;
  bool NeedFullRefresh = false;
  uint8_t CheckUniqueProperty = 0;
  bool OrderImportant = true;
};

}  // namespace stavix
