// The dBase back end: a folder whose ".DBF" files are tables, read for the
// statements that name them and never written. The fixtures are written with
// shapelib's own dBase writer; damaged files are made from them byte by byte.
#include <gtest/gtest.h>

#include <shapefil.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "database/SDO_CORE.h"
#include "database/SDO_CORE_Messages.h"
#include "database/SDO_Driver.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// A table of four columns and four records, the third marked deleted.
void WriteLines(const fs::path& file) {
  DBFHandle h = DBFCreate(file.string().c_str());
  ASSERT_NE(h, nullptr);
  DBFAddField(h, "POLYID", FTInteger, 10, 0);
  DBFAddField(h, "SIGNTAB", FTString, 8, 0);
  DBFAddField(h, "SHARE", FTDouble, 8, 2);
  DBFAddNativeFieldType(h, "SINCE", 'D', 8, 0);
  DBFAddNativeFieldType(h, "DONE", 'L', 1, 0);
  struct Row {
    int Id;
    const char* Tab;
    double Share;
    const char* Since;
    const char* Done;
  } rows[] = {{7, "Gr\xFCn", 1.25, "20240229", "T"},
              {3, "BITMAP", -4.5, "00000000", "?"},
              {5, "gone", 0, "20200101", "F"},
              {1, "", 0, "", "N"}};
  for (int r = 0; r < 4; ++r) {
    DBFWriteIntegerAttribute(h, r, 0, rows[r].Id);
    DBFWriteStringAttribute(h, r, 1, rows[r].Tab);
    if (r == 3) DBFWriteNULLAttribute(h, r, 2);
    else DBFWriteDoubleAttribute(h, r, 2, rows[r].Share);
    DBFWriteAttributeDirectly(h, r, 3, const_cast<char*>(rows[r].Since));
    DBFWriteAttributeDirectly(h, r, 4, const_cast<char*>(rows[r].Done));
  }
  DBFMarkRecordDeleted(h, 2, 1);
  DBFClose(h);
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Every row of a statement, its values as texts ("-" for NULL) joined by "|".
std::vector<String> Rows(TSDO_DriverConnection& c, const String& sql) {
  auto cursor = c.Prepare(sql);
  cursor->Execute();
  std::vector<String> rows;
  while (cursor->Fetch()) {
    String row;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      String v;
      row += (i ? u"|" : u"") + (cursor->GetText(i, v) ? v : String(u"-"));
    }
    rows.push_back(row);
  }
  return rows;
}

class DBaseFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    dir_ = fs::path(sdotest::TempDir()) /
           ("dbase-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteLines(dir_ / "lines.dbf");
  }
  void TearDown() override { fs::remove_all(dir_); }
  String Folder() const { return FromUtf8(dir_.string()); }
  fs::path dir_;
};

TEST_F(DBaseFolder, TablesAreTheFilesReadWithTheirColumnsAndLiveRecords) {
  fs::copy_file(dir_ / "lines.dbf", dir_ / "Second.DBF");
  std::ofstream(dir_ / "notes.txt") << "not a table";
  auto c = SDO_OpenDBaseConnection(Folder());
  std::vector<String> names;
  c->GetTableNames(names);
  EXPECT_EQ(names, (std::vector<String>{u"lines", u"Second"}));

  // the name in any case; the deleted record is left out
  EXPECT_EQ(Rows(*c, u"SELECT POLYID, SIGNTAB, SHARE, SINCE, DONE FROM LINES ORDER BY POLYID"),
            (std::vector<String>{u"1|-|-|-|0", u"3|BITMAP|-4.5|-|-", u"7|Gr\u00FCn|1.25|2024-02-29|1"}));
  auto cursor = c->Prepare(u"SELECT * FROM [Lines] WHERE 1=2");
  cursor->Execute();
  ASSERT_EQ(cursor->ColumnCount(), 5);
  const TSDO_FieldType types[] = {TSDO_FieldType::ftInteger, TSDO_FieldType::ftWideString, TSDO_FieldType::ftFloat,
                                  TSDO_FieldType::ftDate, TSDO_FieldType::ftSmallint};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cursor->Column(i).Type, types[i]) << i;
  EXPECT_EQ(cursor->Column(1).Name, u"SIGNTAB");
  EXPECT_EQ(cursor->Column(1).Size, 8);
  // a word in single quotes is a value, not a table
  EXPECT_EQ(Rows(*c, u"SELECT 'second'").size(), 1u);
  EXPECT_ANY_THROW(Rows(*c, u"SELECT * FROM missing"));
}

