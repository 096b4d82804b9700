/*
 * Registers the stored geometry class and sets up its two numbered children, the type byte and the
 * 3D points, which the accessors read under the same numbers.
 */
#include "maps/TS_EGISGeometry.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "maps/TS_SectionTIN.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_Geometry, TS_Stavix)

void AddEGISGeometryClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_EGIS_Geometry::StaticClassInfo()); });
}

void TSClass_EGIS_Geometry::InitProperties() {
  inherited::InitProperties();
  // The default goes in only when the property is newly created, so a type read from a stored
  // stream survives.
  if (InitProperty<TS_PropertyByte>(1)) SetPVByte(1, gbt_polygon);
  InitStavixClass<TSClass_WorldPoints3D>(2);
}

TGeometryBlobType TSClass_EGIS_Geometry::GeometryType() const {
  return GetPVByte(1) == gbt_line ? gbt_line : gbt_polygon;
}

void TSClass_EGIS_Geometry::SetGeometryType(TGeometryBlobType v) { SetPVByte(1, uint8_t(v)); }

TSClass_WorldPoints3D* TSClass_EGIS_Geometry::WorldPoints3D() const { return GetChild<TSClass_WorldPoints3D>(2); }

}  // namespace stavix
