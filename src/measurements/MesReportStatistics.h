// Measurement statistics for statistics reports: the rows of each inventory
// id (or of all of them merged) collected into a statistics definition, the
// same for the master data of an object's table or a single query's result,
// and the annual table of a parameter (one row per statistical year with
// the twelve monthly means, the half-year means and the year's mean,
// minimum and maximum, and a total row over all years).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class IReportStat;
class IReportYearStat;
class TSClass_PreSelection;
class TSClass_Table;

// The columns of the annual table.
enum TYearStatColumn : int {
  ystc_Year = 0,
  ystc_FirstMonth = 1,  // 1 to 12: the months of the statistical year
  ystc_FirstHalf = 13,
  ystc_SecondHalf = 14,
  ystc_Mean = 15,
  ystc_Min = 16,
  ystc_MinDate = 17,
  ystc_Max = 18,
  ystc_MaxDate = 19
};
constexpr int kYearStatColumnCount = 20;
// The year of the total row until its caption is written.
constexpr int kYearStatTotalRow = 9999;

// Fills the annual table from a time line (column 0 the date as a day
// number, column 1 the value); the time line is sorted by date. An empty
// time line leaves the result untouched.
void YearStatisticFromTimeLine(TSClass_Table& timeLine, const IReportYearStat& yearStat, TSClass_Table& resultTable);

// Reads the rows of one inventory id into the table (its linked summary
// table); the table is new for each id.
using TStatisticRowsReader = std::function<void(const String& invID, TSClass_Table& rows)>;

// Drives the statistics definition over the inventory ids: merged (one
// sample) or one result per id. Nothing without ids or statistics
// parameters. firstStatColumn is what PrepareStatisticFields answered.
void CollectStatistic(const std::vector<String>& invIDList, IReportStat& repStat, int firstStatColumn,
                      const TStatisticRowsReader& readRows, TSClass_Table& resultTable);

// The master-data statistics of an already prepared source table: clears
// the run-time values, collects the source and writes the results behind
// the result's leading fields (copies of the source's fields unless
// leadingFieldsSet says the caller put them there).
void CollectMasterDataStatistic(const TSClass_Table& source, IReportStat& repStat, bool leadingFieldsSet,
                                TSClass_Table& resultTable);

// The selections of master-data statistics: the table selection (when not
// empty) followed by the pre-selection's selectors.
std::vector<String> MasterDataSelections(const String& tableSelectionString, const TSClass_PreSelection* preSelection);

}  // namespace stavix
