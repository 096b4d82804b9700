// The row coder's zlib streams, inflated by zlib itself (which also checks
// the Adler-32 and every Huffman table) and compared with their input: runs
// at and around the longest match, rows at deflate's farthest distance,
// blocks full of literals, skewed byte counts whose Huffman tree is deeper
// than deflate allows, and random pages of runs, repeated rows and noise.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/GfxDeflateRows.h"

namespace stavix::gfx {
namespace {

using Buffer = std::vector<uint8_t>;

// The stream of Data, written into a buffer of exactly the bound followed by
// guard bytes that must stay untouched; empty when the coder gave up.
Buffer Deflate(const Buffer& data, size_t rowBytes, int level = 3, bool lineArtOnly = false) {
  const size_t bound = DeflateRowsBound(data.size());
  Buffer out(bound + 64, 0xA5);
  const size_t n = DeflateRows(data.data(), data.size(), rowBytes, level, out.data(), lineArtOnly);
  EXPECT_LE(n, bound);
  EXPECT_TRUE(std::all_of(out.begin() + std::ptrdiff_t(bound), out.end(), [](uint8_t b) { return b == 0xA5; }))
      << "written past the bound";
  out.resize(n);
  return out;
}

// What zlib inflates the stream to; Ok only when it reaches the stream's end
// with a valid check value and nothing follows.
struct Inflated {
  bool Ok = false;
  Buffer Data;
  std::string Error;
};
Inflated Inflate(const Buffer& stream, size_t expect) {
  Inflated r;
  r.Data.resize(expect + 1);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return r;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = uInt(stream.size());
  z.next_out = r.Data.data();
  z.avail_out = uInt(r.Data.size());
  const int rc = inflate(&z, Z_FINISH);
  r.Ok = rc == Z_STREAM_END && z.avail_in == 0;
  if (z.msg) r.Error = z.msg;
  r.Data.resize(z.total_out);
  inflateEnd(&z);
  return r;
}

void ExpectRoundTrip(const Buffer& data, size_t rowBytes, const std::string& name) {
  SCOPED_TRACE(name + ", " + std::to_string(data.size()) + " bytes, rows of " + std::to_string(rowBytes));
  const Buffer stream = Deflate(data, rowBytes);
  const Inflated back = Inflate(stream, data.size());
  ASSERT_TRUE(back.Ok) << "zlib: " << back.Error;
  ASSERT_EQ(back.Data.size(), data.size());
  EXPECT_TRUE(back.Data == data);
}

Buffer Repeat(size_t n, uint8_t b) { return Buffer(n, b); }

TEST(DeflateRows, ZlibInflatesEveryStreamToItsInput) {
  std::mt19937 rnd(7);
  auto noise = [&](size_t n, int values) {
    Buffer b(n);
    for (uint8_t& x : b) x = uint8_t(rnd() % unsigned(values));
    return b;
  };
  // a row of text-like noise over a background, then the same row again
  // and again, then another
  Buffer rows;
  for (int r = 0; r < 40; ++r) {
    Buffer row = Repeat(709, 0);
    if (r % 7 < 3)
      for (int x = 100 + r; x < 300; x += 3) row[size_t(x)] = uint8_t(rnd() % 20);
    rows.insert(rows.end(), row.begin(), row.end());
  }
  // bytes counted 1, 1, 2, 3, 5, 8, ...: an unlimited Huffman tree of 25
  // levels, shuffled so that few runs form
  Buffer fibonacci;
  for (uint32_t s = 0, a = 1, b = 1; s < 25; ++s, std::swap(a, b), b += a)
    fibonacci.insert(fibonacci.end(), a, uint8_t(s * 7));
  std::shuffle(fibonacci.begin(), fibonacci.end(), rnd);
  // rows of exactly deflate's window, each the one above with a change
  Buffer farthest = noise(32768, 4);
  for (int r = 1; r < 4; ++r) {
    farthest.insert(farthest.end(), farthest.end() - 32768, farthest.end());
    farthest[farthest.size() - 1000 * size_t(r)] ^= 1;
  }
  struct Case {
    std::string Name;
    Buffer Data;
    size_t RowBytes;
  } cases[] = {
      {"empty", {}, 1},
      {"one byte", {42}, 1},
      {"two bytes", {1, 1}, 5},
      {"three equal bytes", {9, 9, 9}, 100},
      {"a run of 258", Repeat(258, 3), 1000},
      {"a run of 259", Repeat(259, 3), 1000},
      {"a run of 260", Repeat(260, 3), 1000},
      {"a run of 261", Repeat(261, 3), 1000},
      {"a run of 517", Repeat(517, 3), 1000},
      {"a run of 518", Repeat(518, 3), 1000},
      {"a megabyte of one byte", Repeat(1 << 20, 0xFF), 4097},
      {"repeated rows", rows, 709},
      {"rows at the farthest distance", farthest, 32768},
      {"rows of one byte", noise(5000, 3), 1},
      {"literals over several blocks", noise(300000, 256), 707},
      {"skewed counts", fibonacci, 1000},
  };
  for (const Case& c : cases) ExpectRoundTrip(c.Data, c.RowBytes, c.Name);
}

TEST(DeflateRows, RandomPagesOfRunsRowsAndNoise) {
  std::mt19937 rnd(2026);
  for (int i = 0; i < 300; ++i) {
    const size_t rowBytes = 1 + rnd() % (i % 10 == 0 ? 40000 : 900);
    const size_t rows = 1 + rnd() % (i % 10 == 0 ? 4 : 60);
    const int values = 1 + int(rnd() % 256);
    Buffer data(rowBytes * rows);
    for (size_t r = 0; r < rows; ++r) {
      uint8_t* row = data.data() + r * rowBytes;
      if (r > 0 && rnd() % 3 == 0) {
        // the row above, with a few changes
        std::memcpy(row, row - rowBytes, rowBytes);
        for (unsigned k = rnd() % 4; k > 0; --k) row[rnd() % rowBytes] = uint8_t(rnd() % unsigned(values));
        continue;
      }
      for (size_t x = 0; x < rowBytes;) {
        const size_t run = std::min<size_t>(rowBytes - x, rnd() % 2 ? 1 : 1 + rnd() % 600);
        std::memset(row + x, int(rnd() % unsigned(values)), run);
        x += run;
      }
    }
    ExpectRoundTrip(data, rowBytes, "page " + std::to_string(i));
    if (HasFailure()) return;
  }
}

TEST(DeflateRows, TheHeaderNamesTheLevelAsZlibDoes) {
  // the level field of the header's second byte: 0 fastest (0, 1), 1 fast
  // (2-5), 2 default (6), 3 best (7-9)
  const Buffer data = Repeat(1000, 0);
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 1}, {6, 2}, {7, 3}, {9, 3}};
  for (auto [level, hint] : cases) {
    const Buffer stream = Deflate(data, 100, level);
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(stream[0], 0x78) << level;
    EXPECT_EQ(stream[1] >> 6, hint) << level;
    EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0) << level;
    EXPECT_TRUE(Inflate(stream, data.size()).Ok) << level;
  }
}

