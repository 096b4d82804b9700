// The building blocks of a ground-description configuration: standards,
// properties, property links, ground types, samples, description types,
// style-sheet pairs and mask headers.
#include <algorithm>
#include <utility>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_String.h"
#include "core/TS_ValidInfo.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_UGLConfig.h"

namespace stavix {

// Models a ground-description configuration as a tree: standards hold properties, ground types,
// description types and style sheets, and ground types hold property links and mask headers.
// InitProperties sets up the numbered slots of an object, and in the collection classes it also
// loads the elements. A property link stores just a number, which is resolved through the
// enclosing standard, so it means nothing outside that standard's tree. Ground types turn their
// links into an input-mask layout or a table structure, while standards add fields to definitions
// passed in by the caller. The name listings pair each text with a pointer into the tree, so the
// tree must outlive them.
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_Property, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_Properties, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_PropertyLink, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_PropertyLinks, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_TransStyleSheets, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_ExtendedTransStyleSheets, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_MaskHeader, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_MaskHeaders, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_GroundType, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_GroundTypes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_Samples, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_DescriptionType, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_DescriptionTypes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_Standard, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_Standards, TS_Stavix)

namespace {

using RL = TResourceLanguage;

// Plain decimal text without padding, so 12 gives "12". Link field names and the GUID lists share
// this form; the field names of a standard use Guid4 instead.
String GuidText(uint16_t guid) { return IntToStr(guid); }

// Four decimal digits with leading zeros; a longer number in full.
String Guid4(uint16_t guid) {
  // A uint16_t has at most five digits: 7 becomes "0007", while 12345 skips the loop and stays as
  // it is.
  String s = IntToStr(guid);
  while (s.size() < 4) s.insert(s.begin(), u'0');
  return s;
}

// Stores the address of cls, so the class info has to outlive the options.
void SetCollectionOf(TCollectionOptions& options, const TS_ClassInfo& cls) { options.CollectionClass = &cls; }

}  // namespace

// ----------------------------------------------------------------------------- properties

void TSClass_UGL_Conf_Property::InitProperties() {
  inherited::InitProperties();
  // The numbers identify the slots. Name_LocalizeStrings fetches its child by number 5, so
  // renumbering here has to be matched there.
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  // A new property (or one stored without them) has the usual code delimiters.
  if (InitProperty<TS_PropertyString>(4)) SetDelimiters(u",-()");
  InitStavixClass<TSClass_LocalizeStrings>(5);
}

String TSClass_UGL_Conf_Property::GetUserClassName() const { return u"[" + GuidText(GUID()) + u"]  " + Name(); }

// The plain name counts as the English text, which is also how MaskLayout hands it on as
// EnglishName.
int32_t TSClass_UGL_Conf_Property::GetHiddenResourceLanguage() const { return int32_t(RL::sstr_english); }

TSClass_LocalizeStrings* TSClass_UGL_Conf_Property::Name_LocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(5);
}

void TSClass_UGL_Conf_Properties::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Conf_Property>();
}

// The element class given here has to agree with the one used in InitProperties, Item and
// AddProperty. The other collections follow the same pattern.
void TSClass_UGL_Conf_Properties::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetCollectionOf(options, TSClass_UGL_Conf_Property::StaticClassInfo());
}

String TSClass_UGL_Conf_Properties::GetUserClassName() const { return GetMessage(1342); }

// Gives null when there is no object at the index or it does not convert to the element class,
// which is why the loops over Item test each result before using it.
TSClass_UGL_Conf_Property* TSClass_UGL_Conf_Properties::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_Conf_Property>() : nullptr;
}

// Linear search in collection order. The first match wins, and AddProperty does not test for a
// number already in use, so a later duplicate is not reachable through this lookup.
TSClass_UGL_Conf_Property* TSClass_UGL_Conf_Properties::FindProperty(uint16_t guid) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* p = Item(i); p && p->GUID() == guid) return p;
  return nullptr;
}

TSClass_UGL_Conf_Property* TSClass_UGL_Conf_Properties::AddProperty(uint16_t guid, const String& name,
                                                                    const String& dictionary) {
  // The cast is unchecked and relies on AddClassToCollection creating an object of exactly the
  // class passed in. The collection holds the new element; the returned pointer is for filling it
  // in.
  auto* p = static_cast<TSClass_UGL_Conf_Property*>(
      AddClassToCollection(TSClass_UGL_Conf_Property::StaticClassInfo()));
  p->SetGUID(guid);
  p->SetName(name);
  p->SetDictionary(dictionary);
  return p;
}

