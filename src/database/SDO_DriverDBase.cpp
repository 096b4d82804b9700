// The dBase back end of the driver layer: a folder whose ".DBF" files are
// the tables, read with shapelib's dBase reader. A table is read whole, the
// first time a statement names it, into a private in-memory SQLite database
// that then answers the statements. The connection never writes: the files
// are only read, and the in-memory copy refuses every writing statement and
// every statement that would write another file (ATTACH, VACUUM INTO).
#include <shapefil.h>
#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "database/SDO_CORE_Messages.h"
#include "database/SDO_Driver.h"

namespace stavix {

namespace {

// "The file %s exists but is damaged: it cannot be read."
constexpr uint16_t kMsgFileDamaged = 60992;
// "The file %s could not be opened."
constexpr uint16_t kMsgFileNotOpened = 1044;

[[noreturn]] void RaiseDamaged(const String& fileName) {
  throw EStavixError::CreateResFmt(kMsgFileDamaged, {fileName});
}

// ---------------------------------------------------------------- the reader's file access

// shapelib reads through these hooks from the bytes of the file being
// opened: the file is read once, under its size cap, and nothing else of
// the disk is reached (a code-page file beside it is not looked for).
struct MemFile {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

thread_local const Bytes* tOpening = nullptr;

SAFile MemOpen(const char* name, const char* access) {
  if (!tOpening || !name || !access || access[0] != 'r' || std::strchr(access, '+')) return nullptr;
  const size_t n = std::strlen(name);
  if (n < 4 || ::strcasecmp(name + n - 4, ".dbf") != 0) return nullptr;
  return reinterpret_cast<SAFile>(new MemFile{tOpening->data(), tOpening->size(), 0});
}

SAOffset MemRead(void* p, SAOffset size, SAOffset nmemb, SAFile file) {
  auto* f = reinterpret_cast<MemFile*>(file);
  if (size == 0 || f->Pos >= f->Size) return 0;
  const SAOffset items = std::min<SAOffset>(nmemb, (f->Size - f->Pos) / size);
  std::memcpy(p, f->Data + f->Pos, items * size);
  f->Pos += items * size;
  return items;
}

SAOffset MemWrite(void*, SAOffset, SAOffset, SAFile) { return 0; }

SAOffset MemSeek(SAFile file, SAOffset offset, int whence) {
  auto* f = reinterpret_cast<MemFile*>(file);
  size_t base = whence == SEEK_CUR ? f->Pos : whence == SEEK_END ? f->Size : 0;
  // a position past the end reads nothing
  f->Pos = offset > f->Size - std::min(base, f->Size) ? f->Size : base + offset;
  return 0;
}

SAOffset MemTell(SAFile file) { return reinterpret_cast<MemFile*>(file)->Pos; }
int MemFlush(SAFile) { return 0; }
int MemClose(SAFile file) {
  delete reinterpret_cast<MemFile*>(file);
  return 0;
}
int MemRemove(const char*) { return -1; }
// Read errors show as values that cannot be read; the reader's own texts
// are not shown.
void MemError(const char*) {}
double MemAtof(const char* s) {
  double v = 0;
  std::from_chars(s, s + std::strlen(s), v);
  return v;
}

SAHooks MemHooks() {
  SAHooks h{};
  h.FOpen = MemOpen;
  h.FRead = MemRead;
  h.FWrite = MemWrite;
  h.FSeek = MemSeek;
  h.FTell = MemTell;
  h.FFlush = MemFlush;
  h.FClose = MemClose;
  h.Remove = MemRemove;
  h.Error = MemError;
  h.Atof = MemAtof;
  return h;
}

class DBFFile {
 public:
  explicit DBFFile(const Bytes& content) {
    SAHooks hooks = MemHooks();
    tOpening = &content;
    h_ = DBFOpenLL("table.dbf", "rb", &hooks);
    tOpening = nullptr;
  }
  ~DBFFile() {
    if (h_) DBFClose(h_);
  }
  DBFFile(const DBFFile&) = delete;
  DBFFile& operator=(const DBFFile&) = delete;
  DBFHandle h() const { return h_; }

