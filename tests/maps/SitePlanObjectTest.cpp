// Site-plan objects: the final plan and paper point, the extent, the order,
// the symbol filled from its scene (with sizes read from location data), and
// the label placement in 18 directions as a table of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "SitePlanTestSupport.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_SitePlanFrame.h"
#include "maps/TS_SitePlan.h"
#include "maps/TS_SitePlanObjects.h"
#include "maps/TS_SitePlanScenes.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_GaussKrueger.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ProjectStoreClasses.h"

using namespace stavix;

namespace {

// Follows a site-plan object from its coordinates to its finished symbol and label. The base
// fixture holds an empty collection and a way to add objects to it. One fixture derived from it
// places objects straight on paper and surrounds them with obstacles, and a further one adds the
// symbol, text and tick elements that a placement moves or drops. Another builds an object type
// with a head table, so that sizes, texts and coordinates can come from a location's fields. The
// last test works on a whole plan and checks its change of meridian.
class SitePlanObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sitetest::Prepare();
    objects = TS_Stavix::CreateRoot<TSClass_SitePlanObjects>();
  }
  // Stored and calculated coordinates start out equal. Project and id have defaults, so a test
  // that looks objects up must pass its own ids to tell them apart.
  TSClass_SitePlanObject* Add(double x, double y, const char16_t* project = u"PRJ001", int16_t id = 1) {
    TSClass_SitePlanObject* o = objects->AddObject();
    o->SetProjectID(project);
    o->SetLocationID(id);
    o->SetXCoord(x);
    o->SetYCoord(y);
    o->SetXCalcCoord(x);
    o->SetYCalcCoord(y);
    return o;
  }
  StavixPtr<TSClass_SitePlanObjects> objects;
};

// ----------------------------------------------------------------------------- final plan

TEST_F(SitePlanObjectsTest, FinalPlanAndPaperPoint) {
  // Paper X is 100 + (x - 1000) / scale and paper Y is 200 + (6000 - y) / scale, so (1500, 5500)
  // gives (600, 700) at scale 1 and (1100, 1200) at 0.5. In the south Y counts from the lower
  // edge: 200 + (5200 - 5000) = 400. Points on the frame's edge count as inside.
  struct Case {
    const char* name;
    double x, y, scale;
    bool south;
    bool inside;
    int32_t papX, papY;
  };
  // Frame 1000..2000 x 5000..6000 at 1:10000 (scale 1), map at paper (100, 200).
  const Case cases[] = {
      {"inside", 1500, 5500, 1, false, true, 600, 700},
      {"on the right edge", 2000, 5500, 1, false, true, 1100, 700},
      {"on the bottom-left corner", 1000, 5000, 1, false, true, 100, 1200},
      {"southern hemisphere", 1500, 5200, 1, true, true, 600, 400},
      {"left of the frame", 999.9, 5500, 1, false, false, 0, 0},
      {"above the frame", 1500, 6000.1, 1, false, false, 0, 0},
      {"1:5000", 1500, 5500, 0.5, false, true, 1100, 1200},
      {"scale 0", 1500, 5500, 0, false, false, 0, 0},
      {"a point beyond 32 bits", 2000, 5500, 1e-9, false, false, 0, 0},
  };
  // Scale 0 counts as outside and is not divided by. The same holds for 1e-9, where 1000 plan
  // units would become 1e12 on paper and no longer fit a 32-bit position.
  for (const Case& c : cases) {
    TSClass_SitePlanObject* o = Add(c.x, c.y);
    EXPECT_EQ(o->CheckObjectInFinalPlan(1000, 5000, 2000, 6000, c.scale, 1, 100, 200, c.south), c.inside) << c.name;
    EXPECT_EQ(o->IsInFinalPlan, c.inside) << c.name;
    // The paper point is compared just for objects inside; for the others the table holds zeros as
    // fillers.
    if (c.inside) {
      EXPECT_EQ(o->FinalPapX, c.papX) << c.name;
      EXPECT_EQ(o->FinalPapY, c.papY) << c.name;
    }
  }
}

