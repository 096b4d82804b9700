// Inventory ids of a project: records locked by measurements and documents,
// the filter-measurement query, the chooser lists, the measurement-point ids
// of the cached register entry and the calculation module's result objects,
// on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "ObjectStoreFixture.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "database/SDO_CORE_Trace.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

using namespace objtest;

// Object type with a head, a pipe, a filter and a sample table, used by the lock, chooser and
// measurement-point tests. SetUp registers it.
inline constexpr const char16_t* kInvType = u"TESTINV";
// Object type with a head table only. The ResultObjects tests save their results under this type.
inline constexpr const char16_t* kResultType = u"G1GRANLY";

// Fixture for one backend, named by the test parameter. It adds two object types to the
// definitions of the base fixture's database, and its helpers write register, measurement and
// document rows directly in SQL, so a test can set up what the project methods read without going
// through a save.
class InventoryLists : public ObjectStore {
 protected:
  // Without a database from the base fixture nothing is registered. The order matters: structures
  // are added first, then CheckObjectTypeStructures runs over them, and only then are the location
  // tables of both types checked in the database.
  void SetUp() override {
    ObjectStore::SetUp();
    if (!db) return;
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(kInvType, u"Test well", 0);
    AddStructure(otd, *type, u"TIHEAD", u"LOCHEAD", 1);
    AddStructure(otd, *type, u"TIRT", u"ASBRTOUR", 6);
    AddStructure(otd, *type, u"TIFIL", u"ASBFILTR", 8);
    TSClass_TableStructure* samples = AddStructure(otd, *type, u"TIPRB", u"LOCPRBS", 9);
    // the sample name is the sign field, coded through a dictionary
    TSClass_FieldDef* name = samples->FieldDefs()->FindFieldDef(u"INVNAME");
    name->SetOption(2, true);  // first primary sign
    // MES_GetInvIDList turns a sample's code type into codes through this dictionary. The
    // measurement-point test expects exactly this name in its lookup.
    name->SetField_Dic(u"PRBART");
    TSClass_ObjectType* results = otd.ObjectTypes()->AddObjectType(kResultType, u"Analysis", 0);
    AddStructure(otd, *results, u"G1HEAD", u"LOCHEAD", 1);
    otd.CheckObjectTypeStructures();
    db->TABLES_CheckObjectTypeLOCTables(kInvType);
    db->TABLES_CheckObjectTypeLOCTables(kResultType);
  }
  // The service hooks are global and outlive the fixture, while several tests install lambdas that
  // refer to their own local variables. They are cleared here so that no later test calls into a
  // finished one. The configuration is freed only if a test left one active.
  void TearDown() override {
    PJO_OpenServices().HasDatTypes = nullptr;
    PJO_InventoryServices() = TPJO_InventoryServices{};
    DatabaseProjectServices().ReloadObjectTypeDictionary = nullptr;
    if (!configDir_.empty()) {
      FreeStavixConfig();
      fs::remove_all(configDir_);
    }
    ObjectStore::TearDown();
  }

