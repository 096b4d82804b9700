/*
 * Hands the static class infos of the transformations, units, comparison lists and formulas to the
 * class registry in one guarded pass, with the data model's classes going in ahead of them.
 */
#include "measurements/MeasurementCompListClasses.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MesUnits.h"
#include "model/ModelClasses.h"

namespace stavix {

void AddMeasurementCompListClasses() {
  static std::once_flag once;
  // AddMeasurementDataTypeClasses also comes through here, so the flag keeps repeated calls from
  // adding the list twice. A concurrent caller waits until the running pass ends; if the pass
  // throws, the flag stays unset and the next call starts again from the top.
  std::call_once(once, [] {
    AddModelClasses();
    AddImplementedClass(TSClass_MesTransformation::StaticClassInfo());
    AddImplementedClass(TSClass_MesTransformations::StaticClassInfo());
    AddImplementedClass(TSClass_MesUnit::StaticClassInfo());
    AddImplementedClass(TSClass_MesUnits::StaticClassInfo());
    AddImplementedClass(TSClass_CompListField::StaticClassInfo());
    AddImplementedClass(TSClass_CompListFields::StaticClassInfo());
    AddImplementedClass(TSClass_CompList::StaticClassInfo());
    AddImplementedClass(TSClass_CompLists::StaticClassInfo());
    AddImplementedClass(TSClass_CompListGroup::StaticClassInfo());
    AddImplementedClass(TSClass_CompListGroups::StaticClassInfo());
    AddImplementedClass(TSClass_CompListDatTyp::StaticClassInfo());
    AddImplementedClass(TSClass_CompListCollection::StaticClassInfo());
    AddImplementedClass(TSClass_CalcFormula::StaticClassInfo());
    AddImplementedClass(TSClass_CalcFormulas::StaticClassInfo());
  });
}

}  // namespace stavix
