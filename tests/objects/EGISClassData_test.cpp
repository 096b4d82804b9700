// The GIS class data of a location (its stored geometry, one plain object
// stream per location in the column EGISCLSDAT): the key row, saving and
// loading through the project store, and a read command that hands the
// geometries of its rows to a collection; on SQLite and PostgreSQL.
//
// The map area is not linked here: the geometry's class id reaches the
// registry's generic class, which keeps the stored stream as read, so the
// stream's bytes show what was stored and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ObjectStoreFixture.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {
namespace {

using namespace objtest;

inline constexpr const char16_t* kGisType = u"TESTGIS";

void Put(Bytes& b, std::initializer_list<uint8_t> v) { b.insert(b.end(), v.begin(), v.end()); }
void PutU16(Bytes& b, uint16_t v) { Put(b, {uint8_t(v), uint8_t(v >> 8)}); }
void PutU32(Bytes& b, uint32_t v) { Put(b, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
void PutObject(Bytes& b, uint8_t ident, uint16_t classId, uint32_t items) {
  Put(b, {1, ident});
  PutU16(b, classId);
  PutU32(b, items);
}
void PutReal(Bytes& b, uint8_t ident, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  Put(b, {8, ident});
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(u >> (8 * i)));
}

// Header: old class id, identifier length, identifier, version; then the
// object's tag and ident.
constexpr size_t kRootIdentAt = 2 + 2 + 32 + 2 + 1;

// A stored geometry: a line (type 1) of the points, each (x, x + 1, x + 2).
Bytes GeometryStream(std::initializer_list<double> xs) {
  Bytes b;
  const std::string id = "Stavix-StavixEmbeddedGISGeometry";
  PutU16(b, 0);
  PutU16(b, uint16_t(id.size()));
  b.insert(b.end(), id.begin(), id.end());
  Put(b, {2, 0});
  PutObject(b, 0, 1011, 2);
  Put(b, {3, 1, 1});  // GeometryType gbt_line
  PutObject(b, 2, 345, uint32_t(xs.size()));
  for (double x : xs) {
    PutObject(b, 0, 344, 3);
    PutReal(b, 1, x);
    PutReal(b, 2, x + 1);
    PutReal(b, 3, x + 2);
  }
  return b;
}

StavixPtr<TS_Stavix> GeometryFrom(const Bytes& bytes) {
  StavixPtr<TS_Stavix> g = TS_Stavix::Create(RequireStavixClass(1011));
  TStavixStream s{Bytes(bytes)};
  g->LoadStavixClassFromStream(s);
  return g;
}

// The stream of an object, its own ident (the place it holds in its
// parent, 3 as a table's class data) left out.
Bytes StreamOf(TS_Stavix& o) {
  TMemoryStream s;
  o.SaveStavixClassToStream(s);
  Bytes b = s.Data();
  if (b.size() > kRootIdentAt) b[kRootIdentAt] = 0;
  return b;
}

class GISClassData : public ObjectStore {
 protected:
  void SetUp() override {
    ObjectStore::SetUp();
    if (!db) return;
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(kGisType, u"Test area", 0);
    AddStructure(otd, *type, u"TGHEAD", u"LOCHEAD", 1);
    AddStructure(otd, *type, u"TGGEO", u"EGISCLS", 34);
    otd.CheckObjectTypeStructures();
    // a structure of a kind without a reference structure counts once it is marked checked
    otd.TableStructureByDescriptor(u"TGGEO")->ObjectTypeStructureChecked = true;
    db->TABLES_CheckObjectTypeLOCTables(kGisType);
  }

  static String InvID(int32_t locationID) { return u"PRJ001" + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000"; }

  StavixPtr<TSClass_StavixObject> NewArea(int32_t locationID, const Bytes* geometry) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", locationID, *db->DatabaseOTD(),
                                             kGisType, u"20240101", 0);
    TSClass_Record* head = o->TABLES_TableNeeded(u"TGHEAD")->AppendObjectRecord(false);
    head->RecordID = 1;
    head->SetValueByFieldName(u"INVID", InvID(locationID));
    head->SetValueByFieldName(u"LONGNAME", u"Area");
    TSClass_Table* geo = o->TABLES_TableNeeded(u"TGGEO");
    if (geometry) geo->SetTableClassData(GeometryFrom(*geometry));
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    return o;
  }

  StavixPtr<TSClass_StavixObject> Load(int32_t locationID) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_Load(*o, locationID, 0, TTableTypeSet(), TTableTypeSet(), TUnitType::tuc_original, 0,
                         u"20240101", kGisType);
    return o;
  }

