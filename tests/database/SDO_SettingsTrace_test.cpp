// Settings, connection strings, SQL texts and the SQL trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "database/SDO_CORE.h"
#include "database/SDO_CORE_Defs.h"
#include "database/SDO_DatabaseFiles.h"
#include "database/SDO_Driver.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

// SDO_ParseParameters turns numbered marks into the ? of the driver and returns their numbers in
// the order they stand in the text, so that the nth ? can be given the value of parameter nrs[n].
// The comparison of nrs is therefore one of order as well as of content.
TEST(SDOSettings, ParseParametersTable) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
    std::vector<int32_t> nrs;
  };
  // A mark is a colon, a P of either case and digits. All the digits belong to the number: ":P1,
  // :P10" gives {1, 10}, not 1 twice with a 0 left over. Marks inside string literals, delimited
  // names and both kinds of comment stay text, and a doubled apostrophe does not end its literal,
  // so ":P1" after O''Neil is still quoted. "X::PARAM" and ":Pfoo" have no digits after the P and
  // stay as they are.
  const Case cases[] = {
      {u"SELECT * FROM T WHERE A = :P0", u"SELECT * FROM T WHERE A = ?", {0}},
      {u"VALUES (:P1, :P10)", u"VALUES (?, ?)", {1, 10}},
      {u"WHERE A = ':P0' AND B = :P2", u"WHERE A = ':P0' AND B = ?", {2}},
      {u"WHERE A = 'O''Neil :P1' AND B=:p3", u"WHERE A = 'O''Neil :P1' AND B=?", {3}},
      {u"SELECT X::PARAM, :Pfoo FROM T -- :P4", u"SELECT X::PARAM, :Pfoo FROM T -- :P4", {}},
      {u"SELECT \":P1\" /* :P2 */ FROM T", u"SELECT \":P1\" /* :P2 */ FROM T", {}},
  };
  for (const auto& c : cases) {
    String out;
    std::vector<int32_t> nrs;
    SDO_ParseParameters(c.in, out, nrs);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(nrs, c.nrs);
  }
}

