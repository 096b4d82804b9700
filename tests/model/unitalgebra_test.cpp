/*
 * These tests take unit expressions from text through parsing, normalisation and comparison to a
 * finished conversion. Names are looked up in a catalogue built in memory by Catalogue, which the
 * node environment and FindUnitConversion query through the SymbolSource interface. Outcomes are
 * checked on two sides: the tree or affine map that comes back, and the protocol object with its
 * code, position and German reason text. Each test builds its own symbols, so nothing carries over
 * from one to the next.
 */
#include <gtest/gtest.h>

#include <map>

#include "model/TS_UnitAlgebra.h"

using namespace stavix;

namespace {

// Base units without definition and defined units with their expressions.
class MapSymbols : public SymbolSource {
 public:
  std::vector<String> base;
  std::map<String, String> rules;
  bool ExistsSymbol(const String& n) const override {
    // A defined unit counts as a symbol without being listed in base, so a rule alone makes a name
    // known.
    return ExistsRule(n) || std::find(base.begin(), base.end(), n) != base.end();
  }
  bool ExistsRule(const String& n) const override { return rules.count(n) > 0; }
  // The call to at throws for a name without a rule, so a caller has to ask ExistsRule first.
  String GetResult(const String& n) const override { return rules.at(n); }
};

// The entries "m" and "M" differ only in case, which ComparisonOfNodes relies on. The affine units
// map to kelvin as (x + offset) * factor: 32 °F gives (32 + 459.67) * 0.5555555555555556 = 273.15.
// The entries loopA, loopB and self are circular on purpose.
MapSymbols Catalogue() {
  MapSymbols s;
  s.base = {u"m", u"M", u"s", u"kg", u"K", u"a", u"b", u"c", u"d", u"x", u"y"};
  s.rules = {
      {u"km", u"1000 * m"},
      {u"mm", u"m / 1000"},
      {u"h", u"3600*s"},
      {u"kmh", u"km / h"},
      {u"N", u"kg * m / s ^ 2"},
      {u"°C", u"MakeAffine(273.15,1) * K"},
      {u"°F", u"MakeAffine(459.67,0.5555555555555556) * K"},
      {u"mK", u"0.001 * K"},
      {u"loopA", u"2 * loopB"},
      {u"loopB", u"loopA"},
      {u"self", u"self"},
  };
  return s;
}

// The protocol belongs to the caller because "nil" is ambiguous: empty text and a failed parse
// both give it, and only the code in p tells them apart.
String ParsedText(const MapSymbols& symbols, const String& text, TUnitConversionProtocol& p) {
  TNodeMathEnv env(symbols);
  TNodePtr n = TNodeBase::Parse(text, env, p);
  return n ? n->ToString() : String(u"nil");
}

// The protocol is local and dropped, so a failure in either step shows up only as an unexpected
// text.
String NormalizedText(const MapSymbols& symbols, const String& text) {
  TNodeMathEnv env(symbols);
  TUnitConversionProtocol p;
  TNodePtr n = TNodeBase::Normalize(TNodeBase::Parse(text, env, p), env, p);
  return n ? n->ToString() : String(u"nil");
}

TEST(UnitAlgebraTest, ParsesWithPrecedenceAndLeftAssociativity) {
  const MapSymbols symbols = Catalogue();
  struct Case {
    const char16_t* text;
    const char16_t* tree;
  } cases[] = {
      {u"m / s ^ 2 * kg", u"TProduct(TDivision(m, TPower(s, 2)), kg)"},
      {u"a + b * c * d", u"TSum(a, TProduct(TProduct(b, c), d))"},
      {u"a * b ^ c * d", u"TProduct(TProduct(a, TPower(b, c)), d)"},
      {u"a / b / c", u"TDivision(TDivision(a, b), c)"},
      {u"a ^ b + c", u"TSum(TPower(a, b), c)"},
      {u" ( a + b ) * c ", u"TProduct(TSum(a, b), c)"},
      {u"MakeAffine(273.15, 1) * K", u"TProduct(TAffineFunction(273.15, 1), K)"},
      {u"2.5E3*m", u"TProduct(2500, m)"},
      {u"", u"nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // A fresh protocol for each case keeps the code of one case from satisfying the next.
    TUnitConversionProtocol p;
    EXPECT_EQ(ParsedText(symbols, c.text, p), c.tree);
    // For the empty text this is the check that matters: no tree, and still a success.
    EXPECT_EQ(p.Code, TUnitConversionResult::Success);
  }
}

// Positions count from 1 and point at the first character that could not be used. In "m - s" the
// minus is the third character; in "m*" position 3 lies just behind the end, so the rest is empty.
// A group that fails anywhere is reported from its opening bracket, which is why the 300 nested
// groups give position 1 and the whole text.
TEST(UnitAlgebraTest, ParseErrorsNameTheRestAndPosition) {
  const MapSymbols symbols = Catalogue();
  struct Case {
    String text;
    int position;
    String rest;
  } cases[] = {
      {u"m*", 3, u""},          // an operator after the last operand
      {u"m - s", 3, u"- s"},    // no subtraction
      {u"-m", 1, u"-m"},        // no sign
      {u"(m*)", 1, u"(m*)"},    // a failing group fails the enclosing operand
      {u"m (s)", 3, u"(s)"},    // no operator between operands
      {u"q * m", 1, u"q * m"},  // unknown symbol
      {u"()", 1, u"()"},
      {u"(m", 1, u"(m"},
      {u"MakeAffine(1,)", 1, u"MakeAffine(1,)"},
      {u"1.2.3", 1, u"1.2.3"},
      {String(300, u'(') + u"m" + String(300, u')'), 1, String(300, u'(') + u"m" + String(300, u')')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text.substr(0, 20)));
    TUnitConversionProtocol p;
    EXPECT_EQ(ParsedText(symbols, c.text, p), u"nil");
    EXPECT_EQ(p.Code, TUnitConversionResult::FailedParsing);
    EXPECT_EQ(p.PositionHint, c.position);
    // Term keeps the complete input, while the reason quotes only the unread rest.
    EXPECT_EQ(p.Term, c.text);
    EXPECT_EQ(p.Reason, u"Literal oder Literal und Operator erwartet, '" + c.rest + u"' erhalten.");
  }
}

// Numbers are folded and moved to the front, as in 1 + x + 2 giving 3 and x. Exponents of nested
// powers multiply (2 * 3 = 6), those of equal factors add (1 + 2 = 3), and m / m cancels to 1.
// MakeAffine becomes a constant map only when both arguments are numbers; with x it stays a
// function node. A unit defined as itself is left as it is.
TEST(UnitAlgebraTest, NormalisationRules) {
  const MapSymbols symbols = Catalogue();
  struct Case {
    const char16_t* text;
    const char16_t* normal;
  } cases[] = {
      {u"2 ^ 3", u"8"},
      {u"x ^ 0", u"1"},
      {u"x ^ 1", u"x"},
      {u"(x ^ 2) ^ 3", u"TPower(x, 6)"},
      {u"(x * y) ^ 2", u"TProduct(TPower(x, 2), TPower(y, 2))"},
      {u"x * x ^ 2", u"TPower(x, 3)"},
      {u"m / m", u"1"},
      {u"1 + x + 2", u"TSum(3, x)"},
      {u"(1 + 2) * x", u"TProduct(3, x)"},
      {u"km", u"TProduct(1000, m)"},
      {u"MakeAffine(1, 2)", u"x->(x+1)*2"},
      {u"MakeAffine(x, 2)", u"TAffineFunction(x, 2)"},
      {u"self", u"self"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(NormalizedText(symbols, c.text), c.normal);
  }
}

// Sums and products compare without regard to order, divisions do not. The sum pair of different
// length is tried both ways round, so a comparison that only checks whether one side is contained
// in the other would be caught.
TEST(UnitAlgebraTest, ComparisonOfNodes) {
  const MapSymbols symbols = Catalogue();
  TNodeMathEnv env(symbols);
  TUnitConversionProtocol p;
  auto parse = [&](const char16_t* t) { return TNodeBase::Parse(t, env, p); };
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool equal;
  } cases[] = {
      {u"a+b", u"a+b+c", false}, {u"a+b+c", u"a+b", false}, {u"a+b", u"b+a", true},
      {u"a*b", u"b*a", true},    {u"a*b", u"a*b*c", false}, {u"a/b", u"b/a", false},
      {u"a^2", u"a^2", true},    {u"m", u"M", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.a) + u" ~ " + c.b));
    TNodePtr a = parse(c.a), b = parse(c.b);
    // The parser nests to the left, so a+b+c arrives as TSum(TSum(a, b), c). Both sides are
    // flattened before they are compared.
    a->Flatten();
    b->Flatten();
    EXPECT_EQ(a->Compare(*b), c.equal);
  }
}

