/*
 * Turns measurement rows into statistics tables along two paths. For the annual table,
 * CalcYearStatistic gathers the values of the ids in one time line, and YearStatisticFromTimeLine
 * evaluates it once per time range and spreads the results over year rows and a total row. The
 * other path drives an IReportStat through a fixed order: clear the run-time values, prepare the
 * parameters with the fields of a source, append its values, write the results. CalcStatistic does
 * this over inventory ids through CollectStatistic, CollectMasterDataStatistic for a single
 * prepared table.
 */
#include "measurements/MesReportStatistics.h"

#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "measurements/MesReportInterfaces.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQResult.h"

namespace stavix {

namespace {

// The time ranges of the time statistics.
enum TYearStatTimeRange : int {
  ystr_months = 3,
  ystr_years = 4,
  ystr_halfyears = 5,
  ystr_singlemonth = 6,
  ystr_singlehalfyear = 7,
  ystr_allyears = 8
};

// The columns of a time-statistics result row.
enum TYearStatResultColumn : int { ysr_Date, ysr_Mean, ysr_Sum, ysr_Min, ysr_MinDate, ysr_Max, ysr_MaxDate };

// Evaluates one time line repeatedly and finds the result rows for the outcomes. The time line and
// the result are held by reference and must outlive the object. stats_ is shared by the runs: the
// reference that Run returns shows the new content after the next Run, so a caller has to finish
// reading one outcome before starting another.
class TYearStatisticRun {
 public:
  TYearStatisticRun(const TSClass_Table& timeLine, TSClass_Table& result) : timeLine_(timeLine), result_(result) {
    stats_ = TS_Stavix::CreateRoot<TSClass_Table>();
    TSClass_FieldDefs* f = stats_->FieldDefs();
    // The order must match TYearStatResultColumn, because the outcomes are read by index and not
    // by name.
    for (const char16_t* name : {u"DATE", u"MEAN", u"SUM", u"MIN", u"MINDATE", u"MAX", u"MAXDATE"})
      f->AddField(name, u"C", 40, 0);
  }

  // Runs one time statistic into the emptied statistics table.
  const TSClass_Table& Run(bool withExtremes, int timeRange, int startMonth) {
    stats_->TableData()->ClearRecords();
    TStatisticMethods methods = StatisticMethod(tsm_Mean);
    // The mean is requested in each run; minimum and maximum are added only for the year and
    // all-years runs, whose outcome goes through CopyExtremes.
    if (withExtremes) methods |= StatisticMethod(tsm_Min) | StatisticMethod(tsm_Max);
    timeLine_.CalculateTimeStatistic(methods, timeRange, false, startMonth, *stats_, ysr_Date, 1, ysr_Mean, ysr_Sum,
                                     ysr_Min, ysr_MinDate, ysr_Max, ysr_MaxDate);
    return *stats_;
  }

  // The row of the year, appended when missing.
  TSClass_Record& Row(int year) {
    // The year column is the key of the search, so it must keep the plain year, or
    // kYearStatTotalRow, until the last lookup is done.
    for (int i = 0; i < result_.RecordCount(); ++i)
      if (result_.GetRecord(i)->GetValueInt(ystc_Year) == year) return *result_.GetRecord(i);
    TSClass_Record* r = result_.AppendRecord();
    r->SetValueInt(ystc_Year, year);
    return *r;
  }

  // Copies the mean along with the extremes and their dates, translating the column numbers of a
  // statistics row into those of the annual table. The year column is left to Row.
  static void CopyExtremes(const TSClass_Record& from, TSClass_Record& to) {
    to.SetValue(ystc_Mean, from.GetValue(ysr_Mean));
    to.SetValue(ystc_Min, from.GetValue(ysr_Min));
    to.SetValue(ystc_MinDate, from.GetValue(ysr_MinDate));
    to.SetValue(ystc_Max, from.GetValue(ysr_Max));
    to.SetValue(ystc_MaxDate, from.GetValue(ysr_MaxDate));
  }

