/*
 * Turns numeric message identifiers into texts in the user's language. Loading merges the embedded
 * resource blocks into one sorted collection and sets up two parallel arrays beside it, which
 * lookups then search by bisection. A text request asks the string resources of the current
 * solution design first and the built-in tables after that, and an entry without a text in the
 * user's language falls back to English and then German. The language settings are atomic, but the
 * tables and the design pointer have no lock, so loading has to end before other threads look up
 * messages, and freeing has to wait until they are done.
 */
#include "core/StavixMessages.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_StringResources.h"

namespace stavix {

extern const unsigned char kQ3MSG_SRES[];
extern const size_t kQ3MSG_SRES_Size;

namespace {

struct ResourceBlock {
  const char* Name;
  const unsigned char* Data;
  size_t Size;
};

// The message resources in load order.
std::vector<ResourceBlock> MessageResources() { return {{"Q3MSG_SRES", kQ3MSG_SRES, kQ3MSG_SRES_Size}}; }

StavixPtr<TSClass_StringResources> gMessages;
// The identifiers of gMessages' entries in their (ascending) order, beside
// the entries: a lookup searches one small array instead of reading the
// identifier property of each entry it passes.
std::vector<uint32_t> gMessageIds;
// Plain pointers into gMessages, which keeps the entries alive; element i belongs to
// gMessageIds[i]. Both arrays have to be rebuilt whenever the collection changes.
std::vector<TSClass_StringResourceEntry*> gMessageEntries;
std::atomic<TResourceLanguage> gUserLanguage{TResourceLanguage::sstr_english};
std::atomic<TResourceLanguage> gDataInputLanguage{TResourceLanguage::sstr_automatic};
std::atomic<int> gDataPreviewLanguage{0};
std::once_flag gLoadOnce;

}  // namespace

// ---------------------------------------------------------------- classes

STAVIX_IMPLEMENT_CLASS(TSClass_StringResourceEntry, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StringResources, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SolutionData, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SolutionResources, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SolutionMethods, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SolutionDesign, TS_Stavix)

void TSClass_StringResourceEntry::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord32>(1);
  // These are the identifiers LanguageIdent can answer, and 4 is not among them. A language added
  // there needs its text property here too.
  for (uint8_t ident : {2, 3, 5, 6, 7, 8, 9, 10}) InitProperty<TS_PropertyString>(ident);
}

// Gives the property that holds a language's text, or 0 for a language without one (automatic,
// Dutch, Polish, Swedish). The numbers do not follow the enum order: Portuguese is 10, after
// Turkish 8 and Spanish 9.
uint8_t TSClass_StringResourceEntry::LanguageIdent(TResourceLanguage lang) {
  switch (lang) {
    case TResourceLanguage::sstr_german: return 2;
    case TResourceLanguage::sstr_english: return 3;
    case TResourceLanguage::sstr_france: return 5;
    case TResourceLanguage::sstr_russian: return 6;
    case TResourceLanguage::sstr_italian: return 7;
    case TResourceLanguage::sstr_portugese: return 10;
    case TResourceLanguage::sstr_turkish: return 8;
    case TResourceLanguage::sstr_spanish: return 9;
    default: return 0;
  }
}

String TSClass_StringResourceEntry::GetResourceString(TResourceLanguage lang) const {
  uint8_t ident = LanguageIdent(lang);
  if (!ident) return String();
  auto* p = GetProperty(ident);
  // The tag is checked before the cast, so a missing property or one of another type gives an
  // empty text.
  return p && p->Tag() == kTagString ? static_cast<TS_PropertyString*>(p)->Value : String();
}

// An empty text counts as missing. With Dutch as the user language, LanguageIdent gives 0, the
// first try is empty and the English text is taken, then the German one if that is empty too.
String TSClass_StringResourceEntry::GetResourceString() const {
  String s = GetResourceString(UserLanguage());
  if (s.empty()) s = GetResourceString(TResourceLanguage::sstr_english);
  if (s.empty()) s = GetResourceString(TResourceLanguage::sstr_german);
  return s;
}

void TSClass_StringResources::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StringResourceEntry>();
}

void TSClass_StringResources::SetDefaults() {
  inherited::SetDefaults();
  // FindResourceEntry bisects by identifier, so the entries must be in ascending order.
  SortUp(false);
}

void TSClass_StringResources::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_StringResourceEntry::StaticClassInfo();
}

