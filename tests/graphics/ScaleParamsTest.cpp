// Scale parameters, elevation alignment and site-plan settings: defaults,
// derived values and what survives the binary stream.
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SitePlanFrame.h"

namespace stavix {
namespace {

// Checks that the scale parameters, the elevation alignment, the map frame and the symbol settings
// start with their defaults, derive the right values and keep what they store in the binary
// stream. The tests set an object through its setters and compare the getters, mostly on a second
// object that RoundTrip has loaded from the first one's stream. SetUp registers the classes and
// chooses English beforehand, because classes are looked up by number and display names are
// compared as text. DropItems turns an object into an older stored form, so that the conversion
// done while loading can be checked too.
class ScaleParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddScaleParamsClasses();
    AddSitePlanFrameClasses();
  }

  // The object written to a stream and read back into a new object of its class.
  template <class T>
  static StavixPtr<T> RoundTrip(T& source) {
    TStavixStream s;
    source.SaveStavixClassToStream(s);
    // Writing leaves the position behind the last byte, so the load has to start again at 0.
    s.SetPosition(0);
    // The new object starts with its defaults, so a value that was not stored shows up as a
    // default and not as the source's value.
    auto back = TS_Stavix::CreateRoot<T>();
    back->LoadStavixClassFromStream(s);
    return back;
  }

  // Drops the stored items with the identifiers, as a file of an older version lacks them.
  static void DropItems(TS_Stavix& o, uint8_t from, uint8_t to) {
    // Runs from the last item to the first, because freeing one moves the later items down and a
    // forward loop would skip the next. Both limits are included.
    for (int i = o.Count() - 1; i >= 0; --i)
      if (o.At(i)->FIdent >= from && o.At(i)->FIdent <= to) o.AtFree(i);
  }
};

TEST_F(ScaleParamsTest, NewScaleParamsHaveTheirDefaults) {
  auto p = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
  EXPECT_EQ(p->Scale(), 100u);
  EXPECT_TRUE(p->AutoScale());
  EXPECT_TRUE(p->AutoRange());
  EXPECT_FALSE(p->UserBreak());
  EXPECT_EQ(p->ScaleFactor(), 1.0);
  // The default factor 1.0 counts as no factor at all.
  EXPECT_FALSE(p->UseFactor());
  EXPECT_EQ(p->ScaleUnitFactor(), scuf_ignore);
  EXPECT_EQ(p->ScaleUnitFactorName(), u"");
  EXPECT_EQ(p->ScaleBaseFactor(), scbf_cm);
  EXPECT_EQ(p->ScaleBaseFactorName(), u"cm");
  // Scale 100 with the base cm gives 100 / 10000 = 0.01.
  EXPECT_DOUBLE_EQ(p->GraphicOutScale(), 0.01);
  EXPECT_EQ(p->GetUserClassName(), u"Scale");
  EXPECT_EQ(p->GetClassChangeMsg(), 206);
  ASSERT_NE(p->AngleOptions(), nullptr);
  EXPECT_EQ(p->AngleOptions()->GetUserClassName(), u"Inclination");
  // Compares addresses: the registry has to return the class's own static info, not an equal copy.
  EXPECT_EQ(GetStavixClass(108), &TSClass_ScaleParams::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(999), &TSClass_ScaleParamsAngle::StaticClassInfo());
}

TEST_F(ScaleParamsTest, FactorBaseAndRangeGiveTheDerivedValues) {
  struct Case {
    uint32_t scale;
    double factor;
    TScaleBaseFactor base;
    double outScale;
    bool useFactor;
    double rangeTo, finalTo;
  };
  // The out scale is the scale divided by the base unit's length in cm and by 10000, times the
  // factor if that is used. The first row gives 200 / 100 / 10000 * 2 = 0.0004. Its range end is
  // divided by the same factor, 30 / 2 = 15. A factor of 1, 0 or below leaves both values as they
  // are.
  const Case cases[] = {
      {200, 2, scbf_m, 0.0004, true, 30, 15},
      {100, -2, scbf_cm, 0.01, false, 30, 30},  // a negative factor is not used
      {100, 0, scbf_cm, 0.01, false, 30, 30},
      {100, 1, scbf_in, 100 / 2.54 / 10000, false, 30, 30},
      {1000, 1, scbf_ft, 1000 / 30.48 / 10000, false, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale * 100 + c.base);
    auto p = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
    p->SetScale(c.scale);
    p->SetScaleFactor(c.factor);
    p->SetScaleBaseFactor(c.base);
    p->SetRangeFrom(5);
    p->SetRangeTo(c.rangeTo);
    EXPECT_EQ(p->UseFactor(), c.useFactor);
    EXPECT_NEAR(p->GraphicOutScale(), c.outScale, 1e-15);
    EXPECT_DOUBLE_EQ(p->RangeFinalTo(), c.finalTo);
    // The start of the range stays 5 even in the row with factor 2, where the end is halved.
    EXPECT_DOUBLE_EQ(p->RangeFinalFrom(), 5);
  }
}

