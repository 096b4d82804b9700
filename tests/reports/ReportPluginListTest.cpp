// The report plug-in list: the sections "ReportPlugins" of the main
// configuration file, the look-up by name, and the start-up step that fills
// the process-wide list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "reports/TS_ReportPlugins.h"
#include "reports/TS_Reports.h"
#include "service/ServiceClasses.h"
#include "service/TS_StavixService.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// Writes small configuration files into a temporary folder and checks how TSClass_ReportPlugins
// turns them into an ordered list of entries. A test calls Write, hands the returned path to
// ReadFromConfig and compares the copy made by Entries with plain expected values. SetUp loads the
// message tables and registers the classes first, because the tests create root objects and
// compare a message text. The derived fixture puts the same file into the service's program folder
// and checks the process-wide list between start and stop.
class ReportPluginList : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddReportClasses();
    // The process id and the test name keep test processes that run side by side out of one
    // another's folder.
    dir_ = fs::temp_directory_path() / ("stavix_plugins_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an aborted run with the same process id would otherwise supply stale files.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  String Write(const std::string& text, const char* name = "STAVIX.INI") {
    // Binary mode writes line ends and control characters byte for byte. The temporary stream
    // closes at the end of this statement, so the file is complete before its path is returned; a
    // second call with the same name replaces the content.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return FromUtf8((dir_ / name).string());
  }

  struct Entry {
    std::string Name, Server, Module;
    bool WithoutData;
    // Compares the four members in turn, which lets EXPECT_EQ compare whole vectors, order
    // included.
    bool operator==(const Entry&) const = default;
    friend void PrintTo(const Entry& e, std::ostream* os) {
      *os << "{" << e.Name << ", " << e.Server << ", " << e.Module << ", " << e.WithoutData << "}";
    }
  };
  // Copies the values out as UTF-8 strings, so a mismatch prints readably through PrintTo.
  static std::vector<Entry> Entries(const TSClass_ReportPlugins& list) {
    std::vector<Entry> entries;
    for (int i = 0; i < list.PluginCount(); ++i) {
      const TSClass_ReportPlugin* p = list.Plugin(i);
      entries.push_back({ToUtf8(p->PluginName()), ToUtf8(p->PluginServer()), ToUtf8(p->PluginModul()),
                         p->ExecuteWithoutData()});
    }
    return entries;
  }

  fs::path dir_;
};

// Five lines of the list section yield no entry: one has no equals sign, P2 lacks a server, P3
// lacks a name, P4 points to a section that does not exist and P5 to an empty one. The key left of
// the equals sign is free text, as "any key" shows, and key names inside a plug-in section match
// in either case.
TEST_F(ReportPluginList, SectionsNeedNameAndServerAndKeepTheirOrder) {
  const String file = Write(
      "[ReportPlugins]\n"
      "P1=First\n"
      "NoEquals\n"
      "P2=NoServer\n"
      "P3=NoName\n"
      "P4=Missing\n"
      "P5=Empty\n"
      "P6=Second\n"
      "any key=Third\n"
      "[First]\n"
      "Name=Lab\n"
      "Server=/opt/plugins/lab\n"
      "Module=LabModule\n"
      "ExecuteWithoutData=TRUE\n"
      "[NoServer]\n"
      "Name=Orphan\n"
      "Module=M\n"
      "[NoName]\n"
      "Server=/opt/plugins/noname\n"
      "[Empty]\n"
      "[Second]\n"
      "Name=Wells\n"
      "Server=wells-plugin\n"
      "ExecuteWithoutData=1\n"
      "[Third]\n"
      "name=Soil\n"
      "SERVER=/opt/plugins/soil\n"
      "ExecuteWithoutData=true\n");
  auto list = TS_Stavix::CreateRoot<TSClass_ReportPlugins>();
  list->ReadFromConfig(file);
  const std::vector<Entry> expected = {
      {"Lab", "/opt/plugins/lab", "LabModule", true},
      {"Wells", "wells-plugin", "", false},  // "1" is not "True"
      {"Soil", "/opt/plugins/soil", "", true},
  };
  EXPECT_EQ(Entries(*list), expected);
  EXPECT_EQ(list->ConfigFolder(), FromUtf8(dir_.string() + "/"));

  std::vector<String> items;
  list->GetItems(items);
  // The items start with message 3343, followed by the plug-in names in list order.
  EXPECT_EQ(items, (std::vector<String>{GetMessage(3343), u"Lab", u"Wells", u"Soil"}));
}

