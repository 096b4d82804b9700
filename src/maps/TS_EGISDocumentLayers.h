// Cross-section and document layers: the rules of their loading that need
// no map viewer. A cross-section layer draws the lines of section of the
// graphic documents it references and keeps a copy of each line with the
// document's change date, so that an unchanged document is drawn from the
// copy; a document layer opens one document's file (or a web map service)
// as a map layer, a raster image placed by the extent of its parameter text.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// "The current map has the internal format %s.0. ..."
inline constexpr uint16_t kEGISMsgMapVersionTooOld = 5069;
// "The selected Stavix graphic does not contain a usable line of section"
inline constexpr uint16_t kEGISMsgNoUsableSectionLine = 3747;
// "The document with the ID ADC_ID=%d could not be found!"
inline constexpr uint16_t kEGISMsgDocumentNotFound = 2132;
// "The file %s does not exist."
inline constexpr uint16_t kEGISMsgFileMissing = 3692;
// The version of the map stream that this program writes.
inline constexpr int kEGISMapStreamVersion = 4;

// The document types that a map turns into document layers, in order.
inline constexpr const char16_t* kEGISDocumentLayerTypes[] = {u"DXF", u"SHP", u"JPG", u"ECW", u"TIF", u"GRD",
                                                              u"IMG", u"CSV", u"MIF", u"KML", u"PNG"};

// The value of a Name=Value line of a layer's parameter text (names compare
// ignoring ASCII case; lines end with CR LF, LF or CR); empty when missing.
String EGIS_SpecialParamValue(StringView paramString, StringView name);

struct TEGISExtent {
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  bool operator==(const TEGISExtent&) const = default;
};

// The extent a raster image is placed at: the numbers of the lines XMIN,
// YMIN, XMAX and YMAX ("," accepted for "."; 0 when missing or no number).
// Nothing for an empty parameter text.
std::optional<TEGISExtent> EGIS_SpecialParamsExtent(StringView paramString);

// Raises 5069 when a map of an internal version below 4 is to show a
// document whose id does not fit the 16 bits such a map stores.
void EGIS_CheckDocumentIDForMapVersion(int mapVersion, uint32_t documentID);

// The connection text of a database-table layer ("ADO" line): only the kind
// this program reads is accepted; a "Data Source=" connection of the
// desktop database engine raises an error that says it is unsupported.
void EGIS_CheckTableLayerConnection(StringView paramString);

// Whether a buffered copy of a document's section lines may be drawn: the
// document's change date equals the buffered one to the millisecond.
bool EGIS_SectionBufferCurrent(double bufferedTimeStamp, double documentDate);

// What a cross-section layer does with a line of fewer than two points: with
// fewer than two references the message goes to the layer's error list,
// else "<document name>: <message>" goes to the map's message handler.
struct TEGISShortLineReport {
  bool ToErrorList = true;
  String Text;
};
TEGISShortLineReport EGIS_ShortSectionLineReport(int referenceCount, StringView documentName);

}  // namespace stavix
