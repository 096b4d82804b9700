// The cross-section's life cycle: the overview map's zoom and scrolling,
// the projection tolerance, finishing, break-off, scene ids, deletion and
// the legend of a legend scene broken off through the document.
#include <gtest/gtest.h>

#include <vector>

#include "TreeViewTestSupport.h"
#include "SectionTestSupport.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_IDList.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/TS_SectionWorkMode.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

// Checks a cross-section first on its own and then as part of a graphic. The map tests compare
// scale, scroll and pixel arithmetic with hand-worked numbers, and the work mode tests switch a
// loose section on and off and watch its link setting and the scene ids kept by its objects. The
// later tests share a fixture whose graphic holds two objects on a line, recalculated so that
// frames and layers exist. From that state they break off, delete, list and name the section's
// parts, and read the result from the graphic as well as from the section.
TEST(SectionOverviewMap, ZoomStaysWithin1To128) {
  // Zooming in doubles the factor and the other tools halve it as an integer, then the result is
  // held between 1 and 128: 100 would give 200 and is cut to 128, 3 / 2 gives 1, and 0 is raised
  // to 1.
  struct Case {
    int32_t factor;
    TSectionMapToolType tool;
    int32_t expected;
  } const cases[] = {
      {1, ZoomIn, 2},    {64, ZoomIn, 128}, {100, ZoomIn, 128}, {128, ZoomIn, 128},
      {1, ZoomOut, 1},   {3, ZoomOut, 1},   {128, ZoomOut, 64}, {5, Pan, 2},
      {0, ZoomOut, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << " tool " << int(c.tool));
    EXPECT_EQ(SectionMapZoomFactor(c.factor, c.tool), c.expected);
  }
}

TEST(SectionOverviewMap, ThePointUnderTheMouseStaysInPlace) {
  int32_t factor = 2;
  TSectionMapScrollBar v{10, 1000}, h{30, 1000};
  // The vertical bar is passed before the horizontal one, so the point's Y works on the first bar
  // and its X on the second.
  SectionMapZoom(factor, ZoomIn, TPoint{100, 50}, v, h);
  EXPECT_EQ(factor, 4);
  // The mouse offset over the old factor is 100 / 2 = 50, which the new factor stretches to 200.
  // Adding the old scroll position 30 and taking off the mouse offset 100 leaves 130.
  EXPECT_EQ(h.Position, 4 * (100 / 2) + 30 - 100);  // 130
  EXPECT_EQ(v.Position, 4 * (50 / 2) + 10 - 50);    // 60
  // kept within the bar's range
  SectionMapZoom(factor, ZoomOut, TPoint{500, 500}, v, h);
  // Zooming out would give 2 * (500 / 4) + 130 - 500 = -120 across and 250 + 60 - 500 = -190 down,
  // so both bars are raised to 0.
  EXPECT_EQ(factor, 2);
  EXPECT_EQ(h.Position, 0);
  EXPECT_EQ(v.Position, 0);
  TSectionMapScrollBar small{90, 100}, other{0, 100};
  factor = 64;
  SectionMapZoom(factor, ZoomIn, TPoint{0, 100}, small, other);
  // Going from 64 to 128 at Y 100 would carry the bar past its range of 100, so it stops at the
  // end.
  EXPECT_EQ(small.Position, 100);

  // the section keeps its factor and scroll positions
  auto section = sectiontest::NewSection();
  section->MapScaleFactor = 100;
  TSectionMapScrollBar sv{0, 5000}, sh{0, 5000};
  section->MapZoom(ZoomIn, TPoint{10, 10}, sv, sh);
  EXPECT_EQ(section->MapScaleFactor, 128);
  // MapZoom updates the caller's bar and the section's own scroll value, so the two are compared
  // with each other and not with a fixed number.
  EXPECT_EQ(section->MapScrollX, sh.Position);
}

