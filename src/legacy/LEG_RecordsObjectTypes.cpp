/*
 * Restores object type definitions, mask registrations, location objects, field validators and
 * input masks from a legacy stream. A location object loads its embedded type definition before
 * its tables, because the language of the main table structure decides how the table texts are
 * read. Masks are built from the inside out: entries fill in defaults for their version, pages
 * turn old text entries into static texts, and the mask finally scales geometry that is not yet
 * scaled. Versions and text modes come from the reader, so each record depends on what was read
 * before it.
 */
#include "legacy/LEG_RecordsObjectTypes.h"

#include <cmath>
#include <limits>

#include "legacy/SL3_SClasses.h"

namespace stavix {

// ---------------------------------------------------------------- object types

void TLTO_TblFldEntry::Load(TSReader& r) {
  FldName = r.ReadString();
  FldType = r.ReadAnsiChar();
  FldUnits1 = r.ReadByte();
  FldUnits2 = r.ReadByte();
  FldCnt = r.ReadByte();
  FldOpt = r.ReadI32();
  FldLong = r.ReadString();
  FldDict = r.ReadString();
  FldGroup = r.ReadString();
  FldUnit = r.ReadString();
  FldFormat = r.ReadString();
  FldDefault = r.ReadString();
}

// Copies each field that Load reads. A field added to Load has to be added here too, or it is lost
// when TIVO_STFGRP converts old plain entries.
void TLTO_TblFldEntry::Assign(const TSObject& source) {
  const auto* s = dynamic_cast<const TLTO_TblFldEntry*>(&source);
  if (!s) return;  // the base assignment of other sources copies nothing
  FldName = s->FldName;
  FldType = s->FldType;
  FldUnits1 = s->FldUnits1;
  FldUnits2 = s->FldUnits2;
  FldCnt = s->FldCnt;
  FldOpt = s->FldOpt;
  FldLong = s->FldLong;
  FldDict = s->FldDict;
  FldGroup = s->FldGroup;
  FldUnit = s->FldUnit;
  FldFormat = s->FldFormat;
  FldDefault = s->FldDefault;
}

void TLTO_LocTypeVar::Load(TSReader& r) {
  Descriptor = r.ReadDescriptor();
  {
    // Only the display name is read in mode 2; the value after it is read outside the block.
    TextModeSwitch mode(r, 2);
    DisplayName = r.ReadString();
  }
  VarOptions = r.ReadI32();
  VarValue = r.ReadString();
}

void TLTO_LocType::Load(TSReader& r) {
  Descriptor = r.ReadDescriptor();
  {
    TextModeSwitch mode(r, 2);
    DisplayName = r.ReadString();
  }
  LTypeOptions = r.ReadI32();
  LocTables = r.ReadStrColl();
  LocVars = ReadRecord<TColl>(r);
}

void TLTO_LocStrs::Load(TSReader& r) {
  Descriptor = r.ReadDescriptor();
  // The language code of the name comes later in the record, so the raw text is held here and
  // converted once LocStrTrc is known.
  const std::string name = r.ReadIdText();
  LocStrOptions = r.ReadI32();
  LocStrTyp = r.ReadI32();
  LocStrTrc = r.ReadByte();
  LocStrInv = r.ReadShortDescriptor();
  DisplayName = ConvertByLanguageCode(name, LocStrTrc);
  // Code 22 selects mode 1 and any other code mode 0, regardless of the caller's mode. It applies
  // to the nested field entries only.
  TextModeSwitch mode(r, LocStrTrc == 22 ? 1 : 0);
  LocStrDes = ReadRecord<TColl>(r);
}

void TLTO_LTP::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegLtpDef);
  LTP_LocTypes = ReadRecord<TColl>(r);
  LTP_LocTabTy = ReadRecord<TColl>(r);
}

