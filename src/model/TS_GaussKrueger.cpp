/*
 * Converts points between latitude and longitude and strip-based Gauss-Krueger coordinates with
 * truncated power series around the central meridian. Both directions read the ellipsoid's
 * semi-major axis and flattening, which must be set first, and take their meridian arc length from
 * the same helper. Changing strips goes through geographic coordinates, and the map sheet number
 * is cut from the degrees and minutes of the converted point.
 */
#include "model/TS_GaussKrueger.h"

#include <cmath>
#include <complex>

#include "core/Ext_Str.h"

namespace stavix {

namespace {

constexpr long double kGKRho = 57.29577951308215L;  // degrees per radian

using GKComplex = std::complex<long double>;

// Rounds to the nearest integer, halves to even.
long double GKRoundHalfEven(long double v) {
  // std::round takes halves away from zero, so an exact half is redone on v / 2: 2.5 gives 2 *
  // round(1.25) = 2 and 3.5 gives 2 * round(1.75) = 4.
  const long double r = std::round(v);
  if (std::fabs(v - std::trunc(v)) == 0.5L) return 2 * std::round(v / 2);
  return r;
}

}  // namespace

void TGaussKrueger::SetEllipsoid(int selector) {
  switch (selector) {
    case 1:
      a_ = 6377397.155L;
      f_ = 1 / 299.1528129L;
      break;
    case 2:
      a_ = 6378245.0L;
      f_ = 1 / 298.35L;
      break;
    // Both members start at 0, so a converter needs selector 1 or 2 once before it converts; with
    // a zero axis the arc series would divide 0 by 0.
    default: break;
  }
}

// Length of the meridian arc from the equator (Helmert's series).
long double TGaussKrueger::MeridianArc(long double phi) const {
  const long double b = a_ - a_ * f_;
  // The series runs in powers of n, about 0.00167 for selector 1, and stops after the fourth
  // power. The angle phi is in radians.
  const long double n = (a_ - b) / (a_ + b);
  const long double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  const long double b0 = 1 + n2 / 4 + n4 / 64;
  const long double b2 = 1.5L * (n - n3 / 8);
  const long double b4 = 15.0L / 16 * (n2 - n4 / 4);
  const long double b6 = 35.0L / 48 * n3;
  const long double b8 = 315.0L / 512 * n4;
  return a_ / (1 + n) *
         (b0 * phi - b2 * std::sin(2 * phi) + b4 * std::sin(4 * phi) - b6 * std::sin(6 * phi) +
          b8 * std::sin(8 * phi));
}

void TGaussKrueger::GeographicToGK(double latitude, double longitude, double centralMeridian, double& easting,
                                   double& northing) const {
  const long double e2 = 2 * f_ - f_ * f_;
  const long double es2 = e2 / (1 - e2);
  long double lambda = longitude;
  if (lambda < 0) lambda += 360;
  if (lambda > 360) lambda -= 360;
  long double l0, k;
  // A given meridian is used as it stands, and only the strip number is rounded. GKToGeographic
  // rebuilds the meridian as 3 * strip, so only multiples of 3 survive the way back.
  if (centralMeridian != kGKNearestStrip) {
    l0 = centralMeridian;
    if (l0 < 0) l0 += 360;
    if (l0 > 360) l0 -= 360;
    k = GKRoundHalfEven(l0 / 3);
  } else {
    // Longitude 10.2 gives 3.4, so strip 3 and meridian 9. Longitude 10.5 lies exactly between two
    // strips and goes to the even one, strip 4 with meridian 12.
    k = GKRoundHalfEven(lambda / 3);
    l0 = 3 * k;
  }
  // The 500,000 offset keeps points west of the meridian positive within their strip; strip 3 has
  // its meridian at easting 3,500,000.
  const long double e0 = GKRoundHalfEven(k * 1000000 + 500000);
  long double l = lambda - l0;
  // Brings the difference back across the 0/360 seam: longitude 359 against meridian 0 gives 359,
  // which becomes -1. The series holds only for small differences.
  if (l > 300) l -= 360;
  if (l < -300) l += 360;
  l /= kGKRho;
  const long double phi = latitude / kGKRho;

  const long double s = std::sin(phi), c = std::cos(phi), t = std::tan(phi);
  const long double nn = a_ / std::sqrt(1 - e2 * s * s);
  const long double eta2 = es2 * c * c, eta4 = eta2 * eta2;
  const long double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const long double c2 = c * c, c3 = c2 * c, c4 = c3 * c, c5 = c4 * c, c6 = c5 * c, c7 = c6 * c;
  const long double l2 = l * l, l3 = l2 * l, l4 = l3 * l, l5 = l4 * l, l6 = l5 * l, l7 = l6 * l;

  const long double x = MeridianArc(phi) + nn / 2 * t * c2 * l2 +
                        nn / 24 * t * c4 * (5 - t2 + 9 * eta2 + 4 * eta4) * l4 +
                        nn / 720 * t * c6 * (61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2) * l6;
  const long double y = nn * c * l + nn / 6 * c3 * (1 - t2 + eta2) * l3 +
                        nn / 120 * c5 * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2) * l5 +
                        nn / 5040 * c7 * (61 - 479 * t2 + 179 * t4 - t6) * l7;
  northing = double(x);
  easting = double(e0 + y);
}

