/*
 * Holds one process-wide pointer to the mark drawing, without owning it; the release store
 * publishes the object's contents to acquiring readers.
 */
#include "graphics/TS_SymbolMarks.h"

#include <atomic>

namespace stavix {

namespace {
std::atomic<ISymbolMarkDrawing*> gSymbolMarkDrawing{nullptr};
}  // namespace

ISymbolMarkDrawing* SymbolMarkDrawing() { return gSymbolMarkDrawing.load(std::memory_order_acquire); }

void SetSymbolMarkDrawing(ISymbolMarkDrawing* drawing) {
  gSymbolMarkDrawing.store(drawing, std::memory_order_release);
}

}  // namespace stavix
