// The join state of one reading of complex data types: which data types are
// selected and where each joined data type sits in its root's joined record
// layout. Every caller keeps a plan of its own, so readings that run at the
// same time over one description never meet. A plan belongs to one
// description and holds while that description is unchanged.
#pragma once

#include <map>
#include <memory>

#include "measurements/TS_MeasurementDataType.h"

namespace stavix {

class TComplexJoinPlan {
 public:
  // The join state of the data type, created clear on first use.
  TComplexDataTypeJoin& Join(const TSClass_MeasurementDataType& dataType) {
    std::unique_ptr<TComplexDataTypeJoin>& j = joins_[&dataType];
    if (!j) j = std::make_unique<TComplexDataTypeJoin>();
    return *j;
  }
  // nullptr while the plan has no state of the data type.
  const TComplexDataTypeJoin* Find(const TSClass_MeasurementDataType& dataType) const {
    auto it = joins_.find(&dataType);
    return it == joins_.end() ? nullptr : it->second.get();
  }
  bool Selected(const TSClass_MeasurementDataType& dataType) const {
    const TComplexDataTypeJoin* j = Find(dataType);
    return j && j->Selected;
  }
  // Clears the selection of every data type; the other join state stays.
  void ClearSelection() {
    for (auto& [dataType, join] : joins_) join->Selected = false;
  }

 private:
  std::map<const TSClass_MeasurementDataType*, std::unique_ptr<TComplexDataTypeJoin>> joins_;
};

}  // namespace stavix
