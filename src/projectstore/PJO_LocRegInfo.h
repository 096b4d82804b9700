// The location register entry an open project keeps of the location it read
// last: the register row of the location and the filter and sample rows
// below it, with the unit system its heights and depths are stored in and
// the one they are shown in.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "database/SDO_CORE_Records.h"
#include "model/TS_FieldDef.h"
#include "model/TS_Record.h"
#include "model/TS_TableDescription.h"

namespace stavix {

class TSClass_Record;
class TSClass_Table;

// TUnitConversionType (the direction of a unit conversion) is the model's.

// The parts of the cached entry that Clear empties (the empty set: all).
enum class TPJ_LocRegClear : uint8_t { lrcLOC = 0, lrcFIL = 1, lrcPRB = 2 };
using TPJ_LocRegClearSet = TSDOSet<TPJ_LocRegClear>;

// What a register read loads: lrlAll the location with its filter and
// sample rows, lrlLOC the location row alone.
enum class TPJ_LocRegLoad : uint8_t { lrlAll = 0, lrlLOC = 1 };
using TPJ_LocRegLoadSet = TSDOSet<TPJ_LocRegLoad>;

// Bits of OPT_PARAM.
inline constexpr int32_t kLocOptReadOnly = 1;
inline constexpr int32_t kLocOptNoDelete = 2;
inline constexpr int32_t kLocOptImperialUnit = 4;
inline constexpr int32_t kLocOptShowImperialUnit = 8;

// The unit pair of heights and depths: metres and feet, two decimals each.
inline constexpr const char16_t* kLocRegHeightUnitSpec = u"m@20.2_ft@20.2";

// The kinds GetVisualName answers.
inline constexpr int kLocRegKindNone = 0;
inline constexpr int kLocRegKindLocation = 1;
inline constexpr int kLocRegKindFilter = 2;
inline constexpr int kLocRegKindSample = 3;

class TPJO_LOCRegInfo {
 public:
  TPJO_LOCRegInfo();
  ~TPJO_LOCRegInfo();
  TPJO_LOCRegInfo(const TPJO_LOCRegInfo&) = delete;
  TPJO_LOCRegInfo& operator=(const TPJO_LOCRegInfo&) = delete;

  // The location row (first record), the filter rows and the sample rows.
  TSClass_Table& FLOCREG_Data() const { return *locReg_; }
  TSClass_Table& FFILREG_Data() const { return *filReg_; }
  TSClass_Table& FPRBREG_Data() const { return *prbReg_; }

  // Location whose filter and sample rows are cached; -1 when none.
  int32_t FilLocId = -1;
  int32_t PrbLocId = -1;
  // The unit system the cached object's data are stored in and shown in.
  TUnitType SrcUnitType() const { return FSrcUnit; }
  void SetSrcUnitType(TUnitType t) { FSrcUnit = t; }
  TUnitType DstUnitType() const { return FDstUnit; }
  void SetDstUnitType(TUnitType t) { FDstUnit = t; }
  TUnitConversionType UnitConversionType() const;

