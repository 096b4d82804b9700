/*
 * Turns the measured values of a table's records into one statistics row per parameter and period.
 * A run goes through the settings object in a fixed order: PrepareStatisticFields lays out the
 * result columns, ClearParameterRunTimeValues empties the parameters, PrepareStatParams binds them
 * to the source fields, AppendValuesFromTable collects, and WriteResults writes. The parameters
 * hold the bindings and the collected values between these steps, while the settings object holds
 * the date range and supplies the period and blank-data options, which each parameter looks up
 * through its parent. Which parameter list takes part, manual or automatic, is decided by Params()
 * at every step, so that choice must not change during a run.
 */
#include "reports/TS_ReportStat.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StavixTree.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportDataSource.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportStatParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportStatParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportStatAutoParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportStatBlankDataOption, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportStat, TS_Stavix)

const std::array<TReportStatResultField, kReportStatResultFieldCount> kReportStatResultFields = {{
    {u"%MESPARAMLONG", u"C", 80, 0, 3712},
    {u"%MESPARAMSHORT", u"C", 80, 0, 3713},
    {u"%MESPARAMUNIT", u"C", 80, 0, 7090},
    {u"%MESPARAMCOUNT", u"N", 20, 0, 4843},
    {u"%MESPARAMMID", u"N", 20, 4, 6149},
    {u"%MESPARAMMAX", u"N", 20, 4, 6148},
    {u"%MESPARAMMIN", u"N", 20, 4, 6152},
    {u"%MESPARAMYEAR", u"C", 20, 0, 3724},
    {u"%MESPARAMMONTH", u"C", 20, 0, 6585},
    {u"%MESPARAMCOUNTNN", u"N", 20, 0, 3725},
    {u"%MESPARAMCOUNTNB", u"N", 20, 0, 3726},
    {u"%MESPARAMCOUNTUN", u"N", 20, 0, 3727},
    {u"%MESPARAMMEDIAN", u"N", 20, 4, 6150},
    {u"%MESPARAMSTDDEV", u"N", 20, 4, 3728},
    {u"%MESPARAMVARIANCE", u"N", 20, 4, 6164},
    {u"%MESPARAMSUM", u"N", 20, 4, 6695},
    {u"%MESPARAMFIRST", u"N", 20, 4, 7415},
    {u"%MESPARAMFIRSTDATE", u"D", 10, 0, 3529},
    {u"%MESPARAMLAST", u"N", 20, 4, 7416},
    {u"%MESPARAMLASTDATE", u"D", 10, 0, 3530},
    {u"%MESPARAMMINIMUMDATE", u"D", 10, 0, 3531},
    {u"%MESPARAMMAXIMUMDATE", u"D", 10, 0, 3532},
    {u"%MESPARAMCOUNTALL", u"N", 20, 0, 4844},
    {u"%MESPARAMWEIGHTEDAVERAGE", u"N", 20, 4, 4849},
}};

namespace {

// Special codes of measured values.
constexpr double kNotDetectable = -99;
// Values with this code are counted in rsf_CountNB and shown as a message text instead of a
// number.
constexpr double kNotDefinable = -88;

// Codes that a detection-limit factor never turns into a value.
bool IsSpecialCode(double v) { return v == 0 || v == -66 || v == -77 || v == -88 || v == -99 || v == -999; }

// Answers 0 for a date that cannot be encoded. WritePeriodRow reads a key of 0 as no period and
// then leaves year and month unwritten.
double EncodeDateOrZero(int year, int month, int day) {
  double d = 0;
  return Ext_Str::TryEncodeDate(year, month, day, d) ? d : 0;
}

int YearOf(double date) {
  int y, m, d;
  Ext_Str::DecodeDate(date, y, m, d);
  return y;
}

// Numbers of result rows: fixed-point with the field's decimals and the
// process's decimal separator.
String RealText(double value, int decimals) {
  return Ext_Str::FloatToLocalStrFixed(decimals, value, Ext_Str::DefaultLocaleSettings());
}

// Splits at the first colon, so "A:B:C" gives "A".
String PrefixBeforeColon(const String& name) {
  const size_t colon = name.find(u':');
  return colon == String::npos ? String() : name.substr(0, colon);
}

bool ListHasText(const std::vector<String>& list, const String& text) {
  return std::any_of(list.begin(), list.end(), [&](const String& s) { return SameText(s, text); });
}

}  // namespace

// ----------------------------------------------------------------------------- values

void TSortedDateTimeValues::Insert(const TValObj& value) {
  // Comparing with the last value is enough: as long as sorted_ is true, the last value has the
  // highest key. An equal key keeps the flag, and once the flag is false it stays so until the
  // next sort or Clear.
  if (!values_.empty() && value.DT < values_.back().DT) sorted_ = false;
  values_.push_back(value);
}

