// The element's services of its surroundings: the data of its group or
// object frame, with the answers of a plain group where nothing is held.
#include "graphics/TS_GraphicElementar.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "graphics/GraphicRound.h"
#include "graphics/StavixRTF.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_Layers.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDef.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "core/TS_StavixTree.h"
#include "model/TS_Record.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_ProjectParams.h"
#include "projectstore/PJO_Database.h"
#include "queries/SQTableLookup.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQResult.h"

namespace stavix {

// ----------------------------------------------------------------------------- group services: plain-group answers

TSClass_GraphicElementar* IGraphicElementGroup::GroupMember(int32_t Index) const {
  (void)Index;
  // Since a group may answer null for an index, the loops over members test each result or pass it
  // through ServicesElementKind, which takes null.
  return nullptr;
}
TSClass_StavixObject* IGraphicElementGroup::GetFirstFrameObject() { return nullptr; }
TSClass_SQSingleQuery* IGraphicElementGroup::GetGroupSourceQuery(const String& SourceName) {
  (void)SourceName;
  return nullptr;
}
void IGraphicElementGroup::GetGroupObjectIDs(std::vector<String>& Items) { (void)Items; }
void IGraphicElementGroup::GetGroupINVIDList(int32_t INVIDType, TGroupINVIDList& INVIDList, StringView INVArten,
                                             StringView INVArtenField, bool INVArtenExcl,
                                             TSQResultObjectType& ActFrameObjectType, String& ActFrameObjectID) {
  (void)INVIDType;
  (void)INVIDList;
  (void)INVArten;
  (void)INVArtenField;
  (void)INVArtenExcl;
  // The two outputs get a definite value, a location with no identifier, while INVIDList keeps
  // what the caller put in it.
  ActFrameObjectType = TSQResultObjectType::tmofot_location;
  ActFrameObjectID.clear();
}
TSClass_DatabaseProject* IGraphicElementGroup::GetGroupProject() { return nullptr; }
// A null database makes INFO_GetINV and INFO_GetDataBaseSV return null and
// AddQueryTemplateStructures add nothing.
TPJO_Database* IGraphicElementGroup::GetGroupDataBase() { return nullptr; }
void IGraphicElementGroup::GetFrameQueryDataSources(std::vector<TSQDataSourceEntry>& List) { (void)List; }
void IGraphicElementGroup::LoadGroupMessData(const std::vector<String>& AInvidList,
                                             const std::vector<String>& ADatTypList) {
  (void)AInvidList;
  (void)ADatTypList;
}
TSClass_MesdataInvidList* IGraphicElementGroup::GetGroupMessData() { return nullptr; }
String IGraphicElementGroup::GetInvObjectNameHint(int32_t DataSourceType, int32_t MFrameObjectIndex,
                                                  int32_t ObjectIndex) {
  (void)DataSourceType;
  (void)MFrameObjectIndex;
  (void)ObjectIndex;
  return String();
}
// Unlike GetGroupINVIDList, this answer leaves the output arguments untouched, so a caller has to
// set them beforehand.
TSClass_StavixObject* IGraphicElementGroup::GetObjectFromMFrame(int32_t ObjectIndex, int32_t INVIDType,
                                                                TGroupINVIDList& INVIDList, StringView INVArten,
                                                                StringView INVArtenField, bool INVArtenExcl,
                                                                TSQResultObjectType& ActFrameObjectType,
                                                                String& ActFrameObjectID) {
  (void)ObjectIndex;
  (void)INVIDType;
  (void)INVIDList;
  (void)INVArten;
  (void)INVArtenField;
  (void)INVArtenExcl;
  (void)ActFrameObjectType;
  (void)ActFrameObjectID;
  return nullptr;
}
TSClass_StavixObject* IGraphicElementGroup::GetObjectFromMFrame(int32_t ObjectIndex, String& MPointINVID,
                                                                TSQResultObjectType& ActFrameObjectType,
                                                                String& ActFrameObjectID) {
  (void)ObjectIndex;
  (void)MPointINVID;
  (void)ActFrameObjectType;
  (void)ActFrameObjectID;
  return nullptr;
}
String IGraphicElementGroup::GetMFrameObjectName(int32_t ObjectIndex) {
  (void)ObjectIndex;
  return String();
}
String IGraphicElementGroup::GetMFrameObjectNameHint(int32_t ObjectIndex) {
  (void)ObjectIndex;
  return String();
}
void IGraphicElementGroup::RefreshData(bool ClearFrameQueryParams) { (void)ClearFrameQueryParams; }
TSClass_StavixObject* IGraphicElementGroup::GetDatabaseSV() { return nullptr; }
bool IGraphicElementGroup::Explose(int32_t Zugabe) {
  (void)Zugabe;
  return false;
}
TSClass_StavixObject* IGraphicElementGroup::DATA_TryLoadLocation(const String& PrjID, int32_t LocationID) {
  (void)PrjID;
  (void)LocationID;
  return nullptr;
}

// ----------------------------------------------------------------------------- the element's group

namespace {

// The element kind of a group, 0 when the group is no element.
uint16_t ServicesGroupKind(const IGraphicElementGroup* g) {
  // The group interface is no element type, so the element behind it is found by a cast at run
  // time. A null group is accepted and gives 0.
  const auto* e = dynamic_cast<const TSClass_GraphicElementar*>(g);
  return e && e->Basic() ? e->Basic()->Ident() : 0;
}

// Takes null as well, which Link_HasDependingElements relies on when a legend has no element as
// its link target.
uint16_t ServicesElementKind(const TSClass_GraphicElementar* e) { return e && e->Basic() ? e->Basic()->Ident() : 0; }

// The nearest ancestor element of that kind.
TSClass_GraphicElementar* ServicesAncestorOfKind(const TS_Stavix* from, uint16_t kind) {
  // Starts at the parent, so the element itself is no candidate. INFO_IsPartOfSFrame and
  // MFrameUseElevation thus look through any depth of nesting, while INFO_IsPartOfMFrame asks
  // about one group alone.
  for (TS_Stavix* p = from->ParentStavix; p; p = p->ParentStavix)
    if (auto* e = dynamic_cast<TSClass_GraphicElementar*>(p))
      if (ServicesElementKind(e) == kind) return e;
  return nullptr;
}

// The nearest ancestor whose registered class identifier is ClassID.
TS_Stavix* ServicesAncestorOfClassID(const TS_Stavix* from, uint16_t ClassID) {
  // Compares registered identifiers instead of C++ types, so an ancestor such as the layout list
  // can be found without its class being known here.
  for (TS_Stavix* p = from->ParentStavix; p; p = p->ParentStavix)
    if (p->ClassInfo().RegisteredId == ClassID) return p;
  return nullptr;
}

// substr stops at the end of s, so a text shorter than the prefix compares unequal and nothing is
// read past the end.
bool ServicesStartsWith(StringView s, StringView prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

// An element that is itself a group answers for itself; any other asks the group it belongs to.
// The data lookups below go through here, while INFO_IsPartOfMFrame, PARENTGROUP_Explose and
// DATA_RefreshFrameData call GetGroup() directly, because they concern the surrounding group. The
// const_cast is needed since a const method hands out a non-const group. The result may be null,
// and callers have to test it.
IGraphicElementGroup* TSClass_GraphicElementar::INFO_GetGraphicGroup() const {
  if (auto* self = dynamic_cast<IGraphicElementGroup*>(const_cast<TSClass_GraphicElementar*>(this))) return self;
  return GetGroup();
}

TPJO_Database* TSClass_GraphicElementar::INFO_GetDatabase() const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetGroupDataBase() : nullptr;
}

TSClass_DatabaseProject* TSClass_GraphicElementar::INFO_GetProject() const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetGroupProject() : nullptr;
}

// The frame object's own definitions go before those of the database. The fallback also applies
// when an object is loaded but has no definitions; null is left when there is no database either.
TSClass_ObjectTypeDefinitions* TSClass_GraphicElementar::INFO_GetOTD() const {
  if (TSClass_StavixObject* fo = GetLoadedFrameObject())
    if (TSClass_ObjectTypeDefinitions* otd = fo->ObjectTypeDefinitions()) return otd;
  TPJO_Database* db = INFO_GetDatabase();
  return db ? db->DatabaseOTD() : nullptr;
}

// Comes from the database alone; a loaded frame object plays no part here, unlike in INFO_GetOTD.
TSClass_MeasurementDescription* TSClass_GraphicElementar::INFO_GetINV() const {
  TPJO_Database* db = INFO_GetDatabase();
  return db ? MEASUREMENTS_DatabaseINV(*db) : nullptr;
}

String TSClass_GraphicElementar::INFO_GetLTPDesc() const {
  TSClass_StavixObject* fo = GetLoadedFrameObject();
  return fo ? fo->ObjectDescriptor() : String();
}

// The group is asked for its database first, so GetDatabaseSV is called only when there is one.
TSClass_StavixObject* TSClass_GraphicElementar::INFO_GetDataBaseSV() const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g && g->GetGroupDataBase() ? g->GetDatabaseSV() : nullptr;
}

