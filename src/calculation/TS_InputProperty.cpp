/*
 * Defines the configurable input properties, with the units, limits and input types they permit,
 * and the references by which analyses pick them. InitProperties of each class creates its
 * numbered members and sets the defaults. Links to units, unit systems and other properties are
 * kept as GUID text and resolved on demand through a configuration, so a link whose target is gone
 * finds nothing instead of pointing to a dead object. Validation and the tree view follow the
 * property type, and CalculateAutomaticType works out the flags that PrepareFromConfig of a value
 * set later takes from the references.
 */
#include "calculation/TS_InputProperty.h"

#include <mutex>

#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanUnits.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/TS_Dictionary.h"

namespace stavix {

namespace {


// Fills info with the failing object and the message and returns false, so that a check can report
// and leave in one statement. The cast is there because InvalidClass takes a non-const pointer.
bool Invalid(TTS_ValidInfo& info, const TS_Stavix* object, uint16_t messageId) {
  info.IsValid = false;
  info.InvalidClass = const_cast<TS_Stavix*>(object);
  info.ErrorMessage = GetMessage(messageId);
  return false;
}

}  // namespace

std::vector<String> SplitInputPropertyLines(const String& text) {
  std::vector<String> lines;
  String line;
  for (char16_t c : text) {
    // CR and LF each end a line and empty lines are dropped, so "A\r\n\r\nB" gives A and B
    // whatever the style of the line ends.
    if (c == u'\r' || c == u'\n') {
      if (!line.empty()) lines.push_back(std::move(line));
      // A string that has been moved from has no guaranteed content, so it is cleared before it is
      // filled again.
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  // The last line counts even when no line end follows it.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Counterpart of JoinInputPropertyList. Both use the comma, and joining escapes nothing, so an
// entry must not contain a comma itself.
std::vector<String> SplitInputPropertyList(const String& text) {
  std::vector<String> parts;
  Ext_Str::SplitByChar(text, u',', parts, true, true);
  return parts;
}

String JoinInputPropertyList(const std::vector<String>& items) {
  String joined;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) joined += u',';
    joined += items[i];
  }
  return joined;
}

const TSClass_Tolvan_Config* EnclosingTolvanConfig(const TS_Stavix& object) {
  // The object may be the configuration itself, so it is tested before its parents. Null means
  // that it stands outside any configuration.
  if (object.Is<TSClass_Tolvan_Config>()) return static_cast<const TSClass_Tolvan_Config*>(&object);
  TS_Stavix* parent = object.GetParentClass(TSClass_Tolvan_Config::StaticClassInfo());
  return parent ? static_cast<const TSClass_Tolvan_Config*>(parent) : nullptr;
}

const TSClass_Tolvan_Config* EnclosingOrGlobalTolvanConfig(const TS_Stavix& object) {
  const TSClass_Tolvan_Config* config = EnclosingTolvanConfig(object);
  // The global configuration serves objects that stand outside a configuration tree. GetTolvanUnit
  // still tests the result for null.
  return config ? config : TolvanConfig();
}

// ---------------------------------------------------------------- numeric definition

STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertyNumeric, TS_Stavix)

void TSClass_InputPropertyNumeric::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyByte>(2);
  for (uint8_t i = 3; i <= 7; ++i) InitProperty<TS_PropertyReal>(i);
  // The start value is written only when InitProperty returns true, here and in the other classes
  // below. A numeric definition starts with a spin step of 1 and with constant input allowed.
  if (InitProperty<TS_PropertyReal>(8)) SetSpinIncrement(1);
  InitProperty<TS_PropertyString>(9);
  InitProperty<TS_PropertyByte>(10);
  if (InitProperty<TS_PropertyByte>(11)) SetAllowInputTypeConstant(true);
  for (uint8_t i = 12; i <= 14; ++i) InitProperty<TS_PropertyByte>(i);
  InitProperty<TS_PropertyString>(15);
  InitProperty<TS_PropertyByte>(16);
  InitProperty<TS_PropertyString>(17);
  InitProperty<TS_PropertyByte>(18);
  InitProperty<TS_PropertyString>(19);
  InitProperty<TS_PropertyString>(20);
  for (uint8_t i = 21; i <= 22; ++i) InitProperty<TS_PropertyByte>(i);
  InitProperty<TS_PropertyString>(23);
  for (uint8_t i = 24; i <= 28; ++i) InitProperty<TS_PropertyByte>(i);
}

void TSClass_InputPropertyNumeric::InitHelpClassID() {
  if (ParentStavix && ParentStavix->Is<TSClass_InputProperty>()) SetHelpClassID(6715);
}

