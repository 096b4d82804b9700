// The ground-description table of the demo borehole type: its configuration
// (one standard, two ground types, soil and colour coded through the demo
// dictionaries, a small style-sheet pair) and the layers of the boreholes.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_ObjectTypeDefinitions;
class TSClass_StavixObject;

inline constexpr const char16_t* kDemoGroundDescriptionTable = u"BHGROUND";

// Writes BHGROUND.UGL into the system library and loads it into the
// registry of configurations (created when missing).
void WriteDemoGroundDescriptionConfig(const String& syslib);

// The layers of demo borehole n (1-3) in the object's ground-description
// table: the same depths and codes as its coded layer table.
void FillDemoGroundDescription(TSClass_StavixObject& object, int n);

}  // namespace stavix
