// The class registrations of the service's start, done once: the stream
// and class XML readers create objects of every class by id.
#pragma once

#include "FuzzInput.h"

namespace stavix {
void RegisterStartupSteps();
}

namespace stavix::fuzz {

inline void RegisterClassesOnce() {
  static const bool ready = [] {
    LoadMessagesOnce();
    RegisterStartupSteps();
    return true;
  }();
  (void)ready;
}

}  // namespace stavix::fuzz
