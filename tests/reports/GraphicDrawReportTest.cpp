// The rendered report: lines made from a grid, footer rows with their
// statistics (for the whole report or per group), row numbers, measuring,
// and the separated-text, table and export views of its lines.
#include <gtest/gtest.h>

#include <climits>

#include "GridTestSupport.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/World.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportFooter.h"

using namespace stavix;
using namespace stavix::gridtest;

namespace {

// A grid and its columns first become lines, then footers are added to those lines, then the text
// is read back. GetCell and GetCellText take the column before the row.
class GraphicDrawReportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterReportClasses(); }

  // A rendered report of the grid's lines over the columns.
  StavixPtr<TSClass_GraphicDrawReport> Render(const TSClass_SReport& grid, const TSClass_ReportCols& cols) {
    auto report = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
    report->GenerateFromSReport(grid, cols, nullptr);
    return report;
  }
  // The lines as text, cells joined by ";".
  static std::vector<String> Content(const TSClass_GraphicDrawReport& report) {
    std::vector<String> lines;
    report.GetContentSeparated(lines, u';', false);
    return lines;
  }
  static StavixPtr<TSClass_ReportFooter> Footer(std::initializer_list<TRepFooterLineType> types) {
    auto footer = TS_Stavix::CreateRoot<TSClass_ReportFooter>();
    for (TRepFooterLineType t : types) footer->FooterLines()->AddRow(t, t == trfoolt_text ? u"note" : u"stat");
    return footer;
  }
};

TEST_F(GraphicDrawReportTest, LinesFromTheGrid) {
  auto cols = MakeCols(3, 300);
  cols->Col(2)->ColParams()->IsEmptyColumn = true;  // takes no width
  // Each inner list is one column read from top to bottom, so the rows are a b c, then the wide
  // text, then an empty row.
  auto grid = MakeGrid({{u"a", u"wide", u""}, {u"b", u"", u""}, {u"c", u"", u""}});
  // The wide cell takes the row over: its two rpct_Null neighbours give no cells, so this row has
  // one cell in the report, while the first row keeps three.
  grid->GetCell(0, 1)->SetCellType(rpct_SimpleBottomWide);
  grid->GetCell(1, 1)->SetCellType(rpct_Null);
  grid->GetCell(2, 1)->SetCellType(rpct_Null);
  grid->AddNewPage();
  auto report = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  report->Lines()->AddLine()->Cells()->AddCell()->SetCellText(u"before");
  report->GenerateFromSReport(*grid, *cols, nullptr);
  ASSERT_EQ(report->LineCount(), 5);
  EXPECT_EQ(report->GetCellText(0, 0), u"before");
  EXPECT_EQ(report->Line(1)->CellCount(), 3);
  ASSERT_EQ(report->Line(2)->CellCount(), 1);
  // 300 + 300 for the two columns that take width; the empty third column adds nothing.
  EXPECT_EQ(report->GetCell(0, 2)->CellDesign()->CellWide(), 600);
  ASSERT_EQ(report->Line(4)->CellCount(), 1);
  EXPECT_EQ(report->GetCell(0, 4)->CellType(), rpct_NewPage);
  // One column default per report column, with the run-time width and flag.
  ASSERT_EQ(report->ColumnDefaults()->DefaultCount(), 3);
  EXPECT_EQ(report->GetColumnDefault(1)->ColParams()->ColWideDynamic, 300);
  EXPECT_TRUE(report->GetColumnDefault(2)->ColParams()->IsEmptyColumn);
  EXPECT_EQ(report->GetColumnDefault(3), nullptr);
  EXPECT_EQ(report->GetColumnDefault(-1), nullptr);

  // Redrawn with other widths, the full-width cell follows.
  cols->Col(0)->ColParams()->ColWideDynamic = 100;
  report->RefreshColumnDefaults(*cols);
  EXPECT_EQ(report->GetCell(0, 2)->CellDesign()->CellWide(), 400);

  // Widths and formats fall back to 400 and text without a column default.
  cols->Col(1)->ColParams()->SetCellTextFormat(2);
  cols->Col(1)->ColParams()->SetHorAlign(2);
  report->RefreshColumnDefaults(*cols);
  // An ordinary cell gets the 300 of its column. The wide cell on the next line keeps its own 400
  // although column 0 now has only 100, and index 7 has neither.
  EXPECT_EQ(report->GetCellWide(1, report->GetCell(1, 1)), 300);
  EXPECT_EQ(report->GetCellWide(0, report->GetCell(0, 2)), 400);
  EXPECT_EQ(report->GetCellWide(7, nullptr), 400);
  EXPECT_EQ(report->GetCellFormat(1), 2);
  EXPECT_EQ(report->GetCellFormat(7), 0);
  uint8_t align = 0;
  EXPECT_TRUE(report->ColumnDefaultHorAlign(1, align));
  EXPECT_EQ(align, 2);
  EXPECT_FALSE(report->ColumnDefaultHorAlign(7, align));
}

