/*
 * Implements the dictionary object tree: a description, the codes and parameters with their texts
 * per language, type parameters and a code tree. The numbered slots set up in InitProperties hold
 * the data, while the sorted indexes, the delimiter characters and the number range are derived
 * from it and have to be rebuilt after a change. PrepareRuntimes and REFRESH_CodesRuntimes do this
 * for the codes, and both sort before they index. Streams with a current header go to the base
 * loader; older or foreign ones go to a registered converter.
 */
#include "dictionaries/TS_Dictionary.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "dictionaries/DictionaryServices.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryDescription, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryCodeSign, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryCodeGraphic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryCodeGrammar, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryCodeTypes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryCodeDef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryCodeDefs, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryCode, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryCodes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryParamDef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryParamDefs, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryTypeParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryTypeParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryTreeNodes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryTreeNode, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryTree, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Dictionary, TS_Stavix)

// ---------------------------------------------------------------- description

void TSClass_DictionaryDescription::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitProperty<TS_PropertyWord16>(4);
  InitProperty<TS_PropertyString>(5);
}

void TSClass_DictionaryDescription::SetDefaults() {
  inherited::SetDefaults();
  // The Dic_Cut fields are derived, not stored as properties. Code that changes the delimiters or
  // options later has to call PrepareDelimiters again, as PrepareEmptyDictionary does.
  PrepareDelimiters();
}

void TSClass_DictionaryDescription::PrepareDelimiters() {
  const String d = Delimiters();
  Dic_CutChar.assign(d.begin(), d.end());
  // The option decides what the first character means. With it, "/-" gives main '/' and definition
  // '-', and "/" alone leaves the definition delimiter 0. Without it, "/-" gives main 0 and
  // definition '/'. Dic_CutChar receives the full string in both cases.
  if (UseMainAndDefDelimiter()) {
    Dic_CutMain = d.empty() ? 0 : d[0];
    Dic_CutDef = d.size() < 2 ? 0 : d[1];
  } else {
    Dic_CutMain = 0;
    Dic_CutDef = d.empty() ? 0 : d[0];
  }
}

bool TSClass_DictionaryDescription::ZAZI_IsDGK5() const { return SameText(Descriptor(), u"SHDGK5"); }

bool TSClass_DictionaryDescription::IsInMem() const {
  const String d = Descriptor();
  // The length test guards the prefix comparison: "%IMDX" matches and "%IM" does not. The two
  // names with "$" must match as a whole.
  return (d.size() >= 4 && SameText(StringView(d).substr(0, 4), u"%IMD")) || SameText(d, u"$GEGTYPE") ||
         SameText(d, u"$GEGBEHA");
}

bool TSClass_DictionaryDescription::CheckSpaces(StringView s) const {
  // Here blanks inside the text are allowed and only the ends are tested: "A 1" passes, while "
  // A1" and "A1 " fail because a blank sorts below '!'. For other dictionaries "A 1" already
  // fails. An empty text passes in both branches.
  if (ZAZI_IsDGK5()) return s.empty() || (s.front() >= u'!' && s.back() >= u'!');
  return s.find(u' ') == StringView::npos;
}

// ---------------------------------------------------------------- code parts

void TSClass_DictionaryCodeSign::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyWord16>(2);
  InitProperty<TS_PropertyWord16>(3);
  InitProperty<TS_PropertyWord32>(4);
  // The default is written only when InitProperty returns true; otherwise the value in the slot is
  // left alone.
  if (InitProperty<TS_PropertyWord32>(5)) SetPVWord32(5, 0xFFFFFF);
  if (InitProperty<TS_PropertyByte>(6)) SetPVByte(6, 100);
  InitProperty<TS_PropertyString>(7);
  if (InitProperty<TS_PropertyByte>(8)) SetPVBoolean(8, false);
}

String TSClass_DictionaryCodeSign::GetUserClassName() const { return GetMessage(1561); }

void TSClass_DictionaryCodeGraphic::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyWord16>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
  InitProperty<TS_PropertyByte>(5);
}

void TSClass_DictionaryCodeGrammar::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetPVByte(2, uint8_t(TCWB_GrammatikType::gcgrat_unknown));
}

void TSClass_DictionaryCodeTypes::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_IDList>(1);
  InitStavixClass<TSClass_IDList>(2);
  InitStavixClass<TSClass_IDList>(3);
}

String TSClass_DictionaryCodeTypes::GetUserClassName() const { return GetMessage(3469); }

bool TSClass_DictionaryCodeTypes::HasTypeInfo() const {
  // The bounds match the three list slots set up in InitProperties. A missing list counts as
  // empty, and one filled list is enough.
  for (uint8_t i = 1; i <= 3; ++i)
    if (auto* l = GetChild<TSClass_IDList>(i); l && l->Count() > 0) return true;
  return false;
}

