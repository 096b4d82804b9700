/*
 * Holds one parameter value as string property 1 and takes its display name from the quick-view
 * setting around it.
 */
#include "graphics/TS_SLQLSettingParam.h"

#include "core/StavixMessages.h"
#include "graphics/LinkRequestValues.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLQLSettingParam, TS_Stavix)

void TSClass_SLQLSettingParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_SLQLSettingParam::GetUserClassName() const {
  const TS_Stavix* list = ParentStavix;
  if (list) {
    // The direct parent is the list that gives the position, so the search for a describing
    // setting starts one level higher and ends at the nearest one.
    for (const TS_Stavix* owner = list->ParentStavix; owner; owner = owner->ParentStavix)
      if (const auto* setting = dynamic_cast<const ISLQLSettingParamDescriptions*>(owner))
        return setting->QVParamDescription(list->IndexOf(this));
  }
  return GetMessage(5942);
}

TS_Stavix* TSClass_SLQLSettingParam::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

}  // namespace stavix