// One footer row of each case over one value column (column 1; column 0 is
// joined into the label).
TEST_F(GraphicDrawReportTest, FooterStatistics) {
  // Decimals 0 means the general format, not a whole number: 1.25 + 1.5 shows 2.75. A count
  // ignores the decimals and shows 2 even with Decimals 2. The median values are unsorted: 4, 1, 9
  // gives 4, the middle of 1, 4, 9.
  struct Case {
    const char* Name;
    std::vector<String> Values;
    TRepFooterLineType Type;
    uint8_t Decimals;
    double Alpha;
    const char16_t* Shown;
  } cases[] = {
      {"count skips texts that are no numbers", {u"1", u"x", u"3"}, trfoolt_count, 2, 0.95, u"2"},
      {"general format of a mean", {u"1.5", u"2.5"}, trfoolt_mean, 0, 0.95, u"2"},
      {"general format cuts trailing zeros", {u"1.25", u"1.5"}, trfoolt_sum, 0, 0.95, u"2.75"},
      {"fixed decimals", {u"7.2", u"7.4", u"7.1", u"6.9", u"6.8"}, trfoolt_mean, 2, 0.95, u"7.08"},
      {"a decimal comma is read", {u"1,5", u"3"}, trfoolt_max, 1, 0.95, u"3.0"},
      {"minimum", {u"4", u"-2", u"9"}, trfoolt_min, 0, 0.95, u"-2"},
      {"median", {u"4", u"1", u"9"}, trfoolt_median, 0, 0.95, u"4"},
      {"an unlisted probability shows 0", {u"1", u"2", u"3", u"4"}, trfoolt_PAlpha, 2, 0.93, u"0.00"},
      {"no values: count 0", {u"x"}, trfoolt_count, 2, 0.95, u"0"},
  };
  for (const Case& c : cases) {
    auto cols = MakeCols(2);
    std::vector<String> labels(c.Values.size(), u"s");
    auto grid = MakeGrid({labels, c.Values});
    auto report = Render(*grid, *cols);
    auto footer = Footer({c.Type});
    TSClass_ReportFooterLine* row = footer->FooterLines()->Row(0);
    row->SetDecimals(c.Decimals);
    row->SetProbability_Alpha(c.Alpha);
    report->AddFooter(*footer, *cols, true);
    const int last = report->LineCount() - 1;
    ASSERT_EQ(last, int(c.Values.size())) << c.Name;
    EXPECT_TRUE(report->Line(last)->IsFooterLine) << c.Name;
    EXPECT_EQ(report->GetCellText(0, last), u"stat") << c.Name;
    EXPECT_EQ(report->GetCellText(1, last), c.Shown) << c.Name;
  }
}

