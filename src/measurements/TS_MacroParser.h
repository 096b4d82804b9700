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

#include "core/TS_OBJ.h"
#include "measurements/TS_Macros.h"

namespace stavix {

class IMeasurementDescription;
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

using TMacroParser_OnGetStavixObject = std::function<TSClass_StavixObject*(TSClass_MacroParser& sender, const String& invID)>;
using TMacroParser_OnGetStavixObjectDescriptor = std::function<String(TSClass_MacroParser& sender, const String& invID)>;
using TMacroParser_OnGetOriginalRecord =
    std::function<TSClass_Record*(TSClass_MacroParser& sender, const TSClass_Record& currentMesRecord)>;
using TMacroParser_OnGetDataTypeData = std::function<IMesdataDataType*(
    TSClass_MacroParser& sender, const String& parserDataTypeDescriptor, const String& relatedDataTypeDescriptor)>;

// What the parser asks of the formula calculation, which registers it.
struct TMacroParserServices {
  // Calculates one formula text on the record with the nested parser, only
  // when every parameter is complete; true without error, the result text
  // in result.
  std::function<bool(TSClass_MacroParser& nested, const String& formula, TSClass_Record& record, String& result)>
      CalculateCompleteFormula;
};
TMacroParserServices& MacroParserServices();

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
};

void AddMacroParserClasses();

}  // namespace stavix
