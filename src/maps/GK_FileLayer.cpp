/*
 * Reads local raster and vector files into layers and writes vector layers through GDAL. Opening
 * checks the name, finds the extension's row in a driver table and lets GDAL try just the drivers
 * of that row; vector data is copied into memory, while a raster layer is handed the open dataset.
 * Writing goes to a staging directory beside the target, whose files are moved into place once the
 * dataset is closed without a recorded error. The last error text is kept per thread and cleared
 * when a GdalErrorScope begins.
 */
#include "maps/GK_FileLayer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_GdalSupport.h"
#include "maps/GK_RasterLayer.h"
#include "maps/GK_Types.h"
#include "maps/GK_VectorLayer.h"

namespace stavix::gk {

// ------------------------------------------------------------------ support

namespace detail {

// Threads may call this at the same time: later ones wait until the registration is done. It must
// run before a driver is looked up or a file opened, since GDAL has no drivers until then.
void EnsureGdal() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

namespace {
thread_local std::string tLastGdalMessage;
// Keeps the latest failure and drops warnings and debug output. GkWriteVectorFile takes a
// non-empty text as a failed write, so recording warnings here would make it refuse files that
// were written properly.
void CPL_STDCALL RememberError(CPLErr cls, CPLErrorNum, const char* msg) {
  if (cls >= CE_Failure && msg) tLastGdalMessage = msg;
}
}  // namespace

// The text is shared by the whole thread, so a scope opened inside another one erases what the
// outer one had recorded.
GdalErrorScope::GdalErrorScope() {
  tLastGdalMessage.clear();
  CPLPushErrorHandler(RememberError);
}
GdalErrorScope::~GdalErrorScope() { CPLPopErrorHandler(); }
std::string GdalErrorScope::LastMessage() const { return tLastGdalMessage; }

// Appends the thread's recorded text, so call it while the GdalErrorScope of the failed operation
// is still the latest one.
std::string Describe(const char* what, const String& fileName) {
  std::string s = std::string(what) + ": " + ToUtf8(fileName);
  if (!tLastGdalMessage.empty()) s += ": " + tLastGdalMessage;
  return s;
}

// Returns the extension in upper case without its dot: "map.shp" gives "SHP". A dot before the
// last separator belongs to a folder, so "a.b/file" gives an empty string.
String ExtensionOf(const String& fileName) {
  size_t slash = fileName.find_last_of(u"/\\");
  size_t dot = fileName.rfind(u'.');
  if (dot == String::npos || (slash != String::npos && dot < slash)) return {};
  return UpperCaseAscii(StringView(fileName).substr(dot + 1));
}

// The staging directory is made inside the target's own folder, so that Commit can rename within
// one file system instead of copying.
StagedOutput::StagedOutput(const String& targetFileName) {
  std::filesystem::path target(ToUtf8(targetFileName));
  std::filesystem::path dir = target.parent_path();
  // A bare file name has no parent path; "." then stands for the current directory.
  if (dir.empty()) dir = ".";
  targetDir_ = dir.string();
  static std::atomic<uint64_t> counter{0};
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto name = ".gk-" + std::to_string(rd()) + "-" + std::to_string(counter++);
    std::error_code ec;
    // The result is false when the name already exists, so a directory made by someone else is not
    // taken over. The next of the 16 attempts uses a new name.
    if (std::filesystem::create_directory(dir / name, ec)) {
      dir_ = (dir / name).string();
      break;
    }
  }
  if (dir_.empty()) throw GkError("cannot write into " + targetDir_);
  // The staged file bears the target's own name: drivers derive the names of side files from it,
  // such as .shx and .dbf beside .shp, and Commit keeps the names it finds.
  staged_ = (std::filesystem::path(dir_) / target.filename()).string();
}

// Removes the directory with whatever is still in it, so output that was not committed disappears.
// The error code form is used because a destructor must not throw.
StagedOutput::~StagedOutput() {
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

// Moves the directory's whole content, so side files arrive together with the main file, and
// replaces existing files of the same name. The moves are made one by one: after a failed rename,
// files moved earlier stay in the target folder.
void StagedOutput::Commit() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code rec;
    std::filesystem::rename(it->path(), std::filesystem::path(targetDir_) / it->path().filename(), rec);
    if (rec) throw GkError("cannot move " + it->path().filename().string() + " into " + targetDir_);
  }
  if (ec) throw GkError("cannot list " + dir_);
}

}  // namespace detail

