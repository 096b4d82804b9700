// The object query's standard initialisers run over a project database (on
// SQLite and PostgreSQL), the node offers, the plug-in parameters, the
// inventory-type registers of the result, and a deleted location leaving
// the stored object groups of its project and database.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "QueryTestSupport.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "queries/SQResultMap.h"
#include "service/TS_StavixConfig.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/SQMeasurementDescription.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQTables.h"

using namespace stavix;

namespace {

// Builds object queries through their initialisers or by hand, runs them against a few rows
// inserted with plain SQL, and compares object identifiers, SQL text and stored groups with
// expected values. Services are registered first, then a database is opened and filled, then a
// query is set up, and ExecuteQuery turns it into the result objects that the checks read. One
// fixture owns its database and repeats its tests per backend; the other borrows a database from
// the application's registry. Several tests swap process-wide hooks, and these have to be put back
// or cleared because later tests in the same process share them.
constexpr const char16_t* kReg = u"STAVIX_LOC_LOCREG";

// The string parameter is the backend name, so a TEST_P body here must use SQL that both backends
// accept.
class SQQueryOperationsTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The query services are registered before the database is opened and before a test creates a
  // query.
  void SetUp() override {
    sqtest::PrepareQueries();
    RegisterQueryObjectQueryServices();
    RegisterQueryResultServices();
    file_ = sqtest::QueryTestFile();
    db = sqtest::OpenQueryDatabase(GetParam(), file_, skip_);
    // A skip in SetUp keeps the test body from running, but TearDown still runs, so it has to cope
    // with a null database.
    if (!db) GTEST_SKIP() << skip_;
    // Kept as a member so that a test can compare against the very text stored in the rows, even
    // when midnight passes during the test.
    today_ = Ext_Str::FormatDateTime(u"yyyymmdd", Ext_Str::NowDateTime());
    // DEMO01: 1 "one" (created today), 2 "two", 3 "three" (today); DEMO02: 1 "other" (today)
    struct Row {
      const char16_t* project;
      int loc;
      const char16_t* name;
      bool today;
    } rows[] = {{u"DEMO01", 1, u"one", true},
                {u"DEMO01", 2, u"two", false},
                {u"DEMO01", 3, u"three", true},
                {u"DEMO02", 1, u"other", true}};
    for (const Row& r : rows) {
      const String loc = IntToStr(r.loc);
      // The identifier is six characters of project, four digits of location and six of point, so
      // DEMO01 with location 2 gives DEMO010002TES000. The fixed "000" fits one-digit locations; a
      // row with location 10 would need a shorter filler. PHYSFILE takes the yyyymmdd text that
      // the created-today query compares.
      db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, LONGNAME, PHYSFILE) VALUES ('" +
                     String(r.project) + u"', " + loc + u", 'TESTLOC', '" + r.project + u"000" + loc +
                     u"TES000', '" + r.name + u"', '" + (r.today ? today_ : String(u"19991231")) + u"')");
    }
  }
  // The database is closed before its file is removed, because an open file cannot be deleted on
  // some platforms. The PostgreSQL run has no file to remove.
  void TearDown() override {
    db.reset();
    if (GetParam() == "SQLite") std::filesystem::remove(file_);
  }

  // Gives one line per result object in result order, so a comparison checks the sorting too. The
  // first ten characters of the identifier are project and location, as in "DEMO010003 three"; the
  // point part is cut off.
  static std::vector<std::string> Objects(const TSClass_SQQuery& q) {
    std::vector<std::string> out;
    for (int i = 0; i < q.ObjectCount(); ++i)
      out.push_back(ToUtf8(q.ObjectAt(i)->ObjectIdent().substr(0, 10) + u" " + q.ObjectAt(i)->VisName()));
    return out;
  }

  // The path is needed again in TearDown, and skip_ carries the reason shown when no database
  // could be opened.
  std::string file_, skip_;
  String today_;
  std::unique_ptr<TPJO_Database> db;
};

