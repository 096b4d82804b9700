// The standard object queries and the query templates over a SQLite project
// database with the object type TESTLOC (head table, layer table and sample
// register): the statements the built queries run, the project store's
// standard nodes with the real initialisers, the templates' join texts and
// fields, and the template the portal picks.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <thread>

#include "QueryTestSupport.h"
#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_PrjDefs.h"
#include "queries/SQMeasurementDescription.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_TableRelation.h"

using namespace stavix;

namespace {

using RT = TSQ_QueryResultType;
using SQT = TSQ_SingleQueryType;
// Long name of the location register. Expected field names are put together as String(kReg) +
// u".LOCID"; the String comes first because two character pointers cannot be added.
constexpr const char16_t* kReg = u"STAVIX_LOC_LOCREG";

// Inventory types LOC (data types WAT, LNG and the unknown ZZZ) and SMP (WAT);
// LNG keeps its values one per row.
class TemplateDescription final : public ISQMeasurementDescription {
 public:
  bool HasDescription(const TPJO_Database&) const override { return true; }
  // An unknown code returns false before info is touched, so the caller's info stays as it was.
  // The field definitions parameter is unnamed and never filled.
  bool FindDataType(const TPJO_Database&, StringView code, TSQ_MesDataTypeInfo& info,
                    TSClass_FieldDefs*) const override {
    if (code != u"WAT" && code != u"LNG") return false;
    info.Descriptor = String(code);
    info.DisplayName = code == u"WAT" ? u"Water" : u"Long values";
    // Decides the join the templates test expects: WAT goes to STAVIX_MES_WATTAB01 alone, while
    // LNG goes to STAVIX_MES_LNGVAL01 and from there on to STAVIX_SYS_MESSTRS.
    info.LongData = code == u"LNG";
    return true;
  }
  // ZZZ stands between two known types on purpose of the expected tree: FindDataType refuses it,
  // and the nodes under Head are still Water and Long values. An unknown type has to be skipped
  // without ending the walk over the list.
  void GetInvTypes(const TPJO_Database&, std::vector<TSQ_MesInvTypeInfo>& list) const override {
    list = {{u"LOC", u"Location", TMesPointRegType::mprt_LocReg, {u"WAT", u"ZZZ", u"LNG"}},
            {u"SMP", u"Sample", TMesPointRegType::mprt_PrbReg, {u"WAT"}}};
  }
};

// Adds a main table of the kind and inventory type to TESTLOC.
void AddTestTable(TPJO_Database& db, const String& descriptor, const String& name, uint16_t kind,
                  const String& invType) {
  // Works on the definitions only and runs no SQL itself. The tests that use the added tables
  // compare texts and fields of templates, so they need no rows in them.
  TSClass_ObjectTypeDefinitions& otd = *db.DatabaseOTD();
  auto* ts = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  // The field definitions are copied from the system structure LOCHEAD, so each added table starts
  // with the same fields whatever its kind.
  ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
  ts->Description()->SetTab_Desc(descriptor);
  ts->Description()->SetDisplayNameCLDefault(name);
  // The kind comes back as the template's TempTemplateTabType: 9 for TLSAMPLES, for instance. The
  // templates for the data types below a table carry 17 instead.
  ts->Description()->SetTab_Type(kind);
  ts->Description()->SetFlag(0, true);
  // Links the table to an entry of GetInvTypes. SMP gives Samples its Water node; the empty text
  // passed for Layers leaves that table without data type nodes.
  ts->Description()->SetTab_InvestigationType(invType);
  // The result is used without a check, so TESTLOC must already be in the opened database. The
  // expected lists name Layers before Samples, which is the order of the calls in SetUp.
  otd.FindObjectType(u"TESTLOC", false)->TableNames()->AddString(descriptor);
}

// Gives each test its own database handle and object type definitions. The measurement description
// and the system queries are set through free functions and outlive a test, so TearDown has to
// take both back.
class SQStandardQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqtest::PrepareQueries();
    RegisterQueryObjectQueryServices();
    RegisterQueryResultServices();
    AddQuerySystemQueryClasses();
    file_ = sqtest::QueryTestFile();
    std::string skip;
    // A null result comes with its reason in skip. The assertion below then fails with that text,
    // and gtest leaves out the test body but still calls TearDown, which therefore has to cope
    // with a null db.
    db = sqtest::OpenQueryDatabase("SQLite", file_, skip);
    ASSERT_NE(db, nullptr) << skip;
    AddTestTable(*db, u"TLLAYERS", u"Layers", 2, String());
    AddTestTable(*db, u"TLSAMPLES", u"Samples", 9, u"SMP");
    // TLHEAD comes with the opened database; only its display name is set here, because the tests
    // look templates up by the name "Head".
    db->DatabaseOTD()->TableStructureByDescriptor(u"TLHEAD")->Description()->SetDisplayNameCLDefault(u"Head");
    // Hands out the address of a fixture member, so it has to be withdrawn before the fixture is
    // destroyed.
    SetSQMeasurementDescription(&description_);
  }
  // The order matters: first the global pointers go, then the database is closed, then its file is
  // deleted. Windows refuses to delete a file that is still open.
  void TearDown() override {
    SetSQMeasurementDescription(nullptr);
    SetSystemQueries(nullptr);
    db.reset();
    std::filesystem::remove(file_);
  }

  // The statement of the query's first single query over project DEMO01.
  std::string ProjectSQL(TSClass_SQQuery& q) {
    // Renders the statement without running it. The project shows up as the placeholder :P16000
    // and not as the text DEMO01, so the expected statements hold for any project. Reads Query(0),
    // so the caller must make sure that there is one.
    return ToUtf8(q.Queries()->UnionQueries()->Query(0)->GetProjektSQL(*db, u"DEMO01", q.GetQueryResultType(),
                                                                        false, true, false).Render());
  }
  // Gives one text per visible field, the field name and the text that follows its value, split by
  // a bar. "STAVIX_LOC_PRBREG.INVNAME| (" thus means the name followed by a blank and an opening
  // bracket.
  static std::vector<std::string> Visuals(const TSClass_SQSingleQuery& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.Visuals()->Count(); ++i)
      out.push_back(ToUtf8(s.Visuals()->Visual(i)->FieldName() + u"|" + s.Visuals()->Visual(i)->ExtendText()));
    return out;
  }
  // Returns the names under which the query knows its tables. For the layer-query case these are
  // LOCREG and SLQLAYER, although the statement selects from STAVIX_LOC_LOCREG and
  // STAVIX_SLQ_LAYER.
  static std::vector<std::string> Tables(const TSClass_SQSingleQuery& s) {
    std::vector<String> names;
    s.Tables()->GetTableNames(names);
    std::vector<std::string> out;
    for (const String& n : names) out.push_back(ToUtf8(n));
    return out;
  }

  std::string file_;
  // The path step test lends this pointer to another object for a while; it must be back here
  // before TearDown closes the database and removes the file.
  std::unique_ptr<TPJO_Database> db;
  TemplateDescription description_;
};

