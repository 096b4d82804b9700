// Adds a second project database to a generated demo root for the HTTP
// benchmark: a copy of the demo project database configured as NAME, and a
// web site NAME that serves the demo's borehole log from it.
// Usage: demo_second_site ROOT NAME
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "boreholelogs/TS_DrawLog.h"
#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "layouts/TS_Graphic.h"
#include "model/ModelClasses.h"
#include "service/ServiceClasses.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/TS_StavixService.h"

int main(int argc, char** argv) {
  using namespace stavix;
  namespace fs = std::filesystem;
  // Wrong usage ends with 2, a failure during the work with 1.
  if (argc != 3) {
    std::fprintf(stderr, "usage: demo_second_site ROOT NAME\n");
    return 2;
  }
  try {
    // The slash is appended because every path below is made by joining strings to the root.
    const std::string root = fs::absolute(argv[1]).lexically_normal().string() + "/";
    const std::string name = argv[2];
    const String uroot = FromUtf8(root), uname = FromUtf8(name);
    // Overwriting allows a repeated run. A missing DEMO.db throws and ends in the last handler.
    fs::copy_file(root + "DEMO.db", root + name + ".db", fs::copy_options::overwrite_existing);
    {
      // For NAME SITE2 the key DB2 gets SITE2, and section SITE2 gets the connection to SITE2.db.
      // UpdateFile runs before the configuration is created from the same root.
      TMemIniFile ini(uroot + u"STAVIX.INI");
      ini.WriteString(u"SystemDataBases", u"DB2", uname);
      ini.WriteString(uname, u"FireDACConnection", u"DriverID=SQLite;Database=" + uroot + uname + u".db");
      ini.UpdateFile();
    }
    AddModelClasses();
    InitServiceClasses();
    CreateStavixConfig(uroot);
    AddLayoutClasses();
    AddBoreholeLogClasses();
    auto service = TS_Stavix::CreateRoot<TSClass_StavixService>();
    service->ProgramFolder = uroot;
    // The present configuration is loaded before the site is added, so that SaveAllConfig writes
    // the old entries together with the new one.
    service->LoadAllConfig();
    TSClass_HTTP_ServerConfig* config = service->GetHTTP_Server()->GetServerConfig();
    // The cast fits because the class information passed in is that of the same class.
    auto* site = static_cast<TSClass_StavixConfigWebSite*>(
        config->ConfigWebSites()->AddClassToCollection(TSClass_StavixConfigWebSite::StaticClassInfo()));
    site->SetName(uname);
    site->SetWebSiteRoot(uroot + u"web/");
    site->SetDBAlias(uname);
    site->SetPVPathString(6, uroot + u"tmp/");
    site->GetLayouts()->AddLayout(u"Log", uroot + u"web/Log.slo");
    service->SaveAllConfig();
    return 0;
  } catch (const EStavixError& e) {
    // This handler comes before the general one so that the additional lines of Errors() are
    // printed too.
    std::fprintf(stderr, "demo_second_site: %s\n", ToUtf8(e.Message()).c_str());
    for (const String& line : e.Errors()) std::fprintf(stderr, "demo_second_site: %s\n", ToUtf8(line).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo_second_site: %s\n", e.what());
    return 1;
  }
}
