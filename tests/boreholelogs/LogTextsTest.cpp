// The texts of the borehole log element: placing a layer's text block,
// the depth texts, the data and depth ticks, the user-break layout, the
// table mode's rows and frames and the export groups of the texts. Text is
// measured with the fixed advance of the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BoreholeLogTestSetUp.h"
#include "FakeLocatedElement.h"
#include "OnePageTestDocument.h"
#include "TestElementGroup.h"
#include "boreholelogs/TS_DrawLog.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_TranslationTypes.h"
#include "graphics/World.h"

namespace stavix {

// A location with a layer table (top, bottom, text) and an elevation.
struct TextLocationState {
  struct Layer {
    double HG, LG;
    String Text;
  };
  std::vector<Layer> Layers;
  double Elevation = 0;
  bool NullBased = false;
  String ClosingText;
  // Depth-related component texts (depth, text).
  std::vector<std::pair<double, String>> Components;
};

class TextLocation final : public ILogLocation {
 public:
  explicit TextLocation(std::shared_ptr<TextLocationState> s) : s_(std::move(s)) {}
  String ObjectType() const override { return u"ABDBSEP3"; }
  bool HasLayerDataClass(const String&) const override { return true; }
  bool HasTableStructure(const String&) const override { return true; }
  uint8_t DefaultTranslation(const String&, const String&) const override { return 1; }
  bool TableNullBased(const String&) const override { return s_->NullBased; }
  int32_t DepthToDecimals(const String&) const override { return 2; }
  String DefaultLayerMacro(const String&, uint8_t, TWB_WhatText) const override { return u"#M#"; }
  double MaxLayerDepth(const String&) const override { return s_->Layers.empty() ? 0 : s_->Layers.back().LG; }
  double Elevation() const override { return s_->Elevation; }
  String LayerVersionName(const String&) const override { return String(); }
  bool CalculateMergedTablePictures(const String&, TSVO_LayerPics& pics) override {
    for (const auto& l : s_->Layers) {
      TLayerSign sign;
      sign.MainSigns[0].Index = 1;
      sign.MainSignsC = 1;
      pics.Add(std::make_unique<TSVO_LayerPic>(l.HG, l.LG, sign, TConsistencyRefs{}));
    }
    return true;
  }
  bool ComponentsDORA_Z1(const String&, const String&, TSVO_ComponentPics&) override { return false; }
  bool ComponentsG1(const String&, TSVO_ComponentPics&) override { return false; }
  bool CalcFILPics(uint8_t, TSVO_WellPics&) override { return false; }
  bool CalculateMacroTexts(const String&, const TLayerTextRequest&, TSVO_LayerTexts& texts,
                           TSVO_SubLayerTexts* sub) override {
    if (sub)
      for (const auto& [depth, text] : s_->Components) {
        TSVO_SubLayerText t;
        t.BeiTiefe = t.SortTiefe = t.HG = t.LG = depth;
        t.TheText = text;
        sub->Add(t);
      }
    for (const auto& l : s_->Layers) {
      TSVO_LayerText t;
      t.LG = l.LG;
      t.TheText = l.Text;
      texts.Add(t);
    }
    if (s_->NullBased) {
      TSVO_LayerText t;
      t.TheText = s_->ClosingText;
      texts.Add(t);
    }
    return true;
  }
  bool CalculateQueryTexts(const TSVO_LayerPics&, const String&, TSVO_LayerTexts&) override { return false; }
  TSVQ_ClassError ClassifySingle(const String&, const TSingleQuery&, double, double, bool, TSVO_LayerPics&) override {
    return TSVQ_ClassError::slqce_OK;
  }
  TSVQ_ClassError ClassifyOperation(const String&, const TSClass_SVQ_LayerQuery&, TSVQ_Operation, int16_t, double,
                                    double, bool, TSVO_LayerPics&, const TSVQ_FormelParams*,
                                    const TSClass_LogLayerQueryGeothermic*) override {
    return TSVQ_ClassError::slqce_OK;
  }