String TSClass_InputPropertyNumeric::GetUserClassName() const {
  // A unit with the short name "kN" gives "[kN]"; without a unit that can be found, a fixed
  // message is the name.
  if (const TSClass_Tolvan_Unit* unit = GetTolvanUnit()) return u"[" + unit->ShortName() + u"]";
  return GetMessage(3444);
}

const TSClass_InputProperty* TSClass_InputPropertyNumeric::OwnerProperty() const {
  // The search goes up through the parents, so it serves the main definition, held by the property
  // itself, as well as the additional ones, which have a collection in between.
  TS_Stavix* owner = GetParentClass(TSClass_InputProperty::StaticClassInfo());
  return owner ? static_cast<const TSClass_InputProperty*>(owner) : nullptr;
}

bool TSClass_InputPropertyNumeric::ClassIsValid(TTS_ValidInfo& info) const {
  const TSClass_InputProperty* owner = OwnerProperty();
  // The numeric definition exists for text and file properties too. Its settings have no effect
  // there, so they must not make the property invalid.
  if (!owner || owner->PropertyType() != iptp_numeric) return true;
  // Bounds of 0 and 0 mean no range and pass. Bounds of 5 and 5 are a range without width and are
  // refused.
  if (HasErrorRange() && MinValue() >= MaxValue()) return Invalid(info, this, 7326);
  // Automatic input does not count here: a definition that allows nothing else is refused with
  // message 4218.
  if (!AllowInputTypeNoValue() && !AllowInputTypeConstant() && !AllowInputTypeList() && !AllowInputTypeIncrement() &&
      !AllowInputTypeStatistic())
    return Invalid(info, this, 4218);
  bool allowed = true;
  // The default has to be one of the allowed types. A default of ipnt_list with only constant
  // input allowed gives message 4219.
  switch (DefaultInputType()) {
    case ipnt_novalue: allowed = AllowInputTypeNoValue(); break;
    case ipnt_auto: allowed = AllowInputTypeAuto(); break;
    case ipnt_constant: allowed = AllowInputTypeConstant(); break;
    case ipnt_list: allowed = AllowInputTypeList(); break;
    case ipnt_increment: allowed = AllowInputTypeIncrement(); break;
    case ipnt_statistic: allowed = AllowInputTypeStatistic(); break;
    default: break;
  }
  if (!allowed) return Invalid(info, this, 4219);
  // Statistic input is of use only if at least one statistic type can be chosen.
  if (AllowInputTypeStatistic() && StatisticTypes().empty()) return Invalid(info, this, 4220);
  return true;
}

bool TSClass_InputPropertyNumeric::HasEnumerations(std::vector<String>& list) const {
  // The content of list is replaced, not extended. Blank lines do not count, so a text of line
  // ends alone has no enumerations.
  list = SplitInputPropertyLines(Enumeration());
  return !list.empty();
}

bool TSClass_InputPropertyNumeric::HasEnumerations() const {
  std::vector<String> list;
  return HasEnumerations(list);
}

// Two zeros stand for "no range". From -5 to 0 is a range, since one bound differs from 0, while a
// range that allows only 0 cannot be expressed.
bool TSClass_InputPropertyNumeric::HasErrorRange() const { return MinValue() != 0 || MaxValue() != 0; }

bool TSClass_InputPropertyNumeric::HasWarningRange() const {
  // Without a valid range there is no recommended range, whatever the
  // warning bounds hold (inverted warning bounds would pass the other tests).
  if (!HasErrorRange()) return false;
  const double lo = MinValueWarning(), hi = MaxValueWarning();
  // Equal warning bounds, or bounds equal to the valid range, say nothing new. In a valid range of
  // 0 to 100, the bounds 10 and 90 are a warning range, while 10 and 120 are not because they
  // reach beyond it.
  if (lo == hi) return false;
  if (lo == MinValue() && hi == MaxValue()) return false;
  return lo >= MinValue() && hi <= MaxValue();
}

const TSClass_Tolvan_Unit* TSClass_InputPropertyNumeric::GetTolvanUnit() const {
  // Falls back to the global configuration, so a definition outside a configuration tree still
  // finds its unit. The lookups of unit systems below work only inside an enclosing configuration.
  const TSClass_Tolvan_Config* config = EnclosingOrGlobalTolvanConfig(*this);
  if (!config || PropertyUnitGUID().empty()) return nullptr;
  return config->FindUnit(PropertyUnitGUID());
}

