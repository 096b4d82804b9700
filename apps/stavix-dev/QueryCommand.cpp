// stavix-dev ROOT query
// Runs the demo query "All boreholes" of the configuration's query folder
// over the demo project DEMO01 and prints the INVID of each location it
// finds, one a line, as the location register holds it.
#include <cstdio>
#include <filesystem>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/RequestScope.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_SystemStructures.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQuery.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

int RunQueryCommand(const std::string& root, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: stavix-dev ROOT query\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("query", root)) return 1;
  AddQueryObjectQueryClasses();
  const std::string file = session.DemoQueryFile("query");
  if (file.empty()) return 1;
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->LoadStavixClassFromFile(file);
  TSClass_DatabaseProject* project = session.DemoProject();
  // Run inside a request, the request's cancel flag stops it; the tool
  // itself runs outside any request and has none.
  query->ExecuteQuery(project->NeedDatabase(), project, 0, TRequestScope::CurrentCancelFlag());
  for (int i = 0; i < query->ObjectCount(); ++i) {
    const TPJO_LOCRegInfo* info = query->QueryResult()->ReadLOCREGInfo(
        *query->ObjectAt(i), TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlLOC}, TUnitType::tuc_original);
    std::printf("%s\n", ToUtf8(info ? info->InvID() : query->ObjectAt(i)->INVID()).c_str());
  }
  return 0;
}

}  // namespace stavix
