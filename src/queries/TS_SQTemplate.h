// Join templates and user SQL of single queries.
//
// A user-template query takes its FROM text from a template definition
// (TSClass_SQTemplateDef) with its join (TSClass_SQTemplateJoin), the columns
// that carry the object identity and map position (TSClass_SQTemplateDestFields)
// and the columns that restrict the rows to the object a query runs for
// (TSClass_SQTemplateWhereFields). A user-SQL query keeps a whole SELECT text
// (TSClass_SQUserSQL) with the object placeholders "$INVID$", "$PRJID$" and
// "$LOCID$".
//
// The texts of these classes are stored definitions: they are never taken
// from a request. Object identifiers that reach them (a template object, a
// frame's parent object) pass SQ_CheckObjectID and are bound as values, never
// pasted into the SQL text.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"
#include "projectstore/SDO_BAS.h"
#include "queries/TSC_SQ.h"

namespace stavix {

// "The alternative SQL command does not begin with a SELECT-statement and
// will not be executed."
inline constexpr uint16_t kSQMsgUserSQLNoSelect = 2566;
// "The alternative SQL command holds more than one statement and will not be executed."
inline constexpr uint16_t kSQMsgUserSQLManyStatements = 60761;
// "The placeholder %s stands inside a longer text literal of the alternative
// SQL command; write it as a literal of its own ('%s')."
inline constexpr uint16_t kSQMsgPlaceholderInLiteral = 60762;

// Which fields SetDefaultTemplateFieldsToTable fills.
enum class TWhatFields : uint8_t { templateFields_Where = 0, templateFields_Dest = 1 };

class TSClass_SQTemplateJoin : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQTemplateJoin, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6976); }
  // "Link (FROM)".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 125; }
  uint16_t GetClassChangeMsg() const override { return 306; }

  // The text written after " FROM ", unchanged: tables with their joins.
  String JoinText() const { return GetPVString(1); }
  void SetJoinText(const String& v) { SetPVString(1, v); }
};

class TSClass_SQTemplateDestFields : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQTemplateDestFields, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6977); }
  // "Result fields".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  uint16_t GetClassChangeMsg() const override { return 306; }

  // Field i (1-7): 1 PRJ_ID, 2 LOCID, 3 INVID, 4 X, 5 Y, 6 object id of GIS
  // results, 7 coordinate-system code of GIS results.
  String Field(uint8_t i) const { return GetPVString(i); }
  void SetField(uint8_t i, const String& v) { SetPVString(i, v); }
  String PRJIDField() const { return Field(1); }
  String LOCIDField() const { return Field(2); }
  String INVIDField() const { return Field(3); }
  String XField() const { return Field(4); }
  String YField() const { return Field(5); }
  String GISObjectIDField() const { return Field(6); }
  String EPSGField() const { return Field(7); }
};

class TSClass_SQTemplateWhereFields : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQTemplateWhereFields, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6978); }
  // "Restricting fields".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  uint16_t GetClassChangeMsg() const override { return 306; }

  // Field i (1-3): 1 PRJ_ID, 2 LOCID, 3 INVID.
  String Field(uint8_t i) const { return GetPVString(i); }
  void SetField(uint8_t i, const String& v) { SetPVString(i, v); }
};

class TSClass_SQTemplateDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQTemplateDef, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6898); }
  // "Configuration".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  uint16_t GetClassChangeMsg() const override { return 306; }

  TSClass_SQTemplateJoin* Join() const { return GetChild<TSClass_SQTemplateJoin>(1); }
  TSClass_SQTemplateDestFields* DestFields() const { return GetChild<TSClass_SQTemplateDestFields>(2); }
  TSClass_SQTemplateWhereFields* WhereFields() const { return GetChild<TSClass_SQTemplateWhereFields>(3); }
  // A user-template SELECT begins "SELECT DISTINCT " when the caller asks for distinct rows.
  bool Distinct() const { return GetPVBoolean(4); }
  void SetDistinct(bool v) { SetPVBoolean(4, v); }
  // A database error while a single query reads its rows is swallowed.
  bool IgnoreReadErrors() const { return GetPVBoolean(5); }
  void SetIgnoreReadErrors(bool v) { SetPVBoolean(5, v); }

  bool Dest_PRJIDLOCID_Defined() const;
  bool Dest_INVID_Defined() const;
  bool Dest_Fields_Defined() const { return Dest_PRJIDLOCID_Defined() || Dest_INVID_Defined(); }
  // Below the query list of a graphic document (class 520).
  bool IsInGraphic() const { return HasAsParent(uint16_t(520)); }

  // Restricting (templateFields_Where: fields 1-3) or destination fields
  // (templateFields_Dest: fields 1-7) from one table: T.PRJ_ID, T.LOCID,
  // T.INVID (and T.XCOORD, T.YCOORD, T.INVID, T.EPSG).
  void SetDefaultTemplateFieldsToTable(const String& tableName, TWhatFields whatFields);
};

class TSClass_SQUserSQL : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQUserSQL, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7835); }
  // "Alternative SQL-Command".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 163; }
  uint16_t GetClassChangeMsg() const override { return 306; }

  String SQLText() const { return GetPVString(1); }
  void SetSQLText(const String& v) { SetPVString(1, v); }
};

// The restriction of a template for an object-manager node:
//   database nodes: empty;
//   project nodes:  "(W1 = <project id>)";
//   location node:  the project restriction, " AND (W2 = <location number>)";
//   measurement point: "(W3 = <object id>)";
// W1-W3 are the restricting fields. The values are bound (the project id and
// object id as text, the location number as integer). With asPreview the
// text carries the placeholders '$PRJID', $LOCID and '$INVID' instead and no
// values (for display only). A non-empty object id must be valid (5931
// otherwise); an empty one (no object) binds empty texts, which find no
// rows. A location number that is no integer raises the number conversion
// error.
TSDO_SQLCondition SQ_GetTemplateNodeWhere(const TSClass_SQTemplateWhereFields* whereFields,
                                          TSQ_QueryParentNodeType nodeType, const String& objectID, bool asPreview);

// The user SQL text after the check: it begins with SELECT, EXEC or
// TRANSFORM (letter case ignored; 2566 otherwise) and is one statement (a
// ";" outside literals and comments may only end it: 60761 otherwise). The
// text is returned unchanged but for a trailing ";".
String SQ_GetCheckedUserSQL(const String& sqlText);

// The object placeholders of a user SQL text bound as values: "$INVID$" the
// whole object id, "$PRJID$" its first 6 characters (both as text),
// "$LOCID$" characters 7-10 as integer (0 when they are no integer); letter
// case ignored. A placeholder outside literals becomes a parameter marker; a
// literal that is just the placeholder ('$INVID$') becomes a parameter
// marker in its place; a placeholder inside a longer literal raises 60762.
// Placeholders in comments and quoted identifiers stay as they are. A
// non-empty object id must be valid (5931): a whole object id, or the
// project id alone (the object of a project's queries, "$LOCID$" then 0);
// an empty one (no object) binds empty texts and 0.
TSDO_SQLCondition SQ_ReplaceObjectPlaceholders(const String& sqlText, const String& objectID);

// Every occurrence of the old project id in single quotes replaced, letter
// case regarded, by the new one in single quotes; unchanged when the ids are
// equal.
String SQ_ChangeQuotedProjectID(const String& sqlText, const String& oldPrjID, const String& newPrjID);

// Adds the classes of join templates and user SQL.
void AddQueryTemplateClasses();

}  // namespace stavix
