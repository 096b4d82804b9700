/*
 * Keeps the settings for working with a GIS map in numbered property slots and child objects, and
 * applies them when a quick search finds a shape. InitProperties of a class creates its slots and
 * children and writes their defaults; the accessors then read and write by the same numbers.
 * TSClass_EGIS_Behavior is the root of the user preferences and travels to and from the registry
 * as one XML text. TSClass_EGIS_QuickSearchParams finds its vector layer through the parent chain
 * and, for a hit, takes the preferences from the map host. The digitizing classes hold field
 * assignments and check them across their whole collection.
 */
#include "maps/TS_EGISBehaviours.h"

#include <exception>
#include <filesystem>
#include <mutex>

#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_Behavior, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_BehaviorSelection, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_BehaviorSearchMarker, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_BehaviorQuickSearch, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_BehaviorOrvSubMap, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_QuickSearchParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_DigitizeField, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_DigitizeFields, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_DigitizeObject, TS_Stavix)

void AddGISBehaviourClasses() {
  // The flag lets repeated or concurrent calls register the classes once. If a registration
  // throws, the flag stays unset and the next call starts the list again from its beginning.
  static std::once_flag once;
  std::call_once(once, [] {
    // Each class implemented above has its entry here; a new one needs both the macro line and a
    // place in this list.
    for (const TS_ClassInfo* cls :
         {&TSClass_EGIS_BehaviorSelection::StaticClassInfo(), &TSClass_EGIS_BehaviorSearchMarker::StaticClassInfo(),
          &TSClass_EGIS_BehaviorQuickSearch::StaticClassInfo(), &TSClass_EGIS_BehaviorOrvSubMap::StaticClassInfo(),
          &TSClass_EGIS_Behavior::StaticClassInfo(), &TSClass_EGIS_QuickSearchParams::StaticClassInfo(),
          &TSClass_EGIS_DigitizeField::StaticClassInfo(), &TSClass_EGIS_DigitizeFields::StaticClassInfo(),
          &TSClass_EGIS_DigitizeObject::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

bool EGISObjectMapsSwitchOn() {
  // The object maps belong to the regional special function "NetworkOrvel"
  // of the main configuration; off without a configuration.
  const TSClass_StavixConfig* config = StavixConfig();
  // Both steps may yield null, and a null at either of them counts as switched off.
  const TSClass_StavixConfigSpecialFunctions* functions = config ? config->GetConfigSpecialFunctions() : nullptr;
  return functions && functions->NetworkOrvel;
}

// ----------------------------------------------------------------------------- selection

void TSClass_EGIS_BehaviorSelection::InitProperties() {
  inherited::InitProperties();
  // The slot numbers must agree with those in the header's accessors, which address the values by
  // number alone. A default is written only where InitProperty returns true.
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  if (InitProperty<TS_PropertyInt32>(4)) SetColor(0x0050A7FF);
  InitProperty<TS_PropertyByte>(5);
}

void TSClass_EGIS_BehaviorSelection::SetDefaults() { inherited::SetDefaults(); }

String TSClass_EGIS_BehaviorSelection::GetUserClassName() const { return GetMessage(5077); }

void TSClass_EGIS_BehaviorSelection::FillSelectionTargets(std::vector<String>& list) {
  // The position in the list is the numeric value of TTargetModeEnum: message 4998 is 0 (all
  // layers), 4997 is 1 (active only), 4872 is 2 (topmost). Both the lookup by name and the current
  // index rely on this, so a reordered or inserted text would select the wrong mode.
  list.clear();
  list.push_back(GetMessage(4998));
  list.push_back(GetMessage(4997));
  list.push_back(GetMessage(4872));
}

TTargetModeEnum TSClass_EGIS_BehaviorSelection::GetTargetModeEnumByName(StringView text) {
  std::vector<String> list;
  FillSelectionTargets(list);
  // The index of the first matching text is cast straight to the mode, so a match on the second
  // text gives tm_ActiveOnly.
  for (size_t i = 0; i < list.size(); ++i)
    if (SameText(list[i], text)) return TTargetModeEnum(i);
  return tm_AllLayers;
}

int TSClass_EGIS_BehaviorSelection::GetCurrentTargetModeIndex() const {
  const uint8_t mode = uint8_t(TargetMode());
  // TargetMode casts the stored byte without a range check, so a value beyond the known modes can
  // arrive here. A stored 2 gives index 2, a stored 7 gives -1 instead of a position past the end
  // of the list.
  return mode <= tm_TopMost ? int(mode) : -1;
}

void TSClass_EGIS_BehaviorSearchMarker::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyInt32>(1)) SetCrossColor(255);
}

void TSClass_EGIS_BehaviorSearchMarker::SetDefaults() { inherited::SetDefaults(); }

String TSClass_EGIS_BehaviorSearchMarker::GetUserClassName() const { return GetMessage(10061); }

void TSClass_EGIS_BehaviorQuickSearch::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetUseFlash(true);
  InitProperty<TS_PropertyByte>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetUseZoom(true);
  if (InitProperty<TS_PropertyByte>(4)) SetZoomPercent(75);
}

void TSClass_EGIS_BehaviorQuickSearch::SetDefaults() { inherited::SetDefaults(); }

String TSClass_EGIS_BehaviorQuickSearch::GetUserClassName() const { return GetMessage(8164); }

void TSClass_EGIS_BehaviorOrvSubMap::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

String TSClass_EGIS_BehaviorOrvSubMap::GetUserClassName() const { return GetMessage(8211); }

namespace {

// Fills the result for one failed check and returns false, so that a caller can report and leave
// in a single return statement. An empty arg picks the message without formatting; an empty
// SourceFolder therefore reports the plain text of 8212.
bool Invalid(TTS_ValidInfo& info, const TS_Stavix* object, uint16_t message, const String& arg = String()) {
  info.IsValid = false;
  info.InvalidClass = const_cast<TS_Stavix*>(object);
  info.ErrorNumber = message;
  info.ErrorMessage = arg.empty() ? GetMessage(message) : GetMessageFmt(message, {Variant::FromString(arg)});
  return false;
}

bool PathIsDirectory(const String& path) {
  // With the error code passed in, a path that is missing or cannot be queried gives false instead
  // of an exception.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(std::filesystem::path(ToUtf8(path)), ec);
}

bool PathIsFile(const String& path) {
  std::error_code ec;
  // A directory of that name does not pass, because only a regular file counts.
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(ToUtf8(path)), ec);
}

}  // namespace

bool TSClass_EGIS_BehaviorOrvSubMap::ClassIsValid(TTS_ValidInfo& info) const {
  // With the switch off the settings are not looked at and info stays untouched. Otherwise the
  // checks stop at the first failure, so a user with several mistakes sees the folder first, then
  // the shape file, then the field. The field is only tested for having a name; the shape file is
  // not opened for it.
  if (!EGISObjectMapsSwitchOn()) return true;
  if (!PathIsDirectory(SourceFolder())) return Invalid(info, this, 8212, SourceFolder());
  if (!PathIsFile(MappingShape())) return Invalid(info, this, 3692, MappingShape());
  if (MappingField().empty()) return Invalid(info, this, 8213);
  return true;
}

// ----------------------------------------------------------------------------- preferences

void TSClass_EGIS_Behavior::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetShowScalebar(true);
  // Children and plain properties share one number range. The numbers 2, 3, 4 and 7 must match the
  // GetChild calls in the getters below.
  InitStavixClass<TSClass_EGIS_BehaviorSelection>(2, 1);
  InitStavixClass<TSClass_EGIS_BehaviorSearchMarker>(3);
  InitStavixClass<TSClass_EGIS_BehaviorQuickSearch>(4);
  InitProperty<TS_PropertyByte>(5);
  if (InitProperty<TS_PropertyByte>(6)) SetFlashOnSOMHit(true);
  InitStavixClass<TSClass_EGIS_BehaviorOrvSubMap>(7);
}

