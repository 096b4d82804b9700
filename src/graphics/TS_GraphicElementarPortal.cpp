// The element's portal links: the conditional link that applies to the
// element's data, the go-to-page links with their link map item, and the
// document's page information as links read it.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/StavixTypes.h"
#include "core/TS_StavixTree.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLObjectID.h"
#include "graphics/TS_SLQLSettingParam.h"
#include "graphics/TS_SLQuery.h"
#include "graphics/TS_SLQueryParam.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "queries/SQFrameResults.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

namespace {

// The nearest ancestor element that is a single-object frame.
const TSClass_GraphicElementar* PortalSFrameOf(const TSClass_GraphicElementar& e) {
  // The search starts at the parent, so an element that is itself such a frame is not its own
  // frame. Ancestors that are no graphic elements, or have no Basic(), are passed over, and null
  // is left when the chain ends.
  for (TS_Stavix* p = e.ParentStavix; p; p = p->ParentStavix)
    if (auto* g = dynamic_cast<TSClass_GraphicElementar*>(p); g && g->Basic() && g->Basic()->Ident() == SLOT_SObjectFrame)
      return g;
  return nullptr;
}

constexpr uint16_t kLayoutCollectionClassID = 201;

// The names (without extension) of the files of the folder with that
// extension (letter case ignored), sorted and free of duplicates.
std::vector<String> PortalFolderFileNames(const String& Folder, StringView Extension) {
  std::vector<String> names;
  // The error-code overloads keep a missing folder from throwing: the constructor sets ec, the
  // loop body does not run and the list stays empty.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ToUtf8(Folder), ec), end; !ec && it != end; it.increment(ec)) {
    // A failed type query on one entry does not end the listing: continue runs increment first,
    // which clears ec when it succeeds, and only then is the loop condition tested.
    if (!it->is_regular_file(ec)) continue;
    const std::filesystem::path& p = it->path();
    if (SameText(FromUtf8(p.extension().string()), Extension)) names.push_back(FromUtf8(p.stem().string()));
  }
  // unique removes equal neighbours only, so the sort has to come first and bring names together
  // that differ just in letter case. "Plan" and "PLAN" end as one entry.
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(), [](const String& a, const String& b) { return SameText(a, b); }),
              names.end());
  return names;
}

}  // namespace

void TSClass_GraphicElementar::PORTAL_AddPortalInformation(TSClass_StavixTree& Tree, uint8_t What) const {
  const String source = GetGraphSourceFileName();
  if (source.empty()) return;
  const String folder = GetGraphSourceFolder();
  if (What == 1) {
    const TS_Stavix* collection = nullptr;
    // The loop ends as soon as collection is set, so the nearest ancestor wins.
    for (TS_Stavix* p = ParentStavix; p && !collection; p = p->ParentStavix)
      if (p->ClassInfo().RegisteredId == kLayoutCollectionClassID) collection = p;
    std::vector<String> names;
    TSClass_StavixTreeNode* node = nullptr;
    if (collection) {
      node = Tree.AddNameDescriptorNode(nullptr, uint16_t(3511), nullptr, 145, source);
      for (int i = 0, n = collection->Count(); i < n; ++i)
        if (const TS_Stavix* item = collection->ObjectAt(i)) names.push_back(item->GetUserClassName());
      // Sorted but not reduced: members with equal names each keep a node, unlike the folder
      // names, which come free of duplicates.
      std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
    } else {
      node = Tree.AddNameDescriptorNode(nullptr, uint16_t(3511), nullptr, 145, folder);
      names = PortalFolderFileNames(folder, u".SLO");
    }
    for (const String& name : names) Tree.AddNameDescriptorNode(node, name, nullptr, 145, name);
  } else if (What == 2) {
    TSClass_StavixTreeNode* node = Tree.AddNameDescriptorNode(nullptr, uint16_t(5930), nullptr, 144, folder);
    for (const String& name : PortalFolderFileNames(folder, u".SLL"))
      Tree.AddNameDescriptorNode(node, name, nullptr, 144, name);
  }
}

// Fills a local copy first, so PageInformation keeps its old content when there is no document and
// the result is false. The two link map values are set only when the document has link map items.
bool TSClass_GraphicElementar::PORTAL_GetGraphicPageInfo(TSL_PageInformation& PageInformation) const {
  IGraphicElementDocument* d = GetParentGraphic();
  if (!d) return false;
  TSL_PageInformation info;
  d->GraphPageInformation(info);
  info.IsTiledQuickLayout = d->GraphIsTiledQuickLayout();
  if (const TSClass_LinkMapItems* map = d->GraphLinkMapItems()) {
    info.LinkMapItemsPageNumber = map->PageNumber;
    info.PortalServiceQuery = map->ServiceQuery;
  }
  PageInformation = info;
  return true;
}

