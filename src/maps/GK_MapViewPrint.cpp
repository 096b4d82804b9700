// Printing of the map view: vector layers with their looks and labels,
// raster layers resampled from their files, WMS layers from their service,
// and the legend.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gdal.h>

#include "core/Variant.h"
#include "graphics/GfxCairo.h"
#include "graphics/PictureDecode.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_GdalSupport.h"
#include "maps/GK_MapView.h"
#include "maps/GK_VectorLayer.h"
#include "maps/GK_WebLayer.h"

namespace stavix::gk {

// The placement of a print: the map extent (turned frame) stretched onto the
// device rectangle.
struct MapView::Frame {
  TRect Rect;
  GkExtent Extent;  // in the turned frame
  GkExtent World;   // the map area the rectangle shows, unturned
  double Angle = 0;
  GkPoint About;
  double SX = 1, SY = 1;  // logical units per map unit
  int32_t Ppi = 96;

  // Turns the point by Angle about About, then scales it into Rect. Map y grows upwards and
  // logical y downwards, so y is measured from Extent.YMax. With Rect 0..200, Extent 0..100 and no
  // angle, SX and SY are 2 and the point (25, 75) lands on (50, 50).
  TDoublePoint Map(double x, double y) const {
    if (Angle != 0) {
      double c = std::cos(Angle), s = std::sin(Angle);
      double dx = x - About.X, dy = y - About.Y;
      x = About.X + dx * c - dy * s;
      y = About.Y + dx * s + dy * c;
    }
    return {Rect.Left + (x - Extent.XMin) * SX, Rect.Top + (Extent.YMax - y) * SY};
  }
  // The map point of a logical point of the rectangle (unturned).
  GkPoint Unmap(double lx, double ly) const {
    // Undoes Map in reverse order: first scale back, then turn by -Angle. The divisions need SX
    // and SY other than 0, which Print ensures by refusing empty rectangles and extents without
    // area.
    double x = Extent.XMin + (lx - Rect.Left) / SX, y = Extent.YMax - (ly - Rect.Top) / SY;
    if (Angle != 0) {
      double c = std::cos(-Angle), s = std::sin(-Angle);
      double dx = x - About.X, dy = y - About.Y;
      x = About.X + dx * c - dy * s;
      y = About.Y + dx * s + dy * c;
    }
    return {x, y, 0};
  }
  // Points per inch to logical units.
  double Points(double pt) const { return pt * Ppi / 72.0; }
};

namespace {

// Logical coordinates stay far inside the 32-bit range.
int32_t ToLogical(double v) {
  // The bound leaves room to add marker radii and offsets without overflowing int32_t, and it is
  // applied before lround, whose result would be unspecified for huge values. The negated
  // comparison also catches NaN, which becomes -1e8.
  constexpr double kLimit = 1e8;
  if (!(v > -kLimit)) return int32_t(-kLimit);
  if (v > kLimit) return int32_t(kLimit);
  return int32_t(std::lround(v));
}

TPoint P(const TDoublePoint& p) { return {ToLogical(p.X), ToLogical(p.Y)}; }

// Extents that merely touch count as meeting, so a shape on the very edge is kept.
bool Meets(const GkExtent& a, const GkExtent& b) {
  return !a.IsEmpty() && !b.IsEmpty() && a.XMin <= b.XMax && a.XMax >= b.XMin && a.YMin <= b.YMax && a.YMax >= b.YMin;
}

// Rectangles that do not overlap give an inverted result rather than an error; EmptyRect
// recognises it.
TRect Intersect(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}
bool EmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// A negative width becomes 0 here. A caller that wants no outline at all has to select the null
// pen instead, as DrawVector does for areas.
gfx::Pen PenOf(gfx::TColor color, int32_t width) { return gfx::CreatePen(gfx::PenStyle::Solid, std::max(0, width), color); }

// Draws a marker centred on the point with the current pen and brush.
void Marker(gfx::DeviceContext& dc, GkMarkerStyle style, const TPoint& c, int32_t r) {
  switch (style) {
    case GkMarkerStyle::Circle:
      // The box spans 2r + 1 units so that c is its middle: r = 5 at 100 gives 95 to 106.
      // DrawVector records the same box as the bounds of a point.
      dc.Ellipse(c.X - r, c.Y - r, c.X + r + 1, c.Y + r + 1);
      break;
    case GkMarkerStyle::Square:
      dc.Rectangle(c.X - r, c.Y - r, c.X + r + 1, c.Y + r + 1);
      break;
    case GkMarkerStyle::Triangle: {
      // The apex points up, because logical y grows downwards.
      TPoint pts[3] = {{c.X, c.Y - r}, {c.X + r, c.Y + r}, {c.X - r, c.Y + r}};
      dc.Polygon(pts);
      break;
    }
    case GkMarkerStyle::Cross:
      // A cross consists of lines alone, so the brush has no effect and the caller must select a
      // pen in the marker colour.
      dc.MoveTo(c.X - r, c.Y);
      dc.LineTo(c.X + r + 1, c.Y);
      dc.MoveTo(c.X, c.Y - r);
      dc.LineTo(c.X, c.Y + r + 1);
      break;
  }
}


}  // namespace

// A label waiting to be drawn over the shapes.
struct GkPendingLabel {
  // The anchor in logical units; Align decides which point of the text sits on it.
  TPoint At;
  uint32_t Align = 0;
  String Text;
  gfx::Font Font;
  gfx::TColor Color = 0;
};

// Carries the labels of several layers through one print. The type is private to MapView, so the
// free function DrawLabels takes the plain vector instead.
struct MapView::Labels {
  std::vector<GkPendingLabel> Items;
};

namespace {

// Draws in list order without testing for overlaps, so a later label may cover an earlier one.
void DrawLabels(gfx::DeviceContext& dc, const std::vector<GkPendingLabel>& labels) {
  if (labels.empty()) return;
  gfx::StateGuard guard(dc);
  dc.SetBkMode(gfx::BkMode::Transparent);
  for (const GkPendingLabel& l : labels) {
    gfx::FontSelection font(dc, l.Font);
    dc.SetTextColor(l.Color);
    dc.SetTextAlign(l.Align);
    dc.TextOut(l.At.X, l.At.Y, l.Text);
  }
}

// Packs a colour as 0xAARRGGBB with the channels already multiplied by alpha. Colours run from 0
// to 255 and alpha from 0 to 1; values outside are clamped, and 0.5 is added to round. For r = 200
// and a = 0.5 the red byte is 100 and the alpha byte 128.
uint32_t Premultiplied(double r, double g, double b, double a) {
  auto c = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0) + 0.5); };
  a = std::clamp(a, 0.0, 1.0);
  return (c(a * 255) << 24) | (c(r * a) << 16) | (c(g * a) << 8) | c(b * a);
}

