#pragma once
// The layout types: output destinations and the options of one drawing
// pass, the element kinds stored in every element's placement block, the
// records an editor passes around, and the layout drawing settings.
#include <cstdint>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"

namespace stavix {

class TS_Stavix;

// Output destination of a drawing pass (SLDT_HTML: the portal page image).
enum TSL_DestType : uint8_t { SLDT_Screen, SLDT_Printer, SLDT_DXF, SLDT_HTML };
using TSL_DestTypes = uint8_t;  // bit n = destination n
constexpr TSL_DestTypes DestTypeBit(TSL_DestType d) { return TSL_DestTypes(1u << d); }

enum TSL_DrawFillOption : uint8_t { SLDT_BackFill, SLDT_OutLine, SLDT_ForceClosePoly, SLDT_ForceOpenPoly };
using TSL_DrawFillOptions = uint8_t;  // bit n = option n
constexpr TSL_DrawFillOptions DrawFillOption(TSL_DrawFillOption o) { return TSL_DrawFillOptions(1u << o); }

// Erasing or drawing the drag outline.
enum TSL_FaxMode : uint8_t { fm_erase, fm_draw };

// The options of one drawing pass.
struct TSL_DrawOptions {
  TSL_DestType OutDest = SLDT_Screen;
  bool NoDataScreen = true;
  bool NoDataOther = false;
  bool DrawGroup = true;
  bool DrawEmptyFrames = true;
  uint8_t ActLayer = 0;
  int32_t OnlyLayer = -1;  // -1: all layers
  bool OnlyPolys = false;
  bool UsePrj = true;
  bool PolyKnoten = false;
  bool DrawOnlySelected = false;
  bool DrawAsFaks = false;
  TRect ClipRect;  // page units; an empty rectangle intersects nothing
};

// What a right click on an element hit.
struct TSL_RightInfo {
  int32_t RightIParam = 0;
  String RightDParam;
  TRect RightRect;
  TS_Stavix* RightElement = nullptr;
};

// A problem and its solution: message identifiers and texts.
struct TSL_ProblemInfo {
  uint16_t TheProblem = 0;
  uint16_t TheLoesung = 0;
  String TheProblemStr;
  String TheLoesungStr;

