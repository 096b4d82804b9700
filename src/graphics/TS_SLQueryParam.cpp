/*
 * Stores one query parameter as a single string property, where an empty string means not defined
 * and makes the display name fall back to a message text.
 */
#include "graphics/TS_SLQueryParam.h"

#include "core/StavixMessages.h"
#include "graphics/LinkRequestValues.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLQueryParam, TS_Stavix)

void TSClass_SLQueryParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_SLQueryParam::GetUserClassName() const { return IsDefined() ? Param() : GetMessage(3469); }

TS_Stavix* TSClass_SLQueryParam::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }

}  // namespace stavix
