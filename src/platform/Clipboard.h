// The clipboard of a headless process: data blocks by registered format name,
// shared by the whole process.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace stavix::platform {

class Clipboard {
 public:
  static Clipboard& Instance();
  void Open();
  void Close();
  void Empty();
  void SetData(const std::u16string& format, const std::vector<uint8_t>& data);
  bool GetData(const std::u16string& format, std::vector<uint8_t>& data) const;
  bool HasFormat(const std::u16string& format) const;

 private:
  mutable std::recursive_mutex m_;
  std::map<std::u16string, std::vector<uint8_t>> data_;
};

}  // namespace stavix::platform
