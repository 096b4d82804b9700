#pragma once
// The names of the blocks a drawing exported into a recorder, in the order of
// its group tree: the last word of each base-information line.
#include <string>
#include <vector>

#include "graphics/GrfExpGroup.h"

namespace stavix {

inline std::vector<std::string> ExportedBlockNames(const TGrfExpRecorder& g) {
  std::vector<std::string> names;
  for (const std::string& item : g.Items)
    if (item.rfind("Base", 0) == 0) names.push_back(item.substr(item.rfind(' ') + 1));
  for (const auto& child : g.Groups) {
    const std::vector<std::string> inner = ExportedBlockNames(*child);
    names.insert(names.end(), inner.begin(), inner.end());
  }
  return names;
}

}  // namespace stavix
