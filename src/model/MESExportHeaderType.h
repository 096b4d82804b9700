// The header row of a table written to a spreadsheet or export file.
#pragma once

#include <cstdint>

namespace stavix {

enum TMESExportHeaderType : uint8_t { meh_None, meh_Shortname, meh_ShortWithUnit, meh_Longname, meh_LongWithUnit };

}  // namespace stavix
