// Site-plan scenes and parameters: the final frame (rounded outward or fitted
// to the grid), the automatic scale with its constraints, the quick-view
// scale and start, and the scene list with its stream form.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "TreeViewTestSupport.h"
#include "SitePlanTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_Collections.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SitePlanFrame.h"
#include "maps/TS_SitePlanScenes.h"
#include "core/TSE_ViewHandlers.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_SitePlan.h"
#include "maps/TS_SitePlanObjects.h"

using namespace stavix;
using stavix::sitetest::FakeSitePlan;

// A site plan stand-in inside an object tree.
class SitePlanHolder : public TS_Stavix, public FakeSitePlan {
  // With both bases, the holder can be set as the ParentStavix of a scene list, while the
  // FakeSitePlan side records the calls that reach it in LayerChecks and Deleted.
  STAVIX_CLASS(SitePlanHolder, TS_Stavix)
};
STAVIX_IMPLEMENT_CLASS(SitePlanHolder, TS_Stavix)

namespace {

// Gives each test a fresh parameter object without an owner, created after Prepare has run. Tests
// that need a site plan behind the parameters use SitePlanGridFit instead.
class SitePlanParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sitetest::Prepare();
    params = TS_Stavix::CreateRoot<TSClass_SitePlanParams>();
  }
  StavixPtr<TSClass_SitePlanParams> params;
};

// ----------------------------------------------------------------------------- rounded frame

TEST_F(SitePlanParamsTest, DefaultsAreTheStoredDefaults) {
  // Later tests build on these values without setting them again: the constraints "1,2,5" turn a
  // needed 1:3700 into 1:5000, and the quick-view test expects 25000 to survive refused input.
  EXPECT_EQ(params->MapScale(), 25000);
  EXPECT_TRUE(params->RoundMapLimits());
  EXPECT_EQ(params->RoundStep(), 1000);
  EXPECT_EQ(params->CTPMaxTickLen(), 15);
  EXPECT_EQ(params->CoordFactor(), 1);
  EXPECT_EQ(params->MapSizeX(), 1000);
  EXPECT_EQ(params->MapScaleConstrains(), u"1,2,5");
  EXPECT_EQ(params->XCoordFieldName(), u"XCOORD");
  EXPECT_EQ(params->YCoordFieldName(), u"YCOORD");
  ASSERT_NE(params->SiteplanCalculationOptions, nullptr);
}

// The lower bound goes down and the upper bound up to a multiple of the step, so the result
// contains the requested frame: 1234..5678 with step 1000 becomes 1000..6000. Bounds already on a
// multiple stay, and below zero "down" means away from zero, so -1500 becomes -2000 and -200
// becomes 0.
TEST_F(SitePlanParamsTest, FinalFrameRoundsOutwardToTheStep) {
  struct Case {
    double minP, maxP;
    bool round;
    double step;
    double minF, maxF;
  };
  const Case cases[] = {
      {1234, 5678, true, 1000, 1000, 6000},
      {1000, 3000, true, 1000, 1000, 3000},
      {1234, 5678, true, 0, 1234, 5678},      // no step: as requested
      {1234, 5678, false, 1000, 1234, 5678},  // rounding off
      {-1500, -200, true, 1000, -2000, 0},    // a negative frame still covers
  };
  for (const Case& c : cases) {
    // The same params object runs through the whole table, so each pass sets every input again; a
    // setting left from the case before would change the result.
    params->SetRoundMapLimits(c.round);
    params->SetRoundStep(c.step);
    // The arguments are the lower and upper R, then the lower and upper H. Both directions get the
    // same range here, so both must round alike.
    params->SetRequestedFrame(c.minP, c.maxP, c.minP, c.maxP);
    params->CalculateFinalFrame();
    EXPECT_EQ(params->FinalMinR, c.minF) << c.minP << ".." << c.maxP;
    EXPECT_EQ(params->FinalMaxR, c.maxF) << c.minP << ".." << c.maxP;
    EXPECT_EQ(params->FinalMinH, c.minF);
    EXPECT_EQ(params->FinalMaxH, c.maxF);
    // Rounding alone does not count as a grid fit; the flag becomes true only in the tests that
    // have an owner with a grid and an automatic frame.
    EXPECT_FALSE(params->FinalValuesFited);
  }
}

