// What a measurement import keeps with each of its records: the import
// state of the record, the message of a failed plausibility test and one
// value information per field the import touched (validity, update state,
// message, the other value).
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

enum class TSMesImportRecordState : uint8_t {
  smirs_WithoutMesParamLink,
  smirs_WithoutMesPointLink,
  smirs_WithoutData,
  smirs_UpdateIgnore,
  smirs_NewIgnore,
  smirs_NotPlausible,
  smirs_NewImport,
  smirs_UpdateImport,
  smirs_WithoutSampleData,
  smirs_ErrorInSampleData,
  smirs_ExistingSampleData
};
enum class TSMesImportValueValidState : uint8_t { smivs_IsValid, smivs_IsInValid, smivs_IsInValidEmpty };
enum class TSMesImportValueUpdateState : uint8_t {
  smius_WithoutParameter,
  smius_New,
  smius_Keep,
  smius_Update,
  smius_NoUpdate,
  smius_Calculate
};

class TSClass_SMesImportRecordValueInfo : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImportRecordValueInfo, TS_Stavix)
 public:
  void InitProperties() override;
  uint16_t FieldIndex() const { return GetPVWord16(1); }
  void SetFieldIndex(uint16_t v) { SetPVWord16(1, v); }
  TSMesImportValueValidState ValidState() const { return TSMesImportValueValidState(GetPVByte(2)); }
  void SetValidState(TSMesImportValueValidState s) { SetPVByte(2, uint8_t(s)); }
  String ValidMessage() const { return GetPVString(3); }
  void SetValidMessage(const String& v) { SetPVString(3, v); }
  TSMesImportValueUpdateState UpdateState() const { return TSMesImportValueUpdateState(GetPVByte(4)); }
  void SetUpdateState(TSMesImportValueUpdateState s) { SetPVByte(4, uint8_t(s)); }
  String OldValue() const { return GetPVString(5); }
  void SetOldValue(const String& v) { SetPVString(5, v); }
  // --- states and hints of an import preview (TS_SMesImportRecordStates.cpp) ---
  // The invalid value's message, or what the update state does to the field; empty otherwise.
  String GetCellHint() const;
};

// At most one information per field position.
class TSClass_SMesImportRecordValueInfos : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImportRecordValueInfos, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_SMesImportRecordValueInfo* Item(int i) const { return static_cast<TSClass_SMesImportRecordValueInfo*>(At(i)); }
  TSClass_SMesImportRecordValueInfo* FindValueInfo(int fieldIndex) const;
  // The field's information (created when missing) with validity and message set.
  TSClass_SMesImportRecordValueInfo* AddValidInfo(int fieldIndex, TSMesImportValueValidState validState,
                                                  const String& validMessage);
  // --- states and hints of an import preview (TS_SMesImportRecordStates.cpp) ---
  // The field's information (created when missing) with the update state set.
  TSClass_SMesImportRecordValueInfo* AddUpdateInfo(int fieldIndex, TSMesImportValueUpdateState updateState);
  bool HasValidState(TSMesImportValueValidState validState) const;
  bool HasUpdateState(TSMesImportValueUpdateState updateState) const;
  // The field's states; without information valid, and new for a linked
  // field, without parameter otherwise.
  void GetFieldStates(int fieldIndex, bool fieldHasLink, TSMesImportValueValidState& validState,
                      TSMesImportValueUpdateState& updateState) const;
};

class TSClass_SMesImportRecordInfo : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImportRecordInfo, TS_Stavix)
 public:
  void InitProperties() override;
  TSMesImportRecordState RecordState() const { return TSMesImportRecordState(GetPVByte(1)); }
  void SetRecordState(TSMesImportRecordState s) { SetPVByte(1, uint8_t(s)); }
  TSClass_SMesImportRecordValueInfos* ValueInfos() const { return GetChild<TSClass_SMesImportRecordValueInfos>(2); }
  String PlausiMessage() const { return GetPVString(3); }
  void SetPlausiMessage(const String& v) { SetPVString(3, v); }
  // The states of a record that is to be imported.
  bool StateImport() const {
    return RecordState() == TSMesImportRecordState::smirs_NewImport ||
           RecordState() == TSMesImportRecordState::smirs_UpdateImport;
  }
  // --- states and hints of an import preview (TS_SMesImportRecordStates.cpp) ---
  // Why the record is not imported; empty for a record to import.
  String GetRecordStateText(bool updateRecordsOption) const;
  // Background and text colour (0x00BBGGRR) of a field cell; the defaults
  // are white and the grey-text colour.
  void GetCellDrawInfo(int fieldIndex, bool fieldHasLink, uint32_t& backGroundColor, uint32_t& textColor) const;
};

}  // namespace stavix
