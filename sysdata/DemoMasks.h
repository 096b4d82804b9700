// The input masks of the demo: the general-data mask of the borehole (an
// edit field with its label for each field of BHHEAD) and the input-mask
// registration MSKREG.SYS naming it, both written into the system library.
#pragma once

#include "core/TS_String.h"

namespace stavix {

class TSClass_ObjectTypeDefinitions;

// The descriptor of the borehole's general-data mask (file "BHGENERAL.SBM").
inline constexpr const char16_t* kDemoBoreholeMask = u"BHGENERAL";

void WriteDemoInputMasks(const String& syslib, const TSClass_ObjectTypeDefinitions& objectTypes);

}  // namespace stavix
