// The measurement tables and the stored measurement description of a project
// database: adding data types (short and long model, complex), the register
// extension, loading the description with its checks, the writers, and the
// structure cache. One small fixture: a system description with a short-model
// data type ABC, a long-model data type LDM and a complex data type CPX
// (group with the sub data types CS1 and CS2), all of inventory type PRB.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "EmptySystemLibrary.h"
#include "ProjectTestSupport.h"
#include "MesTestDatabase.h"
#include "SDO_TestFixtures.h"
#include "core/StavixMsg.h"
#include "core/TS_ObjectPath.h"
#include "objectmanager/TS_Database.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Trace.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "service/TS_MessageStack.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using DT = TSClass_MeasurementDataType;

// Builds one parameter group on dt and returns it, so a caller can append further fields. An empty
// field list is allowed: the column limit test starts that way and adds its 2001 fields itself.
TSClass_MeasurementParameterGroup* AddGroup(DT& dt, const String& descriptor,
                                            std::initializer_list<std::pair<const char16_t*, const char16_t*>> fields) {
  TSClass_MeasurementParameterGroup* g = dt.MeasurementParameterGroups()->AddGroup();
  g->SetDescriptor(descriptor);
  g->SetDisplayNameCLDefault(descriptor + u" group");
  // N fields get 2 as the fourth argument and the others 0. Each field also carries the descriptor
  // of its group, which ties the definition to the group it was added through.
  for (const auto& [name, type] : fields)
    g->ParamDefs()->AddField(name, type, 20, String(type) == u"N" ? 2 : 0, name)->SetField_Grp(descriptor);
  return g;
}

// The options are a bit word, built by shifting as in 1u << DT::kLDM; 0 gives a plain short-model
// data type. The display name "Data type CS2" made here is what the rollback test later expects
// inside the error text.
DT* AddDataType(TSClass_MeasurementDataTypes& list, const String& descriptor, uint32_t options) {
  DT* dt = list.AddDataType();
  dt->SetDescriptor(descriptor);
  dt->SetDisplayNameCLDefault(u"Data type " + descriptor);
  dt->SetOptions(options);
  return dt;
}

// The system description of the fixture.
StavixPtr<TSClass_MeasurementDescription> SourceDescription() {
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  d->DescriptionType = TMESDescriptionType::mesdest_System;
  // The order in which data types and fields are added matters to the tests, because parameter ids
  // are handed out along it: CPX gets 50001 for DEPTH, then CS1 50002 for A1 and CS2 50003 and
  // 50004 for B1 and B2.
  TSClass_MeasurementDataTypes& roots = *d->GetDataTypes();
  AddGroup(*AddDataType(roots, u"ABC", 0), u"G01", {{u"PH", u"N"}, {u"COLOUR", u"C"}, {u"TAKEN", u"D"}});
  AddGroup(*AddDataType(roots, u"LDM", 1u << DT::kLDM), u"G01", {{u"TEMP", u"N"}, {u"NOTE", u"C"}});
  DT* cpx = AddDataType(roots, u"CPX", 0);
  AddGroup(*cpx, u"G01", {{u"DEPTH", u"N"}});
  // CS1 and CS2 hang below this group and not in the root list. A root search therefore misses
  // them, while FindDataType on the whole description reaches them.
  auto* group = static_cast<TSClass_MeasurementDataTypeGroup*>(
      cpx->MeasurementDataTypeGroups()->AddClassToCollection(TSClass_MeasurementDataTypeGroup::StaticClassInfo()));
  group->SetName(u"Details");
  group->SetGUID(u"{00000000-0000-0000-0000-000000000001}");
  AddGroup(*AddDataType(*group->MeasurementDataTypes(), u"CS1", 0), u"G01", {{u"A1", u"N"}});
  AddGroup(*AddDataType(*group->MeasurementDataTypes(), u"CS2", 0), u"G01", {{u"B1", u"N"}, {u"B2", u"C"}});
  TSClass_MeasurementInvType* prb = d->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  prb->SetDisplayNameCLDefault(u"Sample");
  // PRB names just the three root data types. The rows for CS1 and CS2 that appear in SYS_INVTABS
  // after CPX is added come from the addition itself.
  for (const char16_t* t : {u"ABC", u"LDM", u"CPX"}) prb->DataTypes()->AddString(t);
  return d;
}

// The statements of the SQL trace, whitespace collapsed.
std::vector<std::string> TracedStatements() {
  // Has to be called while the trace is still running, that is before StopSQLTrace. If there are
  // no trace lines the result is empty.
  std::vector<std::string> out;
  const std::vector<String>* lines = SQLTraceLines();
  if (!lines) return out;
  static const std::regex verb("^(SELECT|INSERT|UPDATE|DELETE|CREATE|DROP|ALTER) ");
  for (const String& l : *lines) {
    // Collapsing comes before matching: a statement spread over several lines becomes one, which
    // ShortForm relies on because the dot in its pattern does not cross a line break. Trace lines
    // that do not start with one of the verbs are dropped.
    std::string s = std::regex_replace(ToUtf8(l), std::regex("\\s+"), " ");
    if (std::regex_search(s, verb)) out.push_back(s);
  }
  return out;
}

// The short form of a statement: its verb and the table it works on.
std::string ShortForm(const std::string& s) {
  std::smatch m;
  // The lazy match stops at the first FROM, so "SELECT A, B FROM STAVIX_SYS_INVTYPES ORDER BY A"
  // becomes "SELECT STAVIX_SYS_INVTYPES".
  if (std::regex_search(s, m, std::regex("^SELECT .*? FROM (\\S+)"))) return "SELECT " + m[1].str();
  // For the index statements the captured word is the name of the index, not of its table, as in
  // "CREATE UNIQUE INDEX STAVIX_MES_MESREG_I8". A statement that fits neither pattern is returned
  // whole.
  if (std::regex_search(s, m, std::regex("^(INSERT INTO|DELETE FROM|UPDATE|CREATE TABLE|DROP TABLE|ALTER TABLE|CREATE UNIQUE INDEX|CREATE INDEX) (\\S+)")))
    return m[1].str() + " " + m[2].str();
  return s;
}

// The filter looks at the full statement and not at its short form. That is why " ORDER BY " can
// pick out the reads of a load although the short forms no longer contain it; an empty filter
// keeps everything.
std::vector<std::string> ShortForms(const std::vector<std::string>& statements, const std::string& onlyWith = "") {
  std::vector<std::string> out;
  for (const std::string& s : statements)
    if (onlyWith.empty() || s.find(onlyWith) != std::string::npos) out.push_back(ShortForm(s));
  return out;
}

// The text can hold more than one message. The test of faulty descriptions finds both the specific
// and the general message in it, so tests search for a part and do not compare the whole.
std::string Lines(const std::exception& e) { return ToUtf8(GetErrorText(e, false)); }

