// Copying, deleting and converting the measurement data of a project
// database, on SQLite and PostgreSQL (structure changes that fail half-way
// also on MariaDB). The fixture: a short-model data type ABC (with a global
// id), a long-model data type LDM and a complex data type CPX with the sub
// data type CS1, all of inventory type PRB, which the object type BOHR
// lists; samples of objects 12 and 13 of project P00001 and of object 12 of
// project P00002.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "EmptySystemLibrary.h"
#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/StavixMsg.h"
#include "database/SDO_CORE_Trace.h"
#include "measurements/MEASUREMENTS_Data.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Structure.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using MDT = TSClass_MeasurementDataType;

// Short form of a data type, filled into a real one by MesFill. The options are a bit word, built
// by shifting 1 by a constant of the data type class, and 0 gives a short-model type without
// extras.
struct MesDataTypeSpec {
  const char16_t* descriptor;
  uint32_t options;
  std::vector<std::pair<const char16_t*, const char16_t*>> parameters;  // name, type letter
};

// Adds one new group P01 on each call, so it is meant for a data type that is still empty. Type
// letter N gives length 10 with 3 decimals; every other letter, dates included, gives length 30
// with none. The group name is also written to each field definition.
void MesFill(MDT& dt, const MesDataTypeSpec& spec) {
  dt.SetDescriptor(spec.descriptor);
  dt.SetDisplayNameCLDefault(String(u"Type ") + spec.descriptor);
  dt.SetOptions(spec.options);
  TSClass_MeasurementParameterGroup* g = dt.MeasurementParameterGroups()->AddGroup();
  g->SetDescriptor(u"P01");
  g->SetDisplayNameCLDefault(u"Parameters");
  for (const auto& [name, type] : spec.parameters)
    g->ParamDefs()->AddField(name, type, String(type) == u"N" ? 10 : 30, String(type) == u"N" ? 3 : 0, name)->SetField_Grp(u"P01");
}

// Tests address the root types by position, so the order ABC (0), LDM (1), CPX (2) must not
// change. The description is built anew on each call, which lets a test widen or reduce its own
// without touching the one stored in the fixture.
StavixPtr<TSClass_MeasurementDescription> MesLibrary() {
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  d->DescriptionType = TMESDescriptionType::mesdest_System;
  TSClass_MeasurementDataTypes& roots = *d->GetDataTypes();
  MesFill(*roots.AddDataType(), {u"ABC", 1u << MDT::kStavixGUID, {{u"PH", u"N"}, {u"COLOUR", u"C"}, {u"TAKEN", u"D"}}});
  MesFill(*roots.AddDataType(), {u"LDM", 1u << MDT::kLDM, {{u"TEMP", u"N"}, {u"NOTE", u"C"}}});
  MDT* cpx = roots.AddDataType();
  MesFill(*cpx, {u"CPX", 0, {{u"DEPTH", u"N"}}});
  auto* group = static_cast<TSClass_MeasurementDataTypeGroup*>(
      cpx->MeasurementDataTypeGroups()->AddClassToCollection(TSClass_MeasurementDataTypeGroup::StaticClassInfo()));
  group->SetName(u"Parts");
  group->SetGUID(u"{00000000-0000-0000-0000-0000000000C1}");
  // CS1 hangs below the group of CPX and is no root type, so it can only be reached through its
  // parent and does not count among the three root types.
  MesFill(*group->MeasurementDataTypes()->AddDataType(), {u"CS1", 0, {{u"PART", u"N"}}});
  TSClass_MeasurementInvType* prb = d->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  prb->SetDisplayNameCLDefault(u"Sample");
  // Only the root types are listed for PRB. The sub data type gets its inventory entry when CPX is
  // added to a database.
  for (const char16_t* t : {u"ABC", u"LDM", u"CPX"}) prb->DataTypes()->AddString(t);
  return d;
}

// One sample to store: register row and values by parameter.
struct MesSampleSpec {
  int smpID;
  // Project id, object number in four digits, inventory type and a running number:
  // P000010012PRB001 is sample 1 of type PRB for object 12 of project P00001. Samples of different
  // data types may share it; the sample id tells them apart.
  const char16_t* invID;
  const char16_t* dataType;
  int parent;  // 0: none
  std::vector<std::pair<const char16_t*, const char16_t*>> values;
};