TEST_P(SQQueryOperationsTest, SimpleLocationQueryReplacesTheSingleQueriesAndTakesConditions) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  // Both kinds are set to values that differ from what the initialiser leaves, so the checks below
  // prove that it sets them itself.
  q->SetQueryResultType(TSQ_QueryResultType::sqqrt_mes);
  q->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
  // a condition on a query without single queries changes nothing
  q->AddCondition(u"X.LOCID", u"=1");
  EXPECT_EQ(q->Queries()->UnionQueries()->Count(), 0);
  // Three empty single queries stand in the union so that a count of one afterwards shows
  // replacement and not appending.
  for (int i = 0; i < 3; ++i) q->Queries()->UnionQueries()->AddQuery();

  // The field and the condition text are joined as they stand, which is why the operator and the
  // quotes are part of the last string. This call with true yields one display field; the later
  // call with false yields none.
  q->InitSimpleLocQuery(kReg, String(kReg) + u".PRJ_ID", u"='DEMO01'", true);
  ASSERT_EQ(q->Queries()->UnionQueries()->Count(), 1);
  EXPECT_EQ(q->GetQueryResultType(), TSQ_QueryResultType::sqqrt_loc);
  EXPECT_EQ(q->GetQueryExecuteType(), TSQ_QueryExecuteType::sqqet_sqlselect);
  // This reference holds until the next InitSimpleLocQuery, which throws the single queries away.
  TSClass_SQSingleQuery& single = *q->Queries()->UnionQueries()->Query(0);
  EXPECT_EQ(single.QueryType(), TSQ_SingleQueryType::sqsqt_UserTemplate);
  EXPECT_TRUE(single.Tables()->HasTable(kReg));
  EXPECT_EQ(single.TemplateDef()->Join()->JoinText(), kReg);
  EXPECT_EQ(single.TemplateDef()->DestFields()->PRJIDField(), String(kReg) + u".PRJ_ID");
  EXPECT_EQ(single.TemplateDef()->DestFields()->LOCIDField(), String(kReg) + u".LOCID");
  ASSERT_EQ(single.Where()->Count(), 1);
  EXPECT_TRUE(single.Where()->Or(0)->And(0)->Required());
  ASSERT_EQ(single.Visuals()->Count(), 1);
  EXPECT_EQ(single.Visuals()->Visual(0)->ExtendText(), u"");

  // a further condition joins the first branch
  q->AddCondition(String(kReg) + u".LOCID", u">1");
  ASSERT_EQ(single.Where()->Count(), 1);
  EXPECT_EQ(single.Where()->Or(0)->AndCount(), 2);
  // The first condition leaves locations 1, 2 and 3 of DEMO01, and LOCID >1 joined by AND drops
  // location 1. By name "three" sorts before "two", so location 3 comes first.
  q->ExecuteQuery(*db, nullptr, 0);
  // rows come ordered by the display field
  EXPECT_EQ(Objects(*q), (std::vector<std::string>{"DEMO010003 three", "DEMO010002 two"}));

  // without a condition field there is no branch; a later condition makes the first one
  q->InitSimpleLocQuery(kReg, String(), String(), false);
  // Fetched anew because the initialiser replaced the single query that the earlier reference
  // named.
  TSClass_SQSingleQuery& plain = *q->Queries()->UnionQueries()->Query(0);
  EXPECT_EQ(plain.Where()->Count(), 0);
  EXPECT_EQ(plain.Visuals()->Count(), 0);
  q->AddCondition(String(kReg) + u".PRJ_ID", u"='DEMO02'");
  EXPECT_EQ(plain.Where()->Count(), 1);
  // The same query object has already run once above, so its executed flag is cleared by hand
  // before it runs again.
  q->Executed = false;
  q->ExecuteQuery(*db, nullptr, 0);
  ASSERT_EQ(q->ObjectCount(), 1);
  // DEMO02 holds a single location, so one object proves that the late condition reached the SQL;
  // without it four rows would come back.
  EXPECT_EQ(q->ObjectAt(0)->ObjectIdent().substr(0, 10), u"DEMO020001");
}

