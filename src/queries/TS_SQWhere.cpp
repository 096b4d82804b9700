/*
 * Builds the WHERE condition of a query from a three-level tree of groups, lists and conditions,
 * and keeps the run-time values of its parameters. A value enters through AssignDefaultValue or
 * the SetFinal... methods, which fill both a readable text and a raw value with its type letter.
 * SQWhereBuild then walks the tree for both outputs: GetWhereClausel writes values into the text,
 * GetWhereCondition binds them. The logic that joins groups and conditions comes from the owning
 * query, looked up through the parent chain. A tree with INTREE yields no database condition; its
 * rows are filtered after reading by SQ_FilterExtendedSyntax.
 */
#include "queries/TS_SQWhere.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "database/SDO_DriverUtil.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQAnd, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQAnds, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQOr, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQWhere, TS_Stavix)

namespace {

constexpr const char16_t* kSQWhereParamMarker = u":?";

// The tree's owner, found from any of its nodes.
bool SQWhereInvertedLogic(const TS_Stavix* node) {
  // The walk starts at the node itself and stops at the nearest ancestor that implements the owner
  // interface, so the tree needs no stored copy of the flag.
  for (const TS_Stavix* p = node; p; p = p->ParentStavix)
    if (auto* owner = dynamic_cast<const ISQConditionTreeOwner*>(p)) return owner->ConditionsInvertedLogic();
  // A tree that hangs under no query follows the normal logic: OR between groups, AND inside them.
  return false;
}

// The 1-based place of the item in its list; 0 without one.
int SQWherePosition(const TS_Stavix* item) {
  // Callers test for <= 1, so a detached item is shown like the first one, without a joining word.
  return item->ParentStavix ? item->ParentStavix->IndexOf(item) + 1 : 0;
}

size_t SQWhereFindNoCase(StringView text, StringView sub) {
  return UpperCaseAscii(text).find(UpperCaseAscii(sub));
}

// The tolerance with "." as decimal separator, 12 significant digits, no exponent.
String SQWhereToleranceText(double d) { return Ext_Str::FloatToDotStrGeneral(d); }

// The operator ends with the word IN ("IN", "NOT IN"): the value is a list.
bool SQWhereIsInOperator(const String& op) {
  String u = UpperCaseAscii(Ext_Str::Trim(op));
  // The length test must come first: it keeps the unsigned size() - 2 from wrapping round on a
  // text shorter than two characters.
  if (u.size() < 2 || u.compare(u.size() - 2, 2, u"IN") != 0) return false;
  // The character before IN must be a blank or "(", so that a word merely ending in these letters,
  // such as "MIN", is not taken for a list operator.
  return u.size() == 2 || u[u.size() - 3] == u' ' || u[u.size() - 3] == u'(';
}

// One entry of a literal: one pair of enclosing single quotes removed and
// doubled quotes inside made single.
String SQWhereUnquote(const String& s) {
  String t = Ext_Str::Trim(s);
  // The enclosing pair goes first, then the doubled quotes. In the other order the literal ''''
  // (one quote character) would shrink to '' and end up empty instead of giving one quote.
  if (t.size() >= 2 && t.front() == u'\'' && t.back() == u'\'') {
    t = t.substr(1, t.size() - 2);
    t = Ext_Str::ReplaceAll(t, u"''", u"'");
  }
  return t;
}

// The entries of a list "('A', 'B')" as written (trimmed, quotes kept),
// split at commas outside single quotes.
std::vector<String> SQWhereSplitListRaw(const String& value) {
  String t = Ext_Str::Trim(value);
  // The parentheses are removed only as a pair, so a list written without them is split in the
  // same way.
  if (t.size() >= 2 && t.front() == u'(' && t.back() == u')') t = t.substr(1, t.size() - 2);
  std::vector<String> out;
  String cur;
  bool inQuote = false;
  for (char16_t c : t) {
    // A doubled quote flips the flag twice and leaves it as it was: in 'O''Neil, X' the comma is
    // still inside the quotes and the text stays one entry.
    if (c == u'\'') inQuote = !inQuote;
    if (c == u',' && !inQuote) {
      out.push_back(Ext_Str::Trim(cur));
      cur.clear();
      continue;
    }
    cur += c;
  }
  // No comma follows the last entry, so it is added after the loop.
  out.push_back(Ext_Str::Trim(cur));
  // Empty pieces are dropped: "1,,2" gives two entries and "()" gives none, which callers must
  // handle.
  out.erase(std::remove_if(out.begin(), out.end(), [](const String& e) { return e.empty(); }), out.end());
  return out;
}

// The entries of a list value "('A','B')", "'A', 'B'" or "1,2": split at
// commas outside single quotes, each entry unquoted.
std::vector<String> SQWhereSplitList(const String& value) {
  std::vector<String> out = SQWhereSplitListRaw(value);
  for (String& e : out) e = SQWhereUnquote(e);
  // A second pass is needed because an entry written as '' becomes empty only once its quotes are
  // gone.
  out.erase(std::remove_if(out.begin(), out.end(), [](const String& e) { return e.empty(); }), out.end());
  return out;
}

// The SQL literal of a run-time value by the field's type letter: numbers
// checked and written with a point, texts and dates quoted with inner
// quotes doubled.
String SQWhereLiteral(const String& raw, char16_t type, const TSClass_SQAnd& cond) {
  // Quotes are taken off a text before ValueToSQLLiteral adds its own, otherwise a value entered
  // as 'A' would be quoted twice. Numbers and dates are only trimmed.
  String v = type == u'N' || type == u'D' || type == u'S' ? Ext_Str::Trim(raw) : SQWhereUnquote(raw);
  if (type == u'N') v = Ext_Str::ReplaceChar(v, u',', u'.');
  try {
    switch (type) {
      // The kind codes 1, 4, 5 and 0 pair with the letters N, D, S and the rest just as in
      // SetFinalConditionParamValue; change both places together.
      case u'N': return Ext_Str::ValueToSQLLiteral(v, 1, false);
      case u'D': return Ext_Str::ValueToSQLLiteral(v, 4, false);
      case u'S': return Ext_Str::ValueToSQLLiteral(v, 5, false);
      default: return Ext_Str::ValueToSQLLiteral(v, 0, false);
    }
  } catch (const EStavixError&) {
    // An EStavixError keeps its own message; other standard exceptions are replaced below by one
    // that names the raw value and the field.
    throw;
  } catch (const std::exception&) {
    throw EStavixError::CreateResFmt(type == u'N' ? kSQMsgParamNotNumber : kSQMsgParamNotDate, {raw, cond.FieldName()});
  }
}

// A list condition of the tree: its operator ("IN", "NOT IN") and its
// entries as SQL literals. False when the condition is no list condition.
bool SQWhereListCondition(const TSClass_SQAnd& a, String& op, std::vector<String>& entries) {
  entries.clear();
  if (a.IsParam()) {
    op = Ext_Str::Trim(a.OperatorText());
    // From here on op may already be changed although the result is false, so callers must use op
    // only after a true result.
    if (!SQWhereIsInOperator(op)) return false;
    const char16_t type = a.FinalValueType == u'N' || a.FinalValueType == u'D' || a.FinalValueType == u'S'
                              ? a.FinalValueType
                              : char16_t(u'C');
    // A parameter's entries are unquoted and then written anew as literals of the field's type,
    // whereas a fixed list further down keeps its entries as written, quotes included.
    for (const String& e : SQWhereSplitList(a.FinalValue)) entries.push_back(SQWhereLiteral(e, type, a));
    // A list parameter without entries is refused here, since "IN ()" would be no usable
    // condition.
    if (entries.empty()) throw EStavixError::CreateResFmt(kSQMsgParamWithoutValue, {a.FieldName() + u" " + a.Condition()});
    return true;
  }
  const String c = Ext_Str::Trim(a.Condition());
  // "NOT IN ('A','B')" is cut at the first parenthesis into the operator "NOT IN" and the entries
  // 'A' and 'B'. An empty condition has no parenthesis, so back() is not reached for it.
  const size_t open = c.find(u'(');
  if (open == String::npos || c.back() != u')') return false;
  op = Ext_Str::Trim(StringView(c).substr(0, open));
  if (!SQWhereIsInOperator(op)) return false;
  entries = SQWhereSplitListRaw(c.substr(open));
  return !entries.empty();
}

// A value checked and made ready for binding by the field's type letter.
void SQWhereBindValue(TSDO_SQLCondition& c, const String& raw, char16_t type, const TSClass_SQAnd& cond) {
  // Type 0 marks an SQL literal, so its enclosing quotes are syntax and come off. A value with a
  // type letter is plain, and quotes in it count as characters.
  String v = type == 0 ? SQWhereUnquote(raw) : Ext_Str::Trim(raw);
  switch (type) {
    case u'N': {
      // A decimal comma is accepted on entry: "1,5" is checked and bound as "1.5", while the error
      // message shows the value as entered.
      v = Ext_Str::ReplaceChar(v, u',', u'.');
      bool ok = false;
      Ext_Str::TextToFloatCheck(v, ok);
      if (!ok) throw EStavixError::CreateResFmt(kSQMsgParamNotNumber, {raw, cond.FieldName()});
      c.Value(v, TStavixFieldType::stavft_Double);
      return;
    }
    case u'D':
    case u'S': {
      double dt = 0;
      // Eight leading digits are read as yyyymmdd and get hyphens. With 14 characters or more the
      // next six become hh:mm:ss; with 8 to 13 whatever follows the date is dropped. Other forms
      // go to the parser unchanged.
      String d = v;
      // a date literal of the display form 'yyyymmdd'
      if (d.size() >= 8 && std::all_of(d.begin(), d.begin() + 8, [](char16_t ch) { return ch >= u'0' && ch <= u'9'; }))
        d = d.substr(0, 4) + u"-" + d.substr(4, 2) + u"-" + d.substr(6, 2) +
            (d.size() >= 14 ? u" " + d.substr(8, 2) + u":" + d.substr(10, 2) + u":" + d.substr(12, 2) : String());
      // A parsed result of 0 is refused as well, so it cannot be bound as if it were a real date.
      if (!SDODriverUtil::ParseDateTimeText(d, dt) || dt == 0)
        throw EStavixError::CreateResFmt(kSQMsgParamNotDate, {raw, cond.FieldName()});
      c.Value(SDODriverUtil::FormatISODateTime(dt, type == u'D'),
              type == u'D' ? TStavixFieldType::stavft_Date : TStavixFieldType::stavft_TimeStamp);
      return;
    }
    default: c.Value(v); return;
  }
}

}  // namespace

