// The format converter: coordinate conversions against fixed values from
// gdaltransform, layers from tables, GIS files into tables, values at a
// point, DXF to shape files and the export by format code, each export read
// back through OGR (and the GeoJSON through a JSON parser).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "MapsTestSupport.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_RasterLayer.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISConverter.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "maps/TS_SectionTIN.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards.
class EGISConverter : public ::testing::Test {
 protected:
  // The folder's name holds the process id and the test's name, so tests running side by side do
  // not share files. Removing it first clears what a broken-off run with the same id may have
  // left.
  void SetUp() override {
    mapstest::EnsureMapClasses();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("stavix_egisconv_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  String File(const std::string& name) const { return FromUtf8((dir_ / name).string()); }

  // A table with the given fields (name, type letter, length, decimals).
  static StavixPtr<TSClass_Table> Table(const std::vector<std::tuple<const char16_t*, const char16_t*, int, int>>& f) {
    // The order of the list fixes the column numbers that Row and the checks use.
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    for (const auto& [name, type, len, dec] : f) t->FieldDefs()->AddField(name, type, len, dec);
    return t;
  }
  // Appends one record and fills it from column 0 onwards with texts. The list may be shorter than
  // the field list but must not be longer.
  static void Row(TSClass_Table& t, const std::vector<String>& values) {
    TSClass_Record* r = t.AppendRecord();
    for (size_t i = 0; i < values.size(); ++i) r->SetValue(int(i), values[i]);
  }

  // Two points in WGS 84 with a name and a depth.
  static std::unique_ptr<gk::GkVectorLayer> PointLayer() {
    auto layer = std::make_unique<gk::GkVectorLayer>();
    layer->SetName(u"Points");
    layer->SetCS(gk::GkCSByEPSG(4326));
    layer->AddField(u"NAME", gk::GkFieldType::String, 20, 0);
    layer->AddField(u"DEPTH", gk::GkFieldType::Float, 10, 2);
    // These numbers have an exact binary form, so values that went through a file can be compared
    // without a wide tolerance.
    const struct {
      const char16_t* name;
      double x, y, depth;
    } points[] = {{u"B1", 8.5, 52.25, 12.5}, {u"B2", 9.125, 52.75, 30}};
    for (const auto& p : points) {
      gk::GkShape& s = layer->CreateShape(gk::GkShapeKind::Point);
      s.AddPoint({p.x, p.y, 0});
      s.SetField(u"NAME", Variant::FromString(p.name));
      s.SetField(u"DEPTH", Variant::FromDouble(p.depth));
    }
    // The points were added shape by shape, so the extent is worked out again at the end: 8.5 to
    // 9.125 by 52.25 to 52.75.
    layer->RecalcExtent();
    return layer;
  }

  fs::path dir_;
};

// Opens a file that must hold vector data. The cast relies on that, and release moves the
// ownership from the base pointer to the returned one, so the layer keeps a single owner.
std::unique_ptr<gk::GkVectorLayer> OpenVector(const String& file) {
  std::unique_ptr<gk::GkLayer> l = gk::GkOpenFileLayer(file, u"read");
  EXPECT_TRUE(l->IsVector());
  return std::unique_ptr<gk::GkVectorLayer>(static_cast<gk::GkVectorLayer*>(l.release()));
}

// ---------------------------------------------------------------- coordinates

TEST_F(EGISConverter, CoordinatesAgreeWithGdaltransform) {
  TEGISFormatConverter c;
  // The tolerance is in units of the target system: 1e-6 for degrees, 1e-3 for metres. It is 0
  // where nothing is converted, because the input must then come back unchanged.
  struct Case {
    int32_t from, to;
    double x, y, ex, ey, tolerance;
  } cases[] = {
      {31467, 4326, 3500000, 5800000, 8.99893645469521, 52.33339289477, 1e-6},
      {4326, 31467, 8.99893645469521, 52.33339289477, 3500000, 5800000, 1e-3},
      {25832, 31467, 500000, 5700000, 3500073.84621625, 5701840.70191886, 1e-3},
      {31467, 31467, 3500000, 5800000, 3500000, 5800000, 1e-9},
      // an unknown code converts nothing
      {999999, 4326, 3500000, 5800000, 3500000, 5800000, 0},
      {31467, 0, 3500000, 5800000, 3500000, 5800000, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.from << " -> " << k.to);
    // The start value -1 shows whether the outputs were written: even with an unknown code the
    // input has to be copied into them.
    double x = -1, y = -1;
    c.CoordConvert2D(k.from, k.to, k.x, k.y, x, y);
    EXPECT_NEAR(x, k.ex, k.tolerance);
    EXPECT_NEAR(y, k.ey, k.tolerance);
    double z = -1;
    // At height 0 the 3D conversion must agree with the 2D one in x and y; the resulting height is
    // not compared.
    c.CoordConvert3D(k.from, k.to, k.x, k.y, 0, x, y, z);
    EXPECT_NEAR(x, k.ex, k.tolerance);
    EXPECT_NEAR(y, k.ey, k.tolerance);
  }
  double x = 0, y = 0;
  // The free function must give the same result without a converter object.
  CoordConvert2DByEPSG(31467, 4326, 3500000, 5800000, x, y);
  EXPECT_NEAR(x, 8.99893645469521, 1e-6);
  EXPECT_NEAR(y, 52.33339289477, 1e-6);
}

TEST_F(EGISConverter, SystemCoordinatesToGeographicAndWGS84) {
  TEGISFormatConverter c;
  double x = -1, y = -1;
  // The target comes first and the EPSG code of the source last, the other way round from
  // CoordConvert2D.
  c.Coord2SystemCoord(DSC_WGS84, 3500000, 5800000, x, y, 31467);
  EXPECT_NEAR(x, 8.99893645469521, 1e-6);
  EXPECT_NEAR(y, 52.33339289477, 1e-6);
  // the system's own geographic system (DHDN, EPSG 4314, by gdaltransform)
  c.Coord2SystemCoord(DCS_GeoCS, 3500000, 5800000, x, y, 31467);
  EXPECT_NEAR(x, 9, 1e-6);
  EXPECT_NEAR(y, 52.3348020107574, 1e-6);
  // EPSG 0 leaves the outputs unwritten
  x = -7, y = -8;
  double z = -9;
  // This differs from CoordConvert2D, which copies the input when it cannot convert. A caller has
  // to set the outputs beforehand or test the code.
  c.Coord2SystemCoord(DSC_WGS84, 3500000, 5800000, 10, x, y, z, 0);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -8);
  EXPECT_EQ(z, -9);
}

// The web map's conversion: longitude and latitude in WGS 84 from a
// location's own system, and a plain refusal for what cannot be converted.
TEST_F(EGISConverter, WebMapCoordinatesFromALocationsOwnSystem) {
  // The zeros in the refused rows are placeholders; the loop compares lon and lat just for the
  // rows that convert.
  struct Case {
    int32_t epsg;
    double x, y;
    bool converted;
    double lon, lat;
  } cases[] = {
      {31467, 3500000, 5800000, true, 8.99893645469521, 52.33339289477},
      // UTM zone 32 (cs2cs)
      {25832, 500000, 5800000, true, 9, 52.35029335},
      {4326, 9.5, 52.5, true, 9.5, 52.5},
      {0, 3500000, 5800000, false, 0, 0},
      {-1, 3500000, 5800000, false, 0, 0},
      {999999, 3500000, 5800000, false, 0, 0},
      // grid metres taken as degrees
      {4326, 3500000, 5800000, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.epsg << ": " << k.x << ", " << k.y);
    // The two marks differ from a possible default of 0, so a refusal that still wrote to the
    // outputs would be noticed.
    double lon = -7, lat = -8;
    EXPECT_EQ(CoordToWGS84ByEPSG(k.epsg, k.x, k.y, lon, lat), k.converted);
    if (k.converted) {
      // In latitude 1e-4 degrees is about 11 m, which suits the reference values given with fewer
      // digits.
      EXPECT_NEAR(lon, k.lon, 1e-4);
      EXPECT_NEAR(lat, k.lat, 1e-4);
    } else {
      EXPECT_EQ(lon, -7);
      EXPECT_EQ(lat, -8);
    }
  }
}

// ---------------------------------------------------------------- tables to layers

TEST_F(EGISConverter, PointsFromATable) {
  auto t = Table({{u"INVID", u"C", 16, 0}, {u"X", u"N", 12, 3}, {u"Y", u"N", 12, 3}, {u"EPSG", u"N", 6, 0}});
  Row(*t, {u"ABC123000000001A", u"3500000", u"5800000", u"31467"});
  Row(*t, {u"ABC123000000002A", u"10", u"20", u"1"});
  Row(*t, {u"ABC123000000003A", u"30", u"40", u"0"});
  TEGISFormatConverter c;
  std::vector<int32_t> transformed;
  // The callback gets the coordinates by reference and converts them in place, so what it leaves
  // in x and y becomes the point in the layer.
  c.OnShapeTransformCoordinate = [&](double& x, double& y, int32_t epsg) {
    transformed.push_back(epsg);
    c.CoordConvert2D(epsg, 4326, x, y, x, y);
  };
  std::vector<std::pair<String, int>> added;
  // This callback runs for each shape added, also for those left untransformed: three calls here
  // against one for the transformation.
  c.OnShapeAdded = [&](TSClass_Record& rec, gk::GkShape&, int inv) { added.emplace_back(rec.GetValue(0), inv); };
  gk::GkVectorLayer layer;
  layer.SetName(u"Boreholes");
  // The attribute fields are created first, from the table; AddPointsToLayer then adds one point
  // per record.
  c.CreateStructureFromTable(*t, layer);
  c.AddPointsToLayer(*t, layer, u"X", u"Y", u"EPSG", u"INVID", nullptr);
  ASSERT_EQ(layer.ShapeCount(), 3u);
  EXPECT_EQ(transformed, std::vector<int32_t>{31467});  // EPSG 1 and 0 are left alone
  const auto& first = layer.Shapes()[0]->Parts().at(0).at(0);
  EXPECT_NEAR(first.X, 8.99893645469521, 1e-6);
  EXPECT_NEAR(first.Y, 52.33339289477, 1e-6);
  // The second and third points keep their table values because the transformation was not called
  // for them.
  EXPECT_EQ(layer.Shapes()[1]->Parts().at(0).at(0).X, 10);
  EXPECT_EQ(layer.Shapes()[2]->Parts().at(0).at(0).Y, 40);
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[2], std::make_pair(String(u"ABC123000000003A"), 0));
  // the structure follows the table's fields
  ASSERT_EQ(layer.Fields().size(), 4u);
  EXPECT_EQ(layer.Fields()[0].Type, gk::GkFieldType::String);
  EXPECT_EQ(layer.Fields()[0].Width, 16);
}

