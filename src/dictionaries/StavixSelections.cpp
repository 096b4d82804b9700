// Record and cell conditions: preparing a condition text into a formula with
// placeholders and field tests, and evaluating it for one record or cell.
#include "dictionaries/StavixSelections.h"

#include <algorithm>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"

namespace stavix {

namespace {

// The name a cell condition uses for the cell's text, written between dollar signs like a field
// name; LookUpField accepts it only when there are no field definitions.
constexpr StringView kCellText = u"%CELLTEXT";
// The outcome of a field test is written into the formula as one of these comparisons, so it can
// be joined with AND and OR like any other.
const String kTrue = u"(1=1)", kFalse = u"(1=0)";

// Only ASCII letters, digits and the underscore count; any other character ends a word.
bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The first occurrence of a keyword (ignoring case) outside apostrophes; a
// keyword of letters must not be part of a longer word (so $PHASE$ holds no
// HAS test).
size_t FindKeyword(StringView text, StringView keyword) {
  // =NULL and <>NULL begin with an operator, so the word boundary check does not apply to them.
  const bool word = IsWordChar(keyword.front());
  bool quoted = false;
  for (size_t i = 0; i + keyword.size() <= text.size(); ++i) {
    // A doubled apostrophe inside a quoted text switches the state twice and so leaves it
    // unchanged.
    if (text[i] == u'\'') quoted = !quoted;
    if (quoted || !SameText(text.substr(i, keyword.size()), keyword)) continue;
    if (word && ((i > 0 && IsWordChar(text[i - 1])) ||
                 (i + keyword.size() < text.size() && IsWordChar(text[i + keyword.size()]))))
      continue;
    return i;
  }
  return StringView::npos;
}

// The text between the last two apostrophes of a list part (empty without them).
String BetweenLastApostrophes(StringView part) {
  const size_t close = part.rfind(u'\'');
  // The test for 0 matters: close - 1 would wrap around and search the whole part again.
  if (close == StringView::npos || close == 0) return String();
  const size_t open = part.rfind(u'\'', close - 1);
  return open == StringView::npos ? String() : String(part.substr(open + 1, close - open - 1));
}

// Reads the value part of a test that starts at `from`; `end` is the position
// after it. False when it cannot be read.
bool ReadValuePart(StringView text, size_t from, Tint_OpParamType kind, std::vector<String>& values, size_t& end) {
  values.clear();
  // These tests have no value part, so the test ends right after the keyword.
  if (kind == Tint_OpParamType::opt_IsNULL || kind == Tint_OpParamType::opt_IsNotNULL) {
    end = from;
    return true;
  }
  size_t first = from;
  while (first < text.size() && text[first] == u' ') ++first;
  // LIKE never reads a list; it takes the next quoted text as its one pattern.
  const bool list = kind != Tint_OpParamType::opt_Like && first < text.size() && text[first] == u'(';
  if (list) {
    const size_t close = text.find(u')', first);
    if (close == StringView::npos) return false;
    const StringView inner = text.substr(first + 1, close - first - 1);
    // Exactly two apostrophes mean one quoted text, whose commas belong to the value: ('A,B')
    // gives the single value A,B. With more, the list is split, and ('A','B') gives A and B.
    if (std::count(inner.begin(), inner.end(), u'\'') == 2) {
      values.push_back(BetweenLastApostrophes(inner));
    } else {
      Ext_Str::StringList parts;
      Ext_Str::SplitByChar(inner, u',', parts, false, false);
      for (const String& p : parts) values.push_back(BetweenLastApostrophes(p));
    }
    end = close + 1;
    return true;
  }
  const size_t open = text.find(u'\'', from);
  if (open == StringView::npos) return false;
  const size_t close = text.find(u'\'', open + 1);
  if (close == StringView::npos) return false;
  const StringView inner = text.substr(open + 1, close - open - 1);
  // A LIKE pattern stays whole, commas included. For the other tests a quoted text without
  // parentheses is itself a list, so HAS 'A,B' looks for A and B.
  if (kind == Tint_OpParamType::opt_Like) {
    values.emplace_back(inner);
  } else {
    Ext_Str::StringList parts;
    Ext_Str::SplitByChar(inner, u',', parts, true, false);
    values.assign(parts.begin(), parts.end());
  }
  end = close + 1;
  return true;
}

// Looks the field up in the definitions (or takes %CELLTEXT without them).
void LookUpField(int_OpParam& p, const String& name, const TSClass_FieldDefs* fieldDefs,
                 TStavixFieldType cellFieldType, TSClass_FieldDef*& fieldDef) {
  fieldDef = nullptr;
  if (fieldDefs) {
    // FindFieldDef also delivers the index by which EvaluateOpParams later reads the record; -1
    // there means an unknown field.
    fieldDef = fieldDefs->FindFieldDef(name, p.FldIndex);
    if (fieldDef) p.FldType = fieldDef->FieldTypeType();
  } else if (SameText(name, kCellText)) {
    // Any index other than -1 marks the name as found; the value itself comes from the cell text,
    // as there is no record.
    p.FldIndex = 0;
    p.FldType = cellFieldType;
  }
}

// Every code of the sub-trees the values name, in the field's dictionary.
void CollectTreeCodes(const TSClass_FieldDef& fieldDef, const std::vector<String>& values,
                      std::vector<String>& codes) {
  String descriptor;
  // Each early return leaves the list empty. The INTREE test then fails for every value, and its
  // NOT form holds.
  if (!fieldDef.DICT_GetDictDesc(descriptor)) return;
  TS_Stavix* found = ModelGetDictionary(descriptor);
  auto* dictionary = found ? found->As<TSClass_Dictionary>() : nullptr;
  if (!dictionary || !dictionary->TREE_HasTree()) return;
  for (const String& v : values) {
    std::vector<TSClass_DictionaryCode*> list;
    dictionary->TREE_GetTreeNodeCodes(dictionary->GetDictionaryTree()->FindNodeByName(v), list);
    // Overlapping sub-trees can add a code twice, which does not matter because the list is only
    // searched for presence.
    for (auto* c : list) codes.push_back(c->Code());
  }
}

// The record's value (or the cell text) as the operand of a formula.
TFormulaLiteral FieldLiteral(const int_OpParam& p, const String& value, bool keepEmptyNumbersEmpty) {
  switch (p.FldType) {
    case TStavixFieldType::stavft_Small:
    case TStavixFieldType::stavft_Long:
    case TStavixFieldType::stavft_Double:
      // By default an empty number counts as 0, so a comparison with 0 holds for an empty field;
      // keepEmptyNumbersEmpty leaves the operand empty instead.
      if (value.empty()) return {keepEmptyNumbersEmpty ? String() : String(u"0"), false};
      // Numbers go in unquoted and with a decimal point: 3,5 becomes 3.5.
      return {Ext_Str::ReplaceChar(value, u',', u'.'), false};
    // An unreadable date is an empty text; 30.12.1899 is the date 0 and a
    // valid day like any other.
    case TStavixFieldType::stavft_Date: {
      const double d = Ext_Str::DMYStrToDate(value);
      if (d == 0 && StringView(value).substr(0, 10) != u"30.12.1899") return {String(), true};
      // Year first makes the order of the texts the order of the days: 05.03.2021 becomes
      // 20210305.
      return {Ext_Str::FormatDateTime(u"yyyymmdd", d), true};
    }
    case TStavixFieldType::stavft_TimeStamp: {
      if (value.empty()) return {String(), true};
      double dt = 0;
      try {
        dt = Ext_Str::DMYStrToDateTime(value);
      } catch (const std::exception&) {
        // An unreadable time stamp is reported by an exception and ends as an empty text, the same
        // operand as an empty field.
        return {String(), true};
      }
      return {Ext_Str::FormatDateTime(u"yyyymmddhhnnss", dt), true};
    }
    default:
      return {value, true};
  }
}

}  // namespace

// Compares the whole text with the pattern, ignoring case. For ABCBD and A%BD the run first takes
// nothing; B fits but C does not fit D, so matching returns to the % and lets it take B, then BC,
// after which BD fits the rest.
bool MatchesLikePattern(StringView text, StringView pattern, char16_t singleWildcard, char16_t anyWildcard) {
  const String t = Ext_Str::UpperCaseLocale(text), p = Ext_Str::UpperCaseLocale(pattern);
  // Greedy matching that backtracks only to the last any-run wildcard.
  size_t ti = 0, pi = 0, starP = String::npos, starT = 0;
  while (ti < t.size()) {
    // Tested before the plain comparison; otherwise a % in the text would use up the wildcard as
    // an ordinary character.
    if (pi < p.size() && p[pi] == anyWildcard) {
      starP = pi++;
      starT = ti;
    } else if (pi < p.size() && (p[pi] == singleWildcard || p[pi] == t[ti])) {
      ++pi;
      ++ti;
    } else if (starP != String::npos) {
      // Back to just after the last run wildcard, which now covers one character more of the text.
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == anyWildcard) ++pi;
  // Run wildcards left at the end match nothing, so AB fits AB%; any other rest of the pattern is
  // a mismatch.
  return pi == p.size();
}

// Works in two passes. The first replaces each field test with a numbered placeholder, the second
// collects the field references that remain. For example, $ART$ LIKE 'A%' AND $TIEFE$ > 3 becomes
// $§OPCODE_1$ AND $TIEFE$ > 3, with one parameter for the test and one for the value of TIEFE. No
// record is needed, so the result can serve many records.
void PrepareOpParams(const TSClass_FieldDefs* fieldDefs, TStavixFieldType cellFieldType, const String& condition,
                     String& prepared, int_OpParams& params) {
  String w = condition;
  // Counts across all keywords, so no two tests share a placeholder.
  int n = 0;
  static const std::pair<Tint_OpParamType, StringView> kinds[] = {
      {Tint_OpParamType::opt_InTree, u"INTREE"}, {Tint_OpParamType::opt_Has, u"HAS"},
      {Tint_OpParamType::opt_Like, u"LIKE"},     {Tint_OpParamType::opt_IsNULL, u"=NULL"},
      {Tint_OpParamType::opt_IsNotNULL, u"<>NULL"}};
  for (const auto& [kind, keyword] : kinds) {
    // The search restarts at the beginning after each replacement. A test that cannot be read ends
    // the loop for its keyword, because the text is unchanged and the same position would be found
    // again.
    for (size_t at; (at = FindKeyword(w, keyword)) != StringView::npos;) {
      const size_t close = at > 0 ? w.rfind(u'$', at - 1) : String::npos;
      if (close == String::npos || close == 0) break;
      // The field name lies between the two dollar signs nearest before the keyword.
      const size_t open = w.rfind(u'$', close - 1);
      if (open == String::npos) break;
      std::vector<String> values;
      size_t end = 0;
      if (!ReadValuePart(w, at + keyword.size(), kind, values, end)) break;
      auto p = std::make_unique<int_OpParam>();
      p->OpType = kind;
      // NOT counts only between the field and the keyword, as in $ART$ NOT LIKE 'A%'; it is cut
      // out together with the test and applied in EvaluateOpParams.
      p->OpNot = Ext_Str::ContainsText(u"NOT", StringView(w).substr(close + 1, at - close - 1));
      p->OpName = u"$\u00A7OPCODE_" + FromUtf8(std::to_string(++n)) + u"$";
      // front() exists here, since ReadValuePart either reads exactly one pattern for LIKE or
      // returns false.
      if (kind == Tint_OpParamType::opt_Like) p->OpValue = values.front();
      TSClass_FieldDef* fieldDef = nullptr;
      LookUpField(*p, Ext_Str::UpperCaseLocale(StringView(w).substr(open + 1, close - open - 1)), fieldDefs,
                  cellFieldType, fieldDef);
      // The code lists of INTREE and HAS are set only when a field definition was found. In a cell
      // condition they stay null, and EvaluateOpParams leaves the placeholder in the formula.
      if (kind == Tint_OpParamType::opt_InTree && fieldDef) {
        p->TreeCodes = std::make_unique<std::vector<String>>();
        CollectTreeCodes(*fieldDef, values, *p->TreeCodes);
      }
      if (kind == Tint_OpParamType::opt_Has && fieldDef) p->OpCodeList = std::make_unique<std::vector<String>>(values);
      const String test = w.substr(open, end - open);
      // Every occurrence of the same test text is replaced at once, so a repeated test shares one
      // parameter.
      w = Ext_Str::ReplaceAllText(w, test, p->OpName);
      params.push_back(std::move(p));
    }
  }
  // The plain field references left.
  for (size_t open = w.find(u'$'); open != String::npos;) {
    const size_t close = w.find(u'$', open + 1);
    if (close == String::npos) break;
    const String name = Ext_Str::UpperCaseLocale(StringView(w).substr(open + 1, close - open - 1));
    const String placeholder = u"$" + name + u"$";
    // The placeholders of the first pass also stand between dollar signs and are met again here;
    // this check keeps them, and repeated fields, from being added twice.
    const bool known = std::any_of(params.begin(), params.end(), [&](const auto& p) {
      return SameText(p->OpName, placeholder);
    });
    if (!known) {
      auto p = std::make_unique<int_OpParam>();
      p->OpName = placeholder;
      TSClass_FieldDef* fieldDef = nullptr;
      // Only the look-up uses the trimmed name; the placeholder keeps the blanks, or it would no
      // longer match the text.
      LookUpField(*p, Ext_Str::Trim(name), fieldDefs, cellFieldType, fieldDef);
      params.push_back(std::move(p));
    }
    open = w.find(u'$', close + 1);
  }
  prepared = w;
}

// Replaces the placeholders with results or values, resolves the macros and calculates the
// condition. The prepared text and parameters are only read, so one preparation can be evaluated
// repeatedly. Without a record, cellText is the value of each field.
bool EvaluateOpParams(const String& prepared, const int_OpParams& params, const TSClass_Record* record,
                      char16_t singleWildcard, char16_t anyWildcard, bool& fieldMissing, bool stopOnUnknownField,
                      bool keepEmptyNumbersEmpty, String& formulaText, const String& cellText) {
  fieldMissing = false;
  // A literal token written in the condition itself is broken up, so it
  // stays a syntax error instead of standing for a value.
  String formula = Ext_Str::ReplaceAll(prepared, String(1, kFormulaLiteralStart),
                                       String(2, kFormulaLiteralStart));
  // Field values are kept beside the formula, which holds only tokens for them, so an apostrophe
  // or operator inside a value cannot change how the formula is read.
  TFormulaLiterals literals;
  auto setTest = [&](const int_OpParam& p, bool holds) {
    // A test that holds under NOT, or fails without it, becomes (1=0); the other two cases become
    // (1=1).
    formula = Ext_Str::ReplaceAllText(formula, p.OpName, holds != p.OpNot ? kTrue : kFalse);
  };
  for (const auto& param : params) {
    const int_OpParam& p = *param;
    if (p.FldIndex == -1) {
      fieldMissing = true;
      // Stopping here hands back the partly filled formula as the message text. Otherwise the
      // placeholder stays and the remaining parameters are still filled in.
      if (stopOnUnknownField && prepared.find(u'$') != String::npos) {
        formulaText = formula;
        return false;
      }
      continue;
    }
    const String value = record ? record->GetValue(p.FldIndex) : cellText;
    // An empty value is reported like a missing field, but the evaluation goes on.
    if (value.empty()) fieldMissing = true;
    switch (p.OpType) {
      case Tint_OpParamType::opt_FieldValue:
        // The token carries the index the literal is about to get, so it must be made before the
        // push_back.
        formula = Ext_Str::ReplaceAllText(formula, p.OpName, LiteralToken(literals.size()));
        literals.push_back(FieldLiteral(p, value, keepEmptyNumbersEmpty));
        break;
      case Tint_OpParamType::opt_InTree:
        if (record && p.TreeCodes)
          setTest(p, !value.empty() && std::find(p.TreeCodes->begin(), p.TreeCodes->end(), value) != p.TreeCodes->end());
        break;
      case Tint_OpParamType::opt_Like:
        // LIKE uses the caller's wildcards, while HAS below always works with _ and %.
        setTest(p, MatchesLikePattern(value, p.OpValue, singleWildcard, anyWildcard));
        break;
      case Tint_OpParamType::opt_Has:
        if (p.OpCodeList) {
          bool any = false;
          Ext_Str::StringList parts;
          // The field may hold several codes separated by commas; one part matching one pattern is
          // enough. A1,B2 therefore passes HAS 'B%', and an empty field has no parts and passes
          // nothing.
          if (!value.empty()) Ext_Str::SplitByChar(value, u',', parts, true, false);
          for (const String& part : parts)
            for (const String& pattern : *p.OpCodeList) any = any || MatchesLikePattern(part, pattern, u'_', u'%');
          setTest(p, any);
        }
        break;
      case Tint_OpParamType::opt_IsNULL:
        setTest(p, value.empty());
        break;
      case Tint_OpParamType::opt_IsNotNULL:
        setTest(p, !value.empty());
        break;
    }
  }
  String calculated;
  // Runs after the fields are replaced and receives the literals, because the formula now contains
  // tokens where values belong.
  ReplaceCalcMacros(formula, false, calculated, 0, &literals);
  // The formula as it reads with the values written in, for messages.
  formulaText = calculated;
  for (size_t i = 0; i < literals.size(); ++i)
    formulaText = Ext_Str::ReplaceAll(formulaText, LiteralToken(i),
                                      literals[i].IsText ? u"'" + literals[i].Value + u"'" : literals[i].Value);
  // The result is calculated from the tokens; formulaText with its written-in values serves only
  // for display.
  return CalcFormulaCondition(calculated, literals);
}

// Prepares and evaluates in one go for a single record. An empty condition, a missing record or
// missing definitions give false, and so does any standard exception, so false does not tell an
// unmet condition from an unreadable one.
bool IsRecordConditionTrue(const String& condition, const TSClass_Record* record, const TSClass_FieldDefs* fieldDefs,
                           char16_t singleWildcard, char16_t anyWildcard, bool& fieldMissing,
                           bool keepEmptyNumbersEmpty) {
  fieldMissing = false;
  if (condition.empty() || !record || !fieldDefs) return false;
  try {
    String prepared, formula;
    int_OpParams params;
    PrepareOpParams(fieldDefs, TStavixFieldType::stavft_Unknown, condition, prepared, params);
    // An unknown field ends the evaluation with false here, even where an OR could still have made
    // the condition true.
    return EvaluateOpParams(prepared, params, record, singleWildcard, anyWildcard, fieldMissing, true,
                            keepEmptyNumbersEmpty, formula, String());
  } catch (const std::exception&) {
    return false;
  }
}

// Uses the wildcards _ and %, counts empty numbers as 0 and drops the information about missing
// fields.
bool IsRecordConditionTrueDefault(const String& condition, const TSClass_Record* record,
                                  const TSClass_FieldDefs* fieldDefs) {
  bool missing;
  return IsRecordConditionTrue(condition, record, fieldDefs, u'_', u'%', missing, false);
}

bool IsCellConditionTrue(const String& cellText, const String& condition, TStavixFieldType cellFieldType,
                         char16_t singleWildcard, char16_t anyWildcard, bool keepEmptyNumbersEmpty) {
  // An empty cell gives false before the condition is read, whatever it tests.
  if (cellText.empty() || condition.empty()) return false;
  try {
    String prepared, formula;
    int_OpParams params;
    // The null definitions are what makes LookUpField accept %CELLTEXT; cellFieldType then decides
    // whether the text is compared as a number, a date or plain text.
    PrepareOpParams(nullptr, cellFieldType, condition, prepared, params);
    bool missing;
    return EvaluateOpParams(prepared, params, nullptr, singleWildcard, anyWildcard, missing, true,
                            keepEmptyNumbersEmpty, formula, cellText);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace stavix
