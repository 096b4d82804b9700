// Copies of location objects into another project, of the same or another
// project database, and copies of whole projects.
//
// A copy is written in one transaction of the destination database. What a
// copy changes of a database's definitions in memory (object types
// registered, tables made, the document tables) is done before that
// transaction, so that a rolled-back copy never leaves the definitions in
// memory apart from those in the database; the copied rows themselves are
// either all written or none.
#include <map>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

TObjectCopyServices& ObjectCopyServices() {
  static TObjectCopyServices services;
  return services;
}

namespace {

// A new, empty location object held by the pointer.
TPJO_LocationObject& MakeLocationObject(StavixPtr<TS_Stavix>& holder) {
  if (const auto& make = DatabaseProjectServices().CreateLocationObject) holder = make();
  TPJO_LocationObject* object = AsLocationObject(holder.get());
  if (!object) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"Location object")});
  return *object;
}

// The long name of the object's general data.
String LongNameOf(const TPJO_LocationObject& object) {
  const TSClass_Tables& tables = *object.LocationTables();
  for (int i = 0; i < tables.Count(); ++i) {
    const TSClass_Table& t = *tables.Table(i);
    if (t.Tab_Type() == 1 && t.RecordCount() > 0 && t.FieldDefs()->HasField(u"LONGNAME"))
      return t.GetRecord(0)->GetValue(u"LONGNAME");
  }
  return String();
}

bool CopyAborted() { return SDAction().CheckShowHandCancel(true); }

void CopyMeasurements(TSClass_DatabaseProject& source, TSClass_DatabaseProject& destination,
                      const String& objectType, int32_t destinationLocationID, int32_t sourceLocationID) {
  if (const auto& copy = ObjectCopyServices().CopyMeasurements)
    copy(source.NeedDatabase(), destination.NeedDatabase(), objectType, destinationLocationID, sourceLocationID,
         destination.ProjectID(), source.ProjectID());
}

void CopyLocationDocuments(TSClass_DatabaseProject& source, TSClass_DatabaseProject& destination,
                           int32_t destinationLocationID, int32_t sourceLocationID) {
  const String sourceID = source.ProjectID();
  const String destinationID = destination.ProjectID();
  source.NeedDatabase().DOCUMENTS_CopyADCs(destination.NeedDatabase(), &sourceID, 0, destinationLocationID,
                                           sourceLocationID, &destinationID);
}

// The object type registered in the destination from the source database's
// definitions when it lacks it, and its location tables made.
void PrepareDestinationType(TSClass_DatabaseProject& source, TSClass_DatabaseProject& destination,
                            const String& objectType) {
  if (!destination.DatabaseOTD()->HasObjectType(objectType, false))
    destination.PROJECT_RegisterLocType(objectType, source.DatabaseOTD(), {}, {}, 0);
  destination.NeedDatabase().TABLES_CheckObjectTypeLOCTables(objectType);
}

// One copy of a project's objects into another project.
class TProjectCopy {
 public:
  TProjectCopy(TSClass_DatabaseProject& source, TSClass_DatabaseProject& destination, TCopyObjectOptions options)
      : source_(source),
        destination_(destination),
        options_(options),
        sameDatabase_(&source.NeedDatabase() == &destination.NeedDatabase()) {}

  // Reads the source's locations and makes the destination ready for their
  // object types (outside the copy's transaction).
  void Prepare() {
    if (!destination_.CanAddLocation()) throw EStavixError::CreateRes(2011);
    source_.LOCREG_GetLocationList(list_, TSDO_SQLCondition(), String());
    for (int i = 0; i < list_->RecordCount(); ++i) {
      const String type = Ext_Str::Trim(list_->GetRecord(i)->GetValue(1));
      if (!type.empty() && source_.DatabaseOTD()->HasObjectType(type, false))
        PrepareDestinationType(source_, destination_, type);
    }
    if (WithDocuments()) destination_.NeedDatabase().DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  }

  // The objects, in location-id order, then the defaults of their object
  // types; inside the copy's transaction. False when the copy was aborted.
  bool CopyObjects() {
    TSAction& progress = SDAction();
    progress.Start(uint16_t(2363), list_->RecordCount(), TSDActionOptions{TSDActionOption::sdaOpt_AllowCancel});
    try {
      for (int i = 0; i < list_->RecordCount() && !aborted_; ++i) {
        aborted_ = CopyAborted();
        if (!aborted_) CopyObject(*list_->GetRecord(i));
      }
      for (const auto& [key, type] : types_) {
        if (aborted_ || (aborted_ = CopyAborted())) break;
        CopyDefaults(type);
      }
    } catch (...) {
      progress.Stop();
      throw;
    }
    progress.Stop();
    return !aborted_;
  }

