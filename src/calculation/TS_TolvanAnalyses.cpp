/*
 * Keeps the analyses chosen for an execution, a foundation or a ground mass, and for each analysis
 * the norms chosen per calculation model. The stored data are GUIDs; names, norms and dependencies
 * are looked up in the Tolvan configuration at each call, so an unknown GUID shows up as a null
 * configuration or an empty name. Control runs downwards from the analyses list to an analysis,
 * its model selections and one selection's edit value, while FindAnalysisOwner climbs upwards to
 * learn which owner applies and whether it is a generator. User edits come back through handlers
 * on the edit value, which rewrite the stored norm GUIDs. The selections must be filled before
 * PrepareInputModelNorm, because that method derives the edit value from them.
 */
#include "calculation/TS_TolvanAnalyses.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "calculation/TS_InputProperty.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanEngineXML.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

using namespace Ext_Str;

STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_ModelNorm, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_ModelNorms, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Analyse, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Analyses, TS_Stavix)

namespace {

const String kAnlCrLf = u"\r\n";
const String kAnlCrLf2 = u"\r\n\r\n";

// Puts the separator between entries, so an empty list gives an empty text and {"A", "B"} with ","
// gives "A,B". The norm GUID lists are written in this form and read back with
// SplitInputPropertyList.
String AnlJoin(const std::vector<String>& list, const String& separator) {
  String out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += separator;
    out += list[i];
  }
  return out;
}

// Null while there is no configuration; callers have to test the result.
const TSClass_Tolvan_Analyses* AnlConfiguredAnalyses() {
  const TSClass_Tolvan_Config* config = TolvanConfig();
  return config ? config->Tolvan_Analyses() : nullptr;
}

// The test for an empty GUID matters for analyses without a prerequisite: their
// DependOnAnalysisGUID is empty and has to lead to null, not to a lookup.
const TSClass_Tolvan_Analyse* AnlConfiguredAnalyse(const String& guid) {
  const TSClass_Tolvan_Analyses* analyses = AnlConfiguredAnalyses();
  return analyses && !guid.empty() ? analyses->FindByGUID(guid) : nullptr;
}

// Accepts a null model, so the loops over norm GUIDs can run without a configuration and simply
// find nothing.
const TSClass_Tolvan_Analyse_Norm* AnlFindNorm(const TSClass_Tolvan_Analyse_Model* model, const String& guid) {
  return model ? model->Tolvan_Norms()->FindByGUID(guid) : nullptr;
}

// The validity methods are const but the record holds a non-const pointer to the failing object,
// hence the cast. The object itself is not changed here.
void AnlFail(TTS_ValidInfo& info, const TS_Stavix* object, const String& text) {
  info.IsValid = false;
  info.InvalidClass = const_cast<TS_Stavix*>(object);
  info.ErrorMessage = text;
}

}  // namespace

// Starts at the parent, so the object itself is not considered, and returns the nearest ancestor
// that both implements the owner interface and reports the wanted kind. An owner of another kind
// is passed over and the climb goes on.
ITolvanAnalysisOwner* FindAnalysisOwner(const TS_Stavix& object, ITolvanAnalysisOwner::TOwnerKind kind) {
  for (TS_Stavix* p = object.ParentStavix; p; p = p->ParentStavix)
    if (auto* owner = dynamic_cast<ITolvanAnalysisOwner*>(p); owner && owner->AnalysisOwnerKind() == kind)
      return owner;
  return nullptr;
}

// ============================================================================= model selection

void TSClass_TolvanO_ModelNorm::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
}

void TSClass_TolvanO_ModelNorm::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  SaveInputValueList.clear();
  BindInputModelNorm();
}

// Called when the run-time fields are set up, and again by PrepareInputModelNorm if the edit value
// has been released. It replaces an existing edit value, so pointers obtained earlier become
// invalid.
void TSClass_TolvanO_ModelNorm::BindInputModelNorm() {
  // A fresh value over a fresh private property: a text pick list that
  // allows lists, served by this selection's own operations.
  inputModelNorm_ = TS_Stavix::CreateRoot<TSClass_InputPropertyValue>();
  auto property = TS_Stavix::CreateRoot<TSClass_InputProperty>();
  property->PrepareStringEnumInput(true);
  // The value keeps a private copy of the definition, so the local property may end with this
  // method. Later changes to the definition must go through PropertyDefinitions(), as
  // PrepareInputModelNorm does.
  inputModelNorm_->AssignInputPropertyDefinitions(*property, String());
  // The handlers capture this selection by its address. The edit value therefore belongs to this
  // selection and must not be used after it is gone.
  inputModelNorm_->OnGetPossiblePickupItems = [this](TInputPickupItems& items, TInputPropertyVariationType v) {
    GetPossibleNormConfigs(items, v);
  };
  inputModelNorm_->OnGetDefaultPickupItems = [this](TInputPickupItems& items) { GetDefaultNormConfigs(items); };
  inputModelNorm_->OnGetCurrentPickupItems = [this](TInputPickupItems& items) { GetCurrentNormConfigs(items); };
  inputModelNorm_->OnSetCurrentPickupItems = [this](TInputPickupItems& items) { SetCurrentNormConfigs(items); };
  inputModelNorm_->OnPropertyValueChange = [this](TS_Stavix* sender, TS_Stavix* selected) {
    PropertyValueChange(sender, selected);
  };
}

void TSClass_TolvanO_ModelNorm::FreeRuntimeFields() {
  // Released before the inherited cleanup, while the selection that its handlers point to is still
  // intact.
  inputModelNorm_.reset();
  inherited::FreeRuntimeFields();
}

// Copies the remembered list but not the edit value, because the source's edit value has handlers
// bound to the source. The target keeps its own.
void TSClass_TolvanO_ModelNorm::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* s = source ? const_cast<TS_Stavix*>(source)->As<TSClass_TolvanO_ModelNorm>() : nullptr)
    SaveInputValueList = s->SaveInputValueList;
}

