/*
 * Sets up one layer classification, evaluates formulas with its result parameters, chooses the
 * child nodes its editor tree shows and validates its definition text. The owning query is looked
 * up on each use and may be absent, in which case the syntax test is skipped. The query also
 * decides whether the search node appears.
 */
#include "queries/TS_SVQ_Layer.h"

#include "core/StavixMessages.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "queries/SVQ_DefinitionOwner.h"
#include "queries/SVQ_DefinitionSign.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Layer, TS_Stavix)

void TSClass_SVQ_Layer::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyWord16>(1)) SetLayerID(0);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_SVQ_LayerSearch>(4);
  InitStavixClass<TSClass_SVQ_GroundWater>(5);
  SVQ_InitDefinitionSign(*this, 6, -1);
  InitStavixClass<TSClass_SVQ_ResultParams>(7);
}

void TSClass_SVQ_Layer::SetDefaults() {
  inherited::SetDefaults();
  SVQ_DefinitionSignDefaults(*this, 6);
}

String TSClass_SVQ_Layer::GetUserClassName() const {
  const String name = LayerName();
  return name.empty() ? GetMessage(3469) : name;
}

void TSClass_SVQ_Layer::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  if (ParentStavix) SetLayerID(uint16_t(ParentStavix->NeedUniqueCollectionItemID(1)));
}

double TSClass_SVQ_Layer::CalculateFormel(const String& formel, const TSVQ_FormelParams* operationParams,
                                          bool& calcError) const {
  // Assume failure, so the early return already reports it. A failed formula returns 0, which only
  // this flag tells apart from a true result of 0.
  calcError = true;
  String text = LayerResult()->SubstituteParams(formel);
  // Runs on the text the layer's own parameters have already been put into, so it also sees what
  // they inserted.
  if (operationParams) text = operationParams->ReplaceFormelParams(text);
  double value = 0;
  if (!CalcFormulaValue(text, value)) return 0;
  calcError = false;
  return value;
}

void TSClass_SVQ_Layer::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  std::vector<TS_Stavix*> nodes;
  EditorChildNodes(nodes);
  for (TS_Stavix* node : nodes) TreeViewUI_AddChildClass(node);
}

void TSClass_SVQ_Layer::EditorChildNodes(std::vector<TS_Stavix*>& nodes) const {
  nodes.clear();
  const TSVQ_DefinitionOwner* query = OwningLayerQuery(*this);
  // The search node is left out only for a query that answers true to QueryUIS or QueryVOZE;
  // without a query it is shown.
  if (!query || !(query->QueryUIS() || query->QueryVOZE())) nodes.push_back(LayerSearch());
  nodes.push_back(LayerGroundWater());
  if (TS_Stavix* sign = LayerSign()) nodes.push_back(sign);
  nodes.push_back(LayerResult());
}

bool TSClass_SVQ_Layer::ClassIsValid(TTS_ValidInfo& info) const {
  if (LayerName().empty()) return SVQ_InvalidWith(info, *this, GetMessage(1643));
  if (LayerDef().empty()) return SVQ_InvalidWith(info, *this, GetMessage(4109));
  if (const TSVQ_DefinitionOwner* query = OwningLayerQuery(*this)) {
    // An empty message means the definition was accepted; otherwise the query's own text is
    // reported.
    const String message = query->GetLayerDefSyntaxMsg(LayerDef());
    if (!message.empty()) return SVQ_InvalidWith(info, *this, message);
  }
  return true;
}

}  // namespace stavix
