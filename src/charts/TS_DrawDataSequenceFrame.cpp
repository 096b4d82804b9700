// The frame of a data-sequence column: background, axis lines, the depth
// axis with its ticks, grid lines and depth labels, the value axis with its
// ticks, grid lines and value labels (linear or logarithmic, optionally
// mirrored), the caption of a series and the separate value axes of further
// series above the graph.
#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/TS_DataSeq.h"
#include "charts/TS_DrawDataSequence.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

// No more marks are made for one axis of a page: a step far too small for
// the range draws a solid band of ticks long before this.
constexpr int64_t kDataSeqMaxAxisMarks = 20000;

// Turns a computed offset into an integer without overflow: infinity becomes the largest int32,
// while NaN and minus infinity become the smallest. Finite values are cut to ±2.0e9 first, which
// still fits an int32, so a wildly distant mark simply ends up outside the graph.
int32_t RoundToInt(double v) {
  if (!std::isfinite(v)) return v > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  v = std::clamp(v, -2.0e9, 2.0e9);
  return RoundHalfEven(v);
}

}  // namespace

// ----------------------------------------------------------------------------- axis geometry

std::vector<TDataSeqAxisMark> DataSeqDepthAxisMarks(const TDataSeqDepthAxisInput& In) {
  std::vector<TDataSeqAxisMark> marks;
  const double s = In.Step;
  // Written as !(s > 0) so that a NaN step is refused along with zero and negative ones. Step and
  // OutScale are both divisors below.
  if (!(s > 0) || !std::isfinite(s) || !(In.OutScale > 0)) return marks;
  const double r = In.AngleFactor > 0 ? In.AngleFactor : 1.0;
  // The index range reaches two steps beyond the page at both ends, because rounded labels and the
  // elevation origin can shift a mark by part of a step. With TBeg 0, TEnd 10, s 2 and r 1, n runs
  // from -2 to 7.
  const double first = std::trunc(In.TBeg * r / s) - 2, last = std::trunc(In.TEnd * r / s) + 2;
  // The finite test comes first since the difference of two infinities would be NaN and pass the
  // limit. The limit covers main marks; help marks come on top of it.
  if (!std::isfinite(first) || !std::isfinite(last) || last - first > double(kDataSeqMaxAxisMarks)) return marks;
  // For elevations the count starts at the multiple of the step next to the elevation towards
  // zero, so the labels are round numbers. Elevation 103.7 with step 2 gives b = 102, and the mark
  // n = 0 then lies 1.7 depth units below depth 0.
  const double b = In.AbsTiefe ? std::trunc(In.Elevation / s) * s : 0.0;
  const double c = In.AbsTiefe ? In.Elevation : 0.0;
  // A main interval of the page is s / (r·OutScale) layout units; the help
  // marks divide it evenly.
  const double q = s / (r * In.OutScale) / double(In.AnzahlTeil + 1);
  // The label value of index n. Rounding is applied to the distance n·s before it is taken from b,
  // so the elevation origin itself is not rounded.
  const auto valueOf = [&](double n) {
    double v = n * s;
    if (In.RoundLabels) v = Ext_math::RoundToDigit(v, In.RoundDigit);
    return In.AbsTiefe ? b - v : v;
  };
  // Works from the label value, not from n, so a mark stands where its rounded label says. Label
  // values count in depth times r, and dividing by r·OutScale leads back to the page: v = 10, TBeg
  // = 0, r = 2 and OutScale 0.5 give offset 10.
  const auto offsetOf = [&](double v) {
    return In.AbsTiefe ? RoundToInt((c - v - In.TBeg * r) / (r * In.OutScale))
                       : RoundToInt((v - In.TBeg * r) / (r * In.OutScale));
  };
  for (double n = first; n <= last; n += 1) {
    const double v = valueOf(n);
    TDataSeqAxisMark main;
    main.Offset = offsetOf(v);
    main.Main = true;
    main.Label = Ext_Str::FloatToLocalStrFixed(In.Decimals, v);
    marks.push_back(main);
    // Help marks start from the main mark before this one, recomputed here because the first index
    // of the loop has no predecessor in the list.
    const int32_t previous = offsetOf(valueOf(n - 1));
    for (int32_t k = 1; k <= In.AnzahlTeil; ++k) {
      TDataSeqAxisMark help;
      // Each multiple is rounded on its own so that errors do not add up: an interval of 10 units
      // with two help marks has q = 3.33 and gives 3 and 7.
      help.Offset = previous + RoundToInt(q * k);
      marks.push_back(help);
    }
  }
  return marks;
}