// Appends without clearing the list first, so the caller can gather numbers from several
// collections.
void TSClass_UGL_Conf_Properties::GetGUIDList(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* p = Item(i)) list.push_back(GuidText(p->GUID()));
}

// ----------------------------------------------------------------------------- property links

void TSClass_UGL_Conf_PropertyLink::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  // A new link is offered in main and sub-layers.
  if (InitProperty<TS_PropertyByte>(4)) SetMainVisible(true);
  // The default is written just when InitProperty reports a fresh slot; setting it unconditionally
  // would switch a stored "hidden" back on at each load.
  if (InitProperty<TS_PropertyByte>(5)) SetSubVisible(true);
}

// Looks the property up anew on each call and caches nothing, so a changed number or a replaced
// property takes effect at once. The result is null when the link has no enclosing standard, the
// standard has no properties, or none of them carries this number.
TSClass_UGL_Conf_Property* TSClass_UGL_Conf_PropertyLink::UGL_Conf_Property() const {
  auto* standard = static_cast<TSClass_UGL_Conf_Standard*>(GetParentClass(TSClass_UGL_Conf_Standard::StaticClassInfo()));
  if (!standard || !standard->UGL_Conf_Properties()) return nullptr;
  return standard->UGL_Conf_Properties()->FindProperty(GUID());
}

// Names the field from the property number alone, for example "17". The edit of the input mask and
// the column of the ground type's table both take their name from here, which is what ties the two
// together.
String TSClass_UGL_Conf_PropertyLink::StructureFieldName() const { return GuidText(GUID()); }

// An unresolved link still shows its number in brackets, so it can be told apart from others in
// the user interface.
String TSClass_UGL_Conf_PropertyLink::GetUserClassName() const {
  String s = u"[" + GuidText(GUID()) + u"]";
  if (auto* p = UGL_Conf_Property()) s += u" " + p->Name();
  return s;
}

void TSClass_UGL_Conf_PropertyLinks::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Conf_PropertyLink>();
}

void TSClass_UGL_Conf_PropertyLinks::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetCollectionOf(options, TSClass_UGL_Conf_PropertyLink::StaticClassInfo());
}

String TSClass_UGL_Conf_PropertyLinks::GetUserClassName() const { return GetMessage(1342); }

TSClass_UGL_Conf_PropertyLink* TSClass_UGL_Conf_PropertyLinks::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_Conf_PropertyLink>() : nullptr;
}

// Stores the number without looking for the property, so links may be added before the properties
// they refer to. The visibility flags come from InitProperties.
TSClass_UGL_Conf_PropertyLink* TSClass_UGL_Conf_PropertyLinks::AddLink(uint16_t guid) {
  auto* l = static_cast<TSClass_UGL_Conf_PropertyLink*>(
      AddClassToCollection(TSClass_UGL_Conf_PropertyLink::StaticClassInfo()));
  l->SetGUID(guid);
  return l;
}

// Yields the same texts as StructureFieldName, so the entries can be compared with field names
// directly. Links whose property is missing are listed too.
void TSClass_UGL_Conf_PropertyLinks::GetGUIDList(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* l = Item(i)) list.push_back(GuidText(l->GUID()));
}

// ----------------------------------------------------------------------------- style-sheet pairs

void TSClass_UGL_Conf_TransStyleSheets::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_UGL_Conf_TransStyleSheet>(1);
  InitStavixClass<TSClass_UGL_Conf_TransStyleSheet>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyByte>(5);
}

// The class is used in two places: directly under a standard, where a fixed text describes it, and
// as an element of the extended collection, where several exist and the name tells them apart. An
// empty name falls back to a message there.
String TSClass_UGL_Conf_TransStyleSheets::GetUserClassName() const {
  if (ParentStavix && ParentStavix->Is<TSClass_UGL_Conf_ExtendedTransStyleSheets>())
    return Name().empty() ? GetMessage(1042) : Name();
  return GetMessage(5850);
}

void TSClass_UGL_Conf_ExtendedTransStyleSheets::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Conf_TransStyleSheets>();
}

void TSClass_UGL_Conf_ExtendedTransStyleSheets::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetCollectionOf(options, TSClass_UGL_Conf_TransStyleSheets::StaticClassInfo());
}

