// Bulk work over the result objects of an object query: the measurement
// and document marks (read in blocks, seen in the SQL trace) and search and
// replace over the result locations through the layer-data hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "QueryTestSupport.h"
#include "core/Ext_Str.h"
#include "database/SDO_CORE_Trace.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQQuery.h"

using namespace stavix;

namespace {

// Fills a query result by hand, adds measurement and document rows with plain SQL, and checks
// which objects CheckAllObjectDetailData marks with HasINV and HasADC. The query itself is not
// run, so the result type has to be set first: it decides whether rows are matched by location or
// by full point identifier. An SQL trace around the call shows how many reads it needed. The
// query, the database and its file are released in that order after each test.
class SQQueryResultOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqtest::PrepareQueries();
    RegisterQueryObjectQueryServices();
    RegisterQueryResultServices();
    file_ = sqtest::QueryTestFile();
    db = sqtest::OpenQueryDatabase("SQLite", file_, skip_);
    if (!db) GTEST_SKIP() << skip_;
    // The document tables are requested separately, before a test writes links into them.
    db->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
    query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  }
  void TearDown() override {
    // A trace left running by a test that ended early would otherwise record into the next one.
    if (SQLTraceActive()) StopSQLTrace();
    query.reset();
    db.reset();
    std::filesystem::remove(file_);
  }
  void AddMeasurement(const String& invID) {
    db->ExecuteSQL(u"INSERT INTO STAVIX_MES_MESREG (INVID) VALUES ('" + invID + u"')");
  }
  // The project column is taken from the first six characters of the identifier, so the two cannot
  // disagree.
  void AddDocumentLink(int id, const String& invID) {
    db->ExecuteSQL(u"INSERT INTO STAVIX_ADC_ADCLINK (ADC_ID, PRJ_ID, INVID) VALUES (" + IntToStr(id) + u", '" +
                   invID.substr(0, 6) + u"', '" + invID + u"')");
  }
  // The trace lines that read the table.
  static int TraceReads(const char16_t* table) {
    const std::vector<String>* lines = SQLTraceLines();
    if (!lines) return 0;
    return int(std::count_if(lines->begin(), lines->end(), [&](const String& line) {
      return line.find(u"SELECT") != String::npos && line.find(table) != String::npos;
    }));
  }

  std::string file_, skip_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_SQQuery> query;
};

TEST_F(SQQueryResultOpsTest, LocationMarksAreReadInBlocksOfFifty) {
  // The location kind makes measurements at any point of a location count for it, as GWM001 does
  // for location 5.
  query->SetQueryResultType(TSQ_QueryResultType::sqqrt_loc);
  for (int loc = 1; loc <= 120; ++loc)
    query->QueryResult()->GetObjects()->AddLocationObject(u"DEMO01", loc, u"B" + IntToStr(loc));
  // 5: a measurement point with measurements; 7: a document on a point only;
  // 9: a document of its own; 110: both, in the last block; DEMO02/3 is no result
  AddMeasurement(u"DEMO010005GWM001");
  AddMeasurement(u"DEMO010110TES000");
  AddMeasurement(u"DEMO020003TES000");
  AddDocumentLink(1, u"DEMO010007GWM001");
  AddDocumentLink(2, u"DEMO010009TES000");
  // GWM000 marks location 110 while GWM001 does not mark location 7, so for documents the number
  // 000 counts and not the letters before it.
  AddDocumentLink(3, u"DEMO010110GWM000");
  // stale marks are cleared
  query->ObjectAt(0)->HasINV = true;
  query->ObjectAt(0)->HasADC = true;

  StartSQLTrace();
  query->CheckAllObjectDetailData(*db, chkd_adc | chkd_mes);
  // 120 locations in blocks of 50 are read as 50, 50 and 20, which makes three reads per table.
  EXPECT_EQ(TraceReads(u"MES_MESREG"), 3);
  EXPECT_EQ(TraceReads(u"ADC_ADCLINK"), 3);
  StopSQLTrace();

  std::vector<int> withINV, withADC;
  for (int i = 0; i < query->ObjectCount(); ++i) {
    if (query->ObjectAt(i)->HasINV) withINV.push_back(query->ObjectAt(i)->LocationID());
    if (query->ObjectAt(i)->HasADC) withADC.push_back(query->ObjectAt(i)->LocationID());
  }
  EXPECT_EQ(withINV, (std::vector<int>{5, 110}));
  EXPECT_EQ(withADC, (std::vector<int>{9, 110}));
}