using detail::Describe;
using detail::ImportWkt;
using detail::ExtensionOf;
using detail::GdalErrorScope;

namespace {

// A file layer holds at most this many shapes and points: a larger file is
// refused rather than read into memory.
constexpr size_t kMaxShapes = 2'000'000;
constexpr size_t kMaxPoints = 20'000'000;

struct DriverRow {
  const char16_t* ext;
  const char* drivers;  // comma separated allowed drivers
  bool raster;
};

// Extensions are in upper case without a dot, to match ExtensionOf. Where a row names several
// drivers, as for GRD, GDAL picks the one that recognises the file's content. The public extension
// lists are built from this table in its order.
constexpr DriverRow kDrivers[] = {
    {u"SHP", "ESRI Shapefile", false},
    {u"DXF", "DXF", false},
    {u"CSV", "CSV", false},
    {u"GEOJSON", "GeoJSON", false},
    {u"JSON", "GeoJSON", false},
    {u"KML", "KML", false},
    {u"GML", "GML", false},
    {u"MIF", "MapInfo File", false},
    {u"TAB", "MapInfo File", false},
    {u"JPG", "JPEG", true},
    {u"JPEG", "JPEG", true},
    {u"TIF", "GTiff", true},
    {u"TIFF", "GTiff", true},
    {u"GRD", "GSAG,GSBG,GS7BG,AAIGrid", true},
    {u"IMG", "HFA", true},
    {u"PNG", "PNG", true},
};

const DriverRow* RowOf(const String& fileName) {
  String ext = ExtensionOf(fileName);
  for (const auto& r : kDrivers)
    if (ext == r.ext) return &r;
  return nullptr;
}

// Days since 1899-12-30 of a civil date (proleptic Gregorian).
double DateValue(int y, int m, int d, int hh, int mm, float ss) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last in its year.
  y -= m <= 2;
  // The shift by 399 makes the division round down for negative years too.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // Day of the year counted from 1 March, which is 0. For 1 January the month number is 10, giving
  // (1530 + 2) / 5 = 306.
  const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Example 2000-01-01: y is 1999, era 4, yoe 399, doy 306 and doe 146037, so days1970 is 584388 +
  // 146037 - 719468 = 10957, and the value returned is 10957 + 25569 = 36526.
  const long days1970 = long(era) * 146097 + long(doe) - 719468;
  return double(days1970 + 25569) + (hh * 3600.0 + mm * 60.0 + ss) / 86400.0;
}

// Inverse of DateValue. Rounding down keeps the time part positive before the base date as well:
// -0.25 is day -1 plus 0.75, that is 18:00 on 1899-12-29.
void CivilFromDate(double value, int& y, int& m, int& d, int& hh, int& mm, float& ss) {
  double whole = std::floor(value);
  long z = long(whole) - 25569 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March. For the value 36526 doy is 306, so mp is 1532 / 153 = 10, the day is
  // 306 - 306 + 1 = 1 and the month 10 - 9 = 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(long(yoe) + era * 400 + (m <= 2));
  double secs = std::round((value - whole) * 86400.0);
  hh = int(secs / 3600);
  mm = int((secs - hh * 3600) / 60);
  ss = float(secs - hh * 3600 - mm * 60);
}

// OGR has no boolean type but a subtype of the integer, which is why the subtype is asked for.
// Types without a case, such as lists and times, become strings, and ValueOf then fetches their
// text form.
GkFieldType FieldTypeOf(OGRFieldDefnH fd) {
  switch (OGR_Fld_GetType(fd)) {
    case OFTInteger:
      return OGR_Fld_GetSubType(fd) == OFSTBoolean ? GkFieldType::Boolean : GkFieldType::Number;
    case OFTInteger64:
      return GkFieldType::Number;
    case OFTReal:
      return GkFieldType::Float;
    case OFTDate:
    case OFTDateTime:
      return GkFieldType::Date;
    default:
      return GkFieldType::String;
  }
}

