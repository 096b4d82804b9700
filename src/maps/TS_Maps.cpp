/*
 * Gathers the registrations of the map area behind one call, AddMapClasses. Each unit registers
 * its own classes or services; this code fixes their order, such as scenes and objects ahead of
 * the site plans and sections. A new unit has to go after those it builds on. At the end the
 * legend element receives a lookup that leads from a plan or a section to its legend items.
 */
#include "maps/TS_Maps.h"

#include "boreholelogs/TS_DrawGraphicLegend.h"
#include "boreholelogs/TS_LegendItems.h"

#include "maps/TS_DistanceRuler.h"
#include "maps/TS_DrawVarPicture.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGISBehaviours.h"
#include "maps/TS_EGISConverter.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISGeometry.h"
#include "maps/TS_EGISLayerConfig.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionObjects.h"
#include "maps/TS_SectionParams.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SectionTIN.h"
#include "maps/TS_ObjectCoordinateServices.h"
#include "maps/TS_PictureEffects.h"
#include "maps/TS_SectionWorkMode.h"
#include "maps/TS_SitePlan.h"
#include "maps/TS_SitePlanObjects.h"
#include "maps/TS_SitePlanScenes.h"
#include "maps/TS_VOZECalculation.h"

namespace stavix {

namespace {

// The legend element's sources of this area: site plans and sections.
TSClass_LegendItems* MapLegendSourceItems(TS_Stavix& Source) {
  // The types are tried in turn. Null means either that the source is neither a site plan nor a
  // section, or that it has no legend items.
  if (const auto* plan = Source.As<TSClass_SitePlan>()) return plan->LegendItems();
  if (const auto* section = Source.As<TSClass_Section>()) return section->LegendItems();
  return nullptr;
}

}  // namespace

void AddMapClasses() {
  // One registration per unit of the area, in the order the classes build on
  // each other.
  AddSitePlanSceneClasses();
  AddSitePlanObjectClasses();
  AddSitePlanClasses();
  AddSectionParamsClasses();
  AddSectionObjectClasses();
  AddSectionSceneClasses();
  AddSectionClasses();
  AddSectionTinClasses();
  AddDistanceRulerClasses();
  AddSectionWorkModeServices();
  AddObjectCoordinateServices();
  AddEGISMapLayoutClasses();
  AddDrawVarPictureClasses();
  AddEGISGeometryClasses();
  AddEGISLayerConfigClasses();
  AddGISBehaviourClasses();
  AddGISLayerClasses();
  RegisterVOZECalculation();
  AddGISMapSettingsClasses();
  AddEGISConverterServices();
  AddEGISQueryLayerClasses();
  AddEGISDocumentLayerClasses();
  AddEGISMapClasses();
  AddPictureEffectClasses();
  // The legend gets the lookup as a plain function pointer, so it can ask for the items without
  // naming the plan and section classes.
  SetLegendSourceItems(&MapLegendSourceItems);
}

}  // namespace stavix
