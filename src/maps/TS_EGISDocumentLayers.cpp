#include "maps/TS_EGISDocumentLayers.h"

#include <cmath>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"

namespace stavix {

String EGIS_SpecialParamValue(StringView paramString, StringView name) {
  size_t start = 0;
  while (start <= paramString.size()) {
    size_t end = paramString.find_first_of(u"\r\n", start);
    if (end == StringView::npos) end = paramString.size();
    const StringView line = paramString.substr(start, end - start);
    const size_t eq = line.find(u'=');
    if (eq != StringView::npos && SameText(Ext_Str::Trim(line.substr(0, eq)), name))
      return String(line.substr(eq + 1));
    if (end == paramString.size()) break;
    start = end + 1;
  }
  return String();
}

std::optional<TEGISExtent> EGIS_SpecialParamsExtent(StringView paramString) {
  if (paramString.empty()) return std::nullopt;
  const auto number = [paramString](const char16_t* name) {
    String text = Ext_Str::Trim(EGIS_SpecialParamValue(paramString, name));
    for (char16_t& c : text)
      if (c == u',') c = u'.';
    bool ok = false;
    const double v = Ext_Str::TextToFloatCheck(text, ok);
    return ok && std::isfinite(v) ? v : 0.0;
  };
  return TEGISExtent{number(u"XMIN"), number(u"YMIN"), number(u"XMAX"), number(u"YMAX")};
}

void EGIS_CheckDocumentIDForMapVersion(int mapVersion, uint32_t documentID) {
  if (mapVersion < kEGISMapStreamVersion && documentID > 65535)
    throw EStavixError::CreateResFmt(kEGISMsgMapVersionTooOld,
                                     {IntToStr(mapVersion), IntToStr(kEGISMapStreamVersion)});
}

void EGIS_CheckTableLayerConnection(StringView paramString) {
  // The desktop database engine's connections ("Provider=...;Data Source=<file>")
  // have no driver here. The connection text is never spliced into another one.
  const String ado = UpperCaseAscii(EGIS_SpecialParamValue(paramString, u"ADO"));
  if (ado.find(u"DATA SOURCE=") != String::npos)
    throw EStavixError::CreateStr(u"The connection kind \"Data Source=\" of table layers is not supported.");
  throw EStavixError::CreateStr(u"Table layers need a connection of the kind \"Data Source=\", which is not supported.");
}

bool EGIS_SectionBufferCurrent(double bufferedTimeStamp, double documentDate) {
  constexpr double msPerDay = 86400000.0;
  return std::llround(bufferedTimeStamp * msPerDay) == std::llround(documentDate * msPerDay);
}

TEGISShortLineReport EGIS_ShortSectionLineReport(int referenceCount, StringView documentName) {
  TEGISShortLineReport report;
  report.ToErrorList = referenceCount < 2;
  report.Text = report.ToErrorList ? GetMessage(kEGISMsgNoUsableSectionLine)
                                   : String(documentName) + u": " + GetMessage(kEGISMsgNoUsableSectionLine);
  return report;
}

}  // namespace stavix
