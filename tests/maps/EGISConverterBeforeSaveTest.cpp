// The before-save macro "%EGIS_GETPOINTVALUE" of a location object answered
// by the format converter: the attribute of a GIS file (named by the
// database's configuration parameters) at each layer record's point.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "../objects/ObjectStoreFixture.h"
#include "MapsTestSupport.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISConverter.h"
#include "objects/TS_StavixObjectServices.h"
#include "projectstore/PJO_Database.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// The fixture builds what the macro needs: a shape file with one square, an object type whose
// LAYERS table holds a point and its system, an object of that type, and a project whose database
// has configuration parameters. The object reaches its project through the FindProject hook. The
// key after "Source=" then gives the file, and the same key with "FIELD" appended gives the
// attribute. The tests add records and run the macro, either through the calculation before saving
// or directly.
class EGISPointValueMacro : public ::testing::Test {
 protected:
  void SetUp() override {
    objtest::Prepare();
    mapstest::EnsureMapClasses();
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("stavix_egismacro_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    zones_ = FromUtf8((dir_ / "zones.shp").string());
    // one square of 1 km in EPSG 31467 around (3500000, 5800000)
    gk::GkVectorLayer zones;
    zones.SetCS(gk::GkCSByEPSG(31467));
    zones.AddField(u"TK25", gk::GkFieldType::String, 10, 0);
    gk::GkShape& p = zones.CreateShape(gk::GkShapeKind::Polygon);
    // The ring is closed by repeating its first corner, so the square has five points.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {3499500, 5799500}, {3500500, 5799500}, {3500500, 5800500}, {3499500, 5800500}, {3499500, 5799500}})
      p.AddPoint({x, y, 0});
    p.SetField(u"TK25", Variant::FromString(u"3521"));
    gk::GkWriteVectorFile(zones, zones_);

    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(u"GISOBJ", u"Test", 0);
    objtest::AddStructure(*otd_, *type, u"HEAD1", u"LOCHEAD", 1);
    TSClass_TableStructure* layers = objtest::AddStructure(*otd_, *type, u"LAYERS", u"LOCDEPTH", 2);
    // XC, YC and KSYS are the fields the macros below name for the point and its EPSG code.
    layers->FieldDefs()->AddField(u"XC", u"N", 12, 3);
    layers->FieldDefs()->AddField(u"YC", u"N", 12, 3);
    layers->FieldDefs()->AddField(u"KSYS", u"N", 6, 0);
    layers->FieldDefs()->RenumberFieldCnt();
    otd_->CheckObjectTypeStructures();
    object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // The object works on the definitions in otd_, so these have to outlive it.
    object_->RUNTIME_Initialisation(u"ABC123", 7, *otd_, u"GISOBJ");

    db_.reset(new TPJO_Database(TSDO_DataBaseType::FDC_DataBase, u"DB1"));
    // ZONES has a matching ZONESFIELD. EMPTY names the same file but has no EMPTYFIELD, which
    // gives the test a source without an attribute.
    db_->DatabaseDefs().ConfigParams = {u"ZONES=" + zones_, u"ZONESFIELD=TK25", u"EMPTY=" + zones_};
    project_ = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    project_->ProjectParams()->SetPrjID(u"ABC123");
    // This is a plain pointer; db_ keeps the ownership and must live longer than the project.
    project_->ProjectDatabase = db_.get();
    TSClass_DatabaseProject* p2 = project_.get();
    // The hook belongs to the whole process and answers with this project whatever it is asked
    // for.
    LocationObjectServices().FindProject = [p2](const String&, const String&) { return p2; };
  }
  // The hook is cleared first because it holds a plain pointer to the project. The project then
  // goes before the database it points to, and the folder is removed last.
  void TearDown() override {
    LocationObjectServices().FindProject = nullptr;
    object_.reset();
    project_.reset();
    db_.reset();
    fs::remove_all(dir_);
  }

  TSClass_Record* AddLayer(const String& x, const String& y, const String& ksys) {
    TSClass_Table* t = object_->TABLES_TableNeeded(u"LAYERS");
    TSClass_Record* r = t->AppendObjectRecord(false);
    r->SetValueByFieldName(u"XC", x);
    r->SetValueByFieldName(u"YC", y);
    r->SetValueByFieldName(u"KSYS", ksys);
    return r;
  }
  // The variable is attached to the object type and targets LAYERS.REMARK, so the macro's result
  // lands in that field of each layer record.
  void AddVar(const String& macro) {
    TSClass_ObjectType* t = object_->ObjectTypeDefinitions()->ObjectTypes()->ObjectType(0);
    t->ObjectTypeVars()->AddVar(u"V", u"LAYERS.REMARK", 15, macro);
  }

  fs::path dir_;
  String zones_;
  StavixPtr<TSClass_ObjectTypeDefinitions> otd_;
  StavixPtr<TSClass_StavixObject> object_;
  std::unique_ptr<TPJO_Database> db_;
  StavixPtr<TSClass_DatabaseProject> project_;
};

TEST_F(EGISPointValueMacro, BeforeSaveWritesTheAttributeAtEachRecordsPoint) {
  TSClass_Record* inside = AddLayer(u"3500000", u"5800000", u"31467");
  // the same point in WGS 84 (gdaltransform), converted into the file's system
  TSClass_Record* geographic = AddLayer(u"8.99893645469521", u"52.33339289477", u"4326");
  // The point lies 100 km east of the square. Code 0 names no system, and without a hit the field
  // receives "0", not an empty text.
  TSClass_Record* outside = AddLayer(u"3600000", u"5800000", u"0");
  AddVar(u"$%EGIS_GETPOINTVALUE:X=XC;Y=YC;EPSG=KSYS;Source=ZONES$");
  object_->TABLES_SpecialCalcBeforeSave(0);
  EXPECT_EQ(inside->GetValue(u"REMARK"), u"3521");
  EXPECT_EQ(geographic->GetValue(u"REMARK"), u"3521");
  EXPECT_EQ(outside->GetValue(u"REMARK"), u"0");
}

TEST_F(EGISPointValueMacro, BadParametersAreParameterErrors) {
  AddLayer(u"3500000", u"5800000", u"31467");
  const TSClass_Table* t = object_->TABLES_FindTable(u"LAYERS");
  const TSClass_Record* r = t->GetRecord(0);
  // The first macro leaves out EPSG and is still valid: the point is then taken in the file's own
  // system. The other four each break one parameter.
  const struct {
    const char16_t* macro;
    bool error;
  } cases[] = {
      {u"$%EGIS_GETPOINTVALUE:X=XC;Y=YC;Source=ZONES$", false},
      {u"$%EGIS_GETPOINTVALUE:X=NOX;Y=YC;Source=ZONES$", true},   // X is no field
      {u"$%EGIS_GETPOINTVALUE:X=XC;Y=YC$", true},                 // no Source
      {u"$%EGIS_GETPOINTVALUE:X=XC;Y=YC;Source=NOKEY$", true},    // no file name
      {u"$%EGIS_GETPOINTVALUE:X=XC;Y=YC;Source=EMPTY$", true},    // no attribute
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.macro));
    // The flag starts as false for each case, so an error from one macro cannot be taken for the
    // next one's.
    bool error = false;
    const String value = object_->TABLES_LOCVARS_SpecialMacros(0, c.macro, t, r, false, error);
    EXPECT_EQ(error, c.error);
    if (!c.error) {
      EXPECT_EQ(value, u"3521");
    }
  }
  // a missing file is an error too
  db_->DatabaseDefs().ConfigParams = {u"ZONES=" + zones_ + u".gone", u"ZONESFIELD=TK25"};
  bool error = false;
  // This macro succeeded in the table above, so the changed file name is what causes the error.
  object_->TABLES_LOCVARS_SpecialMacros(0, u"$%EGIS_GETPOINTVALUE:X=XC;Y=YC;Source=ZONES$", t, r, false, error);
  EXPECT_TRUE(error);
}

}  // namespace
}  // namespace stavix
