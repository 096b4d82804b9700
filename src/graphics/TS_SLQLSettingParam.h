// The value of one parameter of a quick-view setting that a portal link
// applies.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_GraphicElementar;

// A quick-view setting of a portal link describes the parameters of its
// quick-view class by position.
// The quick-view setting of a link (TSClass_SLQLSetting) implements this.
class ISLQLSettingParamDescriptions {
 public:
  virtual ~ISLQLSettingParamDescriptions() = default;
  // The description of the quick-view parameter at the position (from 0);
  // "Not used" for a position the quick-view class does not have.
  virtual String QVParamDescription(int index) const = 0;
};

class TSClass_SLQLSettingParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLQLSettingParam, TS_Stavix)
 public:
  void InitProperties() override;
  // Inside a quick-view setting the description of the setting's parameter
  // at the same position, else "Not used".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  String Param() const { return GetPVString(1); }
  void SetParam(const String& v) { SetPVString(1, v); }
};

}  // namespace stavix
