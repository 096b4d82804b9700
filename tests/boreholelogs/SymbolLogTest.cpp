// The special symbol log: its settings classes, the pictures from the
// location of its frame, its calculation beside a master, where it hands
// its marks to the mark drawing, its legend items and the objects of a
// multi-object frame it uses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BoreholeLogTestSetUp.h"
#include "ExportedBlockNames.h"
#include "FakeLocatedElement.h"
#include "OnePageTestDocument.h"
#include "SettingsRoundTrip.h"
#include "TempSignRegistry.h"
#include "TestElementGroup.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_DrawSymbolLog.h"
#include "boreholelogs/TS_LegendItems.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_TranslationTypes.h"
#include "graphics/World.h"

namespace stavix {

// A prepared location: whether it has the table, its standard and the
// special pictures it finds.
struct FakeSymbolLocationState {
  // These fields are the answers a test prepares. They can be changed between two builds, since
  // the location reads them at the time of each call.
  bool HasTable = true;
  int32_t Standard = 1;
  std::vector<TSVO_SpecialPic> Pictures;
  // What the element asked.
  String Desc;
  // This and the neighbouring request fields are overwritten by every CalcSpecialPictures call, so
  // they show the latest request only.
  int32_t GroupCode = 0;
  bool UseComponentData = false;
};

// The location shares its state with the fixture through a shared_ptr. The test can thus change
// the answers after the location exists, and can read what was asked even when the location itself
// is gone.
class FakeSymbolLocation final : public ISymbolLogLocation {
 public:
  explicit FakeSymbolLocation(std::shared_ptr<FakeSymbolLocationState> s) : s_(std::move(s)) {}
  bool HasTableStructure(const String&) const override { return s_->HasTable; }
  int32_t TableStandard(const String&) const override { return s_->Standard; }
  bool CalcSpecialPictures(const String& desc, int32_t group, bool components, TSVO_SpecialPics& pics) override {
    s_->Desc = desc;
    s_->GroupCode = group;
    s_->UseComponentData = components;
    // Pictures are appended without emptying the list first, and the result says whether the list
    // holds anything, including entries the caller already had.
    for (const TSVO_SpecialPic& p : s_->Pictures) pics.Add(p);
    return pics.Count() > 0;
  }

