// The line readers of the SEP file and SEP catalogue imports of a project
// (TSClass_DatabaseProject::OBJECT_ImportSEP and OBJECT_ImportSEPKat).
#pragma once

#include <string_view>

#include "core/StavixTypes.h"

namespace stavix {

// One line of a SEP file: UTF-8 when the bytes are valid UTF-8, else the
// ANSI code page.
String DecodeSEPLine(std::string_view bytes);
// A catalogue line that starts a record: the first occurrence of "HY", else
// of "GE", "SE", "IG" or "BV" (each tested in this order until one fits)
// starts at character 5.
bool IsSEPCatalogueRecordLine(StringView line);
// Bytes as code units, one each (the record codes stand in ASCII columns).
String WidenSEPBytes(std::string_view bytes);

}  // namespace stavix
