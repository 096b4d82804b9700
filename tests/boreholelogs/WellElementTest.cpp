// The well column element: pictures from a prepared location, the well
// version kept around the calculation, horizontal scale and placement, the
// page division as master, problem reports, the quick-view scale control and
// the values variable texts read.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BoreholeLogTestSetUp.h"
#include "FakeLocatedElement.h"
#include "OnePageTestDocument.h"
#include "TestElementGroup.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_DrawWell.h"
#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_WellElementValues.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_QuickViewControls.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

// A prepared location: what its picture calculation answers, and a record
// of what the column asked.
struct FakeWellState {
  // MinT and MaxT are depths in metres, with negative values above the ground. At the fixture's
  // drawing scale one page unit is 0.01 m, so 8 m takes 800 units.
  double MinT = 0, MaxT = 8;
  int32_t MaxDum = 300, RohrAbst = 150, RohrBeg = 75;
  // NeedKorr ends the calculation with kWellErrPipesDoNotFit. HasData = false makes CalcPictures
  // answer false without adding pipes. Throw makes it fail with an exception after the request has
  // been recorded.
  bool NeedKorr = false, HasData = true, Throw = false;
  double Elevation = 100;
  uint8_t Translation = 3;
  // pipes: sequence, top, bottom
  struct Pipe {
    // Entries with the same Folge are sections of one pipe, so the default list describes a single
    // pipe from 0 to 7 m in two pieces.
    uint8_t Folge;
    double HG, LG;
  };
  std::vector<Pipe> Pipes = {{1, 0, 5}, {1, 5, 7}};
  // what was asked
  TWellPictureRequest Request;
  // The calls are kept in the order they arrive, because the tests check the sequence of save,
  // select and restore as well as their presence.
  std::vector<std::string> VersionCalls;
};

// Answers from a FakeWellState it shares with the test. A test can therefore change the prepared
// answers between two calculations and read afterwards what the column asked for.
class FakeWellLocation final : public IWellLocation {
 public:
  explicit FakeWellLocation(std::shared_ptr<FakeWellState> s) : s_(std::move(s)) {}
  double Elevation() const override { return s_->Elevation; }
  uint8_t WellTranslation() const override { return s_->Translation; }
  // Puts the table type into the macro text, so a test can see which table a default came from:
  // type 6 gives "#DEFAULT6#".
  String DefaultTextMacro(uint8_t, int TabType) const override { return u"#DEFAULT" + IntToStr(TabType) + u"#"; }
  String VersionName(const String& Version) const override { return Version.empty() ? u"First" : Version; }
  void SaveVersion() override { s_->VersionCalls.push_back("save"); }
  void SelectVersion(const String& Version) override { s_->VersionCalls.push_back("select " + ToUtf8(Version)); }
  void RestoreVersion() override { s_->VersionCalls.push_back("restore"); }
  // Adds one node that names the table type, which is enough to tell which table the column asked
  // for.
  void BuildTableParameters(int TabType, TSClass_StavixTree& Tree) const override {
    Tree.AddNameNode(nullptr, u"table " + IntToStr(TabType), nullptr, -1);
  }
  // The request is copied first, so it can be inspected even when the call throws or reports no
  // data. The measures are filled in before the HasData check, so a false answer still carries
  // them, but no pipes or depths.
  bool CalcPictures(const TWellPictureRequest& q, TWellPictureResult& r) override {
    s_->Request = q;
    if (s_->Throw) throw std::runtime_error("tables cannot be read");
    r.MinT = s_->MinT;
    r.MaxT = s_->MaxT;
    r.MaxDum = s_->MaxDum;
    r.RohrAbst = s_->RohrAbst;
    r.RohrBeg = s_->RohrBeg;
    r.NeedKorr = s_->NeedKorr;
    if (!s_->HasData) return false;
    for (const auto& p : s_->Pipes) {
      r.Pipes->Add(TSVO_WellPic(p.Folge, p.HG, p.LG, 100, 300, 0, TDrawSign(), 1, 2, 1, 0));
      // The bottom goes in before the top. The default pipes therefore give 5, 0, 7, 5, an
      // unsorted list that the column has to put in order itself.
      r.Depths->Add(p.LG);
      r.Depths->Add(p.HG);
    }
    return true;
  }

 private:
  std::shared_ptr<FakeWellState> s_;
};

// A well column that reads the prepared location instead of its frame's.
class TestDrawWell : public FakeLocatedElement<TSClass_DrawWell, FakeWellLocation, FakeWellState> {
  STAVIX_CLASS(TestDrawWell, TSClass_DrawWell)
};
STAVIX_IMPLEMENT_CLASS(TestDrawWell, TSClass_DrawWell)