// Bisection over the entries; an empty collection starts with hi at -1 and gives null. Among
// duplicates it returns whichever it meets first: with identifiers 10, 20, 20, 20, 30 it stops at
// index 2, while FindMessageEntry would give index 1.
TSClass_StringResourceEntry* TSClass_StringResources::FindResourceEntry(uint32_t resourceId) const {
  int lo = 0, hi = Count() - 1;
  while (hi >= lo) {
    int mid = (lo + hi) / 2;
    auto* e = static_cast<TSClass_StringResourceEntry*>(At(mid));
    uint32_t id = e->ResourceID();
    if (id < resourceId)
      lo = mid + 1;
    else if (id == resourceId)
      return e;
    else
      hi = mid - 1;
  }
  return nullptr;
}

String TSClass_StringResources::GetResource(uint32_t resourceId) const {
  auto* e = FindResourceEntry(resourceId);
  return e ? e->GetResourceString() : String();
}

void TSClass_SolutionData::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyStream>(1);
}

void TSClass_SolutionResources::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 9; ++i) InitProperty<TS_PropertyString>(i);
}

void TSClass_SolutionMethods::InitProperties() {
  inherited::InitProperties();
  // The hidden methods.
  InitStavixClass<TSClass_IDList>(1);
}

void TSClass_SolutionDesign::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SolutionData>(1);
  InitStavixClass<TSClass_SolutionData>(2);
  InitStavixClass<TSClass_SolutionResources>(3);
  InitStavixClass<TSClass_StringResources>(4);
  InitStavixClass<TSClass_SolutionMethods>(5);
}

void TSClass_SolutionDesign::LoadStavixClassFromStream(TStream& s) {
  // Versions up to 1 hold 8-bit texts.
  TStavixStream copy;
  // The version check needs a TStavixStream. Any other stream is read from its position to its end
  // into the local copy, which is declared outside the branch so that ms stays valid for the load
  // below.
  auto* ms = dynamic_cast<TStavixStream*>(&s);
  if (!ms) {
    copy.Data().resize(size_t(s.Remaining()));
    s.ReadBuffer(copy.Data().data(), copy.Data().size());
    ms = &copy;
  }
  int16_t old;
  TSTMVersion v = ms->CheckStream(GetStmIdf(old));
  // The mode has to be set before the inherited load reads any text: a high version of 1 gives
  // mode 0, 2 gives mode 3.
  TextModeScope mode(v.VHi <= 1 ? 0 : 3);
  inherited::LoadStavixClassFromStream(*ms);
}

// Returns the pointer by reference so that callers can set it. The design is not owned here, so it
// must be reset to null before the design is destroyed; null makes GetMessage use the built-in
// tables only.
TSClass_SolutionDesign*& CurrentSolutionDesign() {
  static TSClass_SolutionDesign* current = nullptr;
  return current;
}

// Null before loading and after FreeMessageTables.
TSClass_StringResources* MessageCollection() { return gMessages.get(); }

void AddCoreObjectModelClasses() {
  AddImplementedClass(TSClass_StringResourceEntry::StaticClassInfo());
  AddImplementedClass(TSClass_StringResources::StaticClassInfo());
  AddImplementedClass(TSClass_SolutionData::StaticClassInfo());
  AddImplementedClass(TSClass_SolutionResources::StaticClassInfo());
  AddImplementedClass(TSClass_SolutionMethods::StaticClassInfo());
  AddImplementedClass(TSClass_SolutionDesign::StaticClassInfo());
}

// ---------------------------------------------------------------- loading

void LoadMessageTables() {
  // Everything is built in locals and handed to the globals at the end, so an exception while
  // reading a block leaves the previous tables in place.
  auto all = TS_Stavix::CreateRoot<TSClass_StringResources>();
  for (const auto& block : MessageResources()) {
    TStavixStream s(Bytes(block.Data, block.Data + block.Size));
    auto part = TS_Stavix::CreateRoot<TSClass_StringResources>();
    part->LoadStavixClassFromStream(s);
    all->AddCollectionClassItems(*part);
  }
  // Sorting comes before the arrays are filled, because they take over this order and
  // FindMessageEntry relies on ascending identifiers.
  all->SortUp(false);
  std::vector<uint32_t> ids;
  std::vector<TSClass_StringResourceEntry*> entries;
  ids.reserve(size_t(all->Count()));
  entries.reserve(size_t(all->Count()));
  for (TS_Object* o : *all) {
    auto* e = static_cast<TSClass_StringResourceEntry*>(o);
    ids.push_back(e->ResourceID());
    entries.push_back(e);
  }
  // Replacing the collection releases the old one while gMessageEntries still points into it until
  // the assignment below, so no lookup may run during a reload.
  gMessages = std::move(all);
  gMessageIds = std::move(ids);
  gMessageEntries = std::move(entries);
  // This overwrites a user language set earlier; a choice from the settings has to be applied
  // after loading.
  SetUserLanguage(LocalePrimaryLanguage());
}

