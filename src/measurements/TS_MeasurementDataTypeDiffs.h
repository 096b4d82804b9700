// The differences found by comparing the data types of two measurement descriptions.
#pragma once

#include <functional>

#include "measurements/TS_MeasurementDataTypeDiff.h"

namespace stavix {

class TSClass_MeasurementDataType;
class TSClass_MeasurementDataTypeDiffs;

// What the comparison of two descriptions asks of the comparison of two data
// types of one descriptor.
struct TMeasurementDataTypeDiffServices {
  // Appends the differences of the source's parameters against the own data
  // type's (missing parameters, units, field types, long names).
  // PENDING(measurements): the parameter comparison of a data type; until
  // then two data types of one descriptor show no differences.
  std::function<void(const TSClass_MeasurementDataType& own, const TSClass_MeasurementDataType& source,
                     TSClass_MeasurementDataTypeDiffs& diffs)>
      CalculateDataTypeDiffs;
};
TMeasurementDataTypeDiffServices& MeasurementDataTypeDiffServices();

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
