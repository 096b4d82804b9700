// The call of a report plug-in against a test plug-in program: the input
// text it receives, the report it answers, the Null result, its failures
// (an error, a hang, an over-long answer, a program that cannot start, an
// answer that is no report), and where the database password goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "TestElementGroup.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "projectstore/PJO_Database.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTemplate.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportParams.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_ReportPluginCall.h"
#include "reports/TS_ReportPlugins.h"
#include "reports/TS_Reports.h"
#include "reports/TS_SReport.h"

using namespace stavix;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Tests search for this text byte by byte in recorded files, captured output and the recorded
// environment, so it must stay distinctive enough that a hit elsewhere cannot be chance.
const char kPassword[] = "Pw-7f3k!secret";

// A file that cannot be opened gives an empty string, because the iterators of a failed stream
// meet at once. Comparisons then fail normally instead of throwing, and the process check in the
// failure test relies on this for a vanished /proc entry.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own folder with the answer files, a configuration and a record folder, which
// the plug-in program learns through an environment variable. Tests call the plug-in through Call
// and then read what it recorded. data_ and error_ are shared by successive calls within a test,
// so a test that changes them affects its later calls.
class ReportPluginCall : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddReportClasses();
    // Process id and test name together keep test processes running at the same time out of each
    // other's folders. The removal that follows clears leftovers of an earlier run that had the
    // same id.
    dir_ = fs::temp_directory_path() / ("stavix_plugin_call_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "record");
    fs::create_directories(dir_ / "plugins");
    // The link exists only below this folder, so the entry with the relative server path can start
    // only if the path is resolved against the configuration file's folder and not the working
    // directory.
    fs::create_symlink(STAVIX_TEST_REPORT_PLUGIN, dir_ / "plugins" / "relative-plugin");
    ::setenv("STAVIX_TEST_PLUGIN_RECORD", (dir_ / "record").c_str(), 1);

    // The answer of the plug-in "Report": two lines, one cell with a design of its own.
    auto answer = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
    // The stored width of 500 sits on the first cell only. The plain cells beside and below it
    // give the content check ordinary text to read.
    TSClass_SReportLine* head = answer->Lines()->AddLine();
    head->Cells()->AddDesignCell(500, u"Sample");
    head->Cells()->AddCell()->SetCellText(u"pH");
    TSClass_SReportLine* row = answer->Lines()->AddLine();
    row->Cells()->AddCell()->SetCellText(u"W01-1");
    row->Cells()->AddCell()->SetCellText(u"7.1");
    answerXml_ = answer->SaveToClassXMLString();
    std::ofstream(dir_ / "answer.xml", std::ios::binary) << ToUtf8(answerXml_);
    // The text breaks off inside a tag, so the plug-in delivers it without trouble and the failure
    // arises only when the answer is read as a report.
    std::ofstream(dir_ / "broken.xml", std::ios::binary) << "<?xml version=\"1.0\"?><TSClass_GraphicDrawReport><";

    const std::string program = STAVIX_TEST_REPORT_PLUGIN;
    // The same program serves almost every entry; the Module value reaches it in the input and
    // selects its behaviour. Lookups go by Name, not by section heading: section [Missing] is
    // named Absent, so asking for "Missing" finds nothing. Only Standalone may run without data.
    const std::string ini =
        "[ReportPlugins]\n1=Rep\n2=Null\n3=Err\n4=Hang\n5=Big\n6=Alone\n7=Missing\n8=Broken\n9=Relative\n"
        "[Rep]\nName=Report\nServer=" + program + "\nModule=report:" + (dir_ / "answer.xml").string() + "\n"
        "[Null]\nName=NullPlugin\nServer=" + program + "\nModule=null\n"
        "[Err]\nName=Failing\nServer=" + program + "\nModule=error\n"
        "[Hang]\nName=Hanging\nServer=" + program + "\nModule=hang\n"
        "[Big]\nName=Talkative\nServer=" + program + "\nModule=big\n"
        "[Alone]\nName=Standalone\nServer=" + program + "\nModule=null\nExecuteWithoutData=True\n"
        "[Missing]\nName=Absent\nServer=/nonexistent/stavix-plugin\n"
        "[Broken]\nName=Broken\nServer=" + program + "\nModule=report:" + (dir_ / "broken.xml").string() + "\n"
        "[Relative]\nName=Relative\nServer=plugins/relative-plugin\nModule=null\n";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the list reads it.
    std::ofstream(dir_ / "STAVIX.INI") << ini;
    plugins_ = TS_Stavix::CreateRoot<TSClass_ReportPlugins>();
    plugins_->ReadFromConfig(FromUtf8((dir_ / "STAVIX.INI").string()));
    // A fatal failure here skips the test body, so no test runs against a partly read list.
    // TearDown still runs.
    ASSERT_EQ(plugins_->PluginCount(), 9);

    db_ = std::make_unique<TPJO_Database>(TSDO_DataBaseType::REM_DataBase, u"DB1");
    db_->SetUserName(u"ana");
    db_->SetPassword(FromUtf8(kPassword));
    // data_ holds a plain pointer; db_ keeps the ownership and must outlive every call.
    data_.Database = db_.get();
    data_.ObjectIDs = {u"P000010001", u"P000010002"};
  }
  // The process-wide plug-in list, the solution hook and the environment variable outlive the
  // fixture. Resetting them here, not in the tests, covers a test that stops early at an ASSERT.
  void TearDown() override {
    ::unsetenv("STAVIX_TEST_PLUGIN_RECORD");
    FreeReportPlugins();
    PJO_RightsServices().ActiveSolution = nullptr;
    fs::remove_all(dir_);
  }

  // Looks the name up in the fixture's own list, not the process-wide one, and leaves the outcome
  // text in error_.
  StavixPtr<TSClass_GraphicDrawReport> Call(const String& name, const TReportPluginLimits& limits = {}) {
    return CreatePluginReport(plugins_.get(), name, data_, error_, limits);
  }
  std::string Recorded(const char* file) const { return ReadText(dir_ / "record" / file); }
  // The recorded input is the proof that the program ran. Calls do not clear it, so a false result
  // is telling only before the first call that starts the program.
  bool Called() const { return fs::exists(dir_ / "record" / "input.txt"); }
  // The database part of the input as the database writes it.
  std::string ParamsPart(const char* module) const {
    // The names repeat what SetUp gives the database. Without a database the input keeps just the
    // heading and the Module line, so this text does not apply there.
    return "[Params]\r\nDatabase=DB1\r\nUsername=ana\r\nPassword=" + std::string(kPassword) + "\r\nOwner=" +
           ToUtf8(db_->DBOwner()) + "\r\nModule=" + module + "\r\n";
  }
  // The start of the error for a configured plug-in whose call failed; the cause follows the two
  // line breaks. An unknown name gives message 3548 alone, without the colon.
  String Failure(const char16_t* plugin) const { return GetMessageFmt(3548, {Variant(String(plugin))}) + u":\r\n\r\n"; }
  void ExpectNoPassword(const String& text) const {
    EXPECT_EQ(ToUtf8(text).find(kPassword), std::string::npos) << ToUtf8(text);
  }

  fs::path dir_;
  String answerXml_;
  StavixPtr<TSClass_ReportPlugins> plugins_;
  std::unique_ptr<TPJO_Database> db_;
  TReportPluginCallData data_;
  // Starts filled so that an empty text after a call proves the call cleared it.
  String error_ = u"left from an earlier call";
};