TEST_F(EGISConverter, AMapObjectLinkGivesEveryPointItsPortalFields) {
  auto t = Table({{u"INVID", u"C", 16, 0}, {u"X", u"N", 12, 3}, {u"Y", u"N", 12, 3}});
  Row(*t, {u"ABC123000000001A", u"1", u"2"});
  // The link object keeps the ownership of the condition links set into it, so the plain pointer
  // is good for as long as link lives.
  StavixPtr<TS_Stavix> link = TS_Stavix::CreateStavixClassByID(1239);
  auto* links = static_cast<TSClass_SLConditionLinks*>(
      link->ResetStavixClass(TSClass_SLConditionLinks::StaticClassInfo(), 2));
  TSClass_SLConditionLink* first = links->AddConditionLink();
  // A link without a condition applies to any record, so the point's values play no part.
  first->SetConditionLinkType(tcl_withoutcondition);
  first->SLLink()->SetLinkType(slinkt_GoToURL);
  first->SLLink()->LinkGoToURL()->SetURLMacro(u"https://example.org/map");
  TEGISFormatConverter c;
  gk::GkVectorLayer layer;
  // CreateStructureFromTable is not called here, so the portal fields must come from
  // AddPointsToLayer itself. The empty EPSG name means that the table has no column for the
  // system.
  c.AddPointsToLayer(*t, layer, u"X", u"Y", u"", u"INVID", link.get());
  for (const char16_t* f : {u"%EGIS_URL", u"%EGIS_HREF", u"%EGIS_WebAction"}) EXPECT_TRUE(layer.HasField(f)) << ToUtf8(f);
  EXPECT_EQ(layer.Fields()[size_t(layer.FindField(u"%EGIS_URL"))].Width, 255);
  EXPECT_EQ(layer.Fields()[size_t(layer.FindField(u"%EGIS_WebAction"))].Width, 50);
  ASSERT_EQ(layer.ShapeCount(), 1u);
  // The macro text holds nothing to replace, so it arrives in the point's field unchanged.
  EXPECT_EQ(layer.Shapes()[0]->GetField(u"%EGIS_URL").AsString(), u"https://example.org/map");
}

