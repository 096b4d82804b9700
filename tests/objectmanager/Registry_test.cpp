// The database registry and its items: filling from the configuration,
// names, opening, refreshing, projects and their errors.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "ObjectManagerTestSupport.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_StringList.h"
#include "projectstore/TS_DatabaseProjects.h"

namespace stavix {
namespace {

using omtest::ErrorLines;
using omtest::RegistryFixture;

std::vector<String> Names(const TSClass_Databases& registry) {
  std::vector<String> names;
  for (int i = 0; i < registry.Count(); ++i) names.push_back(registry.Item(i)->DatabaseName());
  return names;
}

TEST_F(RegistryFixture, ListsConfiguredDatabasesInNameOrderWithDuplicates) {
  registry_->InitConfigDataBases();
  EXPECT_EQ(Names(*registry_), (std::vector<String>{u"A", u"b", u"c", u"D [1]", u"D"}));
  // the plain name finds the item without the suffix
  TSClass_Database* d = registry_->FindDataBaseItem(u"d");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->DatabaseName(), u"D");
  EXPECT_FALSE(d->DuplicateName);
  EXPECT_TRUE(registry_->FindDataBaseItem(u"D [1]")->DuplicateName);
  // the hidden database is not shown in the object manager
  EXPECT_FALSE(registry_->FindDataBase(u"c")->SOMVisible);
  EXPECT_TRUE(registry_->FindDataBase(u"A")->SOMVisible);
  // a second filling changes nothing
  registry_->InitConfigDataBases();
  EXPECT_EQ(registry_->Count(), 5);
  // kinds: ADO (c, D [1] filled first as ADO) and FireDAC
  std::vector<std::pair<String, TSClass_Database*>> ado;
  registry_->GetDBNames(SDOKinds(TSDO_DataBaseType::ADO_DataBase), ado);
  ASSERT_EQ(ado.size(), 2u);
  EXPECT_EQ(ado[0].first, u"c");
  // the duplicate opens with the settings of its configured name
  EXPECT_TRUE(registry_->OpenDB(u"D [1]", String(), true, String())->IsOpen());
}

TEST_F(RegistryFixture, ListViewShowsTheDatabasesOfTheAskedKinds) {
  // The registry is filled by the call itself.
  TSE_MemoryListViewHandler view;
  registry_->ListViewUI_AddDatabases(view, SDOKinds(TSDO_DataBaseType::ADO_DataBase));
  std::vector<std::pair<String, TSClass_Database*>> ado;
  registry_->GetDBNames(SDOKinds(TSDO_DataBaseType::ADO_DataBase), ado);
  ASSERT_EQ(view.Count(), 2);
  EXPECT_EQ(view.Item(0)->Caption, u"c");
  EXPECT_EQ(view.Item(0)->Data, registry_->FindDataBaseItem(u"c"));
  EXPECT_EQ(view.Item(1)->Caption, ado[1].first);
  EXPECT_EQ(view.Item(1)->Data, ado[1].second);
  EXPECT_EQ(view.UpdateLevel, 0);
  // Every kind: every database, in registry order, appended to what is there.
  const TSDO_DataBaseTypes all = TSDO_DataBaseTypes(0xFF);
  registry_->ListViewUI_AddDatabases(view, all);
  ASSERT_EQ(view.Count(), 2 + registry_->Count());
  for (int i = 0; i < registry_->Count(); ++i)
    EXPECT_EQ(view.Item(2 + i)->Caption, registry_->Item(i)->DatabaseName());
  // No kind: nothing.
  TSE_MemoryListViewHandler none;
  registry_->ListViewUI_AddDatabases(none, TSDO_DataBaseTypes(0));
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(RegistryFixture, UniqueDatabaseNames) {
  registry_->InitConfigDataBases();
  EXPECT_EQ(registry_->GetUniqueDatabaseName(u"new"), u"new");
  EXPECT_EQ(registry_->GetUniqueDatabaseName(u"D"), u"D [2]");
  EXPECT_EQ(registry_->GetUniqueDatabaseName(u"A"), u"A [1]");
}

TEST_F(RegistryFixture, UnknownDatabasesRaiseTheirMessages) {
  registry_->InitConfigDataBases();
  struct Case {
    const char* what;
    std::function<void()> call;
    uint16_t number;
  } cases[] = {
      {"OpenDB", [&] { registry_->OpenDB(u"x", String(), true, String()); }, 2465},
      {"VirtualProjectNeeded", [&] { registry_->VirtualProjectNeeded(u"x", String(), true, u"PRJ001", String()); },
       2465},
      {"WebServiceDataBaseNeeded", [&] { registry_->WebServiceDataBaseNeeded(u"x", String(), true, String()); }, 2465},
      {"DataBaseNeed", [&] { registry_->DataBaseNeed(u"x"); }, 2354},
      {"DataBaseItemNeed", [&] { registry_->DataBaseItemNeed(u"x"); }, 2354},
  };
  for (const Case& c : cases) {
    uint16_t number = 0;
    std::vector<String> lines = ErrorLines(c.call, &number);
    EXPECT_EQ(number, c.number) << c.what;
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.back(), GetMessageFmt(c.number, {String(u"x")})) << c.what;
  }
}

TEST_F(RegistryFixture, DatabaseAddedAfterStartIsFoundOnlyWithRefresh) {
  TPJO_Database* b = registry_->WebServiceDataBaseNeeded(u"b", String(), true, String());
  CreateProject(u"b", u"PRJ001", u"One");
  TSClass_DatabaseProject* open = registry_->ProjectNeeded(*Params(u"b", u"PRJ001"));
  std::ofstream(ini_, std::ios::app) << "[SystemDataBases]\n5=e\n";
  uint16_t number = 0;
  ErrorLines([&] { registry_->WebServiceDataBaseNeeded(u"e", String(), false, String()); }, &number);
  EXPECT_EQ(number, 2465);
  TPJO_Database* e = registry_->WebServiceDataBaseNeeded(u"e", String(), true, String());
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->IsOpen());
  EXPECT_EQ(Names(*registry_), (std::vector<String>{u"A", u"b", u"c", u"D [1]", u"D", u"e"}));
  // a database still configured keeps its connection and its open projects
  EXPECT_EQ(registry_->FindDataBase(u"b"), b);
  EXPECT_EQ(registry_->FindProject(u"b", u"PRJ001"), open);
}

