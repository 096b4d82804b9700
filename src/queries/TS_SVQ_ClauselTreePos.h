// The tree-level rule of a clause: where in the code tree a matching code
// may stand.
#pragma once

#include "core/TS_OBJ.h"
#include "queries/SVQ_QTC.h"

namespace stavix {

class TSClass_SVQ_ClauselTreePos : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_ClauselTreePos, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6371); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 322; }

  TSVQ_CodePosTree ClauselTreePosition() const { return TSVQ_CodePosTree(GetPVByte(1)); }
  void SetClauselTreePosition(TSVQ_CodePosTree v) { SetPVByte(1, uint8_t(v)); }
};

}  // namespace stavix