void TSClass_InputPropertyNumeric::GetTolvanUnitSystemGUIDsList(std::vector<String>& guidList) const {
  guidList = SplitInputPropertyList(PropertyUnitSystemGUIDs());
}

bool TSClass_InputPropertyNumeric::HasTolvanUnitSystemGUID(const String& unitSystemGUID) const {
  for (const String& g : SplitInputPropertyList(PropertyUnitSystemGUIDs()))
    if (g == unitSystemGUID) return true;
  return false;
}

void TSClass_InputPropertyNumeric::GetCurrentTolvanUnitSystems(TTolvanObjectCopies& items) const {
  const TSClass_Tolvan_Config* config = EnclosingTolvanConfig(*this);
  if (!config) return;
  // Copies are appended in the order of the stored list, so changing them does not change the
  // configuration. Unknown GUIDs are skipped, and the result may be shorter than the list.
  for (const String& g : SplitInputPropertyList(PropertyUnitSystemGUIDs()))
    if (const TSClass_Tolvan_UnitSystem* us = config->TolvanUnitSystems()->FindByGUID(g))
      items.push_back(us->CreateCopy());
}

String TSClass_InputPropertyNumeric::GetCurrentTolvanUnitSystemsNames() const {
  TTolvanObjectCopies items;
  // Only systems that are still found give a name, so outside a configuration the text is empty.
  GetCurrentTolvanUnitSystems(items);
  std::vector<String> names;
  for (const auto& item : items) names.push_back(static_cast<TSClass_Tolvan_UnitSystem*>(item.get())->Name());
  return JoinInputPropertyList(names);
}

void TSClass_InputPropertyNumeric::SetCurrentTolvanUnitSystems(const std::vector<const TS_Stavix*>& items) {
  // The selection replaces the whole stored list, and an empty selection clears it. Null entries
  // and objects of other classes are passed over.
  std::vector<String> guids;
  for (const TS_Stavix* item : items)
    if (item && item->Is<TSClass_Tolvan_UnitSystem>())
      guids.push_back(static_cast<const TSClass_Tolvan_UnitSystem*>(item)->GUID());
  SetPropertyUnitSystemGUIDs(JoinInputPropertyList(guids));
}

void TSClass_InputPropertyNumeric::GetPossibleTolvanUnitSystems(TTolvanObjectCopies& items) const {
  const TSClass_Tolvan_Config* config = EnclosingTolvanConfig(*this);
  if (!config) return;
  const TSClass_Tolvan_UnitSystems* systems = config->TolvanUnitSystems();
  // Every system of the configuration is offered, including those already chosen.
  for (int i = 0; i < systems->Count(); ++i)
    if (TSClass_Tolvan_UnitSystem* us = systems->Item(i)) items.push_back(us->CreateCopy());
}

namespace {
void AddConfigParameters(const TS_Stavix& object, TTolvanNameObjectList& list) {
  const TSClass_Tolvan_Config* config = EnclosingTolvanConfig(object);
  if (!config) return;
  // The list receives pointers to the configuration's own properties, not copies, so it must not
  // be used after one of them has been removed.
  const TSClass_InputProperties* props = config->InputProperties();
  for (int i = 0; i < props->Count(); ++i)
    if (TSClass_InputProperty* p = props->Item(i)) list.emplace_back(p->GetUserClassName(), p);
}
}  // namespace

void TSClass_InputPropertyNumeric::GetTolvanParameters(TTolvanNameObjectList& list) const {
  AddConfigParameters(*this, list);
}

const TSClass_InputProperty* TSClass_InputPropertyNumeric::GetProfileInputProperty() const {
  const TSClass_Tolvan_Config* config = EnclosingTolvanConfig(*this);
  // Null also when ProfileParam names a property that the configuration does not hold, so callers
  // have to test the result.
  if (!config || ProfileParam().empty()) return nullptr;
  return config->FindInputProperty(ProfileParam());
}

STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertyNumerics, TS_Stavix)

void TSClass_InputPropertyNumerics::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_InputPropertyNumeric>();
  NumberAfterMainDefinition();
}

// The first additional definition gets position 2, the second 3. The numbering has to be repeated
// after an addition, as AddNumeric does, so that the new item takes its place behind the others.
void TSClass_InputPropertyNumerics::NumberAfterMainDefinition() {
  // The owner's main definition is shown first (sort position 1).
  for (int i = 0; i < Count(); ++i)
    if (TS_Stavix* o = ObjectAt(i)) o->SortID = i + 2;
}