void TSClass_DictionaryCodeDef::InitProperties() {
  inherited::InitProperties();
  // Slot 1 has to stay the 16-bit language id, because FindDefByLanguage reads it by number. The
  // same holds for the parameter definitions.
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_DictionaryCodeSign>(4);
  InitStavixClass<TSClass_DictionaryCodeGraphic>(5);
  InitStavixClass<TSClass_DictionaryCodeGrammar>(6);
}

// Registry class of the list that holds the registered dictionaries: inside
// it codes show no signs.
static constexpr uint16_t kDictionaryRegistrationClassId = 864;

void TSClass_DictionaryCodeDef::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection() || HasAsParent(kDictionaryRegistrationClassId)) return;
  TreeViewUI_AddChildClass(Sign());
}

String TSClass_DictionaryCodeDef::GetUserClassName() const {
  return LanguageID() != 0 ? TableSetTypeName(LanguageID()) : GetMessage(3469);
}

String TSClass_DictionaryCodeDef::LongWithoutComment() const {
  const String l = Long();
  // The last "[" starts the comment, so "A [b] [c]" becomes "A [b]". If that bracket is the first
  // character, the text is returned whole. A closing bracket is not required.
  const size_t p = l.rfind(u'[');
  if (p == String::npos || p == 0) return l;
  // The comment is separated by a blank; a "[" that follows directly on
  // another character keeps that character.
  const size_t cut = l[p - 1] == u' ' ? p - 1 : p;
  // For "Arm  [x]" the bracket is at 5 and the cut at 4, which leaves "Arm " with one blank; the
  // trim removes it.
  return Ext_Str::TrimRight(StringView(l).substr(0, cut));
}

uint16_t DictionaryDefaultLanguageOf(const TS_Stavix* object) {
  auto* d = static_cast<TSClass_Dictionary*>(object->GetParentClass(TSClass_Dictionary::StaticClassInfo()));
  // An object outside a dictionary gives 0, and so does a dictionary without a description.
  // Callers cannot tell these cases from a description whose language id is 0.
  if (!d) return 0;
  auto* desc = d->GetDescription();
  return desc ? desc->LanguageID() : 0;
}

// Shared search for code and parameter definitions. It scans in list order and the first match
// wins; items of another class are skipped, and nullptr means the language has no entry.
template <class Def>
static Def* FindDefByLanguage(const TS_Stavix& defs, uint16_t languageId) {
  for (TS_Object* o : defs)
    if (o->IsObject()) {
      auto* s = static_cast<TS_Stavix*>(o);
      if (s->Is<Def>() && s->GetPVWord16(1) == languageId) return static_cast<Def*>(s);
    }
  return nullptr;
}

void TSClass_DictionaryCodeDefs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DictionaryCodeDef>();
}

void TSClass_DictionaryCodeDefs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DictionaryCodeDef::StaticClassInfo();
  options.MinItemCount = 1;
}

String TSClass_DictionaryCodeDefs::GetUserClassName() const { return GetMessage(1795); }

TSClass_DictionaryCodeDef* TSClass_DictionaryCodeDefs::FindCodeDef(uint16_t languageId) const {
  return FindDefByLanguage<TSClass_DictionaryCodeDef>(*this, languageId);
}

void TSClass_DictionaryCodeDefs::CheckDefaultItem() {
  // Can be called repeatedly: once a default definition is found, nothing is added.
  if (!DefaultCodeDef()) LanguageCodeDefNeeded(DefaultLanguageID());
}

TSClass_DictionaryCodeDef* TSClass_DictionaryCodeDefs::LanguageCodeDefNeeded(uint16_t languageId) {
  // Searching before adding keeps a second entry for the same language from arising here. A new
  // entry gets only its language id; the texts are up to the caller.
  if (auto* d = FindCodeDef(languageId)) return d;
  auto* d = static_cast<TSClass_DictionaryCodeDef*>(AddClassToCollection(TSClass_DictionaryCodeDef::StaticClassInfo()));
  d->SetLanguageID(languageId);
  return d;
}

void TSClass_DictionaryCodeDefs::RemoveCodeDef(uint16_t languageId) {
  // A language without an entry is ignored. Pointers to the removed definition must not be used
  // afterwards.
  if (auto* d = FindCodeDef(languageId)) FreeI(d);
}

// ---------------------------------------------------------------- code

void TSClass_DictionaryCode::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitStavixClass<TSClass_DictionaryCodeDefs>(4);
  if (InitProperty<TS_PropertyByte>(5)) SetTranslateNumberType(TDictCodeTranslateNumberType::dctnu_Empty);
  InitProperty<TS_PropertyWord32>(6);
  InitProperty<TS_PropertyByte>(7);
  InitStavixClass<TSClass_DictionaryCodeTypes>(8);
  InitProperty<TS_PropertyString>(9);
}

