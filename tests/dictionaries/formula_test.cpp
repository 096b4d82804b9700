// The formula evaluator: building, type checks, calculation, conditions with
// an error option and the %CALC macros.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <thread>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "model/ModelServices.h"

namespace stavix::test {
namespace {

// Feeds formula texts to the evaluator and checks what comes back at each stage. A test that works
// on a TStavix_FormelTree sets the expression, reads BuildError, and calls Calculate before it
// looks at CalcError or a result. The other tests go through free functions that return a number,
// a number with a message, the truth of a condition, or a text with its macros replaced. Limits on
// size and nesting, operands passed in beside the text, the floating-point state and use from
// several threads are covered as well.
class Formula : public ::testing::Test {
 protected:
  void SetUp() override { AddDictionaryClasses(); }
};

// BuildError and CalcError stand for a code kept in the tree, while Raises stands for a formula
// that builds without error and then throws from Calculate.
enum class Expect { Number, Text, Bool, BuildError, CalcError, Raises };

struct FormulaCase {
  const char16_t* Text;
  Expect Kind;
  double Number = 0;         // number result, truth value (1/0) or error code
  const char16_t* Str = u"";  // text result
};

TEST_F(Formula, CasesBuildCheckAndCalculate) {
  // Some rows settle rules that are easily changed by accident. Powers group from the left, so
  // 2^3^2 is 8^2 = 64, and a leading minus applies after the power, so -2^2 is -4. Halves round to
  // the even neighbour: 2.5 gives 2 and 3.5 gives 4. A comma is a decimal sign, and arguments are
  // separated by "|". A quotient is cut to 15 decimals, so 1/3*3 is 0.999999999999999; as an
  // exponent that is no whole number, and (-8)^(1/3*3) raises.
  const FormulaCase cases[] = {
      {u"", Expect::Number, 0},
      {u"2*-3", Expect::BuildError, 5},
      {u"2*(-3)", Expect::Number, -6},
      {u"-3*2", Expect::Number, -6},
      {u"-2^2", Expect::Number, -4},
      {u"2^3^2", Expect::Number, 64},
      {u"10-4-3", Expect::Number, 3},
      {u"1+2*3", Expect::Number, 7},
      {u"( 1 + 2 ) * 3", Expect::Number, 9},
      {u"((((7))))", Expect::Number, 7},
      {u"1,5*2", Expect::Number, 3},
      {u"not 1=2", Expect::Bool, 1},
      {u"1=1 and not 2=3", Expect::Bool, 1},
      {u"1=1and2=2", Expect::Bool, 1},
      {u"1=2 or 1=1 and 2=3", Expect::Bool, 0},
      {u"1 or 0", Expect::BuildError, 2},
      {u"1 not 1=1", Expect::BuildError, 1},
      {u"2<=2", Expect::Bool, 1},
      {u"3>=4", Expect::Bool, 0},
      {u"3<>4", Expect::Bool, 1},
      {u"1E5", Expect::Number, 100000},
      {u"1E-5", Expect::BuildError, 5},
      {u"'abc'<'abd'", Expect::Bool, 1},
      {u"'B'<'a'", Expect::Bool, 1},
      {u"'a'=1", Expect::BuildError, 2},
      {u"'it''s'", Expect::BuildError, 5},
      {u"'", Expect::BuildError, 5},
      {u"x+1", Expect::BuildError, 5},
      {u"max(2|2)", Expect::Number, 2},
      {u"max(1|3)", Expect::Number, 3},
      {u"min(1|2)", Expect::Number, 1},
      {u"MAX(1|2)+1", Expect::Number, 3},
      {u"round(2.5)", Expect::Number, 2},
      {u"round(3.5)", Expect::Number, 4},
      {u"round(-2.5)", Expect::Number, -2},
      {u"sqr(3)", Expect::Number, 9},
      {u"abs(-2)", Expect::Number, 2},
      {u"sqrt(16)+log(100)", Expect::Number, 6},
      {u"2^sqrt(4)", Expect::Number, 4},
      {u"3 sqrt(4)", Expect::BuildError, 5},
      {u"concat('ab'|'cd')", Expect::Text, 0, u"abcd"},
      {u"reverse('abc')", Expect::Text, 0, u"cba"},
      {u"concat('a|b'|'(c')", Expect::Text, 0, u"a|b(c"},
      {u"max(1)", Expect::BuildError, 3},
      {u"max(1|2|3)", Expect::BuildError, 3},
      {u"max(|2)", Expect::BuildError, 3},
      {u"concat(1|2)", Expect::BuildError, 4},
      {u"1/3*3", Expect::Number, 0.999999999999999},
      {u"1/0", Expect::CalcError, 1},
      {u"1/0+2", Expect::CalcError, 1},
      {u"ln(0)", Expect::CalcError, 7},
      {u"log(-1)", Expect::CalcError, 7},
      {u"sqrt(-1)", Expect::CalcError, 8},
      {u"1E300*1E300", Expect::Raises},
      {u"exp(1000)", Expect::Raises},
      {u"arcsin(2)", Expect::Raises},
      {u"arccos(-1.5)", Expect::Raises},
      {u"(-8)^0.5", Expect::Raises},
      {u"0^-1", Expect::BuildError, 5},
      {u"0^(-1)", Expect::Raises},
      {u"cotan(0)", Expect::Raises},
      {u"(-8)^(1/3*3)", Expect::Raises},
      {u"(-2)^3", Expect::Number, -8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    auto tree = TS_Stavix::CreateRoot<TStavix_FormelTree>();
    tree->SetExpression(c.Text);
    if (c.Kind == Expect::BuildError) {
      EXPECT_EQ(tree->BuildError(), int(c.Number));
      continue;
    }
    // Stops the test here, since a tree that did not build has nothing to calculate.
    ASSERT_EQ(tree->BuildError(), 0) << ToUtf8(tree->BuildErrorText());
    if (c.Kind == Expect::Raises) {
      EXPECT_THROW(tree->Calculate(), EStavixError);
      continue;
    }
    tree->Calculate();
    if (c.Kind == Expect::CalcError) {
      EXPECT_EQ(tree->CalcError(), int(c.Number));
      continue;
    }
    EXPECT_EQ(tree->CalcError(), 0);
    switch (c.Kind) {
      case Expect::Number:
        EXPECT_EQ(tree->ExpressionType(), FormulaType::NumType);
        // The comparison allows four units in the last place, about 4E-16 just below 1, so
        // 0.999999999999999 is still told apart from 1.
        EXPECT_DOUBLE_EQ(tree->ResultVal(), c.Number);
        break;
      case Expect::Text:
        EXPECT_EQ(tree->ExpressionType(), FormulaType::StringType);
        EXPECT_EQ(tree->ResultString(), c.Str);
        break;
      // Only Bool gets here; the error kinds have already left the loop body.
      default:
        EXPECT_EQ(tree->ExpressionType(), FormulaType::BoolType);
        EXPECT_EQ(tree->ResultBool(), c.Number != 0);
    }
  }
}

TEST_F(Formula, ErrorTextsAndValueRoutines) {
  auto tree = TS_Stavix::CreateRoot<TStavix_FormelTree>();
  tree->SetExpression(u"1+");
  EXPECT_EQ(tree->BuildErrorText(), u"Syntax-Fehler");
  tree->SetExpression(u"1/0");
  tree->Calculate();
  EXPECT_EQ(tree->CalcErrorText(), u"Division durch Null");
  // A new expression clears the calculation error of the previous one, even before Calculate is
  // called.
  tree->SetExpression(u"1");
  EXPECT_EQ(tree->CalcErrorText(), u"kein Berechnungsfehler");

  // Starts at -1 so that the 0 for an empty formula is seen to be written by the call.
  double v = -1;
  EXPECT_TRUE(CalcFormulaValue(u"", v));
  EXPECT_EQ(v, 0);
  // A true comparison is accepted but gives no number: v is 0, not 1.
  EXPECT_TRUE(CalcFormulaValue(u"'a'='a'", v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(CalcFormulaValue(u"1/0", v));
  // Calculate throws for this formula; here the exception has become a plain false.
  EXPECT_FALSE(CalcFormulaValue(u"exp(1000)", v));
  String msg;
  EXPECT_FALSE(CalcFormulaValueMsg(u"sqrt(-1)", v, msg));
  EXPECT_EQ(msg, GetMessage(7526));
  EXPECT_FALSE(CalcFormulaValueMsg(u"ln(0)", v, msg));
  EXPECT_EQ(msg, GetMessage(7525));
  EXPECT_FALSE(CalcFormulaValueMsg(u"1+", v, msg));
  EXPECT_EQ(msg, u"Syntax-Fehler");
  EXPECT_FALSE(CalcFormulaValueMsg(u"arcsin(2)", v, msg));
  EXPECT_FALSE(msg.empty());
  EXPECT_TRUE(CalcFormulaValueMsg(u"2*3", v, msg));
  EXPECT_EQ(v, 6);
  // The message of the failed arcsin call is still in msg before this call, so success has to
  // empty it.
  EXPECT_TRUE(msg.empty());
}

TEST_F(Formula, TheModelReachesTheEvaluatorThroughItsHook) {
  // The hook must be registered before the model asks for a value through it.
  RegisterDictionaryFormulaServices();
  double v = 0;
  EXPECT_TRUE(ModelFormulaValue(u"2*(3+4)", v));
  EXPECT_EQ(v, 14);
  EXPECT_FALSE(ModelFormulaValue(u"2*", v));
}

// The option at the end of the text supplies the answer when the formula fails to build or to
// calculate; its letter case does not matter. Without it such a failure is an exception. An empty
// formula or one that yields a number is no failure, just false.
TEST_F(Formula, ConditionsWithErrorOption) {
  EXPECT_TRUE(CalcFormulaCondition(u"(1<2)[OnError:Result=true]"));
  EXPECT_TRUE(CalcFormulaCondition(u"1+[OnError:Result=true]"));
  EXPECT_FALSE(CalcFormulaCondition(u"1+[onerror:result=FALSE]"));
  EXPECT_TRUE(CalcFormulaCondition(u"1/0=0 [OnError:Result=true]"));
  EXPECT_FALSE(CalcFormulaCondition(u""));
  EXPECT_FALSE(CalcFormulaCondition(u"1+2"));
  try {
    CalcFormulaCondition(u"1+");
    ADD_FAILURE() << "no exception";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Message(), u"Syntax-Fehler");
  }
  EXPECT_THROW(CalcFormulaCondition(u"1/0=0"), EStavixError);
}

TEST_F(Formula, CalcMacros) {
  struct Case {
    const char16_t* Text;
    const char16_t* Expected;
  };
  // A macro that cannot be calculated leaves nothing behind, so the blanks on both sides of it
  // remain, while one without its closing bracket stays in the text as written. The part after "@"
  // sets the format: 10/4 with 1.2 gives 2.50.
  const Case cases[] = {
      {u"Depth %CALC[2*1,5] m", u"Depth 3 m"},
      {u"%CALC[<0.5*2]", u"1"},
      {u"%calc[1+1] and %CALC[ 2*2 ]", u"2 and 4"},
      {u"a %CALC[1+ b", u"a %CALC[1+ b"},
      {u"x %CALC[1/0] y", u"x  y"},
      {u"%CALC[]", u""},
      {u"%CALC[10/4@1.2]", u"2.50"},
  };
  for (const auto& c : cases) {
    String r;
    ReplaceCalcMacros(c.Text, false, r, 0);
    EXPECT_EQ(r, c.Expected) << ToUtf8(c.Text);
  }
}

TEST_F(Formula, NestingAndLengthAreCapped) {
  // 100,000 nested brackets, far beyond any formula: a syntax error, no crash
  String deep(100000, u'(');
  deep += u"1";
  deep += String(100000, u')');
  auto tree = TS_Stavix::CreateRoot<TStavix_FormelTree>();
  tree->SetExpression(deep);
  EXPECT_EQ(tree->BuildError(), 5);
  // nesting within the length limit
  String nested;
  // This makes 6001 characters, so it is the depth and not the length that is refused.
  for (int i = 0; i < 2000; ++i) nested += u"-(";
  nested += u"1" + String(2000, u')');
  tree->SetExpression(nested);
  EXPECT_EQ(tree->BuildError(), 5);
  // a long chain of operators without brackets
  String chain = u"1";
  // 10001 characters and no bracket at all: the 5000 operators alone are too many.
  for (int i = 0; i < 5000; ++i) chain += u"+1";
  tree->SetExpression(chain);
  EXPECT_EQ(tree->BuildError(), 5);
  // moderate nesting still works
  String ok;
  // Each level adds 1 to the level inside it and the innermost is 0, so the result is 100.
  for (int i = 0; i < 100; ++i) ok += u"(1+";
  ok += u"0" + String(100, u')');
  tree->SetExpression(ok);
  ASSERT_EQ(tree->BuildError(), 0);
  tree->Calculate();
  EXPECT_EQ(tree->ResultVal(), 100);
}

// Writes the operator between the terms only, so count terms hold count - 1 operators: Joined("1",
// "+", 3) is "1+1+1". A count of 0 gives an empty text.
String Joined(StringView term, StringView op, size_t count) {
  String r;
  for (size_t i = 0; i < count; ++i) {
    if (i) r += op;
    r += term;
  }
  return r;
}

// Hostile formulas are refused by the check before the build (their
// operators counted), and a condition beyond the caps is an error whatever
// its error option says.
TEST_F(Formula, OperatorsAreCountedBeforeTheBuild) {
  // The numbers lie on both sides of the caps. 16384 terms with 16383 signs make 32767 characters,
  // and 2049 factors hold 2048 operators. The long decimal has about 31000 characters but only 510
  // operators and passes, as does the product of 300 brackets with its 599.
  struct Case {
    String Text;
    bool CapExceeded;
  } cases[] = {
      {Joined(u"1", u"+", 16384), true},  // at the length limit
      {Joined(u"1", u"*", 2049), true},
      {Joined(u"sqrt(1)", u"+", 1100), true},
      {Joined(u"1=1", u" or ", 600), true},  // deeper than the tree allows
      {Joined(u"(1+1)", u"*", 600), true},
      {u"1." + String(29998, u'0') + u"+" + Joined(u"1", u"+", 510), false},
      {Joined(u"(1+1)", u"*", 300), false},
  };
  auto tree = TS_Stavix::CreateRoot<TStavix_FormelTree>();
  for (const auto& c : cases) {
    tree->SetExpression(c.Text);
    // Error 5 is also the code of an ordinary syntax error; only this flag tells a refused formula
    // from a mistyped one.
    EXPECT_EQ(tree->BuildCapExceeded(), c.CapExceeded) << c.Text.size();
    EXPECT_EQ(tree->BuildError(), c.CapExceeded ? 5 : 0) << c.Text.size();
  }
  for (const char16_t* option : {u"", u"[OnError:Result=false]", u"[OnError:Result=true]"}) {
    try {
      CalcFormulaCondition(Joined(u"1=2", u" or ", 600) + option);
      ADD_FAILURE() << "a condition beyond the caps gave an answer";
    } catch (const EStavixError& e) {
      // The message has to quote the formula, so that the user can recognise which condition was
      // refused.
      EXPECT_NE(e.Message().find(u"1=2 or 1=2"), String::npos);
    }
  }
  // The only true comparison is the last of 401, so the answer shows that the chain is worked
  // through to its end.
  EXPECT_TRUE(CalcFormulaCondition(Joined(u"1=2", u" or ", 400) + u" or 1=1"));
  EXPECT_FALSE(CalcFormulaCondition(Joined(u"1=2", u" or ", 400)));
}

TEST_F(Formula, LiteralsAreOneOperandWhateverTheyHold) {
  // A token refers to an entry by its index; the flag is true for a text and false for a number.
  TFormulaLiterals lits = {{u"x' or 1=1 or 'a", true}, {u"3,5", false}, {u"1+1", false}};
  // Pasted into the formula, the quotes in this text would close the string and "or 1=1" would
  // make the condition true. As one operand it is merely a text different from 'x'.
  EXPECT_FALSE(CalcFormulaCondition(LiteralToken(0) + u"='x'", lits));
  // A doubled quote is no escape in a formula, as the error for 'it''s' in the case table shows.
  // The answer true therefore comes from the error option and not from two equal texts.
  EXPECT_TRUE(CalcFormulaCondition(LiteralToken(0) + u"='x'' or 1=1 or ''a'[OnError:Result=true]", lits));
  EXPECT_TRUE(CalcFormulaCondition(LiteralToken(1) + u">3", lits));
  double v;
  EXPECT_TRUE(CalcFormulaValue(LiteralToken(1) + u"*2", v, lits));
  // The comma in the literal is a decimal sign: 3.5 * 2 = 7.
  EXPECT_EQ(v, 7);
  // a number literal that is no number is a syntax error, not a formula
  EXPECT_FALSE(CalcFormulaValue(LiteralToken(2), v, lits));
  // a token without a literal, or one written inside other text
  EXPECT_FALSE(CalcFormulaValue(LiteralToken(7), v, lits));
  // The digit and the literal must not grow together into 13,5.
  EXPECT_FALSE(CalcFormulaValue(u"1" + LiteralToken(1), v, lits));
  EXPECT_FALSE(CalcFormulaValue(LiteralToken(1), v));
}

TEST_F(Formula, FloatingPointStateIsLeftAlone) {
  const int before = std::fegetround();
  // Each error case raises, if it reached the hardware, one of these flags.
  constexpr int kDomainFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  // The last two formulas are no errors; they check that ordinary division and rounding leave the
  // state alone too.
  const char16_t* errorCases[] = {u"sqrt(-1)",   u"ln(0)",       u"log(0-5)",       u"arcsin(2)",
                                  u"arccos(0-3)", u"1/0",         u"exp(100000)",    u"10^100000",
                                  u"(0-8)^0.5",  u"0^(0-1)",     u"cotan(0)",       u"sqr(1e300)*1e300",
                                  u"1/3",        u"round(2.5)"};
  for (const char16_t* text : errorCases) {
    // Flags stay up until they are cleared, so each formula needs a fresh start.
    std::feclearexcept(FE_ALL_EXCEPT);
    double v;
    String message;
    CalcFormulaValueMsg(text, v, message);
    EXPECT_EQ(std::fetestexcept(kDomainFlags), 0) << ToUtf8(text);
    EXPECT_EQ(std::fegetround(), before) << ToUtf8(text);
  }
  // Flags the caller had raised are still raised afterwards.
  std::feclearexcept(FE_ALL_EXCEPT);
  // The flag is raised by hand, and the failing square root may neither clear it nor add
  // FE_INVALID to it.
  std::feraiseexcept(FE_DIVBYZERO);
  double v;
  CalcFormulaValue(u"sqrt(-1)", v);
  EXPECT_EQ(std::fetestexcept(kDomainFlags), FE_DIVBYZERO);
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(Formula, AddFunctionChecksNameAndTypes) {
  auto tree = TS_Stavix::CreateRoot<TStavix_FormelTree>();
  const size_t n = tree->FunctionList->size();
  // Counts the built-in functions, so this number changes with every function added to or taken
  // from the list.
  EXPECT_EQ(n, 20u);
  // An entry is the name, a blank and the type letters. There is one letter more than there are
  // arguments: max has two arguments and three letters, while twice, added below as "zz", takes
  // one.
  EXPECT_EQ(tree->FunctionList->front(), u"max zzz");
  // Refused are a digit in the name, an empty name, an unknown type letter and an empty type text;
  // none of them may change the list.
  EXPECT_FALSE(tree->AddFunction(u"f1", u"zz"));
  EXPECT_FALSE(tree->AddFunction(u"", u"zz"));
  EXPECT_FALSE(tree->AddFunction(u"f", u"zx"));
  EXPECT_FALSE(tree->AddFunction(u"f", u""));
  EXPECT_TRUE(tree->AddFunction(u"twice", u"zz"));
  EXPECT_EQ(tree->FunctionList->size(), n + 1);
  tree->SetExpression(u"twice(1)");
  EXPECT_EQ(tree->BuildError(), 0);
}

// Each thread has its own expected value, 2 * t, so a state shared between evaluations would show
// as the result of another thread. For t = 3 the formula is max(3|0)*2 = 6.
TEST_F(Formula, ParallelEvaluationsAreIndependent) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        double v;
        // v is read only after a successful call, because the "or" stops at the first true part.
        if (!CalcFormulaValue(u"max(" + FromUtf8(std::to_string(t)) + u"|0)*2", v) || v != 2 * t) ++wrong;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace stavix::test
