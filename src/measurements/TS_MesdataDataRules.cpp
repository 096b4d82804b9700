// The rules of the measurement data of an object: plausibility, read-only
// conditions and formulas of records, run through a macro parser prepared
// for the data type, down to detail records and up to master records.
#include "core/TS_StringList.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataData.h"
#include "measurements/TS_MesdataDataTypes.h"
#include "measurements/TS_Plausibilities.h"
#include "measurements/TS_Plausibility.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

using MDT = TSClass_MeasurementDataType;

// Positions of two columns in a measurement record. A detail record belongs to a master when its
// value at 6 equals the master's value at 2, so both numbers must follow the column order of the
// loaded tables.
constexpr int kRulesSMPID = 2;
constexpr int kRulesPARSMPID = 6;

// Once this has returned true, a caller may use systemType and its CalcFormulas() without testing
// them for null. An empty formula list counts as no formulas, which saves preparing a parser and
// walking the records.
bool RulesHaveFormulas(const MDT* systemType) {
  return systemType && systemType->CalcFormulas() && systemType->CalcFormulas()->Count() > 0;
}

// Appends copies, so the results outlive the parser, which the callers release on return. Entries
// from earlier calculations stay in the destination.
void RulesAppendFormulas(const TSClass_MacroParser& parser, TSClass_CalcFormulas& destination) {
  const TSClass_CalcFormulas* formulas = parser.Formulas();
  if (!formulas) return;
  for (int i = 0; i < formulas->Count(); ++i) destination.AddClassCopyToCollection(*formulas->Formula(i));
}

// Gives one level only, in the order of the groups and of the types within them; deeper levels are
// reached by recursion in COMPLEX_CalculateDetailRecords. The pointers are borrowed from dataType
// and must not outlive it. A type without groups gives an empty list.
std::vector<const MDT*> RulesDirectSubTypes(const MDT& dataType) {
  std::vector<const MDT*> out;
  const TSClass_MeasurementDataTypeGroups* groups = dataType.MeasurementDataTypeGroups();
  if (!groups) return out;
  for (int g = 0; g < groups->Count(); ++g)
    if (auto* group = dynamic_cast<TSClass_MeasurementDataTypeGroup*>(groups->ObjectAt(g)))
      if (TSClass_MeasurementDataTypes* list = group->MeasurementDataTypes())
        for (int i = 0; i < list->Count(); ++i) out.push_back(list->DataType(i));
  return out;
}

}  // namespace

// The caller owns the parser, but its event handlers capture this object, so the parser must be
// gone before this object is. The handlers look up this object's events when they are called, so
// an event assigned after the preparation still takes effect.
StavixPtr<TSClass_MacroParser> TSClass_MesdataData::PrepareMacroParser(TPJO_Database& db,
                                                                      const TSClass_MeasurementDataType& dataType) {
  auto parser = TS_Stavix::CreateRoot<TSClass_MacroParser>();
  parser->SetDataTypeDescriptor(dataType.Descriptor());
  // Sets the whole option word, so a caller that needs a further option has to add its bit
  // afterwards, as COMPLEX_CalculateSingleRecord does.
  parser->FormulaCalculationOptions =
      dataType.Option_LabCondition()
          ? FormulaCalculationOption(TFormulaCalculationOption::trecfcopt_DataTypeLabCondition)
          : TFormulaCalculationOptions(0);
  parser->DataBaseUserName = db.UserName();
  parser->MeasurementDescription = MEASUREMENTS_DatabaseINV(db);
  parser->ObjectTypeDefinitions = db.DatabaseOTD();
  // Calling an empty std::function throws, so each of the four forwarders tests its event first
  // and answers with null or an empty string when none is assigned.
  parser->OnGetStavixObject = [this](TSClass_MacroParser& sender, const String& invID) -> TSClass_StavixObject* {
    return OnGetStavixObject ? OnGetStavixObject(sender, invID) : nullptr;
  };
  parser->OnGetStavixObjectDescriptor = [this](TSClass_MacroParser& sender, const String& invID) -> String {
    return OnGetStavixObjectDescriptor ? OnGetStavixObjectDescriptor(sender, invID) : String();
  };
  parser->OnGetOriginalRecord = [this](TSClass_MacroParser& sender,
                                       const TSClass_Record& current) -> TSClass_Record* {
    return OnGetOriginalRecord ? OnGetOriginalRecord(sender, current) : nullptr;
  };
  parser->OnGetDataTypeData = [this](TSClass_MacroParser& sender, const String& parserType,
                                     const String& relatedType) -> IMesdataDataType* {
    return OnGetDataTypeData ? OnGetDataTypeData(sender, parserType, relatedType) : nullptr;
  };
  return parser;
}