  // Inserts a register row without saving an object. The inventory id is the project id, the
  // location padded to four digits and "LOC000", so location 1 of PRJ001 becomes PRJ0010001LOC000.
  // The short name "S1" is what the sub-entry lists show before an entry's name. The project id
  // may differ from that of the project doing the insert.
  void Register(int32_t locationID, const String& type, const String& longName, const String& projectID = u"PRJ001") {
    TPJO_LocRegObjectData v;
    v.ProjectID = projectID;
    v.LocationID = locationID;
    v.ObjectType = type;
    v.InvID = projectID + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000";
    v.LongName = longName;
    v.ShortName = u"S" + IntToStr(locationID);
    project->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, v);
  }
  void Sql(const String& text) { db->ExecuteSQL(text); }
  // A register row of a filter or sample.
  void SubEntry(const char16_t* table, int32_t locationID, int recID, const String& invID, const String& name) {
    // The values go into the statement as they are, so an id or name passed here must not contain
    // a quote.
    Sql(String(u"INSERT INTO STAVIX_") + table + u" (PRJ_ID, LOCID, RECID, INVID, INVNAME) VALUES ('PRJ001', " +
        IntToStr(locationID) + u", " + IntToStr(recID) + u", '" + invID + u"', '" + name + u"')");
  }
  void Measurement(int id, const String& invID) {
    // Quotes are doubled so that an id containing them is stored literally; the query test stores
    // X' OR '1'='1 this way.
    Sql(u"INSERT INTO STAVIX_MES_MESREG (SMPID, INVID) VALUES (" + IntToStr(id) + u", '" +
        Ext_Str::ReplaceAll(invID, u"'", u"''") + u"')");
  }
  // Links a document to an inventory id, always in PRJ001. The link table must exist first, see
  // DOCUMENTS_CheckOrCreateADCTables in the lock test.
  void Document(int id, const String& invID) {
    Sql(u"INSERT INTO STAVIX_ADC_ADCLINK (ADC_ID, PRJ_ID, INVID) VALUES (" + IntToStr(id) + u", 'PRJ001', '" + invID +
        u"')");
  }
  // The program-data folder with the filter-measurement query (none when empty).
  void UseQueryFile(const std::string& query) {
    // The process id in the folder name keeps test processes running side by side from sharing or
    // deleting each other's files. Both files are written before CreateStavixConfig is given the
    // folder. With an empty query LGR2MID.SQL is not written, which is how a test gets the
    // missing-file error.
    configDir_ = sdotest::TempDir() + "/invlists_cfg_" + std::to_string(::getpid());
    fs::create_directories(configDir_);
    std::ofstream(configDir_ + "/STAVIX.INI", std::ios::binary) << "[System]\n";
    if (!query.empty()) std::ofstream(configDir_ + "/LGR2MID.SQL", std::ios::binary) << query;
    AddServiceConfigClasses();
    CreateStavixConfig(FromUtf8(configDir_ + "/"));
  }
  // Makes an empty object set up for a location of PRJ001. Nothing is read from or written to the
  // register, so tests that need a register entry add it themselves.
  StavixPtr<TSClass_StavixObject> NewInvObject(int32_t locationID, const String& type = kInvType) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", locationID, *db->DatabaseOTD(), type,
                                             u"20240101", 0);
    return o;
  }
  // Field 2 takes the inventory id in the tables used here. The returned record stays in the
  // table, so a test can check its lock mark later.
  static TSClass_Record* AddRow(TSClass_Table& t, int recID, const String& invID) {
    TSClass_Record* r = t.AppendObjectRecord(false);
    r->RecordID = recID;
    r->SetValue(2, invID);
    return r;
  }

  // Folder of the active configuration; empty means that there is none to free. A test that frees
  // its configuration itself must clear this, or TearDown would free it a second time.
  std::string configDir_;
};

// ================================================================ locked records

