// The texts that read commands store: number texts, UTF-8 decoding and the
// conversion by field type of every SQLite storage class.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "database/SDO_DriverUtil.h"

namespace stavix {
namespace {

using FT = TStavixFieldType;

TEST(SDOReadValues, NumberTexts) {
  const std::pair<int64_t, const char16_t*> ints[] = {
      {0, u"0"},
      {-1, u"-1"},
      {1234567, u"1234567"},
      {std::numeric_limits<int64_t>::max(), u"9223372036854775807"},
      {std::numeric_limits<int64_t>::min(), u"-9223372036854775808"},
  };
  for (auto [v, text] : ints) {
    EXPECT_EQ(SDO_IntText(v), text);
    String reused = u"a longer text that is overwritten";
    SDO_AssignIntText(reused, v);
    EXPECT_EQ(reused, text);
  }
  const std::pair<double, const char16_t*> reals[] = {
      {3.0, u"3"},           {-12.5, u"-12.5"}, {24999.75, u"24999.75"}, {0.1, u"0.1"},
      {1e17, u"100000000000000000"},         {1.5e-7, u"0.00000015"},
      {std::nan(""), u""},   {HUGE_VAL, u""},
  };
  for (auto [v, text] : reals) {
    EXPECT_EQ(SDO_RealText(v), text) << v;
    String reused = u"a longer text that is overwritten";
    SDO_AssignRealText(reused, v);
    EXPECT_EQ(reused, text) << v;
  }
}

TEST(SDOReadValues, Utf8DecodingMatchesTheGeneralConverter) {
  const std::string cases[] = {
      "",
      "plain ascii",
      "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9D\x84\x9E",  // 2-, 3- and 4-byte sequences
      "bad \xFF byte",
      "cut \xE2\x82",                                          // sequence cut at the end
      "overlong \xC0\xAF and surrogate \xED\xA0\x80",
      "\xF4\x90\x80\x80 above the last code point",
      "\x80\x80 lone continuation bytes",
  };
  for (const auto& c : cases) {
    String out = u"some text left from before";
    SDODriverUtil::AssignUtf8(out, c.data(), c.size());
    EXPECT_EQ(out, FromUtf8(c)) << c;
  }
}

// Every storage class of SQLite read into the field types of records, with
// the SQLite back end and through the SQLite ODBC driver.
class SDOReadValuesByBackend : public ::testing::TestWithParam<std::string> {};

TEST_P(SDOReadValuesByBackend, SQLiteValuesByFieldType) {
  std::unique_ptr<TSDODatabase> db;
  if (GetParam() == "SQLite") {
    db = sdotest::OpenSQLite(sdotest::TempDir() + "/values.db");
  } else {
    std::string skip;
    db = sdotest::OpenSQLiteODBC(sdotest::TempDir() + "/values_odbc.db", skip);
    if (!db) GTEST_SKIP() << skip;
  }
  TSDO_DF_ExecuteCommandSet ddl;
  ddl.Add(u"CREATE TABLE STAVIX_V (N INTEGER, R FLOAT, T VARCHAR(40), D DATE, X VARCHAR(10))");
  // the SQLite ODBC driver of the test machines is no Unicode driver: it
  // carries ASCII texts only
  const bool odbc = GetParam() == "SQLiteODBC";
  const String text = odbc ? String(u"Sand, Kies") : String(u"Gr\u00F6\u00DFe \u20AC");
  ddl.Add(u"INSERT INTO STAVIX_V VALUES (42, 0.25, '" + text + u"', '2020-12-24', '7')");
  ddl.Add(u"INSERT INTO STAVIX_V VALUES ('1.5E3', '2,5', '', NULL, '1.5E3')");
  ddl.Add(u"INSERT INTO STAVIX_V VALUES (NULL, 1e17, 12, 'not a date', '-2,25')");
  ddl.Add(u"INSERT INTO STAVIX_V VALUES (-7, -3.0, 0.5, 44189.5, NULL)");
  db->SDO_ExecuteCommandSet(ddl);

  TSDO_DF_ReadCommandSet rs;
  auto* q = rs.Add();
  q->SQLCmd.SQLCmd = u"SELECT N, R, T, D, X FROM STAVIX_V ORDER BY ROWID";
  q->TabDef.Add(u"N", FT::stavft_Long, 10);
  q->TabDef.Add(u"R", FT::stavft_Double, 20);
  q->TabDef.Add(u"T", FT::stavft_Text, 40);
  q->TabDef.Add(u"D", FT::stavft_Date, 10);
  q->TabDef.Add(u"X", FT::stavft_Double, 10);
  q->ReadColumns = 5;
  q->RecIDField = -1;
  db->SDO_ReadCommandSet(rs);
  ASSERT_EQ(q->DataRecords.Count(), 4);

  const std::vector<std::vector<std::pair<int32_t, String>>> expected = {
      {{0, u"42"}, {1, u"0.25"}, {2, text}, {3, u"24.12.2020"}, {4, u"7"}},
      // numbers stored as text: exponent expanded, comma made a point
      {{0, u"1500"}, {1, u"2.5"}, {4, u"1500"}},
      // NULL, an empty text and an unreadable date store nothing
      {{1, u"100000000000000000"}, {2, u"12"}, {4, u"-2.25"}},
      // the driver's text of a whole real, and a date stored as a day number,
      // which only the direct back end reads as a date
      odbc ? std::vector<std::pair<int32_t, String>>{{0, u"-7"}, {1, u"-3.0"}, {2, u"0.5"}}
           : std::vector<std::pair<int32_t, String>>{{0, u"-7"}, {1, u"-3"}, {2, u"0.5"}, {3, u"24.12.2020"}},
  };
  for (size_t r = 0; r < expected.size(); ++r) {
    const auto& rec = *q->DataRecords[int(r)];
    EXPECT_EQ(rec.RecID, int32_t(r + 1));
    std::vector<std::pair<int32_t, String>> got;
    for (const auto& e : rec.Data) got.emplace_back(e.Idx, e.HDat);
    EXPECT_EQ(got, expected[r]) << "row " << r;
  }
}

// An open data source gives each row by its key with the values a read
// command reads from it; its fields are found by name.
TEST_P(SDOReadValuesByBackend, ADataSourceGivesRowsByKeyAsReadCommandsRead) {
  std::unique_ptr<TSDODatabase> db;
  if (GetParam() == "SQLite") {
    db = sdotest::OpenSQLite(sdotest::TempDir() + "/source.db");
  } else {
    std::string skip;
    db = sdotest::OpenSQLiteODBC(sdotest::TempDir() + "/source_odbc.db", skip);
    if (!db) GTEST_SKIP() << skip;
  }
  TSDO_DF_ExecuteCommandSet ddl;
  ddl.Add(u"CREATE TABLE STAVIX_W (K INTEGER, N INTEGER, R FLOAT, T VARCHAR(40), D DATE, X VARCHAR(10), B BLOB)");
  ddl.Add(u"INSERT INTO STAVIX_W VALUES (10, 42, 0.25, 'Sand', '2020-12-24', '7', X'0102')");
  ddl.Add(u"INSERT INTO STAVIX_W VALUES (20, '1.5E3', '2,5', '', NULL, '1.5E3', NULL)");
  ddl.Add(u"INSERT INTO STAVIX_W VALUES (30, NULL, 1e17, 12, 'not a date', '-2,25', NULL)");
  db->SDO_ExecuteCommandSet(ddl);

  auto define = [](TSDO_DF_TabDef& def) {
    def.Add(u"X", FT::stavft_Double, 10);
    def.Add(u"D", FT::stavft_Date, 10);
    def.Add(u"T", FT::stavft_Text, 40);
    def.Add(u"R", FT::stavft_Double, 20);
    def.Add(u"N", FT::stavft_Long, 10);
    def.Add(u"B", FT::stavft_Text, 10);
    def.Add(u"MISSING", FT::stavft_Text, 10);
  };
  TSDO_DF_ReadCommandSet rs;
  auto* q = rs.Add();
  q->SQLCmd.SQLCmd = u"SELECT X, D, T, R, N FROM STAVIX_W ORDER BY K";
  define(q->TabDef);
  q->ReadColumns = 5;
  db->SDO_ReadCommandSet(rs);
  ASSERT_EQ(q->DataRecords.Count(), 3);

  TSDO_DF_DataSource source;
  define(source.TabDef);
  source.SQL = u"SELECT * FROM STAVIX_W WHERE K > :P1";
  source.SQLParams.SetIntValue(1, 5);
  source.KeyFieldNames = u"K";
  TSDO_DF_DataRecord none;
  EXPECT_FALSE(source.GetRecordData(10, none));  // not open yet
  db->SDO_OpenDataSource(source);
  ASSERT_TRUE(source.Active());
  std::vector<int32_t> positions;
  for (int i = 0; i < source.TabDef.Count(); ++i) positions.push_back(source.TabDef[i]->PhysIndex);
  EXPECT_EQ(positions, (std::vector<int32_t>{5, 4, 3, 2, 1, 6, -1}));
  for (int row = 0; row < 3; ++row) {
    TSDO_DF_DataRecord rec;
    ASSERT_TRUE(source.GetRecordData(10 * (row + 1), rec)) << row;
    std::vector<std::pair<int32_t, String>> got, expected;
    for (const auto& e : rec.Data) got.emplace_back(e.Idx, e.HDat);
    for (const auto& e : q->DataRecords[row]->Data) expected.emplace_back(e.Idx, e.HDat);
    EXPECT_EQ(got, expected) << "row " << row;  // the BLOB and the missing column stay empty
  }
  struct Lookup {
    const char16_t* keys;
    const char16_t* id;
    bool found;
  };
  const Lookup lookups[] = {
      {u"K", u"040", false},  // no such row
      {u"K", u"020", true},   // a number key compares by value
      {u"k;N", u"10;42", true},
      {u"K;N", u"10;43", false},
      {u"K;NONE", u"10;42", false},  // a key column the result lacks
  };
  for (const Lookup& l : lookups) {
    source.KeyFieldNames = l.keys;
    TSDO_DF_DataRecord rec;
    EXPECT_EQ(source.GetRecordData(String(l.id), rec), l.found) << ToUtf8(l.keys) << " " << ToUtf8(l.id);
  }
  source.CloseDataSource();
  EXPECT_FALSE(source.Active());
  EXPECT_FALSE(source.GetRecordData(u"10;42", none));
  source.CloseDataSource();  // nothing when closed

  // the statement's values are parameters: a row the parameter excludes is not found
  source.KeyFieldNames = u"K";
  source.SQLParams.SetIntValue(1, 10);
  db->SDO_OpenDataSource(source);
  EXPECT_FALSE(source.GetRecordData(10, none));
  EXPECT_TRUE(source.GetRecordData(20, none));
  // a failing statement leaves the data source closed and names the statement
  source.SQL = u"SELECT * FROM STAVIX_NONE";
  try {
    db->SDO_OpenDataSource(source);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(ToUtf8(GetErrorText(e, false)).find("STAVIX_NONE"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(source.Active());
}

INSTANTIATE_TEST_SUITE_P(Backends, SDOReadValuesByBackend, ::testing::Values("SQLite", "SQLiteODBC"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
