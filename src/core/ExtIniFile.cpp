/*
 * Turns INI text into an ordered list of sections, each holding its lines as plain strings, and
 * turns that list back into text. Loading runs from bytes through decoding and line splitting to
 * SetStrings, which normalizes each line; lookups then search the stored lines one after another.
 * Saving runs through GetStrings and an atomic write. The disk-backed class wraps its key and
 * section changes in a reload, an in-memory change and a save, calling the base versions by
 * qualified name so that no step triggers another save. Reads do not reload; they answer from the
 * content last loaded or changed.
 */
#include "core/ExtIniFile.h"

#include <sys/stat.h>

#include <climits>

#include "core/AtomicFile.h"
#include "core/CodePages.h"
#include "core/Ext_Str.h"

namespace stavix {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c < 0x20; }

String Trim(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return String(s.substr(b, e - b));
}

// The name part of a line (the whole line when it holds no "=").
StringView NameOf(StringView line) {
  size_t p = line.find(u'=');
  return p == StringView::npos ? line : line.substr(0, p);
}

// Decides between UTF-8 and the ANSI code page by checking lead bytes and their continuation
// bytes. An ANSI "é" followed by "t" (E9 74) announces two continuation bytes, but 74 is none, so
// the text is refused. Pure ASCII passes.
bool ValidUtf8(const Bytes& d, size_t from) {
  size_t i = from;
  while (i < d.size()) {
    uint8_t c = d[i];
    size_t n;
    if (c < 0x80) n = 0;
    else if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) n = 2;
    else if (c >= 0xF0 && c <= 0xF4) n = 3;
    else return false;
    // The bytes left, lead byte included, must number at least n + 1; this also keeps d[i + k]
    // within the buffer.
    if (d.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((d[i + k] & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

// Accepts an optional sign, then decimal digits or hexadecimal ones after "$" or "0x". On failure
// out is left untouched, so callers must test the result first.
bool ParseInt(StringView text, int32_t& out) {
  String s = Trim(text);
  if (s.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (s[0] == u'-' || s[0] == u'+') {
    neg = s[0] == u'-';
    i = 1;
  }
  int base = 10;
  if (i < s.size() && s[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    int d = (c >= u'0' && c <= u'9') ? c - u'0'
            : (base == 16 && c >= u'a' && c <= u'f') ? c - u'a' + 10
            : (base == 16 && c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                     : -1;
    if (d < 0) return false;
    v = v * base + d;
    // Checked after each digit so that v never grows far beyond 32 bits and the 64-bit
    // multiplication cannot overflow, however long the text is.
    if (v > int64_t(UINT32_MAX) + 1) return false;
  }
  if (neg) v = -v;
  // Hexadecimal texts may spell the 32-bit pattern of a negative number: "$FFFFFFFF" is 4294967295
  // here and becomes -1. The same value in decimal is not converted and fails the range check
  // below.
  if (base == 16 && v > INT32_MAX && v <= int64_t(UINT32_MAX)) v -= int64_t(UINT32_MAX) + 1;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = int32_t(v);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- TMemIniFile

TMemIniFile::TMemIniFile(const String& fileName) : fileName_(fileName) {
  // A missing file, or a path that is no regular file, leaves the object empty without an error.
  std::string path = ToUtf8(fileName);
  struct stat st {};
  if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    TMemIniFile::SetStrings(SplitLines(DecodeFileText(ReadWholeFile(path))));
}

// The byte order marks are tested first, since they settle the encoding. With a UTF-8 mark the
// validity check is skipped and the ANSI fallback is never used. An odd last byte of a UTF-16 text
// is dropped.
String TMemIniFile::DecodeFileText(const Bytes& d) {
  if (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xFE) {
    String s;
    for (size_t i = 2; i + 1 < d.size(); i += 2) s.push_back(char16_t(d[i] | (d[i + 1] << 8)));
    return s;
  }
  if (d.size() >= 2 && d[0] == 0xFE && d[1] == 0xFF) {
    String s;
    for (size_t i = 2; i + 1 < d.size(); i += 2) s.push_back(char16_t((d[i] << 8) | d[i + 1]));
    return s;
  }
  size_t from = (d.size() >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) ? 3 : 0;
  std::string_view text(reinterpret_cast<const char*>(d.data()) + from, d.size() - from);
  if (from == 3 || ValidUtf8(d, from)) return FromUtf8(text);
  return DecodeCodePage(text, TCodePage::Ansi);
}

// A break at the very end adds no empty line, but breaks in the middle do: "a\r\n\r\nb" gives "a",
// "" and "b".
std::vector<String> TMemIniFile::SplitLines(StringView text) {
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.emplace_back(text.substr(start, i - start));
      // Steps over the LF of a CR LF pair, which would otherwise count as a second break.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// The pointer leads into sections_ and holds only until a section is added or erased.
TMemIniFile::Section* TMemIniFile::FindSection(const String& name) {
  for (auto& s : sections_)
    if (SameText(s.Name, name)) return &s;
  return nullptr;
}

const TMemIniFile::Section* TMemIniFile::FindSection(const String& name) const {
  for (auto& s : sections_)
    if (SameText(s.Name, name)) return &s;
  return nullptr;
}

// Reusing a section whose name differs only in ASCII case keeps names unique, which lets the
// lookups and EraseSection stop at the first match. The first spelling stays. The reference is
// valid until sections_ next changes.
TMemIniFile::Section& TMemIniFile::AddSection(const String& name) {
  if (Section* s = FindSection(name)) return *s;
  sections_.push_back(Section{name, {}});
  return sections_.back();
}

// Lines without "=" never match, and of several lines with the same key the first one counts.
int TMemIniFile::IndexOfName(const Section& s, const String& ident) {
  for (size_t i = 0; i < s.Lines.size(); ++i) {
    StringView line = s.Lines[i];
    size_t p = line.find(u'=');
    if (p != StringView::npos && SameText(line.substr(0, p), ident)) return int(i);
  }
  return -1;
}

String TMemIniFile::ReadString(const String& section, const String& ident, const String& def) const {
  const Section* s = FindSection(section);
  if (!s) return def;
  int i = IndexOfName(*s, ident);
  if (i < 0) return def;
  const String& line = s->Lines[size_t(i)];
  // The line was matched by its "=", so find succeeds here. A key with nothing after the "="
  // yields an empty string, not the default.
  return line.substr(line.find(u'=') + 1);
}

// Replaces a matching line in place, so the order of keys is kept while the key takes on the
// caller's spelling. A missing section is created.
void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
  Section& s = AddSection(section);
  int i = IndexOfName(s, ident);
  String line = ident + u"=" + value;
  if (i >= 0)
    s.Lines[size_t(i)] = std::move(line);
  else
    s.Lines.push_back(std::move(line));
}

int32_t TMemIniFile::ReadInteger(const String& section, const String& ident, int32_t def) const {
  int32_t v;
  // A missing key is read as an empty string, which ParseInt refuses, so missing, empty and
  // non-numeric values all end in the default.
  return ParseInt(ReadString(section, ident, String()), v) ? v : def;
}

void TMemIniFile::WriteInteger(const String& section, const String& ident, int32_t value) {
  // Goes through the virtual WriteString, so on a TIniFile this also reloads and saves the file.
  WriteString(section, ident, IntToStr(value));
}

bool TMemIniFile::ReadBool(const String& section, const String& ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const String& section, const String& ident, bool value) {
  WriteString(section, ident, value ? u"1" : u"0");
}

bool TMemIniFile::SectionExists(const String& section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(const String& section, const String& ident) const {
  const Section* s = FindSection(section);
  return s && IndexOfName(*s, ident) >= 0;
}

void TMemIniFile::ReadSection(const String& section, std::vector<String>& list) const {
  list.clear();
  if (const Section* s = FindSection(section))
    for (const String& line : s->Lines) list.emplace_back(NameOf(line));
}

void TMemIniFile::ReadSections(std::vector<String>& list) const {
  list.clear();
  for (const auto& s : sections_) list.push_back(s.Name);
}

void TMemIniFile::ReadSectionValues(const String& section, std::vector<String>& list) const {
  list.clear();
  if (const Section* s = FindSection(section)) list = s->Lines;
}

void TMemIniFile::EraseSection(const String& section) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it)
    if (SameText(it->Name, section)) {
      sections_.erase(it);
      return;
    }
}

// Removes only the first line with this key; if the loaded text held a duplicate, that one is
// found from then on.
void TMemIniFile::DeleteKey(const String& section, const String& ident) {
  Section* s = FindSection(section);
  if (!s) return;
  int i = IndexOfName(*s, ident);
  if (i >= 0) s->Lines.erase(s->Lines.begin() + i);
}

void TMemIniFile::GetStrings(std::vector<String>& list) const {
  list.clear();
  for (const auto& s : sections_) {
    list.push_back(u"[" + s.Name + u"]");
    list.insert(list.end(), s.Lines.begin(), s.Lines.end());
    list.emplace_back();
  }
}

// Lines before the first section header are dropped, and a repeated header continues the earlier
// section. The line " x = 1 = 2 " is stored as "x=1 = 2". Comments are not kept, so a later
// UpdateFile writes the file without them.
void TMemIniFile::SetStrings(const std::vector<String>& list) {
  sections_.clear();
  Section* current = nullptr;
  for (const String& raw : list) {
    String line = Trim(raw);
    if (line.empty() || line[0] == u';') continue;
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      // AddSection may move the sections in memory, so current is set anew at every header;
      // nothing adds a section between two headers.
      current = &AddSection(Trim(StringView(line).substr(1, line.size() - 2)));
    } else if (current) {
      size_t p = line.find(u'=');
      if (p != String::npos)
        current->Lines.push_back(Trim(StringView(line).substr(0, p)) + u"=" + Trim(StringView(line).substr(p + 1)));
      else
        current->Lines.push_back(line);
    }
  }
}

void TMemIniFile::Clear() { sections_.clear(); }

void TMemIniFile::UpdateFile() const {
  std::vector<String> lines;
  GetStrings(lines);
  String text;
  for (const String& l : lines) text += l + u"\r\n";
  WriteFileAtomic(ToUtf8(fileName_), ToUtf8(text), ownerOnly_);
}

// ---------------------------------------------------------------- TIniFile

TIniFile::TIniFile(const String& fileName) : TMemIniFile(fileName) {}

// A change starts from the file as it stands, so that writing back the whole
// text never drops what another writer put into it since it was read.
void TIniFile::ReloadFile() {
  std::string path = ToUtf8(fileName_);
  struct stat st {};
  // The qualified calls are essential: the overrides of SetStrings and Clear in this class write
  // the file, which must not happen while it is being read.
  if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    TMemIniFile::SetStrings(SplitLines(DecodeFileText(ReadWholeFile(path))));
  else
    TMemIniFile::Clear();
}

// The reload must come first, because it replaces everything in memory and would discard the
// change.
void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
  ReloadFile();
  TMemIniFile::WriteString(section, ident, value);
  UpdateFile();
}

void TIniFile::EraseSection(const String& section) {
  ReloadFile();
  TMemIniFile::EraseSection(section);
  UpdateFile();
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
  ReloadFile();
  TMemIniFile::DeleteKey(section, ident);
  UpdateFile();
}

// No reload here, as the new content replaces the whole file anyway.
void TIniFile::SetStrings(const std::vector<String>& list) {
  TMemIniFile::SetStrings(list);
  UpdateFile();
}

void TIniFile::Clear() {
  TMemIniFile::Clear();
  UpdateFile();
}

// ---------------------------------------------------------------- extended classes

void ReduceLinesToValues(std::vector<String>& list) {
  // Only the first "=" separates, so "a=b=c" becomes "b=c".
  for (String& line : list) {
    size_t p = line.find(u'=');
    line = p == String::npos ? String() : line.substr(p + 1);
  }
}

void TExtIniFile::WriteSectionValues(const String& section, const std::vector<String>& lines) {
  // One write of the file for the whole section.
  ReloadFile();
  // The section comes back with the first line written, now as the last one in the file; an empty
  // list leaves it erased. When a name occurs twice in lines, the later value replaces the
  // earlier.
  TMemIniFile::EraseSection(section);
  for (const String& line : lines) {
    size_t p = line.find(u'=');
    if (p != String::npos)
      TMemIniFile::WriteString(section, line.substr(0, p), line.substr(p + 1));
    else
      TMemIniFile::WriteString(section, line, String());
  }
  UpdateFile();
}

void TExtIniFile::WriteSectionValues(const String& section, const String& text) {
  // The explicit vector selects the other overload; the text is passed as one single line and is
  // not split.
  WriteSectionValues(section, std::vector<String>{text});
}

void TExtIniFile::ReadSectionValuesReduced(const String& section, std::vector<String>& list) const {
  ReadSectionValues(section, list);
  ReduceLinesToValues(list);
}

String TExtIniFile::ReadSectionFirstLine(const String& section) const {
  const Section* s = FindSection(section);
  return s && !s->Lines.empty() ? s->Lines.front() : String();
}

// Both branches reload and save the file, even when the key to delete does not exist.
void TExtIniFile::WriteNotEmptyString(const String& section, const String& ident, const String& value) {
  if (value.empty())
    DeleteKey(section, ident);
  else
    WriteString(section, ident, value);
}

void TExtMemIniFile::SetStringsFromString(const String& text) { SetStrings(SplitLines(text)); }

String TExtMemIniFile::GetText() const {
  std::vector<String> lines;
  GetStrings(lines);
  String text;
  for (const String& l : lines) text += l + u"\r\n";
  return text;
}

// The header line is returned even when the section does not exist, spelled as the caller gave it.
String TExtMemIniFile::GetSectionString(const String& section) const {
  String text = u"[" + section + u"]\r\n";
  if (const Section* s = FindSection(section))
    for (const String& l : s->Lines) text += l + u"\r\n";
  return text;
}

// Matches by prefix, not by whole name: "len" selects both "Len=2" and "LENGTH=5" and gives "2"
// and "5". An empty name selects every line, and a selected line without "=" gives an empty entry.
void TExtMemIniFile::CheckSectionParams(const String& section, const String& paramName,
                                        std::vector<String>& list) const {
  std::vector<String> lines;
  ReadSectionValues(section, lines);
  list.clear();
  // Parameter names are user texts: their letter case is compared by the
  // locale, umlauts included, not by the ASCII letters alone.
  const String prefix = Ext_Str::UpperCaseLocale(paramName);
  for (const String& l : lines)
    if (l.size() >= prefix.size() && Ext_Str::UpperCaseLocale(StringView(l).substr(0, prefix.size())) == prefix)
      list.push_back(l);
  ReduceLinesToValues(list);
}

// Gaps are skipped, so a position in the list need not equal the key's number: with count 3 and
// only keys 0 and 2 filled, the value of key 2 lands at index 1.
void TExtMemIniFile::ReadListOfStrings(const String& section, const String& keyPrefix, int count,
                                       std::vector<String>& list) const {
  list.clear();
  for (int i = 0; i < count; ++i) {
    String v = ReadString(section, keyPrefix + IntToStr(i), String());
    if (!v.empty()) list.push_back(std::move(v));
  }
}

}  // namespace stavix
