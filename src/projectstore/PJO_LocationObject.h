// What the project store uses of a location object: its definitions, its
// data tables, its parameters and the run-time values of its register entry,
// and the steps of its life that the store runs while loading, creating and
// saving it. The location object implements this interface; the store never
// depends on its class.
#pragma once

#include <cstdint>
#include <set>

#include "core/TS_OBJ.h"
#include "model/TS_FieldDef.h"

namespace stavix {

class TSClass_ObjectTypeDefinitions;
class TSClass_Table;
class TSClass_Tables;

// The location id under which a project keeps the defaults of an object type.
inline constexpr int32_t kPJODefaultsLocationID = 9999;
// The highest location id of an object.
inline constexpr int32_t kPJOMaxLocationID = 9998;

class TPJO_LocationObject {
 public:
  virtual ~TPJO_LocationObject() = default;

  virtual TS_Stavix& LocationStavix() = 0;
  // The object's own definitions; raises when it has none.
  virtual TSClass_ObjectTypeDefinitions* LocationDefinitions() const = 0;
  virtual TSClass_Tables* LocationTables() const = 0;
  virtual String LocationDescriptor() const = 0;

  virtual String LocationProjectID() const = 0;
  virtual void SetLocationProjectID(const String& projectID) = 0;
  virtual int32_t LocationID() const = 0;
  virtual void SetLocationID(int32_t locationID) = 0;
  virtual String LocationINVID() const = 0;
  // Gives the object the project id and location id and rebuilds its
  // inventory ids from them.
  virtual void INVID_SetLocation(const String& projectID, int32_t locationID) = 0;
  virtual String LocationDatabaseName() const = 0;
  virtual void SetLocationDatabaseName(const String& name) = 0;
  virtual String LocationCreateDate() const = 0;
  virtual void SetLocationCreateDate(const String& date) = 0;
  virtual int32_t LocationRegOptions() const = 0;
  virtual void SetLocationRegOptions(int32_t options) = 0;
  virtual bool LocationRegUpdate() const = 0;
  virtual void SetLocationRegUpdate(bool update) = 0;
  virtual bool LocationDataSeqDataLoaded() const = 0;
  virtual void SetLocationDataSeqDataLoaded(bool loaded) = 0;

  // The object as loaded from or created in a project: parameters,
  // database name, register values and its copy of the object type.
  virtual void RUNTIME_InitialisationLoadFromProject(const String& databaseName, const String& projectID,
                                                     int32_t locationID, TSClass_ObjectTypeDefinitions& source,
                                                     const String& objectType, const String& createDate,
                                                     int32_t regOptions) = 0;
  // The same at the start of a load, which builds the run-time tables
  // derived from the data (RUNTIME_PrepareTempTables) once the data are
  // read: the object leaves them out here rather than build them twice.
  virtual void RUNTIME_InitialisationBeforeLoad(const String& databaseName, const String& projectID,
                                                int32_t locationID, TSClass_ObjectTypeDefinitions& source,
                                                const String& objectType, const String& createDate,
                                                int32_t regOptions) {
    RUNTIME_InitialisationLoadFromProject(databaseName, projectID, locationID, source, objectType, createDate,
                                          regOptions);
  }
  // A new object of the project: the same with today as its creation date
  // ("YYYYMMDD") and no register options.
  virtual void RUNTIME_InitialisationNewInProject(const String& databaseName, const String& projectID,
                                                  int32_t locationID, TSClass_ObjectTypeDefinitions& source,
                                                  const String& objectType) = 0;
  virtual void RUNTIME_PrepareTempTables() = 0;
  virtual void RUNTIME_SpecialInitsAfterLoad() = 0;
  virtual void RUNTIME_SpecialInitsAfterCreate(bool asImport) = 0;
  // The run-time project fields a loaded object carries for drawing; they
  // are never columns of its tables.
  virtual void RUNTIME_PrepareForGraphic() = 0;
  // The display units of the dynamic-unit fields, and the conversion of the
  // loaded tables (table types; empty: all) into the unit system asked for.
  virtual void UNITS_PrepareDynamicUnitFldFmt(TUnitType unitType) = 0;
  virtual void UNITS_CheckConversion(TUnitType unitType, const std::set<int>& tableTypes) = 0;
  // The unit system a new object stores and shows its data in.
  virtual void UNITS_SetPrimary(TUnitType primaryUnit) = 0;
  // Points the object's links to other objects' items at this project and location id.
  virtual void INVID_ChangeLinks(const String& projectID, int16_t locationID) = 0;
  // The calculations of the object type before the object is written
  // (options: the TPJO_ImportLOCOption bits).
  virtual void TABLES_SpecialCalcBeforeSave(uint8_t options) = 0;

  // The object's table of the descriptor, made from a copy of its structure
  // (without PRJ_ID) when missing; nullptr when the object has no such structure.
  virtual TSClass_Table* TABLES_TableNeeded(const String& descriptor) = 0;
  virtual TSClass_Table* TABLES_FindTable(const String& descriptor) const = 0;
  virtual void TABLES_RemoveEmptyTables() = 0;
  virtual void TABLES_ResetUpdateFlags() = 0;
  virtual void TABLES_SetAllUpdStatus() = 0;
  // Brings the change flags of the tables up to date; true when anything must be written.
  virtual bool TABLES_CalculateUpdated() = 0;
  virtual void TABLES_RecodeInputCodes() = 0;
  // The object keeps well versions (a table of type 26 in its definitions).
  virtual bool TABLES_HasWellVersions() const = 0;
  // The filter-register rows of the object's filters of all well versions
  // (a table of type 31): a run-time copy without the version field, whose
  // fields line up with the filter register's; owned by the caller.
  virtual StavixPtr<TSClass_Table> WELL_CreateFILREGTable(const TSClass_Table& sourceTable) const = 0;
  // Appends a link record of the location to an inventory id and inventory
  // type in the table of the link table type (made when missing).
  virtual void TABLES_InsertLink(int lnkType, const String& aInv, const String& aInvT) = 0;
  // The object keeps the values of its data sequences in BLOBs.
  virtual bool DATASEQ_HasBlobs() const = 0;
  // The BLOB text of one data-sequence table: one line a record with a depth,
  // "depth<TAB>value<CR><LF>".
  virtual String DATASEQ_CreateSndBlobString(const TSClass_Table& theTab) const = 0;

  // --- taking over another object's data ---
  // Takes over the source's general data field by field, its class data,
  // and every other data table by field names (replacing this object's
  // records of that table); with the clear flag the source's copied tables
  // are emptied afterwards.
  virtual void TABLES_AssignMapObjectType(TPJO_LocationObject& source, bool clearSourceTableData) = 0;
  // True for a stored result of the calculation module: one of its result
  // object types with the general-data value OBJECTOPT 2.
  virtual bool TOLVAN_IsResultObject() const = 0;
  // The category tables the object holds at run time, or nullptr.
  virtual TSClass_Tables* TABLES_CategoryTables() const { return nullptr; }
};

// The location-object part of an object, or nullptr.
inline TPJO_LocationObject* AsLocationObject(TS_Stavix* object) {
  return dynamic_cast<TPJO_LocationObject*>(object);
}

}  // namespace stavix
