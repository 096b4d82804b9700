/*
 * Draws lines, circles, rectangles, arcs and patterned special lines with one set of pen
 * properties, either on a device context or into an export group. The Draw methods skip style 0,
 * have CreatePen build a pen from the properties and select it for the device; the Make methods
 * just emit the shape and rely on the pen their caller selected. Where a method accepts both
 * targets, the export group takes precedence, and it receives the line object itself instead of a
 * pen. DrawWorldSpecial selects one pen and composes its patterns with TLineSpecialPainter, whose
 * blocks come back through MakeLine, MakeCircle and MakeArcChordPie.
 */
#include "graphics/TS_Line.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <optional>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_PenBrushStyles.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Line, TS_Stavix)

TS_Stavix* FindOwnerOfClass(const TS_Stavix& object, StringView className) {
  // The name has to be turned into a class id first. An unknown class name and a missing owner
  // both end in nullptr, so callers cannot tell them apart.
  uint16_t id = 0;
  try {
    id = GetStavixClassGUID(className);
  } catch (const EStavixError&) {
    return nullptr;  // 3208: no class of that name
  }
  return object.GetParentClass(id);
}

void AddLineClasses() {
  // Repeated calls register the class once, also from several threads. If the registration throws,
  // the flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_Line::StaticClassInfo()); });
}

// ----------------------------------------------------------------------------- data and presentation

void TSClass_Line::InitProperties() {
  inherited::InitProperties();
  // A default is set only where InitProperty returns true, so the other properties keep the value
  // they have.
  if (InitProperty<TS_PropertyByte>(1)) SetStyle(1);
  if (InitProperty<TS_PropertyInt32>(2)) SetColor(0);
  if (InitProperty<TS_PropertyByte>(3)) SetExtendedPen(true);
  if (InitProperty<TS_PropertyByte>(4)) SetWidth(0);
  // With ExtendedPen on, CreatePen reads this width and ignores Width. It is stored in tenths: 10
  // becomes 1.0 before ConWS converts it.
  if (InitProperty<TS_PropertyWord16>(5)) SetWidthHMM(10);
}

namespace {

// The direct owner, when it is of the class named.
bool LineDirectOwnerIs(const TS_Stavix& line, const char16_t* className) {
  const TS_Stavix* owner = line.ParentStavix;
  return owner && SameText(owner->ClassName(), className);
}

struct TLineNameByIdent {
  uint8_t Ident;
  uint16_t Message;
};
struct TLineNameRow {
  const char16_t* OwnerClass;
  // The list does not own its entries. They live as long as the static table because the rows are
  // brace-initialised directly in it; a row copied from a temporary could leave the list dangling.
  std::initializer_list<TLineNameByIdent> ByIdent;
  uint16_t Other;
};

}  // namespace

// Walks the rows from the top, and the first class found among the owners decides, even when the
// row does not list this FIdent. Under TSClass_LogTable, for instance, ident 3 gives message 1213
// and ident 4 falls to Other, 1167. Row order therefore matters for a line with several of these
// classes above it.
String TSClass_Line::GetUserClassName() const {
  // Keep the array size equal to the number of rows: a spare row would carry a null OwnerClass
  // into the lookup.
  static const std::array<TLineNameRow, 17> kRows{{
      {u"TSClass_GraphicSymbol", {}, 1025},
      {u"TSClass_SignOutLine", {}, 1030},
      {u"TSClass_DataSeqGridLines", {{1, 1277}}, 1278},
      {u"TSClass_DataSeqGrid", {}, 3061},
      {u"TSClass_WellText", {}, 1167},
      {u"TSClass_SubLayersG1InterbeddingLines", {}, 3216},
      {u"TSClass_SDChartTemplate", {{3, 3103}, {4, 1277}, {5, 1278}, {7, 5399}}, 5400},
      {u"TSClass_SDChartTemplateSingleCharts", {}, 3103},
      {u"TSClass_SReportHeader", {}, 3060},
      {u"TSClass_GWaterGraphicOptions", {{3, 3241}}, 1167},
      {u"TSClass_LayerBorders", {{1, 1212}}, 1213},
      {u"TSClass_LogTable", {{2, 1165}, {3, 1213}}, 1167},
      {u"TSClass_ReportLayout", {{5, 1030}, {6, 3097}}, 3098},
      {u"TSClass_SampleGraphicOptions", {{2, 3237}, {3, 3235}}, 3236},
      {u"TSClass_SampleTable", {{1, 1212}, {2, 1213}}, 1167},
      {u"TSClass_SubLayersZORIDOLines", {{1, 3216}, {2, 3217}}, 3218},
      {u"TSClass_SDChartLineConnection", {}, 5840},
  }};
  for (const TLineNameRow& row : kRows) {
    if (!FindOwnerOfClass(*this, row.OwnerClass)) continue;
    for (const TLineNameByIdent& n : row.ByIdent)
      if (n.Ident == FIdent) return GetMessage(n.Message);
    return GetMessage(row.Other);
  }
  return GetMessage(1025);
}

