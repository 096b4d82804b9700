/*
 * Holds a catalogue of measurement units, arranged in groups beside a list of base units, and
 * answers symbol look-ups and conversions from it. RebuildUnitList flattens the groups into
 * unitList_, a map from symbol to unit, and FindUnit with the rule, conversion and group queries
 * built on it sees only that map. The map is a snapshot of plain pointers into the tree, so it has
 * to be rebuilt after units or symbols change. One catalogue for the whole program is kept in a
 * file-level pointer that is loaded, replaced and freed by the functions at the end.
 */
#include "model/TS_SUnitSystem.h"

#include <filesystem>

#include "core/Ext_Str.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixTree.h"
#include "core/TS_String.h"
#include "core/TS_ValidInfo.h"
#include "core/Variant.h"

namespace stavix {

using RL = TResourceLanguage;

STAVIX_IMPLEMENT_CLASS(TSClass_SUnitSystem_BaseSIUnit, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SUnitSystem_BaseSIUnits, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SUnitSystem_Unit, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SUnitSystem_Units, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SUnitSystem_UnitsGroup, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SUnitSystem_UnitsGroups, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SUnitSystem, TS_Stavix)

namespace {

// Only the languages listed are set; the others stay as they are, and a unit may thus have a
// symbol in some languages only.
void FillUnitStrings(TSClass_LocalizeStrings* strings, const std::vector<std::pair<RL, String>>& texts) {
  for (const auto& [lang, text] : texts) strings->SetString(lang, text);
}

}  // namespace

// ----------------------------------------------------------------------------- base SI units

void TSClass_SUnitSystem_BaseSIUnit::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord32>(1);
  InitProperty<TS_PropertyString>(2);
}

String TSClass_SUnitSystem_BaseSIUnit::GetUserClassName() const {
  // Resource id 0 stands for a base unit without a name. The id is stored in 32 bits but passed on
  // in 16, so it must not exceed 65535.
  return NameResourceID() ? GetMessage(uint16_t(NameResourceID())) : String();
}

void TSClass_SUnitSystem_BaseSIUnits::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SUnitSystem_BaseSIUnit>();
}

void TSClass_SUnitSystem_BaseSIUnits::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SUnitSystem_BaseSIUnit::StaticClassInfo();
  // The base units are fixed: no add or delete buttons.
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Up, TCollectionFrameButton::tcfbtn_Down};
}

TSClass_SUnitSystem_BaseSIUnit* TSClass_SUnitSystem_BaseSIUnits::Item(int index) const {
  return static_cast<TSClass_SUnitSystem_BaseSIUnit*>(ObjectAt(index));
}

// Returns the first base unit with exactly this symbol, or null.
TSClass_SUnitSystem_BaseSIUnit* TSClass_SUnitSystem_BaseSIUnits::FindBaseSIUnit(StringView symbol) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->Symbol() == symbol) return Item(i);
  return nullptr;
}

TSClass_SUnitSystem_BaseSIUnit* TSClass_SUnitSystem_BaseSIUnits::AddBaseSIUnit(uint32_t nameResourceId,
                                                                               const String& symbol) {
  // Duplicates are not checked: a second base unit with the same symbol is added, but
  // FindBaseSIUnit keeps returning the first.
  auto* u = static_cast<TSClass_SUnitSystem_BaseSIUnit*>(AddClassToCollection(TSClass_SUnitSystem_BaseSIUnit::StaticClassInfo()));
  u->SetNameResourceID(nameResourceId);
  u->SetSymbol(symbol);
  return u;
}

// ----------------------------------------------------------------------------- units

void TSClass_SUnitSystem_Unit::InitProperties() {
  inherited::InitProperties();
  // Children 1 and 2 have the same type; the ident alone separates names from symbols, so the two
  // must not be swapped.
  InitStavixClass<TSClass_LocalizeStrings>(1);
  InitStavixClass<TSClass_LocalizeStrings>(2);
  InitProperty<TS_PropertyString>(3);
}

TSClass_LocalizeStrings* TSClass_SUnitSystem_Unit::NameLocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(1);
}

TSClass_LocalizeStrings* TSClass_SUnitSystem_Unit::SymbolLocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(2);
}

String TSClass_SUnitSystem_Unit::GetUserClassName() const {
  String name = NameLocalizeStrings()->GetUIString(RL::sstr_automatic);
  // A unit without a name for the automatic language shows a general text instead of an empty one.
  return name.empty() ? GetMessage(3469) : name;
}

String TSClass_SUnitSystem_Unit::Symbol() const { return SymbolLocalizeStrings()->GetUIString(RL::sstr_automatic); }

