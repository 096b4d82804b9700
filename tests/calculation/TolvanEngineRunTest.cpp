// Runs of the engine stand-in: the argument vector it gets, its standard
// input and descriptors, the messages and numbered results read back, the
// cancel and the time-out that kill it, and the private run folder that is
// gone afterwards in every case.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "calculation/TS_TolvanEngineXML.h"
#include "calculation/TS_TolvanExecute.h"
#include "core/EStavixError.h"
#include "core/StavixTypes.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// A file that does not exist gives an empty string and no exception, so a record the engine did
// not write shows up as a failed comparison.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The newline at the end of the last line adds no empty entry, so an argument vector recorded as
// two lines gives exactly two strings.
std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A folder of the test: the parent of the run folders and the record folder.
class TolvanEngineRun : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes that run at the same time apart, and
  // remove_all clears what an earlier process with the same id may have left.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tolvan-run-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "runs");
    fs::create_directories(root_ / "record");
    for (const char* v : kVariables) ::unsetenv(v);
    ::setenv("record", (root_ / "record").c_str(), 1);
    options_.TemporaryFolder = (root_ / "runs").string();
    options_.TimeOut = std::chrono::seconds(20);
  }
  void TearDown() override {
    for (const char* v : kVariables) ::unsetenv(v);
    fs::remove_all(root_);
  }
  // The values come back later: "Run A" is part of the expected execution message, and the
  // valueGUID is what the result reader must find in the numbered result documents.
  static TTolvanXmlOut Input() {
    TTolvanXmlOut doc(u"AnalysisInputData");
    doc.Set(u"version", u"1.0");
    TTolvanXmlOut& gen = doc.Add(u"AnalysisGenerator");
    gen.Set(u"name", u"Run A");
    gen.Add(u"parameter")
        .Set(u"name", u"analysisType")
        .Set(u"type", u"enum")
        .Set(u"value", u"Settlement")
        .Set(u"valueGUID", u"{11111111-2222-3333-4444-555555555555}");
    doc.Add(u"GroundmassModelGenerators")
        .Add(u"GroundmassModelGenerator")
        .Set(u"name", u"GM 1")
        .Set(u"guid", u"{AAAAAAAA-0000-0000-0000-000000000001}");
    doc.Add(u"ActionGenerators");
    return doc;
  }
  // is_empty throws if "runs" itself is missing, so this also requires that a run removes its own
  // folder and leaves the parent in place.
  bool RunFoldersEmpty() const { return fs::is_empty(root_ / "runs"); }

  static constexpr const char* kVariables[] = {"results", "errors", "warnings", "gap", "no-type", "sleep", "exit",
                                               "no-output", "record"};
  fs::path root_;
  TTolvanRunOptions options_;
};