TEST_F(ScaleParamsTest, ValuesSurviveTheStreamAndFormerUnitFactorsAreConverted) {
  auto p = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
  p->SetScale(250);
  // AutoScale, and AutoRange below, are on by default, so they are switched off here; a flag lost
  // in the stream would come back as true.
  p->SetAutoScale(false);
  p->SetFitToPage(true);
  p->SetScaleField(u"MASSTAB");
  p->SetRangeFrom(1.5);
  p->SetRangeTo(42.25);
  p->SetAutoRange(false);
  p->SetUserBreak(true);
  p->SetUserBreakBy(10);
  p->SetAutoBreak(true);
  p->SetAngleField(u"NEIGUNG");
  p->SetUseAngleInGraphic(true);
  p->SetAngleNullHorizontal(true);
  p->SetStartOnDataSequence(true);
  p->SetMoveNullBase(true);
  p->SetScaleFactor(2.5);
  p->SetScaleBaseFactor(scbf_ft);
  // Set on the source to show that the stream does not carry it: the loaded object has 1.0 until
  // AssignRuntime copies the 0.5 over.
  p->AngleFactor = 0.5;
  auto back = RoundTrip(*p);
  EXPECT_EQ(back->Scale(), 250u);
  EXPECT_FALSE(back->AutoScale());
  EXPECT_TRUE(back->FitToPage());
  EXPECT_EQ(back->ScaleField(), u"MASSTAB");
  EXPECT_EQ(back->RangeFrom(), 1.5);
  EXPECT_EQ(back->RangeTo(), 42.25);
  EXPECT_FALSE(back->AutoRange());
  EXPECT_TRUE(back->UserBreak());
  EXPECT_EQ(back->UserBreakBy(), 10);
  EXPECT_TRUE(back->AutoBreak());
  EXPECT_EQ(back->AngleField(), u"NEIGUNG");
  EXPECT_TRUE(back->UseAngleInGraphic());
  EXPECT_TRUE(back->AngleNullHorizontal());
  EXPECT_TRUE(back->StartOnDataSequence());
  EXPECT_TRUE(back->MoveNullBase());
  EXPECT_EQ(back->ScaleFactor(), 2.5);
  EXPECT_EQ(back->ScaleBaseFactor(), scbf_ft);
  EXPECT_EQ(back->AngleFactor, 1.0);  // run-time only
  back->AssignRuntime(p.get());
  EXPECT_EQ(back->AngleFactor, 0.5);

  // A former unit factor stored with the object is converted when it is read.
  struct Case {
    TScaleUnitFactor stored;
    TScaleBaseFactor base;
    double factor;
  };
  // The first unit of the former pair becomes the base, and a second unit of feet becomes the
  // factor 30.48, the centimetres in a foot. So scuf_inft turns into base scbf_in with factor
  // 30.48. With scuf_ignore nothing is converted, and base and factor keep their defaults.
  const Case cases[] = {
      {scuf_cmcm, scbf_cm, 1},
      {scuf_cmft, scbf_cm, 30.48},
      {scuf_inft, scbf_in, 30.48},
      {scuf_mft, scbf_m, 30.48},
      {scuf_ignore, scbf_cm, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.stored));
    auto old = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
    old->SetScaleUnitFactor(c.stored);
    auto read = RoundTrip(*old);
    // The former value is reset once it is converted, so storing and loading the object again
    // cannot apply it a second time.
    EXPECT_EQ(read->ScaleUnitFactor(), scuf_ignore);
    EXPECT_EQ(read->ScaleBaseFactor(), c.base);
    EXPECT_DOUBLE_EQ(read->ScaleFactor(), c.factor);
  }
  // Without a trip through the stream the former unit factor stays as set, so its name can still
  // be asked for.
  auto named = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
  named->SetScaleUnitFactor(scuf_inft);
  EXPECT_EQ(named->ScaleUnitFactorName(), u"in/ft");
}

