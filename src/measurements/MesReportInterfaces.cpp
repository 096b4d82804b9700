#include "measurements/MesReportInterfaces.h"

#include <mutex>
#include <shared_mutex>

namespace stavix {

namespace {

struct TGrainMainReaderSlot {
  std::shared_mutex Lock;
  TGrainMainReader Reader;
};

TGrainMainReaderSlot& GrainMainReaderSlot() {
  static TGrainMainReaderSlot slot;
  return slot;
}

}  // namespace

void SetGrainMainReader(TGrainMainReader reader) {
  TGrainMainReaderSlot& slot = GrainMainReaderSlot();
  std::unique_lock lock(slot.Lock);
  slot.Reader = std::move(reader);
}

std::unique_ptr<IGrainMain> ReadGrainMainFromClassXML(const String& classXML) {
  TGrainMainReaderSlot& slot = GrainMainReaderSlot();
  std::shared_lock lock(slot.Lock);
  // The report area registers the reader of stored analyses at start-up; without one none is read.
  if (!slot.Reader) return nullptr;
  return slot.Reader(classXML);
}

}  // namespace stavix