 private:
  std::shared_ptr<TextLocationState> s_;
};

class TextsTestLog : public FakeLocatedElement<TSClass_DrawLog, TextLocation, TextLocationState> {
  STAVIX_CLASS(TextsTestLog, TSClass_DrawLog)
};
STAVIX_IMPLEMENT_CLASS(TextsTestLog, TSClass_DrawLog)

namespace {

using gfx::RecordKind;

// A drawn path: a polyline or a run of MoveTo and LineTo records.
using Path = std::vector<TPoint>;

std::vector<Path> Paths(const gfx::TRecording& rec) {
  std::vector<Path> paths;
  for (const gfx::TRecord& r : rec.Records) {
    if (r.Kind == RecordKind::Polyline) {
      paths.push_back(r.Pts);
    } else if (r.Kind == RecordKind::MoveTo) {
      paths.push_back({TPoint{r.I[0], r.I[1]}});
    } else if (r.Kind == RecordKind::LineTo && !paths.empty()) {
      paths.back().push_back(TPoint{r.I[0], r.I[1]});
    }
  }
  std::erase_if(paths, [](const Path& p) { return p.size() < 2; });
  return paths;
}

bool SamePath(const Path& a, const Path& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].X != b[i].X || a[i].Y != b[i].Y) return false;
  return true;
}

bool HasPath(const std::vector<Path>& paths, const Path& want) {
  for (const Path& p : paths)
    if (SamePath(p, want)) return true;
  return false;
}

std::string PathsText(const std::vector<Path>& paths) {
  std::string s;
  for (const Path& p : paths) {
    for (const TPoint& q : p) s += "(" + std::to_string(q.X) + "," + std::to_string(q.Y) + ")";
    s += "\n";
  }
  return s;
}

struct DrawnText {
  String Text;
  int32_t X, Y;
};

std::vector<DrawnText> Texts(const gfx::TRecording& rec) {
  std::vector<DrawnText> texts;
  for (const gfx::TRecord& r : rec.Records)
    if (r.Kind == RecordKind::TextOut) texts.push_back({r.Text, r.I[0], r.I[1]});
  return texts;
}

int CountText(const std::vector<DrawnText>& texts, StringView t) {
  int n = 0;
  for (const DrawnText& d : texts) n += d.Text == t;
  return n;
}

const DrawnText* FindText(const std::vector<DrawnText>& texts, StringView t) {
  for (const DrawnText& d : texts)
    if (d.Text == t) return &d;
  return nullptr;
}

class LogTextsTest : public ::testing::Test {
 protected:
  static constexpr int32_t kX = 100, kY = 100, kW = 900, kH = 2000;

  void SetUp() override {
    PrepareBoreholeLogTests();
    if (!TranslationTypes()) CreateTranslationTypes();
    static std::once_flag once;
    std::call_once(once, [] { AddImplementedClass(OnePageTestDocument::StaticClassInfo()); });
    page_ = TS_Stavix::CreateRoot<OnePageTestDocument>();
    group_ = TS_Stavix::CreateRuntime<TestElementGroup>(page_.get());
    group_->Extent = TRect{0, 0, 2100, 2970};
    group_->HasParams = true;
    group_->HasPages = true;
    group_->Params->SetScale(100);
    log_ = TS_Stavix::CreateRuntime<TextsTestLog>(group_.get());
    log_->SetDefaults();
    log_->SetElementPosition(kX, kY, kW, kH);
    state_ = std::make_shared<TextLocationState>();
    log_->Location = state_;
    Options().SetTextAlignTRC(1);
  }