TEST_F(DBaseFolder, NothingIsWritten) {
  auto c = SDO_OpenDBaseConnection(Folder());
  const std::string before = ReadBytes(dir_ / "lines.dbf");
  for (const char16_t* sql : {u"DELETE FROM lines", u"UPDATE lines SET POLYID = 0", u"CREATE TABLE more (a INTEGER)",
                              u"DROP TABLE lines"}) {
    SCOPED_TRACE(ToUtf8(sql));
    EXPECT_ANY_THROW(c->ExecuteDirect(sql));
  }
  // nor is another file made: a database attached, or the copy of one
  const String other = FromUtf8((dir_ / "other.db").string());
  for (const String& sql : std::vector<String>{u"ATTACH DATABASE '" + other + u"' AS other",
                                               u"VACUUM INTO '" + other + u"'", u"VACUUM"}) {
    SCOPED_TRACE(ToUtf8(sql));
    EXPECT_ANY_THROW(c->ExecuteDirect(sql));
    EXPECT_FALSE(fs::exists(dir_ / "other.db"));
  }
  EXPECT_EQ(Rows(*c, u"SELECT COUNT(*) FROM lines"), (std::vector<String>{u"3"}));
  EXPECT_EQ(ReadBytes(dir_ / "lines.dbf"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no file was added";
}

// The database object opens a folder as its dBase kind: the tables are
// there for reading, defining one is refused by name.
TEST_F(DBaseFolder, TheDatabaseOpensAFolderForReadingOnly) {
  TSDODatabase db(TSDO_DataBaseType::ADO_DataBase, u"DBASE_TEST");
  db.SDO_OpenDBaseDataBase(Folder());
  ASSERT_TRUE(db.IsOpen());
  TSDO_DF_DDLCommandSet exists;
  exists.Add(TDDLAction::tddl_Exists, u"lines");
  exists.Add(TDDLAction::tddl_Exists, u"other");
  db.SDO_DDLCommandSet(exists);
  EXPECT_TRUE(exists.CommandSet[0]->TabExists);
  EXPECT_FALSE(exists.CommandSet[1]->TabExists);

  TSDO_DF_DDLCommandSet create;
  TSDO_DF_DDLCommand* cmd = create.Add(TDDLAction::tddl_Create, u"more");
  cmd->CommandOptions = TCheckTableOptions{TCheckTableOption::ctopt_RaiseException};
  cmd->TabDef.Add(u"A", TStavixFieldType::stavft_Long, 10, 0);
  try {
    db.SDO_DDLCommandSet(create);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(GetErrorText(e, false).find(u"Writing dBase folders"), String::npos) << ToUtf8(GetErrorText(e, false));
  }

  TSDODatabase missing(TSDO_DataBaseType::ADO_DataBase, u"DBASE_TEST");
  EXPECT_THROW(missing.SDO_OpenDBaseDataBase(FromUtf8((dir_ / "none").string())), EStavixError);
  EXPECT_FALSE(missing.IsOpen());
}

TEST_F(DBaseFolder, AFileOverItsCapIsRefusedUnread) {
  fs::resize_file(dir_ / "lines.dbf", kSDODBaseMaxFileBytes + 1);
  auto c = SDO_OpenDBaseConnection(Folder());
  try {
    Rows(*c, u"SELECT * FROM lines");
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), kSDOMsgDBaseTooLarge);
  }
}

// Damaged content raises 60992 naming the file and leaves no table; a
// header that counts more records than the file holds reads what is there.
TEST_F(DBaseFolder, DamagedContentIsAClearError) {
  const std::string good = ReadBytes(dir_ / "lines.dbf");
  auto with = [&good](size_t at, std::initializer_list<uint8_t> bytes) {
    std::string s = good;
    for (uint8_t b : bytes) s[at++] = char(b);
    return s;
  };
  std::string twice = good;  // the second column named like the first
  twice.replace(64, 11, good.substr(32, 11));
  struct Case {
    const char* Name;
    std::string Content;
    int Rows;  // -1: refused
  } cases[] = {
      {"empty", "", -1},
      {"a header cut short", good.substr(0, 31), -1},
      {"no column", with(8, {32, 0}), -1},
      {"a header longer than the file", with(8, {0xFF, 0xFF}), -1},
      {"records of no length", with(10, {0, 0}), -1},
      {"a column past the end of the record", with(10, {5, 0}), -1},
      {"two columns of one name", twice, -1},
      {"more records counted than held", with(4, {0xFF, 0xFF, 0, 0}), 3},
      {"the last record cut short", good.substr(0, good.size() - 3), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto memory = SDO_OpenSQLiteConnection(u":memory:", false);
    try {
      SDO_LoadDBaseTable(*memory, u"t", ToBytes(c.Content), u"t.dbf");
      EXPECT_EQ(c.Rows, int(Rows(*memory, u"SELECT * FROM t").size()));
    } catch (const EStavixError& e) {
      EXPECT_EQ(c.Rows, -1) << ToUtf8(e.Message());
      EXPECT_EQ(e.SDError(), 60992);
      EXPECT_NE(GetErrorText(e, false).find(u"t.dbf"), String::npos);
      std::vector<String> tables;
      memory->GetTableNames(tables);
      EXPECT_TRUE(tables.empty());
    }
  }
}

}  // namespace
}  // namespace stavix
