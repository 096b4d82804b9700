/*
 * Holds a page's drawing as a tree of groups, outlines, hatches and texts, and turns each element
 * into the tagged text of a DXF entity. The Add methods of a group create a child, store its line,
 * sign or font, and append rounded coordinates to one flat list of integers. DXF_Write later reads
 * that list by index, so the order in which an Add method appends values is a contract with the
 * writer for that shape. Handles come from a counter in the shared TDXFText, so entities written
 * into the same text get consecutive numbers.
 */
#include "legacy/TS_GrfExpModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>

#include "core/CodePages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/World.h"
#include "legacy/TS_ACADColors.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GrfExpPoint, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrfExpPoints, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrfExpBaseInfo, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrfExpElements, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrfExpElement, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrfExpOutLine, TSClass_GrfExpElement)
STAVIX_IMPLEMENT_CLASS(TSClass_GrfExpHatch, TSClass_GrfExpElement)
STAVIX_IMPLEMENT_CLASS(TSClass_GrfExpText, TSClass_GrfExpElement)
STAVIX_IMPLEMENT_CLASS(TSClass_GrfExpGroup, TS_Stavix)

void AddGrfExpModelClasses() {
  // The flag makes repeated or concurrent calls harmless: the registrations run once, and a second
  // caller waits until they are done.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_GrfExpPoint::StaticClassInfo());
    AddImplementedClass(TSClass_GrfExpPoints::StaticClassInfo());
    AddImplementedClass(TSClass_GrfExpBaseInfo::StaticClassInfo());
    AddImplementedClass(TSClass_GrfExpElements::StaticClassInfo());
    AddImplementedClass(TSClass_GrfExpElement::StaticClassInfo());
    AddImplementedClass(TSClass_GrfExpOutLine::StaticClassInfo());
    AddImplementedClass(TSClass_GrfExpHatch::StaticClassInfo());
    AddImplementedClass(TSClass_GrfExpText::StaticClassInfo());
    AddImplementedClass(TSClass_GrfExpGroup::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- DXF text

std::string DXFReal(double value) {
  // NaN and infinity have no form a DXF reader accepts, so they are written as 0.000.
  if (!std::isfinite(value)) value = 0;
  char buf[64];
  // seven significant digits first
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
  double rounded = 0;
  // Reading the text back gives the value already cut to seven digits, and the format is chosen
  // from that. 1234567.89 becomes 1234568 and is written as 1234568.000, while 9999999.7 rounds up
  // to 1e7 and so takes the scientific form, 1.000000e+07.
  std::from_chars(buf, r.ptr, rounded);
  if (std::fabs(rounded) >= 1e7) {
    r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::scientific, 6);
    return std::string(buf, r.ptr);
  }
  if (rounded == 0) rounded = 0;  // no "-0.000"
  r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 3);
  std::string s(buf, r.ptr);
  // The zero test above misses small negative values: -0.0004 is not zero, but three decimals turn
  // it into -0.000.
  if (s == "-0.000") s = "0.000";
  return s;
}

// Converts UTF-16 to the single-byte text of the file. ASCII passes through unescaped, backslash
// included, which is what lets the \f and \L codes built by the text element reach the file
// intact. Line breaks become \P, and characters the ANSI code page lacks become \U+ escapes.
std::string DXFText(StringView value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char32_t c = value[i];
    size_t len = 1;
    // A high surrogate followed by a low one is joined into one code point: D83D DE00 gives 1F600.
    // A lone surrogate stays as it is and is handled as a single unit.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (value[i + 1] - 0xDC00);
      len = 2;
    }
    if (c == u'\r') {
      // Skips the line feed of a CR LF pair, so the pair yields one \P instead of two.
      if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;
      out += "\\P";
      continue;
    }
    if (c == u'\n') {
      out += "\\P";
      continue;
    }
    if (c < 0x80) {
      out += char(c);
    } else {
      // A joined pair is not offered to the code page; the question mark stands in as "not
      // encodable" and leads to the escape.
      const std::string enc = len == 1 ? EncodeCodePage(value.substr(i, 1), TCodePage::Ansi) : std::string("?");
      // A question mark here means that the encoding failed, because a real one is below 0x80 and
      // was copied above.
      if (enc.size() == 1 && enc[0] != '?') {
        out += enc;
      } else {
        char buf[16];
        // At least four hex digits, more when needed: 1F600 is written as \U+1F600.
        std::snprintf(buf, sizeof buf, "\\U+%04X", unsigned(c));
        out += buf;
      }
    }
    i += len - 1;
  }
  return out;
}

