// The grain-size report tables appended to a rendered report: the sieve,
// pre-sieving and hydrometer tables with their header rows, the summary
// cell, and the table settings with their defaults.
#include <gtest/gtest.h>

#include <vector>

#include "ReportTestSupport.h"
#include "core/Ext_Str.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_SignOutLine.h"
#include "reports/TS_GrainAnalyses.h"
#include "reports/TS_GrainConfiguration.h"
#include "reports/TS_GrainMain.h"
#include "reports/TS_GrainReport.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_SReport.h"

namespace stavix {
namespace {

// Gives each test a fresh grain analysis, an empty report and both table settings. A test fills
// the analysis, calls one of the report's AddToGrain methods with the settings, and compares the
// lines that were appended.
class GrainReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reporttest::RegisterReportClasses();
    grain = TS_Stavix::CreateRoot<TSClass_GrainMain>();
    // Starts from an empty reading list, so that HydrometerTableRows can expect exactly three
    // lines: the header, its one reading and the page break.
    grain->AlluviumAnalysis()->Readings()->Clear();
    report = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
    // Switched on here so that the later checks for false show that adding a sieve table or a
    // summary cell turns the report's own header off.
    report->Header()->SetDrawHeader(true);
    sieveSettings = TS_Stavix::CreateRoot<TSClass_ReportGrainConfigF>();
    hydrometerSettings = TS_Stavix::CreateRoot<TSClass_ReportGrainConfigA>();
  }
  // Stores the percentages just as given; they need not follow from the remainders, so the tables
  // are checked for what they read and how they format it, not for the analysis arithmetic.
  static void AddFilter(TSClass_GrainFilterAnalysis* a, double d, double remainder, double remainderPercent,
                        double pass, double passAll) {
    TSClass_GrainFilter* f = a->Filters()->AddFilter(d, remainder);
    f->SetRemainderPercent(remainderPercent);
    f->SetPassPercent(pass);
    f->SetPassPercentAll(passAll);
  }
  // The texts of every line, a page break as "<page>".
  std::vector<std::vector<String>> Lines() const {
    std::vector<std::vector<String>> lines;
    for (int i = 0; i < report->Lines()->LineCount(); ++i) {
      const TSClass_SReportLine* line = report->Line(i);
      std::vector<String> cells;
      for (int c = 0; c < line->CellCount(); ++c) {
        const TSClass_SReportCell* cell = line->Cell(c);
        cells.push_back(cell->CellType() == rpct_NewPage ? String(u"<page>") : cell->CellText());
      }
      lines.push_back(cells);
    }
    return lines;
  }

  StavixPtr<TSClass_GrainMain> grain;
  StavixPtr<TSClass_GraphicDrawReport> report;
  StavixPtr<TSClass_ReportGrainConfigF> sieveSettings;
  StavixPtr<TSClass_ReportGrainConfigA> hydrometerSettings;
};

using Table = std::vector<std::vector<String>>;

TEST_F(GrainReportTest, SettingsDefaults) {
  EXPECT_EQ(sieveSettings->BasicCellWide(), 190);
  EXPECT_EQ(sieveSettings->DrawHeader(), 1);
  EXPECT_EQ(sieveSettings->Row(1), u"Particle sizes (mm)");
  EXPECT_EQ(sieveSettings->Row(2), u"Residue (g)");
  EXPECT_EQ(sieveSettings->Row(5), u"Share of total sample");
  ASSERT_NE(sieveSettings->BackGround(), nullptr);
  EXPECT_TRUE(sieveSettings->BackGround()->Is<TSClass_GraphicSign>());
  EXPECT_EQ(hydrometerSettings->Decimals(), 2);
  EXPECT_EQ(hydrometerSettings->BasicCellWide(), 193);
  EXPECT_EQ(hydrometerSettings->Row(2), u"Help term (g)");
  EXPECT_EQ(hydrometerSettings->Row(8), u"Passing (%)");
  auto main = TS_Stavix::CreateRoot<TSClass_ReportGrainConfigMain>();
  EXPECT_EQ(main->Wide(), 350u);

  // a stored setting keeps its own header texts
  sieveSettings->SetRow(5, u"Anteil");
  EXPECT_EQ(reporttest::StreamRoundTrip(*sieveSettings)->Row(5), u"Anteil");

  // the report definition names the two sieve settings apart
  auto definition = TS_Stavix::CreateRoot<TSClass_Report>();
  EXPECT_EQ(definition->ReportGrainConfigF()->GetUserClassName(), u"Sieve analysis");
  EXPECT_EQ(definition->ReportGrainConfigFPre()->GetUserClassName(), u"Presieve");
  EXPECT_TRUE(definition->ReportGrainConfigMain()->Is<TSClass_ReportGrainConfigMain>());
}