void TSClass_MesdataData::ValidateRecordContent(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                                TSClass_Record& record, TTS_ValidInfo& validInfo) {
  const MDT* system = SystemDataTypeOf(dataType);
  // Without validation conditions validInfo is left exactly as the caller passed it.
  if (!system || !system->Plausibilities() || !system->Plausibilities()->HasValidationConditions()) return;
  auto parser = PrepareMacroParser(db, dataType);
  // The order is fixed: the rules are set up, then evaluated on the record, and only then is the
  // outcome handed to validInfo. Only plausibilities of the error type take part.
  parser->InitializePlausibilities(*system->Plausibilities(), PlausiTypes(TPlausiType::pt_Error));
  parser->CalculateRecordPlausibilities(
      record, PlausibilityCalculationOption(TPlausibilityCalculationOption::tplclcopt_DontCalcEmptyParameters));
  parser->SetPlausibilityValidInfo(validInfo);
}

// The record itself carries the answer in RecordReadOnlyType, so the rules are looked up only
// while it is still rroyt_NotCalculated. A record whose values change keeps a stored answer here
// until that field is set back. A null data type gives false and stores nothing.
bool TSClass_MesdataData::RecordHasReadOnlyCondition(TPJO_Database& db, const TSClass_MeasurementDataType* dataType,
                                                     TSClass_Record& record) {
  if (!dataType) return false;
  if (record.RecordReadOnlyType == TRecordReadOnlyType::rroyt_NotCalculated) {
    // a parser is prepared only when the system data type has read-only rules
    const MDT* system = SystemDataTypeOf(*dataType);
    const TSClass_Plausibilities* rules = system ? system->Plausibilities() : nullptr;
    if (rules && rules->HasReadOnlyConditions()) {
      auto parser = PrepareMacroParser(db, *dataType);
      return MacroParserRecordHasReadOnlyCondition(*parser, rules, record);
    }
    // Having no read-only rules is stored as a definite false, so the next call for this record
    // skips the search in the system description.
    record.RecordReadOnlyType = TRecordReadOnlyType::rroyt_ReadOnlyConditionFalse;
  }
  return record.RecordReadOnlyType == TRecordReadOnlyType::rroyt_ReadOnlyConditionTrue;
}

// Stops at the first read-only record, since one is enough to decide for the whole tree. Empty
// references give false.
bool TSClass_MesdataData::DetailRecordHasReadOnlyCondition(TPJO_Database& db,
                                                           const TComplexDataTypeRecordReferences& references) {
  for (int i = 0; i < references.Count(); ++i) {
    const TComplexDataTypeRecords& item = *references.At(i);
    for (TSClass_Record* record : item.RecordReferences)
      if (RecordHasReadOnlyCondition(db, item.DataTypeReference, *record)) return true;
  }
  return false;
}

// Calculates the record but does not save it, unlike the detail and master variants: no record
// action is called and saveOptions is dropped at the end.
void TSClass_MesdataData::COMPLEX_CalculateSingleRecord(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                                        TSClass_Record& record, TUnitType currentUnitType,
                                                        bool onRecordDuplicate) {
  const MDT* system = SystemDataTypeOf(dataType);
  if (!system || !system->CalcFormulas()) return;
  auto parser = PrepareMacroParser(db, dataType);
  // Added with a bitwise or, so that the lab condition option set during the preparation is kept.
  if (onRecordDuplicate)
    parser->FormulaCalculationOptions |= FormulaCalculationOption(TFormulaCalculationOption::trecfcopt_OnRecordDuplicate);
  uint8_t saveOptions = 0;
  parser->CalculateRecordFormulas(*system->CalcFormulas(), currentUnitType, record, saveOptions);
  // Actions and formulas must be collected after the calculation and before the parser goes out of
  // scope. Both lists belong to this object and gather the results of several calls.
  parser->AddActions(*FormulaActions());
  RulesAppendFormulas(*parser, *CalcFormulasResults());
}