TEST(SectionOverviewMap, ClientPointsAndTolerances) {
  // The expected values are the client point plus the scroll offset less 20: 25 + 100 - 20 = 105
  // and 40 + 7 - 20 = 27.
  const TPoint p = SectionClientMousePosToMap(TPoint{25, 40}, 100, 7);
  EXPECT_EQ(p.X, 105);
  EXPECT_EQ(p.Y, 27);
  // The tolerance rises in steps of ten, and each bound belongs to the lower step: 100 still gives
  // 100 while 100.5 gives 1000, and 10 gives 10 while 11 gives 100. At 1 and below it stays 1.
  struct Case {
    double scaleY;
    int32_t tolerance;
  } const cases[] = {{500, 1000}, {100.5, 1000}, {100, 100}, {11, 100}, {10, 10}, {1.5, 10}, {1, 1}, {0, 1}};
  for (const Case& c : cases) EXPECT_EQ(SectionProjectionTolerance(c.scaleY), c.tolerance) << c.scaleY;
}

TEST(SectionOverviewMap, ExtentAndPixelPositions) {
  auto section = sectiontest::NewSection();
  sectiontest::AddObjectAt(*section, 1, 1000, 2000);
  sectiontest::AddObjectAt(*section, 2, 1100, 2040);
  // The third node lies to the right of both objects and below them, so the extent comes out wrong
  // if CalcMap looks at the objects alone.
  section->LoadSLine({{{1000, 2000}, {1100, 2040}, {1150, 1990}}});
  section->CalcMap();
  // objects 1000..1100 x 2000..2040, the nodes to 1150 and 1990, then 15 on each side
  EXPECT_DOUBLE_EQ(section->MinRO, 1000 - 15);
  EXPECT_DOUBLE_EQ(section->MaxRO, 1150 + 15);
  EXPECT_DOUBLE_EQ(section->MinHO, 1990 - 15);
  EXPECT_DOUBLE_EQ(section->MaxHO, 2040 + 15);
  // This is the objects' own width of 100, neither the 150 that includes the nodes nor the 180
  // that includes the margins.
  EXPECT_DOUBLE_EQ(section->FMaxExtend, 100);
  // The extent is 180 by 80, so the width fills its space exactly and sets the scale to 1. Pixel
  // positions below are therefore plain distances in the plan.
  section->CalcMapScreenScale(220, 140);  // 180 wide, 100 high inside the border
  EXPECT_DOUBLE_EQ(section->MapScreenScale, 1);
  section->CalcBrgKoord();
  const TSClass_SectionObject* o = section->SectionObjects()->Object(0);
  EXPECT_EQ(o->MapPapX, 15);
  EXPECT_EQ(o->MapPapY, 2055 - 2000);  // north up
  // The flag turns the vertical axis round: the pixel is counted up from MinHO 1975 instead of
  // down from MaxHO 2055, so the same object goes from 55 to 25. CalcBrgKoord stores the positions
  // and has to run again after the change.
  section->SectionParams()->SetSouthernHemisphere(true);
  section->CalcBrgKoord();
  EXPECT_EQ(o->MapPapY, 2000 - 1975);
  EXPECT_EQ(section->SectionPoints()->Point(2)->PapX, 165);
}

// ----------------------------------------------------------------------------- finishing

