// Command sets on five back ends: a SQLite file opened directly, the same
// kind of file through the SQLite ODBC driver, and PostgreSQL and MariaDB over
// ODBC. Every connection passes through a counting driver, so that the tests
// see how many times a statement was prepared and executed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "database/SDO_CORE_Messages.h"
#include "database/SDO_Driver.h"

namespace stavix {
namespace {

using FT = TStavixFieldType;

// What the database layer asked of the driver.
struct DriverCalls {
  int prepares = 0;
  int executes = 0;                 // single executions
  std::vector<size_t> arrayRows;    // the rows of each parameter array sent
  int connections = 0;              // connections opened
  bool broken = false;              // every connection reports itself broken
  bool rollbackFails = false;
  bool dead = false;                // no connection answers a round trip
  int aliveChecks = 0;              // round trips tried
  void Reset() { *this = DriverCalls{}; }
};

class CountingCursor final : public TSDO_DriverCursor {
 public:
  CountingCursor(std::unique_ptr<TSDO_DriverCursor> inner, DriverCalls& calls)
      : inner_(std::move(inner)), calls_(calls) {}
  int ParamCount() const override { return inner_->ParamCount(); }
  TSDO_FieldType ParamType(int i) override { return inner_->ParamType(i); }
  void BindNull(int i) override { inner_->BindNull(i); }
  void BindText(int i, StringView v) override { inner_->BindText(i, v); }
  void BindInt(int i, int64_t v) override { inner_->BindInt(i, v); }
  void BindReal(int i, double v) override { inner_->BindReal(i, v); }
  void BindDateTime(int i, double v, bool dateOnly) override { inner_->BindDateTime(i, v, dateOnly); }
  void BindBlob(int i, const uint8_t* d, size_t n) override { inner_->BindBlob(i, d, n); }
  void Execute() override {
    ++calls_.executes;
    inner_->Execute();
  }
  bool SupportsArrays() override { return inner_->SupportsArrays(); }
  void SetArrayRow(size_t row) override { inner_->SetArrayRow(row); }
  void ExecuteArray(size_t rows) override {
    calls_.arrayRows.push_back(rows);
    inner_->ExecuteArray(rows);
  }
  int64_t FailedArrayRow() const override { return inner_->FailedArrayRow(); }
  bool Fetch() override { return inner_->Fetch(); }
  int ColumnCount() override { return inner_->ColumnCount(); }
  const TSDO_ColumnInfo& Column(int i) override { return inner_->Column(i); }
  bool GetText(int i, String& v) override { return inner_->GetText(i, v); }
  bool GetRecordText(int i, String& v, bool& numberForm) override { return inner_->GetRecordText(i, v, numberForm); }
  bool GetInt(int i, int64_t& v) override { return inner_->GetInt(i, v); }
  bool GetReal(int i, double& v) override { return inner_->GetReal(i, v); }
  bool GetDateTime(int i, double& v) override { return inner_->GetDateTime(i, v); }
  bool GetBlob(int i, Bytes& v) override { return inner_->GetBlob(i, v); }
  void CloseResult() override { inner_->CloseResult(); }

 private:
  std::unique_ptr<TSDO_DriverCursor> inner_;
  DriverCalls& calls_;
};

class CountingConnection final : public TSDO_DriverConnection {
 public:
  CountingConnection(std::unique_ptr<TSDO_DriverConnection> inner, DriverCalls& calls)
      : inner_(std::move(inner)), calls_(calls) {}
  std::unique_ptr<TSDO_DriverCursor> Prepare(const String& sql) override {
    ++calls_.prepares;
    return std::make_unique<CountingCursor>(inner_->Prepare(sql), calls_);
  }
  void ExecuteDirect(const String& sql) override { inner_->ExecuteDirect(sql); }
  void GetTableNames(std::vector<String>& names) override { inner_->GetTableNames(names); }
  String DbmsName() override { return inner_->DbmsName(); }
  void BeginTransaction() override { inner_->BeginTransaction(); }
  void Commit() override { inner_->Commit(); }
  void Rollback() override {
    if (calls_.rollbackFails) throw EStavixError(0, u"the connection is gone");
    inner_->Rollback();
  }
  bool TextKeepsZeroCharacters() override { return inner_->TextKeepsZeroCharacters(); }
  bool Broken() override { return calls_.broken; }
  bool Alive() override {
    ++calls_.aliveChecks;
    return !calls_.dead && inner_->Alive();
  }

 private:
  std::unique_ptr<TSDO_DriverConnection> inner_;
  DriverCalls& calls_;
};

class CountingDatabase final : public TSDODatabase {
 public:
  using TSDODatabase::TSDODatabase;
  DriverCalls calls;