TEST_F(GraphicDrawReportTest, AlphaValuesAtAListedProbability) {
  auto cols = MakeCols(2);
  auto grid = MakeGrid({{u"a", u"b", u"c", u"d"}, {u"10", u"12", u"11", u"13"}});
  auto report = Render(*grid, *cols);
  auto footer = Footer({trfoolt_PAlpha, trfoolt_PAlpha});
  footer->FooterLines()->Row(0)->SetProbability_Alpha(0.95);
  footer->FooterLines()->Row(1)->SetProbability_Alpha(0.96);
  report->AddFooter(*footer, *cols, true);
  EXPECT_NE(report->GetCellText(1, 4), u"0.00");
  EXPECT_NE(report->GetCellText(1, 4), u"");
  EXPECT_EQ(report->GetCellText(1, 5), u"0.00");
}

TEST_F(GraphicDrawReportTest, FooterLabelsAndWidths) {
  auto cols = MakeCols(3, 200);
  cols->Col(1)->ColParams()->IsEmptyColumn = true;
  // Column 2 stays out of the statistics, so its footer cell is empty although the grid has a 3
  // there.
  cols->Col(2)->ColParams()->SetUseInFooter(false);
  auto grid = MakeGrid({{u"1"}, {u"2"}, {u"3"}});
  struct Case {
    const char* Name;
    uint8_t Join;
    std::vector<int32_t> Widths;
    std::vector<String> Texts;
  } cases[] = {
      {"no label cell", 0, {200, 200, 200}, {u"1", u"1", u""}},
      {"one joined column", 1, {200, 200, 200}, {u"stat", u"1", u""}},
      {"an empty column adds no width to the label", 2, {200, 200}, {u"stat", u""}},
      {"more than all columns: the label alone", 9, {400}, {u"stat"}},
  };
  // With a join of 2 the label covers columns 0 and 1 and is 200 + 0 wide, leaving column 2 as the
  // second cell. A join of 9 ends at the last column, 200 + 0 + 200 = 400. An empty column that is
  // not joined still has its own cell, 200 wide and with its count.
  for (const Case& c : cases) {
    auto report = Render(*grid, *cols);
    auto footer = Footer({trfoolt_count});
    footer->FooterLines()->Row(0)->SetCellJoin(c.Join);
    footer->FooterLines()->Row(0)->Font()->SetFontBold(true);
    report->AddFooter(*footer, *cols, true);
    const TSClass_SReportLine* row = report->Line(1);
    ASSERT_EQ(row->CellCount(), int(c.Widths.size())) << c.Name;
    for (int i = 0; i < row->CellCount(); ++i) {
      EXPECT_EQ(row->Cell(i)->CellDesign()->CellWide(), c.Widths[size_t(i)]) << c.Name;
      EXPECT_EQ(row->Cell(i)->CellText(), c.Texts[size_t(i)]) << c.Name;
      EXPECT_TRUE(row->Cell(i)->CellDesign()->Font()->FontBold()) << c.Name;
    }
  }

  // A text row is one cell across the non-empty columns.
  auto report = Render(*grid, *cols);
  auto footer = Footer({trfoolt_text});
  report->AddFooter(*footer, *cols, false);
  ASSERT_EQ(report->Line(0)->CellCount(), 1);
  EXPECT_EQ(report->GetCellText(0, 0), u"note");
  EXPECT_EQ(report->GetCell(0, 0)->CellDesign()->CellWide(), 400);
  EXPECT_TRUE(report->Line(0)->IsFooterLine);
}

