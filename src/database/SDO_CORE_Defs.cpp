#include "database/SDO_CORE_Defs.h"

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "database/SDO_CORE_Messages.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

String Trim(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

bool IdentStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IdentChar(char16_t c) { return IdentStart(c) || (c >= u'0' && c <= u'9') || c == u'$' || c == u'#'; }


// Words the SQL standard (SQL:2016) reserves, followed by the ones PostgreSQL
// and SQLite reserve beyond it: none of them can name a column unquoted.
const char16_t* const kReservedWords[] = {
    u"ABS", u"ACOS", u"ALL", u"ALLOCATE", u"ALTER", u"AND", u"ANY", u"ARE", u"ARRAY", u"ARRAY_AGG",
    u"ARRAY_MAX_CARDINALITY", u"AS", u"ASENSITIVE", u"ASIN", u"ASYMMETRIC", u"AT", u"ATAN", u"ATOMIC",
    u"AUTHORIZATION", u"AVG", u"BEGIN", u"BEGIN_FRAME", u"BEGIN_PARTITION", u"BETWEEN", u"BIGINT", u"BINARY",
    u"BLOB", u"BOOLEAN", u"BOTH", u"BY", u"CALL", u"CALLED", u"CARDINALITY", u"CASCADED", u"CASE", u"CAST", u"CEIL",
    u"CEILING", u"CHAR", u"CHAR_LENGTH", u"CHARACTER", u"CHARACTER_LENGTH", u"CHECK", u"CLASSIFIER", u"CLOB",
    u"CLOSE", u"COALESCE", u"COLLATE", u"COLLECT", u"COLUMN", u"COMMIT", u"CONDITION", u"CONNECT", u"CONSTRAINT",
    u"CONTAINS", u"CONVERT", u"COPY", u"CORR", u"CORRESPONDING", u"COS", u"COSH", u"COUNT", u"COVAR_POP",
    u"COVAR_SAMP", u"CREATE", u"CROSS", u"CUBE", u"CUME_DIST", u"CURRENT", u"CURRENT_CATALOG", u"CURRENT_DATE",
    u"CURRENT_DEFAULT_TRANSFORM_GROUP", u"CURRENT_PATH", u"CURRENT_ROLE", u"CURRENT_ROW", u"CURRENT_SCHEMA",
    u"CURRENT_TIME", u"CURRENT_TIMESTAMP", u"CURRENT_TRANSFORM_GROUP_FOR_TYPE", u"CURRENT_USER", u"CURSOR",
    u"CYCLE", u"DATE", u"DAY", u"DEALLOCATE", u"DEC", u"DECFLOAT", u"DECIMAL", u"DECLARE", u"DEFAULT", u"DEFINE",
    u"DELETE", u"DENSE_RANK", u"DEREF", u"DESCRIBE", u"DETERMINISTIC", u"DISCONNECT", u"DISTINCT", u"DOUBLE",
    u"DROP", u"DYNAMIC", u"EACH", u"ELEMENT", u"ELSE", u"EMPTY", u"END", u"END_FRAME", u"END_PARTITION", u"EQUALS",
    u"ESCAPE", u"EVERY", u"EXCEPT", u"EXEC", u"EXECUTE", u"EXISTS", u"EXP", u"EXTERNAL", u"EXTRACT", u"FALSE",
    u"FETCH", u"FILTER", u"FIRST_VALUE", u"FLOAT", u"FLOOR", u"FOR", u"FOREIGN", u"FRAME_ROW", u"FREE", u"FROM",
    u"FULL", u"FUNCTION", u"FUSION", u"GET", u"GLOBAL", u"GRANT", u"GROUP", u"GROUPING", u"GROUPS", u"HAVING",
    u"HOLD", u"HOUR", u"IDENTITY", u"IN", u"INDICATOR", u"INITIAL", u"INNER", u"INOUT", u"INSENSITIVE", u"INSERT",
    u"INT", u"INTEGER", u"INTERSECT", u"INTERSECTION", u"INTERVAL", u"INTO", u"IS", u"JOIN", u"JSON_ARRAY",
    u"JSON_ARRAYAGG", u"JSON_EXISTS", u"JSON_OBJECT", u"JSON_OBJECTAGG", u"JSON_QUERY", u"JSON_TABLE",
    u"JSON_TABLE_PRIMITIVE", u"JSON_VALUE", u"LAG", u"LANGUAGE", u"LARGE", u"LAST_VALUE", u"LATERAL", u"LEAD",
    u"LEADING", u"LEFT", u"LIKE", u"LIKE_REGEX", u"LISTAGG", u"LN", u"LOCAL", u"LOCALTIME", u"LOCALTIMESTAMP",
    u"LOG", u"LOG10", u"LOWER", u"MATCH", u"MATCH_NUMBER", u"MATCH_RECOGNIZE", u"MATCHES", u"MAX", u"MEASURES",
    u"MEMBER", u"MERGE", u"METHOD", u"MIN", u"MINUTE", u"MOD", u"MODIFIES", u"MODULE", u"MONTH", u"MULTISET",
    u"NATIONAL", u"NATURAL", u"NCHAR", u"NCLOB", u"NEW", u"NO", u"NONE", u"NORMALIZE", u"NOT", u"NTH_VALUE",
    u"NTILE", u"NULL", u"NULLIF", u"NUMERIC", u"OCCURRENCES_REGEX", u"OCTET_LENGTH", u"OF", u"OFFSET", u"OLD",
    u"OMIT", u"ON", u"ONE", u"ONLY", u"OPEN", u"OR", u"ORDER", u"OUT", u"OUTER", u"OVER", u"OVERLAPS", u"OVERLAY",
    u"PARAMETER", u"PARTITION", u"PATTERN", u"PER", u"PERCENT", u"PERCENT_RANK", u"PERCENTILE_CONT",
    u"PERCENTILE_DISC", u"PERIOD", u"PORTION", u"POSITION", u"POSITION_REGEX", u"POWER", u"PRECEDES", u"PRECISION",
    u"PREPARE", u"PRIMARY", u"PROCEDURE", u"PTF", u"RANGE", u"RANK", u"READS", u"REAL", u"RECURSIVE", u"REF",
    u"REFERENCES", u"REFERENCING", u"REGR_AVGX", u"REGR_AVGY", u"REGR_COUNT", u"REGR_INTERCEPT", u"REGR_R2",
    u"REGR_SLOPE", u"REGR_SXX", u"REGR_SXY", u"REGR_SYY", u"RELEASE", u"RESULT", u"RETURN", u"RETURNS", u"REVOKE",
    u"RIGHT", u"ROLLBACK", u"ROLLUP", u"ROW", u"ROW_NUMBER", u"ROWS", u"RUNNING", u"SAVEPOINT", u"SCOPE", u"SCROLL",
    u"SEARCH", u"SECOND", u"SEEK", u"SELECT", u"SENSITIVE", u"SESSION_USER", u"SET", u"SHOW", u"SIMILAR", u"SIN",
    u"SINH", u"SKIP", u"SMALLINT", u"SOME", u"SPECIFIC", u"SPECIFICTYPE", u"SQL", u"SQLEXCEPTION", u"SQLSTATE",
    u"SQLWARNING", u"SQRT", u"START", u"STATIC", u"STDDEV_POP", u"STDDEV_SAMP", u"SUBMULTISET", u"SUBSET",
    u"SUBSTRING", u"SUBSTRING_REGEX", u"SUCCEEDS", u"SUM", u"SYMMETRIC", u"SYSTEM", u"SYSTEM_TIME", u"SYSTEM_USER",
    u"TABLE", u"TABLESAMPLE", u"TAN", u"TANH", u"THEN", u"TIME", u"TIMESTAMP", u"TIMEZONE_HOUR", u"TIMEZONE_MINUTE",
    u"TO", u"TRAILING", u"TRANSLATE", u"TRANSLATE_REGEX", u"TRANSLATION", u"TREAT", u"TRIGGER", u"TRIM",
    u"TRIM_ARRAY", u"TRUE", u"TRUNCATE", u"UESCAPE", u"UNION", u"UNIQUE", u"UNKNOWN", u"UNNEST", u"UPDATE",
    u"UPPER", u"USER", u"USING", u"VALUE", u"VALUE_OF", u"VALUES", u"VAR_POP", u"VAR_SAMP", u"VARBINARY",
    u"VARCHAR", u"VARYING", u"VERSIONING", u"WHEN", u"WHENEVER", u"WHERE", u"WIDTH_BUCKET", u"WINDOW", u"WITH",
    u"WITHIN", u"WITHOUT", u"YEAR",
    u"ANALYSE", u"ANALYZE", u"COLLATION", u"CONCURRENTLY", u"FREEZE", u"ILIKE", u"ISNULL", u"LIMIT", u"NOTNULL",
    u"PLACING", u"RETURNING", u"VARIADIC", u"VERBOSE",};

}  // namespace

