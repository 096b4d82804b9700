#include "graphics/SL_TC.h"

namespace stavix::SL_TC {

void InitDrawOptions(uint8_t actLayer, TSL_DrawOptions& options) {
  options = TSL_DrawOptions{};
  options.ActLayer = actLayer;
}

bool ShowNoData(const TSL_DrawOptions& options) {
  return options.OutDest == SLDT_Screen ? options.NoDataScreen : options.NoDataOther;
}

}  // namespace stavix::SL_TC
