/*
 * Turns query result objects into the markers of a web-map page. A page request first asks the
 * registered builder for its filled template, then prepares each object by reading its location,
 * converting it and storing the outcome in FGoogleX and FGoogleY, and then renders the marker from
 * those stored values, so preparing has to come before rendering. The joined markers finally take
 * the place of the template's placeholder. The registered builder is the only shared state: a
 * mutex guards the pointer, and each caller works on its own shared_ptr copy, so a builder that is
 * replaced lives on until the requests holding it have finished.
 */
#include "queries/SQResultMap.h"

#include <algorithm>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "queries/TS_SQResult.h"
#include "service/RequestNotes.h"

namespace stavix {

namespace {

std::mutex gSQMapBuilderMutex;
std::shared_ptr<const TSQ_MapPageBuilder> gSQMapBuilder;

constexpr StringView kSQMapLocationFragment = u"$%LocationFragment$";
// The notes of a location left off the map page.
constexpr uint16_t kSQMsgMapLocationWithoutEPSG = 61465;
constexpr uint16_t kSQMsgMapLocationNotConverted = 61466;

// Replaces the first occurrence of the placeholder (letter case ignored).
String SQMapReplaceFragment(const String& html, const String& fragments) {
  const String upperHtml = UpperCaseAscii(html);
  const String upperKey = UpperCaseAscii(kSQMapLocationFragment);
  // The position found in the upper-cased copy is applied to the original text, which relies on
  // the upper-casing keeping the length.
  const size_t at = upperHtml.find(upperKey);
  if (at == String::npos) return html;
  String out = html;
  out.replace(at, kSQMapLocationFragment.size(), fragments);
  return out;
}

String SQMapHexEscape(char16_t c) {
  static const char16_t* hex = u"0123456789ABCDEF";
  String out = u"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
  return out;
}

}  // namespace

String TSQ_MapPageBuilder::GetLocationHtmlFragment(const String& xText, const String& yText, bool last,
                                                   const String& name, const String& id) const {
  return SQ_MapMarkerFragment(xText, yText, last, name, id);
}

std::shared_ptr<const TSQ_MapPageBuilder> SQ_MapPageBuilder() {
  std::lock_guard<std::mutex> lock(gSQMapBuilderMutex);
  return gSQMapBuilder;
}

void SQ_SetMapPageBuilder(std::shared_ptr<const TSQ_MapPageBuilder> builder) {
  std::lock_guard<std::mutex> lock(gSQMapBuilderMutex);
  gSQMapBuilder = std::move(builder);
}

String SQ_EscapeJavaScriptString(StringView text) {
  String out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'\'': out += u"\\'"; break;
      case u'"': out += u"\\\""; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      // Written as escapes so that a name holding "</script>" cannot end the script element around
      // it.
      case u'<':
      case u'>':
      case u'&':
      case 0x2028:
      case 0x2029:
        out += SQMapHexEscape(c);
        break;
      default:
        if (c < 0x20 || c == 0x7F)
          out += SQMapHexEscape(c);
        else
          out += c;
    }
  }
  return out;
}

String SQ_MapMarkerFragment(const String& xText, const String& yText, bool last, const String& name,
                            const String& id) {
  // Y comes before X although the parameters come the other way round. Name "A", X "8.5", Y "47.2"
  // and id "7" give "['A',47.2,8.5,'7']". The coordinates go in unquoted and unescaped, so they
  // must already be number texts with a decimal point.
  String out = u"['" + SQ_EscapeJavaScriptString(name) + u"'," + yText + u',' + xText + u",'" +
               SQ_EscapeJavaScriptString(id) + u"']";
  if (!last) out += u',';
  return out;
}

TSQ_MapLocationReader SQ_ResultLocationReader(const TSClass_SQResult& result) {
  // Holds the result by reference, so the reader must not outlive it.
  return [&result](const TSClass_SQResultObject& object, TSQ_MapLocation& location) {
    TPJO_LOCRegInfo* info =
        result.ReadLOCREGInfo(object, TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlLOC}, TUnitType::tuc_metric);
    if (!info) return false;
    location.InvID = info->InvID();
    location.X = info->XCoord();
    location.Y = info->YCoord();
    location.EPSG = info->EPSG();
    return true;
  };
}

