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

// The result starts at 0, so that a date which cannot be encoded and sets nothing gives the key 0.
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
  // Before 30.12.1899 the day counts down while the time of day still
  // counts forward: the time is taken away from the negative day.
  const double day = std::trunc(dt);
  // For -1.25 the day is -1 and the time 0.25, and -1 - 0.25 gives -1.25 again. The second test
  // covers values between -1 and 0, whose whole day is 0 although they are negative.
  auto at = [&](double time) { return day < 0 || (day == 0 && dt < 0) ? day - time : day + time; };
  switch (timeRange) {
    // Keys by minute: 10:17 gives 617 / 1440 of a day. With middle set, the key moves half a
    // period on, here 30 seconds.
    case 0: return at((h * 60.0 + n) / 1440.0 + (middle ? 30.0 / 86400.0 : 0));
    case 1: return at(h / 24.0 + (middle ? 30.0 / 1440.0 : 0));
    case 2: return at(middle ? 0.5 : 0);
    case 3: return EncodeDate(y, m, middle ? 15 : 1);
    case 4:
      // With a start month the year is counted from that month. The key is then the first of
      // January of the counted year, and middle has no effect.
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
      // The middle of a half-year is the first of April or of October.
      if (middle) return EncodeDate(y, m < 7 ? 4 : 10, 1);
      return EncodeDate(y, m < 7 ? 1 : 7, 1);
    default: return 0;
  }
}

}  // namespace

// Feeds the numeric values of one field to the summary statistics and notes the sample dates of
// the first, last, smallest and largest value. The date comparisons start from what st already
// holds, so pass freshly initialised results.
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
    // Where negative values are not allowed, a missing-value code drops out and another negative
    // number counts by its magnitude: -5 enters as 5.
    if (v < 0 && !allowNegativeValue) {
      if (Ext_Str::IsMissingValueCode(r->GetValue(fieldIndex))) continue;
      v = std::fabs(v);
    }
    // Columns 4 and 5 are read as sample date and time. A record without a time stamp still counts
    // in the statistics but cannot supply a date, so the minimum and maximum dates belong to the
    // extremes among the dated values. With equal extremes the first record keeps the date.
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

// Takes negative values as they are, unlike CalculateFieldStatistic with negatives disallowed.
// Fewer than two usable values give 0.
double TSClass_Table::CalculatePercentil(int fieldIndex, double percent) const {
  TStavixRealCollection values;
  for (int i = 0; i < RecordCount(); ++i) {
    bool ok;
    double v = GetRecord(i)->GetValueReal(fieldIndex, ok);
    if (ok && !GetRecord(i)->GetValueEmpty(fieldIndex)) values.Add(v);
  }
  return values.Count() < 2 ? 0 : values.Percentile(percent);
}

