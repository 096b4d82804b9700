// What the fuzz targets share: the message tables loaded once, the input
// split into a selector byte and parts, and a scratch folder of the process.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"

namespace stavix::fuzz {

// The input: data[0] chooses the reader (and its options), the rest is fed to it.
struct Input {
  uint8_t Selector = 0;
  std::string_view Rest;

  Input(const uint8_t* data, size_t size) {
    if (size > 0) Selector = data[0];
    Rest = std::string_view(reinterpret_cast<const char*>(data), size).substr(size > 0 ? 1 : 0);
  }
  Bytes RestBytes() const { return Bytes(Rest.begin(), Rest.end()); }
  String RestText() const { return FromUtf8(Rest); }
  // The parts of the rest separated by a NUL byte (at least `count` parts, the missing ones empty).
  std::vector<std::string_view> Parts(size_t count) const {
    std::vector<std::string_view> parts;
    std::string_view r = Rest;
    while (parts.size() + 1 < count) {
      const size_t nul = r.find('\0');
      if (nul == std::string_view::npos) break;
      parts.push_back(r.substr(0, nul));
      r = r.substr(nul + 1);
    }
    parts.push_back(r);
    while (parts.size() < count) parts.emplace_back();
    return parts;
  }
};

inline void LoadMessagesOnce() {
  static const bool ready = [] {
    EnsureMessageTablesLoaded();
    return true;
  }();
  (void)ready;
}

// A folder of this process under the temporary folder (created once,
// removed when the process ends normally).
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("stavix_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchFolder(), ec);
    });
    return true;
  }();
  (void)cleanup;
  return dir;
}

// Writes the bytes as the file (replacing it) and answers its path.
inline const std::filesystem::path& WriteFuzzFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  return file;
}

// The bytes as the file of that name in the scratch folder.
inline std::filesystem::path WriteScratchFile(const std::string& name, std::string_view bytes) {
  return WriteFuzzFile(ScratchFolder() / name, bytes);
}

// A broken promise of a reader (work or output beyond its bound): ends the
// run like a sanitizer finding.
#define STAVIX_FUZZ_CHECK(cond)                                                      \
  do {                                                                               \
    if (!(cond)) {                                                                   \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

}  // namespace stavix::fuzz
