/*
 * Decides whether a file name may be used by checking it against a set of root folders. Resolve
 * takes the roots from Get, which copies them under the shared lock, so the file system work runs
 * without holding it. Set replaces the whole set under the exclusive lock.
 */
#include "service/DataFolderRoots.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/StavixTypes.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

namespace fs = std::filesystem;

fs::path CanonicalPath(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : r.lexically_normal();
}

bool Inside(const fs::path& root, const fs::path& candidate) {
  const fs::path rel = candidate.lexically_relative(root);
  // The comparison goes by path parts: with root /data, /data2/a gives ../data2/a and is refused,
  // while /data/b gives b. The root itself gives "." and is refused too.
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

}  // namespace

void TDataFolderRoots::Set(std::vector<String> roots) {
  std::unique_lock lock(mutex_);
  roots_ = std::move(roots);
}

std::vector<String> TDataFolderRoots::Get() const {
  {
    std::shared_lock lock(mutex_);
    if (!roots_.empty()) return roots_;
  }
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  const String folder = system ? system->GetProgramDataFolder() : String();
  return folder.empty() ? std::vector<String>{} : std::vector<String>{folder};
}

String TDataFolderRoots::Resolve(const String& fileName) const {
  if (fileName.empty() || fileName.find(u'\0') != String::npos) return String();
  const fs::path name = fs::path(ToUtf8(fileName));
  for (const String& r : Get()) {
    if (r.empty()) continue;
    const fs::path root = CanonicalPath(fs::path(ToUtf8(r)));
    const fs::path candidate = CanonicalPath(name.is_absolute() ? name : root / name);
    if (Inside(root, candidate)) return FromUtf8(candidate.string());
  }
  return String();
}

}  // namespace stavix