bool SDO_IsValidIdentifier(StringView name) {
  if (name.empty() || name.size() > 128 || !IdentStart(name[0])) return false;
  for (char16_t c : name)
    if (!IdentChar(c)) return false;
  return true;
}

bool SDO_IsValidTableName(StringView name) {
  size_t dot = name.find(u'.');
  if (dot == StringView::npos) return SDO_IsValidIdentifier(name);
  return SDO_IsValidIdentifier(name.substr(0, dot)) && SDO_IsValidIdentifier(name.substr(dot + 1));
}

bool SDO_IsReservedWord(StringView name) {
  for (const char16_t* w : kReservedWords)
    if (SameText(name, w)) return true;
  return false;
}

void SDO_CheckIdentifier(StringView name) {
  if (!SDO_IsValidIdentifier(name)) throw EStavixError::CreateResFmt(kSDOMsgInvalidIdentifier, {String(name)});
}

void SDO_CheckTableName(StringView name) {
  if (!SDO_IsValidTableName(name)) throw EStavixError::CreateResFmt(kSDOMsgInvalidIdentifier, {String(name)});
}

String TSDODatabaseDefs::ConnectionParam(StringView cs, StringView paramName) {
  size_t start = 0;
  while (start <= cs.size()) {
    size_t end = cs.find(u';', start);
    if (end == StringView::npos) end = cs.size();
    String item = Trim(cs.substr(start, end - start));
    size_t eq = item.find(u'=');
    if (!item.empty() && eq != String::npos && SameText(Trim(StringView(item).substr(0, eq)), paramName))
      return Trim(StringView(item).substr(eq + 1));
    start = end + 1;
  }
  return String();
}

