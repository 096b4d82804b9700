// User rights, layer-query tables and plug-in parameters of a project
// database on a SQLite file.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "service/TS_MessageStack.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Tests how a project database reads its rights table and acts on it, and how it handles
// layer-query tables and plug-in parameters. A test creates the rights table, fills it through SQL
// and calls USERRIGHTS_Check, which loads the matching rows into FUserRights and applies settings
// such as the status flag. Later questions about methods, project options or the lab text are
// answered from the loaded rights, so rows have to be inserted before the check.
class PJORights : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    file_ = prjtest::TestFileBase("pjor") + ".db";
    db = prjtest::NewProjectDatabase(file_);
  }
  // The rights services are shared by all tests in the process, so functions set by one test are
  // dropped here. The file is removed after the database that has it open.
  void TearDown() override {
    PJO_RightsServices() = TPJO_RightsServices{};
    db.reset();
    fs::remove(file_);
  }
  void CreateRightsTable() {
    db->ExecuteSQL(
        u"CREATE TABLE STAVIX_SYS_RIGHTS (ID INTEGER, DB_USER VARCHAR(30), TYP INTEGER, OPT INTEGER, "
        u"VAL VARCHAR(254), DES VARCHAR(254), SEL VARCHAR(254))");
  }
  // The values follow the column order of CreateRightsTable, since the statement names no columns.
  // The arguments are put between quotes as they are and must not contain a single quote.
  void Right(int id, const char16_t* user, int typ, const String& val, const char16_t* sel = u"") {
    db->ExecuteSQL(u"INSERT INTO STAVIX_SYS_RIGHTS VALUES (" + IntToStr(id) + u", '" + user + u"', " +
                   IntToStr(typ) + u", 0, '" + val + u"', 'd', '" + sel + u"')");
  }
  // Returns user and id in list order, so a comparison checks the order of the rights as well as
  // their selection.
  std::vector<std::pair<String, int32_t>> Loaded() const {
    std::vector<std::pair<String, int32_t>> out;
    for (TS_Object* o : db->FUserRights()->Items()) {
      auto* r = static_cast<TSClass_UserRight*>(o);
      out.emplace_back(r->User(), r->Id());
    }
    return out;
  }

  std::string file_;
  std::unique_ptr<TPJO_Database> db;
};

TEST_F(PJORights, NoRightsTableOrEmptyDatabaseMeansNoRights) {
  db->USERRIGHTS_Check(false);
  EXPECT_EQ(db->FUserRights()->Count(), 0);
  CreateRightsTable();
  Right(1, u"ALLUSERS", 8, u"12");
  // With true the list stays empty although a row for ALLUSERS exists, and method 12 is therefore
  // not hidden.
  db->USERRIGHTS_Check(true);
  EXPECT_EQ(db->FUserRights()->Count(), 0);
  EXPECT_FALSE(db->USERRIGHTS_IsHiddenMethod(12));
}

TEST_F(PJORights, AllUsersComeFirstThenTheOwnerAndOthersAreSkipped) {
  CreateRightsTable();
  // The name still matches MUELLER in the table, so neither the blanks around it nor its case
  // matter.
  db->SetUserName(u"  mueller ");
  // Rows of type 5 carry the status flag, type 6 the source of the project list and type 10 the
  // lab text.
  Right(1, u"MUELLER", 5, u"7");
  Right(2, u"ALLUSERS", 5, u"3");
  Right(3, u"SCHMIDT", 5, u"9");
  Right(4, u"ALLUSERS", 6, u"PRJLIST_A");
  Right(5, u"MUELLER", 6, u"PRJLIST_B");
  Right(6, u"ALLUSERS", 10, u"lab-all");
  Right(7, u"MUELLER", 10, u"lab-owner");
  db->USERRIGHTS_Check(false);
  // The table order would begin with id 1. The list instead holds the ALLUSERS rows 2, 4 and 6 and
  // then the owner's 1, 5 and 7; row 3 belongs to another user.
  EXPECT_EQ(Loaded(), (std::vector<std::pair<String, int32_t>>{
                          {u"ALLUSERS", 2}, {u"ALLUSERS", 4}, {u"ALLUSERS", 6}, {u"MUELLER", 1}, {u"MUELLER", 5},
                          {u"MUELLER", 7}}));
  auto* first = static_cast<TSClass_UserRight*>(db->FUserRights()->At(0));
  EXPECT_EQ(first->Typ(), 5);
  EXPECT_EQ(ToUtf8(first->Val()), "3");
  EXPECT_EQ(ToUtf8(first->Des()), "d");
  // The owner's rows win for the database settings, ALLUSERS for the lab text.
  EXPECT_EQ(db->StatusFlag(), 7);
  EXPECT_EQ(ToUtf8(db->ProjectListDataSource()), "PRJLIST_B");
  EXPECT_EQ(ToUtf8(db->USERRIGHTS_GetLabParams()), "lab-all");
  // Loading again replaces the list.
  db->USERRIGHTS_LoadFromDatabase(false);
  // Six rows, not twelve: the earlier entries are gone before the new ones are added.
  EXPECT_EQ(db->FUserRights()->Count(), 6);
}