// The test parameter names the backend, and Open turns it into a connection. Each test works on a
// database holding the three root types of MesLibrary and the object type BOHR, but no samples:
// those come from StoreFixture or from the test itself.
class MeasurementData : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddMeasurementDescriptionClasses();
    RegisterDatabaseMeasurementServices();
    RegisterMeasurementDataServices();
    // Collects the text of each dialog so that a test can check what would have been shown. The
    // handler captures the fixture, therefore TearDown has to take it off again.
    MessageDialogHooks().Log = [this](const TStavixMessageDialog& d, int) {
      std::string text;  // the dialog wraps its lines: one line again
      for (char c : ToUtf8(d.Text)) {
        if (c == '\r' || c == '\n') c = ' ';
        if (c != ' ' || text.empty() || text.back() != ' ') text += c;
      }
      dialogs_.push_back(text);
    };
    db = Open("mes_data_a");
    // Open returns null when the server cannot be used and leaves the reason in skip_; the test is
    // then skipped instead of failed.
    if (!db) GTEST_SKIP() << skip_;
    library = MesLibrary();
    // Adding a root type also creates its tables and brings in its sub types, so the library must
    // be stored before any sample is.
    for (int i = 0; i < library->GetDataTypes()->Count(); ++i)
      ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*db, *library->GetDataTypes()->DataType(i), 0, nullptr, {u"PRB"}));
    AddObjectType(*db);
  }
  void TearDown() override {
    MessageDialogHooks().Log = nullptr;
    // The connections are closed before the files are removed, since an open SQLite file cannot be
    // deleted on every platform. Both pointers may be null here, for example after a skipped
    // setup.
    db.reset();
    other.reset();
    for (const auto& f : files_) fs::remove(f);
  }

  // Returns a connection whose system tables exist and whose measurement description is loaded, or
  // null with skip_ set. SQLite gets a new file per name. On PostgreSQL a second call would empty
  // the database the first one uses, which is why tests with two databases run on SQLite only.
  std::unique_ptr<TPJO_Database> Open(const std::string& name) {
    // The helpers that open connections work on the base class. This factory makes them create the
    // project database class instead, and so the downcasts further down hold.
    auto make = [](TSDO_DataBaseType t, const String& n) {
      return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
    };
    std::unique_ptr<TSDODatabase> made;
    if (GetParam() == "SQLite") {
      std::string file = prjtest::TestFileBase(name);
      // Only the part behind the temporary folder is changed: a slash in it would otherwise be
      // read as a folder that does not exist.
      std::replace(file.begin() + long(sdotest::TempDir().size()) + 1, file.end(), '/', '_');
      file += ".db";
      // A file left behind by an interrupted run would bring its old tables along.
      fs::remove(file);
      files_.push_back(file);
      made = sdotest::OpenSQLite(file, make);
    } else if (GetParam() == "MariaDB") {
      // a new database of its own on each call
      made = sdotest::OpenMariaDB(skip_, make);
      if (!made) return nullptr;
    } else {
      made = sdotest::OpenPostgres(skip_, make);
      if (!made) return nullptr;
      // a second database on the server is the same one: its tables go first
      std::vector<String> tables;
      // The server keeps tables from earlier tests, so those with the program's prefix are dropped
      // first. The prefix has seven characters, hence the test for longer names, and it is
      // compared without regard to case because PostgreSQL folds unquoted names to lower case.
      static_cast<TPJO_Database*>(made.get())->GetTableNames(tables, false);
      for (const String& t : tables)
        if (t.size() > 7 && SameText(StringView(t).substr(0, 7), u"STAVIX_"))
          static_cast<TPJO_Database*>(made.get())->DropTableInDB(t);
    }
    // Ownership moves from the base pointer to one of the derived class; release makes sure that
    // only one of them deletes the object.
    std::unique_ptr<TPJO_Database> c(static_cast<TPJO_Database*>(made.release()));
    // The system tables have to exist before the description is read from them.
    c->TABLES_CheckSystemTables(true);
    MEASUREMENTS_LoadSystemData(*c);
    return c;
  }
  // The object type BOHR, whose sample table lists inventory type PRB.
  static void AddObjectType(TPJO_Database& d) {
    TSClass_ObjectTypeDefinitions& otd = *d.DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"BOHR", u"Borehole", 0);
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AddField(u"REMARK", u"C", 40, 0);
    ts->Description()->SetTab_Desc(u"BOSAMPLES");
    ts->Description()->SetTab_Type(3);
    // The link runs in three steps: BOHR lists the table BOSAMPLES, the structure with that same
    // description name carries inventory type PRB, and PRB lists the data types. Copying or
    // deleting by object type depends on this chain.
    ts->Description()->SetTab_InvestigationType(u"PRB");
    type->TableNames()->AddString(u"BOSAMPLES");
  }

  // Dereferences the search result directly, so the type must exist; tests for a missing type call
  // FindDataType and compare with null. After the system data is loaded again the tests fetch the
  // type anew instead of keeping an older reference.
  MDT& Type(TPJO_Database& d, const char16_t* descriptor) {
    return *MEASUREMENTS_DatabaseINV(d)->FindDataType(descriptor);
  }
  String Table(TPJO_Database& d, const String& logical) { return d.SDO_GetPrefixTabName(logical); }

  // Stores the samples through plain statements of the fixture.
  void Store(TPJO_Database& d, const std::vector<MesSampleSpec>& samples) {
    // Each sample gets one register row and then its values. A long-model type stores one row per
    // value, a short-model type stores one row per sample with a column per parameter.
    for (const MesSampleSpec& s : samples) {
      const MDT& dt = Type(d, s.dataType);
      String reg = u"INSERT INTO " + Table(d, u"MES_MESREG") + u" (SMPID, INVID, SMPNAME, INV_TYPE, DAT_TYPE";
      String vals = u" VALUES (" + IntToStr(s.smpID) + u", '" + s.invID + u"', 'S" + IntToStr(s.smpID) + u"', 'PRB', '" +
                    s.dataType + u"'";
      // The register has the columns for the parent sample and the global id only after it was
      // extended; until then the field index is negative and the statement must not name them.
      if (d.FMESREGField_PARSMPID >= 0) {
        reg += u", PARSMPID, STAVIXGUID";
        // The global id is made from the sample id, so sample 4 gets {G4}. This lets a test see at
        // once whether an id was kept, replaced or left out. It is written for every data type,
        // also for those that do not keep global ids.
        vals += u", " + (s.parent ? IntToStr(s.parent) : String(u"NULL")) + u", '{G" + IntToStr(s.smpID) + u"}'";
      }
      d.ExecuteSQL(reg + u")" + vals + u")");
      if (dt.Option_LDM()) {
        for (const auto& [name, value] : s.values) {
          const TSClass_FieldDef& p = *dt.MESPARAM_DATTYPE_FindFieldDef(name);
          const bool number = p.Field_Type() == u"N";
          // The table depends on the parameter: the number TEMP goes to LDMVAL01 as MESVALUE, the
          // text NOTE to LDMTXT01 as MESTEXT. The parameter itself is identified by its
          // description text in PARAM_DESC, not by a column name.
          d.ExecuteSQL(u"INSERT INTO " + MEASUREMENTS_ParameterTableName(d, dt, p) + u" (INVID, SMPID, PARAM_DESC, " +
                       (number ? u"MESVALUE" : u"MESTEXT") + u") VALUES ('" + s.invID + u"', " + IntToStr(s.smpID) +
                       u", '" + p.GetParamDesc(dt.Descriptor()) + u"', " + (number ? String(value) : u"'" + String(value) + u"'") +
                       u")");
        }
        // The values of a long-model sample are complete here; the single-row statement below
        // would address a table this type does not have.
        continue;
      }
      String cols = u"INVID, INVTYPE, SMPID", row = String(u"'") + s.invID + u"', 'PRB', " + IntToStr(s.smpID);
      // Column list and value list grow together, so each name stays opposite its value. A
      // parameter that the sample leaves out is not named and remains NULL, like COLOUR of sample
      // 2.
      for (const auto& [name, value] : s.values) {
        const bool number = dt.MESPARAM_DATTYPE_FindFieldDef(name)->Field_Type() == u"N";
        cols += String(u", ") + name;
        row += u", " + (number ? String(value) : u"'" + String(value) + u"'");
      }
      d.ExecuteSQL(u"INSERT INTO " + Table(d, u"MES_" + dt.INFO_TableTab01()) + u" (" + cols + u") VALUES (" + row + u")");
    }
  }

  // "column=value" lines of a statement's rows, sorted.
  std::vector<std::string> Rows(TPJO_Database& d, const String& sql) {
    std::vector<String> v;
    d.GetValueListUserSQL(sql, &v);
    std::vector<std::string> out;
    for (const String& s : v) out.push_back(ToUtf8(s));
    // SQL promises no row order without ORDER BY, so the rows are sorted as text and the expected
    // lists must be written in that order: "6.25" comes before "7.5", and "10" would come before
    // "2".
    std::sort(out.begin(), out.end());
    return out;
  }
  int Count(TPJO_Database& d, const String& logical) {
    // Counts all rows, not distinct sample ids, so several value rows of one sample are counted
    // separately.
    return d.GetRecordCount(Table(d, logical), u"SMPID", TSDO_SQLCondition(), TSDO_Distinct::tsdod_All);
  }
  // Every MES_ row of the database, counted per table.
  std::map<std::string, int> AllCounts(TPJO_Database& d) {
    // Tests take this map before and after an operation and compare the two, which catches rows
    // lost or added in any of these tables. All of them must exist, so it does not suit a test
    // that has converted or deleted one of the types.
    std::map<std::string, int> out;
    out["MESREG"] = Count(d, u"MES_MESREG");
    for (const char16_t* t : {u"ABCTAB01", u"ABCTAB02", u"LDMVAL01", u"LDMTXT01", u"LDMDAT01", u"CPXTAB01", u"CS1TAB01"})
      out[ToUtf8(t)] = Count(d, String(u"MES_") + t);
    return out;
  }

  void StoreFixture(TPJO_Database& d) {
    // The extension has to come first. Store looks at the field index of the parent column, and
    // without it sample 5 would lose its link to sample 4.
    MEASUREMENTS_DataTypeCheckMESREGExtension(d, Type(d, u"CPX"));
    // Samples 1 to 5 belong to object 12 of P00001, sample 6 to object 13 of the same project and
    // sample 7 to object 12 of P00002. Sample 7 thus shares the object number, and sample 6 the
    // project, with those a test deletes or copies. The highest id is 7, so anything above it was
    // made by the test.
    Store(d, {{1, u"P000010012PRB001", u"ABC", 0, {{u"PH", u"7.5"}, {u"COLOUR", u"red"}}},
              {2, u"P000010012PRB002", u"ABC", 0, {{u"PH", u"6.25"}}},
              {3, u"P000010012PRB001", u"LDM", 0, {{u"TEMP", u"11.5"}, {u"NOTE", u"cold"}}},
              {4, u"P000010012PRB001", u"CPX", 0, {{u"DEPTH", u"2.5"}}},
              {5, u"P000010012PRB001", u"CS1", 4, {{u"PART", u"1"}}},
              {6, u"P000010013PRB001", u"ABC", 0, {{u"PH", u"8.5"}}},
              {7, u"P000020012PRB001", u"LDM", 0, {{u"TEMP", u"3"}}}});
    // a comment on the pH value of sample 1 sits in TAB02
    d.ExecuteSQL(u"INSERT INTO " + Table(d, u"MES_ABCTAB02") +
                 u" (INVID, SMPID, PARAM_DESC, MESCOMMENT) VALUES ('P000010012PRB001', 1, '" +
                 Type(d, u"ABC").MESPARAM_DATTYPE_FindFieldDef(u"PH")->GetParamDesc(u"ABC") + u"', 'estimated')");
  }

  std::unique_ptr<TPJO_Database> db;
  // Second database for copies between databases; stays null in the tests that need only one.
  std::unique_ptr<TPJO_Database> other;
  StavixPtr<TSClass_MeasurementDescription> library;
  std::vector<std::string> dialogs_;
  // SQLite files opened by this test, removed in TearDown.
  std::vector<std::string> files_;
  // Why no server could be used; filled by the helpers that open the connection.
  std::string skip_;
};

// ================================================================ deleting

