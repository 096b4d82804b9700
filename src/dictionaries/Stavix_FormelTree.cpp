// The formula evaluator. Every node of the operator tree evaluates to a text:
// a number in the general format with at most 15 significant digits and a
// point, a truth value as 1 or 0, a text with its enclosing apostrophes.
// Arithmetic faults are found by finiteness checks of each result; the
// thread's floating-point state is never touched.
#include "dictionaries/Stavix_FormelTree.h"

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"

namespace stavix {

// Turns a formula text into a tree by splitting it repeatedly at its weakest operator, checks
// types from the leaves up, then calculates by passing texts from child to parent. SetExpression
// does the first two steps and Calculate the last, so operator names, functions and literals must
// be in place before SetExpression runs. Build and calculation codes stay in the tree for the
// caller to ask, while math faults leave Calculate as EStavixError. The free routines at the end
// work on a fresh tree per formula and turn its state into a value, a message or a condition.
STAVIX_IMPLEMENT_CLASS(TStavix_FormelTree, TSClass_StavixTree)

namespace {

constexpr int kSlotPlus = 1, kSlotMinus = 2, kSlotMul = 3, kSlotDiv = 4, kSlotEq = 5, kSlotLess = 6,
              kSlotGreater = 7, kSlotNotEq = 8, kSlotLessEq = 9, kSlotGreaterEq = 10, kSlotOr = 11,
              kSlotAnd = 12, kSlotNot = 13, kSlotPower = 14;
// Indexed by slot; the lowest strength is split first and so binds loosest. In 1+2*3 the plus (3)
// is split before the times (4). A not (1) stands below the comparisons (2), so not 1=2 means not
// (1=2). The words or and and share 0, so a or b and c groups as (a or b) and c. The order must
// match the slot constants and the names in SetOpNames.
constexpr int kSlotStrength[TStavix_FormelTree::kOpCount + 1] = {0, 3, 3, 4, 4, 2, 2, 2, 2, 2, 2, 0, 0, 1, 5};
constexpr int kFunctionStrength = 5;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// An empty name is no alpha name, so AddFunction refuses it. ScanOperators uses the same test to
// decide which names need a word boundary.
bool IsAlphaName(StringView name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (!IsAsciiLetter(c)) return false;
  return true;
}

String BuildErrorTextOf(int32_t code) {
  switch (code) {
    case 0: return u"kein Fehler";
    case 1: return u"falsche Argumentzahl bei Operator";
    case 2: return u"falscher Typ bei Operator";
    case 3: return u"falsche Argumentzahl bei Funktion";
    case 4: return u"falscher Typ bei Funktion";
    case 5: return u"Syntax-Fehler";
    default: return u"unbekannter Fehler";
  }
}

// Arithmetic faults that the calculation raises (overflow, invalid operation).
[[noreturn]] void RaiseMathError(const char16_t* text) { throw EStavixError(0, text); }

// The value of an operand text; an empty or unreadable text counts 0.
long double ReadNumber(StringView text) {
  bool ok;
  double v = Ext_Str::TextToFloatCheck(text, ok);
  return ok ? v : 0;
}

// A finite result within the range of a stored value, written as a number text.
String NumberText(long double value) {
  if (std::isnan(value)) RaiseMathError(u"Invalid floating point operation");
  if (!std::isfinite(value) || std::fabs(value) > static_cast<long double>(DBL_MAX))
    RaiseMathError(u"Floating point overflow");
  return Ext_Str::FloatToDotStr(static_cast<double>(value));
}

String BoolText(bool value) { return value ? u"1" : u"0"; }

// An apostrophe inside the text makes this false: 'ab' passes, 'a'b' does not. The length test
// keeps a lone apostrophe from counting as both ends.
bool IsQuotedText(StringView text) {
  if (text.size() < 2 || text.front() != u'\'' || text.back() != u'\'') return false;
  return text.substr(1, text.size() - 2).find(u'\'') == StringView::npos;
}

// Drops the first and last character without looking at them, so the caller must pass a text that
// carries its apostrophes. The empty text of a failed node stays empty.
String Unquote(StringView text) { return text.size() >= 2 ? String(text.substr(1, text.size() - 2)) : String(); }

// Half-way cases go to the even neighbour, whatever the rounding mode.
long double RoundHalfEven(long double v) {
  long double f = std::floor(v);
  long double diff = v - f;
  if (diff > 0.5L) return f + 1;
  if (diff < 0.5L) return f;
  return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

String ReverseText(StringView s) {
  String r;
  r.reserve(s.size());
  for (size_t i = s.size(); i > 0;) {
    --i;
    // a surrogate pair stays in its order
    if (i > 0 && s[i] >= 0xDC00 && s[i] <= 0xDFFF && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF) {
      r += s[i - 1];
      r += s[i];
      --i;
    } else {
      r += s[i];
    }
  }
  return r;
}

}  // namespace

// The inverse of LeafLiteral: index 12 becomes the start character, the digits 12 and the end
// character.
String LiteralToken(size_t index) {
  String r(1, kFormulaLiteralStart);
  for (char c : std::to_string(index)) r += char16_t(c);
  r += kFormulaLiteralEnd;
  return r;
}

// ---------------------------------------------------------------- set-up

void TStavix_FormelTree::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Names and functions come before SetExpression, which builds its lookup lists from both. The
  // empty expression at the end puts the error texts and results into their neutral state.
  SetOpNames();
  FunctionList = std::make_unique<std::vector<String>>();
  functions_.clear();
  InitSpezFunctions();
  SetExpression(String());
}

void TStavix_FormelTree::FreeRuntimeFields() {
  FunctionList.reset();
  functions_.clear();
  inherited::FreeRuntimeFields();
}

void TStavix_FormelTree::SetOpNames() {
  static const char16_t* const names[kOpCount + 1] = {u"",  u"+",  u"-",  u"*",  u"/",  u"=",   u"<",  u">",
                                                      u"<>", u"<=", u">=", u"or", u"and", u"not", u"^"};
  // Slot 0 stays empty, since OperatorSlot returns 0 for no operator. A descendant that leaves a
  // name empty switches that operator off: PrepareNameEnds and OperatorSlot both skip empty names.
  for (int i = 0; i <= kOpCount; ++i) OpName[size_t(i)] = names[i];
}

// The first letter of types is the result, the rest are the arguments: z is a number, s a text, b
// a truth value. So zzz takes two numbers and returns one. Names are not checked for duplicates;
// the earlier entry wins in the scan and in FunctionIndex. EvaluateFunction needs a branch for a
// new name, or it yields an empty text.
bool TStavix_FormelTree::AddFunction(const String& name, const String& types) {
  if (!IsAlphaName(name) || types.empty()) return false;
  for (char16_t c : types)
    if (c != u'z' && c != u's' && c != u'b') return false;
  if (!FunctionList) FunctionList = std::make_unique<std::vector<String>>();
  FunctionList->push_back(name + u" " + types);
  // The position in this list fixes the function's slot: the first entry is slot 15, kOpCount + 1.
  // FunctionList holds the same entries as display texts, so both lists have to change together.
  functions_.push_back({name, types});
  PrepareNameEnds();
  return true;
}

void TStavix_FormelTree::ClearFunctions() {
  if (FunctionList) FunctionList->clear();
  functions_.clear();
  PrepareNameEnds();
}

void TStavix_FormelTree::InitSpezFunctions() {
  if (FunctionList) FunctionList->clear();
  functions_.clear();
  static const char16_t* const list[][2] = {
      {u"max", u"zzz"},     {u"min", u"zzz"},    {u"sin", u"zz"},      {u"cos", u"zz"},     {u"tan", u"zz"},
      {u"arctan", u"zz"},   {u"arcsin", u"zz"},  {u"arccos", u"zz"},   {u"cotan", u"zz"},   {u"secant", u"zz"},
      {u"cosecant", u"zz"}, {u"exp", u"zz"},     {u"ln", u"zz"},       {u"log", u"zz"},     {u"sqr", u"zz"},
      {u"sqrt", u"zz"},     {u"abs", u"zz"},     {u"round", u"zz"},    {u"concat", u"sss"}, {u"reverse", u"ss"}};
  for (const auto& f : list) AddFunction(f[0], f[1]);
  PrepareNameEnds();
}

// Lists the slots by the last character of their names, so the scan compares just the names that
// can end at a given place. With the built-in set, d leads to 12 (and) and 32 (round). Slots are
// added in rising order, which ScanOperators relies on. It has to run again after a change to
// names or functions.
void TStavix_FormelTree::PrepareNameEnds() {
  for (auto& l : asciiEnds_) l.clear();
  otherEnds_.clear();
  const int slotCount = kOpCount + int(functions_.size());
  for (int s = 1; s <= slotCount; ++s) {
    const String& name = s <= kOpCount ? OpName[size_t(s)] : functions_[size_t(s - kOpCount - 1)].Name;
    if (name.empty()) continue;
    const char16_t c = LowCaseAscii(name.back());
    if (c < 128) {
      asciiEnds_[c].push_back(s);
      continue;
    }
    auto it = std::find_if(otherEnds_.begin(), otherEnds_.end(), [c](const auto& e) { return e.first == c; });
    if (it == otherEnds_.end()) it = otherEnds_.insert(otherEnds_.end(), {c, {}});
    it->second.push_back(s);
  }
}

// The pointer refers into the lists and is valid until PrepareNameEnds runs again. A null means
// that no name ends with this character.
const std::vector<int>* TStavix_FormelTree::SlotsEndingWith(char16_t c) const {
  c = LowCaseAscii(c);
  if (c < 128) return asciiEnds_[c].empty() ? nullptr : &asciiEnds_[c];
  for (const auto& e : otherEnds_)
    if (e.first == c) return &e.second;
  return nullptr;
}

void TStavix_FormelTree::SetBuildError(int32_t code) {
  FBuildError = code;
  FBuildErrorText = BuildErrorTextOf(code);
}

void TStavix_FormelTree::SetCalcError(int32_t code) {
  FCalcError = code;
  FCalcErrorText = code == 0 ? u"kein Berechnungsfehler" : code == 1 ? u"Division durch Null" : u"benutzerdefinierter Fehler";
}

// ---------------------------------------------------------------- splitting

String TStavix_FormelTree::StripOuterBrackets(StringView text) {
  String s = Ext_Str::Trim(text);
  while (!s.empty() && s.front() == u'(') {
    bool quoted = false;
    int depth = 0;
    size_t match = String::npos;
    for (size_t i = 0; i < s.size(); ++i) {
      char16_t c = s[i];
      if (c == u'\'') quoted = !quoted;
      if (quoted) continue;
      if (c == u'(') ++depth;
      if (c == u')' && --depth == 0) {
        match = i;
        break;
      }
    }
    if (match != s.size() - 1) break;
    s = Ext_Str::Trim(StringView(s).substr(1, s.size() - 2));
  }
  return s;
}

// Depth is counted from the right end, so a closing bracket raises it and an opening one lowers
// it. The callback must not change the names or functions, because the loop holds pointers into
// their lists.
template <class OnOperator>
void TStavix_FormelTree::ScanOperators(StringView text, OnOperator&& onOperator) const {
  bool quoted = false;
  int depth = 0;
  const size_t n = text.size();
  auto nameAt = [&](int s) -> const String& {
    return s <= kOpCount ? OpName[size_t(s)] : functions_[size_t(s - kOpCount - 1)].Name;
  };
  for (size_t i = n; i-- > 0;) {
    const char16_t c = text[i];
    if (c == u'\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == u')') {
      ++depth;
      continue;
    }
    if (c == u'(') {
      --depth;
      continue;
    }
    // Every name that ends here is tried in slot order; after a match the
    // remaining names are tried where the matched one begins.
    size_t cur = i;
    // After a match, later slots alone are tried at its first character. This keeps <= (slot 9)
    // from being followed by a second match of its own < (slot 6).
    int nextSlot = 1;
    for (bool matched = true; matched;) {
      matched = false;
      const std::vector<int>* slots = SlotsEndingWith(text[cur]);
      if (!slots) break;
      for (int s : *slots) {
        if (s < nextSlot) continue;
        const String& name = nameAt(s);
        const size_t len = name.size();
        if (len > cur + 1) continue;
        const size_t start = cur + 1 - len;
        bool same = true;
        for (size_t k = 0; k < len && same; ++k) same = LowCaseAscii(text[start + k]) == LowCaseAscii(name[k]);
        if (!same) continue;
        const char16_t before = start > 0 ? text[start - 1] : u'\0';
        const char16_t after = cur + 1 < n ? text[cur + 1] : u'\0';
        // <=, >= and <> are not taken for their parts
        if ((name == u"<" || name == u">") && after == u'=') continue;
        if (name == u"<" && after == u'>') continue;
        if (name == u">" && before == u'<') continue;
        // Slot order offers = (5) before <= (9) and >= (10) at the same end character, so without
        // this test the shorter name would take the match.
        if (name == u"=" && (before == u'<' || before == u'>')) continue;
        // word operators and functions stand apart from letters
        if (IsAlphaName(name) && (IsAsciiLetter(before) || IsAsciiLetter(after))) continue;
        onOperator(start, s, depth);
        cur = start;
        nextSlot = s + 1;
        matched = true;
        break;
      }
    }
    // The scan goes on to the left of the last match, so the characters of a recognised name are
    // not examined again.
    i = cur;
  }
}