TEST_F(TolvanEngineRun, Scenarios) {
  // With an error code set, the run must throw it, and the end state and counts of the row are not
  // compared. The records are errors plus warnings, such as 2 + 3 = 5.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;
    int cancelAfterMs;  // -1: never
    std::optional<uint16_t> error;
    TTolvanEngineEnd end;
    int results, errors, warnings, records;
  } cases[] = {
      {"one result", {}, -1, {}, TTolvanEngineEnd::Finished, 1, 0, 0, 0},
      {"three results", {{"results", "3"}}, -1, {}, TTolvanEngineEnd::Finished, 3, 0, 0, 0},
      {"gap after two", {{"gap", "1"}}, -1, {}, TTolvanEngineEnd::Finished, 2, 0, 0, 0},
      {"errors and warnings", {{"errors", "2"}, {"warnings", "3"}}, -1, {}, TTolvanEngineEnd::Finished, 1, 2, 3, 5},
      {"no type", {{"no-type", "1"}}, -1, {}, TTolvanEngineEnd::Finished, 1, 0, 0, 0},
      {"cancelled while it sleeps", {{"sleep", "30"}}, 300, {}, TTolvanEngineEnd::Cancelled, 0, 0, 0, 0},
      // a crashed engine leaves the empty output file: it cannot be read
      {"non-zero exit", {{"exit", "3"}}, -1, 1632, TTolvanEngineEnd::Finished, 0, 0, 0, 0},
      // an engine that removed its output file: the file does not exist
      {"output removed", {{"no-output", "1"}}, -1, 3692, TTolvanEngineEnd::Finished, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "record" is left out of this list on purpose: its path was set in SetUp and has to stay for
    // all cases.
    for (const char* v : {"results", "errors", "warnings", "gap", "no-type", "sleep", "exit", "no-output"}) ::unsetenv(v);
    for (const auto& [k, v] : c.env) ::setenv(k, v, 1);
    // Emptied for each case, so that the files of the previous run cannot pass for those of this
    // one.
    fs::remove_all(root_ / "record");
    fs::create_directories(root_ / "record");
    // A copy, so the Cancelled function of one case does not reach the next.
    TTolvanRunOptions options = options_;
    const auto start = std::chrono::steady_clock::now();
    if (c.cancelAfterMs >= 0)
      options.Cancelled = [&] {
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(c.cancelAfterMs);
      };
    std::vector<std::string> read;
    std::vector<std::string> typeGUIDs;
    // The documents must be read inside this callback, because the run folder is gone once the run
    // returns. A "-" marks a document without the element, which differs from the empty GUID
    // expected in the "no type" case.
    auto reader = [&](const String& file) {
      read.push_back(fs::path(ToUtf8(file)).filename().string());
      auto doc = LoadTolvanXmlFile(file);
      const TTolvanXmlNode* analysis = doc->Find(u"Analysis");
      const TTolvanXmlNode* type = analysis ? analysis->Child(u"parameter") : nullptr;
      typeGUIDs.push_back(type ? ToUtf8(type->Attr(u"valueGUID")) : "-");
    };
    TTolvanXmlOut input = Input();
    TTolvanRunOutcome outcome;
    std::optional<uint16_t> error;
    try {
      outcome = RunTolvanEngineDocument(FromUtf8(TOLVAN_ENGINE_STANDIN), input, reader, options);
    } catch (const EStavixError& e) {
      error = e.SDError();
    }
    // Both sides are optionals, so an unexpected error fails here just as a missing one does.
    EXPECT_EQ(error, c.error);
    if (!c.error) {
      EXPECT_EQ(outcome.Run.End, c.end);
    }

    // the argument vector, the null standard input, no inherited descriptors
    const std::vector<std::string> argv = Lines(root_ / "record" / "argv");
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_EQ(argv[0], TOLVAN_ENGINE_STANDIN);
    const std::string cwd = ReadText(root_ / "record" / "cwd");
    const std::string runFolder = cwd.substr(0, cwd.find('\n'));
    EXPECT_EQ(argv[1], runFolder + "/input.xml");
    EXPECT_EQ(fs::path(runFolder).parent_path(), root_ / "runs");
    EXPECT_EQ(ReadText(root_ / "record" / "stdin"), "/dev/null\n");
    EXPECT_EQ(ReadText(root_ / "record" / "fds"), "0\n");
    // the run folder and everything in it is gone
    EXPECT_FALSE(fs::exists(runFolder));
    EXPECT_TRUE(RunFoldersEmpty());
    // no engine process is left
    const pid_t pid = pid_t(std::atoi(ReadText(root_ / "record" / "pid").c_str()));
    // Must stop the test: a missing pid file gives 0, and kill with 0 would address the process
    // group of the test itself.
    ASSERT_GT(pid, 0);
    errno = 0;
    // Signal 0 sends nothing and only looks the process up. ESRCH also shows that the engine was
    // waited for, since a zombie would still be found.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);

    // After an exception the outcome was not assigned, so its fields say nothing about the run.
    if (c.error) continue;
    EXPECT_EQ(outcome.ResultsRead, c.results);
    EXPECT_EQ(int(read.size()), c.results);
    // The numbers start at 1 and have no holes: in the gap case reading stops after output_2.xml.
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], "output_" + std::to_string(i + 1) + ".xml");
    for (const std::string& g : typeGUIDs)
      EXPECT_EQ(g, c.env.size() == 1 && std::string(c.env[0].first) == "no-type"
                       ? ""
                       : "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(outcome.ErrorCount, c.errors);
    EXPECT_EQ(outcome.WarningCount, c.warnings);
    EXPECT_EQ(int(outcome.MessageRecords.size()), c.records);
    if (c.end == TTolvanEngineEnd::Finished) {
      EXPECT_TRUE(outcome.HasExecuteMessage);
      EXPECT_EQ(ToUtf8(outcome.ExecuteMessage), "Stand-in run of Run A");
    } else {
      // cancelled: within a few slices, not after the engine's 30 seconds
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
  }
}

TEST_F(TolvanEngineRun, TheTimeOutKillsTheEngineAndItsGroup) {
  ::setenv("sleep", "30", 1);
  // The limit is far below the 30 seconds of sleep, so a return within 5 seconds can come from the
  // time-out but not from the engine ending by itself.
  options_.TimeOut = std::chrono::milliseconds(400);
  TTolvanXmlOut input = Input();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(RunTolvanEngineDocument(FromUtf8(TOLVAN_ENGINE_STANDIN), input, nullptr, options_), EStavixError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  const pid_t pid = pid_t(std::atoi(ReadText(root_ / "record" / "pid").c_str()));
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_TRUE(RunFoldersEmpty());
}

TEST_F(TolvanEngineRun, AMissingEngineIs3692AndNothingIsLeft) {
  TTolvanXmlOut input = Input();
  const String missing = FromUtf8((root_ / "no-engine").string());
  // Caught by hand rather than with EXPECT_THROW because the error number matters too.
  try {
    RunTolvanEngineDocument(missing, input, nullptr, options_);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3692);
  }
  EXPECT_TRUE(RunFoldersEmpty());
}

TEST_F(TolvanEngineRun, AnEngineThatCannotStartIsAnError) {
  // a file that exists but cannot be executed
  const fs::path notExecutable = root_ / "engine.txt";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its permissions change and the run starts.
  std::ofstream(notExecutable) << "not a program\n";
  fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
  TTolvanXmlOut input = Input();
  EXPECT_THROW(RunTolvanEngineDocument(FromUtf8(notExecutable.string()), input, nullptr, options_), EStavixError);
  EXPECT_TRUE(RunFoldersEmpty());
}

TEST_F(TolvanEngineRun, ARunFolderIsPrivate) {
  std::string path;
  {
    TTolvanRunFolder folder(options_.TemporaryFolder);
    path = folder.Path();
    // The mask leaves the nine permission bits, which must equal 0700: full access for the owner
    // and none for group and others.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
    // A file and nested folders are left behind so that the end of the scope has to remove a tree
    // that is not empty.
    std::ofstream(folder.File("left.xml")) << "x";
    fs::create_directories(path + "/sub/deeper");
  }
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace stavix
