// The samples column element: its class and pictures from a prepared
// location, problems and placeholders, text placement and paging drawn on
// the recording device, automatic widening, lengths for automatic scaling
// and legend items.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeLocatedElement.h"
#include "OnePageTestDocument.h"
#include "TempSignRegistry.h"
#include "TestElementGroup.h"
#include "boreholelogs/TS_DrawSamples.h"
#include "boreholelogs/TS_LegendItems.h"
#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"

namespace stavix {

// The test and the fake location hold this state through a shared pointer. A test can therefore
// change samples or results after the column has its location, and can read back what the column
// asked for. The next call on the location sees the new values.
struct FakeSampleState {
  bool HasTable = true;
  uint8_t Translation = 1;
  String DefaultMacro = u"#DEFAULT#";
  double MaxDepth = 0, Elevation = 0;
  // A value other than 0 is returned before any picture is added. With 0, the result depends on
  // Samples: an empty list still gives -1.
  int32_t Result = 0;
  // top, bottom, text
  struct Sample {
    double HG, LG;
    String Text;
  };
  std::vector<Sample> Samples;
  uint8_t DrawType = 1;
  int Calls = 0;
  ISampleLocation::TPictureRequest Request;
};

// Answers from the shared state at the time of the call and keeps no copies, so a location made
// before a test changes the state still gives the changed values.
class FakeSampleLocation final : public ISampleLocation {
 public:
  explicit FakeSampleLocation(std::shared_ptr<FakeSampleState> s) : s_(std::move(s)) {}
  bool HasSampleTable() const override { return s_->HasTable; }
  uint8_t SampleTranslation() const override { return s_->Translation; }
  String DefaultSampleMacro() const override { return s_->DefaultMacro; }
  double MaxSampleDepth() const override { return s_->MaxDepth; }
  double Elevation() const override { return s_->Elevation; }
  // Writes the flag into the text of a single node, so a test can tell from the tree whether
  // variables were asked for.
  void BuildSampleParameters(TSClass_StavixTree& tree, bool addLocVars) const override {
    tree.AddNameNode(nullptr, addLocVars ? u"fields and variables" : u"fields", nullptr, -1);
  }
  // The call is counted and the request stored before the result is looked at, so both can be
  // checked after a failed calculation too. The request does not filter anything: the samples of
  // the state become pictures whatever kinds or selection it names.
  int32_t CalculatePictures(const TPictureRequest& r, TSVO_SamplePics& pics) override {
    ++s_->Calls;
    s_->Request = r;
    if (s_->Result != 0) return s_->Result;
    for (const auto& x : s_->Samples)
      pics.Add(TSVO_SamplePic::Create(x.HG, x.LG, TDrawSign(), s_->DrawType, 1, x.Text, x.Text, 0));
    return pics.Count() > 0 ? 0 : -1;
  }

