/*
 * Loads measurement values for many inventory ids and keeps them in one item per id, in a list
 * sorted by id without regard to case. The LoadDataGraphic overloads end in the one that takes an
 * open database: it groups the ids by project part, reads each data type for a group in one batch
 * and moves the records into the tables of the single ids. StateLoaded of each id's data type
 * decides what is still to be read, so a repeated call reads only what is missing.
 */
#include "measurements/TS_MesdataInvidList.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "core/TS_ClassRegistry.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataData.h"
#include "measurements/TS_MesdataDataTypes.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesdataInvidList, TS_Stavix)

void AddMesdataClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_MesdataData::StaticClassInfo());
    AddImplementedClass(TSClass_MesdataInvidList::StaticClassInfo());
  });
}

namespace {

using MDT = TSClass_MeasurementDataType;

// The characters of an inventory id that name its project part.
constexpr size_t kInvidListProjectPart = 6;

bool InvidListCancelled(const TMESCancel& cancel) { return cancel && cancel(); }

// Walks a tree in complex order; the subtree of a node that is not selected is not visited.
void InvidListGetSelected(const MDT& dataType, const std::set<const MDT*>& selected, std::vector<String>& list) {
  // Stopping here loses no selected type, because the caller puts the ancestors of a selected type
  // into the set too.
  if (!selected.count(&dataType)) return;
  if (std::find(list.begin(), list.end(), dataType.Descriptor()) == list.end()) list.push_back(dataType.Descriptor());
  const TSClass_MeasurementDataTypeGroups* groups = dataType.MeasurementDataTypeGroups();
  if (!groups) return;
  for (int g = 0; g < groups->Count(); ++g)
    if (auto* group = dynamic_cast<TSClass_MeasurementDataTypeGroup*>(groups->ObjectAt(g)))
      if (TSClass_MeasurementDataTypes* types = group->MeasurementDataTypes())
        for (int i = 0; i < types->Count(); ++i) InvidListGetSelected(*types->DataType(i), selected, list);
}

}  // namespace

// ---------------------------------------------------------------- sorted list

bool TIDO_SortedINVIDList::Search(StringView invID, int& index) const {
  // Needs items_ in CompareText order, which Insert keeps. On a miss, index is the place where the
  // id belongs: with A and C in the list, a search for B gives index 1 and false.
  auto it = std::lower_bound(items_.begin(), items_.end(), invID,
                             [](const StavixPtr<TSClass_MesdataData>& item, StringView key) {
                               return CompareText(item->MesdataDataINVID(), key) < 0;
                             });
  index = int(it - items_.begin());
  return it != items_.end() && CompareText((*it)->MesdataDataINVID(), invID) == 0;
}

TSClass_MesdataData* TIDO_SortedINVIDList::Find(StringView invID) const {
  int i;
  return Search(invID, i) ? At(i) : nullptr;
}

// When the id is already there, the existing item is returned and the passed one is destroyed, so
// callers must go on with the returned pointer.
TSClass_MesdataData* TIDO_SortedINVIDList::Insert(StavixPtr<TSClass_MesdataData> item) {
  int i;
  if (Search(item->MesdataDataINVID(), i)) return At(i);
  items_.insert(items_.begin() + i, std::move(item));
  return At(i);
}

// ---------------------------------------------------------------- complex list

void MESDATA_CompleteComplexList(const TSClass_MeasurementDescription& description, std::vector<String>& dataTypes) {
  // Holds the named types and their ancestors. For a type C with parent B under the root A, the
  // list {C} becomes {C, A, B}: the walk from the root appends A and B and finds C already
  // present. Unnamed siblings of C stay out.
  std::set<const MDT*> selected;
  for (const String& descriptor : dataTypes)
    for (const MDT* dt = description.FindDataType(descriptor); dt; dt = dt->INFO_GetParentDataType())
      selected.insert(dt);
  const TSClass_MeasurementDataTypes* roots = description.GetDataTypes();
  if (!roots) return;
  for (int i = 0; i < roots->Count(); ++i) InvidListGetSelected(*roots->DataType(i), selected, dataTypes);
}

