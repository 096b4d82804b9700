/*
 * Turns the report tables of a layout into worksheet cells, CSV, JSON and AGS text lines. Column
 * data comes from the report element and cell text from its rendered table, which may be null. The
 * document-level functions walk the layout's groups, pick the elements in the table slot that
 * offer the report interface, and hand them to the format functions. Two running values link the
 * reports of one export: the next free worksheet row and the AGS column count. Reports must
 * therefore be handled in layout order. The portal answer takes a single table from the first
 * frame and returns its lines as UTF-8 bytes.
 */
#include "layouts/TS_ReportExport.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "graphics/SL_TC.h"
#include "graphics/StavixRTF.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"
#include "layouts/ExcelAdapter.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

namespace {

// A column title kept as rich text reaches the export as its plain text
// (line feeds kept).
String ReportTitlePlainText(const String& RichText) { return RTFToPlainText(RichText, false); }

// The export heading of a column; empty when the column has none.
String ReportColumnHeading(const TReportExportColumn& Col) {
  // The sources are tried in order: the column name, then the final title (as plain text when it
  // is rich text), and the text template only when there is no final title. In the template each $
  // becomes a blank, so "$Depth$" gives "Depth".
  String h;
  if (!Col.ColumnName.empty())
    h = Col.ColumnName;
  else if (Col.FinalTitle.empty())
    h = Ext_Str::Trim(Ext_Str::ReplaceChar(Col.TextTemplate, u'$', u' '));
  else if (Col.UseRTFColumnTitle)
    h = ReportTitlePlainText(Col.FinalTitle);
  else
    h = Col.FinalTitle;
  // The pair is replaced before the single CR, so "A\r\nB" becomes "A B". In the other order the
  // LF of each pair would stay in the heading.
  h = Ext_Str::ReplaceAll(h, u"\r\n", u" ");
  return Ext_Str::ReplaceChar(h, u'\r', u' ');
}

// The headings of all columns in column order, empty ones included: the
// sheet and CSV keep a slot for a column without heading, so that every
// heading stands over its own column.
std::vector<String> ReportColumnHeadings(const std::vector<TReportExportColumn>& Cols) {
  std::vector<String> r;
  r.reserve(Cols.size());
  for (const TReportExportColumn& c : Cols) r.push_back(ReportColumnHeading(c));
  return r;
}

// A cell text on one line: the parts between line breaks trimmed, empty
// parts dropped, the rest joined by single blanks.
String ReportOneLine(StringView Text) {
  String r;
  size_t start = 0;
  // The bound includes the size itself, so the part after the last break is still read. Without a
  // further break, end is the size and start becomes size + 1, which ends the loop. A CR LF pair
  // yields an empty part between its two characters, which is dropped: "a\r\n b" gives "a b".
  while (start <= Text.size()) {
    size_t end = Text.find_first_of(u"\r\n", start);
    if (end == StringView::npos) end = Text.size();
    const String part = Ext_Str::Trim(Text.substr(start, end - start));
    if (!part.empty()) {
      if (!r.empty()) r += u' ';
      r += part;
    }
    start = end + 1;
  }
  return r;
}

// A CSV field, quoted when it holds the separator, a quote or a line break.
String ReportCSVField(const String& Text, char16_t Separator) {
  // A field without special characters is returned unquoted. Otherwise inner quotes are doubled,
  // so a"b is written as "a""b".
  if (Text.find_first_of(String{Separator, u'"', u'\r', u'\n'}) == String::npos) return Text;
  return u"\"" + Ext_Str::ReplaceAll(Text, u"\"", u"\"\"") + u"\"";
}

String ReportCSVLine(const std::vector<String>& Fields, char16_t Separator) {
  String line;
  for (size_t i = 0; i < Fields.size(); ++i) {
    if (i > 0) line += Separator;
    line += ReportCSVField(Fields[i], Separator);
  }
  return line;
}

// Values other than 1 and 2 fall back to left, including the 0 that ReportToSpreadsheet starts
// from.
TExcelHorAlign ReportExcelAlign(uint8_t Align) {
  if (Align == 1) return TExcelHorAlign::Center;
  if (Align == 2) return TExcelHorAlign::Right;
  return TExcelHorAlign::Left;
}

// A numeric JSON value: the text with commas as points when that is a JSON
// number, null when empty, else the text as a JSON string.
String ReportJSONNumber(const String& CellText) {
  const String text = Ext_Str::Trim(Ext_Str::ReplaceChar(ReportOneLine(CellText), u',', u'.'));
  if (text.empty()) return u"null";
  // The third argument turns exceptions off, so text that is not JSON comes back as a discarded
  // value and can be tested below.
  const nlohmann::json parsed = nlohmann::json::parse(ToUtf8(text), nullptr, false);
  // The text itself is returned, not the parsed value, so "12,50" is written as 12.50 with its
  // decimals kept. The fallback quotes the untouched cell text: "1.234,5" turns into "1.234.5",
  // which is no number, and is therefore written as the string "1.234,5".
  if (!parsed.is_discarded() && parsed.is_number()) return text;
  return u"\"" + Ext_Str::JSONEscape(CellText) + u"\"";
}

String ReportJSONQuoted(const String& Text) { return u"\"" + Ext_Str::JSONEscape(Text) + u"\""; }

// The definition of a column without a field: the report designer writes the
// column title as the members of the definition, which stand unchanged in
// braces; a title that is not such member text (a plain title) would make the
// whole answer unreadable as JSON, so it becomes the text of a "title" member.
String ReportJSONColumnDefinition(const String& ColumnTitle) {
  // An empty title gives "{}", which parses as an object and is written as it is.
  const String asWritten = u"{" + ColumnTitle + u"}";
  const nlohmann::json parsed = nlohmann::json::parse(ToUtf8(asWritten), nullptr, false);
  if (!parsed.is_discarded() && parsed.is_object()) return asWritten;
  return u"{\"title\":" + ReportJSONQuoted(ColumnTitle) + u"}";
}

}  // namespace

