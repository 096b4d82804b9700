/*
 * Holds a report as child 1 and hands a change of sign library down to the parts that use it.
 * InitProperties sets up the child under the number GetReport reads, so the two must stay in step.
 * LoadSgnSymTabs starts from that child and does nothing without a report.
 */
#include "reports/TS_ReportParams.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportLabor.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportParams, TS_Stavix)

void AddReportParamsClass() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_ReportParams::StaticClassInfo()); });
}

void TSClass_ReportParams::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Report>(1);
}

String TSClass_ReportParams::GetUserClassName() const { return GetMessage(2494); }

TSClass_Report* TSClass_ReportParams::GetReport() const { return GetChild<TSClass_Report>(1); }

void TSClass_ReportParams::LoadSgnSymTabs(const String& signLibName) {
  TSClass_Report* report = GetReport();
  if (!report) return;
  if (TSClass_ReportCols* cols = report->ReportCols()) cols->LoadSgnSymTabs(signLibName);
  if (TSClass_ReportLayout* layout = report->ReportLayout()) layout->LoadSgnSymTabs(signLibName);
  if (TSClass_SReportHeader* header = report->ReportHeader()) header->LoadSgnSymTabs(signLibName);
  // A null labor part, or one of another class, makes the cast yield null, so the lines are
  // skipped without an error.
  if (const auto* labor = dynamic_cast<const TSClass_ReportLabor*>(report->ReportLabor()))
    if (TSClass_ReportLaborLines* lines = labor->LaborLines()) lines->LoadSgnSymTabs(signLibName);
}

}  // namespace stavix