TSClass_StavixObject* TSClass_GraphicElementar::INFO_GetElementOrDataBaseSV() const {
  if (TSClass_StavixObject* fo = GetLoadedFrameObject()) return fo;
  return INFO_GetDataBaseSV();
}

// Null stands both for no group and for a group without a loaded object; the callers here treat
// the two alike.
TSClass_StavixObject* TSClass_GraphicElementar::GetLoadedFrameObject() const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetFirstFrameObject() : nullptr;
}

// ObjectIndex counts only inside a multi-object frame. Elsewhere it is ignored, and index 5 gives
// the same first object as index 0.
TSClass_StavixObject* TSClass_GraphicElementar::GetLoadedFrameObject(int32_t ObjectIndex) const {
  return INFO_IsPartOfMFrame() ? GetLoadedMFrameObject(ObjectIndex) : GetLoadedFrameObject();
}

// For callers that want just the object: the point, kind and identifier are dropped. kind still
// gets a start value, because a plain group leaves the arguments untouched.
TSClass_StavixObject* TSClass_GraphicElementar::GetLoadedMFrameObject(int32_t ObjectIndex) const {
  String mPoint, id;
  TSQResultObjectType kind = TSQResultObjectType::tmofot_location;
  return GetLoadedMFrameObject(ObjectIndex, mPoint, kind, id);
}

// Without a group the three output arguments keep their old values, so callers set defaults before
// the call, as PORTAL_CalculateLink does.
TSClass_StavixObject* TSClass_GraphicElementar::GetLoadedMFrameObject(int32_t ObjectIndex, String& MPointINVID,
                                                                      TSQResultObjectType& ActFrameObjectType,
                                                                      String& ActFrameObjectID) const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetObjectFromMFrame(ObjectIndex, MPointINVID, ActFrameObjectType, ActFrameObjectID) : nullptr;
}

TSClass_StavixObject* TSClass_GraphicElementar::GetLoadedMFrameObject(
    int32_t ObjectIndex, int32_t INVIDType, TGroupINVIDList& INVIDList, StringView INVArten, StringView INVArtenField,
    bool INVArtenExcl, TSQResultObjectType& ActFrameObjectType, String& ActFrameObjectID) const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetObjectFromMFrame(ObjectIndex, INVIDType, INVIDList, INVArten, INVArtenField, INVArtenExcl,
                                    ActFrameObjectType, ActFrameObjectID)
           : nullptr;
}

int32_t TSClass_GraphicElementar::ObjectCountFromGroup() const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetGroupObjectCount() : 0;
}