void TSClass_EGIS_Behavior::SetDefaults() { inherited::SetDefaults(); }

String TSClass_EGIS_Behavior::GetUserClassName() const { return GetMessage(1545); }

TSClass_EGIS_BehaviorSelection* TSClass_EGIS_Behavior::EGIS_BehaviorSelection() const {
  return GetChild<TSClass_EGIS_BehaviorSelection>(2);
}
TSClass_EGIS_BehaviorSearchMarker* TSClass_EGIS_Behavior::EGIS_BehaviorSeachMarker() const {
  return GetChild<TSClass_EGIS_BehaviorSearchMarker>(3);
}
TSClass_EGIS_BehaviorQuickSearch* TSClass_EGIS_Behavior::EGIS_BehaviorQuickSearch() const {
  return GetChild<TSClass_EGIS_BehaviorQuickSearch>(4);
}
TSClass_EGIS_BehaviorOrvSubMap* TSClass_EGIS_Behavior::EGIS_BehaviorOrvSubMap() const {
  return GetChild<TSClass_EGIS_BehaviorOrvSubMap>(7);
}

void TSClass_EGIS_Behavior::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeChildren()); }

std::vector<TS_Stavix*> TSClass_EGIS_Behavior::TreeChildren() const {
  std::vector<TS_Stavix*> r;
  if (TS_Stavix* c = EGIS_BehaviorSelection()) r.push_back(c);
  if (TS_Stavix* c = EGIS_BehaviorQuickSearch()) r.push_back(c);
  if (TS_Stavix* c = EGIS_BehaviorSeachMarker()) r.push_back(c);
  // The switch is read on each call, so a tree built later follows a changed configuration.
  // ClassIsValid of this child asks the same switch, so while the node is hidden the child does
  // not report errors the user could not reach.
  if (EGISObjectMapsSwitchOn())
    if (TS_Stavix* c = EGIS_BehaviorOrvSubMap()) r.push_back(c);
  return r;
}