// The page is twice as high as wide, so a frame of 1000 by 1000 must grow to 1000 by 2000. The
// extra 1000 is split evenly around the centre 500, giving -500..1500 in H, while R stays as
// requested.
TEST_F(SitePlanParamsTest, FixedMapSizeWidensTheFrameToItsAspect) {
  params->SetRoundMapLimits(false);
  params->SetDefineMapSize(true);
  params->SetMapSizeX(1000);
  params->SetMapSizeY(2000);
  params->SetRequestedFrame(0, 1000, 0, 1000);
  params->CalculateFinalFrame();
  EXPECT_EQ(params->FinalMinR, 0);
  EXPECT_EQ(params->FinalMaxR, 1000);
  EXPECT_EQ(params->FinalMinH, -500);
  EXPECT_EQ(params->FinalMaxH, 1500);
}

// ----------------------------------------------------------------------------- scale

TEST_F(SitePlanParamsTest, ScaleConstraintsRaiseToAnAllowedValue) {
  struct Case {
    const char16_t* constraints;
    double scale, expected;
  };
  const Case cases[] = {
      {u"1,2,5", 3700, 5000}, {u"1,2,5", 1200, 2000}, {u"1,2,5", 5000, 5000},  {u"1,2,5", 7, 10},
      {u"5,1,2", 3700, 5000}, {u"5,1,2", 1200, 2000}, {u"a,2", 3700, 20000},  {u"a,2", 1200, 2000},
      {u"", 3700, 3700},      {u"x,y", 3700, 3700},   {u" 1 , 2 ,5", 3700, 5000},
  };
  for (const Case& c : cases) {
    // Parsing ignores blanks and drops entries that are not numbers. When nothing usable remains,
    // as with "" or "x,y", the scale passes through unchanged.
    const auto allowed = TSClass_SitePlanParams::ParseScaleConstrains(c.constraints);
    EXPECT_EQ(TSClass_SitePlanParams::ApplyScaleConstrains(c.scale, allowed), c.expected)
        << ToUtf8(c.constraints) << " " << c.scale;
  }
  // The parsed list comes back sorted, so the order in which the user types the constraints has no
  // effect on the scale.
  EXPECT_EQ(TSClass_SitePlanParams::ParseScaleConstrains(u"5,1,2"), (std::vector<int64_t>{1, 2, 5}));
  EXPECT_EQ(TSClass_SitePlanParams::ParseScaleConstrains(u"a,2"), (std::vector<int64_t>{2}));
  // Beyond every decade up to 1e20 the scale stays.
  EXPECT_EQ(TSClass_SitePlanParams::ApplyScaleConstrains(5e21, {1, 2, 5}), 5e21);
}

TEST_F(SitePlanParamsTest, AutomaticScaleTakesTheLargerDirection) {
  // 1000 m wide needs 1:10000 on 1000 page units, 500 m high 1:5000.
  params->SetRoundMapLimits(false);
  params->SetDefineMapSize(true);
  // The scale is metres * 10000 / page units: 1000 * 10000 / 1000 = 10000 across and 500 * 10000 /
  // 1000 = 5000 up. The larger number wins, since at 1:5000 the width would not fit on the page.
  params->SetRequestedFrame(0, 1000, 0, 500);
  params->CalculateAutoScale();
  EXPECT_EQ(params->MapScale(), 10000);
  EXPECT_EQ(params->ScaleForFrame(0, 1000, 0, 500), 10000);
  // 370 m on 1000 units: 1:3700, raised to 1:5000.
  EXPECT_EQ(params->ScaleForFrame(0, 370, 0, 10), 5000);
  params->SetMapScaleConstrains(u"");
  EXPECT_EQ(params->ScaleForFrame(0, 370, 0, 10), 3700);
}

TEST_F(SitePlanParamsTest, GridStepCountsFollowTheLongerSide) {
  struct Case {
    int32_t x, y, n, nx, ny;
  };
  const Case cases[] = {{1000, 2000, 4, 4, 8}, {2000, 1000, 4, 8, 4}, {1000, 1000, 5, 5, 5}, {1000, 1250, 2, 2, 2},
                        {1000, 1750, 2, 2, 4}};
  for (const Case& c : cases) {
    int32_t nx = 0, ny = 0;
    TSClass_SitePlanParams::GridStepCounts(c.x, c.y, c.n, nx, ny);
    EXPECT_EQ(nx, c.nx) << c.x << "x" << c.y;
    EXPECT_EQ(ny, c.ny) << c.x << "x" << c.y;
  }
}

