/*
 * Keeps the loaded records of measurement data types and treats a type with its sub types as one
 * tree. Loading, unloading and changing table structures walk a flat list of that tree, while
 * collecting and copying records go down level by level, from master to detail. A detail belongs
 * to the master whose SMPID equals its PARSMPID. Copying needs the references that collecting
 * filled, and these hold plain pointers into the loaded tables, so the tables must not be unloaded
 * or replaced between the two steps.
 */
#include "measurements/TS_MesdataData.h"

#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Records.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataDataTypes.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesdataData, TS_Stavix)

namespace {

using MDT = TSClass_MeasurementDataType;

// Fixed column positions, used to read the source records and to fill the copies. They must agree
// with the column order that the field definitions of a data type produce.
constexpr int kMdDataINVID = 0;
constexpr int kMdDataSMPID = 2;
constexpr int kMdDataPARSMPID = 6;
constexpr int kMdDataGUID = 7;

// The sub data types of a data type, group by group, in order.
std::vector<const MDT*> MesdataDirectSubTypes(const MDT& dataType) {
  // Goes down one level only; CollectFor and insertDetails reach deeper levels by calling
  // themselves for each sub type.
  std::vector<const MDT*> out;
  const TSClass_MeasurementDataTypeGroups* groups = dataType.MeasurementDataTypeGroups();
  if (!groups) return out;
  for (int g = 0; g < groups->Count(); ++g)
    if (auto* group = dynamic_cast<TSClass_MeasurementDataTypeGroup*>(groups->ObjectAt(g)))
      if (TSClass_MeasurementDataTypes* list = group->MeasurementDataTypes())
        for (int i = 0; i < list->Count(); ++i) out.push_back(list->DataType(i));
  return out;
}

std::vector<const MDT*> MesdataFlatList(const MDT& root) {
  std::vector<const MDT*> out;
  root.COMPLEX_GetPointer(out);
  return out;
}

// Stops the progress when the insertion ends, also by an error.
class MesdataProgressGuard {
 public:
  // The flag keeps the destructor from stopping a progress that this insertion did not start.
  // Copying is forbidden because each copy would stop it once more.
  explicit MesdataProgressGuard(bool active) : active_(active) {}
  ~MesdataProgressGuard() {
    if (active_) SDAction().Stop();
  }
  MesdataProgressGuard(const MesdataProgressGuard&) = delete;
  MesdataProgressGuard& operator=(const MesdataProgressGuard&) = delete;

 private:
  bool active_;
};

}  // namespace

const TSClass_MeasurementDataType* SystemDataTypeOf(const TSClass_MeasurementDataType& dataType) {
  // The system's own data type is found by descriptor, not by address. The result is null when
  // there is no system description or it does not know the descriptor.
  auto* system = dynamic_cast<TSClass_MeasurementDescription*>(SystemMeasurementDescription());
  return system ? system->FindDataType(dataType.Descriptor()) : nullptr;
}

// ---------------------------------------------------------------- references

TComplexDataTypeRecords& TComplexDataTypeRecordReferences::Add(const TSClass_MeasurementDataType& dataType,
                                                              TSClass_MesdataDataType& data) {
  // Each entry is allocated by itself, so the returned reference stays valid while later calls add
  // more. CollectFor depends on this: it hands the entry's record list to the next level, which
  // adds entries of its own. The data type and its data are only pointed to and must outlive the
  // entry.
  auto item = std::make_unique<TComplexDataTypeRecords>();
  item->DataTypeReference = &dataType;
  item->MesdataDataTypeReference = &data;
  items_.push_back(std::move(item));
  return *items_.back();
}

TComplexDataTypeRecords* TComplexDataTypeRecordReferences::FindDataType(StringView dataTypeDescriptor) const {
  for (const auto& item : items_)
    if (item->DataTypeReference && SameText(item->DataTypeReference->Descriptor(), dataTypeDescriptor))
      return item.get();
  return nullptr;
}

