// Running object queries over one project database with two projects (on
// SQLite and PostgreSQL, the database tests' back ends):
// unions and sequences of single queries, the sort of the result, open
// parameters, runs over one project, cancellation, and a query stored as a
// project definition with its single queries.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "QueryTestSupport.h"
#include "core/EStavixError.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQTables.h"

using namespace stavix;

namespace {

class SQQueryExecuteTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    sqtest::PrepareQueries();
    RegisterQueryObjectQueryServices();
    file_ = sqtest::QueryTestFile();
    db = sqtest::OpenQueryDatabase(GetParam(), file_, skip_);
    if (!db) GTEST_SKIP() << skip_;
    // DEMO01: 1 "b", 2 "B", 3 "a", 4 "x"; DEMO02: 1 "x", 2 "c"
    struct Row {
      const char16_t* project;
      int loc;
      const char16_t* name;
    } rows[] = {{u"DEMO01", 1, u"b"}, {u"DEMO01", 2, u"B"}, {u"DEMO01", 3, u"a"},
                {u"DEMO01", 4, u"x"}, {u"DEMO02", 1, u"x"}, {u"DEMO02", 2, u"c"}};
    for (const Row& r : rows) {
      const String loc = IntToStr(r.loc);
      db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, SHORTNAME) VALUES ('" +
                     String(r.project) + u"', " + loc + u", 'TESTLOC', '" + r.project + u"000" + loc + u"TES000', '" +
                     r.name + u"')");
    }
  }
  void TearDown() override {
    db.reset();
    if (GetParam() == "SQLite") std::filesystem::remove(file_);
  }

  // A user-SQL single query over the register, rows in project and location order.
  static TSClass_SQSingleQuery* AddRegisterQuery(TSClass_SQSingleQueries& list, const String& name,
                                                 const String& where) {
    TSClass_SQSingleQuery* q = list.AddQuery();
    q->SetName(name);
    q->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
    q->SetUserSQLText(u"SELECT PRJ_ID, LOCID, SHORTNAME FROM STAVIX_LOC_LOCREG WHERE " + where +
                      u" ORDER BY PRJ_ID, LOCID");
    return q;
  }

  static std::vector<std::string> Objects(const TSClass_SQQuery& q) {
    std::vector<std::string> out;
    for (int i = 0; i < q.ObjectCount(); ++i)
      out.push_back(ToUtf8(q.ObjectAt(i)->ObjectIdent().substr(0, 10) + u" " + q.ObjectAt(i)->VisName()));
    return out;
  }

  std::string file_, skip_;
  std::unique_ptr<TPJO_Database> db;
};

TEST_P(SQQueryExecuteTest, UnionAndSequence) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  TSClass_SQQueries& lists = *q->Queries();
  AddRegisterQuery(*lists.UnionQueries(), u"low", u"LOCID <= 2");
  AddRegisterQuery(*lists.UnionQueries(), u"high", u"LOCID >= 2");
  AddRegisterQuery(*lists.SequenceQueries(), u"low", u"LOCID <= 2");
  AddRegisterQuery(*lists.SequenceQueries(), u"high", u"LOCID >= 2");

  // the union: each object once, in the order the queries found them
  q->ExecuteQuery(*db, nullptr, 0);
  EXPECT_TRUE(q->Executed);
  EXPECT_EQ(Objects(*q), (std::vector<std::string>{"DEMO010001 b", "DEMO010002 B", "DEMO020001 x", "DEMO020002 c",
                                                   "DEMO010003 a", "DEMO010004 x"}));
  EXPECT_EQ(q->RecCnt, 6);
  EXPECT_EQ(q->QueryResult()->GetProjects()->Count(), 2);
  EXPECT_NE(q->LastSQueryExecuteSQL().find(u"LOCID <= 2"), String::npos);
  // an executed query does not run again
  lists.UnionQueries()->FreeAll();
  q->ExecuteQuery(*db, nullptr, 0);
  EXPECT_EQ(q->ObjectCount(), 6);

  // the sequence: the objects of the first query that the second finds again
  q->Executed = false;
  lists.SetExecuteSequence(true);
  q->ExecuteQuery(*db, nullptr, 0);
  EXPECT_TRUE(q->Executed);
  EXPECT_EQ(Objects(*q), (std::vector<std::string>{"DEMO010002 B", "DEMO020002 c"}));

  // a first sequence query that finds nothing leaves nothing for the others
  lists.SequenceQueries()->Query(0)->SetUserSQLText(
      u"SELECT PRJ_ID, LOCID, SHORTNAME FROM STAVIX_LOC_LOCREG WHERE LOCID > 99");
  q->Executed = false;
  q->ExecuteQuery(*db, nullptr, 0);
  EXPECT_EQ(q->ObjectCount(), 0);
}

