// The demo GIS map: the document archive of the demo project database
// holds a site outline (a shape file the generator writes through the GIS
// kit, linked as a document) and the map document "Site map" (type SGM)
// with two layers: the site outline under the boreholes that the demo query
// finds. The layout "Map" shows the map in a variable picture element of a
// frame bound to the demo project, with a scale bar and a north arrow; on
// the portal page each borehole links to its log.
#pragma once

#include "core/StavixTypes.h"
#include "graphics/GfxTypes.h"

namespace stavix {

// The name of the map document in the archive and its layers.
inline constexpr const char16_t* kDemoMapDocumentName = u"Site map";
inline constexpr const char16_t* kDemoMapQueryLayerName = u"Boreholes";
inline constexpr const char16_t* kDemoMapSiteLayerName = u"Site outline";
// The site outline file, in the folder "maps" of the root.
inline constexpr const char* kDemoSiteShapeFile = "maps/DemoSite.shp";
// The web-map template of the map, in the folder "maps" of the root, linked
// in the archive as the document "Site map.smt" (type SMT): the service's
// GetMap request and stavix-dev's webmap command make the web map of
// "Site map" with it.
inline constexpr const char* kDemoWebMapTemplateFile = "maps/DemoWebMap.smt";
// Metres the site outline reaches beyond the outermost boreholes.
inline constexpr double kDemoSiteMargin = 60;
// The looks of the two layers (and the colours the tests look for).
inline constexpr gfx::TColor kDemoMapBoreholeColor = gfx::RGB(0xD0, 0x10, 0x10);
inline constexpr gfx::TColor kDemoMapSiteColor = gfx::RGB(0xC8, 0xE6, 0xC0);
// The picture element of the layout (page units, 0.1 mm) and the map's
// rounding step (m).
inline constexpr int32_t kDemoMapLeft = 150, kDemoMapTop = 300, kDemoMapWidth = 1800, kDemoMapHeight = 1500;
inline constexpr double kDemoMapRoundStep = 100;

// Creates the archive tables of the demo database (SQLite file dbFile),
// writes the site outline and the web-map template into the root and stores
// both documents through the archive's operations. The query layer runs the demo query of the
// query folder.
void WriteDemoGISMap(const String& root, const String& dbFile, const String& queryFolder);

// The web-map template: a page that loads the map's script, and a script
// with the base map, the map centre and the boreholes' GeoJSON.
void WriteDemoWebMapTemplate(const String& fileName);

// The layout "Map".
void WriteMapLayout(const String& fileName);

}  // namespace stavix
