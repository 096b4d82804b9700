// Frame and GIS results of single queries and the portal request lines of
// frame queries, on SQLite and PostgreSQL: what is read (counted in the SQL
// trace), the statements with their bound values, and the cached tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <vector>

#include "QueryTestSupport.h"
#include "database/SDO_CORE_Trace.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/SQFrameResults.h"
#include "queries/SQMeasurementDescription.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"
#include "SQTestQueryOwner.h"

namespace stavix::sqtest {

// A measurement description with the data types SDM (date and time) and
// TSD (time stamps) and their value-table fields.
class FrameTestMesDescription : public ISQMeasurementDescription {
 public:
  // True for every database, so whether a data type is known depends on FindDataType alone.
  bool HasDescription(const TPJO_Database&) const override { return true; }
  // Compares the code exactly and returns false for all but the two known ones, leaving info and
  // fields untouched. The portal tests use that answer to see that a request for XYZ or SDMX keeps
  // the query as it was.
  bool FindDataType(const TPJO_Database&, StringView code, TSQ_MesDataTypeInfo& info,
                    TSClass_FieldDefs* fields) const override {
    if (code != StringView(u"SDM") && code != StringView(u"TSD")) return false;
    info.Descriptor = String(code);
    info.DisplayName = String(code);
    // Time stamps are the one flag in which the two types differ. The portal query for SDM sorts
    // by SMPDATE and SMPTIME, the one for TSD by SMPDATE alone.
    info.UseTimeStamp = code == StringView(u"TSD");
    // A null fields pointer asks for the type information only. The definitions are appended to
    // what the caller's list already holds.
    if (fields) {
      fields->AddField(u"INVID", u"C", 16, 0);
      // The field type decides how much of a request value is kept: for 2016-08-09T10:30:00 the D
      // field of SDM is bound as 2016-08-09, the S field of TSD as 2016-08-09 10:30:00.000.
      fields->AddField(u"SMPDATE", code == StringView(u"TSD") ? u"S" : u"D", 8, 0);
      // Present for both codes, so the missing SMPTIME in the TSD sort order cannot be explained
      // by a missing field.
      fields->AddField(u"SMPTIME", u"C", 8, 0);
      fields->AddField(u"PH", u"N", 8, 2);
      fields->AddField(u"REMARK", u"C", 40, 0);
    }
    return true;
  }
  void GetInvTypes(const TPJO_Database&, std::vector<TSQ_MesInvTypeInfo>&) const override {}
};

// Portal entries of a request.
class FramePortalEntries : public ISQPortalQueries {
 public:
  // One pair per request entry: the name of the query it addresses and its "Name=Value" lines.
  // PortalQueryParams returns a reference into this vector, so it must not be changed while a
  // query reads it.
  std::vector<std::pair<String, std::vector<String>>> Entries;
  int PortalQueryCount() const override { return int(Entries.size()); }
  String PortalQueryName(int i) const override { return Entries[size_t(i)].first; }
  const std::vector<String>& PortalQueryParams(int i) const override { return Entries[size_t(i)].second; }
};

}  // namespace stavix::sqtest

using namespace stavix;