// Runs each initialiser on an empty query and compares the table list, the visible fields and the
// rendered statement. Nothing is executed, so a difference points to the building of the query and
// not to data.
TEST_F(SQStandardQueriesTest, StatementsOfTheStandardQueries) {
  struct Case {
    const char* name;
    std::function<void(TSClass_SQQuery&)> init;
    RT result;
    // Compared in order. The sample and filter cases name their own register first, although the
    // FROM clause of the statement starts with the location register.
    std::vector<std::string> tables;
    std::vector<std::string> visuals;
    // Compared character by character, double blanks included. The pattern '__________SMP___' has
    // ten wildcards, the three-letter code and three more wildcards, 16 characters in all. It fits
    // DEMO010001SMP001: DEMO01 and 0001 fill the first ten places, 001 the last three.
    std::string sql;
  } cases[] = {
      {"all locations", [](TSClass_SQQuery& q) { q.InitLocTypeQuery(String(), u"STAVIX"); }, RT::sqqrt_loc,
       {"STAVIX_LOC_LOCREG"}, {"STAVIX_LOC_LOCREG.LONGNAME|"}, "SELECT STAVIX_LOC_LOCREG.LOCID, STAVIX_LOC_LOCREG.LONGNAME FROM STAVIX_LOC_LOCREG WHERE (STAVIX_LOC_LOCREG.PRJ_ID = "
       ":P16000)  ORDER BY STAVIX_LOC_LOCREG.LONGNAME"},
      {"locations of one object type", [](TSClass_SQQuery& q) { q.InitLocTypeQuery(u"TESTLOC", u"STAVIX"); },
       RT::sqqrt_loc, {"STAVIX_LOC_LOCREG"}, {"STAVIX_LOC_LOCREG.LONGNAME|"}, "SELECT STAVIX_LOC_LOCREG.LOCID, STAVIX_LOC_LOCREG.LONGNAME FROM STAVIX_LOC_LOCREG WHERE (STAVIX_LOC_LOCREG.PRJ_ID = "
       ":P16000) AND (STAVIX_LOC_LOCREG.LOCTYPE ='TESTLOC')  ORDER BY STAVIX_LOC_LOCREG.LONGNAME"},
      {"points of the location register",
       [this](TSClass_SQQuery& q) { q.InitInvTypeQuery(u"LOC", 1, *db); }, RT::sqqrt_mes, {"STAVIX_LOC_LOCREG"},
       {"STAVIX_LOC_LOCREG.LONGNAME|"}, "SELECT STAVIX_LOC_LOCREG.INVID, STAVIX_LOC_LOCREG.LONGNAME FROM STAVIX_LOC_LOCREG WHERE (STAVIX_LOC_LOCREG.PRJ_ID = "
       ":P16000) AND (STAVIX_LOC_LOCREG.INVID  LIKE '__________LOC___')  ORDER BY STAVIX_LOC_LOCREG.LONGNAME"},
      {"points of the sample register", [this](TSClass_SQQuery& q) { q.InitInvTypeQuery(u"SMP", 3, *db); },
       RT::sqqrt_mes, {"STAVIX_LOC_PRBREG", "STAVIX_LOC_LOCREG"},
       {"STAVIX_LOC_LOCREG.SHORTNAME| : ", "STAVIX_LOC_PRBREG.INVNAME| (", "STAVIX_LOC_PRBREG.INVZBEG| - ",
        "STAVIX_LOC_PRBREG.INVZEND|m)"},
       "SELECT STAVIX_LOC_PRBREG.INVID, STAVIX_LOC_LOCREG.SHORTNAME, STAVIX_LOC_PRBREG.INVNAME, STAVIX_LOC_PRBREG.INVZBEG, "
       "STAVIX_LOC_PRBREG.INVZEND FROM STAVIX_LOC_LOCREG INNER JOIN STAVIX_LOC_PRBREG ON (STAVIX_LOC_LOCREG.LOCID = "
       "STAVIX_LOC_PRBREG.LOCID) AND (STAVIX_LOC_LOCREG.PRJ_ID = STAVIX_LOC_PRBREG.PRJ_ID) WHERE (STAVIX_LOC_LOCREG.PRJ_ID = "
       ":P16000) AND (STAVIX_LOC_PRBREG.INVID  LIKE '__________SMP___')  ORDER BY STAVIX_LOC_LOCREG.SHORTNAME, "
       "STAVIX_LOC_PRBREG.INVNAME, STAVIX_LOC_PRBREG.INVZBEG, STAVIX_LOC_PRBREG.INVZEND"},
      {"all points of the filter register", [this](TSClass_SQQuery& q) { q.InitInvTypeQuery(String(), 2, *db); },
       RT::sqqrt_mes, {"STAVIX_LOC_FILREG", "STAVIX_LOC_LOCREG"},
       {"STAVIX_LOC_LOCREG.SHORTNAME| : ", "STAVIX_LOC_FILREG.INVNAME| (", "STAVIX_LOC_FILREG.INVZBEG| - ",
        "STAVIX_LOC_FILREG.INVZEND|m)"},
       "SELECT STAVIX_LOC_FILREG.INVID, STAVIX_LOC_LOCREG.SHORTNAME, STAVIX_LOC_FILREG.INVNAME, STAVIX_LOC_FILREG.INVZBEG, "
       "STAVIX_LOC_FILREG.INVZEND FROM STAVIX_LOC_LOCREG INNER JOIN STAVIX_LOC_FILREG ON (STAVIX_LOC_LOCREG.LOCID = "
       "STAVIX_LOC_FILREG.LOCID) AND (STAVIX_LOC_LOCREG.PRJ_ID = STAVIX_LOC_FILREG.PRJ_ID) WHERE (STAVIX_LOC_LOCREG.PRJ_ID = "
       ":P16000)  ORDER BY STAVIX_LOC_LOCREG.SHORTNAME, STAVIX_LOC_FILREG.INVNAME, STAVIX_LOC_FILREG.INVZBEG, "
       "STAVIX_LOC_FILREG.INVZEND"},
      {"locations of a layer-query run", [](TSClass_SQQuery& q) { q.InitSLQQuery(65535, true); }, RT::sqqrt_loc,
       {"LOCREG", "SLQLAYER"}, {"LOCREG.LONGNAME|"}, "SELECT LOCREG.LOCID, LOCREG.LONGNAME FROM STAVIX_LOC_LOCREG  LOCREG, STAVIX_SLQ_LAYER  SLQLAYER  WHERE (LOCREG.PRJ_ID = "
       ":P16000) AND (SLQLAYER.PRJ_ID = :P16001) AND (LOCREG.LOCID = SLQLAYER.LOCID) AND ((SLQLAYER.SLQ_ID =65535) AND "
       "(SLQLAYER.RES_ID <>0))  ORDER BY LOCREG.LONGNAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new query for each case, because the initialisers append: a reused one would hold two
    // single queries after the second case and fail the count below.
    auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    c.init(*q);
    // Stops the test here if the count is wrong, since Query(0) is read below.
    ASSERT_EQ(q->Queries()->UnionQueries()->Count(), 1);
    EXPECT_EQ(q->GetQueryResultType(), c.result);
    EXPECT_EQ(q->GetQueryExecuteType(), TSQ_QueryExecuteType::sqqet_sqlselect);
    const TSClass_SQSingleQuery& single = *q->Queries()->UnionQueries()->Query(0);
    EXPECT_EQ(Tables(single), c.tables);
    EXPECT_EQ(Visuals(single), c.visuals);
    EXPECT_EQ(ProjectSQL(*q), c.sql);
  }
}

// Checks that the initialisers add to what is there, that a refused inventory type leaves the
// query as it was, and that InitLocRegQuery rewrites a single query which already has a type.
TEST_F(SQStandardQueriesTest, InitialisersAppendAndRefuseAnUnusableInventoryType) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  // twice: the union of both
  q->InitLocTypeQuery(u"TESTLOC", u"STAVIX");
  q->InitLocTypeQuery(String(), u"STAVIX");
  EXPECT_EQ(q->Queries()->UnionQueries()->Count(), 2);
  // The codes fail for different reasons. A'B and A B have the right length of three but a
  // character that is no letter or digit, ABCD has only letters but is too long for the three
  // places in the LIKE pattern, and A% would bring in a wildcard of its own.
  for (const char16_t* bad : {u"A'B", u"ABCD", u"A%", u"A B"}) {
    EXPECT_THROW(q->InitInvTypeQuery(bad, 3, *db), EStavixError) << ToUtf8(bad);
  }
  // Still the two from above: the inventory type has to be checked before a single query is added,
  // or each refused call would leave an empty one behind.
  EXPECT_EQ(q->Queries()->UnionQueries()->Count(), 2);
  // a location register query turns a given single query
  TSClass_SQSingleQuery& single = *q->Queries()->UnionQueries()->AddQuery();
  // Starts from another type so that the change to sqsqt_UserTemplate below can only come from
  // InitLocRegQuery.
  single.SetQueryType(SQT::sqsqt_DefaultJoin);
  TSClass_SQQuery::InitLocRegQuery(single, *db);
  EXPECT_EQ(single.QueryType(), SQT::sqsqt_UserTemplate);
  // With a single table the join text is just the table name, without brackets.
  EXPECT_EQ(single.TemplateDef()->Join()->JoinText(), kReg);
  EXPECT_EQ(single.TemplateDef()->DestFields()->PRJIDField(), String(kReg) + u".PRJ_ID");
  // Where fields are addressed by number: 2 is the location here, and 1 is the project in the
  // templates test below.
  EXPECT_EQ(single.TemplateDef()->WhereFields()->Field(2), String(kReg) + u".LOCID");
  EXPECT_EQ(single.ResultFields()->Count(), 1);
}