TEST(SectionWorkMode, WhenTheFinishDialogIsNeeded) {
  // Each row after the first changes one condition of the first row, so a condition that is no
  // longer tested shows up under its own name.
  struct Case {
    const char* name;
    bool work, positioned, linked, sceneNeedsLink;
    bool expected;
  } const cases[] = {
      {"all conditions", true, true, false, true, true},
      {"outside work mode", false, true, false, true, false},
      {"no positioned object", true, false, false, true, false},
      {"linked already", true, true, true, true, false},
      {"no scene needs a link", true, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto section = sectiontest::NewSection();
    TSClass_SectionObject* o = sectiontest::AddObjectAt(*section, 1, 0, 0);
    if (c.positioned) o->SetPositionType(spt_direct);
    // The default scenes of a new section do not need the link, which is why the last row can
    // leave this out and expect false.
    if (c.sceneNeedsLink) section->SectionScenes()->AddScene(u"Report", SLOT_ELTable);
    section->SectionParams()->SetLinkToObjects(c.linked);
    section->WorkStarted = c.work;
    EXPECT_EQ(section->MustShowFinishSectionDialog(), c.expected);
  }
}

TEST(SectionWorkMode, FinishingLinksTheObjectsWhenASceneNeedsIt) {
  auto section = sectiontest::NewSection();
  sectiontest::AddObjectAt(*section, 1, 0, 0)->SetPositionType(spt_direct);
  // This object gets no position type, so the used count below is 1 and not 2.
  sectiontest::AddObjectAt(*section, 2, 50, 0);
  EXPECT_TRUE(section->FinishSection(false));
  EXPECT_FALSE(section->SectionParams()->LinkToObjects());  // no scene needs it
  EXPECT_EQ(section->SectionObjects()->LoadedUsedObjectCount, 1);
  section->SectionScenes()->AddScene(u"Report", SLOT_ELTable);
  // The dialog is due only in work mode, so the mode is set by hand. FinishSection leaves it on,
  // which is why the later SectionStartStop switches it off and not on.
  section->WorkStarted = true;
  EXPECT_TRUE(section->FinishSection(true));
  EXPECT_TRUE(section->SectionParams()->LinkToObjects());
  EXPECT_FALSE(section->MustShowFinishSectionDialog());
  // switching work mode off finishes first; switching on keeps it
  section->SectionParams()->SetLinkToObjects(false);
  section->SectionStartStop();
  EXPECT_FALSE(section->WorkStarted);
  EXPECT_TRUE(section->SectionParams()->LinkToObjects());
}

TEST(SectionWorkMode, SceneIds) {
  auto section = sectiontest::NewSection();  // four default scenes 1..4
  TSClass_SectionObject* o = sectiontest::AddObjectAt(*section, 1, 0, 0);
  // No scene has the id 9, while 2 is one of the defaults, so the clean-up has one stale entry to
  // drop and one valid position to keep.
  o->SceneIDs()->AddID(9);
  o->ScenePositions()->PositionNeed(9);
  o->ScenePositions()->PositionNeed(2);
  section->RemoveUselessSceneIDs();
  EXPECT_FALSE(o->SceneIDs()->HasID(9));
  EXPECT_EQ(o->ScenePositions()->FindPosition(9), nullptr);
  EXPECT_NE(o->ScenePositions()->FindPosition(2), nullptr);
  // Every object gets the ids of all four scenes, and its own scene positions are discarded, even
  // the valid one for scene 2.
  section->SetFullSceneUsing();
  EXPECT_EQ(o->SceneIDs()->Count(), 4);
  EXPECT_EQ(o->ScenePositions()->Count(), 0);
  // The scene itself still exists here; this step only takes its id out of the objects, so it
  // belongs before the deletion.
  section->BeforeDeleteScene(*section->SectionScenes()->FindSceneByID(3));
  EXPECT_FALSE(o->SceneIDs()->HasID(3));
}

TEST(SectionWorkMode, SwitchingWorkModeOnDropsStaleSceneIds) {
  auto section = sectiontest::NewSection();
  TSClass_SectionObject* o = sectiontest::AddObjectAt(*section, 1, 0, 0);
  o->SceneIDs()->AddID(33);
  // The call toggles the mode. On the way in it removes ids that match no scene, such as 33.
  section->SectionStartStop();
  EXPECT_TRUE(section->WorkStarted);
  EXPECT_FALSE(o->SceneIDs()->HasID(33));
  o->SceneIDs()->AddID(33);
  section->SectionStartStop();  // switching off changes nothing else
  EXPECT_FALSE(section->WorkStarted);
  EXPECT_TRUE(o->SceneIDs()->HasID(33));
}

TEST(SectionWorkMode, ARefreshEndsAtAnObjectWithoutItsProject) {
  auto section = sectiontest::NewSection();
  sectiontest::AddObjectAt(*section, 1, 0, 0);  // DEMO01 is not in the project list
  // The flag serves as a probe: the recalculation would clear it, so finding it still set shows
  // that the refresh stopped early.
  section->CoordinatesChanged = true;
  section->RefreshSectionObjects();
  EXPECT_TRUE(section->CoordinatesChanged);  // ended before the recalculation
  EXPECT_DOUBLE_EQ(section->SectionObjects()->Object(0)->XCoord(), 0);
}

// ----------------------------------------------------------------------------- on a graphic

class SectionOnGraphic : public ::testing::Test {
 protected:
  // The order matters: objects first, then the line they are projected on, then the recalculation
  // that creates their frames and layers. A failed assertion here keeps the test body from running
  // on a null section.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    graphic_ = sectiontest::NewGraphicWithSection();
    section_ = sectiontest::MasterSection(*graphic_);
    ASSERT_NE(section_, nullptr);
    sectiontest::AddObjectAt(*section_, 1, 0, 0);
    sectiontest::AddObjectAt(*section_, 2, 100, 0);
    section_->LoadSLine({{{0, 0}, {100, 0}}});
    section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  }
  // A database object in every frame, as a bound layout has them.
  void BindFrames() {
    for (int i = 0; i < section_->SectionObjects()->Count(); ++i)
      if (TSClass_SObjectFrame* frame = section_->SectionObjects()->Object(i)->ObjectFrame)
        frame->LoadedSVs()->AddLoadedStavixObject(TS_Stavix::CreateRoot<TSClass_StavixObject>(), false);
  }
  // Counts by type in the graphic's own element list and not through the section's objects, so it
  // still works after a break-off has emptied the section.
  int CountFrames() const {
    int n = 0;
    const TSClass_GraphicObjects* elements = graphic_->GraphicObjects();
    for (int i = 0; i < elements->Count(); ++i) n += elements->Element(i)->Is<TSClass_SObjectFrame>() ? 1 : 0;
    return n;
  }
  TSClass_Layers* Layers() const { return graphic_->GraphicLayers()->Layers(); }

  StavixPtr<TSClass_Graphic> graphic_;
  // Borrowed from graphic_, which holds the master section as a child, so it must not be used
  // after graphic_ is released.
  TSClass_Section* section_ = nullptr;
};