TEST_F(EGISConverter, AMissingCoordinateFieldRaisesBeforeAnyShape) {
  // The table has Y but no X, and EAST but no NORTH, so the first round misses the first
  // coordinate field and the second round the other.
  auto t = Table({{u"EAST", u"N", 12, 3}, {u"Y", u"N", 12, 3}});
  Row(*t, {u"1", u"2"});
  TEGISFormatConverter c;
  gk::GkVectorLayer layer;
  layer.SetName(u"Boreholes");
  for (const char16_t* missing : {u"X", u"NORTH"}) {
    try {
      if (String(missing) == u"X")
        c.AddPointsToLayer(*t, layer, u"X", u"Y", u"");
      else
        c.AddPointsToLayer(*t, layer, u"EAST", u"NORTH", u"");
      // FAIL records the failure and returns from the test; it throws nothing, so the catch below
      // cannot swallow it.
      FAIL() << "no error";
    } catch (const EStavixError& e) {
      // The message has to name both the layer and the missing field, so that a user can find the
      // wrong setting.
      EXPECT_EQ(e.SDError(), 8133);
      EXPECT_NE(e.Message().find(u"Boreholes"), String::npos);
      EXPECT_NE(e.Message().find(missing), String::npos);
    }
    // The table has a record, so an empty layer proves that the fields are checked before the
    // records are read.
    EXPECT_EQ(layer.ShapeCount(), 0u);
  }
}

