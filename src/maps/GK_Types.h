#pragma once
// Common types of the GIS kit `gk`: points, extents, attribute fields and the
// kit's own error. The kit stands on GDAL/OGR, PROJ and GEOS; only the kit's
// sources (GK_*.cpp) include their headers.
//
// Threads: every kit object (layer, shape, coordinate system value) belongs to
// one thread at a time. A layer that keeps a GDAL or OGR handle owns it and
// never hands it out; two threads never use the same layer at once. Values
// that carry no handle (CoordSystem, FieldDef, Extent) are plain values and
// may be copied between threads.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/StavixTypes.h"

namespace stavix::gk {

struct GkPoint {
  double X = 0;
  double Y = 0;
  double Z = 0;
};

// An axis-aligned rectangle in a layer's coordinates (easting first). An
// empty extent has XMin > XMax.
struct GkExtent {
  double XMin = std::numeric_limits<double>::infinity();
  double YMin = std::numeric_limits<double>::infinity();
  double XMax = -std::numeric_limits<double>::infinity();
  double YMax = -std::numeric_limits<double>::infinity();

  bool IsEmpty() const { return XMin > XMax || YMin > YMax; }
  void Include(double x, double y) {
    if (x < XMin) XMin = x;
    if (x > XMax) XMax = x;
    if (y < YMin) YMin = y;
    if (y > YMax) YMax = y;
  }
  bool Contains(double x, double y) const { return x >= XMin && x <= XMax && y >= YMin && y <= YMax; }
  // The whole world: every shape of a layer lies in it.
  static GkExtent World() {
    return {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
            std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  }
};

// Shape kinds of a vector layer.
enum class GkShapeKind : uint8_t { Point, MultiPoint, Arc, Polygon };

// Attribute field kinds of a vector layer.
enum class GkFieldType : uint8_t { String, Number, Float, Boolean, Date };

struct GkFieldDef {
  String Name;       // current name
  GkFieldType Type = GkFieldType::String;
  int32_t Width = 0;
  int32_t Decimals = 0;
  bool Deleted = false;
};

// A failure inside the kit (a file GDAL cannot open, a refused path, a
// request that failed). The text is English and names the file or address.
class GkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace stavix::gk