// Prefers a main table among the structures of the type. If the first match is a main table it is
// taken; otherwise the last main table after it, and failing that the first match. Matches A (not
// main), B (main), C (main) give C, whereas A (main), B (main) give A. Without a match the result
// is nullptr.
TLTO_LocStrs* TLTO_LTP::LTPTableStructureByType(int32_t tableType) const {
  if (!LTP_LocTabTy) return nullptr;
  const auto all = LTP_LocTabTy->ItemsOf<TLTO_LocStrs>();
  // The size serves as the mark for "not found", as no valid index can equal it.
  size_t first = all.size();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i]->LocStrTyp == tableType) {
      first = i;
      break;
    }
  if (first == all.size()) return nullptr;
  if (all[first]->IsMainTab()) return all[first];
  TLTO_LocStrs* lastMain = nullptr;
  // There is no break on purpose of the result: each further main table replaces the one before,
  // which makes the last one count.
  for (size_t i = first + 1; i < all.size(); ++i)
    if (all[i]->LocStrTyp == tableType && all[i]->IsMainTab()) lastMain = all[i];
  return lastMain ? lastMain : all[first];
}

// ---------------------------------------------------------------- mask registration

void TLTO_GenericDes::Load(TSReader& r) {
  Descriptor = r.ReadDescriptor();
  DisplayName = r.ReadString();
  LT_Options = r.ReadI32();
}

std::unique_ptr<TLTO_GenericDes> TLTO_GenericDes::Create(const String& descriptor, int32_t options,
                                                         const String& displayName) {
  auto d = std::make_unique<TLTO_GenericDes>();
  d->Descriptor = descriptor;
  d->LT_Options = options;
  d->DisplayName = displayName;
  return d;
}

void TLTO_MaskList::Load(TSReader& r) {
  Gen_Desc = r.ReadDescriptor();
  Masken = r.ReadStrColl();
}

void TLTO_MaskReg::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegMskReg);
  {
    // Mode 2 covers the mask types alone; the mask lists are read after the block has ended.
    TextModeSwitch mode(r, 2);
    LTP_MaskTypes = ReadRecord<TColl>(r);
  }
  LTP_MaskList = ReadRecord<TColl>(r);
}

// ---------------------------------------------------------------- location objects

void TSVO_ListEntry::Load(TSReader& r) {
  Idx = r.ReadI16();
  HDat = r.ReadString();
}

void TSVO_Liste::Load(TSReader& r) { Data = ReadRecord<TColl>(r); }

void TSVO_ListData::Load(TSReader& r) {
  Descriptor = r.ReadDescriptor();
  // Read in the mode set by the caller, unlike TLTO_LocStrs, which converts its name by its own
  // language code.
  DisplayName = r.ReadString();
  LocStrOptions = r.ReadI32();
  LocStrTyp = r.ReadI32();
  LocStrTrc = r.ReadByte();
  LocStrInv = r.ReadShortDescriptor();
  TabData = ReadRecord<TColl>(r);
}

namespace {
// Pads the digits, not the sign: 7 gives "0007", -12 gives "-0012", and 12345 stays as it is.
// Widening before the negation keeps the smallest int from overflowing.
String ZeroPad4(int v) {
  String digits = IntToStr(v < 0 ? -int64_t(v) : v);
  while (digits.size() < 4) digits.insert(digits.begin(), u'0');
  return v < 0 ? u"-" + digits : digits;
}
}  // namespace

void TSVO_LOCOBJ::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegLocObj);
  LocOptions = r.ReadU16();
  PrjIDCreate = r.ReadString6();
  LOCID = r.ReadI16();
  GenLTP = ReadRecord<TLTO_GenericDes>(r);
  SVLTP = ReadRecord<TLTO_LTP>(r);
  // Table type 1 supplies both the text mode and the type part of the id. The pointer belongs to
  // SVLTP and is null if there is no definition or no such table.
  const TLTO_LocStrs* main = SVLTP ? SVLTP->LTPTableStructureByType(1) : nullptr;
  {
    TextModeSwitch mode(r, main && main->LocStrTrc == 22 ? 1 : 0);
    AllTables = ReadRecord<TColl>(r);
  }
  // GenLTP read its own name in the mode then current, while the location type read its name in
  // mode 2; the latter replaces it if there is a location type.
  if (GenLTP && SVLTP && SVLTP->LTP_LocTypes) {
    const auto types = SVLTP->LTP_LocTypes->ItemsOf<TLTO_LocType>();
    if (!types.empty()) GenLTP->DisplayName = types.front()->DisplayName;
  }
  LoadedINVID = PrjIDCreate + ZeroPad4(LOCID) + (main ? main->LocStrInv : String(u"???")) + u"000";
  ImperialUnits = (LocOptions & 1) != 0;
}

