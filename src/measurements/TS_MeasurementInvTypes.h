// The inventory types of a measurement description, with the data-type
// lists that bind data types to measurement points.
#pragma once

#include <vector>

#include "measurements/MeasurementDescriptionAccess.h"
#include "measurements/TS_MeasurementInvType.h"

namespace stavix {

class TSClass_MeasurementInvTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_MeasurementInvTypes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_MeasurementInvType* InvType(int i) const { return static_cast<TSClass_MeasurementInvType*>(At(i)); }
  TSClass_MeasurementInvType* AddInvType() {
    return static_cast<TSClass_MeasurementInvType*>(AddClassToCollection(TSClass_MeasurementInvType::StaticClassInfo()));
  }

  // The first inventory type of that descriptor, letter case ignored.
  TSClass_MeasurementInvType* FindInvType(StringView invTypeDescriptor) const;
  String GetInvTypeName(StringView invTypeDescriptor) const;
  TMesPointRegType GetRegType(StringView invTypeDescriptor) const;
  // 1 location, 8 filter, 9 sample register; 0 otherwise.
  int GetRegTabType(StringView invTypeDescriptor) const;
  // Some inventory type lists the data type (exact comparison).
  bool HasDataType(StringView dataTypeDescriptor) const;
  bool InvTypeHasDataType(StringView invTypeDescriptor, StringView dataTypeDescriptor) const;
  void INVTYPES_GetDescListForDatTyp(StringView datTyp, std::vector<String>& invTypList) const;
  // Appends the data types of the named inventory types that the list does
  // not hold yet in any letter case.
  void INVTYPES_GetDatTypesForInvTypes(const std::vector<String>& invTypList, std::vector<String>& datTypList) const;
  void API_GetDataTypesForInvType(StringView invTyp, std::vector<String>& datTypList, TMesPointRegType regTyp) const;
  void RemoveUselessDataTypes();
  void RemoveUselessInvTypes();
  void CheckRelations();
  void CheckComplexDataTypes(StringView dataTypeDescriptor, const std::vector<String>& complexDescriptors);
  // Brings over the source's inventory types that list the data type.
  void UpdateInvTypes(StringView dataTypeDescriptor, const TSClass_MeasurementInvTypes& sourceInvTypes,
                      const std::vector<String>& validInvTypes);
  void DataTypeDeleted(const std::vector<String>& complexDescriptors);
  // Copies the system description's inventory types of those descriptors
  // that this collection lacks; true when a copy keeps a data type.
  bool AddPossibleInvTypes(const std::vector<String>& invTypes);
};

// The inventory types of a description; nullptr without one.
TSClass_MeasurementInvTypes* MeasurementDescriptionInvTypes(const IMeasurementDescription* description);

}  // namespace stavix