TEST_F(SitePlanObjectsTest, FinalPositionsMoveTheSymbolsAndClearTheLabels) {
  TSClass_SitePlanObject* in = Add(1500, 5500);
  TSClass_SitePlanObject* out = Add(500, 5500, u"PRJ001", 2);
  for (TSClass_SitePlanObject* o : {in, out}) {
    // SymbolDimension is relative to the object's point, while SymbolRect is in paper units. The
    // paper point (500, 500) therefore turns -10, -5, 10, 5 into 490, 495, 510, 505.
    o->SymbolDimension = TRect{-10, -5, 10, 5};
    // Leftovers of an earlier placement, set on both objects to show that a new final position
    // discards them.
    o->TextRect = TRect{1, 2, 3, 4};
    o->TextPosCalculated = true;
    o->HasRemovedGraphicElements = true;
  }
  objects->CalcFinalPosition(1000, 5000, 2000, 6000, 1, 1, 0, 0, false);
  EXPECT_TRUE(in->IsInFinalPlan);
  EXPECT_EQ(in->SymbolRect, (TRect{490, 495, 510, 505}));
  EXPECT_EQ(in->TextRect, TRect{});
  EXPECT_FALSE(in->TextPosCalculated);
  EXPECT_FALSE(in->HasRemovedGraphicElements);
  EXPECT_FALSE(out->IsInFinalPlan);
  // An object outside the plan loses its old label rectangle too, so it cannot block the labels of
  // others.
  EXPECT_EQ(out->TextRect, TRect{});
}

TEST_F(SitePlanObjectsTest, ExtentOfTheObjects) {
  EXPECT_FALSE(objects->CalcObjectsMinMax());
  // With no objects the limits keep their extreme starting values, the minimum very high and the
  // maximum very low, so callers must look at the result before using them.
  EXPECT_EQ(objects->ObjectsMinR, 1e27);
  EXPECT_EQ(objects->ObjectsMaxH, -1e27);
  Add(3000, 4000);
  Add(3000, 4000, u"PRJ001", 2);
  ASSERT_TRUE(objects->CalcObjectsMinMax());
  // Both objects share one point, which has no extent of its own, so 50 is added on each side:
  // 3000 becomes 2950 to 3050.
  EXPECT_EQ(objects->ObjectsMinR, 2950);
  EXPECT_EQ(objects->ObjectsMaxR, 3050);
  EXPECT_EQ(objects->ObjectsMinH, 3950);
  EXPECT_EQ(objects->ObjectsMaxH, 4050);
  Add(3500, 4000, u"PRJ001", 3);
  ASSERT_TRUE(objects->CalcObjectsMinMax());
  // The X range is now a real 500 and is used without widening. All Y values are still 4000, so
  // that direction keeps its 50 on each side.
  EXPECT_EQ(objects->ObjectsMinR, 3000);
  EXPECT_EQ(objects->ObjectsMaxR, 3500);
  EXPECT_EQ(objects->ObjectsMinH, 3950);  // one direction only
}

TEST_F(SitePlanObjectsTest, OrderAndLookup) {
  Add(10, 0, u"PRJ001", 1);
  Add(30, 0, u"PRJ001", 2);
  Add(20, 0, u"prj001", 2);
  // The call reorders the collection: added with X 10, 30 and 20, the objects stand at 30, 20 and
  // 10 afterwards. Indexes taken before it do not hold after it.
  objects->HandleObjectsChange();
  ASSERT_EQ(objects->ObjectCount(), 3);
  EXPECT_EQ(objects->Object(0)->XCoord(), 30);
  EXPECT_EQ(objects->Object(1)->XCoord(), 20);
  EXPECT_EQ(objects->Object(2)->XCoord(), 10);
  EXPECT_EQ(objects->ReturnBrg(u"PRJ001", 2), objects->Object(0));
  EXPECT_EQ(objects->ReturnBrg(u"prj001", 2), objects->Object(1));  // case-sensitive
  EXPECT_EQ(objects->ReturnBrg(u"PRJ001", 3), nullptr);
}

