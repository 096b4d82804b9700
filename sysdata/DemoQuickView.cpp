#include "DemoQuickView.h"

#include "core/Ext_Str.h"
#include "graphics/TS_DrawVarText.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {

namespace {

constexpr uint16_t kVerticalScaleControl = 447;

}  // namespace

void AddDemoLogQuickView(TSClass_Graphic& layout, TSClass_SObjectFrame& frame) {
  TSClass_GraphicObjects* members = frame.GroupObjects();
  auto* text = static_cast<TSClass_DrawVarText*>(members->AddClassToCollection(TSClass_DrawVarText::StaticClassInfo()));
  text->Basic()->SetIdent(SLOT_ESCText);
  text->Basic()->SetElementName(u"Driller");
  text->Basic()->SetLayer(1);
  text->Basic()->SetElementRectangle(kDemoDrillerTextRectangle);
  text->SetText(u"Driller: $DRILLER$, page $%PRNPAGE$");
  layout.QVConfig()->GraphicQVClasses()->AddQVClassID(kVerticalScaleControl);
}

}  // namespace stavix
