// A small builder of the previous generation's record streams for the legacy
// tests: every field form of the stream, records and top-record identities.
// Texts are written in the builder's text mode (0-2: 16-bit length and 8-bit
// characters; 3: 32-bit byte count and UTF-16LE).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "legacy/TS_Legacy.h"

namespace stavix::legacytest {

class LegacyBytes {
 public:
  explicit LegacyBytes(uint8_t textMode = 0) : mode_(textMode) {}

  uint8_t Mode() const { return mode_; }
  LegacyBytes& SetMode(uint8_t m) {
    mode_ = m;
    return *this;
  }

  LegacyBytes& U8(unsigned v) {
    b_.push_back(uint8_t(v));
    return *this;
  }
  LegacyBytes& Bool(bool v) { return U8(v ? 1 : 0); }
  LegacyBytes& Char8(char c) { return U8(uint8_t(c)); }
  LegacyBytes& U16(unsigned v) { return LE(uint64_t(v & 0xFFFF), 2); }
  LegacyBytes& I16(int v) { return LE(uint64_t(uint16_t(int16_t(v))), 2); }
  LegacyBytes& U32(uint32_t v) { return LE(v, 4); }
  LegacyBytes& I32(int32_t v) { return LE(uint32_t(v), 4); }
  LegacyBytes& Double(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return LE(u, 8);
  }
  // 80-bit extended: 64-bit mantissa with explicit integer bit, sign and 15-bit exponent.
  LegacyBytes& Extended(long double v) {
    uint8_t out[10] = {};
    if (v != 0) {
      const bool neg = std::signbit(v);
      long double a = neg ? -v : v;
      int e = 0;
      long double m = std::frexp(a, &e);  // a = m * 2^e, m in [0.5, 1)
      const uint64_t mant = uint64_t(std::ldexp(m, 64));
      const int exp = e - 1 + 16383;
      for (int i = 0; i < 8; ++i) out[i] = uint8_t(mant >> (8 * i));
      out[8] = uint8_t(exp & 0xFF);
      out[9] = uint8_t(((exp >> 8) & 0x7F) | (neg ? 0x80 : 0));
    }
    return Raw(out, 10);
  }
  // Six-byte real: exponent byte (bias 129, 0 for zero), 39-bit mantissa, sign bit.
  LegacyBytes& Real48(double v) {
    uint8_t out[6] = {};
    if (v != 0) {
      const bool neg = v < 0;
      int e = 0;
      const double m = std::frexp(neg ? -v : v, &e);  // [0.5, 1)
      uint64_t mant = uint64_t(std::llround(std::ldexp(m * 2 - 1, 39)));
      int exp = e - 1 + 129;
      if (mant >> 39) {  // rounded up to 2.0
        mant = 0;
        ++exp;
      }
      out[0] = uint8_t(exp);
      uint64_t bits = mant | (neg ? uint64_t(1) << 39 : 0);
      for (int i = 1; i < 6; ++i) out[i] = uint8_t(bits >> (8 * (i - 1)));
    }
    return Raw(out, 6);
  }
  // Descriptor of `width` 8-bit characters, zero-padded.
  LegacyBytes& Desc(std::string_view s, size_t width = 9) {
    for (size_t i = 0; i < width; ++i) U8(i < s.size() ? uint8_t(s[i]) : 0);
    return *this;
  }
  LegacyBytes& Desc4(std::string_view s) { return Desc(s, 4); }
  // Fixed field: length byte and `width` characters (str6, str16, str20, str40).
  LegacyBytes& Str(std::string_view s, size_t width) {
    U8(uint8_t(s.size()));
    for (size_t i = 0; i < width; ++i) U8(i < s.size() ? uint8_t(s[i]) : ' ');
    return *this;
  }
  // Identity text: 16-bit length and 8-bit characters, whatever the mode.
  LegacyBytes& IdText(std::string_view s) {
    U16(unsigned(s.size()));
    return Raw(s.data(), s.size());
  }
  // A text of 8-bit characters (mode 3: each byte as a UTF-16 code unit).
  LegacyBytes& Text(std::string_view s) {
    if (mode_ == 3) {
      U32(uint32_t(s.size() * 2));
      for (char c : s) U16(uint8_t(c));
      return *this;
    }
    U16(unsigned(s.size()));
    return Raw(s.data(), s.size());
  }
  // A text of UTF-16 code units (mode 3 only).
  LegacyBytes& TextW(std::u16string_view s) {
    U32(uint32_t(s.size() * 2));
    for (char16_t c : s) U16(c);
    return *this;
  }
  LegacyBytes& Memo(std::string_view s) {
    if (mode_ == 3) return Text(s);
    U32(uint32_t(s.size()));
    return Raw(s.data(), s.size());
  }
  LegacyBytes& StrList(const std::vector<std::string>& lines) {
    U16(70).U32(uint32_t(lines.size()));
    for (const auto& l : lines) Text(l);
    return *this;
  }
  LegacyBytes& SortedList(const std::vector<std::string>& lines, bool duplicates = false) {
    U16(69).U32(uint32_t(lines.size()));
    for (const auto& l : lines) Text(l);
    return Bool(duplicates);
  }
  // The type id of a record (its fields follow); Nil() for a missing record.
  LegacyBytes& Id(unsigned typeId) { return U16(typeId); }
  LegacyBytes& Nil() { return U16(0); }
  // The start of a top record: its type id, identity text and version bytes.
  LegacyBytes& Top(unsigned typeId, std::string_view identity, unsigned major, unsigned minor) {
    return Id(typeId).Identity(identity, major, minor);
  }
  LegacyBytes& Identity(std::string_view identity, unsigned major, unsigned minor) {
    return IdText(identity).U8(major).U8(minor);
  }
  // A plain collection (type id 50) header: the count; the items follow.
  LegacyBytes& Coll(uint32_t count) { return Id(50).Count(count); }
  // A record count (its position is kept for OverCounted).
  LegacyBytes& Count(uint32_t count) {
    counts_.push_back(b_.size());
    return U32(count);
  }
  LegacyBytes& Raw(const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b_.insert(b_.end(), c, c + n);
    return *this;
  }
  LegacyBytes& Append(const LegacyBytes& other) {
    for (size_t c : other.counts_) counts_.push_back(b_.size() + c);
    b_.insert(b_.end(), other.b_.begin(), other.b_.end());
    return *this;
  }

