// The project manager of a project database on a SQLite file: project ids,
// the project-manager table, new projects, the project list with its
// settings, project captions, history entries and the delete of a project.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Trace.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_ProjectParams.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using P = TSClass_ProjectParams;

// Gives each test a fresh project database on a SQLite file, named DB1, together with an empty
// settings file of its own. Tests change behaviour through three channels that outlive the
// database object: the settings file, the static service hooks and the global configuration.
// TearDown therefore has to put them back, or one test's choices would reach the next.
class PJOPrjMgr : public ::testing::Test {
 protected:
  // The old settings file is removed before its name is set, so values left by an aborted run
  // cannot steer the test. The database is created last, with the settings already in place.
  void SetUp() override {
    prjtest::PrepareProjectStore();
    file_ = prjtest::TestFileBase("prjmgr") + ".db";
    settings_ = prjtest::TestFileBase("prjmgr") + ".ini";
    fs::remove(settings_);
    SetSettingsFileName(settings_);
    Create();
  }
  void TearDown() override {
    // The hooks are reached through a static accessor, not through the database object, so they
    // would survive it. Some tests install lambdas that capture local variables by reference;
    // those must not be called once the test body has ended.
    TPJO_Database::PRJMAN_Services() = TPJO_Database::TPrjMgrServices{};
    // The directory name doubles as the flag that UseConfig ran; without it there is no
    // configuration to free.
    if (configDir_.size()) {
      FreeStavixConfig();
      fs::remove_all(configDir_);
    }
    SetSettingsFileName(std::string());
    // The database object goes before its file is removed, so no connection is still open on a
    // deleted file.
    db.reset();
    fs::remove(file_);
    fs::remove(settings_);
  }

  // A new project database with its system tables.
  void Create() { db = prjtest::NewProjectDatabase(file_); }
  // The same file in a new database object, its system tables checked.
  void Reopen(bool readOnly = false) {
    // The old object is destroyed before the new one connects. With the assignment alone, both
    // would be open on the same file for a moment, and the test would not show what a later
    // session finds on disk.
    db.reset();
    db = prjtest::ConnectProjectDatabase(file_, readOnly);
    db->TABLES_CheckSystemTables(false);
  }
  // A project made and registered the way a new project is: id check,
  // parameters, row.
  void NewProject(const String& id, const String& name, const String& author = u"Ann",
                  const String& alias = String(), const std::vector<String>& values = {}) {
    // The order matters. Prepare creates the project-manager table if it is missing, the id check
    // raises without that table, and preparing the parameters neither writes anything nor looks
    // for a taken id. Only the last call writes the row.
    db->PRJMAN_Prepare();
    db->PRJMAN_PrjIdExist(id);
    auto p = TS_Stavix::CreateRoot<P>();
    String error;
    // A failed ASSERT leaves just this helper, not the calling test. The row is then not written,
    // but the test goes on.
    ASSERT_TRUE(db->PRJMAN_PrepareProjectParams(*p, id, name, author, alias, values, false, error)) << ToUtf8(error);
    db->PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_insert, *p);
  }
  StavixPtr<TSClass_ProjectList> List(bool ignoreSetting = false, bool ignoreCondition = false) {
    auto list = TS_Stavix::CreateRoot<TSClass_ProjectList>();
    db->PRJMAN_ReadProjectList(*list, ignoreSetting, ignoreCondition);
    return list;
  }
  // Keeps the order of the list, so comparing the result checks the sorting as well as the
  // selection.
  static std::vector<std::string> Ids(const TSClass_ProjectList& list) {
    std::vector<std::string> ids;
    for (int i = 0; i < list.Count(); ++i) ids.push_back(ToUtf8(list.Project(i)->PrjID()));
    return ids;
  }
  // Settings are stored per database, under the name DB1. The tests change them between two calls
  // on the same object and expect the next call to follow.
  void SetReg(const char16_t* ident, const String& value) { WriteRegString(u"Database", u"DB1", ident, value); }
  void SetReg(const char16_t* ident, int32_t value) { WriteRegInteger(u"Database", u"DB1", ident, value); }
  // Counts rows, not different values. A project with two rows in STAVIX_ADC_ADCLINK must give 2,
  // where a distinct count of PRJ_ID would give 1.
  int Rows(const String& table, const String& projectID) {
    return db->GetRecordCount(table, u"PRJ_ID", TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", projectID),
                              TSDO_Distinct::tsdod_All);
  }
  // Creates the global configuration from a minimal file. The process id in the directory name
  // keeps test processes that run side by side apart, and the non-empty configDir_ makes TearDown
  // free the configuration.
  void UseConfig(bool geotechnicalProjectDialog) {
    configDir_ = sdotest::TempDir() + "/prjmgr_cfg_" + std::to_string(::getpid());
    fs::create_directories(configDir_);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the configuration is created from it.
    std::ofstream(configDir_ + "/STAVIX.INI", std::ios::binary) << "[System]\n";
    AddServiceConfigClasses();
    CreateStavixConfig(FromUtf8(configDir_ + "/"));
    StavixConfig()->GetConfigDatabase()->GeotechnicalProjectDialog = geotechnicalProjectDialog;
  }
  // Answers yes for G1GEOZON only. Without this hook the extended project manager stays off even
  // when the configuration asks for it.
  void WithGeoZoneDictionary() {
    TPJO_Database::PRJMAN_Services().HasDictionaryRegistrationItem = [](const String& d) { return d == u"G1GEOZON"; };
  }

  std::string file_, settings_, configDir_;
  std::unique_ptr<TPJO_Database> db;
};

// ================================================================ project ids

