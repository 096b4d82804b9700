// Basic text type of the system and the conversions at its boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stavix {

// Texts are UTF-16 code units, as positions and stream contents count them.
using String = std::u16string;
using StringView = std::u16string_view;
using Bytes = std::vector<uint8_t>;

// UTF-8 <-> UTF-16. Invalid input is replaced by U+FFFD, never rejected.
String FromUtf8(std::string_view s);
std::string ToUtf8(StringView s);

// Shorthand for tests and fixed texts: u"..."_s is a String.
inline String S(const char* ascii) { return FromUtf8(ascii); }

// Case handling of the ASCII letters only, locale-independent.
inline char16_t UpCaseAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
inline char16_t LowCaseAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
String UpperCaseAscii(StringView s);
String LowerCaseAscii(StringView s);

// Code unit by code unit, ASCII letters compared without case. <0, 0, >0.
int CompareText(StringView a, StringView b);
// Code unit by code unit. <0, 0, >0.
int CompareStr(StringView a, StringView b);
inline bool SameText(StringView a, StringView b) { return a.size() == b.size() && CompareText(a, b) == 0; }

String IntToStr(int64_t v);

}  // namespace stavix
