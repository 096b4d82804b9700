// Per-user settings, addressed as in a registry: product key + sub-key, a
// section below it and a value name. The store is one INI file per user
// (sections are the key paths, values carry their kind), read without a
// lock and written under a file lock through a temporary file and rename;
// the file is readable by its owner only.
//
// The file is $STAVIX_SETTINGS_FILE when that is set, else the one given to
// SetSettingsFileName, else $XDG_CONFIG_HOME/stavix/settings.ini
// (~/.config/stavix/settings.ini without XDG_CONFIG_HOME).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"

namespace stavix {

// The product key below which all settings live; the database layer names
// its connection settings below the same key.
inline constexpr const char16_t* kStavixRegistryKey = u"SOFTWARE\\Stavix-System\\";

// A write that the store refuses (file or lock cannot be written).
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads answer from the parse of the settings file kept while the file keeps
// its device, inode, size, modification and change time, so a file changed
// in place, replaced, touched or removed is read again by the next read. A
// file changed less than two seconds ago is read each time, not kept; tests
// that need a kept parse of a file they just wrote set a shorter time.
void SetSettingsKeepRecentChangeNs(int64_t ns);

// Sets the settings file for this process (empty: the default). The
// environment variable STAVIX_SETTINGS_FILE still takes precedence.
void SetSettingsFileName(const std::string& path);
std::string SettingsFileName();

String ReadRegString(const String& subKey, const String& section, const String& ident, const String& def);
void WriteRegString(const String& subKey, const String& section, const String& ident, const String& value);
int32_t ReadRegInteger(const String& subKey, const String& section, const String& ident, int32_t def);
void WriteRegInteger(const String& subKey, const String& section, const String& ident, int32_t value);
// Stored 0 gives false, 1 true; any other number and a missing value the default.
bool ReadRegBool(const String& subKey, const String& section, const String& ident, bool def);
void WriteRegBool(const String& subKey, const String& section, const String& ident, bool value);
// Writes the stream's whole content as one binary value.
void WriteRegBinary(const String& subKey, const String& section, const String& ident, const TMemoryStream& stream);
void WriteRegBinary(const String& subKey, const String& section, const String& ident, const Bytes& data);
// Replaces the stream's content by the binary value (position 0); the number
// of bytes read, 0 when the value is missing (the stream is then unchanged).
int64_t ReadRegBinary(const String& subKey, const String& section, const String& ident, TMemoryStream& stream);
int64_t ReadRegBinary(const String& subKey, const String& section, const String& ident, Bytes& data);

// Clears the list and reads the items prefix0, prefix1 ... up to maxCount.
// A list written by WriteRegStringList carries its item count, so empty
// items are read back; a list without a count ends at its first empty item.
// Either way the list ends at the first missing item.
void ReadRegStringList(const String& subKey, const String& section, const String& prefix, std::vector<String>& list,
                       uint8_t maxCount);
// Erases the section with its values and sub-sections, then writes the items.
void WriteRegStringList(const String& subKey, const String& section, const String& prefix,
                        const std::vector<String>& list);
// Erases the section, then writes the value "Empty" with an empty text so
// that the section exists and holds no list item.
void ClearRegSection(const String& subKey, const String& section);
// True when the section, or a section below it, exists.
bool RegSectionExists(const String& subKey, const String& section);

// FontSize of section "DIN4022": default 8, a value outside 6..8 gives 8.
int32_t GetDIN4022FontSize();
// DepthDecimals of section "DIN4022": default 2, a value outside 0..5 gives 2.
int32_t GetDIN4022DepthDecimals();


}  // namespace stavix
