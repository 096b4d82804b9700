#pragma once
// Statistic lines of a data-sequence series: the minimum, maximum or mean of
// the series' values drawn as a constant over depth, a linear trend of value
// over depth, or that trend shifted by a tolerance, computed over the whole
// ground description of the bound location object or once per ground unit;
// and the small equation classes that compute the lines.
//
// The statistic expects to lie below a series and a data-sequence element in
// its parent chain, and below a statistic-options object that keeps the log
// of the last calculations. All results are run-time fields of the object the
// request calculates: nothing here is shared between requests.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_SignOutLine;
class TSClass_Table;
class TSClass_Tables;
class TSClass_DataSeqSerie;
class TSClass_DrawDataSequence;

// What a statistic computes (stored as the ordinal).
enum class TDataSeqStatisticMethod : uint8_t {
  stm_min,
  stm_max,
  stm_mean,
  lin_trend,
  lin_tolleranceBound,
  lin_transformation
};
// The user name of a statistic of that method.
String DataSeqStatisticMethodName(TDataSeqStatisticMethod Method);

// The fields of the value tables a statistic reads and writes.
constexpr int kStatFieldDepth = 0;
constexpr int kStatFieldValue = 1;
constexpr int kStatFieldGroundUnit = 2;
constexpr int kStatFieldPenState = 4;
// An empty value table of that layout (depth, value, ground unit, angle, pen state).
StavixPtr<TSClass_Table> CreateDataSeqStatisticTable();
// An empty depth table of the ground units: top, bottom, ground unit.
StavixPtr<TSClass_Table> CreateDataSeqGroundUnitDepthTable();

// ----------------------------------------------------------------------------- equations

// An equation y = f(x) determined from a table (x in field 0, y in field 1).
class TSClass_Math_EquationElementar : public TS_Stavix {
  STAVIX_CLASS(TSClass_Math_EquationElementar, TS_Stavix)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  int32_t GetClassImageIndex() const override { return 58; }

  virtual void DetermineEquationFromValueTab(const TSClass_Table& ATable) { (void)ATable; }
  // NaN here.
  virtual double GetY(double AXVal) const;
  // The equation as text; leaves Result unchanged here.
  virtual void GetEquationString(String& Result) const { (void)Result; }
  // GetY shifted by APercentVal percent of the span of y of the last determination.
  double GetTolerantY(double AXVal, double APercentVal) const;

  StavixPtr<TSClass_Table> FValueTab;
  double FYMin = 0, FYMax = 0;
  std::vector<String> FErrorStack;
};

// y = FM·x + FN by least squares.
class TSClass_Math_EquationLinear : public TSClass_Math_EquationElementar {
  STAVIX_CLASS(TSClass_Math_EquationLinear, TSClass_Math_EquationElementar)
 public:
  void InitRuntimeFields() override;
  String GetUserClassName() const override;

  // Least squares over every record. When all x are equal the slope has no
  // value: FM and FN stay NaN (GetY answers NaN).
  void DetermineEquationFromValueTab(const TSClass_Table& ATable) override;
  double GetY(double AXVal) const override;
  // Message 4989 with FN for a slope of 0 (within 1e-15), else 4988 with FM and FN.
  void GetEquationString(String& Result) const override;

  double FM = 0, FN = 0;
};

// Two lines y1 = FA1·x + FB1 and y2 = FA2·x + FB2 from two tables; the value
// is the second line's (the quotient taken and multiplied back, which gives
// the same and fails nowhere).
class TSClass_Math_EquationTransform : public TSClass_Math_EquationElementar {
  STAVIX_CLASS(TSClass_Math_EquationTransform, TSClass_Math_EquationElementar)
 public:
  void InitRuntimeFields() override;
  void DetermineEquation(const TSClass_Table& AFirstTable, const TSClass_Table& ASecondTable);
  double GetY(double AXVal) const override;

  double FA1 = 0, FB1 = 0, FA2 = 0, FB2 = 0;
};

// ----------------------------------------------------------------------------- statistics

class TSClass_DataSeqStatistic : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqStatistic, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override { return DataSeqStatisticMethodName(StatisticMethod()); }
  int32_t GetClassImageIndex() const override { return 318; }

  TDataSeqStatisticMethod StatisticMethod() const { return TDataSeqStatisticMethod(GetPVByte(1)); }
  void SetStatisticMethod(TDataSeqStatisticMethod v) { SetPVByte(1, uint8_t(v)); }
  bool CombinePerGU() const { return GetPVBoolean(2); }
  void SetCombinePerGU(bool v) { SetPVBoolean(2, v); }
  String CombineField() const { return GetPVString(3); }
  void SetCombineField(const String& v) { SetPVString(3, v); }
  TSClass_SignOutLine* SignOutLine() const;
  int16_t Tolerance() const { return GetPVInt16(5); }
  void SetTolerance(int16_t v) { SetPVInt16(5, v); }

  // Computes the statistic line(s) of the parent series into
  // FMergedValueTab and FEquationStrings and logs problems to the parent
  // options; without a parent series or element nothing happens.
  void CalculateDataSeqStatistic();
  // The user name, character 13, and each equation text followed by CR LF.
  String GetLegendText() const;

  TSClass_Table* MergedValueTab() const { return FMergedValueTab.get(); }
  TSClass_Tables* GUResultValueTabs() const { return FGUResultValueTabs.get(); }
  TSClass_Tables* GUDepthTabs() const { return FGUDepthTabs.get(); }

  // --- run-time fields ---
  StavixPtr<TSClass_Table> FMergedValueTab;
  StavixPtr<TSClass_Tables> FGUResultValueTabs;
  StavixPtr<TSClass_Tables> FGUDepthTabs;
  TSClass_Math_EquationElementar* FEquation = nullptr;  // only while a line is computed
  double FSVMinDepth = 0, FSVMaxDepth = 0;
  std::vector<String> FEquationStrings;

 private:
  // The line of one value table V (with the depth table R of its ground
  // unit, or over the ground description without).
  void CalculateLine(TSClass_Table& V, TSClass_Table* R);
  std::vector<String>* Protokoll() const;
};

// The statistics of a series: at least one.
class TSClass_DataSeqStatistics : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqStatistics, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  int32_t GetClassImageIndex() const override { return 319; }
  TSClass_DataSeqStatistic* Statistic(int index) const;
  TSClass_DataSeqStatistic* AddStatistic();
};

class TSClass_DataSeqStatisticOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqStatisticOptions, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 46; }
  TSClass_DataSeqStatistics* DataSeqStatistics() const { return GetChild<TSClass_DataSeqStatistics>(1); }

  // The log of problems of the last calculations.
  std::vector<String>& Protokoll() { return FProtokoll; }
  const std::vector<String>& Protokoll() const { return FProtokoll; }

 private:
  std::vector<String> FProtokoll;
};

// Splits Source by the distinct texts of its field 2 (sorted and made
// distinct without regard to the case of any letter, as the locale's upper
// case gives it) into new tables of Target (emptied first), each named by the
// first spelling met and holding copies of the records whose field 2 is that
// name in any case. Answers the number of names.
int SplitDataSeqTableByGroundUnit(const TSClass_Table& Source, TSClass_Tables& Target);

// Adds the statistic and equation classes to the class registry (once).
void AddDataSeqStatisticClasses();

}  // namespace stavix
