// The element's portal links: the conditional link that applies to the
// element's data, the go-to-page links with their link map item, and the
// document's page information as links read it.
#include <exception>

#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_SLConditionLinks.h"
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
  for (TS_Stavix* p = e.ParentStavix; p; p = p->ParentStavix)
    if (auto* g = dynamic_cast<TSClass_GraphicElementar*>(p); g && g->Basic() && g->Basic()->Ident() == SLOT_SObjectFrame)
      return g;
  return nullptr;
}

}  // namespace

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

void TSClass_GraphicElementar::PORTAL_ResetServiceQuery() const {
  if (IGraphicElementDocument* d = GetParentGraphic())
    if (TSClass_LinkMapItems* map = d->GraphLinkMapItems()) map->ServiceQuery.clear();
}

void TSClass_GraphicElementar::PORTAL_LinkContext(TLTO_CalculatedLocTypeVars& CalcVars, TSL_PageInformation& PageInfo,
                                                  TSLLinkContext& Context) const {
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
  if (!PortalEnabled()) return;
  TSClass_StavixObject* frameObject = nullptr;
  String objectID;
  TSClass_TableStructure* structure = nullptr;
  TSClass_Record* record = nullptr;
  // Keeps the query's result alive while the link reads it.
  std::shared_ptr<const TLoadedSingleQueryResult> result;
  if (TPJO_Database* db = INFO_GetDatabase()) {
    try {
      TSQResultObjectType kind = TSQResultObjectType::tmofot_location;
      if (INFO_IsPartOfMFrame()) {
        String mPoint;
        frameObject = GetLoadedMFrameObject(MFrameObjIndex - 1, mPoint, kind, objectID);
      } else {
        frameObject = GetLoadedFrameObject();
        if (const TSClass_GraphicElementar* frame = PortalSFrameOf(*this)) frame->SFrameGetFrameInfo(kind, objectID);
      }
      if (TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(DataSourceQueryName)) {
        result = query->ActFrameResultNeeded(*db, kind, objectID, nullptr, false);
        if (result && result->ResultTable && result->ResultTable->RecordCount() > 0) {
          structure = result->ResultTable->TableStructure();
          record = result->ResultTable->GetRecord(0);
        }
      }
    } catch (const std::exception& e) {
      AddGraphException(e);
    }
  }
  SLLinkParams.reset();
  TLTO_CalculatedLocTypeVars vars;
  TSL_PageInformation page;
  TSLLinkContext context;
  PORTAL_LinkContext(vars, page, context);
  const TSClass_SLConditionLink* link =
      ConditionLinks.FindTrueCondition(ConditionText, record, structure, ObjectCountFromGroup(), context);
  if (!link) return;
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
  for (int i = 0, n = ConditionLinks.Count(); i < n; ++i) {
    const TSClass_SLConditionLink* link = ConditionLinks.Item(i);
    const TSClass_SLLink* l = link ? link->SLLink() : nullptr;
    if (!l || l->LinkType() != slinkt_GoToPage) continue;
    if (link->CheckCanGoToPage(context)) {
      if (!SLLinkParams) SLLinkParams.emplace();
      if (l->GetLinkParams(*SLLinkParams, String(), nullptr, nullptr, nullptr, context))
        ConditionFontColor = link->FontColor();
      else
        SLLinkParams.reset();
    } else {
      SLLinkParams.reset();
      ConditionFontColor = PORTAL_FontColor();
    }
  }
  if (!SLLinkParams) return;
  TSClass_LinkMapItem* item = LinkMapItems.AddItem(World.ConWX(ExtR.Left), World.ConWY(ExtR.Top),
                                                   World.ConWX(ExtR.Right), World.ConWY(ExtR.Bottom));
  item->SetStavixServiceAction(SLLinkParams->Action);
  item->SetURLParams(SLLinkParams->Params);
  item->SetHREFMacro(SLLinkParams->HREFMacro);
  item->SetHintText(HintText);
  item->SetClientJumpPageNumber(uint16_t(SLLinkParams->ClientJumpPageNumber));
}

}  // namespace stavix