// ---------------------------------------------------------------- validators

void TVAL_PictureValid::Load(TSReader& r) { Picture = r.ReadString(); }

void TVAL_RealValid::Load(TSReader& r) {
  VorMin = r.ReadByte();
  VorMax = r.ReadByte();
  NachMin = r.ReadByte();
  NachMax = r.ReadByte();
  Signed = r.ReadByte() != 0;
}

void TVAL_RangeValid::Load(TSReader& r) {
  Min = r.ReadI32();
  Max = r.ReadI32();
}

void TVAL_LookUpValid::Load(TSReader& r) { LookUpStr = r.ReadStrColl(); }

void TVAL_DictValid::Load(TSReader& r) { Options = r.ReadI32(); }

TVAL_InpFldType TVAL_DictValid::GetDictionaryInputType() const {
  using T = TVAL_InpFldType;
  // Must be tested first: -1 has all bits set and would otherwise come out as TVKK_NoEditC.
  if (Options == -1) return T::TV_NoDict;
  auto bit = [this](int n) { return (Options & (int32_t(1) << n)) != 0; };
  // Bit 1 outranks bit 3, and bit 2 outranks bit 0. Options 3 gives TVKK_EditK, 7 gives
  // TVKK_NoEditC, 9 gives TVQK_Multi, 24 gives TVQK_SingleNorm and 0 gives TVQC_Single.
  if (bit(1)) return bit(2) ? T::TVKK_NoEditC : bit(0) ? T::TVKK_EditK : T::TVKK_NoEditK;
  if (bit(3)) return bit(0) ? T::TVQK_Multi : bit(4) ? T::TVQK_SingleNorm : T::TVQK_Single;
  return bit(0) ? T::TVQC_Multi : T::TVQC_Single;
}

// ---------------------------------------------------------------- masks

namespace {
constexpr uint8_t Kind(TVAL_VType v) { return uint8_t(v); }
uint8_t DefaultBorder(uint8_t kind) { return kind == MEStatic || kind == MEFrame ? 1 : 0; }
}  // namespace

void TMEntry::Load(TSReader& r) {
  // Masks are told apart by the major version, not by the minor one used for the inventory
  // records.
  const uint8_t major = LegacyVersion(r, kLegMask).VHi;
  Left = r.ReadI16();
  Top = r.ReadI16();
  Width = r.ReadI16();
  Height = r.ReadI16();
  Params.EType = r.ReadByte();
  Params.EText = r.ReadString();
  Params.DataFld = r.ReadString();
  Params.VType = r.ReadByte();
  // A validator object is in the stream only for kinds within this range, so the check relies on
  // the order of the TVAL_VType values. Reading it for another kind would shift all later fields.
  if (Params.VType >= Kind(TVAL_VType::VPxPV) && Params.VType <= Kind(TVAL_VType::VDictComboV)) Params.VObj = r.Get();
  Params.ShortHlp = r.ReadString();
  Params.LongHlp = r.ReadString();
  Params.Pflicht = r.ReadByte() != 0;
  Params.Disabled = r.ReadByte() != 0;
  if (major > 1) Params.CharCase = r.ReadByte();
  // These flags came with major 4 but lie between CharCase and Align, which is why the test for
  // major 2 appears twice.
  if (major > 3) {
    Params.AsMemo = r.ReadByte() != 0;
    Params.JoinFields = r.ReadByte() != 0;
  }
  if (major > 1) {
    Align = r.ReadByte();
    Border = r.ReadByte();
    Color = r.ReadU32();
  } else {
    // The same defaults as in TMEntry::Create, so old entries and newly made ones agree.
    Align = 1;
    Border = DefaultBorder(Params.EType);
    Color = 0;
  }
  // Setting bit 1 moves the field to the TVKK types: Options 0 becomes 2 and yields TVKK_NoEditK.
  // A value of -1 is unchanged and still means TV_NoDict.
  if (Params.VType == Kind(TVAL_VType::VDictComboV))
    if (auto* d = dynamic_cast<TVAL_DictValid*>(Params.VObj.get())) d->Options |= 2;
}