// The ident tests look at the direct parent alone, because an ident has its meaning within that
// one owner class. The outline tests accept an owner found by FindOwnerOfClass.
int32_t TSClass_Line::GetClassImageIndex() const {
  if (FindOwnerOfClass(*this, u"TSClass_OutLine") || FindOwnerOfClass(*this, u"TSClass_SignOutLine") ||
      (FIdent == 5 && LineDirectOwnerIs(*this, u"TSClass_ReportLayout")))
    return 31;
  if ((FIdent == 3 && LineDirectOwnerIs(*this, u"TSClass_GWaterGraphicOptions")) ||
      (FIdent == 2 && LineDirectOwnerIs(*this, u"TSClass_SampleGraphicOptions")))
    return 19;
  return 87;
}

void TSClass_Line::SetToolkitPenStyle(TToolkitPenStyle style) {
  // Indexed by the toolkit value: 0 to 4 map to styles 1 to 5, and 5 maps to style 0, which draws
  // nothing. A value outside the table leaves the style as it was.
  static constexpr std::array<uint8_t, 6> kStyles{1, 2, 3, 4, 5, 0};
  if (size_t(style) < kStyles.size()) SetStyle(kStyles[size_t(style)]);
}

// Returns 0 when there is no palette or no entry for the style; CreatePen then leaves out the
// palette's dashes.
uint16_t TSClass_Line::WinStyle() const {
  const TSClass_PenStylePalette* palette = PenStylePalette();
  const TSClass_NamedPenStyle* entry = palette ? palette->PenStyle(Style()) : nullptr;
  return entry ? uint16_t(entry->WinPenStyle()) : 0;
}

// ----------------------------------------------------------------------------- pens

namespace {

// A palette value beyond the last known style falls back to a solid pen, so the cast cannot yield
// an undefined style.
gfx::PenStyle LinePenStyle(uint32_t winStyle) {
  return winStyle <= uint32_t(gfx::PenStyle::User) ? gfx::PenStyle(winStyle) : gfx::PenStyle::Solid;
}

}  // namespace

// Chooses between a simple pen, sized by Width and printLineFactor, and a geometric pen, sized by
// WidthHMM through the world conversion. The factor has no effect on the geometric pen.
gfx::Pen TSClass_Line::CreatePen(const TWO_System& world, int32_t printLineFactor) const {
  if (Style() == 0) return gfx::CreatePen(gfx::PenStyle::Null, 0, 0);
  const gfx::TColor color = gfx::TColor(Color());
  const uint16_t winStyle = WinStyle();
  if (!ExtendedPen()) {
    int32_t width = Width();
    // Width 0 cannot be scaled by multiplying, so the factor itself becomes the width. With factor
    // 4, width 0 gives 4 and width 3 gives 12; factors below 2 change nothing.
    if (printLineFactor >= 2) width = width == 0 ? printLineFactor : width * printLineFactor;
    return gfx::CreatePen(LinePenStyle(winStyle), width, color);
  }
  // A geometric pen whose width, dashes and gaps scale with the drawing.
  const int32_t width = world.ConWS(WidthHMM() / 10.0);
  gfx::TPenDesc pen;
  pen.Geometric = true;
  pen.Width = width;
  pen.Color = color;
  pen.Style = LinePenStyle(winStyle);
  // A style other than solid has its palette entry (WinStyle is 0 without
  // one); an entry without dashes keeps the device's pattern of its style.
  const TSClass_PenStylePalette* palette = PenStylePalette();
  const TSClass_NamedPenStyle* entry = winStyle != 0 && palette ? palette->PenStyle(Style()) : nullptr;
  if (entry) {
    const TSClass_UserPenStyleItems* items = entry->UserPenStyleItems();
    // Palette dashes replace the device pattern only when there are items and the style is not the
    // null pen, which has to stay invisible.
    if (items && items->Count() > 0 && winStyle != uint16_t(gfx::PenStyle::Null)) {
      pen.Style = gfx::PenStyle::User;
      for (int i = 0; i < items->Count(); ++i) {
        const TSClass_UserPenStyleItem* item = items->Item(i);
        if (!item) continue;
        // Dashes and gaps alternate in the list, so both values of an item must be pushed
        // together. Lengths are in tenths, 25 meaning 2.5 before conversion, and a negative result
        // is clipped to 0 because the unsigned cast would turn it into a huge length.
        pen.Dashes.push_back(uint32_t(std::max(0, world.ConWS(item->DashLen() / 10.0))));
        pen.Dashes.push_back(uint32_t(std::max(0, world.ConWS(item->SpaceLen() / 10.0))));
      }
    }
  }
  return gfx::CreatePen(std::move(pen));
}

