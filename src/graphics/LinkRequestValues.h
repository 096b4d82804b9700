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

// The object's GetParentGraphicElementar, typed: the nearest layout element
// above; else the element that shows the nearest section scene above; else
// nullptr. The value classes of a link request answer it as their frame-info
// handler (GetParentFrameInfoHandler, where the element's type is not known).
TSClass_GraphicElementar* ParentGraphicElementar(const TS_Stavix& object);
TS_Stavix* GetParentFrameInfoHandler(const TS_Stavix& object);

// Adds the value classes of portal link requests to the class registry (once).
void AddLinkRequestValueClasses();

}  // namespace stavix
