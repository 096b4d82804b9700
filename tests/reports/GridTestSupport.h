#pragma once
// What the grid and renderer tests share: the registry with the report
// classes, report columns made in code and grids filled from text tables.
#include <initializer_list>
#include <vector>

#include "ReportTestSupport.h"
#include "core/TS_OBJ.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_Reports.h"
#include "reports/TS_SReport.h"

namespace stavix::gridtest {

using reporttest::RegisterReportClasses;

// n visible columns of the given width (a new column list starts with one
// default column, which goes).
inline StavixPtr<TSClass_ReportCols> MakeCols(int n, uint16_t width = 400) {
  auto cols = TS_Stavix::CreateRoot<TSClass_ReportCols>();
  cols->FreeAll();
  for (int i = 0; i < n; ++i) {
    TSClass_ReportCol* col = cols->AddCol();
    col->ColParams()->SetColWide(width);
    col->ColParams()->ColWideDynamic = width;
  }
  return cols;
}

// A grid with one column per entry, each holding the texts top to bottom.
inline StavixPtr<TSClass_SReport> MakeGrid(std::initializer_list<std::vector<String>> columns) {
  auto grid = TS_Stavix::CreateRoot<TSClass_SReport>();
  for (const std::vector<String>& texts : columns) {
    TSClass_SReportColumn* column = grid->AddColumn();
    for (const String& t : texts) column->Cells()->AddCell()->SetCellText(t);
  }
  return grid;
}

inline std::vector<String> ColumnTexts(const TSClass_SReport& grid, int column) {
  std::vector<String> texts;
  const TSClass_SReportColumn* c = grid.Column(column);
  for (int i = 0; c && i < c->CellCount(); ++i) texts.push_back(c->Cell(i)->CellText());
  return texts;
}

}  // namespace stavix::gridtest
