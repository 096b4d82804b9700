#pragma once
// The fixed frames of the four ternary charts the chart element draws
// itself: the triangle chart, the Piper, Durov and formation diagrams. Each
// frame is a fixed figure in chart coordinates: grid lines at every tenth
// (the fiftieth-percent line with the template's main divisions, the others
// with its help divisions), the contour, percentage labels and titles.
#include "charts/TS_SDChartParams.h"
#include "core/StavixTypes.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}
class IGrfExpGroup;
class TSClass_DrawSDChart;
class TWO_System;
struct TSL_DrawOptions;

// The titles of the triangle chart's corners.
struct TTriangleEdgeTitles {
  String Left, Upper, Right;
};

// The titles of the triangle settings' LeftEdge, UpperEdge and RightEdge
// (empty without settings).
TTriangleEdgeTitles TriangleEdgeTitles(const TSClass_SDChart* chart);

// Each routine draws into TemplateBlock when one is given, else on DrawDC;
// ChartWorld maps chart coordinates to the page, World the page to the output.
void DrawTriangleTemplate(TSClass_DrawSDChart& Chart, gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                          const TWO_System& World, const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt,
                          const TTriangleEdgeTitles& Titles);
void DrawPiperTemplate(TSClass_DrawSDChart& Chart, gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                       const TWO_System& World, const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
void DrawDurovTemplate(TSClass_DrawSDChart& Chart, gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                       const TWO_System& World, const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);
void DrawGeneseTemplate(TSClass_DrawSDChart& Chart, gfx::DeviceContext* DrawDC, IGrfExpGroup* TemplateBlock,
                        const TWO_System& World, const TWO_System& ChartWorld, TSL_DrawOptions& DrawOpt);

// The template of a ternary chart type (triangle, Piper, Durov, formation);
// false, drawing nothing, for any other type.
bool DrawTernaryTemplate(TSClass_DrawSDChart& Chart, TCTO_DiagrammTyp Type, gfx::DeviceContext* DrawDC,
                         IGrfExpGroup* TemplateBlock, const TWO_System& World, const TWO_System& ChartWorld,
                         TSL_DrawOptions& DrawOpt);

}  // namespace stavix
