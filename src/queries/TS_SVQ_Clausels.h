// The clauses of a layer query.
#pragma once

#include "core/TS_OBJ.h"
#include "queries/TS_SVQ_Clausel.h"

namespace stavix {

class TSClass_SVQ_Clausels : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Clausels, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 322; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Refuses (with message 4120) to delete a clause a layer classification refers to.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;

  TSClass_SVQ_Clausel* Clausel(int index) const {
    TS_Stavix* item = ObjectAt(index);
    return item ? item->As<TSClass_SVQ_Clausel>() : nullptr;
  }
  void Prepare();
};

}  // namespace stavix
