/*
 * Keeps a vector layer's fields and shapes in memory and finds them by name, id, extent or
 * position. A shape stores its values by field index and asks its layer to turn a name into that
 * index, so indexes must stay fixed while shapes hold values. The layer owns its shapes through
 * unique pointers: a shape pointer stays good while the list grows and dangles once that shape is
 * removed. Adding or changing shapes leaves the layer's stored extent as it was until RecalcExtent
 * runs.
 */
#include "maps/GK_VectorLayer.h"

#include <algorithm>
#include <memory>

#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "maps/GK_Topology.h"
#include "maps/GK_Types.h"

namespace stavix::gk {

// ------------------------------------------------------------------ shapes

void GkShape::AddPoint(const GkPoint& p) {
  if (parts_.empty()) parts_.emplace_back();
  parts_.back().push_back(p);
}

size_t GkShape::PointCount() const {
  size_t n = 0;
  for (const auto& part : parts_) n += part.size();
  return n;
}

// Computed anew from all points on each call, so the cost grows with the shape; without points the
// result is the empty extent.
GkExtent GkShape::Extent() const {
  GkExtent e;
  for (const auto& part : parts_)
    for (const auto& p : part) e.Include(p.X, p.Y);
  return e;
}

GkPoint GkShape::Centroid() const { return GkCentroid(kind_, parts_); }

// A deleted field reads as empty too, because FindField skips it even though its values are still
// stored.
Variant GkShape::GetField(const String& name) const {
  int32_t i = layer_->FindField(name);
  return i < 0 ? Variant() : GetFieldByIndex(size_t(i));
}

Variant GkShape::GetFieldByIndex(size_t index) const {
  // The value list may be shorter than the layer's field list, since it grows only on a write; a
  // field added after the last write reads as empty.
  return index < values_.size() ? values_[index] : Variant();
}

void GkShape::SetField(const String& name, const Variant& value) {
  int32_t i = layer_->FindField(name);
  if (i < 0) throw GkError("the layer has no field " + ToUtf8(name));
  SetFieldByIndex(size_t(i), value);
}

void GkShape::SetFieldByIndex(size_t index, const Variant& value) {
  if (index >= layer_->Fields().size()) throw GkError("field index out of range");
  // Grows to the full field count at once: with 5 fields and 2 stored values, writing index 3
  // makes 5 values, and indexes 2 and 4 read as empty.
  if (values_.size() <= index) values_.resize(layer_->Fields().size());
  values_[index] = value;
}

// ------------------------------------------------------------------ layer

void GkVectorLayer::AddField(const String& name, GkFieldType type, int32_t width, int32_t decimals) {
  if (name.empty()) throw GkError("a field needs a name");
  if (FindField(name) >= 0) throw GkError("the layer has a field " + ToUtf8(name) + " already");
  fields_.push_back(GkFieldDef{name, type, width, decimals, false});
}

void GkVectorLayer::RenameField(size_t index, const String& newName) {
  if (index >= fields_.size()) throw GkError("field index out of range");
  fields_[index].Name = newName;
}

// Erasing the entry would shift the later indexes and attach every shape's values to the wrong
// fields. The name becomes free for AddField, which then appends a new index.
void GkVectorLayer::DeleteField(size_t index) {
  if (index >= fields_.size()) throw GkError("field index out of range");
  fields_[index].Deleted = true;
}

int32_t GkVectorLayer::FindField(const String& name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (!fields_[i].Deleted && SameText(fields_[i].Name, name)) return int32_t(i);
  return -1;
}

GkShape& GkVectorLayer::CreateShape(GkShapeKind kind) {
  // The shape's constructor is private and open to this class as a friend; std::make_unique could
  // not call it.
  shapes_.push_back(std::unique_ptr<GkShape>(new GkShape(this, nextUid_++, kind)));
  return *shapes_.back();
}

GkShape& GkVectorLayer::AddShape(const GkGeometry& geometry) {
  GkShape& s = CreateShape(geometry.Kind);
  s.parts_ = geometry.Parts;
  return s;
}

// Later shapes move down one position but keep their ids, so position and id no longer match from
// here on.
bool GkVectorLayer::DeleteShape(int64_t uid) {
  for (auto it = shapes_.begin(); it != shapes_.end(); ++it)
    if ((*it)->Uid() == uid) {
      shapes_.erase(it);
      return true;
    }
  return false;
}

// Deleted fields are dropped, so the copy's field indexes can differ from this layer's. With
// fields A, B (deleted) and C, the kept indexes are 0 and 2, and the values a, b, c become a, c.
std::unique_ptr<GkVectorLayer> GkVectorLayer::CloneVector() const {
  auto copy = std::make_unique<GkVectorLayer>();
  copy->SetName(Name());
  copy->SetCaption(Caption());
  copy->SetCS(CS());
  copy->SetExtent(extent_);
  copy->scope_ = scope_;
  copy->path_ = path_;
  std::vector<size_t> kept;
  for (size_t i = 0; i < fields_.size(); ++i)
    if (!fields_[i].Deleted) {
      kept.push_back(i);
      copy->fields_.push_back(fields_[i]);
    }
  copy->shapes_.reserve(shapes_.size());
  for (const auto& s : shapes_) {
    // The new shape must point to the copy, because it looks up field names through its layer.
    auto c = std::unique_ptr<GkShape>(new GkShape(copy.get(), s->uid_, s->kind_));
    c->parts_ = s->parts_;
    c->selected_ = s->selected_;
    c->values_.reserve(kept.size());
    for (size_t i : kept) c->values_.push_back(i < s->values_.size() ? s->values_[i] : Variant());
    copy->shapes_.push_back(std::move(c));
  }
  // Carried over so that shapes created in the copy get ids that none of the copied shapes has.
  copy->nextUid_ = nextUid_;
  return copy;
}

GkShape* GkVectorLayer::ShapeByUid(int64_t uid) const {
  // While nothing has been deleted, id 3 sits at position 2 and is found at once. After id 2 of 1,
  // 2, 3 is deleted, position 2 is past the end and the scan below finds id 3 at position 1. The
  // test for 1 or more comes first because id 0 would wrap to a huge position.
  if (uid >= 1 && size_t(uid) <= shapes_.size() && shapes_[size_t(uid - 1)]->Uid() == uid)
    return shapes_[size_t(uid - 1)].get();
  for (const auto& s : shapes_)
    if (s->Uid() == uid) return s.get();
  return nullptr;
}

// The source may belong to this same layer: growing the list moves only the pointers, so the
// reference to the source stays good.
GkShape& GkVectorLayer::CopyShape(const GkShape& source, std::optional<GkShapeKind> asKind) {
  GkShape& s = CreateShape(asKind.value_or(source.Kind()));
  s.parts_ = source.parts_;
  // Within one layer the indexes agree, so the value list is copied whole, without any lookup by
  // name.
  if (source.layer_ == this) {
    s.values_ = source.values_;
    return s;
  }
  const auto& srcFields = source.layer_->Fields();
  for (size_t i = 0; i < srcFields.size(); ++i) {
    if (srcFields[i].Deleted) continue;
    // Indexes differ between layers, so each value is placed by name; a field this layer lacks is
    // left out.
    int32_t j = FindField(srcFields[i].Name);
    if (j >= 0) s.SetFieldByIndex(size_t(j), source.GetFieldByIndex(i));
  }
  return s;
}

std::vector<GkShape*> GkVectorLayer::ShapesInExtent(const GkExtent& e) const {
  std::vector<GkShape*> out;
  for (const auto& s : shapes_) {
    GkExtent se = s->Extent();
    if (se.IsEmpty()) continue;
    // Compares bounding boxes only, edges included: a shape ending at X 10 meets an extent
    // starting at X 10, and a diagonal line can match without crossing the extent.
    if (se.XMax >= e.XMin && se.XMin <= e.XMax && se.YMax >= e.YMin && se.YMin <= e.YMax) out.push_back(s.get());
  }
  return out;
}

GkShape* GkVectorLayer::LocateShape(double x, double y, double tolerance) const {
  // Runs from the last shape to the first, so the first hit is the topmost one.
  for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it) {
    const GkShape& s = **it;
    GkExtent e = s.Extent();
    if (e.IsEmpty()) continue;
    // Cheap test before the exact distance. With a box from X 0 to 10 and a tolerance of 2, x =
    // 12.5 is skipped, while x = 11 goes on to GkDistance.
    if (x < e.XMin - tolerance || x > e.XMax + tolerance || y < e.YMin - tolerance || y > e.YMax + tolerance)
      continue;
    if (GkDistance(s.Kind(), s.Parts(), x, y) <= tolerance) return it->get();
  }
  return nullptr;
}

