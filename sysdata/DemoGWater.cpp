/*
 * Adds the groundwater element to the log's object frame at its fixed rectangle and binds it to
 * the data source whose name the caller passes in.
 */
#include "DemoGWater.h"

#include "DemoLayoutParts.h"
#include "boreholelogs/TS_DrawGWater.h"
#include "graphics/SL_TC.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

void AddDemoGWaterColumn(TSClass_GraphicObjects& members, const String& dataSource) {
  auto* column = AddDemoElement<TSClass_DrawGWater>(members, SLOT_EGrundW, u"Groundwater", kDemoGWaterRectangle);
  TSClass_GWater* p = column->GWaterParams();
  p->GWaterDataSource()->SetDataSource(dataSource);
  // the depths with two decimals
  p->TextOptions()->SetDecimals(2);
}

}  // namespace stavix