TEST_F(ReportPluginList, ExecuteWithoutDataIsTrueOnlyForTrueInAnyCase) {
  // The whole value has to match: "True x" begins with the right word and still counts as false.
  const std::pair<const char*, bool> cases[] = {{"True", true}, {"TRUE", true}, {"tRuE", true},  {"1", false},
                                                {"yes", false}, {"", false},    {"True x", false}};
  for (const auto& [value, expected] : cases) {
    const String file = Write(std::string("[ReportPlugins]\nA=P\n[P]\nName=N\nServer=S\nExecuteWithoutData=") + value +
                              "\n");
    auto list = TS_Stavix::CreateRoot<TSClass_ReportPlugins>();
    list->ReadFromConfig(file);
    // Stops here if the entry is missing, since the next line reads entry 0.
    ASSERT_EQ(list->PluginCount(), 1) << value;
    EXPECT_EQ(list->Plugin(0)->ExecuteWithoutData(), expected) << value;
  }
}

// Names that differ in case do not replace one another; a search returns the entry listed first,
// here /first for all three spellings.
TEST_F(ReportPluginList, DuplicatesAreKeptAndTheFirstIsFoundIgnoringCase) {
  const String file = Write(
      "[ReportPlugins]\nA=One\nB=Two\n"
      "[One]\nName=Report\nServer=/first\n"
      "[Two]\nName=REPORT\nServer=/second\n");
  auto list = TS_Stavix::CreateRoot<TSClass_ReportPlugins>();
  list->ReadFromConfig(file);
  ASSERT_EQ(list->PluginCount(), 2);
  for (const char16_t* name : {u"Report", u"report", u"REPORT"}) {
    const TSClass_ReportPlugin* found = list->FindPlugin(name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->PluginServer(), u"/first");
  }
  // A search needs the full name; a leading part such as "Repor" finds nothing.
  EXPECT_EQ(list->FindPlugin(u"Repor"), nullptr);
  EXPECT_EQ(list->FindPlugin(u""), nullptr);
  // The collection's look-up by item name finds the same entry.
  EXPECT_EQ(list->CollectionClassItemByName(u"report", true), list->Plugin(0));
}

TEST_F(ReportPluginList, AFileWithoutPluginsGivesAnEmptyListAndAReadReplacesTheContent) {
  auto list = TS_Stavix::CreateRoot<TSClass_ReportPlugins>();
  list->ReadFromConfig(Write("[ReportPlugins]\nA=P\n[P]\nName=N\nServer=S\n"));
  ASSERT_EQ(list->PluginCount(), 1);
  // The same list object is read again from a file without the plug-in section, so the entry from
  // the first read has to disappear.
  list->ReadFromConfig(Write("[System]\nLanguage=1\n"));
  EXPECT_EQ(list->PluginCount(), 0);
  std::vector<String> items;
  list->GetItems(items);
  // The leading message item stays even when there are no plug-ins.
  EXPECT_EQ(items, std::vector<String>{GetMessage(3343)});
  // A file that does not exist reads as an empty one.
  list->ReadFromConfig(FromUtf8((dir_ / "missing.ini").string()));
  EXPECT_EQ(list->PluginCount(), 0);
}

TEST_F(ReportPluginList, AValueWithAControlCharacterStopsTheReadAfterTheEntriesBeforeIt) {
  // Each round spoils one of the three text values of the section [Bad] and expects the same
  // outcome.
  for (const char* key : {"Name", "Server", "Module"}) {
    std::string text =
        "[ReportPlugins]\nA=Good\nB=Bad\nC=Later\n"
        "[Good]\nName=G\nServer=/good\n"
        "[Later]\nName=L\nServer=/later\n"
        "[Bad]\nName=B\nServer=/bad\nModule=M\n";
    const std::string line = std::string(key) + "=";
    // The search starts at the header "[Bad]", because the same key also occurs in the sections
    // before it. The three bytes go directly behind the equals sign, so Name=B becomes x, 0x01, y,
    // B.
    text.insert(text.find(line, text.find("[Bad]")) + line.size(), std::string("x\x01y", 3));
    auto list = TS_Stavix::CreateRoot<TSClass_ReportPlugins>();
    try {
      list->ReadFromConfig(Write(text));
      ADD_FAILURE() << key;
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 61560) << key;
      EXPECT_NE(e.Message().find(u"[Bad]"), String::npos) << ToUtf8(e.Message());
    }
    // The section [Later] stands before [Bad] in the file but is missing from the result, so
    // entries are read in the order of the list keys A, B, C and the error at B ends the read.
    EXPECT_EQ(Entries(*list), (std::vector<Entry>{{"G", "/good", "", false}})) << key;
  }
}

