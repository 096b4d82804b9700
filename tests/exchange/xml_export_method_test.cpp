// The XML export publication method: which files it writes or skips, its
// log, its enabling, the errors of an empty query and the database target's
// time stamps. The export of a real project through the object-manager tree
// is the demo test (xmlexport).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ExportSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "exchange/XML_ExportMethod.h"
#include "measurements/TS_DatabaseObject.h"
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

// A template whose names cannot be written as XML fails the run before
// anything is written: no file, and the log holds the reason alone.
TEST_F(XmlExportMethod, ATemplateWithANameThatIsNoXMLNameFailsBeforeWriting) {
  query_->QueryResult()->GetObjects()->AddLocationObject(u"PRJ001", 1, u"B1");
  AddNode(Root(), u"bore hol")->SetNodeText(u"x");
  uint16_t error = 0;
  String message;
  try {
    method_->Run();
  } catch (const EStavixError& e) {
    error = e.SDError();
    message = ExceptionMessage(e);
  }
  EXPECT_EQ(error, kXMLMsgNotAnXMLName);
  EXPECT_NE(message.find(u"bore hol"), String::npos);
  EXPECT_EQ(LogLines(), std::vector<std::string>{ToUtf8(message) + "\r"});
  EXPECT_FALSE(std::filesystem::exists(ToUtf8(folder_ + u"B1 (1).XML")));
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
// (TESTLOC, head table TLHEAD with their short name "SRC-<location id>",
// export id BMLID and change time AENDERUNG) and the exported ones
// (BMLLOCAT, head table BMLHEAD with SHORTNAME, BMLID and the export time
// EXPORTDATE).
class XmlExportMethodDatabase : public XmlExportMethod {
 protected:
  // A new SQLite database File with the system tables, entered in the
  // configuration file as Name with unique location ids; its path.
  std::string NewSystemDatabase(const std::string& name, const std::string& file) {
    const std::string path = (dir_ / file).string();
    std::ofstream(path, std::ios::binary);
    {
      TPJO_Database raw(TSDO_DataBaseType::FDC_DataBase, FromUtf8(name));
      raw.SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(path), String(), true);
      raw.TABLES_CheckSystemTables(true);
    }
    std::ofstream(dir_ / "STAVIX.INI", std::ios::binary | std::ios::app)
        << "[" << name << "]\nFireDACConnection=DriverID=SQLite;Database=" << path << "\nUniqueLocationID=1\n";
    return path;
  }

  void SetUp() override {
    XmlExportMethod::SetUp();
    AddProjectStoreClasses();
    CreateSystemStructures();
    AddObjectManagerClasses();
    // The database joins the configuration the dictionaries run on.
    NewSystemDatabase("Demo", "demo.db");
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
    AddType(*db_, type, head, timeField, timeType);
  }
  static void AddType(TPJO_Database& db, const char16_t* type, const char16_t* head, const char16_t* timeField,
                      const char16_t* timeType) {
    TSClass_ObjectTypeDefinitions& otd = *db.DatabaseOTD();
    otd.ObjectTypes()->AddObjectType(type, type, 0)->TableNames()->AddString(head);
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
    ts->FieldDefs()->AddField(u"SHORTNAME", u"C", 20, 0);
    ts->FieldDefs()->AddField(u"BMLID", u"C", 20, 0);
    ts->FieldDefs()->AddField(timeField, timeType, 30, 0);
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(head);
    ts->Description()->SetTab_Type(1);
    ts->Description()->SetFlag(0, true);
    ts->Description()->SetTab_InvestigationType(u"LOC");
    otd.CheckObjectTypeStructures();
    db.TABLES_CheckObjectTypeLOCTables(type);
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
    head->SetValueByFieldName(u"SHORTNAME", u"SRC-" + IntToStr(locationID));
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

// An object that cannot be exported (a text XML cannot carry, a project
// that cannot be opened) writes nothing and is reported: through the error
// event, in the log under its file name with the reason, and in the failure
// count; the other objects are exported and no success line is logged.
TEST_F(XmlExportMethodDatabase, FailingObjectsAreReportedAndTheOthersExported) {
  SaveLocation(1, u"TESTLOC", u"", u"AENDERUNG", u"");
  SaveLocation(2, u"TESTLOC", u"", u"AENDERUNG", u"");
  db_->ExecuteSQL(u"UPDATE STAVIX_LOC_TLHEAD SET SHORTNAME='B1'||char(1) WHERE LOCID=2");
  AddNode(Root(), u"id", TTransformItemType::Transform_Macro)->TransformItem()->Macro()->SetMacroText(u"$SHORTNAME$");
  TSClass_SQSingleQuery* single = query_->Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  single->SetUserSQLText(u"SELECT PRJ_ID, LOCID, LONGNAME FROM STAVIX_LOC_LOCREG ORDER BY LOCID");
  query_->ExecuteQuery(*db_, nullptr, 0);
  query_->QueryResult()->GetObjects()->AddLocationObject(u"NOPRJ1", 1, u"lost");
  ASSERT_EQ(query_->ObjectCount(), 3);
  std::vector<std::pair<int32_t, StringList>> failed;
  method_->OnProgressEventErrorDoc = [&](int32_t row, const StringList& report) { failed.emplace_back(row, report); };
  method_->Run();

  EXPECT_EQ(method_->FailedCount, 2);
  std::ifstream first(ToUtf8(folder_ + u"L1 (1).XML"), std::ios::binary);
  ASSERT_TRUE(first.good());
  EXPECT_EQ(test::DumpXml(std::string(std::istreambuf_iterator<char>(first), {})), "borehole[id 'SRC-1']");
  EXPECT_FALSE(std::filesystem::exists(ToUtf8(folder_ + u"L2 (2).XML")));
  EXPECT_FALSE(std::filesystem::exists(ToUtf8(folder_ + u"lost (3).XML")));

  const String character = GetMessageFmt(kXMLMsgCharacterNotInXML, {String(u"id"), String(u"0001")});
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0], std::make_pair(int32_t(1), StringList{character}));
  EXPECT_EQ(failed[1].first, 2);
  ASSERT_EQ(failed[1].second.size(), 1u);
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "[L2 (2)]\r");
  EXPECT_EQ(log[1], ToUtf8(character) + "\r");
  EXPECT_EQ(log[2], "[lost (3)]\r");
  EXPECT_EQ(log[3], ToUtf8(failed[1].second[0]) + "\r");
}

