/*
 * Tests a ground mass and its stack of units, first as a bare result outside any location object
 * and then as a generator loaded from a project. The bare tests cover how inserting, deleting and
 * moving units keeps the bottoms consistent, how the bottom variant follows, and how older stored
 * data is converted. The generator tests select analyses first, because the selected norms and
 * behaviours decide which values a unit gets and whether it is valid. Both fixtures set up a
 * configuration with the bottom-depth parameter before any unit is made, as preparing a unit
 * without it throws.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CalcProjectFixture.h"
#include "TolvanObjectsTestSupport.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "objects/TS_StavixObject.h"
#include "calculation/TS_Calculation.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanGroundMass.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ValidInfo.h"

namespace stavix {
namespace {

// Holds a ground mass without a parent, which therefore counts as a result and not as a generator.
// The configuration is the first member, so it is destroyed last and outlives the mass.
class TolvanGroundMassTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    calctest::EnsureCalcClassesRegistered();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
  }
  void SetUp() override {
    scoped = std::make_unique<calctest::ScopedCalcConfig>(calctest::ConfigWithBottomDepth());
    mass = TS_Stavix::CreateRoot<TSClass_TolvanO_GroundMass>();
    // Points into the mass, which owns the units, so it is valid only as long as the mass is.
    units = mass->TolvanO_GroundUnits();
  }
  // Units with the bottoms given, appended the way the user appends them.
  void Stack(std::initializer_list<double> bottoms) {
    for (double b : bottoms) {
      // The index names the unit to insert under. For an empty stack it is -1, which puts the unit
      // at the top.
      auto* u = units->UserInsertUnit(units->Count() - 1);
      // A failed assertion leaves only this helper, not the calling test, which would go on with a
      // shorter stack.
      ASSERT_NE(u, nullptr);
      // The new unit is the deepest one, so setting its bottom has no following units to shift and
      // the given depths stay exact.
      u->SetBottom(b);
    }
  }
  std::vector<double> Bottoms() const {
    std::vector<double> r;
    for (int i = 0; i < units->Count(); ++i) r.push_back(units->Unit(i)->Bottom());
    return r;
  }
  std::unique_ptr<calctest::ScopedCalcConfig> scoped;
  StavixPtr<TSClass_TolvanO_GroundMass> mass;
  TSClass_TolvanO_GroundUnits* units = nullptr;
};

TEST_F(TolvanGroundMassTest, NewGroundMassHasItsDefaults) {
  EXPECT_EQ(mass->Name(), u"GM#");
  EXPECT_EQ(mass->UnitSystemGUID(), u"{023F5472-502D-4222-B303-084E59527B23}");
  EXPECT_EQ(mass->GUID().size(), 38u);
  EXPECT_NE(TS_Stavix::CreateRoot<TSClass_TolvanO_GroundMass>()->GUID(), mass->GUID());
  // outside a location object it is a result: the tree name shows, else the name
  EXPECT_FALSE(mass->IsGenerator());
  EXPECT_EQ(mass->GetUserClassName(), u"GM#");
  mass->SetTreeName(u"GM#-1");
  EXPECT_EQ(mass->GetUserClassName(), u"GM#-1");
  EXPECT_EQ(mass->VariationCount(), 1);
  EXPECT_EQ(units->VariationCount(), 1);
}

TEST_F(TolvanGroundMassTest, ClassIdsCreateTheImplementedClasses) {
  EXPECT_TRUE(TS_Stavix::CreateStavixClassByID(804)->Is<TSClass_TolvanO_GroundMass>());
  EXPECT_TRUE(TS_Stavix::CreateStavixClassByID(803)->Is<TSClass_TolvanO_GroundUnits>());
  EXPECT_TRUE(TS_Stavix::CreateStavixClassByID(802)->Is<TSClass_TolvanO_GroundUnit>());
  EXPECT_TRUE(TS_Stavix::CreateStavixClassByID(1069)->Is<TSClass_TolvanO_Coordinates>());
}

// A new unit is 1 m thick and starts at the bottom of the unit above. Inserted under 2.5 it
// reaches 3.5, and the deeper bottoms 4.0 and 6.0 each move down by that metre to 5.0 and 7.0, so
// their thicknesses are kept.
TEST_F(TolvanGroundMassTest, AddingAUnitUnderAnotherPushesDeeperUnitsDown) {
  Stack({1.0, 2.5, 4.0, 6.0});
  EXPECT_EQ(Bottoms(), (std::vector<double>{1.0, 2.5, 4.0, 6.0}));
  auto* added = units->UserInsertUnit(1);  // under the unit with bottom 2.5
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(units->IndexOf(added), 2);
  EXPECT_DOUBLE_EQ(added->Top(), 2.5);
  EXPECT_EQ(Bottoms(), (std::vector<double>{1.0, 2.5, 3.5, 5.0, 7.0}));
  // the bottom variant follows with one decimal and a point
  EXPECT_EQ(units->Unit(3)->BottomVariant()->GetPVString(2), u"5.0");
  EXPECT_DOUBLE_EQ(units->Unit(3)->BottomVariant()->RealValue(), 5.0);
}

TEST_F(TolvanGroundMassTest, DeletingAUnitMovesDeeperUnitsUpByItsThickness) {
  Stack({1.0, 3.0, 4.0, 6.5});
  // The unit from 1.0 to 3.0 goes, so the bottoms 4.0 and 6.5 become 2.0 and 4.5 and the stack has
  // no gap.
  units->UserDeleteUnit(1);  // 2 m thick
  EXPECT_EQ(Bottoms(), (std::vector<double>{1.0, 2.0, 4.5}));
  EXPECT_DOUBLE_EQ(units->Unit(1)->Top(), 1.0);
  units->UserDeleteUnit(2);  // the last unit moves nothing
  EXPECT_EQ(Bottoms(), (std::vector<double>{1.0, 2.0}));
  units->UserDeleteUnit(7);  // out of range: nothing
  EXPECT_EQ(units->Count(), 2);
}

// The difference is passed on, not the value: raising the first bottom from 1.0 to 1.5 adds 0.5 to
// each unit below, and the top of the first unit stays at 0.
TEST_F(TolvanGroundMassTest, SetBottomShiftsEveryFollowingUnit) {
  Stack({1.0, 2.0, 3.0});
  units->Unit(0)->SetBottom(1.5);
  EXPECT_EQ(Bottoms(), (std::vector<double>{1.5, 2.5, 3.5}));
  EXPECT_DOUBLE_EQ(units->Unit(0)->Top(), 0.0);
}

// The bottom variant carries the bottom: a variant made new (a new unit, or
// a stored unit of older data without one) starts as the bottom with one
// decimal; a bottom set later is the variant's value with the decimals of
// its parameter, so a finer bottom reaches the engine unrounded.
TEST_F(TolvanGroundMassTest, TheBottomVariantCarriesTheBottom) {
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_TolvanO_GroundUnit>()->BottomVariant()->InputValue(), u"0.0");
  auto stored = TS_Stavix::CreateRoot<TSClass_TolvanO_GroundUnit>();
  stored->SetBottomValue(2.5);
  // Drops the variant child so the stream holds only the bare bottom, as in older data. Loading
  // then has to make a new variant from the 2.5.
  stored->FreeObject(5);
  TMemoryStream s;
  stored->SaveStavixClassToStream(s);
  // Saving leaves the position at the end of the stream, so it has to go back to the start before
  // reading.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_TolvanO_GroundUnit>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->BottomVariant()->InputValue(), u"2.5");

  // Set before the units exist, so that later bottoms are written with two decimals. With one
  // decimal 1.25 could not be stored exactly, and the variant would differ from the unit's bottom.
  scoped->Config()->FindInputProperty(kTolvanBottomDepthGUID)->NumericDefinitions()->SetDecimals(2);
  Stack({1.0, 2.0});
  units->Unit(0)->SetBottom(1.25);
  EXPECT_EQ(Bottoms(), (std::vector<double>{1.25, 2.25}));
  EXPECT_EQ(units->Unit(0)->BottomVariant()->InputValue(), u"1.25");
  // The shift of 0.25 reaches the next unit's variant too, turning 2.0 into 2.25 both in the text
  // and in the number.
  EXPECT_EQ(units->Unit(1)->BottomVariant()->InputValue(), u"2.25");
  EXPECT_DOUBLE_EQ(units->Unit(1)->BottomVariant()->RealValue(), 2.25);
}

TEST_F(TolvanGroundMassTest, AtMostNinetyNineUnits) {
  // Passing i - 1 appends under the last unit, starting with -1 for the empty stack. At 1 m each,
  // the 99th unit ends at 99.0. The limit makes the next insert return null and leaves the stack
  // as it was.
  for (int i = 0; i < TSClass_TolvanO_GroundUnits::kMaxUnits; ++i) ASSERT_NE(units->UserInsertUnit(i - 1), nullptr);
  EXPECT_EQ(units->UserInsertUnit(0), nullptr);
  EXPECT_EQ(units->Count(), 99);
  EXPECT_DOUBLE_EQ(units->Unit(98)->Bottom(), 99.0);
}

// SetDefaults turns the older names into codes without regard to case. Codes already in place,
// unknown texts and an empty behaviour pass through unchanged, so running it on newer data does no
// harm.
TEST_F(TolvanGroundMassTest, OlderBehaviourNamesBecomeCodes) {
  const struct {
    const char16_t* stored;
    const char16_t* code;
  } cases[] = {{u"Drained", u"f"}, {u"FRICTIONAL", u"f"}, {u"undrained", u"c"}, {u"COHESIVE", u"c"},
               {u"Rock", u"r"},    {u"f", u"f"},          {u"x", u"x"},         {u"", u""}};
  for (const auto& c : cases) {
    auto u = TS_Stavix::CreateRoot<TSClass_TolvanO_GroundUnit>();
    u->SetGroundBehaviour(c.stored);
    u->SetDefaults();
    EXPECT_EQ(u->GroundBehaviour(), c.code) << std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored));
  }
}

// The conversion fills only what is missing. The first copy takes 12.5, the second keeps its own 7
// and the older parameter stays, which makes three values. A repeated run finds both copies
// present and adds none.
TEST_F(TolvanGroundMassTest, AnOlderUnitsParameterIsCopiedToTheTwoThatReplaceIt) {
  auto u = TS_Stavix::CreateRoot<TSClass_TolvanO_GroundUnit>();
  TSClass_InputPropertiesValues* values = u->InputPropertiesValues();
  auto add = [&](const char16_t* guid, const char16_t* value) {
    auto* v = static_cast<TSClass_InputPropertyValue*>(
        values->AddClassToCollection(TSClass_InputPropertyValue::StaticClassInfo()));
    v->SetPropertyGUID(guid);
    v->SetInputValue(value);
  };
  add(kTolvanSplitParameterGUID, u"12.5");
  add(kTolvanSplitParameterCopies[1], u"7");  // already there: kept as it is
  u->SetDefaults();
  u->SetDefaults();  // a second load adds nothing
  ASSERT_EQ(values->Count(), 3);
  EXPECT_EQ(values->GetPropertyValueByGUID(kTolvanSplitParameterCopies[0])->InputValue(), u"12.5");
  EXPECT_EQ(values->GetPropertyValueByGUID(kTolvanSplitParameterCopies[1])->InputValue(), u"7");
  EXPECT_EQ(values->GetPropertyValueByGUID(kTolvanSplitParameterGUID)->InputValue(), u"12.5");
  // a unit without the older parameter gets neither
  auto plain = TS_Stavix::CreateRoot<TSClass_TolvanO_GroundUnit>();
  plain->SetDefaults();
  EXPECT_EQ(plain->InputPropertiesValues()->Count(), 0);
}

// Depths are padded to four characters with one decimal, which explains the double space before
// 2.5. For a list variation the further bottoms follow in brackets, and an empty list shows a
// question mark there.
TEST_F(TolvanGroundMassTest, AUnitShowsItsDepthsTypeAndBehaviour) {
  Stack({1.0, 2.5});
  TSClass_TolvanO_GroundUnit* u = units->Unit(1);
  u->SetGroundType(u"Sand");
  // no behaviour dictionary in this configuration: the behaviour shows as "?"
  EXPECT_EQ(u->GetUserClassName(), u" 1.0 m to  2.5 m Sand - ?");
  TSClass_InputPropertyValue* v = u->BottomVariant();
  v->SetInputValueList(u"2.5,3.4");
  v->SetVariationType(TInputPropertyVariationType::ipnt_list);
  EXPECT_EQ(u->GetUserClassName(), u" 1.0 m to  2.5(3.4) m Sand - ?");
  v->SetInputValueList(u"");
  EXPECT_EQ(u->GetUserClassName(), u" 1.0 m to  2.5(?) m Sand - ?");
}

TEST_F(TolvanGroundMassTest, UnitsGetTheBottomDepthParameterOfTheConfiguration) {
  Stack({2.0});
  TSClass_InputPropertyValue* v = units->Unit(0)->BottomVariant();
  ASSERT_NE(v->PropertyDefinitions(), nullptr);
  EXPECT_EQ(v->PropertyGUID(), kTolvanBottomDepthGUID);
  EXPECT_EQ(v->GetCurrentUnitAbbreviation(), u"m");
  EXPECT_EQ(TolvanValueUnitAbbreviation(v), u"m");
  // without the parameter a unit cannot be prepared
  calctest::ScopedCalcConfig without;
  EXPECT_THROW(units->Unit(0)->PrepareGroundUnitProperties(), std::runtime_error);
}

// A bottom of 0 is the first thing a generator's unit is rejected for. In a result the same value
// passes, since the checks on user input do not apply there.
TEST_F(TolvanGroundMassTest, UnitsOfAResultAreAlwaysValid) {
  Stack({1.0});
  units->Unit(0)->SetBottomValue(0);
  TTS_ValidInfo info;
  EXPECT_TRUE(units->Unit(0)->ClassIsValid(info));
  EXPECT_TRUE(info.IsValid);
  EXPECT_TRUE(mass->ClassIsValid(info));
}

// Type GUIDs are compared without regard to case, so {TYPE-1} and {type-1} count as two results of
// one type. Deleting goes by the result's own GUID and closes the gap, so the third entry moves to
// index 1.
TEST_F(TolvanGroundMassTest, ResultSelectionsCountSelectDeleteAndExplain) {
  auto sel = TS_Stavix::CreateRoot<TSClass_TolvanO_Analyse_ExeResults>();
  sel->AddResult(u"{A}", u"{TYPE-1}", u"first");
  sel->AddResult(u"{B}", u"{type-1}", u"second");
  sel->AddResult(u"{C}", u"{TYPE-2}", u"third");
  // A state index of 1 marks a result as selected.
  sel->Result(1)->StateIndex = 1;
  EXPECT_EQ(sel->CountSelected(), 1);
  EXPECT_EQ(sel->CountResultType(u"{TYPE-1}"), 2);
  sel->DeleteResult(u"{B}");
  ASSERT_EQ(sel->Count(), 2);
  EXPECT_EQ(sel->Result(1)->ResultAnalysisName(), u"third");
  String text;
  // The only selected result was deleted above and no object is passed, so the call fails and
  // hands back the reason as text.
  EXPECT_FALSE(sel->HasNeededResultObjects(nullptr, text));
  EXPECT_EQ(text, GetMessage(4356));
  EXPECT_EQ(sel->GetUserClassName(), u"Results");
  EXPECT_EQ(sel->GetClassImageIndex(), 264);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// Selects the analysis with its default norms.
void SelectAnalysis(TSClass_TolvanO_Analyses& analyses, const String& guid) {
  TSClass_TolvanO_Analyse* a = analyses.AddAnalyse(guid);
  ASSERT_NE(a->AnalyseConfig(), nullptr);
  a->ModelNorms()->BuildupModelNorms(*a->AnalyseConfig());
  a->SelectAllOrDefaultNorms(true);
}

// Loads the ground mass as the class data of a stored location object, which makes it a generator
// with full validity checks. The mass pointer refers to data of the loaded object, so the object
// is kept as a member next to it.
class TolvanGroundMassGeneratorTest : public calctest::CalcProjectFixture {
 protected:
  void SetUp() override {
    CalcProjectFixture::SetUp();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    config = std::make_unique<calctest::ScopedCalcConfig>(calctest::ConfigWithBottomDepth());
    object = LoadObject(GroundMassID);
    mass = ClassDataAs<TSClass_TolvanO_GroundMass>(*object);
    ASSERT_NE(mass, nullptr);
  }
  std::unique_ptr<calctest::ScopedCalcConfig> config;
  StavixPtr<TSClass_StavixObject> object;
  TSClass_TolvanO_GroundMass* mass = nullptr;
};

TEST_F(TolvanGroundMassGeneratorTest, ValuesFollowTheNormsOfTheSelectedAnalyses) {
  ASSERT_TRUE(mass->IsGenerator());
  TTS_ValidInfo info;
  // No analysis is selected yet, which alone makes the mass invalid.
  EXPECT_FALSE(mass->CheckClassValid(info, false));  // the object base's check reaches the mass
  EXPECT_EQ(info.ErrorMessage, GetMessage(4232));

  SelectAnalysis(*mass->TolvanO_Analyses(), calctest::kAnalyseBase);
  TSClass_TolvanO_GroundUnit* unit = mass->TolvanO_GroundUnits()->UserInsertUnit(-1);
  unit->SetGroundType(u"S");  // a ground-type code becomes its text
  unit->SetGroundBehaviour(u"Drained");
  // The setters keep the text as given. SetDefaults is the step that turns "S" into "Sand" and
  // "Drained" into the code f, so it has to run before the values are derived.
  unit->SetDefaults();
  EXPECT_EQ(unit->GroundType(), u"Sand");
  EXPECT_EQ(unit->GroundBehaviour(), u"f");
  EXPECT_EQ(unit->GroundBehaviourName(), u"friction");
  // One call on the mass prepares both levels: the ground model's own values and those of each
  // unit.
  mass->PrepareProperties();
  // Starts from a clean record, so that the error of the first check cannot be mistaken for the
  // outcome of this one.
  info = TTS_ValidInfo();
  EXPECT_TRUE(mass->ClassIsValid(info));
  EXPECT_NE(mass->GroundModelPropertiesValues()->GetPropertyValueByGUID(calctest::kPropCohesion), nullptr);
  EXPECT_TRUE(unit->HasConfigAnalysis);
  // the friction behaviour asks for the soil, not the cohesion
  EXPECT_NE(unit->InputPropertiesValues()->GetPropertyValueByGUID(calctest::kPropSoil), nullptr);
  EXPECT_EQ(unit->InputPropertiesValues()->GetPropertyValueByGUID(calctest::kPropCohesion), nullptr);
  unit->SetGroundBehaviour(u"k");
  // Rebuilds the unit's values for the new code. Values the behaviour no longer asks for are
  // removed, not just the missing ones added, so soil disappears when cohesion comes in.
  unit->PrepareGroundUnitProperties();
  EXPECT_EQ(unit->InputPropertiesValues()->GetPropertyValueByGUID(calctest::kPropSoil), nullptr);
  EXPECT_NE(unit->InputPropertiesValues()->GetPropertyValueByGUID(calctest::kPropCohesion), nullptr);
  // an unknown behaviour code
  unit->SetGroundBehaviour(u"zz");
  EXPECT_EQ(unit->GroundBehaviourName(), u"?");
  // variations: model values times unit values times bottoms
  EXPECT_EQ(mass->VariationCount(), 1);
}

// The result is an intersection: the first analysis offers friction and cohesive, the second
// leaves only cohesive, and with no analysis selected the list is empty. The list holds display
// names while a unit stores codes, so HasPossibleBehaviour has to match k with cohesive.
TEST_F(TolvanGroundMassGeneratorTest, PossibleBehavioursAreThoseEveryAnalysisOffers) {
  TSClass_TolvanO_GroundUnit* unit = mass->TolvanO_GroundUnits()->UserInsertUnit(-1);
  EXPECT_TRUE(unit->GetPossibleBehaviours().empty());
  SelectAnalysis(*mass->TolvanO_Analyses(), calctest::kAnalyseBase);
  EXPECT_EQ(unit->GetPossibleBehaviours(), (std::vector<String>{u"friction", u"cohesive"}));
  SelectAnalysis(*mass->TolvanO_Analyses(), calctest::kAnalyseDependent);
  EXPECT_EQ(unit->GetPossibleBehaviours(), (std::vector<String>{u"cohesive"}));
  unit->SetGroundBehaviour(u"k");
  EXPECT_TRUE(unit->HasPossibleBehaviour());
  unit->SetGroundBehaviour(u"f");
  EXPECT_FALSE(unit->HasPossibleBehaviour());
}

// Each row breaks a rule and expects the message of the first check that fails. The bottom comes
// before the behaviour and the behaviour before the ground type. The first row lacks all three and
// still reports only the zero bottom.
TEST_F(TolvanGroundMassGeneratorTest, UnitValidityReportsTheFirstFailure) {
  SelectAnalysis(*mass->TolvanO_Analyses(), calctest::kAnalyseBase);
  // The second analysis narrows the allowed behaviours to cohesive, which is what makes the
  // friction row fail.
  SelectAnalysis(*mass->TolvanO_Analyses(), calctest::kAnalyseDependent);
  TSClass_TolvanO_GroundUnits* units = mass->TolvanO_GroundUnits();
  // Puts the top of the unit under test at 2.0, so a bottom of 1.5 would end above its own top,
  // while 4.0 is a proper depth.
  units->UserInsertUnit(-1)->SetBottom(2.0);
  TSClass_TolvanO_GroundUnit* unit = units->UserInsertUnit(0);
  mass->PrepareProperties();
  const String lb = u"\r\n\r\n";
  const struct {
    double bottom;
    const char16_t* behaviour;
    const char16_t* type;
    String message;  // empty: valid
  } cases[] = {
      {0.0, u"", u"", GetMessage(5983)},  // zero before any other check
      {1.5, u"k", u"Clay", GetMessage(1845)},
      {150.0, u"k", u"Clay", u""},  // above the bottom's maximum: see below
      {4.0, u"", u"Clay", GetMessage(4985) + u":" + lb + GetMessage(5908)},
      {4.0, u"f", u"Clay",
       GetMessage(4985) + u":" + lb + u"The specified ground behaviour 'friction' is not allowed. " + GetMessage(4596)},
      {4.0, u"k", u"", GetMessage(4713) + u":" + lb + GetMessage(5908)},
      {4.0, u"k", u"Clay", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bottom);
    unit->SetBottomValue(c.bottom);
    unit->SetGroundBehaviour(c.behaviour);
    unit->SetGroundType(c.type);
    TTS_ValidInfo info;
    const bool valid = unit->CheckClassValid(info, false);  // through the object base
    if (c.bottom == 150.0) {
      EXPECT_FALSE(valid);
      // Only a part of the text is compared, because this message comes from the range check of
      // the bottom parameter and not from a single fixed message.
      EXPECT_NE(info.ErrorMessage.find(u"outside the valid range"), String::npos) << ToUtf8(info.ErrorMessage);
      continue;
    }
    EXPECT_EQ(valid, c.message.empty());
    EXPECT_EQ(info.ErrorMessage, c.message);
  }
  // a zero bottom in a result's ground mass is valid
  SetResultFields(GroundMassID, u"{PARENT}", 2);
  auto result = LoadObject(GroundMassID);
  TTS_ValidInfo info;
  TSClass_TolvanO_GroundMass* r = ClassDataAs<TSClass_TolvanO_GroundMass>(*result);
  auto* copied = r->TolvanO_GroundUnits()->UserInsertUnit(-1);
  copied->SetBottomValue(0);
  EXPECT_TRUE(copied->ClassIsValid(info));
}

}  // namespace
}  // namespace stavix