TEST_F(ScaleParamsTest, ElevationAlignmentKeepsItsValues) {
  auto e = TS_Stavix::CreateRoot<TSClass_MObjectFrameElevation>();
  EXPECT_FALSE(e->AlignElevation());
  EXPECT_FALSE(e->CanSetStartElevation());
  e->SetAlignElevation(true);
  // Alignment alone is not enough; the start elevation can be set only once the user's own start
  // elevation is switched on as well.
  EXPECT_FALSE(e->CanSetStartElevation());
  e->SetUserStartElevation(true);
  e->SetStartElevation(102.5);
  auto back = RoundTrip(*e);
  EXPECT_TRUE(back->CanSetStartElevation());
  EXPECT_EQ(back->StartElevation(), 102.5);
  EXPECT_EQ(back->GetUserClassName(), u"Align to elevation");
}

TEST_F(ScaleParamsTest, SitePlanFrameHasItsDefaultsAndKeepsItsValues) {
  auto f = TS_Stavix::CreateRoot<TSClass_SitePlanFrame>();
  // The three parts must exist right after creation; the assertions end the test before a missing
  // one is used.
  ASSERT_NE(f->Borders(), nullptr);
  ASSERT_NE(f->Grid(), nullptr);
  ASSERT_NE(f->GridText(), nullptr);
  EXPECT_TRUE(f->Borders()->DrawLeftBorder() && f->Borders()->DrawRightBorder() && f->Borders()->DrawTopBorder() &&
              f->Borders()->DrawBottomBorder());
  ASSERT_NE(f->Borders()->BorderLine(), nullptr);
  EXPECT_EQ(f->Grid()->GridStep(), 1000);
  EXPECT_EQ(f->Grid()->StepCount(), 5);
  EXPECT_FALSE(f->Grid()->UseStepCount());
  ASSERT_NE(f->Grid()->GridLine(), nullptr);
  const TSClass_SitePlanGridText* t = f->GridText();
  EXPECT_TRUE(t->TopGridText() && t->BottomGridText() && t->LeftGridText() && t->RightGridText());
  EXPECT_FALSE(t->TopGridTextRotate() || t->LeftGridTextRotate());
  ASSERT_NE(t->Font(), nullptr);
  EXPECT_EQ(f->GetUserClassName(), u"Map frame");

  f->SetOffsetX(-40);
  f->SetOffsetY(25);
  // Only the top border is switched off. The left one is checked after loading as well, which
  // shows that the sides are stored separately.
  f->Borders()->SetDrawTopBorder(false);
  f->Borders()->BorderLine()->SetColor(255);
  f->Grid()->SetGridStep(250);
  f->Grid()->SetUseStepCount(true);
  f->Grid()->SetStepCount(8);
  f->GridText()->SetTextDecimals(2);
  f->GridText()->SetRightGridText(false);
  f->GridText()->SetLeftGridTextRotate(true);
  // Storing the frame stores its parts with it, down to the line inside the borders, so one round
  // trip covers them all.
  auto back = RoundTrip(*f);
  EXPECT_EQ(back->OffsetX(), -40);
  EXPECT_EQ(back->OffsetY(), 25);
  EXPECT_FALSE(back->Borders()->DrawTopBorder());
  EXPECT_TRUE(back->Borders()->DrawLeftBorder());
  EXPECT_EQ(back->Borders()->BorderLine()->Color(), 255);
  EXPECT_EQ(back->Grid()->GridStep(), 250);
  EXPECT_TRUE(back->Grid()->UseStepCount());
  EXPECT_EQ(back->Grid()->StepCount(), 8);
  EXPECT_EQ(back->GridText()->TextDecimals(), 2);
  EXPECT_FALSE(back->GridText()->RightGridText());
  EXPECT_TRUE(back->GridText()->LeftGridTextRotate());
  EXPECT_TRUE(back->GridText()->TopGridText());
}

