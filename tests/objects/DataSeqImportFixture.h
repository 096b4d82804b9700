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

class TestSerie : public IDataSeqImportSerie {
 public:
  String GetSeriesName() const override { return name_; }
  void SetSeriesName(const String& value) override { name_ = value; }
  uint8_t GetDecimals() const override { return decimals_; }
  void SetDecimals(uint8_t value) override { decimals_ = value; }

 private:
  String name_;
  uint8_t decimals_ = 2;
};

class TestFilter : public IDataSeqImportFilter {
 public:
  String Descriptor = u"SONDASCII";
  String DisplayName;
  bool UniPlot = false;
  int16_t DepthColumn = 1, DataStart = 2;
  String DecimalDelimiter = u".";
  std::vector<std::unique_ptr<TestSerie>> Series;

  String GetDescriptor() const override { return Descriptor; }
  void SetDescriptor(const String& value) override { Descriptor = value; }
  void SetDisplayName(const String& value) override { DisplayName = value; }
  bool GetIsUniPlot() const override { return UniPlot; }
  int16_t GetDepthColumn() const override { return DepthColumn; }
  int16_t GetDataStart() const override { return DataStart; }
  String GetDecimalDelimiter() const override { return DecimalDelimiter; }
  void SetDecimalDelimiter(const String& value) override { DecimalDelimiter = value; }
  char16_t GetDecimalDelimiterC() const override { return DecimalDelimiter.empty() ? 0 : DecimalDelimiter[0]; }
  int32_t GetSeriesCount() const override { return int32_t(Series.size()); }
  void SetSeriesCount(int32_t value) override {
    if (value < 0) return;
    while (int32_t(Series.size()) < value) {
      Series.push_back(std::make_unique<TestSerie>());
      Series.back()->SetSeriesName(u"Series " + IntToStr(int64_t(Series.size())));
    }
    while (int32_t(Series.size()) > value) Series.pop_back();
  }
  IDataSeqImportSerie* GetSerie(int32_t index) override {
    return index >= 0 && index < int32_t(Series.size()) ? Series[size_t(index)].get() : nullptr;
  }
  void ResetReduction() override {
    for (auto& s : Series) {
      s->MaxS = -1.7e38;
      s->MinS = 1.7e38;
      s->CurrentReduction = 0;
      s->FirstWert = true;
      s->LastIstDa = false;
    }
  }
  void PrepareBasicUniplot() override {
    UniPlot = true;
    DataStart = 4;
    DepthColumn = 2;
    DecimalDelimiter = u".";
  }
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
  std::unique_ptr<IDataSeqImportFilter> NewLocalFilter() const override { return std::make_unique<TestFilter>(); }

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

  static TSClass_TableStructure* AddStructure(TSClass_ObjectTypeDefinitions& otd, TSClass_ObjectType& type,
                                              const char16_t* desc, const char16_t* system, int kind) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
    if (kind == 10) ts->FieldDefs()->AddField(u"PARDESC", u"C", 80, 0);
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    if (kind == 1) ts->Description()->SetFlag(0, true);
    type.TableNames()->AddString(desc);
    return ts;
  }

  void MakeObject() {
    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(u"DSTEST", u"Sequence test", 0);
    AddStructure(*otd_, *type, u"DSHEAD", u"LOCHEAD", 1);
    AddStructure(*otd_, *type, u"DSREG", u"SNDREG", 10);
    AddStructure(*otd_, *type, u"DSDATA", u"SNDDATA", 11);
    otd_->CheckObjectTypeStructures();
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
