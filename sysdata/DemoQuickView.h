// The quick view of the demo's log layout: each demo borehole has a driller
// of its own, the layout "Log" names the driller and the printed page below
// the log, and a request may change the log's vertical scale.
#pragma once

#include "core/StavixTypes.h"
#include "graphics/TS_GraphicBasic.h"

namespace stavix {

class TSClass_Graphic;
class TSClass_ObjectType;
class TSClass_SObjectFrame;

// The drillers of the demo boreholes 1 to 3.
inline constexpr const char16_t* kDemoDrillers[3] = {u"Alder Drilling", u"Birch Boring", u"Cedar Wells"};
inline String DemoDriller(int n) { return n >= 1 && n <= 3 ? String(kDemoDrillers[n - 1]) : String(); }

// The borehole's variable PRNPAGE: the printed page number (calculated variable 33).
void AddDemoPrintPageVariable(TSClass_ObjectType& borehole);

// The variable text with the driller and the printed page, below the log.
inline constexpr TElementRectangle kDemoDrillerTextRectangle{300, 2720, 1200, 70};

// Adds the driller text to the frame of the log layout, offers the vertical
// scale (447) in the layout's quick-view configuration and lets the log
// continue on further pages (automatic page break).
void AddDemoLogQuickView(TSClass_Graphic& layout, TSClass_SObjectFrame& frame);

}  // namespace stavix
