#include "DemoGWater.h"

#include "boreholelogs/TS_DrawGWater.h"
#include "graphics/SL_TC.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

void AddDemoGWaterColumn(TSClass_GraphicObjects& members, const String& dataSource) {
  auto* column = static_cast<TSClass_DrawGWater*>(members.AddClassToCollection(TSClass_DrawGWater::StaticClassInfo()));
  TSClass_GraphicBasic* b = column->Basic();
  b->SetIdent(SLOT_EGrundW);
  b->SetElementName(u"Groundwater");
  b->SetLayer(1);
  b->SetElementRectangle(kDemoGWaterRectangle);
  TSClass_GWater* p = column->GWaterParams();
  p->GWaterDataSource()->SetDataSource(dataSource);
  // the depths with two decimals
  p->TextOptions()->SetDecimals(2);
}

}  // namespace stavix
