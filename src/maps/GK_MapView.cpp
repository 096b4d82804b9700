// The map view's model: layer looks, groups, items, extents, rotation and
// the screen conversions. Printing is in GK_MapViewPrint.cpp.
#include "maps/GK_MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>

#include <ogr_srs_api.h>

#include "maps/GK_GdalSupport.h"
#include "maps/GK_VectorLayer.h"

namespace stavix::gk {

namespace {

// CR is trimmed too, because ParseHierarchy cuts its lines at LF alone and a CR LF break leaves
// the CR at the end.
String TrimText(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t' || s[b] == u'\r')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r')) --e;
  return String(s.substr(b, e - b));
}

// Takes a comma or a dot as the decimal sign, so "1,5" gives 1.5, while "1,234.5" becomes
// "1.234.5" and is refused. On failure v keeps its old value, which GkVectorStyleOf's defaults
// rely on.
bool ParseNumber(StringView text, double& v) {
  std::string s = ToUtf8(TrimText(text));
  for (char& c : s)
    if (c == ',') c = '.';
  if (s.empty() || s.size() > 64) return false;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so the end check refuses texts like "12px";
  // the finite check refuses "inf" and "nan".
  if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
  v = d;
  return true;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- looks

bool GkParseColor(StringView text, gfx::TColor& color) {
  String t = TrimText(text);
  if (t.size() == 7 && t[0] == u'#') {
    uint32_t rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
      int d = HexDigit(t[i]);
      if (d < 0) return false;
      rgb = rgb * 16 + uint32_t(d);
    }
    // The hex form is in red, green, blue order: "#FF8000" gives rgb 0xFF8000 and so RGB(255, 128,
    // 0).
    color = gfx::RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    return true;
  }
  // Eight digits reach at most 99999999, which fits 32 bits, so the sum below cannot overflow
  // before the range check.
  if (t.empty() || t.size() > 8) return false;
  uint32_t v = 0;
  for (char16_t c : t) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + uint32_t(c - u'0');
  }
  if (v > 0xFFFFFF) return false;
  // The decimal form is taken as the colour value itself, without the channel split of the hex
  // form.
  color = v;
  return true;
}

// Starts from the defaults of GkVectorStyle and overrides a member only when its parameter is
// present and usable; a bad colour or an out-of-range number leaves the default without an error.
GkVectorStyle GkVectorStyleOf(const GkLayer& layer) {
  GkVectorStyle s;
  auto color = [&](const char16_t* name, gfx::TColor& c) {
    String v = layer.Param(name);
    // The result can be ignored because GkParseColor writes the colour only on success.
    if (!v.empty()) GkParseColor(v, c);
  };
  auto number = [&](const char16_t* name, double lo, double hi, auto& out) {
    String v = layer.Param(name);
    double d = 0;
    // The range is checked before the cast to the member's own type; an integer member loses the
    // fraction.
    if (!v.empty() && ParseNumber(v, d) && d >= lo && d <= hi) out = static_cast<std::remove_reference_t<decltype(out)>>(d);
  };
  color(kGkAreaColor, s.AreaColor);
  color(kGkAreaOutlineColor, s.AreaOutlineColor);
  number(kGkAreaOutlineWidth, 0, 100, s.AreaOutlineWidth);
  if (SameText(TrimText(layer.Param(kGkAreaPattern)), u"Clear")) s.AreaFilled = false;
  color(kGkLineColor, s.LineColor);
  number(kGkLineWidth, 0, 100, s.LineWidth);
  color(kGkMarkerColor, s.MarkerColor);
  color(kGkMarkerOutlineColor, s.MarkerOutlineColor);
  number(kGkMarkerSize, 0, 500, s.MarkerSize);
  String style = TrimText(layer.Param(kGkMarkerStyle));
  if (SameText(style, u"Square")) s.MarkerStyle = GkMarkerStyle::Square;
  else if (SameText(style, u"Triangle")) s.MarkerStyle = GkMarkerStyle::Triangle;
  else if (SameText(style, u"Cross")) s.MarkerStyle = GkMarkerStyle::Cross;
  s.LabelField = TrimText(layer.Param(kGkLabelField));
  color(kGkLabelColor, s.LabelColor);
  String font = TrimText(layer.Param(kGkLabelFont));
  if (!font.empty()) s.LabelFont = font;
  number(kGkLabelSize, 1, 500, s.LabelSize);
  return s;
}

