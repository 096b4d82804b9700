// stavix-dev ROOT webmap OUTDIR SERVICE WEBSITE
// Produces the web map of the demo map document "Site map" (the document
// archive of the database "Demo") with its web-map template (the archive's
// document of type SMT of that name, the file maps/DemoWebMap.smt of ROOT)
// into OUTDIR: the page, the script and the GeoJSON of the map's query
// layer, whose URLs name SERVICE (the service's base URL) and WEBSITE, as
// the service's GetMap request makes them. Prints the full name of every
// file written, page first.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoGISMap.h"
#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "maps/TS_Maps.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"

namespace stavix {

int RunWebMapCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: stavix-dev ROOT webmap OUTDIR SERVICE WEBSITE\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("webmap", root)) return 1;
  EnsureMessageTablesLoaded();
  AddQueryObjectQueryClasses();
  AddMapClasses();
  try {
    // as the service's GetMap request does: the map document and its
    // web-map template are found in the archive by the map's name
    TPJO_Database& db = session.DemoProject()->NeedDatabase();
    std::filesystem::create_directories(args[0]);
    String result;
    db.DOCUMENTS_ProducePortalMap(kDemoMapDocumentName, FromUtf8(std::filesystem::absolute(args[0]).string()),
                                  result, FromUtf8(args[2]), FromUtf8(args[1]));
    std::vector<String> files;
    Ext_Str::SplitLines(result, &files);
    for (const String& f : files) std::printf("%s\n", ToUtf8(f).c_str());
    return files.empty() ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev webmap: %s\n", ToUtf8(GetErrorText(e, true)).c_str());
    return 1;
  }
}

}  // namespace stavix
