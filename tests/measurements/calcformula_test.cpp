/*
 * Checks calculation formulas and their collection: the texts and flags derived from a formula,
 * the packing of its settings into one option number, validation, state hints, copying and
 * storage. The fixture gives each test a fresh, empty collection, and AddFormula returns a formula
 * that can be changed in place. Several settings are views of the same option bits, so the tests
 * set them one way and read them back another. What a formula can do also depends on its owner, so
 * the later tests hang the collection below a table structure or a data type. The storage tests
 * write to a stream, rewind it and load into a new object.
 */
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "measurements/MeasurementCompListClasses.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_CompList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableStructure.h"

using namespace stavix;

namespace {

class CalcFormulaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddMeasurementCompListClasses();
    formulas = TS_Stavix::CreateRoot<TSClass_CalcFormulas>();
  }
  // Owned by the fixture, except in the data type test, which hands the collection over and leaves
  // this empty.
  StavixPtr<TSClass_CalcFormulas> formulas;
};

// A sum formula joins its operands with plus signs only: one minus, times or division sign rules
// it out, and so does a single operand. Providing text puts "§T>" in front of the macro, even when
// the formula is empty, and leaves the sum test unaffected.
TEST_F(CalcFormulaTest, DerivedTexts) {
  struct Case {
    const char16_t* formel;
    bool provideText;
    bool sum;
    const char16_t* macro;
  } cases[] = {
      {u"A+B", false, true, u"A+B"},     {u"A+B-C", false, false, u"A+B-C"}, {u"A*B", false, false, u"A*B"},
      {u"A+B/2", false, false, u"A+B/2"}, {u"A", false, false, u"A"},         {u"A+B", true, true, u"§T>A+B"},
      {u"", true, false, u"§T>"},
  };
  for (const Case& c : cases) {
    TSClass_CalcFormula* f = formulas->AddFormula(u"F", c.formel, u"SUM");
    f->SetProvideText(c.provideText);
    EXPECT_EQ(f->IsSumFormula(), c.sum) << ToUtf8(c.formel);
    EXPECT_EQ(ToUtf8(f->MacroForParser()), ToUtf8(c.macro));
  }
}

TEST_F(CalcFormulaTest, DetectionLimitTypeAndOptionBits) {
  TSClass_CalcFormula* f = formulas->AddFormula(u"F", u"A+B", u"SUM");
  // A new formula uses the maximum, which has no bit of its own; it is what remains when neither
  // bit 7 nor bit 11 is set.
  EXPECT_EQ(f->DTLType(), TCalcFormulaDTL::tcfdtl_max);
  f->SetDTLType(TCalcFormulaDTL::tcfdtl_zero);
  EXPECT_EQ(f->Options(), 1 << 7);
  f->SetDTLType(TCalcFormulaDTL::tcfdtl_min);
  // Choosing min must also clear the bit of zero. If it did not, the value would be 128 + 2048
  // instead of 2048.
  EXPECT_EQ(f->Options(), 1 << 11);
  EXPECT_EQ(f->DTLType(), TCalcFormulaDTL::tcfdtl_min);
  // The setter does not produce both bits at once, but a raw option number can. Zero then takes
  // precedence over min.
  f->SetOptions((1 << 7) | (1 << 11));
  EXPECT_EQ(f->DTLType(), TCalcFormulaDTL::tcfdtl_zero);
  f->SetDTLType(TCalcFormulaDTL::tcfdtl_max);
  EXPECT_EQ(f->Options(), 0);

  // One row per flag: its setter, its getter and the bit both must use. The option number is what
  // callers can set and read directly, so the bit positions are checked here and not just the
  // round trip.
  struct Bit {
    void (TSClass_CalcFormula::*set)(bool);
    bool (TSClass_CalcFormula::*get)() const;
    int bit;
  } bits[] = {
      {&TSClass_CalcFormula::SetActive, &TSClass_CalcFormula::Active, 2},
      {&TSClass_CalcFormula::SetOverwrite, &TSClass_CalcFormula::Overwrite, 3},
      {&TSClass_CalcFormula::SetOnlyComplete, &TSClass_CalcFormula::OnlyComplete, 4},
      {&TSClass_CalcFormula::SetIsSystem, &TSClass_CalcFormula::IsSystem, 5},
      {&TSClass_CalcFormula::SetExecuteOnDuplicate, &TSClass_CalcFormula::ExecuteOnDuplicate, 6},
      {&TSClass_CalcFormula::SetLastValid, &TSClass_CalcFormula::LastValid, 8},
      {&TSClass_CalcFormula::SetUnitSensitive, &TSClass_CalcFormula::UnitSensitive, 9},
      {&TSClass_CalcFormula::SetFpsUnits, &TSClass_CalcFormula::FpsUnits, 10},
  };
  for (const Bit& b : bits) {
    // Starting from 0 shows that setting a flag touches no other bit: Active, bit 2, must give
    // exactly 4.
    f->SetOptions(0);
    (f->*b.set)(true);
    EXPECT_EQ(f->Options(), 1 << b.bit) << b.bit;
    EXPECT_TRUE((f->*b.get)()) << b.bit;
    // Starting from -1, with all bits set, shows that clearing a flag removes only its own bit.
    // The comparison is unsigned because the expected mask is.
    f->SetOptions(-1);
    (f->*b.set)(false);
    EXPECT_EQ(uint32_t(f->Options()), ~(1u << b.bit)) << b.bit;
  }
}