TEST_F(GraphicDrawReportTest, WholeReportFooters) {
  auto cols = MakeCols(2);
  auto grid = MakeGrid({{u"a", u"b", u"c"}, {u"1", u"2", u"3"}});
  // Gives the last row, in both columns, a cell type that changes once a footer stands below it:
  // rpct_Line to rpct_SimpleBottom here, and rpct_SimpleLeft to rpct_Simple in column 0.
  for (int i = 0; i < 3; ++i) grid->GetCell(1, i)->SetCellType(i == 2 ? rpct_Line : rpct_Simple);
  grid->GetCell(0, 2)->SetCellType(rpct_SimpleLeft);
  auto report = Render(*grid, *cols);

  // A top footer goes before the data, in its stored order.
  auto top = Footer({trfoolt_sum, trfoolt_count});
  // Added before the bottom footer, so that the later statistics have footer rows to skip. Read as
  // data, the 6.00 and 3 in column 1 would turn the count into 5 and the sum into 15.00.
  report->AddFooter(*top, *cols, false);
  // Group mode without a valid group column is one footer for the whole report.
  auto bottom = Footer({trfoolt_count, trfoolt_sum});
  bottom->SetGroupRecords(true);
  bottom->SetGroupColumn(-1);
  report->AddFooter(*bottom, *cols, true);
  // The bottom footer counts the three data lines, not the top footer's rows.
  EXPECT_EQ(Content(*report), (std::vector<String>{u"stat;6.00", u"stat;3", u"a;1", u"b;2", u"c;3", u"stat;3",
                                                   u"stat;6.00"}));
  // The last data line regains its bottom separators.
  EXPECT_EQ(report->GetCell(0, 4)->CellType(), rpct_Simple);
  EXPECT_EQ(report->GetCell(1, 4)->CellType(), rpct_SimpleBottom);

  // A group column beyond the last column is the whole report too.
  auto beyond = Render(*grid, *cols);
  auto footer = Footer({trfoolt_count});
  footer->SetGroupRecords(true);
  footer->SetGroupColumn(2);
  beyond->AddFooter(*footer, *cols, true);
  EXPECT_EQ(beyond->LineCount(), 4);

  // An empty report gets its rows all the same.
  auto nothing = MakeGrid({{}, {}});
  // Both columns have no rows, so the footer row is the only line and its count is 0.
  auto empty = Render(*nothing, *cols);
  empty->AddFooter(*footer, *cols, true);
  EXPECT_EQ(Content(*empty), std::vector<String>{u"stat;0"});
}

TEST_F(GraphicDrawReportTest, GroupFooters) {
  auto cols = MakeCols(2);
  // G1 G1 "" | caption | G1 G2
  auto grid = MakeGrid({{u"G1", u"G1", u"", u"cap", u"G1", u"G2"}, {u"1", u"2", u"4", u"", u"8", u"16"}});
  // The empty group cell continues the group above it, so the first sum is 1 + 2 + 4 = 7. The
  // caption ends a group: the G1 after it starts a new one and sums to 8, not 15. G2 then closes
  // that group and forms its own.
  auto report = Render(*grid, *cols);
  TSClass_SReportCell* caption = report->GetCell(0, 3);
  caption->LaborCellFlag = grcf_ReportLaborDynCaptionFixed;
  // The line flag marks the caption for grouping; the second report below sets it without the cell
  // flag and gets the same groups.
  report->Line(3)->IsDynCaption = true;
  auto footer = Footer({trfoolt_sum});
  footer->SetGroupRecords(true);
  footer->SetGroupColumn(0);
  footer->FooterLines()->Row(0)->SetDecimals(0);
  report->AddFooter(*footer, *cols, true);
  EXPECT_EQ(Content(*report), (std::vector<String>{u"G1;1", u"G1;2", u"4", u"stat;7", u"cap;", u"G1;8", u"stat;8",
                                                   u"G2;16", u"stat;16"}));

  // Above each group as a top footer.
  auto top = Render(*grid, *cols);
  top->Line(3)->IsDynCaption = true;
  // The same groups, but each sum now stands before the lines it adds up. The caption stays above
  // the sum of the group that follows it.
  top->AddFooter(*footer, *cols, false);
  EXPECT_EQ(Content(*top), (std::vector<String>{u"stat;7", u"G1;1", u"G1;2", u"4", u"cap;", u"stat;8", u"G1;8",
                                                u"stat;16", u"G2;16"}));
}

