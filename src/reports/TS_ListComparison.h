#pragma once
// The settings of a list-comparison report: which comparison list (data
// type, list group, list name) the measured values are compared with, which
// parameters are compared (chosen by hand or taken from a measurement
// program), the response sensitivity of each parameter and which rows are
// listed. The measurement data evaluate the comparison through
// IListComparison (measurements/MesReportInterfaces.h): a value of a
// parameter with a list value counts as exceeding when, in the list value's
// unit, it is greater than Sensitivity / 100 x the list value.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "measurements/MesReportInterfaces.h"
#include "reports/TS_Report.h"  // IReportKindSettings, TParameterSourceType

namespace stavix {

class TSClass_CompListField;
class TSClass_GraphicElementar;
class TSClass_ListComparison;
class TSClass_MeasurementDescription;
class TSClass_StavixTree;


// The comparison list and where the parameters come from: 1 DataType,
// 2 ListGroup, 3 Listname, 4 ParameterSourceType, 5 ParameterSource (the
// measurement program of the automatic parameters).
class TSClass_ListComparisonBase : public TS_Stavix {
  STAVIX_CLASS(TSClass_ListComparisonBase, TS_Stavix)
 public:
  // A definition stored before the parameter source existed, with a data
  // type, reads as manual parameters; a new one uses automatic parameters.
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }

  String DataType() const { return GetPVString(1); }
  void SetDataType(const String& v) { SetPVString(1, v); }
  String ListGroup() const { return GetPVString(2); }
  void SetListGroup(const String& v) { SetPVString(2, v); }
  String Listname() const { return GetPVString(3); }
  void SetListname(const String& v) { SetPVString(3, v); }
  TParameterSourceType ParameterSourceType() const { return TParameterSourceType(GetPVByte(4)); }
  void SetParameterSourceType(TParameterSourceType v) { SetPVByte(4, uint8_t(v)); }
  String ParameterSource() const { return GetPVString(5); }
  void SetParameterSource(const String& v) { SetPVString(5, v); }

  // Data type, list group and list name are all given.
  bool BaseDefined() const;
  // DataType and ParameterSource; true for automatic parameters.
  bool GetMesProgram(String& dataType, String& programName) const;
};

// One compared parameter: 1 ParameterName (data type, ":" and field name),
// 2 Sensitivity (percent, default 100), 3 ViewOptListParam,
// 4 ViewOptNILParam.
class TSClass_ListComparisonParam : public TS_Stavix, public IListComparisonParam {
  STAVIX_CLASS(TSClass_ListComparisonParam, TS_Stavix)
 public:
  void InitProperties() override;
  // ListValue -1 (no list value), ListValueUnit empty.
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void InitHelpClassID() override { SetHelpClassID(903); }
  // The display name the owning layout element gives the parameter; the
  // parameter name without an element; "Parameter" when it is empty.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  void SetParameterName(const String& v) { SetPVString(1, v); }
  void SetSensitivity(uint8_t v) { SetPVByte(2, v); }
  void SetViewOptListParam(TListComparisonViewOptList v) { SetPVByte(3, uint8_t(v)); }
  void SetViewOptNILParam(TListComparisonViewOptNIL v) { SetPVByte(4, uint8_t(v)); }

  // IListComparisonParam
  String ParameterName() const override { return GetPVString(1); }
  uint8_t Sensitivity() const override { return GetPVByte(2); }
  TListComparisonViewOptList ViewOptListParam() const override { return TListComparisonViewOptList(GetPVByte(3)); }
  TListComparisonViewOptNIL ViewOptNILParam() const override { return TListComparisonViewOptNIL(GetPVByte(4)); }
  double ListValue() const override { return FListValue; }
  void SetListValue(double value) override { FListValue = value; }
  String ListValueUnit() const override { return FListValueUnit; }
  void SetListValueUnit(const String& unit) override { FListValueUnit = unit; }

