/*
 * Moves a stored object between a project database and an exchange object that stands on its own.
 * Build drains a loaded object: its filled tables are moved, not copied, and detail tables and
 * measurement values are hung on the records they belong to as record class data. Two exchange
 * objects can then be reduced and merged by the Compare methods, with record states and WasUpdateC
 * marking what changed. SyncBack carries a merged result into an existing object by means of those
 * marks, while InsertObject_Prepare fills a new object and uses up the exchange object's tables.
 * The hooks registered at the end run the build and insert paths for the object manager.
 */
#include "measurements/TS_DatabaseObject.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Compare.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataData.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataDataTypes.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructure.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectParams.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DatabaseObject, TS_Stavix)

namespace {

// The table types whose measurement values travel with their records, in
// the order they are read.
constexpr int kMeasurementTableTypes[] = {1, 9, 8};
// The table type of an attached measurement table.
constexpr uint16_t kMeasurementValueTableType = 36;

// The fields a comparison leaves out: they differ between databases.
const char16_t* const kReducedFields[] = {u"INVID", u"STAVIXGUID", u"PRJ_ID", u"LOCID", u"RECID"};

// Stores the record ids as ordinary values of the RECID field; a table without that field is left
// as it is.
void WriteRecordIDs(TSClass_Table& table) {
  const int recID = table.FieldDefs()->FindFieldIndex(u"RECID");
  if (recID >= 0) table.TableData()->RecordIDs_ToValues(recID);
}

// Unlinks the table from its owning collection; the caller owns it.
StavixPtr<TSClass_Table> TakeTable(TS_Stavix& collection, TSClass_Table* table) {
  // Gives null when the collection does not hold the table, so callers can try one collection
  // after another. AtDelete must leave the table alive, as the pointer is wrapped for the new
  // owner right after it; SyncBack uses AtFree where the table is to go.
  const int i = collection.IndexOf(table);
  if (i < 0) return nullptr;
  collection.AtDelete(i);
  return StavixPtr<TSClass_Table>(table);
}

bool MeasurementTableType(int tableType) {
  return std::find(std::begin(kMeasurementTableTypes), std::end(kMeasurementTableTypes), tableType) !=
         std::end(kMeasurementTableTypes);
}

// Gives null as well when the DatabaseINV hook is not set or returns another class, so each caller
// has to test the result.
const TSClass_MeasurementDescription* ConnectionDescription(const TPJO_Database& connection) {
  // a connection that is not open has no description of its own
  if (!connection.IsOpen()) return nullptr;
  const auto& inv = DatabaseProjectServices().DatabaseINV;
  return inv ? dynamic_cast<const TSClass_MeasurementDescription*>(inv(connection)) : nullptr;
}

// The records of the exchange table into the object's table of the same
// descriptor, matched by record id: the object's record takes the values of
// the fields of the same name (the fields a comparison left out keep their
// values), records missing from the exchange table go, new ones are appended.
void SyncRecords(const TSClass_Table& from, TSClass_Table& to) {
  // The index is a field of the target table, the entry the source field of the same name, or -1
  // when the source lacks it. Compare_Reduce takes INVID, RECID and other fields out of the
  // exchange table; their -1 entries are what keeps the object's own values.
  std::vector<int> fieldMap;
  for (int f = 0; f < to.FieldDefs()->Count(); ++f)
    fieldMap.push_back(from.FieldDefs()->FindFieldIndex(to.FieldDefs()->Field(f)->Field_Name()));
  auto copyValues = [&](const TSClass_Record& source, TSClass_Record& destination) {
    for (size_t f = 0; f < fieldMap.size(); ++f)
      if (fieldMap[f] >= 0) destination.SetValue(int(f), source.GetValue(fieldMap[f]));
  };
  // Runs backwards so that a deletion does not shift the records still to be visited. Example: the
  // object holds ids 1, 2, 3 and the exchange table 2, 3, 4; id 1 is deleted here, 2 and 3 are
  // merged below, and 4 is appended.
  for (int r = to.RecordCount() - 1; r >= 0; --r) {
    const int32_t id = to.GetRecord(r)->RecordID;
    bool kept = false;
    for (int i = 0; i < from.RecordCount() && !kept; ++i) kept = from.GetRecord(i)->RecordID == id;
    if (!kept) to.DeleteRecord(r);
  }
  for (int i = 0; i < from.RecordCount(); ++i) {
    const TSClass_Record& source = *from.GetRecord(i);
    TSClass_Record* destination = to.TableData()->RecordCount() > 0 ? to.FindRecordByRecordID(source.RecordID) : nullptr;
    if (destination) {
      // Only records that the merge marked are copied. A matched record in another state leaves
      // the object's record alone, values and state alike, so it does not become an update by
      // mistake.
      if (source.RecordState() != TRecordState::trst_update) continue;
    } else {
      destination = to.AppendObjectRecord(true);
      // An appended record keeps its exchange id if that id is positive and not yet used in the
      // target; otherwise the target hands out a free one, so ids stay unique within the table.
      destination->RecordID = source.RecordID > 0 && !to.TableData()->RecordIDs_RecordIdInList(source.RecordID)
                                  ? source.RecordID
                                  : to.TableData()->RecordIDs_GetFreeRecordID();
    }
    copyValues(source, *destination);
    destination->SetRecordState(TRecordState::trst_update);
  }
}

}  // namespace