// Each DXF item is a pair of lines, the group code and then its value. The value is written raw,
// so it must not contain a line break, or the pairs after it would shift; Str removes breaks by
// way of DXFText.
void TDXFText::Ascii(int32_t code, std::string_view value) {
  Out += std::to_string(code);
  Out += "\r\n";
  Out += value;
  Out += "\r\n";
}

void TDXFText::Str(int32_t code, StringView value) { Ascii(code, DXFText(value)); }

void TDXFText::Int(int32_t code, int64_t value) { Ascii(code, std::to_string(value)); }

void TDXFText::Real(int32_t code, double value) { Ascii(code, DXFReal(value)); }

// Writes the current handle in upper-case hex and then advances the counter, so two calls on the
// same text yield different handles.
void TDXFText::SoftHandle(int32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", unsigned(Handle));
  Ascii(code, buf);
  ++Handle;
}

// ----------------------------------------------------------------------------- points

void TSClass_GrfExpPoint::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
}

void TSClass_GrfExpPoints::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrfExpPoint>();
}

void TSClass_GrfExpPoints::AddPoint(int32_t Value) {
  static_cast<TSClass_GrfExpPoint*>(AddClassToCollection(TSClass_GrfExpPoint::StaticClassInfo()))->SetValue(Value);
}

// An index outside the list gives 0 instead of an error, so an element with too few values is
// drawn with zeros for the rest.
int32_t TSClass_GrfExpPoints::GetPointValue(int Idx) const {
  if (Idx < 0 || Idx >= Count()) return 0;
  TS_Stavix* o = ObjectAt(Idx);
  const TSClass_GrfExpPoint* p = o ? o->As<TSClass_GrfExpPoint>() : nullptr;
  return p ? p->Value() : 0;
}

void TSClass_GrfExpBaseInfo::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GrfExpPoints>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyString>(3);
}

// The collection takes the common base class because it holds nested groups beside the elements,
// and a group does not derive from TSClass_GrfExpElement.
void TSClass_GrfExpElements::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TS_Stavix>();
}

// ----------------------------------------------------------------------------- elements

int32_t TSClass_GrfExpElement::PointValue(int Idx) const {
  const TSClass_GrfExpBaseInfo* b = GrfExpBaseInfo();
  const TSClass_GrfExpPoints* p = b ? b->Points() : nullptr;
  return p ? p->GetPointValue(Idx) : 0;
}

// Half the distance is rounded before it is added to the first value, so the order of the indexes
// can matter. With values 10 and 5 the half is -2.5, rounded to even -2, giving 8; with 5 and 10
// it gives 7. The doubles also keep the difference of two large coordinates from overflowing.
int32_t TSClass_GrfExpElement::MiddlePointValue(int Idx1, int Idx2) const {
  const double v1 = PointValue(Idx1), v2 = PointValue(Idx2);
  return RoundHalfEven(v1 + RoundHalfEvenReal((v2 - v1) / 2));
}

// The list holds x and y in turn, so two values make a point, and an odd last value is not
// counted.
int32_t TSClass_GrfExpElement::XYPointsCount() const {
  const TSClass_GrfExpBaseInfo* b = GrfExpBaseInfo();
  const TSClass_GrfExpPoints* p = b ? b->Points() : nullptr;
  return p ? p->Count() / 2 : 0;
}

// Const because it changes the point list of the child and not the element itself, which lets the
// contour helpers take a const element. Without base info or a point list the value is dropped.
void TSClass_GrfExpElement::AddPoint(int32_t v) const {
  if (TSClass_GrfExpBaseInfo* b = GrfExpBaseInfo())
    if (TSClass_GrfExpPoints* p = b->Points()) p->AddPoint(v);
}

// DXF numbers the coordinates of a point in steps of ten, so code 10 writes X as 10, Y as 20 and Z
// as 30.
void TSClass_GrfExpElement::DXF_WritePoint3D(TDXFText& out, int32_t code, double X, double Y, double Z) {
  out.Real(code, X);
  out.Real(code + 10, Y);
  out.Real(code + 20, Z);
}

