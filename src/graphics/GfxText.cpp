#include "graphics/GfxText.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ByteCappedLru.h"

namespace stavix::gfx {
namespace {

struct GObjectFree {
  void operator()(void* p) const {
    if (p) g_object_unref(p);
  }
};
struct FontDescFree {
  void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
};

PangoFontDescription* NewPangoFont(const TFontDesc& font, double pixelHeight) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, FontFamilyFor(font.Face).c_str());
  // a positive height is the cell height: the em takes about 7/8 of it
  double em = font.Height > 0 ? pixelHeight * 0.875 : pixelHeight;
  if (em < 1) em = 1;
  pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
  pango_font_description_set_weight(d, PangoWeight(std::clamp(font.Weight <= 0 ? 400 : font.Weight, 100, 1000)));
  pango_font_description_set_style(d, font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// One measuring context per thread: pango contexts are not shared between threads.
PangoContext* MeasuringContext() {
  thread_local std::unique_ptr<PangoFontMap, GObjectFree> map(pango_cairo_font_map_new());
  thread_local std::unique_ptr<PangoContext, GObjectFree> ctx([] {
    PangoContext* c = pango_font_map_create_context(map.get());
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(c, o);
    cairo_font_options_destroy(o);
    return c;
  }());
  return ctx.get();
}

std::unique_ptr<PangoLayout, GObjectFree> NewLayout(PangoContext* ctx, const TFontDesc& font, double pixelHeight,
                                                    StringView text) {
  std::unique_ptr<PangoLayout, GObjectFree> layout(pango_layout_new(ctx));
  std::unique_ptr<PangoFontDescription, FontDescFree> d(NewPangoFont(font, pixelHeight));
  pango_layout_set_font_description(layout.get(), d.get());
  if (font.Underline || font.StrikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.Underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.StrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout.get(), attrs);
    pango_attr_list_unref(attrs);
  }
  const std::string utf8 = ToUtf8(text);
  pango_layout_set_text(layout.get(), utf8.data(), int(utf8.size()));
  return layout;
}

}  // namespace

std::string FontFamilyFor(StringView face) {
  const String f(face);
  if (SameText(f, u"Arial") || SameText(f, u"Helvetica") || f.empty()) return "Liberation Sans";
  if (SameText(f, u"Times New Roman") || SameText(f, u"Times")) return "Liberation Serif";
  if (SameText(f, u"Courier New") || SameText(f, u"Courier")) return "Liberation Mono";
  return ToUtf8(f);
}

namespace {

// The key of a measurement: everything of the font that reaches pango, the
// pixel height's exact bits and (for texts) the text's UTF-16 code units.
void AppendBytes(std::string& key, const void* p, size_t n) { key.append(static_cast<const char*>(p), n); }

std::string FontKey(const TFontDesc& font, double pixelHeight) {
  std::string key;
  key.reserve(64);
  const uint32_t faceLength = uint32_t(font.Face.size());
  AppendBytes(key, &faceLength, sizeof faceLength);
  AppendBytes(key, font.Face.data(), font.Face.size() * sizeof(char16_t));
  AppendBytes(key, &pixelHeight, sizeof pixelHeight);
  const int32_t height = font.Height > 0 ? 1 : 0;  // only the sign reaches the measurement
  AppendBytes(key, &height, sizeof height);
  AppendBytes(key, &font.Weight, sizeof font.Weight);
  const char flags[3] = {char(font.Italic), char(font.Underline), char(font.StrikeOut)};
  AppendBytes(key, flags, sizeof flags);
  return key;
}

// A least-recently-used table of one thread's text measurements, held under
// kTextCacheBytes (keys, values and bookkeeping counted). Pango gives the
// same extents for the same font and text in the same measuring context, so
// a hit answers exactly what pango answered the first time.
constexpr size_t kTextCacheBytes = size_t(4) << 20;
constexpr size_t kTextCacheEntryOverhead = 96;

class TTextExtentCache {
 public:
  const TSize* Find(const std::string& key) { return table_.Find(key); }
  // a huge text is measured each time
  void Add(std::string key, TSize size) { table_.Add(std::move(key), size, 0, kTextCacheBytes / 4); }

