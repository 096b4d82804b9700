#pragma once
// The life cycle of a cross-section (work mode, finishing, break-off,
// deletion, scene ids) and its overview map: the geometry of zooming and
// scrolling that the editor's paint box uses.
#include <cstdint>

#include "core/Ext_math.h"

namespace stavix {

class TSClass_Graphic;
class TSClass_GraphicElementar;

// The tools of the overview map.
enum TSectionMapToolType : uint8_t { Zeiger = 0, ZoomIn = 1, ZoomOut = 2, Pan = 3, DrawLine = 4, DrawPrj = 5 };

// A scroll bar of the overview map: its position within 0 .. Max.
struct TSectionMapScrollBar {
  int32_t Position = 0;
  int32_t Max = 0;
};

// The zoom factor after a step with the tool: ZoomIn doubles it up to 128,
// any other tool halves it (toward zero), at least 1.
int32_t SectionMapZoomFactor(int32_t Factor, TSectionMapToolType Tool);
// Zooms by the tool and moves the scroll bars so that the point under the
// mouse stays in place.
void SectionMapZoom(int32_t& Factor, TSectionMapToolType Tool, TPoint Mouse, TSectionMapScrollBar& Vertical,
                    TSectionMapScrollBar& Horizontal);
// The map point of a client point: the client point plus the scroll
// positions less the 20-pixel border.
TPoint SectionClientMousePosToMap(TPoint Client, int32_t ScrollX, int32_t ScrollY);
// The tolerance between a frame's page y and its elevation (in the units of
// the projection check) for a vertical scale ScaleY.
int32_t SectionProjectionTolerance(double ScaleY);

// Registers the section's side of the document's legend break-off.
void AddSectionWorkModeServices();

}  // namespace stavix