  TSClass_LogTextOptions& Options() { return *log_->LogParams()->LogText()->LogTextOptions(); }
  TSClass_ScaleParams& Scale() { return *group_->Params; }
  // Builds the pictures and the inner offsets of a calculation.
  void Prepare() {
    ASSERT_DOUBLE_EQ(Scale().GraphicOutScale(), 0.01);  // one page unit is a centimetre
    log_->CreateElementPictures();
    log_->PrepareCalculation(World);
  }
  // The height of one line of the log's font.
  int32_t LineHigh() {
    gfx::MeasureDC dc(gfx::TextMeasure::FixedAdvance);
    const bool data = Options().DrawData();
    Options().SetDrawData(false);
    log_->ScreenActTextBegin = log_->ScreenRealPictureBegin = log_->ScreenActTextEnd = 0;
    String text;
    log_->CalculatePlace(&dc, World, 0, 0, text);
    Options().SetDrawData(data);
    return log_->ScreenTextBlockHigh;
  }
  std::unique_ptr<gfx::RecordingDC> DrawPage(double begin, double end, int32_t page = 1) {
    auto dc = std::make_unique<gfx::RecordingDC>(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    TSL_RenderSettings render;
    log_->DrawLayerTexts(dc.get(), nullptr, end, begin, page, opt, World, render);
    return dc;
  }
  int32_t R() const { return log_->Basic()->XPos() + log_->InnerRight; }
  int32_t L() const { return log_->BeginPX(); }

  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  StavixPtr<OnePageTestDocument> page_;
  StavixPtr<TestElementGroup> group_;
  StavixPtr<TextsTestLog> log_;
  std::shared_ptr<TextLocationState> state_;
};

// Two layers 2 units thick with texts one line (30 units) high: the second
// block starts where the first ends, and the ticks lead from the second
// layer's top to its displaced block.
TEST_F(LogTextsTest, ThinLayersStackTheirBlocksWithLeaderTicks) {
  state_->Layers = {{0, 0.02, u"Clay"}, {0.02, 0.04, u"Sand"}};
  Prepare();
  ASSERT_EQ(LineHigh(), 30);
  auto dc = DrawPage(0, 10);
  const auto texts = Texts(dc->Recording());
  const auto paths = Paths(dc->Recording());
  const int32_t r = R(), l = L();
  const DrawnText* clay = FindText(texts, u"Clay");
  const DrawnText* sand = FindText(texts, u"Sand");
  ASSERT_TRUE(clay && sand);
  EXPECT_EQ(clay->Y, kY);
  EXPECT_EQ(sand->Y, kY + 30);
  EXPECT_NEAR(sand->X, r + 70, 2);
  // the data tick of the second layer: boundary at y 102, block at y 130
  EXPECT_TRUE(HasPath(paths, {{r + 10, kY + 2}, {r + 45, kY + 2}, {r + 55, kY + 30}, {r + 65, kY + 30}}))
      << PathsText(paths);
  // the first layer's tick is straight
  EXPECT_TRUE(HasPath(paths, {{r + 10, kY}, {r + 65, kY}})) << PathsText(paths);
  // depth texts end at L - 50, their ticks run from the column leftwards
  const DrawnText* top2 = FindText(texts, u"0.02");
  ASSERT_TRUE(top2);
  EXPECT_EQ(top2->X, l - 50);
  EXPECT_EQ(top2->Y, kY + 30);
  EXPECT_TRUE(HasPath(paths, {{l - 10, kY + 2}, {l - 30, kY + 2}, {l - 40, kY + 30}, {l - 50, kY + 30}}))
      << PathsText(paths);
  // the closing depth stands at the cursor below the last block
  const DrawnText* bottom = FindText(texts, u"0.04");
  ASSERT_TRUE(bottom);
  EXPECT_EQ(bottom->Y, kY + 60);
}

// A thick layer (y 100 to 300) with a one-line text: top, centre, bottom.
TEST_F(LogTextsTest, AlignmentPlacesTheBlockInAThickLayer) {
  struct Case {
    uint8_t align;
    int32_t blockTop;
  };
  const Case cases[] = {{1, kY}, {2, kY + (200 - 30) / 2}, {3, kY + 200 - 30}};
  state_->Layers = {{0, 2, u"Gravel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.align));
    Options().SetTextAlignTRC(c.align);
    Prepare();
    ASSERT_EQ(log_->FTextAlignTC, c.align);
    auto dc = DrawPage(0, 10);
    const auto texts = Texts(dc->Recording());
    const DrawnText* t = FindText(texts, u"Gravel");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Y, c.blockTop);
    const auto paths = Paths(dc->Recording());
    const int32_t r = R();
    if (c.align == 3) {
      // the bottom depth ends at the block's bottom, which is the layer's bottom
      EXPECT_TRUE(HasPath(paths, {{r + 10, kY + 200}, {r + 65, kY + 200}})) << PathsText(paths);
      EXPECT_EQ(CountText(texts, u"2.00"), 1);
      EXPECT_EQ(CountText(texts, u"0.00"), 0);
    } else {
      EXPECT_EQ(CountText(texts, u"0.00"), 1);
      EXPECT_EQ(CountText(texts, u"2.00"), 1);
    }
  }
}

TEST_F(LogTextsTest, TextWiderThanTheColumnDoesNotFit) {
  // one word of 60 characters: 900 units at the fixed advance, wider than the text column
  const String word(60, u'x');
  state_->Layers = {{0, 1, u"Silt"}, {1, 2, word}};
  Prepare();
  ASSERT_LT(log_->WideForText(), 900);
  gfx::MeasureDC dc(gfx::TextMeasure::FixedAdvance);
  String text;
  log_->ScreenActTextBegin = log_->ScreenRealPictureBegin = kY;
  log_->ScreenActTextEnd = kY + 100;
  EXPECT_TRUE(log_->CalculatePlace(&dc, World, 0, 1, text));
  EXPECT_EQ(text, u"Silt");
  EXPECT_EQ(log_->RealMLineTextXWide, 60);
  EXPECT_FALSE(log_->CalculatePlace(&dc, World, 1, 1, text));
  EXPECT_GT(log_->RealMLineTextXWide, log_->WideForText());

  // as master the calculation fails with the placing error
  group_->Master = log_.get();
  log_->IsMaster = true;
  log_->CalcDraw(&dc);
  EXPECT_FALSE(log_->CalcOK);
  EXPECT_EQ(log_->CalcError, 3);
  // without the data texts it fits
  Options().SetDrawData(false);
  log_->CalcDraw(&dc);
  EXPECT_TRUE(log_->CalcOK) << int(log_->CalcError);
}

TEST_F(LogTextsTest, DepthTextFormat) {
  struct Case {
    double depth;
    int32_t decimals;
    bool absolute;
    const char16_t* want;
  };
  const Case cases[] = {
      {12.5, 2, false, u"12.50"}, {12.5, 2, true, u"87.50"}, {0, 2, false, u"0.00"}, {3.26, 1, false, u"3.3"},
      {12.5, 3, true, u"87.500"},
  };
  state_->Layers = {{0, 20, u"a"}};
  state_->Elevation = 100;
  Prepare();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    log_->FTRCTNach = c.decimals;
    Options().SetAbsoluteDepth(c.absolute);
    EXPECT_EQ(log_->LogDepthText(c.depth), c.want);
  }
}

