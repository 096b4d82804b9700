// Message dialogs. The service runs without a user: a dialog is built
// (text wrapped, buttons with captions in the user language, position), its
// question logged, and it answers its default button (0 when it has none)
// unless a front end or test answers through the hook.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "core/Format.h"
#include "core/StavixTypes.h"

namespace stavix {

enum class TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// In the order the dialog shows them.
enum class TMsgDlgBtn : uint8_t {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};
using TMsgDlgButtons = std::set<TMsgDlgBtn>;

// Modal results.
inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                     mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11;

struct TStavixMessageDialog {
  String Text;     // wrapped at 60 characters
  String Caption;
  TMsgDlgType DlgType = TMsgDlgType::mtInformation;
  std::vector<TMsgDlgBtn> Buttons;  // shown buttons in order
  std::vector<String> ButtonCaptions;
  int DefaultButton = 0;  // 1-based position among the shown buttons; 0 none
  int32_t HelpContext = 0;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  // The answer of the default button (0 without one).
  int DefaultResult() const;
};

struct TMessageDialogHooks {
  // Answers a dialog instead of its default.
  std::function<int(const TStavixMessageDialog&)> Answer;
  // Receives every dialog with its answer; without it the question goes to stderr.
  std::function<void(const TStavixMessageDialog&, int answer)> Log;
};
TMessageDialogHooks& MessageDialogHooks();

int ModalResultOf(TMsgDlgBtn b);

int ShowMessageDialog(const String& text, const String& caption, TMsgDlgType type, int positionMode, int32_t x,
                      int32_t y, int32_t helpContext, int defaultPosition, const TMsgDlgButtons& buttons);
int ShowMessageDialogButtons(const String& text, const String& caption, TMsgDlgType type, int positionMode, int32_t x,
                             int32_t y, int32_t helpContext, TMsgDlgBtn defaultButton, const TMsgDlgButtons& buttons);

int MessageDlg(const String& text, const String& caption, TMsgDlgType type);
int MessageDlgRes(uint16_t messageId, uint16_t captionId, TMsgDlgType type);
int MessageDlgResFmt(uint16_t messageId, const FormatArgs& args, uint16_t captionId, TMsgDlgType type);
int MessageDlgPos(const String& text, const String& caption, TMsgDlgType type, int32_t x, int32_t y);
int MessageDlgButtons(const String& text, const String& caption, TMsgDlgType type, const TMsgDlgButtons& buttons,
                      TMsgDlgBtn defaultButton);
int MessageDlgResButtons(uint16_t messageId, uint16_t captionId, TMsgDlgType type, const TMsgDlgButtons& buttons,
                         TMsgDlgBtn defaultButton);
int MessageDlgResFmtButtons(uint16_t messageId, const FormatArgs& args, uint16_t captionId, TMsgDlgType type,
                            const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton);
int MessageDlgButtonsPos(const String& text, const String& caption, TMsgDlgType type, const TMsgDlgButtons& buttons,
                         TMsgDlgBtn defaultButton, int32_t x, int32_t y, int positionMode);
int MessageDlgResFmtPos(uint16_t messageId, const FormatArgs& args, uint16_t captionId, TMsgDlgType type,
                        const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int32_t x, int32_t y,
                        int positionMode);

// Every line of the text wrapped to the width at blanks, tabs and "-" outside
// quotes (Ext_Str::WrapLines); lines joined with CR LF.
String WrapDialogText(const String& text, size_t width);

}  // namespace stavix