TEST_F(GraphicDrawReportTest, RowNumbersCountDataLinesOnly) {
  auto cols = MakeCols(1);
  auto grid = MakeGrid({{u"$%ROWNUMBER$.", u"caption", u"$%RowNumber$", u"no macro", u"$%rownumber$ $%ROWNUMBER$"}});
  auto report = Render(*grid, *cols);
  report->Line(1)->IsDynCaption = true;
  report->Lines()->AddNewPageCommand();
  auto footer = Footer({trfoolt_text});
  footer->FooterLines()->Row(0)->SetFooterLineName(u"$%ROWNUMBER$");
  report->AddFooter(*footer, *cols, true);
  // Runs after AddFooter, so the macro in the footer row is there to be passed over and stays as
  // text.
  report->ParseRowCountMacro();
  EXPECT_EQ(Content(*report), (std::vector<String>{u"1.", u"caption", u"2", u"no macro", u"4 4", u"$%ROWNUMBER$"}));
}

TEST_F(GraphicDrawReportTest, LinesCopiedWithTheirRunTimeFields) {
  auto cols = MakeCols(1);
  auto grid = MakeGrid({{u"a"}});
  auto source = Render(*grid, *cols);
  source->Line(0)->IsFooterLine = true;
  source->Line(0)->InsertedDynCaption = true;
  source->Line(0)->GraphicLineHeight = 77;
  auto report = Render(*grid, *cols);
  report->AddLines(*source->Lines());
  ASSERT_EQ(report->LineCount(), 2);
  EXPECT_TRUE(report->Line(1)->IsFooterLine);
  EXPECT_EQ(report->Line(1)->GraphicLineHeight, 77);
  EXPECT_FALSE(report->Line(1)->InsertedDynCaption);

  report->Line(0)->InsertedDynCaption = true;
  report->RemoveInsertedDynCaptions();
  EXPECT_EQ(report->LineCount(), 1);
}

TEST_F(GraphicDrawReportTest, SeparatedContent) {
  auto cols = MakeCols(3);
  auto grid = MakeGrid({{u"", u"x\r\ny", u" ", u""}, {u"b", u"", u"", u" a \r\r b "}, {u"c", u"", u"", u""}});
  // Delimiters start only after the first cell that is not empty, so the first row is b;c and not
  // ;b;c. A single blank counts as such a cell, which gives the third row its ;; text. Blanks at
  // the ends of a line are cut, and lines left empty are dropped.
  auto report = Render(*grid, *cols);
  struct Case {
    char16_t Delimiter;
    bool RemoveLineFeeds;
    std::vector<String> Lines;
  } cases[] = {
      {u';', false, {u"b;c", u"x", u"y;;", u";;", u"a", u"b ;"}},
      {u';', true, {u"b;c", u"x y;;", u";;", u"a b ;"}},
      {0, false, {u"bc", u"x", u"y", u"a", u"b"}},
  };
  // With line feeds removed a break becomes a space and several blanks in a row become one, so the
  // text with two breaks reads "a b". With delimiter 0 the cells are joined directly, and the row
  // of one blank leaves nothing to write.
  for (const Case& c : cases) {
    std::vector<String> lines{u"kept"};
    report->GetContentSeparated(lines, c.Delimiter, c.RemoveLineFeeds);
    std::vector<String> expected{u"kept"};
    expected.insert(expected.end(), c.Lines.begin(), c.Lines.end());
    EXPECT_EQ(lines, expected) << int(c.Delimiter) << c.RemoveLineFeeds;
  }
}

TEST_F(GraphicDrawReportTest, TableContentAndExportCells) {
  auto cols = MakeCols(2);
  auto grid = MakeGrid({{u"a", u"b"}, {u"1", u""}});
  auto report = Render(*grid, *cols);
  // Gives this one cell a design of its own; the export cells below therefore report HasDesign and
  // alignment 1 here and no design for its neighbour.
  report->GetCell(1, 0)->CellDesignNeeded()->Font()->SetSpecialHorAlign(1);
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"F0", u"C", 10, 0);
  table->FieldDefs()->AddField(u"F1", u"C", 10, 0);
  report->GetContentTable(*table);
  ASSERT_EQ(table->RecordCount(), 2);
  EXPECT_EQ(table->GetRecord(0)->GetValue(1), u"1");
  EXPECT_EQ(table->GetRecord(1)->GetValue(0), u"b");

  const IRenderedReportTable& rendered = *report;
  EXPECT_EQ(rendered.LineCount(), 2);
  const std::vector<TReportTableCell>& cells = rendered.LineCells(0);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[1].CellText, u"1");
  EXPECT_TRUE(cells[1].HasDesign);
  EXPECT_EQ(cells[1].DesignTextAlign, 1);
  EXPECT_FALSE(cells[0].HasDesign);
  EXPECT_TRUE(rendered.LineCells(5).empty());
}