void TSClass_DictionaryCode::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // Showing a code can change its data: a missing default definition is created here, even inside
  // the registration list, where no sign node follows.
  CodeDefs()->CheckDefaultItem();
  if (HasAsParent(kDictionaryRegistrationClassId)) return;
  if (TSClass_DictionaryCodeDef* def = CodeDefs()->DefaultCodeDef()) TreeViewUI_AddChildClass(def->Sign());
}

void TSClass_DictionaryCode::SetDefaults() {
  inherited::SetDefaults();
  if (auto* defs = CodeDefs()) defs->CheckDefaultItem();
}

// SortCodes orders the list by this value, so changing a code's text calls for a new sort and new
// indexes.
Variant TSClass_DictionaryCode::GetSortValue() const { return Variant::FromString(Code()); }

String TSClass_DictionaryCode::DefaultLong() const {
  auto* defs = CodeDefs();
  auto* d = defs ? defs->DefaultCodeDef() : nullptr;
  // A missing default definition reads as an empty text, the same as a definition whose text is
  // empty.
  return d ? d->Long() : String();
}

void TSClass_DictionaryCode::SetDefaultLong(const String& v) {
  auto* defs = CodeDefs();
  // Without a default definition the text is dropped silently, so a caller that needs it stored
  // first calls CheckDefaultItem, as PrepareEmptyDictionary does.
  if (auto* d = defs ? defs->DefaultCodeDef() : nullptr) d->SetLong(v);
}

String TSClass_DictionaryCode::DefaultNormText() const {
  auto* defs = CodeDefs();
  auto* d = defs ? defs->DefaultCodeDef() : nullptr;
  return d ? d->Norm() : String();
}

void TSClass_DictionaryCode::SetDefaultNormText(const String& v) {
  auto* defs = CodeDefs();
  if (auto* d = defs ? defs->DefaultCodeDef() : nullptr) d->SetNorm(v);
}

int TSClass_DictionaryCode::CodeGroupOptionType() const {
  const uint32_t o = CodeGroupOptions();
  // The lowest set bit of bits 0 to 5 wins: options 4 give type 3, and options 6 give type 2.
  // Higher bits are ignored, and 0 means that no group type is set.
  for (int b = 0; b <= 5; ++b)
    if (o & (1u << b)) return b + 1;
  return 0;
}

void TSClass_DictionaryCode::SetCodeGroupOptionType(int t) {
  // Replaces the whole option word, including bits above 5. Type 3 stores 4; a type outside 1 to 6
  // stores 0.
  SetCodeGroupOptions(t >= 1 && t <= 6 ? (1u << (t - 1)) : 0u);
}

bool TSClass_DictionaryCode::HasInputCategory(StringView category) const {
  // An empty category on either side means no restriction. Otherwise one entry of the
  // comma-separated list has to match regardless of case: "A,B" accepts "b" and rejects "C".
  if (category.empty()) return true;
  const String cats = CodeCategories();
  if (cats.empty()) return true;
  Ext_Str::StringList parts;
  Ext_Str::SplitByChar(cats, u',', parts, true, false);
  return std::any_of(parts.begin(), parts.end(), [&](const String& p) { return SameText(p, category); });
}

namespace {
struct NumberTypeBit {
  // Bit position counted from 0, not a mask; both packing and unpacking shift by it.
  int Bit;
  TDictCodeTranslateNumberType Type;
};
// In the order in which unpacking decides.
constexpr NumberTypeBit kNumberTypeBits[] = {
    {3, TDictCodeTranslateNumberType::dctnu_Anteil1}, {4, TDictCodeTranslateNumberType::dctnu_Anteil2},
    {2, TDictCodeTranslateNumberType::dctnu_Menge1},  {8, TDictCodeTranslateNumberType::dctnu_Menge2},
    {9, TDictCodeTranslateNumberType::dctnu_Qualitaet}, {10, TDictCodeTranslateNumberType::dctnu_Menge3}};
}  // namespace

uint32_t TSClass_DictionaryCode::GetObjectCodeOpt() const {
  uint32_t r = 0;
  if (TranslateOptionRemoveSeparator()) r |= 1u << 1;
  if (SyntaxOptionColon()) r |= 1u << 5;
  if (SyntaxOptionParenthesis()) r |= 1u << 6;
  if (GraphicOptionRemoveSign()) r |= 1u << 7;
  // At most one number type is packed, and dctnu_Empty has no table entry, so it sets no bit. A
  // code with the colon option and dctnu_Menge1 gives 32 + 4 = 36.
  for (const auto& nb : kNumberTypeBits)
    if (TranslateNumberType() == nb.Type) r |= 1u << nb.Bit;
  return r;
}