// Lowest bracket depth counts first, then lowest strength. Because the scan runs from the right
// and an equal candidate does not replace the one found, chains group to the left: 8-3-2 splits at
// the second minus into 8-3 and 2, which gives 3. By the same rule 2^3^2 is (2^3)^2, or 64.
bool TStavix_FormelTree::FindSplitOperator(StringView text, size_t& position, int& slot) const {
  bool found = false, bestIsFunction = false;
  int bestDepth = 0, bestStrength = 0;
  ScanOperators(text, [&](size_t start, int s, int depth) {
    const bool isFunction = s > kOpCount;
    const int strength = isFunction ? kFunctionStrength : kSlotStrength[s];
    // Among equally strong candidates the rightmost one wins; an operator
    // left of a function still takes the function as its operand
    // (2^sqrt(4) is 2^(sqrt(4))).
    if (!found || depth < bestDepth || (depth == bestDepth && strength < bestStrength) ||
        (depth == bestDepth && strength == bestStrength && bestIsFunction && !isFunction)) {
      found = true;
      bestDepth = depth;
      bestStrength = strength;
      bestIsFunction = isFunction;
      position = start;
      slot = s;
    }
  });
  return found;
}

// ---------------------------------------------------------------- building

void TStavix_FormelTree::SetExpression(const String& text) {
  PrepareNameEnds();  // the names as they are now (descendants may rename them)
  if (GetItems()) GetItems()->FreeAll();
  SetCalcError(0);
  SetBuildError(0);
  FBuildCapExceeded = false;
  FExpressionType = FormulaType::NumType;
  FResultString.clear();
  FResultBool = false;
  FResultVal = 0;
  // blanks right after a bracket go
  String e;
  e.reserve(text.size());
  for (char16_t c : text) {
    if (c == u' ' && !e.empty() && (e.back() == u'(' || e.back() == u')')) continue;
    e += c;
  }
  FExpression = e;
  // The limit applies to the text after the blanks behind brackets are gone.
  if (FExpression.size() > kMaxExpressionLength) {
    FBuildCapExceeded = true;
    SetBuildError(5);
    return;
  }
  bool quoted = false;
  int depth = 0;
  for (char16_t c : FExpression) {
    if (c == u'\'') quoted = !quoted;
    if (quoted) continue;
    // Tested before splitting starts, as each enclosing pair costs StripOuterBrackets another
    // pass. 512 open brackets are accepted and the 513th is refused; brackets in quoted text are
    // not counted.
    if (c == u'(' && ++depth > kMaxNestingDepth) {
      FBuildCapExceeded = true;
      SetBuildError(5);
      return;
    }
    if (c == u')') --depth;
  }
  // Each operator and function becomes a node, and each node costs a pass
  // over its text: bounding their number bounds the work of the build.
  size_t operators = 0;
  ScanOperators(FExpression, [&](size_t, int, int) { ++operators; });
  if (operators > kMaxOperatorCount) {
    FBuildCapExceeded = true;
    SetBuildError(5);
    return;
  }
  String root = StripOuterBrackets(FExpression);
  if (root.empty()) return;
  TSClass_StavixTreeNode* node = GetItems()->AddChild(nullptr, String());
  BuildNode(node, std::move(root), 1);
  // Types can be checked only once the whole tree stands, since a node's type rests on those of
  // its children. After a failed build this returns at once and keeps the code already set.
  FExpressionType = CheckNodeType(node);
}

