/*
 * Runs the start-up registrations of the measurement area in one fixed sequence: the calls that
 * add classes come first, then those that register services for data types, databases, measurement
 * data and structure.
 */
#include "measurements/MeasurementServices.h"

#include "measurements/MEASUREMENTS_Data.h"
#include "measurements/MEASUREMENTS_Structure.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataInvidList.h"

namespace stavix {

void RegisterProjectMeasurementServices() {
  AddMeasurementDescriptionClasses();
  AddMesdataDataTypeClasses();
  AddMesdataClasses();
  RegisterMesdataDataTypeServices();
  RegisterDatabaseMeasurementServices();
  RegisterMeasurementDataServices();
  RegisterMeasurementStructureServices();
}

}  // namespace stavix
