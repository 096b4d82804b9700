/*
 * Collects cell values in memory, one sparse map per sheet, and turns them into an .xlsx file
 * through libxlsxwriter when saved. A caller picks a sheet, fills it cell by cell or from a whole
 * table, fits the column widths if wanted, and then saves. The setters, the table export and the
 * width fitting act on the active sheet, while saving covers the whole workbook. FRowIndex belongs
 * to the active sheet and is swapped with rowIndexes_ at a change of sheet, so several tables can
 * be stacked on one sheet.
 */
#include "layouts/ExcelAdapter.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

// At least one sheet exists from here on, which lets the other methods index sheets_ with active_
// unchecked.
TExcelAdapter::TExcelAdapter() { SetActiveWorksheet(0); }

// A negative index selects the first sheet. With one sheet present, index 2 adds two sheets whose
// captions are built with the numbers 2 and 3.
void TExcelAdapter::SetActiveWorksheet(int32_t Index) {
  if (Index < 0) Index = 0;
  while (int32_t(sheets_.size()) <= Index) {
    TExcelSheet sheet;
    sheet.Caption = GetMessageFmt(8368, {int32_t(sheets_.size()) + 1});
    sheets_.push_back(std::move(sheet));
    rowIndexes_.push_back(0);
  }
  // This must follow the loop: in the constructor rowIndexes_ is empty until the first sheet has
  // been added. The old row is stored before active_ changes, so selecting the sheet already
  // active leaves FRowIndex as it was.
  rowIndexes_[size_t(active_)] = FRowIndex;
  active_ = Index;
  FRowIndex = rowIndexes_[size_t(active_)];
}

void TExcelAdapter::SetActiveWorkSheetCaption(const String& Caption) {
  String c = Caption.substr(0, 31);
  for (char16_t& ch : c)
    if (String(u"/\\[]*?:").find(ch) != String::npos) ch = u' ';
  sheets_[size_t(active_)].Caption = c;
}

bool TExcelAdapter::CheckShowExcelFile(const String& FileName) const {
  (void)FileName;  // the service opens no program on its machine
  return false;
}

namespace {

// A date-time format of the locale as a spreadsheet number format (minutes are "mm" there).
String SheetDateTimeFormat(const String& dateFormat, const String& timeFormat) {
  String t = timeFormat;
  for (char16_t& ch : t)
    if (ch == u'n' || ch == u'N') ch = u'm';
  // Without a time format no trailing blank is added, so dates and time stamps can share this
  // function.
  return timeFormat.empty() ? dateFormat : dateFormat + u" " + t;
}

}  // namespace

// Field i always goes to column i, and an empty value just leaves its cell out, so columns stay
// aligned. On a fresh sheet with a header and three records, the header takes row 0, the records
// rows 1 to 3, and FRowIndex ends at 4; a second table then starts at row 4 without a header. A
// table without field definitions writes nothing.
void TExcelAdapter::ConnectTable(const TSClass_Table& Table, TMESExportHeaderType HeaderType) {
  const TSClass_FieldDefs* defs = Table.TableStructure() ? Table.TableStructure()->FieldDefs() : nullptr;
  if (!defs) return;
  const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings();
  if (HeaderType != meh_None && FRowIndex == 0) {
    for (int i = 0; i < defs->Count(); ++i) {
      const TSClass_FieldDef* f = defs->Field(i);
      const bool shortName = HeaderType == meh_Shortname || HeaderType == meh_ShortWithUnit;
      String name = shortName ? f->Field_Name() : f->Field_Long();
      if (HeaderType == meh_ShortWithUnit || HeaderType == meh_LongWithUnit)
        name = f->CheckAddFieldUnit(name, TUnitType::tuc_original);
      SetCellText(0, i, name);
    }
    ++FRowIndex;
  }
  const String dateFormat = SheetDateTimeFormat(ls.ShortDateFormat, String());
  const String stampFormat = SheetDateTimeFormat(ls.ShortDateFormat, ls.LongTimeFormat);
  for (int r = 0; r < Table.RecordCount(); ++r) {
    const TSClass_Record* rec = Table.GetRecord(r);
    // A null record writes no cells but still uses up its row.
    for (int i = 0; rec && i < defs->Count(); ++i) {
      const String value = rec->GetValue(i);
      if (value.empty()) continue;
      switch (defs->Field(i)->FieldTypeType()) {
        case TStavixFieldType::stavft_Text:
        case TStavixFieldType::stavft_Memo: SetCellText(FRowIndex, i, value); break;
        case TStavixFieldType::stavft_Small:
        case TStavixFieldType::stavft_Long: SetCellNumber(FRowIndex, i, double(rec->GetValueInt(i))); break;
        case TStavixFieldType::stavft_Double: SetCellNumber(FRowIndex, i, rec->GetValueReal(i)); break;
        case TStavixFieldType::stavft_Date:
        case TStavixFieldType::stavft_TimeStamp: {
          const bool stamp = defs->Field(i)->FieldTypeType() == TStavixFieldType::stavft_TimeStamp;
          const double d = stamp ? rec->GetValueTimeStamp(i) : rec->GetValueDate(i);
          if (d < 0) {
            SetCellText(FRowIndex, i, value);  // before the zero date: the date's text
          } else {
            SetCellDate(FRowIndex, i, d);
            // SaveToFile writes a date as a plain number, so without this format the cell would
            // show a day count.
            SetCellNumberFormat(FRowIndex, i, stamp ? stampFormat : dateFormat);
          }
          break;
        }
        default: break;  // binary fields and unknown types get no cell
      }
    }
    ++FRowIndex;
  }
}

