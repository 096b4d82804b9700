// The differences found by comparing the data types of two measurement descriptions.
#pragma once

#include "measurements/TS_MeasurementDataTypeDiff.h"

namespace stavix {

class TSClass_MeasurementDataTypeDiffs : public TS_Stavix {
  STAVIX_CLASS(TSClass_MeasurementDataTypeDiffs, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_MeasurementDataTypeDiff* Diff(int i) const { return static_cast<TSClass_MeasurementDataTypeDiff*>(At(i)); }
  TSClass_MeasurementDataTypeDiff* AddDiff() {
    return static_cast<TSClass_MeasurementDataTypeDiff*>(
        AddClassToCollection(TSClass_MeasurementDataTypeDiff::StaticClassInfo()));
  }
};

// Adds the difference classes to the implemented classes.
void AddMeasurementDataTypeDiffClasses();

}  // namespace stavix
