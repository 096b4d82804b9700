// The object methods of GIS layers, the layer configuration a query carries
// for its GIS layer, and stored geometries: the methods a new configuration
// gets by the layer it lies in, a stored configuration kept as stored, the
// method table, and geometries read from object streams and from the BLOBs
// of a read command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MapsTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "database/SDO_CORE.h"
#include "maps/TS_EGISGeometry.h"
#include "maps/TS_EGISLayerConfig.h"
#include "maps/TS_SectionTIN.h"
#include "queries/TS_SQQuery.h"

namespace stavix {
namespace {

using namespace mapstest;

// Checks the method lists of GIS layers, the layer configuration inside a query, and geometries
// stored as object streams. Objects are created below different parents, because the kind of layer
// above decides which methods a new configuration starts with. Stored bytes are loaded into new
// objects and written again, and comparing both streams shows whether anything was lost or added.
// The last test sends such bytes through a SQLite table and lets a read command turn them back
// into geometries.
class EGISClasses : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMapClasses();
    AddQueryObjectQueryClasses();
  }
};

// Lists the ids in collection order, since the tests compare the order as well. A null list gives
// an empty vector instead of a crash, so the comparison reports the failure.
std::vector<int> MethodIDs(const TSClass_EGIS_SingleObjectMethods* methods) {
  std::vector<int> ids;
  for (int i = 0; methods && i < methods->Count(); ++i) ids.push_back(methods->Method(i)->MethodID());
  return ids;
}

// Writes the object to a new stream and returns its bytes, the form in which the tests compare an
// object before and after a round trip.
Bytes StreamOf(TS_Stavix& o) {
  TMemoryStream s;
  o.SaveStavixClassToStream(s);
  return s.Data();
}

// ----------------------------------------------------------------------------- layer configuration

