#pragma once
// Cairo back ends of the gfx device layer: a raster page (PNG, BMP, JPEG)
// and a vector document (PDF, one page size per page). Device units are
// pixels of the given resolution; cairo stays inside GfxCairo.cpp.
//
// Raster operations: copy, nop, black, white, not, xor and not-xor are
// drawn exactly for pure colours (xor through cairo's difference operator);
// the other combinations draw as copy.
//
// The raster page writes straight lines itself where cairo's pixels are
// certain (solid opaque pens copied onto the page, horizontal and vertical
// segments whose stroke covers whole pixels, a clip of rectangles only): the
// same pixels as cairo's stroke at a fraction of its cost. Small whole
// ellipses of a solid pen and brush, wholly inside such a clip, it writes
// from stamps that cairo has drawn once. Everything else is drawn by cairo.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/StavixTypes.h"
#include "graphics/GfxDeviceContext.h"

namespace stavix::gfx {

struct CairoTarget;

// What the raster and PDF contexts share: drawing through cairo.
class CairoDC : public DeviceContext {
 public:
  ~CairoDC() override;

 protected:
  CairoDC(int32_t dpi, TextMeasure measure);
  // The back end's current cairo target (none between PDF pages).
  CairoTarget* Target() { return target_.get(); }
  void SetTarget(std::unique_ptr<CairoTarget> t);
  // Whether a raster page writes the lines it can itself (off only for
  // comparisons with cairo), and how many polylines it has written so.
  bool direct_ = true;
  uint64_t directCount_ = 0;
  // How many whole ellipses it has written from its stamps.
  uint64_t ellipseCount_ = 0;

  void OnState(StateChange what, int32_t arg) override;
  void OnClipRect(const TRect& logical) override;
  void OnClipPolygon(std::span<const TPoint> logical) override;
  void OnResetClip() override;
  void DoLine(TPoint from, TPoint to) override;
  void DoPolyline(std::span<const TPoint> pts) override;
  void DoPolyPolygon(std::span<const TPoint> pts, std::span<const int32_t> counts) override;
  void DoPolyBezier(std::span<const TPoint> pts) override;
  void DoRectangle(const TRect& r) override;
  void DoRoundRect(const TRect& r, int32_t w, int32_t h) override;
  void DoEllipse(const TRect& r) override;
  void DoArc(int kind, const TRect& box, TPoint start, TPoint end) override;
  void DoFillRect(const TRect& r, const Brush& brush) override;
  void DoSetPixel(int32_t x, int32_t y, TColor c) override;
  void DoTextOut(int32_t x, int32_t y, StringView text) override;
  void DoBitmap(const TRect& dest, const TBitmap& bmp, const TRect& src, BitmapRop rop) override;

 private:
  CairoTarget& Ready();
  void DeriveDirectClip();
  // Writes the polyline's pixels into the raster page itself; false (nothing
  // drawn) when cairo has to stroke it.
  bool DirectPolyline(std::span<const TPoint> pts);
  // Writes a small whole ellipse of a solid pen and brush into the raster
  // page from its kept stamp (made by cairo on first use); false (nothing
  // drawn) when cairo has to draw it.
  bool DirectEllipse(const TRect& box);
  struct TEllipseStamp;
  std::unique_ptr<CairoTarget> target_;
  bool clipDirty_ = true;
  // The clip as one box of device pixels within the raster page, derived
  // with cairo's clip in Ready(); directClipOk_ false when the clip has
  // polygons or rectangles beyond what the page writes itself.
  bool directClipOk_ = false;
  TRect directClip_;
};

// A raster page of Width × Height pixels at Dpi, cleared to the background.
// At most 400 million pixels.
class CairoRasterDC final : public CairoDC {
 public:
  CairoRasterDC(int32_t width, int32_t height, int32_t dpi = 96, TColor background = clWhite,
                TextMeasure measure = TextMeasure::Fonts);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The colour of a device pixel (alpha ignored).
  TColor Pixel(int32_t x, int32_t y);
  TBitmap ToBitmap();
  Bytes EncodePNG();
  Bytes EncodeBMP();
  Bytes EncodeJPEG(int quality = 90);
  // ---- page output: a PNG of the given zlib level (0..9) with the pixels
  // per metre in its pHYs chunk (the plain EncodePNG: level 3, the Dpi).
  Bytes EncodePNG(int zlibLevel, uint32_t pixelsPerMetre);
  // Writes the page as PNG, BMP or JPEG by the file's extension (".png",
  // ".bmp", ".jpg"/".jpeg"), through a temporary file renamed into place.
  void SaveToFile(const std::string& path, int jpegQuality = 90);
  // Whether the page writes the lines it can itself (on by default; off
  // leaves every line to cairo, for comparisons) and how many it has written.
  void SetDirectDrawing(bool on) { direct_ = on; }
  uint64_t DirectDrawCount() const { return directCount_; }
  uint64_t DirectEllipseCount() const { return ellipseCount_; }

 private:
  int32_t width_, height_;
};

// A PDF document; each StartPage opens a page of its own size in device
// pixels at Dpi. Finish writes the file (through a temporary file renamed
// into place); drawing outside a page raises an error.
class CairoVectorDC final : public CairoDC {
 public:
  explicit CairoVectorDC(std::string path, int32_t dpi = 600, TextMeasure measure = TextMeasure::Fonts);
  ~CairoVectorDC() override;
  void StartPage(int32_t width, int32_t height);
  void EndPage();
  void Finish();
  int32_t PageCount() const { return pages_; }

 private:
  struct Doc;
  std::unique_ptr<Doc> doc_;
  std::string path_;
  int32_t pages_ = 0;
  bool inPage_ = false;
};

}  // namespace stavix::gfx
