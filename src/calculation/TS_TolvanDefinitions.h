#pragma once
// The catalogue of the calculation-module configuration: the analyses the
// engine can run with their models and norms, the parameters each norm needs
// for the ground model, the ground units and the foundations, the foundation
// classes and types, the display names of result series, and references to
// analyses. Objects of a project refer to these definitions by GUID.
// Definitions inside the process-wide configuration are read-only after
// start-up.
#include <cstdint>
#include <vector>

#include "calculation/TS_InputProperty.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Tolvan_FoundationType;
class TSClass_Tolvan_FoundationClasses;
class TSClass_Tolvan_Analyses;
class TSClass_TolvanO_Foundations;

enum TTolvanAnalysisProcessType : uint8_t { tanltp_basic = 0, tanltp_postprocessing = 1 };
enum TModuleExecutionType : uint8_t { met_Simultan = 0, met_Sequential = 1 };
enum TSelectedFrom : uint8_t { tsf_Analyse = 0, tsf_project = 1, tsf_database = 2 };
enum TTolvanFoundationDrawType : uint8_t { tolvfddt_none = 0, tolvfddt_spudcan = 1 };

// ---------------------------------------------------------------- parameter translations (977, 978)

// 1 XMLName (a series name as the engine writes it), 2 DisplayName.
class TSClass_Tolvan_ParameterTranslation : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_ParameterTranslation, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  String XMLName() const { return GetPVString(1); }
  void SetXMLName(const String& v) { SetPVString(1, v); }
  String DisplayName() const { return GetPVString(2); }
  void SetDisplayName(const String& v) { SetPVString(2, v); }
};

class TSClass_Tolvan_ParameterTranslations : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_ParameterTranslations, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 169; }
  TSClass_Tolvan_ParameterTranslation* Item(int index) const;
  TSClass_Tolvan_ParameterTranslation* AddTranslation(const String& xmlName, const String& displayName);
  // The display name of a series (XMLName ignoring case); empty when none.
  String DisplayNameOf(const String& xmlName) const;
};

// ---------------------------------------------------------------- execution result types (1091, 1092)

// 1 ResultAnalysisTypeGUID, 2 MinSelectedResults, 3 MaxSelectedResults.
class TSClass_Tolvan_Analyse_ExeResultType : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_ExeResultType, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 265; }
  String ResultAnalysisTypeGUID() const { return GetPVString(1); }
  void SetResultAnalysisTypeGUID(const String& v) { SetPVString(1, v); }
  int32_t MinSelectedResults() const { return GetPVInt32(2); }
  void SetMinSelectedResults(int32_t v) { SetPVInt32(2, v); }
  int32_t MaxSelectedResults() const { return GetPVInt32(3); }
  void SetMaxSelectedResults(int32_t v) { SetPVInt32(3, v); }
};

class TSClass_Tolvan_Analyse_ExeResultTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_ExeResultTypes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 264; }
  TSClass_Tolvan_Analyse_ExeResultType* Item(int index) const;
  TSClass_Tolvan_Analyse_ExeResultType* AddResultType(const String& analysisGUID, int32_t minSel, int32_t maxSel);
};

// ---------------------------------------------------------------- ground model (623, 794, 795)

// 1 GBehaviourCode ("f"), 2 InputPropertyRefs (ground-unit parameters), 3 DisplayOrder.
class TSClass_Tolvan_Analyse_GM_GBehaviour : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_GM_GBehaviour, TS_Stavix)
 public:
  void InitProperties() override;
  // The long text of the code in the ground-behaviour dictionary, else "?".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 40; }
  String GBehaviourCode() const { return GetPVString(1); }
  void SetGBehaviourCode(const String& v) { SetPVString(1, v); }
  TSClass_InputPropertyRefs* InputPropertyRefs() const { return GetChild<TSClass_InputPropertyRefs>(2); }
  int16_t DisplayOrder() const { return GetPVInt16(3); }
  void SetDisplayOrder(int16_t v) { SetPVInt16(3, v); }
};

