#include "model/TS_FieldValidate.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FieldValidate, TS_Stavix)

void TSClass_FieldValidate::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyInt32>(3);
  for (uint8_t i = 4; i <= 9; ++i) InitProperty<TS_PropertyByte>(i);
  InitProperty<TS_PropertyInt32>(10);
  for (uint8_t i = 11; i <= 13; ++i) InitProperty<TS_PropertyByte>(i);
  InitProperty<TS_PropertyString>(14);
  for (uint8_t i = 15; i <= 18; ++i) InitProperty<TS_PropertyByte>(i);
}

void TSClass_FieldValidate::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (auto* s = dynamic_cast<const TSClass_FieldValidate*>(source)) DictionaryLongItems = s->DictionaryLongItems;
}

void TSClass_FieldValidate::ResetSettings() {
  ResetProperties();
  DictionaryLongItems.clear();
}

}  // namespace stavix
