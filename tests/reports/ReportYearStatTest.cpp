// The annual statistics report: its settings (start month, stored values,
// the date range as a pre-selection, the data types of the formula) and the
// four report lines per statistical year, laid out from the annual table
// that the measurement side computes from a time line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "graphics/TS_Font.h"
#include "measurements/MesReportStatistics.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportYearStat.h"
#include "reports/TS_SReport.h"
#include "ReportTestSupport.h"

namespace stavix {
namespace {

using reporttest::StreamRoundTrip;

// Checks the annual statistics report from its settings to the drawn lines. AnnualTable turns date
// and value pairs into a time line and lets YearStatisticFromTimeLine fill a table with one record
// per statistical year and one for the whole period. GenerateFromReportYearStat then draws four
// lines per record, which LineTexts and LineWidths read back. Start month, captions and decimals
// come from the shared settings object, so they have to be set before the table is calculated and
// drawn. Other tests cover defaults, storage and the date range.
double Day(int y, int m, int d) {
  double date = 0;
  // The date must exist in the calendar, as the caller does not learn whether the encoding
  // succeeded.
  Ext_Str::TryEncodeDate(y, m, d, date);
  return date;
}

// The report supplies the settings, so the raw pointer settings is usable only while report lives.
// The report lines go into the separate object drawn, which a test replaces when it needs an empty
// one.
class ReportYearStatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reporttest::RegisterReportClasses();
    AddModelClasses();
    report = TS_Stavix::CreateRoot<TSClass_Report>();
    report->SetReportType(grfrp_calculated);
    // The calculation type is chosen before the settings are fetched; the check below confirms
    // their class after the unchecked cast.
    report->SetCalcReportType(grfcrp_YearStatistic);
    settings = static_cast<TSClass_ReportYearStat*>(report->ReportYearStat());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->Is<TSClass_ReportYearStat>());
    drawn = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  }

  // The annual table of the values through the measurement side.
  StavixPtr<TSClass_Table> AnnualTable(const std::vector<std::pair<double, double>>& values) {
    auto timeLine = TS_Stavix::CreateRoot<TSClass_Table>();
    // Dates travel as numbers in text form, like the values, with a dot as decimal separator.
    timeLine->FieldDefs()->AddField(u"DATE", u"N", 20, 8);
    timeLine->FieldDefs()->AddField(u"VALUE", u"N", 20, 8);
    for (auto [date, value] : values) {
      TSClass_Record* r = timeLine->AppendRecord();
      r->SetValue(0, Ext_Str::FloatToDotStr(date));
      r->SetValue(1, Ext_Str::FloatToDotStr(value));
    }
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    // The columns must exist before the calculation, which addresses them by the ystc_ index; the
    // names C0, C1 and so on are placeholders.
    for (int i = 0; i < kYearStatColumnCount; ++i) table->FieldDefs()->AddField(u"C" + IntToStr(i), u"C", 40, 0);
    YearStatisticFromTimeLine(*timeLine, *settings, *table);
    return table;
  }

  std::vector<std::string> LineTexts(int line) const {
    std::vector<std::string> texts;
    const TSClass_SReportLine* l = drawn->Line(line);
    // A line that does not exist gives an empty vector through the check in the loop, so the
    // comparison fails instead of the test crashing.
    for (int i = 0; l && i < l->CellCount(); ++i) texts.push_back(ToUtf8(l->Cell(i)->CellText()));
    return texts;
  }

  std::vector<int> LineWidths(int line) const {
    std::vector<int> widths;
    const TSClass_SReportLine* l = drawn->Line(line);
    for (int i = 0; l && i < l->CellCount(); ++i) widths.push_back(l->Cell(i)->CellDesign()->CellWide());
    return widths;
  }

  StavixPtr<TSClass_Report> report;
  TSClass_ReportYearStat* settings = nullptr;
  StavixPtr<TSClass_GraphicDrawReport> drawn;
};

