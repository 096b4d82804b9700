// Reading and writing measurement records on SQLite and PostgreSQL: the
// register condition, chunked reads, all-samples and prefix loads, time
// ranges, the order of the ids, the value tables of the short and long
// model, single-record writes, bulk inserts in batches and concurrent
// sample ids. One small fixture: a project with the short-model data type
// SDM (PH, COLOUR, TAKEN), the long-model data type LDM (TEMP, NOTE, SEEN)
// and the short-model data type GID that keeps global ids, all of
// inventory type PRB.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "ProjectTestSupport.h"
#include "MesTestDatabase.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_Collections.h"
#include "database/SDO_CORE_Trace.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using MDT = TSClass_MeasurementDataType;

// One row of the fixture table. RecTestSource turns each row into a data type of the description,
// and SetUp turns the same row into database tables, so a row added here reaches every test of the
// suite without further setup.
struct RecTestDataType {
  const char16_t* descriptor;
  // A bit mask: each option of MDT is a bit number, so a row sets it with 1u shifted by that
  // number. Zero leaves the data type in the short model without global ids.
  uint32_t options;
  // The letter decides which values the tests put in: N takes numbers, C text and D dates. In the
  // long model it also decides which of the three value tables a value goes to.
  std::vector<std::pair<const char16_t*, const char16_t*>> parameters;  // name, type letter
};

// The list is a function-local static, built on the first call and kept until the program ends, so
// callers may hold references into it.
const std::vector<RecTestDataType>& RecTestDataTypes() {
  static const std::vector<RecTestDataType> types = {
      {u"SDM", 0, {{u"PH", u"N"}, {u"COLOUR", u"C"}, {u"TAKEN", u"D"}}},
      {u"LDM", 1u << MDT::kLDM, {{u"TEMP", u"N"}, {u"NOTE", u"C"}, {u"SEEN", u"D"}}},
      {u"GID", 1u << MDT::kStavixGUID, {{u"DEPTH", u"N"}}}};
  return types;
}

// Builds the description in memory only. SetUp hands its data types to the database one by one,
// and the sort tests later change the same object and save it to a folder as the library.
StavixPtr<TSClass_MeasurementDescription> RecTestSource() {
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  d->DescriptionType = TMESDescriptionType::mesdest_System;
  TSClass_MeasurementInvType* prb = d->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  prb->SetDisplayNameCLDefault(u"Sample");
  for (const RecTestDataType& t : RecTestDataTypes()) {
    MDT* dt = d->GetDataTypes()->AddDataType();
    dt->SetDescriptor(t.descriptor);
    dt->SetDisplayNameCLDefault(String(u"Type ") + t.descriptor);
    dt->SetOptions(t.options);
    TSClass_MeasurementParameterGroup* g = dt->MeasurementParameterGroups()->AddGroup();
    g->SetDescriptor(u"G01");
    g->SetDisplayNameCLDefault(u"Values");
    // The type letter is wrapped in String because comparing two char16_t pointers with == would
    // compare addresses, not text. Every parameter is put into G01, the one group made just above.
    for (const auto& [name, type] : t.parameters)
      g->ParamDefs()->AddField(name, type, 20, String(type) == u"N" ? 2 : 0, name)->SetField_Grp(u"G01");
    prb->DataTypes()->AddString(t.descriptor);
  }
  return d;
}

// The statements of the SQL trace, whitespace collapsed.
std::vector<std::string> RecTestStatements() {
  // The lines are copied, so a caller may stop the trace as soon as it has the result. A null line
  // list gives an empty result, which a test expecting statements then reports as a mismatch.
  std::vector<std::string> out;
  const std::vector<String>* lines = SQLTraceLines();
  if (!lines) return out;
  static const std::regex verb("^(SELECT|INSERT|UPDATE|DELETE|LOCK) ");
  for (const String& l : *lines) {
    // Whitespace is collapsed before the verb is looked for, since the verb pattern wants exactly
    // one space after the word. It is anchored at the start, so a trace line opening with anything
    // else is dropped.
    std::string s = std::regex_replace(ToUtf8(l), std::regex("\\s+"), " ");
    if (std::regex_search(s, verb)) out.push_back(s);
  }
  return out;
}

// The statements that name the table, in their short form "VERB TABLE".
std::vector<std::string> RecTestOn(const std::vector<std::string>& statements, const std::string& table) {
  // The table name is matched as a part of the full name, so "MES_LDM" gathers all value tables of
  // LDM while "SDMTAB01" picks one. As an example, "SELECT * FROM STAVIX_MES_SDMTAB01 WHERE ..."
  // comes out as "SELECT STAVIX_MES_SDMTAB01".
  std::vector<std::string> out;
  // The lazy .*? stops at the first FROM, so a SELECT counts for the first table it names. Only
  // the first word of the matched form is kept: "INSERT INTO" becomes "INSERT" and "LOCK TABLE"
  // becomes "LOCK", while "UPDATE" has no space and stays whole.
  static const std::regex form("^(SELECT .*? FROM|INSERT INTO|DELETE FROM|UPDATE|LOCK TABLE) (\\S+)");
  for (const std::string& s : statements) {
    std::smatch m;
    if (std::regex_search(s, m, form) && m[2].str().find(table) != std::string::npos)
      out.push_back(m[1].str().substr(0, m[1].str().find(' ')) + " " + m[2].str());
  }
  return out;
}

// Used with "INVID = " to count how many ids one statement asks for, as each id has its own
// comparison. A prefix condition is written with LIKE and would not be counted.
int RecTestOccurrences(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// Location 6 and serial 2 give "PRJ0010006PRB002". The zero padding makes text order agree with
// number order, and the first ten characters are shared by all serials of a location, which the
// prefix test uses. The widths are minimums: a location above 9999 or a serial above 999 gives a
// longer id.
std::string RecTestInvID(int location, int serial) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "PRJ001%04dPRB%03d", location, serial);
  return buf;
}

