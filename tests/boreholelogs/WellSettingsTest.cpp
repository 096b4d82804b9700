// The settings tree of a well column: registry identifiers, defaults of
// items a stored layout lacks, round trips through the binary stream and the
// class XML, and the values computed from the settings.
#include <gtest/gtest.h>

#include "SettingsRoundTrip.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_WellSettings.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"

namespace stavix {
namespace {

// Each test creates its own settings tree, so a value set in one test cannot reach another. What
// the tests share is process-wide: the message tables, the user language and the class registry,
// which SetUp prepares before every test.
class WellSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    // ComputedValues compares user-visible names such as "Borehole" and "Piezometer number 1", so
    // the language has to be fixed and not taken from the machine.
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddBoreholeLogClasses();
  }
  // Removes a stored item, as a layout written before it existed lacks it.
  static void Drop(TS_Stavix& o, uint8_t ident) {
    // Only the direct children of o are searched. The loop returns right after AtFree because the
    // removal changes the list it walks. An identifier that o does not hold leaves o unchanged and
    // reports nothing.
    for (int i = 0; i < o.Count(); ++i)
      if (o.At(i)->FIdent == ident) {
        o.AtFree(i);
        return;
      }
  }
};

TEST_F(WellSettingsTest, ClassesAreRegisteredUnderTheirIdentifiers) {
  // The identifiers are written as plain numbers, so a changed registration fails here and does
  // not silently follow a shared constant.
  const struct {
    uint16_t id;
    const TS_ClassInfo* cls;
  } cases[] = {{263, &TSClass_Well::StaticClassInfo()},
               {265, &TSClass_WellHorScale::StaticClassInfo()},
               {266, &TSClass_WellSourceOptions::StaticClassInfo()},
               {267, &TSClass_WellGraphicOptions::StaticClassInfo()},
               {268, &TSClass_WellTextOptions::StaticClassInfo()},
               {269, &TSClass_WellTableText::StaticClassInfo()},
               {270, &TSClass_WellText::StaticClassInfo()},
               {271, &TSClass_Piezometer::StaticClassInfo()},
               {272, &TSClass_Piezometers::StaticClassInfo()},
               {282, &TSClass_WellGraphicLines::StaticClassInfo()}};
  // Pointers are compared: the registry has to return the very TS_ClassInfo object that
  // StaticClassInfo gives, not an equal one. The identifier goes into the message to show which
  // row failed.
  for (const auto& c : cases) EXPECT_EQ(GetStavixClass(c.id), c.cls) << c.id;
}

TEST_F(WellSettingsTest, DefaultsOfANewTreeAndOfItemsAStoredTreeLacks) {
  auto well = TS_Stavix::CreateRoot<TSClass_Well>();
  EXPECT_EQ(well->WellHorScale()->Scale(), 10);
  EXPECT_EQ(well->WellHorScale()->ConstantWide(), 100);
  EXPECT_EQ(well->WellSourceOptions()->MFrameObjIndex(), 1);
  EXPECT_TRUE(well->WellGraphicOptions()->DrawColors());
  EXPECT_FALSE(well->WellGraphicOptions()->DrawCasingWall());
  EXPECT_TRUE(well->WellText()->WellTextOptions()->DrawDepth());
  EXPECT_TRUE(well->Piezometers()->AutoOffsets());
  EXPECT_EQ(well->WellText()->TextFilter()->TextType(), TWellTextMacroType::wtmt_default);

  // A tree stored before the wall colour existed, and one without Scale.
  well->WellGraphicOptions()->SetWallColor(0x123456);
  // Both values are moved away from their defaults before their items are dropped. If the old
  // scale of 40 survived somehow, the factor below would be 4.0 and not 1.0.
  well->WellHorScale()->SetScale(40);
  // Identifiers count within their own parent: 7 is the wall colour among the graphic options, 1
  // is the scale in the horizontal scale. After the two drops only the tree read back is checked.
  Drop(*well->WellGraphicOptions(), 7);
  Drop(*well->WellHorScale(), 1);
  // Pass 0 uses the binary stream and pass 1 the class XML. Both start from the same reduced tree,
  // so a round trip must not alter its source.
  for (int xml = 0; xml < 2; ++xml) {
    SCOPED_TRACE(xml ? "class XML" : "binary stream");
    const StavixPtr<TSClass_Well> back = xml ? XmlRoundTrip(*well) : StreamRoundTrip(*well);
    EXPECT_EQ(back->WellGraphicOptions()->WallColor(), 0xC8C8C8);
    EXPECT_EQ(back->WellHorScale()->Scale(), 10);
    // The computed value has to follow the restored default as well: 10 / 10 gives 1.0.
    EXPECT_DOUBLE_EQ(back->WellHorScale()->GetOutHorScale(), 1.0);
  }
}

