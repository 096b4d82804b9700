/*
 * Draws data-sequence series on one page as curves, bars, tables or symbols. DrawDataSeqSeries
 * picks the series and their drawing types and lets DrawGraphic run a painter for each. The
 * painter sets up the value scale and, for each object, turns the pictures into page points by
 * DataSeqPagePoints. It then converts these into graph points in layout units, writing peak marks
 * and table texts on the way. One of the DrawFinal functions finally draws the collected points.
 * The parameter calculation in DrawDataSeqSeries must come before the painter, which reads its
 * scale from the same axis parameters.
 */
#include "charts/TS_DataSeqSeriesDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_AngleParam.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "graphics/TS_DataCurve.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

// ------------------------------------------------------------------ point table

StavixPtr<TSClass_Table> DataSeqGraphPointsTable(const TDataSeqGraphPoints& Points) {
  // Hands the points over in the table form that the curve functions take: nine fields F0 to F8,
  // numeric apart from the text in F6, with one record per point in drawing order.
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  static const char16_t* const kTypes[9] = {u"N", u"N", u"N", u"N", u"N", u"N", u"C", u"N", u"N"};
  for (int f = 0; f < 9; ++f) t->FieldDefs()->AddField(u"F" + IntToStr(f), kTypes[f], f == 6 ? 255 : 20, 0);
  for (const TDataSeqGraphPoint& p : Points) {
    TSClass_Record* r = t->AppendRecord();
    r->SetValueInt(kDataSeqFieldX, p.X);
    r->SetValueInt(kDataSeqFieldY, p.Y);
    r->SetValueInt(kDataSeqFieldX2, p.X2);
    // Numbers with decimals are written with a point whatever the local separator is, so the table
    // does not depend on regional settings.
    r->SetValue(kDataSeqFieldDiff, Ext_Str::FloatToDotStrFixed(6, p.Diff));
    r->SetValueInt(kDataSeqFieldPen, p.Pen);
    r->SetValueInt(kDataSeqFieldLink, p.Link);
    r->SetValue(kDataSeqFieldText, p.Text);
    r->SetValueInt(kDataSeqFieldColor, int64_t(p.Color));
    r->SetValue(kDataSeqFieldAngle, Ext_Str::FloatToDotStr(p.Angle));
  }
  return t;
}

// ------------------------------------------------------------------ coordinates

namespace {

// This is 2^30 - 1, so the sum or difference of two limited coordinates still fits into 32 bits.
// The mirroring and centring further down rely on such sums.
constexpr double kMaxCoord = 1073741823.0;

// To the nearest integer, an exact half to the even neighbour.
double RoundCoord(double v) {
  // Infinite values pass through unchanged and are limited by LimitCoord afterwards.
  if (!std::isfinite(v)) return v;
  double r = std::floor(v);
  const double diff = v - r;
  // An exact half goes up only from an odd floor: 2.5 gives 2 and 3.5 gives 4. It works below zero
  // too, where -2.5 has the floor -3 and becomes -2.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return r;
}

int32_t LimitCoord(double v) {
  // NaN must be caught first: clamp would let it through, and casting it to an integer is
  // undefined.
  if (std::isnan(v)) return 0;
  return int32_t(std::clamp(v, -kMaxCoord, kMaxCoord));
}

}  // namespace

// S is the value span of one layout unit, so with From 0, S 0.5 and Left 100 the value 10 lands at
// 120. The result is limited but not clipped to the column, which lets the callers recognise
// values beyond its right edge.
int32_t TDataSeqValueScale::ValueToX(double v, bool present) const {
  // Moves a present zero slightly below the axis start: with From 0 and S 0.01 it lands 10 units
  // left of Left. A missing value keeps its zero.
  if (present && v == 0 && ZeroAsMinusTenth) v = -0.1;
  const double s = S == 0 ? 1 : S;
  double x;
  if (LogScale) {
    // On a logarithmic scale a value below the start has no place, and the fixed result -1 does
    // not depend on Left.
    if (v < From) return -1;
    x = RoundCoord((Ext_math::Log10Safe(v * LogMulti) - Ext_math::Log10Safe(From * LogMulti)) / s) + Left;
  } else {
    x = RoundCoord((v - From) / s) + Left;
  }
  return LimitCoord(x);
}

// OutScale is the depth of one layout unit: depth 12 on a page from 10, with OutScale 0.01 and Top
// 50, gives 250. A scale of 0 counts as 1 to avoid the division by zero.
int32_t DataSeqDepthToY(double d, double TBeg, double OutScale, int32_t Top) {
  const double s = OutScale == 0 ? 1 : OutScale;
  return LimitCoord(RoundCoord((d - TBeg) / s) + Top);
}

// ------------------------------------------------------------------ the page walk

