/*
 * Sets up the single string property, number 1, behind the identifier that TSClass_SLObjectIDs
 * writes into a request, and supplies the item's display name.
 */
#include "graphics/TS_SLObjectID.h"

#include "core/StavixMessages.h"
#include "graphics/LinkRequestValues.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLObjectID, TS_Stavix)

void TSClass_SLObjectID::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_SLObjectID::GetUserClassName() const { return GetMessage(5899); }

TS_Stavix* TSClass_SLObjectID::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }

}  // namespace stavix
