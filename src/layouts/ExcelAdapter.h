#pragma once
// The spreadsheet adapter through which tables are written to spreadsheet
// files: a headless workbook of sheets whose cells hold a number, a date or
// a text with an optional number-format code and horizontal alignment. The
// workbook is written as an .xlsx file on SaveToFile.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/StavixTypes.h"
#include "model/MESExportHeaderType.h"

namespace stavix {

class TSClass_Table;

enum class TExcelHorAlign : uint8_t { Left, Center, Right };

// A date value: days since 1899-12-30.
struct TExcelDate {
  double Value = 0;
};

struct TExcelCell {
  std::variant<std::monostate, double, TExcelDate, String> Value;
  String NumberFormat;  // empty: the general format
  std::optional<TExcelHorAlign> HorAlign;
};

struct TExcelSheet {
  String Caption;
  std::map<std::pair<int32_t, int32_t>, TExcelCell> Cells;  // (row, column), 0-based
  std::map<int32_t, double> ColumnWidths;                   // in characters, set by ApplyBestFit
};

class TExcelAdapter {
 public:
  // A workbook with one sheet captioned "Sheet1" (message 8368).
  TExcelAdapter();

  // Adds sheets until the index exists, then makes that sheet active. Each
  // sheet keeps its own next row: FRowIndex is stored with the sheet left
  // and becomes that of the sheet made active (0 for a new sheet).
  void SetActiveWorksheet(int32_t Index);
  int32_t ActiveWorksheet() const { return active_; }
  int32_t SheetCount() const { return int32_t(sheets_.size()); }
  const TExcelSheet& Sheet(int32_t Index) const { return sheets_.at(size_t(Index)); }

  // Cells of the active sheet.
  void SetCellNumber(int32_t Row, int32_t Col, double Value);
  void SetCellDate(int32_t Row, int32_t Col, double Date);
  void SetCellText(int32_t Row, int32_t Col, const String& Text);
  void SetCellNumberFormat(int32_t Row, int32_t Col, const String& Format);
  void SetCellHorAlign(int32_t Row, int32_t Col, TExcelHorAlign Align);
  // nullptr when the cell of the active sheet holds nothing.
  const TExcelCell* Cell(int32_t Row, int32_t Col) const;

  // The caption of the active sheet: its first 31 characters, each of
  // / \\ [ ] * ? : replaced by a blank; a caption the workbook refuses is ignored.
  void SetActiveWorkSheetCaption(const String& Caption);

  // Writes the table's records below the rows written so far (a header row
  // first when the header type asks for one and nothing is written yet).
  void ConnectTable(const TSClass_Table& Table, TMESExportHeaderType HeaderType);
  // The next row of the active sheet to write.
  int32_t FRowIndex = 0;

  // The process opens no program: answers false.
  bool CheckShowExcelFile(const String& FileName) const;

  // Fits the width of every existing column of the active sheet to its content.
  void ApplyBestFit();

  // Writes the workbook as an .xlsx file (a failed write leaves no file
  // behind and keeps an existing one); raises the file error.
  void SaveToFile(const String& FileName) const;

 private:
  TExcelCell& CellAt(int32_t Row, int32_t Col);
  std::vector<TExcelSheet> sheets_;
  std::vector<int32_t> rowIndexes_;  // the next row of each sheet while it is not active
  int32_t active_ = 0;
};

}  // namespace stavix
