// The SQLite back end of the driver layer (SQLite 3 C API).
#include <sqlite3.h>

#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/Ext_Str.h"
#include "database/SDO_Driver.h"
#include "database/SDO_DriverUtil.h"

namespace stavix {

namespace {

[[noreturn]] void RaiseSQLite(sqlite3* db, int rc) {
  int code = db ? sqlite3_extended_errcode(db) : rc;
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  SDO_RaiseDriverError({SDODriverUtil::HexLine(code, FromUtf8(msg ? msg : "?"))});
}

// The column type by the declared type of the column.
TSDO_FieldType TypeOfDecl(const char* decl, int32_t& size) {
  size = 0;
  if (!decl || !*decl) return TSDO_FieldType::ftUnknown;
  std::string d(decl);
  for (auto& c : d) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
  if (has("DATETIME") || has("TIMESTAMP")) return TSDO_FieldType::ftDateTime;
  if (has("DATE")) return TSDO_FieldType::ftDate;
  if (has("TIME")) return TSDO_FieldType::ftTime;
  if (has("SMALLINT")) return TSDO_FieldType::ftSmallint;
  if (has("BIGINT")) return TSDO_FieldType::ftLargeint;
  if (has("INT")) return TSDO_FieldType::ftInteger;
  if (has("CHAR")) {
    size_t p = d.find('(');
    if (p != std::string::npos) size = int32_t(std::strtol(d.c_str() + p + 1, nullptr, 10));
    return TSDO_FieldType::ftWideString;
  }
  if (has("TEXT") || has("CLOB") || has("MEMO")) return TSDO_FieldType::ftWideMemo;
  if (has("BLOB") || has("IMAGE") || has("BINARY") || has("BYTEA")) return TSDO_FieldType::ftBlob;
  if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL")) return TSDO_FieldType::ftFloat;
  if (has("BOOL")) return TSDO_FieldType::ftSmallint;
  return TSDO_FieldType::ftWideString;
}

// The idle prepared statements of one connection, by their text, so that a
// statement run again (the same location load for every image request) is
// not compiled again. A statement is in the table only while no cursor has
// it: a cursor takes it out and gives it back, reset and unbound, when it is
// done. At most kKept statements are kept, the least recently given back
// leaving first. A cursor may end after its connection: the table is shared
// and, once the connection closed, finalizes what it is given.
class SQLiteStatementCache {
 public:
  static constexpr size_t kKept = 48;
  // A statement of this text, or nullptr.
  sqlite3_stmt* Take(const std::string& sql) {
    std::lock_guard lock(mutex_);
    for (auto it = idle_.begin(); it != idle_.end(); ++it)
      if (it->first == sql) {
        sqlite3_stmt* st = it->second;
        idle_.erase(it);
        return st;
      }
    return nullptr;
  }
  void GiveBack(std::string sql, sqlite3_stmt* st) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    sqlite3_stmt* out = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (closed_) {
        out = st;
      } else {
        idle_.emplace_front(std::move(sql), st);
        if (idle_.size() > kKept) {
          out = idle_.back().second;
          idle_.pop_back();
        }
      }
    }
    sqlite3_finalize(out);
  }
  // Finalizes the kept statements and every one given back later.
  void Close() {
    std::list<std::pair<std::string, sqlite3_stmt*>> idle;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      idle.swap(idle_);
    }
    for (auto& [sql, st] : idle) sqlite3_finalize(st);
  }

 private:
  std::mutex mutex_;
  bool closed_ = false;
  std::list<std::pair<std::string, sqlite3_stmt*>> idle_;  // most recent first
};

class SQLiteCursor final : public TSDO_DriverCursor {
 public:
  SQLiteCursor(sqlite3* db, sqlite3_stmt* st, std::shared_ptr<SQLiteStatementCache> cache, std::string sql)
      : db_(db), st_(st), cache_(std::move(cache)), sql_(std::move(sql)) {}
  ~SQLiteCursor() override { cache_->GiveBack(std::move(sql_), st_); }

