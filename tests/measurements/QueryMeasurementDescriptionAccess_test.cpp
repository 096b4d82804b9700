/*
 * Checks that queries can read data types and inventory types of a database through one registered
 * access object. The fixture saves a small system description to a folder, loads it as the system
 * library and then registers the access. The test first asks for a database without a description
 * of its own, which the system library answers, and then installs a callback that supplies one,
 * after which only that description counts. These registrations are global, so TearDown has to
 * undo them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DataTypeFixture.h"
#include "measurements/QueryMeasurementDescriptionAccess.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDefs.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/SQMeasurementDescription.h"

using namespace stavix;
using namespace stavix::test;

namespace {

namespace fs = std::filesystem;

// Queries reach the database's measurement description through the
// registered access; while the project store gives a database none, the
// system library's description answers.
class QueryMeasurementAccessTest : public DataTypeTest {
 protected:
  void SetUp() override {
    DataTypeTest::SetUp();
    AddMeasurementDescriptionClasses();
    // The process id keeps test processes running side by side out of each other's folders.
    folder_ = fs::temp_directory_path() / ("stavix-sqmes-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    auto system = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    system->GetDataTypes()->AddDataType()->SetDescriptor(u"W01");
    system->GetDataTypes()->DataType(0)->SetDisplayNameCLDefault(u"Water level");
    TSClass_MeasurementInvType* t = system->GetInvTypes()->AddInvType();
    t->SetDescriptor(u"GWM");
    t->SetDisplayNameCLDefault(u"Groundwater");
    t->SetOptions(1);
    t->DataTypes()->AddString(u"W01");
    // Joining an empty name ends the path with a separator. The description must be on disk before
    // the load below can read it back from the same folder.
    system->DESCRIPTION_SaveToFolder(FromUtf8((folder_ / "").string()));
    LoadSystemMeasurementDescription(FromUtf8((folder_ / "").string()));
    RegisterQueryMeasurementDescription();
  }
  void TearDown() override {
    // The callback set by the test refers to a local description that is gone by now, so it has to
    // be cleared before anything can call it again.
    DatabaseProjectServices().DatabaseINV = nullptr;
    SetSQMeasurementDescription(nullptr);
    FreeSystemMeasurementDescription();
    fs::remove_all(folder_);
    DataTypeTest::TearDown();
  }
  fs::path folder_;
  TPJO_Database db{TSDO_DataBaseType::FDC_DataBase, u"DB1"};
};

TEST_F(QueryMeasurementAccessTest, DataTypesAndInventoryTypesOfTheDatabase) {
  const ISQMeasurementDescription* access = SQMeasurementDescription();
  ASSERT_NE(access, nullptr);
  EXPECT_TRUE(access->HasDescription(db));

  TSQ_MesDataTypeInfo info;
  auto fields = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  // The last argument is optional: given a field list, the call fills it with the fields of the
  // data type, while the later calls pass null and only get the info.
  ASSERT_TRUE(access->FindDataType(db, u"W01", info, fields.get()));
  EXPECT_EQ(ToUtf8(info.Descriptor), "W01");
  EXPECT_EQ(ToUtf8(info.DisplayName), "Water level");
  EXPECT_NE(fields->FindFieldDef(u"INVID"), nullptr) << "the database-table fields";
  EXPECT_FALSE(access->FindDataType(db, u"w01", info, nullptr)) << "data-type codes compare exactly";

  std::vector<TSQ_MesInvTypeInfo> types;
  access->GetInvTypes(db, types);
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(ToUtf8(types[0].Descriptor), "GWM");
  EXPECT_EQ(types[0].RegisterType, TMesPointRegType::mprt_LocReg);
  EXPECT_EQ(types[0].DataTypes, std::vector<String>{u"W01"});

  // a database with its own description is answered from it
  auto own = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  own->GetDataTypes()->AddDataType()->SetDescriptor(u"W09");
  // Captures by reference, so own must outlive each query made through the access.
  DatabaseProjectServices().DatabaseINV = [&](const TPJO_Database&) -> TS_Stavix* { return own.get(); };
  EXPECT_TRUE(access->FindDataType(db, u"W09", info, nullptr));
  EXPECT_FALSE(access->FindDataType(db, u"W01", info, nullptr));
  access->GetInvTypes(db, types);
  // The list still held GWM from the first query. Being empty now shows both that it is cleared
  // before filling and that the system library is no longer mixed in.
  EXPECT_TRUE(types.empty());
}

}  // namespace