// The single-object mode writes the element's object to a file named by the
// object with the characters no file name takes replaced by "_"; a failure
// passes to the caller.
TEST_F(XmlExportMethodDatabase, SingleObjectModeWritesTheObjectUnderItsCleanedName) {
  SaveLocation(1, u"TESTLOC", u"", u"AENDERUNG", u"");
  AddNode(Root(), u"id", TTransformItemType::Transform_Macro)->TransformItem()->Macro()->SetMacroText(u"$SHORTNAME$");
  TSClass_SQSingleQuery* single = query_->Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  single->SetUserSQLText(u"SELECT PRJ_ID, LOCID, 'B/1: a*b' AS LONGNAME FROM STAVIX_LOC_LOCREG WHERE LOCID = 1");
  query_->ExecuteQuery(*db_, nullptr, 0);
  ASSERT_EQ(query_->ObjectCount(), 1);
  somtest::TestTree tree;
  somtest::TestNode* node = tree.Root->AddChild(TSOMNodeKind::Object, u"B/1: a*b");
  node->ResultObject = query_->ObjectAt(0);
  method_->SOMClass = node;
  method_->QuerySource = nullptr;
  method_->ExportMode = TExportMode::em_singleObject;
  std::vector<String> announced;
  method_->OnProgressTextMessage = [&](int32_t panel, const String& text) {
    if (panel == 1) announced.push_back(text);
  };
  method_->Run();
  EXPECT_EQ(announced, std::vector<String>{u"B/1: a*b"});
  std::ifstream file(ToUtf8(folder_ + u"B_1_ a_b.XML"), std::ios::binary);
  ASSERT_TRUE(file.good());
  EXPECT_EQ(test::DumpXml(std::string(std::istreambuf_iterator<char>(file), {})), "borehole[id 'SRC-1']");

  // An object whose project cannot be opened fails the call and writes nothing.
  query_->QueryResult()->GetObjects()->AddLocationObject(u"NOPRJ1", 1, u"lost");
  node->ResultObject = query_->ObjectAt(1);
  EXPECT_THROW(method_->Run(), EStavixError);
  EXPECT_FALSE(std::filesystem::exists(ToUtf8(folder_ + u"lost.XML")));
}

