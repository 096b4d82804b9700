// Run-time elements of the element collection: lines, rectangles, symbols
// and texts appended on top, and the map decorations built from them (scale
// bar, north arrow, site-plan frame with its grid).
#include <algorithm>
#include <cmath>

#include "core/Ext_Str.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SitePlanFrame.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

namespace {

// Text alignments (the point is that corner or edge centre of the text).
constexpr uint16_t kAlignLeftTop = 0;
constexpr uint16_t kAlignRightTop = 2;
constexpr uint16_t kAlignCenterTop = 6;
constexpr uint16_t kAlignLeftBottom = 8;
constexpr uint16_t kAlignRightBottom = 10;
constexpr uint16_t kAlignCenterBottom = 14;
constexpr uint16_t kAngleUpright = 900;  // tenths of a degree
constexpr int32_t kGridTickLength = 20;
// Compared as a double before the line count is cast to int32_t, so a tiny grid step cannot
// overflow the cast. The loops run from 0 to N inclusive, so the largest accepted N of 499 gives
// 500 passes.
constexpr double kGridMaxLines = 500;

}  // namespace

// Adds an element of the given class and places its box through Basic; an element without a Basic
// is returned as created, with no position or layer. Fixed decides about the gsb_Fixed style:
// lines, rectangles and symbols ask for it, the north arrow does not.
TSClass_GraphicElementar* TSClass_GraphicObjects::AppendRuntimeElement(const TS_ClassInfo& cls, int32_t XPos,
                                                                      int32_t YPos, int32_t XWide, int32_t YWide,
                                                                      uint8_t Layer, bool Fixed) {
  auto* e = static_cast<TSClass_GraphicElementar*>(AddClassToCollection(cls));
  if (TSClass_GraphicBasic* b = e->Basic()) {
    b->SetXPos(XPos);
    b->SetYPos(YPos);
    b->SetXWide(XWide);
    b->SetYWide(YWide);
    b->SetLayer(Layer);
    if (Fixed) b->AddStyle(gsb_Fixed);
  }
  return e;
}

TSClass_DrawLine* TSClass_GraphicObjects::AddLine(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide,
                                                  uint8_t Layer, const TSClass_Line& LineProperties) {
  auto* line = static_cast<TSClass_DrawLine*>(
      AppendRuntimeElement(TSClass_DrawLine::StaticClassInfo(), XPos, YPos, XWide, YWide, Layer, true));
  if (TSClass_Line* own = line->GetOutLine()) own->AssignClass(&LineProperties);
  return line;
}

TSClass_DrawLine* TSClass_GraphicObjects::AddLine(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide,
                                                  uint8_t Layer, int32_t Color, uint16_t Thickness) {
  auto properties = CreateRoot<TSClass_Line>();
  properties->SetColor(Color);
  properties->SetWidthHMM(Thickness);
  return AddLine(XPos, YPos, XWide, YWide, Layer, *properties);
}

TSClass_DrawRectangle* TSClass_GraphicObjects::AddRect(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide,
                                                       uint8_t ALayer, const TSClass_SignOutLine& ASignOutLine) {
  auto* rect = static_cast<TSClass_DrawRectangle*>(
      AppendRuntimeElement(TSClass_DrawRectangle::StaticClassInfo(), XPos, YPos, XWide, YWide, ALayer, true));
  if (TSClass_SignOutLine* own = rect->SignOutLine()) own->AssignClass(&ASignOutLine);
  return rect;
}

TSClass_DrawText* TSClass_GraphicObjects::AddText(int32_t XPos, int32_t YPos, uint8_t Layer, const String& TheText,
                                                  const TSClass_Font& FontProperties, uint16_t AAlign,
                                                  gfx::DeviceContext* CalcDC) {
  // The caller gives no width or height, so the size has to come from measuring. Text, font,
  // alignment and position are all set before CalcDraw, and CalcWorldCoord and SetExtention follow
  // it in that order.
  auto* text = static_cast<TSClass_DrawText*>(AddClassToCollection(TSClass_DrawText::StaticClassInfo()));
  if (TSClass_TextParams* params = text->TextParams()) params->SetText(TheText);
  if (TSClass_Font* font = text->GetFont()) {
    font->AssignClass(&FontProperties);
    font->SetTextAlign(AAlign);
  }
  if (TSClass_GraphicBasic* b = text->Basic()) {
    b->SetXPos(XPos);
    b->SetYPos(YPos);
    b->SetLayer(Layer);
  }
  gfx::MeasureDC screen;
  text->CalcDraw(CalcDC ? CalcDC : &screen);
  text->CalcWorldCoord();
  text->SetExtention();
  if (TSClass_GraphicBasic* b = text->Basic()) b->AddStyle(gsb_Fixed);
  return text;
}

