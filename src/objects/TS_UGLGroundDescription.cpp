// The ground description of a location: structure of its classes, the
// boreholes and the generation of description texts.
#include "objects/TS_UGLGroundDescription.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <libxml/tree.h>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_String.h"
#include "core/TS_ValidInfo.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_ObjectTypeInstallation.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLSamples.h"

namespace stavix {

using namespace Ext_Str;

// Builds the object tree of a ground description, from boreholes through layers and sub-layers to
// descriptions, ground types and properties, and produces the text that describes a layer. The
// classes lay out numbered property slots in InitProperties, and several of them fill in starting
// values in SetDefaults. For a text, a borehole resolves a descriptor to a configuration, the
// configuration to a standard and the standard to a pair of style sheets; the layer is then
// written as XML and transformed. These lookups run anew on each call, so a configuration that is
// freed or reloaded takes effect at the next call. Sample preparation goes through a shared set of
// hooks, and the two free functions at the end install the configuration services and register the
// classes.
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Property, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Properties, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_GroundType, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_GroundTypes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Description, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_SubLayer, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_SubLayers, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Layer, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Layers, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_LayerData, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Borehole, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Boreholes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_ObjectGroundDescription, TS_Stavix)

namespace {
// Keeps the address of cls, so a class info passed here has to outlive the options. The callers in
// this file pass no maximum, which writes 0 over whatever limit the inherited call had set.
void CollectionOf(TCollectionOptions& options, const TS_ClassInfo& cls, uint16_t maxCount = 0) {
  options.CollectionClass = &cls;
  options.MaxItemCount = maxCount;
}
}  // namespace

// Compares two depths with a tolerance that grows with their size but has a floor of 1e-12. For 10
// and 10.000000000005 the tolerance is 1e-11 and the difference 5e-12, so they count as the same.
// Around 0.5 the relative part would be 5e-13, so the floor applies. A NaN on either side gives
// false.
bool UGLSameDepth(double a, double b) {
  const double eps = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
  return std::fabs(a - b) <= eps;
}

// ----------------------------------------------------------------------------- structure

void TSClass_UGL_Property::InitProperties() {
  inherited::InitProperties();
  // The number is the slot under which a value is read and written later, as in SetPVString(3,
  // ...) below. Renumbering a slot means changing its users as well.
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}
void TSClass_UGL_Property::SetDefaults() { SetPVString(3, NewGUIDString()); }
// Renews the string in slot 3 alone. A copied property would otherwise share that string with its
// source.
void TSClass_UGL_Property::RefreshGUIDS() { SetPVString(3, NewGUIDString()); }

void TSClass_UGL_Properties::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Property>();
}
void TSClass_UGL_Properties::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_UGL_Property::StaticClassInfo());
}
TSClass_UGL_Property* TSClass_UGL_Properties::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_Property>() : nullptr;
}
// Linear search over the collection. With duplicate ids the first one wins, empty items are
// skipped, and nullptr means that the id is not present.
TSClass_UGL_Property* TSClass_UGL_Properties::FindProperty(uint16_t guid) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* p = Item(i); p && p->PropertyGUID() == guid) return p;
  return nullptr;
}
void TSClass_UGL_Properties::RefreshGUIDS() {
  for (int i = 0; i < Count(); ++i)
    if (auto* p = Item(i)) p->RefreshGUIDS();
}

void TSClass_UGL_GroundType::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitStavixClass<TSClass_UGL_Properties>(2);
  InitProperty<TS_PropertyString>(3);
}
// With id 0 there is nothing to derive properties from, so just the GUID string is set.
// AddGroundType repeats the preparation for that case, after it has assigned the id.
void TSClass_UGL_GroundType::SetDefaults() {
  SetPVString(3, NewGUIDString());
  if (GroundTypeGUID() != 0) PrepareNeededProperties(GroundTypeGUID(), false);
}

void TSClass_UGL_GroundTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_GroundType>();
}
void TSClass_UGL_GroundTypes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_UGL_GroundType::StaticClassInfo());
  options.HintRes = 3949;
}
String TSClass_UGL_GroundTypes::GetUserClassName() const { return GetMessage(3950); }
TSClass_UGL_GroundType* TSClass_UGL_GroundTypes::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_GroundType>() : nullptr;
}
// Adding comes first and the id second, so the properties have to be prepared explicitly here once
// the id is known. A guid of 0 yields a ground type without an id and skips the preparation.
TSClass_UGL_GroundType* TSClass_UGL_GroundTypes::AddGroundType(uint16_t guid) {
  auto* g = static_cast<TSClass_UGL_GroundType*>(AddClassToCollection(TSClass_UGL_GroundType::StaticClassInfo()));
  if (guid != 0) {
    g->SetGroundTypeGUID(guid);
    g->PrepareNeededProperties(guid, false);
  }
  return g;
}

