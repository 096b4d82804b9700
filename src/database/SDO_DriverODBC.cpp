// The ODBC back end of the driver layer (unixODBC, wide-character API).
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "database/SDO_Driver.h"
#include "database/SDO_DriverUtil.h"

// Connects to databases through ODBC and offers connections and prepared statements behind the
// driver-layer interfaces. A connection is opened on one shared environment handle and prepares
// cursors; a cursor stores bound values in its own buffers, hands their addresses to ODBC at
// execution, and copies each fetched row into memory, from which the getters convert. Array
// execution packs many rows of values into column buffers, or runs the rows singly when that
// cannot work. Failures are turned into diagnostic lines read from the handle concerned, which has
// to happen before that handle is freed or used again. Strings are passed as 16-bit units without
// conversion, hence the size check here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with 16-bit SQLWCHAR expected");

namespace stavix {

namespace {

// The pointer aims into the string's own buffer, so it holds only while the string lives and is
// not resized. It needs a mutable string, which is why callers copy their const SQL text into a
// local first.
SQLWCHAR* W(String& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

// Reads up to 19 diagnostic records of a handle, stopping at the first one the driver does not
// deliver. The result is never empty, and callers rely on that: several of them collect the lines,
// free the handle and then treat a non-empty list as the sign of failure. Call it before any other
// ODBC call on the same handle, since such a call discards the records.
std::vector<String> Diagnostics(SQLSMALLINT type, SQLHANDLE h) {
  std::vector<String> lines;
  for (SQLSMALLINT rec = 1; rec < 20; ++rec) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR msg[1024];
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, h, rec, state, &native, msg, SQLSMALLINT(std::size(msg)), &len);
    if (!SQL_SUCCEEDED(rc)) break;
    // The driver reports the full message length even when it had to cut the text. A message of
    // 3000 characters leaves 1023 in the buffer plus the terminator, so the length is brought down
    // to 1023.
    if (len >= SQLSMALLINT(std::size(msg))) len = SQLSMALLINT(std::size(msg) - 1);
    String text(reinterpret_cast<const char16_t*>(msg), size_t(len));
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
    lines.push_back(SDODriverUtil::HexLine(native, text));
  }
  if (lines.empty()) lines.push_back(SDODriverUtil::HexLine(0, u"ODBC call failed."));
  return lines;
}

// SQL_SUCCESS_WITH_INFO passes as success. SQL_NO_DATA does not, so callers for whom it is a
// normal outcome must sort it out before calling this. The handle has to be the one ODBC files the
// error under: a failed allocation of a statement is recorded on the connection, for example.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h) {
  if (!SQL_SUCCEEDED(rc)) SDO_RaiseDriverError(Diagnostics(type, h));
}

// The environment is created on the first call and kept for the life of the process; the static
// initialiser runs once even when threads race. The ODBC version has to be set before a connection
// handle can be allocated from it.
SQLHENV SharedEnv() {
  static SQLHENV env = [] {
    SQLHENV e = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e);
    SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return e;
  }();
  return env;
}

// Serves both parameters and result columns. Dates and times are matched under their ODBC 2 and
// ODBC 3 codes, as drivers may report either. Codes without a case give ftUnknown, which Describe
// replaces by a wide string and ParamType passes on.
TSDO_FieldType TypeOfSQL(SQLSMALLINT t) {
  switch (t) {
    case SQL_CHAR: return TSDO_FieldType::ftFixedChar;
    case SQL_VARCHAR: return TSDO_FieldType::ftString;
    case SQL_WCHAR: return TSDO_FieldType::ftFixedWideChar;
    case SQL_WVARCHAR: return TSDO_FieldType::ftWideString;
    case SQL_LONGVARCHAR: return TSDO_FieldType::ftMemo;
    case SQL_WLONGVARCHAR: return TSDO_FieldType::ftWideMemo;
    case SQL_SMALLINT: return TSDO_FieldType::ftSmallint;
    case SQL_TINYINT: return TSDO_FieldType::ftShortint;
    case SQL_INTEGER: return TSDO_FieldType::ftInteger;
    case SQL_BIGINT: return TSDO_FieldType::ftLargeint;
    case SQL_BIT: return TSDO_FieldType::ftBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return TSDO_FieldType::ftFloat;
    case SQL_NUMERIC:
    case SQL_DECIMAL: return TSDO_FieldType::ftFMTBcd;
    case SQL_TYPE_DATE:
    case SQL_DATE: return TSDO_FieldType::ftDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return TSDO_FieldType::ftTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return TSDO_FieldType::ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY: return TSDO_FieldType::ftVarBytes;
    case SQL_LONGVARBINARY: return TSDO_FieldType::ftBlob;
    case SQL_GUID: return TSDO_FieldType::ftString;
    default: return TSDO_FieldType::ftUnknown;
  }
}