TSClass_TolvanO_Analyse* TSClass_TolvanO_ModelNorm::ParentAnalyse() const {
  TS_Stavix* p = GetParentClass(TSClass_TolvanO_Analyse::StaticClassInfo());
  return p ? static_cast<TSClass_TolvanO_Analyse*>(p) : nullptr;
}

// Resolves in two steps, first the enclosing analysis by its GUID, then the model within it. The
// result is null as soon as one link is missing, for instance while the selection is not yet
// inside an analysis.
const TSClass_Tolvan_Analyse_Model* TSClass_TolvanO_ModelNorm::ModelConfig() const {
  const TSClass_TolvanO_Analyse* analyse = ParentAnalyse();
  const TSClass_Tolvan_Analyse* config = analyse ? analyse->AnalyseConfig() : nullptr;
  return config ? config->Models()->FindByGUID(ModelGUID()) : nullptr;
}

String TSClass_TolvanO_ModelNorm::ModelName() const {
  const auto* model = ModelConfig();
  return model ? model->GetUserClassName() : String();
}

String TSClass_TolvanO_ModelNorm::ModelNameXML() const {
  const auto* model = ModelConfig();
  return model ? model->ModelXMLTagName() : String();
}

// GUIDs the model does not know are skipped, so there can be fewer names than NormCount() reports:
// two stored GUIDs of which one is unknown give a count of 2 and a single name.
String TSClass_TolvanO_ModelNorm::NormNames() const {
  const auto* model = ModelConfig();
  std::vector<String> names;
  for (const String& guid : SplitInputPropertyList(NormGUIDs()))
    if (const auto* norm = AnlFindNorm(model, guid)) names.push_back(norm->Name());
  return AnlJoin(names, u",");
}

// Same walk as NormNames, but with the names the engine input uses.
String TSClass_TolvanO_ModelNorm::NormNamesXML() const {
  const auto* model = ModelConfig();
  std::vector<String> names;
  for (const String& guid : SplitInputPropertyList(NormGUIDs()))
    if (const auto* norm = AnlFindNorm(model, guid)) names.push_back(norm->XMLName());
  return AnlJoin(names, u",");
}

String TSClass_TolvanO_ModelNorm::GetUserClassName() const {
  if (!ModelConfig()) return u" : ???";
  const String norms = NormNames();
  return ModelName() + u" : " + (norms.empty() ? String(u"???") : norms);
}

// The first kind found decides, with the execution asked before the ground mass and the
// foundation. If an execution is found and is no generator, the answer is false even when another
// owner would say otherwise. Without an owner it is false too.
bool TSClass_TolvanO_ModelNorm::IsInGenerator() const {
  using K = ITolvanAnalysisOwner::TOwnerKind;
  for (K kind : {K::Execution, K::GroundMass, K::Foundation})
    if (const auto* owner = FindAnalysisOwner(*this, kind)) return owner->IsGenerator();
  return false;
}

void TSClass_TolvanO_ModelNorm::GetNormGUIDsList(std::vector<String>& list) const { list = SplitInputPropertyList(NormGUIDs()); }
// Counts the stored GUIDs without checking them against the configuration.
int TSClass_TolvanO_ModelNorm::NormCount() const { return int(SplitInputPropertyList(NormGUIDs()).size()); }

bool TSClass_TolvanO_ModelNorm::HasNormGUID(const String& normGUID) const {
  for (const String& g : SplitInputPropertyList(NormGUIDs()))
    if (g == normGUID) return true;
  return false;
}

// Whether a norm is exclusive depends on where the selection sits, so the same norm can be
// exclusive below a foundation and ordinary below an execution. The foundation is tested first,
// then the ground mass; the plain analysis is the fallback.
bool TSClass_TolvanO_ModelNorm::IsExclusiveNorm(const TSClass_Tolvan_Analyse_Norm& norm) const {
  using K = ITolvanAnalysisOwner::TOwnerKind;
  if (FindAnalysisOwner(*this, K::Foundation)) return norm.UseForExclusiveFoundation();
  if (FindAnalysisOwner(*this, K::GroundMass)) return norm.UseForExclusiveGroundModel();
  if (ParentAnalyse()) return norm.UseForExclusiveAnalysis();
  return false;
}

const TSClass_Tolvan_Analyse_Norm* TSClass_TolvanO_ModelNorm::FirstExclusiveNorm() const {
  const auto* model = ModelConfig();
  for (const String& guid : SplitInputPropertyList(NormGUIDs()))
    if (const auto* norm = AnlFindNorm(model, guid); norm && IsExclusiveNorm(*norm)) return norm;
  return nullptr;
}

// Fills the pick list for the given variation kind. A single value may be any active norm,
// including an exclusive one. For a list, exclusive norms are left out because they do not combine
// with others. Without a model configuration the items stay as they were.
void TSClass_TolvanO_ModelNorm::GetPossibleNormConfigs(TInputPickupItems& items,
                                                       TInputPropertyVariationType variationType) const {
  using V = TInputPropertyVariationType;
  const auto* model = ModelConfig();
  if (!model) return;
  // Once an exclusive norm is chosen, the list offers that norm alone. With X exclusive and A and
  // B ordinary, a selection of X gives {X}, while a selection of A gives {A, B}. The "all" button
  // kind does not take this shortcut.
  if (variationType == V::ipnt_list)
    if (const auto* exclusive = FirstExclusiveNorm()) {
      items.push_back({exclusive->Name(), exclusive->CreateCopy()});
      return;
    }
  const auto* norms = model->Tolvan_Norms();
  for (int i = 0; i < norms->Count(); ++i) {
    const auto* norm = norms->Item(i);
    if (!norm->IsActive()) continue;
    if ((variationType == V::ipnt_list || variationType == V::ipnt_listAllButton) && IsExclusiveNorm(*norm)) continue;
    // Items own their object, so they get a copy and the configuration keeps its original.
    items.push_back({norm->Name(), norm->CreateCopy()});
  }
}

