/*
 * Expands short table specs into the definitions of one object type. Each spec becomes a table
 * structure that takes a system structure's fields first and its own after them, and its
 * descriptor joins the type's table list. The system structures must already exist, and the
 * closing check runs once every table is in.
 */
#include "ObjectTypeTables.h"

#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

namespace stavix {

StavixPtr<TSClass_ObjectTypeDefinitions> BuildObjectTypeTables(const String& typeName,
                                                              const std::vector<TObjectTypeTable>& tables) {
  auto otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* type = otd->ObjectTypes()->AddObjectType(typeName, typeName, 0);
  for (const TObjectTypeTable& spec : tables) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    String system = TSClass_ObjectTypeDefinitions::SystemStructureOfKind(spec.Type, spec.DepthNumbered);
    if (system.empty()) system = u"LOCHEADN";
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
    for (const char16_t* f : spec.Fields) {
      const String text = f;
      const size_t colon = text.find(u':');
      const String name = text.substr(0, colon);
      // Skips names the system structure holds and repeats within the spec, so the first
      // definition stands.
      if (ts->FieldDefs()->HasField(name)) continue;
      const String t = colon == String::npos ? String(u"C") : text.substr(colon + 1);
      // "DEPTH:N" becomes 20 wide with 4 decimals and a D field 10 wide; other types, and a bare
      // name as text, get 250 without decimals.
      ts->FieldDefs()->AddField(name, t, t == u"N" ? 20 : t == u"D" ? 10 : 250, t == u"N" ? 4 : 0);
    }
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(spec.Desc);
    ts->Description()->SetTab_Type(uint16_t(spec.Type));
    if (spec.Type == 1) ts->Description()->SetFlag(0, true);
    if (spec.DepthNumbered) ts->Description()->SetFlag(8, true);
    type->TableNames()->AddString(spec.Desc);
  }
  otd->CheckObjectTypeStructures();
  return otd;
}

}  // namespace stavix