String DataSeqValueLabel(double Value, int32_t Decimals, bool CutDec, bool UseExponent) {
  // Exponent notation takes precedence; Decimals and CutDec then have no effect.
  if (UseExponent) return Ext_Str::FloatToLocalStrExponent(Value);
  String text = Ext_Str::FloatToLocalStrFixed(Decimals, Value);
  // The text was formatted for the locale, so the zeros have to be looked for behind the locale's
  // separator rather than a fixed point.
  if (CutDec) text = Ext_Str::RemoveTrailingDecimalZeros(text, Ext_Str::DefaultLocaleSettings().DecimalSeparator);
  return text;
}

std::vector<TDataSeqAxisMark> DataSeqValueAxisMarks(const TDataSeqValueAxisInput& In) {
  std::vector<TDataSeqAxisMark> marks;
  const double S = In.Scale;
  // S is a divisor for both kinds of axis; zero, negative, NaN or infinite scales yield an empty
  // list.
  if (!(S > 0) || !std::isfinite(S)) return marks;
  const auto addMain = [&](int32_t x, double v) {
    TDataSeqAxisMark m;
    m.Offset = x;
    m.Main = true;
    m.Label = DataSeqValueLabel(v, In.Decimals, In.CutDec, In.UseExponent);
    marks.push_back(m);
  };
  const auto addHelp = [&](int32_t x) {
    TDataSeqAxisMark m;
    m.Offset = x;
    marks.push_back(m);
  };
  // Logarithmic axis: index i stands for the value 10^i / m, and S counts decades per layout unit,
  // so one decade is 1/S units long.
  if (In.LogScale) {
    const double m = In.LogMulti > 0 ? In.LogMulti : 1.0;
    // Help marks divide the decade evenly by value, not by distance. With AnzahlTeil 4, q is 2 and
    // the marks stand at 2, 4, 6 and 8 times the previous power of ten, which is 0.30, 0.60, 0.78
    // and 0.90 of the decade's length.
    const double q = 10.0 / double(In.AnzahlTeil + 1);
    // One decade past the end is included so that the help marks of the last, partly visible
    // decade exist. To = 500 with m = 1 gives last = 3, the mark for 1000.
    const double last = std::trunc(Ext_math::Log10Safe(In.To * m)) + 1;
    // The negated comparison also stops a NaN. An end so small that To·m is below 0.01 makes last
    // negative and gives no marks.
    if (!(last >= 0) || last > 400) return marks;
    const double fromLog = Ext_math::Log10Safe(In.From * m);
    for (int32_t i = 0; i <= int32_t(last); ++i) {
      double value = 0;
      int32_t x = 0, previous = 0;
      // The start of the range gets a main mark labelled with From itself, even if it is no power
      // of ten. Its help marks are counted from one decade further left, so they do not fall past
      // the start into the range.
      if (i == 0) {
        value = In.From;
        x = 0;
        previous = RoundToInt(-1 / S);
      } else if (In.From <= 0) {
        value = std::pow(10.0, i) / m;
        x = RoundToInt(i / S);
        previous = RoundToInt((i - 1) / S);
      } else {
        value = std::pow(10.0, i) / m;
        const double before = std::pow(10.0, i - 1) / m;
        if (value < In.From || before < In.From) continue;
        // With a positive start, positions are distances between logarithms. The factor m is
        // applied to both sides and cancels out of the distance; From 1, m 1 and S 0.01 put 100 at
        // offset 200.
        x = RoundToInt((Ext_math::Log10Safe(value * m) - fromLog) / S);
        previous = RoundToInt((Ext_math::Log10Safe(before * m) - fromLog) / S);
      }
      addMain(x, value);
      for (int32_t k = 1; k <= In.AnzahlTeil; ++k) addHelp(previous + RoundToInt(Ext_math::Log10Safe(q * k) / S));
    }
    return marks;
  }
  const double step = In.UsedStep;
  if (!(step > 0) || !std::isfinite(step)) return marks;
  int32_t first = 0, last = 0;
  // With a requested number of main marks the count begins at From, so index 0 is the start of the
  // range. From 3, To 17 and step 5 give last = 3 and values 3, 8, 13 and so on.
  if (In.UseAnzahlHaupt) {
    const double n = std::trunc((In.To - In.From) / step) + 1;
    if (!(n >= 0) || n > double(kDataSeqMaxAxisMarks)) return marks;
    last = int32_t(n);
  } else {
    // With a fixed step the marks are multiples of the step, independent of From: for From 3 and
    // step 5, index 1 is the value 5 at offset 2/S.
    Ext_math::StepIndexRange(first, last, In.From, In.To, step);
    // Subtracted in 64 bits because the two indexes may lie far apart on either side of zero.
    if (int64_t(last) - int64_t(first) > kDataSeqMaxAxisMarks) return marks;
  }
  const double q = step / S / double(In.AnzahlTeil + 1);
  // Gives the offset of index i and its label value in v. In the counted case the value is rounded
  // before the offset is taken, so tick and label agree: From 0.13, step 0.5 and RoundDigit -1
  // turn 0.63 into 0.6, placed at 0.47/S.
  const auto at = [&](int64_t i, double& v) {
    if (In.UseAnzahlHaupt) {
      v = Ext_math::RoundToDigit(double(i) * step + In.From, In.RoundDigit);
      return RoundToInt((v - In.From) / S);
    }
    v = double(i) * step;
    return RoundToInt((double(i) * step - In.From) / S);
  };
  // Runs one index past last, since help marks belong to the main mark after them; without it the
  // end of the range could lack its help marks. The 64-bit counter keeps last + 1 and i - 1 from
  // overflowing.
  for (int64_t i = first; i <= int64_t(last) + 1; ++i) {
    double v = 0, unused = 0;
    const int32_t x = at(i, v);
    const int32_t previous = at(i - 1, unused);
    addMain(x, v);
    for (int32_t k = 1; k <= In.AnzahlTeil; ++k) addHelp(previous + RoundToInt(q * k));
  }
  return marks;
}

