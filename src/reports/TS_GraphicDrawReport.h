#pragma once
// A report in its rendered form: lines of cells ready to be measured,
// paginated and drawn, with a copy of the column settings and of the heading
// row. It is made from a grid (TS_SReport.h), given the footer rows of the
// report definition (counts, minima, means and other statistics of the
// numeric columns, per group of lines or for the whole report), its data
// lines numbered, and its lines measured for pagination. It is also what a
// report plug-in returns and what the text, table and spreadsheet outputs
// read.
//
// The element that calculates a report owns its rendered report; the object
// belongs to the thread that prepares the layout.
#include <cstdint>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "layouts/TS_ReportExport.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}
class TWO_System;
class TSClass_DrawText;
class TSClass_Font;
class TSClass_GrainMain;
class TSClass_ReportColParams;
class TSClass_ReportCols;
class TSClass_ReportFooter;
class TSClass_ReportFooterLine;
class TSClass_ReportGrainConfigA;
class TSClass_ReportGrainConfigF;
class TSClass_ReportGrainConfigMain;
class TSClass_ReportYearStat;
class TSClass_SReport;
class TSClass_SReportCell;
class TSClass_SReportCells;
class TSClass_SReportHeader;
class TSClass_StavixObject;
class TSClass_Table;

// The copy of one report column's settings: 1 ColParams, 2 Font. Its
// ColParams carry the column's ColWideDynamic and IsEmptyColumn of the copy.
class TSClass_SReportColumnDefault : public TS_Stavix {
  STAVIX_CLASS(TSClass_SReportColumnDefault, TS_Stavix)
 public:
  void InitProperties() override;

  TSClass_ReportColParams* ColParams() const;
  TSClass_Font* Font() const;
};

class TSClass_SReportColumnDefaults : public TS_Stavix {
  STAVIX_CLASS(TSClass_SReportColumnDefaults, TS_Stavix)
 public:
  void InitProperties() override;

  int DefaultCount() const { return Count(); }
  // nullptr outside the list.
  TSClass_SReportColumnDefault* Default(int index) const;
  TSClass_SReportColumnDefault* AddDefault();
};

// One rendered line: 1 Cells.
class TSClass_SReportLine : public TS_Stavix {
  STAVIX_CLASS(TSClass_SReportLine, TS_Stavix)
 public:
  void InitProperties() override;
  // Copies every run-time field but InsertedDynCaption.
  void AssignRuntime(const TS_Stavix* source) override;

  TSClass_SReportCells* Cells() const;
  int CellCount() const;
  TSClass_SReportCell* Cell(int index) const;
  // None of dynamic caption, inserted dynamic caption, page break and footer row.
  bool IsDataLine() const {
    return !IsDynCaption && !InsertedDynCaption && !IsNewPageLine && !IsFooterLine;
  }

  // --- run-time fields ---
  int32_t GraphicLineHeight = 0;  // measured height
  int32_t GraphicLineWidth = 0;   // sum of the widths of its measured cells
  bool IsNewPageLine = false;
  bool IsRepeatDynCaption = false;
  bool IsDynCaption = false;
  // A repeated dynamic caption inserted by pagination.
  bool InsertedDynCaption = false;
  bool IsFooterLine = false;
};

class TSClass_SReportLines : public TS_Stavix {
  STAVIX_CLASS(TSClass_SReportLines, TS_Stavix)
 public:
  void InitProperties() override;

  int LineCount() const { return Count(); }
  // nullptr outside the list.
  TSClass_SReportLine* Line(int index) const;
  TSClass_SReportLine* AddLine();
  // A new line at the index (at the end when the index is beyond it).
  TSClass_SReportLine* InsertLine(int index);
  // Appends a line holding one rpct_NewPage cell.
  TSClass_SReportLine* AddNewPageCommand();
};