TEST_F(GrainReportTest, SieveTableRows) {
  grain->SetAnalysisType(an_Filter);
  TSClass_GrainFilterAnalysis* sieve = grain->FilterAnalysis();
  AddFilter(sieve, 2, 12.5, 10, 90, 90);
  // Percentages are shown with two decimals, 42.123 as 42.12 and 57.877 as 57.88, while diameter
  // and residue keep their short form, 0.5 and 40.
  AddFilter(sieve, 0.5, 40, 42.123, 57.877, 57.877);
  AddFilter(sieve, 0.063, 30, 66, 34, 34);
  // Diameter 0 stands for what passed the finest sieve. Its row shows the diameter before it, here
  // "< 0.063"; TablesByAnalysisKindAndHeaderSwitch has the two-filter case, where the 0 stays.
  AddFilter(sieve, 0, 42.5, 100, 0, 0);
  report->AddToGrainFReport(*grain, *sieveSettings);
  EXPECT_FALSE(report->Header()->DrawHeader());
  const Table expected{
      {u"Particle sizes (mm)", u"Residue (g)", u"Residue (%)", u"Passing (%)", u"Share of total sample"},
      {u"2", u"12.5", u"10.00", u"90.00", u"90.00"},
      {u"0.5", u"40", u"42.12", u"57.88", u"57.88"},
      {u"0.063", u"30", u"66.00", u"34.00", u"34.00"},
      {u"< 0.063", u"42.5", u"100.00", u"0.00", u"0.00"},
      {u"<page>"}};
  EXPECT_EQ(Lines(), expected);

  // header cells: the header font and the fill sign, each cell the basic width
  const TSClass_SReportCell* header = report->Line(0)->Cell(0);
  ASSERT_NE(header->CellDesign(), nullptr);
  EXPECT_EQ(header->CellDesign()->CellWide(), 190);
}

TEST_F(GrainReportTest, HeaderCellsCopyFontAndFill) {
  grain->SetAnalysisType(an_Filter);
  AddFilter(grain->FilterAnalysis(), 1, 1, 1, 1, 1);
  sieveSettings->FontHeader()->SetFontName(u"Header Font");
  sieveSettings->Font()->SetFontName(u"Cell Font");
  sieveSettings->BackGround()->Colors()->SetBackColor(0x123456);
  sieveSettings->SetBasicCellWide(250);
  report->AddToGrainFReport(*grain, *sieveSettings);
  const TSClass_GraphicCellDesign* head = report->Line(0)->Cell(4)->CellDesign();
  const TSClass_GraphicCellDesign* cell = report->Line(1)->Cell(0)->CellDesign();
  ASSERT_TRUE(head && cell);
  EXPECT_EQ(head->Font()->FontName(), u"Header Font");
  EXPECT_EQ(head->BackGround()->Sign()->Colors()->BackColor(), 0x123456u);
  EXPECT_EQ(cell->Font()->FontName(), u"Cell Font");
  // The settings' fill belongs to the header alone, so a data cell must not show its colour,
  // though font and width do reach the data cells from the settings.
  EXPECT_NE(cell->BackGround()->Sign()->Colors()->BackColor(), 0x123456u);
  EXPECT_EQ(cell->CellWide(), 250);
  // the settings' own objects stay where they are
  EXPECT_EQ(sieveSettings->FontHeader()->FIdent, 9);
}

TEST_F(GrainReportTest, TablesByAnalysisKindAndHeaderSwitch) {
  // two filters: both diameters as they are
  grain->SetAnalysisType(an_Combined);
  AddFilter(grain->FilterAnalysis(), 2, 1, 1, 1, 1);
  AddFilter(grain->FilterAnalysis(), 0, 1, 1, 1, 1);
  sieveSettings->SetDrawHeader(2);  // only 1 draws the header
  report->AddToGrainFReport(*grain, *sieveSettings);
  EXPECT_EQ(Lines(), (Table{{u"2", u"1", u"1.00", u"1.00", u"1.00"}, {u"0", u"1", u"1.00", u"1.00", u"1.00"}, {u"<page>"}}));

  // a hydrometer-only analysis in a sieve table: only the page break, after the lines present
  grain->SetAnalysisType(an_Areometer);
  // The report keeps its three lines and gains one. Both filters are still in the analysis, so the
  // type alone keeps them out of the table.
  report->AddToGrainFReport(*grain, *sieveSettings);
  EXPECT_EQ(report->Lines()->LineCount(), 4);
  EXPECT_EQ(Lines().back(), (std::vector<String>{u"<page>"}));
}

