/*
 * Start-up step that makes the input-mask and dynamic measurement data classes known to the class
 * registry and then registers the input-mask services. Both happen inside one call_once, after the
 * data model's classes, so a caller that returns from here finds classes and services in place.
 */
#include "measurements/MeasurementInputMaskClasses.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "measurements/TS_DynamicMeasurementData.h"
#include "measurements/TS_InputMaskLists.h"
#include "measurements/TS_InputMaskRegistration.h"
#include "measurements/TS_Mask.h"
#include "measurements/TS_InputMaskRegistrationItems.h"
#include "model/ModelClasses.h"

namespace stavix {

void AddMeasurementInputMaskClasses() {
  static std::once_flag once;
  // An exception leaves the flag unset, and the next call then repeats the whole sequence,
  // including classes that were already added.
  std::call_once(once, [] {
    AddModelClasses();
    AddImplementedClass(TSClass_InputMaskRegistrationItem::StaticClassInfo());
    AddImplementedClass(TSClass_InputMaskRegistrationItems::StaticClassInfo());
    AddImplementedClass(TSClass_InputMaskList::StaticClassInfo());
    AddImplementedClass(TSClass_InputMaskLists::StaticClassInfo());
    AddImplementedClass(TSClass_DynamicMeasurementData::StaticClassInfo());
    // The list holds addresses because an initializer list cannot hold references; this way the
    // registry receives the static class info objects themselves and not copies. A new mask class
    // needs its entry here.
    for (const TS_ClassInfo* c :
         {&TSClass_MaskItem_Position::StaticClassInfo(), &TSClass_MaskItem_Basic::StaticClassInfo(),
          &TSClass_MaskItem_EditValidRange::StaticClassInfo(), &TSClass_MaskItem_EditValidFloat::StaticClassInfo(),
          &TSClass_MaskItem_EditValidFormat::StaticClassInfo(), &TSClass_MaskItem_EditValidLookup::StaticClassInfo(),
          &TSClass_MaskItem_EditValidDictionary::StaticClassInfo(), &TSClass_MaskItem_Edit::StaticClassInfo(),
          &TSClass_MaskItem_Label::StaticClassInfo(), &TSClass_MaskItem_Bevel::StaticClassInfo(),
          &TSClass_MaskItem_Button::StaticClassInfo(), &TSClass_MaskItem_Radio::StaticClassInfo(),
          &TSClass_MaskItems::StaticClassInfo(), &TSClass_MaskPage::StaticClassInfo(),
          &TSClass_MaskPages::StaticClassInfo(), &TSClass_Mask::StaticClassInfo(),
          &TSClass_InputMaskRegistration::StaticClassInfo()})
      AddImplementedClass(*c);
    // Runs within the guard, so later calls do not register the services again, unlike the
    // look-ups in AddMeasurementDataTypeClasses, which are set on every call.
    RegisterInputMaskServices();
  });
}

}  // namespace stavix