namespace {

using QT = TSQ_SingleQueryType;
using OT = TSQResultObjectType;

// Returns the bound values as text, in parameter order. AssignParams stores them in a record under
// field numbers that count up from kSDOConditionParamBase, so the first entry belongs to :P16000
// and the second to :P16001 in the rendered text. A missing or swapped value shows up here even
// when the statement text is right.
std::vector<std::string> FrameBound(const TSDO_SQLCondition& c) {
  TSDO_DF_DataRecord record;
  c.AssignParams(record);
  std::vector<std::string> values;
  for (int k = 0; k < c.ParamCount(); ++k) values.push_back(ToUtf8(record.GetStringValue(kSDOConditionParamBase + k)));
  return values;
}

// The SELECT statements of the SQL trace.
size_t FrameSelects() {
  // Counts the trace lines that begin with SELECT, leading blanks allowed. Without trace lines the
  // count is 0, so a test that expects 0 must have started the trace first or it proves nothing.
  size_t n = 0;
  if (const std::vector<String>* lines = SQLTraceLines())
    for (const String& l : *lines)
      if (std::regex_search(ToUtf8(l), std::regex("^\\s*SELECT "))) ++n;
  return n;
}

// Field names in the order of the definitions. Columns of a result come as TABLE:FIELD with a
// colon, whereas field lists are asked for as TABLE.FIELD with a dot.
std::vector<std::string> FrameColumns(const TSClass_Table& t) {
  std::vector<std::string> out;
  for (int i = 0; i < t.FieldDefs()->Count(); ++i) out.push_back(ToUtf8(t.FieldDefs()->Field(i)->Field_Name()));
  return out;
}

// The values of one column, by zero-based field position, from the first record to the last. An
// empty table gives an empty vector.
std::vector<std::string> FrameColumnValues(const TSClass_Table& t, int field) {
  std::vector<std::string> out;
  for (int r = 0; r < t.RecordCount(); ++r) out.push_back(ToUtf8(t.GetRecord(r)->GetValue(field)));
  return out;
}

// The location register, the default table of TemplateQuery. SetUp puts three rows into it.
constexpr const char16_t* kLocReg = u"STAVIX_LOC_LOCREG";

// Each TEST_P runs once per back end with its own database, owner and query list. The parameter is
// the back end's name, which also decides whether a file has to be removed at the end.
class SQFrameResultsTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The order matters: classes and services are registered before the database is opened, the
  // filter table is defined before the tables of TESTLOC are checked, and the rows are inserted
  // once those tables exist.
  void SetUp() override {
    sqtest::PrepareQueries();
    AddQueryTableAndResultClasses();
    AddQueryFieldAndSelectorClasses();
    AddQuerySingleQueryListClasses();
    RegisterQueryObjectQueryServices();
    RegisterQueryResultServices();
    AddQuerySystemQueryClasses();
    file_ = sqtest::QueryTestFile();
    db = sqtest::OpenQueryDatabase(GetParam(), file_, skip_);
    // Leaves SetUp at once, with owner and list still null. GoogleTest calls TearDown even then,
    // so everything there has to cope with members that were not set.
    if (!db) GTEST_SKIP() << skip_;
    // Must come before the table check below, which works from the definitions; the insert into
    // STAVIX_LOC_TLFILT further down needs the table to exist.
    AddFilterTable();
    db->TABLES_CheckObjectTypeLOCTables(u"TESTLOC");
    // The texts go into the INSERT as they stand. That is why the quote in O''Brien is doubled,
    // being stored as O'Brien, and why the coordinate is given as number text. LOCID 1 occurs in
    // both projects, so a location is identified by project and LOCID together.
    struct Loc {
      const char16_t* prj;
      int id;
      const char16_t* name;
      const char16_t* x;
    } locs[] = {{u"P00001", 1, u"B1", u"10.5"}, {u"P00001", 2, u"O''Brien", u"20"}, {u"P00002", 1, u"C1", u"30"}};
    for (const Loc& l : locs) {
      const String prj = l.prj;
      // The INVID is the project, the LOCID padded to four digits and TLC000: project P00001 with
      // id 2 gives P000010002TLC000. The tests use these ids as frame objects, and the frame query
      // takes P00001 and 2 out of them again.
      db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, SHORTNAME, XCOORD, YCOORD) "
                     u"VALUES ('" + prj + u"', " + IntToStr(l.id) + u", 'TESTLOC', '" + prj +
                     Ext_Str::IntToStrZeroPad(l.id, 4) + u"TLC000', '" + l.name + u"', " + l.x + u", 1)");
    }
    // One filter of location B1. It shares project and LOCID with its location but has an INVID of
    // its own, so both ways of restricting a query, by project and LOCID or by INVID, lead to this
    // row.
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_TLFILT (PRJ_ID, LOCID, RECID, INVID, INVZBEG, INVZEND, INVNAME, REMARK) "
                   u"VALUES ('P00001', 1, 1, 'P000010001TLF001', 2, 3.5, 'F1', 'sand')");
    // The list is created with the owner's raw pointer, so the owner is made first and released
    // after the list.
    owner = TS_Stavix::CreateRoot<sqtest::TestSingleQueryOwner>();
    list = TS_Stavix::CreateRuntime<TSClass_SQSingleQueries>(owner.get());
    // Hands out the address of a fixture member. TearDown sets it back to null before the fixture
    // is destroyed, as the next test has a fixture of its own.
    SetSQMeasurementDescription(&mes_);
  }
  // Undoes SetUp from the users to the used: description, trace, queries, owner, database. The
  // trace is stopped here too because a failed ASSERT leaves a test before its own StopSQLTrace.
  void TearDown() override {
    SetSQMeasurementDescription(nullptr);
    StopSQLTrace();
    list.reset();
    owner.reset();
    db.reset();
    // Comes after db.reset(), so the database object is gone before its file is deleted. For
    // PostgreSQL no file is removed; OpenQueryDatabase drops the leftover STAVIX_ tables at the
    // next start.
    if (GetParam() == "SQLite") std::filesystem::remove(file_);
  }

  // The filter table TLFILT (table type 8: the register fields and REMARK) of TESTLOC.
  void AddFilterTable() {
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"ASBFILTR")->FieldDefs());
    ts->FieldDefs()->AddField(u"REMARK", u"C", 40, 0);
    // Renumbers after REMARK has been appended to the fields taken over from the system structure,
    // so the count covers both.
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(u"TLFILT");
    // The same number that a request gives as ObjectQueryType=8, by which the portal test for
    // object data arrives at this table.
    ts->Description()->SetTab_Type(8);
    otd.FindObjectType(u"TESTLOC", false)->TableNames()->AddString(u"TLFILT");
    // Run again because the check in AddTestLocType came before TLFILT was part of the object
    // type.
    otd.CheckObjectTypeStructures();
  }

  // A user template over one table, restricted and placed by its fields.
  TSClass_SQSingleQuery& TemplateQuery(const char16_t* name = u"Frame", const char16_t* table = kLocReg) {
    TSClass_SQSingleQuery& q = *list->AddQuery();
    q.SetName(name);
    q.SetQueryType(QT::sqsqt_UserTemplate);
    q.Tables()->AddTable(table);
    // The join text is what the statement has after FROM; here it is the bare table name.
    q.TemplateDef()->Join()->SetJoinText(table);
    q.SetDefaultTemplateFieldsToTable(table, TWhatFields::templateFields_Dest);
    // These fields carry the object restriction: a location is looked up by PRJ_ID and LOCID, a
    // measuring point by INVID. Without them the frame statement would have no fields to compare
    // with the object.
    q.SetDefaultTemplateFieldsToTable(table, TWhatFields::templateFields_Where);
    return q;
  }

  std::string file_, skip_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<sqtest::TestSingleQueryOwner> owner;
  StavixPtr<TSClass_SQSingleQueries> list;
  sqtest::FrameTestMesDescription mes_;
};

