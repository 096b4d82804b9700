// The calculation-module configuration: reading "TolvanConfig.set" (header,
// versions, text modes), the choice of the default unit system, the
// start-up step, and the dictionaries it hands to the dictionary registration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CalcConfigFixture.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanConfig.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixService.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using namespace calctest;

// A file that cannot be opened gives an empty vector and no error, because an unopened stream
// reads as already at its end. Tests that index into the result therefore check its size first.
std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content of the file. The stream is a temporary, so it is flushed and closed
// before the function returns and a load may follow at once. The folder must exist; a failed write
// is not reported here.
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs f and gives the number of the EStavixError it raised, or 0 when it raised nothing.
// Exceptions of other types pass through to the test.
int ErrorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const EStavixError& e) {
    return e.SDError();
  }
  return 0;
}

// Gives each test a folder of its own with a CONFIG subfolder and removes both afterwards. The
// configuration file itself is not created, so a test that writes none runs the missing-file case.
class TolvanConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureCalcClassesRegistered();
    // The process number and the test name together keep test processes that run at the same time
    // out of each other's folders.
    dir_ = fs::temp_directory_path() / ("stavix_tolvanconf_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process number may have left, since a stale file
    // would spoil the missing-file tests.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "CONFIG");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path ConfFile() const { return dir_ / "CONFIG" / "TolvanConfig.set"; }

  fs::path dir_;
};

TEST_F(TolvanConfigFile, WrittenConfigurationReadsBackWithHeaderThreeThree) {
  auto built = BuildCalcConfig();
  const fs::path file = WriteCalcConfigFile(*built, dir_ / "CONFIG");
  const std::vector<uint8_t> bytes = ReadBytes(file);
  const std::string id = "STAVIX-TOLVANCONFIG";
  // The highest index read below is 5 + 19 = 24, so the size has to be checked before the bytes
  // are touched.
  ASSERT_GT(bytes.size(), id.size() + 6);
  // Four bytes stand before the identity. Its 19 characters fill offsets 4 to 22, the major
  // version is at 23, the minor at 24, and the object records begin at 25.
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 4 + long(id.size())), id);
  EXPECT_EQ(bytes[4 + id.size()], 3);
  EXPECT_EQ(bytes[5 + id.size()], 3);

  // A second, empty object does the reading, so every value checked below must have come from the
  // file.
  auto back = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
  ASSERT_TRUE(back->LoadFromConfigFile(file.string(), u"imperial"));
  EXPECT_EQ(back->LoadedVersionHi, 3);
  EXPECT_EQ(back->ConfigFileVersion(), kConfigFileVersion);
  EXPECT_EQ(back->InputProperties()->Count(), 6);
  // The comparison is exact, without tolerance: the number must come back from the file as the
  // same double.
  EXPECT_EQ(back->FindInputProperty(kPropDepth)->TolvanNumericDef(kUnitFoot)->DefaultValue(), 8.2);
  EXPECT_EQ(back->FindAnalyse(kAnalyseDependent)->DependOnAnalysisGUID(), kAnalyseBase);
  EXPECT_EQ(back->DictionaryGroundBehaviour()->SEARCH_DefaultLong(u"k", false), u"cohesive");
  EXPECT_EQ(back->DictionaryGroundType()->GetDescription()->Descriptor(), u"$GEGTYPE");
  // The unit system named in other letter case is the default.
  EXPECT_EQ(back->DefaultUnitSystemGUID(), kUnitSystemImperial);
}

TEST_F(TolvanConfigFile, DefaultUnitSystemFallsBackToTheBuiltInGuid) {
  auto config = BuildCalcConfig();
  struct Case {
    String name;
    String expected;
  };
  // The cases run in this order on one object. When "Metric" is tried, SI is still selected from
  // the case before, so the expected built-in GUID shows that an unknown name resets the choice
  // and does not keep the previous one.
  const Case cases[] = {{u"IMPERIAL", kUnitSystemImperial},
                        {u"si", kUnitSystemSI},
                        {u"Metric", kTolvanBuiltInUnitSystemGUID},
                        {u"", kTolvanBuiltInUnitSystemGUID}};
  for (const Case& c : cases) {
    config->SelectDefaultUnitSystem(c.name);
    EXPECT_EQ(config->DefaultUnitSystemGUID(), c.expected) << ToUtf8(c.name);
  }
  // A new configuration starts with the built-in GUID.
  EXPECT_EQ(TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>()->DefaultUnitSystemGUID(), kTolvanBuiltInUnitSystemGUID);
}

