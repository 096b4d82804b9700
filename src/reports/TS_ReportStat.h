#pragma once
// The settings of a statistics report and its calculation: measurement
// values are collected per parameter, grouped into time periods and
// summarised (counts of detected and undetected values, mean, extremes with
// their dates, median, standard deviation, variance, sum, first and last
// value and a time-weighted average) into one result row per parameter and
// period.
//
// The measurement side drives a definition through IReportStat: it creates
// the result table's statistic fields, binds the parameters to each
// object's data table, feeds the records and writes the result rows. The
// definition belongs to one request (the report element's copy of its
// layout); the collected values live in the parameters until the next
// ClearParameterRunTimeValues.
#include <array>
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "measurements/MEASUREMENTS_Records.h"  // TMESCancel
#include "measurements/MesReportInterfaces.h"
#include "reports/TS_Report.h"  // IReportKindSettings, TParameterSourceType

namespace stavix {

class TSClass_FieldDefs;
class TSClass_GraphicElementar;
class TSClass_Record;
class TSClass_StavixTree;
class TSClass_Table;

enum TMESTimePeriod : uint8_t { repStat_none = 0, repStat_monthly = 1, repStat_annually = 2, repStat_MonthYear = 3 };
enum TMESMergeMethod : uint8_t { repStat_NoMerge = 0, repStat_MergeINVsOfLocation = 1 };
enum TBlankDataType : uint8_t { repStat_InsertBlankData = 0, repStat_NoBlankData = 1 };
enum TNoDataDisplayType : uint8_t { repStat_ShowZero = 0, repStat_ShowEmpty = 1, repStat_DontShow = 2 };

// One statistic result field: its macro name (the field name), type letter,
// width, decimals and the message of its long name.
struct TReportStatResultField {
  const char16_t* Name;
  const char16_t* Type;
  int Width;
  int Decimals;
  uint16_t LongNameMsg;
};
constexpr int kReportStatResultFieldCount = 24;
// The statistic part of a result row, in field order.
extern const std::array<TReportStatResultField, kReportStatResultFieldCount> kReportStatResultFields;

// Offsets of the statistic fields from the first one.
enum TReportStatField : int {
  rsf_ParamLong = 0,
  rsf_ParamShort = 1,
  rsf_ParamUnit = 2,
  rsf_Count = 3,
  rsf_Mean = 4,
  rsf_Max = 5,
  rsf_Min = 6,
  rsf_Year = 7,
  rsf_Month = 8,
  rsf_CountNN = 9,
  rsf_CountNB = 10,
  rsf_CountUN = 11,
  rsf_Median = 12,
  rsf_StdDev = 13,
  rsf_Variance = 14,
  rsf_Sum = 15,
  rsf_First = 16,
  rsf_FirstDate = 17,
  rsf_Last = 18,
  rsf_LastDate = 19,
  rsf_MinDate = 20,
  rsf_MaxDate = 21,
  rsf_CountAll = 22,
  rsf_WeightedAverage = 23
};

// The text written where a statistic cannot be computed.
inline constexpr const char16_t* kReportStatOutOfLimit = u"(>lim)";

// One collected value: the value, whether it is a normal (measured) value,
// its period key and its own date-time.
struct TValObj {
  double Wert = 0;
  bool IsNormalValue = false;
  double DT = 0;
  double OriDT = 0;
};

// Collected values, ascending by period key; values of the same key keep
// the order in which they were inserted. Inserting appends; the values are
// sorted once when they are read (n log n for any order of the records).
class TSortedDateTimeValues {
 public:
  void Insert(const TValObj& value);
  void Clear() {
    values_.clear();
    sorted_ = true;
  }
  int Count() const { return int(values_.size()); }
  const TValObj& operator[](int i) const { return Values().at(size_t(i)); }
  const std::vector<TValObj>& Values() const;

