/*
 * Wraps one location object that it owns and passes simple questions about it through. Initialize
 * takes over the object and can prepare it for drawing. Before that call, and again once the
 * runtime fields are freed, each getter here answers with a neutral value (empty text, 0 or
 * nullptr) rather than touching the missing object.
 */
#include "layouts/TS_LoadedStavixObject.h"

#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_LoadedStavixObject, TS_Stavix)

void TSClass_LoadedStavixObject::FreeRuntimeFields() {
  FLoadedObject.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_LoadedStavixObject::Initialize(StavixPtr<TSClass_StavixObject> StavixObject,
                                            bool PrepareObjectForGraphic) {
  FLoadedObject = std::move(StavixObject);
  if (FLoadedObject && PrepareObjectForGraphic) FLoadedObject->RUNTIME_PrepareForGraphic();
}

String TSClass_LoadedStavixObject::ObjectDescriptor() const {
  return FLoadedObject ? FLoadedObject->ObjectDescriptor() : String();
}

// An answer of 0.0 can be a real height or a wrapper without an object; only LoadedObject tells
// the two apart.
double TSClass_LoadedStavixObject::Elevation() const {
  return FLoadedObject ? FLoadedObject->GENDATA_GetElevation() : 0.0;
}

int32_t TSClass_LoadedStavixObject::LanguageID() const {
  return FLoadedObject ? FLoadedObject->TRC_GetMainDrvNumb() : 0;
}

String TSClass_LoadedStavixObject::ObjectINVID() const {
  return FLoadedObject ? FLoadedObject->INVID_GetLocationINVID() : String();
}

String TSClass_LoadedStavixObject::ObjectPrjID() const {
  return FLoadedObject ? FLoadedObject->ProjectID() : String();
}

int32_t TSClass_LoadedStavixObject::ObjectID() const { return FLoadedObject ? FLoadedObject->ObjectID() : 0; }

TSClass_ObjectTypeDefinitions* TSClass_LoadedStavixObject::ObjectTypeDefinitions() const {
  return FLoadedObject ? FLoadedObject->ObjectTypeDefinitions() : nullptr;
}

}  // namespace stavix
