// The object query: its stored form (the stream header and versions, the
// result kept only for groups, the children read back) and the result built
// from object identifiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeViewTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TSE_ViewHandlers.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQQuery.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "objectmanager/TS_FavouredQueryURLs.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_SQTemplate.h"
#include "queries/TS_SQVisuals.h"
#include "queries/TS_SQWhere.h"

using namespace stavix;

namespace {

class SQQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddQueryObjectQueryClasses();
    RegisterAllClassTables();
  }

  static StavixPtr<TSClass_SQQuery> NewQuery() { return TS_Stavix::CreateRoot<TSClass_SQQuery>(); }

  static TMemoryStream Saved(TS_Stavix& o) {
    TMemoryStream s;
    o.SaveStavixClassToStream(s);
    s.SetPosition(0);
    return s;
  }

  static StavixPtr<TSClass_SQQuery> Loaded(TMemoryStream& s) {
    auto q = NewQuery();
    s.SetPosition(0);
    q->LoadStavixClassFromStream(s);
    return q;
  }

  // The stream of a query with the given header version: the record of an
  // object of the query class holding the name (property 1), written as an
  // 8-bit text when `ansi` is set and as UTF-16 otherwise.
  static TMemoryStream Handmade(const std::string& identifier, uint8_t hi, uint8_t lo, const std::string& name,
                                bool ansi) {
    std::string b;
    auto u16 = [&b](uint16_t v) { b += char(v & 0xFF); b += char(v >> 8); };
    auto u32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
    u16(3606);
    u16(uint16_t(identifier.size()));
    b += identifier;
    b += char(hi);
    b += char(lo);
    b += char(kTagObject);
    b += char(0);
    u16(kSQQueryClassID);
    u32(1);
    b += char(kTagString);
    b += char(1);
    if (ansi) {
      u16(uint16_t(name.size()));
      b += name;
    } else {
      u32(uint32_t(name.size() * 2));  // bytes
      for (char c : name) u16(uint8_t(c));
    }
    TMemoryStream s;
    s.Write(b.data(), b.size());
    s.SetPosition(0);
    return s;
  }
};

TEST_F(SQQueryTest, OneClassForTheQueryIdentifier) {
  EXPECT_EQ(GetStavixClass(kSQQueryClassID), &TSClass_SQQuery::StaticClassInfo());
  // what the project store creates is the complete query
  StavixPtr<TSClass_SQQueryHeader> made = CreateSQQuery();
  EXPECT_TRUE(made->Is<TSClass_SQQuery>());
  EXPECT_EQ(made->ClassName(), u"TSClass_SQQuery");
  auto q = NewQuery();
  EXPECT_EQ(q->QueryName(), u"Unnamed");
  EXPECT_EQ(q->GetQueryType(), TSQ_QueryType::sqsqt_User);
  EXPECT_EQ(q->GetUserClassName(), u"Query");
  EXPECT_NE(q->QueryResult(), nullptr);
  EXPECT_NE(q->QuerySelections(), nullptr);
  EXPECT_FALSE(q->IsExecuted());
  q->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  EXPECT_TRUE(q->IsExecuted());  // a group is its content
}

