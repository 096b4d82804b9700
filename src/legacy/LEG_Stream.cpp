/*
 * Reads the head and the counted records of old streams and implements the owning collections
 * those records are kept in. The plain collection passes each loaded record through the virtual
 * Insert, while the two sorted ones append the records in stream order and then read the byte that
 * permits duplicates. Searching and inserting in a sorted collection goes through LegSortedSearch
 * with KeyOf and Compare, so both rely on the items already standing in key order. Index errors
 * raise std::out_of_range before the list is changed.
 */
#include "legacy/LEG_Stream.h"

#include <stdexcept>

#include "core/CodePages.h"
#include "core/EStavixError.h"

namespace stavix {

TSTMVersion ReadLegacyIdentity(TSReader& r, int identity) {
  (void)r.ReadIdText();
  TSTMVersion v;
  v.VHi = r.ReadByte();
  v.VLo = r.ReadByte();
  r.Context().SetLoadedVersion(identity, v.VHi, v.VLo);
  return v;
}

TSTMVersion ReadLegacyIdentityAsText(TSReader& r, int identity) {
  (void)r.ReadString();
  TSTMVersion v;
  v.VHi = r.ReadByte();
  v.VLo = r.ReadByte();
  r.Context().SetLoadedVersion(identity, v.VHi, v.VLo);
  return v;
}

String ConvertByLanguageCode(std::string_view raw, int languageCode) {
  return DecodeCodePage(raw, languageCode == 22 ? TCodePage::Cyrillic : TCodePage::Ansi);
}

void ThrowWrongRecordClass() { throw EStavixError::CreateRes(1631); }

// Dividing the bytes left avoids the overflow that n * 2 could have. With 11 bytes left the limit
// is 5, so a count of 6 throws here, before a caller reserves memory for it.
uint32_t ReadRecordCount(TSReader& r) {
  const uint32_t n = r.ReadU32();
  if (n > r.Remaining() / 2) throw EReadError();
  return n;
}

// ---------------------------------------------------------------- TColl

void TColl::LoadItemsInStreamOrder(TSReader& r) {
  const uint32_t n = ReadRecordCount(r);
  FItems.reserve(FItems.size() + n);
  for (uint32_t i = 0; i < n; ++i) FItems.push_back(GetItem(r));
}

void TColl::Load(TSReader& r) {
  PrepareLoad();
  const uint32_t n = ReadRecordCount(r);
  FItems.reserve(n);
  // Insert is virtual, so a derived collection may place an item elsewhere or drop it; Count() can
  // then be below n.
  for (uint32_t i = 0; i < n; ++i) Insert(GetItem(r));
}

int TColl::IndexOf(const TSObject* item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item) return int(i);
  return -1;
}

bool TColl::Insert(std::unique_ptr<TSObject> item) {
  FItems.push_back(std::move(item));
  return true;
}

TSObject* TColl::At(size_t i) const {
  if (i >= FItems.size()) throw std::out_of_range("List index out of bounds");
  return FItems[i].get();
}

void TColl::AtInsert(size_t i, std::unique_ptr<TSObject> item) {
  if (i > FItems.size()) throw std::out_of_range("List index out of bounds");
  FItems.insert(FItems.begin() + std::ptrdiff_t(i), std::move(item));
}

void TColl::AtPut(size_t i, std::unique_ptr<TSObject> item) {
  if (i >= FItems.size()) throw std::out_of_range("List index out of bounds");
  // The old item leaves its slot first and is freed last, so an override of FreeItem sees the list
  // with the new item in place.
  std::unique_ptr<TSObject> old = std::move(FItems[i]);
  FItems[i] = std::move(item);
  FreeItem(std::move(old));
}

std::unique_ptr<TSObject> TColl::AtDelete(size_t i) {
  if (i >= FItems.size()) throw std::out_of_range("List index out of bounds");
  std::unique_ptr<TSObject> o = std::move(FItems[i]);
  FItems.erase(FItems.begin() + std::ptrdiff_t(i));
  return o;
}

void TColl::AtFree(size_t i) { FreeItem(AtDelete(i)); }

std::unique_ptr<TSObject> TColl::Delete(const TSObject* item) {
  // The qualified call bypasses the key search of the sorted collections and compares pointers. A
  // null argument therefore matches the first nil entry.
  const int i = TColl::IndexOf(item);
  if (i < 0) return nullptr;
  return AtDelete(size_t(i));
}

