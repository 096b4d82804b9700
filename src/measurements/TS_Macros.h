// Macro texts of measurement data (formulas, plausibility rules, record
// conditions) with their parameter references: a reference is the text
// between two "$" signs. A macro scans its text into parameters, takes the
// resolved values of the parameters, formats them (detection limits,
// defaults, dictionary recoding, signs) and builds the final text. The macro
// parser resolves the references; it is the only user of these classes.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_FieldDef;
class TSClass_FieldDefs;
class TSClass_Record;

enum class TMacroParameterType : uint8_t {
  mpaty_undefined,
  mpaty_StavixObject,
  mpaty_DesignProfile,
  mpaty_DataType,
  mpaty_RelatedDataType,
  mpaty_SubDataType,
  mpaty_System,
  mpaty_Constant,
  mpaty_Mean,
  mpaty_RecordStructure
};
enum class TMacroParameterState : uint8_t { mpast_undefined, mpast_ParameterMissing, mpast_EmptyValue, mpast_RecordValue };
enum class TMacroParameterFormat : uint8_t {
  mpfmt_without,
  mpfmt_OriginalValue,
  mpfmt_CalcDetectionLimit,
  mpfmt_UseDefaultValue,
  mpfmt_DictionaryRecode,
  mpfmt_CalcMean
};
enum class TMacroType : uint8_t { mpmact_Numeric, mpmact_Text, mpmact_Condition };
enum class TMacroStatisticType : uint8_t {
  mpstat_None,
  mpstat_Min,
  mpstat_Max,
  mpstat_Sum,
  mpstat_Count,
  mpstat_Mean,
  mpstat_StdDev,
  mpstat_Variance,
  mpstat_VarianceCoeff
};

// The marker that begins a text formula ("§T>").
inline constexpr const char16_t* kTextMacroMarker = u"\u00A7T>";

// One parameter reference of a macro with its resolution and its value.
class TSClass_MacroParameter : public TS_Stavix {
  STAVIX_CLASS(TSClass_MacroParameter, TS_Stavix)
 public:
  void InitProperties() override;

  TMacroParameterType ParameterType() const { return TMacroParameterType(GetPVByte(1)); }
  void SetParameterType(TMacroParameterType t) { SetPVByte(1, uint8_t(t)); }
  TMacroParameterState ParameterState() const { return TMacroParameterState(GetPVByte(2)); }
  void SetParameterState(TMacroParameterState s) { SetPVByte(2, uint8_t(s)); }
  TMacroParameterFormat ParameterFormat() const { return TMacroParameterFormat(GetPVByte(3)); }
  void SetParameterFormat(TMacroParameterFormat f) { SetPVByte(3, uint8_t(f)); }
  // The whole reference text, both "$" included.
  String ParameterRelation() const { return GetPVString(4); }
  void SetParameterRelation(const String& v) { SetPVString(4, v); }
  // The reference's name, a leading "%" kept.
  String Parameter() const { return GetPVString(5); }
  void SetParameter(const String& v) { SetPVString(5, v); }
  TSClass_FieldDef* ParameterDef() const;
  int16_t ParameterIndex() const { return GetPVInt16(7); }
  void SetParameterIndex(int v) { SetPVInt16(7, int16_t(v)); }
  String TextBefore() const { return GetPVString(8); }
  void SetTextBefore(const String& v) { SetPVString(8, v); }
  String TextAfter() const { return GetPVString(9); }
  void SetTextAfter(const String& v) { SetPVString(9, v); }
  String Format() const { return GetPVString(10); }
  void SetFormat(const String& v) { SetPVString(10, v); }
  String SubDataTypeCondition() const { return GetPVString(11); }
  void SetSubDataTypeCondition(const String& v) { SetPVString(11, v); }
  String StavixObjectTableName() const { return GetPVString(12); }
  void SetStavixObjectTableName(const String& v) { SetPVString(12, v); }
  String StavixObjectFieldName() const { return GetPVString(13); }
  void SetStavixObjectFieldName(const String& v) { SetPVString(13, v); }
  String DataTypeDescriptor() const { return GetPVString(14); }
  void SetDataTypeDescriptor(const String& v) { SetPVString(14, v); }
  String RecordValue() const { return GetPVString(15); }
  void SetRecordValue(const String& v) { SetPVString(15, v); }
  bool BelowDetectionLimit() const { return GetPVBoolean(16); }
  void SetBelowDetectionLimit(bool v) { SetPVBoolean(16, v); }
  double BelowDetectionValue() const { return GetPVReal(17); }
  void SetBelowDetectionValue(double v) { SetPVReal(17, v); }
  String FinalValue() const { return GetPVString(18); }
  void SetFinalValue(const String& v) { SetPVString(18, v); }
  int16_t DepthFieldIndex() const { return GetPVInt16(19); }
  void SetDepthFieldIndex(int v) { SetPVInt16(19, int16_t(v)); }
  TMacroStatisticType StatisticType() const { return TMacroStatisticType(GetPVByte(20)); }
  void SetStatisticType(TMacroStatisticType t) { SetPVByte(20, uint8_t(t)); }

