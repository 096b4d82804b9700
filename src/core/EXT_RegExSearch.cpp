#include "core/EXT_RegExSearch.h"

#include <pcre2.h>

#include <memory>
#include <string>

namespace stavix {

namespace {

struct CodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
using CodePtr = std::unique_ptr<pcre2_code, CodeFree>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataFree>;

std::string ErrorText(int code) {
  PCRE2_UCHAR buf[256];
  int n = pcre2_get_error_message(code, buf, 256);
  return n > 0 ? ToUtf8(StringView(reinterpret_cast<const char16_t*>(buf), size_t(n))) : std::string("error");
}

CodePtr Compile(const String& pattern) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &err, &offset, nullptr);
  if (!code)
    throw ERegularExpressionError("Invalid regular expression at offset " + std::to_string(offset) + ": " +
                                  ErrorText(err));
  return CodePtr(code);
}

// Calls found(start, end) for every match, left to right; stops when it answers false.
template <class F>
void ForEachMatch(const String& text, const String& pattern, F&& found) {
  CodePtr code = Compile(pattern);
  MatchDataPtr md(pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (!md) throw std::bad_alloc();
  auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  PCRE2_SIZE start = 0;
  uint32_t options = 0;
  while (start <= text.size()) {
    int rc = pcre2_match(code.get(), subject, text.size(), start, options, md.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (options == 0) break;
      // No non-empty match at this point: move on by one character.
      options = 0;
      if (++start < text.size() && (text[start] & 0xFC00) == 0xDC00) ++start;
      continue;
    }
    if (rc < 0) throw ERegularExpressionError("Regular expression match failed: " + ErrorText(rc));
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    if (!found(size_t(ov[0]), size_t(ov[1]))) return;
    start = ov[1];
    // After an empty match, look for a non-empty one at the same point.
    options = ov[0] == ov[1] ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
  }
}

}  // namespace

String FirstMatch(const String& text, const String& pattern) {
  String result;
  ForEachMatch(text, pattern, [&](size_t b, size_t e) {
    result = text.substr(b, e - b);
    return false;
  });
  return result;
}

bool AllMatches(const String& text, const String& pattern, std::vector<String>& list, bool clearList) {
  std::vector<String> found;
  ForEachMatch(text, pattern, [&](size_t b, size_t e) {
    found.push_back(text.substr(b, e - b));
    return true;
  });
  if (clearList) list.clear();
  list.insert(list.end(), found.begin(), found.end());
  return !found.empty();
}

}  // namespace stavix
