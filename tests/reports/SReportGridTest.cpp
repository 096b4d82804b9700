// The grid of a report: its lines and cells, page breaks, appended grids and
// the clean-up passes over lines and columns.
#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "core/StavixStream.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "reports/TS_SReport.h"

using namespace stavix;
using namespace stavix::gridtest;

namespace {

// Builds small grids from lists of texts, runs one operation on each and compares the lines, cell
// types or column flags that remain. In MakeGrid the outer list holds the columns and the inner
// lists their lines from top to bottom, and GetCell takes the column before the line. The clean-up
// passes get their options from a separate set of column parameters made by MakeCols, so a test
// sets those up first, then the grid, and pairs the two by column index. ColumnTexts reads a whole
// column back, which shows both blanked texts and removed lines.
class SReportGridTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tests share one registration and must not
  // depend on registering again.
  static void SetUpTestSuite() { RegisterReportClasses(); }
};

TEST_F(SReportGridTest, LinesCellsAndSimpleness) {
  auto empty = TS_Stavix::CreateRoot<TSClass_SReport>();
  EXPECT_EQ(empty->LineCount(), 0);
  EXPECT_TRUE(empty->IsSimpleGrid());
  auto cols = MakeCols(2);
  empty->CheckRemoveLines(*cols, true, true, 0);  // nothing to do, nothing breaks
  EXPECT_EQ(empty->ColumnCount(), 0);

  auto grid = MakeGrid({{u"a", u"b"}, {u"1", u"2"}});
  EXPECT_TRUE(grid->IsSimpleGrid());
  EXPECT_EQ(grid->LineCount(), 2);
  EXPECT_EQ(grid->GetCellText(1, 1), u"2");
  EXPECT_EQ(grid->GetCell(2, 0), nullptr);
  EXPECT_EQ(grid->GetCell(0, 2), nullptr);
  EXPECT_EQ(grid->GetCell(-1, 0), nullptr);
  EXPECT_EQ(grid->GetCellText(0, 5), u"");
  // The second column now has three cells and the first still two. Unequal lengths end the simple
  // grid, and callers must then expect columns that have no cell at some line.
  grid->Column(1)->Cells()->AddCell();
  EXPECT_FALSE(grid->IsSimpleGrid());
  EXPECT_EQ(grid->LineCount(), 2);  // the first column counts
}

TEST_F(SReportGridTest, NewPageAndAppendedGrids) {
  auto grid = MakeGrid({{}, {}, {}});
  // A page break is one whole line: the marker sits in the first column and the other columns get
  // a Null cell, so the columns keep equal lengths.
  grid->AddNewPage();
  ASSERT_EQ(grid->LineCount(), 1);
  EXPECT_EQ(grid->GetCell(0, 0)->CellType(), rpct_NewPage);
  EXPECT_EQ(grid->GetCell(1, 0)->CellType(), rpct_Null);
  EXPECT_EQ(grid->GetCell(2, 0)->CellType(), rpct_Null);

  auto other = MakeGrid({{u"x"}, {u"y"}, {u"z"}});
  TSClass_SReportCell* designed = other->GetCell(1, 0);
  designed->CellDesignNeeded()->SetCellWide(123);
  designed->HasTrueLink = true;
  designed->TrueLinkColor = 0xFF;
  designed->LaborCellFlag = grcf_ReportLaborDynCaptionFixed;
  grid->AddReport(other.get());
  ASSERT_EQ(grid->LineCount(), 2);
  const TSClass_SReportCell* copy = grid->GetCell(1, 1);
  // The appended cell is an object of its own. Its design, link marks and caption flag must arrive
  // by copying, and the source grid keeps its cells.
  EXPECT_NE(copy, designed);
  EXPECT_EQ(copy->CellText(), u"y");
  ASSERT_NE(copy->CellDesign(), nullptr);
  EXPECT_EQ(copy->CellDesign()->CellWide(), 123);
  EXPECT_TRUE(copy->HasTrueLink);
  EXPECT_EQ(copy->TrueLinkColor, 0xFF);
  EXPECT_TRUE(copy->IsDynCaption());
  // The source cell in column 0 had no design, and copying must not create an empty one for it.
  EXPECT_EQ(grid->GetCell(0, 1)->CellDesign(), nullptr);

  // None and a grid of another shape add nothing.
  grid->AddReport(nullptr);
  // One column against three: the shapes are compared by column count, and a mismatch leaves the
  // line count at 2 instead of adding a partial line.
  auto narrow = MakeGrid({{u"q"}});
  grid->AddReport(narrow.get());
  EXPECT_EQ(grid->LineCount(), 2);
}

