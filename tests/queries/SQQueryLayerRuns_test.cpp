// Layer-query runs over the locations of an object query, written into the
// layer-query tables of a SQLite project database in the application's
// registry: two locations of the layer query's object type and one of
// another type.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "QueryTestSupport.h"
#include "SandLayerQuery.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_IDList.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_Record.h"
#include "model/TS_TableData.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_PrjDefs.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SVQ_Clausel.h"
#include "queries/TS_SVQ_DefinitionCollections.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;

namespace {

// Fixture for layer runs, calculations, exports and imports over an object query. Each test gets a
// registry folder of its own with three locations in DEMO01, already found by query, so
// ObjectAt(i) is the location with LOCID i + 1; many tests index by that. Derived fixtures set
// their flags before calling this SetUp, or add rows and types after it.
class SQQueryLayerRunsTest : public ::testing::Test {
 protected:
  // The order matters: classes and services are registered before anything is created from them,
  // the object types are defined before their LOC tables are made, and the tables exist before
  // rows go in. The object query runs last, so it sees the three register rows; names changed in
  // the database later do not reach its objects by themselves.
  void SetUp() override {
    sqtest::PrepareQueries();
    RegisterQueryObjectQueryServices();
    AddLayerQueryClasses();
    AddObjectsClasses();  // the register values of a location object
    db = sqtest::OpenTwoProjectRegistry("qslq", folder_);
    sqtest::AddTestLocType(*db);
    AddLayerType();
    db->TABLES_CheckObjectTypeLOCTables(u"TESTLOC");
    db->TABLES_CheckObjectTypeLOCTables(u"KABLOKAT");
    // DEMO01: 1 a TESTLOC, 2 and 3 of the layer type with 2 and 3 layers
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, LONGNAME) VALUES "
                   u"('DEMO01', 1, 'TESTLOC', 'DEMO010001TES000', 'T1'), "
                   u"('DEMO01', 2, 'KABLOKAT', 'DEMO010002LOC000', 'L2'), "
                   u"('DEMO01', 3, 'KABLOKAT', 'DEMO010003LOC000', 'L3')");
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_TLHEAD (PRJ_ID, LOCID) VALUES ('DEMO01', 1)");
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LQHEAD (PRJ_ID, LOCID, RECID) VALUES ('DEMO01', 2, 1), ('DEMO01', 3, 1)");
    // DEPTH is the base of a layer, and its top is the base before it. Location 2 with the bases
    // 1.5 and 4.0 therefore has the layers 0.0-1.5 and 1.5-4.0, which is what the run and export
    // tests expect.
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LQLAYER (PRJ_ID, LOCID, RECID, DEPTH, SOIL) VALUES "
                   u"('DEMO01', 2, 1, 1.5, 'S'), ('DEMO01', 2, 2, 4.0, 'T'), "
                   u"('DEMO01', 3, 1, 2.0, 'S'), ('DEMO01', 3, 2, 3.0, 'T'), ('DEMO01', 3, 3, 6.0, 'S')");

    query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    TSClass_SQSingleQuery* single = query->Queries()->UnionQueries()->AddQuery();
    single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
    // PRJ_ID is selected because the query runs without a project, and LONGNAME supplies the
    // visible names the tests compare (T1, L2, L3). The ORDER BY fixes the object indexes.
    single->SetUserSQLText(u"SELECT PRJ_ID, LOCID, LONGNAME FROM STAVIX_LOC_LOCREG ORDER BY LOCID");
    query->ExecuteQuery(*db, nullptr, 0);
    group = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    // A group is not executed: it holds what is put into it. Here it starts empty and collects the
    // locations that a run or a check reports.
    group->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);

    layerQuery = sqtest::SandLayerQuery(u"kablokat");  // letter case does not count
  }

  // The query objects go before the application and its configuration are freed. The configuration
  // hook is process-wide and is cleared so that the next test does not start with it. The folder
  // is removed last, with an error code, so a file that cannot be deleted does not throw out of
  // the teardown.
  void TearDown() override {
    layerQuery.reset();
    group.reset();
    query.reset();
    FreeStavixApplication();
    FreeStavixConfig();
    PJO_OpenServices().MainConfigFileName = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // The object type KABLOKAT (its layer table is the one its layer queries
  // read): head table LQHEAD and layer table LQLAYER (bases in DEPTH, a SOIL code).
  void AddLayerType() {
    // Defines the type in the database's own object type definitions. Tables are appended in the
    // order of the add calls, and that order shows in the results: the version test expects the
    // versions of a location before its LQLAYER. The final structure check comes after the last
    // table has been added.
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"KABLOKAT", u"Layer type", 0);
    // Builds one table of the type from the fields of a system structure, adds the extra fields
    // its kind needs, then describes it and enters its name with the type. Kind 1 is the head
    // table, 2 a layer table, 18 and 19 the title and detail tables of layer versions.
    auto add = [&](const char16_t* desc, const char16_t* system, int kind) {
      auto* ts = static_cast<TSClass_TableStructure*>(
          otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
      // The field names LSOIL as its dictionary. This fixture loads none; the classification
      // fixture registers one with the codes S and T, since its clauses search for them.
      if (kind == 2 || kind == 19) ts->FieldDefs()->AddField(u"SOIL", u"C", 10, 0)->SetField_Dic(u"LSOIL");
      if (kind == 1)
        for (const char16_t* f : {u"XCOORD", u"YCOORD", u"ZCOORDB"})
          if (!ts->FieldDefs()->FindFieldDef(f)) ts->FieldDefs()->AddField(f, u"N", 15, 3);
      // what the imports match the locations by and write into
      if (kind == 1)
        for (const char16_t* f : {u"DOCNAME", u"REMARK"})
          if (!ts->FieldDefs()->FindFieldDef(f)) ts->FieldDefs()->AddField(f, u"C", 40, 0);
      // Renumbering waits until the last field is in, because the fields added above come after
      // those taken from the system structure.
      ts->FieldDefs()->RenumberFieldCnt();
      ts->Description()->SetTab_Desc(desc);
      ts->Description()->SetTab_Type(uint16_t(kind));
      if (kind == 1) ts->Description()->SetFlag(0, true);
      ts->Description()->SetTab_InvestigationType(u"LOC");
      type->TableNames()->AddString(desc);
    };
    add(u"LQHEAD", u"LOCHEAD", 1);
    if (withVersions_) {
      // layer descriptions in versions, ahead of the plain layer table
      add(u"LQVTIT", u"LOCSVZN", 18);
      add(u"LQVDET", u"LOCDEPTV", 19);
    }
    add(u"LQLAYER", u"LOCDEPTH", 2);
    // GDESC has to be the last table added: the lines below reach it as the last structure of the
    // collection, at Count() - 1.
    if (withGroundDescription_) {
      add(u"GDESC", u"LOCDEPTN", 2);
      // the table holds class data: a ground description
      TSClass_TableStructures& all = *otd.TableStructures();
      all.Structure(all.Count() - 1)->Description()->SetTab_Opt(0x500);
    }
    otd.CheckObjectTypeStructures();
  }

  // Reads a one-column result as trimmed UTF-8 strings, one per row. Tests that compare several
  // fields join them in SQL with ||. A NULL in any part makes the whole joined text NULL, which
  // arrives here as an empty string, so nullable parts need COALESCE.
  std::vector<std::string> Column(const String& sql) {
    std::vector<String> values;
    db->ReadFieldValues(sql, &values);
    std::vector<std::string> out;
    for (const String& v : values) out.push_back(ToUtf8(Ext_Str::Trim(v)));
    return out;
  }

  std::string folder_;
  // Both flags are read in AddLayerType, so a derived fixture has to set them before it calls the
  // base SetUp; setting them afterwards has no effect on the tables.
  bool withGroundDescription_ = false;
  bool withVersions_ = false;
  // Points to the database opened in the registry. The fixture does not delete it, and it must not
  // be used after TearDown has freed the application.
  TPJO_Database* db = nullptr;
  StavixPtr<TSClass_SQQuery> query, group;
  StavixPtr<TSClass_SVQ_LayerQuery> layerQuery;
};