TEST_P(MeasurementData, DeletingAProjectRemovesEveryRowOfItsSamplesOnly) {
  StoreFixture(*db);
  MEASUREMENTS_DeleteProject(*db, u"P00001");
  // Only sample 7 is left. It has the same object number as five of the deleted ones, so the
  // project part of the inventory id must decide.
  EXPECT_EQ(Rows(*db, u"SELECT INVID FROM " + Table(*db, u"MES_MESREG")), (std::vector<std::string>{"P000020012PRB001"}));
  EXPECT_EQ(Rows(*db, u"SELECT INVID FROM " + Table(*db, u"MES_LDMVAL01")), (std::vector<std::string>{"P000020012PRB001"}));
  for (const char16_t* t : {u"ABCTAB01", u"ABCTAB02", u"LDMTXT01", u"CPXTAB01", u"CS1TAB01"})
    EXPECT_EQ(Count(*db, String(u"MES_") + t), 0) << ToUtf8(t);
}

TEST_P(MeasurementData, DeletingAnObjectRemovesItsSamplesOnly) {
  StoreFixture(*db);
  MEASUREMENTS_DeleteObject(*db, u"BOHR", u"P00001", 12);
  // Sample 6 has the right project but another object, sample 7 the right object number but
  // another project. Both have to stay.
  EXPECT_EQ(Rows(*db, u"SELECT INVID FROM " + Table(*db, u"MES_MESREG")),
            (std::vector<std::string>{"P000010013PRB001", "P000020012PRB001"}));
  EXPECT_EQ(Rows(*db, u"SELECT INVID FROM " + Table(*db, u"MES_ABCTAB01")), (std::vector<std::string>{"P000010013PRB001"}));
  // The sub sample of CPX goes together with its parent, and the comment in TAB02 with its value.
  EXPECT_EQ(Count(*db, u"MES_CS1TAB01"), 0);
  EXPECT_EQ(Count(*db, u"MES_ABCTAB02"), 0);
}

TEST_P(MeasurementData, AProjectIdThatIsNoProjectIdIsRefused) {
  StoreFixture(*db);
  const auto before = AllCounts(*db);
  // The first two ids hold LIKE wildcards and would fit more than one project, the third ends the
  // quoted text early, and the empty one would fit every inventory id. Each must raise an error
  // before a row is touched, which the unchanged counts confirm.
  for (const char16_t* id : {u"%", u"P0000_", u"P00001' OR '1'='1", u""}) {
    EXPECT_THROW(MEASUREMENTS_DeleteProject(*db, id), EStavixError) << ToUtf8(id);
    EXPECT_THROW(MEASUREMENTS_DeleteObject(*db, u"BOHR", id, 12), EStavixError) << ToUtf8(id);
  }
  EXPECT_EQ(AllCounts(*db), before);
}

TEST_P(MeasurementData, ProjectDeletionTakesTheSamplesAlongOrLeavesThemWhole) {
  StoreFixture(*db);
  db->PRJMAN_Prepare();
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(u"P00001");
  params->SetPrjName(u"First");
  // The project gets a row of its own in the project store, since PROJECT_Delete works on a
  // project and not only on its samples.
  db->PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_insert, *params);
  if (GetParam() == "SQLite") {
    // a register that refuses deletions fails the project's deletion late
    const auto before = AllCounts(*db);
    // RAISE(ABORT) lets the delete statement on the register fail. Value rows that were already
    // deleted by then must come back, so the counts can only match if the whole deletion is undone
    // as one unit.
    db->ExecuteSQL(u"CREATE TRIGGER MESREG_LOCK BEFORE DELETE ON " + Table(*db, u"MES_MESREG") +
                   u" BEGIN SELECT RAISE(ABORT, 'register locked'); END");
    EXPECT_THROW(db->PROJECT_Delete(*params), std::exception);
    EXPECT_EQ(AllCounts(*db), before);
    // With the trigger gone the same call has to succeed, which also shows that the failed attempt
    // left nothing behind that blocks a second one.
    db->ExecuteSQL(u"DROP TRIGGER MESREG_LOCK");
  }
  db->PROJECT_Delete(*params);
  EXPECT_EQ(Rows(*db, u"SELECT INVID FROM " + Table(*db, u"MES_MESREG")), (std::vector<std::string>{"P000020012PRB001"}));
  const auto after = AllCounts(*db);
  // The LDM tables are left out of the sum because sample 7 of the other project still has its
  // value there.
  EXPECT_EQ(after.at("ABCTAB01") + after.at("ABCTAB02") + after.at("CPXTAB01") + after.at("CS1TAB01"), 0);
}

// ================================================================ copying

TEST_P(MeasurementData, CopyingAnObjectInsideTheDatabaseGivesNewIdsToEverySample) {
  StoreFixture(*db);
  // The target object number comes before the source number, and the target project before the
  // source project: samples of object 12 are copied to object 7 within P00001. Swapping the pairs
  // would copy in the wrong direction.
  MEASUREMENTS_CopyObject(*db, *db, u"BOHR", 7, 12, u"P00001", u"P00001");
  // the copies: inventory ids of object 7, new sample ids from 8 on
  EXPECT_EQ(Rows(*db, u"SELECT INVID || ' ' || DAT_TYPE FROM " + Table(*db, u"MES_MESREG") + u" WHERE SMPID > 7"),
            (std::vector<std::string>{"P000010007PRB001 ABC", "P000010007PRB001 CPX", "P000010007PRB001 CS1",
                                      "P000010007PRB001 LDM", "P000010007PRB002 ABC"}));
  // values, attributes and the parent of the sub sample follow their samples
  EXPECT_EQ(Rows(*db, u"SELECT CAST(PH AS VARCHAR(20)) || ' ' || COALESCE(COLOUR, '-') FROM " + Table(*db, u"MES_ABCTAB01") +
                          u" WHERE INVID LIKE 'P000010007%'"),
            (std::vector<std::string>{"6.25 -", "7.5 red"}));
  EXPECT_EQ(Rows(*db, u"SELECT MESCOMMENT FROM " + Table(*db, u"MES_ABCTAB02") + u" WHERE INVID LIKE 'P000010007%'"),
            (std::vector<std::string>{"estimated"}));
  EXPECT_EQ(Rows(*db, u"SELECT MESTEXT FROM " + Table(*db, u"MES_LDMTXT01") + u" WHERE SMPID > 7"),
            (std::vector<std::string>{"cold"}));
  // Joins the register with itself. The copy of CS1 must point to the copy of CPX; a parent id
  // taken over unchanged would lead to sample 4, which the condition P.SMPID > 7 rules out.
  EXPECT_EQ(Rows(*db, u"SELECT 'ok' FROM " + Table(*db, u"MES_MESREG") + u" C JOIN " + Table(*db, u"MES_MESREG") +
                          u" P ON C.PARSMPID = P.SMPID WHERE C.DAT_TYPE = 'CS1' AND P.DAT_TYPE = 'CPX' AND "
                          u"C.SMPID > 7 AND P.SMPID > 7"),
            (std::vector<std::string>{"ok"}));
  // the value rows carry the new sample ids of their register rows
  EXPECT_EQ(Rows(*db, u"SELECT 'orphan' FROM " + Table(*db, u"MES_ABCTAB01") + u" V WHERE NOT EXISTS (SELECT 1 FROM " +
                          Table(*db, u"MES_MESREG") + u" R WHERE R.SMPID = V.SMPID AND R.INVID = V.INVID)"),
            std::vector<std::string>{});
  // a data type that keeps global ids gets new ones; the source keeps its own
  const auto guids = Rows(*db, u"SELECT STAVIXGUID FROM " + Table(*db, u"MES_MESREG") + u" WHERE DAT_TYPE = 'ABC'");
  // Samples 1, 2 and 6 and the copies of 1 and 2 make five rows of type ABC. Five different ids
  // among them mean that no copy shares the id of its source.
  ASSERT_EQ(guids.size(), 5u);
  EXPECT_EQ(std::set<std::string>(guids.begin(), guids.end()).size(), 5u);
  // The originals of LDM, CPX and CS1 carry {G3}, {G4} and {G5}, but these types do not have the
  // option for global ids. Inside one database their copies are therefore left without an id
  // rather than doubling one.
  EXPECT_EQ(Rows(*db, u"SELECT COALESCE(STAVIXGUID, '-') FROM " + Table(*db, u"MES_MESREG") +
                          u" WHERE SMPID > 7 AND DAT_TYPE <> 'ABC'"),
            (std::vector<std::string>{"-", "-", "-"}));
  // the source object is untouched
  EXPECT_EQ(Count(*db, u"MES_MESREG"), 12);
}

