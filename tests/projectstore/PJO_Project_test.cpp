// The database project: rights from its own flags and its database's,
// identity in object paths, SQL helpers, object types and query relations.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ObjectPath.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SQQuery.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

using prjtest::ErrorText;

// Tests a project object in three surroundings: without a database, with a database object in
// memory and with a database on a SQLite file. SetUp makes a fresh root project with the id
// PRJ007, and a test then calls Attach or AttachSQLite when it needs a database. The fixture owns
// that database, while the project holds a plain pointer to it. Work on exchange objects, default
// queries and inventory types goes through replaceable service functions, which the tests fill
// with lambdas that record what they are given.
class DatabaseProject : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    TSClass_ProjectParams& p = *project->ProjectParams();
    p.SetPrjID(u"PRJ007");
    p.SetPrjName(u"Harbour");
    p.SetPrjDatabaseName(u"FromParams");
  }
  // The service functions live outside the fixture and hold lambdas that refer to locals of a
  // finished test, so they are cleared first. The project goes before the database it points to,
  // and the file goes after the database that has it open. Tests that made no file leave file_
  // empty.
  void TearDown() override {
    DatabaseProjectServices() = TDatabaseProjectServices();
    PJO_ObjectTypeServices().SystemObjectTypeDefinitions = nullptr;
    project.reset();
    db.reset();
    if (!file_.empty()) fs::remove(file_);
  }
  // An in-memory database object, not connected.
  void Attach() {
    db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"Main");
    project->ProjectDatabase = db.get();
  }
  // A new SQLite project database.
  void AttachSQLite() {
    // The name is stored before the database is made, so TearDown can remove the file even when
    // NewProjectDatabase throws.
    file_ = prjtest::TestFileBase("project") + ".db";
    db = prjtest::NewProjectDatabase(file_);
    project->ProjectDatabase = db.get();
  }

  StavixPtr<TSClass_DatabaseProject> project;
  std::unique_ptr<TPJO_Database> db;
  std::string file_;
};

// ================================================================ life and identity

TEST_F(DatabaseProject, CreatedEmptyAndRegisteredUnderItsClassId) {
  EXPECT_EQ(project->StavixClassRegGUID(), kClassIdDatabaseProject);
  EXPECT_EQ(project->ProjectDatabase, nullptr);
  ASSERT_NE(project->PrjDEF, nullptr);
  EXPECT_EQ(project->PrjDEF->Count(), 0);
  ASSERT_NE(project->LOCRegInfo, nullptr);
  // A new project shows -1 as the location of its register info but 0 in LastLocRegLocID, so the
  // two fields do not share one value for "none".
  EXPECT_EQ(project->LOCRegInfo->LocLocId(), -1);
  EXPECT_EQ(project->LastLocRegLocID, 0);
  EXPECT_FALSE(project->LastSaveLocFailed);
  EXPECT_EQ(ToUtf8(project->GetObjectPathCollectionItemIdentifier()), "PRJ007");

  // the parameters are its persistent content; run-time fields are not
  project->LastLocRegLocID = 55;
  // The 55 set above lets the copy's 0 prove that the field was left out. The copy also has a
  // register info object of its own, so changing one project's info does not touch the other's.
  auto copy = project->CreateCopy();
  auto* p = static_cast<TSClass_DatabaseProject*>(copy.get());
  EXPECT_EQ(ToUtf8(p->ProjectName()), "Harbour");
  EXPECT_EQ(p->LastLocRegLocID, 0);
  EXPECT_NE(p->LOCRegInfo.get(), project->LOCRegInfo.get());
}

TEST_F(DatabaseProject, WithoutADatabaseOnlyItsOwnFlagsAnswer) {
  // With no database attached the name comes from the parameters. Once one is attached its own
  // name is used instead, "Main" in the next test.
  EXPECT_EQ(ToUtf8(project->DatabaseName()), "FromParams");
  EXPECT_FALSE(project->IsWebServerDB());
  EXPECT_FALSE(project->IsReadOnly());
  EXPECT_FALSE(project->MesDataReadOnly());
  EXPECT_TRUE(project->CanExpLocation());
  // The two bits make the word 9. The table in the next test shows that bit 1 alone gives both
  // read-only answers; the export right is checked with both bits set.
  project->ProjectParams()->SetPrjOptions(1u | 8u);
  EXPECT_TRUE(project->IsReadOnly());
  EXPECT_TRUE(project->MesDataReadOnly());
  EXPECT_FALSE(project->CanExpLocation());
  // The plus sign turns each lambda without captures into a plain function pointer, so all four
  // list entries have one type and auto* can be deduced. The results are dropped, because what
  // counts is that each call raises an error naming the project.
  for (auto* call : {+[](TSClass_DatabaseProject& p) { p.CanAddLocation(); },
                     +[](TSClass_DatabaseProject& p) { p.CanModifyQuery(); },
                     +[](TSClass_DatabaseProject& p) { p.DatabaseOTD(); },
                     +[](TSClass_DatabaseProject& p) { p.ProjectIDClausel(); }})
    EXPECT_EQ(ToUtf8(ErrorText([&] { call(*project); })), "The project PRJ007 is not attached to an open database.");
}

