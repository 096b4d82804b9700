/*
 * Holds the description of one symbol and paints it into a world rectangle, on a device or into an
 * export group. DrawSymbolToWorld first checks that the description and its library are usable,
 * then sends the three built-in sets to the mark and groundwater drawing and other symbols to
 * DrawLibrarySymbol. That method plays the symbol's fill commands and then its empty commands
 * through DrawSymbolCommands, while SymbolPlacement turns design points into world points. The
 * Prepare methods work the other way and fill the description from a mark, so the numbers they
 * store must agree with those the drawing tests.
 */
#include "graphics/TS_GraphicSymbol.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <numbers>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_BasicVector.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SymbolLib.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SingleSymbol, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicSymbol, TS_Stavix)

void AddGraphicSymbolClasses() {
  static std::once_flag once;
  // Repeated calls do nothing. The classes that a symbol is built from are registered before the
  // two symbol classes themselves.
  std::call_once(once, [] {
    AddSignOutLineClasses();
    AddPolyPointsClasses();
    AddSymbolLibClasses();
    AddImplementedClass(TSClass_SingleSymbol::StaticClassInfo());
    AddImplementedClass(TSClass_GraphicSymbol::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- symbol definition

void TSClass_SingleSymbol::InitProperties() {
  inherited::InitProperties();
  // Each default is set only when InitProperty returns true. The angle gets no explicit default
  // here. The property ids are those the accessors in the header read, so they must stay in step.
  if (InitProperty<TS_PropertyWord16>(1)) SetIndex(1);
  if (InitProperty<TS_PropertyString>(2)) SetSymbTab(kStandardSymbolLib);
  InitProperty<TS_PropertyWord16>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetScaleRotatedSymbol(true);
}

String TSClass_SingleSymbol::GetUserClassName() const { return GetMessage(1061); }

int32_t TSClass_SingleSymbol::GetClassImageIndex() const {
  return FindOwnerOfClass(*this, u"TSClass_UserSymbol") ? 173 : 32;
}

bool TSClass_SingleSymbol::IsConsistencySymbol() const { return SameText(SymbTab(), kSymbolSetConsistency); }
bool TSClass_SingleSymbol::IsSampleTypesSymbol() const { return SameText(SymbTab(), kSymbolSetSampletypes); }
bool TSClass_SingleSymbol::IsGroundwaterSymbol() const { return SameText(SymbTab(), kSymbolSetGroundwater); }

bool TSClass_SingleSymbol::UseSymbolAngle() const {
  return !IsConsistencySymbol() && !IsSampleTypesSymbol() && !IsGroundwaterSymbol();
}

// Brings any angle into one full turn. The remainder of a negative number is zero or negative in
// C++, so a turn is added back: -450 gives -450 and then 3150, while 3600 gives 0.
uint16_t TSClass_SingleSymbol::ConvertAngleToWord(int32_t AAngle) {
  int32_t a = AAngle % 3600;
  if (a < 0) a += 3600;
  return uint16_t(a);
}

// ----------------------------------------------------------------------------- groundwater table

const std::array<TGroundwaterSymbolRow, 21>& GroundwaterSymbolTable() {
  // The row number is the symbol's Index, so reordering rows would change what existing symbols
  // draw. Rows may be appended, but the array size and the upper limit of 20 in DrawSymbolToWorld
  // must grow with them. Only the first PairCount pairs of a row count; the rest are zero filler.
  static const std::array<TGroundwaterSymbolRow, 21> kRows = {{
      {0, 0, 1, {{{0, 0}}}},
      {0, -10, 2, {{{2, 0}, {2, 1}}}},
      {0, 0, 2, {{{0, 1}, {4, 6}}}},
      {20, 0, 1, {{{4, 1}}}},
      {0, 0, 3, {{{0, 2}, {0, 3}, {0, 6}}}},
      {20, 0, 3, {{{4, 2}, {4, 3}, {4, 4}}}},
      {0, -10, 1, {{{2, 2}}}},
      {0, -10, 1, {{{2, 3}}}},
      {0, 0, 1, {{{0, 4}}}},
      {0, -10, 1, {{{2, 4}}}},
      {0, 0, 1, {{{0, 5}}}},
      {-20, -30, 1, {{{0, 7}}}},
      {20, 0, 1, {{{4, 7}}}},
      {-20, -15, 1, {{{0, 10}}}},
      {0, 0, 2, {{{0, 11}, {0, 12}}}},
      {20, 0, 1, {{{0, 13}}}},
      {35, 0, 1, {{{0, 14}}}},
      {0, -20, 1, {{{0, 15}}}},
      {0, -20, 1, {{{0, 16}}}},
      {0, -20, 1, {{{0, 17}}}},
      {0, -20, 1, {{{0, 18}}}},
  }};
  return kRows;
}

// ----------------------------------------------------------------------------- graphic symbol

void TSClass_GraphicSymbol::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SingleSymbol>(1);
  // The sign outline is prepared for symbol use only when InitStavixClass returns true for it, so
  // other calls leave its settings alone.
  if (InitStavixClass<TSClass_SignOutLine>(2))
    if (TSClass_SignOutLine* so = SignOutLine()) so->PrepareSymbolSignOutLine();
}

String TSClass_GraphicSymbol::GetUserClassName() const { return GetMessage(2494); }

void TSClass_GraphicSymbol::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TSClass_SingleSymbol* defs = SymbolDefs();
  if (defs) TreeViewUI_AddChildClass(defs);
  TSClass_SignOutLine* pair = SignOutLine();
  if (!pair) return;
  // Without a definition the table name is an empty String, which matches neither set, so the sign
  // outline is then shown as for an ordinary library.
  const String table = SymbolTab();
  const bool consistency = SameText(table, u"$Consistency");
  const bool sampleTypes = SameText(table, u"$Sampletypes");
  if (!consistency && !sampleTypes) {
    TreeViewUI_AddChildClass(pair);
    return;
  }
  const uint16_t index = defs ? defs->Index() : 0;
  // These are the same two numbers for which the Prepare methods build the sign from a draw sign.
  if ((consistency && index == 43) || (sampleTypes && index == 0))
    if (TSClass_GraphicSign* sign = pair->Sign()) TreeViewUI_AddChildClass(sign);
  if (TSClass_Line* line = pair->OutLine()) TreeViewUI_AddChildClass(line);
}

String TSClass_GraphicSymbol::SymbolTab() const {
  const TSClass_SingleSymbol* d = SymbolDefs();
  return d ? d->SymbTab() : String();
}

namespace {

// Turns design points of the 100 by 100 square into world points of the
// rectangle, rotated about the square's centre when the symbol has an angle.
class SymbolPlacement {
 public:
  // Without an angle the cosine, sine and scale keep their neutral values and Transform returns
  // points untouched. The caller passes the angle in tenths of a degree, so 450 means 45 degrees.
  SymbolPlacement(int32_t x, int32_t y, int32_t xWide, int32_t yWide, uint16_t angle, bool scaleRotated)
      : x_(x), y_(y), xWide_(xWide), yWide_(yWide), rotated_(angle != 0) {
    if (!rotated_) return;
    const double theta = angle / 10.0 * std::numbers::pi / 180.0;
    cos_ = std::cos(theta);
    sin_ = std::sin(theta);
    const double thetaM = std::fmod(angle / 10.0, 90.0);
    // A unit square turned by t degrees needs a box of cos t + sin t, which equals sqrt2 * sin(t +
    // 45). Fit is the reciprocal, and the angle is first reduced to one quadrant because the
    // square looks the same every 90 degrees. At 45 degrees Fit is about 0.707; at 0 or 90 degrees
    // it is 1.
    Fit = 1.0 / (std::numbers::sqrt2 * std::sin((thetaM + 45.0) * std::numbers::pi / 180.0));
    scale_ = scaleRotated ? Fit : 1.0;
  }
  bool Rotated() const { return rotated_; }
  // The design point after rotation (unchanged without).
  TDoublePoint Transform(double x, double y) const {
    if (!rotated_) return TDoublePoint{x, y};
    // Rotation happens in design units around (50, 50), before the rectangle's width and height
    // are applied. With an angle of 900 the point (100, 50) has dx 50 and dy 0 and lands on (50,
    // 100). In a rectangle that is not square the turned shape is therefore stretched along the
    // rectangle's axes.
    const double dx = (x - 50) * scale_, dy = (y - 50) * scale_;
    return TDoublePoint{50 + cos_ * dx - sin_ * dy, 50 + sin_ * dx + cos_ * dy};
  }
  TPoint Map(const TDoublePoint& p) const {
    // Each axis is scaled on its own: with x_ 1000 and xWide_ 200, design X 25 becomes 1050.
    return TPoint{x_ + RoundHalfEven(p.X * xWide_ / 100.0), y_ + RoundHalfEven(p.Y * yWide_ / 100.0)};
  }
  TPoint MapTransformed(double x, double y) const { return Map(Transform(x, y)); }
  int32_t XWide() const { return xWide_; }
  int32_t YWide() const { return yWide_; }
  // The fit factor of the angle (1 without rotation).
  double Fit = 1.0;

 private:
  int32_t x_, y_, xWide_, yWide_;
  bool rotated_;
  double cos_ = 1, sin_ = 0, scale_ = 1;
};

// The pen and brush of a sign outline selected on a device for one step.
class SymbolSelection {
 public:
  // With an export group the device is dropped, so nothing is selected and the destructor has
  // nothing to release. The sign outline must be fully set up before this object is created and
  // must outlive it.
  SymbolSelection(TSClass_SignOutLine& so, gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world)
      : so_(so), dc_(parent ? nullptr : dc) {
    if (dc_) so_.SelectPenAndBrush(*dc_, world);
  }
  ~SymbolSelection() {
    if (dc_) so_.ReleasePenAndBrush(*dc_);
  }
  SymbolSelection(const SymbolSelection&) = delete;
  SymbolSelection& operator=(const SymbolSelection&) = delete;

 private:
  TSClass_SignOutLine& so_;
  gfx::DeviceContext* dc_;
};

// Hands the points over through a temporary polygon. The points are taken as they are, so a caller
// that needs a closed outline repeats the first point at the end.
void SymbolPoly(TSClass_SignOutLine& so, gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                uint8_t layer, const std::vector<TPoint>& points, bool forceFill) {
  auto poly = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  for (const TPoint& p : points) poly->AddSimplePoint(p);
  so.MakePoly(dc, parent, world, layer, *poly, forceFill);
}

// Draws one command list of a symbol with the selected pen and brush.
void DrawSymbolCommands(const TSClass_BasicDrawCommands& cmds, bool forceFill, TSClass_SignOutLine& so,
                        gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                        const SymbolPlacement& at) {
  const TSClass_Line& line = *so.OutLine();
  for (int i = 0; i < cmds.Count(); ++i) {
    const TSClass_BasicDrawCommand* cmd = cmds.Command(i);
    if (!cmd) continue;
    const double x1 = cmd->X1(), y1 = cmd->Y1(), x2 = cmd->X2(), y2 = cmd->Y2();
    switch (cmd->CommandType()) {
      case SymEllipse:
        if (at.Rotated()) {
          // A turned ellipse is replaced by a polygon, since MakeEllipse takes only the two
          // corners of an upright box. The number of segments grows with the longer side of the
          // rectangle: 600 world units give 120 segments, 50 units would give 10 and are raised to
          // 20, and 500 is the ceiling.
          const int32_t n = std::clamp(RoundHalfEven(std::max(at.XWide(), at.YWide()) / 5.0), 20, 500);
          const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
          const double h = RoundHalfEven(x1 - x2), l = RoundHalfEven(y1 - y2);
          std::vector<TPoint> pts;
          pts.reserve(size_t(n) + 1);
          // The loop includes m == n, which repeats the starting point and closes the outline.
          for (int32_t m = 0; m <= n; ++m) {
            const double a = 2 * std::numbers::pi * m / n;
            pts.push_back(at.MapTransformed(cx + std::cos(a) * h / 2, cy + std::sin(a) * l / 2));
          }
          SymbolPoly(so, dc, parent, world, layer, pts, forceFill);
        } else {
          so.MakeEllipse(dc, parent, world, layer, at.Map({x1, y1}), at.Map({x2, y2}), forceFill);
        }
        break;
      case SymRectangle:
        if (at.Rotated()) {
          // A turned rectangle is no longer parallel to the axes, so its four corners go out as a
          // polygon, with the first corner repeated to close it.
          SymbolPoly(so, dc, parent, world, layer,
                     {at.MapTransformed(x1, y1), at.MapTransformed(x2, y1), at.MapTransformed(x2, y2),
                      at.MapTransformed(x1, y2), at.MapTransformed(x1, y1)},
                     forceFill);
        } else {
          const TPoint p1 = at.Map({x1, y1}), p2 = at.Map({x2, y2});
          so.MakeRectangle(dc, parent, world, layer, p1.X, p1.Y, p2.X, p2.Y, forceFill);
        }
        break;
      case SymLine:
      case SymPoly: {
        std::vector<TPoint> pts;
        // Command points are numbered from 1.
        for (int k = 1; k <= cmd->PointCount(); ++k) pts.push_back(at.MapTransformed(cmd->PointX(k), cmd->PointY(k)));
        // A line of exactly two points is drawn by the line itself. A longer SymLine goes out
        // through SymbolPoly but never with forceFill, even in the fill pass, because only SymPoly
        // passes it on. Fewer than two points draw nothing.
        if (cmd->CommandType() == SymLine && pts.size() == 2)
          line.MakeLine(dc, parent, world, layer, pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
        else if (pts.size() >= 2)
          SymbolPoly(so, dc, parent, world, layer, pts, forceFill && cmd->CommandType() == SymPoly);
        break;
      }
      case SymArc:
      case SymChord:
      case SymPie: {
        // The box keeps its axes: only its centre turns, its size follows the fit factor.
        const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        const TDoublePoint c = at.Transform(cx, cy);
        const TPoint b1 = at.Map({c.X + at.Fit * (x1 - cx), c.Y + at.Fit * (y1 - cy)});
        const TPoint b2 = at.Map({c.X + at.Fit * (x2 - cx), c.Y + at.Fit * (y2 - cy)});
        // The two remaining points turn with the symbol like ordinary design points, although the
        // box around the curve stays upright.
        const TPoint p3 = at.MapTransformed(cmd->X3(), cmd->Y3());
        const TPoint p4 = at.MapTransformed(cmd->X4(), cmd->Y4());
        line.MakeArcChordPie(dc, parent, world, layer, cmd->CommandType(), b1.X, b1.Y, b2.X, b2.Y, p3.X, p3.Y, p4.X,
                             p4.Y);
        break;
      }
      case SymCircle: {
        const double R = x2;
        // X1 and Y1 are the centre and X2 is the radius. The smaller of the two scaled radii is
        // used so that the circle stays round in an oblong rectangle: radius 50 in 200 by 100
        // gives 100 and 50, and 50 is taken.
        const int32_t r = std::min(RoundHalfEven(R * at.YWide() / 100.0), RoundHalfEven(R * at.XWide() / 100.0));
        const TPoint c = at.MapTransformed(x1, y1);
        so.MakeCircle(dc, parent, world, layer, c.X, c.Y, RoundHalfEven(r * at.Fit), forceFill);
        break;
      }
      default: break;
    }
  }
}

}  // namespace

void TSClass_GraphicSymbol::DrawSymbolToWorld(gfx::DeviceContext* DC, IGrfExpGroup* ParentClass,
                                              const TWO_System& World, uint8_t Layer, int32_t X, int32_t Y,
                                              int32_t XWide, int32_t YWide, const TSL_RenderSettings& Render) {
  const TSClass_SingleSymbol* defs = SymbolDefs();
  TSClass_SignOutLine* so = SignOutLine();
  const TSGN_SymReg* reg = SymbolRegistry();
  // DrawLibrarySymbol relies on these checks and uses the definition, sign outline, registry and
  // library without testing them again. The built-in sets pass through here too, so they also need
  // a loaded library with at least one symbol.
  if (!defs || !so || !so->Sign() || !so->OutLine() || !reg || (!DC && !ParentClass)) return;
  const TSGN_SymReg::LibPtr lib = reg->FindSymbolLib(defs->SymbTab());
  if (!lib || lib->SymbolCount() == 0) return;

  // The built-in sets draw the mark of the definition's number (their
  // library symbols only stand for the marks).
  const int32_t n = defs->Index();
  // The draw sign does not carry its library, so the name travels beside it to the mark drawing.
  const String signTab = so->Sign()->SignDefs()->SignTab();
  if (defs->IsConsistencySymbol()) {
    ISymbolMarkDrawing* marks = SymbolMarkDrawing();
    if (!marks) return;
    TConsistencyRefs kons{};
    kons[0].DrType = uint8_t(n);
    if (n == 43) kons[0].FillSign = so->Sign()->DrawSign();
    // The mark is centred across the rectangle and spans its full height.
    marks->DrawKons(DC, ParentClass, World, Layer, String(), false, X + XWide / 2, Y, Y + YWide, 30, 0, kons, String(),
                    signTab, *so->OutLine());
    return;
  }
  if (defs->IsSampleTypesSymbol()) {
    ISymbolMarkDrawing* marks = SymbolMarkDrawing();
    if (!marks) return;
    TSVO_SamplePic sample;
    sample.DrawType = uint8_t(n);
    sample.FillSign = so->Sign()->DrawSign();
    // The sample gets a single main sign, whatever the stored sign holds. SymbolNr is read from
    // main sign 1, the place where PrepareFromSample puts it for type 8.
    sample.FillSign.MainSignC = 1;
    sample.SymbolNr = so->Sign()->SignDefs()->MainSign(1)->Index();
    marks->DrawSample(DC, ParentClass, World, Layer, false, sample, *so->OutLine(), TRect{X, Y, X + XWide, Y + YWide},
                      signTab, signTab, true);
    return;
  }
  if (defs->IsGroundwaterSymbol()) {
    // Numbers beyond the last row of the table draw nothing.
    if (n < 0 || n > 20) return;
    const TGroundwaterSymbolRow& row = GroundwaterSymbolTable()[size_t(n)];
    // The mark starts from the centre of the rectangle, 15 units further along Y, plus the row's
    // own offset. For a 100 by 100 rectangle at (0, 0), row 3 with offset (20, 0) draws pair (4,
    // 1) at (70, 65).
    so->DrawGW(DC, ParentClass, World, Layer, row.Pairs[0][0], row.Pairs[0][1], X + XWide / 2 + row.DX,
               Y + YWide / 2 + 15 + row.DY, true);
    return;
  }
  DrawLibrarySymbol(DC, ParentClass, World, Layer, X, Y, XWide, YWide, Render);
}

void TSClass_GraphicSymbol::DrawLibrarySymbol(gfx::DeviceContext* DC, IGrfExpGroup* ParentClass,
                                              const TWO_System& World, uint8_t Layer, int32_t X, int32_t Y,
                                              int32_t XWide, int32_t YWide, const TSL_RenderSettings& Render) {
  const TSClass_SingleSymbol* defs = SymbolDefs();
  const TSClass_SignOutLine* so = SignOutLine();
  const TSGN_SymReg::LibPtr lib = SymbolRegistry()->FindSymbolLib(defs->SymbTab());
  const TSClass_BasicSymbol* sym = lib->GetSymbolByNumber(defs->Index());
  // A number the library does not know falls back to its first symbol.
  if (!sym) sym = lib->Symbol(0);
  if (!sym) return;
  try {
    // Both passes work on a temporary sign outline, because they change transparency and brush and
    // the stored description must keep its own settings.
    auto temp = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
    const SymbolPlacement at(X, Y, XWide, YWide, defs->UseSymbolAngle() ? defs->SymbolAngle() : 0,
                             defs->ScaleRotatedSymbol());
    // The white ground goes down first, or it would cover the symbol. It fills the whole rectangle
    // and is not turned with the symbol. Transparent colours or WhiteToHollow leave it out.
    if (!so->Sign()->Colors()->Transparent() && !Render.WhiteToHollow) {
      auto white = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
      white->SetBrushSign(1, 0xFFFFFF);
      white->OutLine()->SetStyle(0);
      white->DrawRectangle(DC, ParentClass, World, Layer, X, Y, X + XWide, Y + YWide, true);
    }
    temp->OutLine()->AssignClass(so->OutLine());
    const TSClass_BasicDrawCommands* fills = sym->FillDrawCommands();
    if (fills && fills->Count() > 0) {
      temp->Sign()->AssignClass(so->Sign());
      temp->Sign()->Colors()->SetTransparent(false);
      // The selection ends with this block, before the second pass gives temp another brush.
      SymbolSelection sel(*temp, DC, ParentClass, World);
      DrawSymbolCommands(*fills, true, *temp, DC, ParentClass, World, Layer, at);
    }
    // The empty shapes follow the filled ones, so their outlines lie on top. They reuse the
    // outline assigned above.
    const TSClass_BasicDrawCommands* empties = sym->EmptyDrawCommands();
    if (empties && empties->Count() > 0) {
      temp->SetBrushSign(0, 0);  // brush 0 of the palette: hollow
      SymbolSelection sel(*temp, DC, ParentClass, World);
      DrawSymbolCommands(*empties, false, *temp, DC, ParentClass, World, Layer, at);
    }
  } catch (const std::exception&) {
    // A symbol that cannot be drawn leaves what was drawn so far.
  }
}

// ----------------------------------------------------------------------------- preparing from marks

void TSClass_GraphicSymbol::PrepareFromSample(const TSVO_SamplePic& SamplePic, const String& SgnTabDesc,
                                              const String& SymTabDesc, const TSClass_Line& LineType) {
  TSClass_SingleSymbol* defs = SymbolDefs();
  TSClass_SignOutLine* so = SignOutLine();
  if (!defs || !so) return;
  defs->SetSymbTab(kSymbolSetSampletypes);
  defs->SetIndex(SamplePic.DrawType);
  so->OutLine()->AssignClass(&LineType);
  TSClass_GraphicSign* sign = so->Sign();
  // Only types 0 and 8 bring sign data; for the others the sign stays as it was.
  if (SamplePic.DrawType == 0) {
    sign->SignDefs()->SetSignTab(SgnTabDesc);
    sign->BuildFromDrawSign(SamplePic.FillSign);
    TSClass_SignColors* colors = sign->Colors();
    // The mark's line colour is carried into the sign. If there is a main sign, it becomes the
    // sign colour. If there is none and the colours are still 0 on white, it becomes the
    // background; other colours are kept.
    if (sign->SignDefs()->MainSign(1)->Index() != 0)
      colors->SetSignColor(uint32_t(LineType.Color()));
    else if (colors->SignColor() == 0 && colors->BackColor() == 0xFFFFFF)
      colors->SetBackColor(uint32_t(LineType.Color()));
  } else if (SamplePic.DrawType == 8) {
    sign->SignDefs()->SetSignTab(SymTabDesc);
    sign->SignDefs()->MainSign(1)->SetIndex(uint16_t(SamplePic.SymbolNr));
  }
}

void TSClass_GraphicSymbol::PrepareFromConsistency(const TConsistencyRef& ConsistencyRef, const String& SgnTabDesc,
                                                   const TSClass_Line& LineType) {
  TSClass_SingleSymbol* defs = SymbolDefs();
  TSClass_SignOutLine* so = SignOutLine();
  if (!defs || !so) return;
  defs->SetSymbTab(kSymbolSetConsistency);
  defs->SetIndex(ConsistencyRef.DrType);
  so->OutLine()->AssignClass(&LineType);
  // Number 43 is the one for which DrawSymbolToWorld reads the fill sign back. BuildFromDrawSign
  // leaves the library alone, so it is set separately.
  if (ConsistencyRef.DrType == 43) {
    so->Sign()->BuildFromDrawSign(ConsistencyRef.FillSign);
    so->Sign()->SignDefs()->SetSignTab(SgnTabDesc);
  }
}

void TSClass_GraphicSymbol::PrepareFromGroundwater(const TSVO_GWaterPic& GWaterPic, int32_t Language,
                                                   const TSClass_Line& LineType, bool SymbolColorFromDictionary) {
  TSClass_SingleSymbol* defs = SymbolDefs();
  TSClass_SignOutLine* so = SignOutLine();
  if (!defs || !so) return;
  defs->SetSymbTab(kSymbolSetGroundwater);
  const auto& rows = GroundwaterSymbolTable();
  // Returns the first row that lists the given code together with the mark's groundwater type, or
  // -1.
  auto rowOf = [&](int32_t code) -> int32_t {
    for (size_t n = 0; n < rows.size(); ++n)
      for (int32_t k = 0; k < rows[n].PairCount; ++k)
        if (rows[n].Pairs[size_t(k)][0] == code && rows[n].Pairs[size_t(k)][1] == GWaterPic.GWType) return int32_t(n);
    return -1;
  };
  // The search tries the requested code, then code 0, and finally settles for row 0. Language 2
  // with type 5 has no row of its own and finds (0, 5) in row 10. Only the row is stored, so
  // Language 4 with type 3 gives row 5, which is later drawn as its first pair (4, 2).
  int32_t n = rowOf(Language);
  if (n < 0) n = rowOf(0);
  defs->SetIndex(uint16_t(std::max(n, 0)));
  so->OutLine()->AssignClass(&LineType);
  // A colour of -1 counts as not set, and the line colour is used instead.
  if (SymbolColorFromDictionary && GWaterPic.GWColor != -1) {
    so->SetSolidSingleColor(uint32_t(GWaterPic.GWColor));
  } else {
    so->SetSolidSingleColor(uint32_t(LineType.Color()));
  }
}

}  // namespace stavix
