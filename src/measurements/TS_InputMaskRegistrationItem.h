// One registered input mask of the input-mask registration: descriptor,
// name and kind of mask.
#pragma once

#include <functional>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_String.h"

namespace stavix {

enum class TStavixMaskType : uint8_t {
  smaskt_GeneralData,
  smaskt_GeneralDataWellDesign,
  smaskt_GeneralDataLayerData,
  smaskt_GeneralDataDataSequence,
  smaskt_GeneralDataPumpTest,
  smaskt_LayerData,
  smaskt_SubLayerData,
  smaskt_FilterData,
  smaskt_GridData,
  smaskt_GraphicAttributes,
  smaskt_Documents
};

// What a registered mask asks of the input-mask registration that owns it.
struct TInputMaskRegistrationHooks {
  // The translation id of a mask descriptor in the registration.
  // Answered by the input-mask registration (RegisterInputMaskServices);
  // unset, every mask's translation id is unknown (-1).
  std::function<int32_t(const TS_Stavix& registration, const String& maskDescriptor)> FindMaskTranslationID;
};
TInputMaskRegistrationHooks& InputMaskRegistrationHooks();

class TSClass_InputMaskRegistrationItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputMaskRegistrationItem, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return DisplayNameCLDefault(); }
  int32_t GetClassImageIndex() const override { return 107; }
  // One child node: the localized display names.
  void TreeViewUI_CreateChildNodes() override;
  // The mask's translation id in the nearest owning registration; -1 without one.
  int32_t GetLanguageID() const override;
  int32_t GetHiddenResourceLanguage() const override;
  Variant GetSortValue() const override { return Variant(DisplayNameCLDefault()); }

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayNameCLDefault() const { return GetPVString(2); }
  void SetDisplayNameCLDefault(const String& v) { SetPVString(2, v); }
  TStavixMaskType GetMaskType() const { return TStavixMaskType(GetPVByte(3)); }
  void SetMaskType(TStavixMaskType v) { SetPVByte(3, uint8_t(v)); }
  bool IsPrimaryMask() const { return GetPVBoolean(4); }
  void SetIsPrimaryMask(bool v) { SetPVBoolean(4, v); }
  TSClass_LocalizeStrings* DisplayName_LocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(5); }
  String DisplayNameIPLocalized() const;
  String DisplayNameUILocalized() const;

  // Empties the list and adds the display texts of the eleven mask kinds in value order.
  static void GetMaskTypeNamesAsList(std::vector<String>& list);
};

}  // namespace stavix