// Columns without heading are left out here, so a position in List is not a column index. The
// titles are appended to what List already holds.
void ReportColumnTitles(const IReportTableElement& Report, std::vector<String>& List) {
  for (const String& h : ReportColumnHeadings(Report.ReportColumns()))
    if (!h.empty()) List.push_back(h);
}

// Writes the table from StartRow on and returns the next free row, which the caller can pass as
// StartRow for the next table. Without a rendered table nothing is written and StartRow comes back
// unchanged, so headings still due at row 0 are left to the next report.
int32_t ReportToSpreadsheet(const IReportTableElement& Report, TExcelAdapter& Adapter, int32_t SheetIndex,
                            int32_t StartRow) {
  const IRenderedReportTable* table = Report.GraphicDrawReport();
  if (!table) return StartRow;
  const std::vector<String> headings = ReportColumnHeadings(Report.ReportColumns());
  Adapter.SetActiveWorksheet(SheetIndex);
  const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings();
  int32_t row = StartRow;
  // Headings are written only at the top of a sheet. A table of three lines started at row 0 fills
  // rows 0 to 3 and returns 4; started at row 4 it has no heading row and returns 7.
  if (row == 0) {
    for (size_t k = 0; k < headings.size(); ++k)
      if (!headings[k].empty()) Adapter.SetCellText(0, int32_t(k), headings[k]);
    row = 1;
  }
  for (int32_t l = 0; l < table->LineCount(); ++l, ++row) {
    const std::vector<TReportTableCell>& cells = table->LineCells(l);
    for (size_t j = 0; j < cells.size(); ++j) {
      const auto col = int32_t(j);
      // line breaks become LF, the sheet's line break
      const String text =
          Ext_Str::ReplaceChar(Ext_Str::ReplaceAll(cells[j].CellText, u"\r\n", u"\n"), u'\r', u'\n');
      switch (table->GetCellFormat(col)) {
        case 2: {
          bool ok = false;
          // Text that does not read as a number is kept as text, so no cell content is lost.
          const double v = Ext_Str::TextToFloatCheck(text, ok);
          if (!ok) {
            Adapter.SetCellText(row, col, text);
            break;
          }
          Adapter.SetCellNumber(row, col, v);
          // The number format repeats the decimals of the report: "12,50" becomes "12.50" with the
          // point at index 2 and length 5, giving two zeros and the format "#0.00". Without it the
          // sheet would show 12.5. A whole number, or a text ending in the point, gets no format.
          const String dotted = Ext_Str::Trim(Ext_Str::ReplaceChar(text, u',', u'.'));
          const size_t point = dotted.find(u'.');
          if (point != String::npos && point + 1 < dotted.size())
            Adapter.SetCellNumberFormat(row, col, u"#0." + String(dotted.size() - point - 1, u'0'));
          break;
        }
        case 4: {
          const double d = Ext_Str::OrderedStrToDate(Ext_Str::Trim(text), ls);
          // A result of zero or less counts as no date, and the cell keeps its text.
          if (d <= 0) {
            Adapter.SetCellText(row, col, text);
          } else {
            Adapter.SetCellDate(row, col, d);
            Adapter.SetCellNumberFormat(row, col, ls.ShortDateFormat);
          }
          break;
        }
        default: Adapter.SetCellText(row, col, text); break;
      }
      // The cell's own design takes precedence over the default of its column.
      uint8_t align = 0;
      if (cells[j].HasDesign)
        align = cells[j].DesignTextAlign;
      else
        table->ColumnDefaultHorAlign(col, align);
      Adapter.SetCellHorAlign(row, col, ReportExcelAlign(align));
    }
  }
  Adapter.ApplyBestFit();
  return row;
}

