// Vector and raster layers of the GIS kit: files written through the kit and
// read back by OGR's own tools, the allowed drivers, refused names, export by
// format code, raster values and the geometry helpers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_Export.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_RasterLayer.h"
#include "maps/GK_Topology.h"
#include "maps/GK_VectorLayer.h"
#include "GKTestSupport.h"

namespace stavix::gk {
namespace {

using test::GkTempDir;
using test::ReadFeaturesWithOgr;
using test::RunGdalTool;

// Three boreholes in EPSG 31467 with a name and a depth.
std::unique_ptr<GkVectorLayer> PointLayer() {
  auto lp = std::make_unique<GkVectorLayer>();
  GkVectorLayer& l = *lp;
  l.SetName(u"Boreholes");
  l.SetCS(GkCSByEPSG(31467));
  l.AddField(u"NAME", GkFieldType::String, 20, 0);
  l.AddField(u"DEPTH", GkFieldType::Float, 10, 2);
  struct P { double x, y; const char16_t* name; double depth; };
  // The points serve later checks: B1 has the smallest x and B2 the largest y, so the extent mixes
  // values of two shapes, and the "ö" in the third name shows whether text survives each file
  // format.
  for (const P& p : {P{3500000, 5800000, u"B1", 12.5}, P{3500100, 5800200, u"B2", 7.25},
                     P{3500300, 5800050, u"Bö3", 30}}) {
    // The layer owns the new shape; the reference is just used to fill it in place.
    GkShape& s = l.CreateShape(GkShapeKind::Point);
    s.AddPart();
    s.AddPoint({p.x, p.y, 0});
    s.SetField(u"NAME", Variant::FromString(p.name));
    s.SetField(u"DEPTH", Variant::FromDouble(p.depth));
  }
  l.RecalcExtent();
  return lp;
}

// One square of 10 x 10 as a single ring. The four corners are given without repeating the first;
// the closing point appears when the ring is written out, as PolygonsToShapeFile shows.
std::unique_ptr<GkVectorLayer> PolygonLayer() {
  auto lp = std::make_unique<GkVectorLayer>();
  GkVectorLayer& l = *lp;
  l.SetName(u"Areas");
  l.SetCS(GkCSByEPSG(31467));
  l.AddField(u"INVID", GkFieldType::String, 16, 0);
  GkShape& s = l.CreateShape(GkShapeKind::Polygon);
  s.AddPart();
  // The first corner spells out std::pair because the bare braces after it give the compiler no
  // type to deduce. The corners run counter-clockwise.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}}) s.AddPoint({x, y, 0});
  s.SetField(u"INVID", Variant::FromString(u"A1"));
  l.RecalcExtent();
  return lp;
}

// Field names are matched without regard to case, for look-up as well as for the duplicate check,
// so "Name" collides with the existing "NAME".
TEST(GKVectorLayer, FieldsAndShapes) {
  auto lp = PointLayer();
  GkVectorLayer& l = *lp;
  EXPECT_EQ(l.FindField(u"name"), 0);
  EXPECT_EQ(l.FindField(u"MISSING"), -1);
  EXPECT_THROW(l.AddField(u"Name", GkFieldType::String, 5, 0), GkError);
  // Renaming keeps the field's index and the values already stored: the first shape still answers
  // 12.5 under the new name, and index 1 still addresses the field for the deletion below.
  l.RenameField(1, u"TIEFE");
  EXPECT_EQ(l.FindField(u"DEPTH"), -1);
  EXPECT_DOUBLE_EQ(l.Shapes()[0]->GetField(u"TIEFE").AsDouble(), 12.5);
  l.DeleteField(1);
  EXPECT_FALSE(l.HasField(u"TIEFE"));
  EXPECT_TRUE(l.HasPoints());
  EXPECT_FALSE(l.HasLines());
  EXPECT_FALSE(l.HasPolygons());
  EXPECT_EQ(l.Extent().XMin, 3500000);
  EXPECT_EQ(l.Extent().YMax, 5800200);
  // Shape ids count from 1 here while Shapes() is indexed from 0, so id 2 is the second borehole.
  EXPECT_EQ(l.ShapeByUid(2)->GetField(u"NAME").AsString(), u"B2");
  // Setting a value never creates a field; an unknown name throws.
  EXPECT_THROW(l.Shapes()[0]->SetField(u"NONE", Variant(1)), GkError);
}

// The square spans x 0 to 10 and the line stands at x = 20, which leaves a gap where neither may
// be hit. The line is added after the layer's extent was computed and must be found all the same.
TEST(GKVectorLayer, LocateAndCentroid) {
  auto lp = PolygonLayer();
  GkVectorLayer& l = *lp;
  GkShape& line = l.CreateShape(GkShapeKind::Arc);
  line.AddPart();
  line.AddPoint({20, 0, 0});
  line.AddPoint({20, 10, 0});
  // The point is 5 away from every edge, far beyond the tolerance of 0.1, so the hit has to come
  // from the interior test and not from the outline.
  EXPECT_EQ(l.LocateShape(5, 5, 0.1), l.Shapes()[0].get());   // inside the polygon
  EXPECT_EQ(l.LocateShape(20.5, 5, 1), &line);                // near the line
  // Both the square's edge and the line are 5 away, more than the tolerance of 1, and the answer
  // is a null pointer.
  EXPECT_EQ(l.LocateShape(15, 5, 1), nullptr);
  GkPoint c = l.Shapes()[0]->Centroid();
  EXPECT_DOUBLE_EQ(c.X, 5);
  EXPECT_DOUBLE_EQ(c.Y, 5);
  EXPECT_DOUBLE_EQ(GkArea(GkShapeKind::Polygon, l.Shapes()[0]->Parts()), 100);
  EXPECT_TRUE(GkIsValid(GkShapeKind::Polygon, l.Shapes()[0]->Parts()));
  // Two points enclose no area, so they make no polygon.
  EXPECT_FALSE(GkIsValid(GkShapeKind::Polygon, {{{0, 0, 0}, {1, 1, 0}}}));
  // A bow-tie is no valid polygon.
  EXPECT_FALSE(GkIsValid(GkShapeKind::Polygon, {{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}}));
  // The box covers y -1 to 1 while the line runs up to y = 10: a shape counts as soon as it
  // overlaps the box and need not lie inside it. The square ends at x = 10, left of the box.
  EXPECT_EQ(l.ShapesInExtent({15, -1, 25, 1}).size(), 1u);
}

// Reading accepts both CRLF and a bare LF and drops lines without "=". Saving joins with CRLF,
// adds none at the end and keeps the order of the entries. A key set again in another case
// replaces the value but keeps its first spelling.
TEST(GKVectorLayer, ParamsTextRoundTrip) {
  GkVectorLayer l;
  l.LoadParamsFromText(u"Marker.Style=Circle\r\nno line\r\n\r\nMarker.Size=-8\nLine.Width=-5");
  EXPECT_EQ(l.Param(u"marker.size"), u"-8");
  l.SetParam(u"MARKER.SIZE", u"4");
  EXPECT_EQ(l.SaveParamsToText(), u"Marker.Style=Circle\r\nMarker.Size=4\r\nLine.Width=-5");
}

// The kit writes each vector format; OGR reads the features back with their
// fields and coordinates; the kit opens its own file again.
TEST(GKFileLayer, WriteAndReadBack) {
  GkTempDir dir;
  auto srcp = PointLayer();
  GkVectorLayer& src = *srcp;
  for (const char* name : {"points.shp", "points.geojson", "points.gml", "points.mif", "points.csv"}) {
    SCOPED_TRACE(name);
    String file = dir.File(name);
    GkWriteVectorFile(src, file);
    const bool csv = std::string(name) == "points.csv";
    auto rows = ReadFeaturesWithOgr(ToUtf8(file));
    // The first row holds the column names, so three features give four rows.
    ASSERT_EQ(rows.size(), 4u);
    // Column 0 is the geometry as WKT; CSV has no geometry, so there the x value comes first.
    EXPECT_EQ(rows[1][0], csv ? "3500000" : "POINT (3500000 5800000)");
    std::string all;
    // The bar closes each cell, so a search for "B2|" matches the end of a cell and not the start
    // of a longer text.
    for (auto& r : rows)
      for (auto& c : r) all += c + "|";
    EXPECT_NE(all.find("B2|"), std::string::npos);
    EXPECT_NE(all.find("Bö3|"), std::string::npos);
    EXPECT_NE(all.find("7.25"), std::string::npos);
    auto back = GkOpenFileLayer(file, u"again");
    ASSERT_TRUE(back->IsVector());
    // static_cast checks nothing at run time; the assertion on IsVector() above is what makes it
    // valid.
    auto& v = static_cast<GkVectorLayer&>(*back);
    ASSERT_EQ(v.ShapeCount(), 3u);
    EXPECT_EQ(v.Shapes()[2]->GetField(u"NAME").AsString(), u"Bö3");
    EXPECT_DOUBLE_EQ(v.Shapes()[0]->GetField(u"DEPTH").AsDouble(), 12.5);
    EXPECT_DOUBLE_EQ(v.Shapes()[1]->Parts()[0][0].Y, 5800200);
    // CSV holds no system; MapInfo keeps the definition but not its code.
    if (std::string(name) == "points.mif") EXPECT_FALSE(v.CS().IsUnknown());
    else EXPECT_EQ(v.CS().EPSG(), csv ? 0 : 31467);
    // The layer's name is the one passed on opening, not the one stored in or derived from the
    // file.
    EXPECT_EQ(v.Name(), u"again");
  }
  // A failed write leaves nothing under the target's name.
  EXPECT_THROW(GkWriteVectorFile(src, dir.File("points.xyz")), GkError);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "points.xyz"));
}

