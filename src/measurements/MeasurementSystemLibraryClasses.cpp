/*
 * Puts the measurement classes into the class registry behind a once flag, so that repeated calls
 * add them a single time.
 */
#include "measurements/MeasurementSystemLibraryClasses.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "measurements/TS_DataSeqImportFiltersDefs.h"
#include "measurements/TS_GrainCalculation.h"
#include "measurements/TS_ListCompareOptions.h"
#include "measurements/TS_MesEdit_DatTypOptions.h"
#include "measurements/TS_MesValueExtensions.h"

namespace stavix {

void AddMeasurementSystemLibraryClasses() {
  static std::once_flag once;
  // Concurrent callers wait here until the first has finished; an exception leaves the flag unset,
  // and the next call starts again.
  std::call_once(once, [] {
    AddMesValueExtensionClasses();
    AddDataSeqImportFilterClasses();
    AddImplementedClass(TSClass_MesEdit_DatTypOptions::StaticClassInfo());
    AddImplementedClass(TSClass_ListCompareOptions::StaticClassInfo());
    AddImplementedClass(TSClass_GrainCalculation::StaticClassInfo());
  });
}

}  // namespace stavix
