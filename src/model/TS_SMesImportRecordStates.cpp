// The update states of an import record's fields, the hints and colours of
// an import preview and the text that says why a record is not imported.
#include "core/StavixMessages.h"
#include "model/TS_SMesImportRecordInfo.h"

namespace stavix {

namespace {

using TValid = TSMesImportValueValidState;
using TUpdate = TSMesImportValueUpdateState;

// The system's grey-text colour on the fixed reference palette (0x00BBGGRR).
constexpr uint32_t kImportGrayTextColor = 0x808080;
constexpr uint32_t kImportWhite = 0xFFFFFF;
constexpr uint32_t kImportBlack = 0x000000;
// Colours are 0x00BBGGRR, so the last byte is red: 0x9597D9 is red D9, green 97, blue 95, a paler
// red than kImportInvalid with red C0, green 50, blue 4D.
constexpr uint32_t kImportInvalidEmpty = 0x9597D9;
constexpr uint32_t kImportInvalid = 0x4D50C0;

// States without a colour of their own return current, so the caller's background survives. Update
// and NoUpdate share one colour; only the hint text tells them apart.
uint32_t ImportUpdateStateBackground(TUpdate state, uint32_t current) {
  switch (state) {
    case TUpdate::smius_New: return 0x6BC2A6;
    case TUpdate::smius_Keep: return 0xBCE4D7;
    case TUpdate::smius_Update:
    case TUpdate::smius_NoUpdate: return 0xC7A1B2;
    case TUpdate::smius_Calculate: return 0xD7B395;
    default: return current;
  }
}

}  // namespace

String TSClass_SMesImportRecordValueInfo::GetCellHint() const {
  // Invalidity outranks the update state: an invalid field shows its own message even when an old
  // value is stored.
  if (ValidState() != TValid::smivs_IsValid) return ValidMessage();
  switch (UpdateState()) {
    case TUpdate::smius_Update: return GetMessageFmt(8909, {OldValue()});
    case TUpdate::smius_NoUpdate: return GetMessageFmt(8915, {OldValue(), GetMessage(8900)});
    case TUpdate::smius_Calculate: return GetMessage(7057);
    default: return String();
  }
}

// An existing information keeps its validity, message and old value. The caller can set OldValue
// through the returned pointer, which the hints for Update and NoUpdate then show. The index is
// stored in 16 bits, so it must lie between 0 and 65535.
TSClass_SMesImportRecordValueInfo* TSClass_SMesImportRecordValueInfos::AddUpdateInfo(int fieldIndex,
                                                                                     TUpdate updateState) {
  TSClass_SMesImportRecordValueInfo* info = FindValueInfo(fieldIndex);
  if (!info) {
    info = static_cast<TSClass_SMesImportRecordValueInfo*>(
        AddClassToCollection(TSClass_SMesImportRecordValueInfo::StaticClassInfo()));
    info->SetFieldIndex(uint16_t(fieldIndex));
  }
  info->SetUpdateState(updateState);
  return info;
}

bool TSClass_SMesImportRecordValueInfos::HasValidState(TValid validState) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->ValidState() == validState) return true;
  return false;
}

// Looks at stored informations only. A linked field without one is reported as smius_New by
// GetFieldStates, yet does not make HasUpdateState(smius_New) true.
bool TSClass_SMesImportRecordValueInfos::HasUpdateState(TUpdate updateState) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->UpdateState() == updateState) return true;
  return false;
}

void TSClass_SMesImportRecordValueInfos::GetFieldStates(int fieldIndex, bool fieldHasLink, TValid& validState,
                                                        TUpdate& updateState) const {
  // A stored information decides both states; fieldHasLink counts only when there is none.
  if (const TSClass_SMesImportRecordValueInfo* info = FindValueInfo(fieldIndex)) {
    validState = info->ValidState();
    updateState = info->UpdateState();
    return;
  }
  validState = TValid::smivs_IsValid;
  updateState = fieldHasLink ? TUpdate::smius_New : TUpdate::smius_WithoutParameter;
}

String TSClass_SMesImportRecordInfo::GetRecordStateText(bool updateRecordsOption) const {
  using S = TSMesImportRecordState;
  switch (RecordState()) {
    case S::smirs_NewImport:
    case S::smirs_UpdateImport: return String();
    case S::smirs_WithoutMesParamLink: return GetMessage(8939);
    case S::smirs_WithoutMesPointLink: return GetMessage(8904);
    case S::smirs_WithoutData: return GetMessage(8940);
    case S::smirs_UpdateIgnore: return GetMessage(8905) + u"\r\n" + GetMessageFmt(8906, {GetMessage(8902)});
    case S::smirs_NewIgnore: {
      // With the update option on, a line is put in front of the hint; otherwise the hint stands
      // alone.
      String text = updateRecordsOption ? GetMessage(8907) + u"\r\n" : String();
      return text + GetMessageFmt(8908, {GetMessage(8898)});
    }
    case S::smirs_NotPlausible: return PlausiMessage();
    case S::smirs_WithoutSampleData: return GetMessage(6127);
    case S::smirs_ErrorInSampleData: return GetMessage(8982);
    case S::smirs_ExistingSampleData: return GetMessage(8981);
  }
  // Reached only when the stored byte matches none of the states above.
  return String();
}

void TSClass_SMesImportRecordInfo::GetCellDrawInfo(int fieldIndex, bool fieldHasLink, uint32_t& backGroundColor,
                                                   uint32_t& textColor) const {
  backGroundColor = kImportWhite;
  textColor = kImportGrayTextColor;
  TValid valid;
  TUpdate update;
  ValueInfos()->GetFieldStates(fieldIndex, fieldHasLink, valid, update);
  // This test must precede the validity test, since a field without parameter keeps its grey text
  // and turns red only for smivs_IsInValidEmpty. With smivs_IsInValid it stays white.
  if (update == TUpdate::smius_WithoutParameter) {
    if (valid == TValid::smivs_IsInValidEmpty) backGroundColor = kImportInvalidEmpty;
    return;
  }
  if (valid != TValid::smivs_IsValid) {
    backGroundColor = valid == TValid::smivs_IsInValidEmpty ? kImportInvalidEmpty : kImportInvalid;
    textColor = kImportWhite;
    return;
  }
  // Only valid fields with a parameter get here. A linked field without information, for example,
  // comes back as valid and new, and is drawn black on 0x6BC2A6.
  textColor = kImportBlack;
  backGroundColor = ImportUpdateStateBackground(update, backGroundColor);
}

}  // namespace stavix
