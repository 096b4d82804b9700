/*
 * Stores calculation formulas as numbered properties and keeps the outcome of the last run beside
 * them as run-time fields. The on/off settings share the one integer of property 4, where
 * SetOption changes a single bit and leaves the others; the DTL type and the unit choice are each
 * spread over two such bits. The collection creates formulas and tells which active ones write a
 * field for a unit system, while a formula reaches its siblings, data type or table structure
 * through its parents.
 */
#include "measurements/TS_CalcFormula.h"

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_Collections.h"
#include "measurements/TS_CompList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableStructure.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_CalcFormula, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CalcFormulas, TS_Stavix)

TCalcFormulaServices& CalcFormulaServices() {
  static TCalcFormulaServices services;
  return services;
}

// ---------------------------------------------------------------- formula

void TSClass_CalcFormula::InitProperties() {
  inherited::InitProperties();
  // The ids and types must agree with the accessors in the header: 4 is read with GetPVInt32, 6
  // and 7 with GetPVByte, 9 with GetPVInt16.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyInt32>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyByte>(6);
  InitProperty<TS_PropertyByte>(7);
  InitProperty<TS_PropertyString>(8);
  InitProperty<TS_PropertyInt16>(9);
}

void TSClass_CalcFormula::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ForExport = false;
  DestinationField = TS_Stavix::CreateRoot<TSClass_FieldDef>();
  DestinationFieldIndex = -1;
  CalculationState = TFormulaCalculationState::tfcalcs_Unknown;
  ConditionState = TFormulaConditionState::tfcnds_WithoutCondition;
}

void TSClass_CalcFormula::FreeRuntimeFields() {
  DestinationField.reset();
  inherited::FreeRuntimeFields();
}

// Takes over the destination and the last run's outcome. ForExport and TreeNode are not copied and
// keep this object's own values.
void TSClass_CalcFormula::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  auto* other = dynamic_cast<const TSClass_CalcFormula*>(source);
  if (!other) return;
  DestinationFieldIndex = other->DestinationFieldIndex;
  if (other->DestinationField) {
    // The pointer is empty after FreeRuntimeFields or after an assignment from a source without a
    // destination field, so it is recreated first.
    if (!DestinationField) DestinationField = TS_Stavix::CreateRoot<TSClass_FieldDef>();
    DestinationField->AssignClass(other->DestinationField.get());
  } else {
    DestinationField.reset();
  }
  CalculationResult = other->CalculationResult;
  CalculationError = other->CalculationError;
  CalculationState = other->CalculationState;
  ConditionState = other->ConditionState;
}

String TSClass_CalcFormula::GetUserClassName() const {
  String n = Name();
  return n.empty() ? GetMessage(6948) : n;
}

bool TSClass_CalcFormula::ClassIsValid(TTS_ValidInfo& info) const {
  auto fail = [&](uint16_t id) {
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_CalcFormula*>(this);
    info.ErrorMessage = GetMessage(id);
    return false;
  };
  if (Name().empty()) return fail(7042);
  // The duplicate check needs the collection as parent; a formula standing alone passes with any
  // non-empty name. It skips itself, or it would clash with its own name.
  if (auto* formulas = dynamic_cast<const TSClass_CalcFormulas*>(ParentStavix))
    for (int i = 0; i < formulas->Count(); ++i)
      if (formulas->Formula(i) != this && SameText(formulas->Formula(i)->Name(), Name())) return fail(1644);
  return true;
}

void TSClass_CalcFormula::SetOption(int bit, bool on) {
  uint32_t o = uint32_t(Options());
  // With options 4 (only active set), switching bit 3 on gives 4 | 8 = 12, and switching it off
  // again gives 4.
  o = on ? (o | (1u << bit)) : (o & ~(1u << bit));
  SetOptions(int32_t(o));
}

TCalcFormulaDTL TSClass_CalcFormula::DTLType() const {
  // Zero is tested first and so wins if both bits are set; max is stored as neither bit.
  if (GetOption(cfo_DTLZero)) return TCalcFormulaDTL::tcfdtl_zero;
  if (GetOption(cfo_DTLMin)) return TCalcFormulaDTL::tcfdtl_min;
  return TCalcFormulaDTL::tcfdtl_max;
}

void TSClass_CalcFormula::SetDTLType(TCalcFormulaDTL v) {
  // Both bits are written each time so that no earlier choice remains: going from min to zero
  // clears bit 11 and sets bit 7, going to max clears both.
  SetOption(cfo_DTLMin, v == TCalcFormulaDTL::tcfdtl_min);
  SetOption(cfo_DTLZero, v == TCalcFormulaDTL::tcfdtl_zero);
}

String TSClass_CalcFormula::MacroForParser() const { return ProvideText() ? u"§T>" + Formel() : Formel(); }

bool TSClass_CalcFormula::IsSumFormula() const {
  const String f = Formel();
  // This is a plain text search, not a parse: "A+B" qualifies, "A+B*2" does not, and a "-" inside
  // a name rules the formula out too.
  return f.find(u'+') != String::npos && f.find_first_of(u"-*/") == String::npos;
}

