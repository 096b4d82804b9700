// The fixture of the layer-data tests: the layer fixture's soil dictionary
// and object types whose tables are built in code from a system structure
// and a list of extra fields.
#pragma once

#include <vector>

#include "LayerFixture.h"
#include "dictionaries/DictionaryCutServices.h"
#include "core/TS_IDList.h"
#include "core/TS_ValidInfo.h"
#include "model/ModelServices.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"

namespace stavix::laytest {

struct FieldSpec {
  const char16_t* Name;
  const char16_t* Type = u"C";
  const char16_t* Dictionary = u"";
};

struct TableSpec {
  const char16_t* Desc;
  const char16_t* System;  // LOCHEAD, LOCDEPTH (plain layers) or LOCDEPTN (depth-numbered layers)
  int Kind;
  std::vector<FieldSpec> Fields;
  bool Calculated = false;
  bool ClassData = false;  // a layer table of type 2 then holds a ground description
};

class LayerDataFixture : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    // code types are read through the model's dictionary services; the
    // hooks are process-wide, so the next test gets them back as they were
    savedServices_ = ModelServices();
    RegisterDictionaryCutServices([]() { return current_; });
  }
  void TearDown() override {
    LayerFixture::TearDown();
    ModelServices() = savedServices_;
  }

  // An object of a new type with a head table LDHEAD (ZCOORDE, QUALITAET)
  // and the tables given.
  TSClass_StavixObject& MakeTyped(const char16_t* typeName, const std::vector<TableSpec>& tables) {
    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(typeName, u"Layer data test", 0);
    std::vector<TableSpec> all{{u"LDHEAD", u"LOCHEAD", 1, {{u"ZCOORDE", u"N"}, {u"QUALITAET", u"C"}}}};
    all.insert(all.end(), tables.begin(), tables.end());
    for (const TableSpec& spec : all) {
      auto* ts = static_cast<TSClass_TableStructure*>(
          otd_->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(spec.System)->FieldDefs());
      for (const FieldSpec& f : spec.Fields) {
        const String t = f.Type;
        TSClass_FieldDef* fd = ts->FieldDefs()->AddField(f.Name, t, t == u"N" ? 12 : 60, t == u"N" ? 2 : 0);
        fd->SetField_Dic(f.Dictionary);
      }
      ts->FieldDefs()->RenumberFieldCnt();
      ts->Description()->SetTab_Desc(spec.Desc);
      ts->Description()->SetTab_Type(uint16_t(spec.Kind));
      if (spec.Kind == 1) ts->Description()->SetFlag(0, true);
      if (String(spec.System) == u"LOCDEPTN") ts->Description()->SetFlag(8, true);
      if (spec.Calculated) ts->Description()->SetFlag(11, true);
      if (spec.ClassData) ts->Description()->SetFlag(10, true);
      type->TableNames()->AddString(spec.Desc);
    }
    otd_->CheckObjectTypeStructures();
    object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object_->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 7, *otd_, typeName, u"20240101", 0);
    return *object_;
  }

  // Appends a record with the named values.
  static TSClass_Record& Row(TSClass_Table& t, const std::vector<std::pair<const char16_t*, String>>& values) {
    TSClass_Record* r = t.AppendObjectRecord(false);
    for (const auto& [name, value] : values) r->SetValueByFieldName(name, value);
    return *r;
  }

  static StavixPtr<TSClass_IDList> Ids(std::initializer_list<int> ids) {
    auto list = TS_Stavix::CreateRoot<TSClass_IDList>();
    for (int id : ids) list->AddID(uint32_t(id));
    return list;
  }

 private:
  TModelServices savedServices_;
};

}  // namespace stavix::laytest
