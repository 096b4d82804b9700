// Message texts by numeric identifier in the user language.
#pragma once

#include <cstdint>

#include "core/Format.h"
#include "core/StavixTypes.h"

namespace stavix {

enum class TResourceLanguage : uint8_t {
  sstr_automatic,
  sstr_german,
  sstr_english,
  sstr_dutch,
  sstr_france,
  sstr_russian,
  sstr_italian,
  sstr_portugese,
  sstr_turkish,
  sstr_spanish,
  sstr_polish,
  sstr_swedish
};

// Start-up and shutdown of the process-wide message collection. Loading
// also sets the user language from the locale (LC_ALL, LC_MESSAGES, LANG).
void LoadMessageTables();
void FreeMessageTables();
// Loads the tables once if they are not loaded yet (tests, tools).
void EnsureMessageTablesLoaded();
bool MessageTablesLoaded();

TResourceLanguage UserLanguage();
void SetUserLanguageValue(TResourceLanguage lang);
// Maps a primary language identifier (7 German, 10 Spanish, 12 French,
// 16 Italian, 22 Portuguese, 25 Russian, 31 Turkish) to the user language;
// any other value gives English.
void SetUserLanguage(int primaryLanguageId);
// The primary language identifier of a POSIX locale name such as "de_DE.UTF-8".
int PrimaryLanguageFromLocaleName(const std::string& localeName);
// The primary language identifier of the process's locale (LC_ALL,
// LC_MESSAGES, LANG); English without one.
int LocalePrimaryLanguage();
// Takes the languages from the user's settings store, section "System":
// "UserLId" (default: the locale's language) as the user language,
// "UserDataInputLId" (default 0; a value outside 0..11 gives 0) as the
// data-input language and "UserDataPreviewLId" (default 0) as the
// data-preview language. The service does not call it: its user language is
// the one its locale gives at start-up.
void SetUserLanguageFromRegistry();
// The data-input and data-preview languages of dictionaries and fields.
TResourceLanguage DataInputLanguage();
void SetDataInputLanguage(TResourceLanguage lang);
int DataPreviewLanguage();
void SetDataPreviewLanguage(int lang);

uint16_t GetLanguageNameResourceID(TResourceLanguage lang);
int GetLanguageImageIndex(TResourceLanguage lang);
String CurrentLanguage();

String GetMessage(uint16_t id);
String GetMessageFmt(uint16_t id, const FormatArgs& args);
String GetMessageInLanguage(uint16_t id, TResourceLanguage lang);
String GetMessageColon(uint16_t id);
String GetMessageColonBlank(uint16_t id);
String GetMessageFmtColon(uint16_t id, const FormatArgs& args);
String GetMessageCapitalized(uint16_t id);
String GetMessageCapitalizedColon(uint16_t id);
String GetMessageEllipsis(uint16_t id);
String GetMessageEquals(uint16_t id);
String GetMessageInParentheses(uint16_t id);
String GetMessageInAngles(uint16_t id);
String GetAutomaticText();
// The text, or the message with the id when the text is empty.
String GetTextOrMessage(const String& text, uint16_t id);

}  // namespace stavix
