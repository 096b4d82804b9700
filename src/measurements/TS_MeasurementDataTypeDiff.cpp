/*
 * Registers the difference class and creates its four stored values: a byte for the kind of
 * difference, then three strings.
 */
#include "measurements/TS_MeasurementDataTypeDiff.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementDataTypeDiff, TS_Stavix)

void TSClass_MeasurementDataTypeDiff::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
}

}  // namespace stavix
