// stavix-dev ROOT sheet OUTFILE
// The layers (BHLAYERS) of demo borehole 1 written as a spreadsheet file with
// a header row of the short field names, each row with its location and
// record id; prints the number of rows written.
#include <cstdio>
#include <exception>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "layouts/ExcelAdapter.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

// A loaded object's records keep their location and record id beside their
// values (the location is the object's, the record id the record's own):
// the sheet shows them in the columns LOCID and RECID.
void FillKeyColumns(TSClass_Table& table, int32_t locationID) {
  const int loc = table.FieldDefs()->FindFieldIndex(u"LOCID"), rec = table.FieldDefs()->FindFieldIndex(u"RECID");
  for (int r = 0; r < table.RecordCount(); ++r) {
    TSClass_Record* record = table.GetRecord(r);
    if (loc >= 0) record->SetValueInt(loc, locationID);
    if (rec >= 0) record->SetValueInt(rec, record->RecordID);
  }
}

}  // namespace

int RunSheetCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT sheet OUTFILE\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("sheet", root)) return 1;
  auto borehole = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  session.DemoProject()->OBJECT_LoadByID(*borehole, 1, TTableTypeSet(), TTableTypeSet());
  TSClass_Table* layers = borehole->TABLES_FindTable(u"BHLAYERS");
  if (!layers) {
    std::fprintf(stderr, "stavix-dev sheet: demo borehole 1 has no BHLAYERS table\n");
    return 1;
  }
  // the object is written nowhere but into the sheet
  FillKeyColumns(*layers, borehole->ObjectID());
  TExcelAdapter sheet;
  sheet.SetActiveWorkSheetCaption(u"BHLAYERS");
  sheet.ConnectTable(*layers, meh_Shortname);
  sheet.ApplyBestFit();
  try {
    sheet.SaveToFile(FromUtf8(args[0]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev sheet: %s\n", e.what());
    return 1;
  }
  std::printf("%d\n", int(sheet.FRowIndex));
  return 0;
}

}  // namespace stavix
