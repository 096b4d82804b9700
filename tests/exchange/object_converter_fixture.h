// The fixture of the object-conversion tests: object types built in code
// from small table lists (no system structure holds the SEP, SEP3, DOZA,
// Nuremberg or DABO types), location objects of them and a converter of a
// target type, on the SEP3 dictionaries and the conversion of the layer-text
// conversion tests.
#pragma once

#include <map>
#include <vector>

#include "exchange/TS_StavixObjectConverter.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ProjectStoreClasses.h"
#include "ObjectTypeTables.h"
#include "sep3_conversion_fixture.h"

namespace stavix::test {

// A table of an object type: descriptor, table type, whether its layers are
// numbered with depths, and the fields after the two keys (name, or
// name:type with type N, D or M; C otherwise).
struct ConvTable {
  const char16_t* Desc;
  int Type;
  std::vector<const char16_t*> Fields;
  bool DepthNumbered = false;
};

// The fields of a SEP layer table after its bottom depth (positions 3 to 13).
inline std::vector<const char16_t*> SepLayerFields() {
  return {u"DEPTH:N", u"STRAT",   u"PETRO",   u"GENESE", u"FARBE", u"ZUSATZ", u"ERGBEM",
          u"BESCHBG", u"BESCHBV", u"GRUPPE", u"KALK",   u"BEMERK"};
}

// A SEP3 layer table: version, layer id and counter, depths, then the
// positions 7 to 20 (kind key, the texts, version code, interpretation,
// remark).
inline std::vector<const char16_t*> Sep3LayerFields(bool memoRemark) {
  return {u"INTV:N",   u"LAYERID:N", u"LAYERCNTR:N", u"DEPTHFROM:N", u"DEPTHTO:N", u"SART",
          u"STRAT",    u"PETRO",     u"GENESE",      u"FARBE",       u"ZUSATZ",    u"ERGBEM",
          u"BESCHBG",  u"BESCHBV",   u"GRUPPE",      u"KALK",        u"VERSCODE",  u"INTERPRET",
          memoRemark ? u"BEMERK:M" : u"BEMERK"};
}

class ObjectConverterFixture : public Sep3ConversionFixture {
 protected:
  void SetUp() override {
    Sep3ConversionFixture::SetUp();
    AddProjectStoreClasses();
    AddObjectsClasses();
    CreateSystemStructures();
  }
  void TearDown() override {
    objects_.clear();
    types_.clear();
    Sep3ConversionFixture::TearDown();
  }

  TSClass_ObjectTypeDefinitions& Types(const String& typeName, const std::vector<ConvTable>& tables) {
    std::vector<TObjectTypeTable> specs;
    for (const ConvTable& t : tables) specs.push_back({t.Desc, t.Type, t.DepthNumbered, t.Fields});
    StavixPtr<TSClass_ObjectTypeDefinitions> otd = BuildObjectTypeTables(typeName, specs);
    types_.push_back(std::move(otd));
    return *types_.back();
  }

  template <class T = TSClass_StavixObject>
  T& Object(const String& typeName, const std::vector<ConvTable>& tables) {
    TSClass_ObjectTypeDefinitions& otd = Types(typeName, tables);
    auto object = TS_Stavix::CreateRoot<T>();
    object->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", int32_t(objects_.size() + 1), otd, typeName,
                                                  u"20240101", 0);
    T& ref = *object;
    objects_.push_back(std::move(object));
    return ref;
  }

  TSClass_StavixObjectConverter& Converter(const String& typeName, const std::vector<ConvTable>& tables) {
    return Object<TSClass_StavixObjectConverter>(typeName, tables);
  }

  // Appends a record with the named values.
  static TSClass_Record& Row(TSClass_StavixObject& o, const String& table,
                             const std::vector<std::pair<const char16_t*, String>>& values) {
    TSClass_Table* t = o.TABLES_TableNeeded(table);
    EXPECT_NE(t, nullptr) << ToUtf8(table);
    TSClass_Record* r = t->AppendObjectRecord(false);
    for (const auto& [name, value] : values) {
      EXPECT_GE(r->FindFieldIndex(name), 0) << ToUtf8(table + u"." + name);
      r->SetValueByFieldName(name, value);
    }
    return *r;
  }

  // The non-empty fields of a record as NAME=value, from the third field on.
  static String Fields(const TSClass_Record& r) {
    String out;
    const TSClass_FieldDefs& defs = *r.ParentTable()->FieldDefs();
    for (int i = 2; i < defs.Count(); ++i) {
      const String v = r.GetValue(i);
      if (v.empty()) continue;
      if (!out.empty()) out += u" ";
      out += defs.Field(i)->Field_Name() + u"=" + v;
    }
    return out;
  }

  // Every record of the table as Fields() lines; empty when the table is missing.
  static std::vector<String> Records(const TSClass_StavixObject& o, const String& table) {
    std::vector<String> out;
    const TSClass_Table* t = o.TABLES_FindTable(table);
    for (int i = 0; t && i < t->RecordCount(); ++i) out.push_back(Fields(*t->GetRecord(i)));
    return out;
  }

  static String Value(const TSClass_StavixObject& o, const String& table, int record, const char16_t* field) {
    const TSClass_Table* t = o.TABLES_FindTable(table);
    if (!t || record >= t->RecordCount()) return u"<no record>";
    return t->GetRecord(record)->GetValue(StringView(field));
  }

  std::vector<StavixPtr<TSClass_ObjectTypeDefinitions>> types_;
  std::vector<StavixPtr<TSClass_StavixObject>> objects_;
};

}  // namespace stavix::test
