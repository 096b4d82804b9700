/*
 * Turns a recorded drawing into the bytes of an EMF or WMF file. The recording is played into a
 * device context whose drawing hooks map coordinates to device pixels, have libUEMF build a record
 * and pass it to Put, which appends it to one buffer and keeps the totals the file headers need.
 * Pens, brushes and fonts become numbered objects in a libUEMF handle table, with records of their
 * own to create, select and delete them. Finish has to come last and once, because it closes the
 * record stream and writes headers from those totals. WMF coordinates have 16 bits, so a point
 * outside that range throws there, while an EMF takes 32-bit records.
 */
#include "graphics/GfxMetafile.h"

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"

namespace stavix::gfx {
namespace {

U_COLORREF ColorRef(TColor c) { return colorref3_set(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The device context that writes what it is given as metafile records: a
// recording is played into it. Coordinates become the recording's device
// pixels (its own mapping applied).
class MetafileWriterDC final : public DeviceContext {
 public:
  // The context gets the recording's resolution on both axes and measures with real fonts, since
  // DoTextOut writes measured widths into the text records.
  MetafileWriterDC(const TRecording& rec, MetafileKind kind)
      : DeviceContext(rec.Dpi, rec.Dpi, TextMeasure::Fonts), kind_(kind) {
    // The table starts with 128 slots and grows by 128. Just the one for this kind is created, so
    // the other pointer stays null.
    if (kind_ == MetafileKind::EMF) emf_htable_create(128, 128, &eht_);
    else wmf_htable_create(128, 128, &wht_);
  }
  ~MetafileWriterDC() override {
    // The tables are allocated by the C library, so they are released here, also when playing or
    // Finish throws.
    if (eht_) emf_htable_free(&eht_);
    if (wht_) wmf_htable_free(&wht_);
  }

  // Closes the record stream and returns the whole file. Call it once, after the recording has
  // been played, as it appends the end record to body_.
  Bytes Finish(const TRecording& rec);

 protected:
  void OnState(StateChange what, int32_t arg) override;
  void OnClipRect(const TRect& logical) override;
  void OnClipPolygon(std::span<const TPoint> logical) override;
  void OnResetClip() override;
  void OnMoveTo(TPoint p) override;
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
  bool Emf() const { return kind_ == MetafileKind::EMF; }
  // Appends a record built by libUEMF and takes ownership of it; the record must come from malloc,
  // because Put frees it.
  void Put(char* rec);
  // Maps a logical point to device pixels, rounding halves away from zero: 2.5 becomes 3 and -2.5
  // becomes -3.
  TPoint Dev(TPoint p) const;
  // Maps two opposite corners without reordering them, so a mapping with a negative scale gives a
  // box with Left above Right or Top above Bottom.
  TRect DevRect(const TRect& r) const;
  // Narrows a WMF coordinate or size and throws when it does not fit, so that a large value cannot
  // wrap round to a wrong place.
  int16_t W16(int32_t v) const;
  U_POINT16 P16(TPoint p) const { return point16_set(W16(p.X), W16(p.Y)); }
  U_RECT16 R16(const TRect& r) const { return U_RECT16_set(P16({r.Left, r.Top}), P16({r.Right, r.Bottom})); }
  static U_RECTL RL(const TRect& r) { return rectl_set(point32_set(r.Left, r.Top), point32_set(r.Right, r.Bottom)); }
  static U_POINTL PL(TPoint p) { return point32_set(p.X, p.Y); }
  static bool Fits16(std::span<const TPoint> pts);
  // The smallest box around the points, with the largest coordinates themselves as Right and
  // Bottom. The list must not be empty, as the first point is the starting value.
  static TRect Bounds(std::span<const TPoint> pts);
  uint32_t CreatePenObject(const TPenDesc& p);
  uint32_t CreateBrushObject(const TBrushDesc& b);
  uint32_t CreateFontObject(const TFontDesc& f);
  // Selects a newly created object and deletes the one it replaces; current is the member that
  // remembers the selection and ends up holding created.
  void SelectNew(uint32_t& current, uint32_t created);
  void DeleteObject(uint32_t ih);

  MetafileKind kind_;
  EMFHANDLES* eht_ = nullptr;
  WMFHANDLES* wht_ = nullptr;
  // The records in playing order, without any file header; Finish puts the headers in front.
  Bytes body_;
  // Counts what went through Put, the end record included but not the EMF header.
  uint32_t records_ = 0;
  // Length of the longest record in 16-bit words, kept for WMF alone, whose header asks for it.
  uint32_t maxRecordWords_ = 0;
  uint32_t pen_ = 0, brush_ = 0, font_ = 0;  // our objects selected now, 0 none
};

void MetafileWriterDC::Put(char* rec) {
  // A null record means libUEMF could not build it, so the conversion stops here instead of
  // leaving a gap in the file.
  if (!rec) throw EStavixError::CreateResFmt(60963, {Emf() ? u"EMF" : u"WMF", u"libUEMF"});
  uint32_t size;
  if (Emf()) {
    // An EMF record states its length in bytes.
    size = reinterpret_cast<const U_EMR*>(rec)->nSize;
  } else {
    uint32_t words;
    // A WMF record begins with its length in 16-bit words, so a value of 3 means 6 bytes to copy.
    std::memcpy(&words, rec, 4);
    size = words * 2;
    maxRecordWords_ = std::max(maxRecordWords_, words);
  }
  body_.insert(body_.end(), reinterpret_cast<const uint8_t*>(rec), reinterpret_cast<const uint8_t*>(rec) + size);
  // The bytes are in body_ by now, so the library's copy can go.
  std::free(rec);
  ++records_;
}

TPoint MetafileWriterDC::Dev(TPoint p) const {
  const TMapping e = Effective();
  return {int32_t(std::lround(e.DevX(p.X))), int32_t(std::lround(e.DevY(p.Y)))};
}
TRect MetafileWriterDC::DevRect(const TRect& r) const {
  const TPoint a = Dev({r.Left, r.Top}), b = Dev({r.Right, r.Bottom});
  return {a.X, a.Y, b.X, b.Y};
}
int16_t MetafileWriterDC::W16(int32_t v) const {
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
    throw EStavixError::CreateResFmt(60965, {u"WMF"});
  return int16_t(v);
}
bool MetafileWriterDC::Fits16(std::span<const TPoint> pts) {
  return std::all_of(pts.begin(), pts.end(), [](const TPoint& p) {
    return p.X >= -32768 && p.X <= 32767 && p.Y >= -32768 && p.Y <= 32767;
  });
}
TRect MetafileWriterDC::Bounds(std::span<const TPoint> pts) {
  TRect b{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
  for (const TPoint& p : pts) {
    b.Left = std::min(b.Left, p.X), b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X), b.Bottom = std::max(b.Bottom, p.Y);
  }
  return b;
}

uint32_t MetafileWriterDC::CreatePenObject(const TPenDesc& p) {
  uint32_t ih = 0;
  // A pen has one width but the mapping has two scales, so their mean is used: scales of 2 and 4
  // give 3, and a geometric width of 5 becomes 15 pixels. The mapping is the one in force when the
  // pen is created.
  const double scale = (std::abs(Effective().ScaleX) + std::abs(Effective().ScaleY)) / 2;
  // Just geometric widths follow the mapping; a cosmetic width is in device units already.
  const uint32_t width = uint32_t(p.Geometric ? std::lround(p.Width * scale) : p.Width);
  if (Emf()) {
    // Caps, joins and custom dash lengths have no place in a plain LOGPEN, so such pens need the
    // extended record.
    if (p.Geometric || p.Style == PenStyle::User) {
      std::vector<U_STYLEENTRY> dashes;
      if (p.Style == PenStyle::User)
        for (uint32_t d : p.Dashes) dashes.push_back(U_STYLEENTRY(p.Geometric ? std::lround(d * scale) : d));
      // Round caps and round joins are the zero bits of the style word, which is why they fall
      // through to 0.
      const uint32_t style = (p.Geometric ? U_PS_GEOMETRIC : 0) | uint32_t(p.Style) |
                             (p.EndCap == PenEndCap::Square ? U_PS_ENDCAP_SQUARE : p.EndCap == PenEndCap::Flat ? U_PS_ENDCAP_FLAT : 0) |
                             (p.Join == PenJoin::Bevel ? U_PS_JOIN_BEVEL : p.Join == PenJoin::Miter ? U_PS_JOIN_MITER : 0);
      // A cosmetic extended pen must have width 1, whatever the description says.
      PU_EXTLOGPEN elp = extlogpen_set(style, p.Geometric ? width : 1, U_BS_SOLID, ColorRef(p.Color), 0,
                                       U_NUM_STYLEENTRY(dashes.size()), dashes.empty() ? nullptr : dashes.data());
      Put(extcreatepen_set(&ih, eht_, nullptr, 0, nullptr, elp));
      // The pen description is a separate allocation from the record that Put frees.
      std::free(elp);
    } else {
      Put(createpen_set(&ih, eht_, logpen_set(uint32_t(p.Style), point_set(int32_t(width), 0), ColorRef(p.Color))));
    }
  } else {
    // A WMF pen has no dash list, so a custom-dashed pen is written as a solid one.
    const uint16_t style = p.Style == PenStyle::User ? uint16_t(PenStyle::Solid) : uint16_t(p.Style);
    Put(wcreatepenindirect_set(&ih, wht_, U_PEN_set(style, uint16_t(std::min<uint32_t>(width, 0xFFFF)), ColorRef(p.Color))));
  }
  return ih;
}

uint32_t MetafileWriterDC::CreateBrushObject(const TBrushDesc& b) {
  uint32_t ih = 0;
  uint32_t style = uint32_t(b.Style);
  TColor color = b.Color;
  // Pattern brushes are reduced to a solid brush in the colour of the pattern's first pixel, or
  // white if there is no pattern or it has no pixels. Red sits in bits 16 to 23, so a pixel
  // 0xFF102030 gives red 0x10, green 0x20 and blue 0x30.
  if (b.Style == BrushStyle::Pattern) {
    style = uint32_t(BrushStyle::Solid);
    const uint32_t px = b.Pattern && !b.Pattern->Pixels.empty() ? b.Pattern->Pixels[0] : 0xFFFFFFFF;
    color = RGB(uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px));
  }
  if (Emf()) Put(createbrushindirect_set(&ih, eht_, logbrush_set(style, ColorRef(color), int32_t(b.Hatch))));
  else Put(wcreatebrushindirect_set(&ih, wht_, U_WLOGBRUSH_set(uint16_t(style), ColorRef(color), uint16_t(b.Hatch))));
  return ih;
}

uint32_t MetafileWriterDC::CreateFontObject(const TFontDesc& f) {
  uint32_t ih = 0;
  const double sy = std::abs(Effective().ScaleY);
  // The scale is taken as an absolute value so that the sign of the height survives, since a
  // LOGFONT tells character height (negative) from cell height (positive) by it: -12 at a scale of
  // -2 becomes -24.
  const int32_t height = int32_t(std::lround(f.Height * sy));
  if (Emf()) {
    // At most 31 code units are copied, so the zeroed 32-element array keeps its terminator.
    std::u16string face = f.Face.substr(0, 31);
    uint16_t name[32] = {0};
    std::copy(face.begin(), face.end(), name);
    // The escapement is passed twice because it also serves as the orientation: the characters
    // turn with their baseline.
    U_LOGFONT lf = logfont_set(height, 0, f.Escapement, f.Escapement, f.Weight, f.Italic, f.Underline, f.StrikeOut,
                               f.CharSet, 0, 0, 0, 0, name);
    Put(extcreatefontindirectw_set(&ih, eht_, reinterpret_cast<const char*>(&lf), nullptr));
  } else {
    // The limit is 31 bytes here, not characters, as the WMF face name is an 8-bit string.
    std::string face = ToUtf8(f.Face).substr(0, 31);
    U_FONT* uf = U_FONT_set(W16(height), 0, int16_t(f.Escapement), int16_t(f.Escapement), int16_t(f.Weight), f.Italic,
                            f.Underline, f.StrikeOut, f.CharSet, 0, 0, 0, 0, face.data());
    Put(wcreatefontindirect_set(&ih, wht_, uf));
    std::free(uf);
  }
  return ih;
}

// The index is taken by value, so whatever libUEMF writes through the pointer stays in this copy.
// An index of 0 stands for no object and writes nothing.
void MetafileWriterDC::DeleteObject(uint32_t ih) {
  if (!ih) return;
  if (Emf()) Put(deleteobject_set(&ih, eht_));
  else Put(wdeleteobject_set(&ih, wht_));
}

void MetafileWriterDC::SelectNew(uint32_t& current, uint32_t created) {
  // The new object is selected before the old one is deleted, because an object must not be
  // deleted while the device context still uses it.
  if (Emf()) Put(selectobject_set(created, eht_));
  else Put(wselectobject_set(created, wht_));
  DeleteObject(std::exchange(current, created));
}

void MetafileWriterDC::OnState(StateChange what, int32_t arg) {
  // The new values are read from the state and not from arg, so the state has to be updated before
  // this hook is called.
  const TDCState& s = State();
  switch (what) {
    case StateChange::Pen: SelectNew(pen_, CreatePenObject(*s.CurPen)); break;
    case StateChange::Brush: SelectNew(brush_, CreateBrushObject(*s.CurBrush)); break;
    case StateChange::Font: SelectNew(font_, CreateFontObject(*s.CurFont)); break;
    case StateChange::TextColor: Put(Emf() ? U_EMRSETTEXTCOLOR_set(ColorRef(s.TextColor)) : U_WMRSETTEXTCOLOR_set(ColorRef(s.TextColor))); break;
    case StateChange::BkColor: Put(Emf() ? U_EMRSETBKCOLOR_set(ColorRef(s.BkColor)) : U_WMRSETBKCOLOR_set(ColorRef(s.BkColor))); break;
    case StateChange::BkMode: Put(Emf() ? U_EMRSETBKMODE_set(uint32_t(s.Background)) : U_WMRSETBKMODE_set(uint16_t(s.Background))); break;
    case StateChange::TextAlign: Put(Emf() ? U_EMRSETTEXTALIGN_set(s.Align) : U_WMRSETTEXTALIGN_set(uint16_t(s.Align))); break;
    case StateChange::Rop2: Put(Emf() ? U_EMRSETROP2_set(uint32_t(s.Rop)) : U_WMRSETROP2_set(uint16_t(s.Rop))); break;
    case StateChange::FillMode: Put(Emf() ? U_EMRSETPOLYFILLMODE_set(uint32_t(s.FillMode)) : U_WMRSETPOLYFILLMODE_set(uint16_t(s.FillMode))); break;
    case StateChange::ArcDir:
      // WMF has no record for the arc direction, so the change is dropped there.
      if (Emf()) Put(U_EMRSETARCDIRECTION_set(uint32_t(s.ArcDir)));
      break;
    case StateChange::Mapping: break;  // coordinates are written mapped
    case StateChange::SaveDC: Put(Emf() ? U_EMRSAVEDC_set() : U_WMRSAVEDC_set()); break;
    case StateChange::RestoreDC:
      // the objects selected in the saved state come back with it; ours of
      // the inner state stay in the table until the end
      pen_ = brush_ = font_ = 0;
      // A negative number counts saved states back from the newest: an arg of 1 is written as -1,
      // the state saved last.
      Put(Emf() ? U_EMRRESTOREDC_set(-arg) : U_WMRRESTOREDC_set(int16_t(-arg)));
      break;
  }
}

// An intersecting record narrows the clip region already in force instead of replacing it.
void MetafileWriterDC::OnClipRect(const TRect& logical) {
  const TRect d = DevRect(logical);
  Put(Emf() ? U_EMRINTERSECTCLIPRECT_set(RL(d)) : U_WMRINTERSECTCLIPRECT_set(R16(d)));
}
void MetafileWriterDC::OnClipPolygon(std::span<const TPoint> logical) {
  // Bounds needs at least one point; an empty polygon leaves the clipping as it was.
  if (logical.empty()) return;
  std::vector<TPoint> d;
  for (const TPoint& p : logical) d.push_back(Dev(p));
  if (Emf()) {
    std::vector<U_POINTL> pl;
    for (const TPoint& p : d) pl.push_back(PL(p));
    // Between the begin and end records the polygon goes into a path and is not painted. The path
    // must be ended before it can be selected, and U_RGN_AND intersects it with the present clip
    // region.
    Put(U_EMRBEGINPATH_set());
    Put(U_EMRPOLYGON_set(RL(Bounds(d)), uint32_t(pl.size()), pl.data()));
    Put(U_EMRENDPATH_set());
    Put(U_EMRSELECTCLIPPATH_set(U_RGN_AND));
  } else {
    // a WMF has no clip paths: the polygon's box clips
    Put(U_WMRINTERSECTCLIPRECT_set(R16(Bounds(d))));
  }
}
void MetafileWriterDC::OnResetClip() {
  if (Emf()) {
    // EMR_EXTSELECTCLIPRGN with no region data and RGN_COPY: no clipping
    U_EMREXTSELECTCLIPRGN r{};
    r.emr.iType = U_EMR_EXTSELECTCLIPRGN;
    r.emr.nSize = 16;
    r.cbRgnData = 0;
    r.iMode = U_RGN_COPY;
    // Allocated with malloc because Put frees it. The 16 bytes are the four 32-bit fields set
    // above, with no region data after them.
    char* rec = static_cast<char*>(std::malloc(16));
    std::memcpy(rec, &r, 16);
    Put(rec);
  } else {
    // Region 0 is the null region, which removes the clipping.
    Put(U_WMRSELECTCLIPREGION_set(0));
  }
}

// This record sets the current position from which DoLine's record draws.
void MetafileWriterDC::OnMoveTo(TPoint p) {
  const TPoint d = Dev(p);
  Put(Emf() ? U_EMRMOVETOEX_set(PL(d)) : U_WMRMOVETO_set(P16(d)));
}
// The start point is not written: the line record begins at the player's current position, which
// must already be there.
void MetafileWriterDC::DoLine(TPoint, TPoint to) {
  const TPoint d = Dev(to);
  Put(Emf() ? U_EMRLINETO_set(PL(d)) : U_WMRLINETO_set(P16(d)));
}
void MetafileWriterDC::DoPolyline(std::span<const TPoint> pts) {
  std::vector<TPoint> d;
  for (const TPoint& p : pts) d.push_back(Dev(p));
  // An EMF takes the compact 16-bit record when each mapped point fits and the 32-bit one
  // otherwise. A WMF has just the 16-bit form, so there P16 throws for a point that does not fit.
  if (Emf() && !Fits16(d)) {
    std::vector<U_POINTL> pl;
    for (const TPoint& p : d) pl.push_back(PL(p));
    Put(U_EMRPOLYLINE_set(RL(Bounds(d)), uint32_t(pl.size()), pl.data()));
    return;
  }
  std::vector<U_POINT16> p16;
  for (const TPoint& p : d) p16.push_back(P16(p));
  Put(Emf() ? U_EMRPOLYLINE16_set(RL(Bounds(d)), uint32_t(p16.size()), p16.data())
            : U_WMRPOLYLINE_set(uint16_t(p16.size()), p16.data()));
}
void MetafileWriterDC::DoPolyPolygon(std::span<const TPoint> pts, std::span<const int32_t> counts) {
  std::vector<TPoint> d;
  for (const TPoint& p : pts) d.push_back(Dev(p));
  // The points of all polygons lie one after another in pts, and counts tells how many belong to
  // each: counts of 3 and 4 split seven points into a triangle and a quadrilateral.
  std::vector<uint32_t> c32(counts.begin(), counts.end());
  if (Emf() && !Fits16(d)) {
    std::vector<U_POINTL> pl;
    for (const TPoint& p : d) pl.push_back(PL(p));
    // One polygon on its own gets the simpler record without a list of counts.
    if (c32.size() == 1) Put(U_EMRPOLYGON_set(RL(Bounds(d)), uint32_t(pl.size()), pl.data()));
    else Put(U_EMRPOLYPOLYGON_set(RL(Bounds(d)), uint32_t(c32.size()), c32.data(), uint32_t(pl.size()), pl.data()));
    return;
  }
  std::vector<U_POINT16> p16;
  for (const TPoint& p : d) p16.push_back(P16(p));
  if (Emf()) {
    if (c32.size() == 1) Put(U_EMRPOLYGON16_set(RL(Bounds(d)), uint32_t(p16.size()), p16.data()));
    else Put(U_EMRPOLYPOLYGON16_set(RL(Bounds(d)), uint32_t(c32.size()), c32.data(), uint32_t(p16.size()), p16.data()));
  } else if (c32.size() == 1) {
    Put(U_WMRPOLYGON_set(uint16_t(p16.size()), p16.data()));
  } else {
    // The WMF record holds 16-bit counts, unlike the 32-bit ones of EMF.
    std::vector<uint16_t> c16(counts.begin(), counts.end());
    Put(U_WMRPOLYPOLYGON_set(uint16_t(c16.size()), c16.data(), p16.data()));
  }
}
void MetafileWriterDC::DoPolyBezier(std::span<const TPoint> pts) {
  std::vector<TPoint> d;
  for (const TPoint& p : pts) d.push_back(Dev(p));
  if (Emf()) {
    std::vector<U_POINTL> pl;
    for (const TPoint& p : d) pl.push_back(PL(p));
    Put(U_EMRPOLYBEZIER_set(RL(Bounds(d)), uint32_t(pl.size()), pl.data()));
    return;
  }
  // a WMF has no curves: the control polygon stands for them
  std::vector<U_POINT16> p16;
  for (const TPoint& p : d) p16.push_back(P16(p));
  Put(U_WMRPOLYLINE_set(uint16_t(p16.size()), p16.data()));
}
void MetafileWriterDC::DoRectangle(const TRect& r) {
  const TRect d = DevRect(r);
  Put(Emf() ? U_EMRRECTANGLE_set(RL(d)) : U_WMRRECTANGLE_set(R16(d)));
}
void MetafileWriterDC::DoRoundRect(const TRect& r, int32_t w, int32_t h) {
  const TRect d = DevRect(r);
  const TMapping e = Effective();
  // The corner ellipse is a size and not a position, so it is scaled without the mapping's offset
  // and kept positive: a width of 10 at a scale of -1.5 becomes 15.
  const int32_t dw = int32_t(std::lround(std::abs(w * e.ScaleX))), dh = int32_t(std::lround(std::abs(h * e.ScaleY)));
  Put(Emf() ? U_EMRROUNDRECT_set(RL(d), sizel_set(dw, dh)) : U_WMRROUNDRECT_set(W16(dw), W16(dh), R16(d)));
}
void MetafileWriterDC::DoEllipse(const TRect& r) {
  const TRect d = DevRect(r);
  Put(Emf() ? U_EMRELLIPSE_set(RL(d)) : U_WMRELLIPSE_set(R16(d)));
}
// A kind of 0 is an open arc, 1 a pie and any other value a chord. The start and end points need
// not lie on the ellipse; they give the directions from its centre where the curve begins and
// ends.
void MetafileWriterDC::DoArc(int kind, const TRect& box, TPoint start, TPoint end) {
  const TRect d = DevRect(box);
  const TPoint s = Dev(start), e = Dev(end);
  if (Emf()) {
    Put(kind == 0 ? U_EMRARC_set(RL(d), PL(s), PL(e)) : kind == 1 ? U_EMRPIE_set(RL(d), PL(s), PL(e))
                                                                   : U_EMRCHORD_set(RL(d), PL(s), PL(e)));
  } else {
    Put(kind == 0 ? U_WMRARC_set(P16(s), P16(e), R16(d)) : kind == 1 ? U_WMRPIE_set(P16(s), P16(e), R16(d))
                                                                     : U_WMRCHORD_set(P16(s), P16(e), R16(d)));
  }
}
void MetafileWriterDC::DoFillRect(const TRect& r, const Brush& brush) {
  // the box with the brush and the null pen; without a pen the device fills
  // one pixel less to the right and bottom, so the box grows by one
  const TRect d = DevRect(r);
  // A box from 0 to 10 is written as 0 to 11. The pixel is added after mapping, so it is one
  // device pixel at any scale.
  const TRect grown{d.Left, d.Top, d.Right + 1, d.Bottom + 1};
  // Saving and restoring around the fill brings back the pen and brush selected before it, so pen_
  // and brush_ stay valid without being touched.
  Put(Emf() ? U_EMRSAVEDC_set() : U_WMRSAVEDC_set());
  const uint32_t ih = CreateBrushObject(*brush);
  if (Emf()) {
    Put(selectobject_set(ih, eht_));
    // EMF has a stock null pen that can be selected without creating it.
    Put(selectobject_set(U_NULL_PEN, eht_));
    Put(U_EMRRECTANGLE_set(RL(grown)));
  } else {
    Put(wselectobject_set(ih, wht_));
    uint32_t nullPen = 0;
    // WMF has no stock objects, so a null pen is created for this one box.
    Put(wcreatepenindirect_set(&nullPen, wht_, U_PEN_set(uint16_t(PenStyle::Null), 0, ColorRef(0))));
    Put(wselectobject_set(nullPen, wht_));
    Put(U_WMRRECTANGLE_set(R16(grown)));
    // The restore deselects the temporary pen and brush, and must therefore come before they are
    // deleted.
    Put(U_WMRRESTOREDC_set(-1));
    DeleteObject(nullPen);
    DeleteObject(ih);
    return;
  }
  Put(U_EMRRESTOREDC_set(-1));
  DeleteObject(ih);
}
void MetafileWriterDC::DoSetPixel(int32_t x, int32_t y, TColor c) {
  const TPoint d = Dev({x, y});
  Put(Emf() ? U_EMRSETPIXELV_set(PL(d), ColorRef(c)) : U_WMRSETPIXEL_set(ColorRef(c), P16(d)));
}
void MetafileWriterDC::DoTextOut(int32_t x, int32_t y, StringView text) {
  const TPoint d = Dev({x, y});
  const TSize ext = GetTextExtent(text);
  const TMapping e = Effective();
  // The extent is in logical units; the absolute scale keeps the width positive under a mirrored
  // mapping.
  const int32_t total = int32_t(std::lround(ext.CX * std::abs(e.ScaleX)));
  const size_t n = text.size();
  if (Emf()) {
    // advances: the measured width spread over the code units
    std::vector<uint32_t> dx(n);
    // Each advance is the difference of two rounded-down running totals, so the advances add up to
    // exactly the total: 10 pixels over 3 units give 3, 3 and 4. The 64-bit product cannot
    // overflow for long texts, and empty text skips the division.
    for (size_t i = 0; i < n; ++i) dx[i] = uint32_t(total * int64_t(i + 1) / int64_t(n) - total * int64_t(i) / int64_t(n));
    std::vector<uint16_t> chars(text.begin(), text.end());
    const TRect box{d.X, d.Y, d.X + total, d.Y + int32_t(std::lround(ext.CY * std::abs(e.ScaleY)))};
    char* et = emrtext_set(PL(d), U_NUM_STR(n), 2, chars.data(), 0, RL({0, 0, -1, -1}), dx.data());
    Put(U_EMREXTTEXTOUTW_set(RL(box), U_GM_COMPATIBLE, 1.0f, 1.0f, reinterpret_cast<PU_EMRTEXT>(et)));
    std::free(et);
  } else {
    std::string s = ToUtf8(text);  // the 8-bit text of the record
    // The advances go by bytes of the converted text, not by code units, and each byte gets an
    // equal whole-pixel share. Empty text is tested first to avoid dividing by zero.
    std::vector<int16_t> dx(s.size(), int16_t(s.empty() ? 0 : total / int32_t(s.size())));
    Put(U_WMREXTTEXTOUT_set(P16(d), int16_t(s.size()), 0, s.data(), dx.data(), U_RECT16_set(point16_set(0, 0), point16_set(0, 0))));
  }
}
void MetafileWriterDC::DoBitmap(const TRect& dest, const TBitmap& bmp, const TRect& src, BitmapRop rop) {
  const TRect d = DevRect(dest);
  // a bottom-up 32-bit device-independent bitmap
  std::vector<char> px(size_t(bmp.Width) * size_t(bmp.Height) * 4);
  // The bitmap's rows run from the top, so they are copied in reverse order. At four bytes a pixel
  // each row already ends on the 4-byte boundary a DIB requires, and no padding is needed.
  for (int32_t y = 0; y < bmp.Height; ++y)
    std::memcpy(&px[size_t(bmp.Height - 1 - y) * size_t(bmp.Width) * 4], &bmp.Pixels[size_t(y) * size_t(bmp.Width)],
                size_t(bmp.Width) * 4);
  const U_BITMAPINFOHEADER bih =
      bitmapinfoheader_set(bmp.Width, bmp.Height, 1, 32, U_BI_RGB, uint32_t(px.size()), 0, 0, 0, 0);
  // No colour table is passed, since 32-bit pixels carry their own colours.
  PU_BITMAPINFO bmi = bitmapinfo_set(bih, nullptr);
  // the source rows count from the bottom in the bitmap
  const int32_t srcY = bmp.Height - src.Bottom;
  // With a height of 10 and source rows 2 to 4 (Top 2, Bottom 5), srcY is 5: in the flipped bitmap
  // these rows are 7 down to 5, and the lowest is the origin.
  if (Emf()) {
    Put(U_EMRSTRETCHDIBITS_set(RL(d), PL({d.Left, d.Top}), PL({d.Right - d.Left, d.Bottom - d.Top}),
                               PL({src.Left, srcY}), PL({src.Right - src.Left, src.Bottom - src.Top}),
                               U_DIB_RGB_COLORS, uint32_t(rop), bmi, uint32_t(px.size()), px.data()));
  } else {
    Put(U_WMRSTRETCHDIB_set(P16({d.Left, d.Top}), P16({d.Right - d.Left, d.Bottom - d.Top}), P16({src.Left, srcY}),
                            P16({src.Right - src.Left, src.Bottom - src.Top}), U_DIB_RGB_COLORS, uint32_t(rop), bmi,
                            uint32_t(px.size()), px.data()));
  }
  std::free(bmi);
}

// Writes the low n bytes of v, least significant first, whatever the byte order of the machine:
// 0x0300 in two bytes becomes 00 03. The buffer must already reach past at + n - 1, as nothing is
// appended.
void PutLE(Bytes& b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

Bytes MetafileWriterDC::Finish(const TRecording& rec) {
  // the objects still selected are deleted at the end, as a drawing would
  DeleteObject(std::exchange(pen_, 0));
  DeleteObject(std::exchange(brush_, 0));
  DeleteObject(std::exchange(font_, 0));
  // The resolution is a divisor below, so a missing or negative one is replaced by 96.
  const int32_t dpi = rec.Dpi > 0 ? rec.Dpi : 96;
  const TRect fr = rec.Frame;
  // A recording without bounds gets a box of one pixel, which is 0, 0, 0, 0 in the inclusive form
  // of the EMF header.
  const TRect bounds = rec.HasBounds ? rec.Bounds : TRect{0, 0, 1, 1};
  Bytes out;
  if (Emf()) {
    EMFTRACK track{};
    // The end record goes through Put before the header is made, so that the size and count below
    // include it.
    Put(U_EMREOF_set(0, nullptr, &track));
    // frame in hundredths of a millimetre; bounds inclusive device pixels
    auto hmm = [dpi](int32_t px) { return int32_t(std::lround(px * 2540.0 / dpi)); };
    const U_RECTL rclBounds = RL({bounds.Left, bounds.Top, bounds.Right - 1, bounds.Bottom - 1});
    const U_RECTL rclFrame = RL({hmm(fr.Left), hmm(fr.Top), hmm(fr.Right), hmm(fr.Bottom)});
    // the reference device: an A4 page at the recording's resolution
    const U_SIZEL mm = sizel_set(210, 297);
    // At 96 dpi the page is 794 by 1123 pixels. Pixels and millimetres together tell a player the
    // resolution, so they must describe the same page.
    const U_SIZEL dev = sizel_set(int32_t(std::lround(210 * dpi / 25.4)), int32_t(std::lround(297 * dpi / 25.4)));
    char* header = U_EMRHEADER_set(rclBounds, rclFrame, nullptr, 0, nullptr, dev, mm, 0);
    const uint32_t hsize = reinterpret_cast<const U_EMR*>(header)->nSize;
    out.assign(reinterpret_cast<uint8_t*>(header), reinterpret_cast<uint8_t*>(header) + hsize);
    std::free(header);
    out.insert(out.end(), body_.begin(), body_.end());
    // The header was built without knowing the totals, so it is copied out, completed and copied
    // back.
    U_EMRHEADER h;
    std::memcpy(&h, out.data(), sizeof h);
    h.nBytes = uint32_t(out.size());
    // The header is a record too, but it did not pass through Put, hence the one added.
    h.nRecords = records_ + 1;
    // Index 0 of an EMF handle table is reserved for the metafile itself and is counted as well.
    h.nHandles = uint16_t(eht_->peak + 1);
    std::memcpy(out.data(), &h, sizeof h);
    return out;
  }
  // Written before the header fields are filled, so that the file size and the longest record take
  // it into account.
  Put(U_WMREOF_set());
  // placeable header: key, handle 0, box in device pixels, units per inch,
  // reserved, checksum of the ten words before it
  Bytes ph(22, 0);
  PutLE(ph, 0, 0x9AC6CDD7u, 4);
  PutLE(ph, 6, uint16_t(W16(fr.Left)), 2);
  PutLE(ph, 8, uint16_t(W16(fr.Top)), 2);
  PutLE(ph, 10, uint16_t(W16(fr.Right)), 2);
  PutLE(ph, 12, uint16_t(W16(fr.Bottom)), 2);
  // The box is in device pixels, so the units per inch are simply the resolution.
  PutLE(ph, 14, uint32_t(dpi), 2);
  uint16_t sum = 0;
  // The checksum is the exclusive or of the ten little-endian words in bytes 0 to 19, so each
  // field before it must be filled by now.
  for (int i = 0; i < 10; ++i) sum ^= uint16_t(ph[size_t(2 * i)] | (ph[size_t(2 * i + 1)] << 8));
  PutLE(ph, 20, sum, 2);
  // the standard header: memory metafile, 9 words, version 3
  Bytes hdr(18, 0);
  PutLE(hdr, 0, 1, 2);
  PutLE(hdr, 2, 9, 2);
  PutLE(hdr, 4, 0x0300, 2);
  // The size is in 16-bit words and leaves out the 22-byte placeable header: a body of just the
  // 6-byte end record gives (18 + 6) / 2 = 12.
  PutLE(hdr, 6, uint32_t((18 + body_.size()) / 2), 4);
  PutLE(hdr, 10, uint32_t(wht_->peak + 1), 2);
  PutLE(hdr, 12, maxRecordWords_, 4);
  out = ph;
  out.insert(out.end(), hdr.begin(), hdr.end());
  out.insert(out.end(), body_.begin(), body_.end());
  return out;
}

}  // namespace

// The recording calls the context's drawing methods in its own order, and each hook adds its
// records as it goes. An exception on the way discards the partial result.
Bytes WriteMetafile(const TRecording& rec, MetafileKind kind) {
  MetafileWriterDC w(rec, kind);
  rec.PlayTo(w);
  return w.Finish(rec);
}

// The whole file is built in memory first, so if the conversion throws, nothing is written to the
// path.
void SaveMetafile(const TRecording& rec, MetafileKind kind, const std::string& path) {
  WriteFileAtomic(path, WriteMetafile(rec, kind));
}

}  // namespace stavix::gfx
