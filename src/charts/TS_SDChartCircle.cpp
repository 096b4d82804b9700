/*
 * Draws a circle chart and calculates the bars of a rose chart, both in unit-circle coordinates
 * around the centre (0, 0). For the circle chart, DrawCircleTemplate computes the sector ray ends
 * and keeps them in FSegmentPoints; IntDrawCircleChart draws the rays from that field without
 * filling it, so CalcSegmentPoints has to have run before. For the rose chart, an input table is
 * connected first, then Calculate sorts its records into sectors and value classes and writes one
 * four-cornered bar per filled class to the result table. The ring and border getters of the rose
 * read the shares and limits which the last Calculate left behind.
 */
#include "charts/TS_SDChartCircle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_AngleParam.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/GraphicRound.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ValueParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Chart_ValueLegend, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartAxisCircle, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartCircle, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartRose, TS_Stavix)

namespace {

// The radial axis creates its parameter child by this class id instead of a C++ type, which is why
// that child is read only through its numbered properties.
constexpr uint16_t kClassSDChartParameter = 316;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Rotates a point about the origin, counter-clockwise for positive degrees: (1, 0) turned by 90
// gives (0, 1), apart from rounding.
TDoublePoint Turned(double x, double y, double degrees) {
  const double a = degrees * kDegToRad;
  return TDoublePoint{x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
}

// A text written at a page point with a font; the temporary text element
// is unlinked from the chart element again when the pass ends.
class TChartPassText {
 public:
  TChartPassText() : text_(TS_Stavix::CreateRoot<TSClass_DrawText>()) {}
  // The destructor body runs before the member text_ is released, so the text element no longer
  // points at its parent when it goes.
  ~TChartPassText() { text_->ParentStavix = nullptr; }
  TChartPassText(const TChartPassText&) = delete;
  TChartPassText& operator=(const TChartPassText&) = delete;
  void Write(TS_Stavix* element, uint8_t layer, const TSClass_Font* font, gfx::DeviceContext* dc,
             IGrfExpGroup* parent, const TWO_System& world, TSL_DrawOptions& opt, int32_t x, int32_t y,
             const String& text) {
    text_->PrepareSimpleText(element, layer, font);
    text_->PointTextOut(dc, parent, world, opt, x, y, text);
  }

 private:
  StavixPtr<TSClass_DrawText> text_;
};

// The point label of a series (by its identifiers: 1 DrawLabel, 3 Font,
// 4 TickLine).
struct TPointLabelView {
  bool Draw = false;
  TSClass_Font* Font = nullptr;
  const TSClass_Line* TickLine = nullptr;
  int32_t TickLength = 10;
};

// Collects the label settings of a series. Without a font the label is switched off, so a caller
// that sees Draw set may use Font unchecked. TickLine can still be null, and TickLength keeps its
// default of 10 when there is no tick child.
TPointLabelView PointLabelOf(const TSClass_SDChartSerie& serie) {
  TPointLabelView v;
  const TS_Stavix* label = serie.PointLabel();
  if (!label) return v;
  v.Draw = label->GetPVBoolean(1);
  v.Font = label->GetChild<TSClass_Font>(3);
  if (const TSClass_TickLine* tick = label->GetChild<TSClass_TickLine>(4)) {
    v.TickLength = tick->TickLength();
    v.TickLine = tick->Line();
  }
  if (!v.Font) v.Draw = false;
  return v;
}

// The connection of a series through its page points: a temporary polyline
// on the layer in the connection's curve style (straight, spline) and with
// its line, outline only.
void DrawConnectionOf(gfx::DeviceContext* dc, IGrfExpGroup* group, const TWO_System& world, TSL_DrawOptions& opt,
                      uint8_t layer, const TSClass_SDChartLineConnection& connection,
                      const std::vector<TDoublePoint>& points, const TSL_RenderSettings& render) {
  // A connection needs at least two points, and line style 0 means no line, as it does for the
  // other lines here.
  if (points.size() < 2 || !connection.Line() || connection.Line()->Style() == 0) return;
  if (!group && !dc) return;
  auto poly = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  poly->Basic()->SetLayer(layer);
  // The properties are copied into the temporary polyline, so the connection of the series itself
  // is left as it is.
  if (poly->PolyCurve() && connection.PolyCurve()) poly->PolyCurve()->AssignProperties(connection.PolyCurve());
  TSClass_PolyPoints* pp = poly->PolyPoints();
  // The caller has already rounded the points to whole page units, so these casts cut nothing off.
  for (const TDoublePoint& p : points) pp->AddSimplePoint(int32_t(p.X), int32_t(p.Y));
  if (TSClass_SignOutLine* so = poly->SignOutLinePair())
    if (so->OutLine()) so->OutLine()->AssignProperties(connection.Line());
  // Only one target gets the output: with an export group the device context is passed as null.
  poly->SimpleSignOutLineOut(group ? nullptr : dc, group, world, opt, TSL_DrawFillOptions(DrawFillOption(SLDT_OutLine)),
                             render);
}

// Finds the template through the chart parameters further up the parent chain. The result is null
// when this chart has no such ancestor, so callers must test it.
TSClass_SDChartTemplate* TemplateAbove(const TS_Stavix& self) {
  TS_Stavix* params = self.GetParentClass(TSClass_SDChartParams::StaticClassInfo());
  return params ? static_cast<TSClass_SDChartParams*>(params)->ChartTemplate() : nullptr;
}

// The number of decimals comes from the axis settings and is held to 0 to 15 before formatting.
String AxisValueText(double v, int decimals) { return Ext_Str::FloatToDotStrFixed(std::clamp(decimals, 0, 15), v); }

}  // namespace

// Dividing as double keeps the fractions of a degree for an N that does not divide 360. With N = 4
// and the point (1, 0) the rays end at (1, 0), (0, 1), (-1, 0) and (0, -1).
std::vector<TDoublePoint> ChartSectorRayEnds(int N, double AX, double AY) {
  std::vector<TDoublePoint> ends;
  for (int i = 0; i < N; ++i) ends.push_back(Turned(AX, AY, double(i) * 360.0 / N));
  return ends;
}

// ----------------------------------------------------------------------------- value parameter and legend

void TSClass_ValueParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_SegmentDef>(3);
}

