/*
 * Registers five stored properties whose numbers are the slots that the header's getters and
 * setters use, so each number and type here must match its accessor pair.
 */
#include "objecttree/TS_MESEditInvType.h"

#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MESEditInvType, TS_Stavix)

void TSClass_MESEditInvType::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyInt32>(5);
}

String TSClass_MESEditInvType::Caption() const {
  const String sample = SampleTypeName();
  return sample.empty() ? InvTypeName() : InvTypeName() + u" : " + sample;
}

}  // namespace stavix