// Takes the active norms marked as default in configuration order. Exclusive norms are not
// filtered out here.
void TSClass_TolvanO_ModelNorm::GetDefaultNormConfigs(TInputPickupItems& items) const {
  const auto* model = ModelConfig();
  if (!model) return;
  const auto* norms = model->Tolvan_Norms();
  for (int i = 0; i < norms->Count(); ++i)
    if (const auto* norm = norms->Item(i); norm->IsActive() && norm->UseAsDefault())
      items.push_back({norm->Name(), norm->CreateCopy()});
}

// Keeps the stored order and, unlike the possible and default lists, also returns norms that are
// no longer active, as long as the model still knows them.
void TSClass_TolvanO_ModelNorm::GetCurrentNormConfigs(TInputPickupItems& items) const {
  const auto* model = ModelConfig();
  for (const String& guid : SplitInputPropertyList(NormGUIDs()))
    if (const auto* norm = AnlFindNorm(model, guid)) items.push_back({norm->Name(), norm->CreateCopy()});
}

// Items whose object is missing or is not a norm are dropped. The new selection is also remembered
// in SaveInputValueList, since PropertyValueChange reads it from there for a list; without this
// step the next change event would restore the older list.
void TSClass_TolvanO_ModelNorm::SetCurrentNormConfigs(TInputPickupItems& items) {
  std::vector<String> guids;
  for (const auto& item : items)
    if (item.Object && item.Object->Is<TSClass_Tolvan_Analyse_Norm>())
      guids.push_back(static_cast<const TSClass_Tolvan_Analyse_Norm*>(item.Object.get())->GUID());
  SetNormGUIDs(AnlJoin(guids, u","));
  SaveInputValueList = NormGUIDs();
}

// Carries a change of the edit value over to the stored GUIDs. The remembered list is left alone
// in single-value mode, so it survives a switch there and back: with "A,B" remembered, choosing
// the single norm C stores "C", and returning to the list stores "A,B" again.
void TSClass_TolvanO_ModelNorm::PropertyValueChange(TS_Stavix* sender, TS_Stavix* selectedObject) {
  auto* value = sender ? sender->As<TSClass_InputPropertyValue>() : nullptr;
  if (!value) return;
  if (value->VariationType() != TInputPropertyVariationType::ipnt_constant)
    SetNormGUIDs(SaveInputValueList);
  else if (selectedObject && selectedObject->Is<TSClass_Tolvan_Analyse_Norm>())
    SetNormGUIDs(static_cast<TSClass_Tolvan_Analyse_Norm*>(selectedObject)->GUID());
  else
    SetNormGUIDs(String());
  SetUseNormInAnalysisName(value->UseInAnalysisName());
}

// Looks for one norm by its engine name. An unmatched name clears the selection instead of keeping
// the old one. The edit value is not touched, so PrepareInputModelNorm has to run afterwards to
// bring it in line.
void TSClass_TolvanO_ModelNorm::SetFromXMLValue(const String& xmlValue) {
  TInputPickupItems items;
  // The single-value kind is asked for because it also includes the exclusive norms. Inactive
  // norms are not offered and so cannot match.
  GetPossibleNormConfigs(items, TInputPropertyVariationType::ipnt_constant);
  for (const auto& item : items) {
    // The cast needs no type test because GetPossibleNormConfigs puts nothing but norm copies into
    // the items.
    const auto* norm = static_cast<const TSClass_Tolvan_Analyse_Norm*>(item.Object.get());
    if (SameText(norm->XMLName(), xmlValue)) {
      SetNormGUIDs(norm->GUID());
      return;
    }
  }
  SetNormGUIDs(String());
}

// Rebuilds the edit value from the stored GUIDs, so it must run after each change made directly to
// them. The stored GUIDs themselves are not modified.
void TSClass_TolvanO_ModelNorm::PrepareInputModelNorm() {
  using K = ITolvanAnalysisOwner::TOwnerKind;
  if (!inputModelNorm_) BindInputModelNorm();
  TSClass_InputPropertyValue& value = *inputModelNorm_;
  String description = ModelName();
  // Below a ground mass or foundation the model name follows a lead-in text, so its first letter
  // is lowered: "Bearing" becomes the message, a blank and "bearing". The test for an empty name
  // guards the access to the first character.
  if (FindAnalysisOwner(*this, K::GroundMass) || FindAnalysisOwner(*this, K::Foundation)) {
    String lowered = description;
    if (!lowered.empty()) lowered[0] = LowerCharLocale(lowered[0]);  // also umlauts and other letters
    description = GetMessage(8843) + u" " + lowered;
  }
  if (TSClass_InputProperty* property = value.PropertyDefinitions()) property->SetDescription(description);
  value.SetInputValue(NormNames());
  // An exclusive norm is not carried into the list, so a later switch to list mode starts empty.
  // Otherwise the present selection is remembered, and a single norm A reappears as the first list
  // entry after the switch.
  if (FirstExclusiveNorm()) {
    value.SetInputValueList(String());
    SaveInputValueList.clear();
  } else {
    value.SetInputValueList(NormNames());
    SaveInputValueList = NormGUIDs();
  }
  // No norm and one norm both count as a single value; the list form starts at two.
  value.SetVariationType(NormCount() < 2 ? TInputPropertyVariationType::ipnt_constant
                                         : TInputPropertyVariationType::ipnt_list);
  value.SetUseInAnalysisName(UseNormInAnalysisName());
  if (FindAnalysisOwner(*this, K::GroundMass)) value.ShowUseInAnalysisName = false;
  // Outside a generator the selection is shown but cannot be edited or varied. This method turns
  // these flags off but not on again; a new value from BindInputModelNorm starts with them on.
  if (!IsInGenerator()) {
    value.ShowUseInAnalysisName = false;
    value.ShowVariations = false;
    value.AllowEdit = false;
  }
}

String TSClass_TolvanO_ModelNorm::ExclusiveNorms() const {
  const auto* model = ModelConfig();
  std::vector<String> names;
  for (const String& guid : SplitInputPropertyList(NormGUIDs()))
    if (const auto* norm = AnlFindNorm(model, guid); norm && IsExclusiveNorm(*norm)) names.push_back(norm->Name());
  return AnlJoin(names, u",");
}

