/*
 * Draws the fixed frames of the ternary diagrams from tables of numbers. DrawTernaryTemplate picks
 * the routine for the chart type; each routine sets up a painter, stops if it cannot draw, and
 * then passes it grid families, contour lines and texts. The painter converts chart coordinates
 * through the chart's world and hands them, with the output world, to the line and text elements.
 * Triangles have side 1 and height 0.866, so a tenth of the height is 0.0866. The grid goes first,
 * so that the contour is laid over the ends of the grid lines.
 */
#include "charts/TS_SDChartTernary.h"

#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartTemplate.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"
#include "graphics/World.h"

namespace stavix {

namespace {

// Text alignments (the Windows text-alignment flags): 0 top left, 2 top
// right, 6 top centre, 8 bottom left, 10 bottom right, 14 bottom centre.
constexpr uint16_t kTopLeft = 0, kTopRight = 2, kTopCenter = 6, kBottomLeft = 8, kBottomRight = 10,
                   kBottomCenter = 14;

// Text is a borrowed pointer, so the string behind it must live until the painter has drawn it. X
// and Y are chart coordinates of the anchor, and Align says which point of the text lies on that
// anchor.
struct TTernaryText {
  const char16_t* Text;
  double X, Y;
  uint16_t Align;
};

struct TTernaryLine {
  double X1, Y1, X2, Y2;
};

// A grid family: the line j (1 to 9) runs from (A + B·j, C + D·j) to
// (E + F·j, G + H·j).
struct TGridFamily {
  // For example {1, -0.05, 0, 0.0866, 0, 0.05, 0, 0.0866} with j = 5 gives the line from (0.75,
  // 0.433) to (0.25, 0.433), halfway up the triangle. B, D, F and H are the steps per line; j = 0
  // and j = 10 are left out because they fall on a side or shrink to a corner.
  double A, B, C, D, E, F, G, H;
};

// What the template routines share while they draw.
class TTernaryPainter {
 public:
  // A group takes precedence: dc_ becomes null when one is given, so lines and texts go to one
  // target only. The chart, worlds and options are kept as references and must outlive the
  // painter.
  TTernaryPainter(TSClass_DrawSDChart& chart, gfx::DeviceContext* dc, IGrfExpGroup* group, const TWO_System& world,
                  const TWO_System& chartWorld, TSL_DrawOptions& drawOpt)
      : chart_(chart), dc_(group ? nullptr : dc), group_(group), world_(world), chartWorld_(chartWorld),
        drawOpt_(drawOpt), layer_(chart.Layer()) {
    const TSClass_SDChartParams* params = chart.SDChartParams();
    tmpl_ = params ? params->ChartTemplate() : nullptr;
  }
  ~TTernaryPainter() {
    // The body runs before the members are destroyed, so the parent link is cleared while the text
    // element still exists. The element was created as a root and is owned by text_, not by the
    // chart.
    if (text_) text_->ParentStavix = nullptr;
  }
  TTernaryPainter(const TTernaryPainter&) = delete;
  TTernaryPainter& operator=(const TTernaryPainter&) = delete;

  // Must be checked before Grid, Contour, Labels or Titles, which use tmpl_ without testing it. It
  // is null when the chart has no parameters or these have no template.
  bool CanDraw() const { return tmpl_ && (dc_ || group_); }

  void Line(const TSClass_Line* line, double x1, double y1, double x2, double y2) {
    // A template without this line just leaves the stroke out; the rest of the frame is still
    // drawn.
    if (!line) return;
    line->DrawWorld(dc_, group_, world_, layer_, chartWorld_.ConWX(x1), chartWorld_.ConWY(y1), chartWorld_.ConWX(x2),
                    chartWorld_.ConWY(y2));
  }

  // The nine lines of each family, family after family; line 5 with the
  // main divisions.
  void Grid(std::initializer_list<TGridFamily> families) {
    for (const TGridFamily& f : families)
      for (int j = 1; j <= 9; ++j)
        Line(j == 5 ? tmpl_->MainDivisions() : tmpl_->HelpDivisions(), f.A + f.B * j, f.C + f.D * j, f.E + f.F * j,
             f.G + f.H * j);
  }

  void Contour(std::initializer_list<TTernaryLine> lines) {
    for (const TTernaryLine& l : lines) Line(tmpl_->Contour(), l.X1, l.Y1, l.X2, l.Y2);
  }

  void Labels(std::initializer_list<TTernaryText> texts) { Texts(tmpl_->Labels(), texts); }
  void Titles(std::initializer_list<TTernaryText> texts) { Texts(tmpl_->Parameters(), texts); }
  // Serves callers that pass a vector; a plain braced list prefers the initializer_list overload.
  // Each text is drawn by its own call, which gives the same result because the prepared element
  // is kept between calls.
  void Titles(const std::vector<TTernaryText>& texts) {
    for (const TTernaryText& t : texts) Texts(tmpl_->Parameters(), {t});
  }

