// Single queries over a project database with two projects, their
// locations and measurement points, on SQLite and PostgreSQL: the SQL of
// every query kind for a project and a whole database with its bound
// values, and the result objects the runs add.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "QueryTestSupport.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "model/TS_Table.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"
#include "SQTestQueryOwner.h"


using namespace stavix;

namespace {

using QT = TSQ_SingleQueryType;
using RT = TSQ_QueryResultType;

std::vector<std::string> BoundValues(const TSDO_SQLCondition& c) {
  TSDO_DF_DataRecord record;
  c.AssignParams(record);
  std::vector<std::string> values;
  for (int k = 0; k < c.ParamCount(); ++k) values.push_back(ToUtf8(record.GetStringValue(kSDOConditionParamBase + k)));
  return values;
}

// "<object id>=<display name>" of each result object, in result order.
std::vector<std::string> ResultLines(const TSClass_SQResult& result) {
  std::vector<std::string> lines;
  const TSClass_SQResultObjects& objects = *result.GetObjects();
  for (int i = 0; i < objects.Count(); ++i)
    lines.push_back(ToUtf8(objects.Object(i)->ObjectIdent() + u"=" + objects.Object(i)->VisName()));
  return lines;
}

// One condition of a query: field, condition text, parameter value (none when null).
struct Cond {
  const char16_t* field;
  const char16_t* condition;
  const char16_t* value = nullptr;
};

// One display field and whether it sorts ascending.
struct Vis {
  const char16_t* field;
  bool sorts = false;
};

class SQSingleQueryTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    sqtest::PrepareQueries();
    AddQueryTableAndResultClasses();
    AddQueryFieldAndSelectorClasses();
    AddQuerySingleQueryClasses();
    file_ = sqtest::QueryTestFile();
    db = sqtest::OpenQueryDatabase(GetParam(), file_, skip_);
    if (!db) GTEST_SKIP() << skip_;
    db->TABLES_CheckObjectTypeLOCTables(u"TESTLOC");
    // two projects: P00001 with the locations 1 and 2, P00002 with location 1;
    // one measurement point at each location
    struct Loc {
      const char16_t* prj;
      int id;
      const char16_t* name;
      const char16_t* remark;
    } locs[] = {{u"P00001", 1, u"B1", u"R11"}, {u"P00001", 2, u"B2", u"R12"}, {u"P00002", 1, u"C1", u"R21"}};
    int gw = 0;
    for (const Loc& l : locs) {
      const String id = IntToStr(l.id);
      const String loc4 = Ext_Str::IntToStrZeroPad(l.id, 4);
      const String prj = l.prj;
      db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, SHORTNAME) VALUES ('" + prj +
                     u"', " + id + u", 'TESTLOC', '" + prj + loc4 + u"TLC000', '" + l.name + u"')");
      db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_TLHEAD (PRJ_ID, LOCID, REMARK) VALUES ('" + prj + u"', " + id + u", '" +
                     l.remark + u"')");
      db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_PRBREG (PRJ_ID, LOCID, RECID, INVID, INVNAME) VALUES ('" + prj + u"', " +
                     id + u", 1, '" + prj + loc4 + u"GW1001', 'GW" + IntToStr(++gw) + u"')");
    }
    owner = TS_Stavix::CreateRoot<sqtest::TestSingleQueryOwner>();
    owner->Result = TS_Stavix::CreateRoot<TSClass_SQResult>();
  }
  void TearDown() override {
    queries_.clear();
    owner.reset();
    db.reset();
    if (GetParam() == "SQLite") std::filesystem::remove(file_);
  }

  TSClass_SQSingleQuery& NewQuery(QT type, const std::vector<const char16_t*>& tables, const std::vector<Vis>& visuals,
                                  const std::vector<Cond>& conds) {
    queries_.push_back(TS_Stavix::CreateRuntime<TSClass_SQSingleQuery>(owner.get()));
    TSClass_SQSingleQuery& q = *queries_.back();
    q.SetQueryType(type);
    for (const char16_t* t : tables) q.Tables()->AddTable(t);
    for (const Vis& v : visuals)
      q.Visuals()->AddVisual(v.field, String(), v.sorts ? TSQ_VisualSort::sqvs_AscSort : TSQ_VisualSort::sqvs_NoSort);
    if (!conds.empty()) {
      TSClass_SQOr* group = q.Where()->AddOr();
      for (const Cond& c : conds) {
        TSClass_SQAnd* a = group->AddAnd(c.field, c.condition, c.value != nullptr);
        if (c.value) a->AssignDefaultValue(c.value, u'C', nullptr);
      }
    }
    return q;
  }

  TSClass_ProjectParams& Project(const char16_t* id) {
    params_ = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params_->SetPrjID(id);
    return *params_;
  }

  std::string file_, skip_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<sqtest::TestSingleQueryOwner> owner;
  std::vector<StavixPtr<TSClass_SQSingleQuery>> queries_;
  StavixPtr<TSClass_ProjectParams> params_;
};