String TSClass_UGL_Conf_ExtendedTransStyleSheets::GetUserClassName() const { return GetMessage(4077); }

TSClass_UGL_Conf_TransStyleSheets* TSClass_UGL_Conf_ExtendedTransStyleSheets::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_Conf_TransStyleSheets>() : nullptr;
}

// Takes the macro name as given; it should be in upper case, because FindStyleByName compares it
// with an upper-case key.
TSClass_UGL_Conf_TransStyleSheets* TSClass_UGL_Conf_ExtendedTransStyleSheets::AddStyle(const String& name,
                                                                                       const String& macroName) {
  auto* s = static_cast<TSClass_UGL_Conf_TransStyleSheets*>(
      AddClassToCollection(TSClass_UGL_Conf_TransStyleSheets::StaticClassInfo()));
  s->SetName(name);
  s->SetMacroName(macroName);
  return s;
}

// Despite its name it compares the macro name, not the display name. Just the search text is
// converted: "abc" finds a stored "ABC", but a stored "Abc" does not match.
TSClass_UGL_Conf_TransStyleSheets* TSClass_UGL_Conf_ExtendedTransStyleSheets::FindStyleByName(StringView name) const {
  const String key = UpperCaseAscii(name);
  for (int i = 0; i < Count(); ++i)
    if (auto* s = Item(i); s && s->MacroName() == key) return s;
  return nullptr;
}

// ----------------------------------------------------------------------------- mask headers

void TSClass_UGL_Conf_MaskHeader::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  // The label class of the input masks; read as a generic tree while the
  // input masks are not part of the program.
  if (const TS_ClassInfo* label = GetStavixClass(GetStavixClassGUID(u"TSClass_MaskItem_Label")))
    InitStavixClass(*label, 2);
}

// The label is known here as a generic object, so its texts are found by class rather than through
// a typed getter. Without a label or texts the result is just the number in brackets.
String TSClass_UGL_Conf_MaskHeader::GetUserClassName() const {
  String text;
  if (TS_Stavix* label = MaskItem_Label())
    if (auto* strings = label->FindChildClass(TSClass_LocalizeStrings::StaticClassInfo()))
      text = static_cast<TSClass_LocalizeStrings*>(strings)->GetUIString(RL::sstr_automatic);
  return u"[" + GuidText(GUID()) + u"]  " + text;
}

void TSClass_UGL_Conf_MaskHeaders::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Conf_MaskHeader>();
}

void TSClass_UGL_Conf_MaskHeaders::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetCollectionOf(options, TSClass_UGL_Conf_MaskHeader::StaticClassInfo());
}

String TSClass_UGL_Conf_MaskHeaders::GetUserClassName() const { return GetMessage(2574); }

TSClass_UGL_Conf_MaskHeader* TSClass_UGL_Conf_MaskHeaders::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_Conf_MaskHeader>() : nullptr;
}

// A header has no number of its own: MaskLayout searches with the number of the property above
// whose row the header is placed.
TSClass_UGL_Conf_MaskHeader* TSClass_UGL_Conf_MaskHeaders::FindHeader(uint16_t guid) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* h = Item(i); h && h->GUID() == guid) return h;
  return nullptr;
}

TSClass_UGL_Conf_MaskHeader* TSClass_UGL_Conf_MaskHeaders::AddHeader(uint16_t guid) {
  auto* h = static_cast<TSClass_UGL_Conf_MaskHeader*>(
      AddClassToCollection(TSClass_UGL_Conf_MaskHeader::StaticClassInfo()));
  h->SetGUID(guid);
  return h;
}

// ----------------------------------------------------------------------------- ground types

void TSClass_UGL_Conf_GroundType::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_UGL_Conf_PropertyLinks>(4);
  InitProperty<TS_PropertyString>(5);
  InitStavixClass<TSClass_LocalizeStrings>(6);
  InitStavixClass<TSClass_UGL_Conf_MaskHeaders>(7);
}

String TSClass_UGL_Conf_GroundType::GetUserClassName() const { return u"[" + GuidText(GUID()) + u"]  " + Name(); }

int32_t TSClass_UGL_Conf_GroundType::GetHiddenResourceLanguage() const { return int32_t(RL::sstr_english); }

TSClass_LocalizeStrings* TSClass_UGL_Conf_GroundType::Name_LocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(6);
}