TEST_F(EGISClasses, ANewConfigurationHoldsTheMethodsOfItsLayerKind) {
  struct Case {
    const char* name;
    uint16_t layerClass;  // 0: no layer above
    std::vector<int> methods;
  } cases[] = {
      {"query layer", TSClass_EGIS_LayerConfig::kQueryLayerClassId, {18, 1, 2, 3, 8}},
      {"cross-section layer", TSClass_EGIS_LayerConfig::kCrossSectionLayerClassId, {2}},
      {"no layer", 0, {18, 1, 2, 3, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the query so that it is destroyed after it: the query is created with this
    // layer as its parent. With class id 0 it stays null and the query has no parent.
    StavixPtr<TS_Stavix> layer;
    if (c.layerClass) layer = TS_Stavix::CreateRoot(RequireStavixClass(c.layerClass));
    // the query of the layer makes its configuration when it is created
    StavixPtr<TS_Stavix> query = TS_Stavix::CreateWithParent(TSClass_SQQuery::StaticClassInfo(), layer.get());
    // The dynamic cast turns a missing or different configuration into null, which the next line
    // catches before it is used.
    auto* config = dynamic_cast<TSClass_EGIS_LayerConfig*>(static_cast<TSClass_SQQuery*>(query.get())->EGIS_LayerConfig());
    ASSERT_NE(config, nullptr);
    // Without a layer above, the list is the same as below a query layer: 18, 1, 2, 3, 8. Below a
    // cross-section layer just 2 remains.
    EXPECT_EQ(MethodIDs(config->SingleObjectMethods()), c.methods);
    ASSERT_NE(config->MultiObjectMethods(), nullptr);
    EXPECT_EQ(config->MultiObjectMethods()->Count(), 0);
    EXPECT_TRUE(config->LayerConfigString().empty());
    EXPECT_EQ(config->HelpClassID(), 7820);
    EXPECT_EQ(config->SingleObjectMethods()->HelpClassID(), 7826);
    EXPECT_EQ(config->MultiObjectMethods()->HelpClassID(), 7826);
  }
}

// The list looks at the layer above it, given here as the parent. There is no check for methods
// already present, so a caller that prepares a filled list doubles its entries: two calls give 2,
// 2.
TEST_F(EGISClasses, PrepareMethodesAppendsBelowACrossSectionLayerOnlyTheGraphicEditing) {
  StavixPtr<TS_Stavix> layer = TS_Stavix::CreateRoot(RequireStavixClass(TSClass_EGIS_LayerConfig::kCrossSectionLayerClassId));
  auto methods = TS_Stavix::CreateRuntime<TSClass_EGIS_SingleObjectMethods>(layer.get());
  methods->PrepareMethodes();
  methods->PrepareMethodes();  // appends, never replaces
  EXPECT_EQ(MethodIDs(methods.get()), (std::vector<int>{2, 2}));
}

// Creating a query fills its configuration with default methods before anything is loaded. The
// stored list has to replace these defaults; if loading appended, the single list would hold six
// methods instead of one.
TEST_F(EGISClasses, AStoredConfigurationKeepsExactlyItsMethods) {
  StavixPtr<TS_Stavix> layer = TS_Stavix::CreateRoot(RequireStavixClass(TSClass_EGIS_LayerConfig::kQueryLayerClassId));
  StavixPtr<TS_Stavix> query = TS_Stavix::CreateWithParent(TSClass_SQQuery::StaticClassInfo(), layer.get());
  auto* config = static_cast<TSClass_EGIS_LayerConfig*>(static_cast<TSClass_SQQuery*>(query.get())->EGIS_LayerConfig());
  config->SetLayerConfigString(u"STYLE=PEN(c:#FF0000)");
  // The defaults are 18, 1, 2, 3, 8. Removing the first entry until one is left leaves 8, a list
  // that no default produces.
  TSClass_EGIS_SingleObjectMethods* single = config->SingleObjectMethods();
  while (single->Count() > 1) single->FreeCollectionItem(single->Method(0));  // only 8 is left
  config->MultiObjectMethods()->AddMethod(3);
  const Bytes stored = StreamOf(*query);

  // Reads the stream once below a query layer and once without a parent, as the surroundings must
  // have no influence on a stored configuration.
  for (bool belowLayer : {true, false}) {
    SCOPED_TRACE(belowLayer);
    StavixPtr<TS_Stavix> back =
        TS_Stavix::CreateWithParent(TSClass_SQQuery::StaticClassInfo(), belowLayer ? layer.get() : nullptr);
    // Each pass reads from its own copy of the bytes, so the expected stream stays intact for the
    // comparison at the end.
    TStavixStream s{Bytes(stored)};
    back->LoadStavixClassFromStream(s);
    auto* loaded = dynamic_cast<TSClass_EGIS_LayerConfig*>(static_cast<TSClass_SQQuery*>(back.get())->EGIS_LayerConfig());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(ToUtf8(loaded->LayerConfigString()), "STYLE=PEN(c:#FF0000)");
    EXPECT_EQ(MethodIDs(loaded->SingleObjectMethods()), std::vector<int>{8});
    EXPECT_EQ(MethodIDs(loaded->MultiObjectMethods()), std::vector<int>{3});
    EXPECT_EQ(StreamOf(*back), stored);
  }
}

// One method object is switched from id to id, so its answers must follow the current id. Id 5 is
// not in the table and gives -1 for icon, tag and cursor and an empty name instead of an error.
TEST_F(EGISClasses, AMethodAnswersFromTheMethodTable) {
  struct Case {
    uint8_t id;
    int icon, tag, cursor;
    const char* name;
  } cases[] = {
      {18, 269, 1095, 3431, "Portal links"},     {1, 97, 1089, 3432, "Data management"},
      {2, 59, 1090, 3434, "Edit graphic"},       {3, 98, 1091, 3433, "Measurement data"},
      {8, 157, 1127, 3438, "Document management"}, {5, -1, -1, -1, ""},
  };
  auto method = TS_Stavix::CreateRoot<TSClass_EGIS_ObjectMethod>();
  EXPECT_EQ(method->MethodID(), 18);  // the default
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.id));
    method->SetMethodID(c.id);
    EXPECT_EQ(method->SmallMethodIcon(), c.icon);
    EXPECT_EQ(method->Tag(), c.tag);
    EXPECT_EQ(method->CursorID(), c.cursor);
    EXPECT_EQ(ToUtf8(method->GetUserClassName()), c.name);
  }
}

// ----------------------------------------------------------------------------- geometries

TEST_F(EGISClasses, ANewGeometryIsAPolygonWithoutPoints) {
  auto g = TS_Stavix::CreateRoot(RequireStavixClass(TSClass_EGIS_Geometry::kClassId));
  auto* geometry = dynamic_cast<TSClass_EGIS_Geometry*>(g.get());
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->GeometryType(), gbt_polygon);
  ASSERT_NE(geometry->WorldPoints3D(), nullptr);
  EXPECT_EQ(geometry->WorldPoints3D()->Count(), 0);
}

// A stored geometry as written by other versions: header, type, points.
Bytes StoredGeometry(uint8_t type, const std::vector<double>& xs) {
  Bytes b = Header(0, "Stavix-StavixEmbeddedGISGeometry", 2, 0);
  std::vector<Bytes> points;
  // One number describes a whole point: x gives the coordinates x, x + 1 and x + 2. For 5 that is
  // (5, 6, 7), so swapped coordinates are noticed.
  for (double x : xs) points.push_back(ObjRec(0, 344, {PReal(1, x), PReal(2, x + 1), PReal(3, x + 2)}));
  // The geometry holds its type byte under property 1 and the point list under property 2.
  Append(b, ObjRec(0, 1011, {PByte(1, type), ObjRec(2, 345, points)}));
  return b;
}

