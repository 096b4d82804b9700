#include "legacy/TS_Legacy.h"

namespace stavix {

void AddLegacyClasses() {
  // One registration per unit of the area.
}

}  // namespace stavix