// Sorts on the first read after an insertion out of order, which changes the mutable members
// although the method is const. References and pointers into the result hold only until the next
// Insert or Clear.
const std::vector<TValObj>& TSortedDateTimeValues::Values() const {
  // Values of the same period keep the order in which they were collected
  // (the order of the data records).
  if (!sorted_) {
    std::stable_sort(values_.begin(), values_.end(), [](const TValObj& a, const TValObj& b) { return a.DT < b.DT; });
    sorted_ = true;
  }
  return values_;
}

// Maps every date of a period to the same day, so that equal keys mean the same result row. 17
// March 2021 14:30 becomes 1 March 2021 for monthly, 1 January 2021 for annually, 1 March of year
// 1 for MonthYear and 1 January of year 1 without periods.
double ReportStatPeriodKey(TMESTimePeriod period, double dateTime) {
  int y, m, d;
  Ext_Str::DecodeDate(dateTime, y, m, d);
  switch (period) {
    case repStat_monthly: return EncodeDateOrZero(y, m, 1);
    case repStat_annually: return EncodeDateOrZero(y, 1, 1);
    case repStat_MonthYear: return EncodeDateOrZero(1, m, 1);
    case repStat_none:
    default: return EncodeDateOrZero(1, 1, 1);
  }
}

// Adds up the trapezoids between neighbouring values and divides by the time covered. Values 2, 4,
// 10 on days 0, 1, 4 have scaled dates 0, 0.25, 1, so the result is 3 * 0.25 + 7 * 0.75 = 6, where
// the plain mean would be 5.33. Both vectors must have the same length and pair up by index.
bool ReportStatWeightedAverage(const std::vector<double>& values, const std::vector<double>& dates, double& result) {
  const size_t n = values.size();
  if (n == 0 || dates.size() != n) return false;
  // A single value covers no time span, so there is nothing to integrate.
  if (n == 1) {
    result = values[0];
    return std::isfinite(result);
  }
  std::vector<double> t = dates;
  const auto [minIt, maxIt] = std::minmax_element(t.begin(), t.end());
  const double tmin = *minIt, tmax = *maxIt;
  // With all dates equal the scaling would divide by zero. The dates then stay as they are and the
  // next test falls back to the mean.
  if (tmax > tmin)
    for (double& x : t) x = (x - tmin) / (tmax - tmin);
  // Equal first and last dates would make the final divisor zero. For two values at different
  // dates the trapezoid is the mean anyway.
  if (n == 2 || t.front() == t.back()) {
    double sum = 0;
    for (double v : values) sum += v;
    result = sum / double(n);
    return std::isfinite(result);
  }
  // A constant series answers exactly its value, without the rounding that the summed trapezoids
  // could bring in.
  if (std::all_of(values.begin(), values.end(), [&](double v) { return v == values[0]; })) {
    result = values[0];
    return std::isfinite(result);
  }
  double integral = 0;
  for (size_t i = 0; i + 1 < n; ++i) integral += (values[i] + values[i + 1]) / 2 * (t[i + 1] - t[i]);
  // The divisor is 1 when the first and last values also carry the earliest and latest dates.
  result = integral / (t[n - 1] - t[0]);
  return std::isfinite(result);
}

// ----------------------------------------------------------------------------- parameter

void TSClass_ReportStatParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyByte>(2);
  // With 0.5, a value of -0.2 counts as 0.1 once the factor is switched on (see AddMESVal).
  if (InitProperty<TS_PropertyReal>(3)) SetDetectionLimitFactor(0.5);
}

void TSClass_ReportStatParam::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ClearStatValues();
}

void TSClass_ReportStatParam::FreeRuntimeFields() {
  FValueColl.Clear();
  inherited::FreeRuntimeFields();
}

void TSClass_ReportStatParam::SetDefaults() {
  inherited::SetDefaults();
  ClearStatValues();
}

// Copies the binding together with all collected values, so a copy can write the same results
// without collecting again. A source of another class leaves these fields untouched.
void TSClass_ReportStatParam::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* p = dynamic_cast<const TSClass_ReportStatParam*>(source);
  if (!p) return;
  FldNrInSummTab = p->FldNrInSummTab;
  FldNrDate = p->FldNrDate;
  FldNrTime = p->FldNrTime;
  FldDisplayDecimals = p->FldDisplayDecimals;
  FldAllowNegative = p->FldAllowNegative;
  FldLong = p->FldLong;
  FldName = p->FldName;
  FldUnit = p->FldUnit;
  FValueColl = p->FValueColl;
}

