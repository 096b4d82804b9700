// The collections of the previous generation's record streams and the helpers
// every record family reads with: typed nested records, the identity at the
// start of a top record and the versions of the load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"

namespace stavix {

// Identity entries of the stream-identifier table that the legacy files use.
enum TLegacyIdentity : int {
  kLegLocObj = 1,         // "Stavix20-LOCOBJ"
  kLegLtpDef = 2,         // "Stavix20-LTPDEF"
  kLegDicReg = 3,         // "Stavix20-DICREG"
  kLegDicStm = 4,         // "Stavix20-DICSTM"
  kLegMskReg = 5,         // "Stavix20-MSKREG"
  kLegMask = 6,           // "Stavix20-MASK"
  kLegInvDef = 11,        // "Stavix20-INVDEF"
  kLegCompList = 12,      // "Stavix20-CompListObj"
  kLegDtOptions = 13,     // "Stavix20-DTOPTIONS"
  kLegMethoden = 14,      // "Stavix20-Methoden"
  kLegSonFlt = 16,        // "Stavix-SONFLT"
  kLegImExFltr = 46,      // "Stavix20-IXFLTS"
  kLegLayerQuery = 47,    // "Stavix-SLQOBJECT"
  kLegChart = 48,         // "Stavix30-Chart"
  kLegZLayout = 49,       // "Stavix30-Z-Layout"
  kLegCadGrf = 50,        // "Stavix20-CADGRF"
  kLegCadShb = 51,        // "Stavix20-CADSHB"
  kLegLayList = 52,       // "Stavix20-LAYLST"
  kLegSScene = 53,        // "Stavix20-SSCENE"
  kLegPScene = 54,        // "Stavix20-PSCENE"
  kLegSgnLib = 55,        // "Stavix20-SGNLIB"
  kLegSymLib = 56,        // "Stavix20-SYMLIB"
  kLegUsrPal = 57,        // "Stavix-USRPAL"
  kLegObjQuery = 59,      // "Stavix30-LOCMESQUERY"
  kLegAdcStruc = 60,      // "Stavix-ADCSTRUC"
  kLegSelection = 65,     // "Stavix30-Selection"
};

// The identity at the start of a top record: the identity text (dropped: the
// loader has checked it), major and minor. Stores the version as the loaded
// version of `identity` in the reader's load context and returns it.
TSTMVersion ReadLegacyIdentity(TSReader& r, int identity);
// The same with the identity text read as a text (in the current text mode).
TSTMVersion ReadLegacyIdentityAsText(TSReader& r, int identity);
// The loaded version of an identity in the reader's load context.
inline TSTMVersion LegacyVersion(TSReader& r, int identity) { return r.Context().LoadedVersion(identity); }

// An 8-bit text read as idtext, converted from code page 1251 when the
// language code is 22, else from the system code page.
String ConvertByLanguageCode(std::string_view raw, int languageCode);

// A nested record that must be of class T (or nil): a record of another
// class is a damaged file (message 1631).
[[noreturn]] void ThrowWrongRecordClass();
template <class T>
std::unique_ptr<T> ReadRecord(TSReader& r) {
  std::unique_ptr<TSObject> o = r.Get();
  if (!o) return nullptr;
  T* t = dynamic_cast<T*>(o.get());
  if (!t) ThrowWrongRecordClass();
  o.release();
  return std::unique_ptr<T>(t);
}

// ---------------------------------------------------------------- collections

// An ordered list of owned records (stream type id 50). Items may be nil.
class TColl : public TSObject {
 public:
  std::vector<std::unique_ptr<TSObject>> FItems;

  void Load(TSReader& r) override;
  // The next record of the stream (the reader's Get).
  virtual std::unique_ptr<TSObject> GetItem(TSReader& r) { return r.Get(); }
  virtual int IndexOf(const TSObject* item) const;
  // Adds the item at the end; true.
  virtual bool Insert(std::unique_ptr<TSObject> item);

