// The users configuration: the users of the databases, whose web-portal
// settings fill the placeholders of portal links. The file StavixUsers.set
// of the configuration folder holds it.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"
#include "objectmanager/TS_StavixUsers.h"

namespace stavix {

class TSClass_StavixUsersConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixUsersConfig, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  // Version 1 files hold 8-bit texts.
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_StavixUsers* StavixUsers() const;
  // Loads the object from the file when it exists; a missing file leaves
  // the list empty. A damaged file raises the stream's error with 60992 naming the file.
  void LoadConfigFile(const String& fileName);
};

// The process-wide users configuration: made and loaded at start-up, freed
// at stop, only read in between (nullptr while the core is stopped).
TSClass_StavixUsersConfig* StavixUsersConfig();
void CreateStavixUsersConfig(const String& fileName);
void FreeStavixUsersConfig();
// Every parameter name of all users of the process-wide configuration, sorted, no duplicates.
std::vector<String> AllUsersGISParamNames();

void AddStavixUsersClasses();

}  // namespace stavix