// Where the defaults are known from the test above, the values here differ from them, such as
// scale 25 against 10 or constant width 240 against 100. An item lost on the way would come back
// as its default and fail.
TEST_F(WellSettingsTest, EveryValueSurvivesTheStreamAndTheXml) {
  auto well = TS_Stavix::CreateRoot<TSClass_Well>();
  TSClass_WellHorScale& h = *well->WellHorScale();
  h.SetScale(25);
  h.SetUseConstantWide(true);
  h.SetConstantWide(240);
  // A negative percentage checks that the sign is kept: -30 read as an unsigned 16-bit number
  // would be 65506.
  h.SetBoreHolePercent(-30);
  well->WellSourceOptions()->SetVersion(u"Version 2");
  well->WellSourceOptions()->SetMFrameObjIndex(3);
  TSClass_WellGraphicOptions& g = *well->WellGraphicOptions();
  g.SetWellTRC(4);
  g.SetDrawColors(false);
  g.SetSignPenWidth(2);
  g.SetDrawCasingWall(true);
  // This switch and the special casing switch are set as "draw" but read back below as "hide", so
  // false here must come back as true.
  g.SetDrawBorehole(false);
  g.SetDrawSpecialCasing(false);
  // The colour is not symmetric in its bytes, so a swapped byte order shows: 0x0000FF would turn
  // into 0xFF0000.
  g.SetWallColor(0x0000FF);
  g.Lines()->CasingLineOptions()->SetStyle(3);
  g.Lines()->BoreholeLineOptions()->SetColor(0x00FF00);
  TSClass_WellText& t = *well->WellText();
  t.WellTextOptions()->SetTextTRC(5);
  t.WellTextOptions()->SetAbsoluteDepth(true);
  t.WellTextOptions()->SetUseObjectAngle(true);
  t.TextSpecial()->SetTextType(TWellTextMacroType::wtmt_user);
  t.TextSpecial()->SetTextMacro(u"$ELTYP$");
  t.TextSpecial()->SetTickAlign(2);
  t.TextBackfill()->SetDrawText(false);
  t.Schriftart()->SetFontSize(11);
  t.TextTicks()->SetStyle(2);
  well->Piezometers()->SetAutoOffsets(false);
  // Two different pipes get two different settings, so the test also notices pipes that change
  // places when they are read back.
  well->Piezometers()->Piezometer(3)->SetDrawPiezometer(false);
  well->Piezometers()->Piezometer(9)->SetPiezometerOffset(-40);
  for (int xml = 0; xml < 2; ++xml) {
    SCOPED_TRACE(xml ? "class XML" : "binary stream");
    const StavixPtr<TSClass_Well> back = xml ? XmlRoundTrip(*well) : StreamRoundTrip(*well);
    EXPECT_EQ(back->WellHorScale()->Scale(), 25);
    EXPECT_TRUE(back->WellHorScale()->UseConstantWide());
    EXPECT_EQ(back->WellHorScale()->ConstantWide(), 240);
    EXPECT_EQ(back->WellHorScale()->BoreHolePercent(), -30);
    EXPECT_EQ(back->WellSourceOptions()->Version(), u"Version 2");
    EXPECT_EQ(back->WellSourceOptions()->MFrameObjIndex(), 3);
    const TSClass_WellGraphicOptions& bg = *back->WellGraphicOptions();
    EXPECT_EQ(bg.WellTRC(), 4);
    EXPECT_FALSE(bg.DrawColors());
    EXPECT_EQ(bg.SignPenWidth(), 2);
    EXPECT_TRUE(bg.DrawCasingWall());
    EXPECT_TRUE(bg.HideBorehole());
    EXPECT_TRUE(bg.HideSpecialCasing());
    EXPECT_EQ(bg.WallColor(), 0x0000FF);
    EXPECT_EQ(bg.Lines()->CasingLineOptions()->Style(), 3);
    EXPECT_EQ(bg.Lines()->BoreholeLineOptions()->Color(), 0x00FF00);
    const TSClass_WellText& bt = *back->WellText();
    EXPECT_EQ(bt.WellTextOptions()->TextTRC(), 5);
    EXPECT_TRUE(bt.WellTextOptions()->AbsoluteDepth());
    EXPECT_TRUE(bt.WellTextOptions()->UseObjectAngle());
    EXPECT_EQ(bt.TextSpecial()->TextType(), TWellTextMacroType::wtmt_user);
    EXPECT_EQ(bt.TextSpecial()->TextMacro(), u"$ELTYP$");
    EXPECT_EQ(bt.TextSpecial()->TickAlign(), 2);
    EXPECT_FALSE(bt.TextBackfill()->DrawText());
    EXPECT_EQ(bt.Schriftart()->FontSize(), 11);
    EXPECT_EQ(bt.TextTicks()->Style(), 2);
    EXPECT_FALSE(back->Piezometers()->AutoOffsets());
    EXPECT_FALSE(back->Piezometers()->Piezometer(3)->DrawPiezometer());
    EXPECT_EQ(back->Piezometers()->Piezometer(9)->PiezometerOffset(), -40);
  }
}

