/*
 * Keeps one users configuration for the whole process in a file-local pointer.
 * CreateStavixUsersConfig registers the classes, builds a fresh root, loads the file into it and
 * stores it in the pointer that StavixUsersConfig hands out. AllUsersGISParamNames reads through
 * that pointer and yields an empty list while it is null.
 */
#include "objectmanager/TS_StavixUsersConfig.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixStreamTextMode.h"
#include "core/TS_ClassRegistry.h"
#include "objectmanager/Q3_TC.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixUsersConfig, TS_Stavix)

// ----------------------------------------------------------------------------- configuration root

void TSClass_StavixUsersConfig::InitProperties() {
  inherited::InitProperties();
  // The user list sits under number 1, and StavixUsers() fetches it by the same number, so the two
  // must change together.
  InitStavixClass<TSClass_StavixUsers>(1);
}

String TSClass_StavixUsersConfig::GetUserClassName() const { return GetMessage(4207); }
int32_t TSClass_StavixUsersConfig::GetClassImageIndex() const { return PR_Hammer; }

TSClass_StavixUsers* TSClass_StavixUsersConfig::StavixUsers() const { return GetChild<TSClass_StavixUsers>(1); }

void TSClass_StavixUsersConfig::LoadStavixClassFromStream(TStream& s) {
  int16_t oldId;
  LoadWithFirstVersionTextMode(s, GetStmIdf(oldId), [&] { inherited::LoadStavixClassFromStream(s); });
}

void TSClass_StavixUsersConfig::LoadConfigFile(const String& fileName) {
  if (!FileExists(fileName)) return;
  try {
    LoadStavixClassFromFile(ToUtf8(fileName));
  } catch (const std::exception& e) {
    ReRaiseDamagedFile(e, fileName);
  }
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
  // Reached only when loading did not throw, so a damaged file leaves the earlier pointer as it
  // was.
  gUsersConfig = std::move(config);
}

void FreeStavixUsersConfig() { gUsersConfig.reset(); }

std::vector<String> AllUsersGISParamNames() {
  std::vector<String> names;
  if (TSClass_StavixUsersConfig* config = StavixUsersConfig())
    if (TSClass_StavixUsers* users = config->StavixUsers()) users->AddGISParamNames(names);
  // std::unique drops only neighbours, so the sort must first bring equal names together. Being
  // stable, it lets the spelling that was collected first survive.
  std::stable_sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(), [](const String& a, const String& b) { return SameText(a, b); }),
              names.end());
  return names;
}

void AddStavixUsersClasses() {
  // Later calls do nothing, so the classes are registered once even when several threads arrive
  // here together.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_StavixUserWGISConfig::StaticClassInfo());
    AddImplementedClass(TSClass_StavixUser::StaticClassInfo());
    AddImplementedClass(TSClass_StavixUsers::StaticClassInfo());
    AddImplementedClass(TSClass_StavixUsersConfig::StaticClassInfo());
  });
}

}  // namespace stavix