void TSClass_UGL_Description::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_UGL_GroundTypes>(2);
  // Has to follow the creation of slot 1. Since it belongs to the property setup and not to
  // SetDefaults, the value is present as soon as the slots exist.
  SetPVString(1, u"no");
}

void TSClass_UGL_SubLayer::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyReal>(3);
  InitProperty<TS_PropertyByte>(4);
  InitStavixClass<TSClass_UGL_Description>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyByte>(7);
  InitProperty<TS_PropertyByte>(8);
  InitProperty<TS_PropertyByte>(9);
  InitProperty<TS_PropertyByte>(10);
  InitProperty<TS_PropertyString>(11);
  // Part of the property setup, so a sub-layer starts with this set before SetDefaults runs or any
  // value is assigned.
  SetAtDefined(true);
}
void TSClass_UGL_SubLayer::SetDefaults() {
  SetPVString(11, NewGUIDString());
  // The description in slot 5 is a child object of its own; its ground types are brought in order
  // by the description itself, in the same way as for a main layer.
  if (auto* d = UGL_Description()) d->CheckGroundTypeCount();
}

void TSClass_UGL_SubLayers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_SubLayer>();
}
void TSClass_UGL_SubLayers::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_UGL_SubLayer::StaticClassInfo());
}
String TSClass_UGL_SubLayers::GetUserClassName() const { return GetMessage(3958); }
TSClass_UGL_SubLayer* TSClass_UGL_SubLayers::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_SubLayer>() : nullptr;
}
TSClass_UGL_SubLayer* TSClass_UGL_SubLayers::AddSubLayer() {
  return static_cast<TSClass_UGL_SubLayer*>(AddClassToCollection(TSClass_UGL_SubLayer::StaticClassInfo()));
}

void TSClass_UGL_Layer::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitStavixClass<TSClass_UGL_Description>(2);
  InitStavixClass<TSClass_UGL_SubLayers>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyString>(7);
  InitProperty<TS_PropertyString>(8);
}
// InitProperties creates the sub-layer collection in slot 3 for every layer, whether it belongs to
// a borehole or to a sample. For a sample layer the collection is therefore emptied here but still
// exists, and code that loops over it finds a count of 0.
void TSClass_UGL_Layer::SetDefaults() {
  SetPVString(8, NewGUIDString());
  if (auto* d = UGL_Description()) d->CheckGroundTypeCount();
  // Sample layers have no sub-layers.
  if (IsSampleLayer())
    if (auto* s = UGL_SubLayers()) s->FreeAll();
}

void TSClass_UGL_Layers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Layer>();
}
void TSClass_UGL_Layers::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_UGL_Layer::StaticClassInfo());
  options.HintRes = 2952;
}
String TSClass_UGL_Layers::GetUserClassName() const { return GetMessage(3947); }
TSClass_UGL_Layer* TSClass_UGL_Layers::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_Layer>() : nullptr;
}
// Takes the lower boundary alone; no top is passed or set. The layer goes into the collection
// first and gets its bottom afterwards, so anything that runs during the adding does not see this
// value yet.
TSClass_UGL_Layer* TSClass_UGL_Layers::AddLayer(double bottom) {
  auto* l = static_cast<TSClass_UGL_Layer*>(AddClassToCollection(TSClass_UGL_Layer::StaticClassInfo()));
  l->SetBottom(bottom);
  return l;
}

void TSClass_UGL_LayerData::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_UGL_Layers>(1);
}
// Layer data occur in two places, below a borehole and below a sample. In a sample they take over
// the sample's name, and elsewhere they use the general one.
String TSClass_UGL_LayerData::GetUserClassName() const {
  // The layer data of a sample are the sample's own child.
  if (ParentStavix && ParentStavix->IsClassType(kClassIdUGLSample)) return ParentStavix->GetUserClassName();
  return GetMessage(3957);
}

void TSClass_UGL_Borehole::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitStavixClass<TSClass_UGL_LayerData>(2);
  // This slot gets its class by id at run time, while the others name their type in the code.
  // Users that need the concrete type have to cast, as ClearAllDescriptionsAfterStandardChange
  // does with SampleData().
  InitStavixClass(RequireStavixClass(kClassIdUGLSampleData), 3);
  InitProperty<TS_PropertyString>(4);
}
// Copies the one member that lives outside the numbered slots. ConfigDescriptor prefers this value
// to the parent table, so a copy that stands outside a table can still find its configuration. A
// source of another class is ignored.
void TSClass_UGL_Borehole::AssignRuntime(const TS_Stavix* source) {
  if (auto* b = dynamic_cast<const TSClass_UGL_Borehole*>(source))
    FSampleGD_Config_Descriptor = b->FSampleGD_Config_Descriptor;
}

