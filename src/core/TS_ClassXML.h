// The class XML form of persistent objects: the value texts of the property
// classes and the error of a value text that cannot be converted.
// The writing and reading operations are members of TS_Stavix (core/TS_OBJ.h).
#pragma once

#include <stdexcept>

#include "core/TS_OBJ.h"

namespace stavix {

// A value text of the class XML form that is no valid date, time or number.
class EClassXMLValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An XML text that the XML library cannot parse; the message is the library's.
class EXMLParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Value texts (locale-independent, a point as decimal separator).
// Real: general form with up to 12 significant digits; a text with an
// exponent is written in fixed notation with 18 decimals, trailing zeros and
// a trailing point removed (values of 1E18 and more keep the exponent).
String ClassXMLFloatToStr(double v);
// Blanks trimmed, a comma read as a point; empty or invalid text gives 0.
double ClassXMLStrToFloat(StringView text);
// "DD.MM.YYYY hh:nn:ss:zzz".
String ClassXMLDateTimeToStr(double dt);
// Fixed positions of the text above; only the date part is needed. An
// empty text gives 0; an impossible date or time raises EClassXMLValueError.
double ClassXMLStrToDateTime(StringView text);
// "hh:nn:ss:zzz" of the time of day.
String ClassXMLTimeToStr(double t);
// An empty or non-numeric part counts 0; an impossible time raises EClassXMLValueError.
double ClassXMLStrToTime(StringView text);
// Line ends of a string value as read: every line end (CR LF, CR or LF) becomes CR LF.
String ClassXMLNormaliseLineEnds(StringView text);

}  // namespace stavix