// Either side can take a right away, and neither can give back what the other denies. Status 2,
// for instance, locks the measured data and the locations although the project flags are 0, yet
// leaves queries open to change.
TEST_F(DatabaseProject, RightsJoinTheProjectFlagsWithTheDatabases) {
  Attach();
  struct Case {
    int32_t status;           // database status flag
    // A procedure name blocks deleting and importing but not adding, which sets it apart from
    // status 4, where all three are refused.
    const char16_t* procedure;  // location creation procedure
    uint32_t flags;           // project flags word
    // Expected answers, in the order of the checks in the loop. Importing needs the right to add:
    // flag 2 takes both away and leaves deleting allowed, while flag 4 takes away deleting alone.
    bool readOnly, mesReadOnly, add, del, imp, modifyQuery;
  };
  const Case cases[] = {
      {0, u"", 0, false, false, true, true, true, true},
      {1, u"", 0, true, true, false, false, false, false},       // database read-only
      {2, u"", 0, false, true, false, false, false, true},       // queries only
      {4, u"", 0, false, false, false, false, false, true},      // queries and locations
      {0, u"doza", 0, false, false, true, false, false, true},   // locations created by DOZA
      {0, u"", 1, true, true, false, false, false, false},       // project read-only
      {0, u"", 2, false, false, false, true, false, true},       // no object insert
      {0, u"", 4, false, false, true, false, true, true},        // no object delete
      {0, u"", 16, false, false, true, true, true, false},       // queries read-only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "status " << c.status << " flags " << c.flags);
    // One project and one database serve the whole table, so each row sets all three inputs.
    // Otherwise "doza" from the fifth row would still block deleting and importing in the rows
    // after it.
    db->SetStatusFlag(c.status);
    db->DatabaseDefs().FLocCreateProc = c.procedure;
    project->ProjectParams()->SetPrjOptions(c.flags);
    EXPECT_EQ(project->IsReadOnly(), c.readOnly);
    EXPECT_EQ(project->MesDataReadOnly(), c.mesReadOnly);
    EXPECT_EQ(project->CanAddLocation(), c.add);
    EXPECT_EQ(project->CanDelLocation(), c.del);
    EXPECT_EQ(project->CanImpLocation(), c.imp);
    EXPECT_EQ(project->CanModifyQuery(), c.modifyQuery);
  }
  EXPECT_EQ(ToUtf8(project->DatabaseName()), "Main");
  EXPECT_FALSE(project->IsWebServerDB());
  // The answer follows the current type of the attached database, so changing the type on the same
  // object is enough to turn it.
  db->SetStavixDBType(TSDO_DataBaseType::REM_DataBase);
  EXPECT_TRUE(project->IsWebServerDB());
}

TEST_F(DatabaseProject, TheProjectStringLeavesOutAnEmptyAlias) {
  Attach();
  bool hasName = false;
  // The second field is the attached database's name, not the "FromParams" of the parameters. The
  // flag passed by reference reports whether the project has a name.
  EXPECT_EQ(ToUtf8(project->PROJECT_CreateString(hasName)), "1,Main,PRJ007,Harbour");
  EXPECT_TRUE(hasName);
  project->ProjectParams()->SetPrjAlias(u"HB");
  project->ProjectParams()->SetPrjName(String());
  // An empty name keeps its comma, so the alias stays the fifth field. An empty alias, as in the
  // first call, drops its comma too.
  EXPECT_EQ(ToUtf8(project->PROJECT_CreateString(hasName)), "1,Main,PRJ007,,HB");
  EXPECT_FALSE(hasName);
}

// ================================================================ SQL helpers

