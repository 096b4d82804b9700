/*
 * Reads legacy dictionary records from a TSReader stream and answers lookups on them. The
 * dictionary load is the centre: it reads the header, picks a text mode from the default language,
 * then pulls in the code, text, parameter, sign and tree collections through ReadRecord. Fields
 * must be read in exactly the order shown, because the stream is sequential and newer fields are
 * gated by a minor version number. The text mode is state on the reader shared by nested records,
 * so each switch is scoped or put back. Collections take their keys from the KeyOf overrides, and
 * lookups return pointers into the loaded collections, or null.
 */
#include "legacy/LEG_RecordsDictionaries.h"

#include "core/EStavixError.h"
#include "legacy/SL3_SClasses.h"

namespace stavix {

namespace {
// Only language code 22 selects mode 1; every other code, including 0 and negative ones, gives
// mode 0.
uint8_t ModeOfLanguage(int languageCode) { return languageCode == 22 ? 1 : 0; }

// A decimal integer (optional sign, digits, 32-bit); `ok` false otherwise.
int32_t ParseDecimal(StringView s, bool& ok) {
  ok = false;
  size_t i = 0;
  bool neg = false;
  // The sign is consumed before the emptiness check below, so a lone "-" fails just like an empty
  // string.
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
  if (i == s.size()) return 0;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < u'0' || s[i] > u'9') return 0;
    v = v * 10 + (s[i] - u'0');
    // Checking after each digit keeps v at 2147483648 or less before the next multiplication, so
    // the 64-bit value cannot overflow however long the input is. One more than INT32_MAX is let
    // through here because "-2147483648" is valid; "2147483648" without the minus is rejected by
    // the range check after the sign is applied.
    if (v > int64_t(INT32_MAX) + 1) return 0;
  }
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return 0;
  ok = true;
  return int32_t(v);
}

// Text that is not a number gives 0, so callers cannot tell it from a genuine "0".
int32_t DecimalOrZero(StringView s) {
  bool ok = false;
  const int32_t v = ParseDecimal(s, ok);
  return ok ? v : 0;
}
}  // namespace

// ---------------------------------------------------------------- registration

void TWBO_DicType::Load(TSReader& r) {
  const uint8_t minor = LegacyVersion(r, kLegDicReg).VLo;
  Descriptor = r.ReadDescriptor();
  const std::string name = r.ReadIdText();
  DicOptions = r.ReadI32();
  Dic_DefLng = r.ReadByte();
  Dic_Char = r.ReadString16();
  // The name precedes its language code in the stream, so it is kept as raw bytes and converted
  // only once Dic_DefLng is known.
  DisplayName = ConvertByLanguageCode(name, Dic_DefLng);
  // Records below these minor versions end earlier; reading on would consume bytes of whatever
  // follows. The extension fields then keep the values they had before the load.
  if (minor >= 1) {
    Dic_ExtWB = r.ReadByte() != 0;
    Dic_ExtTab = r.ReadString();
    Dic_ExtTabCode = r.ReadString();
    Dic_ExtTabLong = r.ReadString();
  }
  if (minor >= 2) Dic_ExtTabNorm = r.ReadString();
}

void TWBO_DicReg::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegDicReg);
  WBO_DicTypes = ReadRecord<TColl>(r);
}

// ---------------------------------------------------------------- codes and texts

void TWBO_CItem::Load(TSReader& r) {
  Code_Inp = r.ReadString();
  Code_Db = r.ReadString();
  Code_Opt = r.ReadI32();
  LongIdx = r.ReadI16();
}

void TWBO_LItem::Load(TSReader& r) {
  Code_Txt = r.ReadString();
  KurzIdx = r.ReadI16();
}

// The sort and search key is the input code, not Code_Db. An item of another type yields an empty
// key instead of failing.
String TWBO_CodeC::KeyOf(const TSObject* item) const {
  const auto* c = dynamic_cast<const TWBO_CItem*>(item);
  return c ? c->Code_Inp : String();
}

