/*
 * Builds data-entry masks as trees of numbered properties: a mask holds pages, a page holds items,
 * and an item holds its position and, for edit items, validation children. Use starts from
 * CreateUseCopy, since binding writes into the tree. CreateEditInfo or PrepareMaskEditFieldDefInfo
 * then points edit items at field definitions, and PrepareValidationOptions copies an item's
 * settings into its bound field. PrepareGeneralDataGrid runs binding and settings in that order
 * for a whole mask. Two pieces of state are process-wide: the edit dimension, which decides
 * scaling, and the service functions, which answer dictionary questions and convert older streams.
 */
#include "measurements/TS_Mask.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_ValidInfo.h"
#include "core/TS_ClassRegistry.h"
#include "measurements/TS_InputMaskRegistration.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructure.h"

namespace stavix {

// The second argument must agree with the base named in the class's STAVIX_CLASS declaration. The
// EditValid classes and the position derive from TS_Stavix directly because they are children of
// an item, not items placed on a page.
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_Position, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_Basic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_EditValidRange, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_EditValidFloat, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_EditValidFormat, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_EditValidLookup, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_EditValidDictionary, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_Edit, TSClass_MaskItem_Basic)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_Label, TSClass_MaskItem_Basic)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_Bevel, TSClass_MaskItem_Basic)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_Button, TSClass_MaskItem_Basic)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItem_Radio, TSClass_MaskItem_Basic)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskItems, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskPage, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MaskPages, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Mask, TS_Stavix)

namespace {
// Relaxed access is enough because the value is a lone number: no other data is published through
// it.
std::atomic<int32_t> gEditDimension{0};
// A service has no screen: its pixels per inch are the design's 96.
constexpr double kScreenFactor = 1.0;
constexpr uint16_t kMsgMaxBelowMin = 7326;

// Returns false in every case so that a check can record the failure and return it in one
// statement. The cast is needed because info keeps a non-const pointer, while the ClassIsValid
// methods that call this are const.
bool FailValid(const TS_Stavix* self, TTS_ValidInfo& info, uint16_t id) {
  info.IsValid = false;
  info.InvalidClass = const_cast<TS_Stavix*>(self);
  info.ErrorMessage = GetMessage(id);
  return false;
}

// A null field counts as no date field, so callers may pass the binding of an unbound edit item.
bool IsDateField(const TSClass_FieldDef* f) {
  if (!f) return false;
  const TStavixFieldType t = f->FieldTypeType();
  return t == TStavixFieldType::stavft_Date || t == TStavixFieldType::stavft_TimeStamp;
}
}  // namespace

int32_t MaskEditDimension() { return gEditDimension.load(std::memory_order_relaxed); }
void SetMaskEditDimension(int32_t value) { gEditDimension.store(value, std::memory_order_relaxed); }
void ReadMaskEditDimension() {
  // The default 0 leaves scaling off, because ShouldScale asks for exactly 1.
  SetMaskEditDimension(ReadRegInteger(u"ChildWindows\\LOCEDIT", u"EditOptions", u"EditDimension", 0));
}

int32_t MaskScaleRound(double value) { return int32_t(std::nearbyint(value)); }  // the default mode: halves to even

TMaskServices& MaskServices() {
  // Built on the first call, so code that registers functions during static initialisation does
  // not depend on the order in which source files are initialised.
  static TMaskServices services;
  return services;
}

// ---------------------------------------------------------------- position

void TSClass_MaskItem_Position::InitProperties() {
  inherited::InitProperties();
  // Slots 1 to 4 are left, top, width and height. The accessors read them by number, so the
  // numbers here, in SetBounds and in the header must change together.
  for (uint8_t i = 1; i <= 4; ++i) InitProperty<TS_PropertyInt16>(i);
}

String TSClass_MaskItem_Position::GetUserClassName() const { return GetMessage(1256); }

