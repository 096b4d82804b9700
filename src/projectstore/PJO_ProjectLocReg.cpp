// The location register operations of an open project: reading the register
// entry of a location (with its filter and sample rows) into the project's
// cache, heights and depths converted between the stored and the shown unit
// system; writing the register row of a location; and the location list.
#include <algorithm>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

using PrjTUT = TUnitType;
using PrjTUC = TUnitConversionType;

// Converts a height or depth column of the row; 0, an empty text and a text
// that is no number stay as they are.
void PrjConvertHeight(const TSClass_Table& table, TSClass_Record& row, StringView fieldName, PrjTUC conversion) {
  // The conversion is settled before the column is looked up, and a table without the column is
  // left alone.
  if (conversion == PrjTUC::uvc_NoConversion) return;
  const int i = table.FieldDefs()->FindFieldIndex(fieldName);
  if (i < 0) return;
  bool ok = false;
  double v = row.GetValueReal(i, ok);
  if (!ok) return;
  // After the return above only the two real conversions are left, so anything but metric to
  // imperial is mode 2, imperial to metric.
  const int mode = conversion == PrjTUC::ucv_Metric2Imperial ? 1 : 2;
  if (Ext_Str::ConvertUnitValue(v, kLocRegHeightUnitSpec, mode, 2, 2)) row.SetValue(i, Ext_Str::FloatToDotStr(v));
}

// The text of a height or depth given in the stored unit, as the cache
// shows it.
String PrjShownHeight(const String& stored, PrjTUC conversion) {
  // The stored text comes back unchanged when it cannot be read as a number, when no conversion is
  // asked for, or when the conversion itself fails.
  bool ok = false;
  double v = Ext_Str::TextToFloatCheck(stored, ok);
  if (!ok || conversion == PrjTUC::uvc_NoConversion) return stored;
  const int mode = conversion == PrjTUC::ucv_Metric2Imperial ? 1 : 2;
  return Ext_Str::ConvertUnitValue(v, kLocRegHeightUnitSpec, mode, 2, 2) ? Ext_Str::FloatToDotStr(v) : stored;
}

PrjTUT PrjUnitOf(bool imperial) { return imperial ? PrjTUT::tuc_imperial : PrjTUT::tuc_metric; }

// Whether the cached entry shows its values as the wanted unit system asks.
bool PrjCacheFits(const TPJO_LOCRegInfo& info, PrjTUT wanted) {
  // The original system asks for equal source and destination units, whatever they are. For
  // tuc_locreg the cached entry's own display flag names the system it has to be in.
  switch (wanted) {
    case PrjTUT::tuc_original: return info.SrcUnitType() == info.DstUnitType();
    case PrjTUT::tuc_metric:
    case PrjTUT::tuc_imperial: return info.DstUnitType() == wanted;
    case PrjTUT::tuc_locreg: return info.DstUnitType() == PrjUnitOf(info.ShowImperialUnit());
  }
  return false;
}

}  // namespace

// The stored unit is taken from the entry now in the cache, so the register row must be read
// before this is called. Stored metric and wanted imperial gives ucv_Metric2Imperial; stored
// imperial and wanted imperial gives no conversion.
TUnitConversionType TSClass_DatabaseProject::HeightConversion(TUnitType wanted) const {
  const TPJO_LOCRegInfo& info = *LOCRegInfo;
  const bool storedImperial = info.ImperialUnit();
  switch (wanted) {
    case PrjTUT::tuc_metric: return storedImperial ? PrjTUC::ucv_Imperial2Metric : PrjTUC::uvc_NoConversion;
    case PrjTUT::tuc_imperial: return storedImperial ? PrjTUC::uvc_NoConversion : PrjTUC::ucv_Metric2Imperial;
    case PrjTUT::tuc_locreg:
      // Equal flags mean the values are stored in the very system they are to be shown in.
      if (storedImperial == info.ShowImperialUnit()) return PrjTUC::uvc_NoConversion;
      return storedImperial ? PrjTUC::ucv_Imperial2Metric : PrjTUC::ucv_Metric2Imperial;
    case PrjTUT::tuc_original: return PrjTUC::uvc_NoConversion;
  }
  return PrjTUC::uvc_NoConversion;
}