// The parameter is the backend name. Each test gets its own database with the three data types
// registered and no samples, which is why tests can expect exact sample ids and row counts.
class MeasurementRecords : public ::testing::TestWithParam<std::string> {
 protected:
  // The description classes and database services are registered before a database is opened or a
  // description built. The data types come last, because adding them needs both the open database
  // and the source description.
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddMeasurementDescriptionClasses();
    RegisterDatabaseMeasurementServices();
    db = Open();
    // GTEST_SKIP leaves SetUp at once, so source stays null and the test body is not run. TearDown
    // still runs after a skip and therefore has to cope with a null db.
    if (!db) GTEST_SKIP() << skip_;
    source = RecTestSource();
    for (const RecTestDataType& t : RecTestDataTypes())
      ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*db, *source->FindDataType(t.descriptor), 0, nullptr, {u"PRB"}));
  }
  // The trace is stopped here too, because a failing ASSERT can leave a test between start and
  // stop, and the trace would then run on into the next test. The connection is closed before its
  // file is removed, since some platforms refuse to delete an open file.
  void TearDown() override {
    StopSQLTrace();
    db.reset();
    if (!file_.empty()) fs::remove(file_);
  }

  std::unique_ptr<TPJO_Database> Open() {
    return test::OpenMeasurementTestDatabase(GetParam(), "mes_records", file_, skip_);
  }
  // A second connection to the same database, ready for measurement work.
  std::unique_ptr<TPJO_Database> Reconnect() {
    // The system tables and measurement data are loaded for this connection as well, because a
    // description is looked up per database object. Without that, MEASUREMENTS_DatabaseINV on the
    // new connection would have no data types to offer.
    auto other = std::make_unique<TPJO_Database>(db->StavixDBType(), db->DatabaseName());
    other->SDO_OpenConnection(db->DatabaseConnectionString(), String(), true);
    other->TABLES_CheckSystemTables(false);
    MEASUREMENTS_LoadSystemData(*other);
    return other;
  }

  // Reads the data type from the database's own description, not from source, so changes a test
  // makes to source do not show up here. The result is dereferenced directly: d must be one of the
  // registered descriptors.
  const MDT& Type(const char16_t* d) const { return *MEASUREMENTS_DatabaseINV(*db)->FindDataType(d); }
  // The complete field list starts with fixed columns which the tests address by number: 0
  // inventory id, 1 inventory type, 2 sample id, 3 name, 4 date, 6 parent sample id, 7 global id.
  // Parameter columns are looked up with Field instead.
  StavixPtr<TSClass_Table> NewTable(const char16_t* d) const {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    Type(d).FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
    return t;
  }
  // The index fits tables with the complete field list of the same data type, as NewTable builds
  // and Load fills them. An index taken from one data type must not be used on a table of another.
  int Field(const char16_t* d, const char16_t* name) const { return Type(d).FIELDDEFS_DATTYPE_FindFieldIndex(name); }

  // Inserts one sample: INVID, date, then parameter values by name.
  int32_t Insert(const char16_t* d, const std::string& invID, const String& date,
                 std::initializer_list<std::pair<const char16_t*, const char16_t*>> values = {},
                 const String& name = String()) {
    // Column 2 is left empty and the options are 0, so the insert assigns the next sample id and
    // writes it back into the record. That is the number returned here.
    auto t = NewTable(d);
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, FromUtf8(invID));
    r->SetValue(1, u"PRB");
    r->SetValue(3, name);
    r->SetValue(4, date);
    for (const auto& [field, value] : values) r->SetValue(Field(d, field), value);
    MEASUREMENTS_RecordAction(*db, Type(d), *r, 0, TExeCmdAction::tecmd_insert);
    return r->GetValueInt(2);
  }
  StavixPtr<TSClass_Table> Load(const char16_t* d, const std::vector<std::string>& ids, TMESLoadOptionWord options = 0,
                                const TMESLoadInformation* info = nullptr) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    std::vector<String> list;
    for (const std::string& id : ids) list.push_back(FromUtf8(id));
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one. After a failed load the caller still gets the table, whatever it
    // holds.
    EXPECT_TRUE(MEASUREMENTS_LoadDataType(*db, list, Type(d), nullptr, info, 0, options, *t));
    return t;
  }
  // Gives the column as text in record order, so one comparison checks the values and their order
  // together. Empty fields come out as empty strings.
  std::vector<std::string> Column(const TSClass_Table& t, int field) const {
    std::vector<std::string> out;
    for (int i = 0; i < t.RecordCount(); ++i) out.push_back(ToUtf8(t.GetRecord(i)->GetValue(field)));
    return out;
  }
  // Takes the name without its prefix: "MES_SDMTAB02" is the table the trace shows as
  // STAVIX_MES_SDMTAB02. The count is not distinct, so a sample with several rows in a value table
  // counts once for each row.
  int Rows(const String& logical) {
    return db->GetRecordCount(db->SDO_GetPrefixTabName(logical), u"SMPID", TSDO_SQLCondition(), TSDO_Distinct::tsdod_All);
  }

  // Handed to Open to be filled in. It stays empty when the backend keeps no file, and TearDown
  // then has nothing to remove.
  std::string file_;
  std::string skip_;
  std::unique_ptr<TPJO_Database> db;
  // Kept after SetUp because the sort tests set a sort field on it and save it as the library
  // description. The database's own description is not touched by that.
  StavixPtr<TSClass_MeasurementDescription> source;
};

// ================================================================ register condition