// One parameter value together with the way it is described to ODBC. cType tells which of the
// value members counts; the others may still hold leftovers of an earlier binding. The defaults
// describe a NULL wide text, so a parameter that was never bound is sent as NULL. ODBC is given
// the addresses of the value and of ind, so both must stay in place until SQLExecute returns.
struct ParamBuf {
  SQLSMALLINT cType = SQL_C_WCHAR;
  SQLSMALLINT sqlType = SQL_WVARCHAR;
  SQLULEN columnSize = 1;
  SQLSMALLINT digits = 0;
  // Byte length of a text or binary value, SQL_NULL_DATA for NULL, and 0 for the fixed-size types,
  // whose length ODBC ignores.
  SQLLEN ind = SQL_NULL_DATA;
  String text;
  std::string utf8;  // the text as UTF-8, where the driver takes texts so
  int64_t i64 = 0;
  double dbl = 0;
  SQL_TIMESTAMP_STRUCT ts{};
  SQL_DATE_STRUCT date{};
  Bytes blob;
};

// The layout of one parameter in a column-wise bound array.
struct ArrayColumn {
  SQLSMALLINT cType = SQL_C_WCHAR;
  SQLSMALLINT sqlType = SQL_WVARCHAR;
  SQLULEN columnSize = 1;
  SQLSMALLINT digits = 0;
  size_t width = sizeof(char16_t);  // bytes per row
};

// The most bytes the bound buffers of one array may take; a larger array goes
// out in parts.
constexpr size_t kArrayBufferBudget = size_t(32) << 20;

// One column of the current row. While a UTF-8 text is being read, bytes also serves as its
// gathering buffer and is emptied after the conversion.
struct ColumnValue {
  bool isNull = true;
  String text;  // text form (every non-binary column)
  Bytes bytes;  // binary columns
};

