// Table checks of a project database on a SQLite file: the system tables of
// a new and of an existing project, the location-register upgrade, the
// database version and the data tables of an object type.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Runs a TPJO_Database against a SQLite file per test, and in one test against MariaDB and
// PostgreSQL as well. Create builds the file with its system tables; Reopen and Open then replace
// db with a new connection to that file, so what is checked afterwards has to come from the stored
// tables and not from objects left in memory. Open adds the two checks a project goes through on
// opening, system tables first and version second. The derived fixtures prepare object types,
// either directly in the database's own schema or in a separate source schema from which they are
// registered.
class PJOTables : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    // The base name holds the process id and the test name, so tests running side by side in
    // several processes do not share a file. A leftover of an aborted run is removed; a file that
    // is not there is no error for fs::remove.
    file_ = prjtest::TestFileBase("pjo") + ".db";
    fs::remove(file_);
  }
  void TearDown() override {
    // Closes the connection before the file goes. Left to the destructor of the fixture, the
    // database would still be open while its file is deleted.
    db.reset();
    fs::remove(file_);
  }

  // A new project database (system tables created, version 1).
  void Create() { db = prjtest::NewProjectDatabase(file_); }
  // The same file opened again, without checks.
  void Reopen(bool readOnly = false) {
    // The old connection has to end first: the assignment below evaluates its right side before it
    // drops the old object, so two connections to the file would overlap without this reset.
    db.reset();
    db = prjtest::ConnectProjectDatabase(file_, readOnly);
  }
  // What the open routine runs first.
  void Open(bool readOnly = false) {
    Reopen(readOnly);
    // False stands for an existing project, where NewProjectDatabase passes true. In this mode a
    // missing object-type table raises an error instead of being created.
    db->TABLES_CheckSystemTables(false);
    db->SYSINFO_CheckDBVersion();
  }
  void ExpectIntact() { prjtest::ExpectIntact(*db); }
  // Null when no structure is cached under the descriptor, so tests assert the result before using
  // it. Ask again after each Reopen, since the pointer comes from the db object that Reopen
  // destroys.
  TSClass_FieldDefs* Cached(const char16_t* desc) {
    TSClass_TableStructure* s = db->DatabaseStructures()->TableStructureByDescriptor(desc);
    return s ? s->FieldDefs() : nullptr;
  }

  std::string file_;
  std::unique_ptr<TPJO_Database> db;
};

// ================================================================ system tables

TEST_F(PJOTables, NewDatabaseGetsAllSystemTablesAndVersionOne) {
  Create();
  // Tables carry the full name in the database, the cache only the last part: STAVIX_ plus
  // SYS_LOCTYPES is the table STAVIX_SYS_LOCTYPES, cached as LOCTYPES.
  const char16_t* tables[] = {u"LOC_LOCREG",   u"LOC_FILREG",   u"LOC_PRBREG",  u"MES_MESREG",  u"SYS_LOCTYPES",
                              u"SYS_LOCTABS",  u"SYS_LOCTABTY", u"SYS_LOCSTRS", u"SYS_PRJDEFS", u"SYS_INVTYPES",
                              u"SYS_INVTABS",  u"SYS_DATTYPES", u"SYS_STFGRP",  u"SYS_MESSTRS", u"SYS_SYSINFO"};
  for (const char16_t* t : tables) EXPECT_TRUE(db->TableInDBExists(String(u"STAVIX_") + t)) << ToUtf8(t);
  for (const char16_t* d : {u"LOCREG", u"FILREG", u"PRBREG", u"MESREG", u"LOCTYPES", u"MESSTRS", u"SYSINFO"})
    EXPECT_NE(Cached(d), nullptr) << ToUtf8(d);
  // the register got EPSG and is cached with it
  ASSERT_NE(Cached(u"LOCREG"), nullptr);
  EXPECT_TRUE(Cached(u"LOCREG")->HasField(u"EPSG"));
  // FILREG and PRBREG are cached without the project id
  EXPECT_FALSE(Cached(u"FILREG")->HasField(u"PRJ_ID"));
  EXPECT_TRUE(Cached(u"LOCREG")->HasField(u"PRJ_ID"));
  EXPECT_EQ(db->FCheckedDBVersion, 1);
  EXPECT_EQ(db->FMESREGField_PARSMPID, -1);

  String value;
  // The version is the SYSINFO row with INFO_TYPE 1: the number stands as text in INFO_VAL, its
  // label in INFO_DEF.
  db->GetFieldValue(u"STAVIX_SYS_SYSINFO", u"INFO_VAL", TSDO_SQLCondition::Compare(u"INFO_TYPE", u"=", 1), value);
  EXPECT_EQ(ToUtf8(value), "1");
  db->GetFieldValue(u"STAVIX_SYS_SYSINFO", u"INFO_DEF", TSDO_SQLCondition::Compare(u"INFO_TYPE", u"=", 1), value);
  EXPECT_EQ(ToUtf8(value), "Database version");

  // Opening an existing project must read the version row and not write another, hence the record
  // count of 1 below.
  Open();
  EXPECT_EQ(db->FCheckedDBVersion, 1);
  EXPECT_TRUE(Cached(u"LOCREG")->HasField(u"EPSG"));
  ASSERT_NE(db->FSysInfo(), nullptr);
  EXPECT_EQ(db->FSysInfo()->RecordCount(), 1);
  ExpectIntact();
}