 private:
  std::shared_ptr<FakeSampleState> s_;
};

// The column over a prepared location (none when Location is empty).
class TestSamplesColumn : public FakeLocatedElement<TSClass_DrawSamples, FakeSampleLocation, FakeSampleState> {
  STAVIX_CLASS(TestSamplesColumn, TSClass_DrawSamples)
};
STAVIX_IMPLEMENT_CLASS(TestSamplesColumn, TSClass_DrawSamples)

// A document whose page being drawn the test chooses.
class SamplesTestDocument : public OnePageTestDocument {
  STAVIX_CLASS(SamplesTestDocument, OnePageTestDocument)
 public:
  int32_t ActiveGraphPage() const override { return Page; }
  // Far above the pages 1 to 3 that the tests choose.
  int32_t PageCount() const override { return 1000; }
  int32_t Page = 1;
};
STAVIX_IMPLEMENT_CLASS(SamplesTestDocument, OnePageTestDocument)

namespace {

// Position and size of the column under test. It covers x 100 to 500 and y 200 to 1200, so at 100
// units per metre its height holds 10 m, and a depth d on a page that starts at 0 m lies at y =
// 200 + 100 * d.
constexpr int32_t kL = 100, kT = 200, kW = 400, kH = 1000;
// The three pen colours must differ from each other, because LinesIn tells ticks, bottom lines and
// symbols apart by colour alone.
constexpr gfx::TColor kDepthTickColor = 0x0000C0;
constexpr gfx::TColor kBottomTickColor = 0x00C000;
constexpr gfx::TColor kSymbolColor = 0xC00000;

class SamplesElementTest : public ::testing::Test {
 protected:
  // The order matters: the class tables are registered before objects are created from them, and
  // the group and the state exist before Column, which creates the element under the group and
  // hands it the state.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddScaleParamsClasses();
    AddSampleClasses();
    AddLegendItemClasses();
    document_ = TS_Stavix::CreateRoot<SamplesTestDocument>();
    group_ = TS_Stavix::CreateRuntime<TestElementGroup>(document_.get());
    group_->Extent = TRect{0, 0, 2100, 2970};
    group_->HasParams = true;
    group_->HasPages = true;
    Scale().SetAutoScale(false);
    Scale().SetScale(100);  // 1 m = 100 units
    Scale().SetAutoRange(true);
    state_ = std::make_shared<FakeSampleState>();
    column_ = Column(kL, kW);
  }
  // Makes a column at the given x and width, with the vertical position and height shared by all
  // columns here. It has no pictures yet and is not calculated. Its location is the fixture's
  // state, so a test that needs other samples in a second column must replace Location.
  StavixPtr<TestSamplesColumn> Column(int32_t x, int32_t w) {
    auto e = TS_Stavix::CreateRuntime<TestSamplesColumn>(group_.get());
    e->SetDefaults();
    e->SetElementPosition(x, kT, w, kH);
    e->Location = state_;
    TSClass_SampleGraphicOptions& go = *e->SampleParams()->SampleDrawType()->SampleGraphicOptions();
    go.DepthTick()->SetColor(int32_t(kDepthTickColor));
    go.BottomTick()->SetColor(int32_t(kBottomTickColor));
    go.SymbolLine()->SetColor(int32_t(kSymbolColor));
    return e;
  }
  TSClass_ScaleParams& Scale() { return *group_->Params; }
  TSClass_Samples& Settings() { return *column_->SampleParams(); }
  // Pictures and calculation as the group's master.
  void CalculateAsMaster(TestSamplesColumn& e) {
    // The pictures come first because the calculation lays them out. The element's own flag and
    // the group's pointer are set together before CalcDraw, so that both name the same master
    // while it runs.
    e.CreateElementPictures();
    e.IsMaster = true;
    group_->Master = &e;
    e.CalcDraw(&measure_);
  }
  // The lines drawn in a pen colour: "x1,y1 x2,y2 ..." per line or polyline.
  static std::vector<std::string> LinesIn(const gfx::TRecording& rec, gfx::TColor color) {
    std::vector<std::string> out;
    std::istringstream in(rec.Dump());
    std::string line;
    bool selected = false;
    std::string current;
    // Nothing is stored for an empty line, so flushing twice in a row, as after a polyline
    // followed by a new pen, adds no blank entry.
    auto flush = [&] {
      if (!current.empty()) out.push_back(current);
      current.clear();
    };
    char hex[16];
    // Six upper-case hex digits with leading zeros, for instance 0000C0, as the search in the
    // SelectPen record compares text and a shorter or lower-case form would not match.
    std::snprintf(hex, sizeof hex, "%06X", unsigned(color));
    while (std::getline(in, line)) {
      // A change of pen ends the line in progress, even if the new pen has the same colour.
      if (line.rfind("SelectPen", 0) == 0) {
        flush();
        selected = line.find(hex) != std::string::npos;
        continue;
      }
      if (!selected) continue;
      if (line.rfind("MoveTo", 0) == 0) {
        flush();
        // Skips the seven characters of "MoveTo " and keeps the coordinates; LineTo has the same
        // length, Polyline two more.
        current = line.substr(7);
      } else if (line.rfind("LineTo", 0) == 0) {
        current += " " + line.substr(7);
      } else if (line.rfind("Polyline", 0) == 0) {
        flush();
        current = line.substr(9);
        flush();
      }
    }
    // The last line has no later record that would end it.
    flush();
    return out;
  }
  // Texts in the order they were drawn, so comparing the list checks the order as well as the
  // content.
  static std::vector<std::string> Texts(const gfx::TRecording& rec) {
    std::vector<std::string> out;
    for (const gfx::TRecord& r : rec.Records)
      if (r.Kind == gfx::RecordKind::TextOut) out.push_back(ToUtf8(r.Text));
    return out;
  }
  // Draws one page and returns its recording. The depth range comes from the column's own page
  // division, so the column must have been calculated before. The document is switched to the same
  // page first, since it reports the page being drawn.
  std::shared_ptr<const gfx::TRecording> Draw(TSClass_DrawSamples& e, int32_t page, TSL_DestType dest = SLDT_Printer) {
    document_->Page = page;
    // Puts the document back on page 1 when the function is left, so that a calculation after a
    // drawing does not run with the page drawn last.
    struct TFirstPage {
      SamplesTestDocument& d;
      ~TFirstPage() { d.Page = 1; }
    } back{*document_};
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    const TWO_System World = TWO_System::CreatePage(2100, 2970);
    TSL_DrawOptions opt;
    opt.OutDest = dest;
    TSL_RenderSettings render;
    e.DrawProben(&dc, nullptr, page, e.GetPageBeg(page), e.GetPageEnd(page), opt, World, render);
    return dc.TakeRecording();
  }

