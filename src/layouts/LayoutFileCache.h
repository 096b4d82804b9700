// The layout and graphic files of the process as parsed once: a document that
// loads a file (TSClass_Graphic::LoadFromFileExt) takes a copy of the kept
// parse of it while the file stays the same, instead of reading and parsing
// the file again.
//
// Rule: a kept document is complete and never changed once it is stored; it
// is only read (copied) afterwards, by any number of threads at once. It is
// the parse of the file alone, before the document is calculated: the copy
// gets its file name, session id and calculation as a load of the file does,
// and holds nothing of the request that parsed it. An entry is used only
// while its file has the same device, inode, size, modification and change
// time; a file changed less than two seconds ago is not kept (two writes
// within the file system's clock step could leave all of them as they were).
// The table is guarded by one mutex, held for look-ups and stores only (never
// while a file is read or a document parsed or copied), and is bounded by an
// entry count and the sum of the kept files' sizes, the least recently used
// entry leaving first. A reload of the configuration (the control server's
// RELOADCONFIG) and a stop of the core empty it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/FileStamp.h"
#include "core/StavixMessages.h"

namespace stavix {

class TSClass_Graphic;

struct TLayoutFileCacheLimits {
  // Kept files at most (a web site has a few dozen layouts); 0 keeps none.
  size_t MaxEntries = 64;
  // Sum of the kept files' sizes at most; a parsed document takes several
  // times its file's size in memory. A larger file is read as before, not kept.
  uint64_t MaxFileBytes = 16u * 1024 * 1024;
  // A file changed less than this many nanoseconds ago is read and parsed,
  // not kept (tests and benchmarks that write their files set 0).
  int64_t RecentChangeNs = 2'000'000'000;
};

class TLayoutFileCache {
 public:
  // A kept parse: immutable once stored.
  struct TEntry {
    TFileStamp Stamp;
    TResourceLanguage Language = TResourceLanguage::sstr_automatic;  // the message language it was parsed in
    std::shared_ptr<const TSClass_Graphic> Document;
  };
  using TEntryPtr = std::shared_ptr<const TEntry>;

  // The kept parse of the path with the stamp (in the current message
  // language), nullptr when there is none. When another thread is parsing
  // that state of the file right now, waits for its parse and answers it
  // (nullptr when that parse failed or was not kept).
  TEntryPtr Find(const std::string& Path, const TFileStamp& Stamp);

  // Parses and keeps a file at most once at a time: Begin marks the path's
  // state as being parsed by this thread (false when another thread already
  // does, or the cache keeps nothing); Finish stores the parse (nullptr:
  // failed or not to be kept) and wakes the threads waiting in Find.
  bool Begin(const std::string& Path, const TFileStamp& Stamp);
  void Finish(const std::string& Path, TEntryPtr Entry);

  // Drops every kept parse (parses under way are not kept).
  void Clear();
  void SetLimits(const TLayoutFileCacheLimits& Limits);
  TLayoutFileCacheLimits Limits() const;
  size_t Count() const;
  uint64_t FileBytes() const;
  // Loads answered from a kept parse, and files parsed for keeping, since the start.
  uint64_t Hits() const;
  uint64_t Parses() const;

 private:
  struct TSlot {
    TEntryPtr Entry;
    std::list<std::string>::iterator Age;
  };
  struct TPending {
    TFileStamp Stamp;
    std::thread::id Owner;
    uint64_t Generation = 0;
    TEntryPtr Result;
    bool Done = false;
  };
  void EvictLocked(std::vector<TEntryPtr>& Dropped);
  TEntryPtr EraseLocked(const std::string& Path);

  mutable std::mutex lock_;
  std::condition_variable finished_;
  TLayoutFileCacheLimits limits_;
  std::unordered_map<std::string, TSlot> slots_;
  std::list<std::string> ages_;  // most recently used first
  std::unordered_map<std::string, std::shared_ptr<TPending>> pending_;
  uint64_t fileBytes_ = 0;
  uint64_t hits_ = 0;
  uint64_t parses_ = 0;
  uint64_t generation_ = 0;  // counts Clear: a parse begun before a clear is not kept
};

// The process's cache.
TLayoutFileCache& LayoutFileCache();

}  // namespace stavix
