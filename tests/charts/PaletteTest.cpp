// The colour palette (the standard palette of the core start, gradients, the
// defaults of a new palette), the segment and angle settings of circle charts
// and data sequences, and the legend macros of a series.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "charts/TS_AngleParam.h"
#include "charts/TS_Charts.h"
#include "charts/TS_LegendMacros.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "graphics/TS_ColorPalette.h"
#include "graphics/TS_PenBrushStyles.h"
#include "service/ServiceClasses.h"
#include "service/TS_StavixService.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddChartClasses();
  }
};

std::vector<std::pair<String, uint32_t>> Entries(const TSClass_ColorPalette& p) {
  std::vector<std::pair<String, uint32_t>> out;
  for (int i = 0; i < p.Count(); ++i) out.emplace_back(p.GetColorName(i), p.GetColor(i));
  return out;
}

const std::vector<std::pair<String, uint32_t>> kStandard = {
    {u"Black", 0},          {u"Maroon", 128},      {u"Green", 32768},       {u"Olive", 32896},
    {u"Navy", 8388608},     {u"Purple", 8388736},  {u"Teal", 8421376},      {u"Gray", 8421504},
    {u"Silver", 12632256},  {u"Red", 255},         {u"Lime", 65280},        {u"Yellow", 65535},
    {u"Blue", 16711680},    {u"Fuchsia", 16711935}, {u"Aqua", 16776960},    {u"White", 16777215},
};

TEST_F(PaletteTest, TheStandardPaletteHoldsTheSixteenNamedColours) {
  CreateStandardColorPalette();
  const TSClass_ColorPalette& p = StandardColorPalette();
  EXPECT_EQ(Entries(p), kStandard);
  EXPECT_EQ(p.GetColorIndexByName(u"WHITE"), 15);
  EXPECT_EQ(p.GetColorIndexByColor(65535), 11);
  EXPECT_EQ(p.GetColorIndexByName(u"Orange"), -1);
  EXPECT_EQ(p.GetColor(16), 0u);
  EXPECT_EQ(p.GetColor(-1), 0u);
  EXPECT_TRUE(p.GetColorName(16).empty());
}

TEST_F(PaletteTest, GradientColoursAreGradedAndNamedInHex) {
  struct Case {
    const char* Name;
    std::vector<uint32_t> Colors;
    int Count;
    std::vector<std::pair<String, uint32_t>> Expect;
  } cases[] = {
      {"black to white in five",
       {0, 16777215},
       5,
       {{u"0x000000h", 0x000000},
        {u"0x333333h", 0x333333},
        {u"0x666666h", 0x666666},
        {u"0x999999h", 0x999999},
        {u"0xCCCCCCh", 0xCCCCCC}}},
      // Red to blue: the red channel falls while the blue one rises (0x00BBGGRR).
      {"red to blue in two", {255, 16711680}, 2, {{u"0x0000FFh", 255}, {u"0x800080h", 0x800080}}},
      {"no colours asked", {0, 16777215}, 0, {}},
  };
  for (const Case& c : cases) {
    auto p = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
    p->AddGradientColors(c.Colors, c.Count);
    EXPECT_EQ(Entries(*p), c.Expect) << c.Name;
  }
}

TEST_F(PaletteTest, AGradientNeedsTwoColoursAndLeavesThePaletteEmptied) {
  for (const std::vector<uint32_t>& colors : {std::vector<uint32_t>{}, std::vector<uint32_t>{255}}) {
    auto p = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
    p->AddColor(u"kept?", 1);
    try {
      p->AddGradientColors(colors, 3);
      ADD_FAILURE() << "no error for " << colors.size() << " colours";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.Message(), u"internal Error: 5253/310510");
    }
    EXPECT_EQ(p->Count(), 0);
    EXPECT_NO_THROW(p->AddGradientColors(colors, 0));  // nothing asked, nothing graded
  }
}

