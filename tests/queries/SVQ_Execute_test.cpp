// The execute part of a layer query: range legends, validation of
// operations, calculations and geothermics, operation lists, deletion
// checks, the error-message table and the stored form.
#include <gtest/gtest.h>

#include "SVQ_QueryFixture.h"
#include "core/StavixStream.h"

namespace stavix::test {
namespace {

using C = TRangeLegendItemComp;

// Each test gets its own fixture object and so starts with an empty legend, where an item's
// position is the order of the Add calls.
class RangeLegendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The message tables must be loaded before a test runs, because the expected errors and the
    // word between two bounds are read with GetMessage.
    EnsureLayerQueryClasses();
    legend = TS_Stavix::CreateRoot<TSClass_RangeLegendItems>();
  }
  // Sets both bounds without validating them, so tests can build ranges that ClassIsValid rejects.
  // The order of the calls matters, since the lookup takes the first item that holds the value.
  TSClass_RangeLegendItem* Add(C minState, double minValue, C maxState, double maxValue) {
    TSClass_RangeLegendItem* item = legend->AddItem();
    item->SetMinState(minState);
    item->SetMinValue(minValue);
    item->SetMaxState(maxState);
    item->SetMaxValue(maxValue);
    return item;
  }
  StavixPtr<TSClass_RangeLegendItems> legend;
};