// ---------------------------------------------------------------- object

void TSClass_MesdataData::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_MesdataDataTypes>(2);
}

void TSClass_MesdataData::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  calcFormulasResults_ = TS_Stavix::CreateRoot<TSClass_CalcFormulas>();
  formulaActions_ = TS_Stavix::CreateRoot<TSClass_StringList>();
}

void TSClass_MesdataData::FreeRuntimeFields() {
  calcFormulasResults_.reset();
  formulaActions_.reset();
  CalculatedDataTypes.clear();
  inherited::FreeRuntimeFields();
}

void TSClass_MesdataData::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* other = dynamic_cast<const TSClass_MesdataData*>(source);
  if (!other || other == this) return;
  TSClass_MesdataDataTypes* mine = GetMesdataDataTypes();
  const TSClass_MesdataDataTypes* theirs = other->GetMesdataDataTypes();
  // Entries are paired by index, so lists of different length are left alone.
  if (!mine || !theirs || mine->Count() != theirs->Count()) return;
  // A temporary data type that carries nothing but the descriptor is enough to initialise each
  // entry; it is reused for all of them.
  auto named = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
  for (int i = 0; i < mine->Count(); ++i) {
    named->SetDescriptor(theirs->Item(i)->DataTypeDesc());
    mine->Item(i)->InitializeDataType(*named, false);
    mine->Item(i)->StateLoaded = theirs->Item(i)->StateLoaded;
  }
}

TSClass_MesdataDataTypes* TSClass_MesdataData::GetMesdataDataTypes() const {
  return GetChild<TSClass_MesdataDataTypes>(2);
}

TSClass_MesdataDataType* TSClass_MesdataData::LoadedData(const TSClass_MeasurementDataType& dataType) const {
  TSClass_MesdataDataTypes* types = GetMesdataDataTypes();
  return types ? types->FindMesdataDataType(dataType.Descriptor()) : nullptr;
}

// ---------------------------------------------------------------- loading

bool TSClass_MesdataData::COMPLEX_DataTypeLoaded(const TSClass_MeasurementDataType& rootDataType) const {
  // The root must be loaded in every case. With sub types, a single one without an entry or not
  // yet loaded makes the whole tree count as not loaded.
  TSClass_MesdataDataType* root = LoadedData(rootDataType);
  if (!root || !root->StateLoaded) return false;
  if (!rootDataType.INFO_HasSubDataTypes()) return true;
  for (const MDT* dt : MesdataFlatList(rootDataType)) {
    TSClass_MesdataDataType* data = LoadedData(*dt);
    if (!data || !data->StateLoaded) return false;
  }
  return true;
}

// True means that loading broke off, because a type was still not loaded after its load call.
// False means that all sub types are loaded or that there are none. The root itself is not checked
// here.
bool TSClass_MesdataData::COMPLEX_LoadSubDataTypes(TPJO_Database& db, const TSClass_MeasurementDataType& rootDataType,
                                                   const std::vector<String>& invIDs, TMESLoadOptionWord options,
                                                   TUnitConversionType conversion) {
  if (!rootDataType.INFO_HasSubDataTypes()) return false;
  for (const MDT* dt : MesdataFlatList(rootDataType)) {
    TSClass_MesdataDataType* data = GetMesdataDataTypes()->NeedMesdataDataType(*dt, true);
    // Types already loaded are kept, so a call after a broken-off one goes on with the remaining
    // types.
    if (data->StateLoaded) continue;
    // the progress texts are process-wide and shown nowhere in the service:
    // requests running in parallel leave them alone
    data->LoadDataType(db, *dt, invIDs, options, nullptr, conversion, String(), Cancel);
    if (!data->StateLoaded) return true;
  }
  return false;
}

