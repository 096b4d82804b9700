/*
 * Converts text between UTF-8 and UTF-16, folds and compares it by code unit, and hands huge-page
 * hints to the kernel. The functions keep no state between calls, so their order does not matter.
 * The header's inline helpers build on them: SameText relies on CompareText, and the allocator
 * calls AdviseHugePages.
 */
#include "core/StavixTypes.h"

#include <sys/mman.h>

namespace stavix {

String FromUtf8(std::string_view s) {
  String out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    uint8_t c = uint8_t(s[i]);
    if (c < 0x80) {
      out.push_back(char16_t(c));
      ++i;
      continue;
    }
    uint32_t cp = 0;
    int extra = 0;
    if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { out.push_back(u'\uFFFD'); ++i; continue; }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= n || (uint8_t(s[i + k]) & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
    }
    // Refuses truncated sequences, overlong forms, surrogates and values above U+10FFFF. Just the
    // lead byte is skipped, so decoding resumes at the next byte: C3 41 gives U+FFFD and then 'A'.
    if (!ok || (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    i += size_t(extra) + 1;
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper ten bits give D83D and
      // lower ten DE00.
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

std::string ToUtf8(StringView s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    // The bound on i + 1 comes before the look ahead; a high surrogate at the end of the text
    // falls through to U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

String UpperCaseAscii(StringView s) {
  String r(s);
  for (auto& c : r) c = UpCaseAscii(c);
  return r;
}

String LowerCaseAscii(StringView s) {
  String r(s);
  for (auto& c : r) c = LowCaseAscii(c);
  return r;
}

int CompareText(StringView a, StringView b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Folding to upper case puts '_' (0x5F) after the letters, so "a_" sorts behind "ab".
    int d = int(UpCaseAscii(a[i])) - int(UpCaseAscii(b[i]));
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareStr(StringView a, StringView b) {
  // Reduces the library's result, of which just the sign is specified, to -1, 0 or 1.
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

String IntToStr(int64_t v) {
  std::string s = std::to_string(v);
  return String(s.begin(), s.end());
}

void AdviseHugePages(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
  ::madvise(p, bytes, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace stavix
