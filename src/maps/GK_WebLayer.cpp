/*
 * Builds WMS and tile addresses from a layer's settings and fetches WMS answers through GDAL's
 * HTTP client. GetMap and GetSubLayers each build a request and hand it to GkHttpGet, which
 * collects the body in a size-limited sink. GetMap passes a failed request on in the answer's
 * Error, while GetSubLayers turns it into a GkError. TileRequest only fills in an address and
 * leaves the fetch to its caller.
 */
#include "maps/GK_WebLayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <cpl_http.h>
#include <cpl_minixml.h>
#include <cpl_string.h>

#include "core/StavixTypes.h"
#include "maps/GK_GdalSupport.h"
#include "maps/GK_Types.h"

namespace stavix::gk {

namespace {

// Blanks and control characters are refused anywhere in the address; a null character, for one,
// would cut it short once it is passed on as a C string.
bool IsHttpAddress(const String& a) {
  if (a.find(u'\0') != String::npos) return false;
  for (char16_t c : a)
    if (c <= 0x20 || c == 0x7f) return false;
  return StartsWithText(a, u"http://") || StartsWithText(a, u"https://");
}

// Works on the UTF-8 bytes: "EPSG:4326" becomes "EPSG%3A4326", and a two-byte letter becomes two
// escapes. The bytes must be read as unsigned, or a value from 0x80 up would give a negative index
// into the digits.
std::string PercentEncode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// 17 significant digits let the text read back as the same double, so 0.1 is written as
// 0.10000000000000001.
std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);  // C locale: "." always
  return buf;
}

// Leaves the address ready for a further name=value pair: "wms" becomes "wms?", "wms?map=a"
// becomes "wms?map=a&", and "wms?" stays as it is.
std::string WithQuery(const String& address) {
  std::string a = ToUtf8(address);
  if (a.find('?') == std::string::npos) return a + "?";
  if (a.back() == '?' || a.back() == '&') return a;
  return a + "&";
}

struct Sink {
  std::vector<uint8_t>* body;
  size_t max;
  bool tooLarge = false;
};

// Called once per received block. With a limit of 100 and 90 bytes held, a block of 10 is taken
// and one of 11 is refused. Bytes taken before a refusal stay in the body, so callers must look at
// Ok first.
size_t WriteBody(void* buffer, size_t size, size_t count, void* arg) {
  auto* sink = static_cast<Sink*>(arg);
  size_t n = size * count;
  if (sink->body->size() + n > sink->max) {
    sink->tooLarge = true;
    return 0;  // aborts the transfer
  }
  auto* p = static_cast<const uint8_t*>(buffer);
  sink->body->insert(sink->body->end(), p, p + n);
  return n;
}

// Walks siblings in the loop and children by recursion, so the depth limit bounds the stack but
// not the number of layers. Starting with siblings matters at the top too, where the XML
// declaration can precede the document element.
void CollectLayers(const CPLXMLNode* node, std::vector<GkWMSSubLayer>& out, int depth) {
  if (depth > 64) return;
  for (const CPLXMLNode* n = node; n; n = n->psNext) {
    if (n->eType != CXT_Element) continue;
    // Drops a namespace prefix, so "wms:Layer" is compared as "Layer".
    const char* local = std::strchr(n->pszValue, ':');
    local = local ? local + 1 : n->pszValue;
    if (EQUAL(local, "Layer")) {
      const char* name = CPLGetXMLValue(const_cast<CPLXMLNode*>(n), "Name", nullptr);
      const char* title = CPLGetXMLValue(const_cast<CPLXMLNode*>(n), "Title", "");
      if (name && *name) out.push_back({FromUtf8(name), FromUtf8(title)});
    }
    // Descends into every element, named layer or not, since layers nest inside groups. Parents
    // are added before their children, which gives document order.
    CollectLayers(n->psChild, out, depth + 1);
  }
}

}  // namespace

GkWebAnswer GkHttpGet(const String& url, const GkWebOptions& options) {
  GkWebAnswer answer;
  if (!IsHttpAddress(url)) {
    answer.Error = u"not an http(s) address";
    return answer;
  }
  detail::EnsureGdal();
  detail::GdalErrorScope errors;
  CPLStringList opts;
  // Zero or a negative value falls back to the default of 30 seconds here and 10 for the
  // connection, as it could otherwise mean no limit.
  opts.SetNameValue("TIMEOUT", std::to_string(options.TimeoutSeconds > 0 ? options.TimeoutSeconds : 30).c_str());
  opts.SetNameValue("CONNECTTIMEOUT",
                    std::to_string(options.ConnectTimeoutSeconds > 0 ? options.ConnectTimeoutSeconds : 10).c_str());
  // One call makes one attempt, so the time-outs above are not multiplied by retries.
  opts.SetNameValue("MAX_RETRY", "0");
  // Certificates are always verified (UNSAFESSL is never set).
  Sink sink{&answer.Body, options.MaxAnswerBytes};
  std::string u = ToUtf8(url);
  CPLHTTPResult* r = CPLHTTPFetchEx(u.c_str(), opts.List(), nullptr, nullptr, WriteBody, &sink);
  if (!r) {
    answer.Error = u"the request failed";
    return answer;
  }
  if (r->pszContentType) answer.ContentType = r->pszContentType;
  // GDAL reports an HTTP error status as "HTTP error code : N"; any other
  // error text is a transport failure (time-out, refused certificate).
  if (r->pszErrBuf) {
    const char* code = std::strstr(r->pszErrBuf, "HTTP error code : ");
    // The numeric HTTP status is available only within this text: "HTTP error code : 404" gives
    // 404. Without the marker the status stays 0.
    if (code) answer.Status = std::atoi(code + std::strlen("HTTP error code : "));
  } else if (r->nStatus == 0) {
    // The result does not carry the exact success code, so each successful transfer is recorded as
    // 200.
    answer.Status = 200;
  }
  // Tested first because the sink's refusal also makes the transfer fail, and the transport's own
  // error text would hide the real reason.
  if (sink.tooLarge) answer.Error = u"the answer is too large";
  else if (r->nStatus != 0 || r->pszErrBuf) answer.Error = FromUtf8(r->pszErrBuf ? r->pszErrBuf : "the request failed");
  answer.Ok = answer.Error.empty() && answer.Status >= 200 && answer.Status < 300;
  // Content type and error text have been copied by now; the body was never held by the result,
  // since WriteBody put it in the answer.
  CPLHTTPDestroyResult(r);
  return answer;
}