namespace {

// A depth with its values: a picture or the values above the page.
struct TDepthValues {
  double Depth = 0;
  double Wert = 0, SecWert = 0;
  bool WertOK = false, SecWertOK = false;
};

TDepthValues ValuesOf(const TSVO_DataSeqPic& p) { return {p.LG, p.Wert, p.SecWert, p.WertOK, p.SecWertOK}; }

double Interpolate(double d0, double v0, double d1, double v1, double d) {
  // Two ends at practically the same depth would mean dividing by about zero, so their mean is
  // used. Otherwise the value runs linearly: 10 at depth 1 and 20 at depth 3 give 15 at depth 2.
  if (Ext_math::SameValueTol(d0, d1)) return (v0 + v1) / 2;
  return v0 + (v1 - v0) * (d - d0) / (d1 - d0);
}

// The point at depth d between a and b. A value exists only when both ends have one.
TDataSeqPagePoint Between(const TDepthValues& a, const TDepthValues& b, double d) {
  TDataSeqPagePoint p;
  p.Depth = d;
  // Marks the point as an artificial one at a page edge. DrawObject uses it for the line but
  // writes neither a peak mark nor a text.
  p.Boundary = true;
  p.WertOK = a.WertOK && b.WertOK;
  if (p.WertOK) p.Wert = Interpolate(a.Depth, a.Wert, b.Depth, b.Wert, d);
  // The second value is judged separately from the first, so one can be missing while the other is
  // interpolated.
  p.SecWertOK = a.SecWertOK && b.SecWertOK;
  if (p.SecWertOK) p.SecWert = Interpolate(a.Depth, a.SecWert, b.Depth, b.SecWert, d);
  return p;
}

TDataSeqPagePoint At(const TSVO_DataSeqPic& pic, double d, bool boundary) {
  TDataSeqPagePoint p;
  p.Depth = d;
  p.Wert = pic.Wert;
  p.WertOK = pic.WertOK;
  p.SecWert = pic.SecWert;
  p.SecWertOK = pic.SecWertOK;
  p.Color = pic.PicColor;
  p.Boundary = boundary;
  // Text and angle belong to the picture's own depth, so a point placed at a page edge goes
  // without them.
  if (!boundary) {
    p.Text = pic.TheText;
    p.Angle = pic.Angle;
  }
  return p;
}

}  // namespace

// Walks through the pictures of one page and returns its points from top to bottom, adding points
// at the page edges where a line or bar crosses them. Curves are interpolated there, bars keep
// their value, and symbols get no edge points. Before must come from GetBeforePageRangeInfo for
// the same TBeg, as it says which pictures lie above the page.
std::vector<TDataSeqPagePoint> DataSeqPagePoints(const TSVO_DataSeqPics& Pics, const TSVO_DataSeqRangeInfo& Before,
                                                 TDataSeqDrawType Type, double TBeg, double TEnd) {
  std::vector<TDataSeqPagePoint> out;
  const bool bar = Type == TDataSeqDrawType::dsqdt_bar;
  const bool curve = Type == TDataSeqDrawType::dsqdt_Curve;
  const bool table = Type == TDataSeqDrawType::dsqdt_table;
  const bool tableLike = table || Type == TDataSeqDrawType::dsqdt_symbols;
  const int n = Pics.Count();
  // The walk starts behind the last picture above the page. Without one, BeforeBegPicture is -1
  // and it starts at index 0.
  const int first = std::max(Before.BeforeBegPicture, -1) + 1;
  if (first >= n) return out;
  // The values above may come from a picture or from stored range values; the latter count only
  // when they are valid.
  const bool hasAbove = Before.BeforeBegPicture >= 0 || Before.BeforeRangeFnd;
  const TDepthValues above{Before.BeforeRangeDepth, Before.BeforeRangeValue, Before.BeforeRangeSecValue,
                           Before.BeforeRangeFnd, Before.BeforeRangeSecFnd};
  const TSVO_DataSeqPic& firstPic = Pics[first];

  // The start of the page.
  if ((curve || table) && hasAbove) {
    // The values above can lie at the page start itself. They then form a point at their own
    // depth, and passing the same end twice simply returns their values.
    if (above.Depth >= TBeg && above.Depth < firstPic.LG) {
      TDataSeqPagePoint p = Between(above, above, above.Depth);
      p.Color = firstPic.PicColor;
      out.push_back(p);
    } else if (above.Depth < TBeg) {
      // The line comes from above the page, so it enters at TBeg with the value interpolated on
      // the way to the first picture. Values 10 at depth 8 and 20 at depth 12 give 15 for a page
      // from 10.
      TDataSeqPagePoint p = Between(above, ValuesOf(firstPic), TBeg);
      p.Color = firstPic.PicColor;
      out.push_back(p);
    }
  } else if (bar && (firstPic.LG > TBeg || (hasAbove && above.Depth < TBeg))) {
    // A bar holds its value over the whole interval above its bottom, so the page begins with the
    // value of the first picture and not with an interpolated one.
    out.push_back(At(firstPic, TBeg, true));
  }

  for (int i = first; i < n; ++i) {
    const TSVO_DataSeqPic& pic = Pics[i];
    const double y = pic.LG;
    // The first picture below the page end closes the page: a bar runs on to TEnd with its own
    // value and a curve is interpolated there. Tables and symbols end without an extra point.
    if (y > TEnd) {
      if (bar) {
        out.push_back(At(pic, TEnd, true));
      } else if (curve) {
        if (i > 0 || hasAbove) {
          // For the first picture of the list the values above the page take the place of a
          // predecessor.
          const TDepthValues prev = i > 0 ? ValuesOf(Pics[i - 1]) : above;
          TDataSeqPagePoint p = Between(prev, ValuesOf(pic), TEnd);
          p.Color = pic.PicColor;
          out.push_back(p);
        } else {
          out.push_back(At(pic, TEnd, true));
        }
      }
      break;
    }
    if (bar) {
      if (y == TBeg) {
        // A bar ending exactly at the page start belongs to the page before. The point therefore
        // takes the value of the next picture, which fills the space below, but keeps the text of
        // this one.
        TDataSeqPagePoint p = At(i + 1 < n ? Pics[i + 1] : pic, TBeg, true);
        p.Text = pic.TheText;
        out.push_back(p);
      } else if (y > TBeg) {
        out.push_back(At(pic, y, false));
      }
    } else if (y >= TBeg && !(tableLike && pic.LGCalculated)) {
      // Reached by curves, tables and symbols. For the latter two, pictures whose bottom was
      // calculated are left out, as no record stands at that depth.
      TDataSeqPagePoint p = At(pic, y, false);
      // A point on the page's first depth draws its peak mark but no table text.
      p.NoText = !(y > TBeg);
      out.push_back(p);
    }
    // A picture exactly at the page end completes the page, so no further edge point is needed.
    if (y == TEnd) break;
  }
  return out;
}