// Flattens nested OGR geometries into the list of parts and the one kind that a GkShape takes.
// ReadVector uses one reader for the whole file, so points adds up over its features and layers,
// and Line tests the sum against kMaxPoints.
class ShapeReader {
 public:
  explicit ShapeReader(GkVectorLayer& layer) : layer_(layer) {}

  // Nested calls append to the same parts and may change kind. A null geometry changes neither, so
  // a feature without geometry becomes a Point shape with no parts.
  void AddGeometry(OGRGeometryH g, std::vector<std::vector<GkPoint>>& parts, GkShapeKind& kind) {
    if (!g) return;
    OGRwkbGeometryType t = wkbFlatten(OGR_G_GetGeometryType(g));
    switch (t) {
      case wkbPoint:
        // In a collection of two points the first finds parts empty and gives Point; the second
        // gives MultiPoint.
        kind = parts.empty() ? GkShapeKind::Point : GkShapeKind::MultiPoint;
        if (!OGR_G_IsEmpty(g)) parts.push_back({Pt(g, 0)});
        break;
      case wkbMultiPoint:
        kind = GkShapeKind::MultiPoint;
        // The nested call for the first member finds parts empty and sets Point, so kind is set
        // back after each member.
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) AddGeometry(OGR_G_GetGeometryRef(g, i), parts, kind), kind = GkShapeKind::MultiPoint;
        break;
      case wkbLineString:
      case wkbLinearRing:
      case wkbCircularString:
      case wkbCompoundCurve: {
        OGRGeometryH line = g;
        OGRGeometryH owned = nullptr;
        // OGR_G_ForceToLineString consumes its argument. It gets a clone, because g still belongs
        // to its feature, and the result has to be destroyed below.
        if (t != wkbLineString && t != wkbLinearRing) line = owned = OGR_G_ForceToLineString(OGR_G_Clone(g));
        parts.push_back(Line(line));
        if (owned) OGR_G_DestroyGeometry(owned);
        // A line that follows a polygon in a collection does not turn the shape back into an Arc.
        if (kind != GkShapeKind::Polygon) kind = GkShapeKind::Arc;
        break;
      }
      case wkbPolygon:
        kind = GkShapeKind::Polygon;
        // Outer and inner rings become parts alike, without a mark for holes. The polygons of a
        // multipolygon put their rings into the same list.
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) parts.push_back(Line(OGR_G_GetGeometryRef(g, i)));
        break;
      case wkbMultiLineString:
      case wkbMultiPolygon:
      case wkbGeometryCollection:
      case wkbMultiCurve:
      case wkbMultiSurface:
      case wkbCurvePolygon:
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) AddGeometry(OGR_G_GetGeometryRef(g, i), parts, kind);
        break;
      default: {
        // Types without a case above are tried in their linear form. Comparing the types stops an
        // endless recursion: a result of the same type as g is dropped and adds no part.
        OGRGeometryH lin = OGR_G_GetLinearGeometry(g, 0, nullptr);
        if (lin && wkbFlatten(OGR_G_GetGeometryType(lin)) != t) AddGeometry(lin, parts, kind);
        if (lin) OGR_G_DestroyGeometry(lin);
      }
    }
  }

  size_t points = 0;

 private:
  GkPoint Pt(OGRGeometryH g, int i) {
    ++points;
    // OGR gives 0 as the height of a geometry that has none.
    return {OGR_G_GetX(g, i), OGR_G_GetY(g, i), OGR_G_GetZ(g, i)};
  }
  std::vector<GkPoint> Line(OGRGeometryH g) {
    std::vector<GkPoint> out;
    int n = OGR_G_GetPointCount(g);
    // Tested before the reserve, so that an oversized line is refused before memory is taken for
    // it.
    if (points + size_t(n) > kMaxPoints) throw GkError("the file holds too many points");
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) out.push_back(Pt(g, i));
    return out;
  }
  GkVectorLayer& layer_;
};