// The parameter is the name of the backend, and each test gets its own opened database for it. The
// tests add data types from source, the description in memory, to db, the project, and then
// compare system tables, cached structures and the project's description.
class MeasurementTables : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddMeasurementDescriptionClasses();
    RegisterDatabaseMeasurementServices();
    std::string skip;
    // A backend that cannot be opened gives null and a reason in skip; the test is then skipped
    // and source stays null. TearDown still runs after a skip, so it has to cope with an empty db.
    db = test::OpenMeasurementTestDatabase(GetParam(), "mes_tables", file_, skip);
    if (!db) GTEST_SKIP() << skip;
    source = SourceDescription();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test before its own StopSQLTrace, so the trace is ended here again
    // and cannot run on into the next test.
    StopSQLTrace();
    // The connection goes first, so that the database file is no longer held open when it is
    // removed. An empty file_ means there is no file to delete.
    db.reset();
    if (!file_.empty()) fs::remove(file_);
  }

  // Takes root descriptors only, since Index walks the root list and gives -1 for anything else.
  // The sub data types CS1 and CS2 are reached through source->FindDataType instead.
  DT& Source(const char16_t* d) { return *source->GetDataTypes()->DataType(Index(d)); }
  // Searches the project's description including sub data types and gives null if there is none of
  // that name. The tests ask again after a Reload and do not keep the pointer across it.
  DT* Project(const char16_t* d) const { return MEASUREMENTS_DatabaseINV(*db)->FindDataType(d); }
  // Adds a root data type of the source for inventory type PRB. Refusals come in two ways that the
  // tests tell apart: an exception, or false without one.
  bool Add(const char16_t* d, TMESAddDataTypeOptions options = 0) {
    return MEASUREMENTS_ROOT_AddDataType(*db, *source->GetDataTypes()->DataType(Index(d)), options, nullptr, {u"PRB"});
  }
  int Index(const char16_t* d) const {
    for (int i = 0; i < source->GetDataTypes()->Count(); ++i)
      if (source->GetDataTypes()->DataType(i)->Descriptor() == d) return i;
    return -1;
  }
  // Takes the logical name: MES_ABCTAB01 is looked up as STAVIX_MES_ABCTAB01. The expected SQL
  // texts, in contrast, spell out the prefixed name.
  bool Exists(const String& logical) { return db->TableInDBExists(db->SDO_GetPrefixTabName(logical)); }
  // The rows of a table, counted by a column every row fills.
  int Rows(const String& logical, const String& column) {
    // tsdod_All counts rows with equal values one by one, so the result is a number of rows and
    // not of different values.
    return db->GetRecordCount(db->SDO_GetPrefixTabName(logical), column, TSDO_SQLCondition(), TSDO_Distinct::tsdod_All);
  }
  // Sorted here because the database promises no row order. Expected lists must therefore be
  // written in code unit order, upper case before lower case: CS2 comes before Details.
  std::vector<String> Values(const String& logical, const String& field) {
    std::vector<String> v;
    db->ReadFieldValues(db->SDO_GetPrefixTabName(logical), field, TSDO_SQLCondition(), false, &v);
    std::sort(v.begin(), v.end());
    return v;
  }
  void Reload() { MEASUREMENTS_LoadSystemData(*db); }

  std::string file_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_MeasurementDescription> source;
};

// ================================================================ adding data types

TEST_P(MeasurementTables, AddingAShortModelDataTypeCreatesItsTablesAndSystemRowsInOrder) {
  StartSQLTrace();
  ASSERT_TRUE(Add(u"ABC"));
  const auto writes = ShortForms(TracedStatements());
  StopSQLTrace();
  // Value tables are created first, then the rows that describe them are written, and the
  // inventory type comes last. INVTYPES is read before its insert because a row is written only
  // for a type the table lacks; a new project has no PRB yet.
  const std::vector<std::string> expected = {
      "CREATE TABLE STAVIX_MES_ABCTAB01", "CREATE TABLE STAVIX_MES_ABCTAB02", "INSERT INTO STAVIX_SYS_DATTYPES",
      "INSERT INTO STAVIX_SYS_STFGRP",    "INSERT INTO STAVIX_SYS_MESSTRS",   "SELECT STAVIX_SYS_INVTYPES",
      "INSERT INTO STAVIX_SYS_INVTYPES",  "INSERT INTO STAVIX_SYS_INVTABS"};
  std::vector<std::string> relevant;
  // The test rfind(x, 0) == 0 means "starts with x". So "SELECT STAVIX_SYS_INVTYPES" stays, being
  // part of the order under test, while other reads and the CREATE INDEX statements drop out.
  for (const auto& w : writes)  // the value tables' own indexes and the checks' reads aside
    if ((w.rfind("SELECT", 0) != 0 || w == "SELECT STAVIX_SYS_INVTYPES") && w.find(" INDEX ") == std::string::npos)
      relevant.push_back(w);
  EXPECT_EQ(relevant, expected);
  EXPECT_TRUE(Exists(u"MES_ABCTAB01"));
  EXPECT_TRUE(Exists(u"MES_ABCTAB02"));
  // TAB tables belong to the short model; the long model uses VAL, TXT and DAT tables instead.
  // None of the latter may appear for ABC.
  EXPECT_FALSE(Exists(u"MES_ABCVAL01"));
  EXPECT_EQ(Values(u"SYS_DATTYPES", u"DAT_TYPE"), (std::vector<String>{u"ABC"}));
  EXPECT_EQ(Values(u"SYS_STFGRP", u"TAB_DESC"), (std::vector<String>{u"ABCTAB01"}));
  // Each parameter has a row whose TAB_DESC joins the data type and the parameter id. Ids start at
  // 50001 in field order: PH 50001, COLOUR 50002, TAKEN 50003.
  EXPECT_EQ(Values(u"SYS_MESSTRS", u"TAB_DESC"), (std::vector<String>{u"ABC50001", u"ABC50002", u"ABC50003"}));
  EXPECT_EQ(Values(u"SYS_INVTABS", u"DAT_TYPE"), (std::vector<String>{u"ABC"}));
  EXPECT_EQ(Values(u"SYS_INVTYPES", u"INV_TYPE"), (std::vector<String>{u"PRB"}));
  // the register needs no extension for a plain data type
  EXPECT_EQ(db->FMESREGField_PARSMPID, -1);
  EXPECT_TRUE(db->HasDatTypes());
  // the value tables are cached as the database has them
  EXPECT_NE(MEASUREMENTS_GetExtMesValStructure(*db, *Project(u"ABC"), u'N'), nullptr);
  // The D field TAKEN does not bring a value structure of its own here: ABC is a short-model data
  // type, and asking for D gives null.
  EXPECT_EQ(MEASUREMENTS_GetExtMesValStructure(*db, *Project(u"ABC"), u'D'), nullptr);
}

TEST_P(MeasurementTables, ShortModelBeyondTheColumnLimitBecomesALongModelDataType) {
  // Starts with options 0, so the switch to the long model can come only from the addition and not
  // from the source.
  DT* wide = AddDataType(*source->GetDataTypes(), u"WID", 0);
  TSClass_MeasurementParameterGroup* g = AddGroup(*wide, u"G01", {});
  // One table column per parameter is what the short model needs, and 2001 of them are more than
  // it accepts. All are N fields, yet the long model still creates its text and date tables below.
  for (int i = 0; i < 2001; ++i) g->ParamDefs()->AddField(u"P" + IntToStr(i), u"N", 10, 2, u"p");
  source->GetInvTypes()->InvType(0)->DataTypes()->AddString(u"WID");
  ASSERT_TRUE(Add(u"WID", uint8_t(TMESAddDataTypeOption::madtop_AskLDM)));
  EXPECT_FALSE(Exists(u"MES_WIDTAB01"));
  // Checks that no table under a helper name with a trailing underscore is left behind by the
  // change of model either.
  EXPECT_FALSE(Exists(u"MES_WIDTAB01_"));
  for (const char16_t* t : {u"MES_WIDVAL01", u"MES_WIDTXT01", u"MES_WIDDAT01"}) EXPECT_TRUE(Exists(t)) << ToUtf8(t);
  std::vector<String> opt = Values(u"SYS_DATTYPES", u"DAT_OPT");
  ASSERT_EQ(opt.size(), 1u);
  // The source had no option set, so the stored 4 is the single bit the switch added, 1 << 2. The
  // text read from the database can be padded, hence the Trim.
  EXPECT_EQ(Ext_Str::Trim(opt[0]), u"4");
  EXPECT_TRUE(Project(u"WID")->Option_LDM());
  EXPECT_EQ(Rows(u"SYS_MESSTRS", u"TAB_DESC"), 2001);
}