namespace {
// At the product key itself (empty sub-key), section "ChildWindows\EGIS".
const char16_t* const kRegKey = u"";
const char16_t* const kRegSection = u"ChildWindows\\EGIS";
// Saving and loading share these three constants; after a change to one of them, preferences
// already stored are no longer found.
const char16_t* const kRegValue = u"UserSettings";
}  // namespace

void TSClass_EGIS_Behavior::SaveToUserRegistry() {
  WriteRegString(kRegKey, kRegSection, kRegValue, SaveToClassXMLString());
}

void TSClass_EGIS_Behavior::LoadFromUserRegistry() {
  const String text = ReadRegString(kRegKey, kRegSection, kRegValue, String());
  // A missing value comes back as the empty default and is treated like a stored empty text: the
  // current settings stay as they are.
  if (text.empty()) return;
  // Only exceptions derived from std::exception are swallowed; another type would still leave the
  // method.
  try {
    LoadFromClassXMLString(text);
  } catch (const std::exception&) {
    // Preferences that do not parse keep what was read so far.
  }
}

// ----------------------------------------------------------------------------- quick search

void TSClass_EGIS_QuickSearchParams::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetSearchField(u"SHORTNAME");
  InitProperty<TS_PropertyByte>(2);
}

void TSClass_EGIS_QuickSearchParams::SetDefaults() { inherited::SetDefaults(); }

String TSClass_EGIS_QuickSearchParams::GetUserClassName() const { return GetMessage(8164); }

TSClass_EGIS_LayerElementarVector* TSClass_EGIS_QuickSearchParams::OwningLayer() const {
  // The search starts at the parent and the nearest vector layer wins. Nothing is cached, so after
  // a move below another layer the next call finds the new one. An object without such a parent
  // yields nullptr, which the callers below test.
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* l = p->As<TSClass_EGIS_LayerElementarVector>()) return l;
  return nullptr;
}

