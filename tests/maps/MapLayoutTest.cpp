// The map layout: which extent a map shows, the centre extent moved, scaled
// and fitted to its element, the portal links it asks for, and its stored form.
#include <gtest/gtest.h>

#include <vector>

#include "TreeViewTestSupport.h"
#include "MapsTestSupport.h"
#include "core/StavixMessages.h"
#include "maps/TS_EGISMapFurniture.h"
#include "graphics/TS_SitePlanFrame.h"
#include "maps/TS_EGISMapLayout.h"
#include "core/TSE_ViewHandlers.h"
#include "maps/TS_Picture.h"
#include "maps/TS_PictureDrawOptions.h"
#include "maps/TS_PictureDataSource.h"
#include "graphics/TS_Line.h"

namespace stavix {
namespace {

using mapstest::EnsureMapClasses;

// Appends a new item of the class to the collection.
template <class T>
T* AddItem(TS_Stavix& collection) {
  // release() ends the smart pointer's ownership, so Insert must follow at once: from then on the
  // collection holds the item and the returned pointer is only for use.
  T* item = static_cast<T*>(TS_Stavix::CreateWithParent(T::StaticClassInfo(), &collection).release());
  collection.Insert(item);
  return item;
}

// A layout element with a map information of fixed values.
class FakeHost : public IEGISMapLayoutHost, public IEGISMapInfo {
 public:
  // The middle of this extent is (80, 20). The tests of the centre compute their shifts from it,
  // so changing these numbers changes their expected values.
  TEGISExtent Shown{60, 100, 0, 40};
  // Width and Height are the size of the drawn map, XWide and YWide the size of the element around
  // it. The scale tests use the first pair, the aspect tests the second.
  int32_t Width = 1000, Height = 500;
  int32_t XWide = 200, YWide = 100;
  bool HasInfo = true, Portal = true;

  // One object plays both the element and its map information. With HasInfo off the element is
  // still there but has no map to ask.
  IEGISMapInfo* EGIS_GetMapInfo() override { return HasInfo ? this : nullptr; }
  int32_t EGIS_HostXWide() const override { return XWide; }
  int32_t EGIS_HostYWide() const override { return YWide; }
  bool EGIS_HostPortalEnabled() const override { return Portal; }
  TEGISExtent ShownExtent() const override { return Shown; }
  int32_t MapWidth() const override { return Width; }
  int32_t MapHeight() const override { return Height; }
};

// host_ is declared before layout_ and so is destroyed after it: the layout is given only a plain
// pointer to the host.
class MapLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMapClasses();
    layout_ = TS_Stavix::CreateRoot<TSClass_EGIS_MapLayout>();
    layout_->SetHost(&host_);
    extent_ = layout_->Extent();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use extent_
    // without checking it.
    ASSERT_NE(extent_, nullptr);
  }
  FakeHost host_;
  StavixPtr<TSClass_EGIS_MapLayout> layout_;
  TSClass_EGIS_MapLayoutExtent* extent_ = nullptr;
};

TEST_F(MapLayoutTest, ANewLayoutHasItsChildrenAndDefaults) {
  EXPECT_NE(layout_->Frames(), nullptr);
  EXPECT_NE(layout_->Legend(), nullptr);
  EXPECT_NE(layout_->ScaleBar(), nullptr);
  EXPECT_NE(layout_->MapObjectLinks(), nullptr);
  EXPECT_NE(layout_->NorthArrow(), nullptr);
  EXPECT_NE(layout_->MapRuntimeInformation(), nullptr);
  EXPECT_FALSE(extent_->UserExtent());
  EXPECT_FALSE(extent_->UserCenter());
  EXPECT_TRUE(extent_->RoundMapLimits());
  EXPECT_EQ(extent_->RoundStep(), 1000);
  // A new layout shows the full map extent rounded outward to 1000 (a
  // negative minimum downward, so that nothing of the map is cut off).
  EXPECT_EQ(extent_->ShownExtent({1234, 5678, -10, 999}), (TEGISExtent{1000, 6000, -1000, 1000}));
  EXPECT_EQ(layout_->GetUserClassName(), GetMessage(4958));
  // The class ids of the stored form create the built classes.
  struct Id {
    uint16_t id;
    const TS_ClassInfo& cls;
  };
  // InheritsFrom is asked instead of equality, so an id that creates a class derived from the
  // listed one passes too.
  for (const Id& c : {Id{884, TSClass_EGIS_MapLayout::StaticClassInfo()},
                      Id{782, TSClass_EGIS_MapLayoutExtent::StaticClassInfo()},
                      Id{781, TSClass_SitePlanFrames::StaticClassInfo()},
                      Id{1239, TSClass_EGIS_MapObjectLink::StaticClassInfo()},
                      Id{1242, TSClass_EGIS_MapObjectLinks::StaticClassInfo()},
                      Id{1247, TSClass_EGIS_MapNorthArrow::StaticClassInfo()},
                      Id{783, TSClass_EGIS_MapLegend::StaticClassInfo()},
                      Id{957, TSClass_EGIS_MapScaleBar::StaticClassInfo()},
                      Id{963, TSClass_ScaleBarParams::StaticClassInfo()},
                      Id{965, TSClass_ScaleBar::StaticClassInfo()},
                      Id{966, TSClass_ScaleBarText::StaticClassInfo()}})
    EXPECT_TRUE(TS_Stavix::CreateStavixClassByID(c.id)->InheritsFrom(c.cls)) << c.id;
  EXPECT_EQ(extent_->GetUserClassName(), GetMessage(1120) + u"/" + GetMessage(1450));
}

