// What the geothermal tests share: the table structures of a small object
// type set built in a project database's own definitions.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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

namespace stavix::vozetest {

// Adds the table Desc to the definitions and to the object type: the fields
// of the system structure System, then the named fields not among them (a
// length of 0 makes a number). Kind 1 is the head table.
inline void AddTable(TSClass_ObjectTypeDefinitions& otd, TSClass_ObjectType& type, const char16_t* desc,
                     const char16_t* system, int kind,
                     std::initializer_list<std::pair<const char16_t*, int>> fields) {
  auto* ts = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
  for (const auto& [name, length] : fields)
    if (!ts->FieldDefs()->FindFieldDef(name))
      ts->FieldDefs()->AddField(name, length ? u"C" : u"N", length ? length : 15, length ? 0 : 3);
  ts->FieldDefs()->RenumberFieldCnt();
  ts->Description()->SetTab_Desc(desc);
  ts->Description()->SetTab_Type(uint16_t(kind));
  if (kind == 1) {
    ts->Description()->SetFlag(0, true);
    ts->Description()->SetTab_InvestigationType(u"LOC");
  }
  type.TableNames()->AddString(desc);
}

// The trimmed values of the fields of every record, "|" between them.
inline std::vector<std::string> TableRows(const TSClass_Table& table, std::initializer_list<const char16_t*> fields) {
  std::vector<std::string> rows;
  for (int r = 0; r < table.RecordCount(); ++r) {
    std::string line;
    for (const char16_t* f : fields) {
      if (!line.empty()) line += "|";
      line += ToUtf8(Ext_Str::Trim(table.GetRecord(r)->GetValue(f)));
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace stavix::vozetest