TEST_F(PaletteTest, ANewPaletteHoldsOneUntitledColourAndAStoredOneKeepsItsColours) {
  auto p = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
  EXPECT_EQ(Entries(*p), (std::vector<std::pair<String, uint32_t>>{{u"untitled", 0}}));
  EXPECT_EQ(p->GetUserClassName(), u"Colors");

  p->FreeAll();
  p->AddColor(u"Ochre", 0x2080C0);
  p->AddColor(u"Slate", 0x908070);
  TStavixStream s;
  p->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(Entries(*back), Entries(*p));
  EXPECT_EQ(back->Entry(1)->SortID, 2);

  TSClass_NamedColor* c = back->Entry(0);
  c->SetUserClassName(String());
  EXPECT_EQ(c->EntryName(), u"untitled");
  c->SetUserClassName(u"Umber");
  EXPECT_EQ(c->EntryName(), u"Umber");
}

TEST_F(PaletteTest, TheColouredSegmentDefinitionGradesItsFourSourceColours) {
  auto seg = TS_Stavix::CreateRoot<TSClass_SegmentDef>();
  EXPECT_EQ(seg->SimpleSegmentDef()->SegmentCount(), 8);
  TSClass_ColoredSegmentDef& colored = *seg->ColoredSegmentDef();
  EXPECT_EQ(colored.SegmentCount(), 15);
  EXPECT_EQ(Entries(*colored.SourceColors()),
            (std::vector<std::pair<String, uint32_t>>{
                {u"0xFF0000", 16711680}, {u"0x008000", 32768}, {u"0x00FFFF", 65535}, {u"0x0000FF", 255}}));
  colored.CalculateGradient();
  const TSClass_ColorPalette& g = *colored.GradienColors();
  ASSERT_EQ(g.Count(), 15);
  EXPECT_EQ(g.GetColor(0), 16711680u);
  EXPECT_EQ(g.GetColor(5), 32768u);   // a third of the way
  EXPECT_EQ(g.GetColor(10), 65535u);  // two thirds
  EXPECT_NE(g.GetColor(14), 255u);    // the last source colour is never reached

  // A palette inside it needs two colours to grade between, elsewhere one.
  TCollectionOptions inside, outside;
  colored.SourceColors()->GetCollectionClassInfo(inside);
  TS_Stavix::CreateRoot<TSClass_ColorPalette>()->GetCollectionClassInfo(outside);
  EXPECT_EQ(inside.MinItemCount, 2);
  EXPECT_EQ(outside.MinItemCount, 1);
}

TEST_F(PaletteTest, TheAngleParameterTurnsMeasuredAnglesIntoDrawingAngles) {
  // Outside a circle chart the defaults (270, negative) count backwards.
  auto free = TS_Stavix::CreateRoot<TSClass_AngleParam>();
  EXPECT_EQ(free->ZeroPosition(), 270);
  EXPECT_EQ(free->Direction(), TRotationDir::rot_negativ);
  EXPECT_FALSE(free->IsCircleChart());
  EXPECT_EQ(free->ZeroAngle(), -270);
  EXPECT_EQ(free->Angle(30), -300);

  // Inside a circle chart the same settings count forwards.
  const TS_ClassInfo* circleClass = GetStavixClass(1152);
  ASSERT_NE(circleClass, nullptr);
  auto circle = TS_Stavix::CreateRoot(*circleClass);
  auto inCircle = TS_Stavix::CreateWithParent(TSClass_AngleParam::StaticClassInfo(), circle.get());
  auto* angle = inCircle->As<TSClass_AngleParam>();
  ASSERT_NE(angle, nullptr);
  EXPECT_TRUE(angle->IsCircleChart());
  EXPECT_EQ(angle->ZeroAngle(), 270);
  EXPECT_EQ(angle->Angle(30), 300);
  angle->SetDirection(TRotationDir::rot_positiv);
  EXPECT_EQ(angle->ZeroAngle(), -270);
  EXPECT_EQ(angle->Angle(30), -300);

  // A data sequence's symbols: zero at 0, positive.
  free->SetZeroPosition(0);
  free->SetDirection(TRotationDir::rot_positiv);
  EXPECT_EQ(free->Angle(30), 30);

  // The series of circle charts read the formula through their interface.
  free->SetFormula(u"[DIR]");
  const IAngleParam& asSeries = *free;
  EXPECT_EQ(asSeries.Formula(), u"[DIR]");
}

