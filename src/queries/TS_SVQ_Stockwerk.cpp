/*
 * Decides by occurrence number which packets or sequences are kept.
 */
#include "queries/TS_SVQ_Stockwerk.h"

#include "core/StavixMessages.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Stockwerk, TS_Stavix)

void TSClass_SVQ_Stockwerk::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_IDList>(1);
}

String TSClass_SVQ_Stockwerk::GetUserClassName() const { return GetMessage(2103); }

bool TSClass_SVQ_Stockwerk::KeepsOccurrence(int32_t number) const {
  const TSClass_IDList* list = StockwerkList();
  // An empty list keeps even 0 or negative numbers; otherwise the sign test stops -1 from being
  // cast to 4294967295.
  return list->Count() == 0 || (number > 0 && list->HasID(uint32_t(number)));
}

}  // namespace stavix
