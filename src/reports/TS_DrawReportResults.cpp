// Reports computed for a document by other parts of the system: a report
// element in a frame of its own, bound to an object-manager node, read back
// as text lines or as a table.
#include <vector>

#include "graphics/SL_OBJ.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_MObjectFrame.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportDataSource.h"

namespace stavix {

namespace {

// Steps 1 to 3: the frame with its report at the end of the document, the
// report's source and columns, the document's first frames bound to the node.
TSClass_DrawReport* CalculateResultsReport(TSClass_Graphic& Graphic, TS_Stavix* SOMClass,
                                           const String& ADataSourceDesc,
                                           const std::vector<String>& AMacroCollection) {
  TSClass_GraphicObjects* objects = Graphic.GraphicObjects();
  const uint8_t layer = Graphic.ActLayer();
  auto* frame = static_cast<TSClass_MObjectFrame*>(objects->AddClassToCollection(TSClass_MObjectFrame::StaticClassInfo()));
  frame->Basic()->SetIdent(SLOT_MObjectFrame);
  frame->Basic()->SetLayer(layer);
  auto* report = static_cast<TSClass_DrawReport*>(
      frame->GroupObjects()->AddClassToCollection(TSClass_DrawReport::StaticClassInfo()));
  report->Basic()->SetLayer(layer);
  if (TSClass_Report* definition = report->GetReport())
    if (TSClass_ReportDataSource* source = definition->ReportDataSource()) source->SetDataSource(ADataSourceDesc);
  report->DATA_DefineCols(AMacroCollection);
  Graphic.SetObjectToFirstFrame(SOMClass);
  return report;
}

}  // namespace

TSClass_DrawReport* REPORT_CalculateResults(TSClass_Graphic& Graphic, TS_Stavix* SOMClass,
                                            const String& ADataSourceDesc,
                                            const std::vector<String>& AMacroCollection,
                                            std::vector<String>& AResultList) {
  TSClass_DrawReport* report = CalculateResultsReport(Graphic, SOMClass, ADataSourceDesc, AMacroCollection);
  std::vector<String> lines;
  if (const TSClass_GraphicDrawReport* rendered = report->GetGraphicDrawReport())
    rendered->GetContentSeparated(lines, u';', false);
  for (String& line : lines) {
    for (char16_t& c : line) {
      if (c == u',')
        c = u'.';
      else if (c == u';')
        c = u',';
    }
    AResultList.push_back(std::move(line));
  }
  return report;
}

TSClass_DrawReport* REPORT_CalculateResults(TSClass_Graphic& Graphic, TS_Stavix* SOMClass,
                                            const String& ADataSourceDesc,
                                            const std::vector<String>& AMacroCollection,
                                            TSClass_Table& AResultTable) {
  TSClass_DrawReport* report = CalculateResultsReport(Graphic, SOMClass, ADataSourceDesc, AMacroCollection);
  if (const TSClass_GraphicDrawReport* rendered = report->GetGraphicDrawReport())
    rendered->GetContentTable(AResultTable);
  return report;
}

}  // namespace stavix
