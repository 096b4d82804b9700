/*
 * Sets up and validates one packet sequence, whose conditions, sign and result parameters are
 * child objects beside an ordered list of packet ids. It takes its own id when it joins a
 * collection. Validation tests the shape of the list first and looks the packets up only inside a
 * query.
 */
#include "queries/TS_SVQ_Folge.h"

#include "core/StavixMessages.h"
#include "queries/SVQ_DefinitionOwner.h"
#include "queries/SVQ_DefinitionSign.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Folge, TS_Stavix)

void TSClass_SVQ_Folge::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyWord16>(1)) SetFolgeID(0);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_IDList>(3);
  InitStavixClass<TSClass_SVQ_FolgeDepth>(4, 1);
  InitStavixClass<TSClass_SVQ_GroundWater>(5, 2);
  InitStavixClass<TSClass_SVQ_Stockwerk>(6, 3);
  SVQ_InitDefinitionSign(*this, 7, 4);
  InitStavixClass<TSClass_SVQ_ResultParams>(8);
}

void TSClass_SVQ_Folge::SetDefaults() {
  inherited::SetDefaults();
  SVQ_DefinitionSignDefaults(*this, 7);
}

String TSClass_SVQ_Folge::GetUserClassName() const {
  const String name = FolgeName();
  return name.empty() ? GetMessage(3469) : name;
}

void TSClass_SVQ_Folge::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  if (ParentStavix) SetFolgeID(uint16_t(ParentStavix->NeedUniqueCollectionItemID(1)));
}

bool TSClass_SVQ_Folge::ClassIsValid(TTS_ValidInfo& info) const {
  if (FolgeName().empty()) return SVQ_InvalidWith(info, *this, GetMessage(1643));
  const TSClass_IDList* list = PaketList();
  const int count = list->Count();
  if (count < 2) return SVQ_InvalidWith(info, *this, GetMessage(4513));
  // The placeholder 0 needs a packet on both sides: 3, 0, 5 passes, while 0, 3, 5 fails. Reading
  // the first and last entry relies on the count test above.
  if (list->GetID(0) == 0 || list->GetID(count - 1) == 0) return SVQ_InvalidWith(info, *this, GetMessage(4514));
  if (const TSVQ_DefinitionOwner* query = OwningLayerQuery(*this))
    for (int i = 0; i < count; ++i) {
      const uint32_t id = list->GetID(i);
      // An inner 0 names no packet, so it is not looked up.
      if (id != 0 && !query->FindPaket(int32_t(id)))
        return SVQ_InvalidWith(info, *this, GetMessageFmt(4515, {int64_t(id)}));
    }
  return true;
}

}  // namespace stavix