TEST_F(ReportPluginCall, TheReportAnsweredIsReadKeepingItsCellDesigns) {
  // The report's plug-in name is found in another letter case.
  auto report = Call(u"REPORT");
  ASSERT_NE(report, nullptr) << ToUtf8(error_);
  EXPECT_TRUE(error_.empty());
  std::vector<String> lines;
  // The cells of a line are joined by the separator, so the first line reads "Sample;pH".
  report->GetContentSeparated(lines, u';', false);
  EXPECT_EQ(lines, (std::vector<String>{u"Sample;pH", u"W01-1;7.1"}));
  const TSClass_GraphicCellDesign* design = report->GetCell(0, 0)->CellDesign();
  ASSERT_NE(design, nullptr);
  EXPECT_EQ(design->CellWide(), 500);
  // The flag of a plug-in load ends with the load: the same XML read
  // otherwise makes cells without the stored design.
  EXPECT_FALSE(IsReadingPluginReport());
  auto plain = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  plain->LoadFromClassXMLString(answerXml_);
  EXPECT_EQ(plain->GetCell(0, 0)->CellDesign(), nullptr);

  // The program got the method name as its only argument.
  EXPECT_EQ(Recorded("args.txt"), std::string(STAVIX_TEST_REPORT_PLUGIN) + "\nStavixGetGraphicReport\n");
}