// ----------------------------------------------------------------------------- grid fit

class SitePlanGridFit : public SitePlanParamsTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because it creates the params that are configured below.
    SitePlanParamsTest::SetUp();
    plan.Scenes->SetDefaults();
    // Five steps on a page of 1000 by 1000 units make one step 200 units on paper; the numbers in
    // the fit tests follow from this.
    plan.UseGridStepCount(5);
    // The fit takes the grid from the owning plan, and the plan in turn counts the parameter
    // changes it is told about.
    params->Owner = &plan;
    params->SetAutoFrame(true);
    params->SetDefineMapSize(true);
    params->SetMapSizeX(1000);
    params->SetMapSizeY(1000);
  }
  FakeSitePlan plan;
};

TEST_F(SitePlanGridFit, FiveByFiveGridCoversTheRequestedFrame) {
  params->SetRequestedFrame(1000, 1900, 5000, 5300);
  params->CalculateFinalFrame();
  ASSERT_TRUE(params->FinalValuesFited);
  EXPECT_TRUE(params->ProblemText.empty());
  // 900 m on 1000 units needs 1:9000, raised to 1:10000; a step of 200 units is 200 m.
  EXPECT_EQ(params->MapScale(), 10000);
  EXPECT_EQ(params->FitStepWide, 200);
  EXPECT_EQ(params->FitStepWide * 10000 / params->MapScale(), 200);  // a whole step on paper
  // The lower left corner 1000/5000 already lies on a multiple of the 200 m step, so it stays, and
  // five steps from there reach 2000 and 6000. The height covers far more than the requested 300 m
  // because the page is square.
  EXPECT_EQ(params->FinalMinR, 1000);
  EXPECT_EQ(params->FinalMaxR, 2000);
  EXPECT_EQ(params->FinalMinH, 5000);
  EXPECT_EQ(params->FinalMaxH, 6000);
  // One calculation notifies the plan exactly once, although it sets the scale and the frame
  // together.
  EXPECT_EQ(plan.ParametersChanged, 1);
  EXPECT_EQ(params->FitFinalMaxH, 6000);
}

TEST_F(SitePlanGridFit, WithObjectsTheFrameIsCentredInWholeSteps) {
  // This flag is the only difference from the test before; without it the frame stays at
  // 5000..6000 instead of being centred.
  plan.HasObjects = true;
  params->SetRequestedFrame(1000, 1900, 5000, 5300);
  params->CalculateFinalFrame();
  // Three spare steps above 5300: the frame moves down by one.
  EXPECT_EQ(params->FinalMinH, 4800);
  EXPECT_EQ(params->FinalMaxH, 5800);
  EXPECT_EQ(params->FinalMinR, 1000);
  EXPECT_EQ(params->FinalMaxR, 2000);
}

TEST_F(SitePlanGridFit, WideningFindsAFrameThatCovers) {
  plan.HasObjects = true;
  // The extent of 500 m would just fit at 1:5000 with steps of 100 m, but 150 is not on a step.
  // Starting at 100, five steps end at 600 and miss 650, so the first scale that fits the extent
  // is not enough and a wider one has to be found.
  params->SetRequestedFrame(150, 650, 2150, 2650);
  params->CalculateFinalFrame();
  ASSERT_TRUE(params->FinalValuesFited);
  // The checks hold for whichever wider scale is chosen: the frame covers the request, spans
  // exactly five steps each way, and a step is still 200 units on paper.
  const double w = params->FitStepWide;
  EXPECT_LE(params->FinalMinR, 150);
  EXPECT_GE(params->FinalMaxR, 650);
  EXPECT_LE(params->FinalMinH, 2150);
  EXPECT_GE(params->FinalMaxH, 2650);
  EXPECT_DOUBLE_EQ(params->FinalMaxR - params->FinalMinR, 5 * w);
  EXPECT_DOUBLE_EQ(params->FinalMaxH - params->FinalMinH, 5 * w);
  EXPECT_DOUBLE_EQ(w * 10000 / params->MapScale(), 200);
  // An allowed scale: 1, 2 or 5 times a power of ten.
  double lead = params->MapScale();
  while (lead >= 10) lead /= 10;
  EXPECT_TRUE(lead == 1 || lead == 2 || lead == 5) << params->MapScale();
}