// Keeps the order of the remaining norms. Without a configuration nothing can be judged, so the
// method returns early and the stored selection is not wiped.
void TSClass_TolvanO_ModelNorm::RemoveInvalidModelNorms() {
  const TSClass_TolvanO_Analyse* analyse = ParentAnalyse();
  const TSClass_Tolvan_Analyse* config = analyse ? analyse->AnalyseConfig() : nullptr;
  if (!config) return;
  std::vector<String> kept;
  for (const String& guid : SplitInputPropertyList(NormGUIDs()))
    if (config->Models()->IsValidModelNorm(ModelGUID(), guid)) kept.push_back(guid);
  SetNormGUIDs(AnlJoin(kept, u","));
}

// Checks in the order missing norm, norm unsuited to the foundation type, exclusive norm in a
// place that does not allow it. The first failure is recorded and ends the check. Outside a
// generator the selection is taken over, not entered, and passes unchecked.
bool TSClass_TolvanO_ModelNorm::ClassIsValid(TTS_ValidInfo& info) const {
  if (!IsInGenerator()) return true;
  if (SplitInputPropertyList(NormGUIDs()).empty()) {
    AnlFail(info, this, ModelName() + u":" + kAnlCrLf2 + GetMessage(5908));
    return false;
  }
  const TSClass_TolvanO_Analyse* analyse = ParentAnalyse();
  const TSClass_Tolvan_Analyse* config = analyse ? analyse->AnalyseConfig() : nullptr;
  // The remaining checks need the configuration. Beyond this point analyse cannot be null, because
  // config was obtained through it.
  if (!config) return true;
  if (const auto* foundation = FindAnalysisOwner(*this, ITolvanAnalysisOwner::TOwnerKind::Foundation)) {
    const String typeGUID = foundation->AnalysisOwnerFoundationTypeGUID();
    for (const String& guid : SplitInputPropertyList(NormGUIDs())) {
      String normName;
      // The call also hands back the norm's name, which the message below needs.
      if (!config->Models()->IsValidForNormAndFoundation(ModelGUID(), guid, normName, typeGUID)) {
        AnlFail(info, this,
             config->Name() + kAnlCrLf + ModelName() + kAnlCrLf + normName + kAnlCrLf2 + GetMessage(4669));
        return false;
      }
    }
  }
  if (!analyse->ExclusiveModelsAllowed()) {
    const String exclusive = ExclusiveNorms();
    if (!exclusive.empty()) {
      AnlFail(info, this,
           config->Name() + kAnlCrLf2 + GetMessage(8871) + u":" + kAnlCrLf2 + ModelName() + u": " + exclusive);
      return false;
    }
  }
  return true;
}

// ============================================================================= model selections

void TSClass_TolvanO_ModelNorms::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_TolvanO_ModelNorm>();
}

String TSClass_TolvanO_ModelNorms::GetUserClassName() const { return GetMessage(5788); }

// A minimum of zero lets the collection be empty, the state PrepareModelNorms passes through and
// keeps when the analysis has no configuration.
void TSClass_TolvanO_ModelNorms::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_TolvanO_ModelNorm::StaticClassInfo();
  options.MinItemCount = 0;
}

TSClass_TolvanO_ModelNorm* TSClass_TolvanO_ModelNorms::FindModel(const String& modelGUID) const {
  for (int i = 0; i < Count(); ++i)
    if (ModelNorm(i)->ModelGUID() == modelGUID) return ModelNorm(i);
  return nullptr;
}

// Does not look for an existing selection of the same model; callers check first, because
// FindModel would return just the first of two.
TSClass_TolvanO_ModelNorm* TSClass_TolvanO_ModelNorms::AddModelNorm(const TSClass_Tolvan_Analyse_Model& configModel) {
  auto* selection =
      static_cast<TSClass_TolvanO_ModelNorm*>(AddClassToCollection(TSClass_TolvanO_ModelNorm::StaticClassInfo()));
  selection->SetModelGUID(configModel.GUID());
  selection->SetNormGUIDs(configModel.Tolvan_Norms()->GetDefaultNorms());
  return selection;
}

// Adds what is missing and changes nothing else: existing selections keep their norms, and neither
// order nor obsolete entries are corrected. CheckConfigNorms does the full alignment.
void TSClass_TolvanO_ModelNorms::BuildupModelNorms(const TSClass_Tolvan_Analyse& analyseConfig) {
  const auto* models = analyseConfig.Models();
  for (int i = 0; i < models->Count(); ++i)
    if (!HasModel(models->Item(i)->GUID())) AddModelNorm(*models->Item(i));
}

void TSClass_TolvanO_ModelNorms::PrepareInputModelNorms() {
  for (int i = 0; i < Count(); ++i) ModelNorm(i)->PrepareInputModelNorm();
}

// Writes one line per affected model, such as "Model: A,B". The text is overwritten in either case
// and is empty when the result is false.
bool TSClass_TolvanO_ModelNorms::HasExclusiveModels(String& modelList) const {
  std::vector<String> lines;
  for (int i = 0; i < Count(); ++i) {
    const String exclusive = ModelNorm(i)->ExclusiveNorms();
    if (!exclusive.empty()) lines.push_back(ModelNorm(i)->ModelName() + u": " + exclusive);
  }
  modelList = AnlJoin(lines, kAnlCrLf);
  return !lines.empty();
}

// The number of norm combinations is the product over the models: 2, 1 and 3 norms give 6. A model
// without norms makes it 0, and an empty collection gives 1. Capping after each step keeps both
// factors within 32 bits, so the 64-bit product cannot overflow.
int TSClass_TolvanO_ModelNorms::VariationCount() const {
  int64_t count = 1;
  for (int i = 0; i < Count(); ++i) count = std::min<int64_t>(count * ModelNorm(i)->NormCount(), INT32_MAX);
  return int(count);
}

