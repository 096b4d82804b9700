#pragma once
// The sign-outline pair: the fill sign and the outline of a filled shape.
// Element backgrounds, legend boxes, chart areas, log columns and symbols
// draw through one. It selects the matching pen and brush into a device
// context and draws rectangles, triangles, ellipses, circles, polygons,
// pies, arrow heads and the groundwater signs of borehole logs, either on a
// device or, when an export group is given, into that group (a fill becomes
// a hatch entity, the outline a line entity).
//
// Operations named Make draw with the pen and brush already selected on the
// device, or export. Operations named Draw select the pair's pen and brush
// first (device only) and put the previous ones back afterwards, also when
// drawing fails. Coordinates are world units; layer is the export layer.
//
// The pen and brush selection keeps the device's previous objects and
// colours in run-time fields: one pair serves one selection at a time (a
// pair belongs to one request's copy of a layout).
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/World.h"

namespace stavix {

class TSClass_PolyPoints;

class TSClass_SignOutLine : public TS_Stavix, public IElementSignOutline {
  STAVIX_CLASS(TSClass_SignOutLine, TS_Stavix)
 public:
  void InitProperties() override;
  // Named after the nearest owner that names it (background, curve, fill, frame, ...).
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  uint16_t GetClassChangeMsg() const override { return 201; }

  TSClass_GraphicSign* Sign() const { return GetChild<TSClass_GraphicSign>(1); }
  TSClass_Line* OutLine() const { return GetChild<TSClass_Line>(2); }

  // ---- setting the fill
  // A brush sign of palette entry brushType (intensity 1) in aColor on white, user defined.
  void SetBrushSign(uint16_t brushType, uint32_t aColor);
  // A solid area and its outline in one colour.
  void SetSolidSingleColor(uint32_t aColor);
  // Main sign 1 gets index 1 and the colours become transparent.
  void PrepareSymbolSignOutLine();
  // Pasting a whole sign outline into one that belongs to a graphic symbol
  // copies the outline, and the fill only when the pasted one is a brush
  // sign (symbols take only brush fills); otherwise the pair takes the
  // pasted object's content. An object of another class is left alone, and
  // so is every option other than pasting over the object.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;

  // ---- device selection
  // Selects the outline's pen and the fill's brush (a solid brush of the
  // background colour for a vector sign, the palette's style brush for a
  // brush sign, which also sets the device's background and text colours).
  void SelectPenAndBrush(gfx::DeviceContext& dc, const TWO_System& world);
  // Puts back what SelectPenAndBrush replaced; nothing when nothing is selected.
  void ReleasePenAndBrush(gfx::DeviceContext& dc);

  // ---- shapes
  void MakeRectangle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1,
                     double y1, double x2, double y2, bool forceFill);
  void DrawRectangle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1,
                     double y1, double x2, double y2, bool forceFill);
  void DrawRectangle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                     const TRect& r, bool forceFill);
  void DrawRectangle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                     const TPoint& p1, const TPoint& p2, bool forceFill);
  // A triangle with its tip at (x1, y1), half width x2, height y2 and orientation orient.
  void MakeDreieck(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1,
                   double y1, double x2, double y2, int32_t orient, bool forceFill);
  void DrawDreieck(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1,
                   double y1, double x2, double y2, int32_t orient, bool forceFill);
  void MakeHalfDreieck(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                       double x1, double y1, double x2, double y2, bool forceFill);
  // Exports only the outline (forceFill is not used).
  void MakeEllipse(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1,
                   double y1, double x2, double y2, bool forceFill);
  void MakeEllipse(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                   const TPoint& p1, const TPoint& p2, bool forceFill);
  void MakeCircle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x,
                  double y, double r, bool forceFill);
  void DrawCircle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x,
                  double y, double r, bool forceFill);
  // A polygon when forceFill, else an open polyline.
  void MakePoly(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                const TSClass_PolyPoints& polyPoints, bool forceFill);
  void DrawPoly(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                const TSClass_PolyPoints& polyPoints, bool forceFill);
  // Pies are drawn on devices only.
  void MakePie(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1,
               double y1, double x2, double y2, double x3, double y3, double x4, double y4);
  void DrawPie(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1,
               double y1, double x2, double y2, double x3, double y3, double x4, double y4);

  // An arrow head as a three-point tag line of the outline, its tip at
  // (wohinX, wohinY) (moved down by its length when unten), pointing down when toDown.
  void DrawPfeil(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                 int32_t drawTRC, double wohinY, double wohinX, bool toDown, bool unten);
  // The groundwater sign of kind gwType (0-7, 10-18) at the water level
  // point (sx, sy) in symbol set drawTRC (2 and 4 are variants, every other
  // set the standard one); legendSymbol draws the legend variant.
  void DrawGW(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, int32_t drawTRC,
              int32_t gwType, double sx, double sy, bool legendSymbol);

  // ---- the fill of the element base
  TElementSignKind SignType() const override;
  int32_t MainSignIndex() const override;
  String SignTab() const override;
  void SetSignTab(const String& descriptor) override;
  gfx::TColor BackColor() const override;
  gfx::TColor SignColor() const override;
  bool Transparent() const override;
  int32_t PenWidth() const override;
  bool HasSolidHatch() const override;
  bool HasVectorSign() const override;
  uint8_t OutlineStyle() const override;
  gfx::Pen CreateOutlinePen(const TWO_System& World) const override;

 private:
  bool IsBrushSign() const;
  // The label of groundwater kinds 7, 13 and 14: text t at (x, y).
  void DrawGWLabel(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                   const String& t, double x, double y);

  // Run-time fields of a selection.
  bool FSelected = false;
  bool FSelectedBrushSign = false;
  gfx::Pen FOldPen;
  gfx::Brush FOldBrush;
  gfx::TColor FOldBkColor = 0;
  gfx::TColor FOldTextColor = 0;
};

// Registers the class of the sign-outline pair with the classes it holds.
void AddSignOutLineClasses();

}  // namespace stavix
