#include "charts/TS_Charts.h"

#include "charts/TS_AngleParam.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DataSeqStatistic.h"
#include "charts/TS_DiagParams.h"
#include "charts/TS_DrawDataSequence.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_ValueAxis.h"

namespace stavix {

void AddChartClasses() {
  // One registration per unit of the area, in the order the classes build on
  // each other.
  AddAngleParamClasses();
  AddValueAxisClasses();
  AddLegendMacroClasses();
  AddDataSeqClasses();
  AddDrawDataSequenceClasses();
  AddDiagParamsClasses();
  AddSDTimeLineSerieClasses();
  AddDrawSDChartClasses();
  AddDataSeqStatisticClasses();
}

}  // namespace stavix
