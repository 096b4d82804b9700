// The bridge between the program's tables and the layers of the GIS kit:
// vector layers from tables (points from coordinate fields, polygons from
// stored geometries), GIS files read into tables, DXF to shape files, export
// of a layer by format code, and the one place for coordinate conversion
// between EPSG systems and for reading a GIS file's value at a point.
//
// A converter holds nothing but its two events; create one, use it, free it.
// It belongs to the thread that created it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_Types.h"

namespace stavix {

class TS_Stavix;
class TSClass_Record;
class TSClass_Table;

namespace gk {
class GkLayer;
class GkShape;
class GkVectorLayer;
}  // namespace gk

// The system a point of an EPSG system is converted to by Coord2SystemCoord:
// the geographic system of that system, or WGS 84.
enum TDestSC : uint8_t { DCS_GeoCS = 0, DSC_WGS84 = 1 };

// What DoConvertion makes of a table: the field structure of an in-memory
// layer only (discarded), or a point shape file.
enum TFormatDestination : uint8_t { fd_MemoryVector = 0, fd_PointShape = 1 };

// Export format codes of ExportMapLayer.
constexpr int32_t kEGISExportKML = 1105;
constexpr int32_t kEGISExportTIFF = 1145;
constexpr int32_t kEGISExportSHP = 1152;
constexpr int32_t kEGISExportGML = 1153;
constexpr int32_t kEGISExportMIF = 1154;
constexpr int32_t kEGISExportGeoJSON = 1156;

// A shape was added for a record (the index of the object-id field, or -1).
using TShapeAddedEvent = std::function<void(TSClass_Record& Rec, gk::GkShape& Shp, int InvIDFldIdx)>;
// Transforms a record's point from the record's EPSG system in place.
using TShapeTransformCoordinate = std::function<void(double& AX, double& AY, int32_t ASourceEPSG)>;

class TEGISFormatConverter {
 public:
  TShapeAddedEvent OnShapeAdded;
  TShapeTransformCoordinate OnShapeTransformCoordinate;

  // The kit's system of the code; a code the kit does not know is looked for
  // in the "*.PRJ" files of the configuration folder; else the unknown system.
  static gk::GkCoordSystem GetCSByEPSG(int32_t epsg);

  // One layer field per table field, in field order (texts as strings,
  // integers as numbers, reals as floats, dates and time stamps as dates;
  // BLOB, memo and unknown fields get none).
  void CreateStructureFromTable(const TSClass_Table& ATable, gk::GkVectorLayer& AVectorLayer) const;

  // One point shape per record from its X and Y fields; a record whose EPSG
  // value is above 1 is transformed through OnShapeTransformCoordinate. A
  // missing X or Y field raises 8133 before any shape is made. With a map
  // object link (a TSClass_EGIS_MapObjectLink) the shapes get the portal
  // fields "%EGIS_URL", "%EGIS_HREF" and "%EGIS_WebAction".
  void AddPointsToLayer(const TSClass_Table& ATable, gk::GkVectorLayer& AVectorLayer, const String& AXField,
                        const String& AYField, const String& AEPSGField, const String& AINVIDField,
                        const TS_Stavix* AMapObjectLink);
  void AddPointsToLayer(const TSClass_Table& ATable, gk::GkVectorLayer& AVectorLayer, const String& AXField,
                        const String& AYField, const String& AEPSGField) {
    AddPointsToLayer(ATable, AVectorLayer, AXField, AYField, AEPSGField, String(), nullptr);
  }

  // The portal fields "%EGIS_URL", "%EGIS_HREF" and "%EGIS_WebAction"
  // (those the layer lacks), and their values for one record's shape by the
  // first condition link of the map object link that holds for the record.
  static void AddPortalLinkFields(gk::GkVectorLayer& AVectorLayer);
  static void SetPortalLinkValues(const TSClass_Table& ATable, TSClass_Record& ARec, gk::GkShape& AShape,
                                  const TS_Stavix& AMapObjectLink, int AINVIDFieldIndex);

