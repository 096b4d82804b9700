#pragma once
// Drawing in world coordinates: the shapes the world system puts on a device
// context. Each uses the pen, brush and modes already selected on the
// context and selects nothing itself. Boxes get the converted right and
// bottom plus 1, because the device excludes them.
#include "graphics/GfxDeviceContext.h"
#include "graphics/World.h"

namespace stavix::WorldDraw {

// Ellipse and rectangle in the box (ConWX(x1), ConWY(y1), ConWX(x2) + 1, ConWY(y2) + 1).
void Ellipse(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2);
void Rectangle(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2);
// Move to point 1, line to point 2.
void Line(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2);
// An open line through points 1 and 2, point 3 when c >= 3, point 4 when c > 3.
void Anstrich(gfx::DeviceContext& dc, const TWO_System& w, int32_t c, double x1, double y1, double x2, double y2,
              double x3, double y3, double x4, double y4);
// The device's arc, pie and chord with the box (point 1, point 2 plus 1)
// and the radial points 3 and 4.
void Arc(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2, double x3, double y3,
         double x4, double y4);
void Pie(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2, double x3, double y3,
         double x4, double y4);
void Chord(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2, double x3,
           double y3, double x4, double y4);
// r = ConWS(radius): an ellipse in (x - r, y - r, x + r + 1, y + r + 1)
// around the converted centre; for r = 0 a one-pixel line from (x, y) to
// (x + 1, y + 1).
void Circle(gfx::DeviceContext& dc, const TWO_System& w, double x, double y, double radius);

}  // namespace stavix::WorldDraw