// Without a parameter name a general message text is shown. With one, the enclosing layout element
// supplies the display name, and outside such an element the raw name is used.
String TSClass_ReportStatParam::GetUserClassName() const {
  const String name = ParameterName();
  if (name.empty()) return GetMessage(6157);
  if (const TSClass_GraphicElementar* element = ParentGraphicElementar(*this)) return element->GetParameterTVName(name);
  return name;
}

TS_Stavix* TSClass_ReportStatParam::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

String TSClass_ReportStatParam::DataTypePrefix() const { return PrefixBeforeColon(ParameterName()); }

// Callers must expect nullptr for a parameter that stands outside a statistics definition. They
// then calculate without periods and with the default blank-data treatment.
const TSClass_ReportStat* TSClass_ReportStatParam::Owner() const {
  return static_cast<const TSClass_ReportStat*>(GetParentClass(TSClass_ReportStat::StaticClassInfo()));
}

// Drops the field binding as well as the values, so BindToFields must run again before AddMESVal
// collects anything. The -1 also makes collecting and writing pass over a parameter whose field is
// not found afterwards.
void TSClass_ReportStatParam::ClearStatValues() {
  FldNrInSummTab = -1;
  FldNrDate = -1;
  FldNrTime = -1;
  FldDisplayDecimals = 2;
  FldAllowNegative = false;
  FldLong.clear();
  FldName.clear();
  FldUnit.clear();
  FValueColl.Clear();
}

// Looks up the full name but keeps only the part after the colon for display. For "A:B" the value
// comes from field "A:B", FldName becomes "B", and the sampling date and time are expected in
// "A:SMPDATE" and "A:SMPTIME", so parameters of one data type share their date fields.
void TSClass_ReportStatParam::BindToFields(const TSClass_FieldDefs& fields) {
  const String name = ParameterName();
  const int i = fields.FindFieldIndex(name);
  if (i < 0) return;
  const TSClass_FieldDef* fd = fields.Field(i);
  FldNrInSummTab = i;
  FldAllowNegative = fd->MesParamNegativeAllowed();
  FldDisplayDecimals = fields.GetDisplayDecimals(i);
  FldLong = fd->Field_Long();
  const String fieldName = fd->Field_Name();
  const size_t colon = fieldName.find(u':');
  FldName = colon == String::npos ? fieldName : fieldName.substr(colon + 1);
  FldUnit = fd->Field_Unit();
  const String prefix = DataTypePrefix() + u":";
  FldNrDate = fields.FindFieldIndex(prefix + u"SMPDATE");
  FldNrTime = fields.FindFieldIndex(prefix + u"SMPTIME");
}

double TSClass_ReportStatParam::RecordDateTime(const TSClass_Record& record) const {
  if (FldNrDate < 0) return 0;
  return record.GetValueTimeStamp(FldNrDate, FldNrTime);
}

// Classifies the record's value and files it under its period key. Zero and positive numbers are
// normal values; with FldAllowNegative set, negative ones are too. Otherwise a negative number is
// a code or a detection limit and stays out of the numeric statistics, unless the factor converts
// it.
void TSClass_ReportStatParam::AddMESVal(const TSClass_Record& record) {
  if (FldNrInSummTab < 0) return;
  TValObj v;
  const String text = record.GetValue(FldNrInSummTab);
  if (text.empty()) {
    // An empty field is stored as a non-normal 0, a combination that no number read from a record
    // can produce. AppendCalcResults and ValueText recognise blanks by it.
    v.Wert = 0;
    v.IsNormalValue = false;
  } else {
    v.Wert = record.GetValueReal(FldNrInSummTab);
    v.IsNormalValue = FldAllowNegative || v.Wert >= 0;
    // A negative number that is not a special code is a limit with its sign reversed. With a
    // factor of 0.5, -0.2 becomes 0.5 * -0.2 * -1 = 0.1 and then counts as measured, whereas -99
    // stays a code.
    if (!v.IsNormalValue && UseDetectionLimitFactor() && !IsSpecialCode(v.Wert)) {
      v.Wert = DetectionLimitFactor() * v.Wert * -1;
      v.IsNormalValue = true;
    }
  }
  // Without a date field the value is dated today at 00:00, so that it still gets a period key.
  v.OriDT = FldNrDate >= 0 ? RecordDateTime(record) : std::floor(Ext_Str::NowDateTime());
  const TSClass_ReportStat* owner = Owner();
  v.DT = ReportStatPeriodKey(owner ? owner->TimePeriod() : repStat_none, v.OriDT);
  FValueColl.Insert(v);
}