void ReportToCSV(const IReportTableElement& Report, std::vector<String>& List, char16_t Separator) {
  // The heading line is written even when there is no rendered table, so the list is not empty
  // after this call.
  List.push_back(ReportCSVLine(ReportColumnHeadings(Report.ReportColumns()), Separator));
  const IRenderedReportTable* table = Report.GraphicDrawReport();
  if (!table) return;
  for (int32_t l = 0; l < table->LineCount(); ++l) {
    std::vector<String> fields;
    // A line whose cells are all blank is dropped. In a line that is kept, empty cells still give
    // empty fields, so the later values stay in their columns.
    bool any = false;
    for (const TReportTableCell& c : table->LineCells(l)) {
      fields.push_back(ReportOneLine(c.CellText));
      any = any || !fields.back().empty();
    }
    if (any) List.push_back(ReportCSVLine(fields, Separator));
  }
}

void ReportToJSON(const IReportTableElement& Report, std::vector<String>& List) {
  // The header flag selects between two forms. With it the output is an object holding "valuedef"
  // and an array of rows under the report's name; without it the cell texts are passed on as they
  // are. The opening and closing brackets hang on the same flag, so they must be changed together.
  const bool header = Report.ReportDrawHeader();
  const IRenderedReportTable* table = Report.GraphicDrawReport();
  const String nameLine = u"   " + ReportJSONQuoted(Report.ReportElementName()) + u":  [";
  if (header) List.push_back(u"{");
  if (table && header) {
    const std::vector<TReportExportColumn> cols = Report.ReportColumns();
    List.push_back(u"   \"valuedef\":  [");
    String defs;
    // Definitions are written in column order, and the rows below list their cells in the same
    // order, so a reader matches the two by position.
    for (size_t i = 0; i < cols.size(); ++i) {
      if (i > 0) defs += u',';
      const TReportExportColumn& c = cols[i];
      if (c.HasAutoColField)
        defs += u"{\"param\":" + ReportJSONQuoted(c.FieldName) + u", \"name\":" + ReportJSONQuoted(c.FieldLong) +
                u", \"unit\":" + ReportJSONQuoted(c.FieldUnit) + u"}";
      else
        defs += ReportJSONColumnDefinition(c.ColumnTitle);
    }
    List.push_back(defs);
    List.push_back(u"  ],");
    List.push_back(nameLine);
    const int32_t count = table->LineCount();
    for (int32_t l = 0; l < count; ++l) {
      const std::vector<TReportTableCell>& cells = table->LineCells(l);
      String line = u"[";
      for (size_t j = 0; j < cells.size(); ++j) {
        if (j > 0) line += u',';
        // a cell beyond the columns is written as text
        if (j < cols.size() && cols[j].CellTextFormat == 2)
          line += ReportJSONNumber(cells[j].CellText);
        else
          line += ReportJSONQuoted(cells[j].CellText);
      }
      line += u"]";
      // JSON allows no comma after the last element, so of three rows only the first two get one.
      if (l + 1 < count) line += u',';
      List.push_back(line);
    }
  } else if (table) {
    // without header the cells hold the JSON text as the report's designer wrote it
    for (int32_t l = 0; l < table->LineCount(); ++l) {
      // The cells of a line are joined without separator before the line breaks are taken out, so
      // a JSON token may run across neighbouring cells.
      String text;
      for (const TReportTableCell& c : table->LineCells(l)) text += c.CellText;
      text = ReportOneLine(text);
      if (!text.empty()) List.push_back(text);
    }
  } else if (header) {
    // A report with header but no rendered table still gives a complete object, with an empty
    // array under its name.
    List.push_back(nameLine);
  }
  if (header) {
    List.push_back(u"  ]");
    List.push_back(u"}");
  }
}