// ----------------------------------------------------------------------------- frame parts

TSClass_DrawText* TSClass_DrawDataSequence::LabelText(const TFrameContext& C) {
  (void)C;
  // Created on first use and kept for later passes. The element is shared, so whoever draws with
  // it must first call PrepareSimpleText with the font needed.
  if (!FLabelText) FLabelText = TS_Stavix::CreateRoot<TSClass_DrawText>();
  return FLabelText.get();
}

// Zero or the negated base of the group. Callers add it to a top edge, and since y grows downwards
// a positive base raises the value axis.
int32_t TSClass_DrawDataSequence::MoveNullBaseShift() const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !sp->MoveNullBase()) return 0;
  return -GetGroupMaxBasePY();
}

namespace {

// Keeps the label text element linked to the element while it draws, so
// that it finds its document, and unlinks it afterwards.
struct TLinkedLabel {
  TSClass_DrawText* Text;
  // Runs on every way out of the drawing scope. Text is null in passes without ticks.
  ~TLinkedLabel() {
    if (Text) Text->ParentStavix = nullptr;
  }
};

}  // namespace

// Draws ticks with labels, grid lines, or both, for the axes named in FrameParts. Ticks and grid
// come from the same mark lists, so separate passes with the same context line up. The axis lines
// themselves are drawn by other methods.
void TSClass_DrawDataSequence::DrawRahmen(const TFrameContext& C, TDrawDataSequenceFrameParts FrameParts) {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !C.World || !C.Skala) return;
  const double outScale = sp->GraphicOutScale();
  if (!(outScale > 0)) return;
  TSClass_DataSeq* params = SOParams();
  const uint8_t layer = Layer();
  const bool ticks = HasDataSeqFramePart(FrameParts, dsfrpt_AxisTicks);
  const bool gridOn = HasDataSeqFramePart(FrameParts, dsfrpt_AxisGrid);
  const TRect& R = C.Dest;
  // Lines go either to the export group or to the device; with a group present the device is
  // withheld from them.
  gfx::DeviceContext* dc = C.ExpGroup ? nullptr : C.DC;
  // A grid-only pass has no label element. Each later use of it is guarded by the ticks flag or by
  // a null test.
  TSClass_DrawText* label = ticks ? LabelText(C) : nullptr;
  TSClass_ValueAxis* valueAxis = params->ParameterAchse();
  if (label) label->PrepareSimpleText(this, layer, valueAxis->Beschriftung()->Schriftart());
  const TLinkedLabel linked{label};
  const auto drawLine = [&](const TSClass_Line* line, double x1, double y1, double x2, double y2) {
    if (line) line->DrawWorld(dc, C.ExpGroup, *C.World, layer, x1, y1, x2, y2);
  };
  // The mini table sits between the depth axis and the graph, so left ticks and depth labels start
  // left of it, while grid lines start at R.Left.
  const int32_t axisX = R.Left - C.MiniTabWide;

  // --- depth axis ---
  TSClass_DepthAxis* depthAxis = params->TiefenAchse();
  // The stored step switches the axis on or off even when a number of main marks is requested and
  // the step in use is worked out below.
  if (HasDataSeqFramePart(FrameParts, dsfrpt_DepthAxis) && depthAxis->Skala()->Step() > 0) {
    const TSClass_DepthAxisParams* skala = depthAxis->Skala();
    const TSClass_DepthAxisText* text = depthAxis->Beschriftung();
    const bool labels = ticks && text->DrawText();
    // Height of a digit, used as the smallest offset a depth label needs. It keeps labels at the
    // very top from running into the value axis.
    int32_t h = 0;
    if (labels) {
      label->PrepareSimpleText(this, layer, text->Schriftart());
      int32_t w = 0;
      if (TSClass_Font* f = text->Schriftart()) f->GetTextExtend(C.World, u"8", w, h);
    }
    double r = 1;
    // The angle factor is applied to the labels if the graphic does not already use the angle and
    // the text settings ask for it; otherwise r stays 1.
    if (!UseAngleInGraphic() && text->UseObjectAngle()) r = GetAngleFactorFromFrame();
    if (r <= 0) r = 1;
    TDataSeqDepthAxisInput in;
    in.Step = skala->Step();
    if (skala->UseAnzahlHaupt()) {
      double step = 1;
      int digit = 0;
      // The visible depth is multiplied by r because the step is counted in label units, not in
      // page depth.
      const double length = GetPageMeter() * r;
      Ext_math::CalcAxisSteps(int(skala->AnzahlHaupt()), step, digit, length, 0);
      in.Step = step;
      in.RoundDigit = digit;
      in.RoundLabels = true;
    }
    in.AnzahlTeil = skala->AnzahlTeil();
    in.TBeg = C.TBeg;
    in.TEnd = C.TEnd;
    in.AngleFactor = r;
    in.OutScale = outScale;
    in.AbsTiefe = text->AbsTiefe();
    // In a multi-object frame the elevation is the one the frame supplies, if it does so, and
    // otherwise that of the first series. Outside such a frame it comes from the element's own
    // lookup.
    if (in.AbsTiefe) {
      double maxElevation = 0;
      if (INFO_IsPartOfMFrame())
        in.Elevation = MFrameUseElevation(maxElevation) ? maxElevation : Series()->FirstSeriesElevation();
      else
        in.Elevation = GetFirstNNHoehe();
    }
    in.Decimals = text->AnzKomma();
    const TSClass_AxisGraphic* look = depthAxis->Darstellung();
    const TSClass_DataSeqGridLines* gridHor = params->Layout()->Gitter()->GridHor();
    // The longer of the two tick kinds sets the label distance, so labels stand in one column
    // clear of both.
    const int32_t tickT = std::max<int32_t>(look->TopLeft()->MainTick()->TickLength(),
                                            look->TopLeft()->HelpTick()->TickLength());
    // One depth tick; true when it lies inside the graph.
    const auto depthTick = [&](int32_t y, int32_t x, bool left, const TSClass_TickLine* tick,
                               const TSClass_Line* gridLine) {
      const int32_t Y = R.Top + y;
      // Both edges count as inside. This is where the surplus marks generated beyond the page are
      // dropped.
      if (Y < R.Top || Y > R.Bottom) return false;
      if (ticks && tick) {
        const int32_t length = tick->TickLength();
        drawLine(tick->Line(), x, Y, left ? x - length : x + length, Y);
      }
      // A grid line on the top or bottom edge would coincide with the frame's axis line and is
      // left out, although the tick there is drawn.
      if (gridOn && Y != R.Top && Y != R.Bottom) drawLine(gridLine, R.Left, Y, R.Right, Y);
      return true;
    };
    for (const TDataSeqAxisMark& m : DataSeqDepthAxisMarks(in)) {
      if (m.Main) {
        const bool inside =
            depthTick(m.Offset, axisX, true, look->TopLeft()->MainTick(), gridHor ? gridHor->MainLine() : nullptr);
        // The mark must lie deeper than one text height: with h = 30, a mark at offset 30 keeps
        // its tick but gets no label, one at 31 gets both.
        if (inside && labels && h < m.Offset)
          label->AlignedTextOut(C.DC, C.ExpGroup, *C.World, *C.DrawOpt, 10, false, axisX - tickT - 10,
                                R.Top + m.Offset, m.Label, false, *C.Render);
        // The opposite side repeats the tick without a grid line, which the left-hand call has
        // already drawn across the graph.
        if (ticks) depthTick(m.Offset, R.Right, false, look->BottomRight()->MainTick(), nullptr);
      } else {
        depthTick(m.Offset, axisX, true, look->TopLeft()->HelpTick(), gridHor ? gridHor->HelpLine() : nullptr);
        if (ticks) depthTick(m.Offset, R.Right, false, look->BottomRight()->HelpTick(), nullptr);
      }
    }
    // Depth labels may have switched the shared label element to their own font; the value axis
    // below needs its font back.
    if (label) label->PrepareSimpleText(this, layer, valueAxis->Beschriftung()->Schriftart());
  }

  // --- value axis ---
  if (HasDataSeqFramePart(FrameParts, dsfrpt_ValueAxis)) {
    TSClass_ValueAxisParams* skala = C.Skala;
    const TSClass_ValueAxisText* text = valueAxis->Beschriftung();
    TDataSeqValueAxisInput in;
    // A range set by the user replaces the measured one for choosing marks and labels.
    in.From = skala->UserRange() ? skala->UserVon() : C.MinValue;
    in.To = skala->UserRange() ? skala->UserBis() : C.MaxValue;
    in.LogScale = skala->LogScale();
    in.LogMulti = skala->LogMulti;
    in.UseAnzahlHaupt = skala->UseAnzahlHaupt();
    if (in.UseAnzahlHaupt) {
      skala->CalcAnzahlHauptStep(in.From, in.To, in.UsedStep);
      in.RoundDigit = skala->RoundToRange;
    } else {
      in.UsedStep = skala->Step();
    }
    in.AnzahlTeil = skala->AnzahlTeil();
    // With separate axes per series the number format belongs to the axis being drawn; otherwise
    // the shared text settings apply to it.
    if (text->SeparateAxisOnSeries()) {
      in.Decimals = skala->Decimals();
      in.CutDec = skala->CutDec();
      in.UseExponent = skala->UseExponent();
    } else {
      in.Decimals = text->AnzKomma();
      in.CutDec = text->CutDec();
      in.UseExponent = text->UseExponent();
    }
    // The width excludes the mini table, so the scale spreads over the graph alone.
    in.Scale = skala->GetOutHorScale(C.MinValue, C.MaxValue, R.Right - R.Left);
    const bool labels = ticks && text->DrawText();
    const TSClass_AxisGraphic* look = valueAxis->Darstellung();
    const TSClass_DataSeqGridLines* gridVer = params->Layout()->Gitter()->GridVer();
    const int32_t tickT = std::max<int32_t>(look->TopLeft()->MainTick()->TickLength(),
                                            look->TopLeft()->HelpTick()->TickLength());
    const bool mirror = skala->Spiegel();
    const auto valueTick = [&](int32_t x, int32_t a, bool top, const TSClass_TickLine* tick,
                               const TSClass_Line* gridLine, int32_t& X) {
      // Mirroring happens here and not in the mark list. For a graph from 100 to 500, offset 50
      // lands at 150, or at 450 when mirrored. X is also set for rejected marks, so callers must
      // look at the result before using it.
      X = mirror ? R.Right - x : R.Left + x;
      if (X < R.Left || X > R.Right) return false;
      if (ticks && tick) {
        const int32_t length = tick->TickLength();
        drawLine(tick->Line(), X, a, X, top ? a - length : a + length);
      }
      if (gridOn && X != R.Left && X != R.Right) drawLine(gridLine, X, R.Top, X, R.Bottom);
      return true;
    };
    for (const TDataSeqAxisMark& m : DataSeqValueAxisMarks(in)) {
      int32_t X = 0;
      if (m.Main) {
        const bool inside = valueTick(m.Offset, R.Top, true, look->TopLeft()->MainTick(),
                                      gridVer ? gridVer->MainLine() : nullptr, X);
        if (inside && labels)
          label->AlignedTextOut(C.DC, C.ExpGroup, *C.World, *C.DrawOpt, 14, false, X, R.Top - tickT - 10, m.Label,
                                false, *C.Render);
        // Bottom ticks carry neither label nor grid line. X is written again with the same
        // position.
        if (ticks) valueTick(m.Offset, R.Bottom, false, look->BottomRight()->MainTick(), nullptr, X);
      } else {
        valueTick(m.Offset, R.Top, true, look->TopLeft()->HelpTick(), gridVer ? gridVer->HelpLine() : nullptr, X);
        if (ticks) valueTick(m.Offset, R.Bottom, false, look->BottomRight()->HelpTick(), nullptr, X);
      }
    }
  }
}

