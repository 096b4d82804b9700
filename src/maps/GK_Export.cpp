/*
 * Exports a layer by numeric format code. A table row ties a code to its filter message and file
 * extension; the raster code leads to SaveAsGeoTIFF, the others to GkWriteVectorFile. As that
 * writer picks its format from the file name, the extension is checked against the code first.
 */
#include "maps/GK_Export.h"

#include "core/StavixTypes.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_RasterLayer.h"
#include "maps/GK_Types.h"
#include "maps/GK_VectorLayer.h"

namespace stavix::gk {

namespace {

struct ExportRow {
  int32_t code;
  int32_t filterMessage;
  const char16_t* ext;  // the writer used, whatever the file's own extension
};

constexpr ExportRow kExports[] = {
    {1105, 8526, u"KML"}, {1145, 8527, u"TIF"}, {1152, 5756, u"SHP"},
    {1153, 8520, u"GML"}, {1154, 8523, u"MIF"}, {1156, 5003, u"GEOJSON"},
};

const ExportRow* ExportRowOf(int32_t code) {
  for (const auto& r : kExports)
    if (r.code == code) return &r;
  return nullptr;
}

}  // namespace

int32_t GkExportFilterMessage(int32_t formatCode) {
  const ExportRow* r = ExportRowOf(formatCode);
  return r ? r->filterMessage : 0;
}

bool GkExportLayer(const GkLayer& layer, int32_t formatCode, const String& fileName) {
  const ExportRow* r = ExportRowOf(formatCode);
  if (!r || fileName.empty()) return false;
  if (!GkIsLocalFileName(fileName)) throw GkError("not a local file name: " + ToUtf8(fileName));
  if (formatCode == 1145) {
    // A raster target receives the source's raster; other sources write
    // nothing.
    if (layer.IsRaster() && !static_cast<const GkRasterLayer&>(layer).SaveAsGeoTIFF(fileName))
      throw GkError("the raster cannot be written: " + ToUtf8(fileName));
    return true;
  }
  if (!layer.IsVector()) return true;
  // The IsVector test above must come first, as static_cast checks nothing itself.
  const auto& vector = static_cast<const GkVectorLayer&>(layer);
  // The writer is chosen by the file's extension: it must be the code's.
  String ext = u"." + String(r->ext);
  String name = fileName;
  size_t slash = name.find_last_of(u"/\\");
  size_t dot = name.rfind(u'.');
  // A dot counts after the last separator, so "a.kml/out" has no extension and is refused below.
  // The text kept includes the dot, as ext does.
  String have = (dot == String::npos || (slash != String::npos && dot < slash)) ? String() : UpperCaseAscii(StringView(name).substr(dot));
  // Code 1156 has a second valid ending, which the writer maps to the same GeoJSON driver.
  bool fits = have == ext || (formatCode == 1156 && have == u".JSON");
  if (!fits) throw GkError("the file name does not end in " + ToUtf8(ext) + ": " + ToUtf8(fileName));
  GkWriteVectorFile(vector, fileName);
  return true;
}

}  // namespace stavix::gk
