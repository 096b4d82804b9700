#pragma once
// The line style of the graphic system: style (an index into the pen-style
// palette, 0 for no line), colour and width of every outline, grid line, tag
// line and curve. It makes the device pen for a world system and draws
// lines, tag lines, circles, rectangles, arcs and the special lines of
// consistency marks on a device context or into a DXF export group.
//
// Operations named Draw draw nothing (and export nothing) when Style is 0;
// they select their own pen and put the previous one back, also when drawing
// fails. Operations named Make draw with the pen already selected, or export,
// whatever Style is. Coordinates are world coordinates of the given system.
//
// printLineFactor is the line-width factor of the drawing's render settings
// (1 unless a print sets another value); it widens pens of device widths.
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TSymDrawType.h"
#include "graphics/World.h"

namespace stavix {

// The pen styles of the window toolkit, in their order.
enum class TToolkitPenStyle : uint8_t {
  psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate
};

class TSClass_Line : public TS_Stavix {
  STAVIX_CLASS(TSClass_Line, TS_Stavix)
 public:
  void InitProperties() override;
  // The name by the owner the line belongs to (line type, outline, grid lines, ...).
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  uint16_t GetClassChangeMsg() const override { return 201; }

  uint8_t Style() const { return GetPVByte(1); }
  void SetStyle(uint8_t v) { SetPVByte(1, v); }
  int32_t Color() const { return GetPVInt32(2); }
  void SetColor(int32_t v) { SetPVInt32(2, v); }
  // Width in hundredths of a millimetre, scaled with the drawing (true), or in device pixels.
  bool ExtendedPen() const { return GetPVBoolean(3); }
  void SetExtendedPen(bool v) { SetPVBoolean(3, v); }
  uint8_t Width() const { return GetPVByte(4); }
  void SetWidth(uint8_t v) { SetPVByte(4, v); }
  uint16_t WidthHMM() const { return GetPVWord16(5); }
  void SetWidthHMM(uint16_t v) { SetPVWord16(5, v); }
  // Sets Style to 1, 2, 3, 4, 5 and 0 for the first six toolkit styles; the others leave it.
  void SetToolkitPenStyle(TToolkitPenStyle style);
  // The Windows pen style of palette entry Style; 0 when the palette has none.
  uint16_t WinStyle() const;

  // A new device pen for the world system (the caller selects it).
  gfx::Pen CreatePen(const TWO_System& world, int32_t printLineFactor = 1) const;

  // A straight line through World.Line with a pen of its own.
  void DrawDCWorld(gfx::DeviceContext& dc, const TWO_System& world, double x1, double y1, double x2, double y2,
                   int32_t printLineFactor = 1) const;
  // The same with device points drawn as given; the world only scales the pen.
  void DrawDCDevice(gfx::DeviceContext& dc, const TWO_System& world, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t printLineFactor = 1) const;
  void DrawExpWorld(IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1, double y1, double x2,
                    double y2) const;
  // Into the export group when one is given, else onto the device.
  void DrawWorld(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1,
                 double y1, double x2, double y2, int32_t printLineFactor = 1) const;

  // Tag lines: an open path through c points (fewer than 3: 1-2; 3: 1-3;
  // more: 1-4); one connected path on a device, one line per segment exported.
  void DrawDCWorldAnstrich(gfx::DeviceContext& dc, const TWO_System& world, int32_t c, double x1, double y1, double x2,
                           double y2, double x3, double y3, double x4, double y4, int32_t printLineFactor = 1) const;
  void DrawExpWorldAnstrich(IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, int32_t c, double x1,
                            double y1, double x2, double y2, double x3, double y3, double x4, double y4) const;
  void DrawWorldAnstrich(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                         int32_t c, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4, int32_t printLineFactor = 1) const;

  // A circle of world radius r with the selected pen and brush, or exported;
  // with forceFill an exported circle is filled by concentric circles one
  // device pixel apart (a device fills with its brush anyway).
  void MakeCircle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x,
                  double y, double r, bool forceFill) const;
  // Selects the pen (device only) and makes the circle; forceFill is accepted and not used.
  void DrawCircle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x,
                  double y, double r, bool forceFill, int32_t printLineFactor = 1) const;
  // Circle and rectangle on a device, filled with its current brush.
  void DrawCircle(gfx::DeviceContext& dc, const TWO_System& world, double x, double y, double r,
                  int32_t printLineFactor = 1) const;
  void DrawRectangle(gfx::DeviceContext& dc, const TWO_System& world, double x1, double y1, double x2, double y2,
                     int32_t printLineFactor = 1) const;
  void MakeLine(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer, double x1,
                double y1, double x2, double y2) const;
  // SymArc, SymChord or SymPie with the box (x1, y1)-(x2, y2), start (x3,
  // y3) and end (x4, y4); other kinds draw nothing. Only arcs are exported.
  void MakeArcChordPie(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                       TSymDrawType what, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) const;
  void DrawArcChordPie(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                       TSymDrawType what, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, int32_t printLineFactor = 1) const;

  // The special vertical lines of consistency marks between heights y1 and
  // y2 around the vertical x1 (types 1 to 14: straight, dashed, wave,
  // sawtooth, loops, dots, rings and rungs; others draw nothing). par1 is
  // the period, par2 the gap of dashes; doppelt doubles the line;
  // welle2Dash draws the second line of a doubled wave dotted on a device.
  // Errors while drawing are swallowed.
  void DrawWorldSpecial(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world, uint8_t layer,
                        int32_t specialType, int32_t x1, int32_t y1, int32_t y2, int32_t breite, int32_t par1,
                        int32_t par2, bool doppelt, bool welle2Dash, int32_t printLineFactor = 1) const;
};

// Registers the class of the line style.
void AddLineClasses();

// The nearest owner of the object up its parent chain whose class is or
// derives from the class of that name; nullptr when there is none or no
// class of that name is registered.
TS_Stavix* FindOwnerOfClass(const TS_Stavix& object, StringView className);

}  // namespace stavix
