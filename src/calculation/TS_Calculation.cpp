#include "calculation/TS_Calculation.h"

#include "calculation/TS_InputProperty.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanUnits.h"
#include "calculation/TS_TolvanExecute.h"
#include "calculation/TS_TolvanFoundation.h"
#include "calculation/TS_TolvanGroundMass.h"

namespace stavix {

void AddCalculationClasses() {
  // One registration per unit of the area.
  AddInputPropertyClasses();
  AddTolvanUnitClasses();
  AddTolvanDefinitionClasses();
  AddTolvanConfigClasses();
  AddTolvanExecuteClasses();
  AddGroundMassClasses();
  AddFoundationClasses();
}

}  // namespace stavix