TEST_F(ReportPluginCall, TheInputTextIsExact) {
  auto templateQuery = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  // Only a query of this type adds a [Query] part; the user-SQL query below is passed in to show
  // that it adds none.
  templateQuery->SetQueryType(TSQ_SingleQueryType::sqsqt_UserTemplate);
  // A clause written over two lines goes as one line.
  templateQuery->TemplateDef()->Join()->SetJoinText(u"LOCREG L\r\nJOIN SAMPLES S ON S.ID = L.ID");
  auto otherQuery = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  otherQuery->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);

  std::vector<String> clauses;
  // The expected part is built from the clauses the query itself supplies. The fixed FROM and
  // SELECT checks below keep that from merely agreeing with a wrong clause list.
  templateQuery->GetTemplateSQLParams(*db_, clauses);
  ASSERT_EQ(clauses.size(), 4u);
  std::string queryPart = "\r\n[Query]\r\n";
  for (String clause : clauses) {
    // Characters are replaced one for one, so the line break in the join text becomes two spaces:
    // "LOCREG L  JOIN".
    for (char16_t& c : clause)
      if (c == u'\r' || c == u'\n') c = u' ';
    queryPart += ToUtf8(clause) + "\r\n";
  }
  EXPECT_NE(queryPart.find("\r\nFROM=LOCREG L  JOIN SAMPLES S ON S.ID = L.ID\r\n"), std::string::npos) << queryPart;
  // The blank line, the heading and its line end take 2 + 7 + 2 = 11 characters, so SELECT must be
  // the first clause.
  EXPECT_EQ(queryPart.find("SELECT="), 11u);

  struct Case {
    const char* Name;
    bool WithDatabase;
    std::vector<String> ObjectIDs;
    TSClass_SQSingleQuery* Query;
    bool Solution;
    std::string Expected;
  };
  const std::string objects = "\r\n[Objects]\r\nP000010001\r\nP000010002\r\n";
  // Without a database neither objects nor query are written, even when both are supplied. With
  // one, the [Objects] heading appears even for an empty list. The solution lines belong to
  // [Params] and follow Module directly.
  const std::vector<Case> cases = {
      {"objects, no query", true, {u"P000010001", u"P000010002"}, nullptr, false, ParamsPart("null") + objects},
      {"a query that is no user template", true, {u"P000010001", u"P000010002"}, otherQuery.get(), false,
       ParamsPart("null") + objects},
      {"a user-template query", true, {u"P000010001", u"P000010002"}, templateQuery.get(), false,
       ParamsPart("null") + objects + queryPart},
      {"a group without objects", true, {}, nullptr, false, ParamsPart("null") + "\r\n[Objects]\r\n"},
      {"a solution package", true, {u"P000010001"}, nullptr, true,
       ParamsPart("null") + "SolutionName=Wells\r\nSolutionVersion=2.4\r\n\r\n[Objects]\r\nP000010001\r\n"},
      {"without a database", false, {u"P000010001"}, templateQuery.get(), false, "[Params]\r\nModule=null\r\n"},
      {"without a database, a solution package", false, {}, nullptr, true,
       "[Params]\r\nModule=null\r\nSolutionName=Wells\r\nSolutionVersion=2.4\r\n"},
  };
  for (const Case& c : cases) {
    // Removes the previous case's input, so a call that starts nothing cannot pass on old text.
    fs::remove(dir_ / "record" / "input.txt");
    PJO_RightsServices().ActiveSolution = nullptr;
    // The hook is set only for solution cases; the reset just before keeps it from leaking into
    // the next case.
    if (c.Solution)
      PJO_RightsServices().ActiveSolution = [](String& name, String& version) {
        name = u"Wells";
        version = u"2.4";
        return true;
      };
    data_.Database = c.WithDatabase ? db_.get() : nullptr;
    data_.ObjectIDs = c.ObjectIDs;
    data_.SourceQuery = c.Query;
    // Standalone is used because it runs with and without a database. Its Null result means no
    // report and no error, leaving the input as the thing under test.
    EXPECT_EQ(Call(u"Standalone"), nullptr) << c.Name;
    EXPECT_TRUE(error_.empty()) << c.Name << ": " << ToUtf8(error_);
    EXPECT_EQ(Recorded("input.txt"), c.Expected) << c.Name;
  }
}

