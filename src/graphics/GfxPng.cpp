#include "graphics/GfxPng.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>

#include "core/EStavixError.h"
#include "graphics/GfxDeflateRows.h"

namespace stavix::gfx {

namespace {

constexpr int kMaxPalette = 256;
// palette pages up to this zlib level go through the row coder, higher ones
// through libdeflate's match finder
constexpr int kRowCoderLevel = 3;
constexpr size_t kMaxRowCoderRow = 32768;
// IDAT chunks are cut at this size (any size up to 2^31 - 1 is valid)
constexpr size_t kIdatPiece = size_t(1) << 20;

[[noreturn]] void EncodeFailed() { throw EStavixError::CreateResFmt(60963, {u"PNG", u"libdeflate"}); }

inline uint32_t PixelAt(const uint8_t* row, int32_t x) {
  uint32_t v;
  std::memcpy(&v, row + size_t(x) * 4, 4);
  return v & 0xFFFFFFu;
}

// The colours of a page in the order they are first met, with their palette
// index through a small open-addressing table (at most a quarter full).
class TPaletteMap {
 public:
  TPaletteMap() { keys_.fill(kEmpty); }
  // The index of the colour, added when new; -1 when the palette is full.
  int Index(uint32_t rgb) {
    uint32_t h = (rgb * 0x9E3779B1u) >> (32 - kBits);
    for (;;) {
      if (keys_[h] == rgb) return index_[h];
      if (keys_[h] == kEmpty) {
        if (count_ == kMaxPalette) return -1;
        keys_[h] = rgb;
        index_[h] = uint8_t(count_);
        colours_[size_t(count_)] = rgb;
        return count_++;
      }
      h = (h + 1) & (kSize - 1);
    }
  }
  int Count() const { return count_; }
  uint32_t Colour(int i) const { return colours_[size_t(i)]; }

