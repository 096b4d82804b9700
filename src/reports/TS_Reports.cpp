/*
 * Bundles the class registrations of the separate report units into a single call with a fixed
 * sequence.
 */
#include "reports/TS_Reports.h"

#include "reports/TS_DrawReport.h"
#include "reports/TS_GrainAnalyses.h"
#include "reports/TS_GrainConfiguration.h"
#include "reports/TS_GrainReport.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_ListComparison.h"
#include "reports/TS_PlausiCalculator.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportColsDef.h"
#include "reports/TS_ReportFooter.h"
#include "reports/TS_ReportLabor.h"
#include "reports/TS_ReportParams.h"
#include "reports/TS_ReportPlugins.h"
#include "reports/TS_ReportStat.h"
#include "reports/TS_ReportYearStat.h"
#include "reports/TS_SReport.h"

namespace stavix {

void AddReportClasses() {
  // One registration per unit of the area, in the order the classes build on
  // each other.
  AddReportDefinitionClasses();
  AddReportFooterClasses();
  AddSReportClasses();
  // The lines of a rendered report consist of the cells that AddSReportClasses registers, so that
  // call comes first.
  AddGraphicDrawReportClasses();
  AddReportColsDefClasses();
  AddPlausiCalculatorClasses();
  AddReportParamsClass();
  AddReportPluginClasses();
  AddGrainConfigurationClasses();
  AddGrainAnalysisClasses();
  AddGrainReportClasses();
  AddReportStatClasses();
  // Guarded by a once flag like AddSReportClasses, so a further call does not register its classes
  // again.
  AddReportYearStatClasses();
  AddListComparisonClasses();
  AddReportLaborClasses();
  AddDrawReportClasses();
}

}  // namespace stavix
