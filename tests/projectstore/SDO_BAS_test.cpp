// The SQL layer of the project store: statement texts without a database,
// and its operations on a SQLite file and on PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>

#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "model/ModelClasses.h"
#include "model/TS_Table.h"
#include "projectstore/SDO_BAS.h"

namespace stavix {
namespace {

using RO = TReadTableContentOption;
using A = TExeCmdAction;

// Each tuple gives name, type, length and index options; the name is passed a second time as the
// last argument. AddModelClasses runs before CreateRoot, so a test needs no class registration of
// its own before calling this. Option 1 asks for an index and 1 | 2 for a unique one, as
// CreateFromStructureWithIndexes checks.
StavixPtr<TSClass_Table> MakeTable(std::initializer_list<std::tuple<const char16_t*, const char16_t*, int, uint32_t>> f) {
  AddModelClasses();
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  for (auto [name, type, len, opt] : f) t->FieldDefs()->AddField(name, type, len, 0, 0, opt, name);
  return t;
}

// Turns the outcome of a call into one number for table-driven checks: 0 when nothing was thrown,
// the error's own id when it has one, and 1 for an EStavixError whose id is 0, so that it is not
// mistaken for success. An exception of another type passes through and fails the test.
uint16_t ErrorId(const std::function<void()>& f) {
  try {
    f();
  } catch (const EStavixError& e) {
    return e.SDError() ? e.SDError() : 1;
  }
  return 0;
}

// ================================================================ statement texts

class BASStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    table = MakeTable({{u"ID", u"N", 10, 0}, {u"A", u"C", 20, 0}, {u"B", u"N", 10, 0}});
  }
  // No connection is opened in this fixture. Building statement texts and command sets needs none,
  // and ExistsAnswersFalseWhenTheConnectionCannotAnswer relies on it being closed.
  TSDOBASDatabase db{TSDO_DataBaseType::FDC_DataBase, u"X"};
  StavixPtr<TSClass_Table> table;
};