// Measuring on the fixed-advance context: an 8-point text is 30 units high
// and each character 15 wide.
TEST_F(GraphicDrawReportTest, MeasuringLinesAndHeader) {
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
  auto text = TS_Stavix::CreateRoot<TSClass_DrawText>();
  // Left, top, right, bottom: the 20s leave 200 - 40 = 160 for text, and the heights add 10 and 5.
  // Two words with their space need 11 * 15 = 165, so the long text breaks into three lines.
  const TRect margins{20, 10, 20, 5};
  auto cols = MakeCols(2, 200);
  cols->Col(1)->ColParams()->IsEmptyColumn = true;
  auto grid = MakeGrid({{u"150", u"", u"one", u"AAAAA BBBBB CCCCC"}, {u"", u"", u"x", u""}});
  // An empty line carries its height as text, so "150" measures 150 without margins.
  grid->GetCell(0, 0)->SetCellType(rpct_EmptyLine);
  grid->GetCell(0, 1)->SetCellType(rpct_NewPage);
  auto report = Render(*grid, *cols);
  // Set on the cell after rendering; measuring the line carries both marks over to the line's
  // IsDynCaption and IsRepeatDynCaption.
  report->GetCell(0, 2)->LaborCellFlag = grcf_ReportLaborDynCaptionFixed;
  report->GetCell(0, 2)->RepeatDynCaption = true;

  TSClass_SReportLine* empty = report->CalculateSizeOfLine(0, *text, margins, dc, world);
  EXPECT_EQ(empty->GraphicLineHeight, 150);
  EXPECT_EQ(empty->GraphicLineWidth, 0);
  EXPECT_TRUE(report->CalculateSizeOfLine(1, *text, margins, dc, world)->IsNewPageLine);
  TSClass_SReportLine* one = report->CalculateSizeOfLine(2, *text, margins, dc, world);
  EXPECT_EQ(one->GraphicLineHeight, 10 + 30 + 5);
  EXPECT_EQ(one->GraphicLineWidth, 200);  // the empty column takes no width
  EXPECT_TRUE(one->IsDynCaption);
  EXPECT_TRUE(one->IsRepeatDynCaption);
  // 160 units of text width hold one word of five characters a line.
  EXPECT_EQ(report->CalculateSizeOfLine(3, *text, margins, dc, world)->GraphicLineHeight, 10 + 3 * 30 + 5);
  EXPECT_EQ(report->CalculateSizeOfLine(9, *text, margins, dc, world), nullptr);

  // The heading row: the tallest title, repeated when asked.
  auto definition = TS_Stavix::CreateRoot<TSClass_Report>();
  TSClass_SReportHeader* header = definition->ReportHeader();
  header->SetDrawHeader(true);
  header->SetRepeatHeader(false);
  cols->Col(0)->ColParams()->SetColumnTitle(u"Depth");
  // The title and the header switches were set after rendering, so both refresh calls have to come
  // before the height is measured.
  report->RefreshColumnDefaults(*cols);
  report->RefreshHeader(header);
  report->CalculateHeaderHeight(*text, world, dc, margins);
  EXPECT_EQ(report->HeaderHeight1, 10 + 30 + 5);
  EXPECT_EQ(report->HeaderHeight2, 0);
  header->SetRepeatHeader(true);
  header->SetDrawHeader(false);
  report->RefreshHeader(header);
  report->CalculateHeaderHeight(*text, world, dc, margins);
  // Repeating alone gives the first heading no height; DrawHeader has to be on for that.
  EXPECT_EQ(report->HeaderHeight1, 0);
}

}  // namespace