// The depth limit also covers chains without brackets, because left grouping makes the tree one
// level deeper per operator. In 1+1+1 and so on, 511 plus signs put the leftmost leaf on level
// 512, and one more exceeds the limit. After an error, the siblings still to be built just keep
// their texts.
void TStavix_FormelTree::BuildNode(TSClass_StavixTreeNode* node, String text, int depth) {
  if (FBuildError == 0 && depth > kMaxNestingDepth) {
    FBuildCapExceeded = true;
    SetBuildError(5);
  }
  if (FBuildError != 0) {
    node->SetText(text);  // left unsplit
    return;
  }
  // A node keeps only its final text (an operator's name or a leaf), and the
  // operands' texts travel down the recursion: the levels of a deep tree hold
  // no copies of the long texts above them.
  std::vector<TSClass_StavixTreeNode*> children;
  std::vector<String> texts;
  SplitNode(node, std::move(text), children, texts);
  for (size_t i = 0; i < children.size(); ++i) BuildNode(children[i], std::move(texts[i]), depth + 1);
}

// Each failure is detected before a child is added, so a node with an error has no children.
// Children are added from left to right, and EvaluateNode reads its operands by that order. Adding
// the children and recursing are kept apart so that this text is released before the next level
// starts.
void TStavix_FormelTree::SplitNode(TSClass_StavixTreeNode* node, String text,
                                   std::vector<TSClass_StavixTreeNode*>& children, std::vector<String>& texts) {
  size_t pos = 0;
  int slot = 0;
  if (!FindSplitOperator(text, pos, slot)) {
    node->SetText(StripOuterBrackets(text));
    return;
  }
  auto fail = [&](int32_t code) {
    SetBuildError(code);
    node->SetText(text);
  };
  TSClass_StavixTreeNodes* items = GetItems();
  if (slot > kOpCount) {
    const FunctionInfo& f = functions_[size_t(slot - kOpCount - 1)];
    // A function node has its arguments and nothing else (no text before it).
    if (!Ext_Str::Trim(StringView(text).substr(0, pos)).empty()) return fail(5);
    // The brackets of the call go here, so max(1|2) leaves 1|2 to be cut at the bars.
    const String rest = StripOuterBrackets(StringView(text).substr(pos + f.Name.size()));
    std::vector<String> args;
    bool quoted = false;
    int level = 0;
    size_t start = 0;
    // Runs one step past the end with a made-up bar, which closes the last argument even when a
    // quote or bracket is still open. For 1|2 the real bar at index 1 yields 1 and the step at
    // index 3 yields 2. Bars inside brackets belong to a nested call and are left for its own
    // split.
    for (size_t i = 0; i <= rest.size(); ++i) {
      const char16_t c = i < rest.size() ? rest[i] : u'|';
      if (c == u'\'') quoted = !quoted;
      if (quoted && i < rest.size()) continue;
      if (c == u'(') ++level;
      if (c == u')') --level;
      if (c == u'|' && (level == 0 || i == rest.size())) {
        args.push_back(StripOuterBrackets(StringView(rest).substr(start, i - start)));
        start = i + 1;
      }
    }
    // The first type letter is the result and takes no argument.
    const size_t argCount = f.Types.size() - 1;
    if (args.size() != argCount) return fail(3);
    for (const String& a : args)
      if (a.empty()) return fail(3);
    node->SetText(f.Name);
    for (String& a : args) {
      children.push_back(items->AddChild(node, String()));
      texts.push_back(std::move(a));
    }
    return;
  }
  const String& name = OpName[size_t(slot)];
  String left = StripOuterBrackets(StringView(text).substr(0, pos));
  String right = StripOuterBrackets(StringView(text).substr(pos + name.size()));
  // A text before not means it was chosen as the weakest operator with something on its left. 1=1
  // and not 2=3 is fine because and is split first; a not to the right of a comparison needs its
  // own brackets.
  if (slot == kSlotNot && !left.empty()) return fail(1);
  node->SetText(name);
  // A minus with nothing on its left becomes a node with one child, and CheckNodeType and
  // EvaluateNode tell negation from subtraction by that count. As minus is weaker than the power,
  // -2^2 is -(2^2), or -4.
  if (slot != kSlotNot && !(slot == kSlotMinus && left.empty())) {
    children.push_back(items->AddChild(node, String()));
    texts.push_back(std::move(left));
  }
  children.push_back(items->AddChild(node, String()));
  texts.push_back(std::move(right));
}