void TSClass_MaskItem_Position::SetBounds(int16_t aLeft, int16_t aTop, int16_t aWidth, int16_t aHeight) {
  SetPVInt16(1, aLeft);
  SetPVInt16(2, aTop);
  SetPVInt16(3, aWidth);
  SetPVInt16(4, aHeight);
}

TRect TSClass_MaskItem_Position::UnscaledBounds() const {
  TRect r;
  r.Left = Left();
  r.Top = Top();
  r.Right = Width();
  r.Bottom = Height();
  return r;
}

TRect TSClass_MaskItem_Position::Bounds(bool scaled) const {
  TRect r = UnscaledBounds();
  CheckScaleBounds(r, scaled);
  return r;
}

// Scales the four members one by one, so a width keeps the same scaled size wherever the item
// stands. With scaled set, Left 10 gives 12.5 and becomes 12, while Width 30 gives 37.5 and
// becomes 38, because halves go to the even number.
void TSClass_MaskItem_Position::CheckScaleBounds(TRect& r, bool scaled) {
  auto apply = [&](double f) {
    r.Left = MaskScaleRound(r.Left * f);
    r.Top = MaskScaleRound(r.Top * f);
    r.Right = MaskScaleRound(r.Right * f);
    r.Bottom = MaskScaleRound(r.Bottom * f);
  };
  if (scaled) apply(1.25);
  // A second, separate rounding pass. With the factor at 1.0 it is skipped and the result of the
  // first pass stands.
  if (kScreenFactor != 1.0) apply(kScreenFactor);
}

TRect TSClass_MaskItem_Position::BoundsRect() const {
  TRect r;
  r.Left = Left();
  r.Top = Top();
  r.Right = Left() + Width();
  r.Bottom = Top() + Height();
  return r;
}

// ---------------------------------------------------------------- items

void TSClass_MaskItem_Basic::InitProperties() {
  inherited::InitProperties();
  // The position takes slot 1 of every item class, which is why the derived items number their own
  // properties from 2.
  InitStavixClass<TSClass_MaskItem_Position>(1);
}

void TSClass_MaskItem_Basic::PasteKeepingPosition(const TS_Stavix& source) {
  // AssignClass overwrites this item's content, its position included, so the old place has to be
  // copied out beforehand into a temporary root object, which is freed on return.
  auto saved = TS_Stavix::CreateRoot<TSClass_MaskItem_Position>();
  if (Position()) saved->AssignProperties(Position());
  AssignClass(&source);
  // Position() is asked again instead of reusing an earlier pointer, because the assignment may
  // have replaced the child object.
  if (Position()) Position()->AssignProperties(saved.get());
}

void TSClass_MaskItem_Basic::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (insertOption != tclpo_PasteClass || !clipClass) return;
  // The item kinds that accept a paste are listed by hand. A bevel is not among them, and a new
  // item class ignores pastes until it is added here.
  if (Is<TSClass_MaskItem_Edit>() || Is<TSClass_MaskItem_Label>() || Is<TSClass_MaskItem_Button>() ||
      Is<TSClass_MaskItem_Radio>())
    PasteKeepingPosition(*clipClass);
}

void TSClass_MaskItem_EditValidRange::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyInt32>(2);
}
String TSClass_MaskItem_EditValidRange::GetUserClassName() const { return GetMessage(2266); }
bool TSClass_MaskItem_EditValidRange::ClassIsValid(TTS_ValidInfo& info) const {
  // Equal limits pass: 5 to 5 allows one value, 5 to 4 fails.
  if (Max() < Min()) return FailValid(this, info, kMsgMaxBelowMin);
  return true;
}

void TSClass_MaskItem_EditValidFloat::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 4; ++i) InitProperty<TS_PropertyByte>(i);
  // The sign flag is stored as a byte like the digit counts, but is read and written through the
  // boolean accessors.
  InitProperty<TS_PropertyByte>(5);
}
String TSClass_MaskItem_EditValidFloat::GetUserClassName() const { return GetMessage(5184); }
bool TSClass_MaskItem_EditValidFloat::ClassIsValid(TTS_ValidInfo& info) const {
  bool ok = true;
  // Both pairs are checked even if the first one fails. Either failure makes the result false, and
  // both report the same message and the same object.
  if (MaxPreDecimals() < MinPreDecimals()) ok = FailValid(this, info, kMsgMaxBelowMin);
  if (MaxDecimals() < MinDecimals()) ok = FailValid(this, info, kMsgMaxBelowMin);
  return ok;
}

