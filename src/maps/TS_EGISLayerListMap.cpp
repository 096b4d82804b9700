/*
 * Gives the map without a view its two children, layers first and settings second.
 */
#include "maps/TS_EGISLayerListMap.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_LayerListMap, TS_Stavix)

void TSClass_EGIS_LayerListMap::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_EGIS_Layers>(1);
  InitStavixClass<TSClass_EGIS_MapSettings>(2);
}

}  // namespace stavix
