#pragma once
// Coordinate systems by EPSG code (PROJ through OGR's spatial references,
// always easting/longitude first) and point conversion between them.
//
// A system the library does not know by its code is looked for in the "*.PRJ"
// files (well-known text) of the configuration folder, first match in
// folder-listing order. What is not found there is the unknown system
// (EPSG 0, no definition); converting from or to it changes nothing.
//
// Threads: a GkCoordSystem is a plain value (its WKT); each conversion builds
// its own transformation, so conversions run in parallel. The look-up cache is
// guarded by a mutex.
#include <cstdint>
#include <filesystem>

#include "core/StavixTypes.h"
#include "maps/GK_Types.h"

namespace stavix::gk {

class GkCoordSystem {
 public:
  GkCoordSystem() = default;  // the unknown system
  GkCoordSystem(int32_t epsg, std::string wkt, String name, GkExtent validityLonLat)
      : epsg_(epsg), wkt_(std::move(wkt)), name_(std::move(name)), validity_(validityLonLat) {}

  // 0 for the unknown system.
  int32_t EPSG() const { return epsg_; }
  bool IsUnknown() const { return wkt_.empty(); }
  // The definition as WKT2 text; empty for the unknown system.
  const std::string& WKT() const { return wkt_; }
  // The system's display name ("DHDN / 3-degree Gauss-Kruger zone 3").
  const String& Name() const { return name_; }
  // The area of use in degrees of longitude (X) and latitude (Y); empty when
  // the definition has none.
  const GkExtent& ValidityExtentLonLat() const { return validity_; }
  bool IsGeographic() const;

 private:
  int32_t epsg_ = 0;
  std::string wkt_;
  String name_;
  GkExtent validity_;
};

// The system of an EPSG code; a code the library does not know is searched
// in the "*.PRJ" files of configFolder (no subfolders; an empty path searches
// nothing). Negative and 0 give the unknown system.
GkCoordSystem GkCSByEPSG(int32_t epsg, const std::filesystem::path& configFolder = {});

// The system of a WKT text (a ".PRJ" file's content); the EPSG code is the
// library's identification of it (0 when it has none). Unreadable text gives
// the unknown system.
GkCoordSystem GkCSFromWKT(const std::string& wkt);

// Converts x, y (and z when given) from one system to the other in place.
// False, and nothing changed, when either system is unknown or the
// conversion fails; true also when both are the same system.
bool GkConvertPoint(const GkCoordSystem& from, const GkCoordSystem& to, double& x, double& y,
                    double* z = nullptr);

// The geographic system of a system (its datum's longitude/latitude), or
// WGS 84 (EPSG 4326). Unknown for the unknown system.
GkCoordSystem GkGeographicOf(const GkCoordSystem& cs);
GkCoordSystem GkWGS84();

}  // namespace stavix::gk