void TSClass_MaskItem_EditValidFormat::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}
String TSClass_MaskItem_EditValidFormat::GetUserClassName() const { return GetMessage(3376); }

void TSClass_MaskItem_EditValidLookup::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_StringList>(1);
}
String TSClass_MaskItem_EditValidLookup::GetUserClassName() const { return GetMessage(4216); }

void TSClass_MaskItem_EditValidDictionary::InitProperties() {
  inherited::InitProperties();
  // The default is written only when InitProperty returns true, so the call does not overwrite a
  // value in the other case. Enabled, Border and the label's font name follow the same pattern.
  if (InitProperty<TS_PropertyByte>(1)) SetDictionaryInputType(TVAL_InpFldType::TV_NoDict);
}
String TSClass_MaskItem_EditValidDictionary::GetUserClassName() const { return GetMessage(5832); }

void TSClass_MaskItem_Edit::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetEnabled(true);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyByte>(6);
  InitProperty<TS_PropertyByte>(7);
  InitProperty<TS_PropertyByte>(8);
  // All five validation children are created whatever the validation type is. Changing the type
  // therefore keeps the settings of the others, and PrepareValidationOptions can dereference the
  // child it needs.
  InitStavixClass<TSClass_MaskItem_EditValidRange>(9);
  InitStavixClass<TSClass_MaskItem_EditValidFloat>(10);
  InitStavixClass<TSClass_MaskItem_EditValidFormat>(11);
  InitStavixClass<TSClass_MaskItem_EditValidLookup>(12);
  InitStavixClass<TSClass_MaskItem_EditValidDictionary>(13);
  InitStavixClass<TSClass_LocalizeStrings>(14);
  InitStavixClass<TSClass_LocalizeStrings>(15);
}

void TSClass_MaskItem_Edit::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  EditFieldDef = nullptr;
  EditComponent = nullptr;
  DictionaryError.clear();
  SEPDictionary = false;
  MaskEditTabOrder = 0;
}

// Copies the binding and no other run-time member. The pointer is not owned, so source and copy
// then refer to the same field definition, which must outlive both.
void TSClass_MaskItem_Edit::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (auto* s = dynamic_cast<const TSClass_MaskItem_Edit*>(source)) EditFieldDef = s->EditFieldDef;
}

String TSClass_MaskItem_Edit::GetUserClassName() const { return GetMessage(1744); }

TS_Stavix* TSClass_MaskItem_Edit::SelectedValidationChild() const {
  switch (ValidationType()) {
    // An unbound item still shows its format child, since IsDateField is false for null.
    case TVAL_VType::VPxPV: return IsDateField(EditFieldDef) ? nullptr : EditValidFormat();
    case TVAL_VType::VRangeV: return EditValidRange();
    case TVAL_VType::VStrLV: return EditValidLookup();
    case TVAL_VType::VRealV: return EditValidFloat();
    case TVAL_VType::VDictV:
    case TVAL_VType::VDictComboV: return EditValidDictionary();
    default: return nullptr;
  }
}

std::vector<TS_Stavix*> TSClass_MaskItem_Edit::TreeViewChildren() const {
  std::vector<TS_Stavix*> list;
  // The casts give the list one element type. Absent children are null here and are dropped by the
  // test in the loop.
  for (TS_Stavix* c : {SelectedValidationChild(), static_cast<TS_Stavix*>(Position()),
                       static_cast<TS_Stavix*>(ShortHelpLocalizeStrings()),
                       static_cast<TS_Stavix*>(LongHelpLocalizeStrings())})
    if (c) list.push_back(c);
  return list;
}

