/*
 * Defines the tree of calculation definitions: analyses hold models, models hold norms, and norms
 * hold a ground model and the foundation types they accept, while foundation classes group the
 * foundation types themselves. Links across the tree are GUID texts, resolved on demand by linear
 * searches, mostly through the enclosing configuration or analysis list. Each class declares its
 * numbered properties in InitProperties, and collections name their item class there and in
 * GetCollectionClassInfo. Adding an item comes first and setting its values second, because
 * joining a collection can give it a fresh GUID.
 */
#include "calculation/TS_TolvanDefinitions.h"

#include <mutex>
#include <set>

#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanFoundation.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "dictionaries/TS_Dictionary.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {


// Appends an item of class T and returns it typed. The cast holds because the same class
// information is handed to the collection; the list keeps the item, and the caller gets a plain
// pointer for filling it.
template <class T>
T* AddItem(TS_Stavix& list) {
  return static_cast<T*>(list.AddClassToCollection(T::StaticClassInfo()));
}

// An empty name would leave a blank entry in trees and lists, so the message text stands in for
// it.
String NameOr(const String& name, uint16_t messageId) { return name.empty() ? GetMessage(messageId) : name; }

// Common part of the collection descriptions. The lists that pass true have items whose property 1
// holds a GUID; the others leave the uniqueness option as the inherited call set it. It must run
// after that inherited call, so that these settings are the ones that remain.
void CollectionOf(TCollectionOptions& options, const TS_ClassInfo& cls, bool uniqueCheck) {
  options.CollectionClass = &cls;
  if (uniqueCheck) options.CheckUniqueProperty = 1;
}

// The analysis definition with the GUID in the configuration around the
// object, else in the process-wide one.
const TSClass_Tolvan_Analyse* ConfiguredAnalyse(const TS_Stavix& object, const String& guid) {
  // One configuration is asked, not both: when the enclosing one exists but lacks the GUID, the
  // answer is null and the process-wide one is not tried.
  const TSClass_Tolvan_Config* config = EnclosingOrGlobalTolvanConfig(object);
  return config ? config->FindAnalyse(guid) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- parameter translations

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_ParameterTranslation, TS_Stavix)

void TSClass_Tolvan_ParameterTranslation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

// Shows the XML name rather than the display name; message 1042 appears while the XML name is
// empty.
String TSClass_Tolvan_ParameterTranslation::GetUserClassName() const { return NameOr(XMLName(), 1042); }

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_ParameterTranslations, TS_Stavix)

void TSClass_Tolvan_ParameterTranslations::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_ParameterTranslation>();
}

void TSClass_Tolvan_ParameterTranslations::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // No uniqueness check: two entries may carry the same XML name, and DisplayNameOf then answers
  // with the earlier one.
  CollectionOf(options, TSClass_Tolvan_ParameterTranslation::StaticClassInfo(), false);
}

String TSClass_Tolvan_ParameterTranslations::GetUserClassName() const { return GetMessage(4245); }

// May answer null, which is why the loops over this and the sibling lists test each item before
// using it.
TSClass_Tolvan_ParameterTranslation* TSClass_Tolvan_ParameterTranslations::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_ParameterTranslation>(*this, index);
}

TSClass_Tolvan_ParameterTranslation* TSClass_Tolvan_ParameterTranslations::AddTranslation(const String& xmlName,
                                                                                        const String& displayName) {
  auto* t = AddItem<TSClass_Tolvan_ParameterTranslation>(*this);
  t->SetXMLName(xmlName);
  t->SetDisplayName(displayName);
  return t;
}

// Searches in list order with SameText, not with the exact comparison used for GUIDs. An empty
// result has two possible causes: no entry matched, or the matching entry has an empty display
// name.
String TSClass_Tolvan_ParameterTranslations::DisplayNameOf(const String& xmlName) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* t = Item(i); t && SameText(t->XMLName(), xmlName)) return t->DisplayName();
  return String();
}

// ---------------------------------------------------------------- execution result types

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_ExeResultType, TS_Stavix)

void TSClass_Tolvan_Analyse_ExeResultType::InitProperties() {
  inherited::InitProperties();
  // Property 1 is the GUID of the analysis whose results are wanted; the two integers bound how
  // many of them may be selected.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyInt32>(3);
}

String TSClass_Tolvan_Analyse_ExeResultType::GetUserClassName() const {
  // The name is looked up at each call, so it follows a renamed analysis. An unknown GUID and an
  // analysis without a name both lead to message 3469.
  const TSClass_Tolvan_Analyse* a = ConfiguredAnalyse(*this, ResultAnalysisTypeGUID());
  return a && !a->Name().empty() ? a->Name() : GetMessage(3469);
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_ExeResultTypes, TS_Stavix)

void TSClass_Tolvan_Analyse_ExeResultTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_Analyse_ExeResultType>();
}

void TSClass_Tolvan_Analyse_ExeResultTypes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_Tolvan_Analyse_ExeResultType::StaticClassInfo(), true);
}

String TSClass_Tolvan_Analyse_ExeResultTypes::GetUserClassName() const { return GetMessage(5278); }

TSClass_Tolvan_Analyse_ExeResultType* TSClass_Tolvan_Analyse_ExeResultTypes::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_Analyse_ExeResultType>(*this, index);
}

// Stores the limits as given: neither their signs nor minSel <= maxSel is checked here, so the
// caller has to pass a sensible pair.
TSClass_Tolvan_Analyse_ExeResultType* TSClass_Tolvan_Analyse_ExeResultTypes::AddResultType(const String& analysisGUID,
                                                                                          int32_t minSel,
                                                                                          int32_t maxSel) {
  auto* t = AddItem<TSClass_Tolvan_Analyse_ExeResultType>(*this);
  t->SetResultAnalysisTypeGUID(analysisGUID);
  t->SetMinSelectedResults(minSel);
  t->SetMaxSelectedResults(maxSel);
  return t;
}

