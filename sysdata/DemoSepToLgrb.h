// The code list of the SEP to DOZA2 conversion in the demo's system library.
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

// Writes SEPTOLGRB2.INI (lines code=mapped code) into the system library:
// drilling methods and tools, pipe materials and filter kinds of SEP.
void WriteDemoSepToLgrbCodeList(const String& syslib);

}  // namespace stavix