TS_Stavix* TSClass_ValueParam::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }
String TSClass_ValueParam::GetUserClassName() const { return GetMessage(3683); }
TSClass_SegmentDef* TSClass_ValueParam::SegmentDef() const { return GetChild<TSClass_SegmentDef>(3); }

void TSClass_ValueParam::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  if (const TSClass_SegmentDef* segments = SegmentDef()) TreeViewUI_AddChildClass(segments->ColoredSegmentDef());
}

void TSClass_Chart_ValueLegend::InitProperties() {
  inherited::InitProperties();
  // Here and below a default is written only when InitProperty returns true; otherwise the present
  // value stays untouched.
  if (InitProperty<TS_PropertyByte>(1)) SetDrawLegend(true);
  if (InitProperty<TS_PropertyInt16>(2)) SetPVInt16(2, 12);
  InitProperty<TS_PropertyInt16>(3);
  if (InitProperty<TS_PropertyInt16>(4)) SetPVInt16(4, 30);
  if (InitProperty<TS_PropertyInt16>(5)) SetPVInt16(5, 300);
  if (InitProperty<TS_PropertyByte>(6)) SetPVByte(6, 1);
  if (InitProperty<TS_PropertyByte>(7)) SetPVByte(7, 2);
  InitStavixClass<TSClass_Font>(8, 1);
}

String TSClass_Chart_ValueLegend::GetUserClassName() const { return GetMessage(1335); }
TSClass_Font* TSClass_Chart_ValueLegend::LegendText() const { return GetChild<TSClass_Font>(8); }

// ----------------------------------------------------------------------------- radial axis

void TSClass_SDChartAxisCircle::InitProperties() {
  inherited::InitProperties();
  InitStavixClass(RequireStavixClass(kClassSDChartParameter), 1);
  // PrepareForCharts runs only when InitStavixClass reports true, so axis settings that are
  // already there are not prepared again.
  if (InitStavixClass<TSClass_ValueAxisParams>(2, 1)) AxisParams()->PrepareForCharts();
}

TS_Stavix* TSClass_SDChartAxisCircle::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }
String TSClass_SDChartAxisCircle::GetUserClassName() const { return GetMessage(1246); }
String TSClass_SDChartAxisCircle::Formula() const {
  const TS_Stavix* p = ChartParameter();
  return p ? p->GetPVString(1) : String();
}
String TSClass_SDChartAxisCircle::Title() const {
  const TS_Stavix* p = ChartParameter();
  return p ? p->GetPVString(2) : String();
}
TSClass_ValueAxisParams* TSClass_SDChartAxisCircle::AxisParams() const {
  return GetChild<TSClass_ValueAxisParams>(2);
}

// ----------------------------------------------------------------------------- circle chart

void TSClass_SDChartCircle::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SDChartAxisCircle>(1, 1);
  InitStavixClass<TSClass_AngleParam>(2, 2);
}

String TSClass_SDChartCircle::GetUserClassName() const { return GetMessage(3976); }
TSClass_AngleParam* TSClass_SDChartCircle::AngleParam() const { return GetChild<TSClass_AngleParam>(2); }