// The database target through the transformation: a database "Target" of
// its own with unique location ids and the object type BMLLOCAT.
class XmlExportMethodImport : public XmlExportMethodDatabase {
 protected:
  void SetUp() override {
    XmlExportMethodDatabase::SetUp();
    savedInsert_ = ObjectManagerServices().InsertDatabaseObject;
    RegisterDatabaseObjectServices();
    targetFile_ = NewSystemDatabase("Target", "target.db");
    TSClass_Databases* registry = StavixApplication()->GetDatabases();
    registry->AddDatabase(TSDO_DataBaseType::FDC_DataBase, u"Target", false, String());
    target_ = registry->DataBaseNeed(u"Target");
    AddType(*target_, u"BMLLOCAT", u"BMLHEAD", u"EXPORTDATE", u"S");
  }
  void TearDown() override {
    ObjectManagerServices().InsertDatabaseObject = savedInsert_;
    XmlExportMethodDatabase::TearDown();
  }

  // The template: the export id (the short name) and a fixed export date.
  void ExportTemplate(bool withDate = true) {
    Root()->Attributes()->AddAttribute(u"xmlns:bml", u"urn:stavix:test:bml");
    AddNode(Root(), u"bml:id", TTransformItemType::Transform_Macro)
        ->TransformItem()
        ->Macro()
        ->SetMacroText(u"$SHORTNAME$");
    if (withDate) AddNode(Root(), u"bml:exportDate")->SetNodeText(u"02.03.2024 08:00:00");
  }

  // A new method with a new template "T" (ExportTemplate) for the database
  // target "Target", not yet checked.
  void NewImportMethod(bool withDate = true) {
    NewTemplate(u"borehole");
    ExportTemplate(withDate);
    method_ = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportXML>();
    method_->TemplateColl = std::move(config_);
    doc_ = method_->TemplateColl->XML_Documents()->Item(0);
    method_->ExportOptions()->SetTemplateName(u"T");
    method_->ExportOptions()->SetExportFolder(folder_);
    method_->ExportOptions()->SetExportTarget(TExportTarget::xmlET_Database);
    method_->ExportOptions()->TargetOptions()->DB()->SetTarget_DB(u"Target");
  }