TEST_F(CalcFormulaTest, UnitSystems) {
  struct Case {
    // Index 0 applies to all unit systems, 1 leaves out imperial and 2 leaves out metric. The
    // original and the local units are accepted for each index.
    int index;
    bool original, metric, imperial, locreg;
  } cases[] = {{0, true, true, true, true}, {1, true, true, false, true}, {2, true, false, true, true}};
  TSClass_CalcFormula* f = formulas->AddFormula(u"F", u"A", u"B");
  for (const Case& c : cases) {
    // Bit 2 makes the formula active, which the destination query below requires. Writing the
    // whole number also clears the unit bits left by the previous case.
    f->SetOptions(1 << 2);
    f->SetUnitsIndex(c.index);
    EXPECT_EQ(f->UnitsIndex(), c.index);
    // The index is not stored separately but spread over two flags: any index except 0 makes the
    // formula unit-sensitive, and 2 sets the fps flag as well.
    EXPECT_EQ(f->UnitSensitive(), c.index != 0);
    EXPECT_EQ(f->FpsUnits(), c.index == 2);
    EXPECT_EQ(f->HasUnitType(TUnitType::tuc_original), c.original) << c.index;
    EXPECT_EQ(f->HasUnitType(TUnitType::tuc_metric), c.metric) << c.index;
    EXPECT_EQ(f->HasUnitType(TUnitType::tuc_imperial), c.imperial) << c.index;
    EXPECT_EQ(f->HasUnitType(TUnitType::tuc_locreg), c.locreg) << c.index;
    // The formula writes to B and is active, so the collection's answer depends only on whether
    // the formula accepts metric units.
    EXPECT_EQ(formulas->HasDestinationActive(u"B", TUnitType::tuc_metric), c.metric) << c.index;
  }
}

TEST_F(CalcFormulaTest, CollectionQueries) {
  TSClass_CalcFormula* a = formulas->AddFormula(u"A", u"X+Y", u"SUM");
  TSClass_CalcFormula* b = formulas->AddFormula(u"B", u"X*Y", u"PROD");
  // Formulas start out inactive, so adding them is not enough for the collection to report work to
  // do.
  EXPECT_FALSE(formulas->HasActiveFormulas());
  b->SetActive(true);
  EXPECT_TRUE(formulas->HasActiveFormulas());
  EXPECT_TRUE(formulas->HasDestinationActive(u"PROD", TUnitType::tuc_metric));
  EXPECT_FALSE(formulas->HasDestinationActive(u"prod", TUnitType::tuc_metric));  // exact name
  // A formula for SUM exists, but only active ones count.
  EXPECT_FALSE(formulas->HasDestinationActive(u"SUM", TUnitType::tuc_metric));
  a->SetActive(true);
  formulas->DeaktivateAll();
  EXPECT_FALSE(formulas->HasActiveFormulas());
  EXPECT_EQ(formulas->GetUserClassName(), GetMessage(5686));
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_CalcFormula>()->GetUserClassName(), GetMessage(6948));
  EXPECT_EQ(formulas->ImportCollectionClass(), nullptr);
}

TEST_F(CalcFormulaTest, ActionIdent) {
  TSClass_CalcFormula* f = formulas->AddFormula(u"F", u"A", u"B");
  f->SetDestinationDataType(u"LAB");
  // The destination type alone gives no ident. Once an action is chosen, the ident joins a number
  // for the action and the data type with a bar.
  EXPECT_EQ(f->ActionIdent(), u"");
  f->SetAction(TCalcFormulaAction::tcfa_CopyRecord);
  EXPECT_EQ(f->ActionIdent(), u"1|LAB");
}

