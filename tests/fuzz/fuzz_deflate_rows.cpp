// The row coder of PNG pages over arbitrary bytes and row lengths: zlib must
// inflate every stream back to the bytes (checking the Adler-32 and every
// Huffman table), and no stream may pass the coder's stated bound.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/GfxDeflateRows.h"

using namespace stavix::gfx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // the first two bytes give the row length (1 to 32768), the rest are rows
  const size_t rowBytes = 1 + ((size_t(data[0]) | (size_t(data[1]) << 8)) & 0x7FFF);
  data += 2;
  size -= 2;
  const size_t bound = DeflateRowsBound(size);
  std::vector<uint8_t> packed(bound);
  const size_t n = DeflateRows(data, size, rowBytes, 3, packed.data());
  if (n > bound) std::abort();
  std::vector<uint8_t> back(size + 1);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) std::abort();
  z.next_in = packed.data();
  z.avail_in = uInt(n);
  z.next_out = back.data();
  z.avail_out = uInt(back.size());
  const int rc = inflate(&z, Z_FINISH);
  const size_t got = z.total_out;
  inflateEnd(&z);
  if (rc != Z_STREAM_END || got != size || (size && std::memcmp(back.data(), data, size) != 0)) std::abort();
  return 0;
}