 private:
  TByteCappedLru<TSize> table_{kTextCacheBytes, kTextCacheEntryOverhead};
};

TTextExtentCache& ThreadTextCache() {
  thread_local TTextExtentCache cache;
  return cache;
}

}  // namespace

TSize MeasureTextUncached(const TFontDesc& font, double pixelHeight, StringView text) {
  auto layout = NewLayout(MeasuringContext(), font, pixelHeight, text);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  return {logical.width, logical.height};
}

TSize MeasureText(const TFontDesc& font, double pixelHeight, StringView text) {
  std::string key = FontKey(font, pixelHeight);
  AppendBytes(key, text.data(), text.size() * sizeof(char16_t));
  TTextExtentCache& cache = ThreadTextCache();
  if (const TSize* hit = cache.Find(key)) return *hit;
  const TSize size = MeasureTextUncached(font, pixelHeight, text);
  cache.Add(std::move(key), size);
  return size;
}

TTextMetrics MeasureFont(const TFontDesc& font, double pixelHeight) {
  // A layout uses a handful of fonts: one thread keeps the metrics of at most
  // kFontCacheEntries of them and starts again when they are full.
  constexpr size_t kFontCacheEntries = 256;
  thread_local std::unordered_map<std::string, TTextMetrics> fonts;
  std::string key = FontKey(font, pixelHeight);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  if (fonts.size() >= kFontCacheEntries) fonts.clear();
  const TTextMetrics metrics = MeasureFontUncached(font, pixelHeight);
  fonts.emplace(std::move(key), metrics);
  return metrics;
}

TTextMetrics MeasureFontUncached(const TFontDesc& font, double pixelHeight) {
  PangoContext* ctx = MeasuringContext();
  std::unique_ptr<PangoFontDescription, FontDescFree> d(NewPangoFont(font, pixelHeight));
  PangoFontMetrics* m = pango_context_get_metrics(ctx, d.get(), nullptr);
  TTextMetrics r;
  r.Ascent = int32_t(std::lround(double(pango_font_metrics_get_ascent(m)) / PANGO_SCALE));
  r.Descent = int32_t(std::lround(double(pango_font_metrics_get_descent(m)) / PANGO_SCALE));
  r.Height = r.Ascent + r.Descent;
  r.AveCharWidth = int32_t(std::lround(double(pango_font_metrics_get_approximate_char_width(m)) / PANGO_SCALE));
  pango_font_metrics_unref(m);
  return r;
}

