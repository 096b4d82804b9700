// The owner-prefixed, joined SQL of the query tables and table relations run
// on SQLite and PostgreSQL: the texts are valid SQL there and literals that
// look like table names come back unchanged.
#include <gtest/gtest.h>

#include "SDO_TestFixtures.h"
#include "database/SDO_CORE_Records.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_TableRelation.h"

using namespace stavix;

namespace {

using FT = TStavixFieldType;

// Parameterised by backend name. SetUp fills db and owner for that backend and builds the same
// three small tables on either one, so a single set of expected rows serves both.
class QueryTablesOnBackend : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    AddQueryTableAndResultClasses();
    // The owner string carries its own trailing dot, since it goes directly before a table name:
    // main. on SQLite and public. on PostgreSQL. When no PostgreSQL connection comes back,
    // GTEST_SKIP leaves SetUp before db is used and the test body doesn't run.
    if (GetParam() == "SQLite") {
      db = sdotest::OpenSQLite(sdotest::TempDir() + "/query_tables.db");
      owner = u"main.";
    } else {
      std::string skip;
      db = sdotest::OpenPostgres(skip);
      if (!db) GTEST_SKIP() << skip;
      owner = u"public.";
    }
    TSDO_DF_ExecuteCommandSet ddl;
    // Tables on a PostgreSQL server can outlive a run, so they are dropped before the CREATE
    // statements, which would otherwise fail on an existing name.
    for (const char16_t* t : {u"P_LOC_LOCREG", u"P_LOC_BH", u"P_MES_MESREG"}) ddl.Add(String(u"DROP TABLE IF EXISTS ") + t);
    ddl.Add(u"CREATE TABLE P_LOC_LOCREG (PRJ_ID VARCHAR(6), LOCID INTEGER, INVID VARCHAR(16), NAME VARCHAR(40))");
    ddl.Add(u"CREATE TABLE P_LOC_BH (PRJ_ID VARCHAR(6), LOCID INTEGER, DEPTH INTEGER)");
    ddl.Add(u"CREATE TABLE P_MES_MESREG (INVID VARCHAR(16), SMPID INTEGER)");
    ddl.Add(u"INSERT INTO P_LOC_LOCREG VALUES ('DEMO01', 1, 'DEMO010001BH0000', 'P_LOC_LOCREG')");
    // LOCID 2 deliberately gets no row in P_LOC_BH, so the left join has to supply a NULL depth
    // for it.
    ddl.Add(u"INSERT INTO P_LOC_LOCREG VALUES ('DEMO01', 2, 'DEMO010002BH0000', 'it''s P_LOC_BH')");
    ddl.Add(u"INSERT INTO P_LOC_BH VALUES ('DEMO01', 1, 12)");
    ddl.Add(u"INSERT INTO P_MES_MESREG VALUES ('DEMO010001BH0000', 7)");
    ddl.Add(u"INSERT INTO P_MES_MESREG VALUES ('DEMO010002BH0000', 8)");
    db->SDO_ExecuteCommandSet(ddl);
  }

  // Turns each record into one line with bars between the fields, so whole results compare as
  // strings. The SQL must select NAME, DEPTH and SMPID in that order to match the column
  // definitions; a NULL shows up as nothing between two bars.
  std::vector<String> Rows(const String& sql) {
    TSDO_DF_ReadCommandSet rs;
    auto* q = rs.Add();
    q->SQLCmd.SQLCmd = sql;
    q->TabDef.Add(u"NAME", FT::stavft_Text, 40);
    q->TabDef.Add(u"DEPTH", FT::stavft_Long, 10);
    q->TabDef.Add(u"SMPID", FT::stavft_Long, 10);
    q->ReadColumns = 3;
    q->RecIDField = -1;
    db->SDO_ReadCommandSet(rs);
    std::vector<String> rows;
    for (int r = 0; r < q->DataRecords.Count(); ++r) {
      String line;
      for (int f = 0; f < 3; ++f) line += (f ? u"|" : u"") + q->DataRecords[r]->GetStringValue(f);
      rows.push_back(line);
    }
    return rows;
  }

  std::unique_ptr<TSDODatabase> db;
  String owner;
};

TEST_P(QueryTablesOnBackend, OwnerPrefixedJoinsRunAndKeepLiterals) {
  auto relations = TS_Stavix::CreateRoot<TSClass_TableRelations>();
  relations->Prefix_LOC = u"P_LOC_";
  relations->AddRelation(u"P_LOC_LOCREG", TJoinLevel::jl_Main, u"PRJ_ID", u"LOCID", u"INVID");
  // No FK1 is given here, so P_MES_MESREG can't take its INVID key from this table.
  // BuildJoinedFrom(true) takes it from the register instead.
  relations->AddRelation(u"P_LOC_BH", TJoinLevel::jl_Main, u"PRJ_ID", u"LOCID");
  relations->AddRelation(u"P_MES_MESREG", TJoinLevel::jl_Level2, u"INVID");
  auto tables = TS_Stavix::CreateRoot<TSClass_SQTables>();
  for (int i = 0; i < relations->Count(); ++i) tables->AddTable(relations->Relation(i)->TableName());

  const String sql = u"SELECT P_LOC_LOCREG.NAME, P_LOC_BH.DEPTH, P_MES_MESREG.SMPID FROM " +
                     relations->BuildJoinedFrom(true) +
                     u" WHERE P_LOC_LOCREG.NAME <> 'P_MES_MESREG' ORDER BY P_LOC_LOCREG.LOCID";
  const String prefixed = tables->AddDBOwnerNames(owner, sql);
  EXPECT_NE(prefixed.find(owner + u"P_LOC_LOCREG.NAME"), String::npos);
  // LOCID 1 finds depth 12 and sample 7. LOCID 2 has no depth, which leaves the gap before 8, and
  // its doubled quote is stored as a single one.
  const std::vector<String> expected = {u"P_LOC_LOCREG|12|7", u"it's P_LOC_BH||8"};
  EXPECT_EQ(Rows(sql), expected);
  EXPECT_EQ(Rows(prefixed), expected) << ToUtf8(prefixed);
}

// The generator reuses the parameter as the test name suffix, so backend names may hold only
// characters that are valid in a test name.
INSTANTIATE_TEST_SUITE_P(Backends, QueryTablesOnBackend, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