// Builder input -> the SQL text with its parameter markers, the bound values
// and the objects a run adds (the same on every back end).
TEST_P(SQSingleQueryTest, GoldenSQLAndResultObjects) {
  struct Case {
    const char* name;
    QT type;
    std::vector<const char16_t*> tables;
    std::vector<Vis> visuals;
    std::vector<Cond> conds;
    RT resultType;
    const char16_t* project;  // null: the whole database
    const char* sql;
    std::vector<std::string> values;
    std::vector<std::string> objects;
    const char16_t* userSQL = nullptr;
  } cases[] = {
      {"default join, locations, project: a display field keeps LOCREG", QT::sqsqt_DefaultJoin,
       {u"LOCREG", u"TLHEAD"}, {{u"LOCREG.SHORTNAME"}}, {}, RT::sqqrt_loc, u"P00001",
       "SELECT LOCREG.LOCID, LOCREG.SHORTNAME FROM STAVIX_LOC_LOCREG  LOCREG, STAVIX_LOC_TLHEAD  TLHEAD  WHERE "
       "(LOCREG.PRJ_ID = :P16000) AND (TLHEAD.PRJ_ID = :P16001) AND (LOCREG.LOCID = TLHEAD.LOCID)  ORDER BY "
       "LOCREG.LOCID",
       {"P00001", "P00001"}, {"P000010001???000=B1", "P000010002???000=B2"}},
      {"default join, locations, project: LOCREG unused is left out", QT::sqsqt_DefaultJoin,
       {u"LOCREG", u"TLHEAD"}, {{u"TLHEAD.REMARK"}}, {}, RT::sqqrt_loc, u"P00001",
       "SELECT TLHEAD.LOCID, TLHEAD.REMARK FROM STAVIX_LOC_TLHEAD  TLHEAD  WHERE (TLHEAD.PRJ_ID = :P16000)  ORDER BY "
       "TLHEAD.LOCID",
       {"P00001"}, {"P000010001???000=R11", "P000010002???000=R12"}},
      {"default join, locations, database: joins only, sorted by the display field", QT::sqsqt_DefaultJoin,
       {u"LOCREG", u"TLHEAD"}, {{u"LOCREG.SHORTNAME", true}}, {}, RT::sqqrt_loc, nullptr,
       "SELECT LOCREG.PRJ_ID, LOCREG.LOCID, LOCREG.SHORTNAME FROM STAVIX_LOC_LOCREG  LOCREG, STAVIX_LOC_TLHEAD  TLHEAD "
       " WHERE (LOCREG.PRJ_ID = TLHEAD.PRJ_ID) AND (LOCREG.LOCID = TLHEAD.LOCID)  ORDER BY LOCREG.SHORTNAME",
       {}, {"P000010001???000=B1", "P000010002???000=B2", "P000020001???000=C1"}},
      {"default join, locations, database: one table, default order", QT::sqsqt_DefaultJoin, {u"TLHEAD"}, {},
       {{u"TLHEAD.PRJ_ID", u"= 'P00002'"}}, RT::sqqrt_loc, nullptr,
       "SELECT TLHEAD.PRJ_ID, TLHEAD.LOCID FROM STAVIX_LOC_TLHEAD  TLHEAD  WHERE (TLHEAD.PRJ_ID = 'P00002')  ORDER BY "
       "TLHEAD.LOCID",
       {}, {"P000020001???000=1"}},
      {"default join, measurement points, project: the register comes first", QT::sqsqt_DefaultJoin,
       {u"TLHEAD", u"PRBREG"}, {}, {}, RT::sqqrt_mes, u"P00001",
       "SELECT PRBREG.INVID FROM STAVIX_LOC_PRBREG  PRBREG, STAVIX_LOC_TLHEAD  TLHEAD  WHERE (PRBREG.PRJ_ID = :P16000) "
       "AND (TLHEAD.PRJ_ID = :P16001) AND (PRBREG.LOCID = TLHEAD.LOCID)  ORDER BY PRBREG.INVID",
       {"P00001", "P00001"}, {"P000010001GW1001=P000010001GW1001", "P000010002GW1001=P000010002GW1001"}},
      {"default join, measurement points, database", QT::sqsqt_DefaultJoin, {u"PRBREG"}, {{u"PRBREG.INVNAME"}}, {},
       RT::sqqrt_mes, nullptr,
       "SELECT PRBREG.INVID, PRBREG.INVNAME FROM STAVIX_LOC_PRBREG  PRBREG   ORDER BY PRBREG.INVID", {},
       {"P000010001GW1001=GW1", "P000010002GW1001=GW2", "P000020001GW1001=GW3"}},
      {"user join, locations, project: only the tables named", QT::sqsqt_UserJoin,
       {u"LOCREG", u"TLHEAD", u"PRBREG"}, {{u"LOCREG.SHORTNAME"}}, {{u"TLHEAD.REMARK", u"= 'R12'"}}, RT::sqqrt_loc,
       u"P00001",
       "SELECT LOCREG.LOCID, LOCREG.SHORTNAME FROM STAVIX_LOC_LOCREG  LOCREG, STAVIX_LOC_TLHEAD  TLHEAD  WHERE "
       "(LOCREG.PRJ_ID = :P16000) AND (TLHEAD.PRJ_ID = :P16001) AND (LOCREG.LOCID = TLHEAD.LOCID) AND "
       "(TLHEAD.REMARK = 'R12')  ORDER BY LOCREG.LOCID",
       {"P00001", "P00001"}, {"P000010002???000=B2"}},
      {"user join, measurement points, database: a bound parameter", QT::sqsqt_UserJoin, {u"LOCREG", u"PRBREG"}, {},
       {{u"PRBREG.INVNAME", u"= :?", u"GW3"}}, RT::sqqrt_mes, nullptr,
       "SELECT PRBREG.INVID FROM STAVIX_LOC_PRBREG  PRBREG  WHERE (PRBREG.INVNAME = :P16000)  ORDER BY PRBREG.INVID",
       {"GW3"}, {"P000020001GW1001=P000020001GW1001"}},
      {"user join, measurement points, project: the register of the named tables first", QT::sqsqt_UserJoin,
       {u"TLHEAD", u"PRBREG", u"LOCREG"}, {{u"PRBREG.INVNAME"}}, {{u"TLHEAD.REMARK", u"= 'R12'"}}, RT::sqqrt_mes,
       u"P00001",
       "SELECT PRBREG.INVID, PRBREG.INVNAME FROM STAVIX_LOC_PRBREG  PRBREG, STAVIX_LOC_TLHEAD  TLHEAD  WHERE "
       "(PRBREG.PRJ_ID = :P16000) AND (TLHEAD.PRJ_ID = :P16001) AND (PRBREG.LOCID = TLHEAD.LOCID) AND "
       "(TLHEAD.REMARK = 'R12')  ORDER BY PRBREG.INVID",
       {"P00001", "P00001"}, {"P000010002GW1001=GW2"}},
      {"user join, locations, database", QT::sqsqt_UserJoin, {u"LOCREG", u"TLHEAD", u"PRBREG"},
       {{u"TLHEAD.REMARK", true}}, {{u"LOCREG.SHORTNAME", u"<> 'B1'"}}, RT::sqqrt_loc, nullptr,
       "SELECT LOCREG.PRJ_ID, LOCREG.LOCID, TLHEAD.REMARK FROM STAVIX_LOC_LOCREG  LOCREG, STAVIX_LOC_TLHEAD  TLHEAD  "
       "WHERE (LOCREG.PRJ_ID = TLHEAD.PRJ_ID) AND (LOCREG.LOCID = TLHEAD.LOCID) AND (LOCREG.SHORTNAME <> 'B1')  "
       "ORDER BY TLHEAD.REMARK",
       {}, {"P000010002???000=R12", "P000020001???000=R21"}},
      {"user join without a named table: the first table", QT::sqsqt_UserJoin, {u"LOCREG", u"TLHEAD"}, {}, {},
       RT::sqqrt_loc, u"P00002",
       "SELECT LOCREG.LOCID FROM STAVIX_LOC_LOCREG  LOCREG  WHERE (LOCREG.PRJ_ID = :P16000)  ORDER BY LOCREG.LOCID",
       {"P00002"}, {"P000020001???000=1"}},
      {"user SQL: placeholders bound, the row's last columns name the object", QT::sqsqt_UserSQL, {}, {}, {},
       RT::sqqrt_loc, u"P00001",
       "SELECT LOCID, SHORTNAME FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = :P16000 AND LOCID >= :P16001 ORDER BY LOCID",
       {"P00001", "2"}, {"P000010002???000=B2"},
       u"SELECT LOCID, SHORTNAME FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = '$PRJID$' AND LOCID >= $LOCID$ ORDER BY LOCID"},
      {"user template, locations, project: the template object's project", QT::sqsqt_UserTemplate, {},
       {{u"LR.SHORTNAME", true}}, {}, RT::sqqrt_loc, u"P00001",
       "SELECT DISTINCT LR.LOCID, LR.SHORTNAME FROM STAVIX_LOC_LOCREG LR WHERE (LR.PRJ_ID = :P16000)  ORDER BY "
       "LR.SHORTNAME",
       {"P00001"}, {"P000010001???000=B1", "P000010002???000=B2"}},
      {"user template, locations, database", QT::sqsqt_UserTemplate, {}, {{u"LR.SHORTNAME", true}},
       {{u"LR.SHORTNAME", u"<> 'B2'"}}, RT::sqqrt_loc, nullptr,
       "SELECT DISTINCT LR.PRJ_ID, LR.LOCID, LR.SHORTNAME FROM STAVIX_LOC_LOCREG LR WHERE (LR.SHORTNAME <> 'B2')  "
       "ORDER BY LR.SHORTNAME",
       {}, {"P000010001???000=B1", "P000020001???000=C1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner->Result->Clear();
    owner->ResultType = c.resultType;
    owner->TemplateObjID = u"P000010002TLC000";
    TSClass_SQSingleQuery& q = NewQuery(c.type, c.tables, c.visuals, c.conds);
    if (c.userSQL) q.SetUserSQLText(c.userSQL);
    if (c.type == QT::sqsqt_UserTemplate) {
      q.TemplateDef()->Join()->SetJoinText(u"STAVIX_LOC_LOCREG LR");
      q.SetDefaultTemplateFieldsToTable(u"LR", TWhatFields::templateFields_Dest);
      q.SetDefaultTemplateFieldsToTable(u"LR", TWhatFields::templateFields_Where);
    }
    const TSDO_SQLCondition sql = c.project ? q.GetProjektSQL(*db, c.project, c.resultType, false, true, true)
                                            : q.GetDatabaseSQL(*db, c.resultType, false, true, true);
    EXPECT_EQ(ToUtf8(sql.Render()), c.sql);
    EXPECT_EQ(BoundValues(sql), c.values);
    if (c.project)
      q.ExecuteProjekt(*db, Project(c.project), tsqps_DisableDialog);
    else
      q.ExecuteDatabase(*db, tsqps_DisableDialog);
    EXPECT_EQ(ToUtf8(q.LastExecuteSQL), c.sql);
    EXPECT_EQ(ResultLines(*owner->Result), c.objects);
    EXPECT_EQ(q.Inserted, int(c.objects.size()));
    // a database run lists the projects of its objects with the database's name
    if (!c.project)
      for (int i = 0; i < owner->Result->GetObjects()->Count(); ++i) {
        const TSClass_ProjectParams* p =
            owner->Result->GetProjects()->FindProject(owner->Result->GetObjects()->Object(i)->PRJID());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PrjDatabaseName(), db->DatabaseName());
      }
  }
}

// The SQL texts of the builder pass the SQL linter (when it is installed).
TEST_P(SQSingleQueryTest, BuilderTextsPassTheLinter) {
  if (GetParam() != "SQLite") GTEST_SKIP() << "the texts are the same on every back end";
  if (std::system("command -v sqlfluff >/dev/null 2>&1") != 0) GTEST_SKIP() << "sqlfluff is not installed";
  owner->ResultType = RT::sqqrt_loc;
  TSClass_SQSingleQuery& q =
      NewQuery(QT::sqsqt_DefaultJoin, {u"LOCREG", u"TLHEAD"}, {{u"LOCREG.SHORTNAME", true}}, {{u"TLHEAD.REMARK", u"= :?", u"R1"}});
  const std::string dir = file_ + ".lint";
  std::filesystem::create_directories(dir);
  // parameter markers stand as literals for the linter
  auto write = [&](const std::string& name, const TSDO_SQLCondition& sql) {
    String text = sql.Render();
    for (int k = sql.ParamCount() - 1; k >= 0; --k)
      text = Ext_Str::ReplaceAll(text, u":P" + IntToStr(kSDOConditionParamBase + k), u"'v'");
    std::ofstream(dir + "/" + name + ".sql") << ToUtf8(text) << "\n";
  };
  write("project", q.GetProjektSQL(*db, u"P00001", RT::sqqrt_loc, false, true, true));
  write("database", q.GetDatabaseSQL(*db, RT::sqqrt_loc, false, true, true));
  owner->ResultType = RT::sqqrt_mes;
  q.Tables()->AddTable(u"PRBREG");
  write("mespoints", q.GetProjektSQL(*db, u"P00001", RT::sqqrt_mes, false, true, true));
  // every rule but those of layout and aliasing: the texts keep their fixed
  // spacing (two blanks before an alias) on one line, and name tables by
  // aliases without AS (rule names of the older and the newer linter)
  const std::string cmd =
      "sqlfluff lint --dialect ansi --exclude-rules "
      "L011,L016,L031,L036,L039,L071,AL01,AL07,LT01,LT05,LT09 " +
      dir + " > " + dir + "/lint.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(dir + "/lint.txt");
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rc, 0) << report;
  std::filesystem::remove_all(dir);
}