// An unknown system counts as the same as any other, so callers skip a conversion that could not
// be made. EPSG code 0 means no code and must not match another 0.
bool GkSameSystem(const GkCoordSystem& a, const GkCoordSystem& b) {
  return a.IsUnknown() || b.IsUnknown() || a.WKT() == b.WKT() || (a.EPSG() != 0 && a.EPSG() == b.EPSG());
}

// ---------------------------------------------------------------- groups

namespace {

// Searches depth first, a group before its subgroups. The pointer stays good while the lists grow,
// because they hold owning pointers and the groups themselves do not move.
GkLayerGroup* FindIn(const std::vector<std::unique_ptr<GkLayerGroup>>& groups, StringView name) {
  for (const auto& g : groups) {
    if (SameText(g->Name, name)) return g.get();
    if (GkLayerGroup* f = FindIn(g->Groups, name)) return f;
  }
  return nullptr;
}

GkLayerGroup* GroupWithLayer(const std::vector<std::unique_ptr<GkLayerGroup>>& groups, StringView layer) {
  for (const auto& g : groups) {
    for (const String& l : g->Layers)
      if (SameText(l, layer)) return g.get();
    if (GkLayerGroup* f = GroupWithLayer(g->Groups, layer)) return f;
  }
  return nullptr;
}

// Counts nested groups as well, so the kMaxGroups limit holds for the whole tree and not for each
// list.
size_t CountGroups(const std::vector<std::unique_ptr<GkLayerGroup>>& groups) {
  size_t n = groups.size();
  for (const auto& g : groups) n += CountGroups(g->Groups);
  return n;
}

// Depth of the group (1 for a top group), 0 when not in the tree.
size_t DepthOf(const std::vector<std::unique_ptr<GkLayerGroup>>& groups, const GkLayerGroup* target, size_t depth) {
  for (const auto& g : groups) {
    if (g.get() == target) return depth;
    if (size_t d = DepthOf(g->Groups, target, depth + 1)) return d;
  }
  return 0;
}

bool EraseGroup(std::vector<std::unique_ptr<GkLayerGroup>>& groups, StringView name) {
  for (auto it = groups.begin(); it != groups.end(); ++it) {
    if (SameText((*it)->Name, name)) {
      // Erasing destroys the subgroups and their layer entries with the group. Entries are only
      // names, so the view's layers stay. The iterator is invalid afterwards, hence the immediate
      // return.
      groups.erase(it);
      return true;
    }
    if (EraseGroup((*it)->Groups, name)) return true;
  }
  return false;
}

// The order written is the one ParseHierarchy needs: a parent comes before its subgroups, and
// Parent= comes before the group's Layer= lines.
void WriteGroups(const std::vector<std::unique_ptr<GkLayerGroup>>& groups, const GkLayerGroup* parent, String& out) {
  for (const auto& g : groups) {
    out += u"[" + g->Name + u"]\r\n";
    out += u"Caption=" + g->Caption + u"\r\n";
    if (parent) out += u"Parent=" + parent->Name + u"\r\n";
    if (g->Collapsed) out += u"Collapsed=1\r\n";
    for (const String& l : g->Layers) out += u"Layer=" + l + u"\r\n";
    WriteGroups(g->Groups, g.get(), out);
  }
}

// Names hold no line breaks and no closing bracket (they could not be read
// back).
String CleanName(const String& s) {
  String r;
  r.reserve(s.size());
  for (char16_t c : s)
    if (c != u'\r' && c != u'\n') r += c;
  return r;
}

}  // namespace

GkLayerGroup* GkHierarchy::FindGroup(StringView name) const { return FindIn(groups_, name); }

GkLayerGroup* GkHierarchy::GroupOfLayer(StringView layerName) const { return GroupWithLayer(groups_, layerName); }

GkLayerGroup& GkHierarchy::CreateGroup(const String& name, const String& caption, GkLayerGroup* parent) {
  // A group of this name anywhere in the tree is returned as it is; the caption and parent passed
  // in are then ignored.
  if (GkLayerGroup* g = FindGroup(name)) return *g;
  if (CountGroups(groups_) >= kMaxGroups) throw GkError("too many layer groups");
  // The new group would sit one level below its parent, so a parent already at kMaxDepth is
  // refused.
  if (parent && DepthOf(groups_, parent, 1) >= kMaxDepth) throw GkError("layer groups nested too deep");
  auto g = std::make_unique<GkLayerGroup>();
  g->Name = CleanName(name);
  g->Caption = CleanName(caption);
  auto& list = parent ? parent->Groups : groups_;
  list.push_back(std::move(g));
  return *list.back();
}

bool GkHierarchy::DeleteGroup(StringView name) { return EraseGroup(groups_, name); }