void TSClass_InputPropertyNumerics::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // The main definition belongs to the owning property and not to this collection, so its node is
  // added by hand, before the inherited call makes those of the items.
  if (auto* owner = ParentStavix ? ParentStavix->As<TSClass_InputProperty>() : nullptr)
    TreeViewUI_AddChildClass(owner->NumericDefinitions());
  inherited::TreeViewUI_CreateChildNodes();
}

void TSClass_InputPropertyNumerics::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_InputPropertyNumeric::StaticClassInfo();
  options.HintRes = 3256;
}

String TSClass_InputPropertyNumerics::GetUserClassName() const { return GetMessage(3444); }

TSClass_InputPropertyNumeric* TSClass_InputPropertyNumerics::Item(int index) const {
  return TolvanItemAt<TSClass_InputPropertyNumeric>(*this, index);
}

TSClass_InputPropertyNumeric* TSClass_InputPropertyNumerics::AddNumeric() {
  auto* item = static_cast<TSClass_InputPropertyNumeric*>(
      AddClassToCollection(TSClass_InputPropertyNumeric::StaticClassInfo()));
  NumberAfterMainDefinition();
  return item;
}

// ---------------------------------------------------------------- text definition

STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertyString, TS_Stavix)

void TSClass_InputPropertyString::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // A new text definition starts as an enumeration with a length of 80 and constant input allowed.
  if (InitProperty<TS_PropertyByte>(2)) SetPropertyType(tipt_Enum);
  if (InitProperty<TS_PropertyInt32>(3)) SetPropertyLength(80);
  // Dictionary() fetches this child by the same number 4, so the two have to be changed together.
  InitStavixClass<TSClass_Dictionary>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyByte>(6);
  if (InitProperty<TS_PropertyByte>(7)) SetAllowInputTypeConstant(true);
  for (uint8_t i = 8; i <= 10; ++i) InitProperty<TS_PropertyByte>(i);
}

void TSClass_InputPropertyString::SetDefaults() {
  inherited::SetDefaults();
  auto* owner = ParentStavix ? ParentStavix->As<TSClass_InputProperty>() : nullptr;
  TSClass_Dictionary* dictionary = Dictionary();
  if (!owner || !dictionary || !dictionary->GetDescription()) return;
  TSClass_DictionaryDescription* description = dictionary->GetDescription();
  // The dictionary is tied to its property by the GUID, and takes the property's description as
  // its display name. Both are taken over at the time of this call; a later change of the property
  // does not reach them from here.
  description->SetDescriptor(owner->PropertyGUID());
  description->SetDisplayName(owner->Description());
  // A language that is already set is kept. Only 0 is replaced, by 9 inside a configuration and by
  // 1 outside.
  if (description->LanguageID() == 0) description->SetLanguageID(EnclosingTolvanConfig(*this) ? 9 : 1);
}

String TSClass_InputPropertyString::GetUserClassName() const { return GetMessage(3445); }

TSClass_Dictionary* TSClass_InputPropertyString::Dictionary() const { return GetChild<TSClass_Dictionary>(4); }

void TSClass_InputPropertyString::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // The dictionary child is created for every text definition but gets a node only when the text
  // type makes use of it.
  if (PropertyType() == tipt_Dict) TreeViewUI_AddChildClass(Dictionary());
}

void TSClass_InputProperty::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // The definitions for all types exist side by side, and only the one that fits the current type
  // is shown. TreeChildren makes the same choice and has to be changed together with this switch.
  switch (PropertyType()) {
    case iptp_numeric:
      TreeViewUI_AddChildClass(NumericsDefinitions());
      break;
    case iptp_text:
      TreeViewUI_AddChildClass(StringDefinitions());
      break;
    case iptp_filename:
      TreeViewUI_AddChildClass(FileNameDefinitions());
      break;
    default:
      break;
  }
  // Dependences do not depend on the type, so their node is added in every case, after the
  // definition.
  TreeViewUI_AddChildClass(Dependencies());
}

bool TSClass_InputPropertyString::ClassIsValid(TTS_ValidInfo& info) const {
  auto* owner = ParentStavix ? ParentStavix->As<TSClass_InputProperty>() : nullptr;
  if (!owner || owner->PropertyType() != iptp_text) return true;
  // Text needs constant or list input to be allowed. The default type is then checked against
  // these two only; any other default passes.
  if (!AllowInputTypeConstant() && !AllowInputTypeList()) return Invalid(info, this, 4218);
  if ((DefaultInputType() == ipnt_constant && !AllowInputTypeConstant()) ||
      (DefaultInputType() == ipnt_list && !AllowInputTypeList()))
    return Invalid(info, this, 4219);
  return true;
}