// A group whose members the variable texts search.
class WellTestGroup : public TestElementGroup {
  STAVIX_CLASS(WellTestGroup, TestElementGroup)
 public:
  // Count and access both read Members, so a test changes the group by filling that vector. The
  // pointers do not own the elements; whoever adds one must keep it alive while the group is
  // searched.
  int32_t GroupMemberCount() const override { return int32_t(Members.size()); }
  TSClass_GraphicElementar* GroupMember(int32_t Index) const override { return Members[size_t(Index)]; }
  std::vector<TSClass_GraphicElementar*> Members;
};
STAVIX_IMPLEMENT_CLASS(WellTestGroup, TestElementGroup)

namespace {

class WellElementTest : public ::testing::Test {
 protected:
  // Builds a column of 800 by 2000 units at (100, 100) that is the master of its group. Class
  // registration comes before the objects are created. Automatic scaling is switched off so that
  // the expected sizes and depths in the tests stay fixed.
  void SetUp() override {
    PrepareBoreholeLogTests();
    AddQuickViewControlClasses();
    group_ = TestElementGroup::WithDepthLayout();
    Scale().SetAutoScale(false);
    well_ = TS_Stavix::CreateRuntime<TestDrawWell>(group_.get());
    well_->SetDefaults();
    well_->SetElementPosition(100, 100, 800, 2000);
    state_ = std::make_shared<FakeWellState>();
    well_->Location = state_;
    // The master role is stored in two places, the group's pointer and the element's flag. Tests
    // that change the master have to keep both in step.
    group_->Master = well_.get();
    well_->IsMaster = true;
  }
  TSClass_ScaleParams& Scale() { return *group_->Params; }
  TSClass_Well& Settings() { return *well_->WellParams(); }
  // The pictures must be made before CalcDraw, which works from the measures they leave in the
  // column. After a change to the state or the settings, a test calls this again to bring the
  // results up to date.
  void Calculate() {
    gfx::MeasureDC dc;
    well_->CreateElementPictures();
    well_->CalcDraw(&dc);
  }