TEST_F(CalcFormulaTest, Validation) {
  TSClass_CalcFormula* a = formulas->AddFormula(u"Sum", u"A+B", u"S");
  TSClass_CalcFormula* b = formulas->AddFormula(u"Other", u"A", u"T");
  // Returns the error message of an invalid formula, or an empty text for a valid one. The message
  // is read only after validation has failed.
  auto messageOf = [](TSClass_CalcFormula* f) {
    TTS_ValidInfo info;
    return f->ClassIsValid(info) ? String() : info.ErrorMessage;
  };
  EXPECT_EQ(messageOf(a), u"");
  // Names must differ by more than case: "SUM" clashes with "Sum" in the same collection.
  // Destination names, in contrast, are compared exactly.
  b->SetName(u"SUM");
  EXPECT_EQ(messageOf(b), GetMessage(1644));
  b->SetName(u"");
  EXPECT_EQ(messageOf(b), GetMessage(7042));
}

TEST_F(CalcFormulaTest, StateHints) {
  struct Case {
    TFormulaCalculationState state;
    int message;  // 0: none, -1: the error text
  } cases[] = {
      {TFormulaCalculationState::tfcalcs_Unknown, 0},
      {TFormulaCalculationState::tfcalcs_NotCalculatedOnlyComplete, 5297},
      {TFormulaCalculationState::tfcalcs_NotCalculatedNoRecordValues, 5298},
      {TFormulaCalculationState::tfcalcs_NotCalculatedConditionFalse, 5299},
      {TFormulaCalculationState::tfcalcs_NotCalculatedConditionNotChanged, 5300},
      {TFormulaCalculationState::tfcalcs_CalculatedStarted, 0},
      {TFormulaCalculationState::tfcalcs_Calculated, 0},
      {TFormulaCalculationState::tfcalcs_CalculatedError, -1},
      {TFormulaCalculationState::tfcalcs_CalculatedNoOverwrite, 8801},
      {TFormulaCalculationState::tfcalcs_CalculatedNotLastValid, 8802},
  };
  TSClass_CalcFormula* f = formulas->AddFormula(u"F", u"A", u"B");
  // The error text is set for all cases, so the test also shows that it does not leak into the
  // hints of the other states.
  f->CalculationError = u"Division by zero";
  for (const Case& c : cases) {
    f->CalculationState = c.state;
    const String expected = c.message > 0 ? GetMessage(uint16_t(c.message)) : c.message < 0 ? f->CalculationError : String();
    EXPECT_EQ(f->GetCalculationStateHint(), expected) << int(c.state);
  }
}

// The runtime fields are filled by hand, as no calculation runs here. The copy must carry them
// along with the stored settings.
TEST_F(CalcFormulaTest, CopyKeepsRuntimeState) {
  TSClass_CalcFormula* f = formulas->AddFormula(u"F", u"A+B", u"SUM");
  f->DestinationFieldIndex = 4;
  f->DestinationField->SetField_Name(u"SUM");
  f->CalculationResult = u"12";
  f->CalculationState = TFormulaCalculationState::tfcalcs_Calculated;
  f->ConditionState = TFormulaConditionState::tfcnds_ConditionTrue;
  auto copy = f->CreateCopy();
  auto* c = static_cast<TSClass_CalcFormula*>(copy.get());
  EXPECT_EQ(c->Formel(), u"A+B");
  EXPECT_EQ(c->DestinationFieldIndex, 4);
  ASSERT_NE(c->DestinationField, nullptr);
  // The destination field is an object of its own in the copy. Sharing it would let a change in
  // one formula show up in the other.
  EXPECT_NE(c->DestinationField.get(), f->DestinationField.get());
  EXPECT_EQ(c->DestinationField->Field_Name(), u"SUM");
  EXPECT_EQ(c->CalculationResult, u"12");
  EXPECT_EQ(c->CalculationState, TFormulaCalculationState::tfcalcs_Calculated);
  EXPECT_EQ(c->ConditionState, TFormulaConditionState::tfcnds_ConditionTrue);
}

