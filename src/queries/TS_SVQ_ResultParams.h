// The result part of a layer classification, packet or sequence: the number
// handed out with the result descriptions, the expression computed for each
// result, and the formula parameters ("name=value" lines).
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_SVQ_ResultParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_ResultParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 331; }

  uint32_t ResultGUID() const { return GetPVWord32(1); }
  void SetResultGUID(uint32_t v) { SetPVWord32(1, v); }
  // Empty computes nothing.
  String ResultExpression() const { return GetPVString(2); }
  void SetResultExpression(const String& v) { SetPVString(2, v); }
  String ResultParams() const { return GetPVString(3); }
  void SetResultParams(const String& v) { SetPVString(3, v); }

  // The formula with every "$name$" of a parameter line replaced by its
  // value (letters compared without case, "," in a value read as ".").
  String SubstituteParams(const String& formula) const;
};

}  // namespace stavix