TEST_P(SQQueryOperationsTest, CreatedTodayAndVirtualProjectQueriesAppend) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  q->InitCreateLocNowQuery(kReg);
  TSClass_SQSingleQuery& now = *q->Queries()->UnionQueries()->Query(0);
  // the date is read again in case the day changed in between
  const String today = Ext_Str::FormatDateTime(u"yyyymmdd", Ext_Str::NowDateTime());
  ASSERT_EQ(now.Where()->Count(), 1);
  const TSClass_SQAnd& cond = *now.Where()->Or(0)->And(0);
  EXPECT_EQ(cond.FieldName(), String(kReg) + u".PHYSFILE");
  // The initialiser read the clock after SetUp and before the line above, so its date equals at
  // least one of the two readings, even around midnight.
  EXPECT_TRUE(cond.Condition() == u"='" + today_ + u"'" || cond.Condition() == u"='" + today + u"'");
  EXPECT_EQ(today.size(), 8u);
  q->ExecuteQuery(*db, nullptr, 0);
  // There is no project condition, so both projects contribute. DEMO01/2 carries 19991231 and
  // drops out, and the rest are sorted by name: one, other, three.
  EXPECT_EQ(Objects(*q), (std::vector<std::string>{"DEMO010001 one", "DEMO020001 other", "DEMO010003 three"}));

  // the virtual project's locations: a user SQL over the prefix's table, appended
  db->ExecuteSQL(u"CREATE TABLE STAVIX_ZODI_PRJLOC (PNR INTEGER, PRJ_ID VARCHAR(6), LOCID INTEGER, "
                 u"LONGNAME VARCHAR(40))");
  db->ExecuteSQL(u"INSERT INTO STAVIX_ZODI_PRJLOC VALUES (7, 'DEMO01', 2, 'two in 7')");
  // The row with number 8 is there to show that the PNR condition filters; without it DEMO02/1
  // would turn up in the result as well.
  db->ExecuteSQL(u"INSERT INTO STAVIX_ZODI_PRJLOC VALUES (8, 'DEMO02', 1, 'other in 8')");
  auto v = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  // The table name is the prefix followed by _ZODI_PRJLOC, and the last argument is appended to
  // it, so it must bring its own dot: STAVIX_ZODI_PRJLOC.LONGNAME.
  v->InitZODIProjectQuery(7, u"STAVIX", u".LONGNAME");
  EXPECT_EQ(v->GetQueryType(), TSQ_QueryType::sqsqt_VirtualProjekt);
  TSClass_SQSingleQuery& zodi = *v->Queries()->UnionQueries()->Query(0);
  EXPECT_EQ(zodi.UserSQLText(),
            u"SELECT STAVIX_ZODI_PRJLOC.PRJ_ID,STAVIX_ZODI_PRJLOC.LOCID,STAVIX_ZODI_PRJLOC.LONGNAME FROM "
            u"STAVIX_ZODI_PRJLOC WHERE STAVIX_ZODI_PRJLOC.PNR = 7");
  EXPECT_EQ(zodi.Visuals()->Visual(0)->FieldName(), u"STAVIX_ZODI_PRJLOC.LONGNAME");
  v->ExecuteQuery(*db, nullptr, 0);
  // The display name is the one stored in the virtual project's table, "two in 7", and not the
  // "two" of the location register.
  EXPECT_EQ(Objects(*v), (std::vector<std::string>{"DEMO010002 two in 7"}));

  // names that are no plain identifiers add nothing
  for (const auto& [prefix, field] : std::vector<std::pair<String, String>>{
           {u"X; DROP TABLE T --", u".LONGNAME"}, {u"STAVIX", u".LONGNAME FROM T --"}, {u"STAVIX", u""},
           {u"STAVIX", u"LONGNAME"}, {u"STAVIX", u".A.B"}, {u"STAVIX", u"."}}) {
    // Prefix and field go into the SQL as text and cannot be bound, so they are checked first. The
    // field has to be a dot followed by one identifier: an empty text, a missing dot, a second
    // part and a lone dot are all refused.
    EXPECT_THROW(v->InitZODIProjectQuery(1, prefix, field), EStavixError) << ToUtf8(prefix + field);
  }
  // The count is still that of the one good call above, so a refused call throws without leaving a
  // half-built single query behind.
  EXPECT_EQ(v->Queries()->UnionQueries()->Count(), 1);

  // a second initialiser appends: the union of both
  q->InitCreateLocNowQuery(kReg);
  // Unlike InitSimpleLocQuery, this initialiser keeps what is there, so calling it twice on one
  // query runs the same selection twice in the union.
  EXPECT_EQ(q->Queries()->UnionQueries()->Count(), 2);
}