TEST_P(InventoryLists, RecordsWithMeasurementsOrDocumentsAreLocked) {
  // Creates the document link table that the Document calls below insert into.
  db->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  // The first ten characters of an id are project and location. The last id belongs to location 8
  // and has both a measurement and a document, so a mark on it would show that the lookup is not
  // limited to the object's own location 7.
  const String both = u"PRJ0010007FIL001", mes = u"PRJ0010007FIL002", doc = u"PRJ0010007PRB001",
               free = u"PRJ0010007PRB002", other = u"PRJ0010008FIL001";
  Measurement(1, both);
  Measurement(2, mes);
  Measurement(3, other);
  Document(1, both);
  Document(2, doc);
  Document(3, other);
  using L = TRecordLockType;
  // One expected lock per row. An id with both a measurement and a document reports the
  // measurement; the document shows only when measurements are not counted, as in the second case.
  struct Case {
    bool datTypes;
    TPJO_LockInvMode mode;
    L both, mes, doc, free, empty, other, category;
  } cases[] = {
      {true, TPJO_LockInvMode::lim_OnLoad, L::rlockt_HasMeasurements, L::rlockt_HasMeasurements,
       L::rlockt_HasDocuments, L::rlockt_None, L::rlockt_None, L::rlockt_None, L::rlockt_None},
      // without measurement data types only the documents count
      {false, TPJO_LockInvMode::lim_OnLoad, L::rlockt_HasDocuments, L::rlockt_None, L::rlockt_HasDocuments,
       L::rlockt_None, L::rlockt_None, L::rlockt_None, L::rlockt_None},
      // at run time the category tables are marked too
      {true, TPJO_LockInvMode::lim_OnRuntime, L::rlockt_HasMeasurements, L::rlockt_HasMeasurements,
       L::rlockt_HasDocuments, L::rlockt_None, L::rlockt_None, L::rlockt_None, L::rlockt_HasMeasurements},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "data types " << c.datTypes << ", mode " << int(c.mode));
    PJO_OpenServices().HasDatTypes = [&c](const TPJO_Database&) { return c.datTypes; };
    // A new object for each case, so that marks set by an earlier case cannot pass for results of
    // this one. The measurement and document rows are shared by the cases.
    auto o = NewInvObject(7);
    TSClass_Table& pipes = *o->TABLES_TableNeeded(u"TIRT");
    TSClass_Record* rBoth = AddRow(pipes, 1, both);
    TSClass_Record* rMes = AddRow(pipes, 2, mes);
    TSClass_Record* rEmpty = AddRow(pipes, 3, String());
    TSClass_Record* rOther = AddRow(pipes, 4, other);  // another location's id
    TSClass_Table& samples = *o->TABLES_TableNeeded(u"TIPRB");
    TSClass_Record* rDoc = AddRow(samples, 1, doc);
    TSClass_Record* rFree = AddRow(samples, 2, free);
    rFree->RecordLockType = L::rlockt_HasDocuments;  // a stale mark is reset
    // Category tables are kept apart from the object's own tables. This one takes over the pipe
    // table's structure, so field 2 is the inventory id here too, and its row uses the id that has
    // only a measurement.
    o->CategorieTables[0] = TS_Stavix::CreateRoot<TSClass_Tables>();
    auto* category = static_cast<TSClass_Table*>(
        o->CategorieTables[0]->AddClassToCollection(TSClass_Table::StaticClassInfo()));
    category->TableStructure()->AssignClass(pipes.TableStructure());
    TSClass_Record* rCategory = AddRow(*category, 1, mes);
    project->OBJECT_MarkLockedINV(*o, c.mode);
    EXPECT_EQ(rBoth->RecordLockType, c.both);
    EXPECT_EQ(rMes->RecordLockType, c.mes);
    EXPECT_EQ(rDoc->RecordLockType, c.doc);
    EXPECT_EQ(rFree->RecordLockType, c.free);
    EXPECT_EQ(rEmpty->RecordLockType, c.empty);
    EXPECT_EQ(rOther->RecordLockType, c.other);
    EXPECT_EQ(rCategory->RecordLockType, c.category);
  }
}

// The measurement is added after the save, so the mark can only come from the load. The same
// stored object is loaded twice, first without and then with the lock option, and only the record
// with the measured id FIL002 may differ.
TEST_P(InventoryLists, LoadingWithLockedMeasurementPointsMarksTheRecords) {
  PJO_OpenServices().HasDatTypes = [](const TPJO_Database&) { return true; };
  auto o = NewInvObject(3);
  AddRow(*o->TABLES_TableNeeded(u"TIHEAD"), 1, u"PRJ0010003LOC000");
  AddRow(*o->TABLES_TableNeeded(u"TIRT"), 1, u"PRJ0010003FIL001");
  AddRow(*o->TABLES_TableNeeded(u"TIRT"), 2, u"PRJ0010003FIL002");
  o->TABLES_SetAllUpdStatus();
  o->TABLES_CalculateUpdated();
  project->OBJECT_Save(*o, 0);
  Measurement(1, u"PRJ0010003FIL002");
  for (bool lock : {false, true}) {
    auto loaded = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_Load(*loaded, 3, lock ? uint8_t(TObjectLoadOption::oblopt_LockMeasurementPoints) : 0,
                         TTableTypeSet(), TTableTypeSet(), TUnitType::tuc_original, 0, u"20240101", kInvType);
    TSClass_Table* pipes = loaded->TABLES_FindTable(u"TIRT");
    ASSERT_NE(pipes, nullptr);
    ASSERT_EQ(pipes->RecordCount(), 2);
    EXPECT_EQ(pipes->GetRecord(0)->RecordLockType, TRecordLockType::rlockt_None);
    EXPECT_EQ(pipes->GetRecord(1)->RecordLockType,
              lock ? TRecordLockType::rlockt_HasMeasurements : TRecordLockType::rlockt_None);
  }
}

