/*
 * Turns EPSG codes, WKT texts and ".PRJ" files into GkCoordSystem values and converts points
 * between them through OGR. The three sources end in FromSRS, which packs the library's object
 * into a plain value around its WKT2 text; later operations parse that text again with ImportWKT,
 * so callers share no OGR object. A look-up by code asks the process-wide cache, then the library,
 * then the folder's files. Transformations are cached per thread under their pair of WKT texts.
 */
#include "maps/GK_CoordSystem.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <cpl_error.h>
#include <cpl_conv.h>
#include <ogr_spatialref.h>
#include <ogr_srs_api.h>

#include "core/StavixTypes.h"

namespace stavix::gk {

namespace {

// Keeps GDAL's error texts off stderr for the calls of this scope (the
// handler stack is per thread).
struct QuietErrors {
  QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietErrors() { CPLPopErrorHandler(); }
  // A copy would pop a handler in its destructor that it had not pushed, so copying is barred.
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;
};

// A ".PRJ" file larger than this is no coordinate system definition.
constexpr std::uintmax_t kMaxPrjBytes = 1u << 20;

// The library allocates the text, so it is freed here after a failed export too. A failure gives
// an empty string, which makes the GkCoordSystem built from it the unknown one.
std::string ToWKT(const OGRSpatialReference& srs) {
  char* text = nullptr;
  const char* options[] = {"FORMAT=WKT2_2019", nullptr};
  std::string out;
  if (srs.exportToWkt(&text, options) == OGRERR_NONE && text) out = text;
  CPLFree(text);
  return out;
}

// Tries three ways in turn: the authority code the definition carries, OGR's own identification,
// then a search for similar systems. The argument is not const because AutoIdentifyEPSG may write
// the code it finds into it, after which name and code must be fetched again.
int32_t EPSGOf(OGRSpatialReference& srs) {
  const char* name = srs.GetAuthorityName(nullptr);
  const char* code = srs.GetAuthorityCode(nullptr);
  if (!name || !code || !EQUAL(name, "EPSG")) {
    if (srs.AutoIdentifyEPSG() == OGRERR_NONE) {
      name = srs.GetAuthorityName(nullptr);
      code = srs.GetAuthorityCode(nullptr);
    }
  }
  if (name && code && EQUAL(name, "EPSG")) return int32_t(std::atol(code));
  // A definition without its code (a MapInfo or ESRI file): the library's
  // best match when it is certain enough.
  int count = 0;
  int* confidence = nullptr;
  OGRSpatialReferenceH* matches = srs.FindMatches(nullptr, &count, &confidence);
  int32_t found = 0;
  // Matches come sorted by falling confidence, on a scale up to 100, so looking at the first is
  // enough. At 70 it is taken; at 69 the code stays 0.
  if (matches && count > 0 && confidence[0] >= 70) {
    auto* m = OGRSpatialReference::FromHandle(matches[0]);
    const char* mn = m->GetAuthorityName(nullptr);
    const char* mc = m->GetAuthorityCode(nullptr);
    if (mn && mc && EQUAL(mn, "EPSG")) found = int32_t(std::atol(mc));
  }
  // The strings mn and mc belong to the references freed here, which is why the code was turned
  // into a number before.
  OSRFreeSRSArray(matches);
  CPLFree(confidence);
  return found;
}

GkCoordSystem FromSRS(OGRSpatialReference& srs, int32_t epsg) {
  GkExtent validity;
  double w = 0, s = 0, e = 0, n = 0;
  const char* areaName = nullptr;
  // OGR reports unknown bounds as -1000. The test keeps them out, and the extent then stays as
  // default constructed.
  if (srs.GetAreaOfUse(&w, &s, &e, &n, &areaName) && w > -1000) {
    validity.XMin = w;
    validity.YMin = s;
    validity.XMax = e;
    validity.YMax = n;
  }
  const char* nm = srs.GetName();
  return GkCoordSystem(epsg, ToWKT(srs), FromUtf8(nm ? nm : ""), validity);
}

// Reads a spatial reference from WKT (or ESRI WKT) without file or network
// access. Easting first.
bool ImportWKT(const std::string& wkt, OGRSpatialReference& srs) {
  // With this strategy x is easting or longitude even where the authority puts latitude first, as
  // EPSG 4326 does. Without it the coordinates of such systems would be swapped in a conversion.
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  // The parser takes a C string and would stop at an embedded zero, reading just the start of the
  // text.
  if (wkt.empty() || wkt.find('\0') != std::string::npos) return false;
  // SetFromUserInput also accepts file names and URLs; the limitations switch those off. Short
  // forms such as "EPSG:4326" still work besides WKT.
  return srs.SetFromUserInput(wkt.c_str(), OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS) == OGRERR_NONE;
}

// Codes the library knows (or knows not to know), looked up once.
std::mutex gCacheMutex;
std::map<int32_t, GkCoordSystem> gLibraryCache;

// The mutex is not held while the library works, so two threads may look up the same code at once;
// emplace then keeps the entry that came first. A failed import is stored as the unknown system,
// so the next call answers false from the cache.
bool LibraryCS(int32_t epsg, GkCoordSystem& out) {
  {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    auto it = gLibraryCache.find(epsg);
    if (it != gLibraryCache.end()) {
      out = it->second;
      return !out.IsUnknown();
    }
  }
  QuietErrors quiet;
  OGRSpatialReference srs;
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  GkCoordSystem cs;
  if (srs.importFromEPSG(epsg) == OGRERR_NONE) cs = FromSRS(srs, epsg);
  std::lock_guard<std::mutex> lock(gCacheMutex);
  gLibraryCache.emplace(epsg, cs);
  out = cs;
  return !cs.IsUnknown();
}

// Reads the files anew at each call and returns the definition of the first one identified as
// epsg. A folder that cannot be listed gives no files and so the unknown system, without an
// exception.
GkCoordSystem FromPrjFiles(int32_t epsg, const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& p = it->path();
    if (!it->is_regular_file(ec)) continue;
    String ext = FromUtf8(p.extension().string());
    if (SameText(ext, u".PRJ")) files.push_back(p);
  }
  // Listing order: by name, so the answer does not depend on the file system.
  std::sort(files.begin(), files.end());
  QuietErrors quiet;
  for (const auto& p : files) {
    std::error_code sec;
    auto size = std::filesystem::file_size(p, sec);
    if (sec || size > kMaxPrjBytes) continue;
    std::ifstream in(p, std::ios::binary);
    std::string wkt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!wkt.empty() && (wkt.back() == '\n' || wkt.back() == '\r' || wkt.back() == ' ')) wkt.pop_back();
    OGRSpatialReference srs;
    if (!ImportWKT(wkt, srs)) continue;
    if (EPSGOf(srs) == epsg) return FromSRS(srs, epsg);
  }
  return {};
}

