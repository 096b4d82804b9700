/*
 * Supplies the shared object services with two coordinate functions, stored there as lambdas. One
 * converts a point between two EPSG systems and throws when it cannot; the other gives the
 * validity extent of a system and answers false when there is none. Both find their systems
 * through TEGISFormatConverter.
 */
#include "maps/TS_ObjectCoordinateServices.h"

#include <cmath>
#include <mutex>

#include "core/EStavixError.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_Types.h"
#include "maps/TS_EGISConverter.h"
#include "objects/TS_StavixObjectServices.h"

namespace stavix {

void AddObjectCoordinateServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    TStavixObjectServices& services = StavixObjectServices();
    services.ConvertCoordinate2D = [](int32_t sourceEPSG, int32_t destEPSG, double x, double y, double& outX,
                                      double& outY) {
      const gk::GkCoordSystem from = TEGISFormatConverter::GetCSByEPSG(sourceEPSG);
      const gk::GkCoordSystem to = TEGISFormatConverter::GetCSByEPSG(destEPSG);
      // GkConvertPoint works in place, so the results start as the source point; after a throw
      // they no longer hold the caller's earlier values.
      outX = x;
      outY = y;
      // an unknown system or a point the transformation cannot take is an
      // error here: a caller writes the result into other coordinate fields
      if (from.IsUnknown() || to.IsUnknown() || !gk::GkConvertPoint(from, to, outX, outY) || !std::isfinite(outX) ||
          !std::isfinite(outY))
        throw EStavixError::CreateStr(u"The coordinates cannot be transformed from EPSG " + IntToStr(sourceEPSG) +
                                      u" to EPSG " + IntToStr(destEPSG) + u".");
    };
    services.CoordinateSystemExtent = [](int32_t epsg, double& minX, double& minY, double& maxX, double& maxY) {
      const gk::GkCoordSystem cs = TEGISFormatConverter::GetCSByEPSG(epsg);
      if (cs.IsUnknown() || cs.ValidityExtentLonLat().IsEmpty()) return false;
      // The stored extent is in longitude and latitude. A geographic system returns it as it is,
      // any other has it converted from WGS84 into its own units, which can come out empty.
      const gk::GkExtent e = cs.IsGeographic()
                                 ? cs.ValidityExtentLonLat()
                                 : gk::GkConvertExtent(gk::GkWGS84(), cs, cs.ValidityExtentLonLat());
      if (e.IsEmpty()) return false;
      minX = e.XMin;
      minY = e.YMin;
      maxX = e.XMax;
      maxY = e.YMax;
      return true;
    };
  });
}

}  // namespace stavix
