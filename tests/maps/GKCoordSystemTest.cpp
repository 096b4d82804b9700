// Coordinate systems of the GIS kit: look-up by EPSG code and by ".PRJ"
// files, conversions against values taken from gdaltransform.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/StavixTypes.h"
#include "maps/GK_CoordSystem.h"
#include "GKTestSupport.h"

namespace stavix::gk {
namespace {

using test::GkTempDir;

struct ConvCase {
  int32_t from, to;
  double x, y, z;
  double ex, ey, ez;
  double tol;
};

// Expected values from `gdaltransform -s_srs EPSG:<from> -t_srs EPSG:<to>`
// (GDAL 3.6, PROJ 9.1), easting / longitude first.
const ConvCase kCases[] = {
    {31467, 4326, 3500000, 5800000, 0, 8.99893645469521, 52.33339289477, 0, 1e-6},
    {31467, 25832, 3500000, 5800000, 100, 499927.530675858, 5798120.17423505, 100, 1e-3},
    {4326, 3857, 9, 52, 0, 1001875.41713946, 6800125.45439731, 0, 1e-3},
    {31467, 4314, 3500000, 5800000, 0, 9, 52.3348020107574, 0, 1e-6},
};

TEST(GKCoordSystem, ConversionsAgreeWithGdaltransform) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    GkCoordSystem a = GkCSByEPSG(c.from), b = GkCSByEPSG(c.to);
    ASSERT_EQ(a.EPSG(), c.from);
    ASSERT_FALSE(a.IsUnknown());
    double x = c.x, y = c.y, z = c.z;
    ASSERT_TRUE(GkConvertPoint(a, b, x, y, &z));
    EXPECT_NEAR(x, c.ex, c.tol);
    EXPECT_NEAR(y, c.ey, c.tol);
    EXPECT_NEAR(z, c.ez, 1e-3);
  }
}

TEST(GKCoordSystem, GeographicOfAndWGS84) {
  GkCoordSystem gk3 = GkCSByEPSG(31467);
  EXPECT_FALSE(gk3.IsGeographic());
  EXPECT_NE(ToUtf8(gk3.Name()).find("Gauss"), std::string::npos);
  GkCoordSystem geo = GkGeographicOf(gk3);
  EXPECT_EQ(geo.EPSG(), 4314);  // DHDN
  EXPECT_TRUE(geo.IsGeographic());
  EXPECT_EQ(GkWGS84().EPSG(), 4326);
  // The area of use of zone 3 lies around 9 degrees east.
  const GkExtent& v = gk3.ValidityExtentLonLat();
  ASSERT_FALSE(v.IsEmpty());
  EXPECT_TRUE(v.Contains(9, 52));
  EXPECT_FALSE(v.Contains(13, 52));
}

TEST(GKCoordSystem, UnknownCodesConvertNothing) {
  for (int32_t code : {0, -5, 999001}) {
    SCOPED_TRACE(code);
    GkCoordSystem cs = GkCSByEPSG(code);
    EXPECT_TRUE(cs.IsUnknown());
    EXPECT_EQ(cs.EPSG(), 0);
    double x = 3500000, y = 5800000;
    EXPECT_FALSE(GkConvertPoint(cs, GkWGS84(), x, y));
    EXPECT_FALSE(GkConvertPoint(GkWGS84(), cs, x, y));
    EXPECT_EQ(x, 3500000);
    EXPECT_EQ(y, 5800000);
  }
}

// A code the library does not know is found in a ".PRJ" file of the
// configuration folder (first match by name); other files are ignored.
TEST(GKCoordSystem, CodeKnownOnlyFromPrjFile) {
  GkTempDir dir;
  // The library's definition of zone 3 under a code of our own.
  std::string own =
      "PROJCS[\"Own zone\",GEOGCS[\"DHDN\",DATUM[\"Deutsches_Hauptdreiecksnetz\",SPHEROID[\"Bessel 1841\","
      "6377397.155,299.1528128],TOWGS84[598.1,73.7,418.2,0.202,0.045,-2.455,6.7]],PRIMEM[\"Greenwich\",0],"
      "UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
      "PARAMETER[\"central_meridian\",9],PARAMETER[\"scale_factor\",1],PARAMETER[\"false_easting\",3500000],"
      "PARAMETER[\"false_northing\",0],UNIT[\"metre\",1],AUTHORITY[\"EPSG\",\"999001\"]]";
  std::ofstream(dir.Path() / "a-other.prj") << "no definition at all";
  std::ofstream(dir.Path() / "b-own.PRJ") << own << "\n";
  std::ofstream(dir.Path() / "c-own.txt") << own;
  std::filesystem::create_directory(dir.Path() / "sub");
  GkCoordSystem cs = GkCSByEPSG(999001, dir.Path());
  ASSERT_FALSE(cs.IsUnknown());
  EXPECT_EQ(cs.EPSG(), 999001);
  EXPECT_EQ(ToUtf8(cs.Name()), "Own zone");
  double x = 3500000, y = 5800000;
  ASSERT_TRUE(GkConvertPoint(cs, GkWGS84(), x, y));
  // gdaltransform -s_srs <the file> -t_srs EPSG:4326 (the file's TOWGS84
  // parameters, not the library's transformation of EPSG 31467).
  EXPECT_NEAR(x, 8.99893963508046, 1e-6);
  EXPECT_NEAR(y, 52.3333877919173, 1e-6);
  // Without the folder, or with another code, nothing is found.
  EXPECT_TRUE(GkCSByEPSG(999001).IsUnknown());
  EXPECT_TRUE(GkCSByEPSG(999002, dir.Path()).IsUnknown());
  // Only the top folder is searched.
  GkTempDir nested;
  std::filesystem::create_directory(nested.Path() / "sub");
  std::ofstream(nested.Path() / "sub" / "own.prj") << own;
  EXPECT_TRUE(GkCSByEPSG(999001, nested.Path()).IsUnknown());
}

// Conversions run on several threads at once (each keeps its own
// transformation).
TEST(GKCoordSystem, ParallelConversions) {
  GkCoordSystem a = GkCSByEPSG(31467), b = GkWGS84();
  std::vector<std::thread> threads;
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        double x = 3500000, y = 5800000;
        if (!GkConvertPoint(a, b, x, y) || std::fabs(x - 8.99893645469521) > 1e-6) ++bad[size_t(t)];
      }
    });
  for (auto& th : threads) th.join();
  for (int b2 : bad) EXPECT_EQ(b2, 0);
}

}  // namespace
}  // namespace stavix::gk