// Selects the tables that Compare_HandleAllChanges and SyncBack treat record by record. The
// registers 10 and 18 are among them and get an extra pass for their detail tables; 17, 20 or the
// attached measurement type 36 give false.
bool DatabaseObjectRecordwiseTableType(int t) {
  return (t >= 1 && t <= 16) || t == 18 || t == 19 || t == 22 || (t >= 25 && t <= 34) || t == 37;
}

// The numbers 1 to 4 are the child slots that the GetChild accessors and the SetObject calls in
// Build use; they have to change together.
void TSClass_DatabaseObject::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_StavixObjectParams>(1);
  InitStavixClass<TSClass_ObjectTypeDefinitions>(2);
  InitStavixClass<TSClass_MeasurementDescription>(3);
  InitStavixClass<TSClass_Tables>(4);
}

void TSClass_DatabaseObject::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FDisplayName.clear();
  // A working list for Build, created empty for each instance. AssignRuntime does not copy it, so
  // a copy of the exchange object starts without loaded measurements.
  FLoadedMeasurements = CreateRoot<TSClass_MesdataInvidList>();
}

void TSClass_DatabaseObject::FreeRuntimeFields() {
  FLoadedMeasurements.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_DatabaseObject::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* s = dynamic_cast<const TSClass_DatabaseObject*>(source)) FDisplayName = s->FDisplayName;
}

String TSClass_DatabaseObject::GetUserClassName() const {
  return FDisplayName.empty() ? GetMessage(1042) : FDisplayName;
}

TSClass_StavixObjectParams* TSClass_DatabaseObject::Params() const {
  return GetChild<TSClass_StavixObjectParams>(1);
}
TSClass_ObjectTypeDefinitions* TSClass_DatabaseObject::ObjectTypeDefinitions() const {
  return GetChild<TSClass_ObjectTypeDefinitions>(2);
}
TSClass_MeasurementDescription* TSClass_DatabaseObject::MeasurementDescription() const {
  return GetChild<TSClass_MeasurementDescription>(3);
}
TSClass_Tables* TSClass_DatabaseObject::DataTables() const { return GetChild<TSClass_Tables>(4); }

// Takes the first object type as the object's own, which is the one Build adds and the insert hook
// registers the new object under. Empty when there is no type list, no entry, or a first entry of
// another class.
String TSClass_DatabaseObject::ObjectDescriptor() const {
  TSClass_ObjectTypeDefinitions* otd = ObjectTypeDefinitions();
  TSClass_ObjectTypes* types = otd ? otd->ObjectTypes() : nullptr;
  auto* first = types && types->Count() > 0 ? dynamic_cast<TSClass_ObjectType*>(types->ObjectAt(0)) : nullptr;
  return first ? first->Descriptor() : String();
}

// ================================================================ building

void TSClass_DatabaseObject::Build(TPJO_Database& connection, TSClass_StavixObject& object) {
  // The parameters are copied, so the source object keeps its own; the data tables further down
  // are moved away from it instead.
  SetObject(1, object.Params()->CreateCopy().release());
  auto otd = CreateRoot<TSClass_ObjectTypeDefinitions>();
  const String type = object.ObjectDescriptor();
  otd->AddObjectTypeDef(*object.ObjectTypeDefinitions(), type);
  if (otd->ObjectTypes()->Count() > 0)
    if (auto* first = dynamic_cast<TSClass_ObjectType*>(otd->ObjectTypes()->ObjectAt(0)))
      first->DeleteRuntimeObjectTypeVars();
  SetObject(2, otd.release());

  // Carries over only the descriptions of the inventory types this object uses for table types 1,
  // 9 and 8. Without an open connection that has a description nothing is added, and the loading
  // below does nothing either.
  if (const TSClass_MeasurementDescription* source = ConnectionDescription(connection)) {
    for (int tableType : kMeasurementTableTypes) {
      const String invType = object.INVID_GetTableInvType(tableType);
      if (!invType.empty()) MeasurementDescription()->API_AddMeasurementDescription(invType, *source);
    }
  }
  // Has to run before any table is moved: it reads the INVIDs from the object's own tables of
  // types 9 and 8, which the calls below take away. Those calls in turn need the loaded values to
  // attach them to their records.
  CheckLoadMeasurements(connection, object);

  AddObjectTables(connection, object, 1);
  // The register of type 18 with its type 19 details takes precedence; the table of type 2 is
  // moved only when the object has no such register.
  if (!AddDetailData(connection, object, 2, 19, 18)) AddObjectTables(connection, object, 2);
  for (int tableType : {3, 4, 5, 6, 7, 9}) AddObjectTables(connection, object, tableType);
  AddDetailData(connection, object, 1, 11, 10);
  AddObjectTables(connection, object, 8);
}

