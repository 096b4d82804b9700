// The text commands that reach the databases: the database list, a document
// asked for through the registry and the SQL trace handed back.
#include <gtest/gtest.h>

#include "ObjectManagerTestSupport.h"
#include "objectmanager/TS_DataRequestBackend.h"

namespace stavix::omtest {
namespace {

class DataRequestFixture : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    RegisterDatabaseDataRequestBackend();
  }
  void TearDown() override {
    SetDefaultDataRequestBackend(nullptr);
    SQLTraceHooks() = TSQLTraceHooks();
    RegistryFixture::TearDown();
  }

  String Run(const String& text, std::vector<String>& sqlLog) {
    TInterface_DataRequest request;
    TDataResult result;
    request.Execute(text, sqlLog, result);
    return result.AsText();
  }
};

TEST_F(DataRequestFixture, TheDatabaseListNamesTheConfiguredDatabasesInOrderWithTheirConnections) {
  std::vector<String> log;
  const std::string info = ToUtf8(Run(u"[Params]\r\nEXECUTE=ApplicationInfo\r\nMethod=getdatabaselist\r\n", log));
  // A before b, each name followed by its configured connection.
  const size_t a = info.find("[A] \r\nFireDACConnection=DriverID=SQLite;Database=" + file2_ + "\r\n");
  const size_t b = info.find("[b] \r\nFireDACConnection=DriverID=SQLite;Database=" + file1_ + "\r\n");
  ASSERT_NE(a, std::string::npos) << info;
  ASSERT_NE(b, std::string::npos) << info;
  EXPECT_LT(a, b);
  // The control server's list is the same one.
  std::vector<std::string> names;
  for (const auto& [name, param] : DefaultDataRequestBackend()->DatabaseList()) names.push_back(ToUtf8(name));
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "A");
  EXPECT_EQ(names[1], "b");
}

TEST_F(DataRequestFixture, ADocumentIsAskedOfTheRegistrysDatabaseAndTheTraceIsHandedBack) {
  std::vector<String> log{u"old line"};
  const String text =
      u"[Params]\r\nEXECUTE=ProducePortalDocument\r\nSQLLog=1\r\n[Database]\r\nName=b\r\n"
      u"[Objects]\r\nObjectID1=PRJ0010001LOC000\r\n[DOCUMENT]\r\nName=nothing.pdf\r\n";
  try {
    Run(text, log);
  } catch (const EStavixError&) {
    // a missing document may be reported as an error; the trace is handed back all the same
  }
  ASSERT_FALSE(log.empty());
  EXPECT_NE(ToUtf8(log.front()), "old line");
  bool select = false;
  for (const String& line : log) select = select || ToUtf8(line).find("SELECT") != std::string::npos;
  EXPECT_TRUE(select) << ToUtf8(log.front());
  // The database was opened through the registry, inside the traced request, and stays open.
  EXPECT_NE(registry_->DataBaseItemNeed(u"b")->SDODatabase, nullptr);
}

TEST_F(DataRequestFixture, AnUnknownDatabaseOfADocumentRequestIsAnError) {
  std::vector<String> log;
  EXPECT_THROW(Run(u"[Params]\r\nEXECUTE=ProducePortalDocument\r\n[Database]\r\nName=Nope\r\n"
                   u"[Objects]\r\nObjectID1=PRJ0010001LOC000\r\n[DOCUMENT]\r\nName=x.pdf\r\n",
                   log),
               EStavixError);
}

}  // namespace
}  // namespace stavix::omtest