void TSClass_DrawDataSequence::DrawBackground(const TFrameContext& C) {
  if (!C.World) return;
  // A temporary rectangle serves one call. The unlink guard is declared after it and so is
  // destroyed first, clearing the parent link while the rectangle still exists.
  StavixPtr<TSClass_DrawRectangle> rect = TS_Stavix::CreateRoot<TSClass_DrawRectangle>();
  struct TUnlink {
    TSClass_DrawRectangle& R;
    ~TUnlink() { R.ParentStavix = nullptr; }
  } unlink{*rect};
  rect->SimpleRectangleOut(this, Layer(), C.ExpGroup ? nullptr : C.DC, C.ExpGroup, *C.World,
                           SOParams()->Layout()->BackFill(), *C.DrawOpt, C.Dest, *C.Render);
}

void TSClass_DrawDataSequence::DrawTicksAndLabels(const TFrameContext& C) {
  const int32_t shift = MoveNullBaseShift();
  // Without a shift both axes share the same top edge and one pass is enough.
  if (shift == 0) {
    DrawRahmen(C, DataSeqFramePart(dsfrpt_DepthAxis) | DataSeqFramePart(dsfrpt_ValueAxis) |
                      DataSeqFramePart(dsfrpt_AxisTicks));
    return;
  }
  DrawRahmen(C, DataSeqFramePart(dsfrpt_DepthAxis) | DataSeqFramePart(dsfrpt_AxisTicks));
  TFrameContext raised = C;
  // Just the top edge of the copy moves, so depth ticks keep their place and the lower value ticks
  // stay at the bottom of the graph. A base of 40 turns a top of 200 into 160.
  raised.Dest.Top += shift;
  DrawRahmen(raised, DataSeqFramePart(dsfrpt_ValueAxis) | DataSeqFramePart(dsfrpt_AxisTicks));
  // The raised axis needs a line of its own, as DrawTopLeftAxisLines draws at the unshifted top.
  if (const TSClass_Line* line = SOParams()->ParameterAchse()->Darstellung()->TopLeft()->AxisLine())
    line->DrawWorld(C.ExpGroup ? nullptr : C.DC, C.ExpGroup, *C.World, Layer(), raised.Dest.Left - C.MiniTabWide,
                    raised.Dest.Top, raised.Dest.Right, raised.Dest.Top);
}