// A prepared statement with its parameter values and its current row. Bind calls write into the
// row chosen by row_, which is 0 outside array work. The connection must outlive the cursor,
// because disconnecting also drops the statement handles that belong to it.
class ODBCCursor final : public TSDO_DriverCursor {
 public:
  // utf8Text: texts travel as UTF-8 (SQL_C_CHAR), for a driver whose wide
  // conversion is not reliable
  ODBCCursor(SQLHDBC dbc, const String& sql, bool utf8Text) : utf8Text_(utf8Text) {
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st_), SQL_HANDLE_DBC, dbc);
    String s = sql;
    // The length is given in characters, not bytes.
    SQLRETURN rc = SQLPrepareW(st_, W(s), SQLINTEGER(s.size()));
    if (!SQL_SUCCEEDED(rc)) {
      auto lines = Diagnostics(SQL_HANDLE_STMT, st_);
      // The destructor does not run when a constructor throws, so the handle is released here,
      // after its diagnostics have been read.
      SQLFreeHandle(SQL_HANDLE_STMT, st_);
      SDO_RaiseDriverError(lines);
    }
    SQLSMALLINT n = 0;
    SQLNumParams(st_, &n);
    rows_.assign(1, std::vector<ParamBuf>(size_t(n)));
    // -1 marks a parameter type that has not been asked for yet; ParamType fills it in on demand.
    paramTypes_.assign(size_t(n), -1);
  }
  ~ODBCCursor() override {
    SQLFreeStmt(st_, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, st_);
  }

  int ParamCount() const override { return int(rows_[0].size()); }
  // Asks the driver once and keeps the answer. A driver that cannot describe parameters leaves 0,
  // which maps to ftUnknown, and is not asked again. ODBC counts parameters from 1, hence i + 1.
  TSDO_FieldType ParamType(int i) override {
    auto& t = paramTypes_.at(size_t(i));
    if (t == -1) {
      SQLSMALLINT type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      SQLRETURN rc = SQLDescribeParam(st_, SQLUSMALLINT(i + 1), &type, &size, &digits, &nullable);
      t = SQL_SUCCEEDED(rc) ? type : 0;
    }
    return TypeOfSQL(SQLSMALLINT(t));
  }
  // A NULL still needs an SQL type. ParamType is called for its side effect of filling
  // paramTypes_; a positive code found there is used, while 0 and the negative codes fall back to
  // SQL_WVARCHAR.
  void BindNull(int i) override {
    auto& p = Param(i);
    ParamType(i);
    p.cType = SQL_C_WCHAR;
    p.sqlType = paramTypes_[size_t(i)] > 0 ? SQLSMALLINT(paramTypes_[size_t(i)]) : SQLSMALLINT(SQL_WVARCHAR);
    p.columnSize = 1;
    p.ind = SQL_NULL_DATA;
  }
  // Texts of more than 4000 UTF-16 units are declared as long texts. The declared size is at least
  // 1, even for an empty text, while ind carries the true length in bytes: "abc" gives 6 as wide
  // text and 3 as UTF-8. An empty text has ind 0 and so stays distinct from NULL.
  void BindText(int i, StringView v) override {
    auto& p = Param(i);
    p.sqlType = v.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    p.columnSize = v.empty() ? 1 : v.size();
    if (utf8Text_) {
      p.utf8 = ToUtf8(v);
      p.cType = SQL_C_CHAR;
      p.ind = SQLLEN(p.utf8.size());
      return;
    }
    p.text.assign(v);
    p.cType = SQL_C_WCHAR;
    p.ind = SQLLEN(p.text.size() * sizeof(char16_t));
  }
  void BindInt(int i, int64_t v) override {
    auto& p = Param(i);
    p.i64 = v;
    p.cType = SQL_C_SBIGINT;
    // The value always travels as 64 bits; only the declared SQL type varies. 5 is declared
    // SQL_INTEGER, 3000000000 exceeds INT32_MAX and becomes SQL_BIGINT.
    p.sqlType = (v >= INT32_MIN && v <= INT32_MAX) ? SQL_INTEGER : SQL_BIGINT;
    p.columnSize = 0;
    p.ind = 0;
  }
  void BindReal(int i, double v) override {
    auto& p = Param(i);
    p.dbl = v;
    p.cType = SQL_C_DOUBLE;
    p.sqlType = SQL_DOUBLE;
    p.columnSize = 15;
    p.ind = 0;
  }
  // Splits the day number into calendar and clock parts and fills either the date or the timestamp
  // structure. The timestamp fraction is counted in billionths of a second, so 250 milliseconds
  // become 250000000. Size 23 with 3 digits is the length of a timestamp written out with
  // milliseconds, and 10 that of a plain date.
  void BindDateTime(int i, double v, bool dateOnly) override {
    auto& p = Param(i);
    int y, m, d, hh, nn, ss, zzz;
    Ext_Str::DecodeDate(v, y, m, d);
    Ext_Str::DecodeTime(v, hh, nn, ss, zzz);
    p.ind = 0;
    if (dateOnly) {
      p.date = {SQLSMALLINT(y), SQLUSMALLINT(m), SQLUSMALLINT(d)};
      p.cType = SQL_C_TYPE_DATE;
      p.sqlType = SQL_TYPE_DATE;
      p.columnSize = 10;
      p.digits = 0;
    } else {
      p.ts = {SQLSMALLINT(y), SQLUSMALLINT(m), SQLUSMALLINT(d), SQLUSMALLINT(hh), SQLUSMALLINT(nn),
              SQLUSMALLINT(ss), SQLUINTEGER(zzz) * 1000000u};
      p.cType = SQL_C_TYPE_TIMESTAMP;
      p.sqlType = SQL_TYPE_TIMESTAMP;
      p.columnSize = 23;
      p.digits = 3;
    }
  }
  void BindBlob(int i, const uint8_t* data, size_t size) override {
    auto& p = Param(i);
    p.blob.assign(data, data + size);
    p.cType = SQL_C_BINARY;
    p.sqlType = SQL_LONGVARBINARY;
    p.columnSize = size ? size : 1;
    p.ind = SQLLEN(size);
  }

  // Binds all parameters of the current row afresh and runs the statement. Rebinding each time is
  // needed because a new value may have moved a string's buffer or changed its type. An earlier
  // result is closed first, since a statement with an open cursor cannot be executed again.
  void Execute() override {
    SQLFreeStmt(st_, SQL_CLOSE);
    auto& params = rows_[row_];
    for (size_t i = 0; i < params.size(); ++i) {
      auto& p = params[i];
      SQLPOINTER ptr = nullptr;
      SQLLEN bufLen = 0;
      switch (p.cType) {
        case SQL_C_SBIGINT: ptr = &p.i64; break;
        case SQL_C_DOUBLE: ptr = &p.dbl; break;
        case SQL_C_TYPE_TIMESTAMP: ptr = &p.ts; break;
        case SQL_C_TYPE_DATE: ptr = &p.date; break;
        case SQL_C_BINARY:
          // An empty value has no buffer worth pointing at, so the address of i64 stands in as a
          // non-null pointer. Nothing is read from it, as ind is 0. The two text cases below do
          // the same.
          ptr = p.blob.empty() ? static_cast<SQLPOINTER>(&p.i64) : p.blob.data();
          bufLen = SQLLEN(p.blob.size());
          break;
        case SQL_C_CHAR:
          ptr = p.utf8.empty() ? static_cast<SQLPOINTER>(&p.i64) : p.utf8.data();
          bufLen = SQLLEN(p.utf8.size());
          break;
        default:
          ptr = p.text.empty() ? static_cast<SQLPOINTER>(&p.i64) : p.text.data();
          bufLen = SQLLEN(p.text.size() * sizeof(char16_t));
          break;
      }
      Check(SQLBindParameter(st_, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType, p.columnSize, p.digits,
                             ptr, bufLen, &p.ind),
            SQL_HANDLE_STMT, st_);
    }
    SQLRETURN rc = SQLExecute(st_);
    // SQL_NO_DATA is how ODBC 3 reports an UPDATE or DELETE that matched no rows, which is not an
    // error.
    if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, st_);
    SQLSMALLINT n = 0;
    SQLNumResultCols(st_, &n);
    // Column descriptions are kept between executions and fetched again only when the number of
    // columns differs.
    if (!described_ || int(cols_.size()) != n) Describe(n);
    open_ = n > 0;
  }

  // Finds out by trial whether the driver takes parameter arrays and remembers the answer.
  // Statements that return columns or have no parameters answer no. The size is set to 2 and read
  // back; plain SQL_SUCCESS is demanded because SQL_SUCCESS_WITH_INFO may mean that another value
  // was substituted. The size then returns to 1, or the next single execution would read two rows.
  bool SupportsArrays() override {
    if (arrays_ < 0) {
      // a driver without parameter arrays refuses the size or changes it back
      arrays_ = 0;
      SQLSMALLINT cols = 0;
      SQLNumResultCols(st_, &cols);
      if (cols == 0 && !rows_[0].empty() &&
          SQLSetStmtAttr(st_, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(2)), 0) == SQL_SUCCESS) {
        SQLULEN v = 0;
        if (SQL_SUCCEEDED(SQLGetStmtAttr(st_, SQL_ATTR_PARAMSET_SIZE, &v, 0, nullptr)) && v == 2) arrays_ = 1;
      }
      SQLSetStmtAttr(st_, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    }
    return arrays_ == 1;
  }
  // Directs the following Bind calls to the given row and adds rows as needed, each with as many
  // parameters as row 0. New rows start out all NULL. Rows are not removed or cleared here, so a
  // row used again keeps each value that is not bound anew.
  void SetArrayRow(size_t row) override {
    if (row >= rows_.size()) rows_.resize(row + 1, std::vector<ParamBuf>(rows_[0].size()));
    row_ = row;
  }
  int64_t FailedArrayRow() const override { return failedRow_; }
  void ExecuteArray(size_t rows) override;

  // Copies all columns of the row at once, in ascending order, because many drivers let SQLGetData
  // read each column only once and only from left to right. The getters can then be called in any
  // order and repeatedly.
  bool Fetch() override {
    if (!open_) return false;
    SQLRETURN rc = SQLFetch(st_);
    if (rc == SQL_NO_DATA) return false;
    Check(rc, SQL_HANDLE_STMT, st_);
    for (size_t i = 0; i < cols_.size(); ++i) ReadColumn(i);
    return true;
  }

  int ColumnCount() override { return int(cols_.size()); }
  const TSDO_ColumnInfo& Column(int i) override { return cols_.at(size_t(i)); }

  // Returns false for NULL and leaves value untouched; the other getters follow the same rule. The
  // bytes of blob columns are decoded as UTF-8.
  bool GetText(int i, String& value) override {
    const auto& v = values_.at(size_t(i));
    if (v.isNull) return false;
    if (SDO_IsBlobFieldType(cols_[size_t(i)].Type))
      value = FromUtf8(std::string_view(reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size()));
    else
      value = v.text;
    return true;
  }
  // Text that does not convert as an integer is read as a real number and cut toward zero, so 12.7
  // would give 12.
  bool GetInt(int i, int64_t& value) override {
    String s;
    if (!GetText(i, s)) return false;
    if (!SDO_TextToInt64(s, value)) value = int64_t(SDO_TextToReal(s));
    return true;
  }
  bool GetReal(int i, double& value) override {
    String s;
    if (!GetText(i, s)) return false;
    value = SDO_TextToReal(s);
    return true;
  }
  bool GetDateTime(int i, double& value) override {
    String s;
    if (!GetText(i, s)) return false;
    if (!SDODriverUtil::ParseDateTimeText(s, value)) throw EConvertError(u"'" + s + u"' is not a valid date and time");
    return true;
  }
  // The counterpart of GetText: a column held as text is handed out as its UTF-8 bytes.
  bool GetBlob(int i, Bytes& value) override {
    const auto& v = values_.at(size_t(i));
    if (v.isNull) return false;
    if (SDO_IsBlobFieldType(cols_[size_t(i)].Type))
      value = v.bytes;
    else {
      std::string u = ToUtf8(v.text);
      value.assign(u.begin(), u.end());
    }
    return true;
  }
  // Discards the remaining rows but keeps the statement prepared and the column descriptions in
  // place. Fetch returns false until the next execution.
  void CloseResult() override {
    SQLFreeStmt(st_, SQL_CLOSE);
    open_ = false;
  }

 private:
  void Describe(SQLSMALLINT n) {
    cols_.assign(size_t(n), {});
    values_.assign(size_t(n), {});
    for (SQLSMALLINT i = 0; i < n; ++i) {
      SQLWCHAR name[256];
      SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      Check(SQLDescribeColW(st_, SQLUSMALLINT(i + 1), name, 256, &nameLen, &type, &size, &digits, &nullable),
            SQL_HANDLE_STMT, st_);
      auto& c = cols_[size_t(i)];
      // nameLen is the full length of the name, even when the buffer could take just 255
      // characters of it.
      c.Name.assign(reinterpret_cast<const char16_t*>(name), size_t(std::min<SQLSMALLINT>(nameLen, 255)));
      c.Type = TypeOfSQL(type);
      // Types without a mapping are read as text, a conversion ODBC drivers offer for their data
      // types.
      if (c.Type == TSDO_FieldType::ftUnknown) c.Type = TSDO_FieldType::ftWideString;
      // Size is kept for text columns only; 0 stands for other types and for lengths too large to
      // be a real limit.
      c.Size = SDO_IsTextFieldType(c.Type) && size < 0x7FFFFFFF ? int32_t(size) : 0;
    }
    described_ = true;
  }

  // Reads one column in pieces of up to 8 KB until the driver reports the end. For a blob of 10000
  // bytes the first call fills 8192 and reports 10000 with SQL_SUCCESS_WITH_INFO; the second
  // reports the remaining 1808 with SQL_SUCCESS, which ends the loop.
  void ReadColumn(size_t i) {
    auto& v = values_[i];
    const bool binary = SDO_IsBlobFieldType(cols_[i].Type);
    // a UTF-8 text is gathered whole as bytes: a chunk may end inside a character
    const bool utf8 = !binary && utf8Text_;
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : utf8 ? SQL_C_CHAR : SQL_C_WCHAR;
    v.text.clear();
    v.bytes.clear();
    v.isNull = false;
    char buf[8192];
    for (;;) {
      SQLLEN ind = 0;
      SQLRETURN rc = SQLGetData(st_, SQLUSMALLINT(i + 1), cType, buf, sizeof buf, &ind);
      if (rc == SQL_NO_DATA) break;
      Check(rc, SQL_HANDLE_STMT, st_);
      if (ind == SQL_NULL_DATA) {
        v.isNull = true;
        return;
      }
      // Character data loses room to the terminator the driver writes into each piece: one byte
      // for UTF-8, two for wide text. Counting it as data would put a zero character into the
      // middle of long texts.
      size_t capacity = binary ? sizeof buf : utf8 ? sizeof buf - 1 : sizeof buf - sizeof(char16_t);
      // ind is what was left before this call, or SQL_NO_TOTAL when the driver cannot tell. In
      // both that case and when it exceeds the room, the buffer was filled completely.
      size_t got = (ind == SQL_NO_TOTAL || size_t(ind) > capacity) ? capacity : size_t(ind);
      if (binary || utf8)
        v.bytes.insert(v.bytes.end(), buf, buf + got);
      else
        v.text.append(reinterpret_cast<const char16_t*>(buf), got / sizeof(char16_t));
      if (rc == SQL_SUCCESS) break;
    }
    if (utf8) {
      SDODriverUtil::AssignUtf8(v.text, reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size());
      v.bytes.clear();
    }
  }

  // An index out of range throws std::out_of_range.
  ParamBuf& Param(int i) { return rows_[row_].at(size_t(i)); }
  void ExecuteRows(size_t from, size_t count);
  void SendArray(size_t from, size_t count, const std::vector<ArrayColumn>& layout);

  SQLHSTMT st_ = SQL_NULL_HSTMT;
  bool utf8Text_ = false;
  // the parameter values: row 0 for a single execution, rows 0 to n - 1 for an array
  std::vector<std::vector<ParamBuf>> rows_;
  size_t row_ = 0;
  int arrays_ = -1;  // parameter arrays: -1 not asked yet, 0 no, 1 yes
  // Row blamed for the last array failure, counted from the start of the whole array; -1 when none
  // is known.
  int64_t failedRow_ = -1;
  // SQL type codes as reported by the driver, not TSDO_FieldType values.
  std::vector<int> paramTypes_;
  std::vector<TSDO_ColumnInfo> cols_;
  std::vector<ColumnValue> values_;
  bool described_ = false;
  bool open_ = false;
};