void TSClass_DictionaryCode::SetObjectCodeOpt(uint32_t value) {
  // Only the bits read here and those in kNumberTypeBits survive. Others, such as bit 0, are
  // ignored and do not come back from GetObjectCodeOpt.
  auto bit = [&](int b) { return (value >> b) & 1u; };
  SetTranslateOptionRemoveSeparator(bit(1));
  SetSyntaxOptionColon(bit(5));
  SetSyntaxOptionParenthesis(bit(6));
  SetGraphicOptionRemoveSign(bit(7));
  TDictCodeTranslateNumberType t = TDictCodeTranslateNumberType::dctnu_Empty;
  // The first table entry whose bit is set decides. A value of 12 has bits 2 and 3 set; bit 3
  // stands first in the table, so the type becomes dctnu_Anteil1 and packing it again gives 8.
  for (const auto& nb : kNumberTypeBits)
    if (bit(nb.Bit)) {
      t = nb.Type;
      break;
    }
  SetTranslateNumberType(t);
}

// ---------------------------------------------------------------- codes

void TSClass_DictionaryCodes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DictionaryCode>();
}

void TSClass_DictionaryCodes::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  languages_ = TS_Stavix::CreateRuntime<TSClass_IDList>(this);
}

void TSClass_DictionaryCodes::SetDefaults() {
  inherited::SetDefaults();
  PrepareRuntimes();
}

void TSClass_DictionaryCodes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DictionaryCode::StaticClassInfo();
  options.MinItemCount = 1;
  options.HintRes = 3256;
}

String TSClass_DictionaryCodes::GetUserClassName() const { return GetMessage(4071); }

TSClass_DictionaryCode* TSClass_DictionaryCodes::CodeAt(int index) const {
  // An index out of range and an item of another class both give nullptr, which is why the loops
  // below test each result.
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o && o->Is<TSClass_DictionaryCode>() ? static_cast<TSClass_DictionaryCode*>(o) : nullptr;
}

TSClass_DictionaryCode* TSClass_DictionaryCodes::AddCode(const String& code) {
  // Neither looks for an existing equal code nor updates the indexes. After the last addition the
  // caller runs PrepareRuntimes, or REFRESH_CodesRuntimes on the dictionary.
  auto* c = static_cast<TSClass_DictionaryCode*>(AddClassToCollection(TSClass_DictionaryCode::StaticClassInfo()));
  c->SetCode(code);
  return c;
}

void TSClass_DictionaryCodes::PrepareRuntimes() {
  // Sorting has to come first, because the long-text and folded indexes store list positions that
  // a later sort would make wrong. The extIntCodes_ list is left out, since the options of the
  // dictionary decide whether it is needed.
  SortCodes();
  PrepareLongReferences();
  PrepareLanguageList();
  PrepareFoldedIndex();
}

void TSClass_DictionaryCodes::SortCodes() { SortUp(false); }

void TSClass_DictionaryCodes::PrepareLongReferences() {
  longReferences_.clear();
  longReferences_.reserve(size_t(Count()));
  for (int i = 0; i < Count(); ++i)
    if (auto* c = CodeAt(i)) longReferences_.push_back({c->DefaultLong(), i});
  // Stable: among equal texts the first code in code order stays.
  std::stable_sort(longReferences_.begin(), longReferences_.end(),
                   [](const auto& a, const auto& b) { return CompareStr(a.DefaultLong, b.DefaultLong) < 0; });
  // Removing neighbours is enough because the sort has put equal texts side by side. Codes at
  // positions 0, 1 and 2 with the texts "Arm", "Arm" and "Leg" leave the entries ("Arm", 0) and
  // ("Leg", 2).
  longReferences_.erase(std::unique(longReferences_.begin(), longReferences_.end(),
                                    [](const auto& a, const auto& b) { return a.DefaultLong == b.DefaultLong; }),
                        longReferences_.end());
}

void TSClass_DictionaryCodes::PrepareExtIntCodes() {
  extIntCodes_.clear();
  for (int i = 0; i < Count(); ++i)
    if (auto* c = CodeAt(i)) {
      String code = c->Code();
      // Only codes ending in a digit from 0 to 9 are kept: "A12" is taken, "12A" is not. The list
      // holds the code texts rather than positions, so sorting the codes does not affect it.
      if (!code.empty() && code.back() >= u'0' && code.back() <= u'9') extIntCodes_.push_back(std::move(code));
    }
  std::sort(extIntCodes_.begin(), extIntCodes_.end(), [](const String& a, const String& b) { return CompareStr(a, b) < 0; });
  extIntCodes_.erase(std::unique(extIntCodes_.begin(), extIntCodes_.end()), extIntCodes_.end());
}

void TSClass_DictionaryCodes::PrepareLanguageList() {
  if (!languages_) languages_ = TS_Stavix::CreateRuntime<TSClass_IDList>(this);
  // Emptied before refilling, so that a language whose last definition was removed does not linger
  // in the list.
  languages_->FreeAll();
  for (int i = 0; i < Count(); ++i)
    if (auto* c = CodeAt(i); c && c->CodeDefs())
      for (TS_Object* o : *c->CodeDefs())
        if (o->IsObject() && static_cast<TS_Stavix*>(o)->Is<TSClass_DictionaryCodeDef>())
          languages_->AddNotExistingID(static_cast<TSClass_DictionaryCodeDef*>(o)->LanguageID());
}

