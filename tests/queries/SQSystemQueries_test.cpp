// The system queries of the query folder: the configuration of a query,
// loading "*.SSQ" files (refused ones too), the nodes they hang under and
// their order, the default queries they replace, writing them back, and
// the process-wide collection published at start-up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DemoQuery.h"
#include "QueryTestSupport.h"
#include "core/StavixIOUtils.h"
#include "core/TS_Compare.h"
#include "core/TS_ObjectPath.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"
#include "service/TS_StavixService.h"

using namespace stavix;

namespace {

using PNT = TSQ_QueryParentNodeType;
using RT = TSQ_QueryResultType;
// Result types are passed as bit sets, so one call can ask for several at once: kLoc | kMes
// accepts queries of either type.
constexpr TSQ_QueryResultTypes kLoc = ResultTypeBit(RT::sqqrt_loc);
constexpr TSQ_QueryResultTypes kMes = ResultTypeBit(RT::sqqrt_mes);

// Gives each test an empty folder and the helpers to fill it: Query builds a query in memory, Save
// writes it to the folder, Load reads the folder into a new collection. Edits made to a query
// after Save do not reach a collection loaded from the file.
class SQSystemQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqtest::PrepareQueries();
    AddQuerySystemQueryClasses();
    // Process id and test name together keep tests that run at the same time in different
    // processes out of each other's files. A process id can be reused, so the folder is still
    // emptied before it is created.
    folder_ = sdotest::TempDir() + "/sysq_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A system-execute query under the node kind, saved as folder/relative.
  StavixPtr<TSClass_SQQuery> Query(const String& name, PNT node = PNT::sqqn_Database, int32_t orderID = 0,
                                   RT result = RT::sqqrt_loc) {
    auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    q->SetQueryName(name);
    q->SetQueryType(TSQ_QueryType::sqsqt_SysExecute);
    q->SetQueryResultType(result);
    // GetNodeQueries later selects by this parent node and sorts by the order id, so both have to
    // be in the configuration before the query is saved.
    q->QueryConfig()->ConfigSysExecute()->SetParentNodeType(node);
    q->QueryConfig()->ConfigSysExecute()->SetOrderID(orderID);
    return q;
  }
  // The relative path carries the extension, which decides whether the loader picks the file up.
  // Parent folders are made first, and the full path is returned so that a test can reload the
  // file or look its query up by it.
  std::string Save(TSClass_SQQuery& q, const std::string& relative) {
    const std::string file = folder_ + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    q.SaveStavixClassToFile(file);
    return file;
  }
  StavixPtr<TSClass_SQSystemQueries> Load(std::vector<std::string>* failures = nullptr) {
    auto all = TS_Stavix::CreateRoot<TSClass_SQSystemQueries>();
    // The callback is told of each refused file and loading then goes on. Without a list the
    // refusals pass silently, so a test that cares about them has to hand one in.
    all->LoadSysQueries(FromUtf8(folder_), [&](const String& file, const std::exception&) {
      if (failures) failures->push_back(ToUtf8(ExtractFileName(file)));
    });
    return all;
  }
  // The list holds plain pointers, so the collection that filled it has to stay alive until the
  // names are copied out here.
  static std::vector<std::string> Names(const std::vector<const TSClass_SQSystemQuery*>& list) {
    std::vector<std::string> out;
    for (const TSClass_SQSystemQuery* q : list) out.push_back(ToUtf8(q->GetSQQuery()->QueryName()));
    return out;
  }

  // Kept without a trailing slash. The collection adds one to its own folder name, and
  // WriteDemoQuery is handed one explicitly.
  std::string folder_;
  TPJO_Database db_{TSDO_DataBaseType::FDC_DataBase, u"Demo"};
};