TEST_F(MapLayoutTest, ShownExtentPrefersAProperUserExtentThenTheCentre) {
  struct Case {
    const char* name;
    bool user, center, round;
    double step;
    TEGISExtent userExtent, centerExtent, expected;
  };
  // With a step of 1000 this full extent becomes 0 to 3000 and 0 to 2000, so a case that falls
  // back to it can be told from one that uses its own numbers.
  const TEGISExtent full{10, 2500, 20, 1500};
  // The user extent wins if it is switched on and has a width, then the centre extent under the
  // same two conditions, then the full extent. The user and the full extent are rounded outward,
  // minimum down and maximum up, if rounding is on and the step is above 0. With a step of 100,
  // 1234 to 5678 becomes 1200 to 5700; with 0.5, -1.3 to 0.7 becomes -1.5 to 1.
  const Case cases[] = {
      {"user extent rounded", true, false, true, 1000, {1234, 5678, 2234, 3456}, {}, {1000, 6000, 2000, 4000}},
      {"multiples stay", true, false, true, 1000, {1000, 6000, 2000, 4000}, {}, {1000, 6000, 2000, 4000}},
      {"negative user extent rounded outward", true, false, true, 1000, {-5678, -1234, -3456, -2234}, {},
       {-6000, -1000, -4000, -2000}},
      // A maximum just above a multiple, or a step below one map unit, still
      // ends at the next multiple (degrees of a geographic map).
      {"fractional limits rounded outward", true, false, true, 0.5, {0.2, 3.2, -1.3, 0.7}, {}, {0, 3.5, -1.5, 1}},
      {"maximum just above a multiple", true, false, true, 1000, {0, 5000.5, 0, 999.5}, {}, {0, 6000, 0, 1000}},
      {"user extent as given", true, false, false, 1000, {1234, 5678, 2234, 3456}, {}, {1234, 5678, 2234, 3456}},
      {"step 0 rounds nothing", true, false, true, 0, {1234, 5678, 2234, 3456}, {}, {1234, 5678, 2234, 3456}},
      {"negative step rounds nothing", true, false, true, -5, {1234, 5678, 2234, 3456}, {}, {1234, 5678, 2234, 3456}},
      {"flat user extent: centre", true, true, true, 1000, {1234, 1234, 0, 10}, {1.5, 2.5, 3.5, 4.5},
       {1.5, 2.5, 3.5, 4.5}},
      {"centre never rounded", false, true, true, 1000, {1234, 5678, 2234, 3456}, {1.5, 2.5, 3.5, 4.5},
       {1.5, 2.5, 3.5, 4.5}},
      {"user extent first", true, true, true, 100, {1234, 5678, 2234, 3456}, {1.5, 2.5, 3.5, 4.5},
       {1200, 5700, 2200, 3500}},
      {"flat centre: full", false, true, true, 1000, {}, {5, 5, 0, 10}, {0, 3000, 0, 2000}},
      {"nothing set: full", false, false, true, 1000, {1234, 5678, 2234, 3456}, {1.5, 2.5, 3.5, 4.5},
       {0, 3000, 0, 2000}},
      {"full unrounded", false, false, false, 1000, {}, {}, full},
  };
  for (const Case& c : cases) {
    // All cases share one extent object, so every setting is written anew; otherwise a switch left
    // on by one case would decide the next.
    extent_->SetUserExtent(c.user);
    extent_->SetUserCenter(c.center);
    extent_->SetRoundMapLimits(c.round);
    extent_->SetRoundStep(c.step);
    extent_->SetExtentXMin(c.userExtent.XMin);
    extent_->SetExtentXMax(c.userExtent.XMax);
    extent_->SetExtentYMin(c.userExtent.YMin);
    extent_->SetExtentYMax(c.userExtent.YMax);
    extent_->SetCenterExtent(c.centerExtent);
    const TEGISExtent e = extent_->ShownExtent(full);
    EXPECT_EQ(e, c.expected) << c.name << ": " << e.XMin << ".." << e.XMax << " / " << e.YMin << ".." << e.YMax;
  }
}