TEST_P(MeasurementTables, AComplexDataTypeAddsAllTreesTablesRelationsAndTheRegisterExtension) {
  // This row is written before the register is extended. It shows later that the extension, which
  // may rebuild the table, carries existing rows over.
  db->ExecuteSQL(u"INSERT INTO " + db->SDO_GetPrefixTabName(u"MES_MESREG") +
                 u" (SMPID, INVID, SMPNAME, DAT_TYPE) VALUES (7, 'PRJ0010001PRB001', 'kept', 'ABC')");
  // Reads the index names from SQLite's own catalogue; on other backends the list stays empty and
  // the comparisons are left out. Indexes that SQLite makes itself for constraints have no SQL
  // text there, and the NOT NULL condition excludes them.
  auto registerIndexes = [&] {
    std::vector<String> names;
    if (GetParam() == "SQLite")
      db->GetValueListBoundSQL(TSDO_SQLCondition(u"SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                                                 u"NULL AND tbl_name = ")
                                   .Value(db->SDO_GetPrefixTabName(u"MES_MESREG")),
                               &names);
    std::sort(names.begin(), names.end());
    return names;
  };
  std::vector<String> indexes = registerIndexes();
  ASSERT_TRUE(Add(u"CPX"));
  // the rebuilt register keeps its indexes and gained the one of the global ids
  if (GetParam() == "SQLite") {
    EXPECT_FALSE(indexes.empty());
    // Expected is what was there before plus exactly one new index, so a rebuild that loses an
    // index fails here just as one that adds too many. The list is sorted again because the new
    // name was appended at the end.
    indexes.push_back(db->SDO_GetPrefixTabName(u"MES_MESREG") + u"_I8");
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(registerIndexes(), indexes);
  }
  for (const char16_t* t : {u"MES_CPXTAB01", u"MES_CS1TAB01", u"MES_CS2TAB01", u"MES_CS2TAB02"})
    EXPECT_TRUE(Exists(t)) << ToUtf8(t);
  // The tree is stored as four relation rows: the root CPX, the group Details and the two sub data
  // types. The group has no data type row, but it needs its own relation row as the parent of CS1
  // and CS2.
  EXPECT_EQ(Values(u"SYS_DATRELAT", u"RELAT_NAME"), (std::vector<String>{u"CPX", u"CS1", u"CS2", u"Details"}));
  EXPECT_EQ(Values(u"SYS_INVTABS", u"DAT_TYPE"), (std::vector<String>{u"CPX", u"CS1", u"CS2"}));
  // the register gained its extension and kept its row
  EXPECT_GE(db->FMESREGField_PARSMPID, 0);
  EXPECT_GE(db->FMESREGField_STAVIXGUID, 0);
  EXPECT_TRUE(MEASUREMENTS_MESREGHasDateTime(*db));
  EXPECT_FALSE(MEASUREMENTS_DataBaseNeedMESREGExtension(*db, *Project(u"CPX")));
  EXPECT_EQ(Values(u"MES_MESREG", u"SMPNAME"), (std::vector<String>{u"kept"}));
  EXPECT_GE(db->FCheckedDBVersion, 2);
  // the unique index of the global ids holds
  const String reg = db->SDO_GetPrefixTabName(u"MES_MESREG");
  db->ExecuteSQL(u"INSERT INTO " + reg + u" (SMPID, INVID, STAVIXGUID) VALUES (8, 'PRJ0010001PRB001', '{G}')");
  // SMPID differs from the row before and only the global id repeats, so it is the unique index on
  // STAVIXGUID that refuses the row.
  EXPECT_THROW(db->ExecuteSQL(u"INSERT INTO " + reg + u" (SMPID, INVID, STAVIXGUID) VALUES (9, 'PRJ0010001PRB001', '{G}')"),
               EStavixError);
  // parameter ids run on through the tree
  std::vector<String> ids = Values(u"SYS_MESSTRS", u"TAB_DESC");
  // The ids are counted through the tree from the root downwards and do not start again for each
  // data type: 50001 for CPX, 50002 for CS1, 50003 and 50004 for CS2.
  EXPECT_EQ(ids, (std::vector<String>{u"CPX50001", u"CS150002", u"CS250003", u"CS250004"}));
}

// Additions that fail half-way, also on a server whose table statements end
// the transaction they stand in (MariaDB).
class MeasurementTablesRollback : public MeasurementTables {};

TEST_P(MeasurementTablesRollback, AComplexDataTypeWhoseSecondSubTypeFailsLeavesNoTableAndNoRow) {
  // ABC is there beforehand so that the checks can tell taking back the failed addition from
  // emptying the tables: its rows must survive while those of CPX vanish.
  ASSERT_TRUE(Add(u"ABC"));
  // a table in the way of CS2's first value table
  db->ExecuteSQL(u"CREATE TABLE " + db->SDO_GetPrefixTabName(u"MES_CS2TAB01") + u" (X INTEGER)");
  // Stays empty if nothing is thrown, and then the search for the message below fails. No separate
  // check for the exception is needed.
  std::string error;
  try {
    Add(u"CPX");
  } catch (const EStavixError& e) {
    error = Lines(e);
  }
  EXPECT_NE(error.find("The data type 'Data type CS2' could not be created!"), std::string::npos) << error;
  // CPX and CS1 were complete when CS2 failed. Where table statements end the transaction, a
  // rollback alone does not remove these tables, so the addition has to drop them itself.
  for (const char16_t* t : {u"MES_CPXTAB01", u"MES_CPXTAB02", u"MES_CS1TAB01", u"MES_CS1TAB02", u"MES_CS2TAB02"})
    EXPECT_FALSE(Exists(t)) << ToUtf8(t);
  // The table in the way was not made by the addition, so taking back must leave it alone.
  // Dropping by name everything that belongs to CPX would destroy it.
  EXPECT_TRUE(Exists(u"MES_CS2TAB01"));
  EXPECT_EQ(Values(u"SYS_DATTYPES", u"DAT_TYPE"), (std::vector<String>{u"ABC"}));
  EXPECT_EQ(Values(u"SYS_INVTABS", u"DAT_TYPE"), (std::vector<String>{u"ABC"}));
  EXPECT_EQ(Values(u"SYS_MESSTRS", u"TAB_DESC"), (std::vector<String>{u"ABC50001", u"ABC50002", u"ABC50003"}));
  EXPECT_EQ(Rows(u"SYS_STFGRP", u"TAB_DESC"), 1);
  // The memory side must be taken back as well as the database: no data type in the project's
  // description and no structure in the cache. Otherwise later code would work with tables that do
  // not exist.
  EXPECT_EQ(Project(u"CPX"), nullptr);
  EXPECT_EQ(Project(u"CS1"), nullptr);
  EXPECT_EQ(db->DatabaseStructures()->TableStructureByDescriptor(u"CS1TAB01"), nullptr);
  // the project loads as before
  Reload();
  EXPECT_EQ(MEASUREMENTS_DatabaseINV(*db)->GetDataTypes()->Count(), 1);
}

TEST_P(MeasurementTables, ASubDataTypeOrAForeignDataTypeIsNotAdded) {
  // CS1 exists in the source but has a parent, and only whole trees can be added. This misuse
  // raises an exception.
  DT* sub = source->FindDataType(u"CS1");
  ASSERT_NE(sub, nullptr);
  EXPECT_THROW(MEASUREMENTS_ROOT_AddDataType(*db, *sub, 0, nullptr, {}), EStavixError);
  // This list belongs to no description, so the data type has no surroundings to be added from.
  // That case gives false without an exception, and neither attempt may leave a row.
  auto loose = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypes>();
  DT* orphan = AddDataType(*loose, u"ORP", 0);
  EXPECT_FALSE(MEASUREMENTS_ROOT_AddDataType(*db, *orphan, 0, nullptr, {}));
  EXPECT_EQ(Rows(u"SYS_DATTYPES", u"DAT_TYPE"), 0);
}

// ================================================================ register extension

TEST_P(MeasurementTables, RegisterExtensionOnlyForDataTypesThatNeedIt) {
  struct Case {
    const char* name;
    uint32_t options;
    bool needs;
  };
  // Time stamps need the extension only while they carry a time: with kWithoutTime set as well,
  // the need goes away again. A global id needs it by itself.
  const Case cases[] = {{"plain", 0, false},
                        {"global id", 1u << DT::kStavixGUID, true},
                        {"time stamps", 1u << DT::kUseTimeStamp, true},
                        {"time stamps without time", (1u << DT::kUseTimeStamp) | (1u << DT::kWithoutTime), false}};
  for (const Case& c : cases) {
    DT& dt = Source(u"ABC");
    dt.SetOptions(c.options);
    EXPECT_EQ(MEASUREMENTS_DataTypeNeedMESREGExtension(dt), c.needs) << c.name;
  }
  // The loop worked on the fixture's own ABC, so its options are set back before the plain case is
  // checked against the database.
  Source(u"ABC").SetOptions(0);
  MEASUREMENTS_DataTypeCheckMESREGExtension(*db, Source(u"ABC"));
  EXPECT_EQ(db->FMESREGField_PARSMPID, -1);
  EXPECT_FALSE(db->DatabaseStructures()->TableStructureByDescriptor(u"DATRELAT"));
  // CPX has options 0 as well and still needs the extension: being complex is a reason of its own,
  // apart from the option bits.
  EXPECT_TRUE(MEASUREMENTS_DataBaseNeedMESREGExtension(*db, Source(u"CPX")));
  EXPECT_FALSE(MEASUREMENTS_MESREGHasDateTime(*db));
}

TEST_P(MeasurementTables, ARegisterWithParentIdsGetsOnlyTheGlobalIdAndItsIndex) {
  const String reg = db->SDO_GetPrefixTabName(u"MES_MESREG");
  // Makes a register that is extended by half: parent ids are there, the global id is not.
  db->ExecuteSQL(u"ALTER TABLE " + reg + u" ADD PARSMPID INTEGER");
  // The order counts. The cached structure still lacks the new column and must go first, then the
  // check reads the table again, and only then can the positions of the extension fields be found.
  db->DatabaseStructures()->DeleteTableStructure(u"MESREG");
  db->TABLES_CheckSystemTable(u"MES_", u"MESREG", TDDLAction::tddl_Check,
                              TCheckTableOptions{TCheckTableOption::ctopt_ExpandStructure,
                                                 TCheckTableOption::ctopt_AllowAlternateOrder});
  db->MEASUREMENTS_FindMESREGExtensionFields();
  ASSERT_GE(db->FMESREGField_PARSMPID, 0);
  // The global id option makes ABC need the extension, so the following check has a reason to
  // complete the register.
  Source(u"ABC").SetOptions(1u << DT::kStavixGUID);
  StartSQLTrace();
  MEASUREMENTS_DataTypeCheckMESREGExtension(*db, Source(u"ABC"));
  const auto ddl = ShortForms(TracedStatements(), "MESREG");
  StopSQLTrace();
  std::vector<std::string> alters;
  // The trace may also hold reads and other index statements of the register; the column changes
  // and the unique index are what is compared. The column must be added before the index that is
  // built on it.
  for (const auto& s : ddl)
    if (s.rfind("ALTER", 0) == 0 || s.rfind("CREATE UNIQUE", 0) == 0) alters.push_back(s);
  ASSERT_GE(alters.size(), 2u);
  EXPECT_EQ(alters[0], "ALTER TABLE STAVIX_MES_MESREG");
  EXPECT_EQ(alters[1], "CREATE UNIQUE INDEX STAVIX_MES_MESREG_I8");
  EXPECT_GE(db->FMESREGField_STAVIXGUID, 0);
  EXPECT_TRUE(MEASUREMENTS_MESREGHasDateTime(*db));
}

// ================================================================ loading the description

TEST_P(MeasurementTables, TheStoredDescriptionLoadsBackWithItsComplexTree) {
  ASSERT_TRUE(Add(u"ABC"));
  ASSERT_TRUE(Add(u"LDM"));
  ASSERT_TRUE(Add(u"CPX"));
  StartSQLTrace();
  Reload();
  // The sorted reads are those of the load itself; other queries carry no ORDER BY and are
  // filtered out. Their order is part of the expectation, with the relation table last, as its
  // rows arrange data types that have been read already.
  const auto reads = ShortForms(TracedStatements(), " ORDER BY ");
  StopSQLTrace();
  std::vector<std::string> selects;
  for (const auto& r : reads)
    if (r.rfind("SELECT", 0) == 0) selects.push_back(r);
  EXPECT_EQ(selects, (std::vector<std::string>{"SELECT STAVIX_SYS_INVTYPES", "SELECT STAVIX_SYS_INVTABS",
                                               "SELECT STAVIX_SYS_DATTYPES", "SELECT STAVIX_SYS_STFGRP",
                                               "SELECT STAVIX_SYS_MESSTRS", "SELECT STAVIX_SYS_DATRELAT"}));
  TSClass_MeasurementDescription& inv = *MEASUREMENTS_DatabaseINV(*db);
  EXPECT_EQ(inv.DescriptionType, TMESDescriptionType::mesdest_DBDefault);
  EXPECT_EQ(inv.GetDataTypes()->Count(), 3);  // CS1 and CS2 sit in CPX's group
  DT* cpx = inv.DATATYPE_ROOT_FindDataType(u"CPX");
  ASSERT_NE(cpx, nullptr);
  std::vector<String> tree;
  cpx->INFO_COMPLEX_GetDescriptors(tree);
  EXPECT_EQ(tree, (std::vector<String>{u"CPX", u"CS1", u"CS2"}));
  // As a sub data type CS1 is invisible to the root search, although it was loaded and stands in
  // the tree of CPX.
  EXPECT_EQ(inv.DATATYPE_ROOT_FindDataType(u"CS1"), nullptr);
  DT* abc = inv.FindDataType(u"ABC");
  ASSERT_NE(abc, nullptr);
  TSClass_FieldDef* colour = abc->MESPARAM_DATTYPE_FindFieldDef(u"COLOUR");
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->Param_ID(), 50002u);
  EXPECT_EQ(colour->Field_Type(), u"C");
  EXPECT_TRUE(inv.FindDataType(u"LDM")->Option_LDM());
  EXPECT_EQ(inv.GetInvTypes()->Count(), 1);
  // Five entries for PRB: ABC, LDM and CPX plus the sub data types CS1 and CS2, each with its own
  // row in INVTABS.
  EXPECT_EQ(inv.GetInvTypes()->InvType(0)->DataTypes()->LineCount(), 5);
  EXPECT_TRUE(MEASUREMENTS_DataTypeExist(*db, u"CS2"));
  // The descriptor is compared literally. Taken as a LIKE pattern, C%2 would match CS2 and the
  // answer would be wrong.
  EXPECT_FALSE(MEASUREMENTS_DataTypeExist(*db, u"C%2"));
}