// Two runs over the same locations. The first gives a group and a comment, the second neither;
// both write five layer rows, under the ids 1 and 2. The location of type TESTLOC gets no layer
// rows and is reported through the group instead.
TEST_F(SQQueryLayerRunsTest, ARunWritesItsRowsUnderANewIdAndRemarksTheOtherType) {
  ASSERT_EQ(query->ObjectCount(), 3);
  TPJO_PrjDefs definitions;
  uint16_t first = 0, second = 0;
  // The arguments come back in the run's row checked below: operation type and id 1 with its name
  // Sands, the comment "first" and the option 7. The last argument receives the new id.
  EXPECT_EQ(query->DoSLQ(*db, kPrjDefDatabaseID, definitions, *layerQuery, TSVQ_Operation::slqo_class, 1,
                         group.get(), u"first", 7, first),
            1);
  EXPECT_EQ(first, 1);
  ASSERT_EQ(group->ObjectCount(), 1);
  // The group's entry has the reason in front of the location's name: T1 was left out because of
  // its location type. The name in the query itself stays as it was.
  EXPECT_EQ(group->ObjectAt(0)->VisName(), u"LOCTYPE: T1");
  EXPECT_EQ(Column(u"SELECT SLQ_NAME || '|' || OP_TYPE || '|' || OP_ID || '|' || OP_NAME || '|' || OP_COMMENT || "
                   u"'|' || OP_OPT FROM STAVIX_SLQ_EXECUTE"),
            (std::vector<std::string>{"/q/TEST.SLQ|1|1|Sands|first|7"}));
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_SLQ_RESDESC WHERE SLQ_ID = 1"), (std::vector<std::string>{"1"}));
  // both locations of the type, every layer of each (the classes are the
  // layer query's own concern)
  EXPECT_EQ(Column(u"SELECT PRJ_ID || ':' || LOCID || ':' || DEPTHFROM || '-' || DEPTHTO FROM STAVIX_SLQ_LAYER "
                   u"WHERE SLQ_ID = 1 ORDER BY LOCID, DEPTHFROM"),
            (std::vector<std::string>{"DEMO01:2:0.0-1.5", "DEMO01:2:1.5-4.0", "DEMO01:3:0.0-2.0", "DEMO01:3:2.0-3.0",
                                      "DEMO01:3:3.0-6.0"}));

  // Without a group there is nowhere to put the remark, yet the return value is the same 1. The
  // second id shows that a run adds to the tables and does not replace the run before it: the 2 +
  // 3 layers are written again under id 2.
  EXPECT_EQ(query->DoSLQ(*db, kPrjDefDatabaseID, definitions, *layerQuery, TSVQ_Operation::slqo_class, 1, nullptr,
                         String(), 0, second),
            1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_SLQ_LAYER WHERE SLQ_ID = 2"), (std::vector<std::string>{"5"}));
  // each run is a project definition named by its id
  ASSERT_EQ(definitions.Count(), 2);
  EXPECT_EQ(definitions.Item(0)->Obj_Name, u"1");
  EXPECT_EQ(definitions.Item(1)->Obj_Name, u"2");
  EXPECT_EQ(Column(u"SELECT OBJ_NAME FROM STAVIX_SYS_PRJDEFS WHERE OBJ_DESC = 'SLQEXEC' ORDER BY OBJ_NAME"),
            (std::vector<std::string>{"1", "2"}));
}

TEST_F(SQQueryLayerRunsTest, AFailingDefinitionWriteRaisesAndRunsNoLocation) {
  // the ids can be read, the definition cannot be written
  db->DropTableInDB(u"STAVIX_SYS_PRJDEFS");
  // The table is made again with OBJ_ID alone. Reading the highest id still works, while inserting
  // a definition fails for want of the other columns.
  db->ExecuteSQL(u"CREATE TABLE STAVIX_SYS_PRJDEFS (OBJ_ID INTEGER)");
  TPJO_PrjDefs definitions;
  uint16_t id = 0;
  try {
    query->DoSLQ(*db, kPrjDefDatabaseID, definitions, *layerQuery, TSVQ_Operation::slqo_class, 1, group.get(),
                 String(), 0, id);
    // Reached only if DoSLQ returns normally, which would mean that the failed write was
    // swallowed.
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_NE(GetErrorText(e, false).find(u"SLQEXEC"), String::npos) << ToUtf8(GetErrorText(e, false));
  }
  EXPECT_EQ(definitions.Count(), 0);
  EXPECT_EQ(group->ObjectCount(), 0);
  // The run's own row is already in SLQ_EXECUTE when the definition fails, and it stays there. The
  // definition is written before the locations are worked through, so neither layer rows nor
  // remarks in the group exist.
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_SLQ_EXECUTE"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_SLQ_LAYER"), (std::vector<std::string>{"0"}));
}

// Search and replace goes through the layer-data hook (a double here):
// a location with replacements updates its register entry when it asks for
// it; one whose tables changed is also saved and named in the protocol.
TEST_F(SQQueryLayerRunsTest, SearchAndReplaceWritesTheCountAndTheNameOfEachChangedLocation) {
  struct Answer {
    int Count;
    bool ReadOnly, Changed;
  };
  // by location: 1 none, 2 three replacements, 3 one, with write-protected
  // data met and no table changed after recalculation
  const std::map<int32_t, Answer> answers = {{1, {0, false, false}}, {2, {3, false, true}}, {3, {1, true, false}}};
  std::vector<std::string> calls;
  // The double records how it was called and answers from the map by location id. It holds
  // references to locals of this test, which is why the hook is set back to nullptr right after
  // the call.
  SQ_LayerDataServices().SearchAndReplace = [&](TSClass_StavixObject& location, const String& table,
                                                const String& field, const String& toSearch,
                                                const String& toReplace, bool wildCard, bool& metReadOnly,
                                                bool& changed) {
    calls.push_back(ToUtf8(table + u"." + field + u" " + toSearch + u"->" + toReplace) + (wildCard ? " *" : ""));
    const Answer& a = answers.at(location.ObjectID());
    metReadOnly = a.ReadOnly;
    changed = a.Changed;
    if (a.Count > 0) {
      // a replaced value the register holds: the location asks for the update
      location.SetLocationRegOptions(location.LocationRegOptions() | 4);
      // The update has to be asked for on the location itself. Location 3 shows that this is
      // enough: its tables count as unchanged, yet its option 4 reaches the register.
      location.SetLocationRegUpdate(true);
    }
    return a.Count;
  };
  std::vector<String> protocol;
  // Starts at -1 so that the expected 1 and, later, 0 can only come from the call.
  int readOnly = -1;
  TTableTypeSet tables;
  tables.set(2);
  const int total =
      query->DoSearchAndReplace(u"LQLAYER", u"SOIL", u"S*", u"G", tables, protocol, readOnly, true);
  SQ_LayerDataServices().SearchAndReplace = nullptr;
  // The counts of the locations are added up: 0 + 3 + 1 = 4. Location 3 alone met write-protected
  // data, so the read-only count is 1.
  EXPECT_EQ(total, 4);
  EXPECT_EQ(readOnly, 1);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "LQLAYER.SOIL S*->G *");
  // The protocol has one line, for location 2: its replacement count padded to four digits, then
  // its name. Location 3 had a replacement too, but reported no changed table and is not named.
  EXPECT_EQ(protocol, (std::vector<String>{u"(0003)  L2"}));
  // Locations 2 and 3 both carry the option 4 set by the double, and location 1, without
  // replacements, keeps an empty option, read here as 0.
  EXPECT_EQ(Column(u"SELECT LOCID || ':' || COALESCE(OPT_PARAM, 0) FROM STAVIX_LOC_LOCREG ORDER BY LOCID"),
            (std::vector<std::string>{"1:0", "2:4", "3:4"}));

  // without the layer data nothing is replaced
  protocol.clear();
  EXPECT_EQ(query->DoSearchAndReplace(u"LQLAYER", u"SOIL", u"S", u"G", tables, protocol, readOnly, false), 0);
  EXPECT_TRUE(protocol.empty());
  EXPECT_EQ(readOnly, 0);
}

