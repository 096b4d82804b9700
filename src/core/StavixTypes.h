// Basic text type of the system and the conversions at its boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace stavix {

// Texts are UTF-16 code units, as positions and stream contents count them.
using String = std::u16string;
using StringView = std::u16string_view;
// Allocator of byte buffers: a buffer of 2 MiB and more is aligned to 2 MiB
// and asks for huge pages, so a large stream is not built one 4 KiB page
// fault at a time.
template <class T>
struct BufferAllocator {
  using value_type = T;
  static constexpr size_t kLarge = size_t(2) << 20;
  BufferAllocator() = default;
  template <class U>
  BufferAllocator(const BufferAllocator<U>&) {}
  T* allocate(size_t n);
  void deallocate(T* p, size_t n) noexcept;
  template <class U>
  bool operator==(const BufferAllocator<U>&) const { return true; }
};
using Bytes = std::vector<uint8_t, BufferAllocator<uint8_t>>;

// UTF-8 <-> UTF-16. Invalid input is replaced by U+FFFD, never rejected.
String FromUtf8(std::string_view s);
std::string ToUtf8(StringView s);

// Shorthand for tests and fixed texts: u"..."_s is a String.
inline String S(const char* ascii) { return FromUtf8(ascii); }

// Case handling of the ASCII letters only, locale-independent.
inline char16_t UpCaseAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
inline char16_t LowCaseAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
String UpperCaseAscii(StringView s);
String LowerCaseAscii(StringView s);

// Code unit by code unit, ASCII letters compared without case. <0, 0, >0.
int CompareText(StringView a, StringView b);
// Code unit by code unit. <0, 0, >0.
int CompareStr(StringView a, StringView b);
inline bool SameText(StringView a, StringView b) { return a.size() == b.size() && CompareText(a, b) == 0; }
// Whether s begins with prefix, ignoring case.
inline bool StartsWithText(StringView s, StringView prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

String IntToStr(int64_t v);

void AdviseHugePages(void* p, size_t bytes);

template <class T>
T* BufferAllocator<T>::allocate(size_t n) {
  const size_t bytes = n * sizeof(T);
  if (bytes < kLarge) return static_cast<T*>(::operator new(bytes));
  const size_t rounded = (bytes + kLarge - 1) / kLarge * kLarge;
  void* p = ::operator new(rounded, std::align_val_t(kLarge));
  AdviseHugePages(p, rounded);
  return static_cast<T*>(p);
}

template <class T>
void BufferAllocator<T>::deallocate(T* p, size_t n) noexcept {
  if (n * sizeof(T) < kLarge)
    ::operator delete(p);
  else
    ::operator delete(p, std::align_val_t(kLarge));
}

}  // namespace stavix
