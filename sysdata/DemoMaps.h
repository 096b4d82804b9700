// Where the demo boreholes stand: their easting, northing and ground
// elevation in one projected coordinate system, as the generator writes them
// into the head data (and so into the location register) of boreholes 1 to 3.
// The boreholes lie roughly west to east, in the order of their numbers.
#pragma once

#include <cstdint>

namespace stavix {

struct TDemoBoreholePosition {
  double X;          // easting, m
  double Y;          // northing, m
  double Elevation;  // ground elevation, m
};

// DHDN / Gauss-Krueger zone 3
inline constexpr int32_t kDemoEPSG = 31467;
inline constexpr TDemoBoreholePosition kDemoBoreholePositions[3] = {
    {3500120.0, 5800240.0, 52.40},
    {3500265.0, 5800295.0, 54.10},
    {3500410.0, 5800210.0, 51.75},
};

}  // namespace stavix

#include "core/TS_String.h"

namespace stavix {

// The site plan of the demo site: the boreholes that the demo query finds in
// the demo project, each a point symbol labelled with its short name, on a
// map frame with a grid whose scale is 1, 2 or 5 times a power of ten.
// Runs the query in the query folder over the project of the configured
// database "Demo" and writes the layout to fileName.
void WriteSitePlanLayout(const String& fileName, const String& queryFolder);

}  // namespace stavix
