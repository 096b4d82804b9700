#include "DemoWellLayout.h"

#include "DemoSigns.h"
#include "boreholelogs/TS_DrawWell.h"
#include "boreholelogs/TS_WellSettings.h"
#include "core/EStavixError.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {

namespace {

template <class T>
T* AddWellLayoutElement(TSClass_GraphicObjects& to, uint16_t kind, const String& name, const TElementRectangle& r) {
  auto* e = static_cast<T*>(to.AddClassToCollection(T::StaticClassInfo()));
  e->Basic()->SetIdent(kind);
  e->Basic()->SetElementName(name);
  e->Basic()->SetLayer(1);
  e->Basic()->SetElementRectangle(r);
  return e;
}

}  // namespace

void WriteWellLayout(const String& fileName) {
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  layout->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
  layout->GraphicLayers()->LayerNeeded(u"Frame", true, false);
  auto* frame = AddWellLayoutElement<TSClass_SObjectFrame>(*layout->GraphicObjects(), SLOT_SObjectFrame, u"Borehole",
                                                           TElementRectangle{100, 100, 1900, 2770});
  TSClass_ScaleParams* scale = frame->GroupScaleParams();
  if (!scale) throw EStavixError::CreateStr(u"the object frame of the well layout has no scale parameters");
  scale->SetAutoScale(false);
  scale->SetScale(kDemoLogScale);
  scale->SetAutoRange(true);
  auto* title = AddWellLayoutElement<TSClass_DrawVarText>(*frame->GroupObjects(), SLOT_ESCText, u"Title",
                                                          TElementRectangle{kDemoWellRectangle.XPos, 150, 1500, 100});
  title->SetText(u"Borehole $SHORTNAME$: well design");
  auto* well =
      AddWellLayoutElement<TSClass_DrawWell>(*frame->GroupObjects(), SLOT_EAusbau, u"Well", kDemoWellRectangle);
  TSClass_Well* settings = well->WellParams();
  settings->WellHorScale()->SetScale(kDemoWellHorScale);
  settings->WellGraphicOptions()->SetDrawCasingWall(true);
  layout->SaveToFile(fileName);
}

}  // namespace stavix