// Adds the nodes depth first, each child under this item's node before the child adds its own
// children. Without a connected tree view it does nothing.
void TSClass_MaskItem_Edit::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  for (TS_Stavix* c : TreeViewChildren()) {
    c->TreeViewUI_AddClass(FTreeViewHandler, FTreeNodeUI, nullptr);
    c->TreeViewUI_CreateChildNodes();
  }
}

// Works on the bound field, so CreateEditInfo or PrepareMaskEditFieldDefInfo has to come first; an
// unbound item returns at once. The unit system is recorded on the field even when a disabled item
// then leaves the rest alone.
void TSClass_MaskItem_Edit::PrepareValidationOptions(TUnitType inputUnitSystem) {
  TSClass_FieldDef* f = EditFieldDef;
  if (!f) return;
  f->CurrentInputUnitSystem = inputUnitSystem;
  // A disabled item leaves settings the field already has; a field without
  // settings gets fresh ones below.
  if (f->ValidateOptions() && !Enabled()) return;
  f->SetIsRequired(Required());
  const TVAL_VType vt = ValidationType();
  // The input type goes to the field itself, ahead of the field's own preparation below. For
  // VDictComboV this is the one type-specific step, as the switch has no case for it.
  if (vt == TVAL_VType::VDictV || vt == TVAL_VType::VDictComboV)
    f->SetDictionaryInputType(EditValidDictionary()->DictionaryInputType());
  // The field builds its settings here, and the next line dereferences them. The item's values are
  // written afterwards so that they have the last word.
  f->PrepareValidationOptions(inputUnitSystem);
  TSClass_FieldValidate& v = *f->ValidateOptions();
  switch (vt) {
    // The join flag is passed on for this type alone; with another validation type JoinFields has
    // no effect here.
    case TVAL_VType::VNoV: v.SetValidateJoinedMemoInput(JoinFields()); break;
    case TVAL_VType::VPxPV:
      // A date or time-stamp field keeps the type and picture that its own preparation gave it,
      // and the item's format is ignored.
      if (!IsDateField(f)) {
        v.SetValidateType(TVAL_VType::VPxPV);
        // The fixed ending is added here, so the stored format must not contain it: a format of
        // 000 becomes "000;1; ".
        v.SetValidatePicture(EditValidFormat()->Format() + u";1; ");
      }
      break;
    case TVAL_VType::VRangeV:
      v.SetValidateType(TVAL_VType::VRangeV);
      v.SetValidateRangeMin(EditValidRange()->Min());
      v.SetValidateRangeMax(EditValidRange()->Max());
      break;
    case TVAL_VType::VStrLV: {
      v.SetValidateType(TVAL_VType::VStrLV);
      // The lookup lines carry no object, hence the null partner of each text. Without a string
      // list an empty list is still set.
      std::vector<std::pair<String, TS_Stavix*>> items;
      if (TSClass_StringList* l = EditValidLookup()->Strings())
        for (int i = 0; i < l->LineCount(); ++i) items.emplace_back(l->GetString(i), nullptr);
      v.SetDictionaryLongItems(items);
      break;
    }
    case TVAL_VType::VRealV: {
      const TSClass_MaskItem_EditValidFloat& fl = *EditValidFloat();
      v.SetValidateType(TVAL_VType::VRealV);
      v.SetValidateFloatMinPre(fl.MinPreDecimals());
      v.SetValidateFloatMaxPre(fl.MaxPreDecimals());
      v.SetValidateFloatMinDec(fl.MinDecimals());
      v.SetValidateFloatMaxDec(fl.MaxDecimals());
      v.SetValidateFloatSigned(fl.Signed());
      // With a unit conversion the digit limits depend on the displayed unit, so the item's four
      // counts are replaced: the minimums become 0 and the maximums come from the field. The sign
      // flag set above stays.
      if (f->UnitConversion()) {
        int maxVor = 0, maxNach = 0;
        f->GetDynamicDisplayUnits(inputUnitSystem, maxVor, maxNach);
        v.SetValidateFloatMinPre(0);
        // Clamped before narrowing, as a bare cast would wrap: 300 would turn into 44 instead of
        // 255, and -1 into 255 instead of 0.
        v.SetValidateFloatMaxPre(uint8_t(std::clamp(maxVor, 0, 255)));
        v.SetValidateFloatMinDec(0);
        v.SetValidateFloatMaxDec(uint8_t(std::clamp(maxNach, 0, 255)));
      }
      break;
    }
    case TVAL_VType::VDictV:
      // CreateEditInfo fills DictionaryError when the dictionary cannot be used. An empty text
      // leaves the flag untouched.
      if (!DictionaryError.empty()) v.SetValidateDictionaryMissing(true);
      break;
    default: break;
  }
  // Applied after the switch, so the character case holds for every validation type.
  v.SetInputCharCase(uint8_t(CharCase()));
}