TEST_F(PJOPrjMgr, ProjectIdRule) {
  // An id is exactly six characters from 0-9 and A-Z. The last case is six UTF-16 units long, so
  // it fails because of its letter and not because of its length.
  struct Case {
    const char16_t* id;
    bool valid;
  } cases[] = {{u"AB12CD", true}, {u"000000", true},  {u"ZZZZZZ", true},   {u"ab12cd", false}, {u"AB12C", false},
               {u"AB12CD7", false}, {u"", false},      {u"AB-2CD", false}, {u"AB 2CD", false}, {u"\u00C4B12CD", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(TPJO_Database::PRJMAN_IsValidPrjID(c.id), c.valid) << ToUtf8(c.id);
    auto p = TS_Stavix::CreateRoot<P>();
    // The old text shows that a successful call clears the error and does not merely leave it
    // alone.
    String error = u"old";
    // The empty id is the one case where the two calls differ: it is not a valid id, but preparing
    // the parameters accepts it and generates one.
    EXPECT_EQ(db->PRJMAN_PrepareProjectParams(*p, c.id, u"Name", u"Ann", String(), {}, false, error),
              c.valid || !*c.id)
        << ToUtf8(c.id);
    if (c.valid) {
      EXPECT_EQ(p->PrjID(), String(c.id));
      EXPECT_TRUE(error.empty());
    } else if (*c.id) {
      EXPECT_EQ(error, GetMessage(2005)) << ToUtf8(c.id);
    }
  }
}

// Digits run 0-9 and then A-Y, so 34 is Y, and the lowest digit comes first: 36 = 1 + 1*35 gives
// 110000. Six digits hold 35^6 = 1838265625 values, so that count wraps to 000000. Zero and
// negative counts do not encode as themselves but share the fixed id 030164.
TEST_F(PJOPrjMgr, GeneratedIdsAreSecondsSince2005InBase35) {
  struct Case {
    int64_t seconds;
    const char* id;
  } cases[] = {{1, "100000"},      {34, "Y00000"},      {35, "010000"}, {36, "110000"},
               {1225, "001000"},   {0, "030164"},       {-5, "030164"}, {1838265625, "000000"}};
  for (const Case& c : cases)
    EXPECT_EQ(ToUtf8(TPJO_Database::PRJMAN_PrjIDFromSeconds(c.seconds)), c.id) << c.seconds;

  // a generated id: six base-35 digits, least significant first, of the seconds until now
  double base = 0;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2005, 1, 1, base));
  // Date values count days, so the difference times 86400 gives seconds, cut to whole ones. The
  // generated id has to lie between the readings taken before and after it.
  const int64_t before = int64_t((Ext_Str::NowDateTime() - base) * 86400.0);
  const String id = TPJO_Database::PRJMAN_GeneratePrjID();
  const int64_t after = int64_t((Ext_Str::NowDateTime() - base) * 86400.0);
  ASSERT_EQ(id.size(), 6u);
  int64_t value = 0;
  // Decodes from the last character, which is the highest digit, down to the first. For 110000 the
  // value stays 0 for four digits, becomes 1 and then 1*35 + 1 = 36. The test in the loop head is
  // made before the decrement, so the unsigned index ends cleanly after position 0.
  for (size_t i = id.size(); i-- > 0;) {
    const char16_t c = id[i];
    ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Y')) << ToUtf8(id);
    value = value * 35 + (c <= u'9' ? c - u'0' : c - u'A' + 10);
  }
  // The lower bound holds only while the count of seconds is below 35^6, about 58 years from the
  // start date. After a wrap the decoded value would be smaller than the reading before it.
  EXPECT_GE(value, before);
  EXPECT_LE(value, after);
  EXPECT_TRUE(TPJO_Database::PRJMAN_IsValidPrjID(id));

  // an empty id asks for a generated one
  auto p = TS_Stavix::CreateRoot<P>();
  String error;
  ASSERT_TRUE(db->PRJMAN_PrepareProjectParams(*p, String(), u"N", u"A", String(), {}, false, error));
  EXPECT_TRUE(TPJO_Database::PRJMAN_IsValidPrjID(p->PrjID()));
}

// ================================================================ new projects

TEST_F(PJOPrjMgr, NewProjectParameters) {
  // Name and author made up of blanks or tabs count as missing. The id passed with them is valid,
  // so each refusal comes from the text under test.
  struct Refusal {
    const char16_t* name;
    const char16_t* author;
    uint16_t message;
  } refusals[] = {{u"", u"Ann", 2007}, {u"  ", u"Ann", 2007}, {u"Name", u"", 2008}, {u"Name", u" \t", 2008}};
  for (const Refusal& r : refusals) {
    auto p = TS_Stavix::CreateRoot<P>();
    String error;
    EXPECT_FALSE(db->PRJMAN_PrepareProjectParams(*p, u"AB12CD", r.name, r.author, String(), {}, false, error));
    EXPECT_EQ(error, GetMessage(r.message));
  }

  auto p = TS_Stavix::CreateRoot<P>();
  // Stale options and a stale extra value go in first, to show that preparing replaces both and
  // does not add to them.
  p->SetPrjOptions(0xFF);
  p->EnhancedProjectParams()->AddString(u"stale");
  String error;
  const double before = Ext_Str::NowDateTime();
  ASSERT_TRUE(db->PRJMAN_PrepareProjectParams(*p, u"AB12CD", u" Name ", u"Ann", u"Al", {u"a", u"b"}, true, error));
  // Blanks decide only whether a name is missing; they are not trimmed from a name that is
  // accepted.
  EXPECT_EQ(p->PrjName(), u" Name ");  // as given
  EXPECT_EQ(p->PrjAuthor(), u"Ann");
  EXPECT_EQ(p->PrjAlias(), u"Al");
  EXPECT_EQ(p->PrjOptions(), 0x40u);  // only the imperial-units bit
  EXPECT_EQ(p->PrjDatabaseName(), u"DB1");
  // One second of slack, because the creation date may have been cut to whole seconds and then
  // lies slightly before the reading.
  EXPECT_GE(p->PrjCreateDate(), before - 1.0 / 86400);
  // The text form of a GUID with braces: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  EXPECT_EQ(p->PrjGUID().size(), 38u);
  // no extension columns: the values are not kept
  EXPECT_EQ(p->EnhancedProjectParams()->LineCount(), 0);
  // nothing is written
  EXPECT_FALSE(db->TableInDBExists(u"LOCPRMGR"));
}