// The comparison is exact although the scan ignores ASCII case: SplitNode stores the name from
// OpName, not the spelling in the formula, so AND arrives here as and.
int TStavix_FormelTree::OperatorSlot(StringView text) const {
  for (int s = 1; s <= kOpCount; ++s)
    if (!OpName[size_t(s)].empty() && OpName[size_t(s)] == text) return s;
  return 0;
}

int TStavix_FormelTree::FunctionIndex(StringView text) const {
  for (size_t i = 0; i < functions_.size(); ++i)
    if (functions_[i].Name == text) return int(i);
  return -1;
}

// Looked up once for the type check and again for the calculation, so the literals must not be
// exchanged between SetExpression and Calculate. The returned pointer refers into FLiterals.
const TFormulaLiteral* TStavix_FormelTree::LeafLiteral(StringView text) const {
  if (text.size() < 3 || text.front() != kFormulaLiteralStart || text.back() != kFormulaLiteralEnd) return nullptr;
  size_t index = 0;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    // Stopping as soon as the index exceeds the list size keeps a long row of digits from
    // overflowing it.
    if (text[i] < u'0' || text[i] > u'9' || index > FLiterals.size()) return nullptr;
    index = index * 10 + size_t(text[i] - u'0');
  }
  return index < FLiterals.size() ? &FLiterals[index] : nullptr;
}

