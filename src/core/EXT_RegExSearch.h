// First match and all matches of a regular expression (PCRE syntax,
// case-sensitive, "." not matching line ends, "^" and "$" at the text's ends).
#pragma once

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
bool AllMatches(const String& text, const String& pattern, std::vector<String>& list, bool clearList);

}  // namespace stavix