// Uses the unshifted context even when the value axis is raised, so vertical grid lines stay
// within the graph.
void TSClass_DrawDataSequence::DrawGridLines(const TFrameContext& C) {
  DrawRahmen(C, DataSeqFramePart(dsfrpt_DepthAxis) | DataSeqFramePart(dsfrpt_ValueAxis) |
                    DataSeqFramePart(dsfrpt_AxisGrid));
}

void TSClass_DrawDataSequence::DrawBottomRightAxisLines(const TFrameContext& C) {
  if (!C.World) return;
  gfx::DeviceContext* dc = C.ExpGroup ? nullptr : C.DC;
  const TRect& R = C.Dest;
  if (const TSClass_Line* l = SOParams()->TiefenAchse()->Darstellung()->BottomRight()->AxisLine())
    l->DrawWorld(dc, C.ExpGroup, *C.World, Layer(), R.Right, R.Top, R.Right, R.Bottom);
  // The bottom line also runs under the mini table, whereas the right line stands at the edge of
  // the graph.
  if (const TSClass_Line* l = SOParams()->ParameterAchse()->Darstellung()->BottomRight()->AxisLine())
    l->DrawWorld(dc, C.ExpGroup, *C.World, Layer(), R.Left - C.MiniTabWide, R.Bottom, R.Right, R.Bottom);
}

