/*
 * Loads the records of one measurement data type into a table and brings them into the form the
 * caller asked for. A load runs as a chain on LoadedDataTypeTable: read, select, derive depths
 * from offsets, convert units, interpret, sort. The depth step needs the top of each measurement
 * point, which it gets from location objects made by a replaceable service and kept for that one
 * step. The tables are created in InitRuntimeFields and used elsewhere mostly without a test, so
 * that method must have run first. StateLoaded is set at the very end of a load, and a load that
 * does not complete leaves the table empty.
 */
#include "measurements/TS_MesdataDataType.h"

#include <map>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "core/Variant.h"
#include "measurements/MeasurementSelectorServices.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataDataTypes.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_Selector.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesdataDataType, TS_Stavix)

void AddMesdataDataTypeClasses() {
  // May be called repeatedly and from several threads; call_once adds the two classes a single
  // time.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_MesdataDataType::StaticClassInfo());
    AddImplementedClass(TSClass_MesdataDataTypes::StaticClassInfo());
  });
}

void RegisterMesdataDataTypeServices() {
  AddMesdataDataTypeClasses();
  RegisterSelectorMeasurementServices();
}

namespace {

constexpr uint16_t kMesdataLoadCaption = 6573;  // "Adding measurement data ..."
// Column positions in a loaded table: the inventory id finds the measurement point, the sample id
// finds the records to replace in a refresh.
constexpr int kMesdataINVID = 0;
constexpr int kMesdataSMPID = 2;
// Project id and location number: the first ten characters of an inventory id.
constexpr size_t kMesdataLocationKeyLen = 10;

// The location objects of one depth calculation, each loaded once through
// the project of the connection that the database registry gives.
class TMesdataRegistryLocations final : public IMesdataLocationObjects {
 public:
  explicit TMesdataRegistryLocations(TPJO_Database& db) : db_(db) {}

  // The first ten characters are the key, so all points of a location share one object. For an id
  // starting with P000010012, the project is P00001 and the location number is 12. The returned
  // pointer stays owned by this cache and ends with it.
  TSClass_StavixObject* FormelStavixObjectNeeded(const String& invID) override {
    if (invID.size() < kMesdataLocationKeyLen) return nullptr;
    const String key = invID.substr(0, kMesdataLocationKeyLen);
    auto found = objects_.find(key);
    if (found != objects_.end()) return found->second.get();
    // The empty slot is entered before anything can fail. A location that turns out to be unusable
    // therefore stays in the map as null, and later rows of the same location do not try to load
    // it again.
    StavixPtr<TSClass_StavixObject>& slot = objects_[key];
    int64_t locationID = 0;
    const bool ok = TryStrToInt64(StringView(invID).substr(6, 4), locationID);
    const auto& projectNeeded = PJO_InventoryServices().VirtualProjectNeeded;
    if (!ok || locationID < 1 || !projectNeeded) return nullptr;
    try {
      TSClass_DatabaseProject* project = projectNeeded(db_, invID.substr(0, 6));
      if (!project) return nullptr;
      auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
      TTableTypeSet load;
      // Must be the same table type that MeasurementPointTop searches for.
      load.set(9);
      project->OBJECT_LoadByID(*object, int32_t(locationID), TTableTypeSet(), load);
      // Moved into the cache only after the load has returned, so an object whose load threw is
      // never handed out.
      slot = std::move(object);
    } catch (const std::exception&) {
      // a location that cannot be loaded offers no measurement points
    }
    return slot.get();
  }

 private:
  TPJO_Database& db_;
  std::map<String, StavixPtr<TSClass_StavixObject>> objects_;
};

}  // namespace

// top and imperial are written only when the result is true. A missing location, table, row or
// INVZBEG column gives false, and the caller must then leave its depth alone.
bool IMesdataLocationObjects::MeasurementPointTop(const String& invID, double& top, bool& imperial) {
  TSClass_StavixObject* object = FormelStavixObjectNeeded(invID);
  if (!object) return false;
  TSClass_Table* points = object->TABLES_FindTableByType(9);
  if (!points) return false;
  TSClass_Record* row = points->FindRecordByINVID(invID);
  const int zbeg = points->FieldDefs()->FindFieldIndex(u"INVZBEG");
  if (!row || zbeg < 0) return false;
  top = row->GetValueReal(zbeg);
  // The flag tells the unit of top, feet or metres, and so decides the divisor used for the
  // offset.
  imperial = object->ShowImperialUnit;
  return true;
}

// Returned by reference, so a caller can put another factory in place for all later depth
// calculations. The default makes a new cache per call, which keeps objects of one connection from
// serving another.
TMesdataDataTypeServices& MesdataDataTypeServices() {
  static TMesdataDataTypeServices services{[](TPJO_Database& db) -> std::unique_ptr<IMesdataLocationObjects> {
    return std::make_unique<TMesdataRegistryLocations>(db);
  }};
  return services;
}