void TSClass_UGL_Boreholes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Borehole>();
}
void TSClass_UGL_Boreholes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_UGL_Borehole::StaticClassInfo();
  options.HintRes = 1408;
  // Without a table or a matching configuration the range is zero to one borehole. The table is
  // looked for exactly two levels up, as parent of the ground description that holds this
  // collection. A configuration with three description types raises the maximum to 3.
  options.MinItemCount = 0;
  options.MaxItemCount = 1;
  // In a table whose configuration has description types: one per type.
  if (ParentStavix && ParentStavix->ParentStavix)
    if (auto* t = dynamic_cast<TSClass_Table*>(ParentStavix->ParentStavix))
      if (TUGLConfigs* configs = UGLConfigs())
        if (TSClass_UGL_Conf* c = configs->FindUGL(t->TableStructure()->Description()->Tab_Desc()))
          if (c->HasDescriptionTypes()) options.MaxItemCount = uint16_t(c->CountDescriptionTypes());
}
String TSClass_UGL_Boreholes::GetUserClassName() const { return GetMessage(5633); }
TSClass_UGL_Borehole* TSClass_UGL_Boreholes::Item(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_UGL_Borehole>() : nullptr;
}
TSClass_UGL_Borehole* TSClass_UGL_Boreholes::AddBorehole() {
  return static_cast<TSClass_UGL_Borehole*>(AddClassToCollection(TSClass_UGL_Borehole::StaticClassInfo()));
}

void TSClass_UGL_ObjectGroundDescription::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_UGL_Boreholes>(1);
}
String TSClass_UGL_ObjectGroundDescription::GetUserClassName() const { return GetMessage(5633); }

// ----------------------------------------------------------------------------- boreholes

TUGLGroundDescriptionHooks& UGLGroundDescriptionHooks() {
  // One instance for the whole process, created at the first call and handed out by reference, so
  // that other code can install its functions in it. The users in this file test a hook before
  // calling it, so an uninstalled one is skipped.
  static TUGLGroundDescriptionHooks hooks;
  return hooks;
}

// Walks up the parents and returns the nearest table, however deep the borehole is nested. A
// borehole outside any table gives nullptr.
TSClass_Table* TSClass_UGL_Borehole::ParentTable() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* t = dynamic_cast<TSClass_Table*>(p)) return t;
  return nullptr;
}

// The borehole's own descriptor goes before that of the surrounding table. When neither exists the
// result is empty, and UGL_Config then returns nullptr without searching.
String TSClass_UGL_Borehole::ConfigDescriptor() const {
  if (!FSampleGD_Config_Descriptor.empty()) return FSampleGD_Config_Descriptor;
  TSClass_Table* t = ParentTable();
  return t ? t->TableStructure()->Description()->Tab_Desc() : String();
}

TSClass_UGL_Conf* TSClass_UGL_Borehole::UGL_Config() const {
  TUGLConfigs* configs = UGLConfigs();
  const String d = ConfigDescriptor();
  return configs && !d.empty() ? configs->FindUGL(d) : nullptr;
}

// An empty macro means that the borehole has no description type, and the configuration is not
// asked for one.
TSClass_UGL_Conf_DescriptionType* TSClass_UGL_Borehole::UGL_Config_DescriptionType() const {
  TSClass_UGL_Conf* c = UGL_Config();
  return c && !DescriptionTypeMacro().empty() ? c->FindDescriptionType(DescriptionTypeMacro()) : nullptr;
}

// There are two ways to a standard. With an empty macro the id decides: StandardGUID 5 gives the
// result of FindStandard(5). With a macro the id is not used, even if it is set; the standard is
// then the ancestor in the configuration tree under which the description type was found. Id 0
// with an empty macro ends in nullptr, as does a macro that the configuration does not know.
TSClass_UGL_Conf_Standard* TSClass_UGL_Borehole::UGL_Config_Standard() const {
  TSClass_UGL_Conf* c = UGL_Config();
  if (!c || !c->UGL_Conf_Standards()) return nullptr;
  if (StandardGUID() != 0 && DescriptionTypeMacro().empty()) return c->UGL_Conf_Standards()->FindStandard(StandardGUID());
  if (TSClass_UGL_Conf_DescriptionType* dt = UGL_Config_DescriptionType())
    return static_cast<TSClass_UGL_Conf_Standard*>(dt->GetParentClass(TSClass_UGL_Conf_Standard::StaticClassInfo()));
  return nullptr;
}

// Chooses the configuration's first standard, but just for a borehole that has none yet. Where the
// configuration has description types the id stays 0, because the standard then follows from the
// macro that AfterAddCollectionItem assigns.
void TSClass_UGL_Borehole::SetDefaults() {
  TSClass_UGL_Conf* c = UGL_Config();
  if (c && StandardGUID() == 0 && !c->HasDescriptionTypes() && c->UGL_Conf_Standards() &&
      c->UGL_Conf_Standards()->Count() > 0)
    SetStandardGUID(c->UGL_Conf_Standards()->Item(0)->GUID());
}

