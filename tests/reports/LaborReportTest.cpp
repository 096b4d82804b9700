// The laboratory control report over a small data table: blocks of
// analyses, parameter rows with their report fields, rounding to
// significant digits, text, page-break and caption rows with the removal of
// orphaned layout rows, value-extension metadata read without writing, the
// request's cancel, and what the report definition learns from the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_DrawText.h"
#include "measurements/MeasurementCompListClasses.h"
#include "measurements/MeasurementDataTypeClasses.h"
#include "measurements/MeasurementMethodClasses.h"
#include "measurements/TS_CompList.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MesValueExtensions.h"
#include "measurements/TS_MesUnits.h"
#include "measurements/TS_MesValueMethods.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_MesValueExtension.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportLabor.h"
#include "reports/TS_ReportParams.h"
#include "reports/TS_Reports.h"
#include "reports/TS_SReport.h"

namespace stavix {
namespace {

// Builds laboratory control reports from a small in-memory table and compares the finished grid
// with expected rows as text. A test first adds columns holding macros, then the report's rows,
// then the data records; Build copies the table, runs the calculation on the copy, and Lines
// flattens the grid into one string per row. The fixture shares one report definition, so settings
// changed between two Build calls affect only the later grid. A derived fixture adds a
// process-wide measurement description for values that the table itself does not hold. Other tests
// query or stream the definition without calculating anything.
class LaborReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddObjectsClasses();
    AddMeasurementMethodClasses();
    AddReportClasses();
    report = TS_Stavix::CreateRoot<TSClass_Report>();
    report->SetReportType(grfrp_calculated);
    report->SetCalcReportType(grfcrp_Labor);
    // The report owns this object and labor only points into it, so labor is valid only as long as
    // report lives.
    labor = dynamic_cast<TSClass_ReportLabor*>(report->ReportLabor());
    ASSERT_NE(labor, nullptr);
    // A new column list starts with a default column. Left in place, it would put an extra cell
    // before the expected texts of each row.
    report->ReportCols()->FreeAll();
    object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    table = TS_Stavix::CreateRoot<TSClass_Table>();
    // The order of the fields matters: AddRecord and the value extensions address them by index,
    // with SMPNAME at 0, PH at 1 and LF at 2. The fields the calculation appends therefore start
    // at index 3.
    table->FieldDefs()->AddField(u"W01:SMPNAME", u"C", 40, 0);
    table->FieldDefs()->AddField(u"W01:PH", u"N", 10, 2, u"pH value")->SetField_Unit(u"-");
    table->FieldDefs()->AddField(u"W01:LF", u"N", 10, 2, u"Conductivity")->SetField_Unit(u"uS/cm");
  }

  // The text of the column is the template for its cells in parameter rows. The width matters only
  // where a test checks how captions span columns.
  TSClass_ReportCol* AddCol(const char16_t* macro, uint16_t width = 10) {
    TSClass_ReportCol* col = report->ReportCols()->AddCol();
    col->TextParams()->SetText(macro);
    col->ColParams()->SetColWide(width);
    return col;
  }
  // The name is the full field name with its data type prefix, such as W01:PH. Rows appear in the
  // report in the order in which they are added.
  TSClass_ReportLaborLine* AddParamLine(const char16_t* name) {
    TSClass_ReportLaborLine* line = labor->LaborLines()->AddLine(rplb_MesParam);
    line->LineParam()->SetParameterName(name);
    return line;
  }
  // With removeHeaders set, the row is dropped from the finished grid unless a parameter row comes
  // directly after it.
  TSClass_ReportLaborLine* AddTextLine(const char16_t* text, bool removeHeaders = false) {
    TSClass_ReportLaborLine* line = labor->LaborLines()->AddLine(rplb_Text);
    line->LineText()->TextParams()->SetText(text);
    line->SetRemoveHeaders(removeHeaders);
    return line;
  }
  // The record belongs to table and not to the copy being calculated, so a change made through the
  // returned pointer shows up only after the next Build.
  TSClass_Record* AddRecord(const char16_t* name, const char16_t* ph, const char16_t* lf = u"") {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(0, name);
    r->SetValue(1, ph);
    r->SetValue(2, lf);
    return r;
  }