// Layer summaries save only a location whose summaries changed; NEN 5104
// saves every location. Both see the location's layers (the doubles of the
// layer data change the SOIL of the first layer).
TEST_F(SQQueryLayerRunsTest, LayerSumsSaveChangedLocationsAndNENSavesEveryLocation) {
  // Reads from the database and not from a loaded object, so it shows an edit only once the
  // location has been saved.
  auto firstSoil = [&](int loc) {
    return Column(u"SELECT SOIL FROM STAVIX_LOC_LQLAYER WHERE LOCID = " + IntToStr(loc) + u" AND RECID = 1");
  };
  // Edits the first layer as a calculation would and then has the table work out its update state,
  // so that a save has something to write. Location 1 has no LQLAYER; it returns false there and
  // changes nothing.
  auto setFirst = [](TSClass_StavixObject& location, const String& value) {
    TSClass_Table* layers = location.TABLES_FindTable(u"LQLAYER");
    if (!layers || layers->RecordCount() == 0) return false;
    layers->GetRecord(0)->SetValueCheckUpdate(layers->FieldDefs()->FindFieldIndex(u"SOIL"), value);
    layers->STATE_CalculateUpdated();
    return true;
  };
  std::vector<int32_t> seen;
  SQ_LayerDataServices().CalculateSummaryTables = [&](TSClass_StavixObject& location) {
    // The call comes first in the expression, so location 3 is edited as well before false is
    // returned for it. Its database value S afterwards proves that the answer decides about
    // saving, not the edit.
    seen.push_back(location.ObjectID());
    // location 3 says nothing changed: its edit is not saved
    return setFirst(location, u"X") && location.ObjectID() == 2;
  };
  query->CALCULATION_LAYERSUM();
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(firstSoil(2), (std::vector<std::string>{"X"}));
  EXPECT_EQ(firstSoil(3), (std::vector<std::string>{"S"}));

  // This hook returns nothing, so a calculation cannot report that it left a location unchanged.
  // The count of 3 includes location 1, which has no layers.
  SQ_LayerDataServices().CalculateNEN = [&](TSClass_StavixObject& location) { setFirst(location, u"N"); };
  EXPECT_EQ(query->DoCalcNEN(), 3);
  // Replaces the whole set of hooks with empty ones, since both lambdas refer to locals of this
  // test.
  SQ_LayerDataServices() = TSQ_LayerDataServices();
  EXPECT_EQ(firstSoil(2), (std::vector<std::string>{"N"}));
  EXPECT_EQ(firstSoil(3), (std::vector<std::string>{"N"}));
}

// The syntax check copies the locations with an error into the group.
TEST_F(SQQueryLayerRunsTest, SyntaxCheckCollectsTheLocationsWithErrors) {
  std::vector<std::string> checked;
  // An answer of -1 stands for a table without an error, and 1 for the one error found in location
  // 3. The total of the check is 1 and not 0, so the -1 of location 2 is not added in.
  SQ_LayerDataServices().CheckSyntax = [&](TSClass_StavixObject& location, const String& table,
                                           std::vector<String>& log) {
    checked.push_back(std::to_string(location.ObjectID()) + ":" + ToUtf8(table));
    if (location.ObjectID() != 3) return -1;
    log.push_back(u"layer 2: bad code");
    return 1;
  };
  std::vector<String> log;
  EXPECT_EQ(query->CheckSVZSyntax(*group, log), 1);
  SQ_LayerDataServices().CheckSyntax = nullptr;
  // Location 1 is missing from the calls: it has no layer table, so the hook is not asked about
  // it.
  EXPECT_EQ(checked, (std::vector<std::string>{"2:LQLAYER", "3:LQLAYER"}));
  ASSERT_EQ(group->ObjectCount(), 1);
  EXPECT_EQ(group->ObjectAt(0)->VisName(), u"L3");
  EXPECT_EQ(log, (std::vector<String>{u"layer 2: bad code"}));
}

// Location 2 holds its layer description in two versions: version 1 with
// the bases 1.0 (S) and 3.0 (T), version 2 with the base 2.0 (S).
class SQQueryVersionRunsTest : public SQQueryLayerRunsTest {
 protected:
  // The flag has to be set before the base SetUp, which defines the version tables and creates
  // them. INTV is the version number that joins the title rows to their layers.
  void SetUp() override {
    withVersions_ = true;
    SQQueryLayerRunsTest::SetUp();
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LQVTIT (PRJ_ID, LOCID, RECID, INTV) VALUES "
                   u"('DEMO01', 2, 1, 1), ('DEMO01', 2, 2, 2)");
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LQVDET (PRJ_ID, LOCID, RECID, INTV, DEPTH, SOIL) VALUES "
                   u"('DEMO01', 2, 1, 1, 1.0, 'S'), ('DEMO01', 2, 2, 1, 3.0, 'T'), ('DEMO01', 2, 3, 2, 2.0, 'S')");
  }
};

// Each version of a layer description is a layer table of its own: the
// syntax check and a layer-query run take them one by one, never the
// versions merged into one sequence of layers.
TEST_F(SQQueryVersionRunsTest, VersionsAreCheckedAndRunOneByOne) {
  // Location 2 also keeps its two rows in LQLAYER, so three tables are checked for it: both
  // versions and the plain table. Location 3 has no versions and is checked once.
  std::vector<std::string> checked;
  SQ_LayerDataServices().CheckSyntax = [&](TSClass_StavixObject& location, const String& table,
                                           std::vector<String>&) {
    checked.push_back(std::to_string(location.ObjectID()) + ":" + ToUtf8(table));
    return -1;
  };
  std::vector<String> log;
  EXPECT_EQ(query->CheckSVZSyntax(*group, log), 0);
  SQ_LayerDataServices().CheckSyntax = nullptr;
  // Each version appears as a table with a name made from its number, SV_V0001 and SV_V0002, ahead
  // of LQLAYER, as the tables were added to the type.
  EXPECT_EQ(checked, (std::vector<std::string>{"2:SV_V0001", "2:SV_V0002", "2:LQLAYER", "3:LQLAYER"}));

  TPJO_PrjDefs definitions;
  uint16_t id = 0;
  query->DoSLQ(*db, kPrjDefDatabaseID, definitions, *layerQuery, TSVQ_Operation::slqo_class, 1, nullptr, String(),
               0, id);
  // Version 1 gives 0.0-1.0 and 1.0-3.0, version 2 gives 0.0-2.0. Merging the bases 1.0, 2.0 and
  // 3.0 would give 0.0-1.0, 1.0-2.0 and 2.0-3.0 instead. The plain layers with the bases 1.5 and
  // 4.0 are not written for a location that has versions.
  EXPECT_EQ(Column(u"SELECT DEPTHFROM || '-' || DEPTHTO FROM STAVIX_SLQ_LAYER WHERE LOCID = 2 ORDER BY DEPTHTO, "
                   u"DEPTHFROM"),
            (std::vector<std::string>{"0.0-1.0", "0.0-2.0", "1.0-3.0"}));
}