// The device pixels of the rectangle (its logical size times the device's
// scale), at least 1 and at most kMaxSide on a side: a raster or service
// image is resampled to that and stretched beyond it, so that a print holds
// at most 64 MB of pixels and 256 MB of band values.
void DevicePixels(const gfx::DeviceContext& dc, const TRect& r, int32_t& w, int32_t& h) {
  gfx::TMapping m = dc.Effective();
  double dw = std::abs(double(r.Right - r.Left) * m.ScaleX), dh = std::abs(double(r.Bottom - r.Top) * m.ScaleY);
  constexpr double kMaxSide = 4096;
  // One factor for both sides keeps the aspect: 8192 × 2048 device pixels give f = 2 and an image
  // of 4096 × 1024.
  double f = std::max({1.0, dw / kMaxSide, dh / kMaxSide});
  w = std::max(1, int32_t(std::lround(dw / f)));
  h = std::max(1, int32_t(std::lround(dh / f)));
}

}  // namespace

// ---------------------------------------------------------------- printing

// (here, where the print's frame is complete)
MapView::MapView() = default;
MapView::~MapView() = default;

// Sets up the frame, then hands each active layer to the drawing method of its kind. A call with
// nothing to draw answers true and empties the error and shape lists, but keeps the previous frame
// for PrintedPoint.
bool MapView::Print(gfx::DeviceContext& dc, const TRect& rect, const GkExtent& extent, int32_t ppi) {
  printErrors_.clear();
  drawn_.clear();
  // The negated comparisons also refuse NaN, and they keep the divisions for SX and SY below from
  // meeting a zero width or height.
  if (EmptyRect(rect) || extent.IsEmpty() || !(extent.XMax > extent.XMin) || !(extent.YMax > extent.YMin)) return true;
  auto f = std::make_unique<Frame>();
  f->Rect = rect;
  f->Extent = extent;
  f->Angle = angle_;
  f->About = rotationPoint_;
  f->SX = double(rect.Right - rect.Left) / (extent.XMax - extent.XMin);
  f->SY = double(rect.Bottom - rect.Top) / (extent.YMax - extent.YMin);
  f->Ppi = ppi > 0 ? ppi : 96;
  // In a turned map the rectangle shows a tilted area, so World is the box around its four
  // unmapped corners. A square of -1..1 turned by 45 degrees about the origin gives a World of
  // about -1.41..1.41.
  for (auto [x, y] : {std::pair{rect.Left, rect.Top}, {rect.Right, rect.Top}, {rect.Left, rect.Bottom}, {rect.Right, rect.Bottom}}) {
    GkPoint p = f->Unmap(x, y);
    f->World.Include(p.X, p.Y);
  }
  // The frame is kept in the view so that PrintedPoint still works after the print; the reference
  // below stays valid because the member is not replaced while layers are drawn.
  lastFrame_ = std::move(f);
  const Frame& frame = *lastFrame_;

  painting_ = true;
  // Resets the flag on every way out, including an exception from the labels, which are drawn
  // outside the try block.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{painting_};
  gfx::StateGuard guard(dc);
  dc.IntersectClipRect(rect);
  Labels onTop;
  for (const auto& item : items_) {
    const GkLayer& layer = *item;
    if (!layer.Active()) continue;
    // A failure ends only the layer concerned, and the loop goes on with the next. Whatever the
    // layer had drawn before the exception stays on the page.
    try {
      if (layer.IsVector()) {
        DrawVector(dc, frame, static_cast<const GkVectorLayer&>(layer), layer.LabelsOnTop() ? &onTop : nullptr);
      } else if (layer.IsRaster()) {
        DrawRaster(dc, frame, layer);
      } else {
        DrawWeb(dc, frame, layer);
      }
    } catch (const std::exception& e) {
      String name = layer.Caption().empty() ? layer.Name() : layer.Caption();
      printErrors_.push_back(name + u": " + FromUtf8(e.what()));
    }
  }
  // Drawn after the last layer so that no shape covers these labels, and still under the clip set
  // above.
  DrawLabels(dc, onTop.Items);
  return printErrors_.empty();
}