// The option bits, the display name and clearing of a project's parameters.
TEST_F(PJOPrjMgr, ProjectParamsOptionsNameAndClearing) {
  auto p = TS_Stavix::CreateRoot<P>();
  // 0x81 sets two bits at once, read-only and no project delete. The later value 0x40 is the
  // imperial-units bit alone and must raise none of the other flags.
  p->SetPrjOptions(0x81);
  EXPECT_TRUE(p->IsReadOnly());
  EXPECT_TRUE(p->NoProjectDelete());
  EXPECT_FALSE(p->CanDelete());
  p->SetPrjOptions(0x40);
  EXPECT_TRUE(p->CreateObjectImperialUnit());
  EXPECT_TRUE(p->CanDelete());
  EXPECT_FALSE(p->IsReadOnly() || p->NoObjectInsert() || p->NoObjectDelete() || p->NoObjectExport() ||
               p->QueryReadOnly() || p->IsHidden() || p->NoProjectDelete());
  p->SetCreateObjectImperialUnit(false);
  EXPECT_EQ(p->PrjOptions(), 0u);

  p->SetPrjID(u"AB12CD");
  p->SetPrjName(u"Harbour Süd");
  EXPECT_EQ(p->GetUserClassName(), u"Harbour Süd");
  EXPECT_EQ(p->GetObjectPathCollectionItemIdentifier(), u"AB12CD");

  p->SetPrjGUID(u"{G}");
  p->SetPrjOptions(3);
  p->SetPrjCreateDate(45000);
  p->EnhancedProjectParams()->AddString(u"A=1");
  // Clearing empties the id, name, options, date and extra values but keeps the GUID, so code that
  // reuses a cleared object still holds the old identity.
  p->ClearProperties();
  EXPECT_EQ(p->PrjID(), u"");
  EXPECT_EQ(p->PrjName(), u"");
  EXPECT_EQ(p->PrjOptions(), 0u);
  EXPECT_EQ(p->PrjCreateDate(), 0);
  EXPECT_EQ(p->EnhancedProjectParams()->LineCount(), 0);
  EXPECT_EQ(p->PrjGUID(), u"{G}");
}

TEST_F(PJOPrjMgr, ProjectManagerIsCreatedWithAUniqueGuidColumn) {
  EXPECT_FALSE(db->PRJMAN_CheckProjectManager());
  NewProject(u"AAAAAA", u"Alpha");
  NewProject(u"BBBBBB", u"Beta");
  ASSERT_TRUE(db->TableInDBExists(u"LOCPRMGR"));
  TSClass_TableStructure* s = db->DatabaseStructures()->TableStructureByDescriptor(u"PRJMGR");
  ASSERT_NE(s, nullptr);
  TSClass_FieldDefs& f = *s->FieldDefs();
  // Eight base columns plus the GUID column, which comes last at index 8. With the extended
  // columns the same GUID column moves to index 14.
  ASSERT_EQ(f.Count(), 9);
  EXPECT_EQ(f.GetFieldName(8), u"STAVIXGUID");
  EXPECT_TRUE(f.Field(8)->HasUniqueIndex());
  EXPECT_FALSE(db->ZERUVOProjectManager());

  std::vector<String> guids;
  // Two projects and two distinct values that are not null: every row got a GUID of its own.
  db->GetValueListUserSQL(u"SELECT DISTINCT STAVIXGUID FROM LOCPRMGR WHERE STAVIXGUID IS NOT NULL", &guids);
  EXPECT_EQ(guids.size(), 2u);
  std::vector<String> row;
  // In SQL a null in any part makes the whole concatenation null, so this one text also proves
  // that type, options and path were all filled.
  db->GetValueListUserSQL(u"SELECT PRJ_TYPE || '|' || PRJ_OPT || '|' || PRJ_PATH FROM LOCPRMGR WHERE PRJ_ID='AAAAAA'",
                          &row);
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(ToUtf8(row[0]), "P|0|DB1");
  // the index refuses a second row with the same GUID
  EXPECT_THROW(db->ExecuteSQL(u"INSERT INTO LOCPRMGR (PRJ_ID, STAVIXGUID) VALUES ('CCCCCC', '" + guids[0] + u"')"),
               std::exception);

  // a database opened again finds the table with the GUID column
  Reopen();
  // The same call returned false at the start of the test, before the table existed. Here it has
  // to recognise the table from the file alone.
  EXPECT_TRUE(db->PRJMAN_CheckProjectManager());
  ASSERT_NE(db->DatabaseStructures()->TableStructureByDescriptor(u"PRJMGR"), nullptr);
  EXPECT_TRUE(db->DatabaseStructures()->TableStructureByDescriptor(u"PRJMGR")->FieldDefs()->HasField(u"STAVIXGUID"));
  EXPECT_EQ(Ids(*List()), (std::vector<std::string>{"AAAAAA", "BBBBBB"}));
}

TEST_F(PJOPrjMgr, ProjectManagerThatCannotBeCreated) {
  // The file has no project-manager table yet, and a read-only connection cannot add one, so
  // Prepare has to fail.
  Reopen(true);
  try {
    db->PRJMAN_Prepare();
    FAIL() << "a read-only database got a project manager";
  } catch (const EStavixError& e) {
    // Messages are collected from the cause outwards, so the last entry is the one added by the
    // project manager itself.
    EXPECT_EQ(e.Errors().back(), GetMessage(1984));
  }
  // A failed creation must not leave the structure registered, or later calls would take the table
  // for existing.
  EXPECT_EQ(db->DatabaseStructures()->TableStructureByDescriptor(u"PRJMGR"), nullptr);
  EXPECT_FALSE(db->PRJMAN_CheckProjectManager());
  // the list of such a database is empty, without an error
  EXPECT_EQ(List()->Count(), 0);
}

TEST_F(PJOPrjMgr, TakenProjectIdIsRefused) {
  NewProject(u"AB12CD", u"First");
  try {
    db->PRJMAN_PrjIdExist(u"AB12CD");
    FAIL() << "a taken id was accepted";
  } catch (const EStavixError& e) {
    // Two lines are expected: first the taken id, then the table that was being checked.
    ASSERT_EQ(e.Errors().size(), 2u);
    EXPECT_EQ(e.Errors()[0], GetMessageFmt(1986, {String(u"AB12CD")}));
    EXPECT_EQ(e.Errors()[1], GetMessageFmt(1987, {String(u"LOCPRMGR")}));
  }
  EXPECT_NO_THROW(db->PRJMAN_PrjIdExist(u"AB12CE"));
  // an insert of the same id again fails with the manager's message
  auto p = TS_Stavix::CreateRoot<P>();
  String error;
  // Preparing succeeds even though the id is taken. The check for duplicates lies in
  // PRJMAN_PrjIdExist alone, so a caller that skips it gets no warning at this point.
  ASSERT_TRUE(db->PRJMAN_PrepareProjectParams(*p, u"AB12CD", u"Again", u"Ann", String(), {}, false, error));
  // The index is added by hand to make SQLite refuse the second row, which brings out the error
  // path of the insert.
  db->ExecuteSQL(u"CREATE UNIQUE INDEX LOCPRMGR_ID ON LOCPRMGR (PRJ_ID)");
  try {
    db->PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_insert, *p);
    FAIL() << "a duplicate row was written";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Errors().back(), GetMessageFmt(2685, {String(u"LOCPRMGR")}));
  }
  // without the table the check raises with 1987
  db->ExecuteSQL(u"DROP TABLE LOCPRMGR");
  try {
    db->PRJMAN_PrjIdExist(u"AB12CD");
    FAIL() << "no error without the table";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Errors().back(), GetMessageFmt(1987, {String(u"LOCPRMGR")}));
  }
}

