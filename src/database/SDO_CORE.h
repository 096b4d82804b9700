// The database object: the program's handle on one relational database,
// its settings, its open connection and the detected database system; it
// runs the read, table-definition and execute command sets, BLOB reads and
// writes and transactions, and builds the small SQL texts of the layer.
//
// Connections: SQLite through the SQLite 3 C API; every server kind through
// unixODBC with a DSN-less connection string built from the stored
// connection string. Every value reaches the database as a bound parameter;
// table, column, owner and prefix names are checked before they enter SQL.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/StavixStream.h"
#include "database/SDO_CORE_Defs.h"
#include "database/SDO_CORE_Records.h"
#include "database/SDO_CORE_Trace.h"

namespace stavix {

enum class TSDO_DataBaseType : uint8_t { Unkown_DataBase = 0, ADO_DataBase = 1, REM_DataBase = 2, FDC_DataBase = 3 };

enum class TSDO_ProviderType : uint8_t {
  ProviderType_Unknown = 0,
  ProviderType_MSAccess = 1,
  ProviderType_MSSQLServer = 2,
  ProviderType_MSMobileSQL = 3,
  ProviderType_Oracle = 4,
  ProviderType_PostGre = 5,
  ProviderType_MySQL = 6,
  ProviderType_SQLite = 7
};

String SDO_ProviderDisplayName(TSDO_ProviderType t);

// The document-archive settings of a database, supplied by the document archive.
class TSDO_ADCObjectTypeDefs {
 public:
  virtual ~TSDO_ADCObjectTypeDefs() = default;
  virtual void ReadFromConfigFile(const TMemIniFile& ini) = 0;
};
// The factory of the settings object, registered by the document archive
// (AddDocumentArchiveClasses); unset, a database reads no document-archive settings.
extern std::unique_ptr<TSDO_ADCObjectTypeDefs> (*SDO_CreateADCObjectTypeDefs)();

class TSDO_DriverConnection;
class TSDO_ConnectionPool;

// One connection with its transaction state.
struct TSDO_Session {
  std::unique_ptr<TSDO_DriverConnection> Connection;
  int TransactionDepth = 0;
  // When it last came back to its pool.
  std::chrono::steady_clock::time_point IdleSince{};
};

class TSDODatabase {
 public:
  TSDODatabase(TSDO_DataBaseType databaseType, const String& databaseName);
  virtual ~TSDODatabase();
  TSDODatabase(const TSDODatabase&) = delete;
  TSDODatabase& operator=(const TSDODatabase&) = delete;

  virtual void SDO_CloseDataBase();

  // --- opening ---
  void SDO_OpenConfigDataBase(const String& configFileName, bool skipLogin);
  void SDO_OpenMSAccessDataBase(const String& fileName);
  void SDO_OpenExcelDataBase(const String& fileName, const String& options);
  void SDO_OpenDBaseDataBase(const String& folder);
  void SDO_OpenConnection(const String& connectionString, const String& configFileName, bool skipLogin);
  String SDO_BuildFinalConnectionString(const String& configFileName);
  bool SDO_IsDesktopDataBase(const String& stavixIniFileName);
  bool SDO_IsEnterpriseDataBase(const String& stavixIniFileName);

  // --- settings ---
  bool SDO_GetIniParams(const String& sectionName, const String& stavixIniFileName, bool priorityDDLOnly);
  void SDO_GetConfigParams(std::vector<String>& list) const;
  String SDO_GetPrefixTabName(const String& tabName) const;
  String SDO_GetOwnerTabName(const String& tabName) const;
  String SDO_GetOwnerPrefixTabName(const String& tabName) const;
  String SDO_GetObjOwner() const;
  bool ObjectTypeAllowed(const String& descriptor) const;

