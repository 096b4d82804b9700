// The location object (children, derived values, stream identity) and its
// loading and saving through a project on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "database/SDO_CORE_Trace.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"
#include "ObjectStoreFixture.h"

namespace stavix {
namespace {

using namespace objtest;

// ================================================================ the object

TEST(LocationObject, ANewObjectHasItsChildrenAndNoType) {
  Prepare();
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  ASSERT_NE(o->Params(), nullptr);
  ASSERT_NE(o->DataTables(), nullptr);
  // Metric units are the state a new object starts in. The round-trip test further down therefore
  // sets imperial, so that a load which left the default in place would be noticed.
  EXPECT_EQ(o->Params()->ObjectTypeUnits(), TStavixObjectTypeUnits::tsotu_metric);
  EXPECT_TRUE(o->ObjectDescriptor().empty());
  EXPECT_FALSE(o->ObjectReadOnly());
  EXPECT_EQ(o->ObjectID(), 0);
  EXPECT_EQ(o->ParentProject(), nullptr);
}

// Two inputs decide ObjectReadOnly, and either is enough: bit 0 of LocRegOptions or
// UnitsConverted. 0xFFFE sets fifteen bits but not bit 0 and stays writable, while 0xFFFF adds bit
// 0 and is read-only. With options 0 the object is still read-only once its units are converted.
TEST(LocationObject, ReadOnlyAndSEP3) {
  Prepare();
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  o->ObjectTypeDefinitions()->ObjectTypes()->AddObjectType(u"abdbsep3", u"SEP 3", 0);
  EXPECT_TRUE(o->IsSEP3());
  struct Case {
    int32_t options;
    bool converted;
    bool readOnly;
  } cases[] = {{0, false, false}, {1, false, true}, {0xFFFE, false, false}, {0xFFFF, false, true}, {0, true, true}};
  for (const Case& c : cases) {
    o->LocRegOptions = c.options;
    o->UnitsConverted = c.converted;
    EXPECT_EQ(o->ObjectReadOnly(), c.readOnly) << c.options << " " << c.converted;
  }
}

// The handler for EStavixError stands before the one for std::exception, so a system error fails
// the test and the text comparison is reached by other exceptions.
TEST(LocationObject, WithoutDefinitionsRaisesThePlainInternalError) {
  Prepare();
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // After this call the object has no definitions of its own to hand out, which the expected error
  // below depends on.
  o->FreeObject(2);
  try {
    o->ObjectTypeDefinitions();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError&) {
    ADD_FAILURE() << "a system error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "IERR:QK20140328");
  }
  auto shared = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  // With an external set assigned, the getter that has just thrown works again. The addresses are
  // compared because the very same instance must come back, not a copy.
  o->ExtObjectTypeDefinitions = shared.get();
  EXPECT_EQ(o->ObjectTypeDefinitions(), shared.get());
}

TEST(LocationObject, RoundTripsWithItsStreamHeader) {
  Prepare();
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  o->Params()->SetProjectID(u"PRJ001");
  o->Params()->SetLocationID(7);
  o->Params()->SetINVID(u"PRJ0010007LOC000");
  o->Params()->SetObjectTypeUnits(TStavixObjectTypeUnits::tsotu_imperial);
  o->ObjectTypeDefinitions()->ObjectTypes()->AddObjectType(u"G1BORLOG", u"Borehole", 0);
  TStavixStream s;
  o->SaveStavixClassToStream(s);
  // old class id 2000, the identifier, versions 1.1
  const Bytes& b = s.Data();
  // This must be an ASSERT, since the checks below index up to byte 20 and a shorter stream would
  // be read past its end.
  ASSERT_GT(b.size(), 21u);
  // The class id is stored with the low byte first: 2000 is 0x07D0, so b[0] is 0xD0 and b[1] is
  // 0x07. The identifier then takes the 15 bytes from 4 to 18, which puts the two version bytes at
  // 19 and 20.
  EXPECT_EQ(b[0] | (b[1] << 8), 2000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4]), 15), "Stavix20-LOCOBJ");
  EXPECT_EQ(b[19], 1);
  EXPECT_EQ(b[20], 1);
  // Loading reads from the current position, so the stream goes back to its header first.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(ToUtf8(back->ProjectID()), "PRJ001");
  EXPECT_EQ(back->ObjectID(), 7);
  EXPECT_EQ(ToUtf8(back->Params()->INVID()), "PRJ0010007LOC000");
  EXPECT_EQ(back->Params()->ObjectTypeUnits(), TStavixObjectTypeUnits::tsotu_imperial);
  // The descriptor was never set on the object itself. It comes from the one type added to the
  // definitions, so this shows that the definitions travel in the stream as well.
  EXPECT_EQ(ToUtf8(back->ObjectDescriptor()), "G1BORLOG");

  // another identifier, a higher version and the previous format are refused
  struct Case {
    // Offset into the saved stream: 4 is the first letter of the identifier, 19 the first version
    // byte, which is 1 in a good stream.
    size_t at;
    uint8_t value;
    int message;
  } cases[] = {{4, 'X', 1633}, {19, 2, 1627}, {19, 0, 60601}};
  for (const Case& c : cases) {
    TStavixStream bad;
    // The assignment copies the bytes. b refers to the data of s and stays intact, so each case
    // differs from a good stream in exactly one byte.
    bad.Data() = b;
    bad.Data()[c.at] = c.value;
    // A new target for each case keeps a load that broke off from influencing the next one.
    auto o2 = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    try {
      o2->LoadStavixClassFromStream(bad);
      ADD_FAILURE() << c.at;
    } catch (const EStavixError& e) {
      EXPECT_EQ(int(e.SDError()), c.message);
    }
  }
}

