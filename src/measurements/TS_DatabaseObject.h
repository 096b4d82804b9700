// The exchange form of one location object: the object's parameters, its
// own copy of its object type and of the measurement description it needs,
// and its data tables, with the detail tables of register records and the
// measurement values of the object's inventory ids attached to the records
// they belong to. It carries its schema, so its class XML text can be read
// by a process that does not know the source database.
//
// Reading an object through an object path builds one from a loaded
// location object; inserting moves its tables into a new location object
// and saves it. Stripping and comparing merge a changed exchange object into
// an original one, which is synchronised back into a location object.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TPJO_Database;
class TSClass_DatabaseProject;
class TSClass_MeasurementDescription;
class TSClass_MesdataInvidList;
class TSClass_ObjectTypeDefinitions;
class TSClass_Record;
class TSClass_StavixObject;
class TSClass_StavixObjectParams;
class TSClass_Table;
class TSClass_Tables;

class TSClass_DatabaseObject : public TS_Stavix {
  STAVIX_CLASS(TSClass_DatabaseObject, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;

  TSClass_StavixObjectParams* Params() const;
  TSClass_ObjectTypeDefinitions* ObjectTypeDefinitions() const;
  TSClass_MeasurementDescription* MeasurementDescription() const;
  TSClass_Tables* DataTables() const;
  // The descriptor of the first object type, empty when there is none.
  String ObjectDescriptor() const;

  // --- run-time fields ---
  String FDisplayName;
  StavixPtr<TSClass_MesdataInvidList> FLoadedMeasurements;

  // --- building from a location object (takes its tables out of it) ---
  void Build(TPJO_Database& connection, TSClass_StavixObject& object);
  void CheckLoadMeasurements(TPJO_Database& connection, TSClass_StavixObject& object);
  void CheckAddMeasurements(TPJO_Database& connection, TSClass_StavixObject& object, TSClass_Record& record,
                            int tableType);
  void AddObjectTables(TPJO_Database& connection, TSClass_StavixObject& object, int tableType);
  bool AddDetailData(TPJO_Database& connection, TSClass_StavixObject& object, int category, int detailType,
                     int registerType);

  // --- comparing and merging ---
  void Compare_Reduce();
  void Compare_HandleAllChanges(TSClass_DatabaseObject& changed);
  static void Compare_HandleSimpleTable(TSClass_Table& original, TSClass_Table& changed);

  // --- moving the tables into a location object ---
  void InsertObject(TSClass_DatabaseProject& project, TSClass_StavixObject& object);
  void InsertObject_Prepare(TSClass_DatabaseProject* project, TSClass_StavixObject& object, bool save);
  void SyncBack(TSClass_DatabaseProject& project, TSClass_StavixObject& object);
};

// Whether the table type is compared and synchronised record by record.
bool DatabaseObjectRecordwiseTableType(int tableType);

void AddDatabaseObjectClasses();
// Fills the object manager's hooks that read and insert exchange objects
// through object paths.
void RegisterDatabaseObjectServices();

}  // namespace stavix
