/*
 * Implements value classes for single strings, for texts per language and for collections of mixed
 * objects, and registers them. A localised text is a collection with one item per language:
 * SetString and GetString work on the exact language, GetUIString adds fallbacks, and the Build
 * functions put a caller's default text beside that. The language comes from the user interface or
 * from ActiveLanguage, which a registered hook can answer. Some captions and the multi-line
 * setting depend on where the object sits among its ancestors.
 */
#include "core/TS_String.h"

#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Compare.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"

namespace stavix {

using RL = TResourceLanguage;

// Class ids of later areas that decide how value lists present themselves.
enum : uint16_t { kClassObjectType = 818, kClassMaskItemEdit = 637, kClassPublication = 1184 };

// A local static is built on the first call, so a hook can be registered during static
// initialisation, whatever the order of the source files.
TS_LocalizeLanguageHooks& LocalizeLanguageHooks() {
  static TS_LocalizeLanguageHooks hooks;
  return hooks;
}

TResourceLanguage ActiveLanguage() {
  // A registered hook decides alone. Without one, the data-input language applies unless it is
  // automatic, and then the user language.
  if (auto& f = LocalizeLanguageHooks().ActiveLanguage) return f();
  RL input = DataInputLanguage();
  return input != RL::sstr_automatic ? input : UserLanguage();
}

TS_Stavix* FindAncestorOfClassID(const TS_Stavix* o, uint16_t classId) {
  // An id without a registered class gives null here, so asking for a class of an area that is not
  // loaded is harmless. The climb starts at the parent, so the object itself does not count.
  const TS_ClassInfo* cls = GetStavixClass(classId);
  if (!cls || !o) return nullptr;
  for (TS_Stavix* p = o->ParentStavix; p; p = p->ParentStavix)
    if (p->InheritsFrom(*cls)) return p;
  return nullptr;
}

// Tests the direct parent alone, unlike FindAncestorOfClassID, and needs a non-null object.
static bool ParentIsClassID(const TS_Stavix* o, uint16_t classId) {
  const TS_ClassInfo* cls = GetStavixClass(classId);
  return cls && o->ParentStavix && o->ParentStavix->InheritsFrom(*cls);
}

// ---------------------------------------------------------------- TSClass_String

STAVIX_IMPLEMENT_CLASS(TSClass_String, TS_Stavix)

void TSClass_String::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

// ---------------------------------------------------------------- TSClass_LocalizeString

STAVIX_IMPLEMENT_CLASS(TSClass_LocalizeString, TS_Stavix)

void TSClass_LocalizeString::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
}

String TSClass_LocalizeString::GetUserClassName() const {
  return GetMessage(GetLanguageNameResourceID(RL(Language())));
}

bool TSClass_LocalizeString::CollectionCompareItemID(String& id) const {
  // The mask drops the top bit, so language bytes 1 and 129 both give the id "1" and match in a
  // comparison. ItemOf, in contrast, compares the full byte.
  id = IntToStr(Language() & 0x7F);
  return true;
}

// ---------------------------------------------------------------- TSClass_LocalizeStrings

STAVIX_IMPLEMENT_CLASS(TSClass_LocalizeStrings, TS_Stavix)

void TSClass_LocalizeStrings::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_LocalizeString>();
}

void TSClass_LocalizeStrings::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_LocalizeString::StaticClassInfo();
  options.OrderImportant = false;
}

String TSClass_LocalizeStrings::GetUserClassName() const {
  // The order matters: a mask-item ancestor at any distance wins over an object type as direct
  // parent.
  if (FindAncestorOfClassID(this, kClassMaskItemEdit)) return GetMessage(FIdent == 14 ? 2237 : 3005);
  if (ParentIsClassID(this, kClassObjectType)) return GetMessage(5519);
  return GetMessage(1880);
}

int32_t TSClass_LocalizeStrings::GetHiddenResourceLanguage() const {
  return ParentStavix ? ParentStavix->GetHiddenResourceLanguage() : 0;
}

void TSClass_LocalizeStrings::TreeViewUI_CreateChildNodes() {
  if (Compare_HasCompareInfo()) TS_Stavix::TreeViewUI_CreateChildNodes();
}

TSClass_LocalizeString* TSClass_LocalizeStrings::ItemOf(TResourceLanguage lang) const {
  // Returns the first match. AddString does not look for an existing item, so a second item of the
  // same language stays hidden from the lookups; use SetString to keep one per language.
  for (TS_Object* o : Items())
    if (o->IsObject()) {
      auto* item = static_cast<TS_Stavix*>(o)->As<TSClass_LocalizeString>();
      if (item && item->Language() == uint8_t(lang)) return item;
    }
  return nullptr;
}

void TSClass_LocalizeStrings::AddString(TResourceLanguage lang, const String& text) {
  auto* item = static_cast<TSClass_LocalizeString*>(AddClassToCollection(TSClass_LocalizeString::StaticClassInfo()));
  item->SetLanguage(lang);
  item->SetContent(text);
}