TEST_P(SQQueryExecuteTest, ResultOrder) {
  struct Case {
    const char* label;
    TSQ_SingleQueriesSort sort;
    bool sequence;
    std::vector<std::string> expected;
  } cases[] = {
      {"unsorted", TSQ_SingleQueriesSort::sqsqs_NoSort, false,
       {"DEMO010001 b", "DEMO010002 B", "DEMO010003 a", "DEMO010004 x", "DEMO020001 x", "DEMO020002 c"}},
      // character codes: upper case first; equal names turn round
      {"ascending", TSQ_SingleQueriesSort::sqsqs_AscSort, false,
       {"DEMO010002 B", "DEMO010003 a", "DEMO010001 b", "DEMO020002 c", "DEMO020001 x", "DEMO010004 x"}},
      // equal names keep their order
      {"descending", TSQ_SingleQueriesSort::sqsqs_DescSort, false,
       {"DEMO010004 x", "DEMO020001 x", "DEMO020002 c", "DEMO010001 b", "DEMO010003 a", "DEMO010002 B"}},
      // a sequence keeps the order of its first query
      {"sequence", TSQ_SingleQueriesSort::sqsqs_DescSort, true,
       {"DEMO010001 b", "DEMO010002 B", "DEMO010003 a", "DEMO010004 x", "DEMO020001 x", "DEMO020002 c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    q->Queries()->SetSortType(c.sort);
    q->Queries()->SetExecuteSequence(c.sequence);
    AddRegisterQuery(c.sequence ? *q->Queries()->SequenceQueries() : *q->Queries()->UnionQueries(), u"all",
                     u"LOCID > 0");
    q->ExecuteQuery(*db, nullptr, 0);
    EXPECT_EQ(Objects(*q), c.expected);
  }
}

TEST_P(SQQueryExecuteTest, OpenRequiredParameterWithoutHandlerDoesNotRun) {
  for (bool sequence : {false, true}) {
    SCOPED_TRACE(sequence);
    auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    q->Queries()->SetExecuteSequence(sequence);
    TSClass_SQSingleQueries& list = sequence ? *q->Queries()->SequenceQueries() : *q->Queries()->UnionQueries();
    TSClass_SQSingleQuery* single = list.AddQuery();
    single->SetName(u"by name");
    single->Tables()->AddTable(u"TLHEAD");
    single->Where()->AddOr()->AddAnd(u"TLHEAD.SHORTNAME", u"= :?", true);
    EXPECT_TRUE(q->HasParams());
    q->QueryResult()->MakeResultFromObjectID(u"Demo", u"DEMO010001???000", false);
    EXPECT_NO_THROW(q->ExecuteQuery(*db, nullptr, 0));
    EXPECT_EQ(single->LastExecuteSQL, u"");  // no statement was sent
    if (sequence) {
      // the sequence asks first and changes nothing
      EXPECT_FALSE(q->Executed);
      EXPECT_EQ(q->ObjectCount(), 1);
    } else {
      EXPECT_EQ(q->ObjectCount(), 0);
    }
  }
}

// A caller that asks for new sequence parameters gets the answer of the
// application's sequence event: without one the sequence does not run, and
// the request is spent.
TEST_P(SQQueryExecuteTest, NewSequenceParametersWithoutHandler) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  q->Queries()->SetExecuteSequence(true);
  AddRegisterQuery(*q->Queries()->SequenceQueries(), u"all", u"LOCID > 0");
  q->GetNewParams = true;
  q->ExecuteQuery(*db, nullptr, 0);
  EXPECT_FALSE(q->Executed);
  EXPECT_FALSE(q->GetNewParams);
  q->ExecuteQuery(*db, nullptr, 0);
  EXPECT_TRUE(q->Executed);
  EXPECT_EQ(q->ObjectCount(), 6);
  // a group is its content and never runs
  auto group = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  group->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  AddRegisterQuery(*group->Queries()->UnionQueries(), u"all", u"LOCID > 0");
  group->QueryResult()->MakeResultFromObjectID(u"Demo", u"DEMO020002???000", false);
  EXPECT_FALSE(group->HasParams());
  EXPECT_TRUE(group->IsExecuted());
  group->ExecuteQuery(*db, nullptr, 0);
  EXPECT_EQ(Objects(*group), std::vector<std::string>{"DEMO020002 DEMO020002???000"});
}

TEST_P(SQQueryExecuteTest, RunOverOneProjectAndCancellation) {
  auto project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
  project->ProjectParams()->SetPrjID(u"DEMO02");
  project->ProjectParams()->SetPrjDatabaseName(u"Demo");
  project->ProjectDatabase = db.get();
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  TSClass_SQSingleQuery* single = q->Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  single->SetUserSQLText(u"SELECT LOCID, SHORTNAME FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = 'DEMO02' ORDER BY LOCID");

  std::atomic<bool> cancel{true};
  q->ExecuteQuery(*db, project.get(), 0, &cancel);
  EXPECT_FALSE(q->Executed);
  EXPECT_EQ(q->ObjectCount(), 0);

  cancel = false;
  q->ExecuteQuery(*db, project.get(), 0, &cancel);
  EXPECT_TRUE(q->Executed);
  EXPECT_EQ(Objects(*q), (std::vector<std::string>{"DEMO020001 x", "DEMO020002 c"}));
  ASSERT_EQ(q->QueryResult()->GetProjects()->Count(), 1);
  EXPECT_EQ(q->QueryResult()->GetProjects()->Project(0)->PrjID(), u"DEMO02");

  // the project store moves the conditions to another project id
  TPJO_Database::PRJDEF_QueryServices().ChangeQueryPrjID(*q, u"DEMO02", u"DEMO03");
  EXPECT_NE(single->UserSQLText().find(u"'DEMO03'"), String::npos);
}

TEST_P(SQQueryExecuteTest, StoredDefinitionReadsItsSingleQueries) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  q->SetQueryName(u"Low and high");
  q->Queries()->SetSortType(TSQ_SingleQueriesSort::sqsqs_AscSort);
  AddRegisterQuery(*q->Queries()->UnionQueries(), u"low", u"LOCID <= 2");
  AddRegisterQuery(*q->Queries()->SequenceQueries(), u"high", u"LOCID >= 2");
  q->ExecuteQuery(*db, nullptr, 0);
  ASSERT_EQ(q->ObjectCount(), 4);

  TPJO_PrjDefs list;
  TPJO_PrjDefObj* d = db->PRJDEF_AddQuery(*q, u"DEMO01", list);
  ASSERT_NE(d, nullptr);
  TPJO_PrjDefObj stored;
  stored.Obj_Ident = d->Obj_Ident;
  db->PRJDEF_LoadData(u"DEMO01", stored, kSQQueryStreamIdentifier);
  auto* back = dynamic_cast<TSClass_SQQuery*>(stored.Obj_TSData.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->QueryName(), u"Low and high");
  EXPECT_EQ(back->Queries()->SortType(), TSQ_SingleQueriesSort::sqsqs_AscSort);
  ASSERT_EQ(back->Queries()->UnionQueries()->Count(), 1);
  ASSERT_EQ(back->Queries()->SequenceQueries()->Count(), 1);
  EXPECT_EQ(back->Queries()->SequenceQueries()->Query(0)->Name(), u"high");
  EXPECT_EQ(back->Queries()->UnionQueries()->Query(0)->UserSQLText(),
            q->Queries()->UnionQueries()->Query(0)->UserSQLText());
  // the result of a query is not stored; it runs again
  EXPECT_EQ(back->ObjectCount(), 0);
  EXPECT_FALSE(back->Executed);
  back->ExecuteQuery(*db, nullptr, 0);
  EXPECT_EQ(back->ObjectCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, SQQueryExecuteTest, ::testing::Values("SQLite", "PostgreSQL"));

}  // namespace
