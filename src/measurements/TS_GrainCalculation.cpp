/*
 * Sets up a record of two stored values, an Int32 and a real number.
 */
#include "measurements/TS_GrainCalculation.h"

#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GrainCalculation, TS_Stavix)

void TSClass_GrainCalculation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyReal>(2);
}

}  // namespace stavix
