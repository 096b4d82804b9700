/*
 * Adds a page-number variable to an object type, and to a log layout a text that prints it, a
 * selectable scale and page breaks.
 */
#include "DemoQuickView.h"

#include "DemoLayoutParts.h"
#include "core/Ext_Str.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_SObjectFrame.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

namespace {

constexpr uint16_t kVerticalScaleControl = 447;

}  // namespace

void AddDemoPrintPageVariable(TSClass_ObjectType& borehole) {
  borehole.ObjectTypeVars()->AddVar(u"PRNPAGE", u"Printed page", 3, u"33");
}

void AddDemoLogQuickView(TSClass_Graphic& layout, TSClass_SObjectFrame& frame) {
  // The text becomes a member of the frame's own group, not of the layout directly.
  TSClass_GraphicObjects* members = frame.GroupObjects();
  auto* text = AddDemoElement<TSClass_DrawVarText>(*members, SLOT_ESCText, u"Driller", kDemoDrillerTextRectangle);
  // The name PRNPAGE must match the variable that AddDemoPrintPageVariable adds to the borehole's
  // object type.
  text->SetText(u"Driller: $DRILLER$, page $%PRNPAGE$");
  layout.QVConfig()->GraphicQVClasses()->AddQVClassID(kVerticalScaleControl);
  // a larger scale continues the log on further pages
  if (TSClass_ScaleParams* scale = frame.GroupScaleParams()) scale->SetAutoBreak(true);
}

}  // namespace stavix
