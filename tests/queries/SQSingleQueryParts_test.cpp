// A single query's own table and field operations (they take the query's
// tables, kind and user SQL as they stand at the call), its help ids and
// what a paste from the clipboard does to it.
#include <gtest/gtest.h>

#include <filesystem>

#include "QueryTestSupport.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_SQWhere.h"
#include "SQTestQueryOwner.h"

using namespace stavix;

namespace {

using QT = TSQ_SingleQueryType;

void PrepareSingleQueries() {
  sqtest::PrepareQueries();
  AddQueryTableAndResultClasses();
  AddQueryFieldAndSelectorClasses();
  AddQuerySingleQueryClasses();
}

class SQSingleQueryTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareSingleQueries();
    file_ = sqtest::QueryTestFile();
    db = sqtest::OpenQueryDatabase("SQLite", file_, skip_);
    if (!db) GTEST_SKIP() << skip_;
    db->TABLES_CheckObjectTypeLOCTables(u"TESTLOC");
    owner = TS_Stavix::CreateRoot<sqtest::TestSingleQueryOwner>();
    query = TS_Stavix::CreateRuntime<TSClass_SQSingleQuery>(owner.get());
    query->SetQueryType(QT::sqsqt_DefaultJoin);
    query->Tables()->AddTable(u"LOCREG");
  }
  void TearDown() override {
    query.reset();
    owner.reset();
    db.reset();
    std::filesystem::remove(file_);
  }

  std::string file_, skip_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<sqtest::TestSingleQueryOwner> owner;
  StavixPtr<TSClass_SQSingleQuery> query;
};

// Fields are found among the query's tables as they are at the call: a
// table added later is searched by the next call.
TEST_F(SQSingleQueryTablesTest, FieldsAreFoundAmongTheCurrentTables) {
  struct Case {
    const char16_t* field;
    bool foundWithLOCREGOnly;
    bool foundWithTLHEAD;
    const char* table;  // of the hit with both tables
    char16_t type;      // type letter with both tables
  } cases[] = {
      {u"LOCREG.XCOORD", true, true, "LOCREG", u'N'},
      {u"REMARK", false, true, "TLHEAD", u'C'},
      {u"tlhead.remark", false, true, "TLHEAD", u'C'},
      {u"LOCREG.REMARK", false, false, "", u'C'},
      {u"NOTHERE", false, false, "", u'C'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.field));
    auto f = TS_Stavix::CreateRoot<TSClass_FieldDef>();
    String code, table;
    EXPECT_EQ(query->FindFieldInTables(db.get(), c.field, f.get(), code, table), c.foundWithLOCREGOnly);
  }
  query->Tables()->AddTable(u"TLHEAD");
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.field));
    auto f = TS_Stavix::CreateRoot<TSClass_FieldDef>();
    String code, table;
    ASSERT_EQ(query->FindFieldInTables(db.get(), c.field, f.get(), code, table), c.foundWithTLHEAD);
    if (c.foundWithTLHEAD) EXPECT_EQ(ToUtf8(table), c.table);
    EXPECT_EQ(query->Field_TypeNeeded(c.field, db.get()), c.type);
    auto needed = TS_Stavix::CreateRoot<TSClass_FieldDef>();
    bool detected = true;
    EXPECT_EQ(query->Field_Needed(c.field, db.get(), *needed, detected), c.foundWithTLHEAD && StringView(c.field).find(u'.') != StringView::npos);
    EXPECT_FALSE(detected);
  }

  // a field function's reference starts at the first query table named in it
  bool detected = false;
  EXPECT_EQ(ToUtf8(query->CheckFieldFunction(u"MAX(tlhead.REMARK)", detected)), "tlhead.REMARK");
  EXPECT_TRUE(detected);
  EXPECT_EQ(query->Field_TypeNeeded(u"MAX(LOCREG.XCOORD)", db.get()), u'C') << "a field function reads as text";

  auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  String code, display;
  EXPECT_TRUE(query->FindTableStructure(u"tlhead", db.get(), *s, code, display));
  EXPECT_NE(s->FieldDefs()->FindFieldDef(u"REMARK"), nullptr);
  EXPECT_FALSE(query->ResolveTableStructure(u"STAVIX_OTHER", db.get(), *s, code)) << "no table of a builder query";
}

// The columns of a read table are named and typed from the query's tables.
TEST_F(SQSingleQueryTablesTest, ReadColumnsAreMadeGoodFromTheQueryTables) {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"XCOORD", u"C", 20, 0);
  table->FieldDefs()->AddField(u"LOCID_1", u"C", 20, 0);
  query->MakeGoodTableStructure(db.get(), *table, u"LOCREG.XCOORD", u":");
  EXPECT_EQ(ToUtf8(table->FieldDefs()->Field(0)->Field_Name()), "LOCREG:XCOORD");
  EXPECT_EQ(ToUtf8(table->FieldDefs()->Field(0)->Field_Type()), "N");
  EXPECT_EQ(ToUtf8(table->FieldDefs()->Field(1)->Field_Name()), "LOCREG:LOCID");

  auto read = TS_Stavix::CreateRoot<TSClass_Table>();
  query->ReadGoodTableStructure(db.get(), *read,
                                TSDO_SQLCondition(u"SELECT LOCREG.XCOORD FROM STAVIX_LOC_LOCREG  LOCREG"),
                                u"LOCREG.XCOORD", u".");
  ASSERT_EQ(read->FieldDefs()->Count(), 1);
  EXPECT_EQ(ToUtf8(read->FieldDefs()->Field(0)->Field_Name()), "LOCREG.XCOORD");
  EXPECT_EQ(read->RecordCount(), 0);
}