TEST_F(WellSettingsTest, ComputedValues) {
  auto well = TS_Stavix::CreateRoot<TSClass_Well>();
  TSClass_WellHorScale& h = *well->WellHorScale();
  const struct {
    int16_t percent;
    double factor;
  } factors[] = {{-50, 0.5}, {0, 1.0}, {25, 1.25}};
  // The factor is 1 + percent / 100, so -50 gives 0.5 and 25 gives 1.25. One object is reused,
  // which means the factor must follow each new percentage.
  for (const auto& f : factors) {
    h.SetBoreHolePercent(f.percent);
    EXPECT_DOUBLE_EQ(h.GetBlFactor(), f.factor) << f.percent;
  }
  h.SetScale(25);
  // The output factor is the scale divided by 10, here 25 / 10.
  EXPECT_DOUBLE_EQ(h.GetOutHorScale(), 2.5);
  // A scale of 0 counts as 1: the divisor stays positive.
  h.SetScale(0);
  EXPECT_DOUBLE_EQ(h.GetOutHorScale(), 0.1);

  TSClass_Piezometers& pz = *well->Piezometers();
  // Numbers outside 1 to 9 do not give null but pipe 9, both below the range (0) and above it
  // (12). Callers therefore cannot use the result to detect a bad number.
  EXPECT_EQ(pz.Piezometer(0), pz.Piezometer(9));
  EXPECT_EQ(pz.Piezometer(12), pz.Piezometer(9));
  // Pipe n is the child with identifier n + 1, so pipe 1 is child 2 and pipe 9 is child 10.
  EXPECT_EQ(pz.Piezometer(1), pz.GetChild(2));
  EXPECT_EQ(pz.Piezometer(8), pz.GetChild(9));
  EXPECT_EQ(pz.Piezometer(9), pz.GetChild(10));
  // the named pipe settings are the children 2 to 10
  const TSClass_Piezometer* named[] = {pz.Piezometer1(), pz.Piezometer2(), pz.Piezometer3(),
                                       pz.Piezometer4(), pz.Piezometer5(), pz.Piezometer6(),
                                       pz.Piezometer7(), pz.Piezometer8(), pz.Piezometer9()};
  // The array counts from 0 and the pipes from 1: for n = 1 this compares named[0], which is
  // Piezometer1, with child 2.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(named[n - 1], pz.GetChild(uint8_t(n + 1))) << n;
  EXPECT_EQ(pz.Piezometer(1)->GetUserClassName(), u"Piezometer number 1");
  EXPECT_EQ(pz.Piezometer(9)->GetUserClassName(), u"Piezometer number 9");
  pz.Piezometer(2)->SetDrawPiezometer(false);
  pz.Piezometer(9)->SetDrawPiezometer(false);
  // The result counts from 0 and turns the meaning round: pipes 2 and 9 are not drawn, so entries
  // 1 and 8 are true.
  EXPECT_EQ(pz.InitHideRT(), (TSV_ASBHideRT{false, true, false, false, false, false, false, false, true}));

  // Table kinds by the identifier a text hangs under, and their names.
  TSClass_WellText& t = *well->WellText();
  // All five texts are of the same class; what tells them apart is their place under the well
  // text. Moving one to another identifier would change both its table kind and its name.
  const struct {
    TSClass_WellTableText* text;
    int tabType;
    const char16_t* name;
  } kinds[] = {{t.TextBorehole(), 4, u"Borehole"},
               {t.TextBackfill(), 5, u"Backfill"},
               {t.TextWellDesign(), 6, u"Well design"},
               {t.TextSpecial(), 7, u"Special features"},
               {t.TextFilter(), 8, u"Filter information"}};
  for (const auto& k : kinds) {
    EXPECT_EQ(k.text->TabType(), k.tabType);
    EXPECT_EQ(k.text->GetUserClassName(), k.name);
  }
  // A text created as a root hangs under no well text, so it has no kind and reports 0.
  auto loose = TS_Stavix::CreateRoot<TSClass_WellTableText>();
  EXPECT_EQ(loose->TabType(), 0);
  // UseText needs the switch and a macro.
  loose->SetTextMacro(u"$A$");
  // The switch has not been touched yet, so this also shows that a new text has it on by default.
  EXPECT_TRUE(loose->UseText());
  // The macro stays set here, which proves that the switch alone can turn the text off.
  loose->SetDrawText(false);
  EXPECT_FALSE(loose->UseText());
}

