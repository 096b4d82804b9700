/*
 * Builds an object whose layer list is a child in slot 1 and whose active layer is held as a
 * number in slot 2, so lookups by name end in a number.
 */
#include "graphics/TS_GraphicLayers.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GraphicLayers, TS_Stavix)

void TSClass_GraphicLayers::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Layers>(1);
  // The default applies only when InitProperty returns true; otherwise the existing active layer
  // stays.
  if (InitProperty<TS_PropertyByte>(2)) SetActLayer(1);
  InitProperty<TS_PropertyByte>(3);
}

void TSClass_GraphicLayers::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  IsQVC = false;
  SelectedLayer = 0;
}

String TSClass_GraphicLayers::GetUserClassName() const { return GetMessage(1083); }

TSClass_Layer* TSClass_GraphicLayers::LayerNeeded(const String& AName, bool Visible, bool Activate) {
  TSClass_Layers* layers = Layers();
  TSClass_Layer* layer = layers->LayerNeeded(AName);
  layer->SetVisible(Visible);
  // Runs after SetVisible so the rebuilt tables take in the new flag.
  layers->CreateVisTab();
  if (Activate) SetActLayer(layer->Number());
  return layer;
}

void AddGraphicLayerClasses() {
  // Repeated or concurrent calls register once; if a registration throws, the flag stays unset and
  // the next call starts again from the first class.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_Layer::StaticClassInfo());
    AddImplementedClass(TSClass_Layers::StaticClassInfo());
    AddImplementedClass(TSClass_GraphicLayers::StaticClassInfo());
  });
}

}  // namespace stavix
