#include "graphics/GfxDeflateRows.h"

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace stavix::gfx {

namespace {

constexpr int kLitCodes = 286;  // literals, end of block, 29 length codes
constexpr int kDistCodes = 30;
constexpr int kCodeLengthCodes = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15;
constexpr int kMaxCodeLengthBits = 7;
constexpr uint32_t kMaxMatch = 258;
constexpr size_t kMaxDistance = 32768;
// tokens of one block: a literal byte, or a match (bit 31) of its length
// (bits 0-8) at its distance (bits 9-24)
constexpr size_t kBlockTokens = size_t(1) << 16;
constexpr uint32_t kMatch = 1u << 31;
// a block's header: 3 + 14 bits, 19 × 3 bits and at most 316 code lengths of
// 7 + 7 bits, and the end of the block
constexpr size_t kBlockHeaderBytes = 600;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// the order in which a block's header gives the code lengths' own lengths
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The length code (0-28, before adding 257) of every match length 3-258.
constexpr std::array<uint8_t, kMaxMatch + 1> kLengthCode = [] {
  std::array<uint8_t, kMaxMatch + 1> t{};
  for (int c = 0; c < 29; ++c)
    for (uint32_t len = kLengthBase[c]; len <= kMaxMatch && (c == 28 || len < kLengthBase[c + 1]); ++len)
      t[len] = uint8_t(c);
  return t;
}();

int DistCode(uint32_t dist) {
  if (dist <= 4) return int(dist) - 1;
  const uint32_t x = dist - 1;
  const int top = 31 - __builtin_clz(x);
  return 2 * top + int((x >> (top - 1)) & 1);
}

// Bits into bytes, first bit lowest, four bytes at a time.
class TBitWriter {
 public:
  explicit TBitWriter(uint8_t* out) : p_(out) {}
  // Count bits (at most 32) of Bits.
  void Put(uint32_t bits, int count) {
    acc_ |= uint64_t(bits) << n_;
    n_ += count;
    if (n_ >= 32) {
      const uint32_t w = uint32_t(acc_);
      p_[0] = uint8_t(w);
      p_[1] = uint8_t(w >> 8);
      p_[2] = uint8_t(w >> 16);
      p_[3] = uint8_t(w >> 24);
      p_ += 4;
      acc_ >>= 32;
      n_ -= 32;
    }
  }
  // Fills the last byte with zero bits.
  uint8_t* Finish() {
    for (; n_ > 0; n_ -= 8, acc_ >>= 8) *p_++ = uint8_t(acc_);
    n_ = 0;
    return p_;
  }

 private:
  uint8_t* p_;
  uint64_t acc_ = 0;
  int n_ = 0;
};

// The Huffman code lengths of Freq's N symbols, at least two of them used;
// the deepest length. Unused symbols get 0.
int HuffmanDepths(const uint32_t* freq, int n, uint8_t* lens) {
  constexpr int kMaxSymbols = kLitCodes;
  std::array<std::pair<uint32_t, int>, kMaxSymbols> leaves;
  int m = 0;
  for (int s = 0; s < n; ++s) {
    lens[s] = 0;
    if (freq[s]) leaves[size_t(m++)] = {freq[s], s};
  }
  std::sort(leaves.begin(), leaves.begin() + m);
  // leaves are nodes 0..m-1, inner nodes m..2m-2 in the order they are made
  // (so in order of weight): the two lightest nodes are at the front of one
  // queue or the other
  std::array<uint32_t, 2 * kMaxSymbols> weight;
  std::array<int16_t, 2 * kMaxSymbols> parent;
  for (int i = 0; i < m; ++i) weight[size_t(i)] = leaves[size_t(i)].first;
  int leaf = 0, inner = m, next = m;
  auto lightest = [&] {
    if (leaf < m && (inner == next || weight[size_t(leaf)] <= weight[size_t(inner)])) return leaf++;
    return inner++;
  };
  for (; next < 2 * m - 1; ++next) {
    const int a = lightest(), b = lightest();
    weight[size_t(next)] = weight[size_t(a)] + weight[size_t(b)];
    parent[size_t(a)] = parent[size_t(b)] = int16_t(next);
  }
  // a parent is made after its children: depths from the root down
  std::array<uint8_t, 2 * kMaxSymbols> depth;
  depth[size_t(2 * m - 2)] = 0;
  int deepest = 0;
  for (int i = 2 * m - 3; i >= 0; --i) {
    depth[size_t(i)] = uint8_t(std::min(255, depth[size_t(parent[size_t(i)])] + 1));
    if (i < m) {
      lens[leaves[size_t(i)].second] = depth[size_t(i)];
      deepest = std::max(deepest, int(depth[size_t(i)]));
    }
  }
  return deepest;
}

// Huffman code lengths of at most Limit bits: the counts are halved (a used
// symbol stays used) until the tree is shallow enough, at the latest when
// all counts are 1.
void LimitedLengths(const uint32_t* freq, int n, int limit, uint8_t* lens) {
  std::array<uint32_t, kLitCodes> f;
  std::copy(freq, freq + n, f.begin());
  while (HuffmanDepths(f.data(), n, lens) > limit)
    for (int s = 0; s < n; ++s) f[size_t(s)] = (f[size_t(s)] + 1) / 2;
}

// Canonical codes of the lengths, bit-reversed for writing first bit lowest.
void CanonicalCodes(const uint8_t* lens, int n, uint16_t* codes) {
  std::array<uint16_t, kMaxBits + 2> count{}, next{};
  for (int s = 0; s < n; ++s) ++count[lens[s]];
  count[0] = 0;
  uint32_t code = 0;
  for (int bits = 1; bits <= kMaxBits; ++bits) {
    code = (code + count[size_t(bits - 1)]) << 1;
    next[size_t(bits)] = uint16_t(code);
  }
  for (int s = 0; s < n; ++s) {
    const int len = lens[s];
    if (!len) continue;
    uint32_t c = next[size_t(len)]++, r = 0;
    for (int i = 0; i < len; ++i, c >>= 1) r = (r << 1) | (c & 1);
    codes[s] = uint16_t(r);
  }
}

// At least two used symbols, as every Huffman table of a block needs (a
// decoder refuses an incomplete code-length code).
void AtLeastTwo(uint32_t* freq, int n) {
  int used = 0;
  for (int s = 0; s < n; ++s) used += freq[s] != 0;
  for (int s = 0; used < 2 && s < n; ++s)
    if (!freq[s]) {
      freq[s] = 1;
      ++used;
    }
}

struct TBlockCodes {
  std::array<uint8_t, kLitCodes> LitLens{};
  std::array<uint16_t, kLitCodes> LitCodes{};
  std::array<uint8_t, kDistCodes> DistLens{};
  std::array<uint16_t, kDistCodes> DistCodes{};
};

// The block's header: its Huffman tables, their code lengths run-length coded.
void WriteHeader(TBitWriter& bits, bool final, uint32_t* litFreq, uint32_t* distFreq, TBlockCodes& t) {
  AtLeastTwo(litFreq, kLitCodes);
  AtLeastTwo(distFreq, kDistCodes);
  LimitedLengths(litFreq, kLitCodes, kMaxBits, t.LitLens.data());
  LimitedLengths(distFreq, kDistCodes, kMaxBits, t.DistLens.data());
  CanonicalCodes(t.LitLens.data(), kLitCodes, t.LitCodes.data());
  CanonicalCodes(t.DistLens.data(), kDistCodes, t.DistCodes.data());
  int hlit = kLitCodes, hdist = kDistCodes;
  while (hlit > 257 && !t.LitLens[size_t(hlit - 1)]) --hlit;
  while (hdist > 1 && !t.DistLens[size_t(hdist - 1)]) --hdist;

  // the literal/length and distance lengths form one sequence
  std::array<uint8_t, kLitCodes + kDistCodes> all;
  std::copy(t.LitLens.begin(), t.LitLens.begin() + hlit, all.begin());
  std::copy(t.DistLens.begin(), t.DistLens.begin() + hdist, all.begin() + hlit);
  const int total = hlit + hdist;
  // its run-length symbols: a length, 16 (the last length 3-6 more times),
  // 17 (3-10 zeros) or 18 (11-138 zeros), with their extra bits
  std::array<std::pair<uint8_t, uint8_t>, kLitCodes + kDistCodes> sym;
  int nsym = 0;
  std::array<uint32_t, kCodeLengthCodes> clFreq{};
  auto add = [&](int s, int extra) {
    sym[size_t(nsym++)] = {uint8_t(s), uint8_t(extra)};
    ++clFreq[size_t(s)];
  };
  for (int i = 0; i < total;) {
    const uint8_t v = all[size_t(i)];
    int run = 1;
    while (i + run < total && all[size_t(i + run)] == v) ++run;
    i += run;
    if (v == 0) {
      for (; run >= 11; run -= std::min(run, 138)) add(18, std::min(run, 138) - 11);
      if (run >= 3) {
        add(17, run - 3);
        run = 0;
      }
    } else {
      add(v, 0);
      --run;
      for (; run >= 3; run -= std::min(run, 6)) add(16, std::min(run, 6) - 3);
    }
    for (; run > 0; --run) add(v, 0);
  }
  AtLeastTwo(clFreq.data(), kCodeLengthCodes);
  std::array<uint8_t, kCodeLengthCodes> clLens{};
  std::array<uint16_t, kCodeLengthCodes> clCodes{};
  LimitedLengths(clFreq.data(), kCodeLengthCodes, kMaxCodeLengthBits, clLens.data());
  CanonicalCodes(clLens.data(), kCodeLengthCodes, clCodes.data());
  int hclen = kCodeLengthCodes;
  while (hclen > 4 && !clLens[kCodeLengthOrder[hclen - 1]]) --hclen;

  bits.Put(final ? 1 : 0, 1);
  bits.Put(2, 2);  // dynamic Huffman codes
  bits.Put(uint32_t(hlit - 257), 5);
  bits.Put(uint32_t(hdist - 1), 5);
  bits.Put(uint32_t(hclen - 4), 4);
  for (int i = 0; i < hclen; ++i) bits.Put(clLens[kCodeLengthOrder[i]], 3);
  static constexpr int kExtraBits[3] = {2, 3, 7};
  for (int i = 0; i < nsym; ++i) {
    const auto [s, extra] = sym[size_t(i)];
    bits.Put(clCodes[s], clLens[s]);
    if (s >= 16) bits.Put(extra, kExtraBits[s - 16]);
  }
}

void WriteBlock(TBitWriter& bits, bool final, const uint32_t* tokens, size_t count, uint32_t* litFreq,
                uint32_t* distFreq) {
  TBlockCodes t;
  litFreq[kEndOfBlock] = 1;
  WriteHeader(bits, final, litFreq, distFreq, t);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t tok = tokens[i];
    if (!(tok & kMatch)) {
      bits.Put(t.LitCodes[tok], t.LitLens[tok]);
      continue;
    }
    const uint32_t len = tok & 0x1FF, dist = (tok >> 9) & 0xFFFF;
    const int lc = kLengthCode[len], dc = DistCode(dist);
    bits.Put(t.LitCodes[size_t(257 + lc)] | ((len - kLengthBase[lc]) << t.LitLens[size_t(257 + lc)]),
             t.LitLens[size_t(257 + lc)] + kLengthExtra[lc]);
    bits.Put(t.DistCodes[size_t(dc)] | ((dist - kDistBase[dc]) << t.DistLens[size_t(dc)]),
             t.DistLens[size_t(dc)] + kDistExtra[dc]);
  }
  bits.Put(t.LitCodes[kEndOfBlock], t.LitLens[kEndOfBlock]);
}

// How many bytes from A on equal those from B on, up to Max; B may overlap A
// from before (B = A - 1 counts a run of the byte before A).
size_t SameBytes(const uint8_t* a, const uint8_t* b, size_t max) {
  size_t l = 0;
#if defined(__SSE2__)
  // 32 bytes a step: the matches of a page run over whole rows
  const auto differing = [&](size_t at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
    return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
  };
  for (; l + 32 <= max; l += 32) {
    const uint32_t d = differing(l) | differing(l + 16) << 16;
    if (d) return l + size_t(__builtin_ctz(d));
  }
#endif
  for (; l + 8 <= max; l += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + l, 8);
    std::memcpy(&y, b + l, 8);
    if (x != y) return l + size_t(__builtin_ctzll(x ^ y) / 8);
  }
  while (l < max && a[l] == b[l]) ++l;
  return l;
}

}  // namespace

