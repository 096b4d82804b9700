#pragma once
// PNG encoding of an opaque raster page. A page of at most 256 colours (line
// art, the usual log or map page) is written with a palette of 1, 2, 4 or 8
// bits per pixel; any other page as 8-bit RGB. Both decode to the page's
// pixels exactly; the zlib level says how hard the deflate stream is
// compressed (0 stores it, 9 packs it smallest), as for any PNG writer. A
// palette page at levels 1 to 3 is packed by the row coder (runs of a byte
// and of the row above, GfxDeflateRows.h), which is several times faster
// than a general deflate on line art; a page the row coder finds not to be
// line art (mostly text or pictures), levels 4 to 9 and RGB pages go through
// libdeflate at that level.
#include <cstddef>
#include <cstdint>

#include "core/StavixTypes.h"

namespace stavix::gfx {

// Rows of 32-bit pixels 0xAARRGGBB in native byte order, Stride bytes apart.
// The alpha byte is ignored: the page is opaque.
struct TPixelRows {
  const uint8_t* Data = nullptr;
  size_t Stride = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// The PNG of the rows, with the pixels per metre in its pHYs chunk. Besides
// the PNG itself it holds the filtered rows (at most 3 × Width + 1 bytes a
// row) and their deflated copy while compressing; each thread keeps its last
// compressor (about a megabyte at most) and that working memory for its next
// page, up to 16 MB of each. Raises "The drawing could not be
// written as PNG" when the compressor cannot be had.
Bytes EncodeOpaquePNG(const TPixelRows& rows, int zlibLevel, uint32_t pixelsPerMetre);

}  // namespace stavix::gfx
