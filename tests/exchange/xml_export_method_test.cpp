// The XML export publication method: which files it writes or skips, its
// log, its enabling, the errors of an empty query and the database target's
// time stamps. The export of a real project through the object-manager tree
// is the demo test (xmlexport).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "exchange/XML_ExportMethod.h"
#include "model/TS_SystemStructures.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocReg.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQSingleQuery.h"
#include "service/TS_StavixConfig.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "xml_fixture.h"

namespace stavix {
namespace {

class XmlExportMethod : public test::XmlFixture {
 protected:
  void SetUp() override {
    XmlFixture::SetUp();
    AddQueryObjectQueryClasses();
    folder_ = FromUtf8(dir_.string() + "/out/");
    std::filesystem::create_directories(dir_ / "out");
    method_ = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportXML>();
    NewTemplate(u"borehole");
    method_->TemplateColl = std::move(config_);
    doc_ = method_->TemplateColl->XML_Documents()->Item(0);
    method_->ExportOptions()->SetTemplateName(u"T");
    method_->ExportOptions()->SetExportFolder(folder_);
    query_ = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    method_->QuerySource = query_.get();
  }
  void Touch(const String& name) { std::ofstream(ToUtf8(folder_ + name)) << "old"; }
  std::vector<std::string> LogLines() const {
    std::ifstream in(ToUtf8(method_->ExportOptions()->ExportLogFileName()));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  String folder_;
  StavixPtr<TSClass_PublicationMethodExportXML> method_;
  StavixPtr<TSClass_SQQuery> query_;
};

TEST_F(XmlExportMethod, ExistingFilesAreSkippedWithoutOverridingAndEqualNamesAreNumbered) {
  for (int i = 1; i <= 2; ++i) query_->QueryResult()->GetObjects()->AddLocationObject(u"PRJ001", i, u"B/1");
  // Both files exist: equal names get " (1)" and " (2)" after the name made valid.
  Touch(u"B_1 (1).XML");
  Touch(u"B_1 (2).XML");
  method_->ExportOptions()->TargetOptions()->File()->SetOverrideExisting(false);
  std::vector<String> refused;
  method_->OnCanNotWriteFile = [&](const String& name) { refused.push_back(name); };
  method_->Run();
  EXPECT_EQ(refused, (std::vector<String>{u"B/1", u"B/1"}));
  EXPECT_EQ(method_->ToDoCount, 0);
  // The files were left alone, and a clean export logs exactly the success line.
  std::ifstream old(ToUtf8(folder_ + u"B_1 (1).XML"));
  std::string content;
  std::getline(old, content);
  EXPECT_EQ(content, "old");
  EXPECT_EQ(LogLines(), std::vector<std::string>{ToUtf8(GetMessage(8441)) + "\r"});

  // The zip target never refuses a file.
  refused.clear();
  method_->ExportOptions()->SetExportTarget(TExportTarget::xmlET_ZipFile);
  EXPECT_TRUE(method_->ExportOptions()->CanWriteFile(folder_ + u"B_1 (1).XML"));
}

TEST_F(XmlExportMethod, EmptyQueryRaisesBeforeAnythingIsExported) {
  try {
    method_->Run();
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 8297);
  }
}

TEST_F(XmlExportMethod, DatabaseTargetNeedsTheTransformationFile) {
  EXPECT_TRUE(method_->GetExecuteEnabled());
  method_->ExportOptions()->SetExportTarget(TExportTarget::xmlET_Database);
  doc_->SetImportXSLT(folder_ + u"import.xsl");
  EXPECT_FALSE(method_->GetExecuteEnabled());
  std::ofstream(ToUtf8(folder_ + u"import.xsl")) << "<xsl:stylesheet/>";
  EXPECT_TRUE(method_->GetExecuteEnabled());
  // Without a template of the chosen name nothing is enabled.
  method_->ExportOptions()->SetTemplateName(u"other");
  EXPECT_FALSE(method_->GetExecuteEnabled());
}

// The database target: a SQLite database "Demo" of the application's
// database registry with unique location ids holds the source objects
// (TESTLOC, head table TLHEAD with their export id BMLID and change time
// AENDERUNG) and the exported ones (BMLLOCAT, head table BMLHEAD with BMLID
// and the export time EXPORTDATE).
class XmlExportMethodDatabase : public XmlExportMethod {
 protected:
  void SetUp() override {
    XmlExportMethod::SetUp();
    AddProjectStoreClasses();
    CreateSystemStructures();
    AddObjectManagerClasses();
    // The database joins the configuration the dictionaries run on.
    const std::string file = (dir_ / "demo.db").string();
    std::ofstream(file, std::ios::binary);
    {
      TPJO_Database raw(TSDO_DataBaseType::FDC_DataBase, u"Demo");
      raw.SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file), String(), true);
      raw.TABLES_CheckSystemTables(true);
    }
    std::ofstream(dir_ / "STAVIX.INI", std::ios::binary | std::ios::app)
        << "[Demo]\nFireDACConnection=DriverID=SQLite;Database=" << file << "\nUniqueLocationID=1\n";
    StavixConfig()->SystemDataBases.push_back(u"Demo");
    PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
    TSClass_Databases* registry = CreateStavixApplication()->GetDatabases();
    registry->InitConfigDataBases();
    auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params->SetPrjID(u"DEMO01");
    params->SetPrjName(u"Demo project");
    registry->DataBaseItemNeed(u"Demo")->PROJECT_Create(*params);
    db_ = registry->DataBaseNeed(u"Demo");
    AddType(u"TESTLOC", u"TLHEAD", u"AENDERUNG", u"C");
    AddType(u"BMLLOCAT", u"BMLHEAD", u"EXPORTDATE", u"S");
    params->SetPrjDatabaseName(u"Demo");
    project_ = registry->ProjectNeeded(*params);
  }
  void TearDown() override {
    method_.reset();
    query_.reset();
    FreeStavixApplication();
    PJO_OpenServices().MainConfigFileName = nullptr;
    XmlExportMethod::TearDown();
  }