TEST_P(MeasurementTables, WithoutTheRelationTableFiveReadsAndNoComplexStructures) {
  ASSERT_TRUE(Add(u"ABC"));
  // The relation table comes into being with the first data type that needs it. A project of plain
  // data types has none, and loading must work without it.
  EXPECT_FALSE(Exists(u"SYS_DATRELAT"));
  StartSQLTrace();
  Reload();
  const auto reads = ShortForms(TracedStatements(), " ORDER BY ");
  StopSQLTrace();
  int selects = 0;
  // The comparison binds before the addition, so each statement starting with SELECT adds 1. The
  // total is the six reads of a full load less the one of SYS_DATRELAT.
  for (const auto& r : reads) selects += r.rfind("SELECT", 0) == 0;
  EXPECT_EQ(selects, 5);
  EXPECT_EQ(MEASUREMENTS_DatabaseINV(*db)->GetDataTypes()->Count(), 1);
  EXPECT_FALSE(MEASUREMENTS_HasDataTypeRelations(*db));
}

TEST_P(MeasurementTables, FaultyStoredDescriptionsRaiseTheirMessages) {
  struct Case {
    const char* name;
    std::vector<const char16_t*> sql;
    const char* message;
  };
  // Each case adds rows to a sound project with ABC and names the message expected. The doubled
  // data type also brings an unmatched INVTABS pair, which shows that the double entry is reported
  // first. The doubled group differs only in case, g01 against G01, and still counts as the same.
  const Case cases[] = {
      {"pair without inventory type",
       {u"INSERT INTO STAVIX_SYS_INVTABS (INV_TYPE, DAT_TYPE) VALUES ('XYZ', 'ABC')"},
       "The table INVTABS contains the entry XYZ in the column INV_TYPE, which is missing in the table INVTYPES."},
      {"inventory type without data types",
       {u"INSERT INTO STAVIX_SYS_INVTYPES (INV_TYPE, INV_NAME, INV_OPT) VALUES ('ZZZ', 'z', 0)"},
       "The table INVTYPES contains the entry ZZZ in the column INV_TYPE, which is missing in the table INVTABS."},
      {"data type twice",
       {u"INSERT INTO STAVIX_SYS_DATTYPES (DAT_TYPE, DAT_NAME, DAT_OPT) VALUES ('ABC', 'again', 0)",
        u"INSERT INTO STAVIX_SYS_INVTABS (INV_TYPE, DAT_TYPE) VALUES ('XYZ', 'QQQ')"},
       "The table STAVIX_SYS_DATTYPES contains a double entry in the column DAT_TYPE."},
      {"data type without inventory type",
       {u"INSERT INTO STAVIX_SYS_DATTYPES (DAT_TYPE, DAT_NAME, DAT_OPT) VALUES ('QQQ', 'q', 0)"},
       "The table DATTYPES contains the entry QQQ in the column DAT_TYPE, which is missing in the table INVTABS."},
      {"parameter group twice",
       {u"INSERT INTO STAVIX_SYS_STFGRP (DAT_TYPE, FIELD_GRP, GRP_NAME, GRP_CNT, GRP_OPT, TAB_DESC) "
        u"VALUES ('ABC', 'g01', 'again', 2, 0, 'ABCTAB01')"},
       "' exists several times"},
  };
  ASSERT_TRUE(Add(u"ABC"));
  for (const Case& c : cases) {
    // The faulty rows live in a transaction that is rolled back after the load, so every case
    // starts from the same sound tables. The load runs on the same connection and sees them
    // uncommitted.
    db->SDO_BeginTransaction();
    for (const char16_t* s : c.sql) db->ExecuteSQL(s);
    std::string error = "<no error>";
    try {
      Reload();
    } catch (const EStavixError& e) {
      error = Lines(e);
    }
    db->SDO_RollbackTransaction();
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    // The general message must be there along with the specific one, so the reader learns both
    // what failed and why.
    EXPECT_NE(error.find("The system tables defining a type of investigation could not be read."), std::string::npos)
        << c.name;
  }
  // The failed loads must not leave anything behind in memory that hinders a later one: with the
  // sound tables back, the description loads with its single data type.
  Reload();
  EXPECT_EQ(MEASUREMENTS_DatabaseINV(*db)->GetDataTypes()->Count(), 1);
}

