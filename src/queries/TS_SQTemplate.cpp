/*
 * Holds the parts of a query template and turns templates and user SQL into text with bound values
 * for one object. SQ_GetTemplateNodeWhere builds the restriction for a node from the template's
 * where columns. SQ_GetCheckedUserSQL admits a single statement, and SQ_ReplaceObjectPlaceholders
 * puts the object's ids into such a text. The last two read SQL through SQTemplateScan, so that a
 * semicolon or placeholder is judged by whether it stands in code, a literal, a quoted name or a
 * comment.
 */
#include "queries/TS_SQTemplate.h"

#include <algorithm>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "queries/SQObjectID.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQTemplateJoin, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQTemplateDestFields, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQTemplateWhereFields, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQTemplateDef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQUserSQL, TS_Stavix)

namespace {

// The kinds of pieces an SQL text is cut into by SQTemplateScan.
enum class SQTemplatePiece : uint8_t { Code, Literal, QuotedName, Comment };

// The end of a run quoted by the character at i (a doubled quote stands for
// one); the text's end when it is not closed.
size_t SQTemplateSkipQuoted(const String& s, size_t i) {
  const char16_t q = s[i];
  for (size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != q) continue;
    // Two quotes in a row are one character of the content, so the scan steps over both and goes
    // on.
    if (j + 1 < s.size() && s[j + 1] == q) {
      ++j;
      continue;
    }
    return j + 1;
  }
  return s.size();
}

// Cuts the text into code, string literals ('...'), quoted names ("...",
// `...`, [...]) and comments (-- to the line end, /* ... */) and hands each
// piece to the callback in order.
template <class F>
void SQTemplateScan(const String& s, F&& piece) {
  // The pieces cover the text without gap or overlap: "A='x'--c" gives the code "A=", the literal
  // 'x' and the comment "--c". Callers rely on this when they add up lengths or put the text
  // together again. An open quote, bracket or comment runs to the end of the text.
  const size_t n = s.size();
  size_t code = 0;
  size_t i = 0;
  auto flushCode = [&](size_t upTo) {
    // Code between two other pieces is handed over only when there is some, so the callback gets
    // no empty code piece.
    if (upTo > code) piece(SQTemplatePiece::Code, StringView(s).substr(code, upTo - code));
  };
  while (i < n) {
    const char16_t c = s[i];
    size_t end = 0;
    SQTemplatePiece kind = SQTemplatePiece::Code;
    if (c == u'\'') {
      end = SQTemplateSkipQuoted(s, i);
      kind = SQTemplatePiece::Literal;
    } else if (c == u'"' || c == u'`') {
      end = SQTemplateSkipQuoted(s, i);
      kind = SQTemplatePiece::QuotedName;
    } else if (c == u'[') {
      const size_t close = s.find(u']', i + 1);
      end = close == String::npos ? n : close + 1;
      kind = SQTemplatePiece::QuotedName;
    } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      const size_t nl = s.find(u'\n', i);
      // The line break stays outside the comment and begins the next code piece.
      end = nl == String::npos ? n : nl;
      kind = SQTemplatePiece::Comment;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const size_t close = s.find(u"*/", i + 2);
      end = close == String::npos ? n : close + 2;
      kind = SQTemplatePiece::Comment;
    } else {
      ++i;
      continue;
    }
    flushCode(i);
    piece(kind, StringView(s).substr(i, end - i));
    // Both positions move behind the piece, so the next run of code starts there.
    i = code = end;
  }
  // Code after the last quoted piece or comment is still waiting and is handed over here.
  flushCode(n);
}

// The location number of an object id: characters 7-10 when they are four
// decimal digits.
bool SQTemplateLocationNumber(StringView objectID, int32_t& value) {
  if (objectID.size() < 10) return false;
  // In AB12340057LOC003 these are the characters 0057, giving 57. Testing the digits first rules
  // out signs and blanks.
  const StringView digits = objectID.substr(6, 4);
  for (char16_t c : digits)
    if (c < u'0' || c > u'9') return false;
  return Ext_Str::TryTextToInt(digits, value);
}

// One object placeholder and the value it stands for.
struct SQTemplatePlaceholder {
  // IsNumber decides which of Text and Number is used; the other one is ignored.
  const char16_t* Name;
  bool IsNumber;
  String Text;
  int64_t Number = 0;
};