TEST_F(SitePlanObjectsTest, FirstInRectIsHalfOpen) {
  TSClass_SitePlanObject* a = Add(0, 0);
  a->MapPapX = 100;
  a->MapPapY = 100;
  // Starts at a value that neither outcome produces, so both the 0 of a hit and the -1 of a miss
  // must have been written by the call.
  int index = -2;
  // Around 105 with 5 to each side the square runs from 100 up to but not including 110, so 100 is
  // in. Around 95 it ends at 100, which is out.
  EXPECT_EQ(objects->FirstInRect({105, 105}, 5, index), a);  // left and top inclusive
  EXPECT_EQ(index, 0);
  EXPECT_EQ(objects->FirstInRect({95, 100}, 5, index), nullptr);  // right exclusive
  EXPECT_EQ(index, -1);
}

// ----------------------------------------------------------------------------- label placement

// Objects with a symbol of 20 x 20 around their paper point.
class LabelPlacement : public SitePlanObjectsTest {
 public:
  // Sets by hand the state that CalcFinalPosition would leave, so placement can be tested without
  // plan coordinates. The id follows the object count, which keeps the ids distinct within a case.
  TSClass_SitePlanObject* Placed(int32_t x, int32_t y, int32_t half = 10) {
    TSClass_SitePlanObject* o = Add(0, 0, u"PRJ001", int16_t(objects->ObjectCount() + 1));
    o->IsInFinalPlan = true;
    o->FinalPapX = x;
    o->FinalPapY = y;
    o->SymbolRect = TRect{x - half, y - half, x + half, y + half};
    return o;
  }
  // A placed label of another object (its symbol far away).
  void Label(const TRect& r) {
    // The owner stands far outside the limits of 1000, so its symbol is no obstacle and just the
    // label rectangle counts.
    TSClass_SitePlanObject* o = Placed(50000, 50000);
    // Marks the rectangle as a label already placed; without the flag it would stand for an object
    // that has no label yet.
    o->TextPosCalculated = true;
    o->TextRect = r;
  }
  // Labels around (0, 0) between 26 and 70 page units out: only blocks from
  // distance 56 (61 with the gap) stay clear of them; the near points at 15
  // (25 from the centre) stay outside.
  void Ring() {
    // The four strips, right, left, top and bottom, overlap at the corners, so they leave a hole
    // around the centre but no way out between them.
    Label({26, -70, 70, 70});
    Label({-70, -70, -25, 70});
    Label({-70, -70, 70, -25});
    Label({-70, 26, 70, 70});
  }
  // A text block of 20 by 20 with limits far away from the centre. Each case then tightens just
  // the value it is about, and the tick limit keeps its default.
  TSitePlanPlaceParams Params() const {
    TSitePlanPlaceParams p;
    p.RB = 20;
    p.RH = 20;
    p.MiniX = -1000;
    p.MiniY = -1000;
    p.MaxiX = 1000;
    p.MaxiY = 1000;
    return p;
  }
};

