/*
 * Maps a file extension to a media type and description using the text files of a shared MIME
 * database. A lookup takes the parsed glob table of its root from a process-wide cache, picks the
 * best entry for the extension, then reads that type's XML file for its comment. One mutex guards
 * the cache; a table no longer changes once it is stored there, so lookups search it without the
 * lock. The two functions that take text instead of a root run the same parsers without touching
 * the cache or the disk.
 */
#include "platform/MimeTypes.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace stavix::platform {

namespace {

constexpr std::streamsize kMaxGlobFileSize = 8 << 20;
constexpr std::streamsize kMaxTypeFileSize = 1 << 20;

// The file's bytes; false when it is missing, unreadable or over the cap.
bool ReadCapped(const std::string& name, std::streamsize cap, std::string& text) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  // A caller may pass text left over from an earlier attempt that failed half-way, as the fallback
  // in ReadGlobs does.
  text.clear();
  char buffer[16384];
  while (in) {
    in.read(buffer, sizeof buffer);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    // Checked before appending, so the text never grows past the cap; a file of exactly cap bytes
    // is still accepted.
    if (std::streamsize(text.size()) + got > cap) return false;
    text.append(buffer, size_t(got));
  }
  // Reaching the end of the file sets only the eof and fail bits, so bad() singles out a real read
  // error.
  return !in.bad();
}

// ASCII only and independent of the locale: the bytes of multi-byte UTF-8 characters pass
// unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string AsciiLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

struct GlobEntry {
  int Weight = 0;
  std::string MediaType;
};

// Extension globs ("*.ext" without further wildcards) of one database.
struct GlobTable {
  // Two maps are needed because "*.C" marked case-sensitive and a plain "*.c" can name different
  // types; one lower-case key would merge them.
  std::map<std::string, GlobEntry> CaseIgnored;    // key: extension in lower case
  std::map<std::string, GlobEntry> CaseSensitive;  // key: extension as written
};

void AddGlob(GlobTable& table, int weight, std::string_view type, std::string_view glob, bool caseSensitive) {
  // The shortest glob taken is "*.a". Whole names such as "makefile" are skipped, while "*.tar.gz"
  // is kept under the key "tar.gz".
  if (glob.size() < 3 || glob[0] != '*' || glob[1] != '.') return;
  const std::string_view ext = glob.substr(2);
  if (ext.find_first_of("*?[]") != std::string_view::npos || type.empty()) return;
  auto& map = caseSensitive ? table.CaseSensitive : table.CaseIgnored;
  const std::string key = caseSensitive ? std::string(ext) : AsciiLower(ext);
  auto it = map.find(key);
  // the first of the highest weight stays
  if (it == map.end() || weight > it->second.Weight) map[key] = GlobEntry{weight, std::string(type)};
}

std::vector<std::string_view> SplitColons(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t p = line.find(':', start);
    // The parts are views into the line and live only as long as its text. There is at least one
    // part, so parts[0] exists even for an empty line; "a:" gives "a" and an empty part.
    parts.push_back(line.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return parts;
}

// The lines of a glob list: "weight:type:glob[:flags...]" (globs2) or "type:glob".
std::shared_ptr<GlobTable> ParseGlobs(std::string_view text, bool v2) {
  auto table = std::make_shared<GlobTable>();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Only views are handled here; AddGlob copies what it keeps, so the table may outlive the
    // text.
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> parts = SplitColons(line);
    if (v2) {
      // weight:type:glob[:flags[:...]]
      if (parts.size() < 3) continue;
      int weight = 0;
      for (char c : parts[0]) {
        // The limit is tested before the next digit is added, so the weight peaks at 100000 * 10 +
        // 9 = 1000009 and cannot overflow an int. An empty field counts as weight 0.
        if (c < '0' || c > '9' || weight > 100000) {
          weight = -1;
          break;
        }
        weight = weight * 10 + (c - '0');
      }
      if (weight < 0) continue;
      bool cs = false;
      if (parts.size() > 3)
        for (size_t i = 3; i < parts.size(); ++i)
          for (std::string_view flags = parts[i]; !flags.empty();) {
            // Flags are separated by commas within a field: "50:text/x-c++src:*.C:cs" sets cs.
            // Without a comma, substr takes the whole rest and the loop ends.
            const size_t comma = flags.find(',');
            if (flags.substr(0, comma) == "cs") cs = true;
            flags = comma == std::string_view::npos ? std::string_view() : flags.substr(comma + 1);
          }
      AddGlob(*table, weight, parts[1], parts[2], cs);
    } else {
      // type:glob
      if (parts.size() < 2) continue;
      // This form carries no weight, so all entries get the same one and the first line for an
      // extension wins.
      AddGlob(*table, 50, parts[0], parts[1], false);
    }
  }
  return table;
}

std::shared_ptr<const GlobTable> ReadGlobs(const std::string& root) {
  std::string text;
  const bool v2 = ReadCapped(root + "/globs2", kMaxGlobFileSize, text);
  // The older list is also tried when globs2 is over the cap. Failure gives an empty table, not
  // null, because callers dereference the result.
  if (!v2 && !ReadCapped(root + "/globs", kMaxGlobFileSize, text)) return std::make_shared<GlobTable>();
  return ParseGlobs(text, v2);
}