TEST_F(SQSystemQueriesTest, ConfigurationDefaultsAndOfferedMethods) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  TSClass_SQConfig& config = *q->QueryConfig();
  EXPECT_EQ(config.ConfigSysExecute()->ParentNodeType(), PNT::sqqn_Database);
  EXPECT_FALSE(config.ConfigSysExecute()->OnlyIfResultsExists());
  EXPECT_EQ(config.ConfigSysExecute()->OrderID(), 0);
  TSClass_SQConfigSOM& som = *config.ConfigSOM();
  EXPECT_TRUE(som.AllowOpenChildNodes());
  EXPECT_TRUE(som.DetailsForChildsNodes());
  // an empty list offers every method, a filled one only its own
  for (uint32_t method : {0u, 7u, 4711u}) {
    EXPECT_FALSE(som.IsHiddenQueryMethod(method));
    EXPECT_FALSE(som.IsHiddenResultObjectsMethod(method));
  }
  // The two method lists are independent. Once 7 is listed for the query, 4711 is hidden there,
  // while the still empty list for the result objects goes on offering it.
  som.MethodListQuery()->AddID(7);
  EXPECT_FALSE(som.IsHiddenQueryMethod(7));
  EXPECT_TRUE(som.IsHiddenQueryMethod(4711));
  EXPECT_FALSE(som.IsHiddenResultObjectsMethod(4711));

  // the configuration is stored with the query
  q->SetOnlyIfResultsExists(true);
  config.ConfigSysExecute()->NodeConditions()->AddString(u"LOCTYPE=G1BORLOG");
  const std::string file = Save(*q, "config.SSQ");
  auto back = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  back->LoadStavixClassFromFile(file);
  EXPECT_TRUE(back->QueryConfig()->ConfigSysExecute()->OnlyIfResultsExists());
  // The list's text ends each line with "\r\n", the last one too, so a single condition comes back
  // with a line end that was never added by hand.
  EXPECT_EQ(back->QueryConfig()->ConfigSysExecute()->NodeConditions()->GetText(), u"LOCTYPE=G1BORLOG\r\n");
  // Method 4711 is hidden only if the list holding 7 was stored as well: an empty list after
  // loading would offer it again.
  EXPECT_TRUE(back->QueryConfig()->ConfigSOM()->IsHiddenQueryMethod(4711));
}

// A comparison of two queries shows the requirements' frame exactly when
// their condition lines differ.
TEST_F(SQSystemQueriesTest, RequirementsShowTheirCompareFrameWhenTheConditionsDiffer) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  TSClass_SQConfig& config = *q->QueryConfig();
  // Before any comparison has run there is no difference to show, so the frame starts hidden.
  EXPECT_FALSE(config.GetDisplayCompareFrame());
  for (auto [state, shown] : {std::pair{TClassCompareState::ccmpst_SameClassPropsDifferent, true},
                              std::pair{TClassCompareState::ccmpst_SameClass, false},
                              std::pair{TClassCompareState::ccmpst_SameClassChildsDifferent, false}}) {
    // The state is set by hand in place of a real comparison, which allows each outcome to be
    // checked without a second query. A difference in the children alone must not bring up the
    // frame.
    config.QueryConditions()->Compare_StavixCompareNeeded()->FCompareState = state;
    EXPECT_EQ(config.GetDisplayCompareFrame(), shown) << int(state);
  }
}