// ================================================================ TSClass_SQAnd

void TSClass_SQAnd::InitProperties() {
  inherited::InitProperties();
  // The numbers are the slots that the accessors in the header read and write, so number and
  // property type must stay in step with them. The flags in slots 4 and 7 are held as byte
  // properties.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetPVBoolean(4, true);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyByte>(7);
  InitProperty<TS_PropertyReal>(8);
}

// These five fields are no stored properties, so they get their empty state here; an empty
// FinalOperator means that the operator is taken from the condition text.
void TSClass_SQAnd::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  RuntimeParam.clear();
  FinalCondition.clear();
  FinalOperator.clear();
  FinalValue.clear();
  FinalValueType = 0;
}

// The five fields are copied together because FinalCondition is the text form and FinalValue with
// its type the bound form of one value; a partial copy would let the two outputs differ. A source
// of another class leaves them untouched.
void TSClass_SQAnd::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (auto* s = dynamic_cast<const TSClass_SQAnd*>(source)) {
    RuntimeParam = s->RuntimeParam;
    FinalCondition = s->FinalCondition;
    FinalOperator = s->FinalOperator;
    FinalValue = s->FinalValue;
    FinalValueType = s->FinalValueType;
  }
}

bool TSClass_SQAnd::InvertedLogic() const { return SQWhereInvertedLogic(this); }