// CSV fixtures with coordinate columns open as point layers.
TEST(GKFileLayer, CsvWithCoordinateColumns) {
  GkTempDir dir;
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before the file is opened below.
  std::ofstream(dir.Path() / "wells.csv") << "NAME,XCOORD,YCOORD\nW1,3500000,5800000\nW2,3500010.5,5800020\n";
  auto l = GkOpenFileLayer(dir.File("wells.csv"), u"wells");
  auto& v = static_cast<GkVectorLayer&>(*l);
  ASSERT_EQ(v.ShapeCount(), 2u);
  EXPECT_EQ(v.Shapes()[1]->Kind(), GkShapeKind::Point);
  EXPECT_DOUBLE_EQ(v.Shapes()[1]->Parts()[0][0].X, 3500010.5);
  EXPECT_EQ(v.Shapes()[1]->GetField(u"NAME").AsString(), u"W2");
}

TEST(GKFileLayer, DxfLines) {
  GkTempDir dir;
  // This layer has neither fields nor a coordinate system; writing must cope with both.
  GkVectorLayer l;
  GkShape& s = l.CreateShape(GkShapeKind::Arc);
  s.AddPart();
  s.AddPoint({1, 2, 0});
  s.AddPoint({3, 4, 0});
  GkWriteVectorFile(l, dir.File("lines.dxf"));
  auto back = GkOpenFileLayer(dir.File("lines.dxf"), u"dxf");
  auto& v = static_cast<GkVectorLayer&>(*back);
  ASSERT_EQ(v.ShapeCount(), 1u);
  EXPECT_EQ(v.Shapes()[0]->Kind(), GkShapeKind::Arc);
  EXPECT_DOUBLE_EQ(v.Shapes()[0]->Parts()[0][1].Y, 4);
}

