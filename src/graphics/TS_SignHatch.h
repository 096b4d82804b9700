#pragma once
// The sign hatch fill: paints a region with a draw sign of a sign library
// (up to four main signs sharing each pattern tile by fixed placement rules,
// one sub sign and up to four additional signs). The region's bounding box is
// tiled from its top-left corner; every tile that meets the region gets the
// signs' outline command lists in a first pass and their fill command lists
// in a second. Tiles wholly inside the region draw every command; tiles on
// its edge leave out placed signs and shapes that are not wholly inside and
// clip straight lines to the region.
//
// Fills run in parallel: a fill reads the library only and creates and frees
// its own pens, brushes and tile world systems.
#include <cstdint>

#include "dictionaries/SignParts.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_SignLib.h"
#include "graphics/World.h"

namespace stavix {

// Where a fill sends its shapes and how. The region's coordinates are world
// coordinates divided by SHFactor (1 or more). With ParentIO the shapes go
// into that export group instead of DrawDC (which may then be nullptr).
// MaxXWide is the width of the filled column in world units (100 when the
// caller has no column).
struct THatchFillParams {
  gfx::DeviceContext* DrawDC = nullptr;
  const TWO_System* World = nullptr;
  const TGraphicRegion* FiRgn = nullptr;
  bool WhiteToHollow = false;
  bool AutoScaleSign = false;
  int32_t PenWidth = 0;
  int32_t SHFactor = 1;
  int32_t MaxXWide = 100;
  IGrfExpGroup* ParentIO = nullptr;
};

// The region of a rectangle (left, top, right, bottom; right and bottom
// exclusive, as for device boxes).
TGraphicRegion HatchRectRegion(const TRect& r);

// The fill with the signs of one library. Any error ends the fill silently:
// shapes already drawn stay and the device's pen and brush are restored.
void FillWithHatch(const TSClass_SignLib& Lib, const THatchFillParams& Params, const TDrawSign& TheDrawSign);
// The fill with the library Descriptor of the registry; nothing when that
// library is not loaded.
void FillWithHatch(const TSGN_SgnReg& Reg, StringView Descriptor, const THatchFillParams& Params,
                   const TDrawSign& TheDrawSign);

// One pattern tile of the draw sign rendered into a bitmap of ConWS(tile
// width) by ConWS(tile height) pixels of World (at least 1 each), painted in
// the background colour and hatched when the library is loaded. A library
// that is not loaded gives a plain tile of 100 by 100 world units. Any
// failure gives an empty bitmap (0 by 0).
gfx::TBitmap CreateSignBitmap(const TSGN_SgnReg& Reg, const TWO_System& World, StringView Descriptor,
                              const TDrawSign& TheS, bool WhiteToHollow, bool AutoScaleSign, int32_t MaxXWide,
                              int32_t& WMRastH, int32_t& WMRastV);

// The signs of a code-edit preview. SignTab and Transparent are kept for
// the callers; the preview takes the library it is given and is opaque.
struct TCodeEditSign {
  String SignTab;
  int32_t SignNr1 = 0;
  int32_t SignNr2 = 0;
  uint32_t PenCol = 0;
  uint32_t BackCol = 0xFFFFFF;
  bool Transparent = false;
};

// A preview of a code-edit sign: DestRect shrunk by 8 on every side is
// painted in BackCol (with the current pen) and hatched as Wide world units
// across.
void ShowCodeEditSign(const TSGN_SgnReg& Reg, gfx::DeviceContext& DrawDC, const TRect& DestRect, int32_t Wide,
                      StringView Descriptor, const TCodeEditSign& FillS);

// Registers the fill with the element base (IElementSignFills) and with the
// sign previews (FillRect); RegisterSignRegistryServices does this.
void RegisterSignHatchServices();
void UnregisterSignHatchServices();

}  // namespace stavix
