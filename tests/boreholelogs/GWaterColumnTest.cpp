// The groundwater column: its settings tree (defaults, stored form, the font
// paste), the levels it takes from its location, the calculation against
// the group's master, and what it draws: ticks, symbols, texts and the
// connections between levels, read back from a recording device with a
// fixed-advance text measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BoreholeLogTestSetUp.h"
#include "FakeLocatedElement.h"
#include "OnePageTestDocument.h"
#include "SettingsRoundTrip.h"
#include "TestElementGroup.h"
#include "boreholelogs/TS_DrawGWater.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LegendItems.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {

// A prepared location: its levels, elevation and symbol set, and what the
// column asked.
struct FakeGWaterState {
  // A test changes these values between calculations; the location reads them through a shared
  // pointer and so sees the current ones. LanguageSet counts while the column's own Language
  // setting is 0.
  double Elevation = 0;
  uint8_t LanguageSet = 1;
  // Makes CalculatePictures report failure although the levels have already been handed over.
  bool Fails = false;
  std::vector<TSVO_GWaterPic> Levels;
  String AskedSource;
  int Calls = 0;
};

// Holds no data of its own: answers come from the shared state and the questions asked are written
// back into it, so a test can look at them after the column is done with the location.
class FakeGWaterLocation final : public IGWaterLocation {
 public:
  explicit FakeGWaterLocation(std::shared_ptr<FakeGWaterState> s) : s_(std::move(s)) {}
  double Elevation() const override { return s_->Elevation; }
  uint8_t LanguageSet() const override { return s_->LanguageSet; }
  // Counts the call and notes the source before anything else, so failed calls are recorded too.
  // The result is true just when no failure is set and there is at least one level.
  bool CalculatePictures(const String& desc, TSVO_GWaterPics& pics) override {
    ++s_->Calls;
    s_->AskedSource = desc;
    // The levels go over in the order the test gave them; bringing them into depth order is left
    // to the column.
    for (const TSVO_GWaterPic& p : s_->Levels) pics.Add(p);
    return !s_->Fails && !s_->Levels.empty();
  }

 private:
  std::shared_ptr<FakeGWaterState> s_;
};

// The real column class with a prepared location behind it. A test assigns a FakeGWaterState to
// Location, or null for a column without a location.
class TestDrawGWater : public FakeLocatedElement<TSClass_DrawGWater, FakeGWaterLocation, FakeGWaterState> {
  STAVIX_CLASS(TestDrawGWater, TSClass_DrawGWater)
};
STAVIX_IMPLEMENT_CLASS(TestDrawGWater, TSClass_DrawGWater)

// The master of the group: a calculated column whose pages are given.
class TestGWaterMaster : public TSClass_GraphicElementar {
  STAVIX_CLASS(TestGWaterMaster, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  // The page number is ignored, so every page reports the same range.
  double GetPageBeg(int32_t) const override { return PageBegin; }
  double GetPageEnd(int32_t) const override { return PageEnd; }
  // 20 metres on the master's height of 2000 units make the 100 units a metre that PageY and the
  // expected coordinates rest on.
  double PageBegin = 0, PageEnd = 20;
};
STAVIX_IMPLEMENT_CLASS(TestGWaterMaster, TSClass_GraphicElementar)

// A multi-object frame around the group that shifts its objects to a
// reference elevation.
class TestElevationFrame : public TSClass_GraphicElementar {
  STAVIX_CLASS(TestElevationFrame, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  // Returning true tells the caller that AMaxElevation was filled in; the reference is compared
  // with the object's own elevation to find the shift.
  bool MFrameElevation(double& AMaxElevation) const override {
    AMaxElevation = Reference;
    return true;
  }
  double Reference = 0;
};
STAVIX_IMPLEMENT_CLASS(TestElevationFrame, TSClass_GraphicElementar)

namespace {

// Builds one level with as few arguments as a case needs. Levels without a given series share
// series 0, and colour -1 means the level has no colour of its own, so the colour from the
// settings is used even when dictionary colours are on.
TSVO_GWaterPic Level(double lg, uint8_t type, const String& txt = String(), int32_t series = 0,
                     int32_t color = -1, const String& txt2 = String()) {
  TSVO_GWaterPic p;
  p.LG = lg;
  p.GWType = type;
  p.Txt = txt;
  p.Txt2 = txt2;
  p.SNumb = series;
  p.GWColor = color;
  return p;
}

// A path that does not end where it begins.
bool Open(const struct TPath& p);

// What a recording holds, in page units (the page system maps one to one):
// open paths (a move and its lines, or a polyline) with their pen colour,
// filled polygons, and texts with their alignment and colour.
struct TPath {
  std::vector<TPoint> Points;
  gfx::TColor Color = 0;
  gfx::PenStyle Style = gfx::PenStyle::Solid;
};
// Compares just the first and the last point, so the path needs at least one. This is what
// separates a tick from the outline of a sign: both have four points, but the triangle returns to
// its start.
bool Open(const TPath& p) {
  return p.Points.front().X != p.Points.back().X || p.Points.front().Y != p.Points.back().Y;
}
struct TText {
  int32_t X = 0, Y = 0;
  String Text;
  uint32_t Align = 0;
  gfx::TColor Color = 0;
};
struct TDrawn {
  std::vector<TPath> Paths;
  std::vector<TPath> Polygons;
  std::vector<TText> Texts;