// DataTextOn is true when DrawData is on and at least one of the five text kinds is drawn. The
// last case keeps a kind on with DrawData off, so neither condition can stand in for the other.
TEST_F(WellSettingsTest, DataTextOnNeedsDrawDataAndOneTextKind) {
  const struct {
    const char* name;
    bool drawData;
    int onKind;  // -1: all off
    bool on;
  } cases[] = {{"all kinds off", true, -1, false},
               {"filter texts only", true, 4, true},
               {"borehole texts only", true, 0, true},
               {"data off, kinds on", false, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = TS_Stavix::CreateRoot<TSClass_WellText>();
    text->WellTextOptions()->SetDrawData(c.drawData);
    // All five switches are written in every case, so defaults play no part. With onKind 4 only
    // index 4 is switched on; with -1 no index matches and all are off.
    for (int k = 0; k < 5; ++k) text->TableText(k)->SetDrawText(k == c.onKind);
    EXPECT_EQ(text->DataTextOn(), c.on);
  }
}

TEST_F(WellSettingsTest, TextSettingsAsTheLocationTakesThem) {
  auto text = TS_Stavix::CreateRoot<TSClass_WellText>();
  text->TextWellDesign()->SetTextMacro(u"$ELTYP$");
  text->TextWellDesign()->SetTickAlign(1);
  text->TextFilter()->SetDrawText(false);
  // The settings are collected after the setters have run, so that they hold the changed values.
  const TWellTextSettings s = text->TextSettings();
  EXPECT_EQ(s.WellDesign().TabType, 6);
  EXPECT_EQ(s.WellDesign().Template, u"$ELTYP$");
  EXPECT_EQ(s.WellDesign().Align, 1);
  EXPECT_TRUE(s.WellDesign().UseText());
  // The switch is checked by itself because the filter text has no macro either: UseText() would
  // be false even with the switch on.
  EXPECT_FALSE(s.Filter().UseTextSwitch);
  EXPECT_FALSE(s.Borehole().UseText());  // no macro yet
}

}  // namespace
}  // namespace stavix