namespace {

// The offset of the layout's top left from the text's point for the alignment.
void AlignOffset(uint32_t align, const PangoRectangle& logical, double baseline, double& dx, double& dy) {
  dx = 0;
  dy = 0;
  switch (align & TextAlign::HorizontalMask) {
    case TextAlign::Right: dx = -logical.width; break;
    case TextAlign::Center: dx = -logical.width / 2.0; break;
    default: break;
  }
  switch (align & TextAlign::VerticalMask) {
    case TextAlign::Baseline: dy = -baseline; break;
    case TextAlign::Bottom: dy = -logical.height; break;
    default: break;
  }
}

void FillTextCell(cairo_t* cr, double dx, double dy, const PangoRectangle& logical, TColor bk) {
  const TColorF b = ColorToUnit(bk);
  cairo_set_source_rgb(cr, b.R, b.G, b.B);
  cairo_rectangle(cr, dx, dy, logical.width, logical.height);
  cairo_fill(cr);
}

// Places and draws a laid-out line of text as DrawTextCairo describes.
void ShowLayout(cairo_t* cr, PangoLayout* layout, const PangoRectangle& logical, double baseline, const TFontDesc& font,
                double x, double y, uint32_t align, TColor color, bool opaque, TColor bk) {
  double dx, dy;
  AlignOffset(align, logical, baseline, dx, dy);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  if (font.Escapement != 0) cairo_rotate(cr, -font.Escapement * M_PI / 1800.0);
  if (opaque) FillTextCell(cr, dx, dy, logical, bk);
  const TColorF c = ColorToUnit(color);
  cairo_set_source_rgb(cr, c.R, c.G, c.B);
  cairo_move_to(cr, dx, dy);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

// ----------------------------------------------------------------------------- kept masks
//
// Cairo composites the glyphs of a text under one process-wide lock (its
// glyph cache), so the texts of parallel requests wait for each other. A text
// drawn again on a raster page is therefore drawn from a mask of its glyphs'
// coverage, kept with its layout: cairo itself draws the glyphs once into the
// mask (adding them, as it does when it composites a run whose glyphs
// overlap) and then composites the text colour through the mask onto the
// page, which is the arithmetic of its own glyph path. The mask is used only
// where the pixels cannot differ:
// - the page is an image surface drawn on directly (no group), with the
//   default operator, whole-pixel clip rectangles, and a transformation that
//   only moves by whole pixels; the text's point lies on a whole pixel, so
//   every glyph lands where cairo would round it to;
// - the text is one run of glyphs without rotation, underline or strike-out,
//   and without glyphs the font lacks (pango draws those as boxes);
// - drawn once both ways on a grey scratch page, the mask gave the same
//   pixels as the glyphs (this also rules out coloured and sub-pixel glyphs).

struct SurfaceFree {
  void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
};
using TSurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceFree>;

struct TTextMask {
  uint32_t Align = 0;
  TSurfacePtr Coverage;  // A8; null when this text is drawn by pango each time
  int X = 0, Y = 0;      // the mask's top left from the text's point
};

constexpr int kMaskMargin = 2;                     // pixels around pango's ink extents
constexpr size_t kMaxMaskBytes = size_t(1) << 18;  // a larger text is drawn by pango
constexpr int kCheckMargin = 8;                    // the scratch page reaches beyond the mask

bool WholePixel(double v) { return v == std::floor(v) && std::abs(v) < 1e9; }

// True when text drawn on cr at device (x, y) may come from a mask.
bool MaskableTarget(cairo_t* cr, double x, double y) {
  if (!WholePixel(x) || !WholePixel(y) || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  double ox, oy, sx, sy;
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  if (!WholePixel(ox) || !WholePixel(oy) || sx != 1 || sy != 1) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !WholePixel(m.x0) || !WholePixel(m.y0)) return false;
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  bool whole = clip->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; whole && i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& r = clip->rectangles[i];
    whole = WholePixel(r.x) && WholePixel(r.y) && WholePixel(r.width) && WholePixel(r.height);
  }
  cairo_rectangle_list_destroy(clip);
  return whole;
}

// True when the layout is one run of glyphs that the font has.
bool OneRunOfKnownGlyphs(PangoLayout* layout) {
  if (pango_layout_get_line_count(layout) != 1) return false;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (!line || !line->runs || line->runs->next) return false;
  const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
  if (!run || !run->glyphs || run->glyphs->num_glyphs == 0) return false;
  for (int i = 0; i < run->glyphs->num_glyphs; ++i)
    if (run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) return false;
  return true;
}

// Draws the text (its top left at dx, dy from the text's point at the
// origin of cr) in colour c, from the mask or by pango.
void DrawGlyphs(cairo_t* cr, PangoLayout* layout, const TTextMask* mask, double dx, double dy, const TColorF& c) {
  cairo_set_source_rgb(cr, c.R, c.G, c.B);
  if (mask) {
    cairo_mask_surface(cr, mask->Coverage.get(), mask->X, mask->Y);
  } else {
    cairo_move_to(cr, dx, dy);
    pango_cairo_show_layout(cr, layout);
  }
}

// The mask of the layout drawn with its top left at (dx, dy) from a whole
// pixel; its Coverage stays null when the text has to be drawn by pango.
TTextMask MakeTextMask(PangoLayout* layout, const TFontDesc& font, uint32_t align, double dx, double dy) {
  TTextMask m;
  m.Align = align;
  if (font.Escapement != 0 || font.Underline || font.StrikeOut || !OneRunOfKnownGlyphs(layout)) return m;
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  if (ink.width <= 0 || ink.height <= 0) return m;
  const int w = ink.width + 2 * kMaskMargin + 1, h = ink.height + 2 * kMaskMargin + 1;
  if (size_t(w) * size_t(h) > kMaxMaskBytes) return m;
  m.X = int(std::floor(dx + ink.x)) - kMaskMargin;
  m.Y = int(std::floor(dy + ink.y)) - kMaskMargin;
  TSurfacePtr coverage(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
  {
    cairo_t* mc = cairo_create(coverage.get());
    cairo_set_operator(mc, CAIRO_OPERATOR_ADD);
    cairo_translate(mc, -m.X, -m.Y);
    DrawGlyphs(mc, layout, nullptr, dx, dy, TColorF{0, 0, 0});
    const bool ok = cairo_status(mc) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(mc);
    cairo_surface_flush(coverage.get());
    if (!ok || cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS) return m;
    const unsigned char* a = cairo_image_surface_get_data(coverage.get());
    const size_t n = size_t(cairo_image_surface_get_stride(coverage.get())) * size_t(h);
    if (std::all_of(a, a + n, [](unsigned char v) { return v == 0; })) return m;  // nothing drawn
  }
  // the check: both ways on a grey scratch page reaching beyond the mask
  const int sw = w + 2 * kCheckMargin, sh = h + 2 * kCheckMargin;
  std::string drawn[2];
  for (int way = 0; way < 2; ++way) {
    TSurfacePtr page(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh));
    cairo_t* pc = cairo_create(page.get());
    cairo_set_source_rgb(pc, 0.5, 0.55, 0.6);
    cairo_paint(pc);
    cairo_translate(pc, kCheckMargin - m.X, kCheckMargin - m.Y);
    m.Coverage.reset(way == 1 ? cairo_surface_reference(coverage.get()) : nullptr);
    DrawGlyphs(pc, layout, way == 1 ? &m : nullptr, dx, dy, TColorF{0.13, 0.25, 0.75});
    cairo_destroy(pc);
    cairo_surface_flush(page.get());
    drawn[way].assign(reinterpret_cast<const char*>(cairo_image_surface_get_data(page.get())),
                      size_t(cairo_image_surface_get_stride(page.get())) * size_t(sh));
  }
  m.Coverage.reset();
  if (drawn[0] == drawn[1]) m.Coverage = std::move(coverage);
  return m;
}

struct FontOptionsFree {
  void operator()(cairo_font_options_t* p) const { cairo_font_options_destroy(p); }
};
using TFontOptionsPtr = std::unique_ptr<cairo_font_options_t, FontOptionsFree>;

// One thread's drawing contexts and laid-out texts. A pango context made for
// a cairo context (pango_cairo_create_context) takes from it exactly: the
// thread's default font map, the target surface's font options, the cairo
// context's own font options and its transformation without translation. The
// table keeps one pango context per such state (at most kMaxContexts) and
// the layouts made on it, each with its logical extents and baseline: a text
// drawn again in the same state, font and pixel height is shown from the kept
// layout, which pango laid out exactly as it would lay out a new one. The
// layouts are held under kLayoutCacheBytes (an estimate per layout and its
// text) and the least recently used leaves first; a new state beyond
// kMaxContexts empties the table.
constexpr size_t kMaxContexts = 8;
constexpr size_t kLayoutCacheBytes = size_t(4) << 20;
constexpr size_t kLayoutEntryOverhead = 1024;  // the layout object, its line, run and item
constexpr size_t kLayoutBytesPerCodeUnit = 64;  // glyphs, clusters and the key per UTF-16 code unit

class TDrawTextCache {
 public:
  struct TLaidOut {
    std::unique_ptr<PangoLayout, GObjectFree> Layout;
    PangoRectangle Logical{};
    double Baseline = 0;
    bool Kept = false;                // in the table (a huge text is not)
    std::vector<TTextMask> Masks;     // one per alignment drawn on a raster page
    size_t MaskBytes = 0;
  };