// A layer from 1 to 5 m over two pages (0-3 and 3-6 m).
TEST_F(LogTextsTest, TextOnLayerBottomOnlyWritesOnThePageOfTheReferenceDepth) {
  struct Case {
    bool bottomOnly;
    uint8_t align;
    int onFirst, onSecond;
  };
  const Case cases[] = {{false, 1, 1, 1}, {true, 1, 1, 0}, {true, 3, 0, 1}, {true, 2, 1, 0}};
  state_->Layers = {{1, 5, u"Loam"}};
  // pages cut by the pictures, and pages cut by depth (user breaks)
  for (bool userBreak : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << userBreak << " " << c.bottomOnly << " " << int(c.align));
      Scale().SetUserBreak(userBreak);
      Scale().SetUserBreakBy(3);
      Options().SetTextOnLayerBottomOnly(c.bottomOnly);
      Options().SetTextAlignTRC(c.align);
      Prepare();
      for (int page : {1, 2}) {
        auto dc = DrawPage(page == 1 ? 0 : 3, page == 1 ? 3 : 6);
        const auto texts = Texts(dc->Recording());
        const int want = page == 1 ? c.onFirst : c.onSecond;
        EXPECT_EQ(CountText(texts, u"Loam"), want) << page;
        // no depth texts of the layer where it writes nothing; the log's
        // closing depth stands where the last layer ends
        if (want == 0) {
          for (const DrawnText& t : texts) EXPECT_TRUE(page == 2 && t.Text == u"5.00") << ToUtf8(t.Text);
        }
      }
    }
}

// User breaks: layers A (y 100-300), B (300-310) and C (310-320), one line
// each. B and C overrun C's bottom by 40 and move up into the gap below A's block.
TEST_F(LogTextsTest, UserBreakLayoutMovesOverrunningBlocksIntoTheGap) {
  Scale().SetUserBreak(true);
  Scale().SetUserBreakBy(10);
  state_->Layers = {{0, 2, u"A"}, {2, 2.1, u"B"}, {2.1, 2.2, u"C"}};
  Prepare();
  auto dc = DrawPage(0, 10);
  const auto texts = Texts(dc->Recording());
  const DrawnText *a = FindText(texts, u"A"), *b = FindText(texts, u"B"), *c = FindText(texts, u"C");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->Y, kY);
  EXPECT_EQ(b->Y, kY + 160);
  EXPECT_EQ(c->Y, kY + 190);
  const int32_t r = R();
  const auto paths = Paths(dc->Recording());
  EXPECT_TRUE(HasPath(paths, {{r + 10, kY + 200}, {r + 45, kY + 200}, {r + 55, kY + 160}, {r + 65, kY + 160}}))
      << PathsText(paths);
}

