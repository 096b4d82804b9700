/*
 * Restores inventory definitions, data-type options, comparison lists, measurement methods,
 * selections and import filters from a legacy stream. Each Load consumes its fields in stored
 * order and takes nested records through ReadRecord, so the order of the statements is the file
 * format. The root records take an identity first; nested records ask LegacyVersion which fields
 * are present and give the absent ones defaults. The reader also carries a text mode and a set of
 * Cyrillic data types, which the inventory types fill before the data types are loaded. The
 * functions at the end tie each class to its stored name and number.
 */
#include "legacy/LEG_RecordsMeasurements.h"

#include "core/EStavixError.h"
#include "legacy/LEG_RecordsQueries.h"
#include "legacy/SL3_SClasses.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

// ---------------------------------------------------------------- inventory definition

void TIVO_GenericDes::Load(TSReader& r) {
  IV_Desc = r.ReadShortDescriptor();
  IV_Name = r.ReadString();
  IV_Options = r.ReadI32();
}

void TBAO_ShortCut::Load(TSReader& r) {
  Shift = r.ReadByte() != 0;
  Ctrl = r.ReadByte() != 0;
  Alt = r.ReadByte() != 0;
  Letter = r.ReadString();
}

std::unique_ptr<TBAO_ShortCut> TBAO_ShortCut::Create(bool shift, const String& letter, bool alt, bool ctrl) {
  auto s = std::make_unique<TBAO_ShortCut>();
  s->Shift = shift;
  s->Letter = letter;
  s->Alt = alt;
  s->Ctrl = ctrl;
  return s;
}

void TIVO_ExtField::Load(TSReader& r) {
  const uint8_t minor = LegacyVersion(r, kLegInvDef).VLo;
  OrgName = r.ReadString();
  OrgUnit = r.ReadString();
  // Below minor 2 these four fields are not in the stream and keep their defaults. FieldObj closes
  // the record in both layouts, so it has to be read after this block.
  if (minor >= 2) {
    ExtTabName = r.ReadString();
    ExtTabUnit = r.ReadString();
    Properties = r.ReadUSStrColl();
    Param_ID = r.ReadI32();
  }
  FieldObj = ReadRecord<TLTO_TblFldEntry>(r);
}

// The result already has a FieldObj, which lets TIVO_STFGRP::Load assign into it at once; an
// object made without Create has a null one.
std::unique_ptr<TIVO_ExtField> TIVO_ExtField::Create() {
  auto f = std::make_unique<TIVO_ExtField>();
  f->FieldObj = std::make_unique<TLTO_TblFldEntry>();
  return f;
}

void TIVO_STFGRP::Load(TSReader& r) {
  TIVO_GenericDes::Load(r);
  STF_Tab = r.ReadDescriptor();
  STF_CNT = r.ReadI16();
  // From minor 1 on the collection already holds TIVO_ExtField items and is taken over unchanged.
  if (LegacyVersion(r, kLegInvDef).VLo >= 1) {
    STF_Fields = ReadRecord<TColl>(r);
    return;
  }
  // The oldest files hold plain field entries: each becomes an extended field.
  std::unique_ptr<TColl> plain = ReadRecord<TColl>(r);
  // Set before the null check, so an old group without a stored collection still ends up with an
  // empty one.
  STF_Fields = std::make_unique<TColl>();
  if (!plain) return;
  for (const TLTO_TblFldEntry* f : plain->ItemsOf<TLTO_TblFldEntry>()) {
    auto ext = TIVO_ExtField::Create();
    // The values are copied because the plain collection is destroyed on return. OrgName, OrgUnit
    // and the other extended fields stay empty.
    ext->FieldObj->Assign(*f);
    STF_Fields->Insert(std::move(ext));
  }
}