void TSClass_LocalizeStrings::SetString(TResourceLanguage lang, const String& text) {
  TSClass_LocalizeString* item = ItemOf(lang);
  if (text.empty()) {
    // The item pointer is invalid after this call, so the function returns at once. Clearing a
    // language that has no item does nothing.
    if (item) FreeCollectionItem(item);
    return;
  }
  if (item)
    item->SetContent(text);
  else
    AddString(lang, text);
}

String TSClass_LocalizeStrings::GetString(TResourceLanguage lang) const {
  TSClass_LocalizeString* item = ItemOf(lang);
  return item ? item->Content() : String();
}

String TSClass_LocalizeStrings::GetUIString(TResourceLanguage lang) const {
  if (lang == RL::sstr_automatic) lang = UserLanguage();
  // With texts in Swedish and German and a request for English, English is tried twice without
  // result and then German is returned. An item with empty text counts as missing here.
  for (RL l : {lang, RL::sstr_english, RL::sstr_german}) {
    String s = GetString(l);
    if (!s.empty()) return s;
  }
  // Reached when none of the preferred languages has a text. The first item is returned as it is,
  // even if its text is empty.
  for (TS_Object* o : Items())
    if (o->IsObject())
      if (auto* item = static_cast<TS_Stavix*>(o)->As<TSClass_LocalizeString>()) return item->Content();
  return String();
}

static String BuildLocalized(const TSClass_LocalizeStrings& s, RL language, RL defaultLanguage,
                             const String& defaultText) {
  // In the default language the caller's text is used without a look at the items. In another
  // language GetUIString may fall back: with German as default, English wanted and a Swedish text
  // alone, the Swedish text is returned, not the default.
  if (language != defaultLanguage) {
    String text = s.GetUIString(language);
    if (!text.empty()) return text;
  }
  return defaultText;
}

String TSClass_LocalizeStrings::BuildUIString(TResourceLanguage defaultLanguage, const String& defaultText) const {
  return BuildLocalized(*this, UserLanguage(), defaultLanguage, defaultText);
}

String TSClass_LocalizeStrings::BuildIPString(TResourceLanguage defaultLanguage, const String& defaultText) const {
  return BuildLocalized(*this, ActiveLanguage(), defaultLanguage, defaultText);
}

void TSClass_LocalizeStrings::SetupFromResource(uint16_t messageId) {
  for (int l = int(RL::sstr_german); l <= int(RL::sstr_swedish); ++l) {
    String text = GetMessageInLanguage(messageId, RL(l));
    // Empty texts must be skipped, because SetString would take them as an order to free the item.
    // A language without a message text thus keeps what it had.
    if (!text.empty()) SetString(RL(l), text);
  }
}

bool TSClass_LocalizeStrings::MemoContent() const {
  // The same ident means different things under different owners, so ident and ancestor are tested
  // together. The cheap ident test comes first and saves the climb.
  return (FIdent == 15 && FindAncestorOfClassID(this, kClassMaskItemEdit)) ||
         (FIdent == 3 && FindAncestorOfClassID(this, kClassPublication));
}

// ---------------------------------------------------------------- TSClass_StavixCollection

STAVIX_IMPLEMENT_CLASS(TSClass_StavixCollection, TS_Stavix)

void TSClass_StavixCollection::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TS_Stavix>();
}

void TSClass_StavixCollection::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons, TCollectionFrameOption::tcfb_hideworkbutton};
  // The base class as item class admits objects of differing classes; BuildStringCollection relies
  // on this to add TSClass_String items.
  options.CollectionClass = &TS_Stavix::StaticClassInfo();
  options.HintRes = 3256;
  options.PropsMsg = 0;
  options.MinItemCount = 0;
}

void TSClass_StavixCollection::BuildStringCollection(const std::vector<String>& lines) {
  // Existing items stay, so repeated calls add up. An empty line also gets its item, which keeps
  // the new items in step with the lines.
  for (const String& line : lines)
    static_cast<TSClass_String*>(AddClassToCollection(TSClass_String::StaticClassInfo()))->SetStringValue(line);
}

// ---------------------------------------------------------------- registration

void AddCoreValueListClasses() {
  AddImplementedClass(TSClass_IDList::StaticClassInfo());
  AddImplementedClass(TSClass_StringList::StaticClassInfo());
  AddImplementedClass(TSClass_String::StaticClassInfo());
  AddImplementedClass(TSClass_LocalizeString::StaticClassInfo());
  AddImplementedClass(TSClass_LocalizeStrings::StaticClassInfo());
  AddImplementedClass(TSClass_StavixCollection::StaticClassInfo());
  AddImplementedClass(TSClass_StavixCompareResult::StaticClassInfo());
}

}  // namespace stavix