void TSClass_MaskItem_Label::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LocalizeStrings>(2);
  // The font class is looked up by its identifier at run time, so this code needs no font header.
  // Property 1 is tested before the name is set because the object that comes back may be a
  // generic one without it.
  if (InitStavixClass(ModelClassOfId(GetStavixClassGUID(u"TSClass_Font")), 3))
    if (TS_Stavix* f = Font(); f && f->GetProperty(1)) f->SetPVString(1, u"Tahoma");
  if (InitProperty<TS_PropertyByte>(4)) SetBorder(1);
  InitProperty<TS_PropertyByte>(5);
}
void TSClass_MaskItem_Label::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  LabelComponent = nullptr;
  IsGroundDescriptionHeader = false;
}
String TSClass_MaskItem_Label::GetUserClassName() const { return GetMessage(1008); }
// Gives an empty string when there is no font or the font has no property 1.
String TSClass_MaskItem_Label::FontName() const {
  const TS_Stavix* f = Font();
  return f && f->GetProperty(1) ? f->GetPVString(1) : String();
}

void TSClass_MaskItem_Bevel::InitProperties() { inherited::InitProperties(); }
String TSClass_MaskItem_Bevel::GetUserClassName() const { return GetMessage(7412); }

void TSClass_MaskItem_Button::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LocalizeStrings>(2);
  InitProperty<TS_PropertyByte>(3);
}
String TSClass_MaskItem_Button::GetUserClassName() const { return GetMessage(1743); }

void TSClass_MaskItem_Radio::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LocalizeStrings>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
}
void TSClass_MaskItem_Radio::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  RadioComponent = nullptr;
}
String TSClass_MaskItem_Radio::GetUserClassName() const { return GetMessage(1739); }

void TSClass_MaskItems::InitProperties() {
  inherited::InitProperties();
  // The element type is the common base, so one list can mix all item kinds in their order.
  // Readers pick out the kind they want with dynamic_cast.
  LoadClassCollection<TS_Stavix>();
}
void TSClass_MaskItems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TS_Stavix::StaticClassInfo();
}

// ---------------------------------------------------------------- pages

bool TMaskItem_Edit_Enumerator::MoveNext() {
  const TSClass_MaskItems* items = FMaskPage ? FMaskPage->MaskItems() : nullptr;
  const int n = items ? items->Count() : 0;
  while (++FIndex < n) {
    auto* e = dynamic_cast<TSClass_MaskItem_Edit*>(items->Item(FIndex));
    if (e && e->EditFieldDef) return true;
  }
  // Parks the index just past the end, so Current returns null and further calls keep returning
  // false without the index growing.
  FIndex = n;
  return false;
}

TSClass_MaskItem_Edit* TMaskItem_Edit_Enumerator::Current() const {
  const TSClass_MaskItems* items = FMaskPage ? FMaskPage->MaskItems() : nullptr;
  if (!items || FIndex < 0 || FIndex >= items->Count()) return nullptr;
  return dynamic_cast<TSClass_MaskItem_Edit*>(items->Item(FIndex));
}