// The geometry arguments run height, width, top, left, the reverse of the stored order. All four
// are int16_t, so the compiler does not notice a mix-up.
std::unique_ptr<TMEntry> TMEntry::Create(uint8_t kind, uint8_t validationKind, const String& dataField,
                                         int16_t height, int16_t width, int16_t top, int16_t left,
                                         const String& text) {
  auto e = std::make_unique<TMEntry>();
  e->Params.EType = kind;
  e->Params.VType = validationKind;
  e->Params.DataFld = dataField;
  e->Params.EText = text;
  e->Height = height;
  e->Width = width;
  e->Top = top;
  e->Left = left;
  e->Align = 1;
  e->Border = DefaultBorder(kind);
  e->Color = 0;
  return e;
}

void TMaske::Load(TSReader& r) {
  Name = r.ReadString();
  DummyIntB16 = r.ReadI16();
  MaskItems = ReadRecord<TColl>(r);
  if (LegacyVersion(r, kLegMask).VHi < 2 && MaskItems) {
    // Text entries of the oldest masks become static texts in place.
    for (size_t i = 0; i < MaskItems->Count(); ++i) {
      const auto* old = MaskItems->AtAs<TMEntry>(i);
      // Null items and other kinds stay untouched. A replaced entry keeps only its geometry and
      // text; its data field, validator and help texts are dropped.
      if (!old || old->Params.EType != METext) continue;
      auto e = TMEntry::Create(MEStatic, Kind(TVAL_VType::VNoV), String(), old->Height, old->Width, old->Top, old->Left,
                               old->Params.EText);
      // Create gives static texts a border of 1, but text entries have 0 by default, so it is
      // taken back.
      e->Border = 0;
      MaskItems->AtPut(i, std::move(e));
    }
  }
}

int TMaske::CountEntryType(uint8_t kind) const {
  int n = 0;
  if (MaskItems)
    for (const TMEntry* e : MaskItems->ItemsOf<TMEntry>())
      if (e->Params.EType == kind) ++n;
  return n;
}

void TMasken::Load(TSReader& r) {
  Version = ReadLegacyIdentityAsText(r, kLegMask);
  Descriptor = r.ReadDescriptor();
  DisplayName = r.ReadString();
  MaskOptions = r.ReadI32();
  // From major 3 on the size and the scaling flag are stored. Older masks get the fixed size 506
  // by 281 and count as unscaled.
  if (Version.VHi > 2) {
    Width = r.ReadI32();
    Height = r.ReadI32();
    IsScaled = r.ReadByte() != 0;
  } else {
    Width = 506;
    Height = 281;
    IsScaled = false;
  }
  Caption = r.ReadString();
  MaskPages = ReadRecord<TColl>(r);
  // Runs after the pages are loaded and sets the flag, so the factor is applied once. An entry at
  // Left 100 moves to 80; the Width and Height of the mask itself are not changed.
  if (!IsScaled) {
    ScaleEntries(0.8);
    IsScaled = true;
  }
}