// A set id puts the name of the standard first. With id 0, or when the standard cannot be
// resolved, the full name of the description type is used, and failing that a general name.
String TSClass_UGL_Borehole::GetUserClassName() const {
  if (StandardGUID() != 0)
    if (TSClass_UGL_Conf_Standard* st = UGL_Config_Standard()) return st->Name();
  if (TSClass_UGL_Conf_DescriptionType* dt = UGL_Config_DescriptionType()) return dt->DescriptionTypeFullName();
  return GetMessage(1132);
}

// Valid means that a standard can be resolved, which also requires the configuration to be loaded.
// On success info is left as it came in. The cast is needed because info keeps a non-const pointer
// to the object at fault.
bool TSClass_UGL_Borehole::ClassIsValid(TTS_ValidInfo& info) const {
  if (UGL_Config_Standard()) return true;
  info.IsValid = false;
  info.InvalidClass = const_cast<TSClass_UGL_Borehole*>(this);
  info.ErrorMessage = GetMessage(5863);
  return false;
}

// Determines which style sheets describe this borehole's layers. A style chosen by the user for
// the standard comes first, the style of a description type replaces it, and the standard's own
// pair is used when no style is named or the named one is not found.
const TSClass_UGL_Conf_TransStyleSheets* TSClass_UGL_Borehole::TranslationStylePair() const {
  TSClass_UGL_Conf_Standard* st = UGL_Config_Standard();
  if (!st) return nullptr;
  String style;
  if (TSClass_UGL_Conf* c = UGL_Config()) {
    // The equals sign belongs to the key, so that standard 1 with key "1=" does not match a line
    // for standard 12. For standard 12 the line "12=SHORT" yields the style "SHORT". When several
    // lines match, the last one counts.
    const String key = IntToStr(st->GUID()) + u"=";
    for (const String& line : c->UserTranslationStyles)
      if (line.size() >= key.size() && line.compare(0, key.size(), key) == 0) style = line.substr(key.size());
  }
  // This replaces the user's choice even when the description type has no style of its own; the
  // empty result then leads to the standard's pair.
  if (!DescriptionTypeMacro().empty())
    if (TSClass_UGL_Conf_DescriptionType* dt = UGL_Config_DescriptionType()) style = dt->DescriptionTypeStylesheetRef();
  const TSClass_UGL_Conf_TransStyleSheets* pair = style.empty() ? nullptr : FindSpecialTranslationStyle(style);
  return pair ? pair : st->UGL_Conf_TransStyleSheets();
}

// Main layers and sub-layers each have their own sheet in the pair. If the pair or the sheet is
// missing, the existing description stays as it is. It also stays when the transformation throws,
// since the text is stored after that has succeeded.
void TSClass_UGL_Borehole::GenerateDescription(TS_Stavix& layer) const {
  auto* main = dynamic_cast<TSClass_UGL_Layer*>(&layer);
  auto* sub = dynamic_cast<TSClass_UGL_SubLayer*>(&layer);
  if (!main && !sub) return;
  const TSClass_UGL_Conf_TransStyleSheets* pair = TranslationStylePair();
  if (!pair) return;
  const TSClass_UGL_Conf_TransStyleSheet* sheet = main ? pair->MainLayerXSL() : pair->SubLayerXSL();
  if (!sheet) return;
  const String text = XSLGenerateDescription(layer, *sheet, pair->TranslateTRC());
  if (main) main->SetDescription(text);
  else sub->SetDescription(text);
}

// Returns the layer as a UTF-8 encoded XML document, the input for a style sheet. An object that
// is neither a layer nor a sub-layer gives an empty string.
std::string TSClass_UGL_Borehole::LayerXML(const TS_Stavix& layer, uint8_t translationId) {
  auto* main = dynamic_cast<const TSClass_UGL_Layer*>(&layer);
  auto* sub = dynamic_cast<const TSClass_UGL_SubLayer*>(&layer);
  if (!main && !sub) return std::string();
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlNewDoc(BAD_CAST "1.0"), &xmlFreeDoc);
  if (!doc) throw std::bad_alloc();
  // xmlFreeDoc releases this string together with the document, so it must be a copy allocated by
  // libxml2 and not the literal itself.
  doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
  // In libxml2 a document begins with the same fields as a node and can be passed as one. The
  // layer's element is thereby added directly under the document and becomes its root.
  _xmlNode* root = reinterpret_cast<_xmlNode*>(doc.get());
  if (main) main->UGLXML(root, translationId);
  else sub->UGLXML(root, translationId);
  xmlChar* out = nullptr;
  int len = 0;
  xmlDocDumpFormatMemoryEnc(doc.get(), &out, &len, "UTF-8", 0);
  // A failed dump leaves out at null and gives an empty string; max keeps a negative length from
  // turning into a huge size.
  std::string result(out ? reinterpret_cast<const char*>(out) : "", size_t(std::max(len, 0)));
  // The dump allocates this buffer through libxml2, so it has to go back through xmlFree and not
  // through delete or free. It is no longer needed, because result holds its own copy.
  xmlFree(out);
  return result;
}

