// The element services that reach documents, target layouts and layer tables.
#include <algorithm>
#include <atomic>

#include "core/StavixMessages.h"
#include "core/Ext_Str.h"
#include "core/TS_StavixTree.h"
#include "core/Variant.h"
#include "graphics/TS_GraphicDocumentList.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicElementarData.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLQLSettings.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

// Both hooks start as null and are filled through the setters below, so each reader must test for
// null. The atomics protect just the pointer exchange: the registrant keeps ownership and must
// keep the object alive while it is registered.
std::atomic<IGraphicLayoutLoader*> gGraphicLayoutLoader{nullptr};
std::atomic<IElementLayerTables*> gElementLayerTables{nullptr};

// The destination layout of the link that encloses a link property object.
bool ElementDataEnclosingDestination(const TS_Stavix& Property, String& Name) {
  for (const TS_Stavix* p = Property.ParentStavix; p; p = p->ParentStavix)
    if (const auto* link = dynamic_cast<const TSClass_SLLink*>(p)) return link->GetDestinationLayout(Name);
  return false;
}

// The part of a list line between "[" and "]" (empty without brackets).
String ElementDataBracketed(const String& Line) {
  const size_t open = Line.find(u'[');
  if (open == String::npos) return String();
  const size_t close = Line.find(u']', open + 1);
  return Line.substr(open + 1, close == String::npos ? String::npos : close - open - 1);
}

}  // namespace

IGraphicLayoutLoader* GraphicLayoutLoader() { return gGraphicLayoutLoader.load(); }
void SetGraphicLayoutLoader(IGraphicLayoutLoader* Loader) { gGraphicLayoutLoader.store(Loader); }
IElementLayerTables* ElementLayerTables() { return gElementLayerTables.load(); }
void SetElementLayerTables(IElementLayerTables* Tables) { gElementLayerTables.store(Tables); }

namespace {

// The location object's own look-ups.
class TObjectLayerTables final : public IElementLayerTables {
 public:
  // The overrides pass each call on to the object handed in and keep no state, so a single
  // instance can serve all objects.
  String GetSVDescByVersionName(TSClass_StavixObject& Object, const String& SVVersionName) override {
    return Object.LAYERS_GetSVDescByVersionName(SVVersionName);
  }
  bool GetVersionByIntGruppe(TSClass_StavixObject& Object, const String& GrpDesc, bool AutoTab,
                             String& VersDesc) override {
    return Object.LAYERS_GetVersionByIntGruppe(GrpDesc, AutoTab, VersDesc);
  }
  String AutoFindTable(TSClass_StavixObject& Object) override { return Object.LAYERS_AutoFindTable(); }
  void LayerTableNames(TSClass_StavixObject& Object, std::vector<String>& Names) override {
    Object.LAYERS_AddTableNames(Names, true);
  }
  void WellVersionNames(TSClass_StavixObject& Object, std::vector<String>& Names) override {
    Object.WELL_AddVersionNames(Names);
  }
};

}  // namespace

void RegisterElementLayerTables() {
  // The function-local static is built on the first call and lives until program exit, which keeps
  // the registered raw pointer valid. Calling again just registers the same instance.
  static TObjectLayerTables tables;
  SetElementLayerTables(&tables);
}

// ----------------------------------------------------------------------------- documents

TADCObjectsCache* TSClass_GraphicElementar::DOCUMENTS_GetADCObjectsCache() const {
  IGraphicElementDocument* d = GetParentGraphic();
  return d ? d->GraphADCObjectsCache() : nullptr;
}

