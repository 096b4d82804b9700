// stavix-dev ROOT exchange OUTDIR
// Demo borehole 1 travels between databases in its exchange form: it is read
// through an object path as class XML (written to OUTDIR as
// DEMO010001BOH000.xml) and inserted through an object path into a new
// project EXCH01 that the command creates in a copy of the demo database
// (OUTDIR/DEMO.db, configured as "DemoCopy" in OUTDIR/STAVIX.INI, a copy of
// the root's configuration). The demo itself is left as it was.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/TS_ObjectPath.h"
#include "core/Variant.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_DatabaseObject.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kCopyDatabase = u"DemoCopy";
constexpr const char16_t* kNewProject = u"EXCH01";
constexpr const char16_t* kDemoBorehole = u"DEMO010001BOH000";

// The path of the object path interface from the root to the item.
StavixPtr<TSClass_StavixObjectPath> DemoPath(const String& database, const String& project, const String& object) {
  auto path = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  path->AddPathItem(kApplicationRootStepName);
  path->AddPathItem(u"Databases");
  path->AddPathItem(u"Database", database, false);
  path->AddPathItem(u"DatabaseProjects");
  path->AddPathItem(u"DatabaseProject", project, false);
  path->AddPathItem(u"DatabaseObject", object, false);
  return path;
}

void RaiseOnStateMessage(const TSClass_StavixObjectPath& path) {
  String message;
  if (path.HasStateMessage(message)) throw EStavixError::CreateStr(message);
}

}  // namespace

int RunExchangeCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT exchange OUTDIR\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("exchange", root)) return 1;
  const fs::path rootFolder = fs::absolute(root).lexically_normal();
  const fs::path out = fs::absolute(args[0]).lexically_normal();
  int result = 0;
  try {
    fs::create_directories(out);
    const fs::path demo = rootFolder / "DEMO.db";
    if (!fs::is_regular_file(demo)) throw EStavixError::CreateStr(u"The root holds no DEMO.db.");
    fs::copy_file(demo, out / "DEMO.db", fs::copy_options::overwrite_existing);
    fs::copy_file(rootFolder / "STAVIX.INI", out / "STAVIX.INI", fs::copy_options::overwrite_existing);
    {
      TMemIniFile ini(FromUtf8((out / "STAVIX.INI").string()));
      int n = 1;
      while (!ini.ReadString(u"SystemDataBases", u"DB" + IntToStr(n), String()).empty()) ++n;
      ini.WriteString(u"SystemDataBases", u"DB" + IntToStr(n), kCopyDatabase);
      ini.WriteString(kCopyDatabase, u"FireDACConnection",
                      u"DriverID=SQLite;Database=" + FromUtf8((out / "DEMO.db").string()));
      ini.UpdateFile();
    }
    static String copyIni;
    copyIni = FromUtf8((out / "STAVIX.INI").string());
    PJO_OpenServices().MainConfigFileName = [] { return copyIni; };

    AddMeasurementDescriptionClasses();
    AddMesdataDataTypeClasses();
    AddMesdataClasses();
    RegisterDatabaseMeasurementServices();
    RegisterDatabaseObjectServices();
    TSClass_Databases* registry = CreateStavixApplication()->GetDatabases();
    registry->InitConfigDataBases();
    // the copy is configured in the copied configuration only
    registry->AddDatabase(TSDO_DataBaseType::FDC_DataBase, kCopyDatabase, false, String());

    // the borehole as class XML
    auto readPath = DemoPath(u"Demo", u"DEMO01", kDemoBorehole);
    TS_Stavix* read = API_ReadObject(*readPath);
    RaiseOnStateMessage(*readPath);
    auto* exchange = dynamic_cast<TSClass_DatabaseObject*>(read);
    if (!exchange) throw EStavixError::CreateStr(u"The object path found no exchange object.");
    const String xml = exchange->SaveToClassXMLString();
    {
      std::ofstream file(out / (ToUtf8(kDemoBorehole) + ".xml"), std::ios::binary);
      file << ToUtf8(xml);
    }
    std::printf("read %s (%s):", ToUtf8(kDemoBorehole).c_str(), ToUtf8(exchange->ObjectDescriptor()).c_str());
    for (int i = 0; i < exchange->DataTables()->Count(); ++i) {
      TSClass_Table* t = exchange->DataTables()->Table(i);
      int attached = 0;
      for (int r = 0; r < t->RecordCount(); ++r) attached += t->GetRecord(r)->RecordClassData() ? 1 : 0;
      std::printf(" %s=%d", ToUtf8(t->Descriptor()).c_str(), t->RecordCount());
      if (attached) std::printf("(+%d)", attached);
    }
    std::printf("\n");

    // the new project in the copy
    TSClass_Database* copy = registry->DataBaseItemNeed(kCopyDatabase);
    auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params->SetPrjID(kNewProject);
    params->SetPrjName(u"Exchange of DEMO01");
    params->SetPrjDatabaseName(kCopyDatabase);
    copy->PROJECT_Create(*params);
    std::printf("created project %s in %s\n", ToUtf8(kNewProject).c_str(), ToUtf8(kCopyDatabase).c_str());

    // the borehole inserted into it
    auto insertPath = DemoPath(kCopyDatabase, kNewProject, String());
    API_InsertObject(*insertPath, Variant(xml));
    RaiseOnStateMessage(*insertPath);
    const String newINVID = insertPath->Step(insertPath->StepCount() - 1)->StavixObjectIdentifier();
    std::printf("inserted %s\n", ToUtf8(newINVID).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev exchange: %s\n", ToUtf8(GetErrorTextOneLine(e)).c_str());
    result = 1;
  }
  PJO_OpenServices().MainConfigFileName = nullptr;
  return result;
}

}  // namespace stavix