// Runs the rows one by one. failedRow_ is set before each execution, so an exception leaves it at
// the guilty row: if row 2 fails, rows 0 and 1 have already been executed. It returns to -1 only
// when all rows got through.
void ODBCCursor::ExecuteRows(size_t from, size_t count) {
  for (size_t r = from; r < from + count; ++r) {
    row_ = r;
    failedRow_ = int64_t(r);
    Execute();
    CloseResult();
  }
  failedRow_ = -1;
}

// Works out one common layout per parameter, then sends the rows in as few arrays as the buffer
// budget allows. One row, a driver without arrays or mixed value types lead to ExecuteRows
// instead.
void ODBCCursor::ExecuteArray(size_t rows) {
  failedRow_ = -1;
  // Leads later Bind and Execute calls back to row 0, on a normal return as well as on an
  // exception.
  struct RowReset {
    size_t& row;
    ~RowReset() { row = 0; }
  } reset{row_};
  if (rows == 0) return;
  if (rows > rows_.size()) throw std::logic_error("parameter array rows not bound");
  if (rows == 1 || !SupportsArrays()) return ExecuteRows(0, rows);
  // one C type per parameter over every row that is not NULL
  const size_t nParams = rows_[0].size();
  std::vector<ArrayColumn> layout(nParams);
  size_t rowBytes = 0;
  for (size_t i = 0; i < nParams; ++i) {
    ArrayColumn& col = layout[i];
    bool any = false;
    size_t maxUnits = 0;
    for (size_t r = 0; r < rows; ++r) {
      const ParamBuf& p = rows_[r][i];
      // A NULL has no value type of its own here; comparing its cType would make a column of
      // numbers with one NULL look mixed.
      if (p.ind == SQL_NULL_DATA) continue;
      if (!any) {
        col.cType = p.cType;
        col.sqlType = p.sqlType;
        col.digits = p.digits;
        col.columnSize = p.columnSize;
        any = true;
      } else if (p.cType != col.cType) {
        return ExecuteRows(0, rows);  // mixed value types: one row at a time
      }
      switch (p.cType) {
        case SQL_C_SBIGINT:
          // One wide value widens the whole column: 5 and 3000000000 together are declared
          // SQL_BIGINT. Long texts below act the same way on their column.
          if (p.sqlType == SQL_BIGINT) col.sqlType = SQL_BIGINT;
          break;
        case SQL_C_BINARY:
          maxUnits = std::max(maxUnits, p.blob.size());
          break;
        case SQL_C_CHAR:
          maxUnits = std::max(maxUnits, p.utf8.size());
          if (p.sqlType == SQL_WLONGVARCHAR) col.sqlType = SQL_WLONGVARCHAR;
          break;
        case SQL_C_WCHAR:
          maxUnits = std::max(maxUnits, p.text.size());
          if (p.sqlType == SQL_WLONGVARCHAR) col.sqlType = SQL_WLONGVARCHAR;
          break;
        default:
          break;
      }
    }
    if (!any) {
      // NULL in every row: as BindNull describes it
      col.cType = SQL_C_WCHAR;
      col.sqlType = rows_[0][i].sqlType;
      col.columnSize = 1;
    }
    switch (col.cType) {
      case SQL_C_SBIGINT: col.width = sizeof(int64_t); break;
      case SQL_C_DOUBLE: col.width = sizeof(double); break;
      case SQL_C_TYPE_TIMESTAMP: col.width = sizeof(SQL_TIMESTAMP_STRUCT); break;
      case SQL_C_TYPE_DATE: col.width = sizeof(SQL_DATE_STRUCT); break;
      case SQL_C_BINARY:
      case SQL_C_CHAR:
        col.width = std::max<size_t>(maxUnits, 1);
        col.columnSize = col.width;
        break;
      default:
        // Each row gets the room of the longest value. Wide texts of 2 and 4 units give a width of
        // 8 bytes and a column size of 4. The minimum of 1 keeps the width above zero when all
        // values are empty.
        col.width = std::max<size_t>(maxUnits, 1) * sizeof(char16_t);
        col.columnSize = std::max<size_t>(maxUnits, 1);
        break;
    }
    rowBytes += col.width + sizeof(SQLLEN);
  }
  // With 8-byte indicators, an integer and a text of at most 100 units take 8 + 8 + 200 + 8 = 224
  // bytes a row, so 149796 rows fit into one array. A row larger than the budget is still sent,
  // alone.
  const size_t perArray = std::max<size_t>(1, kArrayBufferBudget / std::max<size_t>(rowBytes, 1));
  for (size_t from = 0; from < rows; from += perArray) SendArray(from, std::min(perArray, rows - from), layout);
}