// Clears the query on the document's own link map, which is why a const method can do it.
// PORTAL_GetGraphicPageInfo copies this text, so it then reads an empty one.
void TSClass_GraphicElementar::PORTAL_ResetServiceQuery() const {
  if (IGraphicElementDocument* d = GetParentGraphic())
    if (TSClass_LinkMapItems* map = d->GraphLinkMapItems()) map->ServiceQuery.clear();
}

// Context receives pointers, not copies, so CalcVars and PageInfo have to outlive every use of it;
// both callers therefore declare them ahead of the context in the same scope. Without a document,
// PageInfo and LinkMap are null in Context.
void TSClass_GraphicElementar::PORTAL_LinkContext(TLTO_CalculatedLocTypeVars& CalcVars, TSL_PageInformation& PageInfo,
                                                  TSLLinkContext& Context) const {
  // Emptied first, so a reused CalcVars does not gather the same identifiers twice.
  CalcVars.Items.clear();
  CALCVARS_AddGraphicInfo(CalcVars, ObjectCountFromGroup());
  Context.CalculatedVars = &CalcVars;
  Context.PageInfo = PORTAL_GetGraphicPageInfo(PageInfo) ? &PageInfo : nullptr;
  IGraphicElementDocument* d = GetParentGraphic();
  Context.LinkMap = d ? d->GraphLinkMapItems() : nullptr;
}

void TSClass_GraphicElementar::PORTAL_CalculateLink(const String& DataSourceQueryName, int32_t MFrameObjIndex,
                                                    const TSClass_SLConditionLinks& ConditionLinks,
                                                    const String& ConditionText,
                                                    std::optional<TSLLinkParams>& SLLinkParams,
                                                    int32_t& ConditionFontColor) const {
  // With the portal off, both output arguments keep what the caller put in them.
  if (!PortalEnabled()) return;
  TSClass_StavixObject* frameObject = nullptr;
  String objectID;
  TSClass_TableStructure* structure = nullptr;
  TSClass_Record* record = nullptr;
  // Keeps the query's result alive while the link reads it.
  std::shared_ptr<const TLoadedSingleQueryResult> result;
  // Without a database, or after an exception caught below, the link is still evaluated with
  // whatever object, structure and record have been read so far; the rest stays null or empty.
  if (TPJO_Database* db = INFO_GetDatabase()) {
    try {
      TSQResultObjectType kind = TSQResultObjectType::tmofot_location;
      if (INFO_IsPartOfMFrame()) {
        String mPoint;
        // The index is passed on one lower: a MFrameObjIndex of 1 asks for object 0. The same call
        // fills kind and objectID.
        frameObject = GetLoadedMFrameObject(MFrameObjIndex - 1, mPoint, kind, objectID);
      } else {
        frameObject = GetLoadedFrameObject();
        // Here the object comes from the group, but its kind and identifier come from the frame
        // element. Without such a frame they keep their start values, a location and an empty
        // identifier.
        if (const TSClass_GraphicElementar* frame = PortalSFrameOf(*this)) frame->SFrameGetFrameInfo(kind, objectID);
      }
      if (TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(DataSourceQueryName)) {
        result = query->ActFrameResultNeeded(*db, kind, objectID, nullptr, false);
        // Only the first record is used. An empty result leaves both record and structure null.
        if (result && result->ResultTable && result->ResultTable->RecordCount() > 0) {
          structure = result->ResultTable->TableStructure();
          record = result->ResultTable->GetRecord(0);
        }
      }
    } catch (const std::exception& e) {
      AddGraphException(e);
    }
  }
  // Reset before the evaluation, so an earlier link cannot survive when no condition holds or
  // GetLinkParams returns false.
  SLLinkParams.reset();
  TLTO_CalculatedLocTypeVars vars;
  TSL_PageInformation page;
  TSLLinkContext context;
  PORTAL_LinkContext(vars, page, context);
  const TSClass_SLConditionLink* link =
      ConditionLinks.FindTrueCondition(ConditionText, record, structure, ObjectCountFromGroup(), context);
  if (!link) return;
  // The colour of a true condition applies even when it has no link or its link yields no
  // parameters. If no condition is true, the caller's colour stays.
  ConditionFontColor = link->FontColor();
  TSLLinkParams params;
  if (const TSClass_SLLink* l = link->SLLink();
      l && l->GetLinkParams(params, objectID, structure, record, frameObject, context))
    SLLinkParams = std::move(params);
}

