// The message number of the system error a call raises: 0 when it raises
// none.
#pragma once

#include <cstdint>
#include <functional>

#include "core/EStavixError.h"

namespace stavix {

inline uint16_t StavixErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EStavixError& e) {
    return e.SDError();
  }
  return 0;
}

}  // namespace stavix