TEST_F(EGISConverter, PolygonsFromStoredGeometriesStopAtTheFirstInvalidRecord) {
  auto t = Table({{u"INVID", u"C", 16, 0}});
  for (const char16_t* id : {u"ABC123000000001A", u"ABC123000000002A", u"ABC123000000003A"}) Row(*t, {id});
  // The point collection is emptied and serves as a plain list of geometries, matched to the
  // table's records by index.
  StavixPtr<TS_Stavix> coll = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  coll->FreeAll();
  // Builds one geometry in a zigzag so that its points do not lie on one line. Four points give
  // (100, 200), (101, 201), (102, 200) and (103, 203), each at height 5.
  auto geometry = [&](int points) {
    StavixPtr<TS_Stavix> g = TS_Stavix::CreateStavixClassByID(1011);
    auto* pts = static_cast<TSClass_WorldPoints3D*>(g->ResetStavixClass(TSClass_WorldPoints3D::StaticClassInfo(), 2));
    for (int i = 0; i < points; ++i) pts->AddPoint(100 + i, 200 + (i % 2) * i, 5);
    // The collection takes over the ownership of the released geometry.
    coll->Insert(g.release());
  };
  geometry(4);
  geometry(3);
  geometry(0);  // the third record's geometry has no points
  TEGISFormatConverter c;
  int added = 0;
  c.OnShapeAdded = [&](TSClass_Record&, gk::GkShape&, int inv) {
    ++added;
    EXPECT_EQ(inv, 0);
  };
  gk::GkVectorLayer layer;
  layer.SetName(u"Areas");
  try {
    c.AddObjectsToLayer(*t, layer, coll.get(), u"INVID");
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    // The message carries the record's INVID, which comes from the column named in the call.
    EXPECT_EQ(e.SDError(), 3764);
    EXPECT_NE(e.Message().find(u"Areas"), String::npos);
    EXPECT_NE(e.Message().find(u"ABC123000000003A"), String::npos);
  }
  // The error does not undo earlier work: the two polygons added before the third record stay in
  // the layer.
  ASSERT_EQ(layer.ShapeCount(), 2u);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(layer.Shapes()[0]->Kind(), gk::GkShapeKind::Polygon);
  EXPECT_EQ(layer.Shapes()[0]->PointCount(), 4u);
  // The height of the stored points is carried over into the shape.
  EXPECT_EQ(layer.Shapes()[1]->Parts().at(0).at(2).Z, 5);
  // fewer geometries than records: the record without one raises as well
  gk::GkVectorLayer second;
  // Removing from the end keeps index 1 valid for the second call. One geometry is left for three
  // records, so one polygon is added before the second record raises.
  coll->AtFree(2);
  coll->AtFree(1);
  EXPECT_THROW(c.AddObjectsToLayer(*t, second, coll.get(), u"INVID"), EStavixError);
  EXPECT_EQ(second.ShapeCount(), 1u);
}

TEST_F(EGISConverter, TableToPointShapeFile) {
  auto t = Table({{u"NAME", u"C", 20, 0}, {u"X", u"N", 12, 3}, {u"Y", u"N", 12, 3}, {u"DEPTH", u"N", 8, 2}});
  Row(*t, {u"B1", u"3500000", u"5800000", u"12.5"});
  Row(*t, {u"B2", u"3500100", u"5800200", u"7"});
  TEGISFormatConverter c;
  // This format code stands for a layer in memory, so the call returns without writing the named
  // file.
  c.DoConvertion(*t, fd_MemoryVector, u"X", u"Y", File("none.shp"));
  EXPECT_FALSE(fs::exists(dir_ / "none.shp"));
  c.DoConvertion(*t, fd_PointShape, u"X", u"Y", File("points.shp"));
  auto back = OpenVector(File("points.shp"));
  ASSERT_EQ(back->ShapeCount(), 2u);
  // The shapes keep the order of the records, and the columns become attributes under their own
  // names.
  EXPECT_EQ(back->Shapes()[1]->GetField(u"NAME").AsString(), u"B2");
  EXPECT_DOUBLE_EQ(back->Shapes()[0]->GetField(u"DEPTH").AsDouble(), 12.5);
  // The call is given no coordinate system, so the numbers reach the file unconverted.
  EXPECT_DOUBLE_EQ(back->Shapes()[1]->Centroid().Y, 5800200);
}

// ---------------------------------------------------------------- files to tables