void TSClass_TolvanO_ModelNorms::TolvanXML(TTolvanXmlOut& parentNode) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_TolvanO_ModelNorm* m = ModelNorm(i);
    if (!m) continue;
    TTolvanXmlOut& p = parentNode.Add(u"parameter");
    p.Set(u"guid", m->ModelGUID()).Set(u"name", m->ModelNameXML());
    if (m->UseNormInAnalysisName()) p.Set(u"use-in-object-ids", u"yes");
    // With two or more norms the parameter is marked as a variation and lists the engine names
    // separated by commas. Below two it gets a plain value, which is empty when no norm is chosen.
    if (m->NormCount() < 2)
      p.Set(u"value", m->NormNamesXML());
    else
      p.Set(u"variation", u"values").Set(u"values", m->NormNamesXML());
    p.Set(u"type", u"enum");
  }
}

bool TSClass_TolvanO_ModelNorms::ClassIsValid(TTS_ValidInfo& info) const {
  for (int i = 0; i < Count(); ++i)
    if (!ModelNorm(i)->ClassIsValid(info)) return false;
  return true;
}

// ============================================================================= analysis

void TSClass_TolvanO_Analyse::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_TolvanO_ModelNorms>(2);
}

// Looked up anew at each call, so a changed GUID takes effect at once. Null for an empty or
// unknown GUID.
const TSClass_Tolvan_Analyse* TSClass_TolvanO_Analyse::AnalyseConfig() const { return AnlConfiguredAnalyse(GUID()); }

const TSClass_Tolvan_Analyse* TSClass_TolvanO_Analyse::DependOnAnalysisConfig() const {
  const TSClass_Tolvan_Analyse* config = AnalyseConfig();
  return config ? AnlConfiguredAnalyse(config->DependOnAnalysisGUID()) : nullptr;
}

String TSClass_TolvanO_Analyse::Name() const {
  const TSClass_Tolvan_Analyse* config = AnalyseConfig();
  return config ? config->Name() : String();
}

bool TSClass_TolvanO_Analyse::IsPostProcessing() const {
  const TSClass_Tolvan_Analyse* config = AnalyseConfig();
  return config && config->AnalysisProcessType() == TTolvanAnalysisProcessType::tanltp_postprocessing;
}

String TSClass_TolvanO_Analyse::GetUserClassName() const {
  const String name = Name();
  return name.empty() ? GetMessage(4974) : name;
}

TSClass_TolvanO_Analyses* TSClass_TolvanO_Analyse::ParentAnalyses() const {
  return ParentStavix ? ParentStavix->As<TSClass_TolvanO_Analyses>() : nullptr;
}

void TSClass_TolvanO_Analyse::SetGUIDByConfigItem(const TSClass_Tolvan_Analyse* item) {
  if (item) SetGUID(item->GUID());
}

// Aligns the selections with the configured models while keeping the norms already chosen. Missing
// models are added with their default norms, the order is made that of the configuration, and
// obsolete models are removed. Without a configuration nothing changes.
void TSClass_TolvanO_Analyse::CheckConfigNorms() {
  TSClass_TolvanO_ModelNorms* selections = ModelNorms();
  // The norms of this model are copied out first because its selection may itself be obsolete and
  // be freed by the last loop. They are handed to the take-over model only if that one is newly
  // added, so an existing choice is not overwritten.
  const TSClass_TolvanO_ModelNorm* source = selections->FindModel(kModelNormSourceGUID);
  const String remembered = source ? source->NormGUIDs() : String();
  const TSClass_Tolvan_Analyse* config = AnalyseConfig();
  if (!config) return;
  const auto* models = config->Models();
  for (int i = 0; i < models->Count(); ++i) {
    const auto* model = models->Item(i);
    TSClass_TolvanO_ModelNorm* selection = selections->FindModel(model->GUID());
    if (!selection) {
      selection = selections->AddModelNorm(*model);
      if (model->GUID() == kModelNormTakeOverGUID && !remembered.empty()) selection->SetNormGUIDs(remembered);
    }
    // Puts the selection at its configured index. With models A, B, C and selections C, A: A moves
    // to 0, giving A, C; B is added and moved to 1, giving A, B, C; C already stands at 2.
    // Obsolete selections are pushed behind these.
    const int at = selections->IndexOf(selection);
    if (at != i) selections->MoveItem(at, i);
  }
  // Runs backwards so that freeing an entry does not shift the ones still to be visited.
  for (int i = selections->Count() - 1; i >= 0; --i)
    if (!models->FindByGUID(selections->ModelNorm(i)->ModelGUID())) selections->AtFree(i);
}

// Starts over from the configuration, so earlier norm choices are lost; CheckConfigNorms is the
// variant that keeps them. With addSpudcanNorms two particular models get a fixed pair of norms
// and the other models get none, not their defaults.
void TSClass_TolvanO_Analyse::PrepareModelNorms(bool addSpudcanNorms) {
  TSClass_TolvanO_ModelNorms* selections = ModelNorms();
  selections->FreeAll();
  const TSClass_Tolvan_Analyse* config = AnalyseConfig();
  if (!config) return;
  const auto* models = config->Models();
  for (int i = 0; i < models->Count(); ++i) {
    const auto* model = models->Item(i);
    auto* selection = static_cast<TSClass_TolvanO_ModelNorm*>(
        selections->AddClassToCollection(TSClass_TolvanO_ModelNorm::StaticClassInfo()));
    selection->SetModelGUID(model->GUID());
    if (!addSpudcanNorms)
      selection->SetNormGUIDs(model->Tolvan_Norms()->GetDefaultNorms());
    else if (model->GUID() == u"{310D6B21-885A-4180-855F-2A141FA39D17}")
      selection->SetNormGUIDs(u"{CCE88892-D789-40B4-AFE9-FC70D4459A66},{325EDB6C-8978-4CC8-8779-4EC5434CB6D4}");
    else if (model->GUID() == u"{272A64D6-76E1-425B-878D-8958483200BA}")
      selection->SetNormGUIDs(u"{BD04E0B2-EC96-493B-879B-FDEF248406C5},{6CE4241A-8200-41C8-BB5C-D68DE5BA88E6}");
    // Has to come after the GUIDs are set, since names, list and variation kind of the edit value
    // are read from them.
    selection->PrepareInputModelNorm();
  }
  if (TSClass_TolvanO_Analyses* parent = ParentAnalyses()) parent->PrepareObjectProperties();
}

