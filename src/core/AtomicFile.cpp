/*
 * Writes a whole buffer to disk or reads a whole file back. Both write overloads pass their bytes
 * to one helper, which fills a temporary sibling and renames it over the target as the last step;
 * a failed step there throws std::runtime_error. Reading loads a TMemoryStream and moves its
 * buffer out.
 */
#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/StavixStream.h"

namespace stavix {

static void WriteAll(const std::string& path, const void* data, size_t size, bool ownerOnly) {
  namespace fs = std::filesystem;
  fs::path target(path);
  fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // For out/a.txt the template is out/.a.txt.XXXXXX; mkstemp replaces the X's in place, so tmpl
  // then names the real file for the rename or unlink.
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) throw std::runtime_error("Cannot create file \"" + path + "\": " + std::strerror(errno));
  bool ok = true;
  // A file that exists keeps its permissions unless it must become owner-only.
  struct stat st;
  if (ownerOnly)
    ::fchmod(fd, 0600);
  else if (::stat(path.c_str(), &st) == 0)
    ::fchmod(fd, st.st_mode & 07777);
  else
    ::fchmod(fd, 0644);
  const auto* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // write may take fewer bytes than asked, so the loop continues behind them.
    p += n;
    left -= size_t(n);
  }
  // Syncing comes before the rename, so the target's name is not moved to data still waiting to be
  // written.
  if (ok && ::fsync(fd) != 0) ok = false;
  int err = errno;
  if (::close(fd) != 0) ok = false;
  if (!ok || ::rename(tmpl.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tmpl.c_str());
    throw std::runtime_error("Cannot write file \"" + path + "\": " + std::strerror(err));
  }
}

void WriteFileAtomic(const std::string& path, const Bytes& data, bool ownerOnly) {
  WriteAll(path, data.data(), data.size(), ownerOnly);
}

void WriteFileAtomic(const std::string& path, const std::string& data, bool ownerOnly) {
  WriteAll(path, data.data(), data.size(), ownerOnly);
}

Bytes ReadWholeFile(const std::string& path) {
  TMemoryStream m;
  m.LoadFromFile(path);
  return std::move(m.Data());
}

}  // namespace stavix
