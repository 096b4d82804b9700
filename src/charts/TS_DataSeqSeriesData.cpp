#include "charts/TS_DataSeqSeriesData.h"

#include "charts/TS_DataSeq.h"
#include "model/TS_Table.h"

namespace stavix {

}  // namespace stavix