TEST_P(MeasurementTables, OpeningTheProjectLoadsItsDescription) {
  if (GetParam() != "SQLite") GTEST_SKIP() << "the configured open reads a settings file of a SQLite project";
  ASSERT_TRUE(Add(u"ABC"));
  // Closes the connection that added ABC. Whatever the reopened project knows about it must then
  // come from the file.
  db.reset();
  const std::string ini = file_ + ".ini";
  // The stream is a temporary and closes at the end of the statement, so the settings are
  // completely written before the project opens.
  std::ofstream(ini) << "[DB1]\nFireDACConnection=DriverID=SQLite;Database=" << file_ << "\n";
  const String iniName = FromUtf8(ini);
  PJO_OpenServices().MainConfigFileName = [iniName] { return iniName; };
  db = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  db->StavixOpen(true, String());
  // The hook belongs to services shared by the whole process, so it is taken out again once the
  // project is open. Left in place, it would point later tests to a deleted file.
  PJO_OpenServices().MainConfigFileName = nullptr;
  fs::remove(ini);
  EXPECT_TRUE(db->HasDatTypes());
  ASSERT_NE(MEASUREMENTS_DatabaseINV(*db), nullptr);
  EXPECT_NE(MEASUREMENTS_DatabaseINV(*db)->FindDataType(u"ABC"), nullptr);
  EXPECT_EQ(DatabaseProjectServices().DatabaseINV(*db), db->DatabaseINV.get());
  TPJO_Database::TPrjDefInvType info;
  // The inventory type is found although it is asked for in lower case, and Property2 brings its
  // display name. An unknown type gives false.
  ASSERT_TRUE(TPJO_Database::PRJDEF_MeasurementServices().FindInvType(*db, u"prb", false, info));
  EXPECT_EQ(info.Property2, u"Sample");
  EXPECT_FALSE(TPJO_Database::PRJDEF_MeasurementServices().FindInvType(*db, u"XXX", false, info));
}

// ================================================================ writers

TEST_P(MeasurementTables, InventoryTypeRowsFollowTheDescription) {
  ASSERT_TRUE(Add(u"ABC"));
  // A row that the description in memory does not know. It is put straight into the table to see
  // that writing the inventory types also clears such leftovers.
  db->ExecuteSQL(u"INSERT INTO STAVIX_SYS_INVTYPES (INV_TYPE, INV_NAME, INV_OPT) VALUES ('OLD', 'gone', 0)");
  TSClass_MeasurementDescription& inv = *MEASUREMENTS_DatabaseINV(*db);
  // NEW exists only in the description and has neither value tables nor a row in DATTYPES; the
  // writer under test touches just the two inventory tables.
  AddDataType(*inv.GetDataTypes(), u"NEW", 0);
  TSClass_MeasurementInvType* fil = inv.GetInvTypes()->AddInvType();
  fil->SetDescriptor(u"FIL");
  fil->SetDisplayNameCLDefault(u"Filter");
  fil->DataTypes()->AddString(u"NEW");
  StartSQLTrace();
  MEASUREMENTS_INVTYPESTABS(*db, TExeCmdAction::tecmd_insert, u"NEW");
  const auto writes = ShortForms(TracedStatements(), "SYS_INV");
  StopSQLTrace();
  // PRB stays untouched, FIL is new, OLD is no longer described
  EXPECT_EQ(writes, (std::vector<std::string>{"SELECT STAVIX_SYS_INVTYPES", "INSERT INTO STAVIX_SYS_INVTYPES",
                                              "DELETE FROM STAVIX_SYS_INVTYPES", "INSERT INTO STAVIX_SYS_INVTABS"}));
  EXPECT_EQ(Values(u"SYS_INVTYPES", u"INV_TYPE"), (std::vector<String>{u"FIL", u"PRB"}));
  EXPECT_EQ(Values(u"SYS_INVTABS", u"DAT_TYPE"), (std::vector<String>{u"ABC", u"NEW"}));
  fil->SetDisplayNameCLDefault(u"Filter sample");
  // With an empty data type only INVTYPES is brought in line: the changed name of FIL is written,
  // while the pairs in INVTABS stay as they are.
  MEASUREMENTS_INVTYPESTABS(*db, TExeCmdAction::tecmd_update, String());
  EXPECT_EQ(Values(u"SYS_INVTYPES", u"INV_NAME"), (std::vector<String>{u"Filter sample", u"Sample"}));
  EXPECT_EQ(Values(u"SYS_INVTABS", u"INV_TYPE"), (std::vector<String>{u"FIL", u"PRB"}));
  // Deleting removes the pairs of NEW; the pair of ABC with PRB stays.
  MEASUREMENTS_INVTYPESTABS(*db, TExeCmdAction::tecmd_delete, u"NEW");
  EXPECT_EQ(Values(u"SYS_INVTABS", u"DAT_TYPE"), (std::vector<String>{u"ABC"}));
}

