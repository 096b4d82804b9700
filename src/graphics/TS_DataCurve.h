#pragma once
// Measurement curves drawn from in-memory point tables: the curve with the
// area between a base line and the curve filled, the area under the curve
// in one coloured band per point, and the area between two curves of one
// table. The curves are clipped to the value range of an axis and drawn as
// temporary polyline elements through the element base's sign-and-outline
// output, so the same code draws on a device and into an export group.
//
// A point table holds one record per point in drawing order, read as
// integers by field index (see the constants below). The clip rectangle
// bounds the values: Left and Right the x values, Top and Bottom the y
// values accepted for crossing points; Left is also the base line of the
// filled areas. Depth curves draw value across and depth down; charts turn
// each polygon by a quarter (SwitchXY about Left).
#include <cstdint>

#include "core/Ext_math.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/SL_TC.h"
#include "graphics/World.h"

namespace stavix {

class IGrfExpGroup;
class TSClass_SignOutLine;
class TSClass_Table;

// Fields of a point table.
constexpr int kCurveFieldX = 0;      // the value coordinate (world units)
constexpr int kCurveFieldY = 1;      // the depth or time coordinate
constexpr int kCurveFieldX2 = 2;     // the second curve of a linked fill
constexpr int kCurveFieldPen = 4;    // 1 or 2: the point is a gap
constexpr int kCurveFieldColor = 7;  // the colour of a band

// Flags of DrawCurveFromTable: bits 0 to 6 from CurveDrawFlags, bit 7 set by the caller.
constexpr uint8_t kCurveMirrorX = 0x01;
constexpr uint8_t kCurveMirrorY = 0x02;
constexpr uint8_t kCurveOutlineBase = 0x04;
constexpr uint8_t kCurveTurnAxes = 0x08;
constexpr uint8_t kCurveCloseAtGap = 0x10;
constexpr uint8_t kCurveNoFillLegend = 0x20;
constexpr uint8_t kCurveNoFillLinked = 0x40;
// Logarithmic value scale of the outline: the table's last record carries
// the scale's maximum in field 1 and is taken out of the table.
constexpr uint8_t kCurveLogScale = 0x80;

uint8_t CurveDrawFlags(bool MirrorX, bool MirrorY, bool OutlineBase, bool TurnAxes, bool CloseAtGap,
                       bool NoFillLegend, bool NoFillLinked);

// The curve of fields 0 and 1: filled areas in the fill sign of SignOutLine
// (unless bit 5 or 6 is set or the sign is empty) and outline pieces in its
// outline (unless the outline's style is 0). Nothing for fewer than two records.
void DrawCurveFromTable(const TWO_System& World, gfx::DeviceContext* DC, IGrfExpGroup* ExportGroup,
                        TSL_DrawOptions& DrawOpt, uint8_t Layer, const TRect& ClipRect, TSClass_Table& Table,
                        const TSClass_SignOutLine& SignOutLine, uint8_t Flags, const TSL_RenderSettings& Render);

// The area under the curve as one solid polygon per point (Pairs: per pair
// of records 1-2, 3-4, ...), each in the colour of its record.
void DrawCurveColorBands(const TWO_System& World, gfx::DeviceContext* DC, IGrfExpGroup* ExportGroup,
                         TSL_DrawOptions& DrawOpt, bool Reverse, bool Swap, bool Pairs, uint8_t Layer,
                         const TRect& ClipRect, const TSClass_Table& Table, const TSL_RenderSettings& Render);

// The area between the curves of fields 0 and 2, one polygon per run of
// records between gaps. Nothing for fewer than two records, with NoFill or
// an empty fill sign.
void DrawCurveLinkedFill(const TWO_System& World, gfx::DeviceContext* DC, IGrfExpGroup* ExportGroup,
                         TSL_DrawOptions& DrawOpt, bool Reverse, bool Swap, bool NoFill, uint8_t Layer,
                         const TRect& ClipRect, const TSClass_Table& Table, const TSClass_SignOutLine& SignOutLine,
                         const TSL_RenderSettings& Render);

}  // namespace stavix
