// Message ids of the database layer's own errors.
#pragma once

#include <cstdint>

namespace stavix {

inline constexpr uint16_t kSDOMsgInvalidIdentifier = 60101;  // "The name '%s' is no valid database identifier."
inline constexpr uint16_t kSDOMsgKindNotServed = 60102;      // "%s cannot be used on this system ..."
inline constexpr uint16_t kSDOMsgNoTransaction = 60103;      // "No transaction of the database %s is open."
inline constexpr uint16_t kSDOMsgZeroByteInText = 60104;     // "The text column %s cannot hold this data: ..."
inline constexpr uint16_t kSDOMsgDBaseTooLarge = 60105;      // "The dBase file %s is too large to be read: ..."
inline constexpr uint16_t kSDOMsgDataSourceTooLarge = 60106;  // "The result of the data source holds more than %d MB ..."

}  // namespace stavix
