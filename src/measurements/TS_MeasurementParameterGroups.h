// The ordered parameter groups of a measurement data type, and the
// parameter operations that run over all of its groups.
#pragma once

#include <vector>

#include "measurements/TS_MeasurementParameterGroup.h"

namespace stavix {

class TSClass_MeasurementParameterGroups : public TS_Stavix {
  STAVIX_CLASS(TSClass_MeasurementParameterGroups, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8505); }
  String GetUserClassName() const override { return GetMessage(3050); }
  int32_t GetClassImageIndex() const override { return 132; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // 8630 in a database description, else 8505.
  int32_t GetHelpClassID() const override { return IsInDataBase() ? 8630 : 8505; }
  // The groups are listed below the collection only in a comparison.
  void TreeViewUI_CreateChildNodes() override;

  TSClass_MeasurementParameterGroup* Group(int i) const {
    return static_cast<TSClass_MeasurementParameterGroup*>(At(i));
  }
  TSClass_MeasurementParameterGroup* AddGroup() {
    return static_cast<TSClass_MeasurementParameterGroup*>(
        AddClassToCollection(TSClass_MeasurementParameterGroup::StaticClassInfo()));
  }

  // The owning description belongs to a project database.
  bool IsInDataBase() const;
  uint32_t PARAMID_GetHighest() const;
  // Numbers the parameters without id, continuing after the last id.
  void PARAMID_Actualize(uint32_t lastParamID);
  void PARAMID_ClearAll();
  TSClass_FieldDef* MESPARAM_FindFieldDefByParamID(uint32_t paramId) const;
  // Appends copies of all parameters.
  void MESPARAM_GetParameters(TSClass_FieldDefs& fieldDefs) const;
  void MESPARAM_ResetValueCount();
  bool MESPARAM_WithoutValueCount(const std::vector<String>* optionalParameters) const;
  void MESPARAM_SetStateIndexes(int32_t value);
  int MESPARAM_CountStateIndexes(int32_t value) const;
  void MESPARAM_GetByProperty(std::vector<String>& fieldList, const String& aProperty) const;
  // Each group keeps only the parameters named, present or having the
  // property; groups left empty are freed.
  void MESPARAM_ReduceOnFieldList(const std::vector<String>& fieldList);
  void MESPARAM_ReduceOnProperty(const String& aProperty);
  void MESPARAM_ReduceOnFieldDefs(const TSClass_FieldDefs& fieldDefs);
  bool MESPARAM_HasTimeStampParameter() const;
  // Takes the first parameter of that exact field name out of its group
  // without freeing it; the caller owns it (nullptr when there is none).
  StavixPtr<TSClass_FieldDef> MESPARAM_DeleteParamByFieldName(StringView fieldName);
  void DICT_GetList(std::vector<String>& dictionaries) const;
  void GROUPS_RemoveEmptyGroups();
  // The first group of exactly that descriptor.
  TSClass_MeasurementParameterGroup* GROUPS_FindGroup(StringView descriptor) const;
  TSClass_MeasurementParameterGroup* GROUPS_FindGroupByFieldName(StringView fieldName) const;
  bool FRAME_CanEdit() const;
  bool FRAME_CanChangeSystemDT() const;
  void CopyUnitSystem(const String& sourceGUID, const String& destGUID);
  void RemoveUnitSystem(const String& guid);
  void ConvertDynamicUnitToUCSSystem();

 private:
  template <class Keep>
  void ReduceGroups(Keep keep);
};

// The collection of a data type's data-type groups (the containers of its sub data types).
class TSClass_MeasurementDataTypeGroups : public TS_Stavix {
  STAVIX_CLASS(TSClass_MeasurementDataTypeGroups, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8892); }
  String GetUserClassName() const override { return GetMessage(8316); }
  int32_t GetClassImageIndex() const override { return 403; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
};

}  // namespace stavix
