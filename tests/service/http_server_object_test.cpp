/*
 * Checks the HTTP server object by what it leaves behind: its log, its statistics file, the errors
 * in memory and its saved form. Apart from the line format test, each test gets a new server that
 * logs into a temporary directory of its own. AddHTTPError puts an error on a bounded stack and
 * from there into the log. CountRequest raises the counters, and StatisticsTick turns them into
 * usage slots and the statistics file. Tests that depend on time install their own clock before
 * counting. The hooks do not belong to the server object, so a hook set by a test has to be
 * cleared again.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "service/ServiceClasses.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_StavixConfigWebSite.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so CR LF stays visible to the checks. A missing file gives an empty
// string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Adds a date part and a time part to one stamp. The results of the two encoders are not looked
// at, so callers must pass a valid date and time.
double Stamp(int y, int mo, int d, int h, int mi, int s, int ms) {
  double date = 0, time = 0;
  Ext_Str::TryEncodeDate(y, mo, d, date);
  Ext_Str::TryEncodeTime(h, mi, s, ms, time);
  return date + time;
}

// The directory name is made of the process id and the test name, so neither parallel runs nor two
// tests of one run share a log.
class HTTPServerObject : public ::testing::Test {
 protected:
  void SetUp() override {
    InitServiceClasses();
    dir_ = fs::temp_directory_path() /
           ("stavix_httpserver_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Logs are appended to, so files left by an earlier run with the same process id would upset
    // the line counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    server_ = TS_Stavix::CreateRoot<TSClass_HTTP_Server>();
    server_->GetServerConfig()->SetLogFileFolder(FromUtf8(dir_.string()));  // no trailing delimiter
  }
  void TearDown() override {
    // The handler a test installs captures its locals by reference and must not be called after
    // the test has ended.
    HTTPServerHooks().HandleCriticalError = nullptr;
    // The server goes before its directory, so it cannot write into a folder that is being
    // removed.
    server_.reset();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  StavixPtr<TSClass_HTTP_Server> server_;
};

TEST(HTTPServerLog, LineFormat) {
  // This test has no fixture, so it has to register the classes itself before CreateRoot.
  InitServiceClasses();
  // The cases fix the line as stamp, category number, message and source, divided by bars. A line
  // feed is dropped and a carriage return becomes a space: x LF y CR z turns into "xy z", and CR
  // LF LF into one space. A bar in a field is written as %7C. The percent sign itself becomes %25,
  // so a field that already contains "%7C" is not mistaken for an escaped bar.
  struct Case {
    double stamp;
    TStavixErrorCategorie category;
    const char16_t* message;
    const char16_t* source;
    const char16_t* line;
  } cases[] = {
      {Stamp(2020, 12, 24, 8, 5, 9, 42), TStavixErrorCategorie::EC_WebService_URL_Error, u"Not found", u"/GetImage?x=1",
       u"24.12.2020 08:05:09:042|1|Not found|/GetImage?x=1"},
      {Stamp(2001, 1, 2, 23, 59, 58, 999), TStavixErrorCategorie::EC_AccessViolation, u"a\r\nb", u"",
       u"02.01.2001 23:59:58:999|5|a b|"},
      {Stamp(1999, 7, 3, 0, 0, 0, 0), TStavixErrorCategorie::EC_Unknown, u"x\ny\rz", u"s\r\n\nt",
       u"03.07.1999 00:00:00:000|0|xy z|s t"},
      {Stamp(2024, 2, 29, 12, 0, 1, 5), TStavixErrorCategorie::EC_LayoutEngine_Error, u"a|b", u"\u00e4\u00f6",
       u"29.02.2024 12:00:01:005|4|a%7Cb|\u00e4\u00f6"},
      // Other control characters, "%" and the separator are escaped, so a line splits where it was written.
      {Stamp(2024, 3, 1, 0, 0, 0, 0), TStavixErrorCategorie::EC_Unknown, u"t\tx\x01%", u"/p?a=1|b",
       u"01.03.2024 00:00:00:000|0|t%09x%01%25|/p?a=1%7Cb"},
  };
  auto stack = TS_Stavix::CreateRoot<TSClass_HTTP_ServerErrorStack>();
  for (const Case& c : cases) {
    // The stamp is passed in, which makes the whole line predictable down to the millisecond.
    auto* e = stack->AddError(c.category, c.message, c.source, c.stamp);
    EXPECT_EQ(e->LogLine(), String(c.line));
  }
}

TEST_F(HTTPServerObject, ErrorsAreAppendedOnceEach) {
  server_->AddHTTPError(TStavixErrorCategorie::EC_WebService_URL_Error, u"first", u"/a");
  server_->AddHTTPError(TStavixErrorCategorie::EC_WebService_System_Error, u"second\r\nline", u"/b");
  // No save is called here: each AddHTTPError has to bring its error into the file by itself.
  const std::string text = ReadText(dir_ / "HTTP-Server.log");
  // Two lines, each once, with CR LF; the second call did not write the first again.
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_NE(text.find("|1|first|/a\r\n"), std::string::npos);
  EXPECT_NE(text.find("|3|second line|/b\r\n"), std::string::npos);
  EXPECT_LT(text.find("first"), text.find("second"));
  EXPECT_EQ(server_->GetServerErrorStack()->HTTPServerErrors()->Count(), 2);
  // The line starts with the time stamp in its fixed form.
  EXPECT_TRUE(Ext_Str::IsValidDMYDateTime(FromUtf8(text.substr(0, 19)))) << text;
  EXPECT_EQ(text[19], ':');
}

// A log that cannot be written must change neither the answer to a request nor let memory grow.
// The test runs 5000 failing requests against a missing folder, then creates the folder and takes
// it away again to see the recovery and the next report.
TEST_F(HTTPServerObject, AnUnwritableLogKeepsRequestsTheirStatusAndTheStackBounded) {
  const fs::path missing = dir_ / "missing";
  server_->GetServerConfig()->SetLogFileFolder(FromUtf8(missing.string()));
  EXPECT_FALSE(server_->LogFileFolderOK());
  std::vector<String> told;
  HTTPServerHooks().ReportLogFailure = [&](const String& text) { told.push_back(text); };
  // Failing requests through the request manager, which reports to this server object.
  TSClass_HTTP_RequestManager* manager = server_->RequestManager();
  ASSERT_NE(manager, nullptr);
  TRequestWorkerContext context;
  context.WebSites = server_->GetServerConfig()->ConfigWebSites();
  // The aliasing constructor with an empty owner makes a shared pointer that owns nothing. The
  // server stays the property of server_ and is not deleted when the manager lets go of its
  // observer.
  manager->SetContext(context, std::shared_ptr<IRequestObserver>(std::shared_ptr<void>(), server_.get()));
  const int requests = 5000;
  int notFound = 0;
  for (int i = 0; i < requests; ++i) {
    TStavixHTTPRequest request;
    // No web site of this name is configured, which makes each request end with 404 and add one
    // error.
    request.SetTarget("/GetImage?WEBSITE=Nope&n=" + std::to_string(i));
    TStavixHTTPResponse response;
    manager->ManageRequest(request, response, TStavixHTTPRequestType::hrt_GetImage);
    // The comparison counts as 1 or 0.
    notFound += response.StatusCode == 404;
  }
  EXPECT_EQ(notFound, requests);  // never 500
  // The total goes on counting beyond the cap; the next check shows that the errors held in memory
  // do not.
  EXPECT_EQ(server_->ErrorsAdded(), uint64_t(requests));  // each request once
  EXPECT_EQ(server_->ErrorsInMemory(), TSClass_HTTP_ServerErrorStack::kMaxErrorsInMemory);
  // One report for 5000 failed writes: a failure that lasts is not told again with each error.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(u"HTTP-Server.log"), String::npos);
  // The failed writes must not have left the lock held. The probe takes it itself and so has to
  // give it back before the server is used again.
  EXPECT_TRUE(server_->HTTPServerLock().try_lock());
  server_->HTTPServerLock().unlock();
  // Statistics are neither written nor read.
  server_->SaveServerStatistics();
  // Saving statistics must not create the folder as a side effect.
  EXPECT_FALSE(fs::exists(missing));
  // The folder comes back: the held errors are written; a new failure is told again.
  fs::create_directories(missing);
  server_->AddHTTPError(TStavixErrorCategorie::EC_Unknown, u"back", u"/b");
  // One line more than the cap: the new error does not push out a held one before that has been
  // written.
  const std::string text = ReadText(missing / "HTTP-Server.log");
  // The errors held and the new one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), TSClass_HTTP_ServerErrorStack::kMaxErrorsInMemory + 1);
  EXPECT_NE(text.find("|0|back|/b\r\n"), std::string::npos);
  fs::remove_all(missing);
  server_->AddHTTPError(TStavixErrorCategorie::EC_Unknown, u"again", u"/c");
  // The successful write in between ended the first failure, so the next one is reported as new.
  EXPECT_EQ(told.size(), 2u);
  // The handler captures the local vector and is cleared here, because TearDown resets just the
  // critical error handler.
  HTTPServerHooks().ReportLogFailure = nullptr;
}

// The size is checked before a line is written: a log that has reached its limit is renamed,
// replacing the older file, and the line starts a new one. Lines of nearly equal length make it
// possible to say which error ends up in which file.
TEST_F(HTTPServerObject, TheLogIsRenamedAtItsSizeAndOneOlderFileKept) {
  // A source far over the field length is cut.
  const String longSource = u"/GetImage?x=" + String(5000, u'y');
  int written = 0;
  // The running number continues from call to call, so the messages are e0, e1, e2 and so on
  // through the whole test.
  auto add = [&](int n) {
    for (int i = 0; i < n; ++i, ++written)
      server_->AddHTTPError(TStavixErrorCategorie::EC_Unknown, u"e" + IntToStr(written), longSource);
  };
  const fs::path log = dir_ / "HTTP-Server.log", old = dir_ / "HTTP-Server.1.log";
  add(1);
  const std::string first = ReadText(log);
  const size_t lineSize = first.size();
  // The 5000 characters of the source are cut, which keeps the whole line below 2100 bytes; the
  // last characters are still those of the source.
  EXPECT_LT(lineSize, 2100u);
  EXPECT_NE(first.find("|e0|/GetImage?x=yyy"), std::string::npos);
  EXPECT_EQ(first.substr(first.size() - 4), "yy\r\n");
  THTTPRuntimeSettings settings;
  // The limit is derived from a real line and not from an assumed length, so it means exactly
  // three lines.
  settings.LogFileMaxSize = 3 * lineSize;
  server_->SetRuntimeSettings(settings);
  add(2);  // three lines: still below the size
  EXPECT_FALSE(fs::exists(old));
  add(1);  // the fourth line finds the log at its size and starts a new one
  ASSERT_TRUE(fs::exists(old));
  // The older file now holds e0 to e2 and the log e3.
  EXPECT_EQ(ReadText(old).find("|e3|"), std::string::npos);
  EXPECT_NE(ReadText(log).find("|e3|"), std::string::npos);
  // e4 and e5 fill the log, e6 renames it, and e9 renames it again. In the end the older file
  // holds e6 to e8 and the log e9 to e11.
  add(8);  // two more renames: the older file is replaced, never a second one
  EXPECT_NE(ReadText(log).find("|e11|"), std::string::npos);
  EXPECT_NE(ReadText(old).find("|e8|"), std::string::npos);
  EXPECT_EQ(ReadText(old).find("|e3|"), std::string::npos);
  int files = 0;
  // The older file also has the extension ".log", so both are counted and a further generation
  // would show.
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.path().extension() == ".log";
  EXPECT_EQ(files, 2);
  // As the check comes before the write, a file can pass the limit by one line. Here e10 and e11
  // are each a character longer than the line that was measured.
  EXPECT_LE(fs::file_size(log), settings.LogFileMaxSize + lineSize);
}

TEST_F(HTTPServerObject, AccessViolationIsLoggedBeforeTheCriticalHandlerRuns) {
  int calls = 0;
  // The checks run inside the handler, since only there can it be seen what has already happened
  // at the time of the call: the line is in the file and the lock is free.
  HTTPServerHooks().HandleCriticalError = [&] {
    ++calls;
    EXPECT_NE(ReadText(dir_ / "HTTP-Server.log").find("|5|boom|/x"), std::string::npos);
    EXPECT_TRUE(server_->HTTPServerLock().try_lock());  // called after the lock is released
    server_->HTTPServerLock().unlock();
  };
  server_->AddHTTPError(TStavixErrorCategorie::EC_WebService_URL_Error, u"plain", u"/y");
  // An ordinary category is logged without calling the handler.
  EXPECT_EQ(calls, 0);
  server_->AddHTTPError(TStavixErrorCategorie::EC_AccessViolation, u"boom", u"/x");
  EXPECT_EQ(calls, 1);
}

TEST_F(HTTPServerObject, SavedErrorsInMemoryAreCapped) {
  // Twelve more than the cap, so the oldest twelve have to leave memory while the log receives
  // every one.
  const int n = TSClass_HTTP_ServerErrorStack::kMaxErrorsInMemory + 12;
  for (int i = 0; i < n; ++i) server_->AddHTTPError(TStavixErrorCategorie::EC_Unknown, IntToStr(i), u"");
  auto* errors = server_->GetServerErrorStack()->HTTPServerErrors();
  EXPECT_EQ(errors->Count(), TSClass_HTTP_ServerErrorStack::kMaxErrorsInMemory);
  // The messages are the loop numbers, so the last one in memory must be n - 1.
  EXPECT_EQ(errors->Error(errors->Count() - 1)->EMessage(), IntToStr(n - 1));  // the newest stay
  const std::string text = ReadText(dir_ / "HTTP-Server.log");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), n);  // the log keeps all
}

TEST_F(HTTPServerObject, LogReadBack) {
  auto* stack = server_->GetServerErrorStack();
  // Adding to the stack directly allows fixed stamps. Unlike AddHTTPError, this needs the explicit
  // SaveToLogFile below to reach the file.
  stack->AddError(TStavixErrorCategorie::EC_LayoutEngine_Error, u"m|with bar", u"/src",
                  Stamp(2020, 12, 24, 8, 5, 9, 42));
  stack->AddError(TStavixErrorCategorie::EC_AccessViolation, u"av", u"", Stamp(2021, 1, 1, 0, 0, 0, 1));
  stack->SaveToLogFile(FromUtf8(dir_.string()));
  // The first line has no separators and is skipped. The second has four fields, though with an
  // unreadable stamp and an unknown category, and is kept.
  std::ofstream(dir_ / "HTTP-Server.log", std::ios::app) << "garbage line\r\n"
                                                          << "xx|9|odd|s\r\n";
  auto other = TS_Stavix::CreateRoot<TSClass_HTTP_ServerErrorStack>();
  // The answer is false because of the damage, yet the readable entries are loaded: two good ones
  // and the odd one make three.
  EXPECT_FALSE(other->LoadFromLog(FromUtf8(dir_.string())));
  auto* errors = other->HTTPServerErrors();
  ASSERT_EQ(errors->Count(), 3);
  // Equal lines show that the stamp survives the way through text with its milliseconds.
  EXPECT_EQ(errors->Error(0)->LogLine(), stack->HTTPServerErrors()->Error(0)->LogLine());
  EXPECT_EQ(errors->Error(0)->EMessage(), u"m|with bar");  // split where it was written
  EXPECT_EQ(errors->Error(0)->ESource(), u"/src");
  EXPECT_EQ(errors->Error(1)->ErrorType(), TStavixErrorCategorie::EC_AccessViolation);
  EXPECT_EQ(errors->Error(2)->ErrorType(), TStavixErrorCategorie::EC_Unknown);  // 9 is no category
  EXPECT_EQ(errors->Error(2)->EMessage(), u"odd");
  EXPECT_GT(other->LastChange(), 0);
  // Read lines count as saved: saving again writes nothing new.
  const std::string before = ReadText(dir_ / "HTTP-Server.log");
  // If loaded errors were taken for unsaved ones, each start of the server would double its log.
  other->SaveToLogFile(FromUtf8(dir_.string()));
  EXPECT_EQ(ReadText(dir_ / "HTTP-Server.log"), before);
}

TEST_F(HTTPServerObject, UsageSlotsFollowTheClock) {
  using namespace std::chrono;
  // The test moves this time by hand, so slots end exactly when wanted and nothing has to sleep.
  steady_clock::time_point now{};
  server_->SetStatisticsClock([&] { return now; });
  auto* info = server_->ServerInfo();
  auto countRequests = [&](int n) {
    // The counter None adds the request to the current usage slot without raising any of the named
    // counters.
    for (int i = 0; i < n; ++i) server_->CountRequest(THTTPStatisticCounter::None, false);
  };
  countRequests(3);
  now += seconds(4);
  // A slot lasts five seconds; after four the list has to be empty still.
  server_->StatisticsTick();  // the slot has not ended
  EXPECT_EQ(info->STATISTIC_LastUsage(), u"");
  now += seconds(1);
  server_->StatisticsTick();
  EXPECT_EQ(info->STATISTIC_LastUsage(), u"3");
  countRequests(2);
  now += seconds(5);
  server_->StatisticsTick();
  EXPECT_EQ(info->STATISTIC_LastUsage(), u"3,2");
  // A stalled main loop: three slots passed, the later two without requests.
  countRequests(1);
  // The clock goes from 10 s to 26 s, past the slot ends at 15, 20 and 25. The waiting request
  // belongs to the first of them, which gives 1,0,0.
  now += seconds(16);
  server_->StatisticsTick();
  EXPECT_EQ(info->STATISTIC_LastUsage(), u"3,2,1,0,0");
  // The slot boundary stays on the five-second grid (16 s left 1 s in the current slot).
  countRequests(7);
  // This brings the clock to 30 s, the next slot end. Had the grid been moved to the late tick at
  // 26 s, the slot would still be open and the 7 missing.
  now += seconds(4);
  server_->StatisticsTick();
  EXPECT_EQ(info->STATISTIC_LastUsage(), u"3,2,1,0,0,7");
  // After more than 20 slots only the last 20 are kept, the newest last.
  for (int i = 1; i <= 21; ++i) {
    // Each slot gets its own number of requests, 1 to 21, so the list shows which ones were
    // dropped: those before the slot with 2.
    countRequests(i);
    now += seconds(5);
    server_->StatisticsTick();
  }
  String expected;
  for (int i = 2; i <= 21; ++i) expected += (expected.empty() ? u"" : u",") + IntToStr(i);
  EXPECT_EQ(info->STATISTIC_LastUsage(), expected);
  // A very long stall leaves 20 empty slots.
  now += hours(1);
  server_->StatisticsTick();
  EXPECT_EQ(info->STATISTIC_LastUsage(), u"0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
}

TEST_F(HTTPServerObject, CountingAndTheStatisticsFileOnTheTick) {
  using namespace std::chrono;
  steady_clock::time_point now{};
  server_->SetStatisticsClock([&] { return now; });
  const fs::path stats = dir_ / "HTTP-Server.stats";
  server_->CountRequest(THTTPStatisticCounter::None, false);  // info page: slot only
  server_->StatisticsTick();
  // A request that raised no counter is no reason to write the file.
  EXPECT_FALSE(fs::exists(stats));
  EXPECT_EQ(server_->ServerInfo()->RequestCount(), 0u);
  server_->CountRequest(THTTPStatisticCounter::GetImage, true);
  server_->CountRequest(THTTPStatisticCounter::GetPrintFile, true);
  server_->CountRequest(THTTPStatisticCounter::GetPrintFile, true);
  EXPECT_EQ(server_->ServerInfo()->STATISTIC_GetImage(), 1u);
  EXPECT_EQ(server_->ServerInfo()->STATISTIC_GetPrintFile(), 2u);
  // The total is the sum of the counters, 1 + 2; the first request, counted as None, is not in it.
  EXPECT_EQ(server_->ServerInfo()->RequestCount(), 3u);
  // The clock has not moved, so the file is written because counters changed and not because a
  // slot ended.
  server_->StatisticsTick();
  EXPECT_NE(ReadText(stats).find("GetPrintFile=2"), std::string::npos);
  // With the file gone, a write that should not happen would be seen by the file coming back.
  fs::remove(stats);
  server_->StatisticsTick();  // nothing counted since the last write
  EXPECT_FALSE(fs::exists(stats));
}

TEST_F(HTTPServerObject, StatisticsFileRoundTrip) {
  const fs::path stats = dir_ / "HTTP-Server.stats";
  // The file exists before the server writes it. The old GetImage value has to be replaced, while
  // the foreign section and the unknown key must survive.
  std::ofstream(stats) << "[Other]\nKeep=1\n[Request]\nGetImage=77\nExtra=x\n";
  auto* info = server_->ServerInfo();
  // The last value is above 2147483647, so it would be damaged if the counter passed through a
  // signed 32-bit number.
  const uint32_t values[] = {1, 2, 3, 4, 5, 6, 7, 3000000000u};
  // The eight named counters have the consecutive enum values 3 to 10, in the same order as the
  // key names below.
  for (uint8_t i = 0; i < 8; ++i) info->SetCounter(THTTPStatisticCounter(3 + i), values[i]);
  server_->SaveServerStatistics();
  const std::string text = ReadText(stats);
  const char* keys[] = {"GetImage",        "GetImageTools", "GetPortalPage", "GetPortalFile",
                        "GetPortalReport", "GetPortalData", "ShowDocument",  "GetPrintFile"};
  size_t last = 0;
  for (int i = 0; i < 8; ++i) {
    // The equals sign belongs to the search, or "GetImage" would also match the start of
    // "GetImageTools".
    size_t at = text.find(std::string(keys[i]) + "=" + std::to_string(values[i]));
    ASSERT_NE(at, std::string::npos) << keys[i] << "\n" << text;
    if (i > 0) {
      EXPECT_GT(at, last) << "keys in order";
    }
    last = at;
  }
  EXPECT_NE(text.find("Keep=1"), std::string::npos);
  EXPECT_NE(text.find("Extra=x"), std::string::npos);

  // A second server pointed at the same folder has the file as its only source for these numbers.
  auto loaded = TS_Stavix::CreateRoot<TSClass_HTTP_Server>();
  loaded->GetServerConfig()->SetLogFileFolder(FromUtf8(dir_.string()));
  loaded->LoadServerStatistics();
  for (uint8_t i = 0; i < 8; ++i)
    EXPECT_EQ(loaded->ServerInfo()->Counter(THTTPStatisticCounter(3 + i)), values[i]) << keys[i];

  // Malformed and missing values read as 0.
  std::ofstream(stats) << "[Request]\nGetImage=abc\nGetImageTools=-4\nGetPortalPage=99999999999\nShowDocument=12\n";
  // Loads over the numbers read before. GetPortalFile held 4 and has no line any more, so its 0
  // shows that a load replaces old values and does not merge. 99999999999 does not fit into 32
  // bits and reads as 0 instead of wrapping or being capped.
  loaded->LoadServerStatistics();
  EXPECT_EQ(loaded->ServerInfo()->STATISTIC_GetImage(), 0u);
  EXPECT_EQ(loaded->ServerInfo()->STATISTIC_GetImageTools(), 0u);
  EXPECT_EQ(loaded->ServerInfo()->STATISTIC_GetPortalPage(), 0u);
  EXPECT_EQ(loaded->ServerInfo()->STATISTIC_GetPortalFile(), 0u);
  EXPECT_EQ(loaded->ServerInfo()->STATISTIC_ShowDocument(), 12u);
}

TEST_F(HTTPServerObject, PortIsTheConfiguredOne) {
  auto* config = server_->GetServerConfig();
  EXPECT_EQ(config->Port(), 8080);  // default
  struct Case {
    uint32_t stored;
    int32_t port;
  } cases[] = {{9999, 9999}, {1, 1}, {65535, 65535}, {0, 8080}, {70000, 8080}};
  // Numbers from 1 to 65535 are taken as they are; 0 and 70000 lie outside and make Port answer
  // the default 8080.
  for (const auto& c : cases) {
    config->SetPort(c.stored);
    EXPECT_EQ(config->Port(), c.port) << c.stored;
  }
  config->SetPort(8181);
  TStavixStream s;
  config->SaveStavixClassToStream(s);
  // Writing leaves the position at the end, so the stream has to be rewound before it is read.
  s.SetPosition(0);
  auto other = TS_Stavix::CreateRoot<TSClass_HTTP_ServerConfig>();
  other->LoadStavixClassFromStream(s);
  EXPECT_EQ(other->Port(), 8181);
}

TEST_F(HTTPServerObject, StoredFormRoundTrip) {
  auto* config = server_->GetServerConfig();
  EXPECT_EQ(config->MainPageTitle(), u"Stavix Server");
  config->SetBaseURL(u"http://example.test/");
  config->SetMainPageTitle(u"Portal");
  // The collection returns its new member under a more general type; the cast fits because the
  // class information passed in is that of the same class.
  static_cast<TSClass_StavixConfigWebSite*>(
      config->ConfigWebSites()->AddClassToCollection(TSClass_StavixConfigWebSite::StaticClassInfo()))
      ->SetName(u"Demo");
  server_->AddHTTPError(TStavixErrorCategorie::EC_WebService_Config_Error, u"cfg", u"/z");
  EXPECT_NE(server_->GetRequestManager(), nullptr);
  EXPECT_NE(server_->GetHTMLBuilder(), nullptr);

  TMemoryStream ms;
  server_->SaveStavixClassToStream(ms);
  ms.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_HTTP_Server>();
  loaded->LoadStavixClassFromStream(ms);
  EXPECT_EQ(loaded->GetServerConfig()->BaseURL(), u"http://example.test/");
  EXPECT_EQ(loaded->GetServerConfig()->MainPageTitle(), u"Portal");
  // The folder comes back as it was set, without an added delimiter.
  EXPECT_EQ(loaded->GetServerConfig()->LogFileFolder(), FromUtf8(dir_.string()));
  EXPECT_EQ(loaded->GetServerConfig()->ConfigWebSites()->Site(0)->Name(), u"Demo");
  auto* errors = loaded->GetServerErrorStack()->HTTPServerErrors();
  ASSERT_EQ(errors->Count(), 1);
  EXPECT_EQ(errors->Error(0)->EMessage(), u"cfg");
  EXPECT_EQ(errors->Error(0)->ErrorType(), TStavixErrorCategorie::EC_WebService_Config_Error);
  // The server information is run-time only: the loaded object starts at zero.
  EXPECT_EQ(loaded->ServerInfo()->RequestCount(), 0u);
  // The class names shown to the user come from the message tables, which must be loaded before
  // the comparison with GetMessage means anything.
  EnsureMessageTablesLoaded();
  EXPECT_EQ(loaded->GetUserClassName(), GetMessage(10033));
  EXPECT_EQ(loaded->GetServerConfig()->GetUserClassName(), GetMessage(1545));
}

TEST_F(HTTPServerObject, ServerInfoCopyAndStream) {
  auto* info = server_->ServerInfo();
  info->Inc_GetPortalPage();
  info->Inc_GetPortalPage();
  info->Inc_ShowDocument();
  server_->SetLastSQLLog(u"SELECT 1");
  // The copy is a snapshot. The counter raised after it makes the live object 3 and the copy 2,
  // which would be equal if both shared their data.
  auto copy = server_->CopyServerInfo();
  info->Inc_GetPortalPage();  // the copy does not follow
  EXPECT_EQ(copy->STATISTIC_GetPortalPage(), 2u);
  EXPECT_EQ(copy->LastSQLLog(), u"SELECT 1");
  TMemoryStream ms;
  copy->SaveStavixClassToStream(ms);
  ms.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_HTTP_ServerInfo>();
  back->LoadStavixClassFromStream(ms);
  EXPECT_EQ(back->STATISTIC_GetPortalPage(), 2u);
  EXPECT_EQ(back->STATISTIC_ShowDocument(), 1u);
  // The total after loading is again the sum, 2 + 1, and agrees with the copy and not with the
  // live object, which stands at 4.
  EXPECT_EQ(back->RequestCount(), 3u);
  EXPECT_EQ(back->LastSQLLog(), u"SELECT 1");
}

}  // namespace
