// The graphic libraries of the demo: the standard sign library with a fill
// sign for each code of the soil dictionary, and the standard symbol library
// with a few point symbols, both read from their text form and written as
// library files of the system library.
#pragma once

#include <cstdint>

#include "core/TS_String.h"
#include "graphics/TS_GraphicBasic.h"

namespace stavix {

// The sign numbers of the soil codes S (sand), G (gravel), U (silt) and T (clay).
inline constexpr uint16_t kDemoSignSand = 101;
inline constexpr uint16_t kDemoSignGravel = 102;
inline constexpr uint16_t kDemoSignSilt = 103;
inline constexpr uint16_t kDemoSignClay = 104;
// The sign of a well's filter screen: rows of slots, so that the screen does
// not read as the gravel pack around it.
inline constexpr uint16_t kDemoSignFilterScreen = 105;
// The rectangle of the layout "Probe" filled with the sand sign (left, top,
// width and height in layout units, tenths of a millimetre on the A4 page).
inline constexpr TElementRectangle kDemoSandRectangle{400, 700, 1300, 600};
// Below it, an ellipse and a circle of the layout "Probe" filled with the sand
// sign: the ellipse by its centre, width and height, the circle by its centre
// and radius (layout units).
inline constexpr TElementRectangle kDemoEllipse{700, 1800, 600, 300};
inline constexpr TElementRectangle kDemoCircle{1400, 1800, 200, 0};
// The log element of the layout "Log" (layout units) and the scale of its
// frame: 1:100, so a metre of depth is 100 units below the top of the element.
// Below it stands the page's legend (DemoLogHead.h).
inline constexpr TElementRectangle kDemoLogRectangle{300, 300, 600, 2100};
inline constexpr uint32_t kDemoLogScale = 100;
// The data sequence of the layout "Profile": beside the log, the pH of the
// samples (W01's first parameter) over a value axis from 6.5 to 7.5 of a
// fixed length; the graph's left edge is the rectangle's left edge.
inline constexpr TElementRectangle kDemoProfileRectangle{1100, 300, 700, 2100};
// The parameter by its long name: the series' caption reads "pH value".
inline constexpr const char16_t* kDemoProfileParameter = u"-}  W01:pH value";
inline constexpr double kDemoProfileFrom = 6.5;
inline constexpr double kDemoProfileTo = 7.5;
inline constexpr int32_t kDemoProfileAxisLength = 600;
// The symbol number of the north arrow.
inline constexpr uint16_t kDemoSymbolNorthArrow = 129;

// The table set of the demo's dictionaries and layer tables.
inline constexpr uint16_t kDemoTableSet = 1;

// Writes STAVDEF.SGN and STAVDEF.SYM into the system library folder (ending
// with a delimiter), and the same libraries under the names of the demo's
// table set.
void WriteDemoGraphicLibraries(const String& syslib);

}  // namespace stavix
