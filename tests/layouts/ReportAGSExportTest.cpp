// The AGS lines of report elements: header block, column count, the AGS 3
// continuation rows and the export over several report elements.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/StavixTypes.h"
#include "layouts/TS_ReportExport.h"

namespace stavix {
namespace {

class AGSTable : public IRenderedReportTable {
 public:
  std::vector<std::vector<TReportTableCell>> Lines;
  int32_t LineCount() const override { return int32_t(Lines.size()); }
  // at() throws for a line outside 0 to LineCount() - 1. The reference points into Lines, so a
  // later AddLine can leave it dangling.
  const std::vector<TReportTableCell>& LineCells(int32_t Line) const override { return Lines.at(size_t(Line)); }
  bool ColumnDefaultHorAlign(int32_t, uint8_t&) const override { return false; }
  int32_t GetCellFormat(int32_t) const override { return 0; }
  void AddLine(std::initializer_list<String> cells) {
    std::vector<TReportTableCell> line;
    for (const String& c : cells) line.push_back(TReportTableCell{c});
    Lines.push_back(std::move(line));
  }
};

class AGSReport : public IReportTableElement {
 public:
  String Title;
  // Starts as a present table without lines, a rendered report that has no data. After reset()
  // GraphicDrawReport answers null, which stands for a report that was not rendered.
  std::optional<AGSTable> Table = AGSTable();
  String ReportElementName() const override { return u"AGS"; }
  bool ReportDrawHeader() const override { return true; }
  std::vector<TReportExportColumn> ReportColumns() const override {
    // The whole header block travels in the first column's FinalTitle, its rows separated by CR.
    // The column count the tests expect matches the heading row inside that title, not the two
    // columns returned here.
    TReportExportColumn c;
    c.FinalTitle = Title;
    return {c, TReportExportColumn()};
  }
  const IRenderedReportTable* GraphicDrawReport() const override { return Table ? &*Table : nullptr; }
};

String Rep(char16_t c, size_t n) { return String(n, c); }

std::vector<std::string> Utf8(const std::vector<String>& lines) {
  std::vector<std::string> out;
  for (const String& l : lines) out.push_back(ToUtf8(l));
  return out;
}

// The fields of a line of double-quoted fields separated by commas.
std::vector<std::string> QuotedFields(const std::string& line) {
  // Each round expects i at an opening quote and takes the text up to the next quote, so doubled
  // quotes inside a field are not understood. For "A","B" the first field closes at 2, the comma
  // is at 3 and the next field opens at 4.
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    EXPECT_EQ(line[i], '"') << line;
    const size_t end = line.find('"', i + 1);
    if (end == std::string::npos) break;
    fields.push_back(line.substr(i + 1, end - i - 1));
    i = end + 1;
    if (i < line.size()) {
      EXPECT_EQ(line[i], ',') << line;
      ++i;
    }
  }
  return fields;
}

TEST(ReportAGSExport, AGS3LinesAreContinuedWithinTheLimit) {
  struct Case {
    const char* name;
    String line;
    int32_t columns;
    std::vector<String> expected;
  };
  // This head has five characters, so with the closing quote a line measures the x count plus six:
  // 225 give 231.
  const String a = u"\"A\",\"";
  // A split line is filled to 231 characters. In the four-column case the head takes 13 and the
  // closing quote 1, which leaves 217 of the 300 x; the other 83 go to the last field of the
  // continuation row. A line stays whole when it has one column or when the fields before the last
  // already pass the limit.
  const std::vector<Case> cases = {
      {"229 whole", a + Rep(u'x', 223) + u"\"", 3, {a + Rep(u'x', 223) + u"\""}},
      {"230 in one chunk", a + Rep(u'x', 224) + u"\"", 3, {a + Rep(u'x', 224) + u"\""}},
      {"231 in one chunk", a + Rep(u'x', 225) + u"\"", 3, {a + Rep(u'x', 225) + u"\""}},
      {"232 continued, two columns", a + Rep(u'x', 226) + u"\"", 2,
       {a + Rep(u'x', 225) + u"\"", u"\"<CONT>\",\"x\""}},
      {"four columns", u"\"A\",\"B\",\"C\",\"" + Rep(u'x', 300) + u"\"", 4,
       {u"\"A\",\"B\",\"C\",\"" + Rep(u'x', 217) + u"\"", u"\"<CONT>\",\"\",\"\",\"" + Rep(u'x', 83) + u"\""}},
      {"head too long stays whole", u"\"" + Rep(u'a', 240) + u"\",\"" + Rep(u'b', 10) + u"\"", 2,
       {u"\"" + Rep(u'a', 240) + u"\",\"" + Rep(u'b', 10) + u"\""}},
      {"empty last field", u"\"" + Rep(u'a', 240) + u"\",\"\"   ", 2, {u"\"" + Rep(u'a', 240) + u"\",\"\""}},
      {"one column whole", a + Rep(u'x', 300) + u"\"", 1, {a + Rep(u'x', 300) + u"\""}},
      {"no quoted fields", Rep(u'y', 300), 3, {u"\"" + Rep(u'y', 229) + u"\"", u"\"<CONT>\",\"\",\"" + Rep(u'y', 71) + u"\""}},
      {"trailing blanks trimmed", u"\"A\",\"B\"   ", 3, {u"\"A\",\"B\""}},
  };
  for (const Case& c : cases) {
    std::vector<String> out;
    AGS3AppendLine(c.line, c.columns, out);
    EXPECT_EQ(Utf8(out), Utf8(c.expected)) << c.name;
  }
}

TEST(ReportAGSExport, HeaderBlockAndColumnCount) {
  AGSReport first;
  // Blanks around a row are dropped, those between fields are kept, and the closing CR starts no
  // further row.
  first.Title = u"\"**GEOL\"\r\"*HOLE_ID\", \"*GEOL_TOP\" ,\"*GEOL_BASE\"\r \"<UNITS>\",\"m\",\"m\" \r";
  first.Table->AddLine({u"\"BH1\"", u"\"0.00\"", u"\"2.00\""});
  std::vector<String> list;
  int32_t columns = 0;
  // columns carries state between calls: at 0 the header is still due, and this call sets it to
  // the three fields of the heading row.
  first.IntExportToAGS(list, columns, false);
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(Utf8(list), (std::vector<std::string>{"\"**GEOL\"", "\"*HOLE_ID\", \"*GEOL_TOP\" ,\"*GEOL_BASE\"",
                                                   "\"<UNITS>\",\"m\",\"m\"", "\"BH1\",\"0.00\",\"2.00\""}));
  // a later element adds data lines only
  first.IntExportToAGS(list, columns, false);
  EXPECT_EQ(list.size(), 5u);

  AGSReport oneLine;
  oneLine.Title = u"\"**GEOL\"";
  list.clear();
  columns = 0;
  // A title of one row gives no column count, so columns stays 0. The row is still written: the 5
  // lines below are this one, three header rows and one data row.
  oneLine.IntExportToAGS(list, columns, false);
  EXPECT_EQ(columns, 0);
  first.IntExportToAGS(list, columns, false);
  EXPECT_EQ(columns, 3) << "the next element writes its header";
  EXPECT_EQ(list.size(), 5u);

  AGSReport unrendered;
  unrendered.Title = first.Title;
  unrendered.Table.reset();
  list.clear();
  columns = 0;
  // Without a rendered table not even the header is written.
  unrendered.IntExportToAGS(list, columns, false);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(columns, 0);
}

TEST(ReportAGSExport, ExportOverReportElements) {
  AGSReport report;
  report.Title = u"\"**SAMP\"\r\"*HOLE_ID\",\"*SAMP_REF\"\r\"<UNITS>\",\"\"";
  const String longField = Rep(u'z', 400);
  report.Table->AddLine({u"\"BH1\"", u"\"" + longField + u"\""});
  report.Table->AddLine({u"\"BH2\"", u"\"S\r\"B\""});  // a cell with CR gives two lines

  std::vector<String> list;
  ExportAGSReports({&report}, list, true);
  ASSERT_EQ(list.size(), 6u);
  // AGS 4 lines are never split
  EXPECT_EQ(QuotedFields(ToUtf8(list[3])), (std::vector<std::string>{"BH1", ToUtf8(longField)}));
  EXPECT_EQ(Utf8({list[4], list[5]}), (std::vector<std::string>{"\"BH2\",\"S", "\"B\""}));

  list = {u"existing"};
  ExportAGSReports({&report}, list, false);
  ASSERT_GE(list.size(), 3u);
  EXPECT_TRUE(list[1].empty()) << "an empty line before a second block";
  // the long field continued: its chunks give it back whole
  const std::vector<std::string> first = QuotedFields(ToUtf8(list[5])), cont = QuotedFields(ToUtf8(list[6]));
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(cont.size(), 2u);
  EXPECT_EQ(cont.front(), "<CONT>");
  EXPECT_EQ(first.back() + cont.back(), ToUtf8(longField));

  // only the header block: nothing
  AGSReport empty;
  empty.Title = report.Title;
  for (bool ags4 : {false, true}) {
    std::vector<String> none;
    ExportAGSReports({&empty}, none, ags4);
    EXPECT_TRUE(none.empty()) << ags4;
  }
  AGSReport four;
  four.Title = u"\"GROUP\",\"SAMP\"\r\"HEADING\",\"LOCA_ID\"\r\"UNIT\",\"\"\r\"TYPE\",\"ID\"";
  std::vector<String> none;
  ExportAGSReports({&four}, none, true);
  EXPECT_TRUE(none.empty());
  // One data row is enough to keep the four header rows, giving 5 lines. The list was empty, so no
  // separating line precedes them.
  four.Table->AddLine({u"\"DATA\"", u"\"BH1\""});
  ExportAGSReports({&four}, none, true);
  EXPECT_EQ(none.size(), 5u);
}

}  // namespace
}  // namespace stavix