// ---------------------------------------------------------------- list

void TSClass_MesdataInvidList::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* other = dynamic_cast<const TSClass_MesdataInvidList*>(source);
  // Assigning the list to itself must stop here, since FreeAll would destroy the items before they
  // are copied.
  if (!other || other == this) return;
  invids_.FreeAll();
  for (int i = 0; i < other->invids_.Count(); ++i) {
    StavixPtr<TS_Stavix> copy = other->invids_.At(i)->CreateCopy();
    invids_.Insert(StavixPtr<TSClass_MesdataData>(static_cast<TSClass_MesdataData*>(copy.release())));
  }
}

TSClass_Table* TSClass_MesdataInvidList::GetTableData(StringView invID, StringView dataTypeDescriptor) const {
  TSClass_MesdataData* item = GetInvid(invID);
  if (!item) return nullptr;
  // StateLoaded is not checked: a data type whose item exists but was not read yet still gives its
  // table. The item keeps ownership.
  TSClass_MesdataDataType* data = item->GetMesdataDataTypes()->FindMesdataDataType(dataTypeDescriptor);
  return data ? data->LoadedDataTypeTable.get() : nullptr;
}

void TSClass_MesdataInvidList::LoadDataGraphic(const String& databaseName, const std::vector<String>& invIDs,
                                               const std::vector<String>& dataTypes, TInvIDList_LoadOptions options,
                                               const String& unitSystem) {
  TSClass_StavixApplication* application = StavixApplication();
  TSClass_Databases* registry = application ? application->GetDatabases() : nullptr;
  TPJO_Database* db = registry ? registry->FindDataBase(databaseName) : nullptr;
  if (!db) return;
  LoadDataGraphic(*db, invIDs, dataTypes, options, unitSystem);
}

void TSClass_MesdataInvidList::LoadDataGraphic(const String& databaseName, const String& invID,
                                               const std::vector<String>& dataTypes, TInvIDList_LoadOptions options,
                                               const String& unitSystem) {
  LoadDataGraphic(databaseName, std::vector<String>{invID}, dataTypes, options, unitSystem);
}

void TSClass_MesdataInvidList::LoadDataGraphic(const String& databaseName, const String& invID,
                                               const String& dataType, TInvIDList_LoadOptions options,
                                               const String& unitSystem) {
  LoadDataGraphic(databaseName, std::vector<String>{invID}, std::vector<String>{dataType}, options, unitSystem);
}