// An incomplete condition shows a notice instead of its text. The first item has no joining word;
// later ones start with message 2401 where conditions are joined by OR and 2402 where they are
// joined by AND.
String TSClass_SQAnd::GetUserClassName() const {
  if (!IsDefined()) return FieldName() + u" (" + GetMessage(3469) + u")";
  if (SQWherePosition(this) <= 1) return FieldName() + u" " + Condition();
  return GetMessage(InvertedLogic() ? 2401 : 2402) + u" " + FieldName() + u" " + Condition();
}

int32_t TSClass_SQAnd::GetClassImageIndex() const { return InvertedLogic() ? 155 : 154; }

// The id is the display text, so it changes with the item's position and the owner's logic, not
// only with the field and condition.
bool TSClass_SQAnd::CollectionCompareItemID(String& id) const {
  id = GetUserClassName();
  return true;
}

bool TSClass_SQAnd::IsParam() const { return IsDefined() && Condition().find(kSQWhereParamMarker) != String::npos; }

// INTREE counts anywhere in the text and in any case. One such condition switches the whole tree
// to filtering after the read.
bool TSClass_SQAnd::UseExtendedSyntax() const {
  return IsDefined() && SQWhereFindNoCase(Condition(), u"INTREE") != String::npos;
}

// An optional parameter without RuntimeParam drops out of the WHERE text, even if a final
// condition was set directly. A required one stays in, so that GetWhereCondition can report the
// missing value.
bool TSClass_SQAnd::UseInWhere() const {
  return IsDefined() && (!IsParam() || Required() || !RuntimeParam.empty());
}

