/*
 * Holds the differences of one comparison as a typed collection, so AddDiff and Diff can cast the
 * items to the difference class, and registers both classes.
 */
#include "measurements/TS_MeasurementDataTypeDiffs.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementDataTypeDiffs, TS_Stavix)

void TSClass_MeasurementDataTypeDiffs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MeasurementDataTypeDiff>();
}

void TSClass_MeasurementDataTypeDiffs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MeasurementDataTypeDiff::StaticClassInfo();
}

// May be called repeatedly, also from several threads: the once flag lets one call register the
// classes.
void AddMeasurementDataTypeDiffClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_MeasurementDataTypeDiff::StaticClassInfo());
    AddImplementedClass(TSClass_MeasurementDataTypeDiffs::StaticClassInfo());
  });
}

}  // namespace stavix
