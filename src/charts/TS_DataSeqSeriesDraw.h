#pragma once
// Drawing the series of one data-sequence column on one page. The pictures
// of each location object are cut to the page's depth range (with boundary
// points interpolated from the pictures just outside it), turned into a
// point table of layout coordinates and drawn as a curve (filled, coloured
// by a colour legend or banded against a linked curve), as bars (steps), as
// a table of values or as symbols with links and difference values. While
// the points are collected the single values of the mini table and the
// marks of peak values beyond the right edge of the graph are written.
//
// The element fills a drawing context per column and calls
// DrawDataSeqSeries; the plain steps (value to x, the page walk, the point
// records, the texts) are exposed for their own use and tests.
#include <cstdint>
#include <vector>

#include "charts/TS_DataSeq.h"
#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "graphics/SL_TC.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

class IGrfExpGroup;
class TSClass_GraphicElementar;
class TSClass_Table;
class TWO_System;
namespace gfx {
class DeviceContext;
}

// ------------------------------------------------------------------ point table

// Fields of the point table of a series drawing.
constexpr int kDataSeqFieldX = 0;      // x of the value
constexpr int kDataSeqFieldY = 1;      // y of the depth
constexpr int kDataSeqFieldX2 = 2;     // x of the second (linked) value, 0 without
constexpr int kDataSeqFieldDiff = 3;   // second value - value (symbols with a link)
constexpr int kDataSeqFieldPen = 4;    // 1: the line is interrupted here (no value)
constexpr int kDataSeqFieldLink = 5;   // 1: the point is linked to its second value
constexpr int kDataSeqFieldText = 6;   // the picture's text
constexpr int kDataSeqFieldColor = 7;  // the picture's colour
constexpr int kDataSeqFieldAngle = 8;  // the picture's angle value

// One record of the point table.
struct TDataSeqGraphPoint {
  int32_t X = 0, Y = 0, X2 = 0;
  double Diff = 0;
  int32_t Pen = 0;
  int32_t Link = 0;
  String Text;
  uint32_t Color = 0;
  double Angle = 0;
};
using TDataSeqGraphPoints = std::vector<TDataSeqGraphPoint>;

// The point table as a table of the model (fields 0 to 8), as the curve
// routines of the graphics area read it.
StavixPtr<TSClass_Table> DataSeqGraphPointsTable(const TDataSeqGraphPoints& Points);

// ------------------------------------------------------------------ coordinates

// Value to x on one column: From is the start of the value range, S the
// value units per layout unit (a decade fraction on a logarithmic axis).
struct TDataSeqValueScale {
  double From = 0;
  double S = 1;
  bool LogScale = false;
  double LogMulti = 1;
  int32_t Left = 0;
  // A present value 0 is drawn as -0.1: the range is not negative and the
  // table shows values but no null values.
  bool ZeroAsMinusTenth = false;

  int32_t ValueToX(double v, bool present) const;
};

// Depth to page y.
int32_t DataSeqDepthToY(double d, double TBeg, double OutScale, int32_t Top);

// ------------------------------------------------------------------ the page walk

// One point of the page: a picture, or a start or end point on the page's
// boundary (Boundary: no texts, no peak marks; NoText: a picture on the
// page's first depth, which marks its peak value but writes no text).
struct TDataSeqPagePoint {
  double Depth = 0;
  double Wert = 0, SecWert = 0;
  bool WertOK = false, SecWertOK = false;
  String Text;
  uint32_t Color = 0;
  double Angle = 0;
  bool Boundary = false;
  bool NoText = false;
};

// The points of a page TBeg..TEnd in drawing order for the draw type
// (curve, bar, table or symbols); Before holds the values above the page
// (TDataSequenceObjectData::GetBeforePageRangeInfo).
std::vector<TDataSeqPagePoint> DataSeqPagePoints(const TSVO_DataSeqPics& Pics, const TSVO_DataSeqRangeInfo& Before,
                                                 TDataSeqDrawType Type, double TBeg, double TEnd);

// Appends the records of one point: bars add the step from the previous
// depth first; symbols without a value add nothing; CurveSymbols adds
// nothing. HasPrev and PrevY carry the previous point.
void DataSeqAddGraphPoint(TDataSeqGraphPoints& Points, TDataSeqDrawType Type, const TDataSeqValueScale& Scale,
                          int32_t Y, const TDataSeqPagePoint& P, bool& HasPrev, int32_t& PrevY);