void TSClass_EGIS_QuickSearchParams::GetFieldNames(std::vector<std::pair<String, int32_t>>& list) const {
  // Cleared before the layer is looked up, so that without a layer the caller gets an empty list
  // and not its old entries.
  list.clear();
  TSClass_EGIS_LayerElementarVector* layer = OwningLayer();
  if (!layer) return;
  std::vector<TEGISFieldName> names;
  layer->GetFieldNames(names, lo_TatukField);
  for (const TEGISFieldName& n : names) list.emplace_back(n.Name, n.FieldIndex);
}

bool TSClass_EGIS_QuickSearchParams::CanQuickSearch() const {
  TSClass_EGIS_LayerElementarVector* layer = OwningLayer();
  // The layer is tested first because HasField is called on it. Switching the search on is not
  // enough: the layer must also have the field, which matters for the preset SHORTNAME.
  return layer && UseQuickSearch() && layer->HasField(SearchField());
}

void TSClass_EGIS_QuickSearchParams::UpdatePrefetchedFieldValues(
    std::vector<std::pair<String, gk::GkShape*>>& list) const {
  list.clear();
  TSClass_EGIS_LayerElementarVector* layer = OwningLayer();
  if (!layer) return;
  std::vector<TEGISFieldValue> values;
  layer->GetFieldValues(SearchField(), StringView(), values, false, -1, true);
  // The texts are moved out of the temporary vector, while the shapes are passed on as raw
  // pointers that the list does not own.
  for (TEGISFieldValue& v : values) list.emplace_back(std::move(v.Value), v.Shape);
}

// Does nothing unless the map host, the shape and the quick-search preferences are all present.
// Select, zoom and flash are independent switches; flashing comes last, after the view has been
// moved to the shape.
void TSClass_EGIS_QuickSearchParams::DoQuickSearch(gk::GkShape* shape) const {
  IEGISMapHost* map = FindEGISMapHost(this);
  if (!map || !shape) return;
  TSClass_EGIS_Behavior* prefs = map->GISUserSettings();
  TSClass_EGIS_BehaviorQuickSearch* qs = prefs ? prefs->EGIS_BehaviorQuickSearch() : nullptr;
  if (!qs) return;
  if (qs->UseSelect()) {
    TSClass_EGIS_LayerElementar* active = map->ActiveLayer();
    auto* vector = active ? active->As<TSClass_EGIS_LayerElementarVector>() : nullptr;
    // Selection works on the map's active layer. When that is not a vector layer this step is
    // skipped, and zoom and flash still run.
    if (vector && active->IsVectorLayer()) {
      // Deselecting first makes the found shape replace the old selection instead of joining it.
      // The map is notified once, after both changes, and so sees the final state.
      vector->DeselectAll();
      vector->SelectShape(*shape, true);
      map->SelectionChanged();
    }
  }
  if (qs->UseZoom()) {
    map->CenterViewer(shape->Centroid());
    // The stored percentage becomes a factor: the default 75 gives 0.75. Dividing by 100 as an
    // integer would turn each value below 100 into 0.
    map->SetViewerZoom(qs->ZoomPercent() / 100.0);
  }
  if (qs->UseFlash()) map->FlashShape(*shape);
}

// ----------------------------------------------------------------------------- digitizing

void TSClass_EGIS_DigitizeField::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyString>(4)) SetStavixFieldMacro(u"$%FieldValue$");
  if (InitProperty<TS_PropertyByte>(5)) SetStavixFieldType(fld_char);
  InitProperty<TS_PropertyByte>(6);
}

void TSClass_EGIS_DigitizeField::SetDefaults() { inherited::SetDefaults(); }