  // The style sheet import.xsl: by default it writes the exchange object of a
  // BMLLOCAT with its head record holding the id and the export date.
  void WriteStyleSheet(const std::string& body = std::string(), const std::string& encoding = "UTF-8",
                       const std::string& idSuffix = std::string()) {
    const TSClass_FieldDefs* fields =
        target_->DatabaseOTD()->TableStructures()->TableStructureByDescriptor(u"BMLHEAD")->FieldDefs();
    auto index = [&](const char16_t* name) { return std::to_string(fields->FindFieldIndex(name)); };
    const std::string xsl = ToUtf8(folder_) + "import.xsl";
    std::ofstream(xsl) << R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:bml="urn:stavix:test:bml">
  <xsl:output method="xml" encoding=")" + encoding + R"("/>
  <xsl:template match="/borehole">)"
                       << (!body.empty() ? body : R"(
    <StavixClass Version="1.0">
      <DatabaseObject>
        <ObjectTypeDefinitions ID="2"><ObjectTypes ID="1"><ObjectType P01ST="BMLLOCAT"/></ObjectTypes></ObjectTypeDefinitions>
        <Tables ID="4">
          <Table>
            <TableStructure ID="1"><TableDescription ID="1" P01ST="BMLHEAD" P04WS="1"/></TableStructure>
            <TableData ID="2">
              <Record>
                <RecordValues ID="1">
                  <RecordValue P01WS=")" + index(u"BMLID") + R"(" P02ST="{bml:id})" + idSuffix + R"("/>
                  <RecordValue P01WS=")" + index(u"EXPORTDATE") + R"(" P02ST="{bml:exportDate}"/>
                </RecordValues>
              </Record>
            </TableData>
          </Table>
        </Tables>
      </DatabaseObject>
    </StavixClass>)")
                       << R"(
  </xsl:template>
</xsl:stylesheet>
)";
    doc_->SetImportXSLT(FromUtf8(xsl));
  }

  // The query of the source locations first to last.
  void QueryLocations(int first, int last) {
    query_ = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    method_->QuerySource = query_.get();
    TSClass_SQSingleQuery* single = query_->Queries()->UnionQueries()->AddQuery();
    single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
    single->SetUserSQLText(u"SELECT PRJ_ID, LOCID, LONGNAME FROM STAVIX_LOC_LOCREG WHERE LOCID BETWEEN " +
                           IntToStr(first) + u" AND " + IntToStr(last) + u" ORDER BY LOCID");
    query_->ExecuteQuery(*db_, nullptr, 0);
    ASSERT_EQ(query_->ObjectCount(), last - first + 1);
  }

  using Rows = std::vector<std::vector<std::string>>;
  Rows TargetRows() const {
    return exporttest::ReadRows(targetFile_,
                                "SELECT r.PRJ_ID, r.LOCID, r.INVID, h.BMLID, h.EXPORTDATE FROM STAVIX_LOC_BMLHEAD h "
                                "JOIN STAVIX_LOC_LOCREG r ON r.LOCID = h.LOCID AND r.LOCTYPE = 'BMLLOCAT' "
                                "ORDER BY h.BMLID");
  }
  Rows SourceRows() const {
    return exporttest::ReadRows((dir_ / "demo.db").string(),
                                "SELECT LOCID, BMLID, AENDERUNG FROM STAVIX_LOC_TLHEAD ORDER BY LOCID");
  }

  decltype(ObjectManagerServices().InsertDatabaseObject) savedInsert_;
  std::string targetFile_;
  TPJO_Database* target_ = nullptr;
};