  // Replays the records in order while keeping the pen, text colour and alignment that are current
  // at that moment. A path takes the pen in force when it begins, and a text takes the colour and
  // alignment set before it, so the tests see the state that applied to each item.
  explicit TDrawn(const gfx::TRecording& rec) {
    gfx::TColor pen = 0, text = 0;
    gfx::PenStyle style = gfx::PenStyle::Solid;
    uint32_t align = 0;
    // True while the last entry of Paths was begun by a MoveTo and may still grow.
    bool open = false;
    for (const gfx::TRecord& r : rec.Records) {
      switch (r.Kind) {
        case gfx::RecordKind::SelectPen:
          // A selection without a pen object leaves the last known colour and style in place.
          if (r.PenObj) {
            pen = r.PenObj->Color;
            style = r.PenObj->Style;
          }
          break;
        case gfx::RecordKind::TextColor: text = gfx::TColor(r.I[0]); break;
        case gfx::RecordKind::TextAlign: align = uint32_t(r.I[0]); break;
        case gfx::RecordKind::MoveTo:
          Paths.push_back(TPath{{TPoint{r.I[0], r.I[1]}}, pen, style});
          open = true;
          break;
        case gfx::RecordKind::LineTo:
          // Without the check, a line following a polyline or polygon would be added to a path
          // that is already complete.
          if (open) Paths.back().Points.push_back(TPoint{r.I[0], r.I[1]});
          break;
        case gfx::RecordKind::Polyline: Paths.push_back(TPath{r.Pts, pen, style}); open = false; break;
        case gfx::RecordKind::PolyPolygon: Polygons.push_back(TPath{r.Pts, pen, style}); open = false; break;
        case gfx::RecordKind::TextOut: Texts.push_back(TText{r.I[0], r.I[1], r.Text, align, text}); break;
        default: break;
      }
    }
  }
  // Paths of exactly n points.
  std::vector<TPath> WithPoints(size_t n) const {
    // The point count tells the shapes apart: four for ticks and outlined signs, three for arrows,
    // two for connection lines. The paths are returned as copies, so a test can loop over the
    // result of a temporary TDrawn.
    std::vector<TPath> r;
    for (const TPath& p : Paths)
      if (p.Points.size() == n) r.push_back(p);
    return r;
  }
  // The first outlined triangle drawn with its tip at height y (the
  // groundwater sign's triangle has its tip on the level).
  const TPath* TriangleAt(int32_t y) const {
    // The tip has to be the first point of the path, for only the first point's y is compared. The
    // result points into Paths and is valid as long as this TDrawn lives, which is why tests keep
    // the drawing in a variable.
    for (const TPath& p : Paths)
      if (p.Points.size() == 4 && p.Points.front().Y == y && !Open(p)) return &p;
    return nullptr;
  }
  // Compares the whole text, so "3.00" does not find "3.00 wet". The first match in drawing order
  // is returned, as a pointer into Texts, or null if there is none.
  const TText* Find(const String& t) const {
    for (const TText& x : Texts)
      if (x.Text == t) return &x;
    return nullptr;
  }
};

// Turns points into pairs, which compare with == and are printed readably when an expectation
// fails.
std::vector<std::pair<int32_t, int32_t>> Xy(const std::vector<TPoint>& pts) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (const TPoint& p : pts) r.emplace_back(p.X, p.Y);
  return r;
}

// Sets up a document, a group, a calculated master and the column under test. Most tests change
// the settings through Graphic() and Text(), call Calculate with their levels and then read the
// result of Draw. Settings stay as they are between calculations, so a test that goes through
// several cases sets or restores whatever the next case depends on.
class GWaterColumnTest : public ::testing::Test {
 protected:
  // The column covers x 1000 to 1200 and y 100 to 2100. Master and column share the top and the
  // height, so a depth has the same y in both.
  static constexpr int32_t kX = 1000, kY = 100, kWide = 200, kHigh = 2000;

  void SetUp() override {
    PrepareBoreholeLogTests();
    static std::once_flag once;
    std::call_once(once, [] {
      AddImplementedClass(TestDrawGWater::StaticClassInfo());
      AddImplementedClass(TestGWaterMaster::StaticClassInfo());
      AddImplementedClass(TestElementGroup::StaticClassInfo());
      AddImplementedClass(OnePageTestDocument::StaticClassInfo());
      AddImplementedClass(TestElevationFrame::StaticClassInfo());
    });
    // The translation types are created if they do not exist yet, whereas the style palettes are
    // created for every test and freed again in TearDown.
    if (!TranslationTypes()) CreateTranslationTypes();
    CreateStylePalettes();
    doc_ = TS_Stavix::CreateRoot<OnePageTestDocument>();
    group_ = TestElementGroup::WithDepthLayout();
    group_->ParentStavix = doc_.get();
    master_ = TS_Stavix::CreateRuntime<TestGWaterMaster>(group_.get());
    master_->SetDefaults();
    master_->SetElementPosition(300, kY, 600, kHigh);
    // The master never runs a calculation here. Its result is set by hand, and a test can take it
    // back to see how the column reacts.
    master_->CalcOK = true;
    master_->IsMaster = true;
    group_->Master = master_.get();
    gw_ = TS_Stavix::CreateRuntime<TestDrawGWater>(group_.get());
    gw_->SetDefaults();
    gw_->SetElementPosition(kX, kY, kWide, kHigh);
    state_ = std::make_shared<FakeGWaterState>();
    gw_->Location = state_;
    // AutoXWide is on by default and would widen the column to fit its texts. With it off, the
    // width stays 200 and the right edge is known in advance.
    Graphic().SetAutoXWide(false);
  }
  void TearDown() override { FreeStylePalettes(); }

  TSClass_GWaterGraphicOptions& Graphic() { return *gw_->GWaterParams()->GraphicOptions(); }
  TSClass_GWaterTextOptions& Text() { return *gw_->GWaterParams()->TextOptions(); }

  // Levels in, calculated with the fixed-advance measure.
  void Calculate(std::vector<TSVO_GWaterPic> levels) {
    // The order matters: CreateElementPictures fetches the levels from the location, and CalcDraw
    // then works on what was fetched. The measuring device uses the same fixed advance as the one
    // in Draw, so calculated and drawn sizes agree.
    state_->Levels = std::move(levels);
    gw_->CreateElementPictures();
    gfx::MeasureDC dc(gfx::TextMeasure::FixedAdvance);
    gw_->CalcDraw(&dc);
  }
  TDrawn Draw() {
    // A new device for each call, so the recording holds exactly one drawing.
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
    const TWO_System World = TWO_System::CreatePage(2100, 2970);
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    TSL_RenderSettings render;
    gw_->DrawToDevice(&dc, nullptr, World, opt, render);
    return TDrawn(dc.Recording());
  }
  // The page y of a depth (depth 0 at the master's top, 100 units a metre).
  static int32_t PageY(double depth) { return kY + int32_t(std::lround(depth * 100)); }