// The check returns a code: 1 when there is no graphic or there are no frames to look at, 2 when
// frames exist but yield no elevation.
TEST_F(SectionOnGraphic, ProjectionCheckWithoutFramesIsOne) {
  EXPECT_EQ(sectiontest::NewSection()->SectionProjectionOK(), 1);  // no graphic
  auto empty = sectiontest::NewGraphicWithSection();
  EXPECT_EQ(sectiontest::MasterSection(*empty)->SectionProjectionOK(), 1);
  // frames without a database object give no elevation
  ASSERT_EQ(CountFrames(), 2);
  EXPECT_EQ(section_->SectionProjectionOK(), 2);
}

TEST_F(SectionOnGraphic, BreakOffLeavesPlainElementsAndASectionWithoutObjects) {
  ASSERT_EQ(CountFrames(), 2);
  // The layer number is read now because after the break-off the section has no object left to
  // ask.
  const int16_t layer = section_->SectionObjects()->Object(0)->GraphicLayerID();
  ASSERT_NE(layer, 0);
  ASSERT_TRUE(Layers()->ByNumber(layer)->SectionObjectLayer());
  // An open work mode blocks the break-off although everything else is ready for it.
  section_->WorkStarted = true;
  EXPECT_FALSE(section_->CanBreakoff());
  section_->WorkStarted = false;
  ASSERT_TRUE(section_->CanBreakoff());
  section_->ExecuteBreakOff();
  EXPECT_EQ(section_->SectionObjects()->Count(), 0);
  EXPECT_EQ(section_->SectionPoints()->Count(), 0);
  EXPECT_FALSE(section_->WorkStarted);
  EXPECT_EQ(CountFrames(), 2);  // the elements stay as plain elements
  ASSERT_NE(Layers()->ByNumber(layer), nullptr);
  // The layer survives under the same number and loses just the mark that tied it to the section.
  EXPECT_FALSE(Layers()->ByNumber(layer)->SectionObjectLayer());
  EXPECT_FALSE(section_->CanBreakoff());
}

