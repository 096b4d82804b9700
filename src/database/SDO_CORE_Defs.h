// The settings of one database: connection strings, table-set prefix and
// owner, SQL dialect words, parameter and date handling, and the project,
// location and display settings the other layers consult.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ExtIniFile.h"
#include "core/StavixTypes.h"

namespace stavix {

class TSDODatabaseDefs {
 public:
  std::vector<String> ConfigParams;
  String FADOConStr;
  String FFDCConStr;
  bool FUserRegistry = false;
  String FDBConfigFile;
  String FSOMGroup;
  bool FUniqueLocationID = false;
  String FDBOwner;  // with its final "."
  String FOneTableSetPrefix = u"STAVIX";
  String FDDLSMALLINT = u"SMALLINT";
  String FDDLINTEGER = u"INTEGER";
  String FDDLFLOAT = u"FLOAT";
  String FDDLVARCHAR = u"VARCHAR";
  String FDDLBLOB = u"IMAGE";
  String FDDLDATE = u"DATE";
  String FDDLTIMESTAMP = u"DATETIME";
  String FDDLMEMO = u"MEMO";
  String FDDLADDCOLUMN = u"ADD COLUMN";
  String FDDLALTERCOLUMN = u"ALTER COLUMN";
  String FDDLDROPCOLUMN = u"DROP COLUMN";
  bool FUseParamSQL = true;
  String FParamDateFormat = u"#mm/dd/yyyy#";
  String FSysQueryOwner = u"SYSTEM";
  bool FObjOwnerWSLogin = false;
  String FProjectListDataSource;
  int32_t FStatusFlag = 0;
  bool FAutoOpen = false;
  int32_t FAutoOpenMethodID = 0;
  bool FHideLocationTypes = false;
  bool FHideEmptyLocationTypes = true;
  bool FHideMesPointTypes = false;
  bool FHideEmptyMesPointTypes = true;
  bool FHideDBSysQueries = false;
  String FAllowedObjectTypes;
  String FProjectCreateProc;
  String FProjectAliasFormat;
  String FProjectAliasDesc;
  String FLoginProc;
  String FLocLoadProc;
  String FLocCreateProc;
  String FLocEditProc;
  String FWebPortalDatabase;
  String FWebPortalObjects;
  String FXMLExportConfig;
  bool FUseMultiRequest = false;
  String FUserName = u" ";
  String FPassword = u" ";
  char16_t FSingleJoker = u'_';
  char16_t FMultiJoker = u'%';
  String FWebServerAdress;
  double FVistrelTimeStamp = 0;

  // Reads one section; priorityDDLOnly reads the dialect keys alone, with
  // the current values as defaults.
  void ReadFromConfigFile(const TMemIniFile& ini, const String& sectionName, bool priorityDDLOnly);
  String ADOConnectionParam(StringView paramName) const { return ConnectionParam(FADOConStr, paramName); }
  String FDCConnectionParam(StringView paramName) const { return ConnectionParam(FFDCConStr, paramName); }
  static String ConnectionParam(StringView connectionString, StringView paramName);
};

// A table, column, owner or prefix name fit for SQL text: a letter or "_",
// then letters, digits, "_", "$" or "#", at most 128 characters.
bool SDO_IsValidIdentifier(StringView name);
// A table name, optionally owner-qualified ("owner.table"), or a table name
// as a delimited identifier (SDO_DelimitedIdentifier).
bool SDO_IsValidTableName(StringView name);
// A name that can stand between double quotes as a delimited identifier
// and end nowhere else, in every database's dialect: 1 to 128 characters,
// none of them a control character, quote, backslash or bracket.
bool SDO_IsDelimitableName(StringView name);
// The name between double quotes (a table whose name is not an SQL name,
// such as a dBase file's); raises the invalid-identifier error when the
// name cannot be delimited.
String SDO_DelimitedIdentifier(StringView name);
// An owner that qualifies table names (without its final "."): one to three
// parts separated by ".", each an identifier or a name delimited by double
// quotes, brackets or back quotes (SDO_IsDelimitableName); parts after the
// first may be empty ("MyDb." for the default schema of a database).
bool SDO_IsValidOwner(StringView owner);
// A word PostgreSQL reserves (letter case ignored): it cannot name a column
// or table there without quotes.
bool SDO_IsReservedWord(StringView name);
// Raises a clear error when the name is no valid identifier / table name.
void SDO_CheckIdentifier(StringView name);
void SDO_CheckTableName(StringView name);

// The connection string with every password item ("Password", "PWD") shown as "*****".
String SDO_MaskConnectionString(StringView connectionString);

}  // namespace stavix