void GkHierarchy::AddLayer(GkLayerGroup& group, const String& layerName) {
  // Removing first keeps a layer in one group at a time; adding it again to the same group moves
  // it to the end.
  RemoveLayer(layerName);
  group.Layers.push_back(CleanName(layerName));
}

bool GkHierarchy::RemoveLayer(StringView layerName) {
  GkLayerGroup* g = GroupOfLayer(layerName);
  if (!g) return false;
  // The search must succeed, since GroupOfLayer found the group with the same comparison; the
  // erase relies on that.
  auto it = std::find_if(g->Layers.begin(), g->Layers.end(), [&](const String& l) { return SameText(l, layerName); });
  g->Layers.erase(it);
  return true;
}

void GkHierarchy::RenameLayer(StringView oldName, const String& newName) {
  if (GkLayerGroup* g = GroupOfLayer(oldName))
    for (String& l : g->Layers)
      if (SameText(l, oldName)) l = CleanName(newName);
}

String GkHierarchy::GetHierarchy() const {
  String out;
  WriteGroups(groups_, nullptr, out);
  return out;
}

// Reads the text into a separate tree and swaps it in only at the end, so a GkError on any line
// leaves the present groups as they were.
void GkHierarchy::ParseHierarchy(StringView text) {
  if (text.size() > kMaxTextChars) throw GkError("layer group text too long");
  GkHierarchy parsed;
  GkLayerGroup* current = nullptr;
  bool parentAllowed = false;  // Parent= once, before the group's layers
  size_t pos = 0, lineNo = 0;
  // Always throws, so the code after a call may count on the refused condition being false, such
  // as current not being null.
  auto fail = [&](const char* what) {
    throw GkError(std::string("layer group text, line ") + std::to_string(lineNo) + ": " + what);
  };
  while (pos < text.size()) {
    size_t eol = text.find(u'\n', pos);
    if (eol == StringView::npos) eol = text.size();
    StringView raw = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    String line = TrimText(raw);
    if (line.empty()) continue;
    if (line.front() == u'[') {
      // The length test refuses "[]", a group without a name.
      if (line.back() != u']' || line.size() < 3) fail("malformed group name");
      String name = line.substr(1, line.size() - 2);
      if (parsed.FindGroup(name)) fail("group named twice");
      if (CountGroups(parsed.groups_) >= kMaxGroups) fail("too many groups");
      // Each group starts as the last top group; a Parent= line depends on finding it there.
      parsed.groups_.push_back(std::make_unique<GkLayerGroup>());
      current = parsed.groups_.back().get();
      current->Name = name;
      parentAllowed = true;
      continue;
    }
    if (!current) fail("line outside a group");
    size_t eq = line.find(u'=');
    if (eq == String::npos) fail("line without '='");
    StringView key(line.data(), eq);
    String value = line.substr(eq + 1);
    if (SameText(key, u"Caption")) {
      current->Caption = value;
      continue;
    } else if (SameText(key, u"Collapsed")) {
      current->Collapsed = value == u"1";
      continue;
    } else if (SameText(key, u"Layer")) {
      // Looks through the whole tree read so far, the current group included, so a layer repeated
      // within one group is refused too.
      if (parsed.GroupOfLayer(value)) fail("layer in two groups");
      current->Layers.push_back(value);
    } else if (SameText(key, u"Parent")) {
      if (!parentAllowed) fail("parent after the group's layers");
      GkLayerGroup* parent = nullptr;
      // Only groups already read can be found, so a parent must stand earlier in the text.
      // Skipping the current group keeps it from becoming its own parent.
      for (const auto& g : parsed.groups_)
        if (g.get() != current) {
          if (SameText(g->Name, value)) parent = g.get();
          else if (GkLayerGroup* f = FindIn(g->Groups, value)) parent = f;
          if (parent) break;
        }
      if (!parent) fail("unknown parent group");
      if (DepthOf(parsed.groups_, parent, 1) >= kMaxDepth) fail("groups nested too deep");
      // the group is the last top group: move it under its parent
      std::unique_ptr<GkLayerGroup> g = std::move(parsed.groups_.back());
      // Drops the slot emptied by the move. current still points to the group, because only its
      // owning pointer changes place.
      parsed.groups_.pop_back();
      parent->Groups.push_back(std::move(g));
      // A second Parent= must be refused: the last top group would no longer be the current one,
      // and the wrong group would be moved.
      parentAllowed = false;
      continue;
    } else {
      fail("unknown key");
    }
    parentAllowed = false;
  }
  groups_ = std::move(parsed.groups_);
}

// ---------------------------------------------------------------- the view