  StavixPtr<TestElementGroup> group_;
  StavixPtr<TestDrawWell> well_;
  std::shared_ptr<FakeWellState> state_;
};

// The user class name is the fixed class text until the element gets a name of its own, which then
// replaces it. GetObjName adds the master mark, which well_ shows because the fixture made it the
// master.
TEST_F(WellElementTest, ElementClassChildrenAndNames) {
  EXPECT_EQ(GetStavixClass(264), &TSClass_DrawWell::StaticClassInfo());
  auto w = TS_Stavix::CreateRoot<TSClass_DrawWell>();
  w->SetDefaults();
  EXPECT_EQ(w->Basic()->Ident(), SLOT_EAusbau);
  ASSERT_NE(w->WellParams(), nullptr);
  EXPECT_EQ(w->GetUserClassName(), u"Well design");
  w->Basic()->SetElementName(u"Well A");
  EXPECT_EQ(w->GetUserClassName(), u"Well A");
  EXPECT_EQ(well_->GetObjName(), u"Well design (Master)");
}

TEST_F(WellElementTest, PicturesFromTheLocationWithItsSettings) {
  Settings().WellGraphicOptions()->SetDrawBorehole(false);
  Settings().WellHorScale()->SetBoreHolePercent(20);
  // Piezometers are numbered from 1 in the settings but from 0 in the request, so switching off
  // number 2 is checked below at HideRT[1].
  Settings().Piezometers()->Piezometer(2)->SetDrawPiezometer(false);
  Settings().WellText()->TextSpecial()->SetTextType(TWellTextMacroType::wtmt_user);
  Settings().WellText()->TextSpecial()->SetTextMacro(u"$MINE$");
  Settings().WellSourceOptions()->SetVersion(u"V2");
  well_->CreateElementPictures();
  EXPECT_TRUE(well_->HasPict());
  // Table sets of the location's well tables unless the settings name one.
  EXPECT_EQ(well_->SignTRC, 3);
  EXPECT_EQ(well_->TextTRC, 3);
  // The request holds the settings the other way round: drawing switched off becomes hiding
  // switched on. The special casing was left alone, so its hide flag must stay false.
  EXPECT_TRUE(state_->Request.HideBorehole);
  EXPECT_FALSE(state_->Request.HideSpecialCasing);
  EXPECT_EQ(state_->Request.BoreHolePercent, 20);
  EXPECT_TRUE(state_->Request.HideRT[1]);
  // Default macros are taken at each calculation, user macros stay.
  EXPECT_EQ(state_->Request.Texts.WellDesign().Template, u"#DEFAULT6#");
  EXPECT_EQ(state_->Request.Texts.Special().Template, u"$MINE$");
  // The version is selected for the calculation and the kept one put back.
  EXPECT_EQ(state_->VersionCalls, (std::vector<std::string>{"save", "select V2", "restore"}));
  // The depth list is sorted; lists that stayed empty are freed.
  ASSERT_TRUE(well_->ASBTeufen);
  // The fake delivered 5, 0, 7, 5, so an ascending list shows that the column sorted it.
  EXPECT_TRUE(std::is_sorted(well_->ASBTeufen->Values().begin(), well_->ASBTeufen->Values().end()));
  EXPECT_FALSE(well_->ASBAPics);
  EXPECT_FALSE(well_->ASBElemente);
  EXPECT_EQ(well_->GetWellVersionName(), u"V2");

  // A table set named in the settings wins over the location's own, which is 3 here.
  Settings().WellGraphicOptions()->SetWellTRC(7);
  well_->CreateElementPictures();
  EXPECT_EQ(well_->SignTRC, 7);

  // No scale settings or no location: no pictures.
  group_->HasParams = false;
  well_->CreateElementPictures();
  // The earlier calculations succeeded, so this also checks that their result is not kept when a
  // new one cannot be made.
  EXPECT_FALSE(well_->HasPict());
  EXPECT_FALSE(well_->ASBRPics);
}

TEST_F(WellElementTest, TheVersionIsPutBackWhenTheCalculationFails) {
  state_->Throw = true;
  EXPECT_THROW(well_->CreateElementPictures(), std::runtime_error);
  // No version is set in this test, so an empty one is selected and nothing follows "select ". The
  // failure comes after save and select; restore must still run, and the exception must still
  // reach the caller.
  EXPECT_EQ(state_->VersionCalls, (std::vector<std::string>{"save", "select ", "restore"}));
}

// When the graphic gets narrower, the left edge moves in by half of the lost width and the right
// edge stays. The axis of the graphic therefore keeps its place on the page.
TEST_F(WellElementTest, ScaleChangeNarrowsTheGraphicAroundItsAxis) {
  state_->MaxDum = 500;
  Calculate();
  ASSERT_TRUE(well_->CalcOK) << int(well_->CalcError);
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  // The width is the diameter times 10 divided by the scale: 500 x 10 / 10 = 500, and at scale 20
  // it is 500 x 10 / 20 = 250.
  EXPECT_EQ(well_->GetGraphicWide(10, 0, false, 100), 500);
  EXPECT_EQ(well_->GetGraphicWide(20, 0, false, 100), 250);
  const int32_t x = well_->Basic()->XPos(), w = well_->Basic()->XWide();
  const int32_t right = x + w;
  // Unchanged settings change nothing.
  EXPECT_FALSE(well_->SetNewHorScale());
  Settings().WellHorScale()->SetScale(20);
  EXPECT_TRUE(well_->SetNewHorScale());
  // The graphic shrinks from 500 to 250 units, and half of the 250 lost is 125.
  EXPECT_EQ(well_->Basic()->XPos(), x + 125);
  EXPECT_EQ(well_->Basic()->XWide(), w - 125);
  EXPECT_EQ(well_->Basic()->XPos() + well_->Basic()->XWide(), right);
  // The first call has taken over the new scale, so a second one finds no difference and must not
  // move the column again.
  EXPECT_FALSE(well_->SetNewHorScale());
  // A scale of 0 counts as a width of 10.
  Settings().WellHorScale()->SetScale(0);
  EXPECT_TRUE(well_->SetNewHorScale());
  // The graphic goes from 250 to 10 units and loses 240, so the left edge moves by another 120 on
  // top of the first 125.
  EXPECT_EQ(well_->Basic()->XPos(), x + 125 + 120);
  (void)World;
}

TEST_F(WellElementTest, PlacementAndWidths) {
  state_->MaxDum = 300;
  Calculate();
  ASSERT_TRUE(well_->CalcOK);
  const int32_t basePX = well_->Basic()->BasePX();
  EXPECT_GT(basePX, 50);  // the width of "888.00" and 50
  // At the default horizontal scale one unit of diameter is one unit on the page, so the graphic
  // is 300 wide and its axis lies 150 from its left edge.
  EXPECT_EQ(well_->InnerRight, basePX + 300);
  EXPECT_EQ(well_->WellAxis(), basePX + 150);
  // Pipe axes: automatic offsets from the start and spacing, else the own offsets from the axis.
  EXPECT_EQ(well_->PipeAxis(1, 0), basePX + 75);
  // Each further pipe adds one spacing: RohrBeg 75 + RohrAbst 150 = 225.
  EXPECT_EQ(well_->PipeAxis(2, 0), basePX + 225);
  Settings().Piezometers()->SetAutoOffsets(false);
  Settings().Piezometers()->Piezometer(2)->SetPiezometerOffset(-30);
  // The second argument is added to the axis of the pipe: 150 for the well axis, -30 for the
  // pipe's own offset and 20 from the call give 140 from the base x.
  EXPECT_EQ(well_->PipeAxis(2, 20), basePX + 150 - 30 + 20);
  int32_t w = 0;
  double from = 0, to = 0;
  EXPECT_TRUE(well_->GetMinElWide(-1, w, from, to));
  // The minimum width is the 300 of the graphic, 150, and another 500 while depth marks and data
  // texts are drawn. With both switched off below, the 500 drops out and 450 remain.
  EXPECT_EQ(w, 300 + 150 + 500);
  EXPECT_EQ(to, 8);

  // Without depth marks and data texts the offset is 150.
  Settings().WellText()->WellTextOptions()->SetDrawDepth(false);
  Settings().WellText()->WellTextOptions()->SetDrawData(false);
  EXPECT_EQ(well_->CalculateBasePX(TWO_System::CreatePage(2100, 2970)), 150);
  EXPECT_TRUE(well_->GetMinElWide(-1, w, from, to));
  EXPECT_EQ(w, 450);
}

TEST_F(WellElementTest, RightClickParameterOfACalculatedColumn) {
  TSL_RightInfo info;
  well_->GetRightInfo(nullptr, TPoint{0, 0}, info);
  const int32_t base = info.RightIParam;  // the base's answer
  // The answer before the calculation must differ from 1; otherwise the check at the end would
  // prove nothing.
  EXPECT_NE(base, 1);
  Calculate();
  ASSERT_TRUE(well_->CalcOK);
  well_->GetRightInfo(nullptr, TPoint{0, 0}, info);
  EXPECT_EQ(info.RightIParam, 1);
}

TEST_F(WellElementTest, ConstantWidthWithoutDiameterDrawsWith100) {
  // No diameter would leave a width of nothing to scale by. The column then takes 100 as its
  // largest diameter, which with the constant width gives a factor of exactly 1.
  state_->MaxDum = 0;
  Settings().WellHorScale()->SetUseConstantWide(true);
  Calculate();
  EXPECT_TRUE(well_->CalcOK);
  EXPECT_EQ(well_->ASBMaxDum, 100);
  EXPECT_EQ(well_->InnerRight, well_->Basic()->BasePX() + 100);
  EXPECT_DOUBLE_EQ(well_->DrawHorScale(), 1.0);
}

TEST_F(WellElementTest, NoFrameObjectLeavesAPlainFrame) {
  well_->Location = nullptr;
  // Gives the column a base offset to lose. Without a location the offset goes back to 0 and the
  // top edge moves down by the same 30, so the base line stays where it was on the page.
  well_->Basic()->SetBasePY(30);
  const int32_t y = well_->Basic()->YPos();
  Calculate();
  EXPECT_FALSE(well_->CalcOK);
  EXPECT_EQ(well_->InnerRight, 150);
  EXPECT_EQ(well_->Basic()->BasePY(), 0);
  EXPECT_EQ(well_->Basic()->YPos(), y + 30);
  TSL_ProblemInfo info;
  well_->GetProblemInfo(info);
  // 1197 is the report for a location without well data. A column that has no location at all must
  // not give it.
  EXPECT_NE(info.TheProblem, 1197);
}

TEST_F(WellElementTest, MasterPageDivision) {
  // YWide 2000 without offset: a usable height of 1900; at 1:100 one unit is 0.01 m.
  ASSERT_DOUBLE_EQ(Scale().GraphicOutScale(), 0.01);
  const struct {
    // A breakBy of 0 stands for automatic breaks. The page count is compared only in rows without
    // an error, so the 0 in the 1001 row is not an expected count.
    const char* name;
    double maxT;
    double breakBy;
    int32_t pages;
    uint8_t error;
  } cases[] = {
      {"1000 pages", 999 * 1899 * 0.01, 0, 1000, 0},
      {"1001 pages", 1000 * 1899 * 0.01, 0, 0, 4},
      {"one page", 8, 0, 1, 0},
      {"breaks every 10 m, 25 m", 25, 10, 3, 0},
      {"breaks every 10 m, 30 m", 30, 10, 3, 0},
  };
  // Automatic division counts with 1899 units, or 18.99 m: 999 times that depth already needs page
  // 1000, and 1000 times it needs a page too many and ends with error 4. With breaks every 10 m,
  // 25 m needs three pages, and 30 m also needs three because a depth that ends on a break opens
  // no further page.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_->MaxT = c.maxT;
    Scale().SetUserBreak(c.breakBy > 0);
    Scale().SetUserBreakBy(c.breakBy);
    Calculate();
    EXPECT_EQ(well_->CalcError, c.error);
    EXPECT_EQ(well_->CalcOK, c.error == 0);
    if (c.error == 0) {
      EXPECT_EQ(group_->Pages.PageCount, c.pages);
    }
  }
  // Pages of automatic breaks: H x n x s, the last limited to the deepest depth.
  Scale().SetUserBreak(false);
  // With 19 m to a page, 40 m gives pages from 0 to 19, 19 to 38 and 38 to 40. The third would
  // reach 57 m but is cut off at the deepest depth.
  state_->MaxT = 40;
  Calculate();
  ASSERT_TRUE(well_->CalcOK);
  EXPECT_EQ(group_->Pages.PageCount, 3);
  EXPECT_DOUBLE_EQ(well_->GetPageBeg(1), 0);
  EXPECT_DOUBLE_EQ(well_->GetPageEnd(1), 19);
  EXPECT_DOUBLE_EQ(well_->GetPageBeg(2), 19);
  EXPECT_DOUBLE_EQ(well_->GetPageEnd(3), 40);
  // Asking for a page beyond the last one gives 0 and is not an error.
  EXPECT_DOUBLE_EQ(well_->GetPageEnd(4), 0);
  ASSERT_FALSE(group_->Updates.empty());
  // After a calculation as master, the last update the group received must be the one for the
  // master.
  EXPECT_EQ(group_->Updates.back(), SLPU_Master);
}