String TSClass_EGIS_DigitizeField::GetUserClassName() const {
  // All three names are needed for the descriptive text, for example "Roads.NAME --> Street". A
  // partly filled assignment shows the general class name.
  if (!GISLayerName().empty() && !GISFieldName().empty() && !StavixFieldName().empty())
    return GISLayerName() + u"." + GISFieldName() + u" --> " + StavixFieldName();
  return GetMessage(6513);
}

void TSClass_EGIS_DigitizeField::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // A newly added item starts without the project-id role, even if it arrives with the flag set,
  // so adding one cannot push the collection over the limit of one source that ClassIsValid
  // enforces.
  SetPrjIDGenerator(false);
}

void TSClass_EGIS_DigitizeField::GetLayerNames(std::vector<std::pair<String, TS_Stavix*>>& list) const {
  list.clear();
  IEGISMapHost* map = FindEGISMapHost(this);
  TSClass_EGIS_Layers* layers = map ? map->MapLayers() : nullptr;
  if (!layers) return;
  // Null entries are skipped, so a position in this list can differ from the layer's index; use
  // the item pointer to identify the layer.
  for (int i = 0; i < layers->Count(); ++i)
    if (TS_Stavix* item = layers->ObjectAt(i)) list.emplace_back(item->GetUniqueCollectionItemName(), item);
}

bool TSClass_EGIS_DigitizeField::ClassIsValid(TTS_ValidInfo& info) const {
  const TS_Stavix* owner = ParentStavix;
  // An item outside a collection has no siblings to conflict with.
  if (!owner) return true;
  int sources = 0;
  for (int i = 0; i < owner->Count(); ++i) {
    TS_Stavix* item = owner->ObjectAt(i);
    auto* f = item ? item->As<TSClass_EGIS_DigitizeField>() : nullptr;
    // Counts over the whole collection, this item included, and does not ask whether this item is
    // itself a source. With three items of which two are flagged, sources is 2 and the check fails
    // for each of the three.
    if (f && f->PrjIDGenerator()) ++sources;
  }
  if (sources > 1) return Invalid(info, this, 5054);
  return true;
}

void TSClass_EGIS_DigitizeFields::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_EGIS_DigitizeField>();
}

void TSClass_EGIS_DigitizeFields::GetCollectionClassInfo(TCollectionOptions& options) const {
  // The inherited options come first so that the item class and minimum set here have the last
  // word.
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_EGIS_DigitizeField::StaticClassInfo();
  options.MinItemCount = 0;
}

String TSClass_EGIS_DigitizeFields::GetUserClassName() const { return GetMessage(1119); }

TSClass_EGIS_DigitizeField* TSClass_EGIS_DigitizeFields::Field(int index) const {
  // An index outside the collection gives nullptr instead of reaching ObjectAt.
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_EGIS_DigitizeField>() : nullptr;
}

bool TSClass_EGIS_DigitizeFields::ClassIsValid(TTS_ValidInfo& info) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_EGIS_DigitizeField* f = Field(i))
      if (!f->ClassIsValid(info)) return false;
  return true;
}

void TSClass_EGIS_DigitizeObject::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_EGIS_DigitizeFields>(3);
}

String TSClass_EGIS_DigitizeObject::GetUserClassName() const { return GetMessage(5049); }

TSClass_EGIS_DigitizeFields* TSClass_EGIS_DigitizeObject::EGIS_DigitizeFields() const {
  return GetChild<TSClass_EGIS_DigitizeFields>(3);
}

void TSClass_EGIS_DigitizeObject::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeChildren()); }

std::vector<TS_Stavix*> TSClass_EGIS_DigitizeObject::TreeChildren() const {
  std::vector<TS_Stavix*> r;
  // The flag only governs what the tree shows. The assignments stay in child 3 while it is off and
  // reappear when it is set again.
  if (CreateStavixDBObject())
    if (TS_Stavix* c = EGIS_DigitizeFields()) r.push_back(c);
  return r;
}

}  // namespace stavix