// Creates the cell on first access. Value, format and alignment can therefore be set in any order,
// and setting one keeps the others. Columns have no upper check here.
TExcelCell& TExcelAdapter::CellAt(int32_t Row, int32_t Col) {
  if (Row < 0 || Col < 0) throw std::out_of_range("spreadsheet cell outside the sheet");
  return sheets_[size_t(active_)].Cells[{Row, Col}];
}

void TExcelAdapter::SetCellNumber(int32_t Row, int32_t Col, double Value) { CellAt(Row, Col).Value = Value; }
void TExcelAdapter::SetCellDate(int32_t Row, int32_t Col, double Date) { CellAt(Row, Col).Value = TExcelDate{Date}; }
void TExcelAdapter::SetCellText(int32_t Row, int32_t Col, const String& Text) { CellAt(Row, Col).Value = Text; }
void TExcelAdapter::SetCellNumberFormat(int32_t Row, int32_t Col, const String& Format) {
  CellAt(Row, Col).NumberFormat = Format;
}
void TExcelAdapter::SetCellHorAlign(int32_t Row, int32_t Col, TExcelHorAlign Align) { CellAt(Row, Col).HorAlign = Align; }

const TExcelCell* TExcelAdapter::Cell(int32_t Row, int32_t Col) const {
  const auto& cells = sheets_[size_t(active_)].Cells;
  // Looks up with find because the [] operator would add an empty cell, and this method is const.
  auto it = cells.find({Row, Col});
  return it == cells.end() ? nullptr : &it->second;
}

namespace {

// The characters a cell shows, for the column width.
size_t ExcelShownLength(const TExcelCell& cell) {
  if (const auto* text = std::get_if<String>(&cell.Value)) {
    size_t longest = 0, start = 0;
    // Measures the longest line of the text: "ab\ncdef" gives 2, then 4, and the result is 4.
    // Moving start to one past the end is what stops the loop, for an empty text too.
    while (start <= text->size()) {
      size_t end = text->find(u'\n', start);
      if (end == String::npos) end = text->size();
      longest = std::max(longest, end - start);
      start = end + 1;
    }
    return longest;
  }
  if (const auto* number = std::get_if<double>(&cell.Value))
    return std::max(Ext_Str::FloatToDotStrGeneral(*number).size(), cell.NumberFormat.size());
  // The length of the format code stands in for the shown date: a code of 19 characters counts 19,
  // a shorter or missing one at least 10.
  if (std::holds_alternative<TExcelDate>(cell.Value)) return std::max<size_t>(cell.NumberFormat.size(), 10);
  return 0;
}

}  // namespace

// Call it after the cells are filled, since widths do not follow later changes. A column whose
// longest content has 12 characters gets width 13; one with only formatted, valueless cells gets
// 2.
void TExcelAdapter::ApplyBestFit() {
  TExcelSheet& sheet = sheets_[size_t(active_)];
  std::map<int32_t, size_t> longest;
  for (const auto& [pos, cell] : sheet.Cells) {
    size_t& l = longest[pos.second];
    l = std::max(l, ExcelShownLength(cell));
  }
  for (const auto& [col, length] : longest) sheet.ColumnWidths[col] = double(std::max<size_t>(length, 1) + 1);
}