TEST_F(RegistryFixture, ProjectNeededOpensOncePerIdInAnyCase) {
  CreateProject(u"b", u"PRJ001", u"One");
  int opened = 0;
  app_->OnUIProjectOpen = [&](const String&) { ++opened; };
  TSClass_DatabaseProject* first = registry_->ProjectNeeded(*Params(u"b", u"prj001"));
  TSClass_DatabaseProject* second = registry_->ProjectNeeded(*Params(u"B", u"PRJ001"));
  EXPECT_EQ(first, second);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(first->Database(), registry_->FindDataBase(u"b"));
  EXPECT_EQ(first->ProjectParams()->PrjDatabaseName(), u"b");
  // closing takes it out of the cache; the next request opens it again
  registry_->RemoveProject(*Params(u"b", u"PRJ001"));
  EXPECT_EQ(registry_->FindProject(u"b", u"PRJ001"), nullptr);
  registry_->ProjectNeeded(*Params(u"b", u"PRJ001"));
  EXPECT_EQ(opened, 2);
}

TEST_F(RegistryFixture, EightThreadsOpenOneProjectOnce) {
  CreateProject(u"b", u"PRJ001", u"One");
  std::atomic<int> opened{0};
  app_->OnUIProjectOpen = [&](const String&) { ++opened; };
  std::vector<TSClass_DatabaseProject*> got(8, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      auto params = Params(i % 2 ? u"b" : u"B", i % 3 ? u"PRJ001" : u"prj001");
      got[size_t(i)] = registry_->ProjectNeeded(*params);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(opened.load(), 1);
  for (TSClass_DatabaseProject* p : got) EXPECT_EQ(p, got[0]);
  EXPECT_EQ(registry_->FindDataBaseItem(u"b")->DatabaseProjectsCache()->Count(), 1);
}

TEST_F(RegistryFixture, ProjectIdOpenInAnotherDatabase) {
  CreateProject(u"b", u"PRJ001", u"One");
  TSClass_DatabaseProject* open = registry_->ProjectNeeded(*Params(u"b", u"PRJ001"));
  // unknown or closed database: the project open elsewhere is the answer
  EXPECT_EQ(registry_->ProjectNeeded(*Params(u"zzz", u"PRJ001")), open);
  EXPECT_EQ(registry_->ProjectNeeded(*Params(u"A", u"PRJ001")), open);
  // an open database that holds the id as well: the four lines and the added 1995
  CreateProject(u"A", u"PRJ001", u"Other one");
  std::vector<String> lines = ErrorLines([&] { registry_->ProjectNeeded(*Params(u"A", u"PRJ001")); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], GetMessageFmt(2728, {String(u"PRJ001"), String(u"b")}) + u"\r\n" +
                          GetMessageFmt(1300, {String(u"PRJ001"), String(u"A")}) + u"\r\n" + GetMessage(1314) +
                          u"\r\n" + GetMessageFmt(1344, {String(u"b"), String(u"A")}));
  EXPECT_EQ(lines[1], GetMessageFmt(1995, {String(u"PRJ001"), String(u"Name of PRJ001")}));
  EXPECT_EQ(registry_->FindProject(u"A", u"PRJ001"), nullptr);
}

// A project id that the named database does not hold is not found there and
// leaves nothing in any cache: neither a project that a later request of
// another database would be handed, nor one that hides the project of its
// own database.
TEST_F(RegistryFixture, AProjectIdTheDatabaseDoesNotHoldIsNotFoundAndNotCached) {
  CreateProject(u"b", u"PRJ001", u"One");
  registry_->OpenDB(u"A", String(), true, String());
  const auto notFound = [&](const String& database, const String& id) {
    uint16_t number = 0;
    const std::vector<String> lines = ErrorLines([&] { registry_->ProjectNeeded(*Params(database, id)); }, &number);
    EXPECT_EQ(number, 2466) << ToUtf8(database) << " " << ToUtf8(id);
    EXPECT_EQ(lines, std::vector<String>{GetMessageFmt(2466, {id})});
    EXPECT_EQ(registry_->FindProject(database, id), nullptr);
  };
  notFound(u"A", u"PRJ001");  // held only by b, which has not opened it
  EXPECT_EQ(registry_->FindProjectDBIndepend(u"PRJ001"), nullptr);
  TSClass_DatabaseProject* own = registry_->ProjectNeeded(*Params(u"b", u"PRJ001"));
  EXPECT_EQ(own->Database(), registry_->FindDataBase(u"b"));
  notFound(u"A", u"PRJ001");  // while it is open in b
  notFound(u"b", u"PRJ009");  // held by no database
  EXPECT_EQ(registry_->FindProjectDBIndepend(u"PRJ009"), nullptr);
  EXPECT_EQ(registry_->ProjectNeeded(*Params(u"b", u"PRJ001")), own);
  EXPECT_EQ(registry_->FindDataBaseItem(u"A")->DatabaseProjectsCache()->Count(), 0);
  // a project with locations but no entry in the project list is held
  registry_->FindDataBase(u"A")->ExecuteSQL(
      u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID) VALUES ('PRJ002', 1, 'G1BORLOG', "
      u"'PRJ0020001BRG000')");
  EXPECT_NE(registry_->ProjectNeeded(*Params(u"A", u"PRJ002")), nullptr);
}

TEST_F(RegistryFixture, OpeningAndCreatingFailuresAddTheirLines) {
  registry_->DataBaseItemNeed(u"b");
  auto& hook = TPJO_Database::PRJDEF_QueryServices().InitLocTypeQuery;
  struct Case {
    const char* what;
    std::function<void()> raise;
    uint16_t added;
  } cases[] = {
      {"locked table", [] { throw EStavixError::CreateRes(1881); }, 1996},
      {"other error", [] { throw std::runtime_error("disk gone"); }, 1995},
  };
  CreateProject(u"b", u"PRJ002", u"Two");
  for (const Case& c : cases) {
    hook = [&c](TSClass_SQQueryHeader&, const String&, const String&) { c.raise(); };
    std::vector<String> lines = ErrorLines([&] { registry_->ProjectNeeded(*Params(u"b", u"PRJ002")); });
    hook = nullptr;
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.back(), GetMessageFmt(c.added, {String(u"PRJ002"), String(u"Name of PRJ002")})) << c.what;
    // the failed project is not left in the cache
    EXPECT_EQ(registry_->FindProject(u"b", u"PRJ002"), nullptr) << c.what;
  }
  CreateProject(u"b", u"PRJ003", u"Three");
  std::vector<String> lines = ErrorLines([&] { CreateProject(u"b", u"PRJ003", u"Again"); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), GetMessageFmt(1990, {String(u"PRJ003"), String(u"Again")}));
}

