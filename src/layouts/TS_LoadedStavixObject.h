#pragma once
// A location object loaded for drawing, with shortcuts to the values
// elements ask for most. The wrapper owns the object.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_ObjectTypeDefinitions;
class TSClass_StavixObject;

class TSClass_LoadedStavixObject : public TS_Stavix {
  STAVIX_CLASS(TSClass_LoadedStavixObject, TS_Stavix)
 public:
  void FreeRuntimeFields() override;

  // Takes over the object; prepares it for drawing when asked.
  void Initialize(StavixPtr<TSClass_StavixObject> StavixObject, bool PrepareObjectForGraphic);

  // The location object; nullptr before Initialize.
  TSClass_StavixObject* LoadedObject() const { return FLoadedObject.get(); }
  // The descriptor of the object's first object type (empty without one).
  String ObjectDescriptor() const;
  // The elevation of the general data (ZCOORDB).
  double Elevation() const;
  // The main translation-code driver number, 0..255.
  int32_t LanguageID() const;
  String ObjectINVID() const;
  String ObjectPrjID() const;
  int32_t ObjectID() const;
  TSClass_ObjectTypeDefinitions* ObjectTypeDefinitions() const;

 private:
  StavixPtr<TSClass_StavixObject> FLoadedObject;
};

}  // namespace stavix
