// The selection of analyses a foundation, a ground mass or an execution
// carries: which analysis types of the configuration run and, for each of
// their models, which norms. Definitions are named by GUID and looked up in
// the process-wide calculation-module configuration; a selection whose
// definition is gone stays stored but has no name, no models and no effect.
#pragma once

#include <cstdint>
#include <vector>

#include "calculation/TS_InputPropertyValue.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Tolvan_Analyse;
class TSClass_Tolvan_Analyse_Model;
class TSClass_Tolvan_Analyse_Norm;
class TSClass_TolvanO_Analyse;
class TSClass_TolvanO_Analyses;
class TTolvanXmlOut;
class TTS_ValidInfo;

// What an object that carries an analysis selection (a foundation, a ground
// mass, an execution) tells the selection. The owner's class implements it;
// the selection finds the nearest owner of each kind among its parents.
class ITolvanAnalysisOwner {
 public:
  enum class TOwnerKind : uint8_t { Foundation, GroundMass, Execution };
  virtual ~ITolvanAnalysisOwner() = default;
  virtual TOwnerKind AnalysisOwnerKind() const = 0;
  // The owner generates objects for the engine (set up by the user).
  virtual bool IsGenerator() const = 0;
  // The owner prepares its properties again after the selection changed.
  virtual void PrepareObjectProperties() = 0;
  // A foundation: the GUID of its foundation type (empty when unknown).
  virtual String AnalysisOwnerFoundationTypeGUID() const { return String(); }
  // An execution: true for post-processing analyses.
  virtual bool AnalysisOwnerIsPostProcessing() const { return false; }
  // A foundation: the name its type gives the sections (empty when unknown).
  virtual String AnalysisOwnerSectionsName() const { return String(); }
};

// The nearest enclosing owner of the kind, or none.
ITolvanAnalysisOwner* FindAnalysisOwner(const TS_Stavix& object, ITolvanAnalysisOwner::TOwnerKind kind);

// The model "{27A0A443-...}" whose norms a newly configured model
// "{1F6E8C9C-...}" takes over, and the spudcan norm sets.
inline constexpr const char16_t* kModelNormSourceGUID = u"{27A0A443-0CCD-4964-A3D7-35A0DCD41321}";
inline constexpr const char16_t* kModelNormTakeOverGUID = u"{1F6E8C9C-5ED6-4657-9AA8-97E023114CD2}";

// 1 ModelGUID, 2 NormGUIDs, 3 UseNormInAnalysisName.
class TSClass_TolvanO_ModelNorm : public TS_Stavix {
  STAVIX_CLASS(TSClass_TolvanO_ModelNorm, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void SetDefaults() override { RemoveInvalidModelNorms(); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 167; }

  String ModelGUID() const { return GetPVString(1); }
  void SetModelGUID(const String& v) { SetPVString(1, v); }
  String NormGUIDs() const { return GetPVString(2); }
  void SetNormGUIDs(const String& v) { SetPVString(2, v); }
  bool UseNormInAnalysisName() const { return GetPVBoolean(3); }
  void SetUseNormInAnalysisName(bool v) { SetPVBoolean(3, v); }

  // Run-time: the norm choice as a text pick list, and the last list chosen.
  TSClass_InputPropertyValue* InputModelNorm() const { return inputModelNorm_.get(); }
  String SaveInputValueList;

  TSClass_TolvanO_Analyse* ParentAnalyse() const;
  const TSClass_Tolvan_Analyse_Model* ModelConfig() const;
  String ModelName() const;
  String ModelNameXML() const;
  String NormNames() const;
  String NormNamesXML() const;

  bool IsInGenerator() const;
  void GetNormGUIDsList(std::vector<String>& list) const;
  int NormCount() const;
  bool HasNormGUID(const String& normGUID) const;
  bool IsExclusiveNorm(const TSClass_Tolvan_Analyse_Norm& norm) const;
  const TSClass_Tolvan_Analyse_Norm* FirstExclusiveNorm() const;
  void GetPossibleNormConfigs(TInputPickupItems& items, TInputPropertyVariationType variationType) const;
  void GetDefaultNormConfigs(TInputPickupItems& items) const;
  void GetCurrentNormConfigs(TInputPickupItems& items) const;
  void SetCurrentNormConfigs(TInputPickupItems& items);
  void PropertyValueChange(TS_Stavix* sender, TS_Stavix* selectedObject);
  void SetFromXMLValue(const String& xmlValue);
  void PrepareInputModelNorm();
  String ExclusiveNorms() const;
  void RemoveInvalidModelNorms();
  bool ClassIsValid(TTS_ValidInfo& info) const override;

 private:
  void BindInputModelNorm();
  StavixPtr<TSClass_InputPropertyValue> inputModelNorm_;
};

class TSClass_TolvanO_ModelNorms : public TS_Stavix {
  STAVIX_CLASS(TSClass_TolvanO_ModelNorms, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 344; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_TolvanO_ModelNorm* ModelNorm(int i) const { return static_cast<TSClass_TolvanO_ModelNorm*>(At(i)); }
  TSClass_TolvanO_ModelNorm* FindModel(const String& modelGUID) const;
  bool HasModel(const String& modelGUID) const { return FindModel(modelGUID) != nullptr; }
  TSClass_TolvanO_ModelNorm* AddModelNorm(const TSClass_Tolvan_Analyse_Model& configModel);
  void BuildupModelNorms(const TSClass_Tolvan_Analyse& analyseConfig);
  void PrepareInputModelNorms();
  bool HasExclusiveModels(String& modelList) const;
  // The product of the norm counts: 0 when a model has no norm, 1 when empty.
  int VariationCount() const;
  bool ClassIsValid(TTS_ValidInfo& info) const override;
  // Writes one parameter element per model selection into the engine input.
  void TolvanXML(TTolvanXmlOut& parentNode) const;
};

// 1 GUID, 2 ModelNorms.
class TSClass_TolvanO_Analyse : public TS_Stavix {
  STAVIX_CLASS(TSClass_TolvanO_Analyse, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 265; }
  void AfterUserAddCollectionItem() override;

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  TSClass_TolvanO_ModelNorms* ModelNorms() const { return GetChild<TSClass_TolvanO_ModelNorms>(2); }