// A measurement-point query needs a table with the INVID: without a
// register or a table of type 6, 8 or 9 no SQL is built and nothing runs.
TEST_P(SQSingleQueryTest, MeasurementPointQueryWithoutRegisterRaises2414) {
  owner->ResultType = RT::sqqrt_mes;
  TSClass_SQSingleQuery& q = NewQuery(QT::sqsqt_DefaultJoin, {u"TLHEAD"}, {}, {});
  EXPECT_EQ(ToUtf8(prjtest::ErrorText([&] { q.ExecuteProjekt(*db, Project(u"P00001"), tsqps_DisableDialog); })),
            "For this query you must use a table with the field INVID Stavix measurement point ID.");
  EXPECT_TRUE(q.LastExecuteSQL.empty());
  EXPECT_EQ(owner->Result->GetObjects()->Count(), 0);
}

// INTREE leaves the executed SQL without the tree's WHERE; the rows are
// filtered after reading against the select list.
TEST_P(SQSingleQueryTest, ExtendedSyntaxFiltersAfterReading) {
  RegisterDictionaryFormulaServices();
  // R12, or a tree code below X of the field's dictionary (it has none)
  TSClass_SQSingleQuery& q = NewQuery(QT::sqsqt_DefaultJoin, {u"LOCREG", u"TLHEAD"}, {{u"LOCREG.SHORTNAME"}},
                                      {{u"TLHEAD.REMARK", u"= 'R12'"}});
  q.Where()->AddOr()->AddAnd(u"TLHEAD.REMARK", u"INTREE ('X')", false);
  q.ExecuteProjekt(*db, Project(u"P00001"), tsqps_DisableDialog);
  EXPECT_EQ(ToUtf8(q.LastExecuteSQL),
            "SELECT LOCREG.LOCID, LOCREG.SHORTNAME, TLHEAD.REMARK FROM STAVIX_LOC_LOCREG  LOCREG, STAVIX_LOC_TLHEAD  "
            "TLHEAD  WHERE (LOCREG.PRJ_ID = :P16000) AND (TLHEAD.PRJ_ID = :P16001) AND (LOCREG.LOCID = TLHEAD.LOCID)  "
            "ORDER BY LOCREG.LOCID");
  EXPECT_EQ(q.RecCnt, 2);
  EXPECT_EQ(ResultLines(*owner->Result), (std::vector<std::string>{"P000010002???000=B2"}));
}

