// SEP records: the fixed-column, line-numbered exchange format of borehole
// layer descriptions. A SEP filter names, for one head-table descriptor,
// which head field stands in which line and columns; the location object
// reads one record into itself and writes itself out through it
// (TSClass_StavixObject::IMPORT_ReadSEP1 and EXPORT_WriteSEPToStrings).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"

namespace stavix {

class TSClass_StavixObject;
class TSClass_Record;

// One field of a SEP record head. LineNr: line of the record (1-based);
// FBeg: first column (1-based); FLen: width (0 on import: to the end of the
// line, at most 255 characters); FDec: decimals of a number on export; FPos:
// 1-based position of the head field among the head table's field
// definitions (0: none; on import 200 is the survey date of LGRBSTV2 objects).
class TSVO_SEPEntry : public TSObject {
 public:
  TSVO_SEPEntry() = default;
  TSVO_SEPEntry(uint8_t lineNr, uint8_t fBeg, uint8_t fLen, uint8_t fDec, uint8_t fPos)
      : LineNr(lineNr), FBeg(fBeg), FLen(fLen), FDec(fDec), FPos(fPos) {}
  TSVO_SEPEntry(const TSVO_SEPEntry&) = default;
  TSVO_SEPEntry& operator=(const TSVO_SEPEntry&) = default;
  uint8_t LineNr = 0, FBeg = 0, FLen = 0, FDec = 0, FPos = 0;
  // Five bytes in this order.
  void Load(TSReader& r) override;
};

// A SEP filter: the head-table descriptor it belongs to and its entries in
// order.
class TSVO_SEPFltr : public TSObject {
 public:
  String HeadDesc;
  std::vector<TSVO_SEPEntry> Entrys;
};

// The gauge of Gauss-Krueger strips by SEP meridian code: 1 6 degrees, 3 12,
// 4 15, any other non-zero code 9; 0 for code 0 (no transformation).
double SEPMeridianDegrees(int32_t meridian);

// What the SEP reader and writer use of other areas; unset hooks give the
// interim answers stated beside them.
struct TSEPRecordServices {
  // The system's SEP filter of a head descriptor (letter case ignored), or
  // nullptr. The legacy files area answers from its filter list. Unset: none.
  std::function<const TSVO_SEPFltr*(const String& headDesc)> FindFilter;

  // The SEP text of each layer of a layer table, in order (the location
  // object's SEP full text, registered with the classes). Unset: no layer text.
  std::function<std::vector<String>(TSClass_StavixObject& object, const String& tableDesc)> LayerFullTextSEPExport;
  // The sample records (of the type-9 table) lying in the depth range of a
  // layer record (AddSEPRecordHooks sets it; unset: no samples).
  std::function<std::vector<const TSClass_Record*>(TSClass_StavixObject& object, const String& tableDesc,
                                                   int layerRecord)>
      SampleList;
  // The well sections read from SEP lines 14 to 18: a borehole section
  // (from, to, diameter), a pipe or filter section (kind, from, to, diameter,
  // material) and a backfill section (kind, from, to) (AddSEPRecordHooks
  // sets them; unset: no sections are added).
  std::function<void(TSClass_StavixObject& object, double from, double to, int32_t diameter)> AddBohrloch;
  std::function<void(TSClass_StavixObject& object, int32_t kind, double from, double to, double diameter,
                     const String& material)>
      AddFilter;
  std::function<void(TSClass_StavixObject& object, int32_t kind, double from, double to)> AddVerfullung;
};
TSEPRecordServices& SEPRecordServices();

// Fills the project store's hooks by which its imports reach the SEP reader
// and the general data of the location objects (AddObjectsClasses runs it).
void AddSEPRecordHooks();

}  // namespace stavix
