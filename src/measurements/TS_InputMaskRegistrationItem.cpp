/*
 * Describes one registered mask to the rest of the program: its properties, its display name in
 * the wanted language and the texts of the mask types. Names come from the localized strings child
 * with the default name as fallback, while the translation ID is asked of the owning registration
 * through a hook.
 */
#include "measurements/TS_InputMaskRegistrationItem.h"

#include "core/StavixMessages.h"
#include "measurements/MeasurementDescriptionAccess.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_InputMaskRegistrationItem, TS_Stavix)

namespace {
constexpr uint16_t kClassIdInputMaskRegistrationIMR = 936;
}

// The hooks are created on the first call and shared by all items, so whoever fills them must do
// so through this reference.
TInputMaskRegistrationHooks& InputMaskRegistrationHooks() {
  static TInputMaskRegistrationHooks hooks;
  return hooks;
}

void TSClass_InputMaskRegistrationItem::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetMaskType(TStavixMaskType::smaskt_GeneralData);
  InitProperty<TS_PropertyByte>(4);
  InitStavixClass<TSClass_LocalizeStrings>(5);
}

// Answers -1 when the item has no parent registration or the hook is unset, so an item outside a
// registration can still be asked.
int32_t TSClass_InputMaskRegistrationItem::GetLanguageID() const {
  TS_Stavix* registration = GetParentClass(kClassIdInputMaskRegistrationIMR);
  if (!registration) return -1;
  auto& find = InputMaskRegistrationHooks().FindMaskTranslationID;
  return find ? find(*registration, Descriptor()) : -1;
}

int32_t TSClass_InputMaskRegistrationItem::GetHiddenResourceLanguage() const {
  return int32_t(ObjectResourceLanguage(*this));
}

String TSClass_InputMaskRegistrationItem::DisplayNameIPLocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildIPString(ObjectResourceLanguage(*this), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

String TSClass_InputMaskRegistrationItem::DisplayNameUILocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildUIString(ObjectResourceLanguage(*this), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

void TSClass_InputMaskRegistrationItem::GetMaskTypeNamesAsList(std::vector<String>& list) {
  // In value order; layer data of general data and of the layers share one text.
  static constexpr uint16_t kMaskTypeMessages[] = {2142, 2164, 2155, 2171, 2762, 2155, 2298, 1136, 1980, 1981, 2857};
  // List positions equal mask type values, so value 3 gets message 2171; a new type needs its
  // entry at the matching position.
  list.clear();
  for (uint16_t id : kMaskTypeMessages) list.push_back(GetMessage(id));
}

void TSClass_InputMaskRegistrationItem::TreeViewUI_CreateChildNodes() {
  if (TreeViewUI_HasConnection()) TreeViewUI_AddChildClass(DisplayName_LocalizeStrings());
}

}  // namespace stavix