TSClass_SQSingleQuery* TSClass_GraphicElementar::GetSourceQueryFromGroup(const String& SourceName) const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetGroupSourceQuery(SourceName) : nullptr;
}

String TSClass_GraphicElementar::GetINVIDFromGroup() const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetGroupINVID() : String();
}

String TSClass_GraphicElementar::GetObjectINVIDFromGroup() const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetGroupObjectINVID() : String();
}

void TSClass_GraphicElementar::GetObjectIDsFromGroup(std::vector<String>& Items) const {
  if (IGraphicElementGroup* g = INFO_GetGraphicGroup()) g->GetGroupObjectIDs(Items);
}

// Without a group nothing is written, not even the kind and identifier that a plain group would
// set, so callers have to initialise both.
void TSClass_GraphicElementar::GetINVIDListFromGroup(int32_t INVIDType, TGroupINVIDList& INVIDList,
                                                     StringView INVArten, StringView INVArtenField, bool INVArtenExcl,
                                                     TSQResultObjectType& ActFrameObjectType,
                                                     String& ActFrameObjectID) const {
  if (IGraphicElementGroup* g = INFO_GetGraphicGroup())
    g->GetGroupINVIDList(INVIDType, INVIDList, INVArten, INVArtenField, INVArtenExcl, ActFrameObjectType,
                         ActFrameObjectID);
}

// The load call returns nothing itself, so the data has to be fetched from the group afterwards.
// Null means that there is no group or that it holds no measurement data.
TSClass_MesdataInvidList* TSClass_GraphicElementar::LoadMessDataToGroup(const std::vector<String>& AInvidList,
                                                                        const std::vector<String>& ADatTypList) const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  if (!g) return nullptr;
  g->LoadGroupMessData(AInvidList, ADatTypList);
  return g->GetGroupMessData();
}

TSClass_MesdataInvidList* TSClass_GraphicElementar::GetMessDataFromGroup() const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetGroupMessData() : nullptr;
}

void TSClass_GraphicElementar::INFO_AddFrameQueryDataSources(std::vector<TSQDataSourceEntry>& List) const {
  if (IGraphicElementGroup* g = INFO_GetGraphicGroup()) g->GetFrameQueryDataSources(List);
}

String TSClass_GraphicElementar::InvObjectNameHint(int32_t DataSourceType, int32_t MFrameObjectIndex,
                                                   int32_t ObjectIndex) const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetInvObjectNameHint(DataSourceType, MFrameObjectIndex, ObjectIndex) : String();
}

int32_t TSClass_GraphicElementar::MFrameObjectCount() const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetMFrameObjectCount() : 0;
}

String TSClass_GraphicElementar::MFrameObjectName(int32_t ObjectIndex) const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetMFrameObjectName(ObjectIndex) : String();
}

String TSClass_GraphicElementar::MFrameObjectNameHint(int32_t ObjectIndex) const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->GetMFrameObjectNameHint(ObjectIndex) : String();
}

TSClass_StavixObject* TSClass_GraphicElementar::FrameTryLoadLocation(const String& PrjID, int32_t LocationID) const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  return g ? g->DATA_TryLoadLocation(PrjID, LocationID) : nullptr;
}

// Asks the surrounding group even when this element is a group itself, hence GetGroup() and not
// INFO_GetGraphicGroup().
bool TSClass_GraphicElementar::PARENTGROUP_Explose(int32_t Zugabe) const {
  IGraphicElementGroup* g = GetGroup();
  return g ? g->Explose(Zugabe) : false;
}

// Looks only at the group that GetGroup() gives. An element whose group merely lies somewhere
// inside a multi-object frame gets false, although MFrameUseElevation, which climbs the ancestors,
// still finds that frame.
bool TSClass_GraphicElementar::INFO_IsPartOfMFrame() const { return ServicesGroupKind(GetGroup()) == SLOT_MObjectFrame; }

// Keeps Items free of repeats: calls with 3, 5 and 3 leave "3" and "5", in the order of first use.
// Outside a multi-object frame the list is unchanged.
void TSClass_GraphicElementar::MFrameAddUsedObject(std::vector<String>& Items, int64_t ObjIndex) const {
  if (!INFO_IsPartOfMFrame()) return;
  const String id = IntToStr(ObjIndex);
  if (std::find(Items.begin(), Items.end(), id) == Items.end()) Items.push_back(id);
}

bool TSClass_GraphicElementar::INFO_IsPartOfSFrame() const {
  return ServicesAncestorOfKind(this, SLOT_SObjectFrame) != nullptr;
}

// AMaxElevation counts only with a true result; without a frame it is not written.
bool TSClass_GraphicElementar::MFrameUseElevation(double& AMaxElevation) const {
  const TSClass_GraphicElementar* frame = ServicesAncestorOfKind(this, SLOT_MObjectFrame);
  return frame ? frame->MFrameElevation(AMaxElevation) : false;
}

String TSClass_GraphicElementar::MFrameGetCurrentSelectedObjectINVID() const {
  return INFO_IsPartOfMFrame() ? MFrameCurrentSelectedObjectINVID() : String();
}

// A result of 0 stands for a missing object as well as for an elevation of 0.
double TSClass_GraphicElementar::GetFirstNNHoehe() const {
  TSClass_StavixObject* fo = GetLoadedFrameObject();
  return fo ? fo->GENDATA_GetElevation() : 0;
}

// An elevation supplied by an enclosing multi-object frame goes before that of the first loaded
// object.
double TSClass_GraphicElementar::GetOverAllNNHoehe() const {
  double elevation = 0;
  return MFrameUseElevation(elevation) ? elevation : GetFirstNNHoehe();
}

String TSClass_GraphicElementar::GetLocationShortName() const {
  TSClass_StavixObject* fo = GetLoadedFrameObject();
  return fo ? fo->GENDATA_GetShortName() : String(u"???");
}