// Copies on several connections at once take their new sample ids under the
// register lock: none meets an id another copy took.
TEST_P(MeasurementData, ParallelCopiesGetDistinctSampleIds) {
  if (GetParam() != "PostgreSQL") GTEST_SKIP() << "parallel writers need the server";
  StoreFixture(*db);
  constexpr int kThreads = 8;
  std::vector<std::unique_ptr<TPJO_Database>> connections;
  // All connections are opened and prepared one after another before the first thread starts, so
  // that the threads run nothing but the copy. Each connection holds its own description and
  // object types.
  for (int i = 0; i < kThreads; ++i) {
    auto c = std::make_unique<TPJO_Database>(db->StavixDBType(), db->DatabaseName());
    c->SDO_OpenConnection(db->DatabaseConnectionString(), String(), true);
    c->TABLES_CheckSystemTables(false);
    MEASUREMENTS_LoadSystemData(*c);
    AddObjectType(*c);
    connections.push_back(std::move(c));
  }
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      // An exception that leaves a thread function ends the whole process, so the text is kept and
      // checked after the join. Each thread uses only its own connection and its own place in the
      // list, which makes a lock around them unnecessary.
      try {
        TPJO_Database& c = *connections[size_t(k)];
        // The targets are objects 100 to 107, one for each thread, so the inventory ids differ and
        // only the sample ids can clash.
        MEASUREMENTS_CopyObject(c, c, u"BOHR", 100 + k, 12, u"P00001", u"P00001");
      } catch (const std::exception& e) {
        errors[size_t(k)] = ToUtf8(GetErrorText(e, false));
      }
    });
  // The error texts and the register are read only after every thread has finished.
  for (auto& th : threads) th.join();
  for (int k = 0; k < kThreads; ++k) EXPECT_EQ(errors[size_t(k)], "") << "copy " << k;
  // the five samples of object 12, copied eight times, besides the seven stored
  EXPECT_EQ(Rows(*db, u"SELECT COUNT(*) || ' ' || COUNT(DISTINCT SMPID) FROM " + Table(*db, u"MES_MESREG")),
            (std::vector<std::string>{std::to_string(7 + kThreads * 5) + " " + std::to_string(7 + kThreads * 5)}));
}

TEST_P(MeasurementData, CopyingIntoAnotherDatabaseMapsValuesByName) {
  if (GetParam() != "SQLite") GTEST_SKIP() << "two databases need two files";
  StoreFixture(*db);
  other = Open("mes_data_b");
  // the destination's ABC lacks COLOUR and knows a parameter of its own; it has no LDM
  auto reduced = MesLibrary();
  MDT& abc = *reduced->GetDataTypes()->DataType(0);
  abc.MeasurementParameterGroups()->Group(0)->ParamDefs()->AddField(u"EXTRA", u"N", 10, 1, u"EXTRA")->SetField_Grp(u"P01");
  // EXTRA has to be added before the reduction, which keeps only the listed names and takes out
  // COLOUR. The two ABC tables then differ in their columns, so a copy by position would put
  // values into the wrong ones.
  abc.MESPARAM_DATTYPE_ReduceOnFieldList({u"PH", u"EXTRA", u"TAKEN"});
  ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*other, abc, 0, nullptr, {u"PRB"}));
  // Position 2 is CPX, which brings CS1 along. LDM at position 1 is left out on purpose, so sample
  // 3 finds no data type in the target.
  ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*other, *reduced->GetDataTypes()->DataType(2), 0, nullptr, {u"PRB"}));
  AddObjectType(*other);
  MEASUREMENTS_CopyObject(*db, *other, u"BOHR", 3, 12, u"Q00001", u"P00001");
  // Four of the five samples arrive, without the one of type LDM. Unlike a copy inside one
  // database, a copy into another keeps the global ids, also for CPX and CS1, whose types do not
  // ask for them.
  EXPECT_EQ(Rows(*other, u"SELECT INVID || ' ' || DAT_TYPE || ' ' || STAVIXGUID FROM " + Table(*other, u"MES_MESREG")),
            (std::vector<std::string>{"Q000010003PRB001 ABC {G1}", "Q000010003PRB001 CPX {G4}",
                                      "Q000010003PRB001 CS1 {G5}", "Q000010003PRB002 ABC {G2}"}));
  EXPECT_EQ(Rows(*other, u"SELECT CAST(PH AS VARCHAR(20)) FROM " + Table(*other, u"MES_ABCTAB01")),
            (std::vector<std::string>{"6.25", "7.5"}));
}

// A sample without a global id, copied into another database whose data type
// keeps global ids, gets one there; a sample with one keeps it.
TEST_P(MeasurementData, CopyingIntoAnotherDatabaseGivesAGlobalIdWhereTheSampleHasNone) {
  if (GetParam() != "SQLite") GTEST_SKIP() << "two databases need two files";
  StoreFixture(*db);
  // Takes the id from sample 2 only; sample 1 keeps {G1} for comparison.
  db->ExecuteSQL(u"UPDATE " + Table(*db, u"MES_MESREG") + u" SET STAVIXGUID = NULL WHERE SMPID = 2");
  other = Open("mes_data_b");
  auto same = MesLibrary();
  ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*other, *same->GetDataTypes()->DataType(0), 0, nullptr, {u"PRB"}));
  AddObjectType(*other);
  MEASUREMENTS_CopyObject(*db, *other, u"BOHR", 3, 12, u"Q00001", u"P00001");
  // The query returns rows without an id and the row with {G1}. If the list holds just the latter,
  // the other sample was given a new id, whose value cannot be known beforehand.
  EXPECT_EQ(Rows(*other, u"SELECT INVID || ' ' || COALESCE(STAVIXGUID, '-') FROM " + Table(*other, u"MES_MESREG") +
                             u" WHERE STAVIXGUID IS NULL OR STAVIXGUID = '' OR STAVIXGUID = '{G1}'"),
            (std::vector<std::string>{"Q000010003PRB001 {G1}"}));
  // The target knows only ABC, so of the five samples of object 12 just samples 1 and 2 are
  // copied.
  EXPECT_EQ(Count(*other, u"MES_MESREG"), 2);
}

// Between a data type with separate sample date and time and one with a
// time stamp, a copy moves the time of day into the time stamp and back.
TEST_P(MeasurementData, CopyingBetweenTimeStampSettingsKeepsTheTimeOfDay) {
  if (GetParam() != "SQLite") GTEST_SKIP() << "two databases need two files";
  other = Open("mes_data_b");
  auto stamped = MesLibrary();
  MDT& abc = *stamped->GetDataTypes()->DataType(0);
  // The option has to be set before the type is added, as the stored description and the tables
  // are made from it. The type in the first database keeps date and time apart.
  abc.SetOption(MDT::kUseTimeStamp, true);
  ASSERT_TRUE(abc.INFO_UseTimeStamp());
  ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*other, abc, 0, nullptr, {u"PRB"}));
  AddObjectType(*other);
  // Builds an empty table with the complete field list of ABC as the given database defines it.
  // The two definitions differ in the time stamp setting, so each database needs a table of its
  // own.
  auto sample = [&](TPJO_Database& d) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    Type(d, u"ABC").FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
    return t;
  };
  auto source = sample(*db);
  TSClass_Record* r = source->AppendRecord();
  r->SetValue(0, u"P000010012PRB001");
  r->SetValue(1, u"PRB");
  // Field 4 holds the sample date and field 5 the time of day. With a time stamp, field 4 takes
  // both and field 5 stays empty, as the expected values below show.
  r->SetValue(4, u"01.01.2020");
  r->SetValue(5, u"10:30");
  // The position of PH is looked up because it comes after the fixed fields and need not be the
  // same in both databases.
  r->SetValue(Type(*db, u"ABC").FIELDDEFS_DATTYPE_FindFieldIndex(u"PH"), u"7.5");
  MEASUREMENTS_RecordAction(*db, Type(*db, u"ABC"), *r, 0, TExeCmdAction::tecmd_insert);
  struct Case {
    TPJO_Database* from;
    TPJO_Database* to;
    int fromNr, toNr;
    const char16_t *fromPrj, *toPrj, *loaded;
    std::string date, time;
  };
  // The second case starts from the result of the first. 01.01.2020 and 10:30 become 01.01.2020
  // 10:30:00:000 under object 3 of Q00001, and the way back to object 4 of P00001 must split this
  // into the same date and time again.
  const Case cases[] = {{db.get(), other.get(), 12, 3, u"P00001", u"Q00001", u"Q000010003PRB001", "01.01.2020 10:30:00:000", ""},
                        {other.get(), db.get(), 3, 4, u"Q00001", u"P00001", u"P000010004PRB001", "01.01.2020", "10:30"}};
  for (const Case& c : cases) {
    // the copy back keeps the global id: the original makes room for it
    if (c.to == db.get()) MEASUREMENTS_DeleteObject(*db, u"BOHR", u"P00001", 12);
    MEASUREMENTS_CopyObject(*c.from, *c.to, u"BOHR", c.toNr, c.fromNr, c.toPrj, c.fromPrj);
    auto loaded = sample(*c.to);
    // These two checks stop the test when they fail, because the lines after them read record 0.
    ASSERT_TRUE(MEASUREMENTS_LoadDataType(*c.to, c.loaded, Type(*c.to, u"ABC"), nullptr, 0, 0, *loaded));
    ASSERT_EQ(loaded->RecordCount(), 1) << ToUtf8(c.loaded);
    EXPECT_EQ(ToUtf8(loaded->GetRecord(0)->GetValue(4)), c.date) << ToUtf8(c.loaded);
    EXPECT_EQ(ToUtf8(loaded->GetRecord(0)->GetValue(5)), c.time) << ToUtf8(c.loaded);
    EXPECT_EQ(ToUtf8(loaded->GetRecord(0)->GetValue(Type(*c.to, u"ABC").FIELDDEFS_DATTYPE_FindFieldIndex(u"PH"))), "7.5");
  }
}