  // --- command sets ---
  void SDO_ReadCommandSet(TSDO_DF_ReadCommandSet& set);
  void SDO_DDLCommandSet(TSDO_DF_DDLCommandSet& set, const std::vector<String>& aList = {});
  // Runs in one transaction (a savepoint inside a transaction already open).
  void SDO_ExecuteCommandSet(TSDO_DF_ExecuteCommandSet& set);
  bool SDO_GetBlobData(const String& sqlCmd, TStream& theBlob);
  // Runs the data source's statement (with its parameter values) and keeps
  // its rows open in the data source, then detects its fields. A data
  // source open before is closed first. A result over
  // kSDODataSourceMaxBytes raises 60106 and leaves the data source closed.
  void SDO_OpenDataSource(TSDO_DF_DataSource& dataSource);
  void SDO_PutBlobData(const String& sqlTabName, const String& fldName, const String& clausel,
                       TSDO_FieldType fldTyp, TStream& theBlob);
  // The same with the values of the statement's parameters ":P<n>" taken
  // from the record by field number (a value the record lacks is NULL); in
  // the write, ":P1" stays the BLOB.
  bool SDO_GetBlobData(const String& sqlCmd, const TSDO_DF_DataRecord& params, TStream& theBlob);
  void SDO_PutBlobData(const String& sqlTabName, const String& fldName, const String& clausel,
                       const TSDO_DF_DataRecord& params, TSDO_FieldType fldTyp, TStream& theBlob);
  // Nested calls open savepoints.
  void SDO_BeginTransaction();
  void SDO_CommitTransaction();
  void SDO_RollbackTransaction();
  // Runs the work in a transaction: committed when it returns, rolled back
  // when it throws (the work's error is the one passed on).
  void SDO_InTransaction(const std::function<void()>& work);
  int TransactionDepth() const;
  // Whether the server commits the transaction in work before a statement
  // that defines tables (MySQL, Oracle): such changes are not taken back by
  // a rollback, and callers undo them themselves.
  bool SDO_TableStatementsCommit() const;

  // --- SQL builders ---
  static String SDO_GenSelFrom(const String& fieldList);
  String SDO_CreateSimpleSelect(const String& tabName, bool distinct, const String& fieldList, const String& clausel,
                                const String& orderBy, TSDO_DF_SQLCmd* paramSQL = nullptr) const;
  static String SDO_SQL_CombineOrClausels(const std::vector<String>& clausels);
  String SDO_SingleJoker(int len) const;
  bool SDO_StringContainsWildCard(const String& s) const;
  // SQL literals of value texts in the database's own date form: a date
  // "DD.MM.YYYY", a date-time "DD.MM.YYYY hh:nn:ss[.zzz]" (empty for an empty
  // text), and a value by its type letter ("D" date, "N" number, "S"
  // date-time, any other a quoted text).
  String SDO_ReformatStavixDateString(const String& s) const;
  String SDO_ReformatStavixDateTimeString(const String& s) const;
  String SDO_FormatSQLParameter(const String& s, char16_t fieldType) const;

  // --- trace ---
  void SDO_LOGTime() const { SDOTrace::Time(); }
  void SDO_LOGMemory() const { SDOTrace::Memory(); }

  // --- properties ---
  bool IsOpen() const { return FIsOpen; }
  TSDO_DataBaseType StavixDBType() const { return FDatabaseType; }
  void SetStavixDBType(TSDO_DataBaseType t);
  const String& DatabaseName() const { return FDatabaseName; }
  TSDO_ProviderType ProviderType() const { return FProviderType; }
  bool ShowSDOCursor() const { return FShowSDOCursor; }
  void SetShowSDOCursor(bool v) { FShowSDOCursor = v; }
  TSDO_ADCObjectTypeDefs* ADCObjectTypeDefs() const { return FADCObjectTypeDefs.get(); }
  TSDODatabaseDefs& DatabaseDefs() { return *FDatabaseDefs; }
  const TSDODatabaseDefs& DatabaseDefs() const { return *FDatabaseDefs; }
  String DatabaseConnectionString() const;
  String DatabaseConnectionParam() const;
  bool ValidDatabaseConfig() const { return !DatabaseConnectionString().empty(); }
  String DesktopDBFileName() const;
  String SOMHint() const { return DesktopDBFileName(); }
  bool ConnectReadOnly() const;
  bool SupportArrayDML() const;
  int OpenImageIndex() const;
  int CloseImageIndex() const;

