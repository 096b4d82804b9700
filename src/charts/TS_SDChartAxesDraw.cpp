// The chart element's value axes, the templates of the XY, grain-size and
// Schoeller charts, and the points, connection lines and labels of the chart
// series. Positions along an axis are fractions (0 at its start, 1 at its
// end); the chart coordinate system turns them into page units.
#include <algorithm>
#include <cmath>
#include <memory>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_ChartText.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

namespace stavix {

namespace {

// Tick lengths in page units.
constexpr int32_t kMainTickLength = 20;
constexpr int32_t kSubTickLength = 10;
// The gap between an axis and its tick labels.
constexpr int32_t kAxisLabelGap = 30;
// The gap between a point's symbol and the start of its label's tick line.
constexpr int32_t kPointLabelGap = 5;
// The most main ticks an axis draws: a stored step far finer than its range
// gives no more (the computed scale keeps well below it).
constexpr int64_t kMaxAxisTicks = 2000;
// Used for the title of a Y axis; the tick labels take the angle handed to DrawValueAxis instead.
constexpr uint16_t kVerticalFontAngle = 900;

// The drawing position of an axis fraction: mirrored when asked, rounded to
// four decimals.
double AxisDrawPosition(double p, bool mirrored) {
  // The rounding absorbs floating-point residue: 1.00000002 becomes 1 and still passes
  // InUnitRange, and -0.00000001 becomes 0, so the comparisons with 0 in MainTick recognise the
  // axis start. A mirrored axis turns 0.25 into 0.75.
  return RoundHalfEvenReal(10000.0 * (mirrored ? 1 - p : p)) / 10000.0;
}

// Both ends belong to the range. NaN fails both comparisons and therefore counts as outside.
bool InUnitRange(double p) { return p >= 0 && p <= 1; }

String AxisLabelText(const TSClass_ValueAxisParams& axis, double v) {
  // The stored decimal count is forced into 0 to 15 before it reaches the formatting functions, so
  // a negative or huge setting gives a usable label.
  const int decimals = std::clamp(int(axis.Decimals()), 0, 15);
  const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings();
  String t = axis.UseThousandSeparator() ? Ext_Str::FloatToThousandsStr(decimals, v, ls)
                                         : Ext_Str::FloatToLocalStrFixed(decimals, v, ls);
  if (axis.CutDec()) t = Ext_Str::RemoveTrailingDecimalZeros(t, ls.DecimalSeparator);
  return t;
}

// What one axis needs while its ticks are drawn.
struct TAxisPainter {
  // The painter borrows everything by reference or pointer from the running DrawValueAxis call and
  // must not outlive it.
  TSClass_DrawSDChart& Chart;
  gfx::DeviceContext* DC;
  IGrfExpGroup* Group;
  const TWO_System& World;
  const TWO_System& ChartWorld;
  TSL_DrawOptions& DrawOpt;
  const TSClass_SDChartTemplate* Template;
  Tvap_DrawOptions Op;
  // MainTick applies the mirroring, so callers hand over unmirrored fractions.
  bool Mirrored;
  TChartText* Label;  // none without labels
  // Added to the vertical position of Y axis labels; the labels of X axes ignore it.
  int32_t LabelShift;

  // An X axis has no flag of its own: without a left, right or top flag the options mean the
  // bottom X axis.
  bool IsY() const { return HasVapDrawOpt(Op, vapdo_AsLeftYAxis) || HasVapDrawOpt(Op, vapdo_AsRightYAxis); }

  // Draws one tick line at fraction p, which the caller has already mirrored and range-checked.
  // With full set it crosses the whole chart area as a grid line, otherwise it points outwards
  // from the axis edge.
  void Tick(const TSClass_Line* line, double p, bool full, bool sub) const {
    if (!line) return;
    // On an axis without labels the outward ticks shrink to length 0, while the grid lines keep
    // their full span. MainTick relies on this, as it requests the main outer tick without looking
    // at the outer tick option.
    const int32_t c = HasVapDrawOpt(Op, vapdo_WithoutLabels) ? 0 : (sub ? kSubTickLength : kMainTickLength);
    const uint8_t layer = Chart.Layer();
    if (IsY()) {
      const int32_t y = ChartWorld.ConWY(p);
      if (full) {
        line->DrawWorld(DC, Group, World, layer, ChartWorld.ConWX(0), y, ChartWorld.ConWX(1), y);
      } else if (HasVapDrawOpt(Op, vapdo_AsLeftYAxis)) {
        const int32_t x0 = ChartWorld.ConWX(0);
        // Outwards is to the left here, so the length is subtracted; the right Y axis adds it.
        line->DrawWorld(DC, Group, World, layer, x0, y, x0 - c, y);
      } else {
        const int32_t x0 = ChartWorld.ConWX(1);
        line->DrawWorld(DC, Group, World, layer, x0, y, x0 + c, y);
      }
      return;
    }
    const int32_t x = ChartWorld.ConWX(p);
    if (full) {
      line->DrawWorld(DC, Group, World, layer, x, ChartWorld.ConWY(0), x, ChartWorld.ConWY(1));
    } else if (HasVapDrawOpt(Op, vapdo_AsTopXAxis)) {
      const int32_t y0 = ChartWorld.ConWY(1);
      // Vertical positions grow downwards, so a tick above the chart subtracts its length and one
      // below the chart adds it.
      line->DrawWorld(DC, Group, World, layer, x, y0, x, y0 - c);
    } else {
      const int32_t y0 = ChartWorld.ConWY(0);
      line->DrawWorld(DC, Group, World, layer, x, y0, x, y0 + c);
    }
  }

