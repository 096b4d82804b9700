// stavix-dev ROOT publish DBFILE OUTDIR
// The publication methods of DEMO01's "All objects" query node with ROOT's
// database "Demo" opened over DBFILE (a copy of the demo database): prints
// the method list (one name a line), then runs the AGS export (AGS 4, one
// file, the ground descriptions of BHGROUND) into OUTDIR/DEMO01.ags, the
// shape export of the query's points into OUTDIR/boreholes.shp (through the
// automation parameter FileName) and the demo publication "Demo", and
// prints what each wrote. The methods are tools of the operator; no request
// of the service reaches them.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "DemoTree.h"
#include "DevCommands.h"
#include "StartupSteps.h"
#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/StavixTypes.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "exchange/PUB_ExportAGS.h"
#include "exchange/PUB_PublicationMethod.h"
#include "exchange/PUB_Publications.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOMDB_Databases.h"
#include "objecttree/TSOMDB_ObjectNodes.h"
#include "objecttree/TSOMSY_System.h"
#include "projectstore/PJO_Database.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixService.h"

namespace stavix {

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kShapeMethodClassId = 1243;

// A configuration beside the root's whose database "Demo" is the file; removed again.
class TPublishConfig {
 public:
  TPublishConfig(const fs::path& rootFolder, const fs::path& database) {
    folder_ = fs::temp_directory_path() / ("stavix-publish-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    fs::copy_file(rootFolder / "STAVIX.INI", folder_ / "STAVIX.INI", fs::copy_options::overwrite_existing);
    TMemIniFile ini(FromUtf8((folder_ / "STAVIX.INI").string()));
    ini.WriteString(u"Demo", u"FireDACConnection", u"DriverID=SQLite;Database=" + FromUtf8(database.string()));
    ini.UpdateFile();
  }
  ~TPublishConfig() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  String IniFile() const { return FromUtf8((folder_ / "STAVIX.INI").string()); }

 private:
  fs::path folder_;
};

// The rows of the table in the SQLite file; -1 when it has no such table.
int TableRows(const fs::path& file, const std::string& table) {
  sqlite3* handle = nullptr;
  int rows = -1;
  if (sqlite3_open_v2(file.string().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // the name is the command's own constant, never outside text
    const std::string sql = "SELECT COUNT(*) FROM \"" + table + "\"";
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      rows = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(handle);
  return rows;
}


}  // namespace

int RunPublishCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: stavix-dev ROOT publish DBFILE OUTDIR\n");
    return 2;
  }
  const fs::path rootFolder = fs::absolute(root).lexically_normal();
  const fs::path database = fs::absolute(args[0]).lexically_normal();
  const fs::path out = fs::absolute(args[1]).lexically_normal();
  std::error_code ec;
  if (!fs::is_regular_file(rootFolder / "STAVIX.INI", ec)) {
    std::fprintf(stderr, "stavix-dev publish: %s holds no STAVIX.INI\n", rootFolder.string().c_str());
    return 1;
  }
  if (!fs::is_regular_file(database, ec)) {
    std::fprintf(stderr, "stavix-dev publish: %s is no file\n", database.string().c_str());
    return 1;
  }
  int rc = 0;
  RegisterServiceProgramClasses();
  try {
    fs::create_directories(out);
    CreateStavixService(FromUtf8(rootFolder.string() + "/"))->Start_StavixCore();
    const TPublishConfig config(rootFolder, database);
    static String iniFile;
    iniFile = config.IniFile();
    PJO_OpenServices().MainConfigFileName = [] { return iniFile; };
    {
      TDevDemoTree demoTree;
      TSOM_Elementar* all = demoTree.AllObjects();
      TPJO_Database* db = all->GetSDODatabase();

      auto methods = TS_Stavix::CreateRoot<TSClass_PublicationMethods>();
      methods->SetupMethods(db, all);
      for (int i = 0; i < methods->MethodCount(); ++i)
        std::printf("%s\n", ToUtf8(methods->Method(i)->SOMName()).c_str());

      // AGS 4, one file, the layers of the ground descriptions
      if (auto* ags = methods->FindMethod<TSClass_PublicationMethodExportAGS>()) {
        ags->UseVersion4 = true;
        ags->UseSingleFiles = false;
        ags->DescriptionItemIndex = 0;
        ags->DescriptionTypeDesc = u"BHGROUND";
        ags->UsedConfigFile = StavixConfig()->GetConfigSystem()->ConfigFolder() + kAGSExportDefinitionFile;
        ags->ExportFileName = FromUtf8((out / "DEMO01.ags").string());
        if (!ags->GetExecuteEnabled()) throw std::runtime_error("the AGS export cannot run (no export definition)");
        ags->Run();
        // a warning of the export is the export's own dialog, shown once
        for (const String& file : ags->WrittenFiles) std::printf("AGS: %s\n", ToUtf8(file).c_str());
      } else {
        std::printf("AGS: not offered\n");
      }

      // the query's points as a shape file, named by the automation parameter
      const TS_ClassInfo* shapeClass = GetStavixClass(kShapeMethodClassId);
      TSClass_PublicationMethod* shape = shapeClass ? methods->FindMethod(*shapeClass) : nullptr;
      if (shape && shapeClass->InheritsFrom(TSClass_PublicationMethod::StaticClassInfo())) {
        const fs::path shapeFile = out / "boreholes.shp";
        methods->COMParams = u"FileName=" + FromUtf8(shapeFile.string());
        shape->Run();
        methods->COMParams.clear();
        std::printf("shape: %s%s\n", shapeFile.string().c_str(), fs::exists(shapeFile, ec) ? "" : " (not written)");
      } else {
        std::printf("shape: not part of this program\n");
      }

      // the demo publication
      TSClass_PublicationMethod* demo = methods->FindMethodByName(u"Demo");
      if (!demo) throw std::runtime_error("the publication Demo is not offered");
      demo->Run();
      std::printf("Demo: PUBLISHED_DEMO01 %d rows\n", TableRows(database, "PUBLISHED_DEMO01"));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev publish: %s\n", ToUtf8(GetErrorTextOneLine(e)).c_str());
    rc = 1;
  }
  PJO_OpenServices().MainConfigFileName = nullptr;
  FreeStavixService();
  ClearStartupSteps();
  return rc;
}

}  // namespace stavix