  const Bytes& Data() const { return b_; }
  size_t Size() const { return b_.size(); }
  // The bytes without the last n (a stream that ends early).
  Bytes Truncated(size_t n) const { return Bytes(b_.begin(), b_.end() - std::ptrdiff_t(n < b_.size() ? n : b_.size())); }
  TStavixStream Stream() const { return TStavixStream(b_); }
  // The record counts written with Count or Coll, in stream order.
  size_t CountFields() const { return counts_.size(); }
  // The bytes with record count i replaced by `value` (an over-counted collection).
  Bytes OverCounted(size_t i, uint32_t value) const {
    Bytes b = b_;
    for (int k = 0; k < 4; ++k) b[counts_.at(i) + size_t(k)] = uint8_t(value >> (8 * k));
    return b;
  }
  uint32_t CountAt(size_t i) const {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | b_[counts_.at(i) + size_t(k)];
    return v;
  }

 private:
  LegacyBytes& LE(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b_.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  uint8_t mode_;
  Bytes b_;
  std::vector<size_t> counts_;
};

// Loads the message tables and registers the legacy stream classes once, as
// the service's start-up does.
inline void EnsureLegacyStreamClasses() {
  static const bool done = [] {
    EnsureMessageTablesLoaded();
    AddLegacyClasses();
    RegisterLegacyStreamClasses();
    return true;
  }();
  (void)done;
}

}  // namespace stavix::legacytest