  // One main tick at p labelled t, and the sub ticks after it (sub step s
  // over an axis of length L; logarithmic sub positions when asked).
  void MainTick(double p, const String& t, int subCount, double s, double L, bool logarithmic) const {
    // The range check works on the mirrored, rounded position, while the sub ticks below start
    // from the raw p and are mirrored one by one. Mirroring p before the loop would make them run
    // in the wrong direction.
    const double pd = AxisDrawPosition(p, Mirrored);
    if (InUnitRange(pd)) {
      Tick(Template->MainOuterLine(), pd, false, false);
      // An empty caption leaves the tick without a text, which is how a category can have a tick
      // but no label.
      if (Label && !t.empty() && Template->Labels() && Template->Labels()->DoDraw()) {
        if (HasVapDrawOpt(Op, vapdo_AsLeftYAxis))
          Label->Out(DC, Group, World, DrawOpt, kTextAlignBottomRight, ChartWorld.ConWX(0) - kAxisLabelGap,
                     ChartWorld.ConWY(pd) + LabelShift, t);
        else if (HasVapDrawOpt(Op, vapdo_AsRightYAxis))
          Label->Out(DC, Group, World, DrawOpt, kTextAlignBottomLeft, ChartWorld.ConWX(1) + kAxisLabelGap,
                     ChartWorld.ConWY(pd) + LabelShift, t);
        else if (HasVapDrawOpt(Op, vapdo_AsTopXAxis))
          Label->Out(DC, Group, World, DrawOpt, kTextAlignBottomCentre, ChartWorld.ConWX(pd),
                     ChartWorld.ConWY(1) - kAxisLabelGap, t);
        else
          Label->Out(DC, Group, World, DrawOpt, kTextAlignTopCentre, ChartWorld.ConWX(pd),
                     ChartWorld.ConWY(0) + kAxisLabelGap, t);
      }
      // The grid line at the start of the axis would coincide with the crossing axis, so it is
      // left out unless the caller asks for it because that axis is not drawn.
      if (HasVapDrawOpt(Op, vapdo_Innerticks) && (pd != 0 || HasVapDrawOpt(Op, vapdo_DrawNullMainInnerTick)))
        Tick(Template->MainDivisions(), pd, true, false);
    }
    // This loop stands outside the range check of the main tick on purpose: a main tick just
    // before the axis start is not drawn, yet some of its sub ticks can lie inside the range.
    for (int i = 1; i <= subCount; ++i) {
      const double step = s * i;
      // On a logarithmic axis the offset is the logarithm of the step within a decade. With 4 sub
      // ticks s is 2, so they stand at 2, 4, 6 and 8 times the main value; with L = 3 the first is
      // log10(2) / 3, about 0.1, after the main tick.
      const double sp = logarithmic ? p + (step > 0 ? std::log10(step) : 0) / L : p + step / L;
      const double spd = AxisDrawPosition(sp, Mirrored);
      // A sub tick at 0 would fall on the crossing axis; one at exactly 1 is still drawn.
      if (spd == 0 || !InUnitRange(spd)) continue;
      if (HasVapDrawOpt(Op, vapdo_Outerticks)) Tick(Template->HelpOuterLine(), spd, false, true);
      if (HasVapDrawOpt(Op, vapdo_Innerticks)) Tick(Template->HelpDivisions(), spd, true, true);
    }
  }
};

// The axis-based chart types draw only the points inside both axis ranges.
bool PointInRange(bool rangeOnly, double x, double y) { return !rangeOnly || (InUnitRange(x) && InUnitRange(y)); }

}  // namespace

// ----------------------------------------------------------------------------- value axis

void TSClass_DrawSDChart::DrawValueAxis(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                        const TWO_System& World, const TWO_System& ChartWorld,
                                        TSClass_ValueAxisParams& AxisParams, Tvap_DrawOptions VapOp,
                                        const String& AxisTitle, TSL_DrawOptions& DrawOpt,
                                        const TCategorieLabels* OptionalLables, uint16_t OptionalFontAngle) {
  // Without a chart template there are no line styles or fonts to draw with, so the axis is left
  // out entirely.
  const TSClass_SDChartParams* params = SDChartParams();
  const TSClass_SDChartTemplate* tmpl = params ? params->ChartTemplate() : nullptr;
  if (!tmpl) return;
  const bool withLabels = !HasVapDrawOpt(VapOp, vapdo_WithoutLabels);
  TSClass_Font* labelFont = tmpl->Labels() ? tmpl->Labels()->Font() : nullptr;
  TChartText text(*this, labelFont);
  // This angle applies to the tick labels. The caller passes the angle of the category captions
  // here and 0 for the other axes.
  if (TSClass_Font* f = text.Font()) f->SetFontAngle(OptionalFontAngle);
  // Measures the line height and the title width in page units, the units the positions below are
  // given in.
  const TWO_System page = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
  // The shift of y-axis labels: half or a whole line height of the label
  // font, as its special vertical alignment asks.
  int32_t shift = 0;
  if (TSClass_Font* f = text.Font()) {
    const uint8_t verAlign = f->SpecialVerAlign();
    if (verAlign == 1 || verAlign == 2) {
      // With a line height of 40 the labels move down by 20 for alignment 1 and by 40 for
      // alignment 2; other alignments leave them where they are.
      const int32_t lineHeight = f->GetLineHighWorld(page);
      shift = verAlign == 1 ? lineHeight / 2 : lineHeight;
    }
  }

  // This must come before the reads below: the start and end value, the step and the counters are
  // taken from the axis after this call.
  AxisParams.CalculateDrawing();
  double L = AxisParams.GetOutHorScale(AxisParams.StartValue, AxisParams.EndValue, 1);
  // L divides the tick positions below, so an empty or non-finite range falls back to 1 instead of
  // producing infinite fractions.
  if (L == 0 || !std::isfinite(L)) L = 1;
  const TAxisPainter painter{*this, DrawDC, ParentClass, World, ChartWorld, DrawOpt, tmpl, VapOp,
                             AxisParams.Spiegel(), withLabels ? &text : nullptr, shift};
  const int subCount = AxisParams.AnzahlTeil();
  if (OptionalLables) {
    // Labelled categories replace the numeric scale. Their positions are already fractions, and
    // the sub tick count of 0 means that no sub ticks follow them. Mirroring and the range check
    // in MainTick still apply.
    for (int i = 0; i < OptionalLables->Count(); ++i) {
      const TCategorieLabel& c = OptionalLables->At(i);
      painter.MainTick(c.LabelPosition, c.LabelCaption, 0, 0, L, false);
    }
  } else if (!AxisParams.LogScale()) {
    // The step is split into subCount + 1 parts: a step of 10 with 4 sub ticks gives s = 2, hence
    // sub ticks 2, 4, 6 and 8 after each main tick.
    const double step = AxisParams.StepValue;
    const double s = step / (subCount + 1);
    // A step of nothing would give one tick on top of the other without end.
    if (step > 0 && std::isfinite(step) &&
        int64_t(AxisParams.EndCounter) - int64_t(AxisParams.StartCounter) <= kMaxAxisTicks) {
      // The loop runs one step beyond both counters so that the partial intervals at the ends get
      // their sub ticks. For a range of 5 to 55 with step 10 and a start counter of 1, k = 0 gives
      // the value 0 at -0.1, which is not drawn, but its sub ticks at 6 and 8 are. The 64-bit
      // counter keeps the extra step from overflowing.
      for (int64_t k = int64_t(AxisParams.StartCounter) - 1; k <= int64_t(AxisParams.EndCounter) + 1; ++k) {
        double v = double(k) * step;
        // With a given number of main ticks the steps count from the start value, otherwise from
        // zero: for start 5 and step 10, k = 1 gives 15 instead of 10. The value is rounded before
        // both its position and its label are formed, so the two agree.
        if (AxisParams.UseAnzahlHaupt()) v = Ext_math::RoundToDigit(v + AxisParams.StartValue, AxisParams.RoundToRange);
        painter.MainTick((v - AxisParams.StartValue) / L, AxisLabelText(AxisParams, v), subCount, s, L, false);
      }
    }
  } else if (AxisParams.UseAnzahlHaupt()) {
    // A decade is cut into subCount + 1 equal parts by value, not by distance; MainTick takes
    // their logarithm.
    const double s = 10.0 / (subCount + 1);
    const double scale = L;
    const bool bounded = int64_t(AxisParams.EndCounter) - int64_t(AxisParams.StartCounter) <= kMaxAxisTicks;
    // Here k counts decades. The extra decade after the end counter is harmless, since MainTick
    // draws nothing beyond 1. With too many decades the condition fails at once and no tick is
    // drawn.
    for (int64_t k = AxisParams.StartCounter; bounded && k <= int64_t(AxisParams.EndCounter) + 1; ++k) {
      // Decade 0 stands at the axis start and is labelled with the start value itself rather than
      // with a computed power of ten.
      if (k == 0) {
        painter.MainTick(0, AxisLabelText(AxisParams, AxisParams.StartValue), subCount, s, L, true);
        continue;
      }
      // The multiplier scales the power back to the axis values: with LogMulti 100, k = 3 gives
      // 1000 / 100 = 10. A multiplier of 0 counts as 1 to avoid dividing by zero.
      const double v = std::pow(10.0, double(k)) / (AxisParams.LogMulti != 0 ? AxisParams.LogMulti : 1);
      // The plain decade fraction stays in use when the start value is zero or negative; for a
      // positive start value NormiereWert supplies the position.
      double p = double(k) / L;
      if (AxisParams.StartValue > 0) {
        p = AxisParams.NormiereWert(scale, v);
        // MainTick turns the fraction round again on a mirrored axis, so the two turns cancel and
        // the main tick lands exactly where NormiereWert put it.
        if (AxisParams.Spiegel()) p = 1 - p;
      }
      painter.MainTick(p, AxisLabelText(AxisParams, v), subCount, s, L, true);
    }
  } else {
    // Divided by its stored step the axis has a sub step of 0: its sub ticks
    // fall on the main ticks (log10 of 0 counts as 0).
    const double step = AxisParams.Step();
    // A span smaller than the step gives 0 whole steps and so just the start tick; a negative span
    // gives no ticks.
    const double span = AxisParams.EndValue - AxisParams.StartValue;
    if (step > 0 && std::isfinite(span / step)) {
      const double q = std::trunc(span / step);
      // With more steps than an axis can show only its two ends are labelled.
      const int64_t n = q > double(kMaxAxisTicks) ? kMaxAxisTicks + 1 : int64_t(q);
      // With 5000 steps, for example, n and the stride are both 2001, so the loop visits k = 0 and
      // k = 2001, which are the start and the end branch.
      const int64_t stride = q > double(kMaxAxisTicks) ? n : 1;
      for (int64_t k = 0; k <= n; k += stride) {
        if (k == 0) {
          painter.MainTick(0, AxisLabelText(AxisParams, AxisParams.StartValue), subCount, 0, L, true);
        } else if (k == n) {
          // The last tick always sits at the axis end and carries the end value, even if the span
          // is no multiple of the step: from 1 to 26 with step 10 there are 2 whole steps, and the
          // labels read 1, 11 and 26.
          painter.MainTick(1, AxisLabelText(AxisParams, AxisParams.EndValue), subCount, 0, L, true);
        } else {
          const double v = double(k) * step + AxisParams.StartValue;
          double p = AxisParams.NormiereEinzelWert(v);
          // As in the branch above, this cancels the mirroring that MainTick applies.
          if (AxisParams.Spiegel()) p = 1 - p;
          painter.MainTick(p, AxisLabelText(AxisParams, v), subCount, 0, L, true);
        }
      }
    }
  }

  // The title.
  if (!withLabels || !tmpl->Parameters() || !tmpl->Parameters()->DoDraw() || AxisTitle.empty()) return;
  // The same text object now serves the title, so it has to be prepared with the title font after
  // the last tick label has been drawn.
  TSClass_Font* titleFont = tmpl->Parameters()->Font();
  text.Prepare(titleFont);
  if (painter.IsY()) {
    // The width is measured on the template's title font. Without that font it stays 0 and the
    // title simply starts at the middle of the axis.
    int32_t w = 0, h = 0;
    if (titleFont) titleFont->GetTextExtend(&page, AxisTitle, w, h);
    // The angle has to be set after Prepare, on the font the text object uses for the title.
    if (TSClass_Font* f = text.Font()) f->SetFontAngle(kVerticalFontAngle);
    // The title runs upwards along the axis, so it starts half its width below the middle to end
    // up centred: with the middle at 1000 and a width of 200 it starts at 1100.
    if (HasVapDrawOpt(VapOp, vapdo_AsLeftYAxis))
      text.Out(DrawDC, ParentClass, World, DrawOpt, kTextAlignBottomRight, ChartWorld.ConWX(0) - LYAxParamTextAbst,
               ChartWorld.ConWY(0.5) + w / 2, AxisTitle);
    else
      text.Out(DrawDC, ParentClass, World, DrawOpt, kTextAlignBottomLeft, ChartWorld.ConWX(1) + RYAxParamTextAbst,
               ChartWorld.ConWY(0.5) + w / 2, AxisTitle);
  } else if (HasVapDrawOpt(VapOp, vapdo_AsTopXAxis)) {
    text.Out(DrawDC, ParentClass, World, DrawOpt, kTextAlignBottomCentre, ChartWorld.ConWX(0.5),
             ChartWorld.ConWY(1) - XAxParamTextAbst, AxisTitle);
  } else {
    text.Out(DrawDC, ParentClass, World, DrawOpt, kTextAlignTopCentre, ChartWorld.ConWX(0.5),
             ChartWorld.ConWY(0) + XAxParamTextAbst, AxisTitle);
  }
}

// ----------------------------------------------------------------------------- templates

void TSClass_DrawSDChart::DrawXYAchsen(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                       const TWO_System& World, const TWO_System& ChartWorld,
                                       TSL_DrawOptions& DrawOpt, TSClass_SDChartAxis& XAxis,
                                       TSClass_SDChartAxis& YAxis) {
  // Draws the frame shared by the XY and the grain-size chart. If a parameter, a scale or the
  // template is missing, nothing is drawn, not even the contour.
  const TSClass_SDChartParameter* X = XAxis.ChartParameter();
  const TSClass_SDChartParameter* Y = YAxis.ChartParameter();
  TSClass_ValueAxisParams* xp = XAxis.AxisParams();
  TSClass_ValueAxisParams* yp = YAxis.AxisParams();
  const TSClass_SDChartTemplate* tmpl = SDChartParams() ? SDChartParams()->ChartTemplate() : nullptr;
  if (!X || !Y || !xp || !yp || !tmpl) return;
  IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, u"ChartTemplate") : nullptr;
  const TSClass_SDChart* chart = SDChart();
  const bool categories = chart && chart->IsXYCategoriesChart();
  // Category captions exist for the X axis of a category chart only. If that axis holds none, the
  // pointer is null and DrawValueAxis falls back to the numeric scale.
  const TCategorieLabels* xLabels = categories ? xp->CategorieLabels.get() : nullptr;
  const uint16_t xAngle = categories ? X->FontAngle() : 0;