bool TSClass_MesdataData::COMPLEX_LoadSubDataTypes(TPJO_Database& db, const TSClass_MeasurementDataType& rootDataType,
                                                   const String& invID, TMESLoadOptionWord options,
                                                   TUnitConversionType conversion) {
  return COMPLEX_LoadSubDataTypes(db, rootDataType, std::vector<String>{invID}, options, conversion);
}

void TSClass_MesdataData::COMPLEX_UnloadSubDataTypes(const TSClass_MeasurementDataType& rootDataType) {
  if (!rootDataType.INFO_HasSubDataTypes()) return;
  // Looks up existing entries only, so unloading does not create entries for types that were never
  // requested.
  for (const MDT* dt : MesdataFlatList(rootDataType))
    if (TSClass_MesdataDataType* data = LoadedData(*dt)) data->UnLoadMesdataDataType();
}

void TSClass_MesdataData::COMPLEX_UnloadComplexDataType(const TSClass_MeasurementDataType& rootDataType) {
  if (TSClass_MesdataDataType* data = LoadedData(rootDataType)) data->UnLoadMesdataDataType();
  COMPLEX_UnloadSubDataTypes(rootDataType);
}

// Rebuilds the loaded tables for the field structure of another data type tree. Types are matched
// by equal descriptor; a type that has no counterpart or no entry keeps its table.
void TSClass_MesdataData::COMPLEX_ChangeTableStructures(const TSClass_MeasurementDataType& sourceRoot,
                                                        const TSClass_MeasurementDataType& destinationRoot) {
  const std::vector<const MDT*> destinations = MesdataFlatList(destinationRoot);
  for (const MDT* source : MesdataFlatList(sourceRoot)) {
    const MDT* destination = nullptr;
    for (const MDT* d : destinations)
      if (d->Descriptor() == source->Descriptor()) {
        destination = d;
        break;
      }
    TSClass_MesdataDataType* data = LoadedData(*source);
    if (!destination || !data) continue;
    TSClass_Table& loaded = *data->LoadedDataTypeTable.get();
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    destination->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*table->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
    // The new table has its destination fields before the rows are taken over, and the time stamps
    // are converted on the new rows, so this order matters.
    table->AppendTableByStructure(loaded);
    table->TableData()->CheckTransformMeasurementTimeStamp(source->INFO_UseTimeStamp(),
                                                           destination->INFO_UseTimeStamp());
    // From here on "loaded" must not be used, nor any record pointers collected from the replaced
    // table.
    data->LoadedDataTypeTable = std::move(table);
  }
}

// ---------------------------------------------------------------- master and detail records

void TSClass_MesdataData::CollectFor(const TSClass_MeasurementDataType& dataType,
                                     const std::vector<TSClass_Record*>& records,
                                     TComplexDataTypeRecordReferences& references) const {
  if (!LoadedData(dataType)) return;
  for (const MDT* sub : MesdataDirectSubTypes(dataType)) {
    TSClass_MesdataDataType* data = LoadedData(*sub);
    if (!data) return;
    TSClass_Table& table = *data->LoadedDataTypeTable.get();
    const int parField = table.FieldDefs()->FindFieldIndex(u"PARSMPID");
    if (parField < 0) return;
    // The entry is added even when no record will match, because insertDetails needs one for each
    // sub type it passes.
    TComplexDataTypeRecords& item = references.Add(*sub, *data);
    for (TSClass_Record* master : records) {
      // Keys are compared as text: a master with SMPID 40 takes the details whose PARSMPID is 40.
      // The details found are the masters of the next level.
      const String key = master->GetValue(kMdDataSMPID);
      for (int i = 0; i < table.RecordCount(); ++i) {
        TSClass_Record* detail = table.GetRecord(i);
        if (detail->GetValue(parField) == key) item.RecordReferences.push_back(detail);
      }
    }
    const int found = int(item.RecordReferences.size());
    // Types without matching records add no line to the message.
    if (found > 0) {
      references.InfoMsg += sub->GetDisplayNameUILocalized() + u": " + SDO_IntText(found) + u" " +
                            GetMessage(5210) + u"\r\n";
      references.TotalRecordCount += found;
    }
    // the item's list stays as it is from here on
    CollectFor(*sub, item.RecordReferences, references);
  }
}

