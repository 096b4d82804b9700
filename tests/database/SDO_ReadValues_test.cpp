// The texts that read commands store: number texts, UTF-8 decoding and the
// conversion by field type of every SQLite storage class.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SDO_TestFixtures.h"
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

INSTANTIATE_TEST_SUITE_P(Backends, SDOReadValuesByBackend, ::testing::Values("SQLite", "SQLiteODBC"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