bool TSClass_InputPropertyString::HasEnumerations(std::vector<String>& list) const {
  list = SplitInputPropertyLines(Enumeration());
  return !list.empty();
}

// ---------------------------------------------------------------- file name

STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertyFileName, TS_Stavix)

void TSClass_InputPropertyFileName::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
}

String TSClass_InputPropertyFileName::GetUserClassName() const { return GetMessage(6464); }

// ---------------------------------------------------------------- dependences

STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertyDependence, TS_Stavix)

void TSClass_InputPropertyDependence::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyString>(3);
}

String TSClass_InputPropertyDependence::GetUserClassName() const {
  return Name().empty() ? GetMessage(1042) : Name();
}

STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertyDependencies, TS_Stavix)

void TSClass_InputPropertyDependencies::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_InputPropertyDependence>();
}

void TSClass_InputPropertyDependencies::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_InputPropertyDependence::StaticClassInfo();
  options.HintRes = 3256;
}

String TSClass_InputPropertyDependencies::GetUserClassName() const { return GetMessage(4129); }

TSClass_InputPropertyDependence* TSClass_InputPropertyDependencies::Item(int index) const {
  return TolvanItemAt<TSClass_InputPropertyDependence>(*this, index);
}

TSClass_InputPropertyDependence* TSClass_InputPropertyDependencies::AddDependence(const String& name,
                                                                                 const String& expression) {
  auto* d = static_cast<TSClass_InputPropertyDependence*>(
      AddClassToCollection(TSClass_InputPropertyDependence::StaticClassInfo()));
  d->SetName(name);
  d->SetExpression(expression);
  return d;
}

// ---------------------------------------------------------------- input property

STAVIX_IMPLEMENT_CLASS(TSClass_InputProperty, TS_Stavix)

void TSClass_InputProperty::InitProperties() {
  inherited::InitProperties();
  // The GUID is the identity by which references, parameter groups and stored values find the
  // property, so it has to exist from the start.
  if (InitProperty<TS_PropertyString>(1)) SetPropertyGUID(Ext_Str::NewGUIDString());
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyByte>(4);
  InitStavixClass<TSClass_InputPropertyNumeric>(5, 1);
  InitStavixClass<TSClass_InputPropertyString>(6);
  InitProperty<TS_PropertyString>(7);
  InitStavixClass<TSClass_InputPropertyFileName>(8);
  InitStavixClass<TSClass_InputPropertyNumerics>(9);
  InitProperty<TS_PropertyByte>(10);
  InitProperty<TS_PropertyString>(11);
  InitProperty<TS_PropertyString>(12);
  InitStavixClass<TSClass_InputPropertyDependencies>(13);
  InitProperty<TS_PropertyString>(14);
}

void TSClass_InputProperty::InitHelpClassID() { SetHelpClassID(6714); }

String TSClass_InputProperty::GetUserClassName() const {
  return MacroName().empty() ? GetMessage(3469) : MacroName();
}

void TSClass_InputProperty::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // Replaces whatever GUID the added item brought along, so that it cannot share one with another
  // property. A caller that needs a certain GUID has to set it after adding, as AddProperty does.
  SetPropertyGUID(Ext_Str::NewGUIDString());
}

bool TSClass_InputProperty::ClassIsValid(TTS_ValidInfo& info) const {
  // Only the definition that the current type uses is checked; file names pass without a check.
  // For numbers this covers the main definition, not the additional ones.
  switch (PropertyType()) {
    case iptp_numeric: return NumericDefinitions()->ClassIsValid(info);
    case iptp_text: return StringDefinitions()->ClassIsValid(info);
    default: return true;
  }
}

bool TSClass_InputProperty::ProfileInput() const {
  // The type is tested first because the numeric definition is also there for text properties and
  // may still have EditProfile set.
  return PropertyType() == iptp_numeric && NumericDefinitions()->EditProfile();
}

bool TSClass_InputProperty::HasNumericUnit() const {
  return PropertyType() == iptp_numeric && !NumericDefinitions()->PropertyUnitGUID().empty();
}

TSClass_InputPropertyNumeric* TSClass_InputProperty::TolvanNumericDef(const String& unitGUID) const {
  // The main definition is tried first and is also the answer when no additional one has the unit.
  // The caller therefore gets a definition to work with even for an unknown unit, and has to
  // compare the unit itself if that matters.
  TSClass_InputPropertyNumeric* main = NumericDefinitions();
  if (SameText(main->PropertyUnitGUID(), unitGUID)) return main;
  const TSClass_InputPropertyNumerics* more = NumericsDefinitions();
  for (int i = 0; i < more->Count(); ++i)
    if (TSClass_InputPropertyNumeric* n = more->Item(i); n && n->PropertyUnitGUID() == unitGUID) return n;
  return main;
}