void TSClass_GrfExpElement::DXF_WritePoint2D(TDXFText& out, int32_t code, double X, double Y) {
  out.Real(code, X);
  out.Real(code + 10, Y);
}

void TSClass_GrfExpElement::DXF_WritePoint1D(TDXFText& out, int32_t code, double V) { out.Real(code, V); }

// The drawing unit of the export: world units are written as they are.
constexpr double kDXFDrawingUnitDivisor = 1.0;

void TSClass_GrfExpElement::DXF_WritePoint2DScaled(TDXFText& out, int32_t code, double X, double Y) {
  DXF_WritePoint2D(out, code, X / kDXFDrawingUnitDivisor, Y / kDXFDrawingUnitDivisor);
}

void TSClass_GrfExpElement::DXF_WritePoint1DScaled(TDXFText& out, int32_t code, double V) {
  DXF_WritePoint1D(out, code, V / kDXFDrawingUnitDivisor);
}

// Starts the entity and uses up a handle. A DXF_Write that may skip its element has to decide
// before calling this, or a head without data stays in the file. The entity name, subclass and
// colour come from the concrete element.
void TSClass_GrfExpElement::WriteHead(const String& layerName, TDXFText& out) const {
  out.Ascii(0, DXF_PropName());
  out.SoftHandle();
  out.Ascii(100, "AcDbEntity");
  out.Str(8, layerName);
  out.Int(62, GetDXFColor(DXF_GetColor()));
  out.Ascii(100, DXF_EntityName());
}

void TSClass_GrfExpElement::DXF_Write(const String& layerName, const TWO_System& world, TDXFText& out) const {
  (void)world;
  WriteHead(layerName, out);
}

// ----------------------------------------------------------------------------- outline

void TSClass_GrfExpOutLine::InitProperties() {
  inherited::InitProperties();
  // The slot numbers tie in with the getters: Line() looks up slot 3, so renumbering here means
  // changing it too.
  InitStavixClass<TSClass_GrfExpBaseInfo>(1);
  InitProperty<TS_PropertyByte>(2);
  InitStavixClass<TSClass_Line>(3);
}

TSClass_Line* TSClass_GrfExpOutLine::Line() const { return GetChild<TSClass_Line>(3); }

std::string TSClass_GrfExpOutLine::DXF_PropName() const {
  switch (OutLineType()) {
    case exolt_ellipse:
      return "ELLIPSE";
    case exolt_circle:
      return "CIRCLE";
    case exolt_arc:
      return "ARC";
    default:
      // The limit of three points has to match the one in DXF_EntityName and the one in DXF_Write,
      // otherwise the entity name and the data behind it disagree.
      return XYPointsCount() < 3 ? "LINE" : "LWPOLYLINE";
  }
}

std::string TSClass_GrfExpOutLine::DXF_EntityName() const {
  switch (OutLineType()) {
    case exolt_ellipse:
      return "AcDbEllipse";
    case exolt_circle:
    case exolt_arc:
      // An arc begins as a circle, because its centre and radius belong to that subclass;
      // DXF_Write adds the AcDbArc marker before the angles.
      return "AcDbCircle";
    default:
      return XYPointsCount() < 3 ? "AcDbLine" : "AcDbPolyline";
  }
}

int32_t TSClass_GrfExpOutLine::DXF_GetColor() const {
  const TSClass_Line* l = Line();
  return l ? l->Color() : 0;
}

// Snaps the pen width to the nearest entry of the table, which must stay in ascending order. A
// result of 0 means that DXF_Write leaves out group 370.
int32_t TSClass_GrfExpOutLine::DXF_PenWidth() const {
  static constexpr int32_t kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                         53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  const TSClass_Line* l = Line();
  if (!l || !l->ExtendedPen()) return 0;
  const int32_t w = l->WidthHMM();
  // Widths below 5 are raised to 5, since snapping down to 0 would drop the width from the file.
  if (w < 5) return 5;
  if (w > 211) return 211;
  for (size_t i = 1; i < std::size(kWeights); ++i) {
    if (w > kWeights[i]) continue;
    const int32_t lo = kWeights[i - 1], hi = kWeights[i];
    // A tie goes to the larger entry: 6 becomes 5, but 7, midway between 5 and 9, becomes 9.
    return (w - lo) < (hi - w) ? lo : hi;
  }
  return 211;
}