TEST_F(SQQueryTest, StoredFormKeepsTheResultOfGroupsOnly) {
  for (TSQ_QueryExecuteType kind : {TSQ_QueryExecuteType::sqqet_sqlselect, TSQ_QueryExecuteType::sqqet_group}) {
    const bool group = kind == TSQ_QueryExecuteType::sqqet_group;
    SCOPED_TRACE(group);
    auto q = NewQuery();
    q->SetQueryName(u"Wells");
    q->SetQueryType(TSQ_QueryType::sqsqt_SysExecute);
    q->SetQueryExecuteType(kind);
    q->SetAllowForeignObjects(true);
    q->SetReplaceDefaultStavixQuery(true);
    q->SetDefaultStavixQueryName(u"2316");
    q->QuerySelections()->AddPreSelection()->SetSelectionName(u"Top only");
    q->QueryResult()->MakeResultFromObjectID(u"Demo", u"DEMO010001???000", false);
    q->QueryResult()->MakeResultFromObjectID(u"Demo", u"DEMO010002GWM001", false);
    const int resultIndex = q->IndexOf(q->QueryResult());

    TMemoryStream s = Saved(*q);
    // the header names the stream and its version 4.0 with the old class id
    const uint8_t* m = s.Memory();
    EXPECT_EQ(m[0] | (m[1] << 8), 3606);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m + 4), 20), "Stavix30-LOCMESQUERY");
    EXPECT_EQ(m[24], 4);
    EXPECT_EQ(m[25], 0);
    // the stored query keeps its result in place after storing
    EXPECT_EQ(q->IndexOf(q->QueryResult()), resultIndex);
    EXPECT_EQ(q->ObjectCount(), 2);

    auto back = Loaded(s);
    EXPECT_EQ(back->QueryName(), u"Wells");
    EXPECT_EQ(back->GetQueryType(), TSQ_QueryType::sqsqt_SysExecute);
    EXPECT_EQ(back->GetQueryExecuteType(), kind);
    EXPECT_TRUE(back->AllowForeignObjects());
    EXPECT_TRUE(back->ReplaceDefaultStavixQuery());
    EXPECT_EQ(back->DefaultStavixQueryName(), u"2316");
    ASSERT_EQ(back->QuerySelections()->Count(), 1);
    EXPECT_EQ(back->QuerySelections()->PreSelection(0)->SelectionName(), u"Top only");
    ASSERT_NE(back->QueryResult(), nullptr);
    EXPECT_EQ(back->ObjectCount(), group ? 2 : 0);
    EXPECT_EQ(back->QueryResult()->GetProjects()->Count(), group ? 1 : 0);
    // storing the loaded query again gives the same bytes
    TMemoryStream again = Saved(*back);
    if (group) { EXPECT_EQ(again.Data(), s.Data()); }
  }
}

using treetest::ShownBelow;

TEST_F(SQQueryTest, TheTreeShowsTheQuerysPartsByKindAndMethod) {
  auto q = NewQuery();
  TSClass_SQSingleQuery* single = q->Queries()->UnionQueries()->AddQuery();
  q->Queries()->UnionQueries()->AddQuery();
  const std::vector<TS_Stavix*> whole{q->QueryConfig(), q->Queries(), q->FavouredQueryLayouts(),
                                      q->EGIS_LayerConfig(), q->FavouredQueryURLs()};
  // A query shows its configuration and all its single queries, also when read back.
  EXPECT_EQ(q->QueryConfig()->SortID, 1);
  EXPECT_EQ(ShownBelow(*q), whole);
  TMemoryStream stored = Saved(*q);
  auto back = Loaded(stored);
  EXPECT_EQ(back->QueryConfig()->SortID, 1);
  EXPECT_EQ(ShownBelow(*back).size(), whole.size());
  // The configuration hidden: the first single query alone.
  q->QueryConfig()->SortID = 0;
  EXPECT_EQ(ShownBelow(*q), std::vector<TS_Stavix*>{single});
  q->QueryConfig()->SortID = 1;
  EXPECT_EQ(ShownBelow(*q), whole);
  // The configuration of a query: system execution only for such a query.
  EXPECT_EQ(ShownBelow(*q->QueryConfig()), std::vector<TS_Stavix*>{q->QueryConfig()->ConfigSOM()});
  q->SetQueryType(TSQ_QueryType::sqsqt_SysExecute);
  EXPECT_EQ(ShownBelow(*q->QueryConfig()),
            (std::vector<TS_Stavix*>{q->QueryConfig()->ConfigSysExecute(), q->QueryConfig()->ConfigSOM()}));

  // A single query: by type and build method.
  EXPECT_EQ(ShownBelow(*single), (std::vector<TS_Stavix*>{single->Tables(), single->TemplateDef(), single->Where(),
                                                     single->Visuals(), single->Orders(), single->ResultFields()}));
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  EXPECT_EQ(ShownBelow(*single), (std::vector<TS_Stavix*>{single->Tables(), single->UserSQL()}));
  single->SOMBuildMethod = true;
  EXPECT_EQ(ShownBelow(*single), std::vector<TS_Stavix*>{single->Visuals()});
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_DefaultJoin);
  EXPECT_EQ(ShownBelow(*single),
            (std::vector<TS_Stavix*>{single->Where(), single->Visuals(), single->Orders(), single->ResultFields()}));
}

