/*
 * Implements a query result as two parallel child collections, the found objects and the entries
 * of the projects they belong to. The link between them is text: the first six characters of an
 * object's identifier are looked up as a project id, so every operation slices the identifier at
 * fixed positions. Adding an object brings in its project entry when that is missing, and removing
 * objects by project or location drops the entries left without an object. To reach stored data,
 * control goes from an object to its project entry, then through the application's databases to an
 * open project. Objects added directly to the object collection get no project entry.
 */
#include "queries/TS_SQResult.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/TS_Collections.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/SQObjectID.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQResultObject, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQResultObjects, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQResult, TS_Stavix)

namespace {

// Exact comparison, letter case included; a text shorter than start never matches.
bool SQResultStartsWith(StringView text, StringView start) {
  return text.size() >= start.size() && text.substr(0, start.size()) == start;
}

}  // namespace

// ---------------------------------------------------------------- result object

void TSClass_SQResultObject::InitProperties() {
  inherited::InitProperties();
  // The indexes 1 to 3 are the ones the inline accessors in the header read and write: type,
  // identifier, display name. Both places have to change together.
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

void TSClass_SQResultObject::InitRuntimeFields() {
  HasINV = false;
  HasADC = false;
  KeepSequence = false;
}

void TSClass_SQResultObject::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // A source of another class changes none of these fields. KeepSequence, the coordinates and
  // SourceQuery are not taken over here.
  if (auto* o = dynamic_cast<const TSClass_SQResultObject*>(source)) {
    HasINV = o->HasINV;
    HasADC = o->HasADC;
  }
}

int32_t TSClass_SQResultObject::GetClassImageIndex() const {
  return ObjectType() == TSQResultObjectType::tmofot_mespoint ? 98 : 97;
}

Variant TSClass_SQResultObject::GetSortValue() const { return Variant(VisName()); }

int32_t TSClass_SQResultObject::LocationID() const {
  const String id = ObjectIdent();
  // An identifier of six characters or fewer gives an empty text and ends in the conversion error
  // below, like one with letters at these positions.
  const String digits = id.size() > 6 ? id.substr(6, 4) : String();
  int32_t value = 0;
  bool ok = !digits.empty();
  // The digit test comes first so that signs and blanks are refused whatever the conversion would
  // accept. "PRJ0010012ABC001" gives "0012" and so 12, while "-012" raises. With at most four
  // digits the value stays between 0 and 9999.
  for (char16_t c : digits) ok = ok && c >= u'0' && c <= u'9';
  if (!ok || !Ext_Str::TryTextToInt(digits, value))
    throw EConvertError(u"'" + digits + u"' is not a valid integer value");
  return value;
}

String TSClass_SQResultObject::INVTYPE() const {
  const String id = ObjectIdent();
  return id.size() > 10 ? id.substr(10, 3) : String();
}

// Each type has four consecutive images, in the order HasINV only, both flags, HasADC only,
// neither. A location thus gives 229, 230, 231 or 232 and a measurement point 242 to 245. Both
// flags must be tested before the single ones, or the combined image would never be chosen.
int32_t TSClass_SQResultObject::SOMImageIndex() const {
  int32_t base;
  switch (ObjectType()) {
    case TSQResultObjectType::tmofot_location: base = 229; break;
    case TSQResultObjectType::tmofot_mespoint: base = 242; break;
    default: return 0;
  }
  if (HasINV && HasADC) return base + 1;
  if (HasADC) return base + 2;
  if (HasINV) return base;
  return base + 3;
}

bool TSClass_SQResultObject::FullLocationIDCalulated() const { return INVTYPE() != u"???"; }

// ---------------------------------------------------------------- result objects

void TSClass_SQResultObjects::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQResultObject>();
}

void TSClass_SQResultObjects::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Append creates this class and Object() casts each item to it without a check, so the three
  // places must agree.
  options.CollectionClass = &TSClass_SQResultObject::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_onlymovedeletebuttons);
  options.MinItemCount = 0;
}

TSClass_SQResultObject* TSClass_SQResultObjects::FindObject(TSQResultObjectType type, StringView objectID) const {
  for (int i = 0; i < Count(); ++i)
    if (Object(i)->ObjectType() == type && Object(i)->ObjectIdent() == objectID) return Object(i);
  return nullptr;
}

