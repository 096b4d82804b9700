// Taking over the data of another location object (of this or another
// database's definitions of the same object type), as a copy into another
// project needs it, and the test for stored results of the calculation module.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Ext_Str.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

// Record values of field indexes above this are never taken over by name.
constexpr int kAssignMaxFieldIndex = 1024;

bool IsCheckedStructureOfType(const TSClass_TableStructure& s, int tableType) {
  return s.ObjectTypeStructureChecked && s.Description()->Tab_Type() == tableType;
}

// The destination name of a source field: the part after the first "|" of
// the first change-list line whose part before it is exactly the source
// name, when that part is not empty; else the source name.
String RenamedField(const String& sourceName, const std::vector<String>* changeList) {
  if (!changeList) return sourceName;
  for (const String& line : *changeList) {
    const size_t bar = line.find(u'|');
    if (bar == String::npos || line.compare(0, bar, sourceName) != 0) continue;
    if (bar + 1 < line.size()) return line.substr(bar + 1);
    return sourceName;
  }
  return sourceName;
}

}  // namespace

void TSClass_StavixObject::TABLES_AssignGENDATA(TPJO_LocationObject& source) {
  TSClass_TableStructures& all = *source.LocationDefinitions()->TableStructures();
  TSClass_TableStructures& own = *ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all.Count(); ++i) {
    const TSClass_TableStructure& s = *all.Structure(i);
    if (!IsCheckedStructureOfType(s, 1)) continue;
    const String descriptor = s.Description()->Tab_Desc();
    const TSClass_Table* from = source.TABLES_FindTable(descriptor);
    const TSClass_Record* values = from && from->RecordCount() > 0 ? from->GetRecord(0) : nullptr;
    const TSClass_FieldDefs& fields = *s.FieldDefs();
    // the first two fields are the record keys, never head content
    for (int f = 2; f < fields.Count(); ++f) {
      const String name = fields.Field(f)->Field_Name();
      // only a head field this object has, in whichever general-data table holds it
      bool has = false;
      for (int k = 0; k < own.Count() && !has; ++k) {
        const TSClass_TableStructure& mine = *own.Structure(k);
        has = IsCheckedStructureOfType(mine, 1) && mine.FieldDefs()->FindFieldIndex(name) >= 2;
        if (has)
          if (TSClass_Record* r = GENDATA_FindRecord(mine.Description()->Tab_Desc()); r && r->RecordID <= 0)
            r->RecordID = 1;
      }
      // written as every head change is: the record is marked for writing,
      // and so is the location register when the field is one of its columns
      if (has) GENDATA_SetFieldContent(name, values ? values->GetValue(name) : String(), true, false);
    }
    if (TSClass_Table* mine = TABLES_FindTable(descriptor)) mine->TableData()->WasUpdateC = true;
  }
}

void TSClass_StavixObject::TABLES_AssignClassData(TPJO_LocationObject& source) {
  TSClass_Tables& tables = *source.LocationTables();
  TSClass_ObjectTypeDefinitions& sourceDefinitions = *source.LocationDefinitions();
  for (int i = 0; i < tables.Count(); ++i) {
    const TSClass_Table& from = *tables.Table(i);
    const String descriptor = from.Descriptor();
    const TSClass_TableStructure* s = sourceDefinitions.TableStructureByDescriptor(descriptor);
    if (!s || !s->ObjectTypeStructureChecked || !s->Description()->HasClassData()) continue;
    TSClass_Table* mine = TABLES_TableNeeded(descriptor);
    if (!mine) break;
    if (!mine->TableStructure()->Description()->HasClassData()) continue;
    mine->TableData()->WasUpdateC = true;
    mine->SetTableClassData(from.TableClassData() ? from.TableClassData()->CreateCopy()
                                                  : TS_Stavix::CreateRoot<TS_Stavix>());
  }
}

void TSClass_StavixObject::TABLES_AssignDataByFieldName(TPJO_LocationObject& source, const String& sourceDescriptor,
                                                        const String& destinationDescriptor,
                                                        const std::vector<String>* changeList) {
  const TSClass_Table* from = source.TABLES_FindTable(sourceDescriptor);
  if (!from || from->RecordCount() == 0) return;
  TSClass_Table* to = TABLES_TableNeeded(destinationDescriptor);
  if (!to) return;
  to->TableData()->ClearRecords();
  const TSClass_FieldDefs& sourceFields = *from->FieldDefs();
  TSClass_FieldDefs& fields = *to->FieldDefs();
  // source field index -> this table's field index (-1: not taken over)
  std::vector<int> map(size_t(std::clamp(sourceFields.Count(), 0, kAssignMaxFieldIndex + 1)), -1);
  for (size_t i = 2; i < map.size(); ++i) {
    const TSClass_FieldDef& sf = *sourceFields.Field(int(i));
    int index = -1;
    const TSClass_FieldDef* df = fields.FindFieldDef(RenamedField(sf.Field_Name(), changeList), index);
    if (df && index >= 0 && df->CanAssignData(sf)) map[i] = index;
  }
  for (int r = 0; r < from->RecordCount(); ++r) {
    const TSClass_Record& values = *from->GetRecord(r);
    if (values.IsEmpty()) continue;
    TSClass_Record* copy = to->TableData()->AppendRecord(values.RecordID, true);
    for (int v = 0; v < values.ValueCount(); ++v) {
      const TMEMClass_RecordValue& value = *values.GetRecordValueAt(v);
      if (value.FieldIndex < map.size() && map[value.FieldIndex] >= 0)
        copy->AddValue(map[value.FieldIndex], value.Value, value.MesValExt.get());
    }
  }
  to->TableData()->WasUpdateC = true;
}

void TSClass_StavixObject::TABLES_AssignMapObjectType(TPJO_LocationObject& source, bool clearSourceTableData) {
  TABLES_AssignGENDATA(source);
  TABLES_AssignClassData(source);
  TSClass_Tables& tables = *source.LocationTables();
  for (int i = 0; i < tables.Count(); ++i) {
    TSClass_Table& from = *tables.Table(i);
    if (from.Tab_Type() == 1) continue;
    const String descriptor = from.Descriptor();
    TABLES_AssignDataByFieldName(source, descriptor, descriptor);
    if (clearSourceTableData) from.TableData()->ClearRecords();
  }
}

bool TSClass_StavixObject::TOLVAN_IsResultObject() const {
  const String type = ObjectDescriptor();
  bool resultType = false;
  for (const char16_t* t : {u"G1GRACTN", u"G1GRANLY", u"G1GRPANL", u"G1GRGRM"}) resultType |= SameText(type, t);
  if (!resultType) return false;
  // OBJECTOPT is a head field like any other: it may lie in any head table of
  // the type (the calculation types keep it in a shared table behind the one
  // of their class data). The first table holding a value answers; nothing is
  // created for the question.
  for (const TSClass_TableStructure* s : GENDATA_Structures()) {
    const TSClass_Table* head = TABLES_FindTable(s->Description()->Tab_Desc());
    if (!head || head->RecordCount() == 0) continue;
    const TSClass_Record& r = *head->GetRecord(0);
    const int k = r.FindFieldIndex(u"OBJECTOPT");
    const String value = k >= 0 ? Ext_Str::Trim(r.GetValue(k)) : String();
    if (value.empty()) continue;
    int32_t option = 0;
    return Ext_Str::TryTextToInt(value, option) && option == 2;
  }
  return false;
}

}  // namespace stavix