TEST_F(SectionOnGraphic, DeletingASectionAsksOnlyWhenItHasPositionedObjects) {
  // The hooks are shared by the whole program, so the answers set here would also reach later
  // tests if they were left in place.
  auto& hooks = MessageDialogHooks();
  int asked = 0;
  int answer = mrNo;
  hooks.Answer = [&](const TStavixMessageDialog& d) {
    ++asked;
    EXPECT_EQ(d.Caption, u"Confirmation");
    return answer;
  };
  hooks.Log = [](const TStavixMessageDialog&, int) {};
  auto* subs = graphic_->GetChild<TSClass_Sections>(13);
  ASSERT_NE(subs, nullptr);
  auto* loose = static_cast<TSClass_Section*>(subs->AddClassToCollection(TSClass_Section::StaticClassInfo()));
  // Without a line or a recalculation this object has no position, so the deletion goes through
  // with no question.
  sectiontest::AddObjectAt(*loose, 5, 0, 0);  // not on a line
  EXPECT_TRUE(subs->BeforeUserDeleteCollectionItem(loose));
  EXPECT_EQ(asked, 0);

  auto* placed = static_cast<TSClass_Section*>(subs->AddClassToCollection(TSClass_Section::StaticClassInfo()));
  sectiontest::AddObjectAt(*placed, 6, 0, 0);
  sectiontest::AddObjectAt(*placed, 7, 100, 0);
  placed->LoadSLine({{{0, 0}, {100, 0}}});
  placed->SectionObjectsChanged(socfl_RecalcAllObjects);
  const int16_t layer = placed->SectionObjects()->Object(0)->GraphicLayerID();
  ASSERT_NE(Layers()->ByNumber(layer), nullptr);
  EXPECT_FALSE(subs->BeforeUserDeleteCollectionItem(placed));  // the user said no
  EXPECT_EQ(asked, 1);
  EXPECT_NE(Layers()->ByNumber(layer), nullptr);
  // The hook holds answer by reference, so changing the variable is enough to change the next
  // reply.
  answer = mrYes;
  EXPECT_TRUE(subs->BeforeUserDeleteCollectionItem(placed));
  EXPECT_EQ(Layers()->ByNumber(layer), nullptr);  // its layers and elements went
  EXPECT_EQ(placed->SectionObjects()->SchnittBrgC(), 0);
  // The hook refers to asked and answer, which end with this test, so it has to be taken out
  // before they do.
  hooks.Answer = nullptr;
  hooks.Log = nullptr;
}

namespace {
using treetest::NodeObjects;
}  // namespace

TEST_F(SectionOnGraphic, TheTreeShowsTheSectionsPartsOnlyInWorkMode) {
  for (bool working : {false, true}) {
    SCOPED_TRACE(working);
    section_->WorkStarted = working;
    TSE_MemoryTreeViewHandler view;
    section_->TreeViewUI_AddRootClassTree(&view);
    // The section's own node appears in both modes; just the parts below it depend on work mode.
    ASSERT_EQ(view.Root.Children.size(), 1u);
    const std::vector<TS_Stavix*> expected =
        working ? std::vector<TS_Stavix*>{section_->SectionObjects(), section_->SectionPoints(),
                                          section_->SectionParams(), section_->SectionScenes()}
                : std::vector<TS_Stavix*>{};
    EXPECT_EQ(NodeObjects(view.Root.FirstChild()), expected);
    // The view is destroyed at the end of each pass, so the section's connection to it is cut
    // first.
    section_->TreeViewUI_ClearConnection();
  }
  section_->WorkStarted = false;
}

TEST_F(SectionOnGraphic, TheSectionListShowsTheMasterSectionFirst) {
  auto* subs = graphic_->GetChild<TSClass_Sections>(13);
  ASSERT_NE(subs, nullptr);
  auto* first = static_cast<TSClass_Section*>(subs->AddClassToCollection(TSClass_Section::StaticClassInfo()));
  auto* second = static_cast<TSClass_Section*>(subs->AddClassToCollection(TSClass_Section::StaticClassInfo()));
  const std::vector<TS_Stavix*> expected{section_, first, second};

  std::vector<TS_Object*> listed;
  subs->ListViewUI_AddClasses(listed);
  std::vector<TS_Stavix*> listedObjects;
  for (TS_Object* o : listed) listedObjects.push_back(static_cast<TS_Stavix*>(o));
  EXPECT_EQ(listedObjects, expected);
  // Listing also numbers the sections from 1 in the order shown, with the master section counted
  // although it is not part of the collection.
  EXPECT_EQ(section_->SortID, 1);
  EXPECT_EQ(first->SortID, 2);
  EXPECT_EQ(second->SortID, 3);

  TSE_MemoryTreeViewHandler view;
  subs->TreeViewUI_AddRootClassTree(&view);
  ASSERT_EQ(view.Root.Children.size(), 1u);
  EXPECT_EQ(NodeObjects(view.Root.FirstChild()), expected);
  subs->TreeViewUI_ClearConnection();

  // a collection outside a graphic has no master section to show
  auto loose = TS_Stavix::CreateRoot<TSClass_Sections>();
  loose->AddClassToCollection(TSClass_Section::StaticClassInfo());
  listed.clear();
  loose->ListViewUI_AddClasses(listed);
  // The collection does hold one section, yet with no master section not even that one is listed.
  EXPECT_TRUE(listed.empty());
}

