// The KAB export: the profiles of the element's project and the horizons of
// every object copied into a target SQLite database under the exchange
// names, the horizon intervals, and target tables that already exist.
#include <gtest/gtest.h>

#include <filesystem>

#include "../dictionaries/dictionary_fixture.h"
#include "ExportSupport.h"
#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMsg.h"
#include "exchange/PUB_ExportKAB.h"
#include "exchange/TS_Exchange.h"
#include "projectstore/PJO_Database.h"

namespace stavix {
namespace {

using exporttest::ReadRows;
using exporttest::TableNames;

// Builds a small source database with two projects and runs the KAB export from it into a separate
// SQLite file, which the tests then read back. SetUp derives the source tables from the export's
// own mappings, so they have the columns the generated SELECT lists ask for. Run wires a fresh
// export method to the open source connection, a query node and the target path. The target file
// outlives a call of Run, so a test can export twice and see how tables left by the first run are
// treated.
class KABExportTest : public test::DictionaryFixture {
 protected:
  void SetUp() override {
    DictionaryFixture::SetUp();
    AddExchangeClasses();
    folder_ = StavixConfig()->GetConfigSystem()->ConfigFolder();
    std::filesystem::create_directories(ToUtf8(folder_));
    const String project = folder_ + u"PROJECT.db";
    CreateEmptyFile(project);
    db_ = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"Project");
    db_->SDO_OpenConnection(u"DriverID=SQLite;Database=" + project, String(), true);
    // every source column of the two mappings, and PRJ_ID
    for (const auto& [table, mappings] :
         {std::pair{u"STAVIX_LOC_KABPROFI", &TSClass_PublicationMethodExportKAB::ProfileMappings()},
          std::pair{u"STAVIX_LOC_KABHORIZ", &TSClass_PublicationMethodExportKAB::HorizonMappings()}}) {
      String columns = u"PRJ_ID VARCHAR(6)";
      for (const TFieldMapping& m : *mappings) {
        const String source = m.Source;
        // The blanks on both sides make the search match whole column names: once ", RECID REAL"
        // is appended, " RECID " is found and a second mapping from RECID adds nothing. A repeated
        // column would make CREATE TABLE fail. LOCID is left out because the statement below
        // appends it as INTEGER.
        if (!source.empty() && columns.find(u" " + source + u" ") == String::npos && source != u"LOCID")
          columns += u", " + source + (source == u"DEPTH" || source == u"RECID" ? u" REAL" : u" VARCHAR(40)");
      }
      db_->ExecuteSQL(String(u"CREATE TABLE ") + table + u" (" + columns + u", LOCID INTEGER)");
    }
    // LOCID 1 occurs in both projects, so only PRJ_ID tells the two profiles apart.
    for (const char16_t* row : {u"'DEMO01', 1, 'Profile 1', 3500000", u"'DEMO01', 2, 'Profile 2', 3500100",
                                u"'DEMO02', 1, 'Other project', 3600000"})
      db_->ExecuteSQL(String(u"INSERT INTO STAVIX_LOC_KABPROFI (PRJ_ID, LOCID, LONGNAME, XCOORD) VALUES (") + row +
                      u")");
    // horizons in the order they are read: 0.3, 0.8, 1.5 for DEMO01/1
    for (const char16_t* row : {u"'DEMO01', 1, 1, 0.3, 'Ap'", u"'DEMO01', 1, 2, 0.8, 'Bv'",
                                u"'DEMO01', 1, 3, 1.5, 'C'", u"'DEMO01', 2, 1, 0.5, 'Ah'",
                                u"'DEMO02', 1, 1, 1.0, 'M'"})
      db_->ExecuteSQL(String(u"INSERT INTO STAVIX_LOC_KABHORIZ (PRJ_ID, LOCID, RECID, DEPTH, HORIZ) VALUES (") + row +
                      u")");
    target_ = ToUtf8(folder_) + "KAB/target.db";
  }
  void TearDown() override {
    // The hook is global, and an answer set by one test would otherwise decide the overwrite
    // question in later ones.
    MessageDialogHooks().Answer = nullptr;
    db_.reset();
    DictionaryFixture::TearDown();
  }
  // The method over a query of DEMO01/1, DEMO01/2 and DEMO02/1 on a node of DEMO01.
  void Run(exporttest::QueryNode& node, const String& tableName = u"T") {
    auto list = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
    auto* method = static_cast<TSClass_PublicationMethodExportKAB*>(
        list->AddClassToCollection(TSClass_PublicationMethodExportKAB::StaticClassInfo()));
    method->Database = db_.get();
    method->SOMClass = node.Node;
    method->SetDBName(FromUtf8(target_));
    method->SetTableName(tableName);
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its own
    // checks.
    ASSERT_TRUE(method->GetExecuteEnabled());
    method->Run();
  }
  String folder_;
  std::unique_ptr<TPJO_Database> db_;
  std::string target_;
};

TEST_F(KABExportTest, SelectListsAndTableNames) {
  const String horizons = TSClass_PublicationMethodExportKAB::SelectList(TSClass_PublicationMethodExportKAB::HorizonMappings());
  // The 68 characters cover the first five columns. A mapping with an empty source yields the
  // literal '' under its alias, which reserves OTIEF and UTIEF for the interval bounds.
  EXPECT_EQ(horizons.substr(0, 68), u"LOCID AS PRONUM,RECID AS HOR_NR,DEPTH AS TIEFE,''AS OTIEF,''AS UTIEF");
  // a column without alias keeps the blank behind its name
  EXPECT_EQ(horizons.substr(horizons.size() - 14), u"HSONST ,LABOR ");
  EXPECT_EQ(TSClass_PublicationMethodExportKAB::ProfileMappings().size(), 49u);
  EXPECT_EQ(TSClass_PublicationMethodExportKAB::HorizonMappings().size(), 30u);
  auto m = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportKAB>();
  EXPECT_FALSE(m->GetExecuteEnabled());
  // Without a table name the result is empty, not the bare suffix "_KABPROFIL".
  EXPECT_EQ(m->TableName_Profil(), u"");
  m->SetTableName(u"KAB1");
  EXPECT_EQ(m->TableName_Profil(), u"KAB1_KABPROFIL");
  EXPECT_EQ(m->TableName_Horiz(), u"KAB1_KABHORIZ");
}

TEST_F(KABExportTest, ProfilesOfTheProjectHorizonsOfEveryObjectWithTheirIntervals) {
  // DEMO02/1 lies outside the node's project: its profile must be missing (2 rows), while its
  // horizon is still exported (3 + 1 + 1 = 5 rows).
  exporttest::QueryNode node(db_.get(), u"DEMO01", {{u"DEMO01", 1}, {u"DEMO01", 2}, {u"DEMO02", 1}});
  Run(node);
  EXPECT_EQ(TableNames(target_), (std::vector<std::string>{"T_KABHORIZ", "T_KABPROFIL"}));
  const auto profiles = ReadRows(target_, "SELECT PRONUM, FREMD_PRONUM, PROFILKENNZEICHNUNG, RECHTS, RECID FROM "
                                          "T_KABPROFIL ORDER BY PRONUM");
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0][0], "1");
  EXPECT_EQ(profiles[0][1], "1");
  EXPECT_EQ(profiles[0][2], "Profile 1");
  EXPECT_EQ(profiles[1][2], "Profile 2");
  EXPECT_EQ(profiles[1][4], "");
  // There is no ORDER BY because the order written is part of the check. PRONUM could not restore
  // it, as DEMO01/1 and DEMO02/1 both export as 1.
  const auto horizons = ReadRows(target_, "SELECT PRONUM, HOR_NR, TIEFE, OTIEF, UTIEF, HORIZ FROM T_KABHORIZ");
  ASSERT_EQ(horizons.size(), 5u);
  // A top is the bottom of the horizon before it, and 0 for the first horizon of an object. So
  // 0.3, 0.8, 1.5 become 0-0.3, 0.3-0.8, 0.8-1.5, and the next object starts at 0 again, not at
  // 1.5.
  struct Row {
    const char *Pronum, *Top, *Bottom, *Horizon;
  } expected[] = {{"1", "0", "0.3", "Ap"}, {"1", "0.3", "0.8", "Bv"}, {"1", "0.8", "1.5", "C"},
                  {"2", "0", "0.5", "Ah"}, {"1", "0", "1", "M"}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(horizons[i][0], expected[i].Pronum);
    // Compared as numbers, so "0" and "0.0" count as equal; an empty bound makes stod throw and
    // fails the test.
    EXPECT_EQ(std::stod(horizons[i][3]), std::stod(expected[i].Top));
    EXPECT_EQ(std::stod(horizons[i][4]), std::stod(expected[i].Bottom));
    EXPECT_EQ(horizons[i][5], expected[i].Horizon);
  }
}

