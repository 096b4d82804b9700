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

// ETRS89 / UTM zone 32N
inline constexpr int32_t kDemoEPSG = 25832;
inline constexpr TDemoBoreholePosition kDemoBoreholePositions[3] = {
    {500120.0, 5700240.0, 52.40},
    {500265.0, 5700295.0, 54.10},
    {500410.0, 5700210.0, 51.75},
};

}  // namespace stavix