// A database whose measurement description holds no data types is not
// asked for measurements: the document mark is still read.
TEST_F(SQQueryLayerRunsTest, DetailMarksAskForMeasurementsOnlyWithDataTypes) {
  db->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  db->ExecuteSQL(u"INSERT INTO STAVIX_ADC_ADCLINK (ADC_ID, PRJ_ID, INVID) VALUES (1, 'DEMO01', 'DEMO010002LOC000')");
  // With the measurement register gone, a query for measurements would have no table to read, so
  // the check must decide from the data types before it asks.
  if (db->TableInDBExists(u"STAVIX_MES_MESREG")) db->DropTableInDB(u"STAVIX_MES_MESREG");
  StavixPtr<TS_Stavix> description = TS_Stavix::CreateRoot<TS_Stavix>();
  auto& project = DatabaseProjectServices();
  auto& open = PJO_OpenServices();
  // The services are shared by the whole process. The old hooks are kept and put back below, also
  // because the replacement refers to the local description.
  const auto savedINV = project.DatabaseINV;
  const auto savedTypes = open.HasDatTypes;
  project.DatabaseINV = [&](const TPJO_Database&) { return description.get(); };
  open.HasDatTypes = [](const TPJO_Database&) { return false; };
  TSClass_SQResultObject& object = *query->ObjectAt(1);
  // Set to true beforehand, so that the false expected below shows that the check really cleared
  // it. HasADC then turns true through the link row of location 2, the object at index 1.
  object.HasINV = true;
  query->CheckObjectDetailData(object, TSQ_ChkDetailData(chkd_mes | chkd_adc));
  project.DatabaseINV = savedINV;
  open.HasDatTypes = savedTypes;
  EXPECT_FALSE(object.HasINV);
  EXPECT_TRUE(object.HasADC);
}

// ---------------------------------------------------------------- ground-description export

// Locations 2 and 3 get a ground description: 2 layers and 3 layers.
class SQQueryGroundExportTest : public SQQueryLayerRunsTest {
 protected:
  // The ground-description classes are registered before the base SetUp, and the flag makes it add
  // GDESC. The descriptions are then built in loaded locations and saved through the project,
  // because they are class data of the table and not plain field values that an INSERT could
  // supply.
  void SetUp() override {
    withGroundDescription_ = true;
    AddUGLGroundDescriptionClasses();
    SQQueryLayerRunsTest::SetUp();
    struct Layer {
      double Bottom;
      const char16_t *Unit, *Symbol, *Description;
    };
    // The data covers the cases of the export: an empty unit symbol, which takes the ground unit
    // in its place, and a line break inside a description, which becomes one space.
    const std::map<int, std::vector<Layer>> layers = {
        {2, {{1.5, u"Fill", u"", u"Sand,\r\nbrown"}, {4.0, u"Holocene", u"qh", u"Clay"}}},
        {3, {{2.0, u"Fill", u"f", u"Sand"}, {3.0, u"Holocene", u"", u"Peat"}, {6.0, u"Pleistocene", u"qp", u"Gravel"}}}};
    for (const auto& [id, rows] : layers) {
      // The map is keyed by location id, and object id - 1 of the query is that location.
      TSClass_DatabaseProject* project = query->ProjektNeeded(*query->ObjectAt(id - 1));
      ASSERT_NE(project, nullptr);
      StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
      project->OBJECT_LoadByID(*location, id, 0, TTableTypeSet(), TTableTypeSet(), TUnitType::tuc_original);
      TSClass_Table* table = location->TABLES_TableNeeded(u"GDESC");
      auto* ground = table ? dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(table->TableClassData()) : nullptr;
      ASSERT_NE(ground, nullptr);
      TSClass_UGL_Borehole* borehole = ground->UGL_Boreholes()->AddBorehole();
      borehole->SetDescriptionTypeMacro(u"Layers");
      for (const Layer& l : rows) {
        TSClass_UGL_Layer* layer = borehole->LayerData()->UGL_Layers()->AddLayer(l.Bottom);
        layer->SetGroundUnit(l.Unit);
        layer->SetUnitSymbol(l.Symbol);
        layer->SetDescription(l.Description);
        layer->SetUserDefinedDescription(true);
      }
      // The layers were added to the class data and not to the fields of a record, so the change
      // is flagged by hand before the update state is calculated. Saving updates would otherwise
      // have no sign of it.
      table->TableData()->WasUpdateC = true;
      location->TABLES_CalculateUpdated();
      project->OBJECT_SaveUpdates(*location);
    }
  }
  std::vector<std::string> Rows() {
    return Column(u"SELECT PRJ_ID || '|' || LOCID || '|' || RECID || '|' || DEPTHFROM || '|' || DEPTHTO || '|' || "
                  u"GROUNDUNIT || '|' || UNITSYMBOL || '|' || GEOLDESC FROM STAVIX_EXP_GDESC ORDER BY LOCID, RECID");
  }
};

// Checks the exported rows themselves and then a second export over a table that already has rows.
// The tops are derived: for location 3 the bases 2.0, 3.0 and 6.0 give 0.0-2.0, 2.0-3.0 and
// 3.0-6.0. RECID starts again at 1 for each location.
TEST_F(SQQueryGroundExportTest, EachRunWritesEveryLayerOnceIntoTheNamedTable) {
  const std::vector<std::string> expected = {
      "DEMO01|2|1|0.0|1.5|Fill|Fill|Sand, brown",         "DEMO01|2|2|1.5|4.0|Holocene|qh|Clay",
      "DEMO01|3|1|0.0|2.0|Fill|f|Sand",                   "DEMO01|3|2|2.0|3.0|Holocene|Holocene|Peat",
      "DEMO01|3|3|3.0|6.0|Pleistocene|qp|Gravel"};
  query->CALCULATION_ExportGroundDescriptions(db, u"GDESC");
  EXPECT_EQ(Rows(), expected);
  // a row of another location stays: the table is kept, the locations' rows
  // are replaced; the description type after ":" names the borehole
  db->ExecuteSQL(u"INSERT INTO STAVIX_EXP_GDESC (PRJ_ID, LOCID, RECID) VALUES ('DEMO01', 9, 1)");
  // The table name is given in lower case here and still means the same table. The ten inserts of
  // the two exports leave five rows for locations 2 and 3, because a location's old rows go before
  // its new ones come.
  query->CALCULATION_ExportGroundDescriptions(db, u"gdesc:Layers");
  std::vector<std::string> withOther = expected;
  withOther.push_back("DEMO01|9|1||||||");
  std::vector<std::string> rows = Rows();
  for (auto& r : rows)
    if (r.empty()) r = "DEMO01|9|1||||||";  // NULL fields make the joined text NULL
  EXPECT_EQ(rows, withOther);
}

// The existing table has the right name but other columns. It is replaced and not extended: its
// row X is gone, and the count is the 2 + 3 exported layers.
TEST_F(SQQueryGroundExportTest, ATableOfAnotherStructureIsMadeAnew) {
  db->ExecuteSQL(u"CREATE TABLE STAVIX_EXP_GDESC (PRJ_ID VARCHAR(6), OTHER INTEGER)");
  db->ExecuteSQL(u"INSERT INTO STAVIX_EXP_GDESC (PRJ_ID, OTHER) VALUES ('X', 1)");
  query->CALCULATION_ExportGroundDescriptions(db, u"GDESC");
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_EXP_GDESC"), (std::vector<std::string>{"5"}));
}

TEST_F(SQQueryGroundExportTest, TheNamePartMustBeAPlainIdentifierAndOtherTablesExportNothing) {
  // The part before the colon becomes part of a table name in SQL, so it has to be an identifier.
  // The cases are a semicolon with a second statement, a blank inside the name and an empty name.
  for (const char16_t* bad : {u"GD;DROP TABLE X", u"G D:x", u":x"}) {
    SCOPED_TRACE(ToUtf8(bad));
    EXPECT_THROW(query->CALCULATION_ExportGroundDescriptions(db, bad), EStavixError);
  }
  // a descriptor that is not the locations' ground-description table: an empty table
  query->CALCULATION_ExportGroundDescriptions(db, u"LQLAYER");
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_EXP_LQLAYER"), (std::vector<std::string>{"0"}));
  // nothing without a database
  EXPECT_NO_THROW(query->CALCULATION_ExportGroundDescriptions(nullptr, u"GDESC"));
}

