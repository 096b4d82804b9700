/*
 * Decides which names may enter SQL text, takes connection strings apart and loads the settings of
 * one database from a section of an ini file. Plain identifiers and delimitable names are the two
 * basic tests, and table names and owners are checked part by part with them. ReadFromConfigFile
 * applies these tests to the owner and the prefix before it stores either, and raises the
 * invalid-identifier error on a bad one. Its full read fills the general settings and the dialect
 * words; a read with priorityDDLOnly lays another section's dialect words over the values already
 * there.
 */
#include "database/SDO_CORE_Defs.h"

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "database/SDO_CORE_Messages.h"
#include "database/SDO_DatabaseFiles.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// Cuts every character up to U+0020 from both ends, so tabs and line breaks go as well as blanks;
// a text of nothing else becomes empty.
String Trim(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

// ASCII ranges, not the locale's letters: a name with an umlaut is no plain identifier and has to
// be delimited.
bool IdentStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IdentChar(char16_t c) { return IdentStart(c) || (c >= u'0' && c <= u'9') || c == u'$' || c == u'#'; }


// The words PostgreSQL reserves (also those it allows only as function or
// type names): none of them can name a column there without quotes. Words
// other databases accept as column names are not refused.
const char16_t* const kReservedWords[] = {
    u"ALL", u"ANALYSE", u"ANALYZE", u"AND", u"ANY", u"ARRAY", u"AS", u"ASC", u"ASYMMETRIC", u"AUTHORIZATION",
    u"BINARY", u"BOTH", u"CASE", u"CAST", u"CHECK", u"COLLATE", u"COLLATION", u"COLUMN", u"CONCURRENTLY",
    u"CONSTRAINT", u"CREATE", u"CROSS", u"CURRENT_CATALOG", u"CURRENT_DATE", u"CURRENT_ROLE", u"CURRENT_SCHEMA",
    u"CURRENT_TIME", u"CURRENT_TIMESTAMP", u"CURRENT_USER", u"DEFAULT", u"DEFERRABLE", u"DESC", u"DISTINCT", u"DO",
    u"ELSE", u"END", u"EXCEPT", u"FALSE", u"FETCH", u"FOR", u"FOREIGN", u"FREEZE", u"FROM", u"FULL", u"GRANT",
    u"GROUP", u"HAVING", u"ILIKE", u"IN", u"INITIALLY", u"INNER", u"INTERSECT", u"INTO", u"IS", u"ISNULL", u"JOIN",
    u"LATERAL", u"LEADING", u"LEFT", u"LIKE", u"LIMIT", u"LOCALTIME", u"LOCALTIMESTAMP", u"NATURAL", u"NOT",
    u"NOTNULL", u"NULL", u"OFFSET", u"ON", u"ONLY", u"OR", u"ORDER", u"OUTER", u"OVERLAPS", u"PLACING", u"PRIMARY",
    u"REFERENCES", u"RETURNING", u"RIGHT", u"SELECT", u"SESSION_USER", u"SIMILAR", u"SOME", u"SYMMETRIC",
    u"SYSTEM_USER", u"TABLE", u"TABLESAMPLE", u"THEN", u"TO", u"TRAILING", u"TRUE", u"UNION", u"UNIQUE", u"USER",
    u"USING", u"VARIADIC", u"VERBOSE", u"WHEN", u"WHERE", u"WINDOW", u"WITH",
};

}  // namespace

bool SDO_IsValidIdentifier(StringView name) {
  // The empty test has to come first, because name[0] is read in the same condition. The length
  // counts UTF-16 units.
  if (name.empty() || name.size() > 128 || !IdentStart(name[0])) return false;
  for (char16_t c : name)
    if (!IdentChar(c)) return false;
  return true;
}