void TSClass_MesdataInvidList::LoadDataGraphic(TPJO_Database& db, const std::vector<String>& invIDs,
                                               const std::vector<String>& dataTypes, TInvIDList_LoadOptions options,
                                               const String& unitSystem) {
  const TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(db);
  if (!description) return;
  // Concerns only the items that NeedMesdataDataType creates below; an existing item keeps the
  // field list it has.
  const bool withStructures = !(options & InvIDListLoadOption(TInvIDList_LoadOption::ivllo_WithoutTableStructures));

  // the ids by project part, parts in the order of their first appearance
  std::vector<std::pair<String, std::vector<String>>> groups;
  for (const String& id : invIDs) {
    // ABCDEF01 and ABCDEF02 both fall into the group ABCDEF; an id shorter than the project part
    // is its own key.
    const String key = id.substr(0, kInvidListProjectPart);
    auto it = std::find_if(groups.begin(), groups.end(), [&key](const auto& g) { return g.first == key; });
    if (it == groups.end()) {
      groups.push_back({key, {}});
      it = groups.end() - 1;
    }
    it->second.push_back(id);
  }

  for (const auto& [key, ids] : groups) {
    if (InvidListCancelled(Cancel)) return;
    // Each group starts from the caller's list again, because MESDATA_CompleteComplexList extends
    // the list it is given.
    std::vector<String> list = dataTypes;
    if (options & InvIDListLoadOption(TInvIDList_LoadOption::ivllo_LoadComplexSubDatTypes))
      MESDATA_CompleteComplexList(*description, list);
    for (const String& descriptor : list) {
      const MDT* dataType = description->FindDataType(descriptor);
      if (!dataType) continue;
      // an id listed twice is read once
      std::vector<String> toLoad;
      std::set<String> queued;
      for (const String& id : ids) {
        TSClass_MesdataData* item = GetInvid(id);
        if (!item) {
          auto made = TS_Stavix::CreateRoot<TSClass_MesdataData>();
          made->SetMesdataDataINVID(id);
          item = invids_.Insert(std::move(made));
        }
        TSClass_MesdataDataType* data = item->GetMesdataDataTypes()->NeedMesdataDataType(*dataType, withStructures);
        // The id stored in the item is queued, not the spelling passed in, so two entries that
        // lead to the same item are read once. Data loaded by an earlier call is left out.
        if (data && !data->StateLoaded && queued.insert(item->MesdataDataINVID()).second)
          toLoad.push_back(item->MesdataDataINVID());
      }
      if (InvidListCancelled(Cancel)) return;
      if (toLoad.empty()) continue;

      auto batch = TS_Stavix::CreateRoot<TSClass_MesdataDataType>();
      batch->InitializeDataType(*dataType, true);
      // One load covers the ids of the group that still lack this data type. If it is cancelled or
      // fails, data types finished before stay loaded.
      batch->LoadDataType(db, *dataType, toLoad, TMESLoad::mlopt_LoadExtMesVal | TMESLoad::mlopt_InterpreteNumeric,
                          nullptr, TUnitConversionType::uvc_NoConversion, unitSystem, Cancel);
      // cancelled: these ids stay unloaded and are read by a later call
      if (!batch->StateLoaded) return;

      // hand each record to its id's table without copying it
      TSClass_TableData& records = *batch->LoadedDataTypeTable.get()->TableData();
      // The target is looked up again only when the id changes: ids A, A, B cost two lookups.
      // Records in mixed order still reach the right table, with more lookups.
      String previous;
      TSClass_MesdataDataType* target = nullptr;
      // Forces the lookup for the first record, whose id could otherwise equal the initial value
      // of previous and leave target null.
      bool first = true;
      for (int i = 0; i < records.Count(); ++i) {
        auto* record = static_cast<TSClass_Record*>(records.At(i));
        const String id = record->GetValue(0);
        if (first || id != previous) {
          first = false;
          previous = id;
          TSClass_MesdataData* item = GetInvid(id);
          target = item ? item->GetMesdataDataTypes()->FindMesdataDataType(dataType->Descriptor()) : nullptr;
        }
        if (target) {
          TSClass_TableData& destination = *target->LoadedDataTypeTable.get()->TableData();
          destination.Insert(record);
          // The parent must follow the record to its new owner, because the batch is destroyed at
          // the end of this pass.
          record->ParentStavix = &destination;
        } else {
          StavixDeleter()(record);
        }
      }
      // Each pointer in the batch now belongs to another table or is already freed. The batch must
      // let go of them before it is destroyed, or they would be freed twice.
      records.DeleteAll();
      // Ids that got no record are marked as well, so that an id without data is not read again by
      // the next call.
      for (const String& id : toLoad)
        if (TSClass_MesdataData* item = GetInvid(id))
          if (TSClass_MesdataDataType* data = item->GetMesdataDataTypes()->FindMesdataDataType(dataType->Descriptor()))
            data->StateLoaded = true;
    }
  }
}

String TSClass_MesdataInvidList::FindMESFieldContent(const String& fieldName, const std::vector<String>& dataTypes,
                                                     const TSClass_Record& record, const TSClass_FieldDefs& fieldDefs) {
  for (const String& descriptor : dataTypes) {
    const int field = fieldDefs.FindFieldIndex(descriptor + u":" + fieldName);
    if (field < 0) continue;
    String value = record.GetValue(field);
    // An empty value counts like a missing field, and the order of dataTypes sets the preference:
    // for field X with types A and B, an empty A:X leads on to B:X.
    if (!value.empty()) return value;
  }
  return String();
}

}  // namespace stavix
