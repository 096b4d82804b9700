// First match, all matches and the replacement of all matches of a regular expression (PCRE syntax,
// case-sensitive, "." not matching line ends, "^" and "$" at the text's ends),
// and a compiled expression that matches without letter case and hands back
// its named groups.
#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// An invalid regular expression.
class ERegularExpressionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of the first match; empty when there is none.
String FirstMatch(const String& text, const String& pattern);
// With clearList the list is emptied first; the text of every match, left to
// right, each search continuing behind the previous match, is appended.
// True when there was at least one match.
// Both are bounded (match and heap limits): a runaway expression raises
// ERegularExpressionError.
bool AllMatches(const String& text, const String& pattern, std::vector<String>& list, bool clearList);

// One replacement made by ReplaceAllMatches: the matched text and what took its place.
struct TRegExReplacement {
  String Matched;
  String Replacement;
};
// The text with every match (case-sensitive, left to right, each search
// continuing behind the previous match) replaced by the template with its
// group references filled in: $n, ${n} and \n for group n, $& for the whole
// match, "$$" and "\\" for a plain "$" or "\". When replacements is given, one
// entry per match is appended to it, in order. Matching is bounded like
// TCaselessRegEx::Match; an invalid or runaway expression raises
// ERegularExpressionError and the text is left as it was.
String ReplaceAllMatches(const String& text, const String& pattern, const String& replacementTemplate,
                         std::vector<TRegExReplacement>* replacements);

// A regular expression compiled once for matching without letter case
// (PCRE syntax). Matching is bounded (match and heap limits): an expression
// that would backtrack without end fails with ERegularExpressionError. One
// compiled expression may be used by several threads at once.
class TCaselessRegEx {
 public:
  // Raises ERegularExpressionError for an invalid expression.
  explicit TCaselessRegEx(const String& pattern);
  ~TCaselessRegEx();
  TCaselessRegEx(const TCaselessRegEx&) = delete;
  TCaselessRegEx& operator=(const TCaselessRegEx&) = delete;

  // The captured texts of one match, by group.
  struct TMatch {
    std::vector<std::pair<String, String>> NamedGroups;  // name as written, captured text
    // The text of the named group, its name compared ignoring letter case;
    // empty when the expression has no such group or it captured nothing.
    String Group(StringView name) const;
  };
  // True when the expression matches somewhere in the text; match then holds
  // every named group.
  bool Match(const String& text, TMatch& match) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace stavix