// A legend element as the legend scene draws it: broken off into one rectangle.
class TestLegend : public TSClass_GraphicElementar {
  STAVIX_CLASS(TestLegend, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  // Marks the element as a legend through its basic object, which InitProperties must have set up
  // by then.
  void SetDefaults() override {
    inherited::SetDefaults();
    Basic()->SetIdent(SLOT_Legend);
  }
  // Adds its rectangle only if the destination is a list of graphic objects. For null or another
  // type it returns false and leaves the destination untouched.
  bool BreakOff(TS_Stavix* Destination, uint8_t DestinationLayer) override {
    auto* list = Destination ? Destination->As<TSClass_GraphicObjects>() : nullptr;
    if (!list) return false;
    auto outline = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
    list->AddRect(1, 2, 3, 4, DestinationLayer, *outline)->Basic()->SetElementName(u"legend piece");
    return true;
  }
};
STAVIX_IMPLEMENT_CLASS(TestLegend, TSClass_GraphicElementar)

TEST_F(SectionOnGraphic, ALegendOfALegendSceneIsBrokenOffByItsSection) {
  // A static initialiser runs once per process, so the class is not registered again when the test
  // is repeated.
  static const bool registered = [] {
    RegisterStavixClass(TestLegend::StaticClassInfo(), 62801);
    return true;
  }();
  (void)registered;
  BindFrames();
  TSClass_SectionScene* scene = section_->SectionScenes()->AddScene(u"Legend", SLOT_Legend);
  // The id is copied because the break-off deletes the scene, and the pointer must not be read
  // after that.
  const uint8_t id = scene->ID();
  // the legend in the right-most object's frame, named by the scene id
  TSClass_SObjectFrame* frame = section_->SectionObjects()->Object(1)->ObjectFrame;
  ASSERT_NE(frame, nullptr);
  // The legend goes into the group of the frame and not into the graphic's own list, so a piece
  // found in that list later must come from the break-off.
  auto* legend = static_cast<TestLegend*>(TSClass_GraphicObjects::GroupMembers(frame)->AddClassToCollection(
      TestLegend::StaticClassInfo()));
  legend->Basic()->SetElementName(scene->SceneElementNameIdent());
  legend->Basic()->SetLayer(uint8_t(section_->SectionObjects()->Object(1)->GraphicLayerID()));

  // another scene is no legend scene: nothing happens
  section_->BreakOffLegendScene(*section_->SectionScenes()->FindSceneByID(1));
  EXPECT_NE(section_->SectionScenes()->FindSceneByID(1), nullptr);

  // The result is false although the break-off takes place, so success has to be read from the
  // missing scene and the new piece.
  EXPECT_FALSE(graphic_->LEGEND_BreakOff(legend));
  EXPECT_EQ(section_->SectionScenes()->FindSceneByID(id), nullptr);  // the scene is deleted
  const TSClass_GraphicObjects* elements = graphic_->GraphicObjects();
  bool piece = false;
  for (int i = 0; i < elements->Count(); ++i)
    piece = piece || elements->Element(i)->Basic()->ElementName() == u"legend piece";
  EXPECT_TRUE(piece);  // a plain element of the graphic
  for (int i = 0; i < section_->SectionObjects()->Count(); ++i)
    EXPECT_FALSE(section_->SectionObjects()->Object(i)->SceneIDs()->HasID(id));

  // a legend that belongs to no section goes the document's own way
  auto plain = TS_Stavix::CreateRoot<TestLegend>();
  EXPECT_FALSE(graphic_->LEGEND_BreakOff(plain.get()));  // not in a collection
}

TEST_F(SectionOnGraphic, SceneNameOfAnElement) {
  const int16_t layer = section_->SectionObjects()->Object(0)->GraphicLayerID();
  // Starts with some text so that the checks notice a lookup that leaves the output alone. A
  // failed lookup empties it and does not keep the previous name.
  String name = u"x";
  EXPECT_TRUE(section_->FindSectionSceneName(layer, 2, name));
  EXPECT_EQ(name, u"Borehole name");
  EXPECT_FALSE(section_->FindSectionSceneName(layer, 42, name));
  EXPECT_TRUE(name.empty());
  EXPECT_FALSE(section_->FindSectionSceneName(layer + 100, 2, name));
}

}  // namespace
}  // namespace stavix