// The type passed is that of the united field, which may differ from the file's own: an integer
// column is read as text when an earlier layer made the field a String. Unset and null values both
// give a default Variant.
Variant ValueOf(OGRFeatureH f, int i, GkFieldType type) {
  if (!OGR_F_IsFieldSetAndNotNull(f, i)) return Variant();
  switch (type) {
    case GkFieldType::String:
      return Variant::FromString(FromUtf8(OGR_F_GetFieldAsString(f, i)));
    case GkFieldType::Number:
      return Variant::FromInt64(OGR_F_GetFieldAsInteger64(f, i));
    case GkFieldType::Float:
      return Variant::FromDouble(OGR_F_GetFieldAsDouble(f, i));
    case GkFieldType::Boolean:
      return Variant::FromBool(OGR_F_GetFieldAsInteger(f, i) != 0);
    case GkFieldType::Date: {
      int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
      float ss = 0;
      if (!OGR_F_GetFieldAsDateTimeEx(f, i, &y, &m, &d, &hh, &mm, &ss, &tz) || m < 1 || m > 12)
        return Variant();
      return Variant::FromDate(DateValue(y, m, d, hh, mm, ss));
    }
  }
  return Variant();
}

// Unites the layers of the dataset into one. For each source layer, map and types translate its
// columns into the fields of the result; the shapes follow one another in reading order.
std::unique_ptr<GkVectorLayer> ReadVector(GDALDatasetH ds, const String& fileName) {
  auto layer = std::make_unique<GkVectorLayer>();
  ShapeReader reader(*layer);
  bool csSet = false;
  for (int li = 0; li < GDALDatasetGetLayerCount(ds); ++li) {
    OGRLayerH ol = GDALDatasetGetLayer(ds, li);
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(ol);
    // Field index in this layer -> index in ours (fields of all layers are
    // united by name).
    std::vector<int32_t> map;
    std::vector<GkFieldType> types;
    for (int fi = 0; fi < OGR_FD_GetFieldCount(defn); ++fi) {
      OGRFieldDefnH fd = OGR_FD_GetFieldDefn(defn, fi);
      String name = FromUtf8(OGR_Fld_GetNameRef(fd));
      GkFieldType t = FieldTypeOf(fd);
      int32_t idx = layer->FindField(name);
      if (idx < 0 && !name.empty()) {
        layer->AddField(name, t, t == GkFieldType::Date ? 0 : OGR_Fld_GetWidth(fd), OGR_Fld_GetPrecision(fd));
        idx = layer->FindField(name);
      }
      // A column without a name has index -1 here, and its values are skipped below.
      map.push_back(idx);
      types.push_back(idx >= 0 ? layer->Fields()[size_t(idx)].Type : t);
    }
    // The first system that can be exported as text serves for the whole result. Coordinates of
    // later layers are taken over as they are.
    if (!csSet) {
      if (OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(ol)) {
        char* wkt = nullptr;
        if (OSRExportToWkt(srs, &wkt) == OGRERR_NONE && wkt) {
          layer->SetCS(GkCSFromWKT(wkt));
          csSet = true;
        }
        CPLFree(wkt);
      }
    }
    OGR_L_ResetReading(ol);
    while (OGRFeatureH f = OGR_L_GetNextFeature(ol)) {
      // The caller owns the feature. The guard destroys it also when a limit raises an exception,
      // and it must outlive the use of the geometry, which belongs to the feature.
      std::unique_ptr<void, void (*)(void*)> guard(f, [](void* p) { OGR_F_Destroy(static_cast<OGRFeatureH>(p)); });
      if (layer->ShapeCount() >= kMaxShapes) throw GkError("the file holds too many shapes: " + ToUtf8(fileName));
      std::vector<std::vector<GkPoint>> parts;
      GkShapeKind kind = GkShapeKind::Point;
      reader.AddGeometry(OGR_F_GetGeometryRef(f), parts, kind);
      // A shape is made even if no part was found, so the feature's field values are kept.
      GkShape& s = layer->CreateShape(kind);
      for (auto& part : parts) {
        s.AddPart();
        for (auto& p : part) s.AddPoint(p);
      }
      for (size_t fi = 0; fi < map.size(); ++fi)
        if (map[fi] >= 0) s.SetFieldByIndex(size_t(map[fi]), ValueOf(f, int(fi), types[fi]));
    }
  }
  layer->RecalcExtent();
  return layer;
}

}  // namespace

// ------------------------------------------------------------------ names

