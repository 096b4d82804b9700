/*
 * Creates the six properties behind the class's accessors and gives the unit settings their
 * starting values.
 */
#include "objecttree/TS_DataEditNodeInfo.h"

#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DataEditNodeInfo, TS_Stavix)

void TSClass_DataEditNodeInfo::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_MESEditInvTypes>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyByte>(6);
  // These setters write properties 2, 3 and 6, so they must follow the InitProperty calls.
  SetNodeUnitConversionType(TUnitConversionType::uvc_NoConversion);
  SetNodeUnitDestination(TUnitType::tuc_locreg);
  SetRecordUnitConversionType(TUnitConversionType::uvc_NoConversion);
}

}  // namespace stavix