// A step of 0 cannot divide a frame into whole steps, so the fit must report the problem and leave
// finite numbers instead of infinities or NaN in the final values.
TEST_F(SitePlanGridFit, ScaleZeroGivesAProblemTextAndStops) {
  // No constraints and a frame without extent: the scale is 0, the step too.
  params->SetMapScaleConstrains(u"");
  params->SetRequestedFrame(-300, -300, -300, -300);
  params->CalculateFinalFrame();
  EXPECT_FALSE(params->ProblemText.empty());
  EXPECT_TRUE(std::isfinite(params->FinalMinR));
  EXPECT_TRUE(std::isfinite(params->FinalMaxH));
}

TEST_F(SitePlanGridFit, QuickViewStartKeepsTheFrame) {
  params->SetRequestedFrame(1000, 1900, 5000, 5300);
  params->CalculateFinalFrame();
  // The start only moves the lower left corner. The fitted frame is 1000 m each way, so starting
  // at 100/200 it ends at 1100/1200, and the new corner need not lie on a grid step.
  params->SetQVCMapStart(100, 200);
  params->CalculateFinalValues();
  EXPECT_EQ(params->FinalMinR, 100);
  EXPECT_EQ(params->FinalMaxR, 1100);
  EXPECT_EQ(params->FinalMinH, 200);
  EXPECT_EQ(params->FinalMaxH, 1200);
}

// ----------------------------------------------------------------------------- quick view

TEST_F(SitePlanParamsTest, QuickViewScale) {
  params->SetRoundMapLimits(false);
  params->SetRequestedFrame(0, 1000, 0, 1000);
  params->CalculateFinalFrame();
  // Zero and negative scales are refused without side effects: the stored scale stays and
  // QVScaleSetting is not raised.
  EXPECT_FALSE(params->SetQVCMapScale(0));
  EXPECT_FALSE(params->SetQVCMapScale(-5));
  EXPECT_EQ(params->MapScale(), 25000);
  EXPECT_FALSE(params->QVScaleSetting);

  // The page size is needed to turn a scale into a frame: the extent is 1000 * 5000 / 10000 = 500
  // m, half of it on each side of the centre, hence 250..750.
  params->SetDefineMapSize(true);
  ASSERT_TRUE(params->SetQVCMapScale(5000));
  EXPECT_EQ(params->MapScale(), 5000);
  EXPECT_TRUE(params->QVScaleSetting);
  // 1000 units at 1:5000 are 500 m, around the centre 500.
  EXPECT_EQ(params->FinalMinR, 250);
  EXPECT_EQ(params->FinalMaxR, 750);
  EXPECT_EQ(params->FinalMinH, 250);
  EXPECT_EQ(params->FinalMaxH, 750);
}

// ----------------------------------------------------------------------------- scenes

class SitePlanScenesTest : public ::testing::Test {
 protected:
  void SetUp() override { sitetest::Prepare(); }
};

// The scene list tells whoever holds only the object base how it is edited:
// scenes of its own class, chosen from prepared ones.
TEST_F(SitePlanScenesTest, TheSceneListIsACollectionOfScenes) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  // The query goes through a reference to the base class, so it proves that the scene list's own
  // answers are reached by callers who do not know its type.
  const TS_Stavix& base = *scenes;
  TCollectionOptions o;
  base.GetCollectionClassInfo(o);
  EXPECT_EQ(o.CollectionClass, &TSClass_SitePlanScene::StaticClassInfo());
  EXPECT_EQ(base.CollectionClassType(), &TSClass_SitePlanScene::StaticClassInfo());
  EXPECT_EQ(o.CollectionFrameOption, std::set<TCollectionFrameOption>{TCollectionFrameOption::tcfb_addnewclassinstance});
  EXPECT_EQ(o.PropsMsg, 238);
  EXPECT_EQ(o.HintRes, 3256);
  EXPECT_EQ(o.MinItemCount, 0);
}