TEST_F(SQSystemQueriesTest, LoadsEverySSQFileOfTheFolderTreeAndKeepsRefusedOnesHidden) {
  // Names and files are crossed on purpose: query A lies in b/second.ssq and query B in
  // a/first.SSQ. Load order follows the files and node order the query names, so a mix-up of the
  // two would show. The two spellings of the extension also check that its case does not matter.
  auto a = Query(u"A");
  Save(*a, "b/second.ssq");
  auto b = Query(u"B");
  Save(*b, "a/first.SSQ");
  // This file holds a valid query, so nothing but its extension keeps it out of the collection.
  Save(*b, "notes.txt");
  // a file of another object kind, and one that is no object stream at all
  auto other = TS_Stavix::CreateRoot<TSClass_StringList>();
  other->AddString(u"x");
  other->SaveStavixClassToFile(folder_ + "/kind.SSQ");
  std::ofstream(folder_ + "/garbage.SSQ") << "not a query";

  std::vector<std::string> failures;
  auto all = Load(&failures);
  EXPECT_EQ(ToUtf8(all->FFolder), folder_ + "/");
  // Two good files and two refused ones: a refused file keeps its place in the collection, so the
  // count tells how many files were found, not how many could be read.
  ASSERT_EQ(all->Count(), 4);
  std::vector<std::string> names;
  for (int i = 0; i < all->Count(); ++i) names.push_back(ToUtf8(all->SystemQuery(i)->GetUserClassName()));
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "garbage", "kind"}));
  String id;
  // The id for comparing collections is the file name in upper case without its extension, so
  // "first.SSQ" gives "FIRST".
  ASSERT_TRUE(all->SystemQuery(0)->CollectionCompareItemID(id));
  EXPECT_EQ(id, u"FIRST");
  EXPECT_EQ(failures, (std::vector<std::string>{"garbage.SSQ", "kind.SSQ"}));
  // a refused file leaves a default query that no node shows
  for (int i : {2, 3}) {
    const TSClass_SQQuery& refused = *all->SystemQuery(i)->GetSQQuery();
    EXPECT_EQ(refused.GetQueryType(), TSQ_QueryType::sqsqt_User);
    EXPECT_EQ(refused.QueryName(), GetMessage(1955));
    EXPECT_EQ(refused.Queries()->UnionQueries()->Count(), 0);
  }
  std::vector<const TSClass_SQSystemQuery*> shown;
  // A new query has sqqn_Database as its parent node by default, so the two refused ones would
  // match this node by kind. They must be left out all the same.
  all->GetNodeQueries(PNT::sqqn_Database, db_, String(), kLoc | kMes, shown);
  EXPECT_EQ(Names(shown), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(all->HasNodeQueries(PNT::sqqn_Database, db_));
  EXPECT_FALSE(all->HasNodeQueries(PNT::sqqn_Project, db_));

  // a missing folder loads nothing
  auto none = TS_Stavix::CreateRoot<TSClass_SQSystemQueries>();
  none->LoadSysQueries(FromUtf8(folder_ + "/missing"));
  EXPECT_EQ(none->Count(), 0);
}

TEST_F(SQSystemQueriesTest, NodesByKindConditionsAndOrder) {
  // One file per row. The rows differ in the points that decide whether and where a query is
  // shown: node kind, order id, result type, node condition, requirement and the replacing flag.
  struct Entry {
    const char* file;
    const char16_t* name;
    PNT node;
    int32_t order;
    RT result;
    const char16_t* locType;     // a LOCTYPE node condition, or none
    const char16_t* requirement;  // a requirement line, or none
    bool replacing;
  } entries[] = {
      {"o10.SSQ", u"Ten", PNT::sqqn_Project, 10, RT::sqqrt_loc, nullptr, nullptr, false},
      {"o2.SSQ", u"Two", PNT::sqqn_Project, 2, RT::sqqrt_loc, nullptr, nullptr, false},
      {"o2b.SSQ", u"Also two", PNT::sqqn_Project, 2, RT::sqqrt_loc, nullptr, nullptr, false},
      {"o2c.SSQ", u"also TWO", PNT::sqqn_Project, 2, RT::sqqrt_loc, nullptr, nullptr, false},
      {"mes.SSQ", u"Points", PNT::sqqn_Project, 1, RT::sqqrt_mes, nullptr, nullptr, false},
      {"repl.SSQ", u"Replacing", PNT::sqqn_Project, 0, RT::sqqrt_loc, nullptr, nullptr, true},
      {"owner.SSQ", u"Other owner", PNT::sqqn_Project, 0, RT::sqqrt_loc, nullptr, u"Username=SOMEONE", false},
      {"bore.SSQ", u"Boreholes", PNT::sqqn_Location, 0, RT::sqqrt_loc, u"G1BORLOG", nullptr, false},
      {"any.SSQ", u"Any location", PNT::sqqn_Location, 0, RT::sqqrt_loc, nullptr, nullptr, false},
  };
  for (const Entry& e : entries) {
    auto q = Query(e.name, e.node, e.order, e.result);
    // The condition line is put together as name=value, for example "LOCTYPE=G1BORLOG". A query
    // without such a line is shown for any location type asked for here.
    if (e.locType) q->QueryConfig()->ConfigSysExecute()->NodeConditions()->AddString(String(u"LOCTYPE=") + e.locType);
    if (e.requirement) q->QueryConfig()->QueryConditions()->AddString(e.requirement);
    // "Replacing" matches the project node in kind and result type, so this flag is what keeps it
    // out of the lists expected below.
    q->SetReplaceDefaultStavixQuery(e.replacing);
    Save(*q, e.file);
  }
  auto all = Load();
  // For the project node and kLoc, four queries remain with the orders 10, 2, 2 and 2. "Also two"
  // and "also TWO" have equal keys, so one is dropped and the one from o2b.SSQ stays. Order ids
  // compare as numbers, which puts "Ten" last. Adding kMes brings in "Points", whose order 1
  // places it first.
  struct Case {
    PNT node;
    const char16_t* condition;
    TSQ_QueryResultTypes results;
    std::vector<std::string> shown;
  } cases[] = {
      // order id first, then the name ignoring case; one of equal keys only
      {PNT::sqqn_Project, u"", kLoc, {"Also two", "Two", "Ten"}},
      {PNT::sqqn_Project, u"", kLoc | kMes, {"Points", "Also two", "Two", "Ten"}},
      {PNT::sqqn_Project, u"", kMes, {"Points"}},
      {PNT::sqqn_Location, u"G1BORLOG", kLoc, {"Any location", "Boreholes"}},
      {PNT::sqqn_Location, u"G1WELL", kLoc, {"Any location"}},
      {PNT::sqqn_Database, u"", kLoc | kMes, {}},
  };
  for (const Case& c : cases) {
    std::vector<const TSClass_SQSystemQuery*> shown;
    all->GetNodeQueries(c.node, db_, c.condition, c.results, shown);
    EXPECT_EQ(Names(shown), c.shown) << int(c.node) << " " << ToUtf8(c.condition) << " " << int(c.results);
  }
}