TEST_F(RegistryFixture, ADuplicatedProjectIsRegisteredInTheDestinationAndClosedThere) {
  CreateProject(u"b", u"PRJ001", u"One");
  TSClass_DatabaseProject* source = registry_->ProjectNeeded(*Params(u"b", u"PRJ001"));
  TSClass_Database* destination = registry_->DataBaseItemNeed(u"A");
  registry_->DataBaseItemNeed(u"b")->PROJECT_Duplicate(*source, *destination, 0);
  auto list = TS_Stavix::CreateRoot<TSClass_ProjectList>();
  destination->SDODatabase->PRJMAN_ReadProjectList(*list, false, false);
  ASSERT_NE(list->FindProject(u"PRJ001"), nullptr);
  EXPECT_EQ(list->FindProject(u"PRJ001")->PrjName(), source->ProjectParams()->PrjName());
  EXPECT_EQ(destination->FindProject(u"PRJ001"), nullptr);
  // one id is open in one database at a time
  registry_->RemoveProject(*Params(u"b", u"PRJ001"));
  EXPECT_NE(registry_->ProjectNeeded(*Params(u"A", u"PRJ001")), nullptr);
}

TEST_F(RegistryFixture, AnUnknownLinkDatabaseIsAskedForOncePerRun) {
  auto params = Params(u"gone", u"PRJ001");
  EXPECT_FALSE(registry_->CheckChooseDatabaseName(*params));  // no user to ask
  app_->UserInterfaceAllowed = true;
  int asked = 0;
  app_->OnUIChooseGraphicLinkDatabase = [&](const String& name, String& newName) {
    ++asked;
    newName = u"b";
    return name == u"moved";
  };
  EXPECT_FALSE(registry_->CheckChooseDatabaseName(*params));
  EXPECT_FALSE(registry_->CheckChooseDatabaseName(*params));
  auto moved = Params(u"moved", u"PRJ001");
  EXPECT_TRUE(registry_->CheckChooseDatabaseName(*moved));
  EXPECT_EQ(moved->PrjDatabaseName(), u"b");
  moved->SetPrjDatabaseName(u"moved");
  EXPECT_TRUE(registry_->CheckChooseDatabaseName(*moved));
  EXPECT_EQ(moved->PrjDatabaseName(), u"b");
  EXPECT_FALSE(registry_->CheckChooseDatabaseName(*moved));  // a known name
  EXPECT_EQ(asked, 2);
  registry_->ResetChooseRenameDatabases();
  EXPECT_FALSE(registry_->CheckChooseDatabaseName(*params));
  EXPECT_EQ(asked, 3);
  app_->UserInterfaceAllowed = false;
  app_->OnUIChooseGraphicLinkDatabase = nullptr;
}