// The base Load is not called, although the same three fields come first: the descriptor must be
// known before the name is read, since it selects the text mode.
void TIVO_DATTYP::Load(TSReader& r) {
  IV_Desc = r.ReadShortDescriptor();
  const uint8_t minor = LegacyVersion(r, kLegInvDef).VLo;
  const bool cyrillic = r.Context().IsCyrillicDataType(IV_Desc);
  // For other data types the current mode is passed in again, so nothing changes. The switch lives
  // until the end of the method and therefore covers the name, the groups and the short cut.
  TextModeSwitch mode(r, cyrillic ? 1 : r.TextMode());
  IV_Name = r.ReadString();
  IV_Options = r.ReadI32();
  STF_GRPS = ReadRecord<TColl>(r);
  // Older files get an empty short cut instead of a null pointer, and nothing is read for it.
  if (minor >= 3)
    ShortCut = ReadRecord<TBAO_ShortCut>(r);
  else
    ShortCut = TBAO_ShortCut::Create(false, String(), false, false);
}

void TIVO_INVTYP::Load(TSReader& r) {
  TIVO_GenericDes::Load(r);
  DatTypes = r.ReadStrColl();
}

// The order matters: inventory types first, then the marking of their Cyrillic data types, then
// the data types, which look up that marking while they load.
void TIVO_INV::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegInvDef);
  {
    // The block limits mode 2 to the inventory types; the data types below must not be read under
    // it.
    TextModeSwitch mode(r, 2);
    INV_InvTypes = ReadRecord<TColl>(r);
  }
  TLegacyLoadContext& ctx = r.Context();
  const TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions();
  // If the global definitions or the inventory types are absent, no descriptor is added here and
  // loading goes on.
  if (ctx.HasCyrillicDataTypes() && defs && INV_InvTypes) {
    // The data types of inventory types kept in code page 1251 are read in it.
    for (const TIVO_INVTYP* t : INV_InvTypes->ItemsOf<TIVO_INVTYP>())
      if (defs->FindInvTypeTranslationID(t->IV_Desc) == 22)
        for (const String& d : t->DatTypes) ctx.AddCyrillicDataType(d);
  }
  // Each TIVO_DATTYP calls IsCyrillicDataType during this read, so a descriptor added later would
  // have no effect on its texts.
  INV_DatTypes = ReadRecord<TColl>(r);
}

// ---------------------------------------------------------------- data-type options

void TDTO_Filter::Load(TSReader& r) {
  FL_Name = r.ReadString();
  FL_Expressions = r.ReadUSStrColl();
  FL_Options = r.ReadI32();
}

void TDTO_ColorSheme::Load(TSReader& r) {
  CS_Name = r.ReadString();
  CS_Colors = r.ReadUSStrColl();
  CS_Options = r.ReadI32();
}

void TDTO_CalcFormula::Load(TSReader& r) {
  CF_Name = r.ReadString();
  CF_Formula = r.ReadString();
  CF_Options = r.ReadI32();
}

void TDTO_Plausibility::Load(TSReader& r) {
  PL_Name = r.ReadString();
  PL_Expression = r.ReadString();
  PL_Message = r.ReadString();
  PL_Options = r.ReadI32();
}

void TDTO_FieldList::Load(TSReader& r) {
  FD_Name = r.ReadString();
  FD_Fields = r.ReadUSStrColl();
  FD_Options = r.ReadI32();
  // The flag byte exists from minor 3 on. Reading it from an older file would take the first byte
  // of whatever follows.
  FD_Standard = LegacyVersion(r, kLegDtOptions).VLo >= 3 ? r.ReadByte() != 0 : false;
}

