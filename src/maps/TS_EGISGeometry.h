#pragma once
// The stored geometry of an object: a polygon or a line of 3D points, kept
// as the GIS class data of a location and read by query layers, which turn
// it into a shape.
#include <cstdint>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_WorldPoints3D;

// What the points of a stored geometry describe.
enum TGeometryBlobType : uint8_t { gbt_polygon = 0, gbt_line = 1 };

// Properties: 1 GeometryType (byte, default gbt_polygon), 2 WorldPoints3D.
// Written and read as a stream of its own ("Stavix-StavixEmbeddedGISGeometry").
class TSClass_EGIS_Geometry : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_Geometry, TS_Stavix)
 public:
  // The class id of the geometry in the class registry.
  static constexpr uint16_t kClassId = 1011;

  void InitProperties() override;
  int32_t GetClassImageIndex() const override { return 150; }

  // A stored value past gbt_line reads as gbt_polygon.
  TGeometryBlobType GeometryType() const;
  void SetGeometryType(TGeometryBlobType v);
  TSClass_WorldPoints3D* WorldPoints3D() const;
};

void AddEGISGeometryClasses();

}  // namespace stavix