// ----------------------------------------------------------------------------- lines and tag lines

void TSClass_Line::DrawDCWorld(gfx::DeviceContext& dc, const TWO_System& world, double x1, double y1, double x2,
                               double y2, int32_t printLineFactor) const {
  if (Style() == 0) return;
  // The selection is a named local so that it lasts until the line has been drawn.
  gfx::PenSelection pen(dc, CreatePen(world, printLineFactor));
  world.Line(dc, x1, y1, x2, y2);
}

// The coordinates are already in device units and bypass the world conversion; world serves the
// pen alone.
void TSClass_Line::DrawDCDevice(gfx::DeviceContext& dc, const TWO_System& world, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2, int32_t printLineFactor) const {
  if (Style() == 0) return;
  gfx::PenSelection pen(dc, CreatePen(world, printLineFactor));
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

void TSClass_Line::DrawExpWorld(IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1, double y1,
                                double x2, double y2) const {
  (void)world;
  if (Style() == 0 || !parent) return;
  parent->AddLine(*this, layer, x1, y1, x2, y2);
}

void TSClass_Line::DrawWorld(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                             double x1, double y1, double x2, double y2, int32_t printLineFactor) const {
  if (parent)
    DrawExpWorld(parent, world, layer, x1, y1, x2, y2);
  else if (dc)
    DrawDCWorld(*dc, world, x1, y1, x2, y2, printLineFactor);
}

void TSClass_Line::DrawDCWorldAnstrich(gfx::DeviceContext& dc, const TWO_System& world, int32_t c, double x1,
                                       double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                                       int32_t printLineFactor) const {
  if (Style() == 0) return;
  gfx::PenSelection pen(dc, CreatePen(world, printLineFactor));
  world.Anstrich(dc, c, x1, y1, x2, y2, x3, y3, x4, y4);
}

// The value c acts as the number of points: below 3 gives one segment, 3 gives two, and more than
// 3 gives three. Unused coordinates are ignored and the path is not closed.
void TSClass_Line::DrawExpWorldAnstrich(IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, int32_t c,
                                        double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                        double y4) const {
  (void)world;
  if (Style() == 0 || !parent) return;
  parent->AddLine(*this, layer, x1, y1, x2, y2);
  if (c >= 3) parent->AddLine(*this, layer, x2, y2, x3, y3);
  if (c > 3) parent->AddLine(*this, layer, x3, y3, x4, y4);
}

void TSClass_Line::DrawWorldAnstrich(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                     uint8_t layer, int32_t c, double x1, double y1, double x2, double y2, double x3,
                                     double y3, double x4, double y4, int32_t printLineFactor) const {
  if (parent)
    DrawExpWorldAnstrich(parent, world, layer, c, x1, y1, x2, y2, x3, y3, x4, y4);
  else if (dc)
    DrawDCWorldAnstrich(*dc, world, c, x1, y1, x2, y2, x3, y3, x4, y4, printLineFactor);
}

// ----------------------------------------------------------------------------- circles, rectangles, arcs

void TSClass_Line::MakeCircle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                              double x, double y, double r, bool forceFill) const {
  // No pen is involved in the export, so this branch must come before anything that touches dc.
  if (parent) {
    parent->AddCircle(*this, layer, x, y, r);
    if (!forceFill) return;
    // DXF has no filled circle: concentric circles one device pixel apart.
    const int32_t n = std::max(1, std::abs(world.ConWS(r)));
    // The outline with radius r is already added, so the fill starts one pixel inside it. A radius
    // of 5 pixels adds circles of 4, 3, 2 and 1 pixels, each converted back to world units and
    // rounded; a radius of 1 pixel or less adds none.
    for (int32_t k = n - 1; k >= 1; --k) parent->AddCircle(*this, layer, x, y, RoundHalfEven(world.ConToW(k)));
    return;
  }
  // On a device forceFill plays no part: a filled circle depends on the brush selected beforehand,
  // as Dots does.
  if (dc) world.Circle(*dc, x, y, r);
}