// Gathers the INVIDs of each measurement table type and loads their values with one call per type
// instead of one per record. The values wait in FLoadedMeasurements until CheckAddMeasurements
// hands them to the records.
void TSClass_DatabaseObject::CheckLoadMeasurements(TPJO_Database& connection, TSClass_StavixObject& object) {
  const TSClass_MeasurementDescription* description = ConnectionDescription(connection);
  if (!description) return;
  for (int tableType : kMeasurementTableTypes) {
    const String invType = object.INVID_GetTableInvType(tableType);
    if (invType.empty()) continue;
    std::vector<String> invIDs;
    // Type 1 has a single INVID, that of the location. The other types have one per record, in the
    // third field.
    if (tableType == 1) {
      if (!object.LocationINVID().empty()) invIDs.push_back(object.LocationINVID());
    } else {
      TSClass_Tables* tables = object.DataTables();
      for (int t = 0; t < tables->Count(); ++t) {
        TSClass_Table* table = tables->Table(t);
        if (table->Tab_Type() != tableType) continue;
        for (int r = 0; r < table->RecordCount(); ++r) {
          // CheckAddMeasurements reads the same field position to find the loaded values again, so
          // both places must agree.
          const String id = table->GetRecord(r)->GetValue(2);
          if (!id.empty()) invIDs.push_back(id);
        }
      }
    }
    if (invIDs.empty()) continue;
    std::vector<String> dataTypes;
    description->INVTYPES_AddPossibleDataTypes(invType, dataTypes);
    // An inventory type that allows no data types has nothing to load.
    if (dataTypes.empty()) continue;
    FLoadedMeasurements->LoadDataGraphic(
        connection, invIDs, dataTypes, InvIDListLoadOption(TInvIDList_LoadOption::ivllo_LoadComplexSubDatTypes),
        String());
  }
}

// Hangs the loaded measurement tables of one record on it as a single table collection. The record
// stays untouched when its type has no inventory type, its INVID was not loaded, or no data type
// has rows.
void TSClass_DatabaseObject::CheckAddMeasurements(TPJO_Database& connection, TSClass_StavixObject& object,
                                                  TSClass_Record& record, int tableType) {
  const String invType = object.INVID_GetTableInvType(tableType);
  if (invType.empty()) return;
  const String invID = tableType == 1 ? object.LocationINVID() : record.GetValue(2);
  TSClass_MesdataData* data = FLoadedMeasurements->GetInvid(invID);
  if (!data) return;
  const TSClass_MeasurementDescription* description = ConnectionDescription(connection);
  std::vector<String> dataTypes;
  if (description) description->INVTYPES_AddPossibleDataTypes(invType, dataTypes);
  std::vector<std::pair<String, TSClass_MesdataDataType*>> loaded;
  for (const String& dataType : dataTypes) {
    // Data types without a table or without rows are left out, so the collection holds filled
    // tables only and is not created at all when none remain.
    TSClass_MesdataDataType* d = data->GetMesdataDataTypes()->FindMesdataDataType(dataType);
    if (d && d->LoadedDataTypeTable && d->LoadedDataTypeTable->RecordCount() > 0) loaded.emplace_back(dataType, d);
  }
  if (loaded.empty()) return;
  auto tables = CreateRoot<TSClass_Tables>();
  for (auto& [dataType, d] : loaded) {
    // The table is moved out of the loaded list, not copied. StateLoaded is cleared with it so
    // that the data type does not claim a table it has given away. A second record with the same
    // INVID finds an empty pointer and gets no values.
    StavixPtr<TSClass_Table> table = std::move(d->LoadedDataTypeTable);
    d->StateLoaded = false;
    // The data type becomes the table's descriptor and 36 its type, which tells the attached
    // values apart from the object's own tables.
    table->TableStructure()->Description()->SetTab_Desc(dataType);
    table->TableStructure()->Description()->SetTab_Type(kMeasurementValueTableType);
    table->ParentStavix = tables.get();
    tables->Insert(table.release());
  }
  record.SetRecordClassData(std::move(tables));
}