// A save has the dictionary bound to the object type read again from the
// project's database, also when only the register tables are written.
TEST_P(InventoryLists, ASaveReloadsTheObjectTypesDictionary) {
  // Keeps the database's address with the type, so the check below also shows that the reload is
  // asked of the project's own database and not of another instance.
  std::vector<std::pair<const TPJO_Database*, String>> reloads;
  DatabaseProjectServices().ReloadObjectTypeDictionary = [&](TPJO_Database& database, const String& objectType) {
    reloads.emplace_back(&database, objectType);
  };
  auto o = NewInvObject(4);
  AddRow(*o->TABLES_TableNeeded(u"TIHEAD"), 1, u"PRJ0010004LOC000");
  o->TABLES_SetAllUpdStatus();
  o->TABLES_CalculateUpdated();
  project->OBJECT_Save(*o, 0);
  project->OBJECT_Save(*o, uint8_t(TPJO_SaveLOCOption::slo_OnlyRegTabs));
  const std::pair<const TPJO_Database*, String> expected{&project->NeedDatabase(), String(kInvType)};
  // Exactly one reload per save: the full save gives the first entry, the save of the register
  // tables alone gives the second.
  EXPECT_EQ(reloads, (std::vector<std::pair<const TPJO_Database*, String>>{expected, expected}));
}

// ================================================================ filter measurements

TEST_P(InventoryLists, FilterMeasurementQueryBindsTheInventoryID) {
  Measurement(1, u"PRJ0010007FIL001");
  // This whole text is an inventory id. The fifth case below finds it because it is stored. The
  // fourth asks for ' OR '1'='1, which is not stored; pasted into the query text it would read
  // INVID = '' OR '1'='1' and match every row, so the expected false shows that the id is bound as
  // a value.
  Measurement(2, u"X' OR '1'='1");
  struct Case {
    const char* query;  // the file's text ("" none)
    bool doza;
    const char16_t* id;
    int result;  // 1 true, 0 false, -1 an error
  } cases[] = {
      {"SELECT INVID FROM STAVIX_MES_MESREG WHERE INVID = '?'", true, u"PRJ0010007FIL001", 1},
      {"SELECT INVID FROM STAVIX_MES_MESREG WHERE INVID = '?'", true, u"PRJ0010007FIL002", 0},
      // a bare "?", a "?" inside a longer text and a comment with "?"
      {"SELECT INVID FROM STAVIX_MES_MESREG -- which?\nWHERE INVID = ? AND INVID LIKE '?%'", true,
       u"PRJ0010007FIL001", 1},
      // an id holding quotes is compared, never run
      {"SELECT INVID FROM STAVIX_MES_MESREG WHERE INVID = '?'", true, u"' OR '1'='1", 0},
      {"SELECT INVID FROM STAVIX_MES_MESREG WHERE INVID = '?'", true, u"X' OR '1'='1", 1},
      // only databases that create locations by DOZA ask; an empty id never
      {"", false, u"PRJ0010007FIL001", 0},
      {"", true, u"", 0},
      {"", true, u"PRJ0010007FIL001", -1},  // the file is missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.query << " / " << ToUtf8(c.id));
    UseQueryFile(c.query);
    // Set for each case, as the database object is shared by the loop. With an empty value the
    // method must answer false before it needs the query file, which is missing in that case.
    db->DatabaseDefs().FLocCreateProc = c.doza ? u"DOZA" : u"";
    try {
      // For a case that expects an error, returning at all is the failure, which the next check
      // reports. For the others an exception lands in the catch block and fails there with its
      // message.
      EXPECT_EQ(project->LGR2_HasMeasurements(c.id), c.result == 1);
      EXPECT_NE(c.result, -1) << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(c.result, -1) << e.what();
    }
    // Each case needs its own query file, so the configuration is dropped before the next one is
    // created. Clearing the folder name tells TearDown that nothing is left to free.
    FreeStavixConfig();
    fs::remove_all(configDir_);
    configDir_.clear();
  }
}