// ---------------------------------------------------------------- multi-classification export

// The CSV file as Python's csv module reads it, one line per row with
// fields joined by "|".
std::vector<std::string> ReadCSV(const std::string& file) {
  // A separate CSV reader is used on purpose: quotes and commas in a name are then checked as
  // another program would read them, not by the quoting rules of the code under test. The script
  // is written beside the CSV file, in the test's folder.
  const std::string script = file + ".py";
  std::ofstream(script) << "import csv,sys\n"
                           "for row in csv.reader(open(sys.argv[1],newline='',encoding='utf-8')):\n"
                           "  print('|'.join(row))\n";
  std::vector<std::string> lines;
  // Both paths are quoted for the shell, so a folder name with blanks remains one argument. If the
  // pipe cannot be opened, the empty result makes the caller's comparison fail.
  FILE* p = ::popen(("python3 '" + script + "' '" + file + "'").c_str(), "r");
  if (!p) return lines;
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  // The output has been read to its end before the pipe is closed. A file that is missing or
  // cannot be parsed ends the script with a non-zero status and fails the test here.
  EXPECT_EQ(::pclose(p), 0);
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Adds to the layer query what a multi-classification needs: a dictionary with the soil codes, a
// second clause, layer and classification, and calculation 5 that joins both classifications. S
// layers yield class 1 under Sands, T layers class 2 under Clays.
class SQQueryMultiClassTest : public SQQueryLayerRunsTest {
 protected:
  // Static, because the callback given to the global registration captures nothing and has to find
  // the dictionaries through it.
  static inline TSClass_DictionaryRegistration* current_ = nullptr;

  void SetUp() override {
    SQQueryLayerRunsTest::SetUp();
    // the soil codes the clauses search
    registration_ = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    current_ = registration_.get();
    SetGlobalDictionaryRegistration([]() { return current_; });
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(u"LSOIL");
    d->GetDescription()->SetLanguageID(1);
    d->GetDescription()->SetDelimiters(u",;()-+=");
    for (const char16_t* c : {u"S", u"T"}) {
      TSClass_DictionaryCode* code = d->GetCodes()->AddCode(c);
      code->CodeDefs()->CheckDefaultItem();
      code->SetDefaultLong(c);
    }
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    // The registration takes the dictionary over, so codes and delimiters are prepared before this
    // line; d is empty afterwards.
    registration_->AddLoadedDictionary(std::move(d));
    db->ExecuteSQL(u"UPDATE STAVIX_LOC_LQHEAD SET ZCOORDB = 100, XCOORD = 3500000.5, YCOORD = 5500000 WHERE LOCID = 2");
    db->ExecuteSQL(u"UPDATE STAVIX_LOC_LQHEAD SET ZCOORDB = 50, XCOORD = 1, YCOORD = 2 WHERE LOCID = 3");
    db->ExecuteSQL(u"UPDATE STAVIX_LOC_LOCREG SET LONGNAME = 'B \"3\", new/old' WHERE LOCID = 3");
    // The query ran in the base SetUp, before the UPDATE above, so its object would still be
    // called L3. The name holds quotes, a comma and a slash to test both the CSV quoting and the
    // replaced characters of the GMS layout.
    query->ObjectAt(2)->SetVisName(u"B \"3\", new/old");
    // a second clause and classification: T layers are class 2, the others 0
    auto* clausel = static_cast<TSClass_SVQ_Clausel*>(
        layerQuery->Definitions()->Clausels()->AddClassToCollection(TSClass_SVQ_Clausel::StaticClassInfo()));
    clausel->SetClauselID(2);
    clausel->SetClauselName(u"Clay");
    clausel->SetClauselField(u"SOIL");
    clausel->ClauselDef()->SetSingleDef(u"T");
    auto* layer = static_cast<TSClass_SVQ_Layer*>(
        layerQuery->Definitions()->Layers()->AddClassToCollection(TSClass_SVQ_Layer::StaticClassInfo()));
    layer->SetLayerID(2);
    layer->SetLayerName(u"Clay");
    layer->SetLayerDef(u"$2:");
    // the class numbers the file holds are the layers' result values
    layer->LayerResult()->SetResultExpression(u"2");
    // The two layers need different result values, since these are the numbers written to the
    // file: 1 for the existing layer and 2 for the new one.
    layerQuery->FindLayer(1)->LayerResult()->SetResultExpression(u"1");
    TSClass_SVQ_Operation* clay = layerQuery->Execute()->Classifications()->AddOperation(u"Clays");
    clay->SetOperationID(2);
    clay->IDs()->AddID(2);
    // The ids of the existing classification are replaced, so that it holds layer 1 alone and the
    // T layers give no class in its column.
    layerQuery->FindClassification(1)->IDs()->Clear();
    layerQuery->FindClassification(1)->IDs()->AddID(1);
    TSClass_SVQ_Calculation* calculation = layerQuery->Execute()->Calculations()->AddCalculation(u"Both");
    // The tests pass this 5 to the export to choose the calculation. Its classification ids 1 and
    // 2 give the columns Sands and Clays in that order.
    calculation->SetCalculationID(5);
    calculation->SetCalculationBasis(TSVQ_CalcBasis::qlc_MultiClassification);
    calculation->MultiClassification()->AddID(1);
    calculation->MultiClassification()->AddID(2);
    // Comes after the last change to the clauses and after the dictionary has been registered,
    // because preparing them depends on both.
    layerQuery->PrepareClausels();
    file_ = folder_ + "/classes.csv";
  }
  // The global callback is taken back before the registration is released; otherwise it would hand
  // out a pointer to freed dictionaries. The base teardown then removes the folder together with
  // the CSV file.
  void TearDown() override {
    SetGlobalDictionaryRegistration(nullptr);
    current_ = nullptr;
    registration_.reset();
    SQQueryLayerRunsTest::TearDown();
  }
  StavixPtr<TSClass_DictionaryRegistration> registration_;
  std::string file_;
};

// Follow location 2: its S layer ends at 1.5 and gets 1 under Sands, its T layer ends at 4 and
// gets 2 under Clays, and the other cell stays empty. Location 1, of another type, has no row, and
// the result is still 0.
TEST_F(SQQueryMultiClassTest, OneRowPerLayerWithEmptyCellsForClassZero) {
  EXPECT_EQ(query->DoSLQExportMultiClassification(*db, *layerQuery, 5, FromUtf8(file_), false, u"LQLAYER"), 0);
  EXPECT_EQ(ReadCSV(file_), (std::vector<std::string>{
                                "Borehole name|XCOORD|YCOORD|ZCOORDB|End depth|Sands|Clays",
                                "L2|3500000.5|5500000|100|1.5|1|",
                                "L2|3500000.5|5500000|100|4||2",
                                "B \"3\", new/old|1|2|50|2|1|",
                                "B \"3\", new/old|1|2|50|3||2",
                                "B \"3\", new/old|1|2|50|6|1|"}));
}

// The rows carry boundary elevations instead of end depths: ZCOORDB minus the depth of each
// boundary. For location 2 that is 100, 98.5 and 96, so two layers take three rows. Each class
// stands at the top of its layer, and the closing row at the lowest base has 99 in both columns.
// Quotes, comma and slash in the name become underscores.
TEST_F(SQQueryMultiClassTest, GMSLayoutHasBoundaryElevationsAndAClosingRow) {
  EXPECT_EQ(query->DoSLQExportMultiClassification(*db, *layerQuery, 5, FromUtf8(file_), true, u"LQLAYER"), 0);
  EXPECT_EQ(ReadCSV(file_), (std::vector<std::string>{
                                "Borehole name|XCOORD|YCOORD|ZCOORDB|Sands|Clays",
                                "L2|3500000.5|5500000|100|1|",
                                "L2|3500000.5|5500000|98.5||2",
                                "L2|3500000.5|5500000|96|99|99",
                                "B _3__ new_old|1|2|50|1|",
                                "B _3__ new_old|1|2|48||2",
                                "B _3__ new_old|1|2|47|1|",
                                "B _3__ new_old|1|2|44|99|99"}));
}

// An empty layer table name ends the export before the file is created. The result is 0 as for a
// successful export, so the difference shows in the operation log and in the missing file.
TEST_F(SQQueryMultiClassTest, WithoutLayerTableNothingIsWritten) {
  std::vector<String> log;
  SQ_OperationLog() = [&](const String& text) { log.push_back(text); };
  EXPECT_EQ(query->DoSLQExportMultiClassification(*db, *layerQuery, 5, FromUtf8(file_), false, String()), 0);
  SQ_OperationLog() = nullptr;
  EXPECT_FALSE(std::filesystem::exists(file_));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(u"No geological logs"), String::npos);
}