  // The report over a copy of the table (the calculation appends its fields to the table it gets).
  StavixPtr<TSClass_SReport> Build(bool removeEmptyMeasurementLines = false) {
    // The copy stays in the fixture so that a test can inspect its fields and values after the
    // calculation. The next Build replaces it, which ends the life of any record pointer taken
    // from the earlier copy.
    data = TS_Stavix::CreateRoot<TSClass_Table>();
    data->AssignClass(table.get());
    // The last argument is the measurement description. With null, names and units can come only
    // from the field definitions of the table.
    return labor->CreateSReportFromData(object.get(), data.get(), 0, report->ReportCols(), false,
                                        removeEmptyMeasurementLines, false, 0, nullptr);
  }

  // Each line as its cell texts joined by "|"; rpct_Null cells left out.
  static std::vector<std::string> Lines(const TSClass_SReport& grid) {
    std::vector<std::string> lines;
    for (int l = 0; l < grid.LineCount(); ++l) {
      std::string line;
      for (int c = 0; c < grid.ColumnCount(); ++c) {
        const TSClass_SReportCell* cell = grid.GetCell(c, l);
        // Skipping these cells lets an expected row tell a spanned column, which adds nothing,
        // from an empty cell, which still adds its bar.
        if (!cell || cell->CellType() == rpct_Null) continue;
        if (cell->CellType() == rpct_NewPage) {
          line += "<page>";
          continue;
        }
        // Only the first column goes without a bar, so empty cells stay countable: the texts "",
        // "", " " and "S1" become "|| |S1".
        line += (line.empty() && c == 0 ? "" : "|") + ToUtf8(cell->CellText());
      }
      lines.push_back(line);
    }
    return lines;
  }

  StavixPtr<TSClass_Report> report;
  TSClass_ReportLabor* labor = nullptr;
  StavixPtr<TSClass_StavixObject> object;
  StavixPtr<TSClass_Table> table;
  StavixPtr<TSClass_Table> data;
};

using Rows = std::vector<std::string>;

TEST_F(LaborReportTest, RecordsFormBlocksOfTheAnalysesCount) {
  struct Case {
    bool Show;
    uint16_t Count;
    Rows Expected;
  };
  // Seven records in blocks of three give three blocks, the last one padded with empty cells. With
  // the display of several analyses off, the count of 3 has no effect: each record gets its own
  // block and the second and third value columns stay empty.
  const Case cases[] = {
      {true, 3, {"Block", "1|2|3", "Block", "4|5|6", "Block", "7||"}},
      {false, 3, {"Block", "1||", "Block", "2||", "Block", "3||", "Block", "4||", "Block", "5||", "Block", "6||",
                  "Block", "7||"}},
  };
  // The macro without a number reads the first record of a block; those ending in 2 and 3 read the
  // second and third.
  AddCol(u"$%MESPARAMVALUE$");
  AddCol(u"$%MESPARAMVALUE2$");
  AddCol(u"$%MESPARAMVALUE3$");
  // A text row ahead of the parameter row makes the block limits visible, as it is repeated for
  // each block.
  AddTextLine(u"Block");
  AddParamLine(u"W01:PH");
  for (const char16_t* v : {u"1", u"2", u"3", u"4", u"5", u"6", u"7"}) AddRecord(u"S", v);
  for (const Case& c : cases) {
    labor->SetShowMultiAnalyses(c.Show);
    labor->SetMultiAnalysesCount(c.Count);
    auto grid = Build();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Lines(*grid), c.Expected) << "show " << c.Show << " count " << c.Count;
  }
}

TEST_F(LaborReportTest, AParameterRowFillsTheReportFields) {
  AddCol(u"$%MESPARAMLONG$");
  AddCol(u"$%MESPARAMSHORT$");
  AddCol(u"$%MESPARAMVALUE$ $%MESPARAMUNIT$");
  AddCol(u"$W01:SMPNAME$");
  AddParamLine(u"W01:LF");
  // A parameter the table does not have still gives a row. Its report fields are empty, the blank
  // between the value and unit macros remains, and SMPNAME is still read from the record.
  AddParamLine(u"W01:MISSING");
  AddRecord(u"S1", u"7.1", u"512");
  auto grid = Build();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(Lines(*grid), (Rows{"Conductivity|LF|512 uS/cm|S1", "|| |S1"}));
  // The report fields follow the table's fields; the two further analyses are none.
  EXPECT_EQ(data->FieldDefs()->FindFieldIndex(u"%MESPARAMLONG"), 3);
  EXPECT_EQ(data->FieldDefs()->FindFieldIndex(u"%MESPARAMAGS"), 3 + 58);
  EXPECT_EQ(data->FieldDefs()->FindFieldDef(u"%MESPARAMLABDATE")->Field_Type(), u"D");
  EXPECT_EQ(data->FieldDefs()->FindFieldDef(u"%MESPARAMVALUE")->Field_Type(), u"C") << "back to text after the designs";
  // The start index equals the field count, one past the last field, because no fields for further
  // analyses were appended.
  EXPECT_EQ(labor->MultiAnalysesStartFld, data->FieldDefs()->Count());
}

