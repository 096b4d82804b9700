// What the legacy graphic tests share: the class and stream tables once, and
// a writer of the previous generation's graphic records (8-bit texts, as
// those files hold them) for fixtures built by the tests themselves.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boreholelogs/TS_DrawLog.h"
#include "charts/TS_Charts.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PaperSizes.h"
#include "layouts/TS_Graphic.h"
#include "legacy/LEG_Stream.h"
#include "legacy/TS_Legacy.h"
#include "maps/TS_Maps.h"
#include "reports/TS_Reports.h"

namespace stavix::legacytest {

// Builds binary records field by field and reads them back through the stream reader, so a test
// states its fixture as a chain of writer calls. EnsureLegacyGraphicClasses fills the class tables
// and has to run before a record is read. Rec sets a minor version on a fresh W and passes it to
// the caller's function; small writers append single fields, larger ones combine them into
// elements and documents, and the minor byte decides which fields and widths appear.
// ReadGraphicRecord needs the same minor version, because a lone record does not carry one.
inline void EnsureLegacyGraphicClasses() {
  // The initializer of a function-local static runs once, so each test's set-up can call this
  // without registering the classes again.
  static const bool ready = [] {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddGraphicLayerClasses();
    AddGraphicPageClasses();
    AddGraphicElementClasses();
    AddLayoutClasses();
    AddBoreholeLogClasses();
    AddChartClasses();
    AddReportClasses();
    AddMapClasses();
    AddLegacyClasses();
    RegisterLegacyStreamClasses();
    return true;
  }();
  (void)ready;
}

// The bytes of legacy records; every writer appends.
class W {
 public:
  Bytes B;
  // Set this before calling a version-dependent writer; bytes already appended keep the form they
  // were written in.
  uint8_t Minor = 17;  // the graphic version's minor byte the records follow