TEST_F(MapLayoutTest, WritingTheCentreShiftsTheCentreExtent) {
  struct Case {
    const char* name;
    bool info;
    double x, y;
    TEGISExtent expected;
  };
  // The shown extent 60..100 / 0..40 has its centre at (80, 20).
  const Case cases[] = {
      {"100 over 80", true, 100, 20, {20, 70, 10, 30}},
      {"back by 30", true, 50, -10, {-30, 20, -20, 0}},
      {"no map information: moved by x", false, 100, 20, {100, 150, 30, 50}},
  };
  for (const Case& c : cases) {
    host_.HasInfo = c.info;
    // The setters below move the extent by a difference, so each case has to start from the same
    // values.
    extent_->SetCenterExtent({0, 50, 10, 30});
    // The centre that is read is the middle of the shown extent, 80, and not the middle of the
    // centre extent, which is 25 here. Without map information it reads as 0.
    EXPECT_EQ(extent_->CenterX(), c.info ? 80 : 0) << c.name;
    EXPECT_EQ(extent_->CenterY(), c.info ? 20 : 0) << c.name;
    // The extent moves by the written value less the centre read before. Writing 100 over 80
    // shifts 0 to 50 by 20, to 20 to 70. Without map information the centre counts as 0, so the
    // shift is the full 100.
    extent_->SetCenterX(c.x);
    extent_->SetCenterY(c.y);
    EXPECT_EQ(extent_->CenterExtent(), c.expected) << c.name;
  }
}

TEST_F(MapLayoutTest, CentreAtAScale) {
  struct Case {
    const char* name;
    bool info;
    int32_t width, height;
    double scale;
    TEGISExtent expected;
  };
  const TEGISExtent before{1, 2, 3, 4};
  // The size of the map times the scale, divided by 10000 page units per metre, gives the new
  // width and height around the shown centre. At 1:1000 a map of 2000 by 1000 covers 200 by 100
  // around (80, 20). Without a map width the extent shrinks to that point, while scale 0 or
  // missing map information leaves it as it was.
  const Case cases[] = {
      // 25000 × 1000 / 10000 = 2500 map units wide, 1250 high, around (80, 20).
      {"1:25000", true, 1000, 500, 25000, {-1170, 1330, -605, 645}},
      {"1:1000", true, 2000, 1000, 1000, {-20, 180, -30, 70}},
      {"scale 0", true, 1000, 500, 0, before},
      {"no map information", false, 1000, 500, 25000, before},
      {"no map width", true, 0, 0, 25000, {80, 80, 20, 20}},
  };
  for (const Case& c : cases) {
    host_.HasInfo = c.info;
    host_.Width = c.width;
    host_.Height = c.height;
    // The start extent of 1, 2, 3, 4 equals no computed result, so a case that must change nothing
    // can be recognised.
    extent_->SetCenterExtent(before);
    extent_->SetCenterScale(c.scale);
    EXPECT_EQ(extent_->CenterExtent(), c.expected) << c.name;
  }
  host_.HasInfo = true;
  // The last case left the width at 0, so it is set again. The height stays 0, which is why only
  // the x range is checked: 25000 × 1000 / 10000 = 2500.
  host_.Width = 1000;
  extent_->SetCenterScale(25000);
  EXPECT_EQ(extent_->CenterExtentXMax() - extent_->CenterExtentXMin(), 2500);
}