// Gives the text for the first and last value, which may be non-normal. The two codes become
// message texts, a blank stays empty, and a limit of -5 with two decimals reads "<5" followed by
// the decimal separator and "00".
String TSClass_ReportStatParam::ValueText(const TValObj& value) const {
  if (value.IsNormalValue) return RealText(value.Wert, FldDisplayDecimals);
  if (value.Wert == kNotDetectable) return GetMessage(6773);
  if (value.Wert == kNotDefinable) return GetMessage(6771);
  if (value.Wert == 0) return String();
  return Ext_Str::ReplaceChar(RealText(value.Wert, FldDisplayDecimals), u'-', u'<');
}

// Appends a row with everything that does not depend on the values: the object's own fields, the
// parameter's names and unit, and the zero counters. It serves both the periods with values and
// the parameter without any.
TSClass_Record& TSClass_ReportStatParam::AppendResultRow(TSClass_Table& resultTable, const TSClass_Table* sourceTable,
                                                         double x, int s,
                                                         const TSClass_Record* masterRecord) const {
  const TSClass_ReportStat* owner = Owner();
  const TSClass_ReportStatBlankDataOption* blank = owner ? owner->BlankDataOption() : nullptr;
  const TBlankDataType blankData = blank ? blank->BlankStatistikData() : repStat_NoBlankData;
  const TNoDataDisplayType zeroCounter = blank ? blank->ShowZeroCounter() : repStat_ShowEmpty;
  const TMESTimePeriod period = owner ? owner->TimePeriod() : repStat_none;

  TSClass_Record& row = *resultTable.AppendRecord();
  // When all objects are merged, a row does not stand for a single object, so no object fields are
  // copied into it.
  if (!(owner && owner->MergeAllMFrameObjects()) && masterRecord && sourceTable) {
    const TSClass_FieldDefs& sourceFields = *sourceTable->FieldDefs();
    const TSClass_FieldDefs& resultFields = *resultTable.FieldDefs();
    for (int i = 0; i < sourceFields.Count(); ++i) {
      // Fields are matched by name, because the result table may hold them in another order or
      // lack some. The values are read by the source table's index, so the master record must have
      // the field layout of the source table.
      const int j = resultFields.FindFieldIndex(sourceFields.Field(i)->Field_Name());
      if (j >= 0) row.SetValue(j, masterRecord->GetValue(i));
    }
  }
  // The rsf_ offsets count from the first statistic field and must stay in step with the order of
  // kReportStatResultFields, from which the columns are created.
  row.SetValue(s + rsf_ParamLong, FldLong);
  row.SetValue(s + rsf_ParamShort, FldName);
  row.SetValue(s + rsf_ParamUnit, FldUnit);
  // WritePeriodRow later overwrites three of these counters in any case, but rsf_Count only if the
  // period has normal values. This zero is therefore what remains visible for a period made up of
  // codes or blanks.
  if (zeroCounter == repStat_ShowZero)
    for (int f : {rsf_Count, rsf_CountNN, rsf_CountNB, rsf_CountUN}) row.SetValueInt(s + f, 0);
  if (x != 0 && blankData == repStat_InsertBlankData) {
    int y, m, d;
    Ext_Str::DecodeDate(x, y, m, d);
    row.SetValueInt(s + rsf_Year, y);
    if (period == repStat_monthly || period == repStat_MonthYear) row.SetValueInt(s + rsf_Month, m);
  }
  return row;
}