  void AddType(const char16_t* type, const char16_t* head, const char16_t* timeField, const char16_t* timeType) {
    TSClass_ObjectTypeDefinitions& otd = *db_->DatabaseOTD();
    otd.ObjectTypes()->AddObjectType(type, type, 0)->TableNames()->AddString(head);
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
    ts->FieldDefs()->AddField(u"BMLID", u"C", 20, 0);
    ts->FieldDefs()->AddField(timeField, timeType, 30, 0);
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(head);
    ts->Description()->SetTab_Type(1);
    ts->Description()->SetFlag(0, true);
    ts->Description()->SetTab_InvestigationType(u"LOC");
    otd.CheckObjectTypeStructures();
    db_->TABLES_CheckObjectTypeLOCTables(type);
  }

  // Registers and stores a location of DEMO01 with its export id and time.
  void SaveLocation(int32_t locationID, const char16_t* type, const String& id, const char16_t* timeField,
                    const String& time) {
    TPJO_LocRegObjectData reg;
    reg.ProjectID = u"DEMO01";
    reg.LocationID = locationID;
    reg.ObjectType = type;
    reg.InvID = u"DEMO01" + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000";
    reg.LongName = u"L" + IntToStr(locationID);
    project_->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, reg);
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(u"Demo", u"DEMO01", locationID, *db_->DatabaseOTD(), type, u"20240101",
                                             0);
    TSClass_Record* head = o->TABLES_TableNeeded(type == String(u"TESTLOC") ? u"TLHEAD" : u"BMLHEAD")
                               ->AppendObjectRecord(false);
    head->RecordID = 1;
    head->SetValueByFieldName(u"INVID", reg.InvID);
    head->SetValueByFieldName(u"BMLID", id);
    head->SetValueByFieldName(timeField, time);
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    project_->OBJECT_Save(*o, 0);
  }

  TPJO_Database* db_ = nullptr;
  TSClass_DatabaseProject* project_ = nullptr;
};

TEST_F(XmlExportMethodDatabase, TargetTimeStampsDecideBetweenSkippingAndReplacing) {
  const String exported = u"01.03.2024 10:30:00";
  struct Case {
    const char16_t* id;       // the source's export id, "" for a new object
    const char16_t* changed;  // the source's change time
    bool inTarget;            // the target holds an object of the id exported at `exported`
    int image;                // image index of the finished object
    bool targetKept;
  };
  const Case cases[] = {
      {u"SAME", u"01.03.2024 10:30:00", true, 423, true},    // equal time stamps: the target is current
      {u"OLDER", u"28.02.2024 09:00:00", true, 423, true},   // changed before the export
      {u"EMPTY", u"", true, 191, false},                     // no change time always replaces
      {u"LATER", u"01.03.2024 11:00:00", true, 191, false},  // changed after the export, same day
      {u"NOTTHERE", u"01.03.2024 10:30:00", false, 364, false},
      {u"", u"01.03.2024 10:30:00", false, 364, false},  // a new object for the target
  };
  int32_t location = 1;
  for (const Case& c : cases) SaveLocation(location++, u"TESTLOC", c.id, u"AENDERUNG", c.changed);
  const int sources = location - 1;
  for (const Case& c : cases)
    if (c.inTarget) SaveLocation(location++, u"BMLLOCAT", c.id, u"EXPORTDATE", exported);

  TSClass_SQSingleQuery* single = query_->Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  single->SetUserSQLText(u"SELECT PRJ_ID, LOCID, LONGNAME FROM STAVIX_LOC_LOCREG WHERE LOCID <= " + IntToStr(sources) +
                         u" ORDER BY LOCID");
  query_->ExecuteQuery(*db_, nullptr, 0);
  ASSERT_EQ(query_->ObjectCount(), sources);

  method_->ExportOptions()->SetExportTarget(TExportTarget::xmlET_Database);
  method_->ExportOptions()->TargetOptions()->DB()->SetTarget_DB(u"Demo");
  // The target only, without a transformation: the states and the deletions
  // of replaced objects are what is looked at, nothing is imported.
  ASSERT_TRUE(method_->CheckTargetDB());
  std::vector<std::pair<int32_t, int32_t>> finished;  // row, image
  method_->OnSingleItemFinish = [&](int32_t row, int32_t, int32_t image) { finished.emplace_back(row, image); };
  std::vector<int32_t> failed;
  method_->OnProgressEventErrorDoc = [&](int32_t row, const StringList&) { failed.push_back(row); };
  method_->Run();
  EXPECT_TRUE(failed.empty());

  std::vector<String> left;
  db_->ReadFieldValues(u"STAVIX_LOC_BMLHEAD", u"BMLID", TSDO_SQLCondition(), false, &left);
  ASSERT_EQ(finished.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(ToUtf8(c.id));
    EXPECT_EQ(finished[i], std::make_pair(int32_t(i), int32_t(c.image)));
    if (c.inTarget) {
      EXPECT_EQ(std::count(left.begin(), left.end(), String(c.id)), c.targetKept ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace stavix