TEST_F(MapLayoutTest, UserCentreTakesTheElementsAspect) {
  struct Case {
    const char* name;
    int32_t xWide, yWide;
    TEGISExtent view, expected;
  };
  const TEGISExtent before{1, 2, 3, 4};
  // The view grows in one direction about its middle until it has the element's aspect, and
  // nothing of it is cut off. An element of 200 by 100 needs a width of 200 for a height of 100,
  // so 0 to 100 becomes -50 to 150. A view or an element without width leaves the centre extent
  // alone.
  const Case cases[] = {
      {"wider element", 200, 100, {0, 100, 0, 100}, {-50, 150, 0, 100}},
      {"taller element", 100, 200, {0, 100, 0, 100}, {0, 100, -50, 150}},
      {"same aspect", 100, 100, {0, 100, 10, 110}, {0, 100, 10, 110}},
      {"view without width", 200, 100, {5, 5, 0, 100}, before},
      {"element without size", 0, 100, {0, 100, 0, 100}, before},
  };
  for (const Case& c : cases) {
    host_.XWide = c.xWide;
    host_.YWide = c.yWide;
    extent_->SetCenterExtent(before);
    extent_->AdjustUserCenter(c.view.XMin, c.view.XMax, c.view.YMin, c.view.YMax);
    EXPECT_EQ(extent_->CenterExtent(), c.expected) << c.name;
  }
  // Without arguments: the shown extent of the map information.
  host_.XWide = 100;
  host_.YWide = 100;
  // The shown extent is 40 by 40 and the element is square, so the extent is taken over without
  // growing.
  extent_->AdjustUserCenter();
  EXPECT_EQ(extent_->CenterExtent(), (TEGISExtent{60, 100, 0, 40}));
  host_.HasInfo = false;
  extent_->SetCenterExtent(before);
  extent_->AdjustUserCenter();
  EXPECT_EQ(extent_->CenterExtent(), before);
  // Outside a layout element nothing changes.
  auto loose = TS_Stavix::CreateRoot<TSClass_EGIS_MapLayoutExtent>();
  // This extent was created on its own, so it finds neither an element nor a map. The call must do
  // nothing, and both lookups must answer null.
  loose->SetCenterExtent(before);
  loose->AdjustUserCenter(0, 100, 0, 100);
  EXPECT_EQ(loose->CenterExtent(), before);
  EXPECT_EQ(loose->GetEGISMapInfo(), nullptr);
  EXPECT_EQ(loose->GetFrameInfoHandler(), nullptr);
}

TEST_F(MapLayoutTest, PortalInformationNeedsLinksAndPortalOutput) {
  struct Case {
    const char* name;
    bool link, host, portal, expected;
  };
  const Case cases[] = {
      {"no links", false, true, true, false},
      {"links, portal output", true, true, true, true},
      {"links, no portal output", true, true, false, false},
      {"links, no element", true, false, false, true},
  };
  for (const Case& c : cases) {
    // A fresh layout for each case starts without links and without a host, so nothing carries
    // over from the case before.
    auto layout = TS_Stavix::CreateRoot<TSClass_EGIS_MapLayout>();
    if (c.host) layout->SetHost(&host_);
    host_.Portal = c.portal;
    if (c.link) AddItem<TSClass_EGIS_MapObjectLink>(*layout->MapObjectLinks());
    // A layout without a host counts as one with portal output here, so its links alone decide the
    // answer.
    EXPECT_EQ(layout->NeedBuildPortalInformation(), c.expected) << c.name;
    const std::vector<TS_Stavix*> nodes = layout->TreeViewChildNodes();
    // The tree judges a missing host the other way: the sixth node needs a host with portal
    // output, and whether there are links plays no part.
    EXPECT_EQ(nodes.size(), c.host && c.portal ? 6u : 5u) << c.name;
  }
}

TEST_F(MapLayoutTest, ObjectLinksOfferTheMapsQueryLayers) {
  auto* link = AddItem<TSClass_EGIS_MapObjectLink>(*layout_->MapObjectLinks());
  ASSERT_NE(link, nullptr);
  EXPECT_NE(link->SLConditionLinks(), nullptr);
  // The link keeps no layer names of its own. It finds this list in the layout above it, so it
  // must lie in the layout's collection.
  layout_->MapRuntimeInformation()->FPossiblePortalLinkLayers = {u"Boreholes", u"Wells"};
  // The old entry shows that the list is replaced and not added to.
  std::vector<String> names{u"old"};
  link->GetMapLayerNames(names);
  EXPECT_EQ(names, (std::vector<String>{u"Boreholes", u"Wells"}));
  auto loose = TS_Stavix::CreateRoot<TSClass_EGIS_MapObjectLink>();
  // The vector still holds two names from the call above, so a link without a layout must clear it
  // and not just return.
  loose->GetMapLayerNames(names);
  EXPECT_TRUE(names.empty());
}