void TSClass_MaskPage::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LocalizeStrings>(1);
  InitStavixClass<TSClass_MaskItems>(2);
}
void TSClass_MaskPage::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  MaskPageAvail = false;
}
String TSClass_MaskPage::GetUserClassName() const {
  // The page is named by its caption in the user's language, or by an empty string if it has no
  // caption.
  TSClass_LocalizeStrings* c = CaptionLocalizeStrings();
  return c ? c->GetUIString(UserLanguage()) : String();
}

// Binds each edit item by field name, then adjusts its enabled state, and finally counts the
// usable ones. Disabling writes the item's stored property, not a run-time flag, so the change
// stays with this mask object.
void TSClass_MaskPage::CreateEditInfo(const TSClass_TableStructure& currentStructure) {
  const TMaskServices& ms = MaskServices();
  const TSClass_FieldDefs* fields = currentStructure.FieldDefs();
  TSClass_MaskItems* items = MaskItems();
  int count = 0;
  for (int i = 0; items && i < items->Count(); ++i) {
    auto* e = dynamic_cast<TSClass_MaskItem_Edit*>(items->Item(i));
    if (!e) continue;
    const String name = e->FieldName();
    // These two names are neither bound nor counted, so a page with no other edit field is
    // reported as not available.
    if (SameText(name, u"LOCID") || SameText(name, u"RECID")) continue;
    // A name the structure does not know clears an earlier binding, which removes the item from
    // the enumerator and so from all later steps.
    e->EditFieldDef = fields ? fields->FindFieldDef(name) : nullptr;
    if (!e->EditFieldDef) continue;
    const String dic = e->EditFieldDef->Field_Dic();
    if (e->Enabled()) {
      // An unset service function means the dictionary is usable.
      if (!dic.empty() && ms.CanUseDictionary && !ms.CanUseDictionary(dic)) {
        // A pure dictionary field stays enabled and carries the error text, which
        // PrepareValidationOptions turns into the missing flag. Any other type, VDictComboV
        // included, is disabled instead.
        if (e->ValidationType() == TVAL_VType::VDictV)
          e->DictionaryError = ms.DatabaseLoadError ? ms.DatabaseLoadError(dic) : String();
        else
          e->SetEnabled(false);
      }
      if (e->EditFieldDef->Field_Def() == u"$%ReadOnlyAfterCreate") e->SetEnabled(false);
    }
    e->SEPDictionary = !dic.empty() && ms.IsSEP3Dictionary && ms.IsSEP3Dictionary(dic);
    // Counted after the checks above, so an item disabled by them no longer makes the page
    // available.
    if (e->Enabled()) ++count;
  }
  MaskPageAvail = count > 0;
}

// Sees bound items only, so it answers false for every name until the page has been bound.
// EditFieldCount below counts bound and unbound edit items alike.
bool TSClass_MaskPage::HasEditField(StringView fieldName) const {
  auto en = GetEnumerator();
  while (en.MoveNext())
    if (SameText(en.Current()->FieldName(), fieldName)) return true;
  return false;
}

int TSClass_MaskPage::EditFieldCount() const {
  int n = 0;
  const TSClass_MaskItems* items = MaskItems();
  for (int i = 0; items && i < items->Count(); ++i)
    if (dynamic_cast<TSClass_MaskItem_Edit*>(items->Item(i))) ++n;
  return n;
}

void TSClass_MaskPages::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MaskPage>();
}
void TSClass_MaskPages::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MaskPage::StaticClassInfo();
}

// ---------------------------------------------------------------- mask

void TSClass_Mask::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_LocalizeStrings>(3);
  InitProperty<TS_PropertyInt16>(4);
  InitProperty<TS_PropertyInt16>(5);
  InitStavixClass<TSClass_MaskPages>(6);
  InitProperty<TS_PropertyString>(7);
}

void TSClass_Mask::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  MaskType = TStavixMaskType::smaskt_GeneralData;
}

void TSClass_Mask::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // The kind is a plain member, not a numbered property, so it has to be carried over by hand.
  if (auto* s = dynamic_cast<const TSClass_Mask*>(source)) MaskType = s->MaskType;
}

