// SEP file and catalogue imports into a project and the replacement of
// general-data values, on SQLite and PostgreSQL; the files are written by
// the tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ObjectStoreFixture.h"
#include "core/EStavixError.h"
#include "core/Format.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "database/SDO_CORE_Trace.h"
#include "objects/TS_SEPRecords.h"
#include "projectstore/PJO_ObjectImports.h"

namespace stavix {
namespace {

using namespace objtest;

TEST(SEPCatalogueLines, TheFirstOccurrenceOfACodeMustStartAtCharacterFive) {
  struct Case {
    const char16_t* line;
    bool record;
  };
  for (const Case& c : {Case{u"0000HY0001001", true}, Case{u"0000GE0001", true}, Case{u"1234BV", true},
                        Case{u"0HY0HY0001", false},  // "HY" first at character 2
                        Case{u"0HY0GE0001", true},   // "HY" does not fit, "GE" does
                        Case{u"0000H", false}, Case{u"", false}, Case{u"0000hy0001", false}}) {
    EXPECT_EQ(IsSEPCatalogueRecordLine(c.line), c.record) << ToUtf8(c.line);
  }
  EXPECT_EQ(ToUtf8(DecodeSEPLine("Stra\xDF" "e")), "Stra\xC3\x9F" "e");  // ANSI
  EXPECT_EQ(ToUtf8(DecodeSEPLine("Stra\xC3\x9F" "e")), "Stra\xC3\x9F" "e");  // UTF-8
}

class ObjectImports : public ObjectStore {
 protected:
  void SetUp() override {
    ObjectStore::SetUp();
    if (IsSkipped()) return;
    folder_ = fs::path(file_).replace_extension("").string() + "_files";
    fs::create_directories(folder_);
    // Line 1 is the long name, columns 11-13 of line 2 the remark.
    filter_.Entrys = {{1, 1, 0, 0, 4}, {2, 11, 3, 0, 3}};
  }
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
    ObjectStore::TearDown();
  }
  String Write(const std::string& name, const std::string& text) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return FromUtf8(path);
  }
  int Named(const std::string& longName) {
    return Rows(u"STAVIX_LOC_TLHEAD", u"LONGNAME = '" + FromUtf8(longName) + u"'");
  }
  // The files in the temporary folder (a folder of this test's own).
  static int TempFiles() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(ToUtf8(GetTempPath()))) {
      (void)e;
      ++n;
    }
    return n;
  }

  std::string folder_;
  TSVO_SEPFltr filter_;
};

TEST_P(ObjectImports, SEPFilesBecomeObjectsAndADamagedFileStopsTheImport) {
  const String a = Write("a.sep", "Borehole A\r\n0000HY0001001\r\n");
  const String b = Write("b.sep", "Borehole B\n0000HY0002001\n");
  const String damaged = Write("c.sep", "Only a head line\n");
  project->OBJECT_ImportSEP({a, b}, kType, u"", u"", 0, &filter_);
  EXPECT_EQ(Named("Borehole A"), 1);
  EXPECT_EQ(Named("Borehole B"), 1);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"REMARK = '001'"), 2);
  try {
    project->OBJECT_ImportSEP({Write("d.sep", "Borehole D\n0000HY0004001\n"), damaged, a}, kType, u"", u"", 0,
                              &filter_);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Message(), Format(GetMessage(2074), {damaged}));
  }
  EXPECT_EQ(Named("Borehole D"), 1);  // the earlier file stays
  EXPECT_EQ(Named("Borehole A"), 1);  // the later one is not read
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG"), 3);
}