TSClass_SQResultObject* TSClass_SQResultObjects::FindLocationObject(StringView projectID, int32_t locationID) const {
  // The zero padding makes the prefix end at the location number's last digit. "PRJ001" and 12
  // give "PRJ0010012", which matches that location whatever type and serial follow; unpadded,
  // "PRJ00112" would also match location 1234.
  const String key = String(projectID) + Ext_Str::IntToStrZeroPad(locationID, 4);
  for (int i = 0; i < Count(); ++i) {
    TSClass_SQResultObject* o = Object(i);
    if (o->ObjectType() == TSQResultObjectType::tmofot_location && SQResultStartsWith(o->ObjectIdent(), key))
      return o;
  }
  return nullptr;
}

// Does not look for duplicates; callers that need unique objects search first, as
// AddSQResultObject does. The collection owns the returned object.
TSClass_SQResultObject* TSClass_SQResultObjects::Append(TSQResultObjectType type, const String& invID,
                                                        const String& visName) {
  auto* o = static_cast<TSClass_SQResultObject*>(AddClassToCollection(TSClass_SQResultObject::StaticClassInfo()));
  o->SetObjectType(type);
  o->SetObjectIdent(invID);
  o->SetVisName(visName);
  return o;
}

TSClass_SQResultObject* TSClass_SQResultObjects::AddLocationObject(StringView projectID, int32_t locationID,
                                                                   const String& visName) {
  return Append(TSQResultObjectType::tmofot_location, SQ_LocationObjectID(projectID, locationID), visName);
}

TSClass_SQResultObject* TSClass_SQResultObjects::AddLocationObject(const String& invID, const String& visName) {
  return Append(TSQResultObjectType::tmofot_location, invID, visName);
}

TSClass_SQResultObject* TSClass_SQResultObjects::AddMesPointObject(const String& invID, const String& visName) {
  return Append(TSQResultObjectType::tmofot_mespoint, invID, visName);
}

bool TSClass_SQResultObjects::UseThisProject(StringView projectID) const {
  for (int i = 0; i < Count(); ++i)
    if (StringView(Object(i)->ObjectIdent()).substr(0, 6) == projectID) return true;
  return false;
}

bool TSClass_SQResultObjects::OnlyLocations() const {
  for (int i = 0; i < Count(); ++i)
    if (Object(i)->ObjectType() == TSQResultObjectType::tmofot_mespoint) return false;
  return true;
}

bool TSClass_SQResultObjects::OnlyMesPoints() const {
  for (int i = 0; i < Count(); ++i)
    if (Object(i)->ObjectType() == TSQResultObjectType::tmofot_location) return false;
  return true;
}

void TSClass_SQResultObjects::GetObjectIDs(std::vector<String>& items) const {
  for (int i = 0; i < Count(); ++i) items.push_back(Object(i)->ObjectIdent());
}

void TSClass_SQResultObjects::GetObjectIDs(std::vector<String>& items, std::vector<String>* dictionaryNames,
                                           StringView invType) const {
  // Both lists are appended to without being cleared. Each accepted object adds one entry to each,
  // so the lists stay aligned if they started with equal length.
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SQResultObject* o = Object(i);
    if (!invType.empty() && !SameText(o->INVTYPE(), invType)) continue;
    items.push_back(o->ObjectIdent());
    if (dictionaryNames) dictionaryNames->push_back(o->ObjectIdent() + u'\t' + o->VisName());
  }
}

void TSClass_SQResultObjects::GetObjectIDsDictionary(std::vector<String>& dictionaryNames) const {
  for (int i = 0; i < Count(); ++i) dictionaryNames.push_back(Object(i)->ObjectIdent() + u'\t' + Object(i)->VisName());
}

void TSClass_SQResultObjects::GetObjectINVTypes(std::vector<String>& invTypes) const {
  for (int i = 0; i < Count(); ++i) {
    const String t = Object(i)->INVTYPE();
    // The comparison is exact, so types that differ only in letter case are listed separately,
    // whereas the filter in GetObjectIDs treats them as equal.
    if (std::find(invTypes.begin(), invTypes.end(), t) == invTypes.end()) invTypes.push_back(t);
  }
}

void TSClass_SQResultObjects::ResetKeepSequence() {
  for (int i = 0; i < Count(); ++i) Object(i)->KeepSequence = false;
}