// Moves the filled tables of one type out of the object and attaches the measurement values where
// the type carries them. Empty tables stay behind in the object.
void TSClass_DatabaseObject::AddObjectTables(TPJO_Database& connection, TSClass_StavixObject& object,
                                             int tableType) {
  TSClass_Tables* source = object.DataTables();
  // The tables are collected first and moved afterwards, because moving one out during the index
  // loop would shift those behind it and skip some.
  std::vector<TSClass_Table*> moved;
  for (int i = 0; i < source->Count(); ++i) {
    TSClass_Table* table = source->Table(i);
    if (table->Tab_Type() != tableType) continue;
    // For type 1 a table whose first record is blank counts as empty too; the other types are
    // judged by their record count alone.
    const bool empty = tableType == 1 ? table->RecordCount() == 0 || table->RecordEmpty(0) : table->RecordCount() == 0;
    if (!empty) moved.push_back(table);
  }
  for (TSClass_Table* table : moved) {
    DataTables()->MoveCollectionItemFrom(*source, table);
    WriteRecordIDs(*table);
  }
  if (!MeasurementTableType(tableType)) return;
  // The values of type 1 belong to the location as a whole, so the first record carries them all.
  // The filter above makes sure that this record exists.
  if (tableType == 1) {
    if (!moved.empty()) CheckAddMeasurements(connection, object, *moved.front()->GetRecord(0), 1);
    return;
  }
  for (TSClass_Table* table : moved)
    for (int r = 0; r < table->RecordCount(); ++r)
      CheckAddMeasurements(connection, object, *table->GetRecord(r), tableType);
}

// Moves a register table and hangs on each of its records the detail table that belongs to it.
// Returns false, with nothing moved, when the object has no structure or no table of the register
// type; Build relies on that for its fallback. A register without records still gives true.
bool TSClass_DatabaseObject::AddDetailData(TPJO_Database&, TSClass_StavixObject& object, int category,
                                           int detailType, int registerType) {
  if (!object.TABLES_FindStructure(registerType)) return false;
  TSClass_Table* registerTable = object.TABLES_FindTableByType(registerType);
  if (!registerTable) return false;
  // The detail tables are found through the register records, so they are
  // taken before the register table leaves the object.
  std::vector<TSClass_Table*> details;
  // Entry r belongs to register record r and is null where no detail table was found, so the order
  // of the register's records must not change before the loop below has used the list.
  for (int r = 0; r < registerTable->RecordCount(); ++r)
    details.push_back(object.TTABS_GetDetailTabByRegisterRecord(registerType, *registerTable->GetRecord(r)));
  DataTables()->MoveCollectionItemFrom(*object.DataTables(), registerTable);
  WriteRecordIDs(*registerTable);
  TSClass_TableStructure* detailStructure = object.TABLES_FindStructure(detailType);
  TSClass_Tables* categoryTables =
      category >= 0 && size_t(category) < object.CategorieTables.size() ? object.CategorieTables[size_t(category)].get()
                                                                        : nullptr;
  for (int r = 0; r < registerTable->RecordCount(); ++r) {
    TSClass_Record& record = *registerTable->GetRecord(r);
    std::vector<String> values;
    record.GetValuesByCompareDefaults(registerTable->TableStructure(), TCombineMethod::trec_comb_Display, values);
    const String displayName = TSClass_Record::GenerateDisplayName(registerType, values);
    TSClass_Table* detail = details[size_t(r)];
    StavixPtr<TSClass_Table> taken;
    // The detail table is taken from whichever temporary-table collection
    // holds it, the category's own or another, so that a detail table filed
    // under another category is not left behind in the object.
    for (size_t c = 0; detail && !taken && c < object.CategorieTables.size(); ++c) {
      TSClass_Tables* tables = c == size_t(category) && categoryTables ? categoryTables : object.CategorieTables[c].get();
      if (tables) taken = TakeTable(*tables, detail);
    }
    // Without a detail table the register record is still delivered, just with no class data.
    if (!taken) continue;
    WriteRecordIDs(*taken);
    taken->FieldDefs()->FreeAll();
    if (detailStructure) {
      // The detail table gets the object's own structure for the detail type. The display name
      // built from the register record is set after the assignment, so that the assigned
      // description cannot replace it.
      taken->TableStructure()->AssignClass(detailStructure);
      taken->TableStructure()->Description()->SetDisplayNameCLDefault(displayName);
    }
    record.SetRecordClassData(std::move(taken));
  }
  return true;
}

// ================================================================ comparing

