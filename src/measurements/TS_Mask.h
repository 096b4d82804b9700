// Input masks: designed data-entry forms for the records of one table or
// object type, stored one per file "<descriptor>.SBM" in the system library
// folder. A mask holds pages of positioned items (labels, edit fields bound to
// table fields, frames, buttons, radio buttons); its edit items turn into the
// validation settings of their fields.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "core/TS_String.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldValidate.h"
#include "measurements/TS_InputMaskRegistrationItem.h"

namespace stavix {

class TSClass_TableStructure;
class TSClass_IDList;
class TTS_ValidInfo;

enum class TMaskItem_Edit_CharCase : uint8_t { miechc_Normal, miechc_Lowercase, miechc_Uppercase };

// The process-wide edit-dimension setting (read once at start-up; 1 scales
// the masks of the scalable kinds by 1.25).
int32_t MaskEditDimension();
void SetMaskEditDimension(int32_t value);
// Reads the setting from the registry ("ChildWindows\LOCEDIT", "EditOptions",
// "EditDimension", default 0).
void ReadMaskEditDimension();

// Multiplies and rounds to the nearest integer, halves to even.
int32_t MaskScaleRound(double value);

class TSClass_MaskItem_Position : public TS_Stavix {
  STAVIX_CLASS(TSClass_MaskItem_Position, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 24; }
  // Cannot be copied or pasted.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }

  int16_t Left() const { return GetPVInt16(1); }
  int16_t Top() const { return GetPVInt16(2); }
  int16_t Width() const { return GetPVInt16(3); }
  int16_t Height() const { return GetPVInt16(4); }
  void SetBounds(int16_t aLeft, int16_t aTop, int16_t aWidth, int16_t aHeight);
  // Left, top, width and height (the members hold the sizes, not the corners).
  TRect UnscaledBounds() const;
  TRect Bounds(bool scaled) const;
  static void CheckScaleBounds(TRect& r, bool scaled);
  // Left, top, right and bottom, unscaled.
  TRect BoundsRect() const;
};

class TSClass_MaskItem_Basic : public TS_Stavix {
  STAVIX_CLASS(TSClass_MaskItem_Basic, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_MaskItem_Position* Position() const { return GetChild<TSClass_MaskItem_Position>(1); }
  // Takes the content of a pasted item but keeps its own place.
  void PasteKeepingPosition(const TS_Stavix& source);
  // Pasting a whole item (tclpo_PasteClass) keeps the place; other insert
  // options do nothing here.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;
};

class TSClass_MaskItem_EditValidRange : public TS_Stavix {
  STAVIX_CLASS(TSClass_MaskItem_EditValidRange, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 58; }
  int32_t Min() const { return GetPVInt32(1); }
  void SetMin(int32_t v) { SetPVInt32(1, v); }
  int32_t Max() const { return GetPVInt32(2); }
  void SetMax(int32_t v) { SetPVInt32(2, v); }
  // False (message 7326) when the maximum is below the minimum.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

class TSClass_MaskItem_EditValidFloat : public TS_Stavix {
  STAVIX_CLASS(TSClass_MaskItem_EditValidFloat, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 58; }
  uint8_t MinPreDecimals() const { return GetPVByte(1); }
  void SetMinPreDecimals(uint8_t v) { SetPVByte(1, v); }
  uint8_t MaxPreDecimals() const { return GetPVByte(2); }
  void SetMaxPreDecimals(uint8_t v) { SetPVByte(2, v); }
  uint8_t MinDecimals() const { return GetPVByte(3); }
  void SetMinDecimals(uint8_t v) { SetPVByte(3, v); }
  uint8_t MaxDecimals() const { return GetPVByte(4); }
  void SetMaxDecimals(uint8_t v) { SetPVByte(4, v); }
  bool Signed() const { return GetPVBoolean(5); }
  void SetSigned(bool v) { SetPVBoolean(5, v); }
  // False (message 7326) when a maximum digit count is below its minimum.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

class TSClass_MaskItem_EditValidFormat : public TS_Stavix {
  STAVIX_CLASS(TSClass_MaskItem_EditValidFormat, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  String Format() const { return GetPVString(1); }
  void SetFormat(const String& v) { SetPVString(1, v); }
};

class TSClass_MaskItem_EditValidLookup : public TS_Stavix {
  STAVIX_CLASS(TSClass_MaskItem_EditValidLookup, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 64; }
  TSClass_StringList* Strings() const { return GetChild<TSClass_StringList>(1); }
};

class TSClass_MaskItem_EditValidDictionary : public TS_Stavix {
  STAVIX_CLASS(TSClass_MaskItem_EditValidDictionary, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 169; }
  TVAL_InpFldType DictionaryInputType() const { return TVAL_InpFldType(GetPVByte(1)); }
  void SetDictionaryInputType(TVAL_InpFldType v) { SetPVByte(1, uint8_t(v)); }
};

class TSClass_MaskItem_Edit : public TSClass_MaskItem_Basic {
  STAVIX_CLASS(TSClass_MaskItem_Edit, TSClass_MaskItem_Basic)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 38; }
  uint16_t GetClassChangeMsg() const override { return 201; }

