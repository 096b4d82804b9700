// The list of the users of the databases.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"
#include "objectmanager/TS_StavixUser.h"

namespace stavix {

class TSClass_StavixUsers : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixUsers, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  int UserCount() const { return Count(); }
  TSClass_StavixUser* User(int index) const;
  TSClass_StavixUser* AddUser();
  // The first user whose database login equals the name, else the first
  // whose system login is the login of the running process (case ignored).
  TSClass_StavixUser* FindUser(const String& dbLoginName) const;
  void AddGISParamNames(std::vector<String>& list) const;
};

}  // namespace stavix
