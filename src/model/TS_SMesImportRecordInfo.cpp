/*
 * Holds the result of checking one imported record: a state for the record and a list of entries
 * by field index with validity, message and update state. InitProperties sets up the numbered
 * slots and start states, then AddValidInfo finds or creates the entry of a field and writes the
 * check result into it. TSClass_Record carries this object as class data and reads the entries to
 * empty invalid fields.
 */
#include "model/TS_SMesImportRecordInfo.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SMesImportRecordValueInfo, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SMesImportRecordValueInfos, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SMesImportRecordInfo, TS_Stavix)

void TSClass_SMesImportRecordValueInfo::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyString>(3);
  // The start state is set only when InitProperty returns true; an unconditional call would
  // overwrite the state on each run.
  if (InitProperty<TS_PropertyByte>(4)) SetUpdateState(TSMesImportValueUpdateState::smius_New);
  InitProperty<TS_PropertyString>(5);
}

void TSClass_SMesImportRecordValueInfos::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SMesImportRecordValueInfo>();
}

void TSClass_SMesImportRecordValueInfos::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SMesImportRecordValueInfo::StaticClassInfo();
}

// A linear search by field index; null when the field has no entry yet.
TSClass_SMesImportRecordValueInfo* TSClass_SMesImportRecordValueInfos::FindValueInfo(int fieldIndex) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->FieldIndex() == fieldIndex) return Item(i);
  return nullptr;
}

TSClass_SMesImportRecordValueInfo* TSClass_SMesImportRecordValueInfos::AddValidInfo(
    int fieldIndex, TSMesImportValueValidState validState, const String& validMessage) {
  TSClass_SMesImportRecordValueInfo* info = FindValueInfo(fieldIndex);
  if (!info) {
    info = static_cast<TSClass_SMesImportRecordValueInfo*>(
        AddClassToCollection(TSClass_SMesImportRecordValueInfo::StaticClassInfo()));
    // Set only on creation, because later calls find the entry by this index.
    info->SetFieldIndex(uint16_t(fieldIndex));
  }
  // An entry found again is overwritten, so the last check of a field wins and its earlier message
  // is lost.
  info->SetValidState(validState);
  info->SetValidMessage(validMessage);
  return info;
}

void TSClass_SMesImportRecordInfo::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetRecordState(TSMesImportRecordState::smirs_WithoutMesPointLink);
  InitStavixClass<TSClass_SMesImportRecordValueInfos>(2);
  InitProperty<TS_PropertyString>(3);
}

}  // namespace stavix