TEST(SDOSettings, SqlBuildersAndIdentifiers) {
  TSDODatabase db(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  // The whole text is compared, with the two blanks before WHERE and before ORDER BY. Empty
  // condition and order texts drop their clauses completely, as the next check shows.
  EXPECT_EQ(db.SDO_CreateSimpleSelect(u"STAVIX_T", true, u"A, B", u"A = :P0", u"B"),
            u"SELECT DISTINCT A, B FROM STAVIX_T  WHERE A = :P0  ORDER BY B");
  EXPECT_EQ(db.SDO_CreateSimpleSelect(u"STAVIX_T", false, u"*", u"", u""), u"SELECT * FROM STAVIX_T");
  // Each clause gets parentheses of its own, so an AND or OR inside one cannot bind to its
  // neighbour.
  EXPECT_EQ(TSDODatabase::SDO_SQL_CombineOrClausels({u"A=1", u"B=2"}), u"(A=1) OR (B=2)");
  EXPECT_EQ(db.SDO_GetPrefixTabName(u"LOC_LOCREG"), u"STAVIX_LOC_LOCREG");
  EXPECT_EQ(db.SDO_SingleJoker(3), u"___");
  EXPECT_TRUE(db.SDO_StringContainsWildCard(u"A%"));
  // A table name becomes part of the statement text and cannot be a ? parameter, so the builder
  // has to refuse whatever is not a name. Two plain parts pass, as dbo.T_1 below, but three do
  // not, and neither does a delimited name after a qualifier (x."T T"). Inside the delimiters a
  // quote, a backslash, an apostrophe or a line break is refused too.
  for (auto bad : {u"T; DROP TABLE X", u"1T", u"T T", u"", u"a.b.c", u"\"\"", u"\"a\"b\"", u"\"a\\\"",
                   u"\"a'; DROP TABLE X; --\"", u"\"a\nb\"", u"\"T", u"x.\"T T\""})
    EXPECT_THROW(db.SDO_CreateSimpleSelect(bad, false, u"*", u"", u""), EStavixError) << ToUtf8(bad);
  EXPECT_NO_THROW(db.SDO_CreateSimpleSelect(u"dbo.T_1", false, u"*", u"", u""));
  // a name that is no SQL name, as a delimited identifier
  EXPECT_EQ(SDO_DelimitedIdentifier(u"my-lines 2"), u"\"my-lines 2\"");
  // What SDO_DelimitedIdentifier returns must pass the name check of the builder. The two have to
  // be changed together.
  EXPECT_EQ(db.SDO_CreateSimpleSelect(SDO_DelimitedIdentifier(u"my-lines 2"), false, u"*", u"", u"POLYID"),
            u"SELECT * FROM \"my-lines 2\"  ORDER BY POLYID");
  // These characters are refused rather than escaped, and so is an empty name.
  for (auto undelimitable : {u"", u"a\"b", u"a\\", u"it's", u"[x]", u"a\rb"})
    EXPECT_THROW(SDO_DelimitedIdentifier(undelimitable), EStavixError) << ToUtf8(undelimitable);
}

// The SQL literals of dates, date-times and values by the database's date
// format; a number literal must be a number.
TEST(SDOSettings, DateAndValueLiteralsFollowTheParamDateFormat) {
  // One database serves all formats: DatabaseDefs() gives access to the settings themselves, and
  // the loop changes the format before each round.
  TSDODatabase db(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  struct Case {
    const char16_t* format;
    const char16_t* date;
    const char16_t* dateTime;
  };
  // The format carries its own delimiters, # or the apostrophe, and they go into the literal. A
  // date-time puts the time before the closing one: 'dd.mm.yyyy' gives '24.12.2020 13:05:09', not
  // a time after the quote.
  const Case cases[] = {
      {u"#mm/dd/yyyy#", u"#12/24/2020#", u"#12/24/2020 13:05:09#"},
      {u"'YYYY-MM-DD'", u"'2020-12-24'", u"'2020-12-24 13:05:09'"},
      {u"'dd.mm.yyyy'", u"'24.12.2020'", u"'24.12.2020 13:05:09'"},
  };
  for (const Case& c : cases) {
    db.DatabaseDefs().FParamDateFormat = c.format;
    EXPECT_EQ(db.SDO_ReformatStavixDateString(u"24.12.2020"), c.date) << ToUtf8(c.format);
    // The input has milliseconds (.000), the literal ends with the seconds.
    EXPECT_EQ(db.SDO_ReformatStavixDateTimeString(u"24.12.2020 13:05:09.000"), c.dateTime) << ToUtf8(c.format);
    EXPECT_EQ(db.SDO_FormatSQLParameter(u"24.12.2020", u'D'), c.date);
    EXPECT_EQ(db.SDO_FormatSQLParameter(u"24.12.2020 13:05:09", u'S'), c.dateTime);
    // An empty date gives an empty text and not a pair of delimiters; the caller has to handle the
    // missing value. An empty character value differs: below it becomes the literal ''.
    EXPECT_EQ(db.SDO_ReformatStavixDateString(u""), u"");
    EXPECT_EQ(db.SDO_ReformatStavixDateTimeString(u""), u"");
  }
  db.DatabaseDefs().FParamDateFormat.clear();
  // Without a format the text comes back unchanged and without quotes.
  EXPECT_EQ(db.SDO_ReformatStavixDateTimeString(u"24.12.2020 13:05:09"), u"24.12.2020 13:05:09");
  // A number is trimmed and its decimal comma made a point: " 1,5 " gives 1.5. An exponent is kept
  // as written.
  EXPECT_EQ(db.SDO_FormatSQLParameter(u" 1,5 ", u'N'), u"1.5");
  EXPECT_EQ(db.SDO_FormatSQLParameter(u"-2.5e3", u'N'), u"-2.5e3");
  // A number literal stands in the SQL without quotes, so a text that is no number has to throw
  // here; otherwise its closing parenthesis would become part of the statement.
  EXPECT_THROW(db.SDO_FormatSQLParameter(u"1) OR (1=1", u'N'), EConvertError);
  EXPECT_EQ(db.SDO_FormatSQLParameter(u"O'Neil", u'C'), u"'O''Neil'");
  EXPECT_EQ(db.SDO_FormatSQLParameter(u"", u'C'), u"''");
}

TEST(SDOSettings, IniSourcesOwnerPrefixAndListing) {
  EnsureMessageTablesLoaded();
  std::string dir = sdotest::TempDir() + "/ini";
  std::system(("mkdir -p " + dir).c_str());
  // The database file is made beforehand with no content, which SQLite opens as an empty database.
  std::string dbFile = dir + "/own.db";
  { std::ofstream(dbFile, std::ios::binary); }
  // The stream is a temporary: it is closed at the end of the statement, so the file is complete
  // before the settings are read.
  std::ofstream(dir + "/STAVIX.INI")
      << "[DBX]\nFireDACConnection=DriverID=SQLite;Database=" << dbFile
      << ";Password=TopSecret\n";
  // the database's own file is read after the section of the main configuration
  std::ofstream(dir + "/DBX.INI")
      << "[Database]\nDDL_BLOB=MYBLOB\nOwner=dbo,x\nOneTableSetPrefix=ABCDEFGH\nParamDateFormat=''dd.mm''\n";
  TSDODatabase db(TSDO_DataBaseType::FDC_DataBase, u"DBX");
  String ini = FromUtf8(dir + "/STAVIX.INI");
  // The name DBX selects both the [DBX] section of STAVIX.INI and the file DBX.INI beside it.
  // NOINI at the end of the test has neither and gets false.
  EXPECT_TRUE(db.SDO_GetIniParams(u"DBX", ini, false));
  // The owner is cut at the comma and gets its dot: "dbo,x" becomes "dbo.". The prefix is cut to
  // six characters, and the doubled apostrophes of the date format become single ones.
  EXPECT_EQ(db.DBOwner(), u"dbo.");
  EXPECT_EQ(db.OneTableSetPrefix(), u"ABCDEF");
  EXPECT_EQ(db.ParamDateFormat(), u"'dd.mm'");
  // The qualified name ends with a blank, which is part of the expected text.
  EXPECT_EQ(db.SDO_GetOwnerPrefixTabName(u"LOC_LOCREG"), u"dbo.ABCDEF_LOC_LOCREG ");
  // Opening fills in the defaults of the provider. The checks after it show that they do not
  // replace keys which the INI has set.
  db.SDO_OpenConfigDataBase(ini, true);
  ASSERT_TRUE(db.IsOpen());
  EXPECT_EQ(db.ProviderType(), TSDO_ProviderType::ProviderType_SQLite);
  EXPECT_EQ(db.DatabaseDefs().FDDLBLOB, u"MYBLOB") << "the database's own INI wins over the provider default";
  EXPECT_EQ(db.DatabaseDefs().FParamDateFormat, u"'dd.mm'") << "an explicit key wins over the provider default";
  std::vector<String> list;
  db.SDO_GetConfigParams(list);
  String all;
  for (auto& l : list) all += l + u"\n";
  EXPECT_EQ(all.find(u"TopSecret"), String::npos);
  EXPECT_NE(all.find(u"Password=*****"), String::npos);
  EXPECT_NE(all.find(u"DatabaseType=SQLite"), String::npos);
  // The password key is found in its short form and with blanks around it. Its whole value is
  // replaced, while the other parts of the string stay readable.
  EXPECT_EQ(SDO_MaskConnectionString(u"Driver=X; pwd = abc ;UID=u"), u"Driver=X;pwd =*****;UID=u");
  // a database whose own INI is missing answers false
  TSDODatabase other(TSDO_DataBaseType::FDC_DataBase, u"NOINI");
  EXPECT_FALSE(other.SDO_GetIniParams(u"NOINI", ini, false));
}

// The owner qualifies the table names: one to three parts, each a plain
// identifier or a delimited name, as a server accepts them; anything else is
// refused when the settings are read.
TEST(SDOSettings, OwnerOfSeveralPartsAndDelimitedNames) {
  EnsureMessageTablesLoaded();
  struct Case {
    const char16_t* value;
    const char16_t* owner;  // null: refused
  } cases[] = {
      {u"dbo", u"dbo."},
      {u" dbo. ,x", u"dbo."},
      {u"", u""},
      {u"MyDb.dbo", u"MyDb.dbo."},
      {u"MyDb.dbo.", u"MyDb.dbo."},
      {u"MyDb..", u"MyDb.."},
      {u"Srv.MyDb.dbo", u"Srv.MyDb.dbo."},
      {u"[My Db].dbo", u"[My Db].dbo."},
      {u"\"my-schema\"", u"\"my-schema\"."},
      {u"`geo data`.x", u"`geo data`.x."},
      {u"[a.b].c", u"[a.b].c."},
      {u"my-schema", nullptr},
      {u"My Db.dbo", nullptr},
      {u"dbo; DROP TABLE X", nullptr},
      {u"dbo.T WHERE 1=1 --", nullptr},
      {u".dbo", nullptr},
      {u".", nullptr},
      {u"a.b.c.d", nullptr},
      {u"\"a\"b\"", nullptr},
      {u"\"it's\"", nullptr},
      {u"[x", nullptr},
      {u"[x]y", nullptr},
      {u"\"x\".[y", nullptr},
      {u"[]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.value)));
    TMemIniFile ini;
    ini.WriteString(u"Database", u"Owner", c.value);
    TSDODatabaseDefs defs;
    // The value is refused while the settings are read, before a statement could be built with it.
    if (!c.owner) {
      EXPECT_THROW(defs.ReadFromConfigFile(ini, u"Database", false), EStavixError);
      continue;
    }
    EXPECT_NO_THROW(defs.ReadFromConfigFile(ini, u"Database", false));
    EXPECT_EQ(ToUtf8(defs.FDBOwner), ToUtf8(String(c.owner)));
  }
}

// A database file named relative in the configuration is the file of that
// name in the program-data folder (without a configuration, beside the file
// that names it), whatever the working folder; other connection strings keep
// their text.
TEST(SDOSettings, RelativeDatabaseFilesResolveAgainstTheRoot) {
  // The flag ado tells which kind of string is given. In the cases the file stands under Database
  // when it is false and under Data Source when it is true. The driver or provider decides whether
  // the value is a file at all: with PG or SQLOLEDB the same key names a database or a server and
  // must stay untouched.
  struct Case {
    const char16_t* in;
    bool ado;
    const char16_t* out;
  } cases[] = {
      {u"DriverID=SQLite;Database=DEMO.db", false, u"DriverID=SQLite;Database=/root/DEMO.db"},
      {u"DriverID=SQLite; database = data/P.db ;Password=x", false,
       u"DriverID=SQLite; database =/root/data/P.db;Password=x"},
      {u"DriverID=MSAcc;Database=old.mdb", false, u"DriverID=MSAcc;Database=/root/old.mdb"},
      {u"DriverID=SQLite;Database=/abs/DEMO.db", false, u"DriverID=SQLite;Database=/abs/DEMO.db"},
      {u"DriverID=SQLite;Database=:memory:", false, u"DriverID=SQLite;Database=:memory:"},
      {u"DriverID=SQLite;Database=file:x.db?mode=ro", false, u"DriverID=SQLite;Database=file:x.db?mode=ro"},
      {u"DriverID=SQLite;Database=C:\\data\\x.db", false, u"DriverID=SQLite;Database=C:\\data\\x.db"},
      {u"DriverID=SQLite;Database=", false, u"DriverID=SQLite;Database="},
      {u"DriverID=PG;Server=h;Database=stavix", false, u"DriverID=PG;Server=h;Database=stavix"},
      {u"Provider=SQLiteProvider;Data Source=x.db", true, u"Provider=SQLiteProvider;Data Source=/root/x.db"},
      {u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", true,
       u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/root/a.mdb"},
      {u"Provider=SQLOLEDB;Data Source=server;Initial Catalog=db", true,
       u"Provider=SQLOLEDB;Data Source=server;Initial Catalog=db"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(SDO_ResolveRelativeDatabaseFile(c.in, c.ado, u"/root/")), ToUtf8(c.out)) << ToUtf8(c.in);
    EXPECT_EQ(SDO_ResolveRelativeDatabaseFile(c.in, c.ado, u"/root"), c.out) << "a folder without its delimiter";
  }
  EXPECT_EQ(SDO_ResolveRelativeDatabaseFile(u"DriverID=SQLite;Database=DEMO.db", false, u""),
            u"DriverID=SQLite;Database=DEMO.db")
      << "no program-data folder: as written";

  // Through the configuration of a root: the database opens the root's file
  // while the working folder is another one.
  EnsureMessageTablesLoaded();
  const std::string root = sdotest::TempDir() + "/relroot";
  // The folder is emptied first. An own.db left in elsewhere by an earlier run would make the last
  // check of this test fail.
  std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/elsewhere'").c_str());
  { std::ofstream(root + "/own.db", std::ios::binary); }
  std::ofstream(root + "/STAVIX.INI") << "[REL]\nFireDACConnection=DriverID=SQLite;Database=own.db\n";
  // The working folder belongs to the whole process, so it is kept here and set back before the
  // results are checked. The EXPECT macros in between do not leave the test, which lets the
  // restoring line run even when one of them fails.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(root + "/elsewhere");
  const String ini = FromUtf8(root + "/STAVIX.INI");
  // without a configuration the file is taken beside the file that names it
  TSDODatabase beside(TSDO_DataBaseType::FDC_DataBase, u"REL");
  EXPECT_NO_THROW(beside.SDO_OpenConfigDataBase(ini, true));
  CreateStavixConfig(FromUtf8(root + "/"));
  TSDODatabase db(TSDO_DataBaseType::FDC_DataBase, u"REL");
  EXPECT_NO_THROW(db.SDO_OpenConfigDataBase(ini, true));
  std::filesystem::current_path(cwd);
  // The configuration is global; if it stayed, later tests would resolve their files against this
  // root.
  FreeStavixConfig();
  EXPECT_TRUE(beside.IsOpen());
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(ToUtf8(db.DatabaseDefs().FDCConnectionParam(u"Database")), root + "/own.db");
  EXPECT_FALSE(std::filesystem::exists(root + "/elsewhere/own.db")) << "no file made in the working folder";
}

TEST(SDOSettings, OpenErrors) {
  EnsureMessageTablesLoaded();
  // Gives the error lines of an EStavixError, or none when the call succeeds. An exception of
  // another type passes through and fails the test.
  auto errorOf = [](auto&& f) -> std::vector<String> {
    try {
      f();
    } catch (const EStavixError& e) {
      return e.Errors();
    }
    return {};
  };
  struct Case {
    TSDO_DataBaseType kind;
    const char16_t* cs;
    const char16_t* expectedLine;
  };
  const Case cases[] = {
      {TSDO_DataBaseType::FDC_DataBase, u"DriverID=SQLite;Database=/nonexistent/x.db", u"/nonexistent/x.db"},
      {TSDO_DataBaseType::FDC_DataBase, u"DriverID=Foo", u"'Foo'"},
      {TSDO_DataBaseType::ADO_DataBase, u"$XLS:\u00A7/tmp/a.xlsx\u00A7;HDR=NO", u"Excel sheets"},
      {TSDO_DataBaseType::ADO_DataBase, u"$MDB:\u00A7/tmp/a.unknown", u"provider  is not installed"},
      {TSDO_DataBaseType::ADO_DataBase, u"Provider=Microsoft.SQLSERVER.CE.OLEDB.3.5;Data Source=x.sdf",
       u"SQL Server Compact"},
  };
  for (const auto& c : cases) {
    TSDODatabase db(c.kind, u"DBE");
    auto lines = errorOf([&] { db.SDO_OpenConnection(c.cs, String(), true); });
    // The size is asserted first because front() and back() need a line to read. The cause comes
    // first, and message 2729 with the database name is added last.
    ASSERT_GE(lines.size(), 2u) << ToUtf8(c.cs);
    EXPECT_EQ(lines.back(), GetMessageFmt(2729, {String(u"DBE")}));
    EXPECT_NE(lines.front().find(c.expectedLine), String::npos) << ToUtf8(lines.front());
    EXPECT_FALSE(db.IsOpen());
  }
  // a failed login is reported as 3000 inside 2729 and never shows the password
  TSDODatabase db(TSDO_DataBaseType::FDC_DataBase, u"PGX");
  auto lines = errorOf([&] {
    db.SDO_OpenConnection(u"DriverID=PG;Server=127.0.0.1;Port=1;Database=x;User_Name=u;Password=pw123", String(),
                          false);
  });
  ASSERT_EQ(lines.size(), 2u);
  // The first line must equal message 3000 with nothing but the database name filled in, so no
  // part of the connection string can appear in it.
  EXPECT_EQ(lines[0], GetMessageFmt(3000, {String(u"PGX")}));
}

// Opening an open database, or one of the remote or unknown kind, changes
// nothing, not even the database's own settings file.
TEST(SDOSettings, OpenOfAnOpenOrUnservedDatabaseDoesNothing) {
  EnsureMessageTablesLoaded();
  auto open = sdotest::OpenSQLite(sdotest::TempDir() + "/open_twice.db");
  TSDODatabase remote(TSDO_DataBaseType::REM_DataBase, u"R");
  TSDODatabase unknown(TSDO_DataBaseType::Unkown_DataBase, u"U");
  for (TSDODatabase* db : {open.get(), &remote, &unknown}) {
    const String before = db->DBConfigFile();
    const bool wasOpen = db->IsOpen();
    // Both arguments differ from the present state: if the call did any work, the settings file
    // would become /tmp/other.ini or a closed database would open.
    EXPECT_NO_THROW(db->SDO_OpenConnection(u"DriverID=SQLite;Database=:memory:", u"/tmp/other.ini", true));
    EXPECT_EQ(db->DBConfigFile(), before) << ToUtf8(db->DatabaseName());
    EXPECT_EQ(db->IsOpen(), wasOpen);
  }
}

TEST(SDOTrace, PlainQueryBlockAndPerThread) {
  EnsureMessageTablesLoaded();
  auto db = sdotest::OpenSQLite(sdotest::TempDir() + "/trace.db");
  StartSQLTrace();
  TSDO_DF_ReadCommandSet rs;
  rs.Add()->SQLCmd.SQLCmd = u"SELECT 1";
  db->SDO_ReadCommandSet(rs);
  const auto& l = *SQLTraceLines();
  // The size is asserted before the entries are read by index; the block includes its empty lines.
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[11], u"");
  EXPECT_EQ(l[0], u"__________00001__BEGIN:READCMDSET:FDC:____DB1");
  EXPECT_EQ(l[1], u"");
  // Only the end of this entry is compared, and of the OK entry below only the start; the rest of
  // both is left open.
  EXPECT_EQ(l[2].substr(l[2].size() - 10), u"    QUERY:");
  EXPECT_EQ(l[3], u"");
  EXPECT_EQ(l[4], u"SELECT 1");
  EXPECT_EQ(l[5], u"");
  EXPECT_EQ(l[6].substr(0, 5), u"OK:  ");
  EXPECT_EQ(l[7], String(35, u'_'));
  EXPECT_EQ(l[8], u"");
  EXPECT_EQ(l[9], u"");
  EXPECT_EQ(l[10], String(19, u'_') + u"END:READCMDSET:");
  // an execute command with 25 records writes 20 record entries and the rest as one line
  TSDO_DF_DDLCommandSet ddl;
  auto* c = ddl.Add(TDDLAction::tddl_Create, u"T");
  c->TabDef.Add(u"A", TStavixFieldType::stavft_Long, 10);
  // Asking for a missing table is no error: the answer goes into TabExists of the command and into
  // the trace as RESULT:FALSE.
  auto* ex = ddl.Add(TDDLAction::tddl_Exists, u"MISSING");
  db->SDO_DDLCommandSet(ddl);
  EXPECT_FALSE(ex->TabExists);
  TSDO_DF_ExecuteCommandSet es;
  auto* e = es.Add(u"INSERT INTO T (A) VALUES (:P0)");
  // One command with 25 records runs its statement once for each, with the values 0 to 24.
  for (int i = 0; i < 25; ++i) e->AppendRecord()->SetIntValue(0, i);
  db->SDO_ExecuteCommandSet(es);
  String text = SQLTraceText();
  EXPECT_NE(text.find(u"RESULT:FALSE"), String::npos);
  EXPECT_NE(text.find(u"REC20:-----"), String::npos);
  EXPECT_EQ(text.find(u"REC21:"), String::npos);
  // Message 2061 carries the number of records left out: 25 - 20 = 5.
  EXPECT_NE(text.find(GetMessageFmt(2061, {5})), String::npos);
  // another thread has no trace of its own running
  bool otherActive = true;
  // The flag starts as true, so only an answer from the other thread can make it false. The join
  // comes before the flag is read.
  std::thread([&] { otherActive = SQLTraceActive(); }).join();
  EXPECT_FALSE(otherActive);
  StopSQLTrace();
  EXPECT_FALSE(SQLTraceActive());
}

TEST(SDOTrace, FailuresBlobsTimesAndTheSavedText) {
  EnsureMessageTablesLoaded();
  auto db = sdotest::OpenSQLite(sdotest::TempDir() + "/trace2.db");
  // The table and its row are made before the trace starts. The failing query is thus block 1, and
  // the BLOB calls get 2 and 3.
  TSDO_DF_DDLCommandSet ddl;
  auto* c = ddl.Add(TDDLAction::tddl_Create, u"TB");
  c->TabDef.Add(u"ID", TStavixFieldType::stavft_Long, 10);
  c->TabDef.Add(u"DATA", TStavixFieldType::stavft_Blob, 0);
  db->SDO_DDLCommandSet(ddl);
  TSDO_DF_ExecuteCommandSet ins;
  ins.Add(u"INSERT INTO TB (ID) VALUES (:P0)")->AppendRecord()->SetIntValue(0, 7);
  db->SDO_ExecuteCommandSet(ins);

  StartSQLTrace();
  // a failing query: its EXCEPTION entry with the error lines newest first, and no block end
  TSDO_DF_ReadCommandSet rs;
  rs.Add()->SQLCmd.SQLCmd = u"SELECT * FROM NOSUCH";
  std::vector<String> errors;
  try {
    db->SDO_ReadCommandSet(rs);
    FAIL() << "the query of a missing table ran";
  } catch (const std::exception& e) {
    // The list is newest first, as in the trace, so errors.back() below is the oldest error, the
    // one from the driver.
    GetErrorsReversed(e, errors);
  }
  // A copy, which later commands do not change; it is taken anew after each group of calls.
  std::vector<String> l = *SQLTraceLines();
  ASSERT_GE(l.size(), 8u);
  EXPECT_EQ(l[4], u"SELECT * FROM NOSUCH");
  EXPECT_EQ(l[5], u"");
  EXPECT_EQ(l[6].substr(0, 12), u"EXCEPTION:  ");
  EXPECT_EQ(l[7], u"");
  EXPECT_EQ(l.back(), u"");
  EXPECT_EQ(SQLTraceText().find(u"END:READCMDSET:"), String::npos);
  // the error of the driver is there, then the statement line the layer adds
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(std::count(l.begin(), l.end(), errors.back()), 1);

  // a BLOB write and read: the statement between the block lines, no OK line
  const size_t before = l.size();
  TMemoryStream in;
  Bytes bytes{1, 2, 3};
  in.Write(bytes.data(), bytes.size());
  db->SDO_PutBlobData(u"TB", u"DATA", u"ID = 7", TSDO_FieldType::ftBlob, in);
  TMemoryStream out;
  EXPECT_TRUE(db->SDO_GetBlobData(u"SELECT DATA FROM TB WHERE ID = 7", out));
  l = *SQLTraceLines();
  // New entries are added at the end, so those from the old size on belong to the two BLOB calls
  // alone.
  const std::vector<String> blobLines(l.begin() + long(before), l.end());
  // The UPDATE is traced with its :P1 mark and not with the ? the driver gets. The failed query
  // had no END line but still used up its number, so counting goes on with 00002.
  const std::vector<String> expected{u"__________00002__BEGIN:WRITEBLOB:FDC:____DB1",
                                     u"",
                                     u"UPDATE TB SET DATA=:P1  WHERE ID = 7",
                                     u"",
                                     u"",
                                     String(19, u'_') + u"END:WRITEBLOB:",
                                     u"",
                                     u"__________00003__BEGIN:READBLOB:FDC:____DB1",
                                     u"",
                                     u"SELECT DATA FROM TB WHERE ID = 7",
                                     u"",
                                     u"",
                                     String(19, u'_') + u"END:READBLOB:",
                                     u""};
  EXPECT_EQ(blobLines, expected);

  // the time and memory lines
  db->SDO_LOGTime();
  db->SDO_LOGMemory();
  l = *SQLTraceLines();
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[l.size() - 3].substr(0, 6), u"TIME: ");
  EXPECT_EQ(l[l.size() - 2].substr(0, 5), u"MEM: ");
  const String& mem = l[l.size() - 2];
  const size_t first = mem.find(u"  -  ");
  ASSERT_NE(first, String::npos);
  // The separator has five characters, so the search goes on right after the first one. A second
  // must follow, which means the memory line has at least three parts.
  EXPECT_NE(mem.find(u"  -  ", first + 5), String::npos) << ToUtf8(mem);
  EXPECT_EQ(l.back(), u"");

  // stopping with a file name saves the text; afterwards nothing is collected
  const String text = SQLTraceText();
  const std::string file = sdotest::TempDir() + "/trace.txt";
  StopSQLTrace(FromUtf8(file));
  std::ifstream saved(file, std::ios::binary);
  // The extra parentheses keep the compiler from reading this line as the declaration of a
  // function.
  const std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(FromUtf8(content), text);
  TSDO_DF_ReadCommandSet off;
  off.Add()->SQLCmd.SQLCmd = u"SELECT 1";
  db->SDO_ReadCommandSet(off);
  // Without a running trace the result is a null pointer, not an empty list; callers must test it
  // before they read lines.
  EXPECT_EQ(SQLTraceLines(), nullptr);
  // a new start counts the blocks from 1 again
  StartSQLTrace();
  TSDO_DF_ReadCommandSet one;
  one.Add()->SQLCmd.SQLCmd = u"SELECT 1";
  db->SDO_ReadCommandSet(one);
  EXPECT_EQ((*SQLTraceLines())[0], u"__________00001__BEGIN:READCMDSET:FDC:____DB1");
  StopSQLTrace();
}

}  // namespace
}  // namespace stavix
