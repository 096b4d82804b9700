#pragma once
// The object query that owns the single queries of the query and measurement
// tests: a user query whose result type, template object, result, union count
// and filter step the test sets.

#include "core/TS_OBJ.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix::sqtest {

class TestSingleQueryOwner : public TS_Stavix, public ISQSingleQueryOwner {
  STAVIX_CLASS(TestSingleQueryOwner, TS_Stavix)
 public:
  TSQ_QueryResultType ResultType = TSQ_QueryResultType::sqqrt_loc;
  String TemplateObjID;
  StavixPtr<TSClass_SQResult> Result;
  int UnionCount = 1;
  const TSClass_SQSingleQuery* FilterStep = nullptr;

  TSQ_QueryResultType OwnerResultType() const override { return ResultType; }
  TSQ_QueryType OwnerQueryType() const override { return TSQ_QueryType::sqsqt_User; }
  String OwnerTemplateObjID() const override { return TemplateObjID; }
  TSClass_SQResult* OwnerResult() const override { return Result.get(); }
  int OwnerUnionQueryCount() const override { return UnionCount; }
  bool OwnerIsFilterStep(const TSClass_SQSingleQuery& q) const override { return &q == FilterStep; }
  bool OwnerGetNewParams() const override { return false; }
  bool OwnerSysExecuteNodeType(TSQ_QueryParentNodeType&) const override { return false; }
};

}  // namespace stavix::sqtest
