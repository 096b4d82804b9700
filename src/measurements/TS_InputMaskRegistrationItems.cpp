/*
 * Sets up the collection of registered input masks. Property setup loads the collection for the
 * item class, and the collection options name the same class, so both places must change together
 * if the element type ever changes.
 */
#include "measurements/TS_InputMaskRegistrationItems.h"

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_InputMaskRegistrationItems, TS_Stavix)

void TSClass_InputMaskRegistrationItems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_InputMaskRegistrationItem>();
}

String TSClass_InputMaskRegistrationItems::GetUserClassName() const { return GetMessage(4130); }

void TSClass_InputMaskRegistrationItems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_InputMaskRegistrationItem::StaticClassInfo();
}

}  // namespace stavix