  // One polygon per record from the record's stored geometry (the item of
  // the same index in AResBlobColl, class id 1011, with its points). The first
  // record without a usable geometry raises 3764; shapes made before stay.
  void AddObjectsToLayer(const TSClass_Table& ATable, gk::GkVectorLayer& AVectorLayer, const TS_Stavix* AResBlobColl,
                         const String& AINVIDField);

  // fd_PointShape: a point shape file of the table at ADestFileName, every
  // field copied as text; fd_MemoryVector: nothing is written.
  void DoConvertion(const TSClass_Table& ASourceTable, TFormatDestination ADestType, const String& AXField,
                    const String& AYField, const String& ADestFileName);

  // The shapes of one kind of a DXF file as a shape file; with
  // ConvertPolyToLine the polygons are added as lines as well.
  void DXF2SHP(const String& ADXFFileName, const String& ASHPFileName, gk::GkShapeKind AShapeType,
               bool ConvertPolyToLine);

  // A vector GIS file into a table without fields: XCOORD and YCOORD (the
  // shape's centroid) and the file's fields, one record per shape. A missing
  // file raises 3692; a raster file leaves the table unchanged.
  void GISFileToTable(const String& AShapeFileName, TSClass_Table& ATable);

  // A point of an EPSG system in that system's geographic system or in WGS
  // 84. With EPSGCode 0 the outputs are not written.
  void Coord2SystemCoord(TDestSC ADestSystem, double AX, double AY, double& OutX, double& OutY,
                         int32_t EPSGCode) const;
  void Coord2SystemCoord(TDestSC ADestSystem, double AX, double AY, double AZ, double& OutX, double& OutY,
                         double& OutZ, int32_t EPSGCode) const;

  // Between two EPSG systems; in 2D OutZ is 0. A code that is unknown on
  // either side converts nothing: the outputs are the inputs.
  void CoordConvert2D(int32_t ASourceEPSG, int32_t ADestEPSG, double AX, double AY, double& OutX,
                      double& OutY) const;
  void CoordConvert3D(int32_t ASourceEPSG, int32_t ADestEPSG, double AX, double AY, double AZ, double& OutX,
                      double& OutY, double& OutZ) const;
  void CoordConvert(bool Use3D, int32_t ASourceEPSG, int32_t ADestEPSG, double AX, double AY, double AZ,
                    double& OutX, double& OutY, double& OutZ) const;

  // The value of a GIS file at a point given in ASourceEPSG (0: the file's
  // system): the attribute named by Args[0] of the shape there (vector file)
  // or the band of index Args[0] (raster file). Integer 0 when nothing is
  // there. A missing file raises 3692.
  Variant GetFieldValueFromGISFile(double X, double Y, const String& AGISFileName, const std::vector<String>& Args,
                                   int32_t ASourceEPSG) const;

  // Writes the layer to a file in the format of the code. False for a code
  // outside the list and, as no one can be asked in the service, for an
  // empty file name (the name stays empty).
  bool ExportMapLayer(const gk::GkLayer& ALayer, int32_t AFormatCode, String& AFileName);

  // Every field that is not deleted is renamed to the text after the last
  // "." of its name (unchanged without one).
  static void ShortenFieldNames(gk::GkVectorLayer& ALayer);
};

// Creates a converter, exports through ExportMapLayer and frees it.
bool ExportLayerToFile(const gk::GkLayer& ALayer, int32_t AFormatCode, String& AFileName);
// Creates a converter, converts through CoordConvert2D and frees it.
void CoordConvert2DByEPSG(int32_t ASourceEPSG, int32_t ADestEPSG, double AX, double AY, double& OutX, double& OutY);
// A point of an EPSG system as WGS 84 longitude (OutX) and latitude (OutY),
// the coordinates of web maps. False, outputs untouched, when the code is
// unknown (0 and negative codes included) or the point cannot be converted.
bool CoordToWGS84ByEPSG(int32_t ASourceEPSG, double AX, double AY, double& OutX, double& OutY);

// The message id of the file-type filter of an export code, 0 for none.
int32_t EGISExportFilterMessage(int32_t AFormatCode);

// Registers the converter with the lower areas (the location objects' GIS
// point value, the tables' reading of GIS files).
void AddEGISConverterServices();

}  // namespace stavix
