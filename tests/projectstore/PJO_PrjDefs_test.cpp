// Project definitions of a project database on SQLite files: the stored
// queries and groups (header row and query BLOB), the owner filter, copies
// between projects and databases, the default queries built in memory, the
// removal of deleted objects from groups and the errors of failing steps.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>
#include <utility>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_StringList.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SQQuery.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using DB = TPJO_Database;
using QET = TSQ_QueryExecuteType;
using QRT = TSQ_QueryResultType;

std::string U8(const String& s) { return ToUtf8(s); }

// Fixture with a new project database in db and, when a test asks for it, a second one in dest.
// Put writes a definition through PRJDEF_HandleData; Rows and Stored read the table back without
// the lists under test, Rows the header columns by SQL and Stored the query from the BLOB. The
// service hooks belong to the class and not to a database, so they are cleared before and after
// each test.
class PJOPrjDefs : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    base_ = prjtest::TestFileBase("prjdefs");
    // Display switches written with WriteRegBool go to a settings file of this test, so they
    // neither depend on nor affect another one.
    SetSettingsFileName(base_ + "_settings.ini");
    DB::PRJDEF_QueryServices() = {};
    DB::PRJDEF_MeasurementServices() = {};
    db = Create(base_ + ".db");
  }
  void TearDown() override {
    // Both databases are closed before their files are deleted below.
    db.reset();
    dest.reset();
    // The hooks capture locals or the fixture by reference; once the test is over, calling one
    // would touch dead objects.
    DB::PRJDEF_QueryServices() = {};
    DB::PRJDEF_MeasurementServices() = {};
    SetSettingsFileName(std::string());
    // Most tests never create the second database; removing a file that does not exist is no
    // error.
    for (const char* ext : {".db", "_dest.db", "_settings.ini"}) fs::remove(base_ + ext);
  }

  // A new project database with its system tables.
  static std::unique_ptr<DB> Create(const std::string& file) { return prjtest::NewProjectDatabase(file); }
  void CreateDest() { dest = Create(base_ + "_dest.db"); }

  // Stores a definition with the given header (and a query when named).
  static void Put(DB& d, const String& project, int32_t id, const String& kind, const String& name,
                  const String& owner, const String& queryName = String()) {
    TPJO_PrjDefObj def;
    def.Obj_Ident = id;
    def.Obj_Desc = kind;
    def.Obj_Name = name;
    def.Obj_Owner = owner;
    // The option is derived from the id, so a row shows which definition it came from: id 7 is
    // stored with option 70.
    def.Obj_Opt = id * 10;
    // Without a query name Obj_TSData stays null and only the header has content.
    if (!queryName.empty()) {
      auto q = TS_Stavix::CreateRoot<TSClass_SQQueryHeader>();
      q->SetQueryName(queryName);
      // The execute type follows the kind, so a MESGROUP definition carries a group query and a
      // LOCQUERY one a select.
      q->SetQueryExecuteType(kind.find(u"GROUP") != String::npos ? QET::sqqet_group : QET::sqqet_sqlselect);
      def.Obj_TSData = std::move(q);
    }
    // HandleData takes the pointer by reference because a delete sets it to null, so it needs a
    // variable. With a null list the definition remains this function's own local object.
    TPJO_PrjDefObj* p = &def;
    d.PRJDEF_HandleData(DB::kPrjDefInsert, project, nullptr, p);
  }
  // The rows of the table as "project/id/kind/name/opt/owner", ordered by project and id.
  static std::vector<std::string> Rows(DB& d) {
    std::vector<String> v;
    // In SQL a null operand makes the whole concatenation null, so option and owner are replaced
    // by an empty text; a row without an owner would otherwise be lost.
    d.GetValueListUserSQL(
        u"SELECT PRJ_ID || '/' || OBJ_ID || '/' || OBJ_DESC || '/' || OBJ_NAME || '/' || COALESCE(OBJ_OPT, '') "
        u"|| '/' || COALESCE(OBJ_OWNER, '') FROM STAVIX_SYS_PRJDEFS ORDER BY PRJ_ID, OBJ_ID",
        &v);
    std::vector<std::string> out;
    for (const String& s : v) out.push_back(U8(s));
    return out;
  }
  static std::vector<std::string> Names(const TPJO_PrjDefs& list) {
    std::vector<std::string> out;
    for (const TPJO_PrjDefObj* d : list) out.push_back(U8(d->Obj_Name));
    return out;
  }
  // The query stored in a row, loaded as a fresh definition would load it.
  static StavixPtr<TS_Stavix> Stored(DB& d, const String& project, int32_t id) {
    TPJO_PrjDefObj def;
    // Project and id are enough to find the row; name and kind serve only the error message.
    def.Obj_Ident = id;
    d.PRJDEF_LoadData(project, def, kSQQueryStreamIdentifier);
    // A member of a local is not moved implicitly on return, so the ownership has to be passed on
    // explicitly.
    return std::move(def.Obj_TSData);
  }
  // Gives null when no query is loaded or when the data is of another class. The definition keeps
  // the ownership.
  static TSClass_SQQueryHeader* Q(const TPJO_PrjDefObj* d) { return dynamic_cast<TSClass_SQQueryHeader*>(d->Obj_TSData.get()); }
  // Message lines of an error.
  template <class F>
  static std::vector<String> ErrorLines(F&& f) {
    try {
      f();
    } catch (const EStavixError& e) {
      // Only an EStavixError is taken apart into its lines; any other exception passes through and
      // fails the test.
      return e.Errors();
    }
    ADD_FAILURE() << "no error";
    return {};
  }
  static bool HasLine(const std::vector<String>& lines, const String& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::string base_;
  std::unique_ptr<DB> db;
  std::unique_ptr<DB> dest;
};

// ================================================================ stored definitions

TEST_F(PJOPrjDefs, AddQueryStoresKindNameAndOwnerUnderFreeIds) {
  // The kind is put together from result and execute type, for example mes and group to MESGROUP.
  // An empty name is replaced by a default that differs for groups and queries, and the user name
  // is stored in upper case as the owner.
  struct Case {
    QET exec;
    QRT result;
    const char16_t* name;
    const char* kind;
    const char* stored;
  } cases[] = {
      {QET::sqqet_group, QRT::sqqrt_mes, u"", "MESGROUP", "New group"},
      {QET::sqqet_sqlselect, QRT::sqqrt_loc, u"", "LOCQUERY", "New query"},
      {QET::sqqet_group, QRT::sqqrt_loc, u"Wells", "LOCGROUP", "Wells"},
      {QET::sqqet_sqlselect, QRT::sqqrt_mes, u"Levels", "MESQUERY", "Levels"},
  };
  db->SetUserName(u"miller");
  TPJO_PrjDefs list;
  int32_t id = 0;
  for (const Case& c : cases) {
    TPJO_PrjDefObj* d = db->PRJDEF_AddQuery(c.exec, c.result, list, u"P1", c.name);
    ASSERT_NE(d, nullptr);
    // Ids start at 1 in an empty table and go up by one with each definition.
    EXPECT_EQ(d->Obj_Ident, ++id);
    EXPECT_EQ(U8(d->Obj_Desc), c.kind);
    EXPECT_EQ(U8(d->Obj_Name), c.stored);
    EXPECT_EQ(U8(d->Obj_Owner), "MILLER");
    ASSERT_NE(Q(d), nullptr);
    EXPECT_EQ(Q(d)->GetQueryExecuteType(), c.exec);
    EXPECT_EQ(Q(d)->GetQueryResultType(), c.result);
    // The query inside the definition gets the same name as the header, also when that name is the
    // default.
    EXPECT_EQ(U8(Q(d)->QueryName()), c.stored);
  }
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(db->LastPrjDefObjID, 4);
  EXPECT_EQ(Rows(*db), (std::vector<std::string>{"P1/1/MESGROUP/New group/0/MILLER", "P1/2/LOCQUERY/New query/0/MILLER",
                                                 "P1/3/LOCGROUP/Wells/0/MILLER", "P1/4/MESQUERY/Levels/0/MILLER"}));
  // the database's own definitions go into DatabaseDEF under DBDEF
  TPJO_PrjDefObj* own = db->PRJDEF_AddDatabaseQuery(QET::sqqet_sqlselect, QRT::sqqrt_loc, u"Mine");
  // Ids are counted over all projects: after the four of P1 the definition under DBDEF gets 5, not
  // 1.
  EXPECT_EQ(own->Obj_Ident, 5);
  EXPECT_EQ(db->DatabaseDEF()->Count(), 1);
  // Rows sorts by project first, and DBDEF comes before P1.
  EXPECT_EQ(Rows(*db).front(), "DBDEF/5/LOCQUERY/Mine/0/MILLER");
}

