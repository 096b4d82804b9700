/*
 * Registers the value methods, inventory type, short cut, plausibility and parameter group classes
 * with the class registry, once and after the data model's classes.
 */
#include "measurements/MeasurementMethodClasses.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MesValueMethods.h"
#include "measurements/TS_Plausibilities.h"
#include "measurements/TS_ShortCut.h"
#include "model/ModelClasses.h"

namespace stavix {

void AddMeasurementMethodClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Called here so that this start-up also works on its own, whichever of the measurement
    // start-ups runs first.
    AddModelClasses();
    AddImplementedClass(TSClass_MesValueMethod::StaticClassInfo());
    AddImplementedClass(TSClass_MesValueMethods::StaticClassInfo());
    AddImplementedClass(TSClass_MeasurementInvType::StaticClassInfo());
    AddImplementedClass(TSClass_ShortCut::StaticClassInfo());
    AddImplementedClass(TSClass_Plausibility::StaticClassInfo());
    AddImplementedClass(TSClass_Plausibilities::StaticClassInfo());
    AddImplementedClass(TSClass_MeasurementParameterGroup::StaticClassInfo());
    AddImplementedClass(TSClass_MeasurementParameterGroups::StaticClassInfo());
    // Only the collection of data type groups is added here; the single group class follows in
    // AddMeasurementDataTypeClasses, which calls this function first.
    AddImplementedClass(TSClass_MeasurementDataTypeGroups::StaticClassInfo());
  });
}

}  // namespace stavix
