// The folders data-sequence import files must lie in, and the limits of one
// import.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// An import file larger than this is refused unread (its text is held
// while it is read: about three times its size at most).
inline constexpr uint64_t kMaxDataSeqImportBytes = uint64_t(16) << 20;
// An import storing more records than this ends with an error.
inline constexpr size_t kMaxDataSeqImportRecords = 500000;

// The data-sequence import folders; never set, the program-data folder of the
// configuration.
void SetDataSeqImportRoots(std::vector<String> roots);
std::vector<String> DataSeqImportRoots();
// The full name of an import file inside one of the import folders (a
// relative name is taken in each folder in turn), or empty.
String ResolveDataSeqImportFile(const String& fileName);

}  // namespace stavix