void TDTO_DatType::Load(TSReader& r) {
  IV_Desc = r.ReadShortDescriptor();
  const uint8_t minor = LegacyVersion(r, kLegDtOptions).VLo;
  // TIVO_INV::Load adds to this set, so a descriptor not yet entered when the options are loaded
  // is read in the current mode.
  const bool cyrillic = r.Context().IsCyrillicDataType(IV_Desc);
  TextModeSwitch mode(r, cyrillic ? 1 : r.TextMode());
  // A minor 0 file starts directly with the filters. With minor 1, for example, Fields, Filters,
  // Colors and Formeln are read and Plausibs is created empty.
  Fields = minor >= 1 ? ReadCollectionOrEmpty(r) : std::make_unique<TColl>();
  Filters = ReadRecord<TColl>(r);
  Colors = ReadRecord<TColl>(r);
  Formeln = ReadRecord<TColl>(r);
  Plausibs = minor >= 2 ? ReadRecord<TColl>(r) : std::make_unique<TColl>();
}

void TDTO_SetOfOptions::Load(TSReader& r) {
  SO_Name = r.ReadString();
  SO_DTOptions = ReadRecord<TColl>(r);
  SO_Options = r.ReadI32();
}

void TDTO_DTOptions::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegDtOptions);
  SetsOfOptions = ReadRecord<TColl>(r);
}

// ---------------------------------------------------------------- comparison lists

void TBWO_CompListEntry::Load(TSReader& r) {
  const uint8_t minor = LegacyVersion(r, kLegCompList).VLo;
  Field = ReadRecord<TLTO_TblFldEntry>(r);
  Value = r.ReadReal();
  // Minor 0 ends after Value, minor 1 adds Faktoren and Options, and minor 2 adds Formula behind
  // them.
  if (minor >= 1) {
    Faktoren = r.ReadUSStrColl();
    Options = r.ReadI32();
  }
  if (minor >= 2) Formula = r.ReadString();
}

void TBWO_CompList::Load(TSReader& r) {
  const uint8_t minor = LegacyVersion(r, kLegCompList).VLo;
  ListName = r.ReadString();
  // Short lies between the name and Stand, so it needs its own version check apart from the one
  // for the trailing fields.
  if (minor >= 1) Short = r.ReadString();
  Stand = r.ReadString();
  CompListEntry = ReadRecord<TColl>(r);
  if (minor >= 1) {
    Formeln = r.ReadUSStrColl();
    Options = r.ReadI32();
  }
}

void TBWO_CompListGroup::Load(TSReader& r) {
  const uint8_t minor = LegacyVersion(r, kLegCompList).VLo;
  GroupName = r.ReadString();
  // Same layout rule as in TBWO_CompList: Short follows the name, while Formeln and Options follow
  // the nested collection.
  if (minor >= 1) Short = r.ReadString();
  Group = ReadRecord<TColl>(r);
  if (minor >= 1) {
    Formeln = r.ReadUSStrColl();
    Options = r.ReadI32();
  }
}

void TBWO_DatTypListen::Load(TSReader& r) {
  DatTyp = r.ReadShortDescriptor();
  Listen = ReadRecord<TColl>(r);
  // Options comes last and exists from minor 1 on; in older files it stays 0.
  if (LegacyVersion(r, kLegCompList).VLo >= 1) Options = r.ReadI32();
}

void TBWO_CompListObj::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegCompList);
  CompObj = ReadRecord<TColl>(r);
}

// ---------------------------------------------------------------- methods

void TIVO_Methode::Load(TSReader& r) {
  MethodId = r.ReadI32();
  Name = r.ReadString();
  Comment = r.ReadString();
  DIN = r.ReadString();
  EU_Norm = r.ReadString();
  ISO_Norm = r.ReadString();
}

void TIVO_DatTypMethoden::Load(TSReader& r) {
  DatTypDesc = r.ReadShortDescriptor();
  DTMethoden = ReadRecord<TColl>(r);
}

void TIVO_Methoden::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegMethoden);
  Methoden = ReadRecord<TColl>(r);
}

// ---------------------------------------------------------------- selections

void TIVO_Selector::Load(TSReader& r) {
  TIVO_GenericDes::Load(r);
  Filter = r.ReadUSStrColl();
  Fields = r.ReadUSStrColl();
  // Dates and times are kept as the stored text; nothing is parsed or checked here.
  StartDate = r.ReadString();
  EndDate = r.ReadString();
  StartTime = r.ReadString();
  EndTime = r.ReadString();
  SmpName = r.ReadString();
}

