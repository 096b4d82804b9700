/*
 * Fills a new data sequence with 81 computed records, then describes its parameter, refreshes the
 * object's tables and flags the register record for writing.
 */
#include "DemoSounding.h"

#include "core/Ext_Str.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

void AddDemoSounding(TSClass_StavixObject& object) {
  TSClass_Table* sounding = object.DATASEQ_CreateNew(kDemoSoundingName);
  if (!sounding) return;
  // Counting in whole steps keeps rounding errors from adding up: step 12 gives exactly 1.2, which
  // belongs to the sand (6 MPa before scatter).
  for (int step = 0; step <= 80; ++step) {
    const double depth = step / 10.0;
    TSClass_Record* r = sounding->AppendObjectRecord(false);
    r->SetValue(3, Ext_Str::FloatToDotStrFixed(2, depth));
    r->SetValue(4, Ext_Str::FloatToDotStrFixed(2, DemoConeResistance(depth)));
  }
  // the per-sequence tables are made anew by the update: keep the descriptor
  const String descriptor = sounding->Descriptor();
  object.DATASEQ_SetUniplotParamDescription(descriptor, u"Cone resistance qc [MPa]");
  object.DATASEQ_UpdatedTempTables();
  if (TSClass_Record* reg = object.DATASEQ_ReturnSndRegRecord(descriptor))
    reg->SetRecordState(TRecordState::trst_update);
}

}  // namespace stavix
