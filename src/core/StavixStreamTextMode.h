// Reading a stored object whose first version held 8-bit texts.
#pragma once

#include <cstdint>
#include <utility>

#include "core/StavixStream.h"

namespace stavix {

// Runs load (which reads the object at the stream's position) in text mode 0
// when the header there names version 1, as it is for a later version. The
// header is only looked at: load reads it again. The text mode is put back
// also when the reading fails.
template <class Load>
void LoadWithFirstVersionTextMode(TStream& s, const TSTMIdf& idf, Load&& load) {
  const uint64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, idf);
  s.SetPosition(start);
  if (v.VHi > 1) {
    std::forward<Load>(load)();
    return;
  }
  TextModeScope mode(0);
  std::forward<Load>(load)();
}

}  // namespace stavix
