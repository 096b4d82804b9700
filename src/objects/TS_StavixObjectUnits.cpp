// Unit conversion of the location object: the stored and shown unit system
// of the location, the conversion of the loaded tables between metric and
// imperial units and the display formats of the dynamic-unit fields.
#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {

// Bit positions in LocRegOptions, not masks: position 2 stands for the value 4, position 3 for 8.
constexpr int kBitReadOnly = 0;
constexpr int kBitReadOnlyMark = 1;
constexpr int kBitStoredImperial = 2;
constexpr int kBitShowImperial = 3;

bool BitOn(int32_t v, int bit) { return (v & (int32_t(1) << bit)) != 0; }
void SetBitTo(int32_t& v, int bit, bool on) {
  if (on)
    v |= int32_t(1) << bit;
  else
    v &= ~(int32_t(1) << bit);
}

}  // namespace

bool TSClass_StavixObject::UNITS_LocRegOptImperialUnit() const { return BitOn(LocRegOptions, kBitStoredImperial); }

bool TSClass_StavixObject::UNITS_ShowLocRegOptImperialUnit() const { return BitOn(LocRegOptions, kBitShowImperial); }

// Sets the unit system of the parameters only; the bits in LocRegOptions are left to the caller.
void TSClass_StavixObject::UNITS_SetLocOptionsImperialUnit(bool setOn) {
  Params()->SetObjectTypeUnits(setOn ? TStavixObjectTypeUnits::tsotu_imperial : TStavixObjectTypeUnits::tsotu_metric);
}

// Stored and shown units are set alike, so that a tuc_locreg load needs no conversion afterwards.
void TSClass_StavixObject::UNITS_SetPrimary(TUnitType primaryUnit) {
  const bool imperial = primaryUnit == TUnitType::tuc_imperial;
  SetBitTo(LocRegOptions, kBitStoredImperial, imperial);
  SetBitTo(LocRegOptions, kBitShowImperial, imperial);
  UNITS_SetLocOptionsImperialUnit(imperial);
}

// The stored unit stays as it is; if the two now differ, the next tuc_locreg load converts.
void TSClass_StavixObject::UNITS_SetLocRegOptShowUnit(TUnitType showUnit) {
  SetBitTo(LocRegOptions, kBitShowImperial, showUnit == TUnitType::tuc_imperial);
}

// Takes over the source's options except the two read-only bits, which must not pass to this
// location: 13 (bits 0, 2 and 3) becomes 12.
void TSClass_StavixObject::UNITS_AssignLocRegOpt(int32_t aSourceLocRegOpt) {
  LocRegOptions = aSourceLocRegOpt;
  UNITS_SetLocOptionsImperialUnit(BitOn(LocRegOptions, kBitStoredImperial));
  SetBitTo(LocRegOptions, kBitReadOnly, false);
  SetBitTo(LocRegOptions, kBitReadOnlyMark, false);
}

// Compares the stored unit with the requested one and chooses a conversion only where they differ.
// Metric data requested as tuc_imperial gives ucv_Metric2Imperial; tuc_original shows the data as
// stored.
void TSClass_StavixObject::UNITS_PrepareConversionType() {
  const bool stored = UNITS_LocRegOptImperialUnit();
  const bool shown = UNITS_ShowLocRegOptImperialUnit();
  TUnitConversionType c = TUnitConversionType::uvc_NoConversion;
  switch (LoadedUnitType) {
    case TUnitType::tuc_original:
      ShowImperialUnit = stored;
      break;
    case TUnitType::tuc_metric:
      ShowImperialUnit = false;
      if (stored) c = TUnitConversionType::ucv_Imperial2Metric;
      break;
    case TUnitType::tuc_imperial:
      ShowImperialUnit = true;
      if (!stored) c = TUnitConversionType::ucv_Metric2Imperial;
      break;
    case TUnitType::tuc_locreg:
      ShowImperialUnit = shown;
      if (stored != shown)
        c = stored ? TUnitConversionType::ucv_Imperial2Metric : TUnitConversionType::ucv_Metric2Imperial;
      break;
  }
  ActConversionType = uint8_t(c);
}

// Restricts the conversion to the table types in aTabs; an empty set means all tables. The values
// are changed in place, so a second call on the same loaded data would convert them again.
void TSClass_StavixObject::UNITS_ConversionAfterLoad(const std::set<int>& aTabs) {
  UNITS_PrepareConversionType();
  const auto conversion = TUnitConversionType(ActConversionType);
  // UnitsConverted is not touched on this path.
  if (conversion == TUnitConversionType::uvc_NoConversion) return;
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) {
    TSClass_Table* t = tables->Table(i);
    if (!aTabs.empty() && !aTabs.count(t->Tab_Type())) continue;
    if (t->TableStructure()->Description()->HasClassData()) {
      // The boreholes of a ground description convert their own layers (the
      // layers of their samples included); other class data keep their units.
      if (auto* gd = dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(t->TableClassData()))
        gd->UGL_Boreholes()->UnitConversion(conversion);
      continue;
    }
    t->UnitConvert(LoadedUnitType, conversion);
  }
  UnitsConverted = true;
}

// Changes formats only, no values. An unlisted unit type and tuc_metric both end up metric, and
// the design profile, if there is one, follows the same unit.
void TSClass_StavixObject::UNITS_PrepareDynamicUnitFldFmt(TUnitType unitType) {
  bool imperial = false;
  switch (unitType) {
    case TUnitType::tuc_imperial: imperial = true; break;
    case TUnitType::tuc_locreg: imperial = UNITS_ShowLocRegOptImperialUnit(); break;
    case TUnitType::tuc_original: imperial = UNITS_LocRegOptImperialUnit(); break;
    default: break;
  }
  const TUnitType target = imperial ? TUnitType::tuc_imperial : TUnitType::tuc_metric;
  ObjectTypeDefinitions()->TableStructures()->SetDynamicUnitFldFmt(target);
  if (DesignProfile) DesignProfile->FieldDefs()->SetDynamicUnitFldFmt(target);
}

void TSClass_StavixObject::UNITS_CheckConversion(TUnitType aUnitType, const std::set<int>& aTabs) {
  // Must be set first, because the choice of the conversion reads it.
  LoadedUnitType = aUnitType;
  if (ObjectTypeDefinitions()->ObjectTypeHasDynamicUnits(ObjectDescriptor())) {
    UNITS_ConversionAfterLoad(aTabs);
    UNITS_PrepareDynamicUnitFldFmt(LoadedUnitType);
  } else {
    // Without dynamic units nothing is converted, and the location is marked as metric in both
    // bits and in the parameters.
    UNITS_SetPrimary(TUnitType::tuc_metric);
  }
}

}  // namespace stavix
