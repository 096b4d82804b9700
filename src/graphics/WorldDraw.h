#pragma once
// Drawing in world coordinates as free functions: each forwards to the
// drawing operation of the world system of the same name (World.h), which
// uses the pen, brush and modes already selected on the context; and the
// corner marks that the moving outlines of elements are drawn with.
#include <cstdint>

#include "graphics/GfxDeviceContext.h"
#include "graphics/World.h"

namespace stavix::WorldDraw {

inline void Ellipse(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2) {
  w.Ellipse(dc, x1, y1, x2, y2);
}
inline void Rectangle(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2) {
  w.Rectangle(dc, x1, y1, x2, y2);
}
inline void Line(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2) {
  w.Line(dc, x1, y1, x2, y2);
}
inline void Anstrich(gfx::DeviceContext& dc, const TWO_System& w, int32_t c, double x1, double y1, double x2,
                     double y2, double x3, double y3, double x4, double y4) {
  w.Anstrich(dc, c, x1, y1, x2, y2, x3, y3, x4, y4);
}
inline void Arc(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2, double x3,
                double y3, double x4, double y4) {
  w.Arc(dc, x1, y1, x2, y2, x3, y3, x4, y4);
}
inline void Pie(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2, double x3,
                double y3, double x4, double y4) {
  w.Pie(dc, x1, y1, x2, y2, x3, y3, x4, y4);
}
inline void Chord(gfx::DeviceContext& dc, const TWO_System& w, double x1, double y1, double x2, double y2, double x3,
                  double y3, double x4, double y4) {
  w.Chord(dc, x1, y1, x2, y2, x3, y3, x4, y4);
}
inline void Circle(gfx::DeviceContext& dc, const TWO_System& w, double x, double y, double radius) {
  w.Circle(dc, x, y, radius);
}

// Four corner marks of the rectangle (L, T)-(R, B), each Mark long (world
// units) along both edges from the corner towards the opposite side.
inline void CornerMarks(gfx::DeviceContext& dc, const TWO_System& w, int32_t L, int32_t T, int32_t R, int32_t B,
                        double Mark) {
  w.Line(dc, L, T, L + Mark, T);
  w.Line(dc, L, T, L, T + Mark);
  w.Line(dc, R, T, R - Mark, T);
  w.Line(dc, R, T, R, T + Mark);
  w.Line(dc, L, B, L + Mark, B);
  w.Line(dc, L, B, L, B - Mark);
  w.Line(dc, R, B, R - Mark, B);
  w.Line(dc, R, B, R, B - Mark);
}

}  // namespace stavix::WorldDraw