TEST_F(SQSystemQueriesTest, ReplacesADefaultQueryByNameOrMessageNumber) {
  // replacing queries apply to the project queries
  auto all2316 = Query(u"2316", PNT::sqqn_ProjectQueries);
  all2316->SetReplaceDefaultStavixQuery(true);
  all2316->SetDefaultStavixQueryName(u"2316");
  all2316->Queries()->UnionQueries()->AddQuery()->SetName(u"Everything");
  Save(*all2316, "all.SSQ");
  auto wells = Query(u"Wells of the system", PNT::sqqn_ProjectQueries, 0, RT::sqqrt_mes);
  wells->SetReplaceDefaultStavixQuery(true);
  wells->SetDefaultStavixQueryName(u"Zone Wells");
  Save(*wells, "wells.SSQ");
  // Replacing and correctly named, but its parent node is the database, so the search for
  // "Elsewhere" below must find nothing.
  auto elsewhere = Query(u"Under the database", PNT::sqqn_Database);
  elsewhere->SetReplaceDefaultStavixQuery(true);
  elsewhere->SetDefaultStavixQueryName(u"Elsewhere");
  Save(*elsewhere, "x.SSQ");
  auto all = Load();

  struct Case {
    TSQ_QueryResultTypes results;
    String name;
    const char* found;  // the copy's name, or none
  } cases[] = {
      {kLoc, GetMessage(2316), "All objects"},
      {kLoc, u"ALL OBJECTS", "All objects"},
      {kMes, GetMessage(2316), nullptr},
      {kMes, u"zone wells", "Wells of the system"},
      {kLoc, u"Zone Wells", nullptr},
      {kLoc | kMes, u"Something else", nullptr},
      {kLoc, u"Elsewhere", nullptr},
  };
  for (const Case& c : cases) {
    // The result type has to fit as well as the name: "Zone Wells" is stored with sqqrt_mes, so
    // kMes finds it and kLoc does not. No match gives null, not an error.
    StavixPtr<TSClass_SQQuery> copy = all->FindReplaceDefaultQuery(db_, c.results, c.name);
    if (!c.found) {
      EXPECT_EQ(copy, nullptr) << ToUtf8(c.name);
      continue;
    }
    ASSERT_NE(copy, nullptr) << ToUtf8(c.name);
    EXPECT_EQ(ToUtf8(copy->QueryName()), c.found);
  }
  // the collection keeps the stored name; a replacing query is never a node
  EXPECT_EQ(all->SystemQuery(0)->GetSQQuery()->QueryName(), u"2316");
  std::vector<const TSClass_SQSystemQuery*> shown;
  all->GetNodeQueries(PNT::sqqn_ProjectQueries, db_, String(), kLoc | kMes, shown);
  EXPECT_TRUE(shown.empty());
}

