// The samples column of the demo log layout.
#include "DemoSamplesColumn.h"

#include "boreholelogs/TS_DrawSamples.h"
#include "graphics/SL_TC.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

void AddDemoSamplesColumn(TSClass_GraphicObjects& objects) {
  auto* column = static_cast<TSClass_DrawSamples*>(objects.AddClassToCollection(TSClass_DrawSamples::StaticClassInfo()));
  column->Basic()->SetIdent(SLOT_EProben);
  column->Basic()->SetElementName(u"Samples");
  column->Basic()->SetLayer(1);
  column->Basic()->SetElementRectangle(kDemoSamplesRectangle);
  TSClass_SampleTextMacro* macro = column->SampleParams()->SampleText()->SampleTextMacro();
  macro->SetTextType(TSampleTextMacroType::dstmt_user);
  macro->SetTextMacro(u"$INVNAME$");
}

}  // namespace stavix
