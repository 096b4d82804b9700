// The text files of the measurement description (rule, comparison-list,
// measurement-program and default-record texts): written as UTF-8 with a
// byte-order mark, read by their byte-order mark (UTF-8, UTF-16 either byte
// order), else as UTF-8 or, when the bytes are not UTF-8, as Windows-1252
// (older files).
#pragma once

#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// The text of the bytes: UTF-8 or UTF-16 by a byte-order mark, else UTF-8 when valid, else Windows-1252.
String DecodeMeasurementText(const Bytes& data);
// The text of a file read that way; errors of reading propagate.
String ReadMeasurementTextFile(const String& fileName);
// Lines split at CR LF, CR or LF; a line end at the end of the text starts no further line.
std::vector<String> SplitMeasurementTextLines(StringView text);
// Writes the lines, each ended by CR LF, as UTF-8 with a byte-order mark (atomically).
void WriteMeasurementTextFile(const String& fileName, const std::vector<String>& lines);

}  // namespace stavix
