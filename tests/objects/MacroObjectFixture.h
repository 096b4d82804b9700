// A location object built in code for the text-macro, unit and version
// tests: object type TESTMAC with a head table, a layer table, layer
// version title and detail tables, a category table and a sample table.
#pragma once

#include <gtest/gtest.h>

#include "core/StavixTypes.h"
#include "core/TS_StringList.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"

namespace stavix::mactest {

inline constexpr const char16_t* kMacType = u"TESTMAC";

// One field in the argument order of AddField. The texts are held as plain pointers, so they must
// outlive the call; the string literals used here do.
struct FieldSpec {
  const char16_t* Name;
  const char16_t* Type;
  int Len;
  int Dec;
};

class MacroObject : public ::testing::Test {
 protected:
  void SetUp() override {
    AddObjectsClasses();
    o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->Params()->SetProjectID(u"PRJ001");
    o->Params()->SetLocationID(17);
    o->Params()->SetINVID(u"PRJ0010017LOC000");
    TSClass_ObjectTypeDefinitions& d = *o->ObjectTypeDefinitions();
    type = d.ObjectTypes()->AddObjectType(kMacType, u"Macro test", 0);
    // Add puts two id fields in front, so the first field listed has index 2: SHORTNAME is 2 and
    // ZCOORDB is 3, the numbers used for the head record below.
    Add(u"MHEAD", 1, {{u"SHORTNAME", u"C", 20, 0}, {u"ZCOORDB", u"N", 10, 2}});
    Add(u"MLAYER", 2,
        {{u"VERS", u"N", 5, 0},
         {u"DEPTH", u"N", 10, 2},
         {u"PETRO", u"C", 40, 0},
         {u"COLOUR", u"C", 40, 0},
         {u"HFIND", u"C", 5, 0},
         {u"NAME", u"C", 20, 0},
         {u"NOTE", u"C", 60, 0},
         {u"GEOLDESC", u"C", 30, 0}});
    Add(u"MLVTIT", 18, {{u"VERS", u"N", 5, 0}, {u"TITLE", u"C", 40, 0}});
    Add(u"MLVDET", 19, {{u"VERS", u"N", 5, 0}, {u"DEPTH", u"N", 10, 2}, {u"PETRO", u"C", 40, 0}});
    Add(u"MCAT", 6, {{u"X", u"C", 5, 0}, {u"CAT", u"N", 5, 0}, {u"NAME", u"C", 20, 0}});
    Add(u"MSAMP", 9, {{u"DEPTH", u"N", 10, 2}});

    head = Record(u"MHEAD", {{2, u"BH 17"}, {3, u"101.5"}});
  }

  // A structure of the type: field 0 the location id, field 1 the record
  // id, then the given fields.
  TSClass_TableStructure* Add(const char16_t* desc, int tableType, std::initializer_list<FieldSpec> fields) {
    TSClass_ObjectTypeDefinitions& d = *o->ObjectTypeDefinitions();
    // The collection returns a more general type. The cast holds because the class info passed in
    // asks for exactly this class.
    auto* s = static_cast<TSClass_TableStructure*>(
        d.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->FieldDefs()->AddField(u"LOC_ID", u"N", 10, 0);
    s->FieldDefs()->AddField(u"RECID", u"N", 10, 0);
    for (const FieldSpec& f : fields) s->FieldDefs()->AddField(f.Name, f.Type, f.Len, f.Dec);
    // Comes after the last AddField, so that the numbering covers the two id fields and the given
    // ones.
    s->FieldDefs()->RenumberFieldCnt();
    s->Description()->SetTab_Desc(desc);
    s->Description()->SetTab_Type(uint16_t(tableType));
    s->ObjectTypeStructureChecked = true;
    // Needs the type pointer, so SetUp must have added the object type before the first call of
    // Add.
    type->TableNames()->AddString(desc);
    return s;
  }

  TSClass_Record* Record(const char16_t* table, std::initializer_list<std::pair<int, const char16_t*>> values) {
    TSClass_Table* t = o->TABLES_TableNeeded(table);
    TSClass_Record* r = t->AppendRecord();
    // The count is taken after the append, so record ids start at 1 and follow the order of the
    // calls.
    r->RecordID = t->RecordCount();
    // Values go in by field index. Indexes 0 and 1 are the location and record ids, so a caller's
    // own fields start at 2.
    for (const auto& [field, value] : values) r->SetValue(field, value);
    return r;
  }

  TSClass_TableStructure* Structure(const char16_t* desc) const {
    return o->ObjectTypeDefinitions()->TableStructureByDescriptor(desc);
  }

  StavixPtr<TSClass_StavixObject> o;
  // Like head below, a plain pointer into what o holds; neither may be used once o is gone.
  TSClass_ObjectType* type = nullptr;
  TSClass_Record* head = nullptr;
};

}  // namespace stavix::mactest