// ---------------------------------------------------------------- group names

TEST_F(SQQueryLayerRunsTest, GroupNamesComeFromTheLocationRegister) {
  // a group with stale names and a location identifier still open
  group->SetQueryResultType(TSQ_QueryResultType::sqqrt_loc);
  // The group gets its own entries from the query's results; the query keeps L3 after the group's
  // entry has been renamed. The lines below make one entry stale in each way: an open type part in
  // the identifier, an old name, and a name changed in the register afterwards.
  for (int i = 0; i < 3; ++i) group->QueryResult()->AddSQResultObject(*query->QueryResult(), *query->ObjectAt(i));
  group->ObjectAt(0)->SetObjectIdent(u"DEMO010001???000");
  group->ObjectAt(1)->SetVisName(u"old name");
  db->ExecuteSQL(u"UPDATE STAVIX_LOC_LOCREG SET LONGNAME = 'L3 new' WHERE LOCID = 3");
  std::vector<String> before;
  for (int i = 0; i < 3; ++i) before.push_back(group->ObjectAt(i)->VisName());

  // an object query that is not a group changes nothing
  EXPECT_FALSE(query->RefeshGroupObjectNames());
  EXPECT_EQ(query->ObjectAt(2)->VisName(), u"L3");

  EXPECT_TRUE(group->RefeshGroupObjectNames());
  EXPECT_EQ(group->ObjectAt(0)->INVID(), u"DEMO010001TES000");
  std::vector<String> names;
  for (int i = 0; i < 3; ++i) names.push_back(group->ObjectAt(i)->VisName());
  EXPECT_EQ(before[0], names[0]);
  EXPECT_EQ(names[1], u"L2") << ToUtf8(names[1]);
  EXPECT_EQ(names[2], u"L3 new") << ToUtf8(names[2]);
  // A second refresh finds nothing left to correct, so the result tells whether something changed
  // and not whether the refresh could run.
  EXPECT_FALSE(group->RefeshGroupObjectNames());
}

// ---------------------------------------------------------------- imports

// Locations 2 and 3 are matched by DOCNAME ("A" and "B"); location 1 has none.
class SQQueryImportTest : public SQQueryLayerRunsTest {
 protected:
  // DOCNAME ties locations to files: A matches a.pdf and B matches B.PDF, so letter case counts
  // neither in the name nor in the extension. C.pdf belongs to no location. The sizes 40 and 4000
  // lie on either side of the limit 1000 used in the size test.
  void SetUp() override {
    SQQueryLayerRunsTest::SetUp();
    db->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
    db->ExecuteSQL(u"UPDATE STAVIX_LOC_LQHEAD SET DOCNAME = 'A', REMARK = 'old' WHERE LOCID = 2");
    db->ExecuteSQL(u"UPDATE STAVIX_LOC_LQHEAD SET DOCNAME = 'B', REMARK = 'old' WHERE LOCID = 3");
    files_ = folder_ + "/files";
    std::filesystem::create_directories(files_);
    std::ofstream(files_ + "/a.pdf", std::ios::binary) << std::string(40, 'a');
    std::ofstream(files_ + "/B.PDF", std::ios::binary) << std::string(4000, 'b');
    std::ofstream(files_ + "/C.pdf", std::ios::binary) << "c";
    for (const char* f : {"/a.pdf", "/B.PDF", "/C.pdf"}) fileList_.push_back(FromUtf8(files_ + f));
  }
  // name, stored size (-1: linked) of each document of the location, by name
  std::vector<std::string> Documents(int loc) {
    // The parts are joined by colons. Size and path are wrapped in COALESCE because the one not
    // used may be NULL, which would empty the whole text. The location is found by the start of
    // its INVID: number 2 is padded to 0002 after DEMO01.
    return Column(u"SELECT D.ADC_NAME || ':' || COALESCE(D.ADC_SIZE, '') || ':' || COALESCE(D.ADC_FILE, '') FROM "
                  u"STAVIX_ADC_ADCDATA D JOIN STAVIX_ADC_ADCLINK L ON L.ADC_ID = D.ADC_ID WHERE L.INVID LIKE 'DEMO01" +
                  Ext_Str::IntToStrZeroPad(loc, 4) + u"%' ORDER BY D.ADC_NAME");
  }
  // Runs the same three files against DOCNAME with a new protocol each time, so an assertion sees
  // the messages of that one import. A size limit of 0 means no limit, and an empty tree names no
  // folder.
  std::vector<String> Import(TImportDocumentsOptions options, int64_t maxSize, const String& tree = String()) {
    std::vector<String> protocol;
    query->OBJECTS_ImportDocumentFiles(String(), u"pdf", u"DOCNAME", tree, String(), u"", fileList_, protocol, *db,
                                       maxSize, options);
    return protocol;
  }
  static bool Has(const std::vector<String>& protocol, const String& text) {
    for (const String& line : protocol)
      if (line.find(text) != String::npos) return true;
    return false;
  }
  std::string files_;
  std::vector<String> fileList_;
};

// Three imports of the same files: the first stores two documents, the second leaves both alone
// and reports them as present, the third replaces them. The number of documents per location stays
// 1 throughout, so replacing does not add an entry beside the old one.
TEST_F(SQQueryImportTest, DocumentsImportedTwiceArePresentUnlessOverwritten) {
  std::vector<String> first = Import(tido_SaveAsFile, 0);
  EXPECT_EQ(first.front(), u"Imported documents: 2") << ToUtf8(first.front());
  EXPECT_TRUE(Has(first, u"DEMO010002LOC000:--    --    ----(a)  ----Executed successfully"));
  EXPECT_EQ(Documents(2), (std::vector<std::string>{"a:40:"}));
  EXPECT_EQ(Documents(3), (std::vector<std::string>{"B:4000:"}));

  const std::vector<String> again = Import(tido_SaveAsFile, 0);
  EXPECT_TRUE(Has(again, u"The entry 'a' already exists."));
  EXPECT_TRUE(Has(again, u"The entry 'B' already exists."));
  EXPECT_TRUE(Has(again, u"Documents present and do not overwrite: 2"));
  EXPECT_TRUE(Has(again, u"Imported documents: 0"));
  EXPECT_EQ(Documents(2).size(), 1u);

  // A replaced document counts as imported and as replaced, so both totals are 2. Packing changes
  // the stored size, which serves below as proof that the content was really written again.
  const std::vector<String> replaced = Import(tido_SaveAsFile | tido_Overwrite | tido_Zip, 0);
  EXPECT_TRUE(Has(replaced, u"Imported documents: 2"));
  EXPECT_TRUE(Has(replaced, u"Replaced documents: 2"));
  EXPECT_TRUE(Has(replaced, u"Executed successfully Overwritten"));
  EXPECT_FALSE(Has(replaced, u"Documents present"));
  ASSERT_EQ(Documents(2).size(), 1u);
  ASSERT_EQ(Documents(3).size(), 1u);
  EXPECT_NE(Documents(3)[0], "B:4000:");  // packed now
}