int32_t TSClass_GraphicElementar::GetObjectINVIDTypeFromGroup() const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  if (!g) return 0;
  TSClass_StavixObject* fo = g->GetFirstFrameObject();
  const String invid = g->GetGroupObjectINVID();
  // Both are needed: the object supplies the type definitions, the identifier the characters to
  // look up in them.
  if (!fo || invid.empty()) return 0;
  // In "PRJ1234567007000" the first ten characters are skipped and "007" is looked up. An
  // identifier of ten characters or fewer gives 0 without a lookup.
  const TSClass_ObjectTypeDefinitions* otd = fo->ObjectTypeDefinitions();
  // The inventory type follows the project identifier and the location number.
  return otd && invid.size() > 10 ? otd->TableStructureTypeByInvType(StringView(invid).substr(10, 3)) : 0;
}

TSQResultObjectType TSClass_GraphicElementar::GetObjectTypeFromGroup() const {
  // The three characters from position 13, counted from 0, tell the kinds apart:
  // "PRJ1234567007000" is a location, "PRJ1234567007012" is not. Anything shorter than 16
  // characters, the empty identifier included, counts as tmofot_mespoint.
  const String invid = GetObjectINVIDFromGroup();
  return invid.size() >= 16 && StringView(invid).substr(13, 3) == u"000" ? TSQResultObjectType::tmofot_location
                                                                          : TSQResultObjectType::tmofot_mespoint;
}

// Passes true for ClearFrameQueryParams, so the group is asked to clear its frame query parameters
// along with the refresh.
void TSClass_GraphicElementar::DATA_RefreshFrameData() const {
  if (IGraphicElementGroup* g = GetGroup()) g->RefreshData(true);
}

// ----------------------------------------------------------------------------- document information

String TSClass_GraphicElementar::GetGraphFullFileName() const {
  const IGraphicElementDocument* d = GetParentGraphic();
  return d ? d->GraphFullFileName() : String();
}

// Once an enclosing list is found, its name is returned even if empty, with no fallback to the
// document's file. PORTAL_AddPortalInformation then adds nothing.
String TSClass_GraphicElementar::GetGraphSourceFileName() const {
  // A layout inside a layout list is filed under the list's file.
  if (const TS_Stavix* list = ServicesAncestorOfClassID(this, 202)) return list->GetClassFileName();
  return GetGraphFullFileName();
}

String TSClass_GraphicElementar::GetGraphSourceFolder() const {
  const String file = GetGraphSourceFileName();
  return file.empty() ? String() : ExtractFilePath(file);
}

String TSClass_GraphicElementar::GetGraphDescription() const {
  const IGraphicElementDocument* d = GetParentGraphic();
  return d ? d->GraphDescription() : String();
}

// The default is 1 and not 0, so an element without a document counts as being on the first page.
int32_t TSClass_GraphicElementar::GetGraphActPrnPage() const {
  const IGraphicElementDocument* d = GetParentGraphic();
  return d ? d->GraphActPrnPage() : 1;
}

bool TSClass_GraphicElementar::GetGraphUseDrawEdits() const {
  const IGraphicElementDocument* d = GetParentGraphic();
  return d && d->GraphUseDrawEdits();
}

// Gives -1 for a missing document, a missing layer list and an unknown name alike. After a failed
// NumberByName, whatever it left in number is ignored.
int32_t TSClass_GraphicElementar::GetGraphLayerNumber(StringView AName) const {
  const IGraphicElementDocument* d = GetParentGraphic();
  const TSClass_Layers* layers = d ? d->GraphicLayerList() : nullptr;
  int32_t number = -1;
  if (!layers || !layers->NumberByName(AName, number)) return -1;
  return number;
}

String TSClass_GraphicElementar::GetGraphCOMSVVersionName() const {
  const IGraphicElementDocument* d = GetParentGraphic();
  return d ? d->GraphCOMSVVersionName() : String();
}

String TSClass_GraphicElementar::GetGraphCOMASBVersionName() const {
  const IGraphicElementDocument* d = GetParentGraphic();
  return d ? d->GraphCOMASBVersionName() : String();
}

void TSClass_GraphicElementar::SetGraphBad() const {
  if (IGraphicElementDocument* d = GetParentGraphic()) d->GraphSetBad();
}

bool TSClass_GraphicElementar::IsInLayout() const {
  const IGraphicElementDocument* d = GetParentGraphic();
  return d && d->GraphIsLayout();
}

// Guards PORTAL_CalculateLink and PORTAL_BasicLinkMap, which return before writing any output when
// it is false.
bool TSClass_GraphicElementar::PortalEnabled() const {
  const IGraphicElementDocument* d = GetParentGraphic();
  return d && d->GraphPortalEnabled();
}

// ----------------------------------------------------------------------------- layout-list pictures, data sources

namespace {
constexpr uint16_t kLayoutListClassID = 202;
constexpr uint16_t kLayoutListPicturesClassID = 206;
constexpr uint16_t kPictureClassID = 147;

// Looks at direct children only and takes the first match; empty slots are passed over.
TS_Stavix* ServicesChildOfClassID(const TS_Stavix& parent, uint16_t ClassID) {
  for (int i = 0, n = parent.Count(); i < n; ++i)
    if (TS_Stavix* c = parent.ObjectAt(i); c && c->ClassInfo().RegisteredId == ClassID) return c;
  return nullptr;
}
}  // namespace

// An enclosing layout list goes before the one the document supplies, so an element inside a list
// uses that list's pictures.
TS_Stavix* TSClass_GraphicElementar::GetPictureLayoutList() const {
  if (TS_Stavix* list = ServicesAncestorOfClassID(this, kLayoutListClassID)) return list;
  const IGraphicElementDocument* d = GetParentGraphic();
  return d ? d->GraphQVLayoutList() : nullptr;
}