// A follower does not divide its own depth but reads the pages of the group's master, so the
// master has to be calculated first. Both columns use the same state here and differ in position
// and height.
TEST_F(WellElementTest, FollowerTakesTheMastersPages) {
  auto master = TS_Stavix::CreateRuntime<TestDrawWell>(group_.get());
  master->SetDefaults();
  master->SetElementPosition(1000, 100, 800, 2400);
  master->Location = state_;
  group_->Master = master.get();
  master->IsMaster = true;
  well_->IsMaster = false;
  gfx::MeasureDC dc;
  // The master is not calculated: error 1; no master: error 7.
  Calculate();
  EXPECT_EQ(well_->CalcError, 1);
  // Calculate() works on well_, so the new master has to go through the two steps by hand.
  master->CreateElementPictures();
  master->CalcDraw(&dc);
  ASSERT_TRUE(master->CalcOK);
  Calculate();
  EXPECT_TRUE(well_->CalcOK);
  // The usable height grows to the master's.
  EXPECT_EQ(well_->Basic()->YWide() - well_->Basic()->BasePY(), 2400 - master->Basic()->BasePY());
  EXPECT_DOUBLE_EQ(well_->GetPageEnd(1), master->GetPageEnd(1));
  group_->Master = nullptr;
  Calculate();
  EXPECT_EQ(well_->CalcError, 7);
}