class TSClass_Tolvan_Analyse_GM_GBehaviours : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_GM_GBehaviours, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 40; }
  TSClass_Tolvan_Analyse_GM_GBehaviour* Item(int index) const;
  TSClass_Tolvan_Analyse_GM_GBehaviour* AddBehaviour(const String& code);
  // By code (exact); none when missing.
  TSClass_Tolvan_Analyse_GM_GBehaviour* FindByCode(const String& code) const;
};

// 1 GMInputPropertyRefs (ground-model parameters), 2 GroundBehaviours.
class TSClass_Tolvan_Analyse_GM : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_GM, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 28; }
  TSClass_InputPropertyRefs* GMInputPropertyRefs() const { return GetChild<TSClass_InputPropertyRefs>(1); }
  TSClass_Tolvan_Analyse_GM_GBehaviours* GroundBehaviours() const {
    return GetChild<TSClass_Tolvan_Analyse_GM_GBehaviours>(2);
  }
};

// ---------------------------------------------------------------- foundation types of a norm (681, 989)

// 1 FoundationTypeGUID, 2 FoundationPropertyRefs, 3 FoundationSectionPropertyRefs.
class TSClass_Tolvan_Analyse_FD_Type : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_FD_Type, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 342; }
  String FoundationTypeGUID() const { return GetPVString(1); }
  void SetFoundationTypeGUID(const String& v) { SetPVString(1, v); }
  TSClass_InputPropertyRefs* FoundationPropertyRefs() const { return GetChild<TSClass_InputPropertyRefs>(2); }
  TSClass_InputPropertyRefs* FoundationSectionPropertyRefs() const { return GetChild<TSClass_InputPropertyRefs>(3); }
  // The foundation type in the enclosing configuration; none outside one.
  TSClass_Tolvan_FoundationType* GetFoundationType() const;
};

class TSClass_Tolvan_Analyse_FD : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_FD, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 45; }
  TSClass_Tolvan_Analyse_FD_Type* Item(int index) const;
  TSClass_Tolvan_Analyse_FD_Type* AddFoundationType(const String& foundationTypeGUID);
  TSClass_Tolvan_Analyse_FD_Type* FindByFoundationTypeGUID(const String& guid) const;
};

// ---------------------------------------------------------------- norms (796, 797)

// 1 GUID (new), 2 Name, 4 XMLName (a stored norm without it takes Name),
// 5 GroundModel, 6 Foundations, 7 UseAsDefault, 8 AnalysisParameters,
// 9 UseForExclusiveAnalysis, 10 IsActive (true), 11 UseForExclusiveGroundModel,
// 12 UseForExclusiveFoundation.
class TSClass_Tolvan_Analyse_Norm : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_Norm, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 345; }
  void AfterAddCollectionItem() override;

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  String XMLName() const { return GetPVString(4); }
  void SetXMLName(const String& v) { SetPVString(4, v); }
  TSClass_Tolvan_Analyse_GM* GroundModel() const { return GetChild<TSClass_Tolvan_Analyse_GM>(5); }
  TSClass_Tolvan_Analyse_FD* Foundations() const { return GetChild<TSClass_Tolvan_Analyse_FD>(6); }
  bool UseAsDefault() const { return GetPVBoolean(7); }
  void SetUseAsDefault(bool v) { SetPVBoolean(7, v); }
  TSClass_InputPropertyRefs* AnalysisParameters() const { return GetChild<TSClass_InputPropertyRefs>(8); }
  bool UseForExclusiveAnalysis() const { return GetPVBoolean(9); }
  void SetUseForExclusiveAnalysis(bool v) { SetPVBoolean(9, v); }
  bool IsActive() const { return GetPVBoolean(10); }
  void SetIsActive(bool v) { SetPVBoolean(10, v); }
  bool UseForExclusiveGroundModel() const { return GetPVBoolean(11); }
  void SetUseForExclusiveGroundModel(bool v) { SetPVBoolean(11, v); }
  bool UseForExclusiveFoundation() const { return GetPVBoolean(12); }
  void SetUseForExclusiveFoundation(bool v) { SetPVBoolean(12, v); }

  // Whether Foundations lists the foundation type.
  bool HasFoundationType(const String& foundationTypeGUID) const;
  // Appends the names and objects of the ground model's behaviours.
  void AddBehaviours(TTolvanNameObjectList& list) const;
};

