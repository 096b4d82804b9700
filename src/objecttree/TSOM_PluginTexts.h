// How plug-in parameter texts leave the process. A text may hold the
// database password: it reaches a plug-in only through a file that only
// the owner can read (created exclusively, never over an existing file) or
// through the plug-in's standard input, never as a program argument, and
// it is never written to a log or message.
#pragma once

#include <string>

#include "core/StavixTypes.h"

namespace stavix {

// Writes the text (UTF-8) into a new file readable and writable by the
// owner only; an existing file of that name raises 5642 and stays as it was.
void WritePluginParamsFile(const std::string& fileName, const String& text);
// Writes the text into a new temporary file of the owner (exclusive, mode
// 0600) and answers its name; 5642 when no temporary file can be made.
std::string CreatePluginParamsTempFile(const String& text);

}  // namespace stavix
