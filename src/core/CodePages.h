// 8-bit texts of older files: the ANSI code page (Windows-1252) and the
// Cyrillic code page 1251.
#pragma once

#include <string>
#include <string_view>

#include "core/StavixTypes.h"

namespace stavix {

enum class TCodePage : uint16_t { Ansi = 1252, Cyrillic = 1251 };

String DecodeCodePage(std::string_view bytes, TCodePage cp);
// Characters the code page cannot hold become "?".
std::string EncodeCodePage(StringView text, TCodePage cp);

}  // namespace stavix