TEST_F(SitePlanScenesTest, NewListHoldsTheFourDefaultScenes) {
  // A new list gets them on creation.
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  ASSERT_EQ(scenes->SceneCount(), 4);
  const struct {
    uint16_t msg;
    TSL_OType type;
  } expected[] = {{1476, SLOT_Rectangle}, {1455, SLOT_Symbol}, {1468, SLOT_Line}, {1360, SLOT_Text}};
  // The order matters as well as the content: other tests address the frame, symbol, line and text
  // scenes by the indices 0 to 3. Names are compared through GetMessage and so do not depend on
  // the language.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(scenes->Scene(i)->SceneName(), GetMessage(expected[i].msg));
    EXPECT_EQ(scenes->Scene(i)->SceneType(), expected[i].type);
    EXPECT_TRUE(scenes->Scene(i)->Visible());
    EXPECT_EQ(scenes->Scene(i)->UserWide(), -1);
  }
  EXPECT_EQ(scenes->Scene(3)->TextObject()->TextParams()->Text(), u"$LONGNAME$");
  EXPECT_TRUE(scenes->HasAnstrichScene());
  // A list that holds scenes stays as it is.
  scenes->SetDefaults();
  EXPECT_EQ(scenes->SceneCount(), 4);
}

// A scene's text is edited for its site plan; in a text element the
// element answers for it; on its own it has no frame-info handler.
TEST_F(SitePlanScenesTest, TheTextOfASceneNamesItsSitePlanAsFrameInfoHandler) {
  AddSitePlanClasses();  // the site plan is found by its class id
  auto plan = TS_Stavix::CreateRoot<TSClass_SitePlan>();
  const TS_Stavix& text = *plan->SitePlanScenes()->Scene(3)->TextObject()->TextParams();
  EXPECT_EQ(text.GetFrameInfoHandler(), plan.get());
  auto loose = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  EXPECT_EQ(static_cast<const TS_Stavix&>(*loose->Scene(3)->TextObject()->TextParams()).GetFrameInfoHandler(),
            nullptr);
  auto element = TS_Stavix::CreateRoot<TSClass_DrawText>();
  EXPECT_EQ(static_cast<const TS_Stavix&>(*element->TextO()->TextParams()).GetFrameInfoHandler(), element.get());
}

TEST_F(SitePlanScenesTest, LayerIdsAndGridSteps) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  // A new list already holds the default scenes, so it is emptied first to count layers and steps
  // from nothing.
  scenes->FreeAll();
  EXPECT_EQ(scenes->GetLayersIDs(), u"");
  EXPECT_EQ(scenes->MinGridStepCount(), 0);
  scenes->AddScene(u"a", SLOT_Rectangle)->SetGraphicLayerID(3);
  scenes->AddScene(u"b", SLOT_Symbol);
  scenes->AddScene(u"c", SLOT_Rectangle)->SetGraphicLayerID(7);
  // The ids are listed in scene order, and a scene without a layer still takes its place as 0, so
  // positions in the text match scene indices.
  EXPECT_EQ(scenes->GetLayersIDs(), u"3,0,7");
  scenes->ResetLayerIDs();
  EXPECT_EQ(scenes->GetLayersIDs(), u"0,0,0");
  EXPECT_FALSE(scenes->HasAnstrichScene());

  EXPECT_EQ(scenes->MinGridStepCount(), 0);  // no grid uses a step count
  scenes->Scene(0)->FrameObject()->Grid()->SetUseStepCount(true);
  scenes->Scene(0)->FrameObject()->Grid()->SetStepCount(6);
  scenes->Scene(2)->FrameObject()->Grid()->SetUseStepCount(true);
  scenes->Scene(2)->FrameObject()->Grid()->SetStepCount(4);
  // Only grids that use a step count take part, and the smallest count wins: 4 out of 6 and 4. The
  // symbol scene in between adds nothing, and 0 means that no grid uses one.
  EXPECT_EQ(scenes->MinGridStepCount(), 4);
}

// A list may hold one line scene at most by this route: the empty list is offered all four kinds,
// and once the defaults have brought a line, only the other three remain.
TEST_F(SitePlanScenesTest, NewScenesOfferTheLineOnlyOnce) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  scenes->FreeAll();
  auto offered = scenes->ListViewUI_NewScenes();
  ASSERT_EQ(offered.size(), 4u);
  EXPECT_EQ(offered[3]->SceneType(), SLOT_Line);
  EXPECT_EQ(offered[0]->SceneObject()->SortID, 1);
  scenes->SetDefaults();
  offered = scenes->ListViewUI_NewScenes();
  ASSERT_EQ(offered.size(), 3u);
  for (const auto& s : offered) EXPECT_NE(s->SceneType(), SLOT_Line);
}