// The first new definition gives a table made without a key the row key of
// project and id: a second row of that project and id is refused, the same
// id in another project (a copy keeps the id of its source) is not. A table
// whose rows already share a key cannot get it and still takes new ones.
TEST_F(PJOPrjDefs, NewDefinitionsGiveTheTableItsRowKey) {
  db->SetUserName(u"miller");
  TPJO_PrjDefs list;
  // This call sets up the key. Put goes straight to HandleData, which does not, so the order of
  // these lines matters.
  ASSERT_EQ(db->PRJDEF_AddQuery(QET::sqqet_sqlselect, QRT::sqqrt_loc, list, u"P1", u"first")->Obj_Ident, 1);
  EXPECT_THROW(Put(*db, u"P1", 1, kPrjDefLocQuery, u"twice", u""), EStavixError);
  EXPECT_NO_THROW(Put(*db, u"P2", 1, kPrjDefLocQuery, u"copied", u""));
  EXPECT_EQ(Rows(*db), (std::vector<std::string>{"P1/1/LOCQUERY/first/0/MILLER", "P2/1/LOCQUERY/copied/10/"}));

  CreateDest();
  // Two equal keys are stored before the first PRJDEF_AddQuery on this database, so the key cannot
  // be laid over them.
  Put(*dest, u"P1", 1, kPrjDefLocQuery, u"one", u"");
  Put(*dest, u"P1", 1, kPrjDefLocQuery, u"one again", u"");
  // The new id is still one above the highest stored: both rows have 1, so it is 2, and the table
  // ends with three rows.
  EXPECT_EQ(dest->PRJDEF_AddQuery(QET::sqqet_sqlselect, QRT::sqqrt_loc, list, u"P1", u"next")->Obj_Ident, 2);
  EXPECT_EQ(Rows(*dest).size(), 3u);
}

// Project id and name contain quotes, so the definition survives only if both are bound as values
// and not pasted into the SQL text.
TEST_F(PJOPrjDefs, StoredQueryRoundTripsThroughTheBlob) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQueryHeader>();
  q->SetQueryName(u"O'Brien's \"deep\" wells");
  q->SetQueryType(TSQ_QueryType::sqsqt_UserSys);
  q->SetQueryExecuteType(QET::sqqet_group);
  q->SetQueryResultType(QRT::sqqrt_mes);
  q->SetAllowForeignObjects(true);
  // Slot 13 is read back below as ReplaceDefaultStavixQuery and slot 14 as DefaultStavixQueryName.
  // The other tests use slot 14 as a marker for the same reason.
  q->SetPVBoolean(13, true);
  q->SetPVString(14, u"Replaced");
  TPJO_PrjDefs list;
  TPJO_PrjDefObj* d = db->PRJDEF_AddQuery(*q, u"P'1", list);
  EXPECT_EQ(U8(d->Obj_Desc), "MESGROUP");
  EXPECT_EQ(U8(d->Obj_Name), "O'Brien's \"deep\" wells");

  // the BLOB is the query in the binary object stream with its class header
  TStavixStream raw;
  TSDO_DF_DataRecord params;
  // The parameter number has to match the placeholder, so 1 feeds :P1.
  params.SetStringValue(1, u"P'1");
  ASSERT_TRUE(db->SDO_GetBlobData(u"SELECT OBJ_DATA FROM STAVIX_SYS_PRJDEFS WHERE PRJ_ID = :P1", params, raw));
  const Bytes& bytes = raw.Data();
  // Stops here when the data is too short, since the next checks read up to byte 24.
  ASSERT_GT(bytes.size(), 24u);
  // The stream begins with a 16-bit number, low byte first. The class identifier of 20 characters
  // follows at offset 4 and ends at 24.
  EXPECT_EQ(bytes[0] | (bytes[1] << 8), 3606);
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 24), "Stavix30-LOCMESQUERY");

  // read back as the object manager does: headers first, the query on demand
  TPJO_PrjDefs loaded;
  db->PRJDEF_LoadInfo(u"P'1", TSDO_SQLCondition(), true, loaded);
  ASSERT_EQ(loaded.Count(), 1);
  TPJO_PrjDefObj* l = loaded.Item(0);
  // PRJDEF_LoadInfo reads the header columns only; the query stays null until PRJDEF_LoadData is
  // called for this definition.
  EXPECT_EQ(l->Obj_TSData, nullptr);
  db->PRJDEF_LoadData(u"P'1", *l, kSQQueryStreamIdentifier);
  ASSERT_NE(Q(l), nullptr);
  EXPECT_EQ(U8(Q(l)->QueryName()), "O'Brien's \"deep\" wells");
  EXPECT_EQ(Q(l)->GetQueryType(), TSQ_QueryType::sqsqt_UserSys);
  EXPECT_EQ(Q(l)->GetQueryExecuteType(), QET::sqqet_group);
  EXPECT_EQ(Q(l)->GetQueryResultType(), QRT::sqqrt_mes);
  EXPECT_TRUE(Q(l)->AllowForeignObjects());
  EXPECT_TRUE(Q(l)->ReplaceDefaultStavixQuery());
  EXPECT_EQ(U8(Q(l)->DefaultStavixQueryName()), "Replaced");

  // another stream identification loads nothing
  TPJO_PrjDefObj other;
  other.Obj_Ident = l->Obj_Ident;
  db->PRJDEF_LoadData(u"P'1", other, u"Stavix30-SOMETHING");
  // A different identifier is no error, unlike a missing row: the call returns and the data stays
  // null.
  EXPECT_EQ(other.Obj_TSData, nullptr);
}

// An id alone does not identify a row, so update and delete have to name the project as well;
// otherwise the twin in P2 would change too.
TEST_F(PJOPrjDefs, UpdateAndDeleteTouchOnlyTheRowOfTheirProject) {
  // the same id in two projects (a copy keeps the id of its source)
  Put(*db, u"P1", 7, kPrjDefLocQuery, u"First", u"MILLER", u"first query");
  Put(*db, u"P2", 7, kPrjDefLocQuery, u"Second", u"MILLER", u"second query");
  TPJO_PrjDefs list;
  db->PRJDEF_LoadInfo(u"P1", TSDO_SQLCondition(), true, list);
  ASSERT_EQ(list.Count(), 1);
  TPJO_PrjDefObj* d = list.Item(0);
  // The update writes header and query together, so the query is loaded before it is changed and
  // stored.
  db->PRJDEF_LoadData(u"P1", *d, kSQQueryStreamIdentifier);
  d->Obj_Name = u"Renamed";
  // The header is stored as it stands in the definition: the row becomes a LOCGROUP although the
  // execute type of the query is not touched.
  d->Obj_Desc = kPrjDefLocGroup;
  d->Obj_Opt = 3;
  d->Obj_Owner = u"SYSTEM";
  Q(d)->SetQueryName(u"changed query");
  db->PRJDEF_HandleData(DB::kPrjDefUpdate, u"P1", &list, d);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Rows(*db), (std::vector<std::string>{"P1/7/LOCGROUP/Renamed/3/SYSTEM", "P2/7/LOCQUERY/Second/70/MILLER"}));
  EXPECT_EQ(U8(static_cast<TSClass_SQQueryHeader*>(Stored(*db, u"P1", 7).get())->QueryName()), "changed query");
  EXPECT_EQ(U8(static_cast<TSClass_SQQueryHeader*>(Stored(*db, u"P2", 7).get())->QueryName()), "second query");

  // Deleting removes the row, takes the definition out of the list and sets the caller's pointer
  // to null, so d must not be used afterwards.
  db->PRJDEF_HandleData(DB::kPrjDefDelete, u"P1", &list, d);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Rows(*db), (std::vector<std::string>{"P2/7/LOCQUERY/Second/70/MILLER"}));
}

