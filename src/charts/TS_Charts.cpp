#include "charts/TS_Charts.h"

#include "charts/TS_DataSeq.h"

namespace stavix {

void AddChartClasses() {
  // One registration per unit of the area, in the order the classes build on
  // each other.
  AddDataSeqClasses();
}

}  // namespace stavix