  // --- the columns of the location row (missing field or no row: -1, 0 or
  // empty text on reading; writes are ignored) ---
  int32_t LocLocId() const { return GetInt(u"LOCID"); }
  void SetLocLocId(int32_t v) { SetInt(u"LOCID", v); }
  int32_t OptParam() const { return GetInt(u"OPT_PARAM"); }
  void SetOptParam(int32_t v) { SetInt(u"OPT_PARAM", v); }
  int32_t EPSG() const { return GetInt(u"EPSG"); }
  void SetEPSG(int32_t v) { SetInt(u"EPSG", v); }
  String LocType() const { return GetText(u"LOCTYPE"); }
  void SetLocType(const String& v) { SetText(u"LOCTYPE", v); }
  String InvID() const { return GetText(u"INVID"); }
  void SetInvID(const String& v) { SetText(u"INVID", v); }
  String ShortName() const { return GetText(u"SHORTNAME"); }
  void SetShortName(const String& v) { SetText(u"SHORTNAME", v); }
  String LongName() const { return GetText(u"LONGNAME"); }
  void SetLongName(const String& v) { SetText(u"LONGNAME", v); }
  String PhysFile() const { return GetText(u"PHYSFILE"); }
  void SetPhysFile(const String& v) { SetText(u"PHYSFILE", v); }
  double XCoord() const { return GetReal(u"XCOORD"); }
  void SetXCoord(double v) { SetReal(u"XCOORD", v); }
  double YCoord() const { return GetReal(u"YCOORD"); }
  void SetYCoord(double v) { SetReal(u"YCOORD", v); }
  double ZCoordB() const { return GetReal(u"ZCOORDB"); }
  void SetZCoordB(double v) { SetReal(u"ZCOORDB", v); }
  double ZCoordE() const { return GetReal(u"ZCOORDE"); }
  void SetZCoordE(double v) { SetReal(u"ZCOORDE", v); }
  // True when the texts of XCOORD and YCOORD are both non-empty.
  bool HasCoordinates() const;

  // --- option bits ---
  bool LocIsReadOnly() const { return OptBit(kLocOptReadOnly); }
  bool ADCReadOnly() const { return OptBit(kLocOptReadOnly); }
  bool LocIsNoDelete() const { return OptBit(kLocOptNoDelete); }
  bool ImperialUnit() const { return OptBit(kLocOptImperialUnit); }
  bool ShowImperialUnit() const { return OptBit(kLocOptShowImperialUnit); }
  bool CanDeleteLoc() const { return !LocIsReadOnly() && !LocIsNoDelete(); }

  // Empties the named parts: the location part in its existing row (id -1,
  // texts empty, numbers 0), the filter and sample parts by removing their
  // rows and setting their location id to -1.
  void Clear(TPJ_LocRegClearSet parts = {});

  // The inventory ids of one register: the location's own, or the distinct
  // ids of the filter or sample rows.
  void GetRegTypInvidList(std::vector<String>& list, TMesPointRegType kind) const;
  // "<from> - <to>" with at most two decimals, followed by "m" or "ft".
  static String GetIntervall(TUnitType unitType, double depthFrom, double depthTo);
  // One line "INVID<tab>name<tab>..." for each cached entry whose inventory
  // id is among the given ones.
  void GetNamesListDic(const std::vector<String>& invIDs, TMesPointRegType kind, std::vector<String>& out) const;
  // The name of a cached entry and its kind (kLocRegKind...).
  void GetVisualName(const String& invID, int& kind, String& name) const;

  // The text of a column of the location row (empty when missing).
  String GetText(StringView fieldName) const;
  void SetText(StringView fieldName, const String& value);

 private:
  TSClass_Record* Row() const;
  int32_t GetInt(StringView fieldName) const;
  void SetInt(StringView fieldName, int32_t value);
  double GetReal(StringView fieldName) const;
  void SetReal(StringView fieldName, double value);
  bool OptBit(int32_t bit) const;
  // The name of a filter or sample row: "SHORTNAME : INVNAME (interval)".
  String SubEntryName(const TSClass_Table& table, const TSClass_Record& row, bool padName) const;

  StavixPtr<TSClass_Table> locReg_;
  StavixPtr<TSClass_Table> filReg_;
  StavixPtr<TSClass_Table> prbReg_;
  TUnitType FSrcUnit = TUnitType::tuc_locreg;
  TUnitType FDstUnit = TUnitType::tuc_locreg;

 public:
  // The conversion the cached filter and sample rows were read with, so that
  // a location read again in another unit system does not keep rows in the
  // old one.
  TUnitConversionType FilConversion = TUnitConversionType::uvc_NoConversion;
  TUnitConversionType PrbConversion = TUnitConversionType::uvc_NoConversion;
};

}  // namespace stavix
