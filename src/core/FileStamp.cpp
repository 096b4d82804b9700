/*
 * Takes a file's identity, size and times from one stat call and tells whether either time lies
 * within a given window before the current wall clock.
 */
#include "core/FileStamp.h"

#include <sys/stat.h>
#include <time.h>

namespace stavix {

namespace {

int64_t Nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + int64_t(t.tv_nsec); }

}  // namespace

bool ReadFileStamp(const std::string& Path, TFileStamp& Stamp) {
  struct stat st {};
  // stat follows symbolic links, so a link is judged by its target; on false Stamp keeps its old
  // content.
  if (Path.empty() || ::stat(Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  Stamp.Device = uint64_t(st.st_dev);
  Stamp.Inode = uint64_t(st.st_ino);
  Stamp.Size = int64_t(st.st_size);
  Stamp.ModifiedNs = Nanoseconds(st.st_mtim);
  Stamp.ChangedNs = Nanoseconds(st.st_ctim);
  return true;
}

bool FileStampIsRecent(const TFileStamp& Stamp, int64_t RecentNs) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t limit = Nanoseconds(now) - RecentNs;
  return Stamp.ModifiedNs > limit || Stamp.ChangedNs > limit;
}

}  // namespace stavix