// ================================================================ frame results

// The result of one object is read once; the same id as the other object
// kind is another entry and read again; a cleared cache reads again.
TEST_P(SQFrameResultsTest, OneReadPerObjectKindAndId) {
  TSClass_SQSingleQuery& q = TemplateQuery();
  const std::vector<String> fields{u"STAVIX_LOC_LOCREG.SHORTNAME"};
  StartSQLTrace();
  auto first = q.ActFrameResultNeeded(*db, OT::tmofot_location, u"P000010001TLC000", &fields, false);
  // Kept as measured instead of being fixed at 1, because one read may take more than one SELECT.
  // The later checks compare with this number: unchanged for a cache hit, doubled for a second
  // read.
  const size_t firstReads = FrameSelects();
  EXPECT_GE(firstReads, 1u);
  auto again = q.ActFrameResultNeeded(*db, OT::tmofot_location, u"P000010001TLC000", &fields, false);
  EXPECT_EQ(FrameSelects(), firstReads);
  // The same pointer, not just equal content: the second call returns the cached object itself.
  EXPECT_EQ(again.get(), first.get());
  auto other = q.ActFrameResultNeeded(*db, OT::tmofot_mespoint, u"P000010001TLC000", &fields, false);
  EXPECT_EQ(FrameSelects(), 2 * firstReads);
  StopSQLTrace();
  // Three calls, two entries: the repeated call added none.
  EXPECT_EQ(q.LoadedResultCount(), 2);
  ASSERT_TRUE(first && other);
  EXPECT_NE(first.get(), other.get());
  EXPECT_EQ(FrameColumns(*first->ResultTable), (std::vector<std::string>{"STAVIX_LOC_LOCREG:SHORTNAME"}));
  EXPECT_EQ(FrameColumnValues(*first->ResultTable, 0), (std::vector<std::string>{"B1"}));
  EXPECT_EQ(FrameColumnValues(*other->ResultTable, 0), (std::vector<std::string>{"B1"}));

  // a caller keeps its result after the cache is cleared
  q.ClearLoadedResults();
  // The entries are gone from the query, while first still points to its table, which the next
  // check reads.
  EXPECT_EQ(q.LoadedResultCount(), 0);
  EXPECT_EQ(FrameColumnValues(*first->ResultTable, 0), (std::vector<std::string>{"B1"}));
  StartSQLTrace();
  q.ActFrameResultNeeded(*db, OT::tmofot_location, u"P000010001TLC000", &fields, false);
  // The new trace starts counting from zero, so the expected number is that of one full read.
  EXPECT_EQ(FrameSelects(), firstReads);
}