void TColl::FreeI(const TSObject* item) { FreeItem(Delete(item)); }

void TColl::FreeAll() {
  // DeleteAll empties the list before the first FreeItem runs.
  for (auto& item : DeleteAll()) FreeItem(std::move(item));
}

std::vector<std::unique_ptr<TSObject>> TColl::DeleteAll() {
  std::vector<std::unique_ptr<TSObject>> v = std::move(FItems);
  // A moved-from vector has no guaranteed content; clear() makes the empty state certain.
  FItems.clear();
  return v;
}

void TColl::Exchange(size_t i, size_t j) {
  if (i >= FItems.size() || j >= FItems.size()) throw std::out_of_range("List index out of bounds");
  std::swap(FItems[i], FItems[j]);
}

void TColl::Truncate(size_t count) {
  while (FItems.size() > count) {
    std::unique_ptr<TSObject> last = std::move(FItems.back());
    FItems.pop_back();
    FreeItem(std::move(last));
  }
}

void TColl::AssignColl(TColl& other) {
  // The former items are destroyed directly here, without passing through FreeItem.
  FItems.clear();
  std::vector<std::unique_ptr<TSObject>> items = other.DeleteAll();
  for (auto& it : items) Insert(std::move(it));
}

std::unique_ptr<TColl> ReadCollectionOrEmpty(TSReader& r) {
  std::unique_ptr<TColl> c = ReadRecord<TColl>(r);
  return c ? std::move(c) : std::make_unique<TColl>();
}

// ---------------------------------------------------------------- sorted collections

void TSortedColl::Load(TSReader& r) {
  // The stored order is trusted: no re-sorting, Insert is not called.
  PrepareLoad();
  LoadItemsInStreamOrder(r);
  // The flag follows the items in the stream, so it can be read only after them.
  FDuplicates = r.ReadByte() != 0;
}

bool TSortedColl::Search(int64_t key, int& index) const {
  return LegSortedSearch(
      FItems.size(), FDuplicates, [&](size_t i) { return Compare(KeyOf(FItems[i].get()), key); }, index);
}

// Takes ownership in both outcomes: a rejected item is freed, and the caller's pointer to it is
// dead after false. With duplicates a new item goes ahead of its equals: for keys 3, 5, 5, 8 a new
// 5 gets index 1.
bool TSortedColl::Insert(std::unique_ptr<TSObject> item) {
  int i = 0;
  if (Search(KeyOf(item.get()), i) && !FDuplicates) {
    FreeItem(std::move(item));
    return false;
  }
  FItems.insert(FItems.begin() + i, std::move(item));
  return true;
}

int TSortedColl::IndexOf(const TSObject* item) const {
  int i = 0;
  if (!Search(KeyOf(item), i)) return -1;
  // Without duplicates the key decides alone, so another object with an equal key also yields its
  // index. With duplicates the walk starts at the first equal item and looks for the very pointer.
  if (!FDuplicates) return i;
  while (size_t(i) < FItems.size() && FItems[size_t(i)].get() != item) ++i;
  return size_t(i) < FItems.size() ? i : -1;
}

void TSortedByStringColl::Load(TSReader& r) {
  PrepareLoad();
  LoadItemsInStreamOrder(r);
  FDuplicates = r.ReadByte() != 0;
}

int TSortedByStringColl::Compare(const String& key1, const String& key2) const {
  const int c = key1.compare(key2);
  // Reduces the result of compare, which may be any positive or negative number, to -1, 0 or 1.
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool TSortedByStringColl::Search(const String& key, int& index) const {
  return LegSortedSearch(
      FItems.size(), FDuplicates, [&](size_t i) { return Compare(KeyOf(FItems[i].get()), key); }, index);
}

bool TSortedByStringColl::Insert(std::unique_ptr<TSObject> item) {
  int i = 0;
  if (Search(KeyOf(item.get()), i) && !FDuplicates) {
    FreeItem(std::move(item));
    return false;
  }
  FItems.insert(FItems.begin() + i, std::move(item));
  return true;
}

int TSortedByStringColl::IndexOf(const TSObject* item) const {
  int i = 0;
  if (!Search(KeyOf(item), i)) return -1;
  if (!FDuplicates) return i;
  while (size_t(i) < FItems.size() && FItems[size_t(i)].get() != item) ++i;
  return size_t(i) < FItems.size() ? i : -1;
}

}  // namespace stavix
