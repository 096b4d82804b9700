/*
 * Turns the map configuration file into the HTML of a map page and writes locations as script
 * array entries. PrepareGoogleMapHTML loads the configuration, saves the marker to a temporary
 * file and fills the template's placeholders; as a side effect it sets the limit that
 * MaxConfiguredCount reports. Coordinates are converted through the Coord2GeoCS hook, and one
 * process-wide helper object is made and freed by free functions.
 */
#include "service/GoogleHelper.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "service/TS_GoogleConfiguration.h"

namespace stavix {

// ----------------------------------------------------------------------------- the page helper

namespace {

// Looks for the pattern without regard to ASCII case and replaces its first occurrence only. The
// position found in the upper-cased copy is applied to the original text, so upper-casing must not
// change the length.
String ReplaceFirstText(const String& text, StringView pattern, const String& value) {
  const String upper = UpperCaseAscii(text);
  const size_t at = upper.find(UpperCaseAscii(pattern));
  if (at == String::npos) return text;
  String out = text;
  out.replace(at, pattern.size(), value);
  return out;
}

// The text inside a single-quoted script string: backslash, quotes, line
// breaks, "<" and ">" escaped; "&" stays, as it begins the entities.
String EscapeScriptText(StringView text) {
  String out;
  for (char16_t c : text) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'\'': out += u"\\'"; break;
      case u'"': out += u"\\\""; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'<': out += u"\\x3C"; break;
      case u'>': out += u"\\x3E"; break;
      case 0x2028: out += u"\\u2028"; break;
      case 0x2029: out += u"\\u2029"; break;
      default:
        // Other control characters become two-digit hex escapes: 0x01 gives \x01, four characters
        // plus the end mark, which fits buf.
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(c));
          out += FromUtf8(buf);
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::unique_ptr<TGoogleHelper> gHelper;

}  // namespace

String TGoogleHelper::PrepareGoogleMapHTML(bool& prepareError, std::vector<String>& tempFiles) const {
  tempFiles.clear();
  // Stays true until the last step, so an exception at any point before leaves it set for the
  // caller.
  prepareError = true;
  StavixPtr<TSClass_GoogleConfiguration> config = TS_Stavix::CreateRoot<TSClass_GoogleConfiguration>();
  config->ConfigFolder = ExtractFilePath(configFile_);
  config->LoadStavixClassFromFile(ToUtf8(configFile_));
  maxCount_.store(config->MaxCount());
  const String marker = config->SaveMarkerToTempFile();
  tempFiles.push_back(marker);
  // Only the file name goes into the page. The closing $ keeps this pattern from matching inside
  // $%MarkerIconAnchor$.
  String html = Ext_Str::ReplaceAllText(config->HTMLTemplateString(), u"$%MarkerIcon$", ExtractFileName(marker));
  const std::pair<const char16_t*, String> firsts[] = {
      {u"$%Datamanagement$", GetMessage(4929)},
      {u"$%MeasurementEditor$", GetMessage(4930)},
      {u"$%LayoutOverview$", GetMessage(2697)},
      {u"$%MarkerIconAnchor$", config->MarkerIconAnchorString()},
      {u"$%DefaultMapType$", config->DefaultMapTypeString()},
      {u"$%DefaultZoom$", config->DefaultZoomString()},
      {u"$%ViewMouseCoordinates$", config->ViewMouseCoordinatesString()},
      {u"$%MarkerSizeX$", IntToStr(config->MarkerSizeX)},
      {u"$%MarkerSizeY$", IntToStr(config->MarkerSizeY)},
  };
  for (const auto& [pattern, value] : firsts) html = ReplaceFirstText(html, pattern, value);
  prepareError = false;
  return html;
}

String TGoogleHelper::GetLocationHtmlFragment(const String& xText, const String& yText, bool lastObject,
                                              const String& name, const String& id) const {
  const String quotedName = u"'" + EscapeScriptText(Ext_Str::HTMLEncodeUmlauts(name)) + u"'";
  const String quotedId = u"'" + EscapeScriptText(id) + u"'";
  // The coordinates go in unquoted, so each must be text that reads as one script number: a
  // decimal comma, as in 7,5, would split it into two array entries.
  String line = u"[" + quotedName + u"," + yText + u"," + xText + u"," + quotedId + u"]";
  if (!lastObject) line += u",";
  return line + u"\r\n";
}

TGoogleHelperHooks& GoogleHelperHooks() {
  static TGoogleHelperHooks hooks;
  return hooks;
}

bool TGoogleHelper::CoordToGeoCS(int32_t epsgCode, double y, double x, double& outX, double& outY) const {
  const auto& convert = GoogleHelperHooks().Coord2GeoCS;
  if (epsgCode <= 0 || !convert) return false;
  // The hook takes x before y, the reverse of this method's own order.
  return convert(epsgCode, x, y, outX, outY);
}

TGoogleHelper* GoogleHelper() { return gHelper.get(); }
void CreateGoogleHelper(const String& configFile) { gHelper = std::make_unique<TGoogleHelper>(configFile); }
void FreeGoogleHelper() { gHelper.reset(); }

}  // namespace stavix