// The project store's standard nodes built with the real initialisers and
// replaced by a published system query.
TEST_F(SQStandardQueriesTest, StandardNodesOfTheProjectStore) {
  // Plain auto makes copies of the two service tables. References would follow the changes made
  // below, and there would be nothing left to restore at the end.
  const auto savedQueries = TPJO_Database::PRJDEF_QueryServices();
  const auto savedMes = TPJO_Database::PRJDEF_MeasurementServices();
  RegisterQuerySystemQueryServices();
  // Stands in for the measurement side and knows SMP only. RegisterType 3 is the number that
  // InitInvTypeQuery gets for the sample register, and the display name "Samples" is the one the
  // replacing query further down refers to.
  TPJO_Database::PRJDEF_MeasurementServices().FindInvType = [](const TPJO_Database&, const String& invType, bool,
                                                               TPJO_Database::TPrjDefInvType& info) {
    if (invType != u"SMP") return false;
    info.Property2 = u"Sample";
    info.DisplayName = u"Samples";
    info.RegisterType = 3;
    return true;
  };
  // The two locations differ in LOCTYPE, so the query for TESTLOC finds one row and the query for
  // all objects finds both.
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, LONGNAME, SHORTNAME) VALUES "
                 u"('DEMO01', 1, 'TESTLOC', 'DEMO010001TES000', 'one', 'B1'), "
                 u"('DEMO01', 2, 'OTHER', 'DEMO010002OTH000', 'two', 'B2')");
  // Both points lie in the same register. Only the first has SMP in places 11 to 13 of its INVID;
  // the XYZ row shows that the query filters by inventory type and does not just list the
  // register.
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_PRBREG (PRJ_ID, LOCID, INVID, INVNAME, INVZBEG, INVZEND) VALUES "
                 u"('DEMO01', 1, 'DEMO010001SMP001', 'S1', 1.5, 2), ('DEMO01', 1, 'DEMO010001XYZ001', 'X1', 0, 1)");
  // Shows up below as OnlyIfResultsExists, which is set on the inventory type's query and not on
  // the all-objects query.
  db->DatabaseDefs().FHideEmptyMesPointTypes = true;
  // Runs the query stored in a node and returns the visible names in result order. The cast is
  // unchecked, so it may only be given nodes whose Obj_TSData holds a TSClass_SQQuery.
  auto run = [&](TPJO_PrjDefObj* d) {
    auto* q = static_cast<TSClass_SQQuery*>(d->Obj_TSData.get());
    q->ExecuteQuery(*db, nullptr, 0);
    std::vector<std::string> out;
    for (int i = 0; i < q->ObjectCount(); ++i) out.push_back(ToUtf8(q->ObjectAt(i)->VisName()));
    return out;
  };

  TPJO_PrjDefs list;
  TPJO_PrjDefObj* all = db->PRJDEF_CreateObjectTypeQuery(list, String());
  TPJO_PrjDefObj* type = db->PRJDEF_CreateObjectTypeQuery(list, u"TESTLOC");
  TPJO_PrjDefObj* samples = db->PRJDEF_CreateInvTypeQuery(list, u"SMP");
  ASSERT_TRUE(all && type && samples);
  auto* allQuery = static_cast<TSClass_SQQuery*>(all->Obj_TSData.get());
  EXPECT_EQ(allQuery->GetQueryType(), TSQ_QueryType::sqsqt_AllObjects);
  EXPECT_EQ(run(all), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(run(type), (std::vector<std::string>{"one"}));
  // The visible fields joined with their texts: B1 and " : ", S1 and " (", 1.5 and " - ", 2 and
  // "m)".
  EXPECT_EQ(run(samples), (std::vector<std::string>{"B1 : S1 (1.5 - 2m)"}));
  auto* samplesQuery = static_cast<TSClass_SQQuery*>(samples->Obj_TSData.get());
  EXPECT_EQ(samplesQuery->GetQueryType(), TSQ_QueryType::sqsqt_InvTypes);
  EXPECT_TRUE(samplesQuery->QueryConfig()->ConfigSysExecute()->OnlyIfResultsExists());
  EXPECT_FALSE(allQuery->QueryConfig()->ConfigSysExecute()->OnlyIfResultsExists());

  // a system query named "2316" takes the place of the all-objects query
  auto system = TS_Stavix::CreateRoot<TSClass_SQSystemQueries>();
  auto* entry = static_cast<TSClass_SQSystemQuery*>(
      system->AddClassToCollection(TSClass_SQSystemQuery::StaticClassInfo()));
  // A reference into the entry, which belongs to system. It has to be filled before the set is
  // published below.
  TSClass_SQQuery& replacing = *entry->GetSQQuery();
  // The name is the number of the message that supplies the node's text. The node shows
  // GetMessage(2316), while the published query goes on being called "2316".
  replacing.SetQueryName(u"2316");
  replacing.SetQueryType(TSQ_QueryType::sqsqt_SysExecute);
  replacing.SetReplaceDefaultStavixQuery(true);
  replacing.SetDefaultStavixQueryName(u"2316");
  replacing.QueryConfig()->ConfigSysExecute()->SetParentNodeType(TSQ_QueryParentNodeType::sqqn_ProjectQueries);
  // The condition =2 on LOCID leaves only the location "two". The standard query would give "one"
  // and "two", so the result tells which of them ran.
  replacing.InitSimpleLocQuery(kReg, String(kReg) + u".LOCID", u"=2", true);
  // and one for the inventory type's node
  auto* mesEntry = static_cast<TSClass_SQSystemQuery*>(
      system->AddClassToCollection(TSClass_SQSystemQuery::StaticClassInfo()));
  TSClass_SQQuery& replacingMes = *mesEntry->GetSQQuery();
  // This node is matched by its display name, as FindInvType above returns it, and not by a
  // message number.
  replacingMes.SetQueryName(u"Samples");
  replacingMes.SetQueryType(TSQ_QueryType::sqsqt_SysExecute);
  replacingMes.SetReplaceDefaultStavixQuery(true);
  replacingMes.SetDefaultStavixQueryName(u"Samples");
  replacingMes.QueryConfig()->ConfigSysExecute()->SetParentNodeType(TSQ_QueryParentNodeType::sqqn_ProjectQueries);
  replacingMes.InitInvTypeQuery(u"SMP", 3, *db);
  // release hands the object to the shared pointer, which frees it with StavixDeleter; system is
  // empty afterwards. The set is published as const, so all entries must be complete by now. Nodes
  // created from here on can find the replacements.
  SetSystemQueries(std::shared_ptr<const TSClass_SQSystemQueries>(system.release(), StavixDeleter()));
  TPJO_PrjDefs replaced;
  TPJO_PrjDefObj* all2 = db->PRJDEF_CreateObjectTypeQuery(replaced, String());
  auto* all2Query = static_cast<TSClass_SQQuery*>(all2->Obj_TSData.get());
  // The replaced node reports a type of its own, sqsqt_AllObjectsReplace, whereas the replaced
  // inventory type node below stays sqsqt_InvTypes.
  EXPECT_EQ(all2Query->GetQueryType(), TSQ_QueryType::sqsqt_AllObjectsReplace);
  EXPECT_EQ(all2->Obj_Name, GetMessage(2316));
  EXPECT_EQ(run(all2), (std::vector<std::string>{"two"}));
  // the published query keeps its stored name
  EXPECT_EQ(SystemQueries()->SystemQuery(0)->GetSQQuery()->QueryName(), u"2316");

  // one named like the inventory type's node replaces its content, not its kind
  TPJO_PrjDefObj* samples2 = db->PRJDEF_CreateInvTypeQuery(replaced, u"SMP");
  ASSERT_NE(samples2, nullptr);
  auto* samples2Query = static_cast<TSClass_SQQuery*>(samples2->Obj_TSData.get());
  EXPECT_EQ(samples2Query->GetQueryType(), TSQ_QueryType::sqsqt_InvTypes);
  EXPECT_EQ(samples2Query->ObjectDescriptor, u"SMP");
  EXPECT_EQ(run(samples2), (std::vector<std::string>{"B1 : S1 (1.5 - 2m)"}));

  // Puts the copies back, because the service tables are shared by the whole process and the
  // lambda above would otherwise answer for later tests too.
  TPJO_Database::PRJDEF_QueryServices() = savedQueries;
  TPJO_Database::PRJDEF_MeasurementServices() = savedMes;
}