namespace {

// The angle of (px, py) about (cx, cy) in world coordinates, whole degrees in 0..359.
double ArcAngle(double cx, double cy, double px, double py) {
  // The y difference is taken as centre minus point, which flips the axis: about the centre (100,
  // 100) the point (100, 50) lies at 90 degrees.
  double a = std::atan2(cy - py, px - cx) * 180 / std::numbers::pi;
  if (a < 0) a += 360;
  double r = RoundHalfEvenReal(a);
  // Rounding can reach the full circle: 359.6 becomes 360 and is brought back to 0.
  if (r >= 360) r -= 360;
  return r;
}

}  // namespace

void TSClass_GrfExpOutLine::DXF_Write(const String& layerName, const TWO_System& world, TDXFText& out) const {
  const TSClass_Line* l = Line();
  // Tested before the head is written, so an outline without a line or with style 0 leaves no
  // trace and takes no handle.
  if (!l || l->Style() == 0) return;
  WriteHead(layerName, out);
  static const char* const kLineTypes[] = {"CONTINUOUS", "DASH", "DOT", "DASHDOT", "DASHDOTDOT", "CONTINUOUS"};
  const uint16_t ws = l->WinStyle();
  // A pen style past the end of the table gets no group 6 and so names no line type.
  if (ws <= 5) out.Ascii(6, kLineTypes[ws]);
  if (const int32_t pw = DXF_PenWidth()) out.Int(370, pw);
  // Returns double so that the halves taken below keep their fraction.
  auto P = [this](int i) { return double(PointValue(i)); };
  switch (OutLineType()) {
    case exolt_ellipse: {
      DXF_WritePoint2D(out, 10, MiddlePointValue(2, 0), TWO_System::ConWYDXF(MiddlePointValue(3, 1)));
      // Half the width and height of the bounding box, positive when the second corner is the
      // larger one. DXF wants the longer axis as a vector from the centre and the ratio of the
      // shorter to the longer. A box from (0, 0) to (100, 40) gives 50 and 20, so the axis lies
      // along x and the ratio is 0.4. If the height is equal or larger, the axis lies along y.
      const double a = (P(2) - P(0)) / 2, b = (P(3) - P(1)) / 2;
      if (a > b) {
        out.Real(11, world.ConWS(a));
        out.Real(21, 0);
        out.Real(40, b / a);
      } else {
        out.Real(11, 0);
        out.Real(21, world.ConWS(b));
        // a zero-size ellipse is a circle of ratio 1
        out.Real(40, b == 0 ? 1.0 : a / b);
      }
      break;
    }
    case exolt_circle:
      DXF_WritePoint2D(out, 10, P(0), TWO_System::ConWYDXF(P(1)));
      // The third stored value is the radius. It is held at 1 or more, so that a tiny circle does
      // not end up with radius 0.
      out.Real(40, std::max(1, world.ConWS(P(2))));
      break;
    // Values 0 to 3 are the box, 4 and 5 the start point, 6 and 7 the end point. The radius comes
    // from the box width alone, so the box is taken to be square. The start and end points supply
    // angles only and need not lie on the arc.
    case exolt_arc: {
      const double cx = MiddlePointValue(2, 0), cy = MiddlePointValue(3, 1);
      DXF_WritePoint2D(out, 10, cx, TWO_System::ConWYDXF(cy));
      out.Real(40, std::max(1, world.ConWS((P(2) - P(0)) / 2)));
      // Must stand between the radius and the angles, as groups 50 and 51 belong to this subclass.
      out.Ascii(100, "AcDbArc");
      out.Real(50, ArcAngle(cx, cy, P(4), P(5)));
      out.Real(51, ArcAngle(cx, cy, P(6), P(7)));
      break;
    }
    default: {
      const int32_t n = XYPointsCount();
      if (n < 3) {
        // Two points make a plain line, for which Closed has no effect.
        DXF_WritePoint2D(out, 10, P(0), TWO_System::ConWYDXF(P(1)));
        DXF_WritePoint2D(out, 11, P(2), TWO_System::ConWYDXF(P(3)));
      } else {
        out.Int(90, n);
        // The flag makes the reader draw the last side, so the first point is not repeated in the
        // list.
        out.Int(70, Closed ? 1 : 0);
        for (int32_t i = 0; i < n; ++i) DXF_WritePoint2D(out, 10, P(2 * i), TWO_System::ConWYDXF(P(2 * i + 1)));
      }
      break;
    }
  }
}