// The user SQL structure and the explanations follow the stored kind and text.
TEST_F(SQSingleQueryTablesTest, UserSQLStructureAndExplanationsFollowTheQuery) {
  const TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  EXPECT_EQ(query->GetLinkedLocTabsInfo(otd).find(GetMessage(1961)), 0u);
  query->Tables()->AddTable(u"TLHEAD");
  EXPECT_EQ(query->GetLinkedLocTabsInfo(otd).find(GetMessage(1963)), 0u);
  query->SetQueryType(QT::sqsqt_UserJoin);
  EXPECT_EQ(query->GetLinkedLocTabsInfo(otd).find(GetMessage(2413)), 0u);
  EXPECT_EQ(query->GetLinkedInvTabsInfo(otd).find(GetMessage(2413)), 0u);

  auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  query->SetQueryType(QT::sqsqt_UserSQL);
  query->SetUserSQLText(u"SELECT PRJ_ID, LOCID FROM STAVIX_LOC_LOCREG WHERE LOCID > $LOCID$");
  EXPECT_FALSE(query->GetUserSQLStructure(nullptr, *s)) << "a text not read before needs the database";
  ASSERT_TRUE(query->GetUserSQLStructure(db.get(), *s));
  EXPECT_EQ(s->FieldDefs()->Count(), 2);
}

// The help ids the query gives itself and its parts.
// The condition description names a field by its long display name: a
// field with unit conversion without the unit part of its long name.
TEST_F(SQSingleQueryTablesTest, TheConditionDescriptionNamesAFieldByItsDisplayName) {
  TSClass_TableStructure* head = db->DatabaseOTD()->TableStructureByDescriptor(u"TLHEAD");
  ASSERT_NE(head, nullptr);
  TSClass_FieldDef* remark = head->FieldDefs()->FindFieldDef(u"REMARK");
  ASSERT_NE(remark, nullptr);
  remark->SetField_Long(u"Remark [m]");
  remark->SetUnitConversion(true);
  query->Tables()->AddTable(u"TLHEAD");
  query->Where()->AddOr()->AddAnd(u"TLHEAD.REMARK", u"= :?", true)->SetDefaultValue(u"5");
  const String expected = GetMessage(2400) + u"\r\n\r\n    Remark   =    5\r\n";
  EXPECT_EQ(ToUtf8(query->GetConditionDescription(db.get())), ToUtf8(expected));
}

TEST(SQSingleQueryPartsTest, HelpIdsOfTheQueryAndItsParts) {
  PrepareSingleQueries();
  auto q = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  struct Case {
    const char* part;
    const TS_Stavix* object;
    int32_t help;
  } cases[] = {
      {"query", q.get(), 6975},
      {"tables", q->Tables(), 6894},
      {"template definition", q->TemplateDef(), 6898},
      {"join", q->TemplateDef()->Join(), 6976},
      {"destination fields", q->TemplateDef()->DestFields(), 6977},
      {"restricting fields", q->TemplateDef()->WhereFields(), 6978},
      {"condition tree", q->Where(), 6920},
      {"display fields", q->Visuals(), 6934},
      {"sort fields", q->Orders(), 6951},
      {"result fields", q->ResultFields(), 6958},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    ASSERT_NE(c.object, nullptr);
    EXPECT_EQ(c.object->HelpClassID(), c.help);
  }
}

// A paste takes over the pasted query only for the paste-class option; in a
// graphic the pasted display fields are dropped.
TEST(SQSingleQueryPartsTest, PasteTakesOverOnlyAPastedClass) {
  PrepareSingleQueries();
  auto source = TS_Stavix::CreateRoot<TSClass_SQSingleQuery>();
  source->SetName(u"Pasted");
  source->Tables()->AddTable(u"LOCREG");
  source->Visuals()->AddVisual(u"LOCREG.SHORTNAME");

  // the query list of a graphic document (class id 520; the registry's
  // generic stand-in here, since the query tests do not link the layouts)
  const TS_ClassInfo* graphicListClass = GetStavixClass(520);
  ASSERT_NE(graphicListClass, nullptr);
  auto graphicList = TS_Stavix::CreateRoot(*graphicListClass);
  auto owner = TS_Stavix::CreateRoot<sqtest::TestSingleQueryOwner>();
  struct Case {
    const char* what;
    TClipInsertOption option;
    TS_Stavix* parent;
    bool takesOver;
    int visuals;
  } cases[] = {
      {"paste class", tclpo_PasteClass, owner.get(), true, 1},
      {"paste class in a graphic", tclpo_PasteClass, graphicList.get(), true, 0},
      {"replace items", tclpo_ReplaceItems, owner.get(), false, 0},
      {"add items", tclpo_AddItems, owner.get(), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto q = TS_Stavix::CreateRuntime<TSClass_SQSingleQuery>(c.parent);
    q->SetName(u"Mine");
    q->ExecutePasteFromClipboard(source.get(), c.option);
    EXPECT_EQ(ToUtf8(q->Name()), c.takesOver ? "Pasted" : "Mine");
    EXPECT_EQ(q->Tables()->Count(), c.takesOver ? 1 : 0);
    EXPECT_EQ(q->Visuals()->Count(), c.visuals);
    EXPECT_EQ(q->IsInGraphic(), c.parent == graphicList.get());
  }
}

}  // namespace
