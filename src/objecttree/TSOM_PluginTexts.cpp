/*
 * Puts a parameter text into a newly created file, under a given name or a generated temporary
 * one. Both ways pass the open descriptor to WriteAndClose, which writes, syncs and closes it and
 * removes the file on failure. A failed open, write, sync or final close raises 5642.
 */
#include "objecttree/TSOM_PluginTexts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/EStavixError.h"

namespace stavix {

namespace {
constexpr uint16_t kMsgNoTempFile = 5642;

void WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // write may take fewer bytes than asked for, so the loop continues at done.
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EStavixError::CreateRes(kMsgNoTempFile);
    }
    done += size_t(n);
  }
}

void WriteAndClose(int fd, const std::string& path, const String& text) {
  try {
    WriteAll(fd, ToUtf8(text));
    if (::fsync(fd) != 0) throw EStavixError::CreateRes(kMsgNoTempFile);
  } catch (...) {
    ::close(fd);
    ::unlink(path.c_str());
    throw;
  }
  // close can still report a write error, so its result counts too.
  if (::close(fd) != 0) {
    ::unlink(path.c_str());
    throw EStavixError::CreateRes(kMsgNoTempFile);
  }
}
}  // namespace

void WritePluginParamsFile(const std::string& fileName, const String& text) {
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) throw EStavixError::CreateRes(kMsgNoTempFile);
  WriteAndClose(fd, fileName, text);
}

std::string CreatePluginParamsTempFile(const String& text) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  std::string pattern = (folder / "stavix-plugin-XXXXXX").string();
  // mkostemp overwrites the X characters in place and needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // exclusive, mode 0600
  if (fd < 0) throw EStavixError::CreateRes(kMsgNoTempFile);
  const std::string path(name.data());
  WriteAndClose(fd, path, text);
  return path;
}

}  // namespace stavix
