// The formula evaluator: turns a formula text into an operator tree, checks
// the types of the tree and calculates a number, a text or a truth value;
// and the routines that evaluate one formula, a condition with an error
// option and the %CALC[...] macros of a text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TS_StavixTree.h"

namespace stavix {

enum class FormulaType : uint8_t { NumType, StringType, BoolType };

// A value that enters a formula as one operand, never as formula text: its
// content cannot change what the formula calculates. A formula refers to the
// n-th literal by LiteralToken(n).
struct TFormulaLiteral {
  String Value;
  bool IsText = false;  // a text operand; else a number (a comma reads as a point)
};
using TFormulaLiterals = std::vector<TFormulaLiteral>;
String LiteralToken(size_t index);
// The characters that make up a literal token; user text holding them is refused.
constexpr char16_t kFormulaLiteralStart = u'\uE000';
constexpr char16_t kFormulaLiteralEnd = u'\uE001';

class TStavix_FormelTree : public TSClass_StavixTree {
  STAVIX_CLASS(TStavix_FormelTree, TSClass_StavixTree)
 public:
  static constexpr int kOpCount = 14;
  // Longer formulas, deeper nesting (brackets or tree levels) and more
  // operators are syntax errors, so no input can exhaust the stack or the time.
  static constexpr size_t kMaxExpressionLength = 32768;
  static constexpr int kMaxNestingDepth = 512;
  static constexpr size_t kMaxOperatorCount = 2048;  // operators and function calls

  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  const String& Expression() const { return FExpression; }
  void SetExpression(const String& text);
  void Calculate();
  bool AddFunction(const String& name, const String& types);
  // Fills the operator names by slot (OpName[1] .. OpName[14]).
  virtual void SetOpNames();
  void InitSpezFunctions();
  // The literals the tokens of the next expressions stand for.
  void SetLiterals(TFormulaLiterals literals) { FLiterals = std::move(literals); }

  int32_t BuildError() const { return FBuildError; }
  // The build error 5 came from the length or nesting cap (not from a type check).
  bool BuildCapExceeded() const { return FBuildCapExceeded; }
  const String& BuildErrorText() const { return FBuildErrorText; }
  FormulaType ExpressionType() const { return FExpressionType; }
  const String& ResultString() const { return FResultString; }
  bool ResultBool() const { return FResultBool; }
  double ResultVal() const { return FResultVal; }
  int32_t CalcError() const { return FCalcError; }
  const String& CalcErrorText() const { return FCalcErrorText; }

  // The position (first character) and slot of the weakest operator outside
  // brackets and quotes; slots above kOpCount are functions (kOpCount + 1 +
  // index in the function list). False when there is none.
  bool FindSplitOperator(StringView text, size_t& position, int& slot) const;
  // Trims and removes brackets that enclose the whole text.
  static String StripOuterBrackets(StringView text);

  std::array<String, kOpCount + 1> OpName;  // index 0 unused
  std::unique_ptr<std::vector<String>> FunctionList;

 protected:
  String FExpression;
  FormulaType FExpressionType = FormulaType::NumType;
  int32_t FBuildError = 0;
  bool FBuildCapExceeded = false;
  String FBuildErrorText;
  int32_t FCalcError = 0;
  String FCalcErrorText;
  String FResultString;
  bool FResultBool = false;
  double FResultVal = 0;
  TFormulaLiterals FLiterals;

  void SetBuildError(int32_t code);
  void SetCalcError(int32_t code);
  // Empties the function list (a descendant that knows no functions).
  void ClearFunctions();

 private:
  struct FunctionInfo {
    String Name;
    String Types;
  };
  std::vector<FunctionInfo> functions_;
  // The slots whose name ends with a character (lower case), in slot order.
  std::array<std::vector<int>, 128> asciiEnds_;
  std::vector<std::pair<char16_t, std::vector<int>>> otherEnds_;
  void PrepareNameEnds();
  const std::vector<int>* SlotsEndingWith(char16_t c) const;
  // Calls onOperator(position, slot, bracket depth) for every operator and
  // function name outside quotes, from right to left.
  template <class OnOperator>
  void ScanOperators(StringView text, OnOperator&& onOperator) const;

  // Builds the subtree of the node from its text.
  void BuildNode(TSClass_StavixTreeNode* node, String text, int depth);
  // Splits the text at its weakest operator: the node takes the operator's
  // name and gets one child per operand, whose texts come back in texts (a
  // leaf takes its text; an error leaves the text unsplit in the node).
  void SplitNode(TSClass_StavixTreeNode* node, String text, std::vector<TSClass_StavixTreeNode*>& children,
                 std::vector<String>& texts);
  FormulaType CheckNodeType(TSClass_StavixTreeNode* node);
  String EvaluateNode(TSClass_StavixTreeNode* node);
  String EvaluateFunction(const String& name, const std::vector<String>& args);
  int OperatorSlot(StringView text) const;
  int FunctionIndex(StringView text) const;
  // The literal of a leaf that is a token; nullptr otherwise.
  const TFormulaLiteral* LeafLiteral(StringView text) const;
};

// Each routine works on a tree of its own.
bool CalcFormulaValue(const String& text, double& value);
bool CalcFormulaValue(const String& text, double& value, const TFormulaLiterals& literals);
bool CalcFormulaValueMsg(const String& text, double& value, String& message);
// Raises EStavixError with the error text when the formula fails and carries
// no OnError option.
bool CalcFormulaCondition(const String& text);
bool CalcFormulaCondition(const String& text, const TFormulaLiterals& literals);
void EvaluateCalcMacro(const String& macro, bool useLocale, String& result, double elevation,
                       const TFormulaLiterals* literals = nullptr);
void ReplaceCalcMacros(const String& text, bool useLocale, String& result, double elevation,
                       const TFormulaLiterals* literals = nullptr);

}  // namespace stavix