// The order in which the object data of a series are drawn: only the first
// unless the series shows all objects of a multi-object frame; then every
// object, the first whose INVID matches the selected one (first 10
// characters, case ignored) last. Selected is its position in the order
// (-1 without one).
std::vector<int> DataSeqObjectDrawOrder(const std::vector<String>& INVIDs, bool ShowAll, const String& SelectedID,
                                        int& Selected);

// ------------------------------------------------------------------ texts

struct TDataSeqTextFormat {
  bool UseNullValues = false;
  bool InterpretValues = false;
  bool UseDecimals = false;
  int32_t Decimals = 2;
};

// The text of a table value: the picture's text without a value; nothing
// for a hidden null value; the interpreted special values 0, -88 and -99;
// else the text ("-" read as "<" when interpreting) with the decimals and
// the locale's decimal separator.
String DataSeqTableText(const TDataSeqTextFormat& Format, bool WertOK, double Wert, const String& Text);

// The y of a table text by the vertical alignment (1 below the previous
// row, 2 at the row, else the middle between both), within Top + h .. Bottom.
int32_t DataSeqTableTextY(uint8_t VerticalTextAlign, int32_t Y, int32_t L, int32_t H, bool LineStyled, int32_t Top,
                          int32_t Bottom);

// The y of a peak mark: y, or hp below the last mark when y is closer to it.
int32_t DataSeqPeakMarkY(int32_t Y, bool HasLastMark, int32_t LastMarkY, int32_t Hp);

// ------------------------------------------------------------------ drawing

// Draw-type flags of a column drawing.
constexpr uint8_t kDataSeqDrawCurve = 0x01;
constexpr uint8_t kDataSeqDrawBar = 0x02;
constexpr uint8_t kDataSeqDrawTable = 0x04;
constexpr uint8_t kDataSeqDrawSymbols = 0x08;
constexpr uint8_t kDataSeqDrawAll = 0x0F;

// What the element hands to the series drawing of one column on one page.
struct TDataSeqDrawContext {
  const TWO_System* World = nullptr;
  gfx::DeviceContext* DC = nullptr;
  IGrfExpGroup* ExpGroup = nullptr;  // none outside an export
  TSL_DrawOptions* DrawOpt = nullptr;
  TSL_RenderSettings Render;
  // The element: export blocks, the owner of temporary text elements.
  TSClass_GraphicElementar* Element = nullptr;
  // The definition (value axis, depth axis, series).
  TSClass_DataSeq* Settings = nullptr;
  // The graph rectangle; its top is y0 (the page's depth TBeg).
  TRect DestIRect;
  // The bottom of the element's drawing area (YPos + InnerBottom) and of the
  // element (YPos + YWide).
  int32_t BottomEnd = 0;
  int32_t ElementBottom = 0;
  uint8_t Layer = 0;
  // The page's depth range and depth units per layout unit.
  double TBeg = 0, TEnd = 0, OutScale = 1;
  // LogMulti of the column's axis parameters.
  double UsedLogMulti = 1;
  // Width of the mini table left of the graph (0 without).
  int32_t MiniTabWide = 0;
  // The multi-object frame's selected object (INVID), drawn last and marked.
  String SelectedMFrameObjectID;
};

// The series of a column (Serie, or every series when it is none) in the
// draw types of Flags, each into an export group named after the series.
void DrawDataSeqSeries(TDataSeqDrawContext& Ctx, TSClass_DataSeqSerie* Serie, uint8_t Flags);

// One series in one draw type.
void DrawGraphic(TDataSeqDrawContext& Ctx, TSClass_DataSeqSerie& Serie, TDataSeqDrawType PointDrawType);

// A finished point table.
void DrawFinalCurve(TDataSeqDrawContext& Ctx, TSClass_DataSeqSerie& Serie, TDataSeqDrawType PointDrawType,
                    const TDataSeqGraphPoints& GraphPoints, bool IsCurrentSelected, int32_t StatisticIndex = -1);
void DrawFinalTable(TDataSeqDrawContext& Ctx, TSClass_DataSeqSerie& Serie, const TDataSeqGraphPoints& GraphPoints);
void DrawFinalSymbols(TDataSeqDrawContext& Ctx, TSClass_DataSeqSerie& Serie, const TDataSeqGraphPoints& GraphPoints,
                      bool IsCurrentSelected);

// The position point of the element to its origin: AX := PosPX - BasePX,
// AY := PosPY - BasePY.
void PosPoint2XY(int32_t PosPX, int32_t PosPY, int32_t BasePX, int32_t BasePY, int32_t& AX, int32_t& AY);

}  // namespace stavix