TEST_F(SQQueryImportTest, StoredDocumentsOverTheSizeLimitAreLeft) {
  struct Case {
    const char* Name;
    int64_t Max;
    bool BStored;
  } cases[] = {{"over the limit", 1000, false}, {"no limit", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases build on each other. With the limit 1000 the 40 bytes of A are stored and the 4000
    // bytes of B refused; with no limit B is stored as well, while the A of the first pass is
    // overwritten and remains one document.
    const std::vector<String> protocol = Import(tido_SaveAsFile | tido_Overwrite, c.Max);
    EXPECT_EQ(Has(protocol, u"The maximum document size"), !c.BStored);
    EXPECT_EQ(Has(protocol, u"Violation of document size: 1"), !c.BStored);
    EXPECT_EQ(Documents(3).size(), c.BStored ? 1u : 0u);
    EXPECT_EQ(Documents(2).size(), 1u);
  }
  // a linked document keeps its path and is never measured
  db->ExecuteSQL(u"DELETE FROM STAVIX_ADC_ADCLINK");
  // Without tido_SaveAsFile the files are linked. The limit of 10 is below both file sizes, and
  // still both documents are imported.
  const std::vector<String> linked = Import(0, 10);
  EXPECT_TRUE(Has(linked, u"Imported documents: 2"));
  ASSERT_EQ(Documents(3).size(), 1u);
  EXPECT_NE(Documents(3)[0].find(files_ + "/B.PDF"), std::string::npos) << Documents(3)[0];
}

TEST_F(SQQueryImportTest, DocumentsGoIntoTheFolderOfTheTree) {
  TADCObjects list;
  list.PRJID = u"DEMO01";
  list.INVID = u"DEMO010002LOC000";
  db->DOCUMENTS_GetADCObjects(list);
  ASSERT_TRUE(list.DocumentStructure);
  // The folder path starts from the root name that the database reports, so the test does not
  // depend on how the root folder is called. Scans is not there yet; the import creates it.
  const String tree = list.DocumentStructure->GetFullFolderName(list.DocumentStructure->RootNode()) + u"Scans";
  EXPECT_TRUE(Has(Import(tido_SaveAsFile, 0, tree), u"Imported documents: 2"));
  TADCObjects after;
  after.PRJID = u"DEMO01";
  after.INVID = u"DEMO010002LOC000";
  db->DOCUMENTS_GetADCObjects(after);
  ASSERT_EQ(after.Count(), 1);
  // The full path of a document ends with a backslash, unlike the tree argument given to the
  // import.
  EXPECT_EQ(after.GetFullDocumentPath(after.At(0)->ADC_ID), tree + u"\\");
  EXPECT_TRUE(Has(Import(tido_SaveAsFile, 0, tree), u"Documents present and do not overwrite: 2"));
  // the same name in another folder is another document
  EXPECT_TRUE(Has(Import(tido_SaveAsFile, 0, tree + u"2"), u"Imported documents: 2"));
  EXPECT_EQ(Documents(2).size(), 2u);
}

// The pattern takes the location's name and two depths out of the file name. A_1.5_3.0 belongs to
// location 2 through its DOCNAME A and is stored as Core_1.5_3.0, with the given document name in
// place of A. A decimal comma is accepted and kept, as in Core_3,0_4. Location 3 has no file and
// is named in the protocol.
TEST_F(SQQueryImportTest, DocumentsFromDepthNamesAndMissingFiles) {
  std::ofstream(files_ + "/A_1.5_3.0.jpg") << "x";
  std::ofstream(files_ + "/A_3,0_4.jpg") << "y";
  const std::vector<String> list = {FromUtf8(files_ + "/A_1.5_3.0.jpg"), FromUtf8(files_ + "/A_3,0_4.jpg")};
  std::vector<String> protocol;
  query->OBJECTS_ImportDocumentFiles(u"Core", u"jpg", u"DOCNAME", String(),
                                     u"(?P<OBJECTNAME>[^_]+)_(?P<DEPTHFROM>[0-9.,]+)_(?P<DEPTHTO>[0-9.,]+)", u"", list,
                                     protocol, *db, 0, tido_SaveAsFile | tido_Depth);
  EXPECT_TRUE(Has(protocol, u"Imported documents: 2"));
  EXPECT_TRUE(Has(protocol, u"No document with the name 'B' could be found."));
  EXPECT_EQ(Documents(2), (std::vector<std::string>{"Core_1.5_3.0:1:", "Core_3,0_4:1:"}));
}

// Imports field values from a table in memory instead of document files. KEY holds the value
// matched with a location's DOCNAME, and TEXT is what goes into REMARK, whose value at the start
// is "old" for both locations.
class SQQueryGeneralImportTest : public SQQueryImportTest {
 protected:
  void SetUp() override {
    SQQueryImportTest::SetUp();
    data_ = TS_Stavix::CreateRoot<TSClass_Table>();
    data_->FieldDefs()->AddField(u"KEY", u"C", 10, 0);
    data_->FieldDefs()->AddField(u"TEXT", u"C", 40, 0);
    data_->FieldDefs()->RenumberFieldCnt();
  }
  void Row(const char16_t* key, const char16_t* text, bool selected = true) {
    TSClass_Record* r = data_->AppendRecord();
    r->SetValue(0, key);
    r->SetValue(1, text);
    r->RecordSelected = selected;
  }
  std::vector<std::string> Remarks() {
    return Column(u"SELECT LOCID || ':' || COALESCE(REMARK, '') FROM STAVIX_LOC_LQHEAD ORDER BY LOCID");
  }
  // In the link and in the field list, the location's field stands on the left of the equals sign
  // and the import table's field on the right.
  std::vector<String> Run(const String& link, bool preview = false) {
    std::vector<String> protocol;
    query->OBJECTS_ImportGeneralData(*data_, link, String(), {u"REMARK=TEXT"}, protocol, preview);
    return protocol;
  }
  StavixPtr<TSClass_Table> data_;
};

TEST_F(SQQueryGeneralImportTest, TheRecordOfEachLinkValueIsImported) {
  Row(u"A", u"new A");
  Row(u"B", u"new B", false);  // not selected
  Row(u"C", u"new C");
  EXPECT_TRUE(Has(Run(u"DOCNAME=KEY", true), u"Import data available"));
  EXPECT_EQ(Remarks(), (std::vector<std::string>{"2:old", "3:old"}));  // a preview saves nothing

  // Of the three records one takes effect. A matches location 2; B matches location 3 but is not
  // selected, which is reported like a missing record; C matches no location. Location 1 has no
  // DOCNAME and gets a line without a value.
  const std::vector<String> protocol = Run(u"DOCNAME=KEY");
  EXPECT_EQ(Remarks(), (std::vector<std::string>{"2:new A", "3:old"}));
  EXPECT_TRUE(Has(protocol, u"DEMO010002LOC000:--    --    ----DOCNAME: A   : Import data available"));
  EXPECT_TRUE(Has(protocol, u"DOCNAME: B   : Import data not available"));
  EXPECT_TRUE(Has(protocol, u"DOCNAME: - Import data not available"));  // location 1 has no value
  EXPECT_TRUE(Has(protocol, String(80, u'_')));

  // two locations with the same value: the second is not imported
  db->ExecuteSQL(u"UPDATE STAVIX_LOC_LQHEAD SET DOCNAME = 'A', REMARK = 'old' WHERE LOCID = 3");
  // Now both locations have the link value A. Location 2 comes first and takes the record;
  // location 3 is reported and keeps "old", so one record does not go into two locations.
  const std::vector<String> twice = Run(u"DOCNAME=KEY");
  EXPECT_TRUE(Has(twice, u"An object with the same identification exists several times"));
  EXPECT_EQ(Remarks(), (std::vector<std::string>{"2:new A", "3:old"}));
}

// The value A occurs in two records, so KEY cannot identify a record. The import stops with this
// message as its whole protocol, and B, which is unique, is not imported either.
TEST_F(SQQueryGeneralImportTest, BadLinksAndDuplicatesStopBeforeAnyLocation) {
  Row(u"A", u"new A");
  Row(u"B", u"new B");
  Row(u"A", u"again A");
  struct Case {
    const char* Name;
    String Link;
    String Line;
  } cases[] = {
      {"duplicate values", u"DOCNAME=KEY",
       u"The data field for the object mapping 'KEY' contains duplicate entries.\r\nThe import will not be performed."},
      {"no such import field", u"DOCNAME=NONE", u"The import data field 'NONE' was not found."},
      {"no link", u"DOCNAME", u"The import data field '' was not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The comparison covers the whole protocol: one line and nothing about a location. For the
    // links without a usable field the duplicates are not mentioned, since the field is looked up
    // first; a link without an equals sign gives an empty field name.
    EXPECT_EQ(Run(c.Link), std::vector<String>{c.Line});
    EXPECT_EQ(Remarks(), (std::vector<std::string>{"2:old", "3:old"}));
  }
  std::vector<String> protocol;
  // The link is the one with duplicates, yet the message is about the missing field: the field
  // list is checked before the values of the link field are.
  query->OBJECTS_ImportGeneralData(*data_, u"DOCNAME=KEY", String(), {u"REMARK=MISSING"}, protocol, false);
  EXPECT_EQ(protocol, std::vector<String>{u"The specified import data fields are not found in the import file."});
}

// ---------------------------------------------------------------- data sequences

// A sounding type whose values (type 11) are kept packed in the BLOB of
// their sequence (type 10); location 4 is a sounding with two sequences of
// three values, location 2 a location of the layer type.
class SQQueryDataSequenceTest : public SQQueryLayerRunsTest {
 protected:
  // The sounding is built as an object and saved through the project, not by INSERT statements,
  // because saving is what packs the values into SNDDATA. Its type and LOC tables have to exist
  // before that.
  void SetUp() override {
    SQQueryLayerRunsTest::SetUp();
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"TSND", u"Sounding", 0);
    // The length also chooses the field type: below 0 is a BLOB, 0 a number of ten digits, above 0
    // a text of that length. DEPTH is an exception and becomes a number with four decimals
    // whatever length is given.
    auto add = [&](const char16_t* desc, int kind, std::initializer_list<std::pair<const char16_t*, int>> fields) {
      auto* ts = static_cast<TSClass_TableStructure*>(
          otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      ts->FieldDefs()->AddField(u"LOCID", u"N", 4, 0);
      ts->FieldDefs()->AddField(u"RECID", u"N", 4, 0);
      ts->FieldDefs()->Field(0)->SetField_Opt(kind == 1 ? 3u : 1u);
      for (const auto& [name, length] : fields) {
        if (SameText(name, u"DEPTH"))
          ts->FieldDefs()->AddField(name, u"N", 20, 4);
        else
          ts->FieldDefs()->AddField(name, length < 0 ? u"B" : length ? u"C" : u"N", length > 0 ? length : 10, 0);
      }
      ts->FieldDefs()->RenumberFieldCnt();
      ts->Description()->SetTab_Desc(desc);
      ts->Description()->SetTab_Type(uint16_t(kind));
      if (kind == 1) ts->Description()->SetFlag(0, true);
      type->TableNames()->AddString(desc);
    };
    add(u"TSHEAD", 1, {{u"LONGNAME", 40}});
    add(u"TSREG", 10, {{u"SNDID", 0}, {u"SNDNAME", 40}, {u"SNDDATA", -1}});
    add(u"TSVAL", 11, {{u"SNDID", 0}, {u"DEPTH", 0}, {u"SNDVALUE", 20}});
    otd.CheckObjectTypeStructures();
    db->TABLES_CheckObjectTypeLOCTables(u"TSND");
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, LONGNAME) VALUES "
                   u"('DEMO01', 4, 'TSND', 'DEMO010004SND000', 'S4')");
    // The project is taken from location 1; any location of DEMO01 would lead to it. Location 4 is
    // not in the base query, which ran before its register row was added.
    TSClass_DatabaseProject* project = query->ProjektNeeded(*query->ObjectAt(0));
    ASSERT_NE(project, nullptr);
    auto sounding = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    sounding->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"DEMO01", 4, otd, u"TSND", u"20240101",
                                                    0);
    auto row = [&](const char16_t* table, int recID, std::initializer_list<std::pair<const char16_t*, String>> values) {
      TSClass_Record* r = sounding->TABLES_TableNeeded(table)->AppendObjectRecord(false);
      r->RecordID = recID;
      for (const auto& [name, value] : values) r->SetValueByFieldName(name, value);
    };
    row(u"TSHEAD", 1, {{u"LONGNAME", u"S4"}});
    // SNDID ties the values to their sequence. The record ids s * 10 + v (11 to 13, 21 to 23) and
    // the values s * 100 + v (101 to 103, 201 to 203) differ between the sequences, so a value
    // unpacked into the wrong one would show.
    for (int s = 1; s <= 2; ++s) {
      row(u"TSREG", s, {{u"SNDID", IntToStr(s)}, {u"SNDNAME", u"CPT " + IntToStr(s)}});
      for (int v = 1; v <= 3; ++v)
        row(u"TSVAL", s * 10 + v, {{u"SNDID", IntToStr(s)}, {u"DEPTH", IntToStr(v)}, {u"SNDVALUE", IntToStr(s * 100 + v)}});
    }
    // The rows were made in memory, so the tables are marked for writing as a whole before the
    // update state is calculated and the object is saved.
    sounding->TABLES_SetAllUpdStatus();
    sounding->TABLES_CalculateUpdated();
    project->OBJECT_Save(*sounding, 0);

    // A query of its own, since the base one does not know location 4. Location 2 is included to
    // have a location without sequences in the conversion.
    soundings = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    TSClass_SQSingleQuery* single = soundings->Queries()->UnionQueries()->AddQuery();
    single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
    single->SetUserSQLText(u"SELECT PRJ_ID, LOCID, LONGNAME FROM STAVIX_LOC_LOCREG WHERE LOCID IN (2, 4) ORDER BY LOCID");
    soundings->ExecuteQuery(*db, nullptr, 0);
  }
  void TearDown() override {
    soundings.reset();
    SQQueryLayerRunsTest::TearDown();
  }
  StavixPtr<TSClass_SQQuery> soundings;
};