TEST_F(GrainReportTest, PreSievingTableReadsThePreSieving) {
  grain->SetAnalysisType(an_Filter);
  // The two lists hold different diameters, so a table read from the wrong one would show 2
  // instead of 63.
  AddFilter(grain->FilterAnalysis(), 2, 1, 1, 1, 1);
  AddFilter(grain->PreFilterAnalysis(), 63, 5, 2, 98, 98);
  sieveSettings->SetDrawHeader(0);
  report->AddToGrainFPreReport(*grain, *sieveSettings);
  EXPECT_EQ(Lines(), (Table{{u"63", u"5", u"2.00", u"98.00", u"98.00"}, {u"<page>"}}));
}

TEST_F(GrainReportTest, HydrometerTableRows) {
  grain->SetAnalysisType(an_Combined);
  TSClass_GrainAlluviumAnalysis* h = grain->AlluviumAnalysis();
  double start = 0;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2024, 3, 5, start));
  h->SetStartTime(start);
  // Added to the reading R in the third cell: 20 + 1.5 = 21.5.
  h->Areometer()->SetFullKorr(1.5);
  TSClass_GrainAreometer* r = h->Readings()->AddReading();
  r->SetR(20);
  r->SetT(10);
  r->SetDiameter(0.012345);
  // Times count in days, so this is 1 hour and 30 minutes after the start.
  r->SetTime(start + 1.0 / 24 + 30.0 / 1440);
  r->SetPassPercentAll(17.5);
  // The four decimals apply to the diameter, 0.012345 as 0.0123; the cells after it keep two. The
  // seventh cell is the plain reading plus the sixth, 20 - 1.27 = 18.73, without the 1.5.
  hydrometerSettings->SetDecimals(4);
  report->AddToGrainAReport(*grain, *hydrometerSettings);
  const Table lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 8u);
  EXPECT_EQ(lines[0][0], u"Elapsed time");
  EXPECT_EQ(lines[1], (std::vector<String>{Ext_Str::DurationText(start, r->Time()), u"20", u"21.5", u"0.0123",
                                           u"10.00", u"-1.27", u"18.73", u"17.50"}));
  // The expected text comes from DurationText itself, so two empty texts would also match; this
  // rules that out.
  EXPECT_NE(lines[1][0], u"");
  EXPECT_EQ(lines[2], (std::vector<String>{u"<page>"}));

  // a sieve analysis has no hydrometer table
  report = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  // The reading stays in the analysis and the new report has no earlier lines, so the lone page
  // break shows that the type decides.
  grain->SetAnalysisType(an_Filter);
  report->AddToGrainAReport(*grain, *hydrometerSettings);
  EXPECT_EQ(Lines(), (Table{{u"<page>"}}));
}

TEST_F(GrainReportTest, SummaryCellHoldsTheFilledText) {
  grain->SetAnalysisType(an_Filter);
  grain->SetNumber(u"N1");
  // U is the diameter at 60 percent passing over the one at 10 percent. These points give both
  // directly: 1 / 0.2 = 5, shown as 5.0000.
  AddFilter(grain->FilterAnalysis(), 1, 1, 1, 60, 60);
  AddFilter(grain->FilterAnalysis(), 0.2, 1, 1, 10, 10);
  AddFilter(grain->FilterAnalysis(), 0, 1, 1, 0, 0);
  auto settings = TS_Stavix::CreateRoot<TSClass_ReportGrainConfigMain>();
  // One macro is in lower case and one in upper case, and both are filled.
  settings->SetParams(u"Nr $%grainexnr$, U $%GRAIN_U$");
  settings->SetWide(420);
  // The cell gets alignment 0 while the settings keep 6, so the alignment must be reset on the
  // cell's own font and not on the settings' object.
  settings->Font()->SetTextAlign(6);
  report->AddToGrainMainReport(*grain, *settings, nullptr);
  ASSERT_EQ(report->Lines()->LineCount(), 1);  // no page break
  const TSClass_SReportCell* cell = report->Line(0)->Cell(0);
  EXPECT_EQ(cell->CellText(), u"Nr N1, U 5.0000");
  EXPECT_EQ(cell->CellDesign()->CellWide(), 420);
  EXPECT_EQ(cell->CellDesign()->Font()->TextAlign(), 0);
  EXPECT_EQ(settings->Font()->TextAlign(), 6);
  EXPECT_FALSE(report->Header()->DrawHeader());
}

}  // namespace
}  // namespace stavix
