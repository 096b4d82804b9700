/*
 * Holds the inventory types of a description and keeps their data type lists consistent when data
 * types are added, brought over or deleted. Look-ups go through FindInvType, which ignores case,
 * while data type descriptors are mostly tested exactly through HasDataType. Changes follow one
 * pattern: first the lists are adjusted, then inventory types left without data types are removed.
 * That removal frees objects, so pointers to inventory types obtained earlier may no longer be
 * valid.
 */
#include "measurements/TS_MeasurementInvTypes.h"

#include <algorithm>

#include "core/StavixTypes.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementInvTypes, TS_Stavix)

TSClass_MeasurementInvTypes* MeasurementDescriptionInvTypes(const IMeasurementDescription* description) {
  // The interface is cast across to the object base class to reach its children. A null
  // description, or one that is no TS_Stavix, gives null.
  const auto* o = dynamic_cast<const TS_Stavix*>(description);
  return o ? static_cast<TSClass_MeasurementInvTypes*>(o->FindChildClass(TSClass_MeasurementInvTypes::StaticClassInfo()))
           : nullptr;
}

void TSClass_MeasurementInvTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MeasurementInvType>();
}

void TSClass_MeasurementInvTypes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MeasurementInvType::StaticClassInfo();
}

// Returns the first match in collection order, or null; the methods below turn that null into an
// empty name, an unknown type or false.
TSClass_MeasurementInvType* TSClass_MeasurementInvTypes::FindInvType(StringView invTypeDescriptor) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(InvType(i)->Descriptor(), invTypeDescriptor)) return InvType(i);
  return nullptr;
}

String TSClass_MeasurementInvTypes::GetInvTypeName(StringView invTypeDescriptor) const {
  TSClass_MeasurementInvType* t = FindInvType(invTypeDescriptor);
  return t ? t->DisplayNameCLDefault() : String();
}

TMesPointRegType TSClass_MeasurementInvTypes::GetRegType(StringView invTypeDescriptor) const {
  TSClass_MeasurementInvType* t = FindInvType(invTypeDescriptor);
  return t ? t->GetRegTyp() : TMesPointRegType::mprt_Unknown;
}

int TSClass_MeasurementInvTypes::GetRegTabType(StringView invTypeDescriptor) const {
  // An inventory type that is not found arrives here as mprt_Unknown and so yields 0, the same as
  // one without a register type.
  switch (GetRegType(invTypeDescriptor)) {
    case TMesPointRegType::mprt_LocReg: return 1;
    case TMesPointRegType::mprt_FilReg: return 8;
    case TMesPointRegType::mprt_PrbReg: return 9;
    default: return 0;
  }
}

bool TSClass_MeasurementInvTypes::HasDataType(StringView dataTypeDescriptor) const {
  for (int i = 0; i < Count(); ++i)
    if (InvType(i)->HasDataType(dataTypeDescriptor)) return true;
  return false;
}

bool TSClass_MeasurementInvTypes::InvTypeHasDataType(StringView invTypeDescriptor,
                                                     StringView dataTypeDescriptor) const {
  TSClass_MeasurementInvType* t = FindInvType(invTypeDescriptor);
  return t && t->HasDataType(dataTypeDescriptor);
}

void TSClass_MeasurementInvTypes::INVTYPES_GetDescListForDatTyp(StringView datTyp,
                                                                std::vector<String>& invTypList) const {
  for (int i = 0; i < Count(); ++i)
    if (InvType(i)->HasDataType(datTyp)) invTypList.push_back(InvType(i)->Descriptor());
}

void TSClass_MeasurementInvTypes::INVTYPES_GetDatTypesForInvTypes(const std::vector<String>& invTypList,
                                                                  std::vector<String>& datTypList) const {
  for (const String& invTyp : invTypList)
    if (TSClass_MeasurementInvType* t = FindInvType(invTyp))
      for (const String& d : t->DataTypes()->GetItems())
        if (std::none_of(datTypList.begin(), datTypList.end(), [&](const String& e) { return SameText(e, d); }))
          datTypList.push_back(d);
}