void TSClass_SQResultObjects::RemoveUnkeepedSequenceObjects() {
  // Runs backwards because freeing an item moves the later ones down. Marks are expected to be set
  // between ResetKeepSequence and this call; with none set, the whole collection is emptied.
  for (int i = Count() - 1; i >= 0; --i)
    if (!Object(i)->KeepSequence) AtFree(i);
  ResetKeepSequence();
}

// ---------------------------------------------------------------- result

void TSClass_SQResult::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SQResultObjects>(1);
  InitStavixClass<TSClass_ProjectList>(2);
}

// Defined here because the header only forward-declares TSClass_ProjectList.
TSClass_ProjectList* TSClass_SQResult::GetProjects() const { return GetChild<TSClass_ProjectList>(2); }

// Pointers obtained earlier from either collection are invalid afterwards.
void TSClass_SQResult::Clear() {
  GetObjects()->FreeAll();
  GetProjects()->FreeAll();
}

// An entry already present is left as it is, even when params carries other settings such as a
// different database name.
int TSClass_SQResult::CheckAddProject(const TSClass_ProjectParams& params) {
  TSClass_ProjectList* projects = GetProjects();
  for (int i = 0; i < projects->Count(); ++i)
    if (SameText(projects->Project(i)->PrjID(), params.PrjID())) return i;
  projects->AddClassCopyToCollection(params);
  return projects->Count() - 1;
}

TSClass_SQResultObject* TSClass_SQResult::AddSQResultObject(const TSClass_SQResult& source,
                                                            const TSClass_SQResultObject& object) {
  const TSClass_ProjectParams* project = source.GetProjects()->FindProject(object.PRJID());
  if (!project) return nullptr;
  TSClass_SQResultObjects* objects = GetObjects();
  switch (object.ObjectType()) {
    case TSQResultObjectType::tmofot_mespoint:
      if (objects->FindMesPointObject(object.ObjectIdent())) return nullptr;
      break;
    case TSQResultObjectType::tmofot_location:
      // Locations count as equal when project and number agree, even if type or serial differ,
      // whereas measurement points are compared by the whole identifier. LocationID raises for a
      // number that is not decimal, at which point nothing has been changed yet.
      if (objects->FindLocationObject(object.PRJID(), object.LocationID())) return nullptr;
      break;
    default:
      return nullptr;
  }
  // Done only after the duplicate checks, so a refused object leaves no unused project entry
  // behind.
  CheckAddProject(*project);
  return static_cast<TSClass_SQResultObject*>(objects->AddClassCopyToCollection(object));
}

void TSClass_SQResult::DeleteUnUsedProjects() {
  TSClass_ProjectList* projects = GetProjects();
  const TSClass_SQResultObjects* objects = GetObjects();
  for (int i = projects->Count() - 1; i >= 0; --i)
    if (!objects->UseThisProject(projects->Project(i)->PrjID())) projects->AtFree(i);
}

TSClass_DatabaseProject* TSClass_SQResult::ProjektNeeded(const TSClass_SQResultObject& object) const {
  TSClass_ProjectParams* params = GetProjects()->FindProject(object.PRJID());
  if (!params) return nullptr;
  TSClass_StavixApplication* root = StavixApplication();
  TSClass_Databases* databases = root ? root->GetDatabases() : nullptr;
  if (!databases) return nullptr;
  // A failure to open the project is turned into the same null answer as a missing entry. Only
  // EStavixError is handled; other exceptions reach the caller.
  try {
    return databases->ProjectNeeded(*params);
  } catch (const EStavixError&) {
    return nullptr;
  }
}

TPJO_LOCRegInfo* TSClass_SQResult::ReadLOCREGInfo(const TSClass_SQResultObject& object, TPJ_LocRegLoadSet load,
                                                  TUnitType unitType) const {
  TSClass_DatabaseProject* project = ProjektNeeded(object);
  if (!project) return nullptr;
  try {
    project->LOCREG_ReadInfo(int16_t(object.LocationID()), load, unitType);
  } catch (const EStavixError&) {
    return nullptr;
  }
  // The information belongs to the project and is shared by all its users, so the caller must not
  // free it and should use it before the next read on that project.
  return project->LOCRegInfo.get();
}

