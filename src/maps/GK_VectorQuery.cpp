// Attribute filters of vector layers, evaluated by OGR's expression engine
// over an in-memory copy of the attributes (no GDAL handle outlives a call).
#include <memory>
#include <string>
#include <vector>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "maps/GK_GdalSupport.h"
#include "maps/GK_Types.h"
#include "maps/GK_VectorLayer.h"

namespace stavix::gk {

// Builds one OGR feature per shape, with the shape's list position as feature id, lets OGR pick
// the features and turns their ids back into shapes. The cost is a full copy of the attributes on
// each call with a condition.
std::vector<GkShape*> GkVectorLayer::ShapesMatching(const String& condition) const {
  std::vector<GkShape*> out;
  if (condition.empty()) {
    for (const auto& s : shapes_) out.push_back(s.get());
    return out;
  }
  detail::EnsureGdal();
  detail::GdalErrorScope errors;
  GDALDriverH drv = GDALGetDriverByName("Memory");
  if (!drv) throw GkError("GDAL lacks the Memory driver");
  GDALDatasetH ds = GDALCreate(drv, "", 0, 0, 0, GDT_Unknown, nullptr);
  if (!ds) throw GkError("no memory data set");
  // Closes the data set, and with it the layer it owns, on return and on every throw below.
  std::unique_ptr<void, void (*)(void*)> dsGuard(ds, [](void* p) { GDALClose(static_cast<GDALDatasetH>(p)); });
  OGRLayerH ol = GDALDatasetCreateLayer(ds, "shapes", nullptr, wkbNone, nullptr);
  if (!ol) throw GkError("no memory layer");
  // Maps a field index to its OGR column, -1 for deleted fields. Fields A, B (deleted) and C give
  // 0, -1, 1.
  std::vector<int> map(fields_.size(), -1);
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].Deleted) continue;
    OGRFieldType t = OFTString;
    switch (fields_[i].Type) {
      case GkFieldType::Number: t = OFTInteger64; break;
      case GkFieldType::Float: t = OFTReal; break;
      case GkFieldType::Boolean: t = OFTInteger; break;
      case GkFieldType::Date: t = OFTReal; break;  // days, compared as numbers
      case GkFieldType::String: t = OFTString; break;
    }
    std::string name = ToUtf8(fields_[i].Name);
    OGRFieldDefnH fd = OGR_Fld_Create(name.c_str(), t);
    // FALSE forbids OGR to adjust the definition, so an unsuitable field is reported as an error.
    // OGR copies the definition, which is why it can be destroyed before the error check, and the
    // throw then leaks nothing.
    OGRErr err = OGR_L_CreateField(ol, fd, FALSE);
    OGR_Fld_Destroy(fd);
    if (err != OGRERR_NONE) throw GkError("the field cannot be filtered: " + name);
    // A new column is appended, so its index is the column count less one, for example 2 once
    // three columns exist.
    map[i] = OGR_FD_GetFieldCount(OGR_L_GetLayerDefn(ol)) - 1;
  }
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(ol);
  for (size_t k = 0; k < shapes_.size(); ++k) {
    OGRFeatureH f = OGR_F_Create(defn);
    std::unique_ptr<void, void (*)(void*)> fGuard(f, [](void* p) { OGR_F_Destroy(static_cast<OGRFeatureH>(p)); });
    // The position and not the shape's id is stored, so the result loop can index the shape list
    // directly, whatever gaps deletions left in the ids.
    OGR_F_SetFID(f, GIntBig(k));
    for (size_t i = 0; i < map.size(); ++i) {
      if (map[i] < 0) continue;
      Variant v = shapes_[k]->GetFieldByIndex(i);
      // The column stays unset, which OGR treats as null: IS NULL finds the shape, and a
      // comparison such as DEPTH > 10 does not.
      if (v.IsEmpty() || v.IsNull()) continue;
      try {
        switch (fields_[i].Type) {
          // The field's declared type and not the value's own type picks the setter, matching the
          // column type chosen above.
          case GkFieldType::String: OGR_F_SetFieldString(f, map[i], ToUtf8(v.AsString()).c_str()); break;
          case GkFieldType::Number: OGR_F_SetFieldInteger64(f, map[i], v.AsInt64()); break;
          case GkFieldType::Boolean: OGR_F_SetFieldInteger(f, map[i], v.AsBool() ? 1 : 0); break;
          case GkFieldType::Float:
          case GkFieldType::Date: OGR_F_SetFieldDouble(f, map[i], v.AsDouble()); break;
        }
      } catch (const EVariantError&) {
        // A value that is no number of a number field stays unset (null).
      }
    }
    if (OGR_L_CreateFeature(ol, f) != OGRERR_NONE) throw GkError("the shapes cannot be filtered");
  }
  std::string expr = ToUtf8(condition);
  if (OGR_L_SetAttributeFilter(ol, expr.c_str()) != OGRERR_NONE)
    throw GkError("the condition is no valid filter: " + expr + (errors.LastMessage().empty() ? "" : ": " + errors.LastMessage()));
  OGR_L_ResetReading(ol);
  while (OGRFeatureH f = OGR_L_GetNextFeature(ol)) {
    GIntBig fid = OGR_F_GetFID(f);
    // The caller owns each feature it gets from the layer, so it is freed as soon as its id has
    // been read.
    OGR_F_Destroy(f);
    if (fid >= 0 && size_t(fid) < shapes_.size()) out.push_back(shapes_[size_t(fid)].get());
  }
  return out;
}

}  // namespace stavix::gk
