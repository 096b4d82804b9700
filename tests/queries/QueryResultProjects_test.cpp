// The projects of a result opened through the application's database
// registry: one SQLite project database with two projects, and the
// location register read for the web map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "QueryTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/StavixMessages.h"
#include "model/TS_SystemStructures.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/SQResultMap.h"
#include "queries/TS_SQResult.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;

namespace {

// Both projects have a location 1 of the same type but with different coordinates and identifiers,
// so an entry read from the wrong project shows in the values. folder_ is handed to
// OpenTwoProjectRegistry in SetUp and removed in TearDown.
class ResultProjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddQueryTableAndResultClasses();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    CreateSystemStructures();
    TPJO_Database* db = sqtest::OpenTwoProjectRegistry("qres", folder_);
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, XCOORD, YCOORD, SHORTNAME) "
                   u"VALUES ('DEMO01', 1, 'BH', 'DEMO010001BH0000', 3500000, 5800000, 'B1')");
    db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, XCOORD, YCOORD, SHORTNAME) "
                   u"VALUES ('DEMO02', 1, 'BH', 'DEMO020001BH0000', 3600000, 5900000, 'C1')");
  }

  // The builder, the application, the configuration and the name of the main configuration file
  // outlive a test, so each is reset for the next one. The folder goes last, once the application
  // has been freed; with the error code a failed removal does not throw.
  void TearDown() override {
    SQ_SetMapPageBuilder(nullptr);
    FreeStavixApplication();
    FreeStavixConfig();
    PJO_OpenServices().MainConfigFileName = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  std::string folder_;
};

TEST_F(ResultProjectsTest, RegisterEntriesAreReadThroughTheObjectsProjects) {
  auto result = TS_Stavix::CreateRoot<TSClass_SQResult>();
  // the second project's location 1, the first project's unknown location 2,
  // and a project the result has no entry for
  result->MakeResultFromObjectIDs(u"Demo", {u"DEMO020001???000", u"DEMO010002???000", u"DEMO010001???000"});
  TSClass_SQResultObjects& objects = *result->GetObjects();
  // Added directly, the object gets no project entry, unlike those from MakeResultFromObjectIDs;
  // ProjektNeeded then answers null for it.
  objects.AddLocationObject(u"NOPRJ1", 1, u"stray");

  TSClass_DatabaseProject* second = result->ProjektNeeded(*objects.Object(0));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ProjectID(), u"DEMO02");
  EXPECT_EQ(result->ProjektNeeded(*objects.Object(3)), nullptr);

  const TPJ_LocRegLoadSet locOnly{TPJ_LocRegLoad::lrlLOC};
  TPJO_LOCRegInfo* info = result->ReadLOCREGInfo(*objects.Object(0), locOnly, TUnitType::tuc_metric);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->InvID(), u"DEMO020001BH0000");
  EXPECT_DOUBLE_EQ(info->XCoord(), 3600000);
  // Null has two causes here: object 1 has a project but no register row for location 2, and
  // object 3 has no project.
  EXPECT_EQ(result->ReadLOCREGInfo(*objects.Object(1), locOnly, TUnitType::tuc_metric), nullptr);
  EXPECT_EQ(result->ReadLOCREGInfo(*objects.Object(3), locOnly, TUnitType::tuc_metric), nullptr);
  info = result->ReadLOCREGInfo(*objects.Object(2), locOnly, TUnitType::tuc_metric);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->InvID(), u"DEMO010001BH0000");

  // the map reader through the same projects: full identifiers for the read locations
  class Builder : public TSQ_MapPageBuilder {
   public:
    int32_t GetEPSGCode() const override { return 31467; }
    String PrepareGoogleMapHTML(bool& showMessageOnly, std::vector<String>&) const override {
      showMessageOnly = false;
      return u"[$%LocationFragment$]";
    }
    uint8_t GetMaxConfiguredCount() const override { return 10; }
    // y comes before x. Dividing by 100000 turns 5900000 and 3600000 into 59 and 36, values easy
    // to find in the expected page.
    bool CoordToGeoCS(int32_t, double& y, double& x) const override {
      y /= 100000;
      x /= 100000;
      return true;
    }
  };
  SQ_SetMapPageBuilder(std::make_shared<Builder>());
  bool messageOnly = false;
  std::vector<String> temp;
  // Objects 1 and 3 cannot be read and are skipped. The comma after the second entry stays because
  // the list's last object, the stray one, is among them.
  EXPECT_EQ(SQ_GetResultMapHtml(*result, u"Q", SQ_ResultLocationReader(*result), messageOnly, temp),
            u"[['DEMO020001???000',59,36,'DEMO020001BH0000'],['DEMO010001???000',58,35,'DEMO010001BH0000'],]");
  EXPECT_EQ(objects.Object(1)->ObjectIdent(), u"DEMO010002???000");
}

}  // namespace