TEST_F(PJOPrjMgr, UpdateAndDeleteOfTheRow) {
  NewProject(u"AAAAAA", u"Alpha");
  auto list = List();
  ASSERT_EQ(list->Count(), 1);
  auto project = TS_Stavix::CreateRoot<P>();
  // Works on a copy, because the list is replaced below while the parameters are still needed for
  // the comparison and the delete.
  project->AssignClass(list->Project(0));
  P& p = *project;
  p.SetPrjName(u"Renamed");
  p.SetPrjOptions(1);
  db->PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_update, p);
  list = List();
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Project(0)->PrjName(), u"Renamed");
  EXPECT_TRUE(list->Project(0)->IsReadOnly());
  // The update changes name and options but leaves the GUID of the row as it was.
  EXPECT_EQ(list->Project(0)->PrjGUID(), p.PrjGUID());
  db->PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_delete, p);
  EXPECT_EQ(List()->Count(), 0);
}

// ================================================================ the project list

class PJOPrjList : public PJOPrjMgr {
 protected:
  // The base SetUp must run first, since it creates the database. The three projects are chosen so
  // that the sort keys give different orders: by id A, B, C; by name B, C, A; by date, newest
  // first, B, A, C. The dates are written directly, because new projects all get the current time
  // and could not be told apart reliably.
  void SetUp() override {
    PJOPrjMgr::SetUp();
    NewProject(u"CCCCCC", u"Beta", u"Carl", u"b-alias");
    NewProject(u"AAAAAA", u"Gamma", u"Ann", u"g-alias");
    NewProject(u"BBBBBB", u"Alpha", u"Bob", u"a-alias");
    // creation dates in the order C, A, B
    db->ExecuteSQL(u"UPDATE LOCPRMGR SET PRJ_DATE = '2020-01-01' WHERE PRJ_ID = 'CCCCCC'");
    db->ExecuteSQL(u"UPDATE LOCPRMGR SET PRJ_DATE = '2021-06-15' WHERE PRJ_ID = 'AAAAAA'");
    db->ExecuteSQL(u"UPDATE LOCPRMGR SET PRJ_DATE = '2022-03-09' WHERE PRJ_ID = 'BBBBBB'");
  }
};

TEST_F(PJOPrjList, OrderBySetting) {
  // Numbers 3 and 9 name no column of the list and fall back to the name, so an odd setting still
  // gives a defined order.
  struct Case {
    int32_t order;
    std::vector<std::string> ids;
  } cases[] = {{0, {"AAAAAA", "BBBBBB", "CCCCCC"}},  // id
               {1, {"BBBBBB", "CCCCCC", "AAAAAA"}},  // name
               {2, {"BBBBBB", "CCCCCC", "AAAAAA"}},  // alias
               {3, {"BBBBBB", "CCCCCC", "AAAAAA"}},  // not a list column: the name
               {5, {"AAAAAA", "BBBBBB", "CCCCCC"}},  // author
               {6, {"BBBBBB", "AAAAAA", "CCCCCC"}},  // date, newest first
               {9, {"BBBBBB", "CCCCCC", "AAAAAA"}}};
  for (const Case& c : cases) {
    SetReg(u"ProjectListOrder", c.order);
    EXPECT_EQ(Ids(*List()), c.ids) << c.order;
  }
}

TEST_F(PJOPrjList, RowsAsListed) {
  auto list = List();
  ASSERT_EQ(list->Count(), 3);
  // The search ignores case: the lower-case text finds the project AAAAAA.
  const P& a = *list->FindProject(u"aaaaaa");
  EXPECT_EQ(a.PrjName(), u"Gamma");
  EXPECT_EQ(a.PrjAlias(), u"g-alias");
  EXPECT_EQ(a.PrjAuthor(), u"Ann");
  EXPECT_EQ(Ext_Str::DateToDMYStr(a.PrjCreateDate()), u"15.06.2021");
  EXPECT_EQ(a.PrjDatabaseName(), u"DB1");
  EXPECT_EQ(a.PrjGUID().size(), 38u);
  EXPECT_EQ(a.EnhancedProjectParams()->LineCount(), 0);

  // short and lower-case ids, a duplicate id and an empty name
  db->ExecuteSQL(u"INSERT INTO LOCPRMGR (PRJ_ID, PRJ_NAME, PRJ_OPT) VALUES ('ab1', NULL, 0)");
  // After conversion to upper case this id equals that of an existing project, although the stored
  // texts differ.
  db->ExecuteSQL(u"INSERT INTO LOCPRMGR (PRJ_ID, PRJ_NAME, PRJ_OPT) VALUES ('aaaaaa', 'Copy', 0)");
  list = List();
  ASSERT_EQ(list->Count(), 4);
  const P* shortID = list->FindProject(u"???AB1");
  ASSERT_NE(shortID, nullptr);
  EXPECT_EQ(shortID->PrjName(), u"???");
  // the first row of an id in list order wins: "Copy" comes before "Gamma"
  EXPECT_EQ(list->FindProject(u"AAAAAA")->PrjName(), u"Copy");
}

TEST_F(PJOPrjList, HiddenProjectsAndProjectRights) {
  db->ExecuteSQL(u"UPDATE LOCPRMGR SET PRJ_OPT = 33 WHERE PRJ_ID = 'AAAAAA'");  // hidden + read-only
  // 33 is 32 + 1, and the bit 32 alone takes the project off the list. The other two follow in
  // name order, Alpha before Beta.
  EXPECT_EQ(Ids(*List()), (std::vector<std::string>{"BBBBBB", "CCCCCC"}));

  // the user's project rights replace the stored word: one hides, one shows
  db->ExecuteSQL(
      u"CREATE TABLE STAVIX_SYS_RIGHTS (ID INTEGER, DB_USER VARCHAR(30), TYP INTEGER, OPT INTEGER, "
      u"VAL VARCHAR(254), DES VARCHAR(254), SEL VARCHAR(254))");
  // A right holds the project id and the new option word as id=number. 32 hides BBBBBB, while the
  // 1 for AAAAAA drops the hidden bit from the stored 33.
  db->ExecuteSQL(u"INSERT INTO STAVIX_SYS_RIGHTS VALUES (1, 'ALLUSERS', 7, 0, 'BBBBBB=32', 'd', '')");
  db->ExecuteSQL(u"INSERT INTO STAVIX_SYS_RIGHTS VALUES (2, 'ALLUSERS', 7, 0, 'AAAAAA=1', 'd', '')");
  // The rights table was made by hand after the database had been opened, so the check runs before
  // the list is read.
  db->USERRIGHTS_Check(false);
  auto list = List();
  EXPECT_EQ(Ids(*list), (std::vector<std::string>{"CCCCCC", "AAAAAA"}));
  // The result is 1 and not 33: the word from the rights replaces the stored one and is not
  // combined with it.
  EXPECT_EQ(list->FindProject(u"AAAAAA")->PrjOptions(), 1u);
}