// The style sheet maps the produced XML into the exchange form of one object
// of the target's object type, which is inserted into the target; a new
// source object gets back its export id and the export time. A second run
// replaces the target objects.
TEST_F(XmlExportMethodImport, TransformationImportsIntoTheTargetAndWritesBackIdAndDate) {
  SaveLocation(1, u"TESTLOC", u"", u"AENDERUNG", u"01.03.2024 10:30:00");
  // exported before (it has its id), but not to this target, and without change time
  SaveLocation(2, u"TESTLOC", u"SRC-2", u"AENDERUNG", u"");
  ExportTemplate();
  WriteStyleSheet();
  QueryLocations(1, 2);

  method_->ExportOptions()->SetExportTarget(TExportTarget::xmlET_Database);
  method_->ExportOptions()->TargetOptions()->DB()->SetTarget_DB(u"Target");
  ASSERT_TRUE(method_->GetExecuteEnabled());
  ASSERT_TRUE(method_->CheckExportToDB());
  std::vector<int32_t> images;
  method_->OnSingleItemFinish = [&](int32_t, int32_t, int32_t image) { images.push_back(image); };
  std::vector<String> errors;
  method_->OnProgressEventErrorDoc = [&](int32_t, const StringList& report) {
    errors.insert(errors.end(), report.begin(), report.end());
  };
  const double before = Ext_Str::NowDateTime();
  method_->Run();
  const double after = Ext_Str::NowDateTime();
  EXPECT_EQ(errors, std::vector<String>{});
  EXPECT_EQ(images, (std::vector<int32_t>{364, 364}));
  EXPECT_EQ(LogLines(), std::vector<std::string>{ToUtf8(GetMessage(8441)) + "\r"});

  const Rows target = TargetRows();
  // New objects of the target (their location ids its own), with the mapped id and date.
  ASSERT_EQ(target, (Rows{{"000000", "1", "0000000001LOC000", "SRC-1", "2024-03-02 08:00:00.000"},
                           {"000000", "2", "0000000002LOC000", "SRC-2", "2024-03-02 08:00:00.000"}}));

  // The new object got the id and the time of its export; the other one,
  // not new, got nothing.
  const Rows source = SourceRows();
  ASSERT_EQ(source.size(), 2u);
  EXPECT_EQ(source[0][1], "SRC-1");
  const String stamp = FromUtf8(source[0][2]);
  ASSERT_EQ(stamp.size(), 23u) << source[0][2];  // dd.mm.yyyy hh:nn:ss:zzz
  const double written = Ext_Str::DMYStrToDateTime(stamp);
  EXPECT_GE(written, before - 1.0 / 86400);
  EXPECT_LE(written, after + 1.0 / 86400);
  EXPECT_EQ(source[1], (std::vector<std::string>{"2", "SRC-2", ""}));

  // Exported again: both now have an id the target knows and a change time
  // after the target's export date (or none): each target object is
  // replaced, the target holds each id once.
  images.clear();
  method_->Run();
  EXPECT_EQ(errors, std::vector<String>{});
  EXPECT_EQ(images, (std::vector<int32_t>{191, 191}));
  const Rows again = TargetRows();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0][3], "SRC-1");
  EXPECT_EQ(again[1][3], "SRC-2");
  EXPECT_EQ(exporttest::ReadRows(targetFile_, "SELECT COUNT(*) FROM STAVIX_LOC_BMLHEAD")[0][0], "2");
}

// The database target is usable only with a target database and a
// transformation that loads, once.
TEST_F(XmlExportMethodImport, CheckingTheTargetNeedsTheDatabaseAndTheTransformation) {
  method_->ExportOptions()->SetExportTarget(TExportTarget::xmlET_Database);
  EXPECT_FALSE(method_->CheckExportToDB());  // no target database named
  method_->ExportOptions()->TargetOptions()->DB()->SetTarget_DB(u"Target");
  doc_->SetImportXSLT(folder_ + u"import.xsl");
  EXPECT_FALSE(method_->CheckExportToDB());  // the style sheet is missing
  EXPECT_FALSE(method_->GetExecuteEnabled());
  std::ofstream(ToUtf8(folder_ + u"import.xsl")) << "no style sheet";
  EXPECT_FALSE(method_->CheckExportToDB());  // not one that loads
  WriteStyleSheet();
  EXPECT_TRUE(method_->GetExecuteEnabled());
  EXPECT_TRUE(method_->CheckExportToDB());
  EXPECT_FALSE(method_->CheckExportToDB());  // already loaded
  // A database with projects is no target.
  method_->ExportOptions()->TargetOptions()->DB()->SetTarget_DB(u"Demo");
  db_->DatabaseDefs().FUniqueLocationID = false;
  EXPECT_FALSE(method_->CheckTargetDB());
  db_->DatabaseDefs().FUniqueLocationID = true;
}

