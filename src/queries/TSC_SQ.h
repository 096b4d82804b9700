// The enumerations shared by object queries, single queries and their
// callers. They are stored as byte ordinals: never reorder them.
#pragma once

#include <cstdint>

#include "model/TS_SQQuery.h"

namespace stavix {

// The kind of object-manager node a query hangs under.
enum class TSQ_QueryParentNodeType : uint8_t {
  sqqn_Database = 0,
  sqqn_DatabaseQueries = 1,
  sqqn_Project = 2,
  sqqn_ProjectQueries = 3,
  sqqn_Location = 4,
  sqqn_Mespoint = 5
};

// Whether a query runs over one project or a whole database.
enum class TSQ_QueryDestNodeLevel : uint8_t { sqqnl_database = 0, sqqnl_project = 1 };

// Where a single query takes its SQL from.
enum class TSQ_SingleQueryType : uint8_t {
  sqsqt_DefaultJoin = 0,
  sqsqt_UserJoin = 1,
  sqsqt_UserSQL = 2,
  sqsqt_UserTemplate = 3
};

// The order of the result objects after a run.
enum class TSQ_SingleQueriesSort : uint8_t { sqsqs_NoSort = 0, sqsqs_AscSort = 1, sqsqs_DescSort = 2 };

// The detail data a check over result objects looks at (a set of bits).
enum TSQ_ChkDetails : uint8_t { chkd_adc = 1, chkd_mes = 2 };
using TSQ_ChkDetailData = uint8_t;

// Where a run takes the values of open parameters from (a set of bits).
enum TSQ_ParamsSourceOption : uint8_t {
  tsqps_DefaultValue = 1,
  tsqps_LastValue = 2,
  tsqps_DisableDialog = 4
};
using TSQ_ParamsSourceOptions = uint8_t;

// The result kinds a node accepts: bit 0 locations, bit 1 measurement points.
using TSQ_QueryResultTypes = uint8_t;
inline constexpr TSQ_QueryResultTypes ResultTypeBit(TSQ_QueryResultType t) {
  return TSQ_QueryResultTypes(1u << uint8_t(t));
}

}  // namespace stavix