TEST_F(PaletteTest, LegendMacrosAnswerTheirTextsByPosition) {
  auto macros = TS_Stavix::CreateRoot<TSClass_LegendMacros>();
  EXPECT_EQ(macros->GetMasterLegendMacro(), u"");
  EXPECT_EQ(macros->GetMasterLegendText(), u"?");
  macros->AddMacro(u"%PARAM% in %UNIT% at the well");
  macros->AddMacro(u"n = %COUNT%");

  // The chart series fill them through the measurement interface.
  IMesLegendMacros& list = *macros;
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(1).Macro(), u"n = %COUNT%");
  list.Item(0).SetLegendText(u"pH in - at the well");
  list.Item(1).SetLegendText(u"n = 5");
  EXPECT_THROW(list.Item(2), std::out_of_range);

  EXPECT_EQ(macros->GetMasterLegendMacro(), u"%PARAM% in %UNIT% at the well");
  EXPECT_EQ(macros->GetMasterLegendText(), u"pH in - at the well");
  EXPECT_EQ(macros->GetLegendText(1), u"n = 5");
  EXPECT_EQ(macros->GetLegendText(-1), u"?");
  EXPECT_EQ(macros->GetLegendText(2), u"?");

  EXPECT_EQ(macros->Macro(0)->GetUserClassName(), u"1: %PARAM% in %UNI...");
  EXPECT_EQ(macros->Macro(1)->GetUserClassName(), u"2: n = %COUNT%");
  EXPECT_EQ(macros->GetUserClassName(), u"Legend labeling");

  // Only the macros are stored; the texts are the element's run-time result.
  TStavixStream s;
  macros->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_LegendMacros>();
  back->LoadStavixClassFromStream(s);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->Macro(1)->Macro(), u"n = %COUNT%");
  EXPECT_EQ(back->GetLegendText(1), u"");

  macros->ResetLegendTexts();
  EXPECT_EQ(macros->GetLegendText(0), u"");
  EXPECT_EQ(macros->GetLegendText(1), u"");
}

// The palettes are one core singleton of the service: the standard colour
// palette is made (or emptied and filled again) at the core start with the
// pen-style and brush-style palettes and freed with them at stop.
TEST_F(PaletteTest, TheServiceRootMakesAndFreesThePalettesWithTheCore) {
  InitServiceClasses();
  ClearStartupSteps();
  const fs::path dir = fs::temp_directory_path() / ("stavix_palette_root_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "SYSLIB");
  std::ofstream(dir / "STAVIX.INI") << "[System]\n";
  AddCoreSingletonStep(TCoreSingleton::Palettes, u"Colour, pen-style and brush-style palettes", CreateCorePalettes,
                       FreeCorePalettes);
  auto service = TS_Stavix::CreateRoot<TSClass_StavixService>();
  service->ProgramFolder = FromUtf8(dir.string() + "/");

  service->Start_StavixCore();
  EXPECT_TRUE(StandardColorPaletteExists());
  EXPECT_EQ(Entries(StandardColorPalette()), kStandard);
  EXPECT_NE(PenStylePalette(), nullptr);
  EXPECT_NE(BrushStylePalette(), nullptr);
  // Whatever the palette held before, a new start makes it again.
  const_cast<TSClass_ColorPalette&>(StandardColorPalette()).AddColor(u"Left over", 1);
  service->Stop_StavixCore();
  EXPECT_FALSE(StandardColorPaletteExists());
  EXPECT_EQ(PenStylePalette(), nullptr);
  EXPECT_EQ(BrushStylePalette(), nullptr);
  service->Start_StavixCore();
  EXPECT_EQ(Entries(StandardColorPalette()), kStandard);
  service->Stop_StavixCore();

  service.reset();
  ClearStartupSteps();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace stavix
