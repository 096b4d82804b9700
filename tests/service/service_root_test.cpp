/*
 * Starts, stops, reloads and configures a TSClass_StavixService in a scratch program folder made
 * anew for each test. Startup steps are registered through free functions rather than on the
 * service object, so the fixture clears them before and after a test. Fake steps append "L" or "F"
 * and their number to log_, and the order tests compare that log with the expected sequence. The
 * later tests follow settings from the .cfg through the .ini to the overrides, then check how the
 * server object is tied to its request manager and what the configuration archive holds.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "service/ServiceClasses.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/TS_StavixService.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

class ServiceRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    InitServiceClasses();
    ClearStartupSteps();
    // The process id and the test name keep test processes that run side by side out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("stavix_root_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "SYSLIB");
    // The unnamed stream closes at the end of the statement, so the file is complete before a
    // service looks at it.
    std::ofstream(dir_ / "STAVIX.INI") << "[System]\n";
    service_ = TS_Stavix::CreateRoot<TSClass_StavixService>();
    service_->ProgramFolder = Folder();
  }
  void TearDown() override {
    // Stop runs while the free steps are still registered; cleared first, they could not run.
    // Tests that never started the core come through here too, so stopping an idle service has to
    // be harmless.
    service_->Stop_StavixCore();
    service_.reset();
    ClearStartupSteps();
    fs::remove_all(dir_);
  }
  // Ends in a slash because callers append file names directly, as in Folder() + u"temp.txt".
  String Folder() const { return FromUtf8(dir_.string() + "/"); }

  // Registers every system-library step in reverse order; each records its load and free in log_.
  void RegisterAllSteps(int failingStep = 0) {
    // Counting down makes registration order the opposite of load order, so a correct load
    // sequence can come only from the step numbers. A failingStep of 0 matches no step, since the
    // numbers begin at 1.
    for (int i = kSystemLibraryStepCount; i >= 1; --i) {
      // Both callbacks capture the fixture, so they must be cleared before it goes away; TearDown
      // does that.
      AddSystemLibraryStep(
          TSystemLibraryStep(i), u"step" + IntToStr(int64_t(i)),
          [this, i, failingStep](const String& syslib) {
            EXPECT_EQ(syslib, Folder() + u"SYSLIB/");
            EXPECT_NE(StavixConfig(), nullptr);
            // Logged before the throw, so a failing step still leaves its "L" entry.
            log_.push_back("L" + std::to_string(i));
            if (i == failingStep) throw EStavixError(0, u"step failed");
          },
          [this, i] { log_.push_back("F" + std::to_string(i)); });
    }
  }

  fs::path dir_;
  StavixPtr<TSClass_StavixService> service_;
  std::vector<std::string> log_;
};

// Joins the prefix to each number: Names({2, 4}, "F") gives "F2", "F4".
std::vector<std::string> Names(std::initializer_list<int> steps, const char* prefix) {
  std::vector<std::string> names;
  for (int s : steps) names.push_back(prefix + std::to_string(s));
  return names;
}

TEST_F(ServiceRoot, StepsLoadInTheirOrderAndFreeInTheFreeOrderOnce) {
  RegisterAllSteps();
  std::vector<std::string> singletons;
  // Registered as C8, C1, C2 but expected as C1, C2, C8: here too the order comes from the step's
  // identity, not from the calls.
  AddCoreSingletonStep(
      TCoreSingleton::Palettes, u"palettes", [&] { singletons.push_back("C8"); }, [&] { singletons.push_back("F8"); });
  AddCoreSingletonStep(
      TCoreSingleton::TranslationTypes, u"translation", [&] { singletons.push_back("C1"); },
      [&] { singletons.push_back("F1"); });
  AddCoreSingletonStep(
      TCoreSingleton::ApplicationRoot, u"root", [&] { singletons.push_back("C2"); }, [&] { singletons.push_back("F2"); });

  service_->Start_StavixCore();
  EXPECT_TRUE(TSClass_StavixService::WasInitialize());
  EXPECT_EQ(singletons, (std::vector<std::string>{"C1", "C2", "C8"}));
  std::vector<std::string> loads;
  for (int i = 1; i <= kSystemLibraryStepCount; ++i) loads.push_back("L" + std::to_string(i));
  EXPECT_EQ(log_, loads);
  EXPECT_EQ(RegisteredSystemLibrarySteps().front(), u"step1");

  // Emptied so that the comparisons below see the frees alone.
  log_.clear();
  singletons.clear();
  service_->Stop_StavixCore();
  service_->Stop_StavixCore();  // a second stop frees nothing again
  EXPECT_FALSE(TSClass_StavixService::WasInitialize());
  EXPECT_EQ(StavixConfig(), nullptr);
  // The free order is a sequence of its own, neither the load order nor its reverse: it begins 2,
  // 4, 1 and puts 3 after 12.
  EXPECT_EQ(log_, Names({2, 4, 1, 13, 12, 3, 10, 8, 11, 7, 14, 15, 9, 5, 6, 16, 17, 18, 19, 20}, "F"));
  // Not a mirror of the creation either, which would give F8, F2, F1.
  EXPECT_EQ(singletons, (std::vector<std::string>{"F2", "F8", "F1"}));
}

TEST_F(ServiceRoot, GuardedStepsSwallowTheirFailure) {
  for (int guarded : {6, 12, 16}) {
    log_.clear();
    // Registers again without clearing. Each step must replace its predecessor of the same number,
    // or the second round would log more loads than there are steps.
    RegisterAllSteps(guarded);
    ASSERT_NO_THROW(service_->Start_StavixCore()) << guarded;
    // The failing step logs before it throws, so a full count means that the steps after it ran as
    // well.
    EXPECT_EQ(log_.size(), size_t(kSystemLibraryStepCount));
    EXPECT_TRUE(TSClass_StavixService::WasInitialize());
    service_->Stop_StavixCore();
  }
}

TEST_F(ServiceRoot, AFailingStepRaisesAndFreesWhatTheStartMadeOnce) {
  // Step 3 is not one of the guarded steps 6, 12 and 16, so its error has to leave
  // Start_StavixCore.
  RegisterAllSteps(3);
  EXPECT_THROW(service_->Start_StavixCore(), EStavixError);
  EXPECT_FALSE(TSClass_StavixService::WasInitialize());
  EXPECT_EQ(StavixConfig(), nullptr);
  // Steps 1 and 2 loaded, step 3 failed: 1 and 2 are freed in the free order, 3 not at all.
  EXPECT_EQ(log_, (std::vector<std::string>{"L1", "L2", "L3", "F2", "F1"}));
  log_.clear();
  // The failed start has already freed steps 1 and 2; a stop after it must not free them a second
  // time.
  service_->Stop_StavixCore();
  EXPECT_TRUE(log_.empty());
}

TEST_F(ServiceRoot, TheTemporaryFileListIsDeletedAtStop) {
  service_->Start_StavixCore();
  const String file = Folder() + u"temp.txt";
  std::ofstream(ToUtf8(file)) << "x";
  // Registers the name of an existing file; the file itself goes when the core stops.
  AddTempFile(file);
  service_->Stop_StavixCore();
  EXPECT_FALSE(FileExists(file));
}

TEST_F(ServiceRoot, ReloadWaitsUntilNoRequestHoldsTheCore) {
  RegisterAllSteps();
  service_->Start_StavixCore();
  // Takes the core lock shared, as a running request does, which has to keep the reload waiting.
  std::shared_lock request(StavixCoreLock());
  std::atomic<bool> reloaded{false};
  std::thread reload([&] {
    service_->Reload_StavixCore();
    reloaded = true;
  });
  // A reload thread that is slow to start cannot fail the next check, because the flag is then
  // still false.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // EXPECT rather than ASSERT: an early return would destroy a joinable thread and terminate the
  // process.
  EXPECT_FALSE(reloaded.load());
  // Must come before the join, otherwise the reload waits for this lock while the test waits for
  // the reload.
  request.unlock();
  reload.join();
  EXPECT_TRUE(reloaded.load());
  EXPECT_TRUE(TSClass_StavixService::WasInitialize());
}

TEST_F(ServiceRoot, ServiceFilesDefaultsRoundTripAndIniAfterCfg) {
  // Without files the defaults stay.
  service_->ReadStavixServiceConfig();
  EXPECT_EQ(service_->Adminport(), 9099u);
  EXPECT_FALSE(service_->AutostartHTTP());

  service_->SetAdminport(9200);
  service_->SetAutostartHTTP(true);
  // The HTTP port and the web site belong to the server configuration, yet SaveAllConfig has to
  // write them along with the service's own values.
  service_->GetHTTP_Server()->GetServerConfig()->SetPort(8123);
  auto* site = static_cast<TSClass_StavixConfigWebSite*>(
      service_->GetHTTP_Server()->GetServerConfig()->ConfigWebSites()->AddClassToCollection(
          TSClass_StavixConfigWebSite::StaticClassInfo()));
  site->SetName(u"Demo");
  service_->SaveAllConfig();
  std::ifstream in(dir_ / "StavixService.cfg", std::ios::binary);
  // The extra parentheses keep the line from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(bytes.find("StavixServiceConfiguration"), std::string::npos);

  // A second root starts from the defaults, so the values checked below can come only from the
  // file.
  auto loaded = TS_Stavix::CreateRoot<TSClass_StavixService>();
  loaded->ProgramFolder = Folder();
  loaded->ReadStavixServiceConfig();
  EXPECT_EQ(loaded->Adminport(), 9200u);
  EXPECT_TRUE(loaded->AutostartHTTP());
  EXPECT_EQ(loaded->GetHTTP_Server()->GetServerConfig()->Port(), 8123);
  ASSERT_EQ(loaded->GetHTTP_Server()->GetServerConfig()->ConfigWebSites()->Count(), 1);

  // The .ini is read after the .cfg; the command line wins over both.
  std::ofstream(dir_ / "StavixService.ini") << "[StavixService]\nAdminPort=9100\n";
  loaded->ReadStavixServiceConfig();
  EXPECT_EQ(loaded->Adminport(), 9100u);
  // Set before another read, since the overrides have to hold against both files: 9300 over 9100,
  // and 8500 over the saved 8123.
  loaded->AdminPortOverride = 9300;
  loaded->HTTPPortOverride = 8500;
  loaded->ReadStavixServiceConfig();
  EXPECT_EQ(loaded->Adminport(), 9300u);
  EXPECT_EQ(loaded->GetHTTP_Server()->GetServerConfig()->Port(), 8500);
}

TEST_F(ServiceRoot, ADamagedCfgRaises) {
  // An absent file leaves the defaults, but one that cannot be read as a configuration raises an
  // error.
  std::ofstream(dir_ / "StavixService.cfg", std::ios::binary) << "not a stream";
  EXPECT_THROW(service_->ReadStavixServiceConfig(), EStavixError);
}

TEST_F(ServiceRoot, TheServerObjectObservesItsRequestManager) {
  TSClass_HTTP_Server* server = service_->GetHTTP_Server();
  service_->WireRequestManager();
  TSClass_HTTP_RequestManager* manager = server->RequestManager();
  ASSERT_NE(manager, nullptr);
  // The cast yields the address of the interface part of the server, which may differ from the
  // address of the object itself.
  EXPECT_EQ(manager->Observer(), static_cast<IRequestObserver*>(server));
  // The manager works on the server's own site collection, not on a copy.
  EXPECT_EQ(manager->Context().WebSites, server->GetServerConfig()->ConfigWebSites());
  manager->CountRequest(TStavixHTTPRequestType::hrt_GetImage);
  manager->CountRequest(TStavixHTTPRequestType::hrt_GetPortalPage);
  manager->CountRequest(TStavixHTTPRequestType::hrt_GetInfoPage);
  EXPECT_EQ(server->ServerInfo()->STATISTIC_GetImage(), 1u);
  EXPECT_EQ(server->ServerInfo()->STATISTIC_GetPortalPage(), 1u);
  // Three requests were counted but the total is 2: the info page stays out of the statistic.
  EXPECT_EQ(server->ServerInfo()->RequestCount(), 2u);
  server->LogError(TStavixErrorCategorie::EC_Unknown, u"boom", u"/GetImage");
  ASSERT_EQ(server->GetServerErrorStack()->HTTPServerErrors()->Count(), 1);
  EXPECT_EQ(server->GetServerErrorStack()->HTTPServerErrors()->Error(0)->EMessage(), u"boom");
  server->SetLastUsage(u"1,2,3");
  EXPECT_EQ(server->ServerInfo()->STATISTIC_LastUsage(), u"1,2,3");
}

}  // namespace

namespace {

TEST_F(ServiceRoot, ZipStavixConfigurationPacksTheSystemLibraryAndStavixIni) {
  service_->Start_StavixCore();
  std::ofstream(dir_ / "SYSLIB" / "LTPDEF.SYS") << "types";
  fs::create_directories(dir_ / "LAYOUTS");
  // Marker file whose presence in the archive depends on withLayouts.
  std::ofstream(dir_ / "LAYOUTS" / "Start.slo") << "layout";
  for (bool withLayouts : {false, true}) {
    const String archive = service_->ZipStavixConfiguration(withLayouts);
    EXPECT_EQ(fs::path(ToUtf8(archive)).filename(), "Stavix configuration.ZIP");
    std::ifstream in(ToUtf8(archive), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A ZIP archive keeps its entry names uncompressed in the headers, so a plain byte search
    // finds them.
    EXPECT_NE(bytes.find("SYSLIB/LTPDEF.SYS"), std::string::npos);
    EXPECT_NE(bytes.find("STAVIX.INI"), std::string::npos);
    EXPECT_EQ(bytes.find("LAYOUTS/Start.slo") != std::string::npos, withLayouts);
    // Both rounds expect the same archive name; with the first one gone, the second round reads
    // what it made itself.
    fs::remove(ToUtf8(archive));
  }
}

}  // namespace