 protected:
  std::unique_ptr<TSDO_DriverConnection> AdoptConnection(std::unique_ptr<TSDO_DriverConnection> c) override {
    ++calls.connections;
    return std::make_unique<CountingConnection>(std::move(c), calls);
  }
};

class CommandSets : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    auto make = [](TSDO_DataBaseType t, const String& n) -> std::unique_ptr<TSDODatabase> {
      return std::make_unique<CountingDatabase>(t, n);
    };
    std::string skip;
    if (GetParam() == "SQLite") {
      db = sdotest::OpenSQLite(sdotest::TempDir() + "/cmd.db", make);
    } else if (GetParam() == "SQLiteODBC") {
      db = sdotest::OpenSQLiteODBC(sdotest::TempDir() + "/cmd_odbc.db", skip, make);
      if (!db) GTEST_SKIP() << skip;
      EXPECT_EQ(db->ProviderType(), TSDO_ProviderType::ProviderType_SQLite) << "detected from the driver";
    } else if (GetParam() == "PostgreSQL") {
      db = sdotest::OpenPostgres(skip, make);
      if (!db) GTEST_SKIP() << skip;
    } else {
      db = sdotest::OpenMariaDB(skip, make);
      if (!db) GTEST_SKIP() << skip;
      EXPECT_EQ(db->ProviderType(), TSDO_ProviderType::ProviderType_MySQL) << "detected from the driver";
    }
    calls = &static_cast<CountingDatabase*>(db.get())->calls;
  }
  bool OnSQLite() const { return GetParam() == "SQLite" || GetParam() == "SQLiteODBC"; }
  void CreateT1() {
    TSDO_DF_DDLCommandSet set;
    auto* c = set.Add(TDDLAction::tddl_Create, u"STAVIX_T1");
    c->TabDef.Add(u"ID", FT::stavft_Long, 10, 1 | 2);
    c->TabDef.Add(u"GRP", FT::stavft_Long, 10);
    c->TabDef.Add(u"NAME", FT::stavft_Text, 40);
    c->TabDef.Add(u"VAL", FT::stavft_Double, 20, 1);
    c->TabDef.Add(u"DAT", FT::stavft_Date, 10);
    db->SDO_DDLCommandSet(set);
    EXPECT_TRUE(c->TabExists);
    EXPECT_TRUE(c->StrCheckOK);
  }
  // An insert command into STAVIX_T1 with records 1 to n (the first without a date).
  static TSDO_DF_ExecuteCommand* AddInsert(TSDO_DF_ExecuteCommandSet& set, int n) {
    auto* e = set.Add(u"INSERT INTO STAVIX_T1 (ID, GRP, NAME, VAL, DAT) VALUES (:P0, :P1, :P2, :P3, :P4)");
    e->TabDef.Add(u"ID", FT::stavft_Long, 10);
    e->TabDef.Add(u"GRP", FT::stavft_Long, 10);
    e->TabDef.Add(u"NAME", FT::stavft_Text, 40);
    e->TabDef.Add(u"VAL", FT::stavft_Double, 20);
    e->TabDef.Add(u"DAT", FT::stavft_Date, 10);
    for (int i = 1; i <= n; ++i) {
      auto* r = e->AppendRecord();
      r->SetIntValue(0, i);
      r->SetIntValue(1, (i - 1) / 2 + 1);
      r->SetStringValue(2, u"O'Neil " + IntToStr(i));
      r->SetStringValue(3, u"1.5");
      r->SetStringValue(4, i == 1 ? String() : String(u"24.12.2020"));
    }
    return e;
  }
  void InsertRows(int n) {
    TSDO_DF_ExecuteCommandSet set;
    auto* e = AddInsert(set, n);
    db->SDO_ExecuteCommandSet(set);
    if (db->StavixDBType() == TSDO_DataBaseType::FDC_DataBase)
      EXPECT_EQ(e->DataRecords.Count(), 0) << "sent records leave the command";
    else
      EXPECT_EQ(e->DataRecords.Count(), n) << "the records stay with the command";
  }
  // COUNT(*) and MAX(ID) of STAVIX_T1.
  std::pair<int, int> CountAndMax() {
    TSDO_DF_ReadCommandSet rs;
    auto* q = rs.Add();
    q->SQLCmd.SQLCmd = u"SELECT COUNT(*) AS C, MAX(ID) AS M FROM STAVIX_T1";
    q->TabDef.Add(u"C", FT::stavft_Long, 10);
    q->TabDef.Add(u"M", FT::stavft_Long, 10);
    q->ReadColumns = 2;
    db->SDO_ReadCommandSet(rs);
    return {q->DataRecords[0]->GetIntValue(0), q->DataRecords[0]->GetIntValue(1)};
  }
  // The ODBC drivers send parameter arrays; the SQLite library re-runs the
  // prepared statement.
  bool ExpectArrays() const { return GetParam() != "SQLite"; }
  std::unique_ptr<TSDODatabase> db;
  DriverCalls* calls = nullptr;
};

