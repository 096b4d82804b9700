// Formula calculation on one measurement record: the formulas of a data type
// are resolved by the parser's passes, checked against their condition and
// completeness, evaluated and written back into their destination fields
// (overwrite and last-valid rules); and single formulas over the fields of a
// record for charts and time lines.
#include <exception>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_MacroParser.h"
#include "measurements/TS_Plausibilities.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_SMesImportRecordInfo.h"
#include "model/TS_Table.h"

namespace stavix {

namespace {

using FCalc = TFormulaCalculationState;
using FCond = TFormulaConditionState;

// The condition as a single rule on the record: true when it was calculated
// and holds.
bool FormulaConditionHolds(const TSClass_MacroParser& settings, const String& condition, TSClass_Record& record) {
  // The condition runs in a parser of its own, because preparing and evaluating a rule would
  // otherwise mix with the macros and references the calling parser still needs for the formula
  // itself.
  auto nested = TS_Stavix::CreateRoot<TSClass_MacroParser>();
  settings.AssignSettings(*nested);
  nested->InitializeSinglePlausibility(condition);
  // This does nothing when the record has no table, so the caller must make sure that one is set
  // as its parent.
  nested->CalculateRecordPlausibilities(record, 0);
  const TSClass_Plausibility* rule = nested->Plausibilities()->Rule(0);
  // A rule that could not be calculated counts as not holding, so a formula with a faulty
  // condition is skipped rather than run.
  return rule->PlausiState == TPlausiState::pstate_Calculated && rule->IsPlausible;
}

// Gives a record a table as parent for the time of an evaluation.
class FormulaRecordParent {
 public:
  // The record keeps its former parent in saved_. It must outlive this guard, which holds only a
  // reference to it.
  FormulaRecordParent(TSClass_Record& record, TSClass_Table* table) : record_(record), saved_(record.ParentStavix) {
    record_.ParentStavix = table;
  }
  // Restoring in the destructor puts the parent back even when the evaluation throws.
  ~FormulaRecordParent() { record_.ParentStavix = saved_; }
  FormulaRecordParent(const FormulaRecordParent&) = delete;
  FormulaRecordParent& operator=(const FormulaRecordParent&) = delete;