TEST_P(SQQueryOperationsTest, PluginParamsOfTheFirstSingleQuery) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  // Without a single query the text is empty, with no section header either.
  EXPECT_EQ(q->LastSQueryPluginParams(*db), u"");
  q->InitSimpleLocQuery(kReg, String(kReg) + u".PRJ_ID", u"='DEMO01'", true);
  const String params = q->LastSQueryPluginParams(*db);
  std::vector<String> items;
  // The expected text is put together from the same parameter list the single query delivers, so
  // this test fixes the framing and leaves the SQL parts themselves open.
  q->Queries()->UnionQueries()->Query(0)->GetTemplateSQLParams(*db, items);
  ASSERT_EQ(items.size(), 4u);
  String expected = u"[Query]\r\n";
  for (const String& item : items) expected += item + u"\r\n";
  // The section is the header line, one line per item and an empty line at the end, each closed by
  // CR LF.
  EXPECT_EQ(params, expected + u"\r\n");
  // Sixteen characters are 7 for [Query], 2 for the line end and 7 for SELECT=, so the SELECT item
  // has to be the first.
  EXPECT_EQ(params.substr(0, 16), u"[Query]\r\nSELECT=");
}

// A deleted location leaves the groups of its project and of the database;
// queries and groups of other projects keep their content.
TEST_P(SQQueryOperationsTest, DeletedLocationLeavesTheStoredGroups) {
  // The group kind matters: a group is stored together with its result objects, while an ordinary
  // query is stored without them and would read back empty.
  auto makeGroup = [&](const String& name, const std::vector<String>& ids) {
    auto g = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    g->SetQueryName(name);
    g->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
    g->MakeResultFromObjectIDs(*db, ids);
    return g;
  };
  TPJO_PrjDefs projectDefs, databaseDefs;
  // Obj_Ident is the number under which the group was stored; it is kept because idsOf loads the
  // group again by owner and number.
  const int32_t inProject =
      db->PRJDEF_AddQuery(*makeGroup(u"p", {u"DEMO010001???000", u"DEMO010002???000"}), u"DEMO01", projectDefs)
          ->Obj_Ident;
  const int32_t inDatabase =
      db->PRJDEF_AddQuery(*makeGroup(u"d", {u"DEMO010002???000", u"DEMO020001???000"}), kPrjDefDatabaseID,
                          databaseDefs)
          ->Obj_Ident;
  // Reads the group from the database on each call, so the comparison sees what a delete has
  // stored and not the query object built in memory. A stored object that is no query gives an
  // empty list.
  auto idsOf = [&](const String& owner, int32_t ident) {
    TPJO_PrjDefObj stored;
    stored.Obj_Ident = ident;
    db->PRJDEF_LoadData(owner, stored, kSQQueryStreamIdentifier);
    std::vector<String> ids;
    if (auto* g = dynamic_cast<TSClass_SQQuery*>(stored.Obj_TSData.get())) g->QueryResult()->GetObjects()->GetObjectIDs(ids);
    return ids;
  };

  auto project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
  project->ProjectParams()->SetPrjID(u"DEMO01");
  project->ProjectParams()->SetPrjDatabaseName(u"Demo");
  // The project gets a plain pointer to the fixture's database. The local project is destroyed at
  // the end of the test, before TearDown closes that database.
  project->ProjectDatabase = db.get();
  // a delete that fails keeps the groups as they were: both go back together
  auto& deleteMeasurements = ObjectCopyServices().DeleteMeasurements;
  // This has to be a copy: the name above is a reference to the shared hook and would show the
  // replacement after the next assignment.
  const auto savedDelete = deleteMeasurements;
  deleteMeasurements = [](TPJO_Database&, const String&, const String&, int32_t) {
    throw EStavixError::CreateStr(u"the measurements cannot be deleted");
  };
  EXPECT_THROW(
      project->OBJECT_DeleteObject(2, uint8_t(TPJ_DeleteObjectOption::doopt_CheckRemoveObjectFromGroups)),
      EStavixError);
  // Restored before the next deletes, which have to succeed, and because the hook outlives this
  // test.
  deleteMeasurements = savedDelete;
  EXPECT_EQ(idsOf(u"DEMO01", inProject), (std::vector<String>{u"DEMO010001???000", u"DEMO010002???000"}));
  EXPECT_EQ(idsOf(kPrjDefDatabaseID, inDatabase), (std::vector<String>{u"DEMO010002???000", u"DEMO020001???000"}));
  // without the option the groups keep the object (location 1 stays in the project group)
  project->OBJECT_DeleteObject(1, 0);
  // With the option, DEMO01/2 leaves both groups: the project group goes from locations 1 and 2 to
  // 1, and the database group keeps DEMO02/1. DEMO01/1 was deleted without it and therefore
  // remains listed although the location is gone.
  project->OBJECT_DeleteObject(2, uint8_t(TPJ_DeleteObjectOption::doopt_CheckRemoveObjectFromGroups));
  EXPECT_EQ(idsOf(u"DEMO01", inProject), (std::vector<String>{u"DEMO010001???000"}));
  EXPECT_EQ(idsOf(kPrjDefDatabaseID, inDatabase), (std::vector<String>{u"DEMO020001???000"}));
}