// A frame group whose members read its scale settings and page division.
class WellTestFrame : public TSClass_GraphicGroup {
  STAVIX_CLASS(WellTestFrame, TSClass_GraphicGroup)
 public:
  TSClass_ScaleParams* GroupScaleParams() const override { return Params.get(); }
  // Hands out a changeable page division from a const method, which is why Pages is mutable. The
  // column writes its division through this pointer.
  TFlexPages* GetGroupFlexPages() const override { return &Pages; }
  StavixPtr<TSClass_ScaleParams> Params = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
  mutable TFlexPages Pages;
};
STAVIX_IMPLEMENT_CLASS(WellTestFrame, TSClass_GraphicGroup)

TEST_F(WellElementTest, ACalculationOnItsOwnUpdatesTheGroupsLargestBaseY) {
  static std::once_flag once;
  // The registration is made once for the process, so running the test again does not repeat it.
  // It must come before AddClassToCollection, which creates the elements from their class
  // information.
  std::call_once(once, [] {
    AddImplementedClass(WellTestFrame::StaticClassInfo());
    AddImplementedClass(TestDrawWell::StaticClassInfo());
  });
  AddLayoutClasses();
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  auto* frame = static_cast<WellTestFrame*>(
      doc->GraphicObjects()->AddClassToCollection(WellTestFrame::StaticClassInfo()));
  frame->SetElementPosition(0, 0, 2100, 2970);
  frame->Params->SetAutoScale(false);
  auto* well = static_cast<TestDrawWell*>(frame->GroupObjects()->AddClassToCollection(TestDrawWell::StaticClassInfo()));
  well->SetElementPosition(100, 100, 800, 2000);
  well->Location = state_;
  well->IsMaster = true;
  // The value starts at 0, so the 200 at the end can only come from the calculation of this one
  // column. The test never asks the frame to calculate itself.
  ASSERT_EQ(frame->GroupMaxBasePY(), 0);
  // The construction begins 2 m above the ground: 200 units above depth 0 at 1:100.
  state_->MinT = -2;
  gfx::MeasureDC dc;
  well->CreateElementPictures();
  well->CalcDraw(&dc);
  ASSERT_TRUE(well->CalcOK) << int(well->CalcError);
  ASSERT_EQ(well->Basic()->BasePY(), 200);
  EXPECT_EQ(frame->GroupMaxBasePY(), 200);
}

TEST_F(WellElementTest, ProblemReports) {
  const struct {
    const char* name;
    bool data;
    bool needKorr;
    // The prepared data does not produce this error, so its code is set by hand after the
    // calculation. A 0 leaves the calculated result as it is.
    uint8_t forcedError;
    uint16_t problem, solution;
  } cases[] = {
      {"no well data", false, false, 0, 1197, 0},
      {"pipes do not fit", true, true, 0, 1198, 1199},
      {"thickest layer does not fit", true, false, 2, 1187, 1188},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_->HasData = c.data;
    state_->NeedKorr = c.needKorr;
    Calculate();
    // This has to follow Calculate(), which would overwrite both values.
    if (c.forcedError) {
      well_->CalcOK = false;
      well_->CalcError = c.forcedError;
    }
    EXPECT_FALSE(well_->CalcOK);
    if (c.needKorr) {
      EXPECT_EQ(well_->CalcError, kWellErrPipesDoNotFit);
    }
    TSL_ProblemInfo info;
    well_->GetProblemInfo(info);
    EXPECT_EQ(info.TheProblem, c.problem);
    EXPECT_EQ(info.TheLoesung, c.solution);
    EXPECT_EQ(info.TheProblemStr, GetMessage(c.problem));
  }
  // Compares the first 24 characters, enough to show that the number leads to the intended message
  // and not to an empty or different one.
  EXPECT_EQ(GetMessage(1198).substr(0, 24), u"The sum of the well diam");
}