void TSClass_GraphicObjects::EGIS_AddHorizontalScaleBar(uint8_t ALayer, double VEXMin, double VEXMax,
                                                        int32_t AScreenMapWidth, int32_t AScreenScaleWidth,
                                                        int32_t ADividerCount, int32_t AXPos, int32_t ATop,
                                                        int32_t AHeight, TScaleBarAlignment AAlignment,
                                                        const TSClass_SignOutLine& AFirstBar,
                                                        const TSClass_SignOutLine& ASecondBar,
                                                        const TSClass_Font& AFont, const String& AMapUnits) {
  // Without a map width, a map extent or a bar there is no scale to show.
  if (AScreenMapWidth == 0 || ADividerCount < 0) return;
  // A map 1000 page units wide that shows 5000 map units gives a = 5. A zero, infinite or NaN
  // value ends the function on the next line, before a becomes a divisor.
  const double a = (VEXMax - VEXMin) / AScreenMapWidth;  // map units per page unit
  if (a == 0 || !std::isfinite(a)) return;
  const int32_t bars = ADividerCount + 1;
  const double D = EGIS_NormalizeDistance(AScreenScaleWidth * a, bars);
  // The total length is rounded to page units and then divided as integers, so all bars get the
  // same width and the remainder is dropped. With a = 5, four bars and D = 2015 the total is 403
  // and B is 100: the drawn bar is 400 long while the label still shows 2015.
  const int32_t B = RoundHalfEven(D / a) / bars;
  const int32_t half = bars * B / 2;
  for (int32_t c = 0; c <= ADividerCount; ++c) {
    int32_t x = 0;
    switch (AAlignment) {
      case TScaleBarAlignment::LeftJustify: x = AXPos + B * c; break;
      // Right justified, bar 0 is the rightmost and ends at AXPos, so the two bar styles alternate
      // from the right. With B = 100 the bars start at AXPos - 100, AXPos - 200 and so on.
      case TScaleBarAlignment::RightJustify: x = AXPos - B * (c + 1); break;
      case TScaleBarAlignment::Center: x = AXPos - half + B * c; break;  // the bars centred on AXPos
    }
    AddRect(x, ATop, B, AHeight, ALayer, c % 2 == 0 ? AFirstBar : ASecondBar);
  }
  int32_t labelX = AXPos;
  if (AAlignment == TScaleBarAlignment::LeftJustify) labelX = AXPos + half;
  if (AAlignment == TScaleBarAlignment::RightJustify) labelX = AXPos - half;
  gfx::MeasureDC screen;
  AddText(labelX, ATop + AHeight + 5, ALayer, Ext_Str::FloatToDotStr(D) + u" " + AMapUnits, AFont, kAlignCenterTop, &screen);
}