TEST_F(KABExportTest, ExistingTargetTablesStayUnchangedUnlessOverwritingIsAllowed) {
  exporttest::QueryNode node(db_.get(), u"DEMO01", {{u"DEMO01", 1}});
  Run(node);
  // a marker row in the horizon table of the first run
  {
    TSDOBASDatabase target(TSDO_DataBaseType::FDC_DataBase, u"check");
    target.SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(target_), String(), true);
    target.ExecuteSQL(u"INSERT INTO T_KABHORIZ (PRONUM, HORIZ) VALUES (99, 'marker')");
    // Leaves one target table present and one missing, so the next run meets both situations at
    // once.
    target.ExecuteSQL(u"DROP TABLE T_KABPROFIL");
    target.SDO_CloseDataBase();
  }
  // without a user the question answers no: the profile table is not made
  // again and the horizon table keeps its rows
  exporttest::QueryNode more(db_.get(), u"DEMO01", {{u"DEMO01", 1}, {u"DEMO01", 2}});
  Run(more);
  EXPECT_EQ(TableNames(target_), (std::vector<std::string>{"T_KABHORIZ"}));
  // Three horizons of the first run plus the marker. A rebuilt table would also hold 4 rows (3 + 1
  // for the two objects), so the count alone proves nothing; the marker query at the end tells the
  // two apart.
  EXPECT_EQ(ReadRows(target_, "SELECT COUNT(*) FROM T_KABHORIZ")[0][0], "4");
  // answered yes, both tables are made anew
  MessageDialogHooks().Answer = [](const TStavixMessageDialog&) { return mrYes; };
  Run(more);
  EXPECT_EQ(TableNames(target_), (std::vector<std::string>{"T_KABHORIZ", "T_KABPROFIL"}));
  EXPECT_EQ(ReadRows(target_, "SELECT COUNT(*) FROM T_KABHORIZ")[0][0], "4");
  EXPECT_EQ(ReadRows(target_, "SELECT COUNT(*) FROM T_KABHORIZ WHERE HORIZ='marker'")[0][0], "0");
}