// ----------------------------------------------------------------------------- hatch

void TSClass_GrfExpHatch::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GrfExpBaseInfo>(1);
  InitStavixClass<TSClass_GraphicSign>(2);
}

TSClass_GraphicSign* TSClass_GrfExpHatch::GraphicSign() const { return GetChild<TSClass_GraphicSign>(2); }

int32_t TSClass_GrfExpHatch::DXF_GetColor() const {
  const TSClass_GraphicSign* s = GraphicSign();
  const TSClass_SignColors* c = s ? s->Colors() : nullptr;
  const TSClass_MergedSign* d = s ? s->SignDefs() : nullptr;
  if (!c) return 0;
  // The hatch is written as a solid fill with one colour: the background for a vector sign, the
  // sign colour for the others.
  return int32_t(d && d->SignType() == FTSL_Vector ? c->BackColor() : c->SignColor());
}

void TSClass_GrfExpHatch::DXF_Write(const String& layerName, const TWO_System& world, TDXFText& out) const {
  (void)world;
  const TSClass_GraphicSign* s = GraphicSign();
  const TSClass_SignColors* c = s ? s->Colors() : nullptr;
  // A transparent sign writes nothing, not even a head. A hatch without sign colours is still
  // written, with colour value 0.
  if (c && c->Transparent()) return;
  WriteHead(layerName, out);
  DXF_WritePoint3D(out, 10, 0, 0, 0);
  DXF_WritePoint3D(out, 210, 0, 0, 1);
  out.Ascii(2, "SOLID");
  out.Int(70, 1);
  out.Int(71, 0);
  // One boundary loop follows, given as a list of straight edges whose number is in group 93.
  out.Int(91, 1);
  out.Int(92, 1);
  const int32_t n = XYPointsCount();
  out.Int(93, n);
  for (int32_t i = 0; i < n; ++i) {
    // The last edge runs back to point 0, so the stored contour must not repeat its first point.
    // Four points give the edges 0-1, 1-2, 2-3 and 3-0.
    const int32_t j = i + 1 < n ? i + 1 : 0;
    out.Int(72, 1);
    DXF_WritePoint2D(out, 10, PointValue(2 * i), TWO_System::ConWYDXF(PointValue(2 * i + 1)));
    DXF_WritePoint2D(out, 11, PointValue(2 * j), TWO_System::ConWYDXF(PointValue(2 * j + 1)));
  }
  out.Int(97, 0);
  out.Int(75, 0);
  out.Int(76, 1);
  out.Int(98, 1);
  DXF_WritePoint2D(out, 10, 0, 0);
}

// ----------------------------------------------------------------------------- text

void TSClass_GrfExpText::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GrfExpBaseInfo>(1);
  InitStavixClass<TSClass_Font>(2);
  InitProperty<TS_PropertyString>(3);
}

TSClass_Font* TSClass_GrfExpText::Font() const { return GetChild<TSClass_Font>(2); }

int32_t TSClass_GrfExpText::DXF_GetColor() const {
  const TSClass_Font* f = Font();
  return f ? f->FontColor() : 0;
}

void TSClass_GrfExpText::DXF_Write(const String& layerName, const TWO_System& world, TDXFText& out) const {
  const String text = Text();
  TSClass_Font* f = Font();
  // An empty text or a missing font ends the method before a head is written.
  if (text.empty() || !f) return;
  WriteHead(layerName, out);
  const double H = world.ConToW(f->GetLineHighPixels(&world)) / 1.7;
  const double d = H / 3;
  // The font angle is in tenths of a degree: 900 is 90 degrees.
  const double A = f->FontAngle() / 10.0 * std::numbers::pi / 180;
  // Shifts the insertion point by a third of the text height, at right angles to the writing
  // direction, cut to whole units. With H = 30 the shift is (0, 10) at angle 0 and (10, 0) at 90
  // degrees. Top-aligned text adds it, other text subtracts it.
  const double dx = std::trunc(d * std::sin(A)), dy = std::trunc(d * std::cos(A));
  double x = PointValue(0), y = PointValue(1);
  if (f->TextAlignTop()) {
    x += dx;
    y += dy;
  } else {
    x -= dx;
    y -= dy;
  }
  DXF_WritePoint2D(out, 10, x, TWO_System::ConWYDXF(y));
  out.Real(40, H);
  out.Int(71, f->DXFAttachmentpoint());
  // Written in whole degrees, so 455 gives 45, although the shift above was worked out with the
  // tenths.
  out.Int(50, f->FontAngle() / 10);
  // Builds the inline format codes in front of the text. The semicolon ends the font code, so the
  // underline code has to come after it. Bold Arial without underline starts with
  // \fArial|b1|i0|c0|p0; and the text follows directly.
  String v = u"\\f" + f->FontName() + (f->FontBold() ? u"|b1" : u"|b0") + (f->FontItalic() ? u"|i1" : u"|i0") +
             u"|c0|p0" + (f->FontUnderline() ? u";\\L" : u";") + text;
  out.Str(1, v);
}

