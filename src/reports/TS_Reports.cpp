#include "reports/TS_Reports.h"

#include "reports/TS_Report.h"
#include "reports/TS_ReportParams.h"
#include "reports/TS_ReportPlugins.h"

namespace stavix {

void AddReportClasses() {
  // One registration per unit of the area, in the order the classes build on
  // each other.
  AddReportDefinitionClasses();
  AddReportParamsClass();
  AddReportPluginClasses();
}

}  // namespace stavix