// The value is passed on as text or as a number and is never written into the SQL text by this
// function itself.
void SQTemplateBind(TSDO_SQLCondition& out, const SQTemplatePlaceholder& p) {
  if (p.IsNumber)
    out.Value(p.Number);
  else
    out.Value(p.Text);
}

// The placeholder that begins at position i of the code, or none.
const SQTemplatePlaceholder* SQTemplatePlaceholderAt(StringView code, size_t i,
                                                     const std::vector<SQTemplatePlaceholder>& list) {
  for (const SQTemplatePlaceholder& p : list) {
    const StringView name(p.Name);
    // The length is compared first, so a placeholder cut off at the end of the piece does not
    // match. The position i must not lie beyond the end of the code, or the subtraction would wrap
    // round.
    if (code.size() - i >= name.size() && SameText(code.substr(i, name.size()), name)) return &p;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- classes

void TSClass_SQTemplateJoin::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_SQTemplateJoin::GetUserClassName() const { return GetMessage(3473); }

void TSClass_SQTemplateDestFields::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 7; ++i) {
    // The default column names are set only when the property has just been created, so running
    // this again does not overwrite a chosen column.
    const bool created = InitProperty<TS_PropertyString>(i);
    if (created && i == 4) SetField(4, u"XCOORD");
    if (created && i == 5) SetField(5, u"YCOORD");
  }
}

String TSClass_SQTemplateDestFields::GetUserClassName() const { return GetMessage(3036); }

void TSClass_SQTemplateWhereFields::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 3; ++i) InitProperty<TS_PropertyString>(i);
}

String TSClass_SQTemplateWhereFields::GetUserClassName() const { return GetMessage(3474); }

void TSClass_SQTemplateDef::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SQTemplateJoin>(1, 1);
  InitStavixClass<TSClass_SQTemplateDestFields>(2, 2);
  InitStavixClass<TSClass_SQTemplateWhereFields>(3, 3);
  // Distinct is switched on only for a newly created property, which keeps a later choice.
  if (InitProperty<TS_PropertyByte>(4)) SetDistinct(true);
  InitProperty<TS_PropertyByte>(5);
}

String TSClass_SQTemplateDef::GetUserClassName() const { return GetMessage(3219); }

// Both columns are needed, since a location number identifies a location only together with its
// project.
bool TSClass_SQTemplateDef::Dest_PRJIDLOCID_Defined() const {
  const TSClass_SQTemplateDestFields* d = DestFields();
  return d && !d->PRJIDField().empty() && !d->LOCIDField().empty();
}

bool TSClass_SQTemplateDef::Dest_INVID_Defined() const {
  const TSClass_SQTemplateDestFields* d = DestFields();
  return d && !d->INVIDField().empty();
}

// The fields are overwritten even when they are already filled, and only in the chosen group. For
// table T the first field becomes T.PRJ_ID, and the plain XCOORD and YCOORD defaults become
// T.XCOORD and T.YCOORD.
void TSClass_SQTemplateDef::SetDefaultTemplateFieldsToTable(const String& tableName, TWhatFields whatFields) {
  const String t = tableName + u".";
  if (whatFields == TWhatFields::templateFields_Where) {
    TSClass_SQTemplateWhereFields* w = WhereFields();
    w->SetField(1, t + u"PRJ_ID");
    w->SetField(2, t + u"LOCID");
    w->SetField(3, t + u"INVID");
    return;
  }
  TSClass_SQTemplateDestFields* d = DestFields();
  d->SetField(1, t + u"PRJ_ID");
  d->SetField(2, t + u"LOCID");
  d->SetField(3, t + u"INVID");
  d->SetField(4, t + u"XCOORD");
  d->SetField(5, t + u"YCOORD");
  // Field 6 gets the same column as field 3.
  d->SetField(6, t + u"INVID");
  d->SetField(7, t + u"EPSG");
}

void TSClass_SQUserSQL::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_SQUserSQL::GetUserClassName() const { return GetMessage(1949); }

// ---------------------------------------------------------------- node restriction

