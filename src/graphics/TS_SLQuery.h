// A stored query that a portal link runs: its name, its parameter values
// and a free text of further parameters.
#pragma once

#include "core/TS_OBJ.h"
#include "graphics/LinkRequestValues.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_SLQueryParams;

class TSClass_SLQuery : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLQuery, TS_Stavix)
 public:
  void InitProperties() override;
  // The query name, else "Query".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 90; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  String QueryName() const { return GetPVString(1); }
  void SetQueryName(const String& v) { SetPVString(1, v); }
  TSClass_SLQueryParams* QueryParams() const;
  String ExtendedParams() const { return GetPVString(3); }
  void SetExtendedParams(const String& v) { SetPVString(3, v); }

  // Appends "&Query<n>=<name>", the defined parameters and, when given,
  // "~" and the further parameters; every value translated first.
  void AppendRequestText(int n, const TLinkValueTranslate& translate, String& request) const;
};

}  // namespace stavix