void TSClass_DictionaryCodes::PrepareFoldedIndex() {
  foldedIndex_.clear();
  foldedIndex_.reserve(size_t(Count()));
  for (int i = 0; i < Count(); ++i)
    if (auto* c = CodeAt(i)) foldedIndex_.emplace_back(UpperCaseAscii(c->Code()), i);
  std::sort(foldedIndex_.begin(), foldedIndex_.end(), [](const auto& a, const auto& b) {
    int r = CompareStr(a.first, b.first);
    // Equal keys are ordered by position, because std::sort alone does not keep their order.
    return r != 0 ? r < 0 : a.second < b.second;
  });
}

void TSClass_DictionaryCodes::CODE_DeleteCode(const String& code) {
  int i;
  if (!SearchExact(code, i)) return;
  // The position comes from the successful search above. Removing an item shifts those behind it,
  // so the position indexes are rebuilt; a new sort is not needed, since the remaining codes keep
  // their order.
  AtFree(i);
  PrepareExtIntCodes();
  PrepareLongReferences();
  PrepareLanguageList();
  PrepareFoldedIndex();
}

// ---------------------------------------------------------------- parameters

void TSClass_DictionaryParamDef::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

String TSClass_DictionaryParamDef::GetUserClassName() const { return GetMessage(3469); }

void TSClass_DictionaryParamDefs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DictionaryParamDef>();
}

void TSClass_DictionaryParamDefs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DictionaryParamDef::StaticClassInfo();
  options.MinItemCount = 1;
}

String TSClass_DictionaryParamDefs::GetUserClassName() const { return GetMessage(1795); }

TSClass_DictionaryParamDef* TSClass_DictionaryParamDefs::FindParamDef(uint16_t languageId) const {
  return FindDefByLanguage<TSClass_DictionaryParamDef>(*this, languageId);
}

void TSClass_DictionaryParamDefs::CheckDefaultItem() {
  if (!DefaultParamDef()) LanguageParamDefNeeded(DefaultLanguageID());
}

TSClass_DictionaryParamDef* TSClass_DictionaryParamDefs::LanguageParamDefNeeded(uint16_t languageId) {
  // Follows the same rule as the code definitions: an existing entry is returned unchanged, and a
  // new one gets only its language id.
  if (auto* d = FindParamDef(languageId)) return d;
  auto* d =
      static_cast<TSClass_DictionaryParamDef*>(AddClassToCollection(TSClass_DictionaryParamDef::StaticClassInfo()));
  d->SetLanguageID(languageId);
  return d;
}

void TSClass_DictionaryParamDefs::RemoveParamDef(uint16_t languageId) {
  if (auto* d = FindParamDef(languageId)) FreeI(d);
}

String TSClass_DictionaryParamDefs::ParamContent(uint16_t languageId) const {
  // Language 0 asks for the default definition. Another language without an entry gives an empty
  // text and does not fall back to the default.
  auto* d = languageId == 0 ? DefaultParamDef() : FindParamDef(languageId);
  return d ? d->Content() : String();
}

String TSClass_DictionaryParamDefs::ParamNorm(uint16_t languageId) const {
  // Selects the definition exactly as ParamContent does, so both texts for one language come from
  // the same entry.
  auto* d = languageId == 0 ? DefaultParamDef() : FindParamDef(languageId);
  return d ? d->Norm() : String();
}

void TSClass_DictionaryParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_DictionaryParamDefs>(2);
}

void TSClass_DictionaryParam::SetDefaults() {
  inherited::SetDefaults();
  if (auto* defs = ParamDefs()) defs->CheckDefaultItem();
}

String TSClass_DictionaryParam::DefaultContent() const {
  auto* defs = ParamDefs();
  auto* d = defs ? defs->DefaultParamDef() : nullptr;
  return d ? d->Content() : String();
}

void TSClass_DictionaryParam::SetDefaultContent(const String& v) {
  auto* defs = ParamDefs();
  // As with the code texts, a write without a default definition has no effect.
  if (auto* d = defs ? defs->DefaultParamDef() : nullptr) d->SetContent(v);
}

bool TSClass_DictionaryParam::IsTRNUMBVar() const {
  const String n = ParamName();
  // Tests only the first seven characters, ignoring case: "$TRNUMB" itself, "$trnumb3" and
  // "$TRNUMBX" all match. PrepareZahlRange is stricter and looks for the endings 1 to 9.
  return n.size() >= 7 && SameText(StringView(n).substr(0, 7), u"$TRNUMB");
}

void TSClass_DictionaryParams::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DictionaryParam>();
}

void TSClass_DictionaryParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DictionaryParam::StaticClassInfo();
  options.MinItemCount = 1;
}