TSDO_SQLCondition SQ_GetTemplateNodeWhere(const TSClass_SQTemplateWhereFields* whereFields,
                                          TSQ_QueryParentNodeType nodeType, const String& objectID, bool asPreview) {
  using NT = TSQ_QueryParentNodeType;
  // For the location AB12340057LOC003 with the columns T.PRJ_ID and T.LOCID the result reads
  // (T.PRJ_ID = AB1234) AND (T.LOCID = 57), both values being bound. A preview writes placeholder
  // names in their place and needs no real object.
  TSDO_SQLCondition where;
  // A database node covers all projects, so its condition stays empty.
  if (nodeType == NT::sqqn_Database || nodeType == NT::sqqn_DatabaseQueries) return where;
  // a project node's template object is its project id (the first six
  // characters of an object id); every other node gives a full object id
  const bool projectLevel = nodeType == NT::sqqn_Project || nodeType == NT::sqqn_ProjectQueries;
  if (!asPreview && !objectID.empty()) {
    // SQ_CheckObjectID is given the form of a full object id, so a bare project id is completed
    // first: AB1234 is checked as AB12340000LOC000. The completed id serves the check alone.
    if (projectLevel && objectID.size() == 6)
      SQ_CheckObjectID(objectID + String(u"0000LOC000"));
    else
      SQ_CheckObjectID(objectID);
  }
  // Without where fields the columns count as empty, so nothing is restricted.
  auto field = [&](uint8_t i) { return whereFields ? whereFields->Field(i) : String(); };
  // Each restriction names its column; one the template leaves empty
  // restricts nothing (a simple location query names none and carries the
  // object in its own conditions), as "( = ...)" is no SQL.
  auto restrict = [&](uint8_t i, auto&& value) {
    const String column = field(i);
    if (column.empty()) return;
    // The AND depends on what has been written and not on the field number, so a template without
    // a project column does not begin its condition with AND.
    if (!where.Empty()) where.Text(u" AND ");
    where.Text(u"(" + column + u" = ");
    value();
    where.Text(u")");
  };
  auto projectPart = [&] {
    restrict(1, [&] {
      if (asPreview)
        where.Text(u"'$PRJID'");
      else
        where.Value(String(SQ_ObjectIDProject(objectID)));
    });
  };
  switch (nodeType) {
    case NT::sqqn_Project:
    case NT::sqqn_ProjectQueries:
      projectPart();
      break;
    case NT::sqqn_Location: {
      int32_t locationID = 0;
      // The number is checked before anything is written, and also when the template names no
      // location column.
      if (!asPreview && !SQTemplateLocationNumber(objectID, locationID))
        throw EConvertError(u"'" + String(SQ_ObjectIDLocation(objectID)) + u"' is not a valid integer value");
      projectPart();
      restrict(2, [&] {
        // The location is a number and stands without quotes, unlike the project and the measuring
        // point in their previews.
        if (asPreview)
          where.Text(u"$LOCID");
        else
          where.Value(int64_t(locationID));
      });
      break;
    }
    case NT::sqqn_Mespoint:
      // The measuring point is found by its whole object id, so no project part is needed.
      restrict(3, [&] {
        if (asPreview)
          where.Text(u"'$INVID'");
        else
          where.Value(objectID);
      });
      break;
    default:
      break;
  }
  return where;
}

// ---------------------------------------------------------------- user SQL

String SQ_GetCheckedUserSQL(const String& sqlText) {
  // The text must begin with one of these words; a comment placed before them is refused as well.
  if (!StartsWithText(sqlText, u"SELECT") && !StartsWithText(sqlText, u"EXEC") &&
      !StartsWithText(sqlText, u"TRANSFORM"))
    throw EStavixError::CreateRes(kSQMsgUserSQLNoSelect);
  // one statement: a ";" outside literals and comments may only end the text
  size_t end = String::npos;
  // The scan cannot be stopped from inside the callback, so a second statement is only noted here
  // and raised afterwards.
  bool afterEnd = false;
  size_t offset = 0;
  SQTemplateScan(sqlText, [&](SQTemplatePiece kind, StringView piece) {
    if (kind == SQTemplatePiece::Comment) {
      // Comments are allowed after the semicolon, but their length still counts, as the offset
      // must match the position in the whole text.
      offset += piece.size();
      return;
    }
    for (size_t k = 0; k < piece.size(); ++k) {
      const char16_t c = piece[k];
      if (end != String::npos) {
        // Once the end is found, only white space may follow: "SELECT 1; -- x" is accepted, while
        // "SELECT 1;;" and "SELECT 1; SELECT 2" are refused.
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') afterEnd = true;
      } else if (kind == SQTemplatePiece::Code && c == u';') {
        // k counts within the piece, and adding the offset gives the position in the whole text: 8
        // for "SELECT 1;".
        end = offset + k;
      }
    }
    offset += piece.size();
  });
  if (afterEnd) throw EStavixError::CreateRes(kSQMsgUserSQLManyStatements);
  // The semicolon and what follows it are cut off, so "SELECT 1 ; -- x" gives "SELECT 1". A text
  // without one is returned as it came.
  return end == String::npos ? sqlText : Ext_Str::TrimRight(sqlText.substr(0, end));
}