// Static, so any layer can be combined with any sheet without a borehole. Failures in writing the
// XML and in the transformation both end up in the handler below, which puts the sheet's error
// description in front of the message.
String TSClass_UGL_Borehole::XSLGenerateDescription(const TS_Stavix& layer,
                                                    const TSClass_UGL_Conf_TransStyleSheet& sheet,
                                                    uint8_t translationId) {
  if (!dynamic_cast<const TSClass_UGL_Layer*>(&layer) && !dynamic_cast<const TSClass_UGL_SubLayer*>(&layer))
    return String();
  try {
    return sheet.Transform(LayerXML(layer, translationId));
  } catch (const std::exception& e) {
    // The trailing line breaks and spaces are stripped again below and a colon is added if there
    // is none, so that a text ending in "x\r\n\r\n" becomes "x:" and the original error can follow
    // it.
    String line = GetMessageFmt(4230, {sheet.GetErrorDescription() + GetMessage(2660) + u"\r\n\r\n"});
    while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r' || line.back() == u' ')) line.pop_back();
    if (line.empty() || line.back() != u':') line += u':';
    // This call must leave the function by throwing, because there is no value to return after it.
    ReRaiseAddText(e, line);
  }
}

// Fills one record field for each extended style of the standard. The field is found by the
// style's macro name, so fields must describe the same structure as record, with the style fields
// already added to it. Styles without such a field or without a main layer sheet are passed over,
// and the field keeps its value.
void TSClass_UGL_Borehole::TranslateSpecialStyles(const TSClass_UGL_Layer& layer, const TSClass_FieldDefs& fields,
                                                  TSClass_Record& record) const {
  TSClass_UGL_Conf_Standard* st = UGL_Config_Standard();
  TSClass_UGL_Conf_ExtendedTransStyleSheets* styles = st ? st->UGL_Conf_ExtendedTransStyleSheets() : nullptr;
  for (int i = 0; styles && i < styles->Count(); ++i) {
    const TSClass_UGL_Conf_TransStyleSheets* pair = styles->Item(i);
    const int field = fields.FindFieldIndex(pair->MacroName());
    if (field < 0 || !pair->MainLayerXSL()) continue;
    record.SetValue(field, XSLGenerateDescription(layer, *pair->MainLayerXSL(), pair->TranslateTRC()));
  }
}

// Returns the number of texts changed, not the number of matches. GEOLDESC covers the descriptions
// of the layers, their sub-layers and the sample layers, while GROUNDUNIT covers the borehole's
// own layers. Another field name or an empty search text changes nothing and returns 0.
int TSClass_UGL_Borehole::SearchAndReplace(StringView fieldName, StringView searchText, const String& replacement) {
  const bool geol = SameText(fieldName, u"GEOLDESC");
  const bool unit = SameText(fieldName, u"GROUNDUNIT");
  if ((!geol && !unit) || searchText.empty()) return 0;
  int count = 0;
  // Replaces the first match in a text and counts that text once: searching "clay" and replacing
  // it by "sand" turns "clay, clay" into "sand, clay" and adds 1. The setter is not called for a
  // text without a match.
  auto replaceIn = [&](const String& text, auto setter) {
    const size_t pos = text.find(searchText);
    if (pos == String::npos) return;
    String t = text;
    t.replace(pos, searchText.size(), replacement);
    setter(t);
    ++count;
  };
  TSClass_UGL_Layers* layers = LayerData() ? LayerData()->UGL_Layers() : nullptr;
  for (int i = 0; layers && i < layers->Count(); ++i) {
    TSClass_UGL_Layer* l = layers->Item(i);
    if (geol) {
      replaceIn(l->Description(), [&](const String& t) { l->SetDescription(t); });
      TSClass_UGL_SubLayers* subs = l->UGL_SubLayers();
      for (int k = 0; subs && k < subs->Count(); ++k) {
        TSClass_UGL_SubLayer* sl = subs->Item(k);
        replaceIn(sl->Description(), [&](const String& t) { sl->SetDescription(t); });
      }
    } else {
      replaceIn(l->GroundUnit(), [&](const String& t) { l->SetGroundUnit(t); });
    }
  }
  if (geol && SampleData()) {
    // Every layer below the samples.
    std::vector<TSClass_UGL_Layer*> sampleLayers;
    SampleData()->ProcessClass(TSClass_UGL_Layer::StaticClassInfo(),
                               [&](TS_Stavix* o, void*) { sampleLayers.push_back(static_cast<TSClass_UGL_Layer*>(o)); },
                               nullptr);
    // The texts are changed after the walk over the samples has ended, so no setter runs while the
    // tree is still being traversed.
    for (TSClass_UGL_Layer* l : sampleLayers)
      replaceIn(l->Description(), [&](const String& t) { l->SetDescription(t); });
  }
  return count;
}