  // The bottom and the left axis are always passed to DrawValueAxis, even when switched off,
  // because these two calls also draw the grid lines.
  Tvap_DrawOptions bottom = VapDrawOpt(vapdo_Innerticks);
  // The vertical grid line at 0 coincides with the left Y axis. If that axis is not drawn, the
  // grid line is requested so that the edge does not stay open.
  if (!Y->DrawLeftBottom()) bottom |= VapDrawOpt(vapdo_DrawNullMainInnerTick);
  // A switched-off axis keeps its grid but loses labels and title, and its outer ticks get length
  // 0.
  bottom |= X->DrawLeftBottom() ? VapDrawOpt(vapdo_Outerticks) : VapDrawOpt(vapdo_WithoutLabels);
  DrawValueAxis(DrawDC, group, World, ChartWorld, *xp, bottom, X->Title(), DrawOpt, xLabels, xAngle);
  // The opposite axis asks for outer ticks but not for inner ones, since the first call has
  // already drawn the grid.
  if (X->DrawRightTop())
    DrawValueAxis(DrawDC, group, World, ChartWorld, *xp, VapDrawOpt(vapdo_AsTopXAxis) | VapDrawOpt(vapdo_Outerticks),
                  X->Title(), DrawOpt, xLabels, xAngle);
  Tvap_DrawOptions left = VapDrawOpt(vapdo_AsLeftYAxis) | VapDrawOpt(vapdo_Innerticks);
  // The same rule the other way round: the horizontal grid line at 0 stands in for a bottom X axis
  // that is not drawn.
  if (!X->DrawLeftBottom()) left |= VapDrawOpt(vapdo_DrawNullMainInnerTick);
  left |= Y->DrawLeftBottom() ? VapDrawOpt(vapdo_Outerticks) : VapDrawOpt(vapdo_WithoutLabels);
  DrawValueAxis(DrawDC, group, World, ChartWorld, *yp, left, Y->Title(), DrawOpt, nullptr, 0);
  if (Y->DrawRightTop())
    DrawValueAxis(DrawDC, group, World, ChartWorld, *yp, VapDrawOpt(vapdo_AsRightYAxis) | VapDrawOpt(vapdo_Outerticks),
                  Y->Title(), DrawOpt, nullptr, 0);

