// The driver layer under the database object: one connection interface with
// two back ends, the SQLite 3 C API (files and ":memory:") and unixODBC
// (every server kind, through DSN-less connection strings). Statements carry
// their values only as bound parameters ("?" markers).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"
#include "database/SDO_CORE_Records.h"

namespace stavix {

struct TSDO_ColumnInfo {
  String Name;
  TSDO_FieldType Type = TSDO_FieldType::ftUnknown;
  int32_t Size = 0;  // characters of a text column; 0 when unknown
};

// A prepared statement with its current result.
class TSDO_DriverCursor {
 public:
  virtual ~TSDO_DriverCursor() = default;
  virtual int ParamCount() const = 0;
  // The type the database gives the parameter; ftUnknown when it cannot tell.
  virtual TSDO_FieldType ParamType(int i) = 0;
  virtual void BindNull(int i) = 0;
  virtual void BindText(int i, StringView value) = 0;
  virtual void BindInt(int i, int64_t value) = 0;
  virtual void BindReal(int i, double value) = 0;
  // A date-time value (days since 30.12.1899); dateOnly binds the date part.
  virtual void BindDateTime(int i, double value, bool dateOnly) = 0;
  virtual void BindBlob(int i, const uint8_t* data, size_t size) = 0;
  // Runs the statement with the bound values; a result becomes readable
  // through Fetch. A previous result is closed first.
  virtual void Execute() = 0;

  // Parameter arrays, for statements without a result: true when the driver
  // sends many rows of values in one execution. Then the Bind* calls after
  // SetArrayRow(r) fill row r, and ExecuteArray(n) sends rows 0 to n - 1 at
  // once (a driver may split a very large array to bound its buffers). On a
  // failure FailedArrayRow tells the row the driver blamed, or -1.
  virtual bool SupportsArrays() { return false; }
  virtual void SetArrayRow(size_t row) { (void)row; }
  virtual void ExecuteArray(size_t rows);
  virtual int64_t FailedArrayRow() const { return -1; }
  // Moves to the next row; false at the end.
  virtual bool Fetch() = 0;
  virtual int ColumnCount() = 0;
  virtual const TSDO_ColumnInfo& Column(int i) = 0;
  // Values of the current row. Get* answer false for NULL.
  virtual bool GetText(int i, String& value) = 0;
  // GetText for filling records: numberForm tells that the text is already
  // a number as records write it (decimal point, no exponent), which spares
  // the caller its conversion.
  virtual bool GetRecordText(int i, String& value, bool& numberForm) {
    numberForm = false;
    return GetText(i, value);
  }
  virtual bool GetInt(int i, int64_t& value) = 0;
  virtual bool GetReal(int i, double& value) = 0;
  virtual bool GetDateTime(int i, double& value) = 0;
  virtual bool GetBlob(int i, Bytes& value) = 0;
  // Ends the current result.
  virtual void CloseResult() = 0;
};

class TSDO_DriverConnection {
 public:
  virtual ~TSDO_DriverConnection() = default;
  // sql uses "?" markers.
  virtual std::unique_ptr<TSDO_DriverCursor> Prepare(const String& sql) = 0;
  virtual void ExecuteDirect(const String& sql) = 0;
  virtual void GetTableNames(std::vector<String>& names) = 0;
  // The database system's own name ("PostgreSQL", "SQLite", ...).
  virtual String DbmsName() = 0;
  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // The reads up to EndReads see one state of the database, and the driver
  // takes its locks once for all of them. True when the driver opened a read
  // transaction for them (SQLite, outside any transaction); the default does
  // nothing and answers false.
  virtual bool BeginReads() { return false; }
  // Ends what BeginReads opened.
  virtual void EndReads() {}
  // True when a text bound with a zero character reaches the database whole
  // (the ODBC drivers cut or garble it).
  virtual bool TextKeepsZeroCharacters() { return false; }
  // True when the connection to the server is known to be lost; it is then
  // closed rather than used again. Answered from what the driver last saw: a
  // connection the server closed while it was idle still looks sound.
  virtual bool Broken() { return false; }
  // True when the server answers a trivial statement now (a round trip); a
  // connection that cannot reach the server answers false, never throws.
  virtual bool Alive() { return !Broken(); }
};

// Opens a SQLite file (or ":memory:"); readOnly opens without writing.
std::unique_ptr<TSDO_DriverConnection> SDO_OpenSQLiteConnection(const String& fileName, bool readOnly);
// Opens a private in-memory SQLite database that reaches no file: a
// statement that would attach a database file (ATTACH, VACUUM, VACUUM INTO)
// is refused.
std::unique_ptr<TSDO_DriverConnection> SDO_OpenSQLiteMemoryConnection();
// Opens an ODBC connection with a DSN-less connection string. Errors never
// hold the connection string.
std::unique_ptr<TSDO_DriverConnection> SDO_OpenODBCConnection(const String& connectionString);
// True when unixODBC knows a driver of that name.
bool SDO_ODBCDriverInstalled(const String& driverName);

// Opens a folder of dBase files for reading: each ".DBF" file in it is a
// table named like the file without its extension (in any case). A table
// is read whole the first time a statement names it; statements that write,
// in the tables or to another file, are refused. A folder that cannot be
// listed raises 1044.
std::unique_ptr<TSDO_DriverConnection> SDO_OpenDBaseConnection(const String& folder);
// The caps of a dBase connection: at most this many tables are listed, a
// file is read only up to this size, and the tables one connection reads
// hold at most this many bytes together (else kSDOMsgDBaseTooLarge).
inline constexpr size_t kSDODBaseMaxTables = 4096;
inline constexpr size_t kSDODBaseMaxFileBytes = size_t(16) << 20;
inline constexpr size_t kSDODBaseMaxConnectionBytes = size_t(64) << 20;
// Reads the content of one dBase file into a new table of the connection:
// one column per column of the file (texts decoded from the ANSI code page,
// numbers without decimals as integers, dates as "YYYY-MM-DD", logicals as
// 1 and 0, memo and unknown columns NULL), one row per record that is not
// marked deleted. A damaged file raises 60992 naming fileName and leaves
// no rows behind it.
void SDO_LoadDBaseTable(TSDO_DriverConnection& target, const String& tableName, const Bytes& content,
                        const String& fileName);

// Turns the ":P<n>" parameters of a statement into "?" markers and lists
// their field numbers in order of appearance. Texts in quotes, quoted
// identifiers and comments are left alone; "::" casts are no parameters.
void SDO_ParseParameters(const String& sql, String& driverSql, std::vector<int32_t>& fieldNrs);

// The lines of a driver error, as "%x: %s" per diagnostic record.
class EStavixError;
[[noreturn]] void SDO_RaiseDriverError(const std::vector<String>& lines);

}  // namespace stavix
