#include "graphics/WorldDraw.h"

namespace stavix::WorldDraw {

namespace {

TRect WorldDrawBox(const TWO_System& w, double x1, double y1, double x2, double y2) {
  return TRect{w.ConWX(x1), w.ConWY(y1), w.ConWX(x2) + 1, w.ConWY(y2) + 1};
}

TPoint WorldDrawPoint(const TWO_System& w, double x, double y) { return TPoint{w.ConWX(x), w.ConWY(y)}; }

}  // namespace

void Ellipse(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2) {
  const TRect r = WorldDrawBox(w, x1, y1, x2, y2);
  dc.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

void Rectangle(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2) {
  dc.Rectangle(WorldDrawBox(w, x1, y1, x2, y2));
}

void Line(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2) {
  dc.MoveTo(w.ConWX(x1), w.ConWY(y1));
  dc.LineTo(w.ConWX(x2), w.ConWY(y2));
}

void Anstrich(gfx::DeviceContext& dc, const TWO_System& w, int32_t c, double x1, double y1, double x2, double y2,
              double x3, double y3, double x4, double y4) {
  dc.MoveTo(w.ConWX(x1), w.ConWY(y1));
  dc.LineTo(w.ConWX(x2), w.ConWY(y2));
  if (c >= 3) dc.LineTo(w.ConWX(x3), w.ConWY(y3));
  if (c > 3) dc.LineTo(w.ConWX(x4), w.ConWY(y4));
}

void Arc(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2, double x3, double y3,
         double x4, double y4) {
  dc.Arc(WorldDrawBox(w, x1, y1, x2, y2), WorldDrawPoint(w, x3, y3), WorldDrawPoint(w, x4, y4));
}

void Pie(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2, double x3, double y3,
         double x4, double y4) {
  dc.Pie(WorldDrawBox(w, x1, y1, x2, y2), WorldDrawPoint(w, x3, y3), WorldDrawPoint(w, x4, y4));
}

void Chord(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2, double x3,
           double y3, double x4, double y4) {
  dc.Chord(WorldDrawBox(w, x1, y1, x2, y2), WorldDrawPoint(w, x3, y3), WorldDrawPoint(w, x4, y4));
}

void Circle(gfx::DeviceContext& dc, const TWO_System& w, double x, double y, double radius) {
  const int32_t r = w.ConWS(radius);
  const int32_t cx = w.ConWX(x), cy = w.ConWY(y);
  if (r == 0) {
    dc.MoveTo(cx, cy);
    dc.LineTo(cx + 1, cy + 1);
    return;
  }
  dc.Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1);
}

}  // namespace stavix::WorldDraw