 private:
  static constexpr int kBits = 10;
  static constexpr uint32_t kSize = 1u << kBits;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // never a 24-bit colour
  std::array<uint32_t, kSize> keys_;
  std::array<uint8_t, kSize> index_{};
  std::array<uint32_t, kMaxPalette> colours_{};
  int count_ = 0;
};

// Whether the 8 pixels at Row are all of the colour Run (a colour in both
// halves), alpha ignored.
inline bool SameEight(const uint8_t* row, uint64_t run) {
  constexpr uint64_t kColours = 0x00FFFFFF00FFFFFFull;
  uint64_t a, b, c, d;
  std::memcpy(&a, row, 8);
  std::memcpy(&b, row + 8, 8);
  std::memcpy(&c, row + 16, 8);
  std::memcpy(&d, row + 24, 8);
  return (((a ^ run) | (b ^ run) | (c ^ run) | (d ^ run)) & kColours) == 0;
}

// Palette indices of the page, one byte a pixel, into rows of Width + 1
// bytes whose first byte is the filter type (None); false as soon as the
// page has more than 256 colours. Runs of one colour go 8 pixels at a time.
bool IndexRows(const TPixelRows& p, TPaletteMap& map, uint8_t* out) {
  uint32_t last = PixelAt(p.Data, 0);
  uint8_t lastIndex = uint8_t(map.Index(last));
  const size_t outRow = size_t(p.Width) + 1;
  for (int32_t y = 0; y < p.Height; ++y) {
    const uint8_t* row = p.Data + size_t(y) * p.Stride;
    uint8_t* o = out + size_t(y) * outRow;
    // a row that repeats the one above (colour and alpha alike) has its
    // indices; its last pixel is the colour met last
    if (y > 0 && std::memcmp(row, row - p.Stride, size_t(p.Width) * 4) == 0) {
      std::memcpy(o, o - outRow, outRow);
      continue;
    }
    *o++ = 0;
    int32_t x = 0;
    while (x < p.Width) {
      const uint64_t run = uint64_t(last) * 0x100000001ull;
      while (x + 8 <= p.Width && SameEight(row + size_t(x) * 4, run)) {
        std::memset(o + x, lastIndex, 8);
        x += 8;
      }
      for (const int32_t end = std::min(p.Width, x + 8); x < end; ++x) {
        const uint32_t c = PixelAt(row, x);
        if (c != last) {
          const int i = map.Index(c);
          if (i < 0) return false;
          last = c;
          lastIndex = uint8_t(i);
        }
        o[x] = lastIndex;
      }
    }
  }
  return true;
}

int BitDepthFor(int colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

// One row of indices packed to Depth bits a pixel, the first pixel in the
// high bits; the last byte is filled up with zero bits.
template <int Depth>
void PackRow(const uint8_t* src, uint8_t* dst, int32_t width) {
  constexpr int kPerByte = 8 / Depth;
  int32_t x = 0;
  // the indices of one byte each land on bits of their own in the top byte
  // of a product, with no carries
  if constexpr (Depth == 1) {
    for (; x + 8 <= width; x += 8) {
      uint64_t v;
      std::memcpy(&v, src + x, 8);
      *dst++ = uint8_t((v * 0x8040201008040201ull) >> 56);
    }
  } else if constexpr (Depth == 2) {
    for (; x + 4 <= width; x += 4) {
      uint32_t v;
      std::memcpy(&v, src + x, 4);
      *dst++ = uint8_t((v * 0x40100401u) >> 24);
    }
  } else {
    for (; x + 2 <= width; x += 2) *dst++ = uint8_t((src[x] << 4) | src[x + 1]);
  }
  if (x < width) {
    unsigned acc = 0;
    int k = 0;
    for (; x < width; ++x, ++k) acc = (acc << Depth) | src[x];
    *dst = uint8_t(acc << (Depth * (kPerByte - k)));
  }
}

// Packs the rows of IndexRows to Depth bits a pixel in place: row y then
// starts at y × (RowBytes + 1), never after where its bytes are read.
void PackRows(uint8_t* rows, int32_t width, int32_t height, int depth, size_t rowBytes) {
  if (depth == 8) return;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = rows + size_t(y) * (size_t(width) + 1) + 1;
    uint8_t* dst = rows + size_t(y) * (rowBytes + 1);
    *dst++ = 0;
    if (depth == 1) PackRow<1>(src, dst, width);
    else if (depth == 2) PackRow<2>(src, dst, width);
    else PackRow<4>(src, dst, width);
  }
}

// Scanlines of 8-bit RGB, each byte less the byte of the pixel before it
// (filter Sub).
void RgbRows(const TPixelRows& p, uint8_t* out) {
  const size_t rowBytes = size_t(p.Width) * 3;
  for (int32_t y = 0; y < p.Height; ++y) {
    const uint8_t* row = p.Data + size_t(y) * p.Stride;
    uint8_t* o = out + size_t(y) * (rowBytes + 1);
    *o++ = 1;
    uint8_t pr = 0, pg = 0, pb = 0;
    for (int32_t x = 0; x < p.Width; ++x) {
      const uint32_t c = PixelAt(row, x);
      const uint8_t r = uint8_t(c >> 16), g = uint8_t(c >> 8), b = uint8_t(c);
      o[0] = uint8_t(r - pr);
      o[1] = uint8_t(g - pg);
      o[2] = uint8_t(b - pb);
      o += 3;
      pr = r;
      pg = g;
      pb = b;
    }
  }
}

// Working memory of one thread's encoder, kept for its next page when it is
// at most kKeptScratch bytes.
constexpr size_t kKeptScratch = size_t(1) << 24;
class TScratch {
 public:
  // Bytes bytes (contents undefined); the memory stays this thread's until
  // Done.
  uint8_t* Get(size_t bytes) {
    if (bytes > capacity_) {
      data_.reset();
      data_.reset(new uint8_t[bytes]);
      capacity_ = bytes;
    }
    return data_.get();
  }
  void Done() {
    if (capacity_ > kKeptScratch) {
      data_.reset();
      capacity_ = 0;
    }
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
};

// Gives a scratch back (Done) however its user leaves.
struct TScratchUse {
  TScratch& S;
  ~TScratchUse() { S.Done(); }
};

// One compressor per thread, kept for the next page of the same level.
libdeflate_compressor* CompressorFor(int level) {
  struct Cached {
    libdeflate_compressor* C = nullptr;
    int Level = -1;
    ~Cached() { libdeflate_free_compressor(C); }
  };
  thread_local Cached cached;
  if (cached.Level != level) {
    libdeflate_free_compressor(cached.C);
    cached.C = libdeflate_alloc_compressor(level);
    cached.Level = cached.C ? level : -1;
  }
  return cached.C;
}

void Put32BE(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

void PutChunk(Bytes& out, const char (&type)[5], const uint8_t* data, size_t n) {
  Put32BE(out, uint32_t(n));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (n) out.insert(out.end(), data, data + n);
  Put32BE(out, uint32_t(libdeflate_crc32(0, out.data() + start, n + 4)));
}

}  // namespace

Bytes EncodeOpaquePNG(const TPixelRows& rows, int zlibLevel, uint32_t pixelsPerMetre) {
  if (rows.Width <= 0 || rows.Height <= 0) EncodeFailed();
  // every byte of the rows is written below: the buffer is not cleared first
  // the filtered rows and their deflated copy live in memory the thread
  // keeps from page to page
  thread_local TScratch rawScratch, packedScratch;
  const TScratchUse rawUse{rawScratch}, packedUse{packedScratch};
  TPaletteMap palette;
  uint8_t* raw = rawScratch.Get((size_t(rows.Width) + 1) * size_t(rows.Height));
  const bool indexed = IndexRows(rows, palette, raw);
  const int depth = indexed ? BitDepthFor(palette.Count()) : 8;
  const size_t rowBytes = indexed ? (size_t(rows.Width) * size_t(depth) + 7) / 8 : size_t(rows.Width) * 3;
  const size_t rawBytes = (rowBytes + 1) * size_t(rows.Height);
  if (indexed) {
    PackRows(raw, rows.Width, rows.Height, depth, rowBytes);
  } else {
    raw = rawScratch.Get(rawBytes);
    RgbRows(rows, raw);
  }

  const int level = std::clamp(zlibLevel, 0, 9);
  uint8_t* packed = nullptr;
  size_t packedBytes = 0;
  if (indexed && level >= 1 && level <= kRowCoderLevel && rowBytes + 1 <= kMaxRowCoderRow) {
    // line art at a fast level: runs of a byte and of the row above (within
    // deflate's window); a page that turns out to be mostly text or
    // pictures goes to libdeflate below
    packed = packedScratch.Get(DeflateRowsBound(rawBytes));
    packedBytes = DeflateRows(raw, rawBytes, rowBytes + 1, level, packed, true);
  }
  if (packedBytes == 0) {
    libdeflate_compressor* z = CompressorFor(level);
    if (!z) EncodeFailed();
    const size_t bound = libdeflate_zlib_compress_bound(z, rawBytes);
    packed = packedScratch.Get(bound);
    packedBytes = libdeflate_zlib_compress(z, raw, rawBytes, packed, bound);
    if (packedBytes == 0) EncodeFailed();
  }

  Bytes out;
  const size_t pieces = (packedBytes + kIdatPiece - 1) / kIdatPiece;
  out.reserve(8 + 25 + 21 + 12 + 3 * kMaxPalette + packedBytes + 12 * pieces + 12);
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
  uint8_t ihdr[13];
  for (int i = 0; i < 4; ++i) {
    ihdr[i] = uint8_t(uint32_t(rows.Width) >> (24 - 8 * i));
    ihdr[4 + i] = uint8_t(uint32_t(rows.Height) >> (24 - 8 * i));
  }
  ihdr[8] = uint8_t(depth);
  ihdr[9] = indexed ? 3 : 2;  // colour type: palette or RGB
  ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filters, not interlaced
  PutChunk(out, "IHDR", ihdr, sizeof ihdr);
  uint8_t phys[9];
  for (int i = 0; i < 4; ++i) phys[i] = phys[4 + i] = uint8_t(pixelsPerMetre >> (24 - 8 * i));
  phys[8] = 1;  // the unit is the metre
  PutChunk(out, "pHYs", phys, sizeof phys);
  if (indexed) {
    uint8_t plte[3 * kMaxPalette];
    for (int i = 0; i < palette.Count(); ++i) {
      const uint32_t c = palette.Colour(i);
      plte[3 * i] = uint8_t(c >> 16);
      plte[3 * i + 1] = uint8_t(c >> 8);
      plte[3 * i + 2] = uint8_t(c);
    }
    PutChunk(out, "PLTE", plte, size_t(palette.Count()) * 3);
  }
  for (size_t at = 0; at < packedBytes; at += kIdatPiece)
    PutChunk(out, "IDAT", packed + at, std::min(kIdatPiece, packedBytes - at));
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace stavix::gfx