TEST_F(LogTextsTest, UserBreakSingleBlockMovesNoHigherThanTheLayerTop) {
  Scale().SetUserBreak(true);
  Scale().SetUserBreakBy(10);
  // two lines of text in a layer 10 units high
  String twoLines;
  for (int i = 0; i < 10; ++i) twoLines += u"word ";
  state_->Layers = {{0, 0.1, twoLines}};
  Prepare();
  auto dc = DrawPage(0, 10);
  const auto texts = Texts(dc->Recording());
  ASSERT_FALSE(texts.empty());
  int32_t top = texts.front().Y;
  for (const DrawnText& t : texts)
    if (t.Text.find(u"word") != String::npos) top = std::min(top, t.Y);
  EXPECT_EQ(top, kY);
}

// Pages cut by depth write the bottom depth of the last layer on the page
// holding it, as pages cut by picture do; a page ending above it does not.
TEST_F(LogTextsTest, UserBreakLayoutWritesTheBottomOfTheLastLayer) {
  Scale().SetUserBreak(true);
  Scale().SetUserBreakBy(10);
  state_->Layers = {{0, 2, u"A"}, {2, 4, u"B"}};
  Prepare();
  log_->FTRCTNach = 2;
  const auto depthsOn = [&](double begin, double end) {
    auto dc = DrawPage(begin, end);
    std::vector<String> found;
    for (const DrawnText& t : Texts(dc->Recording()))
      if (t.Text == u"4.00") found.push_back(t.Text);
    return found.size();
  };
  EXPECT_EQ(depthsOn(0, 10), 1u);
  EXPECT_EQ(depthsOn(0, 3), 0u);
}

// A rotated font writes each layer's text over the layer's own height; its
// width never fails the calculation.
TEST_F(LogTextsTest, RotatedTextFillsTheLayer) {
  log_->LogParams()->LogText()->Schriftart()->SetFontAngle(900);
  state_->Layers = {{0, 2, String(60, u'x')}, {2, 4, u"Sand"}};
  Prepare();
  gfx::MeasureDC measure(gfx::TextMeasure::FixedAdvance);
  String text;
  log_->ScreenActTextBegin = log_->ScreenRealPictureBegin = kY;
  log_->ScreenActTextEnd = kY + 200;
  EXPECT_TRUE(log_->CalculatePlace(&measure, World, 0, 2, text));
  EXPECT_EQ(log_->RealMLineTextXWide, 0);
  auto dc = DrawPage(0, 10);
  const auto texts = Texts(dc->Recording());
  const DrawnText* sand = FindText(texts, u"Sand");
  ASSERT_TRUE(sand);
  EXPECT_GE(sand->Y, kY + 200);
  EXPECT_LE(sand->Y, kY + 400 + 2);  // a text turned upwards starts at the bottom
}

class LogTableTest : public LogTextsTest {
 protected:
  void UseTable(TLogTableType type) {
    log_->LogParams()->LogGraphic()->SetDrawType(TLogDrawType::dlogdt_table);
    log_->LogParams()->LogGraphic()->LogTable()->SetTableType(type);
  }
};

// A thin first row (y 100-110) whose one-line text ends at 130, and a thick second row.
TEST_F(LogTableTest, PlainTableDrawsRowLinesAndRowTicks) {
  UseTable(TLogTableType::dlogtt_table);
  state_->Layers = {{0, 0.1, u"A"}, {0.1, 2, u"B"}};
  Prepare();
  ASSERT_TRUE(log_->IsPlainTable());
  auto dc = DrawPage(0, 10);
  const auto paths = Paths(dc->Recording());
  const int32_t x = log_->Basic()->XPos(), w = log_->Basic()->XWide();
  const auto texts = Texts(dc->Recording());
  const DrawnText* b = FindText(texts, u"B");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Y, kY + 30);
  EXPECT_NEAR(b->X, x + 20, 2);
  // first row line and straight ticks at the top
  EXPECT_TRUE(HasPath(paths, {{x + 20, kY}, {x + w - 20, kY}})) << PathsText(paths);
  EXPECT_TRUE(HasPath(paths, {{x, kY}, {x + 10, kY}, {x + 20, kY}})) << PathsText(paths);
  // the second row starts at the first block's end, tied to the true depth by ticks
  EXPECT_TRUE(HasPath(paths, {{x + 20, kY + 30}, {x + w - 20, kY + 30}})) << PathsText(paths);
  EXPECT_TRUE(HasPath(paths, {{x, kY + 10}, {x + 10, kY + 10}, {x + 20, kY + 30}})) << PathsText(paths);
  EXPECT_TRUE(HasPath(paths, {{x + w, kY + 10}, {x + w - 10, kY + 10}, {x + w - 20, kY + 30}})) << PathsText(paths);
  // the table is closed at the last layer's bottom, no text ticks or depth texts in table mode
  EXPECT_TRUE(HasPath(paths, {{x + 20, kY + 200}, {x + w - 20, kY + 200}})) << PathsText(paths);
  EXPECT_EQ(CountText(texts, u"0.00"), 0);
}

