// The folders data-sequence import files must lie in, and the size limit of
// one import file.
#pragma once

#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// An import file larger than this is refused unread.
inline constexpr uint64_t kMaxDataSeqImportBytes = uint64_t(64) << 20;

// The data-sequence import folders; never set, the program-data folder of the
// configuration.
void SetDataSeqImportRoots(std::vector<String> roots);
std::vector<String> DataSeqImportRoots();
// The full name of an import file inside one of the import folders (a
// relative name is taken in each folder in turn), or empty.
String ResolveDataSeqImportFile(const String& fileName);

}  // namespace stavix
