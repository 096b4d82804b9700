// stavix-dev ROOT sheet OUTFILE
// The layers (BHLAYERS) of demo borehole 1 written as a spreadsheet file with
// a header row of the short field names; prints the number of rows written.
#include <cstdio>
#include <exception>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "layouts/ExcelAdapter.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

int RunSheetCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT sheet OUTFILE\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("sheet", root)) return 1;
  auto borehole = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  session.DemoProject()->OBJECT_LoadByID(*borehole, 1, TTableTypeSet(), TTableTypeSet());
  const TSClass_Table* layers = borehole->TABLES_FindTable(u"BHLAYERS");
  if (!layers) {
    std::fprintf(stderr, "stavix-dev sheet: demo borehole 1 has no BHLAYERS table\n");
    return 1;
  }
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