size_t DeflateRowsBound(size_t n) { return 2 * n + kBlockHeaderBytes * (n / kBlockTokens + 1) + 16; }

size_t DeflateRows(const uint8_t* data, size_t n, size_t rowBytes, int level, uint8_t* out, bool lineArtOnly) {
  rowBytes = std::clamp<size_t>(rowBytes, 1, kMaxDistance);
  out[0] = 0x78;  // deflate, 32 KB window
  // the level's hint as zlib gives it (fastest, fast, default, best), no
  // dictionary, and the check that makes the two bytes a multiple of 31
  const unsigned hint = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  out[1] = uint8_t(hint << 6);
  out[1] = uint8_t(out[1] + (31 - (0x7800u + out[1]) % 31) % 31);
  TBitWriter bits(out + 2);
  const std::unique_ptr<uint32_t[]> tokens(new uint32_t[kBlockTokens]);
  std::array<uint32_t, kLitCodes> litFreq{};
  std::array<uint32_t, kDistCodes> distFreq{};
  size_t count = 0, literals = 0;
  // too many bytes written as they are for line art, once 64 KB are coded
  constexpr size_t kFirstCheck = size_t(1) << 16;
  auto notLineArt = [&](size_t done) {
    return lineArtOnly && done >= kFirstCheck && literals * kLineArtLiterals > done;
  };
  auto endBlock = [&](bool final) {
    WriteBlock(bits, final, tokens.get(), count, litFreq.data(), distFreq.data());
    count = 0;
    litFreq.fill(0);
    distFreq.fill(0);
  };
  auto token = [&](uint32_t t) {
    if (count == kBlockTokens) endBlock(false);
    tokens[count++] = t;
  };
  for (size_t p = 0; p < n;) {
    size_t best = 0, dist = 0;
    if (p >= rowBytes) {
      best = SameBytes(data + p, data + p - rowBytes, n - p);
      dist = rowBytes;
    }
    if (p >= 1) {
      const size_t run = SameBytes(data + p, data + p - 1, n - p);
      if (run > best) {
        best = run;
        dist = 1;
      }
    }
    if (best < 3) {
      token(data[p]);
      ++litFreq[data[p]];
      ++p;
      if ((++literals & 0xFFF) == 0 && notLineArt(p)) return 0;
      continue;
    }
    p += best;
    const int dc = DistCode(uint32_t(dist));
    // pieces of at most 258 bytes; none of the last ones shorter than 3
    while (best >= 3) {
      const size_t len = best <= kMaxMatch ? best : best - kMaxMatch < 3 ? best - 3 : kMaxMatch;
      token(kMatch | uint32_t(dist << 9) | uint32_t(len));
      ++litFreq[size_t(257 + kLengthCode[len])];
      ++distFreq[size_t(dc)];
      best -= len;
    }
  }
  if (notLineArt(n)) return 0;
  endBlock(true);
  uint8_t* end = bits.Finish();
  const uint32_t adler = libdeflate_adler32(1, data, n);
  for (int s = 24; s >= 0; s -= 8) *end++ = uint8_t(adler >> s);
  return size_t(end - out);
}

}  // namespace stavix::gfx
