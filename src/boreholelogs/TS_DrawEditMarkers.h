#pragma once
// Run-time markers of editing beside a borehole log: the layer boundary (the
// lower edge of one layer picture with its depth, shown only while selected
// and never in exports) and the data-type marker (the depth offset of a
// measurement data type beside the log of the layout's single-object frame).
#include <cstdint>

#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawSymbol.h"
#include "layouts/TS_LayerBoundaryMarker.h"

namespace stavix {

class TSClass_DrawLog;
class TSClass_DrawText;

class TSClass_DrawEdit_LayerBoundary : public TSClass_DrawRectangle, public ILayerBoundaryMarker {
  STAVIX_CLASS(TSClass_DrawEdit_LayerBoundary, TSClass_DrawRectangle)
 public:
  // ExtR with its bottom lowered by 50 (room for the label).
  TRect CalculateScreenRefreshRectangle() override;
  // Only on a device (no export group) and only while selected.
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  // The lower edge and the depth label at its right end.
  void IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                       TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  void DrawSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, uint8_t ActLayer, bool UseAllLayer) override;
  // The depth of the lower edge in centimetres, as the label shows it.
  String DepthLabel() const;
  double MarkerPicLayerBottom() const override { return PicLayerBottom; }

  // Run-time fields, set by the log that creates the marker.
  double PageBeg = 0;
  int32_t LayerIndex = 0;
  int32_t BoreholeTop = 0;
  double OutScale = 0;
  double PicLayerBottom = 0;
};

// The text a marker's depth label is written with: a font that is not
// transparent with the background colour, a border of style 1 and width 50,
// and margins 20, 10, 20, 10.
void PrepareEditMarkerLabel(TSClass_DrawText& Label, TS_Stavix* Owner, uint8_t Layer, int32_t BackColor);

class TSClass_DrawEdit_DataType : public TSClass_DrawSymbol {
  STAVIX_CLASS(TSClass_DrawEdit_DataType, TSClass_DrawSymbol)
 public:
  void InitRuntimeFields() override;
  // Places the marker beside the log of the first single-object frame of its
  // collection, at the element "X-Position" + FDataTypeDescriptor; it stays
  // invisible (FCanShow false) when that element, the frame or the log is missing.
  void InitialCalculate();
  // ExtR widened by 225 to the right and by 50 up and down.
  TRect CalculateScreenRefreshRectangle() override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                       TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  // Only vertical moves, and none past the ends of the parent log.
  void CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2, int32_t& ByX,
                   int32_t& ByY) override;
  // Moves, then tells the document's editor the old and the new offset.
  void MoveBy(int32_t ByX, int32_t ByY) override;
  bool MOUSE_DblClickHandled(TPoint MousePos) override {
    (void)MousePos;
    return true;
  }
  // The three lines of the message after a move.
  String MoveMessage() const;

  // Run-time fields (the code that places the marker sets the descriptor and the offset).
  String FDataTypeDescriptor;
  bool FCanShow = false;
  double FOffset = 0;
  double FDisplayOffset = 0;
  double FOutscale = 1.0;
  int32_t FBoreholeTop = 0;
  TS_Stavix* FMESRecord = nullptr;
  TS_Stavix* FMESDatRecord = nullptr;
  TS_Stavix* FMESDatTyp = nullptr;
  // The log the marker was placed beside (its parent while placed).
  TSClass_DrawLog* ParentLog = nullptr;
};

void AddDrawEditMarkerClasses();

}  // namespace stavix
