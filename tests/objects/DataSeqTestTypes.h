// What the data-sequence tests and fuzz targets share: an import filter and
// series of their own, and an object type with head data, a data-sequence
// register and its values built from the system structures.
#pragma once

#include <memory>
#include <vector>

#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_DataSeqImportFilterIntf.h"

namespace stavix::dstest {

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

// An import filter held in its fields; Derived makes the local filters and
// may make the uniplot parameter names unique in its own way.
template <class Derived>
class TestFilterBase : public IDataSeqImportFilter {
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
  std::unique_ptr<IDataSeqImportFilter> NewLocalFilter() const override { return std::make_unique<Derived>(); }
};

// Adds a table to the object type, a copy of the system structure; with
// parameterDescription a data-sequence register gets a PARDESC field too.
inline TSClass_TableStructure* AddSystemTableCopy(TSClass_ObjectTypeDefinitions& otd, TSClass_ObjectType& type,
                                                  const char16_t* desc, const char16_t* system, int kind,
                                                  bool parameterDescription = false) {
  auto* ts = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
  if (parameterDescription && kind == 10) ts->FieldDefs()->AddField(u"PARDESC", u"C", 80, 0);
  ts->FieldDefs()->RenumberFieldCnt();
  ts->Description()->SetTab_Desc(desc);
  ts->Description()->SetTab_Type(uint16_t(kind));
  if (kind == 1) ts->Description()->SetFlag(0, true);
  type.TableNames()->AddString(desc);
  return ts;
}

// The names of an object type's three tables: head data, the data-sequence
// register and the sequence values.
struct TDataSeqTableNames {
  const char16_t* Head;
  const char16_t* Register;
  const char16_t* Data;
};

// Adds the object type with its three tables (copies of LOCHEAD, SNDREG and
// SNDDATA) and checks the definitions.
inline TSClass_ObjectType& AddDataSeqObjectType(TSClass_ObjectTypeDefinitions& otd, const String& typeName,
                                                const String& typeDesc, const TDataSeqTableNames& names,
                                                bool parameterDescription = false) {
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(typeName, typeDesc, 0);
  AddSystemTableCopy(otd, *type, names.Head, u"LOCHEAD", 1, parameterDescription);
  AddSystemTableCopy(otd, *type, names.Register, u"SNDREG", 10, parameterDescription);
  AddSystemTableCopy(otd, *type, names.Data, u"SNDDATA", 11, parameterDescription);
  otd.CheckObjectTypeStructures();
  return *type;
}

}  // namespace stavix::dstest
