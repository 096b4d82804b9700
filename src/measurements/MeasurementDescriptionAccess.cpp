/*
 * Lets an object look upward for the description or data type that owns it and for its resource
 * language, and keeps the one shared hook through which the system library's description is
 * reached.
 */
#include "measurements/MeasurementDescriptionAccess.h"

#include "core/TS_OBJ.h"
#include "dictionaries/DictionaryServices.h"

namespace stavix {

// Null comes back for a null object, for one without such an ancestor, and for an ancestor that
// has the class id but does not implement the interface, so callers must test the result.
IMeasurementDescription* OwningMeasurementDescription(const TS_Stavix* object) {
  TS_Stavix* d = object ? object->GetParentClass(kClassIdMeasurementDescription) : nullptr;
  return dynamic_cast<IMeasurementDescription*>(d);
}

IMeasurementDataType* OwningMeasurementDataType(const TS_Stavix* object) {
  TS_Stavix* d = object ? object->GetParentClass(kClassIdMeasurementDataType) : nullptr;
  return dynamic_cast<IMeasurementDataType*>(d);
}

TResourceLanguage ObjectResourceLanguage(const TS_Stavix& object) {
  int32_t id = object.GetLanguageID();
  // The sign is tested before the cast because -1 would turn into 65535 as a uint16_t and be
  // looked up as a table set.
  return id < 0 ? TResourceLanguage::sstr_german : TableSetResourceLanguage(uint16_t(id));
}

TMeasurementDescriptionHooks& MeasurementDescriptionHooks() {
  // Built on the first call, so registration works however early it runs.
  static TMeasurementDescriptionHooks hooks;
  return hooks;
}

IMeasurementDescription* SystemMeasurementDescription() {
  auto& h = MeasurementDescriptionHooks();
  return h.SystemDescription ? h.SystemDescription() : nullptr;
}

}  // namespace stavix