  const TSClass_Tolvan_Analyse* AnalyseConfig() const;
  const TSClass_Tolvan_Analyse* DependOnAnalysisConfig() const;
  String Name() const;
  bool IsPostProcessing() const;
  TSClass_TolvanO_Analyses* ParentAnalyses() const;

  void SetGUIDByConfigItem(const TSClass_Tolvan_Analyse* item);
  void CheckConfigNorms();
  void PrepareModelNorms(bool addSpudcanNorms);
  void SelectAllOrDefaultNorms(bool defaultItems);
  bool ExclusiveModelsAllowed() const;
  bool IsPartOfGenerator() const;
  // The editor leaves the analysis.
  void BeforeLeaveNode();
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

class TSClass_TolvanO_Analyses : public TS_Stavix {
  STAVIX_CLASS(TSClass_TolvanO_Analyses, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 264; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;
  void AfterUserDeleteCollectionItem() override { PrepareObjectProperties(); }

  TSClass_TolvanO_Analyse* Analyse(int i) const { return static_cast<TSClass_TolvanO_Analyse*>(At(i)); }
  TSClass_TolvanO_Analyse* FindAnalyse(const String& analyseGUID) const;
  TSClass_TolvanO_Analyse* AddAnalyse(const String& analyseGUID);

  void GetSelectableAnalyses(std::vector<std::pair<String, const TSClass_Tolvan_Analyse*>>& list) const;
  // The analyses the editor offers to add; the caption is returned.
  // The base's class list stays visible beside it.
  using TS_Stavix::ListViewUI_SelectNewClass;
  String ListViewUI_SelectNewClass(std::vector<StavixPtr<TSClass_TolvanO_Analyse>>& newItems) const;
  // The text of the refusal when the item is needed by another analysis of
  // the collection (empty: the deletion is allowed).
  String DeleteRefusal(const TSClass_TolvanO_Analyse& item) const;
  bool IsDependedOnAnalysis(const String& analyseGUID) const;
  TSClass_TolvanO_Analyse* FindSubAnalysis(const TSClass_TolvanO_Analyse& analyse) const;
  // The analysis, its prerequisite in the collection, that one's
  // prerequisite and so on; a chain that comes back to an analysis already
  // listed stops there (a configuration cycle).
  void GetAnalysisSerie(TSClass_TolvanO_Analyse* masterAnalyse, std::vector<TSClass_TolvanO_Analyse*>& resultSerie) const;
  // The analyses in run order: every prerequisite in the collection before
  // the analyses that need it, each analysis once. hasCycle tells that the
  // configured prerequisites come back to an analysis of the chain; the
  // order is then still complete (the chain is cut where it closes).
  std::vector<TSClass_TolvanO_Analyse*> AnalysesInRunOrder(bool& hasCycle) const;
  // True when the prerequisites of the configured analyses form a cycle
  // through this collection's analyses.
  bool HasPrerequisiteCycle() const;
  void PrepareObjectProperties();
  void PrepareInputModelNorms();
  bool HasModelNorm(const String& modelGUID, const String& normGUID) const;
  bool HasNeededParams(const TSClass_TolvanO_Analyses& objectAnalysis) const;
  void GetNormConfigs(std::vector<StavixPtr<TS_Stavix>>& normConfigs) const;
  bool IsPartOfGenerator() const;
  void GetPostProcessingResultAnalysisTypesGuids(std::vector<String>& list) const;
  bool HasPostProcessingResultAnalysisTypesGuids() const;
  bool ExclusiveModelsText(String& text) const;
  bool HasAnyExclusiveModels() const;
  // The product of the model selections' counts over the analyses.
  int VariationCount() const;
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

void AddTolvanAnalysesClasses();

}  // namespace stavix