  // Members are destroyed in reverse order, so the column and the master go before their group,
  // and the group before the document.
  StavixPtr<OnePageTestDocument> doc_;
  StavixPtr<TestElementGroup> group_;
  StavixPtr<TestGWaterMaster> master_;
  StavixPtr<TestDrawGWater> gw_;
  std::shared_ptr<FakeGWaterState> state_;
};

// ----------------------------------------------------------------------------- settings

TEST_F(GWaterColumnTest, ClassesKindAndNames) {
  // The numbers are looked up in the class registry, so a class registered under another number,
  // or not at all, fails here.
  const struct {
    uint16_t id;
    const TS_ClassInfo* cls;
  } ids[] = {{275, &TSClass_GWaterGraphicOptions::StaticClassInfo()},
             {276, &TSClass_GWaterTextOptions::StaticClassInfo()},
             {277, &TSClass_GWaterSource::StaticClassInfo()},
             {278, &TSClass_GWater::StaticClassInfo()},
             {279, &TSClass_DrawGWater::StaticClassInfo()}};
  for (const auto& c : ids) EXPECT_EQ(GetStavixClass(c.id), c.cls) << c.id;
  auto e = TS_Stavix::CreateRoot<TSClass_DrawGWater>();
  e->SetDefaults();
  EXPECT_EQ(e->Basic()->Ident(), SLOT_EGrundW);
  EXPECT_EQ(e->GetUserClassName(), u"Groundwater");
  // A given element name replaces the class name in GetUserClassName, while GetObjName keeps the
  // name of the kind.
  e->Basic()->SetElementName(u"GW left");
  EXPECT_EQ(e->GetUserClassName(), u"GW left");
  EXPECT_EQ(e->GetObjName(), u"Groundwater");
  EXPECT_EQ(e->TreeViewUI_DefaultClass(), e->GWaterParams()->TextOptions());
  const TSClass_GWater& p = *e->GWaterParams();
  EXPECT_EQ(p.GetUserClassName(), u"Properties");
  EXPECT_EQ(p.GWaterDataSource()->GetUserClassName(), u"Data source");
  EXPECT_EQ(p.TextOptions()->GetUserClassName(), u"Text");
  EXPECT_EQ(p.GraphicOptions()->GetUserClassName(), u"Graphic properties");
  // Nothing of the element goes to the clipboard.
  TTS_ClipboardInfo info;
  e->GetClipboardInfo(&TSClass_DrawGWater::StaticClassInfo(), info);
  EXPECT_EQ(info.ClipboardInfo, 0);
  // The editor's style: no vertical moves or scaling.
  e->Basic()->SetStyle(31);
  e->CheckStyle();
  EXPECT_EQ(e->Basic()->Style(), 31 & ~(4 | 16));
}

TEST_F(GWaterColumnTest, DefaultsAndStoredForm) {
  auto p = TS_Stavix::CreateRoot<TSClass_GWater>();
  const TSClass_GWaterGraphicOptions& g = *p->GraphicOptions();
  // Of the options 7 to 11 only ShowInLegend is on.
  EXPECT_FALSE(g.SymbolColorFromDictionary());
  EXPECT_FALSE(g.TickColorFromDictionary());
  EXPECT_FALSE(g.TextColorFromDictionary());
  EXPECT_EQ(g.Language(), 0);
  EXPECT_TRUE(g.ShowInLegend());
  EXPECT_TRUE(g.DrawTicks() && g.AutoXWide() && g.DrawSymbol() && g.DrawToLeft());
  const TSClass_GWaterTextOptions& t = *p->TextOptions();
  EXPECT_TRUE(t.DrawDepth() && t.DrawData());
  EXPECT_FALSE(t.AbsoluteDepth() || t.DrawDataExt() || t.UseObjectAngle());
  EXPECT_EQ(t.Decimals(), 2);
  ASSERT_NE(t.Schriftart(), nullptr);
  EXPECT_EQ(p->GWaterDataSource()->MFrameObjIndex(), 1);

  // Every value turned away from its default survives both stored forms.
  p->GWaterDataSource()->SetDataSource(u"GWTABLE");
  // The default is 1, so a stored form that loses the index would come back with a different
  // value.
  p->GWaterDataSource()->SetMFrameObjIndex(3);
  TSClass_GWaterTextOptions& tw = *p->TextOptions();
  tw.SetDrawDepth(false);
  tw.SetAbsoluteDepth(true);
  tw.SetDecimals(3);
  tw.SetDrawData(false);
  tw.SetDrawDataExt(true);
  tw.SetUseObjectAngle(true);
  tw.Schriftart()->SetFontColor(0x123456);
  TSClass_GWaterGraphicOptions& gw = *p->GraphicOptions();
  gw.SetDrawTicks(false);
  gw.SetAutoXWide(false);
  gw.SetDrawSymbol(false);
  gw.SetDrawToLeft(false);
  gw.SetSymbolColorFromDictionary(true);
  gw.SetTickColorFromDictionary(true);
  gw.SetTextColorFromDictionary(true);
  gw.SetLanguage(4);
  gw.SetShowInLegend(false);
  gw.Symbols()->SetColor(0xFF);
  gw.Ticks()->SetColor(0xFF00);
  std::vector<StavixPtr<TSClass_GWater>> backs;
  // The same settings go through the binary stream and through XML, and both copies face the same
  // checks.
  backs.push_back(StreamRoundTrip(*p));
  backs.push_back(XmlRoundTrip(*p));
  for (const auto& back : backs) {
    // The comparison covers the object as a whole; the single values after it are checked against
    // literals, so they do not depend on the comparison noticing a difference.
    EXPECT_TRUE(back->Compare_ClassIdenticalWith(p.get()));
    EXPECT_EQ(back->GWaterDataSource()->DataSource(), u"GWTABLE");
    EXPECT_EQ(back->TextOptions()->Decimals(), 3);
    EXPECT_FALSE(back->GraphicOptions()->ShowInLegend());
    EXPECT_EQ(back->GraphicOptions()->Language(), 4);
    EXPECT_EQ(back->GraphicOptions()->Ticks()->Color(), 0xFF00);
    EXPECT_EQ(back->TextOptions()->Schriftart()->FontColor(), 0x123456);
  }
}

TEST_F(GWaterColumnTest, DrawATextIsOffOnlyWithoutAnyText) {
  const struct {
    bool depth, data, ext, any;
  } cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, false, true},
               {false, false, true, true},   {true, true, true, true}};
  // Covers no text, each kind of text alone, and all three together. A failure prints the flags as
  // digits, for example 010 for data only.
  for (const auto& c : cases) {
    Text().SetDrawDepth(c.depth);
    Text().SetDrawData(c.data);
    Text().SetDrawDataExt(c.ext);
    EXPECT_EQ(Text().DrawAText(), c.any) << c.depth << c.data << c.ext;
  }
}

TEST_F(GWaterColumnTest, PastingAFontChangesOnlyTheFont) {
  TTS_ClipboardInfo info;
  Text().GetClipboardInfo(&TSClass_Font::StaticClassInfo(), info);
  EXPECT_TRUE(info.ClipboardInfo & ClipOption(tclpo_PasteClass));
  EXPECT_EQ(info.ItemClassName, u"Font");
  // The same info object is used again with the paste option still set from the font, so the call
  // has to clear it for a class that cannot be pasted.
  Text().GetClipboardInfo(&TSClass_Line::StaticClassInfo(), info);
  EXPECT_FALSE(info.ClipboardInfo & ClipOption(tclpo_PasteClass));

  // Both values differ from their defaults of 2 and true, so a paste that replaced more than the
  // font would be seen.
  Text().SetDecimals(4);
  Text().SetDrawData(false);
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  font->SetFontSize(14);
  font->SetFontColor(0x0000FF);
  // Angle and alignment are given non-zero values to show that they are not carried over with size
  // and colour.
  font->SetFontAngle(900);
  font->SetTextAlign(8);
  Text().ExecutePasteFromClipboard(font.get(), tclpo_PasteClass);
  const TSClass_Font& f = *Text().Schriftart();
  EXPECT_EQ(f.FontSize(), 14);
  EXPECT_EQ(f.FontColor(), 0x0000FF);
  // the simple parameters are reset
  EXPECT_EQ(f.FontAngle(), 0);
  EXPECT_EQ(f.TextAlign(), 0);
  EXPECT_EQ(Text().Decimals(), 4);
  EXPECT_FALSE(Text().DrawData());

  // A whole text-options object replaces everything.
  auto other = TS_Stavix::CreateRoot<TSClass_GWaterTextOptions>();
  // Only the decimals are changed in the new object. DrawData coming back as true is its default,
  // which replaces the false set above.
  other->SetDecimals(1);
  Text().ExecutePasteFromClipboard(other.get(), tclpo_PasteClass);
  EXPECT_EQ(Text().Decimals(), 1);
  EXPECT_TRUE(Text().DrawData());
}

// ----------------------------------------------------------------------------- levels and calculation

