// stavix-dev ROOT exchange OUTDIR
// Demo borehole 1 travels between databases in its exchange form: it is read
// through an object path as class XML (written to OUTDIR as
// DEMO010001BOH000.xml) and inserted through an object path into a new
// project EXCH01 that the command creates in a copy of the demo database
// (OUTDIR/DEMO.db, configured as "DemoCopy" in OUTDIR/STAVIX.INI, a copy of
// the root's configuration). Then the project DEMO01 is written as SEP text
// (OUTDIR/DEMO01.sep, no line over 80 characters) through a SEP filter for
// BOREHOLE that the command sets up, and that text is imported into EXCH01
// as a SEP catalogue by the project store (one new object a record, each
// registered with its short and long name). The demo itself is left as it
// was.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/TS_ObjectPath.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_DatabaseObject.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_SEPRecords.h"
#include "objects/TS_StavixObject.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableStructure.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/SDO_BAS.h"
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

// The SEP filter of the demo's boreholes: four entries the writer leaves out
// (line 1), the long name on line 1, short name and coordinates on line 2,
// driller, method and EPSG code on line 3; positions are those of the head
// table's fields.
TSVO_SEPFltr DemoSEPFilter(const TSClass_TableStructure& head, const String& headDesc) {
  TSVO_SEPFltr filter;
  filter.HeadDesc = headDesc;
  auto pos = [&](const char16_t* name) {
    const int i = head.FieldDefs()->FindFieldIndex(name);
    if (i < 0) throw EStavixError::CreateStr(u"The demo head table has no field " + String(name) + u".");
    return uint8_t(i + 1);
  };
  for (int i = 0; i < 4; ++i) filter.Entrys.emplace_back(1, 1, 40, 0, 0);
  filter.Entrys.emplace_back(1, 1, 40, 0, pos(u"LONGNAME"));
  filter.Entrys.emplace_back(2, 14, 10, 0, pos(u"SHORTNAME"));
  filter.Entrys.emplace_back(2, 32, 12, 2, pos(u"XCOORD"));
  filter.Entrys.emplace_back(2, 44, 12, 2, pos(u"YCOORD"));
  filter.Entrys.emplace_back(2, 56, 8, 2, pos(u"ZCOORDB"));
  filter.Entrys.emplace_back(3, 14, 40, 0, pos(u"DRILLER"));
  filter.Entrys.emplace_back(3, 54, 20, 0, pos(u"METHOD"));
  filter.Entrys.emplace_back(3, 74, 6, 0, pos(u"EPSG"));
  return filter;
}

// The location ids of a project's register, in order.
std::vector<int32_t> ProjectLocationIDs(TSClass_DatabaseProject& project) {
  StavixPtr<TSClass_Table> list;
  project.LOCREG_GetLocationList(list, TSDO_SQLCondition(), u"LOCID");
  if (!list) throw EStavixError::CreateStr(u"The locations of " + project.ProjectID() + u" could not be listed.");
  std::vector<int32_t> ids;
  for (int i = 0; i < list->RecordCount(); ++i) ids.push_back(list->GetRecord(i)->GetValueInt(0));
  return ids;
}

// The SEP reader recodes the coded fields of the SEP layer table through
// their dictionaries, which it finds among the loaded ones: they are loaded
// before the import.
void LoadLayerDictionaries(TSClass_StavixObject& object) {
  const TSClass_TableStructure* layers = object.TABLES_FindStructure(object.LAYERS_GetSEPTabDesc());
  if (!layers) throw EStavixError::CreateStr(u"The demo borehole type has no SEP layer table.");
  for (int f = 0; f < layers->FieldDefs()->Count(); ++f) {
    const String dictionary = layers->FieldDefs()->Field(f)->Field_Dic();
    if (!dictionary.empty() && !UsableDictionary(GlobalDictionaryRegistration(), dictionary))
      throw EStavixError::CreateResFmt(8506, {dictionary});
  }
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

    // DEMO01 as SEP text through the command's filter for BOREHOLE
    TSClass_DatabaseProject* demoProject = registry->FindProject(u"Demo", u"DEMO01");
    if (!demoProject) {
      auto demoParams = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
      demoParams->SetPrjID(u"DEMO01");
      demoParams->SetPrjDatabaseName(u"Demo");
      demoProject = registry->ProjectNeeded(*demoParams);
    }
    static TSVO_SEPFltr filter;
    std::vector<String> sep;
    for (const int32_t id : ProjectLocationIDs(*demoProject)) {
      auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
      demoProject->OBJECT_LoadByID(*object, id, TTableTypeSet(), TTableTypeSet());
      if (filter.HeadDesc.empty()) {
        filter = DemoSEPFilter(*object->TABLES_FindGenDataStructure(), object->ObjectDescriptor());
        SEPRecordServices().FindFilter = [](const String& headDesc) -> const TSVO_SEPFltr* {
          return SameText(headDesc, filter.HeadDesc) ? &filter : nullptr;
        };
        LoadLayerDictionaries(*object);
      }
      const size_t before = sep.size();
      const uint8_t written = object->EXPORT_WriteSEPToStrings(sep);
      if (written == 1 || written == 2) throw EStavixError::CreateStr(u"The SEP export failed: " + IntToStr(written));
      std::printf("wrote %s: %d lines%s\n", ToUtf8(object->LocationINVID()).c_str(), int(sep.size() - before),
                  written == 3 ? " (head only: no SEP layer table)" : "");
    }
    {
      std::ofstream file(out / "DEMO01.sep", std::ios::binary);
      for (const String& line : sep) {
        if (line.size() > 80) throw EStavixError::CreateStr(u"A SEP line is longer than 80 characters: " + line);
        file << ToUtf8(line) << "\r\n";
      }
    }

    // the SEP text imported into EXCH01 as a catalogue: one new object a
    // record, registered with the names of its head data
    TSClass_DatabaseProject* target = copy->FindProject(kNewProject);
    if (!target) throw EStavixError::CreateStr(u"The new project is not open.");
    std::set<int32_t> existing;
    for (const int32_t id : ProjectLocationIDs(*target)) existing.insert(id);
    target->OBJECT_ImportSEPKat({FromUtf8((out / "DEMO01.sep").string())}, filter.HeadDesc, String(), String(), 0,
                                &filter);
    for (const int32_t id : ProjectLocationIDs(*target)) {
      if (existing.count(id)) continue;
      auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
      target->OBJECT_LoadByID(*object, id, TTableTypeSet(), TTableTypeSet());
      const TSClass_Table* layers = object->TABLES_FindTable(object->LAYERS_GetSEPTabDesc());
      const TSClass_Table* samples = object->TABLES_FindTableByType(9);
      std::printf("imported %s %s %s: %d layers, %d samples\n", ToUtf8(object->LocationINVID()).c_str(),
                  ToUtf8(object->GENDATA_GetShortName()).c_str(), ToUtf8(object->GENDATA_GetLongName()).c_str(),
                  layers ? layers->RecordCount() : 0, samples ? samples->RecordCount() : 0);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev exchange: %s\n", ToUtf8(GetErrorTextOneLine(e)).c_str());
    result = 1;
  }
  PJO_OpenServices().MainConfigFileName = nullptr;
  return result;
}

}  // namespace stavix