TEST(MeasurementRecordsClause, ConditionsBindEveryIdAndTakeIdsLiterally) {
  struct Case {
    std::vector<String> ids;
    TMESLoadOptionWord options;
    std::string text;
    std::vector<std::string> values;
  };
  // Parameters are numbered upwards from P16000: the data type comes first, then the ids in the
  // order given, so {B, A} is bound as B, A. No ids and no option give an empty condition without
  // even the data type, while mlopt_AllSamples keeps the data type and ignores the ids. In a
  // prefix "_", "%" and "!" each get a "!" in front and one open "%" is added at the end, so
  // "P_1%!" becomes "P!_1!%!!%".
  const std::vector<Case> cases = {
      {{}, 0, "", {}},
      {{u"A"}, 0, "(DAT_TYPE = :P16000) AND (INVID = :P16001)", {"SDM", "A"}},
      {{u"B", u"A"}, 0, "(DAT_TYPE = :P16000) AND ((INVID = :P16001 OR INVID = :P16002))", {"SDM", "B", "A"}},
      // an id holding "_" is one id compared exactly
      {{u"PRJ_010000PRB001"}, 0, "(DAT_TYPE = :P16000) AND (INVID = :P16001)", {"SDM", "PRJ_010000PRB001"}},
      {{u"5", u"7"}, TMESLoad::mlopt_LoadSMPIds, "(DAT_TYPE = :P16000) AND ((SMPID = :P16001 OR SMPID = :P16002))",
       {"SDM", "5", "7"}},
      {{}, TMESLoad::mlopt_AllSamples, "(DAT_TYPE = :P16000)", {"SDM"}},
      {{u"IGNORED"}, TMESLoad::mlopt_AllSamples, "(DAT_TYPE = :P16000)", {"SDM"}},
      // a prefix keeps its own wildcards as characters
      {{u"P_1%!"}, TMESLoad::mlopt_INVIDPrefix, "(DAT_TYPE = :P16000) AND (INVID LIKE :P16001 ESCAPE '!')",
       {"SDM", "P!_1!%!!%"}},
  };
  for (const Case& c : cases) {
    const TSDO_SQLCondition condition = MEASUREMENTS_MESREGClause(c.ids, u"SDM", c.options);
    EXPECT_EQ(ToUtf8(condition.Render()), c.text) << c.text;
    // The text shows only placeholders, so the bound values are read back separately. Parameter k
    // sits at the base plus k, which ties each value to its place in the text.
    TSDO_DF_DataRecord params;
    condition.AssignParams(params);
    std::vector<std::string> values;
    for (int k = 0; k < condition.ParamCount(); ++k) values.push_back(ToUtf8(params.GetStringValue(kSDOConditionParamBase + k)));
    EXPECT_EQ(values, c.values) << c.text;
  }
  // A prefix load takes a single prefix, so two ids are refused and none is silently dropped.
  EXPECT_THROW(MEASUREMENTS_MESREGClause({u"A", u"B"}, u"SDM", TMESLoad::mlopt_INVIDPrefix), EStavixError);
  // "%" is no character of an inventory id: a clear error, never a pattern
  EXPECT_THROW(MEASUREMENTS_MESREGClause({u"PRJ%"}, u"SDM", 0), EStavixError);
  // Sample ids are numbers, and text that is not one is refused before any condition is built from
  // it.
  EXPECT_THROW(MEASUREMENTS_MESREGClause({u"1 OR 1=1"}, u"SDM", TMESLoad::mlopt_LoadSMPIds), EStavixError);
}

// ================================================================ reading