// Codes are appended; what the list already holds is kept.
void TSClass_SQAnd::GetCodeList(std::vector<String>& list) const {
  const String text = Condition();
  // the part inside the outermost parentheses, nesting counted
  size_t open = text.find(u'(');
  String inner;
  bool found = false;
  if (open != String::npos) {
    // Depth counting finds the parenthesis that matches the first one, so a nested pair does not
    // end the part early. If it is never closed, found stays false and the whole text is searched
    // instead.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
      if (text[i] == u'(') ++depth;
      if (text[i] == u')' && --depth == 0) {
        inner = text.substr(open + 1, i - open - 1);
        found = true;
        break;
      }
    }
  }
  // Gives the text between the first two quotes, or an empty text when there are fewer than two.
  auto betweenQuotes = [](const String& s) {
    size_t a = s.find(u'\'');
    if (a == String::npos) return String();
    size_t b = s.find(u'\'', a + 1);
    return b == String::npos ? String() : s.substr(a + 1, b - a - 1);
  };
  if (!found) {
    String e = betweenQuotes(text);
    if (!e.empty()) list.push_back(e);
    return;
  }
  // With exactly one quoted text no split is made, so a comma inside it survives: ('A,B') gives
  // the single code A,B.
  if (Ext_Str::CountChar(inner, u'\'') == 2) {
    list.push_back(betweenQuotes(inner));
    return;
  }
  Ext_Str::StringList pieces;
  Ext_Str::SplitByChar(inner, u',', pieces, true, false);
  // Each piece adds an entry, an empty one if it holds no quoted text.
  for (const String& p : pieces) list.push_back(betweenQuotes(p));
}

// The blank before the marker is cut off: ">= :?" gives ">=". Without a chosen operator or a
// marker the result is empty.
String TSClass_SQAnd::OperatorText() const {
  if (!FinalOperator.empty()) return FinalOperator;
  const String c = Condition();
  size_t p = SQWhereFindNoCase(c, kSQWhereParamMarker);
  return p == String::npos ? String() : Ext_Str::TrimRight(StringView(c).substr(0, p));
}

void TSClass_SQAnd::SetFinalConditionParam(const String& s) {
  // A fixed condition without a chosen operator has no place for a value and is left unchanged.
  if (FinalOperator.empty() && Condition().find(kSQWhereParamMarker) == String::npos) return;
  // The literal follows the operator directly: ">= :?" with 5 gives ">=5".
  FinalCondition = OperatorText() + s;
  FinalValue = s;
  // Type 0 tells the binding step that FinalValue is a literal whose quotes must come off.
  FinalValueType = 0;
}

void TSClass_SQAnd::SetFinalConditionParamValue(const String& value, char16_t typeLetter) {
  String literal;
  // A list is taken over as it stands, since turning it into one literal would quote the whole
  // list as a single text.
  if (SQWhereIsInOperator(OperatorText())) {
    literal = value;  // a list already in SQL form
  } else {
    int kind = 0;
    switch (typeLetter) {
      case u'N': kind = 1; break;
      case u'D': kind = 4; break;
      case u'S': kind = 5; break;
      default: break;
    }
    try {
      literal = Ext_Str::ValueToSQLLiteral(value, kind, false);
    } catch (const std::exception&) {
      // shown as entered; the run refuses a value that is not of its type
      literal = value;
    }
  }
  // The same test as in SetFinalConditionParam is needed here, because that method returns
  // silently and the lines after the call would still give a fixed condition a value.
  if (FinalOperator.empty() && Condition().find(kSQWhereParamMarker) == String::npos) return;
  // This call stores the literal and type 0, so the plain value and its letter must be set after
  // it. A missing letter becomes 'C', because 0 would make the binding treat the value as a quoted
  // literal.
  SetFinalConditionParam(literal);
  FinalValue = value;
  FinalValueType = typeLetter == 0 ? u'C' : typeLetter;
}

// FinalCondition is not rebuilt here, so set the operator before the value. The copy in
// LastOperator is what AssignDefaultValue looks at to recognise a list.
void TSClass_SQAnd::SetFinalOperatorParam(const String& s) {
  FinalOperator = s;
  SetLastOperator(s);
}

