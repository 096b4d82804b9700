// Columns defined from a data source's fields, the grid made from one
// result table (columns by hand with the data source's clean-up, or from
// the fields without it) and the columns replaced by macro texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_ScaleParams.h"
#include "measurements/MeasurementMethodClasses.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "reports/TS_PlausiCalculator.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportColsDef.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_Reports.h"
#include "reports/TS_SReport.h"

namespace stavix {
namespace {

// Follows a table on its way through the column definition to a finished text grid.
// DefineReportColsFromFields and DATA_DefineCols replace the report's column list, and
// CreateSReportFromTable turns a table into a grid, using either the columns already in the report
// or columns it defines from the fields, as ColumDefinitionType says. Cols and GridLines flatten
// columns and cells into plain values that can be compared in one step. The settings live in the
// report and are read when columns or grid are made, so tests change them beforehand.
class ReportColsDefineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddObjectsClasses();
    AddMeasurementMethodClasses();
    AddReportClasses();
    report = TS_Stavix::CreateRoot<TSClass_Report>();
    // Taken from the report just created, so the two lines must stay in this order. The pointer
    // belongs to the report and holds only as long as that report does.
    def = ReportColsDefOf(*report);
    object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    mesData = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
    scale = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
    table = TS_Stavix::CreateRoot<TSClass_Table>();
  }

  TSClass_ReportColsAutoDef& AutoDef() { return *def->ReportColsAutoDef(); }

  // A snapshot of the column properties that the definition sets. The defaulted comparison covers
  // all members, so whole lists can be checked with a single EXPECT_EQ.
  struct Col {
    std::string Macro, Title;
    int CellTextFormat, Width;
    bool IgnoreBackSlash;
    std::string AutoField;
    bool operator==(const Col&) const = default;
  };
  std::vector<Col> Cols() const {
    std::vector<Col> cols;
    const TSClass_ReportCols& list = *report->ReportCols();
    for (int i = 0; i < list.ColCount(); ++i) {
      const TSClass_ReportCol& c = *list.Col(i);
      // A column need not come from a field; it then reads as "-" in AutoField, which no expected
      // list contains, so a missing field is noticed.
      const auto* field = c.AutoColField ? c.AutoColField->As<TSClass_FieldDef>() : nullptr;
      cols.push_back({ToUtf8(c.TextParams()->Text()), ToUtf8(c.ColParams()->ColumnTitle()),
                      c.ColParams()->CellTextFormat(), c.ColParams()->ColWide(), c.TextParams()->IgnoreDBBackSlash(),
                      field ? ToUtf8(field->Field_Name()) : std::string("-")});
    }
    return cols;
  }

  // Cells are joined by a bar, so an empty line of a two-column grid reads "|" and is still
  // visible as a line in the result.
  std::vector<std::string> GridLines(const TSClass_SReport& grid) const {
    std::vector<std::string> lines;
    for (int l = 0; l < grid.LineCount(); ++l) {
      std::string line;
      for (int c = 0; c < grid.Columns()->Count(); ++c) line += (c ? "|" : "") + ToUtf8(grid.GetCellText(c, l));
      lines.push_back(line);
    }
    return lines;
  }

  // The result is null when no grid can be made, so callers assert on it before reading lines. The
  // table is only lent; the fixture keeps it and can change it between two grids.
  StavixPtr<TSClass_SReport> Grid() {
    return CreateSReportFromTable(*report, *object, table.get(), nullptr, 0, mesData.get(), scale.get());
  }

  StavixPtr<TSClass_Report> report;
  TSClass_ReportColsDef* def = nullptr;
  StavixPtr<TSClass_StavixObject> object;
  StavixPtr<TSClass_MesdataInvidList> mesData;
  StavixPtr<TSClass_ScaleParams> scale;
  StavixPtr<TSClass_Table> table;
};

