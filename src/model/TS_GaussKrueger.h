// Gauss-Krueger coordinates (transverse Mercator in 3-degree strips): an
// easting carrying the strip number in its millions and a northing. Converts
// between Gauss-Krueger and geographic coordinates, re-projects into the
// strip of another central meridian and derives the number of the 1:25,000
// topographic map sheet (TK25) in which a point lies.
//
// A converter holds its own ellipsoid and every intermediate term lives in
// the call, so conversions on different threads (and with different
// ellipsoids) never disturb each other.
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

// The central meridian that selects the strip nearest to the point.
inline constexpr double kGKNearestStrip = 1000;

class TGaussKrueger {
 public:
  // Selector 1 Bessel 1841 (the default), 2 the Krassowsky semi-major axis
  // with the flattening 1/298.35.
  explicit TGaussKrueger(int ellipsoid = 1) { SetEllipsoid(ellipsoid); }
  // Any other selector leaves the current ellipsoid.
  void SetEllipsoid(int selector);
  long double SemiMajorAxis() const { return a_; }
  long double Flattening() const { return f_; }

  // Latitude and longitude in decimal degrees; the central meridian in
  // degrees or kGKNearestStrip.
  void GeographicToGK(double latitude, double longitude, double centralMeridian, double& easting,
                      double& northing) const;
  // The strip is read from the easting.
  void GKToGeographic(double easting, double northing, double& latitude, double& longitude) const;
  // Into the strip of the central meridian, unchanged when already there.
  void TransformGKToStrip(double centralMeridian, double northing, double easting, double& newEasting,
                          double& newNorthing) const;

 private:
  long double MeridianArc(long double phi) const;
  long double a_ = 0, f_ = 0;
};

// The TK25 sheet number (four digits) of a point, computed on the Bessel ellipsoid.
String TK25Number(double easting, double northing);
// Empty outside 2,385,930 <= easting <= 5,614,070 and 5,207,809 <= northing <= 6,208,935.
String TK25FromGK(double easting, double northing);

}  // namespace stavix
