#include "DemoDepthScale.h"

#include "boreholelogs/TS_DrawDepthScale.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

void AddDemoDepthScale(TSClass_GraphicObjects& groupObjects) {
  auto* scale = static_cast<TSClass_DrawDepthScale*>(
      groupObjects.AddClassToCollection(TSClass_DrawDepthScale::StaticClassInfo()));
  TSClass_GraphicBasic* b = scale->Basic();
  b->SetIdent(SLOT_EMSkala);
  b->SetElementName(u"Depth scale");
  b->SetLayer(1);
  b->SetElementRectangle(kDemoDepthScaleRectangle);
  TSClass_DepthScale* settings = scale->DrawParam();
  settings->Axis()->SetDirection(TDepthScaleDirection::dsc_down);
  settings->Axis()->SetStep(1.0);
  settings->Text()->SetAnzKomma(kDemoDepthScaleDecimals);
  settings->Text()->SetTickOrientation(TDepthScaleTickOrientation::dsto_right);
}

}  // namespace stavix