// The values are the names passed to OpenQueryDatabase and compared in TearDown, so their spelling
// must match there. A backend that cannot be opened shows up as skipped.
INSTANTIATE_TEST_SUITE_P(Backends, SQQueryOperationsTest, ::testing::Values("SQLite", "PostgreSQL"));

// ---------------------------------------------------------------- without a database

TEST(SQQueryNodeOffers, CreateAndExchangeExportByQueryKind) {
  sqtest::PrepareQueries();
  AddQueryObjectQueryClasses();
  auto systemOTD = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  // The one registered type is what separates the descriptors in the table below: G1BORLOG is
  // found, NOSUCH and abdbsep3 are not.
  systemOTD->ObjectTypes()->AddObjectType(u"G1BORLOG", u"Borehole", 0);
  auto& hook = PJO_ObjectTypeServices().SystemObjectTypeDefinitions;
  const auto saved = hook;
  // The hook hands out a pointer owned by this test, so it must not stay installed after the test
  // ends.
  hook = [&] { return systemOTD.get(); };
  using QT = TSQ_QueryType;
  // Creating is offered for the two all-objects kinds and for a location type that the system
  // definitions know. The descriptor does not help other kinds: a user query with G1BORLOG cannot
  // create. Export is offered for the listed kinds except location types.
  struct Case {
    QT type;
    const char16_t* descriptor;
    bool createLoc;
    bool sepExport;
  } cases[] = {
      {QT::sqsqt_AllObjects, u"", true, true},          {QT::sqsqt_AllObjectsReplace, u"", true, true},
      {QT::sqsqt_LocTypes, u"G1BORLOG", true, false},   {QT::sqsqt_LocTypes, u"NOSUCH", false, false},
      {QT::sqsqt_LocTypes, u"abdbsep3", false, false},  {QT::sqsqt_User, u"G1BORLOG", false, true},
      {QT::sqsqt_InvTypes, u"G1BORLOG", false, true},   {QT::sqsqt_VirtualProjekt, u"", false, true},
  };
  for (const Case& c : cases) {
    auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    q->SetQueryType(c.type);
    q->ObjectDescriptor = c.descriptor;
    EXPECT_EQ(q->CanCreateLoc(), c.createLoc) << int(c.type) << " " << ToUtf8(c.descriptor);
    EXPECT_EQ(q->CanSEPExport(), c.sepExport) << int(c.type) << " " << ToUtf8(c.descriptor);
  }
  // without system definitions no location type can create
  hook = nullptr;
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  q->SetQueryType(QT::sqsqt_LocTypes);
  q->ObjectDescriptor = u"G1BORLOG";
  EXPECT_FALSE(q->CanCreateLoc());
  // The checks above are EXPECTs, which continue after a failure, so a failed comparison does not
  // keep the hook from being restored.
  hook = saved;
}