String TSClass_InputProperty::FindUnitGUID(const String& unitSystemGUID) const {
  const TSClass_InputPropertyNumeric* main = NumericDefinitions();
  // If the main definition serves the systems A and B in m and an additional one serves C in ft,
  // then C gives the GUID of ft and B that of m. An unknown system D also falls back to m.
  if (main->HasTolvanUnitSystemGUID(unitSystemGUID)) return main->PropertyUnitGUID();
  const TSClass_InputPropertyNumerics* more = NumericsDefinitions();
  for (int i = 0; i < more->Count(); ++i)
    if (TSClass_InputPropertyNumeric* n = more->Item(i); n && n->HasTolvanUnitSystemGUID(unitSystemGUID))
      return n->PropertyUnitGUID();
  return main->PropertyUnitGUID();
}

void TSClass_InputProperty::PrepareStringEnumInput(bool allowList) {
  // Sets the type of the property and of its text definition together, since the text definition
  // is used only while the property is a text. Constant input is always allowed, so the input
  // types stay valid when lists are not wanted.
  SetPropertyType(iptp_text);
  TSClass_InputPropertyString* s = StringDefinitions();
  s->SetPropertyType(tipt_Enum);
  s->SetAllowInputTypeConstant(true);
  s->SetAllowInputTypeList(allowList);
}

void TSClass_InputProperty::GetPossibleParameterGroupParams(TTolvanObjectCopies& items) const {
  auto* list = ParentStavix ? ParentStavix->As<TSClass_InputProperties>() : nullptr;
  if (!list) return;
  // The property itself is left out, because a group already starts with the value that heads it.
  for (int i = 0; i < list->Count(); ++i)
    if (TSClass_InputProperty* p = list->Item(i); p && p != this) items.push_back(p->CreateCopy());
}

void TSClass_InputProperty::GetCurrentParameterGroupParams(TTolvanObjectCopies& items) const {
  auto* list = ParentStavix ? ParentStavix->As<TSClass_InputProperties>() : nullptr;
  if (!list) return;
  // Follows the stored order and skips members that are no longer in the list of properties. The
  // caller receives copies.
  for (const String& g : SplitInputPropertyList(ParameterGroupParams()))
    if (TSClass_InputProperty* p = list->FindByGUID(g)) items.push_back(p->CreateCopy());
}

void TSClass_InputProperty::SetCurrentParameterGroupParams(const std::vector<const TS_Stavix*>& items) {
  // Replaces the whole group with the GUIDs of the chosen properties, in their order. The items
  // may be copies from GetPossibleParameterGroupParams, since only their GUIDs are used.
  std::vector<String> guids;
  for (const TS_Stavix* item : items)
    if (item && item->Is<TSClass_InputProperty>())
      guids.push_back(static_cast<const TSClass_InputProperty*>(item)->PropertyGUID());
  SetParameterGroupParams(JoinInputPropertyList(guids));
}

String TSClass_InputProperty::GetCurrentParameterGroupParamsNames() const {
  TTolvanObjectCopies items;
  GetCurrentParameterGroupParams(items);
  std::vector<String> names;
  for (const auto& item : items) names.push_back(static_cast<TSClass_InputProperty*>(item.get())->MacroName());
  return JoinInputPropertyList(names);
}

std::vector<TS_Stavix*> TSClass_InputProperty::TreeChildren() const {
  // Returns the same children in the same order as TreeViewUI_CreateChildNodes shows them. The
  // pointers still belong to this property.
  std::vector<TS_Stavix*> children;
  switch (PropertyType()) {
    case iptp_numeric: children.push_back(NumericsDefinitions()); break;
    case iptp_text: children.push_back(StringDefinitions()); break;
    case iptp_filename: children.push_back(FileNameDefinitions()); break;
    default: break;
  }
  children.push_back(Dependencies());
  return children;
}

STAVIX_IMPLEMENT_CLASS(TSClass_InputProperties, TS_Stavix)

void TSClass_InputProperties::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_InputProperty>();
  SetSortIDsByOrder();
}

void TSClass_InputProperties::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_InputProperty::StaticClassInfo();
  // Property 1 of an item is its GUID, which must not occur twice because FindByGUID stops at the
  // first match.
  options.CheckUniqueProperty = 1;
  options.HintRes = 3256;
}