TEST_P(MeasurementTables, AParameterRenameReachesItsRowByTheOldName) {
  ASSERT_TRUE(Add(u"ABC"));
  DT& abc = *Project(u"ABC");
  TSClass_FieldDef& ph = *abc.MESPARAM_DATTYPE_FindFieldDef(u"PH");
  // This list only owns the changed copies. The definition in the project is still ph, which keeps
  // the old name until the update has succeeded.
  auto renamed = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  TSClass_FieldDef& newDef = *static_cast<TSClass_FieldDef*>(renamed->AddClassCopyToCollection(ph));
  newDef.SetField_Name(u"PHVALUE");
  // The row is found by the name in ph and written from newDef; afterwards ph itself takes over
  // the new values. The parameter id stays 50001, so stored values keep their parameter.
  MEASUREMENTS_MESSTRS_FIELDUPDATE(*db, abc, ph, newDef);
  EXPECT_EQ(Values(u"SYS_MESSTRS", u"FIELD_NAME"), (std::vector<String>{u"COLOUR", u"PHVALUE", u"TAKEN"}));
  EXPECT_EQ(ph.Field_Name(), u"PHVALUE");
  EXPECT_EQ(ph.Param_ID(), 50001u);
  // a definition without a stored row changes nothing and says so
  TSClass_FieldDef& other = *static_cast<TSClass_FieldDef*>(renamed->AddClassCopyToCollection(ph));
  other.SetField_Name(u"NOSUCH");
  std::string error;
  try {
    MEASUREMENTS_MESSTRS_FIELDUPDATE(*db, abc, other, newDef);
  } catch (const EStavixError& e) {
    error = Lines(e);
  }
  // The message names the new name PHVALUE, although the row was searched for under NOSUCH. The
  // definition handed in must keep its old name, since nothing was written.
  EXPECT_NE(error.find("Updating the parameter PHVALUE in the table STAVIX_SYS_MESSTRS failed."), std::string::npos)
      << error;
  EXPECT_EQ(other.Field_Name(), u"NOSUCH");
}

TEST_P(MeasurementTables, DeletingWritersRemoveOnlyTheDataTypesRows) {
  ASSERT_TRUE(Add(u"ABC"));
  ASSERT_TRUE(Add(u"LDM"));
  // The three writers are called from the parameters up to the data type. Each removes rows of its
  // own table only, so all three are needed to clear the description of ABC.
  MEASUREMENTS_MESSTRS(*db, TExeCmdAction::tecmd_delete, *Project(u"ABC"));
  MEASUREMENTS_STFGRP(*db, TExeCmdAction::tecmd_delete, *Project(u"ABC"));
  MEASUREMENTS_DATTYPES(*db, TExeCmdAction::tecmd_delete, *Project(u"ABC"));
  // Ids run on across the whole project: ABC took 50001 to 50003, so LDM has 50004 and 50005.
  // Deleting ABC does not renumber them.
  EXPECT_EQ(Values(u"SYS_MESSTRS", u"TAB_DESC"), (std::vector<String>{u"LDM50004", u"LDM50005"}));
  EXPECT_EQ(Values(u"SYS_DATTYPES", u"DAT_TYPE"), (std::vector<String>{u"LDM"}));
  EXPECT_EQ(Rows(u"SYS_STFGRP", u"TAB_DESC"), 1);
}

// ================================================================ structure cache

TEST_P(MeasurementTables, CheckedValueTablesNeedNoDatabaseAccess) {
  ASSERT_TRUE(Add(u"LDM"));
  // The addition has filled the cache already. Clearing it first makes the next call read the
  // tables, and only the check after that is expected to need no SQL.
  MEASUREMENTS_ClearDataTypeStructures(*db);
  MEASUREMENTS_CheckDataTypeStructures(*db, *Project(u"LDM"));
  EXPECT_TRUE(db->DatabaseStructures()->StructureChecked(u"LDMVAL01"));
  StartSQLTrace();
  MEASUREMENTS_CheckComplexDataTypeStructures(*db, *Project(u"LDM"));
  const auto statements = TracedStatements();
  StopSQLTrace();
  EXPECT_TRUE(statements.empty());
  // The parameter table follows the field type in the long model: NOTE is a C field, so its values
  // are in the text table.
  EXPECT_EQ(ToUtf8(MEASUREMENTS_ParameterTableName(*db, *Project(u"LDM"),
                                                   *Project(u"LDM")->MESPARAM_DATTYPE_FindFieldDef(u"NOTE"))),
            "STAVIX_MES_LDMTXT01");
}

TEST_P(MeasurementTables, AValueTableWithoutTheCommentColumnIsCheckedWithoutIt) {
  // LDM is taken from the source and has not been added, so none of its tables exist. The test
  // builds the first one by hand and leaves the others to the check.
  DT& ldm = Source(u"LDM");
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  ldm.FIELDDEFS_DATTYPE_GetDataTypeTableFieldDefs(*defs, TDataTypeTableType::dttt_val);
  // Makes the table as the data type describes it, less the comment column. The check must accept
  // it as it is, and the cached structure must then lack the column too, so that it matches the
  // real table.
  defs->RemoveField(u"MESCOMMENT");
  db->CreateTableInDB(*defs, db->SDO_GetPrefixTabName(u"MES_LDMVAL01"));
  MEASUREMENTS_CheckDataTypeStructures(*db, ldm);
  TSClass_TableStructure* s = db->DatabaseStructures()->TableStructureByDescriptor(u"LDMVAL01");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->FieldDefs()->HasField(u"MESCOMMENT"));
  EXPECT_TRUE(db->DatabaseStructures()->StructureChecked(u"LDMTXT01"));
  // The check does more than compare: the text and date tables that were not there have been
  // created.
  EXPECT_TRUE(Exists(u"MES_LDMDAT01"));
}

