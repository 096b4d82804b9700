// The error type of the system: a message, the number of the message that
// produced it, the lines added as it passed outward, a help id and a category.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/Format.h"
#include "core/StavixTypes.h"

namespace stavix {

enum class TStavixErrorCategorie : uint8_t {
  EC_Unknown,
  EC_WebService_URL_Error,
  EC_WebService_Config_Error,
  EC_WebService_System_Error,
  EC_LayoutEngine_Error,
  EC_AccessViolation
};

class EStavixError : public std::exception {
 public:
  // Create (Ident, Msg, category, help id)
  EStavixError(uint16_t ident, String msg, TStavixErrorCategorie cat = TStavixErrorCategorie::EC_Unknown,
               int32_t helpId = -1);

  static EStavixError CreateStr(const String& msg);
  static EStavixError CreateStrFmt(uint16_t ident, const String& msg, const FormatArgs& args);
  static EStavixError CreateRes(uint16_t ident);
  static EStavixError CreateRes(uint16_t ident, int32_t helpId);
  static EStavixError CreateRes(uint16_t ident, TStavixErrorCategorie cat);
  static EStavixError CreateResFmt(uint16_t ident, const FormatArgs& args);
  static EStavixError CreateResFmt(uint16_t ident, int32_t helpId, const FormatArgs& args);
  static EStavixError CreateResFmt(uint16_t ident, TStavixErrorCategorie cat, const FormatArgs& args);
  static EStavixError CreateList(const std::vector<String>& lines);
  static EStavixError CreateE(const EStavixError& prev);
  static EStavixError CreateERes(const EStavixError& prev, uint16_t ident);
  static EStavixError CreateEResFmt(const EStavixError& prev, uint16_t ident, const FormatArgs& args);

  const char* what() const noexcept override { return whatUtf8_.c_str(); }
  const String& Message() const { return message_; }
  void SetMessage(const String& m);

  const std::vector<String>& Errors() const { return errors_; }
  void SetErrors(const std::vector<String>& lines) { errors_ = lines; }
  uint16_t SDError() const { return sdError_; }
  TStavixErrorCategorie ErrorCategorie() const { return category_; }
  void SetErrorCategorie(TStavixErrorCategorie c) { category_ = c; }
  int32_t ErrorHelpClassID() const { return helpId_; }
  void SetErrorHelpClassID(int32_t id) { helpId_ = id; }

  // A line that begins with the provider's error number and holds a ":".
  bool HasADOError(StringView errNumber) const;

 private:
  EStavixError() = default;
  String message_;
  std::string whatUtf8_;
  std::vector<String> errors_;
  uint16_t sdError_ = 0;
  TStavixErrorCategorie category_ = TStavixErrorCategorie::EC_Unknown;
  int32_t helpId_ = -1;
};

// The lines of an error (its message for a foreign exception).
void GetErrorList(const std::exception& e, std::vector<String>& list);
void GetErrorsReversed(const std::exception& e, std::vector<String>& list);
// The lines as one text, each followed by CR LF; newest first when reversed.
String GetErrorText(const std::exception& e, bool reversed);
String GetErrorTextOneLine(const std::exception& e);
// The message of any exception as a text.
String ExceptionMessage(const std::exception& e);

// Re-raise with context, inside a handler: an EStavixError keeps its number
// and lines, any other exception becomes number 2000. Mode 1 adds Text,
// mode 2 adds Text formatted with Args.
[[noreturn]] void ReRaiseWithText(const std::exception& e, int mode, const String& text, int32_t helpId,
                                  const FormatArgs& args = {});
[[noreturn]] void ReRaiseWithMessage(const std::exception& e, int mode, uint16_t messageId, int32_t helpId,
                                     const FormatArgs& args = {});
[[noreturn]] void ReRaiseAddMessage(const std::exception& e, uint16_t messageId, int32_t helpId = -1);
[[noreturn]] void ReRaiseAddText(const std::exception& e, const String& text, int32_t helpId = -1);
// Re-raises the failure to load a file that exists and can be opened: its
// lines without the loader's closing "Unable to open file" of that file,
// then 60992 naming the file as damaged. Any other failure passes unchanged.
// Called inside the handler of e.
[[noreturn]] void ReRaiseDamagedFile(const std::exception& e, const String& fileName);

}  // namespace stavix