// The first ray is (1, 0) turned by the zero angle and the others follow counter-clockwise: a zero
// angle of 90 with 4 sectors points to 90, 180, 270 and 0 degrees. Without an angle parameter or
// segment definition the count is 0 and the list becomes empty.
void TSClass_SDChartCircle::CalcSegmentPoints() {
  const TSClass_AngleParam* angle = AngleParam();
  const TSClass_SegmentDef* seg = angle ? angle->SegmentDef() : nullptr;
  const int n = seg && seg->SimpleSegmentDef() ? seg->SimpleSegmentDef()->SegmentCount() : 0;
  const double zero = angle ? angle->ZeroAngle() : 0;
  const TDoublePoint start = Turned(1, 0, zero);
  FSegmentPoints = ChartSectorRayEnds(n, start.X, start.Y);
}

TDoublePoint TSClass_SDChartCircle::GetAngleSemgentPoint(int AIndex) const {
  // An index outside the computed rays, negative ones included, gives a default point instead of
  // reading past the vector.
  if (AIndex < 0 || size_t(AIndex) >= FSegmentPoints.size()) return TDoublePoint{};
  return FSegmentPoints[size_t(AIndex)];
}

// The radius is a fraction of the outer circle. With 3 main divisions, index 1 gives 0.25 and
// index 4 gives 1, the same spacing IntDrawCircleChart uses for its division circles.
double TSClass_SDChartCircle::GetCircleRadius(int AIndex) const {
  const TSClass_SDChartAxisCircle* axis = SDChartAxisCircle();
  const TSClass_ValueAxisParams* p = axis ? axis->AxisParams() : nullptr;
  return p ? double(AIndex) / (double(p->AnzahlHaupt()) + 1) : 0;
}

String TSClass_SDChartCircle::GetCircleRadiusName(int AIndex) const {
  const TSClass_SDChartAxisCircle* axis = SDChartAxisCircle();
  const TSClass_ValueAxisParams* p = axis ? axis->AxisParams() : nullptr;
  if (!p) return String();
  return IntToStr(RoundHalfEven((p->GesamtMax - p->GesamtMin) * GetCircleRadius(AIndex)));
}

void TSClass_SDChartCircle::GetUsedDatTypes(std::vector<String>& List) const {
  // The list is emptied once, before both formulas are searched into it; codes the caller had in
  // it are lost.
  List.clear();
  if (const TSClass_SDChartAxisCircle* axis = SDChartAxisCircle()) Ext_Str::ExtractDataTypeCodes(axis->Formula(), List);
  if (const TSClass_AngleParam* angle = AngleParam()) Ext_Str::ExtractDataTypeCodes(angle->Formula(), List);
}

void TSClass_SDChartCircle::DrawCircleTemplate(gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                                               const TWO_System& World, const TWO_System& ChartWorld,
                                               TSL_DrawOptions& DrawOpt, const TSClass_GraphicBasic& AGraphicBasic) {
  (void)DrawOpt;
  const TSClass_SDChartTemplate* tmpl = TemplateAbove(*this);
  const uint8_t layer = AGraphicBasic.Layer();
  // An export block takes precedence over the device context, so the template is not put out
  // twice.
  gfx::DeviceContext* dc = TemplateBlock ? nullptr : DrawDC;
  const double cx = ChartWorld.ConWX(0), cy = ChartWorld.ConWY(0);
  // ConWS converts a length, not a position: chart length 1 is the radius of the outer circle on
  // the page.
  const double r = ChartWorld.ConWS(1);
  if (const TSClass_Line* contour = tmpl ? tmpl->Contour() : nullptr)
    if (contour->Style() != 0) contour->DrawCircle(dc, TemplateBlock, World, layer, cx, cy, r, false);
  // This runs even when the main divisions are not drawn, because the ray ends are kept for later
  // use by the series drawing.
  CalcSegmentPoints();
  if (const TSClass_Line* main = tmpl ? tmpl->MainDivisions() : nullptr)
    if (main->Style() != 0)
      for (const TDoublePoint& p : FSegmentPoints)
        main->DrawWorld(dc, TemplateBlock, World, layer, cx, cy, ChartWorld.ConWX(p.X), ChartWorld.ConWY(p.Y));
}

