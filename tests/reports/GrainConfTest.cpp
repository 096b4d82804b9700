// The grain-size configuration: the file "GrainConf.sxk" with and without
// stream header, the process-wide object and its start-up step, and the
// checks of the catalogue's entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <fstream>
#include <string>
#include <vector>

#include "GrainConfTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ValidInfo.h"
#include "reports/TS_GrainAnalyses.h"
#include "reports/TS_GrainConfiguration.h"
#include "reports/TS_Reports.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixService.h"

using namespace stavix;
using stavix::grainconftest::SmallConfiguration;
namespace fs = std::filesystem;

namespace {

// Each test puts hand-built bytes on disk under a directory of its own, lets the configuration
// classes read them, and compares the objects, or the bytes after saving, with known values. The
// fixture creates the process-wide configuration before a test and frees it afterwards, so loading
// into it starts from an empty object, while separate objects from CreateGlobal serve to read a
// file back independently. The later tests leave the file aside, add entries to the process-wide
// object's catalogues and run their validity checks, which report through an error number.
const String kAgentName = u"Natriumpyrophosphat 5 g\u00E4";

std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Compares the layout byte by byte: two zero bytes, the length 18 as a 16-bit little-endian
// number, the 18 identity characters, then the two version bytes at offsets 22 and 23. The size
// check comes first because the indexes after it, up to 23, rely on at least 24 bytes.
bool StartsWithHeader(const std::vector<uint8_t>& bytes, uint8_t hi, uint8_t lo) {
  const std::string id = "STAVIX-GRAINCONFIG";
  if (bytes.size() < id.size() + 6) return false;
  if (bytes[0] != 0 || bytes[1] != 0 || bytes[2] != id.size() || bytes[3] != 0) return false;
  if (std::string(bytes.begin() + 4, bytes.begin() + 4 + long(id.size())) != id) return false;
  return bytes[4 + id.size()] == hi && bytes[5 + id.size()] == lo;
}

class GrainConf : public ::testing::Test {
 protected:
  // The message and class tables come first, then the directory, then the service configuration
  // that is given its path, and the empty grain configuration last. TearDown frees the two objects
  // in the reverse order before it deletes the directory.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddReportClasses();
    dir_ = fs::temp_directory_path() / ("stavix_grainconf_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "CONFIG");
    CreateStavixConfig(FromUtf8(dir_.string() + "/"));
    CreateGrainConfiguration();
  }
  void TearDown() override {
    FreeGrainConfiguration();
    FreeStavixConfig();
    fs::remove_all(dir_);
  }
  fs::path ConfFile() const { return dir_ / "CONFIG" / "GrainConf.sxk"; }
  void WriteConf(const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so it is closed and flushed at the end of this statement, and the
    // next statement can already read the complete file.
    std::ofstream(ConfFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static TSClass_GrainConfiguration* Config() { return const_cast<TSClass_GrainConfiguration*>(GrainConfiguration()); }
  static String AgentName(const TSClass_GrainConfiguration& c) {
    const TSClass_GrainConfDispersion* d = c.Dispersions()->Dispersion(0);
    return d ? d->Name() : u"<none>";
  }
  // The metering times of the default set in seconds.
  static std::vector<double> DefaultSeconds(const TSClass_GrainConfiguration& c) {
    std::vector<double> seconds;
    const TSClass_GrainConfAreometerDefaultTimesSet* set = c.AreometerDefaultTimesSets()->GetDefaultSet();
    if (!set) return seconds;
    const TSClass_GrainConfAreometerDefaultTimes* times = set->GrainConfAreometerDefaultTimes();
    for (int i = 0; i < times->Count(); ++i) seconds.push_back(times->Time(i)->MakeSeconds());
    return seconds;
  }

  fs::path dir_;
};

TEST_F(GrainConf, FileWithoutHeaderIsReadEightBitAndWrittenBackWithoutHeaderOnceThenWithIt) {
  // The two flags belong together: without a header the strings are written with a 16-bit length
  // and one byte per character.
  WriteConf(SmallConfiguration(/*withHeader*/ false, /*eightBit*/ true));
  TSClass_GrainConfiguration::LoadConfigFile();
  TSClass_GrainConfiguration* c = Config();
  EXPECT_TRUE(c->LoadedFromFile);
  EXPECT_TRUE(c->WithOutStreamVersion);
  EXPECT_EQ(AgentName(*c), kAgentName);
  EXPECT_EQ(c->Areometers()->Areometer(0)->Name(), u"H1");
  EXPECT_DOUBLE_EQ(c->Areometers()->Areometer(0)->FullKorr(), 1.5);
  EXPECT_EQ(DefaultSeconds(*c), (std::vector<double>{30, 60, 120}));
  // The 8-bit mode ended with the reading.
  EXPECT_EQ(PendingTextMode(), 3);

  // First write: still without header, strings 8-bit, read back alike.
  c->SaveStavixClassToFile(ConfFile().string());
  const std::vector<uint8_t> first = ReadBytes(ConfFile());
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first[0], 1);  // the root object's record right away
  // The class id follows the tag and the ident as a little-endian 16-bit number: 0xB3 and 0x02
  // give 179 + 512 = 691.
  EXPECT_EQ(first[2] | (first[3] << 8), 691);
  {
    auto back = TS_Stavix::CreateGlobal<TSClass_GrainConfiguration>();
    back->LoadFromConfigFile(ConfFile().string());
    EXPECT_TRUE(back->WithOutStreamVersion);
    EXPECT_EQ(AgentName(*back), kAgentName);
    EXPECT_EQ(DefaultSeconds(*back), (std::vector<double>{30, 60, 120}));
  }

  // Every later write has the header, version 1.1, and UTF-16 strings.
  c->SaveStavixClassToFile(ConfFile().string());
  EXPECT_TRUE(StartsWithHeader(ReadBytes(ConfFile()), 1, 1));
  c->SaveStavixClassToFile(ConfFile().string());
  EXPECT_TRUE(StartsWithHeader(ReadBytes(ConfFile()), 1, 1));
  auto back = TS_Stavix::CreateGlobal<TSClass_GrainConfiguration>();
  back->LoadFromConfigFile(ConfFile().string());
  EXPECT_FALSE(back->WithOutStreamVersion);
  EXPECT_TRUE(back->LoadedFromFile);
  EXPECT_EQ(AgentName(*back), kAgentName);
  EXPECT_EQ(back->Areometers()->Areometer(0)->Name(), u"H1");
}

TEST_F(GrainConf, FileWithHeaderOfVersionOneZeroOrOneOneIsRead) {
  for (uint8_t lo : {0, 1}) {
    SCOPED_TRACE(int(lo));
    WriteConf(SmallConfiguration(/*withHeader*/ true, /*eightBit*/ false, 1, lo));
    auto c = TS_Stavix::CreateGlobal<TSClass_GrainConfiguration>();
    c->LoadFromConfigFile(ConfFile().string());
    EXPECT_TRUE(c->LoadedFromFile);
    EXPECT_FALSE(c->WithOutStreamVersion);
    EXPECT_EQ(AgentName(*c), kAgentName);
    EXPECT_EQ(DefaultSeconds(*c), (std::vector<double>{30, 60, 120}));
    // Written with the header of version 1.1.
    c->SaveStavixClassToFile(ConfFile().string());
    // Holds for the 1.0 file too: saving raises the version, and an object read with a header has
    // no headerless first write.
    EXPECT_TRUE(StartsWithHeader(ReadBytes(ConfFile()), 1, 1));
  }
}

TEST_F(GrainConf, NewerVersionOrDamagedFileIsRefusedAndTheTextModeIsBack) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> truncated = SmallConfiguration(false, true);
  // The last record is a 32-bit integer of six bytes: tag, ident and four value bytes. Cutting
  // five leaves its tag alone, so the data runs out inside a record.
  truncated.resize(truncated.size() - 5);
  std::vector<uint8_t> badTag = SmallConfiguration(false, true);
  // Its first 24 bytes are the complete header, 2 + 2 + 18 + 2, so the header-only case ends
  // exactly where the root record would begin.
  const std::vector<uint8_t> current = SmallConfiguration(true, false);
  // The root record takes 8 bytes: tag, ident, two for the class id and four for the item count.
  // Offset 8 is therefore the first byte of the next record.
  badTag[8] = 0x7F;  // the first child's tag
  const Case cases[] = {
      {"version 1.2", SmallConfiguration(true, false, 1, 2)},
      {"version 2.0", SmallConfiguration(true, false, 2, 0)},
      {"truncated without header", truncated},
      {"bad tag without header", badTag},
      {"header only", std::vector<uint8_t>(current.begin(), current.begin() + 24)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteConf(k.bytes);
    auto c = TS_Stavix::CreateGlobal<TSClass_GrainConfiguration>();
    // A failed load must both throw and leave LoadedFromFile unset. The text mode is checked after
    // each failure as well, because a mode left at 8-bit would make the next reading misread the
    // lengths and bytes of its strings.
    EXPECT_THROW(c->LoadFromConfigFile(ConfFile().string()), EStavixError);
    EXPECT_FALSE(c->LoadedFromFile);
    EXPECT_EQ(PendingTextMode(), 3);
  }
  // A later reading of a current file reads its UTF-16 strings as such.
  WriteConf(SmallConfiguration(true, false));
  auto c = TS_Stavix::CreateGlobal<TSClass_GrainConfiguration>();
  c->LoadFromConfigFile(ConfFile().string());
  EXPECT_EQ(AgentName(*c), kAgentName);
}

TEST_F(GrainConf, FileAboveTheCapIsRefusedUnread) {
  WriteConf(SmallConfiguration(true, false));
  // Growing the file appends zero bytes and leaves the valid configuration at its start intact, so
  // the file is one byte above the limit without its header being damaged.
  fs::resize_file(ConfFile(), TSClass_GrainConfiguration::kMaxFileBytes + 1);
  auto c = TS_Stavix::CreateGlobal<TSClass_GrainConfiguration>();
  EXPECT_THROW(c->LoadFromConfigFile(ConfFile().string()), EStavixError);
  EXPECT_FALSE(c->LoadedFromFile);
}

TEST_F(GrainConf, WithoutFileTheConfigurationStaysEmptyAndAnalysesGetOneEmptyReading) {
  TSClass_GrainConfiguration::LoadConfigFile();
  const TSClass_GrainConfiguration* c = GrainConfiguration();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->LoadedFromFile);
  EXPECT_EQ(c->FilterSets()->Count(), 0);
  EXPECT_EQ(c->Areometers()->Count(), 0);
  EXPECT_EQ(c->Dispersions()->Count(), 0);
  EXPECT_EQ(c->AreometerDefaultTimesSets()->Count(), 0);
  auto analysis = TS_Stavix::CreateRoot<TSClass_GrainAlluviumAnalysis>();
  // With no default set to copy from, the new analysis still has one reading, at time 0. The
  // assertion protects the access to Reading(0).
  ASSERT_EQ(analysis->Readings()->Count(), 1);
  EXPECT_EQ(analysis->Readings()->Reading(0)->TimeD(), 0);
}

TEST_F(GrainConf, AnalysisTakesTheDefaultMeteringTimesOfALoadedConfiguration) {
  WriteConf(SmallConfiguration(true, false));
  TSClass_GrainConfiguration::LoadConfigFile();
  auto analysis = TS_Stavix::CreateRoot<TSClass_GrainAlluviumAnalysis>();
  TSClass_GrainAreometers* readings = analysis->Readings();
  ASSERT_EQ(readings->Count(), 3);
  const double expected[] = {30, 60, 120};
  for (int i = 0; i < 3; ++i) {
    // TimeD is a fraction of a day, so 30 s is stored as 30 / 86400, about 0.000347; multiplying
    // by 86400 brings back the seconds.
    EXPECT_NEAR(readings->Reading(i)->TimeD() * 86400, expected[i], 1e-6);
    EXPECT_NEAR(readings->Reading(i)->Time(), analysis->StartTime() + expected[i] / 86400, 1e-9);
  }
  // Loaded once: a second call reads nothing (the file is gone meanwhile).
  fs::remove(ConfFile());
  TSClass_GrainConfiguration::LoadConfigFile();
  EXPECT_EQ(GrainConfiguration()->AreometerDefaultTimesSets()->Count(), 1);
}

TEST_F(GrainConf, StartupStepIsRegistered) {
  // The list of steps belongs to the process, so it is emptied before, to see only this
  // registration, and after, to leave nothing for other tests.
  ClearStartupSteps();
  RegisterGrainConfigStep();
  const std::vector<String> steps = RegisteredSystemLibrarySteps();
  EXPECT_NE(std::find(steps.begin(), steps.end(), String(u"Grain configuration")), steps.end());
  ClearStartupSteps();
}

// ---------------------------------------------------------------- checks of the catalogue

struct RangeCase {
  const char* name;
  std::vector<std::tuple<double, double, const char16_t*>> ranges;  // from, to, short name
  int expected;  // 0: valid
};

TEST_F(GrainConf, IdentificationRuleRanges) {
  // A range must begin where the one before it ended, and the first at 0: 0.003 after 0.002 gives
  // 5341, as does a first range from 0.001. An end below its start gives 5339 and an empty short
  // name 5340. The check goes on after a failure and keeps the later number, so an empty name in
  // the first range and a gap at the second report 5341.
  const RangeCase cases[] = {
      {"contiguous", {{0, 0.002, u"T"}, {0.002, 0.063, u"U"}, {0.063, 2, u"S"}}, 0},
      {"gap", {{0, 0.002, u"T"}, {0.003, 0.063, u"U"}, {0.063, 2, u"S"}}, 5341},
      {"first not from 0", {{0.001, 0.002, u"T"}}, 5341},
      {"to below from", {{0, 0.002, u"T"}, {0.002, 0.001, u"U"}}, 5339},
      {"negative from", {{-1, 0.002, u"T"}}, 5341},
      {"empty short name", {{0, 0.002, u"T"}, {0.002, 0.063, u""}}, 5340},
      {"last failure kept", {{0, 0.002, u""}, {0.003, 0.063, u"U"}}, 5341},
  };
  TSClass_GrainConfiguration* c = Config();
  for (const RangeCase& k : cases) {
    SCOPED_TRACE(k.name);
    TSClass_GrainConfIdent* ident = c->Idents()->AddIdent(u"DIN");
    TSClass_GrainConfIdentRanges* ranges = ident->GrainConfIdentRanges();
    // A new rule already holds a range, which would stand in front of the case's own ranges.
    ranges->FreeAll();
    for (const auto& [from, to, shortName] : k.ranges) ranges->AddRange(from, to, u"", shortName);
    TTS_ValidInfo info;
    EXPECT_EQ(ident->ClassIsValid(info), k.expected == 0);
    EXPECT_EQ(info.ErrorNumber, k.expected);
    if (k.expected) {
      EXPECT_EQ(info.ErrorMessage, GetMessage(uint16_t(k.expected)));
    }
  }
  // The name comes first; outside the configuration nothing is checked.
  TSClass_GrainConfIdent* unnamed = c->Idents()->AddIdent(u"");
  TTS_ValidInfo info;
  EXPECT_FALSE(unnamed->ClassIsValid(info));
  EXPECT_EQ(info.ErrorNumber, 1643);
  auto loose = TS_Stavix::CreateRoot<TSClass_GrainConfIdent>();
  TTS_ValidInfo looseInfo;
  EXPECT_TRUE(loose->ClassIsValid(looseInfo));
  // A new rule has the one range "T" up to 0.002 mm.
  ASSERT_EQ(loose->GrainConfIdentRanges()->Count(), 1);
  EXPECT_EQ(loose->GrainConfIdentRanges()->Range(0)->NameShort(), u"T");
  EXPECT_DOUBLE_EQ(loose->GrainConfIdentRanges()->Range(0)->ToV(), 0.002);
}

TEST_F(GrainConf, HydrometerDispersingAgentAndNamedEntryChecks) {
  TSClass_GrainConfiguration* c = Config();
  struct HydroCase {
    const char* name;
    double scale, volume, section, body, h1, h8;
    const char16_t* title;
    int expected;
  };
  // Each faulty row differs from the complete one in one value, so the number reported belongs to
  // that value. Equal readings of 1.03 for both ends make an empty interval, while the row from -5
  // to 30 shows that a negative lower end is accepted.
  const HydroCase hydros[] = {
      {"complete", 10, 50, 25, 14, 0.995, 1.03, u"H1", 0},
      {"no volume", 10, 0, 25, 14, 0.995, 1.03, u"H1", 5791},
      {"no name", 10, 50, 25, 14, 0.995, 1.03, u"", 1643},
      {"empty interval", 10, 50, 25, 14, 1.03, 1.03, u"H1", 5692},
      {"readings scale", 10, 50, 25, 14, -5, 30, u"H1", 0},
  };
  for (const HydroCase& k : hydros) {
    SCOPED_TRACE(k.name);
    TSClass_GrainConfAreometer* a = c->Areometers()->AddAreometer(k.title);
    a->SetHeightScale(k.scale);
    a->SetVolume(k.volume);
    a->SetCrossSectionSurface(k.section);
    a->SetHeightBody(k.body);
    a->SetHeight1(k.h1);
    a->SetHeight8(k.h8);
    TTS_ValidInfo info;
    EXPECT_EQ(a->ClassIsValid(info), k.expected == 0);
    EXPECT_EQ(info.ErrorNumber, k.expected);
  }
  struct AgentCase {
    const char* name;
    const char16_t* title;
    const char16_t* toughness;
    const char16_t* density;
    int expected;
  };
  // The check parses the formulas: an unclosed parenthesis gives 5466 in the first formula and
  // 5467 in the second.
  const AgentCase agents[] = {
      {"valid", u"A", u"0.00178/(1+0.0337*$T$+0.00022*$T$*$T$)", u"1-0.0000065*($T$-4)*($T$-4)", 0},
      {"no name", u"", u"0.001", u"1", 1643},
      {"bad viscosity", u"A", u"0.001*(", u"1", 5466},
      {"bad density", u"A", u"0.001", u"1+(", 5467},
  };
  for (const AgentCase& k : agents) {
    SCOPED_TRACE(k.name);
    TSClass_GrainConfDispersion* d = c->Dispersions()->AddDispersion(k.title, k.toughness, k.density);
    TTS_ValidInfo info;
    EXPECT_EQ(d->ClassIsValid(info), k.expected == 0);
    EXPECT_EQ(info.ErrorNumber, k.expected);
  }
  // A sieve set needs a name; an area-curve set of several areas too, and
  // it is sorted by diameter first.
  TTS_ValidInfo setInfo;
  EXPECT_FALSE(c->FilterSets()->AddFilterSet(u"")->ClassIsValid(setInfo));
  EXPECT_EQ(setInfo.ErrorNumber, 1643);
  TSClass_GrainConfCurveAreas* areas = c->CurvesAreas()->AddCurveAreas(u"");
  TTS_ValidInfo single;
  EXPECT_TRUE(areas->ClassIsValid(single));  // one default area
  // Diameter 2 is appended behind the default area's 63. The check below fails for the missing
  // name but has sorted the areas by then, so 2 comes first.
  areas->GrainConfAreas()->AddArea(2, 10, 40);
  TTS_ValidInfo several;
  EXPECT_FALSE(areas->ClassIsValid(several));
  EXPECT_EQ(several.ErrorNumber, 1643);
  EXPECT_DOUBLE_EQ(areas->GrainConfAreas()->Area(0)->Diameter(), 2);
  EXPECT_DOUBLE_EQ(areas->GrainConfAreas()->Area(1)->Diameter(), 63);
  // A copy outside the configuration (a chart's, an analysis's) is not checked.
  auto copy = TS_Stavix::CreateRoot<TSClass_GrainConfCurveAreas>();
  copy->GrainConfAreas()->AddArea(2, 10, 40);
  TTS_ValidInfo outside;
  EXPECT_TRUE(copy->ClassIsValid(outside));
  EXPECT_DOUBLE_EQ(copy->GrainConfAreas()->Area(0)->Diameter(), 63);
}

TEST_F(GrainConf, MeteringTimesEditingOrderAndDefaultSet) {
  TSClass_GrainConfiguration* c = Config();
  TSClass_GrainConfAreometerDefaultTimesSets* sets = c->AreometerDefaultTimesSets();
  TSClass_GrainConfAreometerDefaultTimesSet* first = sets->AddTimesSet(u"A");
  TSClass_GrainConfAreometerDefaultTimesSet* second = sets->AddTimesSet(u"B");
  EXPECT_EQ(sets->GetDefaultSet(), nullptr);
  TTS_ValidInfo info;
  EXPECT_TRUE(sets->CheckClassValid(info, false));  // the base's check picks the default too
  EXPECT_EQ(sets->GetDefaultSet(), first);
  sets->SetDefaultSet(1);
  EXPECT_EQ(sets->GetDefaultSet(), second);
  EXPECT_EQ(first->IsDefault(), 0);

  // A row of 0 days, 25 hours, 60 minutes, 75 seconds.
  TSClass_GrainConfAreometerDefaultTimes* times = first->GrainConfAreometerDefaultTimes();
  ASSERT_EQ(times->Count(), 1);  // a new set has one time
  std::vector<String> row = {u"0", u"25", u"60", u"75", u""};
  // Values beyond their range are cut to the maximum and not carried over: 25 hours become 23, not
  // a day and an hour. The cut values go back into the row, and the empty fifth cell receives the
  // total as a fraction of a day.
  times->Time(0)->SetFromRow(row);
  EXPECT_EQ(times->Time(0)->Hours(), 23);
  EXPECT_EQ(times->Time(0)->Minutes(), 59);
  EXPECT_EQ(times->Time(0)->Seconds(), 59);
  EXPECT_EQ(row[1], u"23");
  EXPECT_EQ(row[2], u"59");
  EXPECT_EQ(row[3], u"59");
  EXPECT_DOUBLE_EQ(times->Time(0)->MakeSeconds(), 23 * 3600 + 59 * 60 + 59);
  EXPECT_NEAR(std::stod(ToUtf8(row[4])), (23 * 3600 + 59 * 60 + 59) / 86400.0, 1e-9);

  // Times whose seconds decrease are refused.
  times->AddTime(0, 0, 1, 0);
  TTS_ValidInfo order;
  EXPECT_FALSE(first->ClassIsValid(order));
  EXPECT_EQ(order.ErrorNumber, 5446);
}

TEST_F(GrainConf, SieveDuplicatesAreRemoved) {
  TSClass_GrainConfFilterSet* set = Config()->FilterSets()->AddFilterSet(u"DIN");
  TSClass_GrainConfFilters* filters = set->Filters();
  filters->FreeAll();
  // Only neighbours are compared, and with a tolerance: the second 31.5 and 16 + 1e-13 go, the
  // first of each pair stays, and the last 31.5 survives because 8 stands before it.
  for (double d : {63.0, 31.5, 31.5, 16.0, 16.0 + 1e-13, 8.0, 31.5}) filters->AddFilter(0, d);
  filters->RemoveDuplicates();
  std::vector<double> kept;
  for (int i = 0; i < filters->Count(); ++i) kept.push_back(filters->Filter(i)->FilterDiameter());
  EXPECT_EQ(kept, (std::vector<double>{63, 31.5, 16, 8, 31.5}));
}

}  // namespace
