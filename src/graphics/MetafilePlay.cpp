/*
 * Measures metafiles and plays them onto a device context, scaled into a destination box.
 * PlayMetafile chooses a record loop by format; each loop walks the records by their stored sizes,
 * has libUEMF check them and turns them into device calls. An MpPlayer carries what the records
 * share: the mapping, the object table, the saved states and the path. The device holds only the
 * combined mapping, so a change to any part of it must be composed again before the next drawing
 * call. Malformed input raises an error, which can happen after earlier records have been drawn.
 */
#include "graphics/MetafilePlay.h"

#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "graphics/PictureDecode.h"

namespace stavix::gfx {

namespace {

// Being noreturn, a failed check ends its caller too, so the code after a check can rely on what
// was checked.
[[noreturn]] void MpInvalid() { throw EStavixError::CreateRes(60990); }

// Little-endian read built from single bytes, so alignment does not matter: 10 27 00 00 gives
// 10000. Reading past the end raises, which lets callers name a field's offset without testing the
// record's length first.
uint32_t MpU32(std::span<const uint8_t> d, size_t at) {
  if (at + 4 > d.size()) MpInvalid();
  return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) | (uint32_t(d[at + 3]) << 24);
}
int32_t MpI32(std::span<const uint8_t> d, size_t at) { return int32_t(MpU32(d, at)); }
uint16_t MpU16(std::span<const uint8_t> d, size_t at) {
  if (at + 2 > d.size()) MpInvalid();
  return uint16_t(d[at] | (d[at + 1] << 8));
}
int16_t MpI16(std::span<const uint8_t> d, size_t at) { return int16_t(MpU16(d, at)); }
// Infinity and NaN become 0, so that a damaged transform field does not spread through the mapping
// arithmetic.
float MpF32(std::span<const uint8_t> d, size_t at) {
  const uint32_t v = MpU32(d, at);
  float f;
  std::memcpy(&f, &v, 4);
  return std::isfinite(f) ? f : 0.0f;
}

// Keeps the low 24 bits and drops whatever the top byte holds: 0x02123456 becomes 0x123456.
TColor MpColor(uint32_t colorref) { return TColor(colorref & 0x00FFFFFFu); }

// ---- device objects of a picture ------------------------------------------------

using MpObject = std::variant<std::monostate, Pen, Brush, Font>;

// The style word packs the line style in its low four bits, the cap in 0x0F00, the join in 0xF000
// and the geometric flag in 0x00010000. For example 0x00011201 with width 5 is style 1, geometric,
// flat cap, bevel join, 5 wide. Without the flag a width of 0 or 1 gives a pen of width 0, and a
// larger width makes the pen geometric anyway. Line styles above 7 fall back to solid.
Pen MpPen(uint32_t style, int32_t width, TColor color, std::vector<uint32_t> dashes = {}) {
  TPenDesc d;
  const uint32_t kind = style & 0x0F;
  d.Style = kind <= 7 ? PenStyle(kind) : PenStyle::Solid;
  d.Geometric = (style & 0x00010000u) != 0 || width > 1;
  d.Width = d.Geometric ? std::max(width, 0) : 0;
  d.Color = color;
  const uint32_t cap = style & 0x0F00u, join = style & 0xF000u;
  d.EndCap = cap == 0x100 ? PenEndCap::Square : cap == 0x200 ? PenEndCap::Flat : PenEndCap::Round;
  d.Join = join == 0x1000 ? PenJoin::Bevel : join == 0x2000 ? PenJoin::Miter : PenJoin::Round;
  if (d.Style == PenStyle::User) {
    // A user style without dash lengths has no pattern to repeat, so it is drawn solid.
    if (dashes.empty()) d.Style = PenStyle::Solid;
    d.Dashes = std::move(dashes);
  }
  return CreatePen(std::move(d));
}

Brush MpBrush(uint32_t style, TColor color, uint32_t hatch) {
  TBrushDesc d;
  d.Color = color;
  // Only style 2 with a hatch of 0 to 5 is hatched; style 2 with hatch 9, like every style other
  // than 1 and 2, ends as a solid brush in the given colour.
  if (style == 1) d.Style = BrushStyle::Hollow;
  else if (style == 2 && hatch <= 5) d.Style = BrushStyle::Hatched, d.Hatch = HatchStyle(hatch);
  else d.Style = BrushStyle::Solid;
  return CreateBrush(std::move(d));
}

// The stock objects of the device model, by number.
MpObject MpStock(uint32_t n) {
  // Numbers without a case, such as 9 and 15, give an empty object, which Select passes over, so
  // the device keeps what it had selected.
  switch (n) {
    case 0: return CreateSolidBrush(clWhite);
    case 1: return CreateSolidBrush(TColor(0xC0C0C0));
    case 2: return CreateSolidBrush(TColor(0x808080));
    case 3: return CreateSolidBrush(TColor(0x404040));
    case 4: return CreateSolidBrush(clBlack);
    case 5: return StockHollowBrush();
    case 6: return CreatePen(PenStyle::Solid, 0, clWhite);
    case 7: return StockBlackPen();
    case 8: return StockNullPen();
    case 10: case 11: case 12: case 13: case 14: case 16: case 17: return StockDefaultFont();
    default: return std::monostate{};
  }
}

// ---- the player: mapping, object table and saved states ----------------------------

struct MpMapState {
  uint32_t MapMode = 1;  // MM_TEXT
  double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
  double VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
  // Used by the WMF loop alone: until a window record sets it, the default extent of 1 by 1 must
  // not be taken for the picture's area.
  bool WindowSet = false;
  // world transform (scale and offset only)
  double M11 = 1, M22 = 1, Dx = 0, Dy = 0;
};

// Keeps the picture's own state beside that of the device. It refers to the device context without
// owning it, so the context must outlive the player. One player serves one picture: PutAt and
// PutFree number objects in different ways and must not be mixed on the same table.
class MpPlayer {
 public:
  // Captures the caller's mapping but sets none, so both loops apply a mapping before they read
  // their first record.
  MpPlayer(DeviceContext& dc, const TMapping& refToDest) : dc_(dc), outer_(dc.Mapping()), refToDest_(refToDest) {}

  DeviceContext& Dc() { return dc_; }
  MpMapState& Map() { return map_; }