class TSClass_Tolvan_Analyse_Norms : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_Norms, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 344; }
  TSClass_Tolvan_Analyse_Norm* Item(int index) const;
  TSClass_Tolvan_Analyse_Norm* AddNorm(const String& guid, const String& name);
  TSClass_Tolvan_Analyse_Norm* FindByGUID(const String& guid) const;
  // GUIDs of the active default norms joined with ",", in stored order.
  String GetDefaultNorms() const;
  void AddBehaviours(TTolvanNameObjectList& list) const;
};

// ---------------------------------------------------------------- models (798, 799)

// 1 GUID (new), 3 Tolvan_Norms, 4 ModelName, 5 ModelXMLTagName.
class TSClass_Tolvan_Analyse_Model : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_Model, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 167; }
  void AfterAddCollectionItem() override;

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  TSClass_Tolvan_Analyse_Norms* Tolvan_Norms() const { return GetChild<TSClass_Tolvan_Analyse_Norms>(3); }
  String ModelName() const { return GetPVString(4); }
  void SetModelName(const String& v) { SetPVString(4, v); }
  String ModelXMLTagName() const { return GetPVString(5); }
  void SetModelXMLTagName(const String& v) { SetPVString(5, v); }
};

class TSClass_Tolvan_Analyse_Models : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse_Models, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 349; }
  TSClass_Tolvan_Analyse_Model* Item(int index) const;
  TSClass_Tolvan_Analyse_Model* AddModel(const String& guid, const String& name, const String& xmlTagName);
  TSClass_Tolvan_Analyse_Model* FindByGUID(const String& guid) const;

  // The first model whose ModelXMLTagName equals the tag ignoring case.
  TSClass_Tolvan_Analyse_Model* ModelByXMLTagName(const String& tag) const;
  // The model exists and has the norm.
  bool IsValidModelNorm(const String& modelGUID, const String& normGUID) const;
  // normName starts as the norm GUID and becomes the norm's Name when model
  // and norm exist; then whether the norm allows the foundation type.
  bool IsValidForNormAndFoundation(const String& modelGUID, const String& normGUID, String& normName,
                                   const String& foundationTypeGUID) const;
  // Some norm of some model lists the foundation type.
  bool HasFoundationType(const String& foundationTypeGUID) const;
  // The class (in the enclosing configuration) of the first foundation type
  // the norms allow, in stored order; empty when none.
  String GetFirstFoundationClassGUID() const;
  void AddBehaviours(TTolvanNameObjectList& list) const;
};

// ---------------------------------------------------------------- analysis (800)

// 1 GUID (new), 2 Name, 3 ExecuteApplication, 5 Models, 6 PropertyRefs,
// 7 ExecuteApplicationVersion, 8 ParameterTranslations, 9 IsActive (true),
// 10 DefaultUserName, 12 DependOnAnalysisGUID, 13 XMLName,
// 14 AnalysisProcessType ("0"/"1"), 15 ExeResultTypes.
class TSClass_Tolvan_Analyse : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyse, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 265; }
  void AfterAddCollectionItem() override;
  // The tree shows the property references, the models of a basic or the
  // result types of a post-processing analysis, and the parameter translations.
  void TreeViewUI_CreateChildNodes() override;

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  String ExecuteApplication() const { return GetPVString(3); }
  void SetExecuteApplication(const String& v) { SetPVString(3, v); }
  TSClass_Tolvan_Analyse_Models* Models() const { return GetChild<TSClass_Tolvan_Analyse_Models>(5); }
  TSClass_InputPropertyRefs* PropertyRefs() const { return GetChild<TSClass_InputPropertyRefs>(6); }
  String ExecuteApplicationVersion() const { return GetPVString(7); }
  void SetExecuteApplicationVersion(const String& v) { SetPVString(7, v); }
  TSClass_Tolvan_ParameterTranslations* ParameterTranslations() const {
    return GetChild<TSClass_Tolvan_ParameterTranslations>(8);
  }
  bool IsActive() const { return GetPVBoolean(9); }
  void SetIsActive(bool v) { SetPVBoolean(9, v); }
  String DefaultUserName() const { return GetPVString(10); }
  void SetDefaultUserName(const String& v) { SetPVString(10, v); }
  String DependOnAnalysisGUID() const { return GetPVString(12); }
  void SetDependOnAnalysisGUID(const String& v) { SetPVString(12, v); }
  String XMLName() const { return GetPVString(13); }
  void SetXMLName(const String& v) { SetPVString(13, v); }
  // The stored text "1" is post-processing; anything else basic.
  TTolvanAnalysisProcessType AnalysisProcessType() const;
  void SetAnalysisProcessType(TTolvanAnalysisProcessType v);
  TSClass_Tolvan_Analyse_ExeResultTypes* ExeResultTypes() const {
    return GetChild<TSClass_Tolvan_Analyse_ExeResultTypes>(15);
  }

  // ExecuteApplication with "$%STAVIXROOT$" (any case) replaced by the
  // application folder of the configuration system.
  String FinalExecuteApplication() const;
  // Tree children: PropertyRefs, Models (basic) or ExeResultTypes
  // (post-processing), ParameterTranslations.
  std::vector<TS_Stavix*> TreeChildren() const;
};

