#pragma once
// The kit's off-screen map view: an ordered list of layers (the first item is
// drawn first, the last lies on top), the layer groups of the legend, the
// view's coordinate system, full and visible extent, a rotation about a
// point, and the printing of a map extent into a rectangle of a gfx device
// context (vector shapes with their layers' looks, rasters resampled, labels)
// with the legend beside it.
//
// The view has no window: it is a model of a viewer of Width × Height pixels
// (100 × 100 until set) that screen conversions and the zoom refer to.
//
// Threads: a view and its layers belong to one thread at a time (the thread
// that builds or draws the map). Printing a raster layer opens the layer's
// file with a GDAL handle of its own for the print and closes it again; no
// handle is shared.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "graphics/GfxDeviceContext.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_Layer.h"
#include "maps/GK_Types.h"

namespace stavix::gk {

class GkVectorLayer;

// ---------------------------------------------------------------- layer looks

// Names of the look parameters in a layer's parameter list (GkLayer::Param).
// Colours are "#RRGGBB" (or a decimal colour value 0xBBGGRR); sizes of
// markers and labels are points (1/72 inch), widths of lines and outlines
// device pixels (0 = one pixel).
inline constexpr char16_t kGkAreaColor[] = u"Area.Color";
inline constexpr char16_t kGkAreaOutlineColor[] = u"Area.OutlineColor";
inline constexpr char16_t kGkAreaOutlineWidth[] = u"Area.OutlineWidth";
inline constexpr char16_t kGkAreaPattern[] = u"Area.Pattern";  // "Solid" or "Clear"
inline constexpr char16_t kGkLineColor[] = u"Line.Color";
inline constexpr char16_t kGkLineWidth[] = u"Line.Width";
inline constexpr char16_t kGkMarkerColor[] = u"Marker.Color";
inline constexpr char16_t kGkMarkerOutlineColor[] = u"Marker.OutlineColor";
inline constexpr char16_t kGkMarkerSize[] = u"Marker.Size";
inline constexpr char16_t kGkMarkerStyle[] = u"Marker.Style";  // "Circle", "Square", "Triangle", "Cross"
inline constexpr char16_t kGkLabelField[] = u"Label.Field";    // empty: no labels
inline constexpr char16_t kGkLabelColor[] = u"Label.Color";
inline constexpr char16_t kGkLabelFont[] = u"Label.Font";
inline constexpr char16_t kGkLabelSize[] = u"Label.Size";

enum class GkMarkerStyle : uint8_t { Circle, Square, Triangle, Cross };

// The look of a vector layer as its parameters give it; a missing or
// unreadable value keeps the default.
struct GkVectorStyle {
  gfx::TColor AreaColor = gfx::RGB(0xD8, 0xE8, 0xC8);
  gfx::TColor AreaOutlineColor = gfx::RGB(0x40, 0x60, 0x40);
  int32_t AreaOutlineWidth = 1;
  bool AreaFilled = true;
  gfx::TColor LineColor = gfx::RGB(0x20, 0x20, 0x80);
  int32_t LineWidth = 1;
  gfx::TColor MarkerColor = gfx::RGB(0xE0, 0x10, 0x10);
  gfx::TColor MarkerOutlineColor = gfx::clBlack;
  double MarkerSize = 8;
  GkMarkerStyle MarkerStyle = GkMarkerStyle::Circle;
  String LabelField;
  gfx::TColor LabelColor = gfx::clBlack;
  String LabelFont = u"Arial";
  double LabelSize = 8;
};
GkVectorStyle GkVectorStyleOf(const GkLayer& layer);

// A colour parameter text ("#RRGGBB" or a decimal 0xBBGGRR value); false for
// anything else.
bool GkParseColor(StringView text, gfx::TColor& color);

// Whether shapes of one system are drawn in the other unconverted: either
// is unknown, both have the same definition, or both have the same EPSG code.
bool GkSameSystem(const GkCoordSystem& a, const GkCoordSystem& b);

// ---------------------------------------------------------------- groups

// A group of the legend: its layers (by layer name, in order) and its
// sub-groups.
struct GkLayerGroup {
  String Name;
  String Caption;
  bool Collapsed = false;
  std::vector<String> Layers;
  std::vector<std::unique_ptr<GkLayerGroup>> Groups;
};

// The layer groups of a view. Group names are unique in the whole tree
// (ASCII case ignored); a layer belongs to at most one group.
//
// Text form (GetHierarchy / ParseHierarchy), one group after the other:
//   [name]
//   Caption=text
//   Parent=name of a group named before (absent: a top group)
//   Collapsed=1
//   Layer=layer name        (one line per layer, in order)
// Lines end in CR LF or LF; empty lines are skipped.
class GkHierarchy {
 public:
  // Caps of a parsed text: 1 MB of text, 10,000 groups, nesting 64 deep.
  static constexpr size_t kMaxTextChars = 1u << 20;
  static constexpr size_t kMaxGroups = 10000;
  static constexpr size_t kMaxDepth = 64;