// ================================================================ loading and saving

TEST_P(ObjectStore, SaveWritesEveryTableAndRewritesVersionsInBatches) {
  auto o = NewObject(1);
  // The trace spans nothing but the save, so the statement counts below belong to it alone.
  StartSQLTrace();
  project->OBJECT_Save(*o, uint8_t(TPJO_SaveLOCOption::slo_History));
  const String trace = SQLTraceText();
  StopSQLTrace();
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD"), 1);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLLAYER"), 3);
  // 1001 is one more than two full batches of 500. A save that dropped the incomplete last batch
  // would leave 1000 rows here.
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLVTI"), 1001);
  // the well versions went in as three executions of 500, 500 and 1 records
  EXPECT_EQ(Count(trace, u"INSERT INTO STAVIX_LOC_TLVTI"), 3) << ToUtf8(trace).substr(0, 2000);
  // history rows for the inserted layers, none for the rewritten table
  EXPECT_EQ(Rows(u"STAVIX_HIS_TLLAYER"), 3);

  // a load of the general data reads nothing else
  auto head = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // The second set limits the load to the table types in it, here type 1 for the head table. Left
  // empty, as in the next load, it sets no limit.
  project->OBJECT_Load(*head, 1, 0, TTableTypeSet(), TableTypes({1}), TUnitType::tuc_original, 0, u"20240101", kType);
  EXPECT_EQ(head->DataTables()->Count(), 1);
  ASSERT_NE(head->TABLES_FindTable(u"TLHEAD"), nullptr);
  // The quotes in the name have to survive the way into the SQL statement and back.
  EXPECT_EQ(ToUtf8(head->TABLES_FindTable(u"TLHEAD")->GetRecord(0)->GetValue(u"LONGNAME")), "Borehole 'one'");

  // a full load, one change, one deletion: one update, one delete, the versions rewritten whole
  auto all = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_Load(*all, 1, 0, TableTypes({11}), TTableTypeSet(), TUnitType::tuc_original, 0, u"20240101", kType);
  // Type 11 was passed in the first set, the types to leave out, so its data count as not loaded.
  EXPECT_FALSE(all->DataSeqDataLoaded);
  TSClass_Table* layers = all->TABLES_FindTable(u"TLLAYER");
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->RecordCount(), 3);
  EXPECT_EQ(ToUtf8(layers->GetRecord(2)->GetValue(u"REMARK")), "layer 3");
  layers->GetRecord(0)->SetValueByFieldName(u"REMARK", u"changed");
  // The save picks its statement by record state. The changed record is marked for update
  // explicitly, so that it leads to an UPDATE.
  layers->GetRecord(0)->SetRecordState(TRecordState::trst_update);
  layers->DeleteRecord(1);
  // Has to follow the edits and precede the save, which leaves out tables without changes. TLVTI
  // was loaded but not touched, hence no INSERT for it.
  all->TABLES_CalculateUpdated();
  // A second trace is needed: the three layer inserts of the first save would spoil the zero
  // expected below.
  StartSQLTrace();
  project->OBJECT_Save(*all, uint8_t(TPJO_SaveLOCOption::slo_History));
  const String second = SQLTraceText();
  StopSQLTrace();
  EXPECT_EQ(Count(second, u"UPDATE STAVIX_LOC_TLLAYER"), 1);
  EXPECT_EQ(Count(second, u"DELETE FROM STAVIX_LOC_TLLAYER"), 1);
  EXPECT_EQ(Count(second, u"INSERT INTO STAVIX_LOC_TLLAYER"), 0);
  EXPECT_EQ(Count(second, u"INSERT INTO STAVIX_LOC_TLVTI"), 0);  // unchanged: not written
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLLAYER"), 2);
  // Three history rows from the first save plus one for the updated layer make four.
  EXPECT_EQ(Rows(u"STAVIX_HIS_TLLAYER"), 4);  // one more for the update, none for the deletion
}

