// stavix-dev ROOT odtreport OUTFILE
// Fills in the demo report template web/DemoReport.odt through the database
// report method for the database "Demo": the title "Demo report" and the
// layout "Log" of borehole 1 as the package's picture Pictures/log.png.
// Prints the protocol, one line an entry, and the size of the picture;
// exits with 1 when the protocol holds an error.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "DevCommands.h"
#include "StartupSteps.h"
#include "core/Ext_Str.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputPropertyValue.h"
#include "exchange/ODT_OpenDocumentText.h"
#include "exchange/TS_Exchange.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "service/TS_StavixService.h"

namespace stavix {

namespace {

// One protocol entry as one line: its kind, then the placeholder or layout it
// concerns and its text. A text of several lines (an error with its causes)
// is folded into one, its lines trimmed and joined by a blank, empty ones
// left out; the placeholder is left out when it is empty or the text names
// it already ("Sub is a folder, not a file.").
std::string ProtocolLine(const char* kind, const String& makro, const String& text) {
  String folded;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    const String part = Ext_Str::Trim(StringView(text).substr(start, end - start));
    if (!part.empty()) folded += (folded.empty() ? u"" : u" ") + part;
    start = end + 1;
  }
  const String subject = Ext_Str::Trim(makro);
  std::string line = std::string(kind) + ":";
  if (!subject.empty() && folded.find(subject) == String::npos) line += " " + ToUtf8(subject);
  if (!folded.empty()) line += " " + ToUtf8(folded);
  return line;
}

}  // namespace

int RunOdtReportCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT odtreport OUTFILE\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(root).lexically_normal();
  const std::filesystem::path odt = folder / "web" / "DemoReport.odt";
  if (!std::filesystem::is_regular_file(folder / "STAVIX.INI") || !std::filesystem::is_regular_file(odt)) {
    std::fprintf(stderr, "stavix-dev odtreport: %s holds no STAVIX.INI or no web/DemoReport.odt\n",
                 folder.string().c_str());
    return 1;
  }
  int rc = 0;
  RegisterServiceProgramClasses();
  try {
    CreateStavixService(FromUtf8(folder.string() + "/"))->Start_StavixCore();
    AddExchangeClasses();
    auto method = TS_Stavix::CreateRoot<TSClass_PublicationMethodCreateDatabaseReport>();
    method->FileName = FromUtf8(odt.string());
    method->FileNameTarget = FromUtf8(std::filesystem::absolute(args[0]).string());
    TSClass_StavixApplication* app = StavixApplication() ? StavixApplication() : CreateStavixApplication();
    TSClass_Databases* registry = app->GetDatabases();
    if (!registry->FindDataBase(u"Demo")) registry->InitConfigDataBases();
    method->Database = registry->DataBaseNeed(u"Demo");
    method->StavixODT->OpenDocument(method->FileName, String());
    TSClass_InputPropertiesValues& values = *method->StavixODT->InputPropertiesValues;
    for (int i = 0; i < values.Count(); ++i) values.Value(i)->SetInputValue(u"Demo report");
    method->DoReplace = true;
    if (!method->GetExecuteEnabled()) throw std::runtime_error("the report is not enabled");
    method->Run();
    method->StavixODT->SaveToFile(method->FileNameTarget);
    const TSClass_ODTChangeProtocols& protocol = *method->StavixODT->ODTChangeProtocols;
    int errors = 0;
    for (int i = 0; i < protocol.Count(); ++i) {
      const TSClass_ODTChangeProtocol* p = protocol.Item(i);
      static const char* kinds[] = {"success", "warning", "error"};
      const int kind = std::min(int(p->MessageType()), 2);
      if (p->MessageType() == TODTMessageType::odtmet_error) ++errors;
      std::printf("%s\n", ProtocolLine(kinds[kind], p->MakroText(), p->ProtocolText()).c_str());
    }
    // A report with unfilled placeholders is written (they are marked in
    // it) but is no success.
    if (errors > 0) {
      std::fprintf(stderr, "stavix-dev odtreport: the protocol holds %d %s\n", errors, errors == 1 ? "error" : "errors");
      rc = 1;
    }
    int error = 0;
    zip_t* z = zip_open(ToUtf8(method->FileNameTarget).c_str(), ZIP_RDONLY, &error);
    zip_stat_t st;
    if (!z || zip_stat(z, "Pictures/log.png", 0, &st) != 0) throw std::runtime_error("no picture in the result");
    std::printf("Pictures/log.png: %llu bytes\n", static_cast<unsigned long long>(st.size));
    zip_discard(z);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev odtreport: %s\n", e.what());
    rc = 1;
  }
  FreeStavixService();
  ClearStartupSteps();
  return rc;
}

}  // namespace stavix