int32_t TSClass_Mask::GetLanguageID() const {
  // Returns -1 when no registration exists.
  const TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration();
  return r ? r->FindMaskTranslationID(Descriptor()) : -1;
}

TSTMIdf TSClass_Mask::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 2022;
  return StreamIdentifierOfClass(u"TSClass_Mask");
}

// Reads the header first to learn which format follows: a high version of 5 or more goes to the
// general loader, 4 or less to the registered converter.
void TSClass_Mask::LoadStavixClassFromStream(TStream& s) {
  int16_t oldId = 0;
  const TSTMIdf idf = GetStmIdf(oldId);
  const uint64_t pos = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, idf);  // raises 1633 or 1627
  // The header is read again by whichever loader follows, so the stream has to go back to where it
  // began.
  s.SetPosition(pos);
  if (v.VHi > 4) {
    // The qualified name calls the base version directly; an unqualified call would come back to
    // this override without end.
    TS_Stavix::LoadStavixClassFromStream(s);
    return;
  }
  // The older object format: its texts are read in code page 1251 for a mask
  // of translation id 22.
  auto& convert = MaskServices().ConvertLegacyMask;
  if (!convert) throw EStavixError::CreateResFmt(1633, {idf.STM_ID});
  // Nothing of the mask has been read yet, so the translation id is found through the descriptor
  // the object already holds. Every id but 22, also the -1 for no registration, gives mode 0.
  const uint8_t mode = GetLanguageID() == 22 ? 1 : 0;
  convert(s, *this, mode);
}

// Relies on the order of the enumeration: the kinds declared before smaskt_GridData can scale, so
// a new kind's place in the list decides how it behaves.
bool TSClass_Mask::CanScale() const { return MaskType < TStavixMaskType::smaskt_GridData; }
bool TSClass_Mask::ShouldScale() const { return CanScale() && MaskEditDimension() == 1; }
// A width of 402 gives 502.5 when scaled and is shown as 502.
int32_t TSClass_Mask::DisplayWidth() const { return ShouldScale() ? MaskScaleRound(Width() * 1.25) : Width(); }
int32_t TSClass_Mask::DisplayHeight() const { return ShouldScale() ? MaskScaleRound(Height() * 1.25) : Height(); }
// The scaled size is the plain one times 1.25, matching the factor used for the bounds.
int32_t TSClass_Mask::MaskFontSize() const { return ShouldScale() ? 10 : 8; }

// Returns the first match in page and item order, or null. Stored ids are bytes, so a value
// outside 0 to 255 finds nothing.
TSClass_MaskItem_Radio* TSClass_Mask::FindItem_Radio(int32_t radioID) const {
  const TSClass_MaskPages* pages = MaskPages();
  for (int p = 0; pages && p < pages->Count(); ++p) {
    const TSClass_MaskItems* items = pages->Page(p)->MaskItems();
    for (int i = 0; items && i < items->Count(); ++i)
      if (auto* r = dynamic_cast<TSClass_MaskItem_Radio*>(items->Item(i)); r && r->RadioID() == radioID) return r;
  }
  return nullptr;
}

// Unlike HasEditField, this also finds items that are not bound yet. If several items name the
// same field, the first one in page order is returned.
TSClass_MaskItem_Edit* TSClass_Mask::FindItem_Edit(StringView fieldName) const {
  const TSClass_MaskPages* pages = MaskPages();
  for (int p = 0; pages && p < pages->Count(); ++p) {
    const TSClass_MaskItems* items = pages->Page(p)->MaskItems();
    for (int i = 0; items && i < items->Count(); ++i)
      if (auto* e = dynamic_cast<TSClass_MaskItem_Edit*>(items->Item(i)); e && SameText(e->FieldName(), fieldName))
        return e;
  }
  return nullptr;
}