// ---------------------------------------------------------------- types

FormulaType TStavix_FormelTree::CheckNodeType(TSClass_StavixTreeNode* node) {
  constexpr FormulaType Num = FormulaType::NumType, Str = FormulaType::StringType, Bool = FormulaType::BoolType;
  if (FBuildError != 0 || !node) return Num;
  const String text = node->Text();
  std::vector<FormulaType> types;
  for (TSClass_StavixTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) types.push_back(CheckNodeType(c));
  const int slot = OperatorSlot(text);
  if (slot != 0) {
    const size_t n = types.size();
    if ((slot == kSlotNot && n != 1) || (slot == kSlotMinus && n != 1 && n != 2) ||
        (slot != kSlotNot && slot != kSlotMinus && n != 2)) {
      SetBuildError(1);
      return Num;
    }
    auto all = [&](FormulaType t) {
      for (FormulaType x : types)
        if (x != t) return false;
      return true;
    };
    switch (slot) {
      case kSlotPlus: case kSlotMinus: case kSlotMul: case kSlotDiv: case kSlotPower:
        if (!all(Num)) SetBuildError(2);
        return Num;
      case kSlotOr: case kSlotAnd: case kSlotNot:
        if (!all(Bool)) SetBuildError(2);
        return Bool;
      // The six comparisons accept any type as long as both sides agree, so two texts or two truth
      // values can be compared as well.
      default:
        if (types[0] != types[1]) SetBuildError(2);
        return Bool;
    }
  }
  const int fi = FunctionIndex(text);
  if (fi >= 0) {
    const String& t = functions_[size_t(fi)].Types;
    if (types.size() != t.size() - 1) {
      SetBuildError(3);
      return Num;
    }
    auto letterType = [&](char16_t l) { return l == u's' ? Str : l == u'b' ? Bool : Num; };
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i] != letterType(t[i + 1])) SetBuildError(4);
    return letterType(t[0]);
  }
  if (const TFormulaLiteral* lit = LeafLiteral(text)) {
    if (lit->IsText) return Str;
    if (!Ext_Str::IsNumericText(lit->Value)) SetBuildError(5);
    return Num;
  }
  // A token character outside a valid token is refused here, before the quoted-text test, so it is
  // an error inside apostrophes too.
  if (text.find(kFormulaLiteralStart) != String::npos || text.find(kFormulaLiteralEnd) != String::npos) {
    SetBuildError(5);
    return Num;
  }
  if (IsQuotedText(text)) return Str;
  if (!Ext_Str::IsNumericText(text)) SetBuildError(5);
  return Num;
}

