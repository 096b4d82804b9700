/*
 * Keeps typed per-user values in one INI file. A read builds a key path, takes the parsed store
 * from ReadStore and lets Decode turn the raw string back into a kind, which the reader accepts,
 * converts or answers with its default. A write encodes its value and hands a change to
 * ChangeStore, which takes the lock, parses the file afresh, applies the change and replaces the
 * whole file. Readers share one kept parse behind g_keptMutex; the file name set for the process
 * sits behind g_pathMutex. The name is worked out anew for each call, so a changed path counts
 * from the next one on.
 */
#include "core/EXT_REG.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/AtomicFile.h"
#include "core/ExtIniFile.h"
#include "core/FileStamp.h"
#include "core/TS_OBJ.h"

namespace stavix {

namespace {

std::mutex g_pathMutex;
std::string g_settingsFile;

// ---- names: every key path part and value name is kept readable; the
// characters that would break an INI line are written as %XX.

bool NeedsEscape(char16_t c) {
  return c < 0x20 || c == u'%' || c == u'=' || c == u'[' || c == u']' || c == u';' || c == u'"' || c == 0x7F;
}

// Two hexadecimal digits are enough, since the characters escaped are below 0x80: "a=b" becomes
// "a%3Db". The percent sign is escaped as well, so a name that already holds "%3D" stays distinct
// from an escaped "=". Lookups escape the name asked for and compare that form.
String EscapeName(StringView name) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  String out;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    bool edgeBlank = (c == u' ' || c == u'\t') && (i == 0 || i + 1 == name.size());
    if (NeedsEscape(c) || edgeBlank) {
      out += u'%';
      out += hex[(c >> 4) & 0xF];
      out += hex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Product key + sub-key + section as one key path "A\B\C": empty parts
// (doubled or trailing backslashes) are dropped.
String KeyPath(const String& subKey, const String& section) {
  // The path is split before its parts are escaped, so a backslash inside either argument starts a
  // further level. An empty sub-key with section "DIN4022" joins to "\DIN4022" and comes out as
  // "DIN4022".
  String joined = subKey + u"\\" + section;
  String out;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t p = joined.find(u'\\', start);
    if (p == String::npos) p = joined.size();
    if (p > start) {
      if (!out.empty()) out += u'\\';
      out += EscapeName(StringView(joined).substr(start, p - start));
    }
    start = p + 1;
  }
  return out;
}

// ---- values: "str:" + quoted text, "int:" + decimal, "bin:" + hexadecimal.

String QuoteText(StringView s) {
  // A quotation mark inside the text is left alone, because UnquoteText strips just the outermost
  // pair: a"b is stored as str:"a"b". Line ends must be escaped, or one value would spread over
  // several INI lines.
  static const char16_t hex[] = u"0123456789ABCDEF";
  String out = u"str:\"";
  for (char16_t c : s) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'\r': out += u"\\r"; break;
      case u'\n': out += u"\\n"; break;
      case u'\t': out += u"\\t"; break;
      default:
        if (c < 0x20) {
          out += u"\\x";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += u'"';
  return out;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

String UnquoteText(StringView s) {
  if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"') s = s.substr(1, s.size() - 2);
  String out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    // An unknown escape yields the character behind the backslash, which is also how a doubled
    // backslash becomes one. \x needs two hexadecimal digits: \x1F gives the character 0x1F, while
    // \x1 at the end of the text gives x1.
    char16_t n = s[++i];
    if (n == u'r') out += u'\r';
    else if (n == u'n') out += u'\n';
    else if (n == u't') out += u'\t';
    else if (n == u'x' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += char16_t(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else out += n;
  }
  return out;
}

enum class Kind { Missing, Text, Integer, Binary };

struct Value {
  Kind kind = Kind::Missing;
  String text;
  int64_t number = 0;
  Bytes bytes;
};

// A known prefix whose content does not parse falls back to a text with the prefix left in:
// "int:12x" reads as the text "int:12x".
Value Decode(const String& raw) {
  Value v;
  StringView s = raw;
  if (s.substr(0, 4) == u"str:") {
    v.kind = Kind::Text;
    v.text = UnquoteText(s.substr(4));
  } else if (s.substr(0, 4) == u"int:" && TryStrToInt64(s.substr(4), v.number)) {
    v.kind = Kind::Integer;
  } else if (s.substr(0, 4) == u"bin:" && s.size() % 2 == 0) {
    // The prefix has four characters, so an even total length means whole bytes. "bin:" alone is a
    // binary of no bytes.
    v.kind = Kind::Binary;
    for (size_t i = 4; i + 1 < s.size(); i += 2) {
      int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
      if (hi < 0 || lo < 0) return Value{Kind::Text, raw, 0, {}};
      v.bytes.push_back(uint8_t(hi * 16 + lo));
    }
  } else {
    // A value written by hand without a kind is a text.
    v.kind = Kind::Text;
    v.text = raw;
  }
  return v;
}

std::string DefaultSettingsFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME counts as unset; it would make the file depend on the current
  // folder.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      struct passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : "/tmp";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/stavix/settings.ini";
}

// Creates the folders of a file that are missing, owner-only.
void MakeParentFolders(const std::string& file) {
  // The search starts behind the root slash. For "/home/u/.config/stavix/settings.ini" it tries
  // "/home", "/home/u", "/home/u/.config" and "/home/u/.config/stavix"; the file name has no slash
  // after it and is not made a folder.
  for (size_t p = file.find('/', 1); p != std::string::npos; p = file.find('/', p + 1)) {
    std::string dir = file.substr(0, p);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      throw ERegistryException("Cannot create the settings folder \"" + dir + "\": " + std::strerror(errno));
  }
}

TExtMemIniFile LoadStore(const std::string& file) { return TExtMemIniFile(FromUtf8(file)); }

// ---- the kept parse of the settings file: reads answer from one parse of
// the file while it keeps its device, inode, size, modification and change
// time. A change in place, a replacement (the writes below rename a new file
// into place), a touch or a removal is seen by the next read. A file changed
// less than g_keepRecentNs ago is parsed for each read and not kept: two
// writes within the file system's clock step could leave its stamp as it was.
// The kept parse is immutable and handed out shared; one mutex guards the
// slot, held only to look it up or replace it.

// A larger settings file is parsed for each read.
constexpr int64_t kKeptSettingsMaxBytes = int64_t(1) << 20;

// A null Ini marks the empty slot. Path is compared along with the stamp because the settings file
// name can change between two reads.
struct TKeptSettings {
  std::string Path;
  TFileStamp Stamp;
  std::shared_ptr<const TExtMemIniFile> Ini;
};

std::mutex g_keptMutex;
TKeptSettings g_kept;
std::atomic<int64_t> g_keepRecentNs{2'000'000'000};

std::shared_ptr<const TExtMemIniFile> ReadStore() {
  const std::string file = SettingsFileName();
  TFileStamp stamp;
  if (!ReadFileStamp(file, stamp)) {
    static const auto none = std::make_shared<const TExtMemIniFile>();
    return none;  // what the parse of a missing file gives
  }
  {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    // The caller gets its own share, so a parse in use outlives its replacement in the slot.
    if (g_kept.Ini && g_kept.Stamp == stamp && g_kept.Path == file) return g_kept.Ini;
  }
  // The stamp was taken before the read: a change during the read leaves the
  // file with another stamp, so what is kept is never older than its stamp.
  auto ini = std::make_shared<const TExtMemIniFile>(FromUtf8(file));
  const int64_t recentNs = g_keepRecentNs.load(std::memory_order_relaxed);
  if (stamp.Size <= kKeptSettingsMaxBytes && !FileStampIsRecent(stamp, recentNs)) {
    // Parsing ran without the lock, so several threads may parse the file at once and the last one
    // fills the slot. If that is an older result, its stamp no longer matches and the next read
    // parses again.
    std::lock_guard<std::mutex> lock(g_keptMutex);
    g_kept = TKeptSettings{file, stamp, ini};
  }
  return ini;
}

Value ReadValue(const String& subKey, const String& section, const String& ident) {
  const std::shared_ptr<const TExtMemIniFile> store = ReadStore();
  const TExtMemIniFile& ini = *store;
  String key = KeyPath(subKey, section), name = EscapeName(ident);
  // A value that exists but is empty must not count as missing: Decode makes it an empty text,
  // which ReadRegString returns in place of the default.
  if (!ini.ValueExists(key, name)) return Value{};
  return Decode(ini.ReadString(key, name, String()));
}

// Runs a change of the store under the file lock and writes the result.
template <class F>
void ChangeStore(F&& change) {
  std::string file = SettingsFileName();
  MakeParentFolders(file);
  // The lock sits on a file of its own because the write renames a new settings file into place; a
  // lock on the settings file would stay with the replaced one.
  std::string lockName = file + ".lock";
  int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw ERegistryException("Cannot open the settings lock \"" + lockName + "\": " + std::strerror(errno));
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      int err = errno;
      ::close(fd);
      throw ERegistryException("Cannot lock the settings \"" + lockName + "\": " + std::strerror(err));
    }
  }
  try {
    // Parsed afresh under the lock, not taken from ReadStore, so that a change another process has
    // just saved is carried over.
    TExtMemIniFile ini = LoadStore(file);
    // The change must not call ChangeStore or a WriteReg function itself: the second open of the
    // lock file would wait for the first lock for ever. If the change throws, nothing is written.
    change(ini);
    WriteFileAtomic(file, ToUtf8(ini.GetText()), true);
  } catch (const ERegistryException&) {
    ::close(fd);
    throw;
  } catch (const std::exception& e) {
    ::close(fd);  // releases the lock
    throw ERegistryException(e.what());
  }
  ::close(fd);
}

// Erases a key path with every key below it.
void EraseKeyTree(TExtMemIniFile& ini, const String& key) {
  std::vector<String> sections;
  ini.ReadSections(sections);
  // The trailing backslash keeps the match to whole path parts: key "A\B" takes "A\B\C" along but
  // not "A\BC".
  String below = key + u"\\";
  for (const String& s : sections)
    if (SameText(s, key) || (s.size() > below.size() && SameText(StringView(s).substr(0, below.size()), below)))
      ini.EraseSection(s);
}

// Each call is a full round of lock, parse and write. Values that must appear together belong in
// one ChangeStore call, as in WriteRegStringList.
void WriteRaw(const String& subKey, const String& section, const String& ident, const String& raw) {
  ChangeStore([&](TExtMemIniFile& ini) { ini.WriteString(KeyPath(subKey, section), EscapeName(ident), raw); });
}

String ListCountName(const String& prefix) { return prefix + u"Count"; }

}  // namespace

// Relaxed order is enough because the number stands alone. It decides whether a later parse is
// kept; one already in the slot stays in use while its stamp matches.
void SetSettingsKeepRecentChangeNs(int64_t ns) { g_keepRecentNs.store(ns, std::memory_order_relaxed); }

void SetSettingsFileName(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  g_settingsFile = path;
}

std::string SettingsFileName() {
  const char* env = std::getenv("STAVIX_SETTINGS_FILE");
  if (env && *env) return env;
  {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    if (!g_settingsFile.empty()) return g_settingsFile;
  }
  return DefaultSettingsFile();
}

String ReadRegString(const String& subKey, const String& section, const String& ident, const String& def) {
  Value v = ReadValue(subKey, section, ident);
  switch (v.kind) {
    case Kind::Text: return v.text;
    case Kind::Integer: return IntToStr(v.number);
    default: return def;
  }
}

// The prefix protects a text that looks like another kind: "int:5" is stored as str:"int:5" and
// read back as text.
void WriteRegString(const String& subKey, const String& section, const String& ident, const String& value) {
  WriteRaw(subKey, section, ident, QuoteText(value));
}

int32_t ReadRegInteger(const String& subKey, const String& section, const String& ident, int32_t def) {
  Value v = ReadValue(subKey, section, ident);
  int64_t n = 0;
  if (v.kind == Kind::Integer) n = v.number;
  else if (v.kind != Kind::Text || !TryStrToInt64(v.text, n)) return def;
  // A number beyond 32 bits gives the default instead of being cut: 3000000000 returns def.
  return (n < INT32_MIN || n > INT32_MAX) ? def : int32_t(n);
}

void WriteRegInteger(const String& subKey, const String& section, const String& ident, int32_t value) {
  WriteRaw(subKey, section, ident, u"int:" + IntToStr(value));
}

bool ReadRegBool(const String& subKey, const String& section, const String& ident, bool def) {
  // -1 stands for a missing or unusable value; being neither 0 nor 1 it leads to def, just as a
  // stored 7 does.
  int32_t v = ReadRegInteger(subKey, section, ident, -1);
  return v == 0 ? false : v == 1 ? true : def;
}

void WriteRegBool(const String& subKey, const String& section, const String& ident, bool value) {
  WriteRegInteger(subKey, section, ident, value ? 1 : 0);
}

void WriteRegBinary(const String& subKey, const String& section, const String& ident, const Bytes& data) {
  static const char16_t hex[] = u"0123456789abcdef";
  // Two digits per byte, high half first: the bytes 0x0A and 0xFF become "bin:0aff".
  String raw = u"bin:";
  raw.reserve(4 + data.size() * 2);
  for (uint8_t b : data) {
    raw += hex[b >> 4];
    raw += hex[b & 0xF];
  }
  WriteRaw(subKey, section, ident, raw);
}

void WriteRegBinary(const String& subKey, const String& section, const String& ident, const TMemoryStream& stream) {
  WriteRegBinary(subKey, section, ident, stream.Data());
}

int64_t ReadRegBinary(const String& subKey, const String& section, const String& ident, Bytes& data) {
  Value v = ReadValue(subKey, section, ident);
  if (v.kind != Kind::Binary) return 0;
  // A stored "bin:" empties data and returns 0, so the result alone does not tell an empty value
  // from a missing one.
  data = std::move(v.bytes);
  return int64_t(data.size());
}

int64_t ReadRegBinary(const String& subKey, const String& section, const String& ident, TMemoryStream& stream) {
  Bytes data;
  int64_t n = ReadRegBinary(subKey, section, ident, data);
  if (n > 0) {
    stream.Data() = std::move(data);
    stream.SetPosition(0);
  }
  return n;
}

void ReadRegStringList(const String& subKey, const String& section, const String& prefix, std::vector<String>& list,
                       uint8_t maxCount) {
  list.clear();
  // One parse serves the count and the items, so a list rewritten meanwhile cannot be read as a
  // mix of old and new.
  const std::shared_ptr<const TExtMemIniFile> store = ReadStore();
  const TExtMemIniFile& ini = *store;
  String key = KeyPath(subKey, section);
  if (!ini.SectionExists(key)) return;
  String countName = EscapeName(ListCountName(prefix));
  bool counted = false;
  int64_t n = maxCount;
  if (ini.ValueExists(key, countName)) {
    Value c = Decode(ini.ReadString(key, countName, String()));
    if (c.kind == Kind::Integer && c.number >= 0) {
      counted = true;
      n = std::min<int64_t>(c.number, maxCount);
    }
  }
  for (int64_t i = 0; i < n; ++i) {
    String name = EscapeName(prefix + IntToStr(i));
    if (!ini.ValueExists(key, name)) break;
    Value v = Decode(ini.ReadString(key, name, String()));
    // A binary item reads as an empty text: in a counted list it keeps its place, in an uncounted
    // one it ends the list.
    String text = v.kind == Kind::Integer ? IntToStr(v.number) : v.kind == Kind::Text ? v.text : String();
    if (text.empty() && !counted) break;
    list.push_back(std::move(text));
  }
}

void WriteRegStringList(const String& subKey, const String& section, const String& prefix,
                        const std::vector<String>& list) {
  ChangeStore([&](TExtMemIniFile& ini) {
    String key = KeyPath(subKey, section);
    EraseKeyTree(ini, key);
    // An empty list leaves the section absent, unlike ClearRegSection.
    if (list.empty()) return;
    ini.WriteString(key, EscapeName(ListCountName(prefix)), u"int:" + IntToStr(int64_t(list.size())));
    for (size_t i = 0; i < list.size(); ++i)
      ini.WriteString(key, EscapeName(prefix + IntToStr(int64_t(i))), QuoteText(list[i]));
  });
}

void ClearRegSection(const String& subKey, const String& section) {
  ChangeStore([&](TExtMemIniFile& ini) {
    String key = KeyPath(subKey, section);
    EraseKeyTree(ini, key);
    ini.WriteString(key, u"Empty", QuoteText(String()));
  });
}

bool RegSectionExists(const String& subKey, const String& section) {
  const std::shared_ptr<const TExtMemIniFile> store = ReadStore();
  const TExtMemIniFile& ini = *store;
  String key = KeyPath(subKey, section);
  std::vector<String> sections;
  ini.ReadSections(sections);
  // The same rule as in EraseKeyTree, except that for an empty key path any section counts.
  String below = key + u"\\";
  for (const String& s : sections)
    if (SameText(s, key) || key.empty() ||
        (s.size() > below.size() && SameText(StringView(s).substr(0, below.size()), below)))
      return true;
  return false;
}

int32_t GetDIN4022FontSize() {
  // A value out of range gives the default, not the nearest bound: 5 gives 8, not 6.
  int32_t v = ReadRegInteger(String(), u"DIN4022", u"FontSize", 8);
  return (v < 6 || v > 8) ? 8 : v;
}

int32_t GetDIN4022DepthDecimals() {
  int32_t v = ReadRegInteger(String(), u"DIN4022", u"DepthDecimals", 2);
  return (v < 0 || v > 5) ? 2 : v;
}

}  // namespace stavix