// Converts one page point into graph points. HasPrev and PrevY carry the position of the point
// before it and must start afresh for each object, or its first bar would join the last one drawn.
void DataSeqAddGraphPoint(TDataSeqGraphPoints& Points, TDataSeqDrawType Type, const TDataSeqValueScale& Scale,
                          int32_t Y, const TDataSeqPagePoint& P, bool& HasPrev, int32_t& PrevY) {
  TDataSeqGraphPoint r;
  r.X = Scale.ValueToX(P.Wert, P.WertOK);
  r.Y = Y;
  // Stays 0 without a second value, so X2 alone does not tell whether one exists.
  r.X2 = P.SecWertOK ? Scale.ValueToX(P.SecWert, true) : 0;
  r.Pen = P.WertOK ? 0 : 1;
  r.Text = P.Text;
  r.Color = P.Color;
  r.Angle = P.Angle;
  switch (Type) {
    case TDataSeqDrawType::dsqdt_bar:
      if (HasPrev) {
        // A bar needs two points, one at the previous depth and one at its own, both with the new
        // value. After Y 100, a value at X 30 and Y 200 adds (30, 100) and (30, 200), which makes
        // the step.
        TDataSeqGraphPoint step = r;
        step.Y = PrevY;
        Points.push_back(step);
      }
      Points.push_back(r);
      break;
    case TDataSeqDrawType::dsqdt_symbols:
      // A symbol pair is linked only when both values exist. Without a first value no symbol point
      // is added at all.
      if (P.WertOK && P.SecWertOK) {
        r.Link = 1;
        r.Diff = P.SecWert - P.Wert;
        Points.push_back(r);
      } else if (P.WertOK) {
        r.X2 = 0;
        Points.push_back(r);
      }
      break;
    case TDataSeqDrawType::dsqdt_Curve:
    case TDataSeqDrawType::dsqdt_table:
      Points.push_back(r);
      break;
    default:
      break;
  }
  // Set even when no point was added, so PrevY is the depth of the last page point, not of the
  // last graph point.
  HasPrev = true;
  PrevY = Y;
}

// Puts the selected object last, so that it is drawn over the others. For A, B and C with A
// selected the order is 1, 2, 0 and Selected is 2, a position in the order and not an object
// index. Without ShowAll just the first object is drawn, and none counts as selected.
std::vector<int> DataSeqObjectDrawOrder(const std::vector<String>& INVIDs, bool ShowAll, const String& SelectedID,
                                        int& Selected) {
  std::vector<int> order;
  Selected = -1;
  if (INVIDs.empty()) return order;
  if (!ShowAll) {
    order.push_back(0);
    return order;
  }
  int chosen = -1;
  // Identifiers are compared by their first ten characters, and the first match is taken.
  const String want = SelectedID.substr(0, 10);
  if (!want.empty())
    for (size_t i = 0; i < INVIDs.size() && chosen < 0; ++i)
      if (SameText(INVIDs[i].substr(0, 10), want)) chosen = int(i);
  for (size_t i = 0; i < INVIDs.size(); ++i)
    if (int(i) != chosen) order.push_back(int(i));
  if (chosen >= 0) {
    Selected = int(order.size());
    order.push_back(chosen);
  }
  return order;
}

// ------------------------------------------------------------------ texts

String DataSeqTableText(const TDataSeqTextFormat& Format, bool WertOK, double Wert, const String& Text) {
  // The order of the tests matters: a text without a valid value is returned as it is, and
  // suppressed zeros are dropped before any special text could be chosen for them.
  if (!WertOK) return Text;
  if (Wert == 0 && !Format.UseNullValues) return String();
  String t = Text;
  if (Format.InterpretValues) {
    // The special values are texts of their own, not numbers.
    if (Wert == 0) return GetMessage(1301);
    if (Wert == -88) return GetMessage(1302);
    if (Wert == -99) return GetMessage(1303);
    // Every minus sign in the text turns into "<", so "-5" is shown as "<5". The special negative
    // values must be handled before this.
    std::replace(t.begin(), t.end(), u'-', u'<');
  }
  if (Format.UseDecimals) t = Ext_Str::FormatDecimals(t, Format.Decimals);
  // Comes last, since the earlier steps work on the text with a point as its separator.
  return Ext_Str::DotToDecimalSeparator(t);
}