TEST_F(SitePlanScenesTest, SceneTypeFollowsTheSceneObject) {
  auto scene = TS_Stavix::CreateRoot<TSClass_SitePlanScene>();
  // The type is derived from the drawing object, so a scene without one reports SLOT_Null.
  // PrepareScene exchanges the object, and with it the type and the image.
  EXPECT_EQ(scene->SceneType(), SLOT_Null);
  EXPECT_EQ(scene->GetClassImageIndex(), 1);
  scene->PrepareScene(SLOT_Symbol);
  EXPECT_EQ(scene->SceneType(), SLOT_Symbol);
  EXPECT_EQ(scene->GetClassImageIndex(), 19);
  // Only an object of exactly the scene object's class is pasted.
  auto line = TS_Stavix::CreateRoot<TSClass_Line>();
  EXPECT_FALSE(scene->PasteSceneObject(*line));
  auto symbol = TS_Stavix::CreateRoot<TSClass_SitePlanSymbol>();
  symbol->SizeType()->SetSizeX(77);
  EXPECT_TRUE(scene->PasteSceneObject(*symbol));
  EXPECT_EQ(scene->SymbolObject()->SizeType()->SizeX(), 77);
  scene->PrepareScene(SLOT_Null);
  EXPECT_EQ(scene->SceneObject(), nullptr);
}

TEST_F(SitePlanScenesTest, OwningSitePlanIsAskedForLayersAndDeletions) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  EXPECT_EQ(FindSitePlanModel(scenes.get()), nullptr);
  // Without a site plan above the list there is nobody to object, so the deletion is allowed.
  EXPECT_TRUE(scenes->BeforeUserDeleteCollectionItem(scenes->AddScene(u"x", SLOT_Text)));  // no site plan

  auto holder = TS_Stavix::CreateRoot<SitePlanHolder>();
  scenes->ParentStavix = holder.get();
  TSClass_SitePlanScene* scene = scenes->AddScene(u"y", SLOT_Text);
  // Only the scene added after the parent was set is reported. The default scenes and "x" came
  // before it, which is why the count is 1.
  ASSERT_EQ(holder->LayerChecks.size(), 1u);
  EXPECT_EQ(holder->LayerChecks[0], scene);
  EXPECT_EQ(scene->GraphicLayerID(), 0);
  EXPECT_TRUE(scenes->BeforeUserDeleteCollectionItem(scene));
  ASSERT_EQ(holder->Deleted.size(), 1u);
  EXPECT_EQ(holder->Deleted[0], scene);
  // The holder is declared after the list and therefore destroyed before it, so the link is cut
  // first and the list does not keep a pointer to a parent that is gone.
  scenes->ParentStavix = nullptr;
}

// ----------------------------------------------------------------------------- stream

TMemoryStream SavedList(TSClass_SitePlanScenes& scenes) {
  TMemoryStream s;
  scenes.SaveStavixClassToStream(s);
  // Saving leaves the position at the end, so it is set back for the loads that read from the
  // returned stream.
  s.SetPosition(0);
  return s;
}

TEST_F(SitePlanScenesTest, SceneListRoundTripsWithItsHeader) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  scenes->SetDefaults();
  scenes->Scene(1)->SetOffsetX(-12);
  scenes->Scene(1)->SetGraphicLayerID(4);
  scenes->Scene(2)->SetVisible(false);
  scenes->Scene(1)->SymbolObject()->SizeType()->SetSizeX(33);
  TMemoryStream s = SavedList(*scenes);

  // The header: old class id 3109, "Stavix20-PSCENE", version 0.17.
  const Bytes& b = s.Data();
  ASSERT_GT(b.size(), 21u);
  // Numbers are stored low byte first: two bytes of class id, two bytes of text length, then 15
  // characters in bytes 4 to 18. The version follows in bytes 19 and 20, and the scenes start at
  // byte 21.
  EXPECT_EQ(b[0] | (b[1] << 8), 3109);
  EXPECT_EQ(b[2] | (b[3] << 8), 15);
  EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 19), "Stavix20-PSCENE");
  EXPECT_EQ(b[19], 0);
  EXPECT_EQ(b[20], 17);

  auto loaded = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  loaded->LoadStavixClassFromStream(s);
  ASSERT_EQ(loaded->SceneCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(loaded->Scene(i)->SceneName(), scenes->Scene(i)->SceneName());
    EXPECT_EQ(loaded->Scene(i)->SceneType(), scenes->Scene(i)->SceneType());
  }
  EXPECT_EQ(loaded->Scene(1)->OffsetX(), -12);
  EXPECT_EQ(loaded->Scene(1)->GraphicLayerID(), 4);
  EXPECT_FALSE(loaded->Scene(2)->Visible());
  EXPECT_EQ(loaded->Scene(1)->SymbolObject()->SizeType()->SizeX(), 33);
  EXPECT_EQ(PendingTextMode(), 3);
}

