// Window helpers that hold without a desktop: the placement of a window near
// a point on a desktop of known size, the wait of a number of seconds and
// the memory in use.
#pragma once

#include <cstdint>

namespace stavix {

// The desktop the windows are placed on. The service has no screen; these
// are the measures of its nominal desktop, which a front end may set.
struct TDesktopInfo {
  int32_t Width = 1920;
  int32_t Height = 1080;
  bool HasMainForm = false;
  int32_t MainFormTop = 0;
  int32_t MainFormHeight = 0;
};
TDesktopInfo& DesktopInfo();

// False for mode 0 or a negative coordinate; else the window's top-left
// corner (mode 2: centred on the point, other modes: at the point), kept on
// the desktop, and true.
bool FitWindowPosition(int32_t x, int32_t y, int mode, int32_t width, int32_t height, int32_t& left, int32_t& top);

// Waits the seconds while the application handles its messages (returns at
// once for 0 or less).
void WaitSeconds(int seconds);
// True when no wait is running.
bool WaitFinished();

// Bytes handed out by the memory allocator.
int64_t GetUsedMemory();

}  // namespace stavix