// The pipe's own id has no measurement; it is locked through its filter. The filter row with the
// pipe's id RTR001 names FLT001 in field 8, the query finds measurement 1 for it, and the pipe is
// marked. The second pipe leads to FLT002, which has no measurement, and stays free. At run time
// the same data gives no lock.
TEST_P(InventoryLists, APipeOfAFilterWithMeasurementsIsLockedOnLoad) {
  PJO_OpenServices().HasDatTypes = [](const TPJO_Database&) { return true; };
  UseQueryFile("SELECT INVID FROM STAVIX_MES_MESREG WHERE INVID = '?'");
  db->DatabaseDefs().FLocCreateProc = u"DOZA";
  Measurement(1, u"PRJ0010007FLT001");
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"LGRBSTV2", u"Well", 0);
  AddStructure(otd, *type, u"LGR2RT", u"ASBRTOUR", 6);
  AddStructure(otd, *type, u"LGR2FILT", u"ASBRTOUR", 16);
  // The object is only built in memory and never saved, so the structures are checked but no
  // location tables are made for this type.
  otd.CheckObjectTypeStructures();
  for (TPJO_LockInvMode mode : {TPJO_LockInvMode::lim_OnLoad, TPJO_LockInvMode::lim_OnRuntime}) {
    auto o = NewInvObject(7, u"LGRBSTV2");
    TSClass_Record* pipe = AddRow(*o->TABLES_TableNeeded(u"LGR2RT"), 1, u"PRJ0010007RTR001");
    TSClass_Record* plain = AddRow(*o->TABLES_TableNeeded(u"LGR2RT"), 2, u"PRJ0010007RTR002");
    // the filter row of the pipe names the filter's own inventory id in field 8
    AddRow(*o->TABLES_TableNeeded(u"LGR2FILT"), 1, u"PRJ0010007RTR001")->SetValue(8, u"PRJ0010007FLT001");
    AddRow(*o->TABLES_TableNeeded(u"LGR2FILT"), 2, u"PRJ0010007RTR002")->SetValue(8, u"PRJ0010007FLT002");
    project->OBJECT_MarkLockedINV(*o, mode);
    EXPECT_EQ(pipe->RecordLockType, mode == TPJO_LockInvMode::lim_OnLoad ? TRecordLockType::rlockt_HasMeasurements
                                                                         : TRecordLockType::rlockt_None);
    EXPECT_EQ(plain->RecordLockType, TRecordLockType::rlockt_None);
  }
}

// ================================================================ chooser lists

TEST_P(InventoryLists, ChooserListsOfLocationsFiltersAndSamples) {
  // The names run against the location numbers (A is location 2, B is location 1), so a list in
  // order of location would fail the check.
  Register(1, kInvType, u"Borehole B");
  Register(2, kInvType, u"Borehole A");
  Register(3, kInvType, u"Borehole C", u"PRJ002");  // lists cover every project
  SubEntry(u"LOC_FILREG", 1, 1, u"PRJ0010001FIL001", u"F1");
  SubEntry(u"LOC_FILREG", 2, 1, u"PRJ0010002FIL001", u"F2");
  SubEntry(u"LOC_PRBREG", 1, 1, u"PRJ0010001PRB001", u"P1");
  SubEntry(u"LOC_PRBREG", 1, 2, u"PRJ0010001GWP001", u"W1");
  // Kind 1 lists locations, 2 samples and 3 filters. A location number in leaveOut drops that
  // location's entries, and -1 drops none. The type is compared with the letters after project and
  // location in the id: "PRB" keeps PRJ0010001PRB001 and drops PRJ0010001GWP001, while an empty
  // type keeps both.
  struct Case {
    int kind;
    int32_t leaveOut;
    const char16_t* invType;
    std::vector<std::string> lines;  // after the entry that was there before
  } cases[] = {
      {1, -1, u"", {"Borehole A\t[PRJ0010002LOC000]", "Borehole B\t[PRJ0010001LOC000]", "Borehole C\t[PRJ0020003LOC000]"}},
      {1, 2, u"", {"Borehole B\t[PRJ0010001LOC000]", "Borehole C\t[PRJ0020003LOC000]"}},
      {1, -1, u"LOC", {"Borehole A\t[PRJ0010002LOC000]", "Borehole B\t[PRJ0010001LOC000]", "Borehole C\t[PRJ0020003LOC000]"}},
      {1, -1, u"FIL", {}},
      {1, -1, u"L'C", {}},  // a type with a quote is a value
      {2, -1, u"PRB", {"S1 - P1\t[PRJ0010001PRB001]"}},
      {2, -1, u"", {"S1 - P1\t[PRJ0010001PRB001]", "S1 - W1\t[PRJ0010001GWP001]"}},
      {3, 1, u"", {"S2 - F2\t[PRJ0010002FIL001]"}},
      {4, -1, u"", {}},  // no such list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " leave out " << c.leaveOut << " type "
                                    << ToUtf8(c.invType));
    // The entry already in the list must survive, since the method appends. This is why one more
    // line than the case names is expected.
    std::vector<String> list{u"kept"};
    project->OBJECT_GetInvList(c.kind, c.leaveOut, list, c.invType);
    ASSERT_EQ(list.size(), c.lines.size() + 1);
    EXPECT_EQ(ToUtf8(list[0]), "kept");
    std::vector<std::string> got;
    for (size_t i = 1; i < list.size(); ++i) got.push_back(ToUtf8(list[i]));
    if (c.kind != 1) std::sort(got.begin(), got.end());  // sub-entry lists have no order
    EXPECT_EQ(got, c.lines);
  }
}