 private:
  TSClass_Record& record_;
  TS_Stavix* saved_;
};

bool FormulaIsRegisterField(StringView fieldName) {
  return SameText(fieldName, u"SMPNAME") || SameText(fieldName, u"SMPDATE") || SameText(fieldName, u"SMPTIME");
}

}  // namespace

// ------------------------------------------------------------------ one formula

TSClass_CalcFormula* TSClass_MacroParser::InitializeSingleFormula(const String& singleFormula, bool onlyComplete) {
  TSClass_CalcFormula* formula = Formulas()->AddFormula(String(), singleFormula, String());
  formula->SetOnlyComplete(onlyComplete);
  // A negative index means there is no destination: WriteFormulaResult returns at once for it, so
  // a single formula never changes the record.
  formula->DestinationFieldIndex = -1;
  Macros()->CheckAddMacro(formula->MacroForParser(), TMacroType::mpmact_Numeric);
  return formula;
}

// A formula that resolves to NULL also returns true, with an empty result, so callers must not
// take an empty text for a failure. The formula stays in Formulas() until the parser is cleared.
bool TSClass_MacroParser::CalculateCompleteFormula(const String& formula, TSClass_Record& record, String& result) {
  TSClass_CalcFormula* single = InitializeSingleFormula(formula, true);
  CalculateFormulaOnRecord(*single, record);
  result = single->CalculationResult;
  return single->CalculationState == FCalc::tfcalcs_Calculated;
}

// Resolves the formula's macro against the record, then decides by condition and completeness
// whether to evaluate it. The outcome stays in the formula; writing it to the record is left to
// the caller. Without a table the formula keeps the state it came with.
void TSClass_MacroParser::CalculateFormulaOnRecord(TSClass_CalcFormula& formula, TSClass_Record& record) {
  TSClass_Table* table = record.ParentTable();
  if (!table) return;
  // Macros and references are rebuilt for each formula, so one that runs after another sees the
  // field values the earlier one has just written.
  Macros()->Clear();
  ParameterReferences()->Clear();
  // This text is also the key by which the macro is found again after the passes.
  const String macroText = formula.MacroForParser();
  Macros()->CheckAddMacro(macroText, formula.ProvideText() ? TMacroType::mpmact_Text : TMacroType::mpmact_Numeric);
  CollectParameterReferences();

  CalculateMeanParameters(record);
  ParseSystemParameters(record.TableStructure(), record);
  ParseDataTypeParameters(false);
  SetDataTypeValues(record, false);
  ParseSubDataTypeParameters();
  SetSubDataTypeValues(record);
  // The value at position 0 serves as the inventory id by which the object is looked up.
  ParseObjectParameters(record.TableStructure(), record.GetValue(0), &record);
  ParseRecordStructureParameters(*table->FieldDefs());
  SetRecordStructureValues(record);
  ParseConstantParameters();

  // All passes must be through before this point, and formatting comes before building, as the
  // final macro text is put together from the formatted values.
  Macros()->FormatValues();
  Macros()->BuildFinalMacros();

  // The condition goes first because the state check reads the ConditionState it leaves behind.
  CalculateFormulaCondition(formula, record);
  CheckFormulaCalculationState(formula);
  if (formula.CalculationState != FCalc::tfcalcs_CalculatedStarted) return;

  const TSClass_Macro* macro = Macros()->FindMacro(macroText);
  if (!macro) {
    formula.DestinationFieldIndex = -1;
    formula.CalculationState = FCalc::tfcalcs_Unknown;
    return;
  }
  String text = macro->CalculationMacro();
  formula.CalculationResult.clear();
  formula.CalculationError.clear();
  // NULL switches the formula to text with an empty result. WriteFormulaResult drops an empty
  // numeric result but lets an empty text through, so this is how a formula can empty its
  // destination field.
  if (SameText(Ext_Str::Trim(text), u"NULL")) {
    formula.SetProvideText(true);
    formula.CalculationState = FCalc::tfcalcs_Calculated;
    return;
  }
  const TSClass_MacroParameters* parameters = macro->MacroParameters();
  // When all values of a sum are below their detection limits, one limit replaces the sum. The
  // limits are negative here, so the names cross over: with -2 and -5, tcfdtl_max takes the
  // minimum, -5, and tcfdtl_min the maximum, -2.
  if (formula.IsSumFormula() && parameters->HasOnlyDetectionLimits() &&
      parameters->GetMinBelowDetectionValue() < 0) {
    switch (formula.DTLType()) {
      case TCalcFormulaDTL::tcfdtl_max: text = Ext_Str::FloatToDotStrGeneral(parameters->GetMinBelowDetectionValue()); break;
      case TCalcFormulaDTL::tcfdtl_min: text = Ext_Str::FloatToDotStrGeneral(parameters->GetMaxBelowDetectionValue()); break;
      case TCalcFormulaDTL::tcfdtl_zero: text = u"0"; break;
    }
  }
  // A text macro is not calculated: its resolved text is the result.
  if (macro->MacroType() == TMacroType::mpmact_Text) {
    formula.CalculationResult = text;
    formula.CalculationState = FCalc::tfcalcs_Calculated;
    return;
  }
  double value = 0;
  String message;
  if (CalcFormulaValueMsg(text, value, message)) {
    formula.CalculationResult = Ext_Str::FloatToDotStrGeneral(value);
    formula.CalculationState = FCalc::tfcalcs_Calculated;
  } else {
    // CalculationResult was cleared above, so a failed formula carries only its message.
    formula.CalculationError = message;
    formula.CalculationState = FCalc::tfcalcs_CalculatedError;
  }
}

void TSClass_MacroParser::CalculateFormulaCondition(TSClass_CalcFormula& formula, TSClass_Record& record) {
  const String condition = formula.Condition();
  if (condition.empty()) {
    formula.ConditionState = FCond::tfcnds_WithoutCondition;
    return;
  }
  if (!FormulaConditionHolds(*this, condition, record)) {
    formula.ConditionState = FCond::tfcnds_ConditionFalse;
    return;
  }
  // This state stands, and the formula runs, when the option is off, no event is set or no
  // original record is found.
  formula.ConditionState = FCond::tfcnds_ConditionTrue;
  if (!formula.ExecOnCondResChange() || !OnGetOriginalRecord) return;
  TSClass_Record* original = OnGetOriginalRecord(*this, record);
  if (!original) return;
  // The original borrows the current record's table, as rules are evaluated only on a record with
  // a table.
  FormulaRecordParent parent(*original, record.ParentTable());
  // The condition already held before the change, so the formula is not run again; it runs only
  // when the condition went from false to true.
  if (FormulaConditionHolds(*this, condition, *original)) formula.ConditionState = FCond::tfcnds_ConditionNotChanged;
}

// Completeness is tested before the condition: an only-complete formula with an empty value ends
// as NotCalculatedOnlyComplete even if its condition is false as well.
void TSClass_MacroParser::CheckFormulaCalculationState(TSClass_CalcFormula& formula) {
  formula.CalculationState = FCalc::tfcalcs_Unknown;
  const TSClass_Macro* macro = Macros()->FindMacro(formula.MacroForParser());
  if (!macro) return;
  const TSClass_MacroParameters* parameters = macro->MacroParameters();
  // A macro without parameters, such as a plain number, has nothing to be incomplete and depends
  // on the condition alone.
  if (parameters->Count() > 0) {
    if (formula.OnlyComplete() && (parameters->HasParametersState(TMacroParameterState::mpast_undefined) ||
                                   parameters->HasParametersState(TMacroParameterState::mpast_ParameterMissing) ||
                                   parameters->HasParametersState(TMacroParameterState::mpast_EmptyValue))) {
      formula.CalculationState = FCalc::tfcalcs_NotCalculatedOnlyComplete;
      return;
    }
    // A numeric formula with parameters needs at least one in the record value state; otherwise it
    // would give a result without any measured value behind it.
    if (macro->MacroType() == TMacroType::mpmact_Numeric &&
        !parameters->HasParametersState(TMacroParameterState::mpast_RecordValue)) {
      formula.CalculationState = FCalc::tfcalcs_NotCalculatedNoRecordValues;
      return;
    }
  }
  switch (formula.ConditionState) {
    case FCond::tfcnds_ConditionFalse: formula.CalculationState = FCalc::tfcalcs_NotCalculatedConditionFalse; break;
    case FCond::tfcnds_ConditionNotChanged:
      formula.CalculationState = FCalc::tfcalcs_NotCalculatedConditionNotChanged;
      break;
    // Covers both a condition that holds and a formula without one.
    default: formula.CalculationState = FCalc::tfcalcs_CalculatedStarted; break;
  }
}

// ------------------------------------------------------------------ formulas of a data type

void TSClass_MacroParser::CalculateRecordFormulas(const TSClass_CalcFormulas& sourceFormulas, TUnitType unitType,
                                                  TSClass_Record& record, uint8_t& mesSaveOptions) {
  // This also drops the formulas, actions and calculated fields of the previous run, so callers
  // must collect them before the next record.
  Clear();
  TSClass_Table* table = record.ParentTable();
  if (!table) return;
  const TSClass_FieldDefs& fieldDefs = *table->FieldDefs();
  const bool onDuplicate =
      FormulaCalculationOptions & FormulaCalculationOption(TFormulaCalculationOption::trecfcopt_OnRecordDuplicate);
  const bool labCondition =
      FormulaCalculationOptions & FormulaCalculationOption(TFormulaCalculationOption::trecfcopt_DataTypeLabCondition);
  for (int i = 0; i < sourceFormulas.Count(); ++i) {
    const TSClass_CalcFormula& source = *sourceFormulas.Formula(i);
    if (source.Formel().empty() || !source.Active() || !source.HasUnitType(unitType) ||
        (source.ExecuteOnDuplicate() && !onDuplicate))
      continue;
    // The source formulas belong to the shared description: the run's state
    // goes into the copy only.
    int index = -1;
    TSClass_FieldDef* destination = fieldDefs.FindFieldDef(source.Destination(), index);
    if (!destination || index < 0) continue;
    // Under the lab condition, only destinations that the record reports as lab created are
    // calculated.
    if (labCondition && !record.MES_IsLabCreated(index)) continue;
    auto* formula = static_cast<TSClass_CalcFormula*>(Formulas()->AddClassCopyToCollection(source));
    formula->DestinationField = TS_Stavix::CreateRoot<TSClass_FieldDef>();
    formula->DestinationField->AssignClass(destination);
    formula->DestinationFieldIndex = index;
    formula->CalculationResult.clear();
    formula->CalculationError.clear();
    formula->CalculationState = FCalc::tfcalcs_Unknown;
    formula->ConditionState = FCond::tfcnds_WithoutCondition;
    // The bit is cleared before the calculation, so it goes even if the formula then fails or
    // leaves the field unchanged.
    if (FormulaIsRegisterField(destination->Field_Name())) mesSaveOptions &= uint8_t(~kSaveOptionWithOutMESREGUpdate);
    // An exception is kept as this formula's error, and the remaining formulas still run.
    try {
      CalculateFormulaOnRecord(*formula, record);
    } catch (const std::exception& e) {
      std::vector<String> lines;
      GetErrorsReversed(e, lines);
      String error;
      for (const String& line : lines) {
        if (!error.empty()) error += u"\r\n";
        error += line;
      }
      formula->CalculationError = error;
      formula->CalculationState = FCalc::tfcalcs_CalculatedError;
    }
    // Ordinary results are written at once for later formulas to use. Last-valid ones wait until
    // the loop ends, since a later formula may still replace them.
    if (!formula->LastValid()) WriteFormulaResult(*formula, record);
  }
  MarkNotLastValidFormulas();
  TSClass_CalcFormulas* formulas = Formulas();
  for (int i = 0; i < formulas->Count(); ++i) {
    TSClass_CalcFormula& formula = *formulas->Formula(i);
    if (formula.LastValid() && formula.CalculationState == FCalc::tfcalcs_Calculated)
      WriteFormulaResult(formula, record);
  }
}

// If two last-valid formulas for field 7 are both calculated, the first is marked and only the
// second gets written. Must run after all formulas are calculated and before the last-valid ones
// are written.
void TSClass_MacroParser::MarkNotLastValidFormulas() {
  TSClass_CalcFormulas* formulas = Formulas();
  for (int i = 0; i < formulas->Count(); ++i) {
    TSClass_CalcFormula& formula = *formulas->Formula(i);
    if (!formula.LastValid() || formula.CalculationState != FCalc::tfcalcs_Calculated) continue;
    for (int j = i + 1; j < formulas->Count(); ++j) {
      const TSClass_CalcFormula& later = *formulas->Formula(j);
      // Only a later result that stands counts: one the filled destination
      // refused leaves the last-valid formula to write.
      if (later.DestinationFieldIndex == formula.DestinationFieldIndex &&
          later.CalculationState == FCalc::tfcalcs_Calculated) {
        formula.CalculationState = FCalc::tfcalcs_CalculatedNotLastValid;
        break;
      }
    }
  }
}

// Leaves the record untouched when the value would stay the same; the state then remains
// Calculated, so the result still counts in MarkNotLastValidFormulas.
void TSClass_MacroParser::WriteFormulaResult(TSClass_CalcFormula& formula, TSClass_Record& record) {
  if (formula.CalculationState != FCalc::tfcalcs_Calculated) return;
  const int index = formula.DestinationFieldIndex;
  if (index < 0) return;
  String text;
  if (formula.ProvideText()) {
    if (formula.CalculationResult == record.GetValue(index)) return;
    text = formula.CalculationResult;
  } else {
    if (formula.CalculationResult.empty()) return;
    bool ok = false;
    const double value = Ext_Str::TextToFloatCheck(formula.CalculationResult, ok);
    if (!ok) return;
    text = formula.DestinationField ? formula.DestinationField->GetRealFormatIString(value)
                                    : Ext_Str::FloatToDotStrGeneral(value);
    // The value is compared as formatted for the field, so rounding is not taken for a change:
    // with two decimals, a result of 3.14159 leaves a stored 3.14 alone.
    if (!record.GetValueEmpty(index)) {
      bool currentOK = false;
      const double current = Ext_Str::TextToFloatCheck(record.GetValue(index), currentOK);
      bool formattedOK = false;
      const double formatted = Ext_Str::TextToFloatCheck(text, formattedOK);
      if (currentOK && formattedOK && Ext_math::SameValueTol(current, formatted)) return;
    }
  }
  if (!record.ChangeValue(index, text, formula.Overwrite())) {
    formula.CalculationState = FCalc::tfcalcs_CalculatedNoOverwrite;
    return;
  }
  // From here on the value has really changed, so only now are the record state, the field
  // position and the action noted.
  record.SetRecordState(TRecordState::trst_update);
  CalculatedFields()->AddNotExistingID(uint32_t(index));
  const String action = formula.ActionIdent();
  if (!action.empty() && !FormulaActions()->HasString(action, true)) FormulaActions()->AddString(action);
  if (auto* import = dynamic_cast<TSClass_SMesImportRecordInfo*>(record.RecordClassData()))
    import->ValueInfos()->AddUpdateInfo(index, TSMesImportValueUpdateState::smius_Calculate);
}

// Call it before the next CalculateRecordFormulas, which empties the parser's own list.
void TSClass_MacroParser::AddActions(TSClass_StringList& destinationList) const {
  const TSClass_StringList* actions = FormulaActions();
  for (int i = 0; i < actions->LineCount(); ++i) {
    const String action = actions->GetString(i);
    if (!destinationList.HasString(action, true)) destinationList.AddString(action);
  }
}

// ------------------------------------------------------------------ a formula over the fields of a record

void TSClass_MacroParser::InitializeRecordFormula(const String& formel, const TSClass_FieldDefs& recordFields,
                                                  TFormulaCalculationOptions calculationOptions) {
  // Resolves the formula against the field definitions once, so that CalculateRecordFormula can
  // then be repeated for many records. It expects a parser without macros, as both methods work on
  // the first one.
  HasMissingParameters = false;
  TSClass_Macro* macro = Macros()->CheckAddMacro(formel, TMacroType::mpmact_Numeric);
  if (!macro) return;
  CollectParameterReferences();
  ParseRecordStructureParameters(recordFields);
  FormulaCalculationOptions = calculationOptions;
  HasMissingParameters =
      Macros()->Item(0)->MacroParameters()->HasParametersState(TMacroParameterState::mpast_ParameterMissing);
}

// The return value 0 is also a possible result, so callers must look at calculationOK.
double TSClass_MacroParser::CalculateRecordFormula(TSClass_Record& record, bool& calculationOK) {
  calculationOK = false;
  if (Macros()->Count() == 0) return 0;
  const bool emptyToZero =
      FormulaCalculationOptions & FormulaCalculationOption(TFormulaCalculationOption::trecfcopt_EmptyValuesToZero);
  // A field missing from the definitions blocks every record, unless empty values are to count as
  // zero.
  if (HasMissingParameters && !emptyToZero) return 0;
  TSClass_Macro* macro = Macros()->Item(0);
  // Removes the values of the previous record before this one's are set.
  macro->ResetValueInfo();
  SetRecordStructureValues(record);
  if (!emptyToZero && macro->MacroParameters()->HasParametersState(TMacroParameterState::mpast_EmptyValue)) return 0;
  macro->MacroParameters()->FormatValues();
  macro->BuildFinalMacro();
  double value = 0;
  String message;
  if (!CalcFormulaValueMsg(macro->CalculationMacro(), value, message)) return 0;
  calculationOK = true;
  return value;
}

// Parses the formula anew on each call; for a series of records it is cheaper to keep one
// initialized parser.
double MacroParserCalculateFormula(const String& formel, TSClass_Record& record, const TSClass_FieldDefs& recordFields,
                                   TFormulaCalculationOptions calculationOptions, bool& calculationOK) {
  auto parser = TS_Stavix::CreateRoot<TSClass_MacroParser>();
  parser->InitializeRecordFormula(formel, recordFields, calculationOptions);
  return parser->CalculateRecordFormula(record, calculationOK);
}

}  // namespace stavix