void TSClass_SDChartCircle::IntDrawCircleChart(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                               const TWO_System& World, const TWO_System& ChartWorld,
                                               TSL_DrawOptions& DrawOpt, const TSClass_GraphicBasic& AGraphicBasic,
                                               const TSClass_SDChartSeries& Series) {
  const TSClass_SDChartTemplate* tmpl = TemplateAbove(*this);
  // Without a template or, below, an axis scale, nothing at all is drawn, not even the points of
  // the series.
  if (!tmpl) return;
  TSClass_SDChartAxisCircle* axis = SDChartAxisCircle();
  TSClass_ValueAxisParams* scale = axis ? axis->AxisParams() : nullptr;
  if (!scale) return;
  TSClass_GraphicElementar* element = ParentGraphicElementar(AGraphicBasic);
  const TSClass_DrawSDChart* chartElement = element ? element->As<TSClass_DrawSDChart>() : nullptr;
  const TSL_RenderSettings render = chartElement ? chartElement->FDrawRender : TSL_RenderSettings{};
  const uint8_t layer = AGraphicBasic.Layer();
  // The export group is asked for only when there are both a parent block and an element. If there
  // is no group, the output goes to the device context.
  IGrfExpGroup* group = ParentClass && element ? element->CheckExportBlock(ParentClass, u"ChartSeries") : nullptr;
  gfx::DeviceContext* dc = group ? nullptr : DrawDC;
  const int32_t cx = ChartWorld.ConWX(0), cy = ChartWorld.ConWY(0);
  const int32_t R = ChartWorld.ConWS(1);
  const TSClass_TextDrawOption* labels = tmpl->Labels();
  TSClass_Font* labelFont = labels ? labels->Font() : nullptr;
  const bool withLabels = labels && labels->DoDraw() && labelFont;
  TChartPassText text;
  const int decimals = scale->Decimals();
  // The start and end labels sit at the left edge (-1), the right edge (1) or the centre line (0)
  // of the chart, following the alignment of the label font.
  const double labelX = !labelFont ? 0 : labelFont->TextAlignLeft() ? -1 : labelFont->TextAlignRight() ? 1 : 0;

  // The end and start labels read the range this computes, so it runs
  // before them: otherwise the first drawing would show a stale range.
  scale->CalculateDrawing();
  if (withLabels) {
    text.Write(element, layer, labelFont, dc, group, World, DrawOpt, ChartWorld.ConWX(labelX), ChartWorld.ConWY(-1),
               AxisValueText(scale->EndValue, decimals));
    text.Write(element, layer, labelFont, dc, group, World, DrawOpt, ChartWorld.ConWX(labelX), ChartWorld.ConWY(0),
               AxisValueText(scale->StartValue, decimals));
  }
  // Read after CalculateDrawing, like the labels above, so that the step divisions below match the
  // range they show.
  const double range = scale->EndValue - scale->StartValue;

  // Division circles, outermost first.
  const TSClass_Line* help = tmpl->HelpDivisions();
  // Draws one division at the fraction r of the outer radius, with its value on the vertical
  // centre line at chart y = -r. Circle and label are independent: line style 0 hides the circle
  // but not the text.
  auto division = [&](double r, double value) {
    if (help && help->Style() != 0) help->DrawCircle(dc, group, World, layer, cx, cy, double(R) * r, false);
    if (withLabels)
      text.Write(element, layer, labelFont, dc, group, World, DrawOpt, cx, ChartWorld.ConWY(-r),
                 AxisValueText(value, decimals));
  };
  // A fixed number of divisions splits the radius evenly: m = 3 gives circles at 0.75, 0.5 and
  // 0.25. Here the radius is known and the value to write is derived from it; the step branch
  // works the other way round.
  if (scale->UseAnzahlHaupt() && scale->AnzahlHaupt() > 0) {
    const int m = scale->AnzahlHaupt();
    for (int j = m; j >= 1; --j) {
      const double r = double(j) / (m + 1);
      division(r, scale->ReNormiereEinzelWert(r));
    }
  } else if (scale->Step() > 0 && std::isfinite(range)) {
    // Bounded by the divisions a drawing can show.
    const double count = std::trunc(range / scale->Step()) - 1;
    // With a start of 0, an end of 100 and a step of 20, count is 5 - 1 = 4 and the values are 80,
    // 60, 40 and 20; the end value belongs to the outer circle. Taking the minimum before the cast
    // also keeps a huge or infinite count, from a tiny step, within int64_t. A count below 1 draws
    // nothing.
    for (int64_t j = int64_t(std::min(count, 10000.0)); j >= 1; --j) {
      const double value = scale->StartValue + scale->Step() * double(j);
      division(scale->NormiereEinzelWert(value), value);
    }
  }

  // Sector rays.
  if (const TSClass_Line* main = tmpl->MainDivisions())
    if (main->Style() != 0)
      for (const TDoublePoint& p : FSegmentPoints)
        main->DrawWorld(dc, group, World, layer, cx, cy, ChartWorld.ConWX(p.X), ChartWorld.ConWY(p.Y));

  // The series.
  for (int s = 0; s < Series.Count(); ++s) {
    const TSClass_SDChartSerie* serie = Series.Serie(s);
    const TSClass_Table* points = serie ? serie->Pictures() : nullptr;
    if (!points) continue;
    const TSClass_SDChartLineConnection* connection = serie->SDChartLineConnection();
    const bool connect = connection && connection->DrawConnection();
    const TPointLabelView label = PointLabelOf(*serie);
    TSClass_DataSeqSymbol* symbol = serie->Symbol();
    TSClass_GraphicSymbol* graphic = symbol ? symbol->Symbol() : nullptr;
    TSClass_SingleSymbol* defs = graphic ? graphic->SymbolDefs() : nullptr;
    const bool scaleRotated = defs && defs->ScaleRotatedSymbol();
    // Scaling of rotated symbols is turned off only while this series is drawn. The switch belongs
    // to the symbol definition itself, so any new exit between here and the line that restores it
    // would leave the definition changed.
    if (defs) defs->SetScaleRotatedSymbol(false);
    // Negative symbol sizes count as 0, which keeps the offsets derived from them from changing
    // sign.
    const int32_t w = symbol ? std::max<int32_t>(symbol->XWide(), 0) : 0;
    const int32_t h = symbol ? std::max<int32_t>(symbol->YWide(), 0) : 0;
    std::vector<TDoublePoint> line;
    for (int i = 0; i < points->RecordCount(); ++i) {
      const TSClass_Record& row = *points->GetRecord(i);
      // Fields 0 and 1 of a point record hold its place in chart coordinates, and field 2 holds
      // the caption.
      const double x = row.GetValueReal(0), y = row.GetValueReal(1);
      // Written as a negated range test so that NaN fails it too. Only x is held to -1 to 1; y
      // merely has to be finite at this step.
      if (!(x >= -1 && x <= 1) || !std::isfinite(y)) continue;
      // A point whose place lies beyond any page is not drawn: its symbol
      // and label offsets could not be represented.
      constexpr double kFarthestPagePoint = double(1 << 24);
      // The test is made in double, before the rounding to int32_t, since a large y would not fit
      // there. It is negated so that a NaN is also left out.
      if (!(std::fabs(cy - y * R) <= kFarthestPagePoint)) continue;
      const int32_t px = RoundHalfEven(cx - x * R), py = RoundHalfEven(cy - y * R);
      // The symbol is placed by its corner, so half its size is taken off to centre it on the
      // point.
      if (graphic) graphic->DrawSymbolToWorld(dc, group, World, layer, px - w / 2, py - h / 2, w, h, render);
      const String caption = row.GetValue(2);
      if (label.Draw && !caption.empty()) {
        // The tick starts 5 units beyond the corner of the symbol and runs diagonally to the text.
        // For a point at (100, 100), a 20 by 20 symbol and a tick length of 10 it goes from (115,
        // 85) to (125, 75). The text keeps this distance even when no tick line is drawn.
        const int32_t x1 = px + w / 2 + 5, y1 = py - h / 2 - 5;
        const int32_t x2 = x1 + label.TickLength, y2 = y1 - label.TickLength;
        if (label.TickLine && label.TickLine->Style() != 0)
          label.TickLine->DrawWorld(dc, group, World, layer, x1, y1, x2, y2);
        text.Write(element, layer, label.Font, dc, group, World, DrawOpt, x2, y2, caption);
      }
      // Points skipped above never get here, so the connection runs straight from the previous
      // drawn point to the next one.
      if (connect) line.push_back(TDoublePoint{double(px), double(py)});
    }
    if (defs) defs->SetScaleRotatedSymbol(scaleRotated);
    // The connection is put out after all the symbols and labels of its series, because its points
    // are complete only then.
    if (connect) DrawConnectionOf(dc, group, World, DrawOpt, layer, *connection, line, render);
  }
}