  // Members are destroyed in reverse order, so the column goes before the group and the group
  // before the document it was created under.
  StavixPtr<SamplesTestDocument> document_;
  StavixPtr<TestElementGroup> group_;
  std::shared_ptr<FakeSampleState> state_;
  StavixPtr<TestSamplesColumn> column_;
  gfx::MeasureDC measure_;
};

TEST_F(SamplesElementTest, ElementClassAndNames) {
  EXPECT_EQ(GetStavixClass(262), &TSClass_DrawSamples::StaticClassInfo());
  // The object is created from the class number alone and comes back as a general type; As gives
  // null if it is not a samples column, hence the assertion before it is used.
  auto e = TS_Stavix::CreateStavixClassByID(262);
  auto* samples = e->As<TSClass_DrawSamples>();
  ASSERT_TRUE(samples);
  samples->SetDefaults();
  EXPECT_EQ(samples->Basic()->Ident(), SLOT_EProben);
  EXPECT_TRUE(samples->SampleParams());
  EXPECT_EQ(samples->GetUserClassName(), u"Samples");
  samples->IsMaster = true;
  EXPECT_EQ(samples->GetObjName(), u"Samples (Master)");
  // A name given by the user takes the place of the class name.
  samples->Basic()->SetElementName(u"Water");
  EXPECT_EQ(samples->GetUserClassName(), u"Water");
}

TEST_F(SamplesElementTest, PicturesFromTheLocation) {
  state_->Samples = {{0, 1, u"A"}, {2.5, 4, u"B"}};
  TSClass_SampleSourceOptions& src = *Settings().SampleSourceOptions();
  // The column passes the kinds and the exclusion flag on as they are and leaves the filtering to
  // the location. The fake does not filter, which is why both samples still arrive.
  src.SetProbenarten(u"W");
  src.SetProbenartenExl(true);
  // The parameter is put into the expression as a quoted string before the location is asked:
  // %STRINGPARAM with the value water gives KIND = 'water'.
  src.Selection()->SetExpressionMacro(u"KIND = %STRINGPARAM");
  src.Selection()->SetSelectorDefaultParam(u"water");
  Settings().SampleGraphic()->SetSampleTRC(5);
  column_->CreateElementPictures();
  ASSERT_EQ(column_->PictCount(), 2);
  EXPECT_EQ(column_->CalcRes, 0);
  const ISampleLocation::TPictureRequest& r = state_->Request;
  EXPECT_EQ(r.SignTRC, 5);
  EXPECT_EQ(r.TextTRC, 1);  // the sample table's set
  EXPECT_EQ(r.BeginField, u"INVZBEG");
  EXPECT_EQ(r.EndField, u"INVZEND");
  EXPECT_EQ(r.Selection, u"KIND = 'water'");
  EXPECT_EQ(r.Kinds, u"W");
  EXPECT_TRUE(r.KindsExcluded);
  // the default macro type takes the location's default text
  EXPECT_EQ(r.TextMacro, u"#DEFAULT#");
  // With the user type the column's own macro is sent instead. The pictures have to be created
  // again, because the stored request is the one of the last calculation.
  Settings().SampleText()->SampleTextMacro()->SetTextType(TSampleTextMacroType::dstmt_user);
  Settings().SampleText()->SampleTextMacro()->SetTextMacro(u"$INVNAME$");
  column_->CreateElementPictures();
  EXPECT_EQ(state_->Request.TextMacro, u"$INVNAME$");
  EXPECT_EQ(column_->GetMaxTiefe(), 4);
  EXPECT_EQ(column_->PictHG(1), 2.5);
  // the first picture starts at the range's start (0 with an automatic range)
  EXPECT_EQ(column_->PictHG(0), 0);
  Scale().SetAutoRange(false);
  Scale().SetRangeFrom(0.5);
  Scale().SetRangeTo(9);
  // The range is read when the depth is asked for: the pictures are not created again here, and
  // the first one now starts at 0.5 although its sample begins at 0.
  EXPECT_EQ(column_->PictHG(0), 0.5);
  // An index past the last picture is harmless: the depth is 0 and the text is empty. With two
  // pictures the valid indexes are 0 and 1.
  EXPECT_EQ(column_->PictLG(5), 0);
  EXPECT_EQ(column_->GetPRBTxt(1), u"B");
  EXPECT_EQ(column_->GetPRBTxt(2), u"");

  // without a samples table nothing is asked and the result stays
  state_->HasTable = false;
  const int calls = state_->Calls;
  column_->CreateElementPictures();
  // The pictures of the earlier calculation are dropped even though the location is not called.
  EXPECT_FALSE(column_->HasPict());
  EXPECT_EQ(state_->Calls, calls);
}

// Each case runs through the calculation, the problem message and the placeholder colour, and then
// through drawing with and without placeholders.
TEST_F(SamplesElementTest, ProblemsAndPlaceholders) {
  struct Case {
    const char* name;
    bool location;
    int32_t result;          // of the picture calculation
    bool tooTall;            // a sample taller than the page
    uint16_t problem, solution;
    gfx::TColor color;
  };
  const Case cases[] = {
      {"interval fields missing", true, -2, false, 6227, 6228, 0xFF00FF},
      {"no sample data", true, -1, false, 1238, 0, 0xFF00FF},
      {"sample taller than a page", true, 0, true, 1237, 1188, 0x0000FF},
      {"no frame object", false, 0, false, 0, 0, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    column_->Location = c.location ? state_ : nullptr;
    state_->Result = c.result;
    // At 100 units per metre a sample of 40 m would be 4000 units high, more than the column's
    // 1000 and the page's 2970. One metre takes 100 units and fits.
    state_->Samples = {{0, c.tooTall ? 40.0 : 1.0, u""}};
    CalculateAsMaster(*column_);
    EXPECT_FALSE(column_->CalcOK);
    // Without a location the prepared result does not reach the column, so there is nothing to
    // compare.
    if (c.location) {
      EXPECT_EQ(column_->CalcRes, c.result);
    }
    TSL_ProblemInfo info;
    column_->GetProblemInfo(info);
    // A problem number of 0 in the table marks a case whose message is not checked.
    if (c.problem != 0) {
      EXPECT_EQ(info.TheProblem, c.problem);
      EXPECT_EQ(info.TheLoesung, c.solution);
      EXPECT_EQ(info.TheProblemStr, GetMessage(c.problem));
    }
    gfx::TColor color = 0;
    ASSERT_TRUE(column_->NoDataPlaceholderColor(color));
    EXPECT_EQ(color, c.color);
    // drawn only where placeholders are asked for
    for (bool marks : {false, true}) {
      gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
      TSL_DrawOptions opt;
      opt.OutDest = SLDT_Printer;
      opt.NoDataOther = marks;
      column_->DrawToDevice(&dc, nullptr, TWO_System::CreatePage(2100, 2970), opt, TSL_RenderSettings{});
      EXPECT_EQ(dc.Recording().Records.empty(), !marks);
    }
  }
}

// The bottoms at 1, 1.1 and 1.2 m lie at y 300, 310 and 320. Without overlapping, the second block
// must end 30 below the first, at 330, and the third at 360. With overlapping allowed, the blocks
// stay at their own depths.
TEST_F(SamplesElementTest, BlocksDoNotOverlapAndTheDepthTickSlantsBack) {
  // three samples closer together than their symbols are high; no texts
  state_->Samples = {{0, 1, u""}, {1, 1.1, u""}, {1.1, 1.2, u""}};
  const int32_t R = kL + kW;
  struct Case {
    bool overlapping;
    std::vector<std::string> depthTicks;
    std::vector<std::string> bottomTicks;
  };
  // The depth tick has three points: 20 units inside the right edge at the block's line f, 10
  // units inside at the true depth lb, and on the edge at lb. tick(330, 310) gives "480 330 490
  // 310 500 310"; equal values give a level tick.
  auto tick = [&](int32_t f, int32_t lb) {
    return std::to_string(R - 20) + " " + std::to_string(f) + " " + std::to_string(R - 10) + " " + std::to_string(lb) +
           " " + std::to_string(R) + " " + std::to_string(lb);
  };
  // The bottom line of a block leaves 20 units free at both sides, so it runs from x 120 to 480.
  auto bottom = [&](int32_t f) {
    return std::to_string(kL + 20) + " " + std::to_string(f) + " " + std::to_string(R - 20) + " " + std::to_string(f);
  };
  // Each block is at least the symbol height plus 5 (30) high; aligned at
  // the bottom, a block ends at the sample's depth or below the previous one.
  const Case cases[] = {
      {false, {tick(300, 300), tick(330, 310), tick(360, 320)}, {bottom(300), bottom(330), bottom(360)}},
      {true, {tick(300, 300), tick(310, 310), tick(320, 320)}, {bottom(300), bottom(310), bottom(320)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overlapping);
    Settings().TextOptions()->SetAllowOverlapping(c.overlapping);
    CalculateAsMaster(*column_);
    ASSERT_TRUE(column_->CalcOK) << int(column_->CalcError);
    auto rec = Draw(*column_, 1);
    EXPECT_EQ(LinesIn(*rec, kDepthTickColor), c.depthTicks);
    EXPECT_EQ(LinesIn(*rec, kBottomTickColor), c.bottomTicks);
  }
}

TEST_F(SamplesElementTest, TheTableJoinsEachRowToItsDepth) {
  // two samples 10 units apart, rows of at least 30 units: the second row
  // is pushed down and its ticks slant back to the true depth
  state_->Samples = {{0, 0.1, u""}, {0.1, 0.2, u""}};
  TSClass_SampleDrawType& draw = *Settings().SampleDrawType();
  draw.SetDrawType(TSampleDrawType::dsmpdt_table);
  // Separate colours for row lines, sides and ticks, so that LinesIn can return the three groups
  // one by one.
  constexpr gfx::TColor kBoundaries = 0x000080, kSides = 0x008000, kTicks = 0x800000;
  draw.SampleTable()->Boundaries()->SetColor(int32_t(kBoundaries));
  draw.SampleTable()->Sides()->SetColor(int32_t(kSides));
  draw.SampleTable()->Ticks()->SetColor(int32_t(kTicks));
  CalculateAsMaster(*column_);
  ASSERT_TRUE(column_->CalcOK);
  // Measured from the column's left edge: 400 - 20 = 380. Leaving 20 units for ticks on the left
  // as well gives 360 for the text.
  EXPECT_EQ(column_->InnerRight, kW - 20);
  EXPECT_EQ(column_->WideForText(), kW - 40);
  auto rec = Draw(*column_, 1);
  const int32_t L = kL, R = kL + kW;
  // Joins the numbers with blanks, the form in which LinesIn returns coordinates.
  auto line = [](std::initializer_list<int32_t> v) {
    std::string s;
    for (int32_t x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
  };
  // row 1: sample 200-210, row 200-230; row 2: sample 210-220, row 230-260
  EXPECT_EQ(LinesIn(*rec, kBoundaries),
            (std::vector<std::string>{line({L + 20, 230, R - 20, 230}), line({L, 230, R, 230}),
                                      line({L + 20, 260, R - 20, 260}), line({L, 260, R, 260})}));
  // Two ticks per row, left then right. The left one runs level from the edge at the sample's true
  // bottom for 10 units and then slants to the row's bottom at 20 units; the right one mirrors it.
  // For row 1 that is from 210 to 230, for row 2 from 220 to 260.
  EXPECT_EQ(LinesIn(*rec, kTicks),
            (std::vector<std::string>{line({L, 210, L + 10, 210, L + 20, 230}), line({R - 20, 230, R - 10, 210, R, 210}),
                                      line({L, 220, L + 10, 220, L + 20, 260}),
                                      line({R - 20, 260, R - 10, 220, R, 220})}));
  // At both outer edges a side line leads from the row's bottom back up to the true depth, where
  // the tick begins.
  EXPECT_EQ(LinesIn(*rec, kSides), (std::vector<std::string>{line({L, 230, L, 210}), line({R, 230, R, 210}),
                                                             line({L, 260, L, 220}), line({R, 260, R, 220})}));
  // no symbols and no graphic ticks in a table
  EXPECT_TRUE(LinesIn(*rec, kDepthTickColor).empty());
  EXPECT_TRUE(LinesIn(*rec, kBottomTickColor).empty());
}

TEST_F(SamplesElementTest, RectangleWidthZeroKeepsTextsAndTicks) {
  // a sign registry, which draws the sample marks (type 1 is a frame)
  const TempSignRegistry signs("stavix_samples_marks", {});
  state_->Samples = {{0, 1, u"S1"}, {2, 3, u"S2"}};
  for (uint16_t width : {uint16_t(20), uint16_t(0)}) {
    SCOPED_TRACE(width);
    Settings().SampleGraphic()->SetRectangleWidth(width);
    CalculateAsMaster(*column_);
    ASSERT_TRUE(column_->CalcOK);
    EXPECT_EQ(column_->InnerRight, width);
    auto rec = Draw(*column_, 1);
    // The width governs the marks alone: at 0 nothing is drawn in the symbol colour, while both
    // samples keep their depth tick, their bottom line and their text.
    EXPECT_EQ(LinesIn(*rec, kSymbolColor).empty(), width == 0);
    EXPECT_EQ(LinesIn(*rec, kDepthTickColor).size(), 2u);
    EXPECT_EQ(LinesIn(*rec, kBottomTickColor).size(), 2u);
    EXPECT_EQ(Texts(*rec), (std::vector<std::string>{"S1", "S2"}));
  }
}

// A break after every 5 m puts 0 to 5 m on page 1 and 5 to 10 m on page 2. The sample from 4 to 6
// m has its bottom on page 2 and appears there. If symbols take the height of the interval, it has
// a part on both pages and is drawn, with its text, on both.
TEST_F(SamplesElementTest, ASampleOverTwoPagesIsDrawnOnThePageOfItsBottom) {
  Scale().SetUserBreak(true);
  Scale().SetUserBreakBy(5);
  state_->Samples = {{1, 2, u"first"}, {4, 6, u"across"}, {7, 8, u"last"}};
  struct Case {
    bool intervalHeight;
    std::vector<std::string> page1, page2;
  };
  const Case cases[] = {
      {false, {"first"}, {"across", "last"}},
      {true, {"first", "across"}, {"across", "last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intervalHeight);
    Settings().SampleGraphic()->SetUseIntervallHeight(c.intervalHeight);
    CalculateAsMaster(*column_);
    ASSERT_TRUE(column_->CalcOK);
    ASSERT_EQ(column_->GetPageC(), 2);
    EXPECT_EQ(column_->GetPageEnd(1), 5);
    EXPECT_EQ(Texts(*Draw(*column_, 1)), c.page1);
    EXPECT_EQ(Texts(*Draw(*column_, 2)), c.page2);
  }
}

TEST_F(SamplesElementTest, AMasterWithoutBreaksDrawsThePicturesOfItsPages) {
  // 12 m at 1:100 do not fit on one page of 10 m: the pictures are divided
  state_->Samples = {{0, 4, u"a"}, {4, 8, u"b"}, {8, 12, u"c"}};
  // The third sample, 8 to 12 m, would cross the 10 m limit of the first page. It is not cut but
  // moves to page 2 as a whole, so page 1 ends at 8 m.
  CalculateAsMaster(*column_);
  ASSERT_TRUE(column_->CalcOK);
  ASSERT_EQ(column_->GetPageC(), 2);
  // the end of a page before the last is the top of the next page's first picture
  EXPECT_EQ(column_->GetPageEnd(1), 8);
  EXPECT_EQ(column_->GetPageEnd(2), 12);
  EXPECT_EQ(Texts(*Draw(*column_, 1)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Texts(*Draw(*column_, 2)), (std::vector<std::string>{"c"}));
}

TEST_F(SamplesElementTest, AWordWiderThanTheTextRoomFailsAFollowingColumn) {
  state_->Samples = {{0, 1, u"x"}};
  CalculateAsMaster(*column_);
  ASSERT_TRUE(column_->CalcOK);
  auto member = Column(600, 80);  // 80 - 20 (symbol) - 40: 20 units for texts
  // A state of its own, as Column has handed over the fixture's state and changing that would
  // change the master's samples too.
  member->Location = std::make_shared<FakeSampleState>();
  member->Location->Samples = {{0, 1, u"Unbreakablewordofasample"}};
  member->CreateElementPictures();
  // Calculated directly and not through CalculateAsMaster, so the first column stays the group's
  // master and this one follows it.
  member->CalcDraw(&measure_);
  EXPECT_FALSE(member->CalcOK);
  EXPECT_EQ(member->CalcError, 3);
  gfx::TColor color = 0;
  ASSERT_TRUE(member->NoDataPlaceholderColor(color));
  EXPECT_EQ(color, 0x0000FF);  // red

  // widened to the widest text, the same column fits
  member->SampleParams()->SampleDrawType()->SetAutoXWide(true);
  // The pictures are kept and the calculation alone is repeated; it must clear the earlier
  // failure.
  member->CalcDraw(&measure_);
  EXPECT_TRUE(member->CalcOK) << int(member->CalcError);
  EXPECT_GT(member->Basic()->XWide(), 80);
}

TEST_F(SamplesElementTest, AutomaticWidthOnlyWidens) {
  state_->Samples = {{0, 1, u"0.00-1.00 m"}};
  Settings().SampleDrawType()->SetAutoXWide(true);
  // A width of 60 is used up by the symbol (20) and the margins (40), which leaves nothing for the
  // text and forces the column to grow. 1500 is more than the text needs and must not be reduced.
  for (int32_t width : {60, 1500}) {
    SCOPED_TRACE(width);
    // Set anew in each round, because the calculation may have changed the width.
    column_->Basic()->SetXWide(width);
    CalculateAsMaster(*column_);
    ASSERT_TRUE(column_->CalcOK);
    if (width == 1500) {
      EXPECT_EQ(column_->Basic()->XWide(), 1500);
    } else {
      const int32_t grown = column_->Basic()->XWide();
      EXPECT_GT(grown, 60);
      // the widened column is exactly wide enough: symbol, text and margins
      String text;
      EXPECT_TRUE(column_->CalculatePlace(&measure_, TWO_System::CreatePage(2100, 2970), 0, 1, text));
      EXPECT_EQ(column_->WideForText(), column_->RealMLineTextXWide);
    }
  }
}

TEST_F(SamplesElementTest, LengthAndThicknessForAutomaticScaling) {
  struct Case {
    std::vector<FakeSampleState::Sample> samples;
    double sum, mae;
  };
  // The sum runs from the first top to the last bottom, gaps included: 0 to 1 and 4 to 6 give 6,
  // not 1 + 2 = 3, and 1 to 2 and 2 to 3 give 3 - 1 = 2.
  const Case cases[] = {
      {{{2, 5, u""}}, 3, 5},  // one sample: its thickness; measured from 0
      {{{0, 1, u""}, {4, 6, u""}}, 6, 6},
      {{{1, 2, u""}, {2, 3, u""}}, 2, 2},
  };
  for (const Case& c : cases) {
    state_->Samples = c.samples;
    column_->CreateElementPictures();
    // Start values that no case expects, so a result left unset would be noticed.
    double sum = -1, mae = -1;
    column_->GetSumAndMae(sum, mae);
    EXPECT_DOUBLE_EQ(sum, c.sum);
    EXPECT_DOUBLE_EQ(mae, c.mae);
  }
  // With no pictures both values are set to 0, not left as they were.
  column_->ClearElementPictures();
  double sum = -1, mae = -1;
  column_->GetSumAndMae(sum, mae);
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(mae, 0);
}

TEST_F(SamplesElementTest, LegendItemsOnlyForSamplesAndWhenShown) {
  state_->Samples = {{0, 1, u"a"}, {1, 2, u"b"}};
  column_->CreateElementPictures();
  struct Case {
    uint32_t kinds;
    bool shown;
    int items;
  };
  // The kinds are a bit mask in which 16 stands for samples. 16 | 8 still yields one item for each
  // of the two samples, while 8 | 32 lacks the bit and yields none.
  const Case cases[] = {{16, true, 2}, {16 | 8, true, 2}, {8 | 32, true, 0}, {16, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    Settings().SampleGraphic()->SetShowInLegend(c.shown);
    // A new list for each case, as items are added to the list passed in and the counts would
    // otherwise run together.
    auto items = TS_Stavix::CreateRoot<TSClass_LegendItems>();
    column_->LEGEND_AddItems(c.kinds, items.get());
    EXPECT_EQ(items->Count(), c.items);
    if (c.items > 0) {
      EXPECT_EQ(items->Item(0)->ItemType(), TLegendItemType::legit_Samples);
    }
  }
}

TEST_F(SamplesElementTest, MoveOutlineIsTopAndBottomWithTheMiddleThird) {
  column_->CalcWorldCoord();
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC moving(TRect{0, 0, 2100, 2970});
  // Handle 0 moves the whole element: its top goes from 200 to 220 and its bottom from 1200 to
  // 1220. The middle third begins at 220 + 333 = 553 and ends at 886, recorded as 887.
  column_->DrawFaks(moving, fm_draw, World, 0, 10, 20);
  // the element 100..500 x 200..1200 moved by (10, 20); a third of 1000 is
  // 333 (rectangles are recorded with their exclusive right and bottom)
  EXPECT_EQ(moving.Recording().Dump(),
            "MoveTo 110 220\nLineTo 510 220\nMoveTo 110 1220\nLineTo 510 1220\nRectangle 110 553 511 887\n");
  // dragging a corner keeps the plain outline
  gfx::RecordingDC corner(TRect{0, 0, 2100, 2970});
  // Handle 4 shifts the lower right corner alone: 500 + 10 and 1200 + 20 are recorded as 511 and
  // 1221, while the upper left corner stays at 100, 200.
  column_->DrawFaks(corner, fm_draw, World, 4, 10, 20);
  EXPECT_EQ(corner.Recording().Dump(), "Rectangle 100 200 511 1221\n");
}

TEST_F(SamplesElementTest, RightClickFindsTheSampleDrawnOnThePageShown) {
  Scale().SetUserBreak(true);
  Scale().SetUserBreakBy(5);
  // 1:100 from y 200: page 1 holds 0-5 m, page 2 5-10 m
  state_->Samples = {{1, 2, u"first"}, {4, 6, u"across"}, {7, 8, u"last"}};
  TSL_RightInfo info;
  column_->GetRightInfo(nullptr, TPoint{150, 350}, info);
  EXPECT_EQ(info.RightIParam, -1);  // not calculated yet
  CalculateAsMaster(*column_);
  ASSERT_TRUE(column_->CalcOK);
  struct Case {
    int32_t page, x, y;
    int32_t index;
    TRect rect;
  };
  // On page 2 a depth d lies at y = 200 + 100 * (d - 5). The sample from 4 to 6 m would begin at y
  // 100, so its rectangle is cut off at the column's top and covers 200 to 300. The sample from 7
  // to 8 m covers 400 to 500.
  const Case cases[] = {
      {1, 150, 350, 0, {kL, 300, kL + kW, 400}},
      {1, 150, 650, -1, {}},  // "across" is drawn on the page of its bottom only
      {2, 499, 250, 1, {kL, 200, kL + kW, 300}},
      {2, 150, 450, 2, {kL, 400, kL + kW, 500}},
      {2, 90, 450, -1, {}},  // left of the column
      {2, 150, 350, -1, {}},  // between two samples
      {3, 150, 450, -1, {}},  // no such page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.y));
    // GetRightInfo is not given a page, so the page shown is chosen through the document.
    document_->Page = c.page;
    column_->GetRightInfo(nullptr, TPoint{c.x, c.y}, info);
    EXPECT_EQ(info.RightIParam, c.index);
    // After a miss there is no rectangle to compare.
    if (c.index < 0) continue;
    EXPECT_EQ(info.RightRect.Left, c.rect.Left);
    EXPECT_EQ(info.RightRect.Top, c.rect.Top);
    EXPECT_EQ(info.RightRect.Right, c.rect.Right);
    EXPECT_EQ(info.RightRect.Bottom, c.rect.Bottom);
  }
  document_->Page = 1;
}

TEST_F(SamplesElementTest, ParameterTreeOffersVariablesOnlyToTheTextMacro) {
  TSClass_Samples& s = Settings();
  struct Case {
    TS_Stavix* property;
    std::vector<std::string> nodes;
  };
  const Case cases[] = {
      {s.SampleText()->SampleTextMacro(), {"fields and variables"}},
      {s.SampleSourceOptions()->Selection(), {"fields"}},
      {s.SampleText()->Schriftart(), {}},
  };
  auto nodeTexts = [](const TSClass_StavixTree& tree) {
    std::vector<std::string> out;
    for (int i = 0; i < tree.GetItems()->Count(); ++i) out.push_back(ToUtf8(tree.GetItems()->Node(i)->Text()));
    return out;
  };
  for (const Case& c : cases) {
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    String hint;
    // The call succeeds and gives the hint for all three properties, also for the font, which gets
    // no nodes.
    EXPECT_TRUE(column_->BuildParameterTree(c.property, 2, hint, *tree));
    EXPECT_EQ(hint, GetMessage(2715));
    EXPECT_EQ(nodeTexts(*tree), c.nodes);
  }
  // without a frame object the hint says why the list is empty
  column_->Location.reset();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  EXPECT_TRUE(column_->BuildParameterTree(s.SampleText()->SampleTextMacro(), 2, hint, *tree));
  EXPECT_EQ(hint, GetMessage(2715));
  EXPECT_EQ(tree->GetItems()->Count(), 0);
}

TEST_F(SamplesElementTest, EditorTreeClipboardAndHelp) {
  // nothing of the column can be copied
  TTS_ClipboardInfo info;
  column_->GetClipboardInfo(&TSClass_DrawSamples::StaticClassInfo(), info);
  EXPECT_EQ(info.ClipboardInfo, 0);
  // The scale settings belong to the group, so the column returns the group's object and not one
  // of its own.
  EXPECT_EQ(column_->TreeViewUI_DefaultClass(), &Scale());
  EXPECT_EQ(column_->HelpClassID(), 1155);
  EXPECT_EQ(column_->Basic()->HelpClassID(), 1157);

  TSClass_Samples& s = Settings();
  TSClass_SampleDrawType& draw = *s.SampleDrawType();
  // outside a layout document: source, draw type and text
  EXPECT_EQ(s.TreeViewUI_ChildNodes(),
            (std::vector<TS_Stavix*>{s.SampleSourceOptions(), &draw, s.SampleText()}));
  // Only the settings of the chosen draw type are offered: the graphic options at first, the table
  // after the switch.
  EXPECT_EQ(draw.TreeViewUI_ChildNodes(), std::vector<TS_Stavix*>{draw.SampleGraphicOptions()});
  draw.SetDrawType(TSampleDrawType::dsmpdt_table);
  EXPECT_EQ(draw.TreeViewUI_ChildNodes(), std::vector<TS_Stavix*>{draw.SampleTable()});

  // in a layout document the column's scale settings come first
  AddLayoutClasses();
  // The root is now a layout document, unlike the one made in SetUp, and that is what brings the
  // scale settings into the list.
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  auto group = TS_Stavix::CreateRuntime<TestElementGroup>(doc.get());
  group->HasParams = true;
  auto e = TS_Stavix::CreateRuntime<TSClass_DrawSamples>(group.get());
  e->SetDefaults();
  TSClass_Samples& inLayout = *e->SampleParams();
  EXPECT_EQ(inLayout.TreeViewUI_ChildNodes(),
            (std::vector<TS_Stavix*>{group->Params.get(), inLayout.SampleSourceOptions(),
                                     inLayout.SampleDrawType(), inLayout.SampleText()}));
  EXPECT_EQ(group->Params->HelpClassID(), 1160);
  // a tree view shows the same nodes, and for the draw type only the shown presentation
  TSE_MemoryTreeViewHandler view;
  inLayout.TreeViewUI_AddRootClassTree(&view);
  // One root node for the samples settings, with the four nodes of the list above as its children
  // in the same order; the draw type is therefore at index 2.
  ASSERT_EQ(view.Root.Children.size(), 1u);
  const TSE_TreeNode* root = view.Root.FirstChild();
  ASSERT_EQ(root->Children.size(), 4u);
  EXPECT_EQ(root->Children[0]->Data, group->Params.get());
  const TSE_TreeNode* drawNode = root->Children[2].get();
  ASSERT_EQ(drawNode->Children.size(), 1u);
  EXPECT_EQ(drawNode->Children[0]->Data, inLayout.SampleDrawType()->SampleGraphicOptions());
}

}  // namespace
}  // namespace stavix
