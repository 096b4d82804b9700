// The depth scale: its settings classes, the page parameters and labels
// of the axis, the calculation of its width and tick lengths beside a
// master of several pages, and what it draws on a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "OnePageTestDocument.h"
#include "SettingsRoundTrip.h"
#include "TestElementGroup.h"
#include "boreholelogs/TS_DrawDepthScale.h"
#include "boreholelogs/TS_DrawLog.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/World.h"

namespace stavix {

// A master column of fixed pages: (begin, end) depth of each page.
class FakeDepthMaster : public TSClass_GraphicElementar {
  STAVIX_CLASS(FakeDepthMaster, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    // The inherited properties come first, then the basic settings as child 1. The fake needs them
    // because SetElementPosition and the BeginPY that the drawing tests measure from belong to the
    // element's basic settings.
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  int32_t GetPageC() const override { return int32_t(Pages.size()); }
  // Pages count from 1 while the vector counts from 0. With two pages, p = 2 reads Pages[1]; p = 0
  // or p = 3 gives 0 instead of reading outside the vector.
  double GetPageBeg(int32_t p) const override { return p >= 1 && p <= GetPageC() ? Pages[size_t(p - 1)].first : 0; }
  double GetPageEnd(int32_t p) const override { return p >= 1 && p <= GetPageC() ? Pages[size_t(p - 1)].second : 0; }
  // Set independently of Pages: the fixture uses a page of 0 to 20 m with a greatest depth of 8 m.
  // The scale draws one more main tick at this depth.
  double GetMaxTiefe() const override { return MaxDepth; }
  std::vector<std::pair<double, double>> Pages;
  double MaxDepth = 0;
};
STAVIX_IMPLEMENT_CLASS(FakeDepthMaster, TSClass_GraphicElementar)

// A depth scale whose frame elevations and frame object are given.
class TestDepthScale : public TSClass_DrawDepthScale {
  STAVIX_CLASS(TestDepthScale, TSClass_DrawDepthScale)
 public:
  double FrameElevation() const override { return Elevation; }
  // Kept apart from FrameElevation so that a test can vary the master's elevation alone.
  // CalculationErrors does so: a value of 9999 here makes an absolute scale fail with error 11,
  // while a downward scale still calculates.
  double MasterFrameElevation(const TSClass_GraphicElementar&) const override { return MasterElevation; }
  bool HasFrameObject() const override { return FrameObject; }
  double Elevation = 0, MasterElevation = 0;
  bool FrameObject = false;
};
STAVIX_IMPLEMENT_CLASS(TestDepthScale, TSClass_DrawDepthScale)

namespace {

using gfx::RecordKind;

// The scale's settings contain the value axes' tick lines and the scale parameters' classes sit
// beside them, so these tables are registered along with the borehole log classes. The message
// tables and the language are needed for the names the settings tests compare.
void PrepareDepthScaleTests() {
  EnsureMessageTablesLoaded();
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  RegisterAllClassTables();
  AddScaleParamsClasses();
  AddValueAxisClasses();
  AddBoreholeLogClasses();
}

// The common input of the axis tests. OutScale is metres per page unit, so 1 m is 1 / 0.01 = 100
// units and a height of 2000 units holds the 20 m of PageMeter. The expected y values below follow
// from that factor.
TDepthScaleInput Input(TDepthScaleDirection direction = TDepthScaleDirection::dsc_down) {
  TDepthScaleInput in;
  in.Direction = direction;
  in.OutScale = 0.01;
  in.PageMeter = 20;
  in.YWide = 2000;
  return in;
}

// ----------------------------------------------------------------------------- settings

TEST(DepthScaleSettings, ClassesDefaultsAndNames) {
  PrepareDepthScaleTests();
  const struct {
    uint16_t Id;
    const TS_ClassInfo* Class;
  } ids[] = {{224, &TSClass_DepthScaleAxis::StaticClassInfo()},
             {225, &TSClass_DepthScaleText::StaticClassInfo()},
             {226, &TSClass_DepthScaleGraphic::StaticClassInfo()},
             {227, &TSClass_DepthScale::StaticClassInfo()},
             {228, &TSClass_DrawDepthScale::StaticClassInfo()}};
  // The lookup by number must return the very class info object of the class, hence the comparison
  // of pointers. The numbers are part of what is checked: a class registered under another one
  // fails here.
  for (const auto& c : ids) EXPECT_EQ(GetStavixClass(c.Id), c.Class) << c.Id;

  auto ds = TS_Stavix::CreateRoot<TSClass_DepthScale>();
  const TSClass_DepthScaleAxis* axis = ds->Axis();
  EXPECT_EQ(axis->Direction(), TDepthScaleDirection::dsc_down);
  EXPECT_FALSE(axis->UserRange());
  EXPECT_DOUBLE_EQ(axis->Step(), 1.0);
  EXPECT_EQ(axis->AnzahlTeil(), 0);
  EXPECT_DOUBLE_EQ(axis->Factor(), 1.0);
  EXPECT_EQ(axis->AnzahlHaupt(), 2);
  EXPECT_EQ(ds->Text()->TickOrientation(), TDepthScaleTickOrientation::dsto_right);
  EXPECT_EQ(ds->Text()->AnzKomma(), 1);
  ASSERT_NE(ds->Text()->Schriftart(), nullptr);
  const TSClass_DepthScaleGraphic* g = ds->Graphic();
  EXPECT_EQ(g->DrawType(), TDepthScaleDrawType::dsdt_simple);
  EXPECT_EQ(g->RectangleWidth(), 10);
  ASSERT_NE(g->AxisLine(), nullptr);
  // The tick lines are the value axes' tick lines; the help tick is 15 long.
  ASSERT_NE(g->MainTick(), nullptr);
  ASSERT_NE(g->HelpTick(), nullptr);
  EXPECT_TRUE(g->MainTick()->Is<TSClass_TickLine>());
  // The graphic settings hand out the ticks as general nodes; the static helpers take such a node
  // and reach the tick line's length and automatic switch.
  EXPECT_EQ(TSClass_DepthScaleGraphic::TickLength(g->MainTick()), 10);
  EXPECT_EQ(TSClass_DepthScaleGraphic::TickLength(g->HelpTick()), 15);
  EXPECT_TRUE(TSClass_DepthScaleGraphic::AutoLength(g->MainTick()));
  EXPECT_EQ(g->HelpTick()->GetUserClassName(), GetMessage(3057));

  EXPECT_EQ(ds->GetUserClassName(), u"Properties");
  EXPECT_EQ(axis->GetUserClassName(), u"Axis range");
  EXPECT_EQ(ds->Text()->GetUserClassName(), u"Text");
  EXPECT_EQ(g->GetUserClassName(), u"View");

  auto element = TS_Stavix::CreateRoot<TSClass_DrawDepthScale>();
  element->SetDefaults();
  EXPECT_EQ(element->Basic()->Ident(), SLOT_EMSkala);
  EXPECT_EQ(element->GetUserClassName(), u"Depth scale");
  // An element name replaces the class name in GetUserClassName, while GetObjName goes on giving
  // the class's own name.
  element->Basic()->SetElementName(u"Left scale");
  EXPECT_EQ(element->GetUserClassName(), u"Left scale");
  EXPECT_EQ(element->GetObjName(), u"Depth scale");
  // the editor tree opens the axis settings
  EXPECT_EQ(element->TreeViewUI_DefaultClass(), element->DrawParam()->Axis());
  int32_t w = 0;
  double b = 0, e = 0;
  const struct {
    int32_t User, Want;
  } widths[] = {{-1, 200}, {30, 50}, {120, 120}};
  // A negative user width means none was given and yields 200. A given width is raised to at least
  // 50, so 30 becomes 50, and 120 passes unchanged.
  for (const auto& c : widths) {
    EXPECT_TRUE(element->GetMinElWide(c.User, w, b, e));
    EXPECT_EQ(w, c.Want) << c.User;
  }
  element->Basic()->SetStyle(0xFFFF);
  element->CheckStyle();
  EXPECT_EQ(element->Basic()->Style(), 0xFFFF & ~(4 | 16));
}

TEST(DepthScaleSettings, RoundTripKeepsEveryItem) {
  PrepareDepthScaleTests();
  auto ds = TS_Stavix::CreateRoot<TSClass_DepthScale>();
  TSClass_DepthScaleAxis* axis = ds->Axis();
  // The values set from here on differ from the defaults where those are known, for instance a
  // rectangle width of 33 instead of 10. An item that one of the formats drops would come back as
  // its default and be noticed.
  axis->SetDirection(TDepthScaleDirection::dsc_absolute);
  axis->SetUserRange(true);
  axis->SetRangeFrom(103.5);
  axis->SetRangeTo(90.25);
  axis->SetStep(0.5);
  axis->SetAnzahlTeil(4);
  axis->SetFactor(2.5);
  axis->SetUseAnzahlHaupt(true);
  axis->SetAnzahlHaupt(7);
  axis->SetUseObjectAngle(true);
  axis->SetStartByNull(true);
  axis->SetCrossSectionHeight(true);
  ds->Text()->SetTickOrientation(TDepthScaleTickOrientation::dsto_left);
  ds->Text()->SetAnzKomma(3);
  ds->Text()->Schriftart()->SetFontName(u"Courier New");
  TSClass_DepthScaleGraphic* g = ds->Graphic();
  g->SetDrawType(TDepthScaleDrawType::dsdt_rectangles);
  g->SetRectangleWidth(33);
  g->AxisLine()->SetColor(0x123456);
  TSClass_DepthScaleGraphic::SetTickLength(g->MainTick(), 77);
  TSClass_DepthScaleGraphic::SetAutoLength(g->MainTick(), false);
  TSClass_DepthScaleGraphic::TickLine(g->HelpTick())->SetColor(0xABCDEF);
  StavixPtr<TSClass_DepthScale> backs[] = {StreamRoundTrip(*ds), XmlRoundTrip(*ds)};
  for (const auto& back : backs) {
    // The comparison of the whole class covers the items that have no check of their own; the
    // single checks after it show which value was lost, down to nested nodes such as the font and
    // the tick lines.
    EXPECT_TRUE(back->Compare_ClassIdenticalWith(ds.get()));
    EXPECT_EQ(back->Axis()->Direction(), TDepthScaleDirection::dsc_absolute);
    EXPECT_DOUBLE_EQ(back->Axis()->RangeTo(), 90.25);
    EXPECT_EQ(back->Text()->Schriftart()->FontName(), u"Courier New");
    EXPECT_EQ(TSClass_DepthScaleGraphic::TickLength(back->Graphic()->MainTick()), 77);
    EXPECT_FALSE(TSClass_DepthScaleGraphic::AutoLength(back->Graphic()->MainTick()));
    EXPECT_EQ(TSClass_DepthScaleGraphic::TickLine(back->Graphic()->HelpTick())->Color(), 0xABCDEF);
  }
}

TEST(DepthScaleSettings, CrossSectionHeightAndFontPaste) {
  PrepareDepthScaleTests();
  auto ds = TS_Stavix::CreateRoot<TSClass_DepthScale>();
  // The arguments are the lower and the upper elevation. The range runs downwards, so RangeFrom
  // takes the upper value 112.5 and RangeTo the lower 85.0, and the user range is switched on
  // along the way.
  ds->Axis()->CheckCrossSectionHeight(85.0, 112.5);
  EXPECT_TRUE(ds->Axis()->UserRange());
  EXPECT_DOUBLE_EQ(ds->Axis()->RangeFrom(), 112.5);
  EXPECT_DOUBLE_EQ(ds->Axis()->RangeTo(), 85.0);

  TSClass_DepthScaleText* text = ds->Text();
  TTS_ClipboardInfo info;
  text->GetClipboardInfo(&TSClass_Font::StaticClassInfo(), info);
  EXPECT_TRUE(info.ClipboardInfo & ClipOption(tclpo_PasteClass));
  EXPECT_EQ(info.ItemClassName, u"Font");
  // The same info is handed in again with the paste flag still set from the font, so the call has
  // to write the flag anew for a class that cannot be pasted.
  text->GetClipboardInfo(&TSClass_Line::StaticClassInfo(), info);
  EXPECT_FALSE(info.ClipboardInfo & ClipOption(tclpo_PasteClass));

  // A pasted font lands in the font and the rest of the text settings stays.
  text->SetAnzKomma(3);
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  font->SetFontName(u"Times New Roman");
  // 900 is set to differ from the 0 that is expected after the paste; a plain copy of the font
  // would carry it over.
  font->SetFontAngle(900);
  text->ExecutePasteFromClipboard(font.get(), tclpo_PasteClass);
  EXPECT_EQ(text->Schriftart()->FontName(), u"Times New Roman");
  EXPECT_EQ(text->Schriftart()->FontAngle(), 0) << "the simple parameters are reset";
  EXPECT_EQ(text->AnzKomma(), 3);
  // Other text settings are copied over the whole object.
  auto other = TS_Stavix::CreateRoot<TSClass_DepthScaleText>();
  other->SetAnzKomma(0);
  text->ExecutePasteFromClipboard(other.get(), tclpo_PasteClass);
  EXPECT_EQ(text->AnzKomma(), 0);

  // Nothing can be pasted onto the element itself.
  auto element = TS_Stavix::CreateRoot<TSClass_DrawDepthScale>();
  element->GetClipboardInfo(&TSClass_DrawDepthScale::StaticClassInfo(), info);
  EXPECT_EQ(info.ClipboardInfo, 0);
}

// ----------------------------------------------------------------------------- axis arithmetic

TEST(DepthScaleAxis, PageParametersOfThePartsExamples) {
  struct Case {
    const char* Name;
    TDepthScaleInput In;
    double TBeg, TEnd;
    int32_t Y;
    // expected
    bool Empty;
    double WantBeg, WantEnd;
    int32_t WantY, WantBegM, WantEndM;
    double WantStep;
  };
  TDepthScaleInput byNull = Input();
  // The page begins 2.5 m above depth 0. With StartByNull the begin moves from -2.5 to 0 and the
  // axis goes down by 2.5 / 0.01 = 250 units; without it the begin stays at -2.5 and y at 0.
  byNull.StartByNull = true;
  TDepthScaleInput range = Input();
  // A range of 2 to 5 m inside a page of 0 to 10 m narrows the page to that range and starts it at
  // 2 / 0.01 = 200 units.
  range.UserRange = true;
  range.RangeFrom = 2;
  range.RangeTo = 5;
  range.YWide = 1000;
  // 12 to 15 m lies wholly below the page end of 10 m. The result is marked Empty and keeps the
  // page's own begin and end.
  TDepthScaleInput missed = range;
  missed.RangeFrom = 12;
  missed.RangeTo = 15;
  TDepthScaleInput up = range;
  // An upward scale takes its range as negative numbers, so -2 to -5 means the same depths 2 to 5
  // m as the downward case.
  up.Direction = TDepthScaleDirection::dsc_up;
  up.RangeFrom = -2;
  up.RangeTo = -5;
  // Elevations are turned into depths by subtracting them from the elevation of the top: 100 - 98
  // = 2 m and 100 - 95 = 5 m, again the same page.
  TDepthScaleInput absRange = range;
  absRange.Direction = TDepthScaleDirection::dsc_absolute;
  absRange.Elevation = 100;
  absRange.RangeFrom = 98;
  absRange.RangeTo = 95;
  TDepthScaleInput badStep = Input();
  badStep.Step = -3;
  badStep.Factor = 0;
  // Four main intervals over 20 m give a step of 5 m. The last tick index is then 20 / 5 + 2 = 6.
  TDepthScaleInput parts = Input();
  parts.UseAnzahlHaupt = true;
  parts.AnzahlHaupt = 4;
  // The tick indexes reach two steps beyond the page at both ends: 0 to 10 m with step 1 gives -2
  // to 12. A begin of -2.5 is cut towards zero to -2 before the margin is taken off, hence -4 and
  // not -5.
  const Case cases[] = {
      {"plain page", Input(), 0, 10, 0, false, 0, 10, 0, -2, 12, 1},
      {"start by null moves the axis 2.5 m down", byNull, -2.5, 10, 0, false, 0, 10, 250, -2, 12, 1},
      {"without start by null", Input(), -2.5, 10, 0, false, -2.5, 10, 0, -4, 12, 1},
      {"user range inside the page", range, 0, 10, 0, false, 2, 5, 200, 0, 7, 1},
      {"user range beyond the page", missed, 0, 10, 0, true, 0, 10, 0, -2, 12, 1},
      {"user range upwards", up, 0, 10, 0, false, 2, 5, 200, 0, 7, 1},
      {"user range of elevations", absRange, 0, 10, 0, false, 2, 5, 200, 0, 7, 1},
      {"non-positive step and factor become 1", badStep, 0, 10, 0, false, 0, 10, 0, -2, 12, 1},
      {"four main intervals over 20 m", parts, 0, 20, 0, false, 0, 20, 0, -2, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDepthScalePage p = DepthScalePageParameters(c.In, c.TBeg, c.TEnd, c.Y);
    EXPECT_EQ(p.Empty, c.Empty);
    EXPECT_DOUBLE_EQ(p.TBeg, c.WantBeg);
    EXPECT_DOUBLE_EQ(p.TEnd, c.WantEnd);
    EXPECT_EQ(p.Y, c.WantY);
    EXPECT_EQ(p.BegM, c.WantBegM);
    EXPECT_EQ(p.EndM, c.WantEndM);
    EXPECT_DOUBLE_EQ(p.UsedStep, c.WantStep);
    // Checked for each case because a factor of 0, as in badStep, must have been replaced before
    // it is used as a divisor or multiplier.
    EXPECT_GT(p.UsedFactor, 0);
  }
}

TEST(DepthScaleAxis, LabelsAndTheirPlaces) {
  struct Case {
    const char* Name;
    TDepthScaleDirection Direction;
    double Elevation;
    uint8_t Decimals;
    std::vector<std::string> Labels;  // ticks 0, 1, 2
    std::vector<int32_t> Ys;          // their y below the top 0
  };
  // The minus of an upward scale is put before the number as text, which is why depth 0 reads
  // "-0.0". The y values are the distance below the top times 100 units per metre.
  const Case cases[] = {
      {"down", TDepthScaleDirection::dsc_down, 0, 1, {"0.0", "1.0", "2.0"}, {0, 100, 200}},
      {"up: every label with a minus", TDepthScaleDirection::dsc_up, 0, 1, {"-0.0", "-1.0", "-2.0"}, {0, 100, 200}},
      {"absolute from 103.4", TDepthScaleDirection::dsc_absolute, 103.4, 0, {"103", "102", "101"}, {40, 140, 240}},
      {"two decimals", TDepthScaleDirection::dsc_down, 0, 2, {"0.00", "1.00", "2.00"}, {0, 100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDepthScaleInput in = Input(c.Direction);
    in.Elevation = c.Elevation;
    in.AnzKomma = c.Decimals;
    const TDepthScalePage page = DepthScalePageParameters(in, 0, 10, 0);
    // For elevations the ticks start at the whole metre below the top: 103.4 gives StartNN 103.
    // Tick 0 then lies 0.4 m or 40 units down, and further ticks follow 100 units apart with
    // falling values.
    if (c.Direction == TDepthScaleDirection::dsc_absolute) {
      EXPECT_DOUBLE_EQ(page.StartNN, 103);
    }
    for (int32_t m = 0; m < 3; ++m) {
      EXPECT_EQ(ToUtf8(DepthScaleLabelText(in, page, m)), c.Labels[size_t(m)]);
      EXPECT_EQ(DepthScaleValueY(in, page, 0, DepthScaleLabelValue(in, page, m)), c.Ys[size_t(m)]);
    }
  }
  // A step from the number of main intervals is rounded to its digit.
  TDepthScaleInput in = Input();
  in.UseAnzahlHaupt = true;
  in.AnzahlHaupt = 3;
  in.PageMeter = 10;
  const TDepthScalePage page = DepthScalePageParameters(in, 0, 10, 0);
  EXPECT_GT(page.UsedStep, 0);
  const double v = DepthScaleLabelValue(in, page, 1);
  EXPECT_DOUBLE_EQ(v, Ext_math::RoundToDigit(page.UsedStep, page.RoundToRange));
}

TEST(DepthScaleAxis, ATinyStepStaysBounded) {
  TDepthScaleInput in = Input();
  // 1000 m in steps of 1e-9 would be 1e12 ticks, more than the 32-bit tick indexes can count. The
  // page parameters therefore have to limit the span.
  in.Step = 1e-9;
  const TDepthScalePage page = DepthScalePageParameters(in, 0, 1000, 0);
  EXPECT_LE(page.EndM - page.BegM, 100000);
}

// ----------------------------------------------------------------------------- element

class DepthScaleElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDepthScaleTests();
    group_ = TestElementGroup::WithDepthLayout();
    // The group keeps a plain pointer to the document. The document is declared before the group
    // below, so members being destroyed in reverse order lets it outlive the group.
    group_->ParentStavix = document_.get();
    // the scale stands at the group's top
    group_->Extent.Top = 100;
    master_ = TS_Stavix::CreateRuntime<FakeDepthMaster>(group_.get());
    // 2000 units high for the 20 m of the one page, which makes 100 units per metre in the drawing
    // tests as well.
    master_->SetElementPosition(300, 100, 400, 2000);
    master_->CalcOK = true;
    master_->Pages = {{0, 20}};
    master_->MaxDepth = 8;
    group_->Master = master_.get();
    scale_ = TS_Stavix::CreateRuntime<TestDepthScale>(group_.get());
    scale_->SetDefaults();
    scale_->SetElementPosition(100, 100, 150, 2000);
  }
  TSClass_DepthScale& Settings() { return *scale_->DrawParam(); }
  void Calc() {
    // With a fixed advance per character a text's width depends on its number of characters and
    // not on the fonts installed, so widths can be predicted by counting.
    gfx::MeasureDC dc(gfx::TextMeasure::FixedAdvance);
    scale_->CalcDraw(&dc);
  }
  // The width a label of n characters gives (FixedAdvance measure).
  int32_t LabelWidth(size_t n) {
    gfx::MeasureDC dc(gfx::TextMeasure::FixedAdvance);
    const TWO_System World = TWO_System::CreatePage(2100, 2970);
    int32_t w = 0, h = 0;
    Settings().Text()->Schriftart()->GetTextExtend(&World, String(n, u'8'), w, h, &dc);
    return w;
  }
  const TSClass_GraphicBasic& B() const { return *scale_->Basic(); }

  StavixPtr<OnePageTestDocument> document_ = TS_Stavix::CreateRoot<OnePageTestDocument>();
  StavixPtr<TestElementGroup> group_;
  StavixPtr<FakeDepthMaster> master_;
  StavixPtr<TestDepthScale> scale_;
};

TEST_F(DepthScaleElementTest, CalculationErrors) {
  struct Case {
    const char* Name;
    bool Master, MasterOK;
    TDepthScaleDirection Direction;
    double MasterElevation;
    bool WantOK;
    uint8_t WantError;
  };
  const Case cases[] = {
      {"no master", false, true, TDepthScaleDirection::dsc_down, 0, false, 10},
      {"master not calculated", true, false, TDepthScaleDirection::dsc_down, 0, false, 1},
      {"absolute without elevation", true, true, TDepthScaleDirection::dsc_absolute, 9999, false, 11},
      {"down without elevation", true, true, TDepthScaleDirection::dsc_down, 9999, true, 0},
      {"absolute", true, true, TDepthScaleDirection::dsc_absolute, 103.4, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    group_->Master = c.Master ? master_.get() : nullptr;
    master_->CalcOK = c.MasterOK;
    Settings().Axis()->SetDirection(c.Direction);
    scale_->MasterElevation = c.MasterElevation;
    // The element is reused over the cases. Without this reset an error left by the case before
    // could pass for the expected one, or spoil a case that expects 0.
    scale_->CalcError = 0;
    Calc();
    EXPECT_EQ(scale_->CalcOK, c.WantOK);
    EXPECT_EQ(scale_->CalcError, c.WantError);
    EXPECT_EQ(scale_->KeepInSectionBreakOff(), c.WantOK);
  }
}

TEST_F(DepthScaleElementTest, WidthFromTheWidestLabelOfAllPages) {
  struct Case {
    const char* Name;
    std::vector<std::pair<double, double>> Pages;
    TDepthScaleDirection Direction;
    uint8_t Decimals;
    bool MissingRange;
    double Step;
    // The number of characters of the widest label, margin ticks included: pages ending at 40 m
    // reach tick 42, "42.0", four characters, and an upward scale makes it "-42.0", five.
    size_t WantChars;
  };
  const Case cases[] = {
      // ticks up to 42 ("42.0") on two pages; the third reaches 122 ("122.0")
      {"two pages", {{0, 20}, {20, 40}}, TDepthScaleDirection::dsc_down, 1, false, 1, 4},
      {"three pages", {{0, 20}, {20, 40}, {40, 120}}, TDepthScaleDirection::dsc_down, 1, false, 1, 5},
      {"up adds the minus", {{0, 20}, {20, 40}}, TDepthScaleDirection::dsc_up, 1, false, 1, 5},
      {"nothing drawn: 4 characters", {{0, 20}}, TDepthScaleDirection::dsc_down, 6, true, 1, 4},
      // "-20000000000000.000000000000000000" has 34 characters
      {"at most 30 characters", {{0, 20}}, TDepthScaleDirection::dsc_down, 18, false, 1e13, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    master_->Pages = c.Pages;
    Settings().Axis()->SetDirection(c.Direction);
    Settings().Text()->SetAnzKomma(c.Decimals);
    Settings().Axis()->SetUserRange(c.MissingRange);
    // The range is set in every case but matters only where MissingRange switches it on. 500 to
    // 600 m misses the page of 0 to 20 m, so no label is drawn and the width falls back to four
    // characters, despite six decimals.
    Settings().Axis()->SetRangeFrom(500);
    Settings().Axis()->SetRangeTo(600);
    Settings().Axis()->SetStep(c.Step);
    Calc();
    ASSERT_TRUE(scale_->CalcOK);
    // 20 units are added to the text width; with the rectangle band drawn, the band's width comes
    // on top, as in 25 + 20 at the end of this test.
    EXPECT_EQ(B().XWide(), LabelWidth(c.WantChars) + 20);
    EXPECT_GT(scale_->ATextHigh, 0);
  }
  // The rectangle band widens the element.
  master_->Pages = {{0, 20}};
  // Undoes what the last case left behind, a step of 1e13 with 18 decimals, so that the widest
  // label is "22.0" again.
  Settings().Axis()->SetUserRange(false);
  Settings().Axis()->SetStep(1);
  Settings().Text()->SetAnzKomma(1);
  Settings().Graphic()->SetDrawType(TDepthScaleDrawType::dsdt_rectangles);
  Settings().Graphic()->SetRectangleWidth(25);
  Calc();
  EXPECT_EQ(B().XWide(), LabelWidth(4) + 25 + 20);
}

TEST_F(DepthScaleElementTest, LeftOrientationKeepsTheRightEdge) {
  for (auto orientation : {TDepthScaleTickOrientation::dsto_right, TDepthScaleTickOrientation::dsto_left}) {
    SCOPED_TRACE(int(orientation));
    // Set anew for both orientations, since the calculation changes the width and, for the left
    // one, the position too.
    scale_->SetElementPosition(100, 100, 400, 2000);
    Settings().Text()->SetTickOrientation(orientation);
    Calc();
    // If the width stayed at 400, both edges would stay in either orientation and the checks below
    // would prove nothing.
    ASSERT_NE(B().XWide(), 400);
    if (orientation == TDepthScaleTickOrientation::dsto_left)
      EXPECT_EQ(B().XPos() + B().XWide(), 500);
    else
      EXPECT_EQ(B().XPos(), 100);
  }
}

TEST_F(DepthScaleElementTest, TickLengths) {
  TSClass_DepthScaleGraphic* g = Settings().Graphic();
  // Automatic lengths: the main tick spans the width outside the band, the help tick is 15.
  TSClass_DepthScaleGraphic::SetAutoLength(g->HelpTick(), true);
  // A length of 3 that the calculation has to overwrite with 15, because the help tick's length is
  // automatic.
  TSClass_DepthScaleGraphic::SetTickLength(g->HelpTick(), 3);
  Calc();
  EXPECT_EQ(TSClass_DepthScaleGraphic::TickLength(g->MainTick()), B().XWide());
  EXPECT_EQ(TSClass_DepthScaleGraphic::TickLength(g->HelpTick()), 15);
  EXPECT_EQ(scale_->MainTickDefaultLength, B().XWide());

  // A main tick longer than 255 is stored as 255, not wrapped.
  Settings().Axis()->SetStep(1e25);
  Calc();
  ASSERT_GT(B().XWide(), 255);
  EXPECT_EQ(TSClass_DepthScaleGraphic::TickLength(g->MainTick()), 255);

  // A fixed tick longer than the element widens it.
  Settings().Axis()->SetStep(1);
  // With the automatic length off, the 250 set here survives the calculation and, being greater
  // than the label width, becomes the element's width.
  TSClass_DepthScaleGraphic::SetAutoLength(g->MainTick(), false);
  TSClass_DepthScaleGraphic::SetTickLength(g->MainTick(), 250);
  Calc();
  EXPECT_EQ(B().XWide(), 250);
  EXPECT_EQ(TSClass_DepthScaleGraphic::TickLength(g->MainTick()), 250);
}

// What a page of the scale draws.
struct TDrawn {
  std::vector<std::pair<TPoint, TPoint>> Lines;
  std::vector<std::pair<std::string, TPoint>> Texts;
  std::vector<TRect> Rectangles;
  std::vector<gfx::TColor> PenColors;
};

TDrawn Draw(TSClass_DrawDepthScale& scale, TSL_DrawOptions opt = {}) {
  // The same fixed advance as in Calc, so that label positions on the page fit the width
  // calculated before. Call Calc first: DrawToDevice is given no measure of its own.
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  scale.DrawToDevice(&dc, nullptr, World, opt, TSL_RenderSettings{});
  TDrawn d;
  // The current pen position. A MoveTo sets it and a LineTo closes a line from it and moves on, so
  // a polyline of three points arrives as two lines.
  TPoint at{0, 0};
  for (const gfx::TRecord& r : dc.Recording().Records) {
    switch (r.Kind) {
      case RecordKind::MoveTo: at = TPoint{r.I[0], r.I[1]}; break;
      case RecordKind::LineTo:
        d.Lines.push_back({at, TPoint{r.I[0], r.I[1]}});
        at = TPoint{r.I[0], r.I[1]};
        break;
      case RecordKind::TextOut: d.Texts.push_back({ToUtf8(r.Text), TPoint{r.I[0], r.I[1]}}); break;
      case RecordKind::Rectangle: d.Rectangles.push_back(TRect{r.I[0], r.I[1], r.I[2], r.I[3]}); break;
      // A pen record may come without a pen object; it is passed over. The colours keep their
      // order, which lets the placeholder test look at the first one.
      case RecordKind::SelectPen: if (r.PenObj) d.PenColors.push_back(r.PenObj->Color); break;
      default: break;
    }
  }
  return d;
}

TEST_F(DepthScaleElementTest, DrawsAxisTicksAndLabels) {
  master_->Pages = {{0, 8}};
  Calc();
  ASSERT_TRUE(scale_->CalcOK);
  const TDrawn d = Draw(*scale_);
  const int32_t x = B().XPos();
  // the axis from the top of the master's column down to the page end
  const int32_t top = master_->Basic()->BeginPY();
  ASSERT_FALSE(d.Lines.empty());
  EXPECT_EQ(d.Lines[0].first.X, x);
  EXPECT_EQ(d.Lines[0].first.Y, top);
  EXPECT_EQ(d.Lines[0].second.X, x);
  EXPECT_EQ(d.Lines[0].second.Y, top + 800);
  // labels 0.0 .. 8.0 at their ticks, the first written below its tick
  std::vector<std::string> labels;
  for (const auto& t : d.Texts) labels.push_back(t.first);
  EXPECT_EQ(labels, (std::vector<std::string>{"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0"}));
  const int32_t h = scale_->ATextHigh;
  for (size_t i = 0; i < d.Texts.size(); ++i) {
    const int32_t tick = top + int32_t(i) * 100;
    // Label 0 hangs below its tick, since there is no room above the top of the column; the others
    // stand on their tick, so their lower edge is the tick itself.
    const int32_t bottom = i == 0 ? tick + h : tick;
    SCOPED_TRACE(d.Texts[i].first);
    EXPECT_GE(d.Texts[i].second.X, x + 20);
    EXPECT_LE(d.Texts[i].second.Y, bottom);
    EXPECT_GE(d.Texts[i].second.Y, bottom - h);
  }
  // the main ticks, with one more at the master's greatest depth
  int mainTicks = 0;
  // A main tick is a horizontal line from the axis over the whole element width. Nine belong to
  // the labels 0 to 8 m; the tenth is drawn for the master's MaxDepth of 8 m and here falls on the
  // last of them.
  for (const auto& l : d.Lines)
    if (l.first.Y == l.second.Y && l.first.X == x && l.second.X == x + B().XWide()) ++mainTicks;
  EXPECT_EQ(mainTicks, 9 + 1);
}

TEST_F(DepthScaleElementTest, HelpTicksEvery20Units) {
  master_->Pages = {{0, 3}};
  // Four help ticks between two main ticks cut the 100 units of a metre into five parts of 20. The
  // places 0, 100, 200 and 300 belong to the main ticks and are missing from the list.
  Settings().Axis()->SetAnzahlTeil(4);
  Calc();
  const TDrawn d = Draw(*scale_);
  const int32_t x = B().XPos(), top = master_->Basic()->BeginPY();
  std::vector<int32_t> ys;
  // The length of 15 tells help ticks from main ticks, which are as long as the element is wide.
  for (const auto& l : d.Lines)
    if (l.first.Y == l.second.Y && l.first.X == x && l.second.X == x + 15) ys.push_back(l.first.Y - top);
  // Sorted so that the check depends on the places of the ticks and not on the order of drawing.
  std::sort(ys.begin(), ys.end());
  EXPECT_EQ(ys, (std::vector<int32_t>{20, 40, 60, 80, 120, 140, 160, 180, 220, 240, 260, 280}));
}

TEST_F(DepthScaleElementTest, LeftTicksAndRectangleBand) {
  master_->Pages = {{0, 4}};
  Settings().Text()->SetTickOrientation(TDepthScaleTickOrientation::dsto_left);
  Settings().Graphic()->SetDrawType(TDepthScaleDrawType::dsdt_rectangles);
  // One help tick per metre falls on the middle of the step, 50 units below the top, where the
  // line is looked for further down.
  Settings().Axis()->SetAnzahlTeil(1);
  Calc();
  const TDrawn d = Draw(*scale_);
  const int32_t right = B().XPos() + B().XWide(), top = master_->Basic()->BeginPY();
  // the axis on the right edge
  ASSERT_FALSE(d.Lines.empty());
  EXPECT_EQ(d.Lines[0].first.X, right);
  // filled rectangles for the odd ticks 1 and 3, 10 wide left of the axis
  std::vector<std::pair<int32_t, int32_t>> bands;
  // The band's width is the default rectangle width of 10. Ticks 1 and 3 close their rectangles,
  // which begin one step higher, at 0 and 200 units.
  for (const TRect& r : d.Rectangles) {
    EXPECT_EQ(r.Left, right - 10);
    bands.push_back({r.Top - top, r.Bottom - top});
  }
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0].first, 0);
  EXPECT_EQ(bands[1].first, 200);
  // help ticks start at the inner edge of the band and point left
  bool help = false;
  for (const auto& l : d.Lines)
    if (l.first.X == right - 10 && l.second.X == right - 25 && l.first.Y == top + 50) help = true;
  EXPECT_TRUE(help);
  // labels right-aligned left of the band
  for (const auto& t : d.Texts) EXPECT_LE(t.second.X, right - 30) << t.first;
}

TEST_F(DepthScaleElementTest, AbsoluteLabelsAndStartByNull) {
  master_->Pages = {{0, 3}};
  Settings().Axis()->SetDirection(TDepthScaleDirection::dsc_absolute);
  Settings().Text()->SetAnzKomma(0);
  scale_->Elevation = 103.4;
  scale_->MasterElevation = 103.4;
  Calc();
  TDrawn d = Draw(*scale_);
  std::vector<std::string> labels;
  for (const auto& t : d.Texts) labels.push_back(t.first);
  // 103 lies at 40 units, 102 at 140 and 101 at 240. The next value, 100, would lie at 340, beyond
  // the page end at 300, and gets no label.
  EXPECT_EQ(labels, (std::vector<std::string>{"103", "102", "101"}));
  EXPECT_DOUBLE_EQ(scale_->StartNN, 103);
  const int32_t x = B().XPos(), top = master_->Basic()->BeginPY();
  bool tickAt40 = false;
  for (const auto& l : d.Lines) tickAt40 = tickAt40 || (l.first.X == x && l.first.Y == top + 40 && l.second.Y == top + 40);
  EXPECT_TRUE(tickAt40) << "103 stands 0.4 m below the top";

  // A page that begins 2.5 m above depth 0: the axis starts at depth 0, 250 lower.
  Settings().Axis()->SetDirection(TDepthScaleDirection::dsc_down);
  Settings().Axis()->SetStartByNull(true);
  master_->Pages = {{-2.5, 3}};
  Calc();
  d = Draw(*scale_);
  ASSERT_FALSE(d.Lines.empty());
  EXPECT_EQ(d.Lines[0].first.Y, top + 250);
  // No decimals are left over from the first half of the test, hence "0" and not "0.0".
  EXPECT_EQ(d.Texts.front().first, "0");
}

TEST_F(DepthScaleElementTest, Placeholders) {
  TSL_DrawOptions opt;
  opt.OutDest = SLDT_Screen;
  opt.NoDataScreen = true;
  struct Case {
    const char* Name;
    bool FrameObject;
    bool WithMaster;
    gfx::TColor Want;
  };
  // The first two cases differ only in the frame object, and neither has a master: without a frame
  // object its own colour wins over the one for missing data.
  const Case cases[] = {
      {"no frame object", false, false, 0xFF0000},
      {"frame object, no master", true, false, 0xFF00FF},
      {"frame object, user range beyond the page", true, true, 0xFF00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    scale_->FrameObject = c.FrameObject;
    group_->Master = c.WithMaster ? master_.get() : nullptr;
    // The third case has a master and a valid calculation, but its range of 100 to 200 m misses
    // the page of 0 to 20 m, so there is nothing to draw either.
    Settings().Axis()->SetUserRange(c.WithMaster);
    Settings().Axis()->SetRangeFrom(100);
    Settings().Axis()->SetRangeTo(200);
    Calc();
    const TDrawn d = Draw(*scale_, opt);
    EXPECT_TRUE(d.Texts.empty());
    ASSERT_FALSE(d.PenColors.empty());
    EXPECT_EQ(d.PenColors.front(), c.Want);
  }
  // The same scale without data, now with the screen marks switched off, must not select a single
  // pen.
  opt.NoDataScreen = false;
  EXPECT_TRUE(Draw(*scale_, opt).PenColors.empty());
}

}  // namespace
}  // namespace stavix