// ----------------------------------------------------------------------------- rose chart

TSClass_SDChartRose::~TSClass_SDChartRose() = default;

void TSClass_SDChartRose::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SDChartDataSource>(1, 1);
  InitStavixClass<TSClass_AngleParam>(2, 2);
  InitStavixClass<TSClass_ValueParam>(3, 3);
  InitStavixClass<TSClass_Chart_ValueLegend>(4, 4);
}

// Creates the result table and clears the links to earlier data. Calculate writes by field number,
// so the order matters: 0 to 7 are the x and y of four corners, 8 is the colour. The input table
// has to be connected after this, as its pointer is reset here.
void TSClass_SDChartRose::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FResultTable = TS_Stavix::CreateRoot<TSClass_Table>();
  if (TSClass_FieldDefs* defs = FResultTable->FieldDefs())
    for (const char16_t* name : {u"X1", u"Y1", u"X2", u"Y2", u"X3", u"Y3", u"X4", u"Y4", u"Color"})
      defs->AddField(name, u"N", 20, 6);
  FInputTable = nullptr;
  FSegmentValues.clear();
  FSegmentPoints.clear();
}

void TSClass_SDChartRose::FreeRuntimeFields() {
  FResultTable.reset();
  // The input table is not owned, so only the pointer is dropped, whereas the result table above
  // is released.
  FInputTable = nullptr;
  inherited::FreeRuntimeFields();
}