// ================================================================ measurement points

TEST_P(InventoryLists, MeasurementPointsOfTheCachedRegisterEntry) {
  auto o = NewInvObject(4);
  AddRow(*o->TABLES_TableNeeded(u"TIHEAD"), 1, u"PRJ0010004LOC000");
  TSClass_Table& samples = *o->TABLES_TableNeeded(u"TIPRB");
  const int name = samples.FieldDefs()->FindFieldIndex(u"INVNAME");
  AddRow(samples, 1, u"PRJ0010004PRB001")->SetValue(name, u"KP");
  AddRow(samples, 2, u"PRJ0010004PRB002")->SetValue(name, u"WP");
  AddRow(samples, 3, u"PRJ0010004PRB003")->SetValue(name, u"kp");  // codes compare with case
  o->TABLES_SetAllUpdStatus();
  o->TABLES_CalculateUpdated();
  // The order matters: the register row and the saved samples must be in the database before
  // LOCREG_ReadInfo reads location 4. MES_GetInvIDList takes no location and answers from the
  // entry read last.
  Register(4, kInvType, u"Borehole");
  project->OBJECT_Save(*o, 0);
  project->LOCREG_ReadInfo(4, {TPJ_LocRegLoad::lrlAll}, TUnitType::tuc_original);
  std::vector<String> asked;
  // Stands in for the dictionary. Type 1 yields KP and XX, of which only KP has a sample, PRB001,
  // because "kp" differs in case. Type 9 reports a failed load and other types yield no codes; in
  // both cases the list is left as it was.
  PJO_InventoryServices().DictionaryCodesOfType = [&asked](TPJO_Database&, const String& dictionary, int32_t codeType,
                                                           std::vector<String>& codes) {
    asked.push_back(dictionary + u":" + IntToStr(codeType));
    if (codeType == 9) return false;  // does not load
    codes = codeType == 1 ? std::vector<String>{u"KP", u"XX"} : std::vector<String>{};
    return true;
  };
  // Sample type 0 asks for all samples. For locations the sample type plays no part: type 5 still
  // gives the location's id and replaces the list.
  struct Case {
    TMesPointRegType kind;
    int32_t sampleType;
    std::vector<std::string> list;
  } cases[] = {
      // the cached ids replace the list
      {TMesPointRegType::mprt_PrbReg, 0, {"PRJ0010004PRB001", "PRJ0010004PRB002", "PRJ0010004PRB003"}},
      {TMesPointRegType::mprt_LocReg, 5, {"PRJ0010004LOC000"}},
      // samples of a code type are appended
      {TMesPointRegType::mprt_PrbReg, 1, {"before", "PRJ0010004PRB001"}},
      {TMesPointRegType::mprt_PrbReg, 2, {"before"}},
      {TMesPointRegType::mprt_PrbReg, 9, {"before"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.sampleType);
    std::vector<String> list{u"before"};
    project->MES_GetInvIDList(c.kind, c.sampleType, list);
    std::vector<std::string> got;
    for (const String& s : list) got.push_back(ToUtf8(s));
    if (c.sampleType == 0) std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.list);
  }
  ASSERT_FALSE(asked.empty());
  // The first question comes from the third case. Had the cases with sample type 0 or 5 asked the
  // dictionary, the entry would end in 0 or 5.
  EXPECT_EQ(ToUtf8(asked[0]), "PRBART:1");
}

// ================================================================ calculation-module results

