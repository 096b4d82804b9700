// The identity and kind of one table: descriptor, display names, table
// flags, table kind, definition language and investigation type.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_LocalizeStrings;

enum class TMesPointRegType : uint8_t { mprt_Unknown, mprt_LocReg, mprt_FilReg, mprt_PrbReg };

// State sits in numbered properties: 1, 2 and 6 are texts, 3 is a 32-bit option word, 4 and 5 are
// 16-bit numbers and 7 holds the localized strings. The index in an accessor must match the type
// that InitProperties gives it.
class TSClass_TableDescription : public TS_Stavix {
  STAVIX_CLASS(TSClass_TableDescription, TS_Stavix)
 public:
  void InitProperties() override;
  // Resets the one field that lives outside the numbered properties; AssignRuntime copies it.
  void InitRuntimeFields() override { FAllwaysShowContentDecimals = false; }
  void AssignRuntime(const TS_Stavix* source) override;
  int32_t GetLanguageID() const override { return Tab_LanguageID(); }

  String Tab_Desc() const { return GetPVString(1); }
  void SetTab_Desc(const String& v) { SetPVString(1, v); }
  String DisplayNameCLDefault() const { return GetPVString(2); }
  void SetDisplayNameCLDefault(const String& v) { SetPVString(2, v); }
  uint32_t Tab_Opt() const { return GetPVWord32(3); }
  void SetTab_Opt(uint32_t v) { SetPVWord32(3, v); }
  uint16_t Tab_Type() const { return GetPVWord16(4); }
  void SetTab_Type(uint16_t v) { SetPVWord16(4, v); }
  uint16_t Tab_LanguageID() const { return GetPVWord16(5); }
  void SetTab_LanguageID(uint16_t v) { SetPVWord16(5, v); }
  String Tab_InvestigationType() const { return GetPVString(6); }
  void SetTab_InvestigationType(const String& v) { SetPVString(6, v); }
  TSClass_LocalizeStrings* DisplayName_LocalizeStrings() const;

  bool FAllwaysShowContentDecimals = false;

  // Addresses one bit of property 3, the word that Tab_Opt hands out whole, so SetTab_Opt replaces
  // all these flags at once.
  bool Flag(int bit) const { return GetItemOption(3, bit); }
  void SetFlag(int bit, bool on) { SetItemOption(3, bit, on); }
  bool IsMainTab() const { return Flag(0); }
  bool IsSEP1Compatible() const { return Flag(1); }
  bool IsNullBased() const { return Flag(2); }
  bool CanPrintDIN4022() const { return Flag(3); }
  // The stored bit forbids, so the result is inverted: a clear bit 4 allows editing.
  bool AllowEdit() const { return !Flag(4); }
  bool UnVisible() const { return Flag(5); }
  bool AllowDeleteRecord() const { return !Flag(6); }
  // Inverts on the way in as AllowDeleteRecord does on the way out: true clears bit 6, false sets
  // it.
  void SetAllowDeleteRecord(bool v) { SetFlag(6, !v); }
  bool AllowInsertRecord() const { return !Flag(7); }
  void SetAllowInsertRecord(bool v) { SetFlag(7, !v); }
  bool IsDepthNumb() const { return Flag(8); }
  bool HasHistory() const { return Flag(9); }
  bool IsClassData() const { return Flag(10); }
  bool IsCalculated() const { return Flag(11); }
  bool IsNegAllowed() const { return Flag(12); }

  bool IsEGISClassData() const { return Tab_Type() == 34; }
  bool IsObjectGroundDescription() const { return Tab_Type() == 2 && IsClassData(); }
  // Type 34 counts here even with bit 10 clear, whereas IsClassData looks at the bit alone.
  bool HasClassData() const { return IsClassData() || Tab_Type() == 34; }
  bool CanHaveUnits() const;
  TMesPointRegType GetInvTypeRegType() const;
  String GetInvTypeDesc() const;
  void CorrectInvType();
  // A default name "Soil" with descriptor "S1" gives "Soil [S1]".
  String DisplayNameDesc() const { return DisplayNameCLDefault() + u" [" + Tab_Desc() + u"]"; }
  String DisplayNameUILocalized() const;
  String DisplayNameIPLocalized() const;
};

}  // namespace stavix