TEST_P(MeasurementRecords, TwoHundredFiftyIdsAreReadInChunksOfOneHundred) {
  // Only the first and the last of the 250 ids have samples, so the hits fall into the first and
  // the third chunk. The load has to join the chunks and keep the order of the id list.
  std::vector<std::string> ids;
  for (int i = 1; i <= 250; ++i) ids.push_back(RecTestInvID(i, 1));
  Insert(u"SDM", ids[0], u"01.01.2020", {{u"PH", u"7.1"}});
  Insert(u"SDM", ids[249], u"01.01.2020", {{u"PH", u"6.5"}});
  StartSQLTrace();
  auto t = Load(u"SDM", ids);
  const auto statements = RecTestStatements();
  StopSQLTrace();
  // Each entry is the number of ids in one statement, so the vector shows both the number of reads
  // and their sizes: 250 ids split into 100, 100 and 50. With an explicit list the value table is
  // asked for the same ids as the register, also for those without samples.
  std::vector<int> registerIDs, valueIDs;
  for (const std::string& s : statements) {
    if (s.find("FROM STAVIX_MES_MESREG") != std::string::npos) registerIDs.push_back(RecTestOccurrences(s, "INVID = "));
    if (s.find("FROM STAVIX_MES_SDMTAB01") != std::string::npos) valueIDs.push_back(RecTestOccurrences(s, "INVID = "));
  }
  EXPECT_EQ(registerIDs, (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(valueIDs, (std::vector<int>{100, 100, 50}));
  EXPECT_TRUE(RecTestOn(statements, "SDMTAB02").empty()) << "no attributes asked for";
  ASSERT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(Column(*t, 0), (std::vector<std::string>{ids[0], ids[249]}));
  EXPECT_EQ(Column(*t, Field(u"SDM", u"PH")), (std::vector<std::string>{"7.1", "6.5"}));
}

// The ids are chosen so that an unescaped "_" would show. As a wildcard, "PRJ_01" would match all
// three SDM ids, because X and 0 can stand in its place; taken literally it finds only the first.
// The LDM sample shares an inventory id with the third and must not appear in any SDM result.
TEST_P(MeasurementRecords, AllSamplesAndPrefixLoadsAreExplicitAndTakeCharactersLiterally) {
  Insert(u"SDM", "PRJ_010001PRB001", u"01.01.2020", {{u"PH", u"1"}});
  Insert(u"SDM", "PRJX010001PRB001", u"01.01.2020", {{u"PH", u"2"}});
  Insert(u"SDM", "PRJ0010002PRB001", u"01.01.2020", {{u"PH", u"3"}});
  Insert(u"LDM", "PRJ0010002PRB001", u"01.01.2020", {{u"TEMP", u"9"}});
  struct Case {
    std::vector<std::string> ids;
    TMESLoadOptionWord options;
    std::vector<std::string> values;
  };
  const std::vector<Case> cases = {
      {{}, TMESLoad::mlopt_AllSamples, {"1", "2", "3"}},
      {{"PRJ_01"}, TMESLoad::mlopt_INVIDPrefix, {"1"}},
      {{"PRJ_010001PRB001"}, 0, {"1"}},
      {{"PRJ%"}, TMESLoad::mlopt_INVIDPrefix, {}},
  };
  for (const Case& c : cases) {
    auto t = Load(u"SDM", c.ids, c.options);
    std::vector<std::string> values = Column(*t, Field(u"SDM", u"PH"));
    // Sorted so that the check depends on which samples were found and not on the order they came
    // in.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, c.values) << (c.ids.empty() ? "all" : c.ids[0]);
  }
  // the value reads of an all-samples load ask for the inventory ids it found
  StartSQLTrace();
  Load(u"SDM", {}, TMESLoad::mlopt_AllSamples);
  const auto statements = RecTestStatements();
  StopSQLTrace();
  for (const std::string& s : statements)
    if (s.find("SDMTAB01") != std::string::npos) {
      // Three SDM samples lie under three different inventory ids, so a value read names exactly
      // three.
      EXPECT_EQ(RecTestOccurrences(s, "INVID = "), 3) << s;
    }
}

// The list asks for b before a, against both the text order and the order of insertion, and the
// dates of each id were inserted out of order. Only a load that follows the list and then sorts
// each group by date gives this result. The sample under C is not asked for and must be missing.
TEST_P(MeasurementRecords, RecordsFollowTheOrderOfTheIdsEachGroupInDateOrder) {
  const std::string a = "A000000000PRB001", b = "B000000000PRB001";
  Insert(u"SDM", a, u"02.01.2020", {{u"COLOUR", u"a2"}});
  Insert(u"SDM", b, u"03.01.2020", {{u"COLOUR", u"b3"}});
  Insert(u"SDM", a, u"01.01.2020", {{u"COLOUR", u"a1"}});
  Insert(u"SDM", b, u"01.01.2020", {{u"COLOUR", u"b1"}});
  Insert(u"SDM", "C000000000PRB001", u"01.01.2020", {{u"COLOUR", u"c1"}});
  auto t = Load(u"SDM", {b, a});
  EXPECT_EQ(Column(*t, Field(u"SDM", u"COLOUR")), (std::vector<std::string>{"b1", "b3", "a1", "a2"}));
  EXPECT_EQ(Column(*t, 0), (std::vector<std::string>{b, b, a, a}));
  EXPECT_EQ(Column(*t, 4), (std::vector<std::string>{"01.01.2020", "03.01.2020", "01.01.2020", "02.01.2020"}));
  // the sample ids point at the records that carry their values
  for (int i = 0; i < t->RecordCount(); ++i) {
    EXPECT_FALSE(t->GetRecord(i)->GetValueEmpty(2));
  }
  // an id listed twice loads its samples once
  EXPECT_EQ(Load(u"SDM", {a, a})->RecordCount(), 2);
}

TEST_P(MeasurementRecords, TheLibrarySortSettingOrdersEachLoadStably) {
  const std::string id = RecTestInvID(2, 1);
  const std::vector<std::pair<const char16_t*, const char16_t*>> samples = {
      {u"01.01.2020", u"9"}, {u"02.01.2020", u"10"}, {u"03.01.2020", u"10"}, {u"04.01.2020", u"8.5"}};
  // COLOUR repeats the date of its sample. Comparing it with the date column after sorting shows
  // whether the values moved together with their records.
  for (const auto& [date, ph] : samples) Insert(u"SDM", id, date, {{u"PH", ph}, {u"COLOUR", date}});
  struct Case {
    const char16_t* sortField;
    bool down;
    std::vector<std::string> dates;
  };
  // The PH values are 9, 10, 10 and 8.5 in date order. Sorted as numbers downwards they give 10,
  // 10, 9, 8.5; as text "9" would come first. The two tens keep their date order in both
  // directions, so descending is not ascending reversed. The field is the name in square brackets,
  // and text in front of it is ignored.
  const std::vector<Case> cases = {
      {u"", false, {"01.01.2020", "02.01.2020", "03.01.2020", "04.01.2020"}},
      // descending without a sort field: the register is read latest first
      {u"", true, {"04.01.2020", "03.01.2020", "02.01.2020", "01.01.2020"}},
      // by the numbers of PH, equal values in register order
      {u"[PH]", true, {"02.01.2020", "03.01.2020", "01.01.2020", "04.01.2020"}},
      {u"pH value [PH]", false, {"04.01.2020", "01.01.2020", "02.01.2020", "03.01.2020"}},
  };
  // The backend name is part of the folder, so runs for the two backends do not share one.
  const std::string folder = prjtest::TestFileBase("mes_library") + "_" + GetParam() + "/";
  fs::create_directories(folder);
  for (const Case& c : cases) {
    MDT* library = source->FindDataType(u"SDM");
    library->SetSortField(c.sortField);
    library->SetSortFieldDown(c.down);
    // The sort setting reaches the load through the system description, not through the database.
    // It therefore has to be saved and loaded anew for each case, before the samples are read, and
    // is freed again so that later loads run without it.
    source->DESCRIPTION_SaveToFolder(FromUtf8(folder));
    LoadSystemMeasurementDescription(FromUtf8(folder));
    auto t = Load(u"SDM", {id});
    FreeSystemMeasurementDescription();
    EXPECT_EQ(Column(*t, 4), c.dates) << ToUtf8(c.sortField) << " " << c.down;
    EXPECT_EQ(Column(*t, Field(u"SDM", u"COLOUR")), c.dates) << "values stay with their samples";
  }
  fs::remove_all(folder);
}

// A prefix load puts its inventory ids in register order, as a list of ids
// does, each group in the library's sort order.
TEST_P(MeasurementRecords, APrefixLoadGroupsItsInventoryIdsEachInSortOrder) {
  // PH is 4 and 3 for the first id and 1 and 2 for the second. Sorting the whole result by PH
  // would put the second id in front; grouping by id first gives 3, 4, 1, 2. The second id is
  // inserted first, so insertion order cannot produce the result either.
  const std::string first = RecTestInvID(6, 1), second = RecTestInvID(6, 2);
  Insert(u"SDM", second, u"01.01.2020", {{u"PH", u"1"}});
  Insert(u"SDM", first, u"01.01.2020", {{u"PH", u"4"}});
  Insert(u"SDM", second, u"02.01.2020", {{u"PH", u"2"}});
  Insert(u"SDM", first, u"02.01.2020", {{u"PH", u"3"}});
  const std::string folder = prjtest::TestFileBase("mes_prefix_sort") + "_" + GetParam() + "/";
  fs::create_directories(folder);
  source->FindDataType(u"SDM")->SetSortField(u"[PH]");
  source->DESCRIPTION_SaveToFolder(FromUtf8(folder));
  LoadSystemMeasurementDescription(FromUtf8(folder));
  // The first ten characters are "PRJ0010006", which both ids share.
  auto t = Load(u"SDM", {first.substr(0, 10)}, TMESLoad::mlopt_INVIDPrefix);
  FreeSystemMeasurementDescription();
  fs::remove_all(folder);
  EXPECT_EQ(Column(*t, 0), (std::vector<std::string>{first, first, second, second}));
  EXPECT_EQ(Column(*t, Field(u"SDM", u"PH")), (std::vector<std::string>{"3", "4", "1", "2"}));
}

// The range runs from 2 to 4 January: the sample on the start day is loaded and the one on the end
// day is not. COLOUR is checked as well because the values come from another table than the dates.
TEST_P(MeasurementRecords, ATimeRangeLoadsStartUpToButExcludingEnd) {
  const std::string id = RecTestInvID(1, 1);
  for (const char16_t* date : {u"01.01.2020", u"02.01.2020", u"03.01.2020", u"04.01.2020"})
    Insert(u"SDM", id, date, {{u"COLOUR", date}});
  TMESLoadInformation info;
  info.LoadMode = TDataTypeLoadMode::dtlm_timerange;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2020, 1, 2, info.LoadStart));
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2020, 1, 4, info.LoadEnd));
  auto t = Load(u"SDM", {id}, 0, &info);
  EXPECT_EQ(Column(*t, 4), (std::vector<std::string>{"02.01.2020", "03.01.2020"}));
  EXPECT_EQ(Column(*t, Field(u"SDM", u"COLOUR")), (std::vector<std::string>{"02.01.2020", "03.01.2020"}));
  // LoadStart and LoadEnd are still set, but in the mode for all samples they have no effect and
  // all four samples return.
  info.LoadMode = TDataTypeLoadMode::dtlm_all;
  EXPECT_EQ(Load(u"SDM", {id}, 0, &info)->RecordCount(), 4);
}