TEST_F(SQQueryResultOpsTest, OnlyTheAskedMarksAreReadAndSet) {
  query->SetQueryResultType(TSQ_QueryResultType::sqqrt_loc);
  query->QueryResult()->GetObjects()->AddLocationObject(u"DEMO01", 5, u"B5");
  AddMeasurement(u"DEMO010005GWM001");
  AddDocumentLink(1, u"DEMO010005TES000");
  // A flag that is not set costs no read at all and leaves its mark false, although matching rows
  // exist for both.
  struct Case {
    TSQ_ChkDetailData chk;
    int mesReads, adcReads;
    bool inv, adc;
  } cases[] = {{0, 0, 0, false, false},
               {chkd_mes, 1, 0, true, false},
               {chkd_adc, 0, 1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.chk));
    // The object is shared by the cases, so marks from the previous one are removed first.
    query->ObjectAt(0)->HasINV = query->ObjectAt(0)->HasADC = false;
    StartSQLTrace();
    query->CheckAllObjectDetailData(*db, c.chk);
    EXPECT_EQ(TraceReads(u"MES_MESREG"), c.mesReads);
    EXPECT_EQ(TraceReads(u"ADC_ADCLINK"), c.adcReads);
    StopSQLTrace();
    EXPECT_EQ(query->ObjectAt(0)->HasINV, c.inv);
    EXPECT_EQ(query->ObjectAt(0)->HasADC, c.adc);
  }
}

TEST_F(SQQueryResultOpsTest, MeasurementPointsMatchTheirIdentifierOnly) {
  // All points here belong to the same location, so a match by location would mark the first two
  // alike; the point kind keeps them apart.
  query->SetQueryResultType(TSQ_QueryResultType::sqqrt_mes);
  TSClass_SQResultObjects& objects = *query->QueryResult()->GetObjects();
  objects.AddMesPointObject(u"DEMO010005GWM001", u"P1");
  objects.AddMesPointObject(u"DEMO010005GWM002", u"P2");
  // a quote in an identifier is a bound value, not SQL
  objects.AddMesPointObject(u"DEMO01'005GWM003", u"P3");
  AddMeasurement(u"DEMO010005GWM002");
  AddDocumentLink(1, u"DEMO010005GWM001");
  query->CheckAllObjectDetailData(*db, chkd_adc | chkd_mes);
  EXPECT_FALSE(objects.Object(0)->HasINV);
  EXPECT_TRUE(objects.Object(0)->HasADC);
  EXPECT_TRUE(objects.Object(1)->HasINV);
  EXPECT_FALSE(objects.Object(1)->HasADC);
  EXPECT_FALSE(objects.Object(2)->HasINV);
}

TEST_F(SQQueryResultOpsTest, AFailingReadIsLoggedAndLeavesTheClearedMarks) {
  query->SetQueryResultType(TSQ_QueryResultType::sqqrt_loc);
  query->QueryResult()->GetObjects()->AddLocationObject(u"DEMO01", 5, u"B5");
  query->ObjectAt(0)->HasINV = true;
  // Dropping the table makes the read fail inside the database. The mark set above must still end
  // up false, which shows that clearing comes before reading.
  db->DropTableInDB(u"STAVIX_MES_MESREG");
  std::vector<String> logged;
  SQ_OperationLog() = [&](const String& text) { logged.push_back(text); };
  EXPECT_NO_THROW(query->CheckAllObjectDetailData(*db, chkd_mes));
  // The log function refers to the local list, so it is removed before the list goes out of scope.
  SQ_OperationLog() = nullptr;
  EXPECT_FALSE(query->ObjectAt(0)->HasINV);
  ASSERT_EQ(logged.size(), 1u);
}

}  // namespace