void MapView::SetSize(int32_t width, int32_t height) {
  // At least one pixel each way keeps the aspect ratio and the zoom free of division by zero.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  // The new size changes the aspect ratio, so the extent is fitted again to keep one scale for
  // both axes.
  if (!visible_.IsEmpty()) SetVisibleExtent(visible_);
}

GkLayer* MapView::Item(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }

GkLayer& MapView::Add(std::unique_ptr<GkLayer> layer) {
  if (!layer) throw GkError("no layer to add");
  items_.push_back(std::move(layer));
  return *items_.back();
}

GkLayer* MapView::FindLayer(StringView name) const {
  for (const auto& l : items_)
    if (SameText(l->Name(), name)) return l.get();
  return nullptr;
}

int32_t MapView::IndexOf(const GkLayer* layer) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == layer) return int32_t(i);
  return -1;
}

std::unique_ptr<GkLayer> MapView::Remove(const GkLayer* layer) {
  int32_t i = IndexOf(layer);
  if (i < 0) return nullptr;
  std::unique_ptr<GkLayer> out = std::move(items_[size_t(i)]);
  // The erase must come before FindLayer: the moved-out slot holds null, and FindLayer
  // dereferences every item.
  items_.erase(items_.begin() + i);
  // another item of the same name keeps its group entry
  if (!FindLayer(out->Name())) hierarchy_.RemoveLayer(out->Name());
  return out;
}

void MapView::Move(const GkLayer* layer, size_t newIndex) {
  int32_t i = IndexOf(layer);
  if (i < 0) return;
  std::unique_ptr<GkLayer> l = std::move(items_[size_t(i)]);
  items_.erase(items_.begin() + i);
  // The index counts the items left after the removal: with A, B, C, moving A to 2 gives B, C, A.
  // Larger values mean the end.
  newIndex = std::min(newIndex, items_.size());
  items_.insert(items_.begin() + std::ptrdiff_t(newIndex), std::move(l));
}

void MapView::Clear() {
  items_.clear();
  hierarchy_.Clear();
  drawn_.clear();
}

String MapView::UnitName() const {
  if (cs_.IsUnknown()) return String();
  detail::EnsureGdal();
  detail::GdalErrorScope quiet;
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  String name;
  if (detail::ImportWkt(srs, cs_.WKT()) == OGRERR_NONE) {
    char* unit = nullptr;
    if (OSRIsProjected(srs)) OSRGetLinearUnits(srs, &unit);
    else if (OSRIsGeographic(srs)) OSRGetAngularUnits(srs, &unit);
    // The unit text belongs to the spatial reference, so it is copied before that is destroyed.
    if (unit) name = FromUtf8(unit);
  }
  OSRDestroySpatialReference(srs);
  return name;
}

GkExtent MapView::ProjectedExtent(const GkLayer& layer) const {
  GkExtent e = layer.Extent();
  if (e.IsEmpty() || GkSameSystem(layer.CS(), cs_)) return e;
  GkExtent p = GkConvertExtent(layer.CS(), cs_, e);
  // When the conversion yields nothing, the extent is returned in the layer's own coordinates
  // instead of an empty one.
  return p.IsEmpty() ? e : p;
}

GkExtent MapView::FullExtent() const {
  GkExtent full;
  for (const auto& l : items_) {
    // Service layers do not count, so a view with nothing else has an empty full extent.
    if (l->Kind() == GkLayerKind::WMS || l->Kind() == GkLayerKind::TMS) continue;
    GkExtent e = ProjectedExtent(*l);
    if (e.IsEmpty()) continue;
    full.Include(e.XMin, e.YMin);
    full.Include(e.XMax, e.YMax);
  }
  return full;
}