// The object is filled like the one in the test above, where a save with history gave 1, 3 and
// 1001 rows. With this option the same data leave the three tables empty.
TEST_P(ObjectStore, OnlyRegisterTablesWritesNoDataRows) {
  auto o = NewObject(2);
  project->OBJECT_Save(*o, uint8_t(TPJO_SaveLOCOption::slo_OnlyRegTabs));
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD"), 0);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLLAYER"), 0);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLVTI"), 0);
}

TEST_P(ObjectStore, DefaultsLiveUnderTheirOwnLocationID) {
  auto o = NewObject(kPJODefaultsLocationID);
  o->TABLES_FindTable(u"TLHEAD")->GetRecord(0)->SetValueByFieldName(u"REMARK", u"from the defaults");
  project->LOCDEF_StoreDefaults(*o);
  // 9999 is the value of kPJODefaultsLocationID. The row goes to the DEF table and the LOC table
  // of the same name stays empty, so defaults cannot turn up as an ordinary location.
  EXPECT_EQ(Rows(u"STAVIX_DEF_TLHEAD", u"LOCID = 9999"), 1);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD"), 0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->LOCDEF_LoadDefaults(kType, *loaded);
  ASSERT_NE(loaded->TABLES_FindTable(u"TLHEAD"), nullptr);
  EXPECT_EQ(loaded->ObjectID(), kPJODefaultsLocationID);
  // Of the head, layer and version tables in the stored object, the head alone comes back as
  // defaults.
  EXPECT_EQ(loaded->DataTables()->Count(), 1);
}

