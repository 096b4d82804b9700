// The users of the databases: display name, the database login that owns a
// database's objects, the system login and the web-portal settings (a
// password and named parameters) that fill the placeholders of portal links.
// The file StavixUsers.set of the configuration folder holds them.
#pragma once

#include <memory>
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
  // The first user whose database login equals the name (case ignored).
  // The service leaves out the search by the process's login: the process
  // runs as the service account, which is no user of the databases.
  TSClass_StavixUser* FindUser(const String& dbLoginName) const;
  void AddGISParamNames(std::vector<String>& list) const;
};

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
  // the list empty. A damaged file raises the stream's error.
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
