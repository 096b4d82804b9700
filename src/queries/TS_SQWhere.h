// The condition tree of a single query: the root (TSClass_SQWhere) holds
// groups (TSClass_SQOr), each group a list (TSClass_SQAnds) of conditions
// (TSClass_SQAnd). Normally the tree is an OR of groups whose conditions are
// joined by AND; under the owning query's inverted logic it is an AND of
// groups whose conditions are joined by OR.
//
// A condition whose text holds ":?" is a parameter. Its value is filled at
// run time; the WHERE text for the database (GetWhereCondition) carries the
// value as a bound parameter, never pasted into the text: an IN list is
// split and each entry bound, a number is checked as a number, a date read
// as a date.
#pragma once

#include <functional>
#include <vector>

#include "core/TS_OBJ.h"
#include "projectstore/SDO_BAS.h"

namespace stavix {

class TPJO_Database;
class TSClass_ObjectTypeDefinitions;
class TSClass_SQAnd;
class TSClass_SQAnds;
class TSClass_SQOr;
class TSClass_Table;

// Message ids of the tree's own errors.
inline constexpr uint16_t kSQMsgParamWithoutValue = 60741;  // "The parameter of the condition %s has no value."
inline constexpr uint16_t kSQMsgParamNotNumber = 60742;     // "'%s' is not a valid number for the condition %s."
inline constexpr uint16_t kSQMsgParamNotDate = 60743;       // "'%s' is not a valid date for the condition %s."

// What the tree asks of the single query that owns it (the query implements it).
class ISQConditionTreeOwner {
 public:
  virtual ~ISQConditionTreeOwner() = default;
  // True: groups are joined by AND and conditions by OR.
  virtual bool ConditionsInvertedLogic() const = 0;
};

class TSClass_SQAnd : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQAnd, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void InitHelpClassID() override { SetHelpClassID(6926); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  uint16_t GetClassChangeMsg() const override { return 306; }
  bool CollectionCompareItemID(String& id) const override;

  // --- stored properties ---
  String FieldName() const { return GetPVString(1); }
  void SetFieldName(const String& v) { SetPVString(1, v); }
  String Condition() const { return GetPVString(2); }
  void SetCondition(const String& v) { SetPVString(2, v); }
  String DefaultValue() const { return GetPVString(3); }
  void SetDefaultValue(const String& v) { SetPVString(3, v); }
  bool Required() const { return GetPVBoolean(4); }
  void SetRequired(bool v) { SetPVBoolean(4, v); }
  String LastValue() const { return GetPVString(5); }
  void SetLastValue(const String& v) { SetPVString(5, v); }
  String LastOperator() const { return GetPVString(6); }
  void SetLastOperator(const String& v) { SetPVString(6, v); }
  bool ToleranceSearch() const { return GetPVBoolean(7); }
  void SetToleranceSearch(bool v) { SetPVBoolean(7, v); }
  double Tolerance() const { return GetPVReal(8); }
  void SetTolerance(double v) { SetPVReal(8, v); }

  // --- run-time fields ---
  // The parameter value entered or assigned.
  String RuntimeParam;
  // The condition text with the parameter filled in (for display and for
  // the in-memory filter; the database gets the bound form).
  String FinalCondition;
  // An operator chosen at run time in place of the text before ":?".
  String FinalOperator;
  // The value the final condition stands for, bound when the query runs,
  // and the type letter it is read as (0: a literal as written, in single
  // quotes or not).
  String FinalValue;
  char16_t FinalValueType = 0;

  // --- derived tests ---
  bool IsDefined() const { return !FieldName().empty() && !Condition().empty(); }
  bool IsParam() const;
  bool UseExtendedSyntax() const;
  bool UseInWhere() const;