TEST_F(EGISConverter, GISFileToTableGivesCoordinatesAndTheFileFields) {
  auto layer = PointLayer();
  gk::GkWriteVectorFile(*layer, File("bores.shp"));
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  TEGISFormatConverter c;
  c.GISFileToTable(File("bores.shp"), *t);
  std::vector<String> names;
  for (int i = 0; i < t->FieldDefs()->Count(); ++i) names.push_back(t->FieldDefs()->Field(i)->Field_Name());
  // The two coordinate columns come first, so a file's field number n becomes column n + 2.
  EXPECT_EQ(names, (std::vector<String>{u"XCOORD", u"YCOORD", u"NAME", u"DEPTH"}));
  // A string field becomes a text column with its width, here 20, and a floating-point field a
  // double column.
  EXPECT_EQ(t->FieldDefs()->Field(2)->FieldTypeType(), TStavixFieldType::stavft_Text);
  EXPECT_EQ(t->FieldDefs()->Field(2)->Field_Len(), 20);
  EXPECT_EQ(t->FieldDefs()->Field(3)->FieldTypeType(), TStavixFieldType::stavft_Double);
  ASSERT_EQ(t->RecordCount(), 2);
  EXPECT_DOUBLE_EQ(t->GetRecord(1)->GetValueReal(0), 9.125);
  EXPECT_DOUBLE_EQ(t->GetRecord(1)->GetValueReal(1), 52.75);
  EXPECT_EQ(t->GetRecord(0)->GetValue(2), u"B1");
  EXPECT_DOUBLE_EQ(t->GetRecord(0)->GetValueReal(3), 12.5);

  auto missing = TS_Stavix::CreateRoot<TSClass_Table>();
  try {
    c.GISFileToTable(File("nothing.shp"), *missing);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3692);
  }
  // The error comes before a column is created, so a failed import leaves the table as it was.
  EXPECT_EQ(missing->FieldDefs()->Count(), 0);
  // a raster file leaves the table unchanged
  gk::GkRasterLayer::WriteGeoTIFF(File("r.tif"), {0, 0, 2, 2}, 2, 2, {{1, 2, 3, 4}}, 31467);
  // The same empty table is used again: a raster raises no error, but it adds no columns either.
  c.GISFileToTable(File("r.tif"), *missing);
  EXPECT_EQ(missing->FieldDefs()->Count(), 0);
}

TEST_F(EGISConverter, ALogicalFieldOfAGISFileReadsOneForTrueAndZeroOtherwise) {
  gk::GkVectorLayer layer;
  layer.SetCS(gk::GkCSByEPSG(4326));
  layer.AddField(u"DRILLED", gk::GkFieldType::Boolean, 1, 0);
  // The third value is empty, and the loop below then leaves the field unset, which is a different
  // case from storing false.
  for (const Variant& v : {Variant::FromBool(true), Variant::FromBool(false), Variant()}) {
    gk::GkShape& s = layer.CreateShape(gk::GkShapeKind::Point);
    s.AddPoint({8.5, 52.25, 0});
    if (!v.IsEmpty()) s.SetField(u"DRILLED", v);
  }
  gk::GkWriteVectorFile(layer, File("flags.json"));
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  TEGISFormatConverter().GISFileToTable(File("flags.json"), *t);
  // XCOORD and YCOORD take columns 0 and 1, so DRILLED is column 2. It is a small integer of
  // length 1.
  ASSERT_EQ(t->FieldDefs()->Count(), 3);
  EXPECT_EQ(t->FieldDefs()->Field(2)->FieldTypeType(), TStavixFieldType::stavft_Small);
  EXPECT_EQ(t->FieldDefs()->Field(2)->Field_Len(), 1);
  ASSERT_EQ(t->RecordCount(), 3);
  std::vector<String> values;
  for (int i = 0; i < 3; ++i) values.push_back(t->GetRecord(i)->GetValue(2));
  EXPECT_EQ(values, (std::vector<String>{u"1", u"0", u"0"})) << "a logical without a value is not true";
}

