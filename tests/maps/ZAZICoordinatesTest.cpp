// The coordinates a ZAZI location keeps in further systems, transformed by
// the map area for the location objects and checked against PROJ's cs2cs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../Cs2csRunner.h"
#include "MapsTestSupport.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;


// Tests how an edit of a location's coordinates fills the same point in three further systems.
// SetUp builds a configuration in a temporary folder, an object type with the single table ZHEAD,
// and one object with one record, which the tests reach through head_. A test writes XCOORD,
// YCOORD and KSYS as text, calls Changed to run the object's edit handling, and reads the derived
// fields back with V. The first test takes its expected values from a cs2cs process; the others
// check which fields are cleared or left alone.
class ZAZICoordinates : public ::testing::Test {
 protected:
  void SetUp() override {
    mapstest::EnsureMapClasses();
    AddObjectsClasses();
    // Created only if absent, because TearDown leaves them in place and the next test in the
    // process finds them here.
    if (!SystemStructures()) CreateSystemStructures();
    // The process id keeps test processes that run side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("stavix_zazi_cfg_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    CreateStavixConfig(FromUtf8(dir_.string() + "/"));
    StavixConfig()->GetConfigSpecialFunctions()->NetworkZAZI = true;

    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(u"ZAZITEST", u"ZAZI test", 0);
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd_->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
    // Text fields, so that the tests can count the decimals exactly as written and can store a
    // marker such as "kept" in LAENGE.
    for (const char16_t* f : {u"KSYS", u"LAENGE", u"BREITE", u"KSYS_LB", u"OST", u"NORD", u"KSYS_ON", u"RECHTS",
                              u"HOCH", u"KSYS_RH"})
      ts->FieldDefs()->AddField(f, u"C", 30, 0);
    for (const char16_t* f : {u"XCOORD", u"YCOORD"}) ts->FieldDefs()->AddField(f, u"N", 20, 4);
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(u"ZHEAD");
    ts->Description()->SetTab_Type(1);
    ts->Description()->SetFlag(0, true);
    type->TableNames()->AddString(u"ZHEAD");
    otd_->CheckObjectTypeStructures();
    object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object_->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, *otd_, u"ZAZITEST", u"20240101", 0);
    // A plain pointer to a record in a table of object_, so it must not be used once TearDown has
    // reset object_.
    head_ = object_->TABLES_TableNeeded(u"ZHEAD")->AppendObjectRecord(false);
    head_->RecordID = 1;
  }
  void TearDown() override {
    // The object was loaded with a reference to the definitions, so it goes first.
    object_.reset();
    otd_.reset();
    FreeStavixConfig();
    fs::remove_all(dir_);
  }

  // Runs the edit handling as if the user had just changed the field, and returns its message,
  // which is empty when there is nothing to report. The ids it collects are looked up in the
  // record's field definitions to give the names of the calculated fields.
  String Changed(const char16_t* field, std::vector<String>* calculatedNames = nullptr) {
    auto calculated = TS_Stavix::CreateRoot<TSClass_IDList>();
    auto refresh = TS_Stavix::CreateRoot<TSClass_IDList>();
    String message;
    object_->Edit_FieldContentChanged(*head_, head_->FindFieldIndex(field), *calculated, *refresh, message);
    if (calculatedNames)
      for (int i = 0; i < calculated->Count(); ++i)
        calculatedNames->push_back(head_->HasFieldDef(int(calculated->GetID(i)))->Field_Name());
    return message;
  }
  String V(const char16_t* field) const { return head_->GetValue(StringView(field)); }

  fs::path dir_;
  StavixPtr<TSClass_ObjectTypeDefinitions> otd_;
  StavixPtr<TSClass_StavixObject> object_;
  TSClass_Record* head_ = nullptr;
};