// Joins the lines without a separator, so "A=1" and " and B=2" give "A=1 and B=2". Any blank
// needed between two lines must be part of one of them. No lines give an empty string.
String TIVO_Selector::GetFilterString() const {
  String s;
  for (const String& line : Filter) s += line;
  return s;
}

void TIVO_DatSelection::Load(TSReader& r) {
  TIVO_GenericDes::Load(r);
  Selectors = ReadRecord<TColl>(r);
}

// The object is itself the collection, so the items are read by the base Load, after the identity
// that precedes them.
void TIVO_Selections::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegSelection);
  TColl::Load(r);
}

void TSVO_InvID::Load(TSReader& r) { FInvID = r.ReadString16(); }

std::unique_ptr<TSVO_InvID> TSVO_InvID::Create(const String& invId) {
  auto i = std::make_unique<TSVO_InvID>();
  i->FInvID = invId;
  return i;
}

// ---------------------------------------------------------------- import filters

void TSVO_SONFltr::Load(TSReader& r) {
  Descriptor = r.ReadDescriptor();
  DisplayName = r.ReadString();
  Options = r.ReadI32();
  IsUniPlot = r.ReadByte() != 0;
  ColOffset = r.ReadI16();
  ColNumb = r.ReadI16();
  DepthNumb = r.ReadI16();
  DecChar = r.ReadAnsiChar();
  DefRedukF = r.ReadI16();
  // A stored 0 is replaced at once, so code using the factor after loading does not meet a zero
  // from the file.
  if (DefRedukF == 0) DefRedukF = 1;
  // Both arrays are stored with all 16 places whatever ColNumb says, first the 16 numbers, then
  // the 16 names.
  for (auto& d : DecV) d = r.ReadI16();
  for (auto& n : SeriesName) n = r.ReadString();
}

void TSVO_SONFltrs::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegSonFlt);
  TColl::Load(r);
}

void TLegacySEPFltr::Load(TSReader& r) {
  HeadDesc = r.ReadDescriptor();
  std::unique_ptr<TColl> entries = ReadRecord<TColl>(r);
  // Clearing first keeps a repeated load from appending. The entries are copied by value because
  // the temporary collection ends with this method; a null collection leaves the list empty.
  Entrys.clear();
  if (entries)
    for (const TSVO_SEPEntry* e : entries->ItemsOf<TSVO_SEPEntry>()) Entrys.push_back(*e);
}

void TSVO_SEPFltrs::Load(TSReader& r) {
  Version = ReadLegacyIdentityAsText(r, kLegImExFltr);
  TColl::Load(r);
}

// Searches in stored order, so with duplicate descriptors the earlier filter wins. The pointer
// refers to an item of this collection and must not outlive it.
const TSVO_SEPFltr* TSVO_SEPFltrs::GetFltr(const String& descriptor) const {
  for (const TSVO_SEPFltr* f : ItemsOf<TSVO_SEPFltr>())
    if (SameText(f->HeadDesc, descriptor)) return f;
  return nullptr;
}

// ---------------------------------------------------------------- registration

