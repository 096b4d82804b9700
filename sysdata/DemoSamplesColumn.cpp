// The samples column of the demo log layout.
#include "DemoSamplesColumn.h"

#include "DemoLayoutParts.h"
#include "boreholelogs/TS_DrawSamples.h"
#include "graphics/SL_TC.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

void AddDemoSamplesColumn(TSClass_GraphicObjects& objects) {
  auto* column = AddDemoElement<TSClass_DrawSamples>(objects, SLOT_EProben, u"Samples", kDemoSamplesRectangle);
  TSClass_SampleTextMacro* macro = column->SampleParams()->SampleText()->SampleTextMacro();
  macro->SetTextType(TSampleTextMacroType::dstmt_user);
  // each sample's depth range, e.g. "3.20-4.00 m"; its name is its number
  macro->SetTextMacro(u"$INVZBEG@.2$-$INVZEND@.2$ m");
}

}  // namespace stavix
