/*
 * Checks the conversion between geographic and Gauss-Krueger coordinates and the sheet numbers
 * derived from them. Results are held against fixed values, against the way back, against a
 * single-threaded run and against PROJ's cs2cs program. A converter carries its ellipsoid itself,
 * so tests with different ellipsoids need not follow any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../Cs2csRunner.h"
#include "model/TS_GaussKrueger.h"

using namespace stavix;
using testsupport::RunCs2cs;

namespace {

// The divisions need a floating-point operand; 31 / 60 in integers would be 0.
constexpr double kBerlinLat = 52 + 31.0 / 60, kBerlinLon = 13 + 24.0 / 60;

TEST(GaussKruegerTest, BerlinOnBesselRoundTripAndSheet) {
  const TGaussKrueger gk;
  double e, n;
  gk.GeographicToGK(kBerlinLat, kBerlinLon, kGKNearestStrip, e, n);
  // The easting starts with the strip number: 13.4 / 3 rounds to 4, whose central meridian is 12
  // degrees. The remaining 595024 less the offset of 500000 puts the point about 95 km east of it.
  EXPECT_NEAR(e, 4595024.30, 0.01);
  EXPECT_NEAR(n, 5821156.07, 0.01);
  double lat, lon;
  gk.GKToGeographic(e, n, lat, lon);
  // a millimetre is about 1e-8 degrees
  EXPECT_NEAR(lat, kBerlinLat, 1e-8);
  // A degree of longitude shrinks with the cosine of the latitude, so the same distance on the
  // ground allows a larger angle. The constant converts degrees to radians.
  EXPECT_NEAR(lon, kBerlinLon, 1e-8 / std::cos(kBerlinLat / 57.29577951308215));
  EXPECT_EQ(TK25Number(e, n), u"3446");
  EXPECT_EQ(TK25FromGK(e, n), u"3446");
}

TEST(GaussKruegerTest, NearestStripAndExplicitCentralMeridian) {
  const TGaussKrueger gk;
  // Nearest strip means the longitude divided by 3 and rounded: 10.6 gives 3.53 and strip 4, 10.4
  // gives 3.47 and strip 3. A given central meridian overrides this.
  struct Case {
    double lon, centralMeridian;
    int strip;
  } cases[] = {
      {10.6, kGKNearestStrip, 4}, {10.4, kGKNearestStrip, 3}, {10.4, 12, 4},
      {7.5, kGKNearestStrip, 2},  // 7.5 / 3 = 2.5: halves round to even
      {13.5, kGKNearestStrip, 4}, // 4.5 rounds to 4
      {10.6, 9, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lon);
    double e, n;
    gk.GeographicToGK(50, c.lon, c.centralMeridian, e, n);
    EXPECT_EQ(int(e / 1000000), c.strip);
    // the point lies east of the central meridian exactly when its easting is beyond the strip's 500 km
    EXPECT_EQ(e - c.strip * 1000000.0 > 500000, c.lon > 3 * c.strip);
  }
}

TEST(GaussKruegerTest, TransformIntoAnotherStrip) {
  const TGaussKrueger gk;
  double e4, n4, e3, n3;
  gk.GeographicToGK(51, 10.6, 12, e4, n4);
  gk.GeographicToGK(51, 10.6, 9, e3, n3);
  double e, n;
  // The northing goes in before the easting, but the results come back easting first.
  gk.TransformGKToStrip(9, n4, e4, e, n);
  EXPECT_NEAR(e, e3, 0.001);
  EXPECT_NEAR(n, n3, 0.001);
  // already in the requested strip: unchanged
  gk.TransformGKToStrip(12, n4, e4, e, n);
  EXPECT_EQ(e, e4);
  EXPECT_EQ(n, n4);
}

TEST(GaussKruegerTest, TK25Bounds) {
  // The points lie in pairs one metre apart on either side of each limit. Eastings from 2385930 to
  // 5614070 and northings from 5207809 to 6208935 have a sheet; outside them the text is empty.
  struct Case {
    double e, n;
    bool inside;
  } cases[] = {
      {5614071, 5821156, false}, {4595024, 5207808, false}, {2385929, 5821156, false},
      {4595024, 6208936, false}, {5614070, 5821156, true},  {4595024, 5207809, true},
      {2385930, 6208935, true},  {4595024, 6208935, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.e) + " " + std::to_string(c.n));
    EXPECT_EQ(TK25FromGK(c.e, c.n).empty(), !c.inside);
    if (c.inside) { EXPECT_EQ(TK25FromGK(c.e, c.n), TK25Number(c.e, c.n)); }
  }
}

TEST(GaussKruegerTest, EllipsoidSelection) {
  TGaussKrueger gk(2);
  EXPECT_EQ(gk.SemiMajorAxis(), 6378245.0L);
  // The L suffix matters, since the comparison is exact and 298.35 as a double is a different
  // number.
  EXPECT_EQ(gk.Flattening(), 1 / 298.35L);
  gk.SetEllipsoid(7);  // unknown: the ellipsoid stays
  EXPECT_EQ(gk.SemiMajorAxis(), 6378245.0L);
  gk.SetEllipsoid(1);
  EXPECT_EQ(gk.SemiMajorAxis(), 6377397.155L);
  // a sheet number is always computed on Bessel, whatever another converter uses
  const TGaussKrueger krassowsky(2);
  double e, n;
  krassowsky.GeographicToGK(kBerlinLat, kBerlinLon, kGKNearestStrip, e, n);
  const String before = TK25Number(4595024.30, 5821156.07);
  double lat, lon;
  krassowsky.GKToGeographic(e, n, lat, lon);
  EXPECT_NEAR(lat, kBerlinLat, 1e-8);
  EXPECT_EQ(before, u"3446");
}

TEST(GaussKruegerTest, ConcurrentConversionsWithDifferentEllipsoids) {
  struct Job {
    int ellipsoid;
    double lat, lon;
    double e = 0, n = 0, lat2 = 0, lon2 = 0;
    String sheet;
  };
  auto run = [](Job& j) {
    const TGaussKrueger gk(j.ellipsoid);
    for (int i = 0; i < 2000; ++i) {
      gk.GeographicToGK(j.lat, j.lon, kGKNearestStrip, j.e, j.n);
      gk.GKToGeographic(j.e, j.n, j.lat2, j.lon2);
      j.sheet = TK25Number(j.e, j.n);
    }
  };
  std::vector<Job> sequential, parallel;
  // Neighbouring jobs alternate between ellipsoids 1 and 2, so state shared between converters
  // would show up as a wrong result in the parallel run.
  for (int t = 0; t < 8; ++t) sequential.push_back(Job{1 + t % 2, 48 + t * 0.7, 7 + t * 1.1, 0, 0, 0, 0, {}});
  parallel = sequential;
  for (Job& j : sequential) run(j);
  std::vector<std::thread> threads;
  // Each thread writes to its own job. The vector is not resized while they run, which keeps the
  // references valid, and the results are read after all threads have joined.
  for (Job& j : parallel) threads.emplace_back([&run, &j] { run(j); });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < sequential.size(); ++i) {
    EXPECT_EQ(parallel[i].e, sequential[i].e);
    EXPECT_EQ(parallel[i].n, sequential[i].n);
    EXPECT_EQ(parallel[i].lat2, sequential[i].lat2);
    EXPECT_EQ(parallel[i].lon2, sequential[i].lon2);
    EXPECT_EQ(parallel[i].sheet, sequential[i].sheet);
  }
}


TEST(GaussKruegerTest, BesselStripsAgreeWithProj) {
  struct Case {
    double lat, lon;
    int strip;
  } cases[] = {
      {52 + 31.0 / 60, 13.4, 4}, {47.5, 7.6, 3},  {54.3, 10.1, 3}, {50.9, 6.1, 2},
      {48.1, 11.6, 4},           {53.6, 14.4, 5}, {51.0, 10.49, 3}, {51.0, 10.51, 4},
  };
  const TGaussKrueger gk;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.lon));
    const int cm = 3 * c.strip;
    std::ostringstream input;
    // 17 significant digits carry a double through text without loss.
    input.precision(17);
    input << c.lon << ' ' << c.lat << '\n';
    // The false easting includes the strip number, 4500000 for strip 4, so the output can be
    // compared directly. Longitude is written before latitude, as cs2cs expects here.
    const std::string out =
        RunCs2cs({"-f", "%.6f", "+proj=longlat", "+ellps=bessel", "+to", "+proj=tmerc", "+lat_0=0",
                  "+lon_0=" + std::to_string(cm), "+k=1", "+x_0=" + std::to_string(c.strip * 1000000 + 500000),
                  "+y_0=0", "+ellps=bessel", "+units=m"},
                 input.str());
    // Without the program there is nothing to compare with, so the test is skipped and does not
    // fail.
    if (out.empty()) GTEST_SKIP() << "cs2cs (package proj-bin) is not installed";
    double pe = 0, pn = 0;
    std::istringstream(out) >> pe >> pn;
    double e, n;
    gk.GeographicToGK(c.lat, c.lon, kGKNearestStrip, e, n);
    EXPECT_NEAR(e, pe, 0.002);
    EXPECT_NEAR(n, pn, 0.002);
  }
}

}  // namespace