void FreeMessageTables() {
  // The arrays go first, so that no pointer outlives the entries it refers to.
  gMessageIds.clear();
  gMessageEntries.clear();
  gMessages.reset();
}

bool MessageTablesLoaded() { return gMessages != nullptr; }

void EnsureMessageTablesLoaded() {
  // Concurrent callers wait until the first has finished, and tables loaded directly before are
  // kept. A run that throws is tried again by the next call, but after a successful one nothing is
  // loaded any more, even when FreeMessageTables has been called since.
  std::call_once(gLoadOnce, [] {
    RegisterAllClassTables();
    if (!gMessages) LoadMessageTables();
  });
}

// ---------------------------------------------------------------- languages

TResourceLanguage UserLanguage() { return gUserLanguage.load(); }
// Takes any enum value, including those SetUserLanguage never chooses, such as Dutch.
void SetUserLanguageValue(TResourceLanguage lang) { gUserLanguage = lang; }

void SetUserLanguage(int id) {
  TResourceLanguage l;
  switch (id) {
    case 7: l = TResourceLanguage::sstr_german; break;
    case 10: l = TResourceLanguage::sstr_spanish; break;
    case 12: l = TResourceLanguage::sstr_france; break;
    case 16: l = TResourceLanguage::sstr_italian; break;
    case 22: l = TResourceLanguage::sstr_portugese; break;
    case 25: l = TResourceLanguage::sstr_russian; break;
    case 31: l = TResourceLanguage::sstr_turkish; break;
    // Dutch (19), Polish (21) and Swedish (29) from the locale also end here, as message entries
    // have no text property for them.
    default: l = TResourceLanguage::sstr_english;
  }
  gUserLanguage = l;
}

int PrimaryLanguageFromLocaleName(const std::string& name) {
  // Cuts off territory, encoding and modifier: "de_DE.UTF-8" becomes "de" and gives 7. A name
  // without a delimiter is kept whole, so "C" becomes "c", is not in the map and gives 9.
  std::string lang = name.substr(0, name.find_first_of("_.@"));
  // The cast is needed because tolower is undefined for negative char values.
  for (auto& c : lang) c = char(std::tolower(static_cast<unsigned char>(c)));
  struct {
    const char* code;
    int id;
  } const map[] = {{"de", 7},  {"en", 9},  {"es", 10}, {"fr", 12}, {"it", 16}, {"nl", 19},
                   {"pl", 21}, {"pt", 22}, {"ru", 25}, {"sv", 29}, {"tr", 31}};
  for (const auto& m : map)
    if (lang == m.code) return m.id;
  return 9;
}

int LocalePrimaryLanguage() {
  // The order is the precedence. The first variable that is not empty decides even if its language
  // is unknown: LC_ALL=C with LANG=de_DE gives English.
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* n : names)
    if (const char* v = std::getenv(n); v && *v) return PrimaryLanguageFromLocaleName(v);
  return PrimaryLanguageFromLocaleName(std::string());
}

void SetUserLanguageFromRegistry() {
  const String section = u"System\\";
  SetUserLanguage(ReadRegInteger(String(), section, u"UserLId", LocalePrimaryLanguage()));
  const int32_t input = ReadRegInteger(String(), section, u"UserDataInputLId", 0);
  // Checked before the cast so that no value without an enumerator gets in. The bound is the last
  // enumerator and must move when a language is appended.
  const bool known = input >= 0 && input <= int32_t(TResourceLanguage::sstr_swedish);
  SetDataInputLanguage(known ? TResourceLanguage(input) : TResourceLanguage::sstr_automatic);
  SetDataPreviewLanguage(ReadRegInteger(String(), section, u"UserDataPreviewLId", 0));
}

TResourceLanguage DataInputLanguage() { return gDataInputLanguage.load(); }
void SetDataInputLanguage(TResourceLanguage lang) { gDataInputLanguage = lang; }
int DataPreviewLanguage() { return gDataPreviewLanguage.load(); }
void SetDataPreviewLanguage(int lang) { gDataPreviewLanguage = lang; }

uint16_t GetLanguageNameResourceID(TResourceLanguage lang) {
  switch (lang) {
    case TResourceLanguage::sstr_automatic: return 1038;
    case TResourceLanguage::sstr_german: return 4315;
    case TResourceLanguage::sstr_english: return 4316;
    case TResourceLanguage::sstr_dutch: return 1702;
    case TResourceLanguage::sstr_france: return 4317;
    case TResourceLanguage::sstr_russian: return 4318;
    case TResourceLanguage::sstr_italian: return 4575;
    case TResourceLanguage::sstr_portugese: return 1703;
    case TResourceLanguage::sstr_turkish: return 5589;
    case TResourceLanguage::sstr_spanish: return 5590;
    case TResourceLanguage::sstr_polish: return 1738;
    case TResourceLanguage::sstr_swedish: return 2497;
  }
  // Reached only by a value outside the enum; GetMessage turns 0 into an empty text.
  return 0;
}