TSDO_SQLCondition SQ_ReplaceObjectPlaceholders(const String& sqlText, const String& objectID) {
  // the queries of a project folder run for the project id alone (six
  // characters): it is checked as the project part of an object id
  if (objectID.size() == 6)
    SQ_CheckObjectID(objectID + String(u"0000LOC000"));
  else if (!objectID.empty())
    SQ_CheckObjectID(objectID);
  int32_t locationID = 0;
  // A project id has no location part, so $LOCID$ then stands for 0.
  if (!SQTemplateLocationNumber(objectID, locationID)) locationID = 0;
  // The names are written in upper case, which the search inside literals depends on.
  const std::vector<SQTemplatePlaceholder> placeholders{
      {u"$INVID$", false, objectID, 0},
      {u"$PRJID$", false, objectID.substr(0, std::min<size_t>(6, objectID.size())), 0},
      {u"$LOCID$", true, String(), locationID}};
  TSDO_SQLCondition out;
  SQTemplateScan(sqlText, [&](SQTemplatePiece kind, StringView piece) {
    if (kind == SQTemplatePiece::Literal) {
      // a literal that is just a placeholder becomes the bound value
      const StringView inner = piece.size() >= 2 ? piece.substr(1, piece.size() - 2) : StringView();
      for (const SQTemplatePlaceholder& p : placeholders) {
        // The quotes disappear together with the placeholder: '$INVID$' and $INVID$ give the same
        // bound value, so both spellings work in user SQL.
        if (SameText(inner, p.Name)) {
          SQTemplateBind(out, p);
          return;
        }
        // A bound value cannot stand inside a longer literal, so 'x$INVID$' raises an error and is
        // not sent on with the placeholder in it.
        if (UpperCaseAscii(inner).find(p.Name) != String::npos)
          throw EStavixError::CreateResFmt(kSQMsgPlaceholderInLiteral, {String(p.Name), String(p.Name)});
      }
      out.Text(String(piece));
      return;
    }
    // Quoted names and comments are copied unchanged, even when they hold a placeholder.
    if (kind != SQTemplatePiece::Code) {
      out.Text(String(piece));
      return;
    }
    size_t start = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
      if (piece[i] != u'$') continue;
      const SQTemplatePlaceholder* p = SQTemplatePlaceholderAt(piece, i, placeholders);
      // A "$" that begins no known placeholder is ordinary text and stays in the SQL.
      if (!p) continue;
      if (i > start) out.Text(String(piece.substr(start, i - start)));
      SQTemplateBind(out, *p);
      // The loop adds one more itself, so this stops on the last character: for $LOCID$ at 4, i
      // becomes 10 and the next text starts at 11.
      i += StringView(p->Name).size() - 1;
      start = i + 1;
    }
    if (start < piece.size()) out.Text(String(piece.substr(start)));
  });
  return out;
}

String SQ_ChangeQuotedProjectID(const String& sqlText, const String& oldPrjID, const String& newPrjID) {
  if (oldPrjID == newPrjID || sqlText.empty()) return sqlText;
  // The quotes are part of the search, so only a literal that is exactly the project id changes:
  // 'AB1234' is replaced, 'AB12340057LOC003' is not.
  return Ext_Str::ReplaceAll(sqlText, u"'" + oldPrjID + u"'", u"'" + newPrjID + u"'");
}

void AddQueryTemplateClasses() {
  static std::once_flag once;
  // Repeated calls are harmless, as the classes are added only the first time.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_SQTemplateJoin::StaticClassInfo());
    AddImplementedClass(TSClass_SQTemplateDestFields::StaticClassInfo());
    AddImplementedClass(TSClass_SQTemplateWhereFields::StaticClassInfo());
    AddImplementedClass(TSClass_SQTemplateDef::StaticClassInfo());
    AddImplementedClass(TSClass_SQUserSQL::StaticClassInfo());
  });
}

}  // namespace stavix