void TSClass_MeasurementInvTypes::API_GetDataTypesForInvType(StringView invTyp, std::vector<String>& datTypList,
                                                             TMesPointRegType regTyp) const {
  // The output is cleared first, so it is empty when the inventory type is unknown or has another
  // register type. Passing mprt_Unknown switches the register type test off.
  datTypList.clear();
  TSClass_MeasurementInvType* t = FindInvType(invTyp);
  if (t && (regTyp == TMesPointRegType::mprt_Unknown || regTyp == t->GetRegTyp()))
    datTypList = t->DataTypes()->GetItems();
}

void TSClass_MeasurementInvTypes::RemoveUselessDataTypes() {
  for (int i = 0; i < Count(); ++i) InvType(i)->RemoveUselessDataTypes();
}

void TSClass_MeasurementInvTypes::RemoveUselessInvTypes() {
  // Backwards, since AtFree shifts the items that follow the one removed.
  for (int i = Count() - 1; i >= 0; --i)
    if (InvType(i)->DataTypes()->LineCount() == 0) AtFree(i);
}

void TSClass_MeasurementInvTypes::CheckRelations() {
  // The order matters: dropping unknown data types can leave an inventory type empty, and the
  // second step then removes it.
  RemoveUselessDataTypes();
  RemoveUselessInvTypes();
}

// An inventory type that lists the given data type must list its whole complex data type. If it
// has "AAA" and the complex one consists of "AAA", "BBB" and "CCC", the last two are added; types
// without "AAA" stay as they are.
void TSClass_MeasurementInvTypes::CheckComplexDataTypes(StringView dataTypeDescriptor,
                                                        const std::vector<String>& complexDescriptors) {
  for (int i = 0; i < Count(); ++i) {
    TSClass_MeasurementInvType* t = InvType(i);
    if (!t->HasDataType(dataTypeDescriptor)) continue;
    for (const String& d : complexDescriptors)
      if (!t->HasDataType(d)) t->DataTypes()->AddString(d);
  }
}

void TSClass_MeasurementInvTypes::UpdateInvTypes(StringView dataTypeDescriptor,
                                                 const TSClass_MeasurementInvTypes& sourceInvTypes,
                                                 const std::vector<String>& validInvTypes) {
  (void)validInvTypes;  // every source inventory type listing the data type is brought over
  for (int i = 0; i < sourceInvTypes.Count(); ++i) {
    const TSClass_MeasurementInvType* source = sourceInvTypes.InvType(i);
    if (!source->HasDataType(dataTypeDescriptor)) continue;
    TSClass_MeasurementInvType* dest = FindInvType(source->Descriptor());
    // A missing inventory type is copied with its complete list, whereas an existing one gains
    // just the one descriptor below.
    if (!dest) dest = static_cast<TSClass_MeasurementInvType*>(AddClassCopyToCollection(*source));
    if (!dest->HasDataType(dataTypeDescriptor)) dest->DataTypes()->AddString(String(dataTypeDescriptor));
    // Trims the list to data types the owning description knows. The data type itself should
    // therefore be in that description before this call, or its descriptor is removed again at
    // once.
    dest->RemoveUselessDataTypes();
  }
}

// Takes the descriptors ready-made, so it does not need the data type to be still present in the
// description.
void TSClass_MeasurementInvTypes::DataTypeDeleted(const std::vector<String>& complexDescriptors) {
  for (int i = 0; i < Count(); ++i)
    for (const String& d : complexDescriptors) InvType(i)->DataTypes()->DeleteString(d, true);
  RemoveUselessInvTypes();
}

// Copies the named inventory types this collection lacks from the system description. The result
// is true if at least one copy still has a data type after unknown ones are dropped. A copy left
// empty is taken out again at the end, and that last step runs over the whole collection, even
// without a system description.
bool TSClass_MeasurementInvTypes::AddPossibleInvTypes(const std::vector<String>& invTypes) {
  TSClass_MeasurementInvTypes* system = MeasurementDescriptionInvTypes(SystemMeasurementDescription());
  bool result = false;
  if (system)
    for (const String& desc : invTypes) {
      TSClass_MeasurementInvType* source = system->FindInvType(desc);
      if (!source || FindInvType(desc)) continue;
      auto* copy = static_cast<TSClass_MeasurementInvType*>(AddClassCopyToCollection(*source));
      copy->RemoveUselessDataTypes();
      if (copy->DataTypes()->LineCount() > 0) result = true;
    }
  RemoveUselessInvTypes();
  return result;
}

}  // namespace stavix