TEST_F(SQQueryTest, StreamVersions) {
  struct Case {
    const char* identifier;
    uint8_t hi, lo;
    bool ansi;
    uint16_t error;  // 0: reads
  } cases[] = {
      {"Stavix30-LOCMESQUERY", 4, 0, false, 0},    {"Stavix30-LOCMESQUERY", 3, 0, true, 0},
      {"Stavix30-LOCMESQUERY", 3, 9, true, 0},     {"Stavix30-LOCMESQUERY", 5, 0, false, 1627},
      {"Stavix30-LOCMESQUERY", 4, 1, false, 1627}, {"Stavix30-LOCMESQUERY", 2, 0, true, 1631},
      {"Stavix30-LOCMESQUERX", 4, 0, false, 1633},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identifier) + " " + std::to_string(c.hi) + "." + std::to_string(c.lo));
    // an a-umlaut in the 8-bit ANSI code page
    TMemoryStream s = Handmade(c.identifier, c.hi, c.lo, c.ansi ? "Br\xE4u" : "Brau", c.ansi);
    auto q = NewQuery();
    if (c.error == 0) {
      q->LoadStavixClassFromStream(s);
      EXPECT_EQ(q->QueryName(), c.ansi ? u"Br\u00E4u" : u"Brau");
    } else {
      try {
        q->LoadStavixClassFromStream(s);
        ADD_FAILURE() << "no error";
      } catch (const EStavixError& e) {
        EXPECT_EQ(e.SDError(), c.error);
        if (c.error == 1631) {
          ASSERT_EQ(e.Errors().size(), 2u);
          EXPECT_EQ(e.Errors()[1], u"Stavix30-LOCMESQUERY 2.0");
        }
      }
    }
    // the text mode of the next reading is the current one again
    EXPECT_EQ(PendingTextMode(), 3);
  }
}

TEST_F(SQQueryTest, ResultFromObjectIdentifiers) {
  auto db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"Demo");
  auto q = NewQuery();
  q->MakeResultFromObjectID(*db, u"DEMO010001GWM001", true);
  EXPECT_EQ(q->GetQueryResultType(), TSQ_QueryResultType::sqqrt_mes);
  EXPECT_TRUE(q->Executed);
  q->MakeResultFromObjectIDs(*db, {u"DEMO010002???000", u"DEMO020001???000", u"DEMO010003???000"});
  EXPECT_EQ(q->GetQueryResultType(), TSQ_QueryResultType::sqqrt_loc);
  EXPECT_EQ(q->ObjectCount(), 3);
  EXPECT_EQ(q->QueryResult()->GetProjects()->Count(), 2);
  std::vector<String> lines;
  q->GetObjectList(TSQ_QueryResultType::sqqrt_loc, lines);
  EXPECT_EQ(lines, (std::vector<String>{u"DEMO01,2", u"DEMO02,1", u"DEMO01,3"}));
  // a malformed identifier keeps what was added before it
  try {
    q->MakeResultFromObjectID(*db, u"DEMO01$003???000", false);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 5931);
    EXPECT_EQ(e.Message(), u"DEMO01$003???000 is not a valid Object-ID.");
  }
  EXPECT_EQ(q->ObjectCount(), 3);
  EXPECT_TRUE(q->DeleteResultObj(u"DEMO01", -1));
  EXPECT_EQ(q->ObjectCount(), 1);
  EXPECT_EQ(q->QueryResult()->GetProjects()->Count(), 1);
}

}  // namespace
