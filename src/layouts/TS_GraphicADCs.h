#pragma once
// The documents a graphic shows: the document list record lives with the
// elements (graphics/TS_GraphicDocumentList.h); here the document display
// objects are registered for the project store.
#include "graphics/TS_GraphicDocumentList.h"

namespace stavix {

// Registers the display objects of documents for the project store: pictures
// through the graphics area and loaded layouts prepared for drawing.
void RegisterGraphicDocumentDisplay();

}  // namespace stavix
