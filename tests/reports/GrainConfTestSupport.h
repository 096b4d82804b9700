#pragma once
// Builds the bytes of a grain-size configuration file by hand: the object
// records of the binary object stream, with strings either in the current
// form (32-bit byte count, UTF-16LE) or in the 8-bit form of a file without
// stream header (16-bit length, Windows-1252 bytes), and the optional header.
#include <cstdint>
#include <string>
#include <vector>

namespace stavix::grainconftest {

class StreamBytes {
 public:
  explicit StreamBytes(bool eightBitStrings) : eightBit_(eightBitStrings) {}

  // The header: old stream class id 0, the identity with a 16-bit length,
  // the two version bytes.
  void Header(const std::string& identity, uint8_t hi, uint8_t lo) {
    U16(0);
    U16(uint16_t(identity.size()));
    bytes_.insert(bytes_.end(), identity.begin(), identity.end());
    bytes_.push_back(hi);
    bytes_.push_back(lo);
  }
  void Object(uint8_t ident, uint16_t classId, uint32_t itemCount) {
    bytes_.push_back(1);
    bytes_.push_back(ident);
    U16(classId);
    U32(itemCount);
  }
  // A string given in Windows-1252 bytes (ASCII and Latin-1 letters only, so
  // that the UTF-16 form is the byte widened).
  void String8(uint8_t ident, const std::string& cp1252) {
    bytes_.push_back(2);
    bytes_.push_back(ident);
    if (eightBit_) {
      U16(uint16_t(cp1252.size()));
      bytes_.insert(bytes_.end(), cp1252.begin(), cp1252.end());
    } else {
      U32(uint32_t(cp1252.size() * 2));
      for (char c : cp1252) U16(uint8_t(c));
    }
  }
  void Byte(uint8_t ident, uint8_t v) {
    bytes_.push_back(3);
    bytes_.push_back(ident);
    bytes_.push_back(v);
  }
  void Int32(uint8_t ident, int32_t v) {
    bytes_.push_back(5);
    bytes_.push_back(ident);
    U32(uint32_t(v));
  }
  void Real(uint8_t ident, double v) {
    bytes_.push_back(8);
    bytes_.push_back(ident);
    uint64_t u;
    static_assert(sizeof u == sizeof v);
    __builtin_memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) bytes_.push_back(uint8_t(u >> (8 * i)));
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  void U16(uint16_t v) {
    bytes_.push_back(uint8_t(v));
    bytes_.push_back(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
  }
  bool eightBit_;
  std::vector<uint8_t> bytes_;
};

// A small configuration: a dispersing agent named "Natriumpyrophosphat 5 g\xE4"
// (an a-umlaut at the end), a hydrometer "H1", and the default metering-time
// set "Standard" of 30 s, 1 min and 2 min.
inline std::vector<uint8_t> SmallConfiguration(bool withHeader, bool eightBit, uint8_t versionHi = 1,
                                               uint8_t versionLo = 1) {
  StreamBytes b(eightBit);
  if (withHeader) b.Header("STAVIX-GRAINCONFIG", versionHi, versionLo);
  b.Object(0, 691, 3);
  b.Object(2, 695, 1);  // hydrometers
  b.Object(0, 693, 3);
  b.String8(8, "H1");
  b.Real(2, 50);
  b.Real(7, 1.5);
  b.Object(3, 709, 1);  // dispersing agents
  b.Object(0, 708, 3);
  b.String8(1, "Natriumpyrophosphat 5 g\xE4");
  b.String8(2, "0.001");
  b.String8(3, "1");
  b.Object(7, 875, 1);  // metering-time sets
  b.Object(0, 874, 3);
  b.String8(1, "Standard");
  b.Byte(2, 1);
  b.Object(3, 873, 3);
  b.Object(0, 872, 1);
  b.Int32(4, 30);
  b.Object(0, 872, 1);
  b.Int32(3, 1);
  b.Object(0, 872, 1);
  b.Int32(3, 2);
  return b.Bytes();
}

}  // namespace stavix::grainconftest
