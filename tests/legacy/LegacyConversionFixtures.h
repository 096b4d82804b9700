// Fixtures of the conversion tests: a writer of record streams of the
// previous generation (texts in 8-bit form, as files of that generation hold
// them), files in a folder of their own, and the class XML of a converted
// object checked by xmllint.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix::legacytest {

namespace fs = std::filesystem;

// The fields of a record stream, appended in stream order.
class TRecordBytes {
 public:
  TRecordBytes& U8(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  TRecordBytes& Bool(bool v) { return U8(v ? 1 : 0); }
  TRecordBytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  TRecordBytes& I16(int16_t v) { return U16(uint16_t(v)); }
  TRecordBytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  TRecordBytes& I32(int32_t v) { return U32(uint32_t(v)); }
  TRecordBytes& Double(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return U32(uint32_t(u)).U32(uint32_t(u >> 32));
  }
  // A record's type id (0: no record).
  TRecordBytes& Id(uint16_t id) { return U16(id); }
  // A fixed field of n 8-bit characters, filled with zero bytes.
  TRecordBytes& Fixed(const std::string& s, size_t n) {
    for (size_t i = 0; i < n; ++i) U8(i < s.size() ? uint8_t(s[i]) : 0);
    return *this;
  }
  TRecordBytes& Desc9(const std::string& s) { return Fixed(s, 9); }
  TRecordBytes& Desc4(const std::string& s) { return Fixed(s, 4); }
  // A length byte and up to n characters.
  TRecordBytes& ShortString(const std::string& s, size_t n) {
    U8(uint8_t(std::min(s.size(), n)));
    return Fixed(s, n);
  }
  // A text in text modes 0 to 2 (16-bit length), also the identity text.
  TRecordBytes& Text(const std::string& s) {
    U16(uint16_t(s.size()));
    for (char c : s) U8(uint8_t(c));
    return *this;
  }
  TRecordBytes& IdText(const std::string& s) { return Text(s); }
  // The identity of a top record: identity text, major, minor.
  TRecordBytes& Identity(const std::string& s, uint8_t major, uint8_t minor) { return Text(s).U8(major).U8(minor); }
  TRecordBytes& StrList(const std::vector<std::string>& lines) {
    U16(70).U32(uint32_t(lines.size()));
    for (const auto& l : lines) Text(l);
    return *this;
  }
  TRecordBytes& SortedList(const std::vector<std::string>& lines) {
    U16(69).U32(uint32_t(lines.size()));
    for (const auto& l : lines) Text(l);
    return U8(0);
  }
  // A plain collection record (type id 50) of n items; the items follow.
  TRecordBytes& Coll(uint32_t n) { return U16(50).U32(n); }
  TRecordBytes& Append(const TRecordBytes& other) {
    b_.insert(b_.end(), other.b_.begin(), other.b_.end());
    return *this;
  }
  const std::vector<uint8_t>& Data() const { return b_; }
  void WriteTo(const fs::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b_.data()), std::streamsize(b_.size()));
  }

 private:
  std::vector<uint8_t> b_;
};

// A folder of its own per test, removed afterwards.
class TTempFolder {
 public:
  TTempFolder() {
    path_ = fs::temp_directory_path() / ("stavix_legacyconv_" + std::to_string(::getpid()) + "_" +
                                         std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TTempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  String Folder() const { return FromUtf8(path_.string() + "/"); }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

inline Bytes ToBytes(const TRecordBytes& b) { return Bytes(b.Data().begin(), b.Data().end()); }

// The message and every line of an error, one a line.
inline std::string ErrorText(const EStavixError& e) {
  std::string text = ToUtf8(e.Message());
  for (const String& line : e.Errors()) text += "\n" + ToUtf8(line);
  return text;
}

// Every prefix of the record stream (cut at each byte), and the stream with
// each of its 32-bit words raised to 0x7FFFFFFF in turn (over-counted
// collections and lengths), loaded by `load` from a file: the loader either
// succeeds or raises the system's error; no other exception, no crash.
template <class Load>
void LoadCutAndOvercountedVariants(const TRecordBytes& record, const fs::path& folder, const std::string& name,
                                   Load load) {
  const std::vector<uint8_t>& data = record.Data();
  auto tryLoad = [&](const std::vector<uint8_t>& bytes, const std::string& variant) {
    const fs::path file = folder / name;
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    try {
      load(file.string());
    } catch (const EStavixError&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << " " << variant << ": " << typeid(e).name() << " " << e.what();
    }
  };
  for (size_t n = 0; n < data.size(); ++n)
    tryLoad(std::vector<uint8_t>(data.begin(), data.begin() + std::ptrdiff_t(n)), "cut at " + std::to_string(n));
  for (size_t at = 0; at + 4 <= data.size(); ++at) {
    std::vector<uint8_t> bytes = data;
    bytes[at] = 0xFF, bytes[at + 1] = 0xFF, bytes[at + 2] = 0xFF, bytes[at + 3] = 0x7F;
    tryLoad(bytes, "raised at " + std::to_string(at));
  }
}

inline int RunXmllint(const fs::path& file) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp("xmllint", "xmllint", "--noout", file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The object's class XML; xmllint must accept it.
inline std::string CheckedClassXml(TS_Stavix& object, const fs::path& folder, const std::string& name) {
  const fs::path file = folder / (name + ".xml");
  object.SaveToClassXMLFile(file.string());
  std::ifstream in(file, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(RunXmllint(file), 0) << xml.substr(0, 2000);
  return xml;
}

}  // namespace stavix::legacytest