TEST_F(TolvanConfigFile, MissingFileLeavesTheEmptyModule) {
  auto config = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
  // A missing file is reported by the return value, not by an exception. "SI" cannot be found in a
  // configuration without unit systems, so the built-in GUID stays.
  EXPECT_FALSE(config->LoadFromConfigFile(ConfFile().string(), u"SI"));
  EXPECT_EQ(config->InputProperties()->Count(), 0);
  EXPECT_EQ(config->Tolvan_Analyses()->Count(), 0);
  EXPECT_EQ(config->DefaultUnitSystemGUID(), kTolvanBuiltInUnitSystemGUID);
}

// Foreign, missing and newer headers are refused before anything is read.
TEST_F(TolvanConfigFile, BadHeadersAreRefusedAndLeaveTheConfigurationEmpty) {
  auto good = BuildCalcConfig();
  const std::vector<uint8_t> valid = ReadBytes(WriteCalcConfigFile(*good, dir_ / "CONFIG"));
  // Puts a header of the caller's choice before the records of a valid file, so a refusal can only
  // be due to the header.
  auto withHeader = [&](const std::string& id, uint8_t hi, uint8_t lo) {
    CalcStreamBytes b(false);
    b.Header(id, hi, lo);
    std::vector<uint8_t> bytes = b.Bytes();
    // The object records of the valid file after its header.
    bytes.insert(bytes.end(), valid.begin() + 6 + 19, valid.end());
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int error;
  };
  // Two errors are told apart: 4356 when the identity is not found exactly, letter case included,
  // and 1627 when the identity fits but the version is above 3.3. Version 4.0 is refused although
  // its minor number is lower than 3, so the major number decides first.
  const Case cases[] = {
      {"foreign identity", withHeader("STAVIX-GRAINCONFIG", 1, 1), 4356},
      {"identity in other case", withHeader("stavix-tolvanconfig", 3, 3), 4356},
      {"records without header", std::vector<uint8_t>(valid.begin() + 25, valid.end()), 4356},
      {"empty file", {}, 4356},
      {"newer minor version", withHeader("STAVIX-TOLVANCONFIG", 3, 4), 1627},
      {"newer major version", withHeader("STAVIX-TOLVANCONFIG", 4, 0), 1627},
  };
  for (const Case& c : cases) {
    WriteBytes(ConfFile(), c.bytes);
    // A new object for each case, so that nothing from an earlier round can hide or cause a
    // result.
    auto config = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
    EXPECT_EQ(ErrorNumber([&] { config->LoadFromConfigFile(ConfFile().string(), u"Imperial"); }), c.error) << c.what;
    EXPECT_EQ(config->InputProperties()->Count(), 0) << c.what;
    EXPECT_EQ(config->DefaultUnitSystemGUID(), kTolvanBuiltInUnitSystemGUID) << c.what;
    // The text mode outlives the load that set it. A refused file must leave it at 3, or the next
    // text read would be taken in the wrong form.
    EXPECT_EQ(PendingTextMode(), 3) << c.what;
  }
  // Older versions up to 3.3 are read.
  WriteBytes(ConfFile(), withHeader("STAVIX-TOLVANCONFIG", 3, 0));
  auto config = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
  // An empty unit system name is no obstacle to loading; it only means that no unit system is
  // picked by name.
  EXPECT_TRUE(config->LoadFromConfigFile(ConfFile().string(), String()));
  EXPECT_EQ(config->InputProperties()->Count(), 6);
}

TEST_F(TolvanConfigFile, AfterAFailedHeaderTheWriterWritesNoIdentityOnce) {
  // Three bytes are too few for a header, so the load fails while it is still checking the
  // identity.
  WriteBytes(ConfFile(), {1, 2, 3});
  auto config = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
  EXPECT_EQ(ErrorNumber([&] { config->LoadFromConfigFile(ConfFile().string(), String()); }), 4356);
  // Starts at -1, a value not expected back, so the 0 checked below must have been set by
  // GetStmIdf.
  int16_t oldId = -1;
  // This call uses up the state left by the failed load: it returns the empty identity once, and
  // the next call returns the full one again. The two calls cannot be swapped or merged, and
  // another call before them would break the test.
  EXPECT_TRUE(config->GetStmIdf(oldId).Empty());
  const TSTMIdf idf = config->GetStmIdf(oldId);
  EXPECT_EQ(oldId, 0);
  EXPECT_EQ(idf.STM_ID, u"STAVIX-TOLVANCONFIG");
  EXPECT_EQ(idf.STM_SVHi, 3);
  EXPECT_EQ(idf.STM_SVLo, 3);
}