void GkVectorLayer::DeselectAll() {
  for (auto& s : shapes_) s->SetSelected(false);
}

bool GkVectorLayer::HasPoints() const {
  return std::any_of(shapes_.begin(), shapes_.end(), [](const auto& s) {
    return s->Kind() == GkShapeKind::Point || s->Kind() == GkShapeKind::MultiPoint;
  });
}
bool GkVectorLayer::HasLines() const {
  return std::any_of(shapes_.begin(), shapes_.end(), [](const auto& s) { return s->Kind() == GkShapeKind::Arc; });
}
bool GkVectorLayer::HasPolygons() const {
  return std::any_of(shapes_.begin(), shapes_.end(), [](const auto& s) { return s->Kind() == GkShapeKind::Polygon; });
}

void GkVectorLayer::RecalcExtent() {
  GkExtent e;
  for (const auto& s : shapes_)
    for (const auto& part : s->Parts())
      for (const auto& p : part) e.Include(p.X, p.Y);
  extent_ = e;
}

// Ids start at 1 again, unlike after DeleteAllShapes, so an id remembered from before may later
// name a different shape. Path and scope condition stay.
void GkVectorLayer::Clear() {
  shapes_.clear();
  fields_.clear();
  nextUid_ = 1;
  extent_ = GkExtent();
}

}  // namespace stavix::gk
