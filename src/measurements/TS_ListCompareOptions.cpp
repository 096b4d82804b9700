/*
 * Creates the five properties under the numbers the header's accessors use. Property 5 is reset to
 * false from both initialisation paths, and the reset is skipped while that property does not
 * exist, as SetCalcAll writes to it.
 */
#include "measurements/TS_ListCompareOptions.h"

#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ListCompareOptions, TS_Stavix)

void TSClass_ListCompareOptions::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyWord16>(4);
  InitProperty<TS_PropertyWord32>(5);
}

void TSClass_ListCompareOptions::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  if (GetProperty(5)) SetCalcAll(false);
}

void TSClass_ListCompareOptions::SetDefaults() {
  inherited::SetDefaults();
  if (GetProperty(5)) SetCalcAll(false);
}

}  // namespace stavix
