// Section objects: look-ups by point, rectangle, project and layer, the
// neighbours in the section, scene ids and per-scene positions, and which
// objects can be used to build the section.
#include <gtest/gtest.h>

#include <vector>

#include "MapsTestSupport.h"
#include "core/StavixStream.h"
#include "core/TS_IDList.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/TS_SectionObjects.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

// Each test starts with its own empty root list, and Add appends objects to it with the fields
// that the look-ups read. The look-ups go through the list and hand back pointers to its objects,
// so a result is compared with the pointer that Add returned. Indices count the objects in the
// order of adding. Two tests also write the list to a stream and load it into a second root list,
// to see what survives and what is worked out again.
class SectionObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMapClasses();
    list_ = TS_Stavix::CreateRoot<TSClass_SectionObjects>();
  }
  // The defaults give an object without a position in the section. It stays in the list, but the
  // neighbour search and the start and end of the section skip it.
  TSClass_SectionObject* Add(double x, double y, TSectionPositionType type = spt_none, int32_t papX = 0) {
    TSClass_SectionObject* o = list_->AddObject();
    o->SetXCalcCoord(x);
    o->SetYCalcCoord(y);
    o->SetPositionType(type);
    o->PapX = papX;
    return o;
  }
  StavixPtr<TSClass_SectionObjects> list_;
};

TEST_F(SectionObjects, NewObjectDefaults) {
  TSClass_SectionObject* o = list_->AddObject();
  EXPECT_EQ(o->LineSection(), -1);
  EXPECT_EQ(o->PositionType(), spt_none);
  EXPECT_EQ(o->Abstand, -1.0);
  EXPECT_EQ(o->ObjectFrame, nullptr);
  ASSERT_NE(o->SceneIDs(), nullptr);
  ASSERT_NE(o->ScenePositions(), nullptr);
  o->SetLongName(u"B1 Nord");
  EXPECT_EQ(o->GetUserClassName(), u"B1 Nord");
  o->Abstand = 12.5;
  // The sort value follows Abstand, even though that field is set directly and not through a
  // setter.
  EXPECT_EQ(o->GetSortValue().AsDouble(), 12.5);
}

// Of two objects within the tolerance of a point the first is found (the
// tolerance itself: SectionModelTest).
TEST_F(SectionObjects, FirstOnPntTakesTheFirstOfTwo) {
  // Both objects lie 0.0005 from the searched point on each axis, so the distance cannot decide
  // between them, only the order of adding.
  TSClass_SectionObject* first = Add(100.0, 200.0);
  Add(100.001, 200.001);
  EXPECT_EQ(list_->FirstOnPnt(100.0005, 200.0005), first);
}

TEST_F(SectionObjects, FirstInRectEdges) {
  TSClass_SectionObject* o = Add(0, 0);
  // The look-up reads MapPapX and MapPapY, not the calculated coordinates, which stay at 0, 0
  // here.
  o->MapPapX = 100;
  o->MapPapY = 50;
  struct Case {
    int32_t x, y;
    bool found;
  } cases[] = {{100, 50, true}, {105, 55, true},  // left and top edges inside
               {95, 50, false}, {100, 45, false}, // right and bottom edges outside
               {94, 50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
    // With a size of 5 the object is found while x - 5 <= 100 < x + 5, and likewise for y. At x =
    // 105 the left edge is 100 and counts; at x = 95 the right edge is 100 and does not.
    EXPECT_EQ(list_->FirstInRect(c.x, c.y, 5) != nullptr, c.found);
  }
}

TEST_F(SectionObjects, CalcMinMax) {
  // The order of the arguments is minX, minY, maxY, maxX, with maxY before maxX. All four are
  // doubles, so the compiler would not notice a swap.
  double minX, minY, maxY, maxX;
  // An empty list returns false and leaves the inverted start values, a minimum above the maximum,
  // so the result must be checked before the extent is used.
  EXPECT_FALSE(list_->CalcMinMax(minX, minY, maxY, maxX));
  EXPECT_EQ(minX, 1e27);
  EXPECT_EQ(maxY, -1e27);
  // One object (or all at one point) widens both axes to 100.
  Add(1000, 2000);
  ASSERT_TRUE(list_->CalcMinMax(minX, minY, maxY, maxX));
  // The single x of 1000 becomes 1000 - 50 to 1000 + 50.
  EXPECT_EQ(minX, 950);
  EXPECT_EQ(maxX, 1050);
  EXPECT_EQ(minY, 1950);
  EXPECT_EQ(maxY, 2050);
  // Only the axis without extent is widened.
  Add(1300, 2000);
  ASSERT_TRUE(list_->CalcMinMax(minX, minY, maxY, maxX));
  EXPECT_EQ(minX, 1000);
  EXPECT_EQ(maxX, 1300);
  EXPECT_EQ(minY, 1950);
  EXPECT_EQ(maxY, 2050);
}

TEST_F(SectionObjects, NeighboursCountsAndStartEnd) {
  int32_t start = -1, end = -1;
  // Without a positioned object both values are overwritten with 0; the -1 set before would show
  // if they were left alone.
  list_->GetObjectsStartEnd(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);

  // The positioned objects get the indices 1 and 3. The others carry page x 5, 7 and 9, which
  // would change the start of 100 if they were counted.
  Add(0, 0, spt_none, 5);
  TSClass_SectionObject* a = Add(0, 0, spt_direct, 100);
  Add(0, 0, spt_none, 7);
  TSClass_SectionObject* b = Add(0, 0, spt_projection, 400);
  Add(0, 0, spt_none, 9);
  EXPECT_EQ(list_->SchnittBrgC(), 2);
  // Both searches leave out the index they are given: from 1 the next is b at 3, not a itself. So
  // -1 searches from the front and 5, the object count, from the back.
  EXPECT_EQ(list_->FindNextObjectInSection(-1), a);
  EXPECT_EQ(list_->FindNextObjectInSection(1), b);
  EXPECT_EQ(list_->FindNextObjectInSection(3), nullptr);
  EXPECT_EQ(list_->FindPreviousObjectInSection(3), a);
  EXPECT_EQ(list_->FindPreviousObjectInSection(1), nullptr);
  EXPECT_EQ(list_->FindPreviousObjectInSection(5), b);
  list_->GetObjectsStartEnd(start, end);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 400);

  // Now a is the only positioned object left, so it gives both the start and the end.
  b->SetPositionType(spt_none);
  list_->GetObjectsStartEnd(start, end);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 100);

  // The count is taken after loading.
  TStavixStream s;
  list_->SaveStavixClassToStream(s);
  // Loading reads from the current position, which stands behind the written data after saving.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SectionObjects>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->ObjectCount(), 5);
  // All five objects come back, but only a still has a position type other than spt_none.
  EXPECT_EQ(back->LoadedUsedObjectCount, 1);
}

