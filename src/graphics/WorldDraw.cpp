// The drawing operations of the world system on a gfx device context.
#include <vector>

#include "graphics/GfxDeviceContext.h"
#include "graphics/World.h"

namespace stavix {

namespace {

// The box of two world corners: converted, right and bottom plus 1.
TRect WorldBox(const TWO_System& w, double X1, double Y1, double X2, double Y2) {
  // The plus 1 follows the conversion, so it is one device pixel at any scale: at scale 1 without
  // offsets, (10, 20) to (30, 40) becomes 10, 20, 31, 41. Corners are not reordered, so swapped
  // ones would lose a pixel instead of gaining it.
  return TRect{w.ConWX(X1), w.ConWY(Y1), w.ConWX(X2) + 1, w.ConWY(Y2) + 1};
}

TPoint WorldPoint(const TWO_System& w, double X, double Y) { return TPoint{w.ConWX(X), w.ConWY(Y)}; }

// A filled polygon, or an open polyline that returns to the first point.
void WorldShape(gfx::DeviceContext& dc, std::vector<TPoint> pts, bool filled) {
  // The list must hold at least one point, since the open branch reads its front.
  if (filled) {
    dc.Polygon(pts);
    return;
  }
  // A polyline does not close itself; without the repeated first point the last side would be
  // missing.
  pts.push_back(pts.front());
  dc.Polyline(pts);
}

}  // namespace

void TWO_System::Ellipse(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2) const {
  const TRect b = WorldBox(*this, X1, Y1, X2, Y2);
  ActDC.Ellipse(b.Left, b.Top, b.Right, b.Bottom);
}

void TWO_System::Rectangle(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2) const {
  ActDC.Rectangle(WorldBox(*this, X1, Y1, X2, Y2));
}

void TWO_System::Rectangle(gfx::DeviceContext& ActDC, const TRect& R) const {
  Rectangle(ActDC, R.Left, R.Top, R.Right, R.Bottom);
}

void TWO_System::RoundRectangle(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, double X3,
                                double Y3) const {
  const TRect b = WorldBox(*this, X1, Y1, X2, Y2);
  // The corner sizes are lengths, so they go through ConWS, which ignores the world origin.
  ActDC.RoundRect(b.Left, b.Top, b.Right, b.Bottom, ConWS(X3), ConWS(Y3));
}

void TWO_System::Line(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2) const {
  ActDC.MoveTo(ConWX(X1), ConWY(Y1));
  ActDC.LineTo(ConWX(X2), ConWY(Y2));
}

void TWO_System::Anstrich(gfx::DeviceContext& ActDC, int32_t C, double X1, double Y1, double X2, double Y2,
                          double X3, double Y3, double X4, double Y4) const {
  ActDC.MoveTo(ConWX(X1), ConWY(Y1));
  ActDC.LineTo(ConWX(X2), ConWY(Y2));
  // C counts points: 2 or less draws one segment, 3 draws two, and 4 or more draws three.
  if (C >= 3) ActDC.LineTo(ConWX(X3), ConWY(Y3));
  if (C > 3) ActDC.LineTo(ConWX(X4), ConWY(Y4));
}

void TWO_System::Pie(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                     double X4, double Y4) const {
  // Only the box gets the extra pixel; the radial points are converted as they are.
  ActDC.Pie(WorldBox(*this, X1, Y1, X2, Y2), WorldPoint(*this, X3, Y3), WorldPoint(*this, X4, Y4));
}

void TWO_System::Arc(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                     double X4, double Y4) const {
  ActDC.Arc(WorldBox(*this, X1, Y1, X2, Y2), WorldPoint(*this, X3, Y3), WorldPoint(*this, X4, Y4));
}

void TWO_System::Chord(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                       double X4, double Y4) const {
  ActDC.Chord(WorldBox(*this, X1, Y1, X2, Y2), WorldPoint(*this, X3, Y3), WorldPoint(*this, X4, Y4));
}

void TWO_System::Circle(gfx::DeviceContext& ActDC, double X, double Y, double Radius) const {
  // One device radius serves both axes, so the figure stays round even where the x and y scales
  // differ.
  const int32_t r = ConWS(Radius);
  const int32_t x = ConWX(X);
  const int32_t y = ConWY(Y);
  if (r > 0) {
    // With x = 10 and r = 3 the box runs from 7 to an excluded 14, which is seven pixels centred
    // on 10.
    ActDC.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
  } else if (r == 0) {
    ActDC.MoveTo(x, y);
    ActDC.LineTo(x + 1, y + 1);
  }
}

void TWO_System::RectangleEdges(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2,
                                int32_t WWide) const {
  // WWide is passed on unconverted, so the marks keep their pixel length at any scale.
  gfx::RectangleEdges(ActDC, ConWX(X1), ConWY(Y1), ConWX(X2), ConWY(Y2), WWide);
}

void TWO_System::Dreieck(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, int32_t Orient,
                         bool Voll) const {
  // The apex goes in first, so the open outline starts and ends there. Offsets are added in world
  // units before conversion. Orient 2 and the default apply the height Y2 along x and the half
  // base X2 along y: apex (100, 100) with X2 = 10 and Y2 = 30 has its base at (90, 70) and (110,
  // 70) for Orient 1, but at (70, 90) and (70, 110) for Orient 2.
  std::vector<TPoint> pts{WorldPoint(*this, X1, Y1)};
  switch (Orient) {
    case 1:
      pts.push_back(WorldPoint(*this, X1 - X2, Y1 - Y2));
      pts.push_back(WorldPoint(*this, X1 + X2, Y1 - Y2));
      break;
    case 2:
      pts.push_back(WorldPoint(*this, X1 - Y2, Y1 - X2));
      pts.push_back(WorldPoint(*this, X1 - Y2, Y1 + X2));
      break;
    case 3:
      pts.push_back(WorldPoint(*this, X1 - X2, Y1 + Y2));
      pts.push_back(WorldPoint(*this, X1 + X2, Y1 + Y2));
      break;
    default:
      pts.push_back(WorldPoint(*this, X1 + Y2, Y1 - X2));
      pts.push_back(WorldPoint(*this, X1 + Y2, Y1 + X2));
      break;
  }
  WorldShape(ActDC, std::move(pts), Voll);
}

void TWO_System::HalfDreieck(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2,
                             bool Voll) const {
  // The right angle is at the third point: (0, 50) with X2 = 20 and Y2 = 30 gives (0, 50), (20,
  // 20), (0, 20).
  WorldShape(ActDC,
             {WorldPoint(*this, X1, Y1), WorldPoint(*this, X1 + X2, Y1 - Y2), WorldPoint(*this, X1, Y1 - Y2)},
             Voll);
}

void TWO_System::Viereck(gfx::DeviceContext& ActDC, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                         double X4, double Y4, bool Voll) const {
  // Points are joined in the order given, so they must run around the outline or the sides cross.
  WorldShape(ActDC,
             {WorldPoint(*this, X1, Y1), WorldPoint(*this, X2, Y2), WorldPoint(*this, X3, Y3),
              WorldPoint(*this, X4, Y4)},
             Voll);
}

void TWO_System::DrawWorldPage(gfx::DeviceContext& ActDC) const {
  const int32_t vx1 = WorldVX1, vy1 = WorldVY1, vx2 = WorldVX2, vy2 = WorldVY2;
  // These are already device values and need no conversion; vy2 is the top edge and vy1 the
  // bottom.
  const TPoint outline[] = {{vx1, vy2}, {vx2, vy2}, {vx2, vy1}, {vx1, vy1}, {vx1, vy2}};
  ActDC.Polyline(outline);
  // The shadow's inner lines lie on the outline and its outer ones a pixel beyond, so it needs one
  // more pixel at right and bottom. Starting below the top and right of the left edge gives the
  // offset look.
  ActDC.MoveTo(vx2, vy2 + 1);
  ActDC.LineTo(vx2, vy1);
  ActDC.MoveTo(vx2 + 1, vy2 + 1);
  ActDC.LineTo(vx2 + 1, vy1);
  ActDC.MoveTo(vx1 + 1, vy1);
  ActDC.LineTo(vx2 + 2, vy1);
  ActDC.MoveTo(vx1 + 2, vy1 + 1);
  ActDC.LineTo(vx2 + 2, vy1 + 1);
}

void TWO_System::DrawSelectionPoints(gfx::DeviceContext& DrawDC, const TRect& SelRect, int32_t SelRWide,
                                     TSelectionRectangleCorners Corners) const {
  // Only the rectangle is converted. Corners is a bit set, so 0x05 marks top left and bottom left.
  gfx::DrawSelectionPoints(DrawDC, ConWRect(SelRect), SelRWide, Corners);
}

}  // namespace stavix