// Empties the layer collections but keeps the samples and the layer data objects themselves. The
// codes in a layer belong to one standard and have no meaning under the next.
void TSClass_UGL_Borehole::ClearAllDescriptionsAfterStandardChange() {
  if (TSClass_UGL_Layers* layers = LayerData() ? LayerData()->UGL_Layers() : nullptr) layers->FreeAll();
  // the samples' layers were coded by the old standard too
  auto* sampleData = dynamic_cast<TSClass_UGL_SampleData*>(SampleData());
  TSClass_UGL_Samples* samples = sampleData ? sampleData->UGL_Samples() : nullptr;
  for (int i = 0; samples && i < samples->Count(); ++i) {
    auto* layerData = dynamic_cast<TSClass_UGL_LayerData*>(samples->Item(i)->LayerData());
    if (TSClass_UGL_Layers* layers = layerData ? layerData->UGL_Layers() : nullptr) layers->FreeAll();
  }
}

// Covers the borehole's own layers; the layers of its samples keep their identifiers.
void TSClass_UGL_Borehole::RefreshLayerGUIDS() {
  TSClass_UGL_Layers* layers = LayerData() ? LayerData()->UGL_Layers() : nullptr;
  for (int i = 0; layers && i < layers->Count(); ++i) layers->Item(i)->RefreshGUIDS();
}

void TSClass_UGL_Borehole::UGL_PrepareSamples() {
  if (UGLGroundDescriptionHooks().PrepareSamples) UGLGroundDescriptionHooks().PrepareSamples(*this);
}

// Gives the id of the resolved standard, which may differ from the stored StandardGUID(). With a
// description type it is the id of the standard above that type; 0 means that none was found.
uint16_t TSClass_UGL_Borehole::UGL_StandardGUID() const {
  TSClass_UGL_Conf_Standard* st = UGL_Config_Standard();
  return st ? st->GUID() : 0;
}

// The unit setting belongs to the enclosing object. A borehole without one counts as metric.
TUnitType TSClass_UGL_Borehole::UnitType() const {
  auto* o = static_cast<TSClass_StavixObject*>(GetParentClass(TSClass_StavixObject::StaticClassInfo()));
  return o && o->ShowImperialUnit ? TUnitType::tuc_imperial : TUnitType::tuc_metric;
}

// Gives a new borehole the first description type that no borehole in the collection uses yet. The
// macro is set before the samples are prepared, because the hook receives this borehole and may
// resolve its standard through it. If all types are taken the macro becomes empty.
void TSClass_UGL_Borehole::AfterAddCollectionItem() {
  TSClass_UGL_Conf* c = UGL_Config();
  if (c && c->HasDescriptionTypes())
    if (auto* boreholes = dynamic_cast<TSClass_UGL_Boreholes*>(ParentStavix))
      SetDescriptionTypeMacro(boreholes->GetFirstAvailableDescriptionType(ConfigDescriptor()));
  UGL_PrepareSamples();
}

StavixPtr<TSClass_TableStructure> TSClass_UGL_Borehole::CreateLayerTableStructure() const {
  TSClass_UGL_Conf* c = UGL_Config();
  return c ? c->CreateLayerTableStructure(false) : nullptr;
}

void TSClass_UGL_Borehole::AddSpecialTranslationStyleFields(TSClass_FieldDefs& fields) const {
  if (TSClass_UGL_Conf_Standard* st = UGL_Config_Standard()) st->AddSpecialTranslationStyleFields(fields);
}

// The name is converted to ASCII upper case before the search, so a reference "short" is looked up
// as "SHORT".
TSClass_UGL_Conf_TransStyleSheets* TSClass_UGL_Borehole::FindSpecialTranslationStyle(StringView name) const {
  TSClass_UGL_Conf_Standard* st = UGL_Config_Standard();
  if (!st || !st->UGL_Conf_ExtendedTransStyleSheets()) return nullptr;
  return st->UGL_Conf_ExtendedTransStyleSheets()->FindStyleByName(UpperCaseAscii(name));
}

// Passes itself as the exception, so that its own current type stays in the list. Outside a
// borehole collection the list is left unchanged.
void TSClass_UGL_Borehole::RemoveExistingDescriptionTypesFromList(std::vector<String>& list) const {
  if (auto* boreholes = dynamic_cast<TSClass_UGL_Boreholes*>(ParentStavix))
    boreholes->RemoveExistingDescriptionTypesFromList(list, this);
}

void TSClass_UGL_Boreholes::UGL_PrepareSamples() {
  for (int i = 0; i < Count(); ++i) Item(i)->UGL_PrepareSamples();
}

TSClass_UGL_Borehole* TSClass_UGL_Boreholes::FindByDescriptionTypeMacro(StringView macro) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->DescriptionTypeMacro() == macro) return Item(i);
  return nullptr;
}