  TDrawTextCache() : surfaceOptions_(cairo_font_options_create()), setOptions_(cairo_font_options_create()) {}

  // The laid-out text for drawing onto cr.
  TLaidOut& Get(cairo_t* cr, const TFontDesc& font, double pixelHeight, StringView text) {
    const uint32_t contextId = ContextFor(cr);
    std::string key = FontKey(font, pixelHeight);
    AppendBytes(key, &contextId, sizeof contextId);
    AppendBytes(key, text.data(), text.size() * sizeof(char16_t));
    if (auto it = index_.find(std::string_view(key)); it != index_.end()) {
      order_.splice(order_.begin(), order_, it->second);
      return it->second->second;
    }
    TLaidOut made;
    made.Layout = NewLayout(CurrentContext(contextId), font, pixelHeight, text);
    pango_layout_get_pixel_extents(made.Layout.get(), nullptr, &made.Logical);
    made.Baseline = double(pango_layout_get_baseline(made.Layout.get())) / PANGO_SCALE;
    const size_t cost = Cost(key);
    if (cost > kLayoutCacheBytes / 4) {  // a huge text is laid out each time
      uncached_ = std::move(made);
      return uncached_;
    }
    MakeRoom(cost);
    made.Kept = true;
    order_.emplace_front(std::move(key), std::move(made));
    index_.emplace(std::string_view(order_.front().first), order_.begin());
    bytes_ += cost;
    return order_.front().second;
  }