int32_t DataSeqTableTextY(uint8_t VerticalTextAlign, int32_t Y, int32_t L, int32_t H, bool LineStyled, int32_t Top,
                          int32_t Bottom) {
  // Calculates in 64 bits, so the sums cannot overflow before the result is limited.
  int64_t t;
  switch (VerticalTextAlign) {
    case 1:
      // Places the text one text height below the upper row edge L, with 5 more units when a line
      // is drawn there.
      t = int64_t(L) + H + (LineStyled ? 5 : 0);
      break;
    case 2:
      t = Y;
      break;
    default:
      // Centres the text in the row between L and Y. With L 100, Y 200 and H 20 the result is 160,
      // the middle 150 plus half the height.
      t = int64_t(Y) + H / 2 - (int64_t(Y) - L) / 2;
      break;
  }
  // First keeps the text below the top edge, then above the bottom. If there is no room for both,
  // the bottom limit wins because it is applied last.
  t = std::max<int64_t>(t, int64_t(Top) + H);
  t = std::min<int64_t>(t, Bottom);
  return int32_t(t);
}

int32_t DataSeqPeakMarkY(int32_t Y, bool HasLastMark, int32_t LastMarkY, int32_t Hp) {
  // Moves a mark down until it is one text height below the last one: with the last at 100 and Hp
  // 20, a mark at 110 goes to 120. A mark far enough away stays where it is.
  if (HasLastMark && int64_t(Y) - LastMarkY < Hp) return LimitCoord(double(LastMarkY) + Hp);
  return Y;
}

// ------------------------------------------------------------------ drawing

namespace {

// A temporary text element owned by the drawing element while it writes.
class TDataSeqText {
 public:
  TDataSeqText(TDataSeqDrawContext& ctx, const TSClass_Font* font) : ctx_(ctx) {
    text_ = TS_Stavix::CreateRoot<TSClass_DrawText>();
    text_->PrepareSimpleText(ctx.Element, ctx.Layer, font);
  }
  // Removes the link to the drawing element before the temporary text is released with its
  // pointer.
  ~TDataSeqText() { text_->ParentStavix = nullptr; }
  TDataSeqText(const TDataSeqText&) = delete;
  TDataSeqText& operator=(const TDataSeqText&) = delete;

  void Out(IGrfExpGroup* group, uint16_t align, int32_t x, int32_t y, const String& t) {
    // Draws either into the export group or onto the device context, not both, which is why the
    // context is passed as null when a group exists.
    if (t.empty() || !ctx_.World || !ctx_.DrawOpt) return;
    text_->AlignedTextOut(group ? nullptr : ctx_.DC, group, *ctx_.World, *ctx_.DrawOpt, align, false, x, y, t, false,
                          ctx_.Render);
  }

 private:
  TDataSeqDrawContext& ctx_;
  StavixPtr<TSClass_DrawText> text_;
};

// The height of "8" in a font, layout units.
int32_t DigitHeight(const TDataSeqDrawContext& ctx, TSClass_Font* font) {
  if (!font) return 0;
  int32_t w = 0, h = 0;
  font->GetTextExtend(ctx.World, u"8", w, h);
  return h;
}

// Sets a line colour for the selected object's drawing and restores it.
class TColorScope {
 public:
  // An inactive scope or a missing line stores null, and the destructor then restores nothing. The
  // old colour comes back on every way out of the drawing function.
  TColorScope(TSClass_Line* line, bool active) : line_(active ? line : nullptr) {
    if (line_) {
      old_ = line_->Color();
      line_->SetColor(255);
    }
  }
  ~TColorScope() {
    if (line_) line_->SetColor(old_);
  }
  TColorScope(const TColorScope&) = delete;
  TColorScope& operator=(const TColorScope&) = delete;

 private:
  TSClass_Line* line_;
  int32_t old_ = 0;
};

// The value range and the axis parameters of a series on this column.
struct TSeriesAxis {
  TSClass_ValueAxisParams* Params = nullptr;
  double Min = 0, Max = 0;
};

// Parameters and range must come from the same source: with the master scale both are the common
// ones of all series, otherwise both belong to the series itself. Without a source the range stays
// 0 to 0 and Params may be null, which the callers check.
TSeriesAxis SeriesAxis(const TDataSeqDrawContext& ctx, TSClass_DataSeqSerie& serie) {
  TSeriesAxis a;
  TSClass_ValueAxis* axis = ctx.Settings ? ctx.Settings->ParameterAchse() : nullptr;
  TSClass_DataSeqSeries* series = ctx.Settings ? ctx.Settings->Serien() : nullptr;
  if (axis && axis->UseMasterSkala() && series) {
    a.Params = axis->Skala();
    a.Min = series->MinSonValue;
    a.Max = series->MaxSonValue;
  } else {
    a.Params = serie.ParamAxisSerie();
    if (serie.SeriesData()) {
      a.Min = serie.SeriesData()->MinValue;
      a.Max = serie.SeriesData()->MaxValue;
    }
  }
  return a;
}

bool Mirrored(const TDataSeqDrawContext& ctx, TSClass_DataSeqSerie& serie) {
  TSClass_ValueAxisParams* p = SeriesAxis(ctx, serie).Params;
  return p && p->Spiegel();
}

// The state of one series drawing.
class TSeriesPainter {
 public:
  TSeriesPainter(TDataSeqDrawContext& ctx, TSClass_DataSeqSerie& serie, TDataSeqDrawType type)
      : ctx_(ctx), serie_(serie), type_(type), graphic_(*serie.Graphic()) {}