// Only tuc_locreg can be overridden. When the project's registry section has ObjectUnitsType 1,
// ObjectUnits picks imperial (not 0) or metric (0) for the whole project; with another value
// tuc_locreg stays and each location's own flag decides.
TUnitType TSClass_DatabaseProject::GetLoadUnitType(TUnitType wanted) const {
  if (wanted != PrjTUT::tuc_locreg) return wanted;
  const String section = ProjectID();
  if (ReadRegInteger(u"Projects", section, u"ObjectUnitsType", 0) != 1) return PrjTUT::tuc_locreg;
  return ReadRegInteger(u"Projects", section, u"ObjectUnits", 0) != 0 ? PrjTUT::tuc_imperial : PrjTUT::tuc_metric;
}

// ================================================================ reading

void TSClass_DatabaseProject::LOCREG_ReadInfo(int16_t locationID, TPJ_LocRegLoadSet load, TUnitType unitType) {
  // The entry of the location is reused when it is cached in fitting units, otherwise it is read
  // and converted anew; the filter and sample rows follow only on request.
  TPJO_Database& db = NeedDatabase();
  TPJO_LOCRegInfo& info = *LOCRegInfo;
  // Resolved once up front, so that the cache check, the conversion and the recorded units all
  // follow the same decision.
  const PrjTUT wanted = GetLoadUnitType(unitType);
  // An entry of the right location in the wrong units is dropped as a whole, because the read
  // below runs only when the cached id differs.
  if (info.LocLocId() == locationID && !PrjCacheFits(info, wanted)) info.Clear();
  const TSDO_SQLCondition condition = SQL_GetLocIDClausel(locationID);

  if (info.LocLocId() != locationID) {
    TSClass_Table& loc = info.FLOCREG_Data();
    // the structure is taken from the result each time
    loc.TableData()->ClearRecords();
    loc.FieldDefs()->FreeAll();
    db.ReadUnstructuredTableData(db.SDO_GetPrefixTabName(u"LOC_LOCREG"), u"*", condition, String(), true, loc,
                                 TReadTableContentOptions{});
    // The old row is already gone at this point, so a missing location does not leave the previous
    // one's row in the table.
    if (loc.RecordCount() == 0) throw EStavixError::CreateResFmt(2025, {int(locationID)});
    // Keeps the highest location id read so far; reading a lower one does not set it back.
    LastLocRegLocID = std::max(LastLocRegLocID.Get(), int32_t(locationID));
    // Decided after the read, since HeightConversion looks at the entry in the cache.
    const PrjTUC conversion = HeightConversion(wanted);
    PrjConvertHeight(loc, *loc.GetRecord(0), u"ZCOORDB", conversion);
    PrjConvertHeight(loc, *loc.GetRecord(0), u"ZCOORDE", conversion);
    // These two units are what PrjCacheFits compares later. A row stored in imperial and wanted in
    // metric gets source imperial and destination metric; a later request for the original units
    // finds them unequal and reads again.
    info.SetSrcUnitType(PrjUnitOf(info.ImperialUnit()));
    switch (wanted) {
      case PrjTUT::tuc_original: info.SetDstUnitType(info.SrcUnitType()); break;
      case PrjTUT::tuc_metric:
      case PrjTUT::tuc_imperial: info.SetDstUnitType(wanted); break;
      case PrjTUT::tuc_locreg: info.SetDstUnitType(PrjUnitOf(info.ShowImperialUnit())); break;
    }
    // filter and sample rows of this location converted another way are read again
    if (info.FilLocId == locationID && info.FilConversion != conversion) info.Clear({TPJ_LocRegClear::lrcFIL});
    if (info.PrbLocId == locationID && info.PrbConversion != conversion) info.Clear({TPJ_LocRegClear::lrcPRB});
  }

  if (!load.Has(TPJ_LocRegLoad::lrlAll)) return;
  // Worked out again because the block above is skipped when the location row was already cached.
  const PrjTUC conversion = HeightConversion(wanted);
  struct SubRegister {
    const char16_t* table;
    TSClass_Table& data;
    int32_t& cachedID;
    PrjTUC& cachedConversion;
  };
  // The ids and conversions are references into the cache entry, so the loop updates the entry
  // itself while treating both tables alike.
  const SubRegister subs[] = {{u"LOC_FILREG", info.FFILREG_Data(), info.FilLocId, info.FilConversion},
                              {u"LOC_PRBREG", info.FPRBREG_Data(), info.PrbLocId, info.PrbConversion}};
  for (const SubRegister& sub : subs) {
    if (sub.cachedID == locationID) continue;
    sub.data.TableData()->ClearRecords();
    sub.data.FieldDefs()->FreeAll();
    // The id is withdrawn before the read and set again only after the last row is converted. A
    // failure in between leaves a table that claims no location and is read again next time.
    sub.cachedID = -1;
    db.ReadUnstructuredTableData(db.SDO_GetPrefixTabName(sub.table), u"*", condition, String(), true, sub.data,
                                 TReadTableContentOptions{});
    // No rows at all is a valid result here, unlike for the location row.
    for (int i = 0; i < sub.data.RecordCount(); ++i) {
      PrjConvertHeight(sub.data, *sub.data.GetRecord(i), u"INVZBEG", conversion);
      PrjConvertHeight(sub.data, *sub.data.GetRecord(i), u"INVZEND", conversion);
    }
    sub.cachedID = locationID;
    sub.cachedConversion = conversion;
  }
}