void TSClass_TolvanO_Analyse::SelectAllOrDefaultNorms(bool defaultItems) {
  TSClass_TolvanO_ModelNorms* selections = ModelNorms();
  for (int i = 0; i < selections->Count(); ++i)
    if (auto* value = selections->ModelNorm(i)->InputModelNorm()) value->SelectAllOrDefaultPickupItems(defaultItems);
}

// Exclusive norms are accepted when the configuration links this analysis to another one in either
// direction, or when it stands alone in its list. The link is judged by the configuration, not by
// whether the partner is present. Two unlinked analyses in one list therefore both get false.
bool TSClass_TolvanO_Analyse::ExclusiveModelsAllowed() const {
  const TSClass_Tolvan_Analyses* analyses = AnlConfiguredAnalyses();
  if (analyses) {
    String parentGUID, parentName;
    if (analyses->IsDependedAnalysis(GUID(), parentGUID, parentName)) return true;
  }
  if (const TSClass_Tolvan_Analyse* config = AnalyseConfig(); config && !config->DependOnAnalysisGUID().empty())
    return true;
  const TSClass_TolvanO_Analyses* parent = ParentAnalyses();
  return !parent || parent->Count() < 2;
}

bool TSClass_TolvanO_Analyse::IsPartOfGenerator() const {
  const TSClass_TolvanO_Analyses* parent = ParentAnalyses();
  return parent && parent->IsPartOfGenerator();
}

void TSClass_TolvanO_Analyse::SetDefaults() {
  inherited::SetDefaults();
  // The selections must match the configuration before their edit values are prepared, otherwise
  // added models would have a value not yet filled.
  CheckConfigNorms();
  ModelNorms()->PrepareInputModelNorms();
}

void TSClass_TolvanO_Analyse::BeforeLeaveNode() {
  if (TSClass_TolvanO_Analyses* parent = ParentAnalyses()) parent->PrepareObjectProperties();
}

void TSClass_TolvanO_Analyse::AfterUserAddCollectionItem() {
  inherited::AfterUserAddCollectionItem();
  PrepareModelNorms(false);
  TSClass_TolvanO_Analyses* parent = ParentAnalyses();
  if (!parent) return;
  // Inserts the chain of prerequisites before the new analysis; a chain
  // that comes back to a GUID already visited stops (configuration cycle).
  std::set<String> visited{GUID()};
  // Each prerequisite goes directly before the analysis that needs it. If C needs B and B needs A,
  // adding C to a list with X gives X, A, B, C. The chain also ends at a prerequisite already in
  // the list, which stays where it is.
  TSClass_TolvanO_Analyse* current = this;
  while (const TSClass_Tolvan_Analyse* prerequisite = current->DependOnAnalysisConfig()) {
    if (parent->FindAnalyse(prerequisite->GUID()) || !visited.insert(prerequisite->GUID()).second) break;
    const int at = parent->IndexOf(current);
    auto* inserted = static_cast<TSClass_TolvanO_Analyse*>(
        parent->InsertClassToCollection(at, TSClass_TolvanO_Analyse::StaticClassInfo()));
    inserted->SetGUID(prerequisite->GUID());
    inserted->PrepareModelNorms(false);
    current = inserted;
  }
}

bool TSClass_TolvanO_Analyse::ClassIsValid(TTS_ValidInfo& info) const {
  // Name() is empty when the GUID has no configured analysis, so this catches analyses the
  // configuration does not know.
  if (Name().empty()) {
    AnlFail(info, this, GetMessage(4232));
    return false;
  }
  return true;
}

// ============================================================================= analyses

void TSClass_TolvanO_Analyses::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_TolvanO_Analyse>();
}

String TSClass_TolvanO_Analyses::GetUserClassName() const {
  if (const auto* execution = FindAnalysisOwner(*this, ITolvanAnalysisOwner::TOwnerKind::Execution);
      execution && execution->AnalysisOwnerIsPostProcessing())
    return GetMessage(5277);
  return GetMessage(4973);
}

void TSClass_TolvanO_Analyses::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_TolvanO_Analyse::StaticClassInfo();
  options.NeedFullRefresh = true;
  options.MinItemCount = 0;
}

TSClass_TolvanO_Analyse* TSClass_TolvanO_Analyses::FindAnalyse(const String& analyseGUID) const {
  for (int i = 0; i < Count(); ++i)
    if (Analyse(i)->GUID() == analyseGUID) return Analyse(i);
  return nullptr;
}

// Sets the GUID but does not build the model selections for it; CheckConfigNorms or
// PrepareModelNorms does that.
TSClass_TolvanO_Analyse* TSClass_TolvanO_Analyses::AddAnalyse(const String& analyseGUID) {
  auto* analyse =
      static_cast<TSClass_TolvanO_Analyse*>(AddClassToCollection(TSClass_TolvanO_Analyse::StaticClassInfo()));
  analyse->SetGUID(analyseGUID);
  return analyse;
}