TEST_P(CommandSets, CreateExistsAndParameterQuery) {
  CreateT1();
  InsertRows(6);
  TSDO_DF_DDLCommandSet ex;
  auto* e1 = ex.Add(TDDLAction::tddl_Exists, u"STAVIX_T1");
  auto* e2 = ex.Add(TDDLAction::tddl_Exists, u"STAVIX_MISSING");
  db->SDO_DDLCommandSet(ex);
  EXPECT_TRUE(e1->TabExists);
  EXPECT_FALSE(e2->TabExists);

  // three parameter records, two rows each: six records in run order
  TSDO_DF_ReadCommandSet rs;
  auto* q = rs.Add();
  q->SQLCmd.SQLCmd = u"SELECT ID, NAME, VAL, DAT FROM STAVIX_T1 WHERE GRP = :P0 ORDER BY ID";
  q->TabDef.Add(u"ID", FT::stavft_Long, 10);
  q->TabDef.Add(u"NAME", FT::stavft_Text, 40);
  q->TabDef.Add(u"VAL", FT::stavft_Double, 20);
  q->TabDef.Add(u"DAT", FT::stavft_Date, 10);
  q->ReadColumns = 4;
  for (int g : {3, 1, 2}) q->DataRecords.Add()->SetIntValue(0, g);
  db->SDO_ReadCommandSet(rs);
  ASSERT_EQ(q->DataRecords.Count(), 6);
  std::vector<int> ids;
  for (auto& r : q->DataRecords.Items) ids.push_back(r->GetIntValue(0));
  EXPECT_EQ(ids, (std::vector<int>{5, 6, 1, 2, 3, 4}));
  EXPECT_EQ(q->DataRecords[0]->RecID, 5);  // RecIDField 0
  EXPECT_EQ(q->DataRecords[2]->GetStringValue(1), u"O'Neil 1");
  EXPECT_EQ(q->DataRecords[2]->GetStringValue(2), u"1.5");
  EXPECT_EQ(q->DataRecords[2]->GetStringValue(3), u"") << "NULL date";
  EXPECT_EQ(q->DataRecords[3]->GetStringValue(3), u"24.12.2020");
  if (OnSQLite()) {
    // the indexes of fields 0 and 3 carry the positions 1 and 4
    std::string cmd = "sqlite3 " + sdotest::TempDir() + (GetParam() == "SQLite" ? "/cmd.db" : "/cmd_odbc.db") +
                      " .indexes 2>&1";
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, f)) out += buf;
      pclose(f);
    }
    EXPECT_NE(out.find("STAVIX_T1_I1"), std::string::npos) << out;
    EXPECT_NE(out.find("STAVIX_T1_I4"), std::string::npos) << out;
  }
}

TEST_P(CommandSets, RecIdNumberingExpandAndReadColumns) {
  CreateT1();
  InsertRows(3);
  TSDO_DF_ReadCommandSet rs;
  auto* q = rs.Add();
  q->SQLCmd.SQLCmd = u"SELECT ID, NAME, VAL FROM STAVIX_T1 ORDER BY ID DESC";
  q->RecIDField = -1;
  q->ReadColumns = -1;
  q->CommandOptions.Include(TReadTableContentOption::rtcoo_ExpandStructure);
  auto* q0 = rs.Add();
  q0->SQLCmd.SQLCmd = u"SELECT ID FROM STAVIX_T1";
  db->SDO_ReadCommandSet(rs);
  ASSERT_EQ(q->DataRecords.Count(), 3);
  EXPECT_EQ(q->DataRecords[0]->RecID, 1);
  EXPECT_EQ(q->DataRecords[2]->RecID, 3);
  ASSERT_EQ(q->TabDef.Count(), 3);
  EXPECT_TRUE(SameText(q->TabDef[1]->FldName, u"NAME"));
  EXPECT_EQ(q->TabDef[0]->FldType, FT::stavft_Long);
  EXPECT_EQ(q->TabDef[1]->FldType, FT::stavft_Text);
  EXPECT_EQ(q->TabDef[1]->FldLen, 40);
  EXPECT_EQ(q->TabDef[2]->FldType, FT::stavft_Double);
  EXPECT_EQ(q->DataRecords[0]->GetStringValue(0), u"3");
  // ReadColumns 0: records hold only their RecID
  ASSERT_EQ(q0->DataRecords.Count(), 3);
  EXPECT_TRUE(q0->DataRecords[0]->Data.empty());
}

