#pragma once
// Layers from files through an allowed driver list. Vector files: shape
// (SHP), DXF, CSV, GeoJSON, KML, GML, MapInfo (MIF, TAB); raster files: JPG,
// TIF, GRD, IMG, PNG. The driver is chosen by the file extension, never by
// probing other drivers.
//
// File names reaching GDAL are local files: names starting with "/vsi", URLs
// (anything with "scheme:" before the first path separator) and names with
// NUL characters are refused (GkError). Web services are GkWebLayer's.
#include <memory>
#include <vector>

#include "core/StavixTypes.h"
#include "maps/GK_Layer.h"

namespace stavix::gk {

// True when the name may reach GDAL as a local file.
bool GkIsLocalFileName(const String& fileName);

// Upper-case extensions without the dot, vector then raster.
const std::vector<String>& GkAllowedVectorExtensions();
const std::vector<String>& GkAllowedRasterExtensions();
// True when the file's extension (ASCII case ignored) is in one of the lists.
bool GkIsAllowedFile(const String& fileName);

// Opens a file layer named `name`: a vector file is read into a
// GkVectorLayer (fields, shapes, coordinate system), a raster file becomes a
// GkRasterLayer. Raises GkError for a refused name, an extension outside the
// lists, a missing file or a file GDAL cannot open.
std::unique_ptr<GkLayer> GkOpenFileLayer(const String& fileName, const String& name);

// Writes a vector layer to a file with the driver of the extension (SHP,
// GeoJSON/JSON, KML, GML, MIF, CSV, DXF): fields, shapes and the coordinate
// system. Replaces an existing file. Raises GkError on failure.
void GkWriteVectorFile(const class GkVectorLayer& layer, const String& fileName);

}  // namespace stavix::gk