void TGaussKrueger::GKToGeographic(double easting, double northing, double& latitude, double& longitude) const {
  const long double e2 = 2 * f_ - f_ * f_;
  const long double es2 = e2 / (1 - e2);
  // The millions of the easting are the strip: 3,450,000 gives strip 3, meridian 9 and y =
  // -50,000.
  const long double k = std::trunc(static_cast<long double>(easting) / 1000000);
  const long double l0 = 3 * k;
  const long double y = easting - k * 1000000 - 500000;

  // A rough latitude from a mean arc length per degree is enough here, because dx carries the
  // remaining arc into the series below.
  const long double phi0 = northing / 111121.0L / kGKRho;
  const long double dx = northing - MeridianArc(phi0);

  const long double s = std::sin(phi0), c = std::cos(phi0), t = std::tan(phi0);
  const long double n0 = a_ / std::sqrt(1 - e2 * s * s);
  const long double eta2 = es2 * c * c, eta4 = eta2 * eta2;
  const long double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const long double n2 = n0 * n0, n3 = n2 * n0, n4 = n3 * n0, n5 = n4 * n0, n6 = n5 * n0, n7 = n6 * n0;
  const long double b[8] = {0,
                            1 / (n0 * c),
                            t / (2 * n2 * c),
                            (1 + 2 * t2 + eta2) / (6 * n3 * c),
                            t * (5 + 6 * t2 + eta2 - 4 * eta4) / (24 * n4 * c),
                            (5 + 28 * t2 + 24 * t4 + (6 + 8 * t2) * eta2) / (120 * n5 * c),
                            t * (61 + 180 * t2 + 120 * t4 + (46 + 48 * t2) * eta2) / (720 * n6 * c),
                            (61 + 662 * t2 + 1320 * t4 + 720 * t6) / (5040 * n7 * c)};
  // The projection is conformal, so one complex series in dx + i*y yields both results: the real
  // part is the difference in isometric latitude, the imaginary part the longitude difference in
  // radians. The coefficients divide by cos(phi0), so the poles are excluded.
  const GKComplex z(dx, y);
  GKComplex w(0, 0), zk(1, 0);
  for (int i = 1; i <= 7; ++i) {
    zk *= z;
    w += b[i] * zk;
  }
  const long double q = w.real(), q2 = q * q, q3 = q2 * q, q4 = q3 * q;
  // Turns the isometric latitude difference q back into a geographic one by a fourth-degree series
  // around phi0.
  const long double c1 = (1 + eta2) * c;
  const long double cc2 = -0.5L * c * c * t * (1 + 4 * eta2 + 3 * eta4);
  const long double cc3 = -(c * c * c / 6) * (1 - t2 + (5 - 13 * t2) * eta2 + (7 - 27 * t2) * eta4);
  const long double cc4 = (c * c * c * c * t / 24) * (5 - t2 + (56 - 40 * t2) * eta2);
  latitude = double(phi0 * kGKRho + kGKRho * (c1 * q + cc2 * q2 + cc3 * q3 + cc4 * q4));
  long double lon = l0 + kGKRho * w.imag();
  if (lon > 360) lon -= 360;
  if (lon < 0) lon += 360;
  longitude = double(lon);
}

void TGaussKrueger::TransformGKToStrip(double centralMeridian, double northing, double easting, double& newEasting,
                                       double& newNorthing) const {
  // Northing comes before easting in this parameter list, unlike in the other methods. The value
  // kGKNearestStrip is no multiple of 3, so it never matches here and the point is converted into
  // its nearest strip.
  if (3 * std::trunc(easting / 1000000) == centralMeridian) {
    newEasting = easting;
    newNorthing = northing;
    return;
  }
  double lat, lon;
  GKToGeographic(easting, northing, lat, lon);
  GeographicToGK(lat, lon, centralMeridian, newEasting, newNorthing);
}

String TK25Number(double easting, double northing) {
  // Map sheets are numbered on the Bessel ellipsoid; the conversion's own
  // converter leaves every other caller's ellipsoid as it is.
  const TGaussKrueger bessel(1);
  double lat, lon;
  bessel.GKToGeographic(easting, northing, lat, lon);
  const long long b = static_cast<long long>(std::trunc(lat));
  const long long bm = static_cast<long long>(std::trunc((lat - double(b)) * 60));
  const long long l = static_cast<long long>(std::trunc(lon));
  const long long lm = static_cast<long long>(std::trunc((lon - double(l)) * 60));
  // A sheet spans 6 minutes of latitude and 10 of longitude, with rows counted southwards. For
  // 52°30' N, 13°20' E the row is 40 - 5 - 1 = 34 and the column 78 + 2 - 34 = 46, giving 3446.
  const long long row = 10 * (56 - b) - bm / 6 - 1;
  const long long column = 6 * l + lm / 10 - 34;
  return Ext_Str::IntToStrZeroPad(100 * row + column, 4);
}

String TK25FromGK(double easting, double northing) {
  // The easting is tested with its strip digit, so the limits cut strip 2 in the west and strip 5
  // in the east, each 114,070 from its central meridian.
  if (easting < 2385930 || easting > 5614070 || northing < 5207809 || northing > 6208935) return String();
  return TK25Number(easting, northing);
}

}  // namespace stavix