TEST_P(CommandSets, StructureChecks) {
  CreateT1();
  struct Case {
    std::vector<std::pair<const char16_t*, FT>> fields;
    bool alternate;
    uint16_t expected;
  };
  const Case cases[] = {
      {{{u"ID", FT::stavft_Long}, {u"GRP", FT::stavft_Long}, {u"NAME", FT::stavft_Text}, {u"VAL", FT::stavft_Double},
        {u"DAT", FT::stavft_Date}, {u"MORE", FT::stavft_Text}},
       false, 1887},
      {{{u"GRP", FT::stavft_Long}}, false, 1888},
      {{{u"GRP", FT::stavft_Long}}, true, 0},
      {{{u"GRP", FT::stavft_Long}, {u"NOPE", FT::stavft_Long}}, true, 1888},
      {{{u"ID", FT::stavft_Text}}, false, 1889},
      {{{u"ID", FT::stavft_Long}, {u"GRP", FT::stavft_Long}, {u"NAME", FT::stavft_Double}}, false, 1890},
      {{{u"ID", FT::stavft_Date}}, false, 1891},
      {{{u"ID", FT::stavft_TimeStamp}}, false, 5868},
  };
  for (const auto& c : cases) {
    TSDO_DF_DDLCommandSet set;
    auto* cmd = set.Add(TDDLAction::tddl_Check, u"STAVIX_T1");
    if (c.alternate) cmd->CommandOptions.Include(TCheckTableOption::ctopt_AllowAlternateOrder);
    for (auto& [n, t] : c.fields) cmd->TabDef.Add(n, t, 10);
    if (c.expected == 0) {
      EXPECT_NO_THROW(db->SDO_DDLCommandSet(set));
      EXPECT_TRUE(cmd->StrCheckOK);
      continue;
    }
    try {
      db->SDO_DDLCommandSet(set);
      ADD_FAILURE() << "no error, expected " << c.expected;
    } catch (const EStavixError& e) {
      // the check statement itself compares the first column with ''; a
      // server with strict types refuses that for a number column
      if (GetParam() == "PostgreSQL" && c.expected == 1889) continue;
      EXPECT_EQ(e.SDError(), c.expected);
      EXPECT_NE(e.Errors().back().find(u"STAVIX_T1"), String::npos) << "wrapped in 1892";
    }
    EXPECT_FALSE(cmd->StrCheckOK);
  }
}

TEST_P(CommandSets, ExecuteSetIsOneTransactionAndNestsAsSavepoint) {
  CreateT1();
  TSDO_DF_ExecuteCommandSet bad;
  auto* e = bad.Add(u"INSERT INTO STAVIX_T1 (ID, GRP) VALUES (:P0, 1)");
  e->AppendRecord()->SetIntValue(0, 100);
  e->AppendRecord()->SetIntValue(0, 100);  // unique index violated
  EXPECT_THROW(db->SDO_ExecuteCommandSet(bad), EStavixError);
  EXPECT_EQ(CountAndMax().first, 0) << "the failed set left nothing behind";

  db->SDO_BeginTransaction();
  InsertRows(2);
  EXPECT_THROW(db->SDO_ExecuteCommandSet(bad), EStavixError);
  EXPECT_EQ(db->TransactionDepth(), 1);
  db->SDO_CommitTransaction();
  EXPECT_EQ(CountAndMax().first, 2) << "the savepoint kept the outer work";
  EXPECT_THROW(db->SDO_CommitTransaction(), EStavixError);
}

// Inside a request the database works on a connection of its pool: the
// request's open transaction is rolled back when it ends, an idle connection
// is reused, one found broken (or whose rollback fails) is closed and the
// next request gets a new one.
TEST_P(CommandSets, RequestConnectionsComeBackCleanAndBrokenOnesAreReplaced) {
  CreateT1();
  SetConnectionPoolSize(2);
  const int first = calls->connections;
  {
    TRequestScope request;
    db->SDO_BeginTransaction();
    InsertRows(3);
    EXPECT_EQ(CountAndMax().first, 3);
    request.MarkFailed();
  }
  EXPECT_EQ(db->TransactionDepth(), 0);
  EXPECT_EQ(CountAndMax().first, 0) << "the failed request's rows were rolled back";
  EXPECT_EQ(calls->connections, first + 1);
  EXPECT_EQ(db->IdleConnections(), 1);
  {
    TRequestScope request;
    InsertRows(2);  // one transaction of its own, committed
  }
  EXPECT_EQ(calls->connections, first + 1) << "the idle connection was reused";
  EXPECT_EQ(CountAndMax().first, 2);

  // an idle connection found broken is closed and replaced
  calls->broken = true;
  {
    TRequestScope request;
    db->TakeConnectionForRequest();
    calls->broken = false;
    EXPECT_EQ(CountAndMax().first, 2);
    EXPECT_EQ(calls->connections, first + 2);
    EXPECT_EQ(db->PooledConnections(), 1);
    calls->broken = true;  // lost while the request ran: closed when it comes back
  }
  calls->broken = false;
  EXPECT_EQ(db->PooledConnections(), 0);
  // a connection whose rollback fails is in doubt: closed, not reused
  {
    TRequestScope request;
    db->SDO_BeginTransaction();
    calls->rollbackFails = true;
  }
  calls->rollbackFails = false;
  EXPECT_EQ(db->PooledConnections(), 0);
  {
    TRequestScope request;
    EXPECT_EQ(db->TransactionDepth(), 0);
    EXPECT_EQ(CountAndMax().first, 2);
  }
  EXPECT_EQ(calls->connections, first + 4);
  SetConnectionPoolSize(0);
}