 private:
  std::shared_ptr<FakeSymbolLocationState> s_;
};

class TestSymbolLog : public FakeLocatedElement<TSClass_DrawSymbolLog, FakeSymbolLocation, FakeSymbolLocationState> {
  STAVIX_CLASS(TestSymbolLog, TSClass_DrawSymbolLog)
 public:
  // A null Location stands for an element without a frame object, which is how the tests switch
  // that case on.
  bool HasFrameObject() const override { return Location != nullptr; }
  // The description is fixed, so the location is asked for "LAYERS:V1" whatever the data source
  // settings contain.
  String DataSourceDesc() const override { return u"LAYERS:V1"; }
};
STAVIX_IMPLEMENT_CLASS(TestSymbolLog, TSClass_DrawSymbolLog)

// A master column of fixed pages.
class FakeSymbolMaster : public TSClass_GraphicElementar {
  STAVIX_CLASS(FakeSymbolMaster, TSClass_GraphicElementar)
 public:
  // The inherited items are set up first, then the basic settings are added as item 1.
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  // There is a single page, and its limits ignore the page index. A test moves the page by
  // assigning Begin and End and building again.
  int32_t GetPageC() const override { return 1; }
  double GetPageBeg(int32_t) const override { return Begin; }
  double GetPageEnd(int32_t) const override { return End; }
  double Begin = 0, End = 20;
};
STAVIX_IMPLEMENT_CLASS(FakeSymbolMaster, TSClass_GraphicElementar)

// A group element of a given kind (a multi-object frame).
class FakeFrameGroup : public TSClass_GraphicElementar, public IGraphicElementGroup {
  STAVIX_CLASS(FakeFrameGroup, TSClass_GraphicElementar)
 public:
  // The basic settings child is needed because the test gives this group its slot ident through
  // Basic().
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  // The extent equals the 2100 by 2970 page the drawing helpers use. The remaining overrides do
  // nothing or return neutral values, so this group offers no master element.
  TRect GroupExtent() const override { return TRect{0, 0, 2100, 2970}; }
  bool InParentUpdate() const override { return false; }
  void ParentUpdate(TSClass_GraphicElementar&, TSL_PUType) override {}
  TSClass_GraphicElementar* SetMasterElementInGroup() override { return nullptr; }
  void CreateAllPictures() override {}
  void CheckScaleField() override {}
  int32_t GroupPageCount() const override { return 1; }
};
STAVIX_IMPLEMENT_CLASS(FakeFrameGroup, TSClass_GraphicElementar)

namespace {

using gfx::RecordKind;

// Only the first two consistency entries get a draw type. Pic(8, 12, 42, 30) is a layer from 8 to
// 12 m with type 42 first and 30 second, while Pic(0, 2, 30) sets the second type to 0.
TSVO_SpecialPic Pic(double hg, double lg, uint8_t first, uint8_t second = 0) {
  TSVO_SpecialPic p;
  p.HG = hg;
  p.LG = lg;
  p.Konsistenz[0].DrType = first;
  p.Konsistenz[1].DrType = second;
  return p;
}

class SymbolLogTest : public ::testing::Test {
 protected:
  // The master's CalcOK is set by hand because its own calculation is never run here. Log and
  // master share the top 100 and the height 2000, and the log stands at x 100 with width 40, from
  // which the expected mark positions follow.
  void SetUp() override {
    PrepareBoreholeLogTests();
    AddLegendItemClasses();
    group_->ParentStavix = document_.get();
    master_ = TS_Stavix::CreateRuntime<FakeSymbolMaster>(group_.get());
    master_->SetElementPosition(300, 100, 400, 2000);
    master_->CalcOK = true;
    group_->Master = master_.get();
    log_ = TS_Stavix::CreateRuntime<TestSymbolLog>(group_.get());
    log_->SetDefaults();
    log_->SetElementPosition(100, 100, 40, 2000);
    state_ = std::make_shared<FakeSymbolLocationState>();
    log_->Location = state_;
  }
  TSClass_SymbolLogDataSource& Source() { return *log_->SymbolLogParams()->SymbolLogDataSource(); }
  // Pictures are created before the calculation, which works on them. Tests call this again after
  // every change to the location, the master or the settings that affect the build.
  void Build() {
    log_->CreateElementPictures();
    gfx::MeasureDC dc;
    log_->CalcDraw(&dc);
  }
  // The rectangles drawn on the active page.
  std::vector<TRect> DrawnRectangles(TSL_DrawOptions opt = {}) {
    // Fixed text advances keep the recording independent of installed fonts. The recording area
    // and the page have the same size.
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
    log_->DrawToDevice(&dc, nullptr, TWO_System::CreatePage(2100, 2970), opt, TSL_RenderSettings{});
    std::vector<TRect> r;
    for (const gfx::TRecord& x : dc.Recording().Records)
      if (x.Kind == RecordKind::Rectangle) r.push_back(TRect{x.I[0], x.I[1], x.I[2], x.I[3]});
    return r;
  }
  // Colours are listed in the order the pens were selected, and selections without a pen object
  // are skipped, so the first entry belongs to the first real pen.
  std::vector<gfx::TColor> DrawnPenColors(TSL_DrawOptions opt) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
    log_->DrawToDevice(&dc, nullptr, TWO_System::CreatePage(2100, 2970), opt, TSL_RenderSettings{});
    std::vector<gfx::TColor> r;
    for (const gfx::TRecord& x : dc.Recording().Records)
      if (x.Kind == RecordKind::SelectPen && x.PenObj) r.push_back(x.PenObj->Color);
    return r;
  }