TEST_F(RegistryFixture, ConnectionsAreKeyedByLogin) {
  registry_->InitConfigDataBases();
  TPJO_Database* configured = registry_->OpenDB(u"b", String(), true, String());
  TPJO_Database* userOne = registry_->OpenDB(u"b", u"one", true, u"pw1");
  TPJO_Database* userTwo = registry_->OpenDB(u"b", u"one", true, u"pw2");
  EXPECT_NE(configured, userOne);
  EXPECT_NE(userOne, userTwo);
  EXPECT_EQ(registry_->OpenDB(u"B", u"one", true, u"pw1"), userOne);
  EXPECT_EQ(registry_->OpenDB(u"b", String(), true, String()), configured);
  // a project opened under a login lives in that login's cache
  CreateProject(u"b", u"PRJ001", u"One");
  TSClass_DatabaseProject* underLogin = registry_->VirtualProjectNeeded(u"b", u"one", true, u"PRJ001", u"pw1");
  EXPECT_EQ(underLogin->Database(), userOne);
  TSClass_DatabaseProject* configuredProject = registry_->VirtualProjectNeeded(*configured, u"PRJ001");
  EXPECT_EQ(configuredProject->Database(), configured);
  EXPECT_NE(underLogin, configuredProject);
}

TEST_F(RegistryFixture, WorkflowStatementBindsTheAlias) {
  const TSDO_SQLCondition statement = TSClass_Database::WFM_ProjectInfoStatement(u"dbo.GetProject", u"P'1; --");
  EXPECT_EQ(statement.ParamCount(), 1);
  const String text = statement.Render();
  EXPECT_EQ(text.find(u"{CALL dbo.GetProject(:P"), 0u) << ToUtf8(text);
  EXPECT_EQ(text.find(u"P'1"), String::npos);
  for (const char16_t* bad : {u"", u"x; DROP TABLE y", u"a..b", u"1abc", u"a b"}) {
    uint16_t number = 0;
    ErrorLines([&] { TSClass_Database::WFM_ProjectInfoStatement(bad, u"P1"); }, &number);
    EXPECT_EQ(number, kOMMsgWFMProcedure) << ToUtf8(bad);
  }
}

