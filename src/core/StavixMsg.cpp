/*
 * Builds a message dialog as plain data, gets an answer for it and logs it, without drawing a
 * window. The convenience functions fetch texts by message id where needed and end in
 * ShowMessageDialog, which wraps the text, collects buttons and captions, estimates a size and
 * picks a position. The finished TStavixMessageDialog goes to the Answer hook or, without one, to
 * its own DefaultResult, and then to the Log hook or DefaultLog. Both hooks live in one
 * process-wide object, so setting them changes every later dialog.
 */
#include "core/StavixMsg.h"

#include <algorithm>
#include <cstdio>

#include "core/Ext_Str.h"
#include "core/Ext_Win.h"
#include "core/StavixMessages.h"

namespace stavix {

namespace {

// Caption message of each button; Close keeps its own caption.
uint16_t CaptionIdOf(TMsgDlgBtn b) {
  // 0 stands for "no message": ShowMessageDialog then uses the fixed text "Close". A new button
  // needs a case here and in ModalResultOf, or it is captioned "Close" and answers mrNone.
  switch (b) {
    case TMsgDlgBtn::mbYes: return 1729;
    case TMsgDlgBtn::mbNo: return 1730;
    case TMsgDlgBtn::mbOK: return 1651;
    case TMsgDlgBtn::mbCancel: return 1652;
    case TMsgDlgBtn::mbAbort: return 3006;
    case TMsgDlgBtn::mbRetry: return 3007;
    case TMsgDlgBtn::mbIgnore: return 3008;
    case TMsgDlgBtn::mbAll: return 1733;
    case TMsgDlgBtn::mbNoToAll: return 3009;
    case TMsgDlgBtn::mbYesToAll: return 3010;
    case TMsgDlgBtn::mbHelp: return 2684;
    case TMsgDlgBtn::mbClose: return 0;
  }
  return 0;
}

// Splits at CR, LF or CR LF. Empty text gives one empty line and a final break gives an empty last
// line, so the result is never empty. For "a\r\nb" the break at index 1 pushes "a", the LF is
// skipped, and "b" starts at index 3.
std::vector<String> SplitLines(const String& text) {
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The index runs one past the end so that the last line, which has no break after it, is
    // pushed by the same code.
    if (i == text.size() || text[i] == u'\r' || text[i] == u'\n') {
      lines.push_back(text.substr(start, i - start));
      if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

// The dialog on one line: its lines (wrapped, and the blank lines between
// paragraphs) joined by single blanks; a line the wrapping broke after the
// hyphen of a word ("AGS-" "Export") or after a blank it kept joins the next
// without one.
void DefaultLog(const TStavixMessageDialog& d, int answer) {
  std::string text;
  for (const String& line : SplitLines(d.Text)) {
    if (line.empty()) continue;
    // The character before the hyphen decides: "AGS-" takes the next line directly, while "a -"
    // ends in a free-standing dash and still gets a blank. The size test keeps the index size - 2
    // in range.
    const bool hyphenated = text.size() >= 2 && text.back() == '-' && text[text.size() - 2] != ' ';
    const bool blankEnd = !text.empty() && (text.back() == ' ' || text.back() == '\t');
    if (!text.empty() && !hyphenated && !blankEnd) text += ' ';
    text += ToUtf8(line);
  }
  std::fprintf(stderr, "Dialog \"%s\": %s -> %d\n", ToUtf8(d.Caption).c_str(), text.c_str(), answer);
}

}  // namespace

// The shared line wrap: it breaks only at blanks, tabs and "-" outside
// quotes, so a long path or a quoted name stays whole on its line.
String WrapDialogText(const String& text, size_t width) { return Ext_Str::WrapLines(text, int(width)); }

int TStavixMessageDialog::DefaultResult() const {
  // The position is 1-based, so 0 and positions past the last button both give mrNone instead of
  // indexing outside Buttons.
  if (DefaultButton < 1 || size_t(DefaultButton) > Buttons.size()) return mrNone;
  return ModalResultOf(Buttons[size_t(DefaultButton - 1)]);
}

TMessageDialogHooks& MessageDialogHooks() {
  // Created on first use and shared by all callers. The reference is to the live object, and no
  // lock guards it.
  static TMessageDialogHooks hooks;
  return hooks;
}

int ModalResultOf(TMsgDlgBtn b) {
  switch (b) {
    case TMsgDlgBtn::mbYes: return mrYes;
    case TMsgDlgBtn::mbNo: return mrNo;
    case TMsgDlgBtn::mbOK: return mrOk;
    case TMsgDlgBtn::mbCancel: return mrCancel;
    case TMsgDlgBtn::mbAbort: return mrAbort;
    case TMsgDlgBtn::mbRetry: return mrRetry;
    case TMsgDlgBtn::mbIgnore: return mrIgnore;
    case TMsgDlgBtn::mbAll: return mrAll;
    case TMsgDlgBtn::mbNoToAll: return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll: return mrYesToAll;
    // Help has no result of its own, so a dialog whose default is Help answers 0, the same as one
    // without a default.
    case TMsgDlgBtn::mbHelp: return mrNone;
    case TMsgDlgBtn::mbClose: return mrClose;
  }
  return mrNone;
}

int ShowMessageDialog(const String& text, const String& caption, TMsgDlgType type, int positionMode, int32_t x,
                      int32_t y, int32_t helpContext, int defaultPosition, const TMsgDlgButtons& buttons) {
  // The order matters below: the size needs the wrapped text and the button count, the position
  // needs the size, and the hooks get the dialog only when it is complete.
  TStavixMessageDialog d;
  d.Text = WrapDialogText(text, 60);
  d.Caption = caption;
  d.DlgType = type;
  d.HelpContext = helpContext;
  for (TMsgDlgBtn b : buttons) {  // the set iterates in the dialog's order
    d.Buttons.push_back(b);
    uint16_t id = CaptionIdOf(b);
    // Captions are pushed in step with Buttons, so the same index in both vectors means the same
    // button.
    d.ButtonCaptions.push_back(id ? GetMessage(id) : String(u"Close"));
  }
  d.DefaultButton = defaultPosition;
  // Nominal measures of the dialog at 96 pixels per inch.
  size_t longest = 0, lines = 0;
  for (const String& l : SplitLines(d.Text)) {
    longest = std::max(longest, l.size());
    ++lines;
  }
  // The wider of text and button row wins. A line of 60 characters with two buttons gives max(520,
  // 206) = 520; empty text with one button gives max(100, 123) = 123.
  d.Width = std::max<int32_t>(int32_t(longest) * 7 + 100, int32_t(d.Buttons.size()) * 83 + 40);
  d.Height = int32_t(lines) * 16 + 110;
  const TDesktopInfo& desk = DesktopInfo();
  if (x == -1) {
    x = desk.Width / 2;
    y = desk.Height / 2;
  }
  // Centred on the main form (the desktop without one) when a coordinate is -1.
  d.Left = (desk.Width - d.Width) / 2;
  // This position stays when y is -1 or FitWindowPosition returns false. Only the top follows the
  // main form; the left is centred on the desktop either way.
  d.Top = desk.HasMainForm ? desk.MainFormTop + (desk.MainFormHeight - d.Height) / 2 : (desk.Height - d.Height) / 2;
  if (x != -1 && y != -1) {
    int32_t left, top;
    if (FitWindowPosition(x, y, positionMode, d.Width, d.Height, left, top)) {
      d.Left = left;
      d.Top = top;
    }
  }
  auto& h = MessageDialogHooks();
  // The Answer hook's value is returned unchecked, so it need not belong to one of the shown
  // buttons.
  int answer = h.Answer ? h.Answer(d) : d.DefaultResult();
  if (h.Log)
    h.Log(d, answer);
  else
    DefaultLog(d, answer);
  return answer;
}

int ShowMessageDialogButtons(const String& text, const String& caption, TMsgDlgType type, int positionMode, int32_t x,
                             int32_t y, int32_t helpContext, TMsgDlgBtn defaultButton, const TMsgDlgButtons& buttons) {
  // A default button that is not in the set falls back to the first one. With Yes, No and Cancel
  // shown, Cancel has distance 2 and becomes position 3. An empty set keeps position 1, which
  // DefaultResult turns into mrNone.
  int position = 1;
  auto it = buttons.find(defaultButton);
  if (it != buttons.end()) position = int(std::distance(buttons.begin(), it)) + 1;
  return ShowMessageDialog(text, caption, type, positionMode, x, y, helpContext, position, buttons);
}

int MessageDlg(const String& text, const String& caption, TMsgDlgType type) {
  // The default position is 0, so without an Answer hook this returns mrNone and not mrOk,
  // although OK is shown.
  return ShowMessageDialog(text, caption, type, 2, -1, -1, 0, 0, {TMsgDlgBtn::mbOK});
}

int MessageDlgRes(uint16_t messageId, uint16_t captionId, TMsgDlgType type) {
  return MessageDlg(GetMessage(messageId), GetMessage(captionId), type);
}

int MessageDlgResFmt(uint16_t messageId, const FormatArgs& args, uint16_t captionId, TMsgDlgType type) {
  return MessageDlg(GetMessageFmt(messageId, args), GetMessage(captionId), type);
}

int MessageDlgPos(const String& text, const String& caption, TMsgDlgType type, int32_t x, int32_t y) {
  return ShowMessageDialog(text, caption, type, 2, x, y, 0, 0, {TMsgDlgBtn::mbOK});
}

int MessageDlgButtons(const String& text, const String& caption, TMsgDlgType type, const TMsgDlgButtons& buttons,
                      TMsgDlgBtn defaultButton) {
  // Unlike MessageDlg, this path always passes a default position of at least 1, so an unattended
  // call answers with a real button when the set has one.
  return ShowMessageDialogButtons(text, caption, type, 2, -1, -1, 0, defaultButton, buttons);
}

int MessageDlgResButtons(uint16_t messageId, uint16_t captionId, TMsgDlgType type, const TMsgDlgButtons& buttons,
                         TMsgDlgBtn defaultButton) {
  return MessageDlgButtons(GetMessage(messageId), GetMessage(captionId), type, buttons, defaultButton);
}

int MessageDlgResFmtButtons(uint16_t messageId, const FormatArgs& args, uint16_t captionId, TMsgDlgType type,
                            const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton) {
  return MessageDlgButtons(GetMessageFmt(messageId, args), GetMessage(captionId), type, buttons, defaultButton);
}

int MessageDlgButtonsPos(const String& text, const String& caption, TMsgDlgType type, const TMsgDlgButtons& buttons,
                         TMsgDlgBtn defaultButton, int32_t x, int32_t y, int positionMode) {
  return ShowMessageDialogButtons(text, caption, type, positionMode, x, y, 0, defaultButton, buttons);
}

int MessageDlgResFmtPos(uint16_t messageId, const FormatArgs& args, uint16_t captionId, TMsgDlgType type,
                        const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int32_t x, int32_t y,
                        int positionMode) {
  return MessageDlgButtonsPos(GetMessageFmt(messageId, args), GetMessage(captionId), type, buttons, defaultButton, x,
                              y, positionMode);
}

}  // namespace stavix
