#pragma once
// The grid of a report: one column object per report column, each holding
// the cells of that column from top to bottom, with the clean-up passes that
// run over it before it is rendered (empty lines, duplicate lines, repeated
// entries, empty columns). Cell i of every column belongs to line i.
//
// A grid lives for one calculation of a report: whoever fills it owns it,
// cleans it up, hands it to the renderer (TS_GraphicDrawReport.h) and frees
// it. Grids are never stored with a layout.
#include <cstdint>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "measurements/MesReportInterfaces.h"
#include "reports/TS_ReportCols.h"  // IReportDesignCell

namespace stavix {

class TSClass_Font;
class TSClass_ReportCols;
class TSClass_SignOutLine;
class TSClass_SReportCellDesign;

// How a cell is framed and treated. The report element draws a vertical
// separator at the right edge of a cell of types 0 and 1 (unless it is the
// last cell of its line) and a horizontal separator under a cell of types 0,
// 2 and 6 (unless its line is the last one of its page).
enum TSReportCellType : uint8_t {
  rpct_Simple = 0,          // text, right and bottom separator
  rpct_SimpleLeft = 1,      // text, right separator only
  rpct_SimpleBottom = 2,    // text, bottom separator only
  rpct_Line = 3,            // text, no separator
  rpct_EmptyLine = 4,       // no text drawn; the text holds the line height as a decimal integer
  rpct_Null = 5,            // no cell: dropped when the grid is turned into lines
  rpct_SimpleBottomWide = 6,  // one cell spanning the whole report width, bottom separator
  rpct_NewPage = 7          // page break: its line starts a new page
};

// The role of a cell in a laboratory report.
enum TSReportLaborCellFlag : uint8_t {
  grcf_ReportLaborParameterLine = 0,
  grcf_ReportLaborTextLineFixed = 1,
  grcf_ReportLaborNewPageFixed = 2,
  grcf_ReportLaborDynCaptionFixed = 3,
  grcf_ReportLaborTextLineRemove = 4,
  grcf_ReportLaborNewPageRemove = 5,
  grcf_ReportLaborDynCaptionRemove = 6
};

// While a rendered report is read from a report plug-in's class XML, cells
// keep the design child the data holds (otherwise a cell is created without
// one). The flag belongs to the load on this thread: the scope sets it and
// puts back what was there before.
class TSReportPluginReadingScope {
 public:
  TSReportPluginReadingScope();
  ~TSReportPluginReadingScope();
  TSReportPluginReadingScope(const TSReportPluginReadingScope&) = delete;
  TSReportPluginReadingScope& operator=(const TSReportPluginReadingScope&) = delete;

 private:
  bool previous_;
};
bool IsReadingPluginReport();

// The design of one cell: 1 CellWide, 2 Font, 3 BackGround.
class TSClass_GraphicCellDesign : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicCellDesign, TS_Stavix)
 public:
  void InitProperties() override;

  // Width of the cell in layout length units; 0 means the width of its column.
  uint16_t CellWide() const { return GetPVWord16(1); }
  void SetCellWide(uint16_t v) { SetPVWord16(1, v); }
  TSClass_Font* Font() const;
  TSClass_SignOutLine* BackGround() const;
  // Font and BackGround become copies of the condition design's.
  void AssignFromConditionCellDesign(const TSClass_SReportCellDesign& design);
};

// The portal link of one cell: 1 StavixServiceAction, 2 URLParams, 3 HREFMacro.
class TSClass_SLLinkParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLLinkParams, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;

  String StavixServiceAction() const { return GetPVString(1); }
  void SetStavixServiceAction(const String& v) { SetPVString(1, v); }
  String URLParams() const { return GetPVString(2); }
  void SetURLParams(const String& v) { SetPVString(2, v); }
  String HREFMacro() const { return GetPVString(3); }
  void SetHREFMacro(const String& v) { SetPVString(3, v); }

  // Run-time: the page a go-to-page link jumps to.
  int32_t ClientJumpPageNumber = 0;
};

