/*
 * Checks how report tables become CSV lines, JSON text, worksheets and saved workbooks. Hand-built
 * tables reach the export functions through the IReportTableElement and IRenderedReportTable
 * interfaces, and a missing table stands for a report that was never calculated. The spreadsheet
 * tests mostly save a real workbook into a directory of their own and read it back, so that
 * values, formats and alignment are compared as stored. The later tests place the same reports in
 * layout documents; their fixtures build on each other, first the directory and message tables,
 * then the registered element classes, then a ready document with several frames.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicPage.h"
#include "layouts/ExcelAdapter.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_ReportExport.h"
#include "LayoutTestElements.h"
#include "XlsxReader.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using xlsxtest::ReadBook;
using xlsxtest::ReadSheet;
using xlsxtest::SheetCell;

// A rendered table given line by line.
class FakeRenderedTable : public IRenderedReportTable {
 public:
  std::vector<std::vector<TReportTableCell>> Lines;
  std::map<int32_t, uint8_t> DefaultAligns;  // columns with a column default
  std::map<int32_t, int32_t> Formats;
  int32_t LineCount() const override { return int32_t(Lines.size()); }
  const std::vector<TReportTableCell>& LineCells(int32_t Line) const override { return Lines.at(size_t(Line)); }
  bool ColumnDefaultHorAlign(int32_t Column, uint8_t& HorAlign) const override {
    auto it = DefaultAligns.find(Column);
    // HorAlign is left untouched when there is no default, so it has a meaning only after a true
    // answer.
    if (it == DefaultAligns.end()) return false;
    HorAlign = it->second;
    return true;
  }
  int32_t GetCellFormat(int32_t Column) const override {
    // A column without an entry has format 0. The analysis report uses 2 for the depth column,
    // read back from the sheet as a number with two decimals, and 4 for the date column.
    auto it = Formats.find(Column);
    return it == Formats.end() ? 0 : it->second;
  }
};

class FakeReport : public IReportTableElement {
 public:
  String Name = u"Analyses";
  bool Header = true;
  std::vector<TReportExportColumn> Cols;
  // Empty stands for a report that was never calculated, and GraphicDrawReport then answers null.
  // A pointer it gave before is no longer valid once Table is reset or the report is destroyed.
  std::optional<FakeRenderedTable> Table;
  String ReportElementName() const override { return Name; }
  bool ReportDrawHeader() const override { return Header; }
  std::vector<TReportExportColumn> ReportColumns() const override { return Cols; }
  const IRenderedReportTable* GraphicDrawReport() const override { return Table ? &*Table : nullptr; }
};

TReportExportColumn Column(const String& name, const String& finalTitle = String(), const String& tmpl = String(),
                           uint8_t textFormat = 0) {
  // Both title members get the same text here; the JSON test needs them to differ and changes
  // ColumnTitle afterwards.
  TReportExportColumn c;
  c.ColumnName = name;
  c.ColumnTitle = finalTitle;
  c.FinalTitle = finalTitle;
  c.TextTemplate = tmpl;
  c.CellTextFormat = textFormat;
  return c;
}

std::vector<TReportTableCell> Cells(std::initializer_list<const char16_t*> texts) {
  std::vector<TReportTableCell> r;
  for (const char16_t* t : texts) {
    TReportTableCell c;
    c.CellText = t;
    r.push_back(c);
  }
  return r;
}

// A water-analysis report: sample name, depth (number), date, remark.
FakeReport AnalysisReport() {
  FakeReport r;
  // The columns reach their headings in different ways: the first by its name, the second by its
  // template without dollar signs and trailing blank, the third by its title with the line break
  // made a blank. The fourth has no heading at all.
  r.Cols = {Column(u"Sample"), Column(String(), String(), u"$DEPTH$ ", 2), Column(String(), u"Taken\r\non"),
            Column(String())};
  r.Table.emplace();
  r.Table->Formats = {{1, 2}, {2, 4}};
  // The rows cover a plain record, then text that needs quoting with a whole number and a failed
  // date, then a row of empty cells, then letters in the numeric column and a text padded by
  // blanks. The exports treat the empty row differently: CSV drops it, while JSON and the sheet
  // keep its place.
  r.Table->Lines = {Cells({u"W01", u"12,50", u"24.12.2026", u"clear"}),
                    Cells({u"W02; \"deep\"", u"12", u"no date", u"two\r\nlines"}),
                    Cells({u"", u"", u"", u""}),
                    Cells({u"", u"x1", u"", u"  \u00DCberlauf  "})};
  return r;
}

std::vector<std::string> Utf8Lines(const std::vector<String>& lines) {
  std::vector<std::string> r;
  for (const String& l : lines) r.push_back(ToUtf8(l));
  return r;
}

std::string Joined(const std::vector<String>& lines) {
  std::string r;
  for (const String& l : lines) r += ToUtf8(l) + "\n";
  return r;
}

TEST(ReportExportTest, HeadingsComeFromNameTemplateOrTitle) {
  FakeReport r = AnalysisReport();
  std::vector<String> titles;
  ReportColumnTitles(r, titles);
  // the fourth column has no heading and is left out of the list
  EXPECT_EQ(Utf8Lines(titles), (std::vector<std::string>{"Sample", "DEPTH", "Taken on"}));
}

TEST(ReportExportTest, ARichTextTitleGivesItsPlainTextOnOneLine) {
  FakeReport r;
  // The paragraph mark between the two parts has to come out as one blank, and the font table must
  // leave no trace in the heading.
  TReportExportColumn rich = Column(String(), u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\b Chloride}\\par mg/l}");
  rich.UseRTFColumnTitle = true;
  // A title that is not marked as rich text is taken as it stands.
  TReportExportColumn plain = Column(String(), u"{Sulfate}");
  r.Cols = {rich, plain};
  std::vector<String> titles;
  ReportColumnTitles(r, titles);
  EXPECT_EQ(Utf8Lines(titles), (std::vector<std::string>{"Chloride mg/l", "{Sulfate}"}));
}

TEST(ReportExportTest, CsvQuotesFieldsAndKeepsEveryColumnInPlace) {
  FakeReport r = AnalysisReport();
  std::vector<String> lines;
  // A field holding the separator or a quote is wrapped in quotes and its inner quotes are
  // doubled; line breaks become a blank and outer blanks go. The fourth column keeps its place, so
  // the heading line ends in a separator although ReportColumnTitles leaves that column out.
  ReportToCSV(r, lines, u';');
  EXPECT_EQ(Joined(lines),
            "Sample;DEPTH;Taken on;\n"
            "W01;12,50;24.12.2026;clear\n"
            "\"W02; \"\"deep\"\"\";12;no date;two lines\n"
            ";x1;;\u00DCberlauf\n");

  // with a comma as separator the decimal comma is quoted
  lines.clear();
  ReportToCSV(r, lines, u',');
  EXPECT_EQ(ToUtf8(lines[1]), "W01,\"12,50\",24.12.2026,clear");

  // never calculated: the heading line alone
  r.Table.reset();
  lines.clear();
  ReportToCSV(r, lines, u';');
  EXPECT_EQ(Joined(lines), "Sample;DEPTH;Taken on;\n");
}

TEST(ReportExportTest, JsonWithHeaderParsesBackWithTheColumnDefinitionsAndValues) {
  FakeReport r = AnalysisReport();
  // With this flag the definition consists of param, name and unit, filled from the three Field
  // members, and has no title member.
  r.Cols[0].HasAutoColField = true;
  r.Cols[0].FieldName = u"PROBE";
  r.Cols[0].FieldLong = u"Sample \"name\"";
  r.Cols[0].FieldUnit = u"-";
  r.Cols[1].ColumnTitle = u"Depth";
  r.Cols[2].ColumnTitle = u"\"param\":\"DATE\", \"name\":\"Taken on\"";  // written as the definition's members
  // 1.234,5 has both a point and a comma and stays text, while 12,50 becomes 12.5. The fifth cell
  // lies outside the four columns and must not be lost.
  r.Table->Lines.push_back(Cells({u"W03", u"1.234,5", u"", u"", u"beyond"}));
  std::vector<String> lines;
  ReportToJSON(r, lines);
  ASSERT_EQ(ToUtf8(lines.front()), "{");
  EXPECT_EQ(ToUtf8(lines[1]), "   \"valuedef\":  [");
  EXPECT_EQ(ToUtf8(lines.back()), "}");

  const nlohmann::json j = nlohmann::json::parse(Joined(lines));
  const nlohmann::json& defs = j.at("valuedef");
  ASSERT_EQ(defs.size(), 4u);
  EXPECT_EQ(defs[0], (nlohmann::json{{"param", "PROBE"}, {"name", "Sample \"name\""}, {"unit", "-"}}));
  EXPECT_EQ(defs[1], (nlohmann::json{{"title", "Depth"}}));
  EXPECT_EQ(defs[2], (nlohmann::json{{"param", "DATE"}, {"name", "Taken on"}}));

  const nlohmann::json& rows = j.at("Analyses");
  // Four original rows plus W03: the row of empty cells is kept, so the indexes match the table's
  // lines.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][0], "W01");
  EXPECT_TRUE(rows[0][1].is_number());
  EXPECT_DOUBLE_EQ(rows[0][1].get<double>(), 12.5);
  EXPECT_EQ(rows[1][0], "W02; \"deep\"");
  EXPECT_EQ(rows[1][1], 12);
  EXPECT_EQ(rows[1][3], "two\r\nlines");
  EXPECT_TRUE(rows[2][1].is_null()) << "an empty numeric cell";
  EXPECT_EQ(rows[3][1], "x1") << "a numeric column's text stays text";
  EXPECT_EQ(rows[3][3], "  \u00DCberlauf  ");
  EXPECT_EQ(rows[4][1], "1.234,5");
  EXPECT_EQ(rows[4][4], "beyond") << "a cell beyond the columns";
}

TEST(ReportExportTest, JsonEdgesOfHeaderAndTable) {
  // never calculated, with header: the name and an empty list
  FakeReport r = AnalysisReport();
  // The columns are still there, yet no valuedef member is expected without a table.
  r.Table.reset();
  std::vector<String> lines;
  ReportToJSON(r, lines);
  EXPECT_EQ(Joined(lines), "{\n   \"Analyses\":  [\n  ]\n}\n");
  EXPECT_EQ(nlohmann::json::parse(Joined(lines)), (nlohmann::json{{"Analyses", nlohmann::json::array()}}));

  // without header and table: nothing
  r.Header = false;
  lines.clear();
  ReportToJSON(r, lines);
  EXPECT_TRUE(lines.empty());

  // without header the cells carry the designer's JSON text, line breaks removed
  r.Table.emplace();
  // The cells of a line are joined without a separator, so two cells together form one JSON
  // object. The line of empty cells gives no output line.
  r.Table->Lines = {Cells({u"{\"a\":", u"1}\r\n"}), Cells({u"", u""}), Cells({u"{\"b\":", u"2}"})};
  ReportToJSON(r, lines);
  EXPECT_EQ(Joined(lines), "{\"a\":1}\n{\"b\":2}\n");
}

// ----------------------------------------------------------------------------- the sheet read back

class ReportSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    // Process id and test name keep simultaneous test runs apart. The directory is removed before
    // it is created because one with the same name may be left over.
    dir_ = fs::temp_directory_path() / ("stavix-report-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ReportSheetTest, TheSheetHoldsNumbersDatesAndTextsWithTheirFormatsAndAlignment) {
  FakeReport r = AnalysisReport();
  // Alignment 1 is read back as center and 2 as right; columns without a default come out left.
  r.Table->DefaultAligns = {{0, 1}, {1, 2}};
  r.Table->Lines[0][0].HasDesign = true;  // the design's alignment wins over the column default
  r.Table->Lines[0][0].DesignTextAlign = 2;
  TExcelAdapter adapter;
  // Writes to sheet index 1 from row 0: one heading row and four lines fill rows 0 to 4, so 5 is
  // answered. That answer serves as the start row of the next report.
  EXPECT_EQ(ReportToSpreadsheet(r, adapter, 1, 0), 5);
  // a second report below it gets no heading row
  FakeReport second = AnalysisReport();
  second.Table->Lines.resize(1);
  EXPECT_EQ(ReportToSpreadsheet(second, adapter, 1, 5), 6);
  // never calculated: nothing written, the start row answered
  FakeReport none = AnalysisReport();
  none.Table.reset();
  EXPECT_EQ(ReportToSpreadsheet(none, adapter, 1, 6), 6);

  // the columns fit their longest content
  const auto& widths = adapter.Sheet(1).ColumnWidths;
  ASSERT_EQ(widths.size(), 4u);
  // The width is the longest text plus one: 11 characters give 12 here, and the padded text of 12
  // characters gives 13, its outer blanks included.
  EXPECT_EQ(widths.at(0), double(String(u"W02; \"deep\"").size() + 1));
  EXPECT_EQ(widths.at(3), double(String(u"  \u00DCberlauf  ").size() + 1));

  const std::string file = (dir_ / "Report.xlsx").string();
  adapter.SaveToFile(FromUtf8(file));
  // Sheets count from 1 here but from 0 in the adapter, so this is the one written as index 1.
  const ReadBook book = ReadSheet(file, 2);
  EXPECT_EQ(book.SheetNames, (std::vector<std::string>{"Sheet1", "Sheet2"}));
  const auto& c = book.Cells;
  // A missing cell yields an empty one, so a lost cell fails its own comparisons without ending
  // the test. The empty cell is static because the lambda returns a reference to it.
  auto at = [&](const char* ref) -> const SheetCell& {
    static const SheetCell kNone;
    auto it = c.find(ref);
    return it == c.end() ? kNone : it->second;
  };
  // headings in row 1, a slot kept for the column without heading
  EXPECT_EQ(at("A1").Text, "Sample");
  EXPECT_EQ(at("B1").Text, "DEPTH");
  EXPECT_EQ(at("C1").Text, "Taken on");
  EXPECT_EQ(c.count("D1"), 0u);

  struct Case {
    const char* Ref;
    std::optional<double> Number;
    const char* Text;
    const char* Format;
    const char* Align;
  };
  // Sheet row 4 belongs to the empty line, so x1 stands in row 5 and the second report in row 6.
  // The date is a day serial: 1 January 2026 is 46023, and 357 days later gives 46380. B6 is
  // left-aligned because the second report has no column defaults.
  const Case cases[] = {
      {"A2", std::nullopt, "W01", "", "right"},          // cell design
      {"B2", 12.5, "", "#0.00", "right"},                 // decimal comma, two decimals
      {"C2", 46380.0, "", "dd.mm.yyyy", "left"},          // 24.12.2026
      {"A3", std::nullopt, "W02; \"deep\"", "", "center"},  // column default
      {"B3", 12.0, "", "", "right"},                      // whole number: no format
      {"C3", std::nullopt, "no date", "", "left"},
      {"D3", std::nullopt, "two\nlines", "", "left"},
      {"B5", std::nullopt, "x1", "", "right"},            // letters stay text
      {"A6", std::nullopt, "W01", "", "left"},            // the second report
      {"B6", 12.5, "", "#0.00", "left"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Ref);
    const SheetCell& cell = at(k.Ref);
    EXPECT_EQ(cell.Number, k.Number);
    EXPECT_EQ(cell.Text, k.Text);
    EXPECT_EQ(cell.Format, k.Format);
    EXPECT_EQ(cell.Align, k.Align);
  }
  // The uncalculated report was given row index 6, which is row 7 in the file, and must not have
  // touched it.
  EXPECT_EQ(c.count("A7"), 0u);
}

TEST_F(ReportSheetTest, AFailedSaveLeavesNoFileBehind) {
  TExcelAdapter adapter;
  adapter.SetCellText(0, 0, u"x");
  // The folder in between does not exist, so the save has to throw. The empty directory afterwards
  // shows that no partial file remained beside it.
  const fs::path missing = dir_ / "no" / "Report.xlsx";
  EXPECT_THROW(adapter.SaveToFile(FromUtf8(missing.string())), std::exception);
  EXPECT_TRUE(fs::is_empty(dir_));
}

// ----------------------------------------------------------------------------- portal data

// A report element whose rendered table is the analysis report.
class FakeReportElement : public TestLayoutElement, public IReportTableElement {
  STAVIX_CLASS(FakeReportElement, TestLayoutElement)
 public:
  // Each element owns its copy of the analysis data. An element created while a saved layout is
  // loaded gets its rows here too, as the class has no loading code for them.
  FakeReportElement() : report_(AnalysisReport()) {}
  // The name of the layout element is used, not the Name inside report_, and it becomes the key of
  // the JSON rows.
  String ReportElementName() const override { return Basic()->ElementName(); }
  bool ReportDrawHeader() const override { return true; }
  std::vector<TReportExportColumn> ReportColumns() const override { return report_.Cols; }
  const IRenderedReportTable* GraphicDrawReport() const override { return report_.GraphicDrawReport(); }
  FakeReport& Report() { return report_; }

 private:
  FakeReport report_;
};
STAVIX_IMPLEMENT_CLASS(FakeReportElement, TestLayoutElement)

void RegisterReportTestClasses() {
  static std::once_flag once;
  // The fixture's SetUp runs this for each test, while the classes are to be registered just once
  // per process.
  std::call_once(once, [] {
    RegisterLayoutTestClasses();
    RegisterStavixClass(FakeReportElement::StaticClassInfo(), 62657);
  });
}

class PortalReportDataTest : public ReportSheetTest {
 protected:
  void SetUp() override {
    // The override replaces the base SetUp, so it has to call it to get the message tables and the
    // directory.
    ReportSheetTest::SetUp();
    RegisterReportTestClasses();
  }
  static std::string ErrorOf(const std::function<void()>& op) {
    try {
      op();
    } catch (const std::exception& e) {
      // An exception without error lines gives "?", which keeps it apart from the empty string
      // answered when nothing was thrown.
      std::vector<String> lines;
      GetErrorList(e, lines);
      return lines.empty() ? std::string("?") : ToUtf8(lines.front());
    }
    return std::string();
  }
};

TEST_F(PortalReportDataTest, OnlyTheFirstObjectFrameIsSearchedForItsFirstReportTable) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TSClass_GraphicObjects& objects = *doc->GraphicObjects();
  // a plain group holding a table does not count
  auto* group = AddTestElement<TestLayoutGroup>(objects, SLOT_EGroup, u"Group", 1);
  AddTestElement<FakeReportElement>(*group->Members(), SLOT_ELTable, u"InGroup", 1);
  EXPECT_EQ(FindFirstFrameReportTable(*doc), nullptr);
  // Finding no table is an error for the data call, whereas the search itself answers null.
  EXPECT_EQ(ErrorOf([&] { PortalReportData(*doc, true); }), ToUtf8(GetMessage(4614)));

  auto* frame = AddTestElement<TestLayoutGroup>(objects, SLOT_SObjectFrame, u"Frame", 1);
  AddTestElement(*frame->Members(), SLOT_EText, u"Title", 1);
  auto* first = AddTestElement<FakeReportElement>(*frame->Members(), SLOT_ELTable, u"First", 1);
  AddTestElement<FakeReportElement>(*frame->Members(), SLOT_ELTable, u"Second", 1);
  auto* later = AddTestElement<TestLayoutGroup>(objects, SLOT_MObjectFrame, u"Later", 1);
  AddTestElement<FakeReportElement>(*later->Members(), SLOT_ELTable, u"InLater", 1);
  EXPECT_EQ(FindFirstFrameReportTable(*doc), static_cast<const IReportTableElement*>(first));

  const Bytes csv = PortalReportData(*doc, false);
  const std::string csvText(csv.begin(), csv.end());
  // rfind from position 0 tests only the start of the text. Lines end in CR LF and the separator
  // is the semicolon.
  EXPECT_EQ(csvText.rfind("Sample;DEPTH;Taken on;\r\nW01;12,50;24.12.2026;clear\r\n", 0), 0u) << csvText;
  const Bytes json = PortalReportData(*doc, true);
  const nlohmann::json j = nlohmann::json::parse(std::string(json.begin(), json.end()));
  EXPECT_EQ(j.at("First").size(), 4u);
  EXPECT_EQ(j.at("First")[3][3], "  \u00DCberlauf  ") << "UTF-8 text";
}

TEST_F(PortalReportDataTest, TheDataFormatOfTheRequestChoosesJsonOrCsv) {
  // a layout whose first object frame holds a table
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  layout->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
  auto* frame = AddTestElement<TestLayoutGroup>(*layout->GraphicObjects(), SLOT_SObjectFrame, u"Frame", 1);
  AddTestElement<FakeReportElement>(*frame->Members(), SLOT_ELTable, u"Table", 1);
  // The request names a file, so the layout is saved first and built anew from it; the classes of
  // its elements must be registered for that.
  const String file = FromUtf8((dir_ / "Data.slo").string());
  layout->SaveToFile(file);

  struct Case {
    const char16_t* Format;
    bool Json;
  };
  // The word json in either case and the value 2 choose JSON; 1 and an empty value give CSV.
  for (const Case& k : {Case{u"json", true}, Case{u"JSON", true}, Case{u"2", true}, Case{u"1", false},
                        Case{u"", false}}) {
    SCOPED_TRACE(ToUtf8(k.Format));
    const Bytes data =
        TGraphicPortal::PORTAL_ProduceData(u"[Params]\r\nLAYOUT=" + file + u"\r\nDataformat=" + k.Format + u"\r\n");
    const std::string text(data.begin(), data.end());
    EXPECT_EQ(text.rfind("{", 0) == 0, k.Json);
    if (k.Json) {
      EXPECT_EQ(nlohmann::json::parse(text).at("Table").size(), 4u);
    } else {
      EXPECT_EQ(text.rfind("Sample;DEPTH;Taken on;\r\n", 0), 0u);
    }
  }
}

// ----------------------------------------------------------------------------- spreadsheet export of a document

class DocumentExcelExportTest : public PortalReportDataTest {
 protected:
  // Frame 1: a text, the tables "First" and "Second" (never calculated unless
  // asked); a plain group with a table (not exported); frame 2: the table
  // "Third". Each table's first line names it, its second line is its only
  // other line.
  StavixPtr<TSClass_Graphic> Document(bool secondCalculated = true) {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TSClass_GraphicObjects& objects = *doc->GraphicObjects();
    auto* frame = AddTestElement<TestLayoutGroup>(objects, SLOT_SObjectFrame, u"Frame", 1);
    AddTestElement(*frame->Members(), SLOT_EText, u"Title", 1);
    Table(*frame, u"First");
    auto* second = Table(*frame, u"Second");
    // This has to follow the Table() call, because that helper writes into the table.
    if (!secondCalculated) second->Report().Table.reset();
    auto* group = AddTestElement<TestLayoutGroup>(objects, SLOT_EGroup, u"Group", 1);
    Table(*group, u"InGroup");
    auto* later = AddTestElement<TestLayoutGroup>(objects, SLOT_MObjectFrame, u"Later", 1);
    Table(*later, u"Third");
    return doc;
  }
  static FakeReportElement* Table(TestLayoutGroup& parent, const char16_t* name) {
    auto* t = AddTestElement<FakeReportElement>(*parent.Members(), SLOT_ELTable, name, 1);
    // Keeps the W01 and W02 lines. The name then replaces W01, so column A shows which table a row
    // came from.
    t->Report().Table->Lines.resize(2);
    t->Report().Table->Lines[0][0].CellText = name;
    return t;
  }
  // Column A of rows 1 ... of a sheet of the workbook, up to the first empty row.
  static std::vector<std::string> ColumnA(const std::string& file, int sheet) {
    const ReadBook book = ReadSheet(file, sheet);
    std::vector<std::string> r;
    // Rows 1 to 99 are read and a missing cell gives "-". Only the trailing run of these is
    // removed, so gaps at the top stay visible: a start index of 2 yields two of them before
    // First.
    for (size_t row = 1; row < 100; ++row) {
      auto it = book.Cells.find("A" + std::to_string(row));
      r.push_back(it == book.Cells.end() ? std::string("-") : it->second.Text);
    }
    while (!r.empty() && r.back() == "-") r.pop_back();
    return r;
  }
};

TEST_F(DocumentExcelExportTest, TheTablesOfTheObjectFramesReachTheirSheetsAndLines) {
  struct Case {
    const char* Name;
    TExcelTarget Target;
    int32_t LineIndex;
    int32_t Answer;
    std::vector<std::vector<std::string>> Sheets;  // column A per sheet
  };
  // When the tables share a sheet, the answer is the next free row: from index 2, three tables of
  // two lines end at 8, and from index 1 at 7. The many-files case starts at 0 with a heading, so
  // 1 + 6 gives 7. With a tab per table each sheet has its own heading and the given index 7 comes
  // back unchanged.
  const Case cases[] = {
      {"tabs", ExcelTarget_OneLayoutReportTabs, 7, 7,
       {{"Sample", "First", "W02; \"deep\""}, {"Sample", "Second", "W02; \"deep\""},
        {"Sample", "Third", "W02; \"deep\""}}},
      // one after another from the line index on, without heading below line 0
      {"one file", ExcelTarget_SFrameOneFile, 2, 8,
       {{"-", "-", "First", "W02; \"deep\"", "Second", "W02; \"deep\"", "Third", "W02; \"deep\""}}},
      {"none", ExcelTarget_None, 1, 7,
       {{"-", "First", "W02; \"deep\"", "Second", "W02; \"deep\"", "Third", "W02; \"deep\""}}},
      // from line 0, whatever the line index
      {"many files", ExcelTarget_SFrameManyFiles, 5, 7,
       {{"Sample", "First", "W02; \"deep\"", "Second", "W02; \"deep\"", "Third", "W02; \"deep\""}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    auto doc = Document();
    const std::string file = (dir_ / (std::string(k.Name) + ".xlsx")).string();
    EXPECT_EQ(ExportExcel(*doc, k.Target, nullptr, k.LineIndex, FromUtf8(file), true), k.Answer);
    ASSERT_EQ(ReadSheet(file, 1).SheetNames.size(), k.Sheets.size());
    for (size_t s = 0; s < k.Sheets.size(); ++s) EXPECT_EQ(ColumnA(file, int(s + 1)), k.Sheets[s]) << s;
    // the values keep their kind
    const ReadBook first = ReadSheet(file, 1);
    bool number = false;
    // Looks for the 12,50 of a table's first line, which must arrive as a number with its format
    // and not as text.
    for (const auto& [ref, cell] : first.Cells) number = number || (cell.Number == 12.5 && cell.Format == "#0.00");
    EXPECT_TRUE(number);
  }
}

TEST_F(DocumentExcelExportTest, AMasterWorkbookCollectsSeveralDocumentsAndIsNotSaved) {
  TExcelAdapter master;
  auto doc = Document(false);
  const fs::path file = dir_ / "unused.xlsx";
  // the uncalculated table writes nothing; the next one follows the first
  const int32_t next = ExportExcel(*doc, ExcelTarget_SFrameOneFile, &master, 0, FromUtf8(file.string()), false);
  EXPECT_EQ(next, 5);
  // The previous answer is the new start row. There is no heading below row 0, so four more rows
  // lead to 9.
  EXPECT_EQ(ExportExcel(*doc, ExcelTarget_SFrameOneFile, &master, next, FromUtf8(file.string()), false), 9);
  EXPECT_FALSE(fs::exists(file));
  master.SetActiveWorksheet(0);
  const std::vector<std::pair<int32_t, const char16_t*>> expected = {
      {0, u"Sample"}, {1, u"First"}, {3, u"Third"}, {5, u"First"}, {7, u"Third"}};
  for (const auto& [row, text] : expected) {
    SCOPED_TRACE(row);
    ASSERT_NE(master.Cell(row, 0), nullptr);
    // std::get throws unless the cell holds text, so a name stored as another kind of value would
    // fail here too.
    EXPECT_EQ(std::get<String>(master.Cell(row, 0)->Value), text);
  }
  EXPECT_EQ(master.Cell(9, 0), nullptr);

  // without tables the line index is answered and an empty workbook saved
  auto empty = TS_Stavix::CreateRoot<TSClass_Graphic>();
  EXPECT_EQ(ExportExcel(*empty, ExcelTarget_SFrameOneFile, nullptr, 4, FromUtf8(file.string()), false), 4);
  EXPECT_EQ(ReadSheet(file.string(), 1).SheetNames, (std::vector<std::string>{"Sheet1"}));
  // a workbook that cannot be saved raises the file error
  EXPECT_THROW(ExportExcel(*doc, ExcelTarget_SFrameOneFile, nullptr, 0,
                           FromUtf8((dir_ / "no" / "x.xlsx").string()), false),
               std::exception);
}

}  // namespace
}  // namespace stavix