void TSClass_Line::DrawCircle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                              double x, double y, double r, bool forceFill, int32_t printLineFactor) const {
  (void)forceFill;
  if (Style() == 0) return;
  // Exporting needs no pen, and with neither target MakeCircle does nothing. Past this point dc is
  // not null.
  if (parent || !dc) {
    MakeCircle(dc, parent, world, layer, x, y, r, false);
    return;
  }
  gfx::PenSelection pen(*dc, CreatePen(world, printLineFactor));
  MakeCircle(dc, nullptr, world, layer, x, y, r, false);
}

void TSClass_Line::DrawCircle(gfx::DeviceContext& dc, const TWO_System& world, double x, double y, double r,
                              int32_t printLineFactor) const {
  if (Style() == 0) return;
  gfx::PenSelection pen(dc, CreatePen(world, printLineFactor));
  world.Circle(dc, x, y, r);
}

void TSClass_Line::DrawRectangle(gfx::DeviceContext& dc, const TWO_System& world, double x1, double y1, double x2,
                                 double y2, int32_t printLineFactor) const {
  if (Style() == 0) return;
  gfx::PenSelection pen(dc, CreatePen(world, printLineFactor));
  world.Rectangle(dc, x1, y1, x2, y2);
}

// Emits one segment without checking the style or selecting a pen, so a caller can draw many
// segments under a single selection.
void TSClass_Line::MakeLine(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                            double x1, double y1, double x2, double y2) const {
  if (parent)
    parent->AddLine(*this, layer, x1, y1, x2, y2);
  else if (dc)
    world.Line(*dc, x1, y1, x2, y2);
}

// The first two points are corners of the bounding box, the last two mark start and end of the
// curve.
void TSClass_Line::MakeArcChordPie(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                   uint8_t layer, TSymDrawType what, double x1, double y1, double x2, double y2,
                                   double x3, double y3, double x4, double y4) const {
  if (parent) {
    // Chords and pies are not exported.
    if (what == SymArc) parent->AddArc(*this, layer, x1, y1, x2, y2, x3, y3, x4, y4);
    return;
  }
  if (!dc) return;
  switch (what) {
    case SymArc: world.Arc(*dc, x1, y1, x2, y2, x3, y3, x4, y4); break;
    case SymChord: world.Chord(*dc, x1, y1, x2, y2, x3, y3, x4, y4); break;
    case SymPie: world.Pie(*dc, x1, y1, x2, y2, x3, y3, x4, y4); break;
    default: break;
  }
}

void TSClass_Line::DrawArcChordPie(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                   uint8_t layer, TSymDrawType what, double x1, double y1, double x2, double y2,
                                   double x3, double y3, double x4, double y4, int32_t printLineFactor) const {
  if (Style() == 0) return;
  // Same split as in DrawCircle: the pen is created only when a device will be drawn on.
  if (parent || !dc) {
    MakeArcChordPie(dc, parent, world, layer, what, x1, y1, x2, y2, x3, y3, x4, y4);
    return;
  }
  gfx::PenSelection pen(*dc, CreatePen(world, printLineFactor));
  MakeArcChordPie(dc, nullptr, world, layer, what, x1, y1, x2, y2, x3, y3, x4, y4);
}