TEST_F(LaborReportTest, ProgramRowsRoundToSignificantDigits) {
  struct Case {
    const char16_t* Stored;
    bool UseSignifikant;
    uint8_t Digits;
    std::string Shown;
  };
  // Digits count from the first non-zero one: 0.012345 to two digits is 0.012, and 98765 becomes
  // 99000 with zeros filling the places before the decimal point. At four digits 12.345 rounds up
  // to 12.35. Texts that are not plain numbers, such as "n.n." and "<0.5", and empty values pass
  // through unchanged.
  const Case cases[] = {
      {u"12.345", true, 2, "12"},         {u"12.345", false, 2, "12.345"},  {u"0.012345", true, 2, "0.012"},
      {u"98765", true, 2, "99000"},      {u"12.345", true, 4, "12.35"},     {u"n.n.", true, 2, "n.n."},
      {u"<0.5", true, 1, "<0.5"},        {u"", true, 2, ""},
  };
  AddCol(u"$%MESPARAMVALUE$");
  // A program row names no parameters itself. It holds a data type and a program name, and the
  // ProgramParams hook turns these into the parameter list.
  TSClass_ReportLaborLine* line = labor->LaborLines()->AddLine(rplb_MesProg);
  line->LineMesProg()->SetDatType(u"W01");
  line->LineMesProg()->SetMesProgName(u"Field");
  std::vector<String> asked;
  labor->ProgramParams = [&](const String& d, const String& p, std::vector<String>& params) {
    asked.push_back(d + u"/" + p);
    // The hook returns names without the data type prefix. The row still finds the field W01:PH,
    // since its data type is W01.
    params = {u"PH"};
  };
  TSClass_Record* r = AddRecord(u"S1", u"");
  for (const Case& c : cases) {
    line->LineMesProg()->SetUseSignifikant(c.UseSignifikant);
    line->LineMesProg()->SetSignifikantAnzahl(c.Digits);
    // Changing the source record is enough for each case, because Build takes a fresh copy of the
    // table.
    r->SetValue(1, c.Stored);
    auto grid = Build();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(ToUtf8(grid->GetCellText(0, 0)), c.Shown) << ToUtf8(c.Stored);
    EXPECT_EQ(data->GetRecord(0)->GetValue(1), c.Stored) << "the measured value stays as stored";
  }
  // This has to be an ASSERT, since front() on an empty vector is undefined.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), u"W01/Field");
}

TEST_F(LaborReportTest, CaptionsSpanTheFollowingColumnsWithoutCaption) {
  // Different widths make each sum identifiable: caption A covers 10 + 20 = 30, and caption B
  // covers 30 + 40 + 50 = 120.
  const uint16_t widths[] = {10, 20, 30, 40, 50};
  for (uint16_t w : widths) AddCol(u"$%MESPARAMVALUE$", w);
  TSClass_ReportLaborLine* line = labor->LaborLines()->AddLine(rplb_DynamicCaptions);
  line->SetRepeatDynamicCaptions(true);
  // Three captions stand against five columns. The empty second entry and the two columns past the
  // end of the list are treated alike: both are joined to the caption before them.
  for (const char16_t* c : {u"A", u"", u"B"}) line->DynamicCaptions()->AddCaption(c);
  AddParamLine(u"W01:PH");
  AddRecord(u"S1", u"7");
  auto grid = Build();
  ASSERT_NE(grid, nullptr);
  struct Cell {
    TSReportCellType Type;
    int Width;
    std::string Text;
    bool operator==(const Cell&) const = default;
  };
  std::vector<Cell> cells;
  for (int c = 0; c < 5; ++c) {
    const TSClass_SReportCell* cell = grid->GetCell(c, 0);
    // A width of -1 marks a cell without a design, which keeps it distinct from a spanned cell,
    // whose design has width 0.
    cells.push_back({cell->CellType(), cell->CellDesign() ? cell->CellDesign()->CellWide() : -1, ToUtf8(cell->CellText())});
  }
  const std::vector<Cell> expected{{rpct_Simple, 30, "A"},
                                   {rpct_Null, 0, ""},
                                   {rpct_Simple, 120, "B"},
                                   {rpct_Null, 0, ""},
                                   {rpct_Null, 0, ""}};
  EXPECT_EQ(cells, expected);
  EXPECT_TRUE(grid->GetCell(0, 0)->IsDynCaption());
  EXPECT_TRUE(grid->GetCell(0, 0)->IsRepeatDynCaption());
}