// Answers in place of a real measurement description and knows three inventory types. The data
// type search and the type list stay empty, so the register type alone decides what the query
// reports.
class RegisterTypes final : public ISQMeasurementDescription {
 public:
  bool HasDescription(const TPJO_Database&) const override { return true; }
  bool FindDataType(const TPJO_Database&, StringView, TSQ_MesDataTypeInfo&, TSClass_FieldDefs*) const override {
    return false;
  }
  void GetInvTypes(const TPJO_Database&, std::vector<TSQ_MesInvTypeInfo>&) const override {}
  // The text asked for is the three-letter part of a point identifier, such as FIL in
  // DEMO010001FIL001. Other letters give Unknown, which counts as neither filter nor sample.
  TMesPointRegType InvTypeRegType(const TPJO_Database&, StringView invType) const override {
    if (invType == u"FIL") return TMesPointRegType::mprt_FilReg;
    if (invType == u"PRB") return TMesPointRegType::mprt_PrbReg;
    if (invType == u"LOC") return TMesPointRegType::mprt_LocReg;
    return TMesPointRegType::mprt_Unknown;
  }
};

TEST(SQQueryNodeOffers, ObjectsInFilterOrSampleRegisters) {
  sqtest::PrepareQueries();
  AddQueryObjectQueryClasses();
  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"Demo");
  // One filter or sample point is enough, wherever it stands. In the last case XYZ is unknown and
  // must not end the search, because PRB follows it; an empty result and pure locations give
  // false.
  struct Case {
    std::vector<String> ids;
    bool expected;
  } cases[] = {
      {{}, false},
      {{u"DEMO010001???000", u"DEMO010001LOC001"}, false},
      {{u"DEMO010001LOC001", u"DEMO010001FIL001"}, true},
      {{u"DEMO010001XYZ001", u"DEMO010002PRB004"}, true},
  };
  RegisterTypes types;
  for (const Case& c : cases) {
    auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    q->MakeResultFromObjectIDs(db, c.ids);
    // The same query is asked twice, first without a description and then with one. The answer
    // changes, so it is worked out on each call and not remembered in the query.
    SetSQMeasurementDescription(nullptr);
    EXPECT_FALSE(q->ObjectsHasFILPRBRegType(db)) << "no description, no inventory types";
    SetSQMeasurementDescription(&types);
    EXPECT_EQ(q->ObjectsHasFILPRBRegType(db), c.expected) << c.ids.size();
  }
  // The description is registered as a plain pointer to a local object, so it is taken out before
  // that object goes out of scope.
  SetSQMeasurementDescription(nullptr);
}

// ---------------------------------------------------------------- projects of the result