// Version 2 files hold 8-bit texts of the system code page, version 3 UTF-16.
TEST_F(TolvanConfigFile, VersionTwoReadsEightBitTextsAndVersionThreeUtf16) {
  // The same records are written in both text forms, and the major version in the header, 2 or 3,
  // tells the reader which form to expect. Both rounds must give the same strings.
  for (const bool eightBit : {true, false}) {
    CalcStreamBytes b(eightBit);
    b.Header("STAVIX-TOLVANCONFIG", eightBit ? 2 : 3, 0);
    // The last argument is the number of records directly inside the object. Here it is 2: the
    // version text, and the object 993 with all it contains. A wrong count would shift everything
    // read after it.
    b.Object(0, 793, 2);
    // Byte E9 is the accented e in the Western code pages and has the same number in Unicode, so
    // the expected text is U+00E9 in both rounds.
    b.String8(7, "Vers\xE9on 2");
    b.Object(6, 993, 1);
    b.Object(2, 995, 1);
    b.Object(0, 994, 2);
    b.String8(1, "{6A1F0C02-0000-4000-8000-00000000000A}");
    b.String8(2, "M\xE9trique");
    WriteBytes(ConfFile(), b.Bytes());
    auto config = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
    ASSERT_TRUE(config->LoadFromConfigFile(ConfFile().string(), u"m\u00C9TRIQUE")) << eightBit;
    EXPECT_EQ(config->ConfigFileVersion(), u"Vers\u00E9on 2");
    ASSERT_EQ(config->TolvanUnitSystems()->Count(), 1);
    EXPECT_EQ(config->TolvanUnitSystems()->Item(0)->Name(), u"M\u00E9trique");
    // Checked after the 8-bit round as well: a successful version 2 load must also put the mode
    // back.
    EXPECT_EQ(PendingTextMode(), 3);
  }
}

// A truncated file raises the stream's own error and sets the text mode back.
TEST_F(TolvanConfigFile, TruncatedVersionTwoFileFailsAndEndsItsTextMode) {
  CalcStreamBytes b(true);
  b.Header("STAVIX-TOLVANCONFIG", 2, 0);
  // Announces three inner records, but only one follows, so the reader runs into the end of the
  // file in the middle of the object.
  b.Object(0, 793, 3);
  b.String8(7, "x");
  WriteBytes(ConfFile(), b.Bytes());
  // Starts from a filled configuration, not an empty one; otherwise the test could not tell kept
  // content from content that was never there.
  auto config = BuildCalcConfig();
  EXPECT_THROW(config->LoadFromConfigFile(ConfFile().string(), u"Imperial"), std::exception);
  EXPECT_EQ(PendingTextMode(), 3);
  // What the configuration held before is kept.
  EXPECT_EQ(config->InputProperties()->Count(), 6);
  EXPECT_EQ(config->ConfigFileVersion(), kConfigFileVersion);
  // The load asked for "Imperial", yet SI is still selected: a failed load must not change the
  // default unit system either.
  EXPECT_EQ(config->DefaultUnitSystemGUID(), kUnitSystemSI);
}

TEST_F(TolvanConfigFile, OversizedFileIsRefusedBeforeReading) {
  {
    std::ofstream out(ConfFile(), std::ios::binary);
    // Seeking to the limit and writing one byte there makes the file one byte larger than the
    // limit without writing all the data before it. The enclosing block closes the stream, so the
    // full size is on disk before the load.
    out.seekp(std::streamoff(TSClass_Tolvan_Config::kMaxFileBytes));
    out.put('\0');
  }
  auto config = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
  // The file has no valid header and would end in 4356 if its content were looked at. Error 1686
  // shows that the size is checked first.
  EXPECT_EQ(ErrorNumber([&] { config->LoadFromConfigFile(ConfFile().string(), String()); }), 1686);
}