String TSClass_DictionaryParams::GetUserClassName() const { return GetMessage(4071); }

TSClass_DictionaryParam* TSClass_DictionaryParams::ParamAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o && o->Is<TSClass_DictionaryParam>() ? static_cast<TSClass_DictionaryParam*>(o) : nullptr;
}

TSClass_DictionaryParam* TSClass_DictionaryParams::FindParam(StringView paramName) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* p = ParamAt(i); p && SameText(p->ParamName(), paramName)) return p;
  return nullptr;
}

String TSClass_DictionaryParams::GetParamContent(StringView paramName, uint16_t languageId) const {
  auto* p = FindParam(paramName);
  // An unknown parameter, a missing language and an empty content all give an empty text. Use
  // FindParam to learn whether the parameter exists.
  return p && p->ParamDefs() ? p->ParamDefs()->ParamContent(languageId) : String();
}

String TSClass_DictionaryParams::GetParamNorm(StringView paramName, uint16_t languageId) const {
  auto* p = FindParam(paramName);
  return p && p->ParamDefs() ? p->ParamDefs()->ParamNorm(languageId) : String();
}

void TSClass_DictionaryTypeParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord32>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitStavixClass<TSClass_DictionaryCodeTypes>(4);
}

String TSClass_DictionaryTypeParam::GetUserClassName() const {
  String n = TypeName();
  return n.empty() ? GetMessage(1778) : n;
}

void TSClass_DictionaryTypeParams::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DictionaryTypeParam>();
}

void TSClass_DictionaryTypeParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DictionaryTypeParam::StaticClassInfo();
  options.MinItemCount = 1;
}

String TSClass_DictionaryTypeParams::GetUserClassName() const { return GetMessage(4071); }

TSClass_DictionaryTypeParam* TSClass_DictionaryTypeParams::FindParamByTypeOption(uint32_t option) const {
  for (TS_Object* o : *this)
    if (o->IsObject() && static_cast<TS_Stavix*>(o)->Is<TSClass_DictionaryTypeParam>()) {
      auto* p = static_cast<TSClass_DictionaryTypeParam*>(o);
      // Compares the whole value rather than testing a bit: an entry stored with 6 is not found by
      // asking for 2.
      if (p->TypeOption() == option) return p;
    }
  return nullptr;
}

// ---------------------------------------------------------------- code tree

void TSClass_DictionaryTreeNodes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DictionaryTreeNode>();
}

void TSClass_DictionaryTreeNodes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Unlike the other lists here, this one sets no minimum item count, so a node may have no
  // children.
  options.CollectionClass = &TSClass_DictionaryTreeNode::StaticClassInfo();
}

TSClass_DictionaryTreeNode* TSClass_DictionaryTreeNodes::NodeAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o && o->Is<TSClass_DictionaryTreeNode>() ? static_cast<TSClass_DictionaryTreeNode*>(o) : nullptr;
}

void TSClass_DictionaryTreeNode::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetNodeType(TDictTreeNodeType::dicttn_code);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_DictionaryTreeNodes>(4);
}

String TSClass_DictionaryTreeNode::GetUserClassName() const {
  String n = NodeName();
  if (!n.empty()) return n;
  return GetMessage(NodeType() == TDictTreeNodeType::dicttn_code ? 1778 : 5843);
}

void TSClass_DictionaryTreeNode::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection() || !ChildNodes()) return;
  // Adds only the direct children; deeper levels come from the same method on each child.
  for (int i = 0; i < ChildNodes()->Count(); ++i) TreeViewUI_AddChildClass(ChildNodes()->ObjectAt(i));
}

int32_t TSClass_DictionaryTreeNode::GetClassImageIndex() const {
  // The root sits directly in the tree object instead of a node list, and that is how it is told
  // apart here.
  if (!ParentStavix || !ParentStavix->Is<TSClass_DictionaryTreeNodes>()) return 169;
  return NodeType() == TDictTreeNodeType::dicttn_code ? 110 : 171;
}

TSClass_DictionaryTreeNode* TSClass_DictionaryTreeNode::AddChildNode(TDictTreeNodeType type, const String& name,
                                                                     const String& data) {
  // The child list owns the new node. The returned pointer serves for adding further levels below
  // it.
  auto* n = static_cast<TSClass_DictionaryTreeNode*>(
      ChildNodes()->AddClassToCollection(TSClass_DictionaryTreeNode::StaticClassInfo()));
  n->SetNodeType(type);
  n->SetNodeName(name);
  n->SetNodeData(data);
  return n;
}

