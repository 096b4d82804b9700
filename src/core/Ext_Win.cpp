/*
 * Places a window near a point, waits while messages are still handled, and reads the heap usage.
 * FitWindowPosition takes its limits from the one object behind DesktopInfo, so measures must be
 * set there before it is called. WaitSeconds lowers a process-wide flag while it runs, and
 * WaitFinished reads it.
 */
#include "core/Ext_Win.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/Ext_Str.h"

namespace stavix {

namespace {
std::atomic<bool> g_waitFinished{true};
}

TDesktopInfo& DesktopInfo() {
  static TDesktopInfo info;
  return info;
}

bool FitWindowPosition(int32_t x, int32_t y, int mode, int32_t width, int32_t height, int32_t& left, int32_t& top) {
  if (mode == 0 || x < 0 || y < 0) return false;
  if (mode == 2) {
    left = x - width / 2;
    top = y - height / 2;
  } else {
    left = x;
    top = y;
  }
  const TDesktopInfo& d = DesktopInfo();
  if (left + width > d.Width) left = d.Width - width;
  int32_t limit = d.HasMainForm ? d.MainFormTop + d.MainFormHeight : d.Height;
  // Keeps 5 units free above the limit: with limit 1080 and height 300, top is at most 775.
  if (top + height > limit - 5) top = limit - height - 5;
  // Checked last, so a window larger than the desktop starts at 0 and overhangs the far edge.
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  return true;
}

void WaitSeconds(int seconds) {
  if (seconds <= 0) return;
  g_waitFinished = false;
  // The application keeps handling its messages while it waits.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
    Ext_Str::ProcessMessages();
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
  }
  g_waitFinished = true;
}

bool WaitFinished() { return g_waitFinished; }

int64_t GetUsedMemory() {
  struct mallinfo2 mi = mallinfo2();
  return int64_t(mi.uordblks) + int64_t(mi.hblkhd);
}

}  // namespace stavix