bool SDO_IsDelimitableName(StringView name) {
  if (name.empty() || name.size() > 128) return false;
  // Blanks, dots and letters outside ASCII pass, so "my table.dbf" can be delimited.
  for (char16_t c : name)
    if (c < 0x20 || c == 0x7F || c == u'"' || c == u'\'' || c == u'\\' || c == u'`' || c == u'[' || c == u']')
      return false;
  return true;
}

// No quote needs doubling here, as a name that holds one raises the error instead. The result
// passes SDO_IsValidTableName, which takes the outer quotes off again.
String SDO_DelimitedIdentifier(StringView name) {
  if (!SDO_IsDelimitableName(name)) throw EStavixError::CreateResFmt(kSDOMsgInvalidIdentifier, {String(name)});
  return u"\"" + String(name) + u"\"";
}

bool SDO_IsValidTableName(StringView name) {
  // The quoted form is tested before the dot is looked for, as a dot between the quotes belongs to
  // the name. The minimum of two characters keeps a lone quote from counting as both ends.
  if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"')
    return SDO_IsDelimitableName(name.substr(1, name.size() - 2));
  // A second dot stays in the table part and fails there: "a.b" passes, "a.b.c" and ".b" do not.
  size_t dot = name.find(u'.');
  if (dot == StringView::npos) return SDO_IsValidIdentifier(name);
  return SDO_IsValidIdentifier(name.substr(0, dot)) && SDO_IsValidIdentifier(name.substr(dot + 1));
}

// Separate from the identifier tests: "order" passes SDO_IsValidIdentifier, so a caller that needs
// an unquoted PostgreSQL name has to ask here too.
bool SDO_IsReservedWord(StringView name) {
  for (const char16_t* w : kReservedWords)
    if (SameText(name, w)) return true;
  return false;
}

// Walks the parts with "at" on the start of the current one. For "[My Db].." the bracketed part
// ends at 7, the second part is empty at 8 and the third is empty at 9, the end of the text, so
// the owner is valid; "a.b.c.d" fails when a fourth part begins.
bool SDO_IsValidOwner(StringView owner) {
  if (owner.empty()) return false;
  size_t at = 0;
  for (int part = 1;; ++part) {
    if (part > 3) return false;
    size_t end;
    // After a final dot "at" equals the size, so 0 stands for the missing character and the part
    // is read as an empty plain one.
    const char16_t open = at < owner.size() ? owner[at] : 0;
    if (open == u'"' || open == u'[' || open == u'`') {
      const char16_t close = open == u'[' ? u']' : open;
      const size_t c = owner.find(close, at + 1);
      if (c == StringView::npos || !SDO_IsDelimitableName(owner.substr(at + 1, c - at - 1))) return false;
      end = c + 1;
      // A closing delimiter has to be followed by a dot or the end of the text: "[a]b" is refused.
      if (end < owner.size() && owner[end] != u'.') return false;
    } else {
      end = owner.find(u'.', at);
      if (end == StringView::npos) end = owner.size();
      const StringView name = owner.substr(at, end - at);
      // "db..table": an empty part after the first stands for the default
      if (name.empty() ? part == 1 : !SDO_IsValidIdentifier(name)) return false;
    }
    if (end >= owner.size()) return true;
    at = end + 1;
  }
}

void SDO_CheckIdentifier(StringView name) {
  if (!SDO_IsValidIdentifier(name)) throw EStavixError::CreateResFmt(kSDOMsgInvalidIdentifier, {String(name)});
}

void SDO_CheckTableName(StringView name) {
  if (!SDO_IsValidTableName(name)) throw EStavixError::CreateResFmt(kSDOMsgInvalidIdentifier, {String(name)});
}

// The first item of that name wins, letter case ignored. The first "=" separates, so a value may
// contain more of them: "Ext=a=b" gives "a=b". An absent parameter and an empty value both give an
// empty text.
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