bool TSClass_DictionaryTreeNode::ClassIsValid(TTS_ValidInfo& info) const {
  // Only named code nodes are checked against the dictionary's codes. Other node types, unnamed
  // nodes and nodes outside a dictionary count as valid, the last because there are no codes to
  // compare with.
  if (NodeType() != TDictTreeNodeType::dicttn_code) return true;
  const String code = NodeName();
  if (code.empty()) return true;
  auto* d = static_cast<TSClass_Dictionary*>(GetParentClass(TSClass_Dictionary::StaticClassInfo()));
  if (!d || d->SEARCH_CODEExists(code)) return true;
  info.IsValid = false;
  info.InvalidClass = const_cast<TSClass_DictionaryTreeNode*>(this);
  // Appends to the message, so text that is already there is kept.
  info.ErrorMessage += GetMessageColon(1857) + u" " + code;
  return false;
}

void TSClass_DictionaryTreeNode::GetParentNodeNameList(std::vector<String>& list) const {
  list.clear();
  // Climbs from the parent upwards, skipping the lists between the nodes. For B below A below root
  // R the result is "A", "R": nearest first, without the node itself.
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (p->Is<TSClass_DictionaryTreeNode>()) list.push_back(static_cast<TSClass_DictionaryTreeNode*>(p)->NodeName());
}

void TSClass_DictionaryTree::InitProperties() {
  inherited::InitProperties();
  // Nodes start as code nodes, so the root is changed to a class node. Its name is then exempt
  // from the check in ClassIsValid and can be a title, such as the display name
  // PrepareEmptyDictionary puts there.
  if (InitStavixClass<TSClass_DictionaryTreeNode>(1)) RootNode()->SetNodeType(TDictTreeNodeType::dicttn_class);
}

// ---------------------------------------------------------------- dictionary

void TSClass_Dictionary::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DictionaryDescription>(1);
  InitStavixClass<TSClass_DictionaryCodes>(2);
  InitStavixClass<TSClass_DictionaryParams>(3);
  InitStavixClass<TSClass_DictionaryTypeParams>(4);
  InitStavixClass<TSClass_DictionaryTree>(5);
}

void TSClass_Dictionary::SetDefaults() {
  inherited::SetDefaults();
  // The option is part of the description, so this decision is made here and not in the code
  // list's own PrepareRuntimes.
  if (GetDescription() && GetDescription()->UseExtIntCodes() && GetCodes()) GetCodes()->PrepareExtIntCodes();
  PrepareZahlRange();
}

void TSClass_Dictionary::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (!source || !source->Is<TSClass_Dictionary>()) return;
  auto* d = static_cast<const TSClass_Dictionary*>(source);
  // These lengths are ordinary fields, not numbered properties, so they are copied by hand. A
  // source of another class leaves them as they are.
  FMaxCodeLen = d->FMaxCodeLen;
  MaxLongLen = d->MaxLongLen;
}

void TSClass_Dictionary::PrepareZahlRange() {
  FDic_MinZahl = FDic_MaxZahl = 0;
  auto* params = GetParams();
  if (!params) return;
  for (int n = 1; n <= 9; ++n)
    if (params->FindParam(u"$TRNUMB" + IntToStr(n))) {
      // 0 means "none found yet", which works because the numbering starts at 1. With $TRNUMB2 and
      // $TRNUMB5 present the range is 2 to 5; the gap between them is not recorded. Without such a
      // parameter both ends stay 0.
      if (FDic_MinZahl == 0) FDic_MinZahl = n;
      FDic_MaxZahl = n;
    }
}

void TSClass_Dictionary::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TreeViewUI_AddChildClass(GetCodes());
  if (TSClass_DictionaryTree* tree = GetDictionaryTree()) TreeViewUI_AddChildClass(tree->RootNode());
}

String TSClass_Dictionary::GetUserClassName() const {
  return GetMessage(7787) + u" " + (GetDescription() ? GetDescription()->DisplayName() : String());
}

TSTMIdf TSClass_Dictionary::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 2049;
  return StreamIdentifierOfClass(u"TSClass_Dictionary");
}

// Whether the stream begins with the header of the identifier; the position is kept.
bool StreamHasHeaderOf(TStream& s, const TSTMIdf& idf) {
  const uint64_t pos = s.Position();
  const size_t n = idf.STM_ID.size();
  bool ok = false;
  // Asks for two bytes more than are read below. With an identifier of 18 characters, 24 bytes
  // must remain and 22 are read.
  if (s.Remaining() >= n + 6) {
    std::vector<uint8_t> b(n + 4);
    s.ReadBuffer(b.data(), b.size());
    // Bytes 2 and 3 hold the identifier's length, low byte first, and the characters follow from
    // byte 4 with one byte each. For 18 characters these bytes are 18 and 0. The first two bytes
    // are not compared.
    ok = size_t(b[2] | (b[3] << 8)) == n;
    for (size_t i = 0; ok && i < n; ++i) ok = char16_t(b[4 + i]) == idf.STM_ID[i];
  }
  // Rewinds whatever the result, so the caller can read the header again from its start.
  s.SetPosition(pos);
  return ok;
}