void TSClass_DatabaseObject::Compare_Reduce() {
  // Prepares an exchange object for comparison. Fields whose values depend on the database would
  // make equal records look different, so they are removed from the object's tables; fields a
  // table lacks are passed over.
  TSClass_Tables* tables = DataTables();
  for (int t = 0; t < tables->Count(); ++t) {
    TSClass_Table* table = tables->Table(t);
    std::vector<int> fields;
    for (const char16_t* name : kReducedFields) {
      const int i = table->FieldDefs()->FindFieldIndex(name);
      if (i >= 0) fields.push_back(i);
    }
    if (!fields.empty()) table->RemoveFields(fields);
    // Flags left from loading or building are cleared, so that a flag found by SyncBack stems from
    // the merge. The detail tables below the registers 10 and 18 need this separately, since they
    // hang on records and are not in the table list.
    table->TableData()->ResetUpdateFlags();
    const int type = table->Tab_Type();
    if (type != 10 && type != 18) continue;
    for (int r = 0; r < table->RecordCount(); ++r)
      if (auto* detail = dynamic_cast<TSClass_Table*>(table->GetRecord(r)->RecordClassData()))
        detail->TableData()->ResetUpdateFlags();
  }
}

// Merges the other exchange object into this one, which ends up with the result. Tables are paired
// by descriptor; a table that has no partner here is skipped, not added.
void TSClass_DatabaseObject::Compare_HandleAllChanges(TSClass_DatabaseObject& changed) {
  TSClass_Tables* changedTables = changed.DataTables();
  for (int t = 0; t < changedTables->Count(); ++t) {
    TSClass_Table* table = changedTables->Table(t);
    TSClass_Table* original = DataTables()->FindTableByDescriptor(table->Descriptor());
    if (!original) continue;
    const int type = table->Tab_Type();
    if (DatabaseObjectRecordwiseTableType(type)) Compare_HandleSimpleTable(*original, *table);
    // Types 10 and 18 are recordwise types too, so the register itself has been merged just
    // before. The detail's partner is the table linked in its compare info; details without such a
    // link are passed over.
    if (type != 10 && type != 18) continue;
    for (int r = 0; r < table->RecordCount(); ++r) {
      auto* detail = dynamic_cast<TSClass_Table*>(table->GetRecord(r)->RecordClassData());
      TS_StavixCompare* info = detail ? detail->Compare_CompareInfo() : nullptr;
      auto* counterpart = info ? dynamic_cast<TSClass_Table*>(info->FCompareClass) : nullptr;
      if (counterpart) Compare_HandleSimpleTable(*counterpart, *detail);
    }
  }
}

