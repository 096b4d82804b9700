// The input-validation settings of one field: validation type, numeric
// ranges and precisions, maximum length, read-only and lookup behaviour,
// and the dictionary long texts offered for the field.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

enum class TVAL_VType : uint8_t {
  VNoV,
  VPxPV,
  VRangeV,
  VStrLV,
  VRealV,
  VDictV,
  VDictComboV,
  VMemoV,
  VPxDate,
  VPxDateTime,
  VPxTime,
  VLinkV,
  VUserBtn
};

// The dictionary long texts offered for a field: sorted (case-sensitive),
// a repeated text ignored; each may carry its dictionary code object (not owned).
class TDictionaryLongItems {
 public:
  struct Item {
    String Text;
    TS_Stavix* Code = nullptr;
  };
  void Add(const String& text, TS_Stavix* code = nullptr);
  void Clear() { items_.clear(); }
  int Count() const { return int(items_.size()); }
  const Item& operator[](int index) const { return items_.at(size_t(index)); }
  // The position of exactly that text, -1 when missing.
  int IndexOf(StringView text) const;
  std::vector<String> Texts() const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Item> items_;
};

class TSClass_FieldValidate : public TS_Stavix {
  STAVIX_CLASS(TSClass_FieldValidate, TS_Stavix)
 public:
  void InitProperties() override;
  void AssignRuntime(const TS_Stavix* source) override;

  // All properties back to their defaults; the long-text list emptied.
  void ResetSettings();

  TVAL_VType ValidateType() const { return TVAL_VType(GetPVByte(1)); }
  void SetValidateType(TVAL_VType t) { SetPVByte(1, uint8_t(t)); }
  int32_t ValidateRangeMin() const { return GetPVInt32(2); }
  void SetValidateRangeMin(int32_t v) { SetPVInt32(2, v); }
  int32_t ValidateRangeMax() const { return GetPVInt32(3); }
  void SetValidateRangeMax(int32_t v) { SetPVInt32(3, v); }
  uint8_t ValidateFloatMinPre() const { return GetPVByte(4); }
  void SetValidateFloatMinPre(uint8_t v) { SetPVByte(4, v); }
  uint8_t ValidateFloatMaxPre() const { return GetPVByte(5); }
  void SetValidateFloatMaxPre(uint8_t v) { SetPVByte(5, v); }
  uint8_t ValidateFloatMinDec() const { return GetPVByte(6); }
  void SetValidateFloatMinDec(uint8_t v) { SetPVByte(6, v); }
  uint8_t ValidateFloatMaxDec() const { return GetPVByte(7); }
  void SetValidateFloatMaxDec(uint8_t v) { SetPVByte(7, v); }
  bool ValidateFloatSigned() const { return GetPVBoolean(8); }
  void SetValidateFloatSigned(bool v) { SetPVBoolean(8, v); }
  bool ValidateFloatExponent() const { return GetPVBoolean(9); }
  void SetValidateFloatExponent(bool v) { SetPVBoolean(9, v); }
  int32_t ValidateMaxLength() const { return GetPVInt32(10); }
  void SetValidateMaxLength(int32_t v) { SetPVInt32(10, v); }
  bool ValidateFieldIsReadOnly() const { return GetPVBoolean(11); }
  void SetValidateFieldIsReadOnly(bool v) { SetPVBoolean(11, v); }
  bool ValidateAllowLookupEdit() const { return GetPVBoolean(12); }
  void SetValidateAllowLookupEdit(bool v) { SetPVBoolean(12, v); }
  bool ValidateJoinedMemoInput() const { return GetPVBoolean(13); }
  void SetValidateJoinedMemoInput(bool v) { SetPVBoolean(13, v); }
  String ValidatePicture() const { return GetPVString(14); }
  void SetValidatePicture(const String& v) { SetPVString(14, v); }
  bool ValidateImmediateChangeEvent() const { return GetPVBoolean(15); }
  void SetValidateImmediateChangeEvent(bool v) { SetPVBoolean(15, v); }
  bool ValidateDictionaryMissing() const { return GetPVBoolean(16); }
  void SetValidateDictionaryMissing(bool v) { SetPVBoolean(16, v); }
  bool DisableMouseWheel() const { return GetPVBoolean(17); }
  void SetDisableMouseWheel(bool v) { SetPVBoolean(17, v); }
  uint8_t InputCharCase() const { return GetPVByte(18); }
  void SetInputCharCase(uint8_t v) { SetPVByte(18, v); }

  // The validation is one of the date, date-time and time kinds.
  bool IsCxDateValidation() const;
  // The input picture up to its first ";" (the edit mask).
  String ValidateMask() const;
  // Replaces the long texts by the given texts with their code objects.
  void SetDictionaryLongItems(const std::vector<std::pair<String, TS_Stavix*>>& items);
  // The code of a long text in the list (the text itself when it carries no code).
  String GetDictionaryCodeString(const String& longString) const;
  // The long text of a code (case ignored); the code itself when none carries it.
  String GetDictionaryLongString(const String& codeString) const;

  // The dictionary long texts offered for the field (not stored).
  TDictionaryLongItems DictionaryLongItems;
};

}  // namespace stavix