// The rendered report: 1 ColumnDefaults, 2 Lines, 3 Header.
class TSClass_GraphicDrawReport : public TS_Stavix, public IRenderedReportTable {
  STAVIX_CLASS(TSClass_GraphicDrawReport, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;

  TSClass_SReportColumnDefaults* ColumnDefaults() const;
  TSClass_SReportLines* Lines() const;
  TSClass_SReportHeader* Header() const;
  TSClass_SReportLine* Line(int index) const;

  // --- building, in the calling order of a calculation ---
  // Rebuilds the column defaults from the report columns and widens the
  // full-width cells to the sum of the non-empty columns' dynamic widths.
  void RefreshColumnDefaults(const TSClass_ReportCols& reportCols);
  // The header becomes a copy of the heading row (nothing for none).
  void RefreshHeader(const TSClass_SReportHeader* header);
  // Appends the grid's lines, dropping rpct_Null cells.
  void GenerateFromSReport(const TSClass_SReport& grid, const TSClass_ReportCols& reportCols,
                           const TSClass_SReportHeader* header);
  // Inserts the footer rows: after each group, or after (asFooter) or before
  // the whole report.
  void AddFooter(const TSClass_ReportFooter& footer, TSClass_ReportCols& reportCols, bool asFooter);
  // Appends copies of all lines (cells and run-time fields).
  void AddLines(const TSClass_SReportLines& lines);
  // Replaces "$%ROWNUMBER$" (any letter case) in the data lines by their number from 1.
  void ParseRowCountMacro();
  void RemoveInsertedDynCaptions();

  // --- measuring (world units); margins = (left, top, right, bottom) cell margins ---
  void CalculateHeaderHeight(TSClass_DrawText& measuringText, const TWO_System& world, gfx::DeviceContext& dc,
                             const TRect& margins);
  // Sets the line's height, width, page-break and caption fields; nullptr
  // for an index outside the lines.
  TSClass_SReportLine* CalculateSizeOfLine(int line, TSClass_DrawText& measuringText, const TRect& margins,
                                           gfx::DeviceContext& dc, const TWO_System& world);

  // --- reading ---
  // nullptr when the index is negative or beyond the last entry.
  TSClass_SReportColumnDefault* GetColumnDefault(int column) const;
  // The design's non-zero CellWide, else the column default's ColWideDynamic, else 400.
  int32_t GetCellWide(int column, const TSClass_SReportCell* cell) const;
  // The column default's CellTextFormat (0 text, 2 number, 4 date), 0 without one.
  int32_t GetCellFormat(int32_t column) const override;
  // The cell at cell index column of line index line, nullptr when there is none.
  TSClass_SReportCell* GetCell(int column, int line) const;
  String GetCellText(int column, int line) const;
  // Appends the report as text lines: the cells of a line joined by the
  // delimiter (0: none) without leading delimiters, split at carriage
  // returns, trimmed, empty parts dropped; with removeLineFeeds the parts
  // of a line make one output line joined by blanks.
  void GetContentSeparated(std::vector<String>& list, char16_t delimiter, bool removeLineFeeds) const override;
  // Appends one record per line, field i holding the text of cell i.
  void GetContentTable(TSClass_Table& table) const;

  // --- the tables of the calculated reports that render themselves ---
  // Each switches the heading row off and appends lines after those present.
  // Four lines per record of the annual statistics table (TS_ReportYearStat.cpp).
  void GenerateFromReportYearStat(const TSClass_Table& table, const TSClass_ReportYearStat& settings);
  // The sieve table (sieve and combined analyses), then a page break (TS_GrainReport.cpp).
  void AddToGrainFReport(TSClass_GrainMain& grain, const TSClass_ReportGrainConfigF& settings);
  // The same for the pre-sieving.
  void AddToGrainFPreReport(TSClass_GrainMain& grain, const TSClass_ReportGrainConfigF& settings);
  // The hydrometer readings (hydrometer and combined analyses), then a page break.
  void AddToGrainAReport(TSClass_GrainMain& grain, const TSClass_ReportGrainConfigA& settings);
  // One cell with the settings' text, the grain macros filled in and then the
  // location object's text macros translated (none: left as they are).
  void AddToGrainMainReport(TSClass_GrainMain& grain, const TSClass_ReportGrainConfigMain& settings,
                            TSClass_StavixObject* object);

  // --- IRenderedReportTable ---
  int32_t LineCount() const override;
  // The cells of the line; the vector is valid until the next call.
  const std::vector<TReportTableCell>& LineCells(int32_t line) const override;
  bool ColumnDefaultHorAlign(int32_t column, uint8_t& horAlign) const override;

  // --- run-time fields ---
  int32_t HeaderHeight1 = 0;  // heading row on the first page
  int32_t HeaderHeight2 = 0;  // heading row on each following page, 0 when not repeated

 private:
  int32_t SumWideOfNonEmptyColumns(const TSClass_ReportCols& reportCols, int firstColumns) const;
  void AddFooterRows(const TSClass_ReportFooter& footer, TSClass_ReportCols& reportCols, bool asFooter, int& s,
                     int e, bool groupRange);
  void BuildFooterRow(const TSClass_ReportFooterLine& row, TSClass_ReportCols& reportCols, TSClass_SReportLine& line,
                      int32_t reportWidth);

  mutable std::vector<TReportTableCell> lineCells_;
};

void AddGraphicDrawReportClasses();

}  // namespace stavix