TEST_F(ReportColsDefineTest, TheReportHoldsTheColumnDefinitionAndThePlausibilityCalculator) {
  ASSERT_NE(def, nullptr);
  EXPECT_NE(PlausiCalculatorOf(*report), nullptr);
  // The object tree shows the report's columns below the definition, or the
  // automatic settings when the columns come from the data source.
  EXPECT_EQ(def->TreeViewUI_ChildNode(), report->ReportCols());
  def->SetColumDefinitionType(TReportColumDefinitionType::rcdft_DataSource);
  EXPECT_EQ(def->TreeViewUI_ChildNode(), def->ReportColsAutoDef());
}

TEST_F(ReportColsDefineTest, ColumnsFromFieldsByTheAutomaticSettings) {
  TSClass_FieldDefs& f = *table->FieldDefs();
  f.AddField(u"LOC:DEPTH", u"N", 10, 2, u"Depth");
  f.AddField(u"LOC:NAME", u"C", 20, 0, u"");
  // The picture field gets no column, which is why seven fields lead to six columns in each case
  // below.
  f.AddField(u"LOC:PIC", u"B", 0, 0, u"Picture");
  f.AddField(u"LOC:NOTE", u"M", 0, 0, u"Note");
  f.AddField(u"SMP:DATE", u"D", 10, 0, u"Date");
  f.AddField(u"SMP:TAKEN", u"S", 19, 0, u"Taken");
  f.AddField(u"NR", u"N", 3, 0, u"Number");

  struct Case {
    const char* Name;
    bool RemoveTableNames;
    TReportColsAutoDefHeaderType Header;
    const char16_t* Numeric;
    const char16_t* Text;
    const char16_t* Date;
    const char16_t* DateTime;
    std::vector<Col> Expected;
  };
  const auto S = TReportColsAutoDefHeaderType::rpcadh_Short;
  const auto L = TReportColsAutoDefHeaderType::rpcadh_Long;
  // The macro keeps the field name as it is in the table, because it has to find the data. Title
  // and field copy show LOC:DEPTH as LOC.DEPTH, or as DEPTH when table names are removed. The cell
  // format follows the field type: 2 for N, 4 for D, 8 for S, 0 for C and M. A format goes in
  // front of the closing dollar sign, but the M field gets none, even with a string format set.
  // Long titles come from the field's title, and an empty one stays empty.
  const Case cases[] = {
      {"short titles, no formats", false, S, u"", u"", u"", u"",
       {{"$LOC:DEPTH$", "LOC.DEPTH", 2, 100, true, "LOC.DEPTH"},
        {"$LOC:NAME$", "LOC.NAME", 0, 100, true, "LOC.NAME"},
        {"$LOC:NOTE$", "LOC.NOTE", 0, 100, true, "LOC.NOTE"},
        {"$SMP:DATE$", "SMP.DATE", 4, 100, true, "SMP.DATE"},
        {"$SMP:TAKEN$", "SMP.TAKEN", 8, 100, true, "SMP.TAKEN"},
        {"$NR$", "NR", 2, 100, true, "NR"}}},
      {"table names removed", true, S, u"", u"", u"", u"",
       {{"$LOC:DEPTH$", "DEPTH", 2, 100, true, "DEPTH"},
        {"$LOC:NAME$", "NAME", 0, 100, true, "NAME"},
        {"$LOC:NOTE$", "NOTE", 0, 100, true, "NOTE"},
        {"$SMP:DATE$", "DATE", 4, 100, true, "DATE"},
        {"$SMP:TAKEN$", "TAKEN", 8, 100, true, "TAKEN"},
        {"$NR$", "NR", 2, 100, true, "NR"}}},
      {"long titles and formats", false, L, u"@0.0", u"@S", u"@dd.mm", u"@hh:nn",
       {{"$LOC:DEPTH@0.0$", "Depth", 2, 100, true, "LOC.DEPTH"},
        {"$LOC:NAME@S$", "", 0, 100, true, "LOC.NAME"},
        {"$LOC:NOTE$", "Note", 0, 100, true, "LOC.NOTE"},
        {"$SMP:DATE@dd.mm$", "Date", 4, 100, true, "SMP.DATE"},
        {"$SMP:TAKEN@hh:nn$", "Taken", 8, 100, true, "SMP.TAKEN"},
        {"$NR@0.0$", "Number", 2, 100, true, "NR"}}},
  };
  // All cases work on the same report. Six columns each time show that a new definition replaces
  // the columns of the previous one instead of adding to them.
  for (const Case& c : cases) {
    AutoDef().SetRemoveTableNames(c.RemoveTableNames);
    AutoDef().SetAutoDefHeaderType(c.Header);
    AutoDef().SetNumericFormat(c.Numeric);
    AutoDef().SetStringFormat(c.Text);
    AutoDef().SetDateFormat(c.Date);
    AutoDef().SetDateTimeFormat(c.DateTime);
    DefineReportColsFromFields(*report, AutoDef(), f);
    EXPECT_EQ(Cols(), c.Expected) << c.Name;
  }
  // The field definitions of the table stay as they were.
  EXPECT_EQ(f.Field(0)->Field_Name(), u"LOC:DEPTH");
}