// Null when the ground type is not inside a standard. MaskLayout then yields no items, and the
// table structure falls back to a default language.
TSClass_UGL_Conf_Standard* TSClass_UGL_Conf_GroundType::ParentStandard() const {
  return static_cast<TSClass_UGL_Conf_Standard*>(GetParentClass(TSClass_UGL_Conf_Standard::StaticClassInfo()));
}

// The function-local static gives the whole program one set of hooks, created on the first call,
// so it can be used during static initialisation too. It is returned by reference so that a hook
// installed by one caller is seen by MaskNeeded.
TUGLConfigHooks& UGLConfigHooks() {
  static TUGLConfigHooks hooks;
  return hooks;
}

// Computes positions as plain data and creates no controls. Rows are 25 apart, starting at 10.
// With labelWidth 150 and one property that has a header, the header gets Top 10 and Width 360,
// label and edit share Top 35, the edit starts at Left 170, and the layout is 390 wide and 90
// high.
TUGLMaskLayout TSClass_UGL_Conf_GroundType::MaskLayout(bool forSubLayer, int labelWidth) const {
  using K = TUGLMaskItem::TKind;
  TUGLMaskLayout layout;
  layout.Name = Name();
  layout.PageCaption = GetMessageInLanguage(1342, RL::sstr_english);
  const TSClass_UGL_Conf_Standard* standard = ParentStandard();
  const TSClass_UGL_Conf_Properties* properties = standard ? standard->UGL_Conf_Properties() : nullptr;
  const TSClass_UGL_Conf_PropertyLinks* links = UGL_Conf_PropertyLinks();
  int row = 0;
  // Missing links or properties end the loop before its first pass, leaving a layout with name,
  // caption and size but no items.
  for (int i = 0; links && properties && i < links->Count(); ++i) {
    const TSClass_UGL_Conf_PropertyLink* link = links->Item(i);
    // Main and sub-layers have separate flags: a link with MainVisible set and SubVisible cleared
    // appears just when forSubLayer is false. Skipped links do not advance row, so they leave no
    // gap.
    if (!link || (forSubLayer ? !link->SubVisible() : !link->MainVisible())) continue;
    const TSClass_UGL_Conf_Property* p = properties->FindProperty(link->GUID());
    if (!p) continue;
    // A header without a label is treated like no header at all and takes up no row.
    const TSClass_UGL_Conf_MaskHeader* header = MaskHeaders() ? MaskHeaders()->FindHeader(p->GUID()) : nullptr;
    if (header && header->MaskItem_Label()) {
      TUGLMaskItem h;
      h.Kind = K::Header;
      // The header spans label and edit: 10 + labelWidth + 210 equals the right edge of the edit,
      // labelWidth + 20 + 200. Changing one width means changing the other.
      h.Left = 10, h.Top = row * 25 + 10, h.Width = labelWidth + 210, h.Height = 20;
      h.HeaderLabel = header->MaskItem_Label();
      layout.Items.push_back(h);
      ++row;
    }
    TUGLMaskItem label;
    label.Kind = K::Label;
    label.Left = 10, label.Top = row * 25 + 10, label.Width = labelWidth, label.Height = 20;
    label.Names = p->Name_LocalizeStrings();
    label.EnglishName = p->Name();
    layout.Items.push_back(label);
    TUGLMaskItem edit;
    edit.Kind = K::Edit;
    edit.Left = labelWidth + 20, edit.Top = row * 25 + 10, edit.Width = 200, edit.Height = 20;
    // Has to stay the same name that GroundTypeTableStructureNeeded gives the column, or the edit
    // would refer to a field the table does not have.
    edit.FieldName = link->StructureFieldName();
    edit.Dictionary = p->Dictionary();
    layout.Items.push_back(edit);
    // Label and edit stand side by side, so the row advances once, after both have used it.
    ++row;
  }
  layout.Width = labelWidth + 240;
  // By now row is the number of rows used, headers included: none gives 40, two give 90.
  layout.Height = row * 25 + 40;
  return layout;
}

// The construction of the mask is left to the installed hook. Without one the result is null and
// no layout is computed, so callers must be ready for null.
StavixPtr<TS_Stavix> TSClass_UGL_Conf_GroundType::MaskNeeded(bool forSubLayer, int labelWidth) const {
  const auto& build = UGLConfigHooks().BuildInputMask;
  return build ? build(MaskLayout(forSubLayer, labelWidth)) : nullptr;
}