// Summarises one period. The list must not be empty, and its values must share one key, because
// the key of the first one labels the row.
void TSClass_ReportStatParam::WritePeriodRow(const std::vector<const TValObj*>& period, TSClass_Table& resultTable,
                                             const TSClass_Table* sourceTable, int s,
                                             const TSClass_Record* masterRecord) const {
  const TSClass_ReportStat* owner = Owner();
  const TMESTimePeriod timePeriod = owner ? owner->TimePeriod() : repStat_none;
  TSClass_Record& row = AppendResultRow(resultTable, sourceTable, 0, s, masterRecord);

  const double key = period.front()->DT;
  // Without periods the key is merely a common placeholder date, so year and month stay empty.
  if (key != 0 && timePeriod != repStat_none) {
    int y, m, d;
    Ext_Str::DecodeDate(key, y, m, d);
    // MonthYear joins the same month of all years, so no real year applies and 1 is written. The
    // month is padded to two digits, March as "03".
    row.SetValueInt(s + rsf_Year, timePeriod == repStat_MonthYear ? 1 : y);
    if (timePeriod == repStat_monthly || timePeriod == repStat_MonthYear)
      row.SetValue(s + rsf_Month, (m < 10 ? u"0" : u"") + IntToStr(m));
  }

  std::vector<double> values, dates;
  int nn = 0, nb = 0, un = 0;
  // Only normal values enter the numeric statistics, and the rest are just counted. The values 3,
  // -99, -88 and -5, with negatives not allowed and no factor, give one normal value, one each in
  // nn, nb and un, and 4 in rsf_CountAll. Blanks that reach this point count in un.
  for (const TValObj* v : period) {
    if (v->IsNormalValue) {
      values.push_back(v->Wert);
      dates.push_back(v->OriDT);
    } else if (v->Wert == kNotDetectable) {
      ++nn;
    } else if (v->Wert == kNotDefinable) {
      ++nb;
    } else {
      ++un;
    }
  }
  const int n = int(values.size());
  row.SetValueInt(s + rsf_CountNN, nn);
  row.SetValueInt(s + rsf_CountNB, nb);
  row.SetValueInt(s + rsf_CountUN, un);
  row.SetValueInt(s + rsf_CountAll, n + nn + nb + un);

  // Without a normal value the numeric fields stay unwritten, which also keeps the mean from
  // dividing by zero.
  if (n > 0) {
    const int dec = FldDisplayDecimals;
    // A result that overflowed to infinity or is not a number is replaced by the out-of-limit
    // text.
    auto writeReal = [&](int field, double value, bool ok) {
      row.SetValue(s + field, ok && std::isfinite(value) ? RealText(value, dec) : String(kReportStatOutOfLimit));
    };
    row.SetValueInt(s + rsf_Count, n);
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / double(n);
    writeReal(rsf_Mean, mean, true);
    // The position is needed as well as the value, because dates runs parallel to values. Among
    // equal extremes the first one collected supplies the date.
    const size_t maxAt = size_t(std::max_element(values.begin(), values.end()) - values.begin());
    const size_t minAt = size_t(std::min_element(values.begin(), values.end()) - values.begin());
    writeReal(rsf_Max, values[maxAt], true);
    row.SetValueDate(s + rsf_MaxDate, dates[maxAt]);
    writeReal(rsf_Min, values[minAt], true);
    row.SetValueDate(s + rsf_MinDate, dates[minAt]);
    // This is the sample variance with divisor n - 1. The values 2, 4, 9 have mean 5 and squares 9
    // + 1 + 16 = 26, so the variance is 13 and the standard deviation about 3.61.
    if (n > 1) {
      double squares = 0;
      for (double v : values) squares += (v - mean) * (v - mean);
      const double variance = squares / double(n - 1);
      const bool ok = std::isfinite(variance);
      writeReal(rsf_Variance, variance, ok);
      writeReal(rsf_StdDev, ok ? std::sqrt(variance) : 0, ok);
    } else {
      // With one value the divisor n - 1 would be zero, so the spread is marked as not computable.
      row.SetValue(s + rsf_Variance, kReportStatOutOfLimit);
      row.SetValue(s + rsf_StdDev, kReportStatOutOfLimit);
    }
    // Sorts a copy, because values must keep its pairing with dates for the weighted average
    // below. An even count takes the middle of the two central values: 1, 3, 8, 10 give (3 + 8) /
    // 2 = 5.5.
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const double median = n % 2 == 1 ? sorted[size_t(n / 2)] : (sorted[size_t(n / 2 - 1)] + sorted[size_t(n / 2)]) / 2;
    writeReal(rsf_Median, median, true);
    writeReal(rsf_Sum, sum, std::isfinite(sum));
    double weighted = 0;
    const bool weightedOk = ReportStatWeightedAverage(values, dates, weighted);
    writeReal(rsf_WeightedAverage, weighted, weightedOk);
  }

  // First and last are taken from the whole period, codes and limits included, and not from the
  // normal values alone. They follow the order of collection, so without periods they belong to
  // the first and last record kept, whatever their dates.
  const TValObj& first = *period.front();
  const TValObj& last = *period.back();
  row.SetValue(s + rsf_First, ValueText(first));
  row.SetValueDate(s + rsf_FirstDate, first.OriDT);
  row.SetValue(s + rsf_Last, ValueText(last));
  row.SetValueDate(s + rsf_LastDate, last.OriDT);
}

