// The demo's publication and AGS export definition in the configuration
// folder: CONFIG/Demo.SPC, the publication "Demo" for object queries whose
// one SQL step (for every database system) copies the project's location
// numbers and short names into the table PUBLISHED_<project id>, and
// CONFIG/AGSExport.AED, a layout list whose report "AGSExport" names one
// layout marked AGSEXPORT=GEOL (the GEOL and DETL groups of the objects).
#pragma once

#include "core/TS_String.h"

namespace stavix {

inline constexpr const char16_t* kDemoPublicationName = u"Demo";
inline constexpr const char16_t* kDemoPublicationSQL =
    u"CREATE TABLE PUBLISHED_$PRJID$ AS SELECT LOCID, SHORTNAME FROM STAVIX_LOC_LOCREG WHERE PRJ_ID='$PRJID$'";

void WriteDemoPublications(const String& configFolder);

}  // namespace stavix