TEST_F(ReportColsDefineTest, GridFromTheFieldsOfTheTable) {
  table->FieldDefs()->AddField(u"LOC:DEPTH", u"N", 10, 2, u"Depth");
  table->FieldDefs()->AddField(u"LOC:NAME", u"C", 20, 0, u"Name");
  // The second record is empty in both fields, so it tells whether lines are cleaned up.
  for (auto [depth, name] : {std::pair{u"1.50", u"A"}, {u"", u""}, {u"3.00", u"C"}}) {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(0, depth);
    r->SetValue(1, name);
  }
  // Clean-up that a grid of the report's own columns would do.
  report->ReportDataSource()->SetRemoveEmptyLines(true);
  def->SetColumDefinitionType(TReportColumDefinitionType::rcdft_DataSource);
  auto grid = Grid();
  ASSERT_NE(grid, nullptr);
  // No column was defined by the test; making the grid has written these two into the report.
  // Columns entered by hand would be lost at this point.
  ASSERT_EQ(report->ReportCols()->ColCount(), 2);
  EXPECT_EQ(report->ReportCols()->Col(0)->TextParams()->Text(), u"$LOC:DEPTH$");
  // No line or column clean-up: the empty line stays.
  EXPECT_EQ(GridLines(*grid), (std::vector<std::string>{"1.50|A", "|", "3.00|C"}));
  // The title is the short form with a dot because the automatic settings still have their
  // defaults.
  EXPECT_EQ(report->ReportCols()->Col(0)->ColParams()->FinalTitle(), u"LOC.DEPTH");
}