// A path step's system query runs as part of the request that reached the
// step: a request whose cancel flag is set gets the query back unrun, while
// another request running at the same time is not touched by it.
TEST_F(SQStandardQueriesTest, SystemQueryOfAPathStepStopsWithItsRequest) {
  RegisterQuerySystemQueryServices();
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, LONGNAME, SHORTNAME) VALUES "
                 u"('DEMO01', 1, 'TESTLOC', 'DEMO010001TES000', 'one', 'B1'), "
                 u"('DEMO01', 2, 'OTHER', 'DEMO010002OTH000', 'two', 'B2')");
  auto system = TS_Stavix::CreateRoot<TSClass_SQSystemQueries>();
  auto* entry = static_cast<TSClass_SQSystemQuery*>(
      system->AddClassToCollection(TSClass_SQSystemQuery::StaticClassInfo()));
  // The key by which ExecuteSystemQuery is asked for this entry in the run lambda.
  entry->FileName = u"Second.sqx";
  TSClass_SQSingleQuery* single = entry->GetSQQuery()->Queries()->UnionQueries()->AddQuery();
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  // The fixed order by LOCID allows the object lists of two runs to be compared element by
  // element.
  single->SetUserSQLText(String(u"SELECT PRJ_ID, LOCID, SHORTNAME FROM ") + kReg + u" ORDER BY LOCID");
  SetSystemQueries(std::shared_ptr<const TSClass_SQSystemQueries>(system.release(), StavixDeleter()));
  auto item = TS_Stavix::CreateRoot<TSClass_Database>();
  // ExecuteSystemQuery takes the database item and not the bare project database, so the fixture's
  // database moves into one. The fixture's db is null until giveBack returns it.
  item->SDODatabase = std::move(db);
  // Returns the database when the test is left, also through a failed assertion or an exception.
  // It is declared after item and so destroyed before it, while the item still holds the database.
  struct GiveBack {
    StavixPtr<TSClass_Database>& item;
    std::unique_ptr<TPJO_Database>& db;
    ~GiveBack() { db = std::move(item->SDODatabase); }
  } giveBack{item, db};
  // The defaults stand for a query that did not run; run returns them unchanged if it gets no
  // query back.
  struct TRun {
    bool Executed = false;
    std::vector<std::string> Objects;
  };
  // Gets no request as an argument. The scope opened on the calling thread is what links the query
  // to a request, so run has to be called on the thread that holds the scope.
  auto run = [&] {
    TRun r;
    StavixPtr<TS_Stavix> result = ObjectManagerServices().ExecuteSystemQuery(*item, u"Second.sqx");
    // The cast also gives null for an empty result, so one check covers both a missing object and
    // one of another class.
    auto* q = dynamic_cast<TSClass_SQQuery*>(result.get());
    if (!q) return r;
    r.Executed = q->Executed;
    for (int i = 0; i < q->ObjectCount(); ++i) r.Objects.push_back(ToUtf8(q->ObjectAt(i)->VisName()));
    return r;
  };
  // outside a request the query runs
  const TRun outside = run();
  EXPECT_TRUE(outside.Executed);
  // Both locations. This run is the yardstick for the request that is not cancelled.
  EXPECT_EQ(outside.Objects.size(), 2u);

  // two requests at once; the first is abandoned once both have started
  std::latch started(2), cancelled(2);
  // Each is written by one thread and read only after both joins, so no lock is needed.
  TRun abandoned, kept;
  std::thread first([&] {
    TRequestScope request;
    // Waits until both scopes exist. Without this the cancel could come before the second request
    // has begun, and the test would not show that it is left alone.
    started.arrive_and_wait();
    request.Cancel();
    // Lets the second thread go on only after the cancel. Otherwise it could finish its query
    // earlier and pass without having met a cancelled neighbour.
    cancelled.arrive_and_wait();
    abandoned = run();
  });
  std::thread second([&] {
    TRequestScope request;
    started.arrive_and_wait();
    cancelled.arrive_and_wait();
    EXPECT_FALSE(request.Cancelled());
    kept = run();
  });
  // Both joins have to come before the results are read.
  first.join();
  second.join();
  EXPECT_FALSE(abandoned.Executed);
  EXPECT_TRUE(abandoned.Objects.empty());
  EXPECT_TRUE(kept.Executed);
  EXPECT_EQ(kept.Objects, outside.Objects);
}