// The long model keeps numbers, texts and dates in separate tables. The first sample has a row
// only in the text table, so a load that started from the number table would lose its note. Values
// without a row come back empty.
TEST_P(MeasurementRecords, LongModelValuesOfEveryKindLoadAlsoATextWithoutNumber) {
  const std::string id = RecTestInvID(3, 1);
  Insert(u"LDM", id, u"01.01.2020", {{u"NOTE", u"cloudy"}});
  Insert(u"LDM", id, u"02.01.2020", {{u"TEMP", u"12.5"}, {u"NOTE", u"clear"}, {u"SEEN", u"05.01.2020"}});
  auto t = Load(u"LDM", {id});
  ASSERT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(Column(*t, Field(u"LDM", u"NOTE")), (std::vector<std::string>{"cloudy", "clear"}));
  EXPECT_EQ(Column(*t, Field(u"LDM", u"TEMP")), (std::vector<std::string>{"", "12.5"}));
  EXPECT_EQ(Column(*t, Field(u"LDM", u"SEEN")), (std::vector<std::string>{"", "05.01.2020"}));
}

TEST_P(MeasurementRecords, ValueAttributesAreWrittenAndReadOnlyWhenAskedFor) {
  const std::string id = RecTestInvID(4, 1);
  auto t = NewTable(u"SDM");
  TSClass_Record* r = t->AppendRecord();
  r->SetValue(0, FromUtf8(id));
  r->SetValue(4, u"01.01.2020");
  r->SetValue(Field(u"SDM", u"PH"), u"7");
  // A comment is put on a number and on a date, but only the one on the number is stored, which is
  // why a single attribute row is expected below.
  r->GetValueExtWrite(Field(u"SDM", u"PH"))->SetMesComment(u"field probe");
  r->SetValue(Field(u"SDM", u"COLOUR"), u"grey");
  r->SetValue(Field(u"SDM", u"TAKEN"), u"02.01.2020");
  r->GetValueExtWrite(Field(u"SDM", u"TAKEN"))->SetMesComment(u"never stored: a date");
  StartSQLTrace();
  MEASUREMENTS_RecordAction(*db, Type(u"SDM"), *r, 0, TExeCmdAction::tecmd_insert);
  std::vector<std::string> written;
  // The insert may also read or lock the register to find the next sample id. Only the entries
  // starting with INSERT are kept, in the order they ran: register, values, attributes.
  for (const std::string& w : RecTestOn(RecTestStatements(), "STAVIX_MES_"))
    if (w.rfind("INSERT", 0) == 0) written.push_back(w);
  StopSQLTrace();
  EXPECT_EQ(written, (std::vector<std::string>{"INSERT STAVIX_MES_MESREG", "INSERT STAVIX_MES_SDMTAB01",
                                               "INSERT STAVIX_MES_SDMTAB02"}));
  // one attribute row: keys and comment, no value
  EXPECT_EQ(Rows(u"MES_SDMTAB02"), 1);
  std::vector<String> values;
  db->ReadFieldValues(db->SDO_GetPrefixTabName(u"MES_SDMTAB02"), u"MESVALUE", TSDO_SQLCondition(u"MESVALUE IS NOT NULL"),
                      false, &values);
  EXPECT_TRUE(values.empty());
  auto plain = Load(u"SDM", {id});
  // Without mlopt_LoadExtMesVal no extension object is made at all, so the read accessor answers
  // null. Code reading attributes has to check for that.
  EXPECT_EQ(plain->GetRecord(0)->GetValueExtRead(Field(u"SDM", u"PH")), nullptr);
  auto full = Load(u"SDM", {id}, TMESLoad::mlopt_LoadExtMesVal);
  ASSERT_EQ(full->RecordCount(), 1);
  const TMEMClass_MesValueExtension* ext = full->GetRecord(0)->GetValueExtRead(Field(u"SDM", u"PH"));
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ToUtf8(ext->MesComment()), "field probe");
  EXPECT_EQ(ToUtf8(full->GetRecord(0)->GetValue(Field(u"SDM", u"PH"))), "7");
}

// The samples of the third id and of LDM are older than all others. If the condition missed the id
// list or the data type, the first date would move back to 2019 or 2018 and the count would exceed
// 3.
TEST_P(MeasurementRecords, RegisterInformationCountsDatesAndIntervals) {
  const std::string a = RecTestInvID(11, 1), b = RecTestInvID(11, 2);
  Insert(u"SDM", a, u"01.01.2020");
  Insert(u"SDM", a, u"05.01.2020");
  Insert(u"SDM", b, u"03.01.2020");
  Insert(u"SDM", RecTestInvID(11, 3), u"01.01.2019");
  Insert(u"LDM", a, u"01.01.2018");
  TMESLoadInformation info;
  info.FIDs = {FromUtf8(a), FromUtf8(b)};
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2020, 1, 2, info.IntervalStart));
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2020, 1, 5, info.IntervalEnd));
  MEASUREMENTS_LoadMESREGInfo(*db, info, Type(u"SDM"), TMESLoad::mlopt_GetStatParams);
  EXPECT_EQ(info.SampleCount, 3);
  double first = 0, last = 0;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2020, 1, 1, first));
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2020, 1, 5, last));
  EXPECT_DOUBLE_EQ(info.FirstDate, first);
  EXPECT_DOUBLE_EQ(info.LastDate, last);
  MEASUREMENTS_LoadMESREGInfo(*db, info, Type(u"SDM"), TMESLoad::mlopt_CountTimeRange);
  EXPECT_EQ(info.IntervalCount, 1) << "only 03.01.2020 lies in [02.01., 05.01.)";
  auto dates = TS_Stavix::CreateRoot<TSClass_Table>();
  // The information gets a plain pointer while dates keeps ownership, so the table must live until
  // the call has filled it.
  info.FIntervalTable = dates.get();
  MEASUREMENTS_LoadMESREGInfo(*db, info, Type(u"SDM"), TMESLoad::mlopt_LoadTimeInterval);
  EXPECT_EQ(Column(*dates, 0), (std::vector<std::string>{"03.01.2020"}));
  // ids of no sample count nothing and leave the dates as they were
  TMESLoadInformation none;
  none.FIDs = {u"NOSUCH0000PRB001"};
  MEASUREMENTS_LoadMESREGInfo(*db, none, Type(u"SDM"), TMESLoad::mlopt_GetStatParams);
  EXPECT_EQ(none.SampleCount, 0);
  EXPECT_EQ(none.FirstDate, 2147483647.0);
}