// Returns the text for a statistic macro. The name is compared in upper case; an unknown name, or
// one that does not suit the field type, gives an empty text.
String TSClass_Table::CalculateStatisticMacro(const TSClass_FieldDef& fd, int fieldIndex, const String& statisticName,
                                              const String& optionalFormat, const TSClass_Record* excludeRecord,
                                              const Ext_Str::TLocaleSettings& ls) const {
  const String name = Ext_Str::UpperCaseLocale(statisticName);
  // The field's own number format is applied first, and optionalFormat then works on that text and
  // the raw value.
  auto number = [&](double v) {
    String s = fd.GetRealFormatEString(v, ls);
    return optionalFormat.empty() ? s : Ext_Str::ApplyNumberFormat(s, optionalFormat, v, ls);
  };
  auto date = [&](double d) {
    return Ext_Str::FormatDateTime(optionalFormat.empty() ? StringView(ls.ShortDateFormat) : StringView(optionalFormat),
                                   d, ls);
  };
  // Matches by the start of the name and comes before the type test. The percentage is taken from
  // optionalFormat and must be a whole number from 1 to 99.
  if (name.rfind(u"PERCENTIL", 0) == 0) {
    int32_t p;
    if (RecordCount() == 0 || !Ext_Str::TryTextToInt(optionalFormat, p) || p <= 0 || p >= 100) return String();
    return number(CalculatePercentil(fieldIndex, p));
  }
  const TStavixFieldType type = fd.FieldTypeType();
  if (fd.FieldTypeNumeric()) {
    TSummaryStatisticResults st;
    CalculateFieldStatistic(fieldIndex, fd.MesParamNegativeAllowed(), st, excludeRecord);
    // COUNT is answered before the test for no values, so a field without values shows 0 here and
    // an empty text for the other statistics.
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
  // For date and text fields FIRST and LAST go by the order of the table, while numeric fields
  // take the values with the earliest and latest sample time.
  if ((type != TStavixFieldType::stavft_Date && type != TStavixFieldType::stavft_Text) || RecordCount() == 0 ||
      (name != u"FIRST" && name != u"LAST"))
    return String();
  const TSClass_Record* r = GetRecord(name == u"FIRST" ? 0 : RecordCount() - 1);
  if (type == TStavixFieldType::stavft_Text) return r->GetValue(fieldIndex);
  // The serial date 0 is the valid date 30.12.1899: only an empty value or
  // a text that is no day.month.year date gives no date.
  Ext_Str::TLocaleSettings dmy;
  // The stored text is read as day.month.year whatever the caller's locale; ls shapes only the
  // output.
  dmy.ShortDateFormat = u"DD.MM.YYYY";
  dmy.DateSeparator = u'.';
  double d;
  if (r->GetValueEmpty(fieldIndex) || !Ext_Str::TryStrToDate(r->GetValue(fieldIndex), d, dmy)) return String();
  return date(d);
}

// Condenses the records into one result record per period. Ranges 0 to 5 form periods from the
// date key and expect ascending dates, since a group closes when the key rises. Ranges 6 to 8 pick
// records from the whole table into a single group, which is closed at the end.
void TSClass_Table::CalculateTimeStatistic(TStatisticMethods methods, int timeRange, bool timeRangePos,
                                           int startMonth, TSClass_Table& resultTable, int dateField, int valueField,
                                           int resultFieldMean, int resultFieldSum, int resultFieldMin,
                                           int resultFieldMinDate, int resultFieldMax,
                                           int resultFieldMaxDate) const {
  std::vector<const TSClass_Record*> group;
  double groupKey = 0;
  // Writes the collected group to the result table and empties it. The result record starts from
  // the group's first record, so its other fields come from there. A group without numeric values
  // still gets its record, but no statistics.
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
      // One search serves both extremes by turning the comparison round. The value is written as
      // the text of the source record, which keeps its notation.
      auto extreme = [&](bool minimum, int valueOut, int dateOut) {
        auto it = std::min_element(values.begin(), values.end(), [&](const auto& a, const auto& b) {
          return minimum ? a.first < b.first : a.first > b.first;
        });
        out->SetValue(valueOut, it->second->GetValue(valueField));
        if (dateOut == -1) return;
        long n = std::count_if(values.begin(), values.end(), [&](const auto& v) { return v.first == it->first; });
        // A repeated extreme has no single date, so the count is shown instead: for 2, 5 and 5 the
        // maximum's date field receives 2 x. A dateOut of -1 means that no date is wanted.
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
      // Must run before the record is added, or the record would fall into the period before its
      // own. At the first record the group is empty and close does nothing.
      if (key > groupKey) close();
      // the group takes the key of its latest record, so that periods before
      // 30.12.1899 (negative keys) are told apart as well
      group.push_back(r);
      groupKey = key;
      continue;
    }
    int y, m, d;
    Ext_Str::DecodeDate(dt, y, m, d);
    bool take = timeRange == 8;
    // Range 6 takes the records of the month startMonth from all years; range 7 takes the first
    // six months counted from startMonth; range 8 takes everything.
    if (timeRange == 6) take = m == startMonth;
    if (timeRange == 7) {
      Ext_Str::YearMonthFromStartMonth(startMonth, dt, y, m);
      take = m < 7;
    }
    if (take) group.push_back(r);
  }
  // The last group has no following record to close it.
  close();
}