TEST_F(PJOPrjList, ShowSettingConditionAndSource) {
  WriteRegBool(u"Database", u"DB1", u"ShowProjectList", false);
  EXPECT_EQ(List()->Count(), 0);
  // The first argument overrides the setting that switches the list off; the second, used further
  // down, overrides only the configured condition.
  EXPECT_EQ(List(true)->Count(), 3);
  WriteRegBool(u"Database", u"DB1", u"ShowProjectList", true);

  // the site's configured condition filters, unless ignored
  SetReg(u"ProjectListWhere", u"PRJ_USER <> 'Bob'");
  EXPECT_EQ(Ids(*List()), (std::vector<std::string>{"CCCCCC", "AAAAAA"}));
  EXPECT_EQ(List(false, true)->Count(), 3);
  // a broken condition tells where to look
  SetReg(u"ProjectListWhere", u"NO_SUCH_COLUMN = 1");
  try {
    List();
    FAIL() << "a broken condition read";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Errors().back(), GetMessage(2808));
  }
  // The broken condition has to go, or the reads below would fail for that reason and not show the
  // effect of the source setting.
  SetReg(u"ProjectListWhere", String());

  // the source setting: "null" in any case lists nothing
  db->DatabaseDefs().FProjectListDataSource = u"null";
  // The word null gives an empty table name, which the list treats as having nothing to read and
  // not as an error.
  EXPECT_EQ(db->PRJMAN_CheckProjectListSource(), String());
  EXPECT_EQ(List()->Count(), 0);
  // a table of another name is read when it exists
  db->ExecuteSQL(u"CREATE TABLE OTHERPRJ AS SELECT * FROM LOCPRMGR WHERE PRJ_ID <> 'AAAAAA'");
  db->DatabaseDefs().FProjectListDataSource = u"OTHERPRJ";
  EXPECT_EQ(Ids(*List()), (std::vector<std::string>{"BBBBBB", "CCCCCC"}));
  // unique location ids: no project manager
  db->DatabaseDefs().FUniqueLocationID = true;
  // The source table still exists and is still configured, yet the list is empty: unique location
  // ids take precedence over the source setting.
  EXPECT_EQ(List()->Count(), 0);
  db->DatabaseDefs().FUniqueLocationID = false;

  // a named table that does not exist: three lines
  Reopen();
  db->DatabaseDefs().FProjectListDataSource = u"MISSINGPRJ";
  try {
    db->PRJMAN_CheckProjectListSource();
    FAIL() << "a missing source was accepted";
  } catch (const EStavixError& e) {
    // The three messages must stand together in this order, separated by line breaks. Searching
    // for them as one text allows other lines around them.
    const String expected = GetMessageFmt(1882, {String(u"MISSINGPRJ"), String(u"DB1")}) + u"\r\n" +
                            GetMessage(1879) + u"\r\n" + GetMessageFmt(2829, {String(u"ProjectListDataSource")});
    EXPECT_NE(e.Message().find(expected), String::npos) << ToUtf8(e.Message());
  }
  // a database without a project manager lists nothing and creates none
  db->ExecuteSQL(u"DROP TABLE LOCPRMGR");
  Reopen();
  EXPECT_EQ(List()->Count(), 0);
  EXPECT_FALSE(db->TableInDBExists(u"LOCPRMGR"));
}

// ================================================================ captions and history entries

TEST_F(PJOPrjMgr, ProjectCaptions) {
  auto p = TS_Stavix::CreateRoot<P>();
  p->SetPrjID(u"AB12CD");
  p->SetPrjName(u"Harbour");
  p->SetPrjAlias(u"HB");
  p->SetPrjAuthor(u"Ann");
  double date = 0;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2024, 3, 7, date));
  p->SetPrjCreateDate(date);
  p->EnhancedProjectParams()->AddString(u"a");
  p->EnhancedProjectParams()->AddString(u"b");

  // The numbers are those of the list order: 0 id, 1 name, 2 alias, 5 author, 6 date. 3 again
  // falls back to the name.
  struct ByVisual {
    int32_t visual;
    const char16_t* caption;
  } byVisual[] = {{0, u"AB12CD"}, {1, u"Harbour"}, {2, u"HB"}, {5, u"Ann"}, {6, u"07.03.2024"}, {3, u"Harbour"}};
  for (const ByVisual& c : byVisual) {
    SetReg(u"ProjectListVisual", c.visual);
    EXPECT_EQ(db->GetSOMNodeText(*p), String(c.caption)) << c.visual;
  }

  // The whole number after ExtInfo counts: ExtInfo10 asks for the tenth value, which is missing
  // and gives an empty text, where reading ExtInfo1 and a 0 would give a0. Counting starts at 1,
  // so ExtInfo0 is no token and stays as it is.
  struct ByTemplate {
    const char16_t* definition;
    const char16_t* caption;
  } byTemplate[] = {{u"ID - Name", u"AB12CD - Harbour"},
                    {u"Name (Alias), Date, Author", u"Harbour (HB), 07.03.2024, Ann"},
                    {u"ExtInfo10/ExtInfo1", u"/a"},
                    {u"ExtInfo2ExtInfo3", u"b"},
                    {u"id name ExtInfo", u"id name ExtInfo"},  // tokens are case-sensitive
                    {u"ExtInfo0", u"ExtInfo0"}};
  for (const ByTemplate& c : byTemplate) {
    // ProjectListVisual still holds the 3 from the loop above, so these cases also show that a
    // template wins over that setting.
    SetReg(u"VisualDefinition", c.definition);
    EXPECT_EQ(db->GetSOMNodeText(*p), String(c.caption)) << ToUtf8(c.definition);
  }
}

