/*
 * Provides the parts that demo layouts share: a new layout with its page and a first layer, a
 * start page link, and a borehole frame with a fixed scale. A caller makes the layout first and
 * then adds the link or the frame, each of which goes through AddDemoElement into the layout's
 * graphic objects.
 */
#include "DemoLayoutParts.h"

#include "DemoSigns.h"
#include "core/EStavixError.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SLLink.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {

StavixPtr<TSClass_Graphic> NewDemoLayout() {
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  layout->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
  layout->GraphicLayers()->LayerNeeded(u"Frame", true, false);
  return layout;
}

void AddDemoStartPageLink(TSClass_Graphic& layout) {
  layout.GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(true);
  TSClass_Layer* portal = layout.GraphicLayers()->LayerNeeded(u"Portal", true, false);
  // Keeps the link, which is put on this layer below, out of printed output.
  portal->SetNoPrinter(true);
  layout.GraphicLayers()->Layers()->CreateVisTab();
  auto* link = AddDemoElement<TSClass_DrawVarText>(*layout.GraphicObjects(), SLOT_ESCText, u"Start page",
                                                   kDemoStartPageLinkRectangle);
  link->Basic()->SetLayer(portal->Number());
  link->SetText(kDemoStartPageLinkText);
  link->GetFont()->SetFontSize(12);
  link->GetFont()->SetFontUnderline(true);
  link->GetFont()->SetFontColor(kDemoLinkBlue);
  link->TextRenderOptions()->SetTextRenderType(ptro_html);
  // the link takes the text's colour as it is now
  link->AddPortalPageLink(u"Start");
}

TSClass_SObjectFrame* AddDemoBoreholeFrame(TSClass_Graphic& layout, const String& layoutKind) {
  auto* frame = AddDemoElement<TSClass_SObjectFrame>(*layout.GraphicObjects(), SLOT_SObjectFrame, u"Borehole",
                                                     TElementRectangle{100, 100, 1900, 2770});
  TSClass_ScaleParams* scale = frame->GroupScaleParams();
  if (!scale)
    throw EStavixError::CreateStr(u"the object frame of the " + layoutKind + u" layout has no scale parameters");
  // The scale is set to kDemoLogScale instead of being fitted automatically; only the range stays
  // automatic.
  scale->SetAutoScale(false);
  scale->SetScale(kDemoLogScale);
  scale->SetAutoRange(true);
  // The frame stays in the layout's object collection; the caller gets the pointer to add members
  // to it.
  return frame;
}

}  // namespace stavix