bool GkIsLocalFileName(const String& fileName) {
  // GDAL takes C strings, so an embedded zero would make it open a shorter name than the one
  // checked here.
  if (fileName.empty() || fileName.find(u'\0') != String::npos) return false;
  // Names that begin with "/vsi" select GDAL's virtual file systems, for example archives or
  // network sources.
  if (StartsWithText(fileName, u"/vsi")) return false;
  // "scheme:" or a driver prefix ("PG:", "WMS:", "http:") before the first
  // separator: no local file.
  size_t sep = fileName.find_first_of(u"/\\");
  size_t colon = fileName.find(u':');
  if (colon != String::npos && (sep == String::npos || colon < sep)) return false;
  return true;
}

// Built on the first call and kept until the program ends, so the reference may be held on to.
const std::vector<String>& GkAllowedVectorExtensions() {
  static const std::vector<String> v = [] {
    std::vector<String> out;
    for (const auto& r : kDrivers)
      if (!r.raster) out.emplace_back(r.ext);
    return out;
  }();
  return v;
}

const std::vector<String>& GkAllowedRasterExtensions() {
  static const std::vector<String> v = [] {
    std::vector<String> out;
    for (const auto& r : kDrivers)
      if (r.raster) out.emplace_back(r.ext);
    return out;
  }();
  return v;
}

// Looks at the extension alone; whether the file exists is tested on opening.
bool GkIsAllowedFile(const String& fileName) { return RowOf(fileName) != nullptr; }

// ------------------------------------------------------------------ open

std::unique_ptr<GkLayer> GkOpenFileLayer(const String& fileName, const String& name) {
  // The name is checked before the disk or GDAL sees it.
  if (!GkIsLocalFileName(fileName)) throw GkError("not a local file name: " + ToUtf8(fileName));
  const DriverRow* row = RowOf(fileName);
  if (!row) throw GkError("no allowed layer kind for the file: " + ToUtf8(fileName));
  std::error_code ec;
  // This also refuses directories, which some drivers, such as the one for shape files, would open
  // as a dataset.
  if (!std::filesystem::is_regular_file(std::filesystem::path(ToUtf8(fileName)), ec))
    throw GkError("the file does not exist: " + ToUtf8(fileName));
  detail::EnsureGdal();
  GdalErrorScope errors;
  // Splits the row's driver names into the list form GDALOpenEx expects. With such a list GDAL
  // tries no other driver, whatever the file contains.
  CPLStringList drivers(CSLTokenizeString2(row->drivers, ",", 0));
  CPLStringList openOptions;
  if (ExtensionOf(fileName) == u"CSV") {
    // A CSV table has no geometry of its own: the columns named here supply it, as coordinates or
    // as WKT text. KEEP_GEOM_COLUMNS leaves them among the fields as well, and AUTODETECT_TYPE
    // gives numeric columns a number type instead of text.
    openOptions.AddString("X_POSSIBLE_NAMES=XCOORD,X,EASTING,RECHTSWERT,LON*");
    openOptions.AddString("GEOM_POSSIBLE_NAMES=WKT");
    openOptions.AddString("Y_POSSIBLE_NAMES=YCOORD,Y,NORTHING,HOCHWERT,LAT*");
    openOptions.AddString("KEEP_GEOM_COLUMNS=YES");
    openOptions.AddString("AUTODETECT_TYPE=YES");
  }
  // Stops the GML driver from fetching over the network a schema that the file refers to.
  if (row->drivers == std::string("GML")) openOptions.AddString("DOWNLOAD_SCHEMA=NO");
  const std::string path = ToUtf8(fileName);
  // GDAL_OF_VERBOSE_ERROR makes a failed open report an error, which RememberError keeps and
  // Describe adds to the exception's text.
  unsigned flags = (row->raster ? GDAL_OF_RASTER : GDAL_OF_VECTOR) | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR;
  GDALDatasetH ds = GDALOpenEx(path.c_str(), flags, drivers.List(), openOptions.List(), nullptr);
  if (!ds) throw GkError(Describe("the file cannot be opened", fileName));
  if (row->raster) {
    auto layer = std::unique_ptr<GkRasterLayer>(new GkRasterLayer());
    // The layer is handed the open dataset, so this branch does not close it, unlike the vector
    // branch.
    layer->AttachDataset(ds);
    layer->path_ = fileName;
    layer->SetName(name);
    layer->SetCaption(name);
    return layer;
  }
  std::unique_ptr<GkVectorLayer> layer;
  // ReadVector throws when a limit is exceeded, and the dataset has to be closed on that way out
  // too.
  try {
    layer = ReadVector(ds, fileName);
  } catch (...) {
    GDALClose(ds);
    throw;
  }
  GDALClose(ds);
  layer->SetPath(fileName);
  layer->SetName(name);
  layer->SetCaption(name);
  return layer;
}