TEST_F(PJOPrjMgr, HistoryEntries) {
  // An entry is type, database, id and name, separated by commas. Only the first three commas
  // separate, so the name North, south keeps its own. A type that is not a number becomes 0, and
  // missing parts become empty.
  struct Case {
    const char16_t* entry;
    int32_t type;
    const char16_t *db, *id, *name;
  } cases[] = {{u"1,DB1,AB12CD,Harbour", 1, u"DB1", u"AB12CD", u"Harbour"},
               {u"x,DB1,AB12CD", 0, u"DB1", u"AB12CD", u""},
               {u"", 0, u"", u"", u""},
               {u"3", 3, u"", u"", u""},
               {u"2,DB2,ZZ0000,North, south", 2, u"DB2", u"ZZ0000", u"North, south"}};
  for (const Case& c : cases) {
    TPJO_Database::TPJ_MiniPrjParam m;
    // A leftover name must be cleared when the entry has none, as in the second, third and fourth
    // cases.
    m.PrjName = u"stale";
    TPJO_Database::ReadMiniPrjParam(c.entry, m);
    EXPECT_EQ(m.PrjType, c.type) << ToUtf8(c.entry);
    EXPECT_EQ(m.DBName, String(c.db)) << ToUtf8(c.entry);
    EXPECT_EQ(m.PrjIdent, String(c.id)) << ToUtf8(c.entry);
    EXPECT_EQ(m.PrjName, String(c.name)) << ToUtf8(c.entry);
  }
}

// ================================================================ the extended project manager

TEST_F(PJOPrjMgr, ExtendedProjectManager) {
  // without the geotechnical dictionary the configuration is not asked
  UseConfig(true);
  EXPECT_FALSE(db->ZERUVOProjectManager());
  WithGeoZoneDictionary();
  EXPECT_TRUE(db->ZERUVOProjectManager());  // no table yet: the configuration decides

  NewProject(u"AAAAAA", u"Alpha", u"Ann", String(), {u"R1", u"T1", u"C1", u"G1", u"F1", u"F2"});
  TSClass_FieldDefs& f = *db->DatabaseStructures()->TableStructureByDescriptor(u"PRJMGR")->FieldDefs();
  // Eight base columns, six extra ones and the GUID make 15. The extra values fill indexes 8 to 13
  // in the order given, so the fourth, G1, lands in PRJ_GEOPOS at index 11.
  ASSERT_EQ(f.Count(), 15);
  EXPECT_EQ(f.GetFieldName(8), u"PRJ_REPORT");
  EXPECT_EQ(f.GetFieldName(11), u"PRJ_GEOPOS");
  EXPECT_EQ(f.GetFieldName(14), u"STAVIXGUID");

  auto list = List();
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Project(0)->EnhancedProjectParams()->GetItems(),
            (std::vector<String>{u"R1", u"T1", u"C1", u"G1", u"F1", u"F2"}));
  // ExtInfo2 and ExtInfo4 count from 1 within the extra values, so they pick T1 and G1.
  SetReg(u"VisualDefinition", u"Name: ExtInfo2 (ExtInfo4)");
  EXPECT_EQ(db->GetSOMNodeText(*list->Project(0)), u"Alpha: T1 (G1)");

  // the table decides once it exists, whatever the configuration says
  StavixConfig()->GetConfigDatabase()->GeotechnicalProjectDialog = false;
  // A new object has to read the layout from the file, where the extra columns exist, although the
  // configuration now says no.
  Reopen();
  EXPECT_TRUE(db->ZERUVOProjectManager());
  // unique location ids never have it
  db->DatabaseDefs().FUniqueLocationID = true;
  EXPECT_FALSE(db->ZERUVOProjectManager());
}

TEST_F(PJOPrjMgr, PlainProjectManagerStaysPlain) {
  // The table is created before the configuration and the hook are in place, so it gets the plain
  // layout. Turning both on afterwards must not change the answer.
  NewProject(u"AAAAAA", u"Alpha");
  UseConfig(true);
  WithGeoZoneDictionary();
  EXPECT_FALSE(db->ZERUVOProjectManager());
  auto p = TS_Stavix::CreateRoot<P>();
  String error;
  // A value for an extra column is dropped without an error when the table has no such columns.
  ASSERT_TRUE(db->PRJMAN_PrepareProjectParams(*p, u"BBBBBB", u"B", u"A", String(), {u"x"}, false, error));
  EXPECT_EQ(p->EnhancedProjectParams()->LineCount(), 0);
}

// ================================================================ deleting a project

