#include "legacy/TS_Legacy.h"

#include "legacy/LEG_GraphicConversion.h"
#include "legacy/LEG_DataConversion.h"
#include "legacy/LEG_SystemFiles.h"
#include "legacy/SL3_SClasses.h"
#include "legacy/TS_GraphicIO.h"

namespace stavix {

void AddLegacyClasses() {
  // One registration per unit of the area.
  // The record families' stream type ids (registered at start-up after the class tables).
  SL3_SClasses::AddLegacyStreamRegistrations();
  AddLegacyGraphicClasses();
  AddLegacySystemFileConverters();
  AddLegacyDataConverters();
  AddGraphicIOClasses();
}

}  // namespace stavix
