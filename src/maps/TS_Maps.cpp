#include "maps/TS_Maps.h"

#include "maps/TS_DistanceRuler.h"
#include "maps/TS_SectionTIN.h"

namespace stavix {

void AddMapClasses() {
  // One registration per unit of the area, in the order the classes build on
  // each other.
  AddSectionTinClasses();
  AddDistanceRulerClasses();
}

}  // namespace stavix