TEST_F(GWaterColumnTest, LevelsComeFromTheLocation) {
  gw_->GWaterParams()->GWaterDataSource()->SetDataSource(u"$GWEND$");
  state_->Elevation = 101.5;
  state_->LanguageSet = 22;
  // Given deepest first, so that the order found afterwards can only come from sorting.
  state_->Levels = {Level(3.2, 1), Level(2.75, 2)};
  gw_->CreateElementPictures();
  ASSERT_TRUE(gw_->HasPict());
  // (outside a frame the resolved data source is empty)
  EXPECT_EQ(state_->AskedSource, u"");
  EXPECT_EQ(gw_->NNHoehe, 101.5);
  EXPECT_EQ(gw_->DrawTRC, 22);
  ASSERT_EQ(gw_->GWPics->Count(), 2);
  EXPECT_EQ((*gw_->GWPics)[0].LG, 2.75);  // sorted by depth

  // The symbol set of the settings wins over the location's.
  Graphic().SetLanguage(4);
  gw_->CreateElementPictures();
  EXPECT_EQ(gw_->DrawTRC, 4);

  // Inclined boreholes and depth factors stretch the depths.
  group_->Params->SetUseAngleInGraphic(true);
  // The factor takes effect while UseAngleInGraphic is on: 3.2 becomes 4.8. It keeps its value of
  // 1.5 after the switch is turned off, and the scale factor of 2 then gives 6.4 rather than 9.6.
  group_->Params->AngleFactor = 1.5;
  gw_->CreateElementPictures();
  EXPECT_DOUBLE_EQ((*gw_->GWPics)[1].LG, 3.2 * 1.5);
  group_->Params->SetUseAngleInGraphic(false);
  group_->Params->SetScaleFactor(2);
  gw_->CreateElementPictures();
  EXPECT_DOUBLE_EQ((*gw_->GWPics)[1].LG, 6.4);
  group_->Params->SetScaleFactor(1);

  // A location that reports nothing, and no location at all, leave no levels.
  state_->Fails = true;
  // The location still hands over both levels here, so the column has to discard them because of
  // the false result.
  gw_->CreateElementPictures();
  EXPECT_FALSE(gw_->HasPict());
  state_->Fails = false;
  gw_->Location = nullptr;
  gw_->CreateElementPictures();
  EXPECT_FALSE(gw_->HasPict());
  // One call each for the first fetch, the changed symbol set, the angle, the scale factor and the
  // failure make five; the last fetch had no location to ask.
  EXPECT_EQ(state_->Calls, 5) << "none without a location";

  int32_t w = 0;
  // Both start at 1, so the zeros found afterwards prove that the function wrote them.
  double from = 1, to = 1;
  const struct {
    int32_t asked, given;
  } widths[] = {{-1, 200}, {30, 50}, {120, 120}};
  // An asked width of -1 gives the column's present width of 200, 30 is raised to the minimum of
  // 50, and 120 is taken as it is.
  for (const auto& c : widths) {
    EXPECT_FALSE(gw_->GetMinElWide(c.asked, w, from, to));
    EXPECT_EQ(w, c.given);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
  }
}

TEST_F(GWaterColumnTest, LegendItemsOfTheLevels) {
  // Three levels go in but at most two items come out, so not every kind of level has a legend
  // entry.
  Calculate({Level(2.0, 1), Level(3.0, 8), Level(4.0, 2)});
  const struct {
    const char* name;
    uint32_t kinds;
    bool show;
    int items;
  } cases[] = {{"groundwater asked", 32, true, 2},
               {"with other kinds", 8 | 16 | 32, true, 2},
               {"other kinds only", 8 | 16, true, 0},
               {"not shown in legends", 32, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graphic().SetShowInLegend(c.show);
    // A new collection for every case, since LEGEND_AddItems adds to what is already there.
    auto items = TS_Stavix::CreateRoot<TSClass_LegendItems>();
    gw_->LEGEND_AddItems(c.kinds, items.get());
    ASSERT_EQ(items->Count(), c.items);
    for (int i = 0; i < items->Count(); ++i)
      EXPECT_EQ(items->Item(i)->ItemType(), TLegendItemType::legit_Groundwater);
  }
  gw_->ClearElementPictures();
  auto items = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  gw_->LEGEND_AddItems(32, items.get());
  EXPECT_EQ(items->Count(), 0);
}

TEST_F(GWaterColumnTest, CalculationFollowsTheMaster) {
  const struct {
    const char* name;
    bool hasMaster, masterOK, levels;
    bool calcOK;
    uint8_t error;
  } cases[] = {{"calculated master", true, true, true, true, 0},
               {"no master", false, true, true, false, 10},
               {"master not calculated", true, false, true, false, 1},
               {"no levels", true, true, false, false, 0}};
  // The error tells the two failures of the master apart: 10 when there is none, 1 when it is not
  // calculated. A column without levels also ends with CalcOK false, but its error stays 0, and
  // the reason is reported by GetProblemInfo.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    group_->Master = c.hasMaster ? master_.get() : nullptr;
    master_->CalcOK = c.masterOK;
    Calculate(c.levels ? std::vector<TSVO_GWaterPic>{Level(3, 1)} : std::vector<TSVO_GWaterPic>{});
    EXPECT_EQ(gw_->CalcOK, c.calcOK);
    EXPECT_EQ(gw_->CalcError, c.error);
    EXPECT_EQ(gw_->KeepInSectionBreakOff(), c.calcOK);
  }
  // Without levels the problem says so; with levels there is none of the column's own.
  TSL_ProblemInfo info;
  // The last case left the column without levels and with a calculated master, so the problem
  // reported here concerns the levels alone.
  gw_->GetProblemInfo(info);
  EXPECT_EQ(info.TheProblem, 1239);
  EXPECT_EQ(info.TheProblemStr, u"This object contains no groundwater information in the layer table chosen.");
  Calculate({Level(3, 1)});
  // A fresh object, so the number 1239 cannot be left over from the first query.
  TSL_ProblemInfo none;
  gw_->GetProblemInfo(none);
  EXPECT_NE(none.TheProblem, 1239);
}

