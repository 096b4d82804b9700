// A parameter group of a measurement data type: a named, ordered set of
// parameters (field definitions).
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_String.h"
#include "core/TS_ValidInfo.h"
#include "model/TS_FieldDefs.h"

namespace stavix {

class TSClass_StavixTree;
class TSClass_StavixTreeNode;

// Further options of parameter trees, beside those of field-name lists
// (bit n = option n of the same set).
enum TLTO_BuildParameterOption : int {
  lbtvo_AddMesswerteHeader = 16,
  lbtvo_AppendDatTypeDesc = 17,
  lbtvo_AddCASNumber = 18,
};

class TSClass_MeasurementParameterGroup : public TS_Stavix {
  STAVIX_CLASS(TSClass_MeasurementParameterGroup, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 381; }
  // The language of the owning data type; -1 without one.
  int32_t GetLanguageID() const override;
  int32_t GetHiddenResourceLanguage() const override;
  String GetObjectPathCollectionItemIdentifier() const override { return Descriptor(); }
  bool CollectionCompareItemID(String& id) const override;
  // Only in a comparison: one child node per parameter definition.
  void TreeViewUI_CreateChildNodes() override;

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayNameCLDefault() const { return GetPVString(2); }
  void SetDisplayNameCLDefault(const String& v) { SetPVString(2, v); }
  uint32_t MeasurementGroupOptions() const { return GetPVWord32(3); }
  void SetMeasurementGroupOptions(uint32_t v) { SetPVWord32(3, v); }
  bool IsVisible() const { return GetItemOption(3, 0); }
  void SetIsVisible(bool v) { SetItemOption(3, 0, v); }
  TSClass_FieldDefs* ParamDefs() const { return GetChild<TSClass_FieldDefs>(5); }
  TSClass_LocalizeStrings* DisplayName_LocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(6); }
  String DisplayNameIPLocalized() const;
  String DisplayNameUILocalized() const;

  // Adds a node for the group under the parent node and one node per
  // parameter below it, sorted by long name.
  void BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode, const String& dataTypeDesc,
                       const String& prefix, TLTO_BuildFieldListOptions options) const;
  // False with the message in the validation record.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