// ================================================================ converting

TEST_P(MeasurementData, ConvertingKeepsEveryValueAndComment) {
  StoreFixture(*db);
  MDT& abc = Type(*db, u"ABC");
  ASSERT_TRUE(MEASUREMENTS_ConvertDataModel(*db, abc, TMESDataModelConversion::mdmc_toLDM));
  EXPECT_TRUE(abc.Option_LDM());
  EXPECT_FALSE(db->TableInDBExists(Table(*db, u"MES_ABCTAB01")));
  EXPECT_FALSE(db->TableInDBExists(Table(*db, u"MES_ABCTAB02")));
  // The comment moves from its separate row in TAB02 into the value row itself: sample 1 becomes
  // "1 7.5 estimated". Samples 2 and 6 have no comment, which COALESCE shows as a dash instead of
  // turning the whole text into NULL.
  EXPECT_EQ(Rows(*db, u"SELECT CAST(SMPID AS VARCHAR(10)) || ' ' || CAST(MESVALUE AS VARCHAR(20)) || ' ' || "
                      u"COALESCE(MESCOMMENT, '-') FROM " + Table(*db, u"MES_ABCVAL01")),
            (std::vector<std::string>{"1 7.5 estimated", "2 6.25 -", "6 8.5 -"}));
  // COLOUR is a text and goes to the text table. Samples 2 and 6 have none, and an empty column
  // must not become a row.
  EXPECT_EQ(Rows(*db, u"SELECT MESTEXT FROM " + Table(*db, u"MES_ABCTXT01")), (std::vector<std::string>{"red"}));
  // the stored option word carries the long model: a reload agrees
  MEASUREMENTS_LoadSystemData(*db);
  EXPECT_TRUE(Type(*db, u"ABC").Option_LDM());

  // and back: the short form holds the same values again
  ASSERT_TRUE(MEASUREMENTS_ConvertDataModel(*db, Type(*db, u"ABC"), TMESDataModelConversion::mdmc_toSDM));
  // Values that were spread over rows of two tables are gathered in one row per sample again, with
  // NULL for a parameter that had no row.
  EXPECT_EQ(Rows(*db, u"SELECT CAST(SMPID AS VARCHAR(10)) || ' ' || CAST(PH AS VARCHAR(20)) || ' ' || COALESCE(COLOUR, '-') FROM " +
                          Table(*db, u"MES_ABCTAB01")),
            (std::vector<std::string>{"1 7.5 red", "2 6.25 -", "6 8.5 -"}));
  EXPECT_EQ(Rows(*db, u"SELECT MESCOMMENT FROM " + Table(*db, u"MES_ABCTAB02")), (std::vector<std::string>{"estimated"}));
  EXPECT_FALSE(db->TableInDBExists(Table(*db, u"MES_ABCVAL01")));
  // a data type already in the form is not converted
  EXPECT_FALSE(MEASUREMENTS_ConvertDataModel(*db, Type(*db, u"ABC"), TMESDataModelConversion::mdmc_toSDM));
}