// Type 7 is not known and is answered as a polygon. The stream written back must still equal the
// stored one, so the original byte 7 has to be kept and not replaced by the polygon's 0.
TEST_F(EGISClasses, AGeometryReadsAndWritesItsStream) {
  struct Case {
    const char* name;
    uint8_t storedType;
    TGeometryBlobType type;
    std::vector<double> xs;
  } cases[] = {
      {"line", 1, gbt_line, {3500000.5, 3500010}},
      {"polygon", 0, gbt_polygon, {1, 2, 3, 1}},
      {"unknown type", 7, gbt_polygon, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stored = StoredGeometry(c.storedType, c.xs);
    auto g = TS_Stavix::CreateRoot<TSClass_EGIS_Geometry>();
    TStavixStream s{Bytes(stored)};
    g->LoadStavixClassFromStream(s);
    EXPECT_EQ(g->GeometryType(), c.type);
    // Fatal, because the loop below fetches points by index up to the expected count.
    ASSERT_EQ(g->WorldPoints3D()->Count(), int(c.xs.size()));
    for (size_t i = 0; i < c.xs.size(); ++i) {
      const TSClass_WorldPoint3D* p = g->WorldPoints3D()->Point(int(i));
      EXPECT_EQ(p->X(), c.xs[i]);
      EXPECT_EQ(p->Y(), c.xs[i] + 1);
      EXPECT_EQ(p->Z(), c.xs[i] + 2);
    }
    // written back as read
    EXPECT_EQ(StreamOf(*g), stored);
  }
}

TEST_F(EGISClasses, AReadCommandMakesGeometriesOfItsBlobs) {
  // The process id in the name keeps test runs at the same time from sharing a database file.
  const std::string file = sdotest::TempDir() + "/egis_blobs_" + std::to_string(::getpid()) + ".db";
  std::filesystem::remove(file);
  std::unique_ptr<TSDODatabase> db = sdotest::OpenSQLite(file);
  {
    TSDO_DF_ExecuteCommandSet set;
    set.Add(u"CREATE TABLE GEO (ID INTEGER, EGISCLSDAT BLOB)");
    // The rows are first inserted without a BLOB, because the BLOBs are written afterwards into
    // existing rows, found by "ID = n".
    for (int id : {1, 2, 3}) set.Add(u"INSERT INTO GEO (ID) VALUES (" + IntToStr(id) + u")");
    db->SDO_ExecuteCommandSet(set);
  }
  // Row 2 gets an empty BLOB, row 1 a line and row 3 a polygon, so the gap lies between two good
  // rows.
  const std::vector<Bytes> blobs = {StoredGeometry(1, {5, 6}), Bytes(), StoredGeometry(0, {7})};
  for (int id : {1, 2, 3}) {
    TMemoryStream s{Bytes(blobs[size_t(id - 1)])};
    db->SDO_PutBlobData(u"GEO", u"EGISCLSDAT", u"ID = " + IntToStr(id), TSDO_FieldType::ftBlob, s);
  }
  auto collection = TS_Stavix::CreateRoot<TS_Stavix>();
  TSDO_DF_ReadCommandSet set;
  TSDO_DF_ReadCommand* cmd = set.Add();
  cmd->SQLCmd.SQLCmd = u"SELECT ID, EGISCLSDAT FROM GEO ORDER BY ID";
  cmd->RecIDField = -1;
  cmd->ReadColumns = -1;
  cmd->CommandOptions = TReadTableContentOptions{TReadTableContentOption::rtcoo_ExpandStructure};
  // The geometries read are added to this collection, which the test still owns and inspects after
  // the command has run.
  cmd->FBlobObjectColl = collection.get();
  db->SDO_ReadCommandSet(set);
  EXPECT_EQ(cmd->DataRecords.Count(), 2);  // the row without a geometry gives none
  ASSERT_EQ(collection->Count(), 2);
  // The query is ordered by ID, so object 0 comes from row 1 and object 1 from row 3.
  auto* first = dynamic_cast<TSClass_EGIS_Geometry*>(collection->ObjectAt(0));
  auto* second = dynamic_cast<TSClass_EGIS_Geometry*>(collection->ObjectAt(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GeometryType(), gbt_line);
  EXPECT_EQ(first->WorldPoints3D()->Count(), 2);
  EXPECT_EQ(second->GeometryType(), gbt_polygon);
  ASSERT_EQ(second->WorldPoints3D()->Count(), 1);
  EXPECT_EQ(second->WorldPoints3D()->Point(0)->X(), 7);
  // Closes the database before its file is deleted.
  db.reset();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace stavix