TEST_F(PJOTables, ExistingDatabaseLackingAnObjectTypeTableIsRefused) {
  Create();
  db->DropTableInDB(u"STAVIX_SYS_LOCTABS");
  Reopen();
  // Calls the table check alone, so the error is known to come from it and not from the version
  // check that Open would run next.
  EXPECT_THROW(db->TABLES_CheckSystemTables(false), EStavixError);
  // the measurement tables of an existing database are created when missing
  Create();
  db->DropTableInDB(u"STAVIX_SYS_DATTYPES");
  Open();
  EXPECT_TRUE(db->TableInDBExists(u"STAVIX_SYS_DATTYPES"));
  ExpectIntact();
}

TEST_F(PJOTables, RegisterLackingEPSGGetsTheColumnUnlessReadOnly) {
  Create();
  // Dropping the column brings the register back to a layout without EPSG, the state that the
  // upgrade has to recognise.
  db->AlterTableDropField(u"STAVIX_LOC_LOCREG", u"EPSG");
  // read-only: the open goes on with the structure as found
  Open(true);
  ASSERT_NE(Cached(u"LOCREG"), nullptr);
  // A read-only connection cannot alter the table, so the cached structure must show the column as
  // absent. Were it cached with EPSG, later statements would name a column the table lacks.
  EXPECT_FALSE(Cached(u"LOCREG")->HasField(u"EPSG"));
  EXPECT_EQ(db->FCheckedDBVersion, 1);
  // writable: the column is added and the register cached with it
  Open();
  ASSERT_NE(Cached(u"LOCREG"), nullptr);
  const TSClass_FieldDef* epsg = Cached(u"LOCREG")->FindFieldDef(u"EPSG");
  ASSERT_NE(epsg, nullptr);
  EXPECT_EQ(ToUtf8(epsg->Field_Type()), "N");
  EXPECT_FALSE(db->TABLES_NeedAppendLOCREGStructure());
  Reopen();
  std::vector<String> rows;
  // Selecting the column over a new connection shows that it is in the file and not just in the
  // cached structure. No location was entered, so the result is empty.
  EXPECT_NO_THROW(db->GetValueListUserSQL(u"SELECT EPSG FROM STAVIX_LOC_LOCREG", &rows));
  EXPECT_TRUE(rows.empty());
  ExpectIntact();
}

TEST_F(PJOTables, UniquePrepareCreatesOnlyInAnEmptyDatabase) {
  Create();
  db->DropTableInDB(u"STAVIX_SYS_STFGRP");
  db->TABLES_UniquePrepareDatabase();  // not empty: nothing happens
  EXPECT_FALSE(db->TableInDBExists(u"STAVIX_SYS_STFGRP"));
  // A second file that has not been through TABLES_CheckSystemTables, unlike the one Create makes.
  // The factory builds a TPJO_Database, which is what makes the downcast below valid.
  auto made = sdotest::OpenSQLite(file_ + "2", [](TSDO_DataBaseType t, const String& n) {
    return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
  });
  auto* fresh = static_cast<TPJO_Database*>(made.get());
  fresh->TABLES_UniquePrepareDatabase();
  EXPECT_TRUE(fresh->TableInDBExists(u"STAVIX_SYS_STFGRP"));
  EXPECT_EQ(fresh->FCheckedDBVersion, 1);
  // Closes the connection before its file is removed; fresh dangles from here on. TearDown knows
  // only file_, so the second file has to be deleted in the test itself.
  made.reset();
  fs::remove(file_ + "2");
}