 private:
  DBFHandle h_ = nullptr;
};

uint16_t Word16At(const Bytes& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

String QuotedName(const String& name) {
  String q = u"\"";
  for (char16_t c : name) {
    if (c == u'"') q += u'"';
    q += c;
  }
  return q + u"\"";
}

// How a column of the file is declared and its values bound.
enum class DBaseKind : uint8_t { Text, Integer, Real, Date, Logical, Unread };

struct DBaseColumn {
  DBaseKind Kind;
  String Declared;
};

DBaseColumn ColumnOf(char type, int width, int decimals) {
  switch (type) {
    case 'C':
      return {DBaseKind::Text, u"VARCHAR(" + IntToStr(std::max(width, 1)) + u")"};
    case 'N':
    case 'F':
      if (decimals == 0 && width <= 18) return {DBaseKind::Integer, u"INTEGER"};
      return {DBaseKind::Real, u"DOUBLE"};
    case 'D':
      return {DBaseKind::Date, u"DATE"};
    case 'L':
      return {DBaseKind::Logical, u"BOOLEAN"};
    default:
      // memo, binary and other columns whose values live elsewhere or in
      // forms this reader does not know: present, always NULL
      return {DBaseKind::Unread, u"TEXT"};
  }
}

bool ParseInt(const char* s, size_t n, int64_t& v) {
  const char* first = s;
  const char* last = s + n;
  if (first != last && *first == '+') ++first;
  const auto r = std::from_chars(first, last, v);
  return r.ec == std::errc() && r.ptr == last;
}

bool ParseReal(const char* s, size_t n, double& v) {
  const char* first = s;
  const char* last = s + n;
  if (first != last && *first == '+') ++first;
  // a comma as decimal separator is read too
  std::string t(first, last);
  std::replace(t.begin(), t.end(), ',', '.');
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v);
}

void BindValue(TSDO_DriverCursor& insert, int param, DBaseKind kind, const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  if (n == 0 || kind == DBaseKind::Unread) {
    insert.BindNull(param);
    return;
  }
  switch (kind) {
    case DBaseKind::Text:
      insert.BindText(param, Ext_Str::AnsiToWide(std::string_view(text, n), false));
      return;
    case DBaseKind::Integer: {
      int64_t i = 0;
      double d = 0;
      if (ParseInt(text, n, i)) insert.BindInt(param, i);
      else if (ParseReal(text, n, d)) insert.BindReal(param, d);
      else insert.BindNull(param);  // "*****": a value too wide for its column
      return;
    }
    case DBaseKind::Real: {
      double d = 0;
      if (ParseReal(text, n, d)) insert.BindReal(param, d);
      else insert.BindNull(param);
      return;
    }
    case DBaseKind::Date: {
      bool digits = n == 8;
      for (size_t k = 0; digits && k < n; ++k) digits = text[k] >= '0' && text[k] <= '9';
      const int month = digits ? (text[4] - '0') * 10 + (text[5] - '0') : 0;
      const int day = digits ? (text[6] - '0') * 10 + (text[7] - '0') : 0;
      if (!digits || month < 1 || month > 12 || day < 1 || day > 31) {
        insert.BindNull(param);  // "00000000" and blanks: no date
        return;
      }
      const std::string iso = std::string(text, 4) + "-" + std::string(text + 4, 2) + "-" + std::string(text + 6, 2);
      insert.BindText(param, FromUtf8(iso));
      return;
    }
    case DBaseKind::Logical:
      switch (text[0]) {
        case 'T': case 't': case 'Y': case 'y': insert.BindInt(param, 1); return;
        case 'F': case 'f': case 'N': case 'n': insert.BindInt(param, 0); return;
        default: insert.BindNull(param); return;  // "?": not set
      }
    case DBaseKind::Unread:
      break;
  }
  insert.BindNull(param);
}

}  // namespace

void SDO_LoadDBaseTable(TSDO_DriverConnection& target, const String& tableName, const Bytes& content,
                        const String& fileName) {
  // The header: 32 bytes, then 32 per column and a terminator; every
  // record the same length.
  if (content.size() < 32 || content.size() > kSDODBaseMaxFileBytes) RaiseDamaged(fileName);
  const size_t headerLength = Word16At(content, 8);
  const size_t recordLength = Word16At(content, 10);
  if (headerLength < 32 + 1 || headerLength > content.size() || recordLength < 1) RaiseDamaged(fileName);
  DBFFile dbf(content);
  DBFHandle h = dbf.h();
  if (!h) RaiseDamaged(fileName);
  const int fieldCount = DBFGetFieldCount(h);
  if (fieldCount < 1) RaiseDamaged(fileName);
  // A header that counts more records than the file holds is read as far
  // as the file goes.
  const size_t held = (content.size() - headerLength) / recordLength;
  const size_t records = std::min<size_t>(size_t(std::max(DBFGetRecordCount(h), 0)), held);

  std::vector<DBaseKind> kinds;
  String create = u"CREATE TABLE " + QuotedName(tableName) + u" (";
  String insertSql = u"INSERT INTO " + QuotedName(tableName) + u" VALUES (";
  for (int i = 0; i < fieldCount; ++i) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0, decimals = 0;
    DBFGetFieldInfo(h, i, name, &width, &decimals);
    // every column lies inside the record, after its deletion mark
    if (width < 1 || h->panFieldOffset[i] < 1 || size_t(h->panFieldOffset[i]) + size_t(width) > recordLength)
      RaiseDamaged(fileName);
    const DBaseColumn column = ColumnOf(DBFGetNativeFieldType(h, i), width, decimals);
    kinds.push_back(column.Kind);
    create += (i ? u", " : u"") + QuotedName(Ext_Str::AnsiToWide(name, false)) + u" " + column.Declared;
    insertSql += i ? u",?" : u"?";
  }
  create += u")";
  insertSql += u")";