void TSClass_SQAnd::AssignDefaultValue(const String& usedDefault, char16_t fieldType, TPJO_Database* db) {
  (void)db;  // values are formatted for display here and bound when the query runs
  String value = usedDefault;
  if (SQWhereFindNoCase(value, u"$%SYSDATE$") != String::npos) {
    // The whole day number lets the default be a sum in days: with day 45000, "$%SYSDATE$-7"
    // becomes "45000-7", then 44993, and is written as a day-month-year text. If the formula
    // cannot be worked out, the current time is used.
    const double today = std::floor(Ext_Str::NowDateTime());
    String formula = Ext_Str::ReplaceAllText(value, u"$%SYSDATE$", IntToStr(int64_t(today)));
    double result = 0;
    if (!CalcFormulaValue(formula, result)) result = Ext_Str::NowDateTime();
    value = Ext_Str::DateToDMYStr(result);
  }
  // A value already entered wins over the default. If both are empty, the final fields stay as
  // they are.
  if (RuntimeParam.empty()) RuntimeParam = value;
  if (RuntimeParam.empty()) return;
  if (UpperCaseAscii(LastOperator()) == u"IN") {
    SetFinalConditionParam(RuntimeParam);  // a list already in SQL form
    // The literal setter left type 0; the field's letter is put back so that the list entries are
    // checked and bound as numbers or dates.
    if (!FinalCondition.empty()) FinalValueType = fieldType == 0 ? u'C' : fieldType;
    return;
  }
  SetFinalConditionParamValue(RuntimeParam, fieldType);
}

// ================================================================ TSClass_SQAnds

void TSClass_SQAnds::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQAnd>();
}

String TSClass_SQAnds::GetUserClassName() const { return GetMessage(3471); }

void TSClass_SQAnds::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SQAnd::StaticClassInfo();
  options.PropsMsg = 306;
  options.HintRes = 3256;
}

// ================================================================ TSClass_SQOr

void TSClass_SQOr::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SQAnds>(1);
}

bool TSClass_SQOr::InvertedLogic() const { return SQWhereInvertedLogic(this); }

// The first group gets message 2400, later ones the word that joins groups, which is the opposite
// of the one used between conditions. The first condition stands for the group's content.
String TSClass_SQOr::GetUserClassName() const {
  String s = GetMessage(SQWherePosition(this) <= 1 ? 2400 : InvertedLogic() ? 2402 : 2401);
  if (AndCount() > 0) s += u"  " + And(0)->GetUserClassName() + u"  ...";
  return s;
}

// The two images are swapped against those of a condition, because groups are joined by the
// opposite word.
int32_t TSClass_SQOr::GetClassImageIndex() const { return InvertedLogic() ? 154 : 155; }

bool TSClass_SQOr::CollectionCompareItemID(String& id) const {
  id = GetUserClassName();
  return true;
}

void TSClass_SQOr::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  for (int i = 0; i < AndCount(); ++i) TreeViewUI_AddChildClass(And(i));
}

// Needs the list that InitProperties creates: AndCount copes with a missing list, this method does
// not.
TSClass_SQAnd* TSClass_SQOr::AddAnd() {
  return static_cast<TSClass_SQAnd*>(Ands()->AddClassToCollection(TSClass_SQAnd::StaticClassInfo()));
}

TSClass_SQAnd* TSClass_SQOr::AddAnd(const String& fieldName, const String& condition, bool required) {
  TSClass_SQAnd* a = AddAnd();
  a->SetFieldName(fieldName);
  a->SetCondition(condition);
  a->SetRequired(required);
  return a;
}

bool TSClass_SQOr::UseExtendedSyntax() const {
  for (int i = 0; i < AndCount(); ++i)
    if (And(i)->UseExtendedSyntax()) return true;
  return false;
}

// ================================================================ TSClass_SQWhere

void TSClass_SQWhere::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQOr>();
}

String TSClass_SQWhere::GetUserClassName() const { return GetMessage(1948); }

void TSClass_SQWhere::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SQOr::StaticClassInfo();
  options.PropsMsg = 306;
  options.HintRes = 3256;
}

bool TSClass_SQWhere::InvertedLogic() const { return SQWhereInvertedLogic(this); }

TSClass_SQOr* TSClass_SQWhere::AddOr() {
  return static_cast<TSClass_SQOr*>(AddClassToCollection(TSClass_SQOr::StaticClassInfo()));
}

