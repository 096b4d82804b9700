/*
 * Keeps the search mode, sub-layer mode and two id lists of a layer definition and checks them
 * against the owning query. The validity check reads these properties and asks the query about the
 * other layers. It stops at the first complaint, so a single message is reported per call.
 */
#include "queries/TS_SVQ_LayerSearch.h"

#include "core/StavixMessages.h"
#include "queries/SVQ_DefinitionOwner.h"
#include "queries/TS_SVQ_Layer.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_LayerSearch, TS_Stavix)

void TSClass_SVQ_LayerSearch::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetLayerSearch(TSVQ_LayerSearch::qls_egal);
  if (InitProperty<TS_PropertyByte>(2)) SetLayerSub(TSVQ_LayerSub::qsu_egal);
  InitStavixClass<TSClass_IDList>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetLayerSubOE(TSVQ_LayerSubOnlyExcl::qsu_only);
  InitStavixClass<TSClass_IDList>(5);
}

String TSClass_SVQ_LayerSearch::GetUserClassName() const { return GetMessage(2101); }

// Looks in both lists whatever the modes are, so an id counts as linked even where ClassIsValid
// passes over the lists.
bool TSClass_SVQ_LayerSearch::HasLinkToLayerID(uint32_t id) const {
  return LayerSubMust()->HasID(id) || LayerSubOEDef()->HasID(id);
}

bool TSClass_SVQ_LayerSearch::ClassIsValid(TTS_ValidInfo& info) const {
  const TSVQ_DefinitionOwner* query = OwningLayerQuery(*this);
  // With no owning query there is nothing to look the ids up in, so a detached definition passes.
  if (!query) return true;
  const TSVQ_LayerSearch search = LayerSearch();
  const TSVQ_LayerSub sub = LayerSub();
  // Under other mode pairs the list contents raise no complaint.
  if ((search == TSVQ_LayerSearch::qls_egal || search == TSVQ_LayerSearch::qls_mainonly) &&
      (sub == TSVQ_LayerSub::qsu_can || sub == TSVQ_LayerSub::qsu_must)) {
    const String must = LayerSubMust()->GetSeparatedIDs(u','), oe = LayerSubOEDef()->GetSeparatedIDs(u',');
    if (!query->CheckLayerIDList(must) || !query->CheckLayerIDList(oe))
      return SVQ_InvalidWith(info, *this, GetMessage(4395));
    String layerText;
    if (query->HasLayerWithSearchMain(must, layerText) || query->HasLayerWithSearchMain(oe, layerText))
      return SVQ_InvalidWith(info, *this, GetMessageFmt(4410, {layerText}));
  }
  // Tests the link from the other end, by this layer's own id; with no enclosing layer it is
  // skipped.
  if (search == TSVQ_LayerSearch::qls_mainonly) {
    if (auto* layer = static_cast<TSClass_SVQ_Layer*>(GetParentClass(TSClass_SVQ_Layer::StaticClassInfo()))) {
      String layerText;
      if (query->IsThisLayerIDInSubLayerDef(layer->LayerID(), layerText))
        return SVQ_InvalidWith(info, *this, GetMessageFmt(4409, {layerText}));
    }
  }
  return true;
}

}  // namespace stavix