// Offers analyses according to the owner. A foundation gets those that suit its type,
// post-processing gets the post-processing ones, and the rest get basic ones. Once an execution
// has an analysis, further basic ones must match it. Analyses already in the list are not removed
// here; ListViewUI_SelectNewClass does that.
void TSClass_TolvanO_Analyses::GetSelectableAnalyses(
    std::vector<std::pair<String, const TSClass_Tolvan_Analyse*>>& list) const {
  using K = ITolvanAnalysisOwner::TOwnerKind;
  using P = TTolvanAnalysisProcessType;
  const TSClass_Tolvan_Analyses* analyses = AnlConfiguredAnalyses();
  if (!analyses) return;
  auto active = [&](P type) {
    std::vector<std::pair<String, const TSClass_Tolvan_Analyse*>> out;
    for (int i = 0; i < analyses->Count(); ++i) {
      const auto* a = analyses->Item(i);
      if (a->IsActive() && a->AnalysisProcessType() == type) out.emplace_back(a->GetUserClassName(), a);
    }
    return out;
  };
  if (const auto* foundation = FindAnalysisOwner(*this, K::Foundation)) {
    const String typeGUID = foundation->AnalysisOwnerFoundationTypeGUID();
    if (typeGUID.empty()) return;
    for (int i = 0; i < analyses->Count(); ++i) {
      const auto* a = analyses->Item(i);
      if (a->IsActive() && a->Models()->HasFoundationType(typeGUID)) list.emplace_back(a->GetUserClassName(), a);
    }
    return;
  }
  const auto* execution = FindAnalysisOwner(*this, K::Execution);
  if (!execution) {
    list = active(P::tanltp_basic);
    return;
  }
  if (execution->AnalysisOwnerIsPostProcessing()) {
    list = active(P::tanltp_postprocessing);
    return;
  }
  if (Count() == 0) {
    list = active(P::tanltp_basic);
    return;
  }
  // The first analysis fixes the foundation class for the whole list. If its configuration is
  // unknown there is nothing to compare with and nothing is offered.
  const TSClass_Tolvan_Analyse* first = Analyse(0)->AnalyseConfig();
  if (!first) return;
  const String foundationClass = first->Models()->GetFirstFoundationClassGUID();
  const bool exclusive = HasAnyExclusiveModels();
  for (auto& [name, a] : active(P::tanltp_basic)) {
    if (a->Models()->GetFirstFoundationClassGUID() != foundationClass) continue;
    // With an exclusive norm in the list, a further analysis is offered only if its prerequisite
    // is already there. The test for an empty GUID is needed as well, because FindAnalyse would
    // match an entry whose own GUID is empty.
    if (exclusive && !(FindAnalyse(a->DependOnAnalysisGUID()) && !a->DependOnAnalysisGUID().empty())) continue;
    list.emplace_back(name, a);
  }
}

String TSClass_TolvanO_Analyses::ListViewUI_SelectNewClass(
    std::vector<StavixPtr<TSClass_TolvanO_Analyse>>& newItems) const {
  std::vector<std::pair<String, const TSClass_Tolvan_Analyse*>> selectable;
  GetSelectableAnalyses(selectable);
  for (const auto& [name, config] : selectable) {
    if (FindAnalyse(config->GUID())) continue;
    // The new items are independent objects owned by the caller's vector and carry nothing but the
    // GUID; this list is not changed.
    auto item = TS_Stavix::CreateRoot<TSClass_TolvanO_Analyse>();
    item->SetGUID(config->GUID());
    newItems.push_back(std::move(item));
  }
  return GetMessage(4973);
}

// An empty text means the item may be deleted. It is refused when the configuration names an
// analysis that depends on it and that analysis is in this list; a dependent that is merely
// configured does not block.
String TSClass_TolvanO_Analyses::DeleteRefusal(const TSClass_TolvanO_Analyse& item) const {
  const TSClass_Tolvan_Analyses* analyses = AnlConfiguredAnalyses();
  if (!analyses) return String();
  String dependentGUID, dependentName;
  if (!analyses->IsDependedAnalysis(item.GUID(), dependentGUID, dependentName)) return String();
  if (!FindAnalyse(dependentGUID)) return String();
  return GetMessageFmt(4671, {Variant::FromString(item.Name()), Variant::FromString(dependentName)});
}

bool TSClass_TolvanO_Analyses::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  const auto* analyse = item ? item->As<TSClass_TolvanO_Analyse>() : nullptr;
  const String refusal = analyse ? DeleteRefusal(*analyse) : String();
  if (refusal.empty()) return true;
  MessageDlg(refusal, GetMessage(1086), TMsgDlgType::mtWarning);
  return false;
}

bool TSClass_TolvanO_Analyses::IsDependedOnAnalysis(const String& analyseGUID) const {
  const TSClass_Tolvan_Analyses* analyses = AnlConfiguredAnalyses();
  if (!analyses) return false;
  String dependentGUID, dependentName;
  return analyses->IsDependedAnalysis(analyseGUID, dependentGUID, dependentName) && FindAnalyse(dependentGUID);
}

// Returns the prerequisite as it stands in this list, or null if there is none or it was not
// added. The chain walks below end on that null.
TSClass_TolvanO_Analyse* TSClass_TolvanO_Analyses::FindSubAnalysis(const TSClass_TolvanO_Analyse& analyse) const {
  const TSClass_Tolvan_Analyse* prerequisite = analyse.DependOnAnalysisConfig();
  return prerequisite ? FindAnalyse(prerequisite->GUID()) : nullptr;
}

// Lists the master first and then its prerequisites, the reverse of the run order. The set ends
// the walk if the prerequisites lead back to an analysis already listed.
void TSClass_TolvanO_Analyses::GetAnalysisSerie(TSClass_TolvanO_Analyse* masterAnalyse,
                                                std::vector<TSClass_TolvanO_Analyse*>& resultSerie) const {
  std::set<const TSClass_TolvanO_Analyse*> listed;
  for (TSClass_TolvanO_Analyse* a = masterAnalyse; a && listed.insert(a).second; a = FindSubAnalysis(*a))
    resultSerie.push_back(a);
}