// ---------------------------------------------------------------- ground model

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_GM_GBehaviour, TS_Stavix)

void TSClass_Tolvan_Analyse_GM_GBehaviour::InitProperties() {
  inherited::InitProperties();
  // InitProperty's answer guards the default, so "f" is set only when the property was new and an
  // existing code is kept. The same pattern guards the defaults in the classes below.
  if (InitProperty<TS_PropertyString>(1)) SetGBehaviourCode(u"f");
  InitStavixClass<TSClass_InputPropertyRefs>(2, 1);
  InitProperty<TS_PropertyInt16>(3);
}

// Translates the code into the long text of the ground-behaviour dictionary. The result is "?"
// when there is no configuration or dictionary, when the code is unknown, or when its text is
// empty.
String TSClass_Tolvan_Analyse_GM_GBehaviour::GetUserClassName() const {
  const TSClass_Tolvan_Config* config = EnclosingOrGlobalTolvanConfig(*this);
  const TSClass_Dictionary* dictionary = config ? config->DictionaryGroundBehaviour() : nullptr;
  String text;
  if (dictionary && dictionary->SEARCH_DefaultLong(GBehaviourCode(), text, false) && !text.empty()) return text;
  return u"?";
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_GM_GBehaviours, TS_Stavix)

void TSClass_Tolvan_Analyse_GM_GBehaviours::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_Analyse_GM_GBehaviour>();
}

void TSClass_Tolvan_Analyse_GM_GBehaviours::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Duplicate codes are not ruled out by the collection; FindByCode returns the first of them.
  CollectionOf(options, TSClass_Tolvan_Analyse_GM_GBehaviour::StaticClassInfo(), false);
}

String TSClass_Tolvan_Analyse_GM_GBehaviours::GetUserClassName() const { return GetMessage(4859); }

TSClass_Tolvan_Analyse_GM_GBehaviour* TSClass_Tolvan_Analyse_GM_GBehaviours::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_Analyse_GM_GBehaviour>(*this, index);
}

TSClass_Tolvan_Analyse_GM_GBehaviour* TSClass_Tolvan_Analyse_GM_GBehaviours::AddBehaviour(const String& code) {
  auto* b = AddItem<TSClass_Tolvan_Analyse_GM_GBehaviour>(*this);
  b->SetGBehaviourCode(code);
  return b;
}

// Compares codes exactly, including case: "f" does not find "F". An empty code is compared like
// any other and not rejected beforehand, unlike an empty GUID in the FindByGUID searches.
TSClass_Tolvan_Analyse_GM_GBehaviour* TSClass_Tolvan_Analyse_GM_GBehaviours::FindByCode(const String& code) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* b = Item(i); b && b->GBehaviourCode() == code) return b;
  return nullptr;
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_GM, TS_Stavix)

void TSClass_Tolvan_Analyse_GM::InitProperties() {
  inherited::InitProperties();
  // Parameters that belong to the ground model as a whole sit here, next to the behaviours, each
  // of which has a parameter list of its own.
  InitStavixClass<TSClass_InputPropertyRefs>(1, 1);
  InitStavixClass<TSClass_Tolvan_Analyse_GM_GBehaviours>(2, 2);
}

String TSClass_Tolvan_Analyse_GM::GetUserClassName() const { return GetMessage(5065); }

// ---------------------------------------------------------------- foundation types of a norm

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_FD_Type, TS_Stavix)

void TSClass_Tolvan_Analyse_FD_Type::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // Two separate parameter lists of the same class, told apart by property number and by the
  // second argument.
  InitStavixClass<TSClass_InputPropertyRefs>(2, 1);
  InitStavixClass<TSClass_InputPropertyRefs>(3, 2);
}

// Borrows the name of the referenced foundation type, so a norm entry needs no name of its own;
// message 3469 stands in when the type is not found or has no name.
String TSClass_Tolvan_Analyse_FD_Type::GetUserClassName() const {
  const TSClass_Tolvan_FoundationType* type = GetFoundationType();
  return type && !type->Name().empty() ? type->Name() : GetMessage(3469);
}

// Uses only the configuration that encloses this object. There is no fall-back to the process-wide
// one, so a detached entry resolves to null even if its GUID is known there.
TSClass_Tolvan_FoundationType* TSClass_Tolvan_Analyse_FD_Type::GetFoundationType() const {
  const TSClass_Tolvan_Config* config = EnclosingTolvanConfig(*this);
  return config ? config->Tolvan_FoundationClasses()->FoundFoundationType(FoundationTypeGUID()) : nullptr;
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_FD, TS_Stavix)

void TSClass_Tolvan_Analyse_FD::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_Analyse_FD_Type>();
}

void TSClass_Tolvan_Analyse_FD::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // The unique property is the foundation type GUID, as one norm should list a type only once.
  CollectionOf(options, TSClass_Tolvan_Analyse_FD_Type::StaticClassInfo(), true);
}

String TSClass_Tolvan_Analyse_FD::GetUserClassName() const { return GetMessage(4975); }

TSClass_Tolvan_Analyse_FD_Type* TSClass_Tolvan_Analyse_FD::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_Analyse_FD_Type>(*this, index);
}

TSClass_Tolvan_Analyse_FD_Type* TSClass_Tolvan_Analyse_FD::AddFoundationType(const String& foundationTypeGUID) {
  auto* t = AddItem<TSClass_Tolvan_Analyse_FD_Type>(*this);
  t->SetFoundationTypeGUID(foundationTypeGUID);
  return t;
}

