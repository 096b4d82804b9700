/*
 * Gathers the registration of the calculation classes into one call that runs the units' own
 * registration functions in a fixed order.
 */
#include "calculation/TS_Calculation.h"

#include "calculation/TS_InputPropertiesObjectLink.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanExecute.h"
#include "calculation/TS_TolvanFoundation.h"
#include "calculation/TS_TolvanGroundMass.h"
#include "calculation/TS_TolvanUnits.h"

namespace stavix {

// Keeps no once flag of its own, unlike AddWellSettingsClasses, so each call runs every step
// again.
void AddCalculationClasses() {
  // One registration per unit of the area.
  AddInputPropertyClasses();
  AddTolvanUnitClasses();
  AddTolvanDefinitionClasses();
  AddTolvanConfigClasses();
  AddInputPropertyValueClasses();
  AddInputPropertiesValuesClasses();
  AddTolvanAnalysesClasses();
  AddTolvanExecuteClasses();
  AddGroundMassClasses();
  AddFoundationClasses();
  // Runs last, when the ten calls above have returned.
  RegisterInputPropertiesObjectServices();
}

}  // namespace stavix
