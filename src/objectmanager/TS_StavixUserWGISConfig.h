// A user's web-portal settings: the password (stored encoded) and the named
// parameters that fill the placeholders of portal links.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StringList;

class TSClass_StavixUserWGISConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixUserWGISConfig, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;

  // The stored (encoded) password.
  String WGISPassword() const { return GetPVString(1); }
  void SetWGISPassword(const String& v) { SetPVString(1, v); }
  String DecodedWGISPassword() const;
  void SetDecodedWGISPassword(const String& password);
  TSClass_StringList* WGISParams() const;

  // Appends the names of the parameter entries.
  void AddGISParamNames(std::vector<String>& list) const;
  // The text with "$%WebPortalPassword$" and then "$%<name>$" of every
  // parameter replaced (letter case ignored, every occurrence).
  void AssignWGISParams(const String& s2, String& result) const;
};

}  // namespace stavix
