// Feeds arbitrary formulas to the formula evaluator, chosen by the first
// byte: a number formula (with its error message), a condition, a text with
// %CALC[...] macros, and a formula over literal operands taken from the
// input. The evaluator refuses a text beyond its length and nesting caps
// with an error; it must never recurse or work beyond them.
#include "FuzzInput.h"
#include "core/Ext_Str.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/Stavix_FormelTree.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    AddDictionaryClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  try {
    switch (in.Selector % 4) {
      case 0: {
        double value = 0;
        String message;
        (void)CalcFormulaValueMsg(in.RestText(), value, message);
        break;
      }
      case 1:
        (void)CalcFormulaCondition(in.RestText());
        break;
      case 2: {
        String result;
        ReplaceCalcMacros(in.RestText(), (in.Selector & 4) != 0, result, 12.5);
        break;
      }
      case 3: {  // literals: the first two parts are operands, the third the formula
        const auto parts = in.Parts(3);
        TFormulaLiterals literals{{FromUtf8(parts[0]), false}, {FromUtf8(parts[1]), true}};
        const String formula = FromUtf8(parts[2]) + u"+" + LiteralToken(0);
        double value = 0;
        (void)CalcFormulaValue(formula, value, literals);
        (void)CalcFormulaCondition(u"(" + LiteralToken(1) + u"=" + FromUtf8(parts[2]) + u")", literals);
        break;
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
