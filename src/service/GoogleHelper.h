// The map page's helper: fills the page template from the configuration
// file and builds the location entries of the page.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// The GIS converter the map helper converts coordinates with: a point of
// an EPSG system into geographic coordinates (longitude, latitude); false,
// outputs untouched, when the system is unknown or the point cannot be
// converted. Set at start-up by the map area.
struct TGoogleHelperHooks {
  std::function<bool(int32_t epsg, double x, double y, double& outX, double& outY)> Coord2GeoCS;
};
TGoogleHelperHooks& GoogleHelperHooks();

// Fills the map page from the configuration file and builds its markers.
// Every page reads the file anew into an object of its own, so pages may
// be made in parallel.
class TGoogleHelper {
 public:
  explicit TGoogleHelper(String configFile) : configFile_(std::move(configFile)) {}
  // The template with its placeholders filled; prepareError stays set when
  // loading the configuration fails (the error passes on). tempFiles
  // receives the marker file (an empty name without a marker).
  String PrepareGoogleMapHTML(bool& prepareError, std::vector<String>& tempFiles) const;
  // "['name',Y,X,'id']" and a line break, with "," before it unless last.
  String GetLocationHtmlFragment(const String& xText, const String& yText, bool lastObject, const String& name,
                                 const String& id) const;
  // -1: the page has no system of its own; each location is converted from
  // the system its register names.
  int32_t GetEPSGCode() const { return -1; }
  // The point in geographic coordinates through the GIS converter; with
  // code 0 or less (or without a converter) the outputs stay as they are
  // and the answer is false, as when the converter cannot convert it.
  bool CoordToGeoCS(int32_t epsgCode, double y, double x, double& outX, double& outY) const;
  // The configured most locations of one map (0 before a page was made).
  uint8_t MaxConfiguredCount() const { return maxCount_.load(); }
  const String& ConfigFile() const { return configFile_; }

 private:
  String configFile_;
  mutable std::atomic<uint8_t> maxCount_{0};
};

// The process's map helper: made with the core and freed at stop.
TGoogleHelper* GoogleHelper();
void CreateGoogleHelper(const String& configFile);
void FreeGoogleHelper();

}  // namespace stavix