class PJOPrjDelete : public PJOPrjMgr {
 protected:
  // The order is fixed: the object type has to be defined before its tables can be checked, and
  // tables must exist before rows go in. Two projects get the same set of rows, so a test can tell
  // deleting one project from deleting everything.
  void SetUp() override {
    PJOPrjMgr::SetUp();
    MakeSchema();
    db->TABLES_CheckObjectTypeLOCTables(u"G1TEST");
    db->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
    NewProject(u"AAAAAA", u"Alpha");
    NewProject(u"BBBBBB", u"Beta");
    int adc = 0;
    for (const char16_t* prj : {u"AAAAAA", u"BBBBBB"}) {
      const String q = String(u"'") + prj + u"'";
      // The project-manager row already exists from NewProject, and the document tables need more
      // columns than the project id, so they are filled separately below.
      for (const String& t : ProjectTables())
        if (t != u"LOCPRMGR" && t.find(u"ADC_") == String::npos)
          db->ExecuteSQL(u"INSERT INTO " + t + u" (PRJ_ID) VALUES (" + q + u")");
      for (int k = 0; k < 2; ++k) {
        // The counter runs on across the projects: documents 1 and 2 belong to AAAAAA, 3 and 4 to
        // BBBBBB. The data rows carry no project id here, so only the link rows tell whose they
        // are.
        ++adc;
        db->ExecuteSQL(u"INSERT INTO STAVIX_ADC_ADCLINK (ADC_ID, PRJ_ID, INVID) VALUES (" + IntToStr(adc) + u", " +
                       q + u", 'PROJECT')");
        db->ExecuteSQL(u"INSERT INTO STAVIX_ADC_ADCDATA (ADC_ID, ADC_TYPE, ADC_NAME) VALUES (" + IntToStr(adc) +
                       u", 'TXT', 'doc')");
      }
      db->ExecuteSQL(u"INSERT INTO STAVIX_ADC_ADCSTRUC (PRJ_ID, INVID) VALUES (" + q + u", 'PROJECT')");
    }
  }
  void MakeSchema() {
    TSClass_ObjectType* t = db->DatabaseOTD()->ObjectTypes()->AddObjectType(u"G1TEST", u"Test borehole", 1u << 2);
    for (const char16_t* n : {u"LOCHEAD", u"LAYERS", u"CLASSES"}) t->TableNames()->AddString(n);
    // The flags set here go with the tables listed in ProjectTables: LOCHEAD, the main table with
    // history, appears there with a DEF and a HIS table, the other two only with a LOC table.
    AddStructure(u"LOCHEAD", 1, u"LOCHEAD", true)->Description()->SetFlag(9, true);  // with history
    AddStructure(u"LAYERS", 2, u"LOCDEPTH", false);
    AddStructure(u"CLASSES", 1, u"LOCDEPTH", false)->Description()->SetFlag(10, true);  // class data
  }
  TSClass_TableStructure* AddStructure(const String& desc, int kind, const String& sysName, bool main) {
    // The cast holds because the collection is asked for an object of exactly this class.
    auto* ts = static_cast<TSClass_TableStructure*>(
        db->DatabaseOTD()->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(sysName)->FieldDefs());
    // The extra field follows the copied system fields, and the renumbering after it brings the
    // field counters in line with the new set.
    ts->FieldDefs()->AddField(u"F1", u"C", 20, 0);
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    ts->Description()->SetFlag(0, main);
    return ts;
  }
  // Every table that holds rows of a project.
  static std::vector<String> ProjectTables() {
    // STAVIX_ADC_ADCDATA is left out because its rows are inserted without a project id;
    // DocumentRows counts them instead. A table added to the schema must be added here too, or the
    // delete tests will not notice its rows.
    return {u"STAVIX_LOC_LOCHEAD", u"STAVIX_DEF_LOCHEAD", u"STAVIX_HIS_LOCHEAD", u"STAVIX_LOC_LAYERS",
            u"STAVIX_LOC_CLASSES", u"STAVIX_SYS_PRJDEFS", u"STAVIX_LOC_FILREG",  u"STAVIX_LOC_PRBREG",
            u"STAVIX_LOC_LOCREG",  u"STAVIX_ADC_ADCLINK", u"STAVIX_ADC_ADCSTRUC", u"LOCPRMGR"};
  }
  int DocumentRows() {
    std::vector<String> v;
    db->GetValueListUserSQL(u"SELECT COUNT(*) FROM STAVIX_ADC_ADCDATA", &v);
    // -1 for a missing result can never equal an expected count, so a query without an answer is
    // not mistaken for an empty table.
    return v.empty() ? -1 : std::stoi(ToUtf8(v[0]));
  }
  void ExpectProjectWhole(const String& id) {
    for (const String& t : ProjectTables()) {
      // SetUp links two documents to each project; the other tables hold one row per project.
      const int expected = t == u"STAVIX_ADC_ADCLINK" ? 2 : 1;
      EXPECT_EQ(Rows(t, id), expected) << ToUtf8(t) << " " << ToUtf8(id);
    }
  }
  // Returns a copy, because the list ends with this function. An unknown id gives an empty object
  // and not null.
  StavixPtr<P> Project(const String& id) {
    auto list = List();
    const P* p = list->FindProject(id);
    auto copy = TS_Stavix::CreateRoot<P>();
    if (p) copy->AssignClass(p);
    return copy;
  }
};

TEST_F(PJOPrjDelete, DeletesEverythingOfTheProjectOnly) {
  String measurementsOf;
  TPJO_Database::PRJMAN_Services().DeleteProjectMeasurements = [&](TPJO_Database& d, const String& id) {
    EXPECT_EQ(d.TransactionDepth(), 1);  // part of the delete's transaction
    measurementsOf = id;
  };
  // the default table of a class-data table is not touched
  db->ExecuteSQL(u"CREATE TABLE STAVIX_DEF_CLASSES (PRJ_ID VARCHAR(6))");
  // This row must survive. CLASSES is marked as class data, and the delete has to pass over a
  // default table of that name even though the table exists.
  db->ExecuteSQL(u"INSERT INTO STAVIX_DEF_CLASSES VALUES ('AAAAAA')");
  db->PROJECT_Delete(*Project(u"AAAAAA"));
  EXPECT_EQ(ToUtf8(measurementsOf), "AAAAAA");
  for (const String& t : ProjectTables()) EXPECT_EQ(Rows(t, u"AAAAAA"), 0) << ToUtf8(t);
  EXPECT_EQ(Rows(u"STAVIX_DEF_CLASSES", u"AAAAAA"), 1);
  // Two of the four documents remain, which shows that the data rows were found through the links
  // of the deleted project.
  EXPECT_EQ(DocumentRows(), 2);
  ExpectProjectWhole(u"BBBBBB");
  EXPECT_EQ(Ids(*List()), (std::vector<std::string>{"BBBBBB"}));
  EXPECT_EQ(db->TransactionDepth(), 0);

  // without document tables the rest is deleted all the same
  for (const char16_t* t : {u"STAVIX_ADC_ADCLINK", u"STAVIX_ADC_ADCDATA", u"STAVIX_ADC_ADCSTRUC"})
    db->ExecuteSQL(String(u"DROP TABLE ") + t);
  db->HasADCTabs = false;  // as a database opened without the archive
  db->PROJECT_Delete(*Project(u"BBBBBB"));
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG", u"BBBBBB"), 0);
  EXPECT_EQ(List()->Count(), 0);
}