// The value set of a result object keeps the values it holds, takes their
// definitions from the configuration, hides values of properties the
// configuration lacks, and offers neither names, variations nor editing.
TEST_F(TolvanConfigFile, ResultValueSetShowsItsParametersReadOnly) {
  auto config = BuildCalcConfig();
  auto values = TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>();
  values->AddProperty(*config->FindInputProperty(kPropDepth), kUnitSystemSI, false);
  values->AddProperty(*config->FindInputProperty(kPropSoil), kUnitSystemSI, false);
  // Stands for a property that was removed from the configuration after a result had been stored
  // with it.
  auto gone = TS_Stavix::CreateRoot<TSClass_InputProperty>();
  gone->SetPropertyGUID(u"{6A1F0C03-0000-4000-8000-0000000000FF}");
  values->AddProperty(*gone, kUnitSystemSI, false);
  config->PrepareResultInputPropertiesValues(*values);
  // The value without a definition is still counted. It is hidden, not deleted, so the stored
  // result loses nothing.
  ASSERT_EQ(values->Count(), 3);
  for (const String& guid : {String(kPropDepth), String(kPropSoil)}) {
    const TSClass_InputPropertyValue* v = values->GetPropertyValueByGUID(guid);
    ASSERT_NE(v, nullptr) << ToUtf8(guid);
    EXPECT_TRUE(v->Visible) << ToUtf8(guid);
    EXPECT_FALSE(v->AllowEdit) << ToUtf8(guid);
    EXPECT_FALSE(v->ShowVariations) << ToUtf8(guid);
    EXPECT_FALSE(v->ShowUseInAnalysisName) << ToUtf8(guid);
  }
  EXPECT_FALSE(values->GetPropertyValueByGUID(gone->PropertyGUID())->Visible);
}