  // The parameter's field in the comparison list of the description; none
  // when the description, the list or the field is missing.
  static const TSClass_CompListField* GetCompListEntry(const TSClass_MeasurementDescription* description,
                                                       const String& dataType, const String& listGroup,
                                                       const String& listName, const String& parameterName);
  // The nearest layout element above.
  TS_Stavix* GetFrameInfoHandler() const override;

 private:
  double FListValue = -1;
  String FListValueUnit;
};

// The parameters chosen by hand (a collection of TSClass_ListComparisonParam).
class TSClass_ListComparisonManualParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ListComparisonManualParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  int ParamCount() const { return Count(); }
  // nullptr outside the list.
  TSClass_ListComparisonParam* Param(int index) const;
  TSClass_ListComparisonParam* AddParam(const String& parameterName);
};

// The parameters taken from a measurement program: 1 Params (filled by
// InitParameterSet), 2 Sensitivity, 3 ViewOptListParam, 4 ViewOptNILParam
// (the settings every automatic parameter gets).
class TSClass_ListComparisonAutoParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ListComparisonAutoParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 183; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_ListComparisonManualParams* Params() const;
  uint8_t Sensitivity() const { return GetPVByte(2); }
  void SetSensitivity(uint8_t v) { SetPVByte(2, v); }
  TListComparisonViewOptList ViewOptListParam() const { return TListComparisonViewOptList(GetPVByte(3)); }
  TListComparisonViewOptNIL ViewOptNILParam() const { return TListComparisonViewOptNIL(GetPVByte(4)); }
  // Also sets the value on every parameter of Params.
  void SetViewOptListParam(TListComparisonViewOptList v);
  void SetViewOptNILParam(TListComparisonViewOptNIL v);

  // Rebuilds Params from the measurement program of the base: empty unless
  // the comparison uses automatic parameters with a data type and hangs
  // below a layout element, which names the program's numeric fields.
  void InitParameterSet();
};

// A list comparison: 1 Base, 2 ManualParams, 3 AutoParams.
class TSClass_ListComparison : public TS_Stavix, public IListComparison, public IReportKindSettings {
  STAVIX_CLASS(TSClass_ListComparison, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 131; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_ListComparisonBase* Base() const;
  TSClass_ListComparisonManualParams* ManualParams() const;
  TSClass_ListComparisonAutoParams* AutoParams() const;
  // The manual parameters for pms_Manuell, else the automatic ones.
  TSClass_ListComparisonManualParams* Params() const;

  // Rebuilds the automatic parameters when the base uses them (the report
  // element calls it before a calculation).
  void CheckAutoParams();
  // The result fields as macro parameters: a node "CALCPARS" with the
  // sample name, date and time of the data type and the eleven result fields.
  void BuildListComparisonParameters(TSClass_StavixTree& tree) const;
  // The editor's child node: the automatic parameter settings, or the manual list.
  std::vector<TS_Stavix*> TreeViewChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  // The nearest layout element above.
  TS_Stavix* GetFrameInfoHandler() const override;

  // IListComparison
  TListComparisonBase GetBase() const override;
  int ParamCount() const override;
  IListComparisonParam& Param(int index) override;

  // IReportKindSettings: the base's data type; the automatic parameters'
  // program (SetMesProgram stores only the program name).
  void GetUsedDatTypes(std::vector<String>& list) const override;
  void AddQueryFieldNames(std::vector<String>& list) const override;
  bool GetMesProgram(String& dataType, String& programName) const override;
  bool SetMesProgram(const String& dataType, const String& programName) override;
};

// One result field of a list comparison.
struct TLVCalcField {
  const char16_t* MacroVarName;
  char16_t VarType;
  uint8_t VarUnit1;  // width
  uint8_t VarUnit2;  // decimals
  uint16_t LongnameRes;
  const char16_t* FldFormat;
};
// The eleven result fields, in the order of the result table.
const std::vector<TLVCalcField>& ListComparisonCalcFields();

void AddListComparisonClasses();

}  // namespace stavix
