#include "boreholelogs/TS_DrawLog.h"

namespace stavix {

void TSClass_DrawLog::DrawBoreholeColumn(gfx::DeviceContext* DC, IGrfExpGroup* Group, double PageEnd,
                                         double PageBegin, int32_t PageNr, const TSL_DrawOptions& Opt,
                                         const TWO_System& World, const TSL_RenderSettings& Render) {
  // drawn by the column drawing
  (void)DC;
  (void)Group;
  (void)PageEnd;
  (void)PageBegin;
  (void)PageNr;
  (void)Opt;
  (void)World;
  (void)Render;
}

}  // namespace stavix