  // Creates the (empty) item list; kept for records that read the items of
  // an inherited collection themselves.
  void PrepareLoad() { FItems.clear(); }
  size_t Count() const { return FItems.size(); }
  TSObject* At(size_t i) const;  // raises a list-index error outside
  template <class T>
  T* AtAs(size_t i) const {
    return dynamic_cast<T*>(At(i));
  }
  // The items that are records of class T, in order (nil and others skipped).
  template <class T>
  std::vector<T*> ItemsOf() const {
    std::vector<T*> v;
    v.reserve(FItems.size());
    for (const auto& p : FItems)
      if (T* t = dynamic_cast<T*>(p.get())) v.push_back(t);
    return v;
  }
  // Frees one item (nil is ignored). Every removal that frees an item goes
  // through here: AtPut, AtFree, FreeI, FreeAll and Truncate.
  virtual void FreeItem(std::unique_ptr<TSObject> item) { item.reset(); }
  void AtInsert(size_t i, std::unique_ptr<TSObject> item);
  void AtPut(size_t i, std::unique_ptr<TSObject> item);  // frees the old item
  std::unique_ptr<TSObject> AtDelete(size_t i);          // unlinked, handed back
  void AtFree(size_t i);
  std::unique_ptr<TSObject> Delete(const TSObject* item);  // first occurrence; nullptr when absent
  void FreeI(const TSObject* item);
  std::vector<std::unique_ptr<TSObject>> DeleteAll();  // all items handed back
  void FreeAll();
  void Exchange(size_t i, size_t j);
  void Truncate(size_t count);
  // Empties the list and inserts every item of `other` through Insert; the
  // items move here (`other` is left empty).
  void AssignColl(TColl& other);

 protected:
  // uint32 count (checked against the bytes left), then count records put at
  // the end in stream order.
  void LoadItemsInStreamOrder(TSReader& r);
};

// Checks a stored count of records against the bytes left (each record takes
// at least its two-byte type id).
uint32_t ReadRecordCount(TSReader& r);

// The binary search of the sorted collections over count items:
// compareAt(i) compares the key of item i with the searched one (<0, 0, >0).
// index becomes the place of an equal item (without duplicates) or of the
// first item not below the key (with duplicates, the end of equal ones
// comes after); true when an equal key was found.
template <class CompareAt>
bool LegSortedSearch(size_t count, bool duplicates, CompareAt compareAt, int& index) {
  bool found = false;
  int lo = 0, hi = int(count) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = compareAt(size_t(mid));
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (!duplicates) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

// A working list of tree entries ordered by their SortID; it does not own
// its entries, so an entry with an equal key is left out when duplicates
// are not allowed (never freed: the tree owns it).
template <class Entry>
class TLegSortIDEntries {
 public:
  explicit TLegSortIDEntries(bool duplicates = true) : FDuplicates(duplicates) {}
  bool FDuplicates;
  std::vector<Entry*> Items;
  bool Search(uint32_t sortId, int& index) const {
    return LegSortedSearch(
        Items.size(), FDuplicates,
        [&](size_t i) { return Items[i]->SortID < sortId ? -1 : Items[i]->SortID > sortId ? 1 : 0; }, index);
  }
  bool Insert(Entry* entry) {
    int i = 0;
    if (Search(entry->SortID, i) && !FDuplicates) return false;
    Items.insert(Items.begin() + i, entry);
    return true;
  }
};

// A collection ordered by an integer key (no stream type id of its own).
// Loading trusts the stored order; Insert keeps the order.
class TSortedColl : public TColl {
 public:
  TSortedColl() = default;
  explicit TSortedColl(bool duplicates) : FDuplicates(duplicates) {}
  bool FDuplicates = false;

  void Load(TSReader& r) override;
  virtual int Compare(int64_t key1, int64_t key2) const {
    (void)key1;
    (void)key2;
    return 0;
  }
  virtual int64_t KeyOf(const TSObject* item) const {
    (void)item;
    return 0;
  }
  // Binary search: true when found; index is the first equal item (with
  // duplicates), the found item, or the insertion position.
  bool Search(int64_t key, int& index) const;
  bool Insert(std::unique_ptr<TSObject> item) override;
  int IndexOf(const TSObject* item) const override;
  bool AllowDups() const { return FDuplicates; }
};

// A collection ordered by a text key (no stream type id of its own).
class TSortedByStringColl : public TColl {
 public:
  TSortedByStringColl() = default;
  explicit TSortedByStringColl(bool duplicates) : FDuplicates(duplicates) {}
  bool FDuplicates = false;

  void Load(TSReader& r) override;
  // Ordinal, case-sensitive comparison.
  virtual int Compare(const String& key1, const String& key2) const;
  virtual String KeyOf(const TSObject* item) const {
    (void)item;
    return String();
  }
  bool Search(const String& key, int& index) const;
  bool Insert(std::unique_ptr<TSObject> item) override;
  int IndexOf(const TSObject* item) const override;
  bool AllowDups() const { return FDuplicates; }
};

// A collection member that the stream may leave nil: an empty one then.
std::unique_ptr<TColl> ReadCollectionOrEmpty(TSReader& r);

// Registers one record class under its stream type id.
template <class T>
void RegisterLegacyRecord(const char16_t* className, uint16_t typeId) {
  static_assert(std::is_base_of_v<TSObject, T>);
  RegisterStreamClass(className, typeId, [] { return std::unique_ptr<TSObject>(new T()); });
}

}  // namespace stavix