TEST_F(SectionObjects, ProjectLayerAndConstruction) {
  TSClass_SectionObject* a = Add(0, 0, spt_direct);
  a->SetProjectID(u"DEMO01");
  a->SetLocationID(2);
  a->SetGraphicLayerID(7);
  TSClass_SectionObject* b = Add(0, 0, spt_none);
  b->SetProjectID(u"DEMO01");
  b->SetLocationID(3);
  b->SetGraphicLayerID(8);
  // Both objects share the project, so the location id has to tell them apart.
  EXPECT_EQ(list_->ReturnBrg(u"DEMO01", 3), b);
  EXPECT_EQ(list_->ReturnBrg(u"demo01", 3), nullptr);  // project ids compare exactly
  EXPECT_EQ(list_->FindSectionObjectByLayer(7), a);
  EXPECT_FALSE(list_->IsLayerOfSection(8));  // only positioned objects own their layer

  // Without a frame, or with a frame that holds no database object, an
  // object cannot be used for the section.
  EXPECT_FALSE(a->CanUsedForConstruction());
  auto frame = TS_Stavix::CreateRoot<TSClass_SObjectFrame>();
  a->ObjectFrame = frame.get();
  EXPECT_FALSE(a->CanUsedForConstruction());
  EXPECT_FALSE(list_->HasProjectedObjects());
  EXPECT_FALSE(list_->HasObjectsWithTableClassData());
  // The frame is released at the end of the test while list_ lives on in the fixture, so the
  // object must not keep pointing to it.
  a->ObjectFrame = nullptr;
}

TEST_F(SectionObjects, SceneIdsAndPositions) {
  TSClass_SectionObject* a = Add(0, 0);
  TSClass_SectionObject* b = Add(0, 0);
  // The list passes the id on to its objects. They keep the order of adding and ignore an id they
  // already have, so 3, 1, 3 gives "3,1".
  list_->AddSceneID(3);
  list_->AddSceneID(1);
  list_->AddSceneID(3);
  EXPECT_EQ(a->SceneIDs()->GetSeparatedIDs(u','), u"3,1");
  EXPECT_EQ(b->SceneIDs()->GetSeparatedIDs(u','), u"3,1");

  TSClass_SectionObjectScenePositions* pos = a->ScenePositions();
  int32_t x = -1, y = -1;
  // Asking for an unknown scene gives 0, 0 and creates no entry, whereas PositionNeed creates one
  // on its first call and returns the same one afterwards.
  pos->GetPosition(3, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(pos->Count(), 0);
  TSClass_SectionObjectScenePosition* p3 = pos->PositionNeed(3);
  EXPECT_EQ(pos->PositionNeed(3), p3);
  EXPECT_EQ(pos->Count(), 1);
  p3->SetX(-40);
  p3->SetY(25);
  pos->PositionNeed(1)->SetX(9);
  pos->GetPosition(3, x, y);
  EXPECT_EQ(x, -40);
  EXPECT_EQ(y, 25);

  // Ids and positions survive a round trip.
  TStavixStream s;
  list_->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SectionObjects>();
  back->LoadStavixClassFromStream(s);
  ASSERT_EQ(back->ObjectCount(), 2);
  EXPECT_EQ(back->Object(0)->SceneIDs()->GetSeparatedIDs(u','), u"3,1");
  // x and y still hold -40 and 25 from above, but a lost position would overwrite them with 0, so
  // the check still works.
  back->Object(0)->ScenePositions()->GetPosition(3, x, y);
  EXPECT_EQ(x, -40);
  EXPECT_EQ(y, 25);

  // Deleting a scene id also removes the position stored for that scene and leaves the other
  // scene's entry in place.
  list_->DeleteSceneID(3);
  EXPECT_EQ(a->SceneIDs()->GetSeparatedIDs(u','), u"1");
  EXPECT_EQ(pos->FindPosition(3), nullptr);
  EXPECT_NE(pos->FindPosition(1), nullptr);

  list_->ResetSceneIDs();
  EXPECT_EQ(a->SceneIDs()->Count(), 0);
  EXPECT_EQ(a->ScenePositions()->Count(), 0);
  EXPECT_EQ(b->SceneIDs()->Count(), 0);
}

}  // namespace
