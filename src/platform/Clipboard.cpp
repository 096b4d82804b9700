/*
 * Holds byte blocks in one process-wide map under a recursive mutex. Open keeps that mutex until
 * Close, which must come from the same thread; calls made in between lock it again without
 * deadlock, so a caller can group several steps.
 */
#include "platform/Clipboard.h"

namespace stavix::platform {

Clipboard& Clipboard::Instance() {
  static Clipboard c;
  return c;
}

void Clipboard::Open() { m_.lock(); }
void Clipboard::Close() { m_.unlock(); }

void Clipboard::Empty() {
  std::lock_guard<std::recursive_mutex> l(m_);
  data_.clear();
}

void Clipboard::SetData(const std::u16string& format, const std::vector<uint8_t>& data) {
  std::lock_guard<std::recursive_mutex> l(m_);
  data_[format] = data;
}

bool Clipboard::GetData(const std::u16string& format, std::vector<uint8_t>& data) const {
  std::lock_guard<std::recursive_mutex> l(m_);
  auto it = data_.find(format);
  if (it == data_.end()) return false;
  data = it->second;
  return true;
}

bool Clipboard::HasFormat(const std::u16string& format) const {
  std::lock_guard<std::recursive_mutex> l(m_);
  return data_.count(format) != 0;
}

}  // namespace stavix::platform