// Union and sequence runs: repeated objects are looked for when several
// queries fill one result; a filter step keeps only what it finds again.
TEST_P(SQSingleQueryTest, DuplicatesAndSequenceFilterSteps) {
  TSClass_SQSingleQuery& all = NewQuery(QT::sqsqt_DefaultJoin, {u"LOCREG"}, {{u"LOCREG.SHORTNAME"}}, {});
  TSClass_SQSingleQuery& second =
      NewQuery(QT::sqsqt_DefaultJoin, {u"LOCREG"}, {{u"LOCREG.SHORTNAME"}}, {{u"LOCREG.SHORTNAME", u"<> 'B1'"}});
  EXPECT_FALSE(all.MustCheckDuplicateInsert(u"SELECT"));
  owner->UnionCount = 2;
  EXPECT_TRUE(all.MustCheckDuplicateInsert(u"SELECT"));
  all.ExecuteProjekt(*db, Project(u"P00001"), tsqps_DisableDialog);
  second.ExecuteProjekt(*db, Project(u"P00001"), tsqps_DisableDialog);
  EXPECT_EQ(second.Inserted, 0);
  EXPECT_EQ(ResultLines(*owner->Result), (std::vector<std::string>{"P000010001???000=B1", "P000010002???000=B2"}));

  // the second query as a filter step of a sequence; its own new rows add nothing
  owner->FilterStep = &second;
  second.ExecuteDatabase(*db, tsqps_DisableDialog);
  EXPECT_EQ(ResultLines(*owner->Result), (std::vector<std::string>{"P000010002???000=B2"}));
  EXPECT_EQ(second.Inserted, 0);

  // a template whose SQL is DISTINCT and that runs alone adds one object per row
  owner->FilterStep = nullptr;
  owner->UnionCount = 1;
  TSClass_SQSingleQuery& templ = NewQuery(QT::sqsqt_UserTemplate, {}, {}, {});
  EXPECT_FALSE(templ.MustCheckDuplicateInsert(u"SELECT distinct A"));
  EXPECT_TRUE(templ.MustCheckDuplicateInsert(u"SELECT A"));
}

