#pragma once
// A fast zlib stream (RFC 1950 around RFC 1951 deflate) for the rows of a
// line-art page. It looks for two kinds of repetition only: a run of one byte
// (distance 1) and a run of the bytes one row above (distance RowBytes), which
// is what a page of lines, hatches and text over a plain background is made
// of. The tokens go into dynamic Huffman blocks. It touches every byte a
// small constant number of times and needs no match-finding tables, so it is
// several times faster than a general deflate at its fastest level, for a
// stream a quarter or so larger on such pages.
#include <cstddef>
#include <cstdint>

namespace stavix::gfx {

// The most bytes DeflateRows can write for N input bytes.
size_t DeflateRowsBound(size_t n);

// Writes the zlib stream of the N bytes at Data, read as rows of RowBytes
// bytes (1 to 32768), into Out (at least DeflateRowsBound(N) bytes) and
// returns its length. The stream's header names the zlib Level (0-9) it
// stands for, as zlib's would. Holds a token buffer of 256 KB while it runs.
// With LineArtOnly it gives up (and returns 0) as soon as more than one byte
// in kLineArtLiterals of at least the first 64 KB has to be written as it is:
// such rows (text set close, pictures) pack far better with a match finder.
constexpr size_t kLineArtLiterals = 16;
size_t DeflateRows(const uint8_t* data, size_t n, size_t rowBytes, int level, uint8_t* out,
                   bool lineArtOnly = false);

}  // namespace stavix::gfx