  bool WithDocuments() const {
    return HasOption(options_, TCopyObjectOption::cpop_documents) && destination_.NeedDatabase().DOCUMENTS_CanUse();
  }

 private:
  void CopyObject(const TSClass_Record& entry) {
    const int32_t locationID = entry.GetValueInt(0);
    const String type = Ext_Str::Trim(entry.GetValue(1));
    const String longName = entry.GetValue(2);
    const int32_t regOptions = entry.GetValueInt(4);
    if (!type.empty()) types_.emplace(UpperCaseAscii(type), type);
    SDAction().ActionTxt = longName;
    StavixPtr<TS_Stavix> held;
    TPJO_LocationObject& loaded = MakeLocationObject(held);
    source_.OBJECT_Load(loaded, locationID, 0, TTableTypeSet(), TTableTypeSet(), TUnitType::tuc_original, regOptions,
                        entry.GetValue(3), type);
    if (loaded.TOLVAN_IsResultObject()) return;
    PrepareDestinationType(source_, destination_, type);
    if (sameDatabase_) {
      loaded.INVID_SetLocation(destination_.ProjectID(), locationID);
      loaded.TABLES_SetAllUpdStatus();
      destination_.OBJECT_Import(locationID, loaded, longName,
                                 uint8_t(TPJO_ImportLOCOption::ilo_CalculateNewAutoIDs) |
                                     uint8_t(TPJO_ImportLOCOption::ilo_KeepOriginalData),
                                 regOptions);
    } else {
      StavixPtr<TS_Stavix> preparedHeld;
      TPJO_LocationObject& prepared = MakeLocationObject(preparedHeld);
      // the loaded object is not used again
      destination_.OBJECT_AssignObjectTypeVersions(loaded, prepared, true);
      destination_.OBJECT_Import(locationID, prepared, longName, uint8_t(TPJO_ImportLOCOption::ilo_KeepOriginalData),
                                 regOptions);
    }
    if (HasOption(options_, TCopyObjectOption::cpop_measurements) && !(aborted_ = CopyAborted()))
      CopyMeasurements(source_, destination_, type, locationID, locationID);
    if (WithDocuments() && !aborted_ && !(aborted_ = CopyAborted()) &&
        source_.NeedDatabase().INFO_LocationHasADC(source_.ProjectID(), locationID))
      CopyLocationDocuments(source_, destination_, locationID, locationID);
  }

  // The stored defaults of the object type, completed with the general-data
  // defaults of the source's definitions, become the destination's. A
  // failure here is ignored; its own savepoint keeps the copy's
  // transaction usable.
  void CopyDefaults(const String& type) {
    try {
      destination_.NeedDatabase().SDO_InTransaction([&] {
        StavixPtr<TS_Stavix> held;
        TPJO_LocationObject& defaults = MakeLocationObject(held);
        source_.LOCDEF_LoadDefaults(type, defaults);
        CompleteGeneralDataDefaults(type, defaults);
        TPJO_LocationObject* stored = &defaults;
        StavixPtr<TS_Stavix> preparedHeld;
        if (sameDatabase_) {
          defaults.INVID_SetLocation(destination_.ProjectID(), kPJODefaultsLocationID);
        } else {
          stored = &MakeLocationObject(preparedHeld);
          destination_.OBJECT_AssignObjectTypeVersions(defaults, *stored, true);
        }
        stored->TABLES_SetAllUpdStatus();
        destination_.LOCDEF_SetDefaults(*stored, true);
      });
    } catch (const std::exception&) {
      // the destination keeps the defaults it has
    }
  }