TEST_F(PJOPrjDefs, DefaultQueriesAreNeverStored) {
  TPJO_PrjDefs list;
  // An empty type asks for the query over all objects, which needs no object type in the database.
  TPJO_PrjDefObj* all = db->PRJDEF_CreateObjectTypeQuery(list, String());
  ASSERT_NE(all, nullptr);
  // Insert and update pass over a default query without an error and write no row.
  for (int32_t action : {DB::kPrjDefInsert, DB::kPrjDefUpdate}) db->PRJDEF_HandleData(action, u"P1", &list, all);
  EXPECT_TRUE(Rows(*db).empty());
  // deleting one drops it from the list
  db->PRJDEF_HandleData(DB::kPrjDefDelete, u"P1", &list, all);
  EXPECT_EQ(all, nullptr);
  EXPECT_EQ(list.Count(), 0);
}

// ================================================================ owners

TEST_F(PJOPrjDefs, OwnerFilterShowsOwnAndSystemDefinitions) {
  // Names run against the ids, D for 1 up to A for 4, so a result in id order would be noticed.
  // The definition of P2 must never appear.
  Put(*db, u"P1", 1, kPrjDefLocQuery, u"D mine", u"MILLER");
  Put(*db, u"P1", 2, kPrjDefLocQuery, u"C system", u"SYSTEM");
  Put(*db, u"P1", 3, kPrjDefLocQuery, u"B other", u"OTHER");
  Put(*db, u"P1", 4, kPrjDefLocQuery, u"A nobody", u"");
  Put(*db, u"P2", 5, kPrjDefLocQuery, u"E elsewhere", u"MILLER");
  // A blank user sees every owner. A named user sees his own definitions, and those of SYSTEM only
  // while QShowDBConfig is on. Asking for all owners overrides both.
  struct Case {
    const char16_t* user;
    bool showDBConfig;
    bool allOwners;
    std::vector<std::string> names;  // ordered by name
  } cases[] = {
      {u" ", true, false, {"A nobody", "B other", "C system", "D mine"}},
      {u"Miller", true, false, {"C system", "D mine"}},
      {u"Miller", false, false, {"D mine"}},
      {u"Miller", false, true, {"A nobody", "B other", "C system", "D mine"}},
      {u"system", true, false, {"C system"}},
  };
  for (const Case& c : cases) {
    db->SetUserName(c.user);
    // The switch is kept for each database, so it is written under this one's name.
    WriteRegBool(u"Database", db->DatabaseName(), u"QShowDBConfig", c.showDBConfig);
    TPJO_PrjDefs list;
    db->PRJDEF_LoadInfo(u"P1", TSDO_SQLCondition(), c.allOwners, list);
    EXPECT_EQ(Names(list), c.names) << U8(c.user) << " " << c.showDBConfig;
  }
  db->SetUserName(u" ");
  TPJO_PrjDefs list;
  db->PRJDEF_LoadInfo(u"P1", TSDO_SQLCondition(), false, list);
  std::map<std::string, std::pair<std::string, bool>> header;
  // Obj_System is not a column of its own here but follows from the owner SYSTEM; a definition
  // without an owner is no system definition.
  for (const TPJO_PrjDefObj* d : list) header[U8(d->Obj_Name)] = {U8(d->Obj_Owner), d->Obj_System};
  EXPECT_EQ(header["C system"], std::make_pair(std::string("SYSTEM"), true));
  EXPECT_EQ(header["D mine"], std::make_pair(std::string("MILLER"), false));
  EXPECT_EQ(header["A nobody"], std::make_pair(std::string(), false));
  // The first by name is "A nobody" with id 4, hence option 40.
  EXPECT_EQ(list.Item(0)->Obj_Opt, 40);
  // Loading leaves the highest id it has read: 4 for P1, although P2 holds a 5.
  EXPECT_EQ(db->LastPrjDefObjID, 4);
}