TEST_F(LabelPlacement, Cases) {
  struct Case {
    const char* name;
    // Cases differ in their obstacles as well as in their parameters, so each one brings a
    // function that may change both.
    std::function<void(LabelPlacement&, TSitePlanPlaceParams&)> setup;
    // 2 means a free place was found and 0 that there was none. In the 0 cases the direction and
    // distance read 1 and 6, the same as a label placed at the first try, so the result must be
    // checked first.
    uint8_t result;
    int32_t direction, distance;
  };
  const Case cases[] = {
      {"free: direction 1 at the first distance", [](LabelPlacement&, TSitePlanPlaceParams&) {}, 2, 1, 6},
      {"no text", [](LabelPlacement&, TSitePlanPlaceParams& p) { p.RB = p.RH = 0; }, 2, 1, 6},
      {"fits only at 56: direction 1", [](LabelPlacement& t, TSitePlanPlaceParams&) { t.Ring(); }, 2, 1, 56},
      {"fits only at 56, upper right taken: the first free direction",
       [](LabelPlacement& t, TSitePlanPlaceParams&) {
         t.Ring();
         // Covers the block of direction 1 at distance 56, which spans 71 to 91 across and -91 to
         // -71 down. The search then takes another direction at the same distance.
         t.Label({60, -100, 100, -60});
       },
       2, 3, 56},
      {"inside a larger symbol: every direction disabled at once",
       [](LabelPlacement& t, TSitePlanPlaceParams&) { t.Placed(0, 0, 100); }, 0, 1, 6},
      {"max tick length 0: only the first distance",
       [](LabelPlacement& t, TSitePlanPlaceParams& p) {
         // The ring blocks the first distance and the limit of 0 rules out the free one at 56, so
         // the two together leave no place.
         t.Ring();
         p.MaxDiff = 0;
       },
       0, 1, 6},
      {"ring with a short tick limit", [](LabelPlacement& t, TSitePlanPlaceParams& p) {
         t.Ring();
         // The free place needs a tick of 56, and a limit of exactly 56 is still too short for it.
         p.MaxDiff = 56;
       },
       0, 1, 6},
      {"map too small", [](LabelPlacement&, TSitePlanPlaceParams& p) { p.MaxiX = p.MaxiY = 20; p.MiniX = p.MiniY = -20; },
       0, 1, 6},
      {"map too small, limits ignored", [](LabelPlacement&, TSitePlanPlaceParams& p) {
         p.MaxiX = p.MaxiY = 20;
         p.MiniX = p.MiniY = -20;
         p.IgnoreLimit = true;
       },
       2, 1, 6},
      {"right edge of the map: the first direction above",
       [](LabelPlacement&, TSitePlanPlaceParams& p) { p.MaxiX = 25; }, 2, 7, 6},
  };
  for (const Case& c : cases) {
    // Obstacles of the previous case would block places in this one, so the collection is emptied
    // before the object under test goes in.
    objects->FreeAll();
    TSClass_SitePlanObject* self = Placed(0, 0);
    TSitePlanPlaceParams p = Params();
    c.setup(*this, p);
    const TSitePlanPlaceResult r = objects->CalcPlace(*self, p);
    EXPECT_EQ(r.Result, c.result) << c.name;
    EXPECT_EQ(r.DRichtung, c.direction) << c.name;
    EXPECT_EQ(r.Distance, c.distance) << c.name;
  }
}

TEST_F(LabelPlacement, OutputsOfAPlacedLabel) {
  TSClass_SitePlanObject* self = Placed(0, 0);
  Ring();
  const TSitePlanPlaceResult r = objects->CalcPlace(*self, Params());
  ASSERT_EQ(r.Result, 2);
  // Direction 1 at 56: tick end (10 + 56, -10 - 56), text 5 further out.
  EXPECT_EQ(r.DXPos, 66);
  EXPECT_EQ(r.DYPos, -66);
  // The tick's other end lies 15 beyond the symbol's edge at 10, which gives 25 whatever the
  // distance of the label.
  EXPECT_EQ(r.DXToPos, 25);
  EXPECT_EQ(r.DYToPos, -25);
  EXPECT_EQ(r.GXPos, 71);
  EXPECT_EQ(r.GYPos, -71);
  // From the corner (71, -71) the block goes 20 up to -91 and 20 right to 91. Right and bottom are
  // stored one further, as 92 and -70.
  EXPECT_EQ(self->TextRect, (TRect{71, -91, 92, -70}));
}

TEST_F(LabelPlacement, CentredBlocksRoundHalvesToEven) {
  // Direction 8 (above, centred) of an odd width: -2.5 rounds to -2, 2.5 to 2.
  TSClass_SitePlanObject* self = Placed(0, 0);
  TSitePlanPlaceParams p = Params();
  p.RB = 5;
  p.MaxiX = 4;  // every block right of the symbol and direction 7 stick out
  const TSitePlanPlaceResult r = objects->CalcPlace(*self, p);
  ASSERT_EQ(r.DRichtung, 8);
  EXPECT_EQ(r.GXPos, 0);
  EXPECT_EQ(self->TextRect.Left, -2);
  // The half width rounds to 2, and the right side is again stored one further, which gives 3.
  // This still fits below the limit of 4.
  EXPECT_EQ(self->TextRect.Right, 3);
}