TEST_F(SQSystemQueriesTest, WritesChangedQueriesBackAndTellsWhichChanged) {
  const std::string first = Save(*Query(u"First"), "one/first.SSQ");
  Save(*Query(u"Second"), "two/second.SSQ");
  // Two separate loads of the same files give a baseline and a collection to change. That they
  // compare as unchanged shows that the contents count, not the objects' identity.
  auto old = Load();
  auto all = Load();
  std::vector<String> changed;
  all->GetChangedQueryFiles(changed, *old);
  EXPECT_TRUE(changed.empty());

  auto edited = Query(u"First, edited");
  // the file is named ignoring case
  all->SysQueryChanged(*edited, UpperCaseAscii(FromUtf8(first)));
  all->GetChangedQueryFiles(changed, *old);
  ASSERT_EQ(changed.size(), 1u);
  // The name comes back as the file was loaded, not in the upper case passed to SysQueryChanged,
  // so it can be used as a path on a file system that tells case apart.
  EXPECT_EQ(ToUtf8(changed[0]), first);
  EXPECT_NE(all->FindSystemQueryByFileName(FromUtf8(first)), nullptr);
  // Queries are looked up by the full path. A bare file name finds nothing, even when just one
  // loaded file has that name.
  EXPECT_EQ(all->FindSystemQueryByFileName(u"first.SSQ"), nullptr);

  // written into a folder made on the way; a file without loaded query is left alone
  std::filesystem::remove_all(folder_ + "/one");
  const String elsewhere = FromUtf8(folder_ + "/three/none.SSQ");
  // For a name without a loaded query neither the file nor an error is expected, so the list may
  // hold names the collection does not know.
  all->SaveSysQueries({FromUtf8(first), elsewhere});
  EXPECT_FALSE(std::filesystem::exists(ToUtf8(elsewhere)));
  auto back = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  back->LoadStavixClassFromFile(first);
  EXPECT_EQ(back->QueryName(), u"First, edited");
}

TEST_F(SQSystemQueriesTest, TheDemoQueryLoadsAsADatabaseNodeQuery) {
  WriteDemoQuery(FromUtf8(folder_ + "/"));
  std::vector<std::string> failures;
  auto all = Load(&failures);
  EXPECT_TRUE(failures.empty());
  ASSERT_EQ(all->Count(), 1);
  // The user class name comes from the file, the name shown under the node from the query itself,
  // which is why the two spellings differ.
  EXPECT_EQ(all->SystemQuery(0)->GetUserClassName(), u"ALLBOREHOLES");
  std::vector<const TSClass_SQSystemQuery*> shown;
  all->GetNodeQueries(PNT::sqqn_Database, db_, String(), kLoc, shown);
  EXPECT_EQ(Names(shown), (std::vector<std::string>{"All boreholes"}));
}

TEST_F(SQSystemQueriesTest, StartUpPublishesTheCollectionAndRequestsKeepTheirSnapshot) {
  RegisterQuerySystemQueryServices();
  const std::vector<String> steps = RegisteredSystemLibrarySteps();
  EXPECT_NE(std::find(steps.begin(), steps.end(), u"System queries"), steps.end());

  Save(*Query(u"First"), "first.SSQ");
  LoadSystemQueries(FromUtf8(folder_));
  // Holding the shared pointer keeps this collection alive after a reload has replaced the
  // published one. A request should fetch it once and work with that copy of the pointer, or it
  // could see two collections.
  std::shared_ptr<const TSClass_SQSystemQueries> held = SystemQueries();
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(held->Count(), 1);
  // a reload publishes a new collection; the one held stays whole
  Save(*Query(u"Second"), "second.SSQ");
  LoadSystemQueries(FromUtf8(folder_));
  EXPECT_EQ(SystemQueries()->Count(), 2);
  EXPECT_EQ(held->Count(), 1);
  EXPECT_EQ(held->SystemQuery(0)->GetSQQuery()->QueryName(), u"First");
  // The published collection belongs to the process, not to the fixture, so it has to be cleared
  // or later tests would still see it.
  SetSystemQueries(nullptr);
  EXPECT_EQ(SystemQueries(), nullptr);

  // an unreadable file writes one line to the log
  std::ofstream(folder_ + "/broken.SSQ") << "not a query";
  ::testing::internal::CaptureStderr();
  LoadSystemQueries(FromUtf8(folder_));
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Three files are loaded and one is refused, so a single line break shows that the good files
  // log nothing. The refused file still counts among the three queries below.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("broken.SSQ"), std::string::npos) << log;
  EXPECT_EQ(SystemQueries()->Count(), 3);
  SetSystemQueries(nullptr);
}

