// Progress reporting and cancellation of long operations. The service has no
// user to watch or cancel, so every operation returns at once; the fields
// are held only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "core/StavixTypes.h"

namespace stavix {

enum class TSDActionOption : uint8_t { sdaOpt_AllowCancel, sdaOpt_StayOnTop };
using TSDActionOptions = std::set<TSDActionOption>;

class TSAction {
 public:
  String ActionTxt;
  String ActionTxtInc;
  String LBCCaption;
  String WebBarLabelCaption;
  int32_t Position = 0;
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Top = 0;
  int32_t WebBarPosition = 0;
  int32_t WebBarMax = 0;
  uint16_t ActionRes = 0;
  uint16_t ActionResInc = 0;
  bool Visible = false;

  void LocalizeCaptions() {}
  void Start(const String& caption, int32_t maxValue, const TSDActionOptions& options);
  void Start(uint16_t captionRes, int32_t maxValue, const TSDActionOptions& options);
  void StartCaptureMain(const String& caption, int32_t maxValue, const TSDActionOptions& options);
  void StartCaptureMain(uint16_t captionRes, int32_t maxValue, const TSDActionOptions& options);
  void Stop() {}
  void StopCaptureMain() {}
  void SetWebStandAlone() {}
  void ResetWebStandAlone() {}
  // Polls for a cancel request: true when the user asked to cancel. Nobody
  // can cancel in the service, so without a front end it never does.
  bool CheckShowHandCancel(bool withCancel) const { return withCancel && CancelRequested && CancelRequested(); }

  // Set by a front end with a cancel button (none in the service).
  std::function<bool()> CancelRequested;
  void IncProgressPosition() {}
};

// The process-wide instance (lives as long as the process).
TSAction& SDAction();

}  // namespace stavix