// The placement of one object with its generated symbol, text and tick.
class ObjectPositions : public LabelPlacement {
 protected:
  void SetUp() override {
    // The base set-up creates the collection that Placed adds to, so it comes first.
    LabelPlacement::SetUp();
    params = TS_Stavix::CreateRoot<TSClass_SitePlanParams>();
    // The negative origin leaves room on the left and above the object, which stands at (0, 0).
    params->SetXPosition(-1000);
    params->SetYPosition(-1000);
    symbol = TS_Stavix::CreateRoot<TSClass_DrawSymbol>();
    text = TS_Stavix::CreateRoot<TSClass_DrawText>();
    line = TS_Stavix::CreateRoot<TSClass_DrawLine>();
    scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  }
  TSClass_SitePlanObject* Object() {
    TSClass_SitePlanObject* self = Placed(0, 0);
    // The object receives plain pointers while the fixture keeps ownership, so the elements
    // outlive a removal and can still be compared afterwards.
    self->AddGraphicObject(symbol.get(), *scenes->Scene(1));
    self->AddGraphicObject(text.get(), *scenes->Scene(3));
    self->AddGraphicObject(line.get(), *scenes->Scene(2));
    // No text scene runs in these tests, so the text size that CheckTextScene would work out is
    // set by hand.
    self->CurrentTextW = 20;
    self->CurrentTextH = 20;
    return self;
  }
  StavixPtr<TSClass_SitePlanParams> params;
  StavixPtr<TSClass_DrawSymbol> symbol;
  StavixPtr<TSClass_DrawText> text;
  StavixPtr<TSClass_DrawLine> line;
  StavixPtr<TSClass_SitePlanScenes> scenes;
};

TEST_F(ObjectPositions, BlockedLabelIsDroppedWithItsTick) {
  TSClass_SitePlanObject* self = Object();
  Placed(0, 0, 100);
  std::vector<TSClass_GraphicElementar*> removed;
  const auto r = SitePlanCheckObjectPositions(*objects, *self, *params, 2000, 2000,
                                              [&](TSClass_GraphicElementar* e) { removed.push_back(e); });
  EXPECT_EQ(r.Result, 0);
  EXPECT_TRUE(self->HasRemovedGraphicElements);
  EXPECT_FALSE(self->TextPosCalculated);
  // The callback receives the text first and the tick second. The symbol stays, so an object
  // without room for a label is still drawn.
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0], text.get());
  EXPECT_EQ(removed[1], line.get());
  ASSERT_EQ(self->GraphicObjects.size(), 1u);
  EXPECT_EQ(self->GraphicObjects[0].Element, symbol.get());
}

TEST_F(ObjectPositions, IgnoreOverlappingPlacesAtTheFirstDistance) {
  TSClass_SitePlanObject* self = Object();
  Placed(0, 0, 100);
  params->SetCTPIgnoreOverlapping(true);
  std::vector<TSClass_GraphicElementar*> removed;
  const auto r = SitePlanCheckObjectPositions(*objects, *self, *params, 2000, 2000,
                                              [&](TSClass_GraphicElementar* e) { removed.push_back(e); });
  // The result is still 0 because no free place exists, yet the label is placed. TextPosCalculated
  // is what tells this case from a dropped label.
  EXPECT_EQ(r.Result, 0);
  EXPECT_TRUE(removed.empty());
  EXPECT_TRUE(self->TextPosCalculated);
  EXPECT_EQ(r.DRichtung, 1);
  EXPECT_EQ(r.Distance, 6);
  // The text at the block's corner, aligned bottom-left; the tick from the
  // tick end to the object's point.
  EXPECT_EQ(text->Basic()->XPos(), self->TextRect.Left);
  EXPECT_EQ(text->Basic()->YPos(), self->TextRect.Top);
  EXPECT_EQ(text->GetFont()->TextAlign(), 8);
  // The tick end is the symbol's half size plus the first distance, 10 + 6 = 16, to the right and
  // upwards.
  EXPECT_EQ(line->Basic()->XPos(), 16);
  EXPECT_EQ(line->Basic()->YPos(), -16);
}

// ----------------------------------------------------------------------------- symbols from location data

