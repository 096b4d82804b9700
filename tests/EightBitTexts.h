// Test support: a stream of the current object format rewritten as the
// previous generation stored texts (a 16-bit length and one byte per
// character), for the readers of version-1 files.
#pragma once

#include <cstddef>

#include "core/StavixTypes.h"

namespace stavix::testsupport {

// The object records of a current stream with every text rewritten as the
// previous generation stored it: a 16-bit length and one byte per character.
inline void ToEightBitTexts(const Bytes& in, size_t& pos, Bytes& out) {
  auto u32 = [&](size_t at) { return size_t(in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (size_t(in[at + 3]) << 24)); };
  const uint8_t tag = in[pos];
  if (tag == 1) {
    const size_t count = u32(pos + 4);
    out.insert(out.end(), in.begin() + pos, in.begin() + pos + 8);
    pos += 8;
    for (size_t i = 0; i < count; ++i) ToEightBitTexts(in, pos, out);
    return;
  }
  out.push_back(in[pos]);
  out.push_back(in[pos + 1]);
  pos += 2;
  size_t n = 0;
  switch (tag) {
    case 2: {
      const size_t bytes = u32(pos);
      out.push_back(uint8_t(bytes / 2));
      out.push_back(uint8_t(bytes / 2 >> 8));
      for (size_t k = 0; k < bytes; k += 2) out.push_back(in[pos + 4 + k]);
      pos += 4 + bytes;
      return;
    }
    case 3: n = 1; break;
    case 4: case 6: n = 2; break;
    case 5: case 7: n = 4; break;
    case 10: case 11: n = 4 + u32(pos); break;
    default: n = 8;
  }
  out.insert(out.end(), in.begin() + pos, in.begin() + pos + n);
  pos += n;
}

}  // namespace stavix::testsupport