TEST_F(DatabaseProject, ConditionsBindTheProjectAndLocation) {
  Attach();
  // The quote in the id would end a text literal if it were written into the statement. The
  // rendered conditions show parameter names instead, numbered upwards from 16000 in the order of
  // the conditions.
  project->ProjectParams()->SetPrjID(u"P'7");
  EXPECT_EQ(ToUtf8(project->ProjectIDClausel().Render()), "(PRJ_ID = :P16000)");
  EXPECT_EQ(ToUtf8(project->SQL_GetLocIDClausel(7).Render()), "(PRJ_ID = :P16000) AND (LOCID = :P16001)");
  // The blank at the end belongs to the result, so a comparison with the bare table name would
  // fail.
  EXPECT_EQ(ToUtf8(project->SQL_GetTableName(u"LOC_LOCREG")), "STAVIX_LOC_LOCREG ");
  EXPECT_EQ(project->DatabaseStructures(), db->DatabaseStructures());
  EXPECT_EQ(project->DatabaseOTD(), db->DatabaseOTD());
  EXPECT_EQ(project->DatabaseINV(), nullptr);
  EXPECT_FALSE(project->HasDatTypes());
}

TEST_F(DatabaseProject, ValueListsCoverThisProjectOnly) {
  AttachSQLite();
  // The third row has the same LOCID 7 as the first and differs in its project, so leaving out
  // G3SOUND shows that the filter works on PRJ_ID.
  for (const char16_t* row : {u"('PRJ007', 7, 'G1BORLOG', 'PRJ0070007BRG000')", u"('PRJ007', 70, 'G2WELL', 'PRJ0070070BRG000')",
                              u"('PRJ070', 7, 'G3SOUND', 'PRJ0700007BRG000')"})
    db->ExecuteSQL(String(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID) VALUES ") + row);
  std::vector<String> values{u"kept"};
  // The table prefix and the "table.column" text together name STAVIX_LOC_LOCREG and its column
  // LOCTYPE. Values are appended to the list, and the result counts the two found, not the "kept"
  // that was there before.
  EXPECT_EQ(project->PROJECT_GetValueList(u"LOC_", u"LOCREG.LOCTYPE", values, true, TSDO_SQLCondition()), 2);
  EXPECT_EQ(values, (std::vector<String>{u"kept", u"G1BORLOG", u"G2WELL"}));
}

// ================================================================ object paths

TEST_F(DatabaseProject, ExchangeObjectStepsGoToTheOwningDatabase) {
  auto database = TS_Stavix::CreateStavixClassByID(kClassIdDatabase);
  // The parent given here is what the project takes as its owning database. The fixture's project
  // is a root object without a parent, which the last part of the test relies on.
  auto owned = TS_Stavix::CreateWithParent(TSClass_DatabaseProject::StaticClassInfo(), database.get());
  auto& p = static_cast<TSClass_DatabaseProject&>(*owned);
  p.ProjectParams()->SetPrjID(u"PRJ007");
  auto step = TS_Stavix::CreateRoot<TSClass_StavixObjectPathItem>();
  step->SetStavixObjectIdentifier(u"7");

  // until the configured database is built: not found, nothing inserted
  EXPECT_EQ(p.ObjectPathFindItem(kClassIdDatabaseObject, *step), nullptr);
  // A failed search or insert raises no error here: the outcome is left in the state of the step,
  // and callers have to read it there.
  EXPECT_EQ(step->PathItemState(), cpts_InvalidObjectIdentifier);
  p.ObjectPathInsertObject(kClassIdDatabaseObject, step.get(), Variant(String(u"<data/>")));
  EXPECT_EQ(step->PathItemState(), cpts_InvalidInsertObject);

  TS_Stavix* seenDatabase = nullptr;
  String inserted;
  TSClass_DatabaseProject* insertedInto = nullptr;
  // The service sets the state of the step itself, and the object it returns is handed on
  // unchanged as the result of the search.
  DatabaseProjectServices().ReadDatabaseObject = [&](TS_Stavix& d, TSClass_StavixObjectPathItem& s) -> TS_Stavix* {
    seenDatabase = &d;
    s.SetState(cpts_Successful, String());
    return &d;
  };
  DatabaseProjectServices().InsertDatabaseObject = [&](TS_Stavix&, TSClass_StavixObjectPathItem*,
                                                       TSClass_DatabaseProject& prj, const String& data) {
    insertedInto = &prj;
    inserted = data;
  };
  EXPECT_EQ(p.ObjectPathFindItem(kClassIdDatabaseObject, *step), database.get());
  EXPECT_EQ(seenDatabase, database.get());
  // The service takes its data as text, so the integer 42 arrives as "42". It also receives the
  // project on which the insert was called, besides the owning database.
  p.ObjectPathInsertObject(kClassIdDatabaseObject, step.get(), Variant(int32_t(42)));
  EXPECT_EQ(insertedInto, &p);
  EXPECT_EQ(ToUtf8(inserted), "42");

  // without an owning database the step is searched like any other
  seenDatabase = nullptr;
  // The services are still set at this point, so the null in seenDatabase shows that they are
  // passed over for lack of an owner, not for lack of a function.
  project->ObjectPathFindItem(kClassIdDatabaseObject, *step);
  EXPECT_EQ(seenDatabase, nullptr);
  inserted.clear();
  project->ObjectPathInsertObject(kClassIdDatabaseObject, step.get(), Variant(String(u"x")));
  EXPECT_TRUE(inserted.empty());
  EXPECT_EQ(step->PathItemState(), cpts_InvalidInsertObject);
}

// ================================================================ query relations

TEST_F(DatabaseProject, TheDefaultQueryIsReplacedOnceBySystemAllObjects) {
  // The replacement needs a default query in PrjDEF and a system query from the service. The test
  // adds them one at a time and expects false until both are there.
  Attach();
  EXPECT_FALSE(project->QUERREL_CheckAllObjectsReplace());  // no default query
  auto def = std::make_unique<TPJO_PrjDefObj>();
  def->Obj_Ident = -1;
  def->Obj_Desc = kPrjDefLocQuery;
  def->Obj_Name = u"Default";
  auto query = TS_Stavix::CreateRoot<TSClass_SQQueryHeader>();
  query->SetQueryType(TSQ_QueryType::sqsqt_AllObjects);
  // Set so that the later check can tell a reset flag from one that was false all along.
  query->Executed = true;
  def->Obj_TSData.reset(query.release());
  // The list takes the entry over through release(), so a plain pointer is kept to look at the
  // same entry after the replacement.
  TPJO_PrjDefObj* d = def.get();
  project->PrjDEF->Insert(def.release());

  EXPECT_FALSE(project->QUERREL_CheckAllObjectsReplace());  // no system query
  auto system = TS_Stavix::CreateRoot<TSClass_SQQueryHeader>();
  system->SetQueryName(u"Every object");
  system->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  String askedName;
  // Starts with the other kind, so that sqqrt_loc can only have come from the call.
  TSQ_QueryResultType askedKind = TSQ_QueryResultType::sqqrt_mes;
  // The result is handed over to the caller, so the service returns a copy. The system query stays
  // with the test, which renames it later.
  DatabaseProjectServices().FindReplaceDefaultQuery = [&](TPJO_Database&, TSQ_QueryResultType kind,
                                                          const String& name) {
    askedKind = kind;
    askedName = name;
    auto copy = TS_Stavix::CreateRoot<TSClass_SQQueryHeader>();
    copy->AssignClass(system.get());
    return copy;
  };
  EXPECT_TRUE(project->QUERREL_CheckAllObjectsReplace());
  EXPECT_EQ(ToUtf8(askedName), "All objects");
  EXPECT_EQ(askedKind, TSQ_QueryResultType::sqqrt_loc);
  // Fetched after the run, so it points to the content the entry holds by then. The last check
  // reads through it again and so relies on the second run leaving that object in place.
  auto* q = static_cast<TSClass_SQQueryHeader*>(d->Obj_TSData.get());
  // The changed type marks the query as replaced, while the execute type and the name of the entry
  // come from the system query.
  EXPECT_EQ(q->GetQueryType(), TSQ_QueryType::sqsqt_AllObjectsReplace);
  EXPECT_EQ(q->GetQueryExecuteType(), TSQ_QueryExecuteType::sqqet_group);
  EXPECT_EQ(ToUtf8(d->Obj_Name), "Every object");
  EXPECT_FALSE(q->Executed);  // the replaced content runs afresh
  // a second run changes nothing
  system->SetQueryName(u"Changed");
  EXPECT_FALSE(project->QUERREL_CheckAllObjectsReplace());
  EXPECT_EQ(ToUtf8(d->Obj_Name), "Every object");
  EXPECT_EQ(ToUtf8(q->QueryName()), "Every object");
}

TEST_F(DatabaseProject, StoredDefinitionOperationsGoToTheDatabase) {
  AttachSQLite();
  // Adding writes a row to the database and also appends the entry to PrjDEF. The returned pointer
  // refers to that list entry. Its description MESGROUP reflects the two arguments, measured data
  // and group.
  TPJO_PrjDefObj* made = project->QUERREL_AddProjectQuery(TSQ_QueryExecuteType::sqqet_group,
                                                          TSQ_QueryResultType::sqqrt_mes, u"Mine");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(project->PrjDEF->IndexOf(made), project->PrjDEF->Count() - 1);
  EXPECT_EQ(ToUtf8(made->Obj_Desc), "MESGROUP");
  EXPECT_GT(made->Obj_Ident, 0);

  // the stored row belongs to the project and reads back
  TPJO_PrjDefs stored;
  // A separate list is loaded, so the checks see what was stored and not the entry still held in
  // PrjDEF. The query content is then read by a call of its own.
  db->PRJDEF_LoadInfo(u"PRJ007", TSDO_SQLCondition(), true, stored);
  ASSERT_EQ(stored.Count(), 1);
  EXPECT_EQ(ToUtf8(stored.Item(0)->Obj_Name), "Mine");
  project->QUERREL_ReadPrjDefData(*stored.Item(0), kPrjDefQueryStreamID);
  ASSERT_NE(stored.Item(0)->Obj_TSData, nullptr);

  // copying needs a destination with a database
  auto destination = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
  EXPECT_THROW(project->QUERREL_CopyAllDefs(*destination), EStavixError);
  // Source and destination share one database here, so the project id alone keeps the copies
  // apart. It therefore has to be set before the copy runs.
  destination->ProjectDatabase = db.get();
  destination->ProjectParams()->SetPrjID(u"PRJ008");
  project->QUERREL_CopyAllDefs(*destination);
  TPJO_PrjDefs copied;
  db->PRJDEF_LoadInfo(u"PRJ008", TSDO_SQLCondition(), true, copied);
  ASSERT_EQ(copied.Count(), 1);
  EXPECT_EQ(ToUtf8(copied.Item(0)->Obj_Name), "Mine");
}

// ================================================================ object types

class DatabaseProjectTypes : public DatabaseProject {
 protected:
  void SetUp() override {
    DatabaseProject::SetUp();
    source = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* t = source->ObjectTypes()->AddObjectType(u"G1TEST", u"Test borehole", 1u << 2);
    // The object type refers to its table by name only. The structure of that table is added
    // separately below and must carry the same descriptor, LOCHEAD.
    t->TableNames()->AddString(u"LOCHEAD");
    auto* ts = static_cast<TSClass_TableStructure*>(
        source->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
    ts->Description()->SetTab_Desc(u"LOCHEAD");
    ts->Description()->SetTab_Type(1);
    ts->Description()->SetFlag(0, true);
    ts->Description()->SetTab_InvestigationType(u"BOH");
  }
  // Handed out as a plain pointer by the type service. The base TearDown clears that service
  // before this member is destroyed.
  StavixPtr<TSClass_ObjectTypeDefinitions> source;
};

TEST_F(DatabaseProjectTypes, CopiedObjectTypesAreRegisteredWithTablesAndInventoryTypes) {
  AttachSQLite();
  std::vector<String> offered;
  int updates = 0;
  bool takesNew = true;
  PJO_ObjectTypeServices().SystemObjectTypeDefinitions = [&] { return source.get(); };
  DatabaseProjectServices().AddPossibleInvTypes = [&](TPJO_Database&, const std::vector<String>& types) {
    offered = types;
    return takesNew;
  };
  DatabaseProjectServices().UpdateInvTypeTables = [&](TPJO_Database&) { ++updates; };

  // One call has to reach several places: the definitions in memory, the list of types in the
  // database, the table itself and the inventory types. The tables for inventory types are updated
  // when the service reports that it took new ones.
  project->PROJECT_PrepareCopyObjects(u"G1TEST", source.get());
  EXPECT_TRUE(db->DatabaseOTD()->HasObjectType(u"G1TEST", false));
  EXPECT_TRUE(db->LOCTYPE_IsInDatabase(u"G1TEST"));
  EXPECT_TRUE(db->TableInDBExists(u"STAVIX_LOC_LOCHEAD"));
  EXPECT_EQ(offered, (std::vector<String>{u"BOH"}));
  EXPECT_EQ(updates, 1);

  // known inventory types write nothing
  takesNew = false;
  offered.clear();
  // Preparing the same type again is allowed. BOH is offered once more, but the service now
  // answers false, so the count of updates stays at 1.
  project->PROJECT_PrepareCopyObjects(u"G1TEST", source.get());
  EXPECT_EQ(offered, (std::vector<String>{u"BOH"}));
  EXPECT_EQ(updates, 1);

  // a type the source lacks is refused by the registration
  EXPECT_THROW(project->PROJECT_RegisterLocType(u"NOTYPE", source.get(), {}, {}, 0), EStavixError);
}

}  // namespace
}  // namespace stavix