// Feeds hand-made relations to TemplateJoinText, so the join rules are checked without a database
// structure. Further main tables are added with LEFT JOIN, the deeper levels with INNER JOIN.
TEST_F(SQStandardQueriesTest, TemplateJoinTexts) {
  using JL = TJoinLevel;
  // One table of the join. pk1 and pk2 are the columns it is joined by, an empty pk2 meaning a
  // single condition without brackets. fk1 is the column the next level holds on to: PARAM_DESC of
  // P_MES_LNGVAL01 meets TAB_DESC of P_SYS_MESSTRS.
  struct Rel {
    const char16_t* table;
    JL level;
    const char16_t *pk1, *pk2, *fk1;
  };
  struct Case {
    const char* name;
    std::vector<Rel> relations;
    // Chooses where a level-2 table is attached: true joins it to P_LOC_LOCREG.INVID, false to the
    // INVID of the level-1 table, as in P_LOC_S.INVID = P_MES_WATTAB01.INVID.
    bool fromLocReg;
    const char* join;  // none: message 60900
  } cases[] = {
      {"one table", {{u"P_LOC_H", JL::jl_Main, u"PRJ_ID", u"LOCID", u""}}, true, "P_LOC_H"},
      {"main tables and a level-1 table",
       {{u"P_LOC_H", JL::jl_Main, u"PRJ_ID", u"LOCID", u""},
        {u"P_LOC_LOCREG", JL::jl_Main, u"PRJ_ID", u"LOCID", u"INVID"},
        {u"P_LOC_S", JL::jl_Level1, u"PRJ_ID", u"LOCID", u"INVID"}},
       false,
       "((P_LOC_H LEFT JOIN P_LOC_LOCREG ON (P_LOC_H.PRJ_ID = P_LOC_LOCREG.PRJ_ID) AND (P_LOC_H.LOCID = "
       "P_LOC_LOCREG.LOCID)) INNER JOIN P_LOC_S ON (P_LOC_H.PRJ_ID = P_LOC_S.PRJ_ID) AND (P_LOC_H.LOCID = "
       "P_LOC_S.LOCID))"},
      {"long values from the location register",
       {{u"P_LOC_H", JL::jl_Main, u"PRJ_ID", u"LOCID", u""},
        {u"P_LOC_LOCREG", JL::jl_Main, u"PRJ_ID", u"LOCID", u"INVID"},
        {u"P_MES_LNGVAL01", JL::jl_Level2, u"INVID", u"", u"PARAM_DESC"},
        {u"P_SYS_MESSTRS", JL::jl_Level3, u"TAB_DESC", u"", u""}},
       true,
       "(((P_LOC_H LEFT JOIN P_LOC_LOCREG ON (P_LOC_H.PRJ_ID = P_LOC_LOCREG.PRJ_ID) AND (P_LOC_H.LOCID = "
       "P_LOC_LOCREG.LOCID)) INNER JOIN P_MES_LNGVAL01 ON P_LOC_LOCREG.INVID = P_MES_LNGVAL01.INVID) INNER JOIN "
       "P_SYS_MESSTRS ON P_MES_LNGVAL01.PARAM_DESC = P_SYS_MESSTRS.TAB_DESC)"},
      {"values of a sample register",
       {{u"P_LOC_LOCREG", JL::jl_Main, u"PRJ_ID", u"LOCID", u"INVID"},
        {u"P_LOC_S", JL::jl_Level1, u"PRJ_ID", u"LOCID", u"INVID"},
        {u"P_MES_WATTAB01", JL::jl_Level2, u"INVID", u"", u""}},
       false,
       "((P_LOC_LOCREG INNER JOIN P_LOC_S ON (P_LOC_LOCREG.PRJ_ID = P_LOC_S.PRJ_ID) AND (P_LOC_LOCREG.LOCID = "
       "P_LOC_S.LOCID)) INNER JOIN P_MES_WATTAB01 ON P_LOC_S.INVID = P_MES_WATTAB01.INVID)"},
      {"no location register to join from",
       {{u"P_LOC_H", JL::jl_Main, u"PRJ_ID", u"LOCID", u""}, {u"P_MES_WATTAB01", JL::jl_Level2, u"INVID", u"", u""}},
       true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto relations = TS_Stavix::CreateRoot<TSClass_TableRelations>();
    // Fits the names used in the cases, such as P_LOC_LOCREG; the real database of the other tests
    // uses STAVIX_LOC_ instead.
    relations->Prefix_LOC = u"P_LOC_";
    // The order of the relations is the order of the joins. Each further table puts the text so
    // far into another pair of brackets, so three tables start with two opening brackets.
    for (const Rel& r : c.relations) relations->AddRelation(r.table, r.level, r.pk1, r.pk2, r.fk1);
    // The error case asks for a join from the location register but has no such relation in its
    // list.
    if (!c.join) {
      try {
        TSClass_SQQuery::TemplateJoinText(*relations, c.fromLocReg, u"TESTLOC");
        // Reached only if nothing was thrown. It records a failure and throws nothing itself, so
        // the handler below does not hide it.
        ADD_FAILURE() << "no error";
      } catch (const EStavixError& e) {
        EXPECT_EQ(e.SDError(), 60900);
        // The object type is passed in only as text here; the message has to name it so that the
        // user knows which definition is meant.
        EXPECT_NE(e.Message().find(u"TESTLOC"), String::npos);
      }
      continue;
    }
    EXPECT_EQ(ToUtf8(TSClass_SQQuery::TemplateJoinText(*relations, c.fromLocReg, u"TESTLOC")), c.join);
  }
}

// Prepares all templates of TESTLOC without options, then checks the tree, the content of selected
// templates, the lookup by type and table, and the description text.
TEST_F(SQStandardQueriesTest, TemplatesOfLocationQueries) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  q->PrepareAllTemplates(*db, *tree, 0);
  // the tree: the root, the object type, its tables, their data types
  std::vector<std::string> nodes;
  // GetNext walks into the children as well, so one loop meets every node in display order. Two
  // blanks per level make the depth part of the compared text.
  for (TSClass_StavixTreeNode* n = tree->GetItems()->GetFirstNode(); n; n = n->GetNext())
    nodes.push_back(std::string(size_t(n->Level()) * 2, ' ') + ToUtf8(n->Text()));
  EXPECT_EQ(nodes, (std::vector<std::string>{"Standard templates", "  Test location", "    Head",
                                             "      Water (WAT)", "      Long values (LNG)", "    Layers",
                                             "    Samples", "      Water (WAT)"}));
  struct Expect {
    const char* name;
    // A table's template keeps the kind of its table, 1 for Head and 9 for Samples; a data type's
    // template has 17 whichever table it hangs under.
    int32_t tabType;
    std::vector<std::string> tables;
    std::string join;
    // The GIS object ID comes from the location register's INVID for the table templates, but from
    // the SMPID of the value table once measured values are joined.
    std::string oid;
    std::vector<std::string> visuals;
  } expected[] = {
      {"Head", 1, {"STAVIX_LOC_TLHEAD", "STAVIX_LOC_LOCREG"},
       "(STAVIX_LOC_TLHEAD LEFT JOIN STAVIX_LOC_LOCREG ON (STAVIX_LOC_TLHEAD.PRJ_ID = STAVIX_LOC_LOCREG.PRJ_ID) AND "
       "(STAVIX_LOC_TLHEAD.LOCID = STAVIX_LOC_LOCREG.LOCID))",
       "STAVIX_LOC_LOCREG.INVID", {"STAVIX_LOC_LOCREG.LONGNAME|"}},
      {"Water (WAT)", 17, {"STAVIX_LOC_TLHEAD", "STAVIX_LOC_LOCREG", "STAVIX_MES_WATTAB01"},
       "((STAVIX_LOC_TLHEAD LEFT JOIN STAVIX_LOC_LOCREG ON (STAVIX_LOC_TLHEAD.PRJ_ID = STAVIX_LOC_LOCREG.PRJ_ID) AND "
       "(STAVIX_LOC_TLHEAD.LOCID = STAVIX_LOC_LOCREG.LOCID)) INNER JOIN STAVIX_MES_WATTAB01 ON "
       "STAVIX_LOC_LOCREG.INVID = STAVIX_MES_WATTAB01.INVID)",
       "STAVIX_MES_WATTAB01.SMPID", {"STAVIX_LOC_LOCREG.LONGNAME|"}},
      {"Long values (LNG)", 17,
       {"STAVIX_LOC_TLHEAD", "STAVIX_LOC_LOCREG", "STAVIX_MES_LNGVAL01", "STAVIX_SYS_MESSTRS"},
       "(((STAVIX_LOC_TLHEAD LEFT JOIN STAVIX_LOC_LOCREG ON (STAVIX_LOC_TLHEAD.PRJ_ID = STAVIX_LOC_LOCREG.PRJ_ID) AND "
       "(STAVIX_LOC_TLHEAD.LOCID = STAVIX_LOC_LOCREG.LOCID)) INNER JOIN STAVIX_MES_LNGVAL01 ON "
       "STAVIX_LOC_LOCREG.INVID = STAVIX_MES_LNGVAL01.INVID) INNER JOIN STAVIX_SYS_MESSTRS ON "
       "STAVIX_MES_LNGVAL01.PARAM_DESC = STAVIX_SYS_MESSTRS.TAB_DESC)",
       "STAVIX_MES_LNGVAL01.SMPID", {"STAVIX_LOC_LOCREG.LONGNAME|"}},
      {"Samples", 9, {"STAVIX_LOC_TLHEAD", "STAVIX_LOC_LOCREG", "STAVIX_LOC_TLSAMPLES"},
       "((STAVIX_LOC_TLHEAD LEFT JOIN STAVIX_LOC_LOCREG ON (STAVIX_LOC_TLHEAD.PRJ_ID = STAVIX_LOC_LOCREG.PRJ_ID) AND "
       "(STAVIX_LOC_TLHEAD.LOCID = STAVIX_LOC_LOCREG.LOCID)) INNER JOIN STAVIX_LOC_TLSAMPLES ON "
       "(STAVIX_LOC_TLHEAD.PRJ_ID = STAVIX_LOC_TLSAMPLES.PRJ_ID) AND (STAVIX_LOC_TLHEAD.LOCID = "
       "STAVIX_LOC_TLSAMPLES.LOCID))",
       "STAVIX_LOC_LOCREG.INVID", {"STAVIX_LOC_LOCREG.LONGNAME|"}},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    const TSClass_SQSingleQueries& all = *q->AllTemplates();
    const TSClass_SQSingleQuery* t = nullptr;
    // Stops at the first match. "Water (WAT)" occurs under Head and again under Samples, and the
    // expected join belongs to the one under Head.
    for (int i = 0; i < all.Count() && !t; ++i)
      if (ToUtf8(all.Query(i)->TempTemplateName) == e.name) t = all.Query(i);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TempTemplateTabType, e.tabType);
    EXPECT_EQ(t->TempTemplateLocType, u"TESTLOC");
    EXPECT_EQ(t->QueryType(), SQT::sqsqt_UserTemplate);
    EXPECT_EQ(Tables(*t), e.tables);
    EXPECT_EQ(ToUtf8(t->TemplateDef()->Join()->JoinText()), e.join);
    EXPECT_EQ(ToUtf8(t->TemplateDef()->DestFields()->GISObjectIDField()), e.oid);
    // For location queries the project field comes from the location register even though TLHEAD
    // opens the join.
    EXPECT_EQ(t->TemplateDef()->DestFields()->PRJIDField(), String(kReg) + u".PRJ_ID");
    EXPECT_EQ(t->TemplateDef()->WhereFields()->Field(1), String(kReg) + u".PRJ_ID");
    EXPECT_EQ(Visuals(*t), e.visuals);
  }
  // the portal's pick: by object type and table type, the table descriptor if given
  struct Pick {
    // The picks cover lower-case spelling, a data type code in place of a table, and an empty
    // table, which takes the first template of the kind. TLHEAD with 9 finds nothing, because
    // table and kind must both fit.
    const char16_t *type, *table;
    int32_t tabType;
    const char* found;
  } picks[] = {
      {u"testloc", u"", 1, "Head"},           {u"TESTLOC", u"tlsamples", 9, "Samples"},
      {u"TESTLOC", u"LNG", 17, "Long values (LNG)"}, {u"TESTLOC", u"", 17, "Water (WAT)"},
      {u"TESTLOC", u"TLHEAD", 9, nullptr},    {u"OTHER", u"", 1, nullptr},
  };
  for (const Pick& p : picks) {
    const TSClass_SQSingleQuery* t = q->FindObjectDataQueryTemplate(p.type, p.table, p.tabType);
    // A missing template is turned into the text "none" on both sides, so found and not found are
    // compared alike.
    EXPECT_EQ(t ? ToUtf8(t->TempTemplateName) : std::string("none"), p.found ? p.found : "none")
        << ToUtf8(p.type) << " " << ToUtf8(p.table) << " " << p.tabType;
  }
  // the description names the interrelated data and the tables
  const TSClass_SQSingleQuery* water = q->FindObjectDataQueryTemplate(u"TESTLOC", u"WAT", 17);
  ASSERT_NE(water, nullptr);
  // The tables at the end stand in join order, one per line, with the same line breaks as the
  // paragraphs before them.
  EXPECT_EQ(water->Description(),
            GetMessage(3983) + u"\r\n\r\n" +
                GetMessageFmt(3993, {GetMessage(2142), u"Head", u"Water", u"Test location"}) + u"\r\n\r\n" +
                GetMessage(3991) + u"\r\n\r\nSTAVIX_LOC_TLHEAD\r\nSTAVIX_LOC_LOCREG\r\nSTAVIX_MES_WATTAB01");
}

