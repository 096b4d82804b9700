// The measurement data of one measurement point (one inventory id): its
// loaded data types, and the operations that treat a complex (master and
// detail) data type as one: loading and unloading a whole tree, moving the
// loaded tables to another tree's structure, collecting the detail records
// of master records, inserting copies of a master record with all its
// detail records under new sample ids, finding master records, and running
// the plausibility, read-only and calculation rules of records through the
// macro parser, down to the detail records and up to the master records.
//
// Rules, formulas and read-only conditions always come from the data type
// of the same descriptor in the system library's description; the parser is
// prepared with the database's data type.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "core/TS_OBJ.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/TS_MacroParser.h"
#include "model/TS_FieldDef.h"
#include "model/TS_Record.h"

namespace stavix {

class TPJO_Database;
class TSClass_CalcFormulas;
class TSClass_MeasurementDataType;
class TSClass_MesdataDataType;
class TSClass_MesdataDataTypes;
class TSClass_StringList;
class TTS_ValidInfo;

// The records of one sub data type collected for master records: referenced,
// never owned.
struct TComplexDataTypeRecords {
  const TSClass_MeasurementDataType* DataTypeReference = nullptr;
  TSClass_MesdataDataType* MesdataDataTypeReference = nullptr;
  std::vector<TSClass_Record*> RecordReferences;
};

// The collected detail records of a master record, one item per sub data type.
class TComplexDataTypeRecordReferences {
 public:
  String InfoMsg;
  int32_t TotalRecordCount = 0;
  int Count() const { return int(items_.size()); }
  TComplexDataTypeRecords* At(int i) const { return items_.at(size_t(i)).get(); }
  TComplexDataTypeRecords& Add(const TSClass_MeasurementDataType& dataType, TSClass_MesdataDataType& data);
  // The first item whose data type has the descriptor (case ignored); none when none.
  TComplexDataTypeRecords* FindDataType(StringView dataTypeDescriptor) const;

 private:
  std::vector<std::unique_ptr<TComplexDataTypeRecords>> items_;
};

enum class TMESInsertDetailRecordOption : uint8_t {
  midro_ClearGuid,             // the copies get no global id
  midro_WithoutRootRecord,     // the master is posted already; only its details are inserted
  midro_AddToMesdataDataType,  // the copies are added to the loaded tables as well
  midro_ShowProgress
};
using TMESInsertDetailRecordOptions = uint8_t;  // bit n = option n
constexpr TMESInsertDetailRecordOptions InsertDetailRecordOption(TMESInsertDetailRecordOption o) {
  return TMESInsertDetailRecordOptions(1u << uint8_t(o));
}

class TSClass_MesdataData : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesdataData, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // A copy keeps, for each loaded data type, its descriptor and loaded state
  // beside the records its own copy takes over.
  void AssignRuntime(const TS_Stavix* source) override;

  String MesdataDataINVID() const { return GetPVString(1); }
  void SetMesdataDataINVID(const String& v) { SetPVString(1, v); }
  TSClass_MesdataDataTypes* GetMesdataDataTypes() const;

  // --- run-time fields ---
  // Descriptors of the data types whose records a recalculation changed and saved.
  std::set<String> CalculatedDataTypes;
  TSClass_CalcFormulas* CalcFormulasResults() const { return calcFormulasResults_.get(); }
  TSClass_StringList* FormulaActions() const { return formulaActions_.get(); }
  TMacroParser_OnGetStavixObject OnGetStavixObject;
  TMacroParser_OnGetStavixObjectDescriptor OnGetStavixObjectDescriptor;
  TMacroParser_OnGetOriginalRecord OnGetOriginalRecord;
  TMacroParser_OnGetDataTypeData OnGetDataTypeData;
  // The request's cancel poll (none: never cancelled).
  TMESCancel Cancel;