TEST_F(LaborReportTest, CaptionsOfFurtherAnalysesTranslateWithTheirRecord) {
  AddCol(u"$%MESPARAMVALUE$");
  AddCol(u"$%MESPARAMVALUE2$");
  AddCol(u"$%MESPARAMVALUE3$");
  TSClass_ReportLaborLine* line = labor->LaborLines()->AddLine(rplb_DynamicCaptions);
  // The same macro is used in each caption, so a difference between the translated texts can come
  // only from the record that each one is read with.
  for (const char16_t* c : {u"$W01:SMPNAME$", u"$W01:SMPNAME$", u"$W01:SMPNAME$"}) line->DynamicCaptions()->AddCaption(c);
  AddParamLine(u"W01:PH");
  labor->SetShowMultiAnalyses(true);
  labor->SetMultiAnalysesCount(3);
  AddRecord(u"S1", u"7");
  AddRecord(u"S2", u"8");
  auto grid = Build();
  // The final bar of the caption line shows that the third caption keeps its own cell although it
  // translates to nothing. Whether a caption spans is thus not decided by its translated text.
  ASSERT_NE(grid, nullptr);
  // The first column reads the block's first record, the second its second; a third there is not.
  EXPECT_EQ(Lines(*grid), (Rows{"S1|S2|", "7|8|"}));
}

TEST_F(LaborReportTest, LayoutRowsToRemoveGoWhenNoParameterRowFollows) {
  AddCol(u"$%MESPARAMVALUE$");
  AddCol(u"$W01:SMPNAME$");
  // This row goes although a parameter row comes later, because only the row directly after it
  // counts, and that one is text.
  AddTextLine(u"gone: a text row follows", true);
  AddTextLine(u"stays", true);
  AddParamLine(u"W01:PH");
  // The page break follows the same rule as the text rows: a text row comes after it, so it is
  // dropped.
  labor->LaborLines()->AddLine(rplb_NewPage)->SetRemoveHeaders(true);
  AddTextLine(u"fixed");
  AddTextLine(u"gone: ends the report", true);
  AddRecord(u"S1", u"7");
  auto grid = Build();
  ASSERT_NE(grid, nullptr);
  // The row "fixed" stays without a parameter row after it because it is not marked for removal.
  // Text rows show no bar despite the second column, as they yield a single visible cell.
  EXPECT_EQ(Lines(*grid), (Rows{"stays", "7|S1", "fixed"}));
}

TEST_F(LaborReportTest, AnEmptyTableGivesTheTextAndPageBreakRowsOnly) {
  AddCol(u"$%MESPARAMVALUE$");
  // This literal needs no data, so it would show up if a parameter row were built for the empty
  // table.
  AddCol(u"x");
  AddTextLine(u"Head");
  AddParamLine(u"W01:PH");
  labor->LaborLines()->AddLine(rplb_NewPage);
  labor->LaborLines()->AddLine(rplb_DynamicCaptions)->DynamicCaptions()->AddCaption(u"C");
  auto grid = Build();
  ASSERT_NE(grid, nullptr);
  // Without records, the text and the page break appear once, while the parameter row and the
  // caption row give nothing.
  EXPECT_EQ(Lines(*grid), (Rows{"Head", "<page>"}));
  // A missing table gives no grid at all, unlike an empty one, which still gives a grid with the
  // layout rows.
  EXPECT_EQ(labor->CreateSReportFromData(object.get(), nullptr, 0, report->ReportCols(), false, false, false, 0, nullptr),
            nullptr);
}

