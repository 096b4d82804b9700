// Helpers shared by the driver back ends.
#pragma once

#include "core/StavixTypes.h"

namespace stavix::SDODriverUtil {

// "%x: %s": the error number in hexadecimal and the text.
String HexLine(int64_t code, const String& text);
// Reads "YYYY-MM-DD[ hh:nn[:ss[.zzz]]]" (or "T" before the time) and
// "DD.MM.YYYY[ hh:nn:ss...]".
bool ParseDateTimeText(StringView s, double& value);
// "YYYY-MM-DD hh:nn:ss.zzz", or the date part alone.
String FormatISODateTime(double value, bool dateOnly);

}  // namespace stavix::SDODriverUtil