// The fixed-advance measure: the text font is 30 units high and every
// character 15 wide.
TEST_F(GWaterColumnTest, TextMeasureWidensTheColumn) {
  const struct {
    const char* name;
    uint8_t set;
    bool depth, data;
    String txt;
    int32_t wide, textHigh;
  } cases[] = {
      // "3.00" and "abc": 7 characters, 105 wide; 2 × 15 + 105 + 65
      {"depth and data", 1, true, true, u"abc\rsecond line not counted", 200, 40},
      {"set 2 signs are 30 wide and 20 high", 2, true, true, u"abc", 230, 30},
      {"depth only", 1, true, false, u"abc", 155, 40},
      // 4 + 300 characters are measured as 255
      {"measure stops at 255 characters", 1, true, true, String(300, u'x'), 2 * 15 + 255 * 15 + 65, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The column grows but does not shrink by itself. Without this reset the 230 of the second
    // case would still stand when the third expects 155.
    gw_->Basic()->SetXWide(100);
    Graphic().SetAutoXWide(true);
    Graphic().SetLanguage(c.set);
    Text().SetDrawDepth(c.depth);
    Text().SetDrawData(c.data);
    Calculate({Level(3, 1, c.txt)});
    ASSERT_TRUE(gw_->CalcOK);
    // The width is twice the sign's width, plus 15 for each character of the first line, plus 65.
    // Depth only: 30 + 4 × 15 + 65 = 155. Set 2 with its wider signs: 60 + 7 × 15 + 65 = 230. The
    // 300-character text is cut to 255 for measuring: 30 + 3825 + 65 = 3920.
    EXPECT_EQ(gw_->Basic()->XWide(), c.wide);
    EXPECT_EQ(gw_->ATextHigh, c.textHigh);
  }
  // Without AutoXWide, and with a wider column, the width stays.
  Graphic().SetAutoXWide(false);
  gw_->Basic()->SetXWide(100);
  Calculate({Level(3, 1, u"abc")});
  EXPECT_EQ(gw_->Basic()->XWide(), 100);
  Graphic().SetAutoXWide(true);
  // The text needs 200 units here, less than the 500 already given, so AutoXWide has nothing to
  // do.
  gw_->Basic()->SetXWide(500);
  Calculate({Level(3, 1, u"abc")});
  EXPECT_EQ(gw_->Basic()->XWide(), 500);
}

// ----------------------------------------------------------------------------- drawing

TEST_F(GWaterColumnTest, SymbolAndTextPositions) {
  const struct {
    const char* name;
    bool toLeft;
    uint8_t set;
    int32_t symbol, text;
  } cases[] = {{"DrawToLeft off", false, 1, 45, 110},
               {"set 2", true, 2, 30, 110},
               {"set 4", true, 4, 60, 90},
               {"other sets", true, 1, 15, 80},
               {"set 22", true, 22, 15, 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graphic().SetDrawToLeft(c.toLeft);
    Graphic().SetLanguage(c.set);
    Calculate({Level(3, 1)});
    const TDrawn d = Draw();
    const TPath* sign = d.TriangleAt(PageY(3));
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->Points.front().X, kX + c.symbol);
    const TText* t = d.Find(u"3.00");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->X, kX + c.text);
    EXPECT_EQ(t->Y, PageY(3));
    EXPECT_EQ(t->Align & 8u, 8u) << "bottom at the level";
  }
  // Without symbols the text starts at the column's left edge.
  Graphic().SetDrawToLeft(true);
  // The symbol set is still 22 from the last case, whose text began 80 units in; without signs
  // that space is given up.
  Graphic().SetDrawSymbol(false);
  Calculate({Level(3, 1)});
  const TDrawn d = Draw();
  EXPECT_EQ(d.TriangleAt(PageY(3)), nullptr);
  ASSERT_NE(d.Find(u"3.00"), nullptr);
  EXPECT_EQ(d.Find(u"3.00")->X, kX);
}

TEST_F(GWaterColumnTest, KindFourteenSitsThirtyFurtherRight) {
  // The two levels are 300 units apart, so neither is pushed down and the difference in x comes
  // from the kind alone.
  Calculate({Level(3, 13), Level(6, 14)});
  const TDrawn d = Draw();
  const TPath* seepage = d.TriangleAt(PageY(3));
  const TPath* shifted = d.TriangleAt(PageY(6));
  ASSERT_NE(seepage, nullptr);
  ASSERT_NE(shifted, nullptr);
  EXPECT_EQ(shifted->Points.front().X - seepage->Points.front().X, 30);
  ASSERT_TRUE(d.Find(u"3.00") && d.Find(u"6.00"));
  EXPECT_EQ(d.Find(u"6.00")->X - d.Find(u"3.00")->X, 30);
}

TEST_F(GWaterColumnTest, TicksLeadToTheTrueDepth) {
  using Points = std::vector<std::pair<int32_t, int32_t>>;
  // A tick has four points so that it can bend within 20 units of one edge. At 3 m the drawn level
  // and the true depth are both at y 400, and the tick stays straight.
  const int32_t R = kX + kWide;
  const struct {
    const char* name;
    bool toLeft;
    uint8_t kind;
    Points tick;
  } cases[] = {
      {"to the right edge", true, 1, {{kX, 400}, {R - 20, 400}, {R - 10, 400}, {R, 400}}},
      {"from the left edge", false, 1, {{kX, 400}, {kX + 10, 400}, {kX + 20, 400}, {R, 400}}},
      {"kind 10 starts 80 in", true, 10, {{kX + 80, 400}, {R - 20, 400}, {R - 10, 400}, {R, 400}}},
      {"kind 8 has none", true, 8, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graphic().SetDrawToLeft(c.toLeft);
    Calculate({Level(3, c.kind)});
    const std::vector<TPath> ticks = Draw().WithPoints(4);
    // The sign's triangle also has four points but is closed; what remains after this filter are
    // the ticks.
    const std::vector<TPath> open = [&] {
      std::vector<TPath> r;
      for (const TPath& p : ticks)
        if (Open(p)) r.push_back(p);
      return r;
    }();
    if (c.tick.empty()) {
      EXPECT_TRUE(open.empty());
    } else {
      ASSERT_EQ(open.size(), 1u);
      EXPECT_EQ(Xy(open[0].Points), c.tick);
    }
  }
  Graphic().SetDrawTicks(false);
  Calculate({Level(3, 1)});
  for (const TPath& p : Draw().WithPoints(4)) EXPECT_FALSE(Open(p)) << "only the sign";
}

TEST_F(GWaterColumnTest, CloseLevelsAreDrawnATextHighApart) {
  using Points = std::vector<std::pair<int32_t, int32_t>>;
  const int32_t R = kX + kWide;
  // ATextHigh is 40: 3.00 at y 400, 3.10 (true y 410) drawn at 440 with its tick slanting back.
  Calculate({Level(3.0, 1), Level(3.1, 1)});
  ASSERT_EQ(gw_->ATextHigh, 40);
  TDrawn d = Draw();
  ASSERT_NE(d.TriangleAt(440), nullptr);
  ASSERT_NE(d.Find(u"3.10"), nullptr);
  EXPECT_EQ(d.Find(u"3.10")->Y, 440);
  std::vector<Points> ticks;
  // Ticks are collected in drawing order, upper level first, so the positions in the list match
  // the levels.
  for (const TPath& p : d.WithPoints(4))
    if (Open(p)) ticks.push_back(Xy(p.Points));
  EXPECT_EQ(ticks, (std::vector<Points>{{{kX, 400}, {R - 20, 400}, {R - 10, 400}, {R, 400}},
                                        {{kX, 440}, {R - 20, 440}, {R - 10, 410}, {R, 410}}}));
  // Without DrawToLeft the tick starts at the true depth and bends down to the drawn level.
  Graphic().SetDrawToLeft(false);
  Calculate({Level(3.0, 1), Level(3.1, 1)});
  // The list still holds the ticks of the previous drawing.
  ticks.clear();
  for (const TPath& p : Draw().WithPoints(4))
    if (Open(p)) ticks.push_back(Xy(p.Points));
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[1], (Points{{kX, 410}, {kX + 10, 410}, {kX + 20, 440}, {R, 440}}));
  Graphic().SetDrawToLeft(true);

  // Kinds 8 and 9 keep their true y: 8 writes its text there, 9 its tick.
  Calculate({Level(3.0, 1), Level(3.1, 8)});
  // The level above is at y 400, so a level of another kind would have been moved to 440 here.
  d = Draw();
  ASSERT_NE(d.Find(u"3.10"), nullptr);
  EXPECT_EQ(d.Find(u"3.10")->Y, 410);
  Calculate({Level(3.0, 1), Level(3.1, 9)});
  d = Draw();
  EXPECT_EQ(d.Find(u"3.10"), nullptr) << "kind 9 writes no text";
  ticks.clear();
  for (const TPath& p : d.WithPoints(4))
    if (Open(p)) ticks.push_back(Xy(p.Points));
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[1], (Points{{kX, 410}, {R - 20, 410}, {R - 10, 410}, {R, 410}}));

  // A second text line pushes the next level down by its height (30).
  Calculate({Level(3.0, 1, u"wet\rafter 2 days"), Level(3.05, 1)});
  d = Draw();
  ASSERT_NE(d.Find(u"after 2 days"), nullptr);
  // The second line hangs 10 units below the level at 400. The next level's own depth of 3.05
  // would be y 405, but it has to wait for the level distance and the extra line.
  EXPECT_EQ(d.Find(u"after 2 days")->Y, 410);
  EXPECT_NE(d.TriangleAt(400 + 30 + 40), nullptr);

  // The first level keeps ATextHigh below the column's top; a level below
  // the column's bottom is left out.
  Calculate({Level(0.1, 1), Level(25, 1)});
  d = Draw();
  // 0.10 m would be y 110, and the level is drawn at 140 instead. 25 m would be y 2600, beyond the
  // column's bottom at 2100.
  EXPECT_NE(d.TriangleAt(kY + 40), nullptr);
  EXPECT_EQ(d.Find(u"25.00"), nullptr);
}