// A unit needs an expression and a German symbol; one with only a Russian symbol is invalid, while
// a missing name does no harm. On success info is left untouched, so an error reported earlier by
// another object survives. The const_cast is needed because info takes a pointer to a non-const
// object.
bool TSClass_SUnitSystem_Unit::ClassIsValid(TTS_ValidInfo& info) const {
  if (!Expression().empty() && !SymbolLocalizeStrings()->GetString(RL::sstr_german).empty()) return true;
  info.IsValid = false;
  info.InvalidClass = const_cast<TSClass_SUnitSystem_Unit*>(this);
  info.ErrorMessage = GetMessage(1035);
  return false;
}

void TSClass_SUnitSystem_Units::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SUnitSystem_Unit>();
}

void TSClass_SUnitSystem_Units::SetDefaults() {
  inherited::SetDefaults();
  SortUp(false);
}

void TSClass_SUnitSystem_Units::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SUnitSystem_Unit::StaticClassInfo();
}

TSClass_SUnitSystem_Unit* TSClass_SUnitSystem_Units::Item(int index) const {
  return static_cast<TSClass_SUnitSystem_Unit*>(ObjectAt(index));
}

// Walks the units themselves instead of unitList_, so it also finds units added since the last
// rebuild. It compares the German and Russian symbols only, whereas the map covers the whole
// language range. The first match wins.
TSClass_SUnitSystem_Unit* TSClass_SUnitSystem_Units::SearchSymbol(StringView symbol) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_LocalizeStrings* s = Item(i)->SymbolLocalizeStrings();
    if (s->GetString(RL::sstr_german) == symbol || s->GetString(RL::sstr_russian) == symbol) return Item(i);
  }
  return nullptr;
}

void TSClass_SUnitSystem_Units::GetSymbolsAsList(std::vector<String>& list) const {
  // Appends to the list without clearing it, so a caller that wants this group alone must empty it
  // first, as GetUnitsGroupUnitList does.
  for (int i = 0; i < Count(); ++i) list.push_back(Item(i)->GetCurrentSymbol());
}

// The new unit is not entered in the catalogue's unitList_. FindUnit and the conversions know it
// only after RebuildUnitList has run.
TSClass_SUnitSystem_Unit* TSClass_SUnitSystem_Units::AddUnit(const std::vector<std::pair<RL, String>>& names,
                                                             const std::vector<std::pair<RL, String>>& symbols,
                                                             const String& expression) {
  auto* u = static_cast<TSClass_SUnitSystem_Unit*>(AddClassToCollection(TSClass_SUnitSystem_Unit::StaticClassInfo()));
  FillUnitStrings(u->NameLocalizeStrings(), names);
  FillUnitStrings(u->SymbolLocalizeStrings(), symbols);
  u->SetExpression(expression);
  return u;
}

// ----------------------------------------------------------------------------- groups

void TSClass_SUnitSystem_UnitsGroup::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LocalizeStrings>(1);
  InitStavixClass<TSClass_SUnitSystem_Units>(2, 1);
}

String TSClass_SUnitSystem_UnitsGroup::GetUserClassName() const {
  // There is no substitute text as there is for a unit; the result is empty when the group has no
  // matching name.
  return NameLocalizeStrings()->GetUIString(RL::sstr_automatic);
}

TSClass_LocalizeStrings* TSClass_SUnitSystem_UnitsGroup::NameLocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(1);
}

TSClass_SUnitSystem_Units* TSClass_SUnitSystem_UnitsGroup::Units() const {
  return GetChild<TSClass_SUnitSystem_Units>(2);
}

void TSClass_SUnitSystem_UnitsGroup::GetSymbolsAsList(std::vector<String>& list) const {
  Units()->GetSymbolsAsList(list);
}

void TSClass_SUnitSystem_UnitsGroups::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SUnitSystem_UnitsGroup>();
}

void TSClass_SUnitSystem_UnitsGroups::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SUnitSystem_UnitsGroup::StaticClassInfo();
}

TSClass_SUnitSystem_UnitsGroup* TSClass_SUnitSystem_UnitsGroups::Item(int index) const {
  return static_cast<TSClass_SUnitSystem_UnitsGroup*>(ObjectAt(index));
}

// Groups are searched in their stored order, so a symbol used in two groups yields the unit of the
// earlier one.
TSClass_SUnitSystem_Unit* TSClass_SUnitSystem_UnitsGroups::SearchSymbol(StringView symbol) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SUnitSystem_Unit* u = Item(i)->Units()->SearchSymbol(symbol)) return u;
  return nullptr;
}