TEST_F(ReportYearStatTest, FourLinesPerStatisticalYearFromOctober) {
  settings->SetStartMonth(10);
  settings->Config()->SetBasicCellWide(100);
  settings->Config()->Font()->SetFontName(u"Courier New");
  // Statistical years 2019 (Oct 2019 .. Sep 2020) and 2020, and the whole period.
  auto table = AnnualTable({{Day(2019, 10, 15), 1}, {Day(2020, 1, 15), 2}, {Day(2020, 9, 15), 4},
                            {Day(2020, 10, 15), 8}});
  ASSERT_EQ(table->RecordCount(), 3);
  drawn->GenerateFromReportYearStat(*table, *settings);
  ASSERT_EQ(drawn->Lines()->LineCount(), 12);
  EXPECT_FALSE(drawn->Header()->DrawHeader());

  // The months start with the start month, and the value line below keeps the same order:
  // October's 1.00 stands right behind the year, September's 4.00 at the end.
  EXPECT_EQ(LineTexts(0), (std::vector<std::string>{"Year", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar", "Apr", "May",
                                                    "Jun", "Jul", "Aug", "Sep"}));
  EXPECT_EQ(LineTexts(1), (std::vector<std::string>{"2019", "1.00", "", "", "2.00", "", "", "", "", "", "", "",
                                                    "4.00"}));
  EXPECT_EQ(drawn->Line(1)->Cell(0)->CellType(), rpct_SimpleLeft);
  EXPECT_EQ(LineTexts(2), (std::vector<std::string>{"", "1. Half-year", "2. Half-year", "Year", "Min", "Sample date",
                                                    "Max", "Sample date"}));
  // Texts that need room take two basic widths. The sum is 1300, which is 13 * 100, one basic
  // width for each of the 13 cells of the month line.
  EXPECT_EQ(LineWidths(2), (std::vector<int>{100, 200, 200, 200, 100, 200, 100, 200}));
  const std::vector<std::string> values = LineTexts(3);
  ASSERT_EQ(values.size(), 8u);
  // (1 + 2 + 4) / 3 = 2.33, the mean over the year's values; averaging the two half-years, 1.5 and
  // 4, would give 2.75.
  EXPECT_EQ(values[3], "2.33");  // the year's mean
  EXPECT_EQ(values[4], "1.00");
  EXPECT_EQ(values[5], "15.10.2019");
  EXPECT_EQ(values[6], "4.00");
  EXPECT_EQ(values[7], "15.09.2020");
  EXPECT_EQ(LineTexts(5)[0], "2020");
  EXPECT_EQ(LineTexts(9)[0], "2019 - 2020");

  // Every cell's font is a copy of the settings' font with its own alignment.
  const TSClass_Font* font = drawn->Line(3)->Cell(1)->CellDesign()->Font();
  EXPECT_EQ(font->FontName(), u"Courier New");
  EXPECT_EQ(font->SpecialHorAlign(), 1);
  // The minimum is aligned differently from the half-year cell, so the cells cannot share one font
  // object.
  EXPECT_EQ(drawn->Line(3)->Cell(4)->CellDesign()->Font()->SpecialHorAlign(), 0);
  EXPECT_EQ(drawn->Line(0)->Cell(5)->CellDesign()->Font()->FontName(), u"Courier New");

  // With the January caption the years are named one higher.
  settings->SetYearCaptionJan(true);
  auto janTable = AnnualTable({{Day(2019, 10, 15), 1}, {Day(2020, 10, 15), 8}});
  auto janDrawn = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  janDrawn->GenerateFromReportYearStat(*janTable, *settings);
  ASSERT_EQ(janDrawn->Lines()->LineCount(), 12);
  // The year from October 2019 to September 2020 is now named after the year of its January.
  EXPECT_EQ(janDrawn->Line(1)->Cell(0)->CellText(), u"2020");
  EXPECT_EQ(janDrawn->Line(5)->Cell(0)->CellText(), u"2021");
}

