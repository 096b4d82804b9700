// The demo object query "All boreholes": the locations of the object type
// BOREHOLE (those with a row of the head table BHHEAD), named by the short
// name of their register entry, written into the configuration's query folder.
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

// The file of the demo query in the query folder.
inline constexpr const char16_t* kDemoQueryFileName = u"ALLBOREHOLES.SSQ";

// Writes the demo query into the folder through the query's own writer.
void WriteDemoQuery(const String& queryFolder);

}  // namespace stavix