// Compares the two tables, flattens the right result tree into a list of record nodes and applies
// each node's state to the original table. Only the original is changed, and WasUpdateC is set on
// it when at least one record was merged, added or deleted.
void TSClass_DatabaseObject::Compare_HandleSimpleTable(TSClass_Table& original, TSClass_Table& changed) {
  auto left = CreateRoot<TSClass_StavixCompareResult>();
  auto right = CreateRoot<TSClass_StavixCompareResult>();
  original.Compare_CompareClasses(&changed, left.get(), right.get());
  // Indexed by the original's fields, with -1 for those the changed table lacks; such fields are
  // neither compared nor overwritten.
  std::vector<int> fieldMap;
  for (int f = 0; f < original.FieldDefs()->Count(); ++f)
    fieldMap.push_back(changed.FieldDefs()->FindFieldIndex(original.FieldDefs()->Field(f)->Field_Name()));
  auto copyValues = [&](const TSClass_Record& from, TSClass_Record& to) {
    for (size_t f = 0; f < fieldMap.size(); ++f)
      if (fieldMap[f] >= 0) to.SetValue(int(f), from.GetValue(fieldMap[f]));
  };
  bool tableChanged = false;
  // The result nodes of the records: the right tree's record nodes link the
  // compared records of both sides.
  std::vector<TS_Stavix*> stack{right.get()};
  std::vector<std::pair<TSClass_Record*, TS_StavixCompare*>> records;
  while (!stack.empty()) {
    TS_Stavix* node = stack.back();
    stack.pop_back();
    // Children are pushed from last to first so that they come off the stack in their own order.
    for (int i = node->Count() - 1; i >= 0; --i)
      if (TS_Stavix* child = node->ObjectAt(i)) stack.push_back(child);
    auto* record = dynamic_cast<TSClass_Record*>(node);
    // Record nodes without compare info carry no state to act on.
    if (record && record->Compare_HasCompareInfo()) records.emplace_back(record, record->Compare_CompareInfo());
  }
  // From here the list runs from the last node to the first. With new records A, B and C, C is
  // appended first and A last.
  std::reverse(records.begin(), records.end());
  for (auto& [node, info] : records) {
    // A result node of the right tree stands for the changed record (its
    // values are the changed ones); its compared object is the original
    // record (for a placeholder: the original record that has no counterpart).
    TSClass_Record* changedRecord = node;
    auto* originalRecord = dynamic_cast<TSClass_Record*>(info->FCompareClass);
    switch (info->FCompareState) {
      // A record whose own properties differ as well, not only its values,
      // is a changed record too: it is merged the same way.
      case TClassCompareState::ccmpst_SameClassChildsDifferent:
      case TClassCompareState::ccmpst_SameClassPropsDifferent: {
        if (!originalRecord || !changedRecord) break;
        auto* changedData = dynamic_cast<TSClass_Table*>(changedRecord->RecordClassData());
        if (changedData) {
          // Class data that differs is replaced by a copy, so the changed object keeps its own
          // table.
          if (!changedData->Compare_ClassIdenticalWith(originalRecord->RecordClassData())) {
            auto copy = changedData->CreateCopy();
            // SyncBack reads this flag from the detail table to decide whether the object's flat
            // detail table has to be written anew.
            static_cast<TSClass_Table*>(copy.get())->TableData()->WasUpdateC = true;
            originalRecord->SetRecordClassData(std::move(copy));
          }
        } else {
          bool differs = false;
          for (size_t f = 0; f < fieldMap.size() && !differs; ++f)
            differs = fieldMap[f] >= 0 && originalRecord->GetValue(int(f)) != changedRecord->GetValue(fieldMap[f]);
          if (differs) copyValues(*changedRecord, *originalRecord);
        }
        // This state is what SyncRecords looks for; without it the merged values would not reach
        // the object.
        originalRecord->SetRecordState(TRecordState::trst_update);
        tableChanged = true;
        break;
      }
      case TClassCompareState::ccmpst_NewClass: {
        TSClass_Record* added = original.AppendObjectRecord(true);
        // The changed record's id was given out in another table and could already be taken here,
        // so the original supplies a free one.
        added->RecordID = original.TableData()->RecordIDs_GetFreeRecordID();
        copyValues(*changedRecord, *added);
        added->SetRecordState(TRecordState::trst_update);
        tableChanged = true;
        break;
      }
      case TClassCompareState::ccmpst_MissingClass: {
        if (!originalRecord) break;
        // Only marks the record. Deleting it at once could leave later entries of the list
        // pointing to a freed record.
        originalRecord->SetRecordState(TRecordState::trst_delete);
        tableChanged = true;
        break;
      }
      default:
        break;
    }
  }
  // Removes the marked records once no result node is needed any more, backwards so that the
  // remaining indexes stay valid.
  for (int r = original.RecordCount() - 1; r >= 0; --r)
    if (original.GetRecord(r)->RecordState() == TRecordState::trst_delete) original.DeleteRecord(r);
  if (tableChanged) original.TableData()->WasUpdateC = true;
}

// ================================================================ inserting

void TSClass_DatabaseObject::InsertObject(TSClass_DatabaseProject& project, TSClass_StavixObject& object) {
  InsertObject_Prepare(&project, object, true);
}