// Reads the X range from the first and last record, so the table must be sorted by the X field.
// The global limits are only widened, which lets calls for several series build up one common
// range.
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
    // The X values are collected in step with the values, one per record, and must be complete
    // before the statistics are calculated.
    st.WeightedAvarageX.push_back(GetRecord(i)->GetValueReal(timeXFieldIndex));
  }
  Ext_math::CalcValueStatistics(values, st);
}

// With useNormValues only records with X from 0 to 1 count, both ends included. Returns the number
// of values used; at 0 the results stay as the reset left them.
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

// Scales a column to the range 0 to 1. The values 10, 15 and 20 become 0, 0.5 and 1, with a scale
// of 10 and a minimum of 10, from which the caller can restore them as value * scale + minimum.
// With fewer than two records both output values stay untouched.
void TSClass_Table::Normiere(int aColumnIndex, double& aUsedScale, double& aMinVal) {
  if (RecordCount() < 2) return;
  TSummaryStatisticResults st;
  // Negative values are allowed here so that they keep their sign; taken as magnitudes they would
  // give a wrong minimum.
  CalculateFieldStatistic(aColumnIndex, true, st, nullptr);
  aMinVal = st.Res_Min;
  aUsedScale = st.Res_Max - st.Res_Min;
  // Equal values would lead to a division by zero: the column stays as it is and the reported
  // scale is 0.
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

// Keeps the runs of records whose distance to the next record lies within the limits and deletes
// the others. For the dates 1, 2, 3, 10 and 20 with a distance of at most 2, the records 1, 2 and
// 3 stay and 3 is marked as the end of its run.
void TSClass_Table::SelectByMesFrequency(int dateField, bool greaterEqual, double startValue, bool lessEqual,
                                         double stopValue) {
  const int n = RecordCount();
  std::vector<bool> inRange(size_t(std::max(n, 1)), false), keep(size_t(std::max(n, 1)), false),
      mark(size_t(std::max(n, 1)), false);
  for (int i = 0; i + 1 < n; ++i) {
    double d = GetRecord(i + 1)->GetValueReal(dateField) - GetRecord(i)->GetValueReal(dateField);
    // Entry i describes the gap between records i and i + 1; the last record has no gap of its own
    // and stays false.
    inRange[size_t(i)] = (greaterEqual ? d >= startValue : d > startValue) && (lessEqual ? d <= stopValue : d < stopValue);
  }
  for (int i = 0; i + 1 < n; ++i) {
    if (!inRange[size_t(i)]) continue;
    keep[size_t(i)] = true;
    // The record after the last fitting gap still belongs to the run, though its own gap does not
    // fit. It is kept and marked as the run's end.
    if (!inRange[size_t(i + 1)]) keep[size_t(i + 1)] = mark[size_t(i + 1)] = true;
  }
  // Runs backwards so that a deletion does not shift the records still to be visited.
  for (int i = n - 1; i >= 0; --i) {
    if (!keep[size_t(i)])
      DeleteRecord(i);
    else if (mark[size_t(i)])
      GetRecord(i)->SetValue(4, u"1");
  }
}

// ---------------------------------------------------------------- curve points

void TSClass_Table::CalculateCurvePoints(const TCurveWorld& world, TSClass_Table& curvePoints, bool drawStair,
                                         bool drawToChartEnd) const {
  // One source point: u is the position along the chart, where 0 and 1 are its ends, v the value,
  // and flag the content of column 4. The points are expected in ascending u.
  struct SourcePoint {
    double u, v;
    int32_t flag;
  };
  auto sourceAt = [&](int i) {
    const TSClass_Record* r = GetRecord(i);
    return SourcePoint{r->GetValueReal(0), r->GetValueReal(1), r->GetValueInt(4)};
  };
  const double y0 = world.ConWY(0);
  bool added = false;
  double lastY = 0;
  int32_t lastFlag = 0;
  // Remembers the height and flag of the point written last; the stair steps and the extension to
  // the chart's end start from them.
  auto append = [&](double y, double x, int32_t flag) {
    TSClass_Record* p = curvePoints.AppendRecord();
    p->SetValueReal(0, y);
    p->SetValueReal(1, x);
    p->SetValueInt(4, flag);
    added = true;
    lastY = y;
    lastFlag = flag;
  };
  auto addPoint = [&](double u, double v, int32_t flag) {
    // Mirrors the height at the zero line: with y0 = 100 and a converted value of 130 the point
    // lies at 200 - 130 = 70.
    const double x = world.ConWX(u), y = 2 * y0 - world.ConWY(v);
    // A stair first runs level at the old height to the new x and then jumps. A flag other than 0
    // on the last point suppresses the step, and a flag of 2 goes to the corner of the step
    // instead of the point itself.
    if (drawStair && added && lastFlag == 0) {
      append(lastY, x, flag == 2 ? 2 : 0);
      if (flag == 2) flag = 0;
      if (u == 1) return;  // the step reaches the chart's end: no point at 1
    }
    append(y, x, flag);
  };
  // Linear interpolation at a chart edge. Between (-0.2, 10) and (0.2, 30) the value at 0 is 10 +
  // 20 * 0.2 / 0.4 = 20. The callers pass points on different sides of the edge, so the divisor is
  // not zero.
  auto crossing = [&](const SourcePoint& a, const SourcePoint& b, double u) {
    addPoint(u, a.v + (b.v - a.v) * (u - a.u) / (b.u - a.u), a.flag);
  };
  bool ended = false;
  for (int i = 0; i < RecordCount() && !ended; ++i) {
    const SourcePoint p = sourceAt(i);
    const bool hasPrevious = i > 0;
    const SourcePoint prev = hasPrevious ? sourceAt(i - 1) : p;
    if (p.u < 0) continue;
    if (p.u == 0) {
      addPoint(p.u, p.v, p.flag);
    } else if (p.u < 1) {
      // As long as nothing has been added, the previous points lay left of the chart, so the curve
      // enters at 0 with an interpolated point.
      if (!added && hasPrevious) crossing(prev, p, 0);
      addPoint(p.u, p.v, p.flag);
    } else {
      // A segment that spans the whole chart has no point inside it and needs both crossings.
      if (hasPrevious && prev.u < 0) crossing(prev, p, 0);
      if (p.u == 1)
        addPoint(p.u, p.v, p.flag);
      else if (hasPrevious)
        crossing(prev, p, 1);
      ended = true;
    }
  }
  // Goes through append because lastY is already a chart height and must not be converted and
  // mirrored again.
  if (!ended && drawToChartEnd && added) append(lastY, world.ConWX(1), 0);
}

// ---------------------------------------------------------------- summary of layer tables

void TSClass_Table::CalculateSummaryLayerTable(const std::vector<TSClass_Table*>& source, bool checkHoles) {
  // Serves as the mark for no depth found, so depths have to stay below it. The source tables hold
  // top, bottom and value in columns 1 to 3; the value of table k goes to column 3 + k of the
  // result. The work uses up the source tables, whose records are changed and deleted on the way.
  constexpr double kNoDepth = 1000000;
  auto from = [](const TSClass_Record* r) { return r->GetValueReal(1); };
  auto to = [](const TSClass_Record* r) { return r->GetValueReal(2); };
  auto first = [](const TSClass_Table* t) { return t->RecordCount() > 0 ? t->GetRecord(0) : nullptr; };
  auto filler = [](TSClass_Table& t, int index, double top, double bottom) {
    TSClass_Record* r = t.TableData()->InsertRecord(index);
    r->SetValueReal(1, top, 2);
    r->SetValueReal(2, bottom, 2);
  };
  double top = kNoDepth;
  for (const TSClass_Table* t : source)
    if (const TSClass_Record* r = first(t); r && from(r) < top) top = from(r);
  if (top == kNoDepth) return;
  // Tables that begin deeper get a layer without a value on top, so that they all start at the
  // same depth.
  for (TSClass_Table* t : source)
    if (const TSClass_Record* r = first(t); r && from(r) > top) filler(*t, 0, top, from(r));
  if (checkHoles)
    for (TSClass_Table* t : source)
      for (int i = 0; i + 1 < t->RecordCount();) {
        TSClass_Record* a = t->GetRecord(i);
        const TSClass_Record* b = t->GetRecord(i + 1);
        if (to(a) < from(b)) {
          filler(*t, i + 1, to(a), from(b));
          // Steps over the new filler to the layer below it, which becomes the next upper layer.
          i += 2;
        } else if (to(a) > from(b)) {
          // On an overlap the lower layer wins: 0 to 3 and 2 to 5 become 0 to 2 and 2 to 5. If the
          // lower layer starts no deeper than the upper one, nothing of the upper would remain and
          // it is deleted; the index then stays, as the next pair has moved up.
          if (from(b) <= from(a)) {
            t->DeleteRecord(i);
          } else {
            a->SetValue(2, b->GetValue(1));
            ++i;
          }
        } else {
          ++i;
        }
      }

  const int n = int(source.size());
  auto sameValues = [&](const TSClass_Record* a, const TSClass_Record* b) {
    for (int k = 0; k < n; ++k)
      if (a->GetValue(3 + k) != b->GetValue(3 + k)) return false;
    return true;
  };
  // Each turn cuts off the piece down to the nearest layer bottom among the tables' first layers.
  // With 0 to 2 in one table and 0 to 5 in another, the first result is 0 to 2 with both values,
  // and the second table goes on with 2 to 5. At least one source record is removed per turn, so
  // the loop ends.
  for (;;) {
    int chosen = -1;
    double smallest = kNoDepth;
    for (int k = 0; k < n; ++k)
      if (const TSClass_Record* r = first(source[size_t(k)]); r && to(r) < smallest) {
        smallest = to(r);
        chosen = k;
      }
    if (chosen < 0) break;
    TSClass_Table& c = *source[size_t(chosen)];
    const TSClass_Record* interval = first(&c);
    const String fromText = interval->GetValue(1), toText = interval->GetValue(2);
    const double top1 = from(interval), bottom1 = to(interval);
    TSClass_Record* result = AppendRecord();
    result->SetValue(1, fromText);
    result->SetValue(2, toText);
    result->SetValue(3 + chosen, interval->GetValue(3));
    for (int k = 0; k < n; ++k) {
      if (k == chosen) continue;
      TSClass_Table& o = *source[size_t(k)];
      TSClass_Record* r = first(&o);
      if (!r || !Ext_math::RangesOverlap(top1, bottom1, from(r), to(r))) continue;
      result->SetValue(3 + k, r->GetValue(3));
      // A layer that ends at the same depth is used up; a deeper one goes on from this bottom in
      // the next turn.
      if (to(r) == bottom1)
        o.DeleteRecord(0);
      else
        r->SetValue(1, toText);
    }
    // Deleted only now, because interval points to this record and was still needed above.
    c.DeleteRecord(0);
    // a layer with the same values as the one above continues it: the two
    // become one layer from the upper one's top
    const int last = RecordCount() - 1;
    // Comparing with the one record above is enough, since earlier turns have already merged what
    // lies there. Layers 0 to 2 and 2 to 5 with equal values become 0 to 5.
    if (last > 0 && sameValues(GetRecord(last - 1), result)) {
      result->SetValue(1, GetRecord(last - 1)->GetValue(1));
      DeleteRecord(last - 1);
    }
  }
  SortByField(2, u'N');
}

}  // namespace stavix