// Reads in the units that GetLoadUnitType picks for tuc_locreg, then records source and
// destination units from the same decision, also when the entry came from the cache.
void TSClass_DatabaseProject::LOCREG_ReadInfoDynamicUnits(int16_t locationID, TPJ_LocRegLoadSet load) {
  LOCREG_ReadInfo(locationID, load, PrjTUT::tuc_locreg);
  TPJO_LOCRegInfo& info = *LOCRegInfo;
  info.SetSrcUnitType(PrjUnitOf(info.ImperialUnit()));
  PrjTUT shown = GetLoadUnitType(PrjTUT::tuc_locreg);
  // Still tuc_locreg means that the registry fixes no system for the project, so the entry's flag
  // chooses.
  if (shown == PrjTUT::tuc_locreg) shown = PrjUnitOf(info.ShowImperialUnit());
  info.SetDstUnitType(shown);
}

// ================================================================ writing

void TSClass_DatabaseProject::LOCREG_InsertUpdate(TExeCmdAction action, const TS_Stavix& object) {
  // The register values of an object come from a hook of the project services; without it the
  // object cannot be written and the call fails before the database is touched.
  const auto& hook = DatabaseProjectServices().LocationRegisterData;
  if (!hook) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"Location object register values")});
  LOCREG_InsertUpdate(action, hook(object));
}

