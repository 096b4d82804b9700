/*
 * Runs PCRE2 over 16-bit strings and turns the offsets it reports into substrings. FirstMatch,
 * AllMatches and ReplaceAllMatches compile their pattern on each call and pass a callback to
 * ForEachMatch, which walks the text and decides where the next search starts. TCaselessRegEx
 * compiles once in its constructor, records the group names and then looks for a single match per
 * Match call. Both ways take their limits from BoundedContext, hold the PCRE2 objects in owning
 * pointers so that an exception frees them, and report a bad pattern or a failed match as
 * ERegularExpressionError.
 */
#include "core/EXT_RegExSearch.h"

#include <pcre2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  // PCRE2_MATCH_INVALID_UTF lets a text with an unpaired surrogate be searched; with PCRE2_UTF
  // alone the match would fail with an error.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &err, &offset, nullptr);
  if (!code)
    throw ERegularExpressionError("Invalid regular expression at offset " + std::to_string(offset) + ": " +
                                  ErrorText(err));
  return CodePtr(code);
}

// Bounds of one match: backtracking steps and heap (KiB).
constexpr uint32_t kMatchLimit = 1000000;
constexpr uint32_t kHeapLimitKiB = 16384;

struct MatchContextFree {
  void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
using MatchContextPtr = std::unique_ptr<pcre2_match_context, MatchContextFree>;

MatchContextPtr BoundedContext() {
  MatchContextPtr ctx(pcre2_match_context_create(nullptr));
  if (!ctx) throw std::bad_alloc();
  // Reaching a limit makes pcre2_match return an error other than "no match", which the callers
  // raise as an exception. The limits hold for one pcre2_match call, not for a whole walk through
  // a text.
  pcre2_set_match_limit(ctx.get(), kMatchLimit);
  pcre2_set_heap_limit(ctx.get(), kHeapLimitKiB);
  return ctx;
}

// Calls found(start, end, ovector, pairs) for every match, left to right;
// stops when it answers false. Every match is bounded (match and heap
// limits); a runaway one raises ERegularExpressionError.
template <class F>
void ForEachMatch(const String& text, const String& pattern, F&& found) {
  CodePtr code = Compile(pattern);
  MatchDataPtr md(pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (!md) throw std::bad_alloc();
  MatchContextPtr ctx = BoundedContext();
  auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  PCRE2_SIZE start = 0;
  uint32_t options = 0;
  // The end of the text is a valid start, since an empty match can lie there. With pattern "a*"
  // and text "ba" the matches are an empty one at 0, "a" at 1 and an empty one at 2.
  while (start <= text.size()) {
    int rc = pcre2_match(code.get(), subject, text.size(), start, options, md.get(), ctx.get());
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (options == 0) break;
      // No non-empty match at this point: move on by one character.
      options = 0;
      // Stepping over the second half of a surrogate pair keeps the next search from starting
      // inside a character.
      if (++start < text.size() && (text[start] & 0xFC00) == 0xDC00) ++start;
      continue;
    }
    if (rc < 0) throw ERegularExpressionError("Regular expression match failed: " + ErrorText(rc));
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    // The offsets live in md and are overwritten by the next match, so the callback has to copy
    // what it needs before it returns.
    if (!found(size_t(ov[0]), size_t(ov[1]), ov, pcre2_get_ovector_count(md.get()))) return;
    start = ov[1];
    // After an empty match, look for a non-empty one at the same point.
    options = ov[0] == ov[1] ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
  }
}

// The text of group n of the current match; empty when unset or missing.
String GroupText(const String& text, const PCRE2_SIZE* ov, uint32_t pairs, uint32_t n) {
  // The group number is checked first because the offsets are read at 2n and 2n+1, which lie
  // beyond the array for a group the pattern lacks.
  if (n >= pairs || ov[2 * n] == PCRE2_UNSET || ov[2 * n + 1] < ov[2 * n]) return String();
  return text.substr(ov[2 * n], ov[2 * n + 1] - ov[2 * n]);
}

// The replacement template with its group references filled in: $n, ${n},
// \n (n up to two digits), $& for the whole match; "$$" and "\\" stand for
// one "$" or "\". Anything else stays as written.
String ExpandTemplate(const String& templ, const String& text, const PCRE2_SIZE* ov, uint32_t pairs) {
  String out;
  const size_t n = templ.size();
  auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = templ[i];
    if ((c == u'$' || c == u'\\') && i + 1 < n) {
      const char16_t d = templ[i + 1];
      if (d == c) {
        out += c;
        ++i;
        continue;
      }
      if (c == u'$' && d == u'&') {
        out += GroupText(text, ov, pairs, 0);
        ++i;
        continue;
      }
      if (c == u'$' && d == u'{') {
        // At most three digits are read. Without a digit or without the closing brace nothing is
        // consumed, and the "$" is copied like any other character.
        size_t k = i + 2;
        uint32_t g = 0;
        while (k < n && isDigit(templ[k]) && k < i + 5) g = g * 10 + uint32_t(templ[k++] - u'0');
        if (k > i + 2 && k < n && templ[k] == u'}') {
          out += GroupText(text, ov, pairs, g);
          i = k;
          continue;
        }
      } else if (isDigit(d)) {
        uint32_t g = uint32_t(d - u'0');
        size_t k = i + 2;
        // The second digit is taken only when that group exists: with one group in the pattern
        // "$12" gives group 1 followed by "2", with twelve groups it gives group 12.
        if (k < n && isDigit(templ[k]) && g * 10 + uint32_t(templ[k] - u'0') < pairs) g = g * 10 + uint32_t(templ[k++] - u'0');
        out += GroupText(text, ov, pairs, g);
        i = k - 1;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- caseless expressions

struct TCaselessRegEx::Impl {
  // Code and Names stay unchanged after construction, and Match creates its match data and context
  // per call; this is what lets threads share one expression.
  CodePtr Code;
  std::vector<std::pair<uint32_t, String>> Names;  // group number, name
};

TCaselessRegEx::TCaselessRegEx(const String& pattern) : impl_(std::make_unique<Impl>()) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_CASELESS, &err, &offset, nullptr);
  if (!code)
    throw ERegularExpressionError("Invalid regular expression at offset " + std::to_string(offset) + ": " +
                                  ErrorText(err));
  // The pointer takes ownership before the names are collected, so the compiled code is freed if
  // an allocation below throws.
  impl_->Code.reset(code);
  uint32_t count = 0, entrySize = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  for (uint32_t i = 0; i < count && table; ++i) {
    // Entries have a fixed width of entrySize units: the group number in the first unit, then the
    // name, ended by a zero when shorter.
    const PCRE2_SPTR entry = table + size_t(i) * entrySize;
    String name;
    for (uint32_t k = 1; k < entrySize && entry[k] != 0; ++k) name += char16_t(entry[k]);
    impl_->Names.emplace_back(uint32_t(entry[0]), std::move(name));
  }
}

// Defined here because Impl must be a complete type where the unique_ptr deletes it.
TCaselessRegEx::~TCaselessRegEx() = default;

String TCaselessRegEx::TMatch::Group(StringView name) const {
  // Several groups can share a name once letter case is ignored, so the search goes on past empty
  // ones to the first that captured something.
  for (const auto& [n, text] : NamedGroups)
    if (SameText(n, name) && !text.empty()) return text;
  return String();
}

bool TCaselessRegEx::Match(const String& text, TMatch& match) const {
  // Cleared before anything can fail, so no groups of an earlier match remain after a false result
  // or an exception.
  match.NamedGroups.clear();
  MatchDataPtr md(pcre2_match_data_create_from_pattern(impl_->Code.get(), nullptr));
  if (!md) throw std::bad_alloc();
  MatchContextPtr ctx = BoundedContext();
  const int rc = pcre2_match(impl_->Code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                             md.get(), ctx.get());
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) throw ERegularExpressionError("Regular expression match failed: " + ErrorText(rc));
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
  const uint32_t pairs = pcre2_get_ovector_count(md.get());
  for (const auto& [number, name] : impl_->Names) {
    // A group that took no part in the match still gets its entry, with an empty text.
    String captured;
    if (number < pairs && ov[2 * number] != PCRE2_UNSET && ov[2 * number + 1] >= ov[2 * number])
      captured = text.substr(ov[2 * number], ov[2 * number + 1] - ov[2 * number]);
    match.NamedGroups.emplace_back(name, std::move(captured));
  }
  return true;
}

String FirstMatch(const String& text, const String& pattern) {
  String result;
  ForEachMatch(text, pattern, [&](size_t b, size_t e, const PCRE2_SIZE*, uint32_t) {
    result = text.substr(b, e - b);
    return false;
  });
  return result;
}

bool AllMatches(const String& text, const String& pattern, std::vector<String>& list, bool clearList) {
  // Collected apart so that list stays as it was when a later match raises an error. The result
  // tells about this call's matches, not about items list held before.
  std::vector<String> found;
  ForEachMatch(text, pattern, [&](size_t b, size_t e, const PCRE2_SIZE*, uint32_t) {
    found.push_back(text.substr(b, e - b));
    return true;
  });
  if (clearList) list.clear();
  list.insert(list.end(), found.begin(), found.end());
  return !found.empty();
}

String ReplaceAllMatches(const String& text, const String& pattern, const String& replacementTemplate,
                         std::vector<TRegExReplacement>* replacements) {
  String out;
  size_t copied = 0;
  std::vector<TRegExReplacement> done;
  ForEachMatch(text, pattern, [&](size_t b, size_t e, const PCRE2_SIZE* ov, uint32_t pairs) {
    String replacement = ExpandTemplate(replacementTemplate, text, ov, pairs);
    // Copies the stretch between the previous match and this one. With "a*" replaced by "-", "ba"
    // becomes "-b--".
    out.append(text, copied, b - copied);
    out += replacement;
    copied = e;
    if (replacements) done.push_back({text.substr(b, e - b), std::move(replacement)});
    return true;
  });
  // Adds the rest behind the last match; without a match this is the whole text.
  out.append(text, copied, String::npos);
  if (replacements) replacements->insert(replacements->end(), done.begin(), done.end());
  return out;
}

}  // namespace stavix
