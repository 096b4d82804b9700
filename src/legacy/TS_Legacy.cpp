#include "legacy/TS_Legacy.h"

#include "legacy/LEG_GraphicConversion.h"

namespace stavix {

void AddLegacyClasses() {
  // One registration per unit of the area.
  AddLegacyGraphicClasses();
}

}  // namespace stavix
