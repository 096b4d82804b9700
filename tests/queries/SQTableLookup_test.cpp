/*
 * Checks how the table and field names in a query are resolved to structures, on a real database
 * of each backend. A test fills a lookup with the query type and its tables or SQL text, then
 * passes the database to each call and reads the answer from output parameters. Names are answered
 * from the known structures, from the registered measurement description or, for SQL queries, from
 * the database itself, whose answers the lookup caches. The description is a process-wide pointer,
 * so the fixture registers its fake before a test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include "QueryTestSupport.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "queries/SQMeasurementDescription.h"
#include "queries/SQTableLookup.h"

namespace stavix {
namespace {

// A measurement description with the data type W01 "Water level".
class FakeMeasurementDescription final : public ISQMeasurementDescription {
 public:
  bool HasDescription(const TPJO_Database&) const override { return true; }
  // The code has to match exactly, and any other one returns false with the outputs untouched,
  // which is how a test reaches the fallback to the database. The fields are optional: a caller
  // that wants just the name passes null.
  bool FindDataType(const TPJO_Database&, StringView code, TSQ_MesDataTypeInfo& info,
                    TSClass_FieldDefs* fields) const override {
    if (code != u"W01") return false;
    info = {u"W01", u"Water level", false};
    if (fields) {
      // Cleared first, so that fields from an earlier use of the same list do not mix with these.
      fields->Clear();
      fields->AddField(u"INVID", u"C", 16, 0);
      fields->AddField(u"SMPID", u"N", 10, 0);
      fields->AddField(u"WLEVEL", u"N", 10, 2);
    }
    return true;
  }
  void GetInvTypes(const TPJO_Database&, std::vector<TSQ_MesInvTypeInfo>& list) const override {
    list = {{u"GWM", u"Groundwater", TMesPointRegType::mprt_LocReg, {u"W01"}}};
  }
};

// The parameter is the backend's name. Each test gets an open database and the fake description,
// and is skipped where that backend cannot be opened.
class SQTableLookupTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    sqtest::PrepareQueries();
    // The registry keeps a pointer to a member of this fixture, so TearDown has to take it out
    // before the fixture is destroyed.
    SetSQMeasurementDescription(&fake_);
    file_ = sqtest::QueryTestFile();
    // A null database means the backend is not available, and the reason is left in skip_.
    // TearDown runs after a skip too, so it has to cope with a null db.
    db = sqtest::OpenQueryDatabase(GetParam(), file_, skip_);
    if (!db) GTEST_SKIP() << skip_;
  }
  void TearDown() override {
    SetSQMeasurementDescription(nullptr);
    // The connection is closed before the file is deleted, as an open database file cannot be
    // removed on every platform.
    db.reset();
    if (GetParam() == "SQLite") std::filesystem::remove(file_);
  }
  // The single field serves as a marker: finding it in a structure proves that the structure was
  // read from this very table.
  void CreateTable(const String& name, const String& field) {
    auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    defs->AddField(field, u"C", 10, 0);
    db->CreateTableInDB(*defs, name);
  }

  FakeMeasurementDescription fake_;
  std::string file_, skip_;
  std::unique_ptr<TPJO_Database> db;
};

// Every kind of table a query names resolves to its structure.
TEST_P(SQTableLookupTest, TableNamesResolveToTheirStructures) {
  CreateTable(u"STAVIX_MES_XYZTAB01", u"ZZZ");
  CreateTable(u"STAVIX_SYS_NOTTHERE", u"QQQ");
  CreateTable(u"STAVIX_OTHER", u"OOO");
  using QT = TSQ_SingleQueryType;
  // The join types take short descriptors such as LOCREG in any case and refuse a full name like
  // STAVIX_OTHER. The SQL types take full names. From STAVIX_MES_W01TAB01 the code W01 is cut out
  // and gives the display name "Water level", while the VAL01 table gives the code with an empty
  // display name. A table read from the database has no code and is displayed under its own name.
  struct Case {
    QT type;
    const char16_t* name;
    bool found;
    const char16_t* code;
    const char16_t* display;
    const char16_t* field;  // a field the structure holds
  } cases[] = {
      {QT::sqsqt_DefaultJoin, u"locreg", true, u"", u"", u"XCOORD"},
      {QT::sqsqt_UserJoin, u"TLHEAD", true, u"", u"", u"REMARK"},
      {QT::sqsqt_DefaultJoin, u"LAYER", true, u"", u"", u"LOCID"},
      {QT::sqsqt_DefaultJoin, u"STAVIX_OTHER", false, u"", u"", nullptr},
      {QT::sqsqt_UserSQL, u"STAVIX_LOC_TLHEAD", true, u"", u"", u"REMARK"},
      {QT::sqsqt_UserSQL, u"STAVIX_MES_MESREG", true, u"", u"", u"DAT_TYPE"},
      {QT::sqsqt_UserSQL, u"STAVIX_MES_W01TAB01", true, u"W01", u"Water level", u"WLEVEL"},
      {QT::sqsqt_UserTemplate, u"stavix_mes_w01val01", true, u"W01", u"", u"MESVALUE"},
      // a data type the description does not hold: described from the database itself
      {QT::sqsqt_UserSQL, u"STAVIX_MES_XYZTAB01", true, u"", u"STAVIX_MES_XYZTAB01", u"ZZZ"},
      // a system descriptor the database's structures do not hold: likewise
      {QT::sqsqt_UserSQL, u"STAVIX_SYS_NOTTHERE", true, u"", u"STAVIX_SYS_NOTTHERE", u"QQQ"},
      {QT::sqsqt_UserSQL, u"STAVIX_OTHER", true, u"", u"STAVIX_OTHER", u"OOO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    // A new lookup for each row, so that a structure cached by one row cannot answer for the next.
    TSQ_TableLookup lookup;
    lookup.QueryType = c.type;
    auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
    String code, display;
    ASSERT_EQ(lookup.FindTableStructure(c.name, db.get(), *s, code, display), c.found);
    EXPECT_EQ(ToUtf8(code), ToUtf8(c.code));
    EXPECT_EQ(ToUtf8(display), ToUtf8(c.display));
    if (c.field) { EXPECT_NE(s->FieldDefs()->FindFieldDef(c.field), nullptr); }
  }
  TSQ_TableLookup lookup;
  auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  String code, display;
  // Without a database the call returns false. A table the database does not have raises an error
  // instead, so callers have to handle both.
  EXPECT_FALSE(lookup.FindTableStructure(u"LOCREG", nullptr, *s, code, display)) << "no database";
  lookup.QueryType = TSQ_SingleQueryType::sqsqt_UserSQL;
  EXPECT_NE(ToUtf8(prjtest::ErrorText([&] { lookup.FindTableStructure(u"STAVIX_MISSING", db.get(), *s, code, display); })),
            "<no error>") << "a table the database cannot describe raises its error";
}

// Structures read from the database are read once per lookup.
TEST_P(SQTableLookupTest, DatabaseStructuresAreCachedPerLookup) {
  CreateTable(u"STAVIX_OTHER", u"OOO");
  TSQ_TableLookup lookup;
  lookup.QueryType = TSQ_SingleQueryType::sqsqt_UserSQL;
  auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  String code;
  ASSERT_TRUE(lookup.ResolveTableStructure(u"STAVIX_OTHER", db.get(), *s, code));
  // With the table gone, the second call can succeed only from the cache. Its lower-case name also
  // shows that cached names are compared ignoring case.
  db->DropTableInDB(u"STAVIX_OTHER");
  auto again = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  ASSERT_TRUE(lookup.ResolveTableStructure(u"stavix_other", db.get(), *again, code));
  EXPECT_NE(again->FieldDefs()->FindFieldDef(u"OOO"), nullptr);
  // Clearing the cache sends the next call back to the database, where the missing table now
  // raises its error. After a change to a table this call is needed to see its new structure.
  lookup.ClearExternalTableStrucs();
  EXPECT_NE(ToUtf8(prjtest::ErrorText([&] { lookup.ResolveTableStructure(u"STAVIX_OTHER", db.get(), *again, code); })),
            "<no error>");
}

TEST_P(SQTableLookupTest, FieldsAndFieldFunctions) {
  TSQ_TableLookup lookup;
  // A field without a table name is searched for in these tables. REMARK resolves to TLHEAD
  // because LOCREG has no such field, as the row "LOCREG.REMARK" shows.
  lookup.Tables = {u"LOCREG", u"TLHEAD"};
  struct Case {
    const char16_t* field;
    bool found;
    const char16_t* table;
  } cases[] = {
      {u"TLHEAD.REMARK", true, u"TLHEAD"},
      {u"REMARK", true, u"TLHEAD"},
      {u"tlhead.remark", true, u"TLHEAD"},
      {u"LOCREG.REMARK", false, nullptr},
      {u"XCOORD", true, u"LOCREG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.field));
    auto f = TS_Stavix::CreateRoot<TSClass_FieldDef>();
    String code, table;
    ASSERT_EQ(lookup.FindFieldInTables(db.get(), c.field, f.get(), code, table), c.found);
    if (c.found) { EXPECT_EQ(ToUtf8(table), ToUtf8(c.table)); }
  }
  bool detected = false;
  EXPECT_EQ(ToUtf8(lookup.CheckFieldFunction(u"MAX(locreg.XCOORD)", detected)), "locreg.XCOORD");
  EXPECT_TRUE(detected);
  // The flag still holds true from the call before, so this also checks that it is written when no
  // function is found. The name then comes back unchanged.
  EXPECT_EQ(ToUtf8(lookup.CheckFieldFunction(u"TLHEAD.REMARK", detected)), "TLHEAD.REMARK");
  EXPECT_FALSE(detected);
  EXPECT_EQ(lookup.Field_TypeNeeded(u"MAX(LOCREG.XCOORD)", db.get()), u'C') << "a field function reads as text";
  EXPECT_EQ(lookup.Field_TypeNeeded(u"LOCREG.XCOORD", db.get()), u'N');
  // An unknown field reads as text rather than failing, so the type alone does not tell whether a
  // field exists.
  EXPECT_EQ(lookup.Field_TypeNeeded(u"LOCREG.NOTHERE", db.get()), u'C');

  // the labels of the condition description
  String label;
  char16_t type = 0;
  TSQ_ConditionFieldInfo info = lookup.ConditionFieldInfo(db.get());
  ASSERT_TRUE(info(u"LOCREG.XCOORD", label, type));
  EXPECT_EQ(type, u'N');
  EXPECT_FALSE(label.empty());
  // LOCREG does have a PRJ_ID, but the prefix X names none of the lookup's tables, and the prefix
  // is not dropped to find a match.
  EXPECT_FALSE(info(u"X.PRJ_ID", label, type));
}

// Read columns get their qualified names and definitions; a repeated
// column name ("LOCID_1") is retried without its suffix.
TEST_P(SQTableLookupTest, ReadColumnsAreMadeGood) {
  TSQ_TableLookup lookup;
  lookup.Tables = {u"LOCREG"};
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  // The columns start as text, as if just read. XCOORD becomes "LOCREG:XCOORD" with type N from
  // its definition. LOCID_1 matches no field, loses its suffix and becomes "LOCREG:LOCID",
  // although the field list passed in names XCOORD alone. UNKNOWN matches nothing either way and
  // keeps its name.
  table->FieldDefs()->AddField(u"XCOORD", u"C", 20, 0);
  table->FieldDefs()->AddField(u"LOCID_1", u"C", 20, 0);
  table->FieldDefs()->AddField(u"UNKNOWN", u"C", 20, 0);
  lookup.MakeGoodTableStructure(db.get(), *table, u"LOCREG.XCOORD", u":");
  TSClass_FieldDefs& f = *table->FieldDefs();
  EXPECT_EQ(ToUtf8(f.Field(0)->Field_Name()), "LOCREG:XCOORD");
  EXPECT_EQ(ToUtf8(f.Field(0)->Field_Type()), "N");
  EXPECT_EQ(ToUtf8(f.Field(1)->Field_Name()), "LOCREG:LOCID");
  EXPECT_EQ(ToUtf8(f.Field(2)->Field_Name()), "UNKNOWN");

  // a statement's columns, read without its rows
  auto read = TS_Stavix::CreateRoot<TSClass_Table>();
  lookup.ReadGoodTableStructure(db.get(), *read,
                                TSDO_SQLCondition(u"SELECT LOCREG.XCOORD, LOCREG.LOCID FROM STAVIX_LOC_LOCREG  LOCREG"),
                                u"LOCREG.XCOORD, LOCREG.LOCID", u".");
  ASSERT_EQ(read->FieldDefs()->Count(), 2);
  EXPECT_EQ(ToUtf8(read->FieldDefs()->Field(1)->Field_Name()), "LOCREG.LOCID");
  EXPECT_EQ(read->RecordCount(), 0);
}

// The columns of user SQL are learned from a zero-row subquery; a text
// that is no single SELECT is never run to learn them.
TEST_P(SQTableLookupTest, UserSQLStructure) {
  TSQ_TableLookup lookup;
  lookup.QueryType = TSQ_SingleQueryType::sqsqt_UserSQL;
  // Placeholders are replaced so that the text can be run without values: the quoted $PrjID$
  // leaves the empty string '' and the bare $LOCID$ becomes 0, which keeps the statement valid.
  lookup.UserSQLText = u"SELECT PRJ_ID, LOCID FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = '$PrjID$' AND LOCID > $LOCID$";
  EXPECT_EQ(ToUtf8(SQ_UserSQLStructureText(lookup.UserSQLText)),
            "SELECT PRJ_ID, LOCID FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = '' AND LOCID > 0");
  auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  ASSERT_TRUE(lookup.GetUserSQLStructure(db.get(), *s));
  ASSERT_EQ(s->FieldDefs()->Count(), 2);
  EXPECT_NE(s->FieldDefs()->FindFieldDef(u"LOCID"), nullptr);
  // The null database shows that the structure comes from the cache. The text is the key, so a
  // changed UserSQLText has to be read anew.
  EXPECT_TRUE(lookup.GetUserSQLStructure(nullptr, *s)) << "cached under its text";
  // a placeholder outside quotes (bound when the query runs) gives columns too
  lookup.UserSQLText = u"SELECT INVID, XCOORD, YCOORD FROM STAVIX_LOC_LOCREG WHERE INVID = $INVID$ OR LOCID = $LOCID$";
  ASSERT_TRUE(lookup.GetUserSQLStructure(db.get(), *s));
  // The same structure object held two fields before, so a count of 3 shows that they are replaced
  // and not added to.
  EXPECT_EQ(s->FieldDefs()->Count(), 3);

  // The last text begins as a SELECT, so a look at the first word would let it through and run the
  // DELETE. Refused texts return false without an error.
  for (const char16_t* text : {u"EXEC STAVIX_PROC", u"DELETE FROM STAVIX_LOC_LOCREG",
                               u"SELECT 1; DELETE FROM STAVIX_LOC_LOCREG"}) {
    lookup.UserSQLText = text;
    EXPECT_FALSE(lookup.GetUserSQLStructure(db.get(), *s)) << ToUtf8(text);
  }
}

// The field tree: one node per table, one child per field, measurement
// tables kept or left out, field names prefixed by table or data-type code.
TEST_P(SQTableLookupTest, FieldTreeOfTheTables) {
  // Options are bits combined into one value. With lbtvo_AppendTabDesc the first field of LOCREG
  // reads "LOCREG:PRJ_ID", with kSQTreeAppendDatTypeDesc a measurement field takes its data-type
  // code as in "W01:INVID", and without either it stays "PRJ_ID".
  struct Case {
    const char* name;
    TSQ_SingleQueryType type;
    std::vector<String> tables;
    TLTO_BuildFieldListOptions options;
    std::vector<String> nodes;  // "descriptor: first child"
  } cases[] = {
      {"builder tables prefixed by the table", TSQ_SingleQueryType::sqsqt_DefaultJoin, {u"LOCREG", u"TLHEAD"},
       LBOpt(lbtvo_FieldNames) | (1u << lbtvo_AppendTabDesc), {u"LOCREG: LOCREG:PRJ_ID", u"TLHEAD: TLHEAD:PRJ_ID"}},
      {"only measurement tables, prefixed by the code", TSQ_SingleQueryType::sqsqt_UserTemplate,
       {u"STAVIX_MES_W01TAB01", u"STAVIX_LOC_TLHEAD"},
       LBOpt(lbtvo_FieldNames) | (1u << lbtvo_DatTypeTabsOnly) | (1u << kSQTreeAppendDatTypeDesc),
       {u"STAVIX_MES_W01TAB01: W01:INVID"}},
      {"measurement tables left out", TSQ_SingleQueryType::sqsqt_UserTemplate,
       {u"STAVIX_MES_W01TAB01", u"STAVIX_LOC_TLHEAD"}, LBOpt(lbtvo_FieldNames) | (1u << lbtvo_DatTypeTabsExcluse),
       {u"STAVIX_LOC_TLHEAD: PRJ_ID"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSQ_TableLookup lookup;
    lookup.QueryType = c.type;
    lookup.Tables = c.tables;
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    lookup.BuildTableParameters(*tree, db.get(), c.options);
    std::vector<String> nodes;
    for (int i = 0; i < tree->GetItems()->Count(); ++i) {
      TSClass_StavixTreeNode* n = tree->GetItems()->Node(i);
      // Asserted rather than expected, because the lines after it read the first child.
      ASSERT_GT(n->GetItems()->Count(), 0);
      EXPECT_EQ(n->GetItems()->Node(0)->GetClassImageIndex(), 110);
      const String text = n->Text();
      const size_t open = text.rfind(u'[');
      ASSERT_NE(open, String::npos) << "the node names its table";
      // Takes the text between the last "[" and the closing "]". In "My query   [My query]" the
      // bracket is at 11 and the length is 21, so 21 - 11 - 2 = 8 characters are taken from
      // position 12.
      nodes.push_back(text.substr(open + 1, text.size() - open - 2) + u": " + n->GetItems()->Node(0)->Text());
    }
    EXPECT_EQ(nodes, c.nodes);
  }
  // User SQL has no table list, so its columns hang under a single node, where the query's name
  // serves as both the label and the descriptor.
  TSQ_TableLookup user;
  user.QueryType = TSQ_SingleQueryType::sqsqt_UserSQL;
  user.QueryName = u"My query";
  user.UserSQLText = u"SELECT LOCID FROM STAVIX_LOC_LOCREG";
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  user.BuildTableParameters(*tree, db.get(), LBOpt(lbtvo_FieldNames));
  ASSERT_EQ(tree->GetItems()->Count(), 1);
  EXPECT_EQ(ToUtf8(tree->GetItems()->Node(0)->Text()), "My query   [My query]");
  EXPECT_EQ(tree->GetItems()->Node(0)->GetClassImageIndex(), 163);
}

TEST_P(SQTableLookupTest, ExplanationsOfTheTables) {
  const TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSQ_TableLookup lookup;
  lookup.Tables = {u"LOCREG"};
  String all = lookup.GetLinkedLocTabsInfo(otd);
  // A position of 0 means that the text begins with this message, so the heading is checked and
  // not merely its presence.
  EXPECT_EQ(all.find(GetMessage(1961)), 0u);
  EXPECT_NE(all.find(u" - Test location"), String::npos);
  EXPECT_NE(all.find(u"PRJ_ID, LOCID"), String::npos);

  lookup.Tables = {u"LOCREG", u"TLHEAD"};
  String joined = lookup.GetLinkedLocTabsInfo(otd);
  EXPECT_EQ(joined.find(GetMessage(1963)), 0u);
  EXPECT_NE(joined.find(GetMessage(1966) + u"\r\n - Test location"), String::npos) << ToUtf8(joined);
  lookup.QueryType = TSQ_SingleQueryType::sqsqt_UserJoin;
  // The same two tables get another heading once the user defines the join, so the text depends on
  // the query type and not just on the tables.
  EXPECT_EQ(lookup.GetLinkedLocTabsInfo(otd).find(GetMessage(2413)), 0u);

  lookup.QueryType = TSQ_SingleQueryType::sqsqt_DefaultJoin;
  lookup.Tables = {u"PRBREG"};
  EXPECT_EQ(lookup.GetLinkedInvTabsInfo(otd).find(GetMessage(1972)), 0u);
  lookup.Tables = {u"TLHEAD"};
  // No heading is written when the tables give nothing to explain, so a caller can test the text
  // for being empty.
  EXPECT_TRUE(lookup.GetLinkedInvTabsInfo(otd).empty());
}

// Each test above runs once per name. The names reach the fixture through GetParam, and TearDown
// compares against "SQLite", so the spelling has to stay the same in both places.
INSTANTIATE_TEST_SUITE_P(Backends, SQTableLookupTest, ::testing::Values("SQLite", "PostgreSQL"));

// Without a registered description, measurement tables are described by
// the database like any other table.
TEST(SQMeasurementDescriptionTest, UnregisteredMeansNoDescription) {
  // Cleared at the start as well, so the result does not depend on which tests ran before.
  SetSQMeasurementDescription(nullptr);
  EXPECT_EQ(SQMeasurementDescription(), nullptr);
  FakeMeasurementDescription fake;
  SetSQMeasurementDescription(&fake);
  EXPECT_EQ(SQMeasurementDescription(), &fake);
  // The fake lives on the stack, so its pointer has to be taken out of the process-wide
  // registration before the test returns.
  SetSQMeasurementDescription(nullptr);
}

}  // namespace
}  // namespace stavix