 private:
  mutable std::vector<TValObj> values_;
  mutable bool sorted_ = true;
};

// The period key of a date-time (at 00:00): one period for repStat_none
// (1 January of year 1), the month's first day, 1 January of the year, or
// the month's first day in year 1 (the same month of all years).
double ReportStatPeriodKey(TMESTimePeriod period, double dateTime);

// The time-weighted average of values at dates (in period order): the
// trapezoidal integral over the dates scaled to 0..1; the value itself for
// one value, the mean for two values or equal first and last dates. False
// when it cannot be computed (no values, a result that is not finite).
bool ReportStatWeightedAverage(const std::vector<double>& values, const std::vector<double>& dates, double& result);

class TSClass_ReportStat;
class TSClass_ReportStatBlankDataOption;

// One parameter: 1 ParameterName ("data type:field"), 2 UseDetectionLimitFactor,
// 3 DetectionLimitFactor.
class TSClass_ReportStatParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportStatParam, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void InitHelpClassID() override { SetHelpClassID(886); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  String ParameterName() const { return GetPVString(1); }
  void SetParameterName(const String& v) { SetPVString(1, v); }
  bool UseDetectionLimitFactor() const { return GetPVBoolean(2); }
  void SetUseDetectionLimitFactor(bool v) { SetPVBoolean(2, v); }
  double DetectionLimitFactor() const { return GetPVReal(3); }
  void SetDetectionLimitFactor(double v) { SetPVReal(3, v); }

  // The data type before the first ":" (empty without a colon).
  String DataTypePrefix() const;

  // --- the calculation ---
  void ClearStatValues();
  // Binds the parameter to the field definitions (unchanged when its field is missing).
  void BindToFields(const TSClass_FieldDefs& fields);
  // Collects the record's value of the bound field.
  void AddMESVal(const TSClass_Record& record);
  // The record's date-time from the bound date and time fields (0 without a date field).
  double RecordDateTime(const TSClass_Record& record) const;
  // Writes the result rows of the collected values (see the statistics
  // definition's WriteResults).
  void AppendCalcResults(TSClass_Table& resultTable, const TSClass_Table* sourceTable, double firstDate,
                         int firstStatField, const TSClass_Record* masterRecord) const;

  // --- run-time fields ---
  int32_t FldNrInSummTab = -1;
  int32_t FldNrDate = -1;
  int32_t FldNrTime = -1;
  int32_t FldDisplayDecimals = 2;
  bool FldAllowNegative = false;
  String FldLong;
  String FldName;
  String FldUnit;
  TSortedDateTimeValues FValueColl;

 private:
  const TSClass_ReportStat* Owner() const;
  TSClass_Record& AppendResultRow(TSClass_Table& resultTable, const TSClass_Table* sourceTable, double x,
                                  int s, const TSClass_Record* masterRecord) const;
  void WritePeriodRow(const std::vector<const TValObj*>& period, TSClass_Table& resultTable,
                      const TSClass_Table* sourceTable, int s, const TSClass_Record* masterRecord) const;
  String ValueText(const TValObj& value) const;
};

// The parameter list, a collection of TSClass_ReportStatParam.
class TSClass_ReportStatParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportStatParams, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  int ParamCount() const { return Count(); }
  // nullptr outside the list.
  TSClass_ReportStatParam* Param(int index) const;
  TSClass_ReportStatParam* AddParam(const String& parameterName);
};

// The parameters taken from a measurement program: 1 Params.
class TSClass_ReportStatAutoParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportStatAutoParams, TS_Stavix)
 public:
  void InitProperties() override;

  TSClass_ReportStatParams* Params() const { return GetChild<TSClass_ReportStatParams>(1); }
  // Empties the list and, for automatic parameters with a data type inside
  // a layout element, adds the fields of the measurement program.
  void InitParameterSet();
};

// The treatment of empty values: 1 BlankStatistikData, 2 ShowZeroCounter.
class TSClass_ReportStatBlankDataOption : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportStatBlankDataOption, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(5071); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 257; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TBlankDataType BlankStatistikData() const { return TBlankDataType(GetPVByte(1)); }
  void SetBlankStatistikData(TBlankDataType v) { SetPVByte(1, uint8_t(v)); }
  TNoDataDisplayType ShowZeroCounter() const { return TNoDataDisplayType(GetPVByte(2)); }
  void SetShowZeroCounter(TNoDataDisplayType v) { SetPVByte(2, uint8_t(v)); }
};