// ------------------------------------------------------------------ write

namespace {

struct WriteDriver {
  const char16_t* ext;
  const char* driver;
  const char* dsOption;
};

// The MapInfo driver writes TAB files unless told otherwise, so the MIF row needs its creation
// option.
constexpr WriteDriver kWriteDrivers[] = {
    {u"SHP", "ESRI Shapefile", nullptr}, {u"GEOJSON", "GeoJSON", nullptr}, {u"JSON", "GeoJSON", nullptr},
    {u"KML", "KML", nullptr},            {u"GML", "GML", nullptr},         {u"MIF", "MapInfo File", "FORMAT=MIF"},
    {u"TAB", "MapInfo File", nullptr},   {u"CSV", "CSV", nullptr},         {u"DXF", "DXF", nullptr},
};

// Finds the one type the file's layer is declared with. Points and multipoints count as one kind:
// a mix of them gives wkbMultiPoint. Points together with lines make two kinds and an empty layer
// none; both give wkbUnknown, which leaves the type to the features.
OGRwkbGeometryType LayerGeometryType(const GkVectorLayer& layer) {
  bool pt = false, mpt = false, arc = false, poly = false;
  for (const auto& s : layer.Shapes()) {
    switch (s->Kind()) {
      case GkShapeKind::Point: pt = true; break;
      case GkShapeKind::MultiPoint: mpt = true; break;
      case GkShapeKind::Arc: arc = true; break;
      case GkShapeKind::Polygon: poly = true; break;
    }
  }
  int kinds = int(pt || mpt) + int(arc) + int(poly);
  if (kinds != 1) return wkbUnknown;
  if (pt && !mpt) return wkbPoint;
  if (pt || mpt) return wkbMultiPoint;
  if (arc) return wkbMultiLineString;
  return wkbMultiPolygon;
}

// The caller owns the result, which is null for a point shape without points. The layer's type
// decides between single and multiple forms: a one-part line stays a multi-line in a
// wkbMultiLineString layer but becomes a plain line in a wkbUnknown one. Heights are not written.
OGRGeometryH MakeGeometry(const GkShape& s, OGRwkbGeometryType layerType) {
  auto ring = [](const std::vector<GkPoint>& pts, bool close) {
    OGRGeometryH r = OGR_G_CreateGeometry(close ? wkbLinearRing : wkbLineString);
    for (const auto& p : pts) OGR_G_AddPoint_2D(r, p.X, p.Y);
    // A ring must end where it starts: a square given by 4 points gets a fifth, one that is
    // already closed does not.
    if (close && !pts.empty() && (pts.front().X != pts.back().X || pts.front().Y != pts.back().Y))
      OGR_G_AddPoint_2D(r, pts.front().X, pts.front().Y);
    return r;
  };
  switch (s.Kind()) {
    case GkShapeKind::Point:
    case GkShapeKind::MultiPoint: {
      std::vector<GkPoint> pts;
      for (const auto& part : s.Parts()) pts.insert(pts.end(), part.begin(), part.end());
      if (pts.empty()) return nullptr;
      if (pts.size() == 1 && layerType != wkbMultiPoint) {
        OGRGeometryH g = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(g, 0, pts[0].X, pts[0].Y);
        return g;
      }
      OGRGeometryH g = OGR_G_CreateGeometry(wkbMultiPoint);
      for (const auto& p : pts) {
        OGRGeometryH q = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(q, 0, p.X, p.Y);
        // The collection takes q over, so q must not be destroyed here.
        OGR_G_AddGeometryDirectly(g, q);
      }
      return g;
    }
    case GkShapeKind::Arc: {
      OGRGeometryH g = OGR_G_CreateGeometry(wkbMultiLineString);
      for (const auto& part : s.Parts())
        if (part.size() >= 2) OGR_G_AddGeometryDirectly(g, ring(part, false));
      if (OGR_G_GetGeometryCount(g) == 1 && layerType != wkbMultiLineString) {
        // The member belongs to g and would go with it, so it is cloned first.
        OGRGeometryH one = OGR_G_Clone(OGR_G_GetGeometryRef(g, 0));
        OGR_G_DestroyGeometry(g);
        return one;
      }
      return g;
    }
    case GkShapeKind::Polygon: {
      OGRGeometryH poly = OGR_G_CreateGeometry(wkbPolygon);
      // Parts with fewer than three points cannot form a ring and are left out.
      for (const auto& part : s.Parts())
        if (part.size() >= 3) OGR_G_AddGeometryDirectly(poly, ring(part, true));
      if (layerType == wkbMultiPolygon) {
        OGRGeometryH m = OGR_G_CreateGeometry(wkbMultiPolygon);
        OGR_G_AddGeometryDirectly(m, poly);
        return m;
      }
      return poly;
    }
  }
  return nullptr;
}

// Counterpart of FieldTypeOf. The subtype is set before the switch because the caller passes it in
// uninitialised. OFTDate holds no time of day.
OGRFieldType OgrType(GkFieldType t, OGRFieldSubType& sub) {
  sub = OFSTNone;
  switch (t) {
    case GkFieldType::String: return OFTString;
    case GkFieldType::Number: return OFTInteger64;
    case GkFieldType::Float: return OFTReal;
    case GkFieldType::Boolean: sub = OFSTBoolean; return OFTInteger;
    case GkFieldType::Date: return OFTDate;
  }
  return OFTString;
}

}  // namespace