const GlobEntry* FindGlob(const GlobTable& globs, std::string_view extension) {
  // Stored extensions hold no wildcards, and one with a path separator or colon is no plain
  // extension.
  if (extension.empty() || extension.find_first_of("/\\:*?[]") != std::string_view::npos) return nullptr;
  const GlobEntry* entry = nullptr;
  if (auto it = globs.CaseSensitive.find(std::string(extension)); it != globs.CaseSensitive.end())
    entry = &it->second;
  // The case-ignored entry must be strictly heavier to win: with "C" case-sensitive and "c" both
  // at 50, "C" finds the first and "c" the second. The pointer returned points into the table,
  // which the caller must keep alive.
  if (auto it = globs.CaseIgnored.find(AsciiLower(extension));
      it != globs.CaseIgnored.end() && (!entry || it->second.Weight > entry->Weight))
    entry = &it->second;
  return entry;
}

std::shared_ptr<const GlobTable> GlobsOf(const std::string& root) {
  static std::mutex m;
  static std::map<std::string, std::shared_ptr<const GlobTable>> tables;
  // Held while the files are read, so simultaneous first calls for a root parse it once; calls for
  // other roots wait too. An empty table from a failed read is kept like any other.
  std::lock_guard<std::mutex> lock(m);
  auto it = tables.find(root);
  if (it != tables.end()) return it->second;
  auto table = ReadGlobs(root);
  tables.emplace(root, table);
  return table;
}

// "media/subtype" of safe characters only: the name becomes a file path.
bool SafeMediaType(std::string_view t) {
  const size_t slash = t.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 >= t.size()) return false;
  // The test for ".." is needed because the character check below allows points, as in
  // "application/vnd.ms-excel".
  if (t.find('/', slash + 1) != std::string_view::npos || t.find("..") != std::string_view::npos) return false;
  for (char c : t)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+' ||
          c == '-' || c == '_' || c == '/'))
      return false;
  return true;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  // Zero, surrogates and values beyond Unicode append nothing.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    // Two bytes: 0xE4 gives 0xC3 (0xC0 | 3) and 0xA4 (0x80 | 0x24).
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string DecodeEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    const size_t semi = s.find(';', i);
    // An "&" with no ";" within 12 characters is taken as plain text.
    if (semi == std::string_view::npos || semi - i > 12) {
      out += s[i++];
      continue;
    }
    const std::string_view name = s.substr(i + 1, semi - i - 1);
    if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "amp") out += '&';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      uint32_t cp = 0;
      const bool hex = name[1] == 'x' || name[1] == 'X';
      bool ok = name.size() > (hex ? 2u : 1u);
      for (size_t k = hex ? 2 : 1; ok && k < name.size(); ++k) {
        const char c = name[k];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        // Testing cp before multiplying keeps it at 0x10FFFF * 16 + 15 at most, which fits 32
        // bits; AppendUtf8 drops what is still too large. A malformed number vanishes from the
        // text, whereas an unknown name is kept as written.
        if (d < 0 || cp > 0x10FFFF) ok = false;
        else cp = cp * (hex ? 16 : 10) + uint32_t(d);
      }
      if (ok) AppendUtf8(out, cp);
    } else {
      out.append(s.substr(i, semi - i + 1));
    }
    // Continues behind the entity, so replaced text is not decoded twice: "&amp;lt;" gives "&lt;".
    i = semi + 1;
  }
  return out;
}

}  // namespace

std::string MimeTypeComment(std::string_view xml) {
  static constexpr std::string_view kOpen = "<comment";
  static constexpr std::string_view kClose = "</comment>";
  size_t pos = 0;
  while ((pos = xml.find(kOpen, pos)) != std::string_view::npos) {
    const size_t afterName = pos + kOpen.size();
    if (afterName >= xml.size()) break;
    const char next = xml[afterName];
    const size_t tagEnd = xml.find('>', afterName);
    if (tagEnd == std::string_view::npos) break;
    if (next != '>' && next != ' ' && next != '\t' && next != '\r' && next != '\n' && next != '/') {
      pos = afterName;  // another element whose name starts with "comment"
      continue;
    }
    const std::string_view attributes = xml.substr(afterName, tagEnd - afterName);
    // A plain search for "lang" also catches "xml:lang". A self-closing element has no text, so it
    // is passed over as well.
    if (attributes.find("lang") != std::string_view::npos || (!attributes.empty() && attributes.back() == '/')) {
      pos = tagEnd + 1;
      continue;
    }
    const size_t close = xml.find(kClose, tagEnd + 1);
    if (close == std::string_view::npos) break;
    return DecodeEntities(xml.substr(tagEnd + 1, close - tagEnd - 1));
  }
  return std::string();
}

std::string MimeGlobMediaType(std::string_view globs2, std::string_view extension) {
  const std::shared_ptr<GlobTable> globs = ParseGlobs(globs2, true);
  const GlobEntry* entry = FindGlob(*globs, extension);
  return entry ? entry->MediaType : std::string();
}

FileTypeInfo LookUpFileType(std::string_view extension, const std::string& mimeRoot) {
  FileTypeInfo info;
  const std::shared_ptr<const GlobTable> globs = GlobsOf(mimeRoot);
  const GlobEntry* entry = FindGlob(*globs, extension);
  if (!entry) return info;
  info.Registered = true;
  info.MediaType = entry->MediaType;
  // The type stays registered even if its name is refused as a path or its file cannot be read;
  // only the description is then empty.
  if (!SafeMediaType(info.MediaType)) return info;
  std::string xml;
  if (ReadCapped(mimeRoot + "/" + info.MediaType + ".xml", kMaxTypeFileSize, xml)) info.Description = MimeTypeComment(xml);
  return info;
}

}  // namespace stavix::platform