// Finds the entry of this norm, not the foundation type itself; call GetFoundationType on the
// result to reach the definition.
TSClass_Tolvan_Analyse_FD_Type* TSClass_Tolvan_Analyse_FD::FindByFoundationTypeGUID(const String& guid) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* t = Item(i); t && t->FoundationTypeGUID() == guid) return t;
  return nullptr;
}

// ---------------------------------------------------------------- norms

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_Norm, TS_Stavix)

void TSClass_Tolvan_Analyse_Norm::InitProperties() {
  inherited::InitProperties();
  // A new norm gets a GUID at once, so it can be referenced before anyone names it.
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  InitProperty<TS_PropertyString>(2);
  // A norm stored without its XML name is known to the engine by its name.
  if (InitProperty<TS_PropertyString>(4)) SetXMLName(Name());
  InitStavixClass<TSClass_Tolvan_Analyse_GM>(5, 2);
  InitStavixClass<TSClass_Tolvan_Analyse_FD>(6, 3);
  InitProperty<TS_PropertyByte>(7);
  InitStavixClass<TSClass_InputPropertyRefs>(8, 1);
  InitProperty<TS_PropertyByte>(9);
  // New norms start active, but UseAsDefault is not switched on here. GetDefaultNorms needs both.
  if (InitProperty<TS_PropertyByte>(10)) SetIsActive(true);
  InitProperty<TS_PropertyByte>(11);
  InitProperty<TS_PropertyByte>(12);
}

String TSClass_Tolvan_Analyse_Norm::GetUserClassName() const { return NameOr(Name(), 3898); }

void TSClass_Tolvan_Analyse_Norm::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // Replaces whatever GUID the object had, so that a copied norm does not share the identity of
  // its source. A GUID chosen by the caller must therefore be set after the item has been added,
  // as AddNorm does.
  SetGUID(Ext_Str::NewGUIDString());
}

// Compares GUIDs of the norm's own entries and does not need the foundation type to exist in a
// foundation class.
bool TSClass_Tolvan_Analyse_Norm::HasFoundationType(const String& foundationTypeGUID) const {
  return Foundations()->FindByFoundationTypeGUID(foundationTypeGUID) != nullptr;
}

// Appends pairs of display text and object without clearing the list, so the callers can gather
// several norms into one. The pointers stay owned by the norm and are valid only as long as it is.
void TSClass_Tolvan_Analyse_Norm::AddBehaviours(TTolvanNameObjectList& list) const {
  const TSClass_Tolvan_Analyse_GM_GBehaviours* behaviours = GroundModel()->GroundBehaviours();
  for (int i = 0; i < behaviours->Count(); ++i)
    if (auto* b = behaviours->Item(i)) list.emplace_back(b->GetUserClassName(), b);
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_Norms, TS_Stavix)

void TSClass_Tolvan_Analyse_Norms::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_Analyse_Norm>();
}

void TSClass_Tolvan_Analyse_Norms::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_Tolvan_Analyse_Norm::StaticClassInfo(), true);
}

String TSClass_Tolvan_Analyse_Norms::GetUserClassName() const { return GetMessage(4983); }

TSClass_Tolvan_Analyse_Norm* TSClass_Tolvan_Analyse_Norms::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_Analyse_Norm>(*this, index);
}

// Adds a norm whose XML name starts out equal to its name. With an empty guid the generated one
// stays; a given GUID is stored without a check for duplicates here.
TSClass_Tolvan_Analyse_Norm* TSClass_Tolvan_Analyse_Norms::AddNorm(const String& guid, const String& name) {
  auto* n = AddItem<TSClass_Tolvan_Analyse_Norm>(*this);
  if (!guid.empty()) n->SetGUID(guid);
  n->SetName(name);
  n->SetXMLName(name);
  return n;
}

TSClass_Tolvan_Analyse_Norm* TSClass_Tolvan_Analyse_Norms::FindByGUID(const String& guid) const {
  // Refused up front, so that an unset reference does not match an item whose own GUID happens to
  // be empty.
  if (guid.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (auto* n = Item(i); n && n->GUID() == guid) return n;
  return nullptr;
}

// Collects the GUIDs of norms that are both active and marked as default, in list order, and joins
// them into one text. With norms A (active, default), B (inactive, default) and C (active, not
// default), only A's GUID is in the result.
String TSClass_Tolvan_Analyse_Norms::GetDefaultNorms() const {
  std::vector<String> guids;
  for (int i = 0; i < Count(); ++i)
    if (auto* n = Item(i); n && n->IsActive() && n->UseAsDefault()) guids.push_back(n->GUID());
  return JoinInputPropertyList(guids);
}

// Nothing is merged: if two norms both offer behaviour "f", the list receives two entries with the
// same text but different objects.
void TSClass_Tolvan_Analyse_Norms::AddBehaviours(TTolvanNameObjectList& list) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* n = Item(i)) n->AddBehaviours(list);
}

// ---------------------------------------------------------------- models

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_Model, TS_Stavix)

void TSClass_Tolvan_Analyse_Model::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  // The norms hang below the model, so one norm used by two models is present twice, each time
  // with its own settings.
  InitStavixClass<TSClass_Tolvan_Analyse_Norms>(3, 1);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyString>(5);
}

String TSClass_Tolvan_Analyse_Model::GetUserClassName() const { return NameOr(ModelName(), 3771); }

void TSClass_Tolvan_Analyse_Model::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // Same rule as for norms: the identity is renewed on joining a list, and AddModel sets a given
  // GUID afterwards.
  SetGUID(Ext_Str::NewGUIDString());
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse_Models, TS_Stavix)

void TSClass_Tolvan_Analyse_Models::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_Analyse_Model>();
}