  // The contour comes last so that the axis lines lie over the grid and tick lines that meet them.
  const TSClass_Line* contour = tmpl->Contour();
  if (!contour) return;
  auto axisLine = [&](double x1, double y1, double x2, double y2) {
    contour->DrawWorld(DrawDC, group, World, Layer(), ChartWorld.ConWX(x1), ChartWorld.ConWY(y1),
                       ChartWorld.ConWX(x2), ChartWorld.ConWY(y2));
  };
  // The contour is drawn side by side, not as a closed frame, so a side without an axis stays
  // free.
  if (X->DrawLeftBottom()) axisLine(0, 0, 1, 0);
  if (X->DrawRightTop()) axisLine(0, 1, 1, 1);
  if (Y->DrawLeftBottom()) axisLine(0, 0, 0, 1);
  if (Y->DrawRightTop()) axisLine(1, 0, 1, 1);
}

void TSClass_DrawSDChart::DrawXYTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                         const TWO_System& World, const TWO_System& ChartWorld,
                                         TSL_DrawOptions& DrawOpt) {
  const TSClass_SDChart* chart = SDChart();
  const TSClass_SDChartXY* xy = chart ? chart->XYChartSettings() : nullptr;
  // Both axes are required; a chart with just one of them gets no template.
  if (xy && xy->XAxis() && xy->YAxis())
    DrawXYAchsen(DrawDC, ParentClass, World, ChartWorld, DrawOpt, *xy->XAxis(), *xy->YAxis());
}