// The group starts with its names only; units are added afterwards through Units()->AddUnit.
TSClass_SUnitSystem_UnitsGroup* TSClass_SUnitSystem_UnitsGroups::AddGroup(
    const std::vector<std::pair<RL, String>>& names) {
  auto* g = static_cast<TSClass_SUnitSystem_UnitsGroup*>(
      AddClassToCollection(TSClass_SUnitSystem_UnitsGroup::StaticClassInfo()));
  FillUnitStrings(g->NameLocalizeStrings(), names);
  return g;
}

// ----------------------------------------------------------------------------- the catalogue

void TSClass_SUnitSystem::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SUnitSystem_BaseSIUnits>(1, 1);
  InitStavixClass<TSClass_SUnitSystem_UnitsGroups>(2, 2);
  if (InitProperty<TS_PropertyWord32>(3)) SetPVWord32(3, 1);
}

void TSClass_SUnitSystem::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  unitList_.clear();
}

void TSClass_SUnitSystem::FreeRuntimeFields() {
  // Emptied before the inherited call, so that no pointer in the map outlives the unit it refers
  // to.
  unitList_.clear();
  inherited::FreeRuntimeFields();
}

void TSClass_SUnitSystem::SetDefaults() {
  inherited::SetDefaults();
  // Runs after the inherited call so that the map reflects the state which that call leaves
  // behind.
  RebuildUnitList();
}

TSClass_SUnitSystem_BaseSIUnits* TSClass_SUnitSystem::GetBaseSIUnits() const {
  return GetChild<TSClass_SUnitSystem_BaseSIUnits>(1);
}

TSClass_SUnitSystem_UnitsGroups* TSClass_SUnitSystem::GetUnitGroups() const {
  return GetChild<TSClass_SUnitSystem_UnitsGroups>(2);
}

// Enters each unit once per language that has a symbol. A unit with German "m" and Russian "м"
// gets two entries leading to the same unit. If a later unit also uses "m", emplace leaves the
// first entry alone, so the order of groups and units decides who owns a shared symbol.
void TSClass_SUnitSystem::RebuildUnitList() {
  unitList_.clear();
  TSClass_SUnitSystem_UnitsGroups* groups = GetUnitGroups();
  if (!groups) return;
  for (int g = 0; g < groups->Count(); ++g) {
    TSClass_SUnitSystem_Units* units = groups->Item(g)->Units();
    for (int u = 0; u < units->Count(); ++u) {
      TSClass_SUnitSystem_Unit* unit = units->Item(u);
      // The loop relies on the enumerators from sstr_german to sstr_swedish being consecutive; a
      // language placed outside that range would not be indexed.
      for (int l = int(RL::sstr_german); l <= int(RL::sstr_swedish); ++l) {
        String symbol = unit->SymbolLocalizeStrings()->GetString(RL(l));
        if (!symbol.empty()) unitList_.emplace(std::move(symbol), unit);  // an entered symbol stays
      }
    }
  }
}

// Base units are not in this map, so a symbol known only as a base unit gives null here.
TSClass_SUnitSystem_Unit* TSClass_SUnitSystem::FindUnit(const String& symbol) const {
  auto it = unitList_.find(symbol);
  return it == unitList_.end() ? nullptr : it->second;
}

bool TSClass_SUnitSystem::ExistsRule(const String& name) const { return FindUnit(name) != nullptr; }

// A base unit has a symbol but no rule. If "kg" is listed only among the base units, this returns
// true while ExistsRule returns false and GetResult is empty.
bool TSClass_SUnitSystem::ExistsSymbol(const String& name) const {
  if (ExistsRule(name)) return true;
  TSClass_SUnitSystem_BaseSIUnits* base = GetBaseSIUnits();
  return base && base->FindBaseSIUnit(name);
}

String TSClass_SUnitSystem::GetResult(const String& name) const {
  TSClass_SUnitSystem_Unit* u = FindUnit(name);
  // An unknown symbol and a unit without expression both give an empty text; ExistsRule tells them
  // apart.
  return u ? u->Expression() : String();
}

std::unique_ptr<TAffineConstant> TSClass_SUnitSystem::GetConversionFactor(const String& sourceUnit,
                                                                          const String& destinationUnit,
                                                                          TUnitConversionProtocol& protocol,
                                                                          bool& factorFounded) const {
  std::unique_ptr<TAffineConstant> affine;
  factorFounded = FindUnitConversion(*this, sourceUnit, destinationUnit, protocol, affine);
  // Drops anything the search left behind when it failed, so factorFounded being false always goes
  // with a null result.
  if (!factorFounded) affine.reset();
  return affine;
}

bool TSClass_SUnitSystem::Convert(const String& sourceUnit, const String& destinationUnit, double& targetValue,
                                  double sourceValue) const {
  TUnitConversionProtocol protocol;
  bool found = false;
  std::unique_ptr<TAffineConstant> affine = GetConversionFactor(sourceUnit, destinationUnit, protocol, found);
  // targetValue keeps its old content when there is no conversion. The test must come before
  // Transform, as affine is null in that case.
  if (!found) return false;
  targetValue = affine->Transform(sourceValue);
  return true;
}

