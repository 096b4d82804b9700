// A favoured portal link: a URL with placeholders that the object-manager
// nodes fill in, and the name of its method.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StringResourceEntry;

class TSClass_FavouredURL : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredURL, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7818); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  // The placeholders of the URL editor below the node "CALCPARS".
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override;

  String URLMacro() const { return GetPVString(1); }
  void SetURLMacro(const String& v) { SetPVString(1, v); }
  TSClass_StringResourceEntry* WebPortalMethodName() const;
};

}  // namespace stavix