  const std::vector<std::unique_ptr<GkLayerGroup>>& Groups() const { return groups_; }
  bool IsEmpty() const { return groups_.empty(); }
  // The group of that name at any depth, or nullptr.
  GkLayerGroup* FindGroup(StringView name) const;
  // The group holding the layer, or nullptr.
  GkLayerGroup* GroupOfLayer(StringView layerName) const;
  // Creates a group under parent (nullptr: a top group); an existing group
  // of that name is answered as it is. Raises GkError past the group cap or
  // the depth cap.
  GkLayerGroup& CreateGroup(const String& name, const String& caption, GkLayerGroup* parent = nullptr);
  // Deletes the group with its sub-groups; false when there is none.
  bool DeleteGroup(StringView name);
  // Puts the layer at the end of the group, taking it out of any other.
  void AddLayer(GkLayerGroup& group, const String& layerName);
  // Takes the layer out of its group; false when it was in none.
  bool RemoveLayer(StringView layerName);
  // Renames a layer in its group.
  void RenameLayer(StringView oldName, const String& newName);
  void Clear() { groups_.clear(); }

  String GetHierarchy() const;
  // Replaces the groups by those of the text. Raises GkError for a text past
  // the caps, a line outside a group, an unknown or later parent, a group
  // named twice or an unknown key; the groups are unchanged then. Linear in
  // the text.
  void ParseHierarchy(StringView text);

 private:
  std::vector<std::unique_ptr<GkLayerGroup>> groups_;
};

// ---------------------------------------------------------------- the view

// A shape as the last print drew it: its layer, its id and its place in the
// device context's logical coordinates (the marker box of a point, the box
// of a line or area, clipped to nothing; Center is the drawn point or the
// centroid).
struct GkDrawnShape {
  const GkLayer* Layer = nullptr;
  int64_t Uid = 0;
  TRect Bounds;
  TDoublePoint Center;
};

// What a mouse drag in the viewer does.
enum class GkViewerMode : uint8_t { Select, Zoom, Drag, Edit };

class MapView {
 public:
  MapView();
  ~MapView();
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;

  // ---- size of the modelled viewer (pixels; at least 1 × 1)
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetSize(int32_t width, int32_t height);

  // ---- items (layers), the first drawn first
  size_t ItemCount() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  GkLayer* Item(size_t index) const;
  // Appends the layer on top; the view owns it from now on.
  GkLayer& Add(std::unique_ptr<GkLayer> layer);
  // The first layer of that name (ASCII case ignored), or nullptr.
  GkLayer* FindLayer(StringView name) const;
  // The item index of the layer, or -1.
  int32_t IndexOf(const GkLayer* layer) const;
  // Takes the layer out of the items and the groups and hands it back
  // (nullptr when the view does not hold it).
  std::unique_ptr<GkLayer> Remove(const GkLayer* layer);
  // Moves the layer to the index (clamped to the last item).
  void Move(const GkLayer* layer, size_t newIndex);
  // Removes every layer and group.
  void Clear();

  // ---- coordinate system (the unknown system: layers are drawn as they are)
  const GkCoordSystem& CS() const { return cs_; }
  void SetCS(GkCoordSystem cs) { cs_ = std::move(cs); }
  // The unit name of the system: the linear unit of a projected system
  // ("metre"), the angular unit of a geographic one ("degree"); empty for
  // the unknown system.
  String UnitName() const;

  // ---- extents (in the view's system)
  // The layer's extent in the view's system (the layer's own extent when
  // either system is unknown).
  GkExtent ProjectedExtent(const GkLayer& layer) const;
  // The union of the projected extents of all layers but web layers (empty
  // without such a layer).
  GkExtent FullExtent() const;
  // The visible extent; setting it widens the given extent to the view's
  // aspect about its centre. Empty until set.
  const GkExtent& VisibleExtent() const { return visible_; }
  void SetVisibleExtent(const GkExtent& e);
  // Pixels of the view per map unit (0 while the visible extent is empty).
  double Zoom() const;
  // Keeps the centre; zoom must be above 0.
  void SetZoom(double zoom);
  void CenterOn(const GkPoint& p);
  // Screen pixels of the view and map points (rotation included).
  GkPoint ScreenToMap(double x, double y) const;
  GkPoint MapToScreen(double x, double y) const;
  GkExtent ScreenRectToMap(const TRect& r) const;