// ---------------------------------------------------------------- calculation

namespace {

// Keeps the caller's floating-point state: the exception flags that an
// overflow or an invalid operation raises on the way are dropped again (the
// evaluator reports those errors itself), and flags raised before stay.
class FloatingPointStateKeeper {
 public:
  // Besides saving the state, feholdexcept switches to non-stop mode. An overflow then yields
  // infinity for NumberText to find instead of trapping.
  FloatingPointStateKeeper() { std::feholdexcept(&env_); }
  ~FloatingPointStateKeeper() { std::fesetenv(&env_); }
  FloatingPointStateKeeper(const FloatingPointStateKeeper&) = delete;
  FloatingPointStateKeeper& operator=(const FloatingPointStateKeeper&) = delete;

 private:
  std::fenv_t env_;
};

}  // namespace

void TStavix_FormelTree::Calculate() {
  TSClass_StavixTreeNode* root = RootNode();
  if (FBuildError != 0 || !root) return;
  // Restores the state on leaving the method, also when a math fault is thrown out of
  // EvaluateNode.
  FloatingPointStateKeeper keeper;
  SetCalcError(0);
  const String r = EvaluateNode(root);
  // Just the field of the expression's type is written; the others keep the neutral values from
  // SetExpression. If a calculation code was set, the field holds a substitute such as 0, so
  // CalcError has to be read first.
  switch (FExpressionType) {
    case FormulaType::NumType: FResultVal = double(ReadNumber(r)); break;
    case FormulaType::StringType: FResultString = Unquote(r); break;
    case FormulaType::BoolType: FResultBool = ReadNumber(r) != 0; break;
  }
}

String TStavix_FormelTree::EvaluateNode(TSClass_StavixTreeNode* node) {
  const String text = node->Text();
  std::vector<String> v;
  // All operands are evaluated before the operator looks at them, so or and and do not cut short:
  // 1=1 or 1/0=1 still sets the division error.
  for (TSClass_StavixTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) v.push_back(EvaluateNode(c));
  const int slot = OperatorSlot(text);
  if (slot != 0) {
    auto num = [&](size_t i) { return i < v.size() ? ReadNumber(v[i]) : 0.0L; };
    switch (slot) {
      case kSlotPlus: return NumberText(num(0) + num(1));
      case kSlotMinus: return NumberText(v.size() == 1 ? -num(0) : num(0) - num(1));
      case kSlotMul: return NumberText(num(0) * num(1));
      case kSlotDiv:
        // Division by zero sets a code and lets the calculation go on, unlike the power and cotan
        // cases, which throw.
        if (num(1) == 0) {
          SetCalcError(1);
          return String();
        }
        return NumberText(num(0) / num(1));
      case kSlotPower: {
        const long double b = num(0), e = num(1);
        // Both cases are caught before std::pow, whose NaN or infinity would lose the cause:
        // 0^(-1) would otherwise be reported as an overflow. A negative base with a whole exponent
        // is fine, so (-2)^3 gives -8.
        if (b < 0 && e != std::trunc(e)) RaiseMathError(u"Invalid floating point operation");
        if (b == 0 && e < 0) RaiseMathError(u"Floating point division by zero");
        return NumberText(std::pow(b, e));
      }
      case kSlotOr: return BoolText(num(0) == 1 || num(1) == 1);
      case kSlotAnd: return BoolText(num(0) == 1 && num(1) == 1);
      case kSlotNot: return NumberText(1 - num(0));
      default: {
        if (v.size() < 2) return BoolText(false);
        int cmp;
        // CheckNodeType has made sure that both sides have the same type, so the leading
        // apostrophe of the left one is enough to choose text comparison. Truth values are
        // compared as the numbers 1 and 0.
        if (!v[0].empty() && v[0].front() == u'\'') {
          cmp = v[0] < v[1] ? -1 : v[0] > v[1] ? 1 : 0;
        } else {
          const long double a = num(0), b = num(1);
          cmp = a < b ? -1 : a > b ? 1 : 0;
        }
        switch (slot) {
          case kSlotEq: return BoolText(cmp == 0);
          case kSlotLess: return BoolText(cmp < 0);
          case kSlotGreater: return BoolText(cmp > 0);
          case kSlotNotEq: return BoolText(cmp != 0);
          case kSlotLessEq: return BoolText(cmp <= 0);
          default: return BoolText(cmp >= 0);
        }
      }
    }
  }
  if (FunctionIndex(text) >= 0) return EvaluateFunction(text, v);
  if (const TFormulaLiteral* lit = LeafLiteral(text))
    return lit->IsText ? u"'" + lit->Value + u"'" : NumberText(ReadNumber(lit->Value));
  return text;
}