// A connection idle for less than the check time goes to the next request as
// it is; one idle longer is tried with a round trip first, and one that does
// not answer is closed and replaced, so the request never sees it.
TEST_P(CommandSets, IdleConnectionsAreTriedBeforeUseAfterTheCheckTime) {
  CreateT1();
  SetConnectionPoolSize(2);
  struct Restore {
    ~Restore() {
      SetConnectionPoolSize(0);
      SetConnectionCheckAfterIdle(kDefaultConnectionCheckAfterIdle);
    }
  } restore;
  SetConnectionCheckAfterIdle(std::chrono::hours(1));
  { TRequestScope request; db->TakeConnectionForRequest(); }
  const int first = calls->connections;
  calls->dead = true;
  {
    TRequestScope request;
    EXPECT_EQ(CountAndMax().first, 0);
  }
  EXPECT_EQ(calls->aliveChecks, 0) << "idle for less than the check time: taken as it is";
  EXPECT_EQ(calls->connections, first);

  SetConnectionCheckAfterIdle(std::chrono::milliseconds(0));
  {
    TRequestScope request;
    EXPECT_EQ(CountAndMax().first, 0) << "the request ran on a new connection";
  }
  EXPECT_EQ(calls->aliveChecks, 1);
  EXPECT_EQ(calls->connections, first + 1) << "the silent connection was replaced";
  EXPECT_EQ(db->PooledConnections(), 1);
  calls->dead = false;
  {
    TRequestScope request;
    EXPECT_EQ(CountAndMax().first, 0);
  }
  EXPECT_EQ(calls->aliveChecks, 2) << "the real round trip answered";
  EXPECT_EQ(calls->connections, first + 1);
}

// A SQLite project file runs in write-ahead-log mode: readers on other
// connections run beside a writer and see its rows once it commits.
TEST_P(CommandSets, SQLiteFilesLetReadersRunBesideAWriter) {
  if (GetParam() != "SQLite") GTEST_SKIP() << "SQLite files only";
  TSDO_DF_ReadCommandSet rs;
  auto* q = rs.Add();
  q->SQLCmd.SQLCmd = u"PRAGMA journal_mode";
  q->TabDef.Add(u"journal_mode", FT::stavft_Text, 20);
  q->ReadColumns = 1;
  db->SDO_ReadCommandSet(rs);
  ASSERT_EQ(q->DataRecords.Count(), 1);
  EXPECT_EQ(q->DataRecords[0]->GetStringValue(0), u"wal");

  CreateT1();
  SetConnectionPoolSize(2);
  db->SDO_BeginTransaction();  // the writer: the database's own connection
  InsertRows(2);
  std::thread reader([&] {
    TRequestScope request;
    EXPECT_EQ(CountAndMax().first, 0) << "a reader does not wait for the open write";
  });
  reader.join();
  db->SDO_CommitTransaction();
  std::thread later([&] {
    TRequestScope request;
    EXPECT_EQ(CountAndMax().first, 2);
  });
  later.join();
  SetConnectionPoolSize(0);
}

// The reads of one set run in one read transaction where the driver has it
// (SQLite): a set leaves none open behind it, also when one of its reads
// fails, and inside a write transaction the reads see its rows.
TEST_P(CommandSets, ReadSetsLeaveNoTransactionOpen) {
  CreateT1();
  InsertRows(2);
  auto countTwice = [&](bool failSecond) {
    TSDO_DF_ReadCommandSet rs;
    for (int i = 0; i < 2; ++i) {
      auto* q = rs.Add();
      q->SQLCmd.SQLCmd = failSecond && i == 1 ? u"SELECT COUNT(*) AS C FROM STAVIX_NO_SUCH_TABLE"
                                              : u"SELECT COUNT(*) AS C FROM STAVIX_T1";
      q->TabDef.Add(u"C", FT::stavft_Long, 10);
      q->ReadColumns = 1;
    }
    db->SDO_ReadCommandSet(rs);
    return std::make_pair(rs.CommandSet[0]->DataRecords[0]->GetIntValue(0),
                          rs.CommandSet[1]->DataRecords[0]->GetIntValue(0));
  };
  EXPECT_EQ(countTwice(false), std::make_pair(2, 2));
  EXPECT_THROW(countTwice(true), EStavixError);
  // a write transaction starts on the same connection: nothing was left open
  db->SDO_BeginTransaction();
  TSDO_DF_ExecuteCommandSet more;
  auto* e = AddInsert(more, 3);
  e->DataRecords.Items.erase(e->DataRecords.Items.begin(), e->DataRecords.Items.begin() + 2);
  db->SDO_ExecuteCommandSet(more);
  EXPECT_EQ(countTwice(false), std::make_pair(3, 3)) << "reads inside the write see its row";
  db->SDO_CommitTransaction();
  EXPECT_EQ(CountAndMax(), std::make_pair(3, 3));
}

