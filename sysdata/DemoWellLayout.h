// The well layout of the demo: the construction of borehole 1's well drawn
// by a well column in a single-object frame, with the pipe walls in grey.
#pragma once

#include <cstdint>

#include "core/TS_String.h"
#include "graphics/TS_GraphicBasic.h"

namespace stavix {

// The well column (layout units) and its horizontal scale: diameters drawn
// twice their size (Scale 5), so the borehole of 300 mm is 600 units wide.
inline constexpr TElementRectangle kDemoWellRectangle{300, 300, 1500, 2400};
inline constexpr uint16_t kDemoWellHorScale = 5;
// The text of the borehole section: its diameter and unit ("Borehole
// diameter 300 mm"), the unit only with a diameter.
inline constexpr const char16_t* kDemoWellBoreholeText = u"Borehole diameter $BLWIDE[ mm]$";

// Writes the layout "Well" to fileName.
void WriteWellLayout(const String& fileName);

}  // namespace stavix
