// Collections of persistent objects presented as table rows and taken back.
#include <stdexcept>

#include "core/Ext_Str.h"
#include "core/TS_Property.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

namespace {

[[noreturn]] void PropertyTypeUndefined() { throw std::runtime_error("TS_Table: PropertyType undefined"); }

// Texts pass unchanged, while reals and date-times are written as plain numbers with a dot, the
// form FieldToProperty reads back with GetValueReal. Integers go through 64 bits, so an unsigned
// 32-bit value such as 3000000000 keeps its sign and size.
String PropertyToField(const TS_Property& p) {
  const Variant v = p.GetVariantValue();
  switch (p.Tag()) {
    case kTagString:
    case kTagMemo:
      return v.AsString();
    case kTagDateTime:
    case kTagReal:
      return Ext_Str::FloatToDotStrGeneral(v.AsDouble());
    case kTagInt16:
    case kTagInt32:
    case kTagByte:
    case kTagWord16:
    case kTagWord32:
      return IntToStr(v.AsInt64());
    default:
      PropertyTypeUndefined();
  }
}

// The property p only tells the kind; the value is stored in the item under ident.
void FieldToProperty(TS_Stavix& item, uint8_t ident, const TS_Property& p, const TSClass_Record& r, int field) {
  switch (p.Tag()) {
    case kTagString:
    case kTagMemo:
      item.SetPropertyValue(ident, Variant::FromString(r.GetValue(field)));
      break;
    case kTagDateTime:
      item.SetPVTDateTime(ident, r.GetValueReal(field));
      break;
    case kTagReal:
      item.SetPVReal(ident, r.GetValueReal(field));
      break;
    case kTagInt16:
      item.SetPVInt16(ident, int16_t(r.GetValueInt(field)));
      break;
    case kTagInt32:
      item.SetPVInt32(ident, r.GetValueInt(field));
      break;
    case kTagByte:
      item.SetPVByte(ident, uint8_t(r.GetValueInt(field)));
      break;
    case kTagWord16:
      item.SetPVWord16(ident, uint16_t(r.GetValueInt(field)));
      break;
    case kTagWord32:
      // Read as a real because GetValueInt is limited to signed 32 bits, which 3000000000 exceeds.
      item.SetPVWord32(ident, uint32_t(int64_t(r.GetValueReal(field))));
      break;
    default:
      PropertyTypeUndefined();
  }
}

}  // namespace

void TSClass_Table::CollectionClassToTable(const TS_Stavix& collection, const std::vector<uint8_t>& properties) {
  for (int i = 0; i < collection.Count(); ++i) {
    TS_Stavix* item = collection.ObjectAt(i);
    // A missing item ends the conversion, it is not passed over.
    if (!item) break;
    TSClass_Record* r = AppendRecord();
    for (size_t j = 0; j < properties.size(); ++j)
      if (const TS_Property* p = item->GetProperty(properties[j])) r->AddValue(int(j), PropertyToField(*p));
    item->CollectionItemToRecord(r);
    // The tag is a plain pointer without ownership, so the items must outlive any later
    // CollectionTableToClass.
    r->StavixTag = item;
  }
}

// The new items are built in a separate collection because the record tags may point at items of
// the very collection that is replaced.
void TSClass_Table::CollectionTableToClass(TS_Stavix* collection, const std::vector<uint8_t>& properties) const {
  if (!collection) return;
  const TS_ClassInfo* itemClass = collection->CollectionClassType();
  if (!itemClass) return;
  StavixPtr<TS_Stavix> fresh = TS_Stavix::CreateRoot(collection->ClassInfo());
  fresh->FreeAll();
  for (int i = 0; i < RecordCount(); ++i) {
    const TSClass_Record* r = GetRecord(i);
    TS_Stavix* item = fresh->AddClassToCollection(*itemClass);
    auto* tag = static_cast<TS_Stavix*>(r->StavixTag);
    // Copied before the fields are set, so properties outside the list keep the values of the
    // tagged item.
    if (tag && tag->InheritsFrom(*itemClass)) item->AssignClass(tag);
    for (size_t j = 0; j < properties.size(); ++j)
      if (const TS_Property* p = item->GetProperty(properties[j]))
        FieldToProperty(*item, properties[j], *p, *r, int(j));
    item->CollectionItemFromRecord(const_cast<TSClass_Record*>(r));
  }
  // Reached only when all records converted; an undefined property kind raises earlier and leaves
  // the collection as it was.
  collection->FreeAll();
  collection->AddCollectionClassItems(*fresh);
}

}  // namespace stavix