// ----------------------------------------------------------------------------- group

namespace {

// The methods that take doubles round through here, half to even, so 2.5 becomes 2 and 3.5 becomes
// 4. Equal inputs give equal results, which keeps the shared corners of neighbouring shapes
// together.
int32_t R32(double v) { return RoundHalfEven(v); }

}  // namespace

void TSClass_GrfExpGroup::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GrfExpBaseInfo>(1);
  InitStavixClass<TSClass_GrfExpElements>(2);
}

// Writes a reference to the group's block, not its contents. DXFBlockName is the link to the block
// definition, so it has to be set before this runs.
void TSClass_GrfExpGroup::DXF_Write(const String& layerName, TDXFText& out) const {
  out.Ascii(0, "INSERT");
  out.SoftHandle();
  out.Ascii(100, "AcDbEntity");
  out.Str(8, layerName);
  out.Ascii(100, "AcDbBlockReference");
  out.Str(2, DXFBlockName);
  out.Int(10, 0);
  out.Int(20, 0);
  out.Int(30, 0);
}

// Meant to be called once per group: a second call replaces the layer and name but appends four
// more values, and reads of indexes 0 to 3 still find the first corners.
void TSClass_GrfExpGroup::SetBaseInfoI(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint8_t Layer,
                                       const String& Name) {
  TSClass_GrfExpBaseInfo* b = GrfExpBaseInfo();
  b->SetLayer(Layer);
  b->SetName(Name);
  for (int32_t v : {X1, Y1, X2, Y2}) b->Points()->AddPoint(v);
}

// Returns the outline without points. The caller adds them in the order DXF_Write expects for the
// given type.
TSClass_GrfExpOutLine* TSClass_GrfExpGroup::AddOutLine(const TSClass_Line& LineDefs, uint8_t Layer,
                                                       TGrfExpOutLineType type) {
  auto* e = static_cast<TSClass_GrfExpOutLine*>(
      Elements()->AddClassToCollection(TSClass_GrfExpOutLine::StaticClassInfo()));
  e->Line()->AssignClass(&LineDefs);
  e->GrfExpBaseInfo()->SetLayer(Layer);
  e->SetOutLineType(type);
  return e;
}

TSClass_GrfExpHatch* TSClass_GrfExpGroup::AddHatch(const TSClass_GraphicSign& SignDefs, uint8_t Layer) {
  auto* e =
      static_cast<TSClass_GrfExpHatch*>(Elements()->AddClassToCollection(TSClass_GrfExpHatch::StaticClassInfo()));
  e->GraphicSign()->AssignClass(&SignDefs);
  e->GrfExpBaseInfo()->SetLayer(Layer);
  return e;
}

// Stores a single point, the unshifted position; DXF_Write works out the offset from the font.
TSClass_GrfExpText* TSClass_GrfExpGroup::AddTextI(const TSClass_Font& FontDefs, uint8_t Layer, int32_t X1,
                                                  int32_t Y1, const String& TheText) {
  auto* e = static_cast<TSClass_GrfExpText*>(Elements()->AddClassToCollection(TSClass_GrfExpText::StaticClassInfo()));
  e->Font()->AssignClass(&FontDefs);
  e->GrfExpBaseInfo()->SetLayer(Layer);
  e->SetText(TheText);
  e->AddPoint(X1);
  e->AddPoint(Y1);
  return e;
}