const IReportTableElement* FindFirstFrameReportTable(const TSClass_Graphic& Doc) {
  const TSClass_GraphicObjects* objects = Doc.GraphicObjects();
  if (!objects) return nullptr;
  for (int i = 0; i < objects->Count(); ++i) {
    const TSClass_GraphicElementar* e = objects->Element(i);
    if (!TSClass_GraphicObjects::IsObjectFrame(e)) continue;
    const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(e);
    for (int k = 0; k < members->Count(); ++k) {
      const TSClass_GraphicElementar* m = members->Element(k);
      const TSClass_GraphicBasic* basic = m ? m->Basic() : nullptr;
      // The first element in the table slot ends the search. The result is null when that element
      // does not offer the report interface.
      if (basic && basic->Ident() == SLOT_ELTable) return dynamic_cast<const IReportTableElement*>(m);
    }
    return nullptr;  // only the first frame is searched
  }
  return nullptr;
}

// Splits text at each CR, trims the parts and drops empty ones. With removeLineFeeds the parts
// become one entry joined by blanks, otherwise each part is an entry of its own: "a\r\rb" adds "a
// b" or "a" and "b". Text without any content adds nothing.
void AppendReportLineParts(const String& text, bool removeLineFeeds, std::vector<String>& list) {
  if (text.empty()) return;
  std::vector<String> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t cr = text.find(u'\r', start);
    if (cr == String::npos) cr = text.size();
    String part = Ext_Str::Trim(StringView(text).substr(start, cr - start));
    if (!part.empty()) parts.push_back(std::move(part));
    start = cr + 1;
  }
  if (!removeLineFeeds) {
    for (String& p : parts) list.push_back(std::move(p));
    return;
  }
  if (parts.empty()) return;
  String joined;
  for (const String& p : parts) {
    if (!joined.empty()) joined += u' ';
    joined += p;
  }
  list.push_back(Ext_Str::TrimRight(joined));
}

// Joins the cells of each table line and passes the result through AppendReportLineParts. Unless
// removeLineFeeds is set, a cell holding a CR makes one table line into several list entries, so
// the entries need not match LineCount. A delimiter of 0 joins the cells directly.
void IRenderedReportTable::GetContentSeparated(std::vector<String>& list, char16_t delimiter,
                                               bool removeLineFeeds) const {
  for (int32_t i = 0; i < LineCount(); ++i) {
    String text;
    for (const TReportTableCell& cell : LineCells(i)) {
      if (!text.empty() && delimiter != 0) text += delimiter;
      text += cell.CellText;
    }
    AppendReportLineParts(text, removeLineFeeds, list);
  }
}

void IReportTableElement::IntExportToAGS(std::vector<String>& List, int32_t& ColumnCount, bool IsAGS40) const {
  ReportExportToAGS(*this, List, ColumnCount, IsAGS40);
}

// Splits the title at CRs into trimmed lines without the blank ones. Because blanks are dropped,
// index 1 is the second line with content, which ReportExportToAGS reads as the heading line.
std::vector<String> AGSHeaderLines(const String& FinalTitle) {
  std::vector<String> lines;
  size_t start = 0;
  while (start <= FinalTitle.size()) {
    size_t cr = FinalTitle.find(u'\r', start);
    if (cr == String::npos) cr = FinalTitle.size();
    String part = Ext_Str::Trim(StringView(FinalTitle).substr(start, cr - start));
    if (!part.empty()) lines.push_back(std::move(part));
    start = cr + 1;
  }
  return lines;
}

