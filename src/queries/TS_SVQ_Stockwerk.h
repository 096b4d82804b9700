// The structural levels a packet or sequence definition keeps: occurrence
// numbers counted from the top, the first being 1; empty keeps all.
#pragma once

#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_SVQ_Stockwerk : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Stockwerk, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 327; }

  TSClass_IDList* StockwerkList() const { return GetChild<TSClass_IDList>(1); }
  // The occurrence number is kept: the list is empty or holds it.
  bool KeepsOccurrence(int32_t number) const;
};

}  // namespace stavix
