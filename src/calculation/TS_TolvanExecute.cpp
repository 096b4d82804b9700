#include "calculation/TS_TolvanExecute.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Analyse_ExeResult, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Analyse_ExeResults, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_AnalyseExecute, TS_Stavix)

TSClass_StavixObject* TolvanEnclosingObject(const TS_Stavix& classData) {
  return static_cast<TSClass_StavixObject*>(classData.GetParentClass(TSClass_StavixObject::StaticClassInfo()));
}

// ---------------------------------------------------------------- result selections

void TSClass_TolvanO_Analyse_ExeResult::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 3; ++i) InitProperty<TS_PropertyString>(i);
}

void TSClass_TolvanO_Analyse_ExeResults::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_TolvanO_Analyse_ExeResult>();
}

void TSClass_TolvanO_Analyse_ExeResults::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_TolvanO_Analyse_ExeResult::StaticClassInfo();
  options.MinItemCount = 0;
}

TSClass_TolvanO_Analyse_ExeResult* TSClass_TolvanO_Analyse_ExeResults::Result(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_TolvanO_Analyse_ExeResult>() : nullptr;
}

TSClass_TolvanO_Analyse_ExeResult* TSClass_TolvanO_Analyse_ExeResults::AddResult(const String& analysisGUID,
                                                                                  const String& typeGUID,
                                                                                  const String& name) {
  auto* r = static_cast<TSClass_TolvanO_Analyse_ExeResult*>(
      AddClassToCollection(TSClass_TolvanO_Analyse_ExeResult::StaticClassInfo()));
  r->SetResultAnalysisGUID(analysisGUID);
  r->SetResultAnalysisTypeGUID(typeGUID);
  r->SetResultAnalysisName(name);
  return r;
}

int TSClass_TolvanO_Analyse_ExeResults::CountResultType(const String& typeGUID) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (auto* r = Result(i); r && SameText(r->ResultAnalysisTypeGUID(), typeGUID)) ++n;
  return n;
}

// ---------------------------------------------------------------- execution

void TSClass_TolvanO_AnalyseExecute::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  InitStavixClass(RequireStavixClass(kClassIdInputPropertiesValues), 2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass(RequireStavixClass(kClassIdTolvanO_ModelNorms), 4);
  for (uint8_t i = 5; i <= 10; ++i) InitProperty<TS_PropertyString>(i);
  if (InitProperty<TS_PropertyByte>(11)) SetUseActionInAnalysisName(true);
  if (InitProperty<TS_PropertyByte>(12)) SetUseGroundMassInAnalysisName(true);
  InitProperty<TS_PropertyString>(13);
  InitProperty<TS_PropertyString>(14);
  if (InitProperty<TS_PropertyString>(15)) SetUnitSystemGUID(kTolvanDefaultUnitSystemGUID);
  InitStavixClass(RequireStavixClass(kClassIdTolvanO_Analyses), 16);
  InitProperty<TS_PropertyDateTime>(17);
  InitProperty<TS_PropertyString>(18);
  InitProperty<TS_PropertyString>(19);
  InitStavixClass<TSClass_TolvanO_Analyse_ExeResults>(20);
  InitProperty<TS_PropertyString>(21);
}

void TSClass_TolvanO_AnalyseExecute::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ErrorCount_ = WarningCount_ = ExpectedResults_ = 0;
}

void TSClass_TolvanO_AnalyseExecute::FreeRuntimeFields() { inherited::FreeRuntimeFields(); }

void TSClass_TolvanO_AnalyseExecute::SetDefaults() {
  inherited::SetDefaults();
  SetUseActionInAnalysisName(true);
  SetUseGroundMassInAnalysisName(true);
}

String TSClass_TolvanO_AnalyseExecute::GetUserClassName() const { return IsGenerator() ? Name() : TreeName(); }

static String FirstOfList(const String& list) {
  const auto comma = list.find(u',');
  return comma == String::npos ? list : list.substr(0, comma);
}

String TSClass_TolvanO_AnalyseExecute::FirstActionGUID() const { return FirstOfList(ActionGUIDs()); }
String TSClass_TolvanO_AnalyseExecute::FirstGroundMassGUID() const { return FirstOfList(GroundMassGUIDs()); }

TSClass_DatabaseProject* TSClass_TolvanO_AnalyseExecute::ParentProject() const {
  TSClass_StavixObject* object = EnclosingObject();
  return object ? object->ParentProject() : nullptr;
}

TTolvanAnalysisProcessType TSClass_TolvanO_AnalyseExecute::AnalysisProcessType() const {
  TSClass_StavixObject* object = EnclosingObject();
  if (object && SameText(object->ObjectDescriptor(), u"G1GRPANL")) return tanltp_postprocessing;
  return tanltp_basic;
}

bool TSClass_TolvanO_AnalyseExecute::IsGenerator() const {
  TSClass_StavixObject* object = EnclosingObject();
  return !object || object->GENDATA_GetFieldContentInteger(u"OBJECTOPT") == 1;
}

void TSClass_TolvanO_AnalyseExecute::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  SetGUID(Ext_Str::NewGUIDString());
}

void AddTolvanExecuteClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_TolvanO_Analyse_ExeResult::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_Analyse_ExeResults::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_AnalyseExecute::StaticClassInfo());
  });
}

}  // namespace stavix