// Goes down from the list to its pictures collection, then to the item whose string property 1
// equals the name, and returns that item's picture child. Null results if a step finds nothing.
TS_Stavix* TSClass_GraphicElementar::GetLayoutListPictureByName(const String& PictureName) const {
  const TS_Stavix* list = GetPictureLayoutList();
  const TS_Stavix* pictures = list ? ServicesChildOfClassID(*list, kLayoutListPicturesClassID) : nullptr;
  if (!pictures) return nullptr;
  for (int i = 0, n = pictures->Count(); i < n; ++i) {
    const TS_Stavix* item = pictures->ObjectAt(i);
    // The comparison is exact, letter case included. The first item with the name ends the search,
    // even when it has no picture child and null is returned.
    if (item && item->GetPVString(1) == PictureName) return ServicesChildOfClassID(*item, kPictureClassID);
  }
  return nullptr;
}

String TSClass_GraphicElementar::GetSignLevelFieldNames(const String& DataSource, uint8_t Level) const {
  const TSClass_StavixObject* fo = GetLoadedFrameObject();
  return fo ? fo->LAYERS_GetSignLevelFieldNames(DataSource, Level) : String();
}

// ParamList is cleared first, so its old content is gone even when nothing is found. With a
// program name the fields come from the system's measurement description, otherwise from that of
// the database.
void TSClass_GraphicElementar::GetParamsFromMesProg(const String& DT_Name, const String& MesProg,
                                                    std::vector<String>& ParamList, bool NumericOnly) const {
  ParamList.clear();
  if (DT_Name.empty()) return;
  // NumericOnly has no effect on this path; it filters only the fields of the data type further
  // down.
  if (!MesProg.empty()) {
    if (const TSClass_MeasurementDescription* system = GetSystemMeasurementDescription())
      system->DATATYPE_COMPLEX_GetMesProgramFields(DT_Name, MesProg, ParamList);
    return;
  }
  const TSClass_MeasurementDescription* inv = INFO_GetINV();
  const TSClass_MeasurementDataType* dataType = inv ? inv->FindDataType(DT_Name) : nullptr;
  if (!dataType) return;
  std::vector<TFieldNameEntry> fields;
  dataType->FIELDDEFS_GetFieldNames(fields, 0);
  for (const TFieldNameEntry& f : fields)
    if (f.Field && (!NumericOnly || f.Field->IsNumeric())) ParamList.push_back(f.Field->Field_Name());
}

// A project with an identifier is requested by it, otherwise the database is requested by name.
// SetGraphBad follows only if the registry reports a change. Standard exceptions go to
// AddGraphException and not to the caller, so a normal return does not prove that a connection is
// open.
void TSClass_GraphicElementar::DATA_TryOpenDataConnection(TSClass_ProjectParams& ProjectParams) const {
  TSClass_StavixApplication* app = StavixApplication();
  TSClass_Databases* registry = app ? app->GetDatabases() : nullptr;
  if (!registry) return;
  try {
    if (!ProjectParams.PrjID().empty()) {
      bool changed = false;
      registry->ProjectNeededAllowChooseDB(ProjectParams, changed);
      if (changed) SetGraphBad();
    } else {
      // The check runs before PrjDatabaseName() is read, so a name it puts into ProjectParams is
      // the one requested.
      if (registry->CheckChooseDatabaseName(ProjectParams)) SetGraphBad();
      registry->DataBaseNeed(ProjectParams.PrjDatabaseName());
    }
  } catch (const std::exception& e) {
    AddGraphException(e);
  }
}

void TSClass_GraphicElementar::AddQueryTemplateStructures(const String& SourceName, TSClass_StavixTree& Tree,
                                                          uint32_t TVOptions) const {
  TPJO_Database* db = INFO_GetDatabase();
  TSClass_SQSingleQuery* query = db ? GetSourceQueryFromGroup(SourceName) : nullptr;
  if (query) query->BuildTableParameters(Tree, db, TVOptions);
}

void TSClass_GraphicElementar::AddDataSourceQueryParams(const String& DataSourceQueryName,
                                                        TSClass_StavixTree& Tree) const {
  // The two option constants are bit positions, not masks, so each is shifted into place before
  // they are combined.
  AddQueryTemplateStructures(DataSourceQueryName, Tree, (1u << lbtvo_AppendTabDesc) | (1u << kSQTreeAppendDatTypeDesc));
}

void TSClass_GraphicElementar::AddMesParam(TSClass_StavixTree& Tree) {
  // Added first because the three nodes below need it as their parent.
  TSClass_StavixTreeNode* node = Tree.AddNameDescriptorNode(nullptr, uint16_t(3598), nullptr, 125, u"CALCPARS");
  Tree.AddNameDescriptorNode(node, uint16_t(3712), nullptr, 110, u"%MESPARAMLONG");
  Tree.AddNameDescriptorNode(node, uint16_t(3713), nullptr, 110, u"%MESPARAMSHORT");
  Tree.AddNameDescriptorNode(node, uint16_t(7090), nullptr, 110, u"%MESPARAMUNIT");
}

// ----------------------------------------------------------------------------- parameter names

namespace {

// Three characters long. GetParameterTVName cuts off exactly that many with substr(3), so the two
// have to change together.
constexpr char16_t kParamLinkPrefix[] = u"-> ";

bool ServicesHasTablePrefix(StringView s) {
  return ServicesStartsWith(s, u"-}  ") || ServicesStartsWith(s, u"-;  ") || ServicesStartsWith(s, u"-:  ");
}
bool ServicesHasFieldPrefix(StringView s) { return ServicesStartsWith(s, u"-|  ") || ServicesStartsWith(s, u"-+  "); }

}  // namespace