TEST(GKFileLayer, RefusedNamesAndKinds) {
  GkTempDir dir;
  // These files exist, so their refusal cannot be put down to a missing file. The third has an
  // accepted ending but content that is no shape file.
  std::ofstream(dir.Path() / "x.ecw") << "no";
  std::ofstream(dir.Path() / "x.mdb") << "no";
  std::ofstream(dir.Path() / "broken.shp") << "no shape file";
  struct Case { String name; };
  // First come names that are no local files: virtual paths in either case, URLs, connection
  // strings and the empty name. The local files with a refused ending, no file behind them or
  // unreadable content follow.
  for (const String& name :
       {String(u"/vsicurl/http://example.invalid/a.shp"), String(u"/VSIZIP/a.zip/a.shp"),
        String(u"http://example.invalid/a.shp"), String(u"WMS:http://x"), String(u"PG:dbname=x"), String(),
        dir.File("x.ecw"), dir.File("x.mdb"), dir.File("missing.shp"), dir.File("broken.shp")}) {
    SCOPED_TRACE(ToUtf8(name));
    EXPECT_THROW(GkOpenFileLayer(name, u"x"), GkError);
  }
  // A colon behind a slash is part of an ordinary file name; in "C:x.shp" below it follows a
  // leading letter and the name is refused.
  EXPECT_TRUE(GkIsLocalFileName(u"/data/maps/a:b.shp"));
  EXPECT_TRUE(GkIsLocalFileName(u"relative/a.shp"));
  EXPECT_FALSE(GkIsLocalFileName(u"C:x.shp"));
  for (const char16_t* ok : {u"a.SHP", u"a.dxf", u"a.jpg", u"a.tif", u"a.grd", u"a.img", u"a.csv", u"a.png",
                              u"a.kml", u"a.gml", u"a.mif", u"a.geojson"})
    EXPECT_TRUE(GkIsAllowedFile(ok)) << ToUtf8(ok);
  // The ending is taken from the last path element, so the ".shp" of a folder does not count.
  for (const char16_t* no : {u"a.ecw", u"a.mdb", u"a.sgf", u"a", u"dir.shp/a"}) EXPECT_FALSE(GkIsAllowedFile(no)) << ToUtf8(no);
}

