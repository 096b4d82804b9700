#include "objectmanager/TS_StavixUsers.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StringList.h"
#include "objectmanager/Q3_TC.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixUserWGISConfig, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixUser, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixUsers, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixUsersConfig, TS_Stavix)

// ----------------------------------------------------------------------------- web-portal settings

void TSClass_StavixUserWGISConfig::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_StringList>(2);
}

String TSClass_StavixUserWGISConfig::GetUserClassName() const { return GetMessage(4210); }
int32_t TSClass_StavixUserWGISConfig::GetClassImageIndex() const { return PR_World; }

String TSClass_StavixUserWGISConfig::DecodedWGISPassword() const { return Ext_Str::DecodeStoredPassword(WGISPassword()); }
void TSClass_StavixUserWGISConfig::SetDecodedWGISPassword(const String& password) {
  SetWGISPassword(Ext_Str::EncodeStoredPassword(password));
}

TSClass_StringList* TSClass_StavixUserWGISConfig::WGISParams() const { return GetChild<TSClass_StringList>(2); }

void TSClass_StavixUserWGISConfig::AddGISParamNames(std::vector<String>& list) const {
  if (TSClass_StringList* params = WGISParams()) params->GetParamList(list);
}

void TSClass_StavixUserWGISConfig::AssignWGISParams(const String& s2, String& result) const {
  result = Ext_Str::ReplaceAllText(s2, u"$%WebPortalPassword$", DecodedWGISPassword());
  TSClass_StringList* params = WGISParams();
  for (int i = 0; params && i < params->LineCount(); ++i) {
    const String line = params->GetString(i);
    const size_t eq = line.find(u'=');
    const String name = line.substr(0, eq);
    if (name.empty()) continue;
    const String value = eq == String::npos ? String() : line.substr(eq + 1);
    result = Ext_Str::ReplaceAllText(result, u"$%" + name + u"$", value);
  }
}

// ----------------------------------------------------------------------------- user

void TSClass_StavixUser::InitProperties() {
  inherited::InitProperties();
  for (uint8_t ident : {1, 2, 3}) InitProperty<TS_PropertyString>(ident);
  InitStavixClass<TSClass_StavixUserWGISConfig>(4);
}

String TSClass_StavixUser::GetUserClassName() const {
  const String name = UserDisplayName();
  return name.empty() ? GetMessage(1042) : name;
}

int32_t TSClass_StavixUser::GetClassImageIndex() const { return PR_User; }

TSClass_StavixUserWGISConfig* TSClass_StavixUser::WGISConfig() const {
  return GetChild<TSClass_StavixUserWGISConfig>(4);
}

// ----------------------------------------------------------------------------- users

void TSClass_StavixUsers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StavixUser>();
}

String TSClass_StavixUsers::GetUserClassName() const { return GetMessage(4208); }
int32_t TSClass_StavixUsers::GetClassImageIndex() const { return PR_Users; }

void TSClass_StavixUsers::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_StavixUser::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons, TCollectionFrameOption::tcfb_hideworkbutton};
  options.HintRes = 3256;
  options.PropsMsg = 0;
  options.MinItemCount = 0;
}

TSClass_StavixUser* TSClass_StavixUsers::User(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_StavixUser>() : nullptr;
}

TSClass_StavixUser* TSClass_StavixUsers::AddUser() {
  StavixPtr<TS_Stavix> made = CreateWithParent(TSClass_StavixUser::StaticClassInfo(), this);
  auto* user = static_cast<TSClass_StavixUser*>(made.get());
  user->ParentStavix = this;
  Insert(made.release());
  return user;
}

TSClass_StavixUser* TSClass_StavixUsers::FindUser(const String& dbLoginName) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_StavixUser* user = User(i); user && SameText(user->DBLoginName(), dbLoginName)) return user;
  return nullptr;
}

void TSClass_StavixUsers::AddGISParamNames(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_StavixUser* user = User(i))
      if (TSClass_StavixUserWGISConfig* web = user->WGISConfig()) web->AddGISParamNames(list);
}

// ----------------------------------------------------------------------------- configuration root

void TSClass_StavixUsersConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_StavixUsers>(1);
}

String TSClass_StavixUsersConfig::GetUserClassName() const { return GetMessage(4207); }
int32_t TSClass_StavixUsersConfig::GetClassImageIndex() const { return PR_Hammer; }

TSClass_StavixUsers* TSClass_StavixUsersConfig::StavixUsers() const { return GetChild<TSClass_StavixUsers>(1); }

void TSClass_StavixUsersConfig::LoadStavixClassFromStream(TStream& s) {
  int16_t oldId;
  const TSTMIdf idf = GetStmIdf(oldId);
  const uint64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, idf);
  s.SetPosition(start);
  if (v.VHi > 1) {
    inherited::LoadStavixClassFromStream(s);
    return;
  }
  // Version 1 files hold 8-bit texts; the scope puts the mode back also
  // when the reading fails.
  TextModeScope mode(0);
  inherited::LoadStavixClassFromStream(s);
}

void TSClass_StavixUsersConfig::LoadConfigFile(const String& fileName) {
  if (!FileExists(fileName)) return;
  LoadStavixClassFromFile(ToUtf8(fileName));
}

// ----------------------------------------------------------------------------- the process's users

namespace {
StavixPtr<TSClass_StavixUsersConfig> gUsersConfig;
}

TSClass_StavixUsersConfig* StavixUsersConfig() { return gUsersConfig.get(); }

void CreateStavixUsersConfig(const String& fileName) {
  AddStavixUsersClasses();
  auto config = TS_Stavix::CreateRoot<TSClass_StavixUsersConfig>();
  config->LoadConfigFile(fileName);
  gUsersConfig = std::move(config);
}

void FreeStavixUsersConfig() { gUsersConfig.reset(); }

std::vector<String> AllUsersGISParamNames() {
  std::vector<String> names;
  if (TSClass_StavixUsersConfig* config = StavixUsersConfig())
    if (TSClass_StavixUsers* users = config->StavixUsers()) users->AddGISParamNames(names);
  std::stable_sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(), [](const String& a, const String& b) { return SameText(a, b); }),
              names.end());
  return names;
}

void AddStavixUsersClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_StavixUserWGISConfig::StaticClassInfo());
    AddImplementedClass(TSClass_StavixUser::StaticClassInfo());
    AddImplementedClass(TSClass_StavixUsers::StaticClassInfo());
    AddImplementedClass(TSClass_StavixUsersConfig::StaticClassInfo());
  });
}

}  // namespace stavix