TEST_F(SitePlanScenesTest, TheReadingTakesTheTextModeOfItsCaller) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  scenes->SetDefaults();
  TMemoryStream s = SavedList(*scenes);
  {
    TextModeScope mode(3);
    auto loaded = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
    loaded->LoadStavixClassFromStream(s);
    EXPECT_EQ(loaded->SceneCount(), 4);
    // The mode went to this reading only.
    EXPECT_EQ(PendingTextMode(), 3);
  }
}

TEST_F(SitePlanScenesTest, Version16ReadsEightBitTextsForThatReadingOnly) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  scenes->Scene(0)->SetSceneName(u"Ab");
  // Marked 0.16, the UTF-16 texts of this list no longer fit the 8-bit
  // layout: the reading fails, and its mode does not outlive it.
  Bytes b = SavedList(*scenes).Data();
  // Byte 20 is the low part of the version, so this turns 0.17 into 0.16 and leaves the content
  // untouched.
  b[20] = 16;
  TMemoryStream s(b);
  EXPECT_ANY_THROW(TS_Stavix::CreateRoot<TSClass_SitePlanScenes>()->LoadStavixClassFromStream(s));
  EXPECT_EQ(PendingTextMode(), 3);
  // A regular list read straight afterwards would come out garbled if the 8-bit mode had stayed
  // set.
  TMemoryStream again = SavedList(*scenes);
  auto next = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  next->LoadStavixClassFromStream(again);
  EXPECT_EQ(next->Scene(0)->SceneName(), u"Ab");
}

// Versions 0.16 and 0.17 are the readable ones, so the test takes their neighbours 0.15 and 0.18.
// Too old and too new have different error numbers, and the old one also names the header and
// version it found.
TEST_F(SitePlanScenesTest, VersionsOutsideTheReadableRangeAreRefused) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  scenes->SetDefaults();
  const Bytes saved = SavedList(*scenes).Data();
  struct Case {
    uint8_t lo;
    uint16_t error;
  };
  for (const Case& c : {Case{15, 1631}, Case{18, 1627}}) {
    Bytes b = saved;
    b[20] = c.lo;
    TMemoryStream s(b);
    auto loaded = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
    try {
      loaded->LoadStavixClassFromStream(s);
      ADD_FAILURE() << "version 0." << int(c.lo) << " was read";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.error);
      if (c.lo == 15) EXPECT_EQ(e.Errors().back(), u"Stavix20-PSCENE 0.15");
    }
    EXPECT_EQ(PendingTextMode(), 3);
  }
  // A foreign header.
  Bytes foreign = saved;
  // Only the first letter of the header text changes; class id, length and version stay valid, so
  // the refusal must come from comparing the text.
  foreign[4] = 'X';
  TMemoryStream fs(foreign);
  EXPECT_THROW(TS_Stavix::CreateRoot<TSClass_SitePlanScenes>()->LoadStavixClassFromStream(fs), EStavixError);
}

TEST_F(SitePlanScenesTest, TruncatedListsFailCleanly) {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  scenes->SetDefaults();
  const Bytes saved = SavedList(*scenes).Data();
  // The cuts fall before any data, inside the header text, right after the header, in the middle
  // of the scenes and one byte before the end. The last one fails when almost everything has been
  // read, so a load may replace the old scenes only after the whole reading has succeeded.
  for (size_t n : {size_t(0), size_t(10), size_t(21), saved.size() / 2, saved.size() - 1}) {
    TMemoryStream s(Bytes(saved.begin(), saved.begin() + long(n)));
    auto loaded = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
    loaded->Scene(0)->SetSceneName(u"kept");
    EXPECT_ANY_THROW(loaded->LoadStavixClassFromStream(s)) << n;
    EXPECT_EQ(PendingTextMode(), 3);
    // Nothing is lost.
    ASSERT_EQ(loaded->SceneCount(), 4);
    EXPECT_EQ(loaded->Scene(0)->SceneName(), u"kept");
  }
}

}  // namespace