TEST_P(MeasurementRecords, ACancelledLoadAnswersFalseWithAnEmptyTable) {
  const std::string id = RecTestInvID(12, 1);
  Insert(u"SDM", id, u"01.01.2020", {{u"PH", u"7"}});
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  // The callback answers false the first time and true from the second call on, so the load is
  // cancelled after it has started. It also means that the load has to poll at least twice for
  // this test to pass.
  int polls = 0;
  EXPECT_FALSE(MEASUREMENTS_LoadDataType(*db, {FromUtf8(id)}, Type(u"SDM"), nullptr, nullptr, 0, 0, *t,
                                         [&] { return ++polls > 1; }));
  EXPECT_EQ(t->RecordCount(), 0);
  // an open data source over the short-form table instead of a load
  TSDO_DF_DataSource source;
  source.TabDef.Add(u"PH", TStavixFieldType::stavft_Double, 20);
  source.KeyFieldNames = u"SMPID";
  // With mlopt_DBDataSource the call opens the given source on the value table and leaves the
  // result table empty. The records are then fetched one at a time by key.
  EXPECT_TRUE(MEASUREMENTS_LoadDataType(*db, {FromUtf8(id)}, Type(u"SDM"), &source, nullptr, 0,
                                        TMESLoad::mlopt_DBDataSource, *t));
  EXPECT_EQ(t->RecordCount(), 0);
  EXPECT_EQ(ToUtf8(source.SQL), "SELECT * FROM STAVIX_MES_SDMTAB01 WHERE INVID = :P16000");
  EXPECT_EQ(ToUtf8(source.SQLParams.GetStringValue(16000)), id);
  ASSERT_TRUE(source.Active());
  EXPECT_NE(source.TabDef[0]->PhysIndex, -1);
  // The source is keyed by sample id, which the test does not know yet. An ordinary load supplies
  // it, and the same sample must then be found through the source.
  auto registered = TS_Stavix::CreateRoot<TSClass_Table>();
  ASSERT_TRUE(MEASUREMENTS_LoadDataType(*db, {FromUtf8(id)}, Type(u"SDM"), nullptr, nullptr, 0, 0, *registered));
  ASSERT_EQ(registered->RecordCount(), 1);
  TSDO_DF_DataRecord rec;
  ASSERT_TRUE(source.GetRecordData(registered->GetRecord(0)->GetValue(2), rec));
  EXPECT_EQ(ToUtf8(rec.GetStringValue(0)), "7");
}

// ================================================================ writing

TEST_P(MeasurementRecords, InsertTakesTheNextIdOrKeepsItsOwn) {
  const std::string id = RecTestInvID(5, 1);
  EXPECT_EQ(Insert(u"SDM", id, u"01.01.2020"), 1);
  EXPECT_EQ(Insert(u"LDM", id, u"01.01.2020"), 2);
  auto t = NewTable(u"SDM");
  TSClass_Record* r = t->AppendRecord();
  r->SetValue(0, FromUtf8(id));
  r->SetValue(2, u"40");
  // With msop_KeepSMPID the record keeps its 40 although 3 would be next. The following insert
  // continues after the highest id in use and gets 41.
  MEASUREMENTS_RecordAction(*db, Type(u"SDM"), *r, TMESSave::msop_KeepSMPID, TExeCmdAction::tecmd_insert);
  EXPECT_EQ(r->GetValueInt(2), 40);
  EXPECT_EQ(r->RecordState(), TRecordState::trst_read);
  EXPECT_EQ(Insert(u"SDM", id, u"01.01.2020"), 41);
  EXPECT_EQ(MEASUREMENTS_GetNewSMPID(*db), 42);
  // The samples 1, 40 and 41. The LDM sample 2 lies in the same register but is not counted here.
  EXPECT_EQ(MEASUREMENTS_CountRecords(*db, Type(u"SDM")), 3);
  EXPECT_EQ(MEASUREMENTS_CountRecords(*db, u"LDM", u"PRB"), 1);
  EXPECT_EQ(MEASUREMENTS_CountRecords(*db, u"LDM", u"XYZ"), 0);
  // a record with a sample id that is no number is refused and writes nothing
  r->SetValue(2, u"4 OR 1=1");
  EXPECT_THROW(MEASUREMENTS_RecordAction(*db, Type(u"SDM"), *r, TMESSave::msop_KeepSMPID, TExeCmdAction::tecmd_insert),
               EStavixError);
  EXPECT_EQ(MEASUREMENTS_CountRecords(*db, Type(u"SDM")), 3);
}

