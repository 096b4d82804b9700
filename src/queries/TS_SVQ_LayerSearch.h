// The layer-type rule of a layer classification: which layers it looks at,
// and what the sub-layers of a matching main layer must be.
#pragma once

#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "queries/SVQ_QTC.h"

namespace stavix {

class TSClass_SVQ_LayerSearch : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_LayerSearch, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 329; }

  TSVQ_LayerSearch LayerSearch() const { return TSVQ_LayerSearch(GetPVByte(1)); }
  void SetLayerSearch(TSVQ_LayerSearch v) { SetPVByte(1, uint8_t(v)); }
  TSVQ_LayerSub LayerSub() const { return TSVQ_LayerSub(GetPVByte(2)); }
  void SetLayerSub(TSVQ_LayerSub v) { SetPVByte(2, uint8_t(v)); }
  // Classification ids of which at least one must be found among the sub-layers.
  TSClass_IDList* LayerSubMust() const { return GetChild<TSClass_IDList>(3); }
  TSVQ_LayerSubOnlyExcl LayerSubOE() const { return TSVQ_LayerSubOnlyExcl(GetPVByte(4)); }
  void SetLayerSubOE(TSVQ_LayerSubOnlyExcl v) { SetPVByte(4, uint8_t(v)); }
  // Classification ids the sub-layers may only have, or must not have.
  TSClass_IDList* LayerSubOEDef() const { return GetChild<TSClass_IDList>(5); }

  // The id stands in one of the two sub-layer lists.
  bool HasLinkToLayerID(uint32_t id) const;

  // Inside a query: false with 4395, 4410 or 4409 in the record.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