String TSClass_SDChartRose::GetUserClassName() const { return GetMessage(8191); }
TSClass_SDChartDataSource* TSClass_SDChartRose::DataSource() const { return GetChild<TSClass_SDChartDataSource>(1); }
TSClass_AngleParam* TSClass_SDChartRose::AngleParam() const { return GetChild<TSClass_AngleParam>(2); }

// Gives 0 when the angle parameter or any part of its segment definition is absent; Calculate
// takes that as nothing to do.
uint8_t TSClass_SDChartRose::AngleSegmentCount() const {
  const TSClass_AngleParam* a = AngleParam();
  const TSClass_SegmentDef* seg = a ? a->SegmentDef() : nullptr;
  return seg && seg->SimpleSegmentDef() ? seg->SimpleSegmentDef()->SegmentCount() : 0;
}

int32_t TSClass_SDChartRose::ValueSegmentCount() const {
  const TSClass_ValueParam* v = ValueParam();
  const TSClass_SegmentDef* seg = v ? v->SegmentDef() : nullptr;
  return seg && seg->ColoredSegmentDef() ? seg->ColoredSegmentDef()->SegmentCount() : 0;
}

void TSClass_SDChartRose::ClearResults() {
  // The result table exists only between InitRuntimeFields and FreeRuntimeFields; outside that
  // time there is nothing to clear.
  if (FResultTable) FResultTable->TableData()->ClearRecords();
}

// Sectors are centred on the multiples of 360 / N, with borders rounded to whole degrees, the
// lower one included and the upper one excluded. With N = 8, sector 0 runs from 338 to 22 and
// sector 1 from 22 to 68. Angles are not wrapped: -10 or 370 gives -1, as do NaN and an N of 0.
int TSClass_SDChartRose::SectorOfAngle(double Angle, int N) {
  if (N <= 0 || !std::isfinite(Angle)) return -1;
  const double w = 360.0 / N;
  for (int i = 0; i < N; ++i) {
    // The remainder keeps the sign of its operand, so the lower border of sector 0 comes out
    // negative and is moved up by 360: -22 becomes 338.
    int32_t lo = RoundHalfEven(i * w - w / 2) % 360;
    if (lo < 0) lo += 360;
    const int32_t hi = RoundHalfEven(i * w + w / 2) % 360;
    // A lower border above the upper one means that the sector spans 0 degrees, so it is tested in
    // two parts. This is also where an angle of exactly 360 is accepted.
    if (lo > hi) {
      if ((Angle >= lo && Angle <= 360) || (Angle >= 0 && Angle < hi)) return i;
    } else if (Angle >= lo && Angle < hi) {
      return i;
    }
  }
  return -1;
}

// Supplies the translator for the other Calculate. The location object is used only when an input
// table is connected too, because the translation needs the structure of that table.
void TSClass_SDChartRose::Calculate(TSClass_StavixObject* ALocObj) {
  TSClass_Table* input = FInputTable;
  Calculate([ALocObj, input](const String& formula, TSClass_Record& row) -> String {
    if (ALocObj && input) return ALocObj->TRANSLATE_RecordData(formula, &row, input->TableStructure(), 0, 0);
    // Without a location object a formula names the record's fields.
    Ext_Str::StringList names;
    Ext_Str::CollectMacroNames(formula, names, nullptr, false, false, false);
    String out = formula;
    // Each $name$ is replaced by the record's text for that field: with "45" in the field Dir, the
    // formula "$Dir$" becomes "45".
    for (const String& name : names) out = Ext_Str::ReplaceAllText(out, u"$" + name + u"$", row.GetValue(name));
    return out;
  });
}