  // The mask of a kept text for the alignment, made on first use; nullptr
  // when the text is drawn by pango.
  const TTextMask* MaskOf(TLaidOut& t, const TFontDesc& font, uint32_t align, double dx, double dy) {
    if (!t.Kept) return nullptr;
    for (const TTextMask& m : t.Masks)
      if (m.Align == align) return m.Coverage ? &m : nullptr;
    TTextMask m = MakeTextMask(t.Layout.get(), font, align, dx, dy);
    const size_t cost = sizeof(TTextMask) + (m.Coverage ? size_t(cairo_image_surface_get_stride(m.Coverage.get())) *
                                                               size_t(cairo_image_surface_get_height(m.Coverage.get()))
                                                         : 0);
    // the text is the most recent entry: room is made behind it
    MakeRoom(cost, &t);
    t.Masks.push_back(std::move(m));
    t.MaskBytes += cost;
    bytes_ += cost;
    return t.Masks.back().Coverage ? &t.Masks.back() : nullptr;
  }

 private:
  struct TContext {
    uint32_t Id = 0;
    TFontOptionsPtr SurfaceOptions;
    TFontOptionsPtr SetOptions;
    double Matrix[4] = {};
    std::unique_ptr<PangoContext, GObjectFree> Context;
  };

  static size_t Cost(const std::string& key) { return kLayoutEntryOverhead + key.size() / 2 * kLayoutBytesPerCodeUnit; }

  // Drops the least recently used texts until cost more bytes fit, keeping
  // the entry keep.
  void MakeRoom(size_t cost, const TLaidOut* keep = nullptr) {
    while (!order_.empty() && bytes_ + cost > kLayoutCacheBytes && &order_.back().second != keep) {
      auto& last = order_.back();
      bytes_ -= Cost(last.first) + last.second.MaskBytes;
      index_.erase(std::string_view(last.first));
      order_.pop_back();
    }
  }