  // The format from the first character of Format: B, D, M, O, R; any other
  // character, or none, leaves it unchanged.
  void ParseFormatSettings();
  // Same name and same sub data-type condition, letter case ignored.
  bool IsSameMacroParameter(const TSClass_MacroParameter& other) const;
  // Type, state, definition (a full copy), field position, object table and
  // field, data-type descriptor of the parsed parameter.
  void SetParsingInfo(const TSClass_MacroParameter& parsed);
  // Type, state, value and below-limit mark of the parsed parameter.
  void SetValueInfo(const TSClass_MacroParameter& parsed);
  void ResetValueInfo() { SetParameterState(TMacroParameterState::mpast_undefined); }
  // The value; the state becomes empty or record value by whether it is empty.
  void RecordValueFromString(const String& value);
  void SetRecordValueFromValue(const String& value, bool belowDetectionLimit);
  // MIN, MAX, SUM, COUNT, MEAN, STDDEV, VARIANCE, VARIANCECOEFF (case
  // ignored); any other text leaves the statistic unchanged. True when known.
  bool DetectStatisticType(StringView statisticOperator);
  // Computes FinalValue from the value, the state and the format.
  void FormatValue();
  // The type of the owning macro; numeric without one.
  TMacroType OwnerMacroType() const;
  // The number between "(" and ")" of Format; false when there is none.
  bool FormatFactor(double& factor) const;
};

class TSClass_MacroParameters : public TS_Stavix {
  STAVIX_CLASS(TSClass_MacroParameters, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_MacroParameter* Item(int i) const { return static_cast<TSClass_MacroParameter*>(At(i)); }
  TSClass_MacroParameter* AddParameter();
  TSClass_MacroParameter* AddParameterCopy(const TSClass_MacroParameter& source);
  // The first parameter of that name, letter case ignored.
  TSClass_MacroParameter* FindMacroParameter(StringView parameter) const;
  // The first parameter that is the same parameter.
  TSClass_MacroParameter* FindMacroParameter(const TSClass_MacroParameter& parameter) const;
  bool HasParametersState(TMacroParameterState state) const;
  bool HasParametersType(TMacroParameterType type) const;
  bool HasParametersFormat(TMacroParameterFormat format) const;
  void RemoveParametersByState(TMacroParameterState state);
  void RemoveParametersByType(TMacroParameterType type);
  void FormatValues();
  // No parameter holds a real value (each one is without value, or below its
  // detection limit without the B format); true for an empty list.
  bool HasOnlyDetectionLimits() const;
  // Smallest and largest below-limit value of the parameters with a value
  // below the limit and without the B format; 0 when there is none.
  double GetMinBelowDetectionValue() const;
  double GetMaxBelowDetectionValue() const;
};

class TSClass_Macro : public TS_Stavix {
  STAVIX_CLASS(TSClass_Macro, TS_Stavix)
 public:
  void InitProperties() override;

  String Macro() const { return GetPVString(1); }
  void SetMacro(const String& v) { SetPVString(1, v); }
  TMacroType MacroType() const { return TMacroType(GetPVByte(2)); }
  void SetMacroType(TMacroType t) { SetPVByte(2, uint8_t(t)); }
  String FinalMacro() const { return GetPVString(3); }
  void SetFinalMacro(const String& v) { SetPVString(3, v); }
  TSClass_MacroParameters* MacroParameters() const { return GetChild<TSClass_MacroParameters>(4); }
  TSClass_Record* SelectionRecord() const;
  TSClass_FieldDefs* SelectionFieldDefs() const;

  // The parameter list from the text: each distinct reference once, in the
  // order of first appearance.
  void PrepareMacroParameters();
  void SetParsingInfo(const TSClass_MacroParameter& parsed);
  void SetValueInfo(const TSClass_MacroParameter& parsed);
  void ResetValueInfo();
  void BuildFinalMacro();
  // The text a calculation reads: a text macro without its marker, the
  // others with "," read as ".".
  String CalculationMacro() const;
};

class TSClass_Macros : public TS_Stavix {
  STAVIX_CLASS(TSClass_Macros, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_Macro* Item(int i) const { return static_cast<TSClass_Macro*>(At(i)); }
  // The macro of exactly that text; none when none.
  TSClass_Macro* FindMacro(StringView macro) const;
  // None for an empty text; the existing macro of that text (its type kept);
  // else a new macro appended.
  TSClass_Macro* CheckAddMacro(const String& macro, TMacroType macroType);
  void SetParsingInfo(const TSClass_MacroParameter& parsed);
  void SetValueInfo(const TSClass_MacroParameter& parsed);
  void ResetValueInfo();
  void FormatValues();
  void BuildFinalMacros();
  void RemoveMacrosByState(TMacroParameterState state);
  void RemoveMacrosByType(TMacroParameterType type);
  bool HasMacroParameter(StringView parameter) const;
  bool HasMacroParametersFormat(TMacroParameterFormat format) const;
  // Frees every parameter of the list whose name no macro uses.
  void RemoveUselessParameterReferences(TSClass_MacroParameters& parameterReferences) const;
};

}  // namespace stavix
