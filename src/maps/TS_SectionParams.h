#pragma once
// The parameters of a cross-section (scales, paper origin, elevation cuts,
// coordinate handling, page and database-link options) and its line of
// section, an ordered list of world points that may be bound to objects.
#include <cstdint>
#include <string>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_ScaleParams;
class TSClass_SectionElevationOptions;

// How object coordinates are brought into the section's system.
enum TCoordinateHandlingMode : uint8_t {
  chm_None = 0,
  chm_Meridian6 = 1,
  chm_Meridian9 = 2,
  chm_Meridian12 = 3,
  chm_Meridian15 = 4,
  chm_UseEPSG = 5
};

// Properties: 1 ScaleParams (vertical scale), 2 HorizontalScale (1000),
// 3 Meridian, 4 XPosition (500), 5 YPosition (500), 6 CutAbsolute,
// 7 CutAbsoluteValue, 8 CalculateAbsoluteVar, 9 SouthernHemisphere,
// 10 KonfigurePage (true), 11 KonfigureProjection (true), 12 KonfigureLayers,
// 13 CoordFactor (1), 14 LinkToObjects, 15 UseGroundLevelScale,
// 16 GroundLevelScale (100), 17 CutGOK, 18 CutGOKValue,
// 19 CoordinateHandlingMode (chm_None), 20 EPSG.
class TSClass_SectionParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionParams, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // A section stored before the coordinate modes existed takes its mode from
  // a Gauss-Krueger meridian 6, 9, 12 or 15; the meridian is then reset.
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(7400); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 185; }

  // The editor shows the elevation options below the parameters.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  TSClass_ScaleParams* ScaleParams() const;
  double HorizontalScale() const { return GetPVReal(2); }
  void SetHorizontalScale(double v) { SetPVReal(2, v); }
  double Meridian() const { return GetPVReal(3); }
  void SetMeridian(double v) { SetPVReal(3, v); }
  int32_t XPosition() const { return GetPVInt32(4); }
  void SetXPosition(int32_t v) { SetPVInt32(4, v); }
  int32_t YPosition() const { return GetPVInt32(5); }
  void SetYPosition(int32_t v) { SetPVInt32(5, v); }
  bool CutAbsolute() const { return GetPVBoolean(6); }
  void SetCutAbsolute(bool v) { SetPVBoolean(6, v); }
  double CutAbsoluteValue() const { return GetPVReal(7); }
  void SetCutAbsoluteValue(double v) { SetPVReal(7, v); }
  String CalculateAbsoluteVar() const { return GetPVString(8); }
  void SetCalculateAbsoluteVar(const String& v) { SetPVString(8, v); }
  bool SouthernHemisphere() const { return GetPVBoolean(9); }
  void SetSouthernHemisphere(bool v) { SetPVBoolean(9, v); }
  bool KonfigurePage() const { return GetPVBoolean(10); }
  void SetKonfigurePage(bool v) { SetPVBoolean(10, v); }
  bool KonfigureProjection() const { return GetPVBoolean(11); }
  void SetKonfigureProjection(bool v) { SetPVBoolean(11, v); }
  bool KonfigureLayers() const { return GetPVBoolean(12); }
  void SetKonfigureLayers(bool v) { SetPVBoolean(12, v); }
  double CoordFactor() const { return GetPVReal(13); }
  void SetCoordFactor(double v) { SetPVReal(13, v); }
  bool LinkToObjects() const { return GetPVBoolean(14); }
  void SetLinkToObjects(bool v) { SetPVBoolean(14, v); }
  bool UseGroundLevelScale() const { return GetPVBoolean(15); }
  void SetUseGroundLevelScale(bool v) { SetPVBoolean(15, v); }
  uint32_t GroundLevelScale() const { return GetPVWord32(16); }
  void SetGroundLevelScale(uint32_t v) { SetPVWord32(16, v); }
  bool CutGOK() const { return GetPVBoolean(17); }
  void SetCutGOK(bool v) { SetPVBoolean(17, v); }
  double CutGOKValue() const { return GetPVReal(18); }
  void SetCutGOKValue(double v) { SetPVReal(18, v); }
  TCoordinateHandlingMode CoordinateHandlingMode() const { return TCoordinateHandlingMode(GetPVByte(19)); }
  void SetCoordinateHandlingMode(TCoordinateHandlingMode v) { SetPVByte(19, uint8_t(v)); }
  uint32_t EPSG() const { return GetPVWord32(20); }
  void SetEPSG(uint32_t v) { SetPVWord32(20, v); }

  // The tree node of the elevation settings (owned, parent: these parameters).
  TSClass_SectionElevationOptions* SectionElevationOptions() const { return elevationOptions_.get(); }
  // The Meridian item was present in the stored object.
  bool WasLoaded() const { return FWasLoaded; }

  bool FWasLoaded = false;

 private:
  StavixPtr<TSClass_SectionElevationOptions> elevationOptions_;
};

// The editor's node for the elevation settings; no items.
class TSClass_SectionElevationOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionElevationOptions, TS_Stavix)
 public:
  void InitHelpClassID() override { SetHelpClassID(7402); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 5; }
};

// Properties: 1 XCoord, 2 YCoord, 3 ProjectID, 4 LocationID (-1 = free node).
class TSClass_SectionPoint : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionPoint, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;

  double XCoord() const { return GetPVReal(1); }
  void SetXCoord(double v) { SetPVReal(1, v); }
  double YCoord() const { return GetPVReal(2); }
  void SetYCoord(double v) { SetPVReal(2, v); }
  String ProjectID() const { return GetPVString(3); }
  void SetProjectID(const String& v) { SetPVString(3, v); }
  int16_t LocationID() const { return GetPVInt16(4); }
  void SetLocationID(int16_t v) { SetPVInt16(4, v); }

  // Pixel position in the overview map.
  int32_t PapX = 0, PapY = 0;
  // Length of the segment from the previous node.
  double Distanz = 0;
};

// The nodes of a line of section, in line order.
class TSClass_SectionPoints : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionPoints, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  void InitHelpClassID() override { SetHelpClassID(7398); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 12; }

  int PointCount() const { return Count(); }
  TSClass_SectionPoint* Point(int index) const;

  // Appends a node with these values.
  TSClass_SectionPoint* AddPoint(int32_t papX, int32_t papY, int16_t locationId, const String& projectId, double x,
                                 double y);
  // MinX, MinY, MaxY, MaxX of the nodes; the minima start at 1e27 and the
  // maxima at -1e27, so an empty list leaves them there.
  void GetMaxLineKoord(double& minX, double& minY, double& maxY, double& maxX) const;
  // The first node at (x, y) (floating comparison), or nil.
  TSClass_SectionPoint* FindSectionPoint(double x, double y) const;
  // Writes the nodes as one open ungenerate line with id 1.
  void SaveAsUngenerateLin(const String& fileName) const;
  // The same text as SaveAsUngenerateLin writes (UTF-8, CR LF lines).
  std::string UngenerateLinText() const;
};

void AddSectionParamsClasses();

}  // namespace stavix