// The text leaves out whatever has no effect: no bracket for offset 0, no factor when it is 1. A
// negative offset brings its own sign.
TEST(UnitAlgebraTest, AffineConstants) {
  struct Case {
    double offset, factor;
    const char16_t* text;
  } cases[] = {{-273.15, 1, u"x->(x-273.15)"}, {0, 2, u"x->x*2"}, {5, 1, u"x->(x+5)"}, {1, 0.5, u"x->(x+1)*0.5"}};
  for (const Case& c : cases) EXPECT_EQ(TAffineConstant(c.offset, c.factor).ToString(), c.text);

  TAffineConstant a(273.15, 1);
  // With factor 1 the inverse only flips the sign of the offset.
  a.Invert();
  EXPECT_DOUBLE_EQ(a.offset, -273.15);
  TAffineConstant first(10, 2), then(1, 3);  // x -> ((x+10)*2 + 1)*3
  // The receiver is applied first and the argument second. For 5 this gives 93; the other order
  // would give ((5 + 1) * 3 + 10) * 2 = 56.
  first.Multiply(then);
  EXPECT_DOUBLE_EQ(first.Transform(5), ((5 + 10) * 2 + 1) * 3);
}

// Affine units go through the common base unit. For 100 °C to °F: 100 + 273.15 = 373.15 K, divided
// by 0.5555555555555556 is 671.67, less 459.67 is 212.
TEST(UnitAlgebraTest, Conversions) {
  const MapSymbols symbols = Catalogue();
  struct Case {
    const char16_t* from;
    const char16_t* to;
    double value, expected;
    double offset = 0, factor = 0;  // checked when factor is not 0
  } cases[] = {
      {u"km", u"m", 2, 2000, 0, 1000},
      {u"m", u"km", 2000, 2, 0, 0.001},
      {u"mm", u"km", 1e6, 1},
      {u"kmh", u"m/s", 36, 10},
      {u"N", u"kg*m/s^2", 3, 3, 0, 1},
      {u"m^2", u"km^2", 1e6, 1},
      {u"°C", u"K", 0, 273.15, 273.15, 1},
      {u"K", u"°C", 273.15, 0, -273.15, 1},
      {u"°C", u"°F", 100, 212},
      {u"°F", u"°C", 32, 0},
      {u"°C", u"mK", 1, 274150},  // scaled target: the map first, then the factor
      {u"mK", u"°C", 274150, 1},  // scaled source: the factor first, then the map
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.from) + u" -> " + c.to));
    TUnitConversionProtocol p;
    std::unique_ptr<TAffineConstant> a;
    // This has to be an ASSERT, because the map is dereferenced below.
    ASSERT_TRUE(FindUnitConversion(symbols, c.from, c.to, p, a)) << ToUtf8(p.Reason);
    EXPECT_EQ(p.Code, TUnitConversionResult::Success);
    // The tolerance is relative for large results and stays at 1e-9 for expected values below 1,
    // so an expected 0 can still be met.
    EXPECT_NEAR(a->Transform(c.value), c.expected, 1e-9 * std::max(1.0, std::abs(c.expected)));
    if (c.factor != 0) {
      EXPECT_NEAR(a->offset, c.offset, 1e-12);
      EXPECT_NEAR(a->factor, c.factor, 1e-15);
    }
  }
}

