/*
 * Gives the progress calls empty bodies: the Start variants discard their arguments, so reporting
 * progress changes no field of the one shared object.
 */
#include "core/SDAction.h"

namespace stavix {

void TSAction::Start(const String& caption, int32_t maxValue, const TSDActionOptions& options) {
  (void)caption, (void)maxValue, (void)options;
}

void TSAction::Start(uint16_t captionRes, int32_t maxValue, const TSDActionOptions& options) {
  (void)captionRes, (void)maxValue, (void)options;
}

void TSAction::StartCaptureMain(const String& caption, int32_t maxValue, const TSDActionOptions& options) {
  (void)caption, (void)maxValue, (void)options;
}

void TSAction::StartCaptureMain(uint16_t captionRes, int32_t maxValue, const TSDActionOptions& options) {
  (void)captionRes, (void)maxValue, (void)options;
}

TSAction& SDAction() {
  // Built on the first call; C++ runs this once even when several threads arrive together.
  static TSAction instance;
  return instance;
}

}  // namespace stavix