  void Draw();

 private:
  void DrawObject(TDataSequenceObjectData& od, bool selected);
  void Peak(int32_t x, int32_t y, const TDataSeqPagePoint& p);
  void TableText(int32_t y, const TDataSeqPagePoint& p);

  TDataSeqDrawContext& ctx_;
  TSClass_DataSeqSerie& serie_;
  TDataSeqDrawType type_;
  TSClass_DataSeqGraphic& graphic_;
  TDataSeqValueScale scale_;
  int32_t h_ = 0, hp_ = 0, p_ = 10;
  TDataSeqGraphPoints points_;
  // This state lives as long as the painter, so the marks of a later object also keep clear of the
  // last mark placed before it.
  bool hasMark_ = false;
  int32_t lastMarkY_ = 0;
  std::unique_ptr<TDataSeqText> tableText_;
  std::unique_ptr<TDataSeqText> peakText_;
};

// Prepares scale, text heights and text elements once, then draws the objects one by one. Missing
// axis parameters, table or peak settings end the drawing before anything is written.
void TSeriesPainter::Draw() {
  const TRect& r = ctx_.DestIRect;
  const TSeriesAxis axis = SeriesAxis(ctx_, serie_);
  TSClass_ValueAxisParams* ap = serie_.ParamAxisSerie();
  if (!axis.Params || !ap) return;
  TSClass_DataSeqTable* tab = graphic_.Tabelle();
  TSClass_DataSeqPeakValues* peaks = graphic_.Ausreisser();
  if (!tab || !peaks) return;

  scale_.From = ap->UserRange() ? ap->UserVon() : axis.Min;
  scale_.S = axis.Params->GetOutHorScale(axis.Min, axis.Max, r.Right - r.Left);
  scale_.LogScale = axis.Params->LogScale();
  scale_.LogMulti = ctx_.UsedLogMulti;
  scale_.Left = r.Left;
  const bool negative = ap->UserRange() ? ap->UserVon() < 0 : axis.Min < 0;
  // Zeros are moved below the axis start only when the table shows values but suppresses zeros,
  // and only if the range does not go below zero; there, -0.1 would be an ordinary value.
  scale_.ZeroAsMinusTenth = !negative && tab->DrawValues() && !tab->UseNullValues();

  h_ = DigitHeight(ctx_, tab->Schriftart());
  hp_ = DigitHeight(ctx_, peaks->Schriftart());
  int32_t ticks = 0;
  if (TSClass_DepthAxis* da = ctx_.Settings ? ctx_.Settings->TiefenAchse() : nullptr)
    if (TSClass_AxisGraphic* g = da->Darstellung())
      if (TSClass_Axis* br = g->BottomRight()) {
        if (br->MainTick()) ticks = std::max<int32_t>(ticks, br->MainTick()->TickLength());
        if (br->HelpTick()) ticks = std::max<int32_t>(ticks, br->HelpTick()->TickLength());
      }
  // Peak marks start beyond the longer of the two tick kinds on the depth axis' right side, plus
  // 10 units, so that they do not run into the ticks.
  p_ = ticks + 10;

  if (serie_.SerieType() != TDataSeqSerieType::dsst_normal || !serie_.SeriesData()) return;
  tableText_ = std::make_unique<TDataSeqText>(ctx_, tab->Schriftart());
  peakText_ = std::make_unique<TDataSeqText>(ctx_, peaks->Schriftart());

  auto& objects = serie_.SeriesData()->ObjectData;
  std::vector<String> ids;
  // An empty entry still gets an identifier, so that the positions in ids and objects stay the
  // same.
  for (const auto& od : objects) ids.push_back(od ? od->INVID : String());
  int selected = -1;
  const std::vector<int> order =
      DataSeqObjectDrawOrder(ids, serie_.ShowAllMFrameObjects(), ctx_.SelectedMFrameObjectID, selected);
  // The selected position refers to the drawing order, hence the comparison with k and not with
  // the object index.
  for (size_t k = 0; k < order.size(); ++k)
    if (TDataSequenceObjectData* od = objects[size_t(order[k])].get()) DrawObject(*od, int(k) == selected);
}

void TSeriesPainter::DrawObject(TDataSequenceObjectData& od, bool selected) {
  points_.clear();
  TSVO_DataSeqRangeInfo before;
  // GetBeforePageRangeInfo compares with the depth already stored, so the structure must be reset
  // for each object.
  before.Reset();
  od.GetBeforePageRangeInfo(ctx_.TBeg, before);
  const std::vector<TDataSeqPagePoint> walk = DataSeqPagePoints(od.SONPics, before, type_, ctx_.TBeg, ctx_.TEnd);
  // Each object starts its own steps (its bars do not continue those of the object before).
  bool hasPrev = false;
  int32_t prevY = 0;
  for (const TDataSeqPagePoint& p : walk) {
    const int32_t y = DataSeqDepthToY(p.Depth, ctx_.TBeg, ctx_.OutScale, ctx_.DestIRect.Top);
    // The point must be added before TableText is called, which takes the upper edge of its row
    // from the last but one entry of points_.
    DataSeqAddGraphPoint(points_, type_, scale_, y, p, hasPrev, prevY);
    if (p.Boundary) continue;
    if (p.WertOK) Peak(scale_.ValueToX(p.Wert, true), y, p);
    if (!p.NoText) TableText(y, p);
  }
  switch (type_) {
    case TDataSeqDrawType::dsqdt_Curve:
    case TDataSeqDrawType::dsqdt_bar:
      DrawFinalCurve(ctx_, serie_, type_, points_, selected);
      break;
    case TDataSeqDrawType::dsqdt_table:
      DrawFinalTable(ctx_, serie_, points_);
      break;
    case TDataSeqDrawType::dsqdt_symbols:
      DrawFinalSymbols(ctx_, serie_, points_, selected);
      break;
    default:
      break;
  }
}

void TSeriesPainter::Peak(int32_t x, int32_t y, const TDataSeqPagePoint& p) {
  TSClass_DataSeqPeakValues* peaks = graphic_.Ausreisser();
  const int32_t right = ctx_.DestIRect.Right;
  // A peak is a value to the right of the column; values inside it, and tables, get no mark.
  if (x <= right || !peaks->DrawValues() || type_ == TDataSeqDrawType::dsqdt_table) return;
  // The combined type runs the painter twice, for the curve and for the symbols. The marks are
  // left to the curve pass, so they do not appear double.
  if (graphic_.DrawType() == TDataSeqDrawType::dsqdt_CurveSymbols && type_ == TDataSeqDrawType::dsqdt_symbols) return;
  const int32_t y2 = DataSeqPeakMarkY(y, hasMark_, lastMarkY_, hp_);
  if (y2 <= ctx_.ElementBottom) {
    if (TSClass_Line* line = peaks->Anstrich())
      if (ctx_.World)
        line->DrawWorldAnstrich(ctx_.DC, ctx_.ExpGroup, *ctx_.World, ctx_.Layer, 4, right, y, right + p_, y,
                                right + p_ + 20, y2, right + p_ + 30, y2);
    peakText_->Out(ctx_.ExpGroup, 8, right + p_ + 40, y2, p.Text);
  }
  // Recorded even when the mark lay below the element and was not drawn, so that the following
  // ones do not slip back into its place.
  hasMark_ = true;
  lastMarkY_ = y2;
}

void TSeriesPainter::TableText(int32_t y, const TDataSeqPagePoint& p) {
  TSClass_DataSeqTable* tab = graphic_.Tabelle();
  if (!tab->DrawValues() || type_ == TDataSeqDrawType::dsqdt_symbols ||
      graphic_.DrawType() == TDataSeqDrawType::dsqdt_CurveSymbols)
    return;
  const TRect& r = ctx_.DestIRect;
  const bool table = type_ == TDataSeqDrawType::dsqdt_table;
  TSClass_Line* between = tab->Zwischenlinie();
  // Draws the separating line across the small table beside the column. For a full table
  // DrawFinalTable draws the lines instead.
  if (!table && between && ctx_.World)
    between->DrawWorld(ctx_.DC, ctx_.ExpGroup, *ctx_.World, ctx_.Layer, r.Left - ctx_.MiniTabWide, y, r.Left, y);
  if (p.Text.empty()) return;
  const uint16_t align = table ? 14 : 10;
  const int32_t x = table ? int32_t((int64_t(r.Left) + r.Right) / 2) : r.Left - 10;
  // The last but one point marks the top of this row. For a bar that is the step point at the
  // previous depth; the first row starts at the top of the column.
  const int32_t l = points_.size() >= 2 ? points_[points_.size() - 2].Y : r.Top;
  const int32_t ty =
      DataSeqTableTextY(tab->VerticalTextAlign(), y, l, h_, between && between->Style() != 0, r.Top, r.Bottom);
  TDataSeqTextFormat f;
  f.UseNullValues = tab->UseNullValues();
  f.InterpretValues = tab->InterpretValues();
  f.UseDecimals = tab->UseDecimals();
  f.Decimals = tab->Decimals();
  tableText_->Out(ctx_.ExpGroup, align, x, ty, DataSeqTableText(f, p.WertOK, p.Wert, p.Text));
}

bool DrawsType(uint8_t flags, TDataSeqDrawType t) {
  switch (t) {
    case TDataSeqDrawType::dsqdt_Curve:
      return (flags & kDataSeqDrawCurve) != 0;
    case TDataSeqDrawType::dsqdt_bar:
      return (flags & kDataSeqDrawBar) != 0;
    case TDataSeqDrawType::dsqdt_table:
      return (flags & kDataSeqDrawTable) != 0;
    case TDataSeqDrawType::dsqdt_symbols:
      return (flags & kDataSeqDrawSymbols) != 0;
    default:
      return false;
  }
}

}  // namespace