// Adds the borders first, then the grid lines with their ticks and labels. Borders and ticks start
// from the frame, which lies the frame offsets outside the map rectangle, while the grid lines
// stay inside the map. A zero scale or a frame lacking its borders, grid or grid text adds
// nothing.
void TSClass_GraphicObjects::AddSitePlanFrame(TSClass_SitePlanFrame& Frame, uint8_t Layer, double MinRE,
                                              double MaxRE, double MinHE, double MaxHE, double MapScale,
                                              double CoordFactor, bool SouthernHemisphere, int32_t MapXPos,
                                              int32_t MapYPos, int32_t MapWidth, int32_t MapHeight,
                                              int32_t FrameOffsetX, int32_t FrameOffsetY) {
  if (MapScale == 0) return;
  TSClass_SitePlanBorders* borders = Frame.Borders();
  TSClass_SitePlanGrid* grid = Frame.Grid();
  TSClass_SitePlanGridText* gridText = Frame.GridText();
  if (!borders || !grid || !gridText) return;
  // At a scale of 1:1000 with a CoordFactor of 1 this is 1 / 0.1 = 10, so 70 map units become 700
  // page units.
  const double factor = CoordFactor / (MapScale / 10000);  // page units per map unit

  double S = grid->GridStep();
  if (grid->UseStepCount()) {
    const int16_t n = grid->StepCount();
    // Both directions share the smaller of the two rounded quotients: spans of 1000 and 600 with a
    // count of 5 give 200 and 120, so S is 120 and the wider direction gets more than 5 steps. A
    // count of zero or less gives 0, which leaves only the borders.
    S = n > 0 ? std::min(RoundHalfEvenReal((MaxRE - MinRE) / n), RoundHalfEvenReal((MaxHE - MinHE) / n)) : 0;
  }

  const int32_t L = MapXPos - FrameOffsetX;
  const int32_t R = MapXPos + MapWidth + FrameOffsetX;
  const int32_t T = MapYPos - FrameOffsetY;
  const int32_t Bm = MapYPos + MapHeight + FrameOffsetY;

  // The references below may point to this line, so it has to live until the end of the function.
  auto defaultLine = CreateRoot<TSClass_Line>();
  const TSClass_Line& borderLine = borders->BorderLine() ? *borders->BorderLine() : *defaultLine;
  const TSClass_Line& gridLine = grid->GridLine() ? *grid->GridLine() : *defaultLine;
  if (borders->DrawTopBorder()) AddLine(L, T, R - L, 0, Layer, borderLine);
  if (borders->DrawBottomBorder()) AddLine(L, Bm, R - L, 0, Layer, borderLine);
  if (borders->DrawLeftBorder()) AddLine(L, T, 0, Bm - T, Layer, borderLine);
  if (borders->DrawRightBorder()) AddLine(R, T, 0, Bm - T, Layer, borderLine);
  // The negated comparison stops a NaN step as well as a zero or negative one. The borders are
  // already in the collection at this point.
  if (!(S > 0)) return;

  // The labels' font: the frame's own, which keeps the last angle set.
  StavixPtr<TSClass_Font> fallbackFont;
  TSClass_Font* font = gridText->Font() ? gridText->Font()->As<TSClass_Font>() : nullptr;
  if (!font) {
    fallbackFont = CreateRoot<TSClass_Font>();
    font = fallbackFont.get();
  }
  gfx::MeasureDC screen;
  auto label = [&](int32_t x, int32_t y, double value, uint16_t angle, uint16_t align) {
    // One font object serves all labels, so its angle has to be set anew before each; the
    // alignment is set by AddText on the element's own font.
    font->SetFontAngle(angle);
    AddText(x, y, Layer, Ext_Str::FloatToDotStrFixed(gridText->TextDecimals(), value), *font, align, &screen);
  };
  // The lines of a grid from Min to Max, or none when there would be too many.
  auto gridLines = [S](double Min, double Max, double& V0) -> int32_t {
    // Truncation goes toward zero, so V0 can lie below Min: Min 1030, Max 1430 and S 100 give V0 =
    // 1000 and N = 4, and the loops skip the value 1000. A Min of -1030 gives -1000, the first
    // multiple inside the range.
    V0 = std::trunc(Min / S) * S;
    const double N = RoundHalfEvenReal(std::trunc((Max - V0) / S));
    return N >= 0 && N < kGridMaxLines ? int32_t(N) : -1;
  };

  if (grid->DrawHorizontalGrid() || gridText->LeftGridText() || gridText->RightGridText()) {
    double V0 = 0;
    const int32_t N = gridLines(MinHE, MaxHE, V0);
    for (int32_t i = 0; i <= N; ++i) {
      const double o = i * S + V0 - MinHE;
      const double v = MinHE + o;
      const int32_t y = MapYPos + MapHeight - RoundHalfEven(o * factor);
      // A grid line on the minimum or maximum would fall on the edge of the map and is left out;
      // ticks and labels use the inclusive test below, so those two values still get theirs.
      if (grid->DrawHorizontalGrid() && MinHE < v && v < MaxHE) AddLine(MapXPos, y, MapWidth, 0, Layer, gridLine);
      if (!(MinHE <= v && v <= MaxHE)) continue;
      // For the southern hemisphere only the printed number is mirrored, not the position: with
      // MinHE 1000, MaxHE 1500 and o = 100 the label reads 1400 instead of 1100.
      const double shown = SouthernHemisphere ? MaxHE - o : v;
      if (gridText->LeftGridText()) {
        AddLine(L - kGridTickLength, y, kGridTickLength, 0, Layer, gridLine);
        if (gridText->LeftGridTextRotate())
          label(L - kGridTickLength, y, shown, kAngleUpright, kAlignCenterBottom);
        else
          label(L - kGridTickLength, y, shown, 0, i == 0 ? kAlignRightBottom : kAlignRightTop);
      }
      if (gridText->RightGridText()) {
        AddLine(R, y, kGridTickLength, 0, Layer, gridLine);
        if (gridText->RightGridTextRotate())
          label(R + kGridTickLength, y, shown, kAngleUpright, kAlignCenterTop);
        else
          label(R + kGridTickLength, y, shown, 0, i == 0 ? kAlignLeftBottom : kAlignLeftTop);
      }
    }
  }

  // The same scheme across the page: x grows with the map value, ticks point up from the top frame
  // edge and down from the bottom one, and the hemisphere has no effect on the labels.
  if (grid->DrawVerticalGrid() || gridText->TopGridText() || gridText->BottomGridText()) {
    double V0 = 0;
    const int32_t N = gridLines(MinRE, MaxRE, V0);
    for (int32_t i = 0; i <= N; ++i) {
      const double o = i * S + V0 - MinRE;
      const double v = MinRE + o;
      const int32_t x = MapXPos + RoundHalfEven(o * factor);
      if (grid->DrawVerticalGrid() && MinRE < v && v < MaxRE) AddLine(x, MapYPos, 0, MapHeight, Layer, gridLine);
      if (!(MinRE <= v && v <= MaxRE)) continue;
      if (gridText->TopGridText()) {
        AddLine(x, T - kGridTickLength, 0, kGridTickLength, Layer, gridLine);
        if (gridText->TopGridTextRotate())
          label(x, T - kGridTickLength, v, kAngleUpright, kAlignLeftBottom);
        else
          label(x, T - kGridTickLength, v, 0, kAlignCenterBottom);
      }
      if (gridText->BottomGridText()) {
        AddLine(x, Bm, 0, kGridTickLength, Layer, gridLine);
        if (gridText->BottomGridTextRotate())
          label(x, Bm + kGridTickLength, v, kAngleUpright, kAlignRightBottom);
        else
          label(x, Bm + kGridTickLength, v, 0, kAlignCenterTop);
      }
    }
  }
}

}  // namespace stavix