// The statistics settings, child 7 of a report definition:
// 1 MergeAllMFrameObjects, 2 TimePeriod, 3 ManuellParams, 4 MergeMethod,
// 5 ParameterSourceType, 6 ParameterSource, 7 DatType, 8 AutoParams,
// 9 BlankDataOption.
class TSClass_ReportStat : public TS_Stavix, public IReportStat, public IReportKindSettings {
  STAVIX_CLASS(TSClass_ReportStat, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 133; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;
  // The parameter list when manual parameters are in use, and the blank-data option.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  bool MergeAllMFrameObjects() const { return GetPVBoolean(1); }
  void SetMergeAllMFrameObjects(bool v) { SetPVBoolean(1, v); }
  TMESTimePeriod TimePeriod() const { return TMESTimePeriod(GetPVByte(2)); }
  void SetTimePeriod(TMESTimePeriod v) { SetPVByte(2, uint8_t(v)); }
  TSClass_ReportStatParams* ManuellParams() const { return GetChild<TSClass_ReportStatParams>(3); }
  TMESMergeMethod MergeMethod() const { return TMESMergeMethod(GetPVByte(4)); }
  void SetMergeMethod(TMESMergeMethod v) { SetPVByte(4, uint8_t(v)); }
  TParameterSourceType ParameterSourceType() const { return TParameterSourceType(GetPVByte(5)); }
  void SetParameterSourceType(TParameterSourceType v) { SetPVByte(5, uint8_t(v)); }
  String ParameterSource() const { return GetPVString(6); }
  void SetParameterSource(const String& v) { SetPVString(6, v); }
  String DatType() const { return GetPVString(7); }
  void SetDatType(const String& v) { SetPVString(7, v); }
  TSClass_ReportStatAutoParams* AutoParams() const { return GetChild<TSClass_ReportStatAutoParams>(8); }
  TSClass_ReportStatBlankDataOption* BlankDataOption() const {
    return GetChild<TSClass_ReportStatBlankDataOption>(9);
  }

  // The parameters in use: the manual ones for a statistics report over a
  // query or with pms_Manuell, else the automatic ones. Never nullptr once
  // the object is initialised.
  TSClass_ReportStatParams* Params() const;
  bool UsesManualParams() const;
  // Refills the automatic parameters when they are in use.
  void CheckAutoParams();

  // --- IReportKindSettings ---
  void GetUsedDatTypes(std::vector<String>& list) const override { AddUsedDataTypes(list); }
  void AddQueryFieldNames(std::vector<String>& list) const override;
  bool GetMesProgram(String& dataType, String& programName) const override;
  bool SetMesProgram(const String& dataType, const String& programName) override;

  // The data types of the parameters, each once, in parameter order.
  void AddUsedDataTypes(std::vector<String>& list) const;
  // A node "CALCPARS" with one node per result field, ordered by long name.
  void BuildReportStatParameters(TSClass_StavixTree& tree) const;

  // --- IReportStat ---
  bool HasParams() const override;
  // Appends the date and time fields of every used data type, then the 24
  // result fields; answers the index of the first result field.
  int PrepareStatisticFields(TSClass_Table& resultTable) override;
  bool GetMergeMethod() const override { return MergeMethod() == repStat_MergeINVsOfLocation; }
  void ClearParameterRunTimeValues() override;
  void PrepareStatParams(const TSClass_FieldDefs& sourceFields) override;
  // Polls the request's cancel between records; a cancelled request keeps
  // the values collected so far.
  void AppendValuesFromTable(const TSClass_Table& source) override;
  void AppendCalculatedFields(TSClass_FieldDefs& resultFields) override;
  void WriteResults(TSClass_Table& resultTable, const TSClass_Table& source, int firstStatColumn,
                    const TSClass_Record* masterRecord) override;

  // The date bookkeeping of AppendValuesFromTable.
  static void CalcMinMaxDate(const TSClass_ReportStatParam& param, const TSClass_Record& record, double& firstDate,
                             double& lastDate);

  // The request's cancel (of the group's measurement cache); none: never cancelled.
  void SetCancel(TMESCancel cancel) { FCancel = std::move(cancel); }
  const TMESCancel& Cancel() const { return FCancel; }

  // --- run-time fields ---
  double FMinDateTime = 0;
  double FMaxDateTime = 0;

 private:
  TMESCancel FCancel;
};

// Registers the statistics classes (once).
void AddReportStatClasses();

}  // namespace stavix