// Appends one AGS 3 line, spreading the last field over continuation lines when the text reaches
// the limit. Earlier fields are written only on the first line; the following lines carry <CONT>
// and empty fields in their place. With a column count of 0 or 1 the line is not split.
void AGS3AppendLine(const String& Line, int32_t ColumnCount, std::vector<String>& List) {
  const String s = Ext_Str::TrimRight(Line);
  if (ColumnCount <= 1 || s.size() < kAGS3LineLimit) {
    List.push_back(s);
    return;
  }
  // The fields before the last: from the first double quote to the last
  // double quote followed by a comma (the greedy "\".*\"," of the format).
  String prefix;
  size_t restStart = 0;
  const size_t first = s.find(u'"');
  const size_t last = s.rfind(u"\",");
  // For the line "a","b","ccc" the last quote-comma pair starts at index 6, so the prefix is the
  // first 8 characters, "a","b", with its closing comma, and the rest is "ccc" with its quotes.
  if (first != String::npos && last != String::npos && last > first) {
    prefix = s.substr(first, last + 2 - first);
    restStart = last + 2;
  }
  StringView rest = StringView(s).substr(restStart);
  // The outer quotes of the last field come off because each chunk gets its own pair below.
  if (!rest.empty() && rest.front() == u'"') rest.remove_prefix(1);
  if (!rest.empty() && rest.back() == u'"') rest.remove_suffix(1);
  const String head = prefix + u'"';
  // An empty last field needs its own branch: the chunk loop would not run once, and the whole
  // line would be lost.
  if (rest.empty()) {
    List.push_back(head + u'"');
    return;
  }
  // This check must come before the subtraction, which is unsigned and would wrap around for a
  // longer head. At equal length the budget would be 0 and the chunk loop would never advance.
  if (head.size() >= kAGS3LineLimit) {
    // no room for a chunk: the line stays whole
    List.push_back(s);
    return;
  }
  const size_t budget = kAGS3LineLimit - head.size();
  // The continuation must have as many fields as the heading. With ColumnCount 3 this builds
  // "<CONT>","", and an opening quote: one marker, one empty field and the chunk as the third.
  // That is why two is subtracted.
  String cont = u"\"<CONT>\",";
  for (int32_t i = 0; i < ColumnCount - 2; ++i) cont += u"\"\",";
  cont += u'"';
  // With a rest of 250 characters and a budget of 100 the chunks are 100, 100 and 50 long. The
  // first follows the original fields, the other two follow the continuation prefix.
  for (size_t pos = 0; pos < rest.size(); pos += budget) {
    const StringView chunk = rest.substr(pos, budget);
    List.push_back((pos == 0 ? head : cont) + String(chunk) + u'"');
  }
}

// Appends the report's lines, preceded by the group header if none has been counted yet.
// ColumnCount is both input and output: 0 asks for the header, and the count found is kept by the
// caller for the next reports of the same export.
void ReportExportToAGS(const IReportTableElement& Report, std::vector<String>& List, int32_t& ColumnCount,
                       bool IsAGS40) {
  const IRenderedReportTable* table = Report.GraphicDrawReport();
  if (!table) return;
  // Only the first column's title is read, as it holds the complete header text. If it has fewer
  // than two lines, ColumnCount stays 0 and the next report looks for a header again.
  if (ColumnCount == 0) {
    const std::vector<TReportExportColumn> columns = Report.ReportColumns();
    if (!columns.empty() && !columns.front().FinalTitle.empty()) {
      const std::vector<String> header = AGSHeaderLines(columns.front().FinalTitle);
      List.insert(List.end(), header.begin(), header.end());
      if (header.size() >= 2) {
        int32_t n = 0;
        StringView heading = header[1];
        while (true) {
          const size_t comma = heading.find(u',');
          // At the last field comma is npos, and substr then takes all that is left, so that field
          // is counted before the loop ends. Blank fields do not count: A,,B gives 2.
          if (!Ext_Str::Trim(heading.substr(0, comma)).empty()) ++n;
          if (comma == StringView::npos) break;
          heading = heading.substr(comma + 1);
        }
        ColumnCount = n;
      }
    }
  }
  std::vector<String> lines;
  table->GetContentSeparated(lines, u',', false);
  for (const String& line : lines) {
    if (IsAGS40)
      List.push_back(line);
    else
      AGS3AppendLine(line, ColumnCount, List);
  }
}

void ExportAGSReports(const std::vector<const IReportTableElement*>& Reports, std::vector<String>& List,
                      bool IsAGS40) {
  // The lines are gathered in a list of their own, because only the total of all reports decides
  // whether anything goes to List. The column count runs on from report to report, so tables after
  // the one with the header add only their data.
  std::vector<String> lines;
  int32_t columnCount = 0;
  for (const IReportTableElement* r : Reports)
    if (r) r->IntExportToAGS(lines, columnCount, IsAGS40);
  // Results of up to four lines for AGS 4, or three otherwise, are discarded, and List stays as it
  // was.
  if (lines.size() <= (IsAGS40 ? 4u : 3u)) return;
  // An empty line separates this export from what List already holds.
  if (!List.empty()) List.emplace_back();
  List.insert(List.end(), lines.begin(), lines.end());
}