namespace {
using treetest::NodeObjects;
}  // namespace

TEST(SitePlanTree, TheSitePlanShowsItsPartsOnlyInWorkModeAndItsObjectsNoNodes) {
  sitetest::Prepare();
  auto plan = TS_Stavix::CreateRoot<TSClass_SitePlan>();
  // One object is added so that the check for an empty objects node means something: the object
  // exists, but the tree does not show it.
  plan->SitePlanObjects()->AddObject();
  for (bool working : {false, true}) {
    SCOPED_TRACE(working);
    plan->WorkStarted = working;
    TSE_MemoryTreeViewHandler view;
    plan->TreeViewUI_AddRootClassTree(&view);
    ASSERT_EQ(view.Root.Children.size(), 1u);
    const TSE_TreeNode* root = view.Root.FirstChild();
    const std::vector<TS_Stavix*> expected =
        working ? std::vector<TS_Stavix*>{plan->SitePlanObjects(), plan->SitePlanParams(), plan->SitePlanScenes()}
                : std::vector<TS_Stavix*>{};
    EXPECT_EQ(NodeObjects(root), expected);
    if (working) EXPECT_TRUE(NodeObjects(root->FirstChild()).empty());  // the objects
    // The view ends with each pass while the plan lives on, so the plan is disconnected while the
    // nodes still exist.
    plan->TreeViewUI_ClearConnection();
  }
}

TEST(SitePlanTree, TheSitePlanListShowsTheMasterSitePlanFirst) {
  sitetest::Prepare();
  auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
  // The master plan hangs directly on the graphic as child 9 and is not added to the list, child
  // 14. The list still has to put it ahead of its own plans, in the list view as well as in the
  // tree.
  auto* master = graphic->GetChild<TSClass_SitePlan>(9);
  auto* subs = graphic->GetChild<TSClass_Siteplans>(14);
  ASSERT_NE(master, nullptr);
  ASSERT_NE(subs, nullptr);
  TSClass_SitePlan* first = subs->AddSitePlan();
  TSClass_SitePlan* second = subs->AddSitePlan();
  const std::vector<TS_Stavix*> expected{master, first, second};
  std::vector<TS_Object*> listed;
  subs->ListViewUI_AddClasses(listed);
  std::vector<TS_Stavix*> listedObjects;
  for (TS_Object* o : listed) listedObjects.push_back(static_cast<TS_Stavix*>(o));
  EXPECT_EQ(listedObjects, expected);
  TSE_MemoryTreeViewHandler view;
  subs->TreeViewUI_AddRootClassTree(&view);
  ASSERT_EQ(view.Root.Children.size(), 1u);
  EXPECT_EQ(NodeObjects(view.Root.FirstChild()), expected);
  subs->TreeViewUI_ClearConnection();
}

TEST(SitePlanTree, EachSceneShowsThePartsOfItsDrawingObject) {
  sitetest::Prepare();
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  ASSERT_EQ(scenes->SceneCount(), 4);  // frame, symbol, line, text
  const TSClass_SitePlanFrame* frame = scenes->Scene(0)->FrameObject();
  const TSClass_SitePlanSymbol* symbol = scenes->Scene(1)->SymbolObject();
  const TSClass_TextOut* text = scenes->Scene(3)->TextObject();
  // The pointers are used to build the expected lists below, so a scene of the wrong kind has to
  // stop the test here.
  ASSERT_TRUE(frame && symbol && text);
  // The entries follow the scene order. The line scene is the exception: its node shows the line
  // object itself, while the others show the parts of their object.
  const std::vector<TS_Stavix*> expected[] = {
      {frame->Borders(), frame->Grid(), frame->GridText()},
      {symbol->SymbolType(), symbol->ColorType(), symbol->SizeType(), symbol->SymbolParams()},
      {scenes->Scene(2)->LineObject()},
      {text->TextParams(), text->Font()},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TSClass_SitePlanScene* scene = scenes->Scene(i);
    TSE_MemoryTreeViewHandler view;
    scene->TreeViewUI_AddRootClassTree(&view);
    ASSERT_EQ(view.Root.Children.size(), 1u);
    EXPECT_EQ(NodeObjects(view.Root.FirstChild()), expected[i]);
    scene->TreeViewUI_ClearConnection();
  }
}
