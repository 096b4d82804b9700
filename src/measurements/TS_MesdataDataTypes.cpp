/*
 * Keeps one object's loaded values as a collection with one item per data type; lookups scan it by
 * descriptor, and a missing item is appended still unloaded.
 */
#include "measurements/TS_MesdataDataTypes.h"

#include "core/StavixTypes.h"
#include "measurements/TS_MeasurementDataType.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesdataDataTypes, TS_Stavix)

void TSClass_MesdataDataTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MesdataDataType>();
}

TSClass_MesdataDataType* TSClass_MesdataDataTypes::FindMesdataDataType(StringView datTypeDesc) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Item(i)->DataTypeDesc(), datTypeDesc)) return Item(i);
  return nullptr;
}

TSClass_MesdataDataType* TSClass_MesdataDataTypes::NeedMesdataDataType(const TSClass_MeasurementDataType& dataType,
                                                                       bool assignTableStructures) {
  // An item that is already there comes back as it is, so assignTableStructures has an effect only
  // in the call that creates the item.
  if (TSClass_MesdataDataType* item = FindMesdataDataType(dataType.Descriptor())) return item;
  auto* item =
      static_cast<TSClass_MesdataDataType*>(AddClassToCollection(TSClass_MesdataDataType::StaticClassInfo()));
  item->InitializeDataType(dataType, assignTableStructures);
  return item;
}

TSClass_MesdataDataType* TSClass_MesdataDataTypes::FindLoadedMesdataDataType(StringView datTypeDesc) const {
  TSClass_MesdataDataType* item = FindMesdataDataType(datTypeDesc);
  // An item can exist before its values are read, so finding it is not enough: an unloaded one
  // counts as not found.
  return item && item->StateLoaded ? item : nullptr;
}

void TSClass_MesdataDataTypes::UnloadMesdataDataTypes() {
  for (int i = 0; i < Count(); ++i) Item(i)->UnLoadMesdataDataType();
}

}  // namespace stavix
