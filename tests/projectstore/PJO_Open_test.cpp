// Opening a project database: the empty database, the unique-location
// probe, a database without object-type table, the version check and the
// close on error, and what the open database answers afterwards (rights,
// conditions, information queries).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Defs.h"
#include "model/ModelClasses.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Fixture around one SQLite file and an ini whose DB1 section points at it. StavixOpen reaches
// that ini through the MainConfigFileName hook. Raw and CreateProject prepare the content over a
// direct connection; Open then puts a new object into db, so the open routine starts with nothing
// cached from the preparation.
class PJOOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    const std::string base = prjtest::TestFileBase("pjo_open");
    file_ = base + ".db";
    ini_ = base + ".ini";
    // A file left by an interrupted run would bring its tables along and the empty-database test
    // would no longer start empty. Removing a missing file is no error.
    fs::remove(file_);
    // The stream is a temporary, so the ini is flushed and closed at the end of this statement,
    // before an open can read it.
    std::ofstream(ini_) << "[DB1]\nFireDACConnection=DriverID=SQLite;Database=" << file_ << "\n";
    const String ini = FromUtf8(ini_);
    PJO_OpenServices().MainConfigFileName = [ini] { return ini; };
  }
  void TearDown() override {
    // The connection is closed first, so the file is no longer in use when it is deleted.
    db.reset();
    // The hook outlives the test object; left set, it would name an ini that is deleted two lines
    // below.
    PJO_OpenServices().MainConfigFileName = nullptr;
    fs::remove(file_);
    fs::remove(ini_);
  }
  // A plain connection to the file for preparing its content.
  void Raw() {
    db.reset();
    // A file of zero bytes is a valid empty SQLite database, so there is something to connect to
    // without creating a table.
    if (!fs::exists(file_)) std::ofstream(file_, std::ios::binary);
    db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"DB1");
    // Connects by connection string and does not go through StavixOpen, so content can be prepared
    // that the open routine would refuse or repair.
    db->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file_), String(), true);
  }
  // A project database with its system tables.
  void CreateProject() {
    Raw();
    // db stays connected afterwards, so a test can add rows or drop tables before it calls Open.
    db->TABLES_CheckSystemTables(true);
  }
  void Open() {
    // The old object goes before the new one is built, so two connections never sit on the file at
    // once.
    db.reset();
    db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"DB1");
    db->StavixOpen(true, String());
  }
  void Exec(const char16_t* sql) { db->ExecuteSQL(sql); }

  std::string file_, ini_;
  std::unique_ptr<TPJO_Database> db;
};

// The open must accept a file without system tables: it reports an empty database with empty lists
// and a null FSysInfo, and it does not create the tables on its own.
TEST_F(PJOOpen, EmptyDatabaseOpensWithEmptyDefinitions) {
  Raw();
  Open();
  EXPECT_TRUE(db->IsOpen());
  EXPECT_TRUE(db->EmptyDatabase());
  EXPECT_FALSE(db->HasADCTabs);
  EXPECT_EQ(db->DatabaseDEF()->Count(), 0);
  EXPECT_EQ(db->DatabaseOTD()->ObjectTypes()->Count(), 0);
  EXPECT_EQ(db->FSysInfo(), nullptr);
  EXPECT_FALSE(db->SOM_AddDBQueries());
  // opening again does nothing
  db->StavixOpen(true, String());
  EXPECT_TRUE(db->IsOpen());
  // the database was not touched
  EXPECT_FALSE(db->TableInDBExists(u"STAVIX_SYS_SYSINFO"));
}

TEST_F(PJOOpen, ProjectDatabaseOpensWithItsSchemaAndClosesToTheCreatedState) {
  CreateProject();
  Open();
  EXPECT_TRUE(db->IsOpen());
  EXPECT_FALSE(db->EmptyDatabase());
  EXPECT_TRUE(db->OneTableSetDB());
  EXPECT_EQ(db->FCheckedDBVersion, 1);
  ASSERT_NE(db->FSysInfo(), nullptr);
  db->SDO_CloseDataBase();
  EXPECT_FALSE(db->IsOpen());
  // EmptyDatabase speaks of the object here, not of the file: the tables are still there, as the
  // reopening below shows.
  EXPECT_TRUE(db->EmptyDatabase());
  EXPECT_EQ(db->FSysInfo(), nullptr);
  // it may be opened again
  db->StavixOpen(true, String());
  EXPECT_FALSE(db->EmptyDatabase());
}

