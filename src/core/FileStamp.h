// The state of a file that a kept parse of it depends on: a change of its
// content, a replacement (a file renamed into place) or a touch changes at
// least one of these.
#pragma once

#include <cstdint>
#include <string>

namespace stavix {

struct TFileStamp {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedNs = 0;
  int64_t ChangedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file; false when the path names no regular file.
bool ReadFileStamp(const std::string& Path, TFileStamp& Stamp);
// True when the file changed less than RecentNs nanoseconds ago, so recently
// that a second change could keep its stamp.
bool FileStampIsRecent(const TFileStamp& Stamp, int64_t RecentNs);

}  // namespace stavix