// Goes through the pages in order and lets the first item of a field decide its settings. The
// indexes of the handled fields are added to fldIndexes, and indexes the caller has already put
// there are left out.
void TSClass_Mask::PrepareGeneralDataGrid(const TSClass_TableStructure& structure, TUnitType unitType,
                                          TSClass_IDList& fldIndexes) {
  const TSClass_FieldDefs* fields = structure.FieldDefs();
  TSClass_MaskPages* pages = MaskPages();
  for (int p = 0; pages && p < pages->Count(); ++p) {
    TSClass_MaskPage* page = pages->Page(p);
    // Has to run before the enumeration, which yields bound items only; that is also why
    // EditFieldDef is used below without a null test.
    page->CreateEditInfo(structure);
    auto en = page->GetEnumerator();
    while (en.MoveNext()) {
      TSClass_MaskItem_Edit* e = en.Current();
      const int index = fields ? fields->FindFieldIndex(e->FieldName()) : -1;
      // A field shown on two pages is bound on both but prepared once, so a second item with other
      // settings does not overwrite the first.
      if (index < 0 || fldIndexes.HasID(uint32_t(index))) continue;
      // Enabled may just have been cleared by CreateEditInfo, so a field with an unusable
      // dictionary can become read-only here.
      e->EditFieldDef->SetIsReadOnly(!e->Enabled());
      e->PrepareValidationOptions(unitType);
      fldIndexes.AddID(uint32_t(index));
    }
  }
}

// Binds by name from the object type definitions rather than from a table structure. It leaves out
// CreateEditInfo's dictionary and read-only checks and does not touch MaskPageAvail.
void TSClass_Mask::PrepareMaskEditFieldDefInfo(const String& linkDescriptor) {
  const TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration();
  const TSClass_InputMaskRegistrationItem* item = r ? r->GetRegistrationItemByDescriptor(Descriptor()) : nullptr;
  const TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions();
  if (!item || !defs) return;
  std::vector<TFieldNameEntry> list;
  // The kind comes from the registration item, not from this object's MaskType member, and selects
  // which overload gathers the field names.
  if (item->GetMaskType() != TStavixMaskType::smaskt_GeneralData)
    defs->GetFieldNamesExt(linkDescriptor, list, LBOpt(lbtvo_FieldNames));
  else
    defs->GetFieldNamesExt(list, TTableKinds{1}, LBOpt(lbtvo_FieldNames), -1, linkDescriptor);
  TSClass_MaskPages* pages = MaskPages();
  for (int p = 0; pages && p < pages->Count(); ++p) {
    const TSClass_MaskItems* items = pages->Page(p)->MaskItems();
    for (int i = 0; items && i < items->Count(); ++i) {
      auto* e = dynamic_cast<TSClass_MaskItem_Edit*>(items->Item(i));
      if (!e) continue;
      // The first entry with the same name wins. An item without a match keeps the binding it had.
      for (const TFieldNameEntry& entry : list)
        if (SameText(entry.Text, e->FieldName())) {
          e->EditFieldDef = entry.Field;
          break;
        }
    }
  }
}

bool TSClass_Mask::HasInputCategory(StringView inputCategory) const {
  const String all = MaskCategories();
  if (all.empty()) return false;
  size_t start = 0;
  // For "A,B" the pieces are "A" at 0 and "B" at 2; start then becomes 4, past the size of 3, and
  // the loop ends. Using <= lets a trailing comma yield an empty last piece. Spaces are not
  // trimmed, so "A, B" does not match "B".
  while (start <= all.size()) {
    size_t end = all.find(u',', start);
    if (end == String::npos) end = all.size();
    if (SameText(StringView(all).substr(start, end - start), inputCategory)) return true;
    start = end + 1;
  }
  return false;
}

StavixPtr<TSClass_Mask> TSClass_Mask::CreateUseCopy() const {
  auto copy = TS_Stavix::CreateRoot<TSClass_Mask>();
  copy->AssignClass(this);
  // Set explicitly so that the copy has the right kind whether or not AssignClass carries run-time
  // members over. CanScale depends on it.
  copy->MaskType = MaskType;
  return copy;
}

}  // namespace stavix
