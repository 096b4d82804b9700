// Database files named relative to the program-data folder.
#include "database/SDO_DatabaseFiles.h"

#include "core/StavixTypes.h"
#include "database/SDO_CORE_Defs.h"

namespace stavix {

namespace {

// A path that names its file without a folder to start from: no "/" (nor a
// "\\" or drive letter of a path written on another system) at its start.
bool IsRelativeFilePath(StringView path) {
  if (path.empty() || path.front() == u'/' || path.front() == u'\\') return false;
  if (path.size() >= 2 && path[1] == u':') return false;  // "C:..."
  if (UpperCaseAscii(path.substr(0, 5)) == u"FILE:") return false;  // a SQLite URI
  return !SameText(path, u":memory:");
}

bool HasTextAscii(StringView text, StringView part) { return UpperCaseAscii(text).find(UpperCaseAscii(part)) != String::npos; }

String TrimItem(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}

}  // namespace

String SDO_ResolveRelativeDatabaseFile(StringView cs, bool ado, const String& folder) {
  if (folder.empty()) return String(cs);
  const String kind = TSDODatabaseDefs::ConnectionParam(cs, ado ? u"Provider" : u"DriverID");
  const bool file = ado ? (HasTextAscii(kind, u"SQLITE") || HasTextAscii(kind, u"MICROSOFT.JET.OLEDB") ||
                           HasTextAscii(kind, u"MICROSOFT.ACE.OLEDB"))
                        : (SameText(kind, u"SQLite") || SameText(kind, u"MSAcc"));
  if (!file) return String(cs);
  const StringView key = ado ? StringView(u"Data Source") : StringView(u"Database");
  String out;
  size_t start = 0;
  while (start <= cs.size()) {
    size_t end = cs.find(u';', start);
    if (end == StringView::npos) end = cs.size();
    String item(cs.substr(start, end - start));
    const size_t eq = item.find(u'=');
    if (eq != String::npos && SameText(TrimItem(StringView(item).substr(0, eq)), key)) {
      const String value = TrimItem(StringView(item).substr(eq + 1));
      if (IsRelativeFilePath(value))
        item = item.substr(0, eq + 1) + (folder.back() == u'/' ? folder : folder + u"/") + value;
    }
    out += item;
    if (end < cs.size()) out += u';';
    start = end + 1;
  }
  return out;
}

}  // namespace stavix