String TWBO_LongC::KeyOf(const TSObject* item) const {
  const auto* c = dynamic_cast<const TWBO_LItem*>(item);
  return c ? c->Code_Txt : String();
}

// Works on the same item type as TWBO_LongC, but orders by the number KurzIdx instead of by the
// text.
int64_t TWBO_LongIdx::KeyOf(const TSObject* item) const {
  const auto* c = dynamic_cast<const TWBO_LItem*>(item);
  return c ? c->KurzIdx : 0;
}

// ---------------------------------------------------------------- sign definitions

void TWBO_SignDef::Load(TSReader& r) {
  const uint8_t minor = LegacyVersion(r, kLegDicStm).VLo;
  TrcDrv = r.ReadByte();
  Opt1 = r.ReadI32();
  Opt2 = r.ReadI32();
  Opt3 = r.ReadI32();
  {
    // Only DinKurz depends on the sign's own language. The inner block ends the switch at once, so
    // the fields after it and the enclosing record continue in the previous mode.
    TextModeSwitch mode(r, ModeOfLanguage(TrcDrv));
    DinKurz = r.ReadString();
  }
  SignNr1 = r.ReadI16();
  SignNr2 = r.ReadI16();
  SignC = r.ReadU32();
  BackC = r.ReadU32();
  if (minor >= 2) {
    LineC = r.ReadU32();
    RelWide = r.ReadByte();
    RelFormel = r.ReadString();
  } else {
    // Older records lack these three fields. They are set explicitly so that reloading an existing
    // object leaves no stale values, and a width of 100 is one of the two that IsEmpty accepts as
    // unset.
    LineC = 0;
    RelWide = 100;
    RelFormel.clear();
  }
  // Neither value is in the stream at any version, so both are reset on each load.
  RelStart = 0;
  Quanti = 0;
}

// Empty means nothing differs from the defaults: the background must be 0xFFFFFF, not 0, and the
// width may be 100 or 0. The language code TrcDrv is not considered, so a definition that carries
// only a language still counts as empty.
bool TWBO_SignDef::IsEmpty() const {
  return DinKurz.empty() && SignNr1 == 0 && SignNr2 == 0 && SignC == 0 && BackC == 0xFFFFFF &&
         (RelWide == 100 || RelWide == 0) && RelFormel.empty() && Opt1 == 0 && Opt2 == 0 && Opt3 == 0;
}

// Unlike Load, this takes RelStart from the caller. RelFormel and Quanti are not parameters and
// keep their initial values.
std::unique_ptr<TWBO_SignDef> TWBO_SignDef::Create(uint8_t languageCode, double relStart, uint8_t relWide,
                                                   uint32_t backC, uint32_t signC, int16_t signNr1, int16_t signNr2,
                                                   const String& dinKurz, int32_t opt1, int32_t opt2, int32_t opt3) {
  auto d = std::make_unique<TWBO_SignDef>();
  d->TrcDrv = languageCode;
  d->RelStart = relStart;
  d->RelWide = relWide;
  d->BackC = backC;
  d->SignC = signC;
  d->SignNr1 = signNr1;
  d->SignNr2 = signNr2;
  d->DinKurz = dinKurz;
  d->Opt1 = opt1;
  d->Opt2 = opt2;
  d->Opt3 = opt3;
  d->LineC = 0;
  return d;
}

void TWBO_CodeDIN::Load(TSReader& r) {
  const uint8_t minor = LegacyVersion(r, kLegDicStm).VLo;
  SignCode = r.ReadString();
  SignDefs = ReadRecord<TColl>(r);
  if (minor < 1) return;
  // From minor version 1 a marker follows: 0 means no lists, 50 means a counted set of string
  // lists, and any other value raises an error because the layout after it is unknown.
  const uint16_t marker = r.ReadU16();
  if (marker == 0) return;
  if (marker != 50) throw EStavixError::CreateResFmt(3208, {IntToStr(marker)});
  const uint32_t n = r.ReadU32();
  // Dividing the remaining size, rather than multiplying n, avoids overflow. With 60 bytes left,
  // at most 10 lists are accepted, so a corrupt count fails before the loop starts.
  if (n > r.Remaining() / 6) throw EReadError();  // each list takes at least six bytes
  for (uint32_t i = 0; i < n; ++i) {
    // Lists beyond the third are read and dropped, which keeps the stream position right for the
    // next record.
    std::vector<String> list = r.ReadUSStrColl();
    if (i == 0) S3Types = std::move(list);
    else if (i == 1) S3Transitions = std::move(list);
    else if (i == 2) S3Attributes = std::move(list);
  }
}