TEST_F(ReportPluginList, TheClassesAreRegisteredUnderTheirIds) {
  // The addresses are compared, so the registry must return the very class info object of the
  // class, not an equal one.
  EXPECT_EQ(&RequireStavixClass(163), &TSClass_ReportPlugin::StaticClassInfo());
  EXPECT_EQ(&RequireStavixClass(443), &TSClass_ReportPlugins::StaticClassInfo());
  // An entry keeps its values through the class XML form.
  auto list = TS_Stavix::CreateRoot<TSClass_ReportPlugins>();
  list->ReadFromConfig(Write("[ReportPlugins]\nA=P\n[P]\nName=N\nServer=/s\nModule=M\nExecuteWithoutData=True\n"));
  auto copy = TS_Stavix::CreateRoot<TSClass_ReportPlugins>();
  copy->LoadFromClassXMLString(list->SaveToClassXMLString());
  EXPECT_EQ(Entries(*copy), (std::vector<Entry>{{"N", "/s", "M", true}}));
}

// The start-up step of the service fills the process-wide list from STAVIX.INI.
class ReportPluginStartup : public ReportPluginList {
 protected:
  void SetUp() override {
    // The base step comes first, since it sets the folder used below.
    ReportPluginList::SetUp();
    InitServiceClasses();
    // Drops steps that are already registered before the plug-in step is added, so they do not run
    // along with it.
    ClearStartupSteps();
    fs::create_directories(dir_ / "SYSLIB");
    RegisterReportPluginStep();
    service_ = TS_Stavix::CreateRoot<TSClass_StavixService>();
    // The folder is passed with a closing slash; Write puts STAVIX.INI directly into it, which is
    // where the start-up step finds the file.
    service_->ProgramFolder = FromUtf8(dir_.string() + "/");
  }
  void TearDown() override {
    // The service is stopped while its object and its files still exist. A test may have stopped
    // it already, so this can be the second stop.
    service_->Stop_StavixCore();
    service_.reset();
    ClearStartupSteps();
    ReportPluginList::TearDown();
  }
  StavixPtr<TSClass_StavixService> service_;
};

// An incomplete section is skipped without an error, so the start succeeds with the one valid
// entry; after the stop the accessor returns null.
TEST_F(ReportPluginStartup, KeepsTheValidEntryAndFreesTheListAtStop) {
  Write("[System]\n[ReportPlugins]\nA=Valid\nB=WithoutServer\n"
        "[Valid]\nName=Lab\nServer=/opt/lab\n"
        "[WithoutServer]\nName=Broken\n");
  ASSERT_NO_THROW(service_->Start_StavixCore());
  ASSERT_NE(ReportPlugins(), nullptr);
  EXPECT_EQ(Entries(*ReportPlugins()), (std::vector<Entry>{{"Lab", "/opt/lab", "", false}}));
  service_->Stop_StavixCore();
  EXPECT_EQ(ReportPlugins(), nullptr);
}

// A direct read throws at such a value, but here the start-up step does not let the error out: the
// service counts as initialized and the list holds what came before the bad section. "Second"
// comes after it and is missing.
TEST_F(ReportPluginStartup, AnUnreadableSectionLeavesTheEntriesReadBeforeIt) {
  Write(std::string("[System]\n[ReportPlugins]\nA=One\nB=Bad\nC=Two\n"
                    "[One]\nName=First\nServer=/first\n"
                    "[Bad]\nName=Bad\nServer=/b\x01x\n"
                    "[Two]\nName=Second\nServer=/second\n"));
  ASSERT_NO_THROW(service_->Start_StavixCore());
  EXPECT_TRUE(TSClass_StavixService::WasInitialize());
  ASSERT_NE(ReportPlugins(), nullptr);
  EXPECT_EQ(Entries(*ReportPlugins()), (std::vector<Entry>{{"First", "/first", "", false}}));
}

}  // namespace