void TSClass_DrawSDChart::DrawGrainTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                            const TWO_System& World, const TWO_System& ChartWorld,
                                            TSL_DrawOptions& DrawOpt) {
  const TSClass_SDChart* chart = SDChart();
  TS_Stavix* settings = chart ? chart->GrainChart() : nullptr;
  // The chart hands out its grain settings as the general base type, so they are narrowed here
  // before the axes can be reached.
  const TSClass_SDChartGrain* grain = settings ? settings->As<TSClass_SDChartGrain>() : nullptr;
  if (grain && grain->XAxis() && grain->YAxis())
    DrawXYAchsen(DrawDC, ParentClass, World, ChartWorld, DrawOpt, *grain->XAxis(), *grain->YAxis());
}

void TSClass_DrawSDChart::DrawSchoellerTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                const TWO_System& World, const TWO_System& ChartWorld,
                                                TSL_DrawOptions& DrawOpt) {
  const TSClass_SDChart* chart = SDChart();
  TS_Stavix* settings = chart ? chart->SchoellerChart() : nullptr;
  TSClass_SDChartSchoeller* schoeller = settings ? settings->As<TSClass_SDChartSchoeller>() : nullptr;
  const TSClass_SDChartTemplate* tmpl = SDChartParams() ? SDChartParams()->ChartTemplate() : nullptr;
  if (!schoeller || !tmpl || !schoeller->ValueAxisParamsX() || !schoeller->ValueAxisParamsY()) return;
  IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, u"ChartTemplate") : nullptr;
  // The labels must be prepared before the X axis is drawn, because the call below reads
  // CategorieLabels from that same axis.
  schoeller->PrepareCategoriesLabels();
  TSClass_ValueAxisParams& x = *schoeller->ValueAxisParamsX();
  DrawValueAxis(DrawDC, group, World, ChartWorld, x, VapDrawOpt(vapdo_Outerticks) | VapDrawOpt(vapdo_Innerticks),
                schoeller->XAxisLabel(), DrawOpt, x.CategorieLabels.get(), 0);
  DrawValueAxis(DrawDC, group, World, ChartWorld, *schoeller->ValueAxisParamsY(),
                VapDrawOpt(vapdo_AsLeftYAxis) | VapDrawOpt(vapdo_Outerticks) | VapDrawOpt(vapdo_Innerticks),
                schoeller->YAxisLabel(), DrawOpt, nullptr, 0);
  // Only the bottom and the left side get a contour line. The crossing axes also cover the grid
  // lines at 0, which the options above leave out.
  if (const TSClass_Line* contour = tmpl->Contour()) {
    contour->DrawWorld(DrawDC, group, World, Layer(), ChartWorld.ConWX(0), ChartWorld.ConWY(0), ChartWorld.ConWX(1),
                       ChartWorld.ConWY(0));
    contour->DrawWorld(DrawDC, group, World, Layer(), ChartWorld.ConWX(0), ChartWorld.ConWY(0), ChartWorld.ConWX(0),
                       ChartWorld.ConWY(1));
  }
}

// ----------------------------------------------------------------------------- dispatch