// A table reads a shape file through the converter that the maps area
// registers; a missing file, or one outside the table-file folders, raises
// 3692 before anything is read.
TEST_F(EGISConverter, ATableReadsAShapeFileThroughTheConverter) {
  auto layer = PointLayer();
  fs::create_directories(dir_ / "data");
  gk::GkWriteVectorFile(*layer, File("data/table.shp"));
  // This file has the same content as the one in "data", so a refusal further down can be due to
  // its place alone.
  gk::GkWriteVectorFile(*layer, File("outside.shp"));
  // what an outside reader sees in the file
  std::string seen;
  // The error output is merged into the text read, so if the tool cannot run, its complaint
  // appears in the failure message.
  if (FILE* pipe = popen(("ogrinfo -q -al '" + (dir_ / "data" / "table.shp").string() + "' 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) seen.append(buffer, n);
    pclose(pipe);
  }
  for (const char* expected : {"NAME (String) = B2", "DEPTH (Real) = 30", "POINT (9.125 52.75)"})
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << " in " << seen;

  // The folders are a setting of the whole process and have to be put back after the test.
  SetTableFileRoots({File("data")});
  // The destructor clears the folders on each way out, including the early return of a failed
  // ASSERT.
  struct RootsReset {
    ~RootsReset() { SetTableFileRoots({}); }
  } reset;
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  // A name without a folder is looked up in the folders set above, so this reads data/table.shp.
  t->ReadFromSHP(u"table.shp");
  ASSERT_EQ(t->FieldDefs()->Count(), 4);
  EXPECT_EQ(t->FieldDefs()->Field(0)->Field_Name(), u"XCOORD");
  EXPECT_EQ(t->FieldDefs()->Field(3)->Field_Name(), u"DEPTH");
  ASSERT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(t->GetRecord(1)->GetValue(2), u"B2");
  EXPECT_DOUBLE_EQ(t->GetRecord(1)->GetValueReal(0), 9.125);
  EXPECT_DOUBLE_EQ(t->GetRecord(1)->GetValueReal(1), 52.75);
  EXPECT_EQ(t->GetRecord(1)->GetValue(3), u"30");
  // The three names are a missing file inside the folder, an existing file outside it by full
  // path, and the same file reached by climbing out with "..". The error number is the same for
  // each, so it does not tell whether a file exists.
  for (const String& name : {File("data/none.shp"), File("outside.shp"), String(u"../outside.shp")}) {
    auto missing = TS_Stavix::CreateRoot<TSClass_Table>();
    try {
      missing->ReadFromSHP(name);
      // ADD_FAILURE lets the loop go on, so the remaining names are tested too.
      ADD_FAILURE() << "no error for " << ToUtf8(name);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 3692);
    }
    EXPECT_EQ(missing->FieldDefs()->Count(), 0);
  }
}

TEST_F(EGISConverter, ShortenFieldNames) {
  gk::GkVectorLayer layer;
  layer.AddField(u"LOC.INVID", gk::GkFieldType::String, 16, 0);
  layer.AddField(u"A.B.C", gk::GkFieldType::Float, 10, 3);
  layer.AddField(u"NAME", gk::GkFieldType::String, 20, 0);
  // The part after the last dot remains: "LOC.INVID" becomes "INVID" and "A.B.C" becomes "C". A
  // name without a dot stays, and so do the other properties of a field.
  TEGISFormatConverter::ShortenFieldNames(layer);
  EXPECT_EQ(layer.Fields()[0].Name, u"INVID");
  EXPECT_EQ(layer.Fields()[1].Name, u"C");
  EXPECT_EQ(layer.Fields()[1].Decimals, 3);
  EXPECT_EQ(layer.Fields()[2].Name, u"NAME");
}

TEST_F(EGISConverter, DXFToShapeFile) {
  gk::GkVectorLayer dxf;
  dxf.SetCS(gk::GkCSByEPSG(31467));
  // Two lines, shifted by 1 m in x, and one point share the drawing, so each conversion below has
  // something to leave out.
  for (int i = 0; i < 2; ++i) {
    gk::GkShape& line = dxf.CreateShape(gk::GkShapeKind::Arc);
    line.AddPoint({3500000.0 + i, 5800000, 0});
    line.AddPoint({3500010.0 + i, 5800010, 0});
  }
  dxf.CreateShape(gk::GkShapeKind::Point).AddPoint({3500005, 5800005, 0});
  gk::GkWriteVectorFile(dxf, File("drawing.dxf"));
  TEGISFormatConverter c;
  // The shape kind selects what is taken from the drawing. The two lines go to this file, and the
  // point goes to the file written by the second call.
  c.DXF2SHP(File("drawing.dxf"), File("lines.shp"), gk::GkShapeKind::Arc, false);
  auto lines = OpenVector(File("lines.shp"));
  ASSERT_EQ(lines->ShapeCount(), 2u);
  EXPECT_TRUE(lines->HasLines());
  EXPECT_FALSE(lines->HasPoints());
  // The second line ends at 3500010 + 1 = 3500011, which shows that order and coordinates survive
  // both files.
  EXPECT_DOUBLE_EQ(lines->Shapes()[1]->Parts().at(0).at(1).X, 3500011);
  c.DXF2SHP(File("drawing.dxf"), File("points.shp"), gk::GkShapeKind::Point, false);
  EXPECT_EQ(OpenVector(File("points.shp"))->ShapeCount(), 1u);
  EXPECT_THROW(c.DXF2SHP(File("none.dxf"), File("x.shp"), gk::GkShapeKind::Arc, false), EStavixError);
}

TEST_F(EGISConverter, DXFPolygonsBecomeLinesOnRequest) {
  gk::GkVectorLayer dxf;
  gk::GkShape& area = dxf.CreateShape(gk::GkShapeKind::Polygon);
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
    area.AddPoint({x, y, 0});
  gk::GkShape& line = dxf.CreateShape(gk::GkShapeKind::Arc);
  line.AddPoint({20, 20, 0});
  line.AddPoint({30, 30, 0});
  gk::GkWriteVectorFile(dxf, File("areas.dxf"));
  auto read = OpenVector(File("areas.dxf"));
  // Whether a closed outline is read as an area or as a line is up to the DXF reader. Without an
  // area there is nothing for this test to convert.
  if (!read->HasPolygons()) GTEST_SKIP() << "the DXF reader gives the area as a line";
  TEGISFormatConverter c;
  // With false as the last argument the area is dropped and the real line remains.
  c.DXF2SHP(File("areas.dxf"), File("only.shp"), gk::GkShapeKind::Arc, false);
  EXPECT_EQ(OpenVector(File("only.shp"))->ShapeCount(), 1u);
  // With true the area's outline is written as a line as well, which gives two shapes.
  c.DXF2SHP(File("areas.dxf"), File("both.shp"), gk::GkShapeKind::Arc, true);
  auto both = OpenVector(File("both.shp"));
  ASSERT_EQ(both->ShapeCount(), 2u);
  EXPECT_FALSE(both->HasPolygons());
  // The outline follows the real line in the result and keeps its repeated first corner, hence
  // five points.
  EXPECT_EQ(both->Shapes()[1]->PointCount(), 5u);
}

// ---------------------------------------------------------------- values at a point

TEST_F(EGISConverter, FieldValueOfAVectorFileAtAPoint) {
  gk::GkVectorLayer zones;
  zones.SetCS(gk::GkCSByEPSG(31467));
  zones.AddField(u"TK25", gk::GkFieldType::String, 10, 0);
  // The squares are 1 km wide and reach from 3499000 to 3500000 and from 3500500 to 3501500 in x,
  // with a gap of 500 m between them. In y both run from 5799500 to 5800500.
  const struct {
    double x0;
    const char16_t* name;
  } squares[] = {{3499000, u"3521"}, {3500500, u"3522"}};
  for (const auto& s : squares) {
    gk::GkShape& p = zones.CreateShape(gk::GkShapeKind::Polygon);
    for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}})
      p.AddPoint({s.x0 + dx, 5799500 + dy, 0});
    p.SetField(u"TK25", Variant::FromString(s.name));
  }
  gk::GkWriteVectorFile(zones, File("zones.shp"));
  TEGISFormatConverter c;
  // Code 0 means that the point is already in the file's system. With x = 3500000 it lies on the
  // right edge of the first square, so the border counts as a hit.
  EXPECT_EQ(c.GetFieldValueFromGISFile(3500000, 5800000, File("zones.shp"), {u"TK25"}, 0).AsString(), u"3521");
  // the point in WGS 84 is converted into the file's system first
  EXPECT_EQ(c.GetFieldValueFromGISFile(8.99893645469521, 52.33339289477, File("zones.shp"), {u"TK25"}, 4326)
                .AsString(),
            u"3521");
  EXPECT_EQ(c.GetFieldValueFromGISFile(3501000, 5800000, File("zones.shp"), {u"TK25"}, 31467).AsString(), u"3522");
  // nowhere: integer 0
  const Variant none = c.GetFieldValueFromGISFile(3600000, 5800000, File("zones.shp"), {u"TK25"}, 0);
  // The type is checked as well: a miss is the integer 0, whereas a hit in this file gives a text.
  EXPECT_EQ(none.Type(), VarType::Int32);
  EXPECT_EQ(none.AsInt32(), 0);
  // An unknown field is an error even where the point hits a square, so it cannot be mistaken for
  // a miss.
  EXPECT_THROW(c.GetFieldValueFromGISFile(3500000, 5800000, File("zones.shp"), {u"NOFIELD"}, 0), EStavixError);
  try {
    c.GetFieldValueFromGISFile(0, 0, File("gone.shp"), {u"TK25"}, 0);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3692);
  }
}