// Sends one part of the array. The caller's layout must cover each value in these rows, as the
// copies below use the values' own lengths and rely on the column width being large enough.
void ODBCCursor::SendArray(size_t from, size_t count, const std::vector<ArrayColumn>& layout) {
  SQLFreeStmt(st_, SQL_CLOSE);
  const size_t nParams = layout.size();
  std::vector<std::vector<unsigned char>> buffers(nParams);
  std::vector<std::vector<SQLLEN>> indicators(nParams);
  for (size_t i = 0; i < nParams; ++i) {
    const ArrayColumn& col = layout[i];
    auto& buf = buffers[i];
    auto& ind = indicators[i];
    buf.assign(count * col.width, 0);
    // Indicators start as NULL, so rows skipped below need no further work.
    ind.assign(count, SQL_NULL_DATA);
    for (size_t k = 0; k < count; ++k) {
      const ParamBuf& p = rows_[from + k][i];
      if (p.ind == SQL_NULL_DATA) continue;
      // Values lie at fixed distances: with a width of 10, row 3 of this part starts at byte 30.
      // The indicator, not the padding, tells the driver where a shorter value ends.
      unsigned char* dst = buf.data() + k * col.width;
      switch (col.cType) {
        case SQL_C_SBIGINT: std::memcpy(dst, &p.i64, sizeof p.i64); break;
        case SQL_C_DOUBLE: std::memcpy(dst, &p.dbl, sizeof p.dbl); break;
        case SQL_C_TYPE_TIMESTAMP: std::memcpy(dst, &p.ts, sizeof p.ts); break;
        case SQL_C_TYPE_DATE: std::memcpy(dst, &p.date, sizeof p.date); break;
        case SQL_C_BINARY:
          if (!p.blob.empty()) std::memcpy(dst, p.blob.data(), p.blob.size());
          break;
        case SQL_C_CHAR:
          if (!p.utf8.empty()) std::memcpy(dst, p.utf8.data(), p.utf8.size());
          break;
        default:
          if (!p.text.empty()) std::memcpy(dst, p.text.data(), p.text.size() * sizeof(char16_t));
          break;
      }
      ind[k] = p.ind;
    }
  }
  // Starting as unused keeps rows that the driver never reached from being blamed.
  std::vector<SQLUSMALLINT> status(count, SQL_PARAM_UNUSED);
  SQLULEN processed = 0;
  auto setAttr = [&](SQLINTEGER attr, SQLPOINTER value) {
    Check(SQLSetStmtAttr(st_, attr, value, 0), SQL_HANDLE_STMT, st_);
  };
  // the statement goes back to single rows however the array ends
  struct Restore {
    // This object is declared after the buffers and the status array, so it is destroyed before
    // them and the statement lets go of their addresses while they still exist. Error texts are
    // gathered before the unwinding starts, ahead of the calls here that would discard them.
    SQLHSTMT st;
    ~Restore() {
      SQLFreeStmt(st, SQL_CLOSE);
      SQLFreeStmt(st, SQL_RESET_PARAMS);
      SQLSetStmtAttr(st, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
      SQLSetStmtAttr(st, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
      SQLSetStmtAttr(st, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    }
  } restore{st_};
  setAttr(SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_PARAM_BIND_BY_COLUMN)));
  setAttr(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(count)));
  setAttr(SQL_ATTR_PARAM_STATUS_PTR, status.data());
  setAttr(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);
  for (size_t i = 0; i < nParams; ++i) {
    const ArrayColumn& col = layout[i];
    Check(SQLBindParameter(st_, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, col.cType, col.sqlType, col.columnSize,
                           col.digits, buffers[i].data(), SQLLEN(col.width), indicators[i].data()),
          SQL_HANDLE_STMT, st_);
  }
  SQLRETURN rc = SQLExecute(st_);
  // Translates a position in this part into a row of the whole array: position 4 of a part
  // starting at 1000 gives 1004. It yields -1 when the driver marked no row.
  auto blamed = [&] {
    for (size_t k = 0; k < count; ++k)
      if (status[k] == SQL_PARAM_ERROR) return int64_t(from + k);
    return int64_t(-1);
  };
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    failedRow_ = blamed();
    SDO_RaiseDriverError(Diagnostics(SQL_HANDLE_STMT, st_));
  }
  // the results of the rows (row counts) and any error reported with them
  for (;;) {
    SQLRETURN more = SQLMoreResults(st_);
    // An invalid handle also ends the loop.
    if (more == SQL_NO_DATA || more == SQL_INVALID_HANDLE) break;
    if (!SQL_SUCCEEDED(more)) {
      failedRow_ = blamed();
      SDO_RaiseDriverError(Diagnostics(SQL_HANDLE_STMT, st_));
    }
  }
  // Execution may succeed overall although single rows failed, so the status array has the last
  // word.
  if (int64_t bad = blamed(); bad >= 0) {
    failedRow_ = bad;
    SDO_RaiseDriverError(Diagnostics(SQL_HANDLE_STMT, st_));
  }
}