// Relies on CheckNodeType for the number and types of the arguments. The names are matched
// exactly, in the spelling used by InitSpezFunctions. Angles are in radians, as in the standard
// library.
String TStavix_FormelTree::EvaluateFunction(const String& name, const std::vector<String>& args) {
  auto arg = [&](size_t i) { return i < args.size() ? ReadNumber(args[i]) : 0.0L; };
  auto text = [&](size_t i) { return i < args.size() ? Unquote(args[i]) : String(); };
  const long double x = arg(0);
  // The winning argument's text is returned as it is, without formatting it again: max(2|5) hands
  // on the text 5. On a tie both max and min return the second argument.
  if (name == u"max") return arg(1) >= arg(0) ? args.at(1) : args.at(0);
  if (name == u"min") return arg(1) > arg(0) ? args.at(0) : args.at(1);
  if (name == u"sin") return NumberText(std::sin(x));
  if (name == u"cos") return NumberText(std::cos(x));
  if (name == u"tan") return NumberText(std::tan(x));
  if (name == u"arctan") return NumberText(std::atan(x));
  if (name == u"arcsin" || name == u"arccos") {
    if (x < -1 || x > 1) RaiseMathError(u"Invalid floating point operation");
    return NumberText(name == u"arcsin" ? std::asin(x) : std::acos(x));
  }
  if (name == u"cotan" || name == u"secant" || name == u"cosecant") {
    const long double d = name == u"cotan" ? std::tan(x) : name == u"secant" ? std::cos(x) : std::sin(x);
    // The divisor is tested first, as 1/0 would give infinity and be reported as an overflow.
    if (d == 0) RaiseMathError(u"Floating point division by zero");
    return NumberText(1 / d);
  }
  if (name == u"exp") return NumberText(std::exp(x));
  if (name == u"ln" || name == u"log") {
    if (x <= 0) {
      // Codes 7 and 8 get their specific messages in CalcValue; SetCalcError itself gives them the
      // general text for codes other than 0 and 1.
      SetCalcError(7);
      return String();
    }
    return NumberText(name == u"ln" ? std::log(x) : std::log10(x));
  }
  if (name == u"sqr") return NumberText(x * x);
  if (name == u"sqrt") {
    if (x < 0) {
      SetCalcError(8);
      return String();
    }
    return NumberText(std::sqrt(x));
  }
  if (name == u"abs") return NumberText(std::fabs(x));
  if (name == u"round") return NumberText(RoundHalfEven(x));
  if (name == u"concat") return u"'" + text(0) + text(1) + u"'";
  if (name == u"reverse") return u"'" + ReverseText(text(0)) + u"'";
  // a function added to the list without a calculation
  return String();
}

// ---------------------------------------------------------------- routines

namespace {

StavixPtr<TStavix_FormelTree> NewTree(const TFormulaLiterals* literals) {
  auto tree = TS_Stavix::CreateRoot<TStavix_FormelTree>();
  // Must come before SetExpression, whose type check already looks the tokens up.
  if (literals) tree->SetLiterals(*literals);
  return tree;
}

// The value is written on success alone; on failure the caller's variable keeps its content. Build
// errors, calculation codes and thrown math faults all end as false, with the reason in message if
// one was passed.
bool CalcValue(const String& text, double& value, const TFormulaLiterals* literals, String* message) {
  if (message) message->clear();
  try {
    auto tree = NewTree(literals);
    tree->SetExpression(text);
    if (tree->BuildError() != 0) {
      if (message) *message = tree->BuildErrorText();
      return false;
    }
    tree->Calculate();
    if (tree->CalcError() != 0) {
      if (message)
        *message = tree->CalcError() == 7   ? GetMessage(7525)
                   : tree->CalcError() == 8 ? GetMessage(7526)
                                            : tree->CalcErrorText();
      return false;
    }
    value = tree->ResultVal();
    return true;
  } catch (const EStavixError& e) {
    if (message) *message = e.Message();
  } catch (const std::exception& e) {
    if (message) *message = FromUtf8(e.what());
  }
  return false;
}

bool CalcCondition(const String& text, const TFormulaLiterals* literals) {
  // The error option is the content of the last bracket group.
  String option;
  const size_t close = text.rfind(u']');
  if (close != String::npos) {
    int depth = 0;
    // Walks back from the last closing bracket to its partner. In 1/0=1 [OnError:Result=false] the
    // option is the text between the brackets, and the formula is what stands before the first
    // opening bracket, trimmed to 1/0=1.
    for (size_t i = close + 1; i-- > 0;) {
      if (text[i] == u']') ++depth;
      if (text[i] == u'[' && --depth == 0) {
        option = text.substr(i + 1, close - i - 1);
        break;
      }
    }
  }
  const bool onErrorFalse = SameText(option, u"OnError:Result=false");
  const bool onErrorTrue = SameText(option, u"OnError:Result=true");
  const String formula = Ext_Str::Trim(StringView(text).substr(0, text.find(u'[')));
  auto tree = NewTree(literals);
  tree->SetExpression(formula);
  String error;
  // A condition beyond the caps is refused whatever its error option says: it
  // was never evaluated, so it is neither true nor false.
  if (tree->BuildCapExceeded())
    throw EStavixError::CreateResFmt(6016, {formula.size() > 80 ? formula.substr(0, 80) + u"..." : formula});
  if (tree->BuildError() != 0) {
    error = tree->BuildErrorText();
  } else {
    tree->Calculate();
    if (tree->CalcError() != 0) error = tree->CalcErrorText();
  }
  if (!error.empty()) {
    if (onErrorFalse) return false;
    if (onErrorTrue) return true;
    throw EStavixError(0, error);
  }
  return tree->ResultBool();
}

}  // namespace

