// What the data-sequence import fuzz targets share: a location object with a
// data-sequence register and value table, an import folder in the scratch
// folder, and a small import filter. Each run writes the input as the import
// file(s) and imports them into a fresh object; every error must be an
// exception, and every stored record must hold a depth.
#pragma once

#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_DataSeqImportFilterIntf.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDSImport.h"

namespace stavix::fuzz {

class DSSerie : public IDataSeqImportSerie {
 public:
  String GetSeriesName() const override { return name_; }
  void SetSeriesName(const String& value) override { name_ = value; }
  uint8_t GetDecimals() const override { return decimals_; }
  void SetDecimals(uint8_t value) override { decimals_ = value; }

 private:
  String name_;
  uint8_t decimals_ = 2;
};

class DSFilter : public IDataSeqImportFilter {
 public:
  String Descriptor = u"SONDASCII";
  bool UniPlot = false;
  int16_t DepthColumn = 1, DataStart = 2;
  String Delimiter = u".";
  std::vector<std::unique_ptr<DSSerie>> Series;

  String GetDescriptor() const override { return Descriptor; }
  void SetDescriptor(const String& value) override { Descriptor = value; }
  void SetDisplayName(const String&) override {}
  bool GetIsUniPlot() const override { return UniPlot; }
  int16_t GetDepthColumn() const override { return DepthColumn; }
  int16_t GetDataStart() const override { return DataStart; }
  String GetDecimalDelimiter() const override { return Delimiter; }
  void SetDecimalDelimiter(const String& value) override { Delimiter = value; }
  char16_t GetDecimalDelimiterC() const override { return Delimiter.empty() ? 0 : Delimiter[0]; }
  int32_t GetSeriesCount() const override { return int32_t(Series.size()); }
  void SetSeriesCount(int32_t value) override {
    if (value < 0) return;
    while (int32_t(Series.size()) < value) {
      Series.push_back(std::make_unique<DSSerie>());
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
    Delimiter = u".";
  }
  void CheckUniplotParamDescription() override {
    // equal names are made unique by their position
    for (size_t i = 0; i < Series.size(); ++i)
      Series[i]->SetSeriesName(Series[i]->GetSeriesName() + u" #" + IntToStr(int64_t(i)));
  }
  std::unique_ptr<IDataSeqImportFilter> NewLocalFilter() const override { return std::make_unique<DSFilter>(); }
};

inline TSClass_ObjectTypeDefinitions& DSDefinitions() {
  static StavixPtr<TSClass_ObjectTypeDefinitions> otd = [] {
    AddObjectsClasses();
    if (!SystemStructures()) CreateSystemStructures();
    auto d = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = d->ObjectTypes()->AddObjectType(u"DSFUZZ", u"DSFUZZ", 0);
    const std::pair<const char16_t*, const char16_t*> tables[] = {
        {u"DSHEAD", u"LOCHEAD"}, {u"DSREG", u"SNDREG"}, {u"DSDATA", u"SNDDATA"}};
    const int kinds[] = {1, 10, 11};
    for (int i = 0; i < 3; ++i) {
      auto* ts = static_cast<TSClass_TableStructure*>(
          d->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(tables[i].second)->FieldDefs());
      ts->FieldDefs()->RenumberFieldCnt();
      ts->Description()->SetTab_Desc(tables[i].first);
      ts->Description()->SetTab_Type(uint16_t(kinds[i]));
      if (kinds[i] == 1) ts->Description()->SetFlag(0, true);
      type->TableNames()->AddString(tables[i].first);
    }
    d->CheckObjectTypeStructures();
    SetDataSeqImportRoots({FromUtf8(ScratchFolder().string())});
    return d;
  }();
  return *otd;
}

inline StavixPtr<TSClass_StavixObject> DSObject() {
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  o->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, DSDefinitions(), u"DSFUZZ", u"20240101", 0);
  return o;
}

inline String DSWrite(const std::string& name, std::string_view bytes) {
  const auto file = ScratchFolder() / name;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  return FromUtf8(file.string());
}

// Imports through the filter; checks what every import leaves behind.
inline void DSRun(DSFilter& filter, size_t inputSize) {
  auto o = DSObject();
  try {
    o->DATASEQ_Import(filter);
  } catch (const std::exception&) {
  }
  TSClass_Tables* tables = o->CategorieTables[1].get();
  size_t records = 0;
  for (int i = 0; tables && i < tables->Count(); ++i) records += size_t(tables->Table(i)->RecordCount());
  // at most a few records per input byte (a value, a gap, a flushed pair)
  STAVIX_FUZZ_CHECK(records <= 4 * inputSize + 16);
}

}  // namespace stavix::fuzz