String TSClass_CalcFormula::ActionIdent() const {
  if (Action() == TCalcFormulaAction::tcfa_Nothing) return String();
  // A copy-record action with the destination data type "X" gives "1|X".
  return IntToStr(int(Action())) + u"|" + DestinationDataType();
}

int TSClass_CalcFormula::UnitsIndex() const {
  // The imperial bit counts only while the formula is unit-sensitive; on its own it still reads as
  // 0.
  if (!UnitSensitive()) return 0;
  return FpsUnits() ? 2 : 1;
}

void TSClass_CalcFormula::SetUnitsIndex(int index) {
  // Index 2 sets both bits, index 1 only the unit-sensitive one, and 0 or a value outside the
  // range clears both.
  SetUnitSensitive(index == 1 || index == 2);
  SetFpsUnits(index == 2);
}

bool TSClass_CalcFormula::HasUnitType(TUnitType unitType) const {
  if (!UnitSensitive()) return true;
  if (unitType == TUnitType::tuc_imperial && !FpsUnits()) return false;
  if (unitType == TUnitType::tuc_metric && FpsUnits()) return false;
  return true;
}

bool TSClass_CalcFormula::IsDataTypeFormula() const { return GetParentClass(kClassIdMeasurementDataType) != nullptr; }

bool TSClass_CalcFormula::BuildParameterTree(TSClass_StavixTree& tree) const {
  // The data type is looked for first, so a formula below one never offers table structure fields,
  // even when the hook is unset and the tree stays as it was.
  if (TS_Stavix* dataType = GetParentClass(kClassIdMeasurementDataType)) {
    // The data types register the look-up with their classes.
    if (const auto& build = CalcFormulaServices().BuildFormulaParameters) build(*dataType, tree);
    return true;
  }
  if (auto* structure = static_cast<TSClass_TableStructure*>(GetParentClass(TSClass_TableStructure::StaticClassInfo())))
    if (const TSClass_FieldDefs* defs = structure->FieldDefs()) defs->AddFieldNamesToTree(tree, nullptr, 0, String());
  // The result is true even when no names were added, so it does not tell whether the tree has
  // entries.
  return true;
}

String TSClass_CalcFormula::GetCalculationStateHint() const {
  switch (CalculationState) {
    case TFormulaCalculationState::tfcalcs_NotCalculatedOnlyComplete: return GetMessage(5297);
    case TFormulaCalculationState::tfcalcs_NotCalculatedNoRecordValues: return GetMessage(5298);
    case TFormulaCalculationState::tfcalcs_NotCalculatedConditionFalse: return GetMessage(5299);
    case TFormulaCalculationState::tfcalcs_NotCalculatedConditionNotChanged: return GetMessage(5300);
    // An error shows the text stored with the run instead of a fixed message.
    case TFormulaCalculationState::tfcalcs_CalculatedError: return CalculationError;
    case TFormulaCalculationState::tfcalcs_CalculatedNoOverwrite: return GetMessage(8801);
    case TFormulaCalculationState::tfcalcs_CalculatedNotLastValid: return GetMessage(8802);
    default: return String();
  }
}

// ---------------------------------------------------------------- collection

void TSClass_CalcFormulas::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_CalcFormula>();
}

String TSClass_CalcFormulas::GetUserClassName() const { return GetMessage(5686); }

void TSClass_CalcFormulas::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_CalcFormula::StaticClassInfo();
  options.OrderImportant = true;
}

TSTMIdf TSClass_CalcFormulas::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  TSTMIdf idf = StreamIdentifierOfClass(ClassName());
  idf.STM_SVHi = 1;
  idf.STM_SVLo = 1;
  return idf;
}

TSClass_CalcFormula* TSClass_CalcFormulas::AddFormula(const String& name, const String& formel,
                                                      const String& destination) {
  auto* f = static_cast<TSClass_CalcFormula*>(AddClassToCollection(TSClass_CalcFormula::StaticClassInfo()));
  // Only the three texts are set here; the options, including the active bit, keep the values of a
  // newly created formula.
  f->SetName(name);
  f->SetFormel(formel);
  f->SetDestination(destination);
  return f;
}

bool TSClass_CalcFormulas::HasActiveFormulas() const {
  for (int i = 0; i < Count(); ++i)
    if (Formula(i)->Active()) return true;
  return false;
}

bool TSClass_CalcFormulas::HasDestinationActive(StringView fieldName, TUnitType unitType) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_CalcFormula* f = Formula(i);
    // A formula that is not unit-sensitive counts for every unit type, a metric one not for
    // imperial and the reverse. The name is compared with ==, unlike the SameText of the duplicate
    // check.
    if (f->HasUnitType(unitType) && f->Active() && f->Destination() == fieldName) return true;
  }
  return false;
}

void TSClass_CalcFormulas::DeaktivateAll() {
  for (int i = 0; i < Count(); ++i) Formula(i)->SetActive(false);
}

}  // namespace stavix
