#pragma once
// The ground-description graphics of a layer, drawn with the signs of the
// sign registry: the layer fill of a rectangle (a layer band of a borehole
// log or well column, the fill of a sample or consistency mark) by the merge
// rule of the layer standard, the mark of a sample, and the two consistency
// marks of a layer beside its column.
//
// Every operation works in world coordinates of the given system and draws
// on the device, or, when an export group is given, adds its shapes to that
// group instead (the device may then be nullptr). The registry and the
// libraries are only read; everything a drawing creates is its own, so
// drawings run in parallel.
#include <cstdint>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "dictionaries/SignParts.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolMarks.h"
#include "graphics/World.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

// ----------------------------------------------------------------------------- layer fill geometry

// One strip of a layer fill: its world rectangle, the draw sign it is
// hatched with (colours already chosen) and the column width the hatch
// shifts its sub signs by.
struct TLayerFillStrip {
  TRect Rect;
  TDrawSign Sign;
  int32_t MaxXWide = 100;
};
struct TLayerFillPlan {
  std::vector<TLayerFillStrip> Strips;
  // Only the left edge is drawn (first-main-percent rule without a share).
  bool LeftEdgeOnly = false;
};

// The strips into which DINFillRect splits OP by the merge rule TRC_GRAF1.
// Strip widths are rounded (halves to even) and never pass OP.Right.
// Without DrawWithCol every strip is white with black signs. Main signs
// whose percentages sum to 0 under dlogst_mainprozent give no strip.
TLayerFillPlan PlanLayerFill(const TRect& OP, const TLayerSign& AnSign, bool DrawWithCol, TLayerSignType TRC_GRAF1,
                             int32_t BreakProz);

// ----------------------------------------------------------------------------- consistency mark geometry

// The special line of consistency types 1-19 and 44.
struct TKonsSpecialLine {
  int32_t SpecialType = 0;
  bool Doppelt = false;
  bool WelleDash = false;
};
// False for a type without special line.
bool KonsSpecialLine(uint8_t DrType, TKonsSpecialLine& Line);
// The blocks of consistency types 20 (3 units every 10) and 21 (15 units
// every 20, with a shorter last block for a remainder below 16) between Y1
// and Y2, Breite wide around X1; empty for any other type.
std::vector<TRect> KonsBlocks(uint8_t DrType, int32_t X1, int32_t Y1, int32_t Y2, int32_t Breite);

// ----------------------------------------------------------------------------- drawing

// Fills the world rectangle OP with the signs of the layer sign AnSign from
// the sign library Descriptor of Reg, split into strips by the merge rule
// TRC_GRAF1 (dlogst_nen: sub signs within BreakProz percent get strips of
// their own). Each strip gets its background (BackColor; with Transparent
// white paints nothing and other colours mix with the page), its edges
// (RandLine left and right, GrenzeLine top and bottom, each only when its
// Style is not 0) and its hatch: a vector hatch, or with BMPFill tiles of
// the sign bitmap clipped to the strip. DrawWithCol off draws every strip
// white with black signs. SignLineWide is the hatch pen width (times the
// print line factor of Render). With ParentClass a child export group named
// BlockName on layer LayerNumb receives every shape. The borehole log calls
// this for each layer band. Errors end the fill silently; what was drawn
// stays.
void DINFillRect(const TSGN_SgnReg& Reg, gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                 const TWO_System& World, uint8_t LayerNumb, const String& BlockName, bool BMPFill, const TRect& OP,
                 const String& Descriptor, const TLayerSign& AnSign, uint8_t SignLineWide, const TSClass_Line& RandLine,
                 const TSClass_Line& GrenzeLine, bool DrawWithCol, bool Transparent, bool AutoScaleSign,
                 TLayerSignType TRC_GRAF1, int32_t BreakProz, const TSL_RenderSettings& Render = TSL_RenderSettings{});

// Draws the mark of a sample (Sample.DrawType 0-21) into the world
// rectangle DestinationRectangle with the line SymbolLine: type 0 is a layer
// fill of the sample's fill sign from library SgnTabDesc (in its own colours
// with UseColors), type 8 symbol Sample.SymbolNr of library SymTabDesc, the
// others frames, lines and shapes. Symbols are drawn as graphic symbols of
// the symbol registry of the process. Errors pass on.
void DrawSample(const TSGN_SgnReg& Reg, gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                const TWO_System& World, uint8_t LayerNumb, bool BMPFill, const TSVO_SamplePic& Sample,
                const TSClass_Line& SymbolLine, const TRect& DestinationRectangle, const String& SgnTabDesc,
                const String& SymTabDesc, bool UseColors, const TSL_RenderSettings& Render = TSL_RenderSettings{});

// Draws the two consistency marks of TheKons beside a column: mark i at
// X1 + i x Abstand for the special lines, blocks and brush bars from Y1 to
// Y2, Breite wide, in LineType; symbols of TheSymTable (type 42) and layer
// fills of TheSgnTable (type 43) beside X1. Type 0 and unknown types draw
// nothing. Errors pass on.
void DrawKons(const TSGN_SgnReg& Reg, gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
              const TWO_System& World, uint8_t LayerNumb, const String& BlockName, bool BMPFill, int32_t X1,
              int32_t Y1, int32_t Y2, int32_t Breite, int32_t Abstand, const TConsistencyRefs& TheKons,
              const String& TheSymTable, const String& TheSgnTable, const TSClass_Line& LineType,
              const TSL_RenderSettings& Render = TSL_RenderSettings{});

// Registers DrawSample and DrawKons with the sign registry of the process as
// the mark drawings of the built-in symbol sets; RegisterSignRegistryServices
// does this.
void RegisterLayerFillServices();

}  // namespace stavix