  int ParamCount() const override { return sqlite3_bind_parameter_count(st_); }
  TSDO_FieldType ParamType(int) override { return TSDO_FieldType::ftUnknown; }
  void BindNull(int i) override { Check(sqlite3_bind_null(st_, i + 1)); }
  void BindText(int i, StringView v) override {
    std::string u = ToUtf8(v);
    Check(sqlite3_bind_text64(st_, i + 1, u.data(), u.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  }
  void BindInt(int i, int64_t v) override { Check(sqlite3_bind_int64(st_, i + 1, v)); }
  void BindReal(int i, double v) override { Check(sqlite3_bind_double(st_, i + 1, v)); }
  void BindDateTime(int i, double v, bool dateOnly) override {
    BindText(i, SDODriverUtil::FormatISODateTime(v, dateOnly));
  }
  void BindBlob(int i, const uint8_t* data, size_t size) override {
    Check(sqlite3_bind_blob64(st_, i + 1, size ? data : reinterpret_cast<const uint8_t*>(""), size,
                              SQLITE_TRANSIENT));
  }

  void Execute() override {
    sqlite3_reset(st_);
    pending_ = false;
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) {
      pending_ = true;
    } else if (rc != SQLITE_DONE) {
      sqlite3_reset(st_);
      RaiseSQLite(db_, rc);
    }
    if (!described_) Describe(rc == SQLITE_ROW);
  }

  bool Fetch() override {
    if (pending_) {
      pending_ = false;
      return true;
    }
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    RaiseSQLite(db_, rc);
  }

  int ColumnCount() override { return int(cols_.size()); }
  const TSDO_ColumnInfo& Column(int i) override { return cols_.at(size_t(i)); }

  bool GetText(int i, String& value) override {
    bool numberForm;
    return GetRecordText(i, value, numberForm);
  }
  bool GetRecordText(int i, String& value, bool& numberForm) override {
    numberForm = false;
    switch (sqlite3_column_type(st_, i)) {
      case SQLITE_NULL:
        return false;
      case SQLITE_INTEGER:
        SDO_AssignIntText(value, sqlite3_column_int64(st_, i));
        numberForm = true;
        return true;
      case SQLITE_FLOAT:
        SDO_AssignRealText(value, sqlite3_column_double(st_, i));
        numberForm = true;
        return true;
      default: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        SDODriverUtil::AssignUtf8(value, p, size_t(sqlite3_column_bytes(st_, i)));
        return true;
      }
    }
  }
  bool GetInt(int i, int64_t& value) override {
    int t = sqlite3_column_type(st_, i);
    if (t == SQLITE_NULL) return false;
    if (t == SQLITE_INTEGER) {
      value = sqlite3_column_int64(st_, i);
      return true;
    }
    String s;
    GetText(i, s);
    if (SDO_TextToInt64(s, value)) return true;
    value = int64_t(sqlite3_column_double(st_, i));
    return true;
  }
  bool GetReal(int i, double& value) override {
    if (sqlite3_column_type(st_, i) == SQLITE_NULL) return false;
    value = sqlite3_column_double(st_, i);
    return true;
  }
  bool GetDateTime(int i, double& value) override {
    int t = sqlite3_column_type(st_, i);
    if (t == SQLITE_NULL) return false;
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
      value = sqlite3_column_double(st_, i);
      return true;
    }
    String s;
    GetText(i, s);
    if (!SDODriverUtil::ParseDateTimeText(s, value)) throw EConvertError(u"'" + s + u"' is not a valid date and time");
    return true;
  }
  bool GetBlob(int i, Bytes& value) override {
    if (sqlite3_column_type(st_, i) == SQLITE_NULL) return false;
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st_, i));
    value.assign(p, p + sqlite3_column_bytes(st_, i));
    return true;
  }
  void CloseResult() override {
    sqlite3_reset(st_);
    pending_ = false;
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) RaiseSQLite(db_, rc);
  }
  void Describe(bool haveRow) {
    int n = sqlite3_column_count(st_);
    cols_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
      auto& c = cols_[size_t(i)];
      const char* name = sqlite3_column_name(st_, i);
      c.Name = FromUtf8(name ? name : "");
      c.Type = TypeOfDecl(sqlite3_column_decltype(st_, i), c.Size);
      if (c.Type == TSDO_FieldType::ftUnknown) {
        // an expression: the type of the value in the first row
        int t = haveRow ? sqlite3_column_type(st_, i) : SQLITE_NULL;
        c.Type = t == SQLITE_INTEGER ? TSDO_FieldType::ftLargeint
                 : t == SQLITE_FLOAT ? TSDO_FieldType::ftFloat
                 : t == SQLITE_BLOB  ? TSDO_FieldType::ftBlob
                                     : TSDO_FieldType::ftWideString;
      }
    }
    described_ = true;
  }

  sqlite3* db_;
  sqlite3_stmt* st_;
  std::shared_ptr<SQLiteStatementCache> cache_;
  std::string sql_;
  bool pending_ = false;
  bool described_ = false;
  std::vector<TSDO_ColumnInfo> cols_;
};