TEST_F(SQSystemQueriesTest, RequestsReadWhileTheCollectionIsReloaded) {
  auto replacing = Query(u"2316", PNT::sqqn_ProjectQueries);
  replacing->SetReplaceDefaultStavixQuery(true);
  replacing->SetDefaultStavixQueryName(u"2316");
  replacing->InitLocTypeQuery(String(), u"STAVIX");
  Save(*replacing, "all.SSQ");
  // The first collection is published before a reader starts, so a reader that finds none has met
  // a gap during a reload.
  LoadSystemQueries(FromUtf8(folder_));
  std::atomic<int> found{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      // Each reader has its own database object, which leaves the published collection as the
      // object shared with the reloading thread.
      TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"Demo");
      for (int i = 0; i < 200; ++i) {
        std::shared_ptr<const TSClass_SQSystemQueries> held = SystemQueries();
        if (held && held->FindReplaceDefaultQuery(db, kLoc, GetMessage(2316))) ++found;
      }
    });
  for (int i = 0; i < 20; ++i) LoadSystemQueries(FromUtf8(folder_));
  for (std::thread& t : readers) t.join();
  // Four readers with 200 rounds each make 800 lookups. A null or half-filled collection seen
  // during one of the 20 reloads would cost a hit and lower the sum.
  EXPECT_EQ(found.load(), 800);
  SetSystemQueries(nullptr);
}

// An object path step "SQQuery" names a loaded system query by its file and
// gets a copy of it run over the whole database.
TEST_F(SQSystemQueriesTest, APathStepRunsACopyOverTheWholeDatabase) {
  RegisterQuerySystemQueryServices();
  std::string registryFolder;
  TPJO_Database* db = sqtest::OpenTwoProjectRegistry("sysqpath", registryFolder);
  // One location per project, with the same LOCID in both, so a query kept to one project would
  // count 1 and one over the whole database 2.
  for (const char16_t* p : {u"DEMO01", u"DEMO02"})
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, INVID, LONGNAME) VALUES ('" + String(p) +
                   u"', 1, '" + p + u"0001???000', '" + p + u"')");
  auto q = Query(u"All of them");
  q->InitSimpleLocQuery(u"STAVIX_LOC_LOCREG", String(), String(), true);
  const std::string file = Save(*q, "all.SSQ");
  LoadSystemQueries(FromUtf8(folder_));
  // The path is returned with the object because the state of its steps is read after the call, to
  // tell why nothing was found.
  auto read = [](const String& identifier) {
    auto path = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
    path->AddPathItem(u"StavixApplication");
    path->AddPathItem(u"Databases");
    path->AddPathItem(u"Database", u"Demo", false);
    path->AddPathItem(u"SQQuery", identifier, false);
    TS_Stavix* found = API_ReadObject(*path);
    return std::make_pair(std::move(path), found);
  };
  auto [path, found] = read(UpperCaseAscii(FromUtf8(file)));
  ASSERT_NE(found, nullptr);
  auto* run = found->As<TSClass_SQQuery>();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->ObjectCount(), 2);
  // the published query is not run
  EXPECT_FALSE(SystemQueries()->SystemQuery(0)->GetSQQuery()->IsExecuted());
  auto [missing, none] = read(u"all.SSQ");
  EXPECT_EQ(none, nullptr);
  // Steps count from 0: StavixApplication, Databases, Database, then SQQuery as step 3. It fails
  // because the identifier has to be the full path, though in any case.
  EXPECT_EQ(missing->Step(3)->PathItemState(), cpts_InvalidObjectIdentifier);

  // The registry set up process-wide state, so it is taken down by hand before its folder goes.
  // The error code overload keeps a failed removal from throwing at the end of the test.
  SetSystemQueries(nullptr);
  FreeStavixApplication();
  FreeStavixConfig();
  PJO_OpenServices().MainConfigFileName = nullptr;
  std::error_code ec;
  std::filesystem::remove_all(registryFolder, ec);
}

}  // namespace
