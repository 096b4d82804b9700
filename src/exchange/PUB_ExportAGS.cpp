/*
 * Writes AGS data files from an executed object query, building each file's text in memory and
 * saving it when its pass ends. Execute clears the results of the last run, gets the query and
 * passes it to WriteFiles, which loads the export definition and runs its layouts once for the
 * whole result or once per object. A layout either writes its own groups or makes WriteGEOLAndDETL
 * build them from the layer descriptions. The abbreviation rows found there wait for a later ABBR
 * layout, so the definition has to list GEOL before ABBR. The TRAN record lives in a one-record
 * table that the host can change between SetTRANDefaults and the run.
 */
#include "exchange/PUB_ExportAGS.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <set>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_ClassRegistry.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_ObjectFrame.h"
#include "layouts/TS_ReportExport.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

using namespace Ext_Str;

namespace {

// Fixed here, so the bytes of a file do not depend on the locale of the machine that writes it.
constexpr uint16_t kWindows1252 = 1252;

// Empty when there is no configuration or no system section; the caller tests for that before
// appending a file name.
String AGSConfigFolder() {
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  return system ? system->ConfigFolder() : String();
}

// The position in kAGSTRANFields, ignoring case, or -1 for an unknown name. It is also the column
// index in the TRAN table, because SetTRANDefaults adds the fields in the order of that array.
int TRANFieldIndex(const String& field) {
  for (size_t i = 0; i < std::size(kAGSTRANFields); ++i)
    if (SameText(field, kAGSTRANFields[i])) return int(i);
  return -1;
}

// The lines with CRLF line ends in the system's 8-bit code page, written
// through a temporary file renamed into place.
void SaveAGSLines(const String& fileName, const std::vector<String>& lines) {
  std::string text;
  for (const String& line : lines) {
    text += WideToCodePage(line, kWindows1252);
    text += "\r\n";
  }
  WriteFileAtomic(ToUtf8(fileName), text);
}

// The file name with " (n)" before its extension, the first that the run has not written yet.
String UnusedFileName(const String& fileName, const std::set<String>& used) {
  if (!used.count(fileName)) return fileName;
  const String ext = ExtractFileExt(fileName);
  const String stem = fileName.substr(0, fileName.size() - ext.size());
  // The unnumbered file counts as the first, so numbering starts at 2. With BH1.AGS and BH1
  // (2).AGS already used, the result is BH1 (3).AGS.
  for (int n = 2;; ++n) {
    String candidate = stem + u" (" + IntToStr(n) + u")" + ext;
    if (!used.count(candidate)) return candidate;
  }
}

// Merges the rows of one object into the sorted list of the file. The sort has to come first
// because std::unique only drops neighbouring duplicates: B, A, B becomes A, B, B and then A, B.
// The rows are emptied so that the next object starts with none.
void AppendAbbreviations(std::vector<String>& abbreviations, std::vector<String>& rows) {
  abbreviations.insert(abbreviations.end(), rows.begin(), rows.end());
  std::sort(abbreviations.begin(), abbreviations.end());
  abbreviations.erase(std::unique(abbreviations.begin(), abbreviations.end()), abbreviations.end());
  rows.clear();
}

}  // namespace

String AGSQuoted(StringView value) {
  String out;
  out.reserve(value.size() + 2);
  out.push_back(u'"');
  for (char16_t c : value) {
    // The extra quote goes in front of the one being copied, so 5" pipe comes out as "5"" pipe".
    if (c == u'"') out.push_back(u'"');
    out.push_back(c);
  }
  out.push_back(u'"');
  return out;
}

String AGSLine(const std::vector<String>& values) {
  String line;
  for (size_t i = 0; i < values.size(); ++i) {
    // An empty value still yields a pair of quotes, which keeps the columns aligned: GROUP and an
    // empty text give "GROUP","".
    if (i) line.push_back(u',');
    line += AGSQuoted(values[i]);
  }
  return line;
}

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodExportAGS, TSClass_PublicationMethod)

void TSClass_PublicationMethodExportAGS::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  const String defaultFile = AGSConfigFolder().empty()
                                 ? String()
                                 : AGSConfigFolder() + kAGSExportDefinitionFile;
  // A registry read that throws must not stop the method from being created; the default file is
  // used, as it is below for a stored but empty path.
  try {
    UsedConfigFile = ReadRegString(String(), u"ChildWindows\\AGSExport", u"LastUsedConfig", defaultFile);
  } catch (const std::exception&) {
    UsedConfigFile = defaultFile;
  }
  if (UsedConfigFile.empty()) UsedConfigFile = defaultFile;
  UseSingleFiles = false;
  UseVersion4 = false;
  DescriptionItemIndex = -1;
  ExportFileName.clear();
  DescriptionTypeDesc.clear();
  SetTRANDefaults();
}