// Starts from a copy of a system structure and appends one column for each link that resolves to a
// property. Returns null when the ground type is not inside a configuration or the system
// structure is not available.
StavixPtr<TSClass_TableStructure> TSClass_UGL_Conf_GroundType::GroundTypeTableStructureNeeded() const {
  auto* conf = static_cast<TSClass_UGL_Conf*>(GetParentClass(TSClass_UGL_Conf::StaticClassInfo()));
  TSClass_SystemStructures* system = SystemStructures();
  const TSClass_TableStructure* base = system ? system->GetSystemStructure(u"LOCDEPTN") : nullptr;
  if (!conf || !base) return nullptr;
  // All changes below go to this copy, so the shared system structure stays as it is. The release
  // hands ownership from the generic pointer to the typed one; both must not own the object.
  StavixPtr<TSClass_TableStructure> s(static_cast<TSClass_TableStructure*>(base->CreateCopy().release()));
  // Cuts the copy loose from any parent, since it now belongs to the caller.
  s->ParentStavix = nullptr;
  TSClass_TableDescription* d = s->Description();
  d->SetTab_Desc(conf->ConfDescriptor);
  d->SetDisplayNameCLDefault(conf->ConfDescriptor);
  d->SetTab_Opt(0x500);
  d->SetTab_Type(2);
  const TSClass_UGL_Conf_Standard* standard = ParentStandard();
  // Without a standard the language is 9, the same value a new standard gets in InitProperties.
  d->SetTab_LanguageID(uint16_t(standard ? standard->LanguageID() : 9));
  TSClass_UGL_Conf_PropertyLinks* links = UGL_Conf_PropertyLinks();
  for (int i = 0; links && i < links->Count(); ++i) {
    TSClass_UGL_Conf_PropertyLink* link = links->Item(i);
    TSClass_UGL_Conf_Property* p = link ? link->UGL_Conf_Property() : nullptr;
    // An unresolved link adds no column. The visibility flags are not consulted, unlike in
    // MaskLayout, so one table serves main and sub-layers alike.
    if (!p) continue;
    // A dictionary name makes the field coded, which affects two things: option 4 instead of 0,
    // and the dictionary reference set afterwards.
    const bool coded = !p->Dictionary().empty();
    TSClass_FieldDef* f = s->FieldDefs()->AddField(link->StructureFieldName(), u"C", 254, 0, 0, coded ? 4u : 0u,
                                                   link->StructureFieldName());
    if (coded) f->SetField_Dic(p->Dictionary());
  }
  return s;
}

void TSClass_UGL_Conf_GroundTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Conf_GroundType>();
}

void TSClass_UGL_Conf_GroundTypes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetCollectionOf(options, TSClass_UGL_Conf_GroundType::StaticClassInfo());
}

String TSClass_UGL_Conf_GroundTypes::GetUserClassName() const { return GetMessage(3950); }

TSClass_UGL_Conf_GroundType* TSClass_UGL_Conf_GroundTypes::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_Conf_GroundType>() : nullptr;
}

// Returns the first ground type with this number, or null; numbers are not checked for duplicates
// when ground types are added.
TSClass_UGL_Conf_GroundType* TSClass_UGL_Conf_GroundTypes::FindGroundType(uint16_t guid) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* g = Item(i); g && g->GUID() == guid) return g;
  return nullptr;
}

TSClass_UGL_Conf_GroundType* TSClass_UGL_Conf_GroundTypes::AddGroundType(uint16_t guid, const String& name,
                                                                         const String& code) {
  auto* g = static_cast<TSClass_UGL_Conf_GroundType*>(
      AddClassToCollection(TSClass_UGL_Conf_GroundType::StaticClassInfo()));
  g->SetGUID(guid);
  g->SetName(name);
  g->SetCode(code);
  return g;
}