// The method is const but hands out changeable conditions; CheckFinalConditions and ClearParams
// write through it.
void TSClass_SQWhere::ForEachAnd(const std::function<void(TSClass_SQAnd&)>& f) const {
  for (int g = 0; g < Count(); ++g)
    for (int i = 0; i < Or(g)->AndCount(); ++i) f(*Or(g)->And(i));
}

// Run this before GetWhereClausel writes real values: that method reads FinalCondition for a fixed
// condition that is no list, and it is filled here. Empty optional parameters count too, unlike in
// HasEmptyParams.
bool TSClass_SQWhere::CheckFinalConditions() {
  bool empty = false;
  ForEachAnd([&](TSClass_SQAnd& a) {
    if (a.IsParam()) {
      if (a.FinalCondition.empty()) empty = true;
    } else {
      a.FinalCondition = a.Condition();
    }
  });
  return empty;
}

bool TSClass_SQWhere::HasParams() const {
  bool any = false;
  ForEachAnd([&](TSClass_SQAnd& a) { any = any || a.IsParam(); });
  return any;
}

bool TSClass_SQWhere::HasEmptyParams() const {
  bool any = false;
  ForEachAnd([&](TSClass_SQAnd& a) { any = any || (a.IsParam() && a.Required() && a.FinalCondition.empty()); });
  return any;
}

bool TSClass_SQWhere::HasTable(const String& tableName) const {
  bool any = false;
  ForEachAnd([&](TSClass_SQAnd& a) {
    // The table is the part of the field name before the point, compared without regard to case.
    if (a.IsDefined() && SameText(Ext_Str::TextBeforeChar(a.FieldName(), u'.', false), tableName)) any = true;
  });
  return any;
}

bool TSClass_SQWhere::UseExtendedSyntax() const {
  for (int g = 0; g < Count(); ++g)
    if (Or(g)->UseExtendedSyntax()) return true;
  return false;
}

// FinalOperator survives, so an operator chosen earlier applies to the next value. The final text
// of fixed conditions is cleared too, so CheckFinalConditions has to run again.
void TSClass_SQWhere::ClearParams() {
  ForEachAnd([](TSClass_SQAnd& a) {
    a.RuntimeParam.clear();
    a.FinalCondition.clear();
    a.FinalValue.clear();
    a.FinalValueType = 0;
  });
}

String TSClass_SQWhere::GetFieldList() const {
  std::vector<String> names;
  AddToSelectList(names);
  // unique removes only neighbours, so the sort must ignore case as the comparison does.
  // AddToSelectList compares exactly and lets spellings that differ in case through.
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(), [](const String& a, const String& b) { return SameText(a, b); }),
              names.end());
  String s;
  for (const String& n : names) s += (s.empty() ? u"" : u", ") + n;
  return s;
}

void TSClass_SQWhere::AddToSelectList(std::vector<String>& list) const {
  ForEachAnd([&](TSClass_SQAnd& a) {
    if (a.IsDefined() && std::find(list.begin(), list.end(), a.FieldName()) == list.end())
      list.push_back(a.FieldName());
  });
}

namespace {

// The one walk over the tree that both WHERE forms share: each usable
// condition is written by `write` into a group; groups and the result are
// joined and parenthesised as the logic says.
void SQWhereBuild(const TSClass_SQWhere& where,
                  const std::function<void(const TSClass_SQAnd&, TSDO_SQLCondition&)>& write,
                  TSDO_SQLCondition& result) {
  // Normal logic with the groups {a, b} and {c} gives ((a AND b) OR c); inverted logic gives ((a
  // OR b) AND c).
  const bool inverted = where.InvertedLogic();
  const String inner = inverted ? u" OR " : u" AND ";
  const String outer = inverted ? u" AND " : u" OR ";
  int groups = 0;
  for (int g = 0; g < where.Count(); ++g) {
    TSDO_SQLCondition group;
    int count = 0;
    const TSClass_SQOr* o = where.Or(g);
    for (int i = 0; i < o->AndCount(); ++i) {
      const TSClass_SQAnd* a = o->And(i);
      if (!a->UseInWhere()) continue;
      // The test is on the group's text and not on i, because skipped conditions must leave no
      // joining word behind.
      if (!group.Empty()) group.Text(inner);
      write(*a, group);
      ++count;
    }
    // A group whose conditions were all skipped adds neither a joining word nor empty parentheses.
    if (group.Empty()) continue;
    if (!result.Empty()) result.Text(outer);
    // A single condition needs no extra pair, since both writers already put it in parentheses.
    if (count > 1) result.Text(u"(");
    result.Append(group);
    if (count > 1) result.Text(u")");
    ++groups;
  }
  // The outer pair keeps the joined groups together when the result is combined with further
  // conditions. One group alone is already enclosed.
  if (groups > 1) {
    TSDO_SQLCondition wrapped(u"(");
    wrapped.Append(result).Text(u")");
    result = wrapped;
  }
}

}  // namespace