TEST_P(MeasurementData, AConversionThatCannotCompleteChangesNothing) {
  if (GetParam() != "SQLite") GTEST_SKIP() << "the column limit and the trigger are SQLite's";
  StoreFixture(*db);
  struct Case {
    const char* name;
    // Prepares the obstacle, either in the loaded description of LDM or in the database.
    std::function<void(MDT&)> arrange;
    TMESDataModelConversion direction;
    // True if the conversion is to throw; false if it is to return false after showing one dialog.
    bool raises;
  } cases[] = {
      {"too many columns for the short form",
       [&](MDT& ldm) {
         TSClass_FieldDefs& defs = *ldm.MeasurementParameterGroups()->Group(0)->ParamDefs();
         // 2100 more parameters exceed SQLite's default limit of 2000 columns per table. The long
         // model has no trouble with them, as it needs no column per parameter.
         for (int i = 0; i < 2100; ++i)
           defs.AddField(u"X" + IntToStr(i), u"N", 10, 1, u"X" + IntToStr(i))->SetField_Grp(u"P01");
       },
       TMESDataModelConversion::mdmc_toSDM, false},
      {"a value row refused on the way",
       [&](MDT&) {
         // A table with the name of the second short-form table already stands in the database, so
         // the conversion runs into an error after it has begun.
         db->ExecuteSQL(u"CREATE TABLE " + Table(*db, u"MES_LDMTAB02") + u" (X INTEGER)");
       },
       TMESDataModelConversion::mdmc_toSDM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto copy = TS_Stavix::CreateRoot<MDT>();
    // The copy is taken before the obstacle is set up and assigned back at the end of the round.
    // Otherwise the 2100 parameters of the first case would still be in the description during the
    // second, which would then stop for the wrong reason.
    copy->AssignClass(&Type(*db, u"LDM"));
    c.arrange(Type(*db, u"LDM"));
    const auto before = AllCounts(*db);
    // Dialogs from the setup or the previous round must not count, since exactly one is expected.
    dialogs_.clear();
    if (c.raises) {
      try {
        MEASUREMENTS_ConvertDataModel(*db, Type(*db, u"LDM"), c.direction);
        ADD_FAILURE() << "no error";
      } catch (const std::exception& e) {
        EXPECT_NE(ToUtf8(GetErrorText(e, false)).find("The conversion of the data type could not be carried out!"),
                  std::string::npos);
      }
    } else {
      EXPECT_FALSE(MEASUREMENTS_ConvertDataModel(*db, Type(*db, u"LDM"), c.direction));
      ASSERT_EQ(dialogs_.size(), 1u);
      EXPECT_NE(dialogs_[0].find("cannot be created in the target database in the small datamodel"), std::string::npos);
    }
    // Description and database must agree after the failure: the type still says long model, its
    // value table exists, and no first table of the short form is left over.
    EXPECT_TRUE(Type(*db, u"LDM").Option_LDM());
    EXPECT_EQ(AllCounts(*db), before);
    EXPECT_TRUE(db->TableInDBExists(Table(*db, u"MES_LDMVAL01")));
    EXPECT_FALSE(db->TableInDBExists(Table(*db, u"MES_LDMTAB01")));
    Type(*db, u"LDM").AssignClass(copy.get());
  }
}

// ================================================================ structure changes

// The tables the traced statements write to (prefix removed), in order, each once.
std::vector<std::string> WrittenTables() {
  std::vector<std::string> out;
  // There are no lines to read when nothing is being traced. The caller reads the list before it
  // stops the trace.
  const std::vector<String>* lines = SQLTraceLines();
  if (!lines) return out;
  // The expression is anchored at the start, so a SELECT does not match. The second group takes
  // the table name up to the next space: INSERT INTO STAVIX_SYS_MESSTRS (...) gives SYS_MESSTRS
  // once the seven characters of the prefix are cut off.
  static const std::regex write("^\\s*(INSERT INTO|DELETE FROM|UPDATE|ALTER TABLE|CREATE TABLE|DROP TABLE) (\\S+)");
  for (const String& l : *lines) {
    std::smatch m;
    const std::string text = ToUtf8(l);
    if (!std::regex_search(text, m, write)) continue;
    std::string t = m[2].str();
    if (t.rfind("STAVIX_", 0) == 0) t = t.substr(7);
    // A linear search instead of a set keeps the order of the first write, which the test compares
    // too.
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return out;
}

TEST_P(MeasurementData, DeletingAComplexDataTypeRemovesItsWholeTree) {
  StoreFixture(*db);
  // A sub data type cannot be deleted on its own; it goes only with its parent in the next step.
  EXPECT_THROW(MEASUREMENTS_DeleteDataType(*db, Type(*db, u"CS1")), EStavixError);
  MEASUREMENTS_DeleteDataType(*db, Type(*db, u"CPX"));
  for (const char16_t* t : {u"MES_CPXTAB01", u"MES_CPXTAB02", u"MES_CS1TAB01", u"MES_CS1TAB02"})
    EXPECT_FALSE(db->TableInDBExists(Table(*db, t))) << ToUtf8(t);
  // Besides the tables, the rows in the register and in the system tables must be gone for both
  // CPX and CS1, or a later load would find references to a type that does not exist.
  EXPECT_EQ(Rows(*db, u"SELECT DISTINCT DAT_TYPE FROM " + Table(*db, u"MES_MESREG")), (std::vector<std::string>{"ABC", "LDM"}));
  EXPECT_EQ(Rows(*db, u"SELECT DAT_TYPE FROM " + Table(*db, u"SYS_DATTYPES")), (std::vector<std::string>{"ABC", "LDM"}));
  EXPECT_EQ(Rows(*db, u"SELECT DAT_TYPE FROM " + Table(*db, u"SYS_INVTABS")), (std::vector<std::string>{"ABC", "LDM"}));
  EXPECT_EQ(Rows(*db, u"SELECT DAT_TYPE FROM " + Table(*db, u"SYS_DATRELAT")), std::vector<std::string>{});
  EXPECT_EQ(MEASUREMENTS_DatabaseINV(*db)->FindDataType(u"CS1"), nullptr);
  // the stored description agrees
  MEASUREMENTS_LoadSystemData(*db);
  EXPECT_EQ(MEASUREMENTS_DatabaseINV(*db)->GetDataTypes()->Count(), 2);
}

TEST_P(MeasurementData, AFailedDeletionOfADataTypeKeepsItWhole) {
  if (GetParam() != "SQLite") GTEST_SKIP() << "the trigger is SQLite's";
  StoreFixture(*db);
  // The lock is on the system table and not on the value tables, so the deletion can get some way
  // before it fails.
  db->ExecuteSQL(u"CREATE TRIGGER DATTYPES_LOCK BEFORE DELETE ON " + Table(*db, u"SYS_DATTYPES") +
                 u" BEGIN SELECT RAISE(ABORT, 'types locked'); END");
  const auto before = AllCounts(*db);
  MDT& cpx = Type(*db, u"CPX");
  try {
    MEASUREMENTS_DeleteDataType(*db, cpx);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(ToUtf8(GetErrorText(e, false)).find("could not be removed"), std::string::npos);
  }
  EXPECT_EQ(AllCounts(*db), before);
  // Compares addresses: the description must still hold the very same object, so references that
  // callers keep remain valid after the failure.
  EXPECT_EQ(&Type(*db, u"CPX"), &cpx);
  EXPECT_NE(MEASUREMENTS_DatabaseINV(*db)->FindDataType(u"CS1"), nullptr);
  // CS1 appears here although the library lists only the root types for PRB; adding CPX entered
  // its sub type as well.
  EXPECT_EQ(Rows(*db, u"SELECT DAT_TYPE FROM " + Table(*db, u"SYS_INVTABS")),
            (std::vector<std::string>{"ABC", "CPX", "CS1", "LDM"}));
}

TEST_P(MeasurementData, ExtendingADataTypeAddsOnlyWhatItLacks) {
  StoreFixture(*db);
  auto wider = MesLibrary();
  // Positions 0 and 1 are ABC and LDM; both get the number DEPTHX and the text REMARKX.
  for (int i = 0; i < 2; ++i)
    for (const char16_t* name : {u"DEPTHX", u"REMARKX"})
      wider->GetDataTypes()->DataType(i)->MeasurementParameterGroups()->Group(0)->ParamDefs()->AddField(
          name, String(name) == u"DEPTHX" ? u"N" : u"C", String(name) == u"DEPTHX" ? 10 : 30,
          String(name) == u"DEPTHX" ? 2 : 0, name)->SetField_Grp(u"P01");
  struct Case {
    const char* name;
    int sourceIndex;
    std::vector<const char16_t*> selection;  // empty: all
    std::vector<std::string> written;
  } cases[] = {
      {"a selection of parameters the type has", 1, {u"TEMP", u"NOTE"}, {}},
      {"the long model changes only the description", 1, {}, {"SYS_MESSTRS", "SYS_STFGRP"}},
      {"the short model adds the columns", 0, {u"DEPTHX"}, {"MES_ABCTAB01", "SYS_MESSTRS", "SYS_STFGRP"}},
  };
  // The cases build on each other in the same database. The first asks only for parameters LDM has
  // already and must write nothing, the second adds both new ones to LDM, and the third adds only
  // DEPTHX to ABC.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto selection = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    // Only the names count for the selection; type and length are placeholders, as the number TEMP
    // is listed here with type letter C.
    for (const char16_t* n : c.selection) selection->AddField(n, u"C", 10, 0);
    // The trace covers the extension alone, so statements from the setup do not show up among the
    // written tables.
    StartSQLTrace();
    MEASUREMENTS_ExtendDataType(*db, *wider->GetDataTypes()->DataType(c.sourceIndex),
                                c.selection.empty() ? nullptr : selection.get());
    auto written = WrittenTables();
    StopSQLTrace();
    std::erase_if(written, [](const std::string& t) { return t.find("_R") != std::string::npos; });  // a rebuild's copy
    EXPECT_EQ(written, c.written);
  }
  EXPECT_NE(Type(*db, u"LDM").MESPARAM_DATTYPE_FindFieldDef(u"REMARKX"), nullptr);
  // REMARKX was in the source but not in the selection, so ABC must not have it.
  EXPECT_EQ(Type(*db, u"ABC").MESPARAM_DATTYPE_FindFieldDef(u"REMARKX"), nullptr);
  // the new column takes values; the stored description knows the parameters
  db->ExecuteSQL(u"UPDATE " + Table(*db, u"MES_ABCTAB01") + u" SET DEPTHX = 1.25 WHERE SMPID = 1");
  MEASUREMENTS_LoadSystemData(*db);
  EXPECT_NE(Type(*db, u"ABC").MESPARAM_DATTYPE_FindFieldDef(u"DEPTHX"), nullptr);
  EXPECT_NE(Type(*db, u"LDM").MESPARAM_DATTYPE_FindFieldDef(u"DEPTHX"), nullptr);
  // Samples 1, 2 and 6 are still there, also if the table was rebuilt to get its new column.
  EXPECT_EQ(Count(*db, u"MES_ABCTAB01"), 3);
}

// A parameter is stored in the group that holds it, also when its field
// definition names no group.
TEST_P(MeasurementData, ParametersWithoutTheirGroupNameSurviveTheReload) {
  auto source = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  MDT& dt = *source->GetDataTypes()->AddDataType();
  dt.SetDescriptor(u"NGR");
  dt.SetDisplayNameCLDefault(u"No group names");
  for (const char16_t* g : {u"G01", u"G02"}) {
    TSClass_MeasurementParameterGroup* group = dt.MeasurementParameterGroups()->AddGroup();
    group->SetDescriptor(g);
    group->SetDisplayNameCLDefault(g);
    const String name = String(u"VAL") + g;
    // The group name is not set on the field, unlike in MesFill, so the position inside the group
    // is all that tells where the parameter belongs.
    group->ParamDefs()->AddField(name, u"N", 10, 2, name);
  }
  TSClass_MeasurementInvType* prb = source->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  prb->DataTypes()->AddString(u"NGR");
  ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*db, dt, 0, nullptr, {u"PRB"}));
  MEASUREMENTS_LoadSystemData(*db);
  const TSClass_MeasurementParameterGroups& groups = *Type(*db, u"NGR").MeasurementParameterGroups();
  ASSERT_EQ(groups.Count(), 2);
  for (int g = 0; g < 2; ++g) {
    const TSClass_FieldDefs& defs = *groups.Group(g)->ParamDefs();
    ASSERT_EQ(defs.Count(), 1) << ToUtf8(groups.Group(g)->Descriptor());
    // Each parameter carries the name of its group, VALG01 and VALG02, so a mix-up of the two
    // groups would show after the reload.
    EXPECT_EQ(defs.Field(0)->Field_Name(), u"VAL" + groups.Group(g)->Descriptor());
  }
}