TEST_P(ObjectImports, CataloguesAreCutIntoRecords) {
  const std::string tmp = folder_ + "/tmp";
  fs::create_directories(tmp);
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string keep = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  struct Restore {
    std::string value;
    bool had;
    ~Restore() {
      if (had) ::setenv("TMPDIR", value.c_str(), 1);
      else ::unsetenv("TMPDIR");
    }
  } restore{keep, oldTmp != nullptr};
  ASSERT_EQ(TempFiles(), 0);
  // The line ending a record starts the next one; the file ends inside the
  // last record; "HY" at characters 2 and 5 is no record line.
  const String cat = Write("k.kat",
                           "Comment A\r\n0000HY0001001\r\n0000HY0001100S/$\r\n"
                           "Comment B\r\n0000HY0002002\r\n0HY0HY\r\n0000GE0003003\r\n");
  project->OBJECT_ImportSEPKat({cat}, kType, u"", u"", 0, &filter_);
  EXPECT_EQ(Named("Comment A"), 1);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"LONGNAME = 'Comment B' AND REMARK = '002'"), 1);
  // "0HY0HY" ended record B and is the first line of the last record.
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"LONGNAME = '0HY0HY' AND REMARK = '003'"), 1);
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG"), 3);
  // A record of one line in the second file is damaged: the first file's record stays.
  const String first = Write("e.kat", "Comment E\n0000HY0005005\n");
  const String broken = Write("broken.kat", "0000HY0007\nnext\n");
  try {
    project->OBJECT_ImportSEPKat({first, broken}, kType, u"", u"", 0, &filter_);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_NE(e.Message().find(u"format is damaged"), String::npos) << ToUtf8(e.Message());
  }
  EXPECT_EQ(Named("Comment E"), 1);  // imported before the end of the file
  try {
    project->OBJECT_ImportSEPKat({FromUtf8(folder_ + "/missing.kat")}, kType, u"", u"", 0, &filter_);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Message(), Format(GetMessage(1686), {FromUtf8(folder_ + "/missing.kat")}));
  }
  EXPECT_EQ(TempFiles(), 0);  // the temporary file is gone, also after the errors
}

TEST_P(ObjectImports, ReplacementsWriteOnlyChangedValues) {
  auto o = NewObject(0);
  project->OBJECT_Import(-1, *o, u"one", 0, 0);
  const int32_t id = o->ObjectID();
  project->OBJECT_ReplaceObjectGeneralData(id, {u"LONGNAME=Renamed", u"REMARK=a=b", u"no equals sign"});
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"LONGNAME = 'Renamed' AND REMARK = 'a=b'"), 1);

  StartSQLTrace();
  project->OBJECT_ReplaceObjectGeneralData(id, {u"LONGNAME=Renamed"});
  const String trace = SQLTraceText();
  StopSQLTrace();
  EXPECT_EQ(trace.find(u"UPDATE"), String::npos) << ToUtf8(trace);
  EXPECT_EQ(trace.find(u"INSERT"), String::npos) << ToUtf8(trace);

  // Every object of the type (letter case ignored); an empty list does nothing.
  auto other = NewObject(0);
  project->OBJECT_Import(-1, *other, u"two", 0, 0);
  project->OBJECT_ReplaceProjectGeneralData(u"testloc", {u"REMARK=all"});
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"REMARK = 'all'"), 2);
  project->OBJECT_ReplaceProjectGeneralData(u"testloc", {});
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"REMARK = 'all'"), 2);
  project->OBJECT_ReplaceProjectGeneralData(u"OTHER", {u"REMARK=none"});
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"REMARK = 'none'"), 0);
}

TEST_P(ObjectImports, GeneralDataImportStoresOneObjectPerSelectedRecordUnlessTestOnly) {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  for (auto [name, remark] : {std::pair{u"BH 1", u"first"}, std::pair{u"BH 2", u"second"}, std::pair{u"BH 3", u"third"}}) {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(0, name);
    r->SetValue(1, remark);
  }
  const std::vector<std::pair<int, String>> columns = {{0, u"LONGNAME"}, {1, u"REMARK"}};
  for (bool testOnly : {true, false}) {
    SCOPED_TRACE(testOnly ? "test only" : "stored");
    int projects = 0;
    std::vector<std::pair<String, String>> results;
    TSClass_DatabaseProject::TGeneralDataImportResult result;
    result.AddProject = [&](const TSClass_ProjectParams& p) {
      EXPECT_EQ(ToUtf8(p.PrjID()), "PRJ001");
      ++projects;
    };
    result.AddLocation = [&](const String& invID, const String& name) { results.emplace_back(invID, name); };
    std::vector<String> log;
    project->OBJECT_ImportGeneralData(*table, {0, 2}, columns, testOnly, result, log, u"", TUnitType::tuc_metric,
                                      kType, 0);
    EXPECT_EQ(projects, 1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(ToUtf8(results[0].second), "BH 1");
    EXPECT_EQ(ToUtf8(results[1].second), "BH 3");
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], GetMessage(2318) + u":  BH 1");
    EXPECT_NE(std::find(log.begin(), log.end(), String(80, u'_')), log.end());
    if (testOnly) {
      EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG"), 0);
    } else {
      EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"LONGNAME = 'BH 3' AND REMARK = 'third'"), 1);
      EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"LONGNAME = 'BH 2'"), 0);
      EXPECT_EQ(ToUtf8(results[1].first.substr(0, 6)), "PRJ001");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ObjectImports, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