TEST_F(GWaterColumnTest, LevelTexts) {
  const struct {
    const char* name;
    bool depth, data, ext, absolute;
    uint8_t decimals;
    String txt;
    String line1, line2;
  } cases[] = {
      {"depth and first data line", true, true, false, false, 2, u" wet \rafter 2 days", u"3.00 wet", u"after 2 days"},
      {"extra text to line 2", true, true, true, false, 2, u"wet\rafter 2 days", u"3.00 wet", u"after 2 days ext"},
      {"extra text to line 1", true, true, true, false, 2, u"wet", u"3.00 wet ext", u""},
      {"elevation", true, false, false, true, 2, u"wet", u"97.00", u""},
      {"one decimal", true, false, false, false, 1, u"wet", u"3.0", u""},
      {"data only", false, true, false, false, 2, u"wet", u"wet", u""},
  };
  // With AbsoluteDepth the text is the elevation of the level: 100 - 3 = 97.00.
  state_->Elevation = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text().SetDrawDepth(c.depth);
    Text().SetDrawData(c.data);
    Text().SetDrawDataExt(c.ext);
    Text().SetAbsoluteDepth(c.absolute);
    Text().SetDecimals(c.decimals);
    // Every case carries the extra text "ext", so its absence from a line shows that DrawDataExt
    // was off, not that there was nothing to write.
    Calculate({Level(3, 1, c.txt, 0, -1, u"ext")});
    const TDrawn d = Draw();
    std::vector<String> texts;
    for (const TText& t : d.Texts) texts.push_back(t.Text);
    // The first line joins the depth with the first data line, whose outer blanks are removed. The
    // extra text is added to the last line in use: the second if the data has one, otherwise the
    // first. An empty line2 stands for no second text at all.
    std::vector<String> want{c.line1};
    if (!c.line2.empty()) want.push_back(c.line2);
    EXPECT_EQ(texts, want);
    if (!c.line2.empty()) {
      // The first line stands on the level and the second hangs below it, so they differ in
      // alignment as well as in y.
      EXPECT_EQ(d.Texts[1].Y, PageY(3) + 10);
      EXPECT_EQ(d.Texts[1].Align & 8u, 0u);
    }
  }
}

TEST_F(GWaterColumnTest, LevelColoursFromTheDictionary) {
  // Three different colours for symbols, ticks and text, so a mix-up between the settings shows in
  // the result.
  Graphic().Symbols()->SetColor(0x000001);
  Graphic().Ticks()->SetColor(0x000002);
  Text().Schriftart()->SetFontColor(0x000003);
  for (bool fromDictionary : {false, true}) {
    SCOPED_TRACE(fromDictionary);
    Graphic().SetSymbolColorFromDictionary(fromDictionary);
    Graphic().SetTickColorFromDictionary(fromDictionary);
    Graphic().SetTextColorFromDictionary(fromDictionary);
    // The level at 3 m has its own colour and the one at 6 m has none. The second is drawn after
    // the first and must fall back to the settings, which proves that a level's colour does not
    // stay selected.
    Calculate({Level(3, 1, String(), 0, 0x00FF00), Level(6, 1)});
    const TDrawn d = Draw();
    const gfx::TColor own = fromDictionary ? 0x00FF00 : 0x000001;
    ASSERT_TRUE(d.TriangleAt(PageY(3)) && d.TriangleAt(PageY(6)));
    EXPECT_EQ(d.TriangleAt(PageY(3))->Color, own);
    EXPECT_EQ(d.TriangleAt(PageY(6))->Color, 0x000001u) << "restored for the next level";
    std::vector<gfx::TColor> tickColors;
    for (const TPath& p : d.WithPoints(4))
      if (Open(p)) tickColors.push_back(p.Color);
    EXPECT_EQ(tickColors, (std::vector<gfx::TColor>{fromDictionary ? 0x00FF00u : 0x000002u, 0x000002u}));
    ASSERT_TRUE(d.Find(u"3.00") && d.Find(u"6.00"));
    EXPECT_EQ(d.Find(u"3.00")->Color, fromDictionary ? 0x00FF00u : 0x000003u);
    EXPECT_EQ(d.Find(u"6.00")->Color, 0x000003u);
  }
}