  // Logical units of the picture to reference units (EMF: device pixels of
  // the reference device; WMF: the units of the placeable box).
  void ApplyMapping(double pxPerHmmX, double pxPerHmmY) {
    // The mappings are composed from the inside out: the world transform acts first, then window
    // to viewport, then reference units to the box, and last the mapping the caller had.
    TMapping world;
    world.ScaleX = map_.M11, world.ScaleY = map_.M22, world.OffsetX = map_.Dx, world.OffsetY = map_.Dy;
    TMapping page;
    const uint32_t mm = map_.MapMode;
    // Only modes 7 and 8 use the extents: a window of 2000 units on a viewport of 500 gives a
    // scale of 0.25. A zero window extent would divide by zero, so the page then keeps its default
    // scale.
    if ((mm == 7 || mm == 8) && map_.WinExtX != 0 && map_.WinExtY != 0) {
      page.ScaleX = map_.VpExtX / map_.WinExtX;
      page.ScaleY = map_.VpExtY / map_.WinExtY;
    } else if (mm >= 2 && mm <= 6) {
      // fixed metric and English modes, y upward: size of a logical unit in 1/100 mm
      static constexpr double kHmm[7] = {0, 0, 10.0, 1.0, 25.4, 2.54, 2540.0 / 1440.0};
      // At 96 pixels per inch, mode 4 gives 25.4 * 96 / 2540 = 0.96 pixels for one logical unit.
      page.ScaleX = kHmm[mm] * pxPerHmmX;
      page.ScaleY = -kHmm[mm] * pxPerHmmY;
    }
    // The offset puts the window origin on the viewport origin. With scale 0.25, window origin 100
    // and viewport origin 10 it is 10 - 25 = -15, and 100 then maps to 25 - 15 = 10.
    page.OffsetX = map_.VpOrgX - map_.WinOrgX * page.ScaleX;
    page.OffsetY = map_.VpOrgY - map_.WinOrgY * page.ScaleY;
    // a picture unit drawn larger than 65536 units of the box is no drawing
    // (and would overflow the coordinates and font sizes of the device)
    const TMapping inner = refToDest_.After(page.After(world));
    // This test has to come before the size limit, because a comparison with NaN is false and a
    // NaN scale would pass it.
    for (double v : {inner.ScaleX, inner.ScaleY, inner.OffsetX, inner.OffsetY})
      if (!std::isfinite(v)) MpInvalid();
    if (std::abs(inner.ScaleX) > 65536 || std::abs(inner.ScaleY) > 65536) MpInvalid();
    // Composed from the caller's mapping each time, not from the device's current one, so repeated
    // calls do not add up.
    dc_.SetMapping(outer_.After(inner));
  }
  // Takes effect with the next ApplyMapping.
  void SetRefToDest(const TMapping& m) { refToDest_ = m; }

  // Object table: EMF objects by their index, WMF objects in the lowest free slot.
  void PutAt(uint32_t index, MpObject obj) {
    // The index comes from the file and decides how far the table grows, so it is limited before
    // the resize. Skipped indexes stay empty, and an object already at the index is replaced.
    if (index >= 65536) MpInvalid();
    if (index >= objects_.size()) objects_.resize(index + 1);
    objects_[index] = std::move(obj);
  }
  void PutFree(MpObject obj, size_t tableSize) {
    // A WMF record does not say which slot its object gets; later records count on the lowest free
    // one. With slots 0 to 2 in use and 1 deleted, the next object goes into 1 and the one after
    // it into 3. objects_ and used_ grow together here, which is what allows used_ to be indexed
    // by the size of objects_.
    for (size_t i = 0; i < objects_.size(); ++i) {
      if (!used_[i]) {
        objects_[i] = std::move(obj);
        used_[i] = true;
        return;
      }
    }
    // The table may pass the size declared in the header by 1024 slots before the picture is
    // rejected: a declared 4 allows 1028 objects, and a declared 0 counts as 1.
    if (objects_.size() >= std::max<size_t>(tableSize, 1) + 1024) MpInvalid();
    objects_.push_back(std::move(obj));
    used_.push_back(true);
  }
  // Empties the entry and frees the slot for PutFree. An index beyond the table is ignored, which
  // includes stock objects, since their top bit puts them past its end.
  void Delete(uint32_t index) {
    if (index < objects_.size()) objects_[index] = std::monostate{};
    if (index < used_.size()) used_[index] = false;
  }
  void Select(uint32_t index) {
    // The top bit marks a stock object and the rest is its number, so 0x80000007 selects the stock
    // black pen. An empty slot or an index beyond the table matches none of the branches below and
    // leaves the selection unchanged.
    const MpObject obj = (index & 0x80000000u) ? MpStock(index & 0x7FFFFFFFu)
                         : index < objects_.size() ? objects_[index]
                                                   : MpObject{};
    if (auto* p = std::get_if<Pen>(&obj)) dc_.SelectPen(*p);
    else if (auto* b = std::get_if<Brush>(&obj)) dc_.SelectBrush(*b);
    else if (auto* f = std::get_if<Font>(&obj)) dc_.SelectFont(*f);
  }

  // The device state and the map are pushed as a pair, and RestoreDC and Finish pop them as a
  // pair; otherwise the map would no longer describe the restored device.
  void SaveDC() {
    dc_.SaveDC();
    saved_.push_back(map_);
  }
  // Pops n saved states (never beyond those the picture saved itself).
  void RestoreDC(int32_t relative, double pxX, double pxY) {
    // (64-bit: the most negative 32-bit level has no 32-bit negation)
    int64_t n = relative < 0 ? -int64_t(relative) : int64_t(saved_.size()) - relative + 1;
    // A negative level counts back from the newest state, a positive one names a state from the
    // oldest. With three saved states, -1 pops one and 2 pops 3 - 2 + 1 = 2, while 0 would need
    // four and is ignored.
    if (n <= 0 || n > int64_t(saved_.size())) return;
    for (; n > 0; --n) {
      map_ = saved_.back();
      saved_.pop_back();
      dc_.RestoreDC(-1);
    }
    // The reference-to-box mapping is not part of a saved state, so the device mapping is composed
    // anew from the restored map and the current box mapping.
    ApplyMapping(pxX, pxY);
  }
  void Finish() {
    // Undoes the saves that the picture left open, so the device's stack of states returns to the
    // depth it had when the player began.
    while (!saved_.empty()) {
      saved_.pop_back();
      dc_.RestoreDC(-1);
    }
  }
  // No clipping within the picture but its box (the clip the caller had is
  // not known to the device context, so the box stands for it).
  void ResetClip(const TRect& destLogical) {
    // The box is in the caller's coordinates, so it has to be intersected under the caller's
    // mapping; the picture's mapping is put back afterwards.
    const TMapping now = dc_.Mapping();
    dc_.SetMapping(outer_);
    dc_.ResetClip();
    dc_.IntersectClipRect(destLogical);
    dc_.SetMapping(now);
  }

