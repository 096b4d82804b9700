// The linker of a linked summary table: one part per data type shown side
// by side, ordered by its position in the main data-type list, the data
// types that describe states or defaults last. While a summary table is
// built, each part holds the records of one inventory id that are still to
// be linked; the linker knows the columns of the parts, of the offset and
// of the object's own data in the summary table.
#pragma once

#include <functional>
#include <vector>

#include "core/TS_Collections.h"
#include "core/TS_OBJ.h"
#include "model/TS_Record.h"

namespace stavix {

class TSClass_FieldDefs;
class TSClass_MeasurementDataType;
class TSClass_StavixObject;
class TSClass_Table;

enum class TIDO_LinkType : uint8_t { tidolt_smpname, tidolt_smpdate };

// One data type taking part in the link.
class TIDO_LinkPart {
 public:
  // The position of a data type that describes states or defaults.
  static constexpr int kStateIndex = 999;

  TIDO_LinkPart() = default;
  ~TIDO_LinkPart() { ClearPartData(); }
  TIDO_LinkPart(const TIDO_LinkPart&) = delete;
  TIDO_LinkPart& operator=(const TIDO_LinkPart&) = delete;

  String DatTypeDesc;
  const TSClass_MeasurementDataType* RootDatType = nullptr;
  // The records of the inventory id being linked; a private copy when
  // FreePartData is set, else the data type's calculated complex table.
  TSClass_Table* PartData = nullptr;
  bool FreePartData = true;
  int SumStrStart = -1;
  int PartFieldCnt = 0;
  int OffsetField = -1;
  int LinkField = -1;
  int StateIndex = 0;

  // Frees a private copy; a table that is not the part's own stays.
  void ClearPartData();
  bool HasRecords() const;
};

class TIDO_Linker : public TStavixSortedObjectCollection<TIDO_LinkPart, int> {
 public:
  TIDO_Linker() : TStavixSortedObjectCollection(true) {}
  int KeyOf(const TIDO_LinkPart* item) const override { return item->StateIndex; }

  int INVIDType = 0;
  TIDO_LinkType LinkType = TIDO_LinkType::tidolt_smpname;
  bool LinkOffsets = false;
  int MESCBEGPOFF = -1;
  int MESCGEOLDESC = -1;
  int SMPGEOLDESC_FROM = -1;
  int SMPGEOLDESC_TO = -1;
  int SMPGROUNDUNIT = -1;
  int ZBegField = -1;
  int GenDataStart = -1;
  std::vector<String> DTListMain;

  // The first part, in linker order, that is not a state-or-default part and
  // still holds records; none when none.
  TIDO_LinkPart* SearchPartWithData() const;
  void ClearPartData();
};

}  // namespace stavix