// Works downwards through the loaded tables, depth first. With a master whose sample id is 17, it
// calculates the records whose parent id is 17; if one of them, with sample id 23, is changed, the
// next level is searched for parent id 23.
void TSClass_MesdataData::COMPLEX_CalculateDetailRecords(TPJO_Database& db,
                                                         const TSClass_MeasurementDataType& masterDataType,
                                                         const TSClass_Record& masterRecord,
                                                         TUnitType currentUnitType) {
  const String masterKey = masterRecord.GetValue(kRulesSMPID);
  for (const MDT* detailType : RulesDirectSubTypes(masterDataType)) {
    TSClass_MesdataDataType* data = GetMesdataDataTypes()->FindMesdataDataType(detailType->Descriptor());
    // A sub type that has no entry here, or no formulas below, is passed over together with
    // everything beneath it, because the recursion starts only from a calculated record.
    if (!data) continue;
    const MDT* system = SystemDataTypeOf(*detailType);
    if (!RulesHaveFormulas(system)) continue;
    // One parser serves all records of this sub type; the recursion prepares its own for the next
    // level.
    auto parser = PrepareMacroParser(db, *detailType);
    TSClass_Table& table = *data->LoadedDataTypeTable;
    for (int i = 0; i < table.RecordCount(); ++i) {
      TSClass_Record& record = *table.GetRecord(i);
      if (record.GetValue(kRulesPARSMPID) != masterKey) continue;
      if (RecordHasReadOnlyCondition(db, detailType, record)) continue;
      // Set anew for each record, so that nothing from the calculation of one record reaches the
      // save of the next.
      uint8_t saveOptions = TMESSave::msop_WithOutMESREGUpdate;
      parser->CalculateRecordFormulas(*system->CalcFormulas(), currentUnitType, record, saveOptions);
      // The update state decides both the save and the descent: a record not in that state is
      // neither written nor followed to its own details.
      if (record.RecordState() != TRecordState::trst_update) continue;
      MEASUREMENTS_RecordAction(db, *detailType, record, saveOptions, TExeCmdAction::tecmd_update);
      CalculatedDataTypes.insert(detailType->Descriptor());
      COMPLEX_CalculateDetailRecords(db, *detailType, record, currentUnitType);
    }
  }
}

// Climbs one level per call and saves each changed master on the way. The climb ends at an empty
// key, at the top data type, at a level without formulas, at a master that is not found or is
// read-only, or at one that needs no update.
void TSClass_MesdataData::COMPLEX_CalculateMasterRecords(TPJO_Database& db,
                                                         const TSClass_MeasurementDataType& detailDataType,
                                                         const String& masterRecordKey, TUnitType currentUnitType) {
  if (masterRecordKey.empty()) return;
  const MDT* parent = detailDataType.INFO_GetParentDataType();
  if (!parent) return;
  const MDT* system = SystemDataTypeOf(*parent);
  if (!RulesHaveFormulas(system)) return;
  TSClass_Record* master = COMPLEX_GetMasterRecord(*parent, masterRecordKey);
  if (!master || RecordHasReadOnlyCondition(db, parent, *master)) return;
  auto parser = PrepareMacroParser(db, *parent);
  uint8_t saveOptions = TMESSave::msop_WithOutMESREGUpdate;
  parser->CalculateRecordFormulas(*system->CalcFormulas(), currentUnitType, *master, saveOptions);
  // Stands before the state test, so the formulas are reported even when the master did not
  // change.
  RulesAppendFormulas(*parser, *CalcFormulasResults());
  if (master->RecordState() != TRecordState::trst_update) return;
  MEASUREMENTS_RecordAction(db, *parent, *master, saveOptions, TExeCmdAction::tecmd_update);
  CalculatedDataTypes.insert(parent->Descriptor());
  COMPLEX_CalculateMasterRecords(db, *parent, master->MES_GetMasterRecordKey(), currentUnitType);
}

// The order matters: details come first, so that a formula of the record that draws on them meets
// recalculated values, and the masters come last for the same reason. The middle step leaves the
// record itself unsaved, while the details and masters are written.
void TSClass_MesdataData::COMPLEX_CalculateComplexRecord(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                                         TSClass_Record& record, TUnitType currentUnitType) {
  COMPLEX_CalculateDetailRecords(db, dataType, record, currentUnitType);
  COMPLEX_CalculateSingleRecord(db, dataType, record, currentUnitType, false);
  COMPLEX_CalculateMasterRecords(db, dataType, record.MES_GetMasterRecordKey(), currentUnitType);
}

}  // namespace stavix
