// Helpers shared by the driver back ends.
#pragma once

#include <cstddef>

#include "core/StavixTypes.h"

namespace stavix::SDODriverUtil {

// "%x: %s": the error number in hexadecimal and the text.
String HexLine(int64_t code, const String& text);
// Reads "YYYY-MM-DD[ hh:nn[:ss[.zzz]]]" (or "T" before the time) and
// "DD.MM.YYYY[ hh:nn:ss...]".
bool ParseDateTimeText(StringView s, double& value);
// Decodes UTF-8 straight into out (its buffer is reused); a malformed
// sequence gives U+FFFD per byte, as FromUtf8 does.
void AssignUtf8(String& out, const char* text, size_t size);
// "YYYY-MM-DD hh:nn:ss.zzz", or the date part alone.
String FormatISODateTime(double value, bool dateOnly);

}  // namespace stavix::SDODriverUtil