void TSClass_Tolvan_Analyse_Models::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_Tolvan_Analyse_Model::StaticClassInfo(), true);
}

String TSClass_Tolvan_Analyse_Models::GetUserClassName() const { return GetMessage(4349); }

TSClass_Tolvan_Analyse_Model* TSClass_Tolvan_Analyse_Models::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_Analyse_Model>(*this, index);
}

// The name is for display, whereas xmlTagName is the text that ModelByXMLTagName searches for;
// neither is derived from the other.
TSClass_Tolvan_Analyse_Model* TSClass_Tolvan_Analyse_Models::AddModel(const String& guid, const String& name,
                                                                     const String& xmlTagName) {
  auto* m = AddItem<TSClass_Tolvan_Analyse_Model>(*this);
  if (!guid.empty()) m->SetGUID(guid);
  m->SetModelName(name);
  m->SetModelXMLTagName(xmlTagName);
  return m;
}

TSClass_Tolvan_Analyse_Model* TSClass_Tolvan_Analyse_Models::FindByGUID(const String& guid) const {
  if (guid.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (auto* m = Item(i); m && m->GUID() == guid) return m;
  return nullptr;
}

// Finds a model by its XML tag with SameText. Tags are not covered by the uniqueness option, so
// the first match in list order counts, and an empty tag can match a model whose tag is empty.
TSClass_Tolvan_Analyse_Model* TSClass_Tolvan_Analyse_Models::ModelByXMLTagName(const String& tag) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* m = Item(i); m && SameText(m->ModelXMLTagName(), tag)) return m;
  return nullptr;
}

// The norm has to belong to this very model; a norm GUID found only under another model answers
// false. Active flags play no part.
bool TSClass_Tolvan_Analyse_Models::IsValidModelNorm(const String& modelGUID, const String& normGUID) const {
  const TSClass_Tolvan_Analyse_Model* m = FindByGUID(modelGUID);
  return m && m->Tolvan_Norms()->FindByGUID(normGUID) != nullptr;
}

bool TSClass_Tolvan_Analyse_Models::IsValidForNormAndFoundation(const String& modelGUID, const String& normGUID,
                                                                 String& normName,
                                                                 const String& foundationTypeGUID) const {
  // Set first so that the caller has something to show when the look-up fails: an unknown model or
  // norm leaves the GUID as the name. Once the norm is found its name replaces the GUID, even when
  // the answer is false because the foundation type is not accepted.
  normName = normGUID;
  const TSClass_Tolvan_Analyse_Model* m = FindByGUID(modelGUID);
  const TSClass_Tolvan_Analyse_Norm* n = m ? m->Tolvan_Norms()->FindByGUID(normGUID) : nullptr;
  if (!n) return false;
  normName = n->Name();
  return n->HasFoundationType(foundationTypeGUID);
}

// True as soon as one norm of one model accepts the type. Inactive norms count as well, since only
// the entries are compared.
bool TSClass_Tolvan_Analyse_Models::HasFoundationType(const String& foundationTypeGUID) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_Tolvan_Analyse_Model* m = Item(i);
    if (!m) continue;
    const TSClass_Tolvan_Analyse_Norms* norms = m->Tolvan_Norms();
    for (int k = 0; k < norms->Count(); ++k)
      if (auto* n = norms->Item(k); n && n->HasFoundationType(foundationTypeGUID)) return true;
  }
  return false;
}

// Walks models, norms and foundation entries in stored order and returns the class of the first
// entry that can be resolved. If the first entry names a type that is in no class and the second
// names a type in class X, the result is X's GUID. It is empty without an enclosing configuration
// or when nothing resolves.
String TSClass_Tolvan_Analyse_Models::GetFirstFoundationClassGUID() const {
  const TSClass_Tolvan_Config* config = EnclosingTolvanConfig(*this);
  if (!config) return String();
  const TSClass_Tolvan_FoundationClasses* classes = config->Tolvan_FoundationClasses();
  for (int i = 0; i < Count(); ++i) {
    const TSClass_Tolvan_Analyse_Model* m = Item(i);
    if (!m) continue;
    const TSClass_Tolvan_Analyse_Norms* norms = m->Tolvan_Norms();
    for (int k = 0; k < norms->Count(); ++k) {
      const TSClass_Tolvan_Analyse_Norm* n = norms->Item(k);
      if (!n) continue;
      const TSClass_Tolvan_Analyse_FD* fds = n->Foundations();
      for (int j = 0; j < fds->Count(); ++j) {
        const TSClass_Tolvan_Analyse_FD_Type* fd = fds->Item(j);
        if (!fd) continue;
        String guid = classes->FoundFoundationClassGUID(fd->FoundationTypeGUID());
        // An entry whose type belongs to no class is skipped rather than ending the search.
        if (!guid.empty()) return guid;
      }
    }
  }
  return String();
}

void TSClass_Tolvan_Analyse_Models::AddBehaviours(TTolvanNameObjectList& list) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* m = Item(i)) m->Tolvan_Norms()->AddBehaviours(list);
}

// ---------------------------------------------------------------- analysis

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyse, TS_Stavix)

void TSClass_Tolvan_Analyse::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  // Both the models and the execution result types are created for every analysis; the process
  // type only decides which of them the tree shows. Changing the type thus does not by itself
  // discard the other branch.
  InitStavixClass<TSClass_Tolvan_Analyse_Models>(5);
  InitStavixClass<TSClass_InputPropertyRefs>(6);
  InitProperty<TS_PropertyString>(7);
  InitStavixClass<TSClass_Tolvan_ParameterTranslations>(8);
  if (InitProperty<TS_PropertyByte>(9)) SetIsActive(true);
  InitProperty<TS_PropertyString>(10);
  InitProperty<TS_PropertyString>(12);
  InitProperty<TS_PropertyString>(13);
  // Written as raw text because the process type is stored as a string: "0" means basic, "1" means
  // post-processing.
  if (InitProperty<TS_PropertyString>(14)) SetPVString(14, u"0");
  InitStavixClass<TSClass_Tolvan_Analyse_ExeResultTypes>(15);
}

