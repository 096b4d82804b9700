#pragma once
// The polyline element: a free polyline or polygon of a layout, a list of
// vertices with a fill sign and outline and optional smoothing. Besides the
// drawing, export, moving and resizing of every element it edits single
// vertices: finding, dragging, inserting and deleting them and drawing their
// handles. Other drawing code creates temporary polylines to draw computed
// shapes through the element base's sign-and-outline output.
//
// Children: 1 placement block, 2 fill sign and outline, 3 vertices (world
// units), 4 object-type attributes (not stored while empty), 5 smoothing.
#include <cstdint>

#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"

namespace stavix {

class TSClass_GraphicElementAttributes;

class TSClass_DrawPolyLine : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawPolyLine, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void SetDefaults() override;
  // An empty attributes child is taken out while the element is stored.
  void BeforeTSStore() override;
  void AfterTSStore() override;
  // ElementName, or "Polygon" when it is empty.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 13; }
  // "Polygon (n)" with the vertex count.
  String GetObjName() const override;
  bool KeepInSectionBreakOff() const override;
  // 1 closed, 2 open.
  int32_t ATTRIBUTES_GetType() const override;

  // ---- children
  TSClass_SignOutLine* SignOutLinePair() const { return GetChild<TSClass_SignOutLine>(2); }
  IElementSignOutline* GetSignOutLine() const override { return SignOutLinePair(); }
  TSClass_Line* GetOutLine() const override;
  TSClass_PolyPoints* PolyPoints() const { return GetChild<TSClass_PolyPoints>(3); }
  TSClass_GraphicElementAttributes* GetAttributes() const override;
  TSClass_PolyCurve* PolyCurve() const { return GetChild<TSClass_PolyCurve>(5); }
  // The placement and the sign-outline pair, and under that pair the curve
  // settings and, when defined, the attributes; the fill sign's definition
  // is the node opened first.
  void TreeViewUI_CreateChildNodes() override;
  TS_Stavix* TreeViewUI_DefaultClass() const override;

  // ---- vertices and closure
  int PointCount() const;
  TStavixPolyCurveType CurrentCurveType() const;
  // The spline quality for spline and Bezier curves, else 0.
  int32_t CurrentCurveQuality() const;
  // More than two vertices and a visible fill (a sign number or a background other than white).
  bool IsClosed() const;
  // P receives vertex Ind (0-based) when it exists.
  bool GetPoint(int Ind, TPoint& P) const;

  // ---- the element base's drawing, extent and geometry
  TGraphicRegion GetObjectContureRegion(TSL_DestType OutDest, const TWO_System& World,
                                        int32_t& ShadeFactor) override;
  void DrawObjectContureToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                 TSL_DrawFillOptions Options) override;
  void DrawObjectContureToIO(IGrfExpGroup* ParentClass, TSL_DrawFillOptions Options) override;
  void DrawObjectHatchToIO(IGrfExpGroup* ParentClass) override;
  bool CheckDraw(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                 TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  void CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX, int32_t ByY,
                  int32_t World2) override;
  void DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) override;
  // ExtR from the (smoothed) vertices, at least MinimumSize wide and high.
  void SetExtention() override;
  void CalcWorldCoord() override;
  void ShiftKorr(uint8_t ActCorner, bool DrawNewPoly, int32_t& ByX, int32_t& ByY) override;
  void MoveBy(int32_t ByX, int32_t ByY) override;
  void ScaleToNewGroupSize(const TRect& ANewRect) override;
  bool SnapPoint(const IGraphicElementPage* ThePage, TPoint MousePnt, TPoint& SPoint) override;

  // ---- vertex editing
  bool FoundSelKnoten(TPoint& MousePnt, const TWO_System& World);
  void MoveKnoten(int32_t ByX, int32_t ByY);
  void KorrPolyEdit(int32_t& ByX, int32_t& ByY);
  bool InsertKnoten(TPoint MousePnt, TRect& UpdateRect);
  bool DeleteActKnoten(TRect& UpdateRect);
  void CalcWorldExt();
  // Replaces the vertices by their smoothing under Curve (nothing for straight segments).
  void CheckSplinePoints(const TSClass_PolyCurve& Curve);
  void DrawNewTeil(gfx::DeviceContext& DrawDC, const TWO_System& World) const;
  void KnotenFaks(gfx::DeviceContext& FaksDC, const TWO_System& World, int32_t ByX, int32_t ByY) const;
  void DrawSelKnoten(gfx::DeviceContext& DrawDC, const TWO_System& World, const TSL_DrawOptions& DrawOpt) const;

  // The selected vertex, 1-based; 0 for none.
  int32_t ActSelPunkt = 0;
  // The least width and height of the extent: the World2 of the last corner
  // drag, the world system's default before.
  int32_t MinimumSize = 2;

 private:
  // The vertices as drawn: smoothed for spline and Bezier curves when a smoothing results.
  std::vector<TPoint> OutputPoints(bool Closed) const;
  bool ValidSelection() const { return ActSelPunkt >= 1 && ActSelPunkt <= PointCount(); }
  void SetVertexWorld(TSClass_PolyPoint& P) const;
  StavixPtr<TS_Stavix> FStoredAttributes;
  int FStoredAttributesAt = 0;
};

// Registers the polyline element with the classes it holds.
void AddDrawPolyLineClasses();

}  // namespace stavix
