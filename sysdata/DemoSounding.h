// The cone penetration test of the demo: the data sequence "CPT 1" of
// borehole 1, its cone resistance over depth, and the layout "Sounding"
// that draws it beside its value axis.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/StavixTypes.h"
#include "graphics/TS_GraphicBasic.h"

namespace stavix {

class TSClass_StavixObject;

// The register and value tables of the borehole's data sequences.
inline constexpr const char16_t* kDemoSoundingRegister = u"BHSNDREG";
inline constexpr const char16_t* kDemoSoundingValues = u"BHSNDVAL";
// The sequence and how the layout names it.
inline constexpr const char16_t* kDemoSoundingName = u"CPT 1";
inline constexpr const char16_t* kDemoSoundingParameter = u">DS:CPT 1";
// The sounding layout's title (the name of the borehole's first sequence, or
// that it has none) and the caption of its value axis.
inline constexpr const char16_t* kDemoSoundingTitle =
    u"Borehole $SHORTNAME$: {$BHSNDREG(1).SNDNAME$|no cone penetration test}";
inline constexpr const char16_t* kDemoSoundingCaption = u"Cone resistance qc [MPa]";
// The sounding's element (layout units) and its value axis: cone resistance
// 0 to 30 MPa, a label every 5 MPa.
inline constexpr TElementRectangle kDemoSoundingRectangle{400, 300, 1200, 2400};
inline constexpr double kDemoSoundingFrom = 0;
inline constexpr double kDemoSoundingTo = 30;
inline constexpr double kDemoSoundingStep = 5;
inline constexpr int32_t kDemoSoundingAxisLength = 1200;

// The cone resistance (MPa) at the depth (m) of the demo sounding: fill,
// medium dense sand, soft clay, dense sand, with a small regular scatter.
inline double DemoConeResistance(double depth) {
  double base = 0;
  if (depth < 1.2)
    base = 1.5 + depth;  // made ground
  else if (depth < 4.0)
    base = 6 + 2.5 * (depth - 1.2);  // sand, denser with depth
  else if (depth < 5.5)
    base = 1.2 + 0.2 * (depth - 4.0);  // soft clay
  else
    base = 14 + 3 * (depth - 5.5);  // dense sand
  return base * (1 + 0.08 * std::sin(depth * 7.3));
}

// Adds the sequence "CPT 1" to the object: a record every 0.1 m from 0 to 8 m,
// merged into the value table and its register record marked for writing.
void AddDemoSounding(TSClass_StavixObject& object);

}  // namespace stavix