// 12001 records go out in batches of at most 5000: three parameter arrays of
// 5000, 5000 and 2001 rows where the driver has arrays, else the one prepared
// statement run once per record; the driver's calls are counted.
TEST_P(CommandSets, RecordsGoOutInBatchesOfFiveThousand) {
  CreateT1();
  calls->Reset();
  InsertRows(12001);
  EXPECT_EQ(calls->prepares, 1) << "prepared once for every record";
  if (ExpectArrays()) {
    EXPECT_EQ(calls->arrayRows, (std::vector<size_t>{5000, 5000, 2001}));
    EXPECT_EQ(calls->executes, 0);
  } else {
    EXPECT_TRUE(calls->arrayRows.empty());
    EXPECT_EQ(calls->executes, 12001);
  }
  EXPECT_EQ(CountAndMax(), std::make_pair(12001, 12001));
  // the values of every column arrived, NULL included
  TSDO_DF_ReadCommandSet rs;
  auto* q = rs.Add();
  q->SQLCmd.SQLCmd = u"SELECT ID, GRP, NAME, VAL, DAT FROM STAVIX_T1 WHERE ID IN (1, 5000, 5001, 12001) ORDER BY ID";
  q->TabDef.Add(u"ID", FT::stavft_Long, 10);
  q->TabDef.Add(u"GRP", FT::stavft_Long, 10);
  q->TabDef.Add(u"NAME", FT::stavft_Text, 40);
  q->TabDef.Add(u"VAL", FT::stavft_Double, 20);
  q->TabDef.Add(u"DAT", FT::stavft_Date, 10);
  q->ReadColumns = 5;
  db->SDO_ReadCommandSet(rs);
  ASSERT_EQ(q->DataRecords.Count(), 4);
  EXPECT_EQ(q->DataRecords[0]->GetStringValue(4), u"") << "NULL date";
  EXPECT_EQ(q->DataRecords[2]->GetIntValue(1), 2501);
  EXPECT_EQ(q->DataRecords[2]->GetStringValue(2), u"O'Neil 5001");
  EXPECT_EQ(q->DataRecords[3]->GetStringValue(3), u"1.5");
  EXPECT_EQ(q->DataRecords[3]->GetStringValue(4), u"24.12.2020");
}

// Without parameterised SQL the FireDAC kind runs each record on its own
// and leaves the records with the command.
TEST(CommandSetsFireDAC, RecordsStayWithoutParameterisedSQL) {
  EnsureMessageTablesLoaded();
  auto db = sdotest::OpenSQLite(sdotest::TempDir() + "/cmd_noparam.db");
  ASSERT_EQ(db->StavixDBType(), TSDO_DataBaseType::FDC_DataBase);
  TSDO_DF_DDLCommandSet ddl;
  ddl.Add(TDDLAction::tddl_Create, u"STAVIX_NP")->TabDef.Add(u"ID", FT::stavft_Long, 10);
  db->SDO_DDLCommandSet(ddl);
  for (bool param : {false, true}) {
    db->DatabaseDefs().FUseParamSQL = param;
    TSDO_DF_ExecuteCommandSet set;
    auto* e = set.Add(u"INSERT INTO STAVIX_NP (ID) VALUES (:P0)");
    e->TabDef.Add(u"ID", FT::stavft_Long, 10);
    for (int i = 1; i <= 3; ++i) e->AppendRecord()->SetIntValue(0, i);
    db->SDO_ExecuteCommandSet(set);
    EXPECT_EQ(e->DataRecords.Count(), param ? 0 : 3) << "UseParamSQL " << param;
  }
}