TEST_F(LaborReportTest, EmptyParametersAreLeftOutOnlyWhenAsked) {
  AddCol(u"$%MESPARAMSHORT$");
  AddParamLine(u"W01:PH");
  AddParamLine(u"W01:LF");
  labor->SetShowMultiAnalyses(true);
  // Three records in blocks of two give the blocks S1 with S2, and S3 alone. In the first, PH has
  // a value only in S1, which is enough to keep its row, while LF has none in either record. In
  // the second, only LF has a value.
  labor->SetMultiAnalysesCount(2);
  AddRecord(u"S1", u"7");
  AddRecord(u"S2", u"", u"");
  AddRecord(u"S3", u"", u"400");
  auto grid = Build(true);
  EXPECT_EQ(Lines(*grid), (Rows{"PH", "LF"})) << "LF is empty in the first block, PH in the second";
  grid = Build(false);
  EXPECT_EQ(Lines(*grid), (Rows{"PH", "LF", "PH", "LF"}));
}

TEST_F(LaborReportTest, ExtensionMetadataIsShownOnACopyAndNeverWritten) {
  AddCol(u"$%MESPARAMQUANTIFLIMIT$");
  AddCol(u"$%MESPARAMDETECTIONLIMIT$");
  AddCol(u"$%MESPARAMCONFIDENCE$");
  AddCol(u"$%MESPARAMLABORATORY$");
  AddCol(u"$%MESPARAMLABDATE$");
  AddCol(u"$%MESPARAMQUALITYFLAG$");
  AddParamLine(u"W01:PH");
  TSClass_Record* r = AddRecord(u"S1", u"7");
  // Extensions belong to a single value, addressed by record and field index; 1 is PH.
  TMEMClass_MesValueExtension* ext = r->GetValueExtWrite(1);
  // The limits are stored as text in exponent form and shown as plain decimals: 1E-3 as 0.001 and
  // 2.5e-2 as 0.025.
  ext->SetMesSensib(u"1E-3");
  ext->SetMesEvidence(u"2.5e-2");
  ext->SetMesConfidence(u"10");
  ext->SetMesLaboratory(u"Lab A");
  ext->SetMesDate(45000);  // 15.03.2023
  // The stored text is kept for comparison with the extension in the calculated copy, so a
  // reformatted number written back there would be noticed.
  const String before = ext->Text();
  auto grid = Build();
  ASSERT_NE(grid, nullptr);
  // The quality flag was never set, which leaves the last cell empty after its bar.
  EXPECT_EQ(Lines(*grid), (Rows{"0.001|0.025|10|Lab A|15.03.2023|"}));
  EXPECT_EQ(data->GetRecord(0)->GetValueExtRead(1)->Text(), before);
  // A sensitivity of 0 is not shown.
  r->GetValueExtWrite(1)->SetMesSensib(u"0");
  grid = Build();
  EXPECT_EQ(ToUtf8(grid->GetCellText(0, 0)), "");
}

TEST_F(LaborReportTest, MethodsOfTheValueAndOfTheParameterDefault) {
  AddCol(u"$%MESPARAMSHORT$");
  AddCol(u"$%MESPARAMMETHODNAME$");
  AddCol(u"$%MESPARAMMETHODDIN$");
  AddCol(u"$%MESPARAMDEFAULTMETHOD$");
  AddParamLine(u"W01:PH");
  AddParamLine(u"W01:LF");
  auto methods = TS_Stavix::CreateRoot<TSClass_MesValueMethods>();
  // Each entry starts with the method number, followed by its name and its DIN text. The number is
  // what a value extension refers to.
  methods->ImportMethods({u"3;Electrode;DIN 38404;", u"7;Titration;DIN 38409;"});
  TSClass_Record* r = AddRecord(u"S1", u"7", u"40");
  r->GetValueExtWrite(1)->SetMesMethod(3);
  r->GetValueExtWrite(2)->SetMesMethod(99);  // no such method
  struct Case {
    const TSClass_MesValueMethods* Methods;
    Rows Expected;
  };
  // An unknown method number and a missing method list both leave the cells empty and keep the
  // row. The default method stays empty throughout, because neither the fields nor a description
  // name one.
  const Case cases[] = {{methods.get(), {"PH|Electrode|DIN 38404|", "LF|||"}}, {nullptr, {"PH|||", "LF|||"}}};
  for (const Case& c : cases) {
    // The report holds only a pointer to the list, so the list has to outlive the Build that uses
    // it.
    labor->Methods = c.Methods;
    auto grid = Build();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Lines(*grid), c.Expected);
  }
}