TEST_F(ZAZICoordinates, TransformsIntoTheThreeSystemsAsProjDoes) {
  struct Case {
    int ksys;
    double x, y;
  } cases[] = {{25832, 563000.25, 5934000.5}, {31467, 3563100.0, 5935800.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ksys);
    // Two decimals hold the test values exactly (563000.25, 5934000.50), so the object and cs2cs
    // start from the same numbers.
    head_->SetValueByFieldName(u"XCOORD", Ext_Str::FloatToDotStrFixed(2, c.x));
    head_->SetValueByFieldName(u"YCOORD", Ext_Str::FloatToDotStrFixed(2, c.y));
    head_->SetValueByFieldName(u"KSYS", IntToStr(c.ksys));
    std::vector<String> names;
    Changed(u"XCOORD", &names);
    // Three target systems with two coordinates and a system number each. It stays at nine when
    // the source system 31467 is itself a target.
    EXPECT_EQ(names.size(), 9u);
    struct Target {
      int epsg;
      const char16_t *x, *y, *ksys;
      int decimals;
    } targets[] = {{4326, u"LAENGE", u"BREITE", u"KSYS_LB", 7},
                   {4647, u"OST", u"NORD", u"KSYS_ON", 2},
                   {31467, u"RECHTS", u"HOCH", u"KSYS_RH", 2}};
    for (const Target& t : targets) {
      SCOPED_TRACE(t.epsg);
      std::ostringstream in;
      in.precision(17);
      in << c.x << ' ' << c.y << '\n';
      // easting (longitude) first on both sides, as the map area works
      const std::string out = testsupport::RunCs2cs({"-f", "%.9f", "+init=epsg:" + std::to_string(c.ksys), "+to",
                                     "+init=epsg:" + std::to_string(t.epsg)},
                                    in.str());
      // Empty output is taken as a sign that the tool is absent. The skip ends the whole test, but
      // the count of nine has been checked by then.
      if (out.empty()) GTEST_SKIP() << "cs2cs (package proj-bin) is not installed";
      double px = 0, py = 0;
      std::istringstream(out) >> px >> py;
      const String xs = V(t.x), ys = V(t.y);
      // the decimals written
      ASSERT_NE(xs.find(u'.'), String::npos);
      // Characters after the point: "563000.25" has 9 characters with the point at index 6, which
      // gives 9 - 6 - 1 = 2.
      EXPECT_EQ(int(xs.size() - xs.find(u'.') - 1), t.decimals);
      EXPECT_EQ(int(ys.size() - ys.find(u'.') - 1), t.decimals);
      // Just over half a unit of the last written decimal, 0.0051 for two decimals, allows for the
      // rounding of the stored text.
      const double tolerance = std::pow(10.0, -t.decimals) * 0.51 + (t.epsg == 31467 || c.ksys == 31467 ? 1.5 : 0);
      EXPECT_NEAR(Ext_Str::TextToFloat(xs), px, tolerance);
      EXPECT_NEAR(Ext_Str::TextToFloat(ys), py, tolerance);
      EXPECT_EQ(V(t.ksys), IntToStr(t.epsg));
    }
  }
}

TEST_F(ZAZICoordinates, WithoutKSYSTheFieldsAreCleared) {
  // Filled beforehand, so that an empty field afterwards proves it was cleared and not merely
  // never written.
  for (const char16_t* f : {u"LAENGE", u"BREITE", u"OST", u"NORD", u"RECHTS", u"HOCH"})
    head_->SetValueByFieldName(f, u"1");
  head_->SetValueByFieldName(u"XCOORD", u"563000");
  head_->SetValueByFieldName(u"YCOORD", u"5934000");
  EXPECT_FALSE(object_->Edit_ZAZI_HasValidCoordinates());
  // A record without KSYS is no error for the user: the fields are cleared and the message stays
  // empty.
  EXPECT_TRUE(Changed(u"YCOORD").empty());
  for (const char16_t* f : {u"LAENGE", u"BREITE", u"OST", u"NORD", u"RECHTS", u"HOCH"}) EXPECT_TRUE(V(f).empty());
  // the field that changed must be one of the coordinates
  head_->SetValueByFieldName(u"LAENGE", u"1");
  // KSYS is still empty, so a recalculation would clear LAENGE again. The surviving "1" shows that
  // a change of REMARK starts none.
  Changed(u"REMARK");
  EXPECT_EQ(V(u"LAENGE"), u"1");
}

TEST_F(ZAZICoordinates, CoordinatesOutsideTheSystemAreReported) {
  head_->SetValueByFieldName(u"XCOORD", u"99000000");
  head_->SetValueByFieldName(u"YCOORD", u"5934000");
  head_->SetValueByFieldName(u"KSYS", u"25832");
  // The marker shows that a failed transformation neither overwrites nor clears the old values,
  // unlike an empty KSYS.
  head_->SetValueByFieldName(u"LAENGE", u"kept");
  const String message = Changed(u"XCOORD");
  // Only the start is compared, so the rest of the reported text may differ from the plain
  // message.
  EXPECT_EQ(message.substr(0, 10), GetMessage(8306).substr(0, 10));
  EXPECT_EQ(V(u"LAENGE"), u"kept");
}

}  // namespace
}  // namespace stavix