// Starts by proving that the values are packed: no row in TSVAL, and a BLOB in both sequences.
// After the conversion the 2 x 3 values stand in TSVAL as rows with their sequence and depth.
TEST_F(SQQueryDataSequenceTest, PackedValuesAreWrittenUnpacked) {
  ASSERT_EQ(soundings->ObjectCount(), 2);
  // the values are packed in their sequences only
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_LOC_TSVAL"), (std::vector<std::string>{"0"}));
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_LOC_TSREG WHERE SNDDATA IS NOT NULL"),
            (std::vector<std::string>{"2"}));
  const std::vector<std::string> layersBefore = Column(u"SELECT COUNT(*) FROM STAVIX_LOC_LQLAYER");
  soundings->CALCULATION_DSBlobConvert();
  EXPECT_EQ(Column(u"SELECT SNDID || ':' || CAST(DEPTH AS INTEGER) || '=' || SNDVALUE FROM STAVIX_LOC_TSVAL "
                   u"WHERE LOCID = 4 ORDER BY SNDID, DEPTH"),
            (std::vector<std::string>{"1:1=101", "1:2=102", "1:3=103", "2:1=201", "2:2=202", "2:3=203"}));
  // the location of the layer type has no sequences: nothing of it changes
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_LOC_LQLAYER"), layersBefore);
  // a second run writes the values once more, never twice
  soundings->CALCULATION_DSBlobConvert();
  // Six rows and not twelve: the second conversion replaces the rows of the first.
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_LOC_TSVAL"), (std::vector<std::string>{"6"}));
}

}  // namespace