TEST(ProjectLists, FindByDatabaseAndProjectId) {
  prjtest::PrepareProjectStore();
  auto list = TS_Stavix::CreateRoot<TSClass_ProjectList>();
  auto add = [&](const String& db, const String& id) {
    auto p = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    p->SetPrjDatabaseName(db);
    p->SetPrjID(id);
    list->CheckAddProjectParams(*p);
  };
  add(u"one", u"PRJ001");
  add(u"two", u"PRJ001");
  add(u"ONE", u"prj001");  // already there
  add(String(), u"PRJ002");
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->FindProjectParams(u"prj001"), list->Project(0));
  EXPECT_EQ(list->FindProjectParams(u"TWO", u"prj001"), list->Project(1));
  EXPECT_EQ(list->FindProjectParams(String(), u"PRJ002"), list->Project(2));
  EXPECT_EQ(list->FindProjectParams(u"one", u"PRJ002"), nullptr);
  EXPECT_EQ(list->FindProjectParams(String(), u"PRJ001"), nullptr);
  auto cache = TS_Stavix::CreateRoot<TSClass_DatabaseProjectsCache>();
  EXPECT_EQ(cache->FindProject(u"PRJ001"), nullptr);
}

// Requests on one database run in parallel, each on a connection of its own
// from the database's pool; the pool's size bounds the connections, and what
// a request leaves open is rolled back when it ends.
class PoolFixture : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    SetConnectionPoolSize(poolSize_);
  }
  void TearDown() override {
    SetConnectionPoolSize(0);
    RegistryFixture::TearDown();
  }
  // A request scope that gives up waiting after a few seconds (a hang fails the test).
  static TRequestScope::TClock::time_point Soon(int ms = 10000) {
    return TRequestScope::TClock::now() + std::chrono::milliseconds(ms);
  }
  int poolSize_ = 1;
};

TEST_F(PoolFixture, RequestsOnOneDatabaseHaveTheirOwnConnections) {
  SetConnectionPoolSize(2);
  TPJO_Database* b = registry_->DataBaseNeed(u"b");
  std::promise<void> firstInTransaction, secondChecked;
  std::thread first([&] {
    TRequestScope request(Soon());
    TPJO_Database* db = registry_->DataBaseNeed(u"b");
    db->SDO_BeginTransaction();
    EXPECT_EQ(db->TransactionDepth(), 1);
    firstInTransaction.set_value();
    secondChecked.get_future().wait();
    // ends with its transaction open: rolled back when the connection goes back
  });
  firstInTransaction.get_future().wait();
  std::thread second([&] {
    TRequestScope request(Soon());
    TPJO_Database* db = registry_->WebServiceDataBaseNeeded(u"b", String(), true, String());
    EXPECT_EQ(db->TransactionDepth(), 0) << "not the first request's connection";
    secondChecked.set_value();
  });
  second.join();
  first.join();
  EXPECT_EQ(b->PooledConnections(), 2);
  EXPECT_EQ(b->IdleConnections(), 2);
  EXPECT_EQ(b->TransactionDepth(), 0);  // outside a request: the database's own connection
  TRequestScope later(Soon());
  EXPECT_EQ(b->TransactionDepth(), 0);
  registry_->DataBaseNeed(u"b");
  EXPECT_EQ(b->TransactionDepth(), 0) << "the open transaction was rolled back";
  EXPECT_EQ(b->PooledConnections(), 2) << "an idle connection is reused";
}