// Owns a connected handle from construction on: the destructor disconnects before freeing it, the
// order ODBC requires. Cursors borrow the handle and take over the choice between UTF-8 and wide
// text.
class ODBCConnection final : public TSDO_DriverConnection {
 public:
  explicit ODBCConnection(SQLHDBC dbc) : dbc_(dbc) {
    // the MariaDB driver loses or adds characters when it converts some wide
    // texts (those with many characters beyond ASCII): texts go to it as UTF-8
    SQLWCHAR name[256] = {};
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetInfoW(dbc_, SQL_DRIVER_NAME, name, sizeof name, &len))) {
      // SQLGetInfoW reports bytes, so the length is halved to get characters, then capped at what
      // the buffer holds beside the terminator.
      String driver(reinterpret_cast<const char16_t*>(name), std::min<size_t>(size_t(len) / sizeof(SQLWCHAR), 255));
      utf8Text_ = driver.find(u"maodbc") != String::npos;
    }
  }
  ~ODBCConnection() override {
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  }

  std::unique_ptr<TSDO_DriverCursor> Prepare(const String& sql) override {
    return std::make_unique<ODBCCursor>(dbc_, sql, utf8Text_);
  }

  void ExecuteDirect(const String& sql) override {
    SQLHSTMT st = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st), SQL_HANDLE_DBC, dbc_);
    String s = sql;
    SQLRETURN rc = SQLExecDirectW(st, W(s), SQLINTEGER(s.size()));
    std::vector<String> lines;
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) lines = Diagnostics(SQL_HANDLE_STMT, st);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    // Raised only now, so that the statement handle is released on failure too.
    if (!lines.empty()) SDO_RaiseDriverError(lines);
  }

  // Appends to names without clearing it. When fetching fails midway, the names found so far
  // remain in the list and the error is raised after the handle is freed.
  void GetTableNames(std::vector<String>& names) override {
    SQLHSTMT st = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st), SQL_HANDLE_DBC, dbc_);
    String types = u"TABLE,VIEW,SYNONYM";
    // the tables of the connection's own database: without a catalog some
    // drivers (MariaDB) list every database of the server, system ones included
    String catalog = CurrentCatalog();
    SQLRETURN rc = SQLTablesW(st, catalog.empty() ? nullptr : W(catalog), catalog.empty() ? 0 : SQL_NTS, nullptr, 0,
                              nullptr, 0, W(types), SQL_NTS);
    std::vector<String> lines;
    if (!SQL_SUCCEEDED(rc)) lines = Diagnostics(SQL_HANDLE_STMT, st);
    while (lines.empty()) {
      rc = SQLFetch(st);
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) {
        lines = Diagnostics(SQL_HANDLE_STMT, st);
        break;
      }
      SQLWCHAR name[512];
      SQLLEN ind = 0;
      // Column 3 of the SQLTables result is the table name. A NULL or empty name has an indicator
      // that is not positive and is skipped; an indicator of 12 bytes stands for 6 characters.
      if (SQL_SUCCEEDED(SQLGetData(st, 3, SQL_C_WCHAR, name, sizeof name, &ind)) && ind > 0)
        names.emplace_back(reinterpret_cast<const char16_t*>(name),
                           std::min<size_t>(size_t(ind) / sizeof(SQLWCHAR), 511));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    if (!lines.empty()) SDO_RaiseDriverError(lines);
  }

  // The database the connection works in, empty when the driver names none.
  String CurrentCatalog() {
    SQLWCHAR name[256] = {};
    SQLINTEGER len = 0;
    // One character less than the buffer is offered, so the zeroed last unit remains as
    // terminator.
    const SQLRETURN rc = SQLGetConnectAttrW(dbc_, SQL_ATTR_CURRENT_CATALOG, name, sizeof name - sizeof(SQLWCHAR), &len);
    if (!SQL_SUCCEEDED(rc) || len <= 0) return String();
    return String(reinterpret_cast<const char16_t*>(name), std::min<size_t>(size_t(len) / sizeof(SQLWCHAR), 255));
  }

  // Reads the driver's own note of a lost connection. A driver that does not support the attribute
  // counts as not broken, which is why Alive goes on to run a statement.
  bool Broken() override {
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))) return false;
    return dead == SQL_CD_TRUE;
  }

  // Proves the connection by a round trip, after the cheaper check in Broken. The statement is
  // chosen on the first call and kept; an unknown system name leads to the plain SELECT. Failures
  // give false and are not raised.
  bool Alive() override {
    if (Broken()) return false;
    // Oracle selects only from a table; every other system takes a bare SELECT
    if (aliveStatement_.empty())
      aliveStatement_ = ContainsOracle(DbmsName()) ? u"SELECT 1 FROM DUAL" : u"SELECT 1";
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st))) return false;
    String s = aliveStatement_;
    const bool answered = SQL_SUCCEEDED(SQLExecDirectW(st, W(s), SQLINTEGER(s.size())));
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return answered;
  }

  String DbmsName() override {
    SQLWCHAR name[256] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc_, SQL_DBMS_NAME, name, sizeof name, &len))) return String();
    return String(reinterpret_cast<const char16_t*>(name), std::min<size_t>(size_t(len) / sizeof(SQLWCHAR), 255));
  }

  // ODBC has no explicit begin: with autocommit off, the next statement opens the transaction,
  // which lasts until End.
  void BeginTransaction() override {
    Check(SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, dbc_);
  }
  void Commit() override { End(SQL_COMMIT); }
  void Rollback() override { End(SQL_ROLLBACK); }

 private:
  void End(SQLSMALLINT how) {
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, how);
    std::vector<String> lines;
    // The diagnostics are taken before autocommit is switched back on, as that call on the same
    // handle would replace them. The error is raised last, so the switch happens whether or not
    // the transaction ended well.
    if (!SQL_SUCCEEDED(rc)) lines = Diagnostics(SQL_HANDLE_DBC, dbc_);
    SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!lines.empty()) SDO_RaiseDriverError(lines);
  }
  static bool ContainsOracle(const String& dbms) { return UpperCaseAscii(dbms).find(u"ORACLE") != String::npos; }
  SQLHDBC dbc_;
  bool utf8Text_ = false;
  String aliveStatement_;
};

}  // namespace