// Moves the exchange object's records into the object's tables of the same descriptor and numbers
// them anew. It uses up the exchange object's tables, so it can run only once per exchange object.
// Raises 8502 when the object cannot supply a needed table. With save false or without a project
// the object is filled but not stored.
void TSClass_DatabaseObject::InsertObject_Prepare(TSClass_DatabaseProject* project, TSClass_StavixObject& object,
                                                  bool save) {
  TSClass_Tables* tables = DataTables();
  TSClass_Table* wellSections = nullptr;
  while (tables->Count() > 0) {
    StavixPtr<TSClass_Table> source = TakeTable(*tables, tables->Table(0));
    // An empty table is dropped here, before its target is looked up, so the object's table of
    // that descriptor keeps its rows.
    if (source->RecordCount() == 0) continue;
    const String descriptor = source->Descriptor();
    TSClass_Table* target = object.TABLES_TableNeeded(descriptor);
    if (!target) throw EStavixError::CreateResFmt(8502, {descriptor});
    const int targetType = target->Tab_Type();
    if (targetType == 18) {
      // The details of a type 18 register have no table of their own in the exchange object; their
      // rows are collected into the object's flat table of type 19.
      wellSections = object.TABLES_TableNeeded(19);
      if (!wellSections) throw EStavixError::CreateResFmt(8502, {descriptor});
    }
    // Zero means that the records share the location's INVID, a positive value is the index of the
    // field that receives a generated INVID, and a negative one means that none is created.
    const int rule = target->TableStructure()->ShouldCreateINVID();
    String base;
    if (rule == 0) {
      // the records share the location's INVID, which lives in the register
      object.SetLocationRegUpdate(true);
    } else if (rule > 0) {
      // The fixed part of the generated INVIDs, completed by the record number below. With project
      // id ABC, object id 12 and inventory type XY the third record gets ABC0012XY003.
      base = object.ProjectID() + Ext_Str::IntToStrZeroPad(object.ObjectID(), 4) +
             target->TableStructure()->Description()->GetInvTypeDesc();
    }
    const int invField = rule > 0 ? rule : -1;
    // The rows loaded with the object go first, as the moved records are numbered from 1 and would
    // otherwise meet existing ids.
    target->TableData()->ClearRecords();
    int e = 0;
    while (source->RecordCount() > 0) {
      TSClass_Record* record = source->GetRecord(0);
      ++e;
      // The detail rows have to be added to the flat table before the record's class data is
      // cleared below, since the detail table hangs on the record.
      if (auto* detail = dynamic_cast<TSClass_Table*>(record->RecordClassData());
          detail && detail->Tab_Type() == 19 && wellSections) {
        for (int r = 0; r < detail->RecordCount(); ++r) wellSections->AddRecord(*detail->GetRecord(r));
      }
      record->SetRecordClassData(nullptr);
      target->TableData()->MoveCollectionItemFrom(*source->TableData(), record);
      record->RecordID = e;
      record->SetRecordState(TRecordState::trst_update);
      if (invField > 0) record->SetValue(invField, base + Ext_Str::IntToStrZeroPad(e, 3));
    }
    if (wellSections) {
      // Rows from several detail tables bring their own record ids, which may repeat, so the flat
      // table is numbered as a whole.
      wellSections->TableData()->RecordIDs_RecountIDs();
      wellSections->TableData()->RecordIDs_SetAllRecordsAsNewInserted();
      wellSections->STATE_CalculateUpdated();
    }
    target->STATE_CalculateUpdated();
  }
  if (save && project) project->OBJECT_SaveUpdates(object);
  // The request to update the location register is meant for this one save and is withdrawn
  // afterwards.
  object.SetLocationRegUpdate(false);
}

// Brings the merged exchange object into an existing object and saves it. Unlike
// InsertObject_Prepare it copies, so the exchange object keeps its tables. Recordwise tables are
// handled first, then the details of the registers 10 and 18 replace the object's temporary
// tables.
void TSClass_DatabaseObject::SyncBack(TSClass_DatabaseProject& project, TSClass_StavixObject& object) {
  TSClass_Tables* tables = DataTables();
  for (int t = 0; t < tables->Count(); ++t) {
    TSClass_Table* table = tables->Table(t);
    const int type = table->Tab_Type();
    if (DatabaseObjectRecordwiseTableType(type)) {
      TSClass_Table* own = object.DataTables()->FindTableByDescriptor(table->Descriptor());
      // An object that still holds the table (loaded afresh, not the one the
      // exchange object was built from) takes the changes into it: a copy
      // appended beside it would not be saved, since saving writes the first
      // table of a descriptor, and the changes would be lost.
      if (own) {
        SyncRecords(*table, *own);
      } else {
        own = static_cast<TSClass_Table*>(object.DataTables()->AddClassCopyToCollection(*table));
        // The object did not hold this table, so each record of the copy is marked for writing and
        // takes over its exchange record id.
        for (int r = 0; r < own->RecordCount(); ++r) {
          own->GetRecord(r)->RecordID = table->GetRecord(r)->RecordID;
          own->GetRecord(r)->SetRecordState(TRecordState::trst_update);
        }
      }
      // The update state is calculated only when the merge has not already flagged the table.
      own->TableData()->WasUpdateC = table->TableData()->WasUpdateC || own->STATE_CalculateUpdated();
    }
    if (type != 10 && type != 18) continue;
    // Prefix, detail type and category belong together and match the AddDetailData calls in Build:
    // register 10 goes with details 11 in category 1, register 18 with details 19 in category 2.
    const String prefix = type == 10 ? u"SOND" : u"SV_V";
    const int detailType = type == 10 ? 11 : 19;
    const size_t category = type == 10 ? 1 : 2;
    if (!object.CategorieTables[category]) object.CategorieTables[category] = CreateRoot<TSClass_Tables>();
    TSClass_Tables& temp = *object.CategorieTables[category];
    // The object keys its detail tables by the register's version field (its
    // third field), as Build found them; the stripped register holds that
    // field under its name. Without it the record id stands in.
    const TSClass_TableStructure* registerStructure = object.TABLES_FindStructure(type);
    // Stays -1 when the register has fewer than three fields or the exchange table lacks the
    // field; the record id then serves as key for each record.
    const int keyField = registerStructure && registerStructure->FieldDefs()->Count() > 2
                             ? table->FieldDefs()->FindFieldIndex(registerStructure->FieldDefs()->GetFieldName(2))
                             : -1;
    bool detailChanged = false;
    for (int r = 0; r < table->RecordCount(); ++r) {
      TSClass_Record* record = table->GetRecord(r);
      auto* detail = dynamic_cast<TSClass_Table*>(record->RecordClassData());
      if (!detail) continue;
      const String key = keyField >= 0 ? record->GetValue(keyField) : String();
      // Example: version 7 in a type 18 register gives the name SV_V0007. An empty version falls
      // back to the record id of that record alone.
      const int32_t id = key.empty() ? record->RecordID : Ext_Str::TextToInt(key);
      const String name = prefix + Ext_Str::IntToStrZeroPad(id, 4);
      // the copy takes the place of the object's own temporary table of that name
      for (int i = temp.Count() - 1; i >= 0; --i)
        if (SameText(temp.Table(i)->Descriptor(), name)) temp.AtFree(i);
      auto* copy = static_cast<TSClass_Table*>(temp.AddClassCopyToCollection(*detail));
      copy->TableStructure()->Description()->SetTab_Desc(name);
      // The flag is set on the copy explicitly, so that it agrees with the detail table it was
      // made from.
      copy->TableData()->WasUpdateC = detail->TableData()->WasUpdateC;
      detailChanged = detailChanged || detail->TableData()->WasUpdateC;
    }
    // Runs for both registers even when no detail changed, since the temporary tables have been
    // replaced by copies in either case.
    object.TTABS_UpdateTempTables(detailType, object.CategorieTables[category]);
    // A changed detail table comes whole, without record states: the object's
    // flat detail table is then written anew.
    if (TSClass_Table* flat = detailChanged ? object.TABLES_FindTableByType(detailType) : nullptr) {
      flat->TableData()->WasUpdateC = true;
      flat->TableData()->DuplRecIDsLoaded = true;
    }
  }
  project.OBJECT_SaveUpdates(object);
  object.SetLocationRegUpdate(false);
}

