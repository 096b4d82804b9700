/*
 * Maintains the list of data types measured at one kind of measurement point and answers questions
 * about it. The list holds descriptors only, so whatever concerns the data type itself is asked of
 * the owning description. Without an owner the clean-up and the COMPLEX methods change nothing.
 * Those two methods first expand a descriptor into all descriptors of its complex data type, so
 * they must run while the description still knows it.
 */
#include "measurements/TS_MeasurementInvType.h"

#include "measurements/MeasurementDescriptionAccess.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementInvType, TS_Stavix)

namespace {

// The descriptors of the complex data type, when the owning description knows it.
bool ComplexDescriptors(const TS_Stavix& o, StringView descriptor, std::vector<String>& list) {
  IMeasurementDescription* d = OwningMeasurementDescription(&o);
  IMeasurementDataType* dt = d ? d->DATATYPE_COMPLEX_FindDataType(descriptor) : nullptr;
  if (!dt) return false;
  dt->COMPLEX_GetDescriptors(list);
  return true;
}

}  // namespace

void TSClass_MeasurementInvType::InitProperties() {
  inherited::InitProperties();
  // These numbers are the ones the accessors in the header use, so both places must change
  // together.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitStavixClass<TSClass_StringList>(4);
  InitStavixClass<TSClass_LocalizeStrings>(5);
}

int32_t TSClass_MeasurementInvType::GetLanguageID() const {
  TSClass_StringList* list = DataTypes();
  IMeasurementDescription* d = OwningMeasurementDescription(this);
  if (!list || list->LineCount() == 0 || !d) return -1;
  return d->DATATYPE_COMPLEX_ResourceLanguageID(list->GetString(0));
}

String TSClass_MeasurementInvType::DisplayNameIPLocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildIPString(ObjectResourceLanguage(*this), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

String TSClass_MeasurementInvType::DisplayNameUILocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildUIString(ObjectResourceLanguage(*this), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

bool TSClass_MeasurementInvType::HasDataType(StringView dataTypeDescriptor) const {
  // The false asks for a comparison that respects case, while COMPLEX_DeleteDataType passes true
  // and ignores it.
  return !dataTypeDescriptor.empty() && DataTypes() && DataTypes()->HasString(dataTypeDescriptor, false);
}

TMesPointRegType TSClass_MeasurementInvType::GetRegTyp() const {
  // The options are compared as a whole value, not bit by bit: 3 is a register type of its own and
  // not 1 and 2 combined. Any other value, 0 included, is unknown.
  switch (Options()) {
    case 1: return TMesPointRegType::mprt_LocReg;
    case 2: return TMesPointRegType::mprt_FilReg;
    case 3: return TMesPointRegType::mprt_PrbReg;
    default: return TMesPointRegType::mprt_Unknown;
  }
}

void TSClass_MeasurementInvType::RemoveUselessDataTypes() {
  IMeasurementDescription* d = OwningMeasurementDescription(this);
  TSClass_StringList* list = DataTypes();
  if (!d || !list) return;
  // Runs backwards because AtFree moves the later entries down; going forwards would skip the
  // entry after each one removed.
  for (int i = list->LineCount() - 1; i >= 0; --i)
    if (!d->DATATYPE_COMPLEX_FindDataType(list->GetString(i))) list->AtFree(i);
}

void TSClass_MeasurementInvType::COMPLEX_AddDataType(StringView dataTypeDescriptor) {
  std::vector<String> descriptors;
  if (!ComplexDescriptors(*this, dataTypeDescriptor, descriptors)) return;
  for (const String& s : descriptors)
    if (!DataTypes()->HasString(s, false)) DataTypes()->AddString(s);
}

void TSClass_MeasurementInvType::COMPLEX_DeleteDataType(StringView dataTypeDescriptor) {
  std::vector<String> descriptors;
  if (!ComplexDescriptors(*this, dataTypeDescriptor, descriptors)) return;
  for (const String& s : descriptors) DataTypes()->DeleteString(s, true);
}

}  // namespace stavix
