#pragma once
// The export of a report element's rendered table: into a sheet of the
// spreadsheet adapter, and as CSV or JSON text lines (the portal's data
// production takes the first report table of the first object frame).
// The routines keep no state.
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TExcelAdapter;
class TSClass_Graphic;

// One cell of a rendered table.
struct TReportTableCell {
  String CellText;
  bool HasDesign = false;
  uint8_t DesignTextAlign = 0;  // the alignment of the design's font: 0 left, 1 centre, 2 right
};

// The rendered table of a report element: lines of cells, with column
// defaults and cell formats per column index.
class IRenderedReportTable {
 public:
  virtual ~IRenderedReportTable() = default;
  virtual int32_t LineCount() const = 0;
  virtual const std::vector<TReportTableCell>& LineCells(int32_t Line) const = 0;
  // The horizontal alignment of the column default; false when the column has none.
  virtual bool ColumnDefaultHorAlign(int32_t Column, uint8_t& HorAlign) const = 0;
  // 2 number, 4 date, anything else text.
  virtual int32_t GetCellFormat(int32_t Column) const = 0;
  // Per line the cell texts joined by the delimiter (none when 0), empty
  // lines left out; split at CR into trimmed non-empty parts, which are
  // either separate lines or (removeLineFeeds) joined by a space.
  virtual void GetContentSeparated(std::vector<String>& list, char16_t delimiter, bool removeLineFeeds) const;
};

// What the export reads of one column of the report definition.
struct TReportExportColumn {
  String ColumnName;
  String ColumnTitle;
  String FinalTitle;
  String TextTemplate;  // the cell text template
  bool UseRTFColumnTitle = false;
  uint8_t CellTextFormat = 0;  // 2: numbers
  // The field a generated column shows.
  bool HasAutoColField = false;
  String FieldName, FieldLong, FieldUnit;
};

// A report element as the export sees it (the report area's element
// implements it).
class IReportTableElement {
 public:
  virtual ~IReportTableElement() = default;
  virtual String ReportElementName() const = 0;
  virtual bool ReportDrawHeader() const = 0;
  virtual std::vector<TReportExportColumn> ReportColumns() const = 0;
  // The rendered table; nullptr before the element was calculated.
  virtual const IRenderedReportTable* GraphicDrawReport() const = 0;
  // Appends the element's AGS lines (ReportExportToAGS).
  virtual void IntExportToAGS(std::vector<String>& List, int32_t& ColumnCount, bool IsAGS40) const;
};

// The longest AGS 3 row before it is continued.
inline constexpr size_t kAGS3LineLimit = 230;
// The header block of an AGS table: its first column's final title split at
// CR into trimmed, non-empty lines.
std::vector<String> AGSHeaderLines(const String& FinalTitle);
// Appends one AGS 3 data line, right-trimmed: whole when ColumnCount <= 1 or
// it is shorter than the limit, else its last field cut into chunks of the
// room the fields before it leave within the limit: the first row those
// fields and the first chunk, then continuation rows ("<CONT>", ColumnCount
// - 2 empty fields, the chunk). A line whose fields before the last fill
// the limit is appended whole. Work linear in the line.
void AGS3AppendLine(const String& Line, int32_t ColumnCount, std::vector<String>& List);
// The AGS lines of a report element: nothing without a rendered table;
// while ColumnCount is 0 the header block of its first column's title (and
// ColumnCount from the heading row, the second header line); then the data
// lines, fields separated by ",", AGS 3 lines continued as above.
void ReportExportToAGS(const IReportTableElement& Report, std::vector<String>& List, int32_t& ColumnCount,
                       bool IsAGS40);
// The AGS lines of the document's report elements (the members of each
// group, groups in element order) with one shared column count, appended
// only when there are more lines than the header block (3 lines for AGS 3,
// 4 for AGS 4), after an empty line when List already holds lines.
// The parts of one report line's text, cut at carriage returns and trimmed,
// empty parts left out: appended one by one, or joined by blanks into one
// entry when RemoveLineFeeds (nothing for an empty text).
void AppendReportLineParts(const String& text, bool removeLineFeeds, std::vector<String>& list);

void ExportAGS(const TSClass_Graphic& Doc, std::vector<String>& List, bool IsAGS40);
void ExportAGSReports(const std::vector<const IReportTableElement*>& Reports, std::vector<String>& List,
                      bool IsAGS40);

// Where the spreadsheet export of a document puts its report tables.
enum TExcelTarget : uint8_t {
  ExcelTarget_None,
  ExcelTarget_OneLayoutReportTabs,  // one worksheet per report table
  ExcelTarget_SFrameOneFile,        // worksheet 0 from the line index on
  ExcelTarget_SFrameManyFiles       // worksheet 0 from its first line on
};
// The spreadsheet export of report tables (the members of each top-level
// object frame, frames in element order), into MasterExcel or a new adapter:
// with ExcelTarget_OneLayoutReportTabs each table into worksheet 0, 1, 2 ...
// in turn from line 0 (an uncalculated table still takes its number);
// otherwise all into worksheet 0, the first from line 0
// (ExcelTarget_SFrameManyFiles) or LineIndex, each following one below the
// one before. Answers the line after the last table written into worksheet 0,
// LineIndex when there is none or for one worksheet per table. Without
// MasterExcel the first worksheet is made active and the workbook saved to
// FileName (and offered to the user when ShowExcel).
int32_t ExportExcel(const TSClass_Graphic& Doc, TExcelTarget ExcelTarget, TExcelAdapter* MasterExcel,
                    int32_t LineIndex, const String& FileName, bool ShowExcel);
int32_t ExportExcelReports(const std::vector<const IReportTableElement*>& Reports, TExcelTarget ExcelTarget,
                           TExcelAdapter* MasterExcel, int32_t LineIndex, const String& FileName, bool ShowExcel);

// Appends the non-empty export heading of each column.
void ReportColumnTitles(const IReportTableElement& Report, std::vector<String>& List);
// Writes the headings (row 0 only) and the table into sheet SheetIndex from
// StartRow on; answers the next free row (StartRow without a rendered table).
int32_t ReportToSpreadsheet(const IReportTableElement& Report, TExcelAdapter& Adapter, int32_t SheetIndex,
                            int32_t StartRow);
// Appends the heading line and the table lines, fields separated by Separator.
void ReportToCSV(const IReportTableElement& Report, std::vector<String>& List, char16_t Separator);
// Appends the JSON text of the table, one line per entry.
void ReportToJSON(const IReportTableElement& Report, std::vector<String>& List);

// The first report table in the first object frame of the document (frames
// in element order); nullptr when there is none.
const IReportTableElement* FindFirstFrameReportTable(const TSClass_Graphic& Doc);

// The portal data of a prepared document: the first report table of its
// first object frame as JSON or as CSV with the list separator, UTF-8 text
// with lines ended by CR LF; message 4614 when nothing is written.
Bytes PortalReportData(const TSClass_Graphic& Doc, bool AsJSON);

}  // namespace stavix