class ResultObjects : public InventoryLists {
 protected:
  void SetUp() override {
    InventoryLists::SetUp();
    if (!db) return;
    // The type's structures do not include this table, so it is created by hand, and before the
    // first Result call, which inserts into it.
    Sql(u"CREATE TABLE STAVIX_LOC_G1GROOPT (PRJ_ID VARCHAR(6), LOCID INTEGER, RECID INTEGER, OBJECTGUID "
        u"VARCHAR(38), OBJECTOPT INTEGER)");
    other = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    other->ProjectParams()->SetPrjID(u"PRJ002");
    other->ProjectDatabase = db.get();
    // In PRJ001 the names run against the location numbers, so that reading in name order can be
    // told from reading in location order.
    Result(project.get(), 1, u"Analysis B", u"{G1}", 1);
    Result(project.get(), 2, u"Analysis A", u"{G2}", 2);
    Result(other.get(), 1, u"Analysis C", u"{G3}", 1);
  }
  // Writes all parts of one result under the given project. The head record carries the same name
  // as the register row, which lets Names show that the object itself was loaded and not just
  // listed.
  void Result(TSClass_DatabaseProject* p, int32_t locationID, const String& name, const String& guid, int kind) {
    TPJO_LocRegObjectData v;
    v.ProjectID = p->ProjectID();
    v.LocationID = locationID;
    v.ObjectType = kResultType;
    v.InvID = v.ProjectID + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000";
    v.LongName = name;
    p->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, v);
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(p->DatabaseName(), p->ProjectID(), locationID, *db->DatabaseOTD(),
                                             kResultType, u"20240101", 0);
    AddRow(*o->TABLES_TableNeeded(u"G1HEAD"), 1, v.InvID)->SetValueByFieldName(u"LONGNAME", name);
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    p->OBJECT_Save(*o, 0);
    Sql(u"INSERT INTO STAVIX_LOC_G1GROOPT (PRJ_ID, LOCID, RECID, OBJECTGUID, OBJECTOPT) VALUES ('" + p->ProjectID() +
        u"', " + IntToStr(locationID) + u", 1, '" + guid + u"', " + IntToStr(kind) + u")");
  }
  // Gives entries such as "PRJ001/2 Analysis A", with the name taken from the first head record.
  // The cast is unchecked, so the collection must come from a read that returns whole objects, not
  // class data.
  static std::vector<std::string> Names(const TS_Stavix& collection) {
    std::vector<std::string> names;
    for (int i = 0; i < collection.Count(); ++i) {
      auto* o = static_cast<TSClass_StavixObject*>(collection.CollectionItemClass(i));
      names.push_back(ToUtf8(o->ProjectID()) + "/" + std::to_string(o->ObjectID()) + " " +
                      ToUtf8(o->GENDATA_Table()->GetRecord(0)->GetValue(u"LONGNAME")));
    }
    return names;
  }
  // Second project, PRJ002, on the same database. It stays unset when SetUp stops for lack of a
  // database.
  StavixPtr<TSClass_DatabaseProject> other;
};

TEST_P(ResultObjects, ReadByProjectKindOrIdentifier) {
  // The read asks for a project by its id in order to load a result from it. Handing out the
  // matching project is what makes {G3} of PRJ002 reachable from PRJ001.
  PJO_InventoryServices().VirtualProjectNeeded = [this](TPJO_Database&, const String& id) {
    return id == u"PRJ002" ? other.get() : project.get();
  };
  // Without an identifier only the project's own results are read, in order of name, and kind 0
  // does not filter by kind. The identifier with quotes must match nothing, as it is compared as a
  // value.
  struct Case {
    const char16_t* type;
    const char16_t* guid;
    int32_t kind;
    std::vector<std::string> objects;
  } cases[] = {
      {kResultType, u"", 0, {"PRJ001/2 Analysis A", "PRJ001/1 Analysis B"}},
      {kResultType, u"", 1, {"PRJ001/1 Analysis B"}},
      {kResultType, u"{G3}", 0, {"PRJ002/1 Analysis C"}},  // by identifier, in any project
      {kResultType, u"' OR ''='", 0, {}},
      {u"G1GRPANL", u"", 0, {}},  // a type the database does not know
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ToUtf8(c.type) << " " << ToUtf8(c.guid) << " " << c.kind);
    auto collection = TS_Stavix::CreateRoot<TSClass_Tables>();
    project->TOLVAN_ReadObjects(c.type, *collection, true, c.guid, c.kind);
    EXPECT_EQ(Names(*collection), c.objects);
  }
  EXPECT_TRUE(project->TOLVAN_HasResultObject(u"{G2}"));
  EXPECT_FALSE(project->TOLVAN_HasResultObject(u"{G4}"));
  EXPECT_FALSE(project->TOLVAN_HasResultObject(u"' OR ''='"));
}

