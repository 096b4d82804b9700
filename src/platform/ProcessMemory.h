// The memory policy of a long-running service process, set once at start-up.
#pragma once

namespace stavix::platform {

// Keeps freed heap memory in the process instead of handing it back to the
// system after every large request, so the next request does not fault its
// pages in again one by one.
void ConfigureProcessMemory();

}  // namespace stavix::platform