TEST_F(KABExportTest, IdentifiersAreCheckedBeforeTheyReachAStatement) {
  // Each case has one bad part beside a valid one: a table name carrying a second statement, a
  // project with a quote, an empty project.
  struct Case {
    const char16_t* Project;
    const char16_t* TableName;
  } cases[] = {{u"DEMO01", u"T; DROP TABLE X"}, {u"DEMO0'", u"T"}, {u"", u"T"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.TableName) + " " + ToUtf8(c.Project));
    exporttest::QueryNode node(db_.get(), c.Project, {{u"DEMO01", 1}});
    EXPECT_THROW(Run(node, c.TableName), EStavixError);
  }
  // The exception has to come before the first CREATE TABLE, so no half-made export remains.
  EXPECT_EQ(TableNames(target_).size(), 0u);
}

TEST_F(KABExportTest, WithoutObjectQueryNothingIsWritten) {
  auto node = TS_Stavix::CreateRoot<somtest::TestNode>();
  auto m = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportKAB>();
  m->SOMClass = node.get();
  m->Database = db_.get();
  m->SetDBName(FromUtf8(target_));
  m->SetTableName(u"T");
  // Called directly, since the helper needs a QueryNode. The run must return without an exception
  // and without even creating the file.
  m->Run();
  EXPECT_FALSE(std::filesystem::exists(target_));
}

}  // namespace
}  // namespace stavix