TEST_F(SQStandardQueriesTest, TemplatesOfMeasurementPointQueriesAndTheOptions) {
  auto q = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  // Has to be set before the templates are prepared, because it decides their destination and
  // visible fields.
  q->SetQueryResultType(RT::sqqrt_mes);
  auto system = TS_Stavix::CreateRoot<TSClass_SQSystemQueries>();
  // Two entries that differ in type. Only the one of type sqsqt_SysTemplate appears among the
  // names below; "Executed only" must not.
  for (TSQ_QueryType type : {TSQ_QueryType::sqsqt_SysTemplate, TSQ_QueryType::sqsqt_SysExecute}) {
    auto* entry = static_cast<TSClass_SQSystemQuery*>(
        system->AddClassToCollection(TSClass_SQSystemQuery::StaticClassInfo()));
    entry->GetSQQuery()->SetQueryType(type);
    entry->GetSQQuery()->SetQueryResultType(RT::sqqrt_mes);
    entry->GetSQQuery()->Queries()->UnionQueries()->AddQuery()->SetName(
        type == TSQ_QueryType::sqsqt_SysTemplate ? u"From the system" : u"Executed only");
  }
  SetSystemQueries(std::shared_ptr<const TSClass_SQSystemQueries>(system.release(), StavixDeleter()));
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // The options are bits and can be combined. Their templates follow after those of the tables, in
  // the order user join, SQL, system queries.
  q->PrepareAllTemplates(*db, *tree, bqtop_AddLOCREG | bqtop_AddUserJoins | bqtop_AddUserSQL | bqtop_AddSystemQueries);
  std::vector<std::string> names;
  for (int i = 0; i < q->AllTemplates()->Count(); ++i) names.push_back(ToUtf8(q->AllTemplates()->Query(i)->TempTemplateName));
  // no all-objects template for measurement points
  EXPECT_EQ(names, (std::vector<std::string>{"Head", "Water (WAT)", "Long values (LNG)", "Layers", "Samples",
                                             "Water (WAT)", "User-defined table links", "Alternative SQL-Command",
                                             "From the system"}));
  const TSClass_SQSingleQuery* samples = q->FindObjectDataQueryTemplate(u"TESTLOC", u"TLSAMPLES", 9);
  ASSERT_NE(samples, nullptr);
  EXPECT_EQ(Visuals(*samples),
            (std::vector<std::string>{"STAVIX_LOC_LOCREG.SHORTNAME| : ", "STAVIX_LOC_TLSAMPLES.INVNAME| (",
                                      "STAVIX_LOC_TLSAMPLES.INVZBEG| - ", "STAVIX_LOC_TLSAMPLES.INVZEND|m)"}));
  // For measurement points a sample table supplies its own INVID and PRJ_ID, while the head
  // table's template below takes INVID from the location register.
  EXPECT_EQ(samples->TemplateDef()->DestFields()->INVIDField(), u"STAVIX_LOC_TLSAMPLES.INVID");
  EXPECT_EQ(samples->TemplateDef()->DestFields()->PRJIDField(), u"STAVIX_LOC_TLSAMPLES.PRJ_ID");
  const TSClass_SQSingleQuery* head = q->FindObjectDataQueryTemplate(u"TESTLOC", u"TLHEAD", 1);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->TemplateDef()->DestFields()->INVIDField(), String(kReg) + u".INVID");
  EXPECT_EQ(Visuals(*head), (std::vector<std::string>{"STAVIX_LOC_LOCREG.LONGNAME|"}));
  // the user join names the registers and every table; the SQL template copies it without tables
  const TSClass_SQSingleQueries& all = *q->AllTemplates();
  // Six templates for tables and data types take the places 0 to 5, so the user join is number 6,
  // the SQL template 7 and the system one 8. Another table in SetUp would shift these numbers.
  const TSClass_SQSingleQuery& join = *all.Query(6);
  EXPECT_EQ(join.QueryType(), SQT::sqsqt_UserJoin);
  EXPECT_EQ(Tables(join), (std::vector<std::string>{"LOCREG", "FILREG", "PRBREG", "TLHEAD", "TLLAYERS", "TLSAMPLES"}));
  const TSClass_SQSingleQuery& sql = *all.Query(7);
  EXPECT_EQ(sql.QueryType(), SQT::sqsqt_UserSQL);
  EXPECT_EQ(sql.Tables()->Count(), 0);
  EXPECT_EQ(all.Query(8)->Name(), u"From the system");

  // a location query with the all-objects and layer-query options
  auto loc = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  auto locTree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // No result type is set here, in contrast to the query above, and the all-objects template now
  // takes the first place.
  loc->PrepareAllTemplates(*db, *locTree, bqtop_AddLOCREG | bqtop_AddUserJoins | bqtop_AddSLQTabs);
  // Refers into the template list, as locAll does below. Neither may be used after the second
  // preparation, which builds the list anew.
  const TSClass_SQSingleQuery& first = *loc->AllTemplates()->Query(0);
  EXPECT_EQ(first.TempTemplateName, GetMessage(2316));
  EXPECT_EQ(first.QueryType(), SQT::sqsqt_UserTemplate);
  const TSClass_SQSingleQueries& locAll = *loc->AllTemplates();
  EXPECT_TRUE(locAll.Query(locAll.Count() - 1)->Tables()->HasTable(u"SLQLAYER"));
  // a new preparation starts afresh
  loc->PrepareAllTemplates(*db, *locTree, 0);
  // The same six table and data type templates as above; those added by the options are gone.
  EXPECT_EQ(loc->AllTemplates()->Count(), 6);
  // A single root shows that the tree was emptied too and did not get a second set of nodes.
  ASSERT_EQ(locTree->GetItems()->Count(), 1);
  EXPECT_EQ(locTree->GetItems()->GetFirstNode()->GetFirstChild()->Text(), u"Test location");
}

}  // namespace