String TSClass_GraphicElementar::GetParameterTVName(const String& ParamName) const {
  const StringView p = ParamName;
  if (p.empty()) return u"(" + GetMessage(1038) + u")";
  if (ServicesStartsWith(p, kParamLinkPrefix)) return String(p.substr(3)) + u"   [" + kParamLinkPrefix;
  // A start position past the end would make substr throw, so it is capped at the length: "-}  AB"
  // with its 6 characters gives an empty first part.
  if (ServicesHasTablePrefix(p)) return String(p.substr(std::min<size_t>(9, p.size()))) + u"   [" + String(p.substr(0, 9));
  if (ServicesHasFieldPrefix(p)) {
    // Field names are split at the first colon, which goes into neither part. Without a colon
    // there is nothing to split, and the name is shown as it is.
    const size_t colon = p.find(u':');
    if (colon == StringView::npos) return ParamName;
    return Ext_Str::Trim(p.substr(colon + 1)) + u"   [" + String(p.substr(0, colon));
  }
  return ParamName;
}

// Rebuilds a parameter name from a node text: the bracket holds the marker, the text before it the
// name. "Depth   [-> ]" gives "-> Depth", and "Depth   [-|  TAB:x]" gives "-|  TAB: Depth", where
// the part behind the colon is dropped.
String TSClass_GraphicElementar::GetTVParameterName(const String& TVParamName) {
  const StringView t = TVParamName;
  const size_t close = t.find(u']');
  String bracket;
  if (close != StringView::npos) {
    // The "[" that matches the first "]", nested brackets counted.
    int depth = 0;
    size_t open = StringView::npos;
    for (size_t i = close; i-- > 0;) {
      if (t[i] == u']') ++depth;
      else if (t[i] == u'[') {
        if (depth == 0) {
          open = i;
          break;
        }
        --depth;
      }
    }
    if (open != StringView::npos) bracket = String(t.substr(open + 1, close - open - 1));
  }
  const size_t firstOpen = t.find(u'[');
  const String n = Ext_Str::Trim(t.substr(0, firstOpen == StringView::npos ? t.size() : firstOpen));
  const StringView b = bracket;
  // A text without a closed bracket, or with an empty one, yields no parameter name.
  if (b.empty()) return String();
  if (ServicesStartsWith(b, kParamLinkPrefix)) return kParamLinkPrefix + n;
  // Takes eight characters of the bracket and adds the blank itself, so with a bracket at least
  // that long the name starts at position 9.
  if (ServicesHasTablePrefix(b)) return String(b.substr(0, 8)) + u" " + n;
  // If the bracket has no colon, find returns npos and substr takes all of it, so a single colon
  // follows the marker part either way.
  if (ServicesHasFieldPrefix(b)) return String(b.substr(0, b.find(u':'))) + u":" + u" " + n;
  return n;
}

// A parameter PEAK whose long name is "Peak value" is shown as "Peak value   [PEAK]". Without a
// measurement description, or when the description does not know the parameter, "[PEAK]" is left.
String TSClass_GraphicElementar::GetMESParameterTVName(const String& ParamName) const {
  if (ParamName.empty()) return String();
  if (const TSClass_MeasurementDescription* inv = INFO_GetINV())
    if (const TSClass_FieldDef* f = inv->COMPLEX_FindGraphicParam(ParamName))
      return f->Field_Long() + u"   [" + ParamName + u"]";
  return u"[" + ParamName + u"]";
}

// ----------------------------------------------------------------------------- quick-view selectors

String TSClass_GraphicElementar::QView_ParseQVSelectors(const String& TranslatedText, bool UseRTFText) {
  String result = TranslatedText;
  // Reset before the first return, so the flag speaks only for the latest text. It turns true once
  // a placeholder has been replaced.
  HasSelectorContent = false;
  IGraphicElementDocument* d = GetParentGraphic();
  if (!d || !d->GraphHasSelectionSelectors()) return result;
  // Rich text is searched in its characters and replaced keeping the
  // formatting of the placeholder; plain text is searched as it stands.
  std::optional<TStavixRTF> rich;
  if (UseRTFText) {
    rich.emplace();
    rich->SetRTFString(result);
  }
  // Asked anew in each pass, because a replacement changes the text and the positions found before
  // no longer hold.
  const auto text = [&]() -> const String& { return rich ? rich->Text() : result; };
  static constexpr StringView kPrefix = u"$%SELECTORCONTENT:";
  size_t from = 0;
  for (;;) {
    const String& t = text();
    // Searching an upper-cased copy lets placeholders match in any ASCII letter case. The position
    // is then used in the original text, which requires the copy to have the same length.
    const size_t start = UpperCaseAscii(t).find(kPrefix, from);
    if (start == String::npos) break;
    // In "$%SELECTORCONTENT:Site@C$" the prefix has 18 characters, end is 24 and inner is
    // "Site@C", so the selector is Site and the option C. Without a closing "$" the search ends.
    const size_t end = t.find(u'$', start + 1);
    if (end == String::npos) break;
    const StringView inner = StringView(t).substr(start + kPrefix.size(), end - start - kPrefix.size());
    const size_t at = inner.find(u'@');
    // Name and option are copied, because inner is a view into text that the replacement changes.
    // Without an "@" the whole of inner is the name.
    const String name(inner.substr(0, at));
    const String option = at == StringView::npos ? String() : String(inner.substr(at + 1));
    IGraphicQVSelector* selector = d->GraphFindSelector(name);
    // An unknown selector ends the loop, so this placeholder and those behind it stay in the text.
    if (!selector) break;
    String value;
    if (selector->HasParameter()) {
      value = selector->GetParamFrameText();
      // Only the first letter of the option counts, in either case. C keeps the frame text as it
      // is, R translates it with 0 as the last argument, and any other letter or none with 2. With
      // an empty dictionary the text is not translated at all.
      const char16_t letter = option.empty() ? u'\0' : UpperCaseAscii(StringView(option).substr(0, 1))[0];
      if (!selector->SelectorDictionary().empty() && letter != u'C')
        value = selector->TranslateContent(value, 2048, letter == u'R' ? 0 : 2);
    } else {
      value = selector->ExpressionMacro();
    }
    if (rich) {
      // Copied before ReplaceText runs, since t refers to the text that is about to change.
      const String placeholder = t.substr(start, end - start + 1);
      rich->ReplaceText(placeholder, value, int32_t(start), int32_t(placeholder.size()), st_MatchCase);
    } else {
      result.replace(start, end - start + 1, value);
    }
    HasSelectorContent = true;
    // The search goes on behind the inserted value, so a value that contains a placeholder itself
    // is not expanded and cannot keep the loop running.
    from = start + value.size();
  }
  // Rich text is written back only if something was replaced; otherwise the caller gets the very
  // text it passed in.
  return rich && HasSelectorContent ? rich->RTFString() : result;
}