TEST_P(ResultObjects, AFailedLoadStopsTheReadAndLeavesNoObject) {
  // without the registry another project's result cannot be reached
  auto collection = TS_Stavix::CreateRoot<TSClass_Tables>();
  EXPECT_THROW(project->TOLVAN_ReadObjects(kResultType, *collection, true, u"{G3}", 0), EStavixError);
  EXPECT_EQ(collection->Count(), 0);
  // a project that cannot load (it has no database) stops the read
  auto detached = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
  // It has the right id but no database, so the failure comes from loading the result and not from
  // finding the project.
  detached->ProjectParams()->SetPrjID(u"PRJ001");
  PJO_InventoryServices().VirtualProjectNeeded = [&](TPJO_Database&, const String&) { return detached.get(); };
  try {
    project->TOLVAN_ReadObjects(kResultType, *collection, true, String(), 0);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    // The reason for the stop is expected as the last entry of the error list.
    EXPECT_EQ(ToUtf8(e.Errors().back()), ToUtf8(GetMessage(2014)));
  }
  EXPECT_EQ(collection->Count(), 0);
}

// With the third argument false the read returns each result's head class data instead of the
// object. A string list serves as class data here, as its text shows which result it came from.
// The results that SetUp stored are of another type and must not appear.
TEST_P(ResultObjects, WithoutObjectsTheClassDataOfTheResultsAreCollected) {
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"G1GRACTN", u"Analysis run", 0);
  AddStructure(otd, *type, u"G1ACT", u"LOCHEAD", 1)->Description()->SetFlag(10, true);  // the head is class data
  otd.CheckObjectTypeStructures();
  db->TABLES_CheckObjectTypeLOCTables(u"G1GRACTN");
  for (int32_t id : {5, 6}) {
    TPJO_LocRegObjectData v;
    v.ProjectID = u"PRJ001";
    v.LocationID = id;
    v.ObjectType = u"G1GRACTN";
    v.InvID = u"PRJ001" + Ext_Str::IntToStrZeroPad(id, 4) + u"LOC000";
    // Location 5 becomes "Run 5" and location 6 "Run 4", so order by name is the reverse of order
    // by location.
    v.LongName = u"Run " + IntToStr(10 - id);  // 6 sorts first
    project->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, v);
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", id, *db->DatabaseOTD(), u"G1GRACTN",
                                             u"20240101", 0);
    TSClass_Table* head = o->TABLES_TableNeeded(u"G1ACT");
    auto data = TS_Stavix::CreateRoot<TSClass_StringList>();
    data->AddString(u"run " + IntToStr(id));
    // The release hands the list over to the table, which owns it from here on.
    head->SetTableClassData(StavixPtr<TS_Stavix>(data.release()));
    // Marks the class data as changed by hand, since this test does not call the status methods
    // that the other saves rely on.
    head->TableData()->WasUpdateC = true;
    project->OBJECT_Save(*o, 0);
    Sql(u"INSERT INTO STAVIX_LOC_G1GROOPT (PRJ_ID, LOCID, RECID, OBJECTGUID, OBJECTOPT) VALUES ('PRJ001', " +
        IntToStr(id) + u", 1, '{A" + IntToStr(id) + u"}', 1)");
  }
  auto collection = TS_Stavix::CreateRoot<TSClass_Tables>();
  project->TOLVAN_ReadObjects(u"G1GRACTN", *collection, false, String(), 0);
  ASSERT_EQ(collection->Count(), 2);
  std::vector<std::string> got;
  for (int i = 0; i < collection->Count(); ++i) {
    auto* item = dynamic_cast<TSClass_StringList*>(collection->CollectionItemClass(i));
    ASSERT_NE(item, nullptr);
    got.push_back(ToUtf8(item->GetString(0)) + " #" + std::to_string(item->SortID));
  }
  // SortID numbers the collected items from 1 in the order of the read, so the list from location
  // 6 comes first.
  EXPECT_EQ(got, (std::vector<std::string>{"run 6 #1", "run 5 #2"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, InventoryLists, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });
// The derived fixture needs its own instantiation. It runs only the tests declared for
// ResultObjects; those of InventoryLists are not repeated.
INSTANTIATE_TEST_SUITE_P(Backends, ResultObjects, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
