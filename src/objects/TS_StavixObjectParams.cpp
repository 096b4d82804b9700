/*
 * Sets up the four indexed properties of a location's parameters, choosing metric units when the
 * InitProperty call for index 4 returns true.
 */
#include "objects/TS_StavixObjectParams.h"

#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixObjectParams, TS_Stavix)

void TSClass_StavixObjectParams::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyWord32>(2);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetObjectTypeUnits(TStavixObjectTypeUnits::tsotu_metric);
}

}  // namespace stavix