TEST_F(ReportColsDefineTest, GridFromColumnsWrittenByHandIsCleanedUp) {
  table->FieldDefs()->AddField(u"NAME", u"C", 20, 0);
  table->FieldDefs()->AddField(u"KIND", u"C", 20, 0);
  // Four records: a full one, a blank one, a repetition of the first, and one whose KIND is just
  // the text set below as the empty mark.
  for (auto [name, kind] : {std::pair{u"A", u"x"}, {u"", u""}, {u"A", u"x"}, {u"B", u"-"}}) {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(0, name);
    r->SetValue(1, kind);
  }
  DATA_DefineCols(*report, {u"$NAME$", u"$KIND$"});
  report->ReportDataSource()->SetRemoveEmptyLines(true);
  report->ReportDataSource()->SetRemoveDuplicateLines(true);
  // Kept across both grids. This works because columns entered by hand are used as they are and
  // not created anew for a grid.
  TSClass_ReportColParams& kind = *report->ReportCols()->Col(1)->ColParams();
  kind.SetRemoveEmptyColumn(true);
  kind.SetRemoveEmptyColumnString(u"-");
  auto grid = Grid();
  ASSERT_NE(grid, nullptr);
  // The blank line and the second A|x are gone. KIND still has an x, so a single "-" does not make
  // the column empty.
  EXPECT_EQ(GridLines(*grid), (std::vector<std::string>{"A|x", "B|-"}));
  EXPECT_FALSE(kind.IsEmptyColumn);

  // Without the removal flags the lines stay; a column of "-" only is empty.
  report->ReportDataSource()->SetRemoveEmptyLines(false);
  report->ReportDataSource()->SetRemoveDuplicateLines(false);
  // With records 0 and 2 changed, "-" is the only text left in the KIND column.
  table->GetRecord(0)->SetValue(1, u"-");
  table->GetRecord(2)->SetValue(1, u"-");
  grid = Grid();
  ASSERT_NE(grid, nullptr);
  // A|- now appears twice, since duplicates are kept. The blank record gives no line here either.
  // The empty column is merely marked through IsEmptyColumn; its cells are still in the grid.
  EXPECT_EQ(GridLines(*grid), (std::vector<std::string>{"A|-", "A|-", "B|-"}));
  EXPECT_TRUE(kind.IsEmptyColumn);
}

TEST_F(ReportColsDefineTest, NoGridWithoutTableDataCacheOrScale) {
  table->FieldDefs()->AddField(u"NAME", u"C", 20, 0);
  // The table has a field but neither records nor class data, which is not enough for a grid.
  EXPECT_EQ(Grid(), nullptr) << "a table without records and class data";
  EXPECT_EQ(CreateSReportFromTable(*report, *object, nullptr, nullptr, 0, mesData.get(), scale.get()), nullptr);
  // From here on the table has data, so the two null results that follow can only come from the
  // argument left out. The call to Grid afterwards confirms it with everything present.
  table->AppendRecord()->SetValue(0, u"A");
  EXPECT_EQ(CreateSReportFromTable(*report, *object, table.get(), nullptr, 0, nullptr, scale.get()), nullptr);
  EXPECT_EQ(CreateSReportFromTable(*report, *object, table.get(), nullptr, 0, mesData.get(), nullptr), nullptr);
  EXPECT_NE(Grid(), nullptr);
  // Class data make a grid of a table without records.
  table->TableData()->ClearRecords();
  // Any class object will do as class data; the calculator is used simply because it is at hand.
  // The grid exists but has no lines, so a caller must not take a grid that is not null for one
  // with content.
  table->SetTableClassData(TS_Stavix::CreateRoot<TSClass_PlausiCalculator>());
  auto grid = Grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->LineCount(), 0);
}

TEST_F(ReportColsDefineTest, MacroTextsReplaceTheColumns) {
  // An unusual width on the old first column shows whether it is reused. Afterwards the width is
  // 400, the default of a new column, so the old columns are dropped with all their settings.
  report->ReportCols()->Col(0)->ColParams()->SetColWide(777);
  // Each text makes one column, even if it holds several macros, as the second one does.
  DATA_DefineCols(*report, {u"$A$", u"$B$ and $C$"});
  const TSClass_ReportCols& cols = *report->ReportCols();
  ASSERT_EQ(cols.ColCount(), 2);
  EXPECT_EQ(cols.Col(0)->TextParams()->Text(), u"$A$");
  EXPECT_EQ(cols.Col(1)->TextParams()->Text(), u"$B$ and $C$");
  EXPECT_EQ(cols.Col(0)->ColParams()->ColWide(), 400);
  EXPECT_EQ(cols.Col(1)->SortID, 2);
  DATA_DefineCols(*report, {});
  // An empty list leaves the report without columns. The reference taken above still shows this,
  // because the list object stays and just its content is replaced.
  EXPECT_EQ(cols.ColCount(), 0);
}

}  // namespace
}  // namespace stavix