TEST_F(PJOPrjDefs, ExtraConditionIsBracketedAgainstTheProject) {
  Put(*db, u"P1", 1, kPrjDefLocGroup, u"Group 1", u"");
  Put(*db, u"P1", 2, kPrjDefLocQuery, u"Query 1", u"");
  Put(*db, u"P2", 3, kPrjDefMesGroup, u"Group 2", u"");
  // Two alternatives joined by OR. Without brackets around the whole condition, AND would bind
  // tighter, and the MESGROUP of P2 would slip past the project filter.
  TSDO_SQLCondition groups(u"(OBJ_DESC=");
  groups.Value(kPrjDefLocGroup).Text(u") OR (OBJ_DESC=").Value(kPrjDefMesGroup).Text(u")");
  TPJO_PrjDefs list;
  db->PRJDEF_LoadInfo(u"P1", groups, true, list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Group 1"}));
}

TEST_F(PJOPrjDefs, SystemDefinitionsChangeOnlyForTheSystemQueryOwner) {
  // Definitions that are not of the system may be changed by any user here. System ones need the
  // user SYSTEM in any case of letters; a blank user, who sees everything, may still not change
  // them.
  struct Case {
    bool system;
    const char16_t* user;
    bool canModify;
  } cases[] = {{false, u"MILLER", true}, {false, u" ", true}, {true, u"MILLER", false},
               {true, u" ", false},      {true, u"system", true}};
  for (const Case& c : cases) {
    db->SetUserName(c.user);
    TPJO_PrjDefObj d;
    d.Obj_System = c.system;
    EXPECT_EQ(db->PRJDEF_CanModify(d), c.canModify) << c.system << " " << U8(c.user);
  }
}

TEST_F(PJOPrjDefs, DatabaseDefinitionsLoadOwnerFilteredAndIgnoreErrors) {
  Put(*db, kPrjDefDatabaseID, 1, kPrjDefLocQuery, u"Mine", u"MILLER");
  Put(*db, kPrjDefDatabaseID, 2, kPrjDefLocQuery, u"Theirs", u"OTHER");
  Put(*db, u"P1", 3, kPrjDefLocQuery, u"Project", u"MILLER");
  // The user is set before loading, because the load for the database's own definitions filters by
  // owner and would otherwise return Theirs too.
  db->SetUserName(u"Miller");
  db->PRJDEF_LoadDatabaseDEFs();
  EXPECT_EQ(Names(*db->DatabaseDEF()), (std::vector<std::string>{"Mine"}));
  db->DropTableInDB(u"STAVIX_SYS_PRJDEFS");
  // Drops what is cached about the database, so the second load has neither table nor structure.
  // It must swallow that and also leave no trace of the earlier Mine.
  db->ResetParams();
  EXPECT_NO_THROW(db->PRJDEF_LoadDatabaseDEFs());
  EXPECT_EQ(db->DatabaseDEF()->Count(), 0);
}

// ================================================================ copies

TEST_F(PJOPrjDefs, CopiesRewriteProjectIdsOnlyAcrossProjects) {
  // The two hooks record who was asked to rewrite project ids and mark the query in slot 14, so
  // that both the calls and the stored result can be checked.
  std::vector<std::string> calls;
  DB::PRJDEF_QueryServices().ChangeQueryPrjID = [&](TSClass_SQQueryHeader& q, const String& from, const String& to) {
    calls.push_back("query " + U8(q.QueryName()) + " " + U8(from) + ">" + U8(to));
    q.SetPVString(14, to);
  };
  // Groups are rewritten from the project parameters, not from a pair of old and new id as queries
  // are.
  DB::PRJDEF_QueryServices().ChangeGroupProjectParams = [&](TSClass_SQQueryHeader& q, const TSClass_ProjectParams& p) {
    calls.push_back("group " + U8(q.QueryName()) + " " + U8(p.PrjID()));
    q.SetPVString(14, p.PrjID());
  };
  struct Case {
    const char16_t* to;
    std::vector<std::string> calls;
  } cases[] = {
      {u"P1", {}},
      {u"P2", {"group g1 P2", "query m1 P1>P2", "query q1 P1>P2"}},  // in the order of their names
  };
  Put(*db, u"P1", 1, kPrjDefLocQuery, u"Q1", u"", u"q1");
  Put(*db, u"P1", 2, kPrjDefLocGroup, u"G1", u"SYSTEM", u"g1");
  // A definition of this kind is left out by the copy: no hook is called for x1 and id 3 is
  // missing in the destination.
  Put(*db, u"P1", 3, kPrjDefLocExGroup, u"X1", u"", u"x1");
  Put(*db, u"P1", 4, kPrjDefMesQuery, u"M1", u"OTHER", u"m1");
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(u"P2");
  for (const Case& c : cases) {
    // Each case gets an empty destination; the copies keep their ids.
    CreateDest();
    // The destination's user replaces the empty owner of Q1; SYSTEM and OTHER are taken over
    // unchanged.
    dest->SetUserName(u"Miller");
    calls.clear();
    TPJO_PrjDefs list;
    // PRJDEF_CopyDEFs works on the list it is given, and this load with all owners puts it in name
    // order: G1, M1, Q1, X1. That order shows in the recorded calls.
    db->PRJDEF_LoadInfo(u"P1", TSDO_SQLCondition(), true, list);
    db->PRJDEF_CreateObjectTypeQuery(list, String());  // a default query is not copied
    db->PRJDEF_CopyDEFs(list, *dest, c.to, u"P1", params.get());
    EXPECT_EQ(calls, c.calls);
    const std::string to = U8(c.to);
    // the ids stay; an empty owner becomes the destination's user
    EXPECT_EQ(Rows(*dest), (std::vector<std::string>{to + "/1/LOCQUERY/Q1/10/MILLER", to + "/2/LOCGROUP/G1/20/SYSTEM",
                                                     to + "/4/MESQUERY/M1/40/OTHER"}));
    for (int32_t id : {1, 2, 4}) {
      auto q = Stored(*dest, c.to, id);
      // Within the same project the marker stays empty; across projects both hooks have written P2
      // into it.
      EXPECT_EQ(U8(static_cast<TSClass_SQQueryHeader*>(q.get())->DefaultStavixQueryName()), to == "P1" ? "" : "P2") << id;
    }
    // the source is left as it was
    EXPECT_EQ(Rows(*db).size(), 4u);
    // The rewriting must not reach the stored query of the source.
    EXPECT_EQ(U8(static_cast<TSClass_SQQueryHeader*>(Stored(*db, u"P1", 1).get())->DefaultStavixQueryName()), "");
    // The file can only be replaced for the next case once the connection to it is closed.
    dest.reset();
    fs::remove(base_ + "_dest.db");
  }
}

// Database definitions are under DBDEF on both sides, so no project id changes and the hook must
// stay silent. Definitions of a project, such as id 6 in P1, do not come along.
TEST_F(PJOPrjDefs, DatabaseDefinitionsCopyIntoTheOtherDatabase) {
  bool rewritten = false;
  DB::PRJDEF_QueryServices().ChangeQueryPrjID = [&](TSClass_SQQueryHeader&, const String&, const String&) {
    rewritten = true;
  };
  Put(*db, kPrjDefDatabaseID, 5, kPrjDefMesGroup, u"Points", u"", u"points");
  Put(*db, u"P1", 6, kPrjDefLocQuery, u"Project only", u"", u"p");
  CreateDest();
  db->PRJDEF_CopyDatabaseDEFs(*dest);
  EXPECT_EQ(Rows(*dest), (std::vector<std::string>{"DBDEF/5/MESGROUP/Points/50/"}));
  EXPECT_EQ(U8(static_cast<TSClass_SQQueryHeader*>(Stored(*dest, kPrjDefDatabaseID, 5).get())->QueryName()), "points");
  EXPECT_FALSE(rewritten);
  // a new definition of the destination takes an id above the copied one
  TPJO_PrjDefs list;
  // The copied 5 is the highest id in the destination, so the next one is 6, although the new
  // definition belongs to another project.
  EXPECT_EQ(dest->PRJDEF_AddQuery(QET::sqqet_sqlselect, QRT::sqqrt_loc, list, u"P9", u"n")->Obj_Ident, 6);
}

// ================================================================ groups

TEST_F(PJOPrjDefs, DeletedObjectLeavesTheGroupsOfItsProjectAndTheDatabase) {
  std::vector<std::string> calls;
  // The hook removes one location from a group and returns whether the group held it. It fails for
  // one group and finds nothing in another, so both paths are taken in one run.
  DB::PRJDEF_QueryServices().DeleteResultObj = [&](TSClass_SQQueryHeader& g, const String& project, int32_t loc) {
    calls.push_back(U8(g.QueryName()) + " " + U8(project) + " " + std::to_string(loc));
    // Thrown before anything is changed, so this group must keep its stored query while the ones
    // after it are still processed.
    if (g.QueryName() == u"broken") throw EStavixError::CreateStr(u"group cannot be changed");
    const bool holds = g.QueryName() != u"db empty";
    if (holds) g.SetPVString(14, u"removed");
    return holds;
  };
  // The owner differs from the user set below: a deleted object has to leave groups that this user
  // would not be shown.
  Put(*db, u"P1", 1, kPrjDefLocGroup, u"G1", u"OTHER", u"p1 group");
  Put(*db, u"P1", 2, kPrjDefLocQuery, u"Q1", u"", u"p1 query");
  Put(*db, u"P1", 3, kPrjDefMesGroup, u"G2", u"", u"broken");
  Put(*db, u"P1", 4, kPrjDefMesGroup, u"G3", u"", u"p1 points");
  Put(*db, u"P2", 5, kPrjDefLocGroup, u"G4", u"", u"p2 group");
  Put(*db, kPrjDefDatabaseID, 6, kPrjDefLocGroup, u"G5", u"", u"db group");
  Put(*db, kPrjDefDatabaseID, 7, kPrjDefLocGroup, u"G6", u"", u"db empty");
  db->SetUserName(u"Miller");  // groups of every owner are processed

  // The groups of the project come first, in name order, then those of the database. Plain queries
  // and the groups of P2 are not asked.
  db->PRJDEF_DeleteObjectsInGroups(u"P1", 12);
  EXPECT_EQ(calls, (std::vector<std::string>{"p1 group P1 12", "broken P1 12", "p1 points P1 12", "db group P1 12",
                                             "db empty P1 12"}));
  auto removed = [&](const String& project, int32_t id) {
    return U8(static_cast<TSClass_SQQueryHeader*>(Stored(*db, project, id).get())->DefaultStavixQueryName());
  };
  EXPECT_EQ(removed(u"P1", 1), "removed");
  EXPECT_EQ(removed(u"P1", 3), "");
  EXPECT_EQ(removed(u"P1", 4), "removed");
  EXPECT_EQ(removed(u"P2", 5), "");
  EXPECT_EQ(removed(kPrjDefDatabaseID, 6), "removed");
  EXPECT_EQ(removed(kPrjDefDatabaseID, 7), "");
  // The two DBDEF rows sort first, so index 2 is the first row of P1. Its kind, option and owner
  // are as they were put.
  EXPECT_EQ(Rows(*db)[2], "P1/1/LOCGROUP/G1/10/OTHER");  // the header is kept

  // location -1 touches only the database's groups
  calls.clear();
  db->PRJDEF_DeleteObjectsInGroups(u"P1", -1);
  // The hook is still told the project P1, because a database group may hold objects of several
  // projects.
  EXPECT_EQ(calls, (std::vector<std::string>{"db group P1 -1", "db empty P1 -1"}));

  // a group whose BLOB cannot be read is passed over
  TMemoryStream junk;
  // Four bytes are far too short for a stored query, whose class identifier alone ends at byte 24.
  junk.Write("junk", 4);
  TSDO_DF_DataRecord params;
  params.SetStringValue(2, kPrjDefDatabaseID);
  // Both project and id are in the condition, so only the BLOB of "db group" is overwritten.
  db->SDO_PutBlobData(u"STAVIX_SYS_PRJDEFS", u"OBJ_DATA", u"PRJ_ID = :P2 AND OBJ_ID = 6", params,
                      TSDO_FieldType::ftBlob, junk);
  calls.clear();
  EXPECT_NO_THROW(db->PRJDEF_DeleteObjectsInGroups(u"P1", -1));
  // The hook is never reached for the unreadable group, and the next one is still processed.
  EXPECT_EQ(calls, (std::vector<std::string>{"db empty P1 -1"}));
}

// ================================================================ default queries

class PJOPrjDefDefaults : public PJOPrjDefs {
 protected:
  void SetUp() override {
    // Must come first: it creates db and clears the services that are filled below.
    PJOPrjDefs::SetUp();
    TSClass_ObjectTypes& types = *db->DatabaseOTD()->ObjectTypes();
    TSClass_ObjectType* b = types.AddObjectType(u"BOREHOLES1", u"Borehole", 1u << 2);
    for (const char16_t* n : {u"HEAD", u"SAMPLES", u"FILTERS"}) b->TableNames()->AddString(n);
    types.AddObjectType(u"WELL", u"Well", 1u << 2)->TableNames()->AddString(u"WHEAD");
    // This type and DOCS carry other flags than the two above and are not offered as default
    // queries.
    types.AddObjectType(u"GRAPH", u"Graphic attribute", 1u << 5);
    types.AddObjectType(u"DOCS", u"Documents", 1u << 7);
    // The descriptor repeats a table name from the type's list; that is how an object type finds
    // its inventory types.
    Add(u"HEAD", 1, u"BOH");
    Add(u"SAMPLES", 9, u"PRB");
    Add(u"FILTERS", 8, u"FIL");
    // BOH now occurs in two object types, so a project must still get only one query for it.
    Add(u"WHEAD", 1, u"BOH");
    // the measurement description: display names, one unset type
    DB::PRJDEF_MeasurementServices().FindInvType = [this](const DB&, const String& t, bool withSystem,
                                                          DB::TPrjDefInvType& info) {
      // A trailing plus marks a lookup that may also use the system's description, which tells the
      // two kinds of lookup apart in the checks.
      lookups.push_back(U8(t) + (withSystem ? "+" : ""));
      static const std::map<String, DB::TPrjDefInvType> known = {
          {u"BOH", {u"BOH", u"Zone borehole", 0}},
          {u"PRB", {u"PRB", u"Anchor sample", 2}},
          {u"FIL", {u"????????", u"Filter", 1}},
      };
      auto it = known.find(t);
      // False means that the type is unknown, and then no query may be built for it.
      if (it == known.end()) return false;
      info = it->second;
      return true;
    };
    DB::PRJDEF_QueryServices().InitLocTypeQuery = [this](TSClass_SQQueryHeader& q, const String& type,
                                                         const String& prefix) {
      inits.push_back("loc " + U8(type) + " " + U8(prefix));
      // The marker in slot 14 shows later whether a query was initialised or taken over from a
      // replacement.
      q.SetPVString(14, u"init " + type);
    };
    DB::PRJDEF_QueryServices().InitInvTypeQuery = [this](TSClass_SQQueryHeader& q, const String& type, int32_t reg, DB&) {
      inits.push_back("inv " + U8(type) + " " + std::to_string(reg));
      q.SetPVString(14, u"init " + type);
    };
    DB::PRJDEF_QueryServices().SetHideEmptyTypes = [this](TSClass_SQQueryHeader& q) {
      inits.push_back("hide " + U8(q.QueryName()));
    };
  }
  void Add(const String& desc, int kind, const String& invType) {
    // The collection returns the new element as a base pointer and keeps the ownership; the cast
    // fits the class info passed in.
    auto* ts = static_cast<TSClass_TableStructure*>(db->DatabaseOTD()->TableStructures()->AddClassToCollection(
        TSClass_TableStructure::StaticClassInfo()));
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    ts->Description()->SetTab_InvestigationType(invType);
  }
  std::vector<std::string> lookups;
  std::vector<std::string> inits;
};

TEST_F(PJOPrjDefDefaults, ObjectTypeQueryIsBuiltOnceAndOnlyForShownTypes) {
  TPJO_PrjDefs list;
  TPJO_PrjDefObj* d = db->PRJDEF_CreateObjectTypeQuery(list, u"BOREHOLES1");
  ASSERT_NE(d, nullptr);
  // Default queries share the id -1, which marks them as not stored; they are told apart by their
  // descriptors.
  EXPECT_EQ(d->Obj_Ident, -1);
  EXPECT_EQ(U8(d->Obj_Desc), "LOCQUERY");
  EXPECT_EQ(U8(d->Obj_Name), "Borehole");
  // Here the extended descriptor holds only the first eight characters, while ObjectDescriptor
  // keeps the full BOREHOLES1.
  EXPECT_EQ(U8(d->Obj_EnhDesc), "BOREHOLE");
  EXPECT_EQ(Q(d)->GetQueryType(), TSQ_QueryType::sqsqt_LocTypes);
  EXPECT_EQ(U8(Q(d)->ObjectDescriptor), "BOREHOLES1");
  EXPECT_EQ(U8(Q(d)->DefaultStavixQueryName()), "init BOREHOLES1");
  // The query is first initialised with its type and the prefix, then told to hide empty types.
  EXPECT_EQ(inits, (std::vector<std::string>{"loc BOREHOLES1 STAVIX", "hide Borehole"}));
  // asked again (any case) it is the same definition
  EXPECT_EQ(db->PRJDEF_CreateObjectTypeQuery(list, u"boreholes1"), d);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(Rows(*db).empty());

  // Graphic and document types are known but not shown, and the last one does not exist. All are
  // answered with null and add nothing to the list.
  for (const char16_t* hidden : {u"GRAPH", u"DOCS", u"NOSUCHTYPE"})
    EXPECT_EQ(db->PRJDEF_CreateObjectTypeQuery(list, hidden), nullptr) << U8(hidden);
  // switched off for the database: no type queries, but all objects
  WriteRegBool(u"Database", db->DatabaseName(), u"QShowLocationTypes", false);
  EXPECT_EQ(db->PRJDEF_CreateObjectTypeQuery(list, u"WELL"), nullptr);
  WriteRegBool(u"Database", db->DatabaseName(), u"QShowLocationTypes", true);
  // The setting is on again, so this refusal comes from the flag in DatabaseDefs alone. Either
  // switch is enough to hide the type queries.
  db->DatabaseDefs().FHideLocationTypes = true;
  EXPECT_EQ(db->PRJDEF_CreateObjectTypeQuery(list, u"WELL"), nullptr);
  inits.clear();
  TPJO_PrjDefObj* all = db->PRJDEF_CreateObjectTypeQuery(list, String());
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(U8(all->Obj_Name), "All objects");
  EXPECT_EQ(U8(all->Obj_EnhDesc), "");
  EXPECT_EQ(Q(all)->GetQueryType(), TSQ_QueryType::sqsqt_AllObjects);
  // The type is empty, hence the two blanks, and no hide call follows: the query over all objects
  // has no types to leave out.
  EXPECT_EQ(inits, (std::vector<std::string>{"loc  STAVIX"}));
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(PJOPrjDefDefaults, ReplacingSystemQueryIsCopiedIntoTheDefault) {
  auto system = TS_Stavix::CreateRoot<TSClass_SQQueryHeader>();
  system->SetQueryName(u"All objects");
  system->SetPVString(14, u"from the system");
  std::vector<std::string> asked;
  // Looks for a query that takes the place of a default one, by result type and display name. Null
  // means there is none and the default is built as usual.
  DB::PRJDEF_QueryServices().FindReplaceDefaultQuery = [&](DB&, QRT result, const String& name) {
    asked.push_back(std::to_string(int(result)) + " " + U8(name));
    StavixPtr<TSClass_SQQueryHeader> copy;
    if (name == u"All objects") {
      copy = TS_Stavix::CreateRoot<TSClass_SQQueryHeader>();
      // The caller receives a copy of its own, so changing the default query cannot alter the
      // system's one.
      copy->AssignClass(system.get());
    }
    return copy;
  };
  TPJO_PrjDefs list;
  TPJO_PrjDefObj* all = db->PRJDEF_CreateObjectTypeQuery(list, String());
  // The type records that the content came from a replacement; the marker below shows that content
  // and not an initialised one.
  EXPECT_EQ(Q(all)->GetQueryType(), TSQ_QueryType::sqsqt_AllObjectsReplace);
  EXPECT_EQ(U8(Q(all)->DefaultStavixQueryName()), "from the system");
  TPJO_PrjDefObj* boh = db->PRJDEF_CreateInvTypeQuery(list, u"BOH");
  EXPECT_EQ(U8(Q(boh)->DefaultStavixQueryName()), "init BOH");
  // The number is the result type, 0 for locations and 1 for measurement points, so equal names of
  // both kinds are kept apart.
  EXPECT_EQ(asked, (std::vector<std::string>{"0 All objects", "1 Zone borehole"}));
  // the replaced one was not initialised
  EXPECT_EQ(inits, (std::vector<std::string>{"inv BOH 0", "hide Zone borehole"}));
}

TEST_F(PJOPrjDefDefaults, InventoryTypeQueryNeedsAKnownSetUpType) {
  TPJO_PrjDefs list;
  TPJO_PrjDefObj* d = db->PRJDEF_CreateInvTypeQuery(list, u"PRB");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Obj_Ident, -1);
  EXPECT_EQ(U8(d->Obj_Desc), "MESQUERY");
  EXPECT_EQ(U8(d->Obj_Name), "Anchor sample");
  EXPECT_EQ(U8(d->Obj_EnhDesc), "PRB");
  EXPECT_EQ(Q(d)->GetQueryType(), TSQ_QueryType::sqsqt_InvTypes);
  EXPECT_EQ(U8(Q(d)->ObjectDescriptor), "PRB");
  // The 2 is the third value of the description found for PRB and is handed on to the
  // initialisation.
  EXPECT_EQ(inits, (std::vector<std::string>{"inv PRB 2", "hide Anchor sample"}));
  EXPECT_EQ(db->PRJDEF_CreateInvTypeQuery(list, u"PRB"), d);
  // The second request is answered from the list before any lookup, so only one is recorded.
  EXPECT_EQ(lookups, (std::vector<std::string>{"PRB+"}));

  // Refused are a type whose description is unset, an unknown one, and a good one while either the
  // database flag or the setting hides measurement points.
  struct Case {
    const char16_t* type;
    bool hide;
    bool show;
  } refused[] = {{u"FIL", false, true}, {u"XYZ", false, true}, {u"BOH", true, true}, {u"BOH", false, false}};
  for (const Case& c : refused) {
    db->DatabaseDefs().FHideMesPointTypes = c.hide;
    WriteRegBool(u"Database", db->DatabaseName(), u"QShowMesPointTypes", c.show);
    EXPECT_EQ(db->PRJDEF_CreateInvTypeQuery(list, c.type), nullptr) << U8(c.type) << c.hide << c.show;
  }
  EXPECT_EQ(list.Count(), 1);
  // without a measurement description nothing is known
  DB::PRJDEF_MeasurementServices() = {};
  // The last refused case left the setting off. Both switches are opened again, so that only the
  // missing description can be the reason below.
  db->DatabaseDefs().FHideMesPointTypes = false;
  WriteRegBool(u"Database", db->DatabaseName(), u"QShowMesPointTypes", true);
  EXPECT_EQ(db->PRJDEF_CreateInvTypeQuery(list, u"BOH"), nullptr);
}

TEST_F(PJOPrjDefDefaults, ProjectDefaultsComeInTypeOrderThenByDisplayName) {
  // No location is stored in this database; Borehole and Well are expected all the same, so empty
  // types must not be hidden.
  db->DatabaseDefs().FHideEmptyLocationTypes = false;
  TPJO_PrjDefs list;
  db->PRJDEF_CreateDefaultProjectQueries(u"P1", list);
  // measurement-point queries sorted by display name: "Anchor sample" before "Zone borehole"
  EXPECT_EQ(Names(list), (std::vector<std::string>{"All objects", "Borehole", "Well", "Anchor sample", "Zone borehole"}));
  for (const TPJO_PrjDefObj* d : list) EXPECT_EQ(d->Obj_Ident, -1);
  EXPECT_TRUE(Rows(*db).empty());
  // again: nothing new
  db->PRJDEF_CreateDefaultProjectQueries(u"P1", list);
  // Each default is looked up in the list before it is built, so a second run finds all five.
  EXPECT_EQ(list.Count(), 5);

  TPJO_PrjDefs forType;
  db->PRJDEF_CreateInvTypeQueriesForObjectType(forType, u"BOREHOLES1");
  // For a single object type the order is that of the type codes, not of the display names, so the
  // borehole stands before the sample.
  EXPECT_EQ(Names(forType), (std::vector<std::string>{"Zone borehole", "Anchor sample"}));  // BOH, FIL (unset), PRB
}

TEST_F(PJOPrjDefDefaults, ObjectManagerNamesOfDefinitions) {
  // Builds a definition whose stored name differs from every computed one, so a fallback to it can
  // be recognised.
  auto make = [](TSQ_QueryType type, const String& descriptor) {
    auto d = std::make_unique<TPJO_PrjDefObj>();
    d->Obj_Name = u"Stored name";
    auto q = TS_Stavix::CreateRoot<TSClass_SQQueryHeader>();
    q->SetQueryType(type);
    q->ObjectDescriptor = descriptor;
    d->Obj_TSData = std::move(q);
    return d;
  };
  // The name is worked out from the query type and the current descriptions. When the descriptor
  // is no longer known, or the query is a user's own, the stored name is used.
  struct Case {
    TSQ_QueryType type;
    const char16_t* descriptor;
    const char* name;
  } cases[] = {
      {TSQ_QueryType::sqsqt_AllObjects, u"", "All objects"},
      {TSQ_QueryType::sqsqt_AllObjectsReplace, u"", "All objects"},
      {TSQ_QueryType::sqsqt_LocTypes, u"WELL", "Well"},
      {TSQ_QueryType::sqsqt_LocTypes, u"GONE", "Stored name"},
      {TSQ_QueryType::sqsqt_InvTypes, u"PRB", "Anchor sample"},
      {TSQ_QueryType::sqsqt_InvTypes, u"XYZ", "Stored name"},
      {TSQ_QueryType::sqsqt_User, u"WELL", "Stored name"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(db->PRJDEF_GetSOMName(make(c.type, c.descriptor).get())), c.name);
  // A null definition has an empty name and is no error.
  EXPECT_EQ(U8(db->PRJDEF_GetSOMName(nullptr)), "");
  TPJO_PrjDefObj plain;
  plain.Obj_Name = u"Without query";
  EXPECT_EQ(U8(db->PRJDEF_GetSOMName(&plain)), "Without query");
  // inventory types are looked up in the database's description only
  EXPECT_EQ(lookups, (std::vector<std::string>{"PRB", "XYZ"}));
}

// ================================================================ errors

TEST_F(PJOPrjDefs, FailingStepsNameTheDefinition) {
  Put(*db, u"P1", 1, kPrjDefLocQuery, u"Existing", u"", u"q");
  TPJO_PrjDefs list;
  db->PRJDEF_LoadInfo(u"P1", TSDO_SQLCondition(), true, list);
  TPJO_PrjDefObj* d = list.Item(0);

  // a row that is missing cannot be loaded
  TPJO_PrjDefObj missing;
  // The row does not exist, so the message can take name, kind and id only from the definition
  // itself.
  missing.Obj_Ident = 9;
  missing.Obj_Name = u"Gone";
  missing.Obj_Desc = kPrjDefMesGroup;
  EXPECT_TRUE(HasLine(ErrorLines([&] { db->PRJDEF_LoadData(u"P1", missing, kSQQueryStreamIdentifier); }),
                      GetMessageFmt(2343, {String(u"Gone"), String(u"MESGROUP"), 9})));
  EXPECT_EQ(missing.Obj_TSData, nullptr);

  // statements on a table that is gone
  db->DropTableInDB(u"STAVIX_SYS_PRJDEFS");
  // Each action has a message of its own, filled with name, kind and id, so a failure can be
  // traced to its definition.
  struct Case {
    int32_t action;
    uint16_t message;
  } cases[] = {{DB::kPrjDefInsert, 2344}, {DB::kPrjDefUpdate, 2345}, {DB::kPrjDefDelete, 2349}};
  for (const Case& c : cases) {
    // A copy of the pointer is passed, since a delete that went through would set it to null; d
    // remains for the comparison.
    TPJO_PrjDefObj* p = d;
    EXPECT_TRUE(HasLine(ErrorLines([&] { db->PRJDEF_HandleData(c.action, u"P1", &list, p); }),
                        GetMessageFmt(c.message, {String(u"Existing"), String(u"LOCQUERY"), 1})))
        << c.message;
    EXPECT_EQ(p, d);  // a failed delete keeps the definition
  }
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(HasLine(ErrorLines([&] { db->PRJDEF_LoadData(u"P1", *d, kSQQueryStreamIdentifier); }),
                      GetMessageFmt(2343, {String(u"Existing"), String(u"LOCQUERY"), 1})));

  // no id: the new definition cannot be created
  std::vector<String> lines =
      ErrorLines([&] { db->PRJDEF_AddQuery(QET::sqqet_group, QRT::sqqrt_loc, list, u"P1", u"G"); });
  // Outer steps append their message after the inner ones, so the last line is that of the whole
  // operation.
  EXPECT_EQ(lines.back(), GetMessage(2347));
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(PJOPrjDefs, FailedInsertOfANewQueryLeavesNothingBehind) {
  // the cached structure names a column the table lacks
  TSClass_FieldDefs& fields =
      *db->DatabaseStructures()->TableStructureByDescriptor(u"PRJDEFS")->FieldDefs();
  // The INSERT is built from this cached structure and therefore names a column that the table
  // does not have.
  fields.AddField(u"NOSUCHCOL", u"C", 5, 0);
  // A new field is appended at the end. Moving it one place forward keeps the BLOB as the last
  // field.
  fields.MoveItem(fields.Count() - 1, fields.Count() - 2);  // before the BLOB
  TPJO_PrjDefs list;
  std::vector<String> lines =
      ErrorLines([&] { db->PRJDEF_AddQuery(QET::sqqet_sqlselect, QRT::sqqrt_mes, list, u"P1", u"Levels"); });
  EXPECT_TRUE(HasLine(lines, GetMessageFmt(2344, {String(u"Levels"), String(u"MESQUERY"), 1})));
  // The failed INSERT reports 2344 and the whole operation 2346 behind it. Both already name id 1,
  // so the id was assigned before the row was written.
  EXPECT_EQ(lines.back(), GetMessageFmt(2346, {String(u"Levels"), String(u"MESQUERY"), 1}));
  // The definition must leave the list again; otherwise it would show a query that has no row.
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(Rows(*db).empty());
}

TEST_F(PJOPrjDefs, DatabaseWithoutCheckedTablesIsRefusedClearly) {
  // The table is still in the file, but the object has forgotten its structure. Without that no
  // statement can be built, and the error must say which database and table are concerned.
  db->ResetParams();
  TPJO_PrjDefObj d;
  d.Obj_Ident = 1;
  d.Obj_Name = u"N";
  d.Obj_Desc = kPrjDefLocQuery;
  TPJO_PrjDefObj* p = &d;
  std::vector<String> lines = ErrorLines([&] { db->PRJDEF_HandleData(DB::kPrjDefInsert, u"P1", nullptr, p); });
  EXPECT_TRUE(HasLine(lines, GetMessageFmt(DB::kPrjDefMsgNoStructure, {String(u"DB1"), String(u"STAVIX_SYS_PRJDEFS")})));
  EXPECT_TRUE(HasLine(lines, GetMessageFmt(2344, {String(u"N"), String(u"LOCQUERY"), 1})));
}

// ================================================================ server back end

// The stored definitions on the test run's PostgreSQL server, under a
// table-set prefix of their own: values of every kind bound through ODBC.
TEST_F(PJOPrjDefs, StoredDefinitionsOnAServer) {
  std::string skip;
  // The opener creates the database object through this factory, which is why the result can be
  // cast back to DB below.
  auto made = sdotest::OpenPostgres(skip, [](TSDO_DataBaseType t, const String& n) {
    return std::unique_ptr<TSDODatabase>(new DB(t, n));
  });
  // Without a server the test is skipped with the reason the opener has written.
  if (!made) GTEST_SKIP() << skip;
  std::unique_ptr<DB> pg(static_cast<DB*>(made.release()));
  // The process id makes the prefix differ between test runs that use the same server at the same
  // time.
  pg->DatabaseDefs().FOneTableSetPrefix = u"PRJDEFT" + SDO_IntText(::getpid());
  const char16_t* tables[] = {u"LOC_LOCREG",  u"LOC_FILREG",   u"LOC_PRBREG",  u"MES_MESREG",  u"SYS_LOCTYPES",
                              u"SYS_LOCTABS", u"SYS_LOCTABTY", u"SYS_LOCSTRS", u"SYS_PRJDEFS", u"SYS_INVTYPES",
                              u"SYS_INVTABS", u"SYS_DATTYPES", u"SYS_STFGRP",  u"SYS_MESSTRS", u"SYS_SYSINFO"};
  // Drops the tables in its destructor, so they go on an early return or an exception as well. It
  // is declared after pg and therefore destroyed before it, while the connection is still open.
  struct Drop {
    DB& db;
    const char16_t* const* names;
    size_t n;
    ~Drop() {
      // Each table has its own try: a failure must neither leave the destructor nor keep the
      // remaining tables from being dropped.
      for (size_t i = 0; i < n; ++i) try {
          if (db.TableInDBExists(db.SDO_GetPrefixTabName(names[i]))) db.DropTableInDB(db.SDO_GetPrefixTabName(names[i]));
        } catch (...) {
        }
    }
  } drop{*pg, tables, std::size(tables)};
  // The guard already exists at this point, so tables are removed even if creating them stops
  // halfway.
  pg->TABLES_CheckSystemTables(true);
  pg->SetUserName(u"Miller");

  Put(*pg, u"P1", 7, kPrjDefLocQuery, u"It's one", u"MILLER", u"first");
  Put(*pg, u"P2", 7, kPrjDefLocQuery, u"Other", u"SYSTEM", u"second");
  Put(*pg, u"P1", 8, kPrjDefLocQuery, u"Foreign", u"OTHER", u"third");
  TPJO_PrjDefs list;
  pg->PRJDEF_LoadInfo(u"P1", TSDO_SQLCondition(), false, list);
  // The only SYSTEM definition is in P2 and Foreign belongs to OTHER, so one name is left.
  ASSERT_EQ(Names(list), (std::vector<std::string>{"It's one"}));  // his own and the system's
  TPJO_PrjDefObj* d = list.Item(0);
  pg->PRJDEF_LoadData(u"P1", *d, kSQQueryStreamIdentifier);
  ASSERT_NE(Q(d), nullptr);
  EXPECT_EQ(U8(Q(d)->QueryName()), "first");
  Q(d)->SetQueryName(u"changed");
  d->Obj_Name = u"Renamed";
  pg->PRJDEF_HandleData(DB::kPrjDefUpdate, u"P1", &list, d);
  EXPECT_EQ(U8(static_cast<TSClass_SQQueryHeader*>(Stored(*pg, u"P1", 7).get())->QueryName()), "changed");
  EXPECT_EQ(U8(static_cast<TSClass_SQQueryHeader*>(Stored(*pg, u"P2", 7).get())->QueryName()), "second");
  TPJO_PrjDefObj* added = pg->PRJDEF_AddQuery(QET::sqqet_group, QRT::sqqrt_mes, list, u"P1", String());
  // The list shows only id 7, but the table also holds the hidden 8. The new id is taken from the
  // table and must be 9.
  EXPECT_EQ(added->Obj_Ident, 9);
  pg->PRJDEF_HandleData(DB::kPrjDefDelete, u"P1", &list, d);
  TPJO_PrjDefs after;
  pg->PRJDEF_LoadInfo(u"P1", TSDO_SQLCondition(), true, after);
  // Loaded with all owners, so Foreign is visible again; Renamed has been deleted.
  EXPECT_EQ(Names(after), (std::vector<std::string>{"Foreign", "New group"}));
}

// ================================================================ writers at once

// Writers with connections of their own add definitions to one project at
// the same time, on SQLite and PostgreSQL: each definition gets an id of
// its own, the one it is stored under.
class PJOPrjDefWriters : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    file_ = prjtest::TestFileBase("prjdefwriters");
    // The names of parameterised tests contain slashes, which would point into directories that do
    // not exist, so they become underscores. If the mark is not found, the position lies beyond
    // the end and the loop does nothing.
    for (size_t at = file_.rfind("prjdefwriters_"); at < file_.size(); ++at)
      if (file_[at] == '/') file_[at] = '_';
    file_ += ".db";
    std::unique_ptr<TSDODatabase> made =
        GetParam() == "SQLite" ? sdotest::OpenSQLite(file_, Make) : sdotest::OpenPostgres(skip_, Make);
    // Skipping in SetUp also skips the test body. TearDown still runs and has to manage with db
    // null.
    if (!made) GTEST_SKIP() << skip_;
    db.reset(static_cast<DB*>(made.release()));
    db->TABLES_CheckSystemTables(true);
  }
  void TearDown() override {
    db.reset();
    fs::remove(file_);
  }
  static std::unique_ptr<TSDODatabase> Make(TSDO_DataBaseType t, const String& n) {
    return std::unique_ptr<TSDODatabase>(new DB(t, n));
  }
  int Count(const String& what) {
    std::vector<String> v;
    db->GetValueListUserSQL(u"SELECT " + what + u" FROM STAVIX_SYS_PRJDEFS", &v);
    // An empty result gives -1, so it cannot be mistaken for a count of 0.
    return v.empty() ? -1 : Ext_Str::TextToInt(v[0]);
  }

  std::string file_;
  std::string skip_;
  std::unique_ptr<DB> db;
};

TEST_P(PJOPrjDefWriters, EveryNewDefinitionGetsAnIdOfItsOwn) {
  constexpr int kThreads = 8;
  constexpr int kEach = 4;
  // One connection for each writer: the ids must stay unique between separate connections, not
  // just within one object.
  std::vector<std::unique_ptr<DB>> connections;
  for (int t = 0; t < kThreads; ++t) {
    connections.emplace_back(static_cast<DB*>(sdotest::OpenSameDatabase(*db, Make).release()));
    ASSERT_NE(connections.back(), nullptr);
    // Each object needs its own cached structure before it can insert. This is done here, one
    // after the other, before the threads start.
    connections.back()->TABLES_CheckSystemTables(false);
  }
  // The outer vector has its full size before the threads start and each thread appends only to
  // its own entry, so no lock is needed.
  std::vector<std::vector<int32_t>> ids(kThreads);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try {
        // The list is local to the thread and never shared.
        TPJO_PrjDefs list;
        for (int k = 0; k < kEach; ++k)
          ids[t].push_back(connections[t]->PRJDEF_AddQuery(QET::sqqet_sqlselect, QRT::sqqrt_loc, list, u"P1",
                                                           u"q" + IntToStr(t * kEach + k))->Obj_Ident);
      } catch (const std::exception& e) {
        // An exception leaving a thread function would end the whole process, so it is counted and
        // reported here.
        ++failures;
        ADD_FAILURE() << U8(GetErrorTextOneLine(e));
      }
    });
  // The id lists may be read only after every writer has finished.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  std::set<int32_t> all;
  for (const auto& v : ids) all.insert(v.begin(), v.end());
  // A set drops duplicates, so 8 writers with 4 definitions each must leave 32 ids. The counts in
  // the table below confirm the same for the rows.
  EXPECT_EQ(all.size(), size_t(kThreads * kEach));
  EXPECT_EQ(Count(u"COUNT(*)"), kThreads * kEach);
  EXPECT_EQ(Count(u"COUNT(DISTINCT OBJ_ID)"), kThreads * kEach);
  // each writer's definitions are stored under the ids it was told
  for (int t = 0; t < kThreads; ++t)
    for (size_t k = 0; k < ids[t].size(); ++k) {
      std::vector<String> name;
      db->GetValueListUserSQL(u"SELECT OBJ_NAME FROM STAVIX_SYS_PRJDEFS WHERE OBJ_ID = " + IntToStr(ids[t][k]), &name);
      ASSERT_EQ(name.size(), 1u);
      // Names are numbered across the writers: writer 3 stores its definition 2 as q14. A mix-up
      // between two writers would show up as a wrong number.
      EXPECT_EQ(U8(name[0]), "q" + std::to_string(t * kEach + int(k)));
    }
  connections.clear();
}