// Works in passes: read the numbers, find the overall minimum and maximum, class the values,
// derive the percentage scale, then write the bars. The passes cannot be merged, since the classes
// need the final limits and the bar lengths need the total count and the largest sector.
void TSClass_SDChartRose::Calculate(const TFormulaTranslator& Translate) {
  const int N = AngleSegmentCount();
  const int n = ValueSegmentCount();
  // Everything is reset before the first early return, so a call without input or sectors leaves
  // empty results instead of those of the previous run. NaN in FMin and FMax stands for no value
  // yet.
  FSegmentValues.assign(size_t(N), {});
  FValueCountsPerValRange.assign(size_t(N), 0);
  FMin = FMax = std::numeric_limits<double>::quiet_NaN();
  FValue_MESCount = 0;
  FEchtMaxPercent = FMaxPercent = 0;
  FCircleCount = 0;
  ClearResults();
  // An empty std::function would throw when called, so it is tested here along with the input.
  if (!FInputTable || N == 0 || !Translate) return;
  const String angleFormula = AngleParam() ? AngleParam()->Formula() : String();
  const String valueFormula = ValueParam() ? ValueParam()->Formula() : String();
  // Accepts a text only if it converts to a finite number; an infinity or NaN would spoil the
  // limits and every class derived from them.
  auto readNumber = [&](const String& formula, TSClass_Record& row, double& v) {
    bool ok = false;
    v = Ext_Str::TextToFloatCheck(Ext_Str::Trim(Translate(formula, row)), ok);
    return ok && std::isfinite(v);
  };
  for (int r = 0; r < FInputTable->RecordCount(); ++r) {
    TSClass_Record& row = *FInputTable->GetRecord(r);
    double angle = 0, value = 0;
    if (!readNumber(angleFormula, row, angle)) continue;
    const int sector = SectorOfAngle(angle, N);
    // A record counts only if its angle and value are both readable and the angle falls in a
    // sector. Others change neither the limits nor the total behind the percentages.
    if (!readNumber(valueFormula, row, value) || sector < 0) continue;
    FSegmentValues[size_t(sector)].push_back(value);
    if (std::isnan(FMin) || value < FMin) FMin = value;
    if (std::isnan(FMax) || value > FMax) FMax = value;
  }

  // The classes of the values and the colours of the classes.
  TSClass_ColoredSegmentDef* colored = ValueParam() && ValueParam()->SegmentDef()
                                           ? ValueParam()->SegmentDef()->ColoredSegmentDef()
                                           : nullptr;
  // The gradient is calculated before the palette is fetched, so that the bars take their colours
  // from the current settings.
  if (colored && n > 0) colored->CalculateGradient();
  const TSClass_ColorPalette* colors = colored ? colored->GradienColors() : nullptr;
  std::vector<std::vector<int>> classes(static_cast<size_t>(N));
  for (int i = 0; i < N; ++i)
    for (double v : FSegmentValues[size_t(i)]) {
      // A value that meets no class bound, as when there are no classes, keeps -1: it still counts
      // in its sector and in the total, but adds to no bar.
      int c = -1;
      for (int k = 0; k < n; ++k)
        if (v <= FMin + (FMax - FMin) / n * (k + 1)) {
          c = k;
          break;
        }
      classes[size_t(i)].push_back(c);
      ++FValueCountsPerValRange[size_t(i)];
    }
  for (int32_t c : FValueCountsPerValRange) FValue_MESCount += c;
  // Without any counted value the shares below would divide by 0.
  if (FValue_MESCount == 0) return;

  for (int32_t c : FValueCountsPerValRange)
    FEchtMaxPercent = std::max(FEchtMaxPercent, double(c) * 100.0 / FValue_MESCount);
  // Rings stand at every 10 percent once the largest sector reaches 45, otherwise at every 5: a
  // largest share of 23 gives 4 rings. The getters for ring radius and ring name repeat this
  // threshold, so all three have to change together.
  FCircleCount = uint8_t(FEchtMaxPercent >= 45 ? std::trunc(FEchtMaxPercent / 10) : std::trunc(FEchtMaxPercent / 5));
  // The scale ends at the next multiple of 5: 23 becomes 25. The small subtraction keeps a share
  // of 20 that was computed a trace too high from being raised to 25. As some sector holds a
  // value, the result is above 0 and can be divided by.
  FMaxPercent = std::ceil(FEchtMaxPercent / 5 - 1e-9) * 5;
  // A largest share of 20 lies on the edge of the scale itself, so its 4 rings become 3 and none
  // coincides with the outer circle.
  if (std::fabs(FMaxPercent - FEchtMaxPercent) <= 1e-9 && FCircleCount > 0) --FCircleCount;

  const TSClass_AngleParam* angleParam = AngleParam();
  const double zero = angleParam ? angleParam->ZeroPosition() : 0;
  const bool positive = !angleParam || angleParam->Direction() == TRotationDir::rot_positiv;
  const double w = 360.0 / N;
  for (int i = 0; i < N; ++i) {
    std::vector<int> counts(size_t(std::max(n, 0)), 0);
    for (int c : classes[size_t(i)])
      if (c >= 0) ++counts[size_t(c)];
    double b = 0;
    // Sector i is turned from the zero position in the chosen direction. With a zero of 90 and N =
    // 8, sector 2 points to 180 in the positive direction and to 0 in the other.
    const double f = positive ? zero + i * w : zero - i * w;
    for (int k = 0; k < n; ++k) {
      // An empty class gets no record and no length, so the next filled class continues right
      // where the last one ended.
      if (counts[size_t(k)] == 0) continue;
      // Lengths are shares of the total, scaled so that FMaxPercent reaches radius 1. With 10
      // values, a scale of 30 and a sector holding 2 and 1 values in its classes, the bars run
      // from 0 to 0.667 and from there to 1.
      const double e = b + (double(counts[size_t(k)]) / FValue_MESCount) * 100.0 / FMaxPercent;
      TSClass_Record* rec = FResultTable->AppendRecord();
      // The bar is a strip 0.02 wide along the x axis, turned into the direction of its sector.
      // The corners go round the rectangle in order, so the record can be read as a closed
      // outline.
      const TDoublePoint corners[4] = {Turned(b, 0.01, f), Turned(e, 0.01, f), Turned(e, -0.01, f),
                                       Turned(b, -0.01, f)};
      for (int p = 0; p < 4; ++p) {
        rec->SetValueReal(2 * p, corners[p].X, 6);
        rec->SetValueReal(2 * p + 1, corners[p].Y, 6);
      }
      // The colour field is left unset when there is no palette or it has fewer entries than there
      // are classes.
      if (colors && k < colors->Count()) rec->SetValueInt(8, colors->GetColor(k));
      b = e;
    }
  }
}