String TSClass_Tolvan_Analyse::GetUserClassName() const { return NameOr(Name(), 3768); }

void TSClass_Tolvan_Analyse::TreeViewUI_CreateChildNodes() {
  // Child nodes make sense only with a connected tree, so an unconnected analysis leaves early.
  if (!TreeViewUI_HasConnection()) return;
  TreeViewUI_AddChildClass(PropertyRefs());
  // The choice and order of nodes must stay in step with TreeChildren, which lists the same three
  // children: parameters, then models or result types, then translations.
  if (AnalysisProcessType() == tanltp_postprocessing)
    TreeViewUI_AddChildClass(ExeResultTypes());
  else
    TreeViewUI_AddChildClass(Models());
  TreeViewUI_AddChildClass(ParameterTranslations());
}

void TSClass_Tolvan_Analyse::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // Renews the identity when the analysis joins a list. Prerequisites and references are kept as
  // GUIDs, so they go on pointing to the source of a copy, not to the copy.
  SetGUID(Ext_Str::NewGUIDString());
}

TTolvanAnalysisProcessType TSClass_Tolvan_Analyse::AnalysisProcessType() const {
  // Spaces around the digit are ignored, so " 1 " is post-processing too. Every other text, such
  // as "", "0" or "2", counts as basic.
  return Ext_Str::Trim(GetPVString(14)) == u"1" ? tanltp_postprocessing : tanltp_basic;
}

void TSClass_Tolvan_Analyse::SetAnalysisProcessType(TTolvanAnalysisProcessType v) {
  SetPVString(14, v == tanltp_postprocessing ? u"1" : u"0");
}

// Inserts the application folder for the placeholder in the stored command. No separator is added:
// "$%STAVIXROOT$calc.exe" with the folder "C:/app/" gives "C:/app/calc.exe". Without a main
// configuration the placeholder is replaced by nothing. The stored text is not changed.
String TSClass_Tolvan_Analyse::FinalExecuteApplication() const {
  const TSClass_StavixConfig* main = StavixConfig();
  const TSClass_StavixConfigSystem* system = main ? main->GetConfigSystem() : nullptr;
  const String folder = system ? system->GetApplicationFolder() : String();
  return Ext_Str::ReplaceAllText(ExecuteApplication(), u"$%STAVIXROOT$", folder);
}

// Builds a new vector of three plain pointers at each call; the objects remain children of the
// analysis.
std::vector<TS_Stavix*> TSClass_Tolvan_Analyse::TreeChildren() const {
  std::vector<TS_Stavix*> children{PropertyRefs()};
  if (AnalysisProcessType() == tanltp_basic)
    children.push_back(Models());
  else
    children.push_back(ExeResultTypes());
  children.push_back(ParameterTranslations());
  return children;
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Analyses, TS_Stavix)

void TSClass_Tolvan_Analyses::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_Analyse>();
}

void TSClass_Tolvan_Analyses::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_Tolvan_Analyse::StaticClassInfo(), true);
}

String TSClass_Tolvan_Analyses::GetUserClassName() const { return GetMessage(8567); }

TSClass_Tolvan_Analyse* TSClass_Tolvan_Analyses::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_Analyse>(*this, index);
}

TSClass_Tolvan_Analyse* TSClass_Tolvan_Analyses::AddAnalyse(const String& guid, const String& name) {
  auto* a = AddItem<TSClass_Tolvan_Analyse>(*this);
  if (!guid.empty()) a->SetGUID(guid);
  a->SetName(name);
  return a;
}

// Base of all GUID links between analyses. A null answer covers an empty GUID as well as an
// unknown one, which the prerequisite walks below use as their end condition.
TSClass_Tolvan_Analyse* TSClass_Tolvan_Analyses::FindByGUID(const String& guid) const {
  if (guid.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (auto* a = Item(i); a && a->GUID() == guid) return a;
  return nullptr;
}

// Lists the active analyses of one process type by display text, adding to what the list already
// holds. An inactive analysis is left out even if another one names it as prerequisite.
void TSClass_Tolvan_Analyses::GetActiveAnalysis(TTolvanNameObjectList& list,
                                                TTolvanAnalysisProcessType processType) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* a = Item(i); a && a->IsActive() && a->AnalysisProcessType() == processType)
      list.emplace_back(a->GetUserClassName(), a);
}

bool TSClass_Tolvan_Analyses::IsDependedAnalysis(const String& analysisGUID, String& parentAnalysisGUID,
                                                 String& parentAnalysisName) const {
  // Cleared before the search so that a false answer leaves no old values behind. The output
  // strings must be other objects than analysisGUID, which is read only afterwards.
  parentAnalysisGUID.clear();
  parentAnalysisName.clear();
  // An empty GUID names no analysis: the definitions that depend on nothing
  // (their prerequisite GUID empty) do not need it.
  if (analysisGUID.empty()) return false;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_Tolvan_Analyse* a = Item(i);
    // The "parent" reported here is the analysis that needs the given one, not its prerequisite.
    // If several need it, the first in the list is reported, whether active or not.
    if (a && a->DependOnAnalysisGUID() == analysisGUID) {
      parentAnalysisGUID = a->GUID();
      parentAnalysisName = a->Name();
      return true;
    }
  }
  return false;
}