// A run for the database target that was not checked before checks it
// itself: it imports when it can, and otherwise fails with the reason
// before anything is written (no success line in the log).
TEST_F(XmlExportMethodImport, ARunChecksTheTargetItWasNotCheckedFor) {
  SaveLocation(1, u"TESTLOC", u"", u"AENDERUNG", u"");
  struct Case {
    const char* label;
    const char16_t* database;
    bool sheet;
    uint16_t error;  // 0: imported
  };
  const Case cases[] = {
      {"no database", u"Nowhere", true, kOMMsgDatabaseNeedNotFound},
      {"database with projects", u"Demo", true, 8434},
      {"no style sheet", u"Target", false, 3692},
      {"checked here", u"Target", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewImportMethod();
    QueryLocations(1, 1);
    method_->ExportOptions()->TargetOptions()->DB()->SetTarget_DB(c.database);
    if (c.sheet)
      WriteStyleSheet();
    else
      doc_->SetImportXSLT(folder_ + u"missing.xsl");
    const bool unique = db_->DatabaseDefs().FUniqueLocationID;
    db_->DatabaseDefs().FUniqueLocationID = false;  // "Demo" as a database with projects
    uint16_t error = 0;
    try {
      method_->Run();
    } catch (const EStavixError& e) {
      error = e.SDError();
    }
    db_->DatabaseDefs().FUniqueLocationID = unique;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(TargetRows().size(), c.error ? 0u : 1u);
    if (c.error) {
      EXPECT_TRUE(LogLines().empty());
    }
  }
}

// A failing transformation and an import the target refuses are errors of
// the object: reported with the object's report, written to the log under
// the file's name, and no success line; the target gets nothing, the next
// object is still exported.
TEST_F(XmlExportMethodImport, TransformationAndImportFailuresAreTheObjectsErrors) {
  SaveLocation(1, u"TESTLOC", u"SRC-1", u"AENDERUNG", u"");
  SaveLocation(2, u"TESTLOC", u"SRC-2", u"AENDERUNG", u"");
  ExportTemplate();
  struct Case {
    const char* label;
    std::string body;
    uint16_t message;        // the report's message of the error
    const char16_t* detail;  // its text when the test knows it
  };
  const Case cases[] = {
      // the processor's own text is the failure's message
      {"terminated", R"(<xsl:message terminate="yes">stop</xsl:message>)", 8440, u"stop"},
      {"no exchange object", R"(<other/>)", 8438, nullptr},
      // no file is read during the transformation
      {"reads a file", R"x(<xsl:copy-of select="document('/etc/hostname')"/>)x", 8440, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewImportMethod();
    QueryLocations(1, 2);
    WriteStyleSheet(c.body);
    ASSERT_TRUE(method_->CheckExportToDB());
    std::vector<int32_t> failedRows;
    std::vector<StringList> reports;
    method_->OnProgressEventErrorDoc = [&](int32_t row, const StringList& report) {
      failedRows.push_back(row);
      reports.push_back(report);
    };
    int finished = 0;
    method_->OnSingleItemFinish = [&](int32_t, int32_t, int32_t) { ++finished; };
    method_->Run();
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(failedRows, (std::vector<int32_t>{0, 1}));
    const String expected = GetMessageFmt(c.message, {String(c.detail ? c.detail : u"")});
    bool found = false;
    for (const String& line : reports[0]) found = found || (c.detail ? line == expected : StartsWithText(line, expected));
    EXPECT_TRUE(found) << ToUtf8(expected);
    const std::vector<std::string> log = LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "[L1 (1)]\r");
    EXPECT_NE(std::find(log.begin(), log.end(), "[L2 (2)]\r"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), ToUtf8(GetMessage(8441)) + "\r"), log.end());
    EXPECT_TRUE(TargetRows().empty());
  }
}

