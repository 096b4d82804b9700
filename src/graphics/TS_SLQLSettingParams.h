// The parameter values of a quick-view setting that a portal link applies,
// in the order of the quick-view class's parameters.
#pragma once

#include "core/TS_OBJ.h"
#include "graphics/LinkRequestValues.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_SLQLSettingParam;

class TSClass_SLQLSettingParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLQLSettingParams, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  TSClass_SLQLSettingParam* Item(int index) const;
  TSClass_SLQLSettingParam* AddParam(const String& value);
  // Appends "~Param<i>=<value>" for every parameter (i from 1, empty ones
  // too), each value translated first; the setting writes its class before.
  void AppendRequestText(const TLinkValueTranslate& translate, String& request) const;
};

}  // namespace stavix