// A new database on a server is empty though the server holds other
// databases (another project's, its own system ones): it gets its tables.
TEST_F(PJOTables, UniquePrepareCreatesInAFreshServerDatabase) {
  for (const bool postgres : {false, true}) {
    SCOPED_TRACE(postgres ? "PostgreSQL" : "MariaDB");
    std::string skip;
    auto make = [](TSDO_DataBaseType t, const String& n) {
      return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
    };
    auto other = postgres ? sdotest::OpenPostgres(skip, make) : sdotest::OpenMariaDB(skip, make);
    // Goes on with the next server instead of skipping the whole test, so a missing MariaDB does
    // not keep PostgreSQL from being tested.
    if (!other) {
      std::cout << "skipped: " << skip << '\n';
      continue;
    }
    // Fills the first database and keeps it open while the second is prepared. A test for
    // emptiness that looked at the whole server would find these tables and create none in the
    // second database.
    static_cast<TPJO_Database*>(other.get())->TABLES_UniquePrepareDatabase();
    auto made = postgres ? sdotest::OpenPostgres(skip, make) : sdotest::OpenMariaDB(skip, make);
    // An assertion and no skip: the server has just supplied the first database, so failing to
    // supply a second one is an error.
    ASSERT_TRUE(made) << skip;
    auto* fresh = static_cast<TPJO_Database*>(made.get());
    fresh->TABLES_UniquePrepareDatabase();
    EXPECT_TRUE(fresh->TableInDBExists(u"STAVIX_SYS_STFGRP"));
    EXPECT_EQ(fresh->FCheckedDBVersion, 1);
  }
}

// ================================================================ version

TEST_F(PJOTables, VersionAboveFourIsRefusedWithTheJoinedText) {
  struct Case {
    int32_t version;
    bool opens;
  };
  // The limit is 4: 4 itself opens, 5 is the first version refused, and 2 shows that a version
  // below the limit opens without being raised to it.
  for (const Case& c : {Case{4, true}, Case{5, false}, Case{2, true}}) {
    SCOPED_TRACE(c.version);
    // Each case must begin at version 1 again. The last one writes 2 after a case that wrote 5,
    // and a lower version would not replace a higher one.
    Create();
    db->SYSINFO_WriteDBVersion(c.version);
    EXPECT_EQ(db->FCheckedDBVersion, c.version);
    Reopen();
    // The steps of Open are called singly here, so that the table check runs outside the try block
    // and only the version check may raise the expected error.
    db->TABLES_CheckSystemTables(false);
    if (c.opens) {
      db->SYSINFO_CheckDBVersion();
      EXPECT_EQ(db->FCheckedDBVersion, c.version);
      ExpectIntact();
      continue;
    }
    try {
      db->SYSINFO_CheckDBVersion();
      ADD_FAILURE() << "version 5 opened";
    } catch (const EStavixError& e) {
      // The whole numbers 5 and 4 appear in the text with one decimal, and DB1 is the name
      // ConnectProjectDatabase gives the database, not the file name.
      EXPECT_EQ(ToUtf8(e.Message()),
                "The version number of the database 'DB1' is '5.0'. Your Stavix version works with Stavix "
                "databases only up to version '4.0'.\r\n\r\nYou need a newer Stavix version to open this "
                "database.\r\n\r\nPlease contact your Stavix administrator or the Stavix Support Team.");
    }
  }
}

TEST_F(PJOTables, LowerVersionChangesNothing) {
  Create();
  db->SYSINFO_WriteDBVersion(3);
  // Writing 2 over 3 must have no effect, neither on the value in memory nor, as the reopening
  // shows, on the stored row. The record count of 1 shows that raising the version from 1 to 3
  // added no second row.
  db->SYSINFO_WriteDBVersion(2);
  EXPECT_EQ(db->FCheckedDBVersion, 3);
  Open();
  EXPECT_EQ(db->FCheckedDBVersion, 3);
  EXPECT_EQ(db->FSysInfo()->RecordCount(), 1);
  // a database without the version table opens as version 1
  db->DropTableInDB(u"STAVIX_SYS_SYSINFO");
  Open();
  // The version check accepts the missing table without creating it, so code that uses FSysInfo
  // has to expect null even after a successful open.
  EXPECT_EQ(db->FSysInfo(), nullptr);
  EXPECT_EQ(db->FCheckedDBVersion, 1);
  // the first write creates the table and its row
  db->SYSINFO_WriteDBVersion(2);
  Open();
  EXPECT_EQ(db->FCheckedDBVersion, 2);
  ExpectIntact();
}

