/*
 * Builds the setting objects of a GIS map with their defaults, registers their classes, writes the
 * records of the web-map template and hands out the layers a map search needs. Each InitProperties
 * runs the inherited step first and then creates its properties and children under fixed idents;
 * the getters read the same idents, so a number changed in one place must change in the other. The
 * settings classes go into the class registry through AddGISMapSettingsClasses, while the template
 * classes stay outside it and are stored by WriteUnregisteredRecord.
 */
#include "maps/TS_EGISMapSettings.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StringList.h"
#include "maps/TS_EGISBehaviours.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_WebMapSettings, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_DigitizeSettings, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapSettings, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_WebMap_MasterPage, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_WebMap_MapScript, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_WebMap_Template, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapSearchRequiredLayer, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapSearchRequiredLayers, TS_Stavix)

void AddGISMapSettingsClasses() {
  // Further calls do nothing, so several modules may call this without adding a class twice. If
  // the registration throws, std::call_once leaves the flag open and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    // The web-map template and its two parts have no class identifier: the
    // template is the root of a file of its own and its parts are created
    // by it, never by identifier.
    for (const TS_ClassInfo* cls :
         {&TSClass_EGIS_WebMapSettings::StaticClassInfo(), &TSClass_EGIS_DigitizeSettings::StaticClassInfo(),
          &TSClass_EGIS_MapSettings::StaticClassInfo(), &TSClass_EGIS_MapSearchRequiredLayer::StaticClassInfo(),
          &TSClass_EGIS_MapSearchRequiredLayers::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- map settings

void TSClass_EGIS_WebMapSettings::InitProperties() {
  inherited::InitProperties();
  // The default is written only when InitProperty reports true; otherwise the value already held
  // stays untouched.
  if (InitProperty<TS_PropertyByte>(1)) SetBaseMapType(bmt_Street);
}

String TSClass_EGIS_WebMapSettings::GetUserClassName() const { return GetMessage(5913); }

void TSClass_EGIS_DigitizeSettings::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_EGIS_DigitizeFields>(1, 1);
}

String TSClass_EGIS_DigitizeSettings::GetUserClassName() const { return GetMessage(5049); }

TSClass_EGIS_DigitizeFields* TSClass_EGIS_DigitizeSettings::EGIS_DigitizeFields() const {
  return GetChild<TSClass_EGIS_DigitizeFields>(1);
}

// Only idents 2, 4 and 7 get an explicit default, each behind the result of InitProperty.
// Properties 1, 5, 6 and 8 are created without one.
void TSClass_EGIS_MapSettings::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetAutoShowPortalDisplay(true);
  InitStavixClass<TSClass_EGIS_DigitizeSettings>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetCoordDisplayDecimals(8);
  InitProperty<TS_PropertyWord32>(5);
  InitProperty<TS_PropertyString>(6);
  if (InitProperty<TS_PropertyByte>(7)) SetUseMasterEPSG(true);
  InitProperty<TS_PropertyByte>(8);
  // A map stored before ident 9 existed gets new web-map settings here.
  InitStavixClass<TSClass_EGIS_WebMapSettings>(9);
}

void TSClass_EGIS_MapSettings::SetDefaults() { inherited::SetDefaults(); }

String TSClass_EGIS_MapSettings::GetUserClassName() const { return GetMessage(4939); }

TSClass_EGIS_DigitizeSettings* TSClass_EGIS_MapSettings::DigitizeSettings() const {
  return GetChild<TSClass_EGIS_DigitizeSettings>(3);
}

TSClass_EGIS_WebMapSettings* TSClass_EGIS_MapSettings::WebMapSettings() const {
  return GetChild<TSClass_EGIS_WebMapSettings>(9);
}

void TSClass_EGIS_MapSettings::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeChildren()); }