// The rest in the reason is the normalised quotient of source and target: km over kg leaves 1000,
// m and kg to the power -1. A parse error in the target passes its own reason through unchanged.
TEST(UnitAlgebraTest, FailedConversions) {
  const MapSymbols symbols = Catalogue();
  struct Case {
    const char16_t* from;
    const char16_t* to;
    TUnitConversionResult code;
    String reason;
  } cases[] = {
      {u"m", u"s", TUnitConversionResult::FailedConverting,
       u"Es konnte keine Konvertierung von 'm' nach 's' gefunden werden. Rest: 'TProduct(m, TPower(s, -1))'"},
      {u"km", u"kg", TUnitConversionResult::FailedConverting,
       u"Es konnte keine Konvertierung von 'km' nach 'kg' gefunden werden. Rest: 'TProduct(1000, m, TPower(kg, -1))'"},
      // a definition leading back to itself is found, not resolved for ever
      {u"loopA", u"m", TUnitConversionResult::FailedConverting,
       u"Es konnte keine Konvertierung von 'loopA' nach 'm' gefunden werden. Die Einheit 'loopA' ist zirkulär "
       u"definiert."},
      {u"m", u"m*", TUnitConversionResult::FailedParsing,
       u"Literal oder Literal und Operator erwartet, '' erhalten."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.from) + u" -> " + c.to));
    TUnitConversionProtocol p;
    std::unique_ptr<TAffineConstant> a;
    EXPECT_FALSE(FindUnitConversion(symbols, c.from, c.to, p, a));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(p.Code, c.code);
    EXPECT_EQ(p.Reason, c.reason);
  }
}

