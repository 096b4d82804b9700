// Message-text formatter with the directives of the message tables:
// %s %d %u %x %e %f %g %n %m %%, with optional index ("%1:s"), left
// alignment ("-"), width and precision ("*" takes them from the arguments).
// Numbers are formatted with a private settings object, never with the
// process locale.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "core/Variant.h"

namespace stavix {

// The run-time library's format error: a directive that does not fit its
// argument, or a missing argument.
class EFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
  String CurrencyString;
};

using FormatArgs = std::vector<Variant>;

String Format(StringView fmt, const FormatArgs& args, const FormatSettings& settings = FormatSettings());
inline String Format(StringView fmt, std::initializer_list<Variant> args) { return Format(fmt, FormatArgs(args)); }

// The directives of a text in order ("s", "d", "8.4f" ...), for checks that
// two texts take the same arguments; "%%" is not a directive.
std::vector<String> FormatDirectives(StringView fmt);

}  // namespace stavix