TEST(DeflateRows, LineArtOnlyGivesUpOnRowsOfTextOrNoise) {
  std::mt19937 rnd(11);
  auto page = [&](int literalEvery) {
    // white rows of 708 bytes with a changing byte every few bytes
    Buffer b(708 * 400, 1);
    for (size_t i = 0; i < b.size(); i += size_t(literalEvery)) b[i] = uint8_t(rnd() % 200 + 2);
    return b;
  };
  struct Case {
    const char* Name;
    Buffer Data;
    bool GivesUp;
  } cases[] = {
      {"one byte in 40 changes", page(40), false},
      {"one byte in 10 changes", page(10), true},
      {"noise", [&] { Buffer b(200000); for (auto& x : b) x = uint8_t(rnd()); return b; }(), true},
      {"noise under 64 KB", [&] { Buffer b(60000); for (auto& x : b) x = uint8_t(rnd()); return b; }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Buffer stream = Deflate(c.Data, 708, 3, true);
    EXPECT_EQ(stream.empty(), c.GivesUp);
    // without the condition every input is coded
    const Buffer full = Deflate(c.Data, 708, 3, false);
    EXPECT_TRUE(Inflate(full, c.Data.size()).Data == c.Data);
    if (!stream.empty()) EXPECT_TRUE(stream == full);
  }
}

TEST(DeflateRows, RunsAndRepeatedRowsPackTight) {
  // a page of 707 × 1000 white bytes with a black frame and ticks: a few
  // tokens a row
  const size_t rowBytes = 708;
  Buffer page(rowBytes * 1000, 1);
  for (size_t y = 0; y < 1000; ++y) {
    page[y * rowBytes] = 0;  // the filter byte
    page[y * rowBytes + 41] = page[y * rowBytes + 667] = 2;
    if (y % 20 == 0) std::memset(&page[y * rowBytes + 41], 2, y % 100 == 0 ? 30 : 15);
  }
  const Buffer stream = Deflate(page, rowBytes);
  EXPECT_LT(stream.size(), page.size() / 100);
  EXPECT_TRUE(Inflate(stream, page.size()).Data == page);
}

}  // namespace
}  // namespace stavix::gfx