void LoadStreamOrConvert(TS_Stavix& object, TStream& s, const std::function<void(TStream&)>& convert) {
  int16_t oldId;
  const TSTMIdf idf = object.GetStmIdf(oldId);
  if (StreamHasHeaderOf(s, idf)) {
    // The previous generation wrote the same identity with a major version
    // below 2: its record tree goes to the converter.
    const uint64_t pos = s.Position();
    const TSTMVersion v = ReadStreamHeader(s, idf);
    // Reading the version moved the stream past the header. Both the loader and the converter have
    // to start at the header, so the position is put back.
    s.SetPosition(pos);
    // Without a converter an older version also goes to the base loader.
    if (v.VHi >= 2 || !convert) {
      // The qualified call bypasses virtual dispatch. TSClass_Dictionary overrides this method and
      // calls LoadStreamOrConvert from it, so a plain virtual call would recurse without end.
      object.TS_Stavix::LoadStavixClassFromStream(s);
      return;
    }
  }
  if (!convert) throw EStavixError::CreateResFmt(1633, {idf.STM_ID});
  // Reached with a foreign header or with a major version below 2; in both cases the stream stands
  // where it stood on entry.
  convert(s);
}

bool FileHeaderCheckNeeded(const TS_Stavix& object, const std::string& fileName, bool checkHeader, bool haveConverter) {
  // The file is opened only if a check was requested and a converter exists. Otherwise the
  // caller's choice stands.
  if (!checkHeader || !haveConverter) return checkHeader;
  TStavixStream probe;
  int16_t oldId;
  try {
    probe.LoadFromFile(fileName);
    // Keeps the check for files that carry the expected header and drops it for others, so that
    // the check does not turn away a file meant for the converter.
    return StreamHasHeaderOf(probe, object.GetStmIdf(oldId));
  } catch (const std::exception&) {
    return checkHeader;  // the loader reports the missing or unreadable file
  }
}

void TSClass_Dictionary::LoadStavixClassFromStream(TStream& s) {
  auto& conv = DictionaryLegacyConverters().ConvertLegacyDictionary;
  // An empty std::function is passed when no converter is registered. A lambda wrapped around the
  // missing converter would test as present, and LoadStreamOrConvert would call it instead of
  // raising its message.
  LoadStreamOrConvert(*this, s, conv ? std::function<void(TStream&)>([&](TStream& in) { conv(in, *this); }) : nullptr);
}

void TSClass_Dictionary::LoadStavixClassFromFile(const std::string& fileName, bool checkHeader) {
  bool have = bool(DictionaryLegacyConverters().ConvertLegacyDictionary);
  inherited::LoadStavixClassFromFile(fileName, FileHeaderCheckNeeded(*this, fileName, checkHeader, have));
}

void TSClass_Dictionary::PrepareEmptyDictionary(const String& descriptor, const String& displayName,
                                                const String& delimiters, uint32_t options, uint16_t languageId) {
  auto* d = GetDescription();
  d->SetDescriptor(descriptor);
  d->SetDisplayName(displayName);
  d->SetDelimiters(delimiters);
  d->SetOptions(options);
  d->SetLanguageID(languageId);
  // Has to follow the delimiters and the options, since it reads both.
  d->PrepareDelimiters();
  // The code list declares a minimum of one item, so an empty dictionary still gets a placeholder
  // code.
  auto* c = GetCodes()->AddCode(u"D");
  c->CodeDefs()->CheckDefaultItem();
  c->SetDefaultLong(u"Dummy");
  // Runs after the text is set; built earlier, the long-text index would hold an empty text
  // instead of "Dummy".
  GetCodes()->PrepareRuntimes();
  auto* root = GetDictionaryTree()->RootNode();
  root->SetNodeType(TDictTreeNodeType::dicttn_class);
  root->SetNodeName(displayName);
}

void TSClass_Dictionary::RemoveLanguage(uint16_t languageId) {
  auto* codes = GetCodes();
  for (int i = 0; i < codes->Count(); ++i)
    if (auto* c = codes->CodeAt(i)) c->CodeDefs()->RemoveCodeDef(languageId);
  auto* params = GetParams();
  for (int i = 0; i < params->Count(); ++i)
    if (auto* p = params->ParamAt(i)) p->ParamDefs()->RemoveParamDef(languageId);
  // The id is taken out directly instead of collecting the languages again. The language id in the
  // description is not touched.
  if (codes->Languages()) codes->Languages()->DeleteID(languageId);
}

void TSClass_Dictionary::REFRESH_CodesRuntimes() {
  auto* codes = GetCodes();
  // Sorts first for the same reason as PrepareRuntimes. The language list is not rebuilt here, so
  // after adding or removing languages call PrepareLanguageList or PrepareRuntimes on the codes.
  codes->SortCodes();
  codes->PrepareLongReferences();
  codes->PrepareFoldedIndex();
  if (GetDescription()->UseExtIntCodes()) codes->PrepareExtIntCodes();
}

}  // namespace stavix