TEST_F(ScaleParamsTest, FormerLabelSettingsGiveTheLabelsPerSide) {
  // Stored before the labels per side existed: horizontal labels off,
  // vertical labels on and rotated.
  auto old = TS_Stavix::CreateRoot<TSClass_SitePlanGridText>();
  // Items 1, 2 and 6 hold the former settings: horizontal labels, vertical labels, and the
  // rotation of the vertical ones. They are set by number to build the old form directly.
  old->SetPVBoolean(1, false);
  old->SetPVBoolean(2, true);
  old->SetPVBoolean(6, true);
  // Items 7 to 14 hold the settings per side. They must be missing from the stream, since their
  // absence is what makes the load derive them from the former items.
  DropItems(*old, 7, 14);
  auto back = RoundTrip(*old);
  // The former vertical labels become those at the top and bottom, so both are on and rotated. The
  // former horizontal labels become those at the left and right, so both are off and the left one
  // is not rotated.
  EXPECT_TRUE(back->TopGridText());
  EXPECT_TRUE(back->BottomGridText());
  EXPECT_FALSE(back->LeftGridText());
  EXPECT_FALSE(back->RightGridText());
  EXPECT_TRUE(back->TopGridTextRotate());
  EXPECT_TRUE(back->BottomGridTextRotate());
  EXPECT_FALSE(back->LeftGridTextRotate());
}

TEST_F(ScaleParamsTest, SitePlanSymbolHasItsDefaultsAndReadsFromDataOnlyWithAField) {
  auto s = TS_Stavix::CreateRoot<TSClass_SitePlanSymbol>();
  EXPECT_EQ(s->SymbolType()->SymbTab(), u"STAVDEF");
  EXPECT_EQ(s->SymbolType()->Index(), 17);
  EXPECT_TRUE(s->ColorType()->Transparent());
  EXPECT_EQ(s->ColorType()->Color(), 0);
  EXPECT_EQ(s->SizeType()->SizeX(), 20);
  EXPECT_EQ(s->SizeType()->SizeY(), 20);
  EXPECT_TRUE(s->SymbolParams()->LineColorFromSymbol());
  ASSERT_NE(s->SymbolParams()->Line(), nullptr);
  EXPECT_EQ(s->GetUserClassName(), u"Symbol");
  EXPECT_EQ(s->SizeType()->GetUserClassName(), u"Symbol size");

  // Reading from data needs both the switch and a field name. The symbol type gets only the
  // switch, the size only the field, and the colour both, so the colour alone reads from data.
  s->SymbolType()->SetReadFromData(true);
  s->ColorType()->SetReadFromData(true);
  s->ColorType()->SetDataSource(u"FARBE");
  s->SizeType()->SetDataSource(u"GROESSE");
  EXPECT_FALSE(s->SymbolType()->MustReadFromData());  // no field
  EXPECT_TRUE(s->ColorType()->MustReadFromData());
  EXPECT_FALSE(s->SizeType()->MustReadFromData());  // not switched on

  s->SymbolType()->SetSymbTab(u"USER01");
  s->SymbolType()->SetIndex(4);
  s->SymbolType()->SetSymbolAngle(45);
  s->ColorType()->SetColor(0x00FF00);
  s->SizeType()->SetSizeX(35);
  s->SymbolParams()->SetLineColorFromSymbol(false);
  auto back = RoundTrip(*s);
  EXPECT_EQ(back->SymbolType()->SymbTab(), u"USER01");
  EXPECT_EQ(back->SymbolType()->Index(), 4);
  EXPECT_EQ(back->SymbolType()->SymbolAngle(), 45);
  EXPECT_TRUE(back->ColorType()->MustReadFromData());
  EXPECT_EQ(back->ColorType()->Color(), 0x00FF00);
  EXPECT_EQ(back->SizeType()->SizeX(), 35);
  // SizeY was never set, so it still has its default of 20 next to the changed SizeX.
  EXPECT_EQ(back->SizeType()->SizeY(), 20);
  EXPECT_FALSE(back->SymbolParams()->LineColorFromSymbol());
}

}  // namespace
}  // namespace stavix