  try {
    target.ExecuteDirect(create);
    auto insert = target.Prepare(insertSql);
    for (size_t r = 0; r < records; ++r) {
      const int row = int(r);
      if (DBFIsRecordDeleted(h, row)) continue;
      for (int i = 0; i < fieldCount; ++i) BindValue(*insert, i, kinds[size_t(i)], DBFReadStringAttribute(h, row, i));
      insert->Execute();
      insert->CloseResult();
    }
  } catch (const std::exception& e) {
    // two columns of one name, more columns than a table may have: the
    // file is damaged, and the database's own words say how
    EStavixError damaged = EStavixError::CreateResFmt(kMsgFileDamaged, {fileName});
    std::vector<String> lines;
    GetErrorList(e, lines);
    lines.push_back(damaged.Message());
    damaged.SetErrors(lines);
    throw damaged;
  }
}

namespace {

// ---------------------------------------------------------------- the connection

bool IsNameChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$' || c >= 0x80;
}

class DBaseConnection final : public TSDO_DriverConnection {
 public:
  explicit DBaseConnection(const String& folder) : memory_(SDO_OpenSQLiteMemoryConnection()) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir(ToUtf8(folder));
    fs::directory_iterator it(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) throw EStavixError::CreateResFmt(kMsgFileNotOpened, {folder});
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      if (files_.size() >= kSDODBaseMaxTables) break;
      const fs::path& p = it->path();
      const std::string ext = p.extension().string();
      if (ext.size() != 4 || ::strcasecmp(ext.c_str(), ".dbf") != 0 || !it->is_regular_file(ec)) continue;
      const String stem = FromUtf8(p.stem().string());
      if (!stem.empty()) files_.emplace(UpperCaseAscii(stem), TableFile{stem, FromUtf8(p.string())});
    }
    memory_->ExecuteDirect(u"PRAGMA query_only=1");
  }

  std::unique_ptr<TSDO_DriverCursor> Prepare(const String& sql) override {
    LoadNamedTables(sql);
    return memory_->Prepare(sql);
  }
  void ExecuteDirect(const String& sql) override {
    LoadNamedTables(sql);
    memory_->ExecuteDirect(sql);
  }
  void GetTableNames(std::vector<String>& names) override {
    for (const auto& [key, file] : files_) names.push_back(file.Table);
  }
  String DbmsName() override { return u"dBase"; }
  void BeginTransaction() override { memory_->BeginTransaction(); }
  void Commit() override { memory_->Commit(); }
  void Rollback() override {
    memory_->Rollback();
    // a table read inside the transaction went with it
    loaded_.clear();
  }

 private:
  struct TableFile {
    String Table;
    String Path;
  };

  // Reads every table whose name appears in the statement and that is not
  // read yet (a word in quotes, brackets or the open text; texts in single
  // quotes are values).
  void LoadNamedTables(const String& sql) {
    size_t i = 0;
    while (i < sql.size()) {
      const char16_t c = sql[i];
      if (c == u'\'') {
        const size_t end = sql.find(u'\'', i + 1);
        i = end == String::npos ? sql.size() : end + 1;
      } else if (c == u'"' || c == u'[' || c == u'`') {
        const char16_t close = c == u'[' ? u']' : c;
        const size_t end = sql.find(close, i + 1);
        const size_t stop = end == String::npos ? sql.size() : end;
        Need(StringView(sql).substr(i + 1, stop - i - 1));
        i = stop + 1;
      } else if (IsNameChar(c)) {
        const size_t start = i;
        while (i < sql.size() && IsNameChar(sql[i])) ++i;
        Need(StringView(sql).substr(start, i - start));
      } else {
        ++i;
      }
    }
  }

  void Need(StringView word) {
    if (word.empty() || word.size() > 255) return;
    const String key = UpperCaseAscii(word);
    auto it = files_.find(key);
    if (it == files_.end() || loaded_.count(key)) return;
    if (!InMemory(it->second.Table)) Load(it->second);
    loaded_.insert(key);
  }

  bool InMemory(const String& table) {
    auto c = memory_->Prepare(u"SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
    c->BindText(0, table);
    c->Execute();
    const bool found = c->Fetch();
    c->CloseResult();
    return found;
  }

  void Load(const TableFile& file) {
    std::error_code ec;
    const std::filesystem::path path(ToUtf8(file.Path));
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw EStavixError::CreateResFmt(kMsgFileNotOpened, {file.Path});
    if (size > kSDODBaseMaxFileBytes || loadedBytes_ + size > kSDODBaseMaxConnectionBytes)
      throw EStavixError::CreateResFmt(kSDOMsgDBaseTooLarge, {file.Path, int32_t(kSDODBaseMaxFileBytes >> 20),
                                                              int32_t(kSDODBaseMaxConnectionBytes >> 20)});
    Bytes content(size_t(size), 0);
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(content.data()), std::streamsize(content.size())))
      throw EStavixError::CreateResFmt(kMsgFileNotOpened, {file.Path});
    memory_->ExecuteDirect(u"PRAGMA query_only=0");
    try {
      SDO_LoadDBaseTable(*memory_, file.Table, content, file.Path);
    } catch (...) {
      memory_->ExecuteDirect(u"PRAGMA query_only=1");
      throw;
    }
    memory_->ExecuteDirect(u"PRAGMA query_only=1");
    loadedBytes_ += size;
  }

  std::unique_ptr<TSDO_DriverConnection> memory_;
  std::map<String, TableFile> files_;  // by the upper-case table name
  std::set<String> loaded_;
  uintmax_t loadedBytes_ = 0;
};

}  // namespace

std::unique_ptr<TSDO_DriverConnection> SDO_OpenDBaseConnection(const String& folder) {
  return std::make_unique<DBaseConnection>(folder);
}

}  // namespace stavix