class SitePlanSymbolScene : public SitePlanObjectsTest {
 protected:
  void SetUp() override {
    SitePlanObjectsTest::SetUp();
    // The classes are added before the system structures and the type definitions that are built
    // from them.
    AddProjectStoreClasses();
    AddObjectsClasses();
    CreateSystemStructures();
    otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd->ObjectTypes()->AddObjectType(u"TESTOBJ", u"Test", 0);
    auto* head = static_cast<TSClass_TableStructure*>(
        otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    head->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCHEAD")->FieldDefs());
    head->FieldDefs()->AddField(u"LONGNAME", u"C", 60, 0);
    head->FieldDefs()->AddField(u"SYMSIZE", u"C", 20, 0);
    // The fields copied from LOCHEAD may already include these, so each is added only if it is
    // absent, which avoids duplicate names.
    for (const char16_t* f : {u"SHORTNAME", u"XCOORD", u"YCOORD"})
      if (!head->FieldDefs()->FindFieldDef(f)) head->FieldDefs()->AddField(f, u"C", 20, 0);
    // Runs after the last field has been added, so that the numbering covers the new fields as
    // well.
    head->FieldDefs()->RenumberFieldCnt();
    head->Description()->SetTab_Desc(u"HEAD1");
    head->Description()->SetTab_Type(1);
    head->Description()->SetFlag(0, true);
    head->Description()->SetTab_InvestigationType(u"BOR");
    // The name must match the description's HEAD1, as it is what connects the object type with the
    // table built above. The final check needs both sides in place.
    type->TableNames()->AddString(u"HEAD1");
    otd->CheckObjectTypeStructures();
  }
  StavixPtr<TSClass_StavixObject> Location(const String& size) {
    auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // The location is tied to its type and definitions first, because the field contents set
    // afterwards belong to the tables of that type.
    location->RUNTIME_Initialisation(u"ABC123", 7, *otd, u"TESTOBJ");
    location->GENDATA_SetFieldContent(u"SYMSIZE", size, true, false);
    location->GENDATA_SetFieldContent(u"XCOORD", u"3500.5", true, false);
    location->GENDATA_SetFieldContent(u"YCOORD", u"5800", true, false);
    location->GENDATA_SetFieldContent(u"SHORTNAME", u"B1", true, false);
    return location;
  }
  StavixPtr<TSClass_ObjectTypeDefinitions> otd;
};

TEST_F(SitePlanSymbolScene, SizeReadFromData) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  TSClass_SitePlanScene* scene = scenes->Scene(1);
  ASSERT_EQ(scene->SceneType(), SLOT_Symbol);
  scene->SymbolObject()->SizeType()->SetReadFromData(true);
  scene->SymbolObject()->SizeType()->SetDataSource(u"SYMSIZE");
  scene->SetOffsetX(5);
  // The field's number times 10 gives the width: 3 becomes 30, 0.2 becomes 2, and 4.25 gives 42,
  // not 43. Empty text, text that is no number and 0.1 all fall back to 20.
  struct Case {
    const char16_t* size;
    int32_t w;
  };
  for (const Case& c : {Case{u"0.1", 20}, Case{u"", 20}, Case{u"abc", 20}, Case{u"3", 30}, Case{u"0.2", 2},
                        Case{u"4.25", 42}}) {
    TSClass_SitePlanObject* o = Add(0, 0);
    o->SetStavixObject(Location(c.size));
    auto element = TS_Stavix::CreateRoot<TSClass_DrawSymbol>();
    o->ResetSceneDimensions();
    o->CheckSymbolScene(*element, *scene, nullptr);
    EXPECT_EQ(element->Basic()->XWide(), c.w) << ToUtf8(c.size);
    EXPECT_EQ(element->Basic()->YWide(), c.w) << ToUtf8(c.size);
    // Widened from the object's point.
    EXPECT_EQ(o->SymbolDimension, (TRect{std::min(0, 5 - c.w / 2), -(c.w / 2), 5 + c.w / 2, c.w / 2}))
        << ToUtf8(c.size);
  }
}

TEST_F(SitePlanSymbolScene, TextFromTheLocationsMacros) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  TSClass_SitePlanScene* scene = scenes->Scene(3);
  ASSERT_EQ(scene->SceneType(), SLOT_Text);
  scene->SetOffsetX(7);
  scene->SetOffsetY(3);
  TSClass_SitePlanObject* o = Add(0, 0);
  o->SetStavixObject(Location(u"1"));
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  // A field name between dollar signs is replaced by the location's value and other text is kept.
  // The two backslashes at the end of the first text leave no trace in the result.
  for (const Case& c : {Case{u"$SHORTNAME$\\\\", u"B1"}, Case{u"", u""}, Case{u"Nr. $SHORTNAME$", u"Nr. B1"}}) {
    scene->TextObject()->TextParams()->SetText(c.text);
    auto element = TS_Stavix::CreateRoot<TSClass_DrawText>();
    // The same object serves all the texts and its block only grows, so the size left by the
    // previous text is cleared first.
    o->ResetSceneDimensions();
    o->CheckTextScene(*element, *scene, nullptr);
    EXPECT_EQ(element->TextO()->TextParams()->Text(), c.expected) << ToUtf8(c.text);
    EXPECT_EQ(element->SitePlanSceneOffsetX, 7);
    // The block reaches at least to the scene's offset.
    EXPECT_GE(o->CurrentTextW, 7);
    EXPECT_GE(o->CurrentTextH, 3);
  }
}