TEST_F(CalcFormulaTest, StoredWithTableStructure) {
  auto structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  structure->FieldDefs()->AddField(u"A", u"N", 10, 2);
  structure->FieldDefs()->AddField(u"B", u"N", 10, 2);
  // The structure hands out its collection under a more general type, hence the cast. The
  // collection belongs to the structure and is stored with it.
  auto* own = dynamic_cast<TSClass_CalcFormulas*>(structure->CalcFormulas());
  ASSERT_NE(own, nullptr);
  TSClass_CalcFormula* f = own->AddFormula(u"Sum", u"A+B", u"B");
  f->SetAction(TCalcFormulaAction::tcfa_CopyRecord);
  f->SetExecOnCondResChange(true);
  f->SetLastValid(true);
  EXPECT_FALSE(f->IsDataTypeFormula());
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  EXPECT_TRUE(f->BuildParameterTree(*tree));
  ASSERT_NE(tree->GetItems(), nullptr);
  // One entry each for A and B, the two fields of the owning structure.
  EXPECT_EQ(tree->GetItems()->Count(), 2);
  // the same names through the object base
  auto baseTree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // Filled beforehand to show that the call empties the hint and does not just leave it alone.
  String hint = u"stale";
  EXPECT_TRUE(static_cast<const TS_Stavix&>(*f).BuildParameterTree(nullptr, 0, hint, *baseTree));
  EXPECT_EQ(hint, u"");
  ASSERT_NE(baseTree->GetItems(), nullptr);
  EXPECT_EQ(baseTree->GetItems()->Count(), 2);

  TStavixStream s;
  structure->SaveStavixClassToStream(s);
  // Saving leaves the position behind the written data, so the stream must be rewound before it is
  // read.
  s.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  loaded->LoadStavixClassFromStream(s);
  auto* back = dynamic_cast<TSClass_CalcFormulas*>(loaded->CalcFormulas());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Count(), 1);
  EXPECT_EQ(back->Formula(0)->Name(), u"Sum");
  EXPECT_EQ(back->Formula(0)->Action(), TCalcFormulaAction::tcfa_CopyRecord);
  EXPECT_TRUE(back->Formula(0)->ExecOnCondResChange());
  EXPECT_TRUE(back->Formula(0)->LastValid());
}

TEST_F(CalcFormulaTest, DataTypeFormula) {
  auto dataType = TS_Stavix::CreateStavixClassByID(kClassIdMeasurementDataType);
  // The data type takes over the collection as its child 201, and the fixture's pointer is empty
  // from here on. The collection is therefore fetched again from its new owner.
  dataType->SetObject(201, formulas.release());
  auto* own = static_cast<TSClass_CalcFormulas*>(dataType->GetChild(201));
  TSClass_CalcFormula* f = own->AddFormula(u"F", u"A", u"B");
  EXPECT_TRUE(f->IsDataTypeFormula());
  std::vector<TS_Stavix*> asked;
  // For a data type the parameters come from this service. The replacement adds nothing to the
  // tree and only notes which owner it was asked about.
  CalcFormulaServices().BuildFormulaParameters = [&](TS_Stavix& owner, TSClass_StavixTree&) { asked.push_back(&owner); };
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  EXPECT_TRUE(f->BuildParameterTree(*tree));
  // The replacement refers to the local vector, so it must be removed before the test ends; a
  // later call would otherwise write to a vector that is gone.
  CalcFormulaServices().BuildFormulaParameters = nullptr;
  EXPECT_EQ(asked, std::vector<TS_Stavix*>{dataType.get()});
}

TEST_F(CalcFormulaTest, OwnFileForm) {
  formulas->AddFormula(u"F", u"A+B", u"SUM")->SetDTLType(TCalcFormulaDTL::tcfdtl_min);
  TStavixStream s;
  formulas->SaveStavixClassToStream(s);
  const std::string id = "Stavix-CalcFormulas";
  // The checks below read bytes up to index 5 + 19 = 24, so the stream must be longer than 25
  // bytes before the memory is touched.
  ASSERT_GT(s.Size(), id.size() + 6);
  // Saved on its own, the collection starts with four bytes, its identifier and then two bytes
  // that are both 1. The bytes are compared directly because a round trip alone would not notice a
  // changed layout.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()) + 4, id.size()), id);
  EXPECT_EQ(s.Memory()[4 + id.size()], 1);
  EXPECT_EQ(s.Memory()[5 + id.size()], 1);
  s.SetPosition(0);
  auto loaded = TS_Stavix::CreateRoot<TSClass_CalcFormulas>();
  loaded->LoadStavixClassFromStream(s);
  ASSERT_EQ(loaded->Count(), 1);
  // The detection limit type lives in the option bits, so its return shows that these were stored
  // too.
  EXPECT_EQ(loaded->Formula(0)->DTLType(), TCalcFormulaDTL::tcfdtl_min);
}

}  // namespace