gfx::TBitmap MapView::PrintToBitmap(int32_t width, int32_t height, const GkExtent& extent, int32_t ppi) {
  // Print replaces a ppi of 0 or less by 96 as well, so the page and the frame agree on the
  // resolution.
  gfx::CairoRasterDC page(std::max(1, width), std::max(1, height), ppi > 0 ? ppi : 96);
  // The answer is dropped here; a caller learns of failed layers from PrintErrors.
  Print(page, {0, 0, page.Width(), page.Height()}, extent, ppi);
  return page.ToBitmap();
}

TDoublePoint MapView::PrintedPoint(double x, double y) const {
  if (!lastFrame_) return {};
  return lastFrame_->Map(x, y);
}

// Skips shapes outside the printed area by their extents in the layer's own system, and converts
// vertices only for the rest. Each shape is then drawn, recorded in drawn_ and given its label.
void MapView::DrawVector(gfx::DeviceContext& dc, const Frame& f, const GkVectorLayer& layer, Labels* onTop) {
  const GkVectorStyle st = GkVectorStyleOf(layer);
  std::vector<GkShape*> shapes;
  if (!layer.ScopeCondition().empty()) {
    shapes = layer.ShapesMatching(layer.ScopeCondition());
  } else {
    shapes.reserve(layer.ShapeCount());
    for (const auto& s : layer.Shapes()) shapes.push_back(s.get());
  }
  const bool convert = !GkSameSystem(layer.CS(), cs_);
  // the map area of the rectangle in the layer's system, widened by the
  // largest marker
  GkExtent area = f.World;
  if (convert) {
    GkExtent a = GkConvertExtent(cs_, layer.CS(), area);
    if (!a.IsEmpty()) area = a;
  }
  {
    // A marker whose point lies just outside the rectangle can still reach into it. At 96 ppi a
    // size of 8 points is 10.67 units, plus 2 is 12.67; at 2 units per map unit the margin is
    // 6.33. The smaller scale gives the wider margin.
    double margin = (f.Points(st.MarkerSize) + 2) / std::min(std::abs(f.SX), std::abs(f.SY));
    // Brings the margin from the view's map units to the layer's by the ratio of the two widths,
    // for instance from metres to degrees.
    if (convert) margin *= (area.XMax - area.XMin) / std::max(1e-300, f.World.XMax - f.World.XMin);
    area.XMin -= margin, area.YMin -= margin, area.XMax += margin, area.YMax += margin;
  }
  auto toLogical = [&](const GkPoint& p) {
    double x = p.X, y = p.Y;
    if (convert) GkConvertPoint(layer.CS(), cs_, x, y);
    return f.Map(x, y);
  };

  // Half the marker size in logical units: 8 points at 96 ppi give 5.33, rounded to 5. The minimum
  // of 1 keeps tiny markers visible.
  const int32_t markerR = std::max(1, int32_t(std::lround(f.Points(st.MarkerSize) / 2)));
  gfx::Font labelFont;
  // Without a label field that the layer really has, labelFont stays empty, and that is what
  // switches labelling off in the loop below.
  if (!st.LabelField.empty() && layer.HasField(st.LabelField)) {
    gfx::TFontDesc fd;
    fd.Face = st.LabelFont;
    fd.Height = -std::max(1, int32_t(std::lround(f.Points(st.LabelSize))));
    labelFont = gfx::CreateFont(fd);
  }
  std::vector<GkPendingLabel> ownLabels;
  std::vector<GkPendingLabel>& labels = onTop ? onTop->Items : ownLabels;

  gfx::StateGuard guard(dc);
  // With the alternate rule a ring inside another ring cuts a hole, whichever way its points run.
  dc.SetPolyFillMode(gfx::PolyFillMode::Alternate);
  // All parts of a shape lie in one flat list, with the length of each part in counts. Both are
  // reused from shape to shape to save allocations.
  std::vector<TPoint> pts;
  std::vector<int32_t> counts;
  for (GkShape* shape : shapes) {
    if (!Meets(shape->Extent(), area)) continue;
    GkDrawnShape drawn;
    drawn.Layer = &layer;
    drawn.Uid = shape->Uid();
    TDoublePoint center{};
    switch (shape->Kind()) {
      case GkShapeKind::Polygon:
      case GkShapeKind::Arc: {
        pts.clear();
        counts.clear();
        for (const auto& part : shape->Parts()) {
          if (part.empty()) continue;
          for (const GkPoint& p : part) pts.push_back(P(toLogical(p)));
          counts.push_back(int32_t(part.size()));
        }
        // The continue applies to the loop over the shapes: a shape without points is neither
        // recorded nor labelled.
        if (pts.empty()) continue;
        if (shape->Kind() == GkShapeKind::Polygon) {
          // A negative width means no outline, while 0 still draws one.
          gfx::PenSelection pen(dc, st.AreaOutlineWidth < 0 ? gfx::StockNullPen() : PenOf(st.AreaOutlineColor, st.AreaOutlineWidth));
          gfx::BrushSelection brush(dc, st.AreaFilled ? gfx::CreateSolidBrush(st.AreaColor) : gfx::StockHollowBrush());
          dc.PolyPolygon(pts, counts);
        } else {
          gfx::PenSelection pen(dc, PenOf(st.LineColor, st.LineWidth));
          size_t at = 0;
          for (int32_t n : counts) {
            dc.Polyline(std::span<const TPoint>(pts.data() + at, size_t(n)));
            at += size_t(n);
          }
        }
        // Right and bottom lie one past the last point, so a level or upright line still has a box
        // that EmptyRect does not take for empty.
        TRect b{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
        for (const TPoint& p : pts) {
          b.Left = std::min(b.Left, p.X), b.Top = std::min(b.Top, p.Y);
          b.Right = std::max(b.Right, p.X + 1), b.Bottom = std::max(b.Bottom, p.Y + 1);
        }
        drawn.Bounds = b;
        center = toLogical(shape->Centroid());
        break;
      }
      case GkShapeKind::Point:
      case GkShapeKind::MultiPoint: {
        gfx::PenSelection pen(dc, PenOf(st.MarkerOutlineColor, 0));
        gfx::BrushSelection brush(dc, gfx::CreateSolidBrush(st.MarkerColor));
        // Lives outside the point loop so that the pen stays selected for all points. It is
        // destroyed before the outline pen, which undoes the two selections in the right order.
        std::optional<gfx::PenSelection> crossPen;
        if (st.MarkerStyle == GkMarkerStyle::Cross) crossPen.emplace(dc, PenOf(st.MarkerColor, std::max(1, markerR / 3)));
        bool first = true;
        for (const auto& part : shape->Parts())
          for (const GkPoint& p : part) {
            TDoublePoint d = toLogical(p);
            TPoint c = P(d);
            Marker(dc, st.MarkerStyle, c, markerR);
            TRect b{c.X - markerR, c.Y - markerR, c.X + markerR + 1, c.Y + markerR + 1};
            // The first point gives the centre, and thus the label position, of a multipoint;
            // later points only widen the bounds.
            if (first) drawn.Bounds = b, center = d, first = false;
            else {
              drawn.Bounds.Left = std::min(drawn.Bounds.Left, b.Left);
              drawn.Bounds.Top = std::min(drawn.Bounds.Top, b.Top);
              drawn.Bounds.Right = std::max(drawn.Bounds.Right, b.Right);
              drawn.Bounds.Bottom = std::max(drawn.Bounds.Bottom, b.Bottom);
            }
          }
        if (first) continue;
        break;
      }
    }
    drawn.Center = center;
    // The earlier test used the shape's whole extent and a widened area, so a shape can pass it
    // and still miss the rectangle. Such a shape gets no record and no label.
    if (EmptyRect(Intersect(drawn.Bounds, f.Rect))) continue;
    drawn_.push_back(drawn);
    if (labelFont) {
      String text = shape->GetField(st.LabelField).AsString();
      if (!text.empty()) {
        GkPendingLabel l;
        l.Text = text;
        l.Font = labelFont;
        l.Color = st.LabelColor;
        if (shape->Kind() == GkShapeKind::Point || shape->Kind() == GkShapeKind::MultiPoint) {
          // Places the text to the upper right of the marker, 2 units beyond its radius sideways
          // and 1 above it.
          l.At = {ToLogical(center.X) + markerR + 2, ToLogical(center.Y) - markerR - 1};
          l.Align = gfx::TextAlign::Left | gfx::TextAlign::Bottom;
        } else {
          l.At = P(center);
          l.Align = gfx::TextAlign::Center | gfx::TextAlign::Baseline;
        }
        labels.push_back(std::move(l));
      }
    }
  }
  // The list is empty when the labels went to onTop. Otherwise they are drawn now, and layers
  // above this one may cover them.
  DrawLabels(dc, ownLabels);
}

// Reads the visible window of the file into float buffers, then walks the target pixels and looks
// up the raster cell under each. Going from target to source leaves no gaps when the map is
// turned.
void MapView::DrawRaster(gfx::DeviceContext& dc, const Frame& f, const GkLayer& layer) {
  const GkExtent ext = layer.Extent();
  if (ext.IsEmpty() || !Meets(ext, f.World) || ext.XMax <= ext.XMin || ext.YMax <= ext.YMin) return;
  // This check must stay ahead of GDALOpen, which also accepts names that are not plain files,
  // such as /vsicurl/ paths.
  if (!GkIsLocalFileName(layer.Path())) throw GkError("raster file refused: " + ToUtf8(layer.Path()));
  detail::EnsureGdal();
  detail::GdalErrorScope quiet;
  // a handle of this print's own, closed when the print leaves
  struct Dataset {
    GDALDatasetH H;
    // Runs on the early returns and exceptions below as well; H is null when the open failed.
    ~Dataset() {
      if (H) GDALClose(H);
    }
  } ds{GDALOpen(ToUtf8(layer.Path()).c_str(), GA_ReadOnly)};
  if (!ds.H) throw GkError(detail::Describe("raster file cannot be opened", layer.Path()));
  const int rw = GDALGetRasterXSize(ds.H), rh = GDALGetRasterYSize(ds.H), bands = GDALGetRasterCount(ds.H);
  if (rw <= 0 || rh <= 0 || bands <= 0) return;

  // the window of the raster under the rectangle
  const double pxPerX = rw / (ext.XMax - ext.XMin), pxPerY = rh / (ext.YMax - ext.YMin);
  const double wx0 = std::max(ext.XMin, f.World.XMin), wx1 = std::min(ext.XMax, f.World.XMax);
  const double wy0 = std::max(ext.YMin, f.World.YMin), wy1 = std::min(ext.YMax, f.World.YMax);
  // Floor and ceil take in partly visible pixels. At 2 pixels per map unit, a view from 100 to
  // 200.25 in an extent starting at 0 reads columns 200 up to, but not including, 401. Capping x0
  // at rw - 1 leaves room for at least one column.
  const int x0 = std::clamp(int(std::floor((wx0 - ext.XMin) * pxPerX)), 0, rw - 1);
  const int x1 = std::clamp(int(std::ceil((wx1 - ext.XMin) * pxPerX)), x0 + 1, rw);
  // Raster rows start at the top, so they are counted down from YMax.
  const int y0 = std::clamp(int(std::floor((ext.YMax - wy1) * pxPerY)), 0, rh - 1);
  const int y1 = std::clamp(int(std::ceil((ext.YMax - wy0) * pxPerY)), y0 + 1, rh);

  int32_t dw = 0, dh = 0;
  DevicePixels(dc, f.Rect, dw, dh);
  // read the window at no more than the device's resolution
  const int bw = std::max(1, std::min(x1 - x0, dw)), bh = std::max(1, std::min(y1 - y0, dh));
  // Three bands are taken as red, green and blue and a fourth as alpha; further bands are ignored.
  // One or two bands are drawn from the first alone, by palette or as grey.
  const int used = std::min(bands, 4);
  std::vector<std::vector<float>> buf(size_t(used), std::vector<float>(size_t(bw) * size_t(bh)));
  std::vector<int> hasNoData(static_cast<size_t>(used));
  std::vector<double> noData(static_cast<size_t>(used));
  for (int b = 0; b < used; ++b) {
    GDALRasterBandH band = GDALGetRasterBand(ds.H, b + 1);
    // GDAL scales the window to bw × bh values. The two zeros ask for tightly packed rows, which
    // the index cy * bw + cx below depends on.
    if (GDALRasterIO(band, GF_Read, x0, y0, x1 - x0, y1 - y0, buf[size_t(b)].data(), bw, bh, GDT_Float32, 0, 0) != CE_None)
      throw GkError(detail::Describe("raster file cannot be read", layer.Path()));
    noData[size_t(b)] = GDALGetRasterNoDataValue(band, &hasNoData[size_t(b)]);
  }
  GDALRasterBandH first = GDALGetRasterBand(ds.H, 1);
  // The table belongs to the dataset, so ds must stay open until the pixel loop ends.
  GDALColorTableH table = used < 3 ? GDALGetRasterColorTable(first) : nullptr;
  const bool byteData = GDALGetRasterDataType(first) == GDT_Byte;
  float lo = 0, hi = 255;
  if (!table && used < 3 && !byteData) {
    // Stretches non-byte values between the smallest and largest valid value read: with 200 to
    // 700, a value of 450 becomes 127.5. The range comes from the visible window, so the same
    // value may get another grey in another extent. If no value is valid, lo stays above hi and
    // nothing is drawn.
    lo = std::numeric_limits<float>::max(), hi = -lo;
    for (float v : buf[0])
      if (std::isfinite(v) && !(hasNoData[0] && v == float(noData[0]))) lo = std::min(lo, v), hi = std::max(hi, v);
    if (lo > hi) return;
  }
  // The value acts as an opacity in percent: 100 draws the layer in full, 0 leaves nothing of it.
  const double opacity = layer.Transparency() / 100.0;
  // the window's map area
  const double mx0 = ext.XMin + x0 / pxPerX, my1 = ext.YMax - y0 / pxPerY;
  // The map size of one buffer cell: 400 raster pixels at 2 per map unit, read into 100 columns,
  // give 2 map units per cell.
  const double cellX = (x1 - x0) / pxPerX / bw, cellY = (y1 - y0) / pxPerY / bh;

  auto bmp = gfx::TBitmap(dw, dh, 0);
  const double stepX = double(f.Rect.Right - f.Rect.Left) / dw, stepY = double(f.Rect.Bottom - f.Rect.Top) / dh;
  for (int32_t py = 0; py < dh; ++py) {
    for (int32_t px = 0; px < dw; ++px) {
      // Adding 0.5 samples at the middle of the target pixel instead of its corner.
      GkPoint m = f.Unmap(f.Rect.Left + (px + 0.5) * stepX, f.Rect.Top + (py + 0.5) * stepY);
      // Floor is needed before the cast: plain truncation would turn -0.3 into 0 and smear the
      // edge cells outwards.
      int cx = int(std::floor((m.X - mx0) / cellX)), cy = int(std::floor((my1 - m.Y) / cellY));
      if (cx < 0 || cy < 0 || cx >= bw || cy >= bh) continue;
      size_t i = size_t(cy) * size_t(bw) + size_t(cx);
      float v = buf[0][i];
      // The buffer holds floats, so the no-data value is narrowed first; a double such as 0.1
      // would not equal its float copy. Skipped pixels keep the bitmap's initial 0.
      if (!std::isfinite(v) || (hasNoData[0] && v == float(noData[0]))) continue;
      double r, g, b, a = 1;
      if (used >= 3) {
        r = v, g = buf[1][i], b = buf[2][i];
        if (used >= 4) a = buf[3][i] / 255.0;
      } else if (table) {
        // The value is an index into the palette; GDAL answers null for one outside it, and the
        // pixel is skipped.
        const GDALColorEntry* e = GDALGetColorEntry(table, int(v));
        if (!e) continue;
        r = e->c1, g = e->c2, b = e->c3, a = e->c4 / 255.0;
      } else {
        // Data with a single value has no range to stretch and becomes mid grey. Byte data takes
        // its values unchanged in the next line.
        r = g = b = hi > lo ? (v - lo) * 255.0 / (hi - lo) : 128.0;
        if (byteData) r = g = b = v;
      }
      bmp.Pixels[size_t(py) * size_t(dw) + size_t(px)] = Premultiplied(r, g, b, a * opacity);
    }
  }
  dc.DrawBitmap(f.Rect, bmp, {0, 0, dw, dh});
}

void MapView::DrawWeb(gfx::DeviceContext& dc, const Frame& f, const GkLayer& layer) {
  // Tile services are shown by the web map, not printed here.
  if (layer.Kind() != GkLayerKind::WMS) return;
  const auto& web = static_cast<const GkWebLayer&>(layer);
  int32_t dw = 0, dh = 0;
  DevicePixels(dc, f.Rect, dw, dh);
  GkWebAnswer a = web.GetMap(f.Extent, dw, dh);
  // Print catches this and lists the reason under the layer's name.
  if (!a.Ok) throw GkError("WMS request failed: " + ToUtf8(a.Error) + " (HTTP " + std::to_string(a.Status) + ")");
  gfx::TRasterPicture pic = gfx::DecodePicture(std::span<const uint8_t>(a.Body.data(), a.Body.size()));
  if (pic.Bitmap.Width <= 0 || pic.Bitmap.Height <= 0) return;
  // Uses the whole decoded picture as the source, so an answer of another size than requested
  // still fills the rectangle.
  dc.DrawBitmap(f.Rect, pic.Bitmap, {0, 0, pic.Bitmap.Width, pic.Bitmap.Height});
}

// ---------------------------------------------------------------- legend

void MapView::PrintLegend(gfx::DeviceContext& dc, const TRect& rect, int32_t ppi) const {
  // Works in two passes: all rows are collected first, because their number decides the row
  // height, and the symbols and texts are drawn afterwards.
  if (EmptyRect(rect)) return;
  if (ppi <= 0) ppi = 96;
  struct Row {
    const GkLayer* Layer = nullptr;  // nullptr: a group caption
    String Text;
    int32_t Indent = 0;
  };
  std::vector<Row> rows;
  auto addLayer = [&](const GkLayer* l, int32_t indent) {
    // A group may name a layer that the view does not hold; FindLayer then answers nullptr and the
    // row is left out.
    if (l && l->Active()) rows.push_back({l, l->Caption().empty() ? l->Name() : l->Caption(), indent});
  };
  // A lambda cannot call itself by name, so it receives itself as self to descend into the
  // sub-groups.
  auto addGroups = [&](auto& self, const std::vector<std::unique_ptr<GkLayerGroup>>& groups, int32_t indent) -> void {
    for (const auto& g : groups) {
      rows.push_back({nullptr, g->Caption.empty() ? g->Name : g->Caption, indent});
      // The layers of a collapsed group do not turn up further down either, because the loop over
      // ungrouped layers still finds their group.
      if (g->Collapsed) continue;
      for (const String& name : g->Layers) addLayer(FindLayer(name), indent + 1);
      self(self, g->Groups, indent + 1);
    }
  };
  addGroups(addGroups, hierarchy_.Groups(), 0);
  // layers outside every group, top item first
  for (size_t i = items_.size(); i-- > 0;)
    if (!hierarchy_.GroupOfLayer(items_[i]->Name())) addLayer(items_[i].get(), 0);
  if (rows.empty()) return;

  const int32_t height = rect.Bottom - rect.Top;
  int32_t rowH = std::max(1, int32_t(std::lround(16.0 * ppi / 72.0)));
  // Rows start at 16 points, which is 21 units at 96 ppi. Thirty of them need 630 units, so a
  // height of 300 shrinks them to 10. With more rows than units the height stays at 1 and the clip
  // cuts off the rest.
  if (rowH * int32_t(rows.size()) > height) rowH = std::max(1, height / int32_t(rows.size()));
  const int32_t sym = std::max(1, rowH * 3 / 4);
  const int32_t gap = std::max(1, rowH / 4);

  gfx::StateGuard guard(dc);
  dc.IntersectClipRect(rect);
  dc.SetBkMode(gfx::BkMode::Transparent);
  dc.SetTextColor(gfx::clBlack);
  dc.SetTextAlign(gfx::TextAlign::Left | gfx::TextAlign::Top);
  gfx::TFontDesc fd;
  // Font, symbol and gap all follow the row height: a row of 21 units has a text height of 12, a
  // symbol of 15 and a gap of 5.
  fd.Height = -std::max(1, rowH * 3 / 5);
  gfx::Font plain = gfx::CreateFont(fd);
  fd.Weight = 700;
  gfx::Font bold = gfx::CreateFont(fd);

  int32_t y = rect.Top;
  for (const Row& row : rows) {
    int32_t x = rect.Left + gap + row.Indent * sym;
    int32_t top = y + (rowH - sym) / 2;
    if (!row.Layer) {
      gfx::FontSelection f(dc, bold);
      // fd.Height is negative, so the sum is the space the text leaves free, and half of it
      // centres the text: (21 - 12) / 2 = 4 units below the row's top.
      dc.TextOut(x, y + (rowH + fd.Height) / 2, row.Text);
      y += rowH;
      continue;
    }
    const GkLayer& l = *row.Layer;
    TRect box{x, top, x + sym, top + sym};
    if (l.IsVector()) {
      const auto& v = static_cast<const GkVectorLayer&>(l);
      GkVectorStyle st = GkVectorStyleOf(l);
      // A layer without any shapes gets the area box too, so its row is never without a symbol. In
      // a mixed layer areas take precedence over lines, and a marker is drawn on top of either.
      if (v.HasPolygons() || (!v.HasLines() && !v.HasPoints())) {
        gfx::PenSelection pen(dc, PenOf(st.AreaOutlineColor, st.AreaOutlineWidth));
        gfx::BrushSelection brush(dc, st.AreaFilled ? gfx::CreateSolidBrush(st.AreaColor) : gfx::StockHollowBrush());
        dc.Rectangle(box);
      } else if (v.HasLines()) {
        gfx::PenSelection pen(dc, PenOf(st.LineColor, st.LineWidth));
        dc.MoveTo(box.Left, (box.Top + box.Bottom) / 2);
        dc.LineTo(box.Right, (box.Top + box.Bottom) / 2);
      }
      if (v.HasPoints()) {
        gfx::PenSelection pen(dc, st.MarkerStyle == GkMarkerStyle::Cross ? PenOf(st.MarkerColor, 1)
                                                                         : PenOf(st.MarkerOutlineColor, 0));
        gfx::BrushSelection brush(dc, gfx::CreateSolidBrush(st.MarkerColor));
        Marker(dc, st.MarkerStyle, {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2}, std::max(1, sym / 3));
      }
    } else {
      gfx::PenSelection pen(dc, PenOf(gfx::RGB(0x60, 0x60, 0x60), 0));
      // Rasters get a grey box and the remaining kinds a white one.
      gfx::BrushSelection brush(dc, gfx::CreateSolidBrush(l.IsRaster() ? gfx::RGB(0xB0, 0xB0, 0xB0) : gfx::clWhite));
      dc.Rectangle(box);
    }
    gfx::FontSelection f(dc, plain);
    dc.TextOut(box.Right + gap, y + (rowH + fd.Height) / 2, row.Text);
    y += rowH;
  }
}

}  // namespace stavix::gk
