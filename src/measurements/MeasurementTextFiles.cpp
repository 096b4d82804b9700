/*
 * Converts measurement texts between file bytes and lines. Reading takes the whole file and picks
 * the decoding from its first bytes or, without a mark, from a UTF-8 check; splitting and writing
 * then deal with lines alone.
 */
#include "measurements/MeasurementTextFiles.h"

#include <string_view>

#include "core/AtomicFile.h"
#include "core/CodePages.h"
#include "core/Ext_Str.h"

namespace stavix {

namespace {

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = uint8_t(s[i]);
    // Continuation bytes the lead byte asks for. The Windows-1252 letter 0xFC gives 31 after the
    // shift by 3, matches no pattern and ends as -1, so such a text is not UTF-8.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Lead bytes 0xC0 and 0xC1 could only encode ASCII in two bytes; the last test stops a
    // sequence cut off by the end.
    if (extra < 0 || (extra == 1 && c < 0xC2) || i + size_t(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((uint8_t(s[i + size_t(k)]) & 0xC0) != 0x80) return false;
    i += size_t(extra) + 1;
  }
  return true;
}

}  // namespace

String DecodeMeasurementText(const Bytes& data) {
  std::string_view s(reinterpret_cast<const char*>(data.data()), data.size());
  if (s.substr(0, 3) == "\xEF\xBB\xBF") return FromUtf8(s.substr(3));
  // A file saved as UTF-16 names its byte order in its byte-order mark.
  if (s.substr(0, 2) == "\xFF\xFE" || s.substr(0, 2) == "\xFE\xFF") {
    const bool littleEndian = s[0] == '\xFF';
    String text;
    text.reserve(s.size() / 2);
    // Starts behind the mark; an odd last byte is dropped.
    for (size_t i = 2; i + 1 < s.size(); i += 2) {
      const auto first = uint8_t(s[i]), second = uint8_t(s[i + 1]);
      text.push_back(littleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second));
    }
    return text;
  }
  return IsValidUtf8(s) ? FromUtf8(s) : DecodeCodePage(s, TCodePage::Ansi);
}

String ReadMeasurementTextFile(const String& fileName) { return DecodeMeasurementText(ReadWholeFile(ToUtf8(fileName))); }

std::vector<String> SplitMeasurementTextLines(StringView text) {
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a pair, which would otherwise add an empty line.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void WriteMeasurementTextFile(const String& fileName, const std::vector<String>& lines) {
  String text;
  for (const String& line : lines) text += line + u"\r\n";
  Ext_Str::SaveUTF8TextFile(fileName, text);
}

}  // namespace stavix
