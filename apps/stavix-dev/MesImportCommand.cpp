// stavix-dev ROOT mesimport DBFILE PARAMS
// Runs the measurement import of the parameter text PARAMS with ROOT's
// database "Demo" opened over DBFILE (a copy of the demo database): the
// text names the database, the data type, the CSV file and the links. Prints
// the import protocol, the number of register rows before and after and the
// database's integrity check. The import is a tool of the operator; no
// request of the service reaches it.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/StavixTypes.h"
#include "measurements/MesImportClasses.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataInvidList.h"
#include "measurements/TS_SMesImport.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kDemoDatabase = u"Demo";
constexpr uintmax_t kMaxParamsBytes = 1 << 20;

// A configuration beside the root's whose database "Demo" is the file; removed again.
class TImportConfig {
 public:
  TImportConfig(const fs::path& rootFolder, const fs::path& database) {
    folder_ = fs::temp_directory_path() / ("stavix-mesimport-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    fs::copy_file(rootFolder / "STAVIX.INI", folder_ / "STAVIX.INI", fs::copy_options::overwrite_existing);
    TMemIniFile ini(FromUtf8((folder_ / "STAVIX.INI").string()));
    ini.WriteString(kDemoDatabase, u"FireDACConnection", u"DriverID=SQLite;Database=" + FromUtf8(database.string()));
    ini.UpdateFile();
  }
  ~TImportConfig() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  String IniFile() const { return FromUtf8((folder_ / "STAVIX.INI").string()); }

 private:
  fs::path folder_;
};

// The rows of the register of measurements.
int RegisterRows(TPJO_Database& db) {
  return db.GetRecordCount(db.SDO_GetPrefixTabName(u"MES_MESREG"), u"SMPID", TSDO_SQLCondition(),
                           TSDO_Distinct::tsdod_All);
}

// The answer of PRAGMA integrity_check on the file ("ok" when sound).
std::string IntegrityCheck(const fs::path& file) {
  sqlite3* handle = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(file.string().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    answer.clear();
    if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) {
        if (!answer.empty()) answer += "; ";
        answer += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
    sqlite3_finalize(st);
  }
  sqlite3_close(handle);
  return answer;
}

}  // namespace

int RunMesImportCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: stavix-dev ROOT mesimport DBFILE PARAMS\n");
    return 2;
  }
  const fs::path database = fs::absolute(args[0]).lexically_normal();
  const fs::path paramsFile = fs::absolute(args[1]).lexically_normal();
  std::error_code ec;
  if (!fs::is_regular_file(database, ec)) {
    std::fprintf(stderr, "stavix-dev mesimport: %s is no file\n", database.string().c_str());
    return 1;
  }
  if (!fs::is_regular_file(paramsFile, ec) || fs::file_size(paramsFile, ec) > kMaxParamsBytes) {
    std::fprintf(stderr, "stavix-dev mesimport: %s is no parameter text\n", paramsFile.string().c_str());
    return 1;
  }
  std::ifstream in(paramsFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  TDevDemoSession session;
  if (!session.Open("mesimport", root)) return 1;
  AddMeasurementDescriptionClasses();
  AddMesdataDataTypeClasses();
  AddMesdataClasses();
  AddMesImportClasses();
  RegisterDatabaseMeasurementServices();
  int result = 0;
  try {
    const TImportConfig config(fs::absolute(root).lexically_normal(), database);
    static String iniFile;
    iniFile = config.IniFile();
    PJO_OpenServices().MainConfigFileName = [] { return iniFile; };
    CreateStavixApplication()->GetDatabases()->InitConfigDataBases();

    auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
    TPJO_Database* db = nullptr;
    std::vector<String> errors;
    import->InitializeFromParams(db, FromUtf8(bytes), errors);
    if (!errors.empty()) {
      for (const String& line : errors) std::fprintf(stderr, "stavix-dev mesimport: %s\n", ToUtf8(line).c_str());
      result = 1;
    } else {
      const int before = RegisterRows(*db);
      auto source = TS_Stavix::CreateRoot<TSClass_Table>();
      MesImportReadSourceTable(*import, *source);
      import->BuildImportData(*db, source.get(), nullptr);
      const bool done = import->ExecuteImportData(*source, nullptr);
      for (const String& line : import->ImportProtocol) std::printf("%s\n", ToUtf8(line).c_str());
      std::printf("STAVIX_MES_MESREG: %d -> %d\n", before, RegisterRows(*db));
      if (!done) result = 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev mesimport: %s\n", e.what());
    result = 1;
  }
  FreeStavixApplication();
  PJO_OpenServices().MainConfigFileName = nullptr;
  std::printf("integrity_check: %s\n", IntegrityCheck(database).c_str());
  return result;
}

}  // namespace stavix
