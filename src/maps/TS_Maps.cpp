#include "maps/TS_Maps.h"

namespace stavix {

void AddMapClasses() {
  // One registration per unit of the area, in the order the classes build on
  // each other.
}

}  // namespace stavix
