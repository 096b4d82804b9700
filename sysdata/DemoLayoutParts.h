// The parts every demo layout is made of: the empty page, an element placed
// on the frame layer, and the borehole frame of the log-like layouts.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"
#include "core/TS_String.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

class TSClass_SObjectFrame;

// A portrait A4 layout with its first layer and a second one.
StavixPtr<TSClass_Graphic> NewDemoLayout();

// Appends an element of class T of that kind and name to a collection, on
// layer 1 in rectangle r.
template <class T>
T* AddDemoElement(TSClass_GraphicObjects& to, uint16_t kind, const String& name, const TElementRectangle& r) {
  auto* e = static_cast<T*>(to.AddClassToCollection(T::StaticClassInfo()));
  e->Basic()->SetIdent(kind);
  e->Basic()->SetElementName(name);
  e->Basic()->SetLayer(1);
  e->Basic()->SetElementRectangle(r);
  return e;
}

// The colour of the portal's link texts (0x00BBGGRR).
inline constexpr int32_t kDemoLinkBlue = 0xC00000;

// The portal's way back: the text "Back to the start page" in the page's top
// margin, blue and underlined like the links of the start page, linking to
// its layout "Start". It is shown as text over the portal page (not drawn
// into its image) on the layer "Portal", which is not printed, so images,
// PDF files and print files of the layout do not show it. Enables the
// layout's portal functions.
inline constexpr const char16_t* kDemoStartPageLinkText = u"Back to the start page";
inline constexpr TElementRectangle kDemoStartPageLinkRectangle{150, 20, 900, 70};
void AddDemoStartPageLink(TSClass_Graphic& layout);

// The single-object frame "Borehole" over the page with the fixed log scale
// from the top of the first layer. layoutKind names the layout in the error
// raised when the frame has no scale parameters.
TSClass_SObjectFrame* AddDemoBoreholeFrame(TSClass_Graphic& layout, const String& layoutKind);

}  // namespace stavix
