// The single-query lists: look-ups by name and by data-source name, the
// data-source entries, parameters of a sequence, embedded-layout queries and
// the list's name below an object query.
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQTables.h"

using namespace stavix;

namespace {

class SQQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddQueryObjectQueryClasses();
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    list = TS_Stavix::CreateRoot<TSClass_SQSingleQueries>();
    for (const char16_t* name : {u"Wells", u"Boreholes", u"wells"}) list->AddQuery()->SetName(name);
  }
  StavixPtr<TSClass_SQSingleQueries> list;
};

TEST_F(SQQueriesTest, FindByNameAndDataSourceName) {
  struct Case {
    const char16_t* name;
    bool graphic;
    int expected;  // index, -1 for none
  } cases[] = {
      {u"boreholes", false, 1}, {u"WELLS", false, 0},   {u"Pits", false, -1},
      {u"-> BOREHOLES", true, 1}, {u"-> wells", true, 0}, {u"Boreholes", true, -1},
      {u"->Boreholes", true, -1}, {u"", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    TSClass_SQSingleQuery* found = c.graphic ? list->FindByGraphicDataSourceName(c.name) : list->FindQuery(c.name);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : list->Query(c.expected));
  }
  std::vector<TSQDataSourceEntry> sources;
  list->GetFrameQueryDataSources(sources);
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[1].Text, u"Object frame query [-> Boreholes]");
  EXPECT_EQ(sources[1].Kind, kSQDataSourceKindQuery);
}

TEST_F(SQQueriesTest, ParametersOfTheQueries) {
  EXPECT_FALSE(list->HasParams());
  TSClass_SQSingleQuery* wells = list->Query(0);
  wells->Tables()->AddTable(u"TLHEAD");
  TSClass_SQAnd* byName = wells->Where()->AddOr()->AddAnd(u"TLHEAD.SHORTNAME", u"= :?", true);
  EXPECT_TRUE(list->HasParams());
  // an open parameter stops the walk; user SQL is passed over
  EXPECT_TRUE(list->ShowSequenceParamDialog(nullptr, 0));
  wells->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  EXPECT_FALSE(list->ShowSequenceParamDialog(nullptr, 0));
  wells->SetQueryType(TSQ_SingleQueryType::sqsqt_DefaultJoin);

  // the last value closes the parameter when asked for
  byName->SetLastValue(u"B1");
  byName->SetLastOperator(u"=");
  EXPECT_TRUE(list->ShowSequenceParamDialog(nullptr, 0));
  EXPECT_FALSE(list->ShowSequenceParamDialog(nullptr, tsqps_LastValue));
  list->ClearParams();
  EXPECT_TRUE(list->ShowSequenceParamDialog(nullptr, 0));

  // the default values of every query are filled
  byName->SetDefaultValue(u"B2");
  list->SetQueryParams(nullptr, nullptr);
  EXPECT_FALSE(list->ShowSequenceParamDialog(nullptr, 0));
  EXPECT_NE(byName->FinalCondition.find(u"B2"), String::npos);
}

TEST_F(SQQueriesTest, EmbeddedLayoutQueries) {
  list->Query(0)->EmbeddedLayoutLayer = 3;
  list->Query(2)->EmbeddedLayoutLayer = 4;
  list->RemoveEmbeddedLayoutQueries(3);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Query(0)->Name(), u"Boreholes");
  // -1: the queries that were not taken from an embedded layout
  list->RemoveEmbeddedLayoutQueries(-1);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Query(0)->Name(), u"wells");
}

TEST_F(SQQueriesTest, NameBelowAnObjectQuery) {
  EXPECT_EQ(list->GetUserClassName(), u"Sub-query");
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  EXPECT_EQ(q->Queries()->UnionQueries()->GetUserClassName(), u"Templates");
  q->SetQueryType(TSQ_QueryType::sqsqt_SysExecute);
  EXPECT_EQ(q->Queries()->SequenceQueries()->GetUserClassName(), u"Sub-query");
}

}  // namespace