// Filters the collected values and cuts them into runs of equal period key, each of which becomes
// a row. firstDate is the earliest date of the collected records, and firstStatField is the index
// that PrepareStatisticFields answered.
void TSClass_ReportStatParam::AppendCalcResults(TSClass_Table& resultTable, const TSClass_Table* sourceTable,
                                                double firstDate, int firstStatField,
                                                const TSClass_Record* masterRecord) const {
  const TSClass_ReportStat* owner = Owner();
  const TSClass_ReportStatBlankDataOption* blank = owner ? owner->BlankDataOption() : nullptr;
  const TBlankDataType blankData = blank ? blank->BlankStatistikData() : repStat_NoBlankData;
  const TNoDataDisplayType zeroCounter = blank ? blank->ShowZeroCounter() : repStat_ShowEmpty;
  const TMESTimePeriod timePeriod = owner ? owner->TimePeriod() : repStat_none;

  // A bound parameter that collected nothing still gets a row with its names, unless the options
  // suppress it.
  if (FValueColl.Count() == 0) {
    if (zeroCounter != repStat_DontShow && blankData == repStat_NoBlankData)
      AppendResultRow(resultTable, sourceTable, firstDate, firstStatField, masterRecord);
    return;
  }
  const int firstYear = YearOf(firstDate);
  // Holds pointers into the collection instead of copies. They stay valid because nothing is
  // inserted while results are written.
  std::vector<const TValObj*> kept;
  kept.reserve(FValueColl.Values().size());
  for (const TValObj& v : FValueColl.Values()) {
    // Monthly results cover a single year, that of firstDate. If the earliest record is from 2020,
    // values from 2021 are left out.
    if (timePeriod == repStat_monthly && YearOf(v.DT) != firstYear) continue;
    // Drops blanks only. A measured 0 is a normal value and stays, and so do the codes and limits.
    if (blankData == repStat_NoBlankData && !v.IsNormalValue && v.Wert == 0) continue;
    kept.push_back(&v);
  }
  std::vector<const TValObj*> period;
  double previousKey = 0;
  // The values arrive in ascending key order, so a higher key means that the previous period is
  // complete. Keys of January, January, March write a row of two values when March appears.
  for (const TValObj* v : kept) {
    if (!period.empty() && v->DT > previousKey) {
      WritePeriodRow(period, resultTable, sourceTable, firstStatField, masterRecord);
      period.clear();
    }
    period.push_back(v);
    previousKey = v->DT;
  }
  // The last period has no successor to trigger its row, so it is written after the loop.
  if (!period.empty()) WritePeriodRow(period, resultTable, sourceTable, firstStatField, masterRecord);
}

// ----------------------------------------------------------------------------- parameter lists

void TSClass_ReportStatParams::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ReportStatParam>();
}

void TSClass_ReportStatParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ReportStatParam::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.PropsMsg = 203;
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

String TSClass_ReportStatParams::GetUserClassName() const { return GetMessage(3700); }

// Also answers nullptr for an item of another class, so loops over the list test each pointer.
TSClass_ReportStatParam* TSClass_ReportStatParams::Param(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item && item->Is<TSClass_ReportStatParam>() ? static_cast<TSClass_ReportStatParam*>(item) : nullptr;
}

TSClass_ReportStatParam* TSClass_ReportStatParams::AddParam(const String& parameterName) {
  auto* p = static_cast<TSClass_ReportStatParam*>(AddClassToCollection(TSClass_ReportStatParam::StaticClassInfo()));
  p->SetParameterName(parameterName);
  return p;
}

void TSClass_ReportStatAutoParams::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ReportStatParams>(1, 0);
}

// Rebuilds the automatic list from the measurement program. The old entries go first, so any early
// return leaves an empty list and not the parameters of a previous program.
void TSClass_ReportStatAutoParams::InitParameterSet() {
  TSClass_ReportStatParams* params = Params();
  if (!params) return;
  params->FreeAll();
  const auto* owner = static_cast<const TSClass_ReportStat*>(GetParentClass(TSClass_ReportStat::StaticClassInfo()));
  if (!owner || owner->ParameterSourceType() != pms_Auto || owner->DatType().empty()) return;
  const TSClass_GraphicElementar* element = ParentGraphicElementar(*this);
  if (!element) return;
  std::vector<String> names;
  element->GetParamsFromMesProg(owner->DatType(), owner->ParameterSource(), names, false);
  // The data type is put in front so that the names have the "type:field" form that BindToFields
  // and DataTypePrefix split again.
  for (const String& name : names) params->AddParam(owner->DatType() + u":" + name);
}

void TSClass_ReportStatBlankDataOption::InitProperties() {
  inherited::InitProperties();
  // These two defaults match what a parameter assumes when it finds no blank-data option at all.
  if (InitProperty<TS_PropertyByte>(1)) SetBlankStatistikData(repStat_NoBlankData);
  if (InitProperty<TS_PropertyByte>(2)) SetShowZeroCounter(repStat_ShowEmpty);
}

String TSClass_ReportStatBlankDataOption::GetUserClassName() const { return GetMessage(3970); }

// ----------------------------------------------------------------------------- statistics settings

void TSClass_ReportStat::InitProperties() {
  inherited::InitProperties();
  // A definition stored before the parameter source existed chose its parameters by hand.
  const bool storedWithoutSourceType = LoaderHasClass(1) && !LoaderHasClass(5);
  // The numbers must agree with those used by the getters and setters in the header.
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetTimePeriod(repStat_none);
  InitStavixClass<TSClass_ReportStatParams>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetMergeMethod(repStat_NoMerge);
  if (InitProperty<TS_PropertyByte>(5)) SetParameterSourceType(storedWithoutSourceType ? pms_Manuell : pms_Auto);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyString>(7);
  InitStavixClass<TSClass_ReportStatAutoParams>(8);
  InitStavixClass<TSClass_ReportStatBlankDataOption>(9);
}