TEST_F(ReportPluginCall, ANullResultGivesNoReportAndNoError) {
  EXPECT_EQ(Call(u"NullPlugin"), nullptr);
  EXPECT_TRUE(error_.empty());
  // A Null answer and a call that never happened look the same to the caller; the recorded input
  // tells them apart.
  EXPECT_TRUE(Called());
  // A relative program path starts in the configuration file's folder.
  error_ = u"old";
  EXPECT_EQ(Call(u"relative"), nullptr);
  EXPECT_TRUE(error_.empty()) << ToUtf8(error_);
}

TEST_F(ReportPluginCall, NoCallWithoutAConfiguredPluginOrWithoutData) {
  // An empty name is not an error, whereas an unknown one below is.
  EXPECT_EQ(Call(u""), nullptr);
  EXPECT_TRUE(error_.empty());

  EXPECT_EQ(Call(u"Unknown"), nullptr);
  EXPECT_EQ(error_, GetMessageFmt(3548, {Variant(String(u"Unknown"))}));

  // Without a database only a plug-in that runs without data is called.
  data_.Database = nullptr;
  // Refusing to run for lack of a database is silent: no report, no message, and no program
  // started.
  EXPECT_EQ(Call(u"NullPlugin"), nullptr);
  EXPECT_TRUE(error_.empty());
  EXPECT_FALSE(Called());
  EXPECT_EQ(Call(u"Standalone"), nullptr);
  EXPECT_TRUE(Called());

  // The process-wide list is empty before start-up: nothing runs.
  EXPECT_EQ(CreatePluginReport(nullptr, u"Report", data_, error_), nullptr);
  EXPECT_EQ(error_, GetMessageFmt(3548, {Variant(String(u"Report"))}));
}

TEST_F(ReportPluginCall, FailuresGiveTheMessageWithThePluginNameAndTheError) {
  struct Case {
    const char16_t* Name;
    const char16_t* Plugin;  // the configured name
    String Error;             // what follows the two line breaks
  };
  TReportPluginLimits limits;
  // The limit of 1.5 seconds appears as 2 in message 61564 below, so the figure shown is in whole
  // seconds and is not cut down to 1.
  limits.TimeOut = 1500ms;
  limits.OutputCap = 100000;
  // Some names are asked for in another letter case, yet the message must carry the configured
  // spelling: "failing" is reported as "Failing". The first case also expects the password masked
  // as ***** inside the plug-in's own error text. The last takes its wording from the system, so
  // it does not depend on the platform's language.
  const std::vector<Case> cases = {
      {u"failing", u"Failing",
       GetMessageFmt(61562, {Variant(int32_t(3))}) + u"\r\nThe test plug-in failed for the password *****."},
      {u"Hanging", u"Hanging", GetMessageFmt(61564, {Variant(int32_t(2))})},
      {u"Talkative", u"Talkative", GetMessageFmt(61565, {Variant(int64_t(100000))})},
      {u"Absent", u"Absent",
       GetMessageFmt(61561, {Variant(FromUtf8(std::error_code(ENOENT, std::generic_category()).message()))})},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Call(c.Name, limits), nullptr) << ToUtf8(c.Name);
    // A wide margin over the 1.5 second limit, so a slow machine passes but a call that waits for
    // the hanging program does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error_, Failure(c.Plugin) + c.Error) << ToUtf8(error_);
    ExpectNoPassword(error_);
    EXPECT_EQ(printed.find(kPassword), std::string::npos);
  }
  // The hanging plug-in's own child went with it.
  const pid_t grandchild = pid_t(std::atol(Recorded("hang.pid").c_str()));
  ASSERT_GT(grandchild, 0);
  bool running = true;
  // A killed process may take a moment to disappear, so this polls up to 200 times 10 ms, about
  // two seconds.
  for (int i = 0; i < 200 && running; ++i) {
    const std::string stat = ReadText("/proc/" + std::to_string(grandchild) + "/stat");
    // The process name stands in parentheses and may itself contain some, so the last one is
    // sought; the state letter is two places on. In "4242 (sh) Z" the parenthesis is at 8 and the
    // state at 10. A zombie counts as ended, as does a missing file, whose empty text has no
    // parenthesis.
    const size_t paren = stat.rfind(')');
    running = paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
    if (running) std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(running);
}

