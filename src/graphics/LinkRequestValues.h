// What the value classes of a portal link's request share: the translation
// of their macro texts, the layout element they are edited under, and their
// registration.
#pragma once

#include <functional>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_GraphicElementar;

// Translates a value text (which may hold text macros) against the object
// and record of the element whose link is built.
using TLinkValueTranslate = std::function<String(const String&)>;

// The nearest layout element above the object (nullptr when there is none):
// the value classes of a link request answer it as their frame-info handler.
TSClass_GraphicElementar* GetParentGraphicElementar(const TS_Stavix& object);

// Adds the value classes of portal link requests to the class registry (once).
void AddLinkRequestValueClasses();

}  // namespace stavix
