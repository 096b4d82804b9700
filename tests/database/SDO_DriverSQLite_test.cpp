// The SQLite connection keeps its idle prepared statements for the next use
// of the same text: what a statement answers must not depend on whether it
// was compiled anew or taken from the connection's table.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SDO_TestFixtures.h"
#include "core/Ext_Str.h"
#include "database/SDO_Driver.h"

namespace stavix {
namespace {

std::vector<String> Column0(TSDO_DriverCursor& c) {
  std::vector<String> out;
  c.Execute();
  String s;
  while (c.Fetch()) out.push_back(c.GetText(0, s) ? s : u"<null>");
  return out;
}

class SQLiteStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = sdotest::TempDir() + "/statements.db";
    std::filesystem::remove(file_);
    con_ = SDO_OpenSQLiteConnection(FromUtf8(file_), false);
    con_->ExecuteDirect(u"CREATE TABLE t (a INTEGER, b TEXT)");
    con_->ExecuteDirect(u"INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')");
  }
  std::string file_;
  std::unique_ptr<TSDO_DriverConnection> con_;
};

TEST_F(SQLiteStatements, AKeptStatementAnswersLikeANewOne) {
  const String sql = u"SELECT b FROM t WHERE a >= ? ORDER BY a";
  {
    auto c = con_->Prepare(sql);
    c->BindInt(0, 2);
    EXPECT_EQ(Column0(*c), (std::vector<String>{u"two", u"three"}));
  }
  // the kept statement comes back without the value bound before: an unbound
  // parameter is NULL, which no row passes
  {
    auto c = con_->Prepare(sql);
    EXPECT_TRUE(Column0(*c).empty());
    c->CloseResult();
    c->BindInt(0, 3);
    EXPECT_EQ(Column0(*c), (std::vector<String>{u"three"}));
  }
  // two cursors of one text at once each have a statement of their own
  auto first = con_->Prepare(sql);
  auto second = con_->Prepare(sql);
  first->BindInt(0, 1);
  second->BindInt(0, 3);
  first->Execute();
  second->Execute();
  String s;
  std::vector<String> a, b;
  for (bool moreA = true, moreB = true; moreA || moreB;) {
    if (moreA && (moreA = first->Fetch())) a.push_back(first->GetText(0, s) ? s : u"");
    if (moreB && (moreB = second->Fetch())) b.push_back(second->GetText(0, s) ? s : u"");
  }
  EXPECT_EQ(a, (std::vector<String>{u"one", u"two", u"three"}));
  EXPECT_EQ(b, (std::vector<String>{u"three"}));
}

TEST_F(SQLiteStatements, AKeptStatementSeesChangedTablesAndData) {
  const String sql = u"SELECT * FROM t ORDER BY 1";
  { EXPECT_EQ(Column0(*con_->Prepare(sql)).size(), 3u); }
  con_->ExecuteDirect(u"DELETE FROM t WHERE a = 1");
  {
    auto c = con_->Prepare(sql);
    EXPECT_EQ(Column0(*c), (std::vector<String>{u"2", u"3"}));
    EXPECT_EQ(c->ColumnCount(), 2);
  }
  // the table made anew with other columns: the statement is compiled again
  con_->ExecuteDirect(u"DROP TABLE t");
  con_->ExecuteDirect(u"CREATE TABLE t (x TEXT, y TEXT, z TEXT)");
  con_->ExecuteDirect(u"INSERT INTO t VALUES ('p', 'q', 'r')");
  auto c = con_->Prepare(sql);
  EXPECT_EQ(Column0(*c), (std::vector<String>{u"p"}));
  ASSERT_EQ(c->ColumnCount(), 3);
  EXPECT_EQ(c->Column(2).Name, u"z");
}

TEST_F(SQLiteStatements, ManyTextsAndCursorsThatOutliveTheirConnection) {
  // more texts than the connection keeps: the oldest are finalized and
  // compiled again when asked for
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 100; ++i) {
      auto c = con_->Prepare(u"SELECT a + " + FromUtf8(std::to_string(i)) + u" FROM t WHERE a = 1");
      EXPECT_EQ(Column0(*c), (std::vector<String>{FromUtf8(std::to_string(i + 1))}));
    }
  // a failed statement is given back reset and runs again
  {
    auto c = con_->Prepare(u"INSERT INTO t (a, b) VALUES (?, 'x')");
    c->BindInt(0, 9);
    c->Execute();
  }
  con_->ExecuteDirect(u"CREATE UNIQUE INDEX ta ON t (a)");
  {
    auto c = con_->Prepare(u"INSERT INTO t (a, b) VALUES (?, 'x')");
    c->BindInt(0, 9);
    EXPECT_ANY_THROW(c->Execute());
  }
  {
    auto c = con_->Prepare(u"INSERT INTO t (a, b) VALUES (?, 'x')");
    c->BindInt(0, 10);
    EXPECT_NO_THROW(c->Execute());
  }
  // a cursor that ends after its connection finalizes its statement itself
  auto late = con_->Prepare(u"SELECT count(*) FROM t");
  EXPECT_EQ(Column0(*late), (std::vector<String>{u"5"}));
  con_.reset();
  late.reset();
}

}  // namespace
}  // namespace stavix
