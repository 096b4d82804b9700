// A user of the databases: display name, the database login that owns a
// database's objects, the system login and the web-portal settings.
#pragma once

#include "core/TS_OBJ.h"
#include "objectmanager/TS_StavixUserWGISConfig.h"

namespace stavix {

class TSClass_StavixUser : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixUser, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;

  String UserDisplayName() const { return GetPVString(1); }
  void SetUserDisplayName(const String& v) { SetPVString(1, v); }
  String DBLoginName() const { return GetPVString(2); }
  void SetDBLoginName(const String& v) { SetPVString(2, v); }
  String SYSLoginName() const { return GetPVString(3); }
  void SetSYSLoginName(const String& v) { SetPVString(3, v); }
  TSClass_StavixUserWGISConfig* WGISConfig() const;
};

}  // namespace stavix