bool TSClass_DrawSDChart::IntDrawAxisChart(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                           const TWO_System& World, const TWO_System& ChartWorld,
                                           TSL_DrawOptions& DrawOpt) {
  // Returns true once the chart type is one of the three handled here, even if missing settings
  // meant that nothing was drawn. False leaves the type to the caller.
  const TSClass_SDChart* chart = SDChart();
  if (!chart) return false;
  // the chart design's polylines and symbols lie under this drawing and its
  // texts over it (IntDrawToDevice)
  switch (ChartType()) {
    case TCTO_DiagrammTyp::sdtXY: {
      const TSClass_SDChartXY* xy = chart->XYChartSettings();
      // The overall range of both axes is checked before the template is drawn, so that the ticks
      // and the axis values used for them come after that check. Missing axes are skipped.
      for (const TSClass_SDChartAxis* axis : {xy ? xy->XAxis() : nullptr, xy ? xy->YAxis() : nullptr})
        if (axis && axis->AxisParams()) axis->AxisParams()->CheckGesamtMinMax();
      DrawXYTemplate(DrawDC, ParentClass, World, ChartWorld, DrawOpt);
      // The series follow the template so that points and lines lie over the grid.
      IntDrawChartSeries(DrawDC, ParentClass, World, ChartWorld, DrawOpt);
      return true;
    }
    case TCTO_DiagrammTyp::sdtGrain:
      DrawGrainTemplate(DrawDC, ParentClass, World, ChartWorld, DrawOpt);
      IntDrawChartSeries(DrawDC, ParentClass, World, ChartWorld, DrawOpt);
      return true;
    case TCTO_DiagrammTyp::sdtSchoeller: {
      TS_Stavix* settings = chart->SchoellerChart();
      if (const TSClass_SDChartSchoeller* sc = settings ? settings->As<TSClass_SDChartSchoeller>() : nullptr)
        for (TSClass_ValueAxisParams* axis : {sc->ValueAxisParamsX(), sc->ValueAxisParamsY()})
          if (axis) axis->CheckGesamtMinMax();
      DrawSchoellerTemplate(DrawDC, ParentClass, World, ChartWorld, DrawOpt);
      // Schoeller charts need their own series method, because a record there holds a whole line
      // of positions instead of a single point.
      IntDrawSchoellerSeries(DrawDC, ParentClass, World, ChartWorld, DrawOpt);
      return true;
    }
    default: return false;
  }
}

// ----------------------------------------------------------------------------- series

bool TSClass_DrawSDChart::ChartPointsInRangeOnly() const {
  // Types not listed here, such as Piper and Durov, draw points at any finite position, including
  // fractions outside 0 to 1.
  switch (ChartType()) {
    case TCTO_DiagrammTyp::sdtXY:
    case TCTO_DiagrammTyp::sdtTimeLine:
    case TCTO_DiagrammTyp::sdtGrain:
    case TCTO_DiagrammTyp::sdtSchoeller: return true;
    default: return false;
  }
}

void TSClass_DrawSDChart::IntDrawChartSeries(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                             const TWO_System& World, const TWO_System& ChartWorld,
                                             TSL_DrawOptions& DrawOpt) {
  IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, u"ChartSeries") : nullptr;
  // The points of the whole chart are drawn before the first label, so a later series cannot cover
  // the labels of an earlier one with its symbols.
  IntDrawSeriesPoints(DrawDC, group, World, ChartWorld, DrawOpt);
  IntDrawSeriesLables(DrawDC, group, World, ChartWorld, DrawOpt);
}

namespace {
// Yields null as soon as one link of the chain is missing; callers then draw no series.
TSClass_SDChartSeries* ChartSeriesOf(const TSClass_SDChartParams* params) {
  return params && params->DrawSeries() ? params->DrawSeries()->Series() : nullptr;
}
}  // namespace

void TSClass_DrawSDChart::IntDrawSeriesPoints(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock,
                                              const TWO_System& World, const TWO_System& ChartWorld,
                                              TSL_DrawOptions& DrawOpt) {
  TSClass_SDChartSeries* series = ChartSeriesOf(SDChartParams());
  if (!series) return;
  const TCTO_DiagrammTyp type = ChartType();
  // Piper and Durov records carry three positions in columns 0/1, 3/4 and 5/6. Column 2 lies
  // between them because it holds the label text.
  const bool threePositions = type == TCTO_DiagrammTyp::sdtPiper || type == TCTO_DiagrammTyp::sdtDurov;
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_SDChartSerie* s = series->Serie(i);
    const TSClass_Table* pics = s ? s->Pictures() : nullptr;
    if (!pics) continue;
    const TSClass_SDChartLineConnection* conn = s->SDChartLineConnection();
    // An XY series is connected only when its setting asks for it, a grain-size series whenever it
    // has connection settings. The line is drawn before the points so that the symbols stay on
    // top.
    if (conn && ((type == TCTO_DiagrammTyp::sdtXY && conn->DrawConnection()) || type == TCTO_DiagrammTyp::sdtGrain))
      IntDrawConnectPoints(DrawDC, ExpBlock, World, ChartWorld, DrawOpt, *pics, 0, 1, *conn);
    IntDrawPoints(DrawDC, ExpBlock, World, ChartWorld, *pics, 0, 1, s->Symbol());
    if (threePositions) {
      IntDrawPoints(DrawDC, ExpBlock, World, ChartWorld, *pics, 3, 4, s->Symbol());
      IntDrawPoints(DrawDC, ExpBlock, World, ChartWorld, *pics, 5, 6, s->Symbol());
    }
    // Calculated lines belong to XY charts and stand over a series' points.
    if (type != TCTO_DiagrammTyp::sdtXY || pics->RecordCount() == 0) continue;
    if (TS_Stavix* lines = s->CalculatedLines())
      if (auto* specials = lines->As<TSClass_SDTimeLineSpecials>())
        IntDrawLineSpecials(*specials, DrawDC, ExpBlock, World, ChartWorld, DrawOpt, s->FullStatisticResults,
                            s->RangeStatisticResults);
  }
}