void TSClass_MesdataData::COMPLEX_CollectSubDataTypeRecords(const TSClass_MeasurementDataType& rootDataType,
                                                            const std::vector<TSClass_Record*>& rootRecords,
                                                            TComplexDataTypeRecordReferences& references) const {
  // Only the message is reset. Entries and TotalRecordCount add to what the object already holds,
  // so a fresh object is needed to get the records of one call alone.
  references.InfoMsg.clear();
  CollectFor(rootDataType, rootRecords, references);
}

void TSClass_MesdataData::COMPLEX_CollectSubDataTypeRecords(const TSClass_MeasurementDataType& rootDataType,
                                                            TSClass_Record& rootRecord,
                                                            TComplexDataTypeRecordReferences& references) const {
  COMPLEX_CollectSubDataTypeRecords(rootDataType, std::vector<TSClass_Record*>{&rootRecord}, references);
}

// Copies a root record and its collected details to destinationINVID, giving every copy a new
// SMPID and linking details to the new number of their master. A master is inserted before its
// details, because its new number must be known to them. With midro_WithoutRootRecord the root is
// not copied and the details go under postedRootSMPId, which is otherwise unused.
void TSClass_MesdataData::COMPLEX_InsertComplexDataTypeRecords(
    TPJO_Database& db, const TSClass_MeasurementDataType& rootDataType, const TSClass_Record& rootRecord,
    const TComplexDataTypeRecordReferences& references, const String& destinationINVID,
    TMESInsertDetailRecordOptions options, int32_t postedRootSMPId) {
  auto has = [options](TMESInsertDetailRecordOption o) { return (options & InsertDetailRecordOption(o)) != 0; };
  const bool progress = has(TMESInsertDetailRecordOption::midro_ShowProgress);
  const bool addToLoaded = has(TMESInsertDetailRecordOption::midro_AddToMesdataDataType);
  // One step more than the number of details; each inserted detail advances the position by one.
  if (progress) SDAction().Start(uint16_t(6573), references.TotalRecordCount + 1, {});
  MesdataProgressGuard guard(progress);

  // The copies, one scratch table per data type; added to the loaded tables
  // only after the transaction committed.
  struct Scratch {
    const MDT* dataType;
    StavixPtr<TSClass_Table> table;
  };
  std::vector<Scratch> scratches;
  auto scratchOf = [&scratches](const MDT& dt) -> TSClass_Table& {
    // Tables are told apart by the address of the data type, which works because the walk meets
    // the same objects of one tree. The returned reference survives growth of the vector, since
    // the table itself does not move.
    for (Scratch& s : scratches)
      if (s.dataType == &dt) return *s.table;
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    dt.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
    scratches.push_back({&dt, std::move(t)});
    return *scratches.back().table;
  };

  int32_t nextID = 0;
  auto insertCopy = [&](const MDT& dt, const TSClass_Record& source, const String* newMaster) -> int32_t {
    // The source record is copied first and only the copy is changed, so the loaded original keeps
    // its keys.
    TSClass_Record* copy = scratchOf(dt).AddRecord(source);
    const int32_t id = nextID;
    copy->SetValue(kMdDataSMPID, SDO_IntText(id));
    // The root copy comes without a new master and keeps the PARSMPID of its source.
    if (newMaster) copy->SetValue(kMdDataPARSMPID, *newMaster);
    copy->SetValue(kMdDataINVID, destinationINVID);
    if (has(TMESInsertDetailRecordOption::midro_ClearGuid)) copy->SetValue(kMdDataGUID, String());
    MEASUREMENTS_RecordAction(db, dt, *copy, TMESSave::msop_KeepSMPID, TExeCmdAction::tecmd_insert);
    --nextID;
    return id;
  };

  // insertDetails(T, old master id, new master id)
  std::function<void(const MDT&, int32_t, int32_t)> insertDetails = [&](const MDT& dt, int32_t oldMaster,
                                                                          int32_t newMaster) {
    for (const MDT* sub : MesdataDirectSubTypes(dt)) {
      const TComplexDataTypeRecords* item = references.FindDataType(sub->Descriptor());
      if (!item) return;
      const String newMasterText = SDO_IntText(newMaster);
      for (TSClass_Record* detail : item->RecordReferences) {
        // The entry holds the details of all masters of this type, so those of other masters are
        // passed over here and inserted when their own master is reached.
        if (detail->GetValueInt(kMdDataPARSMPID) != oldMaster) continue;
        const int32_t oldID = detail->GetValueInt(kMdDataSMPID);
        const int32_t newID = insertCopy(*sub, *detail, &newMasterText);
        if (progress) SDAction().IncProgressPosition();
        insertDetails(*sub, oldID, newID);
      }
    }
  };

  db.SDO_InTransaction([&] {
    // Copies and numbers are set up inside the transaction body, so that any run of it begins
    // without leftovers and with a freshly fetched number.
    scratches.clear();
    // Numbers are handed out downwards from the top of the range. With a new SMPID of 100 and 3
    // details it starts at 103: the root copy gets 103 and the details 102, 101 and 100.
    // TotalRecordCount must therefore cover all details inserted, or numbers below the fetched one
    // would be used.
    nextID = MEASUREMENTS_GetNewSMPID(db) + references.TotalRecordCount;
    const int32_t oldRoot = rootRecord.GetValueInt(kMdDataSMPID);
    if (has(TMESInsertDetailRecordOption::midro_WithoutRootRecord)) {
      // Skips the number meant for the root copy; in the same example the details still get 102,
      // 101 and 100.
      --nextID;
      insertDetails(rootDataType, oldRoot, postedRootSMPId);
    } else {
      const int32_t rootID = insertCopy(rootDataType, rootRecord, nullptr);
      insertDetails(rootDataType, oldRoot, rootID);
    }
  });

  if (!addToLoaded) return;
  for (Scratch& s : scratches) {
    // The records are added to the loaded table one by one, since the scratch tables end with this
    // method.
    TSClass_Table& target = *GetMesdataDataTypes()->NeedMesdataDataType(*s.dataType, true)->LoadedDataTypeTable.get();
    for (int i = 0; i < s.table->RecordCount(); ++i) target.AddRecord(*s.table->GetRecord(i));
  }
}

TSClass_Record* TSClass_MesdataData::COMPLEX_GetMasterRecord(const TSClass_MeasurementDataType& parentDataType,
                                                             const String& masterRecordKey) const {
  TSClass_MesdataDataType* data = LoadedData(parentDataType);
  // An empty key means no master and is answered before the search, so it cannot match a record
  // with an empty SMPID.
  if (!data || masterRecordKey.empty()) return nullptr;
  return data->LoadedDataTypeTable.get()->TableData()->FindRecordByFieldValue(kMdDataSMPID, masterRecordKey);
}

// Takes the INVID from the master record, not from the detail. The result is empty when the type
// has no parent, and also when the master is not among the loaded records, so an empty text does
// not prove that there is no master.
String TSClass_MesdataData::COMPLEX_GetMasterRecordINVID(const TSClass_MeasurementDataType& detailDataType,
                                                         const TSClass_Record& detailRecord) const {
  const MDT* parent = detailDataType.INFO_GetParentDataType();
  if (!parent) return String();
  const TSClass_Record* master = COMPLEX_GetMasterRecord(*parent, detailRecord.MES_GetMasterRecordKey());
  return master ? master->GetValue(kMdDataINVID) : String();
}

}  // namespace stavix
