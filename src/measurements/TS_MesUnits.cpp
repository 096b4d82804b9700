/*
 * Looks up the factor that turns a value in one unit into another. SetDefaults copies the built-in
 * table into a collection of units, each with its own list of target units, and TryGetFactor
 * searches that collection. One shared instance lives from CreateMeasurementUnits to
 * FreeMeasurementUnits, and MesUnitsTryGetFactor is the entry that also works without it.
 */
#include "measurements/TS_MesUnits.h"

#include "core/Ext_Str.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesTransformation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MesTransformations, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MesUnit, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MesUnits, TS_Stavix)

namespace {

// The initializer_list refers to its entries without owning them. They live as long as the
// constant table, so do not build such an entry in a local variable and keep a copy of its list.
struct TBuiltInConversion {
  const char16_t* From;
  std::initializer_list<std::pair<const char16_t*, double>> To;
};

// The built-in conversions, stored with their texts exactly as written here.
const TBuiltInConversion kBuiltInConversions[] = {
    {u"mg/l", {{u"µg/l", 1000}, {u"g/l", 0.001}, {u"mg/kg TS", 10}, {u"µg/kg TS", 10000}}},
    {u"µg/l", {{u"mg/l", 0.001}, {u"g/l", 0.000001}, {u"mg/kg TS", 0.01}, {u"µg/kg TS", 10}}},
    {u"g/l", {{u"mg/l", 1000}, {u"µg/l", 1000000}}},
    {u"mS/cm", {{u"µS/cm", 1000}}},
    {u"mS/m", {{u"µS/cm", 10}}},
    {u"µS/cm", {{u"mS/cm", 0.001}, {u"mS/m", 0.1}}},
    {u"l", {{u"m³", 0.001}, {u"qbm", 0.001}}},
    {u"m³", {{u"l", 1000}}},
    {u"qbm", {{u"l", 1000}}},
    {u"l/s", {{u"m³/s", 0.001}, {u"qbm/s", 0.001}}},
    {u"m³/s", {{u"l/s", 1000}}},
    {u"qbm/s", {{u"l/s", 1000}}},
    {u"cm", {{u"m", 0.01}}},
    {u"m", {{u"cm", 100}}},
};

// Null before creation and after release. Pointers obtained from MeasurementUnits end with it.
StavixPtr<TSClass_MesUnits> gMeasurementUnits;

}  // namespace

void TSClass_MesTransformation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyReal>(2);
}

void TSClass_MesTransformations::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MesTransformation>();
}

void TSClass_MesUnit::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_MesTransformations>(2);
}

void TSClass_MesUnits::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MesUnit>();
}

void TSClass_MesUnits::SetDefaults() {
  inherited::SetDefaults();
  // A collection that already has units is left alone, so a repeated call adds no duplicates and
  // does not replace existing factors.
  if (Count() > 0) return;
  for (const TBuiltInConversion& c : kBuiltInConversions) {
    auto* unit = static_cast<TSClass_MesUnit*>(AddClassToCollection(TSClass_MesUnit::StaticClassInfo()));
    unit->SetMesUnitName(c.From);
    for (const auto& [to, factor] : c.To) {
      auto* t = static_cast<TSClass_MesTransformation*>(
          unit->Transformations()->AddClassToCollection(TSClass_MesTransformation::StaticClassInfo()));
      t->SetMesUnit(to);
      t->SetFactor(factor);
    }
  }
}

bool TSClass_MesUnits::TryGetFactor(StringView fromMesUnit, StringView toMesUnit, double& factor) const {
  factor = 1;
  // Equal units succeed even when the table does not know them.
  if (SameText(fromMesUnit, toMesUnit)) return true;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_MesUnit* unit = Unit(i);
    if (!SameText(unit->MesUnitName(), fromMesUnit)) continue;
    const TSClass_MesTransformations* list = unit->Transformations();
    for (int j = 0; list && j < list->Count(); ++j)
      if (SameText(list->Transformation(j)->MesUnit(), toMesUnit)) {
        factor = list->Transformation(j)->Factor();
        return true;
      }
    // The first unit with the name decides; a second one of the same name would not be searched.
    return false;
  }
  return false;
}

double TSClass_MesUnits::GetFactor(StringView fromMesUnit, StringView toMesUnit) const {
  double factor = 1;
  // The result is dropped on purpose, as factor is 1 after a failure. Callers that must tell
  // "unknown" from a true 1 need TryGetFactor.
  TryGetFactor(fromMesUnit, toMesUnit, factor);
  return factor;
}

void CreateMeasurementUnits() {
  if (!gMeasurementUnits) gMeasurementUnits = TS_Stavix::CreateRoot<TSClass_MesUnits>();
}

void FreeMeasurementUnits() { gMeasurementUnits.reset(); }

const TSClass_MesUnits* MeasurementUnits() { return gMeasurementUnits.get(); }

bool MesUnitsTryGetFactor(StringView fromMesUnit, StringView toMesUnit, double& factor) {
  if (const TSClass_MesUnits* units = MeasurementUnits()) return units->TryGetFactor(fromMesUnit, toMesUnit, factor);
  factor = 1;
  return SameText(fromMesUnit, toMesUnit);
}

}  // namespace stavix
