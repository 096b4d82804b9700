/*
 * Gathers a document's site plans behind one interface and answers questions about them.
 * GraphicSitePlans builds its list anew from two child slots at each call; the name search, the
 * name list and the overview update walk that list, while the map scale is read from the master
 * directly. The pointers are borrowed from the document's children, so a list must not outlive a
 * change to them.
 */
#include "layouts/TS_GraphicSitePlans.h"

#include "core/TS_OBJ.h"
#include "layouts/TS_Graphic.h"

namespace stavix {

namespace {

constexpr uint8_t kMasterSitePlanIdent = 9;
constexpr uint8_t kSubSitePlansIdent = 14;

}  // namespace

std::vector<ILayoutSitePlan*> GraphicSitePlans(const TSClass_Graphic& Graphic) {
  std::vector<ILayoutSitePlan*> plans;
  if (auto* master = dynamic_cast<ILayoutSitePlan*>(Graphic.GetChild(kMasterSitePlanIdent))) plans.push_back(master);
  if (TS_Stavix* subs = Graphic.GetChild(kSubSitePlansIdent))
    for (TS_Object* item : subs->Items())
      if (auto* plan = dynamic_cast<ILayoutSitePlan*>(item)) plans.push_back(plan);
  return plans;
}

// ---------------------------------------------------------------- the element services' view

TS_Stavix* TSClass_Graphic::GraphFindSitePlan(const String& AName) {
  // The first match wins, so the master goes before a sub-plan of the same name.
  for (ILayoutSitePlan* plan : GraphicSitePlans(*this))
    if (SameText(plan->LayoutSitePlanName(), AName)) return &plan->LayoutSitePlanObject();
  return nullptr;
}

void TSClass_Graphic::GraphAddSitePlanNames(std::vector<String>& Names) {
  for (ILayoutSitePlan* plan : GraphicSitePlans(*this)) {
    const String name = plan->LayoutSitePlanName();
    if (!name.empty()) Names.push_back(name);
  }
}

bool TSClass_Graphic::GraphMasterSitePlanMapScale(double& MapScale) const {
  auto* master = dynamic_cast<const ILayoutSitePlan*>(GetChild(kMasterSitePlanIdent));
  // MapScale is left untouched when there is no master.
  if (!master) return false;
  MapScale = master->LayoutSitePlanMapScale();
  return true;
}

void TSClass_Graphic::SitePlansFromLayoutOverview(TSClass_SQResult* SQResult) {
  for (ILayoutSitePlan* plan : GraphicSitePlans(*this)) plan->ObjectsFromLayoutOverview(SQResult);
}

}  // namespace stavix