int GetLanguageImageIndex(TResourceLanguage lang) {
  switch (lang) {
    case TResourceLanguage::sstr_german: return 370;
    case TResourceLanguage::sstr_english: return 371;
    case TResourceLanguage::sstr_dutch: return 473;
    case TResourceLanguage::sstr_france: return 372;
    case TResourceLanguage::sstr_russian: return 373;
    case TResourceLanguage::sstr_italian: return 383;
    case TResourceLanguage::sstr_portugese: return 475;
    case TResourceLanguage::sstr_turkish: return 465;
    case TResourceLanguage::sstr_spanish: return 466;
    case TResourceLanguage::sstr_polish: return 474;
    case TResourceLanguage::sstr_swedish: return 501;
    // Covers sstr_automatic as well as values outside the enum.
    default: return 369;
  }
}

String CurrentLanguage() { return GetMessage(GetLanguageNameResourceID(UserLanguage())); }

// ---------------------------------------------------------------- lookup

namespace {
// The first entry of the identifier in the message tables, null when none.
TSClass_StringResourceEntry* FindMessageEntry(uint32_t id) {
  // lower_bound gives the first identifier not below id, which may be a larger one, hence the
  // comparison before its position is used as the index into the entries.
  auto it = std::lower_bound(gMessageIds.begin(), gMessageIds.end(), id);
  return it != gMessageIds.end() && *it == id ? gMessageEntries[size_t(it - gMessageIds.begin())] : nullptr;
}
}  // namespace

// Identifier 0 means no message. An empty text from the design falls through to the built-in
// tables, but the design's own language fallback runs first: with German as the user language, a
// design entry that has only English text wins over a built-in German one.
String GetMessage(uint16_t id) {
  if (id == 0) return String();
  if (TSClass_SolutionDesign* sd = CurrentSolutionDesign())
    if (auto* res = sd->StringResources()) {
      String s = res->GetResource(id);
      if (!s.empty()) return s;
    }
  auto* e = FindMessageEntry(id);
  return e ? e->GetResourceString() : String();
}

String GetMessageFmt(uint16_t id, const FormatArgs& args) {
  String s = GetMessage(id);
  // An unknown message stays empty and its arguments are dropped.
  return s.empty() ? s : Format(s, args);
}

// Unlike GetMessage, this neither asks the solution design nor falls back to another language, so
// an empty result can also mean that the text is not translated.
String GetMessageInLanguage(uint16_t id, TResourceLanguage lang) {
  if (id == 0) return String();
  auto* e = FindMessageEntry(id);
  return e ? e->GetResourceString(lang) : String();
}

// Adds a colon only when the text does not end in one; an empty text becomes ":".
static String WithColon(String s) {
  if (s.empty() || s.back() != u':') s += u':';
  return s;
}

String GetMessageColon(uint16_t id) { return WithColon(GetMessage(id)); }
String GetMessageColonBlank(uint16_t id) { return GetMessageColon(id) + u' '; }
String GetMessageFmtColon(uint16_t id, const FormatArgs& args) { return WithColon(GetMessageFmt(id, args)); }
String GetMessageCapitalized(uint16_t id) {
  String s = GetMessage(id);
  // Only the first UTF-16 unit changes; the check keeps an empty message from being indexed.
  if (!s.empty()) s[0] = Ext_Str::UpperCharLocale(s[0]);
  return s;
}
String GetMessageCapitalizedColon(uint16_t id) { return WithColon(GetMessageCapitalized(id)); }
// This and the next three add their signs even to an empty message, so an unknown identifier gives
// "..." or "()" and a caller cannot test the result for emptiness.
String GetMessageEllipsis(uint16_t id) { return GetMessage(id) + u"..."; }
String GetMessageEquals(uint16_t id) { return GetMessage(id) + u"="; }
String GetMessageInParentheses(uint16_t id) { return u"(" + GetMessage(id) + u")"; }
String GetMessageInAngles(uint16_t id) { return u"<" + GetMessage(id) + u">"; }
String GetAutomaticText() { return GetMessageInParentheses(1038); }
String GetTextOrMessage(const String& text, uint16_t id) { return text.empty() ? GetMessage(id) : text; }

}  // namespace stavix