namespace SL3_SClasses {

// The numbers agree with those noted at the classes in the header. The nested TLTO_TblFldEntry is
// registered by RegisterObjectTypeStreamClasses.
void RegisterInventoryStreamClasses() {
  RegisterLegacyRecord<TIVO_GenericDes>(u"TIVO_GenericDes", 2100);
  RegisterLegacyRecord<TIVO_STFGRP>(u"TIVO_STFGRP", 2101);
  RegisterLegacyRecord<TIVO_DATTYP>(u"TIVO_DATTYP", 2102);
  RegisterLegacyRecord<TIVO_INVTYP>(u"TIVO_INVTYP", 2103);
  RegisterLegacyRecord<TIVO_INV>(u"TIVO_INV", 2104);
  RegisterLegacyRecord<TIVO_ExtField>(u"TIVO_ExtField", 2118);
}

void RegisterInventoryOptionStreamClasses() {
  RegisterLegacyRecord<TDTO_Filter>(u"TDTO_Filter", 2120);
  RegisterLegacyRecord<TDTO_ColorSheme>(u"TDTO_ColorSheme", 2121);
  RegisterLegacyRecord<TDTO_CalcFormula>(u"TDTO_CalcFormula", 2122);
  RegisterLegacyRecord<TDTO_DatType>(u"TDTO_DatType", 2123);
  RegisterLegacyRecord<TDTO_SetOfOptions>(u"TDTO_SetOfOptions", 2124);
  RegisterLegacyRecord<TDTO_DTOptions>(u"TDTO_DTOptions", 2125);
  RegisterLegacyRecord<TDTO_FieldList>(u"TDTO_FieldList", 2126);
  RegisterLegacyRecord<TIVO_Methode>(u"TIVO_Methode", 2127);
  RegisterLegacyRecord<TIVO_DatTypMethoden>(u"TIVO_DatTypMethoden", 2128);
  RegisterLegacyRecord<TIVO_Methoden>(u"TIVO_Methoden", 2129);
  RegisterLegacyRecord<TIVO_Selector>(u"TIVO_Selector", 2130);
  RegisterLegacyRecord<TIVO_DatSelection>(u"TIVO_DatSelection", 2131);
  RegisterLegacyRecord<TIVO_Selections>(u"TIVO_Selections", 2132);
  RegisterLegacyRecord<TSVO_InvID>(u"TSVO_InvID", 2133);
  RegisterLegacyRecord<TDTO_Plausibility>(u"TDTO_Plausibility", 2134);
  // Used by TIVO_DATTYP from minor 3 on, although the other inventory classes are registered in
  // RegisterInventoryStreamClasses.
  RegisterLegacyRecord<TBAO_ShortCut>(u"TBAO_ShortCut", 2150);
}

void RegisterCompListStreamClasses() {
  RegisterLegacyRecord<TBWO_CompListEntry>(u"TBWO_CompListEntry", 2105);
  RegisterLegacyRecord<TBWO_CompList>(u"TBWO_CompList", 2106);
  RegisterLegacyRecord<TBWO_CompListGroup>(u"TBWO_CompListGroup", 2107);
  RegisterLegacyRecord<TBWO_DatTypListen>(u"TBWO_DatTypListen", 2108);
  RegisterLegacyRecord<TBWO_CompListObj>(u"TBWO_CompListObj", 2109);
}

void RegisterFilterStreamClasses() {
  RegisterLegacyRecord<TSVO_SEPEntry>(u"TSVO_SEPEntry", 2004);
  // The loading subclass is registered under the name of its base class. GetFltr can then treat
  // the loaded objects as plain TSVO_SEPFltr.
  RegisterLegacyRecord<TLegacySEPFltr>(u"TSVO_SEPFltr", 2005);
  RegisterLegacyRecord<TSVO_SEPFltrs>(u"TSVO_SEPFltrs", 2006);
  RegisterLegacyRecord<TSVO_SONFltr>(u"TSVO_SONFltr", 2007);
  RegisterLegacyRecord<TSVO_SONFltrs>(u"TSVO_SONFltrs", 2008);
  RegisterLegacyRecord<TLTO_GenericDes>(u"TLTO_GenericDes", 2073);
  RegisterLegacyRecord<TLTO_MaskList>(u"TLTO_MaskList", 2082);
  RegisterLegacyRecord<TLTO_MaskReg>(u"TLTO_MaskReg", 2083);
  RegisterLegacyRecord<TPJO_BasicPrjParam>(u"TPJO_BasicPrjParam", 2085);
  RegisterLegacyRecord<TPJO_PrjID>(u"TPJO_PrjID", 2086);
}

}  // namespace SL3_SClasses

}  // namespace stavix
