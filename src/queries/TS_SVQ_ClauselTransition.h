// The transition rule of a clause: how a matching code may take part in
// transitions and enumerations, and the codes its partner codes must hold
// or may only (or must not) be.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "queries/SVQ_QTC.h"
#include "queries/TS_SVQ_SearchDef.h"

namespace stavix {

class TSClass_SVQ_ClauselTransition : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_ClauselTransition, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6375); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 322; }

  TSVQ_CodePosMain ClauselTransition() const { return TSVQ_CodePosMain(GetPVByte(1)); }
  void SetClauselTransition(TSVQ_CodePosMain v) { SetPVByte(1, uint8_t(v)); }
  bool AllowTransition() const { return GetPVBoolean(2); }
  void SetAllowTransition(bool v) { SetPVBoolean(2, v); }
  bool AllowSequence() const { return GetPVBoolean(3); }
  void SetAllowSequence(bool v) { SetPVBoolean(3, v); }
  // Codes that must all occur among the partner codes.
  TSClass_SVQ_SearchDef* ClauselMainMust() const { return GetChild<TSClass_SVQ_SearchDef>(4); }
  TSVQ_CodePosOnlyExcl ClauselMainOE() const { return TSVQ_CodePosOnlyExcl(GetPVByte(5)); }
  void SetClauselMainOE(TSVQ_CodePosOnlyExcl v) { SetPVByte(5, uint8_t(v)); }
  TSClass_SVQ_SearchDef* ClauselMainOEDef() const { return GetChild<TSClass_SVQ_SearchDef>(6); }

  // False with 4118, 4447 or 4449 in the record.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