void TSClass_PublicationMethodExportAGS::SetDefaults() {
  inherited::SetDefaults();
  SetTRANDefaults();
}

void TSClass_PublicationMethodExportAGS::FreeRuntimeFields() {
  // From here on TRANValue returns an empty text and SetTRANValue does nothing, as both test for
  // the table.
  tranTable_.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_PublicationMethodExportAGS::GetUserClassName() const { return GetMessage(5416); }

void TSClass_PublicationMethodExportAGS::SetTRANDefaults() {
  // Builds a new table instead of resetting the old one, so values set earlier are lost and a
  // pointer taken from TRANTable before this call no longer refers to the record in use.
  tranTable_ = TS_Stavix::CreateRoot<TSClass_Table>();
  if (TSClass_TableDescription* description = tranTable_->TableStructure()->Description())
    description->SetTab_Desc(u"TRAN");
  TSClass_FieldDefs* fields = tranTable_->FieldDefs();
  for (const char16_t* field : kAGSTRANFields)
    fields->AddField(field, SameText(field, u"TRAN_DATE") ? u"D" : u"C", SameText(field, u"TRAN_DATE") ? 10 : 255, 0);
  // The record must exist before the values below are set, since SetTRANValue silently ignores a
  // table without records.
  tranTable_->AppendRecord();
  // The date is kept outside the table and the TRAN_DATE column stays empty; TRANValue falls back
  // to this member as long as it does.
  tranDate_ = NowDateTime();
  SetTRANValue(u"TRAN_ISNO", u"0");
  SetTRANValue(u"TRAN_AGS", u"4.0");
  SetTRANValue(u"TRAN_DLIM", u"|");
  SetTRANValue(u"TRAN_RCON", u"+");
}

String TSClass_PublicationMethodExportAGS::TRANValue(const String& field) const {
  const int index = TRANFieldIndex(field);
  if (index < 0 || !tranTable_ || tranTable_->RecordCount() == 0) return String();
  // Index 1 is TRAN_DATE, the one field that is converted for output instead of being returned as
  // stored.
  if (index == 1) {
    const String stored = tranTable_->GetRecord(0)->GetValue(index);
    // The date of the defaults keeps its time; a date the host set is read as it stands.
    if (stored.empty()) return FormatDateTime(u"yyyy-mm-dd", tranDate_);
    double date = 0;
    // A host value is parsed by the default locale settings and rewritten in the form the UNIT row
    // announces; text that is no date goes out unchanged.
    if (TryStrToDate(stored, date, DefaultLocaleSettings())) return FormatDateTime(u"yyyy-mm-dd", date);
    return stored;
  }
  return tranTable_->GetRecord(0)->GetValue(index);
}

void TSClass_PublicationMethodExportAGS::SetTRANValue(const String& field, const String& value) {
  const int index = TRANFieldIndex(field);
  if (index < 0 || !tranTable_ || tranTable_->RecordCount() == 0) return;
  tranTable_->GetRecord(0)->SetValue(index, value);
}

// Only the index of the chosen type is tested here, while the export itself selects the layers by
// DescriptionTypeDesc, so the host has to set both.
bool TSClass_PublicationMethodExportAGS::GetExecuteEnabled() const {
  return !UsedConfigFile.empty() && FileExists(UsedConfigFile) && DescriptionItemIndex >= 0;
}

void TSClass_PublicationMethodExportAGS::WriteTRANGroup(std::vector<String>& lines) const {
  lines.push_back(AGSLine({u"GROUP", u"TRAN"}));
  std::vector<String> heading{u"HEADING"};
  for (const char16_t* field : kAGSTRANFields) heading.emplace_back(field);
  lines.push_back(AGSLine(heading));
  // UNIT and TYPE match the headings by position: one tag plus ten columns, with the date second.
  // A field added to kAGSTRANFields needs an entry in both rows.
  lines.push_back(AGSLine({u"UNIT", u"", u"yyyy-mm-dd", u"", u"", u"", u"", u"", u"", u"", u""}));
  lines.push_back(AGSLine({u"TYPE", u"X", u"DT", u"X", u"X", u"X", u"X", u"X", u"X", u"X", u"X"}));
  std::vector<String> data{u"DATA"};
  for (const char16_t* field : kAGSTRANFields) data.push_back(TRANValue(field));
  lines.push_back(AGSLine(data));
}

void TSClass_PublicationMethodExportAGS::WriteGEOLAndDETL(TSClass_SQQuery& query,
                                                          const std::vector<int>& objectIndexes,
                                                          std::vector<String>& lines,
                                                          std::vector<String>& abbreviations) {
  // Each object adds rows to both groups, so they are collected separately and appended one after
  // the other at the end.
  std::vector<String> geol, detl;
  if (UseVersion4) {
    geol.push_back(AGSLine({u"GROUP", u"GEOL"}));
    geol.push_back(AGSLine({u"HEADING", u"LOCA_ID", u"GEOL_TOP", u"GEOL_BASE", u"GEOL_DESC", u"GEOL_LEG",
                            u"GEOL_GEOL", u"GEOL_GEO2", u"GEOL_STAT", u"GEOL_BGS", u"GEOL_FORM"}));
    geol.push_back(AGSLine({u"UNIT", u"", u"m", u"m", u"", u"", u"", u"", u"", u"", u""}));
    geol.push_back(AGSLine({u"TYPE", u"ID", u"2DP", u"2DP", u"X", u"PA", u"PA", u"PA", u"X", u"PA", u"X"}));
    detl.push_back(AGSLine({u"GROUP", u"DETL"}));
    detl.push_back(AGSLine({u"HEADING", u"LOCA_ID", u"DETL_TOP", u"DETL_BASE", u"DETL_DESC"}));
    detl.push_back(AGSLine({u"UNIT", u"", u"m", u"m", u""}));
    detl.push_back(AGSLine({u"TYPE", u"ID", u"2DP", u"2DP", u"X"}));
  } else {
    geol.push_back(AGSLine({u"**GEOL"}));
    geol.push_back(AGSLine({u"*HOLE_ID", u"*GEOL_TOP", u"*GEOL_BASE", u"*GEOL_DESC", u"*GEOL_LEG", u"*GEOL_GEOL",
                            u"*GEOL_GEO2", u"*GEOL_STAT"}));
    geol.push_back(AGSLine({u"<UNITS>", u"m", u"m", u"", u"", u"", u"", u""}));
    detl.push_back(AGSLine({u"**DETL"}));
    detl.push_back(AGSLine({u"*HOLE_ID", u"*DETL_TOP", u"*DETL_BASE", u"*DETL_DESC"}));
    detl.push_back(AGSLine({u"<UNITS>", u"m", u"m", u""}));
  }
  TTableTypeSet layers;
  // the general data (the object's name for LOCA_ID) and the layer descriptions
  for (int type : {1, 2, 18, 19}) layers.set(size_t(type));
  std::vector<String> abbreviationRows;
  for (int index : objectIndexes) {
    // A cancel only ends the loading; the rows collected so far are still appended to the lines
    // below.
    if (Cancelled()) break;
    const TSClass_SQResultObject* object = query.ObjectAt(index);
    if (!object) continue;
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // An object that cannot be loaded is left out and the export goes on without it.
    if (!query.QLoadStavixObject(*object, *location, TUnitType::tuc_original, layers, TTableTypeSet(), 0)) continue;
    const String error = location->LAYERS_ToAGS(geol, detl, abbreviationRows, !UseVersion4, DescriptionTypeDesc);
    AppendAbbreviations(abbreviations, abbreviationRows);
    // Only the first error of the whole run is kept, across all objects and files, because Execute
    // alone clears WarningText.
    if (!error.empty() && WarningText.empty()) WarningText = GetMessage(1792) + u"\r\n\r\n" + error;
  }
  if (geol.size() > 3) {
    // An empty entry becomes a blank line that separates the group from the preceding text.
    lines.emplace_back();
    lines.insert(lines.end(), geol.begin(), geol.end());
  }
  if (detl.size() > 3) {
    lines.emplace_back();
    lines.insert(lines.end(), detl.begin(), detl.end());
  }
}

void TSClass_PublicationMethodExportAGS::WriteFiles(TSClass_SQQuery& query) {
  StavixPtr<TSClass_LayoutList> definition = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  definition->LoadFromFile(UsedConfigFile);
  TSClass_LayoutReports* reports = definition->Reports();
  TSClass_LayoutReport* report = reports ? reports->GetReportByName(u"AGSExport") : nullptr;
  if (!report) throw EStavixError::CreateResFmt(3304, {String(u"AGSExport")});

  TSClass_SQResult* result = query.QueryResult();
  if (!result) return;
  // One object at a time, with the projects of the whole result.
  StavixPtr<TSClass_SQResult> single = TS_Stavix::CreateRoot<TSClass_SQResult>();
  if (TSClass_ProjectList* projects = single->GetProjects()) projects->AssignClass(result->GetProjects());
  TLayoutQueryResult singleSource(*single);
  TLayoutQueryResult wholeSource(*result);

  const int objectCount = query.ObjectCount();
  // Without single files there is exactly one pass, and object 0 then only supplies the progress
  // name and the content of the one-object result.
  const int passes = UseSingleFiles ? objectCount : 1;
  std::set<String> written;
  for (int pass = 0; pass < passes; ++pass) {
    const TSClass_SQResultObject* object = query.ObjectAt(pass);
    if (!object) continue;
    // Emptied and refilled in each pass, so it holds just the current object. In a common file
    // that is the first object of the query.
    if (TSClass_SQResultObjects* objects = single->GetObjects()) objects->FreeAll();
    single->AddSQResultObject(*result, *object);
    ILayoutObjectResult& source = UseSingleFiles ? static_cast<ILayoutObjectResult&>(singleSource) : wholeSource;
    std::vector<int> sourceIndexes;
    if (UseSingleFiles)
      sourceIndexes.push_back(pass);
    else
      for (int i = 0; i < objectCount; ++i) sourceIndexes.push_back(i);
    // The total is one more than the number of passes, so the bar does not reach its end early:
    // three objects report 0, 1 and 2 of 4.
    DoExportProgress(pass, passes + 1, object->VisName());

    std::vector<String> lines;
    std::vector<String> abbreviations;
    if (UseVersion4) WriteTRANGroup(lines);
    const int32_t layoutCount = report->IDCount();
    for (int32_t k = 0; k < layoutCount; ++k) {
      // A layout the report names but the definition does not contain is skipped.
      TSClass_Graphic* layout = definition->GetLayoutByLListID(int32_t(report->IDAt(k)), false);
      if (!layout) continue;
      DoExportProgress(0, layoutCount + 1, GetMessage(5417) + u" " + LayoutShownName(*layout));
      // No process-wide "layout in production" flag is set here: nothing in
      // this program reads one, and requests producing layouts in parallel
      // would see each other's flag.
      const TSClass_GraphicQVConfig* qv = layout->QVConfig();
      const String locations = qv ? qv->GetCommentParam(u"LOCATIONS") : String();
      const String agsExport = qv ? qv->GetCommentParam(u"AGSEXPORT") : String();
      try {
        if (!SameText(agsExport, u"**GEOL") && !SameText(agsExport, u"GEOL")) {
          // LOCATIONS "1" limits a layout to the one-object result even in a common file. With
          // twelve objects in one file such a layout sees the first object, while the others see
          // all twelve.
          layout->SetQueryResultToLayout(locations == u"1" ? static_cast<ILayoutObjectResult&>(singleSource) : source);
          ExportAGS(*layout, lines, UseVersion4);
          // The collected rows follow directly after the lines of the ABBR layout, whose group
          // they continue. The list belongs to one pass, so no file receives the abbreviations of
          // another.
          if (SameText(agsExport, u"**ABBR") || SameText(agsExport, u"ABBR"))
            lines.insert(lines.end(), abbreviations.begin(), abbreviations.end());
        } else {
          WriteGEOLAndDETL(query, sourceIndexes, lines, abbreviations);
        }
      } catch (...) {
        // The same call as after a successful layout, so a failing one is left in the same state
        // before the error travels on to Execute.
        layout->SetObjectToFirstFrame(nullptr);
        throw;
      }
      layout->SetObjectToFirstFrame(nullptr);
      // Ends the layouts but not the pass: the lines gathered so far are still saved and the file
      // is listed before the outer loop stops.
      if (Cancelled()) break;
    }
    String fileName = UseSingleFiles ? ExportFileName + ValidFileName(object->VisName()) + u".AGS" : ExportFileName;
    // A second object whose cleaned name is taken gets a file of its own.
    fileName = UnusedFileName(fileName, written);
    SaveAGSLines(fileName, lines);
    written.insert(fileName);
    WrittenFiles.push_back(fileName);
    if (Cancelled()) break;
  }
}

void TSClass_PublicationMethodExportAGS::Execute() {
  if (Cancelled()) return;
  WrittenFiles.clear();
  WarningText.clear();
  DoExportProgressBegin(100);
  // Progress has begun, so each way out from here, the empty query and an exception included, has
  // to end it once.
  try {
    if (SOMClass) SOMClass->ExpandNode();
    TSClass_SQQuery* query = ExecutedObjectQuery();
    if (!query || query->ObjectCount() == 0) {
      MessageDlgRes(1662, 3189, TMsgDlgType::mtInformation);
      DoExportProgressEnd();
      return;
    }
    if (query->IsExecuted() && !Cancelled()) WriteFiles(*query);
  } catch (...) {
    DoExportProgressEnd();
    throw;
  }
  DoExportProgressEnd();
  if (WarningText.empty())
    MessageDlgRes(2410, 2135, TMsgDlgType::mtInformation);
  else
    MessageDlg(WarningText, GetMessage(5417), TMsgDlgType::mtWarning);
}

void AddExportAGSClasses() {
  // Repeated or concurrent calls register the class a single time.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_PublicationMethodExportAGS::StaticClassInfo()); });
}

}  // namespace stavix
