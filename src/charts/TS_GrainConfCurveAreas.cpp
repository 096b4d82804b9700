/*
 * Holds a band as a list of areas, each with a diameter and two percentages, together with a name
 * and an outline curve. TSClass_GrainConfCurveAreas keeps the list and the curve as child objects,
 * and the list adds its entries through AddArea and hands them out through Area. ClassIsValid ties
 * these together: inside the configuration it sorts the list and then demands a name.
 */
#include "charts/TS_GrainConfCurveAreas.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_ValidInfo.h"
#include "graphics/TS_PolyPoints.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfArea, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfAreas, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfCurveAreas, TS_Stavix)

void TSClass_GrainConfArea::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyReal>(2);
  InitProperty<TS_PropertyReal>(3);
}

// The diameter is the sort key, so the sort in ClassIsValid orders a band by grain size, whatever
// order the areas were added in.
Variant TSClass_GrainConfArea::GetSortValue() const { return Variant::FromDouble(Diameter()); }

void TSClass_GrainConfAreas::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainConfArea>();
}

void TSClass_GrainConfAreas::SetDefaults() {
  inherited::SetDefaults();
  // Only an empty list gets the default area, so entries already present are kept. This also meets
  // the minimum of one item set in GetCollectionClassInfo.
  if (Count() == 0) AddArea(63, 0, 100);
}

void TSClass_GrainConfAreas::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_GrainConfArea::StaticClassInfo();
  options.MinItemCount = 1;
}

TSClass_GrainConfArea* TSClass_GrainConfAreas::Area(int index) const {
  // A position outside the list gives nullptr, as does an entry of another class, so callers must
  // test the result.
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_GrainConfArea>() : nullptr;
}

TSClass_GrainConfArea* TSClass_GrainConfAreas::AddArea(double diameter, double fromA, double toA) {
  auto* area = static_cast<TSClass_GrainConfArea*>(AddClassToCollection(TSClass_GrainConfArea::StaticClassInfo()));
  area->SetDiameter(diameter);
  area->SetFromA(fromA);
  area->SetToA(toA);
  return area;
}

void TSClass_GrainConfCurveAreas::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_GrainConfAreas>(2);
  InitStavixClass<TSClass_PolyCurve>(3);
}

String TSClass_GrainConfCurveAreas::GetUserClassName() const {
  const String name = Name();
  return name.empty() ? GetMessage(5363) : name;
}

TSClass_PolyCurve* TSClass_GrainConfCurveAreas::PolyCurve() const { return GetChild<TSClass_PolyCurve>(3); }

bool TSClass_GrainConfCurveAreas::ClassIsValid(TTS_ValidInfo& info) {
  // The configuration is the report area's class: it is known here by name.
  bool inConfiguration = false;
  for (const TS_Stavix* p = ParentStavix; p && !inConfiguration; p = p->ParentStavix)
    inConfiguration = p->ClassName() == u"TSClass_GrainConfiguration";
  TSClass_GrainConfAreas* areas = GrainConfAreas();
  // A list of at most one area needs neither sorting nor a name, and outside the configuration the
  // order is left alone.
  if (!inConfiguration || !areas || areas->Count() <= 1) return true;
  // Sorting comes before the name check, so the order changes even when the call then reports
  // error 1643.
  areas->SortUp(false);
  if (!Name().empty()) return true;
  info.IsValid = false;
  info.InvalidClass = this;
  info.ErrorNumber = 1643;
  info.ErrorMessage = GetMessage(1643);
  return false;
}

void AddGrainConfCurveAreaClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_GrainConfArea::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfAreas::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfCurveAreas::StaticClassInfo());
  });
}

}  // namespace stavix