// The arrows (three-point chevrons: wings, tip, wings) and vertical lines
// at the connection x, for pairs of levels of one series.
TEST_F(GWaterColumnTest, ConnectionsBetweenLevels) {
  // An arrow is reduced to the y of its tip and its direction. The comparison operator lets whole
  // lists be compared, including the order in which the arrows are drawn.
  struct TArrow {
    int32_t tip;
    bool down;
    bool operator==(const TArrow&) const = default;
  };
  using Lines = std::vector<std::pair<int32_t, int32_t>>;
  // Depth 3.0 lies at y 400 and 3.5 at 450. A line is given by its first and last y as drawn, so
  // {450, 430} runs upwards. Kind 7 without a partner gets a line of its own, from 100 below its
  // level to 30 below it; kind 11 without a partner keeps its arrow but has no line.
  const struct {
    const char* name;
    uint8_t set;
    std::vector<TSVO_GWaterPic> levels;
    std::vector<TArrow> arrows;
    Lines lines;
    bool dotted = false;
  } cases[] = {
      // 2 (fallen) at 3.5 with its level 1 at 3.0: down at y1, shifted down at y2, line y1 to y2 + 30
      {"kind 2", 1, {Level(3.0, 1), Level(3.5, 2)}, {{450, true}, {430, true}}, {{450, 430}}},
      {"kind 2, set 4", 4, {Level(3.0, 1), Level(3.5, 2)}, {{420, true}}, {{420, 400}}},
      {"kind 2, set 2: none", 2, {Level(3.0, 1), Level(3.5, 2)}, {}, {}},
      // 3 (risen) at 3.0 with its level 1 at 3.5: shifted up at y1, up at y2, line y1 to y2 - 30
      {"kind 3", 1, {Level(3.0, 3), Level(3.5, 1)}, {{400, false}, {420, false}}, {{400, 420}}},
      {"kind 3, set 4", 4, {Level(3.0, 3), Level(3.5, 1)}, {{400, false}}, {{400, 420}}},
      {"kind 7", 1, {Level(3.0, 7)}, {{500, true}, {430, true}}, {{500, 430}}},
      {"kind 7, set 4", 4, {Level(3.0, 1, u"", 5), Level(3.5, 7, u"", 5)}, {}, {{420, 400}}},
      {"kind 7, set 22 below", 22, {Level(3.0, 1, u"", 5), Level(3.5, 7, u"", 5)}, {{450, true}, {430, true}},
       {{450, 430}}},
      {"kind 7, set 22 above", 22, {Level(3.0, 7, u"", 5), Level(3.5, 1, u"", 5)}, {{400, false}, {420, false}},
       {{400, 420}}},
      {"kind 11", 1, {Level(3.0, 1), Level(3.5, 11)}, {{450, true}, {400, false}}, {{450, 400}}},
      {"kind 12 dotted", 1, {Level(3.0, 1), Level(3.5, 12)}, {{450, true}, {400, false}}, {{450, 400}}, true},
      {"kind 13 below its partner", 1, {Level(3.0, 1, u"", 5), Level(3.5, 13, u"", 5)}, {}, {{420, 400}}},
      {"kind 14 above its partner", 1, {Level(3.0, 14, u"", 5), Level(3.5, 1, u"", 5)}, {}, {{400, 420}}},
      {"kind 11 without partner", 1, {Level(3.5, 11)}, {{450, true}}, {}},
      {"kind 1 alone", 1, {Level(3.0, 1)}, {}, {}},
  };
  // With ticks and texts off, the recording holds little more than signs and connections.
  Graphic().SetDrawTicks(false);
  Text().SetDrawDepth(false);
  Text().SetDrawData(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graphic().SetLanguage(c.set);
    Calculate(c.levels);
    // The connection's x depends on the symbol set, so it is taken from the function that lays out
    // the column instead of being repeated in the table.
    const int32_t C = kX + GWaterColumnX(true, c.set).Connection;
    const TDrawn d = Draw();
    std::vector<TArrow> arrows;
    // A chevron has its tip as the middle point, on the connection's x, and both wings at one
    // height. As y grows downwards, a tip with a greater y than its wings points down.
    for (const TPath& p : d.WithPoints(3))
      if (p.Points[1].X == C && p.Points[0].Y == p.Points[2].Y)
        arrows.push_back(TArrow{p.Points[1].Y, p.Points[1].Y > p.Points[0].Y});
    Lines lines;
    bool dotted = false;
    for (const TPath& p : d.WithPoints(2))
      if (p.Points[0].X == C && p.Points[1].X == C) {
        lines.emplace_back(p.Points[0].Y, p.Points[1].Y);
        dotted = p.Style != gfx::PenStyle::Solid;
      }
    EXPECT_EQ(arrows, c.arrows);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(dotted, c.dotted);
  }
  // Without symbols there are no connections.
  Graphic().SetDrawSymbol(false);
  Graphic().SetLanguage(1);
  // Ticks and texts are still off, so with the symbols off too nothing may be drawn at all.
  for (uint8_t kind : {2, 3, 7}) {
    Calculate({Level(3.0, 1), Level(3.5, kind)});
    const TDrawn d = Draw();
    EXPECT_TRUE(d.WithPoints(3).empty()) << int(kind);
    EXPECT_TRUE(d.Paths.empty()) << int(kind);
  }
}

// The depth beside an arrow head of a connection stands clear of it: a text
// at the column's text x would start only 5 units right of the arrow's wing
// and touch it. A column without arrows keeps its texts at the text x.
TEST_F(GWaterColumnTest, TextsStandClearOfTheConnectionArrows) {
  const struct {
    const char* name;
    bool toLeft;
    uint8_t set;
    std::vector<TSVO_GWaterPic> levels;
    // Set 1 normally writes its text at 80 and the arrows move it to 90; with DrawToLeft off the
    // 110 becomes 120. Sets 2 and 4 keep their usual 110 and 90. Both texts move together, not
    // just the one beside an arrow head.
    int32_t text;  // x of both texts, relative to the column
  } cases[] = {
      {"risen and struck", true, 1, {Level(3.0, 3), Level(3.5, 1)}, 90},
      {"fallen and struck", true, 1, {Level(3.0, 1), Level(3.5, 2)}, 90},
      {"risen and struck, DrawToLeft off", false, 1, {Level(3.0, 3), Level(3.5, 1)}, 120},
      // the narrower arrows of set 4 leave room enough before its text x
      {"risen and struck, set 4", true, 4, {Level(3.0, 3), Level(3.5, 1)}, 90},
      // set 2 draws no arrows for kinds 2 and 3
      {"risen and struck, set 2", true, 2, {Level(3.0, 3), Level(3.5, 1)}, 110},
      {"seepage: lines only", true, 1, {Level(3.0, 1, u"", 5), Level(3.5, 13, u"", 5)}, 80},
      {"no connection", true, 1, {Level(3.0, 1), Level(3.5, 1)}, 80},
  };
  Graphic().SetDrawTicks(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graphic().SetDrawToLeft(c.toLeft);
    Graphic().SetLanguage(c.set);
    Calculate(c.levels);
    const TDrawn d = Draw();
    const TText* upper = d.Find(u"3.00");
    const TText* lower = d.Find(u"3.50");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->X, kX + c.text);
    EXPECT_EQ(lower->X, kX + c.text);
    // every arrow head ends at least 15 units left of the texts
    const int32_t C = kX + GWaterColumnX(c.toLeft, c.set).Connection;
    // The third point is the wing nearer to the text. For set 1 it ends 75 units in, and 75 + 15 =
    // 90 is just the text's x. In cases without arrows this loop finds nothing to check.
    for (const TPath& p : d.WithPoints(3))
      if (p.Points[1].X == C && p.Points[0].Y == p.Points[2].Y) EXPECT_LE(p.Points[2].X + 15, upper->X);
  }
}