TEST_F(WellElementTest, PlaceholderColours) {
  const struct {
    const char* name;
    bool location, data;
    gfx::TColor color;
  } cases[] = {{"no frame object", false, true, 0xFF0000},
               {"no well data", true, false, 0xFF00FF},
               {"not calculated", true, true, 0x0000FF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    well_->Location = c.location ? state_ : nullptr;
    state_->HasData = c.data;
    // CalcDraw is left out on purpose: the third row has a location and data, and just the missing
    // calculation makes it show a placeholder.
    well_->CreateElementPictures();
    gfx::TColor color = 0;
    ASSERT_TRUE(well_->NoDataPlaceholderColor(color));
    EXPECT_EQ(color, c.color);
  }
}

TEST_F(WellElementTest, QuickViewHorizontalScale) {
  state_->MaxDum = 500;
  Calculate();
  ASSERT_TRUE(well_->CalcOK);
  auto control = TS_Stavix::CreateRoot<TSClass_QVC_ScaleParamsHorScale>();
  // The column names itself as the handler of this control, and preparing the control copies the
  // column's current scale into it.
  EXPECT_EQ(well_->QView_IAmQVClassHandler(control.get()), well_.get());
  EXPECT_TRUE(well_->QView_PrepareConfigClass(control.get()));
  EXPECT_EQ(control->Scale(), 10u);
  const int32_t x = well_->Basic()->XPos();
  control->SetScale(20);
  well_->QView_DoPropChange(control.get(), 0);
  EXPECT_EQ(Settings().WellHorScale()->Scale(), 20);
  // The control takes the same path as a change in the settings: 500 units become 250, and the
  // left edge moves by half the difference. The column must still count as calculated without
  // another Calculate().
  EXPECT_EQ(well_->Basic()->XPos(), x + 125);
  EXPECT_TRUE(well_->CalcOK);
  // With a constant width the control changes nothing.
  Settings().WellHorScale()->SetUseConstantWide(true);
  control->SetScale(40);
  well_->QView_DoPropChange(control.get(), 0);
  EXPECT_EQ(Settings().WellHorScale()->Scale(), 20);
  // Other controls are not the well's.
  auto other = TS_Stavix::CreateRoot<TSClass_QVC_Elementar>();
  EXPECT_EQ(well_->QView_IAmQVClassHandler(other.get()), nullptr);
  EXPECT_FALSE(well_->QView_PrepareConfigClass(other.get()));
}

TEST_F(WellElementTest, VariablesOfTheGroupsWell) {
  auto group = TS_Stavix::CreateRoot<WellTestGroup>();
  TLTO_CalculatedLocTypeVars none;
  // A new variable list may already hold entries. Their number is taken as the starting point, so
  // the checks below see just what the well adds.
  const size_t before = none.Items.size();
  AddWellElementVars(group.get(), none);
  EXPECT_EQ(none.Items.size(), before);
  group->Members.push_back(well_.get());
  // Sections of the same pipe are added up: pipe 1 has 5 + 2.5 = 7.50 m and pipe 2 has 3 - 1 =
  // 2.00 m. They appear under 24 and 25, and the numbers up to 32 give 0.00 for the pipes that do
  // not exist.
  state_->Pipes = {{1, 0, 5}, {1, 5, 7.5}, {2, 1, 3}};
  Settings().WellHorScale()->SetScale(20);
  // A percentage below 0 is allowed. It appears unchanged under 5 and as a factor under 6: 1 -
  // 0.25 = 0.75.
  Settings().WellHorScale()->SetBoreHolePercent(-25);
  well_->CreateElementPictures();
  TLTO_CalculatedLocTypeVars vars;
  AddWellElementVars(group.get(), vars);
  std::vector<std::pair<int32_t, String>> got;
  for (size_t i = before; i < vars.Items.size(); ++i) got.emplace_back(vars.Items[i].ID, vars.Items[i].Value);
  const std::vector<std::pair<int32_t, String>> want = {
      {4, u"1:20"},    {5, u"-25"},     {6, u"0.75"},    {24, u"7.50"},   {25, u"2.00"},  {26, u"0.00"},
      {27, u"0.00"},   {28, u"0.00"},   {29, u"0.00"},   {30, u"0.00"},   {31, u"0.00"},  {32, u"0.00"},
  };
  EXPECT_EQ(got, want);
  // Without pipes only 4 to 6.
  state_->HasData = false;
  well_->CreateElementPictures();
  TLTO_CalculatedLocTypeVars few;
  AddWellElementVars(group.get(), few);
  EXPECT_EQ(few.Items.size(), before + 3);
}

TEST_F(WellElementTest, MoveOutlinesAndThePositionPointOnTheAxis) {
  // the column in a document with a page
  auto doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
  auto group = TS_Stavix::CreateRuntime<TestElementGroup>(doc.get());
  group->Extent = TRect{0, 0, 2100, 2970};
  group->HasParams = true;
  group->HasPages = true;
  group->Params->SetAutoScale(false);
  auto well = TS_Stavix::CreateRuntime<TestDrawWell>(group.get());
  well->SetDefaults();
  well->SetElementPosition(100, 100, 800, 2000);
  well->Location = state_;
  group->Master = well.get();
  well->IsMaster = true;
  gfx::MeasureDC measure;
  well->CreateElementPictures();
  well->CalcDraw(&measure);
  ASSERT_TRUE(well->CalcOK) << int(well->CalcError);
  // A reference, not a copy, so the expected coordinates below are read from the column as it
  // stands after the calculation.
  const TSClass_GraphicBasic& b = *well->Basic();
  ASSERT_GT(b.BasePX(), 0);
  ASSERT_EQ(well->InnerRight, b.BasePX() + 300);  // 300 units of diameter at 1:1
  const TWO_System World = TWO_System::CreatePage(2100, 2970);

  // moving: the edges and the graphic from the base x to the inner right edge
  gfx::RecordingDC moving(TRect{0, 0, 2100, 2970});
  well->DrawFaks(moving, fm_draw, World, 0, 30, 40);
  // The outline is the column's rectangle moved by the 30 and 40 passed to DrawFaks. The position
  // stored in the column itself stays unchanged.
  const int32_t L = b.XPos() + 30, T = b.YPos() + 40, R = L + b.XWide(), B = T + b.YWide();
  // The four edges are separate lines, each with its own MoveTo, clockwise from the top left. The
  // rectangle of the graphic follows and reaches one unit further right and down than its edges.
  // Order and numbers must match exactly, as the whole dump is compared.
  const std::string expected = "MoveTo " + std::to_string(L) + " " + std::to_string(T) + "\nLineTo " +
                               std::to_string(R) + " " + std::to_string(T) + "\nMoveTo " + std::to_string(R) + " " +
                               std::to_string(T) + "\nLineTo " + std::to_string(R) + " " + std::to_string(B) +
                               "\nMoveTo " + std::to_string(R) + " " + std::to_string(B) + "\nLineTo " +
                               std::to_string(L) + " " + std::to_string(B) + "\nMoveTo " + std::to_string(L) + " " +
                               std::to_string(B) + "\nLineTo " + std::to_string(L) + " " + std::to_string(T) +
                               "\nRectangle " + std::to_string(L + b.BasePX()) + " " + std::to_string(T) + " " +
                               std::to_string(L + well->InnerRight + 1) + " " + std::to_string(B + 1) + "\n";
  EXPECT_EQ(moving.Recording().Dump(), expected);

  // the position point is the well axis at the base y, and back
  well->SetPosPoint(2, 0, 30, 40);
  TSL_ObjPKoord& p = doc->ObjPosPoint();
  // 150 is half of the 300 wide graphic, so the point lies on the well axis and not at the corner
  // of the element.
  const int32_t axisX = b.XPos() + 30 + b.BasePX() + 150, axisY = b.YPos() + 40 + b.BasePY();
  EXPECT_EQ(p.ObjPointX1, axisX);
  EXPECT_EQ(p.ObjPointY1, axisY);
  int32_t x = p.ObjPointX1, y = p.ObjPointY1;
  // Changes both values in place, taking off the base offset and the half width. The result is the
  // moved corner again, so the two conversions must stay exact opposites.
  well->PosPoint2XY(x, y);
  EXPECT_EQ(x, b.XPos() + 30);
  EXPECT_EQ(y, b.YPos() + 40);

  // a position typed in draws the same outline as the move to it
  p.ChangeStatus = 0;
  // The first pair is the position point on the axis and the second is width and height, not an
  // opposite corner. DrawPositionFaks has to turn the point back into the corner before it draws.
  p.NewPointX1 = axisX;
  p.NewPointY1 = axisY;
  p.NewPointX2 = b.XWide();
  p.NewPointY2 = b.YWide();
  gfx::RecordingDC typed(TRect{0, 0, 2100, 2970});
  well->DrawPositionFaks(typed, World);
  EXPECT_EQ(typed.Recording().Dump(), expected);
  // while it changes, the old position is drawn as well, first
  p.ChangeStatus = 1;
  p.OldNewPointX1 = axisX;
  p.OldNewPointY1 = axisY;
  p.OldNewPointX2 = b.XWide();
  p.OldNewPointY2 = b.YWide();
  gfx::RecordingDC both(TRect{0, 0, 2100, 2970});
  well->DrawPositionFaks(both, World);
  // Old and new position are the same here, so the recording holds the same outline twice.
  EXPECT_EQ(both.Recording().Dump(), expected + expected);
}

TEST_F(WellElementTest, ParameterTreeOfATableTextIsItsTable) {
  TSClass_WellText& text = *Settings().WellText();
  struct Case {
    TS_Stavix* property;
    std::vector<String> nodes;
  };
  const Case cases[] = {
      {text.TextBorehole(), {u"table 4"}}, {text.TextBackfill(), {u"table 5"}},
      {text.TextWellDesign(), {u"table 6"}}, {text.TextSpecial(), {u"table 7"}},
      {text.TextFilter(), {u"table 8"}},   {text.Schriftart(), {}},
      {nullptr, {}},
  };
  // Each table text must lead to its own table, 4 to 8. The font and a null property add no nodes,
  // but the call still returns true and sets the same hint.
  for (const Case& c : cases) {
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    String hint;
    EXPECT_TRUE(well_->BuildParameterTree(c.property, 3, hint, *tree));
    EXPECT_EQ(hint, GetMessage(2715));
    std::vector<String> nodes;
    for (int i = 0; i < tree->GetItems()->Count(); ++i) nodes.push_back(tree->GetItems()->Node(i)->Text());
    EXPECT_EQ(nodes, c.nodes);
  }
  // without a frame object nothing is offered
  well_->Location.reset();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  EXPECT_TRUE(well_->BuildParameterTree(text.TextFilter(), 3, hint, *tree));
  EXPECT_EQ(tree->GetItems()->Count(), 0);
}

TEST_F(WellElementTest, HelpContextsAndEditorNodes) {
  TSClass_Well& w = Settings();
  TSClass_WellText& text = *w.WellText();
  // Some objects share a context: the font uses the one of the text settings, and the piezometers
  // 1 and 9 have the same one.
  const std::pair<const TS_Stavix*, int32_t> ids[] = {
      {well_.get(), 1327}, {well_->Basic(), 1328}, {&w, 1330},
      {w.WellHorScale(), 1335}, {w.WellSourceOptions(), 1337}, {w.WellGraphicOptions(), 1338},
      {w.WellGraphicOptions()->Lines(), 1343}, {&text, 1341}, {text.TextBorehole(), 1345},
      {text.TextBackfill(), 1351}, {text.TextWellDesign(), 1352}, {text.TextSpecial(), 1353},
      {text.TextFilter(), 1354}, {text.Schriftart(), 1341}, {text.TextTicks(), 1355},
      {w.Piezometers(), 1357}, {w.Piezometers()->Piezometer(1), 1359}, {w.Piezometers()->Piezometer(9), 1359}};
  for (const auto& [object, id] : ids) EXPECT_EQ(object->HelpClassID(), id) << id;
  // a well read back from a stream has the same help contexts
  auto copy = TS_Stavix::CreateRoot<TSClass_Well>();
  copy->AssignClass(&w);
  // The copy was created outside a column, so its nested objects must get their contexts from the
  // settings class and not from the element.
  EXPECT_EQ(copy->WellText()->TextFilter()->HelpClassID(), 1354);

  const std::vector<TS_Stavix*> five = {w.WellHorScale(), w.WellSourceOptions(), w.WellGraphicOptions(),
                                        w.WellText(), w.Piezometers()};
  // The comparison includes the order, because the editor shows the nodes in the order of this
  // list.
  EXPECT_EQ(w.TreeViewUI_ChildNodes(), five);
  // in a layout document the column's scale settings come first
  AddLayoutClasses();
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  auto group = TS_Stavix::CreateRuntime<TestElementGroup>(doc.get());
  // The group must offer its scale settings for the sixth node to appear. The fixture's group has
  // such settings too, but it is not in a layout document, so its column gave five nodes.
  group->HasParams = true;
  auto e = TS_Stavix::CreateRuntime<TSClass_DrawWell>(group.get());
  e->SetDefaults();
  TSClass_Well& inLayout = *e->WellParams();
  const std::vector<TS_Stavix*> nodes = inLayout.TreeViewUI_ChildNodes();
  ASSERT_EQ(nodes.size(), 6u);
  // The node is the group's own settings object and not a copy, so an edit in the tree acts on the
  // whole group.
  EXPECT_EQ(nodes[0], group->Params.get());
  EXPECT_EQ(group->Params->HelpClassID(), 1333);
  EXPECT_EQ(nodes[1], inLayout.WellHorScale());
  EXPECT_EQ(nodes[5], inLayout.Piezometers());
  TSE_MemoryTreeViewHandler view;
  inLayout.TreeViewUI_AddRootClassTree(&view);
  ASSERT_EQ(view.Root.Children.size(), 1u);
  const TSE_TreeNode* root = view.Root.FirstChild();
  ASSERT_EQ(root->Children.size(), nodes.size());
  // The tree must hold the same objects in the same order as the node list, under a single root.
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(root->Children[i]->Data, nodes[i]) << i;
}

}  // namespace
}  // namespace stavix