void TSClass_GrfExpGroup::AddPolylineI(const TSClass_Line& LineDefs, uint8_t Layer,
                                       const TSClass_PolyPoints& PolyPoints, bool Closed) {
  TSClass_GrfExpOutLine* e = AddOutLine(LineDefs, Layer, exolt_linepoly);
  for (int i = 0; i < PolyPoints.Count(); ++i) {
    TS_Stavix* o = PolyPoints.ObjectAt(i);
    const TSClass_PolyPoint* p = o ? o->As<TSClass_PolyPoint>() : nullptr;
    // Entries of another class are passed over, so the outline may hold fewer points than the
    // collection.
    if (!p) continue;
    e->AddPoint(p->X());
    e->AddPoint(p->Y());
  }
  e->Closed = Closed;
}

void TSClass_GrfExpGroup::AddPolylineHatchI(const TSClass_GraphicSign& SignDefs, uint8_t Layer,
                                            const TSClass_PolyPoints& PolyPoints) {
  // Fewer than three points enclose no area. Checking before AddHatch keeps an empty element out
  // of the group.
  if (PolyPoints.Count() < 3) return;
  TSClass_GrfExpHatch* e = AddHatch(SignDefs, Layer);
  for (int i = 0; i < PolyPoints.Count(); ++i) {
    TS_Stavix* o = PolyPoints.ObjectAt(i);
    const TSClass_PolyPoint* p = o ? o->As<TSClass_PolyPoint>() : nullptr;
    if (!p) continue;
    e->AddPoint(p->X());
    e->AddPoint(p->Y());
  }
}

void TSClass_GrfExpGroup::AddRectangleConture(const TSClass_GrfExpElement& e, int32_t X1, int32_t Y1, int32_t X2,
                                              int32_t Y2) {
  // The corners go round the edge, not across it, and the first is not repeated: outlines close
  // through their Closed flag, hatches through their last edge.
  for (int32_t v : {X1, Y1, X2, Y1, X2, Y2, X1, Y2}) e.AddPoint(v);
}

// X1, Y1 is the tip, X2 half the base and Y2 the height; the last two are lengths, not
// coordinates. For 100, 100, 10, 30 and Orient 1 the corners are (100, 100), (110, 70) and (90,
// 70). Other values of Orient turn it sideways: (100, 100), (70, 90) and (70, 110).
void TSClass_GrfExpGroup::AddDreieckConture(const TSClass_GrfExpElement& e, int32_t X1, int32_t Y1, int32_t X2,
                                            int32_t Y2, int32_t Orient) {
  if (Orient == 1) {
    for (int32_t v : {X1, Y1, X1 + X2, Y1 - Y2, X1 - X2, Y1 - Y2}) e.AddPoint(v);
  } else {
    for (int32_t v : {X1, Y1, X1 - Y2, Y1 - X2, X1 - Y2, Y1 + X2}) e.AddPoint(v);
  }
}

// One half of the upright triangle, with the right angle below the tip at X1, Y1 - Y2: 100, 100,
// 10, 30 gives (100, 100), (110, 70) and (100, 70).
void TSClass_GrfExpGroup::AddHalfDreieckConture(const TSClass_GrfExpElement& e, int32_t X1, int32_t Y1, int32_t X2,
                                                int32_t Y2) {
  for (int32_t v : {X1, Y1, X1 + X2, Y1 - Y2, X1, Y1 - Y2}) e.AddPoint(v);
}

void TSClass_GrfExpGroup::SetBaseInfo(double x1, double y1, double x2, double y2, uint8_t layer,
                                      const String& name) {
  SetBaseInfoI(R32(x1), R32(y1), R32(x2), R32(y2), layer, name);
}

IGrfExpGroup* TSClass_GrfExpGroup::AddGroup() {
  // The cast to the concrete class is needed first, since the collection returns a TS_Stavix
  // pointer, from which there is no implicit way to the interface. The new group is empty and the
  // caller fills in its base info.
  return static_cast<TSClass_GrfExpGroup*>(
      Elements()->AddClassToCollection(TSClass_GrfExpGroup::StaticClassInfo()));
}

void TSClass_GrfExpGroup::AddLine(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2,
                                  double y2) {
  // Stored as a polyline of two points, which the writer's point count then turns into a LINE
  // entity.
  TSClass_GrfExpOutLine* e = AddOutLine(line, layer, exolt_linepoly);
  for (double v : {x1, y1, x2, y2}) e->AddPoint(R32(v));
}

void TSClass_GrfExpGroup::AddRectangle(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2,
                                       double y2) {
  TSClass_GrfExpOutLine* e = AddOutLine(line, layer, exolt_linepoly);
  AddRectangleConture(*e, R32(x1), R32(y1), R32(x2), R32(y2));
  e->Closed = true;
}