String SDO_MaskConnectionString(StringView cs) {
  String out;
  size_t start = 0;
  while (start <= cs.size()) {
    size_t end = cs.find(u';', start);
    if (end == StringView::npos) end = cs.size();
    String item = Trim(cs.substr(start, end - start));
    start = end + 1;
    if (item.empty()) continue;
    size_t eq = item.find(u'=');
    if (eq != String::npos) {
      String name = UpperCaseAscii(Trim(StringView(item).substr(0, eq)));
      if (name == u"PWD" || name.find(u"PASSWORD") != String::npos) item = item.substr(0, eq) + u"=*****";
    }
    if (!out.empty()) out += u';';
    out += item;
  }
  return out;
}

void TSDODatabaseDefs::ReadFromConfigFile(const TMemIniFile& ini, const String& sec, bool priorityDDLOnly) {
  auto str = [&](const char16_t* key, const String& def) { return ini.ReadString(sec, key, def); };
  auto boolean = [&](const char16_t* key, bool def) { return ini.ReadBool(sec, key, def); };
  if (!priorityDDLOnly) {
    ConfigParams.clear();
    ini.ReadSectionValues(sec, ConfigParams);
    if (FADOConStr.empty()) FADOConStr = str(u"ADOConnection", String());
    if (FFDCConStr.empty()) FFDCConStr = str(u"FireDACConnection", String());
    if (TSClass_StavixConfig* cfg = StavixConfig()) {
      FADOConStr = cfg->ExpandRootPath(FADOConStr);
      FFDCConStr = cfg->ExpandRootPath(FFDCConStr);
    }
    FSOMGroup = str(u"SOMGroup", String());
    String owner = str(u"Owner", String());
    size_t comma = owner.find(u',');
    if (comma != String::npos) owner.resize(comma);
    owner = Trim(owner);
    if (!owner.empty()) {
      if (owner.back() == u'.') owner.pop_back();
      SDO_CheckIdentifier(owner);
      owner += u'.';
    }
    FDBOwner = owner;
    String prefix = str(u"OneTableSetPrefix", u"STAVIX").substr(0, 6);
    if (prefix.empty()) prefix = u"STAVIX";
    SDO_CheckIdentifier(prefix);
    FOneTableSetPrefix = prefix;
    FUniqueLocationID = boolean(u"UniqueLocationID", false);
    if (SameText(str(u"ObjOwner", u"DBLOGIN"), u"WORKSTATIONLOGIN")) FObjOwnerWSLogin = true;
    FSysQueryOwner = str(u"SysQueryOwner", u"SYSTEM");
    if (FSysQueryOwner.empty()) FSysQueryOwner = u"SYSTEM";
    FProjectListDataSource = str(u"ProjectListDataSource", String());
    FStatusFlag = ini.ReadInteger(sec, u"StatusFlag", 0);
    FAutoOpen = boolean(u"AutoOpen", false);
    FAutoOpenMethodID = ini.ReadInteger(sec, u"AutoOpenMethodID", 0);
    FHideLocationTypes = boolean(u"HideLocationTypes", false);
    FHideEmptyLocationTypes = boolean(u"HideEmptyLocationTypes", true);
    FHideMesPointTypes = boolean(u"HideMesPointTypes", false);
    FHideEmptyMesPointTypes = boolean(u"HideEmptyMesPointTypes", true);
    FHideDBSysQueries = boolean(u"HideDBSysQueries", false);
    FAllowedObjectTypes = str(u"AllowedObjectTypes", String());
    FProjectCreateProc = str(u"ProjectCreateProc", String());
    FProjectAliasFormat = str(u"ProjectAliasFormat", String());
    FProjectAliasDesc = str(u"ProjectAliasDesc", String());
    FLoginProc = str(u"LoginProc", String());
    FLocCreateProc = str(u"LocCreateProc", String());
    FLocLoadProc = str(u"LocLoadProc", String());
    FLocEditProc = str(u"LocEditProc", String());
    FXMLExportConfig = str(u"XMLExportConfig", String());
    FUseMultiRequest = boolean(u"UseMultiRequest", false);
    double published = Ext_Str::TextToFloat(str(u"Published", u"0"));
    if (published < -693593.0 || published > 2958466.0)
      throw EConvertError(Format(u"'%g' is not a valid date and time", {published}));
    FVistrelTimeStamp = published;
    if (!FUserRegistry) {
      FWebPortalDatabase = str(u"WebPortalDatabase", String());
      FWebPortalObjects = str(u"WebPortalObjects", String());
      FWebServerAdress = str(u"StavixDBServer", String());
    }
  }
  auto dialect = [&](const char16_t* key, String& field, const char16_t* generic) {
    field = Trim(str(key, priorityDDLOnly ? field : String(generic)));
  };
  dialect(u"DDL_SMALLINT", FDDLSMALLINT, u"SMALLINT");
  dialect(u"DDL_INTEGER", FDDLINTEGER, u"INTEGER");
  dialect(u"DDL_FLOAT", FDDLFLOAT, u"FLOAT");
  dialect(u"DDL_VARCHAR", FDDLVARCHAR, u"VARCHAR");
  dialect(u"DDL_BLOB", FDDLBLOB, u"IMAGE");
  dialect(u"DDL_MEMO", FDDLMEMO, u"MEMO");
  dialect(u"DDL_DATE", FDDLDATE, u"DATE");
  dialect(u"DDL_DATETIME", FDDLTIMESTAMP, u"DATETIME");
  dialect(u"DDL_ADDCOLUMN", FDDLADDCOLUMN, u"ADD COLUMN");
  dialect(u"DDL_ALTERCOLUMN", FDDLALTERCOLUMN, u"ALTER COLUMN");
  dialect(u"DDL_DROPCOLUMN", FDDLDROPCOLUMN, u"DROP COLUMN");
  FUseParamSQL = boolean(u"UseParamSQL", priorityDDLOnly ? FUseParamSQL : true);
  FParamDateFormat = Trim(str(u"ParamDateFormat", priorityDDLOnly ? FParamDateFormat : String(u"#mm/dd/yyyy#")));
  if (FParamDateFormat.size() >= 2 && FParamDateFormat[0] == u'\'' && FParamDateFormat[1] == u'\'')
    FParamDateFormat = FParamDateFormat.substr(1, FParamDateFormat.size() - 2);
}

}  // namespace stavix