// Requests read the process-wide configuration in parallel without locks:
// its look-ups change nothing (the sanitizer builds watch this run).
TEST_F(TolvanConfigFile, ParallelReadersSeeTheSameAnswers) {
  // Must outlive the readers, which hold a plain pointer into it; they are joined before the end
  // of the test.
  ScopedCalcConfig scoped;
  const TSClass_Tolvan_Config* config = TolvanConfig();
  std::vector<std::thread> readers;
  // One counter for each thread. A thread writes only its own element and the vector is not
  // resized while they run, so the test adds no data race of its own.
  std::vector<int> wrong(4, 0);
  for (size_t t = 0; t < wrong.size(); ++t)
    readers.emplace_back([config, &wrong, t] {
      for (int i = 0; i < 200; ++i) {
        const TSClass_InputProperty* depth = config->FindInputProperty(kPropDepth);
        const TSClass_Tolvan_Analyse* base = config->FindAnalyse(kAnalyseBase);
        const auto* behaviour =
            base->Models()->Item(0)->Tolvan_Norms()->Item(0)->GroundModel()->GroundBehaviours()->Item(1);
        // Each round walks several look-up paths: units, dictionaries, foundation classes and the
        // chain of analyses. Failures are counted here and compared once after the join, so the
        // threads do not report by themselves.
        const bool ok = depth->FindUnitGUID(kUnitSystemImperial) == kUnitFoot &&
                        depth->TolvanNumericDef(kUnitFoot)->GetUserClassName() == u"[ft]" &&
                        behaviour->GetUserClassName() == u"cohesive" &&
                        base->Models()->GetFirstFoundationClassGUID() == kFoundationClassShallow &&
                        config->Tolvan_Analyses()->PrerequisiteChain(kAnalyseDependent).size() == 2 &&
                        config->DictionaryGroundType()->SEARCH_DefaultLong(u"S", false) == u"Sand";
        if (!ok) ++wrong[t];
      }
    });
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// ---------------------------------------------------------------- start-up

// The step the start-up runs: create the process-wide configuration, load
// it from the main configuration's file; stop frees it.
class TolvanConfigStartup : public TolvanConfigFile {
 protected:
  // The folders have to exist first, because the main configuration is created on them. The
  // process-wide calculation configuration is taken out and kept in previous_, so the step starts
  // with none.
  void SetUp() override {
    TolvanConfigFile::SetUp();
    previous_ = ExchangeTolvanConfig(nullptr);
    CreateStavixConfig(FromUtf8(dir_.string() + "/"));
  }
  // Undoes SetUp in reverse: the configuration made by the test is freed before the kept one is
  // put back, otherwise the kept one would be freed in its place.
  void TearDown() override {
    FreeTolvanConfig();
    ExchangeTolvanConfig(std::move(previous_));
    FreeStavixConfig();
    TolvanConfigFile::TearDown();
  }
  // Creation comes first, because the static LoadConfigFile takes no object and fills the
  // process-wide one. The main configuration must already exist, since it supplies the folder and
  // the unit system name.
  static void RunStep() {
    CreateTolvanConfig();
    TSClass_Tolvan_Config::LoadConfigFile();
  }
  StavixPtr<TSClass_Tolvan_Config> previous_;
};

TEST_F(TolvanConfigStartup, StepIsRegisteredBetweenSystemQueriesAndGrainConfiguration) {
  // The list of steps belongs to the whole process. It is emptied before the test to get an exact
  // result and again afterwards so that the dummy steps do not reach other tests.
  ClearStartupSteps();
  AddSystemLibraryStep(TSystemLibraryStep::GrainConfig, u"grain", [](const String&) {}, [] {});
  AddSystemLibraryStep(TSystemLibraryStep::SystemQueries, u"queries", [](const String&) {}, [] {});
  RegisterTolvanConfigStep();
  // The steps were added as grain, queries, TolvanConfig, but come out as queries, TolvanConfig,
  // grain. The position follows the step's kind, not the order of registration.
  EXPECT_EQ(RegisteredSystemLibrarySteps(), (std::vector<String>{u"queries", u"TolvanConfig.set", u"grain"}));
  ClearStartupSteps();
}

TEST_F(TolvanConfigStartup, StepLoadsTheFileAndStopFreesIt) {
  auto built = BuildCalcConfig();
  WriteCalcConfigFile(*built, dir_ / "CONFIG");
  // Has to be set before the step runs, because the name is applied during the load.
  StavixConfig()->TolvanDefaultUnitSystem = u"imperial";
  RunStep();
  ASSERT_NE(TolvanConfig(), nullptr);
  EXPECT_EQ(TolvanConfig()->Tolvan_Analyses()->Count(), 2);
  EXPECT_EQ(TolvanConfig()->DefaultUnitSystemGUID(), kUnitSystemImperial);
  // The dictionary registration reaches the two dictionaries.
  const auto& n = DictionaryNeighbourServices();
  // The entries are callables and may be unset, so they are checked before they are called.
  ASSERT_TRUE(n.TolvanGroundType && n.TolvanGroundBehaviour);
  EXPECT_EQ(n.TolvanGroundType()->SEARCH_DefaultLong(u"C", false), u"Clay");
  EXPECT_EQ(n.TolvanGroundBehaviour()->GetDescription()->Descriptor(), u"$GEGBEHA");
  FreeTolvanConfig();
  EXPECT_EQ(TolvanConfig(), nullptr);
  // The same callable that gave the dictionary before now gives null. It looks up the current
  // configuration at each call, so callers must not keep the pointer beyond a stop.
  EXPECT_EQ(n.TolvanGroundType(), nullptr);
}

TEST_F(TolvanConfigStartup, NoFileGivesAnEmptyModuleAndStartupGoesOn) {
  // A missing file is a normal state for the start-up. The object is created all the same, so
  // later code finds an empty configuration and not a null pointer.
  EXPECT_NO_THROW(RunStep());
  ASSERT_NE(TolvanConfig(), nullptr);
  EXPECT_EQ(TolvanConfig()->InputProperties()->Count(), 0);
  EXPECT_EQ(TolvanConfig()->DefaultUnitSystemGUID(), kTolvanBuiltInUnitSystemGUID);
}

TEST_F(TolvanConfigStartup, ForeignHeaderEndsTheStart) {
  CalcStreamBytes b(false);
  // Version 3.3 would be accepted, so only the identity can cause the error.
  b.Header("STAVIX-SOMETHING", 3, 3);
  b.Object(0, 793, 0);
  WriteBytes(ConfFile(), b.Bytes());
  // Unlike a missing file, a foreign one lets the exception out of the step. The object created
  // before the load stays in place, empty, and TearDown frees it.
  EXPECT_EQ(ErrorNumber([] { RunStep(); }), 4356);
  ASSERT_NE(TolvanConfig(), nullptr);
  EXPECT_EQ(TolvanConfig()->InputProperties()->Count(), 0);
}

}  // namespace
}  // namespace stavix