TEST_F(ReportYearStatTest, ExtremesDecimalsAndDates) {
  struct Case {
    // Exchanges the places of minimum and maximum together with their captions and dates, so a
    // value stays next to its own date.
    bool Switch;
    int Decimals;
    // May be a date number or a finished date text; both cases show 01.03.2020. The text "2 x" in
    // the maximum's date is neither and is shown unchanged.
    String MinDate;
    std::vector<std::string> Captions;
    std::vector<std::string> Values;
  };
  const double date = Day(2020, 3, 1);
  const std::vector<Case> cases = {
      {false, 2, Ext_Str::FloatToDotStr(date), {"", "H1", "H2", "Year", "Lo", "Sample date", "Hi", "Sample date"},
       {"", "1.50", "", "2.25", "0.13", "01.03.2020", "9.88", "2 x"}},
      {true, 1, u"01.03.2020", {"", "H1", "H2", "Year", "Hi", "Sample date", "Lo", "Sample date"},
       {"", "1.5", "", "2.3", "9.9", "2 x", "0.1", "01.03.2020"}},
  };
  settings->Config()->SetMinCaption(u"Lo");
  settings->Config()->SetMaxCaption(u"Hi");
  settings->Config()->SetHalf1Caption(u"H1");
  settings->Config()->SetHalf2Caption(u"H2");
  for (const Case& c : cases) {
    settings->Config()->SetSwitchMinMax(c.Switch);
    settings->Config()->SetDecimals(uint8_t(c.Decimals));
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    for (int i = 0; i < kYearStatColumnCount; ++i) table->FieldDefs()->AddField(u"C" + IntToStr(i), u"C", 40, 0);
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(ystc_Year, u"2020");
    r->SetValue(ystc_FirstHalf, u"1.5");
    r->SetValue(ystc_Mean, u"2.25");
    r->SetValue(ystc_Min, u"0.125");
    r->SetValue(ystc_MinDate, c.MinDate);
    r->SetValue(ystc_Max, u"9.875");
    r->SetValue(ystc_MaxDate, u"2 x");
    // A new object for each case, so the count of four lines holds for this record alone.
    drawn = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
    drawn->GenerateFromReportYearStat(*table, *settings);
    ASSERT_EQ(drawn->Lines()->LineCount(), 4);
    EXPECT_EQ(LineTexts(2), c.Captions) << c.Switch;
    EXPECT_EQ(LineTexts(3), c.Values) << c.Switch;
  }
  // A table without records gives no lines.
  auto empty = TS_Stavix::CreateRoot<TSClass_Table>();
  drawn = TS_Stavix::CreateRoot<TSClass_GraphicDrawReport>();
  drawn->GenerateFromReportYearStat(*empty, *settings);
  EXPECT_EQ(drawn->Lines()->LineCount(), 0);
}

TEST_F(ReportYearStatTest, SettingsDefaultsAndStoredValues) {
  int year, month, day;
  Ext_Str::DecodeDate(Ext_Str::NowDateTime(), year, month, day);
  EXPECT_EQ(settings->StartMonth(), 1);
  // The preset range follows the current date: from 1 January of this year to 1 January of the
  // next.
  EXPECT_DOUBLE_EQ(settings->UserRangeStart(), Day(year, 1, 1));
  EXPECT_DOUBLE_EQ(settings->UserRangeEnd(), Day(year + 1, 1, 1));
  const TSClass_ReportYearStatConfig& config = *settings->Config();
  EXPECT_EQ(config.Decimals(), 2);
  EXPECT_EQ(config.BasicCellWide(), 130);
  EXPECT_EQ(config.MinCaption(), u"Min");
  EXPECT_EQ(config.Half2Caption(), u"2. " + GetMessage(3498));
  EXPECT_FALSE(settings->CheckYearCaptionJan());
  settings->SetYearCaptionJan(true);
  // The flag is stored but takes effect only with a later start month, so the drawing has to ask
  // CheckYearCaptionJan rather than the flag.
  EXPECT_FALSE(settings->CheckYearCaptionJan());  // no effect from January on

  settings->SetFormula(u"$CHE:PH$ * 2 + $BOD:WATER$");
  // Month 13 is out of range; the settings that come back have the start month 1.
  settings->SetStartMonth(13);
  auto back = StreamRoundTrip(*report);
  const auto* s = static_cast<const TSClass_ReportYearStat*>(back->ReportYearStat());
  ASSERT_TRUE(s && s->Is<TSClass_ReportYearStat>());
  EXPECT_EQ(s->StartMonth(), 1);
  EXPECT_EQ(s->Formula(), u"$CHE:PH$ * 2 + $BOD:WATER$");

  // CHE is already in the list and is not added twice; BOD is taken from the reference between
  // dollar signs in the formula.
  std::vector<String> types{u"CHE"};
  back->GetUsedDatTypes(types);
  EXPECT_EQ(types, (std::vector<String>{u"CHE", u"BOD"}));
}

TEST_F(ReportYearStatTest, TheDateRangeBecomesAPreSelection) {
  // Without a user range the call still returns an object, but one without selectors, so callers
  // need no null check for this case.
  auto none = settings->CreatePreSelection();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Selectors()->Count(), 0);

  settings->SetUserRange(true);
  settings->SetUserRangeStart(Day(2020, 4, 1));
  settings->SetUserRangeEnd(Day(2021, 3, 31));
  auto range = settings->CreatePreSelection();
  ASSERT_EQ(range->Selectors()->Count(), 1);
  std::vector<String> selectors;
  range->AddSelectorsToList(selectors);
  // Both ends belong to the range, and the dates are written as year, month and day without
  // separators: 1 April 2020 becomes 20200401.
  EXPECT_EQ(static_cast<TSClass_Selector*>(range->Selectors()->At(0))->ExpressionMacro(),
            u"($SMPDATE$>='20200401') AND ($SMPDATE$<='20210331')");
}

}  // namespace
}  // namespace stavix