// Draws one series or, with a null Serie, all of them. Flags selects the drawing types, so a
// caller can draw the kinds of a page in separate passes.
void DrawDataSeqSeries(TDataSeqDrawContext& Ctx, TSClass_DataSeqSerie* Serie, uint8_t Flags) {
  if (!Ctx.Settings) return;
  TSClass_DataSeqSeries* all = Ctx.Settings->Serien();
  std::vector<TSClass_DataSeqSerie*> list;
  if (Serie) {
    list.push_back(Serie);
  } else if (all) {
    for (int i = 0; i < all->SerieCount(); ++i)
      if (TSClass_DataSeqSerie* s = all->Serie(i)) list.push_back(s);
  }
  TSClass_ValueAxis* axis = Ctx.Settings->ParameterAchse();
  for (TSClass_DataSeqSerie* s : list) {
    TSClass_DataSeqGraphic* g = s->Graphic();
    TSClass_ValueAxisParams* ap = s->ParamAxisSerie();
    if (!g || !ap) continue;
    if (axis && axis->UseMasterSkala() && all)
      ap->CalcGraphicParams(all->MinSonValue, all->MaxSonValue);
    else if (s->SeriesData())
      ap->CalcGraphicParams(s->SeriesData()->MinValue, s->SeriesData()->MaxValue);
    // Works on a copy, so that the export block of one series does not become the parent of the
    // next.
    TDataSeqDrawContext sc = Ctx;
    if (Ctx.Element && Ctx.ExpGroup)
      if (IGrfExpGroup* block = Ctx.Element->CheckExportBlock(Ctx.ExpGroup, s->GetUserClassName()))
        sc.ExpGroup = block;
    const TDataSeqDrawType dt = g->DrawType();
    if (s->SerieType() != TDataSeqSerieType::dsst_normal) {
      // A series that is not of the normal type is drawn through the curve path, although the flag
      // of its own drawing type decides whether it is drawn.
      if (DrawsType(Flags, dt)) DrawGraphic(sc, *s, TDataSeqDrawType::dsqdt_Curve);
    } else if (dt == TDataSeqDrawType::dsqdt_CurveSymbols) {
      // The curve comes first, so that the symbols lie on top of it.
      if (Flags & kDataSeqDrawCurve) DrawGraphic(sc, *s, TDataSeqDrawType::dsqdt_Curve);
      if (Flags & kDataSeqDrawSymbols) DrawGraphic(sc, *s, TDataSeqDrawType::dsqdt_symbols);
    } else if (DrawsType(Flags, dt)) {
      DrawGraphic(sc, *s, dt);
    }
  }
}