// Returns the analyses with prerequisites before their dependents. For the list C, A, B, where C
// needs B and B needs A, the first pass collects C, B, A and appends them reversed as A, B, C; the
// later passes find A and B already placed.
std::vector<TSClass_TolvanO_Analyse*> TSClass_TolvanO_Analyses::AnalysesInRunOrder(bool& hasCycle) const {
  hasCycle = false;
  std::vector<TSClass_TolvanO_Analyse*> order;
  std::set<const TSClass_TolvanO_Analyse*> placed;
  for (int i = 0; i < Count(); ++i) {
    // The chain of the analysis, its prerequisite first.
    std::vector<TSClass_TolvanO_Analyse*> chain;
    std::set<const TSClass_TolvanO_Analyse*> onChain;
    for (TSClass_TolvanO_Analyse* a = Analyse(i); a && !placed.count(a); a = FindSubAnalysis(*a)) {
      // Coming back to an analysis of the same chain means a cycle. The chain collected so far is
      // still placed, so the result stays complete, but the order within the cycle is arbitrary
      // and callers must look at hasCycle.
      if (!onChain.insert(a).second) {
        hasCycle = true;
        break;
      }
      chain.push_back(a);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      if (placed.insert(*it).second) order.push_back(*it);
  }
  return order;
}

bool TSClass_TolvanO_Analyses::HasPrerequisiteCycle() const {
  bool cycle = false;
  AnalysesInRunOrder(cycle);
  return cycle;
}

// Informs the nearest owner of each kind, not just the first one found, so nested owners are all
// brought up to date.
void TSClass_TolvanO_Analyses::PrepareObjectProperties() {
  using K = ITolvanAnalysisOwner::TOwnerKind;
  for (K kind : {K::GroundMass, K::Foundation, K::Execution})
    if (auto* owner = FindAnalysisOwner(*this, kind)) owner->PrepareObjectProperties();
}

void TSClass_TolvanO_Analyses::PrepareInputModelNorms() {
  for (int i = 0; i < Count(); ++i) Analyse(i)->ModelNorms()->PrepareInputModelNorms();
}

bool TSClass_TolvanO_Analyses::HasModelNorm(const String& modelGUID, const String& normGUID) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_TolvanO_ModelNorms* selections = Analyse(i)->ModelNorms();
    for (int k = 0; k < selections->Count(); ++k)
      if (selections->ModelNorm(k)->ModelGUID() == modelGUID && selections->ModelNorm(k)->HasNormGUID(normGUID))
        return true;
  }
  return false;
}

// Tests whether objectAnalysis covers everything chosen here; the reverse is not tested, so it may
// hold more. Norms A and B here need both over there, while A, B and C there are fine. An empty
// list or a model without norms counts as not covered.
bool TSClass_TolvanO_Analyses::HasNeededParams(const TSClass_TolvanO_Analyses& objectAnalysis) const {
  if (Count() == 0) return false;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_TolvanO_Analyse* analyse = Analyse(i);
    if (!objectAnalysis.FindAnalyse(analyse->GUID())) return false;
    const TSClass_TolvanO_ModelNorms* selections = analyse->ModelNorms();
    for (int k = 0; k < selections->Count(); ++k) {
      const TSClass_TolvanO_ModelNorm* selection = selections->ModelNorm(k);
      std::vector<String> norms;
      selection->GetNormGUIDsList(norms);
      if (norms.empty()) return false;
      for (const String& norm : norms)
        if (!objectAnalysis.HasModelNorm(selection->ModelGUID(), norm)) return false;
    }
  }
  return true;
}

void TSClass_TolvanO_Analyses::GetNormConfigs(std::vector<StavixPtr<TS_Stavix>>& normConfigs) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_TolvanO_ModelNorms* selections = Analyse(i)->ModelNorms();
    for (int k = 0; k < selections->Count(); ++k) {
      TInputPickupItems items;
      selections->ModelNorm(k)->GetCurrentNormConfigs(items);
      // The items already hold copies, so ownership can move to the caller. A norm chosen in two
      // analyses appears twice.
      for (auto& item : items) normConfigs.push_back(std::move(item.Object));
    }
  }
}

// Unlike the selection's IsInGenerator, one generator among the owners is enough, whatever the
// other owners say.
bool TSClass_TolvanO_Analyses::IsPartOfGenerator() const {
  using K = ITolvanAnalysisOwner::TOwnerKind;
  for (K kind : {K::GroundMass, K::Foundation, K::Execution})
    if (const auto* owner = FindAnalysisOwner(*this, kind); owner && owner->IsGenerator()) return true;
  return false;
}

// Appends to the list without clearing it and without removing duplicates.
void TSClass_TolvanO_Analyses::GetPostProcessingResultAnalysisTypesGuids(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_Tolvan_Analyse* config = Analyse(i)->AnalyseConfig()) {
      const auto* types = config->ExeResultTypes();
      for (int k = 0; k < types->Count(); ++k) list.push_back(types->Item(k)->ResultAnalysisTypeGUID());
    }
}

bool TSClass_TolvanO_Analyses::HasPostProcessingResultAnalysisTypesGuids() const {
  std::vector<String> list;
  GetPostProcessingResultAnalysisTypesGuids(list);
  return !list.empty();
}

// Builds a block per affected analysis, its name in angle brackets followed by the model lines,
// with an empty line between blocks. The return value tells whether there was a block.
bool TSClass_TolvanO_Analyses::ExclusiveModelsText(String& text) const {
  std::vector<String> blocks;
  for (int i = 0; i < Count(); ++i) {
    String models;
    if (Analyse(i)->ModelNorms()->HasExclusiveModels(models))
      blocks.push_back(u"<" + Analyse(i)->Name() + u">" + kAnlCrLf + models);
  }
  text = AnlJoin(blocks, kAnlCrLf2);
  return !blocks.empty();
}

bool TSClass_TolvanO_Analyses::HasAnyExclusiveModels() const {
  String text;
  return ExclusiveModelsText(text);
}

// Multiplies the combinations of the analyses: 6 and 2 give 12. An empty list gives 1, an analysis
// with a model without norms gives 0, and the result is capped at INT32_MAX like the counts it is
// built from.
int TSClass_TolvanO_Analyses::VariationCount() const {
  int64_t count = 1;
  for (int i = 0; i < Count(); ++i)
    count = std::min<int64_t>(count * Analyse(i)->ModelNorms()->VariationCount(), INT32_MAX);
  return int(count);
}

bool TSClass_TolvanO_Analyses::ClassIsValid(TTS_ValidInfo& info) const {
  // An empty list is an error for a generator only; elsewhere it is allowed.
  if (Count() == 0 && IsPartOfGenerator()) {
    AnlFail(info, this, GetMessage(4232));
    return false;
  }
  return true;
}

// ============================================================================= registration

void AddTolvanAnalysesClasses() {
  // Makes repeated or concurrent calls harmless: the classes are registered once per process.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_TolvanO_ModelNorm::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_ModelNorms::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_Analyse::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_Analyses::StaticClassInfo());
  });
}

}  // namespace stavix