String TSClass_InputProperties::GetUserClassName() const { return GetMessage(2235); }

TSClass_InputProperty* TSClass_InputProperties::Item(int index) const {
  return TolvanItemAt<TSClass_InputProperty>(*this, index);
}

TSClass_InputProperty* TSClass_InputProperties::AddProperty(const String& guid, const String& macroName,
                                                            TInputPropertyType type) {
  auto* p = static_cast<TSClass_InputProperty*>(AddClassToCollection(TSClass_InputProperty::StaticClassInfo()));
  // Set after the item has been added, since AfterAddCollectionItem puts in a new GUID. An empty
  // guid asks for a generated one.
  p->SetPropertyGUID(guid.empty() ? Ext_Str::NewGUIDString() : guid);
  p->SetMacroName(macroName);
  p->SetPropertyType(type);
  return p;
}

TSClass_InputProperty* TSClass_InputProperties::FindByGUID(const String& guid) const {
  // Without this test an empty link would match a property that has no GUID.
  if (guid.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_InputProperty* p = Item(i); p && p->PropertyGUID() == guid) return p;
  return nullptr;
}

TSClass_InputProperty* TSClass_InputProperties::FindByMacroName(const String& macroName) const {
  if (macroName.empty()) return nullptr;
  // Letter case is ignored, as it is when macros are replaced in formulas. If two names differ
  // only in case, the first property is found.
  for (int i = 0; i < Count(); ++i)
    if (TSClass_InputProperty* p = Item(i); p && SameText(p->MacroName(), macroName)) return p;
  return nullptr;
}

// ---------------------------------------------------------------- references

STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertyRef, TS_Stavix)

void TSClass_InputPropertyRef::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  for (uint8_t i = 2; i <= 4; ++i) InitProperty<TS_PropertyByte>(i);
}

void TSClass_InputPropertyRef::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Stays at "without" until CalculateAutomaticType has compared the references.
  CurrentAutomaticType = prautot_without;
}

void TSClass_InputPropertyRef::AssignRuntime(const TS_Stavix* source) {
  // The field is not one of the numbered properties, so it has to be carried over to a copy here.
  // A null source or one of another class leaves it unchanged.
  inherited::AssignRuntime(source);
  if (auto* s = source ? const_cast<TS_Stavix*>(source)->As<TSClass_InputPropertyRef>() : nullptr)
    CurrentAutomaticType = s->CurrentAutomaticType;
}

String TSClass_InputPropertyRef::GetUserClassName() const {
  const TSClass_InputProperty* p = GetInputProperty();
  // The name is empty when the reference stands outside a configuration or its property is no
  // longer there.
  return p ? p->MacroName() : String();
}

TSClass_InputProperty* TSClass_InputPropertyRef::GetInputProperty() const {
  const TSClass_Tolvan_Config* config = EnclosingTolvanConfig(*this);
  return config ? config->FindInputProperty(GUID()) : nullptr;
}

String TSClass_InputPropertyRef::ParentUserClassName() const {
  TS_Stavix* refs = ParentStavix;
  // The name is that of the object two levels up, the one that holds the reference list. A
  // reference outside such a list has an empty name.
  if (!refs || !refs->Is<TSClass_InputPropertyRefs>() || !refs->ParentStavix) return String();
  return refs->ParentStavix->GetUserClassName();
}

void TSClass_InputPropertyRef::GetTolvanParameters(TTolvanNameObjectList& list) const {
  AddConfigParameters(*this, list);
}

STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertyRefs, TS_Stavix)

void TSClass_InputPropertyRefs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_InputPropertyRef>();
}

void TSClass_InputPropertyRefs::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ShouldShowAutoCheckBox = false;
}

void TSClass_InputPropertyRefs::AssignRuntime(const TS_Stavix* source) {
  // ShouldShowAutoCheckBox belongs to the list as a whole and has to be copied apart from the
  // references, which carry their own CurrentAutomaticType.
  inherited::AssignRuntime(source);
  if (auto* s = source ? const_cast<TS_Stavix*>(source)->As<TSClass_InputPropertyRefs>() : nullptr)
    ShouldShowAutoCheckBox = s->ShouldShowAutoCheckBox;
}

void TSClass_InputPropertyRefs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_InputPropertyRef::StaticClassInfo();
  options.HintRes = 2230;
}