bool TSClass_SUnitSystem::Convert(const String& sourceUnit, const String& destinationUnit, String& targetValue,
                                  const String& sourceValue) const {
  // The old target is parsed first because the double overload leaves it alone on failure. The
  // text is then rewritten in both cases: after a failed conversion it holds the old number in dot
  // notation, not necessarily the same characters.
  double target = Ext_Str::TextToFloat(targetValue);
  const bool found = Convert(sourceUnit, destinationUnit, target, Ext_Str::TextToFloat(sourceValue));
  targetValue = Ext_Str::FloatToDotStrGeneral(target);
  return found;
}

bool TSClass_SUnitSystem::IsConvertable(const String& sourceUnit, const String& destinationUnit) const {
  TUnitConversionProtocol protocol;
  bool found = false;
  // Runs the full search and discards the factor, so a caller that needs the value as well does
  // better to call Convert and check its result.
  GetConversionFactor(sourceUnit, destinationUnit, protocol, found);
  return found;
}

TSClass_SUnitSystem_UnitsGroup* TSClass_SUnitSystem::GetUnitsGroup(const String& unitSymbol) const {
  TSClass_SUnitSystem_Unit* unit = FindUnit(unitSymbol);
  if (!unit) return nullptr;
  // The group is not stored with the unit but found by climbing the unit's parents, so it follows
  // from where the unit sits in the tree.
  return static_cast<TSClass_SUnitSystem_UnitsGroup*>(unit->GetParentClass(TSClass_SUnitSystem_UnitsGroup::StaticClassInfo()));
}

void TSClass_SUnitSystem::GetUnitsGroupUnitList(const String& unitSymbol, std::vector<String>& list) const {
  // Cleared before the look-up, so an unknown symbol leaves an empty list and not the previous
  // one. On success the list includes the unit asked for.
  list.clear();
  if (TSClass_SUnitSystem_UnitsGroup* g = GetUnitsGroup(unitSymbol)) g->GetSymbolsAsList(list);
}

String TSClass_SUnitSystem::GetUnitsGroupName(const String& unitSymbol) const {
  TSClass_SUnitSystem_UnitsGroup* g = GetUnitsGroup(unitSymbol);
  return g ? g->GetUserClassName() : String();
}

// Adds one node per group under the root and one per unit below it, with the unit's current symbol
// as descriptor. Existing nodes are not removed here, and the groups child must exist.
void TSClass_SUnitSystem::BuildUnitTree(TSClass_StavixTree& tree) const {
  TSClass_StavixTreeNode* root = tree.RootNode();
  TSClass_SUnitSystem_UnitsGroups* groups = GetUnitGroups();
  for (int g = 0; g < groups->Count(); ++g) {
    TSClass_SUnitSystem_UnitsGroup* group = groups->Item(g);
    TSClass_StavixTreeNode* node = tree.AddNameNode(root, group->GetUserClassName(), group, -1);
    TSClass_SUnitSystem_Units* units = group->Units();
    for (int u = 0; u < units->Count(); ++u)
      tree.AddNameDescriptorNode(node, units->Item(u)->GetUserClassName(), units->Item(u), -1,
                                 units->Item(u)->GetCurrentSymbol());
  }
}

// ----------------------------------------------------------------------------- the system library's catalogue

namespace {
// Sole owner of the shared catalogue; null until the first load and again after
// FreeSystemUnitCatalogue.
StavixPtr<TSClass_SUnitSystem> gUnitCatalogue;
}

// The caller gets a plain pointer without ownership. It, and any unit or group reached through it,
// becomes invalid when the catalogue is loaded again or freed.
TSClass_SUnitSystem* SystemUnitCatalogue() { return gUnitCatalogue.get(); }

void LoadSystemUnitCatalogue(const String& syslibFolder) {
  auto catalogue = TS_Stavix::CreateRoot<TSClass_SUnitSystem>();
  // Folder and file name are joined as they are, with no separator added between them.
  const std::string file = ToUtf8(syslibFolder + kUnitCatalogueFileName);
  // Without the file the catalogue stays empty but is still installed, so look-ups find nothing
  // and the pointer is not null.
  if (std::filesystem::is_regular_file(file)) catalogue->LoadStavixClassFromFile(file);
  // Installed only after loading has finished; if the load throws, the previous catalogue remains
  // in use.
  gUnitCatalogue = std::move(catalogue);
}

void FreeSystemUnitCatalogue() { gUnitCatalogue.reset(); }

}  // namespace stavix