String TSClass_SQWhere::GetWhereClausel(bool asPreview, bool forSQLExecute, bool fieldNamesInDollars) const {
  // Only the execution form is empty for the extended syntax; the preview and the filter after
  // reading still get their text.
  if (forSQLExecute && UseExtendedSyntax()) return String();
  TSDO_SQLCondition result;
  SQWhereBuild(
      *this,
      [&](const TSClass_SQAnd& a, TSDO_SQLCondition& out) {
        const String f = fieldNamesInDollars ? u"$" + a.FieldName() + u"$" : a.FieldName();
        String op;
        std::vector<String> entries;
        // The range replaces the condition's own operator: value 10 with tolerance 0.5 gives ((F
        // >= 10-0.5) AND (F <= 10+0.5)). Its AND is enclosed, so it holds under inverted logic
        // too.
        if (a.IsParam() && a.ToleranceSearch()) {
          // the preview shows the range around the value as entered; the
          // other texts take it only as a checked number
          const String v = asPreview ? Ext_Str::ReplaceChar(Ext_Str::Trim(a.RuntimeParam), u',', u'.')
                                     : SQWhereLiteral(a.RuntimeParam, u'N', a);
          const String d = SQWhereToleranceText(a.Tolerance());
          out.Text(u"((" + f + u" >= " + v + u"-" + d + u") AND (" + f + u" <= " + v + u"+" + d + u"))");
        } else if (asPreview) {
          // The preview shows the condition as stored, with the marker still in it.
          out.Text(u"(" + f + u" " + a.Condition() + u")");
        } else if (SQWhereListCondition(a, op, entries)) {
          if (fieldNamesInDollars) {
            // the filter after reading knows no lists: one comparison per entry
            const bool negated = UpperCaseAscii(op) != u"IN";
            String s;
            for (const String& e : entries)
              s += (s.empty() ? u"" : negated ? u" AND " : u" OR ") + (u"(" + f + (negated ? u" <> " : u" = ") + e + u")");
            out.Text(u"(" + s + u")");
          } else {
            String s;
            for (const String& e : entries) s += (s.empty() ? u"" : u", ") + e;
            out.Text(u"(" + f + u" " + op + u" (" + s + u"))");
          }
        } else {
          // For a fixed condition this text is empty until CheckFinalConditions has run.
          out.Text(u"(" + f + u" " + a.FinalCondition + u")");
        }
      },
      result);
  return result.Render();
}

TSDO_SQLCondition TSClass_SQWhere::GetWhereCondition() const {
  TSDO_SQLCondition result;
  // An empty result means that this tree does not restrict the rows the database returns;
  // SQ_FilterExtendedSyntax has to drop them afterwards.
  if (UseExtendedSyntax()) return result;
  SQWhereBuild(
      *this,
      [&](const TSClass_SQAnd& a, TSDO_SQLCondition& out) {
        const String f = a.FieldName();
        // A fixed condition is taken from its stored text, so this method does not depend on
        // CheckFinalConditions.
        if (!a.IsParam()) {
          out.Text(u"(" + f + u" " + a.Condition() + u")");
          return;
        }
        // a parameter in the WHERE text without value would send the field
        // followed by nothing: the query does not run
        const String raw = a.ToleranceSearch() ? a.RuntimeParam : a.FinalValue;
        // A tolerance search reads the entered value, other parameters the final one. Required
        // parameters without a value arrive here because UseInWhere lets them through.
        if (Ext_Str::Trim(raw).empty() || (!a.ToleranceSearch() && a.FinalCondition.empty()))
          throw EStavixError::CreateResFmt(kSQMsgParamWithoutValue, {f + u" " + a.Condition()});
        if (a.ToleranceSearch()) {
          const String d = SQWhereToleranceText(a.Tolerance());
          out.Text(u"((" + f + u" >= ");
          // The value is bound twice, once for each end of the range; the tolerance is a stored
          // number and goes into the text.
          SQWhereBindValue(out, raw, u'N', a);
          out.Text(u"-" + d + u") AND (" + f + u" <= ");
          SQWhereBindValue(out, raw, u'N', a);
          out.Text(u"+" + d + u"))");
          return;
        }
        const String op = a.OperatorText();
        out.Text(u"(" + f + u" " + op);
        if (SQWhereIsInOperator(op)) {
          std::vector<String> entries = SQWhereSplitList(raw);
          if (entries.empty()) throw EStavixError::CreateResFmt(kSQMsgParamWithoutValue, {f + u" " + a.Condition()});
          // The entries are already unquoted, so type 0 becomes 'C' here; with 0 the binding would
          // strip quotes a second time.
          const char16_t type = a.FinalValueType == u'N' || a.FinalValueType == u'D' || a.FinalValueType == u'S'
                                    ? a.FinalValueType
                                    : char16_t(u'C');
          out.Text(u" (");
          for (size_t k = 0; k < entries.size(); ++k) {
            if (k) out.Text(u", ");
            SQWhereBindValue(out, entries[k], type, a);
          }
          out.Text(u"))");
          return;
        }
        out.Text(u" ");
        // The type is passed on unchanged: 0 must reach the binding so that a literal loses its
        // quotes.
        SQWhereBindValue(out, raw, a.FinalValueType, a);
        out.Text(u")");
      },
      result);
  return result;
}