  // The id of the kept pango context whose state is that of cr; made when
  // there is none.
  uint32_t ContextFor(cairo_t* cr) {
    cairo_surface_get_font_options(cairo_get_target(cr), surfaceOptions_.get());
    cairo_get_font_options(cr, setOptions_.get());
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double matrix[4] = {m.xx, m.yx, m.xy, m.yy};
    for (const TContext& c : contexts_)
      if (std::memcmp(c.Matrix, matrix, sizeof matrix) == 0 &&
          cairo_font_options_equal(c.SurfaceOptions.get(), surfaceOptions_.get()) &&
          cairo_font_options_equal(c.SetOptions.get(), setOptions_.get()))
        return c.Id;
    if (contexts_.size() >= kMaxContexts) {
      index_.clear();
      order_.clear();
      bytes_ = 0;
      contexts_.clear();
    }
    TContext& c = contexts_.emplace_back();
    c.Id = ++lastId_;
    c.SurfaceOptions.reset(cairo_font_options_copy(surfaceOptions_.get()));
    c.SetOptions.reset(cairo_font_options_copy(setOptions_.get()));
    std::memcpy(c.Matrix, matrix, sizeof matrix);
    c.Context.reset(pango_cairo_create_context(cr));
    return c.Id;
  }

  PangoContext* CurrentContext(uint32_t id) const {
    for (const TContext& c : contexts_)
      if (c.Id == id) return c.Context.get();
    return nullptr;
  }

  TFontOptionsPtr surfaceOptions_;  // scratch for the look-up
  TFontOptionsPtr setOptions_;
  std::vector<TContext> contexts_;
  uint32_t lastId_ = 0;
  using TEntries = std::list<std::pair<std::string, TLaidOut>>;
  TEntries order_;
  std::unordered_map<std::string_view, TEntries::iterator> index_;
  size_t bytes_ = 0;
  TLaidOut uncached_;
};

thread_local size_t tKeptMaskDraws = 0;

TDrawTextCache& ThreadDrawTextCache() {
  thread_local TDrawTextCache cache;
  return cache;
}

}  // namespace

void DrawTextCairo(cairo_t* cr, const TFontDesc& font, double pixelHeight, double x, double y, uint32_t align,
                   StringView text, TColor color, bool opaque, TColor bk) {
  TDrawTextCache& cache = ThreadDrawTextCache();
  TDrawTextCache::TLaidOut& t = cache.Get(cr, font, pixelHeight, text);
  if (font.Escapement != 0 || !MaskableTarget(cr, x, y)) {
    ShowLayout(cr, t.Layout.get(), t.Logical, t.Baseline, font, x, y, align, color, opaque, bk);
    return;
  }
  double dx, dy;
  AlignOffset(align, t.Logical, t.Baseline, dx, dy);
  const TTextMask* mask = cache.MaskOf(t, font, align, dx, dy);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  if (opaque) FillTextCell(cr, dx, dy, t.Logical, bk);
  DrawGlyphs(cr, t.Layout.get(), mask, dx, dy, ColorToUnit(color));
  cairo_restore(cr);
  if (mask) ++tKeptMaskDraws;
}

size_t DrawnFromKeptMasks() { return tKeptMaskDraws; }

void DrawTextCairoUncached(cairo_t* cr, const TFontDesc& font, double pixelHeight, double x, double y, uint32_t align,
                           StringView text, TColor color, bool opaque, TColor bk) {
  std::unique_ptr<PangoContext, GObjectFree> ctx(pango_cairo_create_context(cr));
  auto layout = NewLayout(ctx.get(), font, pixelHeight, text);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  const double baseline = double(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
  ShowLayout(cr, layout.get(), logical, baseline, font, x, y, align, color, opaque, bk);
}

}  // namespace stavix::gfx