// The write-back of a new object follows its option: the id always when
// asked for, the export time when the document has an export date.
TEST_F(XmlExportMethodImport, TheWriteBackFollowsItsOptionAndTheExportDate) {
  struct Case {
    const char* label;
    bool update;    // Source_UpdateBMLID
    bool withDate;  // the template writes bml:exportDate
    const char* id;
    bool stamped;
  };
  const Case cases[] = {
      {"id and time", true, true, "SRC-1", true},
      {"id only", true, false, "SRC-2", false},
      {"not asked for", false, true, "", false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    SaveLocation(int32_t(i + 1), u"TESTLOC", u"", u"AENDERUNG", u"01.03.2024 10:30:00");
  int32_t location = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewImportMethod(c.withDate);
    method_->ExportOptions()->TargetOptions()->DB()->SetSource_UpdateBMLID(c.update);
    WriteStyleSheet();
    ASSERT_TRUE(method_->CheckExportToDB());
    QueryLocations(location, location);
    method_->Run();
    const std::vector<std::string> row = SourceRows()[size_t(location - 1)];
    EXPECT_EQ(row[1], c.id);
    EXPECT_EQ(row[2] != "01.03.2024 10:30:00", c.stamped) << row[2];
    ++location;
  }
  // Every object reached the target.
  EXPECT_EQ(TargetRows().size(), std::size(cases));
}

// The transformation's text reaches the target whatever output encoding the
// style sheet names.
TEST_F(XmlExportMethodImport, TheStyleSheetsOutputEncodingKeepsTheText) {
  SaveLocation(1, u"TESTLOC", u"", u"AENDERUNG", u"");
  for (const char* encoding : {"UTF-8", "ISO-8859-1", "UTF-16"}) {
    SCOPED_TRACE(encoding);
    NewImportMethod();
    method_->ExportOptions()->TargetOptions()->DB()->SetSource_UpdateBMLID(false);
    WriteStyleSheet(std::string(), encoding, "-S\u00FCd \u20AC");
    ASSERT_TRUE(method_->CheckExportToDB());
    QueryLocations(1, 1);
    int failed = 0;
    method_->OnProgressEventErrorDoc = [&](int32_t, const StringList&) { ++failed; };
    method_->Run();
    EXPECT_EQ(failed, 0);
    const Rows rows = TargetRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][3], "SRC-1-S\u00FCd \u20AC");
    target_->ExecuteSQL(u"DELETE FROM STAVIX_LOC_BMLHEAD");
  }
}

// The style sheet may import and include files of its own folder only, also
// through the files it imports, and none with a document type.
TEST_F(XmlExportMethodImport, StyleSheetsReadNothingOutsideTheirFolder) {
  namespace fs = std::filesystem;
  const fs::path folder = dir_ / "out";
  const fs::path outside = dir_ / "outside.xsl";
  const std::string sheet = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)";
  std::ofstream(outside) << sheet << "</xsl:stylesheet>";
  std::ofstream(folder / "common.xsl") << sheet << "</xsl:stylesheet>";
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "sub" / "deeper.xsl") << sheet << "</xsl:stylesheet>";
  std::ofstream(folder / "escapes.xsl") << sheet << R"(<xsl:include href="../outside.xsl"/></xsl:stylesheet>)";
  // An entity of an included file would be read when the sheet compiles.
  std::ofstream(dir_ / "secret.txt") << "top secret";
  std::ofstream(folder / "entity.xsl") << "<!DOCTYPE xsl:stylesheet [<!ENTITY secret SYSTEM \""
                                       << (dir_ / "secret.txt").string() << "\">]>" << sheet
                                       << R"(<xsl:template name="t"><x>&secret;</x></xsl:template></xsl:stylesheet>)";
  fs::create_symlink(outside, folder / "link.xsl");
  struct Case {
    const char* label;
    std::string reference;
    bool accepted;
  };
  const Case cases[] = {
      {"own folder", R"(<xsl:import href="common.xsl"/>)", true},
      {"subfolder", R"(<xsl:include href="sub/deeper.xsl"/>)", true},
      {"parent", R"(<xsl:import href="../outside.xsl"/>)", false},
      {"absolute", R"(<xsl:import href=")" + outside.string() + R"("/>)", false},
      {"URL", R"(<xsl:import href="http://127.0.0.1:1/x.xsl"/>)", false},
      {"through an included file", R"(<xsl:include href="escapes.xsl"/>)", false},
      {"link out of the folder", R"(<xsl:include href="link.xsl"/>)", false},
      {"document type", R"(<xsl:include href="entity.xsl"/>)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewImportMethod();
    std::ofstream(folder / "import.xsl") << sheet << c.reference
                                          << R"(<xsl:template match="/"><x/></xsl:template></xsl:stylesheet>)";
    doc_->SetImportXSLT(FromUtf8((folder / "import.xsl").string()));
    EXPECT_EQ(method_->CheckExportToDB(), c.accepted);
  }
}

}  // namespace
}  // namespace stavix