// One SQLite project database in the application's registry, projects
// DEMO01 and DEMO02, a location of type TESTLOC in each.
class SQQueryProjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqtest::PrepareQueries();
    RegisterQueryObjectQueryServices();
    db = sqtest::OpenTwoProjectRegistry("qops", folder_);
    // The location type has to be known before its tables are checked, and both steps come before
    // the rows are inserted.
    sqtest::AddTestLocType(*db);
    db->TABLES_CheckObjectTypeLOCTables(u"TESTLOC");
    struct Row {
      const char16_t* project;
      const char16_t* x;
      const char16_t* name;
    } rows[] = {{u"DEMO01", u"3500000", u"B1"}, {u"DEMO02", u"3600000", u"C1"}};
    for (const Row& r : rows) {
      const String p = r.project;
      db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, XCOORD, YCOORD, LONGNAME) "
                     u"VALUES ('" + p + u"', 1, 'TESTLOC', '" + p + u"0001TES000', " + r.x + u", 5800000, '" +
                     r.name + u"')");
      // The remark lies in a second table, which lets a test tell a fully loaded location from one
      // read from the register alone.
      db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_TLHEAD (PRJ_ID, LOCID, REMARK) VALUES ('" + p + u"', 1, '" + r.name +
                     u" noted')");
    }
  }

  // The application goes first because its registry holds the database inside the folder. The
  // removal uses an error code, so a file that cannot be deleted does not throw out of TearDown.
  void TearDown() override {
    SQ_SetMapPageBuilder(nullptr);
    FreeStavixApplication();
    FreeStavixConfig();
    PJO_OpenServices().MainConfigFileName = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  std::string folder_;
  // Borrowed from the registry: it is not deleted here and is invalid once FreeStavixApplication
  // has run.
  TPJO_Database* db = nullptr;
};

TEST_F(SQQueryProjectsTest, ProjectsAndLocationsOnlyAfterARun) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  q->SetQueryName(u"Q");
  TSClass_SQSingleQuery* single = q->Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  // The ORDER BY makes DEMO02 the second object, which the checks after the run rely on.
  single->SetUserSQLText(u"SELECT PRJ_ID, LOCID, LONGNAME FROM STAVIX_LOC_LOCREG ORDER BY PRJ_ID");
  // a result made before a run: nothing is opened or read through the query
  q->QueryResult()->MakeResultFromObjectID(u"Demo", u"DEMO020001???000", true);
  // This object belongs to the result made by hand. The run below builds a new result, so the
  // reference is not used beyond that point.
  const TSClass_SQResultObject& early = *q->ObjectAt(0);
  const TPJ_LocRegLoadSet locOnly{TPJ_LocRegLoad::lrlLOC};
  // Project and location exist in the database, so the null here comes from the missing run and
  // not from a failed search.
  EXPECT_EQ(q->ProjektNeeded(early), nullptr);
  EXPECT_EQ(q->ReadLOCREGInfo(early, locOnly, TUnitType::tuc_metric), nullptr);
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  EXPECT_EQ(q->QLoadStavixObject(early, *location, TTableTypeSet(), TTableTypeSet()), nullptr);

  // The page consists of the placeholder alone, so the HTML the query returns is exactly the list
  // of locations. Dividing by 100000 turns the stored coordinates into short numbers: 5800000
  // becomes 58 and 3500000 becomes 35.
  class Builder : public TSQ_MapPageBuilder {
   public:
    int32_t GetEPSGCode() const override { return 31467; }
    String PrepareGoogleMapHTML(bool& showMessageOnly, std::vector<String>&) const override {
      showMessageOnly = false;
      return u"[$%LocationFragment$]";
    }
    uint8_t GetMaxConfiguredCount() const override { return 10; }
    bool CoordToGeoCS(int32_t, double& y, double& x) const override {
      y /= 100000;
      x /= 100000;
      return true;
    }
  };
  SQ_SetMapPageBuilder(std::make_shared<Builder>());
  bool messageOnly = false;
  std::vector<String> temp;
  // The result already holds one object, yet the list stays empty until the query has run.
  EXPECT_EQ(q->GetGoogleMapsHtml(messageOnly, temp), u"[]");

  q->ExecuteQuery(*db, nullptr, 0);
  ASSERT_EQ(q->ObjectCount(), 2);
  const TSClass_SQResultObject& second = *q->ObjectAt(1);
  TSClass_DatabaseProject* project = q->ProjektNeeded(second);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->ProjectID(), u"DEMO02");
  TPJO_LOCRegInfo* info = q->ReadLOCREGInfo(second, locOnly, TUnitType::tuc_metric);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->InvID(), u"DEMO020001TES000");

  // The pointer equals the one from ProjektNeeded, so the project is opened once and used again.
  EXPECT_EQ(q->QLoadStavixObject(second, *location, TTableTypeSet(), TTableTypeSet()), project);
  EXPECT_EQ(location->GENDATA_GetFieldContent(u"REMARK"), u"C1 noted");
  EXPECT_EQ(q->GetGoogleMapsHtml(messageOnly, temp),
            u"[['B1',58,35,'DEMO010001TES000'],['C1',58,36,'DEMO020001TES000']]");
}