namespace {
int16_t Scaled(int16_t v, double factor) {
  // In the default rounding mode a factor of 0.5 turns 5 into 2 and 7 into 4.
  const double x = std::nearbyint(double(v) * factor);  // ties to even
  // The limits are applied before the cast, because converting a double outside the int16_t range
  // is undefined behaviour.
  if (x > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (x < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return int16_t(x);
}
}  // namespace

void TMasken::ScaleEntries(double factor) {
  if (!MaskPages) return;
  for (TMaske* page : MaskPages->ItemsOf<TMaske>()) {
    if (!page->MaskItems) continue;
    for (TMEntry* e : page->MaskItems->ItemsOf<TMEntry>()) {
      switch (e->Params.EType) {
        // Height is left alone for these kinds; only frames below have it scaled as well.
        case METext:
        case MEStatic:
        case MEEdit:
        case MEVarText:
        case MERadio:
          e->Left = Scaled(e->Left, factor);
          e->Top = Scaled(e->Top, factor);
          e->Width = Scaled(e->Width, factor);
          break;
        case MEFrame:
          e->Left = Scaled(e->Left, factor);
          e->Top = Scaled(e->Top, factor);
          e->Height = Scaled(e->Height, factor);
          e->Width = Scaled(e->Width, factor);
          break;
        default:
          break;  // buttons and unknown kinds keep their geometry
      }
    }
  }
}

// A new mask starts out marked as scaled, so entries put into it are expected in the scaled
// measure. MaskPages is an empty collection, not null, and pages can be added directly.
std::unique_ptr<TMasken> TMasken::Create(const String& descriptor, const String& caption, int32_t options,
                                         const String& displayName) {
  auto m = std::make_unique<TMasken>();
  m->Descriptor = descriptor;
  m->Caption = caption;
  m->MaskOptions = options;
  m->DisplayName = displayName;
  m->Width = 506;
  m->Height = 281;
  m->IsScaled = true;
  m->MaskLanguage = -1;
  m->MaskPages = std::make_unique<TColl>();
  return m;
}

// ---------------------------------------------------------------- registration

namespace SL3_SClasses {

void RegisterObjectTypeStreamClasses() {
  RegisterLegacyRecord<TLTO_TblFldEntry>(u"TLTO_TblFldEntry", 2070);
  RegisterLegacyRecord<TLTO_StrEntrys>(u"TLTO_StrEntrys", 2071);
  RegisterLegacyRecord<TLTO_LocType>(u"TLTO_LocType", 2076);
  RegisterLegacyRecord<TLTO_LocStrs>(u"TLTO_LocStrs", 2080);
  RegisterLegacyRecord<TLTO_LTP>(u"TLTO_LTP", 2081);
  RegisterLegacyRecord<TLTO_LocTypeVar>(u"TLTO_LocTypeVar", 2084);
}

// A location object also nests TLTO_LTP and TLTO_GenericDes, which are registered by
// RegisterObjectTypeStreamClasses and RegisterFilterStreamClasses.
void RegisterLocationStreamClasses() {
  RegisterLegacyRecord<TSVO_LOCOBJ>(u"TSVO_LOCOBJ", 2000);
  RegisterLegacyRecord<TSVO_ListEntry>(u"TSVO_ListEntry", 2001);
  RegisterLegacyRecord<TSVO_Liste>(u"TSVO_Liste", 2002);
  RegisterLegacyRecord<TSVO_ListData>(u"TSVO_ListData", 2003);
}

// These are the objects that TMEntry::Load fetches for its VObj, so masks depend on them as well
// as on the mask classes.
void RegisterValidatorStreamClasses() {
  RegisterLegacyRecord<TVAL_PictureValid>(u"TVAL_PictureValid", 1554);
  RegisterLegacyRecord<TVAL_RealValid>(u"TVAL_RealValid", 1555);
  RegisterLegacyRecord<TVAL_RangeValid>(u"TVAL_RangeValid", 1556);
  RegisterLegacyRecord<TVAL_LookUpValid>(u"TVAL_LookUpValid", 1557);
  RegisterLegacyRecord<TVAL_DictValid>(u"TVAL_DictValid", 1558);
}

void RegisterMaskStreamClasses() {
  RegisterLegacyRecord<TMEntry>(u"TMEntry", 2020);
  RegisterLegacyRecord<TMaske>(u"TMaske", 2021);
  RegisterLegacyRecord<TMasken>(u"TMasken", 2022);
}

}  // namespace SL3_SClasses

}  // namespace stavix
