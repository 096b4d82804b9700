/*
 * Builds errors that carry a message and a list of lines, and re-raises caught exceptions with
 * more lines added. The Create functions make new errors or copy an earlier one; the list
 * functions read the lines of any exception, taking what() as the single line of a foreign one.
 * The re-raise functions combine both: copy the error, extend its lines, rebuild the message from
 * them newest first, and throw the copy.
 */
#include "core/EStavixError.h"

#include <fstream>

#include "core/StavixMessages.h"

namespace stavix {

// The message also becomes the first line, so context added later follows it in the list.
EStavixError::EStavixError(uint16_t ident, String msg, TStavixErrorCategorie cat, int32_t helpId)
    : sdError_(ident), category_(cat), helpId_(helpId) {
  errors_.push_back(msg);
  SetMessage(msg);
}

// Sets both forms together: what() returns a pointer into the UTF-8 copy, which must therefore
// live in the object and match message_.
void EStavixError::SetMessage(const String& m) {
  message_ = m;
  whatUtf8_ = ToUtf8(m);
}

EStavixError EStavixError::CreateStr(const String& msg) { return EStavixError(0, msg); }
EStavixError EStavixError::CreateStrFmt(uint16_t ident, const String& msg, const FormatArgs& args) {
  return EStavixError(ident, Format(msg, args));
}
EStavixError EStavixError::CreateRes(uint16_t ident) { return EStavixError(ident, GetMessage(ident)); }
EStavixError EStavixError::CreateRes(uint16_t ident, int32_t helpId) {
  return EStavixError(ident, GetMessage(ident), TStavixErrorCategorie::EC_Unknown, helpId);
}
EStavixError EStavixError::CreateRes(uint16_t ident, TStavixErrorCategorie cat) {
  return EStavixError(ident, GetMessage(ident), cat);
}
EStavixError EStavixError::CreateResFmt(uint16_t ident, const FormatArgs& args) {
  return EStavixError(ident, Format(GetMessage(ident), args));
}
EStavixError EStavixError::CreateResFmt(uint16_t ident, int32_t helpId, const FormatArgs& args) {
  return EStavixError(ident, Format(GetMessage(ident), args), TStavixErrorCategorie::EC_Unknown, helpId);
}
EStavixError EStavixError::CreateResFmt(uint16_t ident, TStavixErrorCategorie cat, const FormatArgs& args) {
  return EStavixError(ident, Format(GetMessage(ident), args), cat);
}
// Only the lines are filled; the message stays empty and the number 0 until a caller sets them.
EStavixError EStavixError::CreateList(const std::vector<String>& lines) {
  EStavixError e;
  e.errors_ = lines;
  return e;
}
// Number, message and lines are copied; category and help id start again at EC_Unknown and -1.
EStavixError EStavixError::CreateE(const EStavixError& prev) {
  EStavixError e;
  e.SetMessage(prev.message_);
  e.sdError_ = prev.sdError_;
  e.errors_ = prev.errors_;
  return e;
}
// The new text joins the lines only; Message() still returns the earlier error's message.
EStavixError EStavixError::CreateERes(const EStavixError& prev, uint16_t ident) {
  EStavixError e = CreateE(prev);
  e.errors_.push_back(GetMessage(ident));
  return e;
}
EStavixError EStavixError::CreateEResFmt(const EStavixError& prev, uint16_t ident, const FormatArgs& args) {
  EStavixError e = CreateE(prev);
  e.errors_.push_back(Format(GetMessage(ident), args));
  return e;
}

bool EStavixError::HasADOError(StringView errNumber) const {
  // substr stops at the end of the line, so a line shorter than errNumber simply compares unequal.
  for (const auto& line : errors_)
    if (line.find(u':') != String::npos && StringView(line).substr(0, errNumber.size()) == errNumber) return true;
  return false;
}

String ExceptionMessage(const std::exception& e) {
  if (auto* se = dynamic_cast<const EStavixError*>(&e)) return se->Message();
  return FromUtf8(e.what());
}

void GetErrorList(const std::exception& e, std::vector<String>& list) {
  if (auto* se = dynamic_cast<const EStavixError*>(&e))
    list.insert(list.end(), se->Errors().begin(), se->Errors().end());
  else
    list.push_back(FromUtf8(e.what()));
}

// Reverses a local list, so entries already in the caller's list keep their order and place.
void GetErrorsReversed(const std::exception& e, std::vector<String>& list) {
  std::vector<String> lines;
  GetErrorList(e, lines);
  list.insert(list.end(), lines.rbegin(), lines.rend());
}

String GetErrorText(const std::exception& e, bool reversed) {
  std::vector<String> lines;
  if (reversed)
    GetErrorsReversed(e, lines);
  else
    GetErrorList(e, lines);
  String out;
  for (const auto& l : lines) {
    out += l;
    out += u"\r\n";
  }
  return out;
}

// A CR LF pair becomes one space, as does a lone CR or LF. Lines "A" and "B" give "B A ", with a
// trailing space because the last line also ends in CR LF.
String GetErrorTextOneLine(const std::exception& e) {
  String t = GetErrorText(e, true);
  String out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') {
      out.push_back(u' ');
      ++i;
    } else if (t[i] == u'\r' || t[i] == u'\n') {
      out.push_back(u' ');
    } else {
      out.push_back(t[i]);
    }
  }
  return out;
}