// The frame statement of a template: the field list narrows the SELECT,
// an unusable list falls back to the first table's first field, no list
// selects all; the object restriction is bound.
TEST_P(SQFrameResultsTest, FrameFieldListsAndTemplateStatement) {
  // One expectation per kind of field list. An empty list and no list are different things, so
  // noList says whether a null pointer is passed; fields is not used then.
  struct Case {
    const char* name;
    std::vector<const char16_t*> fields;
    bool noList;
    OT kind;
    const char* sql;
    std::vector<std::string> values;
  } cases[] = {
      {"a field of the query's table", {u"STAVIX_LOC_LOCREG.SHORTNAME", u"STAVIX_LOC_LOCREG.XCOORD"}, false,
       OT::tmofot_location,
       "SELECT STAVIX_LOC_LOCREG.SHORTNAME,STAVIX_LOC_LOCREG.XCOORD FROM STAVIX_LOC_LOCREG WHERE "
       "(STAVIX_LOC_LOCREG.PRJ_ID = :P16000) AND (STAVIX_LOC_LOCREG.LOCID = :P16001)",
       {"P00001", "2"}},
      {"a table the query does not hold adds nothing", {u"TLHEAD.REMARK", u"STAVIX_LOC_LOCREG.SHORTNAME"}, false,
       OT::tmofot_mespoint,
       "SELECT STAVIX_LOC_LOCREG.SHORTNAME FROM STAVIX_LOC_LOCREG WHERE (STAVIX_LOC_LOCREG.INVID = :P16000)",
       {"P000010002TLC000"}},
      {"no usable entry: the first table's first field", {u"NOTAB.SHORTNAME", u"STAVIX_LOC_LOCREG.NOFIELD"}, false,
       OT::tmofot_location,
       "SELECT STAVIX_LOC_LOCREG.PRJ_ID FROM STAVIX_LOC_LOCREG WHERE (STAVIX_LOC_LOCREG.PRJ_ID = :P16000) AND "
       "(STAVIX_LOC_LOCREG.LOCID = :P16001)",
       {"P00001", "2"}},
      {"no list: every column", {}, true, OT::tmofot_location,
       "SELECT STAVIX_LOC_LOCREG.* FROM STAVIX_LOC_LOCREG WHERE (STAVIX_LOC_LOCREG.PRJ_ID = :P16000) AND "
       "(STAVIX_LOC_LOCREG.LOCID = :P16001)",
       {"P00001", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSClass_SQSingleQuery& q = TemplateQuery();
    std::vector<String> fields(c.fields.begin(), c.fields.end());
    auto result = q.ActFrameResultNeeded(*db, c.kind, u"P000010002TLC000", c.noList ? nullptr : &fields, false);
    ASSERT_TRUE(result);
    // Takes no object id: it renders for the object of the last ActFrameResultNeeded call, so that
    // call has to come first. For P000010002TLC000 a location binds P00001 and 2, a measuring
    // point the whole id.
    const TSDO_SQLCondition sql = q.GetFrameTemplateSQL(*db, false);
    EXPECT_EQ(ToUtf8(sql.Render()), c.sql);
    EXPECT_EQ(FrameBound(sql), c.values);
    EXPECT_EQ(result->ResultTable->RecordCount(), 1);
  }
}

// User SQL: the object placeholders are bound; an id that is no object id
// is refused before anything runs, and nothing is cached.
TEST_P(SQFrameResultsTest, UserSQLBindsTheFrameObject) {
  TSClass_SQSingleQuery& q = *list->AddQuery();
  q.SetQueryType(QT::sqsqt_UserSQL);
  // One placeholder stands in quotes, the other does not. Both become plain parameters, and the
  // quotes around $PRJID$ disappear with it; if they stayed, :P16000 would be a text literal and
  // not a parameter.
  q.SetUserSQLText(u"SELECT SHORTNAME, XCOORD FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = '$PRJID$' AND LOCID = $LOCID$");
  auto result = q.ActFrameResultNeeded(*db, OT::tmofot_location, u"P000010002TLC000", nullptr, false);
  ASSERT_TRUE(result);
  EXPECT_EQ(FrameColumnValues(*result->ResultTable, 0), (std::vector<std::string>{"O'Brien"}));
  const TSDO_SQLCondition sql = q.GetFrameUserSQL(*db);
  EXPECT_EQ(ToUtf8(sql.Render()), "SELECT SHORTNAME, XCOORD FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = :P16000 AND LOCID = :P16001");
  EXPECT_EQ(FrameBound(sql), (std::vector<std::string>{"P00001", "2"}));

  StartSQLTrace();
  // The message repeats the id as it was given. The trace is already running here, so the check
  // below can show that no SELECT was issued for it.
  EXPECT_EQ(ToUtf8(prjtest::ErrorText(
                [&] { q.ActFrameResultNeeded(*db, OT::tmofot_location, u"P00001' OR '1'='1", nullptr, false); })),
            "P00001' OR '1'='1 is not a valid Object-ID.");
  EXPECT_EQ(FrameSelects(), 0u);
  // Still the one entry of the successful read above; the refused id has left none.
  EXPECT_EQ(q.LoadedResultCount(), 1);

  // a builder query delivers no frame result
  TSClass_SQSingleQuery& builder = *list->AddQuery();
  builder.SetQueryType(QT::sqsqt_DefaultJoin);
  EXPECT_EQ(builder.ActFrameResultNeeded(*db, OT::tmofot_location, u"P000010002TLC000", nullptr, false), nullptr);
}

// Copying a cached result: structure and rows, the selection string; a
// result never read leaves the table without fields and rows.
TEST_P(SQFrameResultsTest, GetActFrameResultCopiesAndSelects) {
  TSClass_SQSingleQuery& q = TemplateQuery();
  const std::vector<String> fields{u"STAVIX_LOC_LOCREG.SHORTNAME", u"STAVIX_LOC_LOCREG.LOCID"};
  // Read without an object id, so no restriction applies: all three locations of both projects are
  // in the result.
  q.ActFrameResultNeeded(*db, OT::tmofot_location, String(), &fields, false);
  auto copy = TS_Stavix::CreateRoot<TSClass_Table>();
  q.GetActFrameResult(OT::tmofot_location, String(), nullptr, String(), 0, *copy);
  EXPECT_EQ(FrameColumns(*copy), (std::vector<std::string>{"STAVIX_LOC_LOCREG:SHORTNAME", "STAVIX_LOC_LOCREG:LOCID"}));
  EXPECT_EQ(copy->RecordCount(), 3);
  auto structure = TS_Stavix::CreateRoot<TSClass_Table>();
  // Delivers the columns without having to copy the rows, and they must match those of the full
  // copy in name and order.
  q.AddActResultStructure(OT::tmofot_location, String(), *structure);
  EXPECT_EQ(FrameColumns(*structure), FrameColumns(*copy));

  // The table still holds the three rows from above. This id was not read by the query, so the
  // call has to empty the table and must not leave old content that looks like a result.
  q.GetActFrameResult(OT::tmofot_location, u"P000010001TLC000", nullptr, String(), 0, *copy);
  EXPECT_EQ(copy->FieldDefs()->Count(), 0);
  EXPECT_EQ(copy->RecordCount(), 0);
}

// A filter query of a portal (object-query type 8): a requested register
// field is read from the object type's own table and delivered under the
// register's name; without a requested list every register field is copied.
TEST_P(SQFrameResultsTest, RegisterColumnsOfAFilterQuery) {
  TSClass_SQSingleQuery& q = TemplateQuery(u"Filter", u"STAVIX_LOC_TLFILT");
  q.PortalObjectType = u"TESTLOC";
  q.PortalObjectQueryType = 8;
  // One entry names the register's field, the other a field without a table. The result puts the
  // query's own column first and the register column behind it, whatever the order of the list, so
  // INVNAME is column 1.
  q.PortalFieldList = std::make_unique<std::vector<String>>(std::vector<String>{u"STAVIX_LOC_FILREG.INVNAME", u"REMARK"});
  auto result = q.ActFrameResultNeeded(*db, OT::tmofot_mespoint, u"P000010001TLF001", nullptr, false);
  ASSERT_TRUE(result);
  EXPECT_EQ(FrameColumns(*result->ResultTable),
            (std::vector<std::string>{"STAVIX_LOC_TLFILT:REMARK", "STAVIX_LOC_FILREG:INVNAME"}));
  EXPECT_EQ(FrameColumnValues(*result->ResultTable, 1), (std::vector<std::string>{"F1"}));
  // the next frame object, read anew, gets the same columns
  auto again = q.ActFrameResultNeeded(*db, OT::tmofot_location, u"P000010001TLF001", nullptr, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(FrameColumns(*again->ResultTable), FrameColumns(*result->ResultTable));
  EXPECT_EQ(FrameColumnValues(*again->ResultTable, 1), (std::vector<std::string>{"F1"}));

  TSClass_SQSingleQuery& all = TemplateQuery(u"All", u"STAVIX_LOC_TLFILT");
  all.PortalObjectType = u"TESTLOC";
  all.PortalObjectQueryType = 8;
  auto every = all.ActFrameResultNeeded(*db, OT::tmofot_mespoint, u"P000010001TLF001", nullptr, false);
  ASSERT_TRUE(every);
  std::vector<std::string> columns = FrameColumns(*every->ResultTable);
  ASSERT_GE(columns.size(), 4u);
  // Keeps the last four columns, since the register columns are appended behind the table's own.
  // The size check above is needed because end() - 4 is undefined for a shorter vector.
  columns.erase(columns.begin(), columns.end() - 4);
  EXPECT_EQ(columns, (std::vector<std::string>{"STAVIX_LOC_FILREG:INVID", "STAVIX_LOC_FILREG:INVZBEG",
                                               "STAVIX_LOC_FILREG:INVZEND", "STAVIX_LOC_FILREG:INVNAME"}));
  // With the order INVID, INVZBEG, INVZEND, INVNAME at the end, INVNAME is the last column and
  // INVID lies three before it.
  const int last = every->ResultTable->FieldDefs()->Count() - 1;
  EXPECT_EQ(FrameColumnValues(*every->ResultTable, last), (std::vector<std::string>{"F1"}));
  EXPECT_EQ(FrameColumnValues(*every->ResultTable, last - 3), (std::vector<std::string>{"P000010001TLF001"}));

  // the list frees the cache of every query
  list->ClearLoadedResults();
  EXPECT_EQ(q.LoadedResultCount() + all.LoadedResultCount(), 0);
}

// ================================================================ GIS

TEST_P(SQFrameResultsTest, GISPartsAndTable) {
  // a builder query over one project
  TSClass_SQSingleQuery& builder = *list->AddQuery();
  builder.SetQueryType(QT::sqsqt_UserJoin);
  builder.Tables()->AddTable(u"LOCREG");
  builder.Where()->AddOr()->AddAnd(u"LOCREG.XCOORD", u"< 25", true);
  TSQLGisParams gis;
  std::vector<String> realFields;
  ASSERT_TRUE(builder.GetGISParamsProjekt(*db, u"P00001", gis, realFields, true, true));
  EXPECT_EQ(ToUtf8(gis.Select), "DISTINCT LOCREG.INVID, LOCREG.XCOORD, LOCREG.YCOORD");
  EXPECT_EQ(ToUtf8(gis.From), "STAVIX_LOC_LOCREG  LOCREG");
  // The project is bound as a parameter, whereas the condition's own text "< 25" stands in the
  // statement as written.
  EXPECT_EQ(ToUtf8(gis.Where.Render()), "(LOCREG.PRJ_ID = :P16000) AND (LOCREG.XCOORD < 25)");
  EXPECT_EQ(FrameBound(gis.Where), (std::vector<std::string>{"P00001"}));
  EXPECT_EQ(ToUtf8(gis.XField + u" " + gis.YField + u" " + gis.INVIDField), "LOCREG.XCOORD LOCREG.YCOORD LOCREG.INVID");

  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  ASSERT_TRUE(builder.GetGISResultTable(*db, u"P00001", *table, nullptr, false, false));
  // B1 at 10.5 and O'Brien at 20 belong to P00001 and lie below 25. C1 at 30 fails on both counts.
  EXPECT_EQ(table->RecordCount(), 2);

  // a template over the whole database: its GIS fields and the result fields
  TSClass_SQSingleQuery& tmpl = TemplateQuery(u"Map");
  tmpl.ResultFields()->AddResultField(u"STAVIX_LOC_LOCREG.SHORTNAME");
  tmpl.Where()->AddOr()->AddAnd(u"STAVIX_LOC_LOCREG.SHORTNAME", u"<> 'C1'", true);
  TSQLGisParams tg;
  std::vector<String> names;
  ASSERT_TRUE(tmpl.GetGISParamsDatabase(*db, tg, names, true, false));
  // The result field follows the GIS fields, so INVID stays column 0, which the row check below
  // reads.
  EXPECT_EQ(ToUtf8(tg.Select),
            "STAVIX_LOC_LOCREG.INVID, STAVIX_LOC_LOCREG.XCOORD, STAVIX_LOC_LOCREG.YCOORD, STAVIX_LOC_LOCREG.EPSG, "
            "STAVIX_LOC_LOCREG.SHORTNAME");
  EXPECT_EQ(ToUtf8(tg.From), "STAVIX_LOC_LOCREG");
  // No project condition here: the query covers the whole database, and C1 is left out by the name
  // condition alone.
  EXPECT_EQ(ToUtf8(tg.Where.Render()), "(STAVIX_LOC_LOCREG.SHORTNAME <> 'C1')");
  auto tt = TS_Stavix::CreateRoot<TSClass_Table>();
  ASSERT_TRUE(tmpl.GetGISResultTable(*db, String(), *tt, nullptr, true, true));
  EXPECT_EQ(FrameColumnValues(*tt, 0), (std::vector<std::string>{"P000010001TLC000", "P000010002TLC000"}));

  // user SQL gives no GIS parts: refused before anything runs
  TSClass_SQSingleQuery& user = *list->AddQuery();
  user.SetName(u"Own");
  user.SetQueryType(QT::sqsqt_UserSQL);
  user.SetUserSQLText(u"SELECT INVID FROM STAVIX_LOC_LOCREG");
  StartSQLTrace();
  // The message carries the query's name, which is why this query is given one.
  EXPECT_EQ(ToUtf8(prjtest::ErrorText([&] { user.GetGISResultTable(*db, u"P00001", *tt, nullptr, false, false); })),
            "The GIS query Own gives no SELECT or FROM text; it is not run.");
  EXPECT_EQ(FrameSelects(), 0u);
}

// A plain TEST, since the function works on texts alone and needs no database.
TEST(SQFrameResults, GISRealFieldCommaText) {
  // An alias after "as" in either case replaces the expression; without one, B.Y stays whole. The
  // names are then joined as comma text: the alias "My Z" keeps its quotes, which are doubled
  // inside an outer pair, and a,b is quoted so that its comma does not read as a separator.
  EXPECT_EQ(ToUtf8(SQ_GISRealFieldCommaText({u"A.X as XVAL", u"B.Y", u"C.Z AS \"My Z\"", u"D.W AS a,b"})),
            "XVAL,B.Y,\"\"\"My Z\"\"\",\"a,b\"");
}

// ================================================================ portal parameters

// Request lines -> the frame query's statement and bound values.
TEST_P(SQFrameResultsTest, PortalRequestsGiveStatementAndBoundValues) {
  // where, values and from describe the query after the request. In the first case they are those
  // of the rebuilt measurement query; in the others the template's own table and conditions
  // remain.
  struct Case {
    const char* name;
    std::vector<const char16_t*> lines;
    const char* where;
    std::vector<std::string> values;
    const char* from;
  } cases[] = {
      {"a measurement-data query of a data type of the description",
       {u"BuildMesdataQuery=SDM", u"Param1=P000010001TLC000", u"Param2=2016-08-09T10:30:00"},
       "((STAVIX_MES_SDMTAB01.INVID = :P16000) AND (STAVIX_MES_SDMTAB01.SMPDATE >= :P16001))",
       {"P000010001TLC000", "2016-08-09"}, "STAVIX_MES_SDMTAB01"},
      {"a code the description does not hold leaves the query", {u"BuildMesdataQuery=XYZ", u"Param1=O'Brien"},
       "(STAVIX_LOC_LOCREG.SHORTNAME = :P16000)", {"O'Brien"}, "STAVIX_LOC_LOCREG"},
      {"a four-letter code leaves the query", {u"BuildMesdataQuery=SDMX", u"Param1=O'Brien"},
       "(STAVIX_LOC_LOCREG.SHORTNAME = :P16000)", {"O'Brien"}, "STAVIX_LOC_LOCREG"},
      {"a number with a decimal comma", {u"Param1=B1", u"Param2=12,5"},
       "((STAVIX_LOC_LOCREG.SHORTNAME = :P16000) AND (STAVIX_LOC_LOCREG.XCOORD < :P16001))", {"B1", "12.5"},
       "STAVIX_LOC_LOCREG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the query of the case before. It has the same name, so the request would address it
    // as well.
    list->FreeAll();
    TSClass_SQSingleQuery& q = TemplateQuery();
    TSClass_SQOr* group = q.Where()->AddOr();
    group->AddAnd(u"STAVIX_LOC_LOCREG.SHORTNAME", u"= :?", true);
    // Not required, so the condition drops out when the request has no Param2. With 12,5 it stays
    // and binds 12.5.
    group->AddAnd(u"STAVIX_LOC_LOCREG.XCOORD", u"< :?", false);
    sqtest::FramePortalEntries request;
    // Written in lower case while the query is called Frame: the name is matched without regard to
    // case.
    request.Entries.push_back({u"frame", std::vector<String>(c.lines.begin(), c.lines.end())});
    list->SetQueryParams(&request, db.get());
    const TSDO_SQLCondition where = q.AppendWhere(TSDO_SQLCondition(), false, true);
    EXPECT_EQ(ToUtf8(where.Render()), c.where);
    EXPECT_EQ(FrameBound(where), c.values);
    EXPECT_EQ(ToUtf8(q.TemplateDef()->Join()->JoinText()), c.from);
  }
}

// The measurement-data query: its tables, conditions and sort fields, with
// SMPTIME only for a data type without time stamps.
TEST_P(SQFrameResultsTest, PortalBuildsTheMeasurementDataQuery) {
  for (const char16_t* code : {u"SDM", u"TSD"}) {
    TSClass_SQSingleQuery& q = TemplateQuery();
    q.Portal_CheckBuildQuery({String(u"BuildMesdataQuery=") + code}, *db);
    const String t = String(u"STAVIX_MES_") + code + u"TAB01";
    std::vector<String> tables;
    q.Tables()->GetTableNames(tables);
    // The template's original table is gone; the measurement table, STAVIX_MES_SDMTAB01 for SDM,
    // is the only one left.
    EXPECT_EQ(tables, std::vector<String>{t});
    ASSERT_EQ(q.Where()->Count(), 1);
    const TSClass_SQOr& group = *q.Where()->Or(0);
    // The object id, then the start and the end of the period. Only the id is required, so a
    // request may leave the period open on either side.
    ASSERT_EQ(group.AndCount(), 3);
    EXPECT_EQ(group.And(0)->FieldName() + u" " + group.And(0)->Condition(), t + u".INVID =:?");
    EXPECT_TRUE(group.And(0)->Required());
    EXPECT_EQ(group.And(2)->FieldName() + u" " + group.And(2)->Condition(), t + u".SMPDATE <=:?");
    EXPECT_FALSE(group.And(2)->Required());
    EXPECT_EQ(ToUtf8(q.GetVisualAndOrderOrderBy(false)),
              code == String(u"SDM") ? ToUtf8(t + u".SMPDATE, " + t + u".SMPTIME") : ToUtf8(t + u".SMPDATE"));
    // Marks the query as no object-data query; "BuildObjectQuery" leaves the table type here
    // instead, 1 or 8.
    EXPECT_EQ(q.PortalObjectQueryType, -1);
  }
}

// "BuildObjectQuery": the object-data template of the object type and
// table type (1 when "ObjectQueryType" is missing) with the project and
// object conditions; an object type without template leaves the query.
TEST_P(SQFrameResultsTest, PortalBuildsTheObjectDataQuery) {
  // An ObjectQueryType that is no number, such as x, counts as 1. For NOSUCH the query keeps its
  // register table and has no conditions, while the type expected is 1 there too.
  struct Case {
    std::vector<const char16_t*> lines;
    const char16_t* table;  // the table the rebuilt query reads
    int32_t queryType;
    size_t conditions;
  } cases[] = {
      {{u"BuildObjectQuery=TESTLOC"}, u"STAVIX_LOC_TLHEAD", 1, 2},
      {{u"BuildObjectQuery=TESTLOC", u"ObjectQueryType=8"}, u"STAVIX_LOC_TLFILT", 8, 2},
      {{u"BuildObjectQuery=TESTLOC", u"ObjectQueryType=x"}, u"STAVIX_LOC_TLHEAD", 1, 2},
      {{u"BuildObjectQuery=NOSUCH"}, u"STAVIX_LOC_LOCREG", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.lines.back())));
    list->FreeAll();
    TSClass_SQSingleQuery& q = TemplateQuery();
    q.Portal_CheckBuildQuery(std::vector<String>(c.lines.begin(), c.lines.end()), *db);
    EXPECT_EQ(q.PortalObjectQueryType, c.queryType);
    EXPECT_TRUE(q.Tables()->HasTable(c.table));
    // Searched for and not compared as a whole, because the template's join text may name further
    // tables: the object condition below refers to the register, not to the data table.
    EXPECT_NE(q.TemplateDef()->Join()->JoinText().find(c.table), String::npos);
    // Or(0) may be asked for only when there is a group, hence the count first; the NOSUCH case
    // has none.
    EXPECT_EQ(size_t(q.Where()->Count() ? q.Where()->Or(0)->AndCount() : 0), c.conditions);
    if (c.conditions) {
      EXPECT_EQ(q.Where()->Or(0)->And(1)->FieldName() + q.Where()->Or(0)->And(1)->Condition(),
                u"STAVIX_LOC_LOCREG.INVID=:?");
      EXPECT_FALSE(q.Where()->Or(0)->And(1)->Required());
    }
  }
}

// Two groups with one parameter each both read "Param1"; a text with a
// quote reaches the database as one bound value and finds its row.
TEST_P(SQFrameResultsTest, PortalParamsPerGroupAndQuotedText) {
  TSClass_SQSingleQuery& q = TemplateQuery();
  q.Where()->AddOr()->AddAnd(u"STAVIX_LOC_LOCREG.SHORTNAME", u"= :?", true);
  q.Where()->AddOr()->AddAnd(u"STAVIX_LOC_LOCREG.SHORTNAME", u"= :?", true);
  // Numbering starts anew in each group, so Param1 serves both conditions and the value B1 of
  // Param2 is bound nowhere.
  q.Portal_SetQueryParams({u"Param1=O'Brien", u"Param2=B1"}, *db);
  const TSDO_SQLCondition where = q.AppendWhere(TSDO_SQLCondition(), false, true);
  EXPECT_EQ(ToUtf8(where.Render()), "((STAVIX_LOC_LOCREG.SHORTNAME = :P16000) OR (STAVIX_LOC_LOCREG.SHORTNAME = :P16001))");
  EXPECT_EQ(FrameBound(where), (std::vector<std::string>{"O'Brien", "O'Brien"}));
  const std::vector<String> fields{u"STAVIX_LOC_LOCREG.INVID"};
  // the frame read fills open parameters from their defaults; these are set
  auto result = q.ActFrameResultNeeded(*db, OT::tmofot_location, String(), &fields, false);
  ASSERT_TRUE(result);
  EXPECT_EQ(FrameColumnValues(*result->ResultTable, 0), (std::vector<std::string>{"P000010002TLC000"}));
}

// Field lines: "Fld..." (any case) with a value; none leaves no list; the
// frame result keeps only the requested columns.
TEST_P(SQFrameResultsTest, PortalFieldListNarrowsTheResult) {
  TSClass_SQSingleQuery& q = TemplateQuery();
  // The first line has the prefix but no value, the second a value but another name. The list
  // stays a null pointer and not an empty list, so the query counts as having no field request.
  q.Portal_CheckFieldList({u"fldA=", u"Other=STAVIX_LOC_LOCREG.XCOORD"});
  EXPECT_EQ(q.PortalFieldList, nullptr);
  q.Portal_CheckFieldList({u"Fld1=STAVIX_LOC_LOCREG.SHORTNAME", u"FLD2=XCOORD", u"fld3="});
  ASSERT_NE(q.PortalFieldList, nullptr);
  EXPECT_EQ(*q.PortalFieldList, (std::vector<String>{u"STAVIX_LOC_LOCREG.SHORTNAME", u"XCOORD"}));
  // No field list is passed, so the columns come from PortalFieldList. The bare XCOORD is found in
  // the query's table and comes back under its full name.
  auto result = q.ActFrameResultNeeded(*db, OT::tmofot_location, u"P000010001TLC000", nullptr, false);
  ASSERT_TRUE(result);
  EXPECT_EQ(FrameColumns(*result->ResultTable),
            (std::vector<std::string>{"STAVIX_LOC_LOCREG:SHORTNAME", "STAVIX_LOC_LOCREG:XCOORD"}));
  // the request's list stays as the request gave it, for the next frame object
  EXPECT_EQ(*q.PortalFieldList, (std::vector<String>{u"STAVIX_LOC_LOCREG.SHORTNAME", u"XCOORD"}));
}

// Values that cannot be used are request errors (answered with 400): an
// unreadable date, a number that is none, a table extension not allowed.
TEST_P(SQFrameResultsTest, PortalRequestErrors) {
  // The messages name the field that the parameter belongs to. For a measurement query that is the
  // rebuilt SMPDATE condition, not the template's XCOORD.
  struct Case {
    std::vector<const char16_t*> lines;
    const char* message;
  } cases[] = {
      {{u"BuildMesdataQuery=SDM", u"Param1=X", u"Param2=9th of August"},
       "'9th of August' is not a valid date for the query parameter STAVIX_MES_SDMTAB01.SMPDATE."},
      {{u"Param1=B1", u"Param2=12a"}, "'12a' is not a valid number for the query parameter STAVIX_LOC_LOCREG.XCOORD."},
      {{u"BuildMesdataQuery=SDM", u"QueryExt= UNION SELECT"},
       "' UNION SELECT' is not an allowed table extension of a measurement-data query."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    list->FreeAll();
    TSClass_SQSingleQuery& q = TemplateQuery();
    TSClass_SQOr* group = q.Where()->AddOr();
    group->AddAnd(u"STAVIX_LOC_LOCREG.SHORTNAME", u"= :?", true);
    group->AddAnd(u"STAVIX_LOC_LOCREG.XCOORD", u"< :?", false);
    sqtest::FramePortalEntries request;
    request.Entries.push_back({u"Frame", std::vector<String>(c.lines.begin(), c.lines.end())});
    // Written out because both the category and the text are checked. An exception of another type
    // is not caught here and fails the test.
    try {
      list->SetQueryParams(&request, db.get());
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.ErrorCategorie(), TStavixErrorCategorie::EC_WebService_URL_Error);
      EXPECT_EQ(ToUtf8(e.Message()), c.message);
    }
  }
}

// The date forms of a request, dates before 1900 included, and the value
// bound for them; a time-stamp field (TSD) keeps the time.
TEST_P(SQFrameResultsTest, PortalDateForms) {
  // runtime is the text kept in the condition, day first; bound is what the database gets from it.
  // A bare number counts days from 30 December 1899: 42591 is 9 August 2016, and -18260 reaches
  // back to 1 January 1850.
  struct Case {
    const char16_t* code;
    const char16_t* value;
    const char* runtime;
    const char* bound;
  } cases[] = {
      {u"SDM", u"2016-08-09T10:30:00", "09.08.2016", "2016-08-09"},
      {u"SDM", u"2016-08-09", "09.08.2016", "2016-08-09"},
      {u"SDM", u"09.08.2016", "09.08.2016", "2016-08-09"},
      {u"SDM", u"42591", "09.08.2016", "2016-08-09"},
      {u"SDM", u"01.01.1850", "01.01.1850", "1850-01-01"},
      {u"SDM", u"1850-01-01", "01.01.1850", "1850-01-01"},
      {u"SDM", u"-18260", "01.01.1850", "1850-01-01"},
      {u"TSD", u"2016-08-09T10:30:00", "09.08.2016 10:30:00", "2016-08-09 10:30:00.000"},
      {u"TSD", u"1850-01-01T10:30:00", "01.01.1850 10:30:00", "1850-01-01 10:30:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.value));
    list->FreeAll();
    TSClass_SQSingleQuery& q = TemplateQuery();
    q.Portal_CheckBuildQuery({String(u"BuildMesdataQuery=") + c.code}, *db);
    // Has to follow the build call, which creates the conditions these values are put into. Param2
    // belongs to the second one, the start of the period, read below as And(1).
    q.Portal_SetQueryParams({u"Param1=X", String(u"Param2=") + c.value}, *db);
    EXPECT_EQ(ToUtf8(q.Where()->Or(0)->And(1)->RuntimeParam), c.runtime);
    EXPECT_EQ(FrameBound(q.AppendWhere(TSDO_SQLCondition(), false, true)), (std::vector<std::string>{"X", c.bound}));
  }
}

// Without this the TEST_P cases would have no parameter to run with. OpenQueryDatabase compares
// with "SQLite" exactly and takes any other name as PostgreSQL, so a misspelt name would not be
// noticed there.
INSTANTIATE_TEST_SUITE_P(Backends, SQFrameResultsTest, ::testing::Values("SQLite", "PostgreSQL"));

}  // namespace