// The report element sets no hooks: the methods are those of the process's
// value extensions and the calculation polls the cancel of the request it runs for.
TEST_F(LaborReportTest, WithoutHooksTheProcessMethodsAndTheRequestsCancelApply) {
  AddCol(u"$%MESPARAMSHORT$");
  AddCol(u"$%MESPARAMMETHODNAME$");
  AddParamLine(u"W01:PH");
  AddRecord(u"S1", u"7")->GetValueExtWrite(1)->SetMesMethod(3);
  AddRecord(u"S2", u"8");
  // The process id in the name keeps test processes that run at the same time from sharing and
  // deleting one folder.
  const auto folder = std::filesystem::temp_directory_path() / ("stavix-labor-ext-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  AddMesValueExtensionClasses();
  // Appending an empty path element gives the folder name a trailing separator.
  LoadMesValueExtensions(FromUtf8((folder / "").string()));
  ASSERT_NE(MesValueExtensions(), nullptr);
  MesValueExtensions()->GetMethods()->ImportMethods({u"3;Electrode;DIN 38404;"});
  auto grid = Build();
  // The extensions are process-wide and would reach later tests. They are freed before the next
  // ASSERT, because a failing ASSERT leaves the test at once.
  FreeMesValueExtensions();
  std::filesystem::remove_all(folder);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(Lines(*grid), (Rows{"PH|Electrode", "PH|"}));

  // Nothing passes this object to Build; the calculation finds the request through the open scope.
  // The scope is opened after the first Build, so that one runs uncancelled.
  TRequestScope request;
  request.Cancel();
  grid = Build();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(Lines(*grid), Rows{}) << "a cancelled request builds no rows";
}

TEST_F(LaborReportTest, TheReportParametersPassTheSignLibraryToTheTextRows) {
  auto params = TS_Stavix::CreateRoot<TSClass_ReportParams>();
  auto* paramsLabor = dynamic_cast<TSClass_ReportLabor*>(params->GetReport()->ReportLabor());
  ASSERT_NE(paramsLabor, nullptr);
  // The row is added before the library name is set, so the call has to reach rows that already
  // exist.
  TSClass_ReportLaborLine* line = paramsLabor->LaborLines()->AddLine(rplb_Text);
  params->LoadSgnSymTabs(u"LABSIGNS");
  EXPECT_EQ(line->LineText()->BackGround()->Sign()->SignDefs()->SignTab(), u"LABSIGNS");
}

TEST_F(LaborReportTest, TheRequestsCancelKeepsTheRowsBuiltSoFar) {
  AddCol(u"$%MESPARAMVALUE$");
  AddParamLine(u"W01:PH");
  for (const char16_t* v : {u"1", u"2", u"3"}) AddRecord(u"S", v);
  int polls = 0;
  // The first two polls return false and the third true. Two finished rows show that the poll
  // comes before the row of each record, and that cancelling still returns a grid.
  labor->Cancel = [&] { return ++polls > 2; };
  auto grid = Build();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(Lines(*grid), (Rows{"1", "2"}));
}

TEST_F(LaborReportTest, RecordsOfSeveralLocationsAreCollectedForMultipleAnalyses) {
  AddRecord(u"S1", u"7");
  auto other = TS_Stavix::CreateRoot<TSClass_Table>();
  other->FieldDefs()->AddField(u"W02:X", u"C", 10, 0);
  other->AppendRecord()->SetValue(0, u"x");
  auto second = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // The first table appended determines the fields of the collection. Later tables add their
  // records only if their fields match, so three calls leave two records.
  labor->AppendToObjectData(*table, object.get());
  labor->AppendToObjectData(*other, second.get());  // other fields: ignored
  labor->AppendToObjectData(*table, second.get());
  ASSERT_NE(labor->ObjectData(), nullptr);
  EXPECT_EQ(labor->ObjectData()->RecordCount(), 2);
  // Index 1 is the record from the third call, which shows that the ignored table left no gap.
  EXPECT_EQ(labor->ObjectData()->GetRecord(1)->GetValue(1), u"7");
  labor->DoneObjectData();
  EXPECT_EQ(labor->ObjectData(), nullptr);
}

TEST_F(LaborReportTest, TheDefinitionLearnsDataTypesAndProgram) {
  AddParamLine(u"W01:PH");
  // The macros of a text row as macros are read: options before the name are no part of it.
  AddTextLine(u"$W02:SMPNAME$ and $%MESPARAMVALUE$ and $W01:LF$ and $[#0.0]W05:PH$");
  TSClass_ReportLaborLine* prog = labor->LaborLines()->AddLine(rplb_MesProg);
  prog->LineMesProg()->SetDatType(u"W03");
  std::vector<String> types;
  report->GetUsedDatTypes(types);
  // Types are listed in the order in which they are first met, each once: W01 from the parameter
  // row, W02 and W05 from the text, W03 from the program row. The second W01 adds nothing, and
  // %MESPARAMVALUE names no data type.
  EXPECT_EQ(types, (std::vector<String>{u"W01", u"W02", u"W05", u"W03"}));

  // This overwrites the W03 of the existing program row, so the query below returns W04.
  EXPECT_TRUE(report->SetMesProgram(u"W04", u"Field"));
  String d, p;
  // Starting from false makes sure that the true checked below was set by the call.
  bool withSelection = false;
  ASSERT_TRUE(report->GetMesProgram(d, p, withSelection));
  EXPECT_EQ(d, u"W04");
  EXPECT_EQ(p, u"Field");
  EXPECT_TRUE(withSelection);
  EXPECT_FALSE(report->IsLaborReportMultiAnalyses());
  labor->SetShowMultiAnalyses(true);
  labor->SetMultiAnalysesCount(2);
  EXPECT_TRUE(report->IsLaborReportMultiAnalyses());
}

TEST_F(LaborReportTest, RowsAreListedByPositionAndName) {
  struct Case {
    TSReportLaborLine Type;
    const char16_t* Name;
    const char16_t* Text;
    String Expected;
  };
  // A row's own name comes first, then a text derived from its type. Backslash, tab, carriage
  // return and line feed each become one blank, so a line break leaves two. Longer texts are cut
  // to 30 characters plus three dots.
  const Case cases[] = {
      {rplb_Text, u"Named", u"x", u"1: Named"},
      {rplb_MesParam, u"", u"", u"1: W01:PH"},
      {rplb_Text, u"", u"a\\b\tc\r\nd", u"1: a b c  d"},
      {rplb_Text, u"", u"0123456789012345678901234567890123", u"1: 012345678901234567890123456789..."},
      {rplb_NewPage, u"", u"", u"1: " + GetMessage(3685)},
      {rplb_MesProg, u"", u"", u"1: " + GetMessage(3331)},
      {rplb_DynamicCaptions, u"", u"", u"1: " + GetMessage(4067)},
  };
  for (const Case& c : cases) {
    labor->LaborLines()->Clear();
    TSClass_ReportLaborLine* line = labor->LaborLines()->AddLine(c.Type);
    // The number in front of the expected texts is this SortID.
    line->SortID = 1;
    line->SetLineName(c.Name);
    // Parameter name and text are set for each type, so the cases also show that a row ignores the
    // settings of other types.
    line->LineParam()->SetParameterName(u"W01:PH");
    line->LineText()->TextParams()->SetText(c.Text);
    EXPECT_EQ(line->GetUserClassName(), c.Expected);
  }
}

TEST_F(LaborReportTest, SettingsSurviveAStreamRoundTrip) {
  labor->SetShowMultiAnalyses(true);
  labor->SetMultiAnalysesCount(4);
  AddParamLine(u"W01:PH");
  labor->LaborLines()->AddLine(rplb_DynamicCaptions)->DynamicCaptions()->AddCaption(u"A");
  auto back = TS_Stavix::CreateRoot<TSClass_ReportLabor>();
  TStavixStream s;
  labor->SaveStavixClassToStream(s);
  // Writing leaves the position at the end of the stream, so it has to be set back before reading.
  s.SetPosition(0);
  back->LoadStavixClassFromStream(s);
  EXPECT_TRUE(back->UseMultiAnalyses());
  EXPECT_EQ(back->MultiAnalysesCount(), 4);
  ASSERT_EQ(back->LaborLines()->LineCount(), 2);
  EXPECT_EQ(back->LaborLines()->Line(0)->LineParam()->ParameterName(), u"W01:PH");
  EXPECT_EQ(back->LaborLines()->Line(1)->DynamicCaptions()->Caption(0)->Text(), u"A");
  // New objects start with one analysis per block and two significant digits.
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_ReportLabor>()->MultiAnalysesCount(), 1);
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_ReportLaborLineMesProg>()->SignifikantAnzahl(), 2);
}