TEST_F(EGISConverter, BandValueOfARasterFileAtAPoint) {
  // 2 x 2 pixels of 100 m from (3500000, 5800000) to (3500200, 5800200), two bands
  gk::GkRasterLayer::WriteGeoTIFF(File("grid.tif"), {3500000, 5800000, 3500200, 5800200}, 2, 2,
                                  {{1, 2, 3, 4}, {10, 20, 30, 40}}, 31467);
  TEGISFormatConverter c;
  // The band is chosen by its number as text, counted from 0. Pixels run row by row from the top
  // left, so (3500150, 5800050) is the fourth pixel: 4 in band 0 and 40 in band 1.
  struct Case {
    double x, y;
    const char16_t* band;
    double value;
  } cases[] = {{3500050, 5800150, u"0", 1}, {3500150, 5800150, u"0", 2}, {3500050, 5800050, u"0", 3},
               {3500150, 5800050, u"1", 40}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
    EXPECT_DOUBLE_EQ(c.GetFieldValueFromGISFile(k.x, k.y, File("grid.tif"), {k.band}, 31467).AsDouble(), k.value);
  }
  // A point 100 km west of the grid gives the integer 0, as a miss in a vector file does.
  EXPECT_EQ(c.GetFieldValueFromGISFile(3400000, 5800050, File("grid.tif"), {u"0"}, 0).AsInt32(), 0);
  // The grid has bands 0 and 1. Asking for band 2 raises although the point lies inside the grid.
  EXPECT_THROW(c.GetFieldValueFromGISFile(3500050, 5800050, File("grid.tif"), {u"2"}, 0), EStavixError);
}