// Returns the first definition with exactly this language code, with no fallback to another
// language. The result still belongs to SignDefs.
TWBO_SignDef* TWBO_CodeDIN::ReturnSignDef(uint8_t languageCode) const {
  if (!SignDefs) return nullptr;
  for (TWBO_SignDef* d : SignDefs->ItemsOf<TWBO_SignDef>())
    if (d->TrcDrv == languageCode) return d;
  return nullptr;
}

std::unique_ptr<TWBO_CodeDIN> TWBO_CodeDIN::Create(const String& signCode, std::unique_ptr<TColl> signDefs) {
  auto c = std::make_unique<TWBO_CodeDIN>();
  c->SignCode = signCode;
  // A null list becomes an empty collection, so objects built here always have SignDefs.
  c->SignDefs = signDefs ? std::move(signDefs) : std::make_unique<TColl>();
  return c;
}

String TWBO_DINTAB::KeyOf(const TSObject* item) const {
  const auto* c = dynamic_cast<const TWBO_CodeDIN*>(item);
  return c ? c->SignCode : String();
}

// Tries the numbered variant first, then the plain code: "A" with number 2 looks for "A2" and then
// "A". Number 0 skips the first step. The index is meaningful only when the result is true.
bool TWBO_DINTAB::SearchCode(const String& code, int& index, uint8_t number) const {
  index = 0;
  if (code.empty()) return false;
  if (number != 0 && Search(code + IntToStr(number), index)) return true;
  return Search(code, index);
}

void TWBO_DicPar::Load(TSReader& r) {
  const uint8_t minor = LegacyVersion(r, kLegDicStm).VLo;
  ParamName = r.ReadString();
  ParamTrc = r.ReadByte();
  {
    TextModeSwitch mode(r, ModeOfLanguage(ParamTrc));
    ParamTxt = r.ReadString();
  }
  if (minor >= 1)
    ParamDIN = ReadRecord<TWBO_CodeDIN>(r);
  else
    ParamDIN = TWBO_CodeDIN::Create(ParamName, nullptr);
}

bool TWBO_DicPar::IsTYP() const { return ParamName.size() >= 4 && SameText(StringView(ParamName).substr(0, 4), u"$TYP"); }

// Takes the number after the prefix, which is matched without regard to case: "$typ12" gives 12,
// while "$TYP" and "$TYPx" give 0.
int32_t TWBO_DicPar::GetTypeNumber() const { return IsTYP() ? DecimalOrZero(StringView(ParamName).substr(4)) : 0; }

// ---------------------------------------------------------------- code tree

void TWBO_TreeEntry::Load(TSReader& r) {
  EntryID = r.ReadU32();
  ParentID = r.ReadU32();
  SortID = r.ReadU32();
  EntryType = r.ReadByte();
  EntryIdx = r.ReadU16();
  AbsoluteIdx = r.ReadU32();
}

int64_t TWBO_SortedTreeEntries::KeyOf(const TSObject* item) const {
  const auto* e = dynamic_cast<const TWBO_TreeEntry*>(item);
  // Widening the unsigned id to 64 bits keeps ids above INT32_MAX positive, matching the key that
  // GetByEntryID searches for.
  return e ? int64_t(e->EntryID) : 0;
}


void TWBO_TreeEntries::Load(TSReader& r) { TreeEntries = ReadRecord<TWBO_SortedTreeEntries>(r); }