  W& U8(uint8_t v) { B.push_back(v); return *this; }
  W& Bool(bool v) { return U8(v ? 1 : 0); }
  // Low byte first: 0x1234 is stored as 34 12. The wider integers build on this and keep the same
  // order.
  W& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  W& I16(int16_t v) { return U16(uint16_t(v)); }
  W& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  W& I32(int32_t v) { return U32(uint32_t(v)); }
  W& Zero(size_t n) { B.insert(B.end(), n, 0); return *this; }
  W& Raw(const Bytes& b) { B.insert(B.end(), b.begin(), b.end()); return *this; }
  // Copies the bit pattern into an integer and shifts it out low byte first, so the result does
  // not depend on the byte order of the host.
  W& Double(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) U8(uint8_t(u >> (8 * i)));
    return *this;
  }
  // The six-byte real.
  W& Real(double v) {
    // Zero has no normalized mantissa, so six zero bytes stand for it.
    if (v == 0) return Zero(6);
    int k;
    const double f = std::frexp(std::fabs(v), &k);  // v = f * 2^k, f in [0.5, 1)
    // The leading mantissa bit is implied, which leaves 39 stored bits and frees the top bit for
    // the sign. For 10, f is 0.625 and k is 4, so the mantissa is 0.25 * 2^39 = 2^37; the bytes
    // are 84 00 00 00 00 20, and -10 ends in A0 instead.
    uint64_t mant = uint64_t(std::llround((2 * f - 1) * double(uint64_t(1) << 39)));
    if (v < 0) mant |= uint64_t(1) << 39;
    // The biased exponent has one byte, so k must stay within -127 to 127.
    U8(uint8_t(k + 128));
    for (int i = 0; i < 5; ++i) U8(uint8_t(mant >> (8 * i)));
    return *this;
  }
  // The 80-bit extended real (exact for values a double holds).
  W& Extended(double v) {
    if (v == 0) return Zero(10);
    int k;
    const double f = std::frexp(std::fabs(v), &k);
    // Unlike the six-byte real, this format stores the leading bit: 1.0 gives f = 0.5 and a
    // mantissa of 2^63. All 53 bits of a double fit, so nothing is rounded.
    const uint64_t mant = uint64_t(std::ldexp(f, 64));
    for (int i = 0; i < 8; ++i) U8(uint8_t(mant >> (8 * i)));
    // The exponent is k - 1 because the mantissa counts as 1.x here, not as 0.5 to 1. For 100.5, k
    // is 7 and the field is 16389; a negative value also sets the top bit.
    const uint16_t e = uint16_t(k - 1 + 16383) | (v < 0 ? 0x8000 : 0);
    return U16(e);
  }
  // An 8-bit text (text modes 0 to 2): uint16 length and the bytes.
  W& Text(const std::string& s) {
    // The length has 16 bits, so a text must stay below 65536 bytes.
    U16(uint16_t(s.size()));
    B.insert(B.end(), s.begin(), s.end());
    return *this;
  }
  W& IdText(const std::string& s) { return Text(s); }
  W& Identity(const std::string& id, uint8_t major, uint8_t minor) { return IdText(id).U8(major).U8(minor); }
  // A fixed character field of width n, ended early by a zero byte.
  W& Desc(const std::string& s, size_t n) {
    // Writes exactly n bytes: "STAVDEF" in a field of 9 gets two zeros, while a text of n or more
    // characters is cut and has no terminator.
    for (size_t i = 0; i < n; ++i) U8(i < s.size() ? uint8_t(s[i]) : 0);
    return *this;
  }
  // A short string field: length byte and n characters.
  W& Short(const std::string& s, size_t n) {
    U8(uint8_t(s.size()));
    return Desc(s, n);
  }
  W& Id(uint16_t id) { return U16(id); }
  // Type id 0 takes the place of a missing record or list, with no fields after it.
  W& Nil() { return U16(0); }
  // Coordinates take two bytes up to minor version 9 and four from 10 on. In the short form a
  // value must fit 16 bits: 70000 would be stored as 4464.
  W& Coord(int32_t v) { return Minor > 9 ? I32(v) : I16(int16_t(v)); }
  W& Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return Coord(l).Coord(t).Coord(r).Coord(b); }

  // --- drawing parameters ---
  W& MergedSign(uint8_t mainC, int16_t idx1, uint32_t back, uint32_t color, bool transparent) {
    U8(mainC).I16(idx1).U8(1);
    // The remaining three signs count up from idx1, so BaseFill's 5 gives 5, 6, 7 and 8; distinct
    // numbers let a test notice swapped entries.
    for (int i = 0; i < 3; ++i) I16(int16_t(idx1 + i + 1)).U8(2);
    return I16(7).U8(1).U32(back).U32(color).Bool(transparent);
  }
  W& Line(int16_t penInd, uint32_t color, int16_t width) { return I16(penInd).U32(color).I16(width).Zero(4); }
  W& RasterFill(bool transparent = true) { return MergedSign(1, 3, 0xFFFFFF, 0xFF, transparent).Line(1, 0, 1); }
  W& BaseFill(const std::string& table = "STAVDEF", uint8_t mainC = 1, bool transparent = true) {
    Desc(table, 9).U8(1);
    MergedSign(mainC, 5, 0xFFFFFF, 0x00FF00, transparent);
    return I16(2).Line(1, 0x0000FF, 3);
  }
  W& SymbolParam(int16_t nr = 4) { Desc("STAVSYM", 9).I16(nr); RasterFill(); return U8(0).Zero(4); }
  W& Font(int32_t height, int32_t escapement = 0, int32_t weight = 400, const std::string& face = "Arial") {
    // The escapement is written twice because the orientation field follows it, as in LOGFONT.
    I32(height).I32(0).I32(escapement).I32(escapement).I32(weight);
    U8(0).U8(0).U8(0).U8(1).U8(0).U8(0).U8(2).U8(2);
    return Text(face);
  }
  W& TextParam(const std::string& text, int32_t height = -13, int32_t escapement = 0, uint16_t align = 0) {
    Text(text).Font(height, escapement).U32(0x112233).U16(align).U8(1).U32(0xFFFFFF).U8(0);
    return Line(1, 0, 1).Bool(false).Bool(false).Bool(false).Zero(1);
  }
  W& ScaleP(uint16_t scale = 100) { return U16(scale).U16(0).Real(0).Real(10).Bool(true).Bool(true).Bool(false); }

  // --- element bases ---
  W& Basis(uint8_t ident, int32_t x, int32_t y, uint8_t layer = 1, int32_t groupLeft = 0, int32_t groupTop = 0) {
    // The real position is a tenth of the integer one: x = 1234 also stores 123.4. The integers go
    // through Coord and the reals do not, so only the former change width with the version.
    U8(ident).Coord(x).Coord(y).Real(x / 10.0).Real(y / 10.0).I16(0).Rect(groupLeft, groupTop, 0, 0);
    return Bool(false).U16(0).U8(layer).Zero(4);
  }
  W& RectBase(uint8_t ident, int32_t x, int32_t y, int32_t w, int32_t h) {
    // The last two fields, the minimum sizes, stay 16-bit in every version and therefore bypass
    // Coord.
    return Basis(ident, x, y).Coord(w).Coord(h).Real(w / 10.0).Real(h / 10.0).I16(int16_t(w)).I16(int16_t(h));
  }
  W& GroupBase(uint8_t ident) { return RectBase(ident, 0, 0, 100, 100).Bool(false).Coord(0).Coord(0); }
  W& PGBase(uint8_t ident, int32_t innTop = 40, int32_t gok = 5) {
    return RectBase(ident, 10, 20, 300, 400).Bool(false).Rect(0, innTop, 300, 400).Coord(gok);
  }

  // --- element parameter records ---
  W& DinColDP(int16_t width, uint8_t signArt = 1, int32_t escapement = 0) {
    Desc("LAYERS", 9).Bool(false).Desc("", 9).U8(1).U8(2).U8(signArt).I16(width).Bool(true);
    U8(3).U8(4).U8(1).Text("$TEXT$").Bool(true).Bool(true).Bool(false).Bool(true);
    Font(-13, escapement).U32(0x10).Bool(false);
    Line(1, 1, 1).Line(2, 2, 2).Line(3, 3, 3).U8(0).RasterFill();
    Bool(true).U32(0xAA).Bool(false).U8(1).U8(0).Bool(false).Bool(true).Bool(false).Bool(false).Bool(false);
    // The layer query exists from minor version 15 on; writing it earlier would put the reader out
    // of step with the fields that follow.
    if (Minor > 14) {
      Bool(true).U8(1).Text("PETRO").Text("T*").Desc("STAVDEF", 9).I16(11).I16(12).U32(5).U32(6).Text("").I16(0);
    }
    return Zero(9);
  }
  W& AusbauDP(uint8_t horConst, const std::vector<std::pair<uint8_t, std::string>>& transOpts = {}) {
    U16(10).U8(0).Bool(false).U8(1).U8(0).Bool(true).Bool(true).U32(0x808080).I16(2).U8(1);
    Bool(true).Bool(false).U8(0);
    // No options are written as a nil list, not as a list with count 0.
    if (transOpts.empty()) {
      Nil();
    } else {
      Id(50).U32(uint32_t(transOpts.size()));
      for (const auto& [tab, key] : transOpts) Id(2052).U8(tab).Bool(true).Text(key).U8(2);
    }
    Font(-13).U32(0).U8(horConst).U8(1);
    if (Minor > 7) {
      Bool(false);
      // Nine distances of 0, 10, up to 80, so each position has its own value.
      for (int i = 0; i < 9; ++i) I16(int16_t(i * 10));
    }
    Bool(false).Bool(false);
    // Only the second of the nine flags is set, which shows whether the reader keeps their order.
    for (int i = 0; i < 9; ++i) Bool(i == 1);
    return Zero(3);
  }

  W& ProbenDP() {
    U8(1).U8(0).U8(0).I16(25).I16(0).Bool(false).Bool(false).Text("BK").U8(0).U8(1).Bool(true).Text("$NR$");
    Bool(false).Bool(false).Font(-13).U32(0);
    return Line(1, 0, 1).Line(1, 0, 1).Line(1, 0, 1).Bool(true).Bool(false).Bool(false).Zero(13);
  }
  // typVerb: the drawing kind; points: the symbol width (0 or less reads 10).
  W& SondiDP(uint8_t typVerb = 4, int16_t pointsX = 12, bool wertWHor = true) {
    Text("DPH").Bool(false).Real(1).U8(4).Bool(true).Bool(false).U8(1).Line(1, 1, 1).Line(2, 2, 1);
    Real(5).U8(2).Bool(false).Bool(false).Bool(false).Real(0).Real(0).I16(3).Bool(true).U8(2);
    Line(1, 3, 1).Line(2, 4, 1).Bool(false).Font(-13).U32(7).Bool(true).Font(-16).U32(8);
    Bool(wertWHor).Bool(false).Bool(false).Bool(false).Bool(false).Line(1, 5, 1);
    U8(typVerb).I16(pointsX).U32(0x999999).I16(14).RasterFill().Bool(true).Bool(false);
    // Minor version 10 gets neither this block nor the two lists below, 11 to 13 get this block
    // only, and 14 onward get both.
    if (Minor > 10) {
      RasterFill().SymbolParam(6).Font(-20).Text("BK").Text("").Text("").U8(2);
    }
    Bool(false).Bool(false);
    if (Minor > 13) Nil().Nil();
    return Zero(13);
  }
  W& GrundwDP() {
    Desc("GW", 9).Bool(false).U8(0).Font(-13).U32(0).Bool(true).Bool(false).Bool(true).U8(2).Bool(true);
    return U32(0xFF).U32(0xFF00).Bool(false).Bool(false).Bool(false).Zero(13);
  }
  W& MSkalaDP() {
    U8(1).U8(1).U32(1).U32(2).Bool(true).Real(5).Bool(false).Real(0).Real(0).U8(4).Font(-13).U32(0).U8(1);
    return Real(0).Zero(10);
  }
  W& SonderDP() { return Desc("SPEC", 9).Bool(false).I16(21).U32(0x0000FF).Bool(false).Font(-13).U32(0).Zero(15); }

  // --- documents ---
  // A graphic document of the given version with the element records given.
  W& Coll(uint8_t minor, const std::vector<Bytes>& elements, const Bytes& tail = {}) {
    // Has to come before the first Coord below. The elements are finished bytes and are not
    // converted, so they must have been written for the same minor version.
    Minor = minor;
    Id(3000).Identity("Stavix20-CADGRF", 0, minor).U8(0).I16(7).U8(1).Zero(17);
    U32(uint32_t(elements.size()));
    for (const Bytes& e : elements) Raw(e);
    Text("Legacy layout").U8(2);
    // Two layers, stored in name order.
    Id(3002).U32(2);
    Id(3001).U8(1).Text("Base").I32(1).U16(0);
    Id(3001).U8(2).Text("Hidden").I32(0).U16(0);
    Bool(false);
    // The projection system.
    Id(3003).Coord(5).Coord(6).Extended(100.5).Extended(-20.25).Extended(1).Extended(1);
    Bool(true).Bool(false).Bool(true).U8(0).U8(0).Coord(2100).Coord(2970).Real(1).Text("m");
    Id(3005).U32(1).Id(3004).Real(1000).Text("km").Bool(false);
    Nil();
    // A given tail replaces both nil records, so it must hold each one the version stores: none
    // for 1, one for 2 and 3, two from 4 on.
    if (!tail.empty()) {
      Raw(tail);
    } else {
      if (minor > 1) Nil();
      if (minor > 3) Nil();
    }
    // This last record comes after the tail and is not part of it.
    if (minor > 13) Nil();
    return *this;
  }
};

// A record written by a writer of the given graphic minor version.
template <class F>
Bytes Rec(uint8_t minor, F&& f) {
  W w;
  // Set before f runs, so that its first version-dependent field already has the right form.
  w.Minor = minor;
  f(w);
  return w.B;
}

// Reads one record of the stream in text mode 0 under the graphic version
// 0.minor; null when it is no T.
template <class T>
std::unique_ptr<T> ReadGraphicRecord(const Bytes& b, uint8_t minor) {
  LegacyLoadScope scope;
  // A whole document states its version in its identity, but a single record does not, so the
  // version is set here before reading starts.
  scope.Context().SetLoadedVersion(kLegCadGrf, 0, minor);
  TMemoryStream s(b);
  TSReader r(s, 0);
  std::unique_ptr<TSObject> o = r.Get();
  auto* t = dynamic_cast<T*>(o.get());
  // On a nil record or another type, o still owns whatever was read and frees it on return.
  if (!t) return nullptr;
  // Ownership is given up only after the cast has succeeded, so the object has one owner
  // throughout.
  o.release();
  return std::unique_ptr<T>(t);
}

}  // namespace stavix::legacytest
