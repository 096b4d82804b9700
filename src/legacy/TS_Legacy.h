#pragma once

namespace stavix {

// Registers the readers of the previous generation's record streams and the
// converters the lower areas call when a loader meets such a stream.
void AddLegacyClasses();

}  // namespace stavix