// ================================================================ description and filter

String SQ_GetConditionDescription(TSClass_SQWhere& where, const TSQ_ConditionFieldInfo& fieldInfo,
                                  TPJO_Database* db) {
  const bool inverted = where.InvertedLogic();
  const String crlf = u"\r\n";
  String s;
  for (int g = 0; g < where.Count(); ++g) {
    if (g > 0) s += crlf;
    s += GetMessage(g == 0 ? 2400 : inverted ? 2402 : 2401) + crlf + crlf;
    TSClass_SQOr* o = where.Or(g);
    for (int i = 0; i < o->AndCount(); ++i) {
      TSClass_SQAnd* a = o->And(i);
      String label;
      char16_t type = u'C';
      // The callback may be unset or may not know the field. Label and type are then both set
      // again, since it could have changed them before returning false.
      if (!(fieldInfo && fieldInfo(a->FieldName(), label, type))) {
        label = a->FieldName().find(u".PRJ_ID") != String::npos ? GetMessage(2126) : a->FieldName();
        type = u'C';
      }
      if (a->IsParam()) {
        // Describing the tree also changes it: a parameter without a value takes its default and
        // keeps it, so an optional one then appears in the WHERE text.
        a->AssignDefaultValue(a->DefaultValue(), type, db);
        // the operator as written before the marker, blanks included
        String op = a->FinalOperator;
        if (op.empty()) {
          const size_t marker = SQWhereFindNoCase(a->Condition(), kSQWhereParamMarker);
          op = marker == String::npos ? String() : a->Condition().substr(0, marker);
        }
        s += u"    " + label + u"   " + op + u"   " + (a->RuntimeParam.empty() ? u"---" : a->RuntimeParam);
      } else {
        s += u"    " + label + u"  " + a->Condition();
      }
      s += crlf;
      if (i + 1 < o->AndCount()) s += u"    " + GetMessage(inverted ? 2401 : 2402) + crlf;
    }
  }
  return s.empty() ? String(u"----") : s;
}

void SQ_FilterExtendedSyntax(TSClass_Table& table, const TSClass_SQWhere& where,
                             const std::vector<String>& selectFieldNames, const TSClass_ObjectTypeDefinitions* otd,
                             const String& multiJoker, const String& singleJoker) {
  // Without this test a tree of plain conditions would be applied again to rows the database has
  // already filtered.
  if (!where.UseExtendedSyntax() || table.RecordCount() == 0) return;
  // The renaming comes first, because the condition text below addresses the columns by these
  // names between "$".
  table.FieldDefs()->RenameFieldNames(selectFieldNames);
  if (otd) otd->CorrectFieldEntriesByObjectTypeDef(*table.FieldDefs());
  // The second argument must be false, otherwise the text would be empty for this very tree. Final
  // conditions must be filled beforehand.
  table.MakeSelection(where.GetWhereClausel(false, false, true), multiJoker, singleJoker);
}

void AddQueryConditionClasses() {
  // Repeated or concurrent calls register the four classes just once.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_SQAnd::StaticClassInfo());
    AddImplementedClass(TSClass_SQAnds::StaticClassInfo());
    AddImplementedClass(TSClass_SQOr::StaticClassInfo());
    AddImplementedClass(TSClass_SQWhere::StaticClassInfo());
  });
}

}  // namespace stavix