// The process-wide description with the data type W01 (parameters PH and
// LF in mg/l) and a comparison list "Drinking water" / "Limits" holding LF
// at 1000 µg/l.
class LaborReportDescriptionTest : public LaborReportTest {
 protected:
  void SetUp() override {
    LaborReportTest::SetUp();
    AddMeasurementDataTypeClasses();
    AddMeasurementDescriptionClasses();
    AddMeasurementCompListClasses();
    CreateSystemStructures();
    CreateMeasurementUnits();
    folder = std::filesystem::temp_directory_path() / ("stavix-labor-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // An empty description is saved first so that the loader finds one in the folder. The data
    // type is then added to the loaded object in memory.
    TS_Stavix::CreateRoot<TSClass_MeasurementDescription>()->DESCRIPTION_SaveToFolder(FromUtf8((folder / "").string()));
    LoadSystemMeasurementDescription(FromUtf8((folder / "").string()));
    TSClass_MeasurementDescription* d = GetSystemMeasurementDescription();
    ASSERT_NE(d, nullptr);
    TSClass_MeasurementDataType* w01 = d->GetDataTypes()->AddDataType();
    w01->SetDescriptor(u"W01");
    TSClass_MeasurementParameterGroup* g = w01->MeasurementParameterGroups()->AddGroup();
    g->SetDescriptor(u"W01");
    g->ParamDefs()->AddField(u"PH", u"N", 10, 2, u"pH value");
    TSClass_FieldDef* lf = g->ParamDefs()->AddField(u"LF", u"N", 10, 2, u"Conductivity");
    lf->SetField_Unit(u"mg/l");
    // The default method is stored as the text of its number and resolved through the method list
    // that the test imports.
    lf->SetField_Met(u"7");
    // Each line of this text is one KEY=value pair, separated by CR LF.
    lf->SetField_Prp(u"DEFAULTCOMMENT=filtered\r\nMESPARAMLONGENG=Conductivity (en)");
    TSClass_CompList* list = w01->CompareLists()->AddGroup(u"Drinking water")->AddList(u"Limits", u"L");
    auto micro = TS_Stavix::CreateRoot<TSClass_FieldDef>();
    // The copy differs from LF only in its unit, so the list value has to be converted before it
    // can be shown with the parameter.
    micro->AssignClass(lf);
    micro->SetField_Unit(u"µg/l");
    list->AddField(*micro, 1000);
  }
  // The test framework calls this even after a failed ASSERT, so neither the process-wide
  // description nor the folder is left for the next test.
  void TearDown() override {
    FreeSystemMeasurementDescription();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};

TEST_F(LaborReportDescriptionTest, ListValuesAndDefaultsComeFromTheDescriptions) {
  AddCol(u"$%MESPARAMSHORT$");
  // The macro names the group and the list, separated by #.
  AddCol(u"$%LCVALUE:Drinking water#Limits$");
  // No comment is set on the value itself. The first macro falls back to the default comment,
  // which is why "filtered" appears twice for LF.
  AddCol(u"$%MESPARAMCOMMENT$/$%MESPARAMDEFAULTCOMMENT$");
  AddCol(u"$%MESPARAMLONGENG$");
  AddCol(u"$%MESPARAMDEFAULTMETHOD$");
  auto methods = TS_Stavix::CreateRoot<TSClass_MesValueMethods>();
  methods->ImportMethods({u"7;Titration;DIN 38409;"});
  labor->Methods = methods.get();
  AddParamLine(u"W01:LF");
  AddParamLine(u"W01:PH");
  AddRecord(u"S1", u"7", u"0.4");
  // This collects the list macros of the columns and pairs them with a data type, so it comes
  // after the columns and rows are added and before the calculation. Two W01 rows share one
  // reference.
  labor->PrepareListCompareReferences();
  ASSERT_EQ(labor->ListCompareReferences.size(), 1u);
  EXPECT_EQ(labor->ListCompareReferences[0].FieldName, u"%LCVALUE:Drinking water#Limits");
  EXPECT_EQ(labor->ListCompareReferences[0].DatType, u"W01");
  // Build is not used here because it passes no description, and the list values and defaults are
  // read from there.
  data = TS_Stavix::CreateRoot<TSClass_Table>();
  data->AssignClass(table.get());
  auto grid = labor->CreateSReportFromData(object.get(), data.get(), 0, report->ReportCols(), false, false, false, 0,
                                           GetSystemMeasurementDescription());
  ASSERT_NE(grid, nullptr);
  // 1000 µg/l in the parameter's mg/l; PH has no list value and no defaults.
  EXPECT_EQ(Lines(*grid), (Rows{"LF|1|filtered/filtered|Conductivity (en)|Titration", "PH||/||"}));
}

}  // namespace
}  // namespace stavix