TEST_P(MeasurementTables, UnfitCachedValueTablesAreRemoved) {
  ASSERT_TRUE(Add(u"ABC"));
  // A cached structure for a data type the project does not have. Its type must be that of the
  // value tables, because the removal leaves structures of other kinds, such as MESREG, in the
  // cache.
  auto* stray = static_cast<TSClass_TableStructure*>(
      db->DatabaseStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  stray->Description()->SetTab_Desc(u"XYZTAB01");
  stray->Description()->SetTab_Type(kMeasurementValueTableKind);
  // Turns ABC into a long-model data type in memory only. Its cached TAB structures then belong to
  // the wrong model and have to go, although the data type itself is known.
  Project(u"ABC")->TABLE_SetLDM();
  MEASUREMENTS_RemoveInvalidDataTypeStructures(*db);
  for (const char16_t* d : {u"XYZTAB01", u"ABCTAB01", u"ABCTAB02"})
    EXPECT_EQ(db->DatabaseStructures()->TableStructureByDescriptor(d), nullptr) << ToUtf8(d);
  EXPECT_NE(db->DatabaseStructures()->TableStructureByDescriptor(u"MESREG"), nullptr);
}

// A data type the project holds already cannot be added again; the failed
// addition takes back only its own copy.
TEST_P(MeasurementTables, AddingADataTypeTwiceKeepsTheFirst) {
  ASSERT_TRUE(Add(u"ABC"));
  const DT* first = Project(u"ABC");
  EXPECT_ANY_THROW(Add(u"ABC"));
  // The same object as before, not an equal one: taking back the second addition must not remove
  // or replace the first by its name. The link to PRB has to survive for the same reason.
  EXPECT_EQ(Project(u"ABC"), first);
  EXPECT_EQ(MEASUREMENTS_DatabaseINV(*db)->GetDataTypes()->Count(), 1);
  EXPECT_TRUE(MEASUREMENTS_DatabaseINV(*db)->GetInvTypes()->HasDataType(u"ABC"));
  EXPECT_EQ(Values(u"SYS_MESSTRS", u"TAB_DESC"), (std::vector<String>{u"ABC50001", u"ABC50002", u"ABC50003"}));
  Reload();
  EXPECT_NE(Project(u"ABC"), nullptr);
}

// The system description's options and translations reach the project's
// data types when they are added and whenever the description loads.
// The database item of the registry hands out copies of its connection's
// measurement description: as the path step "MeasurementDescription" and as
// child 4 of the item a path ends at.
TEST_P(MeasurementTables, DatabaseItemHandsOutCopiesOfItsDescription) {
  ASSERT_TRUE(Add(u"ABC"));
  auto item = TS_Stavix::CreateRoot<TSClass_Database>();
  // The item takes over the connection, so db is empty from here on and the helpers of the fixture
  // that go through it cannot be used in this test.
  item->SDODatabase = std::move(db);
  // Hands the connection back when the test ends, also when an ASSERT leaves early. It is declared
  // after item and so destroyed before it, while the item still holds the connection.
  struct GiveBack {
    StavixPtr<TSClass_Database>& item;
    std::unique_ptr<TPJO_Database>& db;
    ~GiveBack() { db = std::move(item->SDODatabase); }
  } giveBack{item, db};
  auto step = TS_Stavix::CreateRoot<TSClass_StavixObjectPathItem>();
  auto* found = dynamic_cast<TSClass_MeasurementDescription*>(item->ObjectPathFindItem(kClassIdMeasurementDescription, *step));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(step->PathItemState(), cpts_Successful);
  // A different object than the description of the connection: the caller gets a copy, and
  // changing it does not reach the project.
  EXPECT_NE(found, MEASUREMENTS_DatabaseINV(*item->SDODatabase));
  EXPECT_NE(found->FindDataType(u"ABC"), nullptr);
  auto last = TS_Stavix::CreateRoot<TSClass_StavixObjectPathItem>();
  auto* copy = dynamic_cast<TSClass_Database*>(item->ObjectPathLastItem(*last));
  ASSERT_NE(copy, nullptr);
  auto* child = copy->GetChild<TSClass_MeasurementDescription>(4);
  ASSERT_NE(child, nullptr);
  EXPECT_NE(child->FindDataType(u"ABC"), nullptr);
}

TEST_P(MeasurementTables, SystemDataTypeParametersAfterAddingAndLoading) {
  LoadSystemMeasurementDescription(mestest::EmptySystemLibraryFolder());
  // The option is set only in the system description. The source lacks it, so finding it in the
  // project shows that the system description was consulted.
  DT* system = AddDataType(*GetSystemMeasurementDescription()->GetDataTypes(), u"ABC", 1u << DT::kShowIonBalance);
  AddGroup(*system, u"G01", {{u"PH", u"N"}});
  ASSERT_FALSE(Source(u"ABC").Option_ShowIonBalance());
  ASSERT_TRUE(Add(u"ABC"));
  EXPECT_TRUE(Project(u"ABC")->Option_ShowIonBalance());
  Reload();  // the stored option word lacks the bit: the load adds it again
  EXPECT_TRUE(Project(u"ABC")->Option_ShowIonBalance());
  // The system description is global to the process and would otherwise still be there for the
  // tests that follow.
  FreeSystemMeasurementDescription();
}

// A change of the system library's description reaches the project's own
// description in place, without a reload of the system tables.
TEST_P(MeasurementTables, AChangedSystemDescriptionIsTakenAgain) {
  LoadSystemMeasurementDescription(mestest::EmptySystemLibraryFolder());
  // Frees the global description at the end of the test, also when one of the ASSERT lines below
  // leaves early.
  struct Free {
    ~Free() { FreeSystemMeasurementDescription(); }
  } free;
  DT* system = AddDataType(*GetSystemMeasurementDescription()->GetDataTypes(), u"ABC", 0);
  AddGroup(*system, u"G01", {{u"PH", u"N"}});
  ASSERT_TRUE(Add(u"ABC"));
  ASSERT_FALSE(Project(u"ABC")->Option_ShowIonBalance());
  // All changes come after the addition, when the project already has its own copy of the data
  // type without them. One of each kind is made: an option, the name of the data type and the name
  // of a parameter.
  system->SetOption(DT::kShowIonBalance, true);
  system->DisplayName_LocalizeStrings()->SetString(TResourceLanguage::sstr_english, u"Acidity");
  system->MESPARAM_DATTYPE_FindFieldDef(u"PH")->Field_LongLocalizeStrings()->SetString(
      TResourceLanguage::sstr_english, u"pH value");
  const TS_Stavix* before = db->DatabaseINV.get();
  StartSQLTrace();
  MEASUREMENTS_SystemMeasurementDescriptionChanged(*db);
  EXPECT_EQ(TracedStatements(), std::vector<std::string>());  // no database access
  StopSQLTrace();
  // The same object as before: the changes were put into the existing description, so pointers
  // into it stay usable.
  EXPECT_EQ(db->DatabaseINV.get(), before);
  EXPECT_TRUE(Project(u"ABC")->Option_ShowIonBalance());
  EXPECT_EQ(Project(u"ABC")->DisplayName_LocalizeStrings()->GetString(TResourceLanguage::sstr_english), u"Acidity");
  EXPECT_EQ(Project(u"ABC")->MESPARAM_DATTYPE_FindFieldDef(u"PH")->Field_LongLocalizeStrings()->GetString(
                TResourceLanguage::sstr_english),
            u"pH value");
  // a database without a description is left without one
  db->DatabaseINV.reset();
  MEASUREMENTS_SystemMeasurementDescriptionChanged(*db);
  EXPECT_EQ(db->DatabaseINV.get(), nullptr);
}

// Data-type rights go to a copy of the description for the connection's user.
TEST_P(MeasurementTables, DataTypeRightsGoToTheUsersCopy) {
  ASSERT_TRUE(Add(u"ABC"));
  // Builds the rights as rows of a type and a value, stored in the properties 3 and 5 of each
  // right.
  auto rights = [](std::initializer_list<std::pair<int32_t, const char16_t*>> rows) {
    auto r = TS_Stavix::CreateRoot<TSClass_UserRights>();
    for (const auto& [typ, val] : rows) {
      TS_Stavix* right = r->AddClassToCollection(TSClass_UserRight::StaticClassInfo());
      right->SetPVInt32(3, typ);
      right->SetPVString(5, val);
    }
    return r;
  };
  const auto& apply = PJO_RightsServices().SetDataTypeOptions;
  ASSERT_TRUE(apply);
  const TS_Stavix* before = db->DatabaseINV.get();
  // A right of type 5 does not concern data types. The description must then stay the same object,
  // with no copy made.
  apply(*db, *rights({{5, u"1"}}));  // no data-type right: nothing to apply
  EXPECT_EQ(db->DatabaseINV.get(), before);
  EXPECT_FALSE(Project(u"ABC")->Option_Hidden());
  // Type 2 holds a descriptor and an option word. 768 is 512 + 256, two bits, which come out as
  // hidden and read-only. XYZ is not in the project and must be passed over without an error.
  apply(*db, *rights({{2, u"ABC=768"}, {2, u"XYZ=256"}}));
  TSClass_MeasurementDescription* own = MEASUREMENTS_DatabaseINV(*db);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(static_cast<const TS_Stavix*>(own), before);
  EXPECT_TRUE(Project(u"ABC")->Option_Hidden());
  EXPECT_TRUE(Project(u"ABC")->Option_ReadOnly());
  EXPECT_EQ(own->DescriptionType, TMESDescriptionType::mesdest_DBDefault);
  // The copy has to be a full replacement: it points back to the connection and keeps its
  // description type, as the code that uses it expects of the loaded one.
  EXPECT_EQ(own->ParentDatabase, db.get());
  EXPECT_TRUE(db->HasDatTypes());
}

INSTANTIATE_TEST_SUITE_P(Backends, MeasurementTables, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });
// MariaDB takes part only here, since its table statements commit the running transaction; the
// taking back must work without the help of a rollback.
INSTANTIATE_TEST_SUITE_P(Backends, MeasurementTablesRollback, ::testing::Values("SQLite", "PostgreSQL", "MariaDB"),
                         [](const auto& info) { return info.param; });