// A failure in the second batch rolls the whole set back: nothing is stored,
// and every command of the set still holds all its records, those of the
// batch already sent and those of a command that ran before included. The
// same set then goes in once the faulty record is mended.
TEST_P(CommandSets, AFailedBatchKeepsEveryRecord) {
  CreateT1();
  TSDO_DF_ExecuteCommandSet set;
  auto* first = set.Add(u"INSERT INTO STAVIX_T1 (ID, GRP) VALUES (:P0, 0)");
  first->TabDef.Add(u"ID", FT::stavft_Long, 10);
  for (int id : {20001, 20002, 20003}) first->AppendRecord()->SetIntValue(0, id);
  auto* big = AddInsert(set, 12001);
  TSDO_DF_DataRecord* dup = big->DataRecords[7000];
  dup->SetIntValue(0, 1);  // the key of record 1 again
  dup->SetStringValue(2, u"duplicate");
  calls->Reset();
  try {
    db->SDO_ExecuteCommandSet(set);
    ADD_FAILURE() << "the duplicate key passed";
  } catch (const EStavixError& err) {
    const String& last = err.Errors().back();
    EXPECT_EQ(last.rfind(GetMessage(1405), 0), 0u);
    // the values of the failing record; the MariaDB and SQLite ODBC drivers
    // do not tell which row of an array failed: the error names the last
    // record bound
    const String values = GetParam() == "MariaDB" || GetParam() == "SQLiteODBC" ? u"10000\r\n5000\r\nO'Neil 10000" : u"1\r\n3501\r\nduplicate";
    EXPECT_NE(last.find(u"PARAMETER\r\n" + values), String::npos) << ToUtf8(last);
  }
  if (ExpectArrays()) {
    EXPECT_EQ(calls->arrayRows, (std::vector<size_t>{3, 5000, 5000})) << "the first command and batch went out";
  }
  EXPECT_EQ(first->DataRecords.Count(), 3);
  EXPECT_EQ(big->DataRecords.Count(), 12001);
  EXPECT_EQ(big->DataRecords[7000]->GetStringValue(2), u"duplicate");
  EXPECT_EQ(CountAndMax().first, 0) << "rolled back whole";

  dup->SetIntValue(0, 7001);
  dup->SetStringValue(2, u"mended");
  db->SDO_ExecuteCommandSet(set);
  EXPECT_EQ(CountAndMax(), std::make_pair(12004, 20003));
  const int left = db->StavixDBType() == TSDO_DataBaseType::FDC_DataBase ? 0 : 1;
  EXPECT_EQ(first->DataRecords.Count(), 3 * left);
  EXPECT_EQ(big->DataRecords.Count(), 12001 * left);
}

TEST_P(CommandSets, BlobWriteAndRead) {
  TSDO_DF_DDLCommandSet set;
  auto* c = set.Add(TDDLAction::tddl_Create, u"STAVIX_T2");
  c->TabDef.Add(u"ID", FT::stavft_Long, 10);
  c->TabDef.Add(u"DATA", FT::stavft_Blob, 0);
  db->SDO_DDLCommandSet(set);
  TSDO_DF_ExecuteCommandSet ins;
  ins.Add(u"INSERT INTO STAVIX_T2 (ID) VALUES (:P0)")->AppendRecord()->SetIntValue(0, 7);
  db->SDO_ExecuteCommandSet(ins);
  TMemoryStream in;
  Bytes bytes{0, 1, 2, 255, 0, 'x'};
  in.Write(bytes.data(), bytes.size());
  db->SDO_PutBlobData(u"STAVIX_T2", u"DATA", u"ID = 7", TSDO_FieldType::ftBlob, in);
  TMemoryStream out;
  EXPECT_TRUE(db->SDO_GetBlobData(u"SELECT DATA FROM STAVIX_T2 WHERE ID = 7", out));
  EXPECT_EQ(out.Data(), bytes);
  EXPECT_EQ(out.Position(), 0u);
  TMemoryStream none;
  EXPECT_FALSE(db->SDO_GetBlobData(u"SELECT DATA FROM STAVIX_T2 WHERE ID = 8", none));
  EXPECT_THROW(db->SDO_PutBlobData(u"STAVIX_T2; DROP TABLE X", u"DATA", u"ID = 7", TSDO_FieldType::ftBlob, in),
               EStavixError);
}