 private:
  void Texts(const TSClass_TextDrawOption* option, std::initializer_list<TTernaryText> texts) {
    // Switching off DoDraw drops the whole group of texts, labels or titles, and leaves lines
    // untouched.
    if (!option || !option->DoDraw()) return;
    for (const TTernaryText& t : texts) {
      // Corner titles may be empty. Skipping them here also avoids creating and preparing a text
      // element for nothing.
      if (!t.Text || !*t.Text) continue;
      TSClass_DrawText& text = TextElement(option->Font());
      text.AlignedTextOut(dc_, group_, world_, drawOpt_, t.Align, false, chartWorld_.ConWX(t.X),
                          chartWorld_.ConWY(t.Y), t.Text, false);
    }
  }

  // The temporary text element, prepared for the chart and its layer in the
  // font of the text group.
  TSClass_DrawText& TextElement(const TSClass_Font* font) {
    if (!text_) text_ = TS_Stavix::CreateRoot<TSClass_DrawText>();
    // Preparing is repeated only when the font changes, as between labels and titles. The second
    // test covers a null font: it equals the initial textFont_, so without that test the element
    // would be used unprepared. With a null font it is prepared for each text.
    if (font != textFont_ || !textFont_) {
      text_->PrepareSimpleText(&chart_, layer_, font);
      textFont_ = font;
    }
    return *text_;
  }