// Per-thread cache of transformations; the handles never leave the thread.
struct TransformCache {
  struct Entry {
    std::string from, to;
    std::unique_ptr<OGRCoordinateTransformation> ct;
  };
  std::vector<Entry> entries;  // most recent last, at most kMax
  static constexpr size_t kMax = 16;

  // The key has a direction: A to B and B to A are two entries. A hit does not move its entry, so
  // with 16 present the one created first is dropped. The cache owns the returned pointer, which a
  // later call may invalidate.
  OGRCoordinateTransformation* Get(const GkCoordSystem& from, const GkCoordSystem& to) {
    for (auto& e : entries)
      if (e.from == from.WKT() && e.to == to.WKT()) return e.ct.get();
    OGRSpatialReference a, b;
    if (!ImportWKT(from.WKT(), a) || !ImportWKT(to.WKT(), b)) return nullptr;
    // The transformation copies both references, so a and b may go out of scope.
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&a, &b));
    if (!ct) return nullptr;
    if (entries.size() >= kMax) entries.erase(entries.begin());
    entries.push_back(Entry{from.WKT(), to.WKT(), std::move(ct)});
    return entries.back().ct.get();
  }
};

}  // namespace

bool GkCoordSystem::IsGeographic() const {
  if (IsUnknown()) return false;
  QuietErrors quiet;
  OGRSpatialReference srs;
  return ImportWKT(wkt_, srs) && srs.IsGeographic();
}

// The library comes first, so a file in the folder cannot replace a code the library knows.
GkCoordSystem GkCSByEPSG(int32_t epsg, const std::filesystem::path& configFolder) {
  if (epsg <= 0) return {};
  GkCoordSystem cs;
  if (LibraryCS(epsg, cs)) return cs;
  return FromPrjFiles(epsg, configFolder);
}

GkCoordSystem GkCSFromWKT(const std::string& wkt) {
  QuietErrors quiet;
  OGRSpatialReference srs;
  if (!ImportWKT(wkt, srs)) return {};
  return FromSRS(srs, EPSGOf(srs));
}

// Transforms copies and writes them back after success, which leaves the arguments untouched on
// failure. Without z a height of 0 goes in and the resulting height is dropped.
bool GkConvertPoint(const GkCoordSystem& from, const GkCoordSystem& to, double& x, double& y, double* z) {
  if (from.IsUnknown() || to.IsUnknown()) return false;
  if (from.WKT() == to.WKT()) return true;
  thread_local TransformCache cache;
  QuietErrors quiet;
  OGRCoordinateTransformation* ct = cache.Get(from, to);
  if (!ct) return false;
  double px = x, py = y, pz = z ? *z : 0.0;
  int ok = 0;
  // Transform's own result and the flag of the single point are both tested before px, py and pz
  // are used.
  if (!ct->Transform(1, &px, &py, &pz, nullptr, &ok) || !ok) return false;
  x = px;
  y = py;
  if (z) *z = pz;
  return true;
}

GkCoordSystem GkGeographicOf(const GkCoordSystem& cs) {
  if (cs.IsUnknown()) return {};
  QuietErrors quiet;
  OGRSpatialReference srs;
  if (!ImportWKT(cs.WKT(), srs)) return {};
  // CloneGeogCS hands its result over to the caller, hence the owning pointer.
  std::unique_ptr<OGRSpatialReference> geo(srs.CloneGeogCS());
  if (!geo) return {};
  geo->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return FromSRS(*geo, EPSGOf(*geo));
}

GkCoordSystem GkWGS84() { return GkCSByEPSG(4326); }

}  // namespace stavix::gk