// Call this before DOCUMENTS_PrepareADCList: it stores in GraphicADCs the project and INVID pair
// by which that method finds the document set. False means the set could not be prepared; without
// a cache the problem fields are left untouched.
bool TSClass_GraphicElementar::DOCUMENTS_PrepareADCObjects(uint8_t LinkType, const String& BasicINVID,
                                                           TADCGraphicADCs& GraphicADCs) const {
  TADCObjectsCache* cache = DOCUMENTS_GetADCObjectsCache();
  if (!cache) return false;
  // The problem is written ahead of the test it describes, so an early return leaves the matching
  // ID and text behind: 2954 for no database, 2955 for a database without ADC tabs. Success is
  // told by the return value, not by these fields.
  GraphicADCs.ActProblemMsgID = 2954;
  GraphicADCs.ActProblem = GetMessage(2954);
  TPJO_Database* db = INFO_GetDatabase();
  if (!db) return false;
  GraphicADCs.ActProblemMsgID = 2955;
  GraphicADCs.ActProblem = GetMessage(2955);
  if (!db->HasADCTabs) return false;
  String invID;
  String prjID;
  TPJO_Database::DOCUMENTS_GetADCLinkInfo(LinkType, BasicINVID, invID, prjID, GetINVIDFromGroup());
  GraphicADCs.ADCObjectsPRJID = prjID;
  GraphicADCs.ADCObjectsINVID = invID;
  // The database is read only when the cache hands back a set to fill; a null result skips the
  // query and still counts as success.
  if (TADCObjects* set = cache->AddDistinctADCObjects(prjID, invID)) db->DOCUMENTS_GetADCObjects(*set);
  return true;
}

// Resolves one source name against the prepared set in three forms: a leading double backslash
// means a folder, "%ADC_ID" an ID, and anything else a document name. Results are added to
// ADCList, which is not cleared here; without a set nothing changes.
void TSClass_GraphicElementar::DOCUMENTS_PrepareADCList(const String& ADCSourceName,
                                                        TADCGraphicADCs& GraphicADCs) const {
  const TADCObjectsCache* cache = DOCUMENTS_GetADCObjectsCache();
  const TADCObjects* set = cache ? cache->FindADCObjects(GraphicADCs.ADCObjectsPRJID, GraphicADCs.ADCObjectsINVID)
                                 : nullptr;
  if (!set) return;
  if (StartsWithText(ADCSourceName, u"\\\\")) {
    if (set->DocumentStructure) set->DocumentStructure->GetFolderDocuments(ADCSourceName, &GraphicADCs.ADCList, true);
  } else if (StartsWithText(ADCSourceName, u"%ADC_ID")) {
    const size_t eq = ADCSourceName.find(u'=');
    int64_t id = 0;
    // The ID is parsed as 64 bits and range-checked first, so the later cast to int32_t cannot
    // wrap. "%ADC_ID= 42" gives 42; a missing "=", text that is no number, or 3000000000 ends the
    // call without adding anything.
    if (eq == String::npos || !TryStrToInt64(Ext_Str::Trim(ADCSourceName.substr(eq + 1)), id) || id < INT32_MIN ||
        id > INT32_MAX)
      return;
    // A found document is added as a copy, leaving the cached set's own object in place. An ID
    // absent from the set is kept as text in ForeignADCIDs, so the caller can still see it.
    if (const TADCObject* doc = set->FindADCObjectByID(int32_t(id)))
      GraphicADCs.ADCList.Add(doc->GetCopy());
    else
      GraphicADCs.ForeignADCIDs.push_back(IntToStr(id));
  } else if (const TADCObject* doc = set->FindFirstDokumentByName(ADCSourceName)) {
    GraphicADCs.ADCList.Add(doc->GetCopy());
  }
}

// Together with the look-up below this shares document data through the parent graphic's cache;
// without a parent graphic or cache both do nothing.
void TSClass_GraphicElementar::DOCUMENTS_CacheADCDATA(const TADCObject& ADCObject) const {
  if (const TADCObjectsCache* cache = DOCUMENTS_GetADCObjectsCache()) cache->CacheADCData(ADCObject);
}

void TSClass_GraphicElementar::DOCUMENTS_FindCachedADCDATA(TADCObject& ADCObject) const {
  if (const TADCObjectsCache* cache = DOCUMENTS_GetADCObjectsCache()) cache->FindCachedADCDATA(ADCObject);
}