// The web-map settings appear only while UseMapInPortalServer is set, though the child itself
// exists either way. A child that is missing is left out, so the result holds no nullptr.
std::vector<TS_Stavix*> TSClass_EGIS_MapSettings::TreeChildren() const {
  std::vector<TS_Stavix*> r;
  if (TS_Stavix* c = DigitizeSettings()) r.push_back(c);
  if (UseMapInPortalServer())
    if (TS_Stavix* c = WebMapSettings()) r.push_back(c);
  return r;
}

// ----------------------------------------------------------------------------- web-map template

void WriteUnregisteredRecord(TS_Stavix& object, TSWriter& w) {
  // Runs before Count() is read, so that items the preparation adds or removes are counted
  // correctly in the head.
  object.BeforeTSStore();
  // The destructor calls AfterTSStore on every way out, also when a write throws, so the object
  // does not stay in its storing state.
  struct After {
    TS_Stavix& o;
    ~After() { o.AfterTSStore(); }
  } after{object};
  const uint32_t n = uint32_t(object.Count());
  // The head has 8 bytes: the tag, the ident, two zero bytes for the class identifier, and the
  // item count with its lowest byte first. A count of 258 is written as 2, 1, 0, 0. The items must
  // follow at once and in exactly this number.
  uint8_t head[8] = {kTagObject, object.FIdent, 0, 0, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  w.Write(head, 8);
  for (TS_Object* item : object.Items()) item->WriteItem(w);
}

void TSClass_WebMap_MasterPage::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_WebMap_MasterPage::GetUserClassName() const { return GetMessage(10145); }

void TSClass_WebMap_MapScript::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_WebMap_MapScript::GetUserClassName() const { return GetMessage(10125); }

void TSClass_WebMap_Template::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_WebMap_MasterPage>(1, 1);
  InitStavixClass<TSClass_WebMap_MapScript>(2, 2);
}

String TSClass_WebMap_Template::GetUserClassName() const { return GetMessage(10144); }

// The name and the version 1.0 (both Hi parts 1, both Lo parts 0) identify the template's own
// file. Changing them changes what a stored file is recognised by.
TSTMIdf TSClass_WebMap_Template::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  TSTMIdf idf;
  idf.STM_ID = u"StavixWebMapTemplate";
  idf.STM_SVHi = 1;
  idf.STM_LVHi = 1;
  idf.STM_SVLo = 0;
  idf.STM_LVLo = 0;
  return idf;
}

TSClass_WebMap_MasterPage* TSClass_WebMap_Template::WebMap_MasterPage() const {
  return GetChild<TSClass_WebMap_MasterPage>(1);
}

TSClass_WebMap_MapScript* TSClass_WebMap_Template::WebMap_MapScript() const {
  return GetChild<TSClass_WebMap_MapScript>(2);
}

// ----------------------------------------------------------------------------- map-search layers

void TSClass_EGIS_MapSearchRequiredLayer::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyByte>(2);
  InitStavixClass<TSClass_StringList>(3);
}

TSClass_StringList* TSClass_EGIS_MapSearchRequiredLayer::FieldList() const {
  return GetChild<TSClass_StringList>(3);
}

// The items are the collection's content; it has no numbered properties of its own here.
void TSClass_EGIS_MapSearchRequiredLayers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_EGIS_MapSearchRequiredLayer>();
}

// The inherited options are filled first, so that the item class and the limits set here win. A
// minimum of 0 lets the collection be empty.
void TSClass_EGIS_MapSearchRequiredLayers::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_EGIS_MapSearchRequiredLayer::StaticClassInfo();
  options.MinItemCount = 0;
  options.HintRes = 0;
}

// An index below 0 or from Count() upwards gives nullptr without reaching ObjectAt, so callers can
// probe past the end.
TSClass_EGIS_MapSearchRequiredLayer* TSClass_EGIS_MapSearchRequiredLayers::Layer(int index) const {
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_EGIS_MapSearchRequiredLayer>() : nullptr;
}

}  // namespace stavix
