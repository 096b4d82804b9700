// stavix-dev ROOT fetch URL FILE
// stavix-dev ROOT mappage
// The HTTP client (through the proxy of the user's settings) writing what it
// fetched to a file; and the map page of the demo query "All boreholes"
// over DEMO01 as the service would answer it.
#include <cstdio>
#include <filesystem>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/RequestScope.h"
#include "maps/TS_EGISConverter.h"
#include "queries/SQGoogleMapPage.h"
#include "queries/SQResultMap.h"
#include "queries/TS_SQQuery.h"
#include "service/ServiceClasses.h"
#include "service/Stavix_HTTP.h"
#include "service/GoogleHelper.h"
#include "service/TS_GoogleConfiguration.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

int RunFetchCommand(const std::string& root, const std::vector<std::string>& args) {
  (void)root;
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: stavix-dev ROOT fetch URL FILE\n");
    return 2;
  }
  InitServiceClasses();  // the messages of the client's errors
  TStavixHTTP http;
  const bool complete = http.GetFile(2492, FromUtf8(args[0]), FromUtf8(args[1]));
  std::error_code ec;
  const auto size = std::filesystem::file_size(args[1], ec);
  std::printf("%s: %llu bytes%s\n", args[1].c_str(), static_cast<unsigned long long>(ec ? 0 : size),
              complete ? "" : " (aborted)");
  return complete ? 0 : 1;
}

int RunMapPageCommand(const std::string& root, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: stavix-dev ROOT mappage\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("mappage", root)) return 1;
  AddQueryObjectQueryClasses();
  const std::string file = session.DemoQueryFile("mappage");
  if (file.empty()) return 1;
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->LoadStavixClassFromFile(file);
  TSClass_DatabaseProject* project = session.DemoProject();
  query->ExecuteQuery(project->NeedDatabase(), project, 0, TRequestScope::CurrentCancelFlag());

  CreateGoogleHelper(StavixConfig()->GetConfigSystem()->GoogleConfFile());
  GoogleHelperHooks().Coord2GeoCS = [](int32_t epsg, double x, double y, double& outX, double& outY) {
    // the web map places its markers by WGS 84 longitude and latitude
    return CoordToWGS84ByEPSG(epsg, x, y, outX, outY);
  };
  SQ_SetMapPageBuilder(SQ_CreateGoogleMapPageBuilder());
  struct Undo {
    ~Undo() {
      SQ_SetMapPageBuilder(nullptr);
      GoogleHelperHooks().Coord2GeoCS = nullptr;
      FreeGoogleHelper();
    }
  } undo;
  bool showMessageOnly = false;
  std::vector<String> tempFiles;
  TSClass_SQResult& result = *query->QueryResult();
  const String html = SQ_GetResultMapHtml(result, query->GetUserClassName(), SQ_ResultLocationReader(result),
                                          showMessageOnly, tempFiles);
  for (const String& temp : tempFiles) {
    std::error_code ec;
    if (!temp.empty()) std::filesystem::remove(ToUtf8(temp), ec);
  }
  std::fputs(ToUtf8(html).c_str(), stdout);
  return showMessageOnly ? 1 : 0;
}

}  // namespace stavix