  // Coordinates handed to the device: within 2^30 both as given and on the
  // device, so that no later integer step of the device overflows.
  TPoint P(int64_t x, int64_t y) const {
    // The point comes back unchanged in logical units; its device position is computed only for
    // the test. A coordinate of 2,000,000,000 fails by itself, and 100,000 fails under a scale of
    // 20,000. The condition is the negation of "all within range" so that NaN fails as well.
    constexpr double kMax = double(1 << 30);
    const TMapping e = dc_.Effective();
    const double dx = e.DevX(double(x)), dy = e.DevY(double(y));
    if (!(std::abs(double(x)) <= kMax && std::abs(double(y)) <= kMax && std::abs(dx) <= kMax && std::abs(dy) <= kMax))
      MpInvalid();
    return {int32_t(x), int32_t(y)};
  }
  // Two opposite corners are enough, because the mapping only scales and moves and the other two
  // corners share their coordinates.
  TRect R(const TRect& r) const {
    P(r.Left, r.Top);
    P(r.Right, r.Bottom);
    return r;
  }
  // Returns the very list it was given, so the result lives only as long as the argument; a
  // temporary lasts just to the end of the calling statement.
  const std::vector<TPoint>& Pts(const std::vector<TPoint>& v) const {
    for (const TPoint& q : v) P(q.X, q.Y);
    return v;
  }
  // a size (corner ellipse) measured like a point from the origin
  int32_t Len(int64_t v) const { return P(v, v).X; }

  // Holds logical coordinates as read. They are checked and mapped only when a clip record uses
  // them, under the mapping in force at that time.
  std::vector<std::vector<TPoint>> Path;
  bool InPath = false;

 private:
  DeviceContext& dc_;
  // The caller's mapping, fixed for the player's lifetime.
  TMapping outer_;
  TMapping refToDest_;
  MpMapState map_;
  std::vector<MpObject> objects_;
  // Runs parallel to objects_ and is filled by PutFree alone, so it stays empty for an EMF.
  std::vector<bool> used_;
  std::vector<MpMapState> saved_;
};

// Maps the source edges onto the edges of the box. A source from 100 to 300 on a box from 0 to 50
// has scale 0.25 and offset -25, so 100 goes to 0 and 300 to 50. Swapped source edges give a
// negative scale, and a source without extent takes scale 1 instead of a division by zero.
TMapping MpBoxMapping(double l, double t, double r, double b, const TRect& dest) {
  TMapping m;
  m.ScaleX = r != l ? (dest.Right - dest.Left) / (r - l) : 1.0;
  m.ScaleY = b != t ? (dest.Bottom - dest.Top) / (b - t) : 1.0;
  m.OffsetX = dest.Left - l * m.ScaleX;
  m.OffsetY = dest.Top - t * m.ScaleY;
  return m;
}

// Draws a device-independent bitmap of a record into the destination box.
void MpDrawDIB(MpPlayer& pl, std::span<const uint8_t> rec, size_t offBmi, size_t cbBmi, size_t offBits,
               size_t cbBits, int32_t xDest, int32_t yDest, int32_t cxDest, int32_t cyDest, int32_t xSrc, int32_t ySrc,
               int32_t cxSrc, int32_t cySrc, uint32_t rop) {
  // offBits is compared with the record's size first, since the subtraction after it would wrap
  // for an offset past the end.
  if (cbBmi == 0 || offBmi + cbBmi > rec.size() || offBits > rec.size() || cbBits > rec.size() - offBits) MpInvalid();
  std::span<const uint8_t> info = rec.subspan(offBmi, cbBmi);
  TRasterPicture pic;
  try {
    pic = DecodeDIB(info, rec.subspan(offBits, cbBits));
  } catch (const EPictureDecode&) {
    // A bitmap that cannot be decoded is reported with the metafile's own error, so the decoder's
    // exception does not leave the player.
    MpInvalid();
  }
  const uint32_t hsize = MpU32(info, 0);
  // Only the sign of the stored height matters here: positive means the rows run from the bottom
  // up. A 12-byte header keeps it as 16 bits at byte 6, the longer ones as 32 bits at byte 8.
  const bool bottomUp = hsize == 12 ? MpI16(info, 6) > 0 : MpI32(info, 8) > 0;
  const int32_t h = pic.Bitmap.Height;
  // In a bottom-up bitmap the source y counts from the lower edge. With height 100, ySrc 10 and
  // cySrc 30 the part starts at row 100 - 10 - 30 = 60 and ends at 90.
  const int64_t top = bottomUp ? int64_t(h) - ySrc - cySrc : int64_t(ySrc);
  TRect src{int32_t(std::clamp<int64_t>(xSrc, 0, pic.Bitmap.Width)), int32_t(std::clamp<int64_t>(top, 0, h)),
            int32_t(std::clamp<int64_t>(int64_t(xSrc) + cxSrc, 0, pic.Bitmap.Width)),
            int32_t(std::clamp<int64_t>(top + cySrc, 0, h))};
  // After clamping, a source part that lies wholly outside the bitmap is empty, and nothing is
  // drawn.
  if (src.Left >= src.Right || src.Top >= src.Bottom) return;
  // A negative extent runs to the left or upwards, so the corners are put in order: x 100 with
  // width -40 covers 60 to 100. The sums are 64-bit, and P checks the far corner before it is
  // narrowed.
  const int64_t x2 = int64_t(xDest) + cxDest, y2 = int64_t(yDest) + cyDest;
  const TRect dest = pl.R({int32_t(std::min<int64_t>(xDest, pl.P(x2, y2).X)), int32_t(std::min<int64_t>(yDest, y2)),
                           int32_t(std::max<int64_t>(xDest, x2)), int32_t(std::max<int64_t>(yDest, y2))});
  // A raster operation other than the three listed is drawn as a plain copy.
  BitmapRop r = BitmapRop::SrcCopy;
  for (BitmapRop k : {BitmapRop::SrcAnd, BitmapRop::SrcPaint, BitmapRop::MergeCopy})
    if (uint32_t(k) == rop) r = k;
  pl.Dc().DrawBitmap(dest, pic.Bitmap, src, r);
}

// ---- EMF --------------------------------------------------------------------

struct MpEmfHeader {
  TRect Frame;  // hundredths of a millimetre
  uint32_t Bytes = 0;
  uint16_t Handles = 0;
  // Size of the reference device in pixels and in millimetres; the quotient is the density for the
  // frame and the metric map modes.
  int32_t DevX = 0, DevY = 0, MmX = 0, MmY = 0;
};

// Reads the fields at their fixed offsets, raising if the data ends before them. On return the
// stored byte count lies within the data, which MpPlayEmf needs to cut off anything behind the
// picture.
MpEmfHeader MpReadEmfHeader(std::span<const uint8_t> d) {
  MpEmfHeader h;
  h.Frame = {MpI32(d, 24), MpI32(d, 28), MpI32(d, 32), MpI32(d, 36)};
  h.Bytes = MpU32(d, 48);
  h.Handles = MpU16(d, 56);
  h.DevX = MpI32(d, 72), h.DevY = MpI32(d, 76), h.MmX = MpI32(d, 80), h.MmY = MpI32(d, 84);
  if (h.Bytes < 108 || MpU32(d, 4) < 88 || MpU32(d, 4) > h.Bytes) MpInvalid();
  // a frame whose width or height is no 32-bit number is no picture
  const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  // Taken in 64 bits: from -2,000,000,000 to 2,000,000,000 is 4,000,000,000, too much for 32 bits.
  // MetafileSize relies on this check when it subtracts in 32 bits.
  if (!fits(int64_t(h.Frame.Right) - h.Frame.Left) || !fits(int64_t(h.Frame.Bottom) - h.Frame.Top)) MpInvalid();
  // A picture cut short gets an error number of its own; surplus bytes are accepted.
  if (h.Bytes > d.size()) throw EStavixError::CreateRes(60991);
  return h;
}

std::vector<TPoint> MpPoints(std::span<const uint8_t> r, size_t at, uint32_t count, bool p16) {
  const size_t each = p16 ? 4 : 8;
  // Dividing the room left, rather than multiplying the count, cannot overflow, and it is done
  // before memory is taken. A 60-byte record with points from byte 28 has room for 8 short or 4
  // long points. A start past the end leaves no room.
  if (count > (r.size() - std::min(at, r.size())) / each) MpInvalid();
  std::vector<TPoint> pts(count);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t o = at + size_t(i) * each;
    pts[i] = p16 ? TPoint{MpI16(r, o), MpI16(r, o + 2)} : TPoint{MpI32(r, o), MpI32(r, o + 4)};
  }
  return pts;
}

