/*
 * Tests a foundation object from its defaults up to its drawing and its norm-driven values. The
 * first suite works on bare foundations without a configuration: values are added by property GUID
 * and the geometry of BuildSpudcanPreview is compared line by line in world units. The preview
 * test then renders the same geometry through the object base into a PNG and inspects the pixels.
 * The last suite needs a scoped configuration, because templates, foundation types, analyses and
 * norms are looked up there. In it, norms have to be built and selected before PrepareProperties
 * can produce input values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CalcConfigFixture.h"
#include "PngReadBack.h"
#include "calculation/TS_Calculation.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanFoundation.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxCairo.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

// The tests file their diameter, height, shape and ratio values under these property GUIDs. A
// value stored under another GUID would not be found by the preview, which would then draw its
// defaults.
constexpr char16_t kDiameter[] = u"{F3F3D393-E517-4367-BEBC-F3F18F9978DF}";
constexpr char16_t kHeight[] = u"{80D273AE-2167-4ADA-A07A-A75FF1E32EF6}";
constexpr char16_t kShape[] = u"{4C10E884-2922-4210-9DAC-C9F08CED4BE9}";
constexpr char16_t kRatio[] = u"{F445865E-E052-42ED-942D-4EA1B95D4DF7}";

// Gives each test its own root foundation. It has no parent object and no configuration is set up
// here, so whatever a test sees comes from the foundation's defaults or from values it added
// itself.
class TolvanFoundationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterAllClassTables();
    AddCalculationClasses();
    LoadMessageTables();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
  }
  void SetUp() override {
    // The suite setup has already made this call, so adding the calculation classes has to
    // tolerate being repeated within one process.
    AddCalculationClasses();
    foundation = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundation>();
  }
  // Appends a value of the property to the set.
  static void AddValue(TS_Stavix* set, StringView guid, StringView value) {
    TS_Stavix* v = set->AddClassToCollection(RequireStavixClass(kClassIdInputPropertyValue));
    v->SetPVString(1, String(guid));
    v->SetPVString(2, String(value));
  }
  // Appends a section set with its diameter and height (in that order).
  TS_Stavix* AddSection(StringView diameter, StringView height) {
    // Each section is a separate set inside SubInputPropertyValues, and the order of the calls is
    // the order in which the sections are stacked.
    TS_Stavix* set = foundation->SubInputPropertyValues()->AddClassToCollection(
        RequireStavixClass(kClassIdInputPropertiesValues));
    AddValue(set, kDiameter, diameter);
    AddValue(set, kHeight, height);
    return set;
  }
  StavixPtr<TSClass_TolvanO_Foundation> foundation;
};

TEST_F(TolvanFoundationTest, NewFoundationHasItsDefaults) {
  // A GUID in text form has 36 characters, and the two braces make it 38.
  EXPECT_EQ(foundation->GUID().size(), 38u);
  EXPECT_EQ(foundation->UnitSystemGUID(), u"{023F5472-502D-4222-B303-084E59527B23}");
  EXPECT_FALSE(foundation->IsConfigCustom());
  // The numeric class ids have to lead to these very classes, since a class created by id has
  // nothing else to tell its type.
  EXPECT_TRUE(TS_Stavix::CreateStavixClassByID(810)->Is<TSClass_TolvanO_Foundation>());
  EXPECT_TRUE(TS_Stavix::CreateStavixClassByID(813)->Is<TSClass_TolvanO_Foundations>());
}

TEST_F(TolvanFoundationTest, OutsideAnObjectItIsNoGeneratorAndShowsItsTreeName) {
  EXPECT_FALSE(foundation->IsGenerator());
  foundation->SetName(u"Pile");
  EXPECT_EQ(foundation->GetUserClassName(), u"Pile");  // no tree name: the name
  foundation->SetTreeName(u"Pile-V1");
  EXPECT_EQ(foundation->GetUserClassName(), u"Pile-V1");
}

// Copying and renewing the identity are two steps. The copy still carries the source's GUID, and
// only AfterAddCollectionItem replaces it, so code that skips that call leaves two foundations
// with the same GUID.
TEST_F(TolvanFoundationTest, ACollectionGivesEachAddedFoundationANewGUID) {
  auto list = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundations>();
  auto* a = static_cast<TSClass_TolvanO_Foundation*>(
      list->AddClassCopyToCollection(*foundation));  // a copy keeps the source's values
  EXPECT_EQ(a->GUID(), foundation->GUID());
  a->AfterAddCollectionItem();
  EXPECT_NE(a->GUID(), foundation->GUID());
  EXPECT_EQ(list->GetUserClassName(), u"Pre-defined foundations");
}

TEST_F(TolvanFoundationTest, AFoundationTypeWithoutANameIsUntitledAsAreItsFoundations) {
  auto type = TS_Stavix::CreateRoot<TSClass_Tolvan_FoundationType>();
  EXPECT_EQ(type->GetUserClassName(), GetMessage(1042));
  EXPECT_EQ(type->DrawType(), tolvfddt_none);
  EXPECT_FALSE(type->HasSections());
  // a pre-defined foundation is a generator: untitled without a name
  auto* preDefined = static_cast<TSClass_TolvanO_Foundation*>(type->PreDefinedFoundations()->AddClassToCollection(
      TSClass_TolvanO_Foundation::StaticClassInfo()));
  // After this call the foundation reports the GUID of the type that owns the collection, so
  // nobody has to set the type by hand.
  preDefined->AfterAddCollectionItem();
  EXPECT_TRUE(preDefined->IsGenerator());
  EXPECT_EQ(preDefined->FoundationTypeGUID(), type->GUID());
  EXPECT_EQ(preDefined->GetUserClassName(), GetMessage(1042));
  type->SetName(u"Spudcan");
  EXPECT_EQ(type->GetUserClassName(), u"Spudcan");
}

// With no diameter given, D is 3 and the margin on each side is D / 5 = 0.6, so the width is 3 + 2
// * 0.6 = 4.2. With no sections the height is just the can's own 1.
TEST_F(TolvanFoundationTest, SpudcanWithoutSectionsIsDrawnWithDiameterThree) {
  const TTolvanSpudcanPreview plain = foundation->BuildSpudcanPreview(0);
  EXPECT_NEAR(plain.WorldWidth, 4.2, 1e-9);
  EXPECT_NEAR(plain.WorldHeight, 1.0, 1e-9);
  EXPECT_EQ(plain.Lines.size(), 6u);  // the can only
  // The options are a bit set, so the enum value is shifted into a mask. The edit preview reserves
  // room for the shape above the can even when no shape is drawn.
  const TTolvanSpudcanPreview edit = foundation->BuildSpudcanPreview(1u << tscpro_EditPreview);
  EXPECT_NEAR(edit.WorldHeight, 4.3, 1e-9);  // 1 + gap 0.3 + extra height 3
  EXPECT_FALSE(edit.HasCircle);              // "unknown" shape: nothing drawn
  EXPECT_FALSE(edit.HasRectangle);
}

// Sections start at the top, and each slopes from the half width of the one before to its own half
// width. Here D = 9, so e = 1.8, the centre line is at t = 6.3 and the world is 12.6 wide and 3
// high. The first section runs from (6.3, 3.0) to x = 4.3, y = 1.5, and the second goes on to x =
// 3.3, y = 1.0, where the can begins.
TEST_F(TolvanFoundationTest, SpudcanSectionsStackFromTheTopDown) {
  AddSection(u"4", u"1.5");
  AddSection(u"6,0", u"0.5");  // a comma reads as the decimal separator
  TS_Stavix* shortSet = foundation->SubInputPropertyValues()->AddClassToCollection(
      RequireStavixClass(kClassIdInputPropertiesValues));
  // The height is left out on purpose: the set adds no lines and no height, yet its 9 is the
  // largest diameter and so sets the scale of the whole drawing.
  AddValue(shortSet, kDiameter, u"9");  // one value: draws nothing, but counts for D
  const TTolvanSpudcanPreview p = foundation->BuildSpudcanPreview(0);
  const double D = 9, e = D / 5, t = D / 2 + e;
  EXPECT_NEAR(p.WorldWidth, D + 2 * e, 1e-9);
  EXPECT_NEAR(p.WorldHeight, 2.0 + 1, 1e-9);  // S = 1.5 + 0.5
  // Six lines for the can come first, then two for each of the two complete sections, so section
  // lines start at index 6 and the second section's at index 8.
  ASSERT_EQ(p.Lines.size(), 10u);
  // first section from the centre line at the top
  EXPECT_NEAR(p.Lines[6].X1, t, 1e-9);
  EXPECT_NEAR(p.Lines[6].Y1, 3.0, 1e-9);
  EXPECT_NEAR(p.Lines[6].X2, t - 2, 1e-9);
  EXPECT_NEAR(p.Lines[6].Y2, 1.5, 1e-9);
  // the second starts at the first one's half width
  EXPECT_NEAR(p.Lines[8].X1, t - 2, 1e-9);
  EXPECT_NEAR(p.Lines[8].X2, t - 3, 1e-9);
  EXPECT_NEAR(p.Lines[9].Y2, 1.0, 1e-9);
}

// The shape name is matched without regard to case, and a name that is not known draws nothing.
// The ratio divides the side of 3, so a rectangle with ratio 2 is 1.5 high. A ratio of 0 cannot
// divide and leaves the height at 3, as the triangle shows. The triangle is made of plain lines,
// which raises the count from 6 to 9.
TEST_F(TolvanFoundationTest, SpudcanShapesAboveTheSections) {
  const struct {
    const char16_t* shape;
    const char16_t* ratio;  // nullptr: no ratio value
    bool circle, rectangle;
    size_t lines;
    double shapeHeight;
  } cases[] = {
      {u"Circular", nullptr, true, false, 6, 3},   {u"square", nullptr, false, true, 6, 3},
      {u"Rectangular", u"2", false, true, 6, 1.5}, {u"Triangular", u"0", false, false, 9, 3},
      {u"Hexagonal", u"2", false, false, 6, 0},
  };
  for (const auto& c : cases) {
    // A fresh foundation per case is needed because AddValue appends: on a shared one the shape of
    // an earlier case would still be there.
    auto f = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundation>();
    AddValue(f->InputPropertiesValues(), kShape, c.shape);
    if (c.ratio) AddValue(f->InputPropertiesValues(), kRatio, c.ratio);
    const TTolvanSpudcanPreview p = f->BuildSpudcanPreview(1u << tscpro_EditPreview);
    SCOPED_TRACE(std::string(c.shape, c.shape + std::char_traits<char16_t>::length(c.shape)));
    EXPECT_EQ(p.HasCircle, c.circle);
    EXPECT_EQ(p.HasRectangle, c.rectangle);
    EXPECT_EQ(p.Lines.size(), c.lines);
    // The shape stands on the can's height of 1 plus the gap of 0.3, so a circle of radius 1.5 has
    // its centre at y = 2.8.
    const double y0 = 1 + 0.3;
    if (c.circle) {
      EXPECT_NEAR(p.CY, y0 + 1.5, 1e-9);
      EXPECT_NEAR(p.R, 1.5, 1e-9);
    }
    if (c.rectangle) {
      EXPECT_NEAR(p.RY1, y0, 1e-9);
      EXPECT_NEAR(p.RY2 - p.RY1, c.shapeHeight, 1e-9);
      EXPECT_NEAR(p.RX2 - p.RX1, 3, 1e-9);
    }
    // The three triangle lines follow the can's six, and the first of them, at index 6, spans the
    // full height of the shape.
    if (c.lines == 9) EXPECT_NEAR(p.Lines[6].Y2 - p.Lines[6].Y1, c.shapeHeight, 1e-9);
  }
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// The pixels of a PNG as read by libpng (RGB rows); empty when it is no PNG.
using TReadPng = testpng::TPngReadBack;
// Decoding the encoded PNG again makes the test judge what was really drawn, independent of the
// drawing code's own state.
TReadPng ReadPng(const Bytes& data) { return testpng::ReadPngBack(data); }

constexpr char16_t kSpudcanTypeGUID[] = u"{6A1F0C08-0000-4000-8000-00000000AAAA}";

TEST(TolvanFoundationPreview, ASpudcanDrawsItsSchematicFittedIntoTheRectangle) {
  calctest::ScopedCalcConfig config;
  TSClass_Tolvan_FoundationType* type =
      config.Config()->Tolvan_FoundationClasses()->Item(0)->FoundationTypes()->AddFoundationType(kSpudcanTypeGUID,
                                                                                                  u"Spudcan");
  // A new type has the draw type none, so without this line the foundation would have no preview
  // to offer.
  type->SetDrawType(tolvfddt_spudcan);
  auto f = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundation>();
  // The foundation holds only the GUID of its type. The type itself is found in the configuration,
  // so the scoped configuration has to stay alive while drawing.
  f->SetFoundationTypeGUID(kSpudcanTypeGUID);

  // drawn through the object base, as the location's class-data drawing does
  const TS_Stavix& asBase = *f;
  EXPECT_TRUE(asBase.HasClassEditPreview());
  EXPECT_FALSE(TS_Stavix::CreateRoot<TSClass_TolvanO_GroundMass>()->HasClassEditPreview());

  gfx::CairoRasterDC dc(210, 210);
  // the graphic mode of a layout: the can without a shape, 4.2 x 1 world units
  ASSERT_TRUE(asBase.DrawClassEditPreview(dc, TRect{5, 5, 205, 205}, 1u << tscpro_Graphic));
  const TReadPng png = ReadPng(dc.EncodePNG());
  ASSERT_EQ(png.Width, 210u);
  int darkRows = 0, firstDark = -1, lastDark = -1;
  for (uint32_t y = 0; y < png.Height; ++y) {
    bool any = false;
    for (uint32_t x = 0; x < png.Width; ++x) any |= png.Dark(x, y);
    if (!any) continue;
    ++darkRows;
    if (firstDark < 0) firstDark = int(y);
    lastDark = int(y);
  }
  // 200 pixels for 4.2 units: the schematic is about 48 pixels high, centred
  EXPECT_GT(darkRows, 20);
  // The width limits the scale: 200 / 4.2 is about 47.6 pixels per unit, so a height of 1 unit
  // reaches about 24 pixels to either side of the middle row 105, from 81 to 129. The tolerance of
  // 3 leaves room for line width and smoothing.
  EXPECT_NEAR(firstDark, 105 - 24, 3);
  EXPECT_NEAR(lastDark, 105 + 24, 3);
  // the can's wide top line spans the full width
  int topLine = 0;
  // A column counts when either of two neighbouring rows is dark, because a smoothed line can fall
  // across two pixel rows.
  for (uint32_t x = 0; x < png.Width; ++x) topLine += png.Dark(x, uint32_t(firstDark)) || png.Dark(x, uint32_t(firstDark + 1));
  EXPECT_GT(topLine, 190);

  // another type draws nothing
  f->SetFoundationTypeGUID(calctest::kFoundationTypeStrip);
  gfx::CairoRasterDC other(50, 50);
  EXPECT_FALSE(f->DrawClassEditPreview(other, TRect{0, 0, 50, 50}, 1u << tscpro_EditPreview));
  const TReadPng blank = ReadPng(other.EncodePNG());
  bool anyDark = false;
  for (uint32_t y = 0; y < blank.Height; ++y)
    for (uint32_t x = 0; x < blank.Width; ++x) anyDark |= blank.Dark(x, y);
  EXPECT_FALSE(anyDark);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// Supplies a configuration for each test, so changes to its template or types do not reach the
// next test. The classes are registered first, as the configuration is built from them.
class TolvanFoundationConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calctest::EnsureCalcClassesRegistered();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    config = std::make_unique<calctest::ScopedCalcConfig>();
  }
  // A pre-defined foundation of the strip type (a generator with a known type).
  TSClass_TolvanO_Foundation* PreDefined() {
    TSClass_Tolvan_FoundationType* strip =
        config->Config()->Tolvan_FoundationClasses()->FoundFoundationType(calctest::kFoundationTypeStrip);
    return static_cast<TSClass_TolvanO_Foundation*>(
        strip->PreDefinedFoundations()->AddClassToCollection(TSClass_TolvanO_Foundation::StaticClassInfo()));
  }
  std::unique_ptr<calctest::ScopedCalcConfig> config;
};

TEST_F(TolvanFoundationConfigTest, ANewFoundationStartsFromTheTemplate) {
  auto* tpl = config->Config()->FoundationTemplate()->As<TSClass_TolvanO_Foundation>();
  ASSERT_NE(tpl, nullptr);
  tpl->SetName(u"New strip");
  tpl->SetFoundationTypeGUID(calctest::kFoundationTypeStrip);
  tpl->SetUnitSystemGUID(u"{OTHER}");
  auto f = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundation>();
  // The flag tells a copy from a new object: false fills the foundation from the template, true
  // leaves its values as they are. In both cases the GUID is renewed.
  f->SObjectClassData_AfterCreate(false);
  EXPECT_EQ(f->Name(), u"New strip");
  EXPECT_EQ(f->FoundationTypeGUID(), calctest::kFoundationTypeStrip);
  EXPECT_EQ(f->UnitSystemGUID(), u"{OTHER}");  // not custom: the template's
  EXPECT_NE(f->GUID(), tpl->GUID());
  tpl->SetPVBoolean(10, true);  // custom: the configuration's default unit system
  auto g = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundation>();
  g->SObjectClassData_AfterCreate(false);
  EXPECT_EQ(g->UnitSystemGUID(), config->Config()->DefaultUnitSystemGUID());
  // a copy keeps its values and gets a new GUID
  g->SetName(u"Copied");
  const String before = g->GUID();
  g->SObjectClassData_AfterCreate(true);
  EXPECT_EQ(g->Name(), u"Copied");
  EXPECT_NE(g->GUID(), before);
  g->SObjectClassData_SetVersion();
  EXPECT_EQ(g->SObjectClassData_GetVersion(), calctest::kConfigFileVersion);
}

// Input values are derived from the selected norms. Several norms ask for the same width, yet the
// foundation gets one value for it, and each section set gets its own section height.
TEST_F(TolvanFoundationConfigTest, AGeneratorTakesTheNormsValuesForItsTypeAndSections) {
  TSClass_TolvanO_Foundation* f = PreDefined();
  EXPECT_EQ(f->FoundationTypeGUID(), calctest::kFoundationTypeStrip);
  f->SubInputPropertyValues()->AddClassToCollection(TSClass_InputPropertiesValues::StaticClassInfo());
  f->SubInputPropertyValues()->AddClassToCollection(TSClass_InputPropertiesValues::StaticClassInfo());
  f->PrepareProperties();
  // no norm selected: no references, no values
  EXPECT_EQ(f->InputPropertiesValues()->Count(), 0);
  TSClass_TolvanO_Analyse* a = f->TolvanO_Analyses()->AddAnalyse(calctest::kAnalyseBase);
  // The norm list has to be built from the analysis configuration first, since the selection that
  // follows can only mark norms already in the list.
  a->ModelNorms()->BuildupModelNorms(*a->AnalyseConfig());
  a->SelectAllOrDefaultNorms(false);  // all norms: each lists WIDTH for the type
  f->PrepareProperties();
  ASSERT_EQ(f->InputPropertiesValues()->Count(), 1);
  EXPECT_EQ(f->InputPropertiesValues()->Value(0)->PropertyGUID(), calctest::kPropWidth);
  for (TSClass_InputPropertiesValues* set : f->SectionSets()) {
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(set->Value(0)->PropertyGUID(), calctest::kPropSectionHeight);
  }
  // variations: own values times every section set's
  EXPECT_EQ(f->VariationCount(), 1);
  TSClass_InputPropertyValue* h = f->SectionSets()[1]->Value(0);
  h->SetVariationType(TInputPropertyVariationType::ipnt_list);
  h->SetInputValueList(u"0.5,1,1.5");
  f->InputPropertiesValues()->Value(0)->SetVariationType(TInputPropertyVariationType::ipnt_list);
  f->InputPropertiesValues()->Value(0)->SetInputValueList(u"1,2");
  // Two widths, one height in the first section and three in the second give 2 * 1 * 3 = 6
  // variations.
  EXPECT_EQ(f->VariationCount(), 6);
}

TEST_F(TolvanFoundationConfigTest, AStoredSpudcanWithoutAnalysesGainsTheSpudcanAnalysis) {
  // a stored foundation without the analyses child
  auto stored = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundation>();
  stored->SetFoundationTypeGUID(kTolvanSpudcanGUID);
  // Removes the analyses child before saving, so that the XML looks like data stored without it.
  stored->FreeObject(8);
  const String xml = stored->SaveToClassXMLString();
  auto loaded = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundation>();
  loaded->LoadFromClassXMLString(xml);
  EXPECT_TRUE(loaded->AnalysesAdded);
  loaded->PrepareOldSpudcans();
  ASSERT_EQ(loaded->TolvanO_Analyses()->Count(), 1);
  EXPECT_EQ(loaded->TolvanO_Analyses()->Analyse(0)->GUID(), kTolvanSpudcanGUID);

  // one that had analyses is left alone
  auto with = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundation>();
  with->SetFoundationTypeGUID(kTolvanSpudcanGUID);
  auto again = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundation>();
  again->LoadFromClassXMLString(with->SaveToClassXMLString());
  EXPECT_FALSE(again->AnalysesAdded);
  again->PrepareOldSpudcans();
  EXPECT_EQ(again->TolvanO_Analyses()->Count(), 0);
}

}  // namespace
}  // namespace stavix