// Matches on the full name and not on the macro, so the list must hold full names. With the list
// A, B, C and boreholes of type A and B, a call with the second borehole as exception leaves B and
// C.
void TSClass_UGL_Boreholes::RemoveExistingDescriptionTypesFromList(std::vector<String>& list,
                                                                   const TSClass_UGL_Borehole* except) const {
  for (int i = 0; i < Count(); ++i) {
    if (Item(i) == except) continue;
    if (TSClass_UGL_Conf_DescriptionType* dt = Item(i)->UGL_Config_DescriptionType()) {
      const String name = dt->DescriptionTypeFullName();
      std::erase_if(list, [&](const String& s) { return s == name; });
    }
  }
}

// Appends one line per borehole that has a description type. Label "Sample", type "Field" and
// macro "FD" give "98", a tab and "Sample Field [->SMPREP:FD]".
void TSClass_UGL_Boreholes::GetDescriptionTypesAsListSamples(std::vector<String>& list,
                                                             const String& measurementLabel) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_UGL_Conf_DescriptionType* dt = Item(i)->UGL_Config_DescriptionType())
      list.push_back(u"98\t" + measurementLabel + u" " + dt->DescriptionTypeFullName() + u" [->SMPREP:" +
                     Item(i)->DescriptionTypeMacro() + u"]");
}

// Follows the order of the configuration: with types A, B and C and a borehole that uses A, the
// result is B. An empty string means either that there is no configuration or that every type is
// in use.
String TSClass_UGL_Boreholes::GetFirstAvailableDescriptionType(StringView configDescriptor) const {
  TUGLConfigs* configs = UGLConfigs();
  TSClass_UGL_Conf* c = configs ? configs->FindUGL(configDescriptor) : nullptr;
  if (!c) return String();
  std::vector<String> macros;
  c->GetDescriptionTypeList(macros);
  for (const String& m : macros)
    if (!FindByDescriptionTypeMacro(m)) return m;
  return String();
}

// Adds entries such as "Field [TAB:FD]" for descriptor "TAB" and macro "FD". Unlike
// GetFirstAvailableDescriptionType this lists the types in use, in the order of the boreholes.
void TSClass_UGL_Boreholes::GetDescriptionTypesAsList(StringView configDescriptor, std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_UGL_Conf_DescriptionType* dt = Item(i)->UGL_Config_DescriptionType())
      list.push_back(dt->DescriptionTypeFullName() + u" [" + String(configDescriptor) + u":" +
                     Item(i)->DescriptionTypeMacro() + u"]");
}

// One borehole without a resolvable standard is enough for true. An empty collection gives false.
bool TSClass_UGL_Boreholes::InvalidConfigFile() const {
  for (int i = 0; i < Count(); ++i)
    if (!Item(i)->UGL_Config_Standard()) return true;
  return false;
}

// Looks at the first borehole alone; layers in a later one do not count.
bool TSClass_UGL_Boreholes::HasLayerData() const {
  if (Count() == 0 || !Item(0)->LayerData()) return false;
  TSClass_UGL_Layers* layers = Item(0)->LayerData()->UGL_Layers();
  return layers && layers->Count() > 0;
}

void TSClass_UGL_Boreholes::UnitConversion(TUnitConversionType conversion) {
  for (int i = 0; i < Count(); ++i) Item(i)->UnitConversion(conversion);
}

void TSClass_UGL_ObjectGroundDescription::SObjectClassData_AfterLoad() { UGL_Boreholes()->UGL_PrepareSamples(); }

// Adds the fields of the extended styles to the structure of this description's table and lets the
// hooks prepare the samples for drawing. Nothing happens without an enclosing object, or if the
// object's table data are not this very instance.
void TSClass_UGL_ObjectGroundDescription::SObjectClassData_PrepareForGraphic() {
  auto* object = static_cast<TSClass_StavixObject*>(GetParentClass(TSClass_StavixObject::StaticClassInfo()));
  if (!object) return;
  String descriptor;
  // The table found must be this description's own: the style fields of these
  // boreholes never go into the structure of another ground-description table.
  if (object->TABLES_FindTableClassData(kClassIdUGLObjectGroundDescription, descriptor) != this || descriptor.empty())
    return;
  TSClass_Table* table = object->TABLES_FindTable(descriptor);
  if (!table) return;
  const TUGLGroundDescriptionHooks& hooks = UGLGroundDescriptionHooks();
  for (int i = 0; i < UGL_Boreholes()->Count(); ++i) {
    TSClass_UGL_Borehole* b = UGL_Boreholes()->Item(i);
    // Each borehole may have a different standard, so the style fields are added for every one of
    // them. The hooks are told by i == 0 which borehole is the first.
    if (TSClass_UGL_Conf_Standard* st = b->UGL_Config_Standard())
      st->AddSpecialTranslationStyleFields(*table->TableStructure()->FieldDefs());
    if (hooks.PrepareRuntimeSampleBorelog) hooks.PrepareRuntimeSampleBorelog(*b, descriptor, i == 0);
    if (hooks.PrepareRuntimeSampleDescriptions) hooks.PrepareRuntimeSampleDescriptions(*b, i == 0);
  }
  // The special style fields become part of the object's structure.
  if (TSClass_TableStructure* own = object->TABLES_FindStructure(descriptor))
    if (own != table->TableStructure()) own->AssignClass(table->TableStructure());
}