// Follows the prerequisite links from the given analysis, which is itself the first element. If C
// needs B and B needs A, the call for C returns C, B, A; whoever wants prerequisites first has to
// go through it backwards. The walk ends at an empty or unknown GUID, and an unknown start gives
// an empty vector.
std::vector<const TSClass_Tolvan_Analyse*> TSClass_Tolvan_Analyses::PrerequisiteChain(const String& analysisGUID) const {
  std::vector<const TSClass_Tolvan_Analyse*> chain;
  std::set<String> seen;
  for (const TSClass_Tolvan_Analyse* a = FindByGUID(analysisGUID); a; a = FindByGUID(a->DependOnAnalysisGUID())) {
    // Stops the walk when a GUID comes up again. With A needing B and B needing A, the chain for A
    // is A, B; without this test the loop would not end.
    if (!seen.insert(a->GUID()).second) break;
    chain.push_back(a);
  }
  return chain;
}

// Makes the same walk as PrerequisiteChain but reports the repetition. It is also true when the
// start merely leads into a loop: for A to B to C to B, the call for A answers true. A link to an
// unknown GUID just ends the walk and gives false.
bool TSClass_Tolvan_Analyses::HasPrerequisiteCycle(const String& analysisGUID) const {
  std::set<String> seen;
  for (const TSClass_Tolvan_Analyse* a = FindByGUID(analysisGUID); a; a = FindByGUID(a->DependOnAnalysisGUID()))
    if (!seen.insert(a->GUID()).second) return true;
  return false;
}

// ---------------------------------------------------------------- foundation classes and types

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_FoundationType, TS_Stavix)

void TSClass_Tolvan_FoundationType::InitProperties() {
  inherited::InitProperties();
  // The GUID is what norms store to accept this type, so changing it later cuts those links.
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  for (uint8_t i = 2; i <= 5; ++i) InitProperty<TS_PropertyString>(i);
  InitProperty<TS_PropertyByte>(6);
  InitProperty<TS_PropertyString>(7);
  InitProperty<TS_PropertyByte>(8);
  InitStavixClass<TSClass_TolvanO_Foundations>(9, 1);
}

String TSClass_Tolvan_FoundationType::GetUserClassName() const { return NameOr(Name(), 1042); }

void TSClass_Tolvan_FoundationType::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  SetGUID(Ext_Str::NewGUIDString());
}

// Defined here and not inline, as the cast to the foundations class needs its full definition from
// the included foundation header.
TSClass_TolvanO_Foundations* TSClass_Tolvan_FoundationType::PreDefinedFoundations() const {
  return GetChild<TSClass_TolvanO_Foundations>(9);
}

// Makes the stored template foundations ready for use: each analysis gets its model and norm
// entries from its definition, then the analyses prepare their inputs, and the foundation its
// properties last. The configuration starts this for all types from its SetDefaults.
void TSClass_Tolvan_FoundationType::PreparePreDefinedFoundations() {
  TSClass_TolvanO_Foundations* foundations = PreDefinedFoundations();
  if (!foundations) return;
  for (int i = 0; i < foundations->Count(); ++i) {
    TSClass_TolvanO_Foundation* foundation = foundations->Foundation(i);
    TSClass_TolvanO_Analyses* analyses = foundation ? foundation->TolvanO_Analyses() : nullptr;
    // A foundation without an analysis collection is left out entirely, including its property
    // step.
    if (!analyses) continue;
    for (int k = 0; k < analyses->Count(); ++k) {
      TSClass_TolvanO_Analyse* analyse = analyses->Analyse(k);
      // An analysis whose definition cannot be found keeps the model norms it has; the other
      // analyses and the foundation itself are still prepared.
      if (const TSClass_Tolvan_Analyse* definition = analyse ? analyse->AnalyseConfig() : nullptr)
        analyse->ModelNorms()->BuildupModelNorms(*definition);
    }
    // Runs once per foundation after the loop, when every analysis with a definition has its
    // entries built up.
    analyses->PrepareInputModelNorms();
    foundation->PrepareProperties();
  }
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_FoundationTypes, TS_Stavix)

void TSClass_Tolvan_FoundationTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_FoundationType>();
}

void TSClass_Tolvan_FoundationTypes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Uniqueness is asked for within one list only. The same type GUID could sit in two foundation
  // classes, and the searches across classes then take the first.
  CollectionOf(options, TSClass_Tolvan_FoundationType::StaticClassInfo(), true);
}

String TSClass_Tolvan_FoundationTypes::GetUserClassName() const { return GetMessage(4975); }

TSClass_Tolvan_FoundationType* TSClass_Tolvan_FoundationTypes::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_FoundationType>(*this, index);
}

// An empty guid leaves the generated one in place, so the returned type can be referenced in
// either case.
TSClass_Tolvan_FoundationType* TSClass_Tolvan_FoundationTypes::AddFoundationType(const String& guid,
                                                                               const String& name) {
  auto* t = AddItem<TSClass_Tolvan_FoundationType>(*this);
  if (!guid.empty()) t->SetGUID(guid);
  t->SetName(name);
  return t;
}

TSClass_Tolvan_FoundationType* TSClass_Tolvan_FoundationTypes::FindByGUID(const String& guid) const {
  if (guid.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (auto* t = Item(i); t && t->GUID() == guid) return t;
  return nullptr;
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_FoundationClass, TS_Stavix)

void TSClass_Tolvan_FoundationClass::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  InitProperty<TS_PropertyString>(2);
  // The types belong to their class, so removing a class takes its types with it and leaves norm
  // entries that refer to them unresolved.
  InitStavixClass<TSClass_Tolvan_FoundationTypes>(3, 1);
  if (InitProperty<TS_PropertyByte>(4)) SetIsActive(true);
}