TEST_F(SReportGridTest, CellChildrenOnlyWhenNeeded) {
  auto grid = MakeGrid({{u"a"}});
  TSClass_SReportCell* cell = grid->GetCell(0, 0);
  // Both getters only look and may return null. CellDesignNeeded is the call that creates a
  // design, so reading a cell does not add children to it.
  EXPECT_EQ(cell->CellDesign(), nullptr);
  EXPECT_EQ(cell->SLLinkParams(), nullptr);
  TSLLinkParams link;
  link.Action = u"/getportalpage?";
  link.Params = u"LAYOUT=x";
  link.ClientJumpPageNumber = 3;
  // The cell takes the link from a plain structure and then offers it as a child object. Removing
  // the link brings the getter back to null, not to an object with empty fields.
  cell->SetSLLinkParams(link);
  ASSERT_NE(cell->SLLinkParams(), nullptr);
  EXPECT_EQ(cell->SLLinkParams()->URLParams(), u"LAYOUT=x");
  EXPECT_EQ(cell->SLLinkParams()->ClientJumpPageNumber, 3);
  cell->RemoveSLLinkParams();
  EXPECT_EQ(cell->SLLinkParams(), nullptr);

  cell->LaborCellFlag = grcf_ReportLaborDynCaptionRemove;
  EXPECT_TRUE(cell->IsDynCaption());
  EXPECT_FALSE(cell->IsRepeatDynCaption());
  // Repeating needs its own switch in addition to the flag: with the Remove flag alone the cell is
  // a dynamic caption that does not repeat.
  cell->RepeatDynCaption = true;
  EXPECT_TRUE(cell->IsRepeatDynCaption());
  // Casting 7 gives a value other than the two caption flags used in this suite, and the cell must
  // not count as a dynamic caption just because its flag is set to something.
  cell->LaborCellFlag = TSReportLaborCellFlag(7);
  EXPECT_FALSE(cell->IsDynCaption());

  // A new design has an invisible outline and a design cell takes the
  // special alignments.
  TSClass_SReportCells* cells = grid->Column(0)->Cells();
  TSClass_SReportCell* d = cells->AddDesignCell(250, u"t", 2, 1);
  EXPECT_EQ(d->CellDesign()->CellWide(), 250);
  EXPECT_EQ(d->CellDesign()->Font()->SpecialHorAlign(), 2);
  EXPECT_EQ(d->CellDesign()->Font()->SpecialVerAlign(), 1);
  EXPECT_EQ(d->CellDesign()->BackGround()->OutLine()->Style(), 0);
}

// A cell read back from a stream keeps its design only while a plug-in
// report is being read, and the flag belongs to the reading thread's scope.
TEST_F(SReportGridTest, DesignsAreReadOnlyFromPluginReports) {
  auto cells = TS_Stavix::CreateRoot<TSClass_SReportCells>();
  cells->AddDesignCell(300, u"v");
  // Saves the same cells and loads them into a fresh object. Position 0 must be set in between,
  // because the stream stands at its end after writing. As the lambda is called both outside and
  // inside the reading scope with identical data, any difference comes from the scope.
  auto readBack = [&] {
    TStavixStream s;
    cells->SaveStavixClassToStream(s);
    s.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_SReportCells>();
    back->LoadStavixClassFromStream(s);
    return back;
  };
  EXPECT_FALSE(IsReadingPluginReport());
  auto plain = readBack();
  ASSERT_EQ(plain->CellCount(), 1);
  EXPECT_EQ(plain->Cell(0)->CellText(), u"v");
  EXPECT_EQ(plain->Cell(0)->CellDesign(), nullptr);
  {
    // The scope object turns the flag on for this block only, and its destructor has to restore
    // the earlier state before the check after the block.
    TSReportPluginReadingScope reading;
    auto plugin = readBack();
    ASSERT_NE(plugin->Cell(0)->CellDesign(), nullptr);
    EXPECT_EQ(plugin->Cell(0)->CellDesign()->CellWide(), 300);
  }
  EXPECT_FALSE(IsReadingPluginReport());
}

// ---------------------------------------------------------------- clean-up

