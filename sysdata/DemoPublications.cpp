#include "DemoPublications.h"

#include <initializer_list>
#include <vector>

#include "DemoLayoutParts.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "core/TS_String.h"
#include "database/SDO_CORE.h"
#include "exchange/PUB_ExportAGS.h"
#include "exchange/PUB_Publications.h"
#include "exchange/TS_Exchange.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicLayers.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_MObjectFrame.h"
#include "layouts/TS_SObjectFrame.h"
#include "queries/TS_SQLExecute.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportDataSource.h"

namespace stavix {

namespace {

// The class id of the object-manager's object-query node.
constexpr uint32_t kObjectQueryNodeClassId = 1112;

void WriteDemoPublication(const String& fileName) {
  auto publication = TS_Stavix::CreateRoot<TSClass_Publication>();
  publication->SOMNameLocalizeStrings()->SetString(TResourceLanguage::sstr_english, kDemoPublicationName);
  publication->SOMNameLocalizeStrings()->SetString(TResourceLanguage::sstr_german, kDemoPublicationName);
  publication->MethodHintLocalizeStrings()->SetString(TResourceLanguage::sstr_english,
                                                      u"Copies the project's objects into PUBLISHED_<project>.");
  publication->Config()->SOMClassIDs()->AddID(kObjectQueryNodeClassId);
  auto* step = publication->Elements()->AddElement<TSClass_PublicationElementSQLExecute>();
  step->SetName(u"Publish $PRJID$");
  step->SQLExecute()->GetSQLCommands()->AddCommand(TSDO_ProviderType::ProviderType_Unknown, kDemoPublicationSQL);
  publication->SaveStavixClassToFile(ToUtf8(fileName));
}

// One line of an AGS file: the fields quoted and separated by commas.
String AGSRow(std::initializer_list<const char16_t*> fields) {
  String line;
  for (const char16_t* f : fields) line += String(line.empty() ? u"" : u",") + u"\"" + f + u"\"";
  return line;
}

// The header block of an AGS 4 group (GROUP, HEADING, UNIT and TYPE lines),
// then rows of data that do not depend on the objects, one a line, as the
// export takes them from the title of a report's first column.
String AGSGroupHeader(const char16_t* group, std::initializer_list<const char16_t*> headings,
                      std::initializer_list<const char16_t*> units, std::initializer_list<const char16_t*> types,
                      std::initializer_list<String> rows = {}) {
  const auto line = [](const char16_t* first, std::initializer_list<const char16_t*> fields) {
    String l = String(u"\"") + first + u"\"";
    for (const char16_t* f : fields) l += String(u",\"") + f + u"\"";
    return l;
  };
  String header = line(u"GROUP", {group}) + u"\r" + line(u"HEADING", headings) + u"\r" + line(u"UNIT", units) +
                  u"\r" + line(u"TYPE", types);
  for (const String& row : rows) header += u"\r" + row;
  return header;
}

// A layout of the AGS export: a frame bound to the exported objects (a
// multi-object frame for a group with a row per object, else a single-object
// frame on the first object, the layout's LOCATIONS=1) holding one report
// over the head data BHHEAD. Its first column's title is the group's header
// block; its columns' texts give each object's row (no column: the header's
// rows are all the group holds).
void AddAGSGroupLayout(TSClass_LayoutList& list, TSClass_LayoutReport& report, const String& description,
                       const String& comments, bool perObject, const String& header,
                       std::initializer_list<const char16_t*> cells) {
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  layout->SetDescription(description);
  layout->QVConfig()->SetComments(comments);
  layout->GraphicLayers()->LayerNeeded(u"Frame", true, false);
  const TElementRectangle page{100, 100, 1900, 2770};
  TSClass_GraphicObjects* members = nullptr;
  if (perObject)
    members = AddDemoElement<TSClass_MObjectFrame>(*layout->GraphicObjects(), SLOT_MObjectFrame, u"Boreholes", page)
                  ->GroupObjects();
  else
    members = AddDemoElement<TSClass_SObjectFrame>(*layout->GraphicObjects(), SLOT_SObjectFrame, u"Borehole", page)
                  ->GroupObjects();
  auto* element = AddDemoElement<TSClass_DrawReport>(*members, SLOT_ELTable, description, page);
  TSClass_Report* table = element->GetReport();
  table->SetReportType(grfrp_basic);
  table->ReportDataSource()->SetDataSource(u"BHHEAD");
  TSClass_ReportCols* cols = table->ReportCols();
  cols->FreeAll();  // a new list holds one default column
  const std::vector<const char16_t*> texts = cells.size() ? std::vector<const char16_t*>(cells) :
                                                          std::vector<const char16_t*>{u""};
  for (size_t i = 0; i < texts.size(); ++i) {
    TSClass_ReportCol* col = cols->AddCol();
    col->TextParams()->SetText(texts[i]);
    col->TextParams()->SetIgnoreDBBackSlash(true);
    col->ColParams()->SetColWide(200);
    if (i == 0) col->ColParams()->SetColumnTitle(header);
  }
  report.AddID(uint32_t(list.AddLayout(std::move(layout))));
}

// The export definition of AGS 4: the project (PROJ, of the first object),
// the locations (LOCA, one row per object: its long name, as GEOL names it,
// the drilling method, the coordinates, the ground level and the date of
// drilling), the layers (GEOL and DETL, which the export writes itself), the
// abbreviations (ABBR: the drilling methods, then the layers' legend codes
// the export adds) and the definitions of every type and unit the groups
// use (TYPE, UNIT).
void WriteDemoAGSExportDefinition(const String& fileName) {
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  auto* report =
      list->Reports()->AddClassToCollection(TSClass_LayoutReport::StaticClassInfo())->As<TSClass_LayoutReport>();
  report->SetName(u"AGSExport");
  AddAGSGroupLayout(*list, *report, u"Project", u"AGSEXPORT=PROJ\r\nLOCATIONS=1", false,
                    AGSGroupHeader(u"PROJ", {u"PROJ_ID", u"PROJ_NAME"}, {u"", u""}, {u"ID", u"X"}),
                    {u"\"DATA\"", u"\"$%Project_PRJ_ID$\"", u"\"$%Project_PRJ_NAME$\""});
  AddAGSGroupLayout(
      *list, *report, u"Locations", u"AGSEXPORT=LOCA", true,
      AGSGroupHeader(u"LOCA", {u"LOCA_ID", u"LOCA_TYPE", u"LOCA_NATE", u"LOCA_NATN", u"LOCA_GL", u"LOCA_STAR"},
                     {u"", u"", u"m", u"m", u"m", u"yyyy-mm-dd"}, {u"ID", u"PA", u"2DP", u"2DP", u"2DP", u"DT"}),
      {u"\"DATA\"", u"\"$LONGNAME$\"", u"\"$METHOD@C$\"", u"\"$XCOORD$\"", u"\"$YCOORD$\"", u"\"$ZCOORDB$\"",
       u"\"$DRILLDATE@yyyy-mm-dd$\""});
  {
    auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
    layout->SetDescription(u"Geology");
    layout->QVConfig()->SetComments(u"AGSEXPORT=GEOL");
    report->AddID(uint32_t(list->AddLayout(std::move(layout))));
  }
  AddAGSGroupLayout(*list, *report, u"Abbreviations", u"AGSEXPORT=ABBR\r\nLOCATIONS=1", false,
                    AGSGroupHeader(u"ABBR", {u"ABBR_HDNG", u"ABBR_CODE", u"ABBR_DESC"}, {u"", u"", u""},
                                   {u"X", u"X", u"X"},
                                   {AGSRow({u"DATA", u"LOCA_TYPE", u"PD", u"Percussion drilling"}),
                                    AGSRow({u"DATA", u"LOCA_TYPE", u"RC", u"Rotary core drilling"})}),
                    {});
  AddAGSGroupLayout(*list, *report, u"Types", u"AGSEXPORT=TYPE\r\nLOCATIONS=1", false,
                    AGSGroupHeader(u"TYPE", {u"TYPE_TYPE", u"TYPE_DESC"}, {u"", u""}, {u"X", u"X"},
                                   {AGSRow({u"DATA", u"2DP", u"Value; 2 decimal places"}),
                                    AGSRow({u"DATA", u"DT", u"Date time in international format"}),
                                    AGSRow({u"DATA", u"ID", u"Unique identifier"}),
                                    AGSRow({u"DATA", u"PA", u"Text listed in ABBR group"}),
                                    AGSRow({u"DATA", u"X", u"Text"})}),
                    {});
  AddAGSGroupLayout(*list, *report, u"Units", u"AGSEXPORT=UNIT\r\nLOCATIONS=1", false,
                    AGSGroupHeader(u"UNIT", {u"UNIT_UNIT", u"UNIT_DESC"}, {u"", u""}, {u"X", u"X"},
                                   {AGSRow({u"DATA", u"m", u"metre"}),
                                    AGSRow({u"DATA", u"yyyy-mm-dd", u"year month day"})}),
                    {});
  list->SaveToFileExt(fileName);
}

}  // namespace

void WriteDemoPublications(const String& configFolder) {
  AddExchangeClasses();
  ForceFileDirectory(configFolder + u"Demo.SPC");
  WriteDemoPublication(configFolder + u"Demo.SPC");
  WriteDemoAGSExportDefinition(configFolder + kAGSExportDefinitionFile);
}

}  // namespace stavix
