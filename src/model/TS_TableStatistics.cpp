// Statistics over the values of one table field: the summary statistics,
// the statistic macros of texts, report cells and chart labels, statistics
// per time period, series statistics, percentiles, normalisation and the
// selection of records by measurement frequency.
#include <algorithm>
#include <cmath>

#include "core/TS_Collections.h"
#include "model/TS_Table.h"

namespace stavix {

namespace {

double EncodeDate(int y, int m, int d) {
  double r = 0;
  Ext_Str::TryEncodeDate(y, m, d, r);
  return r;
}

// The period key of a date-time for the time ranges 0 to 5.
double PeriodKey(int timeRange, bool middle, int startMonth, double dt) {
  int y, m, d, h, n, s, ms;
  Ext_Str::DecodeDate(dt, y, m, d);
  Ext_Str::DecodeTime(dt, h, n, s, ms);
  const double day = std::floor(dt);
  switch (timeRange) {
    case 0: return day + (h * 60.0 + n) / 1440.0 + (middle ? 30.0 / 86400.0 : 0);
    case 1: return day + h / 24.0 + (middle ? 30.0 / 1440.0 : 0);
    case 2: return day + (middle ? 0.5 : 0);
    case 3: return EncodeDate(y, m, middle ? 15 : 1);
    case 4:
      if (startMonth > 0) {
        Ext_Str::YearMonthFromStartMonth(startMonth, dt, y, m);
        return EncodeDate(y, 1, 1);
      }
      return EncodeDate(y, middle ? 7 : 1, 1);
    case 5:
      if (startMonth > 0) {
        Ext_Str::YearMonthFromStartMonth(startMonth, dt, y, m);
        return EncodeDate(y, m < 7 ? 1 : 7, 1);
      }
      if (middle) return EncodeDate(y, m < 7 ? 4 : 10, 1);
      return EncodeDate(y, m < 7 ? 1 : 7, 1);
    default: return 0;
  }
}

}  // namespace

void TSClass_Table::CalculateFieldStatistic(int fieldIndex, bool allowNegativeValue, TSummaryStatisticResults& st,
                                            const TSClass_Record* excludeRecord) const {
  double runMin = 1e27, runMax = -1e27;
  TSD_ValueArray values;
  for (int i = 0; i < RecordCount(); ++i) {
    const TSClass_Record* r = GetRecord(i);
    if (r == excludeRecord) continue;
    bool ok;
    double v = r->GetValueReal(fieldIndex, ok);
    if (r->GetValueEmpty(fieldIndex) || !ok) continue;
    if (v < 0 && !allowNegativeValue) {
      if (Ext_Str::IsMissingValueCode(r->GetValue(fieldIndex))) continue;
      v = std::fabs(v);
    }
    const double t = r->GetValueTimeStamp(4, 5);
    if (t != 0) {
      if (t < st.FirstValueDate) {
        st.FirstValueDate = t;
        st.FirstValue = v;
      }
      if (t > st.LastValueDate) {
        st.LastValueDate = t;
        st.LastValue = v;
      }
      if (v < runMin) {
        runMin = v;
        st.MinValueDate = t;
      }
      if (v > runMax) {
        runMax = v;
        st.MaxValueDate = t;
      }
    }
    values.push_back(v);
  }
  Ext_math::CalcValueStatistics(values, st);
}

double TSClass_Table::CalculatePercentil(int fieldIndex, double percent) const {
  TStavixRealCollection values;
  for (int i = 0; i < RecordCount(); ++i) {
    bool ok;
    double v = GetRecord(i)->GetValueReal(fieldIndex, ok);
    if (ok && !GetRecord(i)->GetValueEmpty(fieldIndex)) values.Add(v);
  }
  return values.Count() < 2 ? 0 : values.Percentile(percent);
}

String TSClass_Table::CalculateStatisticMacro(const TSClass_FieldDef& fd, int fieldIndex, const String& statisticName,
                                              const String& optionalFormat, const TSClass_Record* excludeRecord,
                                              const Ext_Str::TLocaleSettings& ls) const {
  const String name = Ext_Str::UpperCaseLocale(statisticName);
  auto number = [&](double v) {
    String s = fd.GetRealFormatEString(v, ls);
    return optionalFormat.empty() ? s : Ext_Str::ApplyNumberFormat(s, optionalFormat, v, ls);
  };
  auto date = [&](double d) {
    return Ext_Str::FormatDateTime(optionalFormat.empty() ? StringView(ls.ShortDateFormat) : StringView(optionalFormat),
                                   d, ls);
  };
  if (name.rfind(u"PERCENTIL", 0) == 0) {
    int32_t p;
    if (RecordCount() == 0 || !Ext_Str::TryTextToInt(optionalFormat, p) || p <= 0 || p >= 100) return String();
    return number(CalculatePercentil(fieldIndex, p));
  }
  const TStavixFieldType type = fd.FieldTypeType();
  if (fd.FieldTypeNumeric()) {
    TSummaryStatisticResults st;
    CalculateFieldStatistic(fieldIndex, fd.MesParamNegativeAllowed(), st, excludeRecord);
    if (name == u"COUNT") return SDO_IntText(st.Res_Count);
    if (st.Res_Count == 0) return String();
    struct {
      const char16_t* Name;
      double Value;
    } const numbers[] = {{u"MIN", st.Res_Min},         {u"MAX", st.Res_Max},
                         {u"MEAN", st.Res_Mean},       {u"SUM", st.Res_Sum},
                         {u"STDDEV", st.Res_StdDev},   {u"VARIANCE", st.Res_Variance},
                         {u"VARIANCECOEFF", st.Res_VarianceCoefficient},
                         {u"FIRST", st.FirstValue},    {u"LAST", st.LastValue}};
    for (const auto& n : numbers)
      if (name == n.Name) return number(n.Value);
    if (name == u"FIRSTDATE") return date(st.FirstValueDate);
    if (name == u"LASTDATE") return date(st.LastValueDate);
    if (name == u"MINDATE") return date(st.MinValueDate);
    if (name == u"MAXDATE") return date(st.MaxValueDate);
    return String();
  }
  if ((type != TStavixFieldType::stavft_Date && type != TStavixFieldType::stavft_Text) || RecordCount() == 0 ||
      (name != u"FIRST" && name != u"LAST"))
    return String();
  const TSClass_Record* r = GetRecord(name == u"FIRST" ? 0 : RecordCount() - 1);
  if (type == TStavixFieldType::stavft_Text) return r->GetValue(fieldIndex);
  double d = r->GetValueDate(fieldIndex);
  return d == 0 ? String() : date(d);
}

void TSClass_Table::CalculateTimeStatistic(TStatisticMethods methods, int timeRange, bool timeRangePos,
                                           int startMonth, TSClass_Table& resultTable, int dateField, int valueField,
                                           int resultFieldMean, int resultFieldSum, int resultFieldMin,
                                           int resultFieldMinDate, int resultFieldMax,
                                           int resultFieldMaxDate) const {
  std::vector<const TSClass_Record*> group;
  double groupKey = 0;
  auto close = [&]() {
    if (group.empty()) return;
    TSClass_Record* out = resultTable.AddRecord(*group.front());
    out->SetValue(dateField, Ext_Str::FloatToDotStrFixed(8, groupKey));
    std::vector<std::pair<double, const TSClass_Record*>> values;
    for (const TSClass_Record* r : group) {
      bool ok;
      double v = r->GetValueReal(valueField, ok);
      if (ok && !r->GetValueEmpty(valueField)) values.emplace_back(v, r);
    }
    if (!values.empty()) {
      double sum = 0;
      for (auto& v : values) sum += v.first;
      if (methods & StatisticMethod(tsm_Mean))
        out->SetValue(resultFieldMean, Ext_Str::FloatToDotStrFixed(8, sum / double(values.size())));
      if (methods & StatisticMethod(tsm_Sum)) out->SetValue(resultFieldSum, Ext_Str::FloatToDotStrFixed(8, sum));
      auto extreme = [&](bool minimum, int valueOut, int dateOut) {
        auto it = std::min_element(values.begin(), values.end(), [&](const auto& a, const auto& b) {
          return minimum ? a.first < b.first : a.first > b.first;
        });
        out->SetValue(valueOut, it->second->GetValue(valueField));
        if (dateOut == -1) return;
        long n = std::count_if(values.begin(), values.end(), [&](const auto& v) { return v.first == it->first; });
        out->SetValue(dateOut, n >= 2 ? SDO_IntText(n) + u" x" : it->second->GetValue(dateField));
      };
      if (methods & StatisticMethod(tsm_Min)) extreme(true, resultFieldMin, resultFieldMinDate);
      if (methods & StatisticMethod(tsm_Max)) extreme(false, resultFieldMax, resultFieldMaxDate);
    }
    group.clear();
  };
  for (int i = 0; i < RecordCount(); ++i) {
    const TSClass_Record* r = GetRecord(i);
    const double dt = r->GetValueReal(dateField);
    if (timeRange <= 5) {
      double key = PeriodKey(timeRange, timeRangePos, startMonth, dt);
      if (key > groupKey) {
        close();
        groupKey = key;
      }
      group.push_back(r);
      continue;
    }
    int y, m, d;
    Ext_Str::DecodeDate(dt, y, m, d);
    bool take = timeRange == 8;
    if (timeRange == 6) take = m == startMonth;
    if (timeRange == 7) {
      Ext_Str::YearMonthFromStartMonth(startMonth, dt, y, m);
      take = m < 7;
    }
    if (take) group.push_back(r);
  }
  close();
}

void TSClass_Table::CalculateParameterStatistic(int timeXFieldIndex, int statisticFieldIndex,
                                                TSummaryStatisticResults& st, double& globalTimeXMin,
                                                double& globalTimeXMax) const {
  st.ResetValues();
  if (RecordCount() == 0) return;
  st.SerieMinX = GetRecord(0)->GetValueReal(timeXFieldIndex);
  st.SerieMaxX = GetRecord(RecordCount() - 1)->GetValueReal(timeXFieldIndex);
  globalTimeXMin = std::min(globalTimeXMin, st.SerieMinX);
  globalTimeXMax = std::max(globalTimeXMax, st.SerieMaxX);
  TSD_ValueArray values;
  for (int i = 0; i < RecordCount(); ++i) {
    values.push_back(GetRecord(i)->GetValueReal(statisticFieldIndex));
    st.WeightedAvarageX.push_back(GetRecord(i)->GetValueReal(timeXFieldIndex));
  }
  Ext_math::CalcValueStatistics(values, st);
}

int TSClass_Table::CalculateRangeStatistic(int timeXFieldIndex, int statisticFieldIndex, TSummaryStatisticResults& st,
                                           bool useNormValues) const {
  st.ResetValues();
  TSD_ValueArray values;
  for (int i = 0; i < RecordCount(); ++i) {
    double x = GetRecord(i)->GetValueReal(timeXFieldIndex);
    if (useNormValues && (x < 0 || x > 1)) continue;
    values.push_back(GetRecord(i)->GetValueReal(statisticFieldIndex));
    st.WeightedAvarageX.push_back(x);
  }
  if (values.empty()) return 0;
  Ext_math::CalcValueStatistics(values, st);
  return int(values.size());
}

void TSClass_Table::Normiere(int aColumnIndex, double& aUsedScale, double& aMinVal) {
  if (RecordCount() < 2) return;
  TSummaryStatisticResults st;
  CalculateFieldStatistic(aColumnIndex, true, st, nullptr);
  aMinVal = st.Res_Min;
  aUsedScale = st.Res_Max - st.Res_Min;
  if (st.Res_Max == st.Res_Min) return;
  for (int i = 0; i < RecordCount(); ++i) {
    TSClass_Record* r = GetRecord(i);
    r->SetValueReal(aColumnIndex, (r->GetValueReal(aColumnIndex) - aMinVal) / aUsedScale);
  }
}

void TSClass_Table::Normiere(int aColumnIndex) {
  double scale = 0, minimum = 0;
  Normiere(aColumnIndex, scale, minimum);
}

void TSClass_Table::SelectByMesFrequency(int dateField, bool greaterEqual, double startValue, bool lessEqual,
                                         double stopValue) {
  const int n = RecordCount();
  std::vector<bool> inRange(size_t(std::max(n, 1)), false), keep(size_t(std::max(n, 1)), false),
      mark(size_t(std::max(n, 1)), false);
  for (int i = 0; i + 1 < n; ++i) {
    double d = GetRecord(i + 1)->GetValueReal(dateField) - GetRecord(i)->GetValueReal(dateField);
    inRange[size_t(i)] = (greaterEqual ? d >= startValue : d > startValue) && (lessEqual ? d <= stopValue : d < stopValue);
  }
  for (int i = 0; i + 1 < n; ++i) {
    if (!inRange[size_t(i)]) continue;
    keep[size_t(i)] = true;
    if (!inRange[size_t(i + 1)]) keep[size_t(i + 1)] = mark[size_t(i + 1)] = true;
  }
  for (int i = n - 1; i >= 0; --i) {
    if (!keep[size_t(i)])
      DeleteRecord(i);
    else if (mark[size_t(i)])
      GetRecord(i)->SetValue(4, u"1");
  }
}

}  // namespace stavix