// Open parameters without an input handler: the query does not run and
// raises nothing. A read error is passed on unless the template says to
// ignore it; then the run ends normally without objects.
TEST_P(SQSingleQueryTest, OpenParametersAndReadErrors) {
  TSClass_SQSingleQuery& q =
      NewQuery(QT::sqsqt_DefaultJoin, {u"LOCREG"}, {}, {{u"LOCREG.SHORTNAME", u"= :?", nullptr}});
  q.Where()->Or(0)->And(0)->SetRequired(true);
  q.ExecuteProjekt(*db, Project(u"P00001"), 0);
  EXPECT_TRUE(q.LastExecuteSQL.empty());
  EXPECT_EQ(owner->Result->GetObjects()->Count(), 0);
  // with the default value set, the same run goes ahead
  q.Where()->Or(0)->And(0)->SetDefaultValue(u"B2");
  q.SetDefaultQueryParams(tsqps_DefaultValue, db.get());
  q.ExecuteProjekt(*db, Project(u"P00001"), tsqps_DisableDialog);
  EXPECT_EQ(BoundValues(TSDO_SQLCondition().Append(q.Where()->GetWhereCondition())), (std::vector<std::string>{"B2"}));
  // without display fields an object is named by its location number
  EXPECT_EQ(ResultLines(*owner->Result), (std::vector<std::string>{"P000010002???000=2"}));

  owner->Result->Clear();
  TSClass_SQSingleQuery& broken = NewQuery(QT::sqsqt_UserSQL, {}, {}, {});
  broken.SetUserSQLText(u"SELECT LOCID FROM STAVIX_LOC_NOSUCHTABLE");
  EXPECT_THROW(broken.ExecuteProjekt(*db, Project(u"P00001"), tsqps_DisableDialog), EStavixError);
  broken.TemplateDef()->SetIgnoreReadErrors(true);
  EXPECT_NO_THROW(broken.ExecuteProjekt(*db, Project(u"P00001"), tsqps_DisableDialog));
  EXPECT_EQ(broken.Inserted, 0);
  EXPECT_EQ(owner->Result->GetObjects()->Count(), 0);

  // user SQL is checked before it reaches the database
  broken.SetUserSQLText(u"DELETE FROM STAVIX_LOC_LOCREG");
  EXPECT_EQ(ToUtf8(prjtest::ErrorText([&] { broken.ExecuteProjekt(*db, Project(u"P00001"), tsqps_DisableDialog); })),
            "The alternative SQL command does not begin with a SELECT-statement and will not be executed.");
  std::vector<String> count;
  db->GetValueListUserSQL(u"SELECT COUNT(*) FROM STAVIX_LOC_LOCREG", &count);
  EXPECT_EQ(ToUtf8(count.at(0)), "3");
}