void TSClass_UGL_Conf_GroundTypes::AddIPItemNames(std::vector<std::pair<String, TS_Stavix*>>& list) const {
  // Replaces the list's content, whereas the listing of description types appends.
  list.clear();
  for (int i = 0; i < Count(); ++i) {
    TSClass_UGL_Conf_GroundType* g = Item(i);
    if (!g) continue;
    // The ground type's name is the English text of its names. The shared
    // configuration is not written to: a copy of the names gets it, so a
    // language without its own text falls back to the name, not to a stale
    // English or a German text.
    const TSClass_LocalizeStrings* names = g->Name_LocalizeStrings();
    // Without localised texts there is nothing to merge, so the plain name is used for all
    // languages.
    if (!names) {
      list.emplace_back(g->Name(), g);
      continue;
    }
    // The copy lives for this pass only, so the text has to be built before the pass ends. Should
    // no usable copy result, the original names are read unchanged.
    StavixPtr<TS_Stavix> copy = names->CreateCopy();
    auto* withName = copy ? copy->As<TSClass_LocalizeStrings>() : nullptr;
    if (withName) withName->SetString(RL::sstr_english, g->Name());
    list.emplace_back((withName ? withName : names)->BuildIPString(RL::sstr_english, g->Name()), g);
  }
}

// ----------------------------------------------------------------------------- samples

void TSClass_UGL_Conf_Samples::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_UGL_Conf_Samples::GetUserClassName() const { return GetMessage(1069); }

// ----------------------------------------------------------------------------- description types

void TSClass_UGL_Conf_DescriptionType::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

// An empty name, as a new entry may have, is replaced by a message so that the entry stays
// visible.
String TSClass_UGL_Conf_DescriptionType::GetUserClassName() const {
  return DescriptionTypeName().empty() ? GetMessage(5684) : DescriptionTypeName();
}

// Joins standard and type with a space, so standard "A" and type "B" give "A B". Outside a
// standard the result is empty, not the type name alone.
String TSClass_UGL_Conf_DescriptionType::DescriptionTypeFullName() const {
  auto* standard = static_cast<TSClass_UGL_Conf_Standard*>(GetParentClass(TSClass_UGL_Conf_Standard::StaticClassInfo()));
  return standard ? standard->Name() + u" " + DescriptionTypeName() : String();
}

// Compares within the same collection only, so two standards may use the same type name; the full
// name keeps them apart. An entry outside a collection counts as unique.
bool TSClass_UGL_Conf_DescriptionType::IsUniqueName() const {
  auto* types = ParentStavix ? ParentStavix->As<TSClass_UGL_Conf_DescriptionTypes>() : nullptr;
  if (!types) return true;
  // The pointer comparison skips the entry itself, which would otherwise always clash with its own
  // name.
  for (int i = 0; i < types->Count(); ++i)
    if (auto* t = types->Item(i); t && t != this && SameText(t->DescriptionTypeName(), DescriptionTypeName()))
      return false;
  return true;
}

// Searches all standards of the configuration, a wider range than IsUniqueName. AddItemNames
// identifies a type by configuration descriptor and macro without the standard, so the same macro
// in two standards would be ambiguous. Without a configuration nothing is compared and the result
// is true.
bool TSClass_UGL_Conf_DescriptionType::IsUniqueMacro() const {
  auto* conf = static_cast<TSClass_UGL_Conf*>(GetParentClass(TSClass_UGL_Conf::StaticClassInfo()));
  TSClass_UGL_Conf_Standards* standards = conf ? conf->UGL_Conf_Standards() : nullptr;
  for (int s = 0; standards && s < standards->Count(); ++s) {
    TSClass_UGL_Conf_Standard* standard = standards->Item(s);
    TSClass_UGL_Conf_DescriptionTypes* types = standard ? standard->UGL_Conf_DescriptionTypes() : nullptr;
    for (int i = 0; types && i < types->Count(); ++i)
      if (auto* t = types->Item(i); t && t != this && SameText(t->DescriptionTypeMacro(), DescriptionTypeMacro()))
        return false;
  }
  return true;
}

// Reports the first problem only, in the order of the tests: with both name and macro empty, the
// error is 5604. The empty tests come before the uniqueness tests, so those compare real texts.
// When all tests pass, info is left untouched, so the caller has to initialise it.
bool TSClass_UGL_Conf_DescriptionType::ClassIsValid(TTS_ValidInfo& info) const {
  uint16_t message = 0;
  if (DescriptionTypeName().empty())
    message = 5604;
  else if (DescriptionTypeStylesheetRef().empty())
    message = 5605;
  else if (DescriptionTypeMacro().empty())
    message = 5606;
  else if (!IsUniqueName())
    message = 5619;
  else if (!IsUniqueMacro())
    message = 5628;
  if (!message) return true;
  info.IsValid = false;
  // The check itself is const, but info holds a pointer that is not, hence the const_cast; nothing
  // is modified here.
  info.InvalidClass = const_cast<TSClass_UGL_Conf_DescriptionType*>(this);
  info.ErrorNumber = message;
  info.ErrorMessage = GetMessage(message);
  return false;
}