// A count of n terms gives n - 1 operators, so 257 units joined by "*" hit the limit of 256
// exactly and are still accepted.
String JoinedUnits(const String& term, const String& op, size_t count) {
  String r;
  for (size_t i = 0; i < count; ++i) {
    if (i) r += op;
    r += term;
  }
  return r;
}

// Hostile expressions and catalogues: every one ends with a clear answer,
// bounded before the work grows (the times are measured in bench_units).
TEST(UnitAlgebraTest, HostileExpressionsAndDefinitionsAreBounded) {
  MapSymbols symbols = Catalogue();
  // definitions that double at each level, as products and as sums, and a
  // chain of definitions deeper than a conversion follows
  symbols.rules[u"p0"] = u"m";
  symbols.rules[u"s0"] = u"m";
  symbols.rules[u"c0"] = u"m";
  // Level n stands for m to the power 2^n in the p chain, for 2^n summands in the s chain and for
  // 2^n * m in the c chain. Equal factors merge into one power, so p22 and p30 succeed, while s22
  // would need 4194304 terms. c20 gives 2^20 = 1048576; c40 lies below the 32 levels that are
  // followed.
  for (int i = 1; i <= 40; ++i) {
    const String n = IntToStr(i), prev = IntToStr(i - 1);
    symbols.rules[u"p" + n] = u"p" + prev + u"*p" + prev;
    symbols.rules[u"s" + n] = u"s" + prev + u"+s" + prev;
    symbols.rules[u"c" + n] = u"2*c" + prev;
  }
  // The inputs expected to end with this reason are also longer than 4096 characters, so the
  // operator limit is the one reported when both are exceeded.
  const String tooMany = u"Der Ausdruck hat mehr als 256 Operatoren.";
  struct Case {
    String from, to;
    TUnitConversionResult code;
    String reasonEnd;  // the end of the reason; for a success, the factor
    double factor = 0;
  } cases[] = {
      {JoinedUnits(u"m", u"*", 20000), u"m", TUnitConversionResult::FailedParsing, tooMany},
      {u"m" + JoinedUnits(u"^1", u"", 12000), u"m", TUnitConversionResult::FailedParsing, tooMany},
      {u"m", JoinedUnits(u"(m)", u"/", 8000), TUnitConversionResult::FailedParsing, tooMany},
      {String(5000, u'm'), u"m", TUnitConversionResult::FailedParsing, u"Der Ausdruck ist länger als 4096 Zeichen."},
      {JoinedUnits(u"m", u"*", 257), JoinedUnits(u"m", u"*", 257), TUnitConversionResult::Success, u"", 1},
      {u"p22", u"p22", TUnitConversionResult::Success, u"", 1},
      {u"p30*m", u"m*p30", TUnitConversionResult::Success, u"", 1},
      {u"c20", u"m", TUnitConversionResult::Success, u"", 1048576},
      {u"s22", u"m", TUnitConversionResult::FailedConverting, u"ergeben mehr als 4096 Glieder."},
      {u"c40", u"m", TUnitConversionResult::FailedConverting, u"tiefer als 32 Stufen definiert."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.from.substr(0, 20) + u" -> " + c.to.substr(0, 20)));
    TUnitConversionProtocol p;
    std::unique_ptr<TAffineConstant> a;
    const bool ok = FindUnitConversion(symbols, c.from, c.to, p, a);
    EXPECT_EQ(ok, c.code == TUnitConversionResult::Success);
    EXPECT_EQ(p.Code, c.code);
    if (ok) {
      ASSERT_NE(a, nullptr);
      // Exact comparison is possible because the expected factors are powers of two.
      EXPECT_EQ(a->factor, c.factor);
      EXPECT_EQ(a->offset, 0);
    } else {
      // The sizes are unsigned: without this check a shorter reason would wrap the subtraction
      // below, and substr would throw.
      ASSERT_GE(p.Reason.size(), c.reasonEnd.size()) << ToUtf8(p.Reason);
      EXPECT_EQ(p.Reason.substr(p.Reason.size() - c.reasonEnd.size()), c.reasonEnd) << ToUtf8(p.Reason);
    }
  }
}

}  // namespace
