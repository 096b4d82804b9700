#include "calculation/TS_Calculation.h"

#include "calculation/TS_TolvanExecute.h"
#include "calculation/TS_TolvanFoundation.h"
#include "calculation/TS_TolvanGroundMass.h"

namespace stavix {

void AddCalculationClasses() {
  // One registration per unit of the area.
  AddTolvanExecuteClasses();
  AddGroundMassClasses();
  AddFoundationClasses();
}

}  // namespace stavix