TEST_F(MapLayoutTest, SettingsSurviveTheStoredForm) {
  // The values differ from those of a new layout, such as 250 for the step of 1000 or 12 for the
  // legend offset of -500, so a setting lost on the way would show up.
  extent_->SetUserExtent(true);
  extent_->SetRoundMapLimits(false);
  extent_->SetRoundStep(250);
  extent_->SetExtentXMin(1.25);
  extent_->SetExtentYMax(-7.5);
  extent_->SetCenterExtent({10, 20, 30, 40});
  extent_->SetXCoordMacro(u"%XCOORD");
  extent_->SetKeepScale(true);
  AddItem<TSClass_SitePlanFrame>(*layout_->Frames());
  layout_->Legend()->SetXOffset(12);
  layout_->NorthArrow()->SetAngle(-45);
  layout_->NorthArrow()->SetRotationType(TRotationPointType::rpt_UserPoint);
  layout_->ScaleBar()->ScaleBarParams()->ScaleBar()->SetDividers(7);
  AddItem<TSClass_EGIS_MapObjectLink>(*layout_->MapObjectLinks())->SetConnectionLayer(u"L");
  // This list is filled while the program runs. It is set here only to show at the end that it
  // does not enter the stored form.
  layout_->MapRuntimeInformation()->FPossiblePortalLinkLayers = {u"run-time only"};

  auto loaded = TS_Stavix::CreateRoot<TSClass_EGIS_MapLayout>();
  loaded->LoadFromClassXMLString(layout_->SaveToClassXMLString());
  const TSClass_EGIS_MapLayoutExtent* e = loaded->Extent();
  EXPECT_TRUE(e->UserExtent());
  EXPECT_FALSE(e->RoundMapLimits());
  EXPECT_EQ(e->RoundStep(), 250);
  EXPECT_EQ(e->ExtentXMin(), 1.25);
  EXPECT_EQ(e->ExtentYMax(), -7.5);
  EXPECT_EQ(e->CenterExtent(), (TEGISExtent{10, 20, 30, 40}));
  EXPECT_EQ(e->XCoordMacro(), u"%XCOORD");
  EXPECT_TRUE(e->KeepScale());
  EXPECT_EQ(loaded->Frames()->Count(), 1);
  EXPECT_NE(loaded->Frames()->Frame(0), nullptr);
  EXPECT_EQ(loaded->Legend()->XOffset(), 12);
  EXPECT_EQ(loaded->NorthArrow()->Angle(), -45);
  EXPECT_EQ(loaded->NorthArrow()->RotationType(), TRotationPointType::rpt_UserPoint);
  EXPECT_EQ(loaded->ScaleBar()->ScaleBarParams()->ScaleBar()->Dividers(), 7);
  ASSERT_EQ(loaded->MapObjectLinks()->Count(), 1);
  EXPECT_EQ(loaded->MapObjectLinks()->Link(0)->ConnectionLayer(), u"L");
  EXPECT_TRUE(loaded->MapRuntimeInformation()->FPossiblePortalLinkLayers.empty());
}

using treetest::ShownBelow;

TEST_F(MapLayoutTest, TheTreeShowsTheChosenChildrenOfMapsAndPictures) {
  // The portal switch is read again each time the children are asked for, so the same layout shows
  // five nodes now and six after the switch.
  host_.Portal = false;
  EXPECT_EQ(ShownBelow(*layout_), layout_->TreeViewChildNodes());
  EXPECT_EQ(ShownBelow(*layout_).size(), 5u);  // no object links without portal output
  host_.Portal = true;
  EXPECT_EQ(ShownBelow(*layout_).size(), 6u);
  EXPECT_EQ(ShownBelow(*layout_->ScaleBar()), layout_->ScaleBar()->TreeViewChildNodes());

  auto picture = TS_Stavix::CreateRoot<TSClass_Picture>();
  const std::vector<TS_Stavix*> pictureNodes{picture->PictureDataSource(), picture->PictureDrawOptions()};
  EXPECT_EQ(ShownBelow(*picture), pictureNodes);
  // the line style only for pictures of object-class drawings
  EXPECT_TRUE(ShownBelow(*picture->PictureDrawOptions()).empty());
  // The draw options have no child until the data source changes. The same picture object then
  // offers the line style, so the tree choice must be worked out anew on each request.
  picture->PictureDataSource()->SetVarPictureSource(gvps_classdata);
  EXPECT_EQ(ShownBelow(*picture->PictureDrawOptions()),
            std::vector<TS_Stavix*>{picture->PictureDrawOptions()->StavixObjectLineStyle()});
}

}  // namespace
}  // namespace stavix