// The database owner goes in front of the query's tables in the text; the
// values stay bound.
TEST_P(SQSingleQueryTest, OwnerPrefixKeepsBoundValues) {
  owner->TemplateObjID = u"P000010002TLC000";
  TSClass_SQSingleQuery& q = NewQuery(QT::sqsqt_UserSQL, {u"STAVIX_LOC_LOCREG"}, {}, {});
  q.SetUserSQLText(u"SELECT LOCID FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = '$PRJID$' AND LOCID = $LOCID$");
  const String saved = db->DatabaseDefs().FDBOwner;
  db->DatabaseDefs().FDBOwner = u"APP.";
  const TSDO_SQLCondition sql = q.GetDatabaseSQL(*db, RT::sqqrt_loc, false, true, true);
  db->DatabaseDefs().FDBOwner = saved;
  EXPECT_EQ(ToUtf8(sql.Render()), "SELECT LOCID FROM APP.STAVIX_LOC_LOCREG WHERE PRJ_ID = :P16000 AND LOCID = :P16001");
  EXPECT_EQ(BoundValues(sql), (std::vector<std::string>{"P00001", "2"}));
  // each value keeps its type: the location id stays a number
  ASSERT_EQ(sql.ParamCount(), 2);
  EXPECT_EQ(sql.ParamType(0), TStavixFieldType::stavft_Text);
  EXPECT_EQ(sql.ParamType(1), TStavixFieldType::stavft_Long);
}