TRect MpRectL(std::span<const uint8_t> r, size_t at) {
  return {MpI32(r, at), MpI32(r, at + 4), MpI32(r, at + 8), MpI32(r, at + 12)};
}

void MpPlayEmf(std::span<const uint8_t> data, DeviceContext& dc, const TRect& dest) {
  const MpEmfHeader h = MpReadEmfHeader(data);
  data = data.first(h.Bytes);
  // reference device pixels per hundredth of a millimetre
  const double pxX = h.MmX > 0 && h.DevX > 0 ? double(h.DevX) / (h.MmX * 100.0) : 96 / 2540.0;
  // A device of 1920 pixels over 480 mm has 1920 / 48000 = 0.04 pixels per hundredth, so one pixel
  // is 25 hundredths. Sizes that are zero or negative count as 96 pixels per inch.
  const double pxY = h.MmY > 0 && h.DevY > 0 ? double(h.DevY) / (h.MmY * 100.0) : 96 / 2540.0;
  // reference pixels → hundredths of a millimetre → the frame onto the box
  const TMapping toHmm{1 / pxX, 1 / pxY, 0, 0};
  const TRect& f = h.Frame;
  StateGuard guard(dc);
  MpPlayer pl(dc, MpBoxMapping(f.Left, f.Top, f.Right, f.Bottom, dest).After(toHmm));
  pl.ApplyMapping(pxX, pxY);
  std::vector<char> rec;
  size_t pos = 0;
  while (pos < data.size()) {
    if (data.size() - pos < 8) MpInvalid();
    const uint32_t size = MpU32(data, pos + 4);
    // The loop advances by this size, so 0 would keep it on the same record forever; anything
    // below 8 could not even hold the type and the size.
    if (size < 8 || size % 4 != 0 || size > data.size() - pos) MpInvalid();
    // an aligned copy for libUEMF's checks
    rec.assign(reinterpret_cast<const char*>(data.data() + pos), reinterpret_cast<const char*>(data.data() + pos + size));
    uint32_t nSize = 0, iType = 0;
    // (torev 1: the records are in the host's little-endian order)
    if (!U_emf_record_sizeok(rec.data(), rec.data() + rec.size(), &nSize, &iType, 1) || nSize != size ||
        !U_emf_record_safe(rec.data()))
      MpInvalid();
    // Offsets into r count from the start of the record with its type and size, so the first
    // parameter is at 8.
    const std::span<const uint8_t> r = data.subspan(pos, size);
    pos += size;
    switch (iType) {
      case U_EMR_HEADER: break;
      // Playing stops here even if bytes follow; data that runs out without this record is
      // finished after the loop.
      case U_EMR_EOF: pl.Finish(); return;
      case U_EMR_SETMAPMODE: pl.Map().MapMode = MpU32(r, 8); pl.ApplyMapping(pxX, pxY); break;
      case U_EMR_SETWINDOWEXTEX:
        pl.Map().WinExtX = MpI32(r, 8), pl.Map().WinExtY = MpI32(r, 12), pl.ApplyMapping(pxX, pxY);
        break;
      case U_EMR_SETWINDOWORGEX:
        pl.Map().WinOrgX = MpI32(r, 8), pl.Map().WinOrgY = MpI32(r, 12), pl.ApplyMapping(pxX, pxY);
        break;
      case U_EMR_SETVIEWPORTEXTEX:
        pl.Map().VpExtX = MpI32(r, 8), pl.Map().VpExtY = MpI32(r, 12), pl.ApplyMapping(pxX, pxY);
        break;
      case U_EMR_SETVIEWPORTORGEX:
        pl.Map().VpOrgX = MpI32(r, 8), pl.Map().VpOrgY = MpI32(r, 12), pl.ApplyMapping(pxX, pxY);
        break;
      case U_EMR_SETWORLDTRANSFORM:
      case U_EMR_MODIFYWORLDTRANSFORM: {
        // scale and offset are kept; rotation and shear are not drawn
        const double m11 = MpF32(r, 8), m22 = MpF32(r, 20), dx = MpF32(r, 24), dy = MpF32(r, 28);
        // A set record behaves like mode 4, replacement; a modify record carries its mode behind
        // the six transform values.
        const uint32_t mode = iType == U_EMR_SETWORLDTRANSFORM ? 4 : MpU32(r, 32);
        MpMapState& m = pl.Map();
        // Take an old scale 2 with offset 10 and a new scale 3 with offset 5. Mode 2 applies the
        // new one first: offset 10 + 5 * 2 = 20, scale 6, so 1 goes to 26. Mode 3 applies the old
        // one first: offset 10 * 3 + 5 = 35, so 1 goes to 41. The offsets are updated before the
        // scales because mode 2 needs the old scale. Other modes change nothing.
        if (mode == 1) m.M11 = 1, m.M22 = 1, m.Dx = 0, m.Dy = 0;
        else if (mode == 2) m.Dx += dx * m.M11, m.Dy += dy * m.M22, m.M11 *= m11, m.M22 *= m22;  // new after old
        else if (mode == 3) m.Dx = m.Dx * m11 + dx, m.Dy = m.Dy * m22 + dy, m.M11 *= m11, m.M22 *= m22;
        else if (mode == 4) m.M11 = m11, m.M22 = m22, m.Dx = dx, m.Dy = dy;
        pl.ApplyMapping(pxX, pxY);
        break;
      }
      case U_EMR_CREATEPEN:
        pl.PutAt(MpU32(r, 8), MpPen(MpU32(r, 12), MpI32(r, 16), MpColor(MpU32(r, 24))));
        break;
      case U_EMR_EXTCREATEPEN: {
        const uint32_t n = MpU32(r, 48);
        // Reading the count at 48 has proved that the record holds at least 52 bytes, so this
        // subtraction cannot wrap.
        if (n > (r.size() - 52) / 4) MpInvalid();
        std::vector<uint32_t> dashes;
        for (uint32_t i = 0; i < n; ++i) dashes.push_back(MpU32(r, 52 + size_t(i) * 4));
        const uint32_t brushStyle = MpU32(r, 36);
        const uint32_t style = brushStyle == 1 ? 5u : MpU32(r, 28);  // a hollow brush strokes nothing
        pl.PutAt(MpU32(r, 8), MpPen(style, int32_t(MpU32(r, 32)), MpColor(MpU32(r, 40)), std::move(dashes)));
        break;
      }
      case U_EMR_CREATEBRUSHINDIRECT:
        pl.PutAt(MpU32(r, 8), MpBrush(MpU32(r, 12), MpColor(MpU32(r, 16)), MpU32(r, 20)));
        break;
      case U_EMR_EXTCREATEFONTINDIRECTW: {
        TFontDesc fd;
        // heights beyond 16 bits are no text size (and overflow the font engines)
        fd.Height = std::clamp(MpI32(r, 12), -32767, 32767);
        fd.Escapement = MpI32(r, 20);
        fd.Weight = MpI32(r, 28);
        fd.Italic = r.size() > 32 && r[32] != 0;
        fd.Underline = r.size() > 33 && r[33] != 0;
        fd.StrikeOut = r.size() > 34 && r[34] != 0;
        fd.CharSet = r.size() > 35 ? r[35] : 1;
        String face;
        // The face name ends at a zero, after 32 characters or with the record, whichever comes
        // first; an empty name leaves the default face of the description.
        for (size_t i = 0; i < 32 && 40 + i * 2 + 2 <= r.size(); ++i) {
          const char16_t c = char16_t(MpU16(r, 40 + i * 2));
          if (!c) break;
          face.push_back(c);
        }
        if (!face.empty()) fd.Face = face;
        pl.PutAt(MpU32(r, 8), CreateFont(std::move(fd)));
        break;
      }
      case U_EMR_SELECTOBJECT: pl.Select(MpU32(r, 8)); break;
      case U_EMR_DELETEOBJECT: pl.Delete(MpU32(r, 8)); break;
      case U_EMR_SETTEXTCOLOR: dc.SetTextColor(MpColor(MpU32(r, 8))); break;
      case U_EMR_SETBKCOLOR: dc.SetBkColor(MpColor(MpU32(r, 8))); break;
      case U_EMR_SETBKMODE: dc.SetBkMode(MpU32(r, 8) == 1 ? BkMode::Transparent : BkMode::Opaque); break;
      case U_EMR_SETTEXTALIGN: dc.SetTextAlign(MpU32(r, 8)); break;
      case U_EMR_SETROP2: {
        const uint32_t v = MpU32(r, 8);
        // Values outside 1 to 16 are ignored and the previous drawing mode stays.
        if (v >= 1 && v <= 16) dc.SetROP2(Rop2(v));
        break;
      }
      case U_EMR_SETPOLYFILLMODE: dc.SetPolyFillMode(MpU32(r, 8) == 2 ? PolyFillMode::Winding : PolyFillMode::Alternate); break;
      case U_EMR_SETARCDIRECTION:
        dc.SetArcDirection(MpU32(r, 8) == 2 ? ArcDirection::Clockwise : ArcDirection::CounterClockwise);
        break;
      case U_EMR_SAVEDC: pl.SaveDC(); break;
      case U_EMR_RESTOREDC: pl.RestoreDC(MpI32(r, 8), pxX, pxY); break;
      case U_EMR_INTERSECTCLIPRECT: dc.IntersectClipRect(pl.R(MpRectL(r, 8))); break;
      case U_EMR_EXTSELECTCLIPRGN:
        // Copy mode with no region data means "no clip", which here brings back the picture's box.
        if (MpU32(r, 8) == 0 && MpU32(r, 12) == U_RGN_COPY) pl.ResetClip(dest);
        break;
      case U_EMR_BEGINPATH: pl.InPath = true, pl.Path.clear(); break;
      // Ending a path only stops the gathering; the polygons wait for a clip record, an abort or
      // the next begin.
      case U_EMR_ENDPATH: pl.InPath = false; break;
      case U_EMR_ABORTPATH: pl.InPath = false, pl.Path.clear(); break;
      case U_EMR_SELECTCLIPPATH:
        // Fewer than three points enclose no area and are skipped. The path is used up afterwards,
        // so a second clip record finds it empty.
        for (const auto& poly : pl.Path)
          if (poly.size() >= 3) dc.IntersectClipPolygon(pl.Pts(poly));
        pl.Path.clear();
        break;
      // P checks both coordinates although only its X is used; the y read again is the same value.
      case U_EMR_MOVETOEX: dc.MoveTo(pl.P(MpI32(r, 8), MpI32(r, 12)).X, MpI32(r, 12)); break;
      case U_EMR_LINETO: dc.LineTo(pl.P(MpI32(r, 8), MpI32(r, 12)).X, MpI32(r, 12)); break;
      case U_EMR_POLYLINE: case U_EMR_POLYLINE16: case U_EMR_POLYGON: case U_EMR_POLYGON16:
      case U_EMR_POLYBEZIER: case U_EMR_POLYBEZIER16: {
        const bool p16 = iType == U_EMR_POLYLINE16 || iType == U_EMR_POLYGON16 || iType == U_EMR_POLYBEZIER16;
        const std::vector<TPoint> pts = MpPoints(r, 28, MpU32(r, 24), p16);
        if (pl.InPath) {
          pl.Path.push_back(pts);
        } else if (iType == U_EMR_POLYGON || iType == U_EMR_POLYGON16) {
          dc.Polygon(pl.Pts(pts));
        } else if (iType == U_EMR_POLYBEZIER || iType == U_EMR_POLYBEZIER16) {
          // A curve chain is one starting point plus three points for each curve, so 4, 7 or 10
          // points are drawn and 5 or 6 are not.
          if (pts.size() >= 4 && pts.size() % 3 == 1) dc.PolyBezier(pl.Pts(pts));
        } else {
          dc.Polyline(pl.Pts(pts));
        }
        break;
      }
      case U_EMR_POLYPOLYGON: case U_EMR_POLYPOLYGON16: case U_EMR_POLYPOLYLINE: case U_EMR_POLYPOLYLINE16: {
        const bool p16 = iType == U_EMR_POLYPOLYGON16 || iType == U_EMR_POLYPOLYLINE16;
        const uint32_t nPolys = MpU32(r, 24), cpts = MpU32(r, 28);
        if (nPolys > (r.size() - 32) / 4) MpInvalid();
        std::vector<int32_t> counts;
        uint64_t sum = 0;
        for (uint32_t i = 0; i < nPolys; ++i) {
          counts.push_back(int32_t(MpU32(r, 32 + size_t(i) * 4)));
          sum += MpU32(r, 32 + size_t(i) * 4);
        }
        // The sum is 64-bit because counts of 3,000,000,000 and 1,294,967,300 would wrap to 4 in
        // 32 bits and could match a small total. Once the sum equals the total and MpPoints has
        // found room for that many points, the slices taken below stay within the list.
        if (sum != cpts) MpInvalid();
        const std::vector<TPoint> pts = MpPoints(r, 32 + size_t(nPolys) * 4, cpts, p16);
        if (pl.InPath) {
          size_t at = 0;
          for (int32_t c : counts) pl.Path.emplace_back(pts.begin() + long(at), pts.begin() + long(at + size_t(c))), at += size_t(c);
        } else if (iType == U_EMR_POLYPOLYGON || iType == U_EMR_POLYPOLYGON16) {
          dc.PolyPolygon(pl.Pts(pts), counts);
        } else {
          size_t at = 0;
          const std::span<const TPoint> all(pl.Pts(pts));
          // The flat list is cut by the counts: counts 4 and 3 give points 0 to 3 and then 4 to 6.
          for (int32_t c : counts) dc.Polyline(all.subspan(at, size_t(c))), at += size_t(c);
        }
        break;
      }
      case U_EMR_RECTANGLE: dc.Rectangle(pl.R(MpRectL(r, 8))); break;
      case U_EMR_ELLIPSE: {
        const TRect b = pl.R(MpRectL(r, 8));
        dc.Ellipse(b.Left, b.Top, b.Right, b.Bottom);
        break;
      }
      case U_EMR_ROUNDRECT: {
        const TRect b = pl.R(MpRectL(r, 8));
        dc.RoundRect(b.Left, b.Top, b.Right, b.Bottom, pl.Len(MpI32(r, 24)), pl.Len(MpI32(r, 28)));
        break;
      }
      case U_EMR_ARC: case U_EMR_PIE: case U_EMR_CHORD: {
        const TRect b = pl.R(MpRectL(r, 8));
        const TPoint s = pl.P(MpI32(r, 24), MpI32(r, 28)), e = pl.P(MpI32(r, 32), MpI32(r, 36));
        if (iType == U_EMR_ARC) dc.Arc(b, s, e);
        else if (iType == U_EMR_PIE) dc.Pie(b, s, e);
        else dc.Chord(b, s, e);
        break;
      }
      case U_EMR_SETPIXELV: dc.SetPixel(pl.P(MpI32(r, 8), MpI32(r, 12)).X, MpI32(r, 12), MpColor(MpU32(r, 16))); break;
      case U_EMR_EXTTEXTOUTW: {
        const int32_t x = MpI32(r, 36), y = MpI32(r, 40);
        const uint32_t n = MpU32(r, 44), off = MpU32(r, 48);
        // The text offset counts from the start of the record. It is compared first so that the
        // subtraction cannot wrap, and the rest is halved because a character takes two bytes.
        if (off > r.size() || n > (r.size() - off) / 2) MpInvalid();
        String text;
        for (uint32_t i = 0; i < n; ++i) text.push_back(char16_t(MpU16(r, off + size_t(i) * 2)));
        // Called for its range check alone; the result is not needed.
        pl.P(x, y);
        dc.TextOut(x, y, text);
        break;
      }
      case U_EMR_STRETCHDIBITS:
        // The whole record is passed because the offsets of the bitmap header and its pixels count
        // from the record's start.
        MpDrawDIB(pl, r, MpU32(r, 48), MpU32(r, 52), MpU32(r, 56), MpU32(r, 60), MpI32(r, 24), MpI32(r, 28),
                  MpI32(r, 72), MpI32(r, 76), MpI32(r, 32), MpI32(r, 36), MpI32(r, 40), MpI32(r, 44), MpU32(r, 68));
        break;
      default: break;  // records without a drawing of their own here
    }
  }
  pl.Finish();
}

