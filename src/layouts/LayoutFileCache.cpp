/*
 * Keeps parsed files by path and lets threads that want the same file state share one parse. A
 * loader calls Find; on null it calls Begin, and if that answers true it parses and must call
 * Finish, even after a failure, or threads waiting in Find would block forever. The slots, their
 * age list and the byte sum change together under lock_.
 */
#include "layouts/LayoutFileCache.h"

#include <vector>

namespace stavix {

TLayoutFileCache::TEntryPtr TLayoutFileCache::Find(const std::string& Path, const TFileStamp& Stamp) {
  std::unique_lock lock(lock_);
  const TResourceLanguage language = UserLanguage();
  if (auto it = slots_.find(Path); it != slots_.end()) {
    const TEntry& e = *it->second.Entry;
    if (e.Stamp == Stamp && e.Language == language) {
      // splice moves the list node without invalidating the iterator kept in the slot.
      ages_.splice(ages_.begin(), ages_, it->second.Age);
      ++hits_;
      return it->second.Entry;
    }
  }
  // The owner itself gets null, as waiting for its own parse would never end.
  auto p = pending_.find(Path);
  if (p == pending_.end() || !(p->second->Stamp == Stamp) || p->second->Owner == std::this_thread::get_id())
    return nullptr;
  // Another thread parses this state of the file: its parse is taken.
  std::shared_ptr<TPending> pending = p->second;
  // Waiting releases the lock. The shared pointer keeps the record alive after Finish has taken it
  // out of pending_.
  finished_.wait(lock, [&] { return pending->Done; });
  if (pending->Result && pending->Result->Language == language) {
    ++hits_;
    return pending->Result;
  }
  return nullptr;
}

bool TLayoutFileCache::Begin(const std::string& Path, const TFileStamp& Stamp) {
  std::lock_guard lock(lock_);
  if (limits_.MaxEntries == 0 || uint64_t(Stamp.Size) > limits_.MaxFileBytes ||
      FileStampIsRecent(Stamp, limits_.RecentChangeNs))
    return false;
  // One parse per path, whatever its stamp.
  if (pending_.count(Path)) return false;
  auto pending = std::make_shared<TPending>();
  pending->Stamp = Stamp;
  pending->Owner = std::this_thread::get_id();
  pending->Generation = generation_;
  pending_.emplace(Path, std::move(pending));
  return true;
}

void TLayoutFileCache::Finish(const std::string& Path, TEntryPtr Entry) {
  // Replaced and evicted documents are freed after the lock is left.
  std::vector<TEntryPtr> dropped;
  {
    std::lock_guard lock(lock_);
    auto p = pending_.find(Path);
    if (p == pending_.end()) return;
    std::shared_ptr<TPending> pending = p->second;
    pending_.erase(p);
    pending->Result = Entry;
    pending->Done = true;
    if (Entry) ++parses_;
    // A parse begun before the cache was emptied is handed to its waiters, not kept.
    if (Entry && pending->Generation == generation_ && limits_.MaxEntries > 0 &&
        uint64_t(Entry->Stamp.Size) <= limits_.MaxFileBytes) {
      // The old slot must go first: emplace would not replace it, and its size would stay in
      // fileBytes_.
      dropped.push_back(EraseLocked(Path));
      ages_.push_front(Path);
      slots_.emplace(Path, TSlot{Entry, ages_.begin()});
      fileBytes_ += uint64_t(Entry->Stamp.Size);
      // The new entry is at the front and leaves last: with MaxEntries 2 and ages C, B, A, A is
      // dropped.
      EvictLocked(dropped);
    }
  }
  // Waiters for all paths share one condition variable, so all are woken to check their own
  // record.
  finished_.notify_all();
}

TLayoutFileCache::TEntryPtr TLayoutFileCache::EraseLocked(const std::string& Path) {
  auto it = slots_.find(Path);
  if (it == slots_.end()) return nullptr;
  TEntryPtr entry = std::move(it->second.Entry);
  fileBytes_ -= uint64_t(entry->Stamp.Size);
  // Path may refer to this very list node (EvictLocked passes ages_.back()), so it must not be
  // read afterwards; the slot is erased by iterator.
  ages_.erase(it->second.Age);
  slots_.erase(it);
  return entry;
}

void TLayoutFileCache::EvictLocked(std::vector<TEntryPtr>& Dropped) {
  while (!ages_.empty() && (slots_.size() > limits_.MaxEntries || fileBytes_ > limits_.MaxFileBytes))
    Dropped.push_back(EraseLocked(ages_.back()));
}

void TLayoutFileCache::Clear() {
  // The documents are freed outside the lock (a reader may still copy one).
  std::unordered_map<std::string, TSlot> old;
  {
    std::lock_guard lock(lock_);
    old.swap(slots_);
    ages_.clear();
    fileBytes_ = 0;
    ++generation_;
  }
}

void TLayoutFileCache::SetLimits(const TLayoutFileCacheLimits& Limits) {
  // Declared before the lock, so the documents are freed after it is released.
  std::vector<TEntryPtr> dropped;
  std::lock_guard lock(lock_);
  limits_ = Limits;
  EvictLocked(dropped);
}

TLayoutFileCacheLimits TLayoutFileCache::Limits() const {
  std::lock_guard lock(lock_);
  return limits_;
}

size_t TLayoutFileCache::Count() const {
  std::lock_guard lock(lock_);
  return slots_.size();
}

uint64_t TLayoutFileCache::FileBytes() const {
  std::lock_guard lock(lock_);
  return fileBytes_;
}

uint64_t TLayoutFileCache::Hits() const {
  std::lock_guard lock(lock_);
  return hits_;
}

uint64_t TLayoutFileCache::Parses() const {
  std::lock_guard lock(lock_);
  return parses_;
}

TLayoutFileCache& LayoutFileCache() {
  static TLayoutFileCache cache;
  return cache;
}

}  // namespace stavix