TSQ_QueryResultType TSClass_SQResult::MakeResultFromObjectID(const String& databaseName, const String& objectID,
                                                             bool clearResult) {
  if (clearResult) Clear();
  // Checked before anything is added, so a refused identifier leaves no partial entry, and the
  // slicing below can rely on its length. The clearing has already happened by then, so with
  // clearResult the result is left empty.
  SQ_CheckObjectID(objectID);
  TSQ_QueryResultType kind;
  if (SQ_ObjectIDIsLocation(objectID)) {
    GetObjects()->AddLocationObject(objectID, objectID);
    kind = TSQ_QueryResultType::sqqrt_loc;
  } else {
    GetObjects()->AddMesPointObject(objectID, objectID);
    kind = TSQ_QueryResultType::sqqrt_mes;
  }
  const String projectID = objectID.substr(0, 6);
  // A listed project keeps its database name and databaseName is ignored. The object above, in
  // contrast, is added again even if the same identifier is already present.
  if (!GetProjects()->FindProject(projectID)) {
    TSClass_ProjectParams* p = GetProjects()->AddProject();
    p->SetPrjID(projectID);
    p->SetPrjDatabaseName(databaseName);
  }
  return kind;
}

std::optional<TSQ_QueryResultType> TSClass_SQResult::MakeResultFromObjectIDs(const String& databaseName,
                                                                             const std::vector<String>& objectIDs) {
  Clear();
  std::optional<TSQ_QueryResultType> kind;
  // Passes false because the result was cleared once above; clearing on each pass would keep only
  // the last object.
  for (const String& id : objectIDs) kind = MakeResultFromObjectID(databaseName, id, false);
  return kind;
}

void TSClass_SQResult::GetObjectList(TSQ_QueryResultType resultType, std::vector<String>& list) const {
  const TSClass_SQResultObjects* objects = GetObjects();
  for (int i = 0; i < objects->Count(); ++i) {
    const TSClass_SQResultObject* o = objects->Object(i);
    // The location form drops leading zeros: "PRJ0010012ABC001" becomes "PRJ001,12". Measurement
    // points are listed this way too, so several at one location repeat the line. LocationID
    // raises if the number is not decimal.
    if (resultType == TSQ_QueryResultType::sqqrt_loc)
      list.push_back(o->PRJID() + u',' + IntToStr(o->LocationID()));
    else
      list.push_back(o->ObjectIdent());
  }
}

bool TSClass_SQResult::DeleteResultObj(StringView projectID, int32_t locationID) {
  TSClass_SQResultObjects* objects = GetObjects();
  bool removed = false;
  int i = 0;
  while (i < objects->Count()) {
    const TSClass_SQResultObject* o = objects->Object(i);
    const String id = o->ObjectIdent();
    bool match = StringView(id).substr(0, 6) == projectID;
    if (match && locationID != -1) {
      int32_t number = 0;
      // Converts without raising, unlike LocationID, so an object with an unreadable number is
      // passed over and the removal goes on.
      match = id.size() >= 10 && Ext_Str::TryTextToInt(StringView(id).substr(6, 4), number) && number == locationID;
    }
    if (match) {
      // The index stays put because the next object moves into the freed place; advancing here
      // would skip it.
      objects->AtFree(i);
      removed = true;
    } else {
      ++i;
    }
  }
  DeleteUnUsedProjects();
  return removed;
}

void TSClass_SQResult::ChangeGroupProjectParams(const TSClass_ProjectParams& params) {
  TSClass_ProjectList* projects = GetProjects();
  if (projects->Count() == 0) return;
  projects->Project(0)->AssignClass(&params);
  const String newID = params.PrjID();
  TSClass_SQResultObjects* objects = GetObjects();
  for (int i = 0; i < objects->Count(); ++i) {
    TSClass_SQResultObject* o = objects->Object(i);
    String id = o->ObjectIdent();
    // Only the project part is exchanged: with "NEW002", "PRJ0010012ABC000" becomes
    // "NEW0020012ABC000". The new id has to be six characters long, or the location number and
    // type move away from the positions where they are read. Objects are rewritten whatever
    // project they had, while only the first entry changes, so this fits a result with a single
    // project.
    id.replace(0, std::min<size_t>(6, id.size()), newID);
    o->SetObjectIdent(id);
  }
}

void TSClass_SQResult::SetProjectsDatabaseName(const String& databaseName) {
  TSClass_ProjectList* projects = GetProjects();
  // ProjektNeeded passes these entries on when it looks up a project, so later lookups go by the
  // new name.
  for (int i = 0; i < projects->Count(); ++i) projects->Project(i)->SetPrjDatabaseName(databaseName);
}

}  // namespace stavix