  TSClass_DrawSDChart& chart_;
  gfx::DeviceContext* dc_;
  IGrfExpGroup* group_;
  const TWO_System& world_;
  const TWO_System& chartWorld_;
  TSL_DrawOptions& drawOpt_;
  uint8_t layer_;
  const TSClass_SDChartTemplate* tmpl_ = nullptr;
  StavixPtr<TSClass_DrawText> text_;
  const TSClass_Font* textFont_ = nullptr;
};

// The families of the square and the left triangle that the Durov and
// formation diagrams share.
constexpr TGridFamily kSquareAndLeftTriangle[] = {
    {0, 0, 0, 0.1, 1, 0, 0, 0.1},                  // square, horizontal
    {0, 0.1, 0, 0, 0, 0.1, 1, 0},                  // square, vertical
    {0, -0.0866, 0, 0.05, 0, 0, 0, 0.1},           // left triangle
    {0, -0.0866, 1, -0.05, 0, 0, 1, -0.1},         // left triangle
    {0, -0.0866, 1, -0.05, 0, -0.0866, 0, 0.05},   // left triangle, vertical
};

}  // namespace

// Returns copies, so the result does not depend on the chart afterwards. A missing chart, missing
// triangle settings or a missing corner gives empty titles, which the painter skips.
TTriangleEdgeTitles TriangleEdgeTitles(const TSClass_SDChart* chart) {
  TTriangleEdgeTitles titles;
  const TS_Stavix* triangle = chart ? chart->Triangle() : nullptr;
  if (!triangle) return titles;
  // The corners are chart parameters (1 LeftEdge, 2 UpperEdge, 3 RightEdge)
  // whose title is their item 2.
  auto title = [&](uint8_t ident) {
    const TS_Stavix* edge = triangle->GetChild(ident);
    return edge ? edge->GetPVString(2) : String();
  };
  titles.Left = title(1);
  titles.Upper = title(2);
  titles.Right = title(3);
  return titles;
}

void DrawTriangleTemplate(TSClass_DrawSDChart& Chart, gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                          const TWO_System& World, const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt,
                          const TTriangleEdgeTitles& Titles) {
  TTernaryPainter p(Chart, DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
  if (!p.CanDraw()) return;
  // The corners are (0, 0), (1, 0) and (0.5, 0.866). In the first family j = 2 runs from (0.2, 0)
  // to (0.6, 0.6928), a rise of 0.6928 over 0.4, the same slope as the left side.
  p.Grid({
      {0, 0.1, 0, 0, 0.5, 0.05, 0.866, -0.0866},  // parallel to the left side
      {1, -0.05, 0, 0.0866, 0, 0.05, 0, 0.0866},  // horizontal
      {0, 0.1, 0, 0, 0, 0.05, 0, 0.0866},         // parallel to the right side
  });
  p.Contour({{0, 0, 0.5, 0.866}, {0, 0, 1, 0}, {1, 0, 0.5, 0.866}});
  // The percentages run round the triangle in one direction: rightwards along the base, up the
  // right side and down the left side. The 20% on the left side sits at x 0.38 because the side is
  // at 0.4 at that height, and 0.02 is the gap to the text.
  p.Labels({{u"20%", 0.2, -0.02, kTopCenter},
            {u"50%", 0.5, -0.02, kTopCenter},
            {u"80%", 0.8, -0.02, kTopCenter},
            {u"20%", 0.38, 0.69, kBottomRight},
            {u"50%", 0.23, 0.433, kBottomRight},
            {u"80%", 0.08, 0.175, kBottomRight},
            {u"20%", 0.92, 0.175, kBottomLeft},
            {u"50%", 0.77, 0.433, kBottomLeft},
            {u"80%", 0.62, 0.69, kBottomLeft}});
  // The pointers come from Titles, which the caller keeps alive for the whole call.
  p.Titles(std::vector<TTernaryText>{{Titles.Left.c_str(), -0.02, 0, kBottomRight},
                                     {Titles.Upper.c_str(), 0.5, 0.87, kBottomCenter},
                                     {Titles.Right.c_str(), 1.02, 0, kBottomLeft}});
}

void DrawPiperTemplate(TSClass_DrawSDChart& Chart, gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                       const TWO_System& World, const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt) {
  TTernaryPainter p(Chart, DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
  if (!p.CanDraw()) return;
  p.Grid({
      {0.02, 0.1, 0, 0, 0.52, 0.05, 0.866, -0.0866},         // anion triangle, parallel to its left side
      {1.02, -0.05, 0, 0.0866, 0.02, 0.05, 0, 0.0866},       // anion triangle, horizontal
      {0.02, 0.1, 0, 0, 0.02, 0.05, 0, 0.0866},              // anion triangle, parallel to its right side
      {-1.02, 0.05, 0, 0.0866, -0.02, -0.05, 0, 0.0866},     // cation triangle, horizontal
      {-0.02, -0.1, 0, 0, -0.02, -0.05, 0, 0.0866},          // cation triangle, parallel to its left side
      {-0.02, -0.1, 0, 0, -0.52, -0.05, 0.866, -0.0866},     // cation triangle, parallel to its right side
      {-0.5, 0.05, 0.886, 0.0866, 0, 0.05, 0.02, 0.0866},    // diamond, parallel to its lower left side
      {0, 0.05, 1.752, -0.0866, -0.5, 0.05, 0.886, -0.0866}, // diamond, parallel to its upper left side
  });
  // The last entry is not a side: it is the horizontal diagonal of the diamond, drawn in the
  // contour style.
  p.Contour({{-0.02, 0, -1.02, 0},
             {-1.02, 0, -0.52, 0.866},
             {-0.52, 0.866, -0.02, 0},
             {0.02, 0, 1.02, 0},
             {1.02, 0, 0.52, 0.866},
             {0.52, 0.866, 0.02, 0},
             {0, 0.02, -0.5, 0.886},
             {-0.5, 0.886, 0, 1.752},
             {0.5, 0.886, 0, 1.752},
             {0.5, 0.886, 0, 0.02},
             {-0.5, 0.886, 0.5, 0.886}});
  p.Titles({{u"Na+K", -0.15, -0.05, kTopCenter},
            {u"HCO3", 0.15, -0.05, kTopCenter},
            {u"Ca+Fe", -1.02, -0.05, kTopCenter},
            {u"Cl", 1.02, -0.05, kTopCenter},
            {u"Mg", -0.62, 0.84, kBottomRight},
            {u"SO4+NO3", 0.61, 0.84, kBottomLeft},
            {u"Cl+SO4+NO3", -0.11, 1.7, kBottomRight},
            {u"Ca+Mg+Fe", 0.11, 1.7, kBottomLeft}});
  p.Labels({{u"50%", 0.52, -0.05, kTopCenter},
            {u"50%", -0.52, -0.05, kTopCenter},
            {u"50%", -0.845, 0.433, kBottomRight},
            {u"50%", 0.85, 0.433, kBottomLeft},
            {u"50%", -0.325, 1.32, kBottomRight},
            {u"50%", 0.325, 1.32, kBottomLeft}});
}

void DrawDurovTemplate(TSClass_DrawSDChart& Chart, gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                       const TWO_System& World, const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt) {
  TTernaryPainter p(Chart, DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
  if (!p.CanDraw()) return;
  // The array decays to a pointer without a length, so the five shared families are listed by
  // index. A family added to the array is not drawn until it is also named here and in
  // DrawGeneseTemplate.
  const TGridFamily* s = kSquareAndLeftTriangle;
  p.Grid({s[0], s[1], s[2], s[3], s[4],
          {1, -0.05, 1, 0.0866, 0, 0.05, 1, 0.0866},  // top triangle, horizontal
          {1, -0.05, 1, 0.0866, 1, -0.1, 1, 0},       // top triangle
          {0, 0.05, 1, 0.0866, 0, 0.1, 1, 0}});       // top triangle
  // The side x = 0 belongs to the square and the left triangle, and y = 1 to the square and the
  // top triangle; each is listed once, so the triangles add only two sides.
  p.Contour({{0, 0, 0, 1},
             {0, 0, 1, 0},
             {0, 1, 1, 1},
             {1, 0, 1, 1},
             {0, 0, -0.866, 0.5},
             {0, 1, -0.866, 0.5},
             {0, 1, 0.5, 1.866},
             {1, 1, 0.5, 1.866}});
  // The first two titles share one anchor. Top alignment hangs the first below it and bottom
  // alignment stands the second above it, so they do not overlap.
  p.Titles({{u"Na", -0.05, 1.09, kTopRight},
            {u"HCO3", -0.05, 1.09, kBottomRight},
            {u"Mg", -0.9, 0.5, kBottomRight},
            {u"Ca", -0.05, -0.035, kTopCenter},
            {u"Cl", 1.0, 1.09, kBottomLeft},
            {u"SO4", 0.5, 1.9, kBottomCenter}});
  p.Labels({{u"50%", -0.45, 0.8, kBottomCenter},
            {u"50%", -0.45, 0.2, kTopCenter},
            {u"50%", 0.18, 1.44, kBottomRight},
            {u"50%", 0.82, 1.44, kBottomLeft}});
}

void DrawGeneseTemplate(TSClass_DrawSDChart& Chart, gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                        const TWO_System& World, const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt) {
  TTernaryPainter p(Chart, DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
  if (!p.CanDraw()) return;
  const TGridFamily* s = kSquareAndLeftTriangle;
  // The bottom triangle is the Durov top triangle mirrored below the square, with its tip at (0.5,
  // -0.866); hence the negative steps of 0.0866.
  p.Grid({s[0], s[1], s[2], s[3], s[4],
          {1, -0.05, 0, -0.0866, 0, 0.05, 0, -0.0866},  // bottom triangle, horizontal
          {1, -0.05, 0, -0.0866, 1, -0.1, 0, 0},        // bottom triangle
          {0, 0.05, 0, -0.0866, 0, 0.1, 0, 0}});        // bottom triangle
  // Unlike the Durov frame, this one also has the diagonal of the square from (0, 0) to (1, 1).
  p.Contour({{0, 0, 0, 1},
             {0, 0, 1, 0},
             {0, 1, 1, 1},
             {1, 0, 1, 1},
             {0, 0, 1, 1},
             {0, 0, -0.866, 0.5},
             {0, 1, -0.866, 0.5},
             {0, 0, 0.5, -0.866},
             {1, 0, 0.5, -0.866}});
  p.Titles({{u"Na2SO4", 0, 1.04, kBottomCenter},
            {u"NaHCO3", -0.9, 0.5, kBottomRight},
            {u"NaCl", -0.05, -0.05, kTopRight},
            {u"MgCl2", 1.04, -0.05, kTopLeft},
            {u"MgSO4", 1.04, 1.04, kBottomLeft},
            {u"CaCl2", 0.5, -0.92, kTopCenter}});
  p.Labels({{u"50%", 0.5, 1.04, kBottomCenter},
            {u"50%", 1.08, 0.5, kBottomLeft},
            {u"50%", -0.45, 0.8, kBottomRight},
            {u"50%", -0.45, 0.2, kTopRight},
            {u"50%", 0.18, -0.44, kBottomRight},
            {u"50%", 0.82, -0.44, kBottomLeft}});
}

bool DrawTernaryTemplate(TSClass_DrawSDChart& Chart, TCTO_DiagrammTyp Type, gfx::DeviceContext* DrawDC,
                         IGrfExpGroup* TemplateBlock, const TWO_System& World, const TWO_System& ChartWorld,
                         TSL_DrawOptions& DrawOpt) {
  // True means that the type is one of the four, not that something was drawn: a chart without a
  // template still returns true.
  switch (Type) {
    case TCTO_DiagrammTyp::sdtTri:
      // The titles are a temporary that lives until the call has returned, long enough for the
      // text pointers taken from it.
      DrawTriangleTemplate(Chart, DrawDC, TemplateBlock, World, ChartWorld, DrawOpt,
                           TriangleEdgeTitles(Chart.SDChart()));
      return true;
    case TCTO_DiagrammTyp::sdtPiper:
      DrawPiperTemplate(Chart, DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
      return true;
    case TCTO_DiagrammTyp::sdtDurov:
      DrawDurovTemplate(Chart, DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
      return true;
    case TCTO_DiagrammTyp::sdtGeneseBbg:
      DrawGeneseTemplate(Chart, DrawDC, TemplateBlock, World, ChartWorld, DrawOpt);
      return true;
    default: return false;
  }
}

}  // namespace stavix