void DrawGraphic(TDataSeqDrawContext& Ctx, TSClass_DataSeqSerie& Serie, TDataSeqDrawType PointDrawType) {
  if (!Ctx.World || !Ctx.DrawOpt || !Serie.Graphic()) return;
  TSeriesPainter(Ctx, Serie, PointDrawType).Draw();
}

// Draws in layers from back to front: the colour bands of the legend, the linked fill and then the
// line. With a colour legend the linked fill is omitted, since it would cover the bands.
void DrawFinalCurve(TDataSeqDrawContext& Ctx, TSClass_DataSeqSerie& Serie, TDataSeqDrawType PointDrawType,
                    const TDataSeqGraphPoints& GraphPoints, bool IsCurrentSelected, int32_t StatisticIndex) {
  (void)StatisticIndex;
  TSClass_DataSeqGraphic* g = Serie.Graphic();
  if (!g || !Ctx.World || !Ctx.DrawOpt || GraphPoints.empty()) return;
  TRect rect = Ctx.DestIRect;
  // The curve uses BottomEnd as its lower limit instead of the bottom of the column; the change
  // applies to the local copy alone.
  rect.Bottom = Ctx.BottomEnd;
  const bool mirror = Mirrored(Ctx, Serie);
  const bool legend = Serie.HasColorLegend();
  StavixPtr<TSClass_Table> table = DataSeqGraphPointsTable(GraphPoints);
  if (legend)
    DrawCurveColorBands(*Ctx.World, Ctx.DC, Ctx.ExpGroup, *Ctx.DrawOpt, mirror, false,
                        PointDrawType == TDataSeqDrawType::dsqdt_bar, Ctx.Layer, rect, *table, Ctx.Render);
  // Other series types get at most their colour bands here and no line.
  if (Serie.SerieType() != TDataSeqSerieType::dsst_normal) return;
  TSClass_DataSeqCurve* curve = g->Curve();
  TSClass_SignOutLine* so = curve ? curve->SignOutLine() : nullptr;
  if (!so) return;
  TColorScope red(so->OutLine(), IsCurrentSelected);
  TSClass_DataSeqLink* link = g->Link();
  const bool useLink = link && link->UseLink();
  if (useLink && !legend)
    DrawCurveLinkedFill(*Ctx.World, Ctx.DC, Ctx.ExpGroup, *Ctx.DrawOpt, mirror, false, false, Ctx.Layer, rect, *table,
                        *so, Ctx.Render);
  const uint8_t flags = CurveDrawFlags(mirror, false, curve->CloseToAxis(), false, false, legend, useLink);
  DrawCurveFromTable(*Ctx.World, Ctx.DC, Ctx.ExpGroup, *Ctx.DrawOpt, Ctx.Layer, rect, *table, *so, flags, Ctx.Render);
}

void DrawFinalTable(TDataSeqDrawContext& Ctx, TSClass_DataSeqSerie& Serie, const TDataSeqGraphPoints& GraphPoints) {
  TSClass_DataSeqGraphic* g = Serie.Graphic();
  TSClass_DataSeqTable* tab = g ? g->Tabelle() : nullptr;
  TSClass_Line* line = tab ? tab->Zwischenlinie() : nullptr;
  // A line style of 0 means no line, so there is nothing to draw.
  if (!line || line->Style() == 0 || GraphPoints.empty() || !Ctx.World) return;
  const TRect& r = Ctx.DestIRect;
  for (const TDataSeqGraphPoint& p : GraphPoints)
    line->DrawWorld(Ctx.DC, Ctx.ExpGroup, *Ctx.World, Ctx.Layer, r.Left, p.Y, r.Right, p.Y);
}