// Pages cut by depth close a plain table as pages cut by picture do: the row
// line and the row ticks at the last layer's bottom.
TEST_F(LogTableTest, UserBreakPlainTableClosesWithRowTicks) {
  UseTable(TLogTableType::dlogtt_table);
  Scale().SetUserBreak(true);
  Scale().SetUserBreakBy(10);
  state_->Layers = {{0, 0.1, u"A"}, {0.1, 2, u"B"}};
  Prepare();
  auto dc = DrawPage(0, 10);
  const auto paths = Paths(dc->Recording());
  const int32_t x = log_->Basic()->XPos(), w = log_->Basic()->XWide();
  EXPECT_TRUE(HasPath(paths, {{x + 20, kY + 200}, {x + w - 20, kY + 200}})) << PathsText(paths);
  EXPECT_TRUE(HasPath(paths, {{x, kY + 200}, {x + 10, kY + 200}, {x + 20, kY + 200}})) << PathsText(paths);
  EXPECT_TRUE(HasPath(paths, {{x + w, kY + 200}, {x + w - 10, kY + 200}, {x + w - 20, kY + 200}})) << PathsText(paths);
}

TEST_F(LogTableTest, FramedTablesDrawAFrameAroundEachBlock) {
  state_->Layers = {{0, 1, u"AB"}};
  const RecordKind kinds[] = {RecordKind::Rectangle, RecordKind::RoundRect, RecordKind::Ellipse};
  const TLogTableType types[] = {TLogTableType::dlogtt_rectangle, TLogTableType::dlogtt_roundrectangle,
                                 TLogTableType::dlogtt_circle};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    UseTable(types[i]);
    Prepare();
    auto dc = DrawPage(0, 10);
    const int32_t x = log_->Basic()->XPos();
    // the frame: text left X + 20 minus 4, block top minus 4, 2 characters (30) + 8 wide, 30 + 8 high
    const TRect frame{x + 16, kY - 4, x + 16 + 38, kY - 4 + 38};
    const gfx::TRecord* found = nullptr;
    for (const gfx::TRecord& r : dc->Recording().Records)
      if (r.Kind == kinds[i]) found = &r;
    ASSERT_TRUE(found) << dc->Recording().Dump();
    if (kinds[i] == RecordKind::Ellipse) {
      const int32_t radius = int32_t(std::lround(std::sqrt(38.0 * 38.0 + 38.0 * 38.0) / 2));  // 27
      EXPECT_NEAR(found->I[2] - found->I[0], 2 * radius, 1) << dc->Recording().Dump();
      EXPECT_EQ((found->I[0] + found->I[2]) / 2, x + 16 + 19);
      EXPECT_EQ((found->I[1] + found->I[3]) / 2, kY - 4 + 19);
    } else {
      EXPECT_EQ(found->I[0], frame.Left) << dc->Recording().Dump();
      EXPECT_EQ(found->I[1], frame.Top);
      EXPECT_NEAR(found->I[2], frame.Right, 1);
      EXPECT_NEAR(found->I[3], frame.Bottom, 1);
    }
  }
}