// ---- placeable WMF -------------------------------------------------------------

constexpr size_t kMpWmfStart = 22 + 18;

TRect MpRect16(std::span<const uint8_t> r, size_t at) {
  // stored bottom, right, top, left
  return {MpI16(r, at + 6), MpI16(r, at + 4), MpI16(r, at + 2), MpI16(r, at)};
}

void MpPlayWmf(std::span<const uint8_t> data, DeviceContext& dc, const TRect& dest) {
  TPlaceableHeader ph;
  if (!ReadPlaceableHeader(data, ph)) MpInvalid();
  // the standard header: type 1 or 2, nine words
  const uint16_t type = MpU16(data, 22), words = MpU16(data, 24);
  // Nine words are 18 bytes, which with the 22 of the placeable header puts the first record at
  // byte 40, where the loop starts.
  if ((type != 1 && type != 2) || words != 9) MpInvalid();
  const uint16_t tableSize = MpU16(data, 32);
  StateGuard guard(dc);
  MpPlayer pl(dc, MpBoxMapping(ph.Left, ph.Top, ph.Right, ph.Bottom, dest));
  // Logical units are the units of the placeable box until a window is set;
  // then the window fills the box. The window travels in the saved states
  // but maps directly onto the box, so the page mapping stays one to one.
  auto remap = [&] {
    MpMapState& m = pl.Map();
    // A window of 1000 by 500 on a box of 200 by 100 gives a scale of 0.2 both ways. A window with
    // a zero extent leaves the previous box mapping in force.
    if (m.WindowSet && m.WinExtX != 0 && m.WinExtY != 0)
      pl.SetRefToDest(MpBoxMapping(m.WinOrgX, m.WinOrgY, m.WinOrgX + m.WinExtX, m.WinOrgY + m.WinExtY, dest));
    const MpMapState keep = m;
    // The box mapping already moves the window origin to the corner of the box, so the page
    // mapping must not subtract it again. The origins are cleared only for this call and then put
    // back, so that a saved state holds the real window.
    m.WinOrgX = m.WinOrgY = 0, m.VpOrgX = m.VpOrgY = 0;
    pl.ApplyMapping(1, 1);
    m = keep;
  };
  remap();
  std::vector<char> rec;
  size_t pos = kMpWmfStart;
  while (pos < data.size()) {
    if (data.size() - pos < 6) MpInvalid();
    // WMF sizes count 16-bit words. Doubling is done in 64 bits, since 0x80000000 words would wrap
    // to 0 in 32. The least record is 6 bytes, a size and a function number.
    const uint64_t size = uint64_t(MpU32(data, pos)) * 2;
    if (size < 6 || size > data.size() - pos) MpInvalid();
    rec.assign(reinterpret_cast<const char*>(data.data() + pos), reinterpret_cast<const char*>(data.data() + pos + size));
    if (U_WMRRECSAFE_get(rec.data(), rec.data() + rec.size()) != size) MpInvalid();
    const std::span<const uint8_t> r = data.subspan(pos, size_t(size));
    pos += size_t(size);
    const uint16_t fn = MpU16(r, 4);
    constexpr size_t P = 6;  // first parameter
    switch (fn) {
      case 0x0000: pl.Finish(); return;  // end of file
      // WMF parameters come in reverse order, so y stands before x here and in the point records
      // below.
      case 0x020B: pl.Map().WinOrgY = MpI16(r, P), pl.Map().WinOrgX = MpI16(r, P + 2), pl.Map().WindowSet = true, remap(); break;
      case 0x020C: pl.Map().WinExtY = MpI16(r, P), pl.Map().WinExtX = MpI16(r, P + 2), pl.Map().WindowSet = true, remap(); break;
      case 0x0103: case 0x020D: case 0x020E: break;  // map mode and viewport: the box decides
      case 0x0201: dc.SetBkColor(MpColor(MpU32(r, P))); break;
      case 0x0209: dc.SetTextColor(MpColor(MpU32(r, P))); break;
      case 0x0102: dc.SetBkMode(MpU16(r, P) == 1 ? BkMode::Transparent : BkMode::Opaque); break;
      case 0x012E: dc.SetTextAlign(MpU16(r, P)); break;
      case 0x0104: {
        const uint16_t v = MpU16(r, P);
        if (v >= 1 && v <= 16) dc.SetROP2(Rop2(v));
        break;
      }
      case 0x0106: dc.SetPolyFillMode(MpU16(r, P) == 2 ? PolyFillMode::Winding : PolyFillMode::Alternate); break;
      case 0x001E: pl.SaveDC(); break;
      // A saved state holds the window but not the box mapping derived from it, so remap follows
      // to derive it again from a restored window.
      case 0x0127: pl.RestoreDC(MpI16(r, P), 1, 1); remap(); break;
      case 0x02FA:  // pen: style, width (x, y), colour
        // The width is stored as an x and y pair, of which x is used; that is why the colour
        // starts at 6 and not at 4.
        pl.PutFree(MpPen(MpU16(r, P), MpI16(r, P + 2), MpColor(MpU32(r, P + 6))), tableSize);
        break;
      case 0x02FC:  // brush: style, colour, hatch
        pl.PutFree(MpBrush(MpU16(r, P), MpColor(MpU32(r, P + 2)), MpU16(r, P + 6)), tableSize);
        break;
      case 0x02FB: {  // font
        TFontDesc fd;
        fd.Height = MpI16(r, P);
        fd.Escapement = MpI16(r, P + 4);
        fd.Weight = MpI16(r, P + 8);
        fd.Italic = r.size() > P + 10 && r[P + 10] != 0;
        fd.Underline = r.size() > P + 11 && r[P + 11] != 0;
        fd.StrikeOut = r.size() > P + 12 && r[P + 12] != 0;
        fd.CharSet = r.size() > P + 13 ? r[P + 13] : 1;
        std::string face;
        for (size_t i = P + 18; i < r.size() && i < P + 18 + 32 && r[i]; ++i) face.push_back(char(r[i]));
        if (!face.empty()) fd.Face = Ext_Str::AnsiToWide(face, false);
        pl.PutFree(CreateFont(std::move(fd)), tableSize);
        break;
      }
      case 0x00F7: case 0x01F9: case 0x06FF: case 0x0142:  // palettes, regions, pattern brushes take a slot
        // The slot has to be taken even where nothing can be selected, or every later object would
        // get a lower number than the picture expects. Pattern brushes are stood in for by solid
        // black.
        pl.PutFree(fn == 0x01F9 || fn == 0x0142 ? MpObject(CreateSolidBrush(clBlack)) : MpObject{}, tableSize);
        break;
      case 0x012D: pl.Select(MpU16(r, P)); break;
      case 0x01F0: pl.Delete(MpU16(r, P)); break;
      case 0x0416: dc.IntersectClipRect(pl.R(MpRect16(r, P))); break;
      case 0x012C: if (MpU16(r, P) == 0) pl.ResetClip(dest); break;
      case 0x0214: dc.MoveTo(pl.P(MpI16(r, P + 2), MpI16(r, P)).X, MpI16(r, P)); break;
      case 0x0213: dc.LineTo(pl.P(MpI16(r, P + 2), MpI16(r, P)).X, MpI16(r, P)); break;
      case 0x0324: case 0x0325: {
        const std::vector<TPoint> pts = MpPoints(r, P + 2, MpU16(r, P), true);
        if (fn == 0x0324) dc.Polygon(pl.Pts(pts));
        else dc.Polyline(pl.Pts(pts));
        break;
      }
      case 0x0538: {
        const uint16_t n = MpU16(r, P);
        std::vector<int32_t> counts;
        uint32_t sum = 0;
        // At most 65535 counts of at most 65535 add up to 4,294,836,225, which still fits 32 bits.
        // The record stores no total, so MpPoints decides whether the sum fits the record.
        for (uint16_t i = 0; i < n; ++i) counts.push_back(MpU16(r, P + 2 + size_t(i) * 2)), sum += uint32_t(counts.back());
        dc.PolyPolygon(pl.Pts(MpPoints(r, P + 2 + size_t(n) * 2, sum, true)), counts);
        break;
      }
      case 0x041B: dc.Rectangle(pl.R(MpRect16(r, P))); break;
      case 0x0418: {
        const TRect b = pl.R(MpRect16(r, P));
        dc.Ellipse(b.Left, b.Top, b.Right, b.Bottom);
        break;
      }
      case 0x061C: {  // height, width, box
        const TRect b = pl.R(MpRect16(r, P + 4));
        dc.RoundRect(b.Left, b.Top, b.Right, b.Bottom, pl.Len(MpI16(r, P + 2)), pl.Len(MpI16(r, P)));
        break;
      }
      case 0x0817: case 0x081A: case 0x0830: {  // end, start, box
        const TPoint e = pl.P(MpI16(r, P + 2), MpI16(r, P)), s = pl.P(MpI16(r, P + 6), MpI16(r, P + 4));
        const TRect b = pl.R(MpRect16(r, P + 8));
        if (fn == 0x0817) dc.Arc(b, s, e);
        else if (fn == 0x081A) dc.Pie(b, s, e);
        else dc.Chord(b, s, e);
        break;
      }
      case 0x041F: dc.SetPixel(pl.P(MpI16(r, P + 6), MpI16(r, P + 4)).X, MpI16(r, P + 4), MpColor(MpU32(r, P))); break;
      case 0x0521: {  // length, text, y, x
        const uint16_t n = MpU16(r, P);
        // Text is padded to an even length: 5 characters take 6 bytes, so y is at P + 8 and x at P
        // + 10.
        const size_t padded = (size_t(n) + 1) & ~size_t(1);
        if (P + 2 + padded + 4 > r.size()) MpInvalid();
        const std::string s(reinterpret_cast<const char*>(r.data() + P + 2), n);
        pl.P(MpI16(r, P + 2 + padded + 2), MpI16(r, P + 2 + padded));
        dc.TextOut(MpI16(r, P + 2 + padded + 2), MpI16(r, P + 2 + padded), Ext_Str::AnsiToWide(s, false));
        break;
      }
      case 0x0A32: {  // y, x, length, options, [box], text
        const int16_t y = MpI16(r, P), x = MpI16(r, P + 2);
        const uint16_t n = MpU16(r, P + 4), opts = MpU16(r, P + 6);
        // Either of the two option bits means that an 8-byte box precedes the text, which moves it
        // from P + 8 to P + 16.
        const size_t at = P + 8 + ((opts & 0x0006) ? 8 : 0);
        if (at + n > r.size()) MpInvalid();
        const std::string s(reinterpret_cast<const char*>(r.data() + at), n);
        pl.P(x, y);
        dc.TextOut(x, y, Ext_Str::AnsiToWide(s, false));
        break;
      }
      case 0x0F43: {  // rop, usage, src h, src w, src y, src x, dest h, dest w, dest y, dest x, DIB
        const uint32_t rop = MpU32(r, P);
        const size_t dib = P + 22;
        if (dib + 4 > r.size()) MpInvalid();
        // This record does not say where the pixels begin, so the whole rest goes in as the header
        // part with an empty pixel part.
        MpDrawDIB(pl, r, dib, r.size() - dib, 0, 0, MpI16(r, P + 20), MpI16(r, P + 18), MpI16(r, P + 16),
                  MpI16(r, P + 14), MpI16(r, P + 12), MpI16(r, P + 10), MpI16(r, P + 8), MpI16(r, P + 6), rop);
        break;
      }
      default: break;
    }
  }
  pl.Finish();
}

}  // namespace