void TSClass_DrawSDChart::IntDrawSeriesLables(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock,
                                              const TWO_System& World, const TWO_System& ChartWorld,
                                              TSL_DrawOptions& DrawOpt) {
  TSClass_SDChartSeries* series = ChartSeriesOf(SDChartParams());
  if (!series) return;
  const TCTO_DiagrammTyp type = ChartType();
  const bool threePositions = type == TCTO_DiagrammTyp::sdtPiper || type == TCTO_DiagrammTyp::sdtDurov;
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_SDChartSerie* s = series->Serie(i);
    const TSClass_Table* pics = s ? s->Pictures() : nullptr;
    TS_Stavix* labelObj = s ? s->PointLabel() : nullptr;
    const TSClass_SDChartPointLabel* label = labelObj ? labelObj->As<TSClass_SDChartPointLabel>() : nullptr;
    // A series needs its table, label settings of the expected type and the label switch;
    // otherwise it is skipped without affecting the other series.
    if (!pics || !label || !label->DrawLabel()) continue;
    // The three positions of a Piper or Durov record share the text in column 2, so the same
    // caption appears beside each of them.
    IntDrawPointLabels(DrawDC, ExpBlock, World, ChartWorld, *pics, 0, 1, 2, s->Symbol(), *label, DrawOpt);
    if (threePositions) {
      IntDrawPointLabels(DrawDC, ExpBlock, World, ChartWorld, *pics, 3, 4, 2, s->Symbol(), *label, DrawOpt);
      IntDrawPointLabels(DrawDC, ExpBlock, World, ChartWorld, *pics, 5, 6, 2, s->Symbol(), *label, DrawOpt);
    }
  }
}

void TSClass_DrawSDChart::IntDrawPoints(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                                        const TWO_System& ChartWorld, const TSClass_Table& Pictures, int XIndex,
                                        int YIndex, TSClass_DataSeqSymbol* Symbol) {
  TSClass_GraphicSymbol* gs = Symbol ? Symbol->Symbol() : nullptr;
  if (!gs) return;
  const bool rangeOnly = ChartPointsInRangeOnly();
  // Half of these sizes is subtracted below, which centres the symbol on the point: a width of 20
  // at position 100 starts at 90.
  const int32_t xw = Symbol->XWide(), yw = Symbol->YWide();
  for (int i = 0; i < Pictures.RecordCount(); ++i) {
    const TSClass_Record& row = *Pictures.GetRecord(i);
    const double x = row.GetValueReal(XIndex), y = row.GetValueReal(YIndex);
    // The finite check matters for the types without a range limit, where PointInRange accepts
    // everything, even NaN, which has no page position.
    if (!std::isfinite(x) || !std::isfinite(y) || !PointInRange(rangeOnly, x, y)) continue;
    if (TSClass_SingleSymbol* defs = gs->SymbolDefs()) defs->SetScaleRotatedSymbol(false);
    // With an export block the device context is passed as null, so a symbol goes either to the
    // export or to the device, never to both.
    gs->DrawSymbolToWorld(ExpBlock ? nullptr : DrawDC, ExpBlock, World, Layer(), ChartWorld.ConWX(x) - xw / 2,
                          ChartWorld.ConWY(y) - yw / 2, xw, yw, FDrawRender);
  }
}

void TSClass_DrawSDChart::IntDrawSymbols(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock, const TWO_System& World,
                                         const TWO_System& ChartWorld, const TSClass_Table& Pictures,
                                         TSClass_DataSeqSymbol* Symbol) {
  TSClass_GraphicSymbol* gs = Symbol ? Symbol->Symbol() : nullptr;
  if (!gs) return;
  const int32_t xw = Symbol->XWide(), yw = Symbol->YWide();
  for (int i = 0; i < Pictures.RecordCount(); ++i) {
    const TSClass_Record& row = *Pictures.GetRecord(i);
    const double x = row.GetValueReal(0), y = row.GetValueReal(1);
    // The range check is always on here, whatever the chart type. It also rejects NaN and
    // infinity, so no separate finite check is needed.
    if (!PointInRange(true, x, y)) continue;
    gs->DrawSymbolToWorld(ExpBlock ? nullptr : DrawDC, ExpBlock, World, Layer(), ChartWorld.ConWX(x) - xw / 2,
                          ChartWorld.ConWY(y) - yw / 2, xw, yw, FDrawRender);
  }
}

void TSClass_DrawSDChart::IntDrawConnectPoints(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock,
                                               const TWO_System& World, const TWO_System& ChartWorld,
                                               TSL_DrawOptions& DrawOpt, const TSClass_Table& Pictures, int XIndex,
                                               int YIndex, const TSClass_SDChartLineConnection& LineConnection) {
  // A polyline is built just for this call; it takes its curve and line settings from the
  // connection and its points from the table.
  auto poly = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  poly->Basic()->SetLayer(Layer());
  if (poly->PolyCurve() && LineConnection.PolyCurve()) poly->PolyCurve()->AssignProperties(LineConnection.PolyCurve());
  const bool rangeOnly = ChartPointsInRangeOnly();
  TSClass_PolyPoints* pp = poly->PolyPoints();
  for (int i = 0; i < Pictures.RecordCount(); ++i) {
    const TSClass_Record& row = *Pictures.GetRecord(i);
    const double x = row.GetValueReal(XIndex), y = row.GetValueReal(YIndex);
    // A skipped record does not break the line: its neighbours are joined directly. The records
    // are taken in table order, so that order decides the course of the line.
    if (!std::isfinite(x) || !std::isfinite(y) || !PointInRange(rangeOnly, x, y)) continue;
    pp->AddSimplePoint(ChartWorld.ConWX(x), ChartWorld.ConWY(y));
  }
  // A line needs two points.
  if (pp->Count() < 2) return;
  if (TSClass_SignOutLine* so = poly->SignOutLinePair())
    if (so->OutLine() && LineConnection.Line()) so->OutLine()->AssignProperties(LineConnection.Line());
  // Only the outline is requested, so the area enclosed by the points is not filled.
  poly->SimpleSignOutLineOut(ExpBlock ? nullptr : DrawDC, ExpBlock, World, DrawOpt,
                             TSL_DrawFillOptions(DrawFillOption(SLDT_OutLine)), FDrawRender);
}