  void CompleteGeneralDataDefaults(const String& type, TPJO_LocationObject& defaults) {
    TSClass_ObjectTypeDefinitions& otd = *source_.DatabaseOTD();
    TSClass_ObjectType* objectType = otd.FindObjectType(type, false);
    if (!objectType) return;
    for (const String& name : objectType->GetTableNames()) {
      const TSClass_TableStructure* s = otd.TableStructureByDescriptor(name);
      if (!s || !s->ObjectTypeStructureChecked || s->Description()->Tab_Type() != 1) continue;
      TSClass_Table* head = defaults.TABLES_TableNeeded(name);
      if (!head) continue;
      TSClass_Record* r = head->RecordCount() > 0 ? head->GetRecord(0) : nullptr;
      const TSClass_FieldDefs& fields = *s->FieldDefs();
      for (int f = 0; f < fields.Count(); ++f) {
        const TSClass_FieldDef& field = *fields.Field(f);
        if (field.Field_Def().empty() || head->FieldDefs()->FindFieldIndex(field.Field_Name()) < 2) continue;
        if (!r) {
          r = head->AppendObjectRecord(false);
          r->RecordID = 1;
        }
        if (r->GetValue(field.Field_Name()).empty()) r->SetValueByFieldName(field.Field_Name(), field.Field_Def());
      }
    }
  }

  TSClass_DatabaseProject& source_;
  TSClass_DatabaseProject& destination_;
  const TCopyObjectOptions options_;
  const bool sameDatabase_;
  StavixPtr<TSClass_Table> list_;
  std::map<String, String> types_;  // upper-case key: the type as first met
  bool aborted_ = false;
};

}  // namespace

// ================================================================ one object

void TSClass_DatabaseProject::OBJECT_AssignObjectTypeVersions(TPJO_LocationObject& source,
                                                              TPJO_LocationObject& destination, bool clearSource) {
  destination.RUNTIME_InitialisationLoadFromProject(DatabaseName(), ProjectID(), 0, *DatabaseOTD(),
                                                    source.LocationDescriptor(), String(), 0);
  destination.TABLES_AssignMapObjectType(source, clearSource);
  destination.RUNTIME_PrepareTempTables();
}

void TSClass_DatabaseProject::OBJECT_CopyObject(TSClass_DatabaseProject& destination, TPJO_LocationObject& source) {
  TPJO_Database& sourceDB = NeedDatabase();
  TPJO_Database& destinationDB = destination.NeedDatabase();
  if (!destination.CanAddLocation()) throw EStavixError::CreateRes(2011);
  const String objectType = source.LocationDescriptor();
  const int32_t sourceID = source.LocationID();
  destination.PROJECT_PrepareCopyObjects(objectType, DatabaseOTD());
  const bool withDocuments = sourceDB.INFO_LocationHasADC(ProjectID(), sourceID);
  if (withDocuments) destinationDB.DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  const String longName = LongNameOf(source);

  for (int attempt = 1;; ++attempt) {
    int32_t id = 0;
    try {
      destinationDB.SDO_InTransaction([&] {
        id = destination.OBJECT_NewLocationID();
        StavixPtr<TS_Stavix> held;
        TPJO_LocationObject& prepared = MakeLocationObject(held);
        destination.OBJECT_AssignObjectTypeVersions(source, prepared, false);
        destination.OBJECT_Import(id, prepared, longName,
                                  uint8_t(TPJO_ImportLOCOption::ilo_RemoveLink) |
                                      uint8_t(TPJO_ImportLOCOption::ilo_KeepOriginalData),
                                  source.LocationRegOptions());
        if (withDocuments) CopyLocationDocuments(*this, destination, id, sourceID);
        CopyMeasurements(*this, destination, objectType, id, sourceID);
      });
    } catch (const std::exception&) {
      // another writer stored an object under the id first: the next one
      if (id > 0 && attempt < kPJONewIDAttempts && destination.LOCREG_HasLocation(id)) continue;
      throw;
    }
    return;
  }
}

// ================================================================ whole projects

void TSClass_DatabaseProject::PROJECT_CopyObjects(TSClass_DatabaseProject& destination, TCopyObjectOptions options) {
  TProjectCopy copy(*this, destination, options);
  copy.Prepare();
  destination.NeedDatabase().SDO_InTransaction([&] { copy.CopyObjects(); });
}

void TSClass_DatabaseProject::PROJECT_CopyProject(TSClass_DatabaseProject& destination, TCopyObjectOptions options) {
  TProjectCopy copy(*this, destination, options);
  copy.Prepare();
  destination.NeedDatabase().SDO_InTransaction([&] {
    if (!copy.CopyObjects()) return;
    QUERREL_CopyAllDefs(destination);
    if (CopyAborted() || !copy.WithDocuments()) return;
    CopyLocationDocuments(*this, destination, -1, -1);
  });
}

}  // namespace stavix