namespace {

struct TExcelWorkbookCloser {
  lxw_workbook* Book = nullptr;
  ~TExcelWorkbookCloser() {
    if (Book) lxw_workbook_free(Book);  // error path: frees without writing
  }
};

// Cells with the same number format and alignment share one format object, which the workbook owns
// and frees. Null means default formatting.
lxw_format* ExcelFormatFor(lxw_workbook* book, std::map<std::pair<std::string, int>, lxw_format*>& formats,
                           const TExcelCell& cell) {
  if (cell.NumberFormat.empty() && !cell.HorAlign) return nullptr;
  const std::string code = ToUtf8(cell.NumberFormat);
  // -1 keeps "no alignment" apart from Left, whose value is 0.
  const int align = cell.HorAlign ? int(*cell.HorAlign) : -1;
  // A reference into the map: the first use of a key yields null here, and the assignment below
  // stores the new format for later cells.
  lxw_format*& f = formats[{code, align}];
  if (!f) {
    f = workbook_add_format(book);
    if (!code.empty()) format_set_num_format(f, code.c_str());
    if (cell.HorAlign) {
      switch (*cell.HorAlign) {
        case TExcelHorAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
        case TExcelHorAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
        default: format_set_align(f, LXW_ALIGN_LEFT); break;
      }
    }
  }
  return f;
}

}  // namespace

void TExcelAdapter::SaveToFile(const String& FileName) const {
  namespace fs = std::filesystem;
  const std::string path = ToUtf8(FileName);
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary file lies in the target's own directory because rename cannot move a file across
  // file systems. For "out/a.xlsx" the pattern is "out/.a.xlsx.XXXXXX".
  std::string tmp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw std::runtime_error("Cannot create file \"" + path + "\": " + std::strerror(errno));
  ::close(fd);
  // Never returns: it removes the temporary file and throws, after which closer frees a workbook
  // that is still open.
  const auto fail = [&](const std::string& why) {
    ::unlink(tmp.c_str());
    throw std::runtime_error("Cannot write file \"" + path + "\": " + why);
  };

  TExcelWorkbookCloser closer;
  closer.Book = workbook_new(tmp.c_str());
  if (!closer.Book) fail("the workbook cannot be created");
  std::map<std::pair<std::string, int>, lxw_format*> formats;
  for (const TExcelSheet& sheet : sheets_) {
    // Sheet names: at most 31 characters, none of / \ [ ] * ? : (checked by the writer).
    lxw_worksheet* ws = workbook_add_worksheet(closer.Book, ToUtf8(sheet.Caption).c_str());
    // A caption the library refuses, such as a duplicate, falls back to the library's default
    // sheet name.
    if (!ws) ws = workbook_add_worksheet(closer.Book, nullptr);
    if (!ws) fail("a sheet cannot be added");
    for (const auto& [col, width] : sheet.ColumnWidths)
      worksheet_set_column(ws, lxw_col_t(col), lxw_col_t(col), width, nullptr);
    for (const auto& [pos, cell] : sheet.Cells) {
      const auto row = lxw_row_t(pos.first);
      const auto col = lxw_col_t(pos.second);
      lxw_format* f = ExcelFormatFor(closer.Book, formats, cell);
      lxw_error err = LXW_NO_ERROR;
      if (const auto* text = std::get_if<String>(&cell.Value))
        err = worksheet_write_string(ws, row, col, ToUtf8(*text).c_str(), f);
      else if (const auto* number = std::get_if<double>(&cell.Value))
        err = worksheet_write_number(ws, row, col, *number, f);
      else if (const auto* date = std::get_if<TExcelDate>(&cell.Value))
        err = worksheet_write_number(ws, row, col, date->Value, f);
      else
        err = worksheet_write_blank(ws, row, col, f);
      // One refused cell, for example a text over the library's length limit, ends the whole save.
      if (err != LXW_NO_ERROR) fail(lxw_strerror(err));
    }
  }
  lxw_workbook* book = closer.Book;
  // workbook_close writes the file and frees the workbook even when it fails, so closer has to let
  // go first or the book would be freed twice.
  closer.Book = nullptr;
  const lxw_error err = workbook_close(book);
  if (err != LXW_NO_ERROR) fail(lxw_strerror(err));
  // Reached only with a completely written file; rename then replaces an existing target in one
  // step.
  if (::rename(tmp.c_str(), path.c_str()) != 0) fail(std::strerror(errno));
}

}  // namespace stavix
