// Layer-query runs over the locations of an object query, written into the
// layer-query tables of a SQLite project database in the application's
// registry: two locations of the layer query's object type and one of
// another type.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "QueryTestSupport.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_IDList.h"
#include "model/TS_Record.h"
#include "model/TS_TableData.h"
#include "model/TS_FieldDefs.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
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

class SQQueryLayerRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqtest::PrepareQueries();
    RegisterQueryObjectQueryServices();
    AddLayerQueryClasses();
    db = sqtest::OpenTwoProjectRegistry("qslq", folder_);
    sqtest::AddTestLocType(*db);
    AddLayerType();
    db->TABLES_CheckObjectTypeLOCTables(u"TESTLOC");
    db->TABLES_CheckObjectTypeLOCTables(u"KABLOKAT");
    // DEMO01: 1 a TESTLOC, 2 and 3 of the layer type with 2 and 3 layers
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, LONGNAME) VALUES "
                   u"('DEMO01', 1, 'TESTLOC', 'DEMO010001TES000', 'T1'), "
                   u"('DEMO01', 2, 'KABLOKAT', 'DEMO010002LQT000', 'L2'), "
                   u"('DEMO01', 3, 'KABLOKAT', 'DEMO010003LQT000', 'L3')");
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_TLHEAD (PRJ_ID, LOCID) VALUES ('DEMO01', 1)");
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LQHEAD (PRJ_ID, LOCID) VALUES ('DEMO01', 2), ('DEMO01', 3)");
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LQLAYER (PRJ_ID, LOCID, RECID, DEPTH, SOIL) VALUES "
                   u"('DEMO01', 2, 1, 1.5, 'S'), ('DEMO01', 2, 2, 4.0, 'T'), "
                   u"('DEMO01', 3, 1, 2.0, 'S'), ('DEMO01', 3, 2, 3.0, 'T'), ('DEMO01', 3, 3, 6.0, 'S')");

    query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    TSClass_SQSingleQuery* single = query->Queries()->UnionQueries()->AddQuery();
    single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
    single->SetUserSQLText(u"SELECT PRJ_ID, LOCID, LONGNAME FROM STAVIX_LOC_LOCREG ORDER BY LOCID");
    query->ExecuteQuery(*db, nullptr, 0);
    group = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    group->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);

    layerQuery = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
    layerQuery->SetObjectTypeDesc(u"kablokat");  // letter case does not count
    layerQuery->SourceFile = u"/q/TEST.SLQ";
    auto* clausel = static_cast<TSClass_SVQ_Clausel*>(
        layerQuery->Definitions()->Clausels()->AddClassToCollection(TSClass_SVQ_Clausel::StaticClassInfo()));
    clausel->SetClauselID(1);
    clausel->SetClauselName(u"Sand");
    clausel->SetClauselField(u"SOIL");
    clausel->ClauselDef()->SetSingleDef(u"S");
    auto* layer = static_cast<TSClass_SVQ_Layer*>(
        layerQuery->Definitions()->Layers()->AddClassToCollection(TSClass_SVQ_Layer::StaticClassInfo()));
    layer->SetLayerID(1);
    layer->SetLayerName(u"Sand");
    layer->SetLayerDef(u"$1:");
    TSClass_SVQ_Operation* op = layerQuery->Execute()->Classifications()->AddOperation(u"Sands");
    op->SetOperationID(1);
    op->IDs()->AddID(0);
  }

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
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"KABLOKAT", u"Layer type", 0);
    auto add = [&](const char16_t* desc, const char16_t* system, int kind) {
      auto* ts = static_cast<TSClass_TableStructure*>(
          otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
      if (kind == 2) ts->FieldDefs()->AddField(u"SOIL", u"C", 10, 0);
      ts->FieldDefs()->RenumberFieldCnt();
      ts->Description()->SetTab_Desc(desc);
      ts->Description()->SetTab_Type(uint16_t(kind));
      if (kind == 1) ts->Description()->SetFlag(0, true);
      ts->Description()->SetTab_InvestigationType(u"LOC");
      type->TableNames()->AddString(desc);
    };
    add(u"LQHEAD", u"LOCHEAD", 1);
    add(u"LQLAYER", u"LOCDEPTH", 2);
    otd.CheckObjectTypeStructures();
  }

  std::vector<std::string> Column(const String& sql) {
    std::vector<String> values;
    db->ReadFieldValues(sql, &values);
    std::vector<std::string> out;
    for (const String& v : values) out.push_back(ToUtf8(Ext_Str::Trim(v)));
    return out;
  }

  std::string folder_;
  TPJO_Database* db = nullptr;
  StavixPtr<TSClass_SQQuery> query, group;
  StavixPtr<TSClass_SVQ_LayerQuery> layerQuery;
};