// Allocates a handle, connects without showing a dialog and passes the handle to an
// ODBCConnection, which owns it from then on. Until that point a failure has to free it here.
std::unique_ptr<TSDO_DriverConnection> SDO_OpenODBCConnection(const String& connectionString) {
  SQLHENV env = SharedEnv();
  SQLHDBC dbc = SQL_NULL_HDBC;
  Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env);
  String cs = connectionString;
  SQLWCHAR out[1024];
  SQLSMALLINT outLen = 0;
  SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, W(cs), SQLSMALLINT(cs.size()), out, 1024, &outLen,
                                   SQL_DRIVER_NOPROMPT);
  // the completed connection string may hold the password: wipe both copies
  std::fill(std::begin(out), std::end(out), SQLWCHAR(0));
  // This comes before the result is examined, so a failed attempt passes through it as well.
  std::fill(cs.begin(), cs.end(), u'\0');
  if (!SQL_SUCCEEDED(rc)) {
    auto lines = Diagnostics(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SDO_RaiseDriverError(lines);
  }
  return std::make_unique<ODBCConnection>(dbc);
}

// Walks through the drivers registered with the driver manager. The position in the list belongs
// to the shared environment, so each search begins with SQL_FETCH_FIRST instead of continuing
// where the last one stopped.
bool SDO_ODBCDriverInstalled(const String& driverName) {
  SQLHENV env = SharedEnv();
  SQLWCHAR desc[256], attrs[1024];
  SQLSMALLINT descLen = 0, attrLen = 0;
  SQLUSMALLINT dir = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDriversW(env, dir, desc, 256, &descLen, attrs, 1024, &attrLen))) {
    dir = SQL_FETCH_NEXT;
    String name(reinterpret_cast<const char16_t*>(desc), std::min<size_t>(size_t(descLen), 255));
    if (SameText(name, driverName)) return true;
  }
  return false;
}

}  // namespace stavix