void TSClass_GrfExpGroup::AddRectangleHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1,
                                            double x2, double y2) {
  AddRectangleConture(*AddHatch(sign, layer), R32(x1), R32(y1), R32(x2), R32(y2));
}

void TSClass_GrfExpGroup::AddDreieck(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2,
                                     double y2, int32_t orient) {
  TSClass_GrfExpOutLine* e = AddOutLine(line, layer, exolt_linepoly);
  // Tip and lengths are rounded separately, so a base corner can be a unit off the exact place: y1
  // = 10.6 and y2 = 2.4 give 11 - 2 = 9, not 8.
  AddDreieckConture(*e, R32(x1), R32(y1), R32(x2), R32(y2), orient);
  e->Closed = true;
}

void TSClass_GrfExpGroup::AddDreieckHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1,
                                          double x2, double y2, int32_t orient) {
  AddDreieckConture(*AddHatch(sign, layer), R32(x1), R32(y1), R32(x2), R32(y2), orient);
}

void TSClass_GrfExpGroup::AddHalfDreieck(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2,
                                         double y2) {
  TSClass_GrfExpOutLine* e = AddOutLine(line, layer, exolt_linepoly);
  AddHalfDreieckConture(*e, R32(x1), R32(y1), R32(x2), R32(y2));
  e->Closed = true;
}

void TSClass_GrfExpGroup::AddHalfDreieckHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1,
                                              double x2, double y2) {
  AddHalfDreieckConture(*AddHatch(sign, layer), R32(x1), R32(y1), R32(x2), R32(y2));
}

void TSClass_GrfExpGroup::AddPolyline(const TSClass_Line& line, uint8_t layer, std::span<const TDoublePoint> points,
                                      bool closed) {
  TSClass_GrfExpOutLine* e = AddOutLine(line, layer, exolt_linepoly);
  for (const TDoublePoint& p : points) {
    e->AddPoint(R32(p.X));
    e->AddPoint(R32(p.Y));
  }
  e->Closed = closed;
}

void TSClass_GrfExpGroup::AddPolylineHatch(const TSClass_GraphicSign& sign, uint8_t layer,
                                           std::span<const TDoublePoint> points) {
  // The same limit as in AddPolylineHatchI, again tested before the element is created.
  if (points.size() < 3) return;
  TSClass_GrfExpHatch* e = AddHatch(sign, layer);
  for (const TDoublePoint& p : points) {
    e->AddPoint(R32(p.X));
    e->AddPoint(R32(p.Y));
  }
}

void TSClass_GrfExpGroup::AddEllipse(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2,
                                     double y2) {
  // Takes two opposite corners of the bounding box, not a centre and radii; the writer derives
  // those.
  TSClass_GrfExpOutLine* e = AddOutLine(line, layer, exolt_ellipse);
  for (double v : {x1, y1, x2, y2}) e->AddPoint(R32(v));
}

void TSClass_GrfExpGroup::AddCircle(const TSClass_Line& line, uint8_t layer, double x, double y, double r) {
  TSClass_GrfExpOutLine* e = AddOutLine(line, layer, exolt_circle);
  // Stores centre x, centre y and radius. The odd count does no harm, because the writer goes by
  // the outline type here and not by the number of points.
  for (double v : {x, y, r}) e->AddPoint(R32(v));
}

void TSClass_GrfExpGroup::AddArc(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2,
                                 double x3, double y3, double x4, double y4) {
  TSClass_GrfExpOutLine* e = AddOutLine(line, layer, exolt_arc);
  // Box corners first, then the start and end points, the order the arc branch of DXF_Write reads
  // by index.
  for (double v : {x1, y1, x2, y2, x3, y3, x4, y4}) e->AddPoint(R32(v));
}

void TSClass_GrfExpGroup::AddText(const TSClass_Font& font, uint8_t layer, const String& text, double x, double y) {
  AddTextI(font, layer, R32(x), R32(y), text);
}

uint8_t TSClass_GrfExpGroup::BaseInfoLayer() const {
  const TSClass_GrfExpBaseInfo* b = GrfExpBaseInfo();
  // A group without base info counts as being on layer 0.
  return b ? b->Layer() : 0;
}

}  // namespace stavix
