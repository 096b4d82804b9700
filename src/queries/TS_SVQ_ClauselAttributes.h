// The attribute rule of a clause: whether a matching code may or must carry
// attributes, and the codes its attributes must hold or may only (or must
// not) be.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "queries/SVQ_QTC.h"
#include "queries/TS_SVQ_SearchDef.h"

namespace stavix {

class TSClass_SVQ_ClauselAttributes : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_ClauselAttributes, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6379); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 322; }

  TSVQ_CodePosAttr ClauselAttributes() const { return TSVQ_CodePosAttr(GetPVByte(1)); }
  void SetClauselAttributes(TSVQ_CodePosAttr v) { SetPVByte(1, uint8_t(v)); }
  // Codes that must all occur among the attribute codes.
  TSClass_SVQ_SearchDef* ClauselAttrMust() const { return GetChild<TSClass_SVQ_SearchDef>(2); }
  TSVQ_CodePosOnlyExcl ClauselAttrOE() const { return TSVQ_CodePosOnlyExcl(GetPVByte(3)); }
  void SetClauselAttrOE(TSVQ_CodePosOnlyExcl v) { SetPVByte(3, uint8_t(v)); }
  TSClass_SVQ_SearchDef* ClauselAttrOEDef() const { return GetChild<TSClass_SVQ_SearchDef>(4); }

  // False with 4448 or 4449 in the record.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