  // The codes of the condition: the part inside the outermost parentheses,
  // split at "," with the text between single quotes of each piece.
  void GetCodeList(std::vector<String>& list) const;
  // The final condition from an SQL literal: the operator part followed by s.
  void SetFinalConditionParam(const String& s);
  // The final condition from a plain value of the field's type letter; the
  // value is what the database gets bound.
  void SetFinalConditionParamValue(const String& value, char16_t typeLetter);
  void SetFinalOperatorParam(const String& s);
  // Assigns the value (a default or last value) to the parameter.
  void AssignDefaultValue(const String& usedDefault, char16_t fieldType, TPJO_Database* db);
  // The operator text: FinalOperator, else the condition text before ":?".
  String OperatorText() const;

  bool InvertedLogic() const;
};

class TSClass_SQAnds : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQAnds, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6926); }
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 306; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_SQAnd* And(int i) const { return static_cast<TSClass_SQAnd*>(At(i)); }
};

class TSClass_SQOr : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQOr, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6922); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  uint16_t GetClassChangeMsg() const override { return 306; }
  bool CollectionCompareItemID(String& id) const override;
  // The group's conditions are its tree children (its list is not shown).
  void TreeViewUI_CreateChildNodes() override;

  TSClass_SQAnds* Ands() const { return GetChild<TSClass_SQAnds>(1); }
  int AndCount() const { return Ands() ? Ands()->Count() : 0; }
  TSClass_SQAnd* And(int i) const { return Ands()->And(i); }
  TSClass_SQAnd* AddAnd();
  TSClass_SQAnd* AddAnd(const String& fieldName, const String& condition, bool required);
  bool UseExtendedSyntax() const;
  bool InvertedLogic() const;
};

class TSClass_SQWhere : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQWhere, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 92; }
  uint16_t GetClassChangeMsg() const override { return 306; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SQOr* Or(int i) const { return static_cast<TSClass_SQOr*>(At(i)); }
  TSClass_SQOr* AddOr();
  // Every condition in tree order.
  void ForEachAnd(const std::function<void(TSClass_SQAnd&)>& f) const;

  // Non-parameters take their condition text as final condition; true when
  // some parameter's final condition is empty.
  bool CheckFinalConditions();
  bool HasParams() const;
  // Some required parameter has an empty final condition.
  bool HasEmptyParams() const;
  bool HasTable(const String& tableName) const;
  bool UseExtendedSyntax() const;
  void ClearParams();
  // The field names of the defined conditions, each once, sorted ignoring
  // case, joined by ", ".
  String GetFieldList() const;
  void AddToSelectList(std::vector<String>& list) const;
  // The WHERE text with the values written into it (preview, description,
  // in-memory filter): empty for execution when the tree uses the extended
  // syntax.
  String GetWhereClausel(bool asPreview, bool forSQLExecute, bool fieldNamesInDollars) const;
  // The WHERE condition the database runs: the same text with each
  // parameter value bound. Empty when the tree uses the extended syntax.
  // Raises kSQMsgParamWithoutValue for a parameter in the WHERE text
  // without value, kSQMsgParamNotNumber / kSQMsgParamNotDate for a value
  // that is not of its type.
  TSDO_SQLCondition GetWhereCondition() const;

  bool InvertedLogic() const;
};

// The label and type letter of a condition's field; false when the field is
// not found among the query's tables.
using TSQ_ConditionFieldInfo = std::function<bool(const String& fieldName, String& label, char16_t& typeLetter)>;

// The readable description of the tree (lines joined by CR LF; "----" when
// empty). Parameters get their default value assigned first.
String SQ_GetConditionDescription(TSClass_SQWhere& where, const TSQ_ConditionFieldInfo& fieldInfo,
                                  TPJO_Database* db);

// Filters a read table by a tree with the extended syntax: the table's
// fields are renamed to selectFieldNames (the query's select list), their
// entries corrected from the object-type definitions when given, and the
// rows that fail the tree's condition (fields written between "$") dropped.
// Nothing happens without extended syntax or for an empty table.
void SQ_FilterExtendedSyntax(TSClass_Table& table, const TSClass_SQWhere& where,
                             const std::vector<String>& selectFieldNames, const TSClass_ObjectTypeDefinitions* otd,
                             const String& multiJoker, const String& singleJoker);

// Adds the classes of the condition tree to the implemented classes.
void AddQueryConditionClasses();

}  // namespace stavix
