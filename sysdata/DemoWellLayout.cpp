/*
 * Composes the well page in memory and saves it at the end: a borehole frame takes a title and the
 * well column, whose settings are then changed in place.
 */
#include "DemoWellLayout.h"

#include "DemoLayoutParts.h"
#include "DemoSigns.h"
#include "boreholelogs/TS_DrawWell.h"
#include "boreholelogs/TS_WellSettings.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawVarText.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {

void WriteWellLayout(const String& fileName) {
  auto layout = NewDemoLayout();
  auto* frame = AddDemoBoreholeFrame(*layout, u"well");
  // The title shares the column's left edge and ends at 250, 50 units above the column's top at
  // 300.
  auto* title = AddDemoElement<TSClass_DrawVarText>(*frame->GroupObjects(), SLOT_ESCText, u"Title",
                                                    TElementRectangle{kDemoWellRectangle.XPos, 150, 1500, 100});
  title->SetText(u"Borehole $SHORTNAME$: well design");
  auto* well = AddDemoElement<TSClass_DrawWell>(*frame->GroupObjects(), SLOT_EAusbau, u"Well", kDemoWellRectangle);
  TSClass_Well* settings = well->WellParams();
  // At this scale the borehole takes 600 of the column's 1500 units, which leaves 900 beside it.
  settings->WellHorScale()->SetScale(kDemoWellHorScale);
  settings->WellGraphicOptions()->SetDrawCasingWall(true);
  // the borehole's diameter with a blank before its unit, as the other texts write units
  TSClass_WellTableText* borehole = settings->WellText()->TextBorehole();
  borehole->SetTextType(TWellTextMacroType::wtmt_user);
  borehole->SetTextMacro(kDemoWellBoreholeText);
  layout->SaveToFile(fileName);
}

}  // namespace stavix
