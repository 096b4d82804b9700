// The description of a field-definition table as a list of field
// definitions (one process-wide object made at start-up).
#pragma once

#include "core/TS_OBJ.h"
#include "model/TS_FieldDefs.h"

namespace stavix {

class TSClass_StructureDefinition : public TS_Stavix {
  STAVIX_CLASS(TSClass_StructureDefinition, TS_Stavix)
 public:
  void InitProperties() override;
  // A definition without fields receives the thirteen columns TAB_DESC to FIELD_DEF.
  void SetDefaults() override;

  TSClass_FieldDefs* FieldDefs() const { return GetChild<TSClass_FieldDefs>(1); }
};

// The process-wide structure definition (null outside the start-up's life).
TSClass_StructureDefinition* StructureDefinition();
void CreateStructureDefinition();
void FreeStructureDefinition();

// Registers the class (once).
void AddStructureDefinitionClasses();

}  // namespace stavix