// A BLOB written into a text (memo) column comes back byte for byte: each
// byte is stored as the character the ANSI code page gives it, so a text in
// that code page also reads as text. Over ODBC a zero byte in a text would be
// cut off or garbled by the drivers (and PostgreSQL texts cannot hold it):
// such data is refused with a clear error and the stored value stays.
TEST_P(CommandSets, BlobInATextColumnKeepsItsBytes) {
  TSDO_DF_DDLCommandSet set;
  auto* c = set.Add(TDDLAction::tddl_Create, u"STAVIX_T2");
  c->TabDef.Add(u"ID", FT::stavft_Long, 10);
  c->TabDef.Add(u"DATA", FT::stavft_Memo, 0);
  db->SDO_DDLCommandSet(set);
  TSDO_DF_ExecuteCommandSet ins;
  ins.Add(u"INSERT INTO STAVIX_T2 (ID) VALUES (:P0)")->AppendRecord()->SetIntValue(0, 7);
  db->SDO_ExecuteCommandSet(ins);
  const bool zeroByte = GetParam() == "SQLite";
  auto roundTrip = [&](const Bytes& bytes) {
    TMemoryStream in;
    in.Write(bytes.data(), bytes.size());
    db->SDO_PutBlobData(u"STAVIX_T2", u"DATA", u"ID = 7", TSDO_FieldType::ftWideMemo, in);
    TMemoryStream out;
    EXPECT_TRUE(db->SDO_GetBlobData(u"SELECT DATA FROM STAVIX_T2 WHERE ID = 7", out));
    return out.Data();
  };
  Bytes every;  // every byte value, the invalid UTF-8 sequences among them
  for (int b = zeroByte ? 0 : 1; b < 256; ++b) every.push_back(uint8_t(b));
  for (int b = 255; b >= 1; --b) every.push_back(uint8_t(b));
  const Bytes back = roundTrip(every);
  EXPECT_EQ(back, every);
  // "Grüße €5" in the ANSI code page reads as that text
  const Bytes ansi{'G', 'r', 0xFC, 0xDF, 'e', ' ', 0x80, '5'};
  EXPECT_EQ(roundTrip(ansi), ansi);
  TSDO_DF_ReadCommandSet rs;
  auto* q = rs.Add();
  q->SQLCmd.SQLCmd = u"SELECT DATA FROM STAVIX_T2 WHERE ID = 7";
  q->TabDef.Add(u"DATA", FT::stavft_Memo, 0);
  q->ReadColumns = 1;
  db->SDO_ReadCommandSet(rs);
  EXPECT_EQ(q->DataRecords[0]->GetStringValue(0), u"Gr\u00FC\u00DFe \u20AC5");

  if (!zeroByte) {
    TMemoryStream in;
    const Bytes withZero{'a', 0, 'b'};
    in.Write(withZero.data(), withZero.size());
    try {
      db->SDO_PutBlobData(u"STAVIX_T2", u"DATA", u"ID = 7", TSDO_FieldType::ftWideMemo, in);
      ADD_FAILURE() << "zero bytes written into a text";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), kSDOMsgZeroByteInText);
    }
    TMemoryStream out;
    EXPECT_TRUE(db->SDO_GetBlobData(u"SELECT DATA FROM STAVIX_T2 WHERE ID = 7", out));
    EXPECT_EQ(out.Data(), ansi) << "the stored value stays";
  }
}

TEST_P(CommandSets, TableNamesAndErrorsCarryStatement) {
  CreateT1();
  TSDO_DF_ReadCommandSet rs;
  auto* t = rs.Add();
  t->SQLCmd.SQLCmd = String(1, kSDOGetTableNamesChar) + u"DB1";
  db->SDO_ReadCommandSet(rs);
  bool found = false;
  for (auto& r : t->DataRecords.Items) found |= SameText(r->GetStringValue(0), u"STAVIX_T1");
  EXPECT_TRUE(found);

  TSDO_DF_ExecuteCommandSet bad;
  auto* e = bad.Add(u"INSERT INTO STAVIX_T1 (ID, GRP) VALUES (:P0, :P1)");
  e->TabDef.Add(u"ID", FT::stavft_Long, 10);
  const String failing = u"not a number";
  e->AppendRecord()->SetStringValue(0, failing);
  try {
    db->SDO_ExecuteCommandSet(bad);
    ADD_FAILURE();
  } catch (const EStavixError& err) {
    const String& last = err.Errors().back();
    EXPECT_EQ(last.rfind(GetMessage(1405), 0), 0u);
    EXPECT_NE(last.find(u"PARAMETER\r\n" + failing + u"\r\nNULL"), String::npos) << ToUtf8(last);
  }
}

// The table names are those of the connection's own database: not the
// server's other databases (a table of another test's database, the server's
// system tables), whose names the connection could neither read nor drop.
TEST_P(CommandSets, TableNamesAreThoseOfTheOpenDatabase) {
  std::unique_ptr<TSDODatabase> other;
  if (!OnSQLite()) {
    std::string skip;
    other = GetParam() == "PostgreSQL" ? sdotest::OpenPostgres(skip) : sdotest::OpenMariaDB(skip);
    ASSERT_TRUE(other) << skip;
    TSDO_DF_DDLCommandSet set;
    set.Add(TDDLAction::tddl_Create, u"STAVIX_ELSEWHERE")->TabDef.Add(u"ID", FT::stavft_Long, 10, 1 | 2);
    other->SDO_DDLCommandSet(set);
  }
  CreateT1();
  TSDO_DF_ReadCommandSet rs;
  auto* t = rs.Add();
  t->SQLCmd.SQLCmd = String(1, kSDOGetTableNamesChar) + u"DB1";
  db->SDO_ReadCommandSet(rs);
  std::vector<std::string> names;
  for (auto& r : t->DataRecords.Items) names.push_back(ToUtf8(UpperCaseAscii(r->GetStringValue(0))));
  EXPECT_EQ(names, std::vector<std::string>{"STAVIX_T1"});
}

INSTANTIATE_TEST_SUITE_P(Backends, CommandSets,
                         ::testing::Values("SQLite", "SQLiteODBC", "PostgreSQL", "MariaDB"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