 private:
  const TSClass_Table& timeLine_;
  TSClass_Table& result_;
  StavixPtr<TSClass_Table> stats_;
};

int YearStatYearOf(double date) {
  int y, m, d;
  Ext_Str::DecodeDate(date, y, m, d);
  return y;
}

}  // namespace

void YearStatisticFromTimeLine(TSClass_Table& timeLine, const IReportYearStat& yearStat, TSClass_Table& result) {
  if (timeLine.RecordCount() == 0) return;
  // Apart from the runs, the year span in the total row's caption depends on this order: it is
  // read from the first and the last record.
  timeLine.SortByField(0, u'N');
  // A start month outside 1 to 12 is the definition's default, January, as
  // the report that draws the month columns reads it too.
  const int start = yearStat.StartMonth() >= 1 && yearStat.StartMonth() <= 12 ? yearStat.StartMonth() : 1;
  TYearStatisticRun run(timeLine, result);

  // The monthly means go to the month columns of the statistical year.
  const TSClass_Table& months = run.Run(false, ystr_months, start);
  for (int i = 0; i < months.RecordCount(); ++i) {
    const TSClass_Record& s = *months.GetRecord(i);
    int year, month;
    Ext_Str::YearMonthFromStartMonth(start, s.GetValueReal(ysr_Date), year, month);
    // The month counts from 1, so month 1 goes to column 1 and month 12 to column 12, directly
    // before ystc_FirstHalf at 13.
    run.Row(year).SetValue(ystc_FirstMonth + month - 1, s.GetValue(ysr_Mean));
  }
  // Years and half-years are dated in the statistical year: 1 January, 1 July.
  const TSClass_Table& years = run.Run(true, ystr_years, start);
  for (int i = 0; i < years.RecordCount(); ++i) {
    const TSClass_Record& s = *years.GetRecord(i);
    TYearStatisticRun::CopyExtremes(s, run.Row(YearStatYearOf(s.GetValueReal(ysr_Date))));
  }
  const TSClass_Table& halves = run.Run(false, ystr_halfyears, start);
  for (int i = 0; i < halves.RecordCount(); ++i) {
    const TSClass_Record& s = *halves.GetRecord(i);
    int y, m, d;
    Ext_Str::DecodeDate(s.GetValueReal(ysr_Date), y, m, d);
    // The month of the date only tells the halves apart: 1 January gives 1 and so the first half,
    // 1 July gives 7 and so the second, whatever the start month is.
    run.Row(y).SetValue(m >= 7 ? ystc_SecondHalf : ystc_FirstHalf, s.GetValue(ysr_Mean));
  }
  // The total row over all years.
  for (int i = 0; i < 12; ++i) {
    // Column i stands for the month i places after the start month, wrapped at the year's end.
    // With start 10, i = 3 gives 13, which becomes 1, so the January mean lands in column 4.
    int month = start + i;
    if (month > 12) month -= 12;
    const TSClass_Table& single = run.Run(false, ystr_singlemonth, month);
    // The total row is first requested after the year rows exist, so it is appended behind them. A
    // month without an outcome leaves its cell unset.
    if (single.RecordCount() > 0)
      run.Row(kYearStatTotalRow).SetValue(ystc_FirstMonth + i, single.GetRecord(0)->GetValue(ysr_Mean));
  }
  const TSClass_Table& firstHalf = run.Run(false, ystr_singlehalfyear, start);
  if (firstHalf.RecordCount() > 0)
    run.Row(kYearStatTotalRow).SetValue(ystc_FirstHalf, firstHalf.GetRecord(0)->GetValue(ysr_Mean));
  // The second half begins six months after the first and has to stay within 1 to 12: start 4
  // gives 10, start 9 gives 3, start 7 gives 1.
  const TSClass_Table& secondHalf = run.Run(false, ystr_singlehalfyear, start < 7 ? start + 6 : start - 6);
  if (secondHalf.RecordCount() > 0)
    run.Row(kYearStatTotalRow).SetValue(ystc_SecondHalf, secondHalf.GetRecord(0)->GetValue(ysr_Mean));
  const TSClass_Table& all = run.Run(true, ystr_allyears, start);
  if (all.RecordCount() > 0) TYearStatisticRun::CopyExtremes(*all.GetRecord(0), run.Row(kYearStatTotalRow));

  // Captions.
  const bool captionJan = start > 1 && yearStat.CheckYearCaptionJan();
  // Fetched before any caption is written, since Row finds it by the number 9999, which the text
  // at the end replaces. If no total run had an outcome, this call creates the row.
  TSClass_Record& total = run.Row(kYearStatTotalRow);
  if (captionJan)
    for (int i = 0; i < result.RecordCount(); ++i) {
      TSClass_Record* r = result.GetRecord(i);
      // Moves the caption of a year row on by one, for example from 2019 to 2020. The total row is
      // recognised by its address and keeps its key.
      if (r != &total) r->SetValueInt(ystc_Year, r->GetValueInt(ystc_Year) + 1);
    }
  const int firstYear = YearStatYearOf(timeLine.GetRecord(0)->GetValueReal(0)) + (captionJan ? 1 : 0);
  const int lastYear = YearStatYearOf(timeLine.GetRecord(timeLine.RecordCount() - 1)->GetValueReal(0));
  total.SetValue(ystc_Year, IntToStr(firstYear) + u" - " + IntToStr(lastYear));
}

// With the merge method the values are cleared once and accumulate over the ids, which gives a
// single result; otherwise they are cleared before each id and written after it.
void CollectStatistic(const std::vector<String>& invIDList, IReportStat& repStat, int firstStatColumn,
                      const TStatisticRowsReader& readRows, TSClass_Table& resultTable) {
  // Besides saving work, the check for ids guarantees that collect has run and rows is set when
  // WriteResults dereferences it.
  if (invIDList.empty() || !repStat.HasParams()) return;
  // Declared outside collect because WriteResults still needs the table, and master points to a
  // record inside it.
  StavixPtr<TSClass_Table> rows;
  const TSClass_Record* master = nullptr;
  auto collect = [&](const String& invID) {
    rows = TS_Stavix::CreateRoot<TSClass_Table>();
    readRows(invID, *rows);
    // The record of the previous id went with its table, so the pointer is reset before the early
    // return. An id without rows adds no values, and WriteResults then gets a null master.
    master = nullptr;
    if (rows->RecordCount() == 0) return;
    master = rows->GetRecord(0);
    repStat.PrepareStatParams(*rows->FieldDefs());
    repStat.AppendValuesFromTable(*rows);
  };
  if (repStat.GetMergeMethod()) {
    repStat.ClearParameterRunTimeValues();
    for (const String& invID : invIDList) collect(invID);
    // The rows and the master record passed here are those of the last id, while the values come
    // from the whole list.
    repStat.WriteResults(resultTable, *rows, firstStatColumn, master);
    return;
  }
  for (const String& invID : invIDList) {
    repStat.ClearParameterRunTimeValues();
    collect(invID);
    repStat.WriteResults(resultTable, *rows, firstStatColumn, master);
  }
}

void CollectMasterDataStatistic(const TSClass_Table& source, IReportStat& repStat, bool leadingFieldsSet,
                                TSClass_Table& resultTable) {
  repStat.ClearParameterRunTimeValues();
  repStat.PrepareStatParams(*source.FieldDefs());
  repStat.AppendValuesFromTable(source);
  // An empty source does not end the run: the fields are still appended and WriteResults is called
  // with a null master.
  const TSClass_Record* master = source.RecordCount() > 0 ? source.GetRecord(0) : nullptr;
  if (!leadingFieldsSet) resultTable.FieldDefs()->AppendFields(*source.FieldDefs(), 0, u"");
  // Has to be counted after the leading fields and before the calculated ones. With 5 leading
  // fields at index 0 to 4, the statistics begin at column 5.
  const int firstStatColumn = resultTable.FieldDefs()->Count();
  repStat.AppendCalculatedFields(*resultTable.FieldDefs());
  repStat.WriteResults(resultTable, source, firstStatColumn, master);
}

std::vector<String> MasterDataSelections(const String& tableSelectionString, const TSClass_PreSelection* preSelection) {
  std::vector<String> list;
  if (!tableSelectionString.empty()) list.push_back(tableSelectionString);
  if (preSelection) preSelection->AddSelectorsToList(list);
  return list;
}

void CalcStatistic(TSClass_MesdataInvidList& list, const TSClass_MeasurementDescription& description,
                   TSClass_StavixObject* object, uint8_t invIDType, const std::vector<String>& invIDList,
                   const std::vector<String>& datTypesList, const TSClass_PreSelection* preSelection,
                   const String& tableSelectionString, IReportStat& repStat, TSClass_Table& resultTable) {
  // CollectStatistic makes the same check, but here it also keeps resultTable from receiving
  // fields when there is nothing to calculate.
  if (invIDList.empty() || !repStat.HasParams()) return;
  if (object) TSClass_MesdataInvidList::AddObjectTableStructures(*object, invIDType, resultTable);
  // Called after the object's fields were added, so that the statistics columns stand behind them.
  const int firstStatColumn = repStat.PrepareStatisticFields(resultTable);
  const TSVO_InterpretationTypes options = InterpretOpt(tsvo_DoUnitConvert) | InterpretOpt(tsvo_MakeLayerSelection);
  CollectStatistic(
      invIDList, repStat, firstStatColumn,
      [&](const String& invID, TSClass_Table& rows) {
        // The lambda captures by reference, which holds because CollectStatistic calls it only
        // while it runs and does not keep it.
        list.MakeSummaryTableINVID(description, object, rows, options, tableSelectionString, preSelection,
                                   datTypesList, invID, invIDType);
      },
      resultTable);
}

// Merges the ids: their values go into one time line, so the annual table describes them together.
// Without ids the time line stays empty and resultTable is not touched.
void CalcYearStatistic(TSClass_MesdataInvidList& list, const TSClass_MeasurementDescription& description,
                       uint8_t invIDType, const std::vector<String>& invIDList,
                       const std::vector<String>& datTypesList, const TSClass_PreSelection* preSelection,
                       const IReportYearStat& yearStat, TSClass_Table& resultTable) {
  auto timeLine = TS_Stavix::CreateRoot<TSClass_Table>();
  // YearStatisticFromTimeLine reads the date from column 0 and the value from column 1, so TIME
  // and VALUE must stay in front.
  for (const char16_t* name : {u"TIME", u"VALUE", u"LABEL", u"X", u"Y", u"SMPID"})
    timeLine->FieldDefs()->AddField(name, u"C", 40, 0);
  for (const String& invID : invIDList)
    list.CalcDataTimeLine(description, nullptr, nullptr, TSQResultObjectType::tmofot_location, invIDType, invID,
                          datTypesList, preSelection, false, 0, 0, yearStat.Formula(), String(), nullptr, nullptr,
                          *timeLine, 0);
  YearStatisticFromTimeLine(*timeLine, yearStat, resultTable);
}

}  // namespace stavix