// ----------------------------------------------------------------------------- special lines

namespace {

// The drawing of one special line: the building blocks over the periods of
// par1 between y1 and y2. Integer division truncates toward zero.
class TLineSpecialPainter {
 public:
  // Requires par1 > 0, since it is a divisor; DrawWorldSpecial checks that. dc_ is dropped when
  // exporting, so the blocks cannot touch the device. For y1 = 0, y2 = 105 and par1 = 20 the
  // values are d6_ = 3, d4_ = 5, r_ = 10, n_ = 5 and rest_ = 5. If y2 is less than y1, n_ and
  // rest_ are not positive and the period loops draw nothing.
  TLineSpecialPainter(const TSClass_Line& line, gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                      uint8_t layer, int32_t x1, int32_t y1, int32_t y2, int32_t breite, int32_t par1, int32_t par2,
                      int32_t printLineFactor)
      : line_(line), dc_(parent ? nullptr : dc), parent_(parent), world_(world), layer_(layer), x1_(x1), y1_(y1),
        y2_(y2), p_(par1), g_(par2), d6_(par1 / 6), d4_(par1 / 4), b_(breite / 2), r_(par1 / 2),
        n_((y2 - y1) / par1), rest_((y2 - y1) - n_ * par1), factor_(printLineFactor) {}

  int32_t D4() const { return d4_; }
  int32_t D6() const { return d6_; }
  int32_t B() const { return b_; }
  int32_t G() const { return g_; }

  // Takes an absolute x, unlike Dots and Rings, whose x is an offset from x1_. The line runs the
  // full length regardless of periods.
  void Straight(int32_t x, bool doubled) const {
    if (doubled) {
      Line(x - d6_, y1_, x - d6_, y2_);
      Line(x + d6_, y1_, x + d6_, y2_);
    } else {
      Line(x, y1_, x, y2_);
    }
  }

  void Dashed(bool doubled) const {
    for (int32_t offset : Offsets(doubled, 0)) {
      const int32_t x = x1_ + offset;
      for (int32_t k = 0; k < n_; ++k) Line(x, y1_ + k * p_, x, y1_ + k * p_ + p_ - g_);
      // The last, partial period gets its dash cut at y2_. With p_ = 20 and g_ = 5, a rest of 10
      // draws 10, and a rest of 18 draws 15 followed by the start of the gap.
      if (rest_ > 0) {
        const int32_t y = y1_ + n_ * p_;
        Line(x, y, x, y + (rest_ > p_ - g_ ? p_ - g_ : rest_));
      }
    }
  }

  void Wave(bool doubled, bool secondDotted) const {
    // The wave is a chain of circle arcs with diameter p_, whose centres lie q beside the line. c
    // is the part of the circle's height cut off at either end, and s is the height one arc
    // covers. A period of 20 gives q = 5, c = 1 and s = 18, so a length of 100 holds m = 5 arcs
    // with restW = 10.
    const int32_t q = RoundHalfEven(p_ * 0.25);
    const int32_t c = RoundHalfEven(p_ / 2.0 - p_ * 0.8540806854635 / 2.0);
    const int32_t s = p_ - 2 * c;
    if (s <= 0) return;
    const int32_t m = (y2_ - y1_) / s;
    const int32_t restW = (y2_ - y1_) - m * s;
    const std::vector<int32_t> offsets = Offsets(doubled, 0);
    for (size_t pass = 0; pass < offsets.size(); ++pass) {
      // The second line of a doubled wave may be drawn dotted on a device.
      std::optional<gfx::PenSelection> dotted;
      if (pass == 1 && secondDotted && dc_) {
        // The style is changed on a copy because line_ itself must keep its own. The copy can go
        // once the pen exists.
        StavixPtr<TS_Stavix> copy = line_.CreateCopy();
        auto* dottedLine = static_cast<TSClass_Line*>(copy.get());
        dottedLine->SetStyle(3);
        dotted.emplace(*dc_, dottedLine->CreatePen(world_, factor_));
      }
      const int32_t x = x1_ + offsets[pass];
      bool right = true;
      int32_t prevY = y1_;
      for (int32_t h = 0; h < m; ++h) {
        // Starting the box c higher puts the arc's first point, y + c, exactly where the previous
        // arc ended.
        const int32_t y = y1_ + h * s - c;
        Line(x, prevY, x, y + c);
        // The box moves to the other side of x and start and end swap with it, so successive
        // bulges alternate.
        if (right)
          Arc(x + q - r_, y, x + q + r_, y + p_, x, y + c, x, y + p_ - c);
        else
          Arc(x - q - r_, y, x - q + r_, y + p_, x, y + p_ - c, x, y + c);
        prevY = y + p_ - c;
        right = !right;
      }
      // A remainder of 5 units or less is left undrawn.
      if (restW > 5) {
        const int32_t y = y1_ + m * s - c;
        // Finds where the circle crosses y2_: l is the vertical distance from the centre and e the
        // horizontal one by Pythagoras. With r_ = 10, c = 1 and restW = 10, l is 1 and e rounds to
        // 10. The lower bound of 0 keeps the root defined.
        const int32_t l = std::abs(restW + c - r_);
        const int32_t e = RoundHalfEven(std::sqrt(std::max(0.0, double(r_) * r_ - double(l) * l)));
        if (m > 0) Line(x, prevY, x, y + c);
        if (right)
          Arc(x + q - r_, y, x + q + r_, y + p_, x, y + c, x + q - e, y + c + restW);
        else
          Arc(x - q - r_, y, x - q + r_, y + p_, x - q + e, y + c + restW, x, y + c);
      }
    }
  }

