// The small value type through which property values, sort keys and format
// arguments travel (empty, null, integers, real, date, boolean, text).
#pragma once

#include <cstdint>
#include <stdexcept>

#include "core/StavixTypes.h"

namespace stavix {

enum class VarType : uint8_t { Empty, Null, Byte, Int16, Int32, Word16, Word32, Int64, Double, Date, Boolean, String };

// Raised when a variant cannot be converted to the wanted type.
class EVariantError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Variant {
 public:
  Variant() = default;
  static Variant Null() { Variant v; v.type_ = VarType::Null; return v; }
  static Variant FromByte(uint8_t x) { Variant v; v.type_ = VarType::Byte; v.i_ = x; return v; }
  static Variant FromInt16(int16_t x) { Variant v; v.type_ = VarType::Int16; v.i_ = x; return v; }
  static Variant FromInt32(int32_t x) { Variant v; v.type_ = VarType::Int32; v.i_ = x; return v; }
  static Variant FromWord16(uint16_t x) { Variant v; v.type_ = VarType::Word16; v.i_ = x; return v; }
  static Variant FromWord32(uint32_t x) { Variant v; v.type_ = VarType::Word32; v.i_ = x; return v; }
  static Variant FromInt64(int64_t x) { Variant v; v.type_ = VarType::Int64; v.i_ = x; return v; }
  static Variant FromDouble(double x) { Variant v; v.type_ = VarType::Double; v.d_ = x; return v; }
  static Variant FromDate(double x) { Variant v; v.type_ = VarType::Date; v.d_ = x; return v; }
  static Variant FromBool(bool x) { Variant v; v.type_ = VarType::Boolean; v.i_ = x ? 1 : 0; return v; }
  static Variant FromString(String s) { Variant v; v.type_ = VarType::String; v.s_ = std::move(s); return v; }

  // Convenience constructors (used for format arguments and setters).
  Variant(int x) : type_(VarType::Int32), i_(x) {}
  Variant(unsigned x) : type_(VarType::Word32), i_(x) {}
  Variant(long x) : type_(VarType::Int64), i_(x) {}
  Variant(long long x) : type_(VarType::Int64), i_(x) {}
  Variant(unsigned long x) : type_(VarType::Int64), i_(int64_t(x)) {}
  Variant(double x) : type_(VarType::Double), d_(x) {}
  Variant(bool x) : type_(VarType::Boolean), i_(x ? 1 : 0) {}
  Variant(String s) : type_(VarType::String), s_(std::move(s)) {}
  Variant(StringView s) : type_(VarType::String), s_(s) {}
  Variant(const char16_t* s) : type_(VarType::String), s_(s) {}

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  bool IsString() const { return type_ == VarType::String; }
  bool IsOrdinal() const;  // byte, integers, words, boolean
  bool IsNumeric() const;  // ordinal or double or date

  // Conversions as the run-time library's variants do them; a text that is
  // no number raises EVariantError. Empty and null read as 0 / "".
  int64_t AsInt64() const;
  int32_t AsInt32() const { return int32_t(AsInt64()); }
  double AsDouble() const;
  bool AsBool() const;
  String AsString() const;

  // Raw access without conversion.
  int64_t RawInt() const { return i_; }
  double RawDouble() const { return d_; }
  const String& RawString() const { return s_; }

  // Variant equality of the run-time library: numbers by value, texts
  // exactly, a text against a number as numbers when the text is one.
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  VarType type_ = VarType::Empty;
  int64_t i_ = 0;
  double d_ = 0;
  String s_;
};

// Number texts of the variants: general form with up to 15 significant
// digits and a point as decimal separator ("0.1", "1E-5", "1E20").
String FloatToStrGeneral(double v, int precision = 15);
// Reads a number text with "." or "," as decimal separator; false when it
// is no number. Leading and trailing blanks are allowed.
bool TryStrToFloat(StringView s, double& out);
bool TryStrToInt64(StringView s, int64_t& out);
// Day numbers (days since 1899-12-30) and civil dates of the proleptic Gregorian calendar.
int64_t DayNumberFromDate(int64_t year, int month, int day);
void DateFromDayNumber(int64_t dayNumber, int& year, int& month, int& day);
// Date-time as "DD.MM.YYYY", "hh:nn:ss" or both, as the day fraction asks.
String DateTimeToStrDefault(double dt);

}  // namespace stavix