  // Members are destroyed in reverse order, so the log and the master are released before the
  // group they were created for, and the group before the document. Keep this order when adding
  // members.
  StavixPtr<OnePageTestDocument> document_ = TS_Stavix::CreateRoot<OnePageTestDocument>();
  StavixPtr<TestElementGroup> group_ = TestElementGroup::WithDepthLayout();
  StavixPtr<FakeSymbolMaster> master_;
  StavixPtr<TestSymbolLog> log_;
  std::shared_ptr<FakeSymbolLocationState> state_;
};

TEST_F(SymbolLogTest, ClassesDefaultsNamesAndRoundTrip) {
  const struct {
    uint16_t Id;
    const TS_ClassInfo* Class;
  } ids[] = {{198, &TSClass_SymbolLog::StaticClassInfo()},
             {199, &TSClass_DrawSymbolLog::StaticClassInfo()},
             {200, &TSClass_SymbolLogDataSource::StaticClassInfo()}};
  for (const auto& c : ids) EXPECT_EQ(GetStavixClass(c.Id), c.Class) << c.Id;

  // The real element class is created here without a location, so the names and defaults do not
  // depend on the fakes.
  auto element = TS_Stavix::CreateRoot<TSClass_DrawSymbolLog>();
  element->SetDefaults();
  EXPECT_EQ(element->Basic()->Ident(), SLOT_ESonder);
  EXPECT_EQ(element->GetUserClassName(), u"Special symbol");
  EXPECT_EQ(element->GetObjName(), u"Special symbol");
  // "Special symbol" is only the fallback: once the element has a name of its own, that name is
  // returned.
  element->Basic()->SetElementName(u"Marks");
  EXPECT_EQ(element->GetUserClassName(), u"Marks");
  EXPECT_FALSE(element->HasPict());
  TTS_ClipboardInfo info;
  element->GetClipboardInfo(&TSClass_DrawSymbolLog::StaticClassInfo(), info);
  EXPECT_EQ(info.ClipboardInfo, 0);

  TSClass_SymbolLog* s = element->SymbolLogParams();
  EXPECT_EQ(s->GetUserClassName(), u"Properties");
  TSClass_SymbolLogDataSource* ds = s->SymbolLogDataSource();
  // the editor tree opens the data source
  EXPECT_EQ(element->TreeViewUI_DefaultClass(), ds);
  EXPECT_EQ(ds->GetUserClassName(), u"Data source");
  EXPECT_TRUE(ds->DataSource().empty());
  EXPECT_EQ(ds->GroupCode(), 16);
  EXPECT_EQ(ds->MFrameObjIndex(), 1);
  EXPECT_FALSE(ds->UseComponentData());
  EXPECT_TRUE(ds->ShowInLegend());
  ASSERT_NE(s->LineType(), nullptr);

  // Each value differs from the default checked above, such as group code 18 against 16 and frame
  // object 3 against 1, so a dropped item cannot pass unnoticed.
  ds->SetDataSource(u"LAYERS:V2");
  ds->SetGroupCode(18);
  ds->SetMFrameObjIndex(3);
  ds->SetUseComponentData(true);
  ds->SetShowInLegend(false);
  s->LineType()->SetColor(0x00FF00);
  // Both copies are made before the checks. The group code and the component data flag are covered
  // by the whole-object comparison alone, the others are also read one by one.
  StavixPtr<TSClass_SymbolLog> backs[] = {StreamRoundTrip(*s), XmlRoundTrip(*s)};
  for (const auto& back : backs) {
    EXPECT_TRUE(back->Compare_ClassIdenticalWith(s));
    EXPECT_EQ(back->SymbolLogDataSource()->DataSource(), u"LAYERS:V2");
    EXPECT_EQ(back->SymbolLogDataSource()->MFrameObjIndex(), 3);
    EXPECT_FALSE(back->SymbolLogDataSource()->ShowInLegend());
    EXPECT_EQ(back->LineType()->Color(), 0x00FF00);
  }

  int32_t w = 0;
  double b = 0, e = 0;
  // The width is raised to at least 20: a request of -1 or 12 gives 20, while 60 stays 60. The
  // depths b and e are passed because the call needs them and are not checked.
  EXPECT_FALSE(element->GetMinElWide(-1, w, b, e));
  EXPECT_EQ(w, 20);
  element->GetMinElWide(12, w, b, e);
  EXPECT_EQ(w, 20);
  element->GetMinElWide(60, w, b, e);
  EXPECT_EQ(w, 60);
}

// The placement depends on position and width alone, so this test needs no fixture.
TEST(SymbolLogPlace, MarksOfNarrowElements) {
  const struct {
    int32_t XPos, XWide;
    // The wanted values agree with a mark half the element width, rounded down, centred in the
    // rest. For 100 and 41 the width is 20 and X is 100 + (41 - 20) / 2 = 110. For 50 and 3 the
    // width is 1 and X is 50 + (3 - 1) / 2 = 51, whereas a quarter of the width rounded down would
    // give 50.
    TSymbolLogMarkPlace Want;
  } cases[] = {
      {100, 40, {110, 20, 20}},
      {100, 41, {110, 20, 20}},
      {0, 20, {5, 10, 10}},
      {50, 3, {51, 1, 1}},
  };
  for (const auto& c : cases) {
    const TSymbolLogMarkPlace p = SymbolLogMarkPlace(c.XPos, c.XWide);
    EXPECT_EQ(p.X, c.Want.X) << c.XWide;
    EXPECT_EQ(p.Spacing, c.Want.Spacing) << c.XWide;
    EXPECT_EQ(p.Width, c.Want.Width) << c.XWide;
  }
}

TEST_F(SymbolLogTest, PicturesCalculationAndProblems) {
  struct Case {
    const char* Name;
    bool Location, HasTable;
    std::vector<TSVO_SpecialPic> Pictures;
    bool Master, MasterOK;
    bool WantPictures, WantOK;
    uint8_t WantError;
    // Zero means that problem 1508 is not reported. It does not claim that there is no problem at
    // all.
    uint16_t WantProblem;
  };
  const std::vector<TSVO_SpecialPic> some = {Pic(0, 2, 30)};
  // Finding pictures and calculating them are separate results. Without a master, or beside one
  // not yet calculated, the pictures are still there but the calculation fails with error 10 or 1.
  // Without pictures the calculation is not OK either, yet the error stays 0.
  const Case cases[] = {
      {"no frame object", false, true, some, true, true, false, false, 0, 0},
      {"no table structure", true, false, some, true, true, false, false, 0, 1508},
      {"no special information", true, true, {}, true, true, false, false, 0, 1508},
      {"pictures, no master", true, true, some, false, true, true, false, 10, 0},
      {"pictures, master not calculated", true, true, some, true, false, true, false, 1, 0},
      {"pictures beside a calculated master", true, true, some, true, true, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    log_->Location = c.Location ? state_ : nullptr;
    state_->HasTable = c.HasTable;
    state_->Pictures = c.Pictures;
    group_->Master = c.Master ? master_.get() : nullptr;
    master_->CalcOK = c.MasterOK;
    // The same element runs through all cases, so the error is cleared by hand. Otherwise the 10
    // or 1 of an earlier case could be taken for the result of the next.
    log_->CalcError = 0;
    Build();
    EXPECT_EQ(log_->HasPict(), c.WantPictures);
    EXPECT_EQ(log_->CalcOK, c.WantOK);
    EXPECT_EQ(log_->CalcError, c.WantError);
    TSL_ProblemInfo problem;
    log_->GetProblemInfo(problem);
    // Any other problem number is folded to 0, so only the presence of 1508 is compared.
    EXPECT_EQ(problem.TheProblem == 1508 ? 1508 : 0, c.WantProblem);
    if (c.WantProblem) {
      EXPECT_EQ(problem.TheProblemStr, GetMessage(1508));
    }
  }
  // The location is asked with the settings of the data source.
  log_->Location = state_;
  // The loop left its last case in the shared state, so what matters for the request is set again
  // here. The pictures of that case remain.
  state_->HasTable = true;
  state_->Standard = 7;
  Source().SetGroupCode(19);
  Source().SetUseComponentData(true);
  Build();
  EXPECT_EQ(state_->Desc, u"LAYERS:V1");
  EXPECT_EQ(state_->GroupCode, 19);
  EXPECT_TRUE(state_->UseComponentData);
  // The element takes over the standard that the location reports for its table, here 7.
  EXPECT_EQ(log_->TrcNumb, 7);
}

TEST_F(SymbolLogTest, MarksGoBesideTheColumnAndSymbolsOnTheirBottomPage) {
  // the marks are drawn through the sign registry of the process (an empty library folder)
  const TempSignRegistry signs("stavix_symbollog", kTestLineSign);
  // a block mark over 0-2 m, and a symbol mark whose layer ends at 12 m
  // (its second mark a block, so that its drawing shows)
  state_->Pictures = {Pic(0, 2, 30), Pic(8, 12, 42, 30)};
  // The block over 0-2 m counts on pages that start at 0. The symbol layer counts where its lower
  // end, 12 m, lies: not on 0-10 although the layer begins at 8, but on 10-20 and on 0-20, which
  // makes two blocks there.
  const struct {
    const char* Name;
    double Begin, End;
    size_t WantBlocks;
  } pages[] = {
      {"page 0-10: the symbol's layer ends on the next page", 0, 10, 1},
      {"page 10-20 holds the symbol's bottom", 10, 20, 1},
      {"page 0-20 holds both", 0, 20, 2},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.Name);
    // The depth range comes from the master's page, so a new range takes effect only through the
    // build that follows.
    master_->Begin = p.Begin;
    master_->End = p.End;
    Build();
    ASSERT_TRUE(log_->CalcOK);
    const std::vector<TRect> blocks = DrawnRectangles();
    ASSERT_EQ(blocks.size(), p.WantBlocks);
    // a block is Width wide around x = XPos + 10
    for (const TRect& r : blocks) {
      // With x 100 and width 40, SymbolLogMarkPlace gives X 110 and width 20, so the block reaches
      // from 100 to 120. The right edge may lie one unit further.
      EXPECT_EQ(r.Left, 100);
      EXPECT_GE(r.Right, 120);
      EXPECT_LE(r.Right, 121);
    }
  }
}

// Exported, the marks go into the element's export group, the area marks
// as blocks named "SYMBOLLOG".
TEST_F(SymbolLogTest, ExportedMarksFormSymbolLogBlocks) {
  const TempSignRegistry signs("stavix_symbollog_exp", kTestLineSign);
  // an area mark (43) over 0-2 m and one over 4-6 m
  state_->Pictures = {Pic(0, 2, 43), Pic(4, 6, 43)};
  // The element name is set because the export group is expected to carry it.
  log_->Basic()->SetElementName(u"Marks");
  Build();
  ASSERT_TRUE(log_->CalcOK);
  TGrfExpRecorder exported;
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_DXF;
  // The device is null and the recorder takes its place, the reverse of the drawing helpers in the
  // fixture, so the result is read from the exported blocks and not from drawn records.
  log_->DrawToDevice(nullptr, &exported, TWO_System::CreatePage(2100, 2970), opt, TSL_RenderSettings{});
  const std::vector<std::string> names = ExportedBlockNames(exported);
  // One group encloses the whole element, while each of the two area marks gets a block of its
  // own.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Marks"), 1) << ::testing::PrintToString(names);
  EXPECT_EQ(std::count(names.begin(), names.end(), "SYMBOLLOG"), 2) << ::testing::PrintToString(names);
}

TEST_F(SymbolLogTest, Placeholders) {
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_Screen;
  // The placeholders are asked for by this option together with screen output.
  opt.NoDataScreen = true;
  const struct {
    const char* Name;
    bool Location;
    bool Pictures;
    bool Master;
    // Each reason has its own pen colour. The first row lacks the pictures as well as the frame
    // object and still expects the frame object's colour, so that reason goes before the missing
    // pictures.
    gfx::TColor Want;
  } cases[] = {
      {"no frame object", false, false, true, 0xFF0000},
      {"no pictures", true, false, true, 0xFF00FF},
      {"pictures, no master", true, true, false, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    log_->Location = c.Location ? state_ : nullptr;
    state_->Pictures = c.Pictures ? std::vector<TSVO_SpecialPic>{Pic(0, 2, 30)} : std::vector<TSVO_SpecialPic>{};
    group_->Master = c.Master ? master_.get() : nullptr;
    Build();
    const std::vector<gfx::TColor> pens = DrawnPenColors(opt);
    // The list must be known to hold something before front() is called, since front() on an empty
    // vector is undefined.
    ASSERT_FALSE(pens.empty());
    EXPECT_EQ(pens.front(), c.Want);
  }
  // Without group scale settings nothing is drawn, not even a placeholder.
  group_->HasParams = false;
  EXPECT_TRUE(DrawnPenColors(opt).empty());
}

TEST_F(SymbolLogTest, LegendItems) {
  state_->Pictures = {Pic(0, 2, 30), Pic(2, 4, 31)};
  Build();
  ASSERT_TRUE(log_->HasPict());
  // The kinds are single bits joined into a mask: consistency and samples together give 8 | 16 =
  // 24. Items are expected only if bit 8 is in the mask and the data source is shown in the
  // legend.
  constexpr uint32_t kConsistency = 8, kSamples = 16, kGroundwater = 32;
  const struct {
    const char* Name;
    bool Show;
    uint32_t Kinds;
    bool WantItems;
  } cases[] = {
      {"consistency items", true, kConsistency, true},
      {"consistency among others", true, kConsistency | kSamples, true},
      {"other kinds only", true, kSamples | kGroundwater, false},
      {"not shown in the legend", false, kConsistency, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // No build follows this change, so the setting must be read when the items are added and not
    // when the pictures are made.
    Source().SetShowInLegend(c.Show);
    // A new list for every case keeps items of an earlier case from being counted.
    auto items = TS_Stavix::CreateRoot<TSClass_LegendItems>();
    log_->LEGEND_AddItems(c.Kinds, items.get());
    EXPECT_EQ(items->Count() > 0, c.WantItems);
  }
  // An element without pictures adds nothing.
  Source().SetShowInLegend(true);
  state_->Pictures.clear();
  Build();
  auto items = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  log_->LEGEND_AddItems(kConsistency, items.get());
  EXPECT_EQ(items->Count(), 0);
}

TEST_F(SymbolLogTest, UsedObjectsOfAMultiObjectFrame) {
  std::vector<String> used;
  log_->MFrameGetUsedObjects(used);
  EXPECT_TRUE(used.empty()) << "outside a multi-object frame";

  auto frame = TS_Stavix::CreateRoot<FakeFrameGroup>();
  // The slot ident is what makes this group count as a multi-object frame, so it is set before the
  // element inside is asked about its frame.
  frame->Basic()->SetIdent(SLOT_MObjectFrame);
  auto element = TS_Stavix::CreateRuntime<TSClass_DrawSymbolLog>(frame.get());
  element->SetDefaults();
  // Without this precondition the element would report nothing, as the check outside a frame has
  // shown.
  ASSERT_TRUE(element->INFO_IsPartOfMFrame());
  element->SymbolLogParams()->SymbolLogDataSource()->SetMFrameObjIndex(2);
  // The list starts with an entry of another object. That entry must be kept, and the index 2 is
  // added behind it as the text "2".
  used = {u"1"};
  element->MFrameGetUsedObjects(used);
  EXPECT_EQ(used, (std::vector<String>{u"1", u"2"}));
  // The second call gets the list that already holds "2" and must leave it at two entries.
  element->MFrameGetUsedObjects(used);
  EXPECT_EQ(used.size(), 2u) << "reported once";
}

}  // namespace
}  // namespace stavix