// The configuration's analysis definitions (801); GUID is unique.
class TSClass_Tolvan_Analyses : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Analyses, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 264; }

  TSClass_Tolvan_Analyse* Item(int index) const;
  TSClass_Tolvan_Analyse* AddAnalyse(const String& guid, const String& name);
  // By GUID (exact); none when missing or empty.
  TSClass_Tolvan_Analyse* FindByGUID(const String& guid) const;
  // Names and objects of the active definitions of the process type, in order.
  void GetActiveAnalysis(TTolvanNameObjectList& list, TTolvanAnalysisProcessType processType) const;
  // The first definition that depends on the analysis (its GUID and Name);
  // false with two empty texts when none.
  bool IsDependedAnalysis(const String& analysisGUID, String& parentAnalysisGUID, String& parentAnalysisName) const;
  // The chain of prerequisites of an analysis, itself first; stops at a
  // missing definition and at the first GUID met twice (a cycle).
  std::vector<const TSClass_Tolvan_Analyse*> PrerequisiteChain(const String& analysisGUID) const;
  // Whether following the prerequisites of the analysis meets a GUID twice.
  bool HasPrerequisiteCycle(const String& analysisGUID) const;
};

// ---------------------------------------------------------------- foundation classes and types (624, 625, 626, 665)

// 1 GUID (new), 2 Name, 3 GeneratorName, 4 XMLParameterName, 5 XMLName,
// 6 HasSections, 7 SectionsName, 8 DrawType, 9 PreDefinedFoundations (the
// foundation collection of the foundations unit, sort 1).
class TSClass_Tolvan_FoundationType : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_FoundationType, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 342; }
  void AfterAddCollectionItem() override;

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  String GeneratorName() const { return GetPVString(3); }
  void SetGeneratorName(const String& v) { SetPVString(3, v); }
  String XMLParameterName() const { return GetPVString(4); }
  void SetXMLParameterName(const String& v) { SetPVString(4, v); }
  String XMLName() const { return GetPVString(5); }
  void SetXMLName(const String& v) { SetPVString(5, v); }
  bool HasSections() const { return GetPVBoolean(6); }
  void SetHasSections(bool v) { SetPVBoolean(6, v); }
  String SectionsName() const { return GetPVString(7); }
  void SetSectionsName(const String& v) { SetPVString(7, v); }
  TTolvanFoundationDrawType DrawType() const { return TTolvanFoundationDrawType(GetPVByte(8)); }
  void SetDrawType(TTolvanFoundationDrawType v) { SetPVByte(8, v); }
  // The foundations offered ready-made.
  TSClass_TolvanO_Foundations* PreDefinedFoundations() const;
  // Every pre-defined foundation completes the model selections of its
  // analyses, prepares their norm pick lists and its values.
  void PreparePreDefinedFoundations();
};

class TSClass_Tolvan_FoundationTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_FoundationTypes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 45; }
  TSClass_Tolvan_FoundationType* Item(int index) const;
  TSClass_Tolvan_FoundationType* AddFoundationType(const String& guid, const String& name);
  TSClass_Tolvan_FoundationType* FindByGUID(const String& guid) const;
};