// ------------------------------------------------------------ one data type

void TSClass_MesdataDataType::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  dataTypeDesc_.clear();
  StateLoaded = false;
  LoadedDataTypeTable = TS_Stavix::CreateRoot<TSClass_Table>();
  CalculatedComplexTable = TS_Stavix::CreateRoot<TSClass_Table>();
  SDODataSource.reset();
  SearchConditions.clear();
  LoadedIDs.clear();
}

// The unloading needs the table and closes the data source, so it comes before both are released.
// The base class is freed last, in reverse of InitRuntimeFields.
void TSClass_MesdataDataType::FreeRuntimeFields() {
  if (LoadedDataTypeTable) UnLoadMesdataDataType();
  LoadedDataTypeTable.reset();
  CalculatedComplexTable.reset();
  SDODataSource.reset();
  SearchConditions.clear();
  LoadedIDs.clear();
  inherited::FreeRuntimeFields();
}

void TSClass_MesdataDataType::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* other = dynamic_cast<const TSClass_MesdataDataType*>(source);
  if (!other || other == this) return;
  // Only the contents of the two tables are taken over here; the descriptor, StateLoaded and the
  // data source are not.
  LoadedDataTypeTable->AssignClass(other->LoadedDataTypeTable.get());
  CalculatedComplexTable->AssignClass(other->CalculatedComplexTable.get());
}

// Without assignTableStructures only the descriptor changes, and the table keeps the field
// definitions it has.
void TSClass_MesdataDataType::InitializeDataType(const TSClass_MeasurementDataType& dataType,
                                                 bool assignTableStructures) {
  dataTypeDesc_ = dataType.Descriptor();
  if (assignTableStructures)
    dataType.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*LoadedDataTypeTable->FieldDefs(),
                                                    TDataTypeFieldListType::dtfltp_CompleteTable);
}

void TSClass_MesdataDataType::LoadDataType(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                           const std::vector<String>& ids, TMESLoadOptionWord options,
                                           const TSClass_Selectors* selectors, TUnitConversionType conversionType,
                                           const String& unitSystem, const TMESCancel& cancel) {
  TSClass_Table& table = *LoadedDataTypeTable;
  // The data source takes its columns from the table, so the table's field definitions must be in
  // place before this point. An earlier source is closed before it is replaced.
  if (options & TMESLoad::mlopt_DBDataSource) {
    if (SDODataSource) SDODataSource->CloseDataSource();
    SDODataSource = std::make_unique<TSDO_DF_DataSource>();
    table.FieldDefs()->AssignToDFTabDef(SDODataSource->TabDef);
    SDODataSource->KeyFieldNames = u"SMPID";
  }
  // The method returns nothing, so StateLoaded is how a caller learns of an incomplete load.
  // Unloading also drops the rows read so far.
  if (!MEASUREMENTS_LoadDataType(db, ids, dataType, SDODataSource.get(), nullptr, kMesdataLoadCaption, options, table,
                                 cancel)) {
    UnLoadMesdataDataType();
    return;
  }

  if (selectors) {
    const TSDODatabaseDefs& defs = db.DatabaseDefs();
    for (int i = 0; i < selectors->Count(); ++i) {
      const TSClass_Selector* selector = selectors->Selector(i);
      const String relation = selector->SelectionObject();
      // A selector without a relation applies to every data type; one that names a relation
      // applies only to that type, with case ignored.
      if (!relation.empty() && !SameText(relation, dataType.Descriptor())) continue;
      table.MakeSelection(selector->Expression(), String(1, defs.FMultiJoker), String(1, defs.FSingleJoker));
    }
  }

  // Must precede both unit conversions below, because the divisors 12 and 100 count on offsets and
  // tops in their original units.
  CalculateDepthsFromOffset(db, dataType);

  // The units of the parameters come from the system description. A data type that is not found
  // there keeps its values unconverted.
  if (!unitSystem.empty())
    if (const TSClass_MeasurementDescription* system = GetSystemMeasurementDescription())
      if (const TSClass_MeasurementDataType* systemType = system->FindDataType(dataType.Descriptor())) {
        auto parameters = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
        systemType->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*parameters, TDataTypeFieldListType::dtfltp_ParametersOnly);
        table.UnitConvert(*parameters, unitSystem);
      }

  // Two option sets share these names: the load options of the caller and those of the table. The
  // bits are translated one by one, and the stavix:: prefix picks the table's set.
  TMESLoadOptions interpret = 0;
  if (options & TMESLoad::mlopt_InterpreteNumeric) interpret |= MesLoadOpt(stavix::mlopt_InterpreteNumeric);
  if (options & TMESLoad::mlopt_InterpreteText) interpret |= MesLoadOpt(stavix::mlopt_InterpreteText);
  // Called even when no interpretation bit is set, since the conversion type is passed along with
  // them.
  table.MakeMesLoadInterpretationAndUnitConvert(interpret, conversionType);

  // Sorting comes last, so that the order follows the final depth values.
  if ((options & TMESLoad::mlopt_SortByDepth) && dataType.MESPARAM_DATTYPE_HasOffsetField() &&
      dataType.MESPARAM_DATTYPE_HasField(u"DEPTH")) {
    const int depth = table.FieldDefs()->FindFieldIndex(u"DEPTH");
    if (depth >= 0) table.SortByField(depth, u'N');
  }
  StateLoaded = true;
}

