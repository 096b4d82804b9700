// Whole-file reads and writes; a write goes to a temporary file in the same
// folder that is renamed into place, so a failed write leaves the old file.
#pragma once

#include <string>

#include "core/StavixTypes.h"

namespace stavix {

void WriteFileAtomic(const std::string& path, const Bytes& data, bool ownerOnly = false);
void WriteFileAtomic(const std::string& path, const std::string& data, bool ownerOnly = false);
Bytes ReadWholeFile(const std::string& path);

}  // namespace stavix