  String FieldName() const { return GetPVString(2); }
  void SetFieldName(const String& v) { SetPVString(2, v); }
  bool Required() const { return GetPVBoolean(3); }
  void SetRequired(bool v) { SetPVBoolean(3, v); }
  bool Enabled() const { return GetPVBoolean(4); }
  void SetEnabled(bool v) { SetPVBoolean(4, v); }
  bool Multiline() const { return GetPVBoolean(5); }
  void SetMultiline(bool v) { SetPVBoolean(5, v); }
  bool JoinFields() const { return GetPVBoolean(6); }
  void SetJoinFields(bool v) { SetPVBoolean(6, v); }
  TMaskItem_Edit_CharCase CharCase() const { return TMaskItem_Edit_CharCase(GetPVByte(7)); }
  void SetCharCase(TMaskItem_Edit_CharCase v) { SetPVByte(7, uint8_t(v)); }
  TVAL_VType ValidationType() const { return TVAL_VType(GetPVByte(8)); }
  void SetValidationType(TVAL_VType v) { SetPVByte(8, uint8_t(v)); }
  TSClass_MaskItem_EditValidRange* EditValidRange() const { return GetChild<TSClass_MaskItem_EditValidRange>(9); }
  TSClass_MaskItem_EditValidFloat* EditValidFloat() const { return GetChild<TSClass_MaskItem_EditValidFloat>(10); }
  TSClass_MaskItem_EditValidFormat* EditValidFormat() const { return GetChild<TSClass_MaskItem_EditValidFormat>(11); }
  TSClass_MaskItem_EditValidLookup* EditValidLookup() const { return GetChild<TSClass_MaskItem_EditValidLookup>(12); }
  TSClass_MaskItem_EditValidDictionary* EditValidDictionary() const {
    return GetChild<TSClass_MaskItem_EditValidDictionary>(13);
  }
  TSClass_LocalizeStrings* ShortHelpLocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(14); }
  TSClass_LocalizeStrings* LongHelpLocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(15); }

  // The validation child that ValidationType selects and that a tree view
  // shows (none for the other types; the format child is left out for a
  // bound date or time-stamp field).
  TS_Stavix* SelectedValidationChild() const;
  // The children a tree view shows, in order: the selected validation child,
  // then the position, the short help and the long help.
  std::vector<TS_Stavix*> TreeViewChildren() const;
  void TreeViewUI_CreateChildNodes() override;
  // Writes the item's validation settings into its bound field's settings.
  void PrepareValidationOptions(TUnitType inputUnitSystem);

  // Run-time: the bound field definition (not owned), the user-interface
  // control (not owned), the dictionary's load error, the SEP flag and the
  // tab order.
  TSClass_FieldDef* EditFieldDef = nullptr;
  void* EditComponent = nullptr;
  String DictionaryError;
  bool SEPDictionary = false;
  int32_t MaskEditTabOrder = 0;
};

class TSClass_MaskItem_Label : public TSClass_MaskItem_Basic {
  STAVIX_CLASS(TSClass_MaskItem_Label, TSClass_MaskItem_Basic)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return IsMacro() ? 50 : 21; }
  uint16_t GetClassChangeMsg() const override { return 201; }

  TSClass_LocalizeStrings* LabelLocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(2); }
  // The font (the graphics area's font class, a generic object where that
  // area is not linked); its font name is "Tahoma" when it is created.
  TS_Stavix* Font() const { return GetChild(3); }
  String FontName() const;
  uint8_t Border() const { return GetPVByte(4); }
  void SetBorder(uint8_t v) { SetPVByte(4, v); }
  bool IsMacro() const { return GetPVBoolean(5); }
  void SetIsMacro(bool v) { SetPVBoolean(5, v); }

  void* LabelComponent = nullptr;
  bool IsGroundDescriptionHeader = false;
};

class TSClass_MaskItem_Bevel : public TSClass_MaskItem_Basic {
  STAVIX_CLASS(TSClass_MaskItem_Bevel, TSClass_MaskItem_Basic)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 204; }
  // Cannot be copied or pasted.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }
};

class TSClass_MaskItem_Button : public TSClass_MaskItem_Basic {
  STAVIX_CLASS(TSClass_MaskItem_Button, TSClass_MaskItem_Basic)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 15; }
  uint16_t GetClassChangeMsg() const override { return 201; }
  TSClass_LocalizeStrings* LabelLocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(2); }
  uint8_t ButtonID() const { return GetPVByte(3); }
  void SetButtonID(uint8_t v) { SetPVByte(3, v); }
};