  // The rows of the GIS table read with a geometry collection.
  int ReadGeometries(TS_Stavix& collection) {
    auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
    return db->ReadTableContent(u"SELECT LOCID, EGISCLSDAT FROM STAVIX_LOC_TGGEO ORDER BY LOCID", *rows, &collection,
                                -1, -1, TReadTableContentOptions{TReadTableContentOption::rtcoo_ExpandStructure});
  }

  void PutBlob(int32_t locationID, const Bytes& bytes) {
    TMemoryStream s{Bytes(bytes)};
    TSDO_SQLCondition where = TPJO_Database::GetSQLPrjIDLOCID(u"PRJ001", locationID);
    TSDO_DF_DataRecord params;
    where.AssignParams(params);
    db->SDO_PutBlobData(u"STAVIX_LOC_TGGEO", u"EGISCLSDAT", where.Render(), params, TSDO_FieldType::ftBlob, s);
  }
};

TEST_P(GISClassData, AGeometryRoundTripsThroughTheProjectStore) {
  const Bytes stored = GeometryStream({3500000.5, 3500100.25, 3500050});
  auto o = NewArea(5, &stored);
  project->OBJECT_Save(*o, 0);
  // one key row of the location, with its inventory id
  EXPECT_EQ(Rows(u"STAVIX_LOC_TGGEO", u"LOCID = 5"), 1);
  std::vector<String> inv;
  db->GetValueListUserSQL(u"SELECT INVID FROM STAVIX_LOC_TGGEO WHERE PRJ_ID = 'PRJ001' AND LOCID = 5", &inv);
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(ToUtf8(Ext_Str::Trim(inv[0])), ToUtf8(InvID(5)));

  auto back = Load(5);
  TSClass_Table* table = back->TABLES_FindTable(u"TGGEO");
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->TableClassData(), nullptr);
  EXPECT_EQ(StreamOf(*table->TableClassData()), stored);

  // saved again: the row is updated, never doubled
  const Bytes changed = GeometryStream({1, 2});
  table->SetTableClassData(GeometryFrom(changed));
  back->TABLES_SetAllUpdStatus();
  back->TABLES_CalculateUpdated();
  project->OBJECT_Save(*back, 0);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TGGEO", u"LOCID = 5"), 1);
  EXPECT_EQ(StreamOf(*Load(5)->TABLES_FindTable(u"TGGEO")->TableClassData()), changed);
}

TEST_P(GISClassData, AReadCommandHandsOneGeometryPerNonEmptyBlobToItsCollection) {
  const Bytes first = GeometryStream({10, 20});
  const Bytes second = GeometryStream({30});
  project->OBJECT_Save(*NewArea(1, &first), 0);
  project->OBJECT_Save(*NewArea(2, &second), 0);
  project->OBJECT_Save(*NewArea(3, nullptr), 0);
  PutBlob(3, Bytes());  // a location without a geometry gives no row
  auto collection = TS_Stavix::CreateRoot<TS_Stavix>();
  EXPECT_EQ(ReadGeometries(*collection), 2);
  ASSERT_EQ(collection->Count(), 2);
  EXPECT_EQ(StreamOf(*collection->ObjectAt(0)), first);
  EXPECT_EQ(StreamOf(*collection->ObjectAt(1)), second);
}

TEST_P(GISClassData, ABlobThatIsNoGeometryRaisesTheStreamsErrorAndAddsNothing) {
  const Bytes good = GeometryStream({10});
  project->OBJECT_Save(*NewArea(1, &good), 0);
  project->OBJECT_Save(*NewArea(2, &good), 0);
  Bytes truncated = good;
  truncated.resize(truncated.size() - 5);
  const std::string text = "no geometry at all, just some text";
  struct Case {
    const char* name;
    Bytes blob;
  } cases[] = {{"text", Bytes(text.begin(), text.end())}, {"truncated", truncated}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutBlob(2, c.blob);
    auto collection = TS_Stavix::CreateRoot<TS_Stavix>();
    EXPECT_ANY_THROW(ReadGeometries(*collection));
    // the geometry of the first row stays, the broken one is not kept
    EXPECT_EQ(collection->Count(), 1);
    // loading the location raises the same and keeps nothing half-read
    EXPECT_ANY_THROW(Load(2));
  }
  // the message of a stream of another kind names the geometry stream
  PutBlob(2, Bytes(text.begin(), text.end()));
  auto collection = TS_Stavix::CreateRoot<TS_Stavix>();
  try {
    ReadGeometries(*collection);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(ToUtf8(GetErrorText(e, false)).find("Stavix-StavixEmbeddedGISGeometry"), std::string::npos)
        << ToUtf8(GetErrorText(e, false));
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, GISClassData, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
