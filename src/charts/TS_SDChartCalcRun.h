#pragma once
// What one run of the chart element's calculation carries from object to
// object: the data types, the ids of the objects, the frame object and the
// project database.
#include <vector>

#include "core/StavixTypes.h"
#include "queries/TS_SQResult.h"

namespace stavix {

class TSClass_StavixObject;
class TPJO_Database;

struct TSDChartCalcRun {
  std::vector<String> DataTypes;
  std::vector<String> InvIDs;
  String FrameObjectID;
  TSQResultObjectType FrameObjectType = TSQResultObjectType::tmofot_location;
  TSClass_StavixObject* LoadedObject = nullptr;
  TPJO_Database* Database = nullptr;
};

}  // namespace stavix
