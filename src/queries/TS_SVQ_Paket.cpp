/*
 * Lays out the properties and children of a packet definition and answers for its defaults,
 * display name, id, thickness limits and validity. The slot numbers in InitProperties are the ones
 * the header's accessors read, so both sides must change together.
 */
#include "queries/TS_SVQ_Paket.h"

#include "core/StavixMessages.h"
#include "queries/SVQ_DefinitionOwner.h"
#include "queries/SVQ_DefinitionSign.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Paket, TS_Stavix)

void TSClass_SVQ_Paket::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyWord16>(1)) SetPaketID(0);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_IDList>(3);
  InitStavixClass<TSClass_SVQ_PaketThickness>(4, 1);
  InitStavixClass<TSClass_SVQ_PaketGeneral>(5, 2);
  InitStavixClass<TSClass_SVQ_Stockwerk>(6, 3);
  SVQ_InitDefinitionSign(*this, 7, 4);
  InitStavixClass<TSClass_SVQ_ResultParams>(8, 5);
}

void TSClass_SVQ_Paket::SetDefaults() {
  inherited::SetDefaults();
  SVQ_DefinitionSignDefaults(*this, 7);
}

String TSClass_SVQ_Paket::GetUserClassName() const {
  const String name = PaketName();
  return name.empty() ? GetMessage(3469) : name;
}

void TSClass_SVQ_Paket::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // Without a parent collection the id is left as it is.
  if (ParentStavix) SetPaketID(uint16_t(ParentStavix->NeedUniqueCollectionItemID(1)));
}

bool TSClass_SVQ_Paket::IsPaketMaxMaechtOK(double maecht) const {
  const TSClass_SVQ_PaketThickness* t = PaketThickness();
  // Both limits are inclusive: with limits of 2 and 5 switched on, 5 passes here and 5.1 does not.
  return !t->LegeMaechtFest() || t->MaxMaecht() >= maecht;
}

bool TSClass_SVQ_Paket::IsPaketMinMaechtOK(double maecht) const {
  const TSClass_SVQ_PaketThickness* t = PaketThickness();
  return !t->LegeMaechtFest() || t->MinMaecht() <= maecht;
}

bool TSClass_SVQ_Paket::ClassIsValid(TTS_ValidInfo& info) const {
  // The checks stop at the first failure, so only one message is reported.
  if (PaketName().empty()) return SVQ_InvalidWith(info, *this, GetMessage(1643));
  if (LayerList()->Count() == 0) return SVQ_InvalidWith(info, *this, GetMessage(4463));
  // Outside a query nothing can resolve the ids, so the list passes unchecked.
  const TSVQ_DefinitionOwner* query = OwningLayerQuery(*this);
  if (query && !query->CheckLayerIDList(LayerList()->GetSeparatedIDs(u',')))
    return SVQ_InvalidWith(info, *this, GetMessage(4395));
  return true;
}

}  // namespace stavix
