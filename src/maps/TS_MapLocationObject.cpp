/*
 * Declares the storage types of the six register items, whose numbers and types must match the
 * accessors in the header.
 */
#include "maps/TS_MapLocationObject.h"

#include "core/TS_Property.h"

namespace stavix {

void TSMapLocationObject::InitProperties() {
  TS_Stavix::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyInt16>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyReal>(5);
  InitProperty<TS_PropertyReal>(6);
}

}  // namespace stavix