TEST_F(RangeLegendTest, ValuesFindTheFirstRangeThatHoldsThem) {
  TSClass_RangeLegendItem* low = Add(C::trltc_Equal, 0, C::trltc_notEqual, 10);
  TSClass_RangeLegendItem* high = Add(C::trltc_Equal, 10, C::trltc_notEqual, 20);
  // The ranges [0, 10) and [10, 20) meet at 10. The value 10 - 4e-15 is a distinct double below 10
  // but counts as equal to it: the strict upper bound of the first range drops it and the
  // inclusive lower bound of the second takes it. Outside both ranges the lookup gives null.
  struct Case {
    double value;
    TSClass_RangeLegendItem* expected;
  } cases[] = {
      {-0.5, nullptr}, {0, low},  {9.999, low},
      {10, high},                 // the strict upper bound of the first range excludes 10
      {10 - 4e-15, high},         // within the default resolution of 10
      {19.5, high},    {20, nullptr}, {25, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(legend->FindLegendItem(c.value), c.expected) << c.value;
}

TEST_F(RangeLegendTest, BoundKindsAndUnboundedItems) {
  TSClass_RangeLegendItem* open = Add(C::trltc_notEqual, 0, C::trltc_Equal, 5);
  // The range is (0, 5]. 1e-16 counts as equal to 0, so the strict lower bound refuses it like 0
  // itself, while 0.001 is far enough away to be held.
  struct Case {
    double value;
    bool held;
  } cases[] = {{0, false}, {1e-16, false}, {0.001, true}, {5, true}, {5.0001, false}};
  for (const Case& c : cases) EXPECT_EQ(open->HoldsValue(c.value), c.held) << c.value;

  // Min 5 and max 3 passes validation but holds no value.
  TSClass_RangeLegendItem* empty = Add(C::trltc_Equal, 5, C::trltc_Equal, 3);
  TTS_ValidInfo info;
  EXPECT_TRUE(empty->ClassIsValid(info));
  // Each probe breaks at least one bound: 2 and 3 are below the minimum, 5 and 6 above the
  // maximum, and 4 fails both.
  for (double v : {2.0, 3.0, 4.0, 5.0, 6.0}) EXPECT_FALSE(empty->HoldsValue(v)) << v;

  // An item without bounds is invalid, and when present holds every value.
  TSClass_RangeLegendItem* any = Add(C::trltc_no, 0, C::trltc_no, 0);
  EXPECT_FALSE(any->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(2281));
  // The first two items refuse -1e9, as one needs more than 0 and the other at least 5, so the
  // search reaches the third.
  EXPECT_EQ(legend->FindLegendItem(-1e9), any);
  EXPECT_EQ(legend->FindLegendSign(-1e9), any->Sign());
}

TEST_F(RangeLegendTest, ValidationAndDisplayText) {
  // The text does not depend on validity: the rejected range 4 to 4 still shows both bounds. A
  // bound with state trltc_no adds nothing, so the values 1 and 2 of the last row do not appear.
  struct Case {
    C minState;
    double minValue;
    C maxState;
    double maxValue;
    bool valid;
    const char16_t* text;
  } cases[] = {
      {C::trltc_Equal, 0, C::trltc_notEqual, 10, true, u">= 0  And  < 10"},
      {C::trltc_notEqual, 2.5, C::trltc_no, 0, true, u"> 2.5"},
      {C::trltc_no, 0, C::trltc_Equal, 7, true, u"<= 7"},
      {C::trltc_Equal, 4, C::trltc_Equal, 4, false, u">= 4  And  <= 4"},
      {C::trltc_no, 1, C::trltc_no, 2, false, u""},
  };
  for (const Case& c : cases) {
    TSClass_RangeLegendItem* item = Add(c.minState, c.minValue, c.maxState, c.maxValue);
    TTS_ValidInfo info;
    EXPECT_EQ(item->ClassIsValid(info), c.valid) << ToUtf8(c.text);
    String expected = c.text;
    const String andText = GetMessage(2402);
    // The table is written with the English word, so the expected text is adapted when the loaded
    // messages use another one. One-sided texts lack the word, and the npos test keeps replace
    // from getting a position outside the string.
    if (andText != u"And") {
      size_t p = expected.find(u"And");
      if (p != String::npos) expected.replace(p, 3, andText);
    }
    EXPECT_EQ(item->GetUserClassName(), expected);
  }
}

TEST(LayerQueryErrorMessages, EachErrorGivesItsProblemAndSolution) {
  using E = TSVQ_ClassError;
  struct Case {
    E error;
    bool single;
    uint16_t problem, solution;
  } cases[] = {
      {E::slqce_OK, false, 77, 77},          {E::slqce_classfile, false, 4402, 4403},
      {E::slqce_opid, false, 4404, 4405},    {E::slqce_loctype, false, 4450, 0},
      {E::slqce_tabs, false, 1186, 77},      {E::slqce_calc, false, 4406, 4407},
      {E::slqce_calc, true, 4406, 4451},     {E::slqce_params, true, 2282, 0},
  };
  for (const Case& c : cases) {
    // 77 marks an output the function did not write. slqce_OK must leave both untouched and
    // slqce_tabs the solution, unlike slqce_loctype, where the solution is set to 0.
    uint16_t problem = 77, solution = 77;
    GetLayerQueryErrorMsgIDs(c.error, c.single, problem, solution);
    EXPECT_EQ(problem, c.problem) << int(c.error);
    EXPECT_EQ(solution, c.solution) << int(c.error);
  }
}

class ExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.AddLayer(1, u"Sand");
    fx.AddLayer(2, u"Clay");
    fx.AddLayer(3, u"Gravel");
    // Packets 1 and 2 share layer 3, which gives the generalisation rules an overlap to refuse.
    // Sequence 1 is the only one, so a profile type with id 2 names nothing.
    fx.AddPaket(1, u"Sandy", {1, 3});
    fx.AddPaket(2, u"Fine", {2, 3});
    fx.AddPaket(3, u"Clayey", {2});
    fx.AddFolge(1, u"Sequence");
  }
  // An empty string stands for a valid operation, so one table column can hold both outcomes.
  static String Validate(const TSClass_SVQ_Operation& op) {
    TTS_ValidInfo info;
    return op.ClassIsValid(info) ? String() : info.ErrorMessage;
  }
  LayerQueryFixture fx;
};