TEST_F(PJORights, OwnerNameWithQuoteIsBoundNotInjected) {
  CreateRightsTable();
  // Written into the statement, this text would make the condition true for the SCHMIDT row as
  // well. As a bound value it is just a name that matches no user.
  db->SetUserName(u"X' OR '1'='1");
  Right(1, u"SCHMIDT", 8, u"4");
  db->USERRIGHTS_Check(false);
  EXPECT_EQ(db->FUserRights()->Count(), 0);
}

TEST_F(PJORights, StatusFlagThatIsNoNumberBecomesZero) {
  CreateRightsTable();
  // A value other than 0 beforehand shows that the unreadable text overwrites the flag instead of
  // leaving it alone.
  db->SetStatusFlag(5);
  Right(1, u"ALLUSERS", 5, u"abc");
  db->USERRIGHTS_Check(false);
  EXPECT_EQ(db->StatusFlag(), 0);
}

TEST_F(PJORights, ProjectOptionWord) {
  CreateRightsTable();
  // Type 7 holds "project=options". Of two rows for the same project the first one counts, so
  // 000012 gives 5 and not 9.
  Right(1, u"ALLUSERS", 7, u"000012=5");
  Right(2, u"ALLUSERS", 7, u"000012=9");
  Right(3, u"ALLUSERS", 7, u"000013=x");
  Right(4, u"ALLUSERS", 7, u"000014");
  Right(5, u"ALLUSERS", 7, u"abc=3");
  db->USERRIGHTS_Check(false);
  struct Case {
    const char16_t* project;
    // The given word comes back unchanged when no row matches, when the "=" is missing or when the
    // text after it is no number. Project names are compared with case: "abc" finds 3, "ABC" keeps
    // its 8.
    int32_t given, expected;
  } cases[] = {{u"000012", 1, 5}, {u"000013", 4, 4}, {u"000014", 6, 6}, {u"000015", 2, 2}, {u"ABC", 8, 8},
               {u"abc", 8, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(db->USERRIGHTS_CheckProjectConfig(c.project, c.given), c.expected) << ToUtf8(c.project);
}

TEST_F(PJORights, HiddenAndUserMethods) {
  CreateRightsTable();
  Right(1, u"ALLUSERS", 8, u"-1");
  Right(2, u"ALLUSERS", 8, u"17");
  Right(3, u"ALLUSERS", 9, u"23");
  Right(4, u"ALLUSERS", 9, u"nonumber");
  db->USERRIGHTS_Check(false);
  // The number -1 does not count as hidden even though a row of type 8 names it.
  EXPECT_FALSE(db->USERRIGHTS_IsHiddenMethod(-1));
  EXPECT_TRUE(db->USERRIGHTS_IsHiddenMethod(17));
  // Types 8 and 9 are kept apart: 23 is a user method but not hidden, and 17 is the reverse.
  EXPECT_FALSE(db->USERRIGHTS_IsHiddenMethod(23));
  EXPECT_TRUE(db->USERRIGHTS_IsUserMethod(23));
  EXPECT_TRUE(db->USERRIGHTS_IsUserMethod(0));  // a value that is no number counts as 0
  EXPECT_FALSE(db->USERRIGHTS_IsUserMethod(17));
  EXPECT_EQ(ToUtf8(db->USERRIGHTS_GetLabParams()), "");
}

TEST_F(PJORights, TableOptionsAndDataTypeOptionsAreApplied) {
  auto* ts = static_cast<TSClass_TableStructure*>(
      db->DatabaseOTD()->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  ts->Description()->SetTab_Desc(u"LAYERS");
  ts->Description()->SetTab_Opt(1u);
  CreateRightsTable();
  Right(1, u"ALLUSERS", 1, u"layers=48");
  Right(2, u"ALLUSERS", 1, u"LAYERS=128", u"Query=Q1");
  int dataTypeCalls = 0;
  // Receives the whole list of rights, with both rows, once per check and not once per row.
  PJO_RightsServices().SetDataTypeOptions = [&](TPJO_Database&, const TSClass_UserRights& r) {
    EXPECT_EQ(r.Count(), 2);
    ++dataTypeCalls;
  };
  db->USERRIGHTS_Check(false);
  // The table name matches without regard to case, and 48 is joined to the existing 1, giving 49.
  // The 128 comes from a row with a selection text and is not joined to the table's options.
  EXPECT_EQ(ts->Description()->Tab_Opt(), 1u | 48u);
  EXPECT_EQ(dataTypeCalls, 1);
}

TEST_F(PJORights, RightsTableWithTooFewColumnsRaises) {
  // DB_USER is present here, so the load gets as far as counting the columns and raises its own
  // message. The second table lacks that column, and there any standard exception is accepted.
  db->ExecuteSQL(u"CREATE TABLE STAVIX_SYS_RIGHTS (ID INTEGER, DB_USER VARCHAR(30), TYP INTEGER)");
  try {
    db->USERRIGHTS_LoadFromDatabase(false);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "The rights table STAVIX_SYS_RIGHTS has fewer than seven columns.");
  }
  db->ExecuteSQL(u"DROP TABLE STAVIX_SYS_RIGHTS");
  db->ExecuteSQL(u"CREATE TABLE STAVIX_SYS_RIGHTS (ID INTEGER, TYP INTEGER)");
  EXPECT_THROW(db->USERRIGHTS_LoadFromDatabase(false), std::exception);  // no DB_USER column
}

TEST_F(PJORights, LayerQueryTablesCheckCreateListAndDelete) {
  db->LAYERQUERIES_CheckTables(false);  // missing tables: ignored
  EXPECT_FALSE(db->HasSLQTabs);
  // Without the tables the result is null, not an empty table, so callers have to test for it.
  EXPECT_EQ(db->LAYERQUERIES_GetExecutedQueries(), nullptr);
  // The plain check raises an error for missing tables, whereas LAYERQUERIES_CheckTables above
  // passes over them and leaves HasSLQTabs false.
  EXPECT_ANY_THROW(db->LAYERQUERIES_PrepareTables(TDDLAction::tddl_Check));
  db->LAYERQUERIES_CheckTables(true);
  EXPECT_FALSE(db->HasSLQTabs);

  db->LAYERQUERIES_PrepareTables(TDDLAction::tddl_CheckOrCreate);
  EXPECT_TRUE(db->HasSLQTabs);
  // The structures are found by descriptors that differ from the table names: SLQEXEC, for
  // example, stands for STAVIX_SLQ_EXECUTE.
  for (const char16_t* d : {u"SLQEXEC", u"SLQDESC", u"SLQLAYER"})
    EXPECT_NE(db->DatabaseStructures()->TableStructureByDescriptor(d), nullptr) << ToUtf8(d);
  for (int id : {1, 2}) {
    db->ExecuteSQL(u"INSERT INTO STAVIX_SLQ_EXECUTE (SLQ_ID, SLQ_NAME) VALUES (" + IntToStr(id) + u", 'Q" +
                   IntToStr(id) + u"')");
    db->ExecuteSQL(u"INSERT INTO STAVIX_SLQ_RESDESC (SLQ_ID, RES_ID) VALUES (" + IntToStr(id) + u", 1)");
    db->ExecuteSQL(u"INSERT INTO STAVIX_SLQ_LAYER (PRJ_ID, LOCID, SLQ_ID) VALUES ('P00001', 1, " + IntToStr(id) +
                   u")");
  }
  StavixPtr<TSClass_Table> t = db->LAYERQUERIES_GetExecutedQueries();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->RecordCount(), 2);
  // Records are counted from 0, so record 1 is the second query.
  EXPECT_EQ(ToUtf8(t->GetRecord(1)->GetValue(u"SLQ_NAME")), "Q2");

  // One query has rows in three tables, and all of them must go. The loop below finds id 2 alone
  // in each.
  db->LAYERQUERIES_DeleteExecutedQuery(1);
  for (const char16_t* table : {u"STAVIX_SLQ_EXECUTE", u"STAVIX_SLQ_RESDESC", u"STAVIX_SLQ_LAYER"}) {
    std::vector<String> ids;
    db->ReadFieldValues(table, u"SLQ_ID", TSDO_SQLCondition(), false, &ids);
    EXPECT_EQ(ids, std::vector<String>{u"2"}) << ToUtf8(table);
  }

  // A database that has the tables gets them checked when opened.
  auto again = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  again->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file_), String(), true);
  // HasSLQTabs belongs to the database object, not to the file, so a second object has to check
  // the tables for itself.
  again->LAYERQUERIES_CheckTables(false);
  EXPECT_TRUE(again->HasSLQTabs);
}

