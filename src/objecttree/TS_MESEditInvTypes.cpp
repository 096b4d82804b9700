/*
 * Keeps a typed collection of inventory type entries, turns it into a caption list with a row to
 * preselect, and looks entries up by registration type or description. BuildList adds one row per
 * item in order, so a list position equals the collection index. The lookups scan from the front,
 * so among duplicates the earliest entry wins.
 */
#include "objecttree/TS_MESEditInvTypes.h"

#include "core/EXT_REG.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MESEditInvTypes, TS_Stavix)

void TSClass_MESEditInvTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MESEditInvType>();
}

void TSClass_MESEditInvTypes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MESEditInvType::StaticClassInfo();
  options.MinItemCount = 0;
}

TSClass_MESEditInvType* TSClass_MESEditInvTypes::Add() {
  return static_cast<TSClass_MESEditInvType*>(AddClassToCollection(TSClass_MESEditInvType::StaticClassInfo()));
}

int TSClass_MESEditInvTypes::BuildList(std::vector<std::pair<String, TSClass_MESEditInvType*>>& list) const {
  const String lastInvType = ReadRegString(u"ChildWindows\\", u"MesEdit\\", u"LastInvType", String());
  const int32_t lastSampleType = ReadRegInteger(u"ChildWindows\\", u"MesEdit\\", u"LastSampleType", 0);
  list.clear();
  int taken = -1;
  for (int i = 0; i < Count(); ++i) {
    TSClass_MESEditInvType* entry = Item(i);
    list.emplace_back(entry->Caption(), entry);
    if (!SameText(entry->InvTypeDesc(), lastInvType)) continue;
    // The first row with the stored description is the fallback; a later one replaces it only when
    // its sample number is not 0 and equals the stored one. With 7 stored and matching rows 2
    // (sample 5) and 4 (sample 7), taken becomes 2, then 4.
    if (taken < 0 || (entry->SampleTypeNumber() != 0 && entry->SampleTypeNumber() == lastSampleType)) taken = i;
  }
  if (taken >= 0) return taken;
  return list.empty() ? -1 : 0;
}

TSClass_MESEditInvType* TSClass_MESEditInvTypes::FindINVType(uint8_t mesPointRegType) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->InvTypeRegType() == mesPointRegType) return Item(i);
  return nullptr;
}

TSClass_MESEditInvType* TSClass_MESEditInvTypes::FindINVType(const String& invTypeDescriptor) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->InvTypeDesc() == invTypeDescriptor) return Item(i);
  return nullptr;
}

void TSClass_MESEditInvTypes::FindINVTypeDesc(uint8_t mesPointRegType, String& result) const {
  if (TSClass_MESEditInvType* entry = FindINVType(mesPointRegType)) result = entry->InvTypeDesc();
}

}  // namespace stavix