// A parameter whose field name a supported database reserves is refused
// before any table is created; other names pass.
TEST_P(MeasurementData, ReservedParameterNamesAreRefusedBeforeAnyTable) {
  // The text is taken from the message table, so the check does not depend on its wording.
  const std::string refusal = ToUtf8(GetMessage(5222));
  // Whole names are compared: OFFSET is refused and OFFSETX passes. VALUE, YEAR and LEVEL show
  // that a word with a meaning in SQL is not refused for that alone.
  struct Case {
    const char16_t* descriptor;
    const char16_t* parameter;
    bool refused;
  } cases[] = {
      {u"RS1", u"OFFSET", true}, {u"RS2", u"LIMIT", true},   {u"RS3", u"SELECT", true},
      {u"RS4", u"VALUE", false}, {u"RS5", u"YEAR", false},    {u"RS6", u"OFFSETX", false},
      {u"RS7", u"PH", false},    {u"RS8", u"LEVEL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.parameter));
    auto source = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    // DEPTH is an ordinary name next to the one under test; a single reserved name is enough to
    // refuse the whole type.
    MesFill(*source->GetDataTypes()->AddDataType(), {c.descriptor, 0, {{u"DEPTH", u"N"}, {c.parameter, u"N"}}});
    TSClass_MeasurementInvType* prb = source->GetInvTypes()->AddInvType();
    prb->SetDescriptor(u"PRB");
    prb->DataTypes()->AddString(c.descriptor);
    const String tab01 = Table(*db, String(u"MES_") + c.descriptor + u"TAB01");
    if (!c.refused) {
      EXPECT_TRUE(MEASUREMENTS_ROOT_AddDataType(*db, *source->GetDataTypes()->DataType(0), 0, nullptr, {u"PRB"}));
      EXPECT_TRUE(db->TableInDBExists(tab01));
      continue;
    }
    try {
      MEASUREMENTS_ROOT_AddDataType(*db, *source->GetDataTypes()->DataType(0), 0, nullptr, {u"PRB"});
      ADD_FAILURE() << "not refused";
    } catch (const std::exception& e) {
      const std::string text = ToUtf8(GetErrorText(e, false));
      EXPECT_NE(text.find(refusal), std::string::npos) << text;
      EXPECT_NE(text.find(" :   " + ToUtf8(c.parameter)), std::string::npos) << text;
    }
    // The refusal must leave no trace in three places: no table, no entry in the loaded
    // description, and no row in the system table.
    EXPECT_FALSE(db->TableInDBExists(tab01));
    EXPECT_EQ(MEASUREMENTS_DatabaseINV(*db)->FindDataType(c.descriptor), nullptr);
    EXPECT_EQ(Rows(*db, u"SELECT DAT_TYPE FROM " + Table(*db, u"SYS_DATTYPES") + u" WHERE DAT_TYPE = '" +
                            c.descriptor + u"'"),
              std::vector<std::string>{});
  }
  // extending a data type by such a parameter changes nothing
  auto wider = MesLibrary();
  wider->GetDataTypes()->DataType(0)->MeasurementParameterGroups()->Group(0)->ParamDefs()->AddField(
      u"OFFSET", u"N", 10, 2, u"Offset")->SetField_Grp(u"P01");
  const auto before = Rows(*db, u"SELECT FIELD_NAME FROM " + Table(*db, u"SYS_MESSTRS"));
  // The same names are checked when an existing type is extended, before its description or its
  // stored rows change.
  EXPECT_THROW(MEASUREMENTS_ExtendDataType(*db, *wider->GetDataTypes()->DataType(0), nullptr), std::exception);
  EXPECT_EQ(Rows(*db, u"SELECT FIELD_NAME FROM " + Table(*db, u"SYS_MESSTRS")), before);
  EXPECT_EQ(Type(*db, u"ABC").MESPARAM_DATTYPE_FindFieldDef(u"OFFSET"), nullptr);
}

// The system description's options reach a data type that an extension changed.
TEST_P(MeasurementData, ExtendingTakesUpTheSystemOptionsOfTheDataType) {
  struct Case {
    const char* name;
    std::function<void(const MDT&)> extend;
  } cases[] = {
      {"extending by parameters", [&](const MDT& source) { MEASUREMENTS_ExtendDataType(*db, source, nullptr); }},
      {"extending from another description",
       [&](const MDT& source) {
         MEASUREMENTS_ExtendDataTypeFrom(*db, source, {u"PRB"}, uint8_t(TCopyObjectOption::cpop_addParameters));
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from an empty library folder, so that the only system type is the ABC added here. It
    // has no parameters, only the option, and so the option is all that can be taken over from it.
    LoadSystemMeasurementDescription(mestest::EmptySystemLibraryFolder());
    MDT* system = GetSystemMeasurementDescription()->GetDataTypes()->AddDataType();
    MesFill(*system, {u"ABC", 1u << MDT::kShowIonBalance, {}});
    // Clears the bit in the database's type. The first case sets it, and without this line the
    // second would pass even if it took over nothing.
    Type(*db, u"ABC").SetOptions(Type(*db, u"ABC").Options() & ~(1u << MDT::kShowIonBalance));
    auto wider = MesLibrary();
    // Each round needs a new name, EXTRA1 and then EXTRA2, because an extension by a parameter
    // that ABC already has would change nothing.
    const String name = u"EXTRA" + IntToStr(++n);
    wider->GetDataTypes()->DataType(0)->MeasurementParameterGroups()->Group(0)->ParamDefs()->AddField(
        name, u"N", 10, 2, name)->SetField_Grp(u"P01");
    c.extend(*wider->GetDataTypes()->DataType(0));
    EXPECT_NE(Type(*db, u"ABC").MESPARAM_DATTYPE_FindFieldDef(name), nullptr);
    EXPECT_TRUE(Type(*db, u"ABC").Option_ShowIonBalance());
    // The system description is shared by the whole program and has to be released, or later tests
    // would see this ABC.
    FreeSystemMeasurementDescription();
  }
}

// Structure changes that fail half-way, also on a server whose table
// statements end the transaction they stand in (MariaDB).
class MeasurementStructureChanges : public MeasurementData {};

TEST_P(MeasurementStructureChanges, AFailedColumnAdditionLeavesTheDataTypeAsItWas) {
  StoreFixture(*db);
  auto wider = MesLibrary();
  // Two parameters are needed: the first column can be added, and the failure at the second must
  // then undo it.
  for (const char16_t* name : {u"FIRSTX", u"SECONDX"})
    wider->GetDataTypes()->DataType(0)->MeasurementParameterGroups()->Group(0)->ParamDefs()->AddField(
        name, u"N", 10, 2, name)->SetField_Grp(u"P01");
  // the table holds a column of the second name already: its addition fails
  db->ExecuteSQL(u"ALTER TABLE " + Table(*db, u"MES_ABCTAB01") + u" ADD SECONDX INTEGER");
  const auto before = Rows(*db, u"SELECT FIELD_NAME FROM " + Table(*db, u"SYS_MESSTRS"));
  try {
    MEASUREMENTS_ExtendDataType(*db, *wider->GetDataTypes()->DataType(0), nullptr);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    const std::string text = ToUtf8(GetErrorText(e, false));
    EXPECT_NE(text.find("The extension to the data type 'Type ABC'"), std::string::npos) << text;
    EXPECT_NE(text.find("changing the data model may help"), std::string::npos) << text;
  }
  EXPECT_EQ(Rows(*db, u"SELECT FIELD_NAME FROM " + Table(*db, u"SYS_MESSTRS")), before);
  EXPECT_EQ(Type(*db, u"ABC").MESPARAM_DATTYPE_FindFieldDef(u"FIRSTX"), nullptr);
  // The statement has to fail because the column does not exist. Where a table statement cannot be
  // rolled back, as on MariaDB, the column must have been removed again explicitly.
  EXPECT_THROW(db->ExecuteSQL(u"SELECT FIRSTX FROM " + Table(*db, u"MES_ABCTAB01")), std::exception);
}

// A system table whose rows cannot be deleted, by a trigger of the server's
// own kind (PostgreSQL, whose table statements stay in the transaction, is
// covered by SQLite's case).
bool LockDeletions(TPJO_Database& d, const std::string& kind, const String& table) {
  // Both triggers only fire for a row that is really deleted, so the table must hold a matching
  // one. The false for other backends tells the caller to skip the test.
  if (kind == "SQLite") {
    d.ExecuteSQL(u"CREATE TRIGGER LOCK_ROWS BEFORE DELETE ON " + table +
                 u" BEGIN SELECT RAISE(ABORT, 'rows locked'); END");
  } else if (kind == "MariaDB") {
    d.ExecuteSQL(u"CREATE TRIGGER LOCK_ROWS BEFORE DELETE ON " + table +
                 u" FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rows locked'");
  } else {
    return false;
  }
  return true;
}

TEST_P(MeasurementStructureChanges, AFailedDeletionLeavesTheDataTypeWithItsTables) {
  StoreFixture(*db);
  if (!LockDeletions(*db, GetParam(), Table(*db, u"SYS_DATTYPES"))) GTEST_SKIP() << "no trigger here";
  const auto before = AllCounts(*db);
  EXPECT_THROW(MEASUREMENTS_DeleteDataType(*db, Type(*db, u"CPX")), std::exception);
  // On MariaDB a DROP TABLE commits at once and cannot be rolled back. The tables can only still
  // be here if they are not dropped before the rows in the system tables have been deleted.
  for (const char16_t* t : {u"MES_CPXTAB01", u"MES_CS1TAB01"}) EXPECT_TRUE(db->TableInDBExists(Table(*db, t))) << ToUtf8(t);
  EXPECT_EQ(AllCounts(*db), before);
  EXPECT_EQ(Rows(*db, u"SELECT DAT_TYPE FROM " + Table(*db, u"SYS_DATTYPES")),
            (std::vector<std::string>{"ABC", "CPX", "CS1", "LDM"}));
}

TEST_P(MeasurementStructureChanges, AFailedDropOfParametersLeavesTheirColumns) {
  StoreFixture(*db);
  if (!LockDeletions(*db, GetParam(), Table(*db, u"SYS_MESSTRS"))) GTEST_SKIP() << "no trigger here";
  const auto before = Rows(*db, u"SELECT FIELD_NAME FROM " + Table(*db, u"SYS_MESSTRS"));
  auto drop = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  // The parameters to drop are handed over as a field list, which is independent of the
  // definitions in the data type.
  drop->AddField(u"PH", u"N", 10, 3);
  EXPECT_THROW(MEASUREMENTS_DropDataTypeFields(*db, Type(*db, u"ABC"), *drop), std::exception);
  EXPECT_EQ(Rows(*db, u"SELECT FIELD_NAME FROM " + Table(*db, u"SYS_MESSTRS")), before);
  // The column and its value survive, which on MariaDB again requires that the column is dropped
  // only after the stored description has changed.
  EXPECT_EQ(Rows(*db, u"SELECT PH FROM " + Table(*db, u"MES_ABCTAB01") + u" WHERE SMPID = 1"),
            (std::vector<std::string>{"7.5"}));
  EXPECT_NE(Type(*db, u"ABC").MESPARAM_DATTYPE_FindFieldDef(u"PH"), nullptr);
}

TEST_P(MeasurementData, DroppingParametersDeletesTheirValues) {
  StoreFixture(*db);
  auto drop = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  drop->AddField(u"NOTE", u"C", 30, 0);
  MEASUREMENTS_DropDataTypeFields(*db, Type(*db, u"LDM"), *drop);
  // In the long model dropping a parameter deletes its rows. The text table is empty afterwards,
  // while the two TEMP values of samples 3 and 7 stay.
  EXPECT_EQ(Count(*db, u"MES_LDMTXT01"), 0);
  EXPECT_EQ(Count(*db, u"MES_LDMVAL01"), 2);
  EXPECT_EQ(Type(*db, u"LDM").MESPARAM_DATTYPE_FindFieldDef(u"NOTE"), nullptr);

  // Empties the list for its second use; NOTE is no parameter of ABC.
  drop->FreeAll();
  drop->AddField(u"PH", u"N", 10, 3);
  MEASUREMENTS_DropDataTypeFields(*db, Type(*db, u"ABC"), *drop);
  EXPECT_EQ(Count(*db, u"MES_ABCTAB02"), 0);  // the comment of the dropped value
  EXPECT_EQ(Rows(*db, u"SELECT COLOUR FROM " + Table(*db, u"MES_ABCTAB01") + u" WHERE SMPID = 1"),
            (std::vector<std::string>{"red"}));
  // In the short model the column itself disappears, while the other columns of the same row, like
  // COLOUR above, keep their values.
  EXPECT_THROW(db->ExecuteSQL(u"SELECT PH FROM " + Table(*db, u"MES_ABCTAB01")), std::exception);
  MEASUREMENTS_LoadSystemData(*db);
  EXPECT_EQ(Type(*db, u"ABC").MESPARAM_DATTYPE_FindFieldDef(u"PH"), nullptr);
  EXPECT_EQ(Type(*db, u"LDM").MESPARAM_DATTYPE_FindFieldDef(u"NOTE"), nullptr);
}

TEST_P(MeasurementData, DataTypesOfObjectTypesComeOverFromAnotherDatabase) {
  if (GetParam() != "SQLite") GTEST_SKIP() << "two databases need two files";
  other = Open("mes_data_c");
  AddObjectType(*other);
  auto narrow = MesLibrary();
  // The target starts out smaller than the source in three ways: ABC has only PH, CPX has no sub
  // type, and LDM is missing altogether.
  narrow->GetDataTypes()->DataType(0)->MESPARAM_DATTYPE_ReduceOnFieldList({u"PH"});
  MDT& cpx = *narrow->GetDataTypes()->DataType(2);
  static_cast<TSClass_MeasurementDataTypeGroup*>(cpx.MeasurementDataTypeGroups()->At(0))->MeasurementDataTypes()->FreeAll();
  ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*other, *narrow->GetDataTypes()->DataType(0), 0, nullptr, {u"PRB"}));
  ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*other, cpx, 0, nullptr, {u"PRB"}));

  // without the options only the sub data types follow
  MEASUREMENTS_ExtendObjectsDataTypes(*other, u"BOHR", *db, 0);
  // Option 0 adds neither parameters nor root types.
  EXPECT_EQ(Type(*other, u"ABC").MESPARAM_DATTYPE_FindFieldDef(u"COLOUR"), nullptr);
  EXPECT_EQ(MEASUREMENTS_DatabaseINV(*other)->FindDataType(u"LDM"), nullptr);
  EXPECT_NE(MEASUREMENTS_DatabaseINV(*other)->FindDataType(u"CS1"), nullptr);
  EXPECT_TRUE(other->TableInDBExists(Table(*other, u"MES_CS1TAB01")));
  // the relation rows name the new sub data type
  EXPECT_EQ(Rows(*other, u"SELECT RELAT_NAME FROM " + Table(*other, u"SYS_DATRELAT") + u" WHERE RELAT_NAME = 'CS1'"),
            (std::vector<std::string>{"CS1"}));

  // The options are bits and can be combined: one brings in missing data types such as LDM, the
  // other adds missing parameters such as COLOUR to types that exist on both sides.
  MEASUREMENTS_ExtendObjectsDataTypes(*other, u"BOHR", *db,
                                      uint8_t(TCopyObjectOption::cpop_addDataTypes) |
                                          uint8_t(TCopyObjectOption::cpop_addParameters));
  EXPECT_NE(Type(*other, u"ABC").MESPARAM_DATTYPE_FindFieldDef(u"COLOUR"), nullptr);
  EXPECT_TRUE(other->TableInDBExists(Table(*other, u"MES_LDMVAL01")));
  MEASUREMENTS_LoadSystemData(*other);
  // After the reload the description comes from the system tables, so three root types here mean
  // that the additions were stored and not only made in memory.
  EXPECT_EQ(MEASUREMENTS_DatabaseINV(*other)->GetDataTypes()->Count(), 3);
  EXPECT_NE(MEASUREMENTS_DatabaseINV(*other)->FindDataType(u"CS1"), nullptr);
  EXPECT_NE(Type(*other, u"ABC").MESPARAM_DATTYPE_FindFieldDef(u"TAKEN"), nullptr);
}

// The backend name becomes the last part of the test name. gtest accepts only letters, digits and
// underscores there, so a new backend must be named accordingly.
INSTANTIATE_TEST_SUITE_P(Backends, MeasurementData, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });
// MariaDB takes part only here, because its table statements commit by themselves and a failed
// structure change has to be undone without a rollback.
INSTANTIATE_TEST_SUITE_P(Backends, MeasurementStructureChanges, ::testing::Values("SQLite", "PostgreSQL", "MariaDB"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
