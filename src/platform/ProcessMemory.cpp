#include "platform/ProcessMemory.h"

#include <malloc.h>

namespace stavix::platform {

void ConfigureProcessMemory() {
  // Blocks up to 64 MiB come from the heap (not single mappings), and up to
  // 256 MiB of free heap stays with the process.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
}

}  // namespace stavix::platform