// Opening sets FUniqueLocationID. It is expected only when there are locations, all their project
// ids are whole numbers and LOCPRMGR holds no row.
TEST_F(PJOOpen, UniqueLocationProbe) {
  struct Case {
    const char* name;
    std::vector<const char16_t*> projectIDs;
    bool managerRow;
    bool unique;
  };
  const Case cases[] = {
      {"whole numbers only", {u"1", u"2", u"17"}, false, true},
      {"one project id is no number", {u"1", u"2", u"17", u"ABC123"}, false, false},
      {"the project manager has a row", {u"1", u"2", u"17"}, true, false},
      {"no locations", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.reset();
    // Each case needs a new file: the ABC123 row of the second case would otherwise make the third
    // one false for the wrong reason.
    fs::remove(file_);
    CreateProject();
    int loc = 1;
    // LOCID simply counts up, so the first case writes ('1', 1), ('2', 2) and ('17', 3).
    for (const char16_t* id : c.projectIDs)
      Exec((u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID) VALUES ('" + String(id) + u"', " +
            FromUtf8(std::to_string(loc++)) + u")")
               .c_str());
    if (c.managerRow) {
      // The system tables do not include LOCPRMGR, so it is created by hand; in the other cases
      // the probe has to cope with its absence.
      Exec(u"CREATE TABLE LOCPRMGR (PRJ_ID VARCHAR(6))");
      Exec(u"INSERT INTO LOCPRMGR (PRJ_ID) VALUES ('AB12CD')");
    }
    Open();
    EXPECT_EQ(db->DatabaseDefs().FUniqueLocationID, c.unique);
  }
}

TEST_F(PJOOpen, DatabaseWithoutObjectTypeTableOpensWithoutSchema) {
  CreateProject();
  // Only the object-type table goes. The other system tables stay, yet the open treats the
  // database as one without a schema and leaves FSysInfo null.
  db->DropTableInDB(u"STAVIX_SYS_LOCTYPES");
  Open();
  EXPECT_TRUE(db->IsOpen());
  EXPECT_FALSE(db->OneTableSetDB());
  EXPECT_EQ(db->FSysInfo(), nullptr);
  EXPECT_EQ(db->DatabaseOTD()->ObjectTypes()->Count(), 0);
}

// Checks both sides of the limit: a stored version 5 is refused, 4 is opened and kept in
// FCheckedDBVersion.
TEST_F(PJOOpen, TooNewVersionRefusesTheOpenAndLeavesTheDatabaseClosed) {
  CreateProject();
  db->SYSINFO_WriteDBVersion(5);
  db.reset();
  db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  try {
    db->StavixOpen(true, String());
    ADD_FAILURE() << "version 5 opened";
  } catch (const EStavixError& e) {
    // The message shows the version with a decimal place, so the stored 5 appears as '5.0'.
    EXPECT_NE(ToUtf8(e.Message()).find("'5.0'"), std::string::npos);
  }
  EXPECT_FALSE(db->IsOpen());
  EXPECT_EQ(db->FSysInfo(), nullptr);
  EXPECT_TRUE(db->EmptyDatabase());

  db.reset();
  // The old file still carries version 5, so the accepted case starts from a new one.
  fs::remove(file_);
  CreateProject();
  db->SYSINFO_WriteDBVersion(4);
  Open();
  EXPECT_TRUE(db->IsOpen());
  EXPECT_EQ(db->FCheckedDBVersion, 4);
}

// The open routine repairs the old inventory ids of OENRMLOC in the
// location register and in the document links alike.
TEST_F(PJOOpen, OldOENRMLOCIdsAreRewrittenInTheDocumentLinksToo) {
  CreateProject();
  // CreateProject makes no document tables; without this step the ADCLINK inserts below would
  // fail.
  db->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  auto source = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  source->ObjectTypes()->AddObjectType(u"OENRMLOC", u"Old", 0)->TableNames()->AddString(u"OENSTAMM");
  // The collection hands back a base pointer; the cast holds because the class info passed in is
  // that of TSClass_TableStructure.
  auto* ts = static_cast<TSClass_TableStructure*>(
      source->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
  // The same name as in the type's table list above, which ties this structure to OENRMLOC.
  ts->Description()->SetTab_Desc(u"OENSTAMM");
  ts->Description()->SetTab_Type(1);
  db->LOCTYPE_AddToDatabase(u"OENRMLOC", *source);
  // The old id is project P00001, location 0001 and a bare 000. The repair puts BRG before the
  // last part, giving P000010001BRG000. The second link below already has a complete id and must
  // stay as it is.
  Exec(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, INVID) VALUES ('P00001', 1, 'P000010001000')");
  Exec(u"INSERT INTO STAVIX_ADC_ADCLINK (ADC_ID, PRJ_ID, INVID) VALUES (1, 'P00001', 'P000010001000')");
  Exec(u"INSERT INTO STAVIX_ADC_ADCLINK (ADC_ID, PRJ_ID, INVID) VALUES (2, 'P00001', 'P000010001BOH001')");
  Open();
  ASSERT_TRUE(db->HasADCTabs);
  for (const char16_t* table : {u"STAVIX_LOC_LOCREG", u"STAVIX_ADC_ADCLINK"}) {
    std::vector<String> ids;
    db->ReadFieldValues(table, u"INVID", TSDO_SQLCondition(), false, &ids);
    for (const String& id : ids) EXPECT_NE(ToUtf8(id), "P000010001000") << ToUtf8(table);
  }
  std::vector<String> links;
  db->ReadFieldValues(u"STAVIX_ADC_ADCLINK", u"INVID", TSDO_SQLCondition(), false, &links);
  // The values come back sorted, not in row order: the link of ADC_ID 1 became BRG000 but stands
  // behind BOH001.
  EXPECT_EQ(links, (std::vector<String>{u"P000010001BOH001", u"P000010001BRG000"}));
}

TEST_F(PJOOpen, AFailedConnectionPassesItsErrorOn) {
  // The ini has a section for DB1 only, so this name leads to no connection.
  db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"NOSUCHDB");
  EXPECT_ANY_THROW(db->StavixOpen(true, String()));
  EXPECT_FALSE(db->IsOpen());
}

TEST_F(PJOOpen, RightsFollowTheStatusFlagAndTheLocationProcedure) {
  Raw();
  struct Case {
    int32_t flag;
    bool allowPrjCreate, canCopyProject, canAddLoc, locDataReadOnly;
  };
  const Case cases[] = {
      {0, true, true, true, false},
      {1, false, true, false, true},   // read-only
      {2, false, true, false, true},   // queries only
      {4, false, true, false, false},  // queries and locations
      {8, true, false, true, false},   // no project copy
      {32, false, true, true, false},  // no project create or delete
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    db->SetStatusFlag(c.flag);
    EXPECT_EQ(db->AllowPrjCreate(), c.allowPrjCreate);
    // Deleting a project follows the same flags as creating one, so both are checked against one
    // column; document and location read-only share one likewise.
    EXPECT_EQ(db->AllowPrjDelete(), c.allowPrjCreate);
    EXPECT_EQ(db->CanCopyProject(), c.canCopyProject);
    EXPECT_EQ(db->CanAddLoc(), c.canAddLoc);
    EXPECT_EQ(db->LocDataReadOnly(), c.locDataReadOnly);
    EXPECT_EQ(db->ADCReadOnly(), c.locDataReadOnly);
  }
  db->SetStatusFlag(8);
  db->SetReadOnly();
  // SetReadOnly adds its bit to the flag already set: 8 and 1 give 9.
  EXPECT_EQ(db->StatusFlag(), 9);

  // With no flag set, the rights below depend on the location procedure alone.
  db->SetStatusFlag(0);
  // The procedure name is matched without regard to case. It still allows adding locations but
  // rules out deleting and duplicating them.
  db->DatabaseDefs().FLocCreateProc = u"doza";
  EXPECT_TRUE(db->LocCreateDOZA());
  EXPECT_TRUE(db->CanAddLoc());
  EXPECT_FALSE(db->CanDeleteLoc());
  EXPECT_FALSE(db->CanDupLoc());
  db->DatabaseDefs().FLocEditProc = u"Zuruv";
  EXPECT_TRUE(db->LocEditZURUV());
  EXPECT_FALSE(db->LocEditDORA());
}

TEST_F(PJOOpen, ConditionsBindTheirValues) {
  Raw();
  // The location is padded to four digits and followed by six underscores, each matching one
  // character in LIKE. Location 7 becomes 0007 and so cannot match 0070.
  EXPECT_EQ(ToUtf8(db->GetSQLINVIDJoker(u"PROJXY", 7)), "PROJXY0007______");
  const TSDO_SQLCondition c = TPJO_Database::GetSQLPrjIDLOCID(u"O'NEIL", 7);
  EXPECT_EQ(c.ParamCount(), 2);
  // The value travels as a parameter and is absent from the SQL text, so the quote in O'NEIL
  // cannot end a literal.
  EXPECT_EQ(c.Render().find(u"O'NEIL"), String::npos);
  EXPECT_EQ(ToUtf8(c.Render()), "(PRJ_ID = :P16000) AND (LOCID = :P16001)");
}

TEST_F(PJOOpen, InformationQueries) {
  CreateProject();
  Exec(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE) VALUES ('PROJXY', 7, 'BOREHOLE')");
  Exec(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE) VALUES ('PROJXY', 70, 'WELL')");
  Exec(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE) VALUES ('OTHER1', 7, 'BOREHOLE')");
  Exec(u"INSERT INTO STAVIX_MES_MESREG (INVID) VALUES ('PROJXY0070BRG001')");

  // The filled list shows that INFO_GetValueList appends: it returns the 2 values added while the
  // list grows to 3.
  std::vector<String> types{u"kept"};
  EXPECT_EQ(db->INFO_GetValueList(u"PROJXY", u"LOC_", types, true, TSDO_SQLCondition(), u"LOCREG.LOCTYPE"), 2);
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(ToUtf8(types[1]), "BOREHOLE");
  EXPECT_EQ(ToUtf8(types[2]), "WELL");
  types.clear();
  // An empty project id lifts the project filter, so only the condition on LOCID selects; one row
  // has 70.
  EXPECT_EQ(db->INFO_GetValueList(String(), u"LOC_", types, true, TSDO_SQLCondition::Compare(u"LOCID", u"=", 70),
                                  u"LOCREG.PRJ_ID"),
            1);
  types.clear();
  // Project and condition apply together: a WELL exists in PROJXY, but OTHER1 has only a BOREHOLE.
  EXPECT_EQ(db->INFO_GetValueList(u"OTHER1", u"LOC_", types, false,
                                  TSDO_SQLCondition::Compare(u"LOCTYPE", u"=", u"WELL"), u"LOCREG.LOCID"),
            0);

  // the measurement points of location 70 are no points of location 7
  EXPECT_TRUE(db->INFO_LocationHasINV(u"PROJXY", 70));
  EXPECT_FALSE(db->INFO_LocationHasINV(u"PROJXY", 7));
  EXPECT_TRUE(db->INFO_MesPointHasINV(u"PROJXY0070BRG001"));
  // without document tables every document question answers false
  EXPECT_FALSE(db->INFO_DataBaseHasADC());
  EXPECT_FALSE(db->INFO_ProjektHasADC(u"PROJXY"));
}

TEST_F(PJOOpen, ConfigConditions) {
  Raw();
  db->DatabaseDefs().FUserName = u"miller";
  TSClass_StringList* list = nullptr;
  auto owned = TS_Stavix::CreateRoot<TSClass_StringList>();
  list = owned.get();
  // An empty list is fulfilled.
  EXPECT_TRUE(db->INFO_CheckConfigConditions(*list));
  list->AddString(u"Username=SMITH");
  EXPECT_FALSE(db->INFO_CheckConfigConditions(*list));
  // Lines with Username are alternatives: SMITH still fails, but the matching second line is
  // enough.
  list->AddString(u"Username=" + db->SDO_GetObjOwner());
  EXPECT_TRUE(db->INFO_CheckConfigConditions(*list));
  list->AddString(u"ADOConnectionHas=DriverID=SQLite");
  EXPECT_TRUE(db->INFO_CheckConfigConditions(*list));
  // Lines with ADOConnectionHas must all hold, so this one turns the result false although the
  // driver line still fits.
  list->AddString(u"ADOConnectionHas=Server=elsewhere");
  EXPECT_FALSE(db->INFO_CheckConfigConditions(*list));
  // SetText replaces every line, so the object-type condition is judged alone.
  list->SetText(u"LOCTYPE=BOREHOLE");
  EXPECT_FALSE(db->INFO_CheckConfigConditions(*list));  // the database knows no object type
}

TEST_F(PJOOpen, TablesOfStructures) {
  CreateProject();
  auto fromDb = db->CreateTableFromDatabaseStr(u"LOCREG");
  ASSERT_NE(fromDb, nullptr);
  EXPECT_EQ(fromDb->RecordCount(), 0);
  EXPECT_TRUE(fromDb->FieldDefs()->HasField(u"EPSG"));
  // An unknown descriptor yields null and no error, for the database's structures and for the
  // system's alike.
  EXPECT_EQ(db->CreateTableFromDatabaseStr(u"NOSUCH"), nullptr);
  EXPECT_NE(db->CreateTableFromSystemStr(u"PRJMGR"), nullptr);
  EXPECT_EQ(db->CreateTableFromSystemStr(u"NOSUCH"), nullptr);
}

}  // namespace
}  // namespace stavix
