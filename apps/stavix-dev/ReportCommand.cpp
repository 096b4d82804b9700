// stavix-dev ROOT report
// A small report over the water-analysis samples W01 of demo borehole 1:
// a definition with the columns sample name and pH fills a grid column by
// column from the samples, the grid is rendered with a footer for the whole
// report (count and mean with two decimals), and the rendered lines are
// printed with their cells separated by ";".
#include <cstdio>

#include "DemoSamples.h"
#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/MesReportColumns.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportFooter.h"
#include "reports/TS_Reports.h"
#include "reports/TS_SReport.h"

namespace stavix {

namespace {

constexpr int32_t kReportDemoLocation = 1;

// The definition: the sample name and the pH of each sample, and a footer
// with the number of pH values and their mean.
StavixPtr<TSClass_Report> DemoReportDefinition() {
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  TSClass_ReportCols* cols = report->ReportCols();
  cols->FreeAll();  // a new list holds one default column
  struct {
    const char16_t* Macro;
    const char16_t* Title;
    uint8_t Format;
  } const columns[] = {{u"$SMPNAME$", u"Sample", 0}, {u"$PH$", u"pH", 2}};
  for (const auto& c : columns) {
    TSClass_ReportCol* col = cols->AddCol();
    col->TextParams()->SetText(c.Macro);
    col->ColParams()->SetColumnTitle(c.Title);
    col->ColParams()->SetCellTextFormat(c.Format);
  }
  auto* footer = report->ReportBottomFooter()->As<TSClass_ReportFooter>();
  if (!footer) throw EStavixError::CreateStr(u"The report definition has no footer.");
  footer->FooterLines()->AddRow(trfoolt_count, u"Count");
  footer->FooterLines()->AddRow(trfoolt_mean, u"Mean")->SetDecimals(2);
  return report;
}

}  // namespace

int RunReportCommand(const std::string& root, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: stavix-dev ROOT report\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("report", root)) return 1;
  AddReportClasses();
  int result = 0;
  try {
    TDevDemoSamples demo = session.DemoSamples(kReportDemoLocation);
    TPJO_Database& db = *demo.Db;
    const TSClass_MeasurementDataType* w01 = demo.W01;
    TSClass_StavixObject& borehole = *demo.Borehole;
    const std::vector<String>& samples = demo.Samples;
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    MEASUREMENTS_LoadDataType(db, samples, *w01, nullptr, nullptr, 0, 0, *table);

    auto definition = DemoReportDefinition();
    TSClass_ReportCols& cols = *definition->ReportCols();
    auto grid = TS_Stavix::CreateRoot<TSClass_SReport>();
    for (int c = 0; c < cols.ColCount(); ++c)
      CalcSReportColumn(borehole, *table, &samples, *cols.Col(c), 0, 1, *grid->AddColumn());
    grid->CheckRemoveLines(cols, false, false, 0);
    grid->CheckRemoveColumns(cols);
    definition->PrepareColWide();

    auto rendered = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
    rendered->GenerateFromSReport(*grid, cols, definition->ReportHeader());
    rendered->AddFooter(*definition->ReportBottomFooter()->As<TSClass_ReportFooter>(), cols, true);
    rendered->ParseRowCountMacro();
    std::vector<String> lines;
    rendered->GetContentSeparated(lines, u';', false);
    for (const String& line : lines) std::printf("%s\n", ToUtf8(line).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev report: %s\n", ToUtf8(GetErrorTextOneLine(e)).c_str());
    result = 1;
  }
  return result;
}

}  // namespace stavix