// Mode 1 adds the text as it stands, without reading it as a format; a mode other than 1 or 2 adds
// nothing. A foreign exception saying "disk full" starts with the line "disk full.".
void ReRaiseWithText(const std::exception& e, int mode, const String& text, int32_t helpId, const FormatArgs& args) {
  EStavixError ne = [&] {
    if (auto* se = dynamic_cast<const EStavixError*>(&e)) return EStavixError::CreateE(*se);
    return EStavixError(2000, Format(u"%s.", {FromUtf8(e.what())}));
  }();
  std::vector<String> lines = ne.Errors();
  if (mode == 1)
    lines.push_back(text);
  else if (mode == 2)
    lines.push_back(Format(text, args));
  ne.SetErrors(lines);
  if (helpId != -1) ne.SetErrorHelpClassID(helpId);
  // Must follow SetErrors, since the text is built from the stored lines: "A" with "B" added gives
  // "B", CR LF, "A", CR LF.
  ne.SetMessage(GetErrorText(ne, true));
  throw ne;
}

void ReRaiseWithMessage(const std::exception& e, int mode, uint16_t messageId, int32_t helpId, const FormatArgs& args) {
  ReRaiseWithText(e, mode, GetMessage(messageId), helpId, args);
}

void ReRaiseAddMessage(const std::exception& e, uint16_t messageId, int32_t helpId) {
  ReRaiseWithMessage(e, 1, messageId, helpId);
}

void ReRaiseAddText(const std::exception& e, const String& text, int32_t helpId) {
  ReRaiseWithText(e, 1, text, helpId);
}

// The bare throw passes on the exception being handled with its original type; with none being
// handled it would end the program.
void ReRaiseDamagedFile(const std::exception& e, const String& fileName) {
  // A file that cannot even be opened for reading keeps the loader's lines.
  if (!std::ifstream(ToUtf8(fileName), std::ios::binary).is_open()) throw;
  EStavixError ne = [&] {
    if (auto* se = dynamic_cast<const EStavixError*>(&e)) return EStavixError::CreateE(*se);
    return EStavixError(2000, Format(u"%s.", {FromUtf8(e.what())}));
  }();
  std::vector<String> lines = ne.Errors();
  // The message is rebuilt from the lines below, so an error with a message but no lines would
  // otherwise lose its text.
  if (lines.empty() && !ne.Message().empty()) lines.push_back(ne.Message());
  const String unableToOpen = GetMessageFmt(1686, {fileName});
  // Removes only lines equal to the whole message for this file name; the same message about
  // another file stays.
  std::erase(lines, unableToOpen);
  lines.push_back(GetMessageFmt(60992, {fileName}));
  ne.SetErrors(lines);
  ne.SetMessage(GetErrorText(ne, true));
  throw ne;
}

}  // namespace stavix