TEST_F(ExecuteTest, OperationRulesInsideAndOutsideAQuery) {
  TSClass_SVQ_Execute& ex = fx.Execute();
  struct Case {
    TS_Stavix* collection;
    const char16_t* name;
    const char16_t* ids;
    String message;
  } cases[] = {
      {ex.Classifications(), u"", u"1", GetMessage(1643)},
      {ex.Classifications(), u"c", u"", GetMessage(4397)},
      {ex.Generalisations(), u"g", u"", GetMessage(4474)},
      {ex.ProfileTypes(), u"p", u"", GetMessage(4510)},
      {ex.Classifications(), u"c", u"1,3", String()},
      {ex.Classifications(), u"c", u"1,5", GetMessage(4395)},
      {ex.Classifications(), u"c", u"0", String()},               // the single 0 stands for all
      {ex.Classifications(), u"c", u"0,3", GetMessage(4395)},     // with another id the 0 is checked
      {ex.Generalisations(), u"g", u"1,3", String()},
      {ex.Generalisations(), u"g", u"1,9", GetMessage(4475)},
      {ex.Generalisations(), u"g", u"1,2", GetMessageFmt(4495, {String(u"Fine")})},  // both hold layer 3
      {ex.Generalisations(), u"g", u"0", String()},
      {ex.ProfileTypes(), u"p", u"1", String()},
      {ex.ProfileTypes(), u"p", u"2", GetMessage(4518)},
  };
  for (const Case& c : cases) {
    // The operation is created inside the query's own collection, because its ids are checked
    // against the definitions of that query.
    auto* op = static_cast<TSClass_SVQ_Operation*>(c.collection->AddClassToCollection(TSClass_SVQ_Operation::StaticClassInfo()));
    op->SetOperationName(c.name);
    op->IDs()->SetSeparatedIDs(c.ids, u',', false, false);
    EXPECT_EQ(Validate(*op), c.message) << ToUtf8(c.ids);
  }

  // Outside a query only the name and the ids' presence are checked.
  auto loose = TS_Stavix::CreateRoot<TSClass_SVQ_Classifications>();
  TSClass_SVQ_Operation* op = loose->AddOperation(u"c");
  // An id list with the unknown layer 5 gave 4395 inside the query; with no query to ask, it
  // passes.
  op->IDs()->SetSeparatedIDs(u"1,5", u',', false, false);
  EXPECT_EQ(Validate(*op), String());
  // No type is passed to AddOperation: the collection it is called on decides it.
  EXPECT_EQ(op->OperationType(), TSVQ_Operation::slqo_class);
  EXPECT_EQ(ex.Generalisations()->AddOperation(u"x")->OperationType(), TSVQ_Operation::slqo_general);
  EXPECT_EQ(ex.ProfileTypes()->AddOperation(u"x")->OperationType(), TSVQ_Operation::slqo_abfolge);
}

TEST_F(ExecuteTest, NewItemsTakeTheSmallestFreeID) {
  TSClass_SVQ_Classifications* ops = fx.Execute().Classifications();
  for (int i = 0; i < 4; ++i) ops->AddOperation(u"op");
  // AtFree takes a position, so 2 removes the third operation, id 3. The next one fills that gap,
  // and with 1 to 4 taken again the one after it gets 5.
  ops->AtFree(2);  // ids 1, 2, 4 remain
  EXPECT_EQ(ops->AddOperation(u"new")->OperationID(), 3);
  EXPECT_EQ(ops->AddOperation(u"next")->OperationID(), 5);
  TSClass_SVQ_Calculations* calcs = fx.Execute().Calculations();
  calcs->AddCalculation(u"a");
  // Each collection numbers its own items, so calculations start at 1 although the classifications
  // already reach 5.
  EXPECT_EQ(calcs->AddCalculation(u"b")->CalculationID(), 2);
  EXPECT_EQ(fx.Execute().Geothermics()->AddGeothermic(u"g")->GeothermicID(), 1);
}