TEST_F(ReportPluginCall, AnAnswerThatIsNoReportIsAnErrorAndLeavesNoFlag) {
  EXPECT_EQ(Call(u"Broken"), nullptr);
  ASSERT_EQ(error_.substr(0, Failure(u"Broken").size()), Failure(u"Broken"));
  // The reader's own wording is not pinned; it is enough that some cause follows the prefix.
  EXPECT_GT(error_.size(), Failure(u"Broken").size());
  // The flag must also fall when the load fails, or later ordinary loads would keep stored cell
  // designs.
  EXPECT_FALSE(IsReadingPluginReport());
}

TEST_F(ReportPluginCall, ThePasswordGoesOnlyToTheStandardInput) {
  ::setenv("STAVIX_PLUGIN_TEST_MARK", "present", 1);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Call(u"NullPlugin"), nullptr);
  const std::string printed = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
  ::unsetenv("STAVIX_PLUGIN_TEST_MARK");
  // First shows that the password did reach the program; without this the absence checks below
  // would prove nothing.
  EXPECT_NE(Recorded("input.txt").find(std::string("\r\nPassword=") + kPassword + "\r\n"), std::string::npos);
  EXPECT_EQ(Recorded("args.txt").find(kPassword), std::string::npos);
  const std::string env = Recorded("env.txt");
  EXPECT_NE(env.find("STAVIX_PLUGIN_TEST_MARK=present"), std::string::npos);  // the environment was recorded
  EXPECT_EQ(env.find(kPassword), std::string::npos);
  EXPECT_EQ(printed.find(kPassword), std::string::npos);
  // No temporary file holds it: the input went through a pipe.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    // A file that vanished meanwhile reports the largest possible size on error, so it is skipped
    // like those over 1 MiB.
    if (!entry.is_regular_file(ec) || entry.file_size(ec) > (1u << 20)) continue;
    EXPECT_EQ(ReadText(entry.path()).find(kPassword), std::string::npos) << entry.path();
  }
  // The loop above does not descend into folders, so the test's own is searched here. The record
  // folder is left out because its input copy rightly holds the password.
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    if (!entry.is_regular_file() || entry.path().parent_path() == dir_ / "record") continue;
    EXPECT_EQ(ReadText(entry.path()).find(kPassword), std::string::npos) << entry.path();
  }
}

// A group whose frame holds a database, two objects and a source query.
class PluginTestGroup : public TestElementGroup {
  STAVIX_CLASS(PluginTestGroup, TestElementGroup)

 public:
  TPJO_Database* GetGroupDataBase() override { return Database; }
  // Appends and leaves entries already in the caller's list alone.
  void GetGroupObjectIDs(std::vector<String>& items) override { items.insert(items.end(), IDs.begin(), IDs.end()); }
  // Hands out the same query whatever the name, and keeps the name so the test can check which
  // source was asked for.
  TSClass_SQSingleQuery* GetGroupSourceQuery(const String& sourceName) override {
    AskedSource = sourceName;
    return Query;
  }
  // The test owns the database and the query; both must outlive the group's use of them.
  TPJO_Database* Database = nullptr;
  std::vector<String> IDs;
  TSClass_SQSingleQuery* Query = nullptr;
  String AskedSource;
};
STAVIX_IMPLEMENT_CLASS(PluginTestGroup, TestElementGroup)

