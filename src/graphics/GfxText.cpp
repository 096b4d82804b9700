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

// Places and draws a laid-out line of text as DrawTextCairo describes.
void ShowLayout(cairo_t* cr, PangoLayout* layout, const PangoRectangle& logical, double baseline, const TFontDesc& font,
                double x, double y, uint32_t align, TColor color, bool opaque, TColor bk) {
  double dx = 0, dy = 0;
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
  cairo_save(cr);
  cairo_translate(cr, x, y);
  if (font.Escapement != 0) cairo_rotate(cr, -font.Escapement * M_PI / 1800.0);
  if (opaque) {
    const TColorF b = ColorToUnit(bk);
    cairo_set_source_rgb(cr, b.R, b.G, b.B);
    cairo_rectangle(cr, dx, dy, logical.width, logical.height);
    cairo_fill(cr);
  }
  const TColorF c = ColorToUnit(color);
  cairo_set_source_rgb(cr, c.R, c.G, c.B);
  cairo_move_to(cr, dx, dy);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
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
  };

  TDrawTextCache() : surfaceOptions_(cairo_font_options_create()), setOptions_(cairo_font_options_create()) {}

  // The laid-out text for drawing onto cr.
  const TLaidOut& Get(cairo_t* cr, const TFontDesc& font, double pixelHeight, StringView text) {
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
    while (!order_.empty() && bytes_ + cost > kLayoutCacheBytes) {
      auto& last = order_.back();
      bytes_ -= Cost(last.first);
      index_.erase(std::string_view(last.first));
      order_.pop_back();
    }
    order_.emplace_front(std::move(key), std::move(made));
    index_.emplace(std::string_view(order_.front().first), order_.begin());
    bytes_ += cost;
    return order_.front().second;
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

TDrawTextCache& ThreadDrawTextCache() {
  thread_local TDrawTextCache cache;
  return cache;
}

}  // namespace

void DrawTextCairo(cairo_t* cr, const TFontDesc& font, double pixelHeight, double x, double y, uint32_t align,
                   StringView text, TColor color, bool opaque, TColor bk) {
  const TDrawTextCache::TLaidOut& t = ThreadDrawTextCache().Get(cr, font, pixelHeight, text);
  ShowLayout(cr, t.Layout.get(), t.Logical, t.Baseline, font, x, y, align, color, opaque, bk);
}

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
