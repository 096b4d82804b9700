// The folders that file names taken from requests, stored data or the
// configuration must lie in, one set per kind of file (pictures, table
// files, ...). A set that was never given answers the program-data folder of
// the configuration.
#pragma once

#include <shared_mutex>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TDataFolderRoots {
 public:
  void Set(std::vector<String> roots);
  // The folders set, else the program-data folder (empty without a configuration).
  std::vector<String> Get() const;
  // The file's full name when it lies inside one of the folders (a relative
  // name is taken below each folder in turn), else empty.
  String Resolve(const String& fileName) const;

 private:
  mutable std::shared_mutex mutex_;
  std::vector<String> roots_;
};

}  // namespace stavix