  // --- loading ---
  bool COMPLEX_DataTypeLoaded(const TSClass_MeasurementDataType& rootDataType) const;
  // True when a load did not complete (cancelled); loaded data types stay loaded.
  bool COMPLEX_LoadSubDataTypes(TPJO_Database& db, const TSClass_MeasurementDataType& rootDataType,
                                const std::vector<String>& invIDs, TMESLoadOptionWord options,
                                TUnitConversionType conversion);
  bool COMPLEX_LoadSubDataTypes(TPJO_Database& db, const TSClass_MeasurementDataType& rootDataType,
                                const String& invID, TMESLoadOptionWord options, TUnitConversionType conversion);
  void COMPLEX_UnloadSubDataTypes(const TSClass_MeasurementDataType& rootDataType);
  void COMPLEX_UnloadComplexDataType(const TSClass_MeasurementDataType& rootDataType);
  void COMPLEX_ChangeTableStructures(const TSClass_MeasurementDataType& sourceRoot,
                                     const TSClass_MeasurementDataType& destinationRoot);

  // --- master and detail records ---
  void COMPLEX_CollectSubDataTypeRecords(const TSClass_MeasurementDataType& rootDataType,
                                         const std::vector<TSClass_Record*>& rootRecords,
                                         TComplexDataTypeRecordReferences& references) const;
  void COMPLEX_CollectSubDataTypeRecords(const TSClass_MeasurementDataType& rootDataType, TSClass_Record& rootRecord,
                                         TComplexDataTypeRecordReferences& references) const;
  // Inserts a copy of the master record and of every collected detail record
  // for the destination measurement point under new sample ids, all in one
  // transaction: the ids are taken inside it, and a failure inserts nothing.
  void COMPLEX_InsertComplexDataTypeRecords(TPJO_Database& db, const TSClass_MeasurementDataType& rootDataType,
                                            const TSClass_Record& rootRecord,
                                            const TComplexDataTypeRecordReferences& references,
                                            const String& destinationINVID, TMESInsertDetailRecordOptions options,
                                            int32_t postedRootSMPId);
  TSClass_Record* COMPLEX_GetMasterRecord(const TSClass_MeasurementDataType& parentDataType,
                                          const String& masterRecordKey) const;
  String COMPLEX_GetMasterRecordINVID(const TSClass_MeasurementDataType& detailDataType,
                                      const TSClass_Record& detailRecord) const;

  // --- rules ---
  void ValidateRecordContent(TPJO_Database& db, const TSClass_MeasurementDataType& dataType, TSClass_Record& record,
                             TTS_ValidInfo& validInfo);
  bool RecordHasReadOnlyCondition(TPJO_Database& db, const TSClass_MeasurementDataType* dataType,
                                  TSClass_Record& record);
  bool DetailRecordHasReadOnlyCondition(TPJO_Database& db, const TComplexDataTypeRecordReferences& references);
  void COMPLEX_CalculateSingleRecord(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                     TSClass_Record& record, TUnitType currentUnitType, bool onRecordDuplicate);
  void COMPLEX_CalculateDetailRecords(TPJO_Database& db, const TSClass_MeasurementDataType& masterDataType,
                                      const TSClass_Record& masterRecord, TUnitType currentUnitType);
  void COMPLEX_CalculateMasterRecords(TPJO_Database& db, const TSClass_MeasurementDataType& detailDataType,
                                      const String& masterRecordKey, TUnitType currentUnitType);
  void COMPLEX_CalculateComplexRecord(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                      TSClass_Record& record, TUnitType currentUnitType);

  // A parser for the data type on the database, its events forwarded to this object's.
  StavixPtr<TSClass_MacroParser> PrepareMacroParser(TPJO_Database& db, const TSClass_MeasurementDataType& dataType);

 private:
  TSClass_MesdataDataType* LoadedData(const TSClass_MeasurementDataType& dataType) const;
  void CollectFor(const TSClass_MeasurementDataType& dataType, const std::vector<TSClass_Record*>& records,
                  TComplexDataTypeRecordReferences& references) const;

  StavixPtr<TSClass_CalcFormulas> calcFormulasResults_;
  StavixPtr<TSClass_StringList> formulaActions_;
};

// The data type of the same descriptor in the system library's description; none when none.
const TSClass_MeasurementDataType* SystemDataTypeOf(const TSClass_MeasurementDataType& dataType);

}  // namespace stavix
