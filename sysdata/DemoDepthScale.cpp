/*
 * Places a depth scale element in the given group and sets its axis and label text through the
 * element's own parameters.
 */
#include "DemoDepthScale.h"

#include "DemoLayoutParts.h"
#include "boreholelogs/TS_DrawDepthScale.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

void AddDemoDepthScale(TSClass_GraphicObjects& groupObjects) {
  auto* scale =
      AddDemoElement<TSClass_DrawDepthScale>(groupObjects, SLOT_EMSkala, u"Depth scale", kDemoDepthScaleRectangle);
  TSClass_DepthScale* settings = scale->DrawParam();
  settings->Axis()->SetDirection(TDepthScaleDirection::dsc_down);
  // One-metre steps match the single decimal below: neighbouring labels differ by 1.0, as 2.0 and
  // 3.0 do.
  settings->Axis()->SetStep(1.0);
  settings->Text()->SetAnzKomma(kDemoDepthScaleDecimals);
  settings->Text()->SetTickOrientation(TDepthScaleTickOrientation::dsto_right);
}

}  // namespace stavix