void MapView::SetVisibleExtent(const GkExtent& e) {
  if (e.IsEmpty()) {
    visible_ = e;
    return;
  }
  double w = e.XMax - e.XMin, h = e.YMax - e.YMin;
  double cx = e.XMin + w / 2, cy = e.YMin + h / 2;
  double aspect = double(width_) / double(height_);
  // A single point has no size to fit, so it is shown in the middle of an area based on one map
  // unit.
  if (w <= 0 && h <= 0) w = h = 1;
  // Widens one side about the centre until the extent has the screen's aspect, so nothing asked
  // for is cut off. On a 200 by 100 screen a 10 by 10 extent has w / h = 1 against an aspect of 2,
  // and w becomes 20. Testing h first avoids dividing by zero for a flat extent.
  if (h <= 0 || w / h > aspect) h = w / aspect;
  else w = h * aspect;
  visible_ = {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

double MapView::Zoom() const {
  // Zero stands for no usable view; the screen conversions and ScaleAsText test for it.
  if (visible_.IsEmpty() || visible_.XMax <= visible_.XMin) return 0;
  return double(width_) / (visible_.XMax - visible_.XMin);
}

String MapView::ScaleAsText() const {
  const double zoom = Zoom();
  if (!(zoom > 0)) return String();
  // Metres on the screen per pixel at 96 dpi, against map units per pixel.
  const double metresPerUnit = cs_.IsGeographic() ? 111320.0 : 1.0;
  // One pixel per metre gives 1 / (0.0254 / 96), about 3779.5, shown as "1:3780".
  const double scale = metresPerUnit / zoom / (0.0254 / 96.0);
  if (!std::isfinite(scale) || scale > 1e15) return String();
  return u"1:" + IntToStr(int64_t(std::llround(scale)));
}

void MapView::Flash(const GkLayer& layer, int64_t uid) {
  ++flashes_;
  flashLayer_ = &layer;
  flashUid_ = uid;
}

void MapView::SetZoom(double zoom) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(zoom > 0) || visible_.IsEmpty()) return;
  double cx = (visible_.XMin + visible_.XMax) / 2, cy = (visible_.YMin + visible_.YMax) / 2;
  // These are half sizes: 800 pixels at zoom 4 show 200 map units, 100 on each side of the centre.
  double w = double(width_) / zoom / 2, h = double(height_) / zoom / 2;
  visible_ = {cx - w, cy - h, cx + w, cy + h};
}

void MapView::CenterOn(const GkPoint& p) {
  if (visible_.IsEmpty()) return;
  double w = (visible_.XMax - visible_.XMin) / 2, h = (visible_.YMax - visible_.YMin) / 2;
  visible_ = {p.X - w, p.Y - h, p.X + w, p.Y + h};
}

namespace {
// Turns (x, y) by angle about the point.
void Turn(double angle, const GkPoint& about, double& x, double& y) {
  // Without rotation the coordinates stay exactly as they are, free of rounding.
  if (angle == 0) return;
  double c = std::cos(angle), s = std::sin(angle);
  // Both offsets are taken before x is overwritten, because the new y needs the old x. A positive
  // angle in radians turns counterclockwise on the map: (1, 0) about the origin by pi/2 goes to
  // (0, 1).
  double dx = x - about.X, dy = y - about.Y;
  x = about.X + dx * c - dy * s;
  y = about.Y + dx * s + dy * c;
}
}  // namespace

GkPoint MapView::ScreenToMap(double x, double y) const {
  double z = Zoom();
  if (z <= 0) return {x, y, 0};
  // Screen y grows downwards, so it is taken from YMax. With zoom 2, XMin 10 and YMax 50, pixel
  // (20, 40) gives (20, 30).
  double mx = visible_.XMin + x / z, my = visible_.YMax - y / z;
  // Undoes MapToScreen in reverse order: scaling first, then the turn by the opposite angle. A
  // change to one method needs its mirror in the other.
  Turn(-angle_, rotationPoint_, mx, my);
  return {mx, my, 0};
}

GkPoint MapView::MapToScreen(double x, double y) const {
  double z = Zoom();
  if (z <= 0) return {x, y, 0};
  Turn(angle_, rotationPoint_, x, y);
  return {(x - visible_.XMin) * z, (visible_.YMax - y) * z, 0};
}

GkExtent MapView::ScreenRectToMap(const TRect& r) const {
  GkExtent e;
  // Under rotation the rectangle is tilted on the map, so two opposite corners would not bound it;
  // all four are included.
  for (auto [x, y] : {std::pair{r.Left, r.Top}, {r.Right, r.Top}, {r.Left, r.Bottom}, {r.Right, r.Bottom}}) {
    GkPoint p = ScreenToMap(x, y);
    e.Include(p.X, p.Y);
  }
  return e;
}

// Leaves the visible extent alone; the angle takes effect only in the point conversions.
void MapView::SetRotation(const GkPoint& point, double angle) {
  rotationPoint_ = point;
  angle_ = angle;
}

void MapView::Unlock() {
  // An Unlock without a lock is ignored, so the count cannot go below zero.
  if (locks_ == 0) return;
  // Updates asked for while locked merge into one: with locks_ at 2 and three Update calls, the
  // first Unlock only counts down and the second adds one to updates_.
  if (--locks_ == 0 && updatePending_) {
    updatePending_ = false;
    ++updates_;
  }
}

void MapView::Update() {
  if (locks_ > 0) updatePending_ = true;
  else ++updates_;
}

}  // namespace stavix::gk