// A GeoTIFF fixture: band values at map points agree with gdallocationinfo.
TEST(GKRasterLayer, BandValuesAtPoints) {
  GkTempDir dir;
  String tif = dir.File("grid.tif");
  // 4 x 2 pixels of 10 m from (1000, 2000) to (1040, 2020); band 2 = 10 x band 1.
  std::vector<float> b1 = {1, 2, 3, 4, 5, 6, 7, 8}, b2;
  for (float v : b1) b2.push_back(v * 10);
  // Values go row by row from the top left, one vector per band.
  GkRasterLayer::WriteGeoTIFF(tif, {1000, 2000, 1040, 2020}, 4, 2, {b1, b2}, 31467);
  // Column (1025 - 1000) / 10 = 2, and row (2020 - 2005) / 10 = 1 counted from the top, give index
  // 1 * 4 + 2 = 6, which holds 7 in band 1 and 70 in band 2.
  std::string info = RunGdalTool("gdallocationinfo", {"-valonly", "-geoloc", ToUtf8(tif), "1025", "2005"});
  EXPECT_EQ(info, "7\n70\n");
  auto l = GkOpenFileLayer(tif, u"grid");
  ASSERT_TRUE(l->IsRaster());
  auto& r = static_cast<GkRasterLayer&>(*l);
  EXPECT_EQ(r.BandCount(), 2);
  EXPECT_EQ(r.CS().EPSG(), 31467);
  EXPECT_DOUBLE_EQ(r.Extent().XMax, 1040);
  EXPECT_EQ(r.ValuesAt(1025, 2005), (std::vector<double>{7, 70}));
  // Bands count from 0 here: the top left pixel holds 1, and index 1 is the second band with 10.
  // Index 2 is past the end and yields an empty optional.
  EXPECT_EQ(r.BandValueAt(1001, 2019, 1), 10);
  EXPECT_FALSE(r.BandValueAt(1001, 2019, 2).has_value());
  EXPECT_TRUE(r.ValuesAt(999, 2005).empty());
  // The right edge is outside: (1040 - 1000) / 10 = 4, while the columns run from 0 to 3.
  EXPECT_TRUE(r.ValuesAt(1040, 2005).empty());
  // Placed somewhere else (a file placed by its layer's parameters).
  r.PlaceAt({0, 0, 4, 2});
  // After the move a pixel measures 1 x 1, so the point falls in column 3 of the lower row, index
  // 7, value 8. The pixel values stay as they were.
  EXPECT_EQ(r.BandValueAt(3.5, 0.5, 0), 8);
}

