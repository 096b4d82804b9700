#include "service/DataFolderRoots.h"

#include <mutex>
#include <utility>

#include "service/TS_StavixConfig.h"

namespace stavix {

void TDataFolderRoots::Set(std::vector<String> roots) {
  std::unique_lock lock(mutex_);
  roots_ = std::move(roots);
}

std::vector<String> TDataFolderRoots::Get() const {
  {
    std::shared_lock lock(mutex_);
    if (!roots_.empty()) return roots_;
  }
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  const String folder = system ? system->GetProgramDataFolder() : String();
  return folder.empty() ? std::vector<String>{} : std::vector<String>{folder};
}

}  // namespace stavix