void TSClass_ReportStat::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FMinDateTime = 0;
  FMaxDateTime = 0;
}

// The date range is copied, but the cancel callback is not, so a copy needs its own SetCancel to
// be cancellable.
void TSClass_ReportStat::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* s = dynamic_cast<const TSClass_ReportStat*>(source)) {
    FMinDateTime = s->FMinDateTime;
    FMaxDateTime = s->FMaxDateTime;
  }
}

String TSClass_ReportStat::GetUserClassName() const { return GetMessage(6687); }

TS_Stavix* TSClass_ReportStat::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }

// A report that runs its statistics over a query uses the manual list whatever the stored source
// type says.
bool TSClass_ReportStat::UsesManualParams() const {
  if (ParameterSourceType() == pms_Manuell) return true;
  const auto* report = static_cast<const TSClass_Report*>(GetParentClass(TSClass_Report::StaticClassInfo()));
  const TSClass_ReportDataSource* ds = report ? report->ReportDataSource() : nullptr;
  return ds && ds->IsReportBaseAndQueryStatistic();
}

// All steps of the calculation fetch their list here, which keeps them working on the same
// parameters.
TSClass_ReportStatParams* TSClass_ReportStat::Params() const {
  if (UsesManualParams()) return ManuellParams();
  const TSClass_ReportStatAutoParams* autoParams = AutoParams();
  return autoParams ? autoParams->Params() : nullptr;
}

// Refilling replaces the parameter objects and with them their bindings and values, so this
// belongs before PrepareStatParams.
void TSClass_ReportStat::CheckAutoParams() {
  if (UsesManualParams()) return;
  if (TSClass_ReportStatAutoParams* autoParams = AutoParams()) autoParams->InitParameterSet();
}

void TSClass_ReportStat::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

std::vector<TS_Stavix*> TSClass_ReportStat::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  if (UsesManualParams() && ManuellParams()) nodes.push_back(ManuellParams());
  if (BlankDataOption()) nodes.push_back(BlankDataOption());
  return nodes;
}

// Appends to what the list already holds and skips types found there, so one list can be passed to
// several callers. Parameters without a colon add nothing.
void TSClass_ReportStat::AddUsedDataTypes(std::vector<String>& list) const {
  const TSClass_ReportStatParams* params = Params();
  if (!params) return;
  for (int i = 0; i < params->ParamCount(); ++i) {
    const TSClass_ReportStatParam* p = params->Param(i);
    if (!p) continue;
    const String dataType = p->DataTypePrefix();
    if (!dataType.empty() && !ListHasText(list, dataType)) list.push_back(dataType);
  }
}

void TSClass_ReportStat::AddQueryFieldNames(std::vector<String>& list) const {
  const TSClass_ReportStatParams* params = Params();
  if (!params) return;
  for (int i = 0; i < params->ParamCount(); ++i) {
    const TSClass_ReportStatParam* p = params->Param(i);
    if (!p) continue;
    // Query fields separate table and field by a dot, so "A:B" is listed as "A.B".
    const String name = Ext_Str::ReplaceChar(p->ParameterName(), u':', u'.');
    if (!ListHasText(list, name)) list.push_back(name);
  }
}

// Both outputs are filled even when the answer is false, which only says that automatic parameters
// are not selected.
bool TSClass_ReportStat::GetMesProgram(String& dataType, String& programName) const {
  dataType = DatType();
  programName = ParameterSource();
  return ParameterSourceType() == pms_Auto;
}

// Stores the names only. The automatic list keeps its old entries until CheckAutoParams runs, and
// the source type is not changed.
bool TSClass_ReportStat::SetMesProgram(const String& dataType, const String& programName) {
  SetDatType(dataType);
  SetParameterSource(programName);
  return true;
}

void TSClass_ReportStat::BuildReportStatParameters(TSClass_StavixTree& tree) const {
  TSClass_StavixTreeNode* group = tree.AddNameDescriptorNode(nullptr, uint16_t(3722), nullptr, 133, u"CALCPARS");
  // The long names are fetched first because the order depends on the displayed text and not on
  // the table order.
  std::vector<std::pair<String, String>> nodes;
  for (const TReportStatResultField& f : kReportStatResultFields) nodes.emplace_back(GetMessage(f.LongNameMsg), f.Name);
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  for (const auto& [longName, macro] : nodes) tree.AddNameDescriptorNode(group, longName, nullptr, 46, macro);
}