// ================================================================ object-type tables

class PJOObjectTypeTables : public PJOTables {
 protected:
  // Adds a structure to the schema of db itself, so Create must have run. Its fields are those of
  // the system structure sysName plus F1, renumbered once F1 is appended. The collection keeps the
  // structure; the pointer is returned so that callers can set further flags, such as 9 for
  // history or 10 for class data. Flag 0 marks the main table.
  TSClass_TableStructure* AddStructure(const String& desc, int kind, const String& sysName, bool main) {
    TSClass_ObjectTypeDefinitions& s = *db->DatabaseOTD();
    auto* ts = static_cast<TSClass_TableStructure*>(
        s.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(sysName)->FieldDefs());
    ts->FieldDefs()->AddField(u"F1", u"C", 20, 0);
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    ts->Description()->SetFlag(0, main);
    return ts;
  }
  // The type names four tables but only three get a structure. MISSING stays without one to show
  // that the table check passes over such a name instead of failing.
  void MakeSchema() {
    TSClass_ObjectType* t = db->DatabaseOTD()->ObjectTypes()->AddObjectType(u"G1TEST", u"Test borehole", 1u << 2);
    for (const char16_t* n : {u"LOCHEAD", u"MISSING", u"LAYERS", u"CLASSES"}) t->TableNames()->AddString(n);
    AddStructure(u"LOCHEAD", 1, u"LOCHEAD", true)->Description()->SetFlag(9, true);  // with history
    AddStructure(u"LAYERS", 2, u"LOCDEPTH", false);
    AddStructure(u"CLASSES", 2, u"LOCDEPTH", false)->Description()->SetFlag(10, true);  // class data
  }
};

TEST_F(PJOObjectTypeTables, TablesOfATypeAreCheckedOnce) {
  Create();
  MakeSchema();
  // The type was added as G1TEST; the lower-case name shows that the look-up ignores case.
  db->TABLES_CheckObjectTypeLOCTables(u"g1test");
  for (const char16_t* t : {u"STAVIX_LOC_LOCHEAD", u"STAVIX_DEF_LOCHEAD", u"STAVIX_HIS_LOCHEAD", u"STAVIX_LOC_LAYERS",
                            u"STAVIX_LOC_CLASSES"})
    EXPECT_TRUE(db->TableInDBExists(t)) << ToUtf8(t);
  EXPECT_FALSE(db->TableInDBExists(u"STAVIX_DEF_LAYERS"));
  EXPECT_FALSE(db->TableInDBExists(u"STAVIX_LOC_MISSING"));

  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSClass_TableStructure* head = otd.TableStructureByDescriptor(u"LOCHEAD");
  TSClass_TableStructure* classes = otd.TableStructureByDescriptor(u"CLASSES");
  TSClass_TableStructure* layers = otd.TableStructureByDescriptor(u"LAYERS");
  // These marks sit on the structure and record what has been checked. LAYERS has neither a
  // default nor a history table, so its two marks for them stay false even though the structure
  // itself counts as checked.
  for (auto* s : {head, layers, classes}) EXPECT_TRUE(s->StructurePhysicalChecked);
  EXPECT_FALSE(layers->DefaultTableChecked);
  EXPECT_FALSE(layers->HistoryTableChecked);
  EXPECT_TRUE(head->DefaultTableChecked);
  EXPECT_TRUE(head->HistoryTableChecked);
  EXPECT_TRUE(classes->ClassTableChecked);
  ASSERT_TRUE(classes->ClassTableFieldDefs);
  EXPECT_TRUE(static_cast<TSClass_FieldDefs*>(classes->ClassTableFieldDefs.get())->HasField(u"GCLASSDATA"));
  // the project id was there for the check only
  EXPECT_FALSE(head->FieldDefs()->HasField(u"PRJ_ID"));
  std::vector<String> rows;
  EXPECT_NO_THROW(db->GetValueListUserSQL(u"SELECT PRJ_ID FROM STAVIX_LOC_LOCHEAD", &rows));  // the table has it

  // a second check runs no table command: a dropped table stays dropped
  db->DropTableInDB(u"STAVIX_LOC_LAYERS");
  db->TABLES_CheckObjectTypeLOCTables(u"G1TEST");
  EXPECT_FALSE(db->TableInDBExists(u"STAVIX_LOC_LAYERS"));
  ExpectIntact();
}