// 1 GUID (new), 2 Name, 3 FoundationTypes, 4 IsActive (true).
class TSClass_Tolvan_FoundationClass : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_FoundationClass, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 342; }
  void AfterAddCollectionItem() override;

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  TSClass_Tolvan_FoundationTypes* FoundationTypes() const { return GetChild<TSClass_Tolvan_FoundationTypes>(3); }
  bool IsActive() const { return GetPVBoolean(4); }
  void SetIsActive(bool v) { SetPVBoolean(4, v); }
};

class TSClass_Tolvan_FoundationClasses : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_FoundationClasses, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 45; }
  TSClass_Tolvan_FoundationClass* Item(int index) const;
  TSClass_Tolvan_FoundationClass* AddFoundationClass(const String& guid, const String& name);

  // The first foundation type with the GUID over all classes in order.
  TSClass_Tolvan_FoundationType* FoundFoundationType(const String& guid) const;
  // The GUID of the first class containing the type, else empty.
  String FoundFoundationClassGUID(const String& foundationTypeGUID) const;
  // Names and objects of all foundation types of all classes.
  void GetFoundationTypesList(TTolvanNameObjectList& list) const;
  void PreparePreDefinedFoundations();
};

// ---------------------------------------------------------------- references to analyses (1216-1222)

// 1 GUID (an analysis definition), 2 ModuleExecutionType (met_Sequential);
// run-time TempDisplayName.
class TSClass_Tolvan_AnalyseRef : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_AnalyseRef, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 469; }
  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  TModuleExecutionType ModuleExecutionType() const { return TModuleExecutionType(GetPVByte(2)); }
  void SetModuleExecutionType(TModuleExecutionType v) { SetPVByte(2, v); }
  String TempDisplayName;
};

class TSClass_Tolvan_AnalyseRefs : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_AnalyseRefs, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 468; }
  TSClass_Tolvan_AnalyseRef* Item(int index) const;
  // One new reference per analysis of the nearest enclosing analyses
  // collection (GUID and Name as TempDisplayName); the caption is 4973.
  // The base's class list stays visible beside it.
  using TS_Stavix::ListViewUI_SelectNewClass;
  String ListViewUI_SelectNewClass(TTolvanObjectCopies& newItems) const;
};

// 1 DependentAnalyses, 2 CompatibleAnalyses.
class TSClass_Tolvan_Workflow : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Workflow, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 12; }
  TSClass_Tolvan_AnalyseRefs* DependentAnalyses() const { return GetChild<TSClass_Tolvan_AnalyseRefs>(1); }
  TSClass_Tolvan_AnalyseRefs* CompatibleAnalyses() const { return GetChild<TSClass_Tolvan_AnalyseRefs>(2); }
};

// 1 AnalyseGUID, 2 SelectedFrom (tsf_project).
class TSClass_Tolvan_InputObject : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_InputObject, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 97; }
  String AnalyseGUID() const { return GetPVString(1); }
  void SetAnalyseGUID(const String& v) { SetPVString(1, v); }
  TSelectedFrom SelectedFrom() const { return TSelectedFrom(GetPVByte(2)); }
  void SetSelectedFrom(TSelectedFrom v) { SetPVByte(2, v); }
};

class TSClass_Tolvan_InputObjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_InputObjects, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 126; }
  // Offers nothing.
  // The base's class list stays visible beside it.
  using TS_Stavix::ListViewUI_SelectNewClass;
  String ListViewUI_SelectNewClass(TTolvanObjectCopies& newItems) const;
};

// 1 Tolvan_Analyse.
class TSClass_Tolvan_DrivingSystem : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_DrivingSystem, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t GetClassImageIndex() const override { return 472; }
  TSClass_Tolvan_Analyse* Tolvan_Analyse() const { return GetChild<TSClass_Tolvan_Analyse>(1); }
};

class TSClass_Tolvan_DrivingSystems : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_DrivingSystems, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 471; }
};

// The analysis definition that an analysis reference or input object names,
// in the nearest enclosing analyses collection; none when missing.
const TSClass_Tolvan_Analyse* ResolveAnalyseInEnclosingAnalyses(const TS_Stavix& object, const String& guid);

void AddTolvanDefinitionClasses();

}  // namespace stavix