bool TSClass_ReportStat::HasParams() const {
  const TSClass_ReportStatParams* params = Params();
  return params && params->ParamCount() > 0;
}

// Fields already in the table stay in front. With 3 of them and two data types, four date and time
// fields follow and the answer is 7, the index to pass to WriteResults as firstStatColumn.
int TSClass_ReportStat::PrepareStatisticFields(TSClass_Table& resultTable) {
  std::vector<String> dataTypes;
  AddUsedDataTypes(dataTypes);
  TSClass_FieldDefs& fields = *resultTable.FieldDefs();
  for (const String& d : dataTypes) {
    fields.AddField(d + u":SMPDATE", u"D", 10, 0);
    fields.AddField(d + u":SMPTIME", u"C", 5, 0);
  }
  const int first = fields.Count();
  AppendCalculatedFields(fields);
  return first;
}

void TSClass_ReportStat::ClearParameterRunTimeValues() {
  TSClass_ReportStatParams* params = Params();
  if (!params) return;
  for (int i = 0; i < params->ParamCount(); ++i)
    if (TSClass_ReportStatParam* p = params->Param(i)) p->ClearStatValues();
}

void TSClass_ReportStat::PrepareStatParams(const TSClass_FieldDefs& sourceFields) {
  TSClass_ReportStatParams* params = Params();
  if (!params) return;
  for (int i = 0; i < params->ParamCount(); ++i)
    if (TSClass_ReportStatParam* p = params->Param(i)) p->BindToFields(sourceFields);
}

// A firstDate of 0 means that no date has been seen yet. Dates 100, 90, 120 move the first date
// from 100 to 90 and the last from 100 to 120.
void TSClass_ReportStat::CalcMinMaxDate(const TSClass_ReportStatParam& param, const TSClass_Record& record,
                                        double& firstDate, double& lastDate) {
  const double t = param.RecordDateTime(record);
  if (firstDate == 0) firstDate = t;
  if (t < firstDate) firstDate = t;
  if (t > lastDate) lastDate = t;
}

// Each call restarts the date range, whereas the collected values add up over several calls until
// ClearParameterRunTimeValues.
void TSClass_ReportStat::AppendValuesFromTable(const TSClass_Table& source) {
  FMinDateTime = 0;
  FMaxDateTime = 0;
  TSClass_ReportStatParams* params = Params();
  if (!params) return;
  // The parameters with a bound field are picked once, so the record loop need not test the whole
  // list for each record.
  std::vector<TSClass_ReportStatParam*> bound;
  for (int i = 0; i < params->ParamCount(); ++i)
    if (TSClass_ReportStatParam* p = params->Param(i); p && p->FldNrInSummTab != -1) bound.push_back(p);
  if (bound.empty()) return;
  for (int r = 0; r < source.RecordCount(); ++r) {
    if (FCancel && FCancel()) return;
    const TSClass_Record& record = *source.GetRecord(r);
    for (TSClass_ReportStatParam* p : bound) {
      p->AddMESVal(record);
      CalcMinMaxDate(*p, record, FMinDateTime, FMaxDateTime);
    }
  }
}

// Follows the table order, which makes the first added field plus an rsf_ offset the right column.
void TSClass_ReportStat::AppendCalculatedFields(TSClass_FieldDefs& resultFields) {
  for (const TReportStatResultField& f : kReportStatResultFields)
    resultFields.AddField(f.Name, f.Type, f.Width, f.Decimals, GetMessage(f.LongNameMsg));
}

// A parameter without a bound field gets no row at all, not even an empty one. After a cancel the
// rows already written remain in the table.
void TSClass_ReportStat::WriteResults(TSClass_Table& resultTable, const TSClass_Table& source, int firstStatColumn,
                                      const TSClass_Record* masterRecord) {
  const TSClass_ReportStatParams* params = Params();
  if (!params) return;
  for (int i = 0; i < params->ParamCount(); ++i) {
    if (FCancel && FCancel()) return;
    const TSClass_ReportStatParam* p = params->Param(i);
    if (p && p->FldNrInSummTab != -1) p->AppendCalcResults(resultTable, &source, FMinDateTime, firstStatColumn, masterRecord);
  }
}

void AddReportStatClasses() {
  // The flag makes repeated calls harmless and lets concurrent first calls wait until the
  // registration is complete.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_ReportStatParam::StaticClassInfo());
    AddImplementedClass(TSClass_ReportStatParams::StaticClassInfo());
    AddImplementedClass(TSClass_ReportStatAutoParams::StaticClassInfo());
    AddImplementedClass(TSClass_ReportStatBlankDataOption::StaticClassInfo());
    AddImplementedClass(TSClass_ReportStat::StaticClassInfo());
  });
}

}  // namespace stavix
