// The database registry and its items: filling from the configuration,
// names, opening, refreshing, projects and their errors.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "ObjectManagerTestSupport.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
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
  // an open database: the four lines and the added 1995
  registry_->OpenDB(u"A", String(), true, String());
  std::vector<String> lines = ErrorLines([&] { registry_->ProjectNeeded(*Params(u"A", u"PRJ001")); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], GetMessageFmt(2728, {String(u"PRJ001"), String(u"b")}) + u"\r\n" +
                          GetMessageFmt(1300, {String(u"PRJ001"), String(u"A")}) + u"\r\n" + GetMessage(1314) +
                          u"\r\n" + GetMessageFmt(1344, {String(u"b"), String(u"A")}));
  EXPECT_EQ(lines[1], GetMessageFmt(1995, {String(u"PRJ001"), String(u"Name of PRJ001")}));
  EXPECT_EQ(registry_->FindProject(u"A", u"PRJ001"), nullptr);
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

// A database belongs to one request at a time: a second request waits until
// the first one ends, other databases stay free, and outside a request
// nothing is held.
TEST_F(RegistryFixture, ADatabaseServesOneRequestAtATime) {
  TPJO_Database* b = registry_->WebServiceDataBaseNeeded(u"b", String(), true, String());
  EXPECT_TRUE(b->RequestMutex().try_lock());  // no request holds it
  b->RequestMutex().unlock();

  std::promise<void> firstHolds, firstMayEnd;
  std::thread first([&] {
    TRequestScope request;
    registry_->WebServiceDataBaseNeeded(u"b", String(), true, String());
    registry_->DataBaseNeed(u"b");  // the same request uses it again
    firstHolds.set_value();
    firstMayEnd.get_future().wait();
  });
  firstHolds.get_future().wait();
  std::atomic<bool> secondGotIt{false};
  std::thread second([&] {
    TRequestScope request;
    registry_->WebServiceDataBaseNeeded(u"b", String(), true, String());
    secondGotIt = true;
  });
  // another database is not held by the first request
  std::thread other([&] {
    TRequestScope request;
    registry_->WebServiceDataBaseNeeded(u"c", String(), true, String());
  });
  other.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(secondGotIt);
  firstMayEnd.set_value();
  first.join();
  second.join();
  EXPECT_TRUE(secondGotIt);
  EXPECT_TRUE(b->RequestMutex().try_lock());  // released at the end of each request
  b->RequestMutex().unlock();
}

}  // namespace
}  // namespace stavix