TEST_F(ReportPluginCall, TheElementCallTakesItsGroupsDataAndTheProcessWideList) {
  // The overload that takes an element searches the process-wide list, so the fixture's own
  // plugins_ plays no part here.
  LoadReportPlugins(FromUtf8((dir_ / "STAVIX.INI").string()));
  auto group = TS_Stavix::CreateRoot<PluginTestGroup>();
  group->Database = db_.get();
  group->IDs = {u"P000010003"};
  auto query = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  query->SetQueryType(TSQ_SingleQueryType::sqsqt_UserTemplate);
  group->Query = query.get();
  auto element = TS_Stavix::CreateRuntime<TSClass_GraphicElementar>(group.get());
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  report->SetReportType(grfrp_plugin);
  report->SetPluginName(u"standalone");
  report->ReportDataSource()->SetDataSource(u"Samples");

  EXPECT_EQ(CreatePluginReport(*element, *report, error_), nullptr);
  EXPECT_TRUE(error_.empty()) << ToUtf8(error_);
  EXPECT_EQ(group->AskedSource, u"Samples");
  const std::string input = Recorded("input.txt");
  EXPECT_EQ(input.substr(0, ParamsPart("null").size()), ParamsPart("null"));
  // Database, objects and query all come from the group: one object line, a blank line, then the
  // query part.
  EXPECT_NE(input.find("\r\n[Objects]\r\nP000010003\r\n\r\n[Query]\r\nSELECT="), std::string::npos) << input;

  report->SetPluginName(u"Report");
  EXPECT_NE(CreatePluginReport(*element, *report, error_), nullptr) << ToUtf8(error_);
  FreeReportPlugins();
  // The same report worked a moment ago; once the list is freed its name counts as unknown, so the
  // list is consulted at each call.
  EXPECT_EQ(CreatePluginReport(*element, *report, error_), nullptr);
  EXPECT_EQ(error_, GetMessageFmt(3548, {Variant(String(u"Report"))}));
}

TEST_F(ReportPluginCall, TheReportElementCallsThePluginItsReportNames) {
  LoadReportPlugins(FromUtf8((dir_ / "STAVIX.INI").string()));
  auto group = TS_Stavix::CreateRoot<PluginTestGroup>();
  group->Database = db_.get();
  group->IDs = {u"P000010003"};
  auto element = TS_Stavix::CreateRuntime<TSClass_DrawReport>(group.get());
  TSClass_Report* report = element->GetReport();
  ASSERT_NE(report, nullptr);
  report->SetReportType(grfrp_plugin);

  struct Case {
    const char16_t* plugin;
    bool report;        // a rendered report comes back
    bool errorMessage;  // LastPluginError holds message 3548 with the name
  };
  const Case cases[] = {
      {u"REPORT", true, false},  // the name is found whatever its letter case
      {u"", false, false},       // no plug-in named: no call, no error
      {u"Missing", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.plugin));
    // Old text is put back before each case, so the two cases expecting none show that the call
    // clears it.
    element->LastPluginError = u"earlier error";
    report->SetPluginName(c.plugin);
    StavixPtr<TSClass_GraphicDrawReport> drawn = element->CreatePluginReport();
    EXPECT_EQ(drawn != nullptr, c.report) << ToUtf8(element->LastPluginError);
    EXPECT_EQ(element->LastPluginError,
              c.errorMessage ? GetMessageFmt(3548, {Variant(String(c.plugin))}) : String());
  }
  // Only the first case starts the program, so this is still its input.
  const std::string input = Recorded("input.txt");
  EXPECT_NE(input.find("\r\n[Objects]\r\nP000010003\r\n"), std::string::npos) << input;
  FreeReportPlugins();
}

TEST(ReportParams, HoldsTheReportDefinition) {
  // This test does not use the fixture, so it must load the message tables and register the
  // classes itself before creating objects.
  EnsureMessageTablesLoaded();
  RegisterAllClassTables();
  AddReportClasses();
  EXPECT_EQ(&RequireStavixClass(251), &TSClass_ReportParams::StaticClassInfo());
  auto params = TS_Stavix::CreateRoot<TSClass_ReportParams>();
  ASSERT_NE(params->GetReport(), nullptr);
  EXPECT_EQ(params->GetUserClassName(), GetMessage(2494));
  EXPECT_EQ(params->GetClassImageIndex(), 33);
  EXPECT_EQ(params->GetClassChangeMsg(), 203);
  params->GetReport()->SetReportType(grfrp_plugin);
  params->GetReport()->SetPluginName(u"Report");
  params->LoadSgnSymTabs(String());
  auto copy = TS_Stavix::CreateRoot<TSClass_ReportParams>();
  // A round trip through XML into a fresh object: report type and plug-in name can only have come
  // from the saved text.
  copy->LoadFromClassXMLString(params->SaveToClassXMLString());
  ASSERT_NE(copy->GetReport(), nullptr);
  EXPECT_TRUE(copy->GetReport()->IsReportPlugin());
  EXPECT_EQ(copy->GetReport()->PluginName(), u"Report");
}

}  // namespace
