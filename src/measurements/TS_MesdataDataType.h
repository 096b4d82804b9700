// The loaded values of one measurement data type: the records of a data
// type read from a project database for a list of inventory ids (or sample
// ids) into one in-memory table, with the selectors of the caller applied,
// depths taken from an offset parameter, units converted and, on request,
// sorted by depth. The measurement data of an object keeps one per data
// type; the macro parser reads them as the data of related data types.
#pragma once

#include <set>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "database/SDO_CORE_Records.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/TS_MacroParser.h"
#include "model/TS_Record.h"

namespace stavix {

class TPJO_Database;
class TSClass_MeasurementDataType;
class TSClass_Selectors;
class TSClass_StavixObject;
class TSClass_Table;

// The location objects that the depth calculation of one load looks at,
// kept for the duration of that calculation.
class IMesdataLocationObjects {
 public:
  virtual ~IMesdataLocationObjects() = default;
  // The location object that holds the measurement point of the inventory
  // id, loaded with its tables of type 9; nullptr when it cannot be had.
  virtual TSClass_StavixObject* FormelStavixObjectNeeded(const String& invID) = 0;
  // The top depth (INVZBEG) of the measurement point in the table of type 9
  // of its location object, and whether that object shows imperial units;
  // false when the object, the table or the row is not there.
  virtual bool MeasurementPointTop(const String& invID, double& top, bool& imperial);
};

// What the loaded values ask of higher areas.
struct TMesdataDataTypeServices {
  // The layouts put their loaded-object cache here at start-up; the default
  // loads each location object once through the database registry (the
  // project of the connection).
  std::function<std::unique_ptr<IMesdataLocationObjects>(TPJO_Database& db)> CreateLocationObjects;
};
TMesdataDataTypeServices& MesdataDataTypeServices();

class TSClass_MesdataDataType : public TS_Stavix, public IMesdataDataType {
  STAVIX_CLASS(TSClass_MesdataDataType, TS_Stavix)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // Copies the loaded and the joined records of the source; the other fields stay.
  void AssignRuntime(const TS_Stavix* source) override;

  // --- run-time fields ---
  bool StateLoaded = false;
  StavixPtr<TSClass_Table> LoadedDataTypeTable;
  // The joined rows of a complex data type (filled by the summary tables).
  StavixPtr<TSClass_Table> CalculatedComplexTable;
  // The open data source over the data type's short-form table that a load
  // opens on request (mlopt_DBDataSource): the fields of the loaded table,
  // looked up by SMPID.
  std::unique_ptr<TSDO_DF_DataSource> SDODataSource;
  // Search conditions already run and ids already added (by the import).
  std::set<String> SearchConditions;
  std::set<String> LoadedIDs;

  // --- what the macro parser reads ---
  String DataTypeDesc() const override { return dataTypeDesc_; }
  TSClass_Table* LoadedTable() const override { return StateLoaded ? LoadedDataTypeTable.get() : nullptr; }

  // Takes the data type's descriptor; with assignTableStructures the table's
  // field list becomes the data type's complete record layout.
  void InitializeDataType(const TSClass_MeasurementDataType& dataType, bool assignTableStructures);
  // Loads the records of the ids (inventory ids, or sample ids with
  // mlopt_LoadSMPIds) into the table; applies the selectors that concern
  // this data type, the depths from the offset parameter, the conversion
  // into the unit system (when given), the interpretation and unit
  // conversion of the options, and the depth order. A cancelled load
  // leaves the object unloaded. Errors pass unchanged.
  void LoadDataType(TPJO_Database& db, const TSClass_MeasurementDataType& dataType, const std::vector<String>& ids,
                    TMESLoadOptionWord options, const TSClass_Selectors* selectors,
                    TUnitConversionType conversionType, const String& unitSystem, const TMESCancel& cancel = {});
  // The same for one id, without a unit system.
  void LoadDataType(TPJO_Database& db, const TSClass_MeasurementDataType& dataType, const String& id,
                    TMESLoadOptionWord options, const TSClass_Selectors* selectors,
                    TUnitConversionType conversionType, const TMESCancel& cancel = {});
  // Replaces the records of the sample ids by freshly read ones, appended at
  // the end; no selector, depth, conversion or order is applied.
  void RefreshSMPIds(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                     const std::vector<String>& smpIDs, TMESLoadOptionWord options, const TMESCancel& cancel = {});
  // Frees the records (the field list stays) and the data source.
  void UnLoadMesdataDataType();
  // The distinct INVID values of the loaded records, in table order.
  void GetLoadedInvidList(std::vector<String>& invIdList) const;
  // Loads the object from the class XML in the field of the first record,
  // when there is a record and the field is not empty.
  void StavixClassNeeded(TS_Stavix& stavixClass, int fieldIndex) const;

 private:
  void CalculateDepthsFromOffset(TPJO_Database& db, const TSClass_MeasurementDataType& dataType);

  String dataTypeDesc_;
};

// Adds the loaded values' classes (and their set's) to the implemented classes.
void AddMesdataDataTypeClasses();
// At start-up: the classes above, and what the selectors ask of the
// measurement description (RegisterSelectorMeasurementServices).
void RegisterMesdataDataTypeServices();

}  // namespace stavix