// Selectors are looked up only if the document reports selection selectors, the same condition
// under which QView_ParseQVSelectors replaces anything.
IGraphicQVSelector* TSClass_GraphicElementar::QView_FindSelectorInstance(const String& SelectorName) const {
  IGraphicElementDocument* d = GetParentGraphic();
  return d && d->GraphHasSelectionSelectors() ? d->GraphFindSelector(SelectorName) : nullptr;
}

// ----------------------------------------------------------------------------- calculated variables

void TSClass_GraphicElementar::CALCVARS_AddGraphicInfo(TLTO_CalculatedLocTypeVars& CalcVars,
                                                        int32_t FrameObjectCount) const {
  // The variables are appended without clearing the list, which PORTAL_LinkContext does
  // beforehand. Without a document nothing is added, not even the object count.
  IGraphicElementDocument* d = GetParentGraphic();
  if (!d) return;
  auto add = [&CalcVars](int32_t id, const String& value) { CalcVars.Items.push_back(TLTO_CalculatedLocTypeVar{id, value}); };
  // Without a page these two variables are absent, not 0.
  if (const IGraphicElementPage* page = d->GraphicPage()) {
    add(7, IntToStr(uint32_t(page->ActiveGraphPage())));
    add(8, IntToStr(page->PageCount()));
  }
  add(33, IntToStr(d->GraphActPrnPage()));
  const double now = Ext_Str::NowDateTime();
  // Day and time come from a single reading, so they belong together even around midnight:
  // 45000.75 gives the day 45000 and the fraction 0.75.
  const double day = std::trunc(now);
  add(11, IntToStr(int64_t(day)));
  add(12, FloatToStrGeneral(now - day));
  const String file = d->GraphFullFileName();
  add(13, ExtractFileName(file));
  add(14, file.empty() ? String() : ExtractFilePath(file));
  add(39, d->GraphDescription());
  d->GraphAddQViewCalcVars(CalcVars);
  add(69, IntToStr(FrameObjectCount));
  double horizontal = 0;
  String scale;
  // The two scale variables are added only if the document can supply them. In the rounding, 2.5
  // becomes 2 and 3.5 becomes 4.
  if (d->GraphMasterSectionScales(horizontal, scale)) {
    // Scales are rounded with exact halves to the even neighbour, as every
    // rounded drawing value.
    add(72, IntToStr(int64_t(RoundHalfEvenReal(horizontal))));
    add(73, scale);
  }
  double mapScale = 0;
  if (d->GraphMasterSitePlanMapScale(mapScale)) add(71, IntToStr(int64_t(RoundHalfEvenReal(mapScale))));
  add(76, d->GraphBoreholeVersionName());
  add(77, d->GraphWellVersionName());
}

// Members are asked in order until one returns true. The result is the group's object count
// whether or not a member answered, and 0 without a group.
int32_t TSClass_GraphicElementar::LOCVARS_AddInfo(int32_t LocVarType, TLTO_CalculatedLocTypeVars& CalcVars) const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  if (!g) return 0;
  for (int32_t i = 0, n = g->GroupMemberCount(); i < n; ++i) {
    TSClass_GraphicElementar* m = g->GroupMember(i);
    if (m && m->LOCVARS_AddInfoOK(LocVarType, CalcVars)) break;
  }
  return g->GetGroupObjectCount();
}

// ----------------------------------------------------------------------------- problem texts, attributes

void TSClass_GraphicElementar::GetProblemInfoFrameObjects(TSL_ProblemInfo& ProblemInfo) const {
  // These defaults stand when there is a database and the calculation succeeded, and also for an
  // error number that the table does not list.
  uint16_t problem = 1180, solution = 0;
  // Tested first, so a missing database hides whatever error the last calculation left in
  // CalcError.
  if (!INFO_GetDatabase()) {
    problem = 1184;
    solution = 3253;
  } else if (!CalcOK) {
    struct Entry {
      uint8_t Error;
      uint16_t Problem, Solution;
    };
    // Each row holds an error with its problem and solution numbers: CalcError 4 gives problem
    // 1191 and solution 1188.
    static constexpr Entry kByError[] = {{1, 1194, 1195}, {3, 1189, 1190}, {4, 1191, 1188}, {5, 1192, 1190},
                                         {7, 1235, 1236}, {10, 1312, 1313}, {11, 1588, 1589}};
    for (const Entry& e : kByError)
      if (e.Error == CalcError) {
        problem = e.Problem;
        solution = e.Solution;
      }
  }
  ProblemInfo.Set(problem, solution);
}

// A change of type clears the record, so values entered under the earlier type are not read under
// the new one. Storing the new type makes the next call return at once and leave the record alone.
void TSClass_GraphicElementar::ATTRIBUTES_CheckType() {
  TSClass_GraphicElementAttributes* a = GetAttributes();
  if (!a || a->AttributeType == ATTRIBUTES_GetType()) return;
  if (TSClass_Record* r = a->AttributeRecord()) r->Clear();
  a->AttributeType = ATTRIBUTES_GetType();
}