void TSClass_UGL_ObjectGroundDescription::LoadFromClassXMLStream(TStream& s) {
  // The failed attempt may already have read part of the stream, so the second one needs this
  // position to start from the same place.
  const uint64_t start = s.Position();
  try {
    inherited::LoadFromClassXMLStream(s);
    return;
  } catch (const std::exception&) {
  }
  // Older data: a single borehole as the class data.
  s.SetPosition(start);
  // The borehole read here is temporary and the collection receives a copy of it. An error in this
  // second attempt is not caught and reaches the caller.
  StavixPtr<TSClass_UGL_Borehole> b = TS_Stavix::CreateRoot<TSClass_UGL_Borehole>();
  b->LoadFromClassXMLStream(s);
  UGL_Boreholes()->AddClassCopyToCollection(*b);
}

void TSClass_UGL_ObjectGroundDescription::GUID_GenerateNew() { UGL_Boreholes()->RefreshLayerGUIDS(); }

bool TSClass_UGL_ObjectGroundDescription::InvalidConfigFile() const { return UGL_Boreholes()->InvalidConfigFile(); }

// Uses the first borehole: the top of its first layer and the maximum depth of its layer data. On
// false neither output has been written, so the caller must not read them.
bool TSClass_UGL_ObjectGroundDescription::GetMinMaxDepth(double& minDepth, double& maxDepth) const {
  if (UGL_Boreholes()->Count() == 0) return false;
  TSClass_UGL_LayerData* ld = UGL_Boreholes()->Item(0)->LayerData();
  TSClass_UGL_Layers* layers = ld ? ld->UGL_Layers() : nullptr;
  if (!layers || layers->Count() == 0) return false;
  minDepth = layers->Item(0)->Top();
  maxDepth = ld->MaxDepth();
  return true;
}

// Fills the shared service table with functions that look up the configurations when they are
// called and capture nothing. They can therefore be installed before any configuration exists.
// Apart from LoadConfiguration, they do without the collection if it has not been created.
void RegisterUGLObjectTypeServices() {
  TObjectTypeInstallServices& s = ObjectTypeInstallServices();
  s.ConfigurationDictionaries = [](const String& tableDescriptor) {
    std::vector<String> list;
    if (TUGLConfigs* configs = UGLConfigs()) configs->GetDictionaryList(tableDescriptor, list);
    return list;
  };
  s.LayerQueryVariableNames = [](const String& tableDescriptor, std::vector<String>& names) {
    TUGLConfigs* configs = UGLConfigs();
    // A missing configuration is reported (5811) with its file name.
    TSClass_UGL_Conf* conf = configs ? configs->FindUGLErrorMessage(tableDescriptor) : nullptr;
    // Returning false leaves names untouched, which lets the caller tell a missing configuration
    // from one without variables.
    if (!conf) return false;
    conf->GetSLQVarNames(names);
    return true;
  };
  s.StyleFieldNames = [](const String& objectTypeDescriptor) {
    std::vector<String> names;
    const TSClass_ObjectTypeDefinitions* definitions = GlobalObjectTypeDefinitions();
    TUGLConfigs* configs = UGLConfigs();
    if (definitions && configs)
      configs->AddSpecialTranslationStyleFieldNames(
          definitions->GetObjectGroundDescriptionStructureDescriptor(objectTypeDescriptor), names);
    return names;
  };
  s.FreeConfigurations = [] {
    if (TUGLConfigs* configs = UGLConfigs()) configs->FreeAll();
  };
  s.LoadConfiguration = [](const String& folder, const String& tableDescriptor) {
    // The one service that creates the collection when it does not exist yet; later calls go on
    // with the same one.
    TUGLConfigs* configs = UGLConfigs() ? UGLConfigs() : CreateUGLConfigs();
    configs->CheckLoadUGL(folder, tableDescriptor);
  };
  s.DeleteConfiguration = [](const String& tableDescriptor) {
    if (TUGLConfigs* configs = UGLConfigs()) configs->DeleteUGL(tableDescriptor);
  };
}

void AddUGLGroundDescriptionClasses() {
  // Later or simultaneous calls register nothing twice. If a registration throws, call_once does
  // not count the run as done, and the next call starts again with the first class.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_UGL_Property::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Properties::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_GroundType::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_GroundTypes::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Description::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_SubLayer::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_SubLayers::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Layer::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Layers::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_LayerData::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Borehole::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Boreholes::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_ObjectGroundDescription::StaticClassInfo());
  });
}

}  // namespace stavix