GkWebLayer::GkWebLayer(GkLayerKind kind, const String& address, GkWebOptions options)
    : kind_(kind), options_(options) {
  if (kind != GkLayerKind::WMS && kind != GkLayerKind::TMS) throw GkError("a web layer is a WMS or a TMS layer");
  if (!IsHttpAddress(address)) throw GkError("not an http(s) address: " + ToUtf8(address));
  path_ = address;
}

String GkWebLayer::BuildGetCapabilitiesRequest() const {
  return FromUtf8(WithQuery(Path()) + "SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities");
}

String GkWebLayer::BuildGetMapRequest(const GkExtent& e, int32_t width, int32_t height) const {
  std::string layers;
  for (const auto& l : serviceLayers_) {
    if (!layers.empty()) layers += ',';
    layers += ToUtf8(l);
  }
  // CRS:84 is longitude and latitude with longitude first, which is why a layer without an EPSG
  // code takes the easting-first box below.
  std::string crs = CS().EPSG() > 0 ? "EPSG:" + std::to_string(CS().EPSG()) : "CRS:84";
  // For X 10 to 11 and Y 50 to 51, a geographic EPSG system gives 50,10,51,11 and the other branch
  // gives 10,50,11,51. Swapped axes would ask the server for a different place.
  std::string bbox = CS().EPSG() > 0 && CS().IsGeographic()
                         ? Num(e.YMin) + "," + Num(e.XMin) + "," + Num(e.YMax) + "," + Num(e.XMax)
                         : Num(e.XMin) + "," + Num(e.YMin) + "," + Num(e.XMax) + "," + Num(e.YMax);
  std::string q = WithQuery(Path()) + "SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&LAYERS=" + PercentEncode(layers) +
                  "&STYLES=&CRS=" + PercentEncode(crs) + "&BBOX=" + PercentEncode(bbox) +
                  "&WIDTH=" + std::to_string(width) + "&HEIGHT=" + std::to_string(height) +
                  "&FORMAT=" + PercentEncode("image/png") + "&TRANSPARENT=TRUE";
  return FromUtf8(q);
}

// Sizes outside 1 to 8192 are answered with an error before any request is sent.
GkWebAnswer GkWebLayer::GetMap(const GkExtent& e, int32_t width, int32_t height) const {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    GkWebAnswer a;
    a.Error = u"bad image size";
    return a;
  }
  return GkHttpGet(BuildGetMapRequest(e, width, height), options_);
}

std::vector<GkWMSSubLayer> GkWebLayer::GetSubLayers() const {
  GkWebAnswer a = GkHttpGet(BuildGetCapabilitiesRequest(), options_);
  if (!a.Ok) throw GkError("the service cannot be read: " + ToUtf8(Path()) + ": " + ToUtf8(a.Error));
  try {
    return GkParseWMSCapabilities(std::string(a.Body.begin(), a.Body.end()));
  } catch (const GkError&) {
    throw GkError("the service's capabilities are no XML: " + ToUtf8(Path()));
  }
}

std::vector<GkWMSSubLayer> GkParseWMSCapabilities(const std::string& xml) {
  detail::GdalErrorScope errors;
  // The parser reads a C string and would stop at a null character, taking the text before it for
  // the whole document.
  if (xml.find('\0') != std::string::npos) throw GkError("no XML");
  CPLXMLNode* root = CPLParseXMLString(xml.c_str());
  if (!root) throw GkError("no XML");
  std::vector<GkWMSSubLayer> out;
  CollectLayers(root, out, 0);
  CPLDestroyXMLNode(root);
  return out;
}

String GkWebLayer::TileRequest(int32_t z, int32_t x, int32_t y) const {
  String t = Path();
  auto replace = [&t](const String& key, int32_t v) {
    String val = IntToStr(v);
    // The search resumes behind the inserted number, so inserted text is not scanned again and
    // repeated placeholders are all filled. The template "{z}/{x}/{y}.png" with z 3, x 4, y 2
    // gives "3/4/2.png"; y goes in as passed, without flipping the row.
    for (size_t p = t.find(key); p != String::npos; p = t.find(key, p + val.size())) t.replace(p, key.size(), val);
  };
  replace(u"{z}", z);
  replace(u"{x}", x);
  replace(u"{y}", y);
  return t;
}

}  // namespace stavix::gk
