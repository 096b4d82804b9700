// An ordered list of measurement data types: the root data types of a
// description, the sub data types of a data-type group, or a stream object
// of its own.
#pragma once

#include <utility>
#include <vector>

#include "measurements/TS_MeasurementDataType.h"

namespace stavix {

class TSClass_StavixTree;

class TSClass_MeasurementDataTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_MeasurementDataTypes, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8084); }
  String GetUserClassName() const override { return GetMessage(2380); }
  int32_t GetClassImageIndex() const override { return 122; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // 8619 in a database description, else 8084.
  int32_t GetHelpClassID() const override { return IsInDataBase() ? 8619 : 8084; }

  TSClass_MeasurementDataType* DataType(int i) const { return static_cast<TSClass_MeasurementDataType*>(At(i)); }
  TSClass_MeasurementDataType* AddDataType() {
    return static_cast<TSClass_MeasurementDataType*>(
        AddClassToCollection(TSClass_MeasurementDataType::StaticClassInfo()));
  }

  // The nearest description belongs to a project database.
  bool IsInDataBase() const;
  // "<shown name> [<descriptor>]" and the data type of each item.
  void ROOT_GetDataTypeNames(std::vector<std::pair<String, TS_Stavix*>>& list) const;
  // Sets each parameter's group name to its group's descriptor where they
  // differ beyond letter case (root data types only).
  void FIXInvalidFieldDefGroup();
  // The comparison lists of the data types as a tree.
  void COMPLISTS_BuildParameters(TSClass_StavixTree& tree) const;
  void CopyUnitSystem(const String& sourceGUID, const String& destGUID);
  void RemoveUnitSystem(const String& guid);

  // --- structure checks (TS_MeasurementDescriptionChecks.cpp) ---
  // Each data type checks its tree; raises at the first duplicate.
  void COMPLEX_CheckBasicDataTypeDefs() const;
};

}  // namespace stavix
