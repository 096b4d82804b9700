// The filter lines of a data selector of the previous generation rewritten
// into the condition syntax of the pre-selections, with field references.
#pragma once

#include <functional>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// The type letter of a field of the selector's data type (or of the system
// structure "DATTABS"); false when neither has the field.
using TSelectorFieldType = std::function<bool(const String& field, String& fieldType)>;

// One filter line split into its parts; false when the line holds none of
// the operators. Positions are offsets into the line.
struct TSelectorLine {
  String Field, Operator, Value;
};
bool SplitSelectorLine(StringView line, TSelectorLine& parts);

// The condition of the filter lines: even lines (0-based) are conditions
// "field operator value" rewritten as "$field$" + operator + value (dates
// as 'YYYYMMDD', character values quoted with inner quotes doubled, LIKE
// with % and _, HAS with a quoted list), each put in parentheses when there
// is more than one line; odd lines (the connectors) are kept as they stand.
// A condition line whose field is unknown contributes nothing; without a
// field-type look-up (the data type is unknown) the condition is empty.
String ConvertSelectorCondition(const std::vector<String>& filterLines, const TSelectorFieldType& fieldType);

}  // namespace stavix
