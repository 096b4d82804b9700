// One object identifier a portal link passes: an identifier or a macro text
// that gives one.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_GraphicElementar;

class TSClass_SLObjectID : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLObjectID, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 250; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  String ObjectID() const { return GetPVString(1); }
  void SetObjectID(const String& v) { SetPVString(1, v); }
};

}  // namespace stavix
