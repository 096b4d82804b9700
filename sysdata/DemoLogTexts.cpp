/*
 * Sets how the demo log writes its depths and descriptions. One function works on the object type
 * definitions, so its format belongs to the depth fields themselves; the other works on a single
 * log element. Both throw when what they need is absent, so a wrongly built demo stops here.
 */
#include "DemoLogTexts.h"

#include "DemoGroundDescription.h"

#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LogSettings.h"
#include "core/EStavixError.h"
#include "core/TS_String.h"
#include "graphics/TS_GraphicBasic.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

namespace stavix {

void GiveLayerDepthsTwoDecimals(TSClass_ObjectTypeDefinitions& defs) {
  for (const char16_t* table : {u"BHLAYERS", kDemoGroundDescriptionTable}) {
    TSClass_TableStructure* layers = defs.TableStructures()->TableStructureByDescriptor(table);
    if (!layers) throw EStavixError::CreateStr(u"the demo object types have no table " + String(table));
    const int to = layers->GetDepthToFldNr();
    if (to < 0) throw EStavixError::CreateStr(u"the demo table " + String(table) + u" has no depth field");
    // a table of layers from and to a depth shows both depths alike
    for (const int depth : {to, layers->GetDepthFromFldNr()}) {
      // Only the to-depth is required; a table without a from-depth is skipped here.
      if (depth < 0) continue;
      TSClass_FieldDef* field = layers->FieldDefs()->Field(depth);
      // The format is the field's length, a point and the decimals: a length of 10 gives "10.2".
      field->SetField_FmtText(IntToStr(field->Field_Len()) + u"." + IntToStr(kDemoLayerDepthDecimals));
    }
  }
}

void SetDemoLogTexts(TSClass_DrawLog& log, const String& dataSource) {
  TSClass_GraphicBasic* b = log.Basic();
  if (!b) throw EStavixError::CreateStr(u"the demo log has no placement");
  // With the left edge at x 300, the column starts at 500 and the element ends at 1200.
  b->SetBasePX(kDemoLogTextRoom);
  b->SetXWide(kDemoLogTextsWidth);
  TSClass_LogText* text = log.LogParams()->LogText();
  TSClass_LogTextOptions* options = text->LogTextOptions();
  options->SetDrawDepth(true);
  options->SetDrawData(true);
  options->SetTextAlignTRC(1);
  // The macro reads SOIL and COLOUR of the coded layers, so a log over another source keeps its
  // own text settings.
  if (dataSource != u"BHLAYERS") return;
  TSClass_LogTextMacro* macro = text->LogTextMacro();
  macro->SetTextType(TWB_WhatText::UserDef);
  macro->SetTextMacro(kDemoLogTextMacro);
}

}  // namespace stavix
