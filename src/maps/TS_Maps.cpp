#include "maps/TS_Maps.h"

#include "maps/TS_DistanceRuler.h"
#include "maps/TS_SectionObjects.h"
#include "maps/TS_SectionParams.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SectionTIN.h"

namespace stavix {

void AddMapClasses() {
  // One registration per unit of the area, in the order the classes build on
  // each other.
  AddSectionParamsClasses();
  AddSectionObjectClasses();
  AddSectionSceneClasses();
  AddSectionTinClasses();
  AddDistanceRulerClasses();
}

}  // namespace stavix
