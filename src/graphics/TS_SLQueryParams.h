// The parameter values of a stored query that a portal link runs, in the
// order of the query's parameters.
#pragma once

#include "core/TS_OBJ.h"
#include "graphics/LinkRequestValues.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_SLQueryParam;

class TSClass_SLQueryParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLQueryParams, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  TSClass_SLQueryParam* Item(int index) const;
  TSClass_SLQueryParam* AddParam(const String& value);
  // Appends "~Param<i>=<value>" for every defined parameter, i counting all
  // parameters from 1 (an undefined one keeps its number), each value
  // translated first.
  void AppendRequestText(const TLinkValueTranslate& translate, String& request) const;
};

}  // namespace stavix