// Unlike the circle chart, the caller supplies the end of the first ray, and with it the length
// and start direction of all of them.
void TSClass_SDChartRose::CalcSegmentPoints(double AX, double AY) {
  FSegmentPoints = ChartSectorRayEnds(AngleSegmentCount(), AX, AY);
}

TDoublePoint TSClass_SDChartRose::GetAngleSemgentPoint(int AIndex) const {
  if (AIndex < 0 || size_t(AIndex) >= FSegmentPoints.size()) return TDoublePoint{};
  return FSegmentPoints[size_t(AIndex)];
}

double TSClass_SDChartRose::GetCircleRadius(int AIndex) const {
  // The largest share is 0 until Calculate has counted a value, and there is no ring scale to work
  // from. The negated test covers NaN as well.
  if (!(FEchtMaxPercent > 0)) return 0;
  const double s = FEchtMaxPercent >= 45 ? 0.1 : 0.05;
  return s * AIndex * 100 / FEchtMaxPercent;
}

// Names the percentage at a ring: index 3 reads "30%" with rings at every 10 percent and "15%"
// with rings at every 5.
String TSClass_SDChartRose::GetCircleRadiusName(int AIndex) const {
  const double s = FEchtMaxPercent >= 45 ? 0.1 : 0.05;
  return IntToStr(RoundHalfEven(s * AIndex * 100)) + u"%";
}

// Gives the borders of the value classes by the same formula Calculate classes with: index 0 is
// the minimum and index n the maximum. With limits 0 and 100 and n = 4, index 1 gives 25. Before
// any value is counted by Calculate, its reset makes the result NaN.
double TSClass_SDChartRose::GetBorderValue(int AIndex) const {
  const int n = ValueSegmentCount();
  return n > 0 ? FMin + (FMax - FMin) / n * AIndex : FMin;
}

void TSClass_SDChartRose::GetUsedDatTypes(std::vector<String>& AList) const {
  AList.clear();
  if (const TSClass_AngleParam* a = AngleParam()) Ext_Str::ExtractDataTypeCodes(a->Formula(), AList);
  if (const TSClass_ValueParam* v = ValueParam()) Ext_Str::ExtractDataTypeCodes(v->Formula(), AList);
}

// ----------------------------------------------------------------------------- registration

void AddSDChartCircleClasses() {
  static std::once_flag once;
  // A second thread calling at the same time waits until the registration is complete, so on
  // return the classes are there for either caller.
  std::call_once(once, [] {
    AddAngleParamClasses();
    AddValueAxisClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_ValueParam::StaticClassInfo(), &TSClass_Chart_ValueLegend::StaticClassInfo(),
          &TSClass_SDChartAxisCircle::StaticClassInfo(), &TSClass_SDChartCircle::StaticClassInfo(),
          &TSClass_SDChartRose::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
