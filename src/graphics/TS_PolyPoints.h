#pragma once
// Point lists: the geometry of every polyline and polygon of a layout, with
// their smoothing (a cubic spline or a chain of Bezier curves), drawing,
// extents and fill regions, the reading of values off a curve, the search
// for the place of a new vertex, the ungenerate text and the clipping to a
// rectangle. Also the curve settings that say how a list is smoothed and
// the user polyline of chart designs.
//
// Vertex coordinates X and Y are world units of the layout; RX and RY are
// real-world coordinates that charts keep beside them. The smoothing works on
// X and Y. A list belongs to one document and so to one request at a time;
// its run-time fields (spline matrix, real-coordinate region) are its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"

namespace stavix {

// How a point list is smoothed.
enum TStavixPolyCurveType : uint8_t { tspdt_linear = 0, tspdt_spline = 1, tspdt_bezier = 2 };

// The most points a smoothing produces (input vertices times quality); a
// larger request counts as a failed smoothing and the list is used as it is.
constexpr int64_t kMaxSmoothedPolyPoints = 4 * 1024 * 1024;

// One entry of the spline system: second derivatives (p) and right-hand sides (w).
struct TSpline_MatrixPoint {
  double px = 0, py = 0, wx = 0, wy = 0;
};

// A vertex as the smoothing sees it.
struct TPolyVertex {
  int32_t X = 0;
  int32_t Y = 0;
  bool Unstetig = false;
};

// A shape of the GIS layer: its parts (the rings of a polygon or the lines of
// an arc) in real coordinates.
struct TGisShape {
  std::vector<std::vector<TDoublePoint>> Parts;
};

class TSClass_PolyPoint : public TS_Stavix {
  STAVIX_CLASS(TSClass_PolyPoint, TS_Stavix)
 public:
  void InitProperties() override;
  // "Point (RX  RY)" with six decimals in the user's notation.
  String GetUserClassName() const override;