TEST_F(SQQueryProjectsTest, ChangedObjectNameFromTheDisplayFieldsOfItsSingleQuery) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  TSClass_SQSingleQuery* single = q->Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  single->SetUserSQLText(u"SELECT PRJ_ID, LOCID, LONGNAME FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = 'DEMO02'");
  q->ExecuteQuery(*db, nullptr, 0);
  ASSERT_EQ(q->ObjectCount(), 1);
  TSClass_SQResultObject& object = *q->ObjectAt(0);
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // The names below are rebuilt from this location's fields, so a failed load ends the test here.
  ASSERT_NE(q->QLoadStavixObject(object, *location, TTableTypeSet(), TTableTypeSet()), nullptr);

  // The name is built by adding value and text for each display field in turn. The T before the
  // dot is no table of the query; the part behind it picks the field. An unknown field adds its
  // text without a value, and an empty field name is skipped with its text, so the fourth case
  // gives "?1".
  struct Case {
    std::vector<std::pair<const char16_t*, const char16_t*>> visuals;  // field name, text after the value
    const char16_t* name;
    bool found;
  } cases[] = {
      {{}, u"", false},
      {{{u"T.LOCID", u" / "}, {u"T.PRJ_ID", u": "}, {u"T.REMARK", u"."}}, u"1 / DEMO02: C1 noted.", true},
      // the outcome of the last field counts; a field without a table part is looked up as ""
      {{{u"T.REMARK", u""}, {u"T.NOSUCH", u"!"}}, u"C1 noted!", false},
      {{{u"T.NOSUCH", u"?"}, {u"", u"skipped"}, {u"T.LOCID", u""}}, u"?1", true},
      {{{u"REMARK", u"-"}}, u"-", false},
  };
  for (const Case& c : cases) {
    single->Visuals()->FreeAll();
    for (const auto& [field, text] : c.visuals) single->Visuals()->AddVisual(field, text);
    // Starts as the opposite of the expected value, so a call that leaves the flag untouched
    // fails.
    bool found = !c.found;
    EXPECT_EQ(q->GetChangedObjectName(object, *location, found), c.name);
    EXPECT_EQ(found, c.found) << ToUtf8(c.name);
  }

  // an object added otherwise, or whose single query is gone, has no name to rebuild
  q->InitSimpleLocQuery(kReg, String(), String(), true);
  bool found = true;
  EXPECT_EQ(q->GetChangedObjectName(object, *location, found), u"");
  EXPECT_FALSE(found);
  TSClass_SQResultObject* added = q->QueryResult()->GetObjects()->AddLocationObject(u"DEMO02", 1, u"x");
  EXPECT_EQ(q->GetChangedObjectName(*added, *location, found), u"");
}

}  // namespace
