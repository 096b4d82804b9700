/*
 * Stores whether thickness limits apply to a packet, whether enclosed layers count, and the two
 * limits, and rejects a reversed pair.
 */
#include "queries/TS_SVQ_PaketThickness.h"

#include "core/StavixMessages.h"
#include "queries/SVQ_DefinitionOwner.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_PaketThickness, TS_Stavix)

void TSClass_SVQ_PaketThickness::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetLegeMaechtFest(false);
  if (InitProperty<TS_PropertyByte>(2)) SetMaechtIncZw(true);
  if (InitProperty<TS_PropertyReal>(3)) SetMinMaecht(0);
  if (InitProperty<TS_PropertyReal>(4)) SetMaxMaecht(0);
}

String TSClass_SVQ_PaketThickness::GetUserClassName() const { return GetMessage(2792); }

bool TSClass_SVQ_PaketThickness::ClassIsValid(TTS_ValidInfo& info) const {
  // Equal limits pass, so the defaults 0 and 0 are valid; while the limits are switched off their
  // order isn't checked.
  if (LegeMaechtFest() && MaxMaecht() < MinMaecht()) return SVQ_InvalidWith(info, *this, GetMessage(4492));
  return true;
}

}  // namespace stavix