TEST_F(PJOObjectTypeTables, UniqueLocationIdsWidenTheProjectIdOfTheDefaultTable) {
  Create();
  // Has to be set before the tables are checked, because the width of PRJ_ID is fixed when the
  // default table is created and a checked structure is not gone through again.
  db->DatabaseDefs().FUniqueLocationID = true;
  MakeSchema();
  db->TABLES_CheckObjectTypeLOCTables(u"G1TEST");
  auto typeOf = [&](const char16_t* table) {
    std::vector<String> rows;
    db->GetValueListUserSQL(String(u"SELECT type FROM pragma_table_info('") + table + u"') WHERE name = 'PRJ_ID'",
                            &rows);
    return rows.empty() ? std::string() : ToUtf8(rows[0]);
  };
  EXPECT_NE(typeOf(u"STAVIX_DEF_LOCHEAD").find("30"), std::string::npos) << typeOf(u"STAVIX_DEF_LOCHEAD");
  EXPECT_EQ(typeOf(u"STAVIX_LOC_LOCHEAD").find("30"), std::string::npos) << typeOf(u"STAVIX_LOC_LOCHEAD");
  EXPECT_TRUE(db->DatabaseOTD()->TableStructureByDescriptor(u"LOCHEAD")->DefaultTableChecked);
}

TEST_F(PJOObjectTypeTables, DocumentTablesAndHeadTableLookup) {
  Create();
  MakeSchema();
  // Uses the same structures as the location tables but the prefix STAVIX_ADC_, so LAYERS becomes
  // STAVIX_ADC_LAYERS and no STAVIX_LOC_LAYERS appears.
  db->TABLES_CheckObjectTypeADCTables(u"G1TEST");
  // document tables have no default or history table of their own name
  EXPECT_TRUE(db->TableInDBExists(u"STAVIX_ADC_LOCHEAD"));
  EXPECT_FALSE(db->DatabaseOTD()->TableStructureByDescriptor(u"LOCHEAD")->HistoryTableChecked);
  EXPECT_TRUE(db->TableInDBExists(u"STAVIX_ADC_LAYERS"));
  EXPECT_FALSE(db->TableInDBExists(u"STAVIX_LOC_LAYERS"));

  TSClass_TableStructure* head = db->TABLES_GetHeadTabStructByOTDescriptor(u"g1test");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(ToUtf8(head->Description()->Tab_Desc()), "LOCHEAD");
  EXPECT_EQ(db->TABLES_GetHeadTabStructByOTDescriptor(u"NOTYPE"), nullptr);
  // The head table is found by flag 0 and not by its name or position: with the flag cleared,
  // LOCHEAD is still the first table of the type but the look-up gives null.
  head->Description()->SetFlag(0, false);  // no main table: none
  EXPECT_EQ(db->TABLES_GetHeadTabStructByOTDescriptor(u"G1TEST"), nullptr);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// ================================================================ object types of a project

class PJOLocTypes : public PJOTables {
 protected:
  // The base SetUp must come first, since it creates the system structures that Add reads. The
  // types are kept in a source apart from the database, so the database can know them only by
  // registering or loading them. Both types name LAYERS, which makes it the case of a structure
  // that is already stored when the second type arrives.
  void SetUp() override {
    PJOTables::SetUp();
    source = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* t = source->ObjectTypes()->AddObjectType(u"G1TEST", u"Test borehole", 1u << 2);
    for (const char16_t* n : {u"LOCHEAD", u"LAYERS"}) t->TableNames()->AddString(n);
    source->ObjectTypes()->AddObjectType(u"G2TEST", u"Second", 0)->TableNames()->AddString(u"LAYERS");
    Add(u"LOCHEAD", 1, u"LOCHEAD", true)->Description()->SetTab_InvestigationType(u"BOH");
    Add(u"LAYERS", 2, u"LOCDEPTH", false);
  }
  TSClass_TableStructure* Add(const String& desc, int kind, const String& sysName, bool main) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        source->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(sysName)->FieldDefs());
    // F1 gets a distinct value in each text attribute, so a column mixed up while writing or
    // reading shows when the structure is loaded back.
    ts->FieldDefs()->AddField(u"F1", u"C", 20, 0, 0, 0, u"Long name", u"DIC1", u"GRP", u"m", u"0.00", u"7");
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetDisplayNameCLDefault(u"Table " + desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    ts->Description()->SetFlag(0, main);
    return ts;
  }
  void TearDown() override {
    // The callback set by a test may hold references to that test's local variables. Clearing it
    // here, also after a failed assertion, keeps a later test from calling it once those are gone.
    PJO_ObjectTypeServices().LoadObjectTypeDictionaries = nullptr;
    PJOTables::TearDown();
  }
  // Counts rows and not distinct values: G1TEST with its two tables makes two LOCTABS rows with
  // the same GEN_DESC, which a distinct count would give as 1.
  int Count(const char16_t* table) {
    const String field = String(table) == u"LOCTYPES" || String(table) == u"LOCTABS" ? u"GEN_DESC" : u"TAB_DESC";
    return db->GetRecordCount(String(u"STAVIX_SYS_") + table, field, TSDO_SQLCondition(), TSDO_Distinct::tsdod_All);
  }
  StavixPtr<TSClass_ObjectTypeDefinitions> source;
};

