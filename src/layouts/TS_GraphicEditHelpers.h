#pragma once
// Small helpers the editing operations of the graphic document share.
#include <algorithm>
#include <cstdint>

#include "core/Ext_math.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix::edit {

// The element kind of its placement block (SLOT_Null without one).
inline uint16_t KindOf(const TSClass_GraphicElementar* e) {
  const TSClass_GraphicBasic* b = e ? e->Basic() : nullptr;
  return b ? b->Ident() : uint16_t(SLOT_Null);
}

// The bounding rectangle of both (degenerate rectangles count as points or lines).
inline TRect UnionRect(const TRect& a, const TRect& b) {
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// Widens Target by R; the first rectangle added (Any false) replaces it.
inline void Widen(TRect& Target, const TRect& R, bool& Any) {
  Target = Any ? UnionRect(Target, R) : R;
  Any = true;
}

}  // namespace stavix::edit