// Draws for each point the link line, the symbol, the value text and the difference text, in this
// order. Points outside the column are left out completely, including their texts.
void DrawFinalSymbols(TDataSeqDrawContext& Ctx, TSClass_DataSeqSerie& Serie, const TDataSeqGraphPoints& GraphPoints,
                      bool IsCurrentSelected) {
  TSClass_DataSeqGraphic* g = Serie.Graphic();
  if (!g || GraphPoints.empty() || !Ctx.World) return;
  TSClass_DataSeqTable* tab = g->Tabelle();
  TSClass_DataSeqLink* link = g->Link();
  TSClass_DataSeqSymbol* sym = g->Symbol();
  TSClass_GraphicSymbol* gs = sym ? sym->Symbol() : nullptr;
  TSClass_SingleSymbol* defs = gs ? gs->SymbolDefs() : nullptr;
  const bool differences = link && link->ShowDifferenzValues();
  const bool values = tab && tab->DrawValues();
  std::unique_ptr<TDataSeqText> linkText, valueText;
  if (differences) linkText = std::make_unique<TDataSeqText>(Ctx, link->Schriftart());
  int32_t h = 0;
  if (values) {
    valueText = std::make_unique<TDataSeqText>(Ctx, tab->Schriftart());
    h = DigitHeight(Ctx, tab->Schriftart());
  }
  const TRect& r = Ctx.DestIRect;
  const bool mirror = Mirrored(Ctx, Serie);
  TSClass_AngleParam* angle = g->AngleParam();
  const bool hasAngle = angle && !Ext_Str::Trim(angle->Title()).empty();
  // The symbol's settings are changed per point and restored afterwards.
  const bool oldScale = defs ? defs->ScaleRotatedSymbol() : false;
  const uint16_t oldAngle = defs ? defs->SymbolAngle() : 0;
  // Puts the symbol's scaling and angle back when the function ends. The settings belong to the
  // stored symbol, so without this the angle of the last point would remain in it.
  struct TRestore {
    TSClass_SingleSymbol* D;
    bool S;
    uint16_t A;
    ~TRestore() {
      if (D) {
        D->SetScaleRotatedSymbol(S);
        D->SetSymbolAngle(A);
      }
    }
  } restore{defs, oldScale, oldAngle};
  TColorScope red(gs && gs->SignOutLine() ? gs->SignOutLine()->OutLine() : nullptr, IsCurrentSelected);
  for (const TDataSeqGraphPoint& p : GraphPoints) {
    int32_t x = p.X;
    // Mirrors at the middle of the column: with Left 100 and Right 300, 150 becomes 250.
    if (mirror) x = r.Right + r.Left - x;
    if (x < r.Left || x > r.Right) continue;
    int32_t x2 = x;
    if (p.Link == 1) {
      // The second value is limited before mirroring, so the link line ends at the column edge
      // instead of disappearing when that value lies outside.
      x2 = std::clamp(p.X2, r.Left, r.Right);
      if (mirror) x2 = r.Right + r.Left - x2;
      if (TSClass_Line* line = link ? link->Line() : nullptr)
        line->DrawWorld(Ctx.DC, Ctx.ExpGroup, *Ctx.World, Ctx.Layer, x, p.Y, x2, p.Y);
    }
    if (gs && defs) {
      defs->SetScaleRotatedSymbol(false);
      uint16_t a = oldAngle;
      if (hasAngle) {
        // The angle is rounded to tenths before it is converted: 12.34 gives 123. A result of 0
        // keeps the symbol's own angle.
        const int32_t tenth = LimitCoord(RoundCoord(angle->Angle(p.Angle) * 10));
        if (tenth != 0) a = TSClass_SingleSymbol::ConvertAngleToWord(tenth);
      }
      defs->SetSymbolAngle(a);
      const int32_t xw = sym->XWide(), yw = sym->YWide();
      // The symbol is placed by its upper left corner, so half its size is subtracted to centre it
      // on the point.
      gs->DrawSymbolToWorld(Ctx.ExpGroup ? nullptr : Ctx.DC, Ctx.ExpGroup, *Ctx.World, Ctx.Layer, x - xw / 2,
                            p.Y - yw / 2, xw, yw, Ctx.Render);
    }
    if (values) {
      String t = p.Text;
      if (tab->UseDecimals()) t = Ext_Str::FormatDecimals(t, tab->Decimals());
      valueText->Out(Ctx.ExpGroup, 14, x + tab->TextOffsetX(), p.Y + h / 2 + tab->TextOffsetY(), t);
    }
    if (p.Link == 1 && differences)
      linkText->Out(Ctx.ExpGroup, 14, int32_t((int64_t(x) + x2) / 2), p.Y,
                    Ext_Str::FloatToLocalStrFixed(link->AnzahlKomma(), p.Diff));
  }
}

void PosPoint2XY(int32_t PosPX, int32_t PosPY, int32_t BasePX, int32_t BasePY, int32_t& AX, int32_t& AY) {
  AX = PosPX - BasePX;
  AY = PosPY - BasePY;
}

}  // namespace stavix