bool SQ_PrepareForGoogleMap(TSClass_SQResultObject& object, int32_t epsgCode, const TSQ_MapLocationReader& reader) {
  TSQ_MapLocation location;
  if (!reader || !reader(object, location)) return false;
  // From here on the object keeps the new identifier, even when a later step returns false.
  object.SetObjectIdent(location.InvID);
  const std::shared_ptr<const TSQ_MapPageBuilder> builder = SQ_MapPageBuilder();
  if (!builder) return false;
  // The location's own system wins. A location with 0 and an epsgCode of -1 ends at -1 and is
  // noted as having no system.
  const int32_t epsg = location.EPSG > 0 ? location.EPSG : epsgCode;
  if (epsg <= 0) {
    ReportRequestNote(TStavixErrorCategorie::EC_WebService_Config_Error,
                      GetMessageFmt(kSQMsgMapLocationWithoutEPSG, {location.InvID}));
    return false;
  }
  // Conversion works on copies, so FGoogleX and FGoogleY change only after it has succeeded.
  double y = location.Y;
  double x = location.X;
  if (!builder->CoordToGeoCS(epsg, y, x)) {
    ReportRequestNote(TStavixErrorCategorie::EC_WebService_Config_Error,
                      GetMessageFmt(kSQMsgMapLocationNotConverted, {location.InvID, Variant::FromInt32(epsg)}));
    return false;
  }
  object.FGoogleX = x;
  object.FGoogleY = y;
  return true;
}

String SQ_GetHTMLForGoogleMap(const TSClass_SQResultObject& object, bool lastObject) {
  const std::shared_ptr<const TSQ_MapPageBuilder> builder = SQ_MapPageBuilder();
  if (!builder) return String();
  String x = Ext_Str::FloatToDotStr(object.FGoogleX);
  String y = Ext_Str::FloatToDotStr(object.FGoogleY);
  // A comma left in a number would split it into two array elements: "8,5" would be read as 8 and
  // 5.
  std::replace(x.begin(), x.end(), u',', u'.');
  std::replace(y.begin(), y.end(), u',', u'.');
  return builder->GetLocationHtmlFragment(x, y, lastObject, object.VisName(), object.ObjectIdent());
}

String SQ_GetSingleObjectHTMLForGoogleMap(TSClass_SQResultObject& object, bool& showMessageOnly,
                                          const TSQ_MapLocationReader& reader) {
  const std::shared_ptr<const TSQ_MapPageBuilder> builder = SQ_MapPageBuilder();
  if (!builder) return String();
  const int32_t epsg = builder->GetEPSGCode();
  // Only 0 stops here; -1 passes, because each location may then name its own system.
  if (epsg == 0) return String();
  std::vector<String> tempFiles;
  String html = builder->PrepareGoogleMapHTML(showMessageOnly, tempFiles);
  if (showMessageOnly) return html;
  SQ_PrepareForGoogleMap(object, epsg, reader);
  return SQMapReplaceFragment(html, SQ_GetHTMLForGoogleMap(object, true));
}

String SQ_GetResultMapHtml(TSClass_SQResult& result, const String& queryName, const TSQ_MapLocationReader& reader,
                           bool& showMessageOnly, std::vector<String>& tempFiles) {
  TSClass_SQResultObjects* objects = result.GetObjects();
  // Checked before the builder, so an empty result gives its message even when no builder is
  // registered.
  if (objects->Count() == 0) {
    showMessageOnly = true;
    return GetMessage(1662);
  }
  const std::shared_ptr<const TSQ_MapPageBuilder> builder = SQ_MapPageBuilder();
  if (!builder) return String();
  const int32_t epsg = builder->GetEPSGCode();
  if (epsg == 0) return String();
  tempFiles.clear();
  String html = builder->PrepareGoogleMapHTML(showMessageOnly, tempFiles);
  if (showMessageOnly) return html;
  int count = objects->Count();
  const int maximum = builder->GetMaxConfiguredCount();
  // With 300 objects and a maximum of 50, the user is told and the first 50 objects in result
  // order are kept.
  if (maximum < count) {
    MessageDlgResFmt(4904, {Variant(queryName), Variant::FromInt32(maximum), Variant::FromInt32(maximum)}, 3189,
                     TMsgDlgType::mtInformation);
    count = maximum;
  }
  String fragments;
  for (int i = 0; i < count; ++i) {
    TSClass_SQResultObject* object = objects->Object(i);
    // An object that cannot be prepared adds no marker, and the loop goes on with the next one.
    if (SQ_PrepareForGoogleMap(*object, epsg, reader)) fragments += SQ_GetHTMLForGoogleMap(*object, i == count - 1);
  }
  return SQMapReplaceFragment(html, fragments);
}

}  // namespace stavix