void TSClass_DrawSDChart::IntDrawPointLabels(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpBlock,
                                             const TWO_System& World, const TWO_System& ChartWorld,
                                             const TSClass_Table& Pictures, int XIndex, int YIndex, int TextIndex,
                                             const TSClass_DataSeqSymbol* Symbol,
                                             const TSClass_SDChartPointLabel& PointLabel, TSL_DrawOptions& DrawOpt) {
  TChartText text(*this, PointLabel.Font());
  // Schoeller charts are missing from this list, unlike in ChartPointsInRangeOnly, but their
  // series method draws no point labels.
  const bool rangeOnly = ChartType() == TCTO_DiagrammTyp::sdtXY || ChartType() == TCTO_DiagrammTyp::sdtTimeLine ||
                         ChartType() == TCTO_DiagrammTyp::sdtGrain;
  const int32_t sx = Symbol ? Symbol->XWide() / 2 : 0;
  const int32_t sy = Symbol ? Symbol->YWide() / 2 : 0;
  const TSClass_TickLine* tick = PointLabel.TickLine();
  // Without a tick line the length is 0 and the text starts right at the gap. If there is a tick
  // line setting without a line, the text still keeps the distance.
  const int32_t L = tick ? tick->TickLength() : 0;
  const TSClass_Line* line = tick ? tick->Line() : nullptr;
  for (int i = 0; i < Pictures.RecordCount(); ++i) {
    const TSClass_Record& row = *Pictures.GetRecord(i);
    const double x = row.GetValueReal(XIndex), y = row.GetValueReal(YIndex);
    if (!std::isfinite(x) || !std::isfinite(y) || !PointInRange(rangeOnly, x, y)) continue;
    const String t = row.GetValue(TextIndex);
    // A record without a text gets no tick line either, so no stroke is left pointing at nothing.
    if (t.empty()) continue;
    const int32_t px = ChartWorld.ConWX(x), py = ChartWorld.ConWY(y);
    // The label goes up and to the right of the symbol. For a point at 100/200, a symbol of 20 by
    // 20 and a tick length of 10, the tick line runs from 115/185 to 125/175, where the text
    // begins.
    const int32_t x1 = px + sx + kPointLabelGap, y1 = py - sy - kPointLabelGap;
    if (line) line->DrawWorld(DrawDC, ExpBlock, World, Layer(), x1, y1, x1 + L, y1 - L);
    text.Out(DrawDC, ExpBlock, World, DrawOpt, kTextAlignBottomLeft, x1 + L, y1 - L, t);
  }
}

void TSClass_DrawSDChart::IntDrawSchoellerSeries(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                 const TWO_System& World, const TWO_System& ChartWorld,
                                                 TSL_DrawOptions& DrawOpt) {
  IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, u"ChartSeries") : nullptr;
  const TSClass_SDChart* chart = SDChart();
  TS_Stavix* settings = chart ? chart->SchoellerChart() : nullptr;
  const TSClass_SDChartSchoeller* schoeller = settings ? settings->As<TSClass_SDChartSchoeller>() : nullptr;
  TSClass_SDChartSeries* series = ChartSeriesOf(SDChartParams());
  if (!schoeller || !series) return;
  const int paramCount = schoeller->ParamCount();
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_SDChartSerie* s = series->Serie(i);
    const TSClass_Table* pics = s ? s->Pictures() : nullptr;
    const TSClass_SDChartLineConnection* conn = s ? s->SDChartLineConnection() : nullptr;
    // The connection settings are required here: without them neither the lines nor the symbols of
    // the series are drawn.
    if (!pics || !conn) continue;
    for (int r = 0; r < pics->RecordCount(); ++r) {
      const TSClass_Record& sample = *pics->GetRecord(r);
      // Each sample is unfolded into a small table of its own with one row per parameter, so that
      // the connection and point methods can be used unchanged and every sample becomes a separate
      // line.
      auto table = TS_Stavix::CreateRoot<TSClass_Table>();
      table->FieldDefs()->AddField(u"X", u"N", 20, 6);
      table->FieldDefs()->AddField(u"Y", u"N", 20, 6);
      for (int a = 0; a < paramCount; ++a) {
        TSClass_Record* rec = table->AppendRecord();
        // The sample holds the positions as pairs, X in column 2a and Y in column 2a + 1: the
        // third parameter (a = 2) is read from columns 4 and 5. The order of the parameters is
        // therefore the order along the line.
        rec->SetValueReal(0, sample.GetValueReal(2 * a), 6);
        rec->SetValueReal(1, sample.GetValueReal(2 * a + 1), 6);
      }
      // Parameters outside the axis ranges are dropped in this call, and a sample with fewer than
      // two remaining points gets no line, though its symbol can still be drawn below.
      IntDrawConnectPoints(DrawDC, group, World, ChartWorld, DrawOpt, *table, 0, 1, *conn);
      IntDrawPoints(DrawDC, group, World, ChartWorld, *table, 0, 1, s->Symbol());
    }
  }
}

}  // namespace stavix