// One cell: 1 CellType, 2 CellText, 3 CellDesign and 4 SLLinkParams (the
// two children only when something needed them).
class TSClass_SReportCell : public TS_Stavix, public IReportDesignCell {
  STAVIX_CLASS(TSClass_SReportCell, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;

  TSReportCellType CellType() const { return TSReportCellType(GetPVByte(1)); }
  void SetCellType(TSReportCellType v) { SetPVByte(1, uint8_t(v)); }
  String CellText() const { return GetPVString(2); }
  void SetCellText(const String& v) { SetPVString(2, v); }
  // IReportCell
  String Text() const override { return CellText(); }
  void SetText(const String& text) override { SetCellText(text); }
  // IReportDesignCell: what a column's design and link computation changes.
  void ApplyConditionCellDesign(const TSClass_SReportCellDesign& design) override;
  void SetTrueLink(bool hasTrueLink, int32_t trueLinkColor) override;
  void SetSLLinkParams(const TSLLinkParams& params) override;

  // nullptr when the cell has none.
  TSClass_GraphicCellDesign* CellDesign() const;
  TSClass_SLLinkParams* SLLinkParams() const;
  // The child, created when it is absent.
  TSClass_GraphicCellDesign* CellDesignNeeded();
  TSClass_SLLinkParams* SLLinkParamsNeeded();
  void RemoveSLLinkParams() override;

  // A dynamic caption of a laboratory report (flag 3 or 6).
  bool IsDynCaption() const;
  // A dynamic caption repeated at the top of every page.
  bool IsRepeatDynCaption() const;

  // --- run-time fields (copied by AssignRuntime, never stored) ---
  // A condition link of the column matched and gave the link parameters.
  bool HasTrueLink = false;
  // The font colour of the matching condition link.
  int32_t TrueLinkColor = 0;
  TSReportLaborCellFlag LaborCellFlag = grcf_ReportLaborParameterLine;
  bool RepeatDynCaption = false;
};

// The cells of a column (or of a rendered line), in order.
class TSClass_SReportCells : public TS_Stavix {
  STAVIX_CLASS(TSClass_SReportCells, TS_Stavix)
 public:
  void InitProperties() override;

  int CellCount() const { return Count(); }
  // nullptr outside the list.
  TSClass_SReportCell* Cell(int index) const;
  // Appends a cell with defaults.
  TSClass_SReportCell* AddCell();
  // Appends a cell with the text and a design of the width whose font has
  // the special alignments.
  TSClass_SReportCell* AddDesignCell(int32_t width, const String& text, uint8_t horAlign, uint8_t verAlign);
  TSClass_SReportCell* AddDesignCell(int32_t width, const String& text);
  TSClass_SReportCell* AddDesignCell(int32_t width);
  // Appends a copy of the cell (its run-time fields and design along).
  TSClass_SReportCell* AddCellCopy(const TSClass_SReportCell& source);
};

// One column of a grid: 1 Cells.
class TSClass_SReportColumn : public TS_Stavix, public IReportResultColumn {
  STAVIX_CLASS(TSClass_SReportColumn, TS_Stavix)
 public:
  void InitProperties() override;

  TSClass_SReportCells* Cells() const;
  int CellCount() const;
  TSClass_SReportCell* Cell(int index) const;
  // IReportResultColumn: appends a cell with defaults.
  IReportCell& AddCell() override;
};

// The columns of a grid, one per report column.
class TSClass_SReportColumns : public TS_Stavix {
  STAVIX_CLASS(TSClass_SReportColumns, TS_Stavix)
 public:
  void InitProperties() override;

  int ColumnCount() const { return Count(); }
  TSClass_SReportColumn* Column(int index) const;
  TSClass_SReportColumn* AddColumn();
  // Frees the cell with that index in every column (columns without it keep theirs).
  void DeleteLine(int line);
};

// The grid of a report: 1 Columns.
class TSClass_SReport : public TS_Stavix {
  STAVIX_CLASS(TSClass_SReport, TS_Stavix)
 public:
  void InitProperties() override;

  TSClass_SReportColumns* Columns() const;
  int ColumnCount() const;
  TSClass_SReportColumn* Column(int index) const;
  TSClass_SReportColumn* AddColumn();

  // The number of cells of the first column (0 without columns).
  int LineCount() const;
  // nullptr when either index is out of range.
  TSClass_SReportCell* GetCell(int column, int line) const;
  // Empty when there is no such cell.
  String GetCellText(int column, int line) const;
  // No columns, or every column has as many cells as the first.
  bool IsSimpleGrid() const;
  // Appends a page-break line: rpct_NewPage in the first column, rpct_Null in the others.
  void AddNewPage();
  // Appends copies of all cells of the other grid, column by column; nothing
  // for none or a grid with another number of columns.
  void AddReport(const TSClass_SReport* other);

  // Removes the empty lines, testing the columns from firstColumn on (only
  // on a simple grid with a valid first column).
  void DeleteEmptyLines(const TSClass_ReportCols& reportCols, int firstColumn);
  // The line clean-up: empty lines, duplicate lines, repeated entries.
  void CheckRemoveLines(const TSClass_ReportCols& reportCols, bool removeDuplicateLines, bool removeEmptyLines,
                        int firstColumn);
  // Sets every report column's IsEmptyColumn.
  void CheckRemoveColumns(TSClass_ReportCols& reportCols) const;

 private:
  bool IsEmptyLine(const TSClass_ReportCols& reportCols, int line, int firstColumn) const;
};

void AddSReportClasses();

}  // namespace stavix