TEST_F(ExecuteTest, CalculationAndGeothermicRules) {
  using B = TSVQ_CalcBasis;
  // What is required depends on the basis: a multi-classification needs its id list but no basis
  // id or expression, and a packet calculation needs a general id besides the basis id. The valid
  // packet row names general id 1 although no generalisation was added, so a value other than 0 is
  // enough here.
  struct Case {
    const char16_t* name;
    B basis;
    uint16_t basisID, generalID;
    const char16_t* expression;
    const char16_t* multi;
    uint16_t message;  // 0: valid
  } cases[] = {
      {u"", B::qlc_layer, 1, 0, u"x", u"", 1643},
      {u"c", B::qlc_paket, 1, 0, u"x", u"", 4565},
      {u"c", B::qlc_MultiClassification, 0, 0, u"", u"", 8383},
      {u"c", B::qlc_MultiClassification, 0, 0, u"", u"1,2", 0},
      {u"c", B::qlc_layer, 0, 0, u"x", u"", 4564},
      {u"c", B::qlc_paket, 0, 1, u"x", u"", 4540},
      {u"c", B::qlc_geothermic, 0, 0, u"x", u"", 4540},
      {u"c", B::qlc_layer, 2, 0, u"", u"", 4541},
      {u"c", B::qlc_paket, 2, 1, u"HG*2", u"", 0},
  };
  for (const Case& c : cases) {
    TSClass_SVQ_Calculation* calc = fx.Execute().Calculations()->AddCalculation(c.name);
    calc->SetCalculationBasis(c.basis);
    calc->SetBasisID(c.basisID);
    calc->SetGeneralID(c.generalID);
    calc->SetExpression(c.expression);
    calc->MultiClassification()->SetSeparatedIDs(c.multi, u',', false, false);
    TTS_ValidInfo info;
    EXPECT_EQ(calc->ClassIsValid(info), c.message == 0) << c.message;
    EXPECT_EQ(info.ErrorMessage, c.message ? GetMessage(c.message) : String());
  }

  TSClass_SVQ_Geothermic* g = fx.Execute().Geothermics()->AddGeothermic(u"");
  // A fresh info for each call ties the message to this check. The object is filled step by step
  // between the calls, and the next missing part is reported: name, basis id, then the
  // expressions, where two of the three still give 2260.
  auto check = [&](uint16_t message) {
    TTS_ValidInfo info;
    EXPECT_EQ(g->ClassIsValid(info), message == 0);
    EXPECT_EQ(info.ErrorMessage, message ? GetMessage(message) : String());
  };
  check(1643);
  g->SetGeothermicName(u"Heat");
  check(2257);
  g->SetBasisID(1);
  g->SetExpressionWithoutWater(u"1");
  g->SetExpressionWithWater(u"2");
  check(2260);
  g->SetExpressionUnknownWater(u"3");
  check(0);
  EXPECT_EQ(g->GetUserClassName(), u"Heat [1]");
}

TEST_F(ExecuteTest, OperationListsAndTheDeletionOfAUsedGeneralisation) {
  TSClass_SVQ_Execute& ex = fx.Execute();
  ex.Classifications()->AddOperation(u"All");
  ex.Classifications()->AddOperation(u"Some");
  std::vector<String> list;
  ex.Classifications()->GetOperationList(list);
  EXPECT_EQ(list, (std::vector<String>{u"All [1]", u"Some [2]"}));

  TSClass_SVQ_Calculation* normal = ex.Calculations()->AddCalculation(u"Mean");
  TSClass_SVQ_Calculation* multi = ex.Calculations()->AddCalculation(u"Export");
  multi->SetCalculationBasis(TSVQ_CalcBasis::qlc_MultiClassification);
  (void)normal;
  // A new calculation counts as normal until its basis is set to qlc_MultiClassification, so Mean
  // passes the normal filter with its basis untouched.
  struct Case {
    TSVQ_CalculationBasis filter;
    std::vector<String> expected;
  } cases[] = {
      {TSVQ_CalculationBasis::qlcb_all, {u"Mean [1]", u"Export [2]"}},
      {TSVQ_CalculationBasis::qlcb_normal, {u"Mean [1]"}},
      {TSVQ_CalculationBasis::qlcb_MultiClassifications, {u"Export [2]"}},
  };
  for (const Case& c : cases) {
    list.clear();
    ex.Calculations()->GetOperationList(list, c.filter);
    EXPECT_EQ(list, c.expected) << int(c.filter);
  }

  TSClass_SVQ_Operation* used = ex.Generalisations()->AddOperation(u"G1");
  TSClass_SVQ_Operation* free = ex.Generalisations()->AddOperation(u"G2");
  normal->SetCalculationBasis(TSVQ_CalcBasis::qlc_paket);
  normal->SetGeneralID(used->OperationID());
  // The call only asks whether the item may go and removes nothing, so the same operation can be
  // asked about again below.
  EXPECT_FALSE(ex.Generalisations()->BeforeUserDeleteCollectionItem(used));
  EXPECT_TRUE(ex.Generalisations()->BeforeUserDeleteCollectionItem(free));
  normal->SetCalculationBasis(TSVQ_CalcBasis::qlc_layer);  // only packet calculations hold a generalisation
  // The general id still names this operation, but with a layer basis it no longer counts as a
  // use.
  EXPECT_TRUE(ex.Generalisations()->BeforeUserDeleteCollectionItem(used));
}

