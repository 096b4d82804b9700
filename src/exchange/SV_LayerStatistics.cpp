/*
 * Sets the counters, error number and start time of a run to zero.
 */
#include "exchange/SV_LayerStatistics.h"

namespace stavix {

void TLayerStatistic::Reset() {
  FLayerCnt = FSubLayerCnt = FsuccLayerCnt = FsuccSubLayerCnt = FErrLayerCnt = FErrSubLayerCnt = 0;
  FHSErrCode = 0;
  FObjectCount = 0;
  FPrjStart = 0;
}

}  // namespace stavix