TEST_F(PJORights, PluginParameterText) {
  db->SetUserName(u"user1");
  db->SetPassword(u"pw");
  std::vector<String> params{u"first"};
  db->PLUGIN_GetParams(params, {u"P000010001", u"P000010002"}, u"REPORT.DLL");
  // The lines are appended after "first": eight fixed lines, from "[Params]" to "[Objects]", and
  // one for each of the two objects make 11.
  ASSERT_EQ(params.size(), 11u);
  EXPECT_EQ(ToUtf8(params[1]), "[Params]");
  EXPECT_EQ(ToUtf8(params[2]), ToUtf8(u"Database=" + db->DatabaseName() + u":" + db->DatabaseConnectionParam()));
  // The connection text starts right after the first colon of the line, so that colon separates it
  // from the database name.
  EXPECT_EQ(params[2].find(u"FireDACConnection="), params[2].find(u':') + 1);
  EXPECT_EQ(ToUtf8(params[3]), "Username=user1");
  EXPECT_EQ(ToUtf8(params[4]), "Password=pw");
  EXPECT_EQ(ToUtf8(params[5]), ToUtf8(u"Owner=" + db->DBOwner()));
  EXPECT_EQ(ToUtf8(params[6]), "Module=REPORT.DLL");
  EXPECT_EQ(ToUtf8(params[7]), "");
  EXPECT_EQ(ToUtf8(params[8]), "[Objects]");
  EXPECT_EQ(ToUtf8(params[10]), "P000010002");

  PJO_RightsServices().ActiveSolution = [](String& n, String& v) {
    n = u"Sol";
    v = u"2.1";
    return true;
  };
  params.clear();
  db->PLUGIN_GetParams(params, {}, u"M");
  // Eight fixed lines and two for the solution make 10, with no objects. The solution lines come
  // after the module and push the blank line and "[Objects]" down by two.
  ASSERT_EQ(params.size(), 10u);
  EXPECT_EQ(ToUtf8(params[6]), "SolutionName=Sol");
  EXPECT_EQ(ToUtf8(params[7]), "SolutionVersion=2.1");
  EXPECT_EQ(ToUtf8(params[8]), "");
  EXPECT_EQ(ToUtf8(params[9]), "[Objects]");
}

}  // namespace
}  // namespace stavix