void TSClass_GraphicElementar::PORTAL_BasicLinkMap(const TSClass_SLConditionLinks& ConditionLinks,
                                                   const String& HintText, const TWO_System& World,
                                                   TSClass_LinkMapItems& LinkMapItems,
                                                   std::optional<TSLLinkParams>& SLLinkParams,
                                                   int32_t& ConditionFontColor) const {
  if (!PortalEnabled()) return;
  TLTO_CalculatedLocTypeVars vars;
  TSL_PageInformation page;
  TSLLinkContext context;
  PORTAL_LinkContext(vars, page, context);
  // Each go-to-page link overwrites the outcome of those before it, so the last one decides. If
  // the first may go and the second may not, SLLinkParams ends empty, the colour is
  // PORTAL_FontColor() and no map item is added.
  for (int i = 0, n = ConditionLinks.Count(); i < n; ++i) {
    const TSClass_SLConditionLink* link = ConditionLinks.Item(i);
    const TSClass_SLLink* l = link ? link->SLLink() : nullptr;
    if (!l || l->LinkType() != slinkt_GoToPage) continue;
    if (link->CheckCanGoToPage(context)) {
      if (!SLLinkParams) SLLinkParams.emplace();
      // No object or record is read on this path, so the data arguments are empty and null and
      // only the context informs the link.
      if (l->GetLinkParams(*SLLinkParams, String(), nullptr, nullptr, nullptr, context))
        ConditionFontColor = link->FontColor();
      else
        SLLinkParams.reset();
    } else {
      SLLinkParams.reset();
      ConditionFontColor = PORTAL_FontColor();
    }
  }
  // A value the caller passed in is still present when the list has no go-to-page link, and it
  // then gets a map item too.
  if (!SLLinkParams) return;
  TSClass_LinkMapItem* item = LinkMapItems.AddItem(World.ConWX(ExtR.Left), World.ConWY(ExtR.Top),
                                                   World.ConWX(ExtR.Right), World.ConWY(ExtR.Bottom));
  item->SetStavixServiceAction(SLLinkParams->Action);
  item->SetURLParams(SLLinkParams->Params);
  item->SetHREFMacro(SLLinkParams->HREFMacro);
  item->SetHintText(HintText);
  item->SetClientJumpPageNumber(uint16_t(SLLinkParams->ClientJumpPageNumber));
}

// ----------------------------------------------------------------------------- link editor trees

namespace {
template <class T>
const T* AsClass(const TS_Stavix* Object) {
  // The static_cast rests on the Is<T>() check before it. Null or an object of another class gives
  // null, so callers can test and bind in one if.
  return Object && Object->Is<T>() ? static_cast<const T*>(Object) : nullptr;
}
}  // namespace

void TSClass_GraphicElementar::PORTAL_BuildLinkParameters(const TSClass_StavixObject* CurrentObject,
                                                          const String& DataSourceQueryName,
                                                          const TS_Stavix* PropStavix, uint8_t PropID,
                                                          TSClass_StavixTree& Tree) const {
  if (!PropStavix) return;
  // The parameters of the current object's type: its head tables, or its
  // location variables.
  auto objectParameters = [&](TLTO_BuildFieldListOptions Options) {
    // Adds nothing without a current object or its type definitions, so the branches below need
    // not check CurrentObject.
    const TSClass_ObjectTypeDefinitions* definitions = CurrentObject ? CurrentObject->ObjectTypeDefinitions() : nullptr;
    if (definitions)
      definitions->BuildObjectTypeParameters(Tree, nullptr, CurrentObject->ObjectDescriptor(), {}, 1, 3, Options,
                                             String());
  };
  // The first matching class decides what the tree offers. A record condition gets the parameters
  // of the data source query, any other condition type its cell text parameters.
  if (const auto* link = AsClass<TSClass_SLConditionLink>(PropStavix)) {
    if (link->ConditionLinkType() == tcl_recordcondition)
      AddDataSourceQueryParams(DataSourceQueryName, Tree);
    else
      link->BuildCellTextParameters(Tree);
  } else if (PropStavix->Is<TSClass_SLGetPortalPage>() || PropStavix->Is<TSClass_SLGetPortalData>()) {
    AddDataSourceQueryParams(DataSourceQueryName, Tree);
    PORTAL_AddPortalInformation(Tree, 1);
  } else if (const auto* report = AsClass<TSClass_SLGetPortalReport>(PropStavix)) {
    AddDataSourceQueryParams(DataSourceQueryName, Tree);
    // Property 1 is offered the files of the source folder, the other properties the names that
    // the report object supplies itself.
    if (PropID == 1)
      PORTAL_AddPortalInformation(Tree, 2);
    else
      report->AddReportNames(Tree);
  } else if (PropStavix->Is<TSClass_SLObjectID>()) {
    objectParameters(LBOpt(lbtvo_locvars));
    AddDataSourceQueryParams(DataSourceQueryName, Tree);
  } else if (PropStavix->Is<TSClass_SLQueryParam>() || PropStavix->Is<TSClass_SLQLSettingParam>() ||
             PropStavix->Is<TSClass_SLGoToURL>() || PropStavix->Is<TSClass_SLShowDocument>() ||
             PropStavix->Is<TSClass_SLLink>()) {
    // The order of the three calls is the order of the groups added to the tree: head tables,
    // query parameters, location variables.
    objectParameters(LBOpt(lbtvo_addallheadtables));
    AddDataSourceQueryParams(DataSourceQueryName, Tree);
    objectParameters(LBOpt(lbtvo_locvars));
  } else if (PropStavix->Is<TSClass_SLQuery>()) {
    PORTAL_AddLayoutQueryNames(*PropStavix, Tree);
  }
}

}  // namespace stavix
