/*
 * Keeps an object query's configuration in numbered slots: requirement lines, the settings of a
 * system-execute query and the object-manager options. InitProperties creates the slots, and the
 * accessors here and in the header read them by the same numbers, so a number has to change in
 * both places together. The two settings objects are children of the configuration, which offers
 * them as tree nodes when it sits below a query. AddQueryConfigClasses registers the classes.
 */
#include "queries/TS_SQConfig.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Compare.h"
#include "core/TS_IDList.h"
#include "core/TS_Property.h"
#include "core/TS_StringList.h"
#include "model/TS_SQQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQConfigSysExecute, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQConfigSOM, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQConfig, TS_Stavix)

// ---------------------------------------------------------------- system-execute settings

void TSClass_SQConfigSysExecute::InitProperties() {
  inherited::InitProperties();
  // The default is written only when InitProperty returns true; when it returns false, the parent
  // type already stored stays as it is.
  if (InitProperty<TS_PropertyByte>(1)) SetParentNodeType(TSQ_QueryParentNodeType::sqqn_Database);
  InitStavixClass<TSClass_StringList>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyInt32>(4);
}

String TSClass_SQConfigSysExecute::GetUserClassName() const { return GetMessage(3488); }

TSClass_StringList* TSClass_SQConfigSysExecute::NodeConditions() const { return GetChild<TSClass_StringList>(2); }

// ---------------------------------------------------------------- object-manager options

void TSClass_SQConfigSOM::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetAllowOpenChildNodes(true);
  if (InitProperty<TS_PropertyByte>(2)) SetDetailsForChildsNodes(true);
  InitStavixClass<TSClass_IDList>(3);
  InitStavixClass<TSClass_IDList>(4);
}

String TSClass_SQConfigSOM::GetUserClassName() const { return GetMessage(5814); }

TSClass_IDList* TSClass_SQConfigSOM::MethodListQuery() const { return GetChild<TSClass_IDList>(3); }

TSClass_IDList* TSClass_SQConfigSOM::MethodListResultObjects() const { return GetChild<TSClass_IDList>(4); }

namespace {

// A missing or empty list hides nothing; a filled one names the methods that stay visible. With
// IDs 10 and 20 in the list, method 10 gives false and method 30 gives true. Removing the last ID
// therefore shows every method again.
bool SQConfig_MethodHidden(const TSClass_IDList* list, uint32_t methodVUID) {
  return list && list->Count() > 0 && !list->HasID(methodVUID);
}

}  // namespace

bool TSClass_SQConfigSOM::IsHiddenQueryMethod(uint32_t methodVUID) const {
  return SQConfig_MethodHidden(MethodListQuery(), methodVUID);
}

bool TSClass_SQConfigSOM::IsHiddenResultObjectsMethod(uint32_t methodVUID) const {
  return SQConfig_MethodHidden(MethodListResultObjects(), methodVUID);
}

// ---------------------------------------------------------------- configuration

void TSClass_SQConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_StringList>(1);
  InitStavixClass<TSClass_SQConfigSysExecute>(2);
  InitStavixClass<TSClass_SQConfigSOM>(3);
}

String TSClass_SQConfig::GetUserClassName() const { return GetMessage(3477); }

TSClass_StringList* TSClass_SQConfig::QueryConditions() const { return GetChild<TSClass_StringList>(1); }

bool TSClass_SQConfig::GetDisplayCompareFrame() const {
  const TSClass_StringList* conditions = QueryConditions();
  // Both the list and its comparison data may be null, and either case ends in false.
  const TS_StavixCompare* compare = conditions ? conditions->Compare_CompareInfo() : nullptr;
  return compare && compare->FCompareState == TClassCompareState::ccmpst_SameClassPropsDifferent;
}

void AddQueryConfigClasses() {
  static std::once_flag once;
  // Callers on several threads may arrive together: one runs the registration, and the others wait
  // until it is done.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_SQConfigSysExecute::StaticClassInfo());
    AddImplementedClass(TSClass_SQConfigSOM::StaticClassInfo());
    AddImplementedClass(TSClass_SQConfig::StaticClassInfo());
  });
}

void TSClass_SQConfig::TreeViewUI_CreateChildNodes() {
  auto* query = dynamic_cast<TSClass_SQQueryHeader*>(ParentStavix);
  // Under any other parent the inherited node creation applies, and the connection check below is
  // not reached.
  if (!query) {
    inherited::TreeViewUI_CreateChildNodes();
    return;
  }
  if (!TreeViewUI_HasConnection()) return;
  if (query->GetQueryType() == TSQ_QueryType::sqsqt_SysExecute) TreeViewUI_AddChildClass(ConfigSysExecute());
  TreeViewUI_AddChildClass(ConfigSOM());
}

}  // namespace stavix