// ================================================================ trees from relation rows

class ComplexStructure : public ::testing::Test {
 public:
  // Public, as the functions of the cases call Row on the fixture from outside it. The test also
  // calls SetUp itself, to give each case an untouched description with three root data types.
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddMeasurementDescriptionClasses();
    description = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    for (const char16_t* d : {u"X", u"Y", u"Z"}) AddDataType(*description->GetDataTypes(), d, 0);
  }
  // Writes a relation row by field position. The kinds used are 1 for a root, 2 for a group and 3
  // for a sub data type. Row(2, 1, 2, "G", "X") is thus row 2, a group G below row 1 in the tree
  // of X.
  void Row(int32_t id, int32_t parent, int32_t kind, const String& name, const String& root) {
    TSDO_DF_DataRecord* r = rows.Add();
    r->SetIntValue(0, id);
    r->SetIntValue(1, parent);
    r->SetIntValue(2, 1);
    r->SetIntValue(3, kind);
    r->SetStringValue(4, name);
    r->SetStringValue(5, root);
    r->SetStringValue(6, u"{G" + IntToStr(id) + u"}");
  }
  std::vector<String> Roots() const {
    std::vector<String> out;
    for (int i = 0; i < description->GetDataTypes()->Count(); ++i)
      out.push_back(description->GetDataTypes()->DataType(i)->Descriptor());
    return out;
  }
  // Lists the data types of a tree with the root first. Groups do not appear in it, and an unknown
  // root gives an empty list.
  std::vector<String> Tree(const char16_t* root) const {
    std::vector<String> out;
    if (DT* dt = description->DATATYPE_ROOT_FindDataType(root)) dt->INFO_COMPLEX_GetDescriptors(out);
    return out;
  }
  StavixPtr<TSClass_MeasurementDescription> description;
  TSDO_DF_DataRecords rows;
};

TEST_F(ComplexStructure, RowsMoveSubDataTypesIntoTheirGroups) {
  struct Case {
    const char* name;
    std::function<void(ComplexStructure&)> rows;
    std::vector<String> roots;
    std::vector<String> treeOfX;
  };
  const Case cases[] = {
      {"group with a sub data type; a later root row of it is skipped",
       [](ComplexStructure& t) {
         // Row 3 moves Y out of the root list into the group, so the roots are X and Z. When row 4
         // then asks for Y as a root, it is no longer found there and is skipped.
         t.Row(1, 0, 1, u"X", u"X");
         t.Row(2, 1, 2, u"G", u"X");
         t.Row(3, 2, 3, u"Y", u"X");
         t.Row(4, 0, 1, u"Y", u"Y");
       },
       {u"X", u"Z"},
       {u"X", u"Y"}},
      {"DAT_TYPE differing in case belongs to the tree",
       [](ComplexStructure& t) {
         // Rows 2 and 3 name the tree as x, the root row as X, and they still belong together. Z
         // moves into the group.
         t.Row(1, 0, 1, u"X", u"X");
         t.Row(2, 1, 2, u"G", u"x");
         t.Row(3, 2, 3, u"Z", u"x");
       },
       {u"X", u"Y"},
       {u"X", u"Z"}},
      {"RELAT_NAME differing in case finds nothing",
       [](ComplexStructure& t) {
         // The name in row 3 must match the descriptor exactly: y does not find Y, which therefore
         // stays a root.
         t.Row(1, 0, 1, u"X", u"X");
         t.Row(2, 1, 2, u"G", u"X");
         t.Row(3, 2, 3, u"y", u"X");
       },
       {u"X", u"Y", u"Z"},
       {u"X"}},
      {"a row that is its own parent is used once",
       [](ComplexStructure& t) {
         // Rows 2 and 4 hang on themselves and are not reachable from row 1, so Y stays a root and
         // building does not run in circles. Row 3 does hang below X, but an empty group adds no
         // data type to the list.
         t.Row(1, 0, 1, u"X", u"X");
         t.Row(2, 2, 2, u"G", u"X");
         t.Row(3, 1, 2, u"H", u"X");
         t.Row(4, 4, 3, u"Y", u"X");
       },
       {u"X", u"Y", u"Z"},
       {u"X"}},
      {"unknown root",
       [](ComplexStructure& t) { t.Row(1, 0, 1, u"Q", u"Q"); },
       {u"X", u"Y", u"Z"},
       {u"X"}},
      {"a sub data type naming its own tree's root is refused; the rest of the tree stays",
       [](ComplexStructure& t) {
         // Row 3 would put X below itself and is refused with a logged message. Row 4 in the same
         // group is still carried out, so Y moves.
         t.Row(1, 0, 1, u"X", u"X");
         t.Row(2, 1, 2, u"G", u"X");
         t.Row(3, 2, 3, u"X", u"X");
         t.Row(4, 2, 3, u"Y", u"X");
       },
       {u"X", u"Z"},
       {u"X", u"Y"}},
  };
  std::vector<String> refused;
  // The hook catches the logged messages of all cases together. It refers to a local list and must
  // be taken out before the test ends.
  MessageDialogHooks().Log = [&](const TStavixMessageDialog& d, int) { refused.push_back(d.Text); };
  for (const Case& c : cases) {
    // Building moves data types within the description, so every case needs a new one. SetUp does
    // not touch the rows, which are cleared separately.
    SetUp();
    rows.Clear();
    c.rows(*this);
    DESCRIPTION_COMPLEX_BuildStructure(*description, rows);
    EXPECT_EQ(Roots(), c.roots) << c.name;
    EXPECT_EQ(Tree(u"X"), c.treeOfX) << c.name;
  }
  MessageDialogHooks().Log = nullptr;
  // One message over all cases: the skipped, unmatched and self-parented rows pass silently, and
  // just the data type below its own tree is reported.
  ASSERT_EQ(refused.size(), 1u);
  std::string text = ToUtf8(refused[0]);
  // The message may be broken into lines, so whitespace is collapsed before the search. The number
  // in it is the id of the refused row, here 3.
  text = std::regex_replace(text, std::regex("\\s+"), " ");
  EXPECT_NE(text.find("relation 3 of the table SYS_DATRELAT makes the data type X a sub data type of its own tree"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace stavix