std::unique_ptr<TWBO_TreeEntries> TWBO_TreeEntries::Create() {
  auto t = std::make_unique<TWBO_TreeEntries>();
  t->TreeEntries = std::make_unique<TWBO_SortedTreeEntries>();
  t->TreeEntries->FDuplicates = false;
  return t;
}

TWBO_TreeEntry* TWBO_TreeEntries::GetByEntryID(uint32_t id) const {
  int i = 0;
  if (!TreeEntries || !TreeEntries->Search(int64_t(id), i)) return nullptr;
  return dynamic_cast<TWBO_TreeEntry*>(TreeEntries->At(size_t(i)));
}

// Scans the whole tree, since it is keyed by EntryID and not by parent. Only direct children are
// added, as the same pointers the tree holds, and entries already in the list stay there.
void TWBO_TreeEntries::GetSortedChildEntries(uint32_t parentId, TWBO_SortIDTreeEntries& list) const {
  if (!TreeEntries) return;
  for (TWBO_TreeEntry* e : TreeEntries->ItemsOf<TWBO_TreeEntry>())
    if (e->ParentID == parentId) list.Insert(e);
}

void TWBO_TreeClassEntry::Load(TSReader& r) {
  TreeClassName = r.ReadString();
  TreeClassOpt = r.ReadU16();
  TreeClassData = r.ReadString();
}

void TWBO_TreeClassEntries::Load(TSReader& r) { TreeClassEntries = ReadRecord<TColl>(r); }

std::unique_ptr<TWBO_TreeClassEntries> TWBO_TreeClassEntries::Create() {
  auto t = std::make_unique<TWBO_TreeClassEntries>();
  t->TreeClassEntries = std::make_unique<TColl>();
  return t;
}

// ---------------------------------------------------------------- dictionary

void TWBO_DIC::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegDicStm);
  Descriptor = r.ReadDescriptor();
  const std::string name = r.ReadIdText();
  DicOptions = r.ReadI32();
  Dic_DefTrc = r.ReadI16();
  Dic_Char = r.ReadString16();
  DisplayName = ConvertByLanguageCode(name, Dic_DefTrc);
  // The codes, texts and parameters in the default language's code page; the
  // mode before is back when the record ends, also on failure.
  TextModeSwitch mode(r, ModeOfLanguage(Dic_DefTrc));
  // Remembered because the loop below overwrites the reader's mode.
  const uint8_t defaultMode = r.TextMode();
  CodeTab = ReadRecord<TWBO_CodeC>(r);
  LongTab = ReadRecord<TWBO_LongC>(r);
  // The 32 language tables have no code of their own in the stream; position alone tells them
  // apart. Code 22 goes to slot 21 and is read in mode 1, the others in mode 0.
  for (int code = 1; code <= 32; ++code) {
    r.SetTextMode(ModeOfLanguage(code));
    LngTabs[size_t(code - 1)] = ReadRecord<TWBO_LongIdx>(r);
  }
  // The loop ends in mode 0, left by code 32. With default language 22 the parameters below need
  // mode 1 again.
  r.SetTextMode(defaultMode);
  Dic_Params = ReadRecord<TColl>(r);
  Dic_DinTab = ReadRecord<TWBO_DINTAB>(r);
  Din_Params = ReadRecord<TColl>(r);
  ExtIntCode = r.ReadStrColl();
  if (Version.VLo >= 2) {
    Dic_Tree = ReadRecord<TWBO_TreeEntries>(r);
    Dic_TCE = ReadRecord<TWBO_TreeClassEntries>(r);
  } else {
    // Older dictionaries have no tree, so empty containers are created and lookups find nothing
    // rather than meeting a null pointer.
    Dic_Tree = TWBO_TreeEntries::Create();
    Dic_TCE = TWBO_TreeClassEntries::Create();
  }
}

