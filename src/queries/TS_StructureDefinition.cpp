/*
 * Holds one process-wide list of field definitions that describes the columns of a
 * field-definition table. CreateStructureDefinition builds the root object and
 * FreeStructureDefinition drops it, so a pointer from StructureDefinition must not be kept beyond
 * that call. The default columns come from a constant table in this file.
 */
#include "queries/TS_StructureDefinition.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "model/TS_FieldDef.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StructureDefinition, TS_Stavix)

namespace {

StavixPtr<TSClass_StructureDefinition> gStructureDefinition;

struct TStructureDefinitionColumn {
  const char16_t* Name;
  const char16_t* Type;
  int Length;
  uint32_t Options;
  uint16_t LongName;
};

constexpr TStructureDefinitionColumn kStructureDefinitionColumns[] = {
    {u"TAB_DESC", u"C", 8, 1, 3669},    {u"FIELD_NAME", u"C", 10, 0, 3470}, {u"FIELD_TYPE", u"C", 1, 0, 7785},
    {u"FIELD_LEN", u"N", 4, 0, 7087},   {u"FIELD_DEC", u"N", 1, 0, 7086},   {u"FIELD_CNT", u"N", 4, 0, 3674},
    {u"FIELD_OPT", u"N", 10, 0, 3675},  {u"FIELD_LONG", u"C", 140, 0, 2051}, {u"FIELD_DIC", u"C", 8, 0, 7787},
    {u"FIELD_GRP", u"C", 3, 0, 1816},   {u"FIELD_UNIT", u"C", 40, 0, 6317}, {u"FIELD_FMT", u"C", 40, 0, 3676},
    {u"FIELD_DEF", u"C", 120, 0, 7786},
};

}  // namespace

void TSClass_StructureDefinition::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_FieldDefs>(1);
}

void TSClass_StructureDefinition::SetDefaults() {
  inherited::SetDefaults();
  TSClass_FieldDefs* defs = FieldDefs();
  // Columns are added only to an empty list, so a list that already has fields keeps them and a
  // repeated call adds no duplicates.
  if (!defs || defs->Count() > 0) return;
  for (const TStructureDefinitionColumn& c : kStructureDefinitionColumns) defs->AddField(c.Name, c.Type, c.Length, 0, 0, c.Options, c.LongName);
}

TSClass_StructureDefinition* StructureDefinition() { return gStructureDefinition.get(); }

void CreateStructureDefinition() { gStructureDefinition = TS_Stavix::CreateRoot<TSClass_StructureDefinition>(); }

void FreeStructureDefinition() { gStructureDefinition.reset(); }

void AddStructureDefinitionClasses() {
  static std::once_flag once;
  // Later calls do nothing, so several modules may ask for the registration without registering
  // the class twice.
  std::call_once(once, [] { AddImplementedClass(TSClass_StructureDefinition::StaticClassInfo()); });
}

}  // namespace stavix