void TSClass_DrawDataSequence::DrawTopLeftAxisLines(const TFrameContext& C) {
  if (!C.World) return;
  gfx::DeviceContext* dc = C.ExpGroup ? nullptr : C.DC;
  const TRect& R = C.Dest;
  // Outer left edge including the mini table: the top line starts here and the depth axis line
  // stands here.
  const int32_t left = R.Left - C.MiniTabWide;
  if (const TSClass_Line* l = SOParams()->ParameterAchse()->Darstellung()->TopLeft()->AxisLine())
    l->DrawWorld(dc, C.ExpGroup, *C.World, Layer(), left, R.Top, R.Right, R.Top);
  if (const TSClass_Line* l = SOParams()->TiefenAchse()->Darstellung()->TopLeft()->AxisLine())
    l->DrawWorld(dc, C.ExpGroup, *C.World, Layer(), left, R.Top, left, R.Bottom);
  // With a mini table the depth axis line no longer marks the graph's left edge, so a separate
  // line divides table and graph.
  if (C.MiniTabWide >= 1)
    if (const TSClass_Line* l = SOParams()->Layout()->Gitter()->Begrenzungslinie())
      l->DrawWorld(dc, C.ExpGroup, *C.World, Layer(), R.Left, R.Top, R.Left, R.Bottom);
}

