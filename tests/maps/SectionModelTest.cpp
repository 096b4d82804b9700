// The cross-section model without a database: the line of section from a
// drawn polyline, the projection of objects onto it, distances, order and
// the coordinate handling.
#include <gtest/gtest.h>
#include <cstdint>

#include <utility>
#include <vector>

#include "SectionTestSupport.h"
#include "core/EStavixError.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionObjects.h"
#include "maps/TS_SectionParams.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {
namespace {

using sectiontest::AddObjectAt;
using sectiontest::NewSection;

TEST(SectionModel, NewSectionHasTheDefaultScenesAndAName) {
  auto section = NewSection();
  EXPECT_EQ(section->SectionScenes()->Count(), 4);
  EXPECT_EQ(section->GetUserClassName(), u"Cross-section");
  section->SetSectionName(u"A-A'");
  EXPECT_EQ(section->GetUserClassName(), u"A-A'");
  EXPECT_TRUE(section->IsMasterSection());
}

// A vertex binds an object when it is strictly closer than 0.009 in both x
// and y: one table for the look-up by point and for the line that uses it.
TEST(SectionModel, LoadSLineBindsObjectsStrictlyWithinTheTolerance) {
  struct Case {
    double dx, dy;
    bool bound;
  };
  const Case cases[] = {
      {0, 0, true},        {0.0089, 0.0089, true}, {-0.0089, 0.0089, true}, {-0.0089, -0.0089, true},
      {0.009, 0, false},   {0, -0.009, false},     {0.0091, 0, false},      {0.005, 0.02, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
    auto section = NewSection();
    TSClass_SectionObject* a = AddObjectAt(*section, 1, 100 + c.dx, 200 + c.dy);
    EXPECT_EQ(section->SectionObjects()->FirstOnPnt(100, 200), c.bound ? a : nullptr);
    section->LoadSLine({{{100, 200}, {300, 200}}});
    TSClass_SectionPoints* points = section->SectionPoints();
    ASSERT_EQ(points->Count(), 2);
    EXPECT_EQ(a->PositionType(), c.bound ? spt_direct : spt_none);
    EXPECT_EQ(points->Point(0)->LocationID(), c.bound ? 1 : -1);
    EXPECT_EQ(points->Point(0)->ProjectID(), c.bound ? u"DEMO01" : u"");
    EXPECT_EQ(points->Point(1)->LocationID(), -1);
  }
}

TEST(SectionModel, LoadSLineTakesTheFirstPolylineAndAnEmptyListClearsTheLine) {
  auto section = NewSection();
  TSClass_SectionObject* a = AddObjectAt(*section, 1, 0, 0);
  section->LoadSLine({{{0, 0}, {10, 0}, {20, 5}}, {{50, 50}, {60, 60}}});
  EXPECT_EQ(section->SectionPoints()->Count(), 3);
  EXPECT_EQ(a->PositionType(), spt_direct);
  section->LoadSLine({});
  EXPECT_EQ(section->SectionPoints()->Count(), 0);
  EXPECT_EQ(a->PositionType(), spt_none);
}

// The foot point of the nearest segment on which it falls; on a tie the
// earlier segment; outside every segment no projection.
TEST(SectionModel, ProjectionCases) {
  struct Case {
    const char* what;
    std::vector<TDoublePoint> line;
    double x, y;
    bool projected;
    int segment;
    double fx, fy;
  };
  const Case cases[] = {
      {"on the middle of a segment", {{0, 0}, {100, 0}}, 40, 30, true, 0, 40, 0},
      {"the end point counts", {{0, 0}, {100, 0}}, 100, -5, true, 0, 100, 0},
      {"beyond the end of the line", {{0, 0}, {100, 0}}, 120, 5, false, -1, 0, 0},
      {"equal distance to two segments: the earlier", {{0, 0}, {100, 0}, {100, 100}}, 90, 10, true, 0, 90, 0},
      {"nearer to the later segment", {{0, 0}, {100, 0}, {100, 100}}, 95, 50, true, 1, 100, 50},
      {"in the outer angle of a bend", {{0, 0}, {100, 0}, {100, 100}}, 110, -10, false, -1, 0, 0},
      {"far away but its foot on the line", {{0, 0}, {100, 0}}, 50, 1e6, true, 0, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto section = NewSection();
    section->LoadSLine({c.line});
    TSClass_SectionObject* o = AddObjectAt(*section, 7, c.x, c.y);
    o->SetLineSection(-1);
    EXPECT_EQ(section->CheckBrgVertical(*o), c.projected);
    EXPECT_EQ(o->LineSection(), c.segment);
    if (c.projected) {
      EXPECT_DOUBLE_EQ(o->XICoord(), c.fx);
      EXPECT_DOUBLE_EQ(o->YICoord(), c.fy);
    }
  }
}

TEST(SectionModel, ProjectionNeedsTwoNodesAndAFailedReprojectionDropsThePosition) {
  auto section = NewSection();
  TSClass_SectionObject* o = AddObjectAt(*section, 7, 50, 5);
  EXPECT_FALSE(section->CheckBrgVertical(*o));
  section->LoadSLine({{{0, 0}, {100, 0}}});
  ASSERT_TRUE(section->CheckBrgVertical(*o));
  o->SetPositionType(spt_projection);
  EXPECT_FALSE(section->RecalcPrjBrg());
  o->SetXCalcCoord(500);
  EXPECT_TRUE(section->RecalcPrjBrg());
  EXPECT_EQ(o->PositionType(), spt_none);
}

TEST(SectionModel, DistancesAlongTheLine) {
  auto section = NewSection();
  AddObjectAt(*section, 1, 0, 0);
  TSClass_SectionObject* b = AddObjectAt(*section, 2, 30, 40);
  section->LoadSLine({{{0, 0}, {30, 40}, {30, 100}}});
  section->CalcLenDistanz();
  EXPECT_DOUBLE_EQ(section->SchnittLen, 110);
  // a node bound to an object follows the object's calculated coordinates
  b->SetXCalcCoord(30);
  b->SetYCalcCoord(80);
  section->CalcLenDistanz();
  EXPECT_DOUBLE_EQ(section->SchnittLen, std::hypot(30.0, 80.0) + 20);
  b->SetYCalcCoord(40);
  section->CalcLenDistanz();
  EXPECT_DOUBLE_EQ(section->CalcAbstand(spt_direct, -1, 0, 0, u"DEMO01", 2), 50);
  EXPECT_DOUBLE_EQ(section->CalcAbstand(spt_projection, 1, 30, 70, String(), -1), 80);
  // a bound node that was removed: the whole line
  EXPECT_DOUBLE_EQ(section->CalcAbstand(spt_direct, -1, 0, 0, u"DEMO01", 99), 110);
  // the factor scales the section length, not the distance itself
  section->SectionParams()->SetCoordFactor(2);
  section->CalcLenDistanz();
  EXPECT_DOUBLE_EQ(section->SchnittLen, 220);
  EXPECT_DOUBLE_EQ(section->CalcAbstand(spt_direct, -1, 0, 0, u"DEMO01", 2), 50);
}

// Positioned objects go last, ascending by distance; roles left, middle, right.
TEST(SectionModel, HorizontalOrderPutsPositionedObjectsLastByDistance) {
  auto section = NewSection();
  TSClass_SectionObject* far = AddObjectAt(*section, 1, 90, 3);
  TSClass_SectionObject* free = AddObjectAt(*section, 2, 500, 500);
  TSClass_SectionObject* near = AddObjectAt(*section, 3, 10, -3);
  TSClass_SectionObject* middle = AddObjectAt(*section, 4, 50, 0);
  section->LoadSLine({{{0, 0}, {100, 0}}});
  for (TSClass_SectionObject* o : {far, near}) {
    ASSERT_TRUE(section->CheckBrgVertical(*o));
    o->SetPositionType(spt_projection);
  }
  ASSERT_TRUE(section->CheckBrgVertical(*middle));
  middle->SetPositionType(spt_projection);
  section->SectionParams()->SetCoordFactor(10);
  section->CalcHorizontalOrder();
  TSClass_SectionObjects* objects = section->SectionObjects();
  ASSERT_EQ(objects->Count(), 4);
  EXPECT_EQ(objects->Object(0), free);
  EXPECT_EQ(objects->Object(1), near);
  EXPECT_EQ(objects->Object(2), middle);
  EXPECT_EQ(objects->Object(3), far);
  EXPECT_DOUBLE_EQ(free->Abstand, -1.0);
  EXPECT_DOUBLE_EQ(near->Abstand, 100);
  EXPECT_DOUBLE_EQ(far->Abstand, 900);
  EXPECT_EQ(free->ObjectHorPosition, sohp_none);
  EXPECT_EQ(near->ObjectHorPosition, sohp_left);
  EXPECT_EQ(middle->ObjectHorPosition, sohp_middle);
  EXPECT_EQ(far->ObjectHorPosition, sohp_right);

  // a single positioned object is the left one
  near->SetPositionType(spt_none);
  far->SetPositionType(spt_none);
  section->CalcHorizontalOrder();
  EXPECT_EQ(middle->ObjectHorPosition, sohp_left);
  EXPECT_EQ(objects->Object(3), middle);
}

// A point stays as it is when either EPSG code is 0 or both are equal; any
// other pair is converted (the expected values from gdaltransform).
TEST(SectionModel, EPSGHandlingConvertsBetweenSystems) {
  struct Case {
    uint32_t section, object;
    double x, y;
  };
  const Case cases[] = {{0, 25832, 500000, 5700000},
                        {25832, 0, 500000, 5700000},
                        {25832, 25832, 500000, 5700000},
                        {31467, 25832, 3500073.84621625, 5701840.70191886}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.section << " " << c.object);
    auto section = NewSection();
    section->SectionParams()->SetCoordinateHandlingMode(chm_UseEPSG);
    section->SectionParams()->SetEPSG(c.section);
    TSClass_SectionObject* o = AddObjectAt(*section, 1, 0, 0);
    EXPECT_TRUE(section->SetSectionObjectParams(*o, 500000, 5700000, 50, 40, c.object));
    EXPECT_NEAR(o->XCalcCoord(), c.x, 1e-3);
    EXPECT_NEAR(o->YCalcCoord(), c.y, 1e-3);
    EXPECT_FALSE(section->SetSectionObjectParams(*o, 500000, 5700000, 51, 40, c.object));
  }
}

TEST(SectionModel, PaperXNeedsAGraphicAndAScale) {
  auto graphic = sectiontest::NewGraphicWithSection();
  TSClass_Section* section = sectiontest::MasterSection(*graphic);
  ASSERT_NE(section, nullptr);
  section->LoadSLine({{{0, 0}, {100, 0}}});
  bool ok = false;
  section->SectionParams()->SetHorizontalScale(1000);
  EXPECT_EQ(section->CalculatePaperX(25, 40, ok), 250);
  EXPECT_TRUE(ok);
  EXPECT_EQ(section->CalculatePaperX(250, 40, ok), 0);
  EXPECT_FALSE(ok);
  // a long line at a large scale stays within the page coordinates
  section->LoadSLine({{{0, 0}, {1e9, 0}}});
  section->SectionParams()->SetHorizontalScale(1);
  EXPECT_EQ(section->CalculatePaperX(5e8, 0, ok), INT32_MAX);
  EXPECT_TRUE(ok);
  section->SectionParams()->SetHorizontalScale(0);
  EXPECT_EQ(section->CalculatePaperX(25, 40, ok), 0);
  EXPECT_FALSE(ok);
  auto loose = NewSection();
  loose->LoadSLine({{{0, 0}, {100, 0}}});
  EXPECT_EQ(loose->CalculatePaperX(25, 0, ok), 0);
  EXPECT_FALSE(ok);
}

TEST(SectionModel, AddingAnObjectNeedsCoordinatesAndShowsEveryScene) {
  auto section = NewSection();
  auto project = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  project->SetPrjID(u"DEMO01");
  project->SetPrjDatabaseName(u"Demo");
  TSectionLocationInfo info;
  EXPECT_EQ(section->AddSectionObject(*project, 3, info, String()), nullptr);
  info.HasCoords = true;
  info.X = 10;
  info.Y = 20;
  info.ShortName = u"B3";
  info.LongName = u"Borehole 3";
  TSClass_SectionObject* o = section->AddSectionObject(*project, 3, info, String());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->LongName(), u"Borehole 3");
  EXPECT_EQ(o->PositionType(), spt_none);
  EXPECT_EQ(o->SceneIDs()->Count(), 4);
  EXPECT_EQ(section->ProjectList()->Count(), 1);
  EXPECT_EQ(section->AddSectionObject(*project, 4, info, u"Other")->LongName(), u"Other");
  EXPECT_EQ(section->ProjectList()->Count(), 1);
}

// The Gauss-Krueger modes move a point (easting X, northing Y) into the
// 3-degree strip of the section's meridian; a point already in that strip
// stays as it is, and the way back into its own strip restores it.
TEST(SectionModel, GaussKruegerModesMoveAPointIntoTheStripOfTheMeridian) {
  auto section = NewSection();
  TSClass_SectionParams* p = section->SectionParams();
  p->SetCoordinateHandlingMode(chm_Meridian12);
  p->SetMeridian(9);
  TSClass_SectionObject* o = AddObjectAt(*section, 1, 0, 0);
  section->SetSectionObjectParams(*o, 3500000, 5600000, 0, 0, 0);
  EXPECT_EQ(o->XCalcCoord(), 3500000);
  EXPECT_EQ(o->YCalcCoord(), 5600000);
  p->SetMeridian(12);
  section->TransformSingleCoordinate(*o);
  const double e = o->XCalcCoord(), n = o->YCalcCoord();
  EXPECT_GE(e, 4000000);
  EXPECT_LT(e, 5000000);
  EXPECT_NEAR(n, 5600000, 20000);
  p->SetMeridian(9);
  section->SetSectionObjectParams(*o, e, n, 0, 0, 0);
  EXPECT_NEAR(o->XCalcCoord(), 3500000, 1e-3);
  EXPECT_NEAR(o->YCalcCoord(), 5600000, 1e-3);
}

// A project whose identity changed is followed by the project list, the
// objects and the nodes bound to them, so that a node object keeps its
// distance; a new database alone renames the database of every project.
TEST(SectionModel, AChangedProjectIsFollowedByTheListTheObjectsAndTheirNodes) {
  auto section = NewSection();
  auto project = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  project->SetPrjID(u"DEMO01");
  project->SetPrjDatabaseName(u"Demo");
  section->ProjectList()->CheckAddProjectParams(*project);
  AddObjectAt(*section, 1, 0, 0);
  TSClass_SectionObject* b = AddObjectAt(*section, 2, 30, 40);
  section->LoadSLine({{{0, 0}, {30, 40}, {30, 100}}});
  ASSERT_EQ(b->PositionType(), spt_direct);
  auto change = TS_Stavix::CreateRoot<TSClass_DocumentLinksChangeInfo>();
  change->SourceProjectID = u"DEMO01";
  change->DestinationProjectID = u"DEMO02";
  section->ChangeInternalDocumentLinks(*change);
  EXPECT_EQ(section->ProjectList()->Project(0)->PrjID(), u"DEMO02");
  EXPECT_EQ(section->ProjectList()->Project(0)->PrjDatabaseName(), u"Demo");
  EXPECT_EQ(b->ProjectID(), u"DEMO02");
  EXPECT_EQ(section->SectionPoints()->Point(1)->ProjectID(), u"DEMO02");
  EXPECT_EQ(section->SectionPoints()->Point(2)->ProjectID(), u"");
  section->CalcHorizontalOrder();
  EXPECT_DOUBLE_EQ(b->Abstand, 50);
  // the database alone
  auto database = TS_Stavix::CreateRoot<TSClass_DocumentLinksChangeInfo>();
  database->SetDestinationDatabase(u"Other");
  section->ChangeInternalDocumentLinks(*database);
  EXPECT_EQ(section->ProjectList()->Project(0)->PrjDatabaseName(), u"Other");
  EXPECT_EQ(b->ProjectID(), u"DEMO02");
}

// A location in memory of a type whose head table holds the coordinate fields.
StavixPtr<TSClass_StavixObject> LocationWithCoordinates(StavixPtr<TSClass_ObjectTypeDefinitions>& otd) {
  sectiontest::RegisterSectionClasses();
  AddProjectStoreClasses();
  AddObjectsClasses();
  CreateSystemStructures();
  otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* type = otd->ObjectTypes()->AddObjectType(u"TESTOBJ", u"Test", 0);
  auto* head = static_cast<TSClass_TableStructure*>(
      otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  head->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
  for (const char16_t* f : {u"XCOORD", u"YCOORD", u"ZCOORDB", u"ZCOORDE", u"EPSG"})
    if (!head->FieldDefs()->FindFieldDef(f)) head->FieldDefs()->AddField(f, u"N", 12, 2);
  head->FieldDefs()->RenumberFieldCnt();
  head->Description()->SetTab_Desc(u"HEAD1");
  head->Description()->SetTab_Type(1);
  head->Description()->SetFlag(0, true);
  head->Description()->SetTab_InvestigationType(u"BOR");
  type->TableNames()->AddString(u"HEAD1");
  otd->CheckObjectTypeStructures();
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  location->RUNTIME_Initialisation(u"DEMO01", 7, *otd, u"TESTOBJ");
  return location;
}

// A refresh stores the location's general data in the object: the
// coordinates, the elevation and the end depth as they are; a node bound to
// the object moves with it, and only a change of X or Y counts as one.
TEST(SectionModel, ARefreshTakesTheCoordinatesAndTheEndDepthOfTheLocation) {
  StavixPtr<TSClass_ObjectTypeDefinitions> otd;
  StavixPtr<TSClass_StavixObject> location = LocationWithCoordinates(otd);
  for (const auto& [field, value] : {std::pair{u"XCOORD", u"10"}, std::pair{u"YCOORD", u"5"},
                                     std::pair{u"ZCOORDB", u"50"}, std::pair{u"ZCOORDE", u"12.5"}})
    location->GENDATA_SetFieldContent(field, value, true, false);
  auto section = NewSection();
  TSClass_SectionObject* o = AddObjectAt(*section, 7, 0, 0);
  section->LoadSLine({{{0, 0}, {100, 0}}});
  ASSERT_EQ(o->PositionType(), spt_direct);
  section->CheckObjectsCoordinates(*o, *location);
  EXPECT_EQ(o->XCoord(), 10);
  EXPECT_EQ(o->YCoord(), 5);
  EXPECT_EQ(o->ZCoordB(), 50);
  EXPECT_EQ(o->ZCoordE(), 12.5);
  EXPECT_TRUE(section->CoordinatesChanged);
  EXPECT_EQ(section->SectionPoints()->Point(0)->XCoord(), 10);
  EXPECT_EQ(section->SectionPoints()->Point(0)->YCoord(), 5);
  // the same data again: no change
  section->CoordinatesChanged = false;
  location->GENDATA_SetFieldContent(u"ZCOORDE", u"14", true, false);
  section->CheckObjectsCoordinates(*o, *location);
  EXPECT_FALSE(section->CoordinatesChanged);
  EXPECT_EQ(o->ZCoordE(), 14);
}

// The elevation of an object adds the general-data field named by the
// section parameters: the number of a text or number field, the value text
// of a dictionary code; a field of any other type adds nothing.
TEST(SectionModel, TheElevationAddsTheNumberOfTheNamedField) {
  sectiontest::RegisterSectionClasses();
  AddProjectStoreClasses();
  AddObjectsClasses();
  AddDictionaryClasses();
  CreateSystemStructures();
  static StavixPtr<TSClass_DictionaryRegistration> registration;
  registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  SetGlobalDictionaryRegistration([]() { return registration.get(); });
  auto dic = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  dic->GetDescription()->SetDescriptor(u"HEIGHTS");
  dic->GetDescription()->SetLanguageID(1);
  for (const auto& [code, value] : {std::pair{u"H1", u"2.5"}, std::pair{u"H2", u"high"}}) {
    TSClass_DictionaryCode* c = dic->GetCodes()->AddCode(code);
    c->CodeDefs()->CheckDefaultItem();
    c->CodeDefs()->DefaultCodeDef()->SetNorm(value);
  }
  dic->REFRESH_CodesRuntimes();
  registration->AddLoadedDictionary(std::move(dic));

  auto otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* type = otd->ObjectTypes()->AddObjectType(u"TESTOBJ", u"Test", 0);
  auto* head = static_cast<TSClass_TableStructure*>(
      otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  head->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
  if (!head->FieldDefs()->FindFieldDef(u"ZCOORDB")) head->FieldDefs()->AddField(u"ZCOORDB", u"N", 10, 2);
  head->FieldDefs()->AddField(u"ADDCODE", u"C", 10, 0)->SetField_Dic(u"HEIGHTS");
  head->FieldDefs()->AddField(u"ADDNUM", u"N", 10, 2);
  head->FieldDefs()->AddField(u"ADDTEXT", u"C", 10, 0);
  head->FieldDefs()->AddField(u"ADDDATE", u"D", 10, 0);
  head->FieldDefs()->RenumberFieldCnt();
  head->Description()->SetTab_Desc(u"HEAD1");
  head->Description()->SetTab_Type(1);
  head->Description()->SetFlag(0, true);
  head->Description()->SetTab_InvestigationType(u"BOR");
  type->TableNames()->AddString(u"HEAD1");
  otd->CheckObjectTypeStructures();
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  location->RUNTIME_Initialisation(u"ABC123", 7, *otd, u"TESTOBJ");
  location->GENDATA_SetFieldContent(u"ZCOORDB", u"100", true, false);

  struct Case {
    const char16_t* field;
    const char16_t* content;
    double elevation;
  };
  const Case cases[] = {
      {u"", u"", 100},               // no field named
      {u"ADDNUM", u"1.5", 101.5},    // a number field
      {u"ADDTEXT", u"0.5", 100.5},   // a text field holding a number
      {u"ADDTEXT", u"abc", 100},     // a text field holding no number
      {u"ADDCODE", u"H1", 102.5},    // a code: its value text
      {u"ADDCODE", u"H2", 100},      // a code whose value text is no number
      {u"ADDCODE", u"H9", 100},      // an unknown code
      {u"ADDDATE", u"20240101", 100},  // a date field adds nothing
      {u"NOFIELD", u"", 100},        // no such field
  };
  auto section = NewSection();
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.field) + u"=" + c.content));
    if (*c.content) location->GENDATA_SetFieldContent(c.field, c.content, true, false);
    section->SectionParams()->SetCalculateAbsoluteVar(c.field);
    EXPECT_DOUBLE_EQ(section->CalcNN(*location), c.elevation);
  }
  SetGlobalDictionaryRegistration(nullptr);
  registration.reset();
}

}  // namespace
}  // namespace stavix