  // The base offset d4_ centres the teeth on x1_: with a period of 20 a tooth runs from x1_ + 5 to
  // x1_ - 5 and returns horizontally.
  void Sawtooth(bool doubled) const {
    for (int32_t offset : Offsets(doubled, d4_)) {
      const int32_t x = x1_ + offset;
      for (int32_t k = 0; k < n_; ++k) {
        const int32_t y = y1_ + k * p_;
        Line(x, y, x - r_, y + p_);
        Line(x - r_, y + p_, x, y + p_);
      }
      if (rest_ > 0) {
        const int32_t y = y1_ + n_ * p_;
        // The cut tooth keeps its slope: a rest of 8 with r_ = 10 and p_ = 20 goes 4 sideways. It
        // has no return stroke.
        Line(x, y, x - RoundHalfEven(double(rest_) * r_ / p_), y + rest_);
      }
    }
  }

  void Loops() const {
    for (int32_t k = 0; k < n_; ++k) {
      const int32_t y = y1_ + k * p_;
      // Start and end lie opposite each other at mid-height, which makes a half circle per period.
      // A remainder stays empty.
      Arc(x1_ - r_, y, x1_ + r_, y + p_, x1_ - r_, y + r_, x1_ + r_, y + r_);
    }
  }

  void Dots(int32_t x) const {
    std::optional<gfx::BrushSelection> brush;
    // A device fills the dots with this brush, which must stay selected through the loop. The
    // export has no brush and relies on the forceFill argument below.
    if (dc_) brush.emplace(*dc_, gfx::CreateSolidBrush(gfx::TColor(line_.Color())));
    for (int32_t k = 0; k < n_; ++k) line_.MakeCircle(dc_, parent_, world_, layer_, x1_ + x, y1_ + k * p_ + 5 * d6_, d6_, true);
  }

  // Sits at the same heights as Dots: with a period of 20, d6_ is 3 and the centre lies 15 below
  // the period's start. No brush is selected here.
  void Rings(int32_t x, int32_t radius) const {
    for (int32_t k = 0; k < n_; ++k)
      line_.MakeCircle(dc_, parent_, world_, layer_, x1_ + x, y1_ + k * p_ + 5 * d6_, radius, false);
  }

  void Rungs() const {
    // Rungs close each full period, so there is none at y1_, and the last one meets y2_ only when
    // rest_ is 0.
    for (int32_t k = 1; k <= n_; ++k) Line(x1_ - b_, y1_ + k * p_, x1_ + b_, y1_ + k * p_);
  }