TEST_F(LogTextsTest, ExportGroupsOfTheTexts) {
  state_->Layers = {{0, 1, u"Clay"}};
  Prepare();
  auto names = [&](bool table) {
    log_->LogParams()->LogGraphic()->SetDrawType(table ? TLogDrawType::dlogdt_table : TLogDrawType::dlogdt_Borhole);
    Prepare();
    TGrfExpRecorder exported;
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_DXF;
    TSL_RenderSettings render;
    log_->DrawLayerTexts(nullptr, &exported, 10, 0, 1, opt, World, render);
    std::string s;
    for (const auto& g : exported.Groups)
      for (const std::string& item : g->Items)
        if (item.rfind("Base", 0) == 0) s += item.substr(item.rfind(' ') + 1) + ";";
    bool text = false;
    std::function<void(const TGrfExpRecorder&)> walk = [&](const TGrfExpRecorder& g) {
      for (const std::string& item : g.Items) text = text || item.find("Clay") != std::string::npos;
      for (const auto& child : g.Groups) walk(*child);
    };
    walk(exported);
    EXPECT_TRUE(text);
    return s;
  };
  EXPECT_EQ(names(false), "DepthText;DataText;");
  Options().SetDrawDepth(false);
  EXPECT_EQ(names(false), "DataText;");
  EXPECT_EQ(names(true).find("DataText"), std::string::npos);
}

// Component texts of a layer (y 100-300) stand below its block, each at its
// depth when that lies lower, less half a line.
TEST_F(LogTextsTest, DepthRelatedComponentTextsFollowTheBlock) {
  Options().SetDepthRelatedComponents(true);
  state_->Layers = {{0, 2, u"A"}, {2, 3, u"B"}};
  state_->Components = {{0.05, u"c1"}, {1.0, u"c2"}, {2.0, u"c3"}};
  Prepare();
  ASSERT_TRUE(log_->FSubLayerTexts);
  auto dc = DrawPage(0, 10);
  const auto texts = Texts(dc->Recording());
  const DrawnText *c1 = FindText(texts, u"c1"), *c2 = FindText(texts, u"c2"), *c3 = FindText(texts, u"c3"),
                  *b = FindText(texts, u"B");
  ASSERT_TRUE(c1 && c2 && c3 && b);
  EXPECT_EQ(c1->Y, kY + 30);        // below A's block, although its depth lies higher
  EXPECT_EQ(c2->Y, kY + 100 - 15);  // at its depth
  EXPECT_EQ(c3->Y, b->Y + 30);      // 2 m belongs to the layer below
  EXPECT_EQ(CountText(texts, u"c3"), 1);
}

// A null-based table has a text after the last layer: at the cursor, with a
// tick from the last layer's bottom.
TEST_F(LogTextsTest, NullBasedTableWritesTheClosingText) {
  state_->NullBased = true;
  state_->ClosingText = u"end";
  state_->Layers = {{0, 0.1, u"A"}};
  Prepare();
  ASSERT_TRUE(log_->FNullBased);
  auto dc = DrawPage(0, 10);
  const auto texts = Texts(dc->Recording());
  const DrawnText* end = FindText(texts, u"end");
  ASSERT_TRUE(end);
  EXPECT_EQ(end->Y, kY + 30);
  const int32_t r = R();
  const auto paths = Paths(dc->Recording());
  EXPECT_TRUE(HasPath(paths, {{r + 10, kY + 10}, {r + 45, kY + 10}, {r + 55, kY + 30}, {r + 65, kY + 30}}))
      << PathsText(paths);
}

// As master the log breaks its pictures onto pages; each page writes the
// texts of its own pictures with their full depths.
TEST_F(LogTextsTest, MasterWritesThePicturesOfEachPage) {
  state_->Layers = {{0, 12, u"Upper"}, {12, 30, u"Lower"}};
  group_->Master = log_.get();
  log_->IsMaster = true;
  log_->CreateElementPictures();
  gfx::MeasureDC measure(gfx::TextMeasure::FixedAdvance);
  log_->CalcDraw(&measure);
  ASSERT_TRUE(log_->CalcOK) << int(log_->CalcError);
  ASSERT_EQ(log_->GetPageC(), 2);
  const auto page1 = Texts(DrawPage(log_->GetPageBeg(1), log_->GetPageEnd(1))->Recording());
  const auto page2 = Texts(DrawPage(log_->GetPageBeg(2), log_->GetPageEnd(2), 2)->Recording());
  EXPECT_EQ(CountText(page1, u"Upper"), 1);
  EXPECT_EQ(CountText(page1, u"Lower"), 0);
  EXPECT_EQ(CountText(page2, u"Upper"), 0);
  EXPECT_EQ(CountText(page2, u"Lower"), 1);
  EXPECT_EQ(CountText(page2, u"12.00"), 1);
  EXPECT_EQ(CountText(page2, u"30.00"), 1);
}


}  // namespace
}  // namespace stavix
