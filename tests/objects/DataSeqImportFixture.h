// The fixture of the data-sequence import tests: an object type with head
// data, a data-sequence register and values, an import folder, and an import
// filter of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DataSeqTestTypes.h"
#include "ObjectStoreFixture.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_DataSeqImportFilterIntf.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDSImport.h"

namespace stavix::dsimport {

namespace fs = std::filesystem;

using dstest::TestSerie;

class TestFilter : public dstest::TestFilterBase<TestFilter> {
 public:
  void CheckUniplotParamDescription() override {
    for (auto& s : Series) {
      const String n = s->GetSeriesName();
      const size_t c = n.find(u',');
      if (c == String::npos) continue;
      s->UniplotParamDescription = Ext_Str::Trim(StringView(n).substr(c + 1));
      s->SetSeriesName(Ext_Str::Trim(StringView(n).substr(0, c)));
    }
    for (size_t i = 0; i < Series.size(); ++i) {
      int k = 1;
      const String name = Series[i]->GetSeriesName();
      for (size_t j = i + 1; j < Series.size(); ++j)
        if (SameText(Series[j]->GetSeriesName(), name))
          Series[j]->SetSeriesName(Series[j]->GetSeriesName() + u" (" + IntToStr(++k) + u")");
      if (k > 1) Series[i]->SetSeriesName(name + u" (1)");
    }
  }
  TestFilter& AddSerie(const String& name, uint8_t decimals = 2) {
    Series.push_back(std::make_unique<TestSerie>());
    Series.back()->SetSeriesName(name);
    Series.back()->SetDecimals(decimals);
    return *this;
  }
};

class DSImportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    objtest::Prepare();
    dir_ = fs::temp_directory_path() / ("stavix_dsimport_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "import");
    SetDataSeqImportRoots({FromUtf8((dir_ / "import").string())});
    MakeObject();
  }
  void TearDown() override {
    object_.reset();
    otd_.reset();
    SetDataSeqImportRoots({});
    fs::remove_all(dir_);
  }

  // A table for the object type, a copy of the system structure (a register gets a PARDESC field too).
  static TSClass_TableStructure* AddStructure(TSClass_ObjectTypeDefinitions& otd, TSClass_ObjectType& type,
                                              const char16_t* desc, const char16_t* system, int kind) {
    return dstest::AddSystemTableCopy(otd, type, desc, system, kind, true);
  }

  void MakeObject() {
    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    dstest::AddDataSeqObjectType(*otd_, u"DSTEST", u"Sequence test", {u"DSHEAD", u"DSREG", u"DSDATA"}, true);
    object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object_->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, *otd_, u"DSTEST", u"20240101", 0);
  }

  // Writes a file into the import folder (bytes as given); its full name.
  String Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / "import" / name, std::ios::binary) << bytes;
    return FromUtf8((dir_ / "import" / name).string());
  }

  // The depth and value texts of a sequence, "depth=value" each.
  std::vector<String> Rows(const String& name) {
    std::vector<String> r;
    TSClass_Table* t = object_->DATASEQ_FindTableByName(name);
    EXPECT_NE(t, nullptr) << ToUtf8(name);
    for (int i = 0; t && i < t->RecordCount(); ++i)
      r.push_back(t->GetRecord(i)->GetValue(3) + u"=" + t->GetRecord(i)->GetValue(4));
    return r;
  }
  std::vector<double> Values(const String& name) {
    std::vector<double> r;
    TSClass_Table* t = object_->DATASEQ_FindTableByName(name);
    for (int i = 0; t && i < t->RecordCount(); ++i) r.push_back(t->GetRecord(i)->GetValueReal(4));
    return r;
  }

  // The message lines of an import error (empty when none was raised).
  template <class F>
  std::vector<String> ErrorLines(F&& f) {
    try {
      f();
    } catch (const EStavixError& e) {
      std::vector<String> lines = e.Errors();
      lines.insert(lines.begin(), e.Message());
      return lines;
    }
    return {};
  }
  static bool Holds(const std::vector<String>& lines, const String& text) {
    for (const String& l : lines)
      if (l.find(text) != String::npos) return true;
    return false;
  }

  fs::path dir_;
  StavixPtr<TSClass_ObjectTypeDefinitions> otd_;
  StavixPtr<TSClass_StavixObject> object_;
};

}  // namespace stavix::dsimport
