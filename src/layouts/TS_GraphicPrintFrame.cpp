// The print frame of a section layout: the automation method that places the
// rectangle "system print frame" over a range of the master section, between
// the lines that mark its top and bottom.
#include <algorithm>
#include <cstdint>

#include "core/ExtIniFile.h"
#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_GraphicSections.h"

namespace stavix {

namespace {

const char16_t kMethodSection[] = u"Method";
const char16_t kFrameName[] = u"system print frame";
const char16_t kFrameTop[] = u"system print frame Top";
const char16_t kFrameBottom[] = u"system print frame Bottom";
constexpr int32_t kFrameColor = 255;   // red
constexpr uint16_t kFrameWidth = 100;  // 1 mm
constexpr int32_t kDefaultFrameResolution = 1000;

// A real number of the method's section; 0 when it is missing or no number.
double MethodReal(const TMemIniFile& Params, const char16_t* Key) {
  double v = 0;
  return TryStrToFloat(Params.ReadString(kMethodSection, Key, String()), v) ? v : 0.0;
}

// Edges are subtracted in 64 bits and saturated here, so a difference beyond the int32_t range
// becomes the nearest limit instead of wrapping.
int32_t Clamped(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Handles the method named ZoomCrossSection and returns the selected frame. It returns nullptr for
// another method name, a document without an object list or a failed insert; the first two leave
// the document untouched.
TSClass_GraphicElementar* COM_OpenGraphicFile(TSClass_Graphic& doc, const TMemIniFile& Params) {
  if (!SameText(Params.ReadString(kMethodSection, u"Name", String()), u"ZoomCrossSection")) return nullptr;
  TSClass_GraphicObjects* objects = doc.GraphicObjects();
  if (!objects) return nullptr;
  if (TSClass_GraphicLayers* layers = doc.GraphicLayers()) layers->LayerNeeded(kFrameName, true, false);

  const int32_t pageW = doc.GetPageSizeX(), pageH = doc.GetPageSizeY();
  IGraphicSectionModels* sections = GraphicSectionModels();
  int32_t left = 0, right = 0;
  // The horizontal range comes from two section points, X1/Y1 and X2/Y2. Each edge falls back on
  // its own when there is no section model or the lookup answers false: left to 0, right to the
  // page width.
  if (!sections || !sections->MasterSectionPaperX(doc, MethodReal(Params, u"X1"), MethodReal(Params, u"Y1"), left))
    left = 0;
  if (!sections || !sections->MasterSectionPaperX(doc, MethodReal(Params, u"X2"), MethodReal(Params, u"Y2"), right))
    right = pageW;
  doc.PrintFrameResolution = Params.ReadInteger(kMethodSection, u"Resolution", kDefaultFrameResolution);

  const TSClass_GraphicElementar* topLine = objects->FindByName(SLOT_Line, kFrameTop);
  const TSClass_GraphicElementar* bottomLine = objects->FindByName(SLOT_Line, kFrameBottom);
  // Without its marker line, an edge falls back to the page: top to 0, bottom to the page height.
  const int32_t top = topLine && topLine->Basic() ? topLine->Basic()->YPos() : 0;
  const int64_t bottom = bottomLine && bottomLine->Basic() ? bottomLine->Basic()->YPos() : pageH;
  // The last two values are extents, not edges: left 2000 and right 12000 give a width of 10000.
  const TElementRectangle range{left, top, Clamped(int64_t(right) - left), Clamped(bottom - top)};

  // A frame from an earlier call is found by its name and only moved, so its colour and line width
  // stay as they are.
  TSClass_GraphicElementar* frame = objects->FindByName(SLOT_Rectangle, kFrameName);
  if (frame && frame->Basic()) {
    frame->Basic()->SetElementRectangle(range);
  } else {
    frame = doc.Insert_DrawRectangle(range);
    if (!frame) return nullptr;
    const TSClass_SignOutLine* so = frame->As<TSClass_DrawRectangle>()->SignOutLine();
    if (TSClass_Line* outline = so ? so->OutLine() : nullptr) {
      outline->SetColor(kFrameColor);
      outline->SetWidthHMM(kFrameWidth);
    }
    // The name is what lets the next call find this rectangle again rather than insert a second
    // one.
    frame->Basic()->SetElementName(kFrameName);
  }
  frame->Basic()->SetSelected(true);
  // The document's selected element is set before the change notification that follows it.
  doc.Q4_SelectedElement = frame;
  doc.Q4_SelectionChangedToOne();
  return frame;
}

}  // namespace stavix