  int32_t X() const { return GetPVInt32(1); }
  void SetX(int32_t v) { SetPVInt32(1, v); }
  int32_t Y() const { return GetPVInt32(2); }
  void SetY(int32_t v) { SetPVInt32(2, v); }
  double RX() const { return GetPVReal(3); }
  void SetRX(double v) { SetPVReal(3, v); }
  double RY() const { return GetPVReal(4); }
  void SetRY(double v) { SetPVReal(4, v); }
  // A break: smoothing does not run through this vertex.
  bool Unstetig() const { return GetPVBoolean(5); }
  void SetUnstetig(bool v) { SetPVBoolean(5, v); }
};

class TSClass_PolyPoints : public TS_Stavix {
  STAVIX_CLASS(TSClass_PolyPoints, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  void FreeRuntimeFields() override;

  // ---- building the list
  TSClass_PolyPoint* AddPoint(int32_t X, int32_t Y, double RX, double RY, bool Unstetig);
  TSClass_PolyPoint* AddSimplePoint(int32_t X, int32_t Y, bool Unstetig = false);
  TSClass_PolyPoint* AddSimplePoint(const TPoint& P, bool Unstetig = false);
  TSClass_PolyPoint* AddSimplePointFirst(int32_t X, int32_t Y, bool Unstetig = false);
  // Append unless X and Y equal those of the last vertex (nullptr then).
  TSClass_PolyPoint* AddPointCheckPrevDuplicate(int32_t X, int32_t Y, double RX, double RY, bool Unstetig);
  TSClass_PolyPoint* AddSimplePointCheckPrevDuplicate(int32_t X, int32_t Y);
  // Inserts at Idx (0 to Count()); another index raises std::out_of_range
  // and leaves the list unchanged.
  TSClass_PolyPoint* AddPointAt(int Idx, int32_t X, int32_t Y, double RX, double RY, bool Unstetig);
  // The vertex at Idx; std::out_of_range outside the list.
  TSClass_PolyPoint* PointAt(int Idx) const;
  // The first vertex with exactly these X and Y, or nullptr.
  TSClass_PolyPoint* HasPoint(int32_t AX, int32_t AY) const;
  // (X, Y) becomes (Y, 2 * YBasePoint - X) for every vertex.
  void SwitchXY(int32_t YBasePoint);
  std::vector<TPolyVertex> Vertices() const;
  std::vector<TPoint> Points() const;

  // ---- drawing and geometry
  // Two or more vertices as one polygon (Closed: filled with the current
  // brush, outlined with the current pen) or one open polyline.
  void Draw(gfx::DeviceContext& DrawDC, const TWO_System& World, bool Closed) const;
  // Draw of the smoothed list (the list itself when smoothing gives none).
  void DrawExt(gfx::DeviceContext& DrawDC, const TWO_System& World, TStavixPolyCurveType CurveType, bool Closed,
               int32_t Quality) const;
  // Smallest and largest X and Y; (0, 0, 0, 0) for an empty list.
  void CalculateExtention(TRect& ExtR) const;
  void CalculateExtentionExt(bool Closed, TStavixPolyCurveType CurveType, int32_t Quality, TRect& ExtR) const;
  // The fill region of the closed polygon (even-odd): nullopt for no
  // vertices, an empty region for two. Printer and HTML regions are in world
  // units divided by ShadeFactor, the others in device coordinates.
  std::optional<TGraphicRegion> GetDrawRegion(TSL_DestType OutDest, const TWO_System& World,
                                              int32_t& ShadeFactor) const;
  // The same for the list smoothed as a closed list.
  std::optional<TGraphicRegion> GetDrawRegionExt(TSL_DestType OutDest, const TWO_System& World,
                                                 TStavixPolyCurveType CurveType, int32_t Quality,
                                                 int32_t& ShadeFactor) const;
  // The polygon of the real coordinates times 1000 (three or more vertices).
  void CreatePolyRegion1000();
  void FreePolyRegion1000() { polyRegion1000_.reset(); }
  const TGraphicRegion* PolyRegion1000() const { return polyRegion1000_.get(); }
  // Even-odd test of a point against the polygon of RX and RY.
  bool PointInPoly(double X, double Y) const;

  // ---- smoothing, interpolation and solving
  // The smoothed list in place of ResultPoints' content; false (ResultPoints
  // as it was for a point list, empty for a vector) for two vertices or fewer
  // and on any error.
  bool Spline_NeedPoly(bool Closed, int32_t SplineQuality, std::vector<TPoint>& ResultPoints,
                       TStavixPolyCurveType SplineType) const;
  bool Spline_NeedPoly(bool Closed, int32_t SplineQuality, TSClass_PolyPoints& ResultPoints,
                       TStavixPolyCurveType SplineType) const;
  // Cuts a working copy at its breaks and smooths each part of three or more
  // vertices; raises on a failed smoothing.
  static void Spline_CalculateParts(const std::vector<TPolyVertex>& Copy, bool ClosingMode, int32_t SplineQuality,
                                    TStavixPolyCurveType SplineType, std::vector<TPoint>& Result);
  // Smooths one part; ClosingMode drops the first 3 * Q and last 2 * Q points.
  static void Spline_Calculate(const std::vector<TPoint>& Part, bool ClosingMode, int32_t SplineQuality,
                               TStavixPolyCurveType SplineType, std::vector<TPoint>& Result);
  // The spline system of this list's vertices (raises for fewer than three).
  void Spline_PrepareMatrix();
  void Spline_ReleaseMatrix() { matrix_.clear(); }
  // The spline at parameter V (1 at the first vertex); false without a
  // prepared matrix or outside the curve.
  bool Spline_Point_X(double V, double& Ergebnis) const;
  bool Spline_Point_Y(double V, double& Ergebnis) const;
  // Coordinates at a curve parameter (1 at the first vertex); false outside
  // the curve. The last vertex (Tn = number of vertices) gives its own value.
  bool LinePointX(double Tn, double& Ergebnis) const;
  bool LinePointY(double Tn, double& Ergebnis) const;
  bool BezierPointX(double Tn, double& Ergebnis, bool Smooth, int32_t SplineQuality) const;
  bool BezierPointY(double Tn, double& Ergebnis, bool Smooth, int32_t SplineQuality) const;
  // A value off the curve Values, whose vertices are scaled by
  // 10^AQuality: interpolation 0 linear, 1 spline, 2 Bezier. Equal
  // neighbouring coordinates of Values are separated by 1 in place. 0 for
  // every value that cannot be computed.
  static double GetValueX(double AY, TSClass_PolyPoints& Values, int32_t InterpolType, int32_t AQuality,
                          int32_t SplineQuality);
  static double GetValueY(double AX, TSClass_PolyPoints& Values, int32_t InterpolType, int32_t AQuality,
                          int32_t SplineQuality);
  // Gaussian elimination without pivot search of n <= 100 unknowns; ALeft
  // holds the coefficients row by row. A row whose pivot is 0 is skipped
  // (its unknown stays 0). False for n outside 1..100 or lists too short.
  static bool GaussLGS(const std::vector<double>& ALeft, const std::vector<double>& ARight, int32_t n,
                       std::vector<double>& Ergebnis);

  // ---- the place of a new vertex
  int FindBestVerticalIntersection(int32_t X, int32_t Y) const;
  int FindBadAddPolyPoint(int32_t X, int32_t Y) const;
  int FindBestAddPolyPoint(int32_t X, int32_t Y) const;

  // ---- ungenerate text and GIS
  // Ident, one line per vertex ("%.5f %.5f"), the first vertex again when
  // Closed, and "END".
  void AddToUngenerate(std::vector<String>& List, int32_t Ident, bool UseWorldCoords, bool Closed) const;
  // The ungenerate line file of this list (ident 1), replaced whole.
  void SaveToUngenerate(const String& FileName, bool UseWorldCoords, bool Closed) const;
  void GIS_AddToShape(TGisShape& Shape) const;
  // A new point list in Destination for each part of the shape, coordinates
  // rounded; the number of parts (0 for no shape).
  static int GIS_GetPartsFromShape(const TGisShape* Shape, TS_Stavix& DestinationPolyPoints);
  // The parts of this list (a polygon when Closed, else a line) inside the
  // rectangle, added to Destination as point lists; the number of parts.
  int GIS_Intersection(const TRect& ClipRect, bool Closed, TS_Stavix& DestinationPolyPoints) const;

 private:
  std::vector<TSpline_MatrixPoint> matrix_;
  std::unique_ptr<TGraphicRegion> polyRegion1000_;
};

// The smoothing settings of a point list.
class TSClass_PolyCurve : public TS_Stavix {
  STAVIX_CLASS(TSClass_PolyCurve, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  TStavixPolyCurveType PolyCurveType() const { return TStavixPolyCurveType(GetPVByte(1)); }
  void SetPolyCurveType(TStavixPolyCurveType v) { SetPVByte(1, uint8_t(v)); }
  // Output points per input segment.
  int32_t SplineQuality() const { return GetPVInt32(2); }
  void SetSplineQuality(int32_t v) { SetPVInt32(2, v); }
};

// A named, styled polyline of a chart design; the chart code fills and draws it.
class TSClass_UserPolyLine : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserPolyLine, TS_Stavix)
 public:
  void InitProperties() override;
  // The name, or "Surfaces" when it is empty.
  String GetUserClassName() const override;
  // The point list (not inside a grain chart setup), the fill sign's
  // definitions and colours, the outline line and the curve settings.
  void TreeViewUI_CreateChildNodes() override;

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  TSClass_PolyPoints* PolyPoints() const { return GetChild<TSClass_PolyPoints>(2); }
  // The fill sign and outline.
  TSClass_SignOutLine* SignOutLine() const { return GetChild<TSClass_SignOutLine>(3); }
  String Formula() const { return GetPVString(4); }
  void SetFormula(const String& v) { SetPVString(4, v); }
  uint8_t Decimals() const { return GetPVByte(5); }
  void SetDecimals(uint8_t v) { SetPVByte(5, v); }
  TSClass_PolyCurve* PolyCurve() const { return GetChild<TSClass_PolyCurve>(6); }
  bool AbsoluteCoords() const { return GetPVBoolean(7); }
  void SetAbsoluteCoords(bool v) { SetPVBoolean(7, v); }
  bool ClipPoly() const { return GetPVBoolean(8); }
  void SetClipPoly(bool v) { SetPVBoolean(8, v); }
};

// Registers the classes of point lists, curve settings and user polylines.
void AddPolyPointsClasses();

}  // namespace stavix