bool CalcFormulaValue(const String& text, double& value) { return CalcValue(text, value, nullptr, nullptr); }

bool CalcFormulaValue(const String& text, double& value, const TFormulaLiterals& literals) {
  return CalcValue(text, value, &literals, nullptr);
}

bool CalcFormulaValueMsg(const String& text, double& value, String& message) {
  return CalcValue(text, value, nullptr, &message) && message.empty();
}

bool CalcFormulaCondition(const String& text) { return CalcCondition(text, nullptr); }

bool CalcFormulaCondition(const String& text, const TFormulaLiterals& literals) {
  return CalcCondition(text, &literals);
}

// An empty result stands for a failure or an empty expression. For %CALC[2+3@m] the first five
// characters go, then the brackets, leaving 2+3@m; the part behind the first @ is the unit m and
// 2+3 is calculated.
void EvaluateCalcMacro(const String& macro, bool useLocale, String& result, double elevation,
                       const TFormulaLiterals* literals) {
  result.clear();
  StringView m = macro.size() > 5 ? StringView(macro).substr(5) : StringView();
  while (!m.empty() && (m.front() == u' ' || m.front() == u'[')) m.remove_prefix(1);
  while (!m.empty() && (m.back() == u' ' || m.back() == u']')) m.remove_suffix(1);
  String unit;
  const size_t at = m.find(u'@');
  if (at != StringView::npos) {
    unit = String(m.substr(at + 1));
    m = m.substr(0, at);
  }
  String expression = Ext_Str::TrimRight(m);
  if (expression.empty()) return;
  // Decimal commas become points for the parser. The unit was split off before and keeps its
  // characters, and literal values are untouched because the expression holds just their tokens.
  for (char16_t& c : expression) {
    if (c == u',') c = u'.';
    if (c == u'<') c = u' ';
  }
  double value = 0;
  if (!CalcValue(expression, value, literals, nullptr)) return;
  Ext_Str::TLocaleSettings dot;
  dot.DecimalSeparator = u'.';
  const Ext_Str::TLocaleSettings& ls = useLocale ? Ext_Str::DefaultLocaleSettings() : dot;
  // The presence of @ decides, not the unit's content, so an empty unit also goes through the unit
  // formatting.
  if (at != StringView::npos)
    result = Ext_Str::FormatWithDisplayUnit(Ext_Str::FloatToDotStr(value), unit, elevation, ls);
  else
    result = useLocale ? Ext_Str::FloatToLocalStr(value, ls) : Ext_Str::FloatToDotStr(value);
}

// A macro that cannot be calculated is replaced by an empty text, while a marker without a closing
// bracket ends the search and leaves the rest as it is.
void ReplaceCalcMacros(const String& text, bool useLocale, String& result, double elevation,
                       const TFormulaLiterals* literals) {
  static constexpr StringView kMarker = u"%CALC[";
  result = text;
  size_t from = 0;
  for (;;) {
    size_t start = String::npos;
    for (size_t i = from; i + kMarker.size() <= result.size() && start == String::npos; ++i)
      if (SameText(StringView(result).substr(i, kMarker.size()), kMarker)) start = i;
    if (start == String::npos) return;
    const size_t close = result.find(u']', start);
    if (close == String::npos) return;
    String value;
    EvaluateCalcMacro(result.substr(start, close - start + 1), useLocale, value, elevation, literals);
    result.replace(start, close - start + 1, value);
    // Continues behind the inserted value, so that value is not searched for markers again. In A
    // %CALC[1+1] B the ten characters from index 2 become 2, and the search resumes at index 3.
    from = start + value.size();
  }
}

}  // namespace stavix