// ----------------------------------------------------------------------------- target layouts

void TSClass_GraphicElementar::PORTAL_AddLayoutQueryNames(const String& DestinationLayout,
                                                          TSClass_StavixTree& Tree) const {
  // The layout path is built from the graphic's source folder, so a graphic without a file name
  // gets no entries.
  if (GetGraphFullFileName().empty()) return;
  IGraphicLayoutLoader* loader = GraphicLayoutLoader();
  if (!loader) return;
  const String folder = GetGraphSourceFolder();
  std::vector<String> names;
  // The three parts are joined without a separator, so the folder must already end with one.
  loader->LayoutFrameQueryNames(folder + DestinationLayout + u".SLO", names);
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  // The folder node is added even when the layout yields no names; the sorted names then hang
  // beneath it.
  TSClass_StavixTreeNode* node = Tree.AddNameDescriptorNode(nullptr, uint16_t(2991), nullptr, 260, folder);
  for (const String& name : names) Tree.AddNameDescriptorNode(node, name, nullptr, 90, name);
}

// Takes the layout from the link around SLQuery, then uses the overload above. Outside a link the
// tree stays unchanged.
void TSClass_GraphicElementar::PORTAL_AddLayoutQueryNames(const TS_Stavix& SLQuery, TSClass_StavixTree& Tree) const {
  String layout;
  if (ElementDataEnclosingDestination(SLQuery, layout)) PORTAL_AddLayoutQueryNames(layout, Tree);
}

// Appends to List in the order the loader delivers the IDs, without clearing or sorting it.
void TSClass_GraphicElementar::PORTAL_AddLayoutQVCNames(const String& DestinationLayout,
                                                        std::vector<String>& List) const {
  if (GetGraphFullFileName().empty()) return;
  IGraphicLayoutLoader* loader = GraphicLayoutLoader();
  if (!loader) return;
  std::vector<uint16_t> ids;
  loader->LayoutQuickViewClassIDs(GetGraphSourceFolder() + DestinationLayout + u".SLO", ids);
  const ISLQuickViewClassCatalogue* catalogue = SLQuickViewClassCatalogue();
  if (!catalogue) return;
  // the catalogue names no image index, so every entry is a plain line
  for (const uint16_t id : ids) {
    TSLQuickViewClassInfo info;
    // IDs unknown to the catalogue are dropped. A class named "Core" with ID 12 becomes "Core
    // [12]".
    if (catalogue->FindQuickViewClass(id, info)) List.push_back(info.UserName + u" [" + IntToStr(id) + u"]");
  }
}

void TSClass_GraphicElementar::PORTAL_AddLayoutQVCNames(const TS_Stavix& SLQLSetting,
                                                        std::vector<String>& List) const {
  String layout;
  if (ElementDataEnclosingDestination(SLQLSetting, layout)) PORTAL_AddLayoutQVCNames(layout, List);
}

// ----------------------------------------------------------------------------- layer tables

String TSClass_GraphicElementar::GetFinalLogDataSourceDesc(const String& DataSourceName) const {
  TSClass_StavixObject* fo = GetLoadedFrameObject();
  if (!fo) return String();
  IElementLayerTables* layers = ElementLayerTables();
  const String versionName = GetGraphCOMSVVersionName();
  if (!versionName.empty()) return layers ? layers->GetSVDescByVersionName(*fo, versionName) : String();
  String version;
  if (DataSourceName.empty()) {
    // The automatic group look-up comes first; AutoFindTable is the fallback when it finds no
    // version.
    if (layers && layers->GetVersionByIntGruppe(*fo, String(), true, version)) return version;
    return layers ? layers->AutoFindTable(*fo) : String();
  }
  if (const TSClass_ObjectTypeDefinitions* otd = fo->ObjectTypeDefinitions();
      otd && otd->HasTableStructureByDescriptor(DataSourceName))
    return DataSourceName;
  if (layers && layers->GetVersionByIntGruppe(*fo, DataSourceName, false, version)) return version;
  // A name that is neither a known table nor a resolvable group is returned unchanged, so callers
  // still get the requested text.
  return DataSourceName;
}