void TSClass_UGL_Conf_DescriptionTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Conf_DescriptionType>();
}

void TSClass_UGL_Conf_DescriptionTypes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetCollectionOf(options, TSClass_UGL_Conf_DescriptionType::StaticClassInfo());
}

String TSClass_UGL_Conf_DescriptionTypes::GetUserClassName() const { return GetMessage(5688); }

TSClass_UGL_Conf_DescriptionType* TSClass_UGL_Conf_DescriptionTypes::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_Conf_DescriptionType>() : nullptr;
}

// Accepts empty or duplicate texts without complaint; such entries are found later by
// ClassIsValid.
TSClass_UGL_Conf_DescriptionType* TSClass_UGL_Conf_DescriptionTypes::AddDescriptionType(const String& name,
                                                                                        const String& styleRef,
                                                                                        const String& macro) {
  auto* t = static_cast<TSClass_UGL_Conf_DescriptionType*>(
      AddClassToCollection(TSClass_UGL_Conf_DescriptionType::StaticClassInfo()));
  t->SetDescriptionTypeName(name);
  t->SetDescriptionTypeStylesheetRef(styleRef);
  t->SetDescriptionTypeMacro(macro);
  return t;
}

// Appends without clearing, because AddItemDescriptionTypes calls it once per standard with the
// same list.
void TSClass_UGL_Conf_DescriptionTypes::AddItemNames(std::vector<std::pair<String, TS_Stavix*>>& list,
                                                     bool withDescriptor) const {
  auto* conf = static_cast<TSClass_UGL_Conf*>(GetParentClass(TSClass_UGL_Conf::StaticClassInfo()));
  for (int i = 0; i < Count(); ++i) {
    TSClass_UGL_Conf_DescriptionType* t = Item(i);
    if (!t) continue;
    String text = t->DescriptionTypeFullName();
    // With descriptor "GEO", standard "A", type "B" and macro "M" the text is "A B [GEO:M]".
    // Without a configuration the part before the colon is empty.
    if (withDescriptor)
      text += u" [" + (conf ? conf->ConfDescriptor : String()) + u":" + t->DescriptionTypeMacro() + u"]";
    list.emplace_back(std::move(text), t);
  }
}

// ----------------------------------------------------------------------------- standards

void TSClass_UGL_Conf_Standard::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_UGL_Conf_Properties>(3);
  InitStavixClass<TSClass_UGL_Conf_GroundTypes>(4);
  InitProperty<TS_PropertyString>(5);
  InitStavixClass<TSClass_UGL_Conf_TransStyleSheets>(6);
  InitStavixClass<TSClass_UGL_Conf_Samples>(7);
  InitStavixClass<TSClass_UGL_Conf_ExtendedTransStyleSheets>(8);
  InitProperty<TS_PropertyString>(9);
  InitStavixClass<TSClass_UGL_Conf_DescriptionTypes>(10);
  // A new language id (also one a stored standard lacks) is 9.
  if (InitProperty<TS_PropertyInt32>(11)) SetLanguageID(9);
}

String TSClass_UGL_Conf_Standard::GetUserClassName() const { return u"[" + GuidText(GUID()) + u"]  " + Name(); }

TSClass_UGL_Conf* TSClass_UGL_Conf_Standard::ParentConf() const {
  return static_cast<TSClass_UGL_Conf*>(GetParentClass(TSClass_UGL_Conf::StaticClassInfo()));
}

// Standard 3 and property 12 give "UGL_0003_0012". The padding keeps names equally long up to
// 9999, and the underscore keeps the two numbers apart when one has five digits.
String TSClass_UGL_Conf_Standard::PropertyFieldName(uint16_t standardGuid, uint16_t propertyGuid) {
  return u"UGL_" + Guid4(standardGuid) + u"_" + Guid4(propertyGuid);
}

// Covers all properties of the standard, whether or not a ground type links to them. The
// standard's number is part of each field name, so several standards can add to the same
// definitions without clashing over equal property numbers.
void TSClass_UGL_Conf_Standard::AddPropertiesToFieldDefs(TSClass_FieldDefs& fields) const {
  TSClass_UGL_Conf_Properties* properties = UGL_Conf_Properties();
  for (int i = 0; properties && i < properties->Count(); ++i) {
    TSClass_UGL_Conf_Property* p = properties->Item(i);
    if (!p) continue;
    const bool coded = !p->Dictionary().empty();
    TSClass_FieldDef* f = fields.AddField(PropertyFieldName(GUID(), p->GUID()), u"C", 254, 0, 0, coded ? 4u : 0u,
                                          Name() + u" - " + p->Name());
    if (coded) f->SetField_Dic(p->Dictionary());
  }
}