void TSClass_DatabaseProject::LOCREG_InsertUpdate(TExeCmdAction action, const TPJO_LocRegObjectData& values) {
  TPJO_Database& db = NeedDatabase();
  const String tableName = db.SDO_GetPrefixTabName(u"LOC_LOCREG");
  try {
    // Checked inside the try block, so this error also goes through the re-raise that adds the
    // table name.
    if (action != TExeCmdAction::tecmd_insert && action != TExeCmdAction::tecmd_update)
      throw EStavixError::CreateResFmt(kBASMsgRecordAction, {int(action)});
    // The structure known to the database comes first, the built-in system structure second; with
    // neither there is no row to fill.
    StavixPtr<TSClass_Table> table = db.CreateTableFromDatabaseStr(u"LOCREG");
    if (!table) table = db.CreateTableFromSystemStr(u"LOCREG");
    if (!table) throw EStavixError::CreateStr(u"The system table LOCREG has no built-in structure.");
    TSClass_Record& r = *table->AppendRecord();
    r.SetValueByFieldName(u"PRJ_ID", values.ProjectID);
    r.SetValueByFieldName(u"LOCID", IntToStr(values.LocationID));
    r.SetValueByFieldName(u"LOCTYPE", values.ObjectType);
    r.SetValueByFieldName(u"INVID", values.InvID);
    r.SetValueByFieldName(u"OPT_PARAM", IntToStr(values.RegOptions));
    r.SetValueByFieldName(u"XCOORD", values.XCoord);
    r.SetValueByFieldName(u"YCOORD", values.YCoord);
    r.SetValueByFieldName(u"ZCOORDB", values.ZCoordB);
    r.SetValueByFieldName(u"ZCOORDE", values.ZCoordE);
    r.SetValueByFieldName(u"SHORTNAME", values.ShortName);
    r.SetValueByFieldName(u"LONGNAME", values.LongName);
    r.SetValueByFieldName(u"PHYSFILE", values.CreateDate);
    r.SetValueByFieldName(u"EPSG", values.EPSG);
    // INVID picks the row of an update, which sets all other columns of the structure. The -1
    // stands for the last field, and false keeps the update in one statement.
    db.IDCMD_RecordActionExecute(action, &r, tableName, u"INVID", *table->FieldDefs(), -1, false);
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 10132, -1, {tableName});
  }

  TPJO_LOCRegInfo& info = *LOCRegInfo;
  // A new row may belong to the cached location, so the cached location part is dropped and read
  // afresh when it is next needed.
  if (action == TExeCmdAction::tecmd_insert) {
    info.Clear({TPJ_LocRegClear::lrcLOC});
    return;
  }
  // the cache takes the new values only when it holds this location
  if (info.LocLocId() != values.LocationID || !SameText(info.InvID(), values.InvID)) return;
  // The values arrive in the stored unit while the cache shows converted ones, so both heights
  // pass through the entry's conversion. The X and Y coordinates are taken over as they are.
  const PrjTUC conversion = info.UnitConversionType();
  info.SetText(u"XCOORD", values.XCoord);
  info.SetText(u"YCOORD", values.YCoord);
  info.SetText(u"ZCOORDB", PrjShownHeight(values.ZCoordB, conversion));
  info.SetText(u"ZCOORDE", PrjShownHeight(values.ZCoordE, conversion));
  info.SetShortName(values.ShortName);
  info.SetLongName(values.LongName);
  info.SetText(u"EPSG", values.EPSG);
}

// ================================================================ location list

void TSClass_DatabaseProject::LOCREG_GetLocationList(StavixPtr<TSClass_Table>& list,
                                                     const TSDO_SQLCondition& extraCondition,
                                                     const String& sortField) {
  list = TS_Stavix::CreateRoot<TSClass_Table>();
  try {
    TPJO_Database& db = NeedDatabase();
    // Starts from the project's own condition; with no extra condition the list covers the whole
    // project.
    TSDO_SQLCondition where = ProjectIDClausel();
    if (!extraCondition.Empty()) {
      // in parentheses, so that an OR in the extra condition cannot reach
      // other projects: "(PRJ_ID = ?) AND (1=1 AND <extra>)"
      where.Text(u" AND (1=1");
      where.And(extraCondition);
      where.Text(u")");
    }
    db.ReadUnstructuredTableData(db.SDO_GetPrefixTabName(u"LOC_LOCREG"), u"LOCID,LOCTYPE,LONGNAME,PHYSFILE,OPT_PARAM",
                                 where, sortField.empty() ? String(u"LOCID") : sortField, false, *list,
                                 TReadTableContentOptions{});
  } catch (...) {
    // The caller gets either the complete list or null, not a list left half filled by a failed
    // read.
    list.reset();
    throw;
  }
}

void TSClass_DatabaseProject::LOCREG_FreeLocationList(StavixPtr<TSClass_Table>& list) { list.reset(); }

}  // namespace stavix
