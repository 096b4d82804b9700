/*
 * Checks a group of page elements inside a document and the cache of locations loaded from a
 * database. The column and frame classes replace drawing and data access with counters and preset
 * answers, so a test sees which members were calculated, asked or refreshed, and how often. One
 * fixture builds a document with a single group and works without a database; the scale and angle
 * conversions are called as plain functions; the last fixture opens a SQLite registry and feeds
 * the cache with real rows. Both fixtures prepare their shared tables and classes before they
 * create the objects that the tests use.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "LayoutTestElements.h"
#include "QueryTestSupport.h"
#include "core/RequestScope.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "graphics/GfxMeasure.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_SQQueries.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// A depth column of the tests: its kind, greatest depth and minimum size
// are set by the test; it counts its calculations and may fail in them.
class GroupTestColumn : public TSClass_GraphicElementar {
  STAVIX_CLASS(GroupTestColumn, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  double GetMaxTiefe() const override { return MaxDepth; }
  double GetMinTiefe() const override { return MinDepth; }
  bool HasPict() const override { return Pict; }
  // The count goes up before the throw, so a failing calculation is counted too, and the inherited
  // calculation is then not reached.
  void CalcDraw(gfx::DeviceContext* CalcDC) override {
    ++CalcCount;
    if (FailCalc) throw std::runtime_error("column failed");
    inherited::CalcDraw(CalcDC);
  }
  // Counts the question whatever the answer, which lets a test tell a member that was never asked
  // from one that answered false.
  bool DOCUMENTS_ADCDataChanged(TPJO_Database*) override {
    ++AdcAsked;
    return AdcChanged;
  }
  void PORTAL_GetLinkMap(const TWO_System&, TSClass_LinkMapItems&) override { ++LinkMapCalls; }
  // Answers only the collecting call, in which both names are empty and a list is given. A call
  // with a real old or new name leaves Sources as it is. The names are appended, so entries of
  // earlier members stay in the list.
  void DATA_HandleFrameQueryNames(const String& OldName, const String& NewName, std::vector<String>* List) override {
    if (OldName.empty() && NewName.empty() && List) List->insert(List->end(), Sources.begin(), Sources.end());
  }
  std::vector<String> Sources;
  uint8_t GetCalculationLevel() const override { return Level; }
  // Records the order of the calls instead of setting anything. Without a ParamsOrder list the
  // call does nothing.
  void SetParams() override {
    if (ParamsOrder) ParamsOrder->push_back(this);
  }
  uint8_t Level = 0;
  // Belongs to the test and is shared by its columns, so that one list shows the order across all
  // of them.
  std::vector<GroupTestColumn*>* ParamsOrder = nullptr;
  double MaxDepth = 0;
  double MinDepth = 0;
  bool Pict = false;
  int CalcCount = 0;
  bool FailCalc = false;
  bool AdcChanged = false;
  int AdcAsked = 0;
  int LinkMapCalls = 0;
};
STAVIX_IMPLEMENT_CLASS(GroupTestColumn, TSClass_GraphicElementar)

// A group with what a frame gives it: scale parameters, a first frame
// object and a database; it counts the refreshes of its data.
class GroupTestFrame : public TSClass_GraphicGroup {
  STAVIX_CLASS(GroupTestFrame, TSClass_GraphicGroup)
 public:
  TSClass_ScaleParams* GroupScaleParams() const override { return Params.get(); }
  TSClass_StavixObject* GetFirstFrameObject() override { return FirstObject; }
  TPJO_Database* GetGroupDataBase() override { return DataBase; }
  // Each name is wrapped as "Object frame query [-> Used]". The members name their sources by the
  // part inside the brackets, "-> Used", and the portal check reports them in that form.
  void GetFrameQueryDataSources(std::vector<TSQDataSourceEntry>& List) override {
    for (const String& q : Queries) List.push_back({u"Object frame query [-> " + q + u"]", kSQDataSourceKindQuery});
  }
  std::vector<String> Queries;
  // Does not call the inherited refresh, so no data is read; only the count and the last argument
  // are kept.
  void RefreshData(bool ClearFrameQueryParams) override {
    ++Refreshed;
    LastClear = ClearFrameQueryParams;
  }
  // The starting values are chosen so that a change shows: a fixed range 5..50 instead of an
  // automatic one, fit to page switched on, and an angle factor of 0, which CheckScaleField has to
  // replace even when it has no object to read from.
  StavixPtr<TSClass_ScaleParams> Params = [] {
    auto p = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
    p->SetScale(500);
    p->SetAutoRange(false);
    p->SetFitToPage(true);
    p->SetRangeFrom(5);
    p->SetRangeTo(50);
    p->AngleFactor = 0;
    return p;
  }();
  TSClass_StavixObject* FirstObject = nullptr;
  TPJO_Database* DataBase = nullptr;
  int Refreshed = 0;
  bool LastClear = false;
};
STAVIX_IMPLEMENT_CLASS(GroupTestFrame, TSClass_GraphicGroup)

void RegisterGroupTestClasses() {
  // Both fixtures need these classes, and the function runs again for each test, so the
  // registration is held to once per process.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterStavixClass(GroupTestColumn::StaticClassInfo(), 62615);
    RegisterStavixClass(GroupTestFrame::StaticClassInfo(), 62616);
  });
}

// Gives each test a fresh document whose first element is the group "G" at 100,100 with a size of
// 1000 by 1000, so it covers 100..1100 in both directions. Positions in the tests are page
// positions, not offsets from the group.
class GraphicGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    RegisterGroupTestClasses();
    doc_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    group_ = AddGroup(u"G", 100, 100, 1000, 1000);
  }

  TSClass_GraphicGroup* AddGroup(const String& name, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* g = AddTestElement<TSClass_GraphicGroup>(*doc_->GraphicObjects(), SLOT_EGroup, name, 0);
    g->SetElementPosition(x, y, w, h);
    g->SetExtention();
    return g;
  }

  // The default place lies well inside the group, so a test that does not care about positions
  // does not make the group grow. The kind decides how the group treats the member, for example
  // whether it can become master; the class is the same for all kinds. The pointer stays usable
  // only while the member is in the group's collection.
  GroupTestColumn* AddColumn(uint16_t kind, double depth, int32_t x = 200, int32_t y = 200, int32_t w = 100,
                             int32_t h = 100) {
    auto* c = AddTestElement<GroupTestColumn>(*group_->GroupObjects(), kind, String(), 0);
    c->MaxDepth = depth;
    c->SetElementPosition(x, y, w, h);
    c->SetExtention();
    return c;
  }

  StavixPtr<TSClass_Graphic> doc_;
  // Points into the collection of doc_ and is valid as long as the document lives.
  TSClass_GraphicGroup* group_ = nullptr;
};

TEST_F(GraphicGroupTest, NewGroupIsAPlainGroupWithItsOwnCollection) {
  auto g = TS_Stavix::CreateRoot<TSClass_GraphicGroup>();
  EXPECT_EQ(g->Basic()->Ident(), SLOT_EGroup);
  ASSERT_NE(g->GroupObjects(), nullptr);
  EXPECT_EQ(g->GetUserClassName(), GetMessage(1063));
  g->Basic()->SetElementName(u"Legend block");
  EXPECT_EQ(g->GetUserClassName(), u"Legend block");
  EXPECT_EQ(g->StavixClassRegGUID(), 117);
  // The static lookup must give the very collection that the group holds, not a copy of it.
  EXPECT_EQ(TSClass_GraphicObjects::GroupMembers(g.get()), g->GroupObjects());
  // The members' collection names itself after the group.
  EXPECT_EQ(g->GroupObjects()->GetUserClassName(), GetMessage(3094));
  EXPECT_TRUE(g->HasData());
  // A plain group has no queries and no scale properties of its own, so callers must expect null
  // from both.
  EXPECT_EQ(g->FrameQueries(), nullptr);
  EXPECT_EQ(g->GetGroupScaleProperties(), nullptr);
}

TEST_F(GraphicGroupTest, LayoutRoundTripKeepsGroupAndMembersInOrder) {
  AddTestElement(*doc_->GraphicObjects(), SLOT_ESCText, u"before", 0);
  AddColumn(SLOT_EDinCol, 10)->Basic()->SetElementName(u"log");
  AddTestElement(*group_->GroupObjects(), SLOT_ESCText, u"caption", 0);
  AddTestElement(*doc_->GraphicObjects(), SLOT_ESCText, u"after", 0);
  // The document's collection holds "before", the group, "after".
  doc_->GraphicObjects()->MoveItem(1, 0);

  // The process id in the name keeps test runs that go on at the same time out of each other's
  // directory.
  const fs::path dir = fs::temp_directory_path() / ("stavix-group-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const String file = FromUtf8((dir / "group.SLO").string());
  doc_->SaveToFile(file);
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadFromFileExt(file);
  // Removed before the first check, so that a failing assertion leaves no files behind.
  fs::remove_all(dir);

  std::vector<String> walk;
  // The walk enters a group right after naming it, so the members "log" and "caption" come before
  // "after", although they belong to another collection.
  for (TSClass_GraphicElementar* e : back->GraphicObjects()->AllElements())
    walk.push_back(e->Basic()->ElementName() + (e->Is<TSClass_GraphicGroup>() ? u"/group" : u""));
  EXPECT_EQ(walk, (std::vector<String>{u"before", u"G/group", u"log", u"caption", u"after"}));
  auto* g = back->GraphicObjects()->Element(1)->As<TSClass_GraphicGroup>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Basic()->Ident(), SLOT_EGroup);
  EXPECT_EQ(g->CountElementsByType(SLOT_EDinCol), 1);
  // The members know their group.
  EXPECT_EQ(g->Member(0)->GetGroup(), static_cast<IGraphicElementGroup*>(g));
}

TEST_F(GraphicGroupTest, MasterIsTheFirstMemberOfTheGreatestDepth) {
  // Ties go to the earlier member: with depths 10, 20, 20 index 1 wins. In the fourth case depths
  // 100 and 90 are passed over because their kinds cannot be master, and the depth 5 of index 2 is
  // enough. A depth must be above 0 to count at all.
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, double>> members;
    int master;  // index, -1 for none
  } cases[] = {
      {"equal greatest depths elect the first", {{SLOT_EDinCol, 10}, {SLOT_EAusbau, 20}, {SLOT_EProben, 20}}, 1},
      {"all depths 0: no master", {{SLOT_EDinCol, 0}, {SLOT_ESondi, 0}}, -1},
      {"negative depths: no master", {{SLOT_EDinCol, -3}}, -1},
      {"only master-capable kinds count", {{SLOT_EMSkala, 100}, {SLOT_ESCText, 90}, {SLOT_ESondi, 5}}, 2},
      {"the last may win", {{SLOT_EDinCol, 1}, {SLOT_EProben, 2}, {SLOT_ESondi, 3}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty group. The column pointers of the case before are invalid
    // from here on, which is why cols is built anew inside the loop.
    group_->GroupObjects()->FreeAll();
    std::vector<GroupTestColumn*> cols;
    for (auto [kind, depth] : c.members) cols.push_back(AddColumn(kind, depth));
    TSClass_GraphicElementar* master = group_->SetGroupMasterElement();
    EXPECT_EQ(master, c.master < 0 ? nullptr : cols[size_t(c.master)]);
    EXPECT_EQ(group_->GetGroupMasterElement(), master);
    // Exactly the elected column may carry the flag. With -1 no index matches, so every flag has
    // to be false.
    for (size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(cols[i]->IsMaster, int(i) == c.master);
  }
}

TEST_F(GraphicGroupTest, ANewMasterClearsTheCalculationsOfTheColumns) {
  GroupTestColumn* a = AddColumn(SLOT_EDinCol, 10);
  GroupTestColumn* b = AddColumn(SLOT_EAusbau, 5);
  // Has the greatest depth, 50, but a kind that cannot be master. It shows that the group's depth
  // and the clearing of calculations concern the depth columns only.
  GroupTestColumn* text = AddColumn(SLOT_ESCText, 50);
  group_->SetGroupMasterElement();
  for (auto* c : {a, b, text}) c->CalcOK = true;
  // The same master again: calculations stay valid.
  group_->SetGroupMasterElement();
  EXPECT_TRUE(a->CalcOK && b->CalcOK && text->CalcOK);
  b->MaxDepth = 30;
  // The depth 30 of b now beats the 10 of a. Both columns lose their calculation, since it was
  // made under the old master, while the text keeps its own.
  EXPECT_EQ(group_->SetGroupMasterElement(), b);
  EXPECT_FALSE(a->CalcOK);
  EXPECT_FALSE(b->CalcOK);
  EXPECT_TRUE(text->CalcOK);
  EXPECT_DOUBLE_EQ(group_->MaxTeufe, 30);
}

TEST(GraphicGroupScale, ScaleFromADataFieldIsRoundedHalfToEvenWithin1To30000) {
  // Halves go to the even neighbour: 250.5 gives 250 and 251.5 gives 252. A comma works as the
  // decimal sign. Both limits, 1 and 30000, are accepted.
  struct Case {
    const char16_t* text;
    bool taken;
    int32_t scale;
  } cases[] = {
      {u"250.5", true, 250}, {u"251.5", true, 252}, {u"250,5", true, 250}, {u"1", true, 1},
      {u"30000", true, 30000}, {u"0.5", false, 0}, {u"30001", false, 0}, {u"abc", false, 0},
      {u"", false, 0},       {u"-100", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    int32_t scale = 0;
    EXPECT_EQ(GroupScaleFromFieldText(c.text, scale), c.taken);
    // The value is compared only for accepted texts; the test leaves open what a refused text does
    // to the output.
    if (c.taken) {
      EXPECT_EQ(scale, c.scale);
    }
  }
}

TEST(GraphicGroupScale, AngleFactorFromADataField) {
  const double cos30 = std::cos(M_PI / 6);
  // The factor is the cosine of the angle, or its sine when the angle is counted from the
  // horizontal: 60 from the horizontal equals 30 from the vertical. Where that would give 0, as
  // for 90 from the vertical or 0 from the horizontal, the factor is 1. It is also 1 for an empty
  // text and for the values outside 0..90 tried here.
  struct Case {
    const char16_t* text;
    bool horizontal;
    double factor;
  } cases[] = {
      {u"30", false, cos30}, {u"0", true, 1.0},  {u"60", true, cos30}, {u"0", false, 1.0},
      {u"90", false, 1.0},   {u"91", false, 1.0}, {u"-5", false, 1.0}, {u"", false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_NEAR(GroupAngleFactorFromFieldText(c.text, c.horizontal), c.factor, 1e-12);
  }
}

TEST_F(GraphicGroupTest, ExploseGrowsAroundMembersButNotForFullHeightKinds) {
  // Group 100..1100 x 100..1100; a member reaching 20 beyond the right edge.
  GroupTestColumn* wide = AddColumn(SLOT_ESCText, 0, 600, 200, 520, 100);
  // The member ends at 600 + 520 = 1120, so the width grows from 1000 to 1020 while the left edge
  // stays. The result tells whether the group changed, so a second call with nothing left to do
  // gives false.
  EXPECT_TRUE(group_->Explose(0));
  EXPECT_EQ(group_->Basic()->XWide(), 1020);
  EXPECT_EQ(group_->Basic()->XPos(), 100);
  EXPECT_FALSE(group_->Explose(0));
  // A full-height member reaching below and above never changes the height.
  wide->SetElementPosition(600, 200, 100, 100);
  wide->SetExtention();
  // Spans 50..2050 vertically and would pull the group far down and up if its height counted. Its
  // horizontal span 200..300 lies inside the group, so no growth is due at all.
  AddColumn(SLOT_EMSkala, 0, 200, 50, 100, 2000);
  EXPECT_FALSE(group_->Explose(0));
  EXPECT_EQ(group_->Basic()->YPos(), 100);
  EXPECT_EQ(group_->Basic()->YWide(), 1000);
  // Left and upward growth moves the origin; the allowance adds to the right and bottom.
  AddColumn(SLOT_ESCText, 0, 40, 70, 100, 100);
  // The new member moves the left edge to 40 and the top to 70; the allowance of 10 is not taken
  // off these. The right edge stays at 1120 and the bottom at 1100, because the members with their
  // allowance end before them, apart from the full-height one, whose bottom at 2050 is again
  // ignored.
  EXPECT_TRUE(group_->Explose(10));
  EXPECT_EQ(group_->ExtR, (TRect{40, 70, 1120, 1100}));
}

TEST_F(GraphicGroupTest, MinimumLimitsNeverFallBelow100) {
  GroupTestColumn* c = AddColumn(SLOT_ESCText, 0, 200, 200, 10, 10);
  // 20 lies under the floor of 100, so the group's minimum width becomes 100, while the 1500 set
  // for the height is above it and is taken over.
  c->Basic()->SetMinXWide(20);
  c->Basic()->SetMinYWide(1500);
  EXPECT_TRUE(group_->CalcMinLimits());
  EXPECT_EQ(group_->Basic()->MinXWide(), 100);
  EXPECT_EQ(group_->Basic()->MinYWide(), 1500);
  // The member would end at 200 + 1500 = 1700 and the group begins at 100, which leaves 1600. The
  // height follows the member's place, not just the largest minimum.
  EXPECT_EQ(group_->Basic()->YWide(), 1600);  // the member at 200 needs 1500 below it
  EXPECT_EQ(group_->Basic()->XWide(), 1000);
  // Running it again on its own result reports no change.
  EXPECT_FALSE(group_->CalcMinLimits());
}

TEST_F(GraphicGroupTest, PlainCalculationCollectsFailuresOnlyInThePrimaryCalculation) {
  GroupTestColumn* a = AddColumn(SLOT_ESCText, 0);
  GroupTestColumn* bad = AddColumn(SLOT_ESCText, 0);
  GroupTestColumn* c = AddColumn(SLOT_ESCText, 0);
  bad->FailCalc = true;
  doc_->CalcAllDraw(nullptr, true);
  EXPECT_EQ(a->CalcCount, 1);
  // The column after the failing one was still calculated, so in the primary calculation one
  // failure does not end the run.
  EXPECT_EQ(c->CalcCount, 1);
  ASSERT_FALSE(doc_->ExceptionStack.empty());
  // Emptied first, so that the last check proves that the ordinary calculation throws its failure
  // on and does not also put it on the stack.
  doc_->EXCEPTION_ClearStack();
  EXPECT_THROW(doc_->CalcAllDraw(nullptr, false), std::runtime_error);
  EXPECT_TRUE(doc_->ExceptionStack.empty());
}

TEST_F(GraphicGroupTest, FramesCalculateTheMasterBeforeTheColumnsAfterIt) {
  // The kind alone turns the group into a frame here; the class stays the same. It must be set
  // before the calculation, which takes the master-first path only for frames.
  group_->Basic()->SetIdent(SLOT_SObjectFrame);
  GroupTestColumn* log = AddColumn(SLOT_EDinCol, 10);
  GroupTestColumn* well = AddColumn(SLOT_EAusbau, 20);
  // Starts at 500 with a height of 50, so the checks below can see the frame's own values, 100 and
  // 1000, replace both.
  GroupTestColumn* scale = AddColumn(SLOT_EMSkala, 0, 300, 500, 50, 50);
  doc_->CalcAllDraw(nullptr, false);
  EXPECT_TRUE(well->IsMaster);
  EXPECT_EQ(well->CalcCount, 1);      // the master once
  EXPECT_EQ(log->CalcCount, 1);       // after the master only
  EXPECT_EQ(scale->CalcCount, 2);     // with the others, then after the master
  // The full-height member takes the frame's height.
  EXPECT_EQ(scale->Basic()->YPos(), 100);
  EXPECT_EQ(scale->Basic()->YWide(), 1000);
  // A frame whose columns have no depth calculates its members plainly.
  log->MaxDepth = well->MaxDepth = 0;
  doc_->CalcAllDraw(nullptr, false);
  // One more for each column: without a master there is no separate pass, and nothing is
  // calculated twice.
  EXPECT_EQ(log->CalcCount, 2);
  EXPECT_EQ(well->CalcCount, 2);
}

// Before a page image is drawn, a frame that its data calculated and that
// nothing changed since keeps what it holds; any calculation or change, a
// primary calculation, another page or a stopped request calculates again.
TEST_F(GraphicGroupTest, TheImagePassKeepsAFrameCalculatedSinceItsLastChange) {
  group_->Basic()->SetIdent(SLOT_SObjectFrame);
  GroupTestColumn* log = AddColumn(SLOT_EDinCol, 10);
  GroupTestColumn* well = AddColumn(SLOT_EAusbau, 20);
  // Reads both counters at the moment of the call. The checks compare with the counts after the
  // first calculation, so they do not depend on how many calculations that one took.
  const auto counts = [&] { return std::pair{log->CalcCount, well->CalcCount}; };
  group_->CalcDrawDC();
  const auto once = counts();
  doc_->CalcChangedDraw();
  EXPECT_EQ(counts(), once);
  // any change takes an epoch
  TakeCalculationEpoch();
  doc_->CalcChangedDraw();
  EXPECT_EQ(counts(), (std::pair{once.first + 1, once.second + 1}));
  // the calculation of every element never keeps anything
  doc_->CalcAllDraw();
  EXPECT_EQ(counts(), (std::pair{once.first + 2, once.second + 2}));
  // what the primary calculation leaves (failures collected) is not kept
  doc_->CalcAllDraw(nullptr, true);
  doc_->CalcChangedDraw();
  // Two more than after the step before: one from the primary calculation itself and one because
  // the image pass did not keep its result.
  EXPECT_EQ(counts(), (std::pair{once.first + 4, once.second + 4}));
  // a frame calculated on a drawing device is not kept either
  gfx::MeasureDC boxes(gfx::TextMeasure::FixedAdvance);
  // This calculation adds one and the image pass after it adds another, which takes the total from
  // 4 to 6.
  group_->CalcDraw(&boxes);
  doc_->CalcChangedDraw();
  EXPECT_EQ(counts(), (std::pair{once.first + 6, once.second + 6}));
  // a stopped request stops before the calculation
  auto flag = std::make_shared<std::atomic<bool>>(true);
  {
    // The deadline lies an hour ahead, so only the flag, which is already true, can stop the
    // request.
    TRequestScope request(TRequestScope::TClock::now() + std::chrono::hours(1), flag);
    // The stop is caught by hand because its error number matters as well as its type; coming past
    // the call counts as a failure.
    try {
      doc_->CalcChangedDraw();
      ADD_FAILURE() << "no stop";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 61171);
    }
  }
}

TEST_F(GraphicGroupTest, ParentUpdateAlignsColumnsOutsideThePrimaryCalculationOnly) {
  GroupTestColumn* a = AddColumn(SLOT_EDinCol, 10, 200, 200);
  GroupTestColumn* b = AddColumn(SLOT_EProben, 5, 400, 300);
  a->Basic()->SetBasePY(30);
  b->Basic()->SetBasePY(10);
  doc_->FQ4_PrimaryCalc = true;
  // During the primary calculation the update must leave b at 300 and must not mark it as moved.
  group_->ParentUpdate(*a, SLPU_Move);
  EXPECT_EQ(b->Basic()->YPos(), 300);
  EXPECT_FALSE(b->WasVertMoved);
  doc_->FQ4_PrimaryCalc = false;
  group_->ParentUpdate(*a, SLPU_Move);
  // The depth origin of a lies at 230, and b is placed so that its own origin, 10 below its top,
  // falls on the same height.
  EXPECT_EQ(b->Basic()->YPos(), 220);  // 200 + 30 - 10
  EXPECT_TRUE(b->WasVertMoved);
  // The state that marks a running update must be over once the call returns. The moved mark of b,
  // in contrast, stays until ResetMoveStatus clears it.
  EXPECT_FALSE(group_->InParentUpdate());
  group_->ResetMoveStatus();
  EXPECT_FALSE(b->WasVertMoved);
}

TEST_F(GraphicGroupTest, MovingTheGroupMovesItsMembersOnce) {
  GroupTestColumn* a = AddColumn(SLOT_EDinCol, 10, 200, 200);
  GroupTestColumn* b = AddColumn(SLOT_EDinCol, 5, 400, 300);
  group_->MoveBy(10, 20);
  auto pos = [](const TSClass_GraphicElementar* e) {
    return std::pair(e->Basic()->XPos(), e->Basic()->YPos());
  };
  EXPECT_EQ(pos(group_), std::pair(110, 120));
  // Exactly one shift by 10, 20. If a member were moved by the group and again by the update of
  // another member, a would stand at 220, 240. Both columns also keep their vertical distance of
  // 100.
  EXPECT_EQ(pos(a), std::pair(210, 220));
  EXPECT_EQ(pos(b), std::pair(410, 320));
}

TEST_F(GraphicGroupTest, DocumentDrawsMembersThroughTheirGroup) {
  auto* a = AddTestElement(*group_->GroupObjects(), SLOT_ESCText, u"a", 0);
  auto* b = AddTestElement(*group_->GroupObjects(), SLOT_ESCText, u"b", 0);
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  TSL_DrawOptions opt;
  // Larger than the page in both directions, so clipping leaves out nothing that lies on it.
  opt.ClipRect = TRect{0, 0, 3000, 3000};
  doc_->DrawAll(nullptr, nullptr, world, opt);
  // One draw each: the document reaches the members through the group and must not draw them a
  // second time as elements of its own.
  EXPECT_EQ(a->DrawCount, 1);
  EXPECT_EQ(b->DrawCount, 1);
}

TEST_F(GraphicGroupTest, SelectionAndLayersPassToMembers) {
  auto* a = AddTestElement(*group_->GroupObjects(), SLOT_ESCText, u"a", 0);
  auto* b = AddTestElement(*group_->GroupObjects(), SLOT_ESCText, u"b", 0);
  a->Basic()->SetSelected(true);
  std::vector<TSClass_GraphicElementar*> held;
  // The selected member is counted although its group is not selected, and it is added to the
  // list.
  EXPECT_EQ(group_->CountSelected(0, false, held), 1);
  EXPECT_EQ(held, (std::vector<TSClass_GraphicElementar*>{a}));
  // Only the selected member changes layer while the group is not selected...
  group_->ChangeLayer(3, true);
  EXPECT_EQ(a->Layer(), 3);
  EXPECT_EQ(b->Layer(), 0);
  // ...a selected group takes all its members along.
  group_->SetSelectionFlag(true);
  // Selecting the group clears the marks of its members, so a member is not held both by itself
  // and through the group.
  EXPECT_FALSE(a->Basic()->Selected());
  group_->ChangeLayer(4, true);
  EXPECT_EQ(group_->Layer(), 4);
  EXPECT_EQ(a->Layer(), 4);
  EXPECT_EQ(b->Layer(), 4);
  // CountSelected is given the list to fill, so what the first call left there has to go before
  // the contents are compared.
  held.clear();
  // The group counts as one and its members are not listed, although they are on the same layer.
  EXPECT_EQ(group_->CountSelected(4, false, held), 1);
  EXPECT_EQ(held, (std::vector<TSClass_GraphicElementar*>{group_}));
}

TEST_F(GraphicGroupTest, FullRecalculationRefreshesTheDataOfEveryTopLevelGroup) {
  auto* frame = AddTestElement<GroupTestFrame>(*doc_->GraphicObjects(), SLOT_EGroup, u"F", 0);
  doc_->FullReCalculation(true);
  // Exactly one refresh, with the request to clear the query parameters passed on to the frame.
  EXPECT_EQ(frame->Refreshed, 1);
  EXPECT_TRUE(frame->LastClear);
}

TEST_F(GraphicGroupTest, StartOnDataSequenceResetsTheRange) {
  auto* frame = AddTestElement<GroupTestFrame>(*doc_->GraphicObjects(), SLOT_SObjectFrame, u"F", 0);
  // While the option is off, the call must leave the fixed range 5..50 alone.
  frame->ResetStartOnDataSequence();
  EXPECT_FALSE(frame->Params->AutoRange());
  EXPECT_EQ(frame->Params->RangeTo(), 50);
  // With the option on, the same call switches to the automatic range and sets both limits back to
  // 0.
  frame->Params->SetStartOnDataSequence(true);
  frame->ResetStartOnDataSequence();
  EXPECT_TRUE(frame->Params->AutoRange());
  EXPECT_EQ(frame->Params->RangeFrom(), 0);
  EXPECT_EQ(frame->Params->RangeTo(), 0);
}

TEST_F(GraphicGroupTest, MembersAreAskedForDocumentChangesAndClickableAreas) {
  GroupTestColumn* first = AddColumn(SLOT_EVarPict, 0);
  GroupTestColumn* changed = AddColumn(SLOT_EVarPict, 0);
  GroupTestColumn* last = AddColumn(SLOT_EVarPict, 0);
  GroupTestColumn* other = AddColumn(SLOT_ESCText, 0);
  EXPECT_FALSE(group_->ADCDataChanged(nullptr));
  changed->AdcChanged = true;
  // This one would answer true as well, but its kind is not asked about document changes, as its
  // count of 0 shows below.
  other->AdcChanged = true;
  EXPECT_TRUE(group_->ADCDataChanged(nullptr));
  // Every picture is asked, also after one answered true; other kinds are not.
  EXPECT_EQ(first->AdcAsked, 2);
  EXPECT_EQ(last->AdcAsked, 2);
  EXPECT_EQ(other->AdcAsked, 0);

  auto items = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  group_->PORTAL_GetLinkMap(TWO_System::CreatePage(2100, 2970), *items);
  // Clickable areas are collected from members of every kind used here, once each.
  for (auto* m : {first, changed, last, other}) EXPECT_EQ(m->LinkMapCalls, 1);
}

TEST_F(GraphicGroupTest, PortalCheckReportsUnusedFrameQueriesAndMissingSources) {
  auto* frame = AddTestElement<GroupTestFrame>(*doc_->GraphicObjects(), SLOT_SObjectFrame, u"F", 0);
  frame->Queries = {u"Master", u"Used", u"Unused"};
  auto add = [&](std::vector<String> sources) {
    auto* c = AddTestElement<GroupTestColumn>(*frame->GroupObjects(), SLOT_ESCText, String(), 0);
    c->Sources = std::move(sources);
  };
  // Two members name the missing source, yet the report holds it once.
  add({u"-> Used", u"-> Missing"});
  add({u"-> Missing"});
  String protocol;
  frame->PORTAL_CheckGraphic(protocol);
  // Unused queries come before missing sources, and each entry is a line of its own with a leading
  // dash and a CR LF at its end. "Master" is unused too but does not appear.
  EXPECT_EQ(protocol, u"- " + GetMessageFmt(1567, {String(u"-> Unused")}) + u"\r\n- " +
                          GetMessageFmt(1575, {String(u"-> Missing")}) + u"\r\n");
  // All used: nothing to report, the master query need not be used.
  frame->Queries = {u"Master", u"Used", u"Missing"};
  protocol.clear();
  frame->PORTAL_CheckGraphic(protocol);
  EXPECT_EQ(protocol, u"");
  // The frame finds its queries by name in any letter case.
  frame->Queries = {u"Master", u"USED", u"missing"};
  protocol.clear();
  frame->PORTAL_CheckGraphic(protocol);
  EXPECT_EQ(protocol, u"");
}

TEST_F(GraphicGroupTest, PageDepthsOfTheMembersGiveTheDepthRangeOfAPage) {
  // Without scale parameters the outputs stay as they are.
  double beg = 7, end = 8;
  // The three odd starting values make it visible if the call writes to an output.
  int32_t minY = 9;
  group_->GetMaxPageBegEndT(1, beg, end, minY);
  EXPECT_EQ(beg, 7);
  EXPECT_EQ(end, 8);
  EXPECT_EQ(minY, 9);

  // Pages of 10 m from 20 (user breaks): the members' own depth calculation
  // answers their page depths.
  auto* frame = AddTestElement<GroupTestFrame>(*doc_->GraphicObjects(), SLOT_SObjectFrame, u"F", 0);
  frame->SetElementPosition(100, 100, 1000, 1000);
  // Matters only when the origin is moved: it is the 40 that separates the expected 230 and 270
  // below.
  frame->MaxBasePY = 40;
  TSClass_ScaleParams& p = *frame->Params;
  p.SetUserBreak(true);
  p.SetUserBreakBy(10);
  // Breaks fall on multiples of 10, so a range from 25 starts its first page at 20 and ends it at
  // 30.
  p.SetRangeFrom(25);
  auto add = [&](uint16_t kind, int32_t y, double minDepth, bool calculated) {
    auto* c = AddTestElement<GroupTestColumn>(*frame->GroupObjects(), kind, String(), 0);
    c->SetElementPosition(200, y, 100, 500);
    c->Basic()->SetBasePY(30);
    c->MinDepth = minDepth;
    // All members claim to have a picture, so a member can be left out only for its kind or for
    // not being calculated.
    c->Pict = true;
    c->CalcOK = calculated;
    return c;
  };
  add(SLOT_ESondi, 300, -3, true);   // starts 200 below the frame, its depth origin 30 lower
  add(14, 250, -2, true);            // higher, and above the origin with the automatic range
  add(14, 120, -9, false);           // not calculated: left out
  add(SLOT_ESCText, 110, -9, true);  // not a depth column: left out
  // The expected height comes from the first member: 300 - 100 + 30 = 230, although the second
  // lies higher, at 250 - 100 + 30 = 180; the first has the smaller depth, -3 against -2. A moved
  // origin adds the frame's 40 and gives 270. The automatic range begins at -3 instead of 20. A
  // page that does not exist gives an inverted range, 1e10 to -1e10, and the largest integer, so
  // that comparing any real value with these replaces them.
  struct Case {
    const char* name;
    int32_t page;
    bool autoRange, moveNullBase;
    double beg, end;
    int32_t minY;
  } cases[] = {
      {"page 1", 1, false, false, 20, 30, 230},
      {"page 1, origin moved", 1, false, true, 20, 30, 270},
      {"page 1, automatic range from the smallest depth", 1, true, false, -3, 30, 230},
      {"page 2 (the frame has one page)", 2, false, false, 1e10, -1e10, std::numeric_limits<int32_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both switches are set for each case because all cases share the same parameters.
    p.SetAutoRange(c.autoRange);
    p.SetMoveNullBase(c.moveNullBase);
    frame->GetMaxPageBegEndT(c.page, beg, end, minY);
    EXPECT_EQ(beg, c.beg);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(minY, c.minY);
  }
  // A log column (kind 14) whose range begins above the depth origin starts
  // at its own top; the well (kind 35) keeps its origin.
  static_cast<GroupTestColumn*>(frame->Member(1))->MinDepth = -5;
  p.SetAutoRange(true);
  p.SetMoveNullBase(false);
  // The second member now has the smallest depth, -5, and so decides the result: 250 - 100 = 150,
  // without the 30 down to its depth origin.
  frame->GetMaxPageBegEndT(1, beg, end, minY);
  EXPECT_EQ(beg, -5);
  EXPECT_EQ(minY, 150);
}

TEST_F(GraphicGroupTest, SavingWithoutEmbeddedElementsRestoresTheMemberList) {
  GroupTestColumn* kept = AddColumn(SLOT_ESCText, 0);
  GroupTestColumn* embedded = AddColumn(SLOT_ESCText, 0);
  group_->EMDLAYOUTS_SaveToBuffer();
  // The document takes the elements of embedded layouts out while it writes.
  group_->GroupObjects()->Delete(embedded);
  // Taking the element out must not destroy it, because the restore puts back the same pointer,
  // which is compared below.
  EXPECT_EQ(group_->MemberCount(), 1);
  group_->EMDLAYOUTS_RestoreFromBuffer();
  // The restored list has the old order, with the kept member first.
  ASSERT_EQ(group_->MemberCount(), 2);
  EXPECT_EQ(group_->Member(0), kept);
  EXPECT_EQ(group_->Member(1), embedded);
  // Without a buffer a restore changes nothing.
  group_->EMDLAYOUTS_RestoreFromBuffer();
  // The first restore used up the buffer. If it were still there, a second restore could put
  // members in twice.
  EXPECT_EQ(group_->MemberCount(), 2);
}

TEST_F(GraphicGroupTest, ParametersAreSetLevelZeroInReverseThenLevelOne) {
  std::vector<GroupTestColumn*> order;
  std::vector<GroupTestColumn*> cols;
  // By index, level 0 holds 0, 2, 4 and level 1 holds 1, 3. The expected order is therefore 4, 2,
  // 0 and then 1, 3. The member of level 2, index 5, is not called.
  for (uint8_t level : {0, 1, 0, 1, 0, 2}) {
    cols.push_back(AddColumn(SLOT_ESCText, 0));
    cols.back()->Level = level;
    cols.back()->ParamsOrder = &order;
  }
  group_->SetGroupElementParams();
  EXPECT_EQ(order, (std::vector<GroupTestColumn*>{cols[4], cols[2], cols[0], cols[1], cols[3]}));
  // The sorter holds the members of levels 0 and 1 only, five of the six.
  EXPECT_EQ(group_->LinkSorter().size(), 5u);
}

TEST_F(GraphicGroupTest, RemoveElementsByTypeRenumbersTheRest) {
  AddColumn(SLOT_EDinCol, 1);
  AddColumn(SLOT_ESCText, 1);
  AddColumn(SLOT_EAusbau, 1);
  GroupTestColumn* last = AddColumn(SLOT_ESCText, 1);
  group_->RemoveElementsByType({SLOT_EDinCol, SLOT_EAusbau});
  ASSERT_EQ(group_->MemberCount(), 2);
  EXPECT_EQ(group_->Member(1), last);
  // Was the fourth member with index 3; after two removals its SortID has to match its new place,
  // 1.
  EXPECT_EQ(last->SortID, 1);
  EXPECT_EQ(group_->CountElementsByType(SLOT_ESCText), 2);
}

// ----------------------------------------------------------------------------- loaded-object cache

// A SQLite database "Demo" in the application's registry with the projects
// DEMO01 and DEMO02; DEMO01 holds locations 1 (elevation 102.5) and 2.
class LoadedObjectsTest : public ::testing::Test {
 protected:
  // The order matters: the location type and the extra head field must be in the table
  // descriptions before the location tables are checked, and the tables must exist before the rows
  // go in.
  void SetUp() override {
    sqtest::PrepareQueries();
    db_ = sqtest::OpenTwoProjectRegistry("grp", folder_);
    sqtest::AddTestLocType(*db_);
    // The head table also holds the elevation.
    TSClass_TableStructure* head = db_->DatabaseOTD()->TableStructures()->TableStructureByDescriptor(u"TLHEAD");
    head->FieldDefs()->AddField(u"ZCOORDB", u"N", 10, 2);
    head->FieldDefs()->RenumberFieldCnt();
    // Comes after the field was added, since the inserts below write ZCOORDB to the head table as
    // well as to the register.
    db_->TABLES_CheckObjectTypeLOCTables(u"TESTLOC");
    for (int loc : {1, 2}) {
      const String n = IntToStr(loc);
      db_->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, ZCOORDB, LONGNAME) "
                      u"VALUES ('DEMO01', " + n + u", 'TESTLOC', 'DEMO01000" + n + u"TES000', " +
                      (loc == 1 ? u"102.5" : u"98") + u", 'B" + n + u"')");
      db_->ExecuteSQL(u"INSERT INTO STAVIX_LOC_TLHEAD (PRJ_ID, LOCID, ZCOORDB, REMARK) VALUES ('DEMO01', " + n +
                      u", " + (loc == 1 ? u"102.5" : u"98") + u", 'r')");
    }
    // Belongs to the inventory services and not to the test; the fixture only keeps the pointer
    // for its calls.
    project_ = PJO_InventoryServices().VirtualProjectNeeded(*db_, u"DEMO01");
    ASSERT_NE(project_, nullptr);
    cache_ = TS_Stavix::CreateRoot<TSClass_LoadedStavixObjects>();
  }

  void TearDown() override {
    // The cached objects go first, while the application with its database and projects still
    // exists. After the next line db_ and project_ must not be used.
    cache_.reset();
    FreeStavixApplication();
    FreeStavixConfig();
    // The services outlive the test, so the setting is cleared to keep it from reaching the next
    // one.
    PJO_OpenServices().MainConfigFileName = nullptr;
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(folder_, ec);
  }

  std::string folder_;
  TPJO_Database* db_ = nullptr;
  TSClass_DatabaseProject* project_ = nullptr;
  StavixPtr<TSClass_LoadedStavixObjects> cache_;
};

TEST_F(LoadedObjectsTest, LoadedLocationsAreFoundByProjectAndNumber) {
  TSClass_LoadedStavixObject* one = cache_->AddLStavixObject(*project_, 1);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(one->LoadedObject(), nullptr);
  EXPECT_EQ(one->ObjectPrjID(), u"DEMO01");
  EXPECT_EQ(one->ObjectID(), 1);
  // The loaded object builds its identifier with "LOC000", whereas the stored row ends in
  // "TES000".
  EXPECT_EQ(one->ObjectINVID(), u"DEMO010001LOC000");
  EXPECT_EQ(one->ObjectDescriptor(), u"TESTLOC");
  EXPECT_DOUBLE_EQ(one->Elevation(), 102.5);
  TSClass_LoadedStavixObject* two = cache_->AddLStavixObject(*project_, 2);

  // A key is read as six characters of project and four digits of number; what follows is ignored,
  // so "DEMO010001TES000" finds the entry despite its other ending. Letter case counts. A letter
  // among the digits, a key that is too short, a number that was not loaded and another project
  // all give null, not an error.
  struct Case {
    const char16_t* key;
    TSClass_LoadedStavixObject* found;
  } cases[] = {
      {u"DEMO010001", one},       {u"DEMO010002", two},  {u"DEMO010001TES000", one},
      {u"DEMO01000X", nullptr},   {u"DEMO010000", nullptr}, {u"demo010001", nullptr},
      {u"DEMO0", nullptr},        {u"DEMO020001", nullptr}, {u"DEMO0100", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.key));
    EXPECT_EQ(cache_->FindLStavixObject(StringView(c.key)), c.found);
  }
  EXPECT_EQ(cache_->FindLStavixObject(u"DEMO01", 2), two);

  // The same location twice: two entries, the lookup answers the first.
  TSClass_LoadedStavixObject* again = cache_->AddLStavixObject(*project_, 1);
  // Adding does not look for an entry that is already there; a caller who wants one entry per
  // location has to search first.
  EXPECT_NE(again, one);
  EXPECT_EQ(cache_->Count(), 3);
  EXPECT_EQ(cache_->FindLStavixObject(u"DEMO01", 1), one);
  // Removes a single entry, the first match, so the second one becomes what the search finds. The
  // pointer one is not used after this.
  cache_->RemoveStavixObject(u"DEMO01", 1);
  EXPECT_EQ(cache_->Count(), 2);
  EXPECT_EQ(cache_->FindLStavixObject(u"DEMO01", 1), again);
  // Removing a location that is not in the cache is allowed and changes nothing.
  cache_->RemoveStavixObject(u"DEMO01", 7);
  EXPECT_EQ(cache_->Count(), 2);
}

TEST_F(LoadedObjectsTest, AFailedLoadLeavesTheCacheUnchanged) {
  cache_->AddLStavixObject(*project_, 1);
  // The project has no location 99. The error reaches the caller, and no half-filled entry may
  // stay in the list.
  EXPECT_ANY_THROW(cache_->AddLStavixObject(*project_, 99));
  EXPECT_EQ(cache_->Count(), 1);
}

TEST_F(LoadedObjectsTest, FormulaObjectsAreLoadedOnceThroughTheDatabase) {
  TSClass_StavixObject* o = cache_->FormelStavixObjectNeeded(*db_, u"DEMO010002", TTableTypeSet());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ObjectID(), 2);
  // The longer key names the same location, so the object loaded before is returned and the count
  // stays at 1.
  EXPECT_EQ(cache_->FormelStavixObjectNeeded(*db_, u"DEMO010002TES000", TTableTypeSet()), o);
  EXPECT_EQ(cache_->Count(), 1);
  // A key without a number is answered with null, while a complete key whose location does not
  // exist is an error.
  EXPECT_EQ(cache_->FormelStavixObjectNeeded(*db_, u"DEMO01", TTableTypeSet()), nullptr);
  EXPECT_ANY_THROW(cache_->FormelStavixObjectNeeded(*db_, u"DEMO010099", TTableTypeSet()));
  EXPECT_EQ(cache_->Count(), 1);
}

TEST_F(LoadedObjectsTest, ScaleAndAngleAreTakenFromTheFrameObject) {
  RegisterLayoutTestClasses();
  RegisterGroupTestClasses();
  auto frame = TS_Stavix::CreateRoot<GroupTestFrame>();
  TSClass_ScaleParams& p = *frame->Params;
  // A name between dollar signs is read from the frame object, here the elevation 102.5 of
  // location 1; the angle next to it is given as plain text.
  p.SetScaleField(u"$ZCOORDB$");
  p.SetAngleField(u"30");
  // Without a frame object nothing is read; the angle factor starts at 1.
  frame->CheckScaleField();
  EXPECT_EQ(int32_t(p.Scale()), 500);
  EXPECT_DOUBLE_EQ(p.AngleFactor, 1.0);
  frame->FirstObject = cache_->AddLStavixObject(*project_, 1)->LoadedObject();
  // Taking a scale from the field also switches off the automatic scale and fit to page, which
  // would otherwise compete with the fixed value.
  frame->CheckScaleField();
  EXPECT_EQ(int32_t(p.Scale()), 102);  // 102.50, the half to the even neighbour
  EXPECT_FALSE(p.AutoScale());
  EXPECT_FALSE(p.FitToPage());
  EXPECT_NEAR(p.AngleFactor, std::cos(M_PI / 6), 1e-12);
  // A scale outside 1..30000 changes nothing.
  p.SetAutoScale(true);
  p.SetFitToPage(true);
  // One above the upper limit. Scale and angle are judged separately, so the refused scale does
  // not stop the new angle from being applied.
  p.SetScaleField(u"30001");
  p.SetAngleField(u"0");
  // Counted from the horizontal, 0 gives the factor 1, which differs from the value left by the
  // call before and so proves that it was set again.
  p.SetAngleNullHorizontal(true);
  frame->CheckScaleField();
  EXPECT_EQ(int32_t(p.Scale()), 102);
  EXPECT_TRUE(p.AutoScale());
  EXPECT_TRUE(p.FitToPage());
  EXPECT_DOUBLE_EQ(p.AngleFactor, 1.0);
}

TEST_F(LoadedObjectsTest, GroupsLoadLocationsOnceThroughTheirDatabase) {
  RegisterLayoutTestClasses();
  RegisterGroupTestClasses();
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  auto* frame = AddTestElement<GroupTestFrame>(*doc->GraphicObjects(), SLOT_SObjectFrame, u"F", 0);
  auto* member = AddTestElement(*frame->GroupObjects(), SLOT_ESCText, u"m", 0);
  // Without a database: nothing is loaded, members have no database object.
  EXPECT_EQ(frame->DATA_TryLoadLocation(u"DEMO01", 1), nullptr);
  EXPECT_EQ(member->INFO_GetDataBaseSV(), nullptr);
  frame->DataBase = db_;
  ASSERT_NE(member->INFO_GetDataBaseSV(), nullptr);
  // A member has no database object of its own and hands out the one of its frame.
  EXPECT_EQ(member->INFO_GetDataBaseSV(), frame->GetDatabaseSV());
  TSClass_StavixObject* one = frame->DATA_TryLoadLocation(u"DEMO01", 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->ObjectID(), 1);
  // The second request gets the same pointer from the frame's cache, and the count of 1 confirms
  // that nothing was added.
  EXPECT_EQ(frame->DATA_TryLoadLocation(u"DEMO01", 1), one);
  EXPECT_EQ(frame->LoadedSVs()->Count(), 1);
  // A location that cannot be loaded: a problem of the primary calculation,
  // an error otherwise.
  doc->FQ4_PrimaryCalc = true;
  // The flag on the document decides how the failure is reported: null with an entry on the
  // exception stack, or an exception to the caller.
  EXPECT_EQ(frame->DATA_TryLoadLocation(u"DEMO01", 99), nullptr);
  EXPECT_FALSE(doc->ExceptionStack.empty());
  doc->FQ4_PrimaryCalc = false;
  EXPECT_ANY_THROW(frame->DATA_TryLoadLocation(u"DEMO01", 99));
  // Neither of the two failed attempts left an entry; only location 1 is held.
  EXPECT_EQ(frame->LoadedSVs()->Count(), 1);
}

}  // namespace
}  // namespace stavix