// Rebuilds the string from its trimmed items, so empty ones vanish: "User=a; Password=x;" becomes
// "User=a;Password=*****".
String SDO_MaskConnectionString(StringView cs) {
  String out;
  size_t start = 0;
  while (start <= cs.size()) {
    size_t end = cs.find(u';', start);
    if (end == StringView::npos) end = cs.size();
    String item = Trim(cs.substr(start, end - start));
    // Moved on before the empty-item test, since continue would otherwise repeat the same item
    // forever.
    start = end + 1;
    if (item.empty()) continue;
    size_t eq = item.find(u'=');
    if (eq != String::npos) {
      String name = UpperCaseAscii(Trim(StringView(item).substr(0, eq)));
      // PASSWORD may stand anywhere in the name, as in "Database Password", while PWD has to be
      // the whole name. The shown name keeps its letter case because it is cut from item, not from
      // the upper-case copy.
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
    // A connection string set before the call wins over the section's, but still goes through the
    // expansion and resolution below.
    if (FADOConStr.empty()) FADOConStr = str(u"ADOConnection", String());
    if (FFDCConStr.empty()) FFDCConStr = str(u"FireDACConnection", String());
    // a database file named relative to the program-data folder is read
    // there (without a configuration: beside the file that names it)
    String root = stavix::ExtractFilePath(ini.FileName());
    if (TSClass_StavixConfig* cfg = StavixConfig()) {
      FADOConStr = cfg->ExpandRootPath(FADOConStr);
      FFDCConStr = cfg->ExpandRootPath(FFDCConStr);
      root = cfg->GetConfigSystem()->GetProgramDataFolder();
    }
    FADOConStr = SDO_ResolveRelativeDatabaseFile(FADOConStr, true, root);
    FFDCConStr = SDO_ResolveRelativeDatabaseFile(FFDCConStr, false, root);
    FSOMGroup = str(u"SOMGroup", String());
    // The text before the first comma counts. One final dot is taken off for the check and put
    // back, so "dbo" and "dbo." both give "dbo."; a lone "." becomes empty and raises the error.
    String owner = str(u"Owner", String());
    size_t comma = owner.find(u',');
    if (comma != String::npos) owner.resize(comma);
    owner = Trim(owner);
    if (!owner.empty()) {
      if (owner.back() == u'.') owner.pop_back();
      if (!SDO_IsValidOwner(owner)) throw EStavixError::CreateResFmt(kSDOMsgInvalidIdentifier, {owner});
      owner += u'.';
    }
    FDBOwner = owner;
    // At most six characters are kept: "STAVIXDB" becomes "STAVIX". The check follows the cut, so
    // characters after the sixth do not matter.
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
    // The setting is read as a number, not as a date text. Both limits are allowed values; a
    // number beyond them raises the error before the field changes.
    double published = Ext_Str::TextToFloat(str(u"Published", u"0"));
    if (published < -693593.0 || published > 2958466.0)
      throw EConvertError(Format(u"'%g' is not a valid date and time", {published}));
    FVistrelTimeStamp = published;
    // With FUserRegistry set, the web settings already present stay; otherwise a missing key
    // empties them.
    if (!FUserRegistry) {
      FWebPortalDatabase = str(u"WebPortalDatabase", String());
      FWebPortalObjects = str(u"WebPortalObjects", String());
      FWebServerAdress = str(u"StavixDBServer", String());
    }
  }
  // The default decides what a missing key does. If DDL_BLOB was read as BYTEA, a priorityDDLOnly
  // read of a section without that key keeps BYTEA, while a full read goes back to IMAGE. The full
  // read therefore has to come first.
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
  // Takes one character off each end, so "''yyyy-mm-dd''" becomes "'yyyy-mm-dd'". The test looks
  // at the front alone; the text has to end in doubled quotes as well.
  if (FParamDateFormat.size() >= 2 && FParamDateFormat[0] == u'\'' && FParamDateFormat[1] == u'\'')
    FParamDateFormat = FParamDateFormat.substr(1, FParamDateFormat.size() - 2);
}

}  // namespace stavix