void TSClass_UGL_Conf_Standard::AddSpecialTranslationStyleFields(TSClass_FieldDefs& fields) const {
  TSClass_UGL_Conf_ExtendedTransStyleSheets* styles = UGL_Conf_ExtendedTransStyleSheets();
  for (int i = 0; styles && i < styles->Count(); ++i) {
    TSClass_UGL_Conf_TransStyleSheets* s = styles->Item(i);
    // A field that already exists is kept, so styles with the same macro name, even from different
    // standards, share the field added first.
    if (!s || fields.FindFieldDef(s->MacroName())) continue;
    TSClass_FieldDef* f = fields.AddField(s->MacroName(), u"C", 254, 0, s->Name());
    f->SetField_Grp(u"%UGLStyleSheet");
  }
}

// Appends one line per extended style, with the macro name in brackets; without styles the list is
// unchanged.
void TSClass_UGL_Conf_Standard::AddSpecialTranslationStyleFieldNames(std::vector<String>& list) const {
  TSClass_UGL_Conf_ExtendedTransStyleSheets* styles = UGL_Conf_ExtendedTransStyleSheets();
  for (int i = 0; styles && i < styles->Count(); ++i)
    if (auto* s = styles->Item(i)) list.push_back(u"-}   " + s->Name() + u" [" + s->MacroName() + u"]");
}

void TSClass_UGL_Conf_Standard::GetTranslationStyleNames(std::vector<String>& list) const {
  // This entry is added even when the standard has no extended styles, so the caller gets at least
  // one choice.
  list.push_back(GetMessage(7766) + u" [$GEOLDESC$]");
  TSClass_UGL_Conf_ExtendedTransStyleSheets* styles = UGL_Conf_ExtendedTransStyleSheets();
  for (int i = 0; styles && i < styles->Count(); ++i)
    if (auto* s = styles->Item(i)) list.push_back(s->Name() + u" [" + s->MacroName() + u"]");
}

void TSClass_UGL_Conf_Standards::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Conf_Standard>();
}

void TSClass_UGL_Conf_Standards::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetCollectionOf(options, TSClass_UGL_Conf_Standard::StaticClassInfo());
}

String TSClass_UGL_Conf_Standards::GetUserClassName() const { return GetMessage(3953); }

TSClass_UGL_Conf_Standard* TSClass_UGL_Conf_Standards::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_Conf_Standard>() : nullptr;
}

// Returns the first standard with this number, or null when there is none.
TSClass_UGL_Conf_Standard* TSClass_UGL_Conf_Standards::FindStandard(uint16_t guid) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* s = Item(i); s && s->GUID() == guid) return s;
  return nullptr;
}

// Fills in number and name only; the language id keeps its default from InitProperties until it is
// set separately.
TSClass_UGL_Conf_Standard* TSClass_UGL_Conf_Standards::AddStandard(uint16_t guid, const String& name) {
  auto* s = static_cast<TSClass_UGL_Conf_Standard*>(
      AddClassToCollection(TSClass_UGL_Conf_Standard::StaticClassInfo()));
  s->SetGUID(guid);
  s->SetName(name);
  return s;
}

void TSClass_UGL_Conf_Standards::AddItemNames(std::vector<std::pair<String, TS_Stavix*>>& list) const {
  // Starts the list afresh, so it must be called before any listing that appends to the same list.
  list.clear();
  for (int i = 0; i < Count(); ++i)
    if (auto* s = Item(i)) list.emplace_back(s->Name(), s);
}

// Adds to what the list already holds, so a caller that wants just these entries passes an empty
// list. Standards are visited in collection order, and those without description types add
// nothing.
void TSClass_UGL_Conf_Standards::AddItemDescriptionTypes(std::vector<std::pair<String, TS_Stavix*>>& list,
                                                         bool withDescriptor) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* s = Item(i); s && s->UGL_Conf_DescriptionTypes())
      s->UGL_Conf_DescriptionTypes()->AddItemNames(list, withDescriptor);
}

}  // namespace stavix