// The stored defaults of a project become the field defaults of the
// database's definitions once per project: asked again for the same project
// nothing is read; another project's defaults replace them, and the first
// project's come back when it asks again.
TEST_P(ObjectStore, DefaultsAreMadeCurrentOncePerProject) {
  // Both projects use one database and so share one set of definitions. That is why the defaults
  // of one can displace those of the other.
  auto other = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
  other->ProjectParams()->SetPrjID(u"PRJ002");
  other->ProjectDatabase = db.get();
  for (TSClass_DatabaseProject* p : {project.get(), other.get()}) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(p->DatabaseName(), p->ProjectID(), kPJODefaultsLocationID,
                                             *db->DatabaseOTD(), kType, u"20240101", 0);
    TSClass_Record* head = o->TABLES_TableNeeded(u"TLHEAD")->AppendObjectRecord(false);
    head->RecordID = 1;
    // The text names its project, so the checks below can tell whose defaults are in force.
    head->SetValueByFieldName(u"REMARK", u"of " + p->ProjectID());
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    p->LOCDEF_StoreDefaults(*o);
  }
  // Points into the shared definitions, so whatever LOCDEF_GetDefaults changes there can be seen
  // through this pointer without another lookup.
  TSClass_FieldDef* remark = db->DatabaseOTD()->TableStructureByDescriptor(u"TLHEAD")->FieldDefs()->FindFieldDef(u"REMARK");
  ASSERT_NE(remark, nullptr);
  project->LOCDEF_GetDefaults(kType);
  EXPECT_EQ(ToUtf8(remark->Field_Def()), "of PRJ001");
  // A marker that is in no table. A second read for PRJ001 would overwrite it with "of PRJ001", so
  // its survival proves that nothing was read.
  remark->SetField_Def(u"kept");
  project->LOCDEF_GetDefaults(kType);
  EXPECT_EQ(ToUtf8(remark->Field_Def()), "kept") << "made current once";
  other->LOCDEF_GetDefaults(kType);
  EXPECT_EQ(ToUtf8(remark->Field_Def()), "of PRJ002");
  // Only the project asked for last counts as current. After PRJ002 the defaults of PRJ001 are
  // read again, and the marker from above is gone.
  project->LOCDEF_GetDefaults(kType);
  EXPECT_EQ(ToUtf8(remark->Field_Def()), "of PRJ001");
}

// With unique location ids the defaults belong to the user: their rows carry
// the login name in place of the project id, so another project of the
// database finds them too, and the project keeps its own id.
TEST_P(ObjectStore, WithUniqueLocationIdsTheDefaultsAreTheUsers) {
  // Set before the type TESTUNQ and its tables are made, so that they come into being under this
  // setting.
  db->DatabaseDefs().FUniqueLocationID = true;
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  AddStructure(otd, *otd.ObjectTypes()->AddObjectType(u"TESTUNQ", u"Unique", 0), u"TUHEAD", u"LOCHEAD", 1);
  otd.CheckObjectTypeStructures();
  db->TABLES_CheckObjectTypeLOCTables(u"TESTUNQ");
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // The object carries location id 1, yet its row is expected under 9999: LOCDEF_StoreDefaults
  // puts the defaults id in place itself.
  o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", 1, otd, u"TESTUNQ", u"20240101", 0);
  TSClass_Record* head = o->TABLES_TableNeeded(u"TUHEAD")->AppendObjectRecord(false);
  head->RecordID = 1;
  head->SetValueByFieldName(u"REMARK", u"mine");
  o->TABLES_SetAllUpdStatus();
  o->TABLES_CalculateUpdated();
  project->LOCDEF_StoreDefaults(*o);
  const String user = Ext_Str::GetWindowsUserNameUpper();
  // Without a login name the key falls back to six zeros, and the test has to follow the same rule
  // to find the row.
  const String key = user.empty() ? String(u"000000") : user;
  EXPECT_EQ(Rows(u"STAVIX_DEF_TUHEAD", u"PRJ_ID = '" + key + u"' AND LOCID = 9999"), 1);
  // Counted again without a condition, to show that no second row was written under PRJ001.
  EXPECT_EQ(Rows(u"STAVIX_DEF_TUHEAD"), 1);
  // The user's key stands in for the project id during the store alone; afterwards the project
  // must have its own id back.
  EXPECT_EQ(ToUtf8(project->ProjectID()), "PRJ001");

  auto other = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
  other->ProjectParams()->SetPrjID(u"PRJ002");
  other->ProjectDatabase = db.get();
  auto loaded = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  other->LOCDEF_LoadDefaults(u"TESTUNQ", *loaded);
  EXPECT_EQ(ToUtf8(other->ProjectID()), "PRJ002");
  ASSERT_NE(loaded->TABLES_FindTable(u"TUHEAD"), nullptr);
  EXPECT_EQ(ToUtf8(loaded->TABLES_FindTable(u"TUHEAD")->GetRecord(0)->GetValue(u"REMARK")), "mine");
}

// Runs the ObjectStore tests above once for each backend. The parameter also becomes the end of
// the test name, as in Backends/ObjectStore.OnlyRegisterTablesWritesNoDataRows/SQLite, so it may
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ObjectStore, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
