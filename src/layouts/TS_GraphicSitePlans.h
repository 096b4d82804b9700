#pragma once
// What the graphic document asks of its site plans (the master site plan,
// child 9, and the sub-site-plans of child 14). The site plans are built
// above the layouts; their class implements this interface, and the document
// reaches them through it.
#include <cstdint>
#include <vector>

#include "core/TS_String.h"

namespace stavix {

class TS_Stavix;
class TSClass_Graphic;
class TSClass_SQResult;
class TSClass_QVC_Elementar;
class TSClass_Table;
class TPJO_Database;

class ILayoutSitePlan {
 public:
  virtual ~ILayoutSitePlan() = default;
  // Replaces the objects of a layout-overview site plan by the locations of
  // the query result (nil: none); other site plans only drop their
  // quick-view settings.
  virtual void ObjectsFromLayoutOverview(TSClass_SQResult* SQResult) = 0;
  // The name a legend element links to.
  virtual String LayoutSitePlanName() const = 0;
  virtual double LayoutSitePlanMapScale() const = 0;
  virtual bool LayoutSitePlanHasObjects() const = 0;
  // The site plan as a persistent object.
  virtual TS_Stavix& LayoutSitePlanObject() = 0;
  // XPosition + PlanLCMM and YPosition + PlanHCMM when the site plan's
  // parameters ask to configure the page; false otherwise.
  virtual bool LayoutSitePlanPageDrawing(int32_t& L, int32_t& H) const = 0;
  // The quick view of the master site plan (its scale control): the
  // handler (nullptr: none), the control filled from the site plan, and the
  // control's values taken into it.
  virtual TS_Stavix* LayoutSitePlanQVHandler(TSClass_QVC_Elementar* Config) {
    (void)Config;
    return nullptr;
  }
  virtual bool LayoutSitePlanQVPrepare(TSClass_QVC_Elementar* Config) {
    (void)Config;
    return false;
  }
  virtual void LayoutSitePlanQVDoPropChange(TSClass_QVC_Elementar* Config, int32_t Action) {
    (void)Config;
    (void)Action;
  }
  // The boreholes of the special geothermal evaluation: the coordinate
  // fields XField and YField, the locations of the table (PRJ_ID, LOCID)
  // in the database's projects as objects, the world window MinX..MaxX,
  // MinY..MaxY, and the objects' elements added.
  virtual void LayoutSitePlanGeothermicObjects(TPJO_Database& Database, const TSClass_Table& Table,
                                               const String& XField, const String& YField, double MinX, double MaxX,
                                               double MinY, double MaxY) {
    (void)Database, (void)Table, (void)XField, (void)YField, (void)MinX, (void)MaxX, (void)MinY, (void)MaxY;
  }
};

// The master site plan first, then the sub-site-plans in order; an object of
// a class that does not implement the interface (a site plan kept as stored)
// is left out.
std::vector<ILayoutSitePlan*> GraphicSitePlans(const TSClass_Graphic& Graphic);

}  // namespace stavix