TEST_F(ExecuteTest, TheExecutePartSurvivesItsStoredForm) {
  TSClass_SVQ_Execute& ex = fx.Execute();
  TSClass_SVQ_Operation* op = ex.Generalisations()->AddOperation(u"Packets");
  op->IDs()->SetSeparatedIDs(u"1,3", u',', false, false);
  // The single id 0 must come back as the mark for all, which OperationID0 reads below.
  ex.ProfileTypes()->AddOperation(u"Profile")->IDs()->AddID(0);
  TSClass_SVQ_Calculation* calc = ex.Calculations()->AddCalculation(u"Thick");
  calc->SetCalculationBasis(TSVQ_CalcBasis::qlc_paket);
  calc->SetBasisID(3);
  calc->SetGeneralID(1);
  calc->SetExpression(u"LG-HG");
  TSClass_SVQ_Geothermic* g = ex.Geothermics()->AddGeothermic(u"Heat");
  g->SetBasisID(2);
  g->SetExpressionUnknownWater(u"$LAMBDA$*2");
  TSClass_RangeLegendItem* range = g->Legend()->AddItem();
  range->SetMaxValue(2.5);
  range->SetMaxState(TRangeLegendItemComp::trltc_Equal);
  SVQ_WriteGraphicSign(*range->Sign(), {17, 0x0000FF, 0x00FF00});

  TStavixStream s;
  ex.SaveStavixClassToStream(s);
  // Writing leaves the position behind the stored data, so it has to go back to the start before
  // loading.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SVQ_Execute>();
  back->LoadStavixClassFromStream(s);

  // The direct reads below add to this comparison: they would show a lost field even if it were
  // not compared.
  EXPECT_TRUE(back->Compare_ClassIdenticalWith(&ex));
  ASSERT_EQ(back->Generalisations()->Count(), 1);
  EXPECT_EQ(back->Generalisations()->Operation(0)->IDs()->GetSeparatedIDs(u','), u"1,3");
  EXPECT_TRUE(back->ProfileTypes()->Operation(0)->OperationID0());
  const TSClass_SVQ_Calculation* c = back->Calculations()->FindCalculation(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->CalculationBasis(), TSVQ_CalcBasis::qlc_paket);
  EXPECT_EQ(c->GeneralID(), 1);
  EXPECT_EQ(c->Expression(), u"LG-HG");
  const TSClass_SVQ_Geothermic* bg = back->Geothermics()->FindGeothermic(1);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->ExpressionUnknownWater(), u"$LAMBDA$*2");
  ASSERT_NE(bg->InputProperties(), nullptr);
  // The upper bound 2.5 is inclusive, so 2.5 finds the sign and 2.6 finds none, which shows that
  // both state and value were stored.
  TS_Stavix* sign = bg->Legend()->FindLegendSign(2.5);
  ASSERT_NE(sign, nullptr);
  const TSVQ_SignStyle style = SVQ_ReadGraphicSign(sign);
  EXPECT_EQ(style.SignNr, 17);
  EXPECT_EQ(style.SignColor, 0x0000FFu);
  EXPECT_EQ(style.BackColor, 0x00FF00u);
  EXPECT_EQ(bg->Legend()->FindLegendSign(2.6), nullptr);
}

}  // namespace
}  // namespace stavix::test