  // Sets both message identifiers and their texts; a solution of 0 has no text.
  void Set(uint16_t problem, uint16_t solution);
};

struct TSL_PageParams {
  uint8_t PageFormat = 0;
  uint8_t PageOrient = 0;
  int32_t PageFX = 0;
  int32_t PageFY = 0;
};

struct TSL_PositionAlignEdges {
  TRect Edges;
  bool EdgeLeft = false;
  bool EdgeTop = false;
  bool EdgeRight = false;
  bool EdgeBottom = false;
};

enum TSL_ObjPType : uint8_t { PPT_Curs, PPT_Line, PPT_Rect, PPT_Circ };

// The position point of the object being edited: page units, real-world
// units, and its rectangle before and after a move.
struct TSL_ObjPKoord {
  TSL_ObjPType ObjPointType = PPT_Curs;
  int32_t ObjPointX1 = 0, ObjPointY1 = 0, ObjPointX2 = 0, ObjPointY2 = 0;
  double ObjPointWX1 = 0, ObjPointWY1 = 0, ObjPointWX2 = 0, ObjPointWY2 = 0;
  uint8_t ObjFixed = 0;
  uint8_t ChangeStatus = 0;
  int32_t OldNewPointX1 = 0, OldNewPointY1 = 0, OldNewPointX2 = 0, OldNewPointY2 = 0;
  int32_t NewPointX1 = 0, NewPointY1 = 0, NewPointX2 = 0, NewPointY2 = 0;
};

// The element kind, stored as the property Ident of every element's
// placement block; the values are part of the layout file format.
enum TSL_OType : uint16_t {
  SLOT_Null = 0,
  SLOT_ZoomIn = 1,
  SLOT_ZoomOut = 2,
  SLOT_EBasis = 3,
  SLOT_EBaseRectangle = 4,
  SLOT_ERectangle = 5,
  SLOT_EBaseEllipse = 6,
  SLOT_EEllipse = 7,
  SLOT_ECircle = 8,
  SLOT_EText = 9,
  SLOT_ELine = 10,
  SLOT_EPolyLine = 11,
  SLOT_PolyEdit = 12,
  SLOT_EPicture = 13,
  SLOT_EDinCol = 14,
  SLOT_EAusbau = 15,
  SLOT_EMSkala = 16,
  SLOT_EGrundW = 17,
  SLOT_EProben = 18,
  SLOT_ESCText = 19,
  SLOT_EGroup = 20,
  SLOT_Rectangle = 21,
  SLOT_Ellipse = 22,
  SLOT_Circle = 23,
  SLOT_Text = 24,
  SLOT_Line = 25,
  SLOT_PolyLine = 26,
  SLOT_Picture = 27,
  SLOT_SObjectFrame = 28,
  SLOT_DinCol = 29,
  SLOT_Ausbau = 30,
  SLOT_MSkala = 31,
  SLOT_GrundW = 32,
  SLOT_Proben = 33,
  SLOT_SCText = 34,
  SLOT_ESondi = 35,
  SLOT_Sondi = 36,
  SLOT_ESymbol = 37,
  SLOT_Symbol = 38,
  SLOT_ESonder = 39,
  SLOT_Sonder = 40,
  SLOT_EVarPict = 41,
  SLOT_VarPict = 42,
  SLOT_ESSL = 43,
  SLOT_SSL = 44,
  SLOT_ELTable = 45,
  SLOT_LTable = 46,
  SLOT_PAN = 47,
  SLOT_MObjectFrame = 48,
  SLOT_SectionTool = 49,
  SLOT_Legend = 50,
  SLOT_PenTool = 51,
  SLOT_SitePlan = 52,
  SLOT_SectionObjectInfo = 53
};

// The kind of change a member reports to its group.
enum TSL_PUType : uint8_t { SLPU_Delete, SLPU_Text, SLPU_Move, SLPU_Master, SLPU_NoMaster };

// Layout drawing settings fixed for the whole program.
constexpr uint32_t SelectionColorDefault = 0xC0C0C0;
constexpr uint32_t SelectionColorFixed = 0x50A7FF;  // shown instead of the default for a fixed element
constexpr uint32_t SelectionColorAlternate = 0xFF6060;  // also the pen of alignment guides
constexpr uint32_t SelectionColorAlternateFixed = 0xFF0000;
constexpr int32_t SelectionHandleSize = 3;  // half size of selection handles in device pixels
constexpr int32_t SnapDistance = 20;        // page units within which a point snaps to a corner
// Destinations on which fill signs are drawn as vector hatches (bitmap tiling elsewhere).
constexpr TSL_DestTypes VectorFillDestinations = DestTypeBit(SLDT_Printer) | DestTypeBit(SLDT_HTML);
constexpr bool ClipBitmapFills = true;  // bitmap fills are clipped to the element's contour

// The settings of one drawing: every drawing pass carries its own, so that
// passes drawing at the same time never see each other's values.
struct TSL_RenderSettings {
  // White colour brushes are drawn as hollow brushes.
  bool WhiteToHollow = false;
  // Signs may be scaled with the output (never for DXF).
  bool AutoScaleSigns = true;
  // Multiplier of hatch scales and pen widths; a print sets it for its own drawing.
  int32_t PrintLineFactor = 1;
  // A non-transparent text gets its background painted by the element as a
  // rectangle and is written in transparent mode; off: written in opaque
  // mode with the font's background colour.
  bool OpaqueRectMode = true;
};

namespace SL_TC {

// The options of a drawing pass on the screen with the given active layer.
void InitDrawOptions(uint8_t actLayer, TSL_DrawOptions& options);
// Whether an element without data is drawn as a placeholder.
bool ShowNoData(const TSL_DrawOptions& options);

}  // namespace SL_TC
}  // namespace stavix