TEST_F(PJOPrjDelete, AFailureHalfwayLeavesTheProjectWhole) {
  // Each case makes a different stage of the delete fail, so rows deleted by earlier stages have
  // to come back. The three causes share the word locked, which the check below looks for.
  struct Case {
    const char* step;
    std::function<void(TPJO_Database&)> arrange;
  } cases[] = {
      {"measurements",
       [](TPJO_Database&) {
         TPJO_Database::PRJMAN_Services().DeleteProjectMeasurements = [](TPJO_Database& d, const String&) {
           // There is no condition, so the rows of both projects go. Only a rollback of the whole
           // transaction can bring them back, and the checks on both projects would reveal a
           // partial one.
           d.ExecuteSQL(u"DELETE FROM STAVIX_LOC_LOCREG");  // a partial delete before the failure
           throw EStavixError::CreateStr(u"measurements locked");
         };
       }},
      {"tables",
       [](TPJO_Database& d) {
         // In SQLite, ABORT undoes only the failing statement and leaves the transaction open with
         // its earlier changes. The project is whole again only if PROJECT_Delete rolls back
         // itself.
         d.ExecuteSQL(
             u"CREATE TRIGGER PRB_LOCK BEFORE DELETE ON STAVIX_LOC_PRBREG BEGIN SELECT RAISE(ABORT, 'prb locked'); END");
       }},
      {"documents",
       [](TPJO_Database& d) {
         d.ExecuteSQL(
             u"CREATE TRIGGER STRUC_LOCK BEFORE DELETE ON STAVIX_ADC_ADCSTRUC BEGIN SELECT RAISE(ABORT, 'struc "
             u"locked'); END");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // Starts each case on a new database. This also removes the hook of the first case and, with
    // the file, the triggers, so that one case's failure cannot show up in the next.
    TearDown();
    SetUp();
    c.arrange(*db);
    auto alpha = Project(u"AAAAAA");
    try {
      db->PROJECT_Delete(*alpha);
      // Records the failure but does not leave the test, unlike FAIL, so the state checks below
      // still run.
      ADD_FAILURE() << "the delete did not fail";
    } catch (const EStavixError& e) {
      // At least the cause and the closing message with id and name are needed. The search that
      // follows leaves out the last entry, so the cause must have been kept and not replaced.
      ASSERT_GE(e.Errors().size(), 2u);
      EXPECT_EQ(e.Errors().back(), GetMessageFmt(2032, {String(u"AAAAAA"), String(u"Alpha")}));
      EXPECT_TRUE(std::any_of(e.Errors().begin(), e.Errors().end() - 1,
                              [](const String& l) { return l.find(u"locked") != String::npos; }))
          << ToUtf8(e.Message());
    }
    // A transaction left open would let these reads see the right rows while later work hung on an
    // unfinished transaction, so the depth is checked as well.
    EXPECT_EQ(db->TransactionDepth(), 0);
    ExpectProjectWhole(u"AAAAAA");
    ExpectProjectWhole(u"BBBBBB");
    EXPECT_EQ(DocumentRows(), 4);
    EXPECT_EQ(Ids(*List()), (std::vector<std::string>{"AAAAAA", "BBBBBB"}));
  }
}

// ================================================================ statement texts

// The trace text without white space: wrapping and blanks do not matter.
String Squeezed(const String& text) {
  String s;
  // Blanks inside quoted texts go too, so the expected fragments must be written without any.
  for (char16_t c : text)
    if (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t') s += c;
  return s;
}

TEST_F(PJOPrjMgr, ValuesAreBoundNeverWrittenIntoStatements) {
  // Written into a statement, this text would close the quoted value and begin a second statement.
  // Bound as a parameter it is plain data, which the reads at the end confirm.
  const String hostile = u"X'); DROP TABLE LOCPRMGR; --";
  NewProject(u"AB12CD", hostile, hostile, hostile);
  // A configured condition is a piece of SQL and not a value, so it is the one text expected to
  // appear literally in the list statement.
  SetReg(u"ProjectListWhere", u"PRJ_USER <> 'nobody'");
  // The cases build on each other: the id check needs ZZ99ZZ to be free, the insert adds it and
  // the delete removes it, which leaves one project for the final count.
  struct Case {
    const char* what;
    std::function<void(TPJO_Database&)> run;
    std::vector<String> fragments;  // in the statements, white space removed
  } cases[] = {
      {"id check", [](TPJO_Database& d) { d.PRJMAN_PrjIdExist(u"ZZ99ZZ"); },
       {u"SELECTPRJ_IDFROMLOCPRMGRWHEREPRJ_ID=:P16000"}},
      {"insert",
       [&](TPJO_Database& d) {
         auto p = TS_Stavix::CreateRoot<P>();
         String error;
         ASSERT_TRUE(d.PRJMAN_PrepareProjectParams(*p, u"ZZ99ZZ", hostile, hostile, hostile, {}, false, error));
         d.PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_insert, *p);
       },
       {u"INSERTINTOLOCPRMGR(PRJ_ID,PRJ_NAME,PRJ_ALIAS,PRJ_TYPE,PRJ_OPT,PRJ_USER,PRJ_DATE,PRJ_PATH,STAVIXGUID)VALUES(:P0,"
        u":P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8)"}},
      {"list",
       [](TPJO_Database& d) {
         auto list = TS_Stavix::CreateRoot<TSClass_ProjectList>();
         d.PRJMAN_ReadProjectList(*list, false, false);
       },
       {u"SELECT*FROMLOCPRMGRWHEREPRJ_USER<>'nobody'ORDERBYPRJ_NAME"}},
      {"delete",
       [](TPJO_Database& d) {
         auto p = TS_Stavix::CreateRoot<P>();
         // The id and the name are all that is set; the row is found by its id.
         p->SetPrjID(u"ZZ99ZZ");
         p->SetPrjName(u"X'); DROP TABLE LOCPRMGR; --");
         d.PROJECT_Delete(*p);
       },
       {u"DELETEFROMLOCPRMGRWHEREPRJ_ID=:P0", u"DELETEFROMSTAVIX_LOC_LOCREGWHEREPRJ_ID=:P16000",
        u"DELETEFROMSTAVIX_SYS_PRJDEFSWHEREPRJ_ID=:P16000"}},
  };
  for (const Case& c : cases) {
    // The trace is started anew for each case and its text is read before it is stopped.
    StartSQLTrace();
    c.run(*db);
    const String trace = SQLTraceText();
    StopSQLTrace();
    const String squeezed = Squeezed(trace);
    for (const String& f : c.fragments) EXPECT_NE(squeezed.find(f), String::npos) << c.what << ": " << ToUtf8(f);
    // the id appears only in the parameter records, never quoted in a statement
    EXPECT_EQ(trace.find(u"'ZZ99ZZ'"), String::npos) << c.what;
  }
  // the hostile texts were stored as they are
  auto list = List(false, true);
  ASSERT_EQ(list->Count(), 1);  // ZZ99ZZ was deleted again
  EXPECT_EQ(list->Project(0)->PrjName(), hostile);
  EXPECT_EQ(list->Project(0)->PrjAuthor(), hostile);
  EXPECT_TRUE(db->TableInDBExists(u"LOCPRMGR"));
}

}  // namespace
}  // namespace stavix