TEST_P(MeasurementRecords, UpdateOfALongModelRecordReplacesItsValueRows) {
  const std::string id = RecTestInvID(6, 1);
  Insert(u"LDM", id, u"01.01.2020", {{u"TEMP", u"10"}, {u"NOTE", u"windy"}, {u"SEEN", u"03.01.2020"}});
  auto t = Load(u"LDM", {id});
  ASSERT_EQ(t->RecordCount(), 1);
  // The reference points into t, which therefore has to stay alive for the later update and the
  // delete as well.
  TSClass_Record& r = *t->GetRecord(0);
  r.SetValue(Field(u"LDM", u"NOTE"), String());  // cleared in memory
  r.SetValue(Field(u"LDM", u"TEMP"), u"11");
  r.SetValue(3, u"renamed");
  MEASUREMENTS_RecordAction(*db, Type(u"LDM"), r, 0, TExeCmdAction::tecmd_update);
  auto again = Load(u"LDM", {id});
  ASSERT_EQ(again->RecordCount(), 1);
  EXPECT_EQ(ToUtf8(again->GetRecord(0)->GetValue(Field(u"LDM", u"NOTE"))), "");
  EXPECT_EQ(ToUtf8(again->GetRecord(0)->GetValue(Field(u"LDM", u"TEMP"))), "11");
  EXPECT_EQ(ToUtf8(again->GetRecord(0)->GetValue(3)), "renamed");
  // The cleared note leaves no row behind: an empty value is stored as a missing row, not as an
  // empty text.
  EXPECT_EQ(Rows(u"MES_LDMTXT01"), 0);
  EXPECT_EQ(Rows(u"MES_LDMVAL01"), 1);
  EXPECT_EQ(Rows(u"MES_LDMDAT01"), 1);

  // without the register update only the value tables are written
  r.SetValue(3, u"not written");
  StartSQLTrace();
  MEASUREMENTS_RecordAction(*db, Type(u"LDM"), r, TMESSave::msop_WithOutMESREGUpdate, TExeCmdAction::tecmd_update);
  const auto statements = RecTestStatements();
  StopSQLTrace();
  EXPECT_TRUE(RecTestOn(statements, "MES_MESREG").empty());
  // The order is part of the expectation: for each value table the old rows are deleted and then
  // the new ones inserted. The text table sees only the delete, because NOTE is empty and has
  // nothing to insert.
  EXPECT_EQ(RecTestOn(statements, "MES_LDM"),
            (std::vector<std::string>{"DELETE STAVIX_MES_LDMVAL01", "INSERT STAVIX_MES_LDMVAL01",
                                      "DELETE STAVIX_MES_LDMTXT01", "DELETE STAVIX_MES_LDMDAT01",
                                      "INSERT STAVIX_MES_LDMDAT01"}));
  EXPECT_EQ(ToUtf8(Load(u"LDM", {id})->GetRecord(0)->GetValue(3)), "renamed");

  // delete removes the register row and every value row of the sample
  MEASUREMENTS_RecordAction(*db, Type(u"LDM"), r, 0, TExeCmdAction::tecmd_delete);
  EXPECT_EQ(Rows(u"MES_MESREG"), 0);
  EXPECT_EQ(Rows(u"MES_LDMVAL01"), 0);
  EXPECT_EQ(Rows(u"MES_LDMDAT01"), 0);
}

TEST_P(MeasurementRecords, GlobalIdsParentsAndCounts) {
  const std::string id = RecTestInvID(7, 1);
  auto t = NewTable(u"GID");
  // The pointer is used again after more records are appended, so the test relies on AppendRecord
  // leaving existing records where they are.
  TSClass_Record* parent = t->AppendRecord();
  parent->SetValue(0, FromUtf8(id));
  parent->SetValue(Field(u"GID", u"DEPTH"), u"1.5");
  MEASUREMENTS_RecordAction(*db, Type(u"GID"), *parent, 0, TExeCmdAction::tecmd_insert);
  // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
  EXPECT_EQ(parent->GetValue(7).size(), 38u) << "a new global id in braces";
  for (int i = 0; i < 2; ++i) {
    TSClass_Record* child = t->AppendRecord();
    child->SetValue(0, FromUtf8(id));
    child->SetValue(6, parent->GetValue(2));
    MEASUREMENTS_RecordAction(*db, Type(u"GID"), *child, 0, TExeCmdAction::tecmd_insert);
  }
  std::vector<String> children;
  MEASUREMENTS_GetChildSMPIDs(*db, u"GID", parent->GetValue(2), children);
  // The ids are sorted as text. That agrees with their record order here because the children get
  // 2 and 3, ids of equal length.
  std::sort(children.begin(), children.end());
  EXPECT_EQ(children, (std::vector<String>{t->GetRecord(1)->GetValue(2), t->GetRecord(2)->GetValue(2)}));
  auto loaded = Load(u"GID", {id});
  ASSERT_EQ(loaded->RecordCount(), 3);
  for (int i = 0; i < loaded->RecordCount(); ++i) {
    const TSClass_Record& r = *loaded->GetRecord(i);
    if (r.GetValue(2) == parent->GetValue(2)) {
      EXPECT_EQ(r.GetValue(7), parent->GetValue(7));
      EXPECT_EQ(r.GetValue(6), u"");
    } else {
      EXPECT_EQ(r.GetValue(6), parent->GetValue(2));
      EXPECT_EQ(r.GetValue(7).size(), 38u);
    }
  }
  // Three samples exist but only the parent has a DEPTH, so samples without a value do not count.
  // An unknown field counts 0 and is no error.
  EXPECT_EQ(MEASUREMENTS_CountFieldValues(*db, Type(u"GID"), u"DEPTH"), 1);
  EXPECT_EQ(MEASUREMENTS_CountFieldValues(*db, Type(u"GID"), u"NOSUCH"), 0);
  Insert(u"LDM", id, u"01.01.2020", {{u"NOTE", u"x"}});
  Insert(u"LDM", id, u"01.01.2020", {{u"NOTE", u"y"}, {u"TEMP", u"1"}});
  EXPECT_EQ(MEASUREMENTS_CountFieldValues(*db, Type(u"LDM"), u"NOTE"), 2);
  EXPECT_EQ(MEASUREMENTS_CountFieldValues(*db, Type(u"LDM"), u"TEMP"), 1);
}

