/*
 * Records drawing calls as lines of text instead of drawing them. Each Add method builds one
 * string from a shape word, the layer or line style and the coordinates, and appends it to Items,
 * so Items keeps the order of the calls. A nested group is a recorder of its own: the parent notes
 * only that it was opened, and the shapes added to it go to the child's Items.
 */
#include "graphics/GrfExpGroup.h"

#include <cstdio>

#include "graphics/TS_Line.h"

namespace stavix {

namespace {

// Each number brings its own leading space, so pieces join without separators. %g keeps six
// significant digits: 1234567 becomes " 1.23457e+06", and values that differ only beyond that give
// the same text.
std::string ExpNumbers(std::initializer_list<double> values) {
  std::string out;
  char buf[32];
  for (double v : values) {
    std::snprintf(buf, sizeof buf, " %g", v);
    out += buf;
  }
  return out;
}

// The width after w comes from WidthHMM for an extended pen and from Width otherwise; the text
// does not show which of the two it was.
std::string ExpLineStyle(const TSClass_Line& line, uint8_t layer) {
  char buf[96];
  std::snprintf(buf, sizeof buf, " L%u s%u c%d w%u", unsigned(layer), unsigned(line.Style()), line.Color(),
                unsigned(line.ExtendedPen() ? line.WidthHMM() : line.Width()));
  return buf;
}

std::string ExpLayer(uint8_t layer) { return " L" + std::to_string(layer); }

// Coordinates are written flat as x y pairs; an empty span adds nothing.
std::string ExpPoints(std::span<const TDoublePoint> points) {
  std::string out;
  for (const TDoublePoint& p : points) out += ExpNumbers({p.X, p.Y});
  return out;
}

}  // namespace

// The name goes last because it may itself contain spaces.
void TGrfExpRecorder::SetBaseInfo(double x1, double y1, double x2, double y2, uint8_t layer, const String& name) {
  baseLayer_ = layer;
  Items.push_back("Base" + ExpLayer(layer) + ExpNumbers({x1, y1, x2, y2}) + " " + ToUtf8(name));
}

// The recorder owns the child, so the returned pointer is valid only while this recorder keeps it;
// growth of Groups does not move the child. The number is taken after the push and counts from 1:
// "Group 1" is Groups[0].
IGrfExpGroup* TGrfExpRecorder::AddGroup() {
  Groups.push_back(std::make_unique<TGrfExpRecorder>());
  Items.push_back("Group " + std::to_string(Groups.size()));
  return Groups.back().get();
}

void TGrfExpRecorder::AddLine(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) {
  Items.push_back("Line" + ExpLineStyle(line, layer) + ExpNumbers({x1, y1, x2, y2}));
}

void TGrfExpRecorder::AddRectangle(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2,
                                   double y2) {
  Items.push_back("Rectangle" + ExpLineStyle(line, layer) + ExpNumbers({x1, y1, x2, y2}));
}

// The sign is not recorded, so hatches that differ only in it give equal items.
void TGrfExpRecorder::AddRectangleHatch(const TSClass_GraphicSign&, uint8_t layer, double x1, double y1, double x2,
                                        double y2) {
  Items.push_back("RectangleHatch" + ExpLayer(layer) + ExpNumbers({x1, y1, x2, y2}));
}

void TGrfExpRecorder::AddDreieck(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2,
                                 int32_t orient) {
  // The orientation passes through double to share the number format; small values still print as
  // plain integers.
  Items.push_back("Dreieck" + ExpLineStyle(line, layer) + ExpNumbers({x1, y1, x2, y2, double(orient)}));
}

void TGrfExpRecorder::AddDreieckHatch(const TSClass_GraphicSign&, uint8_t layer, double x1, double y1, double x2,
                                      double y2, int32_t orient) {
  Items.push_back("DreieckHatch" + ExpLayer(layer) + ExpNumbers({x1, y1, x2, y2, double(orient)}));
}

void TGrfExpRecorder::AddHalfDreieck(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2,
                                     double y2) {
  Items.push_back("HalfDreieck" + ExpLineStyle(line, layer) + ExpNumbers({x1, y1, x2, y2}));
}

void TGrfExpRecorder::AddHalfDreieckHatch(const TSClass_GraphicSign&, uint8_t layer, double x1, double y1, double x2,
                                          double y2) {
  Items.push_back("HalfDreieckHatch" + ExpLayer(layer) + ExpNumbers({x1, y1, x2, y2}));
}

// Closing changes only the word; the first point is not repeated at the end.
void TGrfExpRecorder::AddPolyline(const TSClass_Line& line, uint8_t layer, std::span<const TDoublePoint> points,
                                  bool closed) {
  Items.push_back(std::string(closed ? "Polygon" : "Polyline") + ExpLineStyle(line, layer) + ExpPoints(points));
}

void TGrfExpRecorder::AddPolylineHatch(const TSClass_GraphicSign&, uint8_t layer,
                                       std::span<const TDoublePoint> points) {
  Items.push_back("PolylineHatch" + ExpLayer(layer) + ExpPoints(points));
}

void TGrfExpRecorder::AddEllipse(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) {
  Items.push_back("Ellipse" + ExpLineStyle(line, layer) + ExpNumbers({x1, y1, x2, y2}));
}

void TGrfExpRecorder::AddCircle(const TSClass_Line& line, uint8_t layer, double x, double y, double r) {
  Items.push_back("Circle" + ExpLineStyle(line, layer) + ExpNumbers({x, y, r}));
}

void TGrfExpRecorder::AddArc(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2,
                             double x3, double y3, double x4, double y4) {
  Items.push_back("Arc" + ExpLineStyle(line, layer) + ExpNumbers({x1, y1, x2, y2, x3, y3, x4, y4}));
}

// The font leaves no trace in the item, and the text is appended unescaped.
void TGrfExpRecorder::AddText(const TSClass_Font&, uint8_t layer, const String& text, double x, double y) {
  Items.push_back("Text" + ExpLayer(layer) + ExpNumbers({x, y}) + " " + ToUtf8(text));
}

}  // namespace stavix
