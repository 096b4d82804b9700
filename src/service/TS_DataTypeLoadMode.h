// How much of a data type's values a load reads: all of them, or those of a
// time range.
#pragma once

#include <cstdint>

namespace stavix {

enum class TDataTypeLoadMode : uint8_t { dtlm_all, dtlm_timerange };

}  // namespace stavix