  const String& UserName() const { return FDatabaseDefs->FUserName; }
  void SetUserName(const String& v) { FDatabaseDefs->FUserName = v; }
  const String& Password() const { return FDatabaseDefs->FPassword; }
  void SetPassword(const String& v) { FDatabaseDefs->FPassword = v; }
  const String& DBOwner() const { return FDatabaseDefs->FDBOwner; }
  const String& OneTableSetPrefix() const { return FDatabaseDefs->FOneTableSetPrefix; }
  int32_t StatusFlag() const { return FDatabaseDefs->FStatusFlag; }
  void SetStatusFlag(int32_t v) { FDatabaseDefs->FStatusFlag = v; }
  bool UseParamSQL() const { return FDatabaseDefs->FUseParamSQL; }
  const String& ParamDateFormat() const { return FDatabaseDefs->FParamDateFormat; }
  bool UserRegistry() const { return FDatabaseDefs->FUserRegistry; }
  void SetUserRegistry(bool v) { FDatabaseDefs->FUserRegistry = v; }
  const String& DBConfigFile() const { return FDatabaseDefs->FDBConfigFile; }
  const String& SysQueryOwner() const { return FDatabaseDefs->FSysQueryOwner; }
  const String& ProjectListDataSource() const { return FDatabaseDefs->FProjectListDataSource; }
  String ZODIProjectManagerName() const { return OneTableSetPrefix() + u"_" + u"ZODI_PRJ"; }
  bool ZODIProjectManager() const { return SameText(ProjectListDataSource(), ZODIProjectManagerName()); }
  bool ProjectCreateProcFIBV_WFM() const { return SameText(FDatabaseDefs->FProjectCreateProc, u"FIBV_WFM"); }

  // --- connections ---
  // Inside a request scope every use of the database goes through the
  // request's own connection, taken from the database's pool at its first
  // use and given back when the request ends (rolled back; a connection in
  // doubt is closed). Outside a request the database uses its first
  // connection. A request that finds every pooled connection in use waits
  // until its deadline, then raises (and the scope is marked exhausted).
  // Takes the request's connection now: callers do so before they take any
  // lock, so no request waits for a connection while holding one.
  void TakeConnectionForRequest();
  // Connections of the pool: open (idle and in use) and idle.
  int PooledConnections() const;
  int IdleConnections() const;

 protected:
  // The kind tag of the trace ("ADO:", "REM:", "FDC:").
  String KindTag() const;
  // Every driver connection the database opens passes through here before
  // use; a derived database may wrap it (the tests count driver calls so).
  virtual std::unique_ptr<TSDO_DriverConnection> AdoptConnection(std::unique_ptr<TSDO_DriverConnection> connection);

 private:
  struct Prepared;
  TSDO_Session& Session();
  const TSDO_Session* SessionIfAny() const;
  void ResetSettings();
  void OpenWith(const String& text, const String& configFileName, bool skipLogin);
  void OpenConnectionOfKind(const String& text, bool skipLogin);
  void DetectProvider();
  void ApplyProviderDefaults();
  bool ReadIniFile(const String& fileName, const String& section, bool withADC, bool priorityDDLOnly);
  TSDO_DriverConnection& Conn();
  void CheckSupported(const char16_t* code) const;
  void CheckWritable() const;

  void RunReadCommand(TSDO_DF_ReadCommand& cmd);
  void RunDDLCommand(TSDO_DF_DDLCommand& cmd, const std::vector<String>& aList);
  void RunExecuteCommand(TSDO_DF_ExecuteCommand& cmd);
  bool TableExists(const String& tableName);
  void CheckTable(TSDO_DF_DDLCommand& cmd);
  void CreateTable(TSDO_DF_DDLCommand& cmd);
  void RunDDLStatements(const String& word, const String& detail, const std::vector<String>& statements);
  String FieldTypeWord(const TSDO_DF_FldEntry& f) const;
  String BindRecord(Prepared& p, const TSDO_DF_DataRecord* rec, const TSDO_DF_TabDef& tabDef);
  void Savepoint(const char16_t* action, int level);
  // After a table statement: sets the savepoints of the transaction in work
  // again where the server committed before the statement.
  void RenewSavepointsAfterDDL();

  std::unique_ptr<TSDODatabaseDefs> FDatabaseDefs;
  TSDO_DataBaseType FDatabaseType;
  String FDatabaseName;
  std::unique_ptr<TSDO_ADCObjectTypeDefs> FADCObjectTypeDefs;
  TSDO_ProviderType FProviderType = TSDO_ProviderType::ProviderType_Unknown;
  bool FIsOpen = false;
  bool FShowSDOCursor = true;
  // The first connection, used outside requests (and by requests when the
  // database cannot open a second one, as a memory database).
  TSDO_Session primary_;
  std::unique_ptr<TSDO_DriverConnection>& FConnection = primary_.Connection;
  std::shared_ptr<TSDO_ConnectionPool> pool_;
  bool FReadOnlyKind = false;  // a kind served for reading only (Access files)
};

// Structure check of a result against a table definition; raises 1887 to
// 1891 and 5868 wrapped in 1892 with the table name.
class TSDO_DriverCursor;
void SDO_CheckStructure(TSDO_DriverCursor& cursor, TSDO_DF_TabDef& tabDef, TCheckTableOptions options,
                        const String& tableName);

}  // namespace stavix
