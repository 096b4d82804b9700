// Command sets on three back ends: a SQLite file opened directly, the same
// kind of file through the SQLite ODBC driver, and PostgreSQL over ODBC.
#include <gtest/gtest.h>

#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"

namespace stavix {
namespace {

using FT = TStavixFieldType;

class CommandSets : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    if (GetParam() == "SQLite") {
      db = sdotest::OpenSQLite(sdotest::TempDir() + "/cmd.db");
    } else if (GetParam() == "SQLiteODBC") {
      std::string skip;
      db = sdotest::OpenSQLiteODBC(sdotest::TempDir() + "/cmd_odbc.db", skip);
      if (!db) GTEST_SKIP() << skip;
      EXPECT_EQ(db->ProviderType(), TSDO_ProviderType::ProviderType_SQLite) << "detected from the driver";
    } else {
      std::string skip;
      db = sdotest::OpenPostgres(skip);
      if (!db) GTEST_SKIP() << skip;
    }
    TSDO_DF_DDLCommandSet drop;
    for (auto t : {u"STAVIX_T1", u"STAVIX_T2"})
      drop.Add(TDDLAction::tddl_Delete, t)->CommandOptions = TCheckTableOptions{};
    db->SDO_DDLCommandSet(drop);
  }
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
  void InsertRows(int n) {
    TSDO_DF_ExecuteCommandSet set;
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
    db->SDO_ExecuteCommandSet(set);
    if (db->StavixDBType() == TSDO_DataBaseType::FDC_DataBase)
      EXPECT_EQ(e->DataRecords.Count(), 0) << "sent records leave the command";
    else
      EXPECT_EQ(e->DataRecords.Count(), n) << "the records stay with the command";
  }
  std::unique_ptr<TSDODatabase> db;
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
  if (GetParam() != "PostgreSQL") {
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
  auto count = [&] {
    TSDO_DF_ReadCommandSet rs;
    auto* q = rs.Add();
    q->SQLCmd.SQLCmd = u"SELECT COUNT(*) AS VCNT FROM STAVIX_T1";
    q->TabDef.Add(u"VCNT", FT::stavft_Long, 10);
    q->ReadColumns = 1;
    db->SDO_ReadCommandSet(rs);
    return q->DataRecords[0]->GetIntValue(0);
  };
  EXPECT_EQ(count(), 0) << "the failed set left nothing behind";

  db->SDO_BeginTransaction();
  InsertRows(2);
  EXPECT_THROW(db->SDO_ExecuteCommandSet(bad), EStavixError);
  EXPECT_EQ(db->TransactionDepth(), 1);
  db->SDO_CommitTransaction();
  EXPECT_EQ(count(), 2) << "the savepoint kept the outer work";
  EXPECT_THROW(db->SDO_CommitTransaction(), EStavixError);
}

TEST_P(CommandSets, BatchesOfFiveThousand) {
  CreateT1();
  InsertRows(12001);
  TSDO_DF_ReadCommandSet rs;
  auto* q = rs.Add();
  q->SQLCmd.SQLCmd = u"SELECT MAX(ID) AS M, COUNT(*) AS C FROM STAVIX_T1";
  q->TabDef.Add(u"M", FT::stavft_Long, 10);
  q->TabDef.Add(u"C", FT::stavft_Long, 10);
  q->ReadColumns = 2;
  db->SDO_ReadCommandSet(rs);
  EXPECT_EQ(q->DataRecords[0]->GetIntValue(0), 12001);
  EXPECT_EQ(q->DataRecords[0]->GetIntValue(1), 12001);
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
  String failing = u"not a number";
  if (GetParam() == "SQLiteODBC") {
    // the SQLite ODBC driver describes every parameter as text, which SQLite
    // stores in a number column as it is: the second of two equal keys fails
    failing = u"5";
    e->AppendRecord()->SetStringValue(0, failing);
  }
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

INSTANTIATE_TEST_SUITE_P(Backends, CommandSets, ::testing::Values("SQLite", "SQLiteODBC", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
