/*
 * Keeps the registered section models in one atomic pointer, null until registration; nothing here
 * deletes the object.
 */
#include "layouts/TS_GraphicSections.h"

#include <atomic>

namespace stavix {

namespace {
std::atomic<IGraphicSectionModels*> gSectionModels{nullptr};
}  // namespace

void RegisterGraphicSectionModels(IGraphicSectionModels* Models) { gSectionModels.store(Models); }

IGraphicSectionModels* GraphicSectionModels() { return gSectionModels.load(); }

}  // namespace stavix
