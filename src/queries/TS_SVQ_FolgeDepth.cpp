/*
 * Holds the depth range of a packet sequence and rejects a reversed one, but only while the depth
 * check is switched on.
 */
#include "queries/TS_SVQ_FolgeDepth.h"

#include "core/StavixMessages.h"
#include "queries/SVQ_DefinitionOwner.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_FolgeDepth, TS_Stavix)

void TSClass_SVQ_FolgeDepth::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetTiefenCheck(false);
  if (InitProperty<TS_PropertyReal>(2)) SetTiefeMin(0);
  if (InitProperty<TS_PropertyReal>(3)) SetTiefeMax(0);
  if (InitProperty<TS_PropertyByte>(4)) SetTiefenBereich(TSVQ_FolgenTiefe::qlf_full);
}

String TSClass_SVQ_FolgeDepth::GetUserClassName() const { return GetMessage(2104); }

bool TSClass_SVQ_FolgeDepth::ClassIsValid(TTS_ValidInfo& info) const {
  // Equal limits pass: 5 to 5 is accepted, 5 to 4 is not.
  if (TiefenCheck() && TiefeMax() < TiefeMin()) return SVQ_InvalidWith(info, *this, GetMessage(4511));
  return true;
}

}  // namespace stavix