// The template parameter lines handed to report plug-ins.
TEST_P(SQSingleQueryTest, TemplateParameterLines) {
  TSClass_SQSingleQuery& q =
      NewQuery(QT::sqsqt_UserTemplate, {u"STAVIX_LOC_LOCREG"}, {{u"LR.SHORTNAME", true}}, {{u"LR.LOCID", u"> 1"}});
  q.TemplateDef()->Join()->SetJoinText(u"STAVIX_LOC_LOCREG LR");
  q.Orders()->AddOrder(u"LR.LOCID");
  std::vector<String> lines;
  q.GetTemplateSQLParams(*db, lines);
  std::vector<std::string> utf8;
  for (const String& l : lines) utf8.push_back(ToUtf8(l));
  EXPECT_EQ(utf8, (std::vector<std::string>{"SELECT=STAVIX_LOC_LOCREG.*", "FROM=STAVIX_LOC_LOCREG LR",
                                            "WHERE=(LR.LOCID > 1)", "ORDER BY=LR.SHORTNAME, LR.LOCID"}));
  q.SetQueryType(QT::sqsqt_DefaultJoin);
  lines.clear();
  q.GetTemplateSQLParams(*db, lines);
  EXPECT_TRUE(lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, SQSingleQueryTest, ::testing::Values("SQLite", "PostgreSQL"));

}  // namespace