TWBO_CodeDIN* TWBO_DIC::CODE_GetSignDefs(const String& code) const {
  int i = 0;
  if (!Dic_DinTab || code.empty() || !Dic_DinTab->Search(code, i)) return nullptr;
  return dynamic_cast<TWBO_CodeDIN*>(Dic_DinTab->At(size_t(i)));
}

// Table 0 searches Dic_Params and table 1 Din_Params; other numbers give null. Names are compared
// without regard to case, and the first match wins.
TWBO_DicPar* TWBO_DIC::FindSysVar(int table, const String& name, uint8_t languageCode) const {
  const TColl* list = table == 0 ? Dic_Params.get() : table == 1 ? Din_Params.get() : nullptr;
  if (!list) return nullptr;
  auto find = [&](uint8_t code) -> TWBO_DicPar* {
    for (TWBO_DicPar* p : list->ItemsOf<TWBO_DicPar>())
      if (p->ParamTrc == code && SameText(p->ParamName, name)) return p;
    return nullptr;
  };
  // An explicit language is strict, with no fallback. Code 0 tries the dictionary's default
  // language first, then entries stored under language 0.
  if (languageCode != 0) return find(languageCode);
  if (TWBO_DicPar* p = find(uint8_t(Dic_DefTrc & 0xFF))) return p;
  return find(0);
}

String TWBO_DIC::FindSysVarText(int table, const String& name, uint8_t languageCode) const {
  const TWBO_DicPar* p = FindSysVar(table, name, languageCode);
  return p ? p->ParamTxt : String();
}

// The result comes from the parameter's text, not its name: type "5" looks up "$TYP5" in
// Din_Params, and a text of "12" gives 12. A missing entry or non-numeric text gives 0.
int32_t TWBO_DIC::GetNormTypeOfType(const String& type) const {
  if (type.empty()) return 0;
  return DecimalOrZero(FindSysVarText(1, u"$TYP" + type, 0));
}

// ---------------------------------------------------------------- registration

namespace SL3_SClasses {

// Pairs each record class with its stream name and a distinct number. The numbers run from 2040 to
// 2057, and 2052 is not assigned here.
void RegisterDictionaryStreamClasses() {
  RegisterLegacyRecord<TWBO_CItem>(u"TWBO_CItem", 2040);
  RegisterLegacyRecord<TWBO_LItem>(u"TWBO_LItem", 2041);
  RegisterLegacyRecord<TWBO_CodeC>(u"TWBO_CodeC", 2042);
  RegisterLegacyRecord<TWBO_LongC>(u"TWBO_LongC", 2043);
  RegisterLegacyRecord<TWBO_LongIdx>(u"TWBO_LongIdx", 2044);
  RegisterLegacyRecord<TWBO_DicPar>(u"TWBO_DicPar", 2045);
  RegisterLegacyRecord<TWBO_SignDef>(u"TWBO_SignDef", 2046);
  RegisterLegacyRecord<TWBO_CodeDIN>(u"TWBO_CodeDIN", 2047);
  RegisterLegacyRecord<TWBO_DINTAB>(u"TWBO_DINTAB", 2048);
  RegisterLegacyRecord<TWBO_DIC>(u"TWBO_DIC", 2049);
  RegisterLegacyRecord<TWBO_DicType>(u"TWBO_DicType", 2050);
  RegisterLegacyRecord<TWBO_DicReg>(u"TWBO_DicReg", 2051);
  RegisterLegacyRecord<TWBO_TreeClassEntry>(u"TWBO_TreeClassEntry", 2053);
  RegisterLegacyRecord<TWBO_TreeClassEntries>(u"TWBO_TreeClassEntries", 2054);
  RegisterLegacyRecord<TWBO_TreeEntry>(u"TWBO_TreeEntry", 2055);
  RegisterLegacyRecord<TWBO_SortedTreeEntries>(u"TWBO_SortedTreeEntries", 2056);
  RegisterLegacyRecord<TWBO_TreeEntries>(u"TWBO_TreeEntries", 2057);
}

}  // namespace SL3_SClasses

}  // namespace stavix
