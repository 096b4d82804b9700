// The macro parser evaluates, one measurement record at a time, the formulas
// and plausibility rules of a measurement data type: it collects the
// parameter references of their macros, resolves each against the record,
// other records of its table, records of related data types, the location
// object, system values and constants, and copies the outcome into every
// macro that uses the reference. This unit holds the parser's data and the
// resolution passes; the formula calculation and the rule evaluation drive
// the passes in their own order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/TS_OBJ.h"
#include "measurements/TS_Macros.h"
#include "measurements/TS_Plausibility.h"
#include "model/TS_FieldDef.h"

namespace stavix {

class IMeasurementDescription;
class TSClass_CalcFormula;
class TSClass_CalcFormulas;
class TSClass_FieldDefs;
class TSClass_IDList;
class TSClass_MacroParser;
class TSClass_MeasurementDataType;
class TSClass_ObjectTypeDefinitions;
class TSClass_Plausibilities;
class TSClass_Record;
class TSClass_StavixObject;
class TSClass_StringList;
class TSClass_Table;
class TSClass_TableStructure;
class TTS_ValidInfo;

// The loaded values of one measurement data type as the parser reads them:
// the records loaded for the inventory ids under evaluation, in table order,
// each with the standard measurement fields in their fixed positions. The
// loaded data-type values of a data list implement it; tests fill it
// directly.
class IMesdataDataType {
 public:
  virtual ~IMesdataDataType() = default;
  // The descriptor of the loaded data type.
  virtual String DataTypeDesc() const = 0;
  // The loaded records; nullptr when nothing is loaded.
  virtual TSClass_Table* LoadedTable() const = 0;
};

enum class TFormulaCalculationOption : uint8_t {
  trecfcopt_EmptyValuesToZero,
  trecfcopt_OnRecordDuplicate,
  trecfcopt_DataTypeLabCondition
};
using TFormulaCalculationOptions = uint8_t;  // bit n = option n
constexpr TFormulaCalculationOptions FormulaCalculationOption(TFormulaCalculationOption o) {
  return TFormulaCalculationOptions(1u << uint8_t(o));
}

// Options of a rule evaluation (bit n = option n).
using TPlausibilityCalculationOptions = uint8_t;
constexpr TPlausibilityCalculationOptions PlausibilityCalculationOption(TPlausibilityCalculationOption o) {
  return TPlausibilityCalculationOptions(1u << uint8_t(o));
}

using TMacroParser_OnGetStavixObject = std::function<TSClass_StavixObject*(TSClass_MacroParser& sender, const String& invID)>;
using TMacroParser_OnGetStavixObjectDescriptor = std::function<String(TSClass_MacroParser& sender, const String& invID)>;
using TMacroParser_OnGetOriginalRecord =
    std::function<TSClass_Record*(TSClass_MacroParser& sender, const TSClass_Record& currentMesRecord)>;
using TMacroParser_OnGetDataTypeData = std::function<IMesdataDataType*(
    TSClass_MacroParser& sender, const String& parserDataTypeDescriptor, const String& relatedDataTypeDescriptor)>;

class TSClass_MacroParser : public TS_Stavix {
  STAVIX_CLASS(TSClass_MacroParser, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  TSClass_Macros* Macros() const;
  TSClass_MacroParameters* ParameterReferences() const;
  String DataTypeDescriptor() const { return GetPVString(3); }
  void SetDataTypeDescriptor(const String& v) { SetPVString(3, v); }
  TSClass_Plausibilities* Plausibilities() const;
  TSClass_CalcFormulas* Formulas() const;
  TSClass_StringList* FormulaActions() const;

  // --- run-time fields, set by the owner before the calls ---
  TFormulaCalculationOptions FormulaCalculationOptions = 0;
  bool HasMissingParameters = false;
  String DataBaseUserName;
  IMeasurementDescription* MeasurementDescription = nullptr;
  TSClass_ObjectTypeDefinitions* ObjectTypeDefinitions = nullptr;
  // The field positions that formulas changed in this run.
  TSClass_IDList* CalculatedFields() const { return calculatedFields_.get(); }
  TMacroParser_OnGetStavixObject OnGetStavixObject;
  TMacroParser_OnGetStavixObjectDescriptor OnGetStavixObjectDescriptor;
  TMacroParser_OnGetOriginalRecord OnGetOriginalRecord;
  TMacroParser_OnGetDataTypeData OnGetDataTypeData;

  // --- common steps ---
  // Empties macros, references, rules, formulas, formula actions and calculated fields.
  void Clear();
  // Descriptor, description, definitions and events (not the options or the user name).
  void AssignSettings(TSClass_MacroParser& destination) const;
  // One reference per distinct parameter over all macros.
  void CollectParameterReferences();
  void RemoveParametersByState(TMacroParameterState state);
  void RemoveParametersByType(TMacroParameterType type);
  // The record's value at the parameter's position, with its below-limit mark.
  void SetValueFromRecord(TSClass_MacroParameter& parameter, const TSClass_Record& record);

  // --- resolution passes ---
  void CalculateMeanParameters(TSClass_Record& record);
  void ParseSystemParameters(const TSClass_TableStructure* tableStructure, const TSClass_Record& record);
  void SetFreeIDValue(TSClass_MacroParameter& parameter, const TSClass_Record& record);
  void ParseDataTypeParameters(bool withStatistic);
  void SetDataTypeValues(const TSClass_Record& record, bool statisticsOnly);
  void SetStatisticValue(TSClass_MacroParameter& parameter, const TSClass_Record& record);
  void SetRelatedDataTypeValue(TSClass_MacroParameter& parameter, const IMesdataDataType& data,
                               const TSClass_Record& record);
  void ParseSubDataTypeParameters();
  void SetSubDataTypeValues(const TSClass_Record& record);
  // Object and design-profile references, when the object's type is known;
  // the values follow when the object is at hand (design-profile values
  // only with a record).
  bool ParseObjectParameters(const TSClass_TableStructure* tableStructure, const String& invID,
                             const TSClass_Record* record);
  void SetObjectValues(TSClass_StavixObject& object, const String& invID);
  void SetDesignProfileValues(TSClass_StavixObject& object, const TSClass_Record& record);
  void ParseRecordStructureParameters(const TSClass_FieldDefs& fieldDefs);
  void SetRecordStructureValues(const TSClass_Record& record);
  void SetOriginalValues(const TSClass_Record& record);
  void ParseConstantParameters();

  // The formula of one mean item: "$" around the item and around each of + - * /.
  static String MeanItemFormula(StringView item);

 private:
  // Copies the reference's parsing or value information into every macro.
  void PublishParsing(const TSClass_MacroParameter& parameter);
  void PublishValue(const TSClass_MacroParameter& parameter);
  TSClass_MeasurementDataType* FindParserDataType(StringView descriptor) const;

  StavixPtr<TSClass_IDList> calculatedFields_;

  // --- plausibility rules (TS_MacroParserRules.cpp) and formulas (TS_MacroParserFormulas.cpp) ---
 public:
  // Clears the parser and takes copies of the enabled rules of those kinds.
  void InitializePlausibilities(const TSClass_Plausibilities& sourcePlausibilities, TPlausiTypes plausiTypes);
  // Adds one rule that holds when the condition is true.
  void InitializeSinglePlausibility(const String& singlePlausibility);
  // Evaluates the prepared rules on the record (nothing without a table).
  void CalculateRecordPlausibilities(TSClass_Record& record, TPlausibilityCalculationOptions options);
  void SetPlausibilityValidInfo(TTS_ValidInfo& validInfo) const;
  bool HasPlausibleReadOnlyCondition() const;

  TSClass_CalcFormula* InitializeSingleFormula(const String& singleFormula, bool onlyComplete);
  // Calculates the applicable formulas on the record and writes their
  // results; a formula into SMPNAME, SMPDATE or SMPTIME clears the bit
  // kSaveOptionWithOutMESREGUpdate of mesSaveOptions (the record writer's
  // save options).
  void CalculateRecordFormulas(const TSClass_CalcFormulas& sourceFormulas, TUnitType unitType, TSClass_Record& record,
                               uint8_t& mesSaveOptions);
  static constexpr uint8_t kSaveOptionWithOutMESREGUpdate = 4;
  // Appends each formula action the list does not hold yet.
  void AddActions(TSClass_StringList& destinationList) const;
  void InitializeRecordFormula(const String& formel, const TSClass_FieldDefs& recordFields,
                               TFormulaCalculationOptions calculationOptions);
  double CalculateRecordFormula(TSClass_Record& record, bool& calculationOK);
  // One formula on the record: state, result or error in the formula.
  void CalculateFormulaOnRecord(TSClass_CalcFormula& formula, TSClass_Record& record);
  // A formula text calculated only when every parameter is complete; true
  // when calculated without error, the result text in result.
  bool CalculateCompleteFormula(const String& formula, TSClass_Record& record, String& result);

 private:
  void CalculateFormulaCondition(TSClass_CalcFormula& formula, TSClass_Record& record);
  void CheckFormulaCalculationState(TSClass_CalcFormula& formula);
  void WriteFormulaResult(TSClass_CalcFormula& formula, TSClass_Record& record);
  void MarkNotLastValidFormulas();
  // The message macros of the prepared rules as the rules gave them, so that
  // every record's message starts from the rule's own text.
  std::vector<String> ruleMessageMacros_;
};

void AddMacroParserClasses();

// The ion balance of a measurement record in percent (-999 when it cannot be
// evaluated), given by the hydrochemical diagram parameters of charts, which
// lie above measurements and register it at start-up. Without one the
// macro %IONB stays empty.
using TIonBalanceFunc = double (*)(const TSClass_Record& record, const TSClass_FieldDefs& fieldDefs);
void SetIonBalanceFunc(TIonBalanceFunc func);
TIonBalanceFunc GetIonBalanceFunc();

// --- formula calculation and rule evaluation helpers ---
// A formula over the fields of a record; false in calculationOK when it
// cannot be calculated (the value is then 0).
double MacroParserCalculateFormula(const String& formel, TSClass_Record& record, const TSClass_FieldDefs& recordFields,
                                   TFormulaCalculationOptions calculationOptions, bool& calculationOK);
// Whether the running request is evaluating plausibility rules (the busy
// state is kept per thread, as a request runs on one thread).
bool MacroParserBusy();
// The read-only test of a record, evaluated once per record (the answer is
// kept in the record's RecordReadOnlyType): the read-only rules of the
// system data type, prepared on the parser, hold for the record.
bool MacroParserRecordHasReadOnlyCondition(TSClass_MacroParser& parser, const TSClass_Plausibilities* systemRules,
                                           TSClass_Record& record);

}  // namespace stavix