void TSClass_DrawDataSequence::DrawSeriesCaption(const TFrameContext& C, const TSClass_DataSeqSerie& Serie,
                                                 int32_t YOffset) {
  const TSClass_DataSeqCaption* caption = SOParams()->Layout()->SeqCaption();
  TSClass_GraphicBasic* b = Basic();
  if (!caption->DrawCaption() || !b || !C.World) return;
  // MFrameObjIndex counts from 1. An index of 3 reads object 2, and 0 falls back to the first
  // object through the max below.
  const int32_t index = int32_t(Serie.MFrameObjIndex()) - 1;
  TSClass_StavixObject* location = GetLoadedFrameObject(std::max(index, 0));
  if (!location) return;
  const String text = Serie.GetCaptionParamName(location);
  if (text.empty()) return;
  // Horizontally the caption covers the column, plus WertWide when the series has a mini table;
  // vertically it is measured from the element's top, not from C.Dest. WertWide and
  // CaptionPlaceHigh must therefore be worked out before drawing.
  TRect r{C.Dest.Left - (Serie.Graphic()->DrawMiniTable() ? WertWide : 0), b->YPos() + YOffset, C.Dest.Right,
          b->YPos() + YOffset + CaptionPlaceHigh};
  // Both edges get the same offset, so the configured offsets move the caption without resizing
  // it.
  r.Left += caption->XOffset();
  r.Right += caption->XOffset();
  r.Top += caption->YOffset();
  r.Bottom += caption->YOffset();
  TSClass_DrawText* label = LabelText(C);
  label->PrepareSimpleText(this, Layer(), caption->Schriftart());
  const TLinkedLabel linked{label};
  label->RectangleTextOutFontAlign(C.ExpGroup ? nullptr : C.DC, C.ExpGroup, *C.World, *C.DrawOpt, false, r, text,
                                   *C.Render);
}

