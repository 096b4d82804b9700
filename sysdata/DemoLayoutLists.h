// The layout lists of the demo: web/Demo.sll with copies of the layouts
// "Log" and "Profile" and the report "Logs" over both, and the same list
// converted into the reference list web/DemoRefs.slc (its layouts written
// into web/DemoRefs/).
#pragma once

#include "core/TS_String.h"

namespace stavix {

// The layouts Log.slo and Profile.slo must be in the web folder already.
void WriteDemoLayoutLists(const String& webFolder);

}  // namespace stavix