// The parameter itself serves as the name of the instance; both values consist of letters only, as
// GoogleTest requires of such names.
INSTANTIATE_TEST_SUITE_P(Backends, PJOPrjDefWriters, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

// A definition is found by its id; the default queries, which all have the
// id -1, by their extended descriptor, ignoring case.
TEST(PJOPrjDefLookup, ADefinitionIsFoundByIdAndADefaultQueryByItsExtendedDescriptor) {
  TPJO_PrjDefs list;
  // The ids and descriptors overlap on purpose of the lookup: 4 occurs twice, and LOCHEAD stands
  // under both 4 and -1.
  for (auto [id, enh] : std::initializer_list<std::pair<int32_t, const char16_t*>>{
           {4, u"LOCHEAD"}, {-1, u"LOCHEAD"}, {-1, u""}, {-1, u"BRG"}, {4, u"BRG"}}) {
    auto* d = new TPJO_PrjDefObj;
    d->Obj_Ident = id;
    d->Obj_EnhDesc = enh;
    // The list takes over the ownership; nothing here deletes the definitions.
    list.Insert(d);
  }
  const struct {
    int32_t id;
    const char16_t* enh;
    int found;  // position in the list, -1: none
  } cases[] = {
      {4, u"anything", 0}, {-1, u"lochead", 1}, {-1, u"", 2}, {-1, u"BRG", 3}, {-1, u"OENSTAMM", -1}, {7, u"", -1},
  };
  for (const auto& c : cases) {
    TPJO_PrjDefObj* d = list.GetDefObjByIdent(c.id, c.enh);
    EXPECT_EQ(d, c.found < 0 ? nullptr : list.Item(c.found)) << c.id << " " << U8(c.enh);
  }
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// The kind of a definition is read without regard to case; the default
// query of an object type is found ignoring case, that of an inventory type
// only in the exact spelling.
TEST(PJOPrjDefLookup, DefaultQueriesOfObjectAndInventoryTypes) {
  prjtest::PrepareProjectStore();
  TPJO_PrjDefs list;
  for (auto [kind, descriptor] : std::initializer_list<std::pair<const char16_t*, const char16_t*>>{
           {u"locquery", u"LOCHEAD"}, {u"MesQuery", u"BRG"}}) {
    auto* d = new TPJO_PrjDefObj;
    d->Obj_Ident = -1;
    // The kinds are written in lower and mixed case, while the checks below ask for the upper-case
    // ones.
    d->Obj_Desc = kind;
    auto q = TS_Stavix::CreateRoot<TSClass_SQQueryHeader>();
    q->ObjectDescriptor = descriptor;
    // The query is handed from its typed pointer to the general one of the definition, which owns
    // it from then on.
    d->Obj_TSData.reset(q.release());
    list.Insert(d);
  }
  EXPECT_TRUE(list.Item(0)->IsLocQuery());
  // The combined check accepts a query as well as a group; for measurement points the next lines
  // show that the separate checks keep the two apart.
  EXPECT_TRUE(list.Item(0)->IsDBLocQueryOrGroup());
  EXPECT_TRUE(list.Item(1)->IsMesQuery());
  EXPECT_FALSE(list.Item(1)->IsMesGroup());
  EXPECT_TRUE(list.HasObjects(u"MESQUERY"));
  // The search goes by the descriptor inside the query, so a definition without a loaded query
  // could not be matched this way.
  EXPECT_EQ(list.QUERREL_HasObjectTypeQuery(u"lochead"), list.Item(0));
  EXPECT_EQ(list.QUERREL_HasObjectTypeQuery(u"BRG"), nullptr) << "a measurement query is no location query";
  EXPECT_EQ(list.QUERREL_HasInvTypeQuery(u"BRG"), list.Item(1));
  EXPECT_EQ(list.QUERREL_HasInvTypeQuery(u"brg"), nullptr);
}

}  // namespace
}  // namespace stavix
