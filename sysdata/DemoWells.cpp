/*
 * Gives the pipe and backfill codes their drawing properties and fills one borehole's tables with
 * a complete well. The dictionaries and the well data meet only in the code constants, so a code
 * used in a pipe row has to exist in the dictionary too. Filling the well also stores the filter's
 * inventory id in a static of this unit, from where it is handed out later; it therefore has to
 * run before the id is asked for.
 */
#include "DemoWells.h"

#include "DemoDictionaries.h"
#include "DemoSigns.h"
#include "core/EStavixError.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {
// The generator fills one well at a time.
String gDemoFilterINVID;
}  // namespace

void GivePipeCodeSigns(TSClass_Dictionary& pipes) {
  // The codes must already be in the dictionary: this function looks them up and changes them, but
  // adds none. A missing code throws, and changes made to earlier codes stay.
  TSClass_DictionaryCode* filter = pipes.GetCodes()->SEARCH_SearchCode(kDemoFilterCode, false);
  if (!filter) throw EStavixError::CreateStr(u"the pipe-code dictionary has no filter code");
  filter->SetSyntaxOptionMeasurementPoint(true);
  TSClass_DictionaryCodeSign* sign = filter->CodeDefs()->DefaultCodeDef()->Sign();
  sign->SetPVByte(1, 10);
  sign->SetPVWord16(2, kDemoSignFilter);
  sign->SetPVWord32(5, kDemoFilterBackColor);
  // graphic type, draw order, line style (solid lines) and text side of each
  // code: a pipe's text leads to its wall (2), so that it does not end on the
  // water level's mark at the axis; the water level's leads to its mark (0:
  // the axis of its pipe)
  const struct {
    const char16_t* Code;
    uint16_t Type;
    uint8_t Order, TextSide;
  } graphics[] = {{u"vr", 1, 2, 2}, {kDemoFilterCode, 1, 2, 2}, {kDemoProtectiveCode, 2, 1, 2},
                  {kDemoSumpCode, 5, 2, 2}, {kDemoWaterLevelCode, 4, 3, 0}};
  // Each row sets the same four graphic values. For the protective pipe these are type 2, line
  // style 1, order 1 and text side 2; the pipes inside it have order 2 and the water level 3.
  for (const auto& g : graphics) {
    TSClass_DictionaryCode* code = pipes.GetCodes()->SEARCH_SearchCode(g.Code, false);
    if (!code) throw EStavixError::CreateStr(u"the pipe-code dictionary lacks a code of the demo well");
    TSClass_DictionaryCodeGraphic* graphic = code->CodeDefs()->DefaultCodeDef()->Graphic();
    graphic->SetPVWord16(1, g.Type);
    graphic->SetPVByte(3, 1);
    graphic->SetPVByte(4, g.Order);
    graphic->SetPVByte(5, g.TextSide);
  }
}

void AddDemoBackfillDictionary(TSClass_DictionaryRegistration& registration, const String& syslib) {
  auto d = NewDemoDictionary(kDemoBackfillDictionary, u"Backfill codes");
  TSClass_DictionaryCode* code = d->GetCodes()->AddCode(kDemoGravelPackCode);
  code->CodeDefs()->CheckDefaultItem();
  code->SetDefaultLong(kDemoGravelPack);
  TSClass_DictionaryCodeSign* sign = code->CodeDefs()->DefaultCodeDef()->Sign();
  // The same two sign values as for the filter code, but without a background colour.
  sign->SetPVByte(1, 10);
  sign->SetPVWord16(2, kDemoSignGravel);
  d->GetCodes()->PrepareRuntimes();
  SaveDemoDictionary(*d, registration, syslib, u",;");
}

void FillDemoWell(TSClass_StavixObject& borehole) {
  TSClass_Table* head = borehole.TABLES_TableNeeded(u"BHHEAD");
  // The head record must exist already: row 0 is edited in place, not appended, and marked as an
  // update.
  TSClass_Record* h = head->GetRecord(0);
  h->SetValueByFieldName(u"GWSTART", u"3.20");
  h->SetValueByFieldName(u"GWEND", kDemoWellWaterLevel);
  h->SetRecordState(TRecordState::trst_update);

  borehole.WELL_AddBohrloch(0, 8, 300);
  borehole.WELL_AddVerfullung(2, 0, 8);
  // the well's texts are English: the backfill's type too
  TSClass_Table* backfill = borehole.TABLES_FindTable(u"BHFILL");
  // A missing table gives -1 as well, and the check below tests the pointer first, so the record
  // count is not asked of a null table.
  const int typeField = backfill ? backfill->FieldDefs()->FindFieldIndex(u"VFTYP") : -1;
  if (!backfill || backfill->RecordCount() != 1 || typeField < 0)
    throw EStavixError::CreateStr(u"the demo backfill got no record with a type");
  // Replaces the type text of the record that the backfill call above created, so it can't move
  // before that call.
  backfill->GetRecord(0)->SetValue(typeField, kDemoGravelPack);

  TSClass_Table* pipes = borehole.TABLES_TableNeeded(u"BHPIPE");
  struct TPipe {
    const char16_t* Code;
    const char16_t* Type;
    const char16_t* Top;
    const char16_t* Bottom;
    const char16_t* Diameter;
    const char16_t* Wall;
  };
  // Depths are in metres, diameters and walls in millimetres. The water level is a row of no
  // length, 2.75 to 2.75 with diameter 0, since it marks a depth and is no pipe.
  for (const TPipe& p : {TPipe{u"vr", u"Plain pipe", u"0.00", u"5.00", u"100", kDemoCasingWall},
                         TPipe{kDemoFilterCode, u"Filter pipe", u"5.00", u"7.00", u"100", u""},
                         TPipe{kDemoSumpCode, u"Sump cap", u"7.00", u"7.30", u"100", u""},
                         TPipe{kDemoProtectiveCode, u"Protective pipe", u"0.00", u"1.00", u"160", u""},
                         TPipe{kDemoWaterLevelCode, u"Water level", kDemoWellWaterLevel, kDemoWellWaterLevel, u"0",
                               u""}}) {
    TSClass_Record* r = pipes->AppendObjectRecord(false);
    r->SetValue(3, u"1");
    r->SetValue(4, p.Code);
    r->SetValue(5, p.Top);
    r->SetValue(6, p.Bottom);
    r->SetValue(7, p.Diameter);
    // An empty wall leaves the field untouched; of the five rows just the plain pipe sets it.
    if (*p.Wall) r->SetValueByFieldName(u"ELWS", p.Wall);
    r->SetValueByFieldName(u"ELTYP", p.Type);
  }
  // the filter pipe gets its inventory id and filter record
  borehole.WELL_CheckINVIDs(u"BHPIPE", borehole.ProjectID());
  TSClass_Table* filters = borehole.TABLES_FindTable(u"BHFILTER");
  // One of the five pipe rows has the filter code, so exactly one filter record is expected. Any
  // other count throws before the stored id changes.
  if (!filters || filters->RecordCount() != 1)
    throw EStavixError::CreateStr(u"the demo filter pipe got no filter record");
  filters->GetRecord(0)->SetValueByFieldName(u"INVNAME", kDemoFilterName);
  gDemoFilterINVID = filters->GetRecord(0)->GetValue(filters->FieldDefs()->FindFieldIndex(u"INVID"));
}

// Empty until a well has been filled; each further well replaces the id.
String DemoFilterINVID() { return gDemoFilterINVID; }

}  // namespace stavix