TEST_F(PJOLocTypes, RegisteredTypesAreReadBackWithTheirStructures) {
  Create();
  EXPECT_FALSE(db->LOCTYPE_IsInDatabase(u"G1TEST"));
  db->LOCTYPE_AddToDatabase(u"G1TEST", *source);
  EXPECT_TRUE(db->LOCTYPE_IsInDatabase(u"G1TEST"));
  // The quote must stay part of the value compared. Pasted into the statement as it is, it would
  // end the literal, and the OR part would match the row of G1TEST.
  EXPECT_FALSE(db->LOCTYPE_IsInDatabase(u"G1TEST' OR '1'='1"));
  // LOCSTRS holds one row per field. The 2 stands for one PRJ_ID in each of the two structures,
  // which the source structures themselves do not have.
  const int fields = source->TableStructureByDescriptor(u"LOCHEAD")->FieldDefs()->Count() +
                     source->TableStructureByDescriptor(u"LAYERS")->FieldDefs()->Count() + 2;  // with PRJ_ID
  EXPECT_EQ(Count(u"LOCTYPES"), 1);
  EXPECT_EQ(Count(u"LOCTABS"), 2);
  EXPECT_EQ(Count(u"LOCTABTY"), 2);
  EXPECT_EQ(Count(u"LOCSTRS"), fields);
  // the project-id field was added for the write only
  EXPECT_FALSE(source->TableStructureByDescriptor(u"LOCHEAD")->FieldDefs()->HasField(u"PRJ_ID"));
  // a type whose tables all exist writes only its type and table rows
  db->LOCTYPE_AddToDatabase(u"G2TEST", *source);
  // G2TEST adds one type row and, having only LAYERS, one table row: LOCTABS goes from 2 to 3. The
  // structure of LAYERS is already stored, so LOCTABTY and LOCSTRS keep their counts.
  EXPECT_EQ(Count(u"LOCTYPES"), 2);
  EXPECT_EQ(Count(u"LOCTABS"), 3);
  EXPECT_EQ(Count(u"LOCTABTY"), 2);
  EXPECT_EQ(Count(u"LOCSTRS"), fields);
  // an unknown type writes nothing
  db->LOCTYPE_AddToDatabase(u"NOTYPE", *source);
  EXPECT_EQ(Count(u"LOCTYPES"), 2);

  Open();
  db->LOCTYPE_LoadSystemDataStavixDB();
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSClass_ObjectType* t = otd.FindObjectType(u"G1TEST", false);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ToUtf8(t->DisplayNameCLDefault()), "Test borehole");
  EXPECT_EQ(t->Options(), 1u << 2);
  // The order of the tables has to survive the round trip; sorted by name, LAYERS would come
  // first.
  EXPECT_EQ(t->GetTableNames(), (std::vector<String>{u"LOCHEAD", u"LAYERS"}));
  TSClass_TableStructure* head = otd.TableStructureByDescriptor(u"LOCHEAD");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(ToUtf8(head->Description()->Tab_InvestigationType()), "BOH");
  EXPECT_EQ(head->Description()->Tab_Type(), 1);
  EXPECT_TRUE(head->Description()->IsMainTab());
  EXPECT_FALSE(head->FieldDefs()->HasField(u"PRJ_ID"));
  const TSClass_FieldDef* f1 = head->FieldDefs()->FindFieldDef(u"F1");
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(ToUtf8(f1->Field_Long()), "Long name");
  EXPECT_EQ(ToUtf8(f1->Field_Dic()), "DIC1");
  EXPECT_EQ(ToUtf8(f1->Field_Unit()), "m");
  EXPECT_EQ(ToUtf8(f1->Field_Def()), "7");
  EXPECT_EQ(head->FieldDefs()->Count(), source->TableStructureByDescriptor(u"LOCHEAD")->FieldDefs()->Count());
  EXPECT_FALSE(db->LOCTYPE_HasTolvanObjects());
  ExpectIntact();
}