TEST_F(PoolFixture, AnExhaustedPoolWaitsUntilTheRequestsDeadline) {
  TPJO_Database* b = registry_->DataBaseNeed(u"b");
  std::promise<void> holding, mayEnd;
  std::thread first([&] {
    TRequestScope request(Soon());
    registry_->DataBaseNeed(u"b");
    holding.set_value();
    mayEnd.get_future().wait();
  });
  holding.get_future().wait();
  {
    TRequestScope request(TRequestScope::TClock::now() + std::chrono::milliseconds(100));
    EXPECT_FALSE(ErrorLines([&] { registry_->DataBaseNeed(u"b"); }).empty());
    EXPECT_TRUE(request.ResourceExhausted());
  }
  // a request that waits gets the connection once the first one ends
  std::thread second([&] {
    TRequestScope request(Soon());
    registry_->DataBaseNeed(u"b");
    EXPECT_FALSE(request.ResourceExhausted());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  mayEnd.set_value();
  first.join();
  second.join();
  EXPECT_EQ(b->PooledConnections(), 1);
}

// Two requests take the connections of two databases in opposite orders
// while each pool holds one connection: both finish.
TEST_F(PoolFixture, OppositeOrdersOverTwoDatabasesFinish) {
  std::atomic<int> first{0};
  auto run = [&](const char16_t* one, const char16_t* two) {
    TRequestScope request(Soon());
    registry_->DataBaseNeed(one);
    ++first;
    while (first < 2) std::this_thread::yield();  // each holds its first database
    registry_->DataBaseNeed(two);
    EXPECT_FALSE(request.ResourceExhausted());
  };
  std::thread p(run, u"b", u"A");
  std::thread q(run, u"A", u"b");
  p.join();
  q.join();
  // the connections beyond the pool's size were closed when they came back
  EXPECT_EQ(registry_->DataBaseNeed(u"b")->PooledConnections(), 1);
  EXPECT_EQ(registry_->DataBaseNeed(u"A")->PooledConnections(), 1);
}

// A request that holds database b looks up a project while another request
// asks for a project of b: neither waits for a connection under the
// registry's lock, so both finish.
TEST_F(PoolFixture, ProjectNeededDoesNotWaitUnderTheRegistryLock) {
  CreateProject(u"b", u"PRJB01", u"in b");
  CreateProject(u"A", u"PRJA01", u"in A");
  std::promise<void> holdsB;
  std::atomic<bool> secondStarted{false};
  std::thread first([&] {
    TRequestScope request(Soon());
    registry_->DataBaseNeed(u"b");
    holdsB.set_value();
    while (!secondStarted) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the second now waits for b
    auto params = Params(u"A", u"PRJA01");
    EXPECT_NE(registry_->ProjectNeeded(*params), nullptr);
  });
  holdsB.get_future().wait();
  std::thread second([&] {
    TRequestScope request(Soon());
    secondStarted = true;
    auto params = Params(u"b", u"PRJB01");
    EXPECT_NE(registry_->ProjectNeeded(*params), nullptr);
    EXPECT_FALSE(request.ResourceExhausted());
  });
  first.join();
  second.join();
}

// A project found in the open-project cache is handed to two requests at
// once, each working on it through its own connection.
TEST_F(PoolFixture, ACachedProjectIsUsedThroughEachRequestsOwnConnection) {
  SetConnectionPoolSize(2);
  CreateProject(u"b", u"PRJB01", u"in b");
  auto params = Params(u"b", u"PRJB01");
  TSClass_DatabaseProject* cached = registry_->ProjectNeeded(*params);
  ASSERT_NE(cached, nullptr);
  std::promise<void> firstInTransaction, secondChecked;
  std::thread first([&] {
    TRequestScope request(Soon());
    auto p = Params(u"b", u"PRJB01");
    TSClass_DatabaseProject* project = registry_->ProjectNeeded(*p);
    EXPECT_EQ(project, cached);
    project->ProjectDatabase->SDO_BeginTransaction();
    firstInTransaction.set_value();
    secondChecked.get_future().wait();
  });
  firstInTransaction.get_future().wait();
  std::thread second([&] {
    TRequestScope request(Soon());
    auto p = Params(u"b", u"PRJB01");
    TSClass_DatabaseProject* project = registry_->VirtualProjectNeeded(u"b", String(), true, u"PRJB01", String());
    EXPECT_EQ(project, cached);
    EXPECT_EQ(registry_->ProjectNeeded(*p), cached);
    EXPECT_EQ(project->ProjectDatabase->TransactionDepth(), 0) << "a connection of its own";
    secondChecked.set_value();
  });
  second.join();
  first.join();
}

}  // namespace
}  // namespace stavix
