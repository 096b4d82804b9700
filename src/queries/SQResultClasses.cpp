// Registration of the query-table, SQL-step, table-relation and result
// classes, and the project store's group hooks that work on a stored
// group's result.
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "objects/TS_UGLGroundDescription.h"
#include "queries/TS_SVQ_ResultLayers.h"
#include "queries/TS_SQLExecute.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQQueryDef.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_TableRelation.h"

namespace stavix {

void AddQueryTableAndResultClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddObjectManagerClasses();
    AddImplementedClass(TSClass_SQTable::StaticClassInfo());
    AddImplementedClass(TSClass_SQTables::StaticClassInfo());
    AddImplementedClass(TSClass_SQLCommand::StaticClassInfo());
    AddImplementedClass(TSClass_SQLCommands::StaticClassInfo());
    AddImplementedClass(TSClass_SQLExecute::StaticClassInfo());
    AddImplementedClass(TSClass_SQQueryDef::StaticClassInfo());
    AddImplementedClass(TSClass_SQQueryDefs::StaticClassInfo());
    AddImplementedClass(TSClass_TableRelation::StaticClassInfo());
    AddImplementedClass(TSClass_TableRelations::StaticClassInfo());
    AddImplementedClass(TSClass_SQResultObject::StaticClassInfo());
    AddImplementedClass(TSClass_SQResultObjects::StaticClassInfo());
    AddImplementedClass(TSClass_SQResult::StaticClassInfo());
    AddImplementedClass(TSClass_SQQuery::StaticClassInfo());
    EnsureMessageTablesLoaded();
  });
}

void RegisterQueryResultServices() {
  AddQueryTableAndResultClasses();
  auto& hooks = TPJO_Database::PRJDEF_QueryServices();
  // A group keeps its content in its stored result (child 7).
  hooks.ChangeGroupProjectParams = [](TSClass_SQQueryHeader& group, const TSClass_ProjectParams& params) {
    if (auto* result = group.GetChild<TSClass_SQResult>(7)) result->ChangeGroupProjectParams(params);
  };
  hooks.DeleteResultObj = [](TSClass_SQQueryHeader& group, const String& projectID, int32_t locationID) {
    auto* result = group.GetChild<TSClass_SQResult>(7);
    return result && result->DeleteResultObj(projectID, locationID);
  };
  // Layer records made from a ground description are tagged with the
  // description of their layer (every record tag is a persistent object).
  SVQ_ResultServices().SetGroundDescriptionResult = [](void* tag, const String& id, const String& name,
                                                       const String& result) {
    auto* description = dynamic_cast<TSClass_UGL_Description*>(static_cast<TS_Stavix*>(tag));
    if (!description) return false;
    description->AGSRuntime1 = id;
    description->AGSRuntime2 = name;
    description->AGSRuntime3 = result;
    return true;
  };
}

}  // namespace stavix
