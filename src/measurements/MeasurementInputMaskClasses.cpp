#include "measurements/MeasurementInputMaskClasses.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "measurements/TS_DynamicMeasurementData.h"
#include "measurements/TS_InputMaskLists.h"
#include "measurements/TS_InputMaskRegistrationItems.h"
#include "model/ModelClasses.h"

namespace stavix {

void AddMeasurementInputMaskClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddModelClasses();
    AddImplementedClass(TSClass_InputMaskRegistrationItem::StaticClassInfo());
    AddImplementedClass(TSClass_InputMaskRegistrationItems::StaticClassInfo());
    AddImplementedClass(TSClass_InputMaskList::StaticClassInfo());
    AddImplementedClass(TSClass_InputMaskLists::StaticClassInfo());
    AddImplementedClass(TSClass_DynamicMeasurementData::StaticClassInfo());
  });
}

}  // namespace stavix