// ---------------------------------------------------------------- export

TEST_F(EGISConverter, ExportByFormatCodeIsReadBackByOGR) {
  auto layer = PointLayer();
  struct Case {
    int32_t code;
    const char* file;
    bool fields;  // the format keeps NAME and DEPTH as attributes
  } cases[] = {{1152, "out.shp", true},
               {1156, "out.json", true},
               {1153, "out.gml", true},
               {1154, "out.mif", true},
               {1105, "out.kml", false}};
  TEGISFormatConverter c;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    String name = File(k.file);
    ASSERT_TRUE(c.ExportMapLayer(*layer, k.code, name));
    auto back = OpenVector(name);
    ASSERT_EQ(back->ShapeCount(), 2u);
    const gk::GkPoint p = back->Shapes()[1]->Centroid();
    // Several of these formats store coordinates as decimal text, so a small rounding difference
    // is allowed.
    EXPECT_NEAR(p.X, 9.125, 1e-6);
    EXPECT_NEAR(p.Y, 52.75, 1e-6);
    if (k.fields) {
      EXPECT_EQ(back->Shapes()[0]->GetField(u"NAME").AsString(), u"B1");
      EXPECT_DOUBLE_EQ(back->Shapes()[1]->GetField(u"DEPTH").AsDouble(), 30);
    } else {
      // In KML the point's label comes back under "Name", not under the layer's field NAME.
      EXPECT_EQ(back->Shapes()[0]->GetField(u"Name").AsString(), u"B1");
    }
  }
  // the GeoJSON through a JSON parser
  std::ifstream in(dir_ / "out.json");
  // A second, independent reader makes sure that the file is valid JSON and not just something OGR
  // accepts.
  const nlohmann::json doc = nlohmann::json::parse(in);
  ASSERT_EQ(doc.at("features").size(), 2u);
  EXPECT_EQ(doc["features"][0]["properties"]["NAME"], "B1");
  // GeoJSON puts the longitude first, so index 0 is x and index 1 is y.
  EXPECT_NEAR(doc["features"][1]["geometry"]["coordinates"][0].get<double>(), 9.125, 1e-9);
  EXPECT_NEAR(doc["features"][1]["geometry"]["coordinates"][1].get<double>(), 52.75, 1e-9);

  // an unknown code and an empty name write nothing
  String other = File("out.xyz");
  // An unknown code is answered with false, not with an error, so a caller has to look at the
  // result.
  EXPECT_FALSE(c.ExportMapLayer(*layer, 9999, other));
  EXPECT_FALSE(fs::exists(dir_ / "out.xyz"));
  String empty;
  // The code is a valid one here, so the empty name is the reason for the refusal, and no name is
  // made up in its place.
  EXPECT_FALSE(ExportLayerToFile(*layer, 1152, empty));
  EXPECT_TRUE(empty.empty());
}

TEST_F(EGISConverter, ExportOfARasterAsTIFF) {
  gk::GkRasterLayer::WriteGeoTIFF(File("in.tif"), {3500000, 5800000, 3500200, 5800200}, 2, 2, {{1, 2, 3, 4}}, 31467);
  std::unique_ptr<gk::GkLayer> raster = gk::GkOpenFileLayer(File("in.tif"), u"raster");
  String name = File("copy.tif");
  TEGISFormatConverter c;
  ASSERT_TRUE(c.ExportMapLayer(*raster, 1145, name));
  std::unique_ptr<gk::GkLayer> back = gk::GkOpenFileLayer(name, u"back");
  ASSERT_TRUE(back->IsRaster());
  // The coordinate system must travel with the copied raster, not just the pixels.
  EXPECT_EQ(back->CS().EPSG(), 31467);
  const auto& r = static_cast<const gk::GkRasterLayer&>(*back);
  // The point lies in the lower right pixel, the last of the four values, so a flipped or shifted
  // copy would give another number.
  EXPECT_EQ(r.BandValueAt(3500150, 5800050, 0), 4.0);
  // a vector layer has no raster: nothing is written, the answer is true
  String none = File("none.tif");
  // True here does not mean that a file exists. The code is known, unlike 9999 in the test before,
  // but a vector layer has nothing to write as a raster. The temporary layer lives until the call
  // has returned.
  EXPECT_TRUE(c.ExportMapLayer(*PointLayer(), 1145, none));
  EXPECT_FALSE(fs::exists(dir_ / "none.tif"));
}

}  // namespace
}  // namespace stavix
