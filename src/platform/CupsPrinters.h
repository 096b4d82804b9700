// Printers: the destinations of the CUPS server and the handing of a
// finished print file to one of them. Sizes are in hundredths of a
// millimetre, as CUPS gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stavix::platform {

// One paper size of a destination with its unprintable margins.
struct TCupsMedia {
  int32_t Width = 0, Length = 0;
  int32_t Left = 0, Bottom = 0, Right = 0, Top = 0;
};

struct TCupsDestination {
  // The destination's name ("queue" or "queue/instance").
  std::string Name;
  bool IsDefault = false;
  // The paper the destination uses by default; zero sizes when unknown.
  TCupsMedia DefaultMedia;
  // The largest width and length among its papers; zero when unknown.
  int32_t MaxWidth = 0, MaxLength = 0;
};

// Whether a CUPS server answers (a connection within a short time-out).
bool CupsServerRuns();
// The destinations of the CUPS server in its order; empty when no server
// answers. At most 1000 destinations are taken.
std::vector<TCupsDestination> CupsDestinations();

struct TCupsJob {
  uint32_t JobId = 0;  // 0 when the job was refused
  std::string Error;   // CUPS's text of the refusal
};
// Hands the file (a PDF document) to the destination as one job of that
// title, the destination making the copies.
TCupsJob CupsPrintFile(const std::string& destination, const std::string& fileName, const std::string& title,
                       int32_t copies);

}  // namespace stavix::platform