TEST_F(PJOLocTypes, OldInventoryIdsOfOENRMLOCAreRewritten) {
  TSClass_ObjectType* t = source->ObjectTypes()->AddObjectType(u"OENRMLOC", u"Old", 0);
  t->TableNames()->AddString(u"OENSTAMM");
  Add(u"OENSTAMM", 1, u"LOCHEAD", true)->Description()->SetTab_InvestigationType(u"OLD");
  Create();
  db->LOCTYPE_AddToDatabase(u"OENRMLOC", *source);
  // Only the first id is to change: BRG goes in after its tenth character, so P000010001000
  // becomes P000010001BRG000. The second already has letters in that place, and the third is one
  // character shorter and contains an X; both must stay as they are.
  const char* ids[] = {"P000010001000", "P000010002BOH001", "P00001000X00"};
  for (const char* id : ids)
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, INVID) VALUES ('P00001', 1, '" + FromUtf8(id) +
                   u"')");
  Open();
  db->LOCTYPE_LoadSystemDataStavixDB();
  db->LOCTYPE_CorrectOENRMLOC();
  std::vector<String> now;
  db->ReadFieldValues(u"STAVIX_LOC_LOCREG", u"INVID", TSDO_SQLCondition(), false, &now);
  // The query sets no order, so the values are sorted before they are compared.
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, (std::vector<String>{u"P000010001BRG000", u"P000010002BOH001", u"P00001000X00"}));
  String invType;
  // The correction must reach both the stored LOCTABTY row and the schema already loaded;
  // otherwise one of them would still say OLD.
  db->GetFieldValue(u"STAVIX_SYS_LOCTABTY", u"INV_TYPE", TSDO_SQLCondition::Compare(u"TAB_DESC", u"=", u"OENSTAMM"),
                    invType);
  EXPECT_EQ(ToUtf8(invType), "BRG");
  EXPECT_EQ(ToUtf8(db->DatabaseOTD()->TableStructureByDescriptor(u"OENSTAMM")->Description()->Tab_InvestigationType()),
            "BRG");
  ExpectIntact();
}