// The empty unit system skips the conversion to a named system; conversionType still applies.
void TSClass_MesdataDataType::LoadDataType(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                           const String& id, TMESLoadOptionWord options,
                                           const TSClass_Selectors* selectors, TUnitConversionType conversionType,
                                           const TMESCancel& cancel) {
  LoadDataType(db, dataType, std::vector<String>{id}, options, selectors, conversionType, String(), cancel);
}

// Replaces the depth of each row by top plus offset: an offset of 30 gives 102.5 for a top of 100
// feet, and 100.3 for a top of 100 metres. A row whose top is not found keeps the depth it was
// loaded with.
void TSClass_MesdataDataType::CalculateDepthsFromOffset(TPJO_Database& db,
                                                        const TSClass_MeasurementDataType& dataType) {
  TSClass_Table& table = *LoadedDataTypeTable;
  if (table.RecordCount() == 0 || !dataType.MESPARAM_DATTYPE_HasOffsetField() ||
      !dataType.MESPARAM_DATTYPE_HasField(u"DEPTH"))
    return;
  const int offset = table.FieldDefs()->FindFieldIndex(dataType.MESPARAM_DATTYPE_GetOffsetFieldName());
  const int depth = table.FieldDefs()->FindFieldIndex(u"DEPTH");
  const auto& create = MesdataDataTypeServices().CreateLocationObjects;
  if (offset < 0 || depth < 0 || !create) return;
  // Created once for the whole loop, so many rows of one location cost one load.
  std::unique_ptr<IMesdataLocationObjects> locations = create(db);
  if (!locations) return;
  for (int i = 0; i < table.RecordCount(); ++i) {
    TSClass_Record* record = table.GetRecord(i);
    double top = 0;
    bool imperial = false;
    if (!locations->MeasurementPointTop(record->GetValue(kMesdataINVID), top, imperial)) continue;
    // the offset counts inches below a top in feet, or centimetres below a top in metres
    record->SetValueReal(depth, top + record->GetValueReal(offset) / (imperial ? 12.0 : 100.0));
  }
}

// Replaces records by deleting them first and reading them again, so an id no longer in the
// database disappears from the table. The fresh records are added at the end, not at their old
// places.
void TSClass_MesdataDataType::RefreshSMPIds(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                            const std::vector<String>& smpIDs, TMESLoadOptionWord options,
                                            const TMESCancel& cancel) {
  TSClass_Table& table = *LoadedDataTypeTable;
  for (const String& id : smpIDs) table.TableData()->DeleteRecordsByFieldValue(kMesdataSMPID, id);
  // Read into a separate table with the same field definitions, so the loader does not touch the
  // records that stay.
  auto fresh = TS_Stavix::CreateRoot<TSClass_Table>();
  fresh->FieldDefs()->AssignClass(table.FieldDefs());
  MEASUREMENTS_LoadDataType(db, smpIDs, dataType, nullptr, nullptr, kMesdataLoadCaption,
                            TMESLoadOptionWord(options | TMESLoad::mlopt_LoadSMPIds), *fresh, cancel);
  for (int i = 0; i < fresh->RecordCount(); ++i) table.AddRecord(*fresh->GetRecord(i));
}

// Only the records are cleared, not the field definitions, so the same table can be loaded again.
void TSClass_MesdataDataType::UnLoadMesdataDataType() {
  LoadedDataTypeTable->TableData()->ClearRecords();
  if (SDODataSource) SDODataSource->CloseDataSource();
  SDODataSource.reset();
  StateLoaded = false;
}

void TSClass_MesdataDataType::GetLoadedInvidList(std::vector<String>& invIdList) const {
  // The distinct option lists a measurement point once, however many records it has.
  LoadedDataTypeTable->TableData()->GetFieldContentList(kMesdataINVID, invIdList, -1, -1, TFCLOpt(tfclo_distinct));
}

// Reads the first record only. An empty table or an empty field leaves stavixClass as it was.
void TSClass_MesdataDataType::StavixClassNeeded(TS_Stavix& stavixClass, int fieldIndex) const {
  const TSClass_Table& table = *LoadedDataTypeTable;
  if (table.RecordCount() == 0) return;
  const String xml = table.GetRecord(0)->GetValue(fieldIndex);
  if (!xml.empty()) stavixClass.LoadFromClassXMLString(xml);
}

}  // namespace stavix
