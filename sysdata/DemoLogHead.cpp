/*
 * Fills the log page around the log itself: two variable-text lines above it and a legend below,
 * each placed through AddDemoElement. The second head line prints the variable SCALE, so
 * AddDemoScaleVariable has to extend the borehole type for that line to have a value.
 */
#include "DemoLogHead.h"

#include "DemoLayoutParts.h"
#include "boreholelogs/TS_DrawGraphicLegend.h"
#include "boreholelogs/TS_LegendItems.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_Font.h"
#include "layouts/TS_GraphicObjects.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

void AddDemoScaleVariable(TSClass_ObjectType& borehole) {
  borehole.ObjectTypeVars()->AddVar(u"SCALE", u"Scale", 3, u"3");
}

// Name, rectangle and text of each line come from one table, so a further head line is one more
// entry.
void AddDemoLogHead(TSClass_GraphicObjects& members) {
  const struct {
    const char16_t* Name;
    TElementRectangle Rect;
    const char16_t* Text;
  } lines[] = {{u"Head 1", kDemoLogHeadLine1, kDemoLogHeadText1}, {u"Head 2", kDemoLogHeadLine2, kDemoLogHeadText2}};
  for (const auto& line : lines) {
    auto* text = AddDemoElement<TSClass_DrawVarText>(members, SLOT_ESCText, line.Name, line.Rect);
    text->SetText(line.Text);
    text->GetFont()->SetFontSize(kDemoLogHeadFontSize);
  }
}

void AddDemoLogLegend(TSClass_GraphicObjects& members, const String& logName) {
  auto* legend = AddDemoElement<TSClass_DrawGraphicLegend>(members, SLOT_Legend, u"Legend", kDemoLogLegendRectangle);
  TSClass_GraphicLegend* settings = legend->GraphicLegend();
  // The legend finds its log by element name alone, so logName must equal the name given to the
  // log element.
  settings->LegendOptions()->SetSourceElementName(logName);
  // the items flow in rows from the left edge
  settings->LegendOptions()->SetAlign(0);
  settings->LegendItemStructure()->Font()->SetFontSize(kDemoLogHeadFontSize);
}

}  // namespace stavix