bool IsEnhancedMetafile(std::span<const uint8_t> d) {
  // The length is tested first, so short data answers false instead of raising from the reads.
  return d.size() > 108 && MpU32(d, 0) == 1 && MpU32(d, 40) == 0x464D4520u;
}

// The fields are filled before the verdict, so after a false answer h may hold values that must
// not be used; with fewer than 22 bytes it is untouched.
bool ReadPlaceableHeader(std::span<const uint8_t> d, TPlaceableHeader& h) {
  if (d.size() < 22) return false;
  h.Key = MpU32(d, 0);
  h.Handle = MpU16(d, 4);
  h.Left = MpI16(d, 6), h.Top = MpI16(d, 8), h.Right = MpI16(d, 10), h.Bottom = MpI16(d, 12);
  h.Inch = MpU16(d, 14);
  h.Reserved = MpU32(d, 16);
  h.Checksum = MpU16(d, 20);
  uint16_t sum = 0;
  // The checksum is the exclusive or of the ten words before it, bytes 0 to 19.
  for (size_t i = 0; i < 10; ++i) sum ^= MpU16(d, i * 2);
  return h.Key == kPlaceableKey && sum == h.Checksum;
}

void MetafileSize(std::span<const uint8_t> data, int32_t& width, int32_t& height) {
  if (IsEnhancedMetafile(data)) {
    // The frame is already in hundredths of a millimetre and needs no conversion; swapped edges
    // give a negative size.
    const MpEmfHeader h = MpReadEmfHeader(data);
    width = h.Frame.Right - h.Frame.Left;
    height = h.Frame.Bottom - h.Frame.Top;
    return;
  }
  TPlaceableHeader ph;
  if (!ReadPlaceableHeader(data, ph)) MpInvalid();
  const double inch = ph.Inch == 0 ? 96.0 : double(ph.Inch);
  // halves away from zero
  width = int32_t(std::round((int32_t(ph.Right) - int32_t(ph.Left)) * 2540.0 / inch));
  // A height of 1000 units at 1000 units per inch is 2540 hundredths, or 25.4 mm. A resolution of
  // 0 counts as 96, which avoids dividing by zero.
  height = int32_t(std::round((int32_t(ph.Bottom) - int32_t(ph.Top)) * 2540.0 / inch));
}

// Whatever is not recognised as an EMF goes to the WMF player, whose header check raises for data
// that is neither.
void PlayMetafile(std::span<const uint8_t> data, DeviceContext& dc, const TRect& dest) {
  if (IsEnhancedMetafile(data)) MpPlayEmf(data, dc, dest);
  else MpPlayWmf(data, dc, dest);
}

}  // namespace stavix::gfx
