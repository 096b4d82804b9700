/*
 * Keeps one process-wide pointer, read without a lock and not owned: the registered object must
 * outlive its use.
 */
#include "queries/SQMeasurementDescription.h"

#include <atomic>

namespace stavix {

namespace {
std::atomic<const ISQMeasurementDescription*> gSQMeasurementDescription{nullptr};
}

void SetSQMeasurementDescription(const ISQMeasurementDescription* access) {
  // Release pairs with the acquire load, so readers see the object fully built.
  gSQMeasurementDescription.store(access, std::memory_order_release);
}

const ISQMeasurementDescription* SQMeasurementDescription() {
  return gSQMeasurementDescription.load(std::memory_order_acquire);
}

}  // namespace stavix
