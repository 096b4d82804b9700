// A layer query of the tests: one clause "Sand" (SOIL = 'S'), one layer of
// that clause and one classification "Sands" over it, for locations of the
// object type objectType, read as from the file /q/TEST.SLQ.
#pragma once

#include "core/StavixTypes.h"
#include "queries/TS_SVQ_Clausel.h"
#include "queries/TS_SVQ_DefinitionCollections.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_LayerQuery.h"

namespace stavix::sqtest {

inline StavixPtr<TSClass_SVQ_LayerQuery> SandLayerQuery(const String& objectType) {
  auto layerQuery = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  layerQuery->SetObjectTypeDesc(objectType);
  layerQuery->SourceFile = u"/q/TEST.SLQ";
  auto* clausel = static_cast<TSClass_SVQ_Clausel*>(
      layerQuery->Definitions()->Clausels()->AddClassToCollection(TSClass_SVQ_Clausel::StaticClassInfo()));
  clausel->SetClauselID(1);
  clausel->SetClauselName(u"Sand");
  clausel->SetClauselField(u"SOIL");
  clausel->ClauselDef()->SetSingleDef(u"S");
  auto* layer = static_cast<TSClass_SVQ_Layer*>(
      layerQuery->Definitions()->Layers()->AddClassToCollection(TSClass_SVQ_Layer::StaticClassInfo()));
  layer->SetLayerID(1);
  layer->SetLayerName(u"Sand");
  layer->SetLayerDef(u"$1:");
  TSClass_SVQ_Operation* op = layerQuery->Execute()->Classifications()->AddOperation(u"Sands");
  op->SetOperationID(1);
  op->IDs()->AddID(0);
  return layerQuery;
}

}  // namespace stavix::sqtest