TEST_F(SReportGridTest, RepeatedEntriesKeepTheirFirstTextAndDropSeparators) {
  struct Case {
    const char* Name;
    TSReportCellType Type;      // of every cell of the column
    bool HorLines;              // RemoveDuplicateHorLines
    TSReportCellType Above;     // the type of the first two cells afterwards
  } cases[] = {
      {"simple cells lose the bottom separator", rpct_Simple, true, rpct_SimpleLeft},
      {"bottom-only cells lose all separators", rpct_SimpleBottom, true, rpct_Line},
      {"other types stay", rpct_SimpleBottomWide, true, rpct_SimpleBottomWide},
      {"without the line option separators stay", rpct_Simple, false, rpct_Simple},
  };
  for (const Case& c : cases) {
    auto cols = MakeCols(2);
    cols->Col(0)->ColParams()->SetRemoveDuplicateEntrys(true);
    cols->Col(0)->ColParams()->SetRemoveDuplicateHorLines(c.HorLines);
    auto grid = MakeGrid({{u"A", u"A", u"A"}, {u"1", u"2", u"3"}});
    // Only column 0 gets the type under test. Column 1 keeps distinct texts, so no line becomes
    // blank throughout and all three lines survive.
    for (int i = 0; i < 3; ++i) grid->GetCell(0, i)->SetCellType(c.Type);
    grid->CheckRemoveLines(*cols, false, false, 0);
    // The third cell is blanked as well, although its neighbour above is already empty by then, so
    // the comparison goes by the text of the run and not by what is left in the cell above.
    EXPECT_EQ(ColumnTexts(*grid, 0), (std::vector<String>{u"A", u"", u""})) << c.Name;
    EXPECT_EQ(grid->GetCell(0, 0)->CellType(), c.Above) << c.Name;
    EXPECT_EQ(grid->GetCell(0, 1)->CellType(), c.Above) << c.Name;
    // A separator belongs to the cell above it. Of three Simple cells the first two become
    // SimpleLeft, and the last keeps its type because its lower edge closes the run.
    EXPECT_EQ(grid->GetCell(0, 2)->CellType(), c.Type) << c.Name;
  }
}

TEST_F(SReportGridTest, EntriesCompareExactlyAndRunsRestartAfterAChange) {
  auto cols = MakeCols(2);
  cols->Col(0)->ColParams()->SetRemoveDuplicateEntrys(true);
  auto grid = MakeGrid({{u"A", u"a", u"a", u"A", u"A"}, {u"1", u"2", u"3", u"4", u"5"}});
  // "a" differs from "A" and starts a new run, and the later "A" is kept although the same text
  // stood at the top: only neighbouring entries count as repeated.
  grid->CheckRemoveLines(*cols, false, false, 0);
  EXPECT_EQ(ColumnTexts(*grid, 0), (std::vector<String>{u"A", u"a", u"", u"A", u""}));
}

TEST_F(SReportGridTest, LinesBlankedInEveryVisibleColumnGo) {
  auto cols = MakeCols(3);
  cols->Col(0)->ColParams()->SetRemoveDuplicateEntrys(true);
  cols->Col(1)->ColParams()->SetRemoveDuplicateEntrys(true);
  cols->Col(2)->ColParams()->SetVisible(false);
  auto grid = MakeGrid({{u"A", u"A", u"B"}, {u"1", u"1", u"2"}, {u"h1", u"h2", u"h3"}});
  grid->CheckRemoveLines(*cols, false, false, 0);
  EXPECT_EQ(ColumnTexts(*grid, 0), (std::vector<String>{u"A", u"B"}));
  EXPECT_EQ(ColumnTexts(*grid, 2), (std::vector<String>{u"h1", u"h3"}));
}

TEST_F(SReportGridTest, DuplicateLinesCompareTheVisibleColumns) {
  auto cols = MakeCols(2);
  cols->Col(1)->ColParams()->SetVisible(false);
  auto grid = MakeGrid({{u"x", u"x", u"y", u"x", u"x"}, {u"1", u"2", u"3", u"4", u"5"}});
  grid->CheckRemoveLines(*cols, true, false, 0);
  EXPECT_EQ(ColumnTexts(*grid, 0), (std::vector<String>{u"x", u"y", u"x"}));
  EXPECT_EQ(ColumnTexts(*grid, 1), (std::vector<String>{u"1", u"3", u"4"}));

  // The key joins the texts without separator: "ab"+"c" equals "a"+"bc".
  auto joined = MakeGrid({{u"ab", u"a"}, {u"c", u"bc"}});
  auto two = MakeCols(2);
  joined->CheckRemoveLines(*two, true, false, 0);
  EXPECT_EQ(joined->LineCount(), 1);
}