// Parameter numbers are field indexes, not positions in the statement. With ID at index 0 the
// WHERE line uses :P0 and the assignments start at :P1; with B at index 2 as the id field the
// WHERE line uses :P2. An update leaves the id field out of its assignments. The id name is
// matched without regard to case, and the caller's spelling b goes into the text.
TEST_F(BASStatements, RecordActionTexts) {
  struct Case {
    A action;
    const char16_t* id;
    const char16_t* expected;
  };
  const Case cases[] = {
      {A::tecmd_insert, u"ID", u"INSERT INTO T (\r\nID,\r\nA,\r\nB)\r\n VALUES (\r\n:P0,\r\n:P1,\r\n:P2)"},
      {A::tecmd_update, u"ID", u"UPDATE T  SET \r\nA = :P1,\r\nB = :P2\r\n WHERE ID = :P0"},
      // the id field last in the range: no separator after the last assignment
      {A::tecmd_update, u"b", u"UPDATE T  SET \r\nID = :P0,\r\nA = :P1\r\n WHERE b = :P2"},
      {A::tecmd_delete, u"ID", u"DELETE FROM T  WHERE  ID = :P0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToUtf8(db.SQL_RecordAction(c.action, u"T", c.id, *table->FieldDefs(), 0, 2)), ToUtf8(c.expected));
}

// Condition values are numbered from 16000 and field values from 0, so the two ranges stay apart
// in these statements. A condition added to an existing one takes the next number: PRJ_ID uses
// :P16000, then the id limit :P16001.
TEST_F(BASStatements, TableStatementTexts) {
  TSDO_SQLCondition prj = TSDO_SQLCondition::Compare(u"INVID", u"LIKE", u"ABC123%");
  struct Case {
    String actual;
    const char16_t* expected;
  };
  // The flag of SQL_InsertTableData decides whether the column list is written; without it the
  // values rely on the table's own column order. An empty condition leaves out the WHERE part. The
  // join trims the blanks around both table names before it repeats them in the ON part.
  const Case cases[] = {
      {db.SQL_InsertTableData(u"T", *table->FieldDefs(), true), u"INSERT INTO T (ID,A,B)\r\n VALUES (:P0,:P1,:P2)"},
      {db.SQL_InsertTableData(u"T", *table->FieldDefs(), false), u"INSERT INTO T\r\n VALUES (:P0,:P1,:P2)"},
      {db.SQL_DeleteTableData(u"T", TSDO_SQLCondition()), u"DELETE FROM T"},
      {db.SQL_DeleteTableData(u"T", prj), u"DELETE FROM T  WHERE INVID LIKE :P16000"},
      {db.SQL_FreeIDMax(u"T", u"ID", TSDO_SQLCondition()), u"SELECT MAX(ID) AS VCNT FROM T"},
      {db.SQL_FreeIDMax(u"T", u"ID", TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", u"P1")),
       u"SELECT MAX(ID) AS VCNT FROM T  WHERE PRJ_ID = :P16000"},
      {db.FreeIDAboveCondition(u"ID", TSDO_SQLCondition(), 7).Render(), u" (ID > :P16000)"},
      {db.FreeIDAboveCondition(u"ID", TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", u"P1"), 7).Render(),
       u"PRJ_ID = :P16000 AND  (ID > :P16001)"},
      {TSDOBASDatabase::InnerJoinPRJID_LOCID(u" STAVIX_LOC_LOCREG ", u"STAVIX_LOC_X "),
       u"STAVIX_LOC_LOCREG INNER JOIN STAVIX_LOC_X ON (STAVIX_LOC_LOCREG.LOCID = STAVIX_LOC_X.LOCID) AND "
       u"(STAVIX_LOC_LOCREG.PRJ_ID = STAVIX_LOC_X.PRJ_ID)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(c.actual), ToUtf8(c.expected));
  // the value itself never enters the text
  TSDO_DF_DataRecord rec;
  // AssignParams is the other half of Render: the text holds the placeholder :P16000, and the
  // record receives ABC123% under that number.
  prj.AssignParams(rec);
  EXPECT_EQ(ToUtf8(rec.GetStringValue(kSDOConditionParamBase)), "ABC123%");
}

// ID plus F1 to F199 make 200 fields. The first statement assigns fields 1 to 127 and the second
// the other 72, 128 to 199. Both repeat the WHERE line, since each must find the row by itself.
TEST_F(BASStatements, SplitUpdateOfWideTable) {
  AddModelClasses();
  auto wide = TS_Stavix::CreateRoot<TSClass_Table>();
  wide->FieldDefs()->AddField(u"ID", u"N", 10, 0);
  for (int i = 1; i < 200; ++i) wide->FieldDefs()->AddField(u"F" + IntToStr(i), u"N", 10, 0);
  TSClass_Record* r = wide->AppendRecord();
  r->SetValue(0, u"5");
  auto count = [](const String& s, const String& what) {
    int n = 0;
    for (size_t p = s.find(what); p != String::npos; p = s.find(what, p + 1)) ++n;
    return n;
  };
  TSDO_DF_ExecuteCommandSet split;
  // The returned pointer is the last command appended; the set owns the commands. With -1 the
  // fields are covered up to the last one, F199, and the final true allows the split.
  auto* last = db.IDCMD_RecordActionCommand(A::tecmd_update, r, split, u"W", u"ID", *wide->FieldDefs(), -1, true);
  ASSERT_EQ(split.CommandSet.size(), 2u);
  EXPECT_EQ(last, split.CommandSet[1].get());
  const String& s1 = split.CommandSet[0]->SQLCmd.SQLCmd;
  const String& s2 = split.CommandSet[1]->SQLCmd.SQLCmd;
  EXPECT_EQ(count(s1, u" = :P"), 127 + 1);  // fields 1..127 and the WHERE line
  EXPECT_EQ(count(s2, u" = :P"), 72 + 1);   // fields 128..199 and the WHERE line
  EXPECT_NE(s2.find(u"\r\nF128 = :P128,"), String::npos);
  EXPECT_TRUE(s2.ends_with(u"\r\n WHERE ID = :P0"));
  EXPECT_TRUE(s1.ends_with(u"\r\nF127 = :P127\r\n WHERE ID = :P0"));
  // The second part keeps the whole definition of 200 fields and the one record, because its
  // parameter numbers still refer to indexes in the full table, such as :P0 and :P128.
  EXPECT_EQ(split.CommandSet[1]->TabDef.Count(), 200);
  EXPECT_EQ(split.CommandSet[1]->DataRecords.Count(), 1);

  TSDO_DF_ExecuteCommandSet whole;
  db.IDCMD_RecordActionCommand(A::tecmd_update, r, whole, u"W", u"ID", *wide->FieldDefs(), -1, false);
  ASSERT_EQ(whole.CommandSet.size(), 1u);
  EXPECT_EQ(count(whole.CommandSet[0]->SQLCmd.SQLCmd, u" = :P"), 199 + 1);

  // an insert is never split
  TSDO_DF_ExecuteCommandSet ins;
  db.IDCMD_RecordActionCommand(A::tecmd_insert, r, ins, u"W", u"ID", *wide->FieldDefs(), -1, true);
  EXPECT_EQ(ins.CommandSet.size(), 1u);
}

// Names cannot be bound as parameters and go into the text as they are, so a name with other
// characters must be refused before a statement exists. Each case is wrapped in a function so that
// the call runs inside ErrorId, where its error becomes a number.
TEST_F(BASStatements, BadNamesAndActionsRefusedBeforeAnyStatement) {
  auto bad = MakeTable({{u"ID", u"N", 10, 0}, {u"A;DROP", u"C", 20, 0}});
  TSDO_DF_ExecuteCommandSet set;
  struct Case {
    const char* what;
    std::function<void()> run;
    uint16_t id;
  };
  const Case cases[] = {
      {"field name", [&] { db.IDCMD_RecordActionCommand(A::tecmd_insert, nullptr, set, u"T", u"ID", *bad->FieldDefs(), -1, false); },
       60101},
      {"table name", [&] { db.SQL_RecordAction(A::tecmd_delete, u"T; DROP TABLE X", u"ID", *table->FieldDefs(), 0, 2); },
       60101},
      {"id field missing", [&] { db.SQL_RecordAction(A::tecmd_update, u"T", u"NOID", *table->FieldDefs(), 0, 2); },
       kBASMsgIDFieldMissing},
      {"select action", [&] { db.SQL_RecordAction(A::tecmd_select, u"T", u"ID", *table->FieldDefs(), 0, 2); },
       kBASMsgRecordAction},
      {"condition field", [&] { TSDO_SQLCondition::Compare(u"1=1 OR X", u"=", u"v"); }, 60101},
      {"join table", [&] { TSDOBASDatabase::InnerJoinPRJID_LOCID(u"A", u"B;X"); }, 60101},
      {"field list", [&] {
         db.ReadUnstructuredTableData(u"T", u"A, (SELECT 1)", TSDO_SQLCondition(), String(), false, *table, {});
       }, kBASMsgInvalidFieldList},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorId(c.run), c.id) << c.what;
  // The first case has the valid field ID before the bad one; the set must still be empty, or a
  // caller could run half a command.
  EXPECT_TRUE(set.CommandSet.empty()) << "a failing build appends nothing";
  try {
    db.AlterTableAddField(u"T", *table->FieldDefs(), u"NEWFLD");
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "Alter Table: New Field Unknown.");
  }
}

TEST_F(BASStatements, ExistsAnswersFalseWhenTheConnectionCannotAnswer) {
  // A failed existence query is turned into false, so false means not found or not answerable.
  // Code that must tell these apart needs one of the calls that raise.
  EXPECT_FALSE(db.TableInDBExists(u"STAVIX_T1")) << "no connection open";
  EXPECT_THROW(db.DropTableInDB(u"STAVIX_T1"), std::exception) << "the other table commands raise";
  TSDO_DF_DDLCommandSet set;
  // Only queues the command, so it works without a connection. The prefix STAVIX_ is added to the
  // table name, and raising on a failed check is set although the caller passed no options.
  TSDO_DF_DDLCommand* cmd = db.AddDDLCommand(set, TDDLAction::tddl_CheckOrCreate, u"LOC_LOCREG", *table->FieldDefs());
  EXPECT_EQ(ToUtf8(cmd->TableName), "STAVIX_LOC_LOCREG");
  EXPECT_TRUE(cmd->CommandOptions.Has(TCheckTableOption::ctopt_RaiseException));
  EXPECT_EQ(cmd->TabDef.Count(), 3);
}

// ================================================================ on a database

class BASDatabase : public ::testing::TestWithParam<std::string> {
 protected:
  // Runs before each test on each backend. The tables dropped at the end may be left from an
  // earlier test: FreeIDs, for one, leaves STAVIX_T1 in place, and the next test creates it anew.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    AddModelClasses();
    // The opener creates the database through this factory, so the object behind holder is a
    // TSDOBASDatabase and the static_cast below is valid.
    auto make = [](TSDO_DataBaseType t, const String& n) -> std::unique_ptr<TSDODatabase> {
      return std::make_unique<TSDOBASDatabase>(t, n);
    };
    if (GetParam() == "SQLite") {
      holder = sdotest::OpenSQLite(sdotest::TempDir() + "/bas.db", make);
    } else {
      std::string skip;
      holder = sdotest::OpenPostgres(skip, make);
      // Leaves SetUp at once with db still null; the framework then does not run the test body,
      // which would use it.
      if (!holder) GTEST_SKIP() << skip;
    }
    db = static_cast<TSDOBASDatabase*>(holder.get());
    for (auto t : {u"STAVIX_T1", u"STAVIX_T1_", u"STAVIX_W", u"STAVIX_P"})
      if (db->TableInDBExists(t)) db->DropTableInDB(t);
  }
  // STAVIX_T1 (ID indexed, CODE unique, PRJ_ID, VAL)
  StavixPtr<TSClass_Table> CreateT1() {
    auto t = MakeTable({{u"ID", u"N", 10, 1}, {u"CODE", u"C", 10, 1 | 2}, {u"PRJ_ID", u"C", 6, 0}, {u"VAL", u"C", 40, 0}});
    db->CreateTableInDB(*t->FieldDefs(), u"STAVIX_T1");
    return t;
  }
  // Appends records to the table in memory; InsertTableData must follow to write them. Values go
  // to the fields by position, and a shorter row leaves the remaining fields unset, as the row 41,
  // A, P1 does with VAL.
  void Insert(TSClass_Table& t, std::initializer_list<std::initializer_list<const char16_t*>> rows) {
    for (auto& row : rows) {
      TSClass_Record* r = t.AppendRecord();
      int i = 0;
      for (const char16_t* v : row) r->SetValue(i++, v);
    }
  }
  // holder owns the database; db is a typed pointer to the same object and is valid as long as
  // holder keeps it.
  std::unique_ptr<TSDODatabase> holder;
  TSDOBASDatabase* db = nullptr;
};

TEST_P(BASDatabase, CreateFromStructureWithIndexes) {
  EXPECT_FALSE(db->TableInDBExists(u"STAVIX_T1"));
  auto t = CreateT1();
  EXPECT_TRUE(db->TableInDBExists(u"STAVIX_T1"));
  EXPECT_NE(t->FieldDefs()->Field(0)->PhysicalDataType, ftUnknown) << "physical types written back";
  std::vector<String> idx;
  // The index names come from each backend's own catalogue. PostgreSQL folds unquoted names to
  // lower case, hence the lower-case table name in the filter and upper() on the result.
  if (GetParam() == "SQLite")
    db->ReadFieldValues(u"SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name", &idx);
  else
    db->ReadFieldValues(u"SELECT upper(indexname) FROM pg_indexes WHERE tablename = 'stavix_t1' ORDER BY 1", &idx);
  EXPECT_EQ(idx, (std::vector<String>{u"STAVIX_T1_I1", u"STAVIX_T1_I2"}));
  // the second index is unique
  Insert(*t, {{u"1", u"A", u"P1", u"x"}, {u"2", u"A", u"P1", u"y"}});
  // Both rows carry CODE A, so the second breaks the unique index. The first row alone would have
  // been accepted; the count of 0 that follows therefore shows that the whole insert is undone.
  EXPECT_THROW(db->InsertTableData(u"STAVIX_T1", *t, true), EStavixError);
  EXPECT_EQ(db->GetRecordCount(u"STAVIX_T1", u"ID", TSDO_SQLCondition(), TSDO_Distinct::tsdod_All), 0)
      << "the failed insert wrote nothing";
  // The trial creation succeeds while STAVIX_T1 itself exists, and no table with the trailing
  // underscore is there afterwards.
  EXPECT_TRUE(db->CreateTestTableInDB(*t->FieldDefs(), u"STAVIX_T1", false));
  EXPECT_FALSE(db->TableInDBExists(u"STAVIX_T1_"));
  db->DropTableInDB(u"STAVIX_T1");
  EXPECT_FALSE(db->TableInDBExists(u"STAVIX_T1"));
}

TEST_P(BASDatabase, CheckTableExpandsAndRaises) {
  CreateT1();
  auto part = MakeTable({{u"ID", u"N", 10, 0}, {u"CODE", u"C", 10, 0}});
  // part names two of the four columns. With ctopt_ExpandStructure the missing PRJ_ID and VAL are
  // appended to the definitions, which puts VAL at index 3.
  db->CheckTableInDB(u"STAVIX_T1", TDDLAction::tddl_Check, *part->FieldDefs(),
                     TCheckTableOptions{TCheckTableOption::ctopt_ExpandStructure});
  ASSERT_EQ(part->FieldDefs()->Count(), 4) << "the table's further fields appended";
  EXPECT_TRUE(SameText(part->FieldDefs()->GetFieldName(3), u"VAL"));
  auto wrong = MakeTable({{u"CODE", u"C", 10, 0}});
  EXPECT_THROW(db->CheckTableInDB(u"STAVIX_T1", TDDLAction::tddl_Check, *wrong->FieldDefs(), {}), EStavixError)
      << "a failing check raises";
  auto fresh = MakeTable({{u"ID", u"N", 10, 0}});
  // STAVIX_P does not exist yet, as SetUp dropped it, so the check turns into a creation instead
  // of an error.
  db->CheckTableInDB(u"STAVIX_P", TDDLAction::tddl_CheckOrCreate, *fresh->FieldDefs(), {});
  EXPECT_TRUE(db->TableInDBExists(u"STAVIX_P"));
  db->DropTableInDB(u"STAVIX_P");
}

TEST_P(BASDatabase, FreeIDs) {
  auto t = CreateT1();
  int32_t last = 0;
  // last is read and written: it goes in as the lower limit for the fallback and comes out as the
  // id handed out.
  EXPECT_EQ(db->GetFreeID(u"STAVIX_T1", u"ID", TSDO_SQLCondition(), last), 1) << "empty table";
  EXPECT_EQ(last, 1);
  Insert(*t, {{u"41", u"A", u"P1"}, {u"7", u"B", u"P1"}, {u"90", u"C", u"P2"}});
  db->InsertTableData(u"STAVIX_T1", *t, true);
  last = 0;
  // Only rows of P1 count: 41 and 7 give 41 + 1 = 42, although 90 exists under P2. Without the
  // condition the next call answers 90 + 1 = 91.
  EXPECT_EQ(db->GetFreeID(u"STAVIX_T1", u"ID", TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", u"P1"), last), 42);
  EXPECT_EQ(last, 42);
  EXPECT_EQ(db->GetFreeID(u"STAVIX_T1", u"ID"), 91);
  // the values above a last id, as the fallback reads them (value bound)
  std::vector<String> above;
  // The limit is strict, so 7 itself is left out, and 90 belongs to P2; 41 remains.
  TSDO_SQLCondition cond = db->FreeIDAboveCondition(u"ID", TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", u"P1"), 7);
  db->ReadFieldValues(u"STAVIX_T1", u"ID", cond, false, &above);
  EXPECT_EQ(above, (std::vector<String>{u"41"}));
  // the largest id leaves no free one: a clear error, no wrap-around
  auto m = MakeTable({{u"ID", u"N", 10, 0}, {u"CODE", u"C", 10, 0}, {u"PRJ_ID", u"C", 6, 0}});
  // 2147483647 is the largest value of int32_t, so adding 1 would overflow.
  Insert(*m, {{u"2147483647", u"Z"}});
  db->InsertTableData(u"STAVIX_T1", *m, true);
  EXPECT_EQ(ErrorId([&] { db->GetFreeID(u"STAVIX_T1", u"ID"); }), kBASMsgNoFreeID);
}

// PostgreSQL has no MAX over jsonb, but orders and compares jsonb values: the
// maximum select fails and the values above the last id are read instead.
// Inside a transaction the failed maximum must leave the transaction and its
// earlier work intact: the server refuses every statement of a transaction
// after a failed one. The PostgreSQL driver shields that by default with
// savepoints of its own; the second connection switches that off
// ("Protocol=7.4-0"), as a data source may.
TEST_P(BASDatabase, FreeIDFallbackWhenTheMaximumCannotBeRead) {
  if (GetParam() != "PostgreSQL") GTEST_SKIP() << "needs a column type without MAX (PostgreSQL jsonb)";
  std::string skip;
  std::unique_ptr<TSDODatabase> bare = sdotest::OpenPostgres(
      skip, [](TSDO_DataBaseType t, const String& n) { return std::make_unique<TSDOBASDatabase>(t, n); },
      u"Protocol=7.4-0");
  ASSERT_NE(bare, nullptr) << skip;
  struct Case {
    int32_t last;
    bool withCondition;
    int32_t expected;
    int32_t expectedWith55;  // inside the transaction, which added 55 (P2)
  };
  // The answer is the largest value plus 1, not the first gap: 8 and 12 give 13, not 9. Inside the
  // transaction 55 has a project, so it also meets the condition and both cases with last 7 give
  // 56. It lies below 60, so the third case stays at 61.
  const Case cases[] = {
      {7, true, 13, 56},   // 8 and 12 lie above 7 under the condition
      {7, false, 51, 56},  // without the condition 50 counts too
      {60, false, 61, 61}, // nothing above the last id: last id + 1
  };
  for (TSDOBASDatabase* d : {db, static_cast<TSDOBASDatabase*>(bare.get())}) {
    SCOPED_TRACE(d == db ? "driver savepoints" : "no driver savepoints");
    d->ExecuteSQL(u"CREATE TABLE STAVIX_J (ID jsonb, PRJ_ID VARCHAR(6))");
    d->ExecuteSQL(u"INSERT INTO STAVIX_J VALUES ('3', 'P1'), ('12', 'P1'), ('8', 'P1'), ('50', NULL)");
    std::vector<String> list;
    // Confirms that the maximum cannot be read on this column. Without this check the cases below
    // could pass through the normal path and prove nothing about the fallback.
    EXPECT_THROW(d->ReadFieldValues(d->SQL_FreeIDMax(u"STAVIX_J", u"ID", TSDO_SQLCondition()), &list), EStavixError);
    // The order matters: the pass with a transaction commits 55 and 61, which would change the
    // results expected outside one.
    for (bool inTransaction : {false, true}) {
      if (inTransaction) {
        d->SDO_BeginTransaction();
        d->ExecuteSQL(u"INSERT INTO STAVIX_J VALUES ('55', 'P2')");  // earlier work of the transaction
      }
      for (const Case& c : cases) {
        int32_t last = c.last;
        // a condition without values: the PostgreSQL ODBC driver leaks a little
        // memory on a failing statement that has parameters
        TSDO_SQLCondition cond = c.withCondition ? TSDO_SQLCondition(u"PRJ_ID IS NOT NULL") : TSDO_SQLCondition();
        const int32_t expected = inTransaction ? c.expectedWith55 : c.expected;
        EXPECT_EQ(d->GetFreeID(u"STAVIX_J", u"ID", cond, last), expected) << c.last << " " << inTransaction;
        EXPECT_EQ(last, expected);
      }
      if (!inTransaction) continue;
      // Depth 1 means that the caller's transaction is still open and that no inner level is left
      // over from GetFreeID.
      EXPECT_EQ(d->TransactionDepth(), 1);
      // the transaction still takes the caller's write and commits all its work
      EXPECT_NO_THROW(d->ExecuteSQL(u"INSERT INTO STAVIX_J VALUES ('61', 'P2')"));
      EXPECT_NO_THROW(d->SDO_CommitTransaction());
      EXPECT_EQ(d->GetRecordCount(u"STAVIX_J", u"PRJ_ID", TSDO_SQLCondition(u"PRJ_ID = 'P2'"),
                                  TSDO_Distinct::tsdod_All),
                2)
          << "both writes of the transaction kept";
    }
  }
}

TEST_P(BASDatabase, ReadWithParameterRecordsReplacesRows) {
  auto t = CreateT1();
  Insert(*t, {{u"1", u"A", u"P1", u"a"}, {u"2", u"B", u"P1", u"b"}, {u"3", u"C", u"P2", u"c"}, {u"4", u"D", u"P2", u"d"}});
  db->InsertTableData(u"STAVIX_T1", *t, true);
  // three parameter records: ids 4, 1 and 9 (no row)
  auto dest = MakeTable({{u"ID", u"N", 10, 0}, {u"CODE", u"C", 10, 0}, {u"PRJ_ID", u"C", 6, 0}, {u"VAL", u"C", 40, 0}});
  // The records in the destination serve as input first: the query runs once per record with the
  // record's ID bound to :P0. Ids 4 and 1 find a row each and 9 finds none, so 2 rows replace the
  // 3 input records.
  Insert(*dest, {{u"4"}, {u"1"}, {u"9"}});
  const String sql = u"SELECT ID, CODE, PRJ_ID, VAL FROM STAVIX_T1 WHERE ID = :P0";
  EXPECT_EQ(db->ReadTableContent(sql, *dest, TReadTableContentOptions{}), 2);
  ASSERT_EQ(dest->RecordCount(), 2);
  // Rows arrive in the order of the parameter records, 4 before 1, not in the order of the ids.
  EXPECT_EQ(ToUtf8(dest->GetRecord(0)->GetValue(3)), "d");
  EXPECT_EQ(ToUtf8(dest->GetRecord(1)->GetValue(3)), "a");
  // appending: no parameter records, the statement runs once
  EXPECT_EQ(db->ReadTableContent(u"SELECT ID, CODE, PRJ_ID, VAL FROM STAVIX_T1 ORDER BY ID", *dest,
                                 TReadTableContentOptions{RO::rtcoo_AppendData}),
            4);
  EXPECT_EQ(dest->RecordCount(), 6);
  // a failing read leaves the table as it was
  EXPECT_THROW(db->ReadTableContent(u"SELECT NOSUCH FROM STAVIX_T1", *dest, TReadTableContentOptions{}),
               EStavixError);
  EXPECT_EQ(dest->RecordCount(), 6);
  // unstructured: an empty table receives the structure of the result, the condition's value bound
  AddModelClasses();
  auto open = TS_Stavix::CreateRoot<TSClass_Table>();
  EXPECT_EQ(db->ReadUnstructuredTableData(u"STAVIX_T1", u"CODE, VAL", TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", u"P2"),
                                          u"CODE", false, *open, {}),
            2);
  ASSERT_EQ(open->FieldDefs()->Count(), 2);
  EXPECT_TRUE(SameText(open->FieldDefs()->GetFieldName(1), u"VAL"));
  EXPECT_EQ(ToUtf8(open->GetRecord(0)->GetValue(0)), "C");
  // read again into the table that now holds every column (no records): the values still arrive
  while (open->RecordCount() > 0) open->DeleteRecord(0);
  EXPECT_EQ(db->ReadUnstructuredTableData(u"STAVIX_T1", u"CODE, VAL", TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", u"P1"),
                                          u"CODE", false, *open, {}),
            2);
  // Still 2 fields: columns the table already has are filled, not added a second time.
  ASSERT_EQ(open->FieldDefs()->Count(), 2);
  EXPECT_EQ(ToUtf8(open->GetRecord(0)->GetValue(0)), "A");
  EXPECT_EQ(ToUtf8(open->GetRecord(0)->GetValue(1)), "a");
  // the structure alone
  AddModelClasses();
  auto st = TS_Stavix::CreateRoot<TSClass_Table>();
  db->PrepareDataTableStructure(u"STAVIX_T1", *st);
  EXPECT_EQ(st->FieldDefs()->Count(), 4);
  EXPECT_EQ(st->RecordCount(), 0);
}

TEST_P(BASDatabase, FieldValuesCountsAndDeletesBindValues) {
  auto t = CreateT1();
  Insert(*t, {{u"1", u"A", u"P1", u"O'Brien"}, {u"2", u"B", u"P1", u"x"}, {u"3", u"C", u"P2", u"x"}});
  db->InsertTableData(u"STAVIX_T1", *t, true);
  std::vector<String> list{u"stale"};
  // This overload takes table and field as one name joined by a dot. true asks for distinct
  // values: O'Brien, x and x give 2.
  EXPECT_EQ(db->ReadFieldValues(u"STAVIX_T1.VAL", true, &list), 2);
  EXPECT_EQ(list, (std::vector<String>{u"O'Brien", u"x"})) << "list cleared first, ordered, distinct";
  EXPECT_EQ(db->ReadFieldValues(u"SELECT ID FROM STAVIX_T1", nullptr), 3) << "count only";
  EXPECT_EQ(db->GetDistinctRecordCount(u"T1", u"PRJ_ID", TSDO_SQLCondition()), 2) << "table-set prefix added";
  EXPECT_EQ(db->GetRecordCount(u"STAVIX_T1", u"ID", TSDO_SQLCondition::Compare(u"VAL", u"=", u"x"),
                               TSDO_Distinct::tsdod_All),
            2);
  String v;
  // Returns the number of matching rows, ids 2 and 3, while v receives a single value, the CODE of
  // id 2.
  EXPECT_EQ(db->GetFieldValue(u"STAVIX_T1", u"CODE", TSDO_SQLCondition::Compare(u"ID", u">", 1), v), 2);
  EXPECT_EQ(ToUtf8(v), "B");
  EXPECT_EQ(ToUtf8(db->GetFieldValueUserSQL(u"SELECT CODE FROM STAVIX_T1 WHERE ID = 3")), "C");
  // values with quotes are values, never SQL
  db->DeleteTableData(u"STAVIX_T1", TSDO_SQLCondition::Compare(u"VAL", u"=", u"x' OR '1'='1"));
  // Pasted into the statement, the value would have read VAL = 'x' OR '1'='1' and emptied the
  // table. Bound, it is compared as plain text and matches no row, so all 3 remain.
  EXPECT_EQ(db->ReadFieldValues(u"SELECT ID FROM STAVIX_T1", nullptr), 3);
  db->DeleteTableData(u"STAVIX_T1", TSDO_SQLCondition::Compare(u"VAL", u"=", u"O'Brien"));
  EXPECT_EQ(db->ReadFieldValues(u"SELECT ID FROM STAVIX_T1", nullptr), 2);
  TSDO_DF_ExecuteCommandSet ecs;
  // The set carries the condition's value along with the command, so P% is still bound when the
  // set runs later. It matches both remaining rows, one of P1 and one of P2.
  db->DeleteTableData4ECS(u"STAVIX_T1", TSDO_SQLCondition::Compare(u"PRJ_ID", u"LIKE", u"P%"), ecs);
  EXPECT_EQ(db->ReadFieldValues(u"SELECT ID FROM STAVIX_T1", nullptr), 2) << "appended, not run";
  db->SDO_ExecuteCommandSet(ecs);
  EXPECT_EQ(db->ReadFieldValues(u"SELECT ID FROM STAVIX_T1", nullptr), 0);
  std::vector<String> names;
  db->GetTableNames(names, false);
  bool found = false;
  for (auto& n : names) found |= SameText(n, u"STAVIX_T1");
  EXPECT_TRUE(found);
}

TEST_P(BASDatabase, ExcelTableNamesCutAtDollarSortedWithoutDuplicates) {
  auto t = MakeTable({{u"ID", u"N", 10, 0}});
  for (auto n : {u"STAVIX_P$B", u"STAVIX_P$A"})
    if (db->TableInDBExists(n)) db->DropTableInDB(n);
  db->CreateTableInDB(*t->FieldDefs(), u"STAVIX_P$B");
  db->CreateTableInDB(*t->FieldDefs(), u"STAVIX_P$A");
  std::vector<String> plain{u"KEPT"}, excel{u"KEPT"};
  db->GetTableNames(plain, false);
  db->GetExcelTableNames(excel);
  auto countOf = [](const std::vector<String>& l, const char16_t* name) {
    return std::count_if(l.begin(), l.end(), [&](const String& s) { return SameText(s, name); });
  };
  EXPECT_EQ(countOf(plain, u"STAVIX_P$A"), 1);
  EXPECT_EQ(countOf(plain, u"STAVIX_P"), 0);
  EXPECT_EQ(countOf(excel, u"STAVIX_P"), 1) << "both cut to one name";
  EXPECT_EQ(countOf(excel, u"STAVIX_P$A"), 0);
  EXPECT_EQ(ToUtf8(excel.front()), "KEPT") << "the list is not cleared";
  // KEPT was in the list before the call and stays in front, so the sorted part starts behind it.
  EXPECT_TRUE(std::is_sorted(excel.begin() + 1, excel.end()));
  db->DropTableInDB(u"STAVIX_P$B");
  db->DropTableInDB(u"STAVIX_P$A");
}

// Sheet names that differ only in letter case are one sheet, and the list
// is sorted without regard to case.
TEST_P(BASDatabase, ExcelTableNamesIgnoreLetterCase) {
  auto t = MakeTable({{u"ID", u"N", 10, 0}});
  // Cut at the dollar sign, the names end in PB, Pa and PA. The last two count as one, which
  // leaves PA and PB; PB was created first, so the expected order needs the sort.
  const char16_t* tables[] = {u"STAVIX_PB$X", u"STAVIX_Pa$Y", u"STAVIX_PA$Z"};
  for (auto n : tables)
    if (db->TableInDBExists(n)) db->DropTableInDB(n);
  for (auto n : tables) db->CreateTableInDB(*t->FieldDefs(), n);
  std::vector<String> excel;
  db->GetExcelTableNames(excel);
  std::vector<String> ours;
  // The database may hold other tables, so only this test's names are compared. Upper case makes
  // the check independent of which spelling, Pa or PA, is kept.
  for (const String& n : excel)
    if (SameText(n, u"STAVIX_PA") || SameText(n, u"STAVIX_PB")) ours.push_back(UpperCaseAscii(n));
  EXPECT_EQ(ours, (std::vector<String>{u"STAVIX_PA", u"STAVIX_PB"}));
  for (auto n : tables) db->DropTableInDB(n);
}

TEST_P(BASDatabase, RecordActionsAndSplitUpdateOfWideTable) {
  auto w = MakeTable({{u"ID", u"N", 10, 0}});
  for (int i = 1; i < 200; ++i) w->FieldDefs()->AddField(u"F" + IntToStr(i), u"N", 10, 0);
  db->CreateTableInDB(*w->FieldDefs(), u"STAVIX_W");
  TSClass_Record* r = w->AppendRecord();
  for (int i = 0; i < 200; ++i) r->SetValue(i, IntToStr(i == 0 ? 5 : i));
  db->IDCMD_RecordActionExecute(A::tecmd_insert, r, u"STAVIX_W", u"ID", *w->FieldDefs(), -1, false);
  // One change on each side of the split: F1 belongs to the first statement and F199 to the
  // second. F128, the first field of the second statement, must keep 128.
  r->SetValue(1, u"1001");
  r->SetValue(199, u"1199");
  db->IDCMD_RecordActionExecute(A::tecmd_update, r, u"STAVIX_W", u"ID", *w->FieldDefs(), -1, true);
  EXPECT_EQ(ToUtf8(db->GetFieldValueUserSQL(u"SELECT F1 FROM STAVIX_W WHERE ID = 5")), "1001");
  EXPECT_EQ(ToUtf8(db->GetFieldValueUserSQL(u"SELECT F199 FROM STAVIX_W WHERE ID = 5")), "1199");
  EXPECT_EQ(ToUtf8(db->GetFieldValueUserSQL(u"SELECT F128 FROM STAVIX_W WHERE ID = 5")), "128");
  db->IDCMD_RecordActionExecute(A::tecmd_delete, r, u"STAVIX_W", u"ID", *w->FieldDefs(), -1, false);
  EXPECT_EQ(db->ReadFieldValues(u"SELECT ID FROM STAVIX_W", nullptr), 0);
  // a column added from the definitions
  w->FieldDefs()->AddField(u"EXTRA", u"C", 12, 0);
  // The new column is looked up by name in the definitions, so EXTRA has to be added there first;
  // an unknown name raises an error.
  db->AlterTableAddField(u"STAVIX_W", *w->FieldDefs(), u"EXTRA");
  AddModelClasses();
  auto st = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  db->CreateTabStructureFromTable(u"STAVIX_W", *st);
  EXPECT_EQ(st->FieldDefs()->Count(), 201);
  db->AlterTableDropField(u"STAVIX_W", u"extra");
  // st is used again with its 201 fields; 200 afterwards shows that the structure is replaced, not
  // extended, and that the lower-case name found the column.
  db->CreateTabStructureFromTable(u"STAVIX_W", *st);
  EXPECT_EQ(st->FieldDefs()->Count(), 200) << "column dropped";
}

// The parameter doubles as the suffix of the test name, so it may hold only letters, digits and
// underscores. SetUp compares it with "SQLite" and opens PostgreSQL for anything else.
INSTANTIATE_TEST_SUITE_P(Backends, BASDatabase, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