// Keeps the part before the first colon: "B:1" becomes "B", and a descriptor without a colon stays
// whole.
String TSClass_GraphicElementar::GetFinalLogDataTableDesc(const String& DataSourceName) const {
  const String desc = GetFinalLogDataSourceDesc(DataSourceName);
  const size_t colon = desc.find(u':');
  return colon == String::npos ? desc : desc.substr(0, colon);
}

void TSClass_GraphicElementar::SetLogDataTabName(TElementDropDown& CB, const String& DataSourceName) const {
  // Resets the list to a single entry, selected by default, which stands for an empty data source.
  CB.Items.assign(1, u"(" + GetMessage(1038) + u")");
  CB.ItemIndex = 0;
  std::vector<String> names;
  if (TSClass_StavixObject* fo = GetLoadedFrameObject())
    if (IElementLayerTables* layers = ElementLayerTables()) layers->LayerTableNames(*fo, names);
  // Only the names are sorted, before they are inserted, so the default entry keeps index 0 and
  // the search below can start at 1.
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  CB.Items.insert(CB.Items.end(), names.begin(), names.end());
  if (DataSourceName.empty()) return;
  for (size_t i = 1; i < CB.Items.size(); ++i)
    if (ElementDataBracketed(CB.Items[i]) == DataSourceName) {
      CB.ItemIndex = int32_t(i);
      return;
    }
  // A name missing from the list is appended and selected, so the setting is not lost from view.
  // The brackets let GetLogDataTabName's comparison read it back. With four entries present, the
  // new one gets index 4.
  CB.Items.push_back(u"[" + DataSourceName + u"]");
  CB.ItemIndex = int32_t(CB.Items.size() - 1);
}

void TSClass_GraphicElementar::SetWellDataTabName(TElementDropDown& CB, const String& DataSourceName) const {
  CB.Items.assign(1, u"(" + GetMessage(1038) + u")");
  CB.ItemIndex = 0;
  std::vector<String> names;
  if (TSClass_StavixObject* fo = GetLoadedFrameObject())
    if (IElementLayerTables* layers = ElementLayerTables()) layers->WellVersionNames(*fo, names);
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  CB.Items.insert(CB.Items.end(), names.begin(), names.end());
  if (DataSourceName.empty()) return;
  // Here the text before "[" is compared, not the text inside. Without a bracket find gives npos
  // and the whole line counts, which is why a missing name is appended below without brackets.
  for (size_t i = 1; i < CB.Items.size(); ++i)
    if (CB.Items[i].substr(0, CB.Items[i].find(u'[')) == DataSourceName) {
      CB.ItemIndex = int32_t(i);
      return;
    }
  CB.Items.push_back(DataSourceName);
  CB.ItemIndex = int32_t(CB.Items.size() - 1);
}

// Expects CB to be filled already. A named source returns the current text; an empty one is
// resolved to the table that would be used automatically, and its list line is returned.
String TSClass_GraphicElementar::GetLogDataTabName(const TElementDropDown& CB, const String& DataSourceName) const {
  if (!GetLoadedFrameObject()) return GetMessage(3142);
  if (!DataSourceName.empty()) return CB.Text();
  const String final = INFO_GetLTPDesc() == u"ABDBSEP3" ? String(u"SV_VERST") : GetFinalLogDataSourceDesc(String());
  // The first line whose bracketed part equals the descriptor wins, and the full line is returned,
  // not just the descriptor. Lines without brackets count as empty, so they match only an empty
  // descriptor.
  for (const String& line : CB.Items)
    if (ElementDataBracketed(line) == final) return line;
  return String();
}

}  // namespace stavix