String TSClass_Tolvan_FoundationClass::GetUserClassName() const { return NameOr(Name(), 1042); }

void TSClass_Tolvan_FoundationClass::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // Only the identity of the class changes; links from norms use the GUIDs of the types, not this
  // one.
  SetGUID(Ext_Str::NewGUIDString());
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_FoundationClasses, TS_Stavix)

void TSClass_Tolvan_FoundationClasses::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_FoundationClass>();
}

void TSClass_Tolvan_FoundationClasses::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_Tolvan_FoundationClass::StaticClassInfo(), true);
}

String TSClass_Tolvan_FoundationClasses::GetUserClassName() const { return GetMessage(4352); }

TSClass_Tolvan_FoundationClass* TSClass_Tolvan_FoundationClasses::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_FoundationClass>(*this, index);
}

TSClass_Tolvan_FoundationClass* TSClass_Tolvan_FoundationClasses::AddFoundationClass(const String& guid,
                                                                                   const String& name) {
  auto* c = AddItem<TSClass_Tolvan_FoundationClass>(*this);
  if (!guid.empty()) c->SetGUID(guid);
  c->SetName(name);
  return c;
}

// Searches the types of all classes in order, without looking at whether a class is active. An
// empty GUID finds nothing, because FindByGUID refuses it for each class.
TSClass_Tolvan_FoundationType* TSClass_Tolvan_FoundationClasses::FoundFoundationType(const String& guid) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* c = Item(i))
      if (TSClass_Tolvan_FoundationType* t = c->FoundationTypes()->FindByGUID(guid)) return t;
  return nullptr;
}

// Goes from a type back to its class. It uses the same order as FoundFoundationType, so both calls
// refer to the same class when a type GUID exists twice. Empty means that no class contains the
// type.
String TSClass_Tolvan_FoundationClasses::FoundFoundationClassGUID(const String& foundationTypeGUID) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* c = Item(i); c && c->FoundationTypes()->FindByGUID(foundationTypeGUID)) return c->GUID();
  return String();
}

// Flattens all classes into one list of display text and type; the class a type came from is not
// recorded, but FoundFoundationClassGUID can recover it. Types of inactive classes are included.
void TSClass_Tolvan_FoundationClasses::GetFoundationTypesList(TTolvanNameObjectList& list) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_Tolvan_FoundationClass* c = Item(i);
    if (!c) continue;
    const TSClass_Tolvan_FoundationTypes* types = c->FoundationTypes();
    for (int k = 0; k < types->Count(); ++k)
      if (auto* t = types->Item(k)) list.emplace_back(t->GetUserClassName(), t);
  }
}

// Passes the preparation down to each type of each class, inactive classes included. It changes
// the foundations in place, so it belongs to the set-up phase and not to parallel reading.
void TSClass_Tolvan_FoundationClasses::PreparePreDefinedFoundations() {
  for (int i = 0; i < Count(); ++i) {
    TSClass_Tolvan_FoundationClass* c = Item(i);
    if (!c) continue;
    TSClass_Tolvan_FoundationTypes* types = c->FoundationTypes();
    for (int k = 0; k < types->Count(); ++k)
      if (auto* t = types->Item(k)) t->PreparePreDefinedFoundations();
  }
}

// ---------------------------------------------------------------- references to analyses

const TSClass_Tolvan_Analyse* ResolveAnalyseInEnclosingAnalyses(const TS_Stavix& object, const String& guid) {
  // Looks for the nearest analysis list among the parents and searches only there. The cast relies
  // on GetParentClass having been asked for exactly that class. Outside such a list the result is
  // null, with no turn to the process-wide configuration.
  TS_Stavix* analyses = object.GetParentClass(TSClass_Tolvan_Analyses::StaticClassInfo());
  return analyses ? static_cast<TSClass_Tolvan_Analyses*>(analyses)->FindByGUID(guid) : nullptr;
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_AnalyseRef, TS_Stavix)

void TSClass_Tolvan_AnalyseRef::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // References run one after the other unless stored otherwise.
  if (InitProperty<TS_PropertyByte>(2)) SetModuleExecutionType(met_Sequential);
}

void TSClass_Tolvan_AnalyseRef::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // This name is a runtime field and not a numbered property; it serves references that cannot
  // look up their analysis.
  TempDisplayName.clear();
}

void TSClass_Tolvan_AnalyseRef::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // The const_cast is needed only to call As; the source is not changed. A null source or one of
  // another class leaves the name as it is.
  if (auto* s = source ? const_cast<TS_Stavix*>(source)->As<TSClass_Tolvan_AnalyseRef>() : nullptr)
    TempDisplayName = s->TempDisplayName;
}

// Prefers the current name of the referenced analysis, then the remembered one, then message 8953.
// A renamed analysis is therefore shown correctly even if the remembered name is old.
String TSClass_Tolvan_AnalyseRef::GetUserClassName() const {
  if (const TSClass_Tolvan_Analyse* a = ResolveAnalyseInEnclosingAnalyses(*this, GUID()); a && !a->Name().empty())
    return a->Name();
  return TempDisplayName.empty() ? GetMessage(8953) : TempDisplayName;
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_AnalyseRefs, TS_Stavix)

void TSClass_Tolvan_AnalyseRefs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_AnalyseRef>();
}

void TSClass_Tolvan_AnalyseRefs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // The same analysis may be referenced more than once, so no unique property is set.
  CollectionOf(options, TSClass_Tolvan_AnalyseRef::StaticClassInfo(), false);
  // The option is added to those inherited, while the button set below is replaced as a whole:
  // just adding and deleting remain.
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_selectnewclass);
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add, TCollectionFrameButton::tcfbtn_Delete};
}

