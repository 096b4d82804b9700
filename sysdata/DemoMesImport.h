// The demo's measurement import: a parameter text and the CSV file it
// names, two new water-analysis samples (W01) of demo borehole 1.
#pragma once

#include "core/TS_String.h"

namespace stavix {

inline constexpr const char16_t* kDemoMesImportFolder = u"import/";
inline constexpr const char16_t* kDemoMesImportParams = u"MESIMPORT.TXT";
inline constexpr const char16_t* kDemoMesImportData = u"W01_NEW.csv";

// Writes both files into the folder "import/" of the root (ending with "/").
void WriteDemoMesImport(const String& root);

}  // namespace stavix
