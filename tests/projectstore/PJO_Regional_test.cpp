// The regional services of a project database on a SQLite file: the terrain
// height and the cadastral district at a point through the statements of
// the main configuration, with the coordinates bound as parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "projectstore/PJO_Database.h"
#include "service/TS_StavixConfig.h"

namespace stavix::prjtest {
namespace {

namespace fs = std::filesystem;

class PJORegional : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareProjectStore();
    file_ = TestFileBase("regional") + ".db";
    fs::remove(file_);
    db = NewProjectDatabase(file_);
    // a terrain model and a district map of two points each
    db->ExecuteSQL(u"CREATE TABLE DGM (X REAL, Y REAL, H REAL)");
    db->ExecuteSQL(u"INSERT INTO DGM VALUES (100, 200, 51.237), (300, 400, -2003)");
    db->ExecuteSQL(u"CREATE TABLE DISTRICTS (X REAL, Y REAL, NAME VARCHAR(40))");
    db->ExecuteSQL(u"INSERT INTO DISTRICTS VALUES (100, 200, 'Mitte')");
    configDir_ = TestFileBase("regional_cfg");
    fs::create_directories(configDir_);
    std::ofstream(configDir_ + "/STAVIX.INI", std::ios::binary) << "[System]\n";
    AddServiceConfigClasses();
    CreateStavixConfig(FromUtf8(configDir_ + "/"));
    Statements(u"SELECT H FROM DGM WHERE X = %s AND Y = %s", u"SELECT NAME FROM DISTRICTS WHERE X = %s AND Y = %s");
  }
  void TearDown() override {
    FreeStavixConfig();
    db.reset();
    fs::remove(file_);
    fs::remove_all(configDir_);
  }
  void Statements(const String& height, const String& district) {
    StavixConfig()->GetConfigSpecialFunctions()->ZURUVGetHoehe = height;
    StavixConfig()->GetConfigSpecialFunctions()->ZURUVGetGemarkung = district;
  }
  static String Code(int code, uint16_t message) {
    return GetMessage(2787) + u":" + IntToStr(code) + u": " + GetMessage(message);
  }

  std::string file_, configDir_;
  std::unique_ptr<TPJO_Database> db;
};

TEST_F(PJORegional, HeightsAndTheProceduresErrorCodes) {
  struct Case {
    const char* Name;
    String X, Y;
    double Height;
    String Error;
  } cases[] = {
      {"a height, rounded to 2 decimals", u"100", u"200", 51.24, u""},
      {"a comma as decimal separator", u"100,0", u"200.0", 51.24, u""},
      {"no row", u"1", u"2", -2001, Code(-2001, 9149)},
      {"the procedure's code", u"300", u"400", -2003, Code(-2003, 9151)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    String error = u"old";
    EXPECT_DOUBLE_EQ(db->ZURUV_GetHoehe(c.X, c.Y, error), c.Height);
    EXPECT_EQ(error, c.Error) << ToUtf8(error);
  }
  // a code below the known ones is "unknown"
  db->ExecuteSQL(u"INSERT INTO DGM VALUES (5, 5, -2100)");
  String error;
  EXPECT_EQ(db->ZURUV_GetHoehe(u"5", u"5", error), -2100);
  EXPECT_EQ(error, Code(-2100, 2893));
}

TEST_F(PJORegional, DistrictsAndMissingRows) {
  EXPECT_EQ(db->ZURUV_GetGemarkung(u"100", u"200"), u"Mitte");
  try {
    db->ZURUV_GetGemarkung(u"300", u"400");
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(GetErrorText(e, false), GetMessage(9137) + u"\r\n");
  }
}

// The coordinates are bound, never written into the statement: text that
// is no finite number is refused before any statement runs.
TEST_F(PJORegional, CoordinatesMustBeFiniteNumbers) {
  for (const String& bad : {String(u"1) OR (1=1"), String(u"nan"), String(u"inf"), String(u"")}) {
    SCOPED_TRACE(ToUtf8(bad));
    String error;
    EXPECT_ANY_THROW(db->ZURUV_GetHoehe(bad, u"200", error));
    EXPECT_ANY_THROW(db->ZURUV_GetGemarkung(u"100", bad));
  }
}

TEST_F(PJORegional, MissingOrMalformedStatements) {
  Statements(u"", u" ");
  String error;
  struct Case {
    const char* Name;
    std::function<void()> Call;
    String Entry;
  } cases[] = {{"height", [&] { db->ZURUV_GetHoehe(u"1", u"2", error); }, u"ZURUVGetHoehe"},
               {"district", [&] { db->ZURUV_GetGemarkung(u"1", u"2"); }, u"ZURUVGetGemarkung"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Call();
      FAIL() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(GetErrorText(e, false), GetMessageFmt(5607, {c.Entry}) + u"\r\n");
    }
  }
  // a statement must take exactly the two coordinates
  for (const char16_t* statement : {u"SELECT H FROM DGM WHERE X = %s", u"SELECT H FROM DGM WHERE X = %d AND Y = %s",
                                    u"SELECT H FROM DGM WHERE X = %s AND Y = %s AND H = %s"}) {
    Statements(statement, statement);
    EXPECT_THROW(db->ZURUV_GetHoehe(u"100", u"200", error), EStavixError) << ToUtf8(statement);
  }
  // "%%" is a plain percent sign
  Statements(u"SELECT H FROM DGM WHERE X = %s AND Y = %s AND 'a%%' LIKE 'a%%'", String());
  EXPECT_DOUBLE_EQ(db->ZURUV_GetHoehe(u"100", u"200", error), 51.24);
}

}  // namespace
}  // namespace stavix::prjtest
