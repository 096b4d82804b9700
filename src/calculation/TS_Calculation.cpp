#include "calculation/TS_Calculation.h"

#include "calculation/TS_TolvanExecute.h"

namespace stavix {

void AddCalculationClasses() {
  // One registration per unit of the area.
  AddTolvanExecuteClasses();
}

}  // namespace stavix