TEST_F(SReportGridTest, EmptyLines) {
  struct Case {
    const char* Name;
    int FirstColumn;
    std::vector<String> Col0, Col1;
    std::vector<String> Left0;
  } cases[] = {
      {"blank and control characters are empty", 0, {u"a", u" \t", u"", u"b"}, {u"1", u"\r\n", u"", u""},
       {u"a", u"b"}},
      {"only columns from the first to check count", 1, {u"a", u"b", u"c"}, {u"1", u"", u"3"}, {u"a", u"c"}},
      {"a first column beyond the last removes nothing", 2, {u"", u""}, {u"", u""}, {u"", u""}},
      {"a negative first column removes nothing", -1, {u"", u"a"}, {u"", u""}, {u"", u"a"}},
  };
  for (const Case& c : cases) {
    auto cols = MakeCols(2);
    auto grid = MakeGrid({c.Col0, c.Col1});
    grid->DeleteEmptyLines(*cols, c.FirstColumn);
    EXPECT_EQ(ColumnTexts(*grid, 0), c.Left0) << c.Name;
  }

  // A hidden column's text does not count; page breaks and full-width cells stay.
  auto cols = MakeCols(2);
  cols->Col(1)->ColParams()->SetVisible(false);
  auto grid = MakeGrid({{u"", u"", u"", u"a"}, {u"hidden", u"", u"", u""}});
  grid->GetCell(0, 1)->SetCellType(rpct_SimpleBottomWide);
  grid->GetCell(1, 2)->SetCellType(rpct_NewPage);
  grid->DeleteEmptyLines(*cols, 0);
  ASSERT_EQ(grid->LineCount(), 3);
  EXPECT_EQ(grid->GetCell(0, 0)->CellType(), rpct_SimpleBottomWide);
  EXPECT_EQ(grid->GetCell(1, 1)->CellType(), rpct_NewPage);

  // A grid whose columns differ in length keeps its empty lines, while the
  // duplicate-line pass still runs over the first column's lines.
  auto ragged = MakeGrid({{u"x", u"", u"x", u"x"}, {u"", u""}});
  auto two = MakeCols(2);
  ragged->CheckRemoveLines(*two, true, true, 0);
  EXPECT_EQ(ColumnTexts(*ragged, 0), (std::vector<String>{u"x", u"", u"x"}));
}

TEST_F(SReportGridTest, EmptyColumns) {
  struct Case {
    const char* Name;
    bool Visible, RemoveEmpty;
    // The text that counts as empty besides blanks. Cells are compared with it without surrounding
    // blanks, so " - " matches "-".
    const char16_t* EmptyString;
    std::vector<String> Cells;
    bool IsEmpty;
  } cases[] = {
      {"hyphens, spaced hyphens and blanks", true, true, u"-", {u"-", u" - ", u""}, true},
      {"one letter makes it non-empty", true, true, u"-", {u"-", u" - ", u"", u"a"}, false},
      {"the string compares ignoring case", true, true, u"n/a", {u"N/A", u"n/A"}, true},
      {"a column without cells is empty", true, true, u"", {}, true},
      {"without the option a blank column stays", true, false, u"", {u"", u""}, false},
      {"a hidden column is empty", false, false, u"", {u"x"}, true},
  };
  for (const Case& c : cases) {
    auto cols = MakeCols(1);
    TSClass_ReportColParams* p = cols->Col(0)->ColParams();
    p->SetVisible(c.Visible);
    p->SetRemoveEmptyColumn(c.RemoveEmpty);
    p->SetRemoveEmptyColumnString(c.EmptyString);
    auto grid = MakeGrid({c.Cells});
    // The pass only sets IsEmptyColumn in the column parameters, which is why the result is read
    // from there and not from the grid.
    grid->CheckRemoveColumns(*cols);
    EXPECT_EQ(p->IsEmptyColumn, c.IsEmpty) << c.Name;
  }
}

// The measurement data fill a grid column through the result-column interface.
TEST_F(SReportGridTest, ResultColumnInterfaceAppendsCells) {
  auto grid = MakeGrid({{}});
  IReportResultColumn& column = *grid->Column(0);
  column.AddCell().SetText(u"first");
  // AddCell returns a reference to the new cell, so the text can be set after the call. The final
  // check reads the grid, which shows that the interface fills the grid's own cells.
  IReportCell& second = column.AddCell();
  second.SetText(u"second");
  EXPECT_EQ(second.Text(), u"second");
  EXPECT_EQ(ColumnTexts(*grid, 0), (std::vector<String>{u"first", u"second"}));
}

}  // namespace