String TSClass_Tolvan_AnalyseRefs::GetUserClassName() const {
  // A workflow holds two lists of this class, and SortID selects the caption for each. Any other
  // value gives an empty name.
  if (SortID == 1) return GetMessage(8591);
  if (SortID == 2) return GetMessage(8593);
  return String();
}

TSClass_Tolvan_AnalyseRef* TSClass_Tolvan_AnalyseRefs::Item(int index) const {
  return TolvanItemAt<TSClass_Tolvan_AnalyseRef>(*this, index);
}

// Offers one ready-made reference for each analysis of the enclosing list and returns the caption
// for the choice. Inactive analyses and those already referenced are offered too. Outside an
// analysis list nothing is added, but the caption is still returned.
String TSClass_Tolvan_AnalyseRefs::ListViewUI_SelectNewClass(TTolvanObjectCopies& newItems) const {
  if (TS_Stavix* found = GetParentClass(TSClass_Tolvan_Analyses::StaticClassInfo())) {
    auto* analyses = static_cast<TSClass_Tolvan_Analyses*>(found);
    for (int i = 0; i < analyses->Count(); ++i) {
      const TSClass_Tolvan_Analyse* a = analyses->Item(i);
      if (!a) continue;
      // Created with this list as parent but not inserted into it; newItems owns the candidates
      // until one is taken over. The const_cast is there because creation wants a changeable
      // parent.
      StavixPtr<TS_Stavix> ref = TS_Stavix::CreateRuntime(TSClass_Tolvan_AnalyseRef::StaticClassInfo(),
                                                          const_cast<TSClass_Tolvan_AnalyseRefs*>(this));
      auto* r = static_cast<TSClass_Tolvan_AnalyseRef*>(ref.get());
      r->SetGUID(a->GUID());
      r->TempDisplayName = a->Name();
      // After the move ref is empty, so the fields are filled through r beforehand.
      newItems.push_back(std::move(ref));
    }
  }
  return GetMessage(4973);
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_Workflow, TS_Stavix)

void TSClass_Tolvan_Workflow::InitProperties() {
  inherited::InitProperties();
  // Two reference lists of one class; the second arguments 1 and 2 match the SortID values that
  // AnalyseRefs tests for its caption.
  InitStavixClass<TSClass_Tolvan_AnalyseRefs>(1, 1);
  InitStavixClass<TSClass_Tolvan_AnalyseRefs>(2, 2);
}

String TSClass_Tolvan_Workflow::GetUserClassName() const { return GetMessage(4129); }

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_InputObject, TS_Stavix)

void TSClass_Tolvan_InputObject::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // Objects come from the project unless another origin was stored.
  if (InitProperty<TS_PropertyByte>(2)) SetSelectedFrom(tsf_project);
}

String TSClass_Tolvan_InputObject::GetUserClassName() const {
  // Has no remembered name to fall back on, unlike an analysis reference: an unresolved GUID goes
  // straight to message 8953.
  const TSClass_Tolvan_Analyse* a = ResolveAnalyseInEnclosingAnalyses(*this, AnalyseGUID());
  return a && !a->Name().empty() ? a->Name() : GetMessage(8953);
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_InputObjects, TS_Stavix)

void TSClass_Tolvan_InputObjects::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_InputObject>();
}

void TSClass_Tolvan_InputObjects::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Several input objects may name the same analysis, for instance with different origins.
  CollectionOf(options, TSClass_Tolvan_InputObject::StaticClassInfo(), false);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_selectnewclass);
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add, TCollectionFrameButton::tcfbtn_Delete};
}

String TSClass_Tolvan_InputObjects::GetUserClassName() const { return GetMessage(10025); }

String TSClass_Tolvan_InputObjects::ListViewUI_SelectNewClass(TTolvanObjectCopies& newItems) const {
  (void)newItems;
  // Offers no candidates and leaves newItems as it was; only the caption, the same as for analysis
  // references, is returned.
  return GetMessage(4973);
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_DrivingSystem, TS_Stavix)

void TSClass_Tolvan_DrivingSystem::InitProperties() {
  inherited::InitProperties();
  // Embeds a complete analysis instead of a GUID link, so it is edited and stored with the driving
  // system and is not found by searches in the analysis list.
  InitStavixClass<TSClass_Tolvan_Analyse>(1);
}

STAVIX_IMPLEMENT_CLASS(TSClass_Tolvan_DrivingSystems, TS_Stavix)

void TSClass_Tolvan_DrivingSystems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Tolvan_DrivingSystem>();
}

void TSClass_Tolvan_DrivingSystems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Entries have no GUID of their own to check; the identity lies in the embedded analysis.
  CollectionOf(options, TSClass_Tolvan_DrivingSystem::StaticClassInfo(), false);
}

String TSClass_Tolvan_DrivingSystems::GetUserClassName() const { return GetMessage(10030); }

void AddTolvanDefinitionClasses() {
  static std::once_flag once;
  // Registration runs once per process, however often and from whatever thread this is called.
  // Each class implemented above has its line here, collections as well as items, and a new class
  // needs one too.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_Tolvan_ParameterTranslation::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_ParameterTranslations::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_ExeResultType::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_ExeResultTypes::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_GM_GBehaviour::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_GM_GBehaviours::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_GM::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_FD_Type::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_FD::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_Norm::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_Norms::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_Model::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse_Models::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyse::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Analyses::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_FoundationType::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_FoundationTypes::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_FoundationClass::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_FoundationClasses::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_AnalyseRef::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_AnalyseRefs::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_Workflow::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_InputObject::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_InputObjects::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_DrivingSystem::StaticClassInfo());
    AddImplementedClass(TSClass_Tolvan_DrivingSystems::StaticClassInfo());
  });
}

}  // namespace stavix