// ================================================================ start-up

void AddDatabaseObjectClasses() {
  // The class is registered once per process, however often and from whichever thread this is
  // called.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_DatabaseObject::StaticClassInfo()); });
}

// Adds the class first, then installs the two object manager hooks that build an exchange object
// from a location and insert one from class XML.
void RegisterDatabaseObjectServices() {
  AddDatabaseObjectClasses();
  ObjectManagerServices().BuildDatabaseObject = [](TSClass_DatabaseProject& project,
                                                   int32_t locationID) -> StavixPtr<TS_Stavix> {
    auto exchange = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
    auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // Build takes the tables out of this object, so it is loaded for this call only and dropped
    // afterwards; the exchange object is what the caller gets to own.
    project.OBJECT_LoadByID(*object, locationID, TTableTypeSet(), TTableTypeSet());
    exchange->Build(project.NeedDatabase(), *object);
    return exchange;
  };
  ObjectManagerServices().InsertDatabaseObject = [](TSClass_DatabaseProject& project, int32_t presetLocationID,
                                                    const String& classXML) -> String {
    auto exchange = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
    // The XML is read before the transaction starts, because type and units are needed to register
    // the new object and a read error should not open a write.
    exchange->LoadFromClassXMLString(classXML);
    const String type = exchange->ObjectDescriptor();
    // Anything other than imperial is taken as metric.
    const TUnitType units = exchange->Params()->ObjectTypeUnits() == TStavixObjectTypeUnits::tsotu_imperial
                                ? TUnitType::tuc_imperial
                                : TUnitType::tuc_metric;
    TPJO_Database& db = project.NeedDatabase();
    String invID;
    // The new object and its tables are one write: a failure leaves no new object.
    db.SDO_InTransaction([&] {
      // Registration, loading and filling share the transaction. An exception has to leave this
      // function for the registration to be undone, so it must not be caught in here.
      const int32_t locationID = project.OBJECT_AddNew(type, units, true, presetLocationID);
      // The registered object as written by the registration: its head row
      // is then replaced by the exchange object's head record, not stored
      // beside it.
      auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
      project.OBJECT_LoadByID(*object, locationID, TTableTypeSet(), TTableTypeSet());
      exchange->InsertObject(project, *object);
      // Read inside the function because the object ends with it; the INVID is returned only after
      // the transaction has succeeded.
      invID = object->LocationINVID();
    });
    return invID;
  };
}

}  // namespace stavix