void ExportAGS(const TSClass_Graphic& Doc, std::vector<String>& List, bool IsAGS40) {
  std::vector<const IReportTableElement*> reports;
  if (const TSClass_GraphicObjects* objects = Doc.GraphicObjects()) {
    for (int i = 0; i < objects->Count(); ++i) {
      // An object without group members gives null here, which the inner loop's condition skips.
      const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(objects->Element(i));
      for (int k = 0; members && k < members->Count(); ++k) {
        const TSClass_GraphicElementar* m = members->Element(k);
        const TSClass_GraphicBasic* basic = m ? m->Basic() : nullptr;
        if (basic && basic->Ident() == SLOT_ELTable)
          if (const auto* r = dynamic_cast<const IReportTableElement*>(m)) reports.push_back(r);
      }
    }
  }
  ExportAGSReports(reports, List, IsAGS40);
}

// Writes the reports into MasterExcel, or into a workbook of its own that is saved under FileName.
// Saving and showing are skipped for a master workbook, so these remain with the caller. Returns
// the next free row of the shared worksheet, to be passed as LineIndex of the following call.
int32_t ExportExcelReports(const std::vector<const IReportTableElement*>& Reports, TExcelTarget ExcelTarget,
                           TExcelAdapter* MasterExcel, int32_t LineIndex, const String& FileName, bool ShowExcel) {
  std::optional<TExcelAdapter> own;
  // The workbook is created only when no master is given; the optional keeps it alive until the
  // function returns.
  TExcelAdapter& excel = MasterExcel ? *MasterExcel : own.emplace();
  int32_t result = LineIndex;
  int32_t sheet = 0;
  // the tables of one worksheet follow one another, so that none writes
  // over the lines of the one before
  int32_t row = ExcelTarget == ExcelTarget_SFrameManyFiles ? 0 : LineIndex;
  for (const IReportTableElement* report : Reports) {
    if (!report) continue;
    if (ExcelTarget == ExcelTarget_OneLayoutReportTabs) {
      // Each report gets its own sheet from row 0, so each has headings. The returned row is not
      // used, and the result stays at LineIndex.
      ReportToSpreadsheet(*report, excel, sheet++, 0);
    } else {
      row = ReportToSpreadsheet(*report, excel, 0, row);
      // Carrying the row on also means that only the first table written from row 0 gets headings;
      // the following ones add their lines beneath.
      result = row;
    }
  }
  if (!MasterExcel) {
    // Writing one sheet per report leaves the last one active, so the first is selected again
    // before saving.
    excel.SetActiveWorksheet(0);
    excel.SaveToFile(FileName);
    if (ShowExcel) excel.CheckShowExcelFile(FileName);
  }
  return result;
}

// Collects the report tables of all frames in layout order. Elements in the table slot that do not
// offer the report interface are passed over.
int32_t ExportExcel(const TSClass_Graphic& Doc, TExcelTarget ExcelTarget, TExcelAdapter* MasterExcel,
                    int32_t LineIndex, const String& FileName, bool ShowExcel) {
  std::vector<const IReportTableElement*> reports;
  if (const TSClass_GraphicObjects* objects = Doc.GraphicObjects()) {
    for (int i = 0; i < objects->Count(); ++i) {
      const TSClass_GraphicElementar* frame = objects->Element(i);
      if (!TSClass_GraphicObjects::IsObjectFrame(frame)) continue;
      const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(frame);
      for (int k = 0; members && k < members->Count(); ++k) {
        const TSClass_GraphicElementar* m = members->Element(k);
        const TSClass_GraphicBasic* basic = m ? m->Basic() : nullptr;
        if (basic && basic->Ident() == SLOT_ELTable)
          if (const auto* r = dynamic_cast<const IReportTableElement*>(m)) reports.push_back(r);
      }
    }
  }
  return ExportExcelReports(reports, ExcelTarget, MasterExcel, LineIndex, FileName, ShowExcel);
}

Bytes PortalReportData(const TSClass_Graphic& Doc, bool AsJSON) {
  std::vector<String> lines;
  if (const IReportTableElement* report = FindFirstFrameReportTable(Doc)) {
    if (AsJSON)
      ReportToJSON(*report, lines);
    else
      ReportToCSV(*report, lines, Ext_Str::DefaultLocaleSettings().ListSeparator);
  }
  // For CSV this means that no report table was found, since a found one gives at least its
  // heading line. For JSON it also covers a report without header whose table is absent or has no
  // text.
  if (lines.empty()) throw EStavixError::CreateRes(4614);
  std::string text;
  // Every line ends with CR LF, the last one included.
  for (const String& line : lines) text += ToUtf8(line) + "\r\n";
  return Bytes(text.begin(), text.end());
}

}  // namespace stavix