// Export by format code: every written file is read back by OGR; the
// GeoJSON also by a JSON parser.
TEST(GKExport, FormatCodes) {
  GkTempDir dir;
  auto ptsp = PointLayer();
  GkVectorLayer& pts = *ptsp;
  struct Case { int32_t code; const char* file; int32_t filter; };
  for (const Case& c : {Case{1105, "e.kml", 8526}, Case{1152, "e.shp", 5756}, Case{1153, "e.gml", 8520},
                        Case{1154, "e.mif", 8523}, Case{1156, "e.json", 5003}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(GkExportFilterMessage(c.code), c.filter);
    ASSERT_TRUE(GkExportLayer(pts, c.code, dir.File(c.file)));
    auto rows = ReadFeaturesWithOgr((dir.Path() / c.file).string());
    ASSERT_EQ(rows.size(), 4u);
    std::string all;
    for (auto& r : rows)
      for (auto& cell : r) all += cell + "|";
    EXPECT_NE(all.find("B1|"), std::string::npos);
    // The layer is converted to longitude and latitude for KML; comparing the leading digits
    // leaves room for rounding in the last ones.
    if (c.code == 1105) EXPECT_NE(rows[1][0].find("POINT (8.998936"), std::string::npos) << rows[1][0];  // KML is WGS 84
    else EXPECT_EQ(rows[1][0], "POINT (3500000 5800000)");
  }
  std::ifstream in(dir.Path() / "e.json");
  auto json = nlohmann::json::parse(in);
  ASSERT_EQ(json["features"].size(), 3u);
  EXPECT_EQ(json["features"][2]["properties"]["NAME"], "Bö3");
  EXPECT_EQ(json["features"][1]["geometry"]["coordinates"][1], 5800200);

  // Unknown codes and empty names answer false and write nothing.
  EXPECT_EQ(GkExportFilterMessage(9999), 0);
  EXPECT_FALSE(GkExportLayer(pts, 9999, dir.File("e.xyz")));
  // An empty name is answered with false, whereas a virtual path or an ending that does not fit
  // the format code throws; callers have to handle both.
  EXPECT_FALSE(GkExportLayer(pts, 1152, u""));
  EXPECT_THROW(GkExportLayer(pts, 1152, u"/vsimem/e.shp"), GkError);
  EXPECT_THROW(GkExportLayer(pts, 1152, dir.File("wrong.json")), GkError);

  // TIFF: a raster layer is written as GeoTIFF; a vector source writes nothing.
  String tif = dir.File("src.tif");
  GkRasterLayer::WriteGeoTIFF(tif, {0, 0, 2, 1}, 2, 1, {{4, 5}}, 25832);
  auto raster = GkOpenFileLayer(tif, u"r");
  ASSERT_TRUE(GkExportLayer(*raster, 1145, dir.File("out.tif")));
  // Each pixel is 1 wide, so x = 1.5 lies in the second one, with value 5.
  EXPECT_EQ(RunGdalTool("gdallocationinfo", {"-valonly", "-geoloc", (dir.Path() / "out.tif").string(), "1.5", "0.5"}),
            "5\n");
  // The call answers true although no file is written, so true alone does not prove that the
  // target exists.
  EXPECT_TRUE(GkExportLayer(pts, 1145, dir.File("none.tif")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "none.tif"));
}

TEST(GKExport, PolygonsToShapeFile) {
  GkTempDir dir;
  // The temporary layer lives until the end of the full expression and thus outlasts the export.
  ASSERT_TRUE(GkExportLayer(*PolygonLayer(), 1152, dir.File("areas.shp")));
  auto rows = ReadFeaturesWithOgr((dir.Path() / "areas.shp").string());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], "POLYGON ((0 0,0 10,10 10,10 0,0 0))");  // shape files turn outer rings clockwise
  EXPECT_EQ(rows[1][1], "A1");
}

}  // namespace
}  // namespace stavix::gk