class TSClass_MaskItem_Radio : public TSClass_MaskItem_Basic {
  STAVIX_CLASS(TSClass_MaskItem_Radio, TSClass_MaskItem_Basic)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint16_t GetClassChangeMsg() const override { return 201; }
  TSClass_LocalizeStrings* LabelLocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(2); }
  uint8_t RadioID() const { return GetPVByte(3); }
  void SetRadioID(uint8_t v) { SetPVByte(3, v); }
  bool Checked() const { return GetPVBoolean(4); }
  void SetChecked(bool v) { SetPVBoolean(4, v); }

  void* RadioComponent = nullptr;
};

// The items of one page, of any item class, in one ordered list.
class TSClass_MaskItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_MaskItems, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TS_Stavix* Item(int i) const { return static_cast<TS_Stavix*>(ObjectAt(i)); }
};

class TSClass_MaskPage;

// Enumerates the edit items of a page that are bound to a field.
class TMaskItem_Edit_Enumerator {
 public:
  explicit TMaskItem_Edit_Enumerator(const TSClass_MaskPage* page) : FMaskPage(page) {}
  bool MoveNext();
  TSClass_MaskItem_Edit* Current() const;

  const TSClass_MaskPage* FMaskPage;
  int FIndex = -1;
};

class TSClass_MaskPage : public TS_Stavix {
  STAVIX_CLASS(TSClass_MaskPage, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 107; }

  TSClass_LocalizeStrings* CaptionLocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(1); }
  // Cannot be copied or pasted.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }
  TSClass_MaskItems* MaskItems() const { return GetChild<TSClass_MaskItems>(2); }

  // Binds the edit items to the fields of the structure (see the mask's
  // class comment: bind a per-use copy, never a mask shared by requests).
  void CreateEditInfo(const TSClass_TableStructure& currentStructure);
  bool HasEditField(StringView fieldName) const;
  int EditFieldCount() const;
  TMaskItem_Edit_Enumerator GetEnumerator() const { return TMaskItem_Edit_Enumerator(this); }

  bool MaskPageAvail = false;
};

class TSClass_MaskPages : public TS_Stavix {
  STAVIX_CLASS(TSClass_MaskPages, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_MaskPage* Page(int i) const { return static_cast<TSClass_MaskPage*>(ObjectAt(i)); }
};

// One mask, the root object of a mask file. A mask loaded by the input-mask
// registration is shared by every request: binding it to a structure
// (CreateEditInfo, PrepareGeneralDataGrid, PrepareMaskEditFieldDefInfo)
// changes it, so those run on a per-use copy (CreateUseCopy).
class TSClass_Mask : public TS_Stavix {
  STAVIX_CLASS(TSClass_Mask, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override { return Name(); }
  int32_t GetClassImageIndex() const override { return 107; }
  int32_t GetLanguageID() const override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;
  // Cannot be copied or pasted.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  TSClass_LocalizeStrings* CaptionLocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(3); }
  int16_t Width() const { return GetPVInt16(4); }
  void SetWidth(int16_t v) { SetPVInt16(4, v); }
  int16_t Height() const { return GetPVInt16(5); }
  void SetHeight(int16_t v) { SetPVInt16(5, v); }
  TSClass_MaskPages* MaskPages() const { return GetChild<TSClass_MaskPages>(6); }
  String MaskCategories() const { return GetPVString(7); }
  void SetMaskCategories(const String& v) { SetPVString(7, v); }

  bool CanScale() const;
  bool ShouldScale() const;
  int32_t DisplayWidth() const;
  int32_t DisplayHeight() const;
  int32_t MaskFontSize() const;

  TSClass_MaskItem_Radio* FindItem_Radio(int32_t radioID) const;
  TSClass_MaskItem_Edit* FindItem_Edit(StringView fieldName) const;
  void PrepareGeneralDataGrid(const TSClass_TableStructure& structure, TUnitType unitType,
                              TSClass_IDList& fldIndexes);
  void PrepareMaskEditFieldDefInfo(const String& linkDescriptor);
  bool HasInputCategory(StringView inputCategory) const;
  // A root copy with the run-time kind, for one binding.
  StavixPtr<TSClass_Mask> CreateUseCopy() const;

  TStavixMaskType MaskType = TStavixMaskType::smaskt_GeneralData;
};

// What the masks ask of the areas that serve them.
struct TMaskServices {
  // Whether the dictionary registration can use a dictionary, its load
  // error and whether it is a SEP 3 dictionary. Unset: every dictionary can
  // be used, no error, no SEP dictionary. RegisterInputMaskServices sets
  // them to ask the system library's dictionary registration.
  std::function<bool(const String& descriptor)> CanUseDictionary;
  std::function<String(const String& descriptor)> DatabaseLoadError;
  std::function<bool(const String& descriptor)> IsSEP3Dictionary;
  // Reads a mask stream of the older object format (its header already
  // checked, the stream at its start) into the mask, the texts in the given
  // mode; registered by the legacy area. Unset: such a mask raises 1633.
  std::function<void(TStream& s, TSClass_Mask& mask, uint8_t textMode)> ConvertLegacyMask;
};
TMaskServices& MaskServices();

}  // namespace stavix
