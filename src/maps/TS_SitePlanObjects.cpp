#include "maps/TS_SitePlanObjects.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "core/Variant.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_DrawText.h"
#include "maps/TS_SitePlanScenes.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanObject, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanObjects, TS_Stavix)

void AddSitePlanObjectClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddSitePlanSceneClasses();
    AddDrawSymbolClasses();
    AddDrawLineClasses();
    AddTextClasses();
    AddImplementedClass(TSClass_SitePlanObject::StaticClassInfo());
    AddImplementedClass(TSClass_SitePlanObjects::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- object

void TSClass_SitePlanObject::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyInt16>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  for (uint8_t id = 5; id <= 8; ++id) InitProperty<TS_PropertyReal>(id);
}

void TSClass_SitePlanObject::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  StavixObject.reset();
  GraphicObjects.clear();
  IsInFinalPlan = false;
}

void TSClass_SitePlanObject::FreeRuntimeFields() {
  StavixObject.reset();
  GraphicObjects.clear();
  inherited::FreeRuntimeFields();
}

Variant TSClass_SitePlanObject::GetSortValue() const { return Variant::FromDouble(XCoord()); }

void TSClass_SitePlanObject::SetStavixObject(StavixPtr<TSClass_StavixObject> location) {
  StavixObject = std::move(location);
}

// ----------------------------------------------------------------------------- collection

void TSClass_SitePlanObjects::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SitePlanObject>();
}

void TSClass_SitePlanObjects::SetDefaults() {
  inherited::SetDefaults();
  HandleObjectsChange();
}

void TSClass_SitePlanObjects::InitHelpClassID() { SetHelpClassID(7434); }

String TSClass_SitePlanObjects::GetUserClassName() const { return GetMessage(1408); }

TSClass_SitePlanObject* TSClass_SitePlanObjects::Object(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_SitePlanObject>() : nullptr;
}

TSClass_SitePlanObject* TSClass_SitePlanObjects::AddObject() {
  return AddClassToCollection(TSClass_SitePlanObject::StaticClassInfo())->As<TSClass_SitePlanObject>();
}

}  // namespace stavix