 private:
  std::vector<int32_t> Offsets(bool doubled, int32_t base) const {
    if (doubled) return {base - d6_, base + d6_};
    // The braces build a vector holding the value base; parentheses would build one with base
    // zeros.
    return {base};
  }
  void Line(int32_t xa, int32_t ya, int32_t xb, int32_t yb) const {
    line_.MakeLine(dc_, parent_, world_, layer_, xa, ya, xb, yb);
  }
  void Arc(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t xs, int32_t ys, int32_t xe, int32_t ye) const {
    line_.MakeArcChordPie(dc_, parent_, world_, layer_, SymArc, xa, ya, xb, yb, xs, ys, xe, ye);
  }

  // The painter keeps references, so it must not outlive the line and world passed to it.
  const TSClass_Line& line_;
  gfx::DeviceContext* dc_;
  IGrfExpGroup* parent_;
  const TWO_System& world_;
  uint8_t layer_;
  // Members are initialised in this order, and rest_ is computed from n_, so n_ must stay ahead of
  // it.
  int32_t x1_, y1_, y2_, p_, g_, d6_, d4_, b_, r_, n_, rest_, factor_;
};

}  // namespace

// Maps specialType to painter blocks. breite matters for types 13 and 14, par2 for 2, 7 and 11,
// doppelt for 1 to 4, 6, 9 and 10, and welle2Dash for a doubled type 3.
void TSClass_Line::DrawWorldSpecial(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                    uint8_t layer, int32_t specialType, int32_t x1, int32_t y1, int32_t y2,
                                    int32_t breite, int32_t par1, int32_t par2, bool doppelt, bool welle2Dash,
                                    int32_t printLineFactor) const {
  // A period of 0 or less has no periods to draw (the callers pass 20).
  if (Style() == 0 || par1 <= 0 || (!dc && !parent)) return;
  std::optional<gfx::PenSelection> pen;
  // Created outside the try block, so a failure to make the pen reaches the caller, and the pen
  // stays selected for the whole pattern.
  if (!parent) pen.emplace(*dc, CreatePen(world, printLineFactor));
  try {
    const TLineSpecialPainter sp(*this, dc, parent, world, layer, x1, y1, y2, breite, par1, par2, printLineFactor);
    const int32_t d4 = sp.D4(), d6 = sp.D6(), b = sp.B(), halfGap = sp.G() / 2;
    switch (specialType) {
      case 1: sp.Straight(x1, doppelt); break;
      case 2: sp.Dashed(doppelt); break;
      case 3: sp.Wave(doppelt, welle2Dash); break;
      case 4: sp.Sawtooth(doppelt); break;
      case 5: sp.Loops(); break;
      case 6:
        if (doppelt) {
          sp.Dots(-d4);
          sp.Dots(d4);
        } else {
          sp.Dots(0);
        }
        break;
      case 7:
        // The line moves left by half of par2 and the dots right by a quarter period: par1 = 20
        // and par2 = 6 give x1 - 3 and x1 + 5.
        sp.Straight(x1 - halfGap, false);
        sp.Dots(d4);
        break;
      case 8:
        // With par1 = 20 the dots have radius 3 and centres 5 away, so they end 2 short of the
        // middle line.
        sp.Dots(-d4);
        sp.Dots(d4);
        sp.Straight(x1, false);
        break;
      case 9:
      case 10: {
        // Type 9 draws tiny rings of radius 1 whatever the period; type 10 scales them with it.
        const int32_t radius = specialType == 9 ? 1 : d6;
        if (doppelt) {
          sp.Rings(-d4, radius);
          sp.Rings(d4, radius);
        } else {
          sp.Rings(0, radius);
        }
        break;
      }
      case 11:
        sp.Straight(x1 - halfGap, false);
        sp.Rings(d4, d6);
        break;
      case 12:
        sp.Rings(-d4, d6);
        sp.Rings(d4, d6);
        sp.Straight(x1, false);
        break;
      case 13:
      case 14:
        // The rails stand where the rungs end, breite / 2 to either side: 30 gives x1 - 15 and x1
        // + 15. Type 14 adds a middle line.
        sp.Straight(x1 - b, false);
        sp.Straight(x1 + b, false);
        sp.Rungs();
        if (specialType == 14) sp.Straight(x1, false);
        break;
      // An unknown type draws nothing.
      default: break;
    }
  } catch (const std::exception&) {
    // A failing special line leaves the rest of the drawing as it is.
  }
}

}  // namespace stavix