// ----------------------------------------------------------------------------- links between elements

String TSClass_GraphicElementar::GetLink_CompareName() const {
  // A purely numeric name such as "12" is offered to the document as a section; if that yields a
  // scene name, it replaces the number. Otherwise the element name stays.
  String name = Basic() ? Basic()->ElementName() : String();
  int64_t number = 0;
  if (IGraphicElementDocument* d = GetParentGraphic(); d && TryStrToInt64(name, number)) {
    String scene;
    if (d->GraphSectionSceneName(*this, scene)) name = scene;
  }
  return name;
}

// Group members go before the document's site plans, and the first match wins. Members are
// compared by GetLink_CompareName, so a numbered section with a scene name is found by that name
// and not by its number.
TS_Stavix* TSClass_GraphicElementar::Link_GetLinkTo() const {
  const String target = GetLink_LinkToName();
  if (target.empty()) return nullptr;
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  if (!g) return nullptr;
  for (int32_t i = 0, n = g->GroupMemberCount(); i < n; ++i)
    if (TSClass_GraphicElementar* m = g->GroupMember(i); m && SameText(m->GetLink_CompareName(), target)) return m;
  IGraphicElementDocument* d = GetParentGraphic();
  return d ? d->GraphFindSitePlan(target) : nullptr;
}

// The document's site plan comes back as a general object; if it is no graphic element, the cast
// gives null although the link has a target.
TSClass_GraphicElementar* TSClass_GraphicElementar::Link_GetLinkToElementar() const {
  return dynamic_cast<TSClass_GraphicElementar*>(Link_GetLinkTo());
}

// Appends the sorted names behind what Items already holds, without sorting old entries or
// removing repeats. Members qualify by kind and a non-empty element name but are listed under
// their compare name, the form that Link_GetLinkTo looks for.
void TSClass_GraphicElementar::Link_GetLinkToList(std::vector<String>& Items,
                                                  const std::vector<uint16_t>& ElementTypes) const {
  auto wanted = [&ElementTypes](uint16_t kind) {
    return std::find(ElementTypes.begin(), ElementTypes.end(), kind) != ElementTypes.end();
  };
  std::vector<String> names;
  if (IGraphicElementGroup* g = INFO_GetGraphicGroup())
    for (int32_t i = 0, n = g->GroupMemberCount(); i < n; ++i) {
      TSClass_GraphicElementar* m = g->GroupMember(i);
      if (m && wanted(ServicesElementKind(m)) && !m->Basic()->ElementName().empty())
        names.push_back(m->GetLink_CompareName());
    }
  // Site plans are also taken from the document, because Link_GetLinkTo searches there after the
  // group.
  if (wanted(SLOT_SitePlan))
    if (IGraphicElementDocument* d = GetParentGraphic()) d->GraphAddSitePlanNames(names);
  std::stable_sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  Items.insert(Items.end(), names.begin(), names.end());
}

// Without a list this is a plain yes or no that stops at the first member linked to this element's
// name. With a list it gathers all such members and may add a legend, so the two uses can differ
// when a legend is the only dependent element.
bool TSClass_GraphicElementar::Link_HasDependingElements(std::vector<TSClass_GraphicElementar*>* ElementList) const {
  IGraphicElementGroup* g = INFO_GetGraphicGroup();
  if (!g) return false;
  const String name = GetLink_CompareName();
  bool depending = false;
  bool hasSpecialColumn = false;
  const int32_t n = g->GroupMemberCount();
  for (int32_t i = 0; i < n; ++i) {
    TSClass_GraphicElementar* m = g->GroupMember(i);
    if (!m) continue;
    const uint16_t kind = ServicesElementKind(m);
    // Noted for any member of the group, whether or not it is linked to this element.
    hasSpecialColumn = hasSpecialColumn || kind == SLOT_EGrundW || kind == SLOT_EProben || kind == SLOT_ESonder;
    if (m->Link_IsLinkedTo(name)) {
      depending = true;
      if (!ElementList) return true;
      ElementList->push_back(m);
    }
  }
  if (hasSpecialColumn && ElementList) {
    // Groundwater, sample and special columns feed the legend of the layer column.
    for (int32_t i = 0; i < n; ++i) {
      TSClass_GraphicElementar* m = g->GroupMember(i);
      if (ServicesElementKind(m) != SLOT_Legend) continue;
      TSClass_GraphicElementar* target = m->Link_GetLinkToElementar();
      if (ServicesElementKind(target) != SLOT_EDinCol) continue;
      // Runs on the layer column before the legend is handed out, so Link_RefreshDependingElements
      // draws the legend after this calculation. A call with a list therefore does more than read.
      target->LEGEND_FinalCalculation();
      // The first loop may have listed this legend already; the check keeps it from being
      // refreshed twice. The break below limits this step to the first legend tied to a layer
      // column.
      if (std::find(ElementList->begin(), ElementList->end(), m) == ElementList->end()) ElementList->push_back(m);
      depending = true;
      break;
    }
  }
  return depending;
}

void TSClass_GraphicElementar::Link_RefreshDependingElements() {
  std::vector<TSClass_GraphicElementar*> depending;
  if (!Link_HasDependingElements(&depending)) return;
  for (TSClass_GraphicElementar* e : depending) {
    // Only these two kinds are recalculated. Others may be in the list too, but continue passes
    // over them and their screen update.
    const uint16_t kind = ServicesElementKind(e);
    if (kind == SLOT_ESondi) e->PropertyChangeCalcDrawPictDC();
    else if (kind == SLOT_Legend) e->CalcDrawDC();
    else continue;
    // Read after the recalculation, so a rectangle changed by it is the one marked for update.
    AddRectToUpdNew(e->ScreenRefreshRectangle);
  }
}

}  // namespace stavix
