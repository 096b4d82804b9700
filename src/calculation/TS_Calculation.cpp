#include "calculation/TS_Calculation.h"

namespace stavix {

void AddCalculationClasses() {
  // One registration per unit of the area.
}

}  // namespace stavix