class SQLiteConnection final : public TSDO_DriverConnection {
 public:
  SQLiteConnection(sqlite3* db, bool readOnly) : db_(db), readOnly_(readOnly) {}
  ~SQLiteConnection() override {
    cache_->Close();
    sqlite3_close_v2(db_);
  }

  std::unique_ptr<TSDO_DriverCursor> Prepare(const String& sql) override {
    std::string u = ToUtf8(sql);
    if (sqlite3_stmt* kept = cache_->Take(u)) return std::make_unique<SQLiteCursor>(db_, kept, cache_, std::move(u));
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db_, u.c_str(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
    if (rc != SQLITE_OK) RaiseSQLite(db_, rc);
    if (!st) SDO_RaiseDriverError({SDODriverUtil::HexLine(SQLITE_MISUSE, u"The statement is empty.")});
    for (; tail && *tail; ++tail)
      if (!(*tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n' || *tail == ';')) {
        sqlite3_finalize(st);
        SDO_RaiseDriverError({SDODriverUtil::HexLine(SQLITE_MISUSE, u"Only one statement can be run at a time.")});
      }
    return std::make_unique<SQLiteCursor>(db_, st, cache_, std::move(u));
  }

  void ExecuteDirect(const String& sql) override {
    auto c = Prepare(sql);
    c->Execute();
    c->CloseResult();
  }

  void GetTableNames(std::vector<String>& names) override {
    auto c = Prepare(
        u"SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite^_%' ESCAPE '^' "
        u"ORDER BY name");
    c->Execute();
    String s;
    while (c->Fetch())
      if (c->GetText(0, s)) names.push_back(s);
  }

  String DbmsName() override { return u"SQLite"; }
  bool TextKeepsZeroCharacters() override { return true; }
  sqlite3* Handle() const { return db_; }
  // A writable connection begins as the writer: a transaction that reads a
  // value and then writes what it read (a free id) never meets another
  // writer between the two.
  void BeginTransaction() override { ExecuteDirect(readOnly_ ? u"BEGIN" : u"BEGIN IMMEDIATE"); }
  void Commit() override { ExecuteDirect(u"COMMIT"); }
  void Rollback() override {
    if (!sqlite3_get_autocommit(db_)) ExecuteDirect(u"ROLLBACK");
  }
  // A deferred transaction: it takes the read lock (the snapshot of the
  // write-ahead log) at the first read and keeps it to the end.
  bool BeginReads() override {
    if (!sqlite3_get_autocommit(db_)) return false;
    ExecuteDirect(u"BEGIN");
    return true;
  }
  void EndReads() override {
    if (!sqlite3_get_autocommit(db_)) ExecuteDirect(u"COMMIT");
  }

 private:
  sqlite3* db_;
  bool readOnly_;
  std::shared_ptr<SQLiteStatementCache> cache_ = std::make_shared<SQLiteStatementCache>();
};

}  // namespace

namespace {

// Refuses every attachment of a database file (VACUUM attaches its copy).
int RefuseAttach(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_ATTACH ? SQLITE_DENY : SQLITE_OK;
}

}  // namespace

std::unique_ptr<TSDO_DriverConnection> SDO_OpenSQLiteMemoryConnection() {
  std::unique_ptr<TSDO_DriverConnection> connection = SDO_OpenSQLiteConnection(u":memory:", false);
  sqlite3_set_authorizer(static_cast<SQLiteConnection&>(*connection).Handle(), RefuseAttach, nullptr);
  return connection;
}

std::unique_ptr<TSDO_DriverConnection> SDO_OpenSQLiteConnection(const String& fileName, bool readOnly) {
  // SQLite counts its memory under one process-wide lock on every allocation
  // unless told not to before it starts: connections of parallel requests
  // would wait for each other there. Nothing here reads the counts. (When a
  // library started SQLite first, the setting is refused and the counts stay.)
  static std::once_flag noMemoryCounts;
  std::call_once(noMemoryCounts, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  sqlite3* db = nullptr;
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(ToUtf8(fileName).c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    String line = SDODriverUtil::HexLine(rc, FromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_close_v2(db);
    SDO_RaiseDriverError({line});
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  // Readers run beside a writer (write-ahead log). A file that cannot take
  // the log (a read-only folder, a memory database) keeps its journal.
  if (!readOnly) sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  return std::make_unique<SQLiteConnection>(db, readOnly);
}

}  // namespace stavix
