#pragma once
// The shape of one draw command of signs and symbols (stored as a byte).
#include <cstdint>

namespace stavix {

enum TSymDrawType : uint8_t {
  SymNull = 0,
  SymEllipse = 1,
  SymRectangle = 2,
  SymLine = 3,
  SymPoly = 4,
  SymArc = 5,
  SymChord = 6,
  SymPie = 7,
  SymCircle = 8,
};

}  // namespace stavix