TEST_P(MeasurementRecords, BulkInsertGoesInBatchesInOneTransactionWithNewIds) {
  const int count = 1000;
  auto t = NewTable(u"SDM");
  for (int i = 0; i < count; ++i) {
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, FromUtf8(RecTestInvID(8, 1 + i % 5)));
    // Every record starts with the same sample id, which has to be replaced because msop_NewSMPID
    // is given. If the ids were kept, the value table would refuse the repeats.
    r->SetValue(2, u"999999");
    r->SetValue(4, u"01.01.2020");
    r->SetValue(Field(u"SDM", u"PH"), SDO_IntText(i));
  }
  // This sample takes id 1, so the bulk insert gets the range 2 to 1001 and the next free id is
  // 1002.
  Insert(u"SDM", RecTestInvID(9, 1), u"01.01.2020");  // sample id 1
  const int batch = MEASUREMENTS_InsertBatchSize(*db, Type(u"SDM"));
  EXPECT_EQ(batch, GetParam() == "SQLite" ? 500 : 10) << "array inserts only on SQLite";
  StartSQLTrace();
  ASSERT_TRUE(MEASUREMENTS_InsertTable(*db, Type(u"SDM"), *t, TMESSave::msop_NewSMPID, 0));
  const auto statements = RecTestStatements();
  StopSQLTrace();
  const auto tab01 = RecTestOn(statements, "SDMTAB01");
  // 1000 records make 2 statements on SQLite and 100 on PostgreSQL. The count is divisible by both
  // batch sizes; another count would need the division rounded up.
  EXPECT_EQ(int(std::count(tab01.begin(), tab01.end(), "INSERT STAVIX_MES_SDMTAB01")), count / batch);
  // the placeholder row reserved the range and is gone
  const auto reg = RecTestOn(statements, "MES_MESREG");
  EXPECT_EQ(int(std::count(reg.begin(), reg.end(), "DELETE STAVIX_MES_MESREG")), 1);
  EXPECT_EQ(Rows(u"MES_MESREG"), count + 1);
  // The single sample has no parameter values and still has a row here: the short model writes one
  // value row for each sample.
  EXPECT_EQ(Rows(u"MES_SDMTAB01"), count + 1);
  EXPECT_EQ(t->GetRecord(0)->GetValueInt(2), 2);
  EXPECT_EQ(t->GetRecord(count - 1)->GetValueInt(2), count + 1);
  EXPECT_EQ(MEASUREMENTS_GetNewSMPID(*db), count + 2);
  auto loaded = Load(u"SDM", {RecTestInvID(8, 1)});
  // The records were spread over five inventory ids in turn, so each has 200.
  EXPECT_EQ(loaded->RecordCount(), count / 5);

  // one record: no placeholder
  auto one = NewTable(u"SDM");
  one->AppendRecord()->SetValue(0, FromUtf8(RecTestInvID(9, 2)));
  StartSQLTrace();
  MEASUREMENTS_InsertTable(*db, Type(u"SDM"), *one, TMESSave::msop_NewSMPID, 0);
  const auto single = RecTestOn(RecTestStatements(), "MES_MESREG");
  StopSQLTrace();
  EXPECT_EQ(std::count(single.begin(), single.end(), "INSERT STAVIX_MES_MESREG"), 1);
  EXPECT_EQ(std::count(single.begin(), single.end(), "DELETE STAVIX_MES_MESREG"), 0);
}

TEST_P(MeasurementRecords, AFailingBulkInsertWritesNothing) {
  Insert(u"SDM", RecTestInvID(10, 2), u"01.01.2020");
  // 25 records, more than one batch without array inserts; the last one
  // repeats the sample id of the first, which the value table refuses
  auto t = NewTable(u"SDM");
  for (int i = 0; i < 25; ++i) {
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, FromUtf8(RecTestInvID(10, 1)));
    // Records 0 to 23 get the ids 100 to 123 and the last one gets 100 again. In batches of 10 the
    // first two are already written when the third fails, so they have to be rolled back.
    r->SetValue(2, SDO_IntText(i == 24 ? 100 : 100 + i));
    r->SetValue(Field(u"SDM", u"PH"), u"1");
  }
  EXPECT_THROW(MEASUREMENTS_InsertTable(*db, Type(u"SDM"), *t, 0, 0), std::exception);
  // The one row left in each table belongs to the sample inserted before the bulk insert.
  EXPECT_EQ(Rows(u"MES_SDMTAB01"), 1);
  EXPECT_EQ(Rows(u"MES_MESREG"), 1);
  // 124 is the next unused id, so the same table now goes in whole: 25 new value rows and the
  // earlier one make 26.
  t->GetRecord(24)->SetValue(2, u"124");
  ASSERT_TRUE(MEASUREMENTS_InsertTable(*db, Type(u"SDM"), *t, 0, 0));
  EXPECT_EQ(Rows(u"MES_SDMTAB01"), 26);
  EXPECT_EQ(Rows(u"MES_MESREG"), 1) << "without new sample ids no register rows are written";
}

TEST_P(MeasurementRecords, EightWritersAtOnceGetDistinctSampleIds) {
  constexpr int kThreads = 8;
  constexpr int kEach = 5;
  std::vector<std::unique_ptr<TPJO_Database>> connections;
  // All connections are opened here, one after the other and before any thread starts. Each thread
  // then works on its own connection only.
  for (int i = 0; i < kThreads; ++i) connections.push_back(Reconnect());
  // Both vectors get their full size before the threads start, and each thread writes only to its
  // own slot k. That is why no lock is needed.
  std::vector<std::vector<int32_t>> ids(kThreads);
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      // An exception leaving a thread function would end the whole program. It is kept as text
      // instead and checked in the main thread after the join.
      try {
        TPJO_Database& c = *connections[size_t(k)];
        const MDT& dt = *MEASUREMENTS_DatabaseINV(c)->FindDataType(u"SDM");
        for (int i = 0; i < kEach; ++i) {
          auto t = TS_Stavix::CreateRoot<TSClass_Table>();
          // The table is built by hand because NewTable goes through db, the fixture's connection,
          // which the threads must not share.
          dt.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
          TSClass_Record* r = t->AppendRecord();
          r->SetValue(0, FromUtf8(RecTestInvID(20 + k, 1)));
          MEASUREMENTS_RecordAction(c, dt, *r, 0, TExeCmdAction::tecmd_insert);
          ids[size_t(k)].push_back(r->GetValueInt(2));
        }
      } catch (const std::exception& e) {
        errors[size_t(k)] = ToUtf8(GetErrorText(e, false));
      }
    });
  // The results may be read only after all threads have ended.
  for (auto& th : threads) th.join();
  // A set drops duplicates, so a sample id given out twice makes it smaller than the 40 expected
  // from 8 threads with 5 inserts each.
  std::set<int32_t> all;
  for (int k = 0; k < kThreads; ++k) {
    EXPECT_EQ(errors[size_t(k)], "");
    all.insert(ids[size_t(k)].begin(), ids[size_t(k)].end());
  }
  EXPECT_EQ(int(all.size()), kThreads * kEach);
  EXPECT_EQ(Rows(u"MES_MESREG"), kThreads * kEach);
}

// Runs every TEST_P once per backend. The same text opens the database, becomes part of folder
// names and is compared in the bulk test, and as a test name suffix it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, MeasurementRecords, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
