// The value of one parameter of a stored query that a portal link runs.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_GraphicElementar;

class TSClass_SLQueryParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLQueryParam, TS_Stavix)
 public:
  void InitProperties() override;
  // The value when defined, else "not defined".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  String Param() const { return GetPVString(1); }
  void SetParam(const String& v) { SetPVString(1, v); }
  bool IsDefined() const { return !Param().empty(); }
};

}  // namespace stavix