String TSClass_InputPropertyRefs::GetUserClassName() const {
  const String linked = GetMessage(3772);
  auto kind = [&](uint16_t id) { return GetMessage(id) + u" " + linked; };
  // The first enclosing class that matches decides the name, so the order of these tests matters
  // where such objects are nested in one another.
  if (TS_Stavix* fd = GetParentClass(TSClass_Tolvan_Analyse_FD_Type::StaticClassInfo())) {
    // The entry's first child (sort position 1) holds the foundation's own
    // parameters, the second the sections'.
    const TS_Stavix* entryChild = this;
    while (entryChild->ParentStavix && entryChild->ParentStavix != fd) entryChild = entryChild->ParentStavix;
    // entryChild is now the direct child of the entry, however deep this list lies below it.
    // Position 1 gives message 4938, any other 4353, each followed by the common text.
    return kind(entryChild->SortID == 1 ? 4938 : 4353);
  }
  if (GetParentClass(TSClass_Tolvan_Analyse_GM_GBehaviour::StaticClassInfo())) return kind(5984);
  if (GetParentClass(TSClass_Tolvan_Analyse_GM::StaticClassInfo())) return kind(5065);
  // Both classes share one message; a list outside all of these shows the common text alone.
  if (GetParentClass(TSClass_Tolvan_Analyse_Norm::StaticClassInfo()) ||
      GetParentClass(TSClass_Tolvan_Analyse::StaticClassInfo())) return kind(4974);
  return linked;
}

TSClass_InputPropertyRef* TSClass_InputPropertyRefs::Item(int index) const {
  return TolvanItemAt<TSClass_InputPropertyRef>(*this, index);
}

TSClass_InputPropertyRef* TSClass_InputPropertyRefs::AddRef(const String& propertyGUID,
                                                            TPropRefSeriesValueCheck check, bool allowAutomatic) {
  auto* r = static_cast<TSClass_InputPropertyRef*>(AddClassToCollection(TSClass_InputPropertyRef::StaticClassInfo()));
  r->SetGUID(propertyGUID);
  r->SetSeriesValueCheck(check);
  r->SetAllowAutomaticValue(allowAutomatic);
  return r;
}

TSClass_InputPropertyRef* TSClass_InputPropertyRefs::FindByGUID(const String& propertyGUID) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_InputPropertyRef* r = Item(i); r && r->GUID() == propertyGUID) return r;
  return nullptr;
}

void TSClass_InputPropertyRefs::CalculateAutomaticType(const TSClass_InputPropertyRefs& summaryRefs) {
  // Reset first, since the loop only ever sets it: one reference that allows an automatic value is
  // enough to show the check box for the list.
  ShouldShowAutoCheckBox = false;
  for (int i = 0; i < Count(); ++i) {
    TSClass_InputPropertyRef* ref = Item(i);
    if (!ref) continue;
    // Counts the entries of summaryRefs with the same GUID that allow an automatic value and those
    // that do not.
    int with = 0, without = 0;
    for (int k = 0; k < summaryRefs.Count(); ++k) {
      const TSClass_InputPropertyRef* s = summaryRefs.Item(k);
      if (!s || s->GUID() != ref->GUID()) continue;
      (s->AllowAutomaticValue() ? with : without)++;
    }
    // Counts of 2 and 0 give prautot_all, 2 and 1 prautot_mixed, 0 and 3 prautot_without. A GUID
    // missing from summaryRefs has 0 and 0 and also ends as prautot_without, so the test for with
    // comes first.
    ref->CurrentAutomaticType = with == 0 ? prautot_without : (without == 0 ? prautot_all : prautot_mixed);
    if (ref->CurrentAutomaticType != prautot_without) ShouldShowAutoCheckBox = true;
  }
}

void AddInputPropertyClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_InputPropertyNumeric::StaticClassInfo());
    AddImplementedClass(TSClass_InputPropertyNumerics::StaticClassInfo());
    AddImplementedClass(TSClass_InputPropertyString::StaticClassInfo());
    AddImplementedClass(TSClass_InputPropertyFileName::StaticClassInfo());
    AddImplementedClass(TSClass_InputPropertyDependence::StaticClassInfo());
    AddImplementedClass(TSClass_InputPropertyDependencies::StaticClassInfo());
    AddImplementedClass(TSClass_InputProperty::StaticClassInfo());
    AddImplementedClass(TSClass_InputProperties::StaticClassInfo());
    AddImplementedClass(TSClass_InputPropertyRef::StaticClassInfo());
    AddImplementedClass(TSClass_InputPropertyRefs::StaticClassInfo());
  });
}

}  // namespace stavix