TEST_F(SitePlanSymbolScene, RefreshFromTheLocation) {
  TSClass_SitePlanObject* o = Add(0, 0);
  // This call comes before a location is set, to show that a missing one is tolerated and leaves
  // the short name empty.
  o->RefreshDataFromLocation(0, u"XCOORD", u"YCOORD");  // no location: nothing changes
  EXPECT_EQ(o->ShortName(), u"");
  o->SetStavixObject(Location(u"1"));
  o->RefreshDataFromLocation(0, u"XCOORD", u"YCOORD");
  EXPECT_EQ(o->ShortName(), u"B1");
  EXPECT_EQ(o->XCoord(), 3500.5);
  EXPECT_EQ(o->YCoord(), 5800);
  // The refresh writes the calculated coordinates together with the stored ones, so no old
  // projected point remains beside a new stored one.
  EXPECT_EQ(o->XCalcCoord(), 3500.5);
  EXPECT_EQ(o->YCalcCoord(), 5800);
  // A field that holds no number gives 0.
  o->RefreshDataFromLocation(0, u"SHORTNAME", u"YCOORD");
  EXPECT_EQ(o->XCoord(), 0);
}

// A meridian change moves every object's stored point into the new strip,
// also the objects whose location is not loaded; meridian 0 takes the
// stored point as it is.
TEST(SitePlanMeridian, EveryObjectIsMovedIntoTheStripOfTheMeridian) {
  sitetest::Prepare();
  auto plan = TS_Stavix::CreateRoot<TSClass_SitePlan>();
  const double points[][2] = {{3500000, 5800000}, {3612345.5, 5712000}};
  for (const auto& p : points) {
    TSClass_SitePlanObject* o = plan->SitePlanObjects()->AddObject();
    o->SetXCoord(p[0]);
    o->SetYCoord(p[1]);
    o->SetXCalcCoord(p[0]);
    o->SetYCalcCoord(p[1]);
  }
  const TGaussKrueger gk;
  plan->SitePlanParams()->SetMeridian(12);
  // The move reads the stored point and writes just the calculated one, so it can be repeated for
  // another meridian without adding up errors.
  plan->TransGauss();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TSClass_SitePlanObject* o = plan->SitePlanObjects()->Object(i);
    // The leading digit of a Gauss-Krueger easting is the central meridian divided by 3, so 12
    // degrees gives 4, while the points start in strip 3 at 9 degrees.
    EXPECT_EQ(int(o->XCalcCoord() / 1e6), 4);  // the strip of 12 degrees
    double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
    gk.GKToGeographic(o->XCoord(), o->YCoord(), lat0, lon0);
    gk.GKToGeographic(o->XCalcCoord(), o->YCalcCoord(), lat1, lon1);
    // Both points are turned back into latitude and longitude, as the same place has different
    // numbers in the two strips. A difference of 1e-7 degrees is about one centimetre on the
    // ground.
    EXPECT_NEAR(lat1, lat0, 1e-7);
    EXPECT_NEAR(lon1, lon0, 1e-7);
  }
  plan->SitePlanParams()->SetMeridian(0);
  plan->TransGauss();
  for (int i = 0; i < 2; ++i) {
    const TSClass_SitePlanObject* o = plan->SitePlanObjects()->Object(i);
    // Compared exactly and not within a tolerance, because with meridian 0 the stored value is
    // taken over without any calculation.
    EXPECT_EQ(o->XCalcCoord(), points[i][0]);
    EXPECT_EQ(o->YCalcCoord(), points[i][1]);
  }
}

}  // namespace
