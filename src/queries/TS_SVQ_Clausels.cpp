/*
 * Holds a layer query's clauses, describes the collection to its editor and passes Prepare on to
 * the clauses. Before a user deletion it asks the owning query whether its classification
 * parameters still refer to the clause.
 */
#include "queries/TS_SVQ_Clausels.h"

#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_Collections.h"
#include "queries/SVQ_DefinitionOwner.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Clausels, TS_Stavix)

void TSClass_SVQ_Clausels::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SVQ_Clausel>();
}

String TSClass_SVQ_Clausels::GetUserClassName() const { return GetMessage(4085); }

void TSClass_SVQ_Clausels::GetCollectionClassInfo(TCollectionOptions& options) const {
  // The inherited call comes first, so the values set below replace any it sets.
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SVQ_Clausel::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons, TCollectionFrameOption::tcfb_hideworkbutton};
  options.PropsMsg = 0;
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

bool TSClass_SVQ_Clausels::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  const TSVQ_DefinitionOwner* query = OwningLayerQuery(*this);
  if (!query || !item) return true;
  // Property 1 of a clause is its ClauselID, the number by which classification parameters refer
  // to it.
  if (!query->ClassificationParamsHasThisID(item->GetPVWord16(1))) return true;
  MessageDlgResFmt(4120, {}, 1086, TMsgDlgType::mtWarning);
  return false;
}

void TSClass_SVQ_Clausels::Prepare() {
  // Slots for which Clausel answers null are skipped.
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SVQ_Clausel* c = Clausel(i)) c->Prepare();
}

}  // namespace stavix
