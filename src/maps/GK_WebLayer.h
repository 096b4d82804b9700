#pragma once
// Web map (WMS) and tile (TMS) layers. Requests go over HTTP(S) with
// time-outs and certificate verification (never switched off); only "http"
// and "https" addresses are accepted.
//
// Threads: a web layer belongs to one thread; each request is independent.
#include <cstdint>
#include <string>
#include <vector>

#include "core/StavixTypes.h"
#include "maps/GK_Layer.h"
#include "maps/GK_Types.h"

namespace stavix::gk {

struct GkWebOptions {
  int32_t ConnectTimeoutSeconds = 10;
  int32_t TimeoutSeconds = 30;
  size_t MaxAnswerBytes = 64u << 20;  // a larger answer is refused
};

struct GkWebAnswer {
  bool Ok = false;          // HTTP 2xx and a body within the limit
  int32_t Status = 0;       // HTTP status, 0 when there was none
  String Error;             // time-out, refused certificate, ...
  std::string ContentType;
  std::vector<uint8_t> Body;
};

struct GkWMSSubLayer {
  String Name;
  String Title;
};

class GkWebLayer : public GkLayer {
 public:
  // kind is WMS or TMS; the address must be http(s) (GkError otherwise).
  GkWebLayer(GkLayerKind kind, const String& address, GkWebOptions options = {});
  GkLayerKind Kind() const override { return kind_; }
  const GkWebOptions& Options() const { return options_; }

  // WMS: the service layers to show, in order.
  std::vector<String>& ServiceLayers() { return serviceLayers_; }
  const std::vector<String>& ServiceLayers() const { return serviceLayers_; }

  // WMS GetMap request for an extent and image size (WMS 1.3.0, the layer's
  // EPSG code as CRS, easting-first bounding box for projected systems and
  // latitude-first for EPSG 4326 as 1.3.0 wants; PNG). Values are
  // percent-encoded.
  String BuildGetMapRequest(const GkExtent& e, int32_t width, int32_t height) const;
  String BuildGetCapabilitiesRequest() const;
  // Fetches the map image / the capabilities' sub-layers.
  GkWebAnswer GetMap(const GkExtent& e, int32_t width, int32_t height) const;
  std::vector<GkWMSSubLayer> GetSubLayers() const;  // raises GkError on failure

  // TMS: the tile address template ("{z}", "{x}", "{y}" replaced).
  String TileRequest(int32_t z, int32_t x, int32_t y) const;

 private:
  GkLayerKind kind_;
  GkWebOptions options_;
  std::vector<String> serviceLayers_;
};

// The named layers of a WMS capabilities document, in document order (a
// layer without a name is a group only). Raises GkError for text that is no
// XML. Linear in the text; nesting is followed to a depth of 64.
std::vector<GkWMSSubLayer> GkParseWMSCapabilities(const std::string& xml);

// A GET request with the options' time-outs and certificate checks.
GkWebAnswer GkHttpGet(const String& url, const GkWebOptions& options);

}  // namespace stavix::gk