TEST_F(PJOLocTypes, RegisterWritesOnceAndLoadsDictionariesEachTime) {
  std::vector<std::pair<String, bool>> loads;
  PJO_ObjectTypeServices().LoadObjectTypeDictionaries = [&](TPJO_Database&, const String& type,
                                                            const std::vector<String>&, const std::vector<String>&,
                                                            bool withTabs) { loads.emplace_back(type, withTabs); };
  using O = TObjectTypeRegisterOption;
  Create();
  EXPECT_TRUE(db->LOCTYPE_Register(u"G1TEST", source.get(), uint8_t(O::otrop_LoadTabsDictionaries)));
  EXPECT_TRUE(db->LOCTYPE_IsInDatabase(u"G1TEST"));
  EXPECT_NE(db->DatabaseOTD()->FindObjectType(u"G1TEST", false), nullptr);
  EXPECT_NE(db->DatabaseOTD()->TableStructureByDescriptor(u"LAYERS"), nullptr);
  // already known: false, nothing written, dictionaries loaded again
  EXPECT_FALSE(db->LOCTYPE_Register(u"G1TEST", source.get(), 0));
  // Of the three calls so far this is the one whose option suppresses the callback, hence two
  // recorded loads. The first asked for the tabs dictionaries as well, the second did not.
  EXPECT_FALSE(db->LOCTYPE_Register(u"G1TEST", source.get(), uint8_t(O::otrop_WithoutLoadingDictionaries)));
  EXPECT_EQ(Count(u"LOCTYPES"), 1);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_TRUE(loads[0].second);
  EXPECT_FALSE(loads[1].second);

  // a project that holds the type in its tables reads it again
  Open();
  // The new connection does not have the type in its schema yet, so the call returns true although
  // the project's tables already hold it. It is read from them, which is why no source is needed
  // and no second row is written.
  EXPECT_TRUE(db->LOCTYPE_Register(u"G1TEST", nullptr, uint8_t(O::otrop_MustExist)));
  EXPECT_NE(db->DatabaseOTD()->FindObjectType(u"G1TEST", false), nullptr);
  EXPECT_EQ(Count(u"LOCTYPES"), 1);

  struct Case {
    const char16_t* type;
    TSClass_ObjectTypeDefinitions* from;
    uint8_t options;
    const char* first;
  };
  // NOTYPE is in neither place, and the option decides which message reports that. G2TEST does
  // exist in source, but with a null source there is nowhere to take it from.
  const Case cases[] = {
      {u"NOTYPE", source.get(), uint8_t(O::otrop_MustExist), "The object type definition NOTYPE is not defined in the project."},
      {u"NOTYPE", source.get(), 0, "The object type NOTYPE is not defined in the system."},
      {u"G2TEST", nullptr, 0, "The object type G2TEST is not defined in the system."},  // no system library
  };
  for (const Case& c : cases) {
    try {
      db->LOCTYPE_Register(c.type, c.from, c.options);
      ADD_FAILURE() << ToUtf8(c.type);
    } catch (const EStavixError& e) {
      std::vector<String> lines;
      GetErrorList(e, lines);
      ASSERT_EQ(lines.size(), 2u);
      // The cause comes first in the list; the second line is the context that names the type
      // being registered.
      EXPECT_EQ(ToUtf8(lines[0]), c.first);
      EXPECT_EQ(ToUtf8(lines[1]), "The object type " + ToUtf8(c.type) + " could not be added to the project.");
    }
  }
  // The failed calls must leave no rows behind: G1TEST is still the only type.
  EXPECT_EQ(Count(u"LOCTYPES"), 1);
  ExpectIntact();
}

TEST_F(PJOLocTypes, BrokenObjectTypeTablesAreRefused) {
  struct Case {
    const char* what;
    const char16_t* sql;
    uint16_t id;
    const char* text;
  };
  // Each statement breaks one rule among the four tables: a LOCTABS row needs its type, a type
  // needs at least one table, a type occurs once, and a table in LOCTABTY needs fields in LOCSTRS.
  const Case cases[] = {
      {"table row of an unknown type", u"INSERT INTO STAVIX_SYS_LOCTABS (GEN_DESC, TAB_DESC) VALUES ('NOTYPE', 'LAYERS')",
       1905, "The table LOCTABS contains entries in the column GEN_DESC, that are missing in the table LOCTYPES."},
      {"type without tables", u"INSERT INTO STAVIX_SYS_LOCTYPES (GEN_DESC, GEN_NAME, GEN_OPT) VALUES ('EMPTY', 'x', 0)",
       1905, "The table LOCTYPES contains entries in the column GEN_DESC, that are missing in the table LOCTABS."},
      {"double type", u"INSERT INTO STAVIX_SYS_LOCTYPES (GEN_DESC, GEN_NAME, GEN_OPT) VALUES ('G1TEST', 'x', 0)", 1904,
       "The table STAVIX_SYS_LOCTYPES contains a double entry in the column GEN_DESC."},
      {"structure without fields", u"DELETE FROM STAVIX_SYS_LOCSTRS WHERE TAB_DESC = 'LAYERS'", 1906,
       "The table LOCTABTY contains entries in the column TAB_DESC, that are missing in the table LOCSTRS."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Create();
    db->LOCTYPE_AddToDatabase(u"G1TEST", *source);
    db->ExecuteSQL(c.sql);
    // Opening succeeds in spite of the damage, because all the tables exist and only their rows
    // disagree. The error is due when the object types are loaded.
    Open();
    try {
      db->LOCTYPE_LoadSystemDataStavixDB();
      ADD_FAILURE() << "loaded";
    } catch (const EStavixError& e) {
      // The error keeps the number of the cause even though a general message is added as the
      // second line.
      EXPECT_EQ(e.SDError(), c.id);
      std::vector<String> lines;
      GetErrorList(e, lines);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(ToUtf8(lines[0]), c.text);
      EXPECT_EQ(ToUtf8(lines[1]), "The system tables for object type definition could not be read.");
    }
  }
}

}  // namespace
}  // namespace stavix