void TSClass_DrawDataSequence::DrawSeparateValueAxes(const TFrameContext& C) {
  TSClass_DataSeq* params = SOParams();
  if (!params->DrawSeries()->SeriesOptions()->ParameterAxisEachSerie()) return;
  TSClass_DataSeqSeries* series = Series();
  const int32_t shift = MoveNullBaseShift();
  // Starts at 1 because the first series is not given a separate axis here.
  for (int i = 1; i < series->Count(); ++i) {
    TSClass_DataSeqSerie* s = series->Serie(i);
    if (!s->DrawSeparateParamAxis()) continue;
    TSClass_ValueAxisParams* axis = s->ParamAxisSerie();
    // The axis is prepared with the series' own value range before DrawRahmen reads its steps and
    // scale.
    axis->CalcGraphicParams(s->SeriesData()->MinValue, s->SeriesData()->MaxValue);
    TFrameContext moved = C;
    moved.Skala = axis;
    moved.MinValue = s->SeriesData()->MinValue;
    moved.MaxValue = s->SeriesData()->MaxValue;
    // The series offset and the base shift add up; negative values place the axis above the graph.
    moved.Dest.Top += axis->YDrawOffset() + shift;
    DrawRahmen(moved, DataSeqFramePart(dsfrpt_ValueAxis) | DataSeqFramePart(dsfrpt_AxisTicks));
    if (const TSClass_Line* l = params->ParameterAchse()->Darstellung()->TopLeft()->AxisLine())
      l->DrawWorld(C.ExpGroup ? nullptr : C.DC, C.ExpGroup, *C.World, Layer(), moved.Dest.Left - C.MiniTabWide,
                   moved.Dest.Top, moved.Dest.Right, moved.Dest.Top);
    DrawSeriesCaption(C, *s, axis->YDrawOffset());
  }
}

TRect TSClass_DrawDataSequence::CalculateScreenRefreshRectangle() {
  TRect r = inherited::CalculateScreenRefreshRectangle();
  TSClass_DataSeq* params = SOParams();
  if (params && params->DrawSeries()->SeriesOptions()->ParameterAxisEachSerie()) {
    // Starts at 0 and takes the minimum, so the area can grow upwards but not shrink: offsets -40,
    // -90 and 10 give -90.
    int32_t most = 0;
    TSClass_DataSeqSeries* series = Series();
    for (int i = 0; i < series->Count(); ++i) {
      const TSClass_DataSeqSerie* s = series->Serie(i);
      if (s->DrawSeparateParamAxis()) most = std::min<int32_t>(most, s->ParamAxisSerie()->YDrawOffset());
    }
    r.Top += most;
  }
  // The extended rectangle is stored as well as returned, so the field and the result agree.
  ScreenRefreshRectangle = r;
  return r;
}

}  // namespace stavix