TEST_F(SQQueryLayerRunsTest, ARunWritesItsRowsUnderANewIdAndRemarksTheOtherType) {
  ASSERT_EQ(query->ObjectCount(), 3);
  TPJO_PrjDefs definitions;
  uint16_t first = 0, second = 0;
  EXPECT_EQ(query->DoSLQ(*db, kPrjDefDatabaseID, definitions, *layerQuery, TSVQ_Operation::slqo_class, 1,
                         group.get(), u"first", 7, first),
            1);
  EXPECT_EQ(first, 1);
  ASSERT_EQ(group->ObjectCount(), 1);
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
  db->ExecuteSQL(u"CREATE TABLE STAVIX_SYS_PRJDEFS (OBJ_ID INTEGER)");
  TPJO_PrjDefs definitions;
  uint16_t id = 0;
  try {
    query->DoSLQ(*db, kPrjDefDatabaseID, definitions, *layerQuery, TSVQ_Operation::slqo_class, 1, group.get(),
                 String(), 0, id);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_NE(GetErrorText(e, false).find(u"SLQEXEC"), String::npos) << ToUtf8(GetErrorText(e, false));
  }
  EXPECT_EQ(definitions.Count(), 0);
  EXPECT_EQ(group->ObjectCount(), 0);
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_SLQ_EXECUTE"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Column(u"SELECT COUNT(*) FROM STAVIX_SLQ_LAYER"), (std::vector<std::string>{"0"}));
}

// Search and replace goes through the layer-data hook (a double here):
// a location with replacements is saved and named in the protocol.
TEST_F(SQQueryLayerRunsTest, SearchAndReplaceWritesTheCountAndTheNameOfEachChangedLocation) {
  struct Answer {
    int Count;
    bool ReadOnly, Changed;
  };
  // by location: 1 none, 2 three replacements, 3 one but write-protected data met
  const std::map<int32_t, Answer> answers = {{1, {0, false, false}}, {2, {3, false, true}}, {3, {1, true, true}}};
  std::vector<std::string> calls;
  SQ_LayerDataServices().SearchAndReplace = [&](TSClass_StavixObject& location, const String& table,
                                                const String& field, const String& toSearch,
                                                const String& toReplace, bool wildCard, bool& metReadOnly,
                                                bool& changed) {
    calls.push_back(ToUtf8(table + u"." + field + u" " + toSearch + u"->" + toReplace) + (wildCard ? " *" : ""));
    const Answer& a = answers.at(location.ObjectID());
    metReadOnly = a.ReadOnly;
    changed = a.Changed;
    return a.Count;
  };
  std::vector<String> protocol;
  int readOnly = -1;
  TTableTypeSet tables;
  tables.set(2);
  const int total =
      query->DoSearchAndReplace(u"LQLAYER", u"SOIL", u"S*", u"G", tables, protocol, readOnly, true);
  SQ_LayerDataServices().SearchAndReplace = nullptr;
  EXPECT_EQ(total, 4);
  EXPECT_EQ(readOnly, 1);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "LQLAYER.SOIL S*->G *");
  EXPECT_EQ(protocol, (std::vector<String>{u"(0003)  L2", u"(0001)  L3"}));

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
  auto firstSoil = [&](int loc) {
    return Column(u"SELECT SOIL FROM STAVIX_LOC_LQLAYER WHERE LOCID = " + IntToStr(loc) + u" AND RECID = 1");
  };
  auto setFirst = [](TSClass_StavixObject& location, const String& value) {
    TSClass_Table* layers = location.TABLES_FindTable(u"LQLAYER");
    if (!layers || layers->RecordCount() == 0) return false;
    layers->GetRecord(0)->SetValueCheckUpdate(layers->FieldDefs()->FindFieldIndex(u"SOIL"), value);
    layers->STATE_CalculateUpdated();
    return true;
  };
  std::vector<int32_t> seen;
  SQ_LayerDataServices().CalculateSummaryTables = [&](TSClass_StavixObject& location) {
    seen.push_back(location.ObjectID());
    // location 3 says nothing changed: its edit is not saved
    return setFirst(location, u"X") && location.ObjectID() == 2;
  };
  query->CALCULATION_LAYERSUM();
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(firstSoil(2), (std::vector<std::string>{"X"}));
  EXPECT_EQ(firstSoil(3), (std::vector<std::string>{"S"}));

  SQ_LayerDataServices().CalculateNEN = [&](TSClass_StavixObject& location) { setFirst(location, u"N"); };
  EXPECT_EQ(query->DoCalcNEN(), 3);
  SQ_LayerDataServices() = TSQ_LayerDataServices();
  EXPECT_EQ(firstSoil(2), (std::vector<std::string>{"N"}));
  EXPECT_EQ(firstSoil(3), (std::vector<std::string>{"N"}));
}

// The syntax check copies the locations with an error into the group.
TEST_F(SQQueryLayerRunsTest, SyntaxCheckCollectsTheLocationsWithErrors) {
  std::vector<std::string> checked;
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
  EXPECT_EQ(checked, (std::vector<std::string>{"2:LQLAYER", "3:LQLAYER"}));
  ASSERT_EQ(group->ObjectCount(), 1);
  EXPECT_EQ(group->ObjectAt(0)->VisName(), u"L3");
  EXPECT_EQ(log, (std::vector<String>{u"layer 2: bad code"}));
}

}  // namespace
