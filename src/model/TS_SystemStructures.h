// The process-wide built-in definitions of the system tables of a project
// database, built once from the fixed table of system tables and fields.
#pragma once

#include <cstdint>

#include "model/TS_TableStructures.h"

namespace stavix {

// One system table: descriptor, German name, display-name message (0: the German name).
struct TSysTableDef {
  const char16_t* TAB_DESC;
  const char16_t* TAB_NAME;
  uint16_t RESID;
};

// One field of a system table, in column order.
struct TSysFldDef {
  const char16_t* TAB_DESC;
  const char16_t* FIELD_NAME;
  const char16_t* FIELD_TYPE;
  uint8_t FIELD_LEN;
  uint8_t FIELD_DEC;
  uint16_t FIELD_CNT;
  uint32_t FIELD_OPT;
  uint16_t FIELD_ResID;
  const char16_t* FIELD_DIC;
  const char16_t* FIELD_GRP;
  const char16_t* FIELD_UNIT;
  const char16_t* FIELD_FMT;
  const char16_t* FIELD_DEF;
};

// The fixed tables (in table and row order).
const TSysTableDef* SysTableDefs(size_t& count);
const TSysFldDef* SysFldDefs(size_t& count);

class TSClass_SystemStructures : public TS_Stavix {
  STAVIX_CLASS(TSClass_SystemStructures, TS_Stavix)
 public:
  void InitProperties() override;
  // Builds the system structures.
  void SetDefaults() override;

  TSClass_TableStructures* TableStructures() const { return GetChild<TSClass_TableStructures>(1); }
  TSClass_TableStructure* GetSystemStructure(StringView tabDesc) const;
  // Display names and field long names again from the message tables.
  void LanguageChanged();
};

// The global instance: created at start-up, freed at stop.
TSClass_SystemStructures* SystemStructures();
TSClass_SystemStructures* CreateSystemStructures();
void FreeSystemStructures();

}  // namespace stavix
