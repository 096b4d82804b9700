// The web-map page of query results: one marker per result object, placed
// by the location's register coordinates converted to geographic ones.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_SQResult;
class TSClass_SQResultObject;

// The web-map page builder of the service: fills the page template and
// converts coordinates. It is shared by all requests, so its operations
// must be safe to call in parallel.
class TSQ_MapPageBuilder {
 public:
  virtual ~TSQ_MapPageBuilder() = default;
  // The EPSG code of the coordinate system in use; 0 when none; -1 when
  // each location's register names its own (a location whose register
  // names one is always taken from that system).
  virtual int32_t GetEPSGCode() const = 0;
  // The filled page template, or a message text with showMessageOnly set;
  // tempFiles receives the temporary files the page needs.
  virtual String PrepareGoogleMapHTML(bool& showMessageOnly, std::vector<String>& tempFiles) const = 0;
  // The configured maximum number of markers (0 when not configured).
  virtual uint8_t GetMaxConfiguredCount() const = 0;
  // Converts Y and X of the EPSG system into geographic coordinates, in
  // place; false (nothing changed) when the system is unknown or the point
  // cannot be converted.
  virtual bool CoordToGeoCS(int32_t epsgCode, double& y, double& x) const = 0;
  // One marker; the standard form is SQ_MapMarkerFragment.
  virtual String GetLocationHtmlFragment(const String& xText, const String& yText, bool last, const String& name,
                                         const String& id) const;
};

// The process-wide page builder, or none; set at start-up.
// Until one is registered every map page is empty.
std::shared_ptr<const TSQ_MapPageBuilder> SQ_MapPageBuilder();
void SQ_SetMapPageBuilder(std::shared_ptr<const TSQ_MapPageBuilder> builder);

// The text as the content of a JavaScript string in single or double
// quotes, also inside an HTML script element: backslash, quotes, "<", ">",
// "&", control characters and the line separators written as escapes.
String SQ_EscapeJavaScriptString(StringView text);
// "['<name>',<Y>,<X>,'<id>']" with name and id escaped, followed by ","
// unless it is the last marker.
String SQ_MapMarkerFragment(const String& xText, const String& yText, bool last, const String& name,
                            const String& id);

// Where a result object's location is: its register's inventory id,
// coordinates and their coordinate system (EPSG code, 0 when the register
// names none); false when the register entry cannot be read.
struct TSQ_MapLocation {
  String InvID;
  double X = 0;
  double Y = 0;
  int32_t EPSG = 0;
};
using TSQ_MapLocationReader = std::function<bool(const TSClass_SQResultObject& object, TSQ_MapLocation& location)>;
// The reader through the result's projects (metric units, location row only).
TSQ_MapLocationReader SQ_ResultLocationReader(const TSClass_SQResult& result);

// Reads the object's location; on success takes the register's inventory
// id as its identifier and its geographic coordinates into FGoogleX and
// FGoogleY, converted from the location's own coordinate system, or from
// epsgCode when the register names none. False when the location cannot be
// read or there is no builder; also, with a note for the service's log,
// when the location has no coordinate system or its coordinates cannot be
// converted: the map never shows grid metres as degrees.
bool SQ_PrepareForGoogleMap(TSClass_SQResultObject& object, int32_t epsgCode, const TSQ_MapLocationReader& reader);
// The object's marker; empty without a builder.
String SQ_GetHTMLForGoogleMap(const TSClass_SQResultObject& object, bool lastObject);
// The page of one object; empty without a builder or coordinate system.
String SQ_GetSingleObjectHTMLForGoogleMap(TSClass_SQResultObject& object, bool& showMessageOnly,
                                          const TSQ_MapLocationReader& reader);
// The page of all result objects of the query named queryName: message
// 1662 (showMessageOnly set) without objects; empty without a builder or
// coordinate system; else the builder's page with the markers of at most
// the configured maximum of objects (note 4904 when there are more) in
// place of the first "$%LocationFragment$". tempFiles is replaced by the
// builder's temporary files.
String SQ_GetResultMapHtml(TSClass_SQResult& result, const String& queryName, const TSQ_MapLocationReader& reader,
                           bool& showMessageOnly, std::vector<String>& tempFiles);

}  // namespace stavix