// Builds the file in the staging directory in a fixed order: dataset, layer, fields, shapes,
// closing, error check, Commit. An exception before Commit leaves the target folder's existing
// files as they were.
void GkWriteVectorFile(const GkVectorLayer& layer, const String& fileName) {
  if (!GkIsLocalFileName(fileName)) throw GkError("not a local file name: " + ToUtf8(fileName));
  String ext = ExtensionOf(fileName);
  const WriteDriver* wd = nullptr;
  for (const auto& w : kWriteDrivers)
    if (ext == w.ext) wd = &w;
  if (!wd) throw GkError("no vector format for the file: " + ToUtf8(fileName));
  detail::EnsureGdal();
  GdalErrorScope errors;
  GDALDriverH drv = GDALGetDriverByName(wd->driver);
  if (!drv) throw GkError(std::string("GDAL lacks the driver ") + wd->driver);
  // Declared before dsGuard, so on an exception the dataset is closed first and the directory
  // removed after it.
  detail::StagedOutput out(fileName);
  CPLStringList dsOptions;
  if (wd->dsOption) dsOptions.AddString(wd->dsOption);
  // Zero sizes and no data type ask the driver for a dataset without raster bands.
  GDALDatasetH ds = GDALCreate(drv, out.StagedName().c_str(), 0, 0, 0, GDT_Unknown, dsOptions.List());
  if (!ds) throw GkError(Describe("the file cannot be created", fileName));
  std::unique_ptr<void, void (*)(void*)> dsGuard(ds, [](void* p) { GDALClose(static_cast<GDALDatasetH>(p)); });
  OGRSpatialReferenceH srs = nullptr;
  if (!layer.CS().IsUnknown()) {
    srs = OSRNewSpatialReference(nullptr);
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    std::string wkt = layer.CS().WKT();
    // If the text cannot be read, srs goes back to null and the layer is created without a
    // coordinate system.
    if (ImportWkt(srs, wkt) != OGRERR_NONE) {
      OSRDestroySpatialReference(srs);
      srs = nullptr;
    }
  }
  OGRwkbGeometryType gtype = LayerGeometryType(layer);
  std::string lname = std::filesystem::path(ToUtf8(fileName)).stem().string();
  if (lname.empty()) lname = "layer";
  CPLStringList lco;
  // A CSV file carries points as X and Y columns, other shapes as WKT.
  if (wd->driver == std::string("CSV")) lco.AddString(gtype == wkbPoint ? "GEOMETRY=AS_XY" : "GEOMETRY=AS_WKT");
  OGRLayerH ol = GDALDatasetCreateLayer(ds, lname.c_str(), srs, gtype, lco.List());
  // Freed before ol is tested, so that a failed creation does not leak it.
  if (srs) OSRDestroySpatialReference(srs);
  if (!ol) throw GkError(Describe("the layer cannot be created", fileName));
  const bool dxf = wd->driver == std::string("DXF");
  // Our field index -> index in the file (-1 when the format has no place
  // for it, as DXF).
  std::vector<int> map(layer.Fields().size(), -1);
  for (size_t i = 0; i < layer.Fields().size(); ++i) {
    const GkFieldDef& f = layer.Fields()[i];
    // A skipped field keeps its slot with -1, so i means the same field in map, Fields() and
    // GetFieldByIndex.
    if (f.Deleted || dxf) continue;
    OGRFieldSubType sub;
    OGRFieldType t = OgrType(f.Type, sub);
    std::string fname = ToUtf8(f.Name);
    OGRFieldDefnH fd = OGR_Fld_Create(fname.c_str(), t);
    OGR_Fld_SetSubType(fd, sub);
    if (f.Width > 0 && f.Type != GkFieldType::Date) OGR_Fld_SetWidth(fd, f.Width);
    if (f.Type == GkFieldType::Float && f.Decimals > 0) OGR_Fld_SetPrecision(fd, f.Decimals);
    // TRUE allows the driver to adapt a definition it cannot store as given.
    OGRErr err = OGR_L_CreateField(ol, fd, TRUE);
    OGR_Fld_Destroy(fd);
    if (err != OGRERR_NONE) throw GkError(Describe("the field cannot be created", f.Name));
    // The new field is the last one, so its index follows from the count. A search by name could
    // miss it, since drivers may change names; shape files cut them to ten characters.
    map[i] = OGR_FD_GetFieldCount(OGR_L_GetLayerDefn(ol)) - 1;
  }
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(ol);
  for (const auto& s : layer.Shapes()) {
    OGRFeatureH f = OGR_F_Create(defn);
    std::unique_ptr<void, void (*)(void*)> fGuard(f, [](void* p) { OGR_F_Destroy(static_cast<OGRFeatureH>(p)); });
    // The feature takes the geometry over. A null result leaves it without geometry, but its
    // fields are still written.
    if (OGRGeometryH g = MakeGeometry(*s, gtype)) OGR_F_SetGeometryDirectly(f, g);
    for (size_t i = 0; i < map.size(); ++i) {
      if (map[i] < 0) continue;
      Variant v = s->GetFieldByIndex(i);
      // The field then stays unset in the feature.
      if (v.IsEmpty() || v.IsNull()) continue;
      switch (layer.Fields()[i].Type) {
        case GkFieldType::String: OGR_F_SetFieldString(f, map[i], ToUtf8(v.AsString()).c_str()); break;
        case GkFieldType::Number: OGR_F_SetFieldInteger64(f, map[i], v.AsInt64()); break;
        case GkFieldType::Float: OGR_F_SetFieldDouble(f, map[i], v.AsDouble()); break;
        case GkFieldType::Boolean: OGR_F_SetFieldInteger(f, map[i], v.AsBool() ? 1 : 0); break;
        case GkFieldType::Date: {
          int y, m, d, hh, mm;
          float ss;
          CivilFromDate(v.AsDouble(), y, m, d, hh, mm, ss);
          // The last argument, 0, marks the time zone as unknown.
          OGR_F_SetFieldDateTimeEx(f, map[i], y, m, d, hh, mm, ss, 0);
          break;
        }
      }
    }
    if (OGR_L_CreateFeature(ol, f) != OGRERR_NONE) throw GkError(Describe("a shape cannot be written", fileName));
  }
  // Closing writes out what GDAL still holds, and some errors appear only then. It therefore comes
  // before the test of the message and before the files are moved.
  dsGuard.reset();
  if (!errors.LastMessage().empty())
    throw GkError(Describe("the file cannot be written", fileName));
  out.Commit();
}

}  // namespace stavix::gk