  // ---- the tool of an interactive viewer: its mode and cursor id (0 the
  // default arrow, -3 the cross)
  GkViewerMode Mode() const { return mode_; }
  void SetMode(GkViewerMode m) { mode_ = m; }
  int32_t CursorID() const { return cursor_; }
  void SetCursorID(int32_t id) { cursor_ = id; }
  // The scale of the visible extent on a 96-dpi screen as "1:N" (N rounded,
  // metres as map units; degrees count 111,320 m); empty while the visible
  // extent is empty.
  String ScaleAsText() const;
  // Flashing a shape: the viewer counts the flashes and keeps the last
  // layer and shape id (a headless viewer shows nothing).
  void Flash(const GkLayer& layer, int64_t uid);
  uint64_t FlashCount() const { return flashes_; }
  const GkLayer* LastFlashLayer() const { return flashLayer_; }
  int64_t LastFlashUid() const { return flashUid_; }

  // ---- rotation: the map is turned by Angle (radians, counter-clockwise)
  // about the point; 0 draws it unturned.
  double RotationAngle() const { return angle_; }
  const GkPoint& RotationPoint() const { return rotationPoint_; }
  void SetRotation(const GkPoint& point, double angle);

  // ---- groups
  GkHierarchy& Hierarchy() { return hierarchy_; }
  const GkHierarchy& Hierarchy() const { return hierarchy_; }

  // ---- locking and repainting: Update counts a repaint unless the view is
  // locked (then the unlock that ends the last lock repaints once).
  void Lock() { ++locks_; }
  void Unlock();
  bool IsLocked() const { return locks_ > 0; }
  void Update();
  uint64_t UpdateCount() const { return updates_; }
  // True while a print runs.
  bool IsPainting() const { return painting_; }

  // ---- printing
  // Draws the map extent `extent` (in the turned frame of the rotation) into
  // the rectangle of the device context (logical units), stretched to it, at
  // ppi logical units per inch (markers, labels): every active layer in item
  // order, clipped to the rectangle. Rasters and service images are
  // resampled to at most 4096 × 4096 device pixels. A layer that cannot be
  // drawn (a raster file that does not open, a scope condition that does not
  // parse, a failed service request) is left out and its reason added to
  // PrintErrors; the answer is then false.
  // Nothing is drawn for an empty rectangle or an extent without area.
  bool Print(gfx::DeviceContext& dc, const TRect& rect, const GkExtent& extent, int32_t ppi);
  // The same into a new white bitmap of width × height pixels at ppi.
  gfx::TBitmap PrintToBitmap(int32_t width, int32_t height, const GkExtent& extent, int32_t ppi);
  const std::vector<String>& PrintErrors() const { return printErrors_; }
  // The shapes of vector layers that the last print drew (in drawing order).
  const std::vector<GkDrawnShape>& DrawnShapes() const { return drawn_; }
  // A map point in the logical coordinates of the last print's rectangle
  // (rotation included); (0, 0) before the first print.
  TDoublePoint PrintedPoint(double x, double y) const;

  // The legend into the rectangle: the groups with their captions and their
  // layers (without groups: every layer, top item first), each layer with
  // its symbol and caption; inactive layers are left out. Rows shrink to fit
  // the rectangle's height; clipped to it.
  void PrintLegend(gfx::DeviceContext& dc, const TRect& rect, int32_t ppi) const;

 private:
  struct Frame;
  struct Labels;
  // Labels go to onTop when given, else they are drawn after the shapes.
  void DrawVector(gfx::DeviceContext& dc, const Frame& f, const GkVectorLayer& layer, Labels* onTop);
  void DrawRaster(gfx::DeviceContext& dc, const Frame& f, const GkLayer& layer);
  void DrawWeb(gfx::DeviceContext& dc, const Frame& f, const GkLayer& layer);

  int32_t width_ = 100;
  int32_t height_ = 100;
  std::vector<std::unique_ptr<GkLayer>> items_;
  GkCoordSystem cs_;
  GkExtent visible_;
  double angle_ = 0;
  GkPoint rotationPoint_;
  GkHierarchy hierarchy_;
  GkViewerMode mode_ = GkViewerMode::Select;
  int32_t cursor_ = 0;
  uint64_t flashes_ = 0;
  const GkLayer* flashLayer_ = nullptr;
  int64_t flashUid_ = 0;
  int32_t locks_ = 0;
  bool updatePending_ = false;
  uint64_t updates_ = 0;
  bool painting_ = false;
  std::vector<String> printErrors_;
  std::vector<GkDrawnShape> drawn_;
  std::unique_ptr<Frame> lastFrame_;
};

// The name in the kit's naming of its classes.
using GkMapView = MapView;

}  // namespace stavix::gk
