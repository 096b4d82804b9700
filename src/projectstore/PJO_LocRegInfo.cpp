/*
 * Keeps one location's register row and the filter and sample rows below it in three in-memory
 * tables, and reads and writes their columns by field name. The typed accessors of the location
 * row end in GetText, GetInt, GetReal or SetText, which work on record 0, so a setter has an
 * effect only once that record exists. The name methods build display texts from the same tables
 * and from the unit the data are shown in. Depths are only labelled here, not converted, so the
 * rows must already be in that unit.
 */
#include "projectstore/PJO_LocRegInfo.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

namespace stavix {

namespace {

// Matches ids with SameText, whereas GetRegTypInvidList drops duplicates with the plain ==
// comparison.
bool LocRegInfoContains(const std::vector<String>& list, StringView text) {
  return std::any_of(list.begin(), list.end(), [&](const String& s) { return SameText(s, text); });
}

// The text of a named column of a record of the table (empty when missing).
String LocRegInfoText(const TSClass_Table& table, const TSClass_Record& row, StringView fieldName) {
  return row.GetValue(table.FieldDefs()->FindFieldIndex(fieldName));
}

double LocRegInfoReal(const TSClass_Table& table, const TSClass_Record& row, StringView fieldName) {
  return row.GetValueReal(table.FieldDefs()->FindFieldIndex(fieldName));
}

}  // namespace

TPJO_LOCRegInfo::TPJO_LOCRegInfo()
    : locReg_(TS_Stavix::CreateRoot<TSClass_Table>()),
      filReg_(TS_Stavix::CreateRoot<TSClass_Table>()),
      prbReg_(TS_Stavix::CreateRoot<TSClass_Table>()) {}

// Defaulted here because the header only forward-declares TSClass_Table, which the owning pointers
// may need complete to release the tables.
TPJO_LOCRegInfo::~TPJO_LOCRegInfo() = default;

// Only the two opposite pairs of metric and imperial convert. While either side is still
// tuc_locreg, the initial value, the answer is no conversion.
TUnitConversionType TPJO_LOCRegInfo::UnitConversionType() const {
  if (FSrcUnit == TUnitType::tuc_metric && FDstUnit == TUnitType::tuc_imperial)
    return TUnitConversionType::ucv_Metric2Imperial;
  if (FSrcUnit == TUnitType::tuc_imperial && FDstUnit == TUnitType::tuc_metric)
    return TUnitConversionType::ucv_Imperial2Metric;
  return TUnitConversionType::uvc_NoConversion;
}

// ================================================================ columns of the location row

TSClass_Record* TPJO_LOCRegInfo::Row() const {
  // Later records of the table are ignored; callers must check for nullptr while the table is
  // empty.
  return locReg_->RecordCount() > 0 ? locReg_->GetRecord(0) : nullptr;
}

String TPJO_LOCRegInfo::GetText(StringView fieldName) const {
  const TSClass_Record* r = Row();
  return r ? LocRegInfoText(*locReg_, *r, fieldName) : String();
}

void TPJO_LOCRegInfo::SetText(StringView fieldName, const String& value) {
  TSClass_Record* r = Row();
  const int i = locReg_->FieldDefs()->FindFieldIndex(fieldName);
  if (r && i >= 0) r->SetValue(i, value);
}

int32_t TPJO_LOCRegInfo::GetInt(StringView fieldName) const {
  const TSClass_Record* r = Row();
  const int i = locReg_->FieldDefs()->FindFieldIndex(fieldName);
  // -1 stands for a missing row or field, so a stored -1 cannot be told from it.
  return r && i >= 0 ? r->GetValueInt(i) : -1;
}

void TPJO_LOCRegInfo::SetInt(StringView fieldName, int32_t value) { SetText(fieldName, IntToStr(value)); }

double TPJO_LOCRegInfo::GetReal(StringView fieldName) const {
  const TSClass_Record* r = Row();
  return r ? LocRegInfoReal(*locReg_, *r, fieldName) : 0;
}

void TPJO_LOCRegInfo::SetReal(StringView fieldName, double value) {
  SetText(fieldName, Ext_Str::FloatToDotStr(value));
}

// Tests the texts because GetReal gives 0 for a missing row as well as for a real zero; a stored
// "0" counts as a coordinate.
bool TPJO_LOCRegInfo::HasCoordinates() const {
  return !GetText(u"XCOORD").empty() && !GetText(u"YCOORD").empty();
}

bool TPJO_LOCRegInfo::OptBit(int32_t bit) const {
  // -1 has every bit set, so without this test a missing row would appear read-only and
  // undeletable. With OPT_PARAM 6, bits 2 and 4 are set and bit 1 is not.
  const int32_t opt = OptParam();
  return opt != -1 && (opt & bit) != 0;
}

// ================================================================ clearing

void TPJO_LOCRegInfo::Clear(TPJ_LocRegClearSet parts) {
  // An empty set has no bits, which selects all three parts.
  const bool all = parts.Bits == 0;
  if (all || parts.Has(TPJ_LocRegClear::lrcLOC)) {
    // The record itself stays, so later setters still have a row to write to. Columns not named
    // here or in the two lists below keep their values.
    SetLocLocId(-1);
    for (const char16_t* f : {u"LOCTYPE", u"INVID", u"SHORTNAME", u"LONGNAME", u"PHYSFILE"}) SetText(f, String());
    for (const char16_t* f : {u"OPT_PARAM", u"XCOORD", u"YCOORD", u"ZCOORDB", u"ZCOORDE", u"EPSG"})
      SetText(f, u"0");
  }
  if (all || parts.Has(TPJ_LocRegClear::lrcFIL)) {
    // The id is reset together with the rows, so it cannot claim rows that are gone.
    FilLocId = -1;
    filReg_->TableData()->ClearRecords();
  }
  if (all || parts.Has(TPJ_LocRegClear::lrcPRB)) {
    PrbLocId = -1;
    prbReg_->TableData()->ClearRecords();
  }
}

// ================================================================ names

void TPJO_LOCRegInfo::GetRegTypInvidList(std::vector<String>& list, TMesPointRegType kind) const {
  list.clear();
  const TSClass_Table* table = nullptr;
  switch (kind) {
    case TMesPointRegType::mprt_LocReg:
      if (Row()) list.push_back(InvID());
      return;
    case TMesPointRegType::mprt_FilReg: table = filReg_.get(); break;
    case TMesPointRegType::mprt_PrbReg: table = prbReg_.get(); break;
    default: return;
  }
  const int f = table->FieldDefs()->FindFieldIndex(u"INVID");
  if (f < 0) return;
  for (int i = 0; i < table->RecordCount(); ++i) {
    const String id = table->GetRecord(i)->GetValue(f);
    // Keeps the first occurrence of each id, in row order.
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  }
}

// Trailing zeros are dropped: metric 3.5 and 12 become "3.5 - 12m". A unit type other than metric
// or imperial gets no suffix.
String TPJO_LOCRegInfo::GetIntervall(TUnitType unitType, double depthFrom, double depthTo) {
  auto text = [](double v) {
    return Ext_Str::Trim(Ext_Str::RemoveTrailingDecimalZeros(Ext_Str::FloatToDotStrFixed(2, v), u'.'));
  };
  String s = text(depthFrom) + u" - " + text(depthTo);
  if (unitType == TUnitType::tuc_metric) s += u"m";
  if (unitType == TUnitType::tuc_imperial) s += u"ft";
  return s;
}

String TPJO_LOCRegInfo::SubEntryName(const TSClass_Table& table, const TSClass_Record& row, bool padName) const {
  String invName = LocRegInfoText(table, row, u"INVNAME");
  // Only names starting with a digit are padded, so "7" becomes "007" while "A7" stays as it is.
  if (padName && !invName.empty() && invName[0] >= u'0' && invName[0] <= u'9')
    invName = Ext_Str::PadLeft(invName, u'0', 3);
  return ShortName() + u" : " + invName + u" (" +
         GetIntervall(FDstUnit, LocRegInfoReal(table, row, u"INVZBEG"), LocRegInfoReal(table, row, u"INVZEND")) + u")";
}

void TPJO_LOCRegInfo::GetNamesListDic(const std::vector<String>& invIDs, TMesPointRegType kind,
                                      std::vector<String>& out) const {
  out.clear();
  const TSClass_Table* table = nullptr;
  switch (kind) {
    case TMesPointRegType::mprt_LocReg:
      if (Row() && LocRegInfoContains(invIDs, InvID()))
        out.push_back(InvID() + u"\t" + LongName() + u"\t" + ShortName());
      return;
    case TMesPointRegType::mprt_FilReg: table = filReg_.get(); break;
    case TMesPointRegType::mprt_PrbReg: table = prbReg_.get(); break;
    default: return;
  }
  // Lines follow the order of the rows, not of invIDs, and ids without a row add nothing. The
  // middle column has the padded name, the last the stored INVNAME.
  for (int i = 0; i < table->RecordCount(); ++i) {
    const TSClass_Record& row = *table->GetRecord(i);
    const String id = LocRegInfoText(*table, row, u"INVID");
    if (!LocRegInfoContains(invIDs, id)) continue;
    out.push_back(id + u"\t" + SubEntryName(*table, row, true) + u"\t" + LocRegInfoText(*table, row, u"INVNAME"));
  }
}

void TPJO_LOCRegInfo::GetVisualName(const String& invID, int& kind, String& name) const {
  kind = kLocRegKindNone;
  name.clear();
  if (Row() && InvID() == invID) {
    name = LongName();
    kind = kLocRegKindLocation;
    return;
  }
  const struct {
    const TSClass_Table* table;
    int kind;
  } registers[] = {{filReg_.get(), kLocRegKindFilter}, {prbReg_.get(), kLocRegKindSample}};
  for (const auto& reg : registers) {
    // The loop runs to the end, so among several rows with the same id the last one gives the
    // name.
    for (int i = 0; i < reg.table->RecordCount(); ++i) {
      const TSClass_Record& row = *reg.table->GetRecord(i);
      if (!SameText(LocRegInfoText(*reg.table, row, u"INVID"), invID)) continue;
      name = SubEntryName(*reg.table, row, false);
      kind = reg.kind;
    }
    // A match among the filter rows ends the search before the sample rows are read.
    if (kind != kLocRegKindNone) return;
  }
}

}  // namespace stavix