TEST_F(GWaterColumnTest, PageStartOfTheFirstPage) {
  // A fixed range starts the page at its beginning; levels above it are left out.
  group_->Params->SetAutoRange(false);
  // The page now begins at 2 m, so the level at 3 m lies one metre, or 100 units, below the
  // column's top, and the one at 1.5 m would lie above it.
  group_->Params->SetRangeFrom(2);
  Calculate({Level(1.5, 1), Level(3, 1)});
  TDrawn d = Draw();
  EXPECT_EQ(d.Find(u"1.50"), nullptr);
  ASSERT_NE(d.TriangleAt(kY + 100), nullptr);
  // Automatic range with the master's depth origin 50 below its top: the
  // column starts half a metre above depth 0.
  group_->Params->SetAutoRange(true);
  master_->Basic()->SetBasePY(50);
  Calculate({Level(-0.3, 1), Level(3, 1)});
  d = Draw();
  // -0.3 m lies 20 below the column's top: pushed to ATextHigh below it
  EXPECT_NE(d.TriangleAt(kY + 40), nullptr);
  ASSERT_NE(d.Find(u"-0.30"), nullptr);
  // Depth 0 is now at y 150, which puts 3 m at 450. The level above was pushed to 140, too far
  // away to move this one.
  EXPECT_NE(d.TriangleAt(kY + 50 + 300), nullptr);
}

TEST_F(GWaterColumnTest, FramesThatShiftByElevation) {
  // The frame's reference elevation 105 lies 5 above the object's 100: the
  // level at 3.00 m is drawn 5 m lower and still written as its own depth.
  auto frame = TS_Stavix::CreateRoot<TestElevationFrame>();
  // The identifier marks the element as a multi-object frame; it is then placed between the
  // document and the group as a parent.
  frame->Basic()->SetIdent(SLOT_MObjectFrame);
  frame->Reference = 105;
  frame->ParentStavix = doc_.get();
  group_->ParentStavix = frame.get();
  // Puts the parents back when the scope is left, including an early return from a failed ASSERT.
  // It is declared after the frame and so runs before the frame is destroyed, which keeps the
  // group from pointing to a frame that no longer exists.
  struct TUnlink {
    TS_Stavix& Group;
    TS_Stavix& Frame;
    TS_Stavix* Doc;
    ~TUnlink() {
      Group.ParentStavix = Doc;
      Frame.ParentStavix = nullptr;
    }
  } unlink{*group_, *frame, doc_.get()};
  state_->Elevation = 100;
  Calculate({Level(3, 1)});
  // The shift of 105 - 100 = 5 is added to the stored depth: 3 + 5 = 8, at y 900. The text has to
  // leave the shift out again.
  EXPECT_DOUBLE_EQ((*gw_->GWPics)[0].LG, 8);
  TDrawn d = Draw();
  ASSERT_NE(d.Find(u"3.00"), nullptr);
  EXPECT_EQ(d.Find(u"3.00")->Y, PageY(8));
  EXPECT_NE(d.TriangleAt(PageY(8)), nullptr);
  Text().SetAbsoluteDepth(true);
  Calculate({Level(3, 1)});
  d = Draw();
  // The elevation written is the object's own 100 minus 3, not reckoned from the frame's 105.
  EXPECT_NE(d.Find(u"97.00"), nullptr);
}

TEST_F(GWaterColumnTest, PlaceholderTellsTheCause) {
  const struct {
    const char* name;
    bool location, levels;
    gfx::TColor color;
  } cases[] = {{"no location", false, false, 0xFF0000},
               {"no levels", true, false, 0xFF00FF},
               {"levels without master", true, true, 0x0000FF}};
  // No case has a master, yet the colours differ. A missing location is therefore reported before
  // missing levels, and missing levels before the missing master.
  group_->Master = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gw_->Location = c.location ? state_ : nullptr;
    Calculate(c.levels ? std::vector<TSVO_GWaterPic>{Level(3, 1)} : std::vector<TSVO_GWaterPic>{});
    ASSERT_FALSE(gw_->CalcOK);
    // The placeholder appears only on request: with NoDataOther off, a column that could not be
    // calculated draws no paths.
    for (bool asked : {false, true}) {
      gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
      TSL_DrawOptions opt;
      opt.OutDest = SLDT_Printer;
      opt.NoDataOther = asked;
      TSL_RenderSettings render;
      gw_->DrawToDevice(&dc, nullptr, TWO_System::CreatePage(2100, 2970), opt, render);
      const TDrawn d(dc.Recording());
      if (!asked) {
        EXPECT_TRUE(d.Paths.empty());
        continue;
      }
      ASSERT_FALSE(d.Paths.empty());
      // Every line of the placeholder has to carry the colour of the cause, not just the first.
      for (const TPath& p : d.Paths) EXPECT_EQ(p.Color, c.color);
    }
  }
}

TEST_F(GWaterColumnTest, DragOutline) {
  // Sets up ExtR, the rectangle that the outline and the expected coordinates below both start
  // from.
  gw_->SetExtention();
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  gw_->DrawFaks(dc, fm_draw, TWO_System::CreatePage(2100, 2970), 0, 10, 20);
  const TDrawn d(dc.Recording());
  const TRect e = gw_->ExtR;
  // The thirds are whole numbers: 2000 / 3 is 666, and twice that is 1332, not the 1333 that
  // rounding after the multiplication would give. The drag offset of 10 and 20 is added to every
  // point.
  const int32_t third = e.Top + 20 + kHigh / 3, two = e.Top + 20 + 2 * (kHigh / 3), mid = e.Left + 10 + kWide / 2;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> got;
  for (const TPath& p : d.Paths) got.push_back(Xy(p.Points));
  // Expected in this order: the top edge, the bottom edge, then a triangle with its base at one
  // third of the height and its tip in the middle at two thirds.
  EXPECT_EQ(got, (std::vector<std::vector<std::pair<int32_t, int32_t>>>{
                     {{e.Left + 10, e.Top + 20}, {e.Right + 10, e.Top + 20}},
                     {{e.Left + 10, e.Bottom + 20}, {e.Right + 10, e.Bottom + 20}},
                     {{e.Left + 10, third}, {e.Right + 10, third}},
                     {{e.Left + 10, third}, {mid, two}},
                     {{e.Right + 10, third}, {mid, two}}}));
}

TEST_F(GWaterColumnTest, ExportWritesIntoTheElementsGroup) {
  Calculate({Level(3, 1)});
  TGrfExpRecorder exported;
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_DXF;
  TSL_RenderSettings render;
  // No device is passed, so whatever is found afterwards was written by the export path alone.
  gw_->DrawToDevice(nullptr, &exported, TWO_System::CreatePage(2100, 2970), opt, render);
  ASSERT_EQ(exported.Groups.size(), 1u);
  const std::vector<std::string>& items = exported.Groups[0]->Items;
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const std::string& i) { return i.find("3.00") != i.npos; }))
      << ::testing::PrintToString(items);
  // Searching from position 0 and getting 0 back means that the item begins with "Line". At least
  // four such items are needed, so a text alone is not enough.
  EXPECT_GT(std::count_if(items.begin(), items.end(), [](const std::string& i) { return i.rfind("Line", 0) == 0; }), 3);
}

}  // namespace
}  // namespace stavix
