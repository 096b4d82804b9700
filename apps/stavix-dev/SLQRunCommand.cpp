// stavix-dev ROOT slqrun DBFILE
// Runs the classification of the demo layer query QUERYDEF/DEMOGROUND.SLQ,
// loaded through the layer-query manager, over the boreholes the demo
// query "All boreholes" finds in DEMO01 of DBFILE (a copy of the demo
// database), writes the run into its layer-query tables and prints the new
// run id (SLQ_ID). Each call adds one run.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/RequestScope.h"
#include "core/StavixIOUtils.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_UGLConfig.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SVQ_LayerQueries.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

namespace fs = std::filesystem;

// Serves as the DBn value, as the section with the connection and as the name given to the
// registry and the project parameters, so these uses have to stay the same.
constexpr const char16_t* kRunDatabase = u"SLQRun";
constexpr const char16_t* kLayerQueryFile = u"DEMOGROUND.SLQ";

// A configuration beside the root's that also names the copy; removed again.
class TRunConfig {
 public:
  // The process id in the folder name keeps runs at the same time apart, and a file left under the
  // same id is overwritten. The root's own STAVIX.INI is only read.
  TRunConfig(const fs::path& rootFolder, const fs::path& database) {
    folder_ = fs::temp_directory_path() / ("stavix-slqrun-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    fs::copy_file(rootFolder / "STAVIX.INI", folder_ / "STAVIX.INI", fs::copy_options::overwrite_existing);
    TMemIniFile ini(FromUtf8((folder_ / "STAVIX.INI").string()));
    // Takes the first number whose entry is absent or empty: with DB1 and DB2 in use the copy
    // becomes DB3, with DB1 and DB3 it becomes DB2.
    int n = 1;
    while (!ini.ReadString(u"SystemDataBases", u"DB" + IntToStr(n), String()).empty()) ++n;
    ini.WriteString(u"SystemDataBases", u"DB" + IntToStr(n), kRunDatabase);
    ini.WriteString(kRunDatabase, u"FireDACConnection", u"DriverID=SQLite;Database=" + FromUtf8(database.string()));
    ini.UpdateFile();
  }
  ~TRunConfig() {
    // The overload with an error code does not report a failed removal by throwing, which matters
    // because this destructor also runs while an exception leaves the try block.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  String IniFile() const { return FromUtf8((folder_ / "STAVIX.INI").string()); }

 private:
  fs::path folder_;
};

}  // namespace

// Returns 2 for wrong usage, 1 for a failed run and 0 otherwise, also when some locations stay
// unclassified.
int RunSLQRunCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT slqrun DBFILE\n");
    return 2;
  }
  const fs::path database = fs::absolute(args[0]).lexically_normal();
  if (!fs::is_regular_file(database)) {
    std::fprintf(stderr, "stavix-dev slqrun: %s is no file\n", database.string().c_str());
    return 1;
  }
  TDevDemoSession session;
  if (!session.Open("slqrun", root)) return 1;
  AddQueryObjectQueryClasses();
  AddLayerQueryClasses();
  const std::string queryFile = session.DemoQueryFile("slqrun");
  if (queryFile.empty()) return 1;
  int result = 0;
  try {
    // Lives until the end of the try block, so the temporary folder is there for the whole run and
    // is already removed when the catch block prints.
    const TRunConfig config(fs::absolute(root).lexically_normal(), database);
    // Static because the lambda below captures nothing and may be called after this block has
    // ended. The value is assigned apart from the declaration, since a static's initializer would
    // run only on the first call.
    static String iniFile;
    iniFile = config.IniFile();
    PJO_OpenServices().MainConfigFileName = [] { return iniFile; };

    TSClass_Databases* registry = CreateStavixApplication()->GetDatabases();
    registry->InitConfigDataBases();
    registry->AddDatabase(TSDO_DataBaseType::FDC_DataBase, kRunDatabase, false, String());
    auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params->SetPrjID(u"DEMO01");
    params->SetPrjDatabaseName(kRunDatabase);
    // A null project is turned into an exception, so it ends in the same message, clean-up and
    // status 1 as other failures.
    TSClass_DatabaseProject* project = registry->ProjectNeeded(*params);
    if (!project) throw EStavixError::CreateStr(u"The project DEMO01 of the copy could not be opened.");
    TPJO_Database& db = project->NeedDatabase();
    // the ground-description configurations of the database's object types
    TUGLConfigs* configs = UGLConfigs() ? UGLConfigs() : CreateUGLConfigs();
    TSClass_TableStructures& structures = *db.DatabaseOTD()->TableStructures();
    for (int i = 0; i < structures.Count(); ++i) {
      // Null entries and entries of another class both give a null s and are passed over.
      auto* s = structures.ObjectAt(i) ? structures.ObjectAt(i)->As<TSClass_TableStructure>() : nullptr;
      if (s && s->Description()->IsObjectGroundDescription())
        configs->CheckLoadUGL(session.Syslib(), s->Description()->Tab_Desc());
    }

    auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    query->LoadStavixClassFromFile(queryFile);
    // Has to run before DoSLQ, which is called on this same query and classifies the locations
    // found here. Both work on db, the copy, and not on the root's own "Demo".
    query->ExecuteQuery(db, project, 0, TRequestScope::CurrentCancelFlag());

    const String queryFolder = StavixConfig()->GetConfigSystem()->QueryDefFolder();
    TSVQ_LayerQueries manager(queryFolder, session.Syslib());
    // The delimiter is added only when it is absent, so a folder "/q" and a folder "/q/" both give
    // "/q/DEMOGROUND.SLQ".
    const TSVQ_LayerQueries::QueryPtr layerQuery =
        manager.LoadLayerQuery(IncludeTrailingPathDelimiter(queryFolder) + kLayerQueryFile);

    TPJO_PrjDefs definitions;
    // Handed to DoSLQ, which puts the new run's id into it; it is printed only when the call
    // returns without an exception.
    uint16_t slqID = 0;
    const int remarks = query->DoSLQ(db, kPrjDefDatabaseID, definitions, *layerQuery, TSVQ_Operation::slqo_class, 1,
                                     nullptr, String(), 0, slqID, TRequestScope::CurrentCancelFlag());
    std::printf("%u\n", unsigned(slqID));
    // Goes to stderr so that stdout carries nothing but the run id for a calling script.
    if (remarks > 0) std::fprintf(stderr, "stavix-dev slqrun: %d locations not classified\n", remarks);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev slqrun: %s\n", e.what());
    result = 1;
  }
  // Reached after success and after failure alike. The file the hook names is gone by now, so the
  // hook must not outlive the run.
  PJO_OpenServices().MainConfigFileName = nullptr;
  FreeUGLConfigs();
  return result;
}

}  // namespace stavix
