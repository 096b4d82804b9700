#include "DemoLayoutParts.h"

#include "DemoSigns.h"
#include "core/EStavixError.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {

StavixPtr<TSClass_Graphic> NewDemoLayout() {
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  layout->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
  layout->GraphicLayers()->LayerNeeded(u"Frame", true, false);
  return layout;
}

TSClass_SObjectFrame* AddDemoBoreholeFrame(TSClass_Graphic& layout, const String& layoutKind) {
  auto* frame = AddDemoElement<TSClass_SObjectFrame>(*layout.GraphicObjects(), SLOT_SObjectFrame, u"Borehole",
                                                     TElementRectangle{100, 100, 1900, 2770});
  TSClass_ScaleParams* scale = frame->GroupScaleParams();
  if (!scale)
    throw EStavixError::CreateStr(u"the object frame of the " + layoutKind + u" layout has no scale parameters");
  scale->SetAutoScale(false);
  scale->SetScale(kDemoLogScale);
  scale->SetAutoRange(true);
  return frame;
}

}  // namespace stavix
