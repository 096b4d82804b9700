#pragma once
// Vector layers of the kit: attribute fields and shapes (point, arc,
// polygon, multipoint) held in memory. File layers (shape, DXF, CSV, GeoJSON,
// KML, GML, MIF) are read into a vector layer when opened (GK_FileLayer.h), so
// a vector layer keeps no GDAL handle.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "maps/GK_Layer.h"
#include "maps/GK_Topology.h"
#include "maps/GK_Types.h"

namespace stavix::gk {

class GkVectorLayer;

class GkShape {
 public:
  // The shape's id in its layer (1, 2, ... in creation order).
  int64_t Uid() const { return uid_; }
  GkShapeKind Kind() const { return kind_; }
  GkVectorLayer* Layer() const { return layer_; }

  // Parts of points (a polygon's first part is its outer ring).
  void AddPart() { parts_.emplace_back(); }
  // Adds to the last part (a part is started when there is none).
  void AddPoint(const GkPoint& p);
  const std::vector<std::vector<GkPoint>>& Parts() const { return parts_; }
  size_t PointCount() const;
  GkExtent Extent() const;
  // The centroid (GEOS) of the shape; for a point the point itself; (0, 0)
  // for a shape without points.
  GkPoint Centroid() const;
  // The shape's kind and parts; replacing them keeps the attributes.
  GkGeometry Geometry() const { return {kind_, parts_}; }
  void SetGeometry(const GkGeometry& g) {
    kind_ = g.Kind;
    parts_ = g.Parts;
  }

  // Attribute values by field index or name (ASCII case ignored). A field
  // that is missing reads as an empty Variant; setting a missing field raises
  // GkError.
  Variant GetField(const String& name) const;
  Variant GetFieldByIndex(size_t index) const;
  void SetField(const String& name, const Variant& value);
  void SetFieldByIndex(size_t index, const Variant& value);

  bool Selected() const { return selected_; }
  void SetSelected(bool v) { selected_ = v; }

 private:
  friend class GkVectorLayer;
  GkShape(GkVectorLayer* layer, int64_t uid, GkShapeKind kind) : layer_(layer), uid_(uid), kind_(kind) {}
  GkVectorLayer* layer_;
  int64_t uid_;
  GkShapeKind kind_;
  std::vector<std::vector<GkPoint>> parts_;
  std::vector<Variant> values_;  // by field index
  bool selected_ = false;
};

class GkVectorLayer : public GkLayer {
 public:
  GkVectorLayer() = default;
  GkLayerKind Kind() const override { return GkLayerKind::Vector; }

  // ---- fields
  // Adds a field; a name already present (ignoring case) raises GkError.
  void AddField(const String& name, GkFieldType type, int32_t width, int32_t decimals);
  // Renames a field keeping type, width and decimals.
  void RenameField(size_t index, const String& newName);
  void DeleteField(size_t index);  // marks it deleted
  const std::vector<GkFieldDef>& Fields() const { return fields_; }
  // Index of the first non-deleted field whose name equals (ASCII case
  // ignored), or -1.
  int32_t FindField(const String& name) const;
  bool HasField(const String& name) const { return FindField(name) >= 0; }

  // ---- shapes
  GkShape& CreateShape(GkShapeKind kind);
  const std::vector<std::unique_ptr<GkShape>>& Shapes() const { return shapes_; }
  size_t ShapeCount() const { return shapes_.size(); }
  GkShape* ShapeByUid(int64_t uid) const;
  // A copy of a shape of any layer: its parts (as `asKind` when given, e.g.
  // a polygon taken over as a line) and the values of the fields that this
  // layer has by the same name.
  GkShape& CopyShape(const GkShape& source, std::optional<GkShapeKind> asKind = std::nullopt);
  // A new shape of the geometry, without attribute values.
  GkShape& AddShape(const GkGeometry& geometry);
  // Deletes the shape of that id (a shape pointer held elsewhere dangles
  // afterwards); false when the layer has no such shape. The ids of the
  // other shapes stay.
  bool DeleteShape(int64_t uid);
  // Removes every shape; the fields and the next id stay.
  void DeleteAllShapes() { shapes_.clear(); }
  // An independent copy: name, caption, coordinate system, extent and
  // scope, the fields not deleted and every shape with its id, values and
  // selection.
  std::unique_ptr<GkVectorLayer> CloneVector() const;
  // Shapes whose attributes satisfy a filter expression (the OGR SQL
  // WHERE-clause dialect: "DEPTH > 10 AND NAME LIKE 'B%'"), in layer order;
  // an empty condition yields every shape. A malformed condition raises
  // GkError. Linear in the layer.
  std::vector<GkShape*> ShapesMatching(const String& condition) const;
  // Shapes whose extent meets the given extent, in layer order.
  std::vector<GkShape*> ShapesInExtent(const GkExtent& e) const;
  // The topmost (last) shape within `tolerance` map units of the point
  // (inside a polygon counts as distance 0), or nullptr.
  GkShape* LocateShape(double x, double y, double tolerance) const;
  void DeselectAll();

  bool HasPoints() const;    // point or multipoint shapes
  bool HasLines() const;     // arcs
  bool HasPolygons() const;

  // Recalculates the extent from the shapes.
  void RecalcExtent();

  // A text filter of the layer (kept and handed on; empty = all shapes).
  const String& ScopeCondition() const { return scope_; }
  void SetScopeCondition(String v) { scope_ = std::move(v); }
  bool UseSpatialIndex() const { return useRTree_; }
  void SetUseSpatialIndex(bool v) { useRTree_ = v; }

  // Removes every shape and field.
  void Clear();

 protected:
  friend class GkShape;
  friend std::unique_ptr<GkLayer> GkOpenFileLayer(const String&, const String&);
  void SetPath(String p) { path_ = std::move(p); }

 private:
  std::vector<GkFieldDef> fields_;
  std::vector<std::unique_ptr<GkShape>> shapes_;
  int64_t nextUid_ = 1;
  String scope_;
  bool useRTree_ = true;
};

}  // namespace stavix::gk
